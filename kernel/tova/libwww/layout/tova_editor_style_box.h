// Layout styles: block widths and heights, the used margins, borders,
// paddings, content width and heights of blocks from their computed style,
// with the handset's width and height modes, spacing limits and compacting.
//
// A box description holds what a block's computed style says of its box;
// lengths are pixels, percentages thousandths of a percent until resolved.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

struct TStyleReader;
struct TEditorBlockExStyle;

struct TPageEditorBoxValue {
    int32_t fValue;
    uint8_t fUnit;    // style unit code: px or percent
    uint8_t fAuto;    // "auto", or "none" for the maxima
    uint8_t fOrigin;  // the origin bits of the tuple's flag
    uint8_t fWord;
};

inline constexpr int32_t TOVA_EDITOR_BOXDESC_MARGIN = 0;    // four sides from here: top, right, bottom, left
inline constexpr int32_t TOVA_EDITOR_BOXDESC_BORDER = 4;
inline constexpr int32_t TOVA_EDITOR_BOXDESC_PADDING = 8;
inline constexpr int32_t TOVA_EDITOR_BOXDESC_BORDERSTYLE = 12;
inline constexpr int32_t TOVA_EDITOR_BOXDESC_WIDTH = 16;
inline constexpr int32_t TOVA_EDITOR_BOXDESC_HEIGHT = 17;
inline constexpr int32_t TOVA_EDITOR_BOXDESC_MAXWIDTH = 18;
inline constexpr int32_t TOVA_EDITOR_BOXDESC_MINWIDTH = 19;
inline constexpr int32_t TOVA_EDITOR_BOXDESC_MAXHEIGHT = 20;
inline constexpr int32_t TOVA_EDITOR_BOXDESC_MINHEIGHT = 21;
inline constexpr int32_t TOVA_EDITOR_BOXDESC_LEFT = 22;
inline constexpr int32_t TOVA_EDITOR_BOXDESC_RIGHT = 23;
inline constexpr int32_t TOVA_EDITOR_BOXDESC_TOP = 24;
inline constexpr int32_t TOVA_EDITOR_BOXDESC_BOTTOM = 25;
inline constexpr int32_t TOVA_EDITOR_BOXDESC_SLOTS = 26;

struct TPageEditorBoxDesc {
    TPageEditorBoxValue fSlot[TOVA_EDITOR_BOXDESC_SLOTS];
    tova_bool fBorderBox;
};

// The medium border width, magnified as the pane's page is.
int32_t TPageEditor_MediumBorder(TPageEditor* editor);
// The description of a computed style; `medium` is the magnified medium border width.
void TPageEditor_ReadBoxDescription(const TStyleReader* reader, int32_t medium, TPageEditorBoxDesc* out_desc);
// `thousandths` thousandths of a percent of `base`, truncated, held to the
// largest length a sheet can write, as a length in pixels is: a huge share
// of a wide block keeps its side, and the sums of lengths stay in 32 bits.
int32_t TPageEditor_PercentOf(int32_t base, int32_t thousandths);
// A block's relative offsets (`left` else `right`, `top` else `bottom`,
// percentages of the containing width W and height H) into its box style;
// zeros unless the block is relatively positioned.
void TPageEditor_BlockRelativeOffsets(TPageEditor* editor, tova_pix block, const TPageEditorBoxDesc* desc, int32_t W,
                                      int32_t H, TEditorBlockBoxStyle* io_box);
// Percentage margins, paddings and limits of the containing width W and
// height H; border widths of "none" and "hidden" sides become 0. True when a
// percentage was resolved.
tova_bool TPageEditor_ResolveBoxPercentages(TPageEditorBoxDesc* desc, int32_t containing_width,
                                            int32_t containing_height);
// The side margins and content width in the containing width W (0 or
// more), over-constrained blocks aligned by `align` (x_center, x_left,
// x_right; any other token the store's default). The results replace the
// description's values; the content width is returned.
int32_t TPageEditor_ResolveBlockWidth(TPageEditor* editor, int32_t containing_width, int32_t align,
                                      TPageEditorBoxDesc* desc, tova_bool* out_width_was_auto);
// The older handsets' percentages are whole numbers: `percent` of `base`
// over `divisor` (100 for a percentage), rounded to the nearest with halves
// away from 0, held within 32 bits.
int32_t TPageEditor_ScalePercent(int32_t base, int32_t percent, int32_t divisor);
// A percentage value of the description (in thousandths) as the older
// handsets read it: its whole percent, still in thousandths.
int32_t TPageEditor_WholePercent(int32_t thousandths);
// The older handsets' width and horizontal margins of a block in the flow of
// a parent of content width W (its available width when `parent_auto`):
// under a shrink-to-fit parent a percentage or auto width stays automatic
// (-1, *out_auto set) and auto margins are 0; otherwise the right margin
// takes what the width and margins leave, two auto margins share it, and the
// width is then held within min_width and max_width without solving the
// margins again. The results replace the description's values; the content
// width is returned.
int32_t TPageEditor_SolveBlockWidth(int32_t W, tova_bool parent_auto, int32_t min_width, int32_t max_width,
                                    TPageEditorBoxDesc* desc, tova_bool* out_auto);
// Shrinks borders, then paddings, then margins of both sides into the
// allowed spacing; the content width.
int32_t TPageEditor_ShrinkBoxSpacing(TPageEditor* editor, int32_t containing_width, tova_bool width_is_auto,
                                     int32_t wanted_width, int32_t allowed_spacing, int32_t borders[4],
                                     int32_t paddings[4], int32_t margins[4]);
// The handset's per-element spacing limits (x-max-margin-* then
// x-max-padding-*, top, right, bottom, left), px.
void TPageEditor_ReadSpacingLimits(const TStyleReader* reader, int32_t out_limits[8]);
enum : uint32_t {
    TOVA_EDITOR_OPTION_LIMIT_HORIZONTAL = 0x2,  // second option word of the pane
    TOVA_EDITOR_OPTION_LIMIT_VERTICAL = 0x4,
};
// Under the pane's options each side's margin and padding (not auto) are
// bounded by their limits; below 1 px they become 0.
void TPageEditor_LimitBoxSpacing(uint32_t options, const int32_t limits[8], TPageEditorBoxDesc* desc);
// The box-sizing of the block's style into its border-box flag: a width that
// counts its borders and paddings.
void TPageEditor_ReadBoxSizing(TPageEditor* editor, tova_pix block, const TStyleReader* reader);
// What the preferred-width measure reads of an element's box before it is
// laid out: its width in px (-1 auto or a percentage), min-width (a
// percentage 0) and max-width (a percentage or none INT_MAX); its margins,
// borders and paddings in px (percentages 0), spacing limits applied, and
// its box sizing. False, and nothing filled, without a style store.
struct TPageEditorBlockWidths;
struct TPageEditorBlockBoxInfo;
tova_bool TPageEditor_ReadBoxMetrics(TPageEditor* editor, tova_pix element, TPageEditorBlockWidths* out_metrics,
                                     TPageEditorBlockBoxInfo* out_spacing);
// The side margins (top, right, bottom, left) the element's style gives a
// block whatever its room, spacing limits applied: auto and percentage
// margins count 0. False, and nothing filled, without a style store.
tova_bool TPageEditor_OwnBlockMargins(TPageEditor* editor, tova_pix element, int32_t out_margins[4]);
// The block's box style as it is kept, with the borders and paddings of the
// description; the kept style's field, which a store of the style replaces.
tova_pix TPageEditor_ReadBlockBoxEdges(TPageEditor* editor, tova_pix block, const TPageEditorBoxDesc* desc,
                                       TEditorBlockBoxStyle* out_box);
// Width mode 1: a width becomes a minimum. Height modes 1 to 3 drop or
// lower heights (mode 3 by whether the block has a background image).
void TPageEditor_ApplyWidthMode(int32_t mode, int32_t* io_width, int32_t* io_min_width, int32_t* io_max_width);
// The pane's width mode and line-height mode (1: CSS line-height is not
// followed); 0 without a pane.
int32_t TPageEditor_PaneWidthMode(const TPageEditor* editor);
int32_t TPageEditor_PaneHeightMode(const TPageEditor* editor);
int32_t TPageEditor_PaneLineHeightMode(const TPageEditor* editor);
void TPageEditor_ApplyHeightMode(int32_t mode, tova_bool background_image, int32_t* io_height, int32_t* io_min_height,
                                 int32_t* io_max_height);

// The base of a block's percentage heights: a cell's own pixel height for its
// content; on an old-style page the nearest ancestor of a known height, the
// view's height less the root's and body's edges at the top; otherwise the
// given parent's height. -1 when none is known.
int32_t TPageEditor_PercentHeightBase(TPageEditor* editor, tova_pix block, int32_t height);
// The block's height, min- and max-height of the unresolved description in
// the containing height H (searched for up the ancestors when asked), less
// its borders and paddings for border-box, under the pane's height mode
// except in a scroll box.
void TPageEditor_ResolveBlockHeights(TPageEditor* editor, tova_pix block, tova_bool search_ancestors, int32_t H,
                                     const TPageEditorBoxDesc* desc, TEditorBlockBoxStyle* io_box);

// The restyle steps of a block: its box basics (box sizing, borders, clear,
// text-align, overflow) and its widths, margins, heights, text indent and
// relative offsets in its parent block.
tova_bool TPageEditor_ApplyBlockStyle(TPageEditor* editor, tova_pix element, tova_pix block);
// The same for an absolutely or fixed positioned block, which clears nothing.
tova_bool TPageEditor_ApplyPositionedStyle(TPageEditor* editor, tova_pix element, tova_pix block);

// The background image of the element's box: requested from the page depot
// for the style's URL (the image held so far released when it changes), or
// dropped when the style has none. 0, or the depot's error code, for which
// the image becomes nil (TOVA_E_NOMEM fails the caller's step).
int32_t TPageEditor_UpdateBackgroundImage(TPageEditor* editor, tova_pix element, const TStyleReader* reader,
                                          tova_pix* io_image, int32_t* out_attachment);
// The outline a box draws round itself: its colour (invert: the text
// colour), style, width (0 without a style) and offset.
struct TEditorOutline {
    uint32_t fColor;
    int32_t fStyle;
    int32_t fWidth;
    int32_t fOffset;
};
TEditorOutline TPageEditor_ReadOutline(const TStyleReader* reader);
// The CSS clip of a block into the sides top, right, bottom, left (auto
// sides INT_MIN or INT_MAX); false when the block is not clipped.
tova_bool TPageEditor_ReadClip(const TStyleReader* reader, int32_t out_clip[4]);
// Every field of the block's extension record from the computed style, the
// block's overflow, clip and background-image flags with it; false only when
// the background image could not be requested for lack of memory.
tova_bool TPageEditor_FillBlockExStyle(TPageEditor* editor, tova_pix element, tova_pix block, const TStyleReader* reader,
                                       TEditorBlockExStyle* io_ex);
// The root block's record: as a block's, without the outline.
tova_bool TPageEditor_FillRootBlockExStyle(TPageEditor* editor, tova_pix element, tova_pix block,
                                           const TStyleReader* reader, TEditorBlockExStyle* io_ex);
// Fills and keeps the block's extension record.
tova_bool TPageEditor_ApplyBlockExStyle(TPageEditor* editor, tova_pix element, tova_pix block, tova_bool root);
tova_bool TPageEditor_ApplyBlockWidth(TPageEditor* editor, tova_pix element, tova_pix block);
// The same against a room narrower than its parent's width (beside floats).
tova_bool TPageEditor_ApplyBlockWidthIn(TPageEditor* editor, tova_pix element, tova_pix block, int32_t room);
// The same for the content block of a float or an inline block: no auto
// margins, no alignment, and an auto width left to shrink-to-fit (-1).
tova_bool TPageEditor_ApplyFloatWidth(TPageEditor* editor, tova_pix element, tova_pix block);
// The block that carries a floated atomic inline or one in a block of its
// own (an image, form control, embedded object or inline frame): no box of
// its own but the element's clear and visibility, an automatic width; its
// width then: a block of its own spans its containing block, a floated one
// shrinks to the object. Both false when a record cannot be stored.
tova_bool TPageEditor_ApplyFloatBaseStyle(TPageEditor* editor, tova_pix element, tova_pix block);
tova_bool TPageEditor_ApplyFloatBaseWidth(TPageEditor* editor, tova_pix element, tova_pix block);
