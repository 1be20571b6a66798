// Front end: the virtual pointer (its records, key events, steps and acceleration, and the events it sends).
#include "tova/libsk/sk_browser_pointer.h"

#include <climits>
#include <cstring>

#include "tova/libplate/plpws.h"
#include "tova/libsk/sk_browser_plvp.h"
#include "tova/libsk/sk_browser_pointer_geom.h"
#include "tova/libsk/sk_browser_pointer_statefunction.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_winselect.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// Memory tag that TVirtualPointer_New puts in scope before it allocates the heap object.
constexpr uint32_t kMemoryFrom_Pointer = TOVA_MEMFROM_TIDE_WND;
// Held-button value of the pointer. It goes out as the modifiers argument of a down event and
// stays in fButtons while the press lasts, so later moves carry it too.
constexpr int32_t kButton_Down = 16;

// These two variables are used for their addresses, which are unique in the process and so serve
// as local-parameter keys. Their values are not read.
char gBrowserKey;
char gWindowKey;

// The browser's item holds just a pointer to the heap object. The item may be relocated in the
// tree, while the TVirtualPointer keeps its address, so callers can hold on to that but not to the
// item.
struct TVirtualPointerParam {
    TBrowserLocalParamHead fHead;
    TVirtualPointer* fPointer;
};

// The tidy slot of both record kinds. Removing a record frees nothing; the heap object belongs to
// TVirtualPointer_Delete, or to TVirtualPointer_New while it is still failing.
void TidyNothing(void*) {}

// The line is passed in so that helpers such as Load report the place of their caller. Code after
// a call still has to cope with the failed condition.
void Assert(const char* expression, int32_t line) { tovaDebugAssertFailPeer(expression, __FILE__, line, nullptr, nullptr); }

// Gives nil for a null browser as well as for a browser that has no pointer, so callers need one
// test for both.
tova_pix BrowserParam(TBrowser* browser)
{
    return browser ? TBrowser_FindLocalParam(browser, uintptr_t(&gBrowserKey), TBrowser_LocalParamRoot(browser))
                   : tova_pix_nil;
}

// The record hangs on the window's own tree item, which is how one key can serve all windows of
// the browser.
tova_pix WindowParam(TVirtualPointer* pointer, TBrowserWindow* window)
{
    return pointer && window ? TBrowser_FindLocalParam(pointer->fBrowser, uintptr_t(&gWindowKey), window->fTreeItem)
                             : tova_pix_nil;
}

// The window's record is a relocatable item: it is read whole, changed and
// written back, never held across a call that may allocate (every event the
// pointer sends may).
bool Load(TVirtualPointer* pointer, TBrowserWindow* window, TVirtualPointerWindow* out, int32_t line)
{
    // For callers that rely on the record being there: a missing one is asserted with the caller's
    // line, and the output is left untouched. TVirtualPointer_WindowRecord is the quiet
    // counterpart.
    const tova_pix pix = WindowParam(pointer, window);
    if (!pix) {
        Assert("tova_pix_nil != param_pix", line);
        return false;
    }
    *out = TTree_ReadItem<TVirtualPointerWindow>(TBrowser_ItemTree(pointer->fBrowser), pix);
    return true;
}

// Looks the item up again instead of reusing the place Load found, since the item may have moved
// in between. If the record has gone, the write is dropped without a report.
void Store(TVirtualPointer* pointer, TBrowserWindow* window, const TVirtualPointerWindow& record)
{
    if (const tova_pix pix = WindowParam(pointer, window))
        TTree_WriteItem(TBrowser_ItemTree(pointer->fBrowser), pix, record);
}

// Load, change and store in one go. The change works on a local copy that is written back whole,
// so it must not call anything that writes the same record: that write would be lost.
template <typename Change>
void Update(TVirtualPointer* pointer, TBrowserWindow* window, int32_t line, Change change)
{
    TVirtualPointerWindow record;
    if (!Load(pointer, window, &record, line))
        return;
    change(record);
    Store(pointer, window, record);
}

// Groups 1 to 3 of the state table are modes of the same number. Other groups count as mode 0, so
// group 4 gives 0.
int32_t ModeOfGroup(int32_t group) { return group >= 1 && group <= 3 ? group : 0; }

// The mode is not kept in the window's record. It is derived from the state machine at every call,
// so it changes as soon as a transition does.
int32_t CurrentMode(TVirtualPointer* pointer, TBrowserWindow* window)
{
    return ModeOfGroup(VPState_Group(pointer, window));
}

// A 32-bit tick count that wraps round. Times taken from it are compared by unsigned subtraction,
// not by which is larger.
uint32_t Now() { return tovaGetTickCountPeer(); }

// A muted drag keeps the page editor's events from the router.
int32_t MutedEventHook(void*, TPageEventBag*, TPageEvent*, uintptr_t, uintptr_t) { return 1; }

// The pointer's events go to the pane under the arrow in its own
// coordinates: frames are host panes of their own here, not plates of the
// root pane that the toolkit would hit-test. While the window's toolkit
// context holds plates the router takes them as it takes the host's mouse;
// a context without plates (the host draws the window) could not pass them
// on, and they go to the pane's listener, as the host's own mouse does.
enum class Send { kMove, kDown, kUp, kClick, kDoubleClick, kContextMenu };

// Used when the pane has no toolkit context. The detail, which is the click count, has no place in
// the move and double-click calls and is dropped there.
void SendToListener(TAWSEventListener* l, Send kind, int32_t x, int32_t y, int32_t modifiers, int32_t detail)
{
    switch (kind) {
    case Send::kMove: TAWSEventListener_OnMouseMove(l, x, y, modifiers, nullptr); break;
    case Send::kDown: TAWSEventListener_OnMouseDown(l, x, y, 0, modifiers, detail, nullptr); break;
    case Send::kUp: TAWSEventListener_OnMouseUp(l, x, y, 0, modifiers, detail, nullptr); break;
    case Send::kClick: TAWSEventListener_OnMouseType7(l, x, y, 0, modifiers, detail, nullptr); break;
    case Send::kDoubleClick: TAWSEventListener_OnMouseDoubleClick(l, x, y, 0, modifiers, nullptr); break;
    case Send::kContextMenu: TAWSEventListener_OnMouseType9(l, x, y, 0, modifiers, detail, nullptr); break;
    }
}

// Mirrors SendToListener case by case, so a new kind has to be added to both. The router's results
// are ignored: the pointer goes on the same way whether or not the page handled the event.
void SendToRouter(TUIEventHandler* router, TAWSEventListener* l, Send kind, int32_t x, int32_t y, int32_t modifiers,
                  int32_t detail)
{
    switch (kind) {
    case Send::kMove: (void)TUIEventHandler_PointerMove(router, l, x, y, modifiers); break;
    case Send::kDown: (void)TUIEventHandler_PointerDown(router, l, x, y, 0, modifiers, detail); break;
    case Send::kUp: (void)TUIEventHandler_PointerUp(router, l, x, y, 0, modifiers, detail); break;
    case Send::kClick: (void)TUIEventHandler_Click(router, l, x, y, 0, modifiers, detail); break;
    case Send::kDoubleClick: (void)TUIEventHandler_DoubleClick(router, l, x, y, 0, modifiers); break;
    case Send::kContextMenu: (void)TUIEventHandler_ContextMenu(router, l, x, y, 0, modifiers, detail); break;
    }
}

// Sends one event at the stored position, so a caller that moves the pointer must store the new
// position first. Without a router nothing is sent, not even by the listener path.
void SendEvent(TVirtualPointer* pointer, TBrowserWindow* window, Send kind, int32_t modifiers, int32_t detail)
{
    TUIEventHandler* router = pointer->fUIEventHandler;
    int32_t x = 0, y = 0;
    if (!router || !TVirtualPointer_Position(pointer, window, &x, &y, nullptr, nullptr))
        return;
    // On entry x and y are window coordinates; the call replaces them with the pane's own. The
    // result is ignored because the null test on the pane below decides.
    TBrowserPane* pane = nullptr;
    (void)iTVirtualPointer_PaneAt(pointer, window, &pane, &x, &y);
    TAWSEventListener listener{};
    if (!pane || !TAWSPaneEventListener_Initialize(&listener, pane))
        return;
    if (TPWS_ContextOfListener(&listener))
        SendToRouter(router, &listener, kind, x, y, modifiers, detail);
    else
        SendToListener(&listener, kind, x, y, modifiers, detail);
    // Pairs with the successful initialize above. The early return is taken when there is no pane
    // or the initialize failed, so there is nothing to finalize on that path.
    TAWSEventListener_Finalize(&listener);
}

// Changes the stored state without sending an event or notifying the host. The next
// NotifyIfChanged picks up the difference.
void SetButtons(TVirtualPointer* pointer, TBrowserWindow* window, int32_t buttons)
{
    Update(pointer, window, __LINE__, [&](TVirtualPointerWindow& r) { r.fButtons = buttons; });
}

// Sends one down, up and click whose detail is the count; it does not repeat them. A count of 3 is
// thus three events with detail 3. The host is notified first so that its cursor is up to date
// before the page reacts, and fButtons is left alone because the press is over on return.
void ClickSeries(TVirtualPointer* pointer, TBrowserWindow* window, int32_t count)
{
    iTVirtualPointer_NotifyIfChanged(pointer, window);
    SendEvent(pointer, window, Send::kDown, kButton_Down, count);
    SendEvent(pointer, window, Send::kUp, 0, count);
    SendEvent(pointer, window, Send::kClick, 0, count);
}

// The release classification: [text selected][quick][in place].
constexpr int32_t kReleaseEvents[2][2][2] = {{{4, 3}, {2, 1}}, {{8, 7}, {6, 5}}};

// Classifies the release of the select key into events 1 to 8. It also records the release time,
// so it may run just once per release: a second call would measure against the first and come out
// as quick. Without a record it returns 18, which HandleUIEvent treats as a key that is not the
// pointer's.
int32_t ReleaseEvent(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointerWindow r;
    if (!Load(pointer, window, &r, __LINE__))
        return 18;
    const uint32_t now = Now();
    const uint32_t previous = r.fLastReleaseTime;
    r.fLastReleaseTime = now;
    // Written back before the selection is queried, so no copy of the record is waiting to be
    // stored across that call.
    Store(pointer, window, r);
    const int32_t selected = TBrowser_WindowIsTextSelected(pointer->fBrowser, window) ? 1 : 0;
    // Measures from the previous release to this one, not from press to release. The unsigned
    // difference survives the wrap of the tick count: previous 0xFFFFFFF0 and now 100 give 116 ms,
    // which is quick at the default 500.
    const int32_t quick = now - previous < uint32_t(pointer->fParams.fClickInterval) ? 1 : 0;
    // Distance from the press point, compared squared to avoid a root and in 64 bits so that
    // far-apart coordinates cannot overflow. The limit itself is outside: with a slop of 10, an
    // offset of (6, 8) gives 100 < 100 and counts as moved, while (6, 7) gives 85 and counts as in
    // place.
    const int64_t dx = int64_t(r.fX) - r.fPressX, dy = int64_t(r.fY) - r.fPressY;
    const int64_t slop = pointer->fParams.fClickSlop;
    const int32_t near = dx * dx + dy * dy < slop * slop ? 1 : 0;
    return kReleaseEvents[selected][quick][near];
}

// Translates a key into a state-machine event: 0 for the select key going down, 1 to 8 for its
// release, 10 to 13 for arrow keys down and the same plus 4 for their release. Event 9 is missing
// here because it belongs to the timer, and 18 means the key is not handled.
int32_t KeyEvent(TVirtualPointer* pointer, TBrowserWindow* window, bool down, int32_t key)
{
    switch (key) {
    case 0x1000A: return down ? 0 : ReleaseEvent(pointer, window);
    case 0x10026: return down ? 10 : 14;
    case 0x10028: return down ? 11 : 15;
    case 0x10027: return down ? 12 : 16;
    case 0x10025: return down ? 13 : 17;
    default: return 18;
    }
}

// Common path of keys and timer. The state machine moves to its new state before the action runs,
// so an action that asks for the current mode sees the new one.
void Dispatch(TVirtualPointer* pointer, TBrowserWindow* window, int32_t event)
{
    TVPStateAction action = nullptr;
    VPState_Transition(pointer, window, event, &action);
    // An event without an action leaves a running timer as it is.
    if (!action)
        return;
    // The old timer is cancelled before the action, not after it, because the action may start a
    // timer of its own that must survive.
    iTVirtualPointer_SetTimer(pointer, window, kVirtualPointer_NoTimer);
    action(pointer, window);
}

// Shared body of both window classes' init procedures: it attaches a fresh record to the window,
// then calls the procedure that was installed before. The chained procedure comes last so that it
// already finds the record.
tova_bool InitWindow(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser, void* hostWindow,
                     void* frame, void* pane, const TBrowserWindow* parent, int32_t device, bool viewer)
{
    TVirtualPointer* pointer = TBrowser_VirtualPointer(browser);
    if (!pointer)
        return tova_true;
    TVirtualPointerWindow record{};
    record.fKey = uintptr_t(&gWindowKey);
    record.fTidy = TidyNothing;
    // With both shapes at -2 and the rest zero, the new record equals its own last report.
    // NotifyIfChanged therefore stays quiet until the position, buttons, shape or mode differ from
    // that.
    record.fContextShape = -2;
    record.fNotifiedShape = -2;
    // A window without a record would trip the assertion in Load at every use, so its
    // initialization fails here, before the earlier procedure has run.
    if (!TBrowser_SetLocalParam(browser, &record, int32_t(sizeof(record)), window->fTreeItem))
        return tova_false;
    const TBrowserWindowInitProc next = viewer ? pointer->fSavedViewerWindowInitProc : pointer->fSavedBrowserWindowInitProc;
    return next ? next(window, klass, browser, hostWindow, frame, pane, parent, device) : tova_true;
}

// The timer is cancelled first, while the window still exists, so that it cannot fire for a window
// that the chained procedure has torn down.
void TidyWindow(TBrowserWindow* window, bool viewer)
{
    TVirtualPointer* pointer = TBrowser_VirtualPointer(TBrowserWindow_Browser(window));
    if (!pointer)
        return;
    iTVirtualPointer_SetTimer(pointer, window, kVirtualPointer_NoTimer);
    if (const TBrowserWindowTidyProc next = viewer ? pointer->fSavedViewerWindowTidyProc : pointer->fSavedBrowserWindowTidyProc)
        next(window);
}

// The class slots the pointer owns, with the assertion each one's removal reports.
struct TClassSlot {
    const char* fMessage;
    // True for the init procedure of the class, false for its tidy procedure.
    bool fInit;
    bool fViewer;
};
// Has to match the four replacements in TVirtualPointer_New. A slot replaced there but missing
// here would keep pointing at the pointer's procedure after the delete.
constexpr TClassSlot kClassSlots[] = {
    {"TBrowserWindow_VirtualPointer_InitProc == browser->fBrowserWindowClass.fInitProc", true, false},
    {"TBrowserWindow_VirtualPointer_TidyProc == browser->fBrowserWindowClass.fTidyProc", false, false},
    {"ViewerWindow_VirtualPointer_InitProc == browser->fViewerWindowClass.fBase.fInitProc", true, true},
    {"ViewerWindow_VirtualPointer_TidyProc == browser->fViewerWindowClass.fBase.fTidyProc", false, true},
};

}  // namespace

// ---- Settings ---------------------------------------------------------------------------------------

namespace {

// Speed of the first stage for a level, in pixels per second. The three formulas meet at their
// borders: level 5 gives 300 / 2 = 150 and level 20 gives 600 / 3 = 200, so a higher level is not
// slower than a lower one.
int32_t BaseSpeed(int32_t level)
{
    // Not a valid level. It is asserted, and 100 is used, the same as level 1 gives: (25 + 175) /
    // 2.
    if (level <= 0) {
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr);
        return 100;
    }
    if (level <= 5)
        return (25 * level + 175) / 2;
    if (level <= 20)
        return (10 * level + 400) / 3;
    return 10 * level;
}

}  // namespace

// Times are in milliseconds and sizes in pixels. The zero fill comes first so that fields not
// named below have a defined value.
void TVirtualPointerParams_SetDefaults(TVirtualPointerParams* p)
{
    std::memset(p, 0, sizeof(*p));
    p->fStateTable = 1;
    p->fClickInterval = 500;
    p->fIdleDelay = 1000;
    p->fLongPressDelay = 800;
    p->fClickSlop = 10;
    p->fEdgeDivisor = 5;
    p->fFirstRepeatDelay = 50;
    p->fRepeatStartDelay = 80;
    p->fRepeatDelay = 60;
    // Six pairs, one for each snap kind, with the half height before the half width, the order
    // TVirtualPointer_SetSnapSize writes. Kind 4, for example, is 2 high and 60 wide.
    constexpr int32_t kSnap[12] = {15, 20, 2, 20, 10, 10, 20, 25, 2, 60, 15, 15};
    std::memcpy(p->fSnapSize, kSnap, sizeof(kSnap));
    p->fTallTarget = 60;
    p->fTallTargetOffset = 10;
    p->fSnapSizeFree = 100;
    p->fFrameMode = 0;
    // Has to come after fRepeatDelay is set, because the largest step is computed from it; before
    // that it would come out as 0.
    TVirtualPointerParams_SetSpeed(p, 5, 240, 100);
}

// Fills the four speed stages and the step limits from a level, a width and a percentage. The
// defaults (5, 240, 100) give top = 100 * 1500 * 240 / 24000 = 1500 and base = 150, hence speeds
// of 150, 300, 900 and 1500.
void TVirtualPointerParams_SetSpeed(TVirtualPointerParams* p, int32_t level, int32_t width, int32_t percentage)
{
    const int32_t top = int32_t(int64_t(percentage) * 1500 * width / 24000);
    // The level is also the length of a single step that is not accelerated.
    p->fStep = level;
    const int32_t base = BaseSpeed(level);
    p->fSpeed[0] = base;
    p->fSpeed[1] = 2 * base;
    // Three quarters of the way's length from the second speed to the top: (1500 - 300) * 3 / 4 =
    // 900. If the top is not above the second speed the difference would be zero or negative, so
    // the top is used instead.
    p->fSpeed[2] = top - p->fSpeed[1] > 0 ? (top - p->fSpeed[1]) * 3 / 4 : top;
    p->fSpeed[3] = top;
    // End of each stage, counted from the start of the move. The last stage is left open with
    // INT_MAX.
    p->fSpeedTime[0] = 600;
    p->fSpeedTime[1] = 1500;
    p->fSpeedTime[2] = 2000;
    p->fSpeedTime[3] = INT_MAX;
    // Two repeat intervals at top speed: 1500 * 60 / 1000 = 90, doubled to 180. This limits the
    // jump after a delayed timer. The value is fixed here, so a later change of fRepeatDelay needs
    // another call to take effect.
    p->fMaxStep = (top * p->fRepeatDelay / 1000) * 2;
}

// ---- Lifecycle --------------------------------------------------------------------------------------

tova_bool TVirtualPointer_New(TBrowser* browser)
{
    // Creates the pointer for a browser and hooks it into both window classes. Window records are
    // made by the hooked init procedures, so this has to run before the windows that are to have a
    // pointer are initialized.
    if (!browser)
        return tova_false;
    TovaMemoryFromScope from(kMemoryFrom_Pointer);
    auto* pointer = static_cast<TVirtualPointer*>(tova_std_memory_alloc(sizeof(TVirtualPointer)));
    if (!pointer)
        return tova_false;
    std::memset(pointer, 0, sizeof(*pointer));
    pointer->fBrowser = browser;
    TVirtualPointerParams_SetDefaults(&pointer->fParams);
    // The record is copied into the browser's tree from this local, but the heap object it names
    // stays where it is.
    const TVirtualPointerParam param{{uintptr_t(&gBrowserKey), TidyNothing}, pointer};
    if (!TBrowser_SetLocalParam(browser, &param, int32_t(sizeof(param)), TBrowser_LocalParamRoot(browser))) {
        tova_std_memory_free(pointer);
        return tova_false;
    }
    if (!VPState_Install(browser)) {
        // The freed record must not stay reachable through the browser.
        TBrowser_RemoveLocalParam(browser, BrowserParam(browser));
        tova_std_memory_free(pointer);
        return tova_false;
    }
    // The classes are changed last, after everything that can fail. A failed call therefore leaves
    // both classes as they were and has no hooks to undo.
    TBrowserWindowClass& windows = browser->fBrowserWindowClass;
    TBrowserWindowClass& viewers = browser->fViewerWindowClass;
    pointer->fSavedBrowserWindowInitProc = windows.fInitProc;
    windows.fInitProc = TBrowserWindow_VirtualPointer_InitProc;
    pointer->fSavedBrowserWindowTidyProc = windows.fTidyProc;
    windows.fTidyProc = TBrowserWindow_VirtualPointer_TidyProc;
    pointer->fSavedViewerWindowInitProc = viewers.fInitProc;
    viewers.fInitProc = ViewerWindow_VirtualPointer_InitProc;
    pointer->fSavedViewerWindowTidyProc = viewers.fTidyProc;
    viewers.fTidyProc = ViewerWindow_VirtualPointer_TidyProc;
    return tova_true;
}

// Undoes TVirtualPointer_New; a browser without a pointer is left alone quietly. The class
// procedures go back first, because the ones installed here look up the object that is freed at
// the end.
void TVirtualPointer_Delete(TBrowser* browser)
{
    const tova_pix pix = BrowserParam(browser);
    if (!pix)
        return;
    TVirtualPointer* pointer = TTree_ReadItem<TVirtualPointerParam>(TBrowser_ItemTree(browser), pix).fPointer;
    for (const TClassSlot& slot : kClassSlots) {
        TBrowserWindowClass& klass = slot.fViewer ? browser->fViewerWindowClass : browser->fBrowserWindowClass;
        if (slot.fInit) {
            const TBrowserWindowInitProc mine =
                slot.fViewer ? ViewerWindow_VirtualPointer_InitProc : TBrowserWindow_VirtualPointer_InitProc;
            // Another procedure was hooked in later and not removed. This is reported, but the
            // saved procedure is put back all the same, so later hooks must be taken out before
            // this call.
            if (klass.fInitProc != mine)
                Assert(slot.fMessage, __LINE__);
            klass.fInitProc = slot.fViewer ? pointer->fSavedViewerWindowInitProc : pointer->fSavedBrowserWindowInitProc;
        } else {
            const TBrowserWindowTidyProc mine =
                slot.fViewer ? ViewerWindow_VirtualPointer_TidyProc : TBrowserWindow_VirtualPointer_TidyProc;
            if (klass.fTidyProc != mine)
                Assert(slot.fMessage, __LINE__);
            klass.fTidyProc = slot.fViewer ? pointer->fSavedViewerWindowTidyProc : pointer->fSavedBrowserWindowTidyProc;
        }
    }
    VPState_Uninstall(browser);
    // The record goes before the object is freed, so that a lookup cannot return freed memory. Its
    // tidy procedure does nothing, which leaves the free below as the single one.
    TBrowser_RemoveLocalParam(browser, BrowserParam(browser));
    tova_std_memory_free(pointer);
}

// Asserts when the browser has no pointer, so it is meant for callers that expect one and is not a
// quiet way to ask. The object remains owned by the browser's record.
TVirtualPointer* TBrowser_VirtualPointer(TBrowser* browser)
{
    const tova_pix pix = BrowserParam(browser);
    if (!pix) {
        Assert("tova_pix_nil != pix", __LINE__);
        return nullptr;
    }
    return TTree_ReadItem<TVirtualPointerParam>(TBrowser_ItemTree(browser), pix).fPointer;
}

// ---- Configuration ----------------------------------------------------------------------------------

void TVirtualPointer_SetUIEventHandler(TVirtualPointer* pointer, TUIEventHandler* handler)
{
    pointer->fUIEventHandler = handler;
}
TUIEventHandler* TVirtualPointer_UIEventHandler(TVirtualPointer* pointer) { return pointer->fUIEventHandler; }
// Optional. iTVirtualPointer_Notify calls it after the record has been stored, and with null it
// just keeps the record up to date.
void TVirtualPointer_SetNotifyProc(TVirtualPointer* pointer, TVirtualPointerNotifyProc proc)
{
    pointer->fNotifyProc = proc;
}
void TVirtualPointer_SetPaneRectProc(TVirtualPointer* pointer, TVirtualPointerPaneRectProc proc)
{
    pointer->fPaneRectProc = proc;
}
void TVirtualPointer_SetPaneCheckProc(TVirtualPointer* pointer, TVirtualPointerPaneCheckProc proc)
{
    pointer->fPaneCheckProc = proc;
}
// The host supplies the timer. The procedure gets a delay to start one, or kVirtualPointer_NoTimer
// to cancel it, together with the user value; TVirtualPointer_HandleTimer is the way back in when
// the time is up.
void TVirtualPointer_SetTimerProc(TVirtualPointer* pointer, TVirtualPointerTimerProc proc, uintptr_t user)
{
    pointer->fTimerProc = proc;
    pointer->fTimerUser = user;
}
void TVirtualPointer_GetParams(TVirtualPointer* pointer, TVirtualPointerParams* out) { *out = pointer->fParams; }
// Replaces the whole set without checks and without recomputing derived values such as fMaxStep,
// so they have to be consistent already. Changing a few fields is best done on a copy from
// TVirtualPointer_GetParams.
void TVirtualPointer_SetParams(TVirtualPointer* pointer, const TVirtualPointerParams* params)
{
    pointer->fParams = *params;
}

void TVirtualPointer_SetSnapSize(TVirtualPointer* pointer, int32_t kind, int32_t halfWidth, int32_t halfHeight)
{
    // Six kinds exist, so the highest index written is 11. Bad input leaves a trace line and keeps
    // the old sizes.
    if (kind < 0 || kind > 5 || halfWidth < 1 || halfHeight < 1) {
        tovaDebugPrintfPeer("[Trace] %s:%d", __FILE__, __LINE__);
        return;
    }
    // The arguments come width first, the table is height first: kind 3 stores its half height at
    // index 6 and its half width at 7.
    pointer->fParams.fSnapSize[2 * kind] = halfHeight;
    pointer->fParams.fSnapSize[2 * kind + 1] = halfWidth;
}

void TVirtualPointer_SetFreeSnapSize(TVirtualPointer* pointer, int32_t size) { pointer->fParams.fSnapSizeFree = size; }
void TVirtualPointer_SetFrameMode(TVirtualPointer* pointer, int32_t mode) { pointer->fParams.fFrameMode = mode; }
// INT_MAX switches the idle wait off; TVirtualPointer_HasIdleDelay and
// iTVirtualPointer_ShouldWaitIdle both test for it.
void TVirtualPointer_SetIdleDelay(TVirtualPointer* pointer, int32_t ms) { pointer->fParams.fIdleDelay = ms; }
tova_bool TVirtualPointer_HasIdleDelay(TVirtualPointer* pointer)
{
    return pointer->fParams.fIdleDelay != INT_MAX ? tova_true : tova_false;
}

// Zero or negative arguments select the defaults, level 5 and 100 percent, so the assertion in
// BaseSpeed is not reached from here.
void TVirtualPointer_SetSpeed(TVirtualPointer* pointer, int32_t level, int32_t percentage)
{
    TVirtualPointerParams_SetSpeed(&pointer->fParams, level <= 0 ? 5 : level, 240, percentage <= 0 ? 100 : percentage);
}

void TVirtualPointer_SetPressType(TVirtualPointer* pointer, TBrowserWindow* window, int32_t type)
{
    Update(pointer, window, __LINE__, [&](TVirtualPointerWindow& r) { r.fPressType = type; });
}

// ---- Per window -------------------------------------------------------------------------------------

tova_bool TVirtualPointer_Position(TVirtualPointer* pointer, TBrowserWindow* window, int32_t* outX, int32_t* outY,
                                   int32_t* outButtons, int32_t* outMode)
{
    // The outputs are optional, and none of them is written when the window has no record. The
    // mode comes from the state machine, the rest from the record.
    TVirtualPointerWindow r;
    if (!Load(pointer, window, &r, __LINE__))
        return tova_false;
    if (outX)
        *outX = r.fX;
    if (outY)
        *outY = r.fY;
    if (outButtons)
        *outButtons = r.fButtons;
    if (outMode)
        *outMode = CurrentMode(pointer, window);
    return tova_true;
}

// Stores the position and nothing more: no bounds check, no notification and no event.
// TVirtualPointer_MoveTo is the call that also tells the host and the page.
tova_bool TVirtualPointer_SetPosition(TVirtualPointer* pointer, TBrowserWindow* window, int32_t x, int32_t y)
{
    TVirtualPointerWindow r;
    if (!Load(pointer, window, &r, __LINE__))
        return tova_false;
    r.fX = x;
    r.fY = y;
    Store(pointer, window, r);
    return tova_true;
}

// Same read as Load but without the assertion, for callers to whom a window without a record is a
// normal case.
tova_bool TVirtualPointer_WindowRecord(TVirtualPointer* pointer, TBrowserWindow* window, TVirtualPointerWindow* out)
{
    const tova_pix pix = WindowParam(pointer, window);
    if (!pix)
        return tova_false;
    *out = TTree_ReadItem<TVirtualPointerWindow>(TBrowser_ItemTree(pointer->fBrowser), pix);
    return tova_true;
}

// ---- Entry points -----------------------------------------------------------------------------------

int32_t TVirtualPointer_HandleUIEvent(TVirtualPointer* pointer, TUIEvent* event)
{
    // Returns 0 when the pointer has taken the key and 1 when it is left to others.
    if (event->fBrowser != pointer->fBrowser)
        Assert("browser == self->fBrowser", __LINE__);
    if (event->fKind != kUIEvent_KeyDown && event->fKind != kUIEvent_KeyUp) {
        Assert("tova_false", __LINE__);
        return 1;
    }
    TBrowserWindow* window = event->fWindow;
    const bool down = event->fKind == kUIEvent_KeyDown;
    // The press point has to be kept before the event is dispatched, as the release is later
    // judged by its distance from here. It is stored at once because the action below loads the
    // record for itself.
    if (down && event->fKey == 0x1000A) {
        TVirtualPointerWindow r;
        if (!Load(pointer, window, &r, __LINE__))
            return 0;
        r.fPressX = r.fX;
        r.fPressY = r.fY;
        Store(pointer, window, r);
    }
    const int32_t pointerEvent = KeyEvent(pointer, window, down, event->fKey);
    if (pointerEvent == 18)
        return 1;
    // The key counts as taken even if the current state has no action for it, so it does not reach
    // the page halfway through a gesture.
    Dispatch(pointer, window, pointerEvent);
    return 0;
}

// The timer is just another event, 9, for the state machine; what it means depends on the state
// the window is in.
void TVirtualPointer_HandleTimer(TVirtualPointer* pointer, TBrowserWindow* window) { Dispatch(pointer, window, 9); }

// Brings a window back to rest: no timer, held button, move or drag, and the state machine at its
// start. The position and the press type are kept.
void TVirtualPointer_Reset(TVirtualPointer* pointer, TBrowserWindow* window)
{
    iTVirtualPointer_SetTimer(pointer, window, kVirtualPointer_NoTimer);
    TVirtualPointerWindow r;
    if (!TVirtualPointer_WindowRecord(pointer, window, &r))
        return;
    // The saved hook is not cleared with the other fields, since
    // iTVirtualPointer_UnmuteEditorEvents still needs it to restore the browser's hook.
    const bool muted = r.fSavedEditorEventProc != 0;
    r.fPressX = r.fX;
    r.fPressY = r.fY;
    r.fLastReleaseTime = 0;
    r.fButtons = 0;
    r.fMoveStartTime = 0;
    r.fMoveElapsed = 0;
    r.fDirection = 0;
    r.fRepeating = 0;
    r.fContextShape = -2;
    r.fDragType = 0;
    // Stored before the unmute, which loads and writes its own copy. Storing this one afterwards
    // would bring the saved hook back and leave the window looking muted.
    Store(pointer, window, r);
    if (muted)
        iTVirtualPointer_UnmuteEditorEvents(pointer, window);
    VPState_Reset(pointer, window);
    iTVirtualPointer_Notify(pointer, window, 0, -2, 0);
}

// Puts the pointer on the centre of the focused target. The rectangle is in page coordinates, so x
// 10 and width 25 give 10 + 12 = 22, which is then converted to the window's coordinates. Returns
// false when nothing is focused.
tova_bool TVirtualPointer_MoveToFocus(TVirtualPointer* pointer, TBrowserWindow* window)
{
    if (!pointer || !window)
        return tova_false;
    TBrowserPane* pane = iTVirtualPointer_CurrentPane(window);
    const TPageFocusTarget* target = TBrowserPane_FocusedTarget(pane);
    if (!target)
        return tova_false;
    int32_t x = target->fRect.fX + target->fRect.fWidth / 2;
    int32_t y = target->fRect.fY + target->fRect.fHeight / 2;
    iTVirtualPointer_FromPage(pointer, pane, &x, &y);
    TVirtualPointer_MoveTo(pointer, window, x, y);
    return tova_true;
}

// True means that the focus really changed. False covers nothing clickable nearby, a refused
// focus, and a target that already has it.
tova_bool TVirtualPointer_FocusUnderPointer(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TBrowserPane* pane = nullptr;
    TPageFocusTarget* target = nullptr;
    if (!pointer || !window || !iTVirtualPointer_FindNearClickable(pointer, window, &pane, &target))
        return tova_false;
    // Both pane and target must match. If the target is remembered by a pane that is not the
    // focused one, the focus still has to move.
    if (TBrowserWindow_FocusedPane(window) == pane && TBrowserPane_FocusedTarget(pane) == target)
        return tova_false;
    return TBrowser_SetFocus(pointer->fBrowser, window, pane, target, 0, 0) ? tova_true : tova_false;
}

void TVirtualPointer_Indicators(TVirtualPointer* pointer, TBrowserWindow* window, uint32_t* outBits)
{
    *outBits = 0;
    TVirtualPointerWindow r;
    TBrowserPane* pane = window ? iTVirtualPointer_CurrentPane(window) : nullptr;
    if (!pane || !TVirtualPointer_WindowRecord(pointer, window, &r))
        return;
    // Two conversions start from the same window position: page coordinates for the edge tests
    // here, and the pane's own coordinates for the element query further down.
    int32_t x = r.fX, y = r.fY;
    iTVirtualPointer_ToPage(pointer, pane, &x, &y);
    int32_t width = 0, height = 0;
    iTVirtualPointer_PageExtent(pointer, pane, &width, &height);
    uint32_t bits = 0;
    // One bit for each side on which the page goes on beyond the pointer. On a page 800 high, y =
    // 799 gives 800 < 800, so the bit for below is off; y = 0 turns off the one for above.
    bits |= y > 0 ? 0x02u : 0u;
    bits |= y + 1 < height ? 0x08u : 0u;
    bits |= x > 0 ? 0x01u : 0u;
    bits |= x + 1 < width ? 0x04u : 0u;
    int32_t px = r.fX, py = r.fY;
    iTVirtualPointer_ToPane(pointer, pane, &px, &py);
    TPageElementInfo info{};
    if (TBrowser_PanePageElementInfo(pointer->fBrowser, pane, px, py, &info)) {
        const uint32_t kind = info.fFlags & kPageElementInfo_KindMask;
        // A box or an input field sets the bit below only if its focus target takes part; embeds,
        // frames and links do so without that test.
        const bool linked = info.fTarget && TPageFocusTarget_Participates(info.fTarget);
        if (kind == kPageElementInfo_Embed || kind == kPageElementInfo_Frame || (kind == kPageElementInfo_Box && linked) ||
            (kind == kPageElementInfo_Input && linked) || (info.fFlags & (kPageElementInfo_Link | kPageElementInfo_LinkMade)))
            bits |= 0x10;
        // The query filled the info, so it has to be tidied here; after a failed query this is
        // skipped.
        TPageElementInfo_Tidy(&info);
    }
    *outBits = bits;
}

// Picks the shape in order of priority: mode 1 has a fixed one, then an input field under the
// pointer decides, and last comes the shape that TVirtualPointer_MoveTo stored. It is computed
// anew at each call, so it can change while the pointer stands still.
int32_t TVirtualPointer_Shape(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointerWindow r;
    if (!TVirtualPointer_WindowRecord(pointer, window, &r))
        return -2;
    const int32_t mode = CurrentMode(pointer, window);
    if (mode == 1)
        return 36;
    int32_t kind = 0;
    if (iTVirtualPointer_InputKindAt(pointer, window, r.fX, r.fY, &kind)) {
        switch (kind) {
        case 0:
        case 1:
        case 10: return 44;
        case 7:
        case 12:
        case 13:
        case 14: return 0;
        default: return 2;
        }
    }
    return r.fContextShape;
}

// ---- Moving -----------------------------------------------------------------------------------------

int32_t iTVirtualPointer_DirectionCode(uint32_t flags)
{
    const bool up = flags & kVPDir_Up, down = flags & kVPDir_Down;
    const bool left = flags & kVPDir_Left, right = flags & kVPDir_Right;
    if (up)
        return right ? kVPCode_UpRight : left ? kVPCode_UpLeft : kVPCode_Up;
    if (down)
        return right ? kVPCode_DownRight : left ? kVPCode_DownLeft : kVPCode_Down;
    if (left)
        return kVPCode_Left;
    if (right)
        return kVPCode_Right;
    if (flags != 0)
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr);
    return kVPCode_None;
}

// Length of the next step. Before repeating starts it is the fixed fStep; afterwards it is speed
// times the time since the last marked step, so the pace does not depend on how punctual the timer
// is.
int32_t iTVirtualPointer_StepLength(TVirtualPointer* pointer, TBrowserWindow* window, tova_bool* outAccelerated)
{
    *outAccelerated = tova_false;
    TVirtualPointerWindow r;
    if (!TVirtualPointer_WindowRecord(pointer, window, &r) || !r.fRepeating)
        return pointer->fParams.fStep;
    const TVirtualPointerParams& p = pointer->fParams;
    const int64_t held = int64_t(uint32_t(Now() - r.fMoveStartTime));
    int32_t i = 0;
    // Finds the stage for the time held. With the default times, 700 ms is past 600 but not 1500,
    // so stage 1 applies. An INT_MAX speed also ends the search, and the limit below then sets the
    // step.
    while (i < TOVA_VP_CURSOR_SPEED_CHANGE_STEP && p.fSpeed[i] != INT_MAX && held >= p.fSpeedTime[i])
        ++i;
    if (i >= TOVA_VP_CURSOR_SPEED_CHANGE_STEP) {
        tovaDebugAssertFailPeer("i < TOVA_VP_CURSOR_SPEED_CHANGE_STEP", __FILE__, __LINE__, nullptr, nullptr);
        i = TOVA_VP_CURSOR_SPEED_CHANGE_STEP - 1;
    }
    // The step is divided by the magnification so that the pointer keeps its pace on the screen.
    // An unusable value counts as 1:1.
    int32_t magnification = TBrowser_PlateVP_Magnification(window);
    const int32_t unit = TBrowser_PlateVP_MagnificationUnit(window);
    if (magnification <= 0)
        magnification = unit;
    // 64 bits: a long stall of the user-interface thread, or a speed entry of
    // INT_MAX, must not wrap round into a step backwards.
    const int64_t since = held - r.fMoveElapsed;
    // At speed 300, with 60 ms since the last step and no magnification, this is 300 * 60 / 1000 =
    // 18; at double magnification it is 9. The multiplications come before the division so that
    // short steps are not rounded away early.
    int64_t step = int64_t(p.fSpeed[i]) * (since < 0 ? 0 : since) * unit / (int64_t(magnification) * 1000);
    if (step > p.fMaxStep)
        step = p.fMaxStep;
    *outAccelerated = tova_true;
    return int32_t(step);
}

// Moves without snapping; y grows downwards. A diagonal applies the full length on both axes, so
// it covers more ground than a straight step. An unknown code leaves the point as it is.
void iTVirtualPointer_PlainStep(int32_t code, int32_t length, int32_t* x, int32_t* y)
{
    switch (code) {
    case kVPCode_Up: *y -= length; break;
    case kVPCode_Down: *y += length; break;
    case kVPCode_Left: *x -= length; break;
    case kVPCode_Right: *x += length; break;
    case kVPCode_UpRight: *x += length, *y -= length; break;
    case kVPCode_UpLeft: *x -= length, *y -= length; break;
    case kVPCode_DownRight: *x += length, *y += length; break;
    case kVPCode_DownLeft: *x -= length, *y += length; break;
    default: break;
    }
}

// Computes and stores the next position. It does not itself call the notification or send the move
// event; TVirtualPointer_MoveTo does both.
void TVirtualPointer_MoveStep(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointerWindow r;
    if (!Load(pointer, window, &r, __LINE__))
        return;
    const int32_t frameMode = pointer->fParams.fFrameMode;
    // In this mode the frame under the pointer is selected before the step is worked out. Values
    // outside 0 to 2 are reported, and the step goes on as without selection.
    if (frameMode == 2)
        iTVirtualPointer_SelectFrameAt(pointer, window);
    else if (frameMode < 0 || frameMode > 2)
        Assert("tova_false", __LINE__);
    tova_bool accelerated = tova_false;
    const int32_t length = iTVirtualPointer_StepLength(pointer, window, &accelerated);
    const int32_t mode = CurrentMode(pointer, window);
    int32_t x = r.fX, y = r.fY;
    // Snapping to targets is for single steps in ordinary movement. During an accelerated move, or
    // in modes 2 and 3, it would pull the pointer off its path, so a plain step is taken.
    if (!accelerated && mode != 2 && mode != 3)
        iTVirtualPointer_SnapStep(pointer, window, length, &x, &y);
    else
        iTVirtualPointer_PlainStep(iTVirtualPointer_DirectionCode(r.fDirection), length, &x, &y);
    // Runs on the proposed point before it is stored, and may correct it through x and y.
    iTVirtualPointer_BoundAndScroll(pointer, window, &x, &y);
    (void)TVirtualPointer_SetPosition(pointer, window, x, y);
}

// The order matters: the position goes in first because the shape, the notification and the event
// all read it from the record, and the host hears of the move before the page does.
void TVirtualPointer_MoveTo(TVirtualPointer* pointer, TBrowserWindow* window, int32_t x, int32_t y)
{
    if (!TVirtualPointer_SetPosition(pointer, window, x, y))
        return;
    // What the page shows under the arrow, as the page editor's cursor
    // context would tell: plain text gives the text cursor.
    const int32_t shape = iTVirtualPointer_ContextShapeAt(pointer, window, x, y, CurrentMode(pointer, window));
    Update(pointer, window, __LINE__, [&](TVirtualPointerWindow& r) { r.fContextShape = shape; });
    iTVirtualPointer_NotifyIfChanged(pointer, window);
    // Read again because the notification procedure may have changed the record. The held button
    // goes out with the move, which lets the page tell a drag from a plain move.
    TVirtualPointerWindow r;
    if (TVirtualPointer_WindowRecord(pointer, window, &r))
        SendEvent(pointer, window, Send::kMove, r.fButtons, 0);
}

// Ends a held-key move. The move event is sent even if the position is unchanged, since
// TVirtualPointer_MoveStep stored its steps without sending one.
void TVirtualPointer_StopMove(TVirtualPointer* pointer, TBrowserWindow* window)
{
    Update(pointer, window, __LINE__, [](TVirtualPointerWindow& r) {
        r.fDirection = 0;
        r.fMoveStartTime = 0;
        r.fRepeating = 0;
    });
    int32_t x = 0, y = 0;
    if (TVirtualPointer_Position(pointer, window, &x, &y, nullptr, nullptr))
        TVirtualPointer_MoveTo(pointer, window, x, y);
}

// ---- Pressing and clicking --------------------------------------------------------------------------

void TVirtualPointer_Press(TVirtualPointer* pointer, TBrowserWindow* window)
{
    iTVirtualPointer_NotifyIfChanged(pointer, window);
    SendEvent(pointer, window, Send::kDown, kButton_Down, 1);
    SetButtons(pointer, window, kButton_Down);
}

// Counterpart of TVirtualPointer_Press: the up event goes out with no button, and only then is the
// record cleared.
void TVirtualPointer_Release(TVirtualPointer* pointer, TBrowserWindow* window)
{
    iTVirtualPointer_NotifyIfChanged(pointer, window);
    SendEvent(pointer, window, Send::kUp, 0, 1);
    SetButtons(pointer, window, 0);
}

void TVirtualPointer_Click(TVirtualPointer* pointer, TBrowserWindow* window)
{
    ClickSeries(pointer, window, 1);
    // The page's handlers may have changed what lies under the pointer, so the shape is checked
    // once more.
    iTVirtualPointer_NotifyIfChanged(pointer, window);
}

// The double-click event follows a complete down, up and click with detail 2, so the page gets the
// events in the order a mouse would give them.
void TVirtualPointer_DoubleClick(TVirtualPointer* pointer, TBrowserWindow* window)
{
    ClickSeries(pointer, window, 2);
    SendEvent(pointer, window, Send::kDoubleClick, kButton_Down, 2);
}

void TVirtualPointer_TripleClick(TVirtualPointer* pointer, TBrowserWindow* window) { ClickSeries(pointer, window, 3); }

// Sends the context-menu event alone, with no down or up around it.
void TVirtualPointer_ContextClick(TVirtualPointer* pointer, TBrowserWindow* window)
{
    iTVirtualPointer_NotifyIfChanged(pointer, window);
    SendEvent(pointer, window, Send::kContextMenu, 0, 1);
}

// Starts a text selection directly in the page editor of the pane under the pointer, without a
// down event through the router.
void TVirtualPointer_BeginSelection(TVirtualPointer* pointer, TBrowserWindow* window)
{
    iTVirtualPointer_NotifyIfChanged(pointer, window);
    int32_t x = 0, y = 0;
    if (!TVirtualPointer_Position(pointer, window, &x, &y, nullptr, nullptr))
        return;
    TBrowserPane* pane = nullptr;
    (void)iTVirtualPointer_PaneAt(pointer, window, &pane, &x, &y);
    if (TPageLayout* layout = pane ? TBrowserPane_PageLayout(pane) : nullptr)
        TPageEditor_BeginSelectionAt(&layout->fEditor, x, y);
    // Marks the button as held, also when the pane has no layout, so that the moves that follow
    // are sent as a drag.
    SetButtons(pointer, window, kButton_Down);
}

// Forgets the held button without an up event; the page is not told. TVirtualPointer_Release is
// the call that tells it.
void TVirtualPointer_ClearButtons(TVirtualPointer* pointer, TBrowserWindow* window) { SetButtons(pointer, window, 0); }

namespace {

// Shared body of the three drag modes: type 0 is plain, 1 mutes the page editor's events and 2 is
// for selecting. A false flag leaves the mode again, and the caller must use the same type for
// both, because only type 1 gives the editor its events back.
void EnterDragOf(TVirtualPointer* pointer, TBrowserWindow* window, int32_t type, tova_bool flag)
{
    iTVirtualPointer_SetTimer(pointer, window, kVirtualPointer_NoTimer);
    Update(pointer, window, __LINE__, [&](TVirtualPointerWindow& r) {
        r.fButtons = 0;
        r.fDragType = type;
    });
    if (type == 1) {
        if (flag)
            iTVirtualPointer_MuteEditorEvents(pointer, window);
        else
            iTVirtualPointer_UnmuteEditorEvents(pointer, window);
    }
    if (flag)
        VPState_EnterDrag(pointer, window);
    else
        VPState_EnterIdle(pointer, window);
    // Comes after the state change, because the shape depends on the mode the state machine is now
    // in. The reported mode is passed explicitly, 2 on entering and 0 on leaving.
    iTVirtualPointer_Notify(pointer, window, 0, TVirtualPointer_Shape(pointer, window), flag ? 2 : 0);
}

}  // namespace

void TVirtualPointer_EnterDrag(TVirtualPointer* pointer, TBrowserWindow* window, tova_bool flag)
{
    EnterDragOf(pointer, window, 0, flag);
}
void TVirtualPointer_EnterMutedDrag(TVirtualPointer* pointer, TBrowserWindow* window, tova_bool flag)
{
    EnterDragOf(pointer, window, 1, flag);
}
void TVirtualPointer_EnterSelectDrag(TVirtualPointer* pointer, TBrowserWindow* window, tova_bool flag)
{
    EnterDragOf(pointer, window, 2, flag);
}

// ---- Record words -----------------------------------------------------------------------------------

void iTVirtualPointer_StartMove(TVirtualPointer* pointer, TBrowserWindow* window)
{
    const uint32_t now = Now();
    Update(pointer, window, __LINE__, [&](TVirtualPointerWindow& r) {
        r.fMoveStartTime = now;
        r.fMoveElapsed = 0;
    });
}

// Switches iTVirtualPointer_StepLength from the fixed step to the timed one.
void iTVirtualPointer_SetRepeating(TVirtualPointer* pointer, TBrowserWindow* window, int32_t on)
{
    Update(pointer, window, __LINE__, [&](TVirtualPointerWindow& r) { r.fRepeating = on; });
}

int32_t iTVirtualPointer_Repeating(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointerWindow r;
    return Load(pointer, window, &r, __LINE__) ? r.fRepeating : 0;
}

// Call after each timed step: it notes how much of the held time is already covered. With a start
// at 1000, marking at 1060 stores 60, and a step at 1120 then covers the remaining 60 ms. Without
// it the same time would be counted again.
void iTVirtualPointer_MarkMoveStep(TVirtualPointer* pointer, TBrowserWindow* window)
{
    const uint32_t now = Now();
    Update(pointer, window, __LINE__,
           [&](TVirtualPointerWindow& r) { r.fMoveElapsed = int32_t(uint32_t(now - r.fMoveStartTime)); });
}

// Zero, meaning no direction, also when the window has no record.
uint32_t iTVirtualPointer_DirectionFlags(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointerWindow r;
    return Load(pointer, window, &r, __LINE__) ? r.fDirection : 0;
}

void iTVirtualPointer_SetDirectionFlags(TVirtualPointer* pointer, TBrowserWindow* window, uint32_t flags)
{
    Update(pointer, window, __LINE__, [&](TVirtualPointerWindow& r) { r.fDirection = flags; });
}

int32_t iTVirtualPointer_DragType(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointerWindow r;
    return Load(pointer, window, &r, __LINE__) ? r.fDragType : 0;
}

void iTVirtualPointer_SetDragType(TVirtualPointer* pointer, TBrowserWindow* window, int32_t type)
{
    Update(pointer, window, __LINE__, [&](TVirtualPointerWindow& r) { r.fDragType = type; });
}

int32_t iTVirtualPointer_PressType(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointerWindow r;
    return Load(pointer, window, &r, __LINE__) ? r.fPressType : TOVA_POINTER_HANDLER_DRAGTYPE_NONE;
}

// Silences the page editor by replacing the browser's event hook, and keeps the old hook in this
// window's record. The hook belongs to the browser, so the effect is not limited to this window.
void iTVirtualPointer_MuteEditorEvents(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointerWindow r;
    // A window that is already muted is left alone. Saving again would record the muting hook as
    // the old one and lose the real one.
    if (!Load(pointer, window, &r, __LINE__) || r.fSavedEditorEventProc)
        return;
    void* user = nullptr;
    const TPageEventHookProc hook = TBrowser_PageEventHook(pointer->fBrowser, &user);
    // A saved value of 0 means not muted, so a browser that had no hook is recorded with
    // MutedEventHook itself as the marker.
    r.fSavedEditorEventProc = reinterpret_cast<intptr_t>(hook ? hook : MutedEventHook);
    r.fSavedEditorEventUser = reinterpret_cast<intptr_t>(user);
    Store(pointer, window, r);
    TBrowser_SetPageEventHook(pointer->fBrowser, MutedEventHook, user);
}

void iTVirtualPointer_UnmuteEditorEvents(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointerWindow r;
    if (!Load(pointer, window, &r, __LINE__) || !r.fSavedEditorEventProc)
        return;
    const auto hook = reinterpret_cast<TPageEventHookProc>(r.fSavedEditorEventProc);
    // Turns the marker back into no hook at all.
    TBrowser_SetPageEventHook(pointer->fBrowser, hook == MutedEventHook ? nullptr : hook,
                              reinterpret_cast<void*>(r.fSavedEditorEventUser));
    r.fSavedEditorEventProc = 0;
    r.fSavedEditorEventUser = 0;
    Store(pointer, window, r);
}

// Decides whether the idle delay applies: no direction held, mode 0, the delay not switched off,
// and nothing clickable at the pointer.
tova_bool iTVirtualPointer_ShouldWaitIdle(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointerWindow r;
    if (!TVirtualPointer_WindowRecord(pointer, window, &r) || r.fDirection != 0 || CurrentMode(pointer, window) != 0 ||
        pointer->fParams.fIdleDelay == INT_MAX)
        return tova_false;
    TPageFocusTarget* target = nullptr;
    return iTVirtualPointer_ClickableAt(pointer, window, nullptr, &target, r.fX, r.fY) ? tova_false : tova_true;
}

// Without a timer procedure this does nothing, and the steps that wait for event 9 then depend on
// the host calling TVirtualPointer_HandleTimer.
void iTVirtualPointer_SetTimer(TVirtualPointer* pointer, TBrowserWindow* window, int32_t delay)
{
    if (pointer->fTimerProc)
        (void)pointer->fTimerProc(pointer, window, delay, pointer->fTimerUser);
}

// Tells the host, whether or not anything changed. Buttons, shape and mode are the caller's, so
// they may differ from the record, as in TVirtualPointer_Reset.
void iTVirtualPointer_Notify(TVirtualPointer* pointer, TBrowserWindow* window, int32_t buttons, int32_t shape,
                             int32_t mode)
{
    TVirtualPointerWindow r;
    if (!Load(pointer, window, &r, __LINE__))
        return;
    r.fNotifiedX = r.fX;
    r.fNotifiedY = r.fY;
    r.fNotifiedButtons = buttons;
    r.fNotifiedShape = shape;
    r.fNotifiedMode = mode;
    // Stored before the call, since the procedure may come back into the pointer. A nested
    // NotifyIfChanged then compares with this report and does not repeat it.
    Store(pointer, window, r);
    if (pointer->fNotifyProc)
        pointer->fNotifyProc(pointer, window, r.fX, r.fY, buttons, shape, mode);
}

// Compares position, buttons, shape and mode with the last report and passes on a difference in
// any of them. Callers can therefore use it freely before and after events.
void iTVirtualPointer_NotifyIfChanged(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TVirtualPointerWindow r;
    if (!Load(pointer, window, &r, __LINE__))
        return;
    const int32_t mode = CurrentMode(pointer, window);
    const int32_t shape = TVirtualPointer_Shape(pointer, window);
    if (r.fX == r.fNotifiedX && r.fY == r.fNotifiedY && r.fButtons == r.fNotifiedButtons &&
        shape == r.fNotifiedShape && mode == r.fNotifiedMode)
        return;
    iTVirtualPointer_Notify(pointer, window, r.fButtons, shape, mode);
}

// ---- Class procedures -------------------------------------------------------------------------------

tova_bool TBrowserWindow_VirtualPointer_InitProc(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser,
                                                 void* hostWindow, void* frame, void* pane,
                                                 const TBrowserWindow* parent, int32_t device)
{
    // The class procedures take no user argument, so each class has its own thin wrapper that
    // fixes the viewer flag and with it the saved procedure to chain to.
    return InitWindow(window, klass, browser, hostWindow, frame, pane, parent, device, false);
}

void TBrowserWindow_VirtualPointer_TidyProc(TBrowserWindow* window) { TidyWindow(window, false); }

tova_bool ViewerWindow_VirtualPointer_InitProc(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser,
                                               void* hostWindow, void* frame, void* pane, const TBrowserWindow* parent,
                                               int32_t device)
{
    return InitWindow(window, klass, browser, hostWindow, frame, pane, parent, device, true);
}

void ViewerWindow_VirtualPointer_TidyProc(TBrowserWindow* window) { TidyWindow(window, true); }
