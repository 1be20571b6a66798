// Widget toolkit: the border component, the bar between two columns or two rows of a frameset: its look and index.
//
// Least form: the border draws itself and takes the look the frameset pane
// gives it; dragging it to move the edge between its frames is not built yet.
#include "tova/libplate/plcompo.h"

#include "tova/libplate/plclass.h"
#include "tova/libplate/plpws.h"

namespace {

enum : uint32_t { kBorder_Vertical = 0x1, kBorder_FrameBorder = 0x2, kBorder_NoResize = 0x4 };

// The border context: colour, flags, press point, index.
struct TPLBorderRec {
    uint32_t fColor;
    uint32_t fFlags;
    int32_t fPressX;
    int32_t fPressY;
    int32_t fIndex;  // the column to its left (vertical) or the row above it; -1 until set
};

// The three line colours of the frame-border look: leading, second, last.
constexpr uint32_t kLineColors[3] = {0xC0C0C0, 0x808080, 0x000000};

template <typename Edit>
void EditBorder(TPLPlate self, Edit edit)
{
    TPLLockedPlate p(self);
    if (auto* border = p.Ext<TPLBorderRec>())
        edit(border);
}

TPLBorderRec Read(TPLPlate self)
{
    TPLBorderRec copy{};
    EditBorder(self, [&](TPLBorderRec* border) { copy = *border; });
    return copy;
}

tova_bool Create(TPLPlate self)
{
    EditBorder(self, [](TPLBorderRec* border) { *border = TPLBorderRec{0xFFFFFF, kBorder_FrameBorder, 0, 0, -1}; });
    return tova_true;
}

int32_t ApplyInfo(TPLPlate self, const TPWSControlDesc* info)
{
    const TRect none{0, 0, 0, 0};
    TPLPlate_SetBounds(self, &none);
    const bool vertical = info && info->fVertical != 0;
    EditBorder(self, [&](TPLBorderRec* border) {
        border->fFlags = vertical ? border->fFlags | kBorder_Vertical : border->fFlags & ~uint32_t(kBorder_Vertical);
    });
    return 1;
}

tova_bool SetAttribute(TPLPlate self, TPWSAttribute* attribute)
{
    const auto flag = [&](uint32_t bit) {
        EditBorder(self, [&](TPLBorderRec* border) {
            border->fFlags = attribute->fValue[0] ? border->fFlags | bit : border->fFlags & ~bit;
        });
    };
    switch (attribute->fCode) {
    case PWS_ATTR_BORDER_COLOR:
        EditBorder(self, [&](TPLBorderRec* border) { border->fColor = uint32_t(attribute->fValue[0]); });
        return tova_true;
    case PWS_ATTR_BORDER_FRAMEBORDER:
        flag(kBorder_FrameBorder);
        return tova_true;
    case PWS_ATTR_BORDER_NORESIZE:
        flag(kBorder_NoResize);
        TPLPlate_SetDisabledFlag(self, attribute->fValue[0] ? tova_true : tova_false);
        return tova_true;
    default:
        return tova_false;
    }
}

void Draw(TPLPlate self, void* dc, TPLPlate)
{
    const TPLBorderRec border = Read(self);
    TRect bounds;
    TPLPlate_GetBounds(self, &bounds);
    if (!(border.fFlags & kBorder_FrameBorder)) {
        PWS_FillRect(self, dc, &bounds, 0xFFFFFF);
        return;
    }
    PWS_FillRect(self, dc, &bounds, border.fColor);
    const bool vertical = (border.fFlags & kBorder_Vertical) != 0;
    const int32_t thickness = vertical ? bounds.fWidth : bounds.fHeight;
    // Each line is drawn only when the border is thick enough for it.
    const int32_t at[3] = {0, thickness - 2, thickness - 1};
    const int32_t above[3] = {2, 3, 1};
    for (int32_t i = 0; i < 3; ++i) {
        if (thickness <= above[i])
            continue;
        const TRect line = vertical ? TRect{bounds.fX + at[i], bounds.fY, 1, bounds.fHeight}
                                    : TRect{bounds.fX, bounds.fY + at[i], bounds.fWidth, 1};
        PWS_FillRect(self, dc, &line, kLineColors[i]);
    }
}

}  // namespace

tova_bool TPLBorder_RegisterClass(TPLToolkit* toolkit)
{
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLBorderRec)), PLATE_KIND_COMPONENT, PWS_CONTROLTYPE_NONE,
                                 tova_false, tova_false};
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fCreateProc = Create;
    procs.fApplyInfoProc = ApplyInfo;
    procs.fSetAttributeProc = SetAttribute;
    procs.fDrawProc = Draw;
    return TPLToolkit_MakeClass(toolkit, &shape, &procs) != nullptr;
}

void TPLBorder_SetIndex(TPLPlate self, int32_t index)
{
    EditBorder(self, [&](TPLBorderRec* border) { border->fIndex = index; });
}

int32_t TPLBorder_GetIndex(TPLPlate self) { return Read(self).fIndex; }

uint32_t TPLBorder_Color(TPLPlate self) { return Read(self).fColor; }

uint32_t TPLBorder_Flags(TPLPlate self) { return Read(self).fFlags; }
