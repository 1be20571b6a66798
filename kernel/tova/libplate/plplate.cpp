// Widget toolkit: the plate base: creation, fields, class dispatch, focus, invalidation, coordinates, control drawing, event forwarding.
#include "tova/libplate/plplate.h"

#include <cstring>

#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcontext.h"
#include "tova/libplate/plgraph.h"
#include "tova/libplate/plpane.h"
#include "tova/libplate/plpws.h"
#include "tova/libplate/plskin.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// Tag that TPLPlate_New puts its memory scope under.
constexpr uint32_t kMemoryFrom_Plate = TOVA_MEMFROM_TIDE_WND;

// The class is read under a short lock and used after that lock is gone. It comes from the
// toolkit's class table, not from the plate's block, so the pointer does not depend on the lock. A
// nil plate gives null.
TPLClass* ClassOf(TPLPlate self)
{
    TPLLockedPlate p(self);
    return p ? p->fClass : nullptr;
}

// The dispatchers below call a class's procs through this, with the record already unlocked, so a
// proc can take its own lock. Null for a nil plate, which turns most dispatchers into calls that
// do nothing or answer 0.
const TPLClassProcs* ProcsOf(TPLPlate self)
{
    TPLClass* cls = ClassOf(self);
    return cls ? &cls->fProcs : nullptr;
}

// Whatever is not one of the four ids named here counts as a component. That includes -1, the id
// TPLPlate_ClassId gives for a nil plate.
int32_t KindOfId(int32_t id)
{
    if (id == PLATE_CLASSID_BASE || id == PLATE_CLASSID_PLATE)
        return PLATE_KIND_PLAIN;
    if (id == PLATE_CLASSID_PANE || id == PLATE_CLASSID_WINDOW)
        return PLATE_KIND_PANE;
    return PLATE_KIND_COMPONENT;
}

// An unset edge (negative) adds nothing to the totals.
int32_t Edge(int32_t value) { return value > 0 ? value : 0; }

// The class test comes first, so the list calls are reached only with a plate of the list class.
bool IsOpenDropDown(TPLPlate self)
{
    return TPLPlate_IsClassId(self, PLATE_CLASSID_LIST) && TPLList_Common_IsDropDownList(self) &&
           TPLList_Common_IsEditing(self);
}

}  // namespace

// ---- Locked access ----------------------------------------------------------------------------------

TPLLockedPlate::TPLLockedPlate(TPLPlate plate)
    : fPlate(plate), fRec(plate ? static_cast<TPLPlateRec*>(tova_std_handle_lock(plate)) : nullptr)
{
}

// Unlocks only what the constructor managed to lock, so locks and unlocks stay paired even for a
// nil plate or a failed lock.
TPLLockedPlate::~TPLLockedPlate()
{
    if (fRec)
        tova_std_handle_unlock(fPlate);
}

// ---- Construction ----------------------------------------------------------------------------------------

TPLPlate TPLPlate_New(TPL* pl, int32_t classId)
{
    // A null context and a class id the toolkit does not know both end in a nil plate, before
    // anything is allocated.
    TPLClass* cls = pl ? TPLToolkit_GetClass(pl->fGlobal, classId) : nullptr;
    if (!cls)
        return kPLPlate_Nil;
    // The scope lasts to the end of the function, so it also covers the class's create proc.
    TovaMemoryFromScope from(kMemoryFrom_Plate);
    // One block holds the common record and, right behind it, fContextSize bytes of the class's
    // own. It starts zeroed, so the fields not set below (bounds, content rectangle, parent,
    // listener, invalid rectangle) begin at zero.
    const TPLPlate plate = tova_std_handle_zeroalloc(kPLPlate_CommonSize + cls->fContextSize);
    if (!plate)
        return kPLPlate_Nil;
    {
        // The lock ends with this block, before the create proc runs and before a failure frees
        // the handle.
        TPLLockedPlate p(plate);
        p->fPL = pl;
        p->fClass = cls;
        p->fLayer = 0;
        p->fHostWindow = nullptr;
        p->fLayoutFlags = 0;
        p->fAttrWord = 0;
        // Border, padding and extra edges start at -1, meaning unset; margins start at a real 0.
        // Edge() counts the negative ones as 0, so the edge totals of a fresh plate are all 0.
        for (int32_t i = 0; i < 4; ++i) {
            p->fMargin[i] = 0;
            p->fBorderWidth[i] = -1;
            p->fPadding[i] = -1;
            p->fEdgeExtra[i] = -1;
        }
        for (uint32_t& c : p->fColor)
            c = kPL_NoColor;
        // A new plate may be shown but is not shown yet: until PLATE_FLAG_SHOW is set,
        // TPLPlate_Invalidate and TPLPlate_DrawChild pass over it.
        p->fFlags = PLATE_FLAG_VISIBLE;
        p->fPix = tova_pix_nil;
    }
    // The create proc finds the common fields filled in. When it fails, the block is freed without
    // a call to the tidy proc, so the create proc has to release whatever it had already acquired.
    if (!cls->fProcs.fCreateProc(plate)) {
        tova_std_handle_free(plate);
        return kPLPlate_Nil;
    }
    return plate;
}

// The order matters: the blur and tidy procs need a live record and class, so they run first. The
// context's pointers to the plate are dropped next, and the handle is freed last.
void TPLPlate_Delete(TPLPlate self)
{
    if (!self)
        return;
    (void)TPLPlate_Unfocus(self);
    if (const TPLClassProcs* procs = ProcsOf(self))
        procs->fTidyProc(self);
    if (TPL* pl = TPLPlate_GetPL(self)) {
        if (pl->fPointedCompo == self)
            pl->fPointedCompo = kPLPlate_Nil;
        if (pl->fCapturing == self)
            TPL_ReleaseCapture(pl);
        // A plate that took the pointer over from this one would give it
        // back to a plate gone.
        if (pl->fPreCapturing == self)
            pl->fPreCapturing = kPLPlate_Nil;
        // TPLPlate_Unfocus clears this slot only for components. An embedded pane is held in the
        // same slot, so it is cleared here too.
        if (pl->fFocusedCompo == self)
            pl->fFocusedCompo = kPLPlate_Nil;
        // Unfocusing a pane runs its blur proc but does not itself reset this slot, so a stale
        // handle could otherwise outlive the pane.
        if (pl->fFocusedPane == self)
            pl->fFocusedPane = kPLPlate_Nil;
        // The selected pane and the open drop-down list are not reset here: the caller must have
        // deselected or closed them before deleting the plate.
        TOVA_ASSERT_MSG(self != TPL_GetSelectedPane(pl), "self != TPL_GetSelectedPane(pl)");
        TOVA_ASSERT_MSG(self != TPL_GetDropDownList(pl), "self != TPL_GetDropDownList(pl)");
    }
    tova_std_handle_free(self);
}

// The class's own data begins kPLPlate_CommonSize bytes into the block, where TPLPlate_New
// reserved room for it. Each successful call takes a lock that one TPLPlate_UnlockExtension must
// give back, and the pointer is good only until then.
void* TPLPlate_LockExtension(TPLPlate self)
{
    auto* rec = static_cast<uint8_t*>(tova_std_handle_lock(self));
    return rec ? rec + kPLPlate_CommonSize : nullptr;
}

void TPLPlate_UnlockExtension(TPLPlate self) { tova_std_handle_unlock(self); }

TPLClass* TPLPlate_GetClass(TPLPlate self) { return ClassOf(self); }

// The style belongs to the class, not to the plate: a write through this pointer reaches the other
// plates of the class as well.
int32_t* TPLPlate_GetClassStyle(TPLPlate self)
{
    TPLClass* cls = ClassOf(self);
    return cls ? cls->fStyle : nullptr;
}

int32_t TPLPlate_GetControlType(TPLPlate self)
{
    TPLClass* cls = ClassOf(self);
    return cls ? cls->fControlType : PWS_CONTROLTYPE_NONE;
}

int32_t TPLPlate_ClassId(TPLPlate self)
{
    TPLClass* cls = ClassOf(self);
    return cls ? cls->fClassId : -1;
}

// A nil plate has the id -1 and therefore reads as a component here, which is why TPLPlate_IsCompo
// tests the handle first.
int32_t TPLPlate_GetKind(TPLPlate self) { return KindOfId(TPLPlate_ClassId(self)); }
tova_bool TPLPlate_IsCompo(TPLPlate self) { return self && TPLPlate_GetKind(self) == PLATE_KIND_COMPONENT; }
tova_bool TPLPlate_IsClassId(TPLPlate self, int32_t id) { return self && TPLPlate_ClassId(self) == id; }

TPL* TPLPlate_GetPL(TPLPlate self)
{
    TPLLockedPlate p(self);
    return p ? p->fPL : nullptr;
}

TPLToolkit* TPLPlate_GetGlobalContext(TPLPlate self)
{
    TPL* pl = TPLPlate_GetPL(self);
    return pl ? pl->fGlobal : nullptr;
}

TBrowser* TPLPlate_GetBrowser(TPLPlate self)
{
    TPL* pl = TPLPlate_GetPL(self);
    return pl ? TBrowserWindow_Browser(pl->fWindow) : nullptr;
}

// ---- Fields --------------------------------------------------------------------------------------------------

void TPLPlate_GetBounds(TPLPlate self, TRect* out)
{
    TPLLockedPlate p(self);
    *out = p ? p->fBounds : TRect{};
}

// Stores the rectangle and nothing else. The content rectangle stays as it was until
// TPLPlate_UpdateContentRect or a setter changes it; TPLPlate_SetSize does that update itself.
void TPLPlate_SetBounds(TPLPlate self, const TRect* rect)
{
    TPLLockedPlate p(self);
    if (p)
        p->fBounds = *rect;
}

void TPLPlate_SetSize(TPLPlate self, int32_t width, int32_t height)
{
    {
        TPLLockedPlate p(self);
        if (!p)
            return;
        p->fBounds.fWidth = width;
        p->fBounds.fHeight = height;
    }
    // Runs after the lock above has ended, since it reads the bounds and edges back through locks
    // of its own.
    TPLPlate_UpdateContentRect(self);
}

void TPLPlate_GetContentRect(TPLPlate self, TRect* out)
{
    TPLLockedPlate p(self);
    *out = p ? p->fContentRect : TRect{};
}

// Negative sizes are not allowed here. TPLPlate_SetContentRectWithin brings them to 0 before it
// calls this.
void TPLPlate_SetContentRect(TPLPlate self, const TRect* rect)
{
    TOVA_ASSERT(rect->fWidth >= 0 && rect->fHeight >= 0);
    TPLLockedPlate p(self);
    if (p)
        p->fContentRect = *rect;
}

// The border box is the bounds less the margins: with a margin of 5 on each side, a plate 100 wide
// has a border box 90 wide.
void TPLPlate_GetBorderBox(TPLPlate self, TRect* out)
{
    TPLLockedPlate p(self);
    if (!p) {
        *out = TRect{};
        return;
    }
    *out = p->fBounds;
    TRect_InsetEdges(out, p->fMargin[0], p->fMargin[1], p->fMargin[2], p->fMargin[3]);
}

tova_bool TPLPlate_HasMargin(TPLPlate self)
{
    TPLLockedPlate p(self);
    return p && (p->fMargin[0] || p->fMargin[1] || p->fMargin[2] || p->fMargin[3]);
}

// Sums margin, border and padding for each side, leaving out unset ones: a margin of 4, a border
// of -1 and a padding of 2 give 6. fEdgeExtra is not part of the sum.
void TPLPlate_GetEdgeTotals(TPLPlate self, int32_t out[4])
{
    TPLLockedPlate p(self);
    for (int32_t i = 0; i < 4; ++i)
        out[i] = p ? Edge(p->fMargin[i]) + Edge(p->fBorderWidth[i]) + Edge(p->fPadding[i]) : 0;
}

// Only stores the edges, where a negative value means unset. The content rectangle does not follow
// until TPLPlate_UpdateContentRect runs, for example through TPLPlate_SetSize.
void TPLPlate_SetEdges(TPLPlate self, const int32_t margin[4], const int32_t border[4], const int32_t padding[4])
{
    TPLLockedPlate p(self);
    if (!p)
        return;
    std::memcpy(p->fMargin, margin, sizeof(p->fMargin));
    std::memcpy(p->fBorderWidth, border, sizeof(p->fBorderWidth));
    std::memcpy(p->fPadding, padding, sizeof(p->fPadding));
}

void TPLPlate_SetEdgeExtra(TPLPlate self, const int32_t extra[4])
{
    TPLLockedPlate p(self);
    if (p)
        std::memcpy(p->fEdgeExtra, extra, sizeof(p->fEdgeExtra));
}

void TPLPlate_SetParent(TPLPlate self, TPLPlate parent) { TPLPlate_StoreField<&TPLPlateRec::fParent>(self, parent); }

TPLPlate TPLPlate_GetParent(TPLPlate self) { return TPLPlate_LoadField<&TPLPlateRec::fParent>(self, kPLPlate_Nil); }

// Layers start at 0; a negative one is stored as 0.
void TPLPlate_SetLayer(TPLPlate self, int32_t layer)
{
    TPLLockedPlate p(self);
    if (p)
        p->fLayer = layer < 0 ? 0 : layer;
}

int32_t TPLPlate_GetLayer(TPLPlate self) { return TPLPlate_LoadField<&TPLPlateRec::fLayer>(self, 0); }

void TPLPlate_SetPix(TPLPlate self, tova_pix pix) { TPLPlate_StoreField<&TPLPlateRec::fPix>(self, pix); }

tova_pix TPLPlate_GetPix(TPLPlate self) { return TPLPlate_LoadField<&TPLPlateRec::fPix>(self, tova_pix_nil); }

void TPLPlate_SetHostWindow(TPLPlate self, void* hostWindow)
{
    TPLPlate_StoreField<&TPLPlateRec::fHostWindow>(self, hostWindow);
}

void* TPLPlate_GetHostWindow(TPLPlate self) { return TPLPlate_LoadField<&TPLPlateRec::fHostWindow>(self, nullptr); }

// A plate counts as native exactly while a host window is recorded for it.
tova_bool TPLPlate_IsNative(TPLPlate self) { return TPLPlate_GetHostWindow(self) != nullptr; }

void TPLPlate_SetTextColor(TPLPlate self, uint32_t color)
{
    TPLLockedPlate p(self);
    if (p)
        p->fColor[0] = color;
}

uint32_t TPLPlate_GetTextColor(TPLPlate self)
{
    TPLLockedPlate p(self);
    return p ? p->fColor[0] : kPL_NoColor;
}

void TPLPlate_SetBackColor(TPLPlate self, uint32_t color)
{
    TPLLockedPlate p(self);
    if (p)
        p->fColor[1] = color;
}

uint32_t TPLPlate_GetBackColor(TPLPlate self)
{
    TPLLockedPlate p(self);
    return p ? p->fColor[1] : kPL_NoColor;
}

void TPLPlate_SetColorOverrides(TPLPlate self, uint32_t text, uint32_t back)
{
    TPLPlate_SetTextColor(self, text);
    TPLPlate_SetBackColor(self, back);
}

// Slot 0 is the text colour and slot 1 the background, as the setters above write them.
// kPL_NoColor marks a slot without an override, and a nil plate reads as having none at all.
void TPLPlate_GetColors(TPLPlate self, uint32_t out[6])
{
    TPLLockedPlate p(self);
    for (int32_t i = 0; i < 6; ++i)
        out[i] = p ? p->fColor[i] : kPL_NoColor;
}

void TPLPlate_SetLayoutFlags(TPLPlate self, uint32_t flags)
{
    TPLPlate_StoreField<&TPLPlateRec::fLayoutFlags>(self, flags);
}

uint32_t TPLPlate_GetLayoutFlags(TPLPlate self) { return TPLPlate_LoadField<&TPLPlateRec::fLayoutFlags>(self, 0); }

tova_bool TPLPlate_IsMirrored(TPLPlate self) { return (TPLPlate_GetLayoutFlags(self) & PLATE_LAYOUT_MIRRORED) != 0; }

void TPLPlate_SetAttrWord(TPLPlate self, int32_t word) { TPLPlate_StoreField<&TPLPlateRec::fAttrWord>(self, word); }

int32_t TPLPlate_GetAttrWord(TPLPlate self) { return TPLPlate_LoadField<&TPLPlateRec::fAttrWord>(self, 0); }

namespace {
bool HasFlag(TPLPlate self, uint32_t flag)
{
    TPLLockedPlate p(self);
    return p && (p->fFlags & flag) != 0;
}
// Reads and writes the flag word under one lock, leaving the other bits as they were.
void PutFlag(TPLPlate self, uint32_t flag, tova_bool on)
{
    TPLLockedPlate p(self);
    if (p)
        p->fFlags = on ? (p->fFlags | flag) : (p->fFlags & ~flag);
}
}  // namespace

tova_bool TPLPlate_IsShow(TPLPlate self) { return HasFlag(self, PLATE_FLAG_SHOW); }
tova_bool TPLPlate_IsVisible(TPLPlate self) { return HasFlag(self, PLATE_FLAG_VISIBLE); }
tova_bool TPLPlate_IsDisabled(TPLPlate self) { return HasFlag(self, PLATE_FLAG_DISABLED); }
tova_bool TPLPlate_IsInvalid(TPLPlate self) { return HasFlag(self, PLATE_FLAG_INVALID); }
// Writes the bit alone, with no class proc and no redraw. TPLPlate_Show is the call that goes
// through the class.
void TPLPlate_SetShowFlag(TPLPlate self, tova_bool shown) { PutFlag(self, PLATE_FLAG_SHOW, shown); }
void TPLPlate_SetDisabledFlag(TPLPlate self, tova_bool disabled) { PutFlag(self, PLATE_FLAG_DISABLED, disabled); }

void TPLPlate_GetListener(TPLPlate self, TAWSEventListener* out)
{
    TPLLockedPlate p(self);
    if (p)
        *out = p->fListener;
    else
        std::memset(out, 0, sizeof(*out));
}

void TPLPlate_SetListener(TPLPlate self, const TAWSEventListener* listener)
{
    TPLLockedPlate p(self);
    if (p)
        p->fListener = *listener;
}

// ---- Class dispatch -------------------------------------------------------------------------------------------

void TPLPlate_Show(TPLPlate self, tova_bool shown)
{
    // PLATE_FLAG_VISIBLE is the permission to be shown, PLATE_FLAG_SHOW the actual state. Without
    // the permission both showing and hiding are ignored, so a plate has to be hidden before the
    // permission is taken away.
    if (!TPLPlate_IsVisible(self))
        return;
    if (const TPLClassProcs* procs = ProcsOf(self))
        procs->fShowProc(self, shown);
}

// Changes nothing itself: the class's proc does the whole move. The proc slots are called here and
// in the dispatchers below without a null test, so a class has to fill each of them.
void TPLPlate_Move(TPLPlate self, int32_t x, int32_t y)
{
    if (const TPLClassProcs* procs = ProcsOf(self))
        procs->fMoveProc(self, x, y);
}

void TPLPlate_Resize(TPLPlate self, int32_t width, int32_t height)
{
    if (const TPLClassProcs* procs = ProcsOf(self))
        procs->fResizeProc(self, width, height);
}

void TPLPlate_SetDisabled(TPLPlate self, tova_bool disabled)
{
    if (const TPLClassProcs* procs = ProcsOf(self))
        procs->fSetDisabledProc(self, disabled);
}

void TPLPlate_Activate(TPLPlate self)
{
    if (const TPLClassProcs* procs = ProcsOf(self))
        procs->fActivateProc(self);
}

void TPLPlate_EndEditing(TPLPlate self)
{
    if (const TPLClassProcs* procs = ProcsOf(self))
        procs->fDeactivateProc(self);
}

int32_t TPLPlate_GetInputFlags(TPLPlate self)
{
    const TPLClassProcs* procs = ProcsOf(self);
    return procs ? procs->fGetNavigationProc(self) : 0;
}

int32_t TPLPlate_QueryPoint(TPLPlate self, int32_t x, int32_t y)
{
    const TPLClassProcs* procs = ProcsOf(self);
    return procs ? procs->fCursorProc(self, x, y) : 0;
}

// A nil plate reads as not disabled and so answers 16 as well.
int32_t TPLPlate_EnabledInputFlags(TPLPlate self) { return TPLPlate_IsDisabled(self) ? 0 : 16; }

tova_bool TPLPlate_IsFocused(TPLPlate self)
{
    TPL* pl = TPLPlate_GetPL(self);
    if (!pl)
        return tova_false;
    switch (TPLPlate_GetKind(self)) {
    case PLATE_KIND_COMPONENT:
        return pl->fFocusedCompo == self;
    case PLATE_KIND_PANE:
        // An embedded pane takes its focus from the component slot, like a control inside a page,
        // while other panes and windows are compared with fFocusedPane.
        if (TPLPlate_IsClassId(self, PLATE_CLASSID_PANE) && TPLPane_GetType(self) == PLATE_PANETYPE_EMBED)
            return pl->fFocusedCompo == self;
        return pl->fFocusedPane == self;
    default:
        return tova_false;
    }
}

// Answers 0 without calling the class when the plate already has the focus. For a component the
// context's slot is moved here; for a pane this function writes neither slot and only runs the
// focus proc.
int32_t TPLPlate_Focus(TPLPlate self)
{
    if (!self || TPLPlate_IsFocused(self))
        return 0;
    if (TPLPlate_IsCompo(self)) {
        TPL* pl = TPLPlate_GetPL(self);
        // The component the focus leaves draws unfocused again whatever its
        // class's blur answers: a button's default blur answers nothing, and
        // its focused look stayed on screen.
        const TPLPlate other = pl->fFocusedCompo;
        if (other && other != self) {
            (void)TPLPlate_Unfocus(other);
            TPLPlate_Invalidate(other);
        }
        // Set before the focus proc runs, so the class already sees itself as focused in it. It
        // also comes after the old component's blur, which empties this same slot.
        pl->fFocusedCompo = self;
    }
    const TPLClassProcs* procs = ProcsOf(self);
    return procs ? procs->fFocusProc(self) : 0;
}

int32_t TPLPlate_Unfocus(TPLPlate self)
{
    if (!self || !TPLPlate_IsFocused(self))
        return 0;
    // The slot is emptied before the blur proc is called, so TPLPlate_IsFocused already answers
    // false for a component inside its own blur. The class's answer is passed back to the caller.
    if (TPLPlate_IsCompo(self))
        TPLPlate_GetPL(self)->fFocusedCompo = kPLPlate_Nil;
    const TPLClassProcs* procs = ProcsOf(self);
    return procs ? procs->fBlurProc(self) : 0;
}

// The common fields are stored before the class's proc is called, so the proc can read the new
// disabled state, layout flags and attribute word from the plate.
int32_t TPLPlate_SetAttributes(TPLPlate self, const TPWSControlDesc* desc)
{
    TPLPlate_SetDisabled(self, desc->fDisabled);
    TPLPlate_SetLayoutFlags(self, desc->fLayoutFlags);
    TPLPlate_SetAttrWord(self, desc->fAttrWord);
    const TPLClassProcs* procs = ProcsOf(self);
    return procs ? procs->fApplyInfoProc(self, desc) : 0;
}

// The common fields are filled in first and the class's proc runs last, so a class can add to them
// or replace them.
void TPLPlate_GetAttributes(TPLPlate self, TPWSControlDesc* desc)
{
    desc->fOwnerPane = TPLPlate_GetParent(self);
    desc->fDisabled = TPLPlate_IsDisabled(self);
    desc->fLayoutFlags = TPLPlate_GetLayoutFlags(self);
    desc->fAttrWord = TPLPlate_GetAttrWord(self);
    if (const TPLClassProcs* procs = ProcsOf(self))
        procs->fGetInfoProc(self, desc);
}

int32_t TPLPlate_SetProperty(TPLPlate self, TPWSAttribute* prop)
{
    const TPLClassProcs* procs = ProcsOf(self);
    if (!procs)
        return 0;
    // The class has the first say. A non-zero answer ends the call here, without the redraw at the
    // bottom, so a class that handles a property must also invalidate whatever the change affects.
    if (const int32_t handled = procs->fSetAttributeProc(self, prop))
        return handled;
    switch (prop->fCode) {
    case PWS_ATTR_DISABLED: {
        const tova_bool disabled = prop->fValue[0] != 0;
        // Setting the state the plate already has counts as handled, but skips the class's proc
        // and the redraw. Both sides are reduced to true or false first, so a value of 5 matches a
        // plate that is already disabled.
        if ((TPLPlate_IsDisabled(self) != 0) == (disabled != 0))
            return 1;
        TPLPlate_SetDisabled(self, disabled);
        break;
    }
    case PWS_ATTR_SIZE:
        TPLPlate_Resize(self, static_cast<int32_t>(prop->fValue[0]), static_cast<int32_t>(prop->fValue[1]));
        break;
    default:
        return 0;
    }
    TPLPlate_Invalidate(self);
    return 1;
}

int32_t TPLPlate_GetProperty(TPLPlate self, TPWSAttribute* prop)
{
    const TPLClassProcs* procs = ProcsOf(self);
    if (!procs)
        return 0;
    // A measuring request carries the control description it measures for.
    if (prop->fCode == PWS_ATTR_MEASURE && prop->fValue[0])
        TPLPlate_SetAttrWord(self, reinterpret_cast<const TPWSControlDesc*>(prop->fValue[0])->fAttrWord);
    // The attribute word of a measuring request is already stored at this point, so the class
    // measures with the new word.
    if (const int32_t handled = procs->fGetAttributeProc(self, prop))
        return handled;
    TRect content;
    TPLPlate_GetContentRect(self, &content);
    switch (prop->fCode) {
    // The fallback answers with the current content size in values 1 and 2. Value 0 is left alone,
    // as it carries the description pointer on the way in.
    case PWS_ATTR_MEASURE:
        prop->fValue[1] = content.fWidth;
        prop->fValue[2] = content.fHeight;
        return 1;
    case PWS_ATTR_SIZE: {
        // The size reads back as it was set, edges and all: the layout sets
        // it and takes what it reads, and the content's size would shrink the
        // control by its borders at each pass while it draws at the size set.
        TRect bounds;
        TPLPlate_GetBounds(self, &bounds);
        prop->fValue[0] = bounds.fWidth;
        prop->fValue[1] = bounds.fHeight;
        return 1;
    }
    default:
        return 0;
    }
}

// Draws the child through its own class, and only if it is shown and has an area. A draw proc
// called from here can therefore count on a width and height above zero.
void TPLPlate_DrawChild(TPLPlate pane, void* dc, TPLPlate child)
{
    if (!TPLPlate_IsShow(child))
        return;
    TRect bound;
    TPLPlate_GetBounds(child, &bound);
    if (TRect_IsEmpty(&bound))
        return;
    TOVA_ASSERT(bound.fHeight > 0 && bound.fWidth > 0);
    if (const TPLClassProcs* procs = ProcsOf(child))
        procs->fDrawProc(child, dc, pane);
}

// ---- Visibility and invalidation --------------------------------------------------------------------------------

void TPLPlate_SetVisible(TPLPlate self, tova_bool visible)
{
    // A plate still shown must not lose its visible flag: TPLPlate_Show returns early without it,
    // so the plate could no longer be hidden that way.
    TOVA_ASSERT(!(!visible && TPLPlate_IsShow(self)));
    PutFlag(self, PLATE_FLAG_VISIBLE, visible);
}

// Finds the pane to redraw and the plate's rectangle in that pane's coordinates: a pane uses
// itself, a component its parent. Plain plates, plates not shown and components without a parent
// cause no redraw.
void TPLPlate_Invalidate(TPLPlate self)
{
    if (!TPLPlate_IsShow(self))
        return;
    const int32_t kind = TPLPlate_GetKind(self);
    if (kind == PLATE_KIND_PLAIN)
        return;
    const TPLPlate pane = kind == PLATE_KIND_PANE ? self : TPLPlate_GetParent(self);
    if (!pane)
        return;
    TRect rect;
    TPLPlate_GetBounds(self, &rect);
    if (kind == PLATE_KIND_PANE) {
        // A pane's bounds are in root coordinates; it invalidates itself whole.
        rect.fX = 0;
        rect.fY = 0;
    }
    const bool openDropDown = kind == PLATE_KIND_COMPONENT && IsOpenDropDown(self);
    // Under a root pane a control is cut to the pane's content area, moved into the pane's own
    // coordinates to match the control's bounds. An open drop-down list is left uncut, so its full
    // bounds are marked.
    if (kind == PLATE_KIND_COMPONENT && !openDropDown && TPLPane_IsRoot(pane)) {
        TRect content;
        TPLPlate_GetContentRect(pane, &content);
        TPLPane_RectToLocal(pane, &content);
        // A control scrolled out of the pane (in a scrolled box or a moving
        // marquee) is still shown: nothing of it is to redraw.
        if (!TRect_IntersectRect(&rect, &content, &rect))
            return;
    }
    if (TRect_IsEmpty(&rect))
        return;
    PWS_InvalidateRect(pane, &rect);
    // An open drop-down list also keeps its own invalid rectangle, in the coordinates of the
    // pane's parent. The rectangle has to be added before the flag is set: TPLPlate_SetInvalid
    // then finds it non-empty and keeps it instead of deriving one.
    if (openDropDown) {
        TPLPane_RectToParent(pane, &rect);
        TPLPlate_AddInvalRect(self, &rect);
        TPLPlate_SetInvalid(self, tova_true);
    }
}

void TPLPlate_Update(TPLPlate self)
{
    const TPLPlate pane = PWS_PaneOf(self);
    if (pane)
        PWS_Update(pane);
}

// Clearing drops both the flag and the rectangle. Setting keeps a rectangle that was already
// collected and otherwise derives one from the bounds, in a way that depends on the class.
void TPLPlate_SetInvalid(TPLPlate self, tova_bool invalid)
{
    if (!invalid) {
        TPLLockedPlate p(self);
        if (p) {
            p->fFlags &= ~PLATE_FLAG_INVALID;
            p->fInvalRect = TRect{};
        }
        return;
    }
    TRect current;
    TPLPlate_GetInvalRect(self, &current);
    PutFlag(self, PLATE_FLAG_INVALID, tova_true);
    if (!TRect_IsEmpty(&current))
        return;
    const int32_t id = TPLPlate_ClassId(self);
    TRect bounds;
    TPLPlate_GetBounds(self, &bounds);
    const TPLPlate pane = TPLPlate_GetParent(self);
    // Borders and scrollbars are cut to the visible part of their pane and then moved to the
    // coordinates of the pane's parent. With no pane or nothing visible, the flag set above is
    // taken back, so no plate is left invalid with nothing to draw.
    if (id == PLATE_CLASSID_BORDER || id == PLATE_CLASSID_SCROLLBAR) {
        TRect visible;
        if (!pane || !TPLPane_GetVisiblePart(pane, &visible) || !TRect_IntersectRect(&bounds, &visible, &bounds)) {
            PutFlag(self, PLATE_FLAG_INVALID, tova_false);
            return;
        }
        TPLPane_RectToParent(pane, &bounds);
    } else if (id == PLATE_CLASSID_LIST) {
        // Only a drop-down list is moved to the coordinates of the pane's parent; another list
        // keeps its bounds as they are.
        if (TPLList_Common_IsDropDownList(self) && pane)
            TPLPane_RectToParent(pane, &bounds);
    } else {
        // There is no rule for deriving a rectangle for other classes. They need one added through
        // TPLPlate_AddInvalRect beforehand, which makes the function return earlier.
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "invalid rectangle of this class");
    }
    TPLLockedPlate p(self);
    if (p)
        p->fInvalRect = bounds;
}

// Grows the stored rectangle to cover the new one as well, or empties it when given null. The
// invalid flag is not touched either way.
void TPLPlate_AddInvalRect(TPLPlate self, const TRect* rect)
{
    TPLLockedPlate p(self);
    if (!p)
        return;
    if (!rect)
        p->fInvalRect = TRect{};
    else
        (void)TRect_UnionRect(&p->fInvalRect, rect, &p->fInvalRect);
}

void TPLPlate_GetInvalRect(TPLPlate self, TRect* out)
{
    TOVA_ASSERT_MSG(out, "out_r");
    if (!out)
        return;
    TPLLockedPlate p(self);
    *out = p ? p->fInvalRect : TRect{};
}

void TPLPlate_InvalidateAll(TPLPlate self)
{
    // The rectangle is emptied first because TPLPlate_SetInvalid keeps a non-empty one: without
    // this, an earlier partial rectangle would stand in for the whole plate.
    TPLPlate_AddInvalRect(self, nullptr);
    TPLPlate_SetInvalid(self, tova_true);
}

// Derives the content rectangle from the bounds less the edge totals, so it has to run again after
// either of them changes. The result stays in the same coordinates as the bounds.
void TPLPlate_UpdateContentRect(TPLPlate self)
{
    TRect r;
    TPLPlate_GetBounds(self, &r);
    int32_t e[4];
    TPLPlate_GetEdgeTotals(self, e);
    TRect_InsetEdges(&r, e[0], e[1], e[2], e[3]);
    TPLPlate_SetContentRectWithin(self, r);
}

// Edges wider than the plate leave a negative size, which becomes 0 with the origin set back to
// that of the bounds. With bounds at x 10, a width of -5 is stored as width 0 at x 10. Width and
// height are treated separately.
void TPLPlate_SetContentRectWithin(TPLPlate self, TRect r)
{
    TRect bounds;
    TPLPlate_GetBounds(self, &bounds);
    if (r.fWidth < 0) {
        r.fWidth = 0;
        r.fX = bounds.fX;
    }
    if (r.fHeight < 0) {
        r.fHeight = 0;
        r.fY = bounds.fY;
    }
    TPLPlate_SetContentRect(self, &r);
}

// ---- Coordinates ------------------------------------------------------------------------------------------

void TPLPlate_PointToLocal(TPLPlate self, int32_t x, int32_t y, int32_t* outX, int32_t* outY)
{
    TRect b;
    // A pane subtracts its own origin only. Other plates have bounds relative to their parent, so
    // both origins come off: for a point at x 150, a pane at 100 and a control at 20, the local x
    // is 30. Without a parent the pane's origin counts as 0.
    if (TPLPlate_GetKind(self) == PLATE_KIND_PANE) {
        TPLPlate_GetBounds(self, &b);
        *outX = x - b.fX;
        *outY = y - b.fY;
        return;
    }
    TRect pane{};
    if (const TPLPlate parent = TPLPlate_GetParent(self))
        TPLPlate_GetBounds(parent, &pane);
    TPLPlate_GetBounds(self, &b);
    *outX = x - pane.fX - b.fX;
    *outY = y - pane.fY - b.fY;
}

// The point is relative to the plate's own corner, while the part's bounds share the coordinates
// of the plate's bounds. The plate's origin is therefore added first: with the plate at x 40, a
// point at 5 is tested as 45. A part not shown is never hit.
tova_bool TPLPlate_IsPointInPart(TPLPlate self, TPLPlate part, int32_t x, int32_t y)
{
    if (!TPLPlate_IsShow(part))
        return tova_false;
    TRect own, partBounds;
    TPLPlate_GetBounds(self, &own);
    TPLPlate_GetBounds(part, &partBounds);
    return TRect_IsPointIn(&partBounds, x + own.fX, y + own.fY);
}

// Moves a point from one plate's corner to the other's. Both bounds must be in the same
// coordinates: with the plates at x 100 and x 30, a point at 5 becomes 75.
void TPLPlate_ConvertPoint(TPLPlate from, TPLPlate to, int32_t* ioX, int32_t* ioY)
{
    TOVA_ASSERT(ioX);
    TOVA_ASSERT(ioY);
    if (!ioX || !ioY)
        return;
    TRect a, b;
    TPLPlate_GetBounds(from, &a);
    TPLPlate_GetBounds(to, &b);
    *ioX += a.fX - b.fX;
    *ioY += a.fY - b.fY;
}

void TPLPlate_MirrorChild(TPLPlate self, TPLPlate child)
{
    TRect p, c;
    TPLPlate_GetBounds(self, &p);
    TPLPlate_GetBounds(child, &c);
    // Swaps the child's distance from the left side for the same distance from the right. For a
    // parent at x 10, 200 wide, a child at 20, 50 wide, moves to 150: its right edge is at 200, 10
    // short of the parent's 210. A second call puts it back.
    c.fX = p.fWidth + 2 * p.fX - c.fWidth - c.fX;
    TPLPlate_SetBounds(child, &c);
}

// The point must be in the same coordinates as the child's bounds; no origin is added here, unlike
// in TPLPlate_IsPointInPart.
tova_bool TPLPlate_HitChild(TPLPlate, TPLPlate child, int32_t x, int32_t y)
{
    if (!TPLPlate_IsShow(child))
        return tova_false;
    TRect c;
    TPLPlate_GetBounds(child, &c);
    return TRect_IsPointIn(&c, x, y);
}

void TPLPlate_ToChildCoords(TPLPlate, TPLPlate child, int32_t* ioX, int32_t* ioY)
{
    TRect c;
    TPLPlate_GetBounds(child, &c);
    *ioX -= c.fX;
    *ioY -= c.fY;
}

// ---- Fonts ---------------------------------------------------------------------------------------------------

void TPLPlate_GetFontInfo(TPLPlate pane, void* font, int32_t out[5])
{
    // Cleared before anything can fail, so a null font or an interface without this slot leaves
    // zeros rather than stale values.
    std::memset(out, 0, sizeof(int32_t) * 5);
    if (!font)
        return;
    if (auto proc = TAWSInterface_Slot<TPWSFontInfoProc>(PWS_PlateInterfaceOf(pane), kAWSSlot_GetFontInfo))
        proc(PWS_PlateWord(pane), font, out);
}

int32_t TPLPlate_GetLineHeight(TPLPlate pane, void* font)
{
    int32_t info[5];
    TPLPlate_GetFontInfo(pane, font, info);
    // The fifth value is the line height unless it is -1, in which case the first two are added:
    // 12 and 4 give 16. A null font has all zeros and so a line height of 0.
    return info[4] != -1 ? info[4] : info[0] + info[1];
}

int32_t TPLPlate_MeasureText(TPLPlate pane, void* font, const char* text, int32_t length, int32_t charset)
{
    if (!font)
        return 0;
    auto proc = TAWSInterface_Slot<TPWSTextWidthProc>(PWS_PlateInterfaceOf(pane), kAWSSlot_GetTextWidth);
    return proc ? proc(PWS_PlateWord(pane), font, text, length, charset) : 0;
}

int32_t TPLPlate_GetFontTable(TPLPlate pane, void* font, int32_t word, int16_t out[256])
{
    // A null font counts as answered, with a table of zeros. When the interface has no such slot
    // the answer is 0 and the table is left unwritten, so callers have to check the result before
    // reading it.
    if (!font) {
        std::memset(out, 0, sizeof(int16_t) * 256);
        return 1;
    }
    auto proc = TAWSInterface_Slot<TPWSFontTableProc>(PWS_PlateInterfaceOf(pane), kAWSSlot_GetFontTable);
    return proc ? proc(PWS_PlateWord(pane), font, word, out) : 0;
}

void TPLPlate_GetTextMetrics(TPLPlate pane, void* font, int32_t word, int32_t* out1, int32_t* out2, int32_t* out3)
{
    *out1 = *out2 = *out3 = 0;
    if (!font)
        return;
    if (auto proc = TAWSInterface_Slot<TPWSTextMetricsProc>(PWS_PlateInterfaceOf(pane), kAWSSlot_GetTextMetrics))
        proc(PWS_PlateWord(pane), font, word, out1, out2, out3);
}

// ---- Drawing a control ---------------------------------------------------------------------------------------

void TPLPlate_DrawTextAligned(TPLPlate self, int32_t align, TPLPlate pane, void* dc, void* font, const char* text,
                              int32_t length, int32_t charset, int32_t x, int32_t y, int32_t width, int32_t height,
                              uint32_t color, int32_t flags)
{
    TPL* pl = TPLPlate_GetPL(self);
    // The text is measured through the root pane when there is one, but drawn through the pane
    // passed in.
    const TPLPlate root = pl && pl->fRootPane ? pl->fRootPane : pane;
    TRect content;
    TPLPlate_GetContentRect(self, &content);
    int32_t textWidth = TPLPlate_MeasureText(root, font, text, length, charset);
    // Capped so that text too long for the content starts at its left edge instead of before it.
    if (textWidth > content.fWidth)
        textWidth = content.fWidth;
    // Values 25 and 182 centre the text and ignore the given x: content at 10, 100 wide, with text
    // 60 wide gives 30. Values 116 and 185 mirror x within the content: an x of 15 with text 40
    // wide gives 65, again 5 from the side. Other values keep x.
    if (align == 25 || align == 182)
        x = content.fX + (content.fWidth - textWidth) / 2;
    else if (align == 116 || align == 185)
        x = content.fWidth + 2 * content.fX - x - textWidth;
    if (auto proc = TAWSInterface_Slot<TPWSDrawTextProc>(PWS_PlateInterfaceOf(pane), kAWSSlot_DrawText))
        proc(PWS_PlateWord(pane), dc, font, text, length, charset, x, y, width, height,
             AWSColor_OfText(color, charset), flags);
}

int32_t TPLPlate_GetDrawType(TPLPlate self)
{
    // A background override wins over the class's draw type, so a control with its own background
    // colour is drawn plain.
    if (TPLPlate_GetBackColor(self) != kPL_NoColor)
        return PWS_CONTROL_DRAWTYPE_PLAIN;
    TPLClass* cls = ClassOf(self);
    return cls ? cls->fDrawType : PWS_CONTROL_DRAWTYPE_PLAIN;
}

// Only a skin of the separate type yields its centre colour; a missing skin or another type yields
// kPL_NoColor.
uint32_t TPLPlate_GetSkinColor(TPLPlate, const TPLSkin* skin)
{
    if (!skin || TPLSkin_GetType(skin) != PLATE_SKIN_TYPE_SEPARATE)
        return kPL_NoColor;
    return TPLSkin_GetCenterColor(skin);
}

void TPLPlate_DrawControl(TPLPlate self, int32_t drawType, int32_t state, const TPLSkin* skin,
                          TPLControlDrawProc defaultProc)
{
    uint32_t colors[6];
    TPLPlate_GetColors(self, colors);
    // The description points at the colour array on this stack frame, so neither the hook nor the
    // default proc may keep it after returning.
    const TPLDrawInfo info = {TPLPlate_GetControlType(self), state, drawType, colors,
                              drawType == PWS_CONTROL_DRAWTYPE_SKIN ? TPLPlate_GetSkinColor(self, skin) : kPL_NoColor};
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    const TPWSControlColors* style = TPLPlate_GetControlStyle(self);
    // An installed hook replaces the default drawing altogether; the default proc runs only when
    // there is no hook.
    if (auto hook = TPLToolkit_HookProc<TPLControlDrawHook>(toolkit, kPLHook_ControlDraw)) {
        hook(self, style, &info, TPLToolkit_HookUser(toolkit, kPLHook_ControlDraw));
        return;
    }
    if (defaultProc)
        defaultProc(self, style, &info, nullptr);
}

uint32_t TPLPlate_GetDefaultTextColor(TPLPlate self)
{
    const TPWSControlColors* c = TPLPlate_GetControlStyle(self);
    return c ? c->fText : 0;
}

uint32_t TPLPlate_GetDefaultBackColor(TPLPlate self)
{
    // Without a toolkit the fallback is white, matching the black that
    // TPLPlate_GetDefaultTextColor falls back to.
    const TPWSControlColors* c = TPLPlate_GetControlStyle(self);
    return c ? c->fBack : 0xFFFFFF;
}

void TPLPlate_GetDefaultBorderColors(TPLPlate self, uint32_t out[4])
{
    const TPWSControlColors* c = TPLPlate_GetControlStyle(self);
    for (int32_t i = 0; i < 4; ++i)
        out[i] = c ? c->fBorder[i] : 0;
}

const TPWSControlColors* TPLPlate_GetControlStyle(TPLPlate self)
{
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    return toolkit ? &toolkit->fControlColors : nullptr;
}

// There is one set of state colours for the whole toolkit, not one for each plate. What
// TPLPlate_PrepareStateColors writes for one control is overwritten by the next, so it has to be
// used before another control is prepared.
TPWSStateColors* TPLPlate_GetStateColors(TPLPlate self)
{
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    return toolkit ? &toolkit->fStateColors : nullptr;
}

void TPLPlate_PrepareStateColors(TPLPlate self, int32_t drawType, int32_t state, const TPLSkin* skin,
                                 TPLColorProvider provider)
{
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    TPWSStateColors* out = TPLPlate_GetStateColors(self);
    if (!out)
        return;
    const uint32_t skinColor = drawType == PWS_CONTROL_DRAWTYPE_SKIN ? TPLPlate_GetSkinColor(self, skin) : kPL_NoColor;
    // The hook takes the place of the class's provider and writes into the same shared set. With
    // neither of them, the colours left by the previous control remain.
    if (auto hook = TPLToolkit_HookProc<TPLStyleColorHook>(toolkit, kPLHook_StyleColor)) {
        const TPLStyleColorRequest request = {TPLPlate_GetControlType(self), state, drawType,
                                              TPLPlate_GetTextColor(self), TPLPlate_GetBackColor(self), skinColor};
        hook(self, out, &request, TPLToolkit_HookUser(toolkit, kPLHook_StyleColor));
        return;
    }
    if (provider)
        provider(self, out, drawType, state, skinColor);
}

// The hook is told the control's parent and the control that is now being edited, or nil in its
// place when editing ends.
void TPLPlate_NotifyEditing(TPLPlate self, tova_bool entering)
{
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    if (auto hook = TPLToolkit_HookProc<TPLActiveChangeHook>(toolkit, kPLHook_ActiveChange))
        hook(TPLPlate_GetParent(self), entering ? self : kPLPlate_Nil, TPLToolkit_HookUser(toolkit, kPLHook_ActiveChange));
}

void TPLPlate_NotifyListChange(TPLPlate list) { TPWS_CallListChangeHook(list); }

// ---- Default event forwarding -----------------------------------------------------------------------------------

namespace {

// The plate's listener and the event's words, read under one lock.
struct Forward {
    TAWSEventListener fListener;
    intptr_t fW[6];
};

// Copies the listener out so that no lock on the plate is held while its handlers run. A nil plate
// gives a zeroed listener. With needsPix set, a plate that has no pix yet fails the assertion.
Forward Take(TPLPlate self, const TPLEvent* event, bool needsPix)
{
    Forward f{};
    {
        TPLLockedPlate p(self);
        if (p) {
            f.fListener = p->fListener;
            if (needsPix)
                TOVA_ASSERT_MSG(p->fPix != tova_pix_nil, "iplate->fPix");
        }
    }
    std::memcpy(f.fW, event->fWords, sizeof(f.fW));
    return f;
}

// Event words are pointer-sized; this narrows one to 32 bits, while U takes one back as a pointer.
int32_t I(intptr_t w) { return static_cast<int32_t>(w); }
void* U(intptr_t w) { return reinterpret_cast<void*>(w); }

// Reports the event as handled in every case, whether or not the listener acted on it.
tova_bool Forwarded(TPLPlate self, TPLEvent* event, bool needsPix)
{
    Forward f = Take(self, event, needsPix);
    TPLPlate_ForwardToListener(&f.fListener, event);
    return tova_true;
}

}  // namespace

// Picks the listener call from the event's kind and unpacks the words in that call's order. Some
// calls take fewer words: moves and drags leave out words 2 and 4, and a double click leaves out
// word 4. Kinds not listed are dropped.
void TPLPlate_ForwardToListener(TAWSEventListener* listener, const TPLEvent* event)
{
    const intptr_t* w = event->fWords;
    switch (event->fKind) {
    case PLATE_EVENT_KEYPRESS:
        TAWSEventListener_OnKeyPress(listener, I(w[0]), I(w[1]), I(w[2]), U(w[3]));
        break;
    case PLATE_EVENT_KEYRELEASE:
        TAWSEventListener_OnKeyRelease(listener, I(w[0]), I(w[1]), I(w[2]), U(w[3]));
        break;
    case PLATE_EVENT_MOUSEMOVE:
        TAWSEventListener_OnMouseMove(listener, I(w[0]), I(w[1]), I(w[3]), U(w[5]));
        break;
    case PLATE_EVENT_MOUSEDRAG:
        TAWSEventListener_OnMouseDrag(listener, I(w[0]), I(w[1]), I(w[3]), U(w[5]));
        break;
    case PLATE_EVENT_MOUSEDOWN:
        TAWSEventListener_OnMouseDown(listener, I(w[0]), I(w[1]), I(w[2]), I(w[3]), I(w[4]), U(w[5]));
        break;
    case PLATE_EVENT_MOUSEUP:
        TAWSEventListener_OnMouseUp(listener, I(w[0]), I(w[1]), I(w[2]), I(w[3]), I(w[4]), U(w[5]));
        break;
    case PLATE_EVENT_HOSTKIND6:
        TAWSEventListener_OnMouseType6(listener, I(w[0]), I(w[1]), I(w[2]), I(w[3]), I(w[4]), U(w[5]));
        break;
    case PLATE_EVENT_HOSTKIND8:
        TAWSEventListener_OnMouseDoubleClick(listener, I(w[0]), I(w[1]), I(w[2]), I(w[3]), U(w[5]));
        break;
    case PLATE_EVENT_HOSTKIND9:
        TAWSEventListener_OnMouseType9(listener, I(w[0]), I(w[1]), I(w[2]), I(w[3]), I(w[4]), U(w[5]));
        break;
    case PLATE_EVENT_HOSTKIND7:
        TAWSEventListener_OnMouseType7(listener, I(w[0]), I(w[1]), I(w[2]), I(w[3]), I(w[4]), U(w[5]));
        break;
    default:
        break;
    }
}

// These functions differ only in whether they require a pix: the two key ones do not, the mouse
// ones do. The event's kind, not the function called, decides which listener method runs.
tova_bool TPLPlate_ForwardKeyPress(TPLPlate self, TPLEvent* event) { return Forwarded(self, event, false); }
tova_bool TPLPlate_ForwardKeyRelease(TPLPlate self, TPLEvent* event) { return Forwarded(self, event, false); }
tova_bool TPLPlate_ForwardMouseMove(TPLPlate self, TPLEvent* event) { return Forwarded(self, event, true); }
tova_bool TPLPlate_ForwardMouseDrag(TPLPlate self, TPLEvent* event) { return Forwarded(self, event, true); }
tova_bool TPLPlate_ForwardMouseDown(TPLPlate self, TPLEvent* event) { return Forwarded(self, event, true); }
tova_bool TPLPlate_ForwardMouseUp(TPLPlate self, TPLEvent* event) { return Forwarded(self, event, true); }
tova_bool TPLPlate_ForwardWheel(TPLPlate self, TPLEvent* event) { return Forwarded(self, event, true); }
tova_bool TPLPlate_ForwardDoubleClick(TPLPlate self, TPLEvent* event) { return Forwarded(self, event, true); }
tova_bool TPLPlate_ForwardContextMenu(TPLPlate self, TPLEvent* event) { return Forwarded(self, event, true); }
tova_bool TPLPlate_ForwardClick(TPLPlate self, TPLEvent* event) { return Forwarded(self, event, true); }
