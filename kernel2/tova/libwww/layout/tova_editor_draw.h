// Drawing the formatted layout tree into its pane, and the two point
// queries that walk it in the reverse of the paint order.
//
// Drawing is immediate: every call walks the tree again in paint order and
// asks the pane's display for fills, text, borders, images and clips, within
// a rectangle of the view. Each float base drawn carries its state in a draw
// cookie on the stack; the items of a line read and fill it.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/browser/tova_aws_display.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_wrap.h"

namespace tova2 {

// Decoration bits of an inline's display style beyond the three lines.
enum : uint32_t {
    TOVA_STYLE_TEXTDECOR_FOCUSLINK = 0x10,    // the focused link: highlight and outline
    TOVA_STYLE_TEXTDECOR_BLINKDONE = 0x20,    // blinking is over
    TOVA_STYLE_TEXTDECOR_FOCUSOBJECT = 0x40,  // a focused object: outline only
};

// Colours drawn when no hook replaces them.
inline constexpr uint32_t TOVA_EDITOR_FOCUSLINK_TEXT = 0xFFFFFF;
inline constexpr uint32_t TOVA_EDITOR_FOCUSLINK_BACK = 0x0000FF;
inline constexpr uint32_t TOVA_EDITOR_SELECTION_TEXT = 0xFFFFFF;
inline constexpr uint32_t TOVA_EDITOR_SELECTION_BACK = 0x800000;

// The marquee block kind without float or position bits, which always clips.
inline constexpr uint32_t TOVA_EDITOR_BLOCK_MARQUEE = 0xA0;
// The page's root block, which takes every point nothing else takes.
inline constexpr uint32_t TOVA_EDITOR_BLOCK_PAGEROOT = 0x40;
// Block flags the drawing and the point queries read.
inline constexpr uint32_t TOVA_EDITOR_BLOCK_INLINEREPLACED = 0x08;  // a replaced object's block: takes the point first
inline constexpr uint32_t TOVA_EDITOR_BLOCK_FORMATTED = 0x40;

inline constexpr int32_t TOVA_EDITOR_DRAW_CLIPS = 4;

// The three words of an inline's display style.
struct TEditorDisplayStyle {
    uint32_t fColor;
    uint32_t fUnderlineColor;
    uint32_t fTextDecor;
};
// What the line items read of the INLINE whose style applies.
struct TEditorDrawInline {
    tova_pix fPix;
    TEditorDisplayStyle fDisplayStyle;
    tova_pix fStyle;     // inline style
    tova_pix fBoxStyle;  // inline box style; nil: none
};

struct TEditorDrawCookie {
    TDisplayContext* fContext;
    const char* fTextBase;
    int32_t fCharSet;
    tova_pix fParagraphPix;
    TEditorParagraphItem fParagraph;
    tova_pix fLinePix;
    TEditorLine fLine;
    tova_pix fItemPix;
    const TEditorDrawInline* fInline;  // nil while no line item is drawn
    TEditorDrawInline fInlineRecord;
    int32_t fOriginX, fOriginY;
    TRect fItemRect;
    TRect fClipStack[TOVA_EDITOR_DRAW_CLIPS];
    tova_pix fClipBlocks[TOVA_EDITOR_DRAW_CLIPS];
    int32_t fClipDepth;
    int32_t fOverflowTop, fOverflowBottom;
    // The part of the view being drawn: the damaged rectangle within the
    // overflow clips entered.
    TRect fClip;
    TRect fClipSaved[TOVA_EDITOR_DRAW_CLIPS];
};

// ---- Drawing the tree ----------------------------------------------------------------------
// Opens a drawing context on the pane and draws the rectangle of the view
// (nil: the whole view); nothing without a context.
void TPageEditor_Draw(TPageEditor* self, const TRect* in_rect);
// Draws into an open context; nothing unless the top item is a CONTEXT.
void TPageEditor_DrawPage(TPageEditor* self, TDisplayContext* in_context, const TRect* in_rect);
void TPageEditor_DrawCanvas(TPageEditor* self, TDisplayContext* in_context, const TRect* in_clip);
void TPageEditor_DrawContext(TPageEditor* self, TDisplayContext* in_context, const TRect* in_clip, tova_pix in_pix);
void TPageEditor_DrawFloatBase(TPageEditor* self, TDisplayContext* in_context, const TRect* in_clip, tova_pix in_pix);
// Nil context: one is opened for the ring alone.
void TPageEditor_DrawFocusRing(TPageEditor* self, TDisplayContext* in_context);

void TPageEditor_DrawTableBox(TPageEditor* self, TEditorDrawCookie* in_cookie, tova_pix in_pix);
void TPageEditor_DrawCaptionBox(TPageEditor* self, TEditorDrawCookie* in_cookie, tova_pix in_pix);
void TPageEditor_DrawCellBox(TPageEditor* self, TEditorDrawCookie* in_cookie, tova_pix in_pix);
// False when the block and its subtree are not drawn.
tova_bool TPageEditor_EnterBlock(TPageEditor* self, TEditorDrawCookie* in_cookie, tova_pix in_pix);
void TPageEditor_DrawBlockBox(TPageEditor* self, TEditorDrawCookie* in_cookie, tova_pix in_pix);
void TPageEditor_LeaveBlock(TPageEditor* self, TEditorDrawCookie* in_cookie, tova_pix in_pix);
void TPageEditor_DrawParagraph(TPageEditor* self, TEditorDrawCookie* in_cookie);
void TPageEditor_DrawLine(TPageEditor* self, TEditorDrawCookie* in_cookie);

// ---- Drawing line items ------------------------------------------------------------------
void TPageEditor_DrawLineItem(TPageEditor* self, TEditorDrawCookie* in_cookie, tova_pix in_pix);
void TPageEditor_DrawTextFragment(TPageEditor* self, TEditorDrawCookie* in_cookie, const char* in_text,
                                  int32_t in_offset, int32_t in_length);
void TPageEditor_DrawSelectedText(TPageEditor* self, TEditorDrawCookie* in_cookie, const char* in_text,
                                  int32_t in_offset, int32_t in_length, uint32_t in_text_color);
void TPageEditor_DrawImage(TPageEditor* self, TEditorDrawCookie* in_cookie);
void TPageEditor_DrawInput(TPageEditor* self, TEditorDrawCookie* in_cookie);
void TPageEditor_DrawIFrame(TPageEditor* self, TEditorDrawCookie* in_cookie);
void TPageEditor_DrawEmbed(TPageEditor* self, TEditorDrawCookie* in_cookie);
void TPageEditor_DrawInlineBox(TPageEditor* self, TEditorDrawCookie* in_cookie);
void TPageEditor_DrawInlineBackgroundMark(TPageEditor* self, TEditorDrawCookie* in_cookie);
void TPageEditor_DrawSymbolMarker(TPageEditor* self, TEditorDrawCookie* in_cookie);
void TPageEditor_DrawImageMarker(TPageEditor* self, TEditorDrawCookie* in_cookie);
void TPageEditor_DrawFocusOutline(TPageEditor* self, TEditorDrawCookie* in_cookie);

// ---- Point queries -----------------------------------------------------------------------
struct TEditorPointInfo {
    int32_t fHitType;  // -1: nothing hit
    TRect fHitRect;
    tova_pix fHitItem;
    tova_pix fHitInline;
    tova_pix fHitLine;
    tova_pix fBelowLine;
    TRect fBelowLineRect;
    tova_pix fHitParagraph;
    tova_pix fHitBlock;
    tova_bool fCollectNeighbours;
    tova_pix fBeforeItem;
    tova_pix fAfterItem;
    int32_t fBeforeOffset;
    int32_t fAfterOffset;
};

// The item under a view point, or nil; *out_rect the hit line item's
// rectangle in view coordinates when a line item is hit.
tova_pix TPageEditor_HitTest(TPageEditor* self, int32_t x, int32_t y, TRect* out_rect);
// The page-text offset under a view point, or -1. In neighbour mode the
// nearest fragments' end and start offsets go to *out_before and
// *out_after (-1 where there is none).
int32_t TPageEditor_TextOffsetAtPoint(TPageEditor* self, int32_t x, int32_t y, tova_bool in_neighbours,
                                      int32_t* out_before, int32_t* out_after);

}  // namespace tova2
