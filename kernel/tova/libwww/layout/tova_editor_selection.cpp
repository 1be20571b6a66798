// Layout editor: the page's text selection, its text and the in-page search.
#include "tova/libwww/layout/tova_editor_selection.h"

#include <climits>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_find.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

using End = TPageEditorSelectionEnd;

using editorsteps::TypeOf;

// The next item of the box tree in page order. The fragments of a text and
// the lines of a paragraph are passed over: the texts stand for them.
tova_pix NextItem(TPageEditor* e, tova_pix pix)
{
    TTree* tree = &e->fTree;
    const int32_t type = TypeOf(e, pix);
    if (type != TOVA_EDITOR_TYPEID_TEXT && type != TOVA_EDITOR_TYPEID_LINEROOT)
        if (const tova_pix child = TTree_FirstChild(tree, pix)) return child;
    for (tova_pix p = pix; p && p != e->fContextRoot; p = TTree_Parent(tree, p))
        if (const tova_pix next = TTree_Next(tree, p)) return next;
    return tova_pix_nil;
}

tova_pix NextText(TPageEditor* e, tova_pix pix)
{
    for (tova_pix p = NextItem(e, pix); p; p = NextItem(e, p))
        if (TypeOf(e, p) == TOVA_EDITOR_TYPEID_TEXT) return p;
    return tova_pix_nil;
}

tova_pix FirstText(TPageEditor* e) { return e->fContextRoot ? NextText(e, e->fContextRoot) : tova_pix_nil; }

// A text's bytes in the text store: [fStart, fEnd).
struct Run {
    int32_t fStart, fEnd;
};
Run RunOf(TPageEditor* e, tova_pix text)
{
    const TEditorText t = TPageEditor_CopyOf<TEditorText>(e, text);
    return Run{t.fStart, t.fStart + (t.fLength > 0 ? t.fLength : 0)};
}

tova_pix ParagraphOf(TPageEditor* e, tova_pix text) { return TPageEditor_AncestorOfType(e, text, TOVA_EDITOR_TYPEID_PARAGRAPH); }

End TextEnd(tova_pix text, int32_t offset) { return End{text, {TOVA_DOWN, offset}}; }
TEditorDrawPos PosOf(const End& end) { return TEditorDrawPos{end.fItem, end.fOffsets[0], end.fOffsets[1]}; }
TEditorDrawPos BoxPosOf(TPageEditor* e, const End& end)
{
    TEditorDrawPos out{};
    TPageEditor_SelectionBoxPos(e, &end, &out);
    return out;
}
bool IsNode(TPageEditor* e, tova_pix pix)
{
    const int32_t type = TypeOf(e, pix);
    return type == TOVA_EDITOR_TYPEID_ELEMENT || type == TOVA_EDITOR_TYPEID_TEXTNODE;
}
bool SameEnd(const End& a, const End& b)
{
    return a.fItem == b.fItem && a.fOffsets[0] == b.fOffsets[0] && a.fOffsets[1] == b.fOffsets[1];
}
// A stored end: a document node's position, or a text position where the
// page has no node for the text.
bool Usable(TPageEditor* e, const End& end)
{
    return end.fItem && (IsNode(e, end.fItem) || TypeOf(e, end.fItem) == TOVA_EDITOR_TYPEID_TEXT);
}
bool Shows(TPageEditor* e, const End* ends)
{
    return Usable(e, ends[0]) && Usable(e, ends[1]) && !SameEnd(ends[0], ends[1]);
}

End TextPosOf(TPageEditor* e, const End& pos);

// The selection's ends in page order, as text positions.
void Ordered(TPageEditor* e, TEditorDrawPos* out_first, TEditorDrawPos* out_last)
{
    const bool reversed = TPageEditor_ComparePos(e, &e->fSelection[0], &e->fSelection[1]) != 0;
    *out_first = PosOf(TextPosOf(e, e->fSelection[reversed ? 1 : 0]));
    *out_last = PosOf(TextPosOf(e, e->fSelection[reversed ? 0 : 1]));
}

// The page's text store, pinned while the record lives.
struct Store {
    explicit Store(TPageEditor* e)
        : fSource(e->fTextSource),
          fText(fSource && fSource->fLockText ? fSource->fLockText(fSource->fUser) : nullptr),
          fCharset(fSource ? fSource->fCharset : -1)
    {
    }
    ~Store()
    {
        if (fText && fSource->fUnlockText) fSource->fUnlockText(fSource->fUser);
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    const TPageEditorTextSource* fSource;
    const char* fText;
    int32_t fCharset;
};

// The bytes of the character that starts the text (1 for bytes the set cannot read).
int32_t CharLength(const char* text, int32_t available, int32_t charset)
{
    return charset < 0 ? (available > 0 ? 1 : 0) : CharSet_StepLength(text, available, charset);
}

int32_t Width(TPageEditor* e, const Store& store, tova_pix inline_item, const char* bytes, int32_t n)
{
    const TPageEditorTextSource* source = store.fSource;
    if (!source || !source->fTextWidth || n <= 0) return 0;
    return source->fTextWidth(source->fUser, inline_item, bytes, n) +
           TPageEditor_SpacingWidth(TPageEditor_SpacingOf(e, inline_item), store.fCharset, bytes, n);
}

// The text offset of the character of a placed fragment under x: where it
// starts, or with `after` where it ends.
int32_t OffsetUnder(TPageEditor* e, const Store& store, tova_pix inline_item, const TEditorTextFragment& f,
                    int32_t fragment_x, int32_t x, bool after)
{
    if (!store.fText || x < fragment_x) return after && x >= fragment_x ? f.fStart + f.fLength : f.fStart;
    const char* text = store.fText + f.fStart;
    for (int32_t at = 0; at < f.fLength;) {
        const int32_t n = CharLength(text + at, f.fLength - at, store.fCharset);
        if (fragment_x + Width(e, store, inline_item, text, at + n) > x) return f.fStart + (after ? at + n : at);
        at += n;
    }
    return f.fStart + f.fLength;
}

// Visits the placed fragments of a text with their page rectangles.
template <typename Visit>
void ForEachFragment(TPageEditor* e, tova_pix text, Visit visit)
{
    int32_t ox = 0, oy = 0;
    if (!TPageEditor_LineItemOrigin(e, text, &ox, &oy)) return;
    const tova_pix owner = TPageEditor_Read(e, text, &TEditorText::fInline);
    const TPageEditorTextSource* source = e->fTextSource;
    const int32_t height = source && source->fTextHeight ? source->fTextHeight(source->fUser, owner) : 0;
    for (tova_pix p = TTree_FirstChild(&e->fTree, text); p; p = TTree_Next(&e->fTree, p)) {
        if (TypeOf(e, p) != TOVA_EDITOR_TYPEID_TEXTFRAGMENT) continue;
        const TEditorTextFragment f = TPageEditor_CopyOf<TEditorTextFragment>(e, p);
        if (f.fLineY == INT_MIN || f.fLength <= 0) continue;
        visit(f, TRect{ox + f.fWord, oy + f.fLineY, f.fWidth, height}, owner);
    }
}

// ---- Text of the selection ----------------------------------------------------------------

// The copy is written through one cookie, which holds the string's length:
// appending to the string by itself would measure it anew every time, and a
// page's copy of many texts would take the square of its length.
struct Writer {
    TString fOut;
    TStringCookie* fCookie;
    int32_t fLimit;  // negative: none
    int32_t fUsed;
    int32_t fCharset;
    bool fDone;    // the limit was reached or the string could not grow
    bool fFailed;  // the string could not grow: what it holds is not the selection
};

void Append(Writer* w, const char* text, int32_t n)
{
    if (w->fDone || n <= 0) return;
    if (w->fLimit >= 0 && n > w->fLimit - w->fUsed) {
        int32_t chars = 0;
        n = CharSet_BoundaryLength(text, w->fLimit - w->fUsed, &chars, w->fCharset);
        w->fDone = true;
    }
    if (n > 0 && !TStringCookie_AppendSS(w->fOut, w->fCookie, text, n)) {
        w->fDone = w->fFailed = true;
        return;
    }
    w->fUsed += n;
}

// What goes between two texts: nothing within a line, a space between the
// cells of one table row, the separator at a line break and between paragraphs.
const char* Between(TPageEditor* e, tova_pix before, tova_pix text, int32_t line_breaks, const char* separator)
{
    if (line_breaks > 0) return separator;
    const tova_pix para = ParagraphOf(e, text);
    if (para == ParagraphOf(e, before)) return "";
    const tova_pix cell_a = TPageEditor_AncestorOfType(e, before, TOVA_EDITOR_TYPEID_TCELL);
    const tova_pix cell_b = TPageEditor_AncestorOfType(e, text, TOVA_EDITOR_TYPEID_TCELL);
    if (cell_a && cell_b && cell_a != cell_b) {
        const tova_pix row = TPageEditor_AncestorOfType(e, cell_a, TOVA_EDITOR_TYPEID_TROW);
        if (row && row == TPageEditor_AncestorOfType(e, cell_b, TOVA_EDITOR_TYPEID_TROW)) return " ";
    }
    return separator;
}

// Whether a text keeps its spaces as they stand (white-space pre).
bool KeepsSpaces(TPageEditor* e, tova_pix text)
{
    const tova_pix inline_item = TPageEditor_Read(e, text, &TEditorText::fInline);
    if (TypeOf(e, inline_item) != TOVA_EDITOR_TYPEID_INLINE || !TPageEditor_Read(e, inline_item, &TEditorInline::fInlineStyle))
        return false;
    const int32_t white_space = TPageEditor_LocateInlineStyle(e, inline_item)->fWhiteSpace;
    TPageEditor_UnlocateInlineStyle(e, inline_item);
    return white_space == TOVA_STYLE_ENUM_PRE;
}

int32_t Length(const char* text)
{
    int32_t n = 0;
    while (text && text[n]) ++n;
    return n;
}


// ---- Document nodes -----------------------------------------------------------------------

// Whether a node item stands for the box: a text node for its TEXT, an
// element for its BLOCK, LINEBREAK or INLINE, or the replaced item that is
// its inline's content.
bool NodeOwnsBox(TPageEditor* e, tova_pix node, tova_pix box)
{
    const int32_t type = TypeOf(e, node);
    if (type == TOVA_EDITOR_TYPEID_TEXTNODE) return TPageEditor_Read(e, node, &TEditorTextNode::fBox) == box;
    if (type != TOVA_EDITOR_TYPEID_ELEMENT) return false;
    const tova_pix own = TPageEditor_Read(e, node, &TEditorElement::fBox);
    if (own == box) return true;
    return own && TypeOf(e, own) == TOVA_EDITOR_TYPEID_INLINE && TPageEditor_Read(e, own, &TEditorInline::fContent) == box;
}

// The document node item a layout box stands for. A text's node is looked
// for under the element of its inline first, which is where it nearly
// always is, so that a search through the page does not walk all of it per
// text; then among all the page's nodes.
tova_pix NodeOfBox(TPageEditor* e, tova_pix box)
{
    if (!box || !e->fElementRoot) return tova_pix_nil;
    auto owns = [e, box](tova_pix node) { return NodeOwnsBox(e, node, box) ? 1 : 0; };
    if (TypeOf(e, box) == TOVA_EDITOR_TYPEID_TEXT) {
        const tova_pix owner = TPageEditor_Read(e, box, &TEditorText::fInline);
        const tova_pix element = owner ? TPageEditor_Read(e, owner, &TEditorInline::fElement) : tova_pix_nil;
        if (element && TypeOf(e, element) == TOVA_EDITOR_TYPEID_ELEMENT)
            if (const tova_pix node = TPageEditor_WalkDown(e, element, owns)) return node;
    }
    return TPageEditor_WalkDown(e, e->fElementRoot, owns);
}

bool IsBlockLevel(TPageEditor* e, tova_pix node)
{
    return TypeOf(e, node) == TOVA_EDITOR_TYPEID_ELEMENT &&
           TPageEditor_Read(e, node, &TEditorElement::fBindType) != TOVA_EDITOR_BIND_INLINE;
}

// Whether an element that is not inline opens or closes between two nodes
// in document order (`first` before `second`): one `first` leaves, or one
// entered on the way to `second`.
bool BlockBetweenNodes(TPageEditor* e, tova_pix first, tova_pix second)
{
    TTree* tree = &e->fTree;
    for (tova_pix p = TTree_Parent(tree, first); p && !TPageEditor_IsAncestorOf(e, p, second); p = TTree_Parent(tree, p))
        if (IsBlockLevel(e, p)) return true;
    tova_pix p = first;
    for (;;) {
        tova_pix next = TTree_FirstChild(tree, p);
        for (tova_pix up = p; !next && up; up = TTree_Parent(tree, up)) next = TTree_Next(tree, up);
        if (!next || next == second) return false;
        if (IsBlockLevel(e, next)) return true;
        p = next;
    }
}

tova_pix NextNode(TPageEditor* e, tova_pix node, bool into);

// The document nodes of the texts a search feeds. Looked up from the
// element alone, a page of many texts under one element (lines split by
// breaks) would be walked once per text; the next text's node is nearly
// always the next text node after the furthest one found, and a match
// goes back over texts met just before.
struct NodeTrail {
    static constexpr int32_t kKept = 8;
    tova_pix fText[kKept] = {};
    tova_pix fNode[kKept] = {};
    int32_t fNewest = -1;
};

tova_pix NodeOfText(TPageEditor* e, NodeTrail* trail, tova_pix text)
{
    for (int32_t i = 0; i < NodeTrail::kKept; ++i)
        if (trail->fText[i] && trail->fText[i] == text) return trail->fNode[i];
    tova_pix node = tova_pix_nil;
    const tova_pix furthest = trail->fNewest >= 0 ? trail->fNode[trail->fNewest] : tova_pix_nil;
    for (tova_pix p = furthest ? NextNode(e, furthest, true) : tova_pix_nil; p; p = NextNode(e, p, true)) {
        if (TypeOf(e, p) != TOVA_EDITOR_TYPEID_TEXTNODE) continue;
        const tova_pix box = TPageEditor_Read(e, p, &TEditorTextNode::fBox);
        if (TypeOf(e, box) != TOVA_EDITOR_TYPEID_TEXT) continue;
        if (box == text) node = p;
        break;
    }
    // Out of document order (a box laid out apart from the flow): the whole page.
    if (!node) node = NodeOfBox(e, text);
    if (!node) return node;
    trail->fNewest = (trail->fNewest + 1) % NodeTrail::kKept;
    trail->fText[trail->fNewest] = text;
    trail->fNode[trail->fNewest] = node;
    return node;
}

// Whether a match may run on from one text into the next: no element that
// is not inline lies between their nodes. Texts without nodes fall back on
// their paragraphs.
bool SameRun(TPageEditor* e, NodeTrail* trail, tova_pix before, tova_pix text)
{
    const tova_pix a = NodeOfText(e, trail, before), b = a ? NodeOfText(e, trail, text) : tova_pix_nil;
    if (!a || !b) return ParagraphOf(e, before) == ParagraphOf(e, text);
    return !BlockBetweenNodes(e, a, b);
}

// ---- Search -------------------------------------------------------------------------------

struct Match {
    tova_pix fStartText;
    int32_t fStart;
    tova_pix fEndText;
    int32_t fEnd;
};

struct Finder {
    TPageEditor* fEditor;
    const char* fText;  // the pinned text store
    int32_t fCharset;
    const char* fPattern;
    int32_t fLength;
    uint32_t fFlags;
};

bool IsWordByte(uint8_t b) { return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Whether the character that ends at `at` in the run is an ASCII letter or
// digit: the last byte alone may be the second byte of a two-byte character.
bool WordCharBefore(const Finder& f, const Run& run, int32_t at)
{
    int32_t start = run.fStart, last = -1;
    while (start < at) {
        last = start;
        start += CharLength(f.fText + start, run.fEnd - start, f.fCharset);
    }
    return last >= 0 && start == at && at - last == 1 && IsWordByte(uint8_t(f.fText[last]));
}

// Hands every match from a place on, in page order, to `found` until it
// answers false; false when the pattern cannot be prepared (no memory) or a
// character cannot be read. Each text is one run of the failure-table
// matcher, so a match runs on through the texts of a paragraph but never
// into another one. After a match the search goes on from its start with
// its first character passed over, so overlapping matches are found too.
template <typename Found>
bool Scan(const Finder& f, tova_pix from_text, int32_t from_offset, Found found)
{
    TPageEditor* e = f.fEditor;
    TPatternInfo pattern{};
    if (!TPatternInfo_Init(&pattern, f.fPattern, f.fLength, f.fCharset, f.fFlags)) {
        tovaDebugPrintfPeer("[Trace] %s:%d\n", __FILE__, __LINE__);
        return false;
    }
    TMatchInfo match{};
    if (!TMatchInfo_Init(&match, &pattern)) {
        TPatternInfo_Finalize(&pattern);
        return false;
    }
    // The texts fed since the paragraph began, as a cursor that only moves
    // on: a match's start is found by counting bytes from it.
    tova_pix cursor = from_text;
    int32_t cursor_base = 0;
    int32_t cursor_start = 0;
    tova_pix last_text = tova_pix_nil;  // the text fed last, nil before the first
    bool rejoin = false;                // the walk went back to a match's start, in the same run
    tova_pix pending_text = tova_pix_nil;  // where a match waiting for its word check ended
    int32_t pending_end = 0;
    bool ok = true;
    NodeTrail trail;
    // Reports the match that ends at (end_text, end) and answers where the
    // search goes on (nil: it stops).
    auto report = [&](tova_pix end_text, int32_t end, tova_pix* out_text, int32_t* out_at) {
        const int32_t start_abs = match.fTextBytes - match.fMatchedLen;
        for (;;) {
            const Run r = RunOf(e, cursor);
            const int32_t from = cursor_start > r.fStart ? cursor_start : r.fStart;
            if (start_abs < cursor_base + (r.fEnd - from) || cursor == end_text) break;
            cursor_base += r.fEnd - from;
            cursor_start = 0;
            cursor = NextText(e, cursor);
        }
        const Run r = RunOf(e, cursor);
        const int32_t from = cursor_start > r.fStart ? cursor_start : r.fStart;
        const Match m{cursor, from + (start_abs - cursor_base), end_text, end};
        if (!found(m)) return false;
        // Again from the match's start: its first character is the skipped one.
        cursor_start = m.fStart;
        cursor_base = start_abs;
        TMatchInfo_Reset(&match);
        match.fTextBytes = start_abs;
        match.fMatchFlag |= TOVA_EDITOR_MATCH_FLAG_SKIP_FIRSTCHAR;
        pending_text = tova_pix_nil;
        rejoin = true;
        *out_text = m.fStartText;
        *out_at = m.fStart;
        return true;
    };
    tova_pix text = from_text;
    int32_t at = from_offset;
    for (;;) {
        const bool new_run = !text || (!rejoin && (!last_text || !SameRun(e, &trail, last_text, text)));
        rejoin = false;
        if (pending_text && new_run) {
            // The element's end ends the word of a match waiting for it.
            if (!report(pending_text, pending_end, &text, &at)) break;
            continue;
        }
        if (!text) break;
        const Run run = RunOf(e, text);
        if (new_run) {
            TMatchInfo_Reset(&match);
            match.fMatchFlag &= ~TOVA_EDITOR_MATCH_FLAG_AFTER_WORD;
            cursor = text;
            cursor_base = match.fTextBytes;
            cursor_start = 0;
        }
        if (at < run.fStart) at = run.fStart;
        if (text == from_text && at > run.fStart && at <= run.fEnd && WordCharBefore(f, run, at))
            match.fMatchFlag |= TOVA_EDITOR_MATCH_FLAG_AFTER_WORD;
        if (text == cursor && at > cursor_start) cursor_start = at;
        const bool waiting = (match.fMatchFlag & TOVA_EDITOR_MATCH_FLAG_WORD_CHECK) != 0;
        const int32_t result = at < run.fEnd || waiting || (match.fMatchFlag & TOVA_EDITOR_MATCH_FLAG_SKIP_FIRSTCHAR)
                                   ? TMatchInfo_MatchRun(&match, &pattern, f.fText + at, run.fEnd - at)
                                   : TOVA_MATCH_NOT_YET;
        last_text = text;
        tova_pix next = tova_pix_nil;
        int32_t next_at = 0;
        if (result == TOVA_MATCH_FOUND) {
            if (!report(text, at + match.fEndOffset, &next, &next_at)) break;
        } else if (result == TOVA_MATCH_FOUND_BEFORE) {
            if (!report(pending_text, pending_end, &next, &next_at)) break;
        } else if (result == TOVA_MATCH_ERROR) {
            ok = false;
            break;
        } else {
            if (!waiting && (match.fMatchFlag & TOVA_EDITOR_MATCH_FLAG_WORD_CHECK)) {
                pending_text = text;
                pending_end = at + match.fEndOffset;
            }
            next = NextText(e, text);
        }
        text = next;
        at = next_at;
    }
    TMatchInfo_Finalize(&match);
    TPatternInfo_Finalize(&pattern);
    return ok;
}

End StartOf(const Match& m) { return TextEnd(m.fStartText, m.fStart); }
End EndOf(const Match& m) { return TextEnd(m.fEndText, m.fEnd); }

int32_t Centred(int32_t start, int32_t size, int32_t view)
{
    if (size >= view) return start > 0 ? start : 0;
    const int64_t at = int64_t(start) + size / 2 - view / 2;
    return at < 0 ? 0 : at > INT_MAX ? INT_MAX : int32_t(at);
}

// Brings the match into the pane's view, centred on an axis where it does
// not show already.
void Reveal(TPageEditor* e, const Store& store, const Match& m)
{
    TPageLayout* layout = e->fPageLayout;
    if (!layout) return;
    TRect area{};
    bool have = false;
    // The match's own part of a fragment: a fragment of a long line (pre
    // text, a word that does not wrap) may be far wider than the view, and
    // brought in from its start would leave a match near its end outside.
    const bool measured = store.fText && store.fSource && store.fSource->fTextWidth;
    // The older handsets bring the start of the match alone into view (the
    // rest of its fragment from there), and put that start at the middle of
    // the view on both axes.
    const bool older = TPageEditor_OlderBoxes(e, TOVA_EDITORCLASS_BOXES_DRAW);
    auto add = [&](tova_pix text, int32_t offset) {
        ForEachFragment(e, text, [&](const TEditorTextFragment& f, const TRect& box, tova_pix owner) {
            if (offset < f.fStart || offset >= f.fStart + f.fLength) return;
            TRect r = box;
            if (measured) {
                const char* bytes = store.fText + f.fStart;
                const int32_t from = text == m.fStartText && m.fStart > f.fStart ? m.fStart - f.fStart : 0;
                const int32_t to =
                    !older && text == m.fEndText && m.fEnd < f.fStart + f.fLength ? m.fEnd - f.fStart : f.fLength;
                const int32_t left = Width(e, store, owner, bytes, from);
                r.fX = box.fX + left;
                r.fWidth = (to < f.fLength ? Width(e, store, owner, bytes, to) : box.fWidth) - left;
                if (r.fWidth <= 0) return;
            }
            if (have) TRect_BoundRect(&area, &r, &area);
            else area = r;
            have = true;
        });
    };
    add(m.fStartText, m.fStart);
    if (!older) add(m.fEndText, m.fEnd - 1);
    if (!have) return;
    int32_t dx = 0, dy = 0;
    TPageLayout_VisibleArea(layout, &area, &dx, &dy);
    TBrowserPane* pane = e->fPane;
    if (dx != 0 || dy != 0) {
        auto middle = [](int32_t at, int32_t view) {
            const int64_t to = int64_t(at) - view / 2;
            return to < 0 ? 0 : int32_t(to);
        };
        const int32_t x = older ? middle(area.fX, layout->fViewWidth)
                          : dx  ? Centred(area.fX, area.fWidth, layout->fViewWidth)
                                : layout->fScrollX;
        const int32_t y = older ? middle(area.fY, layout->fViewHeight)
                          : dy  ? Centred(area.fY, area.fHeight, layout->fViewHeight)
                                : layout->fScrollY;
        // Through the pane, whose own scroll words follow its layout.
        if (pane) (void)TBrowserPane_ScrollTo(pane, x, y);
        else (void)TPageLayout_ScrollTo(layout, x, y, tova_true);
    }
    // A frame's enclosing panes, up to the root, bring the part of the frame that shows it into view.
    if (pane && pane->fWindow && pane->fPage.fParent) {
        TPageFocusTarget target{};
        target.fRect = area;
        target.fInputType = -1;
        (void)TBrowserWindow_ScrollToTarget(pane->fWindow, nullptr, pane, &target, tova_false);
    }
}

// The pattern in the text store's set, in a block the caller frees; nil
// when it cannot be converted or memory runs out.
char* StorePattern(const char* pattern, int32_t length, int32_t charset, int32_t store_charset, int32_t* out_length)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEEDITOR);
    const bool same = charset < 0 || store_charset < 0 || charset == store_charset;
    if (!same && !CharSet_HasRoute(store_charset, charset)) return nullptr;
    TTextSlice span{pattern, length};
    const int32_t room = same ? length : CharSet_ConvertSS(nullptr, &span, store_charset, charset);
    char* buffer = room > 0 ? static_cast<char*>(tova_std_memory_alloc(room + 1)) : nullptr;
    if (!buffer) return nullptr;
    int32_t written = length;
    if (same) {
        for (int32_t i = 0; i < length; ++i) buffer[i] = pattern[i];
    } else {
        span = TTextSlice{pattern, length};
        written = CharSet_ConvertSS(buffer, &span, store_charset, charset);
    }
    if (written <= 0) {
        tova_std_memory_free(buffer);
        return nullptr;
    }
    *out_length = written;
    return buffer;
}

// ---- Text position at a point -------------------------------------------------------------

// The character boundary nearest to x in a placed fragment: before the
// character x lies over when x stands in its first half, after it in its
// second; -1 right of the whole fragment.
int32_t TextOffsetAt(TPageEditor* e, const Store& store, tova_pix inline_item, const TEditorTextFragment& f,
                     int32_t fragment_x, int32_t x)
{
    if (!store.fText) return -1;
    const char* text = store.fText + f.fStart;
    int32_t left = fragment_x;
    for (int32_t at = 0; at < f.fLength;) {
        const int32_t n = CharLength(text + at, f.fLength - at, store.fCharset);
        // Widths of the whole run so far: a pair of characters may measure less than its two parts.
        const int32_t right = fragment_x + Width(e, store, inline_item, text, at + n);
        if (x < right) return f.fStart + (x < left + (right - left) / 2 ? at : at + n);
        left = right;
        at += n;
    }
    return -1;
}

// A position as the text boundary it stands for: a text's as it is; a
// block's edge or a replaced item, the start of the first text from it on
// (past a block's subtree for its end), else the end of the page's last
// text; empty on a page without text.
End TextPosOf(TPageEditor* e, const End& pos)
{
    End end = pos;
    if (IsNode(e, pos.fItem)) {
        tova_pix box = tova_pix_nil;
        int32_t offset = 0;
        TPageEditor_PosToBox(e, &pos, &box, &offset);
        end = End{box, {TOVA_DOWN, offset}};
    }
    if (!end.fItem || TypeOf(e, end.fItem) == TOVA_EDITOR_TYPEID_TEXT) return end;
    tova_pix from = end.fItem;
    if (TypeOf(e, from) == TOVA_EDITOR_TYPEID_BLOCK && end.fOffsets[1] > 0) {
        tova_pix p = from;
        from = tova_pix_nil;
        for (; p && p != e->fContextRoot && !from; p = TTree_Parent(&e->fTree, p)) from = TTree_Next(&e->fTree, p);
    }
    const tova_pix text = !from ? tova_pix_nil : TypeOf(e, from) == TOVA_EDITOR_TYPEID_TEXT ? from : NextText(e, from);
    if (text) return TextEnd(text, RunOf(e, text).fStart);
    tova_pix last = tova_pix_nil;
    for (tova_pix t = FirstText(e); t; t = NextText(e, t)) last = t;
    return last ? TextEnd(last, RunOf(e, last).fEnd) : End{};
}

// The document node after `node` in document order, into its children
// with `into`; nil past the document's last.
tova_pix NextNode(TPageEditor* e, tova_pix node, bool into)
{
    TTree* tree = &e->fTree;
    if (into)
        if (const tova_pix child = TTree_FirstChild(tree, node)) return child;
    for (tova_pix p = node; p && IsNode(e, p); p = TTree_Parent(tree, p))
        if (const tova_pix next = TTree_Next(tree, p)) return IsNode(e, next) ? next : tova_pix_nil;
    return tova_pix_nil;
}

// The document nodes a selection of two node ends holds: from `*out_first`
// up to, not including, `*out_stop` (nil: to the document's end); the ends'
// nodes in document order. False when an end is not a document node (a page
// laid out without them).
bool DocumentRange(TPageEditor* e, tova_pix* out_first, tova_pix* out_stop, tova_pix* out_first_end,
                   tova_pix* out_last_end)
{
    const End* ends = e->fSelection;
    if (!IsNode(e, ends[0].fItem) || !IsNode(e, ends[1].fItem)) return false;
    const bool reversed = TPageEditor_ComparePos(e, &ends[0], &ends[1]) != 0;
    const End& a = ends[reversed ? 1 : 0];
    const End& b = ends[reversed ? 0 : 1];
    auto after = [](const End& end) { return end.fOffsets[0] != TOVA_DOWN; };
    const bool element_a = TypeOf(e, a.fItem) == TOVA_EDITOR_TYPEID_ELEMENT;
    const bool element_b = TypeOf(e, b.fItem) == TOVA_EDITOR_TYPEID_ELEMENT;
    // After an element is past its subtree; a text node stops after itself.
    *out_first = element_a && after(a) ? NextNode(e, a.fItem, false) : a.fItem;
    *out_stop = !element_b ? NextNode(e, b.fItem, true) : after(b) ? NextNode(e, b.fItem, false) : b.fItem;
    *out_first_end = a.fItem;
    *out_last_end = b.fItem;
    return true;
}

}  // namespace

void TPageEditor_PosToBox(TPageEditor* editor, const TPageEditorSelectionEnd* pos, tova_pix* out_box,
                          int32_t* out_offset)
{
    TPageEditor* e = editor;
    *out_box = pos->fItem;
    *out_offset = pos->fOffsets[1];
    switch (TypeOf(e, pos->fItem)) {
    case TOVA_EDITOR_TYPEID_TEXTNODE:
        *out_box = TPageEditor_CopyOf<TEditorTextNode>(e, pos->fItem).fBox;
        break;
    case TOVA_EDITOR_TYPEID_ELEMENT: {
        const bool before = pos->fOffsets[0] == TOVA_DOWN;
        tova_pix box = TPageEditor_CopyOf<TEditorElement>(e, pos->fItem).fBox;
        if (TypeOf(e, box) == TOVA_EDITOR_TYPEID_INLINE) box = TPageEditor_CopyOf<TEditorInline>(e, box).fContent;
        // After an inline box is after its close mark, not inside it.
        if (!before && TypeOf(e, box) == TOVA_EDITOR_TYPEID_OPENINLINE)
            if (const tova_pix close = TPageEditor_CopyOf<TEditorOpenInline>(e, box).fCloseInline) box = close;
        *out_box = box;
        *out_offset = before ? 0 : 1;
        break;
    }
    default:
        break;
    }
}

void TPageEditor_PosFromHit(TPageEditor* editor, const TPageEditorSelectionEnd* hit, TPageEditorSelectionEnd* out)
{
    TPageEditor* e = editor;
    *out = *hit;
    if (!hit->fItem || IsNode(e, hit->fItem)) return;
    const tova_pix node = NodeOfBox(e, hit->fItem);
    // Boxes made without document nodes (a page built by hand) keep their
    // box position, which the drawing and the order read as well.
    if (!node) return;
    if (TypeOf(e, node) == TOVA_EDITOR_TYPEID_TEXTNODE) *out = End{node, {TOVA_DOWN, hit->fOffsets[1]}};
    else *out = End{node, {hit->fOffsets[1] == 0 ? int32_t(TOVA_DOWN) : int32_t(TOVA_UP), 0}};
}

void TPageEditor_SelectionBoxPos(TPageEditor* editor, const TPageEditorSelectionEnd* pos, TEditorDrawPos* out)
{
    *out = PosOf(*pos);
    if (!IsNode(editor, pos->fItem)) return;
    TPageEditor_PosToBox(editor, pos, &out->fPix, &out->fOffset);
    const bool after = TypeOf(editor, pos->fItem) == TOVA_EDITOR_TYPEID_ELEMENT && pos->fOffsets[0] != TOVA_DOWN;
    out->fDirection = after ? TOVA_UP : TOVA_DOWN;
}

int32_t TPageEditor_ComparePos(TPageEditor* editor, const TPageEditorSelectionEnd* a, const TPageEditorSelectionEnd* b)
{
    if (IsNode(editor, a->fItem) && IsNode(editor, b->fItem)) {
        // Nodes keep document order in the tree, whatever their boxes are.
        if (a->fItem == b->fItem) {
            if (a->fOffsets[1] != b->fOffsets[1]) return a->fOffsets[1] > b->fOffsets[1] ? 1 : 0;
            return a->fOffsets[0] == TOVA_UP && b->fOffsets[0] == TOVA_DOWN ? 1 : 0;
        }
        const int32_t order = TTree_CompareOrder(&editor->fTree, a->fItem, int32_t(a->fOffsets[0]), b->fItem,
                                                 int32_t(b->fOffsets[0]));
        TPageEditor_DrawReport(order != TOVA_TREE_ORDER_NONE, "cmp != TOVA_NODE_CMP_DIFFERENT_TREE", __FILE__, __LINE__);
        return order == TOVA_TREE_ORDER_SECOND ? 1 : 0;
    }
    const TEditorDrawPos first = BoxPosOf(editor, *a), second = BoxPosOf(editor, *b);
    return TPageEditor_DrawPosAfter(editor, &first, &second) ? 1 : 0;
}

void TPageEditor_SetSelection(TPageEditor* editor, const TPageEditorSelectionEnd* anchor,
                              const TPageEditorSelectionEnd* focus, tova_bool redraw)
{
    End a{}, f{};
    if (anchor && anchor->fItem) TPageEditor_PosFromHit(editor, anchor, &a);
    if (a.fItem && focus && focus->fItem) TPageEditor_PosFromHit(editor, focus, &f);
    else f = a;
    if (!editor->fSelection[0].fItem && !a.fItem) return;
    if (SameEnd(editor->fSelection[0], a) && SameEnd(editor->fSelection[1], f)) return;
    const bool showed = Shows(editor, editor->fSelection);
    editor->fSelection[0] = a;
    editor->fSelection[1] = f;
    if (redraw && editor->fPageLayout && (showed || Shows(editor, editor->fSelection)))
        TPageLayout_RedrawView(editor->fPageLayout);
}

void TPageEditor_ClearSelection(TPageEditor* editor, tova_bool redraw)
{
    TPageEditor_SetSelection(editor, nullptr, nullptr, redraw);
}

void TPageEditor_SelectAll(TPageEditor* editor, tova_bool redraw)
{
    const tova_pix root = editor->fElementRoot;
    if (TypeOf(editor, root) != TOVA_EDITOR_TYPEID_ELEMENT) return;
    const End anchor{root, {TOVA_DOWN, 0}}, focus{root, {TOVA_UP, 0}};
    TPageEditor_SetSelection(editor, &anchor, &focus, redraw);
}

void TPageEditor_SelectRect(TPageEditor* editor, const TRect* view_rect, tova_bool redraw)
{
    TPageEditor* e = editor;
    if (!view_rect || !e->fContextRoot) return;
    const TPageLayout* layout = e->fPageLayout;
    const int32_t sx = layout ? layout->fScrollX : 0, sy = layout ? layout->fScrollY : 0;
    // A rectangle that reaches past the coordinates ends at their end, not before its start.
    const int64_t far_right = int64_t(view_rect->fX) + view_rect->fWidth - 1;
    const int32_t left = view_rect->fX, right = far_right > INT_MAX ? INT_MAX : int32_t(far_right);
    End start{}, end{};
    {
        const Store store(e);
        for (tova_pix text = FirstText(e); text; text = NextText(e, text)) {
            ForEachFragment(e, text, [&](const TEditorTextFragment& f, const TRect& page, tova_pix owner) {
                const TRect r{page.fX - sx, page.fY - sy, page.fWidth, page.fHeight};
                if (!TRect_IntersectRect(&r, view_rect, nullptr)) return;
                if (!start.fItem) start = TextEnd(text, OffsetUnder(e, store, owner, f, r.fX, left, false));
                end = TextEnd(text, OffsetUnder(e, store, owner, f, r.fX, right, true));
            });
        }
    }
    TPageEditor_SetSelection(e, &start, &end, redraw);
}

tova_bool TPageEditor_IsSelected(TPageEditor* editor) { return Shows(editor, editor->fSelection) ? tova_true : tova_false; }

TString TPageEditor_SelectionText(TPageEditor* editor, const char* separator, int32_t limit)
{
    TPageEditor* e = editor;
    if (!TPageEditor_IsSelected(e)) return tova_vhandle_nil;
    TEditorDrawPos first{}, last{};
    Ordered(e, &first, &last);
    const Store store(e);
    if (!store.fText) return tova_vhandle_nil;
    TString out = tova_vhandle_nil;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEEDITOR);
        out = String_NewCS("");
    }
    if (!out) return tova_vhandle_nil;
    TStringCookie cookie;
    TStringCookie_Open(out, &cookie);
    Writer w{out, &cookie, limit, 0, store.fCharset, false, false};
    // An object of its own, so that the separator is told from the other gaps by its address.
    static const char kNoSeparator[1] = {0};
    const char* sep = separator ? separator : kNoSeparator;
    const int32_t separator_length = Length(separator);
    tova_pix before = tova_pix_nil;
    // Line breaks crossed since the last text: each one is a line end, so that
    // the empty lines between breaks in a row are copied too.
    int32_t line_breaks = 0;
    // One text from `from` to `to` (both within it), after the gap its place calls for.
    auto emit = [&](tova_pix item, int32_t from, int32_t to) {
        const Run run = RunOf(e, item);
        auto inside = [&](int32_t offset) { return offset < run.fStart ? run.fStart : offset > run.fEnd ? run.fEnd : offset; };
        from = inside(from);
        to = inside(to);
        const char* gap = before ? Between(e, before, item, line_breaks, sep) : nullptr;
        int32_t start = from;
        // A line of the text starts at its first character.
        if ((!gap || gap == sep) && !KeepsSpaces(e, item))
            while (start < to && store.fText[start] == ' ') ++start;
        if (to > start) {
            const int32_t gaps = !gap ? 0 : gap == sep && line_breaks > 0 ? line_breaks : 1;
            for (int32_t n = 0; n < gaps; ++n) Append(&w, gap, gap == sep ? separator_length : Length(gap));
            Append(&w, store.fText + start, to - start);
            before = item;
            line_breaks = 0;
        }
    };
    tova_pix node = tova_pix_nil, stop = tova_pix_nil, first_node = tova_pix_nil, last_node = tova_pix_nil;
    if (DocumentRange(e, &node, &stop, &first_node, &last_node)) {
        // The document's own order: a box laid out apart from the flow (a
        // positioned or floated one) gives its text where the document has it.
        for (; node && node != stop && !w.fDone; node = NextNode(e, node, true)) {
            const tova_pix box = TypeOf(e, node) == TOVA_EDITOR_TYPEID_TEXTNODE
                                     ? TPageEditor_Read(e, node, &TEditorTextNode::fBox)
                                     : TPageEditor_Read(e, node, &TEditorElement::fBox);
            const int32_t type = TypeOf(e, box);
            if (type == TOVA_EDITOR_TYPEID_LINEBREAK && before) ++line_breaks;
            if (type != TOVA_EDITOR_TYPEID_TEXT || TypeOf(e, node) != TOVA_EDITOR_TYPEID_TEXTNODE) continue;
            const Run run = RunOf(e, box);
            emit(box, node == first_node ? first.fOffset : run.fStart, node == last_node ? last.fOffset : run.fEnd);
        }
    } else {
        for (tova_pix item = first.fPix; item && !w.fDone; item = NextItem(e, item)) {
            const int32_t type = TypeOf(e, item);
            if (type == TOVA_EDITOR_TYPEID_LINEBREAK && before) ++line_breaks;
            if (type == TOVA_EDITOR_TYPEID_TEXT) {
                const Run run = RunOf(e, item);
                emit(item, item == first.fPix ? first.fOffset : run.fStart, item == last.fPix ? last.fOffset : run.fEnd);
            }
            if (item == last.fPix) break;
        }
    }
    (void)TStringCookie_Close(out, &cookie);
    // A cut copy would be pasted as if it were the whole selection.
    if (w.fFailed) {
        tova_std_vhandle_free(out);
        return tova_vhandle_nil;
    }
    return out;
}

tova_bool TPageEditor_Find(TPageEditor* editor, const char* pattern, int32_t length, int32_t charset, uint32_t flags)
{
    TPageEditor* e = editor;
    if (!pattern || !e->fContextRoot) return tova_false;
    if (length < 0) length = Length(pattern);
    if (length == 0) return tova_false;
    const tova_pix first_text = FirstText(e);
    if (!first_text) return tova_false;
    const Store store(e);
    if (!store.fText) return tova_false;
    int32_t store_length = 0;
    char* own = StorePattern(pattern, length, charset, store.fCharset, &store_length);
    if (!own) return tova_false;
    const Finder finder{e, store.fText, store.fCharset, own, store_length, flags};
    const int32_t page_start = RunOf(e, first_text).fStart;
    const bool selected = Usable(e, e->fSelection[0]) && Usable(e, e->fSelection[1]);
    Match hit{};
    bool found = false;
    if (!(flags & TOVA_EDITOR_FIND_BACKWARDS)) {
        auto take_first = [&](const Match& m) {
            hit = m;
            found = true;
            return false;
        };
        const bool whole_page = (flags & TOVA_EDITOR_FIND_FROMSTART) || !selected;
        if (whole_page) {
            Scan(finder, first_text, page_start, take_first);
        } else {
            // From the anchor's next character, so that the same match is not found again.
            const End anchor = TextPosOf(e, e->fSelection[0]);
            const Run run = RunOf(e, anchor.fItem);
            const int32_t at = anchor.fOffsets[1] > run.fStart ? anchor.fOffsets[1] : run.fStart;
            const int32_t skip = at < run.fEnd ? CharLength(store.fText + at, run.fEnd - at, store.fCharset) : 0;
            Scan(finder, anchor.fItem, at + skip, take_first);
        }
        if (!found && !whole_page && (flags & TOVA_EDITOR_FIND_WRAP)) Scan(finder, first_text, page_start, take_first);
    } else {
        const bool whole_page = (flags & TOVA_EDITOR_FIND_TOEND) || !selected;
        TEditorDrawPos first{}, last{};
        if (selected) Ordered(e, &first, &last);
        const TEditorDrawPos focus = selected ? PosOf(TextPosOf(e, e->fSelection[1])) : TEditorDrawPos{};
        // The last match that ends by the focus and is not the selection itself.
        auto take_last = [&](const Match& m) {
            if (!whole_page) {
                const TEditorDrawPos start = PosOf(StartOf(m)), end = PosOf(EndOf(m));
                if (TPageEditor_DrawPosAfter(e, &start, &focus)) return false;
                const bool selection = SameEnd(StartOf(m), TextEnd(first.fPix, first.fOffset)) &&
                                       SameEnd(EndOf(m), TextEnd(last.fPix, last.fOffset));
                if (TPageEditor_DrawPosAfter(e, &end, &focus) || selection) return true;
            }
            hit = m;
            found = true;
            return true;
        };
        Scan(finder, first_text, page_start, take_last);
        if (!found && !whole_page && (flags & TOVA_EDITOR_FIND_WRAP)) {
            auto take_any = [&](const Match& m) {
                hit = m;
                found = true;
                return true;
            };
            Scan(finder, first_text, page_start, take_any);
        }
    }
    tova_std_memory_free(own);
    if (!found) return tova_false;
    Reveal(e, store, hit);
    const End anchor = StartOf(hit), focus = EndOf(hit);
    TPageEditor_SetSelection(e, &anchor, &focus, tova_true);
    return tova_true;
}

void TPageEditor_PositionAt(TPageEditor* editor, int32_t x, int32_t y, TPageEditorSelectionEnd* out)
{
    TPageEditor* e = editor;
    *out = End{};
    if (!e->fContextRoot || !e->fElementRoot || !e->fTextSource) return;
    if (TypeOf(e, e->fContextRoot) != TOVA_EDITOR_TYPEID_CONTEXT) return;
    TEditorLineHit hit{};
    hit.fKind = -1;
    hit.fNearLineDistance = hit.fNearestDistance = INT_MAX;
    (void)TPageEditor_FindLineAt(e, e->fContextRoot, x, y, &hit);
    if (hit.fKind == TOVA_EDITOR_TYPEID_LINE) (void)TPageEditor_FindInLineColumn(e, x, &hit);
    auto at = [&](tova_pix item, int32_t offset) { *out = TextEnd(item, offset); };
    switch (hit.fKind) {
    case TOVA_EDITOR_TYPEID_IFRAME:
    case TOVA_EDITOR_TYPEID_IMAGE:
    case TOVA_EDITOR_TYPEID_INPUT:
    case TOVA_EDITOR_TYPEID_EMBED: at(hit.fHitItem, 0); return;
    case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: {
        const Store store(e);
        const TEditorTextFragment f = TPageEditor_CopyOf<TEditorTextFragment>(e, hit.fHitItem);
        const int32_t offset = TextOffsetAt(e, store, hit.fHitInline, f, hit.fHitRect.fX, x);
        // Past the measured glyphs but inside the fragment's box: its end.
        at(TTree_Parent(&e->fTree, hit.fHitItem), offset >= 0 ? offset : f.fStart + f.fLength);
        return;
    }
    default: break;
    }
    tova_pix item = tova_pix_nil;
    int32_t offset = 0;
    if (hit.fNearLine) {
        TPageEditor_LineEndPosition(e, hit.fNearLine, x < hit.fNearLineRect.fX ? tova_false : tova_true, &item, &offset);
        if (item) return at(item, offset);
    }
    if (hit.fKind == TOVA_EDITOR_TYPEID_LINE) {
        // Inside a line but over none of its items (right of its text, or in a gap between its items).
        TPageEditor_LinePositionLeftOf(e, hit.fHitLine, hit.fLineX, x, &item, &offset);
        if (item) return at(item, offset);
    }
    if (hit.fKind != TOVA_EDITOR_TYPEID_BLOCK && hit.fKind != TOVA_EDITOR_TYPEID_PARAGRAPH) return;
    const tova_pix above = hit.fNearestAbove;
    if (!above) {
        if (hit.fHitBlock) at(hit.fHitBlock, 0);
        return;
    }
    switch (TypeOf(e, above)) {
    case TOVA_EDITOR_TYPEID_BLOCK: at(above, 1); break;
    case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: {
        const TEditorTextFragment f = TPageEditor_CopyOf<TEditorTextFragment>(e, above);
        at(TTree_Parent(&e->fTree, above), f.fStart + f.fLength);
        break;
    }
    case TOVA_EDITOR_TYPEID_LINE:
        TPageEditor_LineEndPosition(e, above, tova_true, &item, &offset);
        if (item) at(item, offset);
        break;
    default: TPageEditor_DrawReport(false, "tova_false", __FILE__, __LINE__); break;
    }
}

int32_t TPageEditor_TextOffsetAt(TPageEditor* editor, tova_pix inline_item, int32_t x, tova_pix fragment,
                                 int32_t fragment_x)
{
    if (!fragment || TypeOf(editor, fragment) != TOVA_EDITOR_TYPEID_TEXTFRAGMENT) return -1;
    const Store store(editor);
    const TEditorTextFragment f = TPageEditor_CopyOf<TEditorTextFragment>(editor, fragment);
    return TextOffsetAt(editor, store, inline_item, f, fragment_x, x);
}

void TPageEditor_BeginSelectionAt(TPageEditor* editor, int32_t x, int32_t y)
{
    End at{};
    TPageEditor_PositionAt(editor, x, y, &at);
    if (at.fItem) TPageEditor_SetSelection(editor, &at, &at, tova_false);
}

void TPageEditor_ExtendSelectionTo(TPageEditor* editor, int32_t x, int32_t y)
{
    if (!editor->fSelection[0].fItem) return;
    End at{};
    TPageEditor_PositionAt(editor, x, y, &at);
    if (!at.fItem) return;
    const End anchor = editor->fSelection[0];
    TPageEditor_SetSelection(editor, &anchor, &at, tova_true);
}

void TPageEditor_CollapseSelection(TPageEditor* editor)
{
    if (!editor->fSelection[0].fItem || SameEnd(editor->fSelection[0], editor->fSelection[1])) return;
    const End anchor = editor->fSelection[0];
    TPageEditor_SetSelection(editor, &anchor, &anchor, tova_true);
}
