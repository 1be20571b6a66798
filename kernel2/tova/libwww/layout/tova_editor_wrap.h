// Line breaking and paragraph wrapping: the inner loop that finds where one
// line of a PARAGRAPH ends (the last place the line may end that still fits,
// by the handset's rules for spaces, words, wide characters and the Japanese
// line rules), and the driver that cuts text fragments there, makes LINE
// items with the background marks of the inline boxes crossing them,
// aligns them and moves down past the float bands, in time slices that can
// be resumed. The same loop in the measuring mode gives a paragraph's
// minimum and maximum widths to the table layout.
#pragma once

#include "tova/libwww/browser/tova_depot_font.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_lines_neighbours.h"

namespace tova2 {

enum : int32_t {
    TOVA_EDITOR_BREAK_BEFOREITEM = 0,
    TOVA_EDITOR_BREAK_AFTERITEM = 1,
    TOVA_EDITOR_BREAK_BEFORECHAR = 2,
    TOVA_EDITOR_BREAK_ATSPACE = 3,  // the space or line feed at the offset is dropped
};

enum : int32_t {
    TOVA_EDITOR_WRAPCLASS_LINESTART = 0,
    TOVA_EDITOR_WRAPCLASS_SPACE = 1,
    TOVA_EDITOR_WRAPCLASS_LETTER = 2,
    TOVA_EDITOR_WRAPCLASS_WIDE = 3,
    TOVA_EDITOR_WRAPCLASS_OPENING = 4,  // may not end a line
    TOVA_EDITOR_WRAPCLASS_CLOSING = 5,  // may not begin a line
    TOVA_EDITOR_WRAPCLASS_OBJECT = 6,
    TOVA_EDITOR_WRAPCLASS_INLINEOPEN = 7,
    TOVA_EDITOR_WRAPCLASS_INLINECLOSE = 8,
};

// The words of an INLINEBLOCKMARK after its inline and float base.
inline constexpr int32_t TOVA_EDITOR_MARK_MEASURED_WIDTH_WORD = 2;  // the measuring mode's width
inline constexpr int32_t TOVA_EDITOR_MARK_X_WORD = 3;
inline constexpr int32_t TOVA_EDITOR_MARK_Y_WORD = 4;
inline constexpr int32_t TOVA_EDITOR_MARK_WIDTH_WORD = 5;
inline constexpr int32_t TOVA_EDITOR_MARK_HEIGHT_WORD = 6;
inline constexpr int32_t TOVA_EDITOR_MARK_MEASURED_MIN_WORD = 7;  // the table measuring's minimum

// The LINE record in a LINE item's words.
struct TEditorLine {
    int32_t fRect[4];  // x, y, width, height relative to the paragraph
    tova_pix fFirstItem;
    tova_pix fLastItem;
};
TEditorLine TPageEditor_ReadLine(TPageEditor* self, tova_pix in_line_pix);

// One paragraph run's state; zero-filled by its owner before use.
struct TEditorWrapState {
    int32_t fMeasure;
    const char* fText;
    int32_t fCharSet;
    int32_t fUnitLimit;
    tova_pix fFloatBase;
    tova_pix fParagraph;
    int32_t fLineLeft;
    int32_t fAvailWidth;
    int32_t fLineY;
    int32_t fBlockX;
    int32_t fPageY;
    int32_t fParaWidth;
    int32_t fAutoWidth;
    int32_t fTextAlign;
    tova_pix fItem;
    void* fItemRec;
    int32_t fIsTextHead;
    int32_t fSpaceWidth;
    int32_t fWordSpacing;
    int32_t fLetterSpacing;
    int32_t fNoWrap;
    int32_t fPre;
    uint32_t fFont;
    TPageFont fFontRec;
    int32_t fClear;
    int32_t fTextVariant;
    tova_pix fCurText;
    int32_t fCurTextHeight;
    tova_pix fCurInline;
    tova_pix fPrevBreakablePix;
    int32_t fBreakOffset;
    int32_t fBreakKind;
    int32_t fBreakItemType;
    int32_t fStartWidth;
    int32_t fLineWidth;
    int32_t fPrevClass;
    int32_t fPendingWidth;
    const char* fWordHead;
    int32_t fWordChars;
    int32_t fStopType;
    tova_pix fStartItem;
    int32_t fWrapped;
    int32_t fFloatPlaced;
    int32_t fFloatRight;
    int32_t fWordWrap;
    int32_t fKinsoku;
    int32_t fOutsideMarker;
    int32_t fBreakAnywhere;
    int32_t fMinWidth;
    int32_t fMaxLineWidth;
    int32_t fTotalWidth;
    int32_t fFloatCount;
    int32_t fFloatMinWidth;
    int32_t fFloatMaxSum;
};

// ---- Line breaking -----------------------------------------------------------------------
// 1 at the paragraph's end, 0 when the line is full or ends at a forced
// break; the break candidate says where the line ends either way.
int32_t TPageEditor_FillLine(TPageEditor* self, TEditorWrapState* in_state);
int32_t TPageEditor_WrapTextFragment(TPageEditor* self, TEditorWrapState* in_state);
void TPageEditor_SetBreakCandidate(TEditorWrapState* in_state, int32_t offset, int32_t kind, int32_t width);
void TPageEditor_MeasureWord(TPageEditor* self, TEditorWrapState* in_state, const char* in_end);
int32_t TPageEditor_BreakAt(TPageEditor* self, TEditorWrapState* in_state, const char* in_pos,
                            const char* in_word_head, int32_t in_space_width);
int32_t TPageEditor_WrapSingleChar(TPageEditor* self, TEditorWrapState* in_state, const char* in_pos,
                                   int32_t in_variant);
int32_t TPageEditor_WrapWideChar(TPageEditor* self, TEditorWrapState* in_state, const char* in_pos);
int32_t TPageEditor_WrapCharAtom(TPageEditor* self, TEditorWrapState* in_state, const char* in_pos,
                                 int32_t in_variant);
void TPageEditor_TrimTextHead(TPageEditor* self, TEditorWrapState* in_state, const char* in_pos);
int32_t TPageEditor_WrapObject(TPageEditor* self, TEditorWrapState* in_state);
int32_t TPageEditor_WrapInlineEdge(TPageEditor* self, TEditorWrapState* in_state);
int32_t TPageEditor_WrapFloatMark(TPageEditor* self, TEditorWrapState* in_state);
int32_t TPageEditor_WrapLineBreak(TPageEditor* self, TEditorWrapState* in_state);
int32_t TPageEditor_WrapListMarker(TPageEditor* self, TEditorWrapState* in_state);
void TPageEditor_WrapAbsoluteMark(TPageEditor* self, TEditorWrapState* in_state);
int32_t TPageEditor_WrapParagraphEnd(TPageEditor* self, TEditorWrapState* in_state);
void TPageEditor_UnplaceObject(TPageEditor* self, TEditorWrapState* in_state);
// 0 when memory for the new fragment runs out.
int32_t TPageEditor_SplitFragmentAtBreak(TPageEditor* self, TEditorWrapState* in_state);
void TPageEditor_LineLastItem(TPageEditor* self, TEditorWrapState* in_state, TEditorLine* out_line);
tova_pix TPageEditor_NextLineItem(TPageEditor* self, tova_pix in_pix);
// Byte length of the page text's character at `p` in the character set; 0
// for bytes that are no character.
int32_t TPageEditor_CharLength(int32_t in_charset, const char* p, int32_t remaining);
// The width of page text in a depot font, stepped by the page's character
// set; 0 without a font.
int32_t TPageEditor_TextWidth(TPageEditor* self, uint32_t in_font, const char* in_text, int32_t in_length);

// ---- Paragraphs and lines ------------------------------------------------------------------
// 1 when the run ended normally (wrapped whole, or stopped to be resumed
// with fNextPixInParagraph set); 0 when memory ran out or there is no page
// text store.
int32_t TPageEditor_WrapParagraph(TPageEditor* self, tova_pix in_para_pix, TEditorFormatRequest* inout_request);
// `in_request` may be nil.
void TPageEditor_UnwrapParagraph(TPageEditor* self, tova_pix in_para_pix, const TEditorFormatRequest* in_request);
void TPageEditor_WrapStart(TPageEditor* self, tova_pix in_para_pix, const TEditorParagraphItem* in_para_rec,
                           tova_pix* out_item, int32_t* out_y);
int32_t TPageEditor_MakeLine(TPageEditor* self, tova_pix in_para_pix, const TEditorParagraphItem* in_para_rec,
                             TEditorLine* inout_line, int32_t in_avail, int32_t in_text_align,
                             TEditorFormatRequest* inout_request, int32_t* out_min_x);
int32_t TPageEditor_MarkLineInlines(TPageEditor* self, TEditorLine* inout_line, tova_pix in_para_pix,
                                    TEditorFormatRequest* inout_request);
tova_pix TPageEditor_MarkInlineOnLine(TPageEditor* self, const TEditorLine* in_line, tova_pix* inout_scan,
                                      tova_pix in_inline, int32_t in_x, tova_pix in_open_pix,
                                      TEditorFormatRequest* inout_request);
void TPageEditor_BindLineMarks(TPageEditor* self, const TEditorLine* in_line, tova_pix in_line_pix);
void TPageEditor_AlignLineVertically(TPageEditor* self, TEditorLine* inout_line);
void TPageEditor_LineBoxExtent(TPageEditor* self, tova_pix in_inline, int32_t* inout_top, int32_t* inout_bottom,
                               int32_t* inout_tall);
void TPageEditor_AlignLineHorizontally(TPageEditor* self, TEditorLine* inout_line, int32_t in_avail,
                                       int32_t in_text_align, int32_t* out_min_x);
// Any out pointer may be nil; 0 on failure.
int32_t TPageEditor_MeasureParagraph(TPageEditor* self, tova_pix in_para_pix, int32_t* out_min, int32_t* out_max,
                                     int32_t* out_total);
void TPageEditor_ComputeVerticalOffset(TPageEditor* self, TEditorInlineStyle* inout_inline_style,
                                       tova_pix in_parent_inline);
int32_t TPageEditor_LayoutInlineBlock(TPageEditor* self, tova_pix in_element);

}  // namespace tova2
