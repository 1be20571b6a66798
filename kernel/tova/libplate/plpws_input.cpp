// Widget toolkit: embed windows and the delivery of key and pointer input to the toolkit's plates.
//
// Input arrives at the listener of the window, pane, page input or embedded
// window that received it. A key goes to the focused component while that
// component is editing; a pointer event goes to the capturing plate or the
// plate under the point. Whatever no enabled component takes is passed to
// the browser core's listeners. Any delivery can run a handler that opens a
// host dialog, so no plate stays locked across a dispatch.
#include <cstring>

#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcontext.h"
#include "tova/libplate/plevent.h"
#include "tova/libplate/plpane.h"
#include "tova/libplate/plpws.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

bool IsPaneClass(TPLPlate plate) { return TPLPlate_IsClassId(plate, PLATE_CLASSID_PANE); }
bool IsEmbedPane(TPLPlate plate) { return IsPaneClass(plate) && TPLPane_GetType(plate) == PLATE_PANETYPE_EMBED; }

// The point moved into the target pane's coordinates, for its own listener.
void ToPane(TPLPlate pane, int32_t* x, int32_t* y)
{
    TOVA_ASSERT_MSG(TPLPlate_GetPix(pane) != tova_pix_nil, "iplate->fPix");
    TPLPane_PointToLocal(pane, x, y);
}

// The listener the event goes to when no component takes it.
TAWSEventListener ListenerFor(const TPWSHit& hit, TAWSEventListener* given, int32_t* x, int32_t* y)
{
    if (hit.fToPaneListener && hit.fTargetPane) {
        TAWSEventListener own;
        TPLPlate_GetListener(hit.fTargetPane, &own);
        ToPane(hit.fTargetPane, x, y);
        return own;
    }
    return *given;
}

bool Enabled(TPLPlate component) { return component && !TPLPlate_IsDisabled(component); }

// The pane plate a point of the listener is hit-tested in. A host that keeps
// its own panes gives each pane holding controls a native pane plate over the
// pane's own window, whose input comes in that window's coordinates: the
// point is that plate's, and a pane holding none has nothing to hit. Such a
// plate is a root pane of its own; `ownPanes` tells whether the host keeps them.
TPLPlate StartPane(TPL* pl, const TAWSEventListener* listener, bool* ownPanes)
{
    const TBrowserPane* pane = TAWSEventListener_Pane(listener);
    *ownPanes = false;
    TPLPlate found = kPLPlate_Nil;
    for (const TPLHostPane& row : pl->fGlobal->fHostPanes) {
        if (!row.fPlate || TPLPlate_GetPL(row.fPlate) != pl)
            continue;
        *ownPanes = true;
        if (row.fPane == pane)
            found = row.fPlate;
    }
    return *ownPanes ? found : TPL_GetTopPane(pl);
}

// How far a point of the listener's pane window lies from the same screen
// point in the window of the host's pane `to`, by the host's own word;
// false when either window or the word is missing.
bool OffsetTo(TPL* pl, const TAWSEventListener* listener, TPLPlate to, int32_t* dx, int32_t* dy)
{
    void* from = TBrowserPane_HostPane(TAWSEventListener_Pane(listener));
    void* into = TPLPlate_GetHostWindow(to);
    const TAWSInterface* host = TPWSGlobalContext_HostDisplay(pl->fGlobal, TPLPane_GetDisplay(to));
    const auto relative = TAWSInterface_Slot<TPWSRelativePositionProc>(host, kAWSSlot_GetRelativePosition);
    return from && into && relative && relative(from, into, 0, dx, dy) != 0;
}

}  // namespace

// ---- Embed windows ---------------------------------------------------------------------------------------

TPLPlate TPWS_CreateEmbedWindow(TPLPlate parentPane, int32_t width, int32_t height, TAWSEmbedInterface* embed,
                                intptr_t user, TPLPlate* outRecord)
{
    TPL* pl = TPLPlate_GetPL(parentPane);
    const TPLPlate pane = pl ? TPLPlate_New(pl, PLATE_CLASSID_PANE) : kPLPlate_Nil;
    if (!pane)
        return kPLPlate_Nil;
    TPLPlate_SetParent(pane, parentPane);
    TAWSEventListener listener;
    if (!TAWSEmbedWindowEventListener_Initialize(&listener, embed, user) || !TPLPane_AddChild(parentPane, pane)) {
        TPLPlate_Delete(pane);
        return kPLPlate_Nil;
    }
    TPLPlate_SetListener(pane, &listener);
    if (outRecord)
        *outRecord = pane;
    TPLPane_SetRootPane(pane, TPLPane_RootPane(parentPane));
    TPLPane_SetDisplay(pane, TPLPane_GetDisplay(parentPane));
    TPLPane_SetBrowserPane(pane, embed);
    TPLPane_SetEmbedTarget(pane, embed);
    TPLPane_SetEmbed(pane, user);
    TPLPlate_Resize(pane, width, height);
    TPLPane_SetType(pane, PLATE_PANETYPE_EMBED);
    return pane;
}

void TPWS_MoveEmbedWindow(TPLPlate pane, TPLPlate embedWindow, int32_t x, int32_t y)
{
    TOVA_ASSERT(!TPLPlate_IsNative(embedWindow));
    TOVA_ASSERT(pane == TPLPlate_GetParent(embedWindow));
    TPLPane_PointToParent(pane, &x, &y);
    TPLPlate_Move(embedWindow, x, y);
}

void TPWS_ShowEmbedWindow(TPLPlate, void* dc, TPLPlate embedWindow, tova_bool show)
{
    TPLPlate_Show(embedWindow, show);
    TRect visible;
    if (!show || !TPLPane_GetVisiblePart(embedWindow, &visible))
        return;
    TRect saved;
    PWS_SaveClip(embedWindow, dc, &saved);
    PWS_SetClip(embedWindow, dc, &visible);
    TBrowser_EmbedNotifyPaint(TPLPlate_GetBrowser(embedWindow),
                              static_cast<TBrowserPane*>(TPLPane_GetBrowserPane(embedWindow)),
                              uintptr_t(TPLPane_GetEmbed(embedWindow)), &visible, dc);
    PWS_RestoreClip(embedWindow, dc, &saved);
}

void TPWS_ResizeEmbedWindow(TPLPlate, TPLPlate embedWindow, int32_t width, int32_t height)
{
    TOVA_ASSERT(!TPLPlate_IsNative(embedWindow));
    TPLPlate_Resize(embedWindow, width, height);
}

void TPWS_DestroyEmbedWindow(TPLPlate pane, TPLPlate embedWindow)
{
    if (pane)
        TPLPane_RemoveChild(pane, embedWindow);
    TAWSEventListener listener;
    TPLPlate_GetListener(embedWindow, &listener);
    TAWSEventListener_Finalize(&listener);
    TPLPlate_Delete(embedWindow);
}

int32_t TPWS_FocusEmbedWindow(TPLPlate pane, TPLPlate embedWindow)
{
    if (embedWindow)
        return TPLPlate_Focus(embedWindow);
    TPL* pl = TPLPlate_GetPL(pane);
    if (pl && pl->fFocusedCompo && IsEmbedPane(pl->fFocusedCompo))
        (void)TPLPlate_Unfocus(pl->fFocusedCompo);
    return TPLPlate_Focus(pane);
}

// ---- Hit testing ----------------------------------------------------------------------------------------------

void TPWS_HitTest(TAWSEventListener* listener, int32_t x, int32_t y, TPWSHit* out)
{
    std::memset(out, 0, sizeof(*out));
    TPL* pl = TPWS_ContextOfListener(listener);
    if (!pl)
        return;
    bool ownPanes = false;
    const TPLPlate start = StartPane(pl, listener, &ownPanes);
    const TPLPlate capturing = pl->fCapturing;
    const TPLPlate capturingPane =
        !capturing ? kPLPlate_Nil
                   : TPLPlate_GetKind(capturing) == PLATE_KIND_PANE ? capturing : TPLPlate_GetParent(capturing);
    // The capture holder hears the pointer wherever it is; a host's pane of
    // its own has it come from another pane's window in that window's
    // coordinates, moved into its own (or, unable to, left to that pane).
    int32_t dx = 0, dy = 0;
    if (capturing && (!ownPanes || capturingPane == start || OffsetTo(pl, listener, capturingPane, &dx, &dy))) {
        out->fDX = dx;
        out->fDY = dy;
        out->fTargetPane = capturingPane;
        if (capturingPane != capturing)
            out->fComponent = capturing;
        TOVA_ASSERT(TPLPlate_IsClassId(out->fTargetPane, PLATE_CLASSID_PANE));
        out->fToPaneListener = !TPLPane_IsRoot(out->fTargetPane);
    } else {
        if (!start)
            return;
        const TPLPlate target = TPLPane_HitTest(start, x, y);
        TOVA_ASSERT(target);
        if (!target)
            return;
        if (TPLPlate_GetKind(target) == PLATE_KIND_PANE) {
            out->fTargetPane = target;
            out->fToPaneListener = !TPLPane_IsRoot(target);
        } else {
            TOVA_ASSERT(TPLPlate_IsCompo(target));
            out->fTargetPane = TPLPlate_GetParent(target);
            out->fComponent = target;
        }
    }
    TOVA_ASSERT(out->fTargetPane == tova_handle_nil || TPLPlate_IsClassId(out->fTargetPane, PLATE_CLASSID_PANE));
    TOVA_ASSERT(out->fComponent == tova_handle_nil || !TPLPlate_IsClassId(out->fComponent, PLATE_CLASSID_PANE));
}

// ---- Keys --------------------------------------------------------------------------------------------------------

namespace {

constexpr int32_t kKey_Tab = 0x10009;

int32_t DeliverKey(bool press, TAWSEventListener* listener, int32_t key, int32_t character, int32_t modifiers,
                   intptr_t holder)
{
    TPL* pl = TPWS_ContextOfListener(listener);
    const TPLPlate component = pl ? pl->fFocusedCompo : kPLPlate_Nil;
    const bool tabOfText = key == kKey_Tab && TPLPlate_IsClassId(component, PLATE_CLASSID_TEXT);
    if (component && TPWS_IsEditing(component) && !tabOfText) {
        TPLEvent e;
        if (press)
            TPLEvent_InitKey(&e, component, key, character, modifiers, holder);
        else
            TPLEvent_InitKeyRelease(&e, component, key, character, modifiers, holder);
        return TPLEvent_Dispatch(&e);
    }
    TAWSEventListener target = *listener;
    if (component && IsEmbedPane(component))
        TPLPlate_GetListener(component, &target);
    if (press)
        TAWSEventListener_OnKeyPress(&target, key, character, modifiers, reinterpret_cast<void*>(holder));
    else
        TAWSEventListener_OnKeyRelease(&target, key, character, modifiers, reinterpret_cast<void*>(holder));
    return 0;
}

}  // namespace

int32_t TPWS_DeliverKeyPress(TAWSEventListener* listener, int32_t key, int32_t character, int32_t modifiers,
                             intptr_t holder)
{
    return DeliverKey(true, listener, key, character, modifiers, holder);
}

int32_t TPWS_DeliverKeyRelease(TAWSEventListener* listener, int32_t key, int32_t character, int32_t modifiers,
                               intptr_t holder)
{
    return DeliverKey(false, listener, key, character, modifiers, holder);
}

// ---- Pointer -------------------------------------------------------------------------------------------------------

int32_t TPWS_DeliverPointerMove(TAWSEventListener* listener, int32_t x, int32_t y, int32_t modifiers,
                                intptr_t holder)
{
    TPL* pl = TPWS_ContextOfListener(listener);
    if (!pl) {
        // No plates to hit: the page under the pointer still hears it, as it hears keys.
        TAWSEventListener_OnMouseMove(listener, x, y, modifiers, reinterpret_cast<void*>(holder));
        return 0;
    }
    TPWSHit hit;
    TPWS_HitTest(listener, x, y, &hit);
    if (pl->fPointerCursor && pl->fCursor && hit.fTargetPane) {
        if (!TPLPlate_IsShow(pl->fCursor))
            TPL_ShowCursor(pl, tova_true);
        TPL_MoveCursor(pl, x, y);
    }
    if (Enabled(hit.fComponent)) {
        int32_t lx = 0, ly = 0;
        TPLPlate_PointToLocal(hit.fComponent, x + hit.fDX, y + hit.fDY, &lx, &ly);
        if (pl->fPointedCompo != hit.fComponent) {
            TPLEvent e;
            if (const TPLPlate old = pl->fPointedCompo) {
                TPLEvent_InitLeave(&e, old);
                (void)TPLEvent_Dispatch(&e);
            }
            TPLEvent_InitEnter(&e, hit.fComponent);
            (void)TPLEvent_Dispatch(&e);
            TPL_SetPointedCompo(pl, hit.fComponent);
        }
        TPLEvent move;
        TPLEvent_InitMouseMove(&move, hit.fComponent, lx, ly, modifiers, holder);
        return TPLEvent_Dispatch(&move);
    }
    if (!hit.fComponent && pl->fPointedCompo) {
        TPLEvent e;
        TPLEvent_InitLeave(&e, pl->fPointedCompo);
        TPL_SetPointedCompo(pl, kPLPlate_Nil);
        (void)TPLEvent_Dispatch(&e);
    }
    int32_t px = x, py = y;
    TAWSEventListener target = ListenerFor(hit, listener, &px, &py);
    TAWSEventListener_OnMouseMove(&target, px, py, modifiers, reinterpret_cast<void*>(holder));
    if (!hit.fTargetPane)
        return 0;
    TPLEvent e;
    TPLEvent_InitMouseMove(&e, hit.fTargetPane, px, py, modifiers, holder);
    return TPLEvent_Dispatch(&e);
}

namespace {

// The events that a component takes whole or the pane passes to the browser first.
enum class Kind { kDrag, kDown, kUp, kWheel, kClick, kDoubleClick, kContextMenu };

struct Pointer {
    Kind fKind;
    int32_t fX, fY;
    int32_t fA, fB, fC;  // button, modifiers, detail (the wheel's three words)
    intptr_t fHolder;
};

void Build(TPLEvent* e, TPLPlate target, const Pointer& p, int32_t x, int32_t y)
{
    switch (p.fKind) {
    case Kind::kDrag: TPLEvent_InitMouseDrag(e, target, x, y, p.fA, p.fHolder); break;
    case Kind::kDown: TPLEvent_InitMouseDown(e, target, x, y, p.fA, p.fB, p.fC, p.fHolder); break;
    case Kind::kUp: TPLEvent_InitMouseUp(e, target, x, y, p.fA, p.fB, p.fC, p.fHolder); break;
    case Kind::kWheel: TPLEvent_InitHostKind6(e, target, x, y, p.fA, p.fB, p.fC, p.fHolder); break;
    case Kind::kClick: TPLEvent_InitHostKind7(e, target, x, y, p.fA, p.fB, p.fC, p.fHolder); break;
    case Kind::kDoubleClick: TPLEvent_InitHostKind8(e, target, x, y, p.fA, p.fB, p.fHolder); break;
    case Kind::kContextMenu: TPLEvent_InitHostKind9(e, target, x, y, p.fA, p.fB, p.fC, p.fHolder); break;
    }
}

void PassToListener(TAWSEventListener* l, const Pointer& p, int32_t x, int32_t y)
{
    void* user = reinterpret_cast<void*>(p.fHolder);
    switch (p.fKind) {
    case Kind::kDrag: TAWSEventListener_OnMouseDrag(l, x, y, p.fA, user); break;
    case Kind::kDown: TAWSEventListener_OnMouseDown(l, x, y, p.fA, p.fB, p.fC, user); break;
    case Kind::kUp: TAWSEventListener_OnMouseUp(l, x, y, p.fA, p.fB, p.fC, user); break;
    case Kind::kWheel: TAWSEventListener_OnMouseType6(l, x, y, p.fA, p.fB, p.fC, user); break;
    case Kind::kClick: TAWSEventListener_OnMouseType7(l, x, y, p.fA, p.fB, p.fC, user); break;
    case Kind::kDoubleClick: TAWSEventListener_OnMouseDoubleClick(l, x, y, p.fA, p.fB, user); break;
    case Kind::kContextMenu: TAWSEventListener_OnMouseType9(l, x, y, p.fA, p.fB, p.fC, user); break;
    }
}

int32_t DeliverPointer(TAWSEventListener* listener, const Pointer& p)
{
    if (!TPWS_ContextOfListener(listener)) {
        PassToListener(listener, p, p.fX, p.fY);
        return 0;
    }
    TPWSHit hit;
    TPWS_HitTest(listener, p.fX, p.fY, &hit);
    TPLEvent e;
    if (Enabled(hit.fComponent)) {
        int32_t lx = 0, ly = 0;
        TPLPlate_PointToLocal(hit.fComponent, p.fX + hit.fDX, p.fY + hit.fDY, &lx, &ly);
        Build(&e, hit.fComponent, p, lx, ly);
        return TPLEvent_Dispatch(&e);
    }
    int32_t px = p.fX, py = p.fY;
    TAWSEventListener target = ListenerFor(hit, listener, &px, &py);
    PassToListener(&target, p, px, py);
    if (!hit.fTargetPane)
        return 0;
    Build(&e, hit.fTargetPane, p, px, py);
    return TPLEvent_Dispatch(&e);
}

}  // namespace

int32_t TPWS_DeliverPointerDrag(TAWSEventListener* listener, int32_t x, int32_t y, int32_t modifiers, intptr_t holder)
{
    return DeliverPointer(listener, {Kind::kDrag, x, y, modifiers, 0, 0, holder});
}

int32_t TPWS_DeliverPointerDown(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                                int32_t detail, intptr_t holder)
{
    return DeliverPointer(listener, {Kind::kDown, x, y, button, modifiers, detail, holder});
}

int32_t TPWS_DeliverPointerUp(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                              int32_t detail, intptr_t holder)
{
    return DeliverPointer(listener, {Kind::kUp, x, y, button, modifiers, detail, holder});
}

int32_t TPWS_DeliverWheel(TAWSEventListener* listener, int32_t x, int32_t y, int32_t a, int32_t b, int32_t c,
                          intptr_t holder)
{
    return DeliverPointer(listener, {Kind::kWheel, x, y, a, b, c, holder});
}

int32_t TPWS_DeliverClick(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                          int32_t detail, intptr_t holder)
{
    return DeliverPointer(listener, {Kind::kClick, x, y, button, modifiers, detail, holder});
}

int32_t TPWS_DeliverDoubleClick(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                                intptr_t holder)
{
    return DeliverPointer(listener, {Kind::kDoubleClick, x, y, button, modifiers, 2, holder});
}

int32_t TPWS_DeliverContextMenu(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                                int32_t detail, intptr_t holder)
{
    return DeliverPointer(listener, {Kind::kContextMenu, x, y, button, modifiers, detail, holder});
}

void TPWS_DeliverPick(TAWSEventListener* listener) { TAWSEventListener_OnPick(listener); }

void TPWS_DeliverPaint(TAWSEventListener* listener, const TRect* rect, void* user)
{
    TAWSEventListener_OnPaint(listener, rect, user);
}
