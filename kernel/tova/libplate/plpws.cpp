// Widget toolkit: the platform-widget layer: the global context, plate contexts of windows, root panes and the host's queries.
#include "tova/libplate/plpws.h"

#include <cstring>

#include "tova/libplate/pldrawmag.h"
#include "tova/libplate/plcompo.h"
#include "tova/libplate/plevent.h"
#include "tova/libplate/ploffscreen.h"
#include "tova/libplate/plpane.h"
#include "tova/libplate/plskin.h"
#include "tova/libplate/plstyle.h"
#include "tova/libplate/pltoolkit.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// Tag given to TovaMemoryFromScope by the two functions here that allocate directly: the one
// making the toolkit context and the one making a window's plate context.
constexpr uint32_t kMemoryFrom_PWS = TOVA_MEMFROM_TIDE_WND;

// Device numbers index the per-device arrays of the toolkit context, so valid ones run from 0 to
// kPL_DeviceCount - 1. The entry points that index those arrays test the number here first.
bool ValidDevice(int32_t device) { return device >= 0 && device < kPL_DeviceCount; }

// Folds two cases into one: a nil holder and a holder whose context is gone both give nil, so
// callers need a single test.
TPLToolkit* Of(TPWSGlobalContext** holder) { return holder ? *holder : nullptr; }

// The browser sets a window's drawing magnification through the toolkit.
void SetWindowDrawMagnification(TBrowserWindow* window, int32_t numerator, int32_t denominator)
{
    // Passes the address of the window's own fPL slot. A window whose slot is still empty is
    // ignored further down, in TPLContext_SetDrawMagnification.
    if (window)
        TPLContext_SetDrawMagnification(&window->fPL, numerator, denominator);
}

// A window of the browser gets its plate context, a root pane plate over its
// drawing host window and a window plate over its frame host window holding
// the pane; a failure takes down what was made, in reverse order.
tova_bool NewBrowserWindow(TBrowserWindow* window, void* frameHost, void* paneHost, int32_t device, TPL** outContext,
                           tova_handle* outPanePlate, tova_handle* outFramePlate)
{
    // The context is built in a local and the three out parameters are written only once
    // everything exists, so a failed call leaves the caller's values as they were.
    TPL* pl = nullptr;
    if (!ValidDevice(device) || !TPLContext_New(&pl, TBrowserWindow_Browser(window), window))
        return tova_false;
    const TPLPlate pane = PWS_NewRootPane(pl, paneHost, device);
    // The holder is tried only when there is a pane, so a nil frame stands for either failure and
    // the single cleanup branch below covers both.
    const TPLPlate frame = pane ? TPWS_NewWindowHolder(pl, frameHost, pane) : kPLPlate_Nil;
    if (!frame) {
        if (pane)
            TPLPlate_Delete(pane);
        TPLContext_Delete(&pl);
        return tova_false;
    }
    *outContext = pl;
    *outPanePlate = pane;
    *outFramePlate = frame;
    return tova_true;
}

// Frame first, then the pane it holds, then the context both belong to: the plates must go while
// their context still exists. The handles may be nil. The context pointer is a by-value copy, so
// only that copy is cleared here and the caller's own pointer is left unchanged.
void DeleteBrowserWindow(TBrowserWindow*, TPL* context, tova_handle panePlate, tova_handle framePlate)
{
    if (framePlate)
        TPLPlate_Delete(framePlate);
    if (panePlate)
        TPLPlate_Delete(panePlate);
    TPLContext_Delete(&context);
}

// The address of this table also serves as a mark: TPLToolkit_MakeContextsOnly compares against it
// to see whether the full window procedures are installed.
constexpr TBrowserWindowToolkitProcs kWindowProcs = {
    .fNewWindow = NewBrowserWindow,
    .fDeleteWindow = DeleteBrowserWindow,
    .fPaneStateWord = TPLPane_StateWord,
    .fPaintFrameSet = TPLPane_PaintFrameSet,
};

// Makes the plate context alone. The two plate handles are not written, so the caller must have
// set them beforehand if it reads them later. With no root pane made here, pl->fRootPane is not
// set by this path, which is the case TPWS_ContextOfListener tests for.
tova_bool NewContextOnly(TBrowserWindow* window, void*, void*, int32_t device, TPL** outContext, tova_handle*,
                         tova_handle*)
{
    return ValidDevice(device) && TPLContext_New(outContext, TBrowserWindow_Browser(window), window);
}

void DeleteContextOnly(TBrowserWindow*, TPL* context, tova_handle, tova_handle) { TPLContext_Delete(&context); }

// The two procedures not named here, fPaneStateWord and fPaintFrameSet, are nil through aggregate
// initialization, so whoever calls through the table has to test them.
constexpr TBrowserWindowToolkitProcs kContextOnlyProcs = {
    .fNewWindow = NewContextOnly,
    .fDeleteWindow = DeleteContextOnly,
};

}  // namespace

// ---- Global context ---------------------------------------------------------------------------------

tova_bool TPWSGlobalContext_New(TPWSGlobalContext** holder, TBrowser* browser)
{
    TovaMemoryFromScope from(kMemoryFrom_PWS);
    // Zero-filled memory matters: host interface pointers, the default-style flag and the user
    // word all start out as nil or 0 without being set one by one.
    auto* context = static_cast<TPLToolkit*>(tova_std_memory_zeroalloc(sizeof(TPLToolkit)));
    *holder = context;
    if (!context)
        return tova_false;
    // The browser is given the holder, not the context, before initialization runs, so a lookup
    // through TBrowser_ToolkitHolder during it already finds this toolkit. The holder variable
    // must therefore stay at its address as long as the browser refers to it.
    TBrowser_SetToolkitHolder(browser, holder);
    if (!TPLToolkit_Initialize(context, browser)) {
        // Undone in this order so that the browser no longer refers to the holder by the time the
        // context behind it is freed.
        TBrowser_SetToolkitHolder(browser, nullptr);
        tova_std_memory_free(context);
        *holder = nullptr;
        return tova_false;
    }
    // Installed only after initialization succeeded, so a failed call leaves no procedure behind
    // that would need a toolkit.
    TBrowser_SetDrawMagnificationProc(browser, SetWindowDrawMagnification);
    browser->fWindowToolkitProcs = &kWindowProcs;
    return tova_true;
}

void TPWSGlobalContext_Delete(TPWSGlobalContext** holder)
{
    TPLToolkit* context = Of(holder);
    if (!context)
        return;
    // The default style is taken off while the toolkit is still whole; after TPLToolkit_Finalize
    // the context is only good for reading the browser pointer and for being freed.
    if (context->fDefaultStyleInUse)
        TPWSGlobalContext_UnsetDefaultStyle(holder);
    TPLToolkit_Finalize(context);
    // The browser is detached only if it still refers to this very holder. If another toolkit has
    // been registered since, its holder and procedures stay in place.
    if (TBrowser_ToolkitHolder(context->fBrowser) == holder) {
        TBrowser_SetToolkitHolder(context->fBrowser, nullptr);
        TBrowser_SetDrawMagnificationProc(context->fBrowser, nullptr);
        // Clears whichever table is installed, the full one or the contexts-only one.
        context->fBrowser->fWindowToolkitProcs = nullptr;
    }
    tova_std_memory_free(context);
    *holder = nullptr;
}

tova_bool TPLToolkit_New(TPLToolkit** holder, TBrowser* browser) { return TPWSGlobalContext_New(holder, browser); }

void TPLToolkit_Delete(TPLToolkit** holder) { TPWSGlobalContext_Delete(holder); }

// Swaps the table only where the full one is installed, so a browser without a toolkit stays
// without window procedures and a second call changes nothing. Call it before windows are opened:
// a window made by NewBrowserWindow would afterwards be closed by DeleteContextOnly, which ignores
// its plate handles.
void TPLToolkit_MakeContextsOnly(TBrowser* browser)
{
    if (browser && browser->fWindowToolkitProcs == &kWindowProcs)
        browser->fWindowToolkitProcs = &kContextOnlyProcs;
}

void TPWSGlobalContext_SetHostInterfaceX(TPWSGlobalContext** holder, int32_t device, const TAWSInterface* display,
                                         const TAWSEmbedInterface* embed)
{
    TPLToolkit* context = Of(holder);
    if (!context || !ValidDevice(device))
        return;
    // Only the pointers are stored, so the host's interface tables must outlive their use by the
    // toolkit.
    context->fHostDisplay[device] = display;
    context->fHostEmbed[device] = embed;
}

void TPWSGlobalContext_SetHostInterface(TPWSGlobalContext** holder, const TAWSInterface* display,
                                        const TAWSEmbedInterface* embed)
{
    TPWSGlobalContext_SetHostInterfaceX(holder, 0, display, embed);
}

int32_t TPWSGlobalContext_InstallInterfaceX(TPWSGlobalContext** holder, int32_t device)
{
    TPLToolkit* context = Of(holder);
    if (!context || !ValidDevice(device))
        return 0;
    // The device's tables inside the context are filled first, because the next call hands the
    // browser pointers to them. The result is the browser's own answer, or 0 when there is no
    // context or the device is out of range.
    TPWS_BuildInterfaces(context, device);
    return TBrowser_SetAWSInterfaceX(context->fBrowser, device, &context->fDisplay[device], &context->fEmbed[device]);
}

int32_t TPWSGlobalContext_InstallInterface(TPWSGlobalContext** holder)
{
    return TPWSGlobalContext_InstallInterfaceX(holder, 0);
}

int32_t TPWSGlobalContext_SetDefaultStyle(TPWSGlobalContext** holder)
{
    TPLToolkit* context = Of(holder);
    const void* data = nullptr;
    int32_t size = 0;
    // The data is looked at before the context, so a build without a default style asserts even
    // when the holder is empty.
    TPLStyle_GetDefault(&data, &size);
    if (!data) {
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr,
                                "TPWSGlobalContext_SetDefaultStyle: need define TOVA_CONFIG_USE_PLATE_DEFAULT_STYLE!");
        return 0;
    }
    // 0 is also the answer when the default style is already in use: a first successful call gives
    // a nonzero result, a second one in a row gives 0 and loads nothing.
    if (!context || TPLToolkit_IsDefaultStyleInUse(context))
        return 0;
    const tova_bool loaded = TPLToolkit_SetStyle(context, data, size);
    // The flag is set only after a successful load; TPWSGlobalContext_Delete relies on it to
    // decide whether a style has to be taken off.
    if (loaded)
        TPLToolkit_SetDefaultStyleInUse(context, tova_true);
    return loaded;
}

// The address of the parameter serves as a temporary holder, which works because the callee only
// reads through it. A style already in use gives tova_false here too.
tova_bool TPLToolkit_UseDefaultStyle(TPLToolkit* toolkit)
{
    return TPWSGlobalContext_SetDefaultStyle(&toolkit) ? tova_true : tova_false;
}

// Resets the style without asking whether the default one is in use, and clears the flag whatever
// the reset answers, so TPWSGlobalContext_SetDefaultStyle can load again afterwards.
void TPWSGlobalContext_UnsetDefaultStyle(TPWSGlobalContext** holder)
{
    TPLToolkit* context = Of(holder);
    if (!context)
        return;
    (void)TPLToolkit_ResetStyle(context);
    TPLToolkit_SetDefaultStyleInUse(context, tova_false);
}

TAWSInterface* TPWSGlobalContext_DisplayInterface(TPWSGlobalContext** holder, int32_t device)
{
    TPLToolkit* context = Of(holder);
    return context && ValidDevice(device) ? &context->fDisplay[device] : nullptr;
}

TAWSEmbedInterface* TPWSGlobalContext_EmbedInterface(TPWSGlobalContext** holder, int32_t device)
{
    TPLToolkit* context = Of(holder);
    return context && ValidDevice(device) ? &context->fEmbed[device] : nullptr;
}

const TAWSInterface* TPWSGlobalContext_HostDisplay(const TPWSGlobalContext* context, int32_t device)
{
    return context && ValidDevice(device) ? context->fHostDisplay[device] : nullptr;
}

void TPWSGlobalContext_ApplySettings(TPWSGlobalContext** holder, const TPWSSettings* settings)
{
    if (TPLToolkit* context = Of(holder))
        TPLToolkit_ApplyConfig(context, settings);
}

void TPLToolkit_ApplyHostSettings(TPLToolkit* toolkit, const TPLHostSettings* host)
{
    // The settings record lives on the stack for this call: cleared before the setters run,
    // applied, then released. The release has to come last, since applying reads the record.
    TPWSSettings settings;
    TPWSSettings_Clear(&settings);
    TPWSSettings_SetFocusFrame(&settings, host->fFocusWidth, host->fFocusColor, host->fFocusStyle);
    TPWSSettings_SetPaneBarWidth(&settings, host->fPaneBarWidth);
    TPWSSettings_SetInlineFrameBarWidth(&settings, host->fInlineFrameBarWidth);
    TPWSSettings_SetTextLimit(&settings, host->fTextLimit);
    TPWSSettings_SetListItemLines(&settings, host->fListEntryLines);
    // Without a caption the cleared record's own value stands. A caption that cannot be set is
    // ignored and the other settings are still applied.
    if (host->fCaption)
        (void)TPWSSettings_SetBrowseCaption(&settings, host->fCaption);
    TPWSGlobalContext_ApplySettings(&toolkit, &settings);
    TPWSSettings_Release(&settings);
}

namespace {
// Every hook shares one form in the toolkit: a slot number, an untyped procedure pointer and a
// user pointer. The typed setters below differ only in slot and signature, so the type cast in
// must match the type the slot's caller casts back to.
void Set(TPWSGlobalContext** holder, int32_t hook, void* proc, void* user)
{
    if (TPLToolkit* context = Of(holder))
        TPLToolkit_SetHook(context, hook, proc, user);
}
template <typename F>
void Get(TPWSGlobalContext** holder, int32_t hook, F* outProc, void** outUser)
{
    // Starts as nil so that the caller gets a nil procedure if the toolkit writes none.
    void* proc = nullptr;
    TPLToolkit_GetHook(Of(holder), hook, &proc, outUser);
    *outProc = reinterpret_cast<F>(proc);
}
}  // namespace

void TPWSGlobalContext_SetBeginEditProc(TPWSGlobalContext** h, TPLEditHook p, void* u)
{
    Set(h, kPLHook_BeginEdit, reinterpret_cast<void*>(p), u);
}
void TPWSGlobalContext_SetEndEditProc(TPWSGlobalContext** h, TPLEditHook p, void* u)
{
    Set(h, kPLHook_EndEdit, reinterpret_cast<void*>(p), u);
}
void TPWSGlobalContext_SetBeginFileSelectProc(TPWSGlobalContext** h, TPLEditHook p, void* u)
{
    Set(h, kPLHook_BeginFileSelect, reinterpret_cast<void*>(p), u);
}
void TPWSGlobalContext_SetEndFileSelectProc(TPWSGlobalContext** h, TPLEditHook p, void* u)
{
    Set(h, kPLHook_EndFileSelect, reinterpret_cast<void*>(p), u);
}
void TPWSGlobalContext_SetSelectFileProc(TPWSGlobalContext** h, TPLDisplayNameHook p, void* u)
{
    // Stored in the display-name slot despite the function's name; look for kPLHook_DisplayName to
    // find where it is used.
    Set(h, kPLHook_DisplayName, reinterpret_cast<void*>(p), u);
}
void TPWSGlobalContext_SetEnterControlNotify(TPWSGlobalContext** h, TPLActiveChangeHook p, void* u)
{
    // The enter-control notification is the active-change hook; its getter below reads the same
    // slot.
    Set(h, kPLHook_ActiveChange, reinterpret_cast<void*>(p), u);
}
void TPWSGlobalContext_GetEnterControlNotify(TPWSGlobalContext** h, TPLActiveChangeHook* p, void** u)
{
    Get(h, kPLHook_ActiveChange, p, u);
}
void TPWSGlobalContext_SetListChangeHook(TPWSGlobalContext** h, TPLListChangeHook p, void* u)
{
    Set(h, kPLHook_ListChange, reinterpret_cast<void*>(p), u);
}
void TPWSGlobalContext_GetListChangeHook(TPWSGlobalContext** h, TPLListChangeHook* p, void** u)
{
    Get(h, kPLHook_ListChange, p, u);
}
void TPWSGlobalContext_SetOffscreenProc(TPWSGlobalContext** h, TPLOffScreenProc p)
{
    // This procedure type comes without a user pointer, so the slot's is set to nil.
    Set(h, kPLHook_OffScreen, reinterpret_cast<void*>(p), nullptr);
}
void TPWSGlobalContext_SetControlDrawProc(TPWSGlobalContext** h, TPLControlDrawHook p, void* u)
{
    Set(h, kPLHook_ControlDraw, reinterpret_cast<void*>(p), u);
}
void TPWSGlobalContext_GetControlDrawProc(TPWSGlobalContext** h, TPLControlDrawHook* p, void** u)
{
    Get(h, kPLHook_ControlDraw, p, u);
}

void TPWSGlobalContext_SetUserWord(TPWSGlobalContext** holder, int32_t word)
{
    if (TPLToolkit* context = Of(holder))
        context->fUserWord = word;
}

int32_t TPWSGlobalContext_GetUserWord(TPWSGlobalContext** holder)
{
    TPLToolkit* context = Of(holder);
    return context ? context->fUserWord : 0;
}

// ---- Skins by control type -------------------------------------------------------------------------------------

int32_t TPWS_ClassIdOfControlType(int32_t controlType)
{
    // Indexed by control type, so the order is fixed: 0 is a check box, 3 a scroll bar, 6 the
    // cursor. A new entry needs the range test below widened with it.
    constexpr int32_t kClassOf[] = {PLATE_CLASSID_CHECK,     PLATE_CLASSID_TEXT, PLATE_CLASSID_BUTTON,
                                    PLATE_CLASSID_SCROLLBAR, PLATE_CLASSID_LIST, PLATE_CLASSID_CHOICE,
                                    PLATE_CLASSID_CURSOR};
    if (controlType < 0 || controlType > 6) {
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "control type");
        return 13;
    }
    return kClassOf[controlType];
}

TPLClass* TPWS_ClassOfControlType(TPWSGlobalContext** holder, int32_t controlType)
{
    const int32_t id = TPWS_ClassIdOfControlType(controlType);
    // The id is tested again before the class lookup, so an id outside 0 to
    // PLATE_CLASSID_FILESELECT gives nil instead of reaching the toolkit. The skin functions below
    // turn that nil into a nil result or into doing nothing.
    return id >= 0 && id <= PLATE_CLASSID_FILESELECT ? TPLToolkit_GetClass(Of(holder), id) : nullptr;
}

TPLSkin* TPWS_RegisterSkin(TPWSGlobalContext** holder, int32_t controlType, int32_t state, int32_t part,
                           int32_t smallest, int32_t largest, TWWWPixelMap* pixmap)
{
    TPLClass* cls = TPWS_ClassOfControlType(holder, controlType);
    return cls ? TPLToolkit_RegisterSkin(Of(holder), cls, state, part, smallest, largest, pixmap) : nullptr;
}

TPLSkin* TPWS_GetSkin(TPWSGlobalContext** holder, int32_t controlType, int32_t state, int32_t part, int32_t size)
{
    TPLClass* cls = TPWS_ClassOfControlType(holder, controlType);
    return cls ? TPLToolkit_GetSkin(Of(holder), cls, state, part, size) : nullptr;
}

tova_bool TPWS_RemoveSkin(TPWSGlobalContext** holder, TPLSkin* skin)
{
    TOVA_ASSERT_MSG(skin, "in_skin");
    return skin && Of(holder) ? TPLToolkit_DeleteSkin(Of(holder), skin) : tova_false;
}

void TPWS_SetDefaultDrawType(TPWSGlobalContext** holder, int32_t controlType, int32_t drawType)
{
    if (TPLClass* cls = TPWS_ClassOfControlType(holder, controlType))
        TPLToolkit_SetClassDrawType(Of(holder), cls, drawType);
}

// ---- Plate contexts -------------------------------------------------------------------------------------------

tova_bool TPWS_NewWindowContext(TPL** holder, TPWSGlobalContext** global, TBrowser*, TBrowserWindow* window)
{
    TovaMemoryFromScope from(kMemoryFrom_PWS);
    // Published through the holder before initialization and taken back if that fails, so after
    // any failure the caller finds nil there.
    auto* pl = static_cast<TPL*>(tova_std_memory_zeroalloc(sizeof(TPL)));
    *holder = pl;
    if (!pl)
        return tova_false;
    if (!TPL_Initialize(pl, Of(global), window)) {
        tova_std_memory_free(pl);
        *holder = nullptr;
        return tova_false;
    }
    return tova_true;
}

// Emptying the holder at the end makes a second delete through the same holder do nothing.
void TPWS_DeleteWindowContext(TPL** holder)
{
    TPL* pl = holder ? *holder : nullptr;
    if (!pl)
        return;
    TPL_Finalize(pl);
    tova_std_memory_free(pl);
    *holder = nullptr;
}

tova_bool TPLContext_New(TPL** slot, TBrowser* browser, TBrowserWindow* window)
{
    TPWSGlobalContext** global = TBrowser_ToolkitHolder(browser);
    // A window context needs a live toolkit. The slot is set to nil here as well, so this failure
    // looks the same to the caller as one inside TPWS_NewWindowContext.
    if (!global || !*global) {
        *slot = nullptr;
        return tova_false;
    }
    return TPWS_NewWindowContext(slot, global, browser, window);
}

void TPLContext_Delete(TPL** slot) { TPWS_DeleteWindowContext(slot); }

TPLToolkit* TPLContext_Toolkit(const TPL* context) { return context ? TPL_GetToolkit(context) : nullptr; }
TBrowserWindow* TPLContext_Window(const TPL* context) { return context ? TPL_GetWindow(context) : nullptr; }

void TPLContext_SetDrawMagnification(TPL** slot, int32_t numerator, int32_t denominator)
{
    // Both parts must be positive, otherwise the present magnification stays: 3 over 2 is applied,
    // while 3 over 0, a division by zero, is dropped.
    if (slot && *slot && numerator > 0 && denominator > 0)
        TPL_SetMagnificationAndFonts(*slot, numerator, denominator);
}

void TPWS_WindowResized(TPL** holder, TBrowserWindow* window, TBrowserPane* rootPane)
{
    if (TPL* pl = holder ? *holder : nullptr)
        TPL_ResizeRoot(pl, window, rootPane);
}

void TPWS_WindowRefresh(TPL** holder, TBrowserWindow* window, TBrowserPane* rootPane)
{
    if (TPL* pl = holder ? *holder : nullptr)
        TPL_LayoutRoot(pl, window, rootPane);
}

TPLPlate TPWS_PaneAtPoint(TPL** holder, int32_t x, int32_t y)
{
    TPL* pl = holder ? *holder : nullptr;
    const TPLPlate start = pl ? TPL_GetTopPane(pl) : kPLPlate_Nil;
    if (!start)
        return kPLPlate_Nil;
    const TPLPlate found = TPLPane_HitTest(start, x, y);
    // No hit deeper in the tree still answers the top pane; nil for a missed point comes only from
    // a window without one.
    if (!found)
        return start;
    // The caller wants a pane that holds content, so a component or an embed pane is replaced by
    // its parent. The class is tested before TPLPane_GetType, which is thus asked of panes only.
    if (TPLPlate_IsCompo(found) ||
        (TPLPlate_IsClassId(found, PLATE_CLASSID_PANE) && TPLPane_GetType(found) == PLATE_PANETYPE_EMBED))
        return TPLPlate_GetParent(found);
    return found;
}

TPLPlate TPWS_NewWindowHolder(TPL* pl, void* hostWindow, TPLPlate pane)
{
    const TPLPlate holder = TPLPlate_New(pl, PLATE_CLASSID_WINDOW);
    if (!holder)
        return kPLPlate_Nil;
    // The link is made in both directions: the holder records the pane and the pane gets the
    // holder as its parent. A nil pane is allowed and gives a holder with nothing in it.
    TPLPlate_SetHostWindow(holder, hostWindow);
    TPLWindow_SetPane(holder, pane);
    if (pane)
        TPLPlate_SetParent(pane, holder);
    return holder;
}

TPLPlate PWS_NewRootPane(TPL* pl, void* hostWindow, int32_t device)
{
    const TPLPlate pane = TPLPlate_New(pl, PLATE_CLASSID_PANE);
    if (!pane)
        return kPLPlate_Nil;
    TPLPlate_SetHostWindow(pane, hostWindow);
    // The root pane is its own root, the end point for lookups that go from a pane to the root of
    // its tree.
    TPLPane_SetRootPane(pane, pane);
    TPLPane_SetType(pane, PLATE_PANETYPE_ROOT);
    TPLPane_SetDisplay(pane, device);
    TPL_SetRootPane(pl, pane);
    int32_t width = 0, height = 0;
    // Asked only after the host window and the device are stored on the pane. The size goes
    // straight into the bounds, with the origin at 0, 0, before the pane is shown.
    PWS_GetWindowSize(pane, &width, &height);
    const TRect bounds = {0, 0, width, height};
    TPLPane_SetBounds(pane, &bounds);
    TPLPlate_Show(pane, tova_true);
    // The context's cursor plate, if it has one, is hung under the new root pane.
    if (pl->fCursor)
        TPLPlate_SetParent(pl->fCursor, pane);
    return pane;
}

// ---- Queries and commands -------------------------------------------------------------------------------------

TBrowserPane* TPLPane_GetBrowserPaneOf(TPLPlate pane) { return static_cast<TBrowserPane*>(TPLPane_GetBrowserPane(pane)); }

// Lists and file selectors answer with their active state, their counterpart to editing. Classes
// without such a state answer false, whereas TPWS_SetEditing asserts for them, so a caller unsure
// of the class can ask here but must not set.
tova_bool TPWS_IsEditing(TPLPlate plate)
{
    switch (TPLPlate_ClassId(plate)) {
    case PLATE_CLASSID_TEXT: return TPLText_IsEditing(plate);
    case PLATE_CLASSID_LIST: return TPLList_IsActive(plate);
    case PLATE_CLASSID_CHOICE: return TPLChoice_IsEditing(plate);
    case PLATE_CLASSID_FILESELECT: return TPLFileSelect_IsActive(plate);
    default: return tova_false;
    }
}

void TPWS_SetEditing(TPLPlate plate, tova_bool editing)
{
    switch (TPLPlate_ClassId(plate)) {
    case PLATE_CLASSID_TEXT: TPLText_SetEditing(plate, editing); break;
    case PLATE_CLASSID_LIST: TPLList_SetActive(plate, editing); break;
    case PLATE_CLASSID_CHOICE: TPLChoice_SetEditing(plate, editing); break;
    case PLATE_CLASSID_FILESELECT: TPLFileSelect_SetActive(plate, editing); break;
    default: tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "no editing state"); break;
    }
}

void TPWS_GetControlRect(TPLPlate control, TRect* out)
{
    TPLPlate_GetBounds(control, out);
    const TPLPlate pane = TPLPlate_GetParent(control);
    // A control's bounds are relative to its pane. If the toolkit draws that pane, the rectangle
    // is moved on into the pane's parent's coordinates; a native pane has a host window of its
    // own, and the rectangle stays relative to it.
    if (pane && !TPLPlate_IsNative(pane))
        TPLPane_RectToParent(pane, out);
}

void TPWS_GetControlOrigin(TPLPlate control, int32_t* outX, int32_t* outY)
{
    TRect r;
    TPWS_GetControlRect(control, &r);
    *outX = r.fX;
    *outY = r.fY;
}

void TPWS_GetControlSize(TPLPlate control, int32_t* outWidth, int32_t* outHeight)
{
    TRect r;
    // The plain bounds are enough, since position does not matter for the size.
    TPLPlate_GetBounds(control, &r);
    *outWidth = r.fWidth;
    *outHeight = r.fHeight;
}

TPLPlate TPWS_GetControlPane(TPLPlate control) { return TPLPlate_GetParent(control); }

TBrowserPane* TPWS_GetControlBrowserPane(TPLPlate control)
{
    TOVA_ASSERT(TPLPlate_IsCompo(control));
    return TPLPane_GetBrowserPaneOf(TPLPlate_GetParent(control));
}

void TPWS_FocusInfo(TPL* pl, TPWSFocusInfo* out)
{
    out->fFocusedPane = pl ? pl->fFocusedPane : kPLPlate_Nil;
    out->fFocusedCompo = pl ? pl->fFocusedCompo : kPLPlate_Nil;
    // The flags come from the focused component alone; with only a pane focused, or no context,
    // they are 0.
    out->fInputFlags = out->fFocusedCompo ? TPLPlate_GetInputFlags(out->fFocusedCompo) : 0;
}

void TPWS_CallListChangeHook(TPLPlate list)
{
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(list);
    // The hook is optional and without one nothing happens. Otherwise it gets the browser window
    // (nil if the list has no context), the browser pane of the list's parent, the list itself and
    // the user pointer stored with the hook.
    auto hook = TPLToolkit_HookProc<TPLListChangeHook>(toolkit, kPLHook_ListChange);
    if (!hook)
        return;
    TPL* pl = TPLPlate_GetPL(list);
    hook(pl ? pl->fWindow : nullptr, TPLPane_GetBrowserPane(TPLPlate_GetParent(list)), list,
         TPLToolkit_HookUser(toolkit, kPLHook_ListChange));
}

// The context must exist, as it is used untested; the root pane may be absent. While the capture
// lasts, the root pane takes the given rectangle as its bounds in place of the window's size.
void TPWS_SetCaptureRect(TPL* pl, const TRect* rect)
{
    TPL_SetDisplayRect(pl, rect);
    if (pl->fRootPane)
        TPLPane_SetBounds(pl->fRootPane, rect);
}

void TPWS_ClearCaptureRect(TPL* pl)
{
    TPL_SetDisplayRect(pl, nullptr);
    if (!pl->fRootPane)
        return;
    int32_t width = 0, height = 0;
    // This writes the bounds field alone. TPLPane_SetBounds below then finds the capture rectangle
    // as the pane's previous bounds when it is given the window's full size.
    TPLPlate_SetBounds(pl->fRootPane, &pl->fCaptureRect);
    PWS_GetWindowSize(pl->fRootPane, &width, &height);
    const TRect bounds = {0, 0, width, height};
    TPLPane_SetBounds(pl->fRootPane, &bounds);
}

TPL* TPWS_ContextOfListener(const TAWSEventListener* listener)
{
    if (!listener)
        return nullptr;
    // Listeners of embedded windows are turned away before the window lookup below.
    if (listener->fType == TOVA_AWSEVL_TYPE_EMBEDWINDOW)
        return nullptr;
    // A context made without plates (the host draws the window) holds nothing input could reach.
    TPL* pl = TBrowserWindow_PL(TAWSEventListener_Window(listener));
    return pl && pl->fRootPane ? pl : nullptr;
}
