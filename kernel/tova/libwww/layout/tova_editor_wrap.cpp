// Line wrapping: the paragraph loop, the line loop over the flow, breaks and their records,
// closing lines, resumption under a time budget, width measurement and unwrapping.
#include "tova/libwww/layout/tova_editor_wrap.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_floatband.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_linebreak.h"
#include "tova/libwww/layout/tova_editor_pixtable.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"
#include "tova/libwww/layout/tova_editor_table.h"

#include "tova/libwww/layout/tova_editor_wrap_state.h"
#include "tova/libwww/layout/tova_layout.h"

using namespace linewrap;

int32_t TPageEditor_CharacterLength(int32_t charset, const uint8_t* b, int32_t remaining)
{
    const char* text = reinterpret_cast<const char*>(b);
    // A character cut off at the end of the text is undecodable here: the
    // rest of it may come with the next fragment.
    if (remaining > 0 && CharSet_CharByteLength(text, remaining, charset) == 0) return 0;
    return CharSet_StepLength(text, remaining, charset);
}

TPageEditorSpacing TPageEditor_SpacingOf(TPageEditor* editor, tova_pix inline_item)
{
    TPageEditorSpacing spacing{0, 0};
    if (!inline_item || !TPageEditor_Read(editor, inline_item, &TEditorInline::fInlineStyle)) return spacing;
    const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(editor, inline_item);
    spacing = {s->fLetterSpacing, s->fWordSpacing};
    TPageEditor_UnlocateInlineStyle(editor, inline_item);
    return spacing;
}

int32_t TPageEditor_SpacingWidth(TPageEditorSpacing spacing, int32_t charset, const char* text, int32_t length)
{
    if ((spacing.fLetter == 0 && spacing.fWord == 0) || length <= 0) return 0;
    int64_t extra = 0;
    for (int32_t at = 0; at < length;) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(text + at);
        const int32_t n = Max(1, TPageEditor_CharacterLength(charset, bytes, length - at));
        extra += spacing.fLetter + (n == 1 && bytes[0] == ' ' ? spacing.fWord : 0);
        at += n;
    }
    // Styles bound spacings, but a long text of them must still not wrap the width round.
    if (extra > INT32_MAX / 2) return INT32_MAX / 2;
    if (extra < INT32_MIN / 2) return INT32_MIN / 2;
    return int32_t(extra);
}

namespace linewrap {

// Where the pen stands with what waits to be placed and `more` after it,
// kept inside 32 bits: a page's huge lengths stop at the largest.
int32_t Ahead(const Wrap* w, int64_t more = 0) { return Saturated(int64_t(w->fPen) + w->fPending + more); }

void RecordBreak(Wrap* w, tova_pix item, int32_t offset, int32_t kind, int32_t pen)
{
    w->fBreakItem = item;
    w->fBreakOffset = offset;
    w->fBreakKind = kind;
    w->fBreakPen = pen;
    w->fTailItem = w->fSpaceItem;
    w->fTailOffset = w->fSpaceOffset;
    w->fTailWidth = w->fSpaceWidth;
    // A break between two narrow characters keeps the emergency on; any other ends it.
    if (!w->fKeepAnywhere) w->fRules.fBreakAnywhere = tova_false;
}

// Where in the break's fragment, `length` bytes long, the next line starts.
int32_t NextLineOffset(const Wrap* w, int32_t length)
{
    switch (w->fBreakKind) {
    case kBreakAtSeparator: return w->fBreakOffset + 1;
    case kBreakBeforeCutOff: return length;
    default: return w->fBreakOffset;
    }
}

void FlushWord(Wrap* w, int32_t end)
{
    if (!w->fWordItem) return;
    w->fPending = Saturated(int64_t(w->fPending) + Measure(w, w->fText + w->fWordStart, end - w->fWordStart));
    w->fWordItem = tova_pix_nil;
    // The word follows the last space: that space is no longer trailing.
    w->fSpaceItem = tova_pix_nil;
    w->fSpaceWidth = 0;
    w->fLineHeight = Max(w->fLineHeight, w->fTextHeight);
    w->fTallestText = Max(w->fTallestText, w->fTextHeight);
}

// The word that ends a line: a space it still holds trails the line, which
// drops it, so the word is no wider than the line it ends. A space that
// spacing made negative gives nothing back: it may stand on the pen already.
void NoteLastWord(Wrap* w)
{
    w->fLongestWord = Max(w->fLongestWord, Max(0, Saturated(int64_t(w->fPending) - Max(0, w->fSpaceWidth))));
}

// A break opportunity before the character at `at` (a new word, or a
// separator of `separator` width); true when the line ends.
bool BreakBefore(Wrap* w, tova_pix fragment, int32_t fragment_start, int32_t at, bool word, int32_t separator)
{
    FlushWord(w, at);
    const int32_t kind = word ? kBreakInside : kBreakAtSeparator;
    if (!w->fRules.fNowrap && int64_t(w->fPen) + w->fPending > w->fAvailable) {
        // What came since the last break does not fit: an overlong word keeps a line of its own.
        if (!w->fBreakItem) RecordBreak(w, fragment, at - fragment_start, kind, Ahead(w));
        return true;
    }
    w->fLongestWord = Max(w->fLongestWord, w->fPending);
    RecordBreak(w, fragment, at - fragment_start, kind, Ahead(w));
    w->fPen = Ahead(w);
    w->fPending = 0;
    if (!w->fRules.fNowrap && int64_t(w->fPen) + separator >= w->fAvailable) return true;
    // A separator is paid for only when more content follows it on the line.
    if (w->fMeasure) w->fPen = Saturated(int64_t(w->fPen) + separator);
    else w->fPending = separator;
    return false;
}

void TakeFont(Wrap* w, tova_pix text)
{
    if (w->fCachedText == text) return;
    w->fCachedText = text;
    w->fInline = TPageEditor_Read(w->fEditor, text, &TEditorText::fInline);
    const uint32_t variant = TPageEditor_ItemVariantFlag(w->fEditor, text);
    w->fRules.fNoBreakText = (variant & 1u) ? tova_true : tova_false;
    w->fBreakPointText = (variant & 1u) == 0 && (variant & 2u) != 0;
    w->fSpacing = TPageEditor_SpacingOf(w->fEditor, w->fInline);
    w->fSpaceW = Measure(w, " ", 1);
    w->fTextHeight = w->fSource->fTextHeight(w->fSource->fUser, w->fInline);
}

// Scans one fragment; true when the line ends inside or after it.
bool ScanFragment(Wrap* w, tova_pix fragment)
{
    TakeFont(w, TTree_Parent(&w->fEditor->fTree, fragment));
    TEditorTextFragment f = TPageEditor_CopyOf<TEditorTextFragment>(w->fEditor, fragment);
    const int32_t first = f.fStart + (fragment == w->fStart ? w->fResumeOffset : 0);
    const int32_t end = f.fStart + f.fLength;
    const int32_t x = Ahead(w);
    if (w->fSpaceItem) w->fTextHead = true;
    w->fWordItem = tova_pix_nil;
    bool ended = false;
    int32_t at = first;
    while (at < end) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(w->fText + at);
        const int32_t length = CharLength(w->fRules.fCharset, bytes, end - at);
        if (length == 0) {
            // Undecodable bytes end the line before them; at the start of a
            // line they are stepped over, as the line cannot begin with them.
            if (!w->fHasContent && !w->fWordItem) {
                if (!w->fMeasure)
                    TPageEditor_EditAs<TEditorTextFragment>(w->fEditor, fragment,
                                                            [&](TEditorTextFragment* r) { r->fLength = at - f.fStart; });
                break;
            }
            // The word before them ends the line: it takes its width, and
            // goes to the next line only when it does not fit on this one.
            FlushWord(w, at);
            if (!w->fBreakItem || w->fRules.fNowrap || int64_t(w->fPen) + w->fPending <= w->fAvailable)
                RecordBreak(w, fragment, at - f.fStart, kBreakBeforeCutOff, Ahead(w));
            ended = true;
            break;
        }
        if (length == 1 && bytes[0] == '\n' && !w->fRules.fNoBreakText) {
            FlushWord(w, at);
            RecordBreak(w, fragment, at - f.fStart, kBreakAtSeparator, Ahead(w));
            w->fForced = true;
            ended = true;
            break;
        }
        if (w->fBreakPointText) {
            // The line may end after the character, which shows only there.
            const int32_t shown = Measure(w, w->fText + at, length);
            const int32_t after = at + length - f.fStart;
            if (!w->fRules.fNowrap && int64_t(w->fPen) + w->fPending + shown > w->fAvailable) {
                if (!w->fBreakItem) RecordBreak(w, fragment, after, kBreakInside, Ahead(w, shown));
                ended = true;
                break;
            }
            w->fLongestWord = Max(w->fLongestWord, w->fPending);
            RecordBreak(w, fragment, after, kBreakInside, Ahead(w));
            w->fPen = Ahead(w);
            w->fPending = 0;
            w->fTextHead = false;
            w->fSpaceItem = tova_pix_nil;
            w->fSpaceWidth = 0;
            at += length;
            continue;
        }
        const int32_t cls = TPageEditor_CharacterBreakClass(&w->fRules, bytes, length);
        if (cls == TOVA_EDITOR_BREAKCLASS_SPACE) {
            const int32_t previous = w->fPrevClass;
            if (w->fTextHead || previous == TOVA_EDITOR_BREAKCLASS_START || previous == TOVA_EDITOR_BREAKCLASS_SPACE) {
                at += length;  // spaces collapse
                continue;
            }
            if (TPageEditor_BreaksAtSpace(&w->fRules, previous)) {
                if (BreakBefore(w, fragment, f.fStart, at, false, w->fSpaceW)) {
                    ended = true;
                    break;
                }
            } else {
                FlushWord(w, at);
                w->fPending = Saturated(int64_t(w->fPending) + w->fSpaceW);  // the space belongs to the word after it
            }
            w->fSpaceItem = fragment;
            w->fSpaceOffset = at - f.fStart;
            w->fSpaceWidth = w->fSpaceW;
            w->fPrevClass = TOVA_EDITOR_BREAKCLASS_SPACE;
            at += length;
            continue;
        }
        if (TPageEditor_BreakBetween(&w->fRules, w->fPrevClass, cls)) {
            w->fKeepAnywhere = w->fRules.fBreakAnywhere && w->fPrevClass == TOVA_EDITOR_BREAKCLASS_NARROW &&
                               cls == TOVA_EDITOR_BREAKCLASS_NARROW;
            const bool ends = BreakBefore(w, fragment, f.fStart, at, true, 0);
            w->fKeepAnywhere = false;
            if (ends) {
                ended = true;
                break;
            }
        }
        if (!w->fWordItem) {
            w->fWordItem = fragment;
            w->fWordStart = at;
            // Spaces dropped at the head of a text take no room, so they must not be
            // drawn either: the fragment begins at its first visible character.
            if (w->fTextHead && at > f.fStart && !w->fMeasure) {
                TPageEditor_EditAs<TEditorTextFragment>(w->fEditor, fragment, [&](TEditorTextFragment* r) {
                    r->fStart = at;
                    r->fLength = end - at;
                });
                f.fStart = at;
                f.fLength = end - at;
            }
        }
        ++w->fWordChars;
        w->fPrevClass = cls;
        w->fHasContent = w->fHasText = true;
        w->fTextHead = false;
        at += length;
    }
    if (!ended) {
        FlushWord(w, end);
        // Spaces dropped at a line's head take no room and are not drawn: a fragment of
        // nothing else keeps no text.
        if (w->fTextHead && !w->fMeasure && f.fLength > 0)
            TPageEditor_EditAs<TEditorTextFragment>(w->fEditor, fragment, [&](TEditorTextFragment* r) {
                r->fStart = end;
                r->fLength = 0;
            });
        if (!w->fRules.fNowrap && w->fBreakItem && int64_t(w->fPen) + w->fPending - w->fSpaceWidth > w->fAvailable)
            ended = true;
    } else if (!w->fBreakItem) {
        RecordBreak(w, fragment, at - f.fStart, kBreakInside, Ahead(w));
    }
    if (!w->fMeasure)
        TPageEditor_EditAs<TEditorTextFragment>(w->fEditor, fragment, [&](TEditorTextFragment* r) {
            r->fWord = x;
            r->fWidth = Max(0, Saturated(int64_t(ended ? w->fBreakPen : Ahead(w)) - x));
        });
    return ended;
}

// An item of its own width on the line, with a break opportunity after it;
// one taller than the text grows the line.
void TakeAtomic(Wrap* w, tova_pix item, int32_t width, int32_t height)
{
    w->fLineHeight = Max(w->fLineHeight, height);
    RecordBreak(w, item, 0, kBreakAfter, Ahead(w, width));
    w->fPen = Ahead(w, width);
    w->fPending = 0;
    w->fTextHead = false;
    w->fSpaceItem = tova_pix_nil;
    w->fPrevClass = TOVA_EDITOR_BREAKCLASS_ATOMIC;
    w->fHasContent = true;
}

// Opening punctuation may not end a line: what follows it belongs to its word.
bool GluedToOpening(const Wrap* w)
{
    return w->fPrevClass == TOVA_EDITOR_BREAKCLASS_NARROW_NOEND || w->fPrevClass == TOVA_EDITOR_BREAKCLASS_WIDE_NOEND;
}

// Whether an atomic inline `width` wide must go to the next line; the break
// is then recorded. One after opening punctuation stays with it: without an
// earlier break both overflow this line together.
bool BreaksBeforeAtomic(Wrap* w, tova_pix item, int32_t width)
{
    if (GluedToOpening(w)) {
        if (w->fRules.fNowrap || !w->fBreakItem) return false;
        return int64_t(w->fPen) + w->fPending + width > w->fAvailable;
    }
    w->fLongestWord = Max(w->fLongestWord, w->fPending);
    if (w->fRules.fNowrap || item == w->fStart) return false;
    if (int64_t(w->fPen) + w->fPending + width <= w->fAvailable) return false;
    if (!w->fBreakItem) RecordBreak(w, item, 0, kBreakBefore, Ahead(w));
    return true;
}

// The atomic inline after opening punctuation joins that word, which a
// later break measures and places whole.
bool GlueAtomic(Wrap* w, int32_t width, int32_t height)
{
    if (!GluedToOpening(w)) return false;
    w->fLineHeight = Max(w->fLineHeight, height);
    w->fPending = Saturated(int64_t(w->fPending) + width);
    w->fTextHead = false;
    w->fSpaceItem = tova_pix_nil;
    w->fSpaceWidth = 0;
    w->fPrevClass = TOVA_EDITOR_BREAKCLASS_ATOMIC;
    w->fHasContent = true;
    return true;
}

// An atomic inline: its width from its inline's style; true when the line ends before it.
bool PlaceAtomic(Wrap* w, tova_pix item)
{
    const tova_pix inline_item = TPageEditor_Read(w->fEditor, item, &TEditorReplaced::fInline);
    const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(w->fEditor, inline_item);
    // Edges near the largest a size holds keep the box there instead of
    // wrapping it round to a narrow or negative one.
    int64_t wide = Max(s->fAtomicWidth, 0), high = Max(s->fAtomicHeight, 0);
    for (int32_t side : {TOVA_EDITOR_SIDE_LEFT, TOVA_EDITOR_SIDE_RIGHT})
        wide += int64_t(s->fMargin[side]) + s->fBorderWidth[side] + s->fPadding[side];
    for (int32_t side : {TOVA_EDITOR_SIDE_TOP, TOVA_EDITOR_SIDE_BOTTOM})
        high += int64_t(s->fMargin[side]) + s->fBorderWidth[side] + s->fPadding[side];
    TPageEditor_UnlocateInlineStyle(w->fEditor, inline_item);
    auto fit = [](int64_t v) { return int32_t(v > INT_MAX ? INT_MAX : v < -INT_MAX ? -INT_MAX : v); };
    const int32_t width = fit(wide), height = fit(high);
    if (BreaksBeforeAtomic(w, item, width)) return true;
    if (!w->fMeasure)
        TPageEditor_EditAs<TEditorReplaced>(w->fEditor, item, [&](TEditorReplaced* r) {
            r->fRect.fX = Ahead(w);
            r->fRect.fWidth = width;
            r->fRect.fHeight = height;
        });
    if (GlueAtomic(w, width, height)) return false;
    w->fLongestWord = Max(w->fLongestWord, width);
    TakeAtomic(w, item, width, height);
    return false;
}

BoxSize InlineBlockSize(TPageEditor* e, tova_pix mark)
{
    const tova_pix base = TPageEditor_Read(e, mark, &TEditorInlineBlockMark::fFloatBase);
    const tova_pix block = base ? TTree_FirstChild(&e->fTree, base) : tova_pix_nil;
    if (TypeOf(e, block) != TOVA_EDITOR_TYPEID_BLOCK) return {0, 0};
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    const int64_t width = int64_t(Max(b.fWidth, 0)) + b.fMargin[TOVA_EDITOR_SIDE_LEFT] + b.fMargin[TOVA_EDITOR_SIDE_RIGHT];
    const int64_t height = int64_t(Max(b.fHeight, 0)) + b.fMargin[TOVA_EDITOR_SIDE_TOP] + b.fMargin[TOVA_EDITOR_SIDE_BOTTOM];
    return {int32_t(width < 0 ? 0 : width > INT_MAX ? INT_MAX : width),
            int32_t(height < 0 ? 0 : height > INT_MAX ? INT_MAX : height)};
}

// A measure counts an inline block by the widths of its content in its
// margin box, the narrowest for the minimum and the widest for the line,
// between which shrinking to fit chooses. Not by its last layout: that
// followed the room the measure is to find (before the first one it is 0,
// and a layout begun again from another point would measure otherwise).
// False when it has no block.
//
// The measure recurses through inline blocks nested in its content: a page
// nesting them deeper than this has the deeper ones count by their box alone
// here, as nested tables do, rather than run out of stack. Layout runs on the
// user-interface thread alone.
int32_t gNestedInlineBlockMeasures = 0;
constexpr int32_t kMaxNestedInlineBlockMeasures = 32;

bool InlineBlockContentWidths(TPageEditor* e, tova_pix mark, int32_t* out_minimum, int32_t* out_maximum)
{
    const tova_pix base = TPageEditor_Read(e, mark, &TEditorInlineBlockMark::fFloatBase);
    const tova_pix block = base ? TTree_FirstChild(&e->fTree, base) : tova_pix_nil;
    if (TypeOf(e, block) != TOVA_EDITOR_TYPEID_BLOCK) return false;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    int32_t minimum = 0, maximum = 0;
    const int32_t styled = TPageEditor_StyledBlockWidth(e, block);
    if (styled >= 0) {
        minimum = maximum = styled;
    } else if (gNestedInlineBlockMeasures < kMaxNestedInlineBlockMeasures) {
        ++gNestedInlineBlockMeasures;
        TTreeTraverse walk{tova_pix_nil, 0, 0};
        (void)TPageEditor_SizeSubtree(e, &walk, base, -1);
        (void)TPageEditor_FloatWidths(e, base, &minimum, &maximum);
        --gNestedInlineBlockMeasures;
    }
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, block);
    const int64_t around = int64_t(box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT]) + box->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] +
                           box->fPadding[TOVA_EDITOR_SIDE_LEFT] + box->fPadding[TOVA_EDITOR_SIDE_RIGHT] +
                           b.fMargin[TOVA_EDITOR_SIDE_LEFT] + b.fMargin[TOVA_EDITOR_SIDE_RIGHT];
    TPageEditor_UnlocateBlockBoxStyle(e, block);
    auto clamp = [](int64_t v) { return int32_t(v < 0 ? 0 : v > INT_MAX ? INT_MAX : v); };
    *out_minimum = clamp(around + minimum);
    *out_maximum = clamp(around + Max(minimum, maximum));
    return true;
}

// An inline block is an atomic inline of its box's size; its float base,
// which stands relative to the paragraph, takes the item's x.
bool PlaceInlineBlock(Wrap* w, tova_pix mark)
{
    BoxSize size = InlineBlockSize(w->fEditor, mark);
    int32_t narrowest = size.fWidth;
    if (w->fMeasure) (void)InlineBlockContentWidths(w->fEditor, mark, &narrowest, &size.fWidth);
    if (BreaksBeforeAtomic(w, mark, size.fWidth)) return true;
    const tova_pix base = TPageEditor_Read(w->fEditor, mark, &TEditorInlineBlockMark::fFloatBase);
    if (!w->fMeasure && base)
        TPageEditor_EditAs<TEditorFloatBase>(w->fEditor, base, [&](TEditorFloatBase* f) { f->fX = Ahead(w); });
    if (GlueAtomic(w, size.fWidth, size.fHeight)) return false;
    w->fLongestWord = Max(w->fLongestWord, narrowest);
    TakeAtomic(w, mark, size.fWidth, size.fHeight);
    return false;
}

// The start or end edge of an inline box: glued to what it touches, or a
// break opportunity beside it; true when the line ends before it.
bool PlaceEdge(Wrap* w, tova_pix mark, bool open)
{
    TPageEditor* e = w->fEditor;
    if (open) TPageEditor_SetOpenInlineEdges(e, mark);
    else TPageEditor_SetCloseInlineEdges(e, mark);
    const int32_t edge = open ? TPageEditor_Read(e, mark, &TEditorOpenInline::fRect).fWidth
                              : TPageEditor_Read(e, mark, &TEditorCloseInline::fRect).fWidth;
    if (edge != 0 && !w->fRules.fNowrap && w->fBreakItem &&
        int64_t(w->fPen) + w->fPending + Max(edge, 0) - w->fSpaceWidth > w->fAvailable)
        return true;
    const int32_t x = Ahead(w);
    if (!w->fMeasure) {
        if (open) TPageEditor_EditAs<TEditorOpenInline>(e, mark, [&](TEditorOpenInline* m) { m->fRect.fX = x; });
        else TPageEditor_EditAs<TEditorCloseInline>(e, mark, [&](TEditorCloseInline* m) { m->fRect.fX = x; });
    }
    if (edge == 0) return false;
    // A negative margin takes room back: what follows stands over what came before.
    if (edge > 0) w->fHasContent = w->fHasText = true;
    const int32_t previous = w->fPrevClass;
    const bool glued_before = previous == TOVA_EDITOR_BREAKCLASS_START ||
                              previous == TOVA_EDITOR_BREAKCLASS_NARROW_NOEND ||
                              previous == TOVA_EDITOR_BREAKCLASS_WIDE_NOEND;
    if (open) {
        if (glued_before || w->fRules.fNowrap) {
            w->fPending = Saturated(int64_t(w->fPending) + edge);
        } else {
            RecordBreak(w, mark, 0, kBreakBefore, Ahead(w));
            w->fPen = Ahead(w);
            w->fPending = edge;
        }
        // Nothing may break between the start edge and the content it opens.
        w->fPrevClass = TOVA_EDITOR_BREAKCLASS_NARROW_NOEND;
        return false;
    }
    if ((glued_before && previous != TOVA_EDITOR_BREAKCLASS_START) || w->fRules.fNowrap) {
        w->fPending = Saturated(int64_t(w->fPending) + edge);
        w->fPrevClass = TOVA_EDITOR_BREAKCLASS_NARROW_NOSTART;
        return false;
    }
    w->fLongestWord = Max(w->fLongestWord, w->fPending + edge);
    RecordBreak(w, mark, 0, kBreakAfter, Ahead(w, edge));
    w->fPen = Ahead(w, edge);
    w->fPending = 0;
    w->fPrevClass = TOVA_EDITOR_BREAKCLASS_ATOMIC;
    return false;
}

// A list marker: an outside one stands left of the line's start, an inside
// one takes its room on the line.
bool IsGlyphMarker(int32_t list_style_type)
{
    return list_style_type == TOVA_STYLE_ENUM_DISC || list_style_type == TOVA_STYLE_ENUM_CIRCLE ||
           list_style_type == TOVA_STYLE_ENUM_SQUARE;
}

// The room between an outside marker and its text; the browser's setting
// holds it within a few pixels however it was set. A magnified page widens
// it with everything else.
int32_t MarkerGap(const TPageEditor* e)
{
    const int32_t gap = Max(0, Min(e->fMarkerGap, TOVA_EDITOR_MARKER_GAP_MAX));
    return gap > 0 && (TBrowserPane_MagFlags(e->fPane) & 0x1u) ? TBrowserPane_ScaleByMag(e->fPane, gap) : gap;
}

}  // namespace linewrap

// The room an inside marker takes on its line: the older handsets keep the
// marker gap after it, as after an outside one; the newest put the text
// right after the marker.
int32_t TPageEditor_WrapMarkerRoom(const TPageEditor* editor, int32_t width)
{
    if (!TPageEditor_OlderLineRule(editor, TOVA_EDITOR_OLDER_MARKER_GAP)) return width;
    return Saturated(int64_t(width) + MarkerGap(editor));
}

// How far a line moves right in the `room` its content leaves free, by the
// text-align value; the older handsets know only center and right, and
// leave a line of the additional centring values where it starts.
int32_t TPageEditor_AlignLineShift(const TPageEditor* editor, int32_t align, int64_t room)
{
    if (room <= 0) return 0;
    const bool older = TPageEditor_OlderLineRule(editor, TOVA_EDITOR_OLDER_ALIGN);
    if (align == TOVA_STYLE_ENUM_CENTER || (!older && align == TOVA_STYLE_ENUM_X_CENTER)) return Saturated(room / 2);
    if (align == TOVA_STYLE_ENUM_RIGHT || (!older && align == TOVA_STYLE_ENUM_X_RIGHT)) return Saturated(room);
    return 0;
}

namespace linewrap {

void PlaceMarker(Wrap* w, tova_pix marker)
{
    TPageEditor* e = w->fEditor;
    const TEditorMarker m = TPageEditor_CopyOf<TEditorMarker>(e, marker);
    int32_t width = 0, height = 0;
    const bool picture = TPageEditor_MarkerSize(e, marker, w->fSource, &width, &height);
    const bool inside = (m.fWord & 1u) != 0;
    const int32_t x = inside ? Ahead(w) : w->fPen - width - (width > 0 ? MarkerGap(e) : 0);
    if (!w->fMeasure)
        TPageEditor_EditAs<TEditorMarker>(e, marker, [&](TEditorMarker* r) {
            r->fRect.fX = x;
            r->fRect.fWidth = width;
            r->fRect.fHeight = height;
            r->fWord = uint16_t(picture ? r->fWord | TOVA_EDITOR_MARKER_PICTURED : r->fWord & ~TOVA_EDITOR_MARKER_PICTURED);
        });
    w->fHasContent = true;
    if (inside && width > 0) TakeAtomic(w, marker, TPageEditor_WrapMarkerRoom(e, width), height);
}

// Whether text in the inline keeps from breaking: its white-space is nowrap
// or pre. The block's own inline stands for text outside any inline box.
bool NowrapOf(Wrap* w, tova_pix inline_item)
{
    TPageEditor* e = w->fEditor;
    // The older handsets measure widths by the white-space of the
    // paragraph's block, whatever its inline boxes say.
    if (w->fMeasure && TPageEditor_OlderLineRule(e, TOVA_EDITOR_OLDER_MEASURE_BLOCK_NOWRAP)) return w->fRootNowrap;
    if (!inline_item || TypeOf(e, inline_item) != TOVA_EDITOR_TYPEID_INLINE) return w->fRootNowrap;
    if (!TPageEditor_Read(e, inline_item, &TEditorInline::fInlineStyle)) return w->fRootNowrap;
    const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(e, inline_item);
    const int32_t white_space = s->fWhiteSpace;
    TPageEditor_UnlocateInlineStyle(e, inline_item);
    return white_space == TOVA_STYLE_ENUM_NOWRAP || white_space == TOVA_STYLE_ENUM_PRE;
}

// Width passes begun from a measure, which may meet a float inside the float
// it measures; layout runs on the user-interface thread alone.
int32_t gFloatsMeasuredFirst = 0;
constexpr int32_t kMaxFloatsMeasuredFirst = 16;

// A measure that meets a float before the float's own width pass (the walk
// passes over floats in a table cell, which their table measures before
// laying them out) would count what an earlier pass left in its mark: nothing
// on a fresh page, the old content's widths after a change inside it. The
// float's pass comes first, so that the measure follows the content alone.
void MeasureFloatFirst(TPageEditor* e, tova_pix base)
{
    if (TPageEditor_Read(e, base, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_WIDTHPASSDONE) return;
    if (gFloatsMeasuredFirst >= kMaxFloatsMeasuredFirst) return;
    ++gFloatsMeasuredFirst;
    TTreeTraverse walk{tova_pix_nil, 0, 0};
    (void)TPageEditor_SizeSubtree(e, &walk, base, -1);
    --gFloatsMeasuredFirst;
}

// A float met on the line takes its place at the line, beside it when what
// the line holds up to the mark still fits there; otherwise the line ends
// before the mark and the float goes with the next line. True when the line
// ends or is to be filled again.
bool PlaceFloatMark(Wrap* w, tova_pix mark)
{
    TPageEditor* e = w->fEditor;
    // Under float clearing a float is content: a line ending at its mark is no blank tail.
    if (w->fFloatClearing) w->fHasContent = true;
    const TEditorFloatMark m = TPageEditor_CopyOf<TEditorFloatMark>(e, mark);
    // Old-style pages once left a float after text to no one at all: nothing else
    // places it, so it had neither room nor paint. It takes its place here in every mode.
    if (w->fMeasure || (m.fWord & TOVA_EDITOR_FLOATMARK_ADDED)) {
        // Only a break opportunity after the mark: the float stands beside the lines, not on them.
        if (mark != w->fStart) {
            w->fLongestWord = Max(w->fLongestWord, w->fPending);
            RecordBreak(w, mark, 0, kBreakAfter, Ahead(w));
            w->fPen = Ahead(w);
            w->fPending = 0;
            w->fSpaceItem = tova_pix_nil;
            w->fPrevClass = TOVA_EDITOR_BREAKCLASS_ATOMIC;
        }
        if (w->fMeasure && m.fFloatBase) {
            MeasureFloatFirst(e, m.fFloatBase);
            int32_t minimum = 0, maximum = 0;
            if (TPageEditor_FloatBoxWidths(e, m.fFloatBase, &minimum, &maximum)) {
                w->fWidestFloat = Max(w->fWidestFloat, minimum);
                w->fFloatSum += Max(maximum, 0);
            }
        }
        return false;
    }
    if (!w->fBase || !m.fFloatBase) return false;
    if (w->fFloatClearing && w->fHasText) {
        RecordBreak(w, mark, 0, kBreakBefore, Ahead(w));
        return true;
    }
    TRect spot;
    int32_t side = 0;
    if (!TPageEditor_FloatSpot(e, w->fParagraph, m.fFloatBase, w->fLineY, &spot, &side)) return false;
    const int32_t content = Ahead(w);
    if (mark != w->fStart && content > 0 && spot.fY == w->fOriginY + w->fLineY && !w->fRules.fNowrap) {
        int32_t left = w->fLeft, right = w->fLeft + w->fAvailable;
        if (side == TOVA_EDITOR_FLOAT_SIDE_LEFT) left = Max(left, spot.fX + spot.fWidth - w->fOriginX);
        else right = Min(right, spot.fX - w->fOriginX);
        if (int64_t(content) - w->fSpaceWidth > int64_t(right) - left) {
            RecordBreak(w, mark, 0, kBreakBefore, content);
            return true;
        }
    }
    if (!TPageEditor_PlaceFloat(e, w->fParagraph, m.fFloatBase, &spot, side)) {
        w->fNoRoom = true;
        return false;
    }
    // The paragraph reaches as far right as its floats do.
    w->fFloatRight = Max(w->fFloatRight, spot.fX + spot.fWidth - w->fOriginX);
    w->fRefill = true;
    return true;
}

// Fills one line from w->fItem; true when the flow ran out with everything fitting.
bool FillLine(Wrap* w, int32_t indent)
{
    w->fPen = indent;
    w->fPending = 0;
    w->fPrevClass = TOVA_EDITOR_BREAKCLASS_START;
    w->fTextHead = true;
    w->fSpaceItem = w->fTailItem = tova_pix_nil;
    w->fSpaceWidth = w->fTailWidth = 0;
    w->fBreakItem = tova_pix_nil;
    w->fStart = w->fItem;
    w->fHasContent = w->fForced = w->fHasText = false;
    w->fLineHeight = 0;
    w->fIndent = indent;
    // A line break that meets a line just ended by wrapping, before anything stands
    // on the new line, adds no empty line; the same holds when the line is filled again.
    bool swallow_break = w->fAfterWrap && !w->fMeasure;
    // A line that starts inside an inline box keeps to that box's white-space.
    if (!w->fFit && w->fItem) w->fRules.fNowrap = NowrapOf(w, InlineOf(w->fEditor, w->fItem)) ? tova_true : tova_false;
    tova_pix last = tova_pix_nil;
    for (tova_pix item = w->fItem; item; item = TPageEditor_NextFlowItem(w->fEditor, item)) {
        last = item;
        bool ends = false;
        switch (TypeOf(w->fEditor, item)) {
        case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: ends = ScanFragment(w, item); break;
        case TOVA_EDITOR_TYPEID_IMAGE:
        case TOVA_EDITOR_TYPEID_INPUT:
        case TOVA_EDITOR_TYPEID_EMBED:
        case TOVA_EDITOR_TYPEID_IFRAME: ends = PlaceAtomic(w, item); break;
        case TOVA_EDITOR_TYPEID_INLINEBLOCKMARK: ends = PlaceInlineBlock(w, item); break;
        case TOVA_EDITOR_TYPEID_LINEBREAK:
            if (swallow_break && w->fPen == indent && w->fPending == 0 && !w->fWordItem &&
                TPageEditor_Read(w->fEditor, item, &TEditorLineBreak::fClear) == TOVA_STYLE_ENUM_NONE) {
                swallow_break = false;
                break;
            }
            FlushWord(w, 0);
            // A break alone on its line still gives the line its element's height.
            if (w->fLineHeight == 0) {
                const tova_pix break_inline = TPageEditor_Read(w->fEditor, item, &TEditorLineBreak::fInline);
                w->fLineHeight = w->fSource->fTextHeight(w->fSource->fUser, break_inline);
            }
            NoteLastWord(w);
            RecordBreak(w, item, 0, kBreakAfter, Ahead(w));
            w->fForced = true;
            ends = true;
            break;
        case TOVA_EDITOR_TYPEID_OPENINLINE: {
            const tova_pix own = TPageEditor_Read(w->fEditor, item, &TEditorOpenInline::fInline);
            const bool nowrap = !w->fFit && NowrapOf(w, own);
            if (nowrap) w->fRules.fNowrap = tova_true;
            ends = PlaceEdge(w, item, true);
            if (!w->fFit) w->fRules.fNowrap = nowrap ? tova_true : tova_false;
            break;
        }
        case TOVA_EDITOR_TYPEID_CLOSEINLINE: {
            ends = PlaceEdge(w, item, false);
            const tova_pix own = TPageEditor_Read(w->fEditor, item, &TEditorCloseInline::fInline);
            if (!ends && !w->fFit) w->fRules.fNowrap = NowrapOf(w, TTree_Parent(&w->fEditor->fTree, own)) ? tova_true : tova_false;
            break;
        }
        case TOVA_EDITOR_TYPEID_MARKER: PlaceMarker(w, item); break;
        case TOVA_EDITOR_TYPEID_FLOATMARK: ends = PlaceFloatMark(w, item); break;
        case TOVA_EDITOR_TYPEID_ABSOLUTEMARK:
            // A positioned box takes no room on the line; where it would have stood is its static place.
            if (!w->fMeasure)
                TPageEditor_EditAs<TEditorAbsoluteMark>(w->fEditor, item, [&](TEditorAbsoluteMark* m) {
                    m->fFormat[TOVA_EDITOR_ABSMARK_STATICX] = Ahead(w);
                    m->fFormat[TOVA_EDITOR_ABSMARK_STATICY] = w->fLineY;
                });
            break;
        default: break;
        }
        if (ends) return false;
    }
    // The end of the flow.
    NoteLastWord(w);
    if (!w->fRules.fNowrap && w->fBreakItem && int64_t(w->fPen) + w->fPending - w->fSpaceWidth > w->fAvailable)
        return false;
    w->fPen = Ahead(w);
    w->fPending = 0;
    if (last) {
        const bool fragment = TypeOf(w->fEditor, last) == TOVA_EDITOR_TYPEID_TEXTFRAGMENT;
        const int32_t length = fragment ? TPageEditor_Read(w->fEditor, last, &TEditorTextFragment::fLength) : 0;
        RecordBreak(w, last, length, fragment ? kBreakInside : kBreakAfter, w->fPen);
        w->fTailItem = w->fSpaceItem;
    }
    return true;
}

// The INLINE a flow item lies in: a fragment its text's, a mark its own
// (an OPENINLINE the one around its own), an atomic inline the one around its inline.
tova_pix InlineOf(TPageEditor* e, tova_pix item)
{
    switch (TypeOf(e, item)) {
    case TOVA_EDITOR_TYPEID_TEXTFRAGMENT:
        return TPageEditor_Read(e, TTree_Parent(&e->fTree, item), &TEditorText::fInline);
    case TOVA_EDITOR_TYPEID_CLOSEINLINE: return TPageEditor_Read(e, item, &TEditorCloseInline::fInline);
    case TOVA_EDITOR_TYPEID_LINEBREAK: return TPageEditor_Read(e, item, &TEditorLineBreak::fInline);
    case TOVA_EDITOR_TYPEID_OPENINLINE:
        return TTree_Parent(&e->fTree, TPageEditor_Read(e, item, &TEditorOpenInline::fInline));
    case TOVA_EDITOR_TYPEID_IMAGE:
    case TOVA_EDITOR_TYPEID_INPUT:
    case TOVA_EDITOR_TYPEID_EMBED:
    case TOVA_EDITOR_TYPEID_IFRAME:
        return TTree_Parent(&e->fTree, TPageEditor_Read(e, item, &TEditorReplaced::fInline));
    case TOVA_EDITOR_TYPEID_INLINEBLOCKMARK:
        return TTree_Parent(&e->fTree, TPageEditor_Read(e, item, &TEditorInlineBlockMark::fInline));
    default: return tova_pix_nil;
    }
}

// The CLOSEINLINE of the inline among the line's items, nil when it does not close on the line.
tova_pix CloseOnLine(TPageEditor* e, tova_pix first, tova_pix last, tova_pix inline_item)
{
    for (tova_pix i = first; i; i = TPageEditor_NextFlowItem(e, i)) {
        if (TypeOf(e, i) == TOVA_EDITOR_TYPEID_CLOSEINLINE &&
            TPageEditor_Read(e, i, &TEditorCloseInline::fInline) == inline_item)
            return i;
        if (i == last) break;
    }
    return tova_pix_nil;
}

// Learns the items of the line from `first` to `last`: each one's place, and
// each inline's first CLOSEINLINE there. Out of memory the line stays unknown.
void KnowLine(Wrap* w, tova_pix first, tova_pix last)
{
    TPageEditor* e = w->fEditor;
    TPixTable_Clear(&w->fLineItems);
    w->fLineKnown = false;
    uint32_t place = 0;
    for (tova_pix i = first; i; i = TPageEditor_NextFlowItem(e, i)) {
        TPixSlot* slot = TPixTable_Put(&w->fLineItems, i);
        if (!slot) {
            w->fNoRoom = true;
            return;
        }
        slot->fA = ++place;
        if (TypeOf(e, i) == TOVA_EDITOR_TYPEID_CLOSEINLINE) {
            TPixSlot* closes = TPixTable_Put(&w->fLineItems, TPageEditor_Read(e, i, &TEditorCloseInline::fInline));
            if (!closes) {
                w->fNoRoom = true;
                return;
            }
            if (!closes->fB) closes->fB = i;
        }
        if (i == last) break;
    }
    w->fLineKnown = true;
}

// The place of an item on the line KnowLine learnt, 0 when it is not there.
uint32_t PlaceOnLine(Wrap* w, tova_pix item)
{
    const TPixSlot* slot = TPixTable_Find(&w->fLineItems, item);
    return slot ? slot->fA : 0;
}

// CloseOnLine on the line KnowLine learnt, from `from` on.
tova_pix CloseOnKnownLine(Wrap* w, tova_pix from, tova_pix last, tova_pix inline_item)
{
    if (!w->fLineKnown) return CloseOnLine(w->fEditor, from, last, inline_item);
    const TPixSlot* slot = TPixTable_Find(&w->fLineItems, inline_item);
    const tova_pix close = slot ? tova_pix(slot->fB) : tova_pix_nil;
    if (!close || PlaceOnLine(w, close) >= PlaceOnLine(w, from)) return close;
    // Its first close lies before `from`: look for a later one.
    return CloseOnLine(w->fEditor, from, last, inline_item);
}

// Marks where the inline boxes that began on earlier lines go on at the
// start of this one: a LINEBGMARK for each that stays open, a
// CLOSEINLINEBGMARK for each that ends here; the line's new first item.
bool ReopenBackgrounds(Wrap* w, tova_pix* io_first, tova_pix last)
{
    TPageEditor* e = w->fEditor;
    tova_pix first = *io_first;
    tova_pix search = first;
    while (search && !InlineOf(e, search)) {
        if (search == last) return true;
        search = TPageEditor_NextFlowItem(e, search);
    }
    if (!search) return true;
    tova_pix inline_item = InlineOf(e, search);
    if (TypeOf(e, search) == TOVA_EDITOR_TYPEID_OPENINLINE) return true;  // it opens here
    const tova_pix holder = TTree_Parent(&e->fTree, first);
    for (; inline_item && TypeOf(e, TTree_Parent(&e->fTree, inline_item)) == TOVA_EDITOR_TYPEID_INLINE;
         inline_item = TTree_Parent(&e->fTree, inline_item)) {
        // An inline that opened on this line needs no mark.
        const tova_pix open = TPageEditor_Read(e, inline_item, &TEditorInline::fContent);
        bool opens_here = w->fLineKnown && open && PlaceOnLine(w, open) != 0;
        for (tova_pix i = first; i && !w->fLineKnown; i = TPageEditor_NextFlowItem(e, i)) {
            if (i == open) opens_here = true;
            if (i == last || opens_here) break;
        }
        if (opens_here) continue;
        const tova_pix close = CloseOnKnownLine(w, first, last, inline_item);
        tova_pix mark;
        if (close) {
            mark = TEditorItem_NewCloseInlineBGMark(e, uint32_t(close));
            if (!mark) return false;
            TPageEditor_EditAs<TEditorCloseInline>(e, close, [](TEditorCloseInline* c) { c->fBackgroundStart = 0; });
        } else {
            mark = TEditorItem_NewLineBGMark(e, uint32_t(inline_item));
            if (!mark) return false;
            const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(e, inline_item);
            const int32_t edges = s->fBorderWidth[TOVA_EDITOR_SIDE_TOP] + s->fPadding[TOVA_EDITOR_SIDE_TOP] +
                                  s->fPadding[TOVA_EDITOR_SIDE_BOTTOM] + s->fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM];
            const bool standards = (e->fEditorFlag & TOVA_EDITOR_LAYOUTMODE_B) != 0;
            const int32_t height = edges > 0 || standards ? s->fAscent + s->fDescent + edges : 0;
            TPageEditor_UnlocateInlineStyle(e, inline_item);
            TPageEditor_EditAs<TEditorLineBGMark>(e, mark, [&](TEditorLineBGMark* m) {
                m->fWords[1] = w->fLineY;
                m->fWords[2] = height;
            });
        }
        // Outermost first: each new mark goes before the ones made for inner inlines.
        TTree_ChainChildBefore(&e->fTree, holder, *io_first, mark);
        *io_first = mark;
    }
    return true;
}

// A break point shows its hyphen only where its line ends; inside the line it has no text.
void ShowBreakPoints(Wrap* w, tova_pix last, tova_pix next)
{
    TPageEditor* e = w->fEditor;
    for (tova_pix i = w->fStart; i && i != next; i = TPageEditor_NextFlowItem(e, i)) {
        if (TypeOf(e, i) == TOVA_EDITOR_TYPEID_TEXTFRAGMENT) {
            const tova_pix text = TTree_Parent(&e->fTree, i);
            const uint32_t variant = TPageEditor_ItemVariantFlag(e, text);
            if ((variant & 1u) == 0 && (variant & 2u) != 0) {
                TakeFont(w, text);
                const int32_t hyphen = i == last ? Measure(w, "-", 1) : 0;
                TPageEditor_EditAs<TEditorTextFragment>(e, i, [&](TEditorTextFragment* r) {
                    if (i != last) r->fLength = 0;
                    r->fWidth = hyphen;
                });
            }
        }
        if (i == last) break;
    }
}

// Closes the line at its break: splits the fragment there, trims the tail
// space and hangs the LINE; the item the next line starts at (nil at the end).
bool CloseLine(Wrap* w, tova_pix* out_next, bool exhausted)
{
    TPageEditor* e = w->fEditor;
    tova_pix last = w->fBreakItem;
    tova_pix next = tova_pix_nil;
    int32_t pen = w->fBreakPen;
    if (TypeOf(e, last) == TOVA_EDITOR_TYPEID_TEXTFRAGMENT) {
        const TEditorTextFragment f = TPageEditor_CopyOf<TEditorTextFragment>(e, last);
        const int32_t cut = NextLineOffset(w, f.fLength);
        if (cut < f.fLength && !exhausted) {
            const tova_pix rest = TEditorItem_NewTextFragment(e, f.fStart + cut, f.fLength - cut);
            if (!rest) return false;
            TTree_ChainChildAfter(&e->fTree, TTree_Parent(&e->fTree, last), last, rest);
            next = rest;
        } else if (!exhausted) {
            next = TPageEditor_NextFlowItem(e, last);
        }
        TPageEditor_EditAs<TEditorTextFragment>(e, last, [&](TEditorTextFragment* r) {
            r->fLength = w->fBreakOffset;
            r->fWidth = Max(0, Saturated(int64_t(pen) - r->fWord));
        });
    } else if (w->fBreakKind == kBreakBefore) {
        // The line ends with the item before the break.
        next = last;
        last = tova_pix_nil;
        for (tova_pix i = w->fStart; i && i != next; i = TPageEditor_NextFlowItem(e, i)) last = i;
    } else if (!exhausted) {
        next = TPageEditor_NextFlowItem(e, last);
    }
    // The trailing space is no part of the line.
    if (w->fTailItem && w->fTailWidth > 0) {
        TPageEditor_EditAs<TEditorTextFragment>(e, w->fTailItem, [&](TEditorTextFragment* r) {
            if (r->fLength > w->fTailOffset) r->fLength = w->fTailOffset;
            r->fWidth = Max(0, r->fWidth - w->fTailWidth);
        });
        pen -= w->fTailWidth;
        // What stands after the space on the line stood after its width: inline
        // box edges and the static places of positioned boxes move left with it.
        for (tova_pix i = TPageEditor_NextFlowItem(e, w->fTailItem); i && i != next; i = TPageEditor_NextFlowItem(e, i)) {
            switch (TypeOf(e, i)) {
            case TOVA_EDITOR_TYPEID_OPENINLINE:
                TPageEditor_EditAs<TEditorOpenInline>(e, i, [&](TEditorOpenInline* m) { m->fRect.fX -= w->fTailWidth; });
                break;
            case TOVA_EDITOR_TYPEID_CLOSEINLINE:
                TPageEditor_EditAs<TEditorCloseInline>(e, i, [&](TEditorCloseInline* m) { m->fRect.fX -= w->fTailWidth; });
                break;
            case TOVA_EDITOR_TYPEID_ABSOLUTEMARK:
                TPageEditor_EditAs<TEditorAbsoluteMark>(
                    e, i, [&](TEditorAbsoluteMark* m) { m->fFormat[TOVA_EDITOR_ABSMARK_STATICX] -= w->fTailWidth; });
                break;
            default: break;
            }
            if (i == last) break;
        }
    }
    if (w->fLineHeight == 0) w->fLineHeight = w->fTextHeight;
    if (!w->fMeasure) ShowBreakPoints(w, last ? last : w->fStart, next);
    tova_pix first = w->fStart;
    KnowLine(w, w->fStart, last ? last : w->fStart);
    if (w->fNoRoom || (!w->fMeasure && !ReopenBackgrounds(w, &first, last ? last : w->fStart))) return false;
    // Each inline box that opens here has its background up to its close, or to the line's end.
    for (tova_pix i = first; i && i != next; i = TPageEditor_NextFlowItem(e, i)) {
        if (TypeOf(e, i) == TOVA_EDITOR_TYPEID_OPENINLINE) {
            const TEditorOpenInline open = TPageEditor_CopyOf<TEditorOpenInline>(e, i);
            const tova_pix close = CloseOnKnownLine(w, i, last ? last : w->fStart, open.fInline);
            int32_t end = Max(pen, 0);
            if (close) {
                const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(e, open.fInline);
                end = TPageEditor_Read(e, close, &TEditorCloseInline::fRect).fX + s->fPadding[TOVA_EDITOR_SIDE_RIGHT] +
                      s->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT];
                TPageEditor_UnlocateInlineStyle(e, open.fInline);
            }
            TPageEditor_EditAs<TEditorOpenInline>(e, i, [&](TEditorOpenInline* m) { m->fBackgroundEnd = end; });
        }
        if (i == last) break;
    }
    // The line's alignment in its free interval, then its items at their x and y in the paragraph.
    const int32_t width = Max(pen, 0);
    int32_t shift = 0;
    if (!w->fMeasure && pen < w->fAvailable && w->fWidth != INT_MAX) {
        const tova_pix block = TTree_Parent(&e->fTree, w->fParagraph);
        const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, block);
        const int32_t align = box->fTextAlign;
        TPageEditor_UnlocateBlockBoxStyle(e, block);
        // By the pen, not the line's width: negative margins may leave the
        // content narrower than nothing, and it still ends where it aligns.
        shift = TPageEditor_AlignLineShift(e, align, int64_t(w->fAvailable) - pen);
    }
    const int32_t dx = w->fLeft + shift;
    const tova_pix end = last ? last : w->fStart;
    LineBox box;
    MeasureLineBox(w, first, end, &box);
    w->fLineHeight = box.fExtent;
    // What the line's items paint, in the paragraph, for how far it hangs out of the line.
    int32_t ink_top = INT_MAX, ink_bottom = INT_MIN;
    for (tova_pix i = first; i && i != next; i = TPageEditor_NextFlowItem(e, i)) {
        const ItemBox b = BoxOfItem(w, i);
        if (b.fCounts) {
            ink_top = Min(ink_top, LineYOf(w, &box, b.fLevel, b.fInkTop));
            ink_bottom = Max(ink_bottom, LineYOf(w, &box, b.fLevel, b.fInkBottom));
        }
        // The y in the paragraph of the text of an inline.
        auto text_top = [&](tova_pix inline_item) {
            return LineYOf(w, &box, SubtreeOf(w, inline_item), BaselineOf(w, inline_item) - MetricsOf(w, inline_item).fAscent);
        };
        switch (TypeOf(e, i)) {
        case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: {
            const int32_t y = text_top(InlineOf(e, i));
            TPageEditor_EditAs<TEditorTextFragment>(e, i, [&](TEditorTextFragment* r) {
                r->fLineY = y;
                r->fWord += dx;
            });
            break;
        }
        case TOVA_EDITOR_TYPEID_IMAGE:
        case TOVA_EDITOR_TYPEID_INPUT:
        case TOVA_EDITOR_TYPEID_EMBED:
        case TOVA_EDITOR_TYPEID_IFRAME: {
            const int32_t y = LineYOf(w, &box, b.fLevel, b.fTop);
            TPageEditor_EditAs<TEditorReplaced>(e, i, [&](TEditorReplaced* r) {
                r->fRect.fX += dx;
                r->fRect.fY = y;
            });
            // A placed picture shows its frames as they are decoded; one the
            // page sizes itself is never laid out again to learn that.
            if (!w->fMeasure && e->fPageDepot && TypeOf(e, i) == TOVA_EDITOR_TYPEID_IMAGE) {
                if (const tova_pix page_image = TPageEditor_Read(e, i, &TEditorImage::fPageImage))
                    TPageDepot_MarkImageLaidOut(e->fPageDepot, page_image);
            }
            break;
        }
        case TOVA_EDITOR_TYPEID_ABSOLUTEMARK:
            if (!w->fMeasure)
                TPageEditor_EditAs<TEditorAbsoluteMark>(e, i, [&](TEditorAbsoluteMark* m) {
                    m->fFormat[TOVA_EDITOR_ABSMARK_STATICX] += dx;
                    m->fFormat[TOVA_EDITOR_ABSMARK_STATICY] = w->fLineY;
                });
            break;
        case TOVA_EDITOR_TYPEID_INLINEBLOCKMARK: {
            const tova_pix base = TPageEditor_Read(e, i, &TEditorInlineBlockMark::fFloatBase);
            if (w->fMeasure || !base) break;  // measures leave the box where the last wrap put it
            const int32_t y = LineYOf(w, &box, b.fLevel, b.fTop);
            TPageEditor_EditAs<TEditorFloatBase>(e, base, [&](TEditorFloatBase* f) {
                f->fX += dx;
                f->fY = y;
            });
            break;
        }
        case TOVA_EDITOR_TYPEID_OPENINLINE: {
            const int32_t y = text_top(TPageEditor_Read(e, i, &TEditorOpenInline::fInline));
            TPageEditor_EditAs<TEditorOpenInline>(e, i, [&](TEditorOpenInline* m) {
                m->fRect.fX += dx;
                m->fRect.fY = y;
                if (m->fBackgroundEnd != INT_MIN) m->fBackgroundEnd += dx;
            });
            break;
        }
        case TOVA_EDITOR_TYPEID_MARKER: {
            const int32_t y = LineYOf(w, &box, tova_pix_nil, MarkerTop(w, i));
            TPageEditor_EditAs<TEditorMarker>(e, i, [&](TEditorMarker* m) {
                m->fRect.fX += dx;
                m->fRect.fY = y;
            });
            break;
        }
        case TOVA_EDITOR_TYPEID_CLOSEINLINE: {
            const int32_t y = text_top(TPageEditor_Read(e, i, &TEditorCloseInline::fInline));
            TPageEditor_EditAs<TEditorCloseInline>(e, i, [&](TEditorCloseInline* m) {
                m->fRect.fX += dx;
                m->fRect.fY = y;
                if (m->fBackgroundStart != INT_MAX) m->fBackgroundStart += dx;
            });
            break;
        }
        default: break;
        }
        if (i == last) break;
    }
    w->fHangAbove = ink_top == INT_MAX ? 0 : Max(0, Saturated(int64_t(w->fLineY) - ink_top));
    w->fHangBelow = ink_bottom == INT_MIN ? 0 : Max(0, Saturated(int64_t(ink_bottom) - w->fLineY - box.fExtent));
    PlaceInlineBackgrounds(w, first, end, &box);
    // The line's box begins where its indent leaves it; its baseline stands below its top by the ink above the root.
    TEditorLineRecord record{Saturated(int64_t(dx) + w->fIndent), w->fLineY, Saturated(int64_t(width) - w->fIndent),
                             w->fLineHeight, Saturated(-int64_t(box.fInkTop)), first,
                             last ? last : w->fStart, w->fForced ? uint32_t(TOVA_EDITOR_LINE_FORCED) : 0u};
    const tova_pix line = w->fNoRoom ? tova_pix_nil : TEditorItem_NewLine(e, &record);
    if (!line) return false;
    for (tova_pix i = first; i && i != w->fStart; i = TPageEditor_NextFlowItem(e, i))
        if (TypeOf(e, i) == TOVA_EDITOR_TYPEID_LINEBGMARK)
            TPageEditor_EditAs<TEditorLineBGMark>(e, i, [&](TEditorLineBGMark* m) { m->fWords[0] = int32_t(line); });
    const tova_pix root = TPageEditor_Read(e, w->fParagraph, &TEditorParagraph::fLineRoot);
    TTree_ChainChildBefore(&e->fTree, root, tova_pix_nil, line);
    w->fWidestLine = Max(w->fWidestLine, Saturated(int64_t(w->fLeft) + Max(pen, 0)));
    *out_next = next;
    return true;
}

// The items of a line without content stand at its y with no height, so
// that hit tests and drawing find them placed.
void PlaceBlankTail(Wrap* w, tova_pix first)
{
    TPageEditor* e = w->fEditor;
    for (tova_pix i = first; i; i = TPageEditor_NextFlowItem(e, i)) {
        switch (TypeOf(e, i)) {
        case TOVA_EDITOR_TYPEID_TEXTFRAGMENT:
            TPageEditor_EditAs<TEditorTextFragment>(e, i, [&](TEditorTextFragment* r) {
                r->fLineY = w->fLineY;
                r->fWidth = 0;
            });
            break;
        case TOVA_EDITOR_TYPEID_OPENINLINE:
            TPageEditor_EditAs<TEditorOpenInline>(e, i, [&](TEditorOpenInline* m) {
                m->fRect.fY = w->fLineY;
                m->fRect.fHeight = 0;
            });
            break;
        case TOVA_EDITOR_TYPEID_CLOSEINLINE:
            TPageEditor_EditAs<TEditorCloseInline>(e, i, [&](TEditorCloseInline* m) {
                m->fRect.fY = w->fLineY;
                m->fRect.fHeight = 0;
            });
            break;
        default:
            if (IsReplaced(TypeOf(e, i)))
                TPageEditor_EditAs<TEditorReplaced>(e, i, [&](TEditorReplaced* r) {
                    r->fRect.fY = w->fLineY;
                    r->fRect.fHeight = 0;
                });
            break;
        }
    }
}

// The free interval at the line's y, in the paragraph's coordinates.
void LineSpace(Wrap* w)
{
    int32_t left = INT_MIN, right = INT_MAX;
    if (w->fBase)
        TPageEditor_BandEdgesAt(w->fEditor, w->fBase, Saturated(int64_t(w->fOriginY) + w->fLineY), &left, &right);
    w->fLeft = left == INT_MIN ? 0 : Max(0, Saturated(int64_t(left) - w->fOriginX));
    const int32_t limit = right == INT_MAX ? w->fWidth : Min(Saturated(int64_t(right) - w->fOriginX), w->fWidth);
    w->fAvailable = Max(0, Saturated(int64_t(limit) - w->fLeft));
}

bool SetUp(TPageEditor* e, tova_pix paragraph, Wrap* w, bool measure)
{
    *w = Wrap{};
    w->fEditor = e;
    w->fSource = e->fTextSource;
    if (!w->fSource || !w->fSource->fLockText) return false;
    w->fText = w->fSource->fLockText(w->fSource->fUser);
    if (!w->fText) return false;
    w->fMeasure = measure;
    w->fParagraph = paragraph;
    const uint32_t options = e->fPane ? e->fPane->fOptionWords[0] : 0;
    w->fRules.fCharset = w->fSource->fCharset;
    w->fRules.fKinsoku = (options & TOVA_EDITOR_WRAP_NOKINSOKU) ? tova_false : tova_true;
    w->fRules.fWordWrap = (options & TOVA_EDITOR_WRAP_NOWORDWRAP) ? tova_false : tova_true;
    const tova_pix block = TTree_Parent(&e->fTree, paragraph);
    TOVA_ASSERT_MSG(TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK, "a paragraph outside a block");
    const tova_pix root_inline = TPageEditor_Read(e, block, &TEditorBlock::fInline);
    const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(e, root_inline);
    const int32_t white_space = s->fWhiteSpace;
    TPageEditor_UnlocateInlineStyle(e, root_inline);
    w->fRules.fNowrap = white_space == TOVA_STYLE_ENUM_NOWRAP || white_space == TOVA_STYLE_ENUM_PRE ? tova_true : tova_false;
    const bool fit = (options & TOVA_EDITOR_WRAP_FITTOWIDTH) != 0;
    if (fit) {
        w->fRules.fNowrap = tova_false;
        if (white_space == TOVA_STYLE_ENUM_PRE) w->fRules.fWordWrap = tova_false;
    }
    w->fFit = fit;
    w->fRootNowrap = w->fRules.fNowrap != 0;
    w->fEmergency = fit && (w->fRules.fWordWrap || w->fRules.fKinsoku);
    w->fRules.fPreserveSpaces = white_space == TOVA_STYLE_ENUM_PRE ? tova_true : tova_false;
    w->fFloatClearing = e->fPane && (e->fPane->fOptionWords[1] & TOVA_EDITOR_WRAP_FLOATCLEARING);
    w->fBase = measure ? tova_pix_nil : TPageEditor_AncestorOfType(e, paragraph, TOVA_EDITOR_TYPEID_FLOATBASE);
    TPageEditor_OffsetInFloatBase(e, paragraph, &w->fOriginX, &w->fOriginY);
    const int32_t width = TPageEditor_Read(e, paragraph, &TEditorParagraph::fWidth);
    w->fWidth = measure || width < 0 ? INT_MAX : width;
    // A page laid out wider than the handset's screen still reads line by line
    // within the screen, where its root context asks for it.
    w->fScreenWidth = 0;
    if (!measure && w->fWidth != INT_MAX && e->fPane && (e->fPane->fOptionWords[1] & TOVA_PANE_OPT1_SCREEN_FIT) &&
        e->fPageLayout && e->fContextRoot &&
        TPageEditor_AncestorOfType(e, paragraph, TOVA_EDITOR_TYPEID_CONTEXT) == e->fContextRoot &&
        e->fPageLayout->fViewWidth < w->fWidth)
        w->fScreenWidth = Max(e->fPageLayout->fViewWidth, 0);
    return true;
}

// A screen-fit line: the free interval cut to a screen's width at the
// paragraph's left, middle or right, as its block aligns its text.
void NarrowToScreen(Wrap* w)
{
    TPageEditor* e = w->fEditor;
    const tova_pix block = TTree_Parent(&e->fTree, w->fParagraph);
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, block);
    const int32_t align = box->fTextAlign;
    TPageEditor_UnlocateBlockBoxStyle(e, block);
    const int64_t W = w->fScreenWidth, R = w->fWidth;
    int64_t left = w->fLeft;
    const int64_t right = left + w->fAvailable;
    int64_t end = right;
    if (align == TOVA_STYLE_ENUM_CENTER || align == TOVA_STYLE_ENUM_X_CENTER) {
        left = std::max(left, (R - W) / 2);
        end = std::min((W + R) / 2, right);
    } else if (align == TOVA_STYLE_ENUM_RIGHT || align == TOVA_STYLE_ENUM_X_RIGHT) {
        left = std::max(left, R - W);
    } else {
        end = std::min(W, right);
    }
    w->fLeft = Saturated(left);
    w->fAvailable = Saturated(std::max<int64_t>(end - left, 0));
}

// The indent of the paragraph's first line: the block's text-indent when the
// paragraph begins its block.
int32_t FirstLineIndent(Wrap* w)
{
    TPageEditor* e = w->fEditor;
    if (TTree_Prev(&e->fTree, w->fParagraph)) return 0;
    const tova_pix block = TTree_Parent(&e->fTree, w->fParagraph);
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, block);
    int32_t indent = box->fTextIndent;
    TPageEditor_UnlocateBlockBoxStyle(e, block);
    const uint32_t options = e->fPane ? e->fPane->fOptionWords[1] : 0;
    if (options & TOVA_EDITOR_WRAP_NONEGATIVEINDENT) indent = Max(indent, 0);
    if (w->fFit && w->fWidth != INT_MAX) indent = Min(indent, w->fWidth / 2);
    return indent;
}

void TearDown(Wrap* w)
{
    TPixTable_Free(&w->fChains);
    TPixTable_Free(&w->fLineItems);
    if (w->fPath) tova_std_memory_free(w->fPath);
    w->fPath = nullptr;
    w->fPathCapacity = 0;
    if (w->fSource && w->fSource->fUnlockText) w->fSource->fUnlockText(w->fSource->fUser);
}

int32_t* ResumeWords(TPageEditor* e) { return e->fFormatCtx.fWrapState; }

}  // namespace linewrap

tova_pix TPageEditor_WrapResumeItem(TPageEditor* editor, tova_pix paragraph)
{
    const int32_t* resume = ResumeWords(editor);
    return tova_pix(resume[kResumeParagraph]) == paragraph ? tova_pix(resume[kResumeItem]) : tova_pix_nil;
}

void TPageEditor_SetTextSource(TPageEditor* editor, const TPageEditorTextSource* source)
{
    editor->fTextSource = source;
}

tova_pix TPageEditor_NextFlowItem(TPageEditor* editor, tova_pix item)
{
    TTree* tree = &editor->fTree;
    const int32_t type = TypeOf(editor, item);
    if (type == TOVA_EDITOR_TYPEID_PARAGRAPH || type == TOVA_EDITOR_TYPEID_TEXT) {
        const tova_pix first = TTree_FirstChild(tree, item);
        if (type == TOVA_EDITOR_TYPEID_PARAGRAPH && TypeOf(editor, first) == TOVA_EDITOR_TYPEID_TEXT)
            return TTree_FirstChild(tree, first);
        if (first) return first;
        if (type == TOVA_EDITOR_TYPEID_PARAGRAPH) return tova_pix_nil;
    }
    tova_pix at = item;
    tova_pix next = TTree_Next(tree, at);
    if (!next && (type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT || type == TOVA_EDITOR_TYPEID_LINEBGMARK ||
                  type == TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK) &&
        TypeOf(editor, TTree_Parent(tree, at)) == TOVA_EDITOR_TYPEID_TEXT) {
        at = TTree_Parent(tree, at);
        next = TTree_Next(tree, at);
    }
    if (TypeOf(editor, next) == TOVA_EDITOR_TYPEID_TEXT) return TTree_FirstChild(tree, next);
    return next;
}

tova_pix TPageEditor_PrevFlowItem(TPageEditor* editor, tova_pix item)
{
    TTree* tree = &editor->fTree;
    tova_pix at = item;
    tova_pix prev = TTree_Prev(tree, at);
    if (!prev && TypeOf(editor, TTree_Parent(tree, at)) == TOVA_EDITOR_TYPEID_TEXT) {
        at = TTree_Parent(tree, at);
        prev = TTree_Prev(tree, at);
    }
    if (TypeOf(editor, prev) == TOVA_EDITOR_TYPEID_TEXT) return TTree_LastChild(tree, prev);
    return prev;
}

void TPageEditor_ReleaseParagraphLines(TPageEditor* editor, tova_pix paragraph, int32_t mode)
{
    (void)mode;
    auto* p = TPageEditor_LockAs<TEditorParagraph>(editor, paragraph);
    const tova_pix lines = p->fLineRoot;
    p->fParaFlag &= ~uint32_t(TOVA_EDITOR_PARA_WRAPPED);
    TPageEditor_Unlock(editor, paragraph);
    if (!lines) return;
    tova_pix line;
    while ((line = TTree_FirstChild(&editor->fTree, lines))) {
        TPageEditor_UncountItem(editor, line);
        TTree_Remove(&editor->fTree, line);
    }
}

void TPageEditor_UnwrapForMeasure(TPageEditor* editor, tova_pix paragraph)
{
    TTree* tree = &editor->fTree;
    const TEditorParagraph p = TPageEditor_CopyOf<TEditorParagraph>(editor, paragraph);
    bool wrapped = (p.fParaFlag & TOVA_EDITOR_PARA_WRAPPED) || (p.fLineRoot && TTree_FirstChild(tree, p.fLineRoot));
    for (tova_pix child = TTree_FirstChild(tree, paragraph); child && !wrapped; child = TTree_Next(tree, child)) {
        const int32_t type = TypeOf(editor, child);
        const tova_pix fragment = type == TOVA_EDITOR_TYPEID_TEXT ? TTree_FirstChild(tree, child) : tova_pix_nil;
        wrapped = type == TOVA_EDITOR_TYPEID_LINEBGMARK || type == TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK ||
                  (fragment && TTree_Next(tree, fragment));
    }
    if (!wrapped) return;
    TPageEditor_UnwrapParagraph(editor, paragraph);
    TPageEditor_EditAs<TEditorParagraph>(editor, paragraph,
                                         [](TEditorParagraph* r) { r->fParaFlag &= ~uint32_t(TOVA_EDITOR_PARA_WRAPPED); });
}

void TPageEditor_UnwrapParagraph(TPageEditor* editor, tova_pix paragraph)
{
    TTree* tree = &editor->fTree;
    for (tova_pix child = TTree_FirstChild(tree, paragraph), next; child; child = next) {
        next = TTree_Next(tree, child);
        const int32_t type = TypeOf(editor, child);
        if (type == TOVA_EDITOR_TYPEID_LINEBGMARK || type == TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK) {
            TPageEditor_UncountItem(editor, child);
            TTree_Remove(tree, child);
            continue;
        }
        if (type == TOVA_EDITOR_TYPEID_OPENINLINE)
            TPageEditor_EditAs<TEditorOpenInline>(editor, child, [](TEditorOpenInline* m) { m->fBackgroundEnd = INT_MIN; });
        if (type == TOVA_EDITOR_TYPEID_CLOSEINLINE)
            TPageEditor_EditAs<TEditorCloseInline>(editor, child,
                                                   [](TEditorCloseInline* m) { m->fBackgroundStart = INT_MAX; });
        if (type != TOVA_EDITOR_TYPEID_TEXT) continue;
        // One fragment covers the whole text again.
        tova_pix fragment;
        while ((fragment = TTree_FirstChild(tree, child)) && TTree_Next(tree, fragment)) {
            TPageEditor_UncountItem(editor, fragment);
            TTree_Remove(tree, fragment);
        }
        const TEditorText t = TPageEditor_CopyOf<TEditorText>(editor, child);
        TPageEditor_EditAs<TEditorTextFragment>(editor, fragment, [&](TEditorTextFragment* f) {
            f->fStart = t.fStart;
            f->fLength = t.fLength;
            f->fLineY = INT_MIN;
        });
    }
    TPageEditor_EditAs<TEditorParagraph>(editor, paragraph,
                                         [](TEditorParagraph* p) { p->fParaFlag &= ~uint32_t(TOVA_EDITOR_PARA_BLANK_TAIL); });
    const tova_pix hangs = TPageEditor_Read(editor, paragraph, &TEditorParagraph::fOverhang);
    if (hangs)
        TPageEditor_EditAs<TPageEditorParaInfoEx>(editor, hangs, [](TPageEditorParaInfoEx* h) {
            h->fMaxLineOverhangHeight = h->fMaxLineUnderhangHeight = 0;
        });
    TPageEditor_ReleaseParagraphLines(editor, paragraph, 0);
    int32_t* resume = ResumeWords(editor);
    if (tova_pix(resume[kResumeParagraph]) == paragraph) resume[kResumeParagraph] = 0;
    if (editor->fRewrap.fParagraph == paragraph) editor->fRewrap = {};
}

namespace {

// One fragment for the rest of each text from `first` on: the first one's
// text from where it starts, every later text whole.
void JoinFragmentsFrom(TPageEditor* e, tova_pix first)
{
    TTree* tree = &e->fTree;
    for (tova_pix text = TTree_Parent(tree, first); text; text = TTree_Next(tree, text)) {
        if (TypeOf(e, text) != TOVA_EDITOR_TYPEID_TEXT) continue;
        const tova_pix kept = text == TTree_Parent(tree, first) ? first : TTree_FirstChild(tree, text);
        if (!kept) continue;
        while (const tova_pix extra = TTree_Next(tree, kept)) {
            TPageEditor_UncountItem(e, extra);
            TTree_Remove(tree, extra);
        }
        const TEditorText t = TPageEditor_CopyOf<TEditorText>(e, text);
        TPageEditor_EditAs<TEditorTextFragment>(e, kept, [&](TEditorTextFragment* f) {
            if (kept != first) f->fStart = t.fStart;
            f->fLength = t.fStart + t.fLength - f->fStart;
            f->fLineY = INT_MIN;
        });
    }
}

}  // namespace

tova_pix TPageEditor_LineHolding(TPageEditor* editor, tova_pix paragraph, tova_pix item)
{
    TTree* tree = &editor->fTree;
    const tova_pix root = TPageEditor_Read(editor, paragraph, &TEditorParagraph::fLineRoot);
    for (tova_pix l = root ? TTree_FirstChild(tree, root) : tova_pix_nil; l; l = TTree_Next(tree, l)) {
        const TEditorLineRecord r = TPageEditor_Read(editor, l, &TEditorLine::fLine);
        for (tova_pix at = r.fFirst; at; at = TPageEditor_NextFlowItem(editor, at)) {
            if (at == item) return l;
            if (at == r.fLast) break;
        }
    }
    return tova_pix_nil;
}

tova_bool TPageEditor_RewrapFromLine(TPageEditor* editor, tova_pix paragraph, tova_pix item, tova_bool may_narrow,
                                     int32_t* out_line_y)
{
    TTree* tree = &editor->fTree;
    const TEditorParagraph p = TPageEditor_CopyOf<TEditorParagraph>(editor, paragraph);
    const tova_pix waiting = editor->fRewrap.fParagraph;
    if ((waiting && waiting != paragraph) || !(p.fParaFlag & TOVA_EDITOR_PARA_WRAPPED) ||
        (p.fParaFlag & TOVA_EDITOR_PARA_HOLDS_FLOATS) || p.fWidth < 0 || !p.fLineRoot ||
        TypeOf(editor, item) != TOVA_EDITOR_TYPEID_TEXTFRAGMENT)
        return tova_false;
    tova_pix line = TPageEditor_LineHolding(editor, paragraph, item);
    if (line && may_narrow) line = TTree_Prev(tree, line);
    if (!line || line == TTree_FirstChild(tree, p.fLineRoot)) return tova_false;
    const TEditorLineRecord from = TPageEditor_Read(editor, line, &TEditorLine::fLine);
    // Plain text and line breaks only: every other item of a line carries what its line placed.
    if (TypeOf(editor, from.fFirst) != TOVA_EDITOR_TYPEID_TEXTFRAGMENT) return tova_false;
    for (tova_pix at = from.fFirst; at; at = TPageEditor_NextFlowItem(editor, at)) {
        const int32_t type = TypeOf(editor, at);
        if (type != TOVA_EDITOR_TYPEID_TEXTFRAGMENT && type != TOVA_EDITOR_TYPEID_LINEBREAK) return tova_false;
    }
    while (const tova_pix gone = TTree_Next(tree, line)) {
        TPageEditor_UncountItem(editor, gone);
        TTree_Remove(tree, gone);
    }
    TPageEditor_UncountItem(editor, line);
    TTree_Remove(tree, line);
    JoinFragmentsFrom(editor, from.fFirst);
    TPageEditor_EditAs<TEditorParagraph>(editor, paragraph, [](TEditorParagraph* r) {
        r->fParaFlag &= ~uint32_t(TOVA_EDITOR_PARA_WRAPPED | TOVA_EDITOR_PARA_BLANK_TAIL);
    });
    editor->fRewrap = {paragraph, from.fFirst, from.fY, p.fWidth};
    *out_line_y = from.fY;
    return tova_true;
}

tova_bool TPageEditor_WrapParagraph(TPageEditor* editor, tova_pix paragraph, TPageEditorWrapRequest* request)
{
    Wrap w;
    if (!SetUp(editor, paragraph, &w, false)) return tova_false;
    request->fSuspended = tova_false;
    const TEditorParagraph held = TPageEditor_CopyOf<TEditorParagraph>(editor, paragraph);
    const int32_t paragraph_y = held.fY == INT_MIN ? 0 : held.fY;
    request->fTop = request->fBottom = paragraph_y;
    int32_t* resume = ResumeWords(editor);
    const bool resuming = request->fBudget >= 0 && tova_pix(resume[kResumeParagraph]) == paragraph;
    // A changed line goes on from there while the paragraph has the width its lines before were made for.
    const auto changed = editor->fRewrap;
    const bool rewrap = !resuming && changed.fParagraph == paragraph && changed.fWidth == held.fWidth;
    if (changed.fParagraph == paragraph) editor->fRewrap = {};
    // An automatic width was overwritten by the lines made so far: the lines still to come
    // are free of it, and the paragraph ends as wide as all its lines.
    int32_t own_width = held.fWidth;
    int32_t smallest_left = INT_MAX;
    if (resuming) {
        own_width = resume[kResumeWidth];
        w.fWidth = own_width < 0 ? INT_MAX : own_width;
        w.fWidestLine = resume[kResumeWidest];
        w.fFloatRight = resume[kResumeFloatRight];
        smallest_left = resume[kResumeLeft];
    }
    if (resuming || rewrap) {
        w.fItem = resuming ? tova_pix(resume[kResumeItem]) : changed.fItem;
        w.fLineY = resuming ? resume[kResumeY] : changed.fY;
        // The lines made before keep what hangs above them in the paragraph's record.
        if (held.fOverhang)
            request->fTop -= TPageEditor_CopyOf<TPageEditorParaInfoEx>(editor, held.fOverhang).fMaxLineUnderhangHeight;
    } else {
        TPageEditor_UnwrapParagraph(editor, paragraph);
        w.fItem = TPageEditor_NextFlowItem(editor, paragraph);
    }
    const tova_pix first_item = TPageEditor_NextFlowItem(editor, paragraph);
    const int32_t first_indent = FirstLineIndent(&w);
    // Lines kept from before (resumed or re-wrapped from a line on) say how the last of them ended.
    if (const tova_pix kept = held.fLineRoot ? TTree_LastChild(&editor->fTree, held.fLineRoot) : tova_pix_nil)
        w.fAfterWrap = !(TPageEditor_Read(editor, kept, &TEditorLine::fLine).fFlags & TOVA_EDITOR_LINE_FORCED);
    resume[kResumeParagraph] = 0;
    const uint32_t started = tovaGetTickCountPeer();
    const auto suspend = [&](tova_pix item) {
        resume[kResumeParagraph] = int32_t(paragraph);
        resume[kResumeItem] = int32_t(item);
        resume[kResumeY] = w.fLineY;
        resume[kResumeWidth] = own_width;
        resume[kResumeWidest] = w.fWidestLine;
        resume[kResumeFloatRight] = w.fFloatRight;
        resume[kResumeLeft] = smallest_left;
        request->fSuspended = tova_true;
    };
    bool ok = true;
    int32_t moved = 0;
    bool refilled_anywhere = false;
    bool blank_tail = false;
    while (w.fItem) {
        LineSpace(&w);
        if (w.fScreenWidth > 0) NarrowToScreen(&w);
        const tova_pix line_start = w.fItem;
        const bool exhausted = FillLine(&w, line_start == first_item ? first_indent : 0);
        if (w.fNoRoom) {
            ok = false;
            break;
        }
        if (w.fRefill) {
            w.fRefill = false;
            w.fItem = line_start;
            continue;
        }
        if (exhausted && request->fBudget >= 0 &&
            !(TPageEditor_Read(editor, paragraph, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_CLOSED) &&
            !(editor->fEditorFlag & TOVA_EDITOR_PAGEFINISHED)) {
            // The last line stays open for content that comes later.
            suspend(line_start);
            break;
        }
        // Spaces and empty inline edges left at the end of the flow make no line: the
        // whitespace between blocks then takes no room and lets their margins meet.
        if (exhausted && !w.fHasContent && !w.fForced) {
            PlaceBlankTail(&w, line_start);
            blank_tail = true;
            break;
        }
        // A line too wide beside floats moves down to where they leave room.
        if (!exhausted || w.fBreakPen > w.fAvailable) {
            int32_t l = 0, r = 0;
            // A line already a whole screen wide gains nothing lower down.
            const bool whole_screen = w.fScreenWidth > 0 && w.fAvailable == w.fScreenWidth;
            const int32_t down = w.fBase && w.fBreakPen > w.fAvailable && moved < 64 && !whole_screen
                                     ? TPageEditor_NextBandChange(editor, w.fBase, Saturated(int64_t(w.fOriginY) + w.fLineY), 0,
                                                                  INT_MAX, &l, &r)
                                     : 0;
            if (down > 0) {
                w.fLineY = Saturated(int64_t(w.fLineY) + down);
                w.fItem = line_start;
                ++moved;
                continue;
            }
            // Once per line an overlong word may break between any two characters.
            if (w.fBreakPen > w.fAvailable && w.fEmergency && !refilled_anywhere) {
                refilled_anywhere = true;
                w.fRules.fBreakAnywhere = tova_true;
                w.fItem = line_start;
                continue;
            }
        }
        // Under float clearing a line with text stands below every float beside it.
        if (w.fFloatClearing && w.fHasText && w.fBase) {
            const int32_t down =
                TPageEditor_Clearance(editor, w.fBase, Saturated(int64_t(w.fOriginY) + w.fLineY), TOVA_STYLE_ENUM_BOTH);
            if (down > 0) {
                w.fLineY = Saturated(int64_t(w.fLineY) + down);
                w.fItem = line_start;
                continue;
            }
        }
        moved = 0;
        refilled_anywhere = false;
        tova_pix next = tova_pix_nil;
        if (!CloseLine(&w, &next, exhausted)) {
            ok = false;
            break;
        }
        smallest_left = Min(smallest_left, w.fLeft);
        w.fAfterWrap = !w.fForced;
        if (!TPageEditor_RaiseParagraphLineHangs(editor, paragraph, w.fHangAbove, w.fHangBelow)) {
            ok = false;
            break;
        }
        request->fTop = Min(request->fTop, Saturated(int64_t(paragraph_y) + w.fLineY - w.fHangAbove));
        request->fBottom =
            Max(request->fBottom, Saturated(int64_t(paragraph_y) + w.fLineY + w.fLineHeight + w.fHangBelow));
        w.fLineY = Saturated(int64_t(w.fLineY) + w.fLineHeight);
        // A line break that clears floats moves the next line below them.
        if (w.fBase && TypeOf(editor, w.fBreakItem) == TOVA_EDITOR_TYPEID_LINEBREAK) {
            const int32_t clear = TPageEditor_Read(editor, w.fBreakItem, &TEditorLineBreak::fClear);
            w.fLineY = Saturated(int64_t(w.fLineY) + TPageEditor_Clearance(editor, w.fBase, Saturated(int64_t(w.fOriginY) + w.fLineY), clear));
        }
        if (exhausted || !next) break;
        w.fItem = next;
        if (request->fBudget >= 0 && int32_t(tovaGetTickCountPeer() - started) >= request->fBudget) {
            // Every call makes at least one line: the next begins where this one ended.
            // The slice ran out of time with lines left: the next step makes them.
            suspend(next);
            editor->fSliceOutOfTime = tova_true;
            break;
        }
    }
    // A paragraph wrapped whole ends, under float clearing, below all floats.
    if (ok && w.fFloatClearing && w.fBase && !request->fSuspended)
        w.fLineY = Saturated(int64_t(w.fLineY) +
                             TPageEditor_Clearance(editor, w.fBase, Saturated(int64_t(w.fOriginY) + w.fLineY), TOVA_STYLE_ENUM_BOTH));
    // An outside marker stands left of its line, out of the paragraph's box:
    // the lines' ink reaches as far as it does.
    if (first_item && TypeOf(editor, first_item) == TOVA_EDITOR_TYPEID_MARKER) {
        const TEditorMarker m = TPageEditor_CopyOf<TEditorMarker>(editor, first_item);
        if (m.fRect.fWidth > 0) smallest_left = Min(smallest_left, m.fRect.fX);
    }
    const int32_t x = TPageEditor_Read(editor, paragraph, &TEditorParagraph::fX);
    request->fLeft = Saturated(int64_t(x) + (smallest_left == INT_MAX ? 0 : smallest_left));
    request->fRight = Saturated(int64_t(x) + w.fWidestLine);
    TPageEditor_EditAs<TEditorParagraph>(editor, paragraph, [&](TEditorParagraph* p) {
        p->fHeight = w.fLineY;
        if (own_width < 0) p->fWidth = Max(w.fWidestLine, w.fFloatRight);
        if (!request->fSuspended) p->fParaFlag |= TOVA_EDITOR_PARA_WRAPPED;
        if (blank_tail) p->fParaFlag |= TOVA_EDITOR_PARA_BLANK_TAIL;
    });
    TPageEditor_RecordInlineAreas(editor, paragraph);
    TearDown(&w);
    return ok ? tova_true : tova_false;
}

tova_bool TPageEditor_MeasureParagraphWidths(TPageEditor* editor, tova_pix paragraph, int32_t* out_smallest,
                                             int32_t* out_minimum, int32_t* out_maximum, int32_t* out_sum)
{
    Wrap w;
    if (!SetUp(editor, paragraph, &w, true)) return tova_false;
    w.fAvailable = INT_MAX;
    w.fItem = TPageEditor_NextFlowItem(editor, paragraph);
    int32_t indent = FirstLineIndent(&w);
    // The older handsets measure a line with the space it ends in, and add
    // every line's width to the sum.
    const bool trailing = TPageEditor_OlderLineRule(editor, TOVA_EDITOR_OLDER_MEASURE_TRAILING);
    while (w.fItem) {
        const bool exhausted = FillLine(&w, indent);
        indent = 0;
        const int32_t line = trailing ? w.fBreakPen : w.fBreakPen - w.fTailWidth;
        w.fWidestLine = Max(w.fWidestLine, line);
        if (line > 0 || trailing) w.fLineSum += line;
        if (exhausted) break;
        // The next line starts after the forced break.
        if (TypeOf(editor, w.fBreakItem) == TOVA_EDITOR_TYPEID_TEXTFRAGMENT) {
            const int32_t length = TPageEditor_Read(editor, w.fBreakItem, &TEditorTextFragment::fLength);
            const int32_t cut = NextLineOffset(&w, length);
            w.fItem = w.fBreakItem;
            w.fResumeOffset = cut;
            if (cut >= length) {
                w.fItem = TPageEditor_NextFlowItem(editor, w.fBreakItem);
                w.fResumeOffset = 0;
            }
        } else {
            w.fItem = TPageEditor_NextFlowItem(editor, w.fBreakItem);
            w.fResumeOffset = 0;
        }
    }
    // Floats stand beside the lines: the narrowest takes the widest float, the widest all of them.
    // A negative indent draws the first line back, but no line is narrower than its longest word.
    const int32_t minimum = Max(w.fLongestWord, w.fWidestFloat);
    const int64_t widest = int64_t(w.fWidestLine) + w.fFloatSum, maximum = widest > minimum ? widest : minimum;
    const int64_t sum = w.fLineSum + w.fFloatSum;
    if (out_smallest) *out_smallest = Min(w.fTallestText, minimum);
    if (out_minimum) *out_minimum = minimum;
    if (out_maximum) *out_maximum = int32_t(maximum > INT32_MAX ? INT32_MAX : maximum);
    if (out_sum) *out_sum = int32_t(sum > INT32_MAX ? INT32_MAX : sum);
    TearDown(&w);
    return tova_true;
}
