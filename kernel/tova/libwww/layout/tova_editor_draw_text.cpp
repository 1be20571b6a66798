// Layout drawing: paragraphs, lines and their items; text with its colours, decorations and selection;
// the per-line pieces of inline boxes; list markers.
#include <climits>
#include <cstring>

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/nsplugin/tova_nsplugin_window.h"

namespace {

int32_t TypeOf(TPageEditor* e, tova_pix pix) { return TPageEditor_DrawTypeOf(e, pix); }
tova_pix Parent(TPageEditor* e, tova_pix pix) { return TTree_Parent(&e->fTree, pix); }
#define Report(condition, text, line) TPageEditor_DrawReport((condition), (text), __FILE__, (line))

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kFocusBackdrop = 0x0000FF;
constexpr uint32_t kSelectionBackground = 0x800000;
// Stands for "paint nothing": Fill skips it and TPageEditor_AdjustTextContrast hands it back
// unchanged, so an absent decoration needs no separate flag.
constexpr uint32_t kNone = TOVA_STYLE_COLOR_TRANSPARENT;
constexpr int32_t kMarkerCharset = 4;  // ISO-8859-1

bool IsReplaced(int32_t type)
{
    return type == TOVA_EDITOR_TYPEID_IFRAME || type == TOVA_EDITOR_TYPEID_IMAGE ||
           type == TOVA_EDITOR_TYPEID_INPUT || type == TOVA_EDITOR_TYPEID_EMBED;
}

// Only the answer is wanted, so no rectangle is passed to take the overlap.
bool Meets(const TRect& a, const TRect* b) { return TRect_IntersectRect(&a, b, nullptr) != tova_false; }

bool InOutlinePass(const TEditorDrawCookie* c) { return (c->fDrawFlag & TOVA_EDITORDRAW_FLAG_DRAW_OUTLINE) != 0; }

TEditorInlineBoxStyle InlineBox(TPageEditor* e, tova_pix inline_item)
{
    return TPageEditor_DrawStyleOf(e, inline_item, TPageEditor_LocateInlineBoxStyle, TPageEditor_UnlocateInlineBoxStyle);
}

TEditorInlineStyle InlineText(TPageEditor* e, tova_pix inline_item)
{
    return TPageEditor_DrawStyleOf(e, inline_item, TPageEditor_LocateInlineStyle, TPageEditor_UnlocateInlineStyle);
}

bool HasBoxStyle(TPageEditor* e, tova_pix inline_item)
{
    return TPageEditor_Read(e, inline_item, &TEditorInline::fInlineBoxStyle) != tova_pix_nil;
}

// The inline whose box an item of a line belongs to; nil for items of no box.
tova_pix OwnerInline(TPageEditor* e, tova_pix item)
{
    const int32_t type = TypeOf(e, item);
    if (IsReplaced(type)) return TPageEditor_Read(e, item, &TEditorReplaced::fInline);
    switch (type) {
    case TOVA_EDITOR_TYPEID_OPENINLINE: return TPageEditor_Read(e, item, &TEditorOpenInline::fInline);
    case TOVA_EDITOR_TYPEID_LINEBGMARK: return tova_pix(TPageEditor_Read(e, item, &TEditorLineBGMark::fRef));
    // Two hops: the mark refers to the close item, and the close item names the inline. A
    // LINEBGMARK's fRef is the inline itself. The close item has no case here because it paints
    // nothing; its mark paints for it.
    case TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK: {
        const tova_pix close = tova_pix(TPageEditor_Read(e, item, &TEditorRefItem::fRef));
        return TPageEditor_Read(e, close, &TEditorCloseInline::fInline);
    }
    default: return tova_pix_nil;
    }
}

// The inline an item leaves or closes (replaced items and close marks).
tova_pix ItemInline(TPageEditor* e, tova_pix item)
{
    const int32_t type = TypeOf(e, item);
    if (IsReplaced(type)) return TPageEditor_Read(e, item, &TEditorReplaced::fInline);
    if (type == TOVA_EDITOR_TYPEID_CLOSEINLINE) return TPageEditor_Read(e, item, &TEditorCloseInline::fInline);
    if (type == TOVA_EDITOR_TYPEID_OPENINLINE) return TPageEditor_Read(e, item, &TEditorOpenInline::fInline);
    return tova_pix_nil;
}

// Anything that is not an inline, such as the block around the outermost inline, gives nil, so
// callers can pass a parent without testing its type first.
tova_pix InlineContextOf(TPageEditor* e, tova_pix inline_item)
{
    if (TypeOf(e, inline_item) != TOVA_EDITOR_TYPEID_INLINE) return tova_pix_nil;
    return TPageEditor_Read(e, inline_item, &TEditorInline::fInlineContext);
}

// The current open item of the inline that holds the item's inline.
tova_pix OpenOfParentInline(TPageEditor* e, tova_pix item)
{
    const tova_pix parent = Parent(e, ItemInline(e, item));
    if (TypeOf(e, parent) != TOVA_EDITOR_TYPEID_INLINE) return tova_pix_nil;
    return TPageEditor_Read(e, parent, &TEditorInline::fContent);
}

// The item before `item` in paragraph order, no earlier than `first`.
tova_pix PrevFlowItem(TPageEditor* e, tova_pix first, tova_pix item)
{
    tova_pix previous = tova_pix_nil;
    // Walks forward from `first` each time, so one step back costs the whole distance. With items
    // A, B, C, asking for C gives B, and asking for A gives nil.
    for (tova_pix i = first; i && i != item; i = TPageEditor_NextFlowItem(e, i)) previous = i;
    return previous;
}

// The weights add up to 1000, so the result stays within 0 to 255. White gives 255, 0xFF0000 gives
// 255 * 299 / 1000 = 76 and 0x0000FF gives 29.
int32_t Luminance(uint32_t c)
{
    const int32_t r = int32_t((c >> 16) & 0xFF), g = int32_t((c >> 8) & 0xFF), b = int32_t(c & 0xFF);
    return (r * 299 + g * 587 + b * 114) / 1000;
}

// Callers may pass a transparent colour or an empty rectangle: both end here without a call to the
// pane.
void Fill(TPageEditor* e, TEditorDrawCookie* c, const TRect& r, uint32_t color)
{
    if (color != kNone && r.fWidth > 0 && r.fHeight > 0) TBrowserPane_FillRect(e->fPane, c->fDrawHandle, &r, color);
}

// Spaced text goes down a character at a time, each where wrapping measured it.
void Text(TPageEditor* e, TEditorDrawCookie* c, const char* text, int32_t length, int32_t charset, const TRect& r,
          uint32_t color)
{
    void* font = TPageEditor_DrawFont(e, c->fInlinePix);
    const TEditorInlineStyle style = InlineText(e, c->fInlinePix);
    const int32_t flags = WWWUtil_BidiFlags(style.fDirection, style.fUnicodeBidi);
    const TPageEditorSpacing spacing = TPageEditor_SpacingOf(e, c->fInlinePix);
    const TPageEditorTextSource* source = e->fTextSource;
    // Without letter or word spacing, or with nothing to measure by, the whole run goes down in
    // one call. The loop below needs fTextWidth to place each character.
    if ((spacing.fLetter == 0 && spacing.fWord == 0) || !source || !source->fTextWidth) {
        TBrowserPane_DrawText(e->fPane, c->fDrawHandle, font, text, length, charset, r.fX, r.fY, r.fWidth, r.fHeight,
                              color, flags);
        return;
    }
    int32_t x = r.fX;
    for (int32_t at = 0; at < length;) {
        const int32_t n = TPageEditor_CharacterLength(charset, reinterpret_cast<const uint8_t*>(text + at), length - at);
        // A length of zero would leave `at` where it is and the loop would not end.
        if (n <= 0) break;
        const int32_t glyph = source->fTextWidth(source->fUser, c->fInlinePix, text + at, n);
        TBrowserPane_DrawText(e->fPane, c->fDrawHandle, font, text + at, n, charset, x, r.fY, glyph, r.fHeight, color,
                              flags);
        // Spacing follows the glyph it belongs to and is not part of the width handed to the pane.
        // With glyphs 7 wide and a letter spacing of 2, characters start at x, x + 9 and x + 18.
        x += glyph + TPageEditor_SpacingWidth(spacing, charset, text + at, n);
        at += n;
    }
}

// Falls back to the height of the current line when there is no measurer or it gives nothing
// positive, so c->fLine must already be the line that holds the fragment.
int32_t FragmentHeight(TPageEditor* e, tova_pix inline_item, const TEditorDrawCookie* c)
{
    const TPageEditorTextSource* source = e->fTextSource;
    const int32_t h = source && source->fTextHeight ? source->fTextHeight(source->fUser, inline_item) : 0;
    return h > 0 ? h : c->fLine.fHeight;
}

// What happens when a fragment is done: a selection edge inside it or at its text's end is passed.
void EndFragment(TPageEditor* e, TEditorDrawCookie* c, tova_pix fragment)
{
    // Must come before the next line clears SELENDHERE. Only now, with the fragment painted, may
    // SELECTIONDONE be set, since it would have kept the selected part of this fragment from being
    // painted as selected.
    if (c->fDrawFlag & TOVA_EDITORDRAW_FLAG_SELENDHERE) c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELECTIONDONE;
    c->fDrawFlag &= ~uint32_t(TOVA_EDITORDRAW_FLAG_SELSTARTHERE | TOVA_EDITORDRAW_FLAG_SELENDHERE);
    const tova_pix text = Parent(e, fragment);
    const bool last = TTree_LastChild(&e->fTree, text) == fragment;
    // Catches an edge that lies beyond the bytes of every fragment. If the last fragment covers 0
    // to 5 and the selection starts at offset 8, ItemGeometry sets nothing for it, yet whatever
    // follows this text is selected.
    if (last && text == c->fSelStartPix) c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_INSELECTION;
    if (last && text == c->fSelEndPix) c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELECTIONDONE;
}

// The geometry of a line item in its paragraph and the inline it is painted
// for; false for items that paint nothing.
bool ItemGeometry(TPageEditor* e, TEditorDrawCookie* c, tova_pix item, int32_t type)
{
    // Rectangles set here are relative to the paragraph; TPageEditor_DrawLineItem moves them to
    // the paragraph's place. For text fragments the selection flags change too, so asking for
    // geometry is not free of side effects.
    if (IsReplaced(type) || type == TOVA_EDITOR_TYPEID_MARKER) {
        if (type == TOVA_EDITOR_TYPEID_MARKER) {
            const TEditorMarker m = TPageEditor_CopyOf<TEditorMarker>(e, item);
            c->fItemRect = m.fRect;
            c->fInlinePix = m.fInline;
        } else {
            const TEditorReplaced r = TPageEditor_CopyOf<TEditorReplaced>(e, item);
            c->fItemRect = r.fRect;
            c->fInlinePix = r.fInline;
        }
        return true;
    }
    switch (type) {
    case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: {
        // Must run before the edge tests below. It settles the state at the fragment's start, and
        // those tests then add what happens within the fragment.
        if (c->fDrawFlag & TOVA_EDITORDRAW_FLAG_SELDIRTY) TPageEditor_SyncSelectionState(e, item, c);
        const TEditorTextFragment f = TPageEditor_CopyOf<TEditorTextFragment>(e, item);
        const tova_pix text = Parent(e, item);
        c->fInlinePix = TPageEditor_Read(e, text, &TEditorText::fInline);
        // INT_MIN in fLineY marks a fragment with no position of its own, which is put at the top
        // of the paragraph.
        c->fItemRect = TRect{f.fWord, f.fLineY == INT_MIN ? 0 : f.fLineY, f.fWidth, FragmentHeight(e, c->fInlinePix, c)};
        // Summed in 64 bits, so a large start plus a length cannot overflow.
        const int64_t end = int64_t(f.fStart) + f.fLength;
        // For a fragment covering 10 to 15, a start offset of 5 means the fragment is wholly past
        // the start, 12 marks the start as lying here, and 20 changes nothing and leaves the start
        // to a later fragment.
        if (text == c->fSelStartPix) {
            if (c->fSelStartOffset < f.fStart) c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_INSELECTION;
            else if (end >= c->fSelStartOffset)
                c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_INSELECTION | TOVA_EDITORDRAW_FLAG_SELSTARTHERE;
        }
        // An end before this fragment finishes the selection at once. An end inside it sets only
        // SELENDHERE, because the part up to the end still has to be painted as selected;
        // EndFragment finishes the selection afterwards.
        if (text == c->fSelEndPix) {
            if (c->fSelEndOffset < f.fStart) c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELECTIONDONE;
            else if (end >= c->fSelEndOffset) c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELENDHERE;
        }
        return true;
    }
    // The selection may start or end inside the box that is passed over, so the flags are marked
    // stale and the next fragment works them out afresh.
    case TOVA_EDITOR_TYPEID_FLOATMARK:
    case TOVA_EDITOR_TYPEID_ABSOLUTEMARK:
    case TOVA_EDITOR_TYPEID_INLINEBLOCKMARK:
        // Their boxes are painted by their own contexts.
        c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELDIRTY;
        return false;
    case TOVA_EDITOR_TYPEID_OPENINLINE: {
        const TEditorOpenInline o = TPageEditor_CopyOf<TEditorOpenInline>(e, item);
        // An open item's own rectangle covers just the item, while fBackgroundEnd says how far the
        // inline's background runs on this line. With fX 10 and a background end of 90 the piece
        // is 80 wide. INT_MIN means no end was recorded, and the item's own width is used.
        const int32_t width = o.fBackgroundEnd != INT_MIN ? o.fBackgroundEnd - o.fRect.fX : o.fRect.fWidth;
        c->fItemRect = TRect{o.fRect.fX, o.fRect.fY, width, o.fRect.fHeight};
        c->fInlinePix = o.fInline;
        return true;
    }
    case TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK: {
        const tova_pix close = tova_pix(TPageEditor_Read(e, item, &TEditorRefItem::fRef));
        const TEditorCloseInline k = TPageEditor_CopyOf<TEditorCloseInline>(e, close);
        // The piece runs from where the background starts on this line to the right edge of the
        // close item. A start of 0 and a close item at 60 with width 5 give a width of 65.
        c->fItemRect = TRect{k.fBackgroundStart, k.fRect.fY, k.fRect.fX + k.fRect.fWidth - k.fBackgroundStart,
                             k.fRect.fHeight};
        c->fInlinePix = k.fInline;
        return true;
    }
    case TOVA_EDITOR_TYPEID_LINEBGMARK: {
        const TEditorLineBGMark m = TPageEditor_CopyOf<TEditorLineBGMark>(e, item);
        // fWords[0] is the line, which gives the left edge and the full width; fWords[1] and
        // fWords[2] give the top and the height. The inline covers the line from end to end, so no
        // item's position is needed.
        const TEditorLineRecord line = TPageEditor_CopyOf<TEditorLine>(e, tova_pix(m.fWords[0])).fLine;
        c->fItemRect = TRect{line.fX, m.fWords[1], line.fWidth, m.fWords[2]};
        c->fInlinePix = tova_pix(m.fRef);
        return true;
    }
    default: return false;
    }
}

// Controls, frame panes and plug-in windows are host windows over the page:
// a hidden box would leave them showing where they were last drawn.
void HideHostedItem(TPageEditor* e, tova_pix item, int32_t type)
{
    TPageDepot* depot = e->fPageDepot;
    if (!depot) return;
    switch (type) {
    case TOVA_EDITOR_TYPEID_INPUT:
        TPageDepot_HideInputWidget(depot, TPageEditor_Read(e, item, &TEditorObject::fDepotObject));
        break;
    case TOVA_EDITOR_TYPEID_EMBED: {
        const tova_pix embed = TPageEditor_Read(e, item, &TEditorObject::fDepotObject);
        TBrowser* browser = e->fPane ? TBrowserPane_Browser(e->fPane) : nullptr;
        // The window is detached only while the embed's record says it is shown, so drawing a
        // hidden embed again does not detach it twice.
        if (embed && browser && (TPageDepot_ReadEmbed(depot, embed).fEmbedFlag & TOVA_PAGEEMBED_FLAG_SHOWN))
            TNSPlugin_DetachEmbedWindow(&browser->fPlugins, embed, depot);
        break;
    }
    case TOVA_EDITOR_TYPEID_IFRAME: {
        const tova_pix frame = TPageEditor_Read(e, item, &TEditorIFrame::fPageFrame);
        if (!frame) break;
        const TPageFrame record = TPageDepot_ReadFrame(depot, frame);
        TBrowserPane* pane = record.fFramePane;
        if (!pane || !(record.fFrameFlag & TOVA_PAGEFRAME_FLAG_SHOWN)) break;
        // The selection must not stay on a pane that no longer shows.
        TBrowserWindow* window = e->fPane ? e->fPane->fWindow : nullptr;
        // Done before the pane is hidden, and only if this very pane is the selected one, so a
        // selection elsewhere in the window is left alone.
        if (TBrowserWindow_SelectedPane(window) == pane)
            (void)TBrowser_WindowSelectPane(TBrowserPane_Browser(e->fPane), window, nullptr);
        TPageDepot_HideFramePane(depot, frame);
        break;
    }
    default: break;
    }
}

// A piece of an inline box between two of its background gaps.
void GapSegment(TPageEditor* e, TEditorDrawCookie* c, const TRect* outer, int32_t from, int32_t to, int32_t inner_x,
                int32_t inner_w, const TRect* inner, tova_bool first)
{
    // `from` and `to` count from the left edge of the outer rectangle, whereas inner_x is already
    // a place on the page. Top and height are those of the whole piece, so the segments line up.
    const TRect o{outer->fX + from, outer->fY, to - from, outer->fHeight};
    const TRect i{inner_x, inner->fY, inner_w, inner->fHeight};
    TPageEditor_DrawInlinePiece(e, c, &o, &i, first);
}

}  // namespace

// True while blinking text is in its off phase and must be left out. The pane's NOBLINK flag
// counts only if the caller allows it: text fragments pass true, marker glyphs pass false.
// BLINKDONE stops the blinking in both cases.
bool TPageEditor_DrawBlinkHidden(TPageEditor* editor, uint32_t decor, bool pane_may_suppress)
{
    if (!(decor & TOVA_STYLE_TEXTDECOR_BLINK) || (decor & TOVA_STYLE_TEXTDECOR_BLINKDONE)) return false;
    if (!editor->fPageDepot || !(editor->fPageDepot->fFlag & TOVA_DEPOT_BLINK_PHASE)) return false;
    return !(pane_may_suppress && editor->fPane && (editor->fPane->fPage.fFlags2 & TOVA_PANE_FLAGS2_NOBLINK));
}

// The text source is asked first and the depot's default font stands in when it has none. The
// result is null if there is neither, so callers pass on what may be a null font.
void* TPageEditor_DrawFont(TPageEditor* editor, tova_pix inline_item)
{
    const TPageEditorTextSource* source = editor->fTextSource;
    void* font = source && source->fFont ? source->fFont(source->fUser, inline_item) : nullptr;
    if (!font && editor->fPageDepot) font = reinterpret_cast<void*>(editor->fPageDepot->fDefaultFontMetrics);
    return font;
}

// ---- Paragraphs and lines -----------------------------------------------------------------------------------

namespace {

// The box a line is culled by: across its paragraph, grown by how far the lines paint beyond it.
TRect LineCullRect(const TEditorDrawCookie* c)
{
    // Negative insets grow the rectangle. TRect_InsetEdges takes top, right, bottom, left, while
    // fLineOverhang holds left, right, top, bottom, hence the index order 2, 1, 3, 0.
    TRect r{c->fParaX, TPageEditor_DrawPlace(c->fParaY, c->fLine.fY), c->fPara.fWidth, c->fLine.fHeight};
    TRect_InsetEdges(&r, -c->fLineOverhang[2], -c->fLineOverhang[1], -c->fLineOverhang[3], -c->fLineOverhang[0]);
    if (r.fWidth < 0) r.fWidth = 0;
    return r;
}

// The line's items from `from` up to `to` (or the line's last), as TPageEditor_DrawLine paints them.
void DrawLineItems(TPageEditor* e, const TRect* rect, TEditorDrawCookie* c, tova_pix from, tova_pix to)
{
    if (!Meets(LineCullRect(c), rect)) {
        c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELDIRTY;
        return;
    }
    // State of one line: TPageEditor_DrawInlinePiece raises fHasOutline when it meets a box with
    // an outline, and the check after the loop reads it. A value left from the line before would
    // start a needless outline pass.
    c->fHasOutline = tova_false;
    // Items without a box of their own, such as text, take the context left by the items before
    // them. Each line starts outside any inline; a line that begins inside one has marks that set
    // the context again.
    c->fItemContext = tova_pix_nil;
    // Items passed over may hold a selection edge: the next fragment reads where it stands.
    if (from != c->fLine.fFirst) c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELDIRTY;
    for (tova_pix item = from; item; item = TPageEditor_NextFlowItem(e, item)) {
        TPageEditor_DrawLineItem(e, c, item, rect);
        // Tested after the item is painted, so `to` itself is included. The line's own last item
        // also stops the walk, which matters when `to` belongs to a later line.
        if (item == to || item == c->fLine.fLast) break;
    }
    // Outlines wait until every item is down, so that no later background or text of the line
    // covers them.
    if (c->fHasOutline) TPageEditor_DrawLineOutlines(e, rect, c);
}

}  // namespace

void TPageEditor_DrawParagraph(TPageEditor* editor, const TRect* rect, TEditorDrawCookie* cookie)
{
    TPageEditor_DrawParagraphWithin(editor, rect, nullptr, nullptr, cookie);
}

// The caller fills in fParaPix, fPara, fParaX and fParaY; this sets fBlockInline, fLineOverhang,
// fLinePix and fLine for the drawing below it. `rect` is the area to paint, `within` an optional
// second bound on lines, and `lines` limits the work to the stretch one inline context occupies.
// Null for either of the last two means no such limit.
void TPageEditor_DrawParagraphWithin(TPageEditor* editor, const TRect* rect, const TRect* within,
                                     const TEditorContextLines* lines, TEditorDrawCookie* cookie)
{
    TPageEditor* e = editor;
    TEditorDrawCookie* c = cookie;
    if (!TTree_FirstChild(&e->fTree, c->fParaPix)) return;
    TPageEditorBlockInfoEx hangs;
    TPageEditor_ItemOverhangs(e, c->fParaPix, &hangs);
    TRect r{c->fParaX, c->fParaY, c->fPara.fWidth, c->fPara.fHeight};
    // The paragraph is culled by its box grown by what hangs out of it. Testing the bare box would
    // lose content that shows in `rect` while the paragraph itself lies outside.
    TRect_InsetEdges(&r, -hangs.fUnderhangHeight, -hangs.fOverhangWidth, -hangs.fOverhangHeight,
                     -hangs.fUnderhangWidth);
    if (r.fWidth < 0) r.fWidth = 0;
    if (!Meets(r, rect)) {
        c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELDIRTY;
        return;
    }
    c->fBlockInline = TPageEditor_Read(e, Parent(e, c->fParaPix), &TEditorBlock::fInline);
    TPageEditor_ParagraphLineHangs(e, c->fParaPix, c->fLineOverhang);
    // An inline context of this paragraph paints on its own lines only, and
    // there only its own items: a page of many of them paints each once.
    const TEditorContextLines* own = lines && lines->fParagraph == c->fParaPix &&
                                             ((lines->fFirstLine >= 0 && lines->fLastLine >= lines->fFirstLine) ||
                                              lines->fFirstLine == TOVA_EDITOR_LINES_NONE)
                                         ? lines
                                         : nullptr;
    const tova_pix root = c->fPara.fLineRoot;
    int32_t ordinal = 0;
    for (tova_pix line = root ? TTree_FirstChild(&e->fTree, root) : tova_pix_nil; line;
         line = TTree_Next(&e->fTree, line), ++ordinal) {
        if (own && (own->fFirstLine < 0 || ordinal < own->fFirstLine || ordinal > own->fLastLine)) {
            c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELDIRTY;
            if (own->fFirstLine < 0 || ordinal > own->fLastLine) break;
            continue;
        }
        c->fLinePix = line;
        c->fLine = TPageEditor_CopyOf<TEditorLine>(e, line).fLine;
        // A line outside `within` is passed over as one outside the rectangle is.
        if (within && !Meets(LineCullRect(c), within)) {
            c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELDIRTY;
            continue;
        }
        // The first item matters only on the first of the context's lines; later lines start at
        // their own beginning. The last item is handed to each line, since DrawLineItems stops at
        // the line's end anyway if the item is not on it.
        const tova_pix from = own && ordinal == own->fFirstLine && own->fFirstItem ? own->fFirstItem : c->fLine.fFirst;
        const tova_pix to = own && own->fLastItem ? own->fLastItem : c->fLine.fLast;
        DrawLineItems(e, rect, c, from, to);
    }
    // No line is current after the walk, so code that runs later with this cookie does not take
    // the last line for its own.
    c->fLinePix = tova_pix_nil;
    if (c->fPara.fParaFlag & 0x10) c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELDIRTY;
}

void TPageEditor_DrawLine(TPageEditor* editor, const TRect* rect, TEditorDrawCookie* cookie)
{
    DrawLineItems(editor, rect, cookie, cookie->fLine.fFirst, cookie->fLine.fLast);
}

// Fills the four hangs in the order left, right, top, bottom, as LineCullRect reads them. The two
// heights are the largest of any line rather than those of the paragraph as a whole, so one set
// serves to cull every line. A paragraph without a record has no hangs and gets zeros.
void TPageEditor_ParagraphLineHangs(TPageEditor* editor, tova_pix paragraph, int32_t out_hangs[4])
{
    std::memset(out_hangs, 0, 4 * sizeof(int32_t));
    const tova_pix record = TPageEditor_Read(editor, paragraph, &TEditorParagraph::fOverhang);
    if (!record) return;
    const TPageEditorParaInfoEx info = TPageEditor_CopyOf<TPageEditorParaInfoEx>(editor, record);
    out_hangs[0] = info.fHangs.fUnderhangWidth;
    out_hangs[1] = info.fHangs.fOverhangWidth;
    out_hangs[2] = info.fMaxLineUnderhangHeight;
    out_hangs[3] = info.fMaxLineOverhangHeight;
}

// Visits `last` too, and runs to the end of the flow if `last` is nil or is not met. A context is
// reported for each item that leads to it, so the visitor must cope with repeats; a nil context is
// not reported.
void TPageEditor_VisitItemContexts(TPageEditor* editor, tova_pix first, tova_pix last, void (*visit)(void*, tova_pix),
                                   void* user)
{
    TPageEditor* e = editor;
    for (tova_pix item = first; item; item = TPageEditor_NextFlowItem(e, item)) {
        // As TPageEditor_DrawLineItem takes them: an item's own inline's, and
        // after a replaced item or a close mark the one of the inline around it.
        const int32_t type = TypeOf(e, item);
        if (const tova_pix owner = OwnerInline(e, item)) {
            if (const tova_pix context = InlineContextOf(e, owner)) visit(user, context);
        }
        if (IsReplaced(type) || type == TOVA_EDITOR_TYPEID_CLOSEINLINE) {
            if (const tova_pix context = InlineContextOf(e, Parent(e, ItemInline(e, item)))) visit(user, context);
        }
        if (item == last) break;
    }
}

// Leaves fItemRect relative to the paragraph, unlike TPageEditor_DrawLineItem. The cookie's
// rectangle and inline are overwritten even when the answer is false because the item belongs to
// another context, and a text fragment may change the selection flags.
tova_bool TPageEditor_LineItemGeometry(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix item)
{
    if (!ItemGeometry(editor, cookie, item, TypeOf(editor, item))) return tova_false;
    return InlineContextOf(editor, cookie->fInlinePix) == cookie->fInlineContext ? tova_true : tova_false;
}

// Serves both passes over a line: the normal one, and the outline pass of
// TPageEditor_DrawLineOutlines, told apart by DRAW_OUTLINE. An item is painted only if the context
// it stands in is the one being drawn, c->fInlineContext. Context and selection state are carried
// in the cookie from item to item, so the items must come in flow order even where nothing is
// painted.
void TPageEditor_DrawLineItem(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix item, const TRect* rect)
{
    TPageEditor* e = editor;
    TEditorDrawCookie* c = cookie;
    // A selection edge may be an item itself rather than an offset in a text. The start takes
    // effect before the item is painted and the end, in the last line of this method, after it, so
    // both edge items count as selected.
    if (item == c->fSelStartPix) c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_INSELECTION;
    c->fLineItemPix = item;
    const int32_t type = TypeOf(e, item);
    const tova_pix owner = OwnerInline(e, item);
    if (owner) {
        c->fItemContext = InlineContextOf(e, owner);
        // Fragments of another context are passed over without reading the selection edges they
        // hold, so the state has to be worked out again. The outline pass paints no text and
        // leaves the flag alone.
        if (c->fItemContext != c->fInlineContext && !InOutlinePass(c)) c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELDIRTY;
    } else {
        Report(!InOutlinePass(c), "(in_cookie->fDrawFlag & TOVA_EDITORDRAW_FLAG_DRAW_OUTLINE) == TOVA_FLAG_NONE",
               __LINE__);
    }
    // The context is compared first, so ItemGeometry and its changes to the selection flags happen
    // only for items of the context being drawn.
    if (c->fItemContext == c->fInlineContext && ItemGeometry(e, c, item, type)) {
        TRect_Offset(&c->fItemRect, c->fParaX, c->fParaY);
        // The drawing methods called below read the inline's colours and decorations from this
        // copy, so it must be taken after ItemGeometry has set fInlinePix.
        c->fInline = TPageEditor_CopyOf<TEditorInline>(e, c->fInlinePix);
        bool paint = true;
        if (c->fInline.fInlineBoxStyle) {
            const TEditorInlineBoxStyle box = InlineBox(e, c->fInlinePix);
            if (box.fVisibility != TOVA_STYLE_ENUM_VISIBLE) {
                paint = false;
                HideHostedItem(e, item, type);
            }
            // DrawInlinePiece expects an outline with a width in this pass, so boxes without one
            // are dropped here. An inline with no box style at all cannot have one and is dropped
            // below.
            if (InOutlinePass(c) && box.fOutlineWidth <= 0) paint = false;
        } else if (InOutlinePass(c)) {
            paint = false;
        }
        if (paint) {
            switch (type) {
            case TOVA_EDITOR_TYPEID_IFRAME: TPageEditor_DrawInlineFrame(e, c); break;
            case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: {
                const TEditorTextFragment f = TPageEditor_CopyOf<TEditorTextFragment>(e, item);
                // fStart counts bytes from the beginning of the text buffer, and the pointer
                // passed on is already at the fragment. With no buffer nothing is drawn, but the
                // selection edges are still passed.
                if (c->fTextBuf) TPageEditor_DrawTextFragment(e, c, c->fTextBuf + f.fStart, f.fLength);
                break;
            }
            case TOVA_EDITOR_TYPEID_IMAGE: TPageEditor_DrawImage(e, c, rect); break;
            case TOVA_EDITOR_TYPEID_INPUT: TPageEditor_DrawInput(e, c); break;
            case TOVA_EDITOR_TYPEID_EMBED: TPageEditor_DrawEmbed(e, c); break;
            case TOVA_EDITOR_TYPEID_OPENINLINE: TPageEditor_DrawOpenInline(e, c); break;
            case TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK:
            case TOVA_EDITOR_TYPEID_LINEBGMARK: TPageEditor_DrawInlineBGMark(e, c); break;
            case TOVA_EDITOR_TYPEID_MARKER: TPageEditor_DrawMarker(e, c, rect); break;
            default: break;
            }
        }
        // A hidden fragment still passes the selection edges it holds.
        if (type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT) EndFragment(e, c, item);
    }
    // A replaced item or a close item ends its inline, so what follows belongs to the context of
    // the inline around it. This runs even if the item was not painted; otherwise the text behind
    // it would be taken for part of the wrong context.
    if (IsReplaced(type) || type == TOVA_EDITOR_TYPEID_CLOSEINLINE)
        c->fItemContext = InlineContextOf(e, Parent(e, ItemInline(e, item)));
    if (item == c->fSelEndPix) c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELECTIONDONE;
}

// Works out INSELECTION and SELECTIONDONE from positions alone, for use when items were skipped
// and the running state cannot be relied on. An edge that is nil leaves its flag as it was, and
// with neither edge set only SELDIRTY is cleared.
void TPageEditor_SyncSelectionState(TPageEditor* editor, tova_pix fragment, TEditorDrawCookie* cookie)
{
    TPageEditor* e = editor;
    TEditorDrawCookie* c = cookie;
    Report(TypeOf(e, fragment) == TOVA_EDITOR_TYPEID_TEXTFRAGMENT,
           "TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_TEXTFRAGMENT", __LINE__);
    if (c->fSelStartPix || c->fSelEndPix) {
        // The fragment is compared by its first byte. An edge further along in the same fragment
        // therefore counts as still ahead here, and ItemGeometry deals with it right after.
        const TEditorDrawPos p{Parent(e, fragment), TOVA_DOWN, TPageEditor_Read(e, fragment, &TEditorTextFragment::fStart)};
        if (c->fSelEndPix) {
            if (TPageEditor_DrawPosAfter(e, &c->fSelEnd, &p)) c->fDrawFlag &= ~uint32_t(TOVA_EDITORDRAW_FLAG_SELECTIONDONE);
            else c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELECTIONDONE;
        }
        if (c->fSelStartPix) {
            if (TPageEditor_DrawPosAfter(e, &c->fSelStart, &p)) c->fDrawFlag &= ~uint32_t(TOVA_EDITORDRAW_FLAG_INSELECTION);
            else c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_INSELECTION;
        }
    }
    c->fDrawFlag &= ~uint32_t(TOVA_EDITORDRAW_FLAG_SELDIRTY);
}

// ---- Text ---------------------------------------------------------------------------------------------------

uint32_t TPageEditor_AdjustTextContrast(TPageEditor* editor, uint32_t color, uint32_t backdrop)
{
    // A minimum of zero, or an editor without a pane, turns the adjustment off. With a minimum of
    // 100, 0xFF0000 (76) on 0x0000FF (29) is only 47 apart; the backdrop is below 125, so the text
    // becomes white. On a white backdrop a colour that is too close becomes black.
    const int32_t minimum = editor->fPane ? editor->fPane->fPage.fMinTextContrast : 0;
    if (minimum <= 0 || color == kNone) return color;
    Report((color >> 24) == 0, "TOVA_COLOR_PEEK_ALPHA(text_color) == TOVA_COLOR_ALPHA_OPAQUE", __LINE__);
    const int32_t text = Luminance(color), back = Luminance(backdrop);
    const int32_t distance = text > back ? text - back : back - text;
    if (distance >= minimum) return color;
    return back >= 125 ? 0x000000 : kWhite;
}

// Grows by one for each 24 of height and is at least 1: heights up to 23 give 1, 24 to 47 give 2.
int32_t TPageEditor_TextLineThickness(int32_t height)
{
    return height / 24 + 1;
}

// Paints from back to front: focus backdrop, underline, overline, the text with any selection
// behind it, then the line-through, which has to come last to cross the glyphs. It reads
// fItemRect, fInline and the selection flags, which TPageEditor_DrawLineItem prepares.
void TPageEditor_DrawTextFragment(TPageEditor* editor, TEditorDrawCookie* cookie, const char* text, int32_t length)
{
    TPageEditor* e = editor;
    TEditorDrawCookie* c = cookie;
    if (length <= 0) return;
    const TRect r = c->fItemRect;
    const int32_t t = TPageEditor_TextLineThickness(r.fHeight);
    uint32_t backdrop = kWhite, overline = kNone, line_through = kNone;
    if (c->fInline.fInlineBoxStyle) {
        const TEditorInlineBoxStyle box = InlineBox(e, c->fInlinePix);
        backdrop = box.fBackdropColor;
        overline = box.fOverlineColor;
        line_through = box.fLineThroughColor;
    }
    const uint32_t decor = c->fInline.fTextDecor;
    // The focus look is left out while the editor has POINTERFOCUS set, even though the inline is
    // marked as focused.
    const bool focused = (decor & TOVA_STYLE_TEXTDECOR_FOCUSED) && !(e->fEditorFlag & TOVA_EDITOR_POINTERFOCUS);
    uint32_t color;
    if (focused) {
        color = kWhite;
        backdrop = kFocusBackdrop;
        // The editor's class may replace either colour, so it is asked before the backdrop is
        // filled.
        if (e->fClass && e->fClass->fFocusColorProc) e->fClass->fFocusColorProc(e, c->fInlinePix, &color, &backdrop);
        Fill(e, c, r, backdrop);
    } else {
        color = TPageEditor_AdjustTextContrast(e, c->fInline.fTextColor, backdrop);
    }
    // Comes after the focus fill: in the off phase the text and its decorations vanish while the
    // focus backdrop stays.
    if (TPageEditor_DrawBlinkHidden(e, decor, true)) return;
    // A decoration in the text's own colour takes the adjusted colour, so line and glyphs stay
    // alike, and on focused text all decorations take the focus colour. Any other colour is
    // adjusted against the backdrop by itself.
    auto decoration = [&](uint32_t own) {
        return focused || own == c->fInline.fTextColor ? color : TPageEditor_AdjustTextContrast(e, own, backdrop);
    };
    if (c->fInline.fUnderlineColor != kNone) {
        Report((decor & TOVA_STYLE_TEXTDECOR_UNDERLINE) != 0,
               "in_cookie->fInline->fDisplayStyle.fTextDecor & TOVA_STYLE_TEXTDECOR_UNDERLINE", __LINE__);
        // For a fragment at y 100 with height 30, t is 2: the underline lies at 128, the overline
        // at 100 and the line-through at 100 + 28 / 2 = 114.
        Fill(e, c, TRect{r.fX, r.fY + r.fHeight - t, r.fWidth, t}, decoration(c->fInline.fUnderlineColor));
    }
    if (overline != kNone) {
        Report((decor & TOVA_STYLE_TEXTDECOR_OVERLINE) != 0,
               "in_cookie->fInline->fDisplayStyle.fTextDecor & TOVA_STYLE_TEXTDECOR_OVERLINE", __LINE__);
        Fill(e, c, TRect{r.fX, r.fY, r.fWidth, t}, decoration(overline));
    }
    // Both flags stay set once the selection has been passed, so INSELECTION alone is not enough:
    // the text is selected only while SELECTIONDONE is still clear.
    if ((c->fDrawFlag & (TOVA_EDITORDRAW_FLAG_INSELECTION | TOVA_EDITORDRAW_FLAG_SELECTIONDONE)) ==
        TOVA_EDITORDRAW_FLAG_INSELECTION)
        TPageEditor_DrawSelectedText(e, c, text, length, color);
    else
        Text(e, c, text, length, c->fCharSet, r, color);
    if (line_through != kNone) {
        Report((decor & TOVA_STYLE_TEXTDECOR_LINETHROUGH) != 0,
               "in_cookie->fInline->fDisplayStyle.fTextDecor & TOVA_STYLE_TEXTDECOR_LINETHROUGH", __LINE__);
        Fill(e, c, TRect{r.fX, r.fY + (r.fHeight - t) / 2, r.fWidth, t}, decoration(line_through));
    }
}

// Cuts the fragment into at most three runs, before, inside and after the selection, and paints
// them from left to right. `text_color` is the colour already chosen for the unselected runs; the
// selected one takes its colours from the defaults or from the editor's class.
void TPageEditor_DrawSelectedText(TPageEditor* editor, TEditorDrawCookie* cookie, const char* text, int32_t length,
                                  uint32_t text_color)
{
    TPageEditor* e = editor;
    TEditorDrawCookie* c = cookie;
    uint32_t selected_text = kWhite, selected_back = kSelectionBackground;
    if (e->fClass && e->fClass->fSelectionColorProc)
        e->fClass->fSelectionColorProc(e, c->fInlinePix, &selected_text, &selected_back);
    // Segment bounds are offsets in the text buffer, as the selection offsets are, while `text`
    // already points at the fragment. That is why `b` is subtracted again when the bytes are
    // fetched.
    const int32_t b = TPageEditor_Read(e, c->fLineItemPix, &TEditorTextFragment::fStart);
    const int32_t end = b + length;
    // An edge counts only if ItemGeometry found it in this fragment; otherwise the fragment's own
    // bound takes its place and that side is selected right up to the edge.
    const int32_t s = (c->fDrawFlag & TOVA_EDITORDRAW_FLAG_SELSTARTHERE) ? c->fSelStartOffset : b;
    const int32_t f = (c->fDrawFlag & TOVA_EDITORDRAW_FLAG_SELENDHERE) ? c->fSelEndOffset : end;
    struct Segment {
        int32_t fFrom, fTo;
        bool fSelected;
    } segments[3];
    int32_t count = 0;
    // The selection only touches the fragment. With bytes 10 to 15, a start at 15 or an end at 10
    // selects nothing here.
    if (b >= f || s >= end) {
        segments[count++] = {b, end, false};
    } else if (b < s || f < end) {
        // For bytes 10 to 15: an end at 13 gives 10-13 selected and 13-15 plain; a start at 12 and
        // an end at 14 give 10-12 plain, 12-14 selected and 14-15 plain; a start at 12 alone gives
        // 10-12 plain and 12-15 selected.
        if (b >= s) {
            segments[count++] = {b, f, true};
            segments[count++] = {f, end, false};
        } else if (f < end) {
            segments[count++] = {b, s, false};
            segments[count++] = {s, f, true};
            segments[count++] = {f, end, false};
        } else {
            segments[count++] = {b, s, false};
            segments[count++] = {s, end, true};
        }
    } else {
        segments[count++] = {b, end, true};
    }
    const TPageEditorTextSource* source = e->fTextSource;
    int32_t x = c->fItemRect.fX;
    for (int32_t i = 0; i < count; ++i) {
        const Segment& g = segments[i];
        const char* bytes = text + (g.fFrom - b);
        const int32_t n = g.fTo - g.fFrom;
        TRect r = c->fItemRect;
        if (count > 1) {
            // Widths are measured only when the selection splits the fragment.
            r.fX = x;
            r.fWidth = source && source->fTextWidth && n > 0
                           ? source->fTextWidth(source->fUser, c->fInlinePix, bytes, n) +
                                 TPageEditor_SpacingWidth(TPageEditor_SpacingOf(e, c->fInlinePix), c->fCharSet, bytes, n)
                           : 0;
            // Each run starts where the one before it ended. The measured width includes letter
            // and word spacing, as Text advances by it too, so the runs keep the places they have
            // in unselected text.
            x += r.fWidth;
        }
        if (g.fSelected) Fill(e, c, r, selected_back);
        if (n > 0) Text(e, c, bytes, n, c->fCharSet, r, g.fSelected ? selected_text : text_color);
    }
}

// ---- Outlines of a line -------------------------------------------------------------------------------------

void TPageEditor_DrawLineOutlines(TPageEditor* editor, const TRect* rect, TEditorDrawCookie* cookie)
{
    TPageEditor* e = editor;
    TEditorDrawCookie* c = cookie;
    // Turns TPageEditor_DrawLineItem into an outline painter for this walk. It must be cleared
    // again at the end, or the next line would paint outlines instead of its content.
    c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_DRAW_OUTLINE;
    // `nest` counts the inline pieces met but not yet painted, `lbg` those from line marks and
    // `cbg` those from close marks; the remainder are open items. `r`, `q` and `s` are the latest
    // open item, close mark and line mark. Inner pieces are painted before the ones around them.
    // For open A, open B, close B, close A the order is B, then A.
    int32_t nest = 0, lbg = 0, cbg = 0;
    tova_pix r = tova_pix_nil, q = tova_pix_nil, s = tova_pix_nil;
    const tova_pix first = c->fLine.fFirst, last = c->fLine.fLast;
    auto paint = [&](tova_pix item) {
        if (item) TPageEditor_DrawLineItem(e, c, item, rect);
    };
    auto is_open = [&](tova_pix item) { return TypeOf(e, item) == TOVA_EDITOR_TYPEID_OPENINLINE; };
    for (tova_pix item = first; item; item = TPageEditor_NextFlowItem(e, item)) {
        const int32_t type = TypeOf(e, item);
        // A replaced item has no close item to wait for, so its outline is painted at once.
        if (IsReplaced(type)) {
            paint(item);
        } else if (type == TOVA_EDITOR_TYPEID_OPENINLINE) {
            const tova_pix holder = Parent(e, ItemInline(e, item));
            // Open items still waiting whose inline does not hold the new one are painted first,
            // so that `r` is the direct holder of the item about to be opened.
            while (nest > lbg + cbg) {
                Report(r != tova_pix_nil, "last_item_pix != tova_pix_nil", __LINE__);
                Report(is_open(r), "parent_candidate->uObject.fType->fID == TOVA_EDITOR_TYPEID_OPENINLINE", __LINE__);
                if (!r || ItemInline(e, r) == holder) break;
                paint(r);
                r = TPageEditor_Read(e, holder, &TEditorInline::fContent);
                --nest;
            }
            ++nest;
            r = item;
        } else if (type == TOVA_EDITOR_TYPEID_CLOSEINLINE) {
            const tova_pix closed = ItemInline(e, item);
            // Open items nested inside the inline that closes here are painted before it, from the
            // innermost outwards.
            while (lbg + cbg < nest) {
                if (!r || ItemInline(e, r) == closed) break;
                Report(is_open(r), "open_candidate->uObject.fType->fID == TOVA_EDITOR_TYPEID_OPENINLINE", __LINE__);
                paint(r);
                r = OpenOfParentInline(e, r);
                --nest;
            }
            // If open items are still waiting, the inline began on this line and its open item
            // carries the piece. If not, it began on an earlier line, and its piece here is the
            // one of the latest close mark, `q`.
            if (lbg + cbg < nest) {
                paint(r);
                r = OpenOfParentInline(e, item);
            } else {
                Report(nest == lbg + cbg, "nest == lbg_num + cbg_num", __LINE__);
                Report(q != tova_pix_nil, "last_cbg_pix != tova_pix_nil", __LINE__);
                paint(q);
                // Steps back to the item before the mark, which is the mark of the next inline to
                // close when such marks stand side by side. Reaching `s` means the close marks are
                // used up.
                q = q ? PrevFlowItem(e, first, q) : tova_pix_nil;
                --cbg;
                if (q == s) q = tova_pix_nil;
            }
            --nest;
        } else if (type == TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK) {
            // This mark stands in for the open item of an inline that began on an earlier line and
            // ends on this one. The close item that follows paints it and takes both counts down
            // again.
            ++cbg;
            ++nest;
            q = item;
        } else if (type == TOVA_EDITOR_TYPEID_LINEBGMARK) {
            ++nest;
            ++lbg;
            s = item;
        }
        if (item == last) break;
    }
    Report(cbg == 0, "cbg_num == 0", __LINE__);
    // What is still open runs on to the next line and meets no close item here, so its pieces on
    // this line are painted now, from the innermost outwards.
    while (nest > lbg && r) {
        paint(r);
        r = OpenOfParentInline(e, r);
        --nest;
    }
    // Inlines that cover the whole line come last. Walking back from the latest line mark paints
    // the marks in the reverse of their order on the line, so those met first end up on top.
    for (tova_pix m = s; m; m = m == first ? tova_pix_nil : PrevFlowItem(e, first, m)) {
        if (TypeOf(e, m) != TOVA_EDITOR_TYPEID_LINEBGMARK) continue;
        paint(m);
        --nest;
        --lbg;
    }
    Report(lbg == 0 && nest == 0, "lbg_num == 0 && nest == 0", __LINE__);
    c->fDrawFlag &= ~uint32_t(TOVA_EDITORDRAW_FLAG_DRAW_OUTLINE);
}

// ---- Inline box pieces --------------------------------------------------------------------------------------

void TPageEditor_DrawOpenInline(TPageEditor* editor, TEditorDrawCookie* cookie)
{
    TPageEditor* e = editor;
    TEditorDrawCookie* c = cookie;
    if (!HasBoxStyle(e, c->fInlinePix)) return;
    const TEditorInlineStyle s = InlineText(e, c->fInlinePix);
    TRect outer = c->fItemRect;
    // The item's rectangle includes the left margin, but background and border begin inside it.
    // With x 10, width 80 and a margin of 4, the outer rectangle starts at 14 and is 76 wide;
    // borders of 2 on both sides leave an inner one at 16, 72 wide.
    outer.fX += s.fMargin[TOVA_EDITOR_SIDE_LEFT];
    outer.fWidth -= s.fMargin[TOVA_EDITOR_SIDE_LEFT];
    const TEditorOpenInline open = TPageEditor_CopyOf<TEditorOpenInline>(e, c->fLineItemPix);
    // The right border belongs to the piece of the line that the inline ends on.
    bool ends_here = false;
    // INT_MAX as the close item's background start means it has no piece of its own, so the one
    // drawn here is the last. Otherwise the right inset stays 0, which leaves no room for a border
    // where the line breaks.
    if (open.fCloseInline && open.fBackgroundEnd != INT_MIN)
        ends_here = TPageEditor_Read(e, open.fCloseInline, &TEditorCloseInline::fBackgroundStart) == INT_MAX;
    TRect inner = outer;
    TRect_InsetEdges(&inner, s.fBorderWidth[TOVA_EDITOR_SIDE_TOP], ends_here ? s.fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] : 0,
                     s.fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM], s.fBorderWidth[TOVA_EDITOR_SIDE_LEFT]);
    tova_pix gap = TTree_FirstChild(&e->fTree, c->fLineItemPix);
    while (gap && TypeOf(e, gap) != TOVA_EDITOR_TYPEID_INLINEBGGAP) gap = TTree_Next(&e->fTree, gap);
    // Gaps are children of the open item, which may have children of other types too; the walk
    // above finds the first that really is a gap.
    if (gap) TPageEditor_DrawInlinePieceGaps(e, c, &outer, &inner, gap, tova_true);
    else TPageEditor_DrawInlinePiece(e, c, &outer, &inner, tova_true);
}

// Draws the continuation of an inline on a later line. The left inset is 0 because the left border
// was drawn on the line where the inline opened; the right margin and border count only if the
// inline ends on this line.
void TPageEditor_DrawInlineBGMark(TPageEditor* editor, TEditorDrawCookie* cookie)
{
    TPageEditor* e = editor;
    TEditorDrawCookie* c = cookie;
    if (!HasBoxStyle(e, c->fInlinePix)) return;
    const TEditorInlineStyle s = InlineText(e, c->fInlinePix);
    const bool closes = TypeOf(e, c->fLineItemPix) == TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK;
    TRect outer = c->fItemRect;
    if (closes) outer.fWidth -= s.fMargin[TOVA_EDITOR_SIDE_RIGHT];
    TRect inner = outer;
    TRect_InsetEdges(&inner, s.fBorderWidth[TOVA_EDITOR_SIDE_TOP], closes ? s.fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] : 0,
                     s.fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM], 0);
    TPageEditor_DrawInlinePiece(e, c, &outer, &inner, tova_false);
}

// Expects an inline that has a box style; the callers here test that first. In the normal pass it
// paints colour, image and border in that order and only notes that there is an outline. In the
// outline pass it paints the outline and nothing else.
void TPageEditor_DrawInlinePiece(TPageEditor* editor, TEditorDrawCookie* cookie, const TRect* outer,
                                 const TRect* inner, tova_bool first_piece)
{
    TPageEditor* e = editor;
    TEditorDrawCookie* c = cookie;
    const TEditorInlineBoxStyle box = InlineBox(e, c->fInlinePix);
    if (InOutlinePass(c)) {
        Report(box.fOutlineWidth > 0, "disp_style_ex->fOutlineWidth > 0", __LINE__);
        TPageEditor_DrawOutline(e, c, outer, box.fOutlineWidth, box.fOutlineColor, box.fOutlineStyle,
                                box.fOutlineOffset);
        return;
    }
    Fill(e, c, *outer, box.fBack.fColor);
    // Later pieces go on with the image only where it repeats across.
    if (first_piece || box.fBack.fRepeat == TOVA_STYLE_ENUM_REPEAT || box.fBack.fRepeat == TOVA_STYLE_ENUM_REPEAT_X)
        TPageEditor_DrawBackgroundImage(e, c->fDrawHandle, outer, inner, &box.fBack);
    // Equal rectangles mean that no side has a border on this piece.
    if (!TRect_IsEqual(outer, inner))
        TBrowserPane_DrawBorder(e->fPane, c->fDrawHandle, outer, inner, box.fBack.fBorderColor, box.fBack.fBorderStyle);
    if (box.fOutlineWidth > 0) c->fHasOutline = tova_true;
}

// Cuts the piece at its gaps and draws what lies between them. Gap bounds count from the outer
// left edge, and the gaps must come in ascending order, since each one starts the next segment.
// For an outer rectangle at 10, 100 wide, with a left border of 2 and a gap from 30 to 50, the
// segments are 10 to 40 and 60 to 110.
void TPageEditor_DrawInlinePieceGaps(TPageEditor* editor, TEditorDrawCookie* cookie, const TRect* outer,
                                     const TRect* inner, tova_pix first_gap, tova_bool first_piece)
{
    TPageEditor* e = editor;
    Report(first_gap != tova_pix_nil, "in_bggap_pix != tova_pix_nil", __LINE__);
    const int32_t d = inner->fX - outer->fX;
    int32_t from = 0;
    int32_t inner_x = inner->fX;
    bool first = first_piece != tova_false;
    for (tova_pix gap = first_gap; gap; gap = TTree_Next(&e->fTree, gap)) {
        if (TypeOf(e, gap) != TOVA_EDITOR_TYPEID_INLINEBGGAP) continue;
        const TEditorInlineBGGap g = TPageEditor_CopyOf<TEditorInlineBGGap>(e, gap);
        const int32_t start = g.fWords[0], end = g.fWords[1];
        // Only the first segment keeps the left inset.
        const int32_t inner_w = first ? start - d : start - from;
        GapSegment(e, cookie, outer, from, start, inner_x, inner_w, inner, first ? tova_true : tova_false);
        first = false;
        from = end;
        inner_x = outer->fX + end;
    }
    // The rest after the last gap keeps the right inset: in the example 98 + 2 - 50 = 50, the full
    // width, and with a right border of 3 it would be 95 + 2 - 50 = 47. It is passed as a later
    // piece, so an image that does not repeat across is not started again.
    GapSegment(e, cookie, outer, from, outer->fWidth, inner_x, inner->fWidth + d - from, inner, tova_false);
}

// ---- Markers ------------------------------------------------------------------------------------------------

void TPageEditor_DrawMarker(TPageEditor* editor, TEditorDrawCookie* cookie, const TRect* rect)
{
    // The position comes from the cookie, where the paragraph's place has been added; the record's
    // own position is still relative to the paragraph and only its size can be used.
    const TEditorMarker m = TPageEditor_CopyOf<TEditorMarker>(editor, cookie->fLineItemPix);
    const TRect r{cookie->fItemRect.fX, cookie->fItemRect.fY, m.fRect.fWidth, m.fRect.fHeight};
    if (!Meets(r, rect)) return;
    // The glyph stands in for an image that cannot be shown; while the image
    // loads nothing is drawn.
    const int32_t drawn = m.fPageImage ? TPageEditor_DrawMarkerImage(editor, cookie, m.fPageImage, &r) : TOVA_E_NOTFOUND;
    // A marker without an image was given the same code above, so it gets its glyph too. Any other
    // result, including one for an image still on its way, leaves the glyph out.
    if (drawn == TOVA_E_NOTFOUND) TPageEditor_DrawMarkerGlyph(editor, cookie);
}

void TPageEditor_DrawMarkerGlyph(TPageEditor* editor, TEditorDrawCookie* cookie)
{
    TPageEditor* e = editor;
    TEditorDrawCookie* c = cookie;
    const TEditorMarker m = TPageEditor_CopyOf<TEditorMarker>(e, c->fLineItemPix);
    const int32_t type = m.fListStyleType;
    if (type == TOVA_STYLE_ENUM_NONE || TPageEditor_DrawBlinkHidden(e, c->fInline.fTextDecor, false)) return;
    uint32_t backdrop = kWhite;
    // Bit 0x1 of fWord selects the backdrop of the block's inline, which
    // TPageEditor_DrawParagraphWithin stored in fBlockInline, in place of that of the marker's own
    // inline. With neither, white is assumed. The backdrop only guides the contrast of the text;
    // it is not painted.
    if (m.fWord & 0x1) backdrop = InlineBox(e, c->fBlockInline).fBackdropColor;
    else if (c->fInline.fInlineBoxStyle) backdrop = InlineBox(e, c->fInlinePix).fBackdropColor;
    const uint32_t color = TPageEditor_AdjustTextContrast(e, c->fInline.fTextColor, backdrop);
    void* font = TPageEditor_DrawFont(e, c->fInlinePix);
    // These three are shapes the pane draws itself; all other types are turned into text from the
    // marker's ordinal.
    if (type == TOVA_STYLE_ENUM_CIRCLE || type == TOVA_STYLE_ENUM_DISC || type == TOVA_STYLE_ENUM_SQUARE) {
        TBrowserPane_DrawBullet(e->fPane, c->fDrawHandle, font, type, &c->fItemRect, color);
        return;
    }
    char text[TOVA_EDITOR_MARKER_TEXT_SIZE];
    int32_t length = 0;
    const int32_t direction = InlineText(e, c->fInlinePix).fDirection;
    TPageEditor_MarkerText(e, type, m.fOrdinal, direction, text, &length);
    // The text is made here and does not come from the page, so it is drawn in kMarkerCharset and
    // not in the cookie's fCharSet. Letter and word spacing of the marker's inline still apply,
    // through Text.
    Text(e, c, text, length, kMarkerCharset, c->fItemRect, color);
}
