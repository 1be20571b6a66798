// Layout styles: the size of replaced atomic inlines (images, form controls,
// inline frames, embedded objects) from their CSS sizes and limits, their own
// size and aspect ratio, the containing block and the handset's
// fit-to-width option, which shrinks an object wider than its room.
#pragma once

#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_style_box.h"

struct TEditorInlineStyle;

struct TPageEditorReplacedLength {
    int32_t fValue;  // -1 auto for a size; INT_MAX none for a maximum
    int32_t fUnit;   // style unit: px, or percent in thousandths until resolved
};

struct TPageEditorReplacedSize {
    TPageEditorReplacedLength fWidth;
    TPageEditorReplacedLength fHeight;
    TPageEditorReplacedLength fMinWidth;
    TPageEditorReplacedLength fMinHeight;
    TPageEditorReplacedLength fMaxWidth;
    TPageEditorReplacedLength fMaxHeight;
    int32_t fIntrinsicWidth;
    int32_t fIntrinsicHeight;
    int32_t fContainingWidth;   // -1 not known yet
    int32_t fContainingHeight;
    tova_bool fKeepAspect;
};

// The CSS sizes of a box description into the record for measuring: a
// percentage size becomes the object's own size, a percentage minimum 0 and
// maximum none; every unit is px afterwards.
void TPageEditor_ReadReplacedSize(TPageEditor* editor, const TPageEditorBoxDesc* desc, int32_t item_type,
                                  TPageEditorReplacedSize* io_size);
// The same for the final size: percentages of the containing size (the view
// width when the containing width is not known; automatic without any).
void TPageEditor_ResolveReplacedPercent(TPageEditor* editor, const TPageEditorBoxDesc* desc, tova_pix item,
                                        int32_t item_type, TPageEditorReplacedSize* io_size);
// The used width and height into fWidth and fHeight (px): the specified
// sizes, automatic ones from the object's own, bounded by the limits, in the
// object's aspect ratio when it keeps one.
void TPageEditor_ResolveReplacedSize(TPageEditor* editor, TPageEditorReplacedSize* io_size);
// Each limit above 0 scales the other side in proportion.
void TPageEditor_LimitImageSize(TPageEditorReplacedSize* io_size, int32_t max_width, int32_t max_height);
// The host's hooks on an image's sizes (the page editor class's), else the
// defaults: the CSS sizes and the image's own size (not percentages, no
// "none") scaled by the pane's image magnification, a side never scaled to
// 0; the resolved size held within the page's largest image size (0 none,
// negative the pane's).
void TPageEditor_MagnifyReplacedSize(TPageEditor* editor, TPageEditorReplacedSize* io_size);
void TPageEditor_ScaleImageSize(TPageEditor* editor, TPageEditorReplacedSize* io_size);
void TPageEditor_AdjustImageSize(TPageEditor* editor, TPageEditorReplacedSize* io_size);

// Fit-to-width: an object wider than the room (below 1: the content width of
// the enclosing table cell's block, else the view width) shrinks its spacing
// first, then its width; an embedded object keeps its aspect. The spacing of
// the inline style is changed in place. True when the width changed.
tova_bool TPageEditor_FitObjectWidth(TPageEditor* editor, tova_pix item, int32_t item_type, int32_t room,
                                     int32_t* io_width, int32_t* io_height, TEditorInlineStyle* io_style);

// The final size of a replaced item (IMAGE, INPUT, IFRAME or EMBED) of
// intrinsic size w × h (an object without one takes the class's defaults)
// in `room` pixels (-1 unknown): sizes, spacing, fit-to-width, then the
// atomic size, line height and ascent of its inline's style. False when the
// style record cannot be stored.
tova_bool TPageEditor_ApplyReplacedSize(TPageEditor* editor, tova_pix item, int32_t intrinsic_width,
                                        int32_t intrinsic_height, tova_bool keep_aspect, int32_t room);
// The final size of an IFRAME item in `room` pixels; a frame shown in a pane
// of its own has that pane's window resized to it. `out_changed` (may be
// nil) tells whether the frame's size changed.
tova_bool TPageEditor_ApplyFrameSize(TPageEditor* editor, tova_pix iframe, int32_t room, tova_bool* out_changed);
// The final size of an IMAGE item from the natural size of its depot image;
// nothing changes while that size is not known. False when the style record
// cannot be stored.
tova_bool TPageEditor_ApplyImageSize(TPageEditor* editor, tova_pix image, int32_t room);
// Sizes the IMAGE of a wrapped line again from what is known of its picture
// now, in the room its paragraph's lines were made in; true when its box
// (size or spacing) came out otherwise than the lines hold it. False too
// when the style record cannot be stored: the next wrap sizes it again.
tova_bool TPageEditor_ImageBoxChanges(TPageEditor* editor, tova_pix image, tova_pix paragraph);
// The final size of a form control or an embedded object in `room` pixels
// (-1 unknown), from its own size or the class's default one; the control's
// widget or the plug-in is handed the size.
tova_bool TPageEditor_ApplyObjectSize(TPageEditor* editor, tova_pix item, int32_t room);
tova_bool TPageEditor_ApplyInputSize(TPageEditor* editor, tova_pix input, int32_t room);
tova_bool TPageEditor_ApplyEmbedSize(TPageEditor* editor, tova_pix embed, int32_t room);
// The room at the line of `item` (a flow item of a paragraph in `block`;
// nil: the paragraph's parent) that fit-to-width shrinks a replaced item
// to: what the floats of its block leave at the item's y (the paragraph's
// end while it has no place), the paragraph's width under float clearing;
// -1 while the block's width is automatic.
int32_t TPageEditor_ParagraphRoomAt(TPageEditor* editor, tova_pix block, tova_pix item);
// The style step of a replaced element's inline (an image's, a control's,
// an inline frame's or an embedded object's, by `item_type`): its font,
// borders, colours, background and decorations; its spacing and size are
// the size steps'. True for an element whose inline holds no such item.
tova_bool TPageEditor_ApplyReplacedStyle(TPageEditor* editor, tova_pix element, int32_t item_type);
tova_bool TPageEditor_ApplyImageStyle(TPageEditor* editor, tova_pix element);
tova_bool TPageEditor_ApplyInputStyle(TPageEditor* editor, tova_pix element);
tova_bool TPageEditor_ApplyFrameInlineStyle(TPageEditor* editor, tova_pix element);
tova_bool TPageEditor_ApplyEmbedStyle(TPageEditor* editor, tova_pix element);
// The measuring sizes, for the width measures of floats and cells before
// the item's paragraph is laid out: as the final size, but a percentage
// size is the object's own and fit-to-width does not apply.
tova_bool TPageEditor_MeasureObjectSize(TPageEditor* editor, tova_pix item, int32_t intrinsic_width,
                                        int32_t intrinsic_height, tova_bool keep_aspect);
tova_bool TPageEditor_MeasureImageSize(TPageEditor* editor, tova_pix image);
tova_bool TPageEditor_MeasureInputSize(TPageEditor* editor, tova_pix input);
tova_bool TPageEditor_MeasureFrameSize(TPageEditor* editor, tova_pix iframe);
tova_bool TPageEditor_MeasureEmbedSize(TPageEditor* editor, tova_pix embed);
// The measuring sizes of a paragraph's replaced items; false when a style record cannot be stored.
tova_bool TPageEditor_MeasureParagraphObjects(TPageEditor* editor, tova_pix paragraph);
// Their final sizes in `room` (the paragraph's width) before its lines are
// made; with `from` (a flow item of the paragraph) only those of the
// paragraph's children from the one that holds it on.
tova_bool TPageEditor_ApplyParagraphObjects(TPageEditor* editor, tova_pix paragraph, int32_t room,
                                            tova_pix from = tova_pix_nil);

// The inline that stands for an inline block or inline table in its
// paragraph: the element's font and vertical-align, no spacing, the text
// decorations around it. False when the style record cannot be stored.
tova_bool TPageEditor_ApplyInlineBlockMarkStyle(TPageEditor* editor, tova_pix element);
// Its atomic size, line height and ascent: the margin box of the laid-out block.
tova_bool TPageEditor_ApplyInlineBlockMarkSize(TPageEditor* editor, tova_pix element);
