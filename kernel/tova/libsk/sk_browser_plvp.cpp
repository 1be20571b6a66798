// Front end: the virtual-pointer plate adaptor (its records, the cursor it shows and the keys it takes from the router).
#include "tova/libsk/sk_browser_plvp.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "tova/libplate/plcontext.h"
#include "tova/libplate/pldrawmag.h"
#include "tova/libplate/plplate.h"
#include "tova/libplate/plpws.h"
#include "tova/libsk/sk_browser_pointer_geom.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_winselect.h"
#include "tova/libwww/browser/tova_browser_window.h"

// Runs a virtual pointer inside a browser: it takes the pointer's keys from the event router and
// decides which cursor each window shows. Start puts this code's procedures into the window
// classes, the display record, the toolkit and the router, and keeps the earlier ones in a
// per-browser record so that they can be called on and put back. Each window has a record of its
// own with flags and shapes; most changes to it end in TBrowserWindow_PlateVP_UpdateCursor, which
// works out one shape for the toolkit's cursor, the host's procedure or both. Records live in the
// browser's item tree and are handled as copies, so a change counts only once it is written back.
// Started browsers are also chained from one global, because display calls arrive without a
// browser.
static_assert(std::is_same_v<TBrowserPlateVPEnterControlProc, TPLActiveChangeHook>);

namespace {

// Only the addresses of these two variables matter: they are the keys under which the browser and
// window records are stored and found. Their values are never read.
char gBrowserKey;
char gWindowKey;

// The display procedures are given only the display's word for a pane, so
// they look for it among the windows of the browsers whose adaptor runs:
// each is listed from its start until its record goes.
TBrowser* gFirstStarted = nullptr;

// Turns a procedure into the plain word that the display record's slots hold, so that it can be
// stored there or compared with what stands there.
template <typename F>
void* Word(F proc)
{
    return reinterpret_cast<void*>(proc);
}

// The line comes from the caller, so the report names the operation that lacked its record and not
// this helper. Callers go on to a fallback after it.
void AssertMissing(int32_t line) { tovaDebugAssertFailPeer("tova_pix_nil != pix", __FILE__, line, nullptr, nullptr); }

// Gives nil both for a null browser and for one without a record, which makes it the quiet test
// for whether the adaptor runs.
tova_pix BrowserPix(TBrowser* browser)
{
    return browser ? TBrowser_FindLocalParam(browser, uintptr_t(&gBrowserKey), TBrowser_LocalParamRoot(browser))
                   : tova_pix_nil;
}

// Hands out a copy, so changing *out alters nothing in the tree; UpdateBrowser is the way to
// change the record. On failure *out is left as it was and nothing is reported, so callers that
// expect a record must report it themselves.
bool LoadBrowser(TBrowser* browser, TBrowserPlateVP* out)
{
    const tova_pix pix = BrowserPix(browser);
    if (!pix)
        return false;
    *out = TTree_ReadItem<TBrowserPlateVP>(TBrowser_ItemTree(browser), pix);
    return true;
}

// Reads the record, lets `change` edit the copy and writes the whole record back. Because all of
// it is written, `change` must not itself update the same record: the outer write would overwrite
// the inner one.
template <typename Change>
void UpdateBrowser(TBrowser* browser, int32_t line, Change change)
{
    const tova_pix pix = BrowserPix(browser);
    if (!pix) {
        AssertMissing(line);
        return;
    }
    TTree* tree = TBrowser_ItemTree(browser);
    TBrowserPlateVP record = TTree_ReadItem<TBrowserPlateVP>(tree, pix);
    change(record);
    TTree_WriteItem(tree, pix, record);
}

// Makes no report when the window has no record. Callers that may meet such a window ask here
// first, since LoadWindow treats the same case as an assertion failure.
tova_pix WindowPix(TBrowser* browser, TBrowserWindow* window)
{
    return browser && window ? TBrowser_FindLocalParam(browser, uintptr_t(&gWindowKey), window->fTreeItem)
                             : tova_pix_nil;
}

// Unlike LoadBrowser this reports a missing record, with the line its caller passed in. On false
// *out has not been filled.
bool LoadWindow(TBrowser* browser, TBrowserWindow* window, TBrowserWindowPlateVP* out, int32_t line)
{
    const tova_pix pix = WindowPix(browser, window);
    if (!pix) {
        AssertMissing(line);
        return false;
    }
    *out = TTree_ReadItem<TBrowserWindowPlateVP>(TBrowser_ItemTree(browser), pix);
    return true;
}

// When the record is missing `change` does not run, so variables it captures keep their starting
// values; callers must look at the result before relying on them.
template <typename Change>
bool UpdateWindow(TBrowser* browser, TBrowserWindow* window, int32_t line, Change change)
{
    TBrowserWindowPlateVP record;
    if (!LoadWindow(browser, window, &record, line))
        return false;
    change(record);
    TTree_WriteItem(TBrowser_ItemTree(browser), WindowPix(browser, window), record);
    return true;
}

// The field is chosen at compile time by member pointer. A window without a record is reported and
// reads as 0, that is as off, hidden or not busy.
template <int32_t TBrowserWindowPlateVP::*Field>
int32_t ReadField(TBrowser* browser, TBrowserWindow* window, int32_t line)
{
    TBrowserWindowPlateVP record;
    return LoadWindow(browser, window, &record, line) ? record.*Field : 0;
}

// Updates the cursor even when the value is the same as before, but not when the record is
// missing. The write comes first because the update reads the record afresh.
template <int32_t TBrowserWindowPlateVP::*Field>
void SetAndUpdate(TBrowser* browser, TBrowserWindow* window, int32_t value, int32_t line)
{
    if (UpdateWindow(browser, window, line, [&](TBrowserWindowPlateVP& r) { r.*Field = value; }))
        TBrowserWindow_PlateVP_UpdateCursor(browser, window);
}

// Matches 0x1000A and the closed range 0x10025 to 0x10028, five keys in all; 0x10024 and 0x10029
// fall outside.
bool IsPointerKey(int32_t key) { return key == 0x1000A || (key >= 0x10025 && key <= 0x10028); }

tova_bool InitWindow(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser, void* hostWindow,
                     void* frame, void* pane, const TBrowserWindow* parent, int32_t device, bool viewer)
{
    TBrowserPlateVP adaptor;
    if (!LoadBrowser(browser, &adaptor)) {
        AssertMissing(__LINE__);
        return tova_true;
    }
    // The window's record is stored before the saved init procedure is called, so it can already
    // be found while that procedure runs.
    TBrowserWindowPlateVP record{};
    // Nothing has to be undone when a window's record goes, so its tidy procedure is empty, unlike
    // the browser record's.
    record.fHead = {uintptr_t(&gWindowKey), [](void*) {}};
    // Both show flags start at 1 while fPointerOn stays 0 from the braces. The cursor is visible
    // only if all three are set, so 0 & 1 & 1 keeps it hidden until the pointer is switched on.
    record.fShow = 1;
    record.fPointerShown = 1;
    if (!TBrowser_SetLocalParam(browser, &record, int32_t(sizeof(record)), window->fTreeItem))
        return tova_false;
    // A window opened from another takes over whether the pointer is on there; its other settings
    // start fresh.
    if (parent) {
        TBrowserWindowPlateVP from;
        if (LoadWindow(browser, const_cast<TBrowserWindow*>(parent), &from, __LINE__)) {
            // Switching the pointer on updates the cursor, but the saved init procedure has not
            // yet run for this window. Clearing the plate flag for that moment keeps the update
            // away from the window's TPL, while a host cursor procedure is still told.
            const int32_t plate = adaptor.fDrawPlateCursor;
            TBrowser_PlateVP_SetPlateCursor(browser, 0);
            TBrowserWindow_PlateVP_SetPointerOn(browser, window, from.fPointerOn);
            if (plate == 1)
                TBrowser_PlateVP_SetPlateCursor(browser, 1);
        }
    }
    // The two window classes had separate init procedures before Start, so each kind of window
    // must go on to its own. With none saved, the window counts as set up.
    const TBrowserWindowInitProc next = viewer ? adaptor.fSavedViewerWindowInitProc : adaptor.fSavedBrowserWindowInitProc;
    return next ? next(window, klass, browser, hostWindow, frame, pane, parent, device) : tova_true;
}

// The browser's adaptor for a router's event, none (then the router's defaults serve).
bool AdaptorOf(TUIEventHandler* router, TBrowserPlateVP* out)
{
    // Procedures left in a router after the adaptor's record has gone end up here with false, and
    // so fall back instead of using saved procedures.
    return router && LoadBrowser(router->fBrowser, out);
}

// Guards the saved-procedure arrays, which have kUIEvent_KindCount entries and are indexed by the
// event's kind.
bool ValidKind(int32_t kind) { return kind >= 0 && kind < kUIEvent_KindCount; }

// The browser's display record, the front end's own, in which the adaptor's procedures stand while it runs.
TAWSInterface* DisplayRecord(TBrowser* browser)
{
    return const_cast<TAWSInterface*>(TBrowser_DisplayInterfaceOf(browser, TOVA_AWS_DEVICE_DISPLAY));
}

// The slot holds an untyped word, so nothing checks F against it: the caller must name the type
// that belongs to that slot.
template <typename F>
F DisplaySlot(const TAWSInterface* display, int32_t slot)
{
    return reinterpret_cast<F>(display->fWords[slot]);
}

// Restores a word of the display record, saying so when another procedure took it meanwhile.
template <typename F>
void RestoreSlot(TAWSInterface* display, int32_t slot, F ours, F saved, const char* assertion, int32_t line)
{
    if (display->fWords[slot] != Word(ours))
        tovaDebugAssertFailPeer(assertion, __FILE__, line, nullptr, nullptr);
    display->fWords[slot] = Word(saved);
}

// A browser without a record gives null, which simply ends a walk along the chain.
TBrowser* NextStarted(TBrowser* browser)
{
    TBrowserPlateVP record;
    return LoadBrowser(browser, &record) ? record.fNextStarted : nullptr;
}

// Takes `next` from the caller so that the leaving browser's stored record need not be read. With
// C, B, A chained in that order, removing B with next A makes C point to A. A browser that is not
// in the chain, as after a failed Start, changes nothing.
void Unlist(TBrowser* browser, TBrowser* next)
{
    if (gFirstStarted == browser) {
        gFirstStarted = next;
        return;
    }
    for (TBrowser* at = gFirstStarted; at; at = NextStarted(at))
        if (NextStarted(at) == browser) {
            UpdateBrowser(at, __LINE__, [&](TBrowserPlateVP& r) { r.fNextStarted = next; });
            return;
        }
}

// The pane that a display word names, among the windows of the started browsers.
TBrowserPane* PaneOfWord(const void* word)
{
    // Asks each started browser in turn, the latest started first, and stops at the first that
    // knows the word. Null means that no running adaptor's browser owns it.
    for (TBrowser* browser = gFirstStarted; browser; browser = NextStarted(browser))
        if (TBrowserPane* found = TBrowser_PaneOfDisplayWord(browser, word))
            return found;
    return nullptr;
}

TBrowser* BrowserOfPane(const TBrowserPane* pane) { return pane && pane->fWindow ? pane->fWindow->fBrowser : nullptr; }

// Looks for the record first, so a window without one counts as off and causes no report.
bool PointerOnIn(TBrowser* browser, TBrowserWindow* window)
{
    return WindowPix(browser, window) && TBrowserWindow_PlateVP_IsPointerOn(browser, window);
}

void ResetPointer(TBrowser* browser, TBrowserWindow* window)
{
    if (TVirtualPointer* pointer = TBrowser_VirtualPointer(browser))
        TVirtualPointer_Reset(pointer, window);
}

// A pointer mode's shape by the window's drag kind: kind 1 takes `shape`,
// kind 2 `text_shape`; with no drag, `text_shape` where the text is wanted.
template <class TextWanted>
int32_t DragShape(int32_t drag_type, int32_t shape, int32_t text_shape, TextWanted text_wanted)
{
    // A drag under way settles the shape by itself; `text_wanted` is called only when there is no
    // drag, which spares the selection check during one. An unknown drag type is reported and then
    // gets the plain shape.
    if (drag_type == 1)
        return shape;
    if (drag_type == 2)
        return text_shape;
    if (drag_type != 0)
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr);
    return drag_type == 0 && text_wanted() ? text_shape : shape;
}

}  // namespace

// ---- Start, end and settings ------------------------------------------------------------------------

tova_bool TBrowser_PlateVP_Install(TBrowserPlateVP* record, TBrowser* browser, TUIEventHandler* uiEventHandler)
{
    // Clears everything first, so a saved procedure that is not filled in below reads as null and
    // is passed over later. It also means that fNextStarted has to be set after this call.
    std::memset(record, 0, sizeof(*record));
    // The head carries the tidy procedure: taking the record out of the browser runs
    // TBrowser_PlateVP_Uninstall on it, so the hooks go together with the record.
    record->fHead = {uintptr_t(&gBrowserKey), TBrowser_PlateVP_Uninstall};
    // Each class's own init procedure is read before it is replaced. Windows created from now on
    // get their records through InitWindow.
    record->fSavedBrowserWindowInitProc = browser->fBrowserWindowClass.fInitProc;
    browser->fBrowserWindowClass.fInitProc = TBrowserWindow_PlateVP_InitProc;
    record->fSavedViewerWindowInitProc = browser->fViewerWindowClass.fInitProc;
    browser->fViewerWindowClass.fInitProc = ViewerWindow_PlateVP_InitProc;
    TAWSInterface* display = DisplayRecord(browser);
    if (display) {
        record->fSavedSetCursorProc = DisplaySlot<TBrowserPlateVPSetCursorProc>(display, kAWSSlot_SetCursor);
        display->fWords[kAWSSlot_SetCursor] = Word(Browser_PlateVP_AWSSetCursor);
    }
    // The toolkit's notify procedure and its user data are saved as a pair, since the saved
    // procedure must later be called with its own data. This code's procedure needs none.
    if (TPLToolkit** toolkit = TBrowser_ToolkitHolder(browser); toolkit && *toolkit) {
        TPWSGlobalContext_GetEnterControlNotify(toolkit, &record->fSavedEnterControlProc,
                                                &record->fSavedEnterControlData);
        TPWSGlobalContext_SetEnterControlNotify(toolkit, Browser_PlateVP_PWSNotifyEnterControl, nullptr);
    }
    if (display) {
        record->fSavedApplyFrameSetSchemaProc =
            DisplaySlot<TBrowserPlateVPApplyFrameSetSchemaProc>(display, kAWSSlot_ApplyFrameSetSchema);
        display->fWords[kAWSSlot_ApplyFrameSetSchema] = Word(Browser_PlateVP_AWSApplyFrameSetSchema);
        record->fSavedCancelFrameSetSchemaProc =
            DisplaySlot<TBrowserPlateVPCancelFrameSetSchemaProc>(display, kAWSSlot_CancelFrameSetSchema);
        display->fWords[kAWSSlot_CancelFrameSetSchema] = Word(Browser_PlateVP_AWSCancelFrameSetSchema);
        record->fSavedSelectPaneProc = DisplaySlot<TBrowserPlateVPSelectPaneProc>(display, kAWSSlot_SelectPane);
        display->fWords[kAWSSlot_SelectPane] = Word(Browser_PlateVP_AWSSelectPane);
    }
    record->fUIEventHandler = uiEventHandler;
    // Every kind is saved, though Start replaces only the key ones. This must happen before Start
    // sets its own procedures: otherwise the saved entries would point back to them and chaining
    // would recurse without end.
    for (int32_t kind = 0; kind < kUIEvent_KindCount; ++kind) {
        record->fSavedFilterProcs[kind] = uiEventHandler->fFilterProcs[kind];
        record->fSavedAcceptProcs[kind] = uiEventHandler->fAcceptProcs[kind];
        record->fSavedHandleProcs[kind] = uiEventHandler->fHandleProcs[kind];
    }
    return tova_true;
}

// Serves two callers: the removal of the stored record, and Start by hand when storing failed. It
// works from a copy of the bytes and reaches the browser through the router, so a record without a
// router undoes nothing.
void TBrowser_PlateVP_Uninstall(void* data)
{
    TBrowserPlateVP record;
    std::memcpy(&record, data, sizeof(record));
    TBrowser* browser = record.fUIEventHandler ? record.fUIEventHandler->fBrowser : nullptr;
    if (!browser)
        return;
    // The link comes from the copy made above, so the chain can be closed without looking the
    // record up in the tree.
    Unlist(browser, record.fNextStarted);
    TAWSInterface* display = DisplayRecord(browser);
    if (display)
        RestoreSlot(display, kAWSSlot_SetCursor, Browser_PlateVP_AWSSetCursor, record.fSavedSetCursorProc,
                    "Browser_PlateVP_AWSSetCursor == ((browser->fAWSInterface[TOVA_AWS_DEVICE_DISPLAY])->fSetCursorProc)",
                    __LINE__);
    if (TPLToolkit** toolkit = TBrowser_ToolkitHolder(browser); toolkit && *toolkit) {
        TPLActiveChangeHook proc = nullptr;
        void* user = nullptr;
        TPWSGlobalContext_GetEnterControlNotify(toolkit, &proc, &user);
        if (proc != Browser_PlateVP_PWSNotifyEnterControl)
            tovaDebugAssertFailPeer("Browser_PlateVP_PWSNotifyEnterControl == proc", __FILE__, __LINE__, nullptr,
                                    nullptr);
        TPWSGlobalContext_SetEnterControlNotify(toolkit, record.fSavedEnterControlProc, record.fSavedEnterControlData);
    }
    if (display) {
        RestoreSlot(display, kAWSSlot_ApplyFrameSetSchema, Browser_PlateVP_AWSApplyFrameSetSchema,
                    record.fSavedApplyFrameSetSchemaProc,
                    "Browser_PlateVP_AWSApplyFrameSetSchema == "
                    "((browser->fAWSInterface[TOVA_AWS_DEVICE_DISPLAY])->fApplyFrameSetSchemaProc)",
                    __LINE__);
        RestoreSlot(display, kAWSSlot_CancelFrameSetSchema, Browser_PlateVP_AWSCancelFrameSetSchema,
                    record.fSavedCancelFrameSetSchemaProc,
                    "Browser_PlateVP_AWSCancelFrameSetSchema == "
                    "((browser->fAWSInterface[TOVA_AWS_DEVICE_DISPLAY])->fCancelFrameSetSchemaProc)",
                    __LINE__);
        RestoreSlot(display, kAWSSlot_SelectPane, Browser_PlateVP_AWSSelectPane, record.fSavedSelectPaneProc,
                    "Browser_PlateVP_AWSSelectPane == ((browser->fAWSInterface[TOVA_AWS_DEVICE_DISPLAY])->fSelectPaneProc)",
                    __LINE__);
    }
    // A class that another procedure has taken meanwhile is reported, and the saved procedure is
    // put back all the same.
    if (browser->fViewerWindowClass.fInitProc != ViewerWindow_PlateVP_InitProc)
        tovaDebugAssertFailPeer("ViewerWindow_PlateVP_InitProc == browser->fViewerWindowClass.fBase.fInitProc",
                                __FILE__, __LINE__, nullptr, nullptr);
    browser->fViewerWindowClass.fInitProc = record.fSavedViewerWindowInitProc;
    if (browser->fBrowserWindowClass.fInitProc != TBrowserWindow_PlateVP_InitProc)
        tovaDebugAssertFailPeer("TBrowserWindow_PlateVP_InitProc == browser->fBrowserWindowClass.fInitProc", __FILE__,
                                __LINE__, nullptr, nullptr);
    browser->fBrowserWindowClass.fInitProc = record.fSavedBrowserWindowInitProc;
}

tova_bool TBrowser_PlateVP_Start(TBrowser* browser, TUIEventHandler* uiEventHandler)
{
    if (!browser || !uiEventHandler)
        return tova_false;
    TBrowserPlateVP record;
    (void)TBrowser_PlateVP_Install(&record, browser, uiEventHandler);
    // Set only now because Install zeroes the record. The global itself moves at the very end, so
    // a start that fails halfway never enters the chain.
    record.fNextStarted = gFirstStarted;
    if (!TBrowser_SetLocalParam(browser, &record, int32_t(sizeof(record)), TBrowser_LocalParamRoot(browser))) {
        // No record was stored, so no tidy procedure will run; the hooks that Install set have to
        // be taken out by a direct call.
        TBrowser_PlateVP_Uninstall(&record);
        TVirtualPointer_Delete(browser);
        return tova_false;
    }
    if (!TVirtualPointer_New(browser)) {
        // Here the record is stored, so removing it runs the tidy procedure. Calling Uninstall as
        // well would undo the hooks twice.
        TBrowser_RemoveLocalParam(browser, BrowserPix(browser));
        return tova_false;
    }
    if (uiEventHandler != TBrowser_PlateVP_UIEventHandler(browser))
        tovaDebugAssertFailPeer("in_uievent_handler == TBrowser_PlateVP_UIEventHandler(self)", __FILE__, __LINE__,
                                nullptr, nullptr);
    // Key down and key up are filtered, accepted and handled here, since the pointer is driven by
    // them. Key press gets only the filter, which holds back line ends; its accept and handle
    // steps stay as they were.
    for (const int32_t kind : {kUIEvent_KeyDown, kUIEvent_KeyUp}) {
        (void)TUIEventHandler_SetFilterProc(uiEventHandler, kind, Browser_PlateVP_FilterProc);
        (void)TUIEventHandler_SetAcceptHandleProcs(uiEventHandler, kind, Browser_PlateVP_AcceptProc,
                                                   Browser_PlateVP_HandleProc);
    }
    (void)TUIEventHandler_SetFilterProc(uiEventHandler, kUIEvent_KeyPress, Browser_PlateVP_FilterProc);
    // The pointer reports moves and mode changes through the first procedure, and asks the other
    // two where a pane lies and whether it is shown.
    TVirtualPointer* pointer = TBrowser_VirtualPointer(browser);
    TVirtualPointer_SetUIEventHandler(pointer, uiEventHandler);
    TVirtualPointer_SetNotifyProc(pointer, Browser_PlateVP_NotifyPointer);
    TVirtualPointer_SetPaneRectProc(pointer, Browser_PlateVP_PaneRect);
    TVirtualPointer_SetPaneCheckProc(pointer, Browser_PlateVP_IsPaneShown);
    gFirstStarted = browser;
    return tova_true;
}

void TBrowser_PlateVP_End(TBrowser* browser)
{
    // Without a record there is nothing to end, so a second call does nothing.
    const tova_pix pix = BrowserPix(browser);
    if (!pix)
        return;
    TVirtualPointer_Delete(browser);
    // Its tidy procedure puts the window classes back.
    TBrowser_RemoveLocalParam(browser, BrowserPix(browser));
}

// Only stores the flag and redraws nothing; it takes effect at the next cursor update. InitWindow
// and the frame-set procedure depend on this when they switch it off for a moment.
void TBrowser_PlateVP_SetPlateCursor(TBrowser* browser, int32_t flag)
{
    UpdateBrowser(browser, __LINE__, [&](TBrowserPlateVP& r) { r.fDrawPlateCursor = flag; });
}

int32_t TBrowser_PlateVP_IsPlateCursor(TBrowser* browser)
{
    TBrowserPlateVP record;
    return LoadBrowser(browser, &record) ? record.fDrawPlateCursor : 0;
}

void TBrowser_PlateVP_SetCursorProc(TBrowser* browser, TBrowserPlateVPCursorProc proc)
{
    UpdateBrowser(browser, __LINE__, [&](TBrowserPlateVP& r) { r.fCursorProc = proc; });
}

void TBrowser_PlateVP_SetSelectionEndProc(TBrowser* browser, TBrowserPlateVPSelectionEndProc proc)
{
    UpdateBrowser(browser, __LINE__, [&](TBrowserPlateVP& r) { r.fSelectionEndProc = proc; });
}

TUIEventHandler* TBrowser_PlateVP_UIEventHandler(TBrowser* browser)
{
    TBrowserPlateVP record;
    return LoadBrowser(browser, &record) ? record.fUIEventHandler : nullptr;
}

int32_t TBrowser_PlateVP_Magnification(TBrowserWindow* window) { return TPL_MagnificationOf(TBrowserWindow_PL(window)); }

int32_t TBrowser_PlateVP_MagnificationUnit(TBrowserWindow* window)
{
    return TPL_MagnificationUnitOf(TBrowserWindow_PL(window));
}

// The point is converted in place on the parameters, since the virtual pointer keeps logical
// positions. Without a pointer the call has no effect.
void TBrowser_PlateVP_MovePointerTo(TBrowser* browser, TBrowserWindow* window, int32_t x, int32_t y)
{
    TPL_PointToLogical(TBrowserWindow_PL(window), &x, &y);
    if (TVirtualPointer* pointer = TBrowser_VirtualPointer(browser))
        (void)TVirtualPointer_SetPosition(pointer, window, x, y);
}

// ---- Per window -------------------------------------------------------------------------------------

void TBrowserWindow_PlateVP_SetPointerOn(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    // The flag is stored before the reset, so any cursor update that the reset sets off already
    // finds the pointer off.
    if (!UpdateWindow(browser, window, __LINE__, [&](TBrowserWindowPlateVP& r) { r.fPointerOn = on; }))
        return;
    if (on == 0)
        if (TVirtualPointer* pointer = TBrowser_VirtualPointer(browser))
            TVirtualPointer_Reset(pointer, window);
    TBrowserWindow_PlateVP_UpdateCursor(browser, window);
}

int32_t TBrowserWindow_PlateVP_IsPointerOn(TBrowser* browser, TBrowserWindow* window)
{
    return ReadField<&TBrowserWindowPlateVP::fPointerOn>(browser, window, __LINE__);
}

// Stands apart from fPointerShown: fShow changes only through this call once the window exists,
// while fPointerShown is also flipped by the frame-set, pane-select and enter-control procedures.
// Keeping two flags stops those from undoing what was asked for here.
void TBrowserWindow_PlateVP_SetShow(TBrowser* browser, TBrowserWindow* window, int32_t show)
{
    SetAndUpdate<&TBrowserWindowPlateVP::fShow>(browser, window, show, __LINE__);
}

int32_t TBrowserWindow_PlateVP_IsShown(TBrowser* browser, TBrowserWindow* window)
{
    return ReadField<&TBrowserWindowPlateVP::fShow>(browser, window, __LINE__);
}

void TBrowserWindow_PlateVP_SetPointerShown(TBrowser* browser, TBrowserWindow* window, int32_t shown)
{
    SetAndUpdate<&TBrowserWindowPlateVP::fPointerShown>(browser, window, shown, __LINE__);
}

int32_t TBrowserWindow_PlateVP_IsPointerShown(TBrowser* browser, TBrowserWindow* window)
{
    return ReadField<&TBrowserWindowPlateVP::fPointerShown>(browser, window, __LINE__);
}

void TBrowserWindow_PlateVP_SetBusy(TBrowser* browser, TBrowserWindow* window, int32_t busy)
{
    // Compares inside the change, while the old value is still there, so that setting the same
    // state again costs no cursor update.
    bool changed = false;
    if (UpdateWindow(browser, window, __LINE__, [&](TBrowserWindowPlateVP& r) {
            changed = r.fBusy != busy;
            r.fBusy = busy;
        }) &&
        changed)
        TBrowserWindow_PlateVP_UpdateCursor(browser, window);
}

int32_t TBrowserWindow_PlateVP_IsBusy(TBrowser* browser, TBrowserWindow* window)
{
    return ReadField<&TBrowserWindowPlateVP::fBusy>(browser, window, __LINE__);
}

// Leaves the cursor alone: a caller that wants the new shape seen must follow with an update, as
// Browser_PlateVP_AWSSetCursor does.
void TBrowserWindow_PlateVP_SetContextShape(TBrowser* browser, TBrowserWindow* window, int32_t shape)
{
    (void)UpdateWindow(browser, window, __LINE__, [&](TBrowserWindowPlateVP& r) { r.fContextShape = shape; });
}

int32_t TBrowserWindow_PlateVP_ContextShape(TBrowser* browser, TBrowserWindow* window)
{
    return ReadField<&TBrowserWindowPlateVP::fContextShape>(browser, window, __LINE__);
}

// The shape the virtual pointer last reported through Browser_PlateVP_NotifyPointer, which need
// not be the one on show; ComputeShape weighs it against the context shape, the mode and the busy
// flag.
int32_t TBrowserWindow_PlateVP_PointerShape(TBrowser* browser, TBrowserWindow* window)
{
    return ReadField<&TBrowserWindowPlateVP::fPointerShape>(browser, window, __LINE__);
}

int32_t TBrowserWindow_PlateVP_ComputeShape(TBrowser* browser, TBrowserWindow* window)
{
    TBrowserWindowPlateVP r;
    if (!LoadWindow(browser, window, &r, __LINE__))
        return 0;
    // Busy goes before everything else, so the pointer's mode and both stored shapes do not matter
    // while it is 1.
    if (r.fBusy == 1)
        return 13;
    TVirtualPointer* pointer = TBrowser_VirtualPointer(browser);
    // Without a pointer the mode stays 0 and the drag type 0, and the result rests on the two
    // stored shapes alone.
    int32_t mode = 0;
    TVirtualPointerWindow vp{};
    if (pointer) {
        (void)TVirtualPointer_Position(pointer, window, nullptr, nullptr, nullptr, &mode);
        (void)TVirtualPointer_WindowRecord(pointer, window, &vp);
    }
    const int32_t p = r.fPointerShape, c = r.fContextShape;
    // Context shapes 12 and 19 count as text whatever the pointer reports; context 2 counts only
    // if the pointer itself reports 12.
    const bool textUnder = c == 12 || c == 19 || (c == 2 && p == 12);
    switch (mode) {
    case 1: return 36;
    // With no drag, context 12 gives 39 and context 0 gives 37. During a drag the type decides
    // instead: 1 gives 37 and 2 gives 39, whatever lies under the pointer.
    case 2: return DragShape(vp.fDragType, 37, 39, [&] { return textUnder; });
    case 3:
        // Differs from mode 2 in that selected text in the window also calls for the text shape,
        // even when the context shape is not a text one.
        return DragShape(vp.fDragType, 38, 40,
                         [&] { return TBrowser_WindowIsTextSelected(browser, window) || textUnder; });
    case 0: break;
    default: tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr); break;
    }
    // In mode 0 the pointer's own shapes 0, 2 and 44 win over the page's request. For another
    // shape, say 12, the context decides: 12 or 19 gives 0, 31 gives 2, and 13 stays 13.
    if (p == 0 || p == 2 || p == 44)
        return p;
    return c == 12 || c == 19 ? 0 : c == 31 ? 2 : c;
}

// Maps the shapes this adaptor works with to the ones the toolkit's cursor is given. It makes one
// pass and does not chain: 36 becomes 34, 40 becomes 12, and a shape not in the table, such as 2,
// passes unchanged.
int32_t TBrowser_PlateVP_PlateCursorShape(int32_t shape)
{
    constexpr struct {
        int32_t fFrom, fTo;
    } kMap[] = {{36, 34}, {37, 32}, {38, 33}, {39, 12}, {40, 12}, {44, 12}, {42, 19}, {43, 13}};
    for (const auto& row : kMap)
        if (row.fFrom == shape)
            return row.fTo;
    return shape;
}

void TBrowserWindow_PlateVP_UpdateCursor(TBrowser* browser, TBrowserWindow* window)
{
    TBrowserPlateVP adaptor;
    // With neither a host procedure nor the plate cursor there is nobody to show a shape to, so
    // the window's record is not even looked up.
    if (!LoadBrowser(browser, &adaptor) || (!adaptor.fCursorProc && !adaptor.fDrawPlateCursor))
        return;
    TBrowserWindowPlateVP r;
    if (!LoadWindow(browser, window, &r, __LINE__))
        return;
    // A bitwise and, so the three flags must be exactly 0 or 1: a flag of 2 would give 2 & 1 = 0
    // and hide the cursor.
    const int32_t visible = r.fPointerOn & r.fShow & r.fPointerShown;
    int32_t x = 0, y = 0;
    if (TVirtualPointer* pointer = TBrowser_VirtualPointer(browser))
        (void)TVirtualPointer_Position(pointer, window, &x, &y, nullptr, nullptr);
    int32_t shape = TBrowserWindow_PlateVP_ComputeShape(browser, window);
    if (adaptor.fDrawPlateCursor) {
        // The mapped shape replaces the computed one for the host as well. In mode 1 the host's
        // procedure gets 34 while the plate cursor is on, and 36 while it is off.
        shape = TBrowser_PlateVP_PlateCursorShape(shape);
        if (TPL* pl = TBrowserWindow_PL(window)) {
            TPL_ShowCursor(pl, visible ? tova_true : tova_false);
            TPL_SetCursorShape(pl, shape);
            TPL_MoveCursor(pl, x, y);
        }
    }
    // The host is called for a hidden cursor too, with `visible` 0, so it can take its own cursor
    // away.
    if (adaptor.fCursorProc)
        adaptor.fCursorProc(browser, window, x, y, shape, visible);
}

// ---- Window classes ---------------------------------------------------------------------------------

tova_bool TBrowserWindow_PlateVP_InitProc(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser,
                                          void* hostWindow, void* frame, void* pane, const TBrowserWindow* parent,
                                          int32_t device)
{
    return InitWindow(window, klass, browser, hostWindow, frame, pane, parent, device, false);
}

tova_bool ViewerWindow_PlateVP_InitProc(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser,
                                        void* hostWindow, void* frame, void* pane, const TBrowserWindow* parent,
                                        int32_t device)
{
    return InitWindow(window, klass, browser, hostWindow, frame, pane, parent, device, true);
}

// ---- Display-interface and enter-control procedures --------------------------------------------------

int32_t Browser_PlateVP_AWSSetCursor(void* view, void* window, TAWSCursorRequest* shapes)
{
    TBrowserPane* pane = PaneOfWord(view);
    TBrowser* browser = BrowserOfPane(pane);
    TBrowserPlateVP adaptor;
    // A word that names no pane of a running adaptor's browser is no pane it keeps a cursor for.
    if (!browser || !shapes)
        return 0;
    if (!LoadBrowser(browser, &adaptor)) {
        AssertMissing(__LINE__);
        return 0;
    }
    TBrowserWindow* in = pane->fWindow;
    if (PointerOnIn(browser, in)) {
        // A shape of -1 means that the fallback is to be used, and -2 from either field is stored
        // as 0. A request of -1 with fallback 12 thus stores 12; a request of -2 stores 0.
        const int32_t requested = shapes->fShape == -1 ? shapes->fFallback : shapes->fShape;
        TBrowserWindow_PlateVP_SetContextShape(browser, in, requested == -2 ? 0 : requested);
        TBrowserWindow_PlateVP_UpdateCursor(browser, in);
        // Rewrites the caller's request, so the saved procedure called below sets the same shape
        // that the plate cursor already shows.
        if (adaptor.fDrawPlateCursor)
            shapes->fShape = TBrowser_PlateVP_PlateCursorShape(TBrowserWindow_PlateVP_ComputeShape(browser, in));
    }
    return adaptor.fSavedSetCursorProc ? adaptor.fSavedSetCursorProc(view, window, shapes) : 0;
}

int32_t Browser_PlateVP_AWSApplyFrameSetSchema(void* window, void* frame, void* view, const TFrameSetSchema* schema,
                                               void* pane, void* const* children)
{
    // This call carries the pane itself and not only a display word, so the chain of started
    // browsers is not searched.
    auto* applied = static_cast<TBrowserPane*>(pane);
    TBrowser* browser = BrowserOfPane(applied);
    TBrowserPlateVP adaptor;
    if (!LoadBrowser(browser, &adaptor)) {
        AssertMissing(__LINE__);
        return 0;
    }
    TBrowserWindow* in = applied->fWindow;
    // Only a frame set on the window's root pane matters to the pointer; one inside a nested frame
    // goes straight to the saved procedure.
    if (applied == &in->fRootPane) {
        const TVirtualPointer* pointer = TBrowser_VirtualPointer(browser);
        // The pointer's frame mode decides. Mode 0, also taken when there is no pointer, hides it
        // while the frame set is applied; modes 1 and 2 leave it visible and only reset it.
        switch (pointer ? pointer->fParams.fFrameMode : 0) {
        case 0:
            TBrowserWindow_PlateVP_SetPointerShown(browser, in, 0);
            ResetPointer(browser, in);
            break;
        case 1:
        case 2:
            // The reset's cursor update goes to the host alone: the cursor plate keeps what it shows.
            if (adaptor.fDrawPlateCursor == 1)
                TBrowser_PlateVP_SetPlateCursor(browser, 0);
            ResetPointer(browser, in);
            if (adaptor.fDrawPlateCursor == 1)
                TBrowser_PlateVP_SetPlateCursor(browser, 1);
            break;
        default: tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr); break;
        }
    }
    return adaptor.fSavedApplyFrameSetSchemaProc
               ? adaptor.fSavedApplyFrameSetSchemaProc(window, frame, view, schema, pane, children)
               : 0;
}

void Browser_PlateVP_AWSCancelFrameSetSchema(void* window, void* frame, void* view)
{
    TBrowserPane* pane = PaneOfWord(view);
    TBrowser* browser = BrowserOfPane(pane);
    TBrowserPlateVP adaptor;
    if (!browser)
        return;
    if (!LoadBrowser(browser, &adaptor)) {
        AssertMissing(__LINE__);
        return;
    }
    // Brings back the pointer that applying the frame set hid in frame mode 0. In the other modes
    // the flag was left alone by that step.
    if (pane == &pane->fWindow->fRootPane)
        TBrowserWindow_PlateVP_SetPointerShown(browser, pane->fWindow, 1);
    if (adaptor.fSavedCancelFrameSetSchemaProc)
        adaptor.fSavedCancelFrameSetSchemaProc(window, frame, view);
}

int32_t Browser_PlateVP_AWSSelectPane(void* rootView, void* parentView, void* view, int32_t select)
{
    TBrowserPane* root = PaneOfWord(rootView);
    TBrowser* browser = BrowserOfPane(root);
    TBrowserPlateVP adaptor;
    if (!browser)
        return 0;
    if (!LoadBrowser(browser, &adaptor)) {
        AssertMissing(__LINE__);
        return 0;
    }
    TBrowserWindow* in = root->fWindow;
    // Selecting a pane shows the pointer. Deselecting hides it only while a frame set is applied
    // to the root pane, since then no single pane is left for it to work in. Other values change
    // nothing and are passed on.
    if (select == 1) {
        TBrowserWindow_PlateVP_SetPointerShown(browser, in, 1);
    } else if (select == 0 && (TBrowserPane_Flags(&in->fRootPane) & TOVA_PANE_FRAMESET_APPLIED)) {
        ResetPointer(browser, in);
        TBrowserWindow_PlateVP_SetPointerShown(browser, in, 0);
    }
    return adaptor.fSavedSelectPaneProc ? adaptor.fSavedSelectPaneProc(rootView, parentView, view, select) : 0;
}

void Browser_PlateVP_PWSNotifyEnterControl(TPLPlate pane, TPLPlate control, void*)
{
    TBrowserPane* browserPane = pane ? TPLPane_GetBrowserPaneOf(pane) : nullptr;
    TBrowser* browser = BrowserOfPane(browserPane);
    TBrowserPlateVP adaptor;
    if (!LoadBrowser(browser, &adaptor)) {
        AssertMissing(__LINE__);
        return;
    }
    // The earlier procedure hears of every control first, with its own data, before the pointer
    // changes.
    if (adaptor.fSavedEnterControlProc)
        adaptor.fSavedEnterControlProc(pane, control, adaptor.fSavedEnterControlData);
    TBrowserWindow* in = browserPane->fWindow;
    // While a control is being edited the pointer is reset and hidden. A null control or one not
    // being edited shows it again, so leaving an edit field needs no separate call.
    if (control && TPWS_IsEditing(control)) {
        ResetPointer(browser, in);
        TBrowserWindow_PlateVP_SetPointerShown(browser, in, 0);
    } else {
        TBrowserWindow_PlateVP_SetPointerShown(browser, in, 1);
    }
}

// ---- Router procedures ------------------------------------------------------------------------------

int32_t Browser_PlateVP_FilterProc(TUIEventHandler* router, TUIEvent* event)
{
    TBrowserPlateVP adaptor;
    if (!AdaptorOf(router, &adaptor) || !ValidKind(event->fKind))
        return TUIEventHandler_DefaultFilter(router, event);
    // Looks for the window's record before asking for the flag, since events may name a window
    // without one and the getter would report that.
    if (WindowPix(router->fBrowser, event->fWindow) &&
        TBrowserWindow_PlateVP_IsPointerOn(router->fBrowser, event->fWindow)) {
        switch (event->fKind) {
        case kUIEvent_KeyDown:
        case kUIEvent_KeyUp:
            // Returns 0 at once, without asking the saved filter. Only fPointerOn counts here, so
            // these keys are held back even while the pointer is hidden, for instance during
            // editing.
            if (IsPointerKey(event->fKey))
                return 0;
            break;
        case kUIEvent_KeyPress:
            // Carriage return and line feed are held back while the pointer is on; other
            // characters go on to the saved filter.
            if (event->fChar == 13 || event->fChar == 10)
                return 0;
            break;
        default: tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr); break;
        }
    }
    // Chains to whatever stood in the router before Start, and to the router's default if nothing
    // did.
    const TUIEventProc saved = adaptor.fSavedFilterProcs[event->fKind];
    return saved ? saved(router, event) : TUIEventHandler_DefaultFilter(router, event);
}

int32_t Browser_PlateVP_AcceptProc(TUIEventHandler* router, TUIEvent* event)
{
    TBrowserPlateVP adaptor;
    // Adds no rule of its own: it gives the decision to the saved procedure, or to the default
    // when there is no record, no saved procedure or no valid kind.
    const TUIEventProc saved =
        AdaptorOf(router, &adaptor) && ValidKind(event->fKind) ? adaptor.fSavedAcceptProcs[event->fKind] : nullptr;
    return saved ? saved(router, event) : TUIEventHandler_DefaultAccept(router, event);
}

int32_t Browser_PlateVP_HandleProc(TUIEventHandler* router, TUIEvent* event)
{
    TBrowserPlateVP adaptor;
    if (!AdaptorOf(router, &adaptor) || !ValidKind(event->fKind))
        return 1;
    // Starts at 1, "not handled", so an event that the pointer does not get still reaches the
    // saved procedure.
    int32_t result = 1;
    TBrowserWindowPlateVP r{};
    // Stricter than the filter: all three flags must be set before the pointer may act on a key,
    // so a hidden pointer does not move.
    if (WindowPix(router->fBrowser, event->fWindow) &&
        LoadWindow(router->fBrowser, event->fWindow, &r, __LINE__) && (r.fPointerOn & r.fShow & r.fPointerShown))
        if (TVirtualPointer* pointer = TBrowser_VirtualPointer(router->fBrowser))
            result = TVirtualPointer_HandleUIEvent(pointer, event);
    // The pointer used the event, so the saved procedure must not act on it a second time.
    if (result == 0)
        return 0;
    const TUIEventProc saved = adaptor.fSavedHandleProcs[event->fKind];
    return saved ? saved(router, event) : 1;
}

// ---- Virtual-pointer procedures ---------------------------------------------------------------------

void Browser_PlateVP_NotifyPointer(TVirtualPointer* pointer, TBrowserWindow* window, int32_t, int32_t, int32_t,
                                   int32_t shape, int32_t mode)
{
    TBrowser* browser = pointer->fBrowser;
    int32_t before = 0;
    if (!UpdateWindow(browser, window, __LINE__, [&](TBrowserWindowPlateVP& r) {
            // The old mode is read before it is overwritten; the test for the end of a selection
            // below needs both.
            before = r.fPointerMode;
            r.fPointerShape = shape;
            r.fPointerMode = mode;
        }))
        return;
    TBrowserPlateVP adaptor;
    // A selection ends when the mode goes from 3 to 0 with text still selected. Going from 3 to 0
    // with nothing selected, or from 2 to 0, does not call the host.
    if (before == 3 && mode == 0 && TBrowser_WindowIsTextSelected(browser, window) && LoadBrowser(browser, &adaptor) &&
        adaptor.fSelectionEndProc)
        adaptor.fSelectionEndProc(browser, window);
    // Comes last, so the shape is worked out from the values just stored and after the host has
    // dealt with the selection.
    TBrowserWindow_PlateVP_UpdateCursor(browser, window);
}

tova_bool Browser_PlateVP_PaneWindowRect(TBrowserPane* pane, TRect* outRect)
{
    TRect view{};
    TBrowserPane_PageView(pane, &view);
    // Starts as the pane's own size at 0,0 and is then passed through each parent in turn up to
    // the root. For the root pane the loop does not run and the rectangle stays at 0,0.
    TRect r{0, 0, view.fWidth, view.fHeight};
    // If a parent cannot place the pane, the rectangle reached so far is still handed out, and
    // false tells the caller that it is not in window terms.
    for (TBrowserPane* p = pane; TBrowserPane_ParentPane(p); p = TBrowserPane_ParentPane(p))
        if (!TBrowserPane_PositionInParent(p, &r)) {
            *outRect = r;
            return tova_false;
        }
    *outRect = r;
    return tova_true;
}

void Browser_PlateVP_PaneRect(TVirtualPointer*, TBrowserPane* pane, TRect* outRect)
{
    if (!outRect) {
        tovaDebugAssertFailPeer("tova_nil != out_rect", __FILE__, __LINE__, nullptr, nullptr);
        return;
    }
    // The toolkit's plate where the pane has one; the host's own panes report their places.
    if (pane->fPlate && TPLPlate_GetPix(TPLPlate(pane->fPlate))) {
        TPLPlate_GetContentRect(TPLPlate(pane->fPlate), outRect);
        return;
    }
    (void)Browser_PlateVP_PaneWindowRect(pane, outRect);
}

tova_bool Browser_PlateVP_IsPaneShown(TVirtualPointer*, TBrowserPane* pane)
{
    // With a live plate the toolkit's word is final. A pane without one counts as shown unless it
    // is only waiting to be reused.
    if (pane->fPlate && TPLPlate_GetPix(TPLPlate(pane->fPlate)))
        return TPLPlate_IsShow(TPLPlate(pane->fPlate));
    return (TBrowserPane_Flags(pane) & TOVA_PANE_WAITING_REUSE) ? tova_false : tova_true;
}

// ---- The host layer's names -------------------------------------------------------------------------

void TBrowser_PlateVP_Stop(TBrowser* browser) { TBrowser_PlateVP_End(browser); }
void TBrowser_PlateVP_SetOption(TBrowser* browser, int32_t option) { TBrowser_PlateVP_SetPlateCursor(browser, option); }
int32_t TBrowser_PlateVP_Option(TBrowser* browser) { return TBrowser_PlateVP_IsPlateCursor(browser); }
// Here `mode` is the plain on flag, 0 or 1, and not the pointer mode that ComputeShape works with.
void PlateVP_SetWindowMode(TBrowser* browser, TBrowserWindow* window, int32_t mode)
{
    TBrowserWindow_PlateVP_SetPointerOn(browser, window, mode);
}
int32_t PlateVP_GetWindowMode(TBrowser* browser, TBrowserWindow* window)
{
    return TBrowserWindow_PlateVP_IsPointerOn(browser, window);
}
TVirtualPointer* VirtualPointer_Get(TBrowser* browser)
{
    // Gives the pointer only while the adaptor's record is there, so the host gets null before
    // Start and after Stop.
    return BrowserPix(browser) ? TBrowser_VirtualPointer(browser) : nullptr;
}
// The host's data pointer travels as an integer and is not owned here; it must stay valid for as
// long as the timer procedure may be called.
void VirtualPointer_SetTimerProc(TVirtualPointer* pointer, TVirtualPointerTimerProc proc, void* data)
{
    if (pointer)
        TVirtualPointer_SetTimerProc(pointer, proc, reinterpret_cast<uintptr_t>(data));
}
// The procedure is kept in the browser's record and not in the pointer. It is the same field that
// TBrowser_PlateVP_SetCursorProc sets, so the later of the two calls wins.
void VirtualPointer_SetMoveProc(TVirtualPointer* pointer, TBrowserPlateVPCursorProc proc)
{
    if (pointer)
        TBrowser_PlateVP_SetCursorProc(pointer->fBrowser, proc);
}
void VirtualPointer_Reset(TVirtualPointer* pointer, TBrowserWindow* window)
{
    if (pointer)
        TVirtualPointer_Reset(pointer, window);
}
// Without a pointer the answer is false, so the host cannot tell that case from a move that
// failed.
tova_bool VirtualPointer_MoveToFocus(TVirtualPointer* pointer, TBrowserWindow* window)
{
    return pointer ? TVirtualPointer_MoveToFocus(pointer, window) : tova_false;
}
tova_bool VirtualPointer_FocusAtPointer(TVirtualPointer* pointer, TBrowserWindow* window)
{
    return pointer ? TVirtualPointer_FocusUnderPointer(pointer, window) : tova_false;
}
void VirtualPointer_TimerStep(TVirtualPointer* pointer, TBrowserWindow* window)
{
    if (pointer && window)
        TVirtualPointer_HandleTimer(pointer, window);
}
// `flags` must not be null, as it is written before the other arguments are looked at. A null
// pointer or window therefore gives 0, and only the low four bits are passed on: 0x1A would come
// out as 0x0A.
void VirtualPointer_EdgeFlags(TVirtualPointer* pointer, TBrowserWindow* window, uint32_t* flags)
{
    *flags = 0;
    if (pointer && window)
        TVirtualPointer_Indicators(pointer, window, flags);
    *flags &= 0x0F;
}
