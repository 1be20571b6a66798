// Widget toolkit: the plate base object, the record every widget of the toolkit is, and its base operations.
//
// A plate belongs to one plate context (TPL, one per browser window) and
// dispatches to its class. Its bounds are in its parent's coordinates: a
// pane's in the coordinates of its tree's root, every other plate's relative
// to its pane. Each accessor locks the plate, touches one field and unlocks
// it; no address of a plate is kept across a call that may allocate.
#pragma once

#include <type_traits>

#include "tova/libplate/plclass.h"

struct TPLSkin;
struct TPWSGlobalContextHolder;

// The common fields; the class context follows, zero-filled at creation.
struct TPLPlateRec {
    TPLClass* fClass;
    TPL* fPL;
    uint32_t fFlags;
    TPLPlate fParent;
    int32_t fLayer;
    TRect fBounds;
    TRect fContentRect;
    int32_t fMargin[4];  // top, right, bottom, left
    int32_t fBorderWidth[4];
    int32_t fPadding[4];
    int32_t fEdgeExtra[4];
    TRect fInvalRect;  // in the coordinates of the plate's pane's parent
    uint32_t fColor[6];  // [0] text, [1] background, [2]-[5] further control colours
    uint32_t fLayoutFlags;
    int32_t fAttrWord;
    TAWSEventListener fListener;
    tova_pix fPix;
    void* fHostWindow;  // nil for a plate the toolkit draws
};
// The class context starts here, aligned for any record.
inline constexpr int32_t kPLPlate_CommonSize = (sizeof(TPLPlateRec) + 15) & ~15;

// ---- Construction and class access -----------------------------------------------------------
// A plate of the class in the context; nil when memory runs out or the
// class's create procedure refuses (nothing is left behind).
TPLPlate TPLPlate_New(TPL* pl, int32_t classId);
void TPLPlate_Delete(TPLPlate self);
// The class context, the plate staying locked until the unlock.
void* TPLPlate_LockExtension(TPLPlate self);
void TPLPlate_UnlockExtension(TPLPlate self);

TPLClass* TPLPlate_GetClass(TPLPlate self);
int32_t* TPLPlate_GetClassStyle(TPLPlate self);
int32_t TPLPlate_GetControlType(TPLPlate self);
int32_t TPLPlate_ClassId(TPLPlate self);
// 0 for classes 0 and 1, 1 for 2 and 3 (panes and window holders), 2 for components.
int32_t TPLPlate_GetKind(TPLPlate self);
tova_bool TPLPlate_IsCompo(TPLPlate self);
tova_bool TPLPlate_IsClassId(TPLPlate self, int32_t id);
TPL* TPLPlate_GetPL(TPLPlate self);
TPLToolkit* TPLPlate_GetGlobalContext(TPLPlate self);
TBrowser* TPLPlate_GetBrowser(TPLPlate self);

// ---- Fields -------------------------------------------------------------------------------------
void TPLPlate_GetBounds(TPLPlate self, TRect* out);
void TPLPlate_SetBounds(TPLPlate self, const TRect* rect);
// The bounds' size, and the content rectangle inside the insets again.
void TPLPlate_SetSize(TPLPlate self, int32_t width, int32_t height);
void TPLPlate_GetContentRect(TPLPlate self, TRect* out);
void TPLPlate_SetContentRect(TPLPlate self, const TRect* rect);
void TPLPlate_GetBorderBox(TPLPlate self, TRect* out);
tova_bool TPLPlate_HasMargin(TPLPlate self);
void TPLPlate_GetEdgeTotals(TPLPlate self, int32_t out[4]);
void TPLPlate_SetEdges(TPLPlate self, const int32_t margin[4], const int32_t border[4], const int32_t padding[4]);
void TPLPlate_SetEdgeExtra(TPLPlate self, const int32_t extra[4]);
void TPLPlate_SetParent(TPLPlate self, TPLPlate parent);
TPLPlate TPLPlate_GetParent(TPLPlate self);
void TPLPlate_SetLayer(TPLPlate self, int32_t layer);
int32_t TPLPlate_GetLayer(TPLPlate self);
void TPLPlate_SetPix(TPLPlate self, tova_pix pix);
tova_pix TPLPlate_GetPix(TPLPlate self);
void TPLPlate_SetHostWindow(TPLPlate self, void* hostWindow);
void* TPLPlate_GetHostWindow(TPLPlate self);
tova_bool TPLPlate_IsNative(TPLPlate self);
void TPLPlate_SetTextColor(TPLPlate self, uint32_t color);
uint32_t TPLPlate_GetTextColor(TPLPlate self);
void TPLPlate_SetBackColor(TPLPlate self, uint32_t color);
uint32_t TPLPlate_GetBackColor(TPLPlate self);
void TPLPlate_GetColors(TPLPlate self, uint32_t out[6]);
// The text and background overrides together (kPL_NoColor: none).
void TPLPlate_SetColorOverrides(TPLPlate self, uint32_t text, uint32_t back);
void TPLPlate_SetLayoutFlags(TPLPlate self, uint32_t flags);
uint32_t TPLPlate_GetLayoutFlags(TPLPlate self);
tova_bool TPLPlate_IsMirrored(TPLPlate self);
void TPLPlate_SetAttrWord(TPLPlate self, int32_t word);
int32_t TPLPlate_GetAttrWord(TPLPlate self);
tova_bool TPLPlate_IsShow(TPLPlate self);
tova_bool TPLPlate_IsVisible(TPLPlate self);
tova_bool TPLPlate_IsDisabled(TPLPlate self);
tova_bool TPLPlate_IsInvalid(TPLPlate self);
void TPLPlate_SetShowFlag(TPLPlate self, tova_bool shown);
void TPLPlate_SetDisabledFlag(TPLPlate self, tova_bool disabled);
// The plate's listener, copied in and out (it lives inside the plate).
void TPLPlate_GetListener(TPLPlate self, TAWSEventListener* out);
void TPLPlate_SetListener(TPLPlate self, const TAWSEventListener* listener);

// ---- Class dispatch -------------------------------------------------------------------------------
// Only a visible plate can be shown.
void TPLPlate_Show(TPLPlate self, tova_bool shown);
void TPLPlate_Move(TPLPlate self, int32_t x, int32_t y);
void TPLPlate_Resize(TPLPlate self, int32_t width, int32_t height);
void TPLPlate_SetDisabled(TPLPlate self, tova_bool disabled);
void TPLPlate_Activate(TPLPlate self);
void TPLPlate_EndEditing(TPLPlate self);
int32_t TPLPlate_GetInputFlags(TPLPlate self);
int32_t TPLPlate_QueryPoint(TPLPlate self, int32_t x, int32_t y);
tova_bool TPLPlate_IsFocused(TPLPlate self);
int32_t TPLPlate_Focus(TPLPlate self);
int32_t TPLPlate_Unfocus(TPLPlate self);
int32_t TPLPlate_SetAttributes(TPLPlate self, const TPWSControlDesc* desc);
void TPLPlate_GetAttributes(TPLPlate self, TPWSControlDesc* desc);
int32_t TPLPlate_SetProperty(TPLPlate self, TPWSAttribute* prop);
int32_t TPLPlate_GetProperty(TPLPlate self, TPWSAttribute* prop);
void TPLPlate_DrawChild(TPLPlate pane, void* dc, TPLPlate child);
// 16 when the plate is not disabled, 0 when it is: the input flags of a
// plate that takes the focus.
int32_t TPLPlate_EnabledInputFlags(TPLPlate self);

// ---- Visibility and invalidation --------------------------------------------------------------------
void TPLPlate_SetVisible(TPLPlate self, tova_bool visible);
void TPLPlate_Invalidate(TPLPlate self);
// Repaints the invalid area of the plate's pane (the plate itself for a pane).
void TPLPlate_Update(TPLPlate self);
void TPLPlate_SetInvalid(TPLPlate self, tova_bool invalid);
void TPLPlate_AddInvalRect(TPLPlate self, const TRect* rect);
void TPLPlate_GetInvalRect(TPLPlate self, TRect* out);
void TPLPlate_InvalidateAll(TPLPlate self);
void TPLPlate_UpdateContentRect(TPLPlate self);
// The content rectangle; a negative width or height becomes 0 at the bounds' edge.
void TPLPlate_SetContentRectWithin(TPLPlate self, TRect rect);

// ---- Coordinates ---------------------------------------------------------------------------------------
void TPLPlate_PointToLocal(TPLPlate self, int32_t x, int32_t y, int32_t* outX, int32_t* outY);
tova_bool TPLPlate_IsPointInPart(TPLPlate self, TPLPlate part, int32_t x, int32_t y);
void TPLPlate_ConvertPoint(TPLPlate from, TPLPlate to, int32_t* ioX, int32_t* ioY);
void TPLPlate_MirrorChild(TPLPlate self, TPLPlate child);
// Whether the shown child's bounds hold the point (plate coordinates), and
// the point moved into the child's coordinates.
tova_bool TPLPlate_HitChild(TPLPlate self, TPLPlate child, int32_t x, int32_t y);
void TPLPlate_ToChildCoords(TPLPlate self, TPLPlate child, int32_t* ioX, int32_t* ioY);

// ---- Fonts (through the display interface, with a pane as target) ------------------------------------
void TPLPlate_GetFontInfo(TPLPlate pane, void* font, int32_t out[5]);
int32_t TPLPlate_MeasureText(TPLPlate pane, void* font, const char* text, int32_t length, int32_t charset);
int32_t TPLPlate_GetFontTable(TPLPlate pane, void* font, int32_t word, int16_t out[256]);
void TPLPlate_GetTextMetrics(TPLPlate pane, void* font, int32_t word, int32_t* out1, int32_t* out2, int32_t* out3);

// ---- Drawing a control ------------------------------------------------------------------------------------
// One run of text placed by the alignment keyword (25 and 182 centre, 116
// and 185 mirror x in the content rectangle), its width limited to the content width.
void TPLPlate_DrawTextAligned(TPLPlate self, int32_t align, TPLPlate pane, void* dc, void* font, const char* text,
                              int32_t length, int32_t charset, int32_t x, int32_t y, int32_t width, int32_t height,
                              uint32_t color, int32_t flags);
// The draw-information record handed to control drawing.
struct TPLDrawInfo {
    int32_t fControlType;
    int32_t fState;
    int32_t fDrawType;
    const uint32_t* fColors;  // the plate's six colours
    uint32_t fSkinColor;
};
using TPLControlDrawProc = void (*)(TPLPlate plate, const TPWSControlColors* colors, const TPLDrawInfo* info,
                                    void* user);
void TPLPlate_DrawControl(TPLPlate self, int32_t drawType, int32_t state, const TPLSkin* skin,
                          TPLControlDrawProc defaultProc);
int32_t TPLPlate_GetDrawType(TPLPlate self);
uint32_t TPLPlate_GetSkinColor(TPLPlate self, const TPLSkin* skin);
uint32_t TPLPlate_GetDefaultTextColor(TPLPlate self);
uint32_t TPLPlate_GetDefaultBackColor(TPLPlate self);
void TPLPlate_GetDefaultBorderColors(TPLPlate self, uint32_t out[4]);
const TPWSControlColors* TPLPlate_GetControlStyle(TPLPlate self);
// The toolkit's state colour record, and its refill for one drawing.
TPWSStateColors* TPLPlate_GetStateColors(TPLPlate self);
using TPLColorProvider = void (*)(TPLPlate plate, TPWSStateColors* out, int32_t drawType, int32_t state,
                                  uint32_t skinColor);
void TPLPlate_PrepareStateColors(TPLPlate self, int32_t drawType, int32_t state, const TPLSkin* skin,
                                 TPLColorProvider provider);
void TPLPlate_NotifyEditing(TPLPlate self, tova_bool entering);
void TPLPlate_NotifyListChange(TPLPlate list);

// ---- Default event forwarding ------------------------------------------------------------------------------
// Each hands the event's words to the plate's own listener and answers 1.
tova_bool TPLPlate_ForwardKeyPress(TPLPlate self, TPLEvent* event);
tova_bool TPLPlate_ForwardKeyRelease(TPLPlate self, TPLEvent* event);
tova_bool TPLPlate_ForwardMouseMove(TPLPlate self, TPLEvent* event);
tova_bool TPLPlate_ForwardMouseDrag(TPLPlate self, TPLEvent* event);
tova_bool TPLPlate_ForwardMouseDown(TPLPlate self, TPLEvent* event);
tova_bool TPLPlate_ForwardMouseUp(TPLPlate self, TPLEvent* event);
tova_bool TPLPlate_ForwardWheel(TPLPlate self, TPLEvent* event);
tova_bool TPLPlate_ForwardDoubleClick(TPLPlate self, TPLEvent* event);
tova_bool TPLPlate_ForwardContextMenu(TPLPlate self, TPLEvent* event);
tova_bool TPLPlate_ForwardClick(TPLPlate self, TPLEvent* event);
// The event handed to a listener by its kind, as the forwarders above do.
void TPLPlate_ForwardToListener(TAWSEventListener* listener, const TPLEvent* event);

// ---- Locked access, for the toolkit's own modules -------------------------------------------------------
// Locks a plate for the lifetime of a scope; do not call out while it is held.
class TPLLockedPlate {
public:
    explicit TPLLockedPlate(TPLPlate plate);
    ~TPLLockedPlate();
    TPLLockedPlate(const TPLLockedPlate&) = delete;
    TPLLockedPlate& operator=(const TPLLockedPlate&) = delete;
    TPLPlateRec* operator->() const { return fRec; }
    TPLPlateRec* get() const { return fRec; }
    explicit operator bool() const { return fRec != nullptr; }
    // The class context of the locked plate.
    template <typename T>
    T* Ext() const
    {
        return fRec ? reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(fRec) + kPLPlate_CommonSize) : nullptr;
    }

private:
    TPLPlate fPlate;
    TPLPlateRec* fRec;
};

// A plate's class context of type T, locked for the lifetime of a scope.
template <typename T>
class TPLLockedExtension {
public:
    explicit TPLLockedExtension(TPLPlate plate) : fLock(plate), fExt(fLock.Ext<T>()) {}
    T* operator->() const { return fExt; }
    T* get() const { return fExt; }
    explicit operator bool() const { return fExt != nullptr; }

private:
    TPLLockedPlate fLock;
    T* fExt;
};

// A copy of a plate's class context (zero-filled for no plate).
template <typename T>
T TPLPlate_ReadExtension(TPLPlate plate)
{
    T copy{};
    TPLLockedExtension<T> e(plate);
    if (e)
        copy = *e.get();
    return copy;
}

// One field of a plate's record or of its class context, through the lock of
// its record: what it holds, or `absent` for no plate; a store to no plate is
// dropped. For the accessors that touch that field alone.
template <typename Member>
struct TPLPlateField;
template <typename Record, typename Value>
struct TPLPlateField<Value Record::*> {
    using Lock = std::conditional_t<std::is_same_v<Record, TPLPlateRec>, TPLLockedPlate, TPLLockedExtension<Record>>;
    using Type = Value;
};

template <auto Member>
typename TPLPlateField<decltype(Member)>::Type TPLPlate_LoadField(TPLPlate plate,
                                                                  typename TPLPlateField<decltype(Member)>::Type absent)
{
    const typename TPLPlateField<decltype(Member)>::Lock locked(plate);
    return locked ? locked.get()->*Member : absent;
}

template <auto Member>
void TPLPlate_StoreField(TPLPlate plate, typename TPLPlateField<decltype(Member)>::Type value)
{
    const typename TPLPlateField<decltype(Member)>::Lock locked(plate);
    if (locked)
        locked.get()->*Member = value;
}

// A font's line height: its stated height, else ascent and descent.
int32_t TPLPlate_GetLineHeight(TPLPlate pane, void* font);
