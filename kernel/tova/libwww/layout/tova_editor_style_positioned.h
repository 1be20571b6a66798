// Layout styles: the used values of absolutely and fixed positioned boxes,
// the left/width/right and top/height/bottom equations with the handset's
// rules, and where the float base that carries such a box is anchored.
#pragma once

#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_style_box.h"

// Float-base flags and mark words of positioned boxes.
enum : uint32_t {
    TOVA_EDITOR_FLOATBASE_DEPENDSONCONTAINING = 0x10,  // laid out again after its containing block
    TOVA_EDITOR_FLOATBASE_WIDTHPASSDONE = 0x80,
    TOVA_EDITOR_FLOATBASE_LAYOUTBEGUN = 0x100,
    TOVA_EDITOR_FLOATBASE_SIZESITSELF = 0x800,  // its width follows its content: a width pass first
    TOVA_EDITOR_FLOATBASE_UNBOUNDED = 0x1000,   // no bound on its preferred width
};
// The words of an ABSOLUTEMARK's fFormat.
enum : int32_t {
    TOVA_EDITOR_ABSMARK_STATICX = 0,  // where the box would stand in its paragraph
    TOVA_EDITOR_ABSMARK_STATICY = 1,
    TOVA_EDITOR_ABSMARK_MINWIDTH = 2,  // of the width pass
    TOVA_EDITOR_ABSMARK_MAXWIDTH = 3,
};

// One axis: start margin, end margin, size, start, end (horizontally
// margin-left, margin-right, width, left, right). Values in px, percentages
// in thousandths of a percent, "auto" flagged; solved, every value is px and
// a size of -1 means "from the content, later".
inline constexpr int32_t TOVA_EDITOR_AXIS_STARTMARGIN = 0;
inline constexpr int32_t TOVA_EDITOR_AXIS_ENDMARGIN = 1;
inline constexpr int32_t TOVA_EDITOR_AXIS_SIZE = 2;
inline constexpr int32_t TOVA_EDITOR_AXIS_START = 3;
inline constexpr int32_t TOVA_EDITOR_AXIS_END = 4;
struct TPageEditorPositionAxis {
    TPageEditorBoxValue fValue[5];
};

// Solves an axis in the available length (the base less the box's own
// borders and paddings on that axis); percentages are of `base`. The
// preferred minimum and maximum of the content are -1 when not measured.
// True when the result depends on the base.
tova_bool TPageEditor_SolvePositionAxis(int32_t available, int32_t base, int32_t preferred_min, int32_t preferred_max,
                                        TPageEditorPositionAxis* io_axis);

// The solved box of a positioned block.
struct TPageEditorPositionedBox {
    TPageEditorPositionAxis fX;
    TPageEditorPositionAxis fY;
    tova_bool fDependsOnContaining;
    tova_bool fHorizontalAuto;  // left, right and width auto: the static position
    tova_bool fVerticalAuto;    // top, bottom and height auto
};
// Resolves a box description in a containing block of W × H (H -1 unknown)
// with the content's preferred widths (-1 unmeasured); the width and height
// are then bounded by the description's minima and maxima.
void TPageEditor_ResolvePositionedBox(TPageEditorBoxDesc* desc, int32_t containing_width, int32_t containing_height,
                                      int32_t preferred_min, int32_t preferred_max, TPageEditorPositionedBox* out_box);

// The box description of an element's computed style, borders of the
// pane's medium width; false without a style store or element.
tova_bool TPageEditor_ReadElementBoxDescription(TPageEditor* editor, tova_pix element, TPageEditorBoxDesc* out_desc);

// The containing block of a positioned float base and the size that its
// percentages and equations use: the padding box, the view for the block
// that spans the pane, and for a fixed box the view or what the page editor
// class's view-size procedure tells. Nil for a fixed box, which has none in
// the tree.
tova_pix TPageEditor_FloatBaseAvailableSize(TPageEditor* editor, tova_pix float_base, int32_t* out_width,
                                            int32_t* out_height);

// Whether the positioned float base's box takes the widths of its content
// (its style step says so) and has a content to take them from: a marquee is
// as wide as its room, whatever it scrolls.
tova_bool TPageEditor_FloatBaseSizesItself(TPageEditor* editor, tova_pix float_base);

// The restyle-time box of a positioned block (its float base's content
// block): margins, borders, paddings, width, heights, text indent, the float
// base's dependence on its containing block and its anchor. The preferred
// widths are read from the mark when the float base sizes itself.
tova_bool TPageEditor_ApplyPositionedBox(TPageEditor* editor, tova_pix element, tova_pix block);
// The same for the block that carries a positioned atomic inline (an image,
// form control, embedded object or inline frame): the box is the object with
// its inline's margins, borders and paddings, placed by its offsets.
tova_bool TPageEditor_ApplyInlinePositionedBox(TPageEditor* editor, tova_pix element, tova_pix block);
// Anchors the float base: at the solved left and top within the containing
// block's border, or at its mark's static position when both sides of an
// axis are auto.
void TPageEditor_SetFloatBaseAnchor(TPageEditor* editor, tova_pix float_base, tova_pix containing,
                                    const TPageEditorPositionedBox* box);
// Once the block's height is laid out: a box with top auto and bottom given
// stands that far above the containing block's bottom.
void TPageEditor_ResolveBottomAnchor(TPageEditor* editor, tova_pix float_base);
