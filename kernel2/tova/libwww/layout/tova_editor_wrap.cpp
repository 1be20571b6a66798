// Line breaking: the walk over one line's items that keeps the last place
// where the line may end (the break candidate) and stops when the next unit
// no longer fits or a forced break comes.
#include "tova/libwww/layout/tova_editor_wrap.h"

#include "tova/libtova/i18n/tova_charset_japanese.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_depot_image.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_inline.h"
#include "tova/libwww/layout/tova_editor_wrap_private.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tova2 {

// Gives the byte length of the character at p, which must point to at least one readable byte
// because *p is read before remaining is looked at. The result never exceeds remaining, so a
// character cut off at the end of a fragment cannot carry the caller past it. It can be 0 when the
// codec recognises nothing, and callers have to handle that or their walk would stand still.
int32_t TPageEditor_CharLength(int32_t in_charset, const char* p, int32_t remaining)
{
    const TCharSetInfo* info = CharSetInfo_IDToInfo(in_charset);
    const uint8_t byte = uint8_t(*p);
    // The shortcut for bytes below 0x80 holds just for sets where such a byte stands for itself.
    // In a set flagged as not ASCII transparent a low byte may be part of a longer unit, so it
    // goes on to the mask and codec tests.
    const bool wide_unit = (info->fFlags & TOVA_CHARSET_FLAG_NOT_ASCII_TRANSPARENT) != 0;
    if (!wide_unit && byte < 0x80)
        return 1;
    // The first mask tests the lead byte and the second the trail byte. Both must match, and
    // remaining must be at least 2 before p[1] may be read.
    if (remaining >= 2 && info->fMasks != nullptr && (CharSet_ByteClass(byte) & info->fMasks[0]) != 0 &&
        (CharSet_ByteClass(uint8_t(p[1])) & info->fMasks[1]) != 0)
        return 2;
    const TCharSetCodec* codec = CharSet_IDToCodec(in_charset);
    if (codec == nullptr || codec->fLength == nullptr)
        return 1;
    int32_t kind = 0;
    // The sign of the codec's answer is dropped here, so just the magnitude counts as the length.
    const int32_t length = std::abs(codec->fLength(p, remaining, &kind));
    return std::min(length, remaining);
}

// Answers 0 for a missing depot, font or text and for an empty or negative length, so callers can
// add the result without testing first. Letter and word spacing are not part of this width;
// MeasureWord and the cached space width add them.
int32_t TPageEditor_TextWidth(TPageEditor* self, uint32_t in_font, const char* in_text, int32_t in_length)
{
    if (self->fPageDepot == nullptr || in_font == 0 || in_text == nullptr || in_length <= 0)
        return 0;
    const int32_t charset = self->fDocument != nullptr ? self->fDocument->fCharSet : TOVA_CHARSET_US_ASCII;
    TPageMultiByteRule rule;
    TPageDepot_CharSetRule(charset, &rule);
    return TPageDepot_FontTextWidth(self->fPageDepot, in_font, in_text, in_length, charset, &rule);
}

namespace {

constexpr int32_t kSideLeft = 2;

bool FitsIntoPane(const TPageEditor* self)
{
    return self->fPane != nullptr && (self->fPane->fSettings.fFlagA & TOVA_SETTINGS_FIT) != 0;
}

// Asked before each stop that is caused by width. With wrapping off, candidates are still recorded
// but overflow does not end the line; newlines, line breaks and placed floats still do.
bool MayBreak(const TEditorWrapState* st) { return st->fNoWrap == 0; }

uint32_t TypeOf(const void* in_record)
{
    return TEditorItem_TypeRecord(static_cast<const TEditorItemHeader*>(in_record)->fType)->fID;
}

int32_t Edge(const TEditorInlineStyle& style, int32_t side)
{
    return style.fMargin[side] + style.fBorderWidth[side] + style.fPadding[side];
}

// The fragment being wrapped: where its bytes begin and end in the page text.
const char* FragmentStart(TPageEditor* self, const TEditorWrapState* st)
{
    // The item is read anew on each call because TrimTextHead can move fOffset during the walk; a
    // start pointer kept from before a trim would give wrong offsets.
    return st->fText + ReadItem<TEditorFragmentItem>(self, st->fItem).fOffset;
}
const char* FragmentEnd(TPageEditor* self, const TEditorWrapState* st)
{
    const TEditorFragmentItem frag = ReadItem<TEditorFragmentItem>(self, st->fItem);
    return st->fText + frag.fOffset + frag.fLength;
}

int32_t OffsetIn(TPageEditor* self, const TEditorWrapState* st, const char* in_pos)
{
    // Break offsets count from the fragment's current start, not from the page text. With fOffset
    // 42, the byte at page position 45 has offset 3.
    return int32_t(in_pos - FragmentStart(self, st));
}

int32_t CharLength(const TEditorWrapState* st, const char* p, int32_t remaining)
{
    return TPageEditor_CharLength(st->fCharSet, p, remaining);
}

// Counts all control bytes and 127 as spaces. A newline also matches, but WrapSingleChar has dealt
// with it before it asks here.
bool IsSpace(uint8_t byte) { return byte <= 32 || byte == 127; }

// The wrap class of a character by the Japanese rules, else `in_class`.
int32_t JapaneseClass(const TEditorWrapState* st, uint8_t lead, uint8_t byte, int32_t in_class)
{
    // Break-anywhere text skips these rules as well, since a character held back from a line's
    // start or end would contradict a break at each place.
    if (st->fKinsoku == 0 || st->fBreakAnywhere != 0 || CharSetInfo_GetLangSet(st->fCharSet) != TOVA_I18N_LANGSET_JAPANESE)
        return in_class;
    switch (SJIS_LineBreakClass(lead, byte)) {
    case TOVA_LINEBREAK_NOT_AT_START: return TOVA_EDITOR_WRAPCLASS_CLOSING;
    case TOVA_LINEBREAK_NOT_AT_END: return TOVA_EDITOR_WRAPCLASS_OPENING;
    default: return in_class;
    }
}

// The possible actions: kTrim records no break and drops skipped bytes at a fragment's head,
// kBreak offers a break before the character, kLetters leaves it to the break-anywhere and
// word-wrap settings, and kNone keeps the character joined to what precedes it.
enum : char { kNone = '-', kTrim = 't', kBreak = 'b', kLetters = 'l' };

// What comes before a character of class LETTER, WIDE, OPENING or CLOSING
// (rows) after one of the classes LINESTART to INLINECLOSE (columns).
char BreakAction(int32_t in_class, int32_t in_prev)
{
    // Each row holds nine actions, one for each previous class, plus the terminating zero. A class
    // added to or moved within the range needs its column changed in all four rows. For example,
    // the first column is t in each row, so no break is offered at a line's start, and the last is
    // b, so one is offered after a closing inline edge.
    static constexpr const char kRows[4][10] = {"ttlb-bb-b", "ttbb-bb-b", "ttbbbbb-b", "tt---bb-b"};
    const int32_t row = in_class == TOVA_EDITOR_WRAPCLASS_LETTER    ? 0
                        : in_class == TOVA_EDITOR_WRAPCLASS_WIDE    ? 1
                        : in_class == TOVA_EDITOR_WRAPCLASS_OPENING ? 2
                                                                    : 3;
    return in_prev >= 0 && in_prev <= TOVA_EDITOR_WRAPCLASS_INLINECLOSE ? kRows[row][in_prev] : char(kNone);
}

// Steps 5 to 7 of a character: the word it belongs to and the break before it.
int32_t PlaceCharacter(TPageEditor* self, TEditorWrapState* st, const char* in_pos, int32_t in_class)
{
    // The word must have a head before the action runs. BreakAt measures from the head to in_pos,
    // which adds no text width when the word begins at this very character, and then starts the
    // next word here.
    if (st->fWordHead == nullptr) {
        st->fWordHead = in_pos;
        st->fWordChars = 0;
    }
    switch (BreakAction(in_class, st->fPrevClass)) {
    case kTrim:
        if (st->fIsTextHead != 0)
            TPageEditor_TrimTextHead(self, st, in_pos);
        break;
    case kBreak:
        if (TPageEditor_BreakAt(self, st, in_pos, in_pos, 0) != 0)
            return 1;
        break;
    // Between letters a break is offered when break-anywhere is on, when fWordWrap is zero, or
    // when preformatted text is fitted to the pane. Otherwise the letter just extends the current
    // word.
    case kLetters:
        if (st->fBreakAnywhere != 0) {
            const int32_t full = TPageEditor_BreakAt(self, st, in_pos, in_pos, 0);
            // Recording a candidate clears fBreakAnywhere, so it is set again here. Without this
            // the text would break at the first letter and no longer at the letters after it.
            st->fBreakAnywhere = 1;
            if (full != 0)
                return 1;
        } else if (st->fWordWrap == 0 || (FitsIntoPane(self) && st->fPre != 0)) {
            if (TPageEditor_BreakAt(self, st, in_pos, in_pos, 0) != 0)
                return 1;
        }
        break;
    default: break;
    }
    // Counted after a possible break, because BreakAt resets the count to 0 and this character
    // belongs to the word that starts behind the break.
    st->fWordChars += 1;
    st->fPrevClass = in_class;
    st->fIsTextHead = 0;
    return 0;
}

bool HasCandidate(const TEditorWrapState* st) { return st->fPrevBreakablePix != tova_pix_nil; }

bool HasPrevSibling(TPageEditor* self, tova_pix in_pix) { return TTree_Prev(&self->fTree, in_pix) != tova_pix_nil; }

// The line is full because of its width.
int32_t Wrapped(TEditorWrapState* st)
{
    // The flag outlives this line, since FillLine does not reset it. WrapLineBreak reads it on the
    // next line to swallow a break that would merely add an empty line.
    st->fWrapped = 1;
    return 1;
}

// The line ends before the item looked at, `in_width` wide.
int32_t EndBeforeItem(TEditorWrapState* st, int32_t in_width)
{
    // Replaces an earlier candidate. LineLastItem later steps back from this item to its previous
    // sibling to find the line's last item, which is why callers look for a previous sibling
    // first.
    TPageEditor_SetBreakCandidate(st, 0, TOVA_EDITOR_BREAK_BEFOREITEM, in_width);
    return Wrapped(st);
}

// Objects, inline blocks and non-zero inline edges of width W; `place`
// stores the unit's x; the class it leaves behind is `in_class_after`.
template <typename Place>
int32_t WrapBox(TPageEditor* self, TEditorWrapState* st, int32_t in_width, int32_t in_class_after, Place place)
{
    // The x where the box would begin: the width up to the last candidate plus the unit still
    // pending behind it.
    const int32_t a = st->fLineWidth + st->fPendingWidth;
    if (st->fMeasure != 0)
        st->fMinWidth = std::max(st->fMinWidth, st->fPendingWidth);
    if (MayBreak(st)) {
        // What precedes the box is already too wide, so the box is not the cause. The line goes
        // back to its last candidate and ends before this item just when there is none.
        if (a > st->fAvailWidth) {
            if (HasCandidate(st))
                return Wrapped(st);
            if (HasPrevSibling(self, st->fItem))
                return EndBeforeItem(st, a);
        } else if (a + in_width > st->fAvailWidth) {
            // The preceding content fits but the box does not. With fLineWidth 80, fPendingWidth
            // 15 and 100 available, a is 95; a box of 10 would reach 105, so after a letter the
            // line ends before the box with width 95.
            const int32_t prev = st->fPrevClass;
            if (prev == TOVA_EDITOR_WRAPCLASS_LINESTART || prev == TOVA_EDITOR_WRAPCLASS_OPENING ||
                prev == TOVA_EDITOR_WRAPCLASS_INLINEOPEN) {
                // Glued to what precedes: without an earlier place to end, the
                // line ends right after it.
                if (!HasCandidate(st)) {
                    // The box stays on this line although it overflows, because it cannot be
                    // parted from what precedes it and no earlier break exists. It therefore needs
                    // its x now. With an earlier candidate it is left unplaced, as it will be met
                    // again on the next line.
                    TPageEditor_SetBreakCandidate(st, 0, TOVA_EDITOR_BREAK_AFTERITEM, a + in_width);
                    place(a);
                }
                return Wrapped(st);
            }
            if (HasPrevSibling(self, st->fItem))
                return EndBeforeItem(st, a);
        }
    }
    place(a);
    // After an opening character or opening edge the box joins the pending unit and offers no
    // break behind it. In the other case the candidate takes in both the pending width and the
    // box, so the pending width has to be cleared or it would count twice.
    if (st->fPrevClass == TOVA_EDITOR_WRAPCLASS_OPENING || st->fPrevClass == TOVA_EDITOR_WRAPCLASS_INLINEOPEN) {
        st->fPendingWidth += in_width;
    } else {
        if (st->fMeasure != 0)
            st->fMinWidth = std::max(st->fMinWidth, in_width);
        TPageEditor_SetBreakCandidate(st, 0, TOVA_EDITOR_BREAK_AFTERITEM, a + in_width);
        st->fPendingWidth = 0;
    }
    st->fPrevClass = in_class_after;
    return 0;
}

// The candidate "after this item" that a float or marker leaves when
// something precedes it on the line.
void BreakAfterWhenPreceded(TEditorWrapState* st)
{
    // At the line's start the class is left as LINESTART, so spaces that follow the float or
    // marker still collapse.
    if (st->fPrevClass == TOVA_EDITOR_WRAPCLASS_LINESTART)
        return;
    TPageEditor_SetBreakCandidate(st, 0, TOVA_EDITOR_BREAK_AFTERITEM, st->fLineWidth + st->fPendingWidth);
    st->fPendingWidth = 0;
    st->fPrevClass = TOVA_EDITOR_WRAPCLASS_OBJECT;
}

tova_pix LastFragment(TPageEditor* self, tova_pix in_pix)
{
    if (IsType(self, in_pix, TOVA_EDITOR_TYPEID_TEXT)) {
        // A line's last item has to be a fragment where text is concerned, so a TEXT item is
        // replaced by its last child. A TEXT item without children stands for itself.
        const tova_pix last = TTree_LastChild(&self->fTree, in_pix);
        return last != tova_pix_nil ? last : in_pix;
    }
    return in_pix;
}

// Fills the words of an item as FillLine asks before its handler runs.
void PrepareObject(TPageEditor* self, TEditorWrapState* st, uint32_t in_type)
{
    if (in_type == TOVA_EDITOR_TYPEID_IMAGE) {
        const uint32_t image = ReadItem<TEditorImageItem>(self, st->fItem).fPageImage;
        if (image != 0)
            TPageImage_MarkShown(self->fPageDepot, image);
    }
    // Measuring leaves the object's placement alone, while formatting first unplaces it and then
    // lays it out. The edges are set after either branch and before WrapObject reads the width
    // from the item.
    if (st->fMeasure != 0) {
        TPageEditor_MeasureObject(self, st->fItem);
    } else {
        TPageEditor_UnplaceObject(self, st);
        TPageEditor_LayoutObject(self, st->fItem);
    }
    TPageEditor_SetReplacedEdges(self, st->fItem);
}

void PrepareInlineBlock(TPageEditor* self, TEditorWrapState* st)
{
    const TEditorInlineBlockMarkItem mark = ReadItem<TEditorInlineBlockMarkItem>(self, st->fItem);
    const tova_pix inline_pix = tova_pix(mark.fWords[TOVA_EDITOR_MARK_INLINE_WORD]);
    // The inline block is laid out before its style is read below, so the words of the mark are
    // filled from the finished layout. In a measuring pass the width comes from the mark's own
    // measured word instead. Negative sizes become 0.
    if (st->fMeasure == 0 && inline_pix != tova_pix_nil)
        TPageEditor_LayoutInlineBlock(self, ReadItem<TEditorInlineItem>(self, inline_pix).fElement);
    const TEditorInlineStyle style = WrapInlineStyle(self, inline_pix);
    EditItem<TEditorInlineBlockMarkItem>(self, st->fItem, [&](TEditorInlineBlockMarkItem* r) {
        r->fWords[TOVA_EDITOR_MARK_WIDTH_WORD] =
            st->fMeasure != 0 ? r->fWords[TOVA_EDITOR_MARK_MEASURED_WIDTH_WORD] : std::max(style.fWidth, 0);
        r->fWords[TOVA_EDITOR_MARK_HEIGHT_WORD] = std::max(style.fHeight, 0);
    });
}

void PrepareInlineEdge(TPageEditor* self, TEditorWrapState* st, uint32_t in_type)
{
    const bool open = in_type == TOVA_EDITOR_TYPEID_OPENINLINE;
    const tova_pix inline_pix = open ? ReadItem<TEditorOpenInlineItem>(self, st->fItem).fInline
                                     : ReadItem<TEditorCloseInlineItem>(self, st->fItem).fInline;
    if (open && inline_pix != tova_pix_nil)
        TPageEditor_LayoutInlineBox(self, inline_pix);
    const TEditorInlineStyle style = WrapInlineStyle(self, inline_pix);
    // A closing edge takes the letter and word spacing of the parent inline, because the text
    // after it belongs to the parent again. An opening edge takes the spacing of the inline it
    // opens.
    const tova_pix spacing_pix = open || inline_pix == tova_pix_nil ? inline_pix : TTree_Parent(&self->fTree, inline_pix);
    const TEditorInlineStyle spacing = open ? style : WrapInlineStyle(self, spacing_pix);
    st->fLetterSpacing = spacing.fLetterSpacing;
    st->fWordSpacing = spacing.fWordSpacing;
    // An opening edge is as wide as the left margin, border and padding together, a closing edge
    // as the right ones. A margin of 2, a border of 1 and a padding of 4 give 7.
    const int32_t edge = Edge(style, open ? TOVA_STYLE_LEFT : TOVA_STYLE_RIGHT);
    const int32_t height = Edge(style, TOVA_STYLE_TOP) + Edge(style, TOVA_STYLE_BOTTOM) + style.fAscent + style.fDescent;
    // OPENINLINE and CLOSEINLINE share the layout of their words up to fRect.
    EditItem<TEditorCloseInlineItem>(self, st->fItem, [&](TEditorCloseInlineItem* r) {
        r->fRect[2] = edge;
        r->fRect[3] = height;
    });
}

}  // namespace

TEditorLine TPageEditor_ReadLine(TPageEditor* self, tova_pix in_line_pix)
{
    TEditorLine line;
    const TEditorLineItem item = ReadItem<TEditorLineItem>(self, in_line_pix);
    // The line record is kept as raw words inside the item and copied out by bytes. This check
    // stops the build if TEditorLine outgrows those words, where the copy would read past them.
    static_assert(sizeof(TEditorLine) <= sizeof(item.fWords));
    std::memcpy(&line, item.fWords, sizeof(line));
    return line;
}

// ---- The walk --------------------------------------------------------------------------

int32_t TPageEditor_FillLine(TPageEditor* self, TEditorWrapState* in_state)
{
    // Expects fItem, the text, the start width and the available width to be set by the caller.
    // Returns 1 when the paragraph ends on this line and 0 when the line stops earlier, be it
    // through width, a forced break or a freshly placed float. After a 0, the candidate fields
    // tell where the line ends; fItem may already lie beyond that place.
    TEditorWrapState* st = in_state;
    st->fLineWidth = st->fStartWidth;
    st->fPrevClass = TOVA_EDITOR_WRAPCLASS_LINESTART;
    st->fPendingWidth = 0;
    st->fClear = TOVA_STYLE_ENUM_NONE;
    st->fPrevBreakablePix = tova_pix_nil;
    st->fStopType = -1;
    st->fStartItem = st->fItem;
    // Just the fields of a single line are reset. The minimum width, the float sums and fWrapped
    // are left as they are, because they carry over from one line to the next.
    st->fFloatPlaced = st->fFloatRight = st->fOutsideMarker = 0;
    while (st->fItem != tova_pix_nil) {
        // The record stays locked while the handler runs, since SetBreakCandidate takes the item's
        // type from it. The handlers leave fItem unchanged, so the unlock below releases the same
        // item.
        st->fItemRec = TTree_LockItem(&self->fTree, st->fItem);
        const uint32_t type = TypeOf(st->fItemRec);
        int32_t full = 0;
        switch (type) {
        case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: full = TPageEditor_WrapTextFragment(self, st); break;
        case TOVA_EDITOR_TYPEID_IFRAME:
        case TOVA_EDITOR_TYPEID_IMAGE:
        case TOVA_EDITOR_TYPEID_INPUT:
        case TOVA_EDITOR_TYPEID_EMBED:
            PrepareObject(self, st, type);
            full = TPageEditor_WrapObject(self, st);
            break;
        case TOVA_EDITOR_TYPEID_INLINEBLOCKMARK:
            PrepareInlineBlock(self, st);
            full = TPageEditor_WrapObject(self, st);
            break;
        case TOVA_EDITOR_TYPEID_FLOATMARK: full = TPageEditor_WrapFloatMark(self, st); break;
        case TOVA_EDITOR_TYPEID_ABSOLUTEMARK: TPageEditor_WrapAbsoluteMark(self, st); break;
        case TOVA_EDITOR_TYPEID_LINEBREAK: full = TPageEditor_WrapLineBreak(self, st); break;
        case TOVA_EDITOR_TYPEID_OPENINLINE:
        case TOVA_EDITOR_TYPEID_CLOSEINLINE:
            PrepareInlineEdge(self, st, type);
            full = TPageEditor_WrapInlineEdge(self, st);
            break;
        case TOVA_EDITOR_TYPEID_IMAGEMARKER: {
            const uint32_t image = ReadItem<TEditorImageMarkerItem>(self, st->fItem).fPageImage;
            if (image != 0)
                TPageImage_MarkShown(self->fPageDepot, image);
            TPageEditor_LayoutMarkerImage(self, st->fItem);
            full = TPageEditor_WrapListMarker(self, st);
            break;
        }
        case TOVA_EDITOR_TYPEID_SYMBOLMARKER: full = TPageEditor_WrapListMarker(self, st); break;
        default: break;
        }
        TTree_UnlockItem(&self->fTree, st->fItem);
        st->fItemRec = nullptr;
        if (full != 0) {
            st->fStopType = int32_t(type);
            return 0;
        }
        // A fragment steps on from its TEXT parent, so its sibling fragments are not visited by
        // this walk. NextLineItem differs here: it goes to the sibling fragments first.
        tova_pix from = st->fItem;
        if (type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT)
            from = TTree_Parent(&self->fTree, from);
        tova_pix next = TTree_Next(&self->fTree, from);
        if (IsType(self, next, TOVA_EDITOR_TYPEID_TEXT))
            next = TTree_FirstChild(&self->fTree, next);
        // Kept for WrapParagraphEnd, which needs to know whether the last item walked was text. It
        // stays -1 when the paragraph has no items.
        st->fStopType = int32_t(type);
        st->fItem = next;
    }
    return TPageEditor_WrapParagraphEnd(self, st) != 0 ? 0 : 1;
}

int32_t TPageEditor_WrapTextFragment(TPageEditor* self, TEditorWrapState* in_state)
{
    TEditorWrapState* st = in_state;
    const tova_pix text = TTree_Parent(&self->fTree, st->fItem);
    if (text != st->fCurText) {
        const TEditorTextItem record = ReadItem<TEditorTextItem>(self, text);
        st->fCurText = text;
        st->fTextVariant = int32_t(TEditorItem_TypeRecord(record.fHeader.fType)->fVariantFlag);
        // The font, its metrics and the space width are looked up again just when the text belongs
        // to another inline, because neighbouring TEXT items often share one.
        if (record.fInline != st->fCurInline) {
            st->fCurInline = record.fInline;
            const TEditorInlineStyle style = WrapInlineStyle(self, record.fInline);
            st->fFont = style.fFontHandle;
            st->fFontRec = TPageFont{};
            if (st->fFont && self->fPageDepot)
                TPageDepot_ReadFont(self->fPageDepot, st->fFont, &st->fFontRec);
            // Word spacing is part of the cached space width, so it must already be current here;
            // PrepareInlineEdge sets it when the walk passes an inline edge.
            st->fSpaceWidth = TPageEditor_TextWidth(self, st->fFont, " ", 1) + st->fWordSpacing;
            st->fCurTextHeight = st->fFontRec.fMetrics[0] + st->fFontRec.fMetrics[1];
        }
    }
    EditItem<TEditorFragmentItem>(self, st->fItem, [&](TEditorFragmentItem* r) { r->fHeight = st->fCurTextHeight; });
    // The word head points into one fragment's text and must not carry over into the next. The
    // width of a word that began earlier is already in fPendingWidth, so a word running across an
    // inline edge still wraps as one unit.
    st->fWordHead = nullptr;
    st->fWordChars = 0;
    const int32_t x = st->fLineWidth + st->fPendingWidth;
    EditItem<TEditorFragmentItem>(self, st->fItem, [&](TEditorFragmentItem* r) { r->fX = x; });
    st->fIsTextHead = 1;

    // Computed once although the start may move: TrimTextHead raises the offset and lowers the
    // length by the same amount, so the end stays where it is.
    const char* const end = FragmentEnd(self, st);
    const char* pos = FragmentStart(self, st);
    bool full = false;
    while (pos < end && !full) {
        const int32_t remaining = int32_t(end - pos);
        int32_t length = CharLength(st, pos, remaining);
        if (length == 0 && (st->fPrevClass != TOVA_EDITOR_WRAPCLASS_LINESTART || HasCandidate(st))) {
            // No character of the set: the line ends right before it.
            if (st->fWordHead != nullptr)
                TPageEditor_MeasureWord(self, st, pos);
            // An earlier candidate is replaced when the text up to here still fits. When it does
            // not fit, the earlier candidate stands and the line ends there.
            if (!HasCandidate(st) || st->fLineWidth + st->fPendingWidth <= st->fAvailWidth)
                TPageEditor_SetBreakCandidate(st, OffsetIn(self, st, pos), TOVA_EDITOR_BREAK_BEFORECHAR,
                                              st->fLineWidth + st->fPendingWidth);
            full = true;
            break;
        }
        if (length == 0)
            length = 1;  // at the line's start: stepped over as one byte, so the wrap moves on
        // WrapWideChar reads the second byte, so at least two bytes must remain. A longer
        // character cut down to its last byte is handled as a single one.
        if (remaining > 1 && length > st->fUnitLimit)
            full = TPageEditor_WrapWideChar(self, st, pos) != 0;
        else if (st->fTextVariant == 2)
            full = TPageEditor_WrapCharAtom(self, st, pos, st->fTextVariant) != 0;
        else
            full = TPageEditor_WrapSingleChar(self, st, pos, st->fTextVariant) != 0;
        // The position stays on the character that did not fit, so the fallback candidate further
        // down lies before it.
        if (!full)
            pos += length;
    }
    // All characters were walked, but the last word is still unmeasured. If it overflows and a
    // candidate exists, the line ends there: with fLineWidth 60, fPendingWidth 50 and 100
    // available, the line becomes 60 wide. Without a candidate the overflow is accepted and the
    // walk goes on to the next item.
    if (!full) {
        if (st->fWordHead != nullptr)
            TPageEditor_MeasureWord(self, st, end);
        if (!(MayBreak(st) && HasCandidate(st) && st->fLineWidth + st->fPendingWidth > st->fAvailWidth)) {
            const int32_t width = st->fLineWidth + st->fPendingWidth - x;
            EditItem<TEditorFragmentItem>(self, st->fItem, [&](TEditorFragmentItem* r) { r->fWidth = width; });
            return 0;
        }
    }
    if (!HasCandidate(st)) {
        if (st->fWordHead != nullptr)
            TPageEditor_MeasureWord(self, st, pos);
        TPageEditor_SetBreakCandidate(st, OffsetIn(self, st, pos), TOVA_EDITOR_BREAK_BEFORECHAR,
                                      st->fLineWidth + st->fPendingWidth);
    }
    const int32_t width = st->fLineWidth - x;
    EditItem<TEditorFragmentItem>(self, st->fItem, [&](TEditorFragmentItem* r) { r->fWidth = width; });
    return Wrapped(st);
}

// Keeps the rule the whole walk rests on: fLineWidth is the width up to the last candidate and
// fPendingWidth what has gathered behind it. The width passed in must therefore include the
// pending part, and a caller that walks on has to reset fPendingWidth afterwards.
void TPageEditor_SetBreakCandidate(TEditorWrapState* in_state, int32_t offset, int32_t kind, int32_t width)
{
    in_state->fPrevBreakablePix = in_state->fItem;
    in_state->fBreakOffset = offset;
    in_state->fBreakKind = kind;
    in_state->fBreakItemType = in_state->fItemRec != nullptr ? int32_t(TypeOf(in_state->fItemRec)) : -1;
    in_state->fLineWidth = width;
    // Once a regular break exists, break-anywhere is no longer needed. PlaceCharacter turns it
    // back on after the breaks it makes between letters.
    in_state->fBreakAnywhere = 0;
}

void TPageEditor_MeasureWord(TPageEditor* self, TEditorWrapState* in_state, const char* in_end)
{
    // Moves the open word into fPendingWidth and closes it, so a second call adds nothing. Four
    // characters measuring 30 with a letter spacing of 2 add 30 + 4 * 2 = 38.
    if (in_state->fWordHead != nullptr && in_end > in_state->fWordHead)
        in_state->fPendingWidth += TPageEditor_TextWidth(self, in_state->fFont, in_state->fWordHead,
                                                          int32_t(in_end - in_state->fWordHead));
    in_state->fPendingWidth += in_state->fLetterSpacing * in_state->fWordChars;
    in_state->fWordHead = nullptr;
    in_state->fWordChars = 0;
}

// Offers a break at in_pos and returns 1 when the line is full. A null in_word_head means a break
// at a space, whose byte is dropped when the fragment is cut; otherwise the next word begins at
// in_word_head and the break lies before that character.
int32_t TPageEditor_BreakAt(TPageEditor* self, TEditorWrapState* in_state, const char* in_pos,
                            const char* in_word_head, int32_t in_space_width)
{
    TEditorWrapState* st = in_state;
    if (st->fWordHead != nullptr)
        TPageEditor_MeasureWord(self, st, in_pos);
    const int32_t kind = in_word_head != nullptr ? TOVA_EDITOR_BREAK_BEFORECHAR : TOVA_EDITOR_BREAK_ATSPACE;
    const int32_t width = st->fLineWidth + st->fPendingWidth;
    // The word just measured overflows. The line goes back to the earlier candidate if there is
    // one; otherwise the over-wide word stays and the line ends right behind it.
    if (MayBreak(st) && width > st->fAvailWidth) {
        if (!HasCandidate(st))
            TPageEditor_SetBreakCandidate(st, OffsetIn(self, st, in_pos), kind, width);
        return 1;
    }
    TPageEditor_SetBreakCandidate(st, OffsetIn(self, st, in_pos), kind, width);
    // The candidate has just brought fLineWidth up to this place. If the space would reach the
    // edge, nothing more can follow: with 95 used, a space of 5 and 100 available, the line ends
    // before the space. A break without a space stops the line when it is filled exactly.
    if (MayBreak(st) && in_space_width + st->fLineWidth >= st->fAvailWidth)
        return 1;
    // When measuring, the unit that ends here competes for the minimum width, and the space goes
    // straight into the line width so that it does not widen the next unit. Units of 30 and 32
    // with a space of 5 give a minimum of 32, not 37.
    if (st->fMeasure != 0) {
        st->fMinWidth = std::max(st->fMinWidth, st->fPendingWidth);
        st->fPendingWidth = 0;
        st->fLineWidth += in_space_width;
    } else {
        st->fPendingWidth = in_space_width;  // counts only when something follows on the line
    }
    st->fWordHead = in_word_head;
    st->fWordChars = 0;
    return 0;
}

int32_t TPageEditor_WrapSingleChar(TPageEditor* self, TEditorWrapState* in_state, const char* in_pos,
                                   int32_t in_variant)
{
    TEditorWrapState* st = in_state;
    if (in_variant == 2)
        return TPageEditor_WrapCharAtom(self, st, in_pos, in_variant);
    const uint8_t byte = uint8_t(*in_pos);
    // A newline ends the line whatever fPre says. When text is fitted to the pane, BreakAt runs
    // first, so that too wide a stretch before the newline can still end at an earlier candidate.
    // Otherwise the candidate is set at the newline even if the line overflows, and the cut drops
    // the newline byte.
    if (byte == '\n') {
        if (FitsIntoPane(self) && TPageEditor_BreakAt(self, st, in_pos, nullptr, 0) != 0)
            return 1;
        if (st->fWordHead != nullptr)
            TPageEditor_MeasureWord(self, st, in_pos);
        TPageEditor_SetBreakCandidate(st, OffsetIn(self, st, in_pos), TOVA_EDITOR_BREAK_ATSPACE,
                                      st->fLineWidth + st->fPendingWidth);
        return 1;
    }
    if (st->fPre == 0 && in_variant != 1 && IsSpace(byte)) {
        switch (st->fPrevClass) {
        case TOVA_EDITOR_WRAPCLASS_LINESTART:
        // Returning before fIsTextHead is cleared lets TrimTextHead cut these bytes off once the
        // first visible character comes.
        case TOVA_EDITOR_WRAPCLASS_SPACE: return 0;  // collapsed
        // A space behind an opening character or opening edge takes width but offers no break, so
        // the opening is not left alone at the line's end.
        case TOVA_EDITOR_WRAPCLASS_OPENING:
        case TOVA_EDITOR_WRAPCLASS_INLINEOPEN:
            if (st->fWordHead != nullptr)
                TPageEditor_MeasureWord(self, st, in_pos);
            st->fPendingWidth += st->fSpaceWidth;
            break;
        default:
            if (TPageEditor_BreakAt(self, st, in_pos, nullptr, st->fSpaceWidth) != 0)
                return 1;
            break;
        }
        st->fIsTextHead = 0;
        st->fPrevClass = TOVA_EDITOR_WRAPCLASS_SPACE;
        return 0;
    }
    return PlaceCharacter(self, st, in_pos, JapaneseClass(st, 0, byte, TOVA_EDITOR_WRAPCLASS_LETTER));
}

int32_t TPageEditor_WrapWideChar(TPageEditor* self, TEditorWrapState* in_state, const char* in_pos)
{
    // Reads two bytes at in_pos; the caller must have made sure that both belong to the fragment.
    return PlaceCharacter(self, in_state, in_pos,
                          JapaneseClass(in_state, uint8_t(in_pos[0]), uint8_t(in_pos[1]), TOVA_EDITOR_WRAPCLASS_WIDE));
}

int32_t TPageEditor_WrapCharAtom(TPageEditor* self, TEditorWrapState* in_state, const char* in_pos, int32_t)
{
    TEditorWrapState* st = in_state;
    TOVA_ASSERT_MSG(in_state->fWordHead == nullptr, "in_state->fWordHead == tova_nil");
    const int32_t kept = st->fPendingWidth;
    const char* const end = FragmentEnd(self, st);
    const int32_t length = std::max(CharLength(st, in_pos, int32_t(end - in_pos)), int32_t(1));
    st->fWordHead = in_pos;
    st->fWordChars = 1;
    TPageEditor_MeasureWord(self, st, in_pos + length);
    const int32_t next = OffsetIn(self, st, in_pos + length);
    if (MayBreak(st) && st->fLineWidth + st->fPendingWidth > st->fAvailWidth) {
        // Without an earlier candidate the line ends after this character, not before it, so each
        // line takes at least one character and the wrap moves on.
        if (!HasCandidate(st))
            TPageEditor_SetBreakCandidate(st, next, TOVA_EDITOR_BREAK_BEFORECHAR, st->fLineWidth + st->fPendingWidth);
        return 1;
    }
    st->fPendingWidth = kept;
    TPageEditor_SetBreakCandidate(st, next, TOVA_EDITOR_BREAK_BEFORECHAR, st->fLineWidth + kept);
    if (st->fMeasure != 0)
        st->fMinWidth = std::max(st->fMinWidth, kept);
    st->fPendingWidth = 0;
    // The character takes no width: nothing of it is left to measure.
    st->fWordHead = nullptr;
    return 0;
}

void TPageEditor_TrimTextHead(TPageEditor* self, TEditorWrapState* in_state, const char* in_pos)
{
    TOVA_ASSERT(in_state->fIsTextHead);
    const int32_t skipped = OffsetIn(self, in_state, in_pos);
    if (skipped <= 0)
        return;
    EditItem<TEditorFragmentItem>(self, in_state->fItem, [&](TEditorFragmentItem* r) {
        // Offset and length change together. Three collapsed spaces at the head of a fragment with
        // offset 40 and length 10 leave offset 43 and length 7.
        r->fOffset += skipped;
        r->fLength -= skipped;
    });
}

// ---- Objects, edges, floats, breaks and markers ------------------------------------------

int32_t TPageEditor_WrapObject(TPageEditor* self, TEditorWrapState* in_state)
{
    TEditorWrapState* st = in_state;
    // An inline block mark keeps its width and x in words of its own, while the other objects use
    // the rectangle of the replaced item. The fitting itself is the same for both.
    if (IsType(self, st->fItem, TOVA_EDITOR_TYPEID_INLINEBLOCKMARK)) {
        const int32_t width = ReadItem<TEditorInlineBlockMarkItem>(self, st->fItem).fWords[TOVA_EDITOR_MARK_WIDTH_WORD];
        return WrapBox(self, st, width, TOVA_EDITOR_WRAPCLASS_OBJECT, [&](int32_t x) {
            EditItem<TEditorInlineBlockMarkItem>(self, st->fItem,
                                                 [&](TEditorInlineBlockMarkItem* r) { r->fWords[TOVA_EDITOR_MARK_X_WORD] = x; });
        });
    }
    const int32_t width = ReadItem<TEditorReplacedItem>(self, st->fItem).fReplaced.fRect[2];
    return WrapBox(self, st, width, TOVA_EDITOR_WRAPCLASS_OBJECT, [&](int32_t x) {
        EditItem<TEditorReplacedItem>(self, st->fItem, [&](TEditorReplacedItem* r) { r->fReplaced.fRect[0] = x; });
    });
}

int32_t TPageEditor_WrapInlineEdge(TPageEditor* self, TEditorWrapState* in_state)
{
    TEditorWrapState* st = in_state;
    const bool open = IsType(self, st->fItem, TOVA_EDITOR_TYPEID_OPENINLINE);
    const int32_t edge = ReadItem<TEditorCloseInlineItem>(self, st->fItem).fRect[2];
    auto place = [&](int32_t x) {
        EditItem<TEditorCloseInlineItem>(self, st->fItem, [&](TEditorCloseInlineItem* r) {
            r->fRect[0] = x;
            r->fRect[1] = st->fLineY;
        });
    };
    // An edge without width offers no break and leaves the previous class alone. A word that runs
    // across it is thus not parted, and spaces on both sides of it still collapse into one.
    if (edge == 0) {
        place(st->fLineWidth + st->fPendingWidth);
        return 0;
    }
    return WrapBox(self, st, edge, open ? TOVA_EDITOR_WRAPCLASS_INLINEOPEN : TOVA_EDITOR_WRAPCLASS_INLINECLOSE, place);
}

int32_t TPageEditor_WrapFloatMark(TPageEditor* self, TEditorWrapState* in_state)
{
    TEditorWrapState* st = in_state;
    const TEditorFloatMarkItem mark = ReadItem<TEditorFloatMarkItem>(self, st->fItem);
    // Measuring places nothing. Floats can stand below each other, so the minimum is the widest of
    // them, while the maximum is their sum for standing side by side: minimum widths of 50, 80 and
    // 40 give 80.
    if (st->fMeasure != 0) {
        st->fMinWidth = std::max(st->fMinWidth, st->fPendingWidth);
        BreakAfterWhenPreceded(st);
        st->fFloatMinWidth = std::max(st->fFloatMinWidth, mark.fFloatMinWidth);
        st->fFloatMaxSum += mark.fFloatMaxWidth;
        st->fFloatCount += 1;
        return 0;
    }
    // This bit marks a float that an earlier walk has already placed. Placing it again would
    // occupy its bands twice, so it just offers a break.
    if ((mark.fMarkFlag & 1) != 0) {
        BreakAfterWhenPreceded(st);
        return 0;
    }
    const tova_pix block = mark.fFloatBase != tova_pix_nil ? TTree_FirstChild(&self->fTree, mark.fFloatBase) : tova_pix_nil;
    if (!IsType(self, block, TOVA_EDITOR_TYPEID_BLOCK))
        return 0;
    const TEditorBlockItem box = ReadItem<TEditorBlockItem>(self, block);
    // The rectangle covers the float's margin box, starting at this line's position. PlaceFloat
    // then works on it, and the code below uses it as the final place.
    int32_t rect[4] = {st->fBlockX, st->fPageY, box.fMarginLeft + box.fWidth + box.fMarginRight,
                       box.fMarginTop + box.fHeight + box.fMarginBottom};
    // An unlimited paragraph width is passed on as it is, because adding fBlockX to INT_MAX would
    // overflow.
    const int32_t right_limit = st->fParaWidth == INT_MAX ? INT_MAX : st->fBlockX + st->fParaWidth;
    tova_bool too_wide = tova_false;
    TPageEditor_PlaceFloat(self, st->fFloatBase, st->fBlockX, right_limit, rect, mark.fFloatSide,
                           TOVA_STYLE_ENUM_NONE, &too_wide);
    const int32_t used = st->fLineWidth + st->fPendingWidth;
    // A float that lands beside this line needs room next to what the line already holds. With 300
    // available, 220 used and a float 100 wide, just 200 remain for text, so the line ends before
    // the float. Nothing has been written to the float at this point, so the next line can try it
    // afresh.
    if (MayBreak(st) && rect[1] == st->fPageY && st->fItem != st->fStartItem) {
        const bool prev = HasPrevSibling(self, st->fItem);
        if (used > st->fAvailWidth) {
            if (HasCandidate(st))
                return Wrapped(st);
            if (prev)
                return EndBeforeItem(st, used);
        } else if (used > st->fAvailWidth - rect[2] && prev) {
            return EndBeforeItem(st, used);
        }
    }
    EditItem<TEditorFloatBaseItem>(self, mark.fFloatBase, [&](TEditorFloatBaseItem* r) {
        r->fCoordRelativeTo = st->fFloatBase;
        r->fX = rect[0];
        r->fY = rect[1];
    });
    TPageEditor_OccupyBands(self, st->fFloatBase, rect[0], rect[1], rect[2], rect[3],
                            mark.fFloatSide == kSideLeft ? kSideLeft : mark.fFloatSide);
    // Set together with the position and the bands, so that the next walk over this mark passes it
    // by.
    EditItem<TEditorFloatMarkItem>(self, st->fItem, [&](TEditorFloatMarkItem* r) { r->fMarkFlag |= 1; });
    // The return value of 1 stops the walk although the line need not be full. fFloatPlaced tells
    // the caller of this case, and fWrapped is left alone.
    st->fFloatPlaced = 1;
    st->fFloatRight = rect[0] + rect[2] - st->fBlockX;
    return 1;
}

int32_t TPageEditor_WrapLineBreak(TPageEditor* self, TEditorWrapState* in_state)
{
    TEditorWrapState* st = in_state;
    if (st->fMeasure != 0)
        st->fMinWidth = std::max(st->fMinWidth, st->fPendingWidth);
    const TEditorLineBreakItem item = ReadItem<TEditorLineBreakItem>(self, st->fItem);
    if (item.fSwallowed != 0)
        return 0;
    // Applies to a plain break at the start of a line that follows a line ended by width. fWrapped
    // is cleared so that a second break in a row does count, and fSwallowed keeps this one ignored
    // on later walks.
    if (item.fBreakKind == TOVA_STYLE_ENUM_NONE && st->fWrapped != 0 && st->fLineWidth == st->fStartWidth &&
        st->fPendingWidth == 0) {
        // The line before ended by its width: this break would only add an empty line.
        st->fWrapped = 0;
        EditItem<TEditorLineBreakItem>(self, st->fItem, [](TEditorLineBreakItem* r) { r->fSwallowed = 1; });
        return 0;
    }
    st->fWrapped = 0;
    const int32_t width = st->fLineWidth + st->fPendingWidth;
    // When the line overflows and an earlier candidate exists, that candidate stays and the break
    // itself falls behind the line's end.
    if (!MayBreak(st) || width <= st->fAvailWidth || !HasCandidate(st))
        TPageEditor_SetBreakCandidate(st, 0, TOVA_EDITOR_BREAK_AFTERITEM, width);
    st->fClear = item.fBreakKind;
    return 1;
}

int32_t TPageEditor_WrapListMarker(TPageEditor* self, TEditorWrapState* in_state)
{
    TEditorWrapState* st = in_state;
    // The limits of 0 to 10 apply to the unscaled preference; magnification comes afterwards and
    // may lead to a larger gap.
    int32_t gap = std::clamp(TPageEditor_MarkerGapPref(self), int32_t(0), int32_t(10));
    if (self->fPane != nullptr && (self->fPane->fSettings.fFlagA & TOVA_SETTINGS_MAG) != 0)
        gap = TBrowserPane_MagScale(self->fPane, gap);
    // SYMBOLMARKER and IMAGEMARKER share their words up to the marker value.
    const TEditorSymbolMarkerItem marker = ReadItem<TEditorSymbolMarkerItem>(self, st->fItem);
    const int32_t width = marker.fRect[2];
    // A marker that is not outside takes part in the line like an object: at x 0, with width 8 and
    // gap 4, the text after it begins at 12.
    if (marker.fListStylePosition != TOVA_STYLE_ENUM_OUTSIDE) {
        if (st->fMeasure != 0)
            st->fMinWidth = std::max({st->fMinWidth, st->fPendingWidth, gap + width});
        const int32_t x = st->fLineWidth + st->fPendingWidth;
        EditItem<TEditorSymbolMarkerItem>(self, st->fItem, [&](TEditorSymbolMarkerItem* r) { r->fRect[0] = x; });
        TPageEditor_SetBreakCandidate(st, 0, TOVA_EDITOR_BREAK_AFTERITEM, x + width + gap);
        st->fPendingWidth = 0;
        st->fPrevClass = TOVA_EDITOR_WRAPCLASS_OBJECT;
    } else if (st->fMeasure == 0) {
        // An outside marker hangs to the left of the line's origin and takes no line width: width
        // 8 and gap 4 put it at -12. It offers no break and keeps the previous class, so leading
        // spaces after it still collapse.
        EditItem<TEditorSymbolMarkerItem>(self, st->fItem, [&](TEditorSymbolMarkerItem* r) { r->fRect[0] = -gap - width; });
        st->fOutsideMarker = 1;
    }
    return 0;
}

void TPageEditor_WrapAbsoluteMark(TPageEditor* self, TEditorWrapState* in_state)
{
    // A positioned block takes no room on the line and offers no break. The mark merely records
    // where the block would have stood, and this is known when formatting, not when measuring.
    if (in_state->fMeasure != 0)
        return;
    const tova_pix block = ReadItem<TEditorAbsoluteMarkItem>(self, in_state->fItem).fBlock;
    if (block == tova_pix_nil)
        return;
    tova_bool x_auto = tova_false, y_auto = tova_false;
    TPageEditor_PositionedAutoSides(self, block, &x_auto, &y_auto);
    // Just the axes with automatic offsets get the current place, which is where the next item
    // would begin. INT_MIN is passed for the other axis.
    TPageEditor_SetStaticPosition(self, block, x_auto ? in_state->fLineWidth + in_state->fPendingWidth : INT_MIN,
                                  y_auto ? in_state->fLineY : INT_MIN);
}

int32_t TPageEditor_WrapParagraphEnd(TPageEditor* self, TEditorWrapState* in_state)
{
    TEditorWrapState* st = in_state;
    if (st->fMeasure != 0)
        st->fMinWidth = std::max(st->fMinWidth, st->fPendingWidth);
    // The last unit does not fit, so the line ends at its candidate and the rest forms a further
    // line. Without a candidate the overflow stays on this line.
    if (MayBreak(st) && st->fLineWidth + st->fPendingWidth > st->fAvailWidth && HasCandidate(st))
        return Wrapped(st);
    st->fLineWidth += st->fPendingWidth;
    st->fPendingWidth = 0;
    tova_pix last = TTree_LastChild(&self->fTree, st->fParagraph);
    st->fPrevBreakablePix = last;
    st->fBreakOffset = 0;
    st->fBreakKind = TOVA_EDITOR_BREAK_AFTERITEM;
    // For text the candidate names the last fragment with its full length as offset.
    // SplitFragmentAtBreak then finds nothing behind the cut and makes no new fragment.
    if (st->fStopType == int32_t(TOVA_EDITOR_TYPEID_TEXTFRAGMENT) && IsType(self, last, TOVA_EDITOR_TYPEID_TEXT)) {
        last = LastFragment(self, last);
        st->fPrevBreakablePix = last;
        st->fBreakOffset = ReadItem<TEditorFragmentItem>(self, last).fLength;
        st->fBreakKind = TOVA_EDITOR_BREAK_BEFORECHAR;
    }
    st->fBreakItemType = st->fStopType;
    return 0;
}

void TPageEditor_UnplaceObject(TPageEditor* self, TEditorWrapState* in_state)
{
    // INT_MIN as the y stands for an object without a place, so a position from an earlier layout
    // is not taken for a current one.
    EditItem<TEditorReplacedItem>(self, in_state->fItem, [](TEditorReplacedItem* r) { r->fReplaced.fRect[1] = INT_MIN; });
}

// ---- Cutting and stepping ------------------------------------------------------------------

int32_t TPageEditor_SplitFragmentAtBreak(TPageEditor* self, TEditorWrapState* in_state)
{
    // Expects the candidate to be a text fragment. Returns 0 when the new fragment cannot be
    // created, and the old one is unchanged in that case, as it is shortened last.
    TEditorWrapState* st = in_state;
    const tova_pix frag_pix = st->fPrevBreakablePix;
    const TEditorFragmentItem frag = ReadItem<TEditorFragmentItem>(self, frag_pix);
    // A break at a space leaves out the space byte itself. For the text "ab cd" with the break at
    // offset 2, the fragment keeps length 2 and the rest starts at 3 with length 2. If the space
    // was the last byte, no rest is made.
    const int32_t cut = st->fBreakKind == TOVA_EDITOR_BREAK_ATSPACE ? st->fBreakOffset + 1 : st->fBreakOffset;
    if (cut < frag.fLength) {
        const tova_pix rest = TPageEditor_CreateFragmentItem(self, frag.fOffset + cut, frag.fLength - cut);
        if (rest == tova_pix_nil)
            return 0;
        TTree_ChainChildBefore(&self->fTree, TTree_Parent(&self->fTree, frag_pix), tova_pix_nil, rest);
        // fLineWidth is the width up to the candidate, so taking off the fragment's x leaves the
        // width of the part that stays on this line.
        EditItem<TEditorFragmentItem>(self, frag_pix, [&](TEditorFragmentItem* r) { r->fWidth = st->fLineWidth - r->fX; });
    }
    EditItem<TEditorFragmentItem>(self, frag_pix, [&](TEditorFragmentItem* r) { r->fLength = st->fBreakOffset; });
    return 1;
}

void TPageEditor_LineLastItem(TPageEditor* self, TEditorWrapState* in_state, TEditorLine* out_line)
{
    TEditorWrapState* st = in_state;
    const tova_pix cand = st->fPrevBreakablePix;
    tova_pix last = cand;
    switch (st->fBreakKind) {
    case TOVA_EDITOR_BREAK_BEFOREITEM:
        TOVA_ASSERT(in_state->fStartItem != in_state->fPrevBreakablePix);
        last = TTree_Prev(&self->fTree, cand);
        break;
    case TOVA_EDITOR_BREAK_BEFORECHAR:
    case TOVA_EDITOR_BREAK_ATSPACE:
        // A break at offset 0 means that nothing of this fragment is on the line, so the line's
        // last item is the one before it. A fragment without a previous sibling is the first in
        // its TEXT item, and the search goes on before that parent. The line's first item is kept,
        // since a line cannot end before it begins.
        if (st->fBreakOffset == 0 && cand != st->fStartItem) {
            last = TTree_Prev(&self->fTree, cand);
            if (last == tova_pix_nil)
                last = TTree_Prev(&self->fTree, TTree_Parent(&self->fTree, cand));
        }
        break;
    default: break;
    }
    out_line->fFirstItem = st->fStartItem;
    out_line->fLastItem = LastFragment(self, last);
}

tova_pix TPageEditor_NextLineItem(TPageEditor* self, tova_pix in_pix)
{
    if (in_pix == tova_pix_nil)
        return tova_pix_nil;
    const uint32_t type = TPageEditor_ItemTypeID(self, in_pix);
    tova_pix next = TTree_Next(&self->fTree, in_pix);
    // These types can be children of a TEXT item, so the end of their sibling list need not be the
    // end of the paragraph; the step then goes on behind the parent. The parent's type is checked
    // because an item of these types may also stand outside a TEXT item.
    if (next == tova_pix_nil && (type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT || type == TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK ||
                                 type == TOVA_EDITOR_TYPEID_LINEBGMARK)) {
        const tova_pix parent = TTree_Parent(&self->fTree, in_pix);
        if (IsType(self, parent, TOVA_EDITOR_TYPEID_TEXT))
            next = TTree_Next(&self->fTree, parent);
    }
    // A TEXT item is not returned itself when entered; its first child takes its place, so a
    // caller stepping along a line gets the fragments.
    if (IsType(self, next, TOVA_EDITOR_TYPEID_TEXT))
        next = TTree_FirstChild(&self->fTree, next);
    return next;
}

}  // namespace tova2
