// Paragraph wrapping: the driver that asks the float bands for each line's
// free width, lets line breaking find the line's end, cuts the text there
// and makes the LINE item with its inline background marks, heights and
// alignment; unwrapping, measuring for tables, vertical offsets of inlines
// and inline blocks.
#include "tova/libwww/layout/tova_editor_wrap.h"

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_wrap_private.h"

#include <algorithm>
#include <climits>

namespace tova2 {

namespace {

// The resume words of the editor.
enum : int32_t {
    // Positions in fResumeWords, written by SaveResume and read back by FillState when a run is
    // resumed. A value that must survive between time slices needs an index here and a line in
    // both functions.
    kResumeRight = 0,
    kResumeMinX = 1,
    kResumeParaWidth = 2,
    kResumeLetterSpacing = 3,
    kResumeWordSpacing = 4,
    kResumeWrapped = 5,
    kResumeBreakAnywhere = 6,
    kResumeClear = 7,
};

constexpr uint32_t kPrefNoNegativeLeading = 0x10;

// Without a pane every flag reads as off. As the wrap and kinsoku settings are stated as
// negatives, a page without a pane is wrapped with both word wrap and the Japanese line rules on.
bool WindowFlag(const TPageEditor* self, uint32_t flag)
{
    return self->fPane != nullptr && (self->fPane->fSettings.fFlagA & flag) != 0;
}

bool IsReplaced(uint32_t type)
{
    return type == TOVA_EDITOR_TYPEID_IMAGE || type == TOVA_EDITOR_TYPEID_INPUT || type == TOVA_EDITOR_TYPEID_EMBED ||
           type == TOVA_EDITOR_TYPEID_IFRAME;
}

bool IsMarker(uint32_t type)
{
    return type == TOVA_EDITOR_TYPEID_SYMBOLMARKER || type == TOVA_EDITOR_TYPEID_IMAGEMARKER;
}

// The statistics are released first because that call still needs the item in the tree; after
// TTree_Remove the pix no longer names it.
void RemoveItem(TPageEditor* self, tova_pix in_pix)
{
    TPageEditor_ReleaseItemStats(self, in_pix);
    TTree_Remove(&self->fTree, in_pix);
}

// The inline an item of the line belongs to; nil for items without one.
tova_pix ItemInline(TPageEditor* self, tova_pix in_pix, uint32_t type)
{
    // A fragment holds no inline of its own: it takes the one of the TEXT item it hangs under, so
    // this works only while the fragment is linked in the tree.
    if (type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT)
        return ReadItem<TEditorTextItem>(self, TTree_Parent(&self->fTree, in_pix)).fInline;
    if (IsReplaced(type))
        return ReadItem<TEditorReplacedItem>(self, in_pix).fReplaced.fInline;
    switch (type) {
    case TOVA_EDITOR_TYPEID_INLINEBLOCKMARK:
        return tova_pix(ReadItem<TEditorInlineBlockMarkItem>(self, in_pix).fWords[TOVA_EDITOR_MARK_INLINE_WORD]);
    case TOVA_EDITOR_TYPEID_SYMBOLMARKER:
    // Both marker kinds are read through the symbol marker record, which relies on fInline lying
    // at the same place in the two records. The alignment functions rely on the same for fRect.
    case TOVA_EDITOR_TYPEID_IMAGEMARKER: return ReadItem<TEditorSymbolMarkerItem>(self, in_pix).fInline;
    case TOVA_EDITOR_TYPEID_LINEBREAK: return ReadItem<TEditorLineBreakItem>(self, in_pix).fInline;
    case TOVA_EDITOR_TYPEID_OPENINLINE: return ReadItem<TEditorOpenInlineItem>(self, in_pix).fInline;
    case TOVA_EDITOR_TYPEID_CLOSEINLINE: return ReadItem<TEditorCloseInlineItem>(self, in_pix).fInline;
    case TOVA_EDITOR_TYPEID_LINEBGMARK: return ReadItem<TEditorLineBGMarkItem>(self, in_pix).fInline;
    // This mark names the CLOSEINLINE item it stands for, not the inline, so the inline is found
    // in two steps. A mark without a close item belongs to no inline.
    case TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK: {
        const tova_pix close = ReadItem<TEditorCloseInlineBGMarkItem>(self, in_pix).fCloseInline;
        return close != tova_pix_nil ? ReadItem<TEditorCloseInlineItem>(self, close).fInline : tova_pix_nil;
    }
    default: return tova_pix_nil;
    }
}

// Visits the line's items in line order, first to last; stops when `visit`
// answers false.
template <typename Visit>
void ForEachLineItem(TPageEditor* self, const TEditorLine* in_line, Visit visit)
{
    // The last item is visited too, and the walk stops there. The next item is looked up only
    // after the visit, so a visitor may edit the item it is given but must not remove it. The
    // line's first item is read once, at the start.
    for (tova_pix p = in_line->fFirstItem; p != tova_pix_nil; p = TPageEditor_NextLineItem(self, p)) {
        if (!visit(p, TPageEditor_ItemTypeID(self, p)) || p == in_line->fLastItem)
            break;
    }
}

// Links a new mark right after the item before the line's first item.
void InsertAtLineStart(TPageEditor* self, const TEditorLine* in_line, tova_pix in_mark)
{
    // The parent is taken from the first item because a line may begin in the middle of a TEXT,
    // and then the mark becomes a child of that TEXT beside its fragments. fFirstItem is left
    // alone here: the caller has to move it to the mark, or the mark stays outside the line.
    const tova_pix first = in_line->fFirstItem;
    TTree_ChainChildAfter(&self->fTree, TTree_Parent(&self->fTree, first), TTree_Prev(&self->fTree, first), in_mark);
}

// The edges of an inline's box that count for overflow and backgrounds.
bool PaintsBox(TPageEditor* self, tova_pix in_inline)
{
    // Side borders are left out because the result decides whether an inline crossing the line
    // adds to the line's height. The box style is read only when neither the top nor the bottom
    // border answers the question.
    const TEditorInlineStyle style = WrapInlineStyle(self, in_inline);
    if (style.fBorderWidth[TOVA_STYLE_TOP] != 0 || style.fBorderWidth[TOVA_STYLE_BOTTOM] != 0)
        return true;
    TEditorInlineBoxStyle box;
    TPageEditor_CopyStyleEx(self, ReadItem<TEditorInlineItem>(self, in_inline).fBoxStyle, &box,
                            TOVA_EDITOR_STYLEEX_INLINEBOX);
    return box.fBack.fBackgroundColor != TOVA_STYLE_NO_COLOR || box.fBack.fBackgroundImage != 0;
}

// Half-leading and the rest of it of an inline's line box.
void HalfLeadings(TPageEditor* self, const TEditorInlineStyle& s, int32_t* out_e, int32_t* out_f)
{
    // The remainder goes into the second half, so the two halves, the ascent and the descent add
    // up to the line height exactly. With line height 20, ascent 11 and descent 4 the halves are 2
    // and 3.
    int32_t e = (s.fLineHeight - s.fAscent - s.fDescent) / 2;
    int32_t f = s.fLineHeight - e - s.fAscent - s.fDescent;
    // A line height smaller than the font gives negative halves: height 10 with ascent 11 and
    // descent 4 gives -2 and -3, an extent of 10. With this preference both become 0 and the
    // extent grows to 15, so such lines no longer overlap.
    if ((TPageEditor_PrefFlags(self) & kPrefNoNegativeLeading) != 0) {
        e = std::max(e, int32_t(0));
        f = std::max(f, int32_t(0));
    }
    *out_e = e;
    *out_f = f;
}

// What the driver keeps from line to line besides the wrap state. fY is the top of the next line
// in the paragraph, fRight and fMinX the widest reach of the lines to the right and to the left.
// It starts zero-filled, so fMinX is never above 0 in a fresh run.
struct TLineRun {
    TEditorWrapState fState;
    tova_pix fFloatBase;
    tova_pix fBlock;
    int32_t fParaY;  // the paragraph's y in the float base
    int32_t fRight;
    int32_t fMinX;
    int32_t fY;
};

// The float base, block and wrap state a paragraph is broken with (step 4
// of the driver; the measuring mode's differences by `in_measure`).
bool FillState(TPageEditor* self, tova_pix in_para, const TEditorParagraphItem& para, bool in_measure, bool in_resume,
               TLineRun* run)
{
    // The text handle is locked only after the parent is known to be a block. So a caller that
    // gets false has nothing to unlock, and one that gets true must unlock fDocument->fText on
    // every way out.
    TEditorWrapState& st = run->fState;
    const tova_pix block = TTree_Parent(&self->fTree, in_para);
    TOVA_ASSERT_MSG(IsType(self, block, TOVA_EDITOR_TYPEID_BLOCK),
                    "TPageEditor_ItemTypeID(self, block_pix) == TOVA_EDITOR_TYPEID_BLOCK");
    if (!IsType(self, block, TOVA_EDITOR_TYPEID_BLOCK))
        return false;
    run->fBlock = block;
    run->fFloatBase = TPageEditor_FindAncestorByType(self, in_para, TOVA_EDITOR_TYPEID_FLOATBASE);
    int32_t x = 0, y = 0;
    TPageEditor_OffsetToFloatBase(self, in_para, &x, &y);
    run->fParaY = y;
    const TEditorBlockItem block_rec = ReadItem<TEditorBlockItem>(self, block);
    TEditorBlockBoxStyle box;
    TPageEditor_CopyStyleEx(self, block_rec.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    const TEditorInlineStyle block_inline = WrapInlineStyle(self, block_rec.fInline);
    const bool fit = WindowFlag(self, TOVA_SETTINGS_FIT);

    st.fMeasure = in_measure ? 1 : 0;
    st.fText = static_cast<const char*>(tova_std_vhandle_lock(self->fDocument->fText));
    st.fCharSet = self->fDocument->fCharSet;
    st.fUnitLimit = st.fCharSet == tova2::TOVA_CHARSET_UTF_8 ? 2 : 1;
    st.fFloatBase = run->fFloatBase;
    st.fParagraph = in_para;
    st.fBlockX = x;
    st.fNoWrap = box.fWhiteSpace == TOVA_STYLE_ENUM_NOWRAP || box.fWhiteSpace == TOVA_STYLE_ENUM_PRE ? 1 : 0;
    st.fPre = box.fWhiteSpace == TOVA_STYLE_ENUM_PRE ? 1 : 0;
    // In the fit mode lines may wrap even where the style forbids it. fPre keeps its value, so
    // preformatted text remains marked as such while its lines are broken.
    if (fit)
        st.fNoWrap = 0;
    st.fTextAlign = box.fTextAlign;
    st.fWordWrap = WindowFlag(self, TOVA_SETTINGS_NO_WRAP) ? 0 : 1;
    st.fKinsoku = WindowFlag(self, TOVA_SETTINGS_NO_KINSOKU) ? 0 : 1;
    st.fClear = TOVA_STYLE_ENUM_NONE;
    // A resumed run takes its widths and spacings from the saved words, not from the styles,
    // because line breaking may have changed them since the paragraph began. Only fAutoWidth is
    // worked out anew: the paragraph's width stays -1 until the last slice is done.
    if (in_resume) {
        const int32_t* words = self->fResumeWords;
        st.fParaWidth = words[kResumeParaWidth];
        st.fAutoWidth = para.fWidth == -1 ? 1 : 0;
        st.fLetterSpacing = words[kResumeLetterSpacing];
        st.fWordSpacing = words[kResumeWordSpacing];
        st.fWrapped = words[kResumeWrapped];
        st.fBreakAnywhere = words[kResumeBreakAnywhere];
        st.fClear = words[kResumeClear];
        run->fRight = words[kResumeRight];
        run->fMinX = words[kResumeMinX];
    } else {
        st.fLetterSpacing = block_inline.fLetterSpacing;
        st.fWordSpacing = block_inline.fWordSpacing;
        st.fParaWidth = para.fWidth;
        // A width of -1 means the paragraph has no width of its own yet. Lines are then broken at
        // the block's content width, and the driver stores the real width when the paragraph is
        // finished.
        if (para.fWidth == -1) {
            st.fParaWidth = block_rec.fContentWidth;
            st.fAutoWidth = 1;
        }
    }
    // A resumed run that has made no line yet still begins the first line.
    const bool first_line =
        !in_resume || para.fLineRoot == tova_pix_nil || TTree_FirstChild(&self->fTree, para.fLineRoot) == tova_pix_nil;
    // Only the first line is indented. The fit mode keeps the indent between 0 and half the
    // paragraph's width: 80 in a paragraph of 100 becomes 50, and -20 becomes 0. Measuring takes
    // the style's value unchanged.
    if (first_line && TPageEditor_LeadingParent(self, in_para) != tova_pix_nil) {
        int32_t indent = box.fTextIndent;
        if (fit && !in_measure)
            indent = std::max(std::min(indent, st.fParaWidth / 2), int32_t(0));
        st.fStartWidth = indent;
    }
    return true;
}

// Stores what FillState cannot work out again from the tree and the styles. The y is not among it:
// WrapStart takes it from the last LINE made.
void SaveResume(TPageEditor* self, const TLineRun& run)
{
    int32_t* words = self->fResumeWords;
    words[kResumeRight] = run.fRight;
    words[kResumeMinX] = run.fMinX;
    words[kResumeParaWidth] = run.fState.fParaWidth;
    words[kResumeLetterSpacing] = run.fState.fLetterSpacing;
    words[kResumeWordSpacing] = run.fState.fWordSpacing;
    words[kResumeWrapped] = run.fState.fWrapped;
    words[kResumeBreakAnywhere] = run.fState.fBreakAnywhere;
    words[kResumeClear] = run.fState.fClear;
}

// Step 6a: the free span of the line at the run's y.
void LineGeometry(TPageEditor* self, TLineRun* run, tova_pix in_para)
{
    TEditorWrapState& st = run->fState;
    // The height so far goes into the paragraph's record before each fill, so the tree already
    // shows the lines made while the next one is being placed.
    EditItem<TEditorParagraphItem>(self, in_para, [&](TEditorParagraphItem* r) { r->fHeight = run->fY; });
    // The extreme values stand for no float on that side, and they are kept when the paragraph has
    // no float base. The sums below use 64 bits because subtracting fBlockX from INT_MIN or adding
    // it to INT_MAX would overflow 32.
    int32_t left = INT_MIN, right = INT_MAX;
    const int32_t page_y = run->fParaY + run->fY;
    if (run->fFloatBase != tova_pix_nil)
        TPageEditor_BandSpanAt(self, run->fFloatBase, page_y, &left, &right);
    // Bands are measured in the float base and lines in the paragraph, so fBlockX is taken off
    // both edges. With the block at 20, a width of 300 and a band from 50 to 250, the line starts
    // at 30, its limit is 230 and 200 remain. A band left of the block does not pull the line to a
    // negative start.
    st.fLineLeft = int32_t(std::max(int64_t(0), int64_t(left) - st.fBlockX));
    int64_t limit = st.fParaWidth;
    if ((st.fParaWidth == INT_MAX && right != INT_MAX) || int64_t(right) < int64_t(st.fBlockX) + st.fParaWidth)
        limit = int64_t(right) - st.fBlockX;
    // When floats leave no room the width becomes 0, not negative. Content then does not fit, and
    // the driver moves the line down past the floats.
    st.fAvailWidth = int32_t(std::clamp(limit - st.fLineLeft, int64_t(0), int64_t(INT_MAX)));
    st.fLineY = run->fY;
    st.fPageY = page_y;
}

// The subtraction is modulo 32 bits, so a tick counter that wraps during the run does no harm:
// from 0xFFFFFFF0 to 0x10 gives 32.
int32_t ElapsedSince(uint32_t in_start) { return int32_t(tovaGetTickCountPeer() - in_start); }

}  // namespace

// ---- The driver ----------------------------------------------------------------------------

int32_t TPageEditor_WrapParagraph(TPageEditor* self, tova_pix in_para_pix, TEditorFormatRequest* inout_request)
{
    // The overflows start at 0 on each call since marking the inlines only ever raises them. After
    // a resumed call they therefore speak for the lines of that slice alone.
    inout_request->fOverflowTop = 0;
    inout_request->fOverflowBottom = 0;
    if (self->fDocument == nullptr || !self->fDocument->fText)
        return 0;
    TEditorParagraphItem para = ReadItem<TEditorParagraphItem>(self, in_para_pix);
    // A paragraph without items gets no line and keeps its recorded size. Its extent is reported
    // as empty, at its own x.
    if (TTree_FirstChild(&self->fTree, in_para_pix) == tova_pix_nil) {
        inout_request->fLeft = inout_request->fRight = para.fX;
        self->fNextPixInParagraph = tova_pix_nil;
        return 1;
    }
    // A negative fTimeLeft means no time limit: the paragraph is wrapped whole and a pending
    // resume is ignored. With a limit, a set fNextPixInParagraph is taken as the place to go on,
    // so it must lie in this paragraph; it is not compared with in_para_pix here.
    const bool budget = inout_request->fTimeLeft >= 0;
    const bool resume = budget && self->fNextPixInParagraph != tova_pix_nil;
    if (!resume) {
        // A resume left by a budgeted run is dropped: this run starts over.
        self->fNextPixInParagraph = tova_pix_nil;
        TPageEditor_UnwrapParagraph(self, in_para_pix, inout_request);
    }
    TLineRun run{};
    tova_pix item = tova_pix_nil;
    // Must run while fNextPixInParagraph is still set, as that is where a resumed run finds its
    // item; the field is cleared further down. The copy in para stays good after unwrapping,
    // because unwrapping removes the LINE items but not their root.
    TPageEditor_WrapStart(self, in_para_pix, &para, &item, &run.fY);
    const uint32_t started = tovaGetTickCountPeer();
    if (!FillState(self, in_para_pix, para, false, resume, &run))
        return 0;
    TEditorWrapState& st = run.fState;
    // The y came from the bottom of the last LINE, which does not include the clearance added
    // after that line in the earlier slice. It is added again here, or the resumed lines would
    // begin beside floats they have to clear.
    if (resume && st.fClear != TOVA_STYLE_ENUM_NONE && run.fFloatBase != tova_pix_nil)
        run.fY += TPageEditor_ClearanceBelow(self, run.fFloatBase, run.fParaY + run.fY, st.fClear);
    self->fNextPixInParagraph = tova_pix_nil;
    const bool fit = WindowFlag(self, TOVA_SETTINGS_FIT);
    // Breaking inside words is a last resort of the fit mode. It stays off when the settings have
    // turned off both word wrap and the Japanese line rules.
    const bool emergency_allowed = fit && !(st.fWordWrap == 0 && st.fKinsoku == 0);

    int32_t result = 1;
    for (;;) {
        bool emergency_tried = false;
        int32_t at_end = 0;
        // Each pass is one attempt at the same line from the same item. It is repeated lower down
        // or with looser break rules until the line fits, or until nothing is left to try.
        for (;;) {
            LineGeometry(self, &run, in_para_pix);
            st.fItem = item;
            at_end = TPageEditor_FillLine(self, &st);
            // A float placed while filling narrows the very line being filled, so the free span is
            // read again and the line is filled again from its first item. This ends with the
            // first fill that places no float.
            while (st.fFloatPlaced != 0) {
                run.fRight = std::max(run.fRight, st.fFloatRight);
                LineGeometry(self, &run, in_para_pix);
                st.fItem = item;
                at_end = TPageEditor_FillLine(self, &st);
            }
            // Reaching the end proves nothing while the paragraph is open and the document still
            // loading: the next text may belong on this line. No LINE is made, and the line's
            // first item is kept as the place to resume. Runs without a time limit skip this and
            // finish the line with what there is.
            if (at_end != 0 && budget && (para.fParaFlag & TOVA_EDITOR_PARA_CLOSED) == 0 &&
                (self->fEditorFlag & TOVA_EDITOR_FLAG_DOCUMENT_END) == 0) {
                // More text may still be appended to this line.
                self->fNextPixInParagraph = item;
                SaveResume(self, run);
                at_end = -1;
                break;
            }
            // Nothing was put on the last line, so no LINE is made for it. An outside list marker
            // is the exception: alone in its paragraph it still gets a line.
            if (at_end != 0 && (st.fStopType == -1 || (st.fPrevClass == TOVA_EDITOR_WRAPCLASS_LINESTART &&
                                                       st.fOutsideMarker == 0))) {
                at_end = -1;
                break;
            }
            if (st.fLineWidth <= st.fAvailWidth)
                break;
            // The line is too wide for the space beside the floats. Moving down to the next band
            // with another span is tried first: if 80 are free and a word needs 120, and the span
            // changes 40 further down, y grows by 40 and the line is filled again there.
            int32_t left = 0, right = 0;
            const int32_t down = run.fFloatBase != tova_pix_nil
                                     ? TPageEditor_NextBandSpan(self, run.fFloatBase, st.fPageY, INT_MIN, INT_MAX,
                                                                &left, &right)
                                     : 0;
            if (down > 0) {
                run.fY += down;
                continue;
            }
            // Without floats left to pass, a line still too wide is accepted as it is, unless
            // breaking anywhere is allowed and has not been tried for this line yet.
            if (!emergency_allowed || emergency_tried)
                break;
            emergency_tried = true;
            // Nothing in this driver turns it off again after the line, and SaveResume carries it
            // into the next slice.
            st.fBreakAnywhere = 1;
        }
        if (at_end < 0)
            break;
        // Making the line.
        if (st.fBreakItemType == int32_t(TOVA_EDITOR_TYPEID_TEXTFRAGMENT) &&
            TPageEditor_SplitFragmentAtBreak(self, &st) == 0) {
            result = 0;
            break;
        }
        // The fragment has to be cut before this point, so that the line's last item holds only
        // the text of this line and the rest is an item of its own with which the next line can
        // begin.
        TEditorLine line{};
        TPageEditor_LineLastItem(self, &st, &line);
        line.fRect[0] = st.fLineLeft;
        line.fRect[1] = run.fY;
        line.fRect[2] = st.fLineWidth;
        run.fRight = std::max(run.fRight, st.fLineLeft + st.fLineWidth);
        // A paragraph without a set width has no edge to align to yet. Giving the line its own
        // width as the free width makes the alignment shift it by nothing.
        const int32_t align_width = st.fAutoWidth != 0 ? st.fLineWidth : st.fAvailWidth;
        int32_t min_x = 0;
        if (TPageEditor_MakeLine(self, in_para_pix, &para, &line, align_width, st.fTextAlign, inout_request, &min_x) ==
            0) {
            result = 0;
            break;
        }
        run.fMinX = std::min(run.fMinX, min_x);
        run.fY += line.fRect[3];
        // The clearance is measured from below the finished line, so it has to follow the addition
        // of the line's height. It moves the next line, not this one.
        if (st.fClear != TOVA_STYLE_ENUM_NONE && run.fFloatBase != tova_pix_nil)
            run.fY += TPageEditor_ClearanceBelow(self, run.fFloatBase, run.fParaY + run.fY, st.fClear);
        if (at_end != 0)
            break;
        // When the break lies before an item, that item opens the next line. With the other kinds
        // the item, or the part of it before the cut, belongs to this line, and the next line
        // starts with what follows it.
        item = st.fBreakKind == TOVA_EDITOR_BREAK_BEFOREITEM ? st.fPrevBreakablePix
                                                             : TPageEditor_NextLineItem(self, st.fPrevBreakablePix);
        st.fStartWidth = 0;
        // The clock is looked at only after a finished line, so even a limit of 0 makes progress
        // on each call. If no item is left there is nothing to resume, and the paragraph counts as
        // finished.
        if (budget && ElapsedSince(started) >= inout_request->fTimeLeft) {
            self->fNextPixInParagraph = item;
            if (item != tova_pix_nil)
                SaveResume(self, run);
            break;
        }
    }
    // All ways out of the loop lead here, the failures included, which keeps the lock taken in
    // FillState balanced.
    tova_std_vhandle_unlock(self->fDocument->fText);
    if (result == 0)
        return 0;
    // A paragraph still to be resumed keeps its open width: the resumed lines
    // are aligned in their own widths as the first ones were.
    const bool finished = self->fNextPixInParagraph == tova_pix_nil;
    EditItem<TEditorParagraphItem>(self, in_para_pix, [&](TEditorParagraphItem* r) {
        r->fHeight = run.fY;
        if (r->fWidth < 0 && finished)
            r->fWidth = run.fRight;
    });
    // The extents are reported relative to the block, hence the added fX. They are set only on
    // success.
    inout_request->fLeft = para.fX + run.fMinX;
    inout_request->fRight = para.fX + run.fRight;
    return 1;
}

// Undoes what wrapping did to the paragraph: the pieces of each text become one fragment again,
// background marks and LINE items go, and the states kept in items are reset. Both the driver and
// the measuring mode start from this condition.
void TPageEditor_UnwrapParagraph(TPageEditor* self, tova_pix in_para_pix, const TEditorFormatRequest* in_request)
{
    const bool keep_floats = in_request != nullptr && in_request->fMode == 1 && in_request->fReplaceFloats == 0;
    // A resume into this paragraph would name items that go now.
    for (tova_pix p = self->fNextPixInParagraph; p != tova_pix_nil; p = TTree_Parent(&self->fTree, p)) {
        if (p == in_para_pix) {
            self->fNextPixInParagraph = tova_pix_nil;
            break;
        }
    }
    tova_pix next = tova_pix_nil;
    for (tova_pix p = TTree_FirstChild(&self->fTree, in_para_pix); p != tova_pix_nil; p = next) {
        // The successor is fetched first because the item may be removed in this step. The inner
        // loop and the loop over the lines do the same.
        next = TTree_Next(&self->fTree, p);
        switch (TPageEditor_ItemTypeID(self, p)) {
        case TOVA_EDITOR_TYPEID_TEXT: {
            // Of several fragments the last is kept and the earlier ones are removed as soon as a
            // later one turns up. Children that are no fragments are background marks, which land
            // here when a line began in the middle of the text.
            tova_pix keep = tova_pix_nil;
            tova_pix child_next = tova_pix_nil;
            for (tova_pix c = TTree_FirstChild(&self->fTree, p); c != tova_pix_nil; c = child_next) {
                child_next = TTree_Next(&self->fTree, c);
                if (!IsType(self, c, TOVA_EDITOR_TYPEID_TEXTFRAGMENT))
                    RemoveItem(self, c);
                else if (keep != tova_pix_nil) {
                    RemoveItem(self, keep);
                    keep = c;
                } else
                    keep = c;
            }
            tova_pix text_frag = keep;
            TOVA_ASSERT_MSG(IsType(self, text_frag, TOVA_EDITOR_TYPEID_TEXTFRAGMENT),
                            "text_frag->fType->fID == TOVA_EDITOR_TYPEID_TEXTFRAGMENT");
            if (text_frag == tova_pix_nil)
                break;
            // The TEXT still knows the whole range, so the kept fragment simply takes it back;
            // adding up the pieces would lose characters dropped at the breaks.
            const TEditorTextItem text = ReadItem<TEditorTextItem>(self, p);
            EditItem<TEditorFragmentItem>(self, text_frag, [&](TEditorFragmentItem* r) {
                r->fOffset = text.fOffset;
                r->fLength = text.fLength;
            });
            break;
        }
        case TOVA_EDITOR_TYPEID_FLOATMARK:
            // Floats keep their placed state only in mode 1 without fReplaceFloats. A nil request,
            // as the measuring mode passes, always clears it.
            if (!keep_floats)
                EditItem<TEditorFloatMarkItem>(self, p, [](TEditorFloatMarkItem* r) { r->fMarkFlag &= ~1u; });
            break;
        case TOVA_EDITOR_TYPEID_LINEBREAK:
            EditItem<TEditorLineBreakItem>(self, p, [](TEditorLineBreakItem* r) { r->fSwallowed = 0; });
            break;
        case TOVA_EDITOR_TYPEID_OPENINLINE:
            // INT_MIN here and INT_MAX for the close item mean that no box edge has been set.
            // Horizontal alignment tests for these values and leaves such an edge unshifted.
            EditItem<TEditorOpenInlineItem>(self, p, [](TEditorOpenInlineItem* r) { r->fBoxEndX = INT_MIN; });
            break;
        case TOVA_EDITOR_TYPEID_CLOSEINLINE:
            EditItem<TEditorCloseInlineItem>(self, p, [](TEditorCloseInlineItem* r) { r->fBoxStartX = INT_MAX; });
            break;
        case TOVA_EDITOR_TYPEID_LINEBGMARK:
        case TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK: RemoveItem(self, p); break;
        default: break;
        }
    }
    const tova_pix root = ReadItem<TEditorParagraphItem>(self, in_para_pix).fLineRoot;
    if (root == tova_pix_nil)
        return;
    // The root itself stays, since the paragraph's record goes on pointing to it and new lines are
    // hung under it.
    for (tova_pix line = TTree_FirstChild(&self->fTree, root); line != tova_pix_nil; line = next) {
        next = TTree_Next(&self->fTree, line);
        RemoveItem(self, line);
    }
}

// Finds the first item to break and the y of the next line. A resumed run continues at the bottom
// of the last LINE; a fresh one begins at the first child with y 0.
void TPageEditor_WrapStart(TPageEditor* self, tova_pix in_para_pix, const TEditorParagraphItem* in_para_rec,
                           tova_pix* out_item, int32_t* out_y)
{
    *out_y = 0;
    tova_pix item = self->fNextPixInParagraph;
    if (item != tova_pix_nil) {
        const tova_pix last = in_para_rec->fLineRoot != tova_pix_nil ? TTree_LastChild(&self->fTree, in_para_rec->fLineRoot)
                                                                     : tova_pix_nil;
        if (last != tova_pix_nil) {
            const TEditorLine line = TPageEditor_ReadLine(self, last);
            *out_y = line.fRect[1] + line.fRect[3];
        }
    } else {
        item = TTree_FirstChild(&self->fTree, in_para_pix);
    }
    // Lines are built from fragments, not from TEXT items. The last fragment is taken because
    // cutting leaves the unbroken rest at the end; after unwrapping there is just one.
    if (IsType(self, item, TOVA_EDITOR_TYPEID_TEXT))
        item = TTree_LastChild(&self->fTree, item);
    *out_item = item;
}

// ---- Making a line -------------------------------------------------------------------------

int32_t TPageEditor_MakeLine(TPageEditor* self, tova_pix in_para_pix, const TEditorParagraphItem* in_para_rec,
                             TEditorLine* inout_line, int32_t in_avail, int32_t in_text_align,
                             TEditorFormatRequest* inout_request, int32_t* out_min_x)
{
    // The order matters. Marks come first since they become items of the line and may add to its
    // height. Vertical alignment comes before horizontal, which copies the finished y of an inline
    // block into its block.
    if (TPageEditor_MarkLineInlines(self, inout_line, in_para_pix, inout_request) == 0)
        return 0;
    TPageEditor_AlignLineVertically(self, inout_line);
    TPageEditor_AlignLineHorizontally(self, inout_line, in_avail, in_text_align, out_min_x);
    TEditorLineItem record{};
    // The record is filled only now, as the steps before changed the line's first item, position
    // and height. fWords must be at least as large as TEditorLine.
    std::memcpy(record.fWords, inout_line, sizeof(*inout_line));
    const tova_pix line_pix = TPageEditor_CreateLineItem(self, &record);
    if (line_pix == tova_pix_nil)
        return 0;
    TTree_ChainChildBefore(&self->fTree, in_para_rec->fLineRoot, tova_pix_nil, line_pix);
    // Marks can be tied to their LINE only once it exists, so this is a separate walk after the
    // item was created.
    TPageEditor_BindLineMarks(self, inout_line, line_pix);
    return 1;
}

// Gives the line its inline boxes in two steps: first the inlines already open where the line
// begins, which need a mark item, then those opening on the line, whose extent is kept in their
// OPENINLINE item.
int32_t TPageEditor_MarkLineInlines(TPageEditor* self, TEditorLine* inout_line, tova_pix,
                                    TEditorFormatRequest* inout_request)
{
    tova_pix innermost = tova_pix_nil;
    bool found = false;
    // The first item that tells which inline is open at the line's start ends the search. Markers
    // and other items that say nothing about it are passed over.
    ForEachLineItem(self, inout_line, [&](tova_pix p, uint32_t type) {
        if (type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT || type == TOVA_EDITOR_TYPEID_CLOSEINLINE) {
            innermost = ItemInline(self, p, type);
            found = true;
        } else if (IsReplaced(type) || type == TOVA_EDITOR_TYPEID_LINEBREAK || type == TOVA_EDITOR_TYPEID_OPENINLINE ||
                   type == TOVA_EDITOR_TYPEID_INLINEBLOCKMARK) {
            // These items stand for an inline that begins with them, so the one open before them
            // is its parent. A line break has no box of its own and simply lies in its inline.
            const tova_pix own = ItemInline(self, p, type);
            innermost = own != tova_pix_nil ? TTree_Parent(&self->fTree, own) : tova_pix_nil;
            if (type == TOVA_EDITOR_TYPEID_LINEBREAK)
                innermost = own;
            found = true;
        }
        return !found;
    });
    // The outermost inline, the one without a parent, gets no mark. Each further mark goes in
    // front of the last one, so for B inside A the line reads A, B, text and the outer background
    // comes first.
    for (tova_pix in = innermost; in != tova_pix_nil && TTree_Parent(&self->fTree, in) != tova_pix_nil;
         in = TTree_Parent(&self->fTree, in)) {
        tova_pix scan = inout_line->fFirstItem;
        const tova_pix mark = TPageEditor_MarkInlineOnLine(self, inout_line, &scan, in, 0, tova_pix_nil, inout_request);
        if (mark == tova_pix_nil)
            return 0;
        // Without this the next mark would be placed behind this one, and the walks over the line
        // would miss it.
        inout_line->fFirstItem = mark;
    }
    bool ok = true;
    ForEachLineItem(self, inout_line, [&](tova_pix p, uint32_t type) {
        if (type == TOVA_EDITOR_TYPEID_OPENINLINE) {
            const TEditorOpenInlineItem open = ReadItem<TEditorOpenInlineItem>(self, p);
            tova_pix scan = p;
            TPageEditor_MarkInlineOnLine(self, inout_line, &scan, open.fInline, open.fRect[0], p, inout_request);
        }
        return ok;
    });
    return 1;
}

// Finds how far an inline's box reaches on this line and stores it: in the OPENINLINE item if the
// box begins here, else in a new mark at the line's start. Answers the item that carries the box,
// or nil when no mark could be made.
tova_pix TPageEditor_MarkInlineOnLine(TPageEditor* self, const TEditorLine* in_line, tova_pix* inout_scan,
                                      tova_pix in_inline, int32_t in_x, tova_pix in_open_pix,
                                      TEditorFormatRequest* inout_request)
{
    tova_pix close = tova_pix_nil;
    // Looks for the inline's end no further than the line's last item. If it is not found the box
    // runs on into the next line, and here it reaches to the line's full width.
    for (tova_pix p = *inout_scan; p != tova_pix_nil; p = TPageEditor_NextLineItem(self, p)) {
        if (IsType(self, p, TOVA_EDITOR_TYPEID_CLOSEINLINE) &&
            ReadItem<TEditorCloseInlineItem>(self, p).fInline == in_inline) {
            close = p;
            break;
        }
        if (p == in_line->fLastItem)
            break;
    }
    const TEditorInlineStyle style = WrapInlineStyle(self, in_inline);
    int32_t box_end = in_line->fRect[2];
    if (close != tova_pix_nil) {
        *inout_scan = close;
        EditItem<TEditorCloseInlineItem>(self, close, [&](TEditorCloseInlineItem* r) {
            // The box ends behind the closing edge's own padding and border: a close item at 90
            // with padding 4 and border 1 gives 95. These x values still count from the line's
            // start and are shifted later by the horizontal alignment.
            box_end = r->fRect[0] + style.fPadding[TOVA_STYLE_RIGHT] + style.fBorderWidth[TOVA_STYLE_RIGHT];
            r->fBoxStartX = in_x;
        });
    }
    inout_request->fOverflowTop =
        std::max(inout_request->fOverflowTop, style.fBorderWidth[TOVA_STYLE_TOP] + style.fPadding[TOVA_STYLE_TOP]);
    inout_request->fOverflowBottom = std::max(inout_request->fOverflowBottom,
                                              style.fBorderWidth[TOVA_STYLE_BOTTOM] + style.fPadding[TOVA_STYLE_BOTTOM]);
    if (in_open_pix != tova_pix_nil) {
        EditItem<TEditorOpenInlineItem>(self, in_open_pix, [&](TEditorOpenInlineItem* r) { r->fBoxEndX = box_end; });
        return in_open_pix;
    }
    // The kind of mark tells whether the box closes on this line or crosses it whole. A close mark
    // finds its extent through the CLOSEINLINE item, while a line mark needs the LINE, which
    // BindLineMarks fills in.
    const tova_pix mark = close != tova_pix_nil ? TPageEditor_CreateCloseInlineBGMarkItem(self, close)
                                                : TPageEditor_CreateLineBGMarkItem(self, in_inline);
    if (mark != tova_pix_nil)
        InsertAtLineStart(self, in_line, mark);
    return mark;
}

void TPageEditor_BindLineMarks(TPageEditor* self, const TEditorLine* in_line, tova_pix in_line_pix)
{
    // The marks stand together at the very front of the line, so the walk ends at the first item
    // that is neither kind.
    ForEachLineItem(self, in_line, [&](tova_pix p, uint32_t type) {
        if (type == TOVA_EDITOR_TYPEID_LINEBGMARK) {
            EditItem<TEditorLineBGMarkItem>(self, p, [&](TEditorLineBGMarkItem* r) { r->fLine = in_line_pix; });
            return true;
        }
        return type == TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK;
    });
}

// Widens the running extent by one inline. fBaseline is used as the top of its line box on a scale
// shared by the inlines of the line: a top of -3 and an extent of 20 reach from -3 to 17.
void TPageEditor_LineBoxExtent(TPageEditor* self, tova_pix in_inline, int32_t* inout_top, int32_t* inout_bottom,
                               int32_t* inout_tall)
{
    const TEditorInlineStyle s = WrapInlineStyle(self, in_inline);
    int32_t e = 0, f = 0;
    HalfLeadings(self, s, &e, &f);
    const int32_t extent = e + f + s.fAscent + s.fDescent;
    // Inlines aligned to the line's top or bottom have no place on that scale until the height is
    // known. They count only by their size.
    if (s.fVerticalAlignEnum == TOVA_STYLE_ENUM_TOP || s.fVerticalAlignEnum == TOVA_STYLE_ENUM_BOTTOM) {
        *inout_tall = std::max(*inout_tall, extent);
    } else {
        *inout_top = std::min(*inout_top, s.fBaseline);
        *inout_bottom = std::max(*inout_bottom, s.fBaseline + extent);
    }
}

// Works in two walks: the first gathers the line's height from its inlines, the second gives each
// item its y from it. The line's y must already be set in fRect.
void TPageEditor_AlignLineVertically(TPageEditor* self, TEditorLine* inout_line)
{
    int32_t top = INT_MAX, bottom = INT_MIN, tall = 0;
    bool contributed = false;
    ForEachLineItem(self, inout_line, [&](tova_pix p, uint32_t type) {
        tova_pix inline_pix = tova_pix_nil;
        if (type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT) {
            const tova_pix text = TTree_Parent(&self->fTree, p);
            const uint32_t variant =
                TEditorItem_TypeRecord(ReadItem<TEditorTextItem>(self, text).fHeader.fType)->fVariantFlag;
            // Text of this variant counts only at the end of a line. Elsewhere its fragment is
            // emptied, and with width 0 it no longer adds to the height.
            if (variant == 2 && p != inout_line->fLastItem)
                EditItem<TEditorFragmentItem>(self, p, [](TEditorFragmentItem* r) { r->fLength = r->fWidth = 0; });
            if (ReadItem<TEditorFragmentItem>(self, p).fWidth != 0)
                inline_pix = ItemInline(self, p, type);
        } else if (type == TOVA_EDITOR_TYPEID_LINEBREAK) {
            // A break gives height only to a line that would otherwise have none, so a blank line
            // is as tall as the break's own font while other lines are not affected by it.
            if (p == inout_line->fLastItem && !contributed)
                inline_pix = ItemInline(self, p, type);
        } else if (IsReplaced(type) || IsMarker(type) || type == TOVA_EDITOR_TYPEID_INLINEBLOCKMARK) {
            inline_pix = ItemInline(self, p, type);
        } else if (type == TOVA_EDITOR_TYPEID_OPENINLINE || type == TOVA_EDITOR_TYPEID_CLOSEINLINE) {
            // An edge without margin, border or padding takes no width, and then it does not make
            // the line taller. OPENINLINE items are read through the close record, which relies on
            // a common layout of fRect.
            if (ReadItem<TEditorCloseInlineItem>(self, p).fRect[2] != 0)
                inline_pix = ItemInline(self, p, type);
        } else if (type == TOVA_EDITOR_TYPEID_LINEBGMARK || type == TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK) {
            const tova_pix in = ItemInline(self, p, type);
            if (in != tova_pix_nil && PaintsBox(self, in))
                inline_pix = in;
        }
        if (inline_pix != tova_pix_nil) {
            TPageEditor_LineBoxExtent(self, inline_pix, &top, &bottom, &tall);
            contributed = true;
        }
        return true;
    });
    if (!contributed) {
        // An empty line still takes its font's height.
        ForEachLineItem(self, inout_line, [&](tova_pix p, uint32_t type) {
            if (type != TOVA_EDITOR_TYPEID_TEXTFRAGMENT)
                return true;
            const tova_pix in = ItemInline(self, p, type);
            if (in == tova_pix_nil)
                return true;
            TPageEditor_LineBoxExtent(self, in, &top, &bottom, &tall);
            return false;
        });
    }
    // No inline was placed on the scale: either the line has only top and bottom aligned ones or
    // nothing at all. Setting both to 0 leaves the height to tall and avoids overflowing in the
    // subtraction below.
    if (top == INT_MAX)
        top = bottom = 0;
    const int32_t height = std::max(tall, bottom - top);
    const int32_t line_top = inout_line->fRect[1];

    ForEachLineItem(self, inout_line, [&](tova_pix p, uint32_t type) {
        const tova_pix in = ItemInline(self, p, type);
        if (in == tova_pix_nil || type == TOVA_EDITOR_TYPEID_LINEBREAK || type == TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK)
            return true;
        const TEditorInlineStyle s = WrapInlineStyle(self, in);
        const int32_t align = s.fVerticalAlignEnum;
        // Subtracting top brings the highest box to the line's top edge. With the line at 40, top
        // -3, fBaseline 3 and a half-leading of 2, the font box lies at 3 + 2 + 40 + 3 = 48.
        const int32_t half = (s.fLineHeight - s.fDescent - s.fAscent) / 2;
        // The top of the font box of the inline on this line.
        const int32_t text_y = align == TOVA_STYLE_ENUM_BOTTOM ? line_top + height - s.fLineHeight
                               : align == TOVA_STYLE_ENUM_TOP  ? half + line_top
                                                               : s.fBaseline + half + line_top - top;
        const int32_t box_top = s.fBorderWidth[TOVA_STYLE_TOP] + s.fPadding[TOVA_STYLE_TOP];
        if (IsReplaced(type) || type == TOVA_EDITOR_TYPEID_INLINEBLOCKMARK) {
            // Images and inline blocks are placed by their whole line box, so no half-leading is
            // added.
            const int32_t y = align == TOVA_STYLE_ENUM_BOTTOM ? line_top + height - s.fLineHeight
                              : align == TOVA_STYLE_ENUM_TOP  ? line_top
                                                              : s.fBaseline + line_top - top;
            if (IsReplaced(type))
                EditItem<TEditorReplacedItem>(self, p, [&](TEditorReplacedItem* r) { r->fReplaced.fRect[1] = y; });
            else
                EditItem<TEditorInlineBlockMarkItem>(self, p, [&](TEditorInlineBlockMarkItem* r) {
                    r->fWords[TOVA_EDITOR_MARK_Y_WORD] = y;
                });
        } else if (type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT) {
            EditItem<TEditorFragmentItem>(self, p, [&](TEditorFragmentItem* r) { r->fY = text_y; });
        } else if (type == TOVA_EDITOR_TYPEID_OPENINLINE || type == TOVA_EDITOR_TYPEID_CLOSEINLINE) {
            EditItem<TEditorCloseInlineItem>(self, p, [&](TEditorCloseInlineItem* r) { r->fRect[1] = text_y - box_top; });
        } else if (type == TOVA_EDITOR_TYPEID_LINEBGMARK) {
            // Unlike the other items, a line mark stores its y relative to the LINE it will be
            // bound to, not to the paragraph.
            EditItem<TEditorLineBGMarkItem>(self, p,
                                            [&](TEditorLineBGMarkItem* r) { r->fWord = text_y - box_top - line_top; });
        } else if (IsMarker(type)) {
            const int32_t y = text_y + s.fAscent - s.fBorderWidth[TOVA_STYLE_TOP] - s.fVerticalAlign;
            EditItem<TEditorSymbolMarkerItem>(self, p, [&](TEditorSymbolMarkerItem* r) { r->fRect[1] = y; });
        }
        return true;
    });
    inout_line->fRect[3] = height;
}

// Moves the items from positions counted from the line's start to positions in the paragraph. As
// the shift is added to what the items hold, it may run only once for each line.
void TPageEditor_AlignLineHorizontally(TPageEditor* self, TEditorLine* inout_line, int32_t in_avail,
                                       int32_t in_text_align, int32_t* out_min_x)
{
    const int32_t width = inout_line->fRect[2];
    // A line as wide as the free space or wider stays at its left edge, whatever the alignment.
    // With 200 free, a width of 150 and the line at 30, centring gives 55 and right alignment 80.
    if (width < in_avail) {
        if (in_text_align == TOVA_STYLE_ENUM_CENTER)
            inout_line->fRect[0] += (in_avail - width) / 2;
        else if (in_text_align == TOVA_STYLE_ENUM_RIGHT)
            inout_line->fRect[0] += in_avail - width;
    }
    const int32_t dx = inout_line->fRect[0];
    int32_t min_x = INT_MAX;
    ForEachLineItem(self, inout_line, [&](tova_pix p, uint32_t type) {
        int32_t x = INT_MAX;
        if (type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT) {
            EditItem<TEditorFragmentItem>(self, p, [&](TEditorFragmentItem* r) { x = r->fX += dx; });
        } else if (IsReplaced(type)) {
            EditItem<TEditorReplacedItem>(self, p, [&](TEditorReplacedItem* r) { x = r->fReplaced.fRect[0] += dx; });
        } else if (IsMarker(type)) {
            EditItem<TEditorSymbolMarkerItem>(self, p, [&](TEditorSymbolMarkerItem* r) { x = r->fRect[0] += dx; });
        } else if (type == TOVA_EDITOR_TYPEID_OPENINLINE) {
            EditItem<TEditorOpenInlineItem>(self, p, [&](TEditorOpenInlineItem* r) {
                x = r->fRect[0] += dx;
                if (r->fBoxEndX != INT_MIN)
                    r->fBoxEndX += dx;
            });
        } else if (type == TOVA_EDITOR_TYPEID_CLOSEINLINE) {
            EditItem<TEditorCloseInlineItem>(self, p, [&](TEditorCloseInlineItem* r) {
                x = r->fRect[0] += dx;
                if (r->fBoxStartX != INT_MAX)
                    r->fBoxStartX += dx;
            });
        } else if (type == TOVA_EDITOR_TYPEID_INLINEBLOCKMARK) {
            int32_t y = 0;
            tova_pix base = tova_pix_nil;
            EditItem<TEditorInlineBlockMarkItem>(self, p, [&](TEditorInlineBlockMarkItem* r) {
                x = r->fWords[TOVA_EDITOR_MARK_X_WORD] += dx;
                y = r->fWords[TOVA_EDITOR_MARK_Y_WORD];
                base = tova_pix(r->fWords[TOVA_EDITOR_MARK_FLOATBASE_WORD]);
            });
            // An inline block is drawn from its own BLOCK item below the float base, so the mark's
            // position is copied there. The y is final because the vertical alignment has already
            // run.
            const tova_pix block = base != tova_pix_nil ? TTree_FirstChild(&self->fTree, base) : tova_pix_nil;
            if (IsType(self, block, TOVA_EDITOR_TYPEID_BLOCK))
                EditItem<TEditorBlockItem>(self, block, [&](TEditorBlockItem* r) {
                    r->fX = x;
                    r->fY = y;
                });
        }
        // Items without a position leave x at INT_MAX and so do not count. The answer is capped at
        // 0: only content reaching left of the paragraph is reported.
        min_x = std::min(min_x, x);
        return true;
    });
    *out_min_x = std::min(int32_t(0), min_x);
}

// ---- Measuring for tables ----------------------------------------------------------------

int32_t TPageEditor_MeasureParagraph(TPageEditor* self, tova_pix in_para_pix, int32_t* out_min, int32_t* out_max,
                                     int32_t* out_total)
{
    int32_t min = 0, max = 0, total = 0;
    auto answer = [&](int32_t result) {
        if (out_min != nullptr)
            *out_min = min;
        if (out_max != nullptr)
            *out_max = max;
        if (out_total != nullptr)
            *out_total = total;
        return result;
    };
    if (TTree_FirstChild(&self->fTree, in_para_pix) == tova_pix_nil)
        return answer(1);
    if (self->fDocument == nullptr || !self->fDocument->fText)
        return answer(0);
    const TEditorParagraphItem para = ReadItem<TEditorParagraphItem>(self, in_para_pix);
    // Old cuts must go first or they would be measured as if they were breaks. The lock is not
    // taken yet, so the failure just below can simply return.
    TPageEditor_UnwrapParagraph(self, in_para_pix, nullptr);
    TLineRun run{};
    if (!FillState(self, in_para_pix, para, true, false, &run))
        return answer(0);
    TEditorWrapState& st = run.fState;
    const int32_t indent = st.fStartWidth;
    tova_pix item = TTree_FirstChild(&self->fTree, in_para_pix);
    if (IsType(self, item, TOVA_EDITOR_TYPEID_TEXT))
        item = TTree_FirstChild(&self->fTree, item);
    int32_t result = 1;
    while (item != tova_pix_nil) {
        // With unlimited width a line ends only at a forced break or at the paragraph's end, so
        // each pass measures one unwrapped line. The fragment is still cut there so that the next
        // pass can start behind the break.
        st.fAvailWidth = INT_MAX;
        st.fStartWidth = indent;
        st.fItem = item;
        const int32_t at_end = TPageEditor_FillLine(self, &st);
        if (at_end != 0 && (st.fPrevClass == TOVA_EDITOR_WRAPCLASS_LINESTART || st.fStopType == -1))
            break;
        if (st.fBreakItemType == int32_t(TOVA_EDITOR_TYPEID_TEXTFRAGMENT) &&
            TPageEditor_SplitFragmentAtBreak(self, &st) == 0) {
            result = 0;
            break;
        }
        st.fMaxLineWidth = std::max(st.fMaxLineWidth, st.fLineWidth);
        st.fTotalWidth += st.fLineWidth;
        if (at_end != 0)
            break;
        item = st.fBreakKind == TOVA_EDITOR_BREAK_BEFOREITEM ? st.fPrevBreakablePix
                                                             : TPageEditor_NextLineItem(self, st.fPrevBreakablePix);
    }
    tova_std_vhandle_unlock(self->fDocument->fText);
    // Joins the fragments cut while measuring and clears the float states again, so that the real
    // wrapping finds the paragraph untouched.
    TPageEditor_UnwrapParagraph(self, in_para_pix, nullptr);
    if (result == 0)
        return answer(0);
    // If wrapping is forbidden the widest line cannot shrink, so it is the minimum; a wider float
    // raises it further. The maximum puts all floats beside the widest line: lines of 120 and 80
    // with floats summing to 50 give 170, and a total of 250.
    min = std::max(st.fNoWrap != 0 ? st.fMaxLineWidth : st.fMinWidth, st.fFloatMinWidth);
    max = st.fMaxLineWidth + st.fFloatMaxSum;
    total = st.fTotalWidth + st.fFloatMaxSum;
    return answer(1);
}

// ---- Inline line boxes ---------------------------------------------------------------------

void TPageEditor_ComputeVerticalOffset(TPageEditor* self, TEditorInlineStyle* inout_inline_style,
                                       tova_pix in_parent_inline)
{
    // Computes the top of the child's line box from its parent's, so the parent's fBaseline must
    // be final before its children are done. g and k are the half-leadings of parent and child.
    const TEditorInlineStyle p = WrapInlineStyle(self, in_parent_inline);
    TEditorInlineStyle& c = *inout_inline_style;
    const int32_t g = (p.fLineHeight - p.fDescent - p.fAscent) / 2;
    const int32_t k = (c.fLineHeight - c.fDescent - c.fAscent) / 2;
    // Three fifths of the parent's font height is the level for sub and superscripts. The child's
    // font box begins there for sub and ends there for super; for ascent 11 and descent 4 it lies
    // 9 below the top of the parent's font box.
    const int32_t m = (p.fAscent + p.fDescent) * 3 / 5;
    const int32_t po = p.fBaseline;
    int32_t offset = po;
    switch (c.fVerticalAlignEnum) {
    // Puts the two font baselines on one height. A parent at 0 with line height 20, ascent 11 and
    // descent 4 and a child with 14, 8 and 2 give 11 + 2 - 8 - 2 = 3; both baselines are then at
    // 13.
    case TOVA_STYLE_ENUM_BASELINE: offset = p.fAscent + g + po - c.fAscent - k; break;
    // Centres the child's line box a quarter of the parent's font height above the parent's
    // baseline.
    case TOVA_STYLE_ENUM_MIDDLE: offset = po + g + p.fAscent - (p.fAscent + p.fDescent) / 4 - c.fLineHeight / 2; break;
    case TOVA_STYLE_ENUM_SUB: offset = po + g + m - k; break;
    case TOVA_STYLE_ENUM_SUPER: offset = po + g + m - k - c.fDescent - c.fAscent; break;
    case TOVA_STYLE_ENUM_TEXT_BOTTOM: offset = p.fDescent + po - c.fDescent + g + p.fAscent - c.fAscent - k; break;
    case TOVA_STYLE_ENUM_TEXT_TOP: offset = po + g - k; break;
    case TOVA_STYLE_ENUM_ANON: offset = p.fAscent + g + (po - c.fVerticalAlign) - c.fAscent - k; break;
    // These keep the parent's offset as a placeholder. Their real place depends on the height of
    // the line, which AlignLineVertically knows.
    case TOVA_STYLE_ENUM_TOP:
    case TOVA_STYLE_ENUM_BOTTOM: break;
    default: TOVA_ASSERT_MSG(false, "tova_false"); break;
    }
    c.fBaseline = offset;
}

// Carries the finished size of an inline block into the style of its inline, where line breaking
// and alignment look for it. So the block must be laid out before the line holding it is wrapped.
// Elements that are no inline block are answered with 1 and left unchanged.
int32_t TPageEditor_LayoutInlineBlock(TPageEditor* self, tova_pix in_element)
{
    const tova_pix block = TPageEditor_ElementBoxPix(self, in_element);
    if (!IsType(self, block, TOVA_EDITOR_TYPEID_BLOCK))
        return 1;
    const tova_pix base = TTree_Parent(&self->fTree, block);
    if (!IsType(self, base, TOVA_EDITOR_TYPEID_FLOATBASE))
        return 1;
    const tova_pix mark = ReadItem<TEditorFloatBaseItem>(self, base).fFloatMark;
    if (!IsType(self, mark, TOVA_EDITOR_TYPEID_INLINEBLOCKMARK))
        return 1;
    const tova_pix inline_pix =
        tova_pix(ReadItem<TEditorInlineBlockMarkItem>(self, mark).fWords[TOVA_EDITOR_MARK_INLINE_WORD]);
    if (inline_pix == tova_pix_nil)
        return 1;
    const TEditorBlockItem b = ReadItem<TEditorBlockItem>(self, block);
    TEditorInlineStyle style = WrapInlineStyle(self, inline_pix);
    // The margins are part of the size, so the line keeps them free around the block.
    style.fWidth = b.fMarginLeft + b.fWidth + b.fMarginRight;
    style.fHeight = b.fMarginTop + b.fHeight + b.fMarginBottom;
    style.fLineHeight = style.fAscent = style.fHeight;  // its baseline is its bottom
    TPageEditor_ComputeVerticalOffset(self, &style, TTree_Parent(&self->fTree, inline_pix));
    // Storing may hand back another style reference than the one passed in, so the result is
    // written into the inline; otherwise it would go on using the old size.
    tova_pix ref = ReadItem<TEditorInlineItem>(self, inline_pix).fStyle;
    TPageEditor_StoreStyleEx(self, &ref, &style);
    EditItem<TEditorInlineItem>(self, inline_pix, [&](TEditorInlineItem* r) { r->fStyle = ref; });
    return 1;
}

}  // namespace tova2
