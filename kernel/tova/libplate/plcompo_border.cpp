// Widget toolkit: the border component, the bar between two columns or two rows of a frameset: its look, its index
// and its dragging.
//
// A drag moves the edge between the border's two neighbours in its pane's
// schema and lays the pane out again. While it runs the schema is locked, so
// the layouts the moves cause keep the dragged pixel sizes; at its end the
// lengths of the dragged axis become fixed, so later layouts keep them too.
#include "tova/libplate/plcompo.h"

#include "tova/libplate/plclass.h"
#include "tova/libplate/plcontext.h"
#include "tova/libplate/plpane.h"
#include "tova/libplate/plpws.h"
#include "tova/libtova/util/tova_www_frameset.h"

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

// The class style holds the three line colours of the frame-border look:
// leading, second, last.
constexpr uint32_t kLineColors[3] = {0xC0C0C0, 0x808080, 0x000000};

void TPLBorder_SetDefaultStyle(TPLClass* cls)
{
    if (int32_t* style = TPLClass_GetStyle(cls))
        for (int32_t i = 0; i < 3; ++i)
            style[i] = static_cast<int32_t>(kLineColors[i]);
}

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
    const int32_t* style = TPLPlate_GetClassStyle(self);
    for (int32_t i = 0; i < 3; ++i) {
        if (thickness <= above[i])
            continue;
        const TRect line = vertical ? TRect{bounds.fX + at[i], bounds.fY, 1, bounds.fHeight}
                                    : TRect{bounds.fX, bounds.fY + at[i], bounds.fWidth, 1};
        PWS_FillRect(self, dc, &line, style ? static_cast<uint32_t>(style[i]) : kLineColors[i]);
    }
}

bool Capturing(TPLPlate self)
{
    const TPL* pl = TPLPlate_GetPL(self);
    return pl && TPL_GetCapturing(pl) == self;
}

// The pane whose schema the border divides, nil (reported) without one.
TPLPlate SchemaPane(TPLPlate self)
{
    const TPLPlate parent = TPLPlate_GetParent(self);
    TOVA_ASSERT_MSG(parent, "parent_pane");
    if (!parent)
        return kPLPlate_Nil;
    const int32_t type = TPLPane_GetType(parent);
    TOVA_ASSERT(type == PLATE_PANETYPE_ROOT || type == PLATE_PANETYPE_FRAMESET || type == PLATE_PANETYPE_IFRAME);
    TOVA_ASSERT_MSG(TPLPane_GetFrameSetSchema(parent), "frameset_schema_handle");
    return TPLPane_GetFrameSetSchema(parent) ? parent : kPLPlate_Nil;
}

// The parent's size along the border's axis and its virtual size (the
// bounds' size when the pane has none of its own).
void AxisSizes(TPLPlate pane, bool vertical, int32_t* size, int32_t* virtual_size)
{
    TRect bounds;
    TPLPlate_GetBounds(pane, &bounds);
    int32_t vw = -1, vh = -1;
    TPLPane_GetVirtualSize(pane, &vw, &vh);
    *size = vertical ? bounds.fWidth : bounds.fHeight;
    *virtual_size = vertical ? vw : vh;
    if (*virtual_size < 0)
        *virtual_size = *size;
}

void SetDragLock(TPLPlate pane, int32_t lock)
{
    const tova_handle schema = TPLPane_GetFrameSetSchema(pane);
    static_cast<TFrameSetSchema*>(tova_std_handle_lock(schema))->fResizing = lock;
    tova_std_handle_unlock(schema);
}

tova_bool TPLBorder_OnPointerPress(TPLPlate self, TPLEvent* event)
{
    const TPLPlate pane = SchemaPane(self);
    const TPLBorderRec border = Read(self);
    if (!pane || (border.fFlags & kBorder_NoResize) || Capturing(self))
        return tova_true;
    SetDragLock(pane, 1);
    EditBorder(self, [&](TPLBorderRec* b) {
        b->fPressX = int32_t(event->fWords[0]);
        b->fPressY = int32_t(event->fWords[1]);
    });
    if (TPL* pl = TPLPlate_GetPL(self))
        TPL_Capture(pl, self);
    return tova_true;
}

tova_bool TPLBorder_OnPointerMove(TPLPlate self, TPLEvent* event)
{
    const TPLPlate pane = Capturing(self) ? SchemaPane(self) : kPLPlate_Nil;
    if (!pane)
        return tova_true;
    const TPLBorderRec border = Read(self);
    const bool vertical = (border.fFlags & kBorder_Vertical) != 0;
    // The press point is border-local: the offset is how far the pointer
    // left it, and after the layout the border stands under the pointer again.
    const int32_t offset = vertical ? int32_t(event->fWords[0]) - border.fPressX
                                    : int32_t(event->fWords[1]) - border.fPressY;
    if (offset == 0)
        return tova_true;
    int32_t size = 0, virtual_size = 0;
    AxisSizes(pane, vertical, &size, &virtual_size);
    const tova_handle handle = TPLPane_GetFrameSetSchema(pane);
    const tova_bool moved =
        TFrameSetSchema_RepartitionX(static_cast<TFrameSetSchema*>(tova_std_handle_lock(handle)), border.fIndex, offset,
                                     size, virtual_size, vertical ? tova_true : tova_false);
    tova_std_handle_unlock(handle);
    if (moved) {
        TRect bounds;
        TPLPlate_GetBounds(pane, &bounds);
        TPLPane_LayoutFrameSet(pane, bounds.fWidth, bounds.fHeight);
    }
    return tova_true;
}

// Ends a drag the border runs: lets the pointer go, unlocks the schema and
// fixes the dragged axis at what the drag left.
void EndDrag(TPLPlate self)
{
    if (!Capturing(self))
        return;
    TPL_ReleaseCapture(TPLPlate_GetPL(self));
    const TPLPlate pane = SchemaPane(self);
    if (!pane)
        return;
    SetDragLock(pane, 0);
    const bool vertical = (Read(self).fFlags & kBorder_Vertical) != 0;
    int32_t size = 0, virtual_size = 0;
    AxisSizes(pane, vertical, &size, &virtual_size);
    const tova_handle handle = TPLPane_GetFrameSetSchema(pane);
    TFrameSetSchema_ToAbstractSizeX(static_cast<TFrameSetSchema*>(tova_std_handle_lock(handle)), size, virtual_size,
                                    vertical ? tova_true : tova_false);
    tova_std_handle_unlock(handle);
}

tova_bool TPLBorder_OnPointerRelease(TPLPlate self, TPLEvent*)
{
    EndDrag(self);
    return tova_true;
}

// Hidden in the middle of a drag, the border ends it as a release would:
// the schema left locked would keep its pixel sizes through every later
// layout of the pane.
void TPLBorder_Show(TPLPlate self, tova_bool shown)
{
    TPLPlate_SetShowFlag(self, shown);
    if (!shown)
        EndDrag(self);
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
    procs.fShowProc = TPLBorder_Show;
    procs.fEventProc[PLATE_EVENT_MOUSEDOWN] = TPLBorder_OnPointerPress;
    procs.fEventProc[PLATE_EVENT_MOUSEMOVE] = TPLBorder_OnPointerMove;
    // The host reports a move with the button held as a drag.
    procs.fEventProc[PLATE_EVENT_MOUSEDRAG] = TPLBorder_OnPointerMove;
    procs.fEventProc[PLATE_EVENT_MOUSEUP] = TPLBorder_OnPointerRelease;
    return PLCompo_MakeStyledClass(toolkit, &shape, &procs, TPLBorder_SetDefaultStyle);
}

void TPLBorder_SetIndex(TPLPlate self, int32_t index)
{
    EditBorder(self, [&](TPLBorderRec* border) { border->fIndex = index; });
}

int32_t TPLBorder_GetIndex(TPLPlate self) { return Read(self).fIndex; }

uint32_t TPLBorder_Color(TPLPlate self) { return Read(self).fColor; }

uint32_t TPLBorder_Flags(TPLPlate self) { return Read(self).fFlags; }
