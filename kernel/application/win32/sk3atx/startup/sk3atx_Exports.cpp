// Host layer: the kernel's exported functions.
//
// Each export enters the module state and makes one call on; the table in
// common/kernel_exports.h declares them, so a definition here that differs
// from its row does not compile. Exports that need a running browser do
// nothing (or answer their "not available" code) before StartBrowser and
// after EndBrowser, instead of reaching a core that is not there.
#include "common/handset_keys.h"
#include "common/kernel_exports.h"
#include "generation.h"
#include "outside/flashlite3/flashlite3.h"
#include "package/brek/brek_clipaviewer.h"
#include "package/brek/brek_operator_glue.h"
#include "platform/loop/keys.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/content/sk3atx_Capture.h"
#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "application/win32/sk3atx/texts/sk3atx_HostSettings.h"
#include "application/win32/sk3atx/services/sk3atx_PDF.h"
#include "application/win32/sk3atx/net/sk3atx_SSLLog.h"
#include "application/win32/sk3atx/startup/sk3atx_ModuleState.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libwww/browser/tova_browser_winquery.h"

#include <cstring>

SK3ATX_KERNEL_EXPORTS(SK3ATX_KERNEL_EXPORT_DECLARATION)

namespace {

// The exports' own result codes, past the control's set (0 to 26) that the
// control passes on as they come.
// The player library's missing version is told with the control's 9.
constexpr int32_t kResult_NoFlashVersion = SK3ATX_ERROR_BROWSER_NOT_STARTED;
constexpr int32_t kResult_PDFFileAccess = 27;
constexpr int32_t kResult_NoCard = 28;
constexpr int32_t kResult_WindowNotListed = 29;
constexpr int32_t kResult_NoPDF = 30;
constexpr int32_t kResult_NoMail = 38;

// The window and glue records are used with or without a running browser: many setters write to
// them before StartBrowser. What belongs to the core may be reached only after Running() has
// answered true.
CBrowserWnd* Wnd() { return GetBrowserWnd(); }
CBrowserGlue* Glue() { return GetBrowserGlue(); }
bool Running() { return Wnd()->fRunning != 0; }

// Null in two cases: no window is active, or the active one has no core window. Callers test this
// one result for both.
TBrowserWindow* ActiveCoreWindow()
{
    CGlueWindow* active = GetGlueBrowserWindow();
    return active ? active->fCoreWindow : nullptr;
}

// Called after a reload, an abort, a history step and a scroll, so that the core's main part gets
// to what was just asked of it.
void WakeCore()
{
    (void)TBrowserMain_WakeUp(GetGlueBrowserMain());
}

// Answers the stored value itself, not a result code. An export built on this returns 5 after
// storing 5, which the host must not read as an error number.
int32_t StoreInt(int32_t* field, int32_t value)
{
    *field = value;
    return value;
}

// Lets a host pass null for a number it does not want.
void SetOut(int32_t* out, int32_t value)
{
    if (out)
        *out = value;
}

// A text a call made, handed out to the caller's value when the call
// answered success (0, for the PDF services too), and freed either way.
static_assert(int32_t{kPDF_OK} == int32_t{SK3ATX_S_OK});
int32_t HandOutText(TAbiVariant* out, TKernelText& text, int32_t result)
{
    if (result == SK3ATX_S_OK)
        KernelVariant_SetText(out, KernelText_Get(&text));
    KernelText_Free(&text);
    return result;
}

bool PDFRunning() { return Running(); }
// The glue of a running browser, none otherwise (the services then answer 30).
CBrowserGlue* PDFGlue() { return Running() ? Glue() : nullptr; }

// The panel hears of a change of view (slot 37) or of data (slot 38) after
// every service of that kind, whatever its result.
int32_t PDFDisp(int32_t result)
{
    // The service has already run by now, since its result is the argument; the host therefore
    // hears of the view after the change. Without a running browser PDF_GoNextPage gets 30 from
    // the service, the slot is still called, and 30 is returned.
    ModuleStateScope state;
    CBrowserWnd_NotifyPDFDispStateChanged();
    return result;
}

int32_t PDFData(int32_t result)
{
    ModuleStateScope state;
    CBrowserWnd_NotifyPDFDataStateChanged();
    return result;
}

int32_t PDFOut(int32_t (*service)(CBrowserGlue*, int32_t*), int32_t* out)
{
    ModuleStateScope state;
    if (!Running())
        return kResult_NoPDF;
    // The service writes to a local, so the caller's number stays as it was when the service
    // fails.
    int32_t value = 0;
    const int32_t result = service(Glue(), &value);
    if (result == kPDF_OK)
        SetOut(out, value);
    return result;
}

int32_t PDFText(int32_t (*service)(CBrowserGlue*, TKernelText*), TAbiVariant* out)
{
    ModuleStateScope state;
    if (!Running())
        return kResult_NoPDF;
    TKernelText text{};
    // The text is bound by reference and the service fills it while the arguments are evaluated.
    // HandOutText thus sees the filled text in whatever order the compiler evaluates them, and
    // frees it on success and on failure.
    return HandOutText(out, text, service(Glue(), &text));
}

// The character-set ids that SetCharcode's selections 1 to 7 force.
constexpr int32_t kCharcodeSets[] = {32, 1, 3, 2, 4, 9, 12};

// Leaves `url` untouched when there is no root pane, no focus or no link at the focus. Callers
// start with an empty text and take a non-null fText as "a link was found". The caller frees the
// text.
void FocusedLink(TKernelText* url)
{
    TBrowserPane* root = GetGlueBrowserRootPane();
    if (!root)
        return;
    TBrowser* browser = GetGlueBrowser();
    TFocusMoveInfo info{};
    TBrowser_FocusMoveInfo(browser, root, &info, 0, 0);
    // Returning here needs no tidying, as the element record has not been filled yet.
    if (!info.fTarget)
        return;
    TPageElementInfo element{};
    // The target is a page's of the focused pane, a frame's when a frame has the focus.
    if (TBrowser_PanePageElementInfoByEventTarget(browser, info.fPane, info.fTarget,
                                                  &element) &&
        (element.fFlags & kPageElementInfo_Link) && element.fLinkValue) {
        // The lock holds the string's memory in place while it is copied. The characters begin
        // TOVA_FIXEDSTRING_TEXT bytes into the block, and their count comes from the string's
        // length, not from a terminator.
        TovaLocked<const char, TFixedString> text(element.fLinkValue);
        if (text.get())
            (void)KernelText_Set(url, text.get() + TOVA_FIXEDSTRING_TEXT, TFixedString_Length(element.fLinkValue));
    }
    // Reached with or without a link, because the element record may hold values of its own once
    // the query has run.
    TPageElementInfo_Tidy(&element);
}

// Up and left are the other way: the most negative distance, which has no
// opposite, goes as far as the other way goes.
int32_t Opposite(int32_t amount) { return amount == INT32_MIN ? INT32_MAX : -amount; }

}  // namespace

// ---- Lifecycle ----------------------------------------------------------------------------

SK3ATX_EXPORT int32_t GetActiveXVersion()
{
    // Reads just the generation record, so the version can be asked for before StartBrowser and
    // without entering the module state.
    return Kernel_Generation().fVersionId;
}

SK3ATX_EXPORT void SetCallbackProcs(const TCallbackProcs* procs, TCallbackUser user)
{
    ModuleStateScope state;
    // There is no test for a running browser: a host may install its table before StartBrowser and
    // so receive what is sent during the start.
    CBrowserWnd_SetCallbackProcs(procs, user);
}

SK3ATX_EXPORT int32_t StartBrowser(TAbiWindow hostWindow)
{
    ModuleStateScope state;
    return CBrowserWnd_StartBrowser(static_cast<THostWindow>(hostWindow));
}

SK3ATX_EXPORT void EndBrowser()
{
    ModuleStateScope state;
    CBrowserWnd_EndBrowser();
}

// ---- Navigation and history ----------------------------------------------------------------

SK3ATX_EXPORT void SetLocation(const char* url)
{
    ModuleStateScope state;
    if (!Running())
        return;
    CBrowserWnd_SetLocation(url, 0);
}

SK3ATX_EXPORT void ReloadContents()
{
    ModuleStateScope state;
    if (!Running())
        return;
    // A reload counts as a navigation and ends a running speed adjustment, whose timing would
    // otherwise include a page it did not ask for.
    CommOverload_NotifyNavigation();
    CBrowserGlue* glue = Glue();
    // A mail or a snippet card is loaded again from the location its own holder keeps. Other
    // content is reloaded by the core, provided that the active window has a core window.
    const int32_t kind = CBrowserGlue_ActiveContentKind(glue);
    if (kind == TOVA_MIME_HTML_MAIL)
        CBrowserWnd_SetLocation(HTMLMailBox_Location(&glue->fMailBox), 0);
    else if (kind == TOVA_MIME_SNIPPET_CARD)
        CBrowserWnd_SetLocation(ClipaViewer_Location(&glue->fClipaViewer), 0);
    else if (TBrowserWindow* core = ActiveCoreWindow()) {
        TBrowser_WindowReload(GetGlueBrowser(), core, 1);
        WakeCore();
    }
}

SK3ATX_EXPORT void AbortLoadingContents()
{
    ModuleStateScope state;
    // Nothing is done when no browser runs or the active window has no core window; the condition
    // folds both into one null test.
    if (TBrowserWindow* core = Running() ? ActiveCoreWindow() : nullptr) {
        TBrowser_WindowAbort(GetGlueBrowser(), core);
        WakeCore();
    }
}

SK3ATX_EXPORT void RestartAnimations()
{
    ModuleStateScope state;
    if (!Running())
        return;
    // The root pane is needed just for the page's own animations. The vector-animation players are
    // made anew even when there is no root pane.
    if (TBrowserPane* root = GetGlueBrowserRootPane())
        TBrowser_PaneResetAnimation(GetGlueBrowser(), root);
    CBrowserWnd_RestartFlashPlayers();
}

SK3ATX_EXPORT void GetHistoryCount(int32_t* back, int32_t* forward)
{
    ModuleStateScope state;
    // The history is counted by probing outwards from the current entry, since offsets are
    // relative to it: negative is back, positive forward. With entries at -1 and -2 but none at
    // -3, and one at 1, the answer is 2 back and 1 forward. Without a browser both are 0.
    int32_t b = 0;
    int32_t f = 0;
    if (TBrowserWindow* core = Running() ? ActiveCoreWindow() : nullptr) {
        TBrowser* browser = GetGlueBrowser();
        while (TBrowser_WindowHistoryEntry(browser, core, -(b + 1), nullptr, nullptr))
            ++b;
        while (TBrowser_WindowHistoryEntry(browser, core, f + 1, nullptr, nullptr))
            ++f;
    }
    SetOut(back, b);
    SetOut(forward, f);
}

SK3ATX_EXPORT int32_t GetHistory(int32_t offset, TAbiVariant* url, TAbiVariant* title)
{
    ModuleStateScope state;
    TBrowserWindow* core = Running() ? ActiveCoreWindow() : nullptr;
    const char* u = nullptr;
    const char* t = nullptr;
    // On failure neither VARIANT is written, so the host has to go by the result.
    if (!core || !TBrowser_WindowHistoryEntry(GetGlueBrowser(), core, offset, &u, &t))
        return SK3ATX_ERROR_HISTORY_NOT_FOUND;
    KernelVariant_SetText(url, u);
    // An entry without a title still succeeds, but the title VARIANT stays as the host passed it.
    if (t && t[0]) {
        // The host reads the title as its own text: a title the history kept
        // over a restart may be in another set than the page gave it.
        const int32_t charset = TBrowser_WindowHistoryEntryTitleCharSet(GetGlueBrowser(), core, offset);
        const TString converted =
            TBrowser_NewConvertedString(t, int32_t(std::strlen(t)), charset, TOVA_CHARSET_SHIFT_JIS);
        // When no converted string can be made, the title goes out in the bytes the history holds,
        // which is better than none.
        if (!converted)
            KernelVariant_SetText(title, t);
        else {
            {
                // The inner block ends the lock before the handle is freed below. Widening its
                // scope would free a string that is still locked.
                TovaLocked<const char, TString> text(converted);
                const std::string copy(text.get() ? text.get() : "", size_t(TString_Length(converted)));
                KernelVariant_SetText(title, copy.c_str());
            }
            tova_std_vhandle_free(converted);
        }
    }
    return SK3ATX_S_OK;
}

SK3ATX_EXPORT int32_t JumpHistory(int32_t offset)
{
    ModuleStateScope state;
    // Asked for is enough: a step to no entry ends a running adjustment too.
    CommOverload_NotifyNavigation();
    TBrowserWindow* core = Running() ? ActiveCoreWindow() : nullptr;
    // The probe passes null for the texts because it needs to know just whether the entry exists.
    // The step is requested after that, so an offset beyond the history changes no page.
    if (!core || !TBrowser_WindowHistoryEntry(GetGlueBrowser(), core, offset, nullptr, nullptr))
        return SK3ATX_ERROR_HISTORY_NOT_FOUND;
    TBrowser_WindowHistoryBackForw(GetGlueBrowser(), core, offset);
    WakeCore();
    return SK3ATX_S_OK;
}

SK3ATX_EXPORT int32_t SetCharcode(int32_t selection)
{
    ModuleStateScope state;
    // The settings belong to the glue record, so a choice made before StartBrowser is kept.
    THostSettings& settings = Glue()->fSettings;
    if (selection == 0) {
        // Automatic detection falls back on the language set's character set.
        settings.fCharcodeSet = -1;
        settings.fDefaultCharset = settings.fLangsetCore;
        return SK3ATX_S_OK;
    }
    if (selection >= 1 && selection <= 7) {
        // Selections count from 1 and the table from 0: selection 4 reads kCharcodeSets[3], which
        // is 2. The fallback set written for automatic detection is left alone here.
        settings.fCharcodeSet = kCharcodeSets[selection - 1];
        return SK3ATX_S_OK;
    }
    // An unknown selection changes nothing and is returned as it came. 8 gives 8, so a result
    // other than 0 means refused.
    return selection;
}

SK3ATX_EXPORT void SetCharset(int32_t charset)
{
    (void)charset;
}

// ---- Input and view -------------------------------------------------------------------------

SK3ATX_EXPORT void NotifyKeyDown(int32_t key, int32_t repeat, int32_t flags)
{
    ModuleStateScope state;
    if (Running())
        CBrowserWnd_HandleKeyDown(key, repeat, flags);
}

SK3ATX_EXPORT int32_t SendButtonAction(int32_t code)
{
    ModuleStateScope state;
    // A code that is not in the handset key table sends nothing and answers 0.
    const THandsetKey* found = HandsetKeyOf(code);
    if (!found)
        return 0;
    CBrowserWnd* wnd = Wnd();
    const auto vk = static_cast<uintptr_t>(found->fVirtualKey);
    // A key target, such as a plug-in's window, takes the key in place of the browser window and
    // gets both the press and the release. The browser window further down gets the press alone.
    if (wnd->fKeyTarget) {
        // The target may have been destroyed since it was set. The key is then dropped, not passed
        // to the browser window instead.
        if (!HostWnd_Exists(wnd->fKeyTarget))
            return 0;
        (void)HostWnd_Send(wnd->fKeyTarget, plat::msg::KeyDown, vk, 0);
        return static_cast<int32_t>(HostWnd_Send(wnd->fKeyTarget, plat::msg::KeyUp, vk, 0));
    }
    // The window handle stands in for a test of the running state: it is 0 while no window exists.
    if (!wnd->fWindow)
        return 0;
    return static_cast<int32_t>(HostWnd_Send(wnd->fWindow, plat::msg::KeyDown, vk, 0));
}

SK3ATX_EXPORT void GetKeyIndicatorState(int32_t* up, int32_t* down, int32_t* left, int32_t* right, int32_t* enter)
{
    ModuleStateScope state;
    // The position in the array is the meaning: 0 up, 1 down, 2 left, 3 right, 4 enter. Whoever
    // sets an indicator must use the same order. No browser has to run, and null outputs are
    // skipped.
    const int32_t* k = Wnd()->fKeyIndicators;
    SetOut(up, k[0]);
    SetOut(down, k[1]);
    SetOut(left, k[2]);
    SetOut(right, k[3]);
    SetOut(enter, k[4]);
}

SK3ATX_EXPORT int32_t ScrollContent(int32_t amount, TAbiVariant* moved)
{
    ModuleStateScope state;
    // The distance starts at 0 and is handed out as a VT_I4 even when no browser runs. The result
    // is success in every case, so the host learns from the distance alone whether anything moved.
    int32_t distance = 0;
    if (Running())
        (void)Capture_ScrollContent(Glue(), amount, &distance);
    if (moved) {
        moved->fVt = TABI_VT_I4;
        moved->fLong = distance;
    }
    return SK3ATX_S_OK;
}

SK3ATX_EXPORT void SetScroll(int32_t dx, int32_t dy)
{
    ModuleStateScope state;
    if (!Running())
        return;
    HostSettings_SetScroll(Glue(), dx, dy);
    WakeCore();
}

SK3ATX_EXPORT void GetVScrollInfo(int32_t* position, int32_t* extent)
{
    ModuleStateScope state;
    // Without a running browser neither output is written, unlike GetHistoryCount, which gives
    // zeros. A host should preset both.
    if (Running())
        HostSettings_GetVScrollInfo(Glue(), position, extent);
}

SK3ATX_EXPORT int32_t SetVPMode(int32_t mode)
{
    ModuleStateScope state;
    // The mode is stored whether or not a browser runs, and applied at once when one does. Without
    // one the answer is 0.
    Glue()->fVPMode = mode;
    return Running() ? CBrowserGlue_ApplyVPMode(Glue()) : 0;
}

SK3ATX_EXPORT int32_t SetZoomRate(int32_t rate)
{
    ModuleStateScope state;
    // A rate outside the zoom table leaves the stored one.
    if (rate >= 0 && rate <= 6)
        Glue()->fSettings.fZoomRate = rate;
    // The rate comes back even when it was refused: 7 returns 7 while the stored rate stays, so
    // the result does not tell whether it was taken.
    return rate;
}

// ---- Certificates ---------------------------------------------------------------------------
// The certificate database of the host is not kept by this kernel.

SK3ATX_EXPORT int32_t AppendRootCert(int32_t data, int32_t length)
{
    (void)data;
    (void)length;
    return SK3ATX_ERROR_CERT_DB_OPEN;
}

SK3ATX_EXPORT int32_t GetCertNumber(int32_t type, int32_t* count)
{
    (void)type;
    (void)count;
    // The count is not written, so the host has to go by the result.
    return SK3ATX_ERROR_CERT_DB_OPEN;
}

SK3ATX_EXPORT int32_t GetCertHandle(int32_t kind, int32_t index, int32_t* handle)
{
    ModuleStateScope state;
    if (!Running()) {
        // Without a browser the handle is 0. Kinds 0 and 1 still answer success, so a host has to
        // test the handle as well as the result; other kinds get the database error.
        SetOut(handle, 0);
        return kind == 0 || kind == 1 ? SK3ATX_S_OK : SK3ATX_ERROR_CERT_DB_OPEN;
    }
    return GlueCert_GetHandle(Glue(), kind, index, handle);
}

namespace {

// A certificate's count, handed out whatever the service answered, and its result.
int32_t CertCount(int32_t (*service)(int32_t, int32_t*), int32_t certificate, int32_t* count)
{
    ModuleStateScope state;
    // A service that fails without writing leaves 0, so the host gets a defined count with each
    // error.
    int32_t n = 0;
    const int32_t result = service(certificate, &n);
    SetOut(count, n);
    return result;
}

}  // namespace

// A handle the host does not hold is refused (16) rather than answered
// with an empty success.
SK3ATX_EXPORT int32_t GetCertAuthenticationPathNumber(int32_t certificate, int32_t* count)
{
    return CertCount(GlueCert_PathNumber, certificate, count);
}

SK3ATX_EXPORT int32_t GetCertAuthenticationName(int32_t certificate, int32_t index, TAbiVariant* name)
{
    ModuleStateScope state;
    TKernelText text{};
    return HandOutText(name, text, GlueCert_AuthenticationName(certificate, index, &text));
}

SK3ATX_EXPORT int32_t GetCertFieldNumber(int32_t certificate, int32_t* count)
{
    return CertCount(GlueCert_FieldNumber, certificate, count);
}

SK3ATX_EXPORT int32_t GetCertFieldInfo(int32_t certificate, int32_t field, TAbiVariant* name, TAbiVariant* value)
{
    ModuleStateScope state;
    TKernelText nameText{};
    TKernelText valueText{};
    // The field's name is asked for in the glue's language. Both texts are freed below on either
    // outcome, since the service may have filled one before it failed.
    const int32_t result = GlueCert_FieldText(certificate, field, GetGlueLanguage(), &nameText, &valueText);
    if (result == SK3ATX_S_OK) {
        KernelVariant_SetText(name, KernelText_Get(&nameText));
        KernelVariant_SetText(value, KernelText_Get(&valueText));
    }
    KernelText_Free(&nameText);
    KernelText_Free(&valueText);
    return result;
}

// ---- Capture, page source, logs and downloads -------------------------------------------------

SK3ATX_EXPORT int32_t GetContentsCapture(int32_t* bitmap, const char* url, int32_t* taskId)
{
    ModuleStateScope state;
    // Written before any check, so a refused capture leaves -1 and not a leftover id that the host
    // could mistake for a running task.
    SetOut(taskId, -1);
    if (!Running())
        return SK3ATX_ERROR_CAPTURE_TASKS_TOO_MANY;
    return Capture_GetContentsCapture(Glue(), bitmap, url, taskId);
}

// The request holds the host's capture window (VT_I4), or nothing to end
// the capture.
SK3ATX_EXPORT int32_t StartCapture(TAbiVariant* request)
{
    ModuleStateScope state;
    // Null, or a VARIANT of another type, becomes window 0 and so means "end the capture".
    const THostWindow host =
        request && request->fVt == TABI_VT_I4 ? static_cast<THostWindow>(request->fLong) : THostWindow{0};
    // Ending a capture without a browser succeeds, as there is nothing to end; starting one is an
    // error.
    if (!Running())
        return host ? SK3ATX_ERROR_UNKNOWN : SK3ATX_S_OK;
    // A window handle that no longer exists is refused here, before the capture could be bound to
    // it. Window 0 passes, because it is the request to end.
    if (host && !HostWnd_Exists(host))
        return SK3ATX_ERROR_UNKNOWN;
    return Capture_Start(Glue(), host);
}

SK3ATX_EXPORT int32_t GetSizeOfContents(int32_t* size)
{
    ModuleStateScope state;
    // The size is 0 on each refusal below: no browser, a load still under way, no root pane or no
    // content. A length read during a load would be that of a part.
    SetOut(size, 0);
    if (!Running() || Glue()->fLoading)
        return SK3ATX_ERROR_BROWSER_NO_DOCUMENT_DONE;
    TBrowserPane* root = GetGlueBrowserRootPane();
    TContent* content = root ? TBrowser_PaneContent(GetGlueBrowser(), root) : nullptr;
    if (!content)
        return SK3ATX_ERROR_BROWSER_NO_DOCUMENT_DONE;
    // The length is that of the root pane's own content; frames and images are not added.
    SetOut(size, TContent_CurrentLength(content));
    return SK3ATX_S_OK;
}

SK3ATX_EXPORT int32_t GetContentSourceText(TAbiVariant* text)
{
    ModuleStateScope state;
    if (!Running())
        return SK3ATX_ERROR_PANE_SRC_NOT_AVAILABLE;
    TKernelText source{};
    return HandOutText(text, source, HostSettings_ContentSourceText(Glue(), &source));
}

SK3ATX_EXPORT void SetBrowserDataSaveDirectory(const char* folder)
{
    ModuleStateScope state;
    (void)HostText_Set(&Glue()->fSettings.fDataSaveDirectory, folder);
}

SK3ATX_EXPORT void AbortDownload()
{
    ModuleStateScope state;
    // The abort is a flag, and it is raised just while a helper stream is open. Without the test,
    // an abort asked for with no download under way would leave the flag standing.
    if (Glue()->fDownload.fHelperStream != 0)
        Glue()->fDownload.fAbort = 1;
}

SK3ATX_EXPORT int32_t SetLogOutputMode(int32_t flag)
{
    ModuleStateScope state;
    // The flag is stored reversed, and the stored value is the answer: 0 stores and returns 1, any
    // other number stores and returns 0.
    return StoreInt(&Glue()->fLogOutputMode, flag == 0 ? 1 : 0);
}

SK3ATX_EXPORT int32_t StartSSLLogMode(int32_t target)
{
    ModuleStateScope state;
    return StoreInt(&Glue()->fSSLLogTarget, target);
}

SK3ATX_EXPORT int32_t GetMemorySize(int32_t* total, int32_t* available)
{
    (void)total;
    (void)available;
    return 0;
}

// ---- Communication speed -----------------------------------------------------------------------

SK3ATX_EXPORT int32_t AdjustCommOverload(const char* url, int32_t rate)
{
    ModuleStateScope state;
    CCommOverloadAdjust* adjust = &Wnd()->fCommOverload;
    // The refusals come before the cache is emptied, so a call that cannot start an adjustment
    // does not cost the running pages their cached data.
    if (CommOverload_IsActive())
        return SK3ATX_ERROR_ALREADY_ADJUSTING;
    // Without a running browser there is no window to load the page into.
    if (!Running())
        return SK3ATX_ERROR_BROWSER_BUSY;
    // The page has to come from the network to be timed.
    TBrowser_ClearL1Cache(GetGlueBrowser());
    return CCommOverloadAdjust_Adjust(adjust, url, rate);
}

SK3ATX_EXPORT void AbortAdjustCommOverload()
{
    ModuleStateScope state;
    // The adjustment lives in the window record, so aborting, resetting and both mode calls need
    // no running browser.
    CCommOverloadAdjust_Abort(&Wnd()->fCommOverload);
}

SK3ATX_EXPORT int32_t ResetCommOverload()
{
    ModuleStateScope state;
    return CCommOverloadAdjust_Reset(&Wnd()->fCommOverload);
}

SK3ATX_EXPORT int32_t SetCommOverloadMode(int32_t mode)
{
    ModuleStateScope state;
    return CCommOverloadAdjust_SetMode(&Wnd()->fCommOverload, mode);
}

SK3ATX_EXPORT int32_t GetCommOverloadMode(int32_t* mode)
{
    ModuleStateScope state;
    return CCommOverloadAdjust_GetMode(&Wnd()->fCommOverload, mode);
}

// ---- Terminal state and host data -------------------------------------------------------------

// Each keeps its value in the field of the record named and answers it.
#define SK3ATX_INT_SETTER(name, record, field)   \
    SK3ATX_EXPORT int32_t name(int32_t value)    \
    {                                            \
        ModuleStateScope state;                  \
        return StoreInt(&(record).field, value); \
    }
// The record is pasted in as text, so Wnd() or Glue() is evaluated inside the function, after the
// module state has been entered. Values are stored unchecked; range checks are up to whoever reads
// the field.
SK3ATX_INT_SETTER(SetUseTerminalInfo, Wnd()->fTerminal, fUseTerminalInfo)
SK3ATX_INT_SETTER(SetTermLanguage, Wnd()->fTerminal, fLanguage)
SK3ATX_INT_SETTER(SetTermPowerMode, Wnd()->fTerminal, fPowerMode)
SK3ATX_INT_SETTER(SetTermBatteryMax, Wnd()->fTerminal, fBatteryMax)
SK3ATX_INT_SETTER(SetTermBatteryCurrent, Wnd()->fTerminal, fBatteryCurrent)
SK3ATX_INT_SETTER(SetTermSignalMax, Wnd()->fTerminal, fSignalMax)
SK3ATX_INT_SETTER(SetTermSignalCurrent, Wnd()->fTerminal, fSignalCurrent)
SK3ATX_INT_SETTER(SetTermVolumeMax, Wnd()->fTerminal, fVolumeMax)
SK3ATX_INT_SETTER(SetTermVolumeCurrent, Wnd()->fTerminal, fVolumeCurrent)
SK3ATX_INT_SETTER(SetTermTimeSetup, Wnd()->fTerminal, fTimeSetup)
SK3ATX_INT_SETTER(SetTermTimeYear, Wnd()->fTerminal, fYear)
SK3ATX_INT_SETTER(SetTermTimeMonth, Wnd()->fTerminal, fMonth)
SK3ATX_INT_SETTER(SetTermTimeDay, Wnd()->fTerminal, fDay)
SK3ATX_INT_SETTER(SetTermTimeHour, Wnd()->fTerminal, fHour)
SK3ATX_INT_SETTER(SetTermTimeMinute, Wnd()->fTerminal, fMinute)
SK3ATX_INT_SETTER(SetUseHostsFile, Glue()->fSettings, fUseHostsFile)
SK3ATX_INT_SETTER(SetFlashFontMode, Glue()->fSettings, fFlashFontMode)
SK3ATX_INT_SETTER(SetFlashScalableFontSizeMin, Glue()->fSettings, fFlashFontMin)
SK3ATX_INT_SETTER(SetFlashScalableFontSizeMax, Glue()->fSettings, fFlashFontMax)
SK3ATX_INT_SETTER(SetFlashNum, Glue()->fSettings, fFlashNum)
SK3ATX_INT_SETTER(SetSoundLib, Glue()->fSettings, fSoundLib)
SK3ATX_INT_SETTER(SetGetMovie, Glue()->fSettings, fGetMovie)
SK3ATX_INT_SETTER(SetMoviePlay, Glue()->fSettings, fMoviePlay)
SK3ATX_INT_SETTER(SetSoundOnOff, Glue()->fSettings, fSoundOnOff)
SK3ATX_INT_SETTER(SetUseScript, Glue()->fSettings, fUseScript)
SK3ATX_INT_SETTER(SetUseCookie, Glue()->fSettings, fUseCookie)
SK3ATX_INT_SETTER(SetUseReferer, Glue()->fSettings, fUseReferer)
SK3ATX_INT_SETTER(SetUseWndAutorun, Glue()->fSettings, fUseWndAutorun)
#undef SK3ATX_INT_SETTER

SK3ATX_EXPORT int32_t SetTermTimeSecond(int32_t value)
{
    ModuleStateScope state;
    Wnd()->fTerminal.fSecond = value;
    // The seconds come last: setting them starts the clock. Year, month, day, hour and minute
    // should be set before, because their setters store a number and nothing more. The answer is
    // what the start returned, not the value as with the other setters.
    return static_cast<int32_t>(TerminalClock_Start());
}

#define SK3ATX_TEXT_SETTER(name, field)                          \
    SK3ATX_EXPORT void name(const char* text)                    \
    {                                                            \
        ModuleStateScope state;                                  \
        (void)HostText_Set(&Glue()->fSettings.field, text);      \
    }
// These return nothing, so a text that could not be stored goes unreported. They work before
// StartBrowser, as the settings belong to the glue record.
SK3ATX_TEXT_SETTER(SetHostsFilePath, fHostsFilePath)
SK3ATX_TEXT_SETTER(SetSimulateMode, fSimulateMode)
SK3ATX_TEXT_SETTER(SetGpsLocationData, fGpsLocationData)
SK3ATX_TEXT_SETTER(SetMyProfileData, fMyProfileData)
#undef SK3ATX_TEXT_SETTER

SK3ATX_EXPORT int32_t SetMainWnd(TAbiWindow window)
{
    ModuleStateScope state;
    // The handle is kept without a check that the window exists.
    Glue()->fSettings.fMainWnd = static_cast<THostWindow>(window);
    return SK3ATX_S_OK;
}

// ---- Vector animation ---------------------------------------------------------------------------

SK3ATX_EXPORT void SetFlashPhoneWaitMode(int32_t value)
{
    (void)value;
}

SK3ATX_EXPORT int32_t SetFlashDispMode(int32_t mode)
{
    ModuleStateScope state;
    // The mode has to be stored before the glue applies it, because the call below gets no mode of
    // its own. Its result is passed on to the host.
    Wnd()->fTerminal.fFlashDispMode = mode;
    return OperatorGlue_ApplyFlashDispMode(Glue());
}

SK3ATX_EXPORT int32_t EndFlashInputText(const char* text, int32_t length)
{
    ModuleStateScope state;
    // Nothing happens without the glue's player instances.
    (void)CBrowserWnd_HandFlashInputText(text, length);
    // The answer is 0 whether or not a player got the text, so the host cannot tell from it.
    return 0;
}

SK3ATX_EXPORT int32_t EndFlashInputTextUTF8(const char* bytes, int32_t count)
{
    ModuleStateScope state;
    (void)CBrowserWnd_HandFlashInputTextUTF8(bytes, count);
    return 0;
}

SK3ATX_EXPORT int32_t ClearFlashMobileSharedObject()
{
    ModuleStateScope state;
    // The BREK07-2nd build clears the SaveData of its loaded players only,
    // and tells the host whether it could.
    if (Kernel_Generation().fFlashPlayerList) return OperatorGlue_ClearPlayersSaveData();
    (void)OperatorGlue_ClearSharedObjects(Glue());
    return 0;
}

SK3ATX_EXPORT int32_t GetFlashDLLVersion(TAbiVariant* version)
{
    ModuleStateScope state;
    const char* text = FL_Version();
    if (!text) {
        // Without a player library the VARIANT still becomes a BSTR, a null one, which the host
        // can read as empty and clear like any other. The result code tells it apart from an empty
        // version.
        if (version) {
            version->fVt = TABI_VT_BSTR;
            version->fBstr = nullptr;
        }
        return kResult_NoFlashVersion;
    }
    KernelVariant_SetText(version, text);
    return SK3ATX_S_OK;
}

// ---- Page behaviour settings -----------------------------------------------------------------

SK3ATX_EXPORT void ClearCookie()
{
    ModuleStateScope state;
    if (Running())
        TBrowser_ClearCookieEntries(GetGlueBrowser());
}

SK3ATX_EXPORT void ClearCache()
{
    ModuleStateScope state;
    if (Running()) {
        // Both cache levels are emptied; a speed adjustment empties the first alone.
        TBrowser_ClearL1Cache(GetGlueBrowser());
        TBrowser_ClearL2Cache(GetGlueBrowser());
    }
}

// ---- Snippet cards and templates ------------------------------------------------------------------
// Without a card held the host gets 28 and an empty text rather than a
// success with its VARIANT untouched, which it would read as a field.

#define SK3ATX_CARD_FIELD(name, index)                                                              \
    SK3ATX_EXPORT int32_t name(TAbiVariant* text)                                                   \
    {                                                                                               \
        ModuleStateScope state;                                                                     \
        const bool held = Running() && ClipaViewer_HoldsCard(&Glue()->fClipaViewer);                \
        const int32_t result = held ? ClipaViewer_GetField(&Glue()->fClipaViewer, text, index) : kResult_NoCard; \
        if (result != SK3ATX_S_OK && !held)                                                        \
            KernelVariant_SetText(text, "");                                                        \
        return result;                                                                              \
    }
// The number is the field's index in the held card and does not follow the order of the exports; 1
// and 6 have no export here. When a card is held but the field cannot be read, the viewer's result
// is passed on and the empty text is not written.
SK3ATX_CARD_FIELD(GetClipaSnipURL, 2)
SK3ATX_CARD_FIELD(GetClipaSnipLM, 12)
SK3ATX_CARD_FIELD(GetClipaSnipVer, 0)
SK3ATX_CARD_FIELD(GetClipaSnipData1, 3)
SK3ATX_CARD_FIELD(GetClipaSnipData2, 4)
SK3ATX_CARD_FIELD(GetClipaSnipData3, 5)
SK3ATX_CARD_FIELD(GetClipaSnipIpId, 7)
SK3ATX_CARD_FIELD(GetClipaSnipKanaId, 8)
SK3ATX_CARD_FIELD(GetClipaSnipColorId, 10)
SK3ATX_CARD_FIELD(GetClipaSnipExpiration, 11)
SK3ATX_CARD_FIELD(GetClipaSnipDistinction, 9)
#undef SK3ATX_CARD_FIELD

SK3ATX_EXPORT int32_t Clipa_IsLoaded()
{
    ModuleStateScope state;
    // Asks what the active window shows, whereas the field exports above ask whether a card is
    // held. The two tests differ, so one need not imply the other.
    return Running() && CBrowserGlue_ActiveContentKind(Glue()) == TOVA_MIME_SNIPPET_CARD ? SK3ATX_S_OK : kResult_NoCard;
}

SK3ATX_EXPORT int32_t HTMLTemplate_IsLoaded()
{
    ModuleStateScope state;
    return HTMLMailBox_IsShowing(&Glue()->fMailBox) ? SK3ATX_S_OK : kResult_NoMail;
}

// ---- Windows and tabs --------------------------------------------------------------------------

SK3ATX_EXPORT int32_t ActivateBrowserWindow(int32_t window)
{
    ModuleStateScope state;
    CBrowserGlue* glue = Glue();
    CGlueWindow* target = Running() ? CBrowserGlue_WindowFromId(glue, window) : nullptr;
    // An id may resolve to a window that is not in the list. Such a window is refused as well,
    // because the host can switch only between listed ones.
    if (!target || CBrowserGlue_ListIndexOf(glue, target) < 0)
        return kResult_WindowNotListed;
    (void)CBrowserGlue_ActivateWindow(glue, target);
    return SK3ATX_S_OK;
}

SK3ATX_EXPORT int32_t CloseBrowserWindow(int32_t window)
{
    ModuleStateScope state;
    CBrowserGlue* glue = Glue();
    CGlueWindow* target = Running() ? CBrowserGlue_WindowFromId(glue, window) : nullptr;
    // Without a browser, or for an unknown id, the target is null. The glue's call is relied on to
    // answer false for it, which becomes the internal error.
    return CBrowserGlue_CloseBrowserWindow(glue, target) ? SK3ATX_S_OK : SK3ATX_ERROR_BROWSER_INTERNAL;
}

SK3ATX_EXPORT void CloseAllInactiveBrowserWindow()
{
    ModuleStateScope state;
    CBrowserGlue* glue = Glue();
    if (!Running() || glue->fWindowCount <= 1)
        return;
    // Runs from the end so that a removal does not shift the windows still to be visited. With
    // three windows and the first active, steps 2 and 1 close and step 0 keeps. If closing the
    // last one took another with it, step 1 is past the new end and is skipped.
    for (int32_t i = glue->fWindowCount - 1; i >= 0; --i) {
        // Closing may shorten the list: look again at each step.
        if (i >= glue->fWindowCount)
            continue;
        CGlueWindow* window = glue->fWindows[i];
        if (!window)
            break;
        // The active window is read anew at each step, since a close may change which one it is.
        if (window != glue->fActiveWindow)
            CBrowserGlue_CloseByContent(glue, window);
    }
}

SK3ATX_EXPORT void SetLocationWithNewWindow(const char* url)
{
    ModuleStateScope state;
    CBrowserGlue* glue = Glue();
    // At the limit of listed windows nothing is opened and the host gets no sign of it from this
    // call.
    if (!Running() || glue->fWindowCount >= kGlueWindow_MaxListed)
        return;
    TBrowserWindow* opener = ActiveCoreWindow();
    CGlueWindow* window = CBrowserGlue_CreatePageWindow(glue, &opener);
    if (!window)
        return;
    // A window that cannot be listed is closed again at once; otherwise it would stay open where
    // neither the host's tabs nor ActivateBrowserWindow could reach it.
    if (CBrowserGlue_AddWindow(glue, window) < 0) {
        CBrowserGlue_CloseWindow(glue, window);
        return;
    }
    // The new window's frame opens above the others: it is the one shown,
    // so it is the active one too, or the keys and the host's tab row would
    // address a window beneath it.
    (void)CBrowserGlue_ActivateWindow(glue, window);
    // The address is loaded last, into the window named here and not into whichever is active,
    // since the host may have acted while the window was being activated.
    CBrowserWnd_SetLocationInWindow(url, 0, window);
}

SK3ATX_EXPORT void SelectCurrentLinkWithNewWindow()
{
    ModuleStateScope state;
    if (!Running())
        return;
    TKernelText url{};
    FocusedLink(&url);
    // The call enters the module state a second time inside this scope, so the scopes have to
    // nest. The text stays owned here and is freed after the load was asked for. Without a focused
    // link no window opens.
    if (url.fText)
        SetLocationWithNewWindow(url.fText);
    KernelText_Free(&url);
}

SK3ATX_EXPORT int32_t* GetMaxTabsCount(int32_t* count)
{
    // The limit is a constant, so neither a browser nor the module state is needed. The result is
    // the caller's own pointer, null when null was passed.
    SetOut(count, kGlueWindow_MaxListed);
    return count;
}

SK3ATX_EXPORT int32_t GetCurrentFocusInfo(int32_t* isLink, TAbiVariant* url)
{
    ModuleStateScope state;
    // Success is the result in every case; `isLink` carries the answer. It is 0 without a browser
    // or a link, and the url VARIANT is then not written.
    SetOut(isLink, 0);
    if (!Running())
        return SK3ATX_S_OK;
    TKernelText link{};
    FocusedLink(&link);
    if (link.fText) {
        SetOut(isLink, 1);
        KernelVariant_SetText(url, link.fText);
    }
    KernelText_Free(&link);
    return SK3ATX_S_OK;
}

// ---- PDF ----------------------------------------------------------------------------------------

SK3ATX_EXPORT int32_t PDF_SetPDFMode(int32_t mode)
{
    ModuleStateScope state;
    Glue()->fPDF.fMode = mode;
    return SK3ATX_S_OK;
}

SK3ATX_EXPORT int32_t PDF_GetPDFMode(int32_t* mode)
{
    ModuleStateScope state;
    SetOut(mode, Glue()->fPDF.fMode);
    // The result is the mode itself, as in the output, and not a result code.
    return Glue()->fPDF.fMode;
}

SK3ATX_EXPORT int32_t PDF_IsLoaded()
{
    ModuleStateScope state;
    // The running test comes first because the check looks into the glue for a shown PDF.
    return Running() && PDF_Check(Glue()) ? SK3ATX_S_OK : kResult_NoPDF;
}

SK3ATX_EXPORT int32_t PDF_GetDocumentFilePath(TAbiVariant* path)
{
    return PDFText([](CBrowserGlue* g, TKernelText* t) { return PDFService_DocumentPath(g, t); }, path);
}

SK3ATX_EXPORT int32_t PDF_IsDataDirty(int32_t* flags) { return PDFOut(PDFService_IsDataDirty, flags); }
SK3ATX_EXPORT int32_t PDF_SaveData(int32_t flags)
{
    ModuleStateScope state;
    // Saving does not go through PDFData, so this export sends no data notification of its own.
    return PDFRunning() ? PDFService_SaveData(Glue(), flags) : kResult_NoPDF;
}
// Vertical distances grow downwards and horizontal ones to the right. Scrolling up by 5 asks for
// -5, and a negative amount here scrolls down.
SK3ATX_EXPORT int32_t PDF_ScrollUp(int32_t amount) { return PDFDisp(PDFService_Scroll(PDFGlue(), 0, Opposite(amount))); }
SK3ATX_EXPORT int32_t PDF_ScrollDown(int32_t amount) { return PDFDisp(PDFService_Scroll(PDFGlue(), 0, amount)); }
SK3ATX_EXPORT int32_t PDF_ScrollLeft(int32_t amount) { return PDFDisp(PDFService_Scroll(PDFGlue(), Opposite(amount), 0)); }
SK3ATX_EXPORT int32_t PDF_ScrollRight(int32_t amount) { return PDFDisp(PDFService_Scroll(PDFGlue(), amount, 0)); }
SK3ATX_EXPORT int32_t PDF_GetPagesNum(int32_t* count) { return PDFOut(PDFService_PagesNum, count); }
SK3ATX_EXPORT int32_t PDF_GetCurrentPage(int32_t* page) { return PDFOut(PDFService_CurrentPage, page); }
SK3ATX_EXPORT int32_t PDF_GoNextPage() { return PDFDisp(PDFService_StepPage(PDFGlue(), 1)); }
SK3ATX_EXPORT int32_t PDF_GoPrevPage() { return PDFDisp(PDFService_StepPage(PDFGlue(), -1)); }
SK3ATX_EXPORT int32_t PDF_SetCurrentPage(int32_t page) { return PDFDisp(PDFService_SetCurrentPage(PDFGlue(), page)); }
SK3ATX_EXPORT int32_t PDF_GetBookmarksNum(int32_t* count) { return PDFOut(PDFService_BookmarksNum, count); }

SK3ATX_EXPORT int32_t PDF_GetBookmarkData(int32_t index, TAbiVariant* title, int32_t* page, int32_t* x, int32_t* y,
                                          int32_t* rate, int32_t* rotation, int32_t* origin)
{
    ModuleStateScope state;
    if (!PDFRunning())
        return kResult_NoPDF;
    TKernelText text{};
    // The service fills the six numbers in the order of `outs` below. Both lists have to change
    // together, or the host would read, say, the rotation as the rate.
    int32_t values[6] = {};
    const int32_t result = PDFService_BookmarkData(Glue(), index, &text, values);
    if (result == kPDF_OK) {
        KernelVariant_SetText(title, KernelText_Get(&text));
        int32_t* outs[6] = {page, x, y, rate, rotation, origin};
        for (int32_t i = 0; i < 6; ++i)
            SetOut(outs[i], values[i]);
    }
    KernelText_Free(&text);
    return result;
}

// The empty title is what tells the service that the host gave none.
SK3ATX_EXPORT int32_t PDF_AppendBookmark() { return PDFData(PDFService_AppendBookmark(PDFGlue(), "")); }
SK3ATX_EXPORT int32_t PDF_AppendBookmarkWithTitle(const char* title)
{
    return PDFData(PDFService_AppendBookmark(PDFGlue(), title));
}
SK3ATX_EXPORT int32_t PDF_DeleteBookmark(int32_t index) { return PDFData(PDFService_DeleteBookmark(PDFGlue(), index)); }
SK3ATX_EXPORT int32_t PDF_ReplaceBookmark(int32_t index) { return PDFData(PDFService_ReplaceBookmark(PDFGlue(), index)); }
SK3ATX_EXPORT int32_t PDF_JumpBookmark(int32_t index) { return PDFData(PDFService_JumpBookmark(PDFGlue(), index)); }

SK3ATX_EXPORT int32_t PDF_SetBookmarkTitle(int32_t index, const char* title)
{
    return PDFData(PDFService_SetBookmarkTitle(PDFGlue(), index, title));
}

SK3ATX_EXPORT int32_t PDF_GetMarksNum(int32_t* count) { return PDFOut(PDFService_MarksNum, count); }

SK3ATX_EXPORT int32_t PDF_GetMarkData(int32_t index, int32_t* page, int32_t* x, int32_t* y, int32_t* kind)
{
    ModuleStateScope state;
    if (!PDFRunning())
        return kResult_NoPDF;
    // The four numbers follow the order page, x, y, kind, matching `outs` below. They reach the
    // host on success alone.
    int32_t values[4] = {};
    const int32_t result = PDFService_MarkData(Glue(), index, values);
    if (result == kPDF_OK) {
        int32_t* outs[4] = {page, x, y, kind};
        for (int32_t i = 0; i < 4; ++i)
            SetOut(outs[i], values[i]);
    }
    return result;
}

SK3ATX_EXPORT int32_t PDF_AppendMark() { return PDFData(PDFService_AppendMark(PDFGlue())); }
SK3ATX_EXPORT int32_t PDF_DeleteMark(int32_t index) { return PDFData(PDFService_DeleteMark(PDFGlue(), index)); }
SK3ATX_EXPORT int32_t PDF_ReplaceMark(int32_t index) { return PDFData(PDFService_ReplaceMark(PDFGlue(), index)); }
SK3ATX_EXPORT int32_t PDF_SetScrollbarSize(int32_t size)
{
    ModuleStateScope state;
    if (!Running()) {
        // The size is kept even though the answer is 30, so a host that sets it before
        // StartBrowser has not lost it.
        Glue()->fPDF.fScrollbarSize = size;
        return kResult_NoPDF;
    }
    return PDFService_SetScrollbarSize(Glue(), size);
}
SK3ATX_EXPORT int32_t PDF_GetScrollbarSize(int32_t* size) { return PDFOut(PDFService_GetScrollbarSize, size); }
SK3ATX_EXPORT int32_t PDF_GetScale(int32_t* scale) { return PDFOut(PDFService_GetScale, scale); }
SK3ATX_EXPORT int32_t PDF_SetScale(int32_t scale) { return PDFDisp(PDFService_SetScale(PDFGlue(), scale)); }
SK3ATX_EXPORT int32_t PDF_SetScaleByState(int32_t s) { return PDFDisp(PDFService_SetScaleByState(PDFGlue(), s)); }
SK3ATX_EXPORT int32_t PDF_Rotate(int32_t direction) { return PDFDisp(PDFService_Rotate(PDFGlue(), direction)); }
SK3ATX_EXPORT int32_t PDF_GetRotation(int32_t* rotation) { return PDFOut(PDFService_GetRotation, rotation); }
SK3ATX_EXPORT int32_t PDF_GetLayoutMode(int32_t* mode) { return PDFOut(PDFService_GetLayoutMode, mode); }
SK3ATX_EXPORT int32_t PDF_SetLayoutMode(int32_t mode) { return PDFDisp(PDFService_SetLayoutMode(PDFGlue(), mode)); }

SK3ATX_EXPORT int32_t PDF_Search(const char* text, int32_t flags)
{
    // A search counts as a change of view, so the display slot follows it, even when nothing was
    // found or no browser runs.
    return PDFDisp(PDFService_Search(PDFGlue(), text, flags));
}

SK3ATX_EXPORT int32_t PDF_ClearSearch()
{
    ModuleStateScope state;
    return PDFRunning() ? PDFService_ClearSearch(Glue()) : kResult_NoPDF;
}
SK3ATX_EXPORT int32_t PDF_GetMediaTitle(TAbiVariant* text)
{
    // The lambda captures nothing, so it converts to the plain function pointer that PDFText
    // takes, while fixing the index: 0 is the title, 1 the content type, 2 the object's URI.
    return PDFText([](CBrowserGlue* g, TKernelText* t) { return PDFService_MediaText(g, 0, t); }, text);
}
SK3ATX_EXPORT int32_t PDF_GetContentType(TAbiVariant* text)
{
    return PDFText([](CBrowserGlue* g, TKernelText* t) { return PDFService_MediaText(g, 1, t); }, text);
}
SK3ATX_EXPORT int32_t PDF_GetObjectURI(TAbiVariant* text)
{
    return PDFText([](CBrowserGlue* g, TKernelText* t) { return PDFService_MediaText(g, 2, t); }, text);
}
SK3ATX_EXPORT int32_t PDF_SetMediaTitle(const char* text)
{
    ModuleStateScope state;
    // The indexes are those of the getters. There are setters for 0 and 2 alone; the content type
    // can be read but not set through the exports.
    return PDFRunning() ? PDFService_SetMediaText(Glue(), 0, text) : kResult_NoPDF;
}
SK3ATX_EXPORT int32_t PDF_SetObjectURI(const char* text)
{
    ModuleStateScope state;
    return PDFRunning() ? PDFService_SetMediaText(Glue(), 2, text) : kResult_NoPDF;
}
SK3ATX_EXPORT int32_t PDF_GetRedistributionFlag(int32_t* flag) { return PDFOut(PDFService_GetRedistributionFlag, flag); }
SK3ATX_EXPORT int32_t PDF_SetRedistributionFlag(int32_t flag)
{
    ModuleStateScope state;
    return PDFRunning() ? PDFService_SetRedistributionFlag(Glue(), flag) : kResult_NoPDF;
}
namespace {

// A PDF service of a flag that answers a number.
int32_t PDFFlagOut(int32_t (*service)(CBrowserGlue*, int32_t, int32_t*), int32_t flag, int32_t* out)
{
    ModuleStateScope state;
    if (!PDFRunning())
        return kResult_NoPDF;
    int32_t value = 0;
    const int32_t result = service(Glue(), flag, &value);
    if (result == kPDF_OK)
        SetOut(out, value);
    return result;
}

}  // namespace

SK3ATX_EXPORT int32_t PDF_CalcChecksum(int32_t flag, int32_t* checksum)
{
    return PDFFlagOut(PDFService_CalcChecksum, flag, checksum);
}
SK3ATX_EXPORT int32_t PDF_CalcFileSize(int32_t flag, int32_t* size)
{
    return PDFFlagOut(PDFService_CalcFileSize, flag, size);
}

// The marking of a file needs no shown PDF and no running browser.
SK3ATX_EXPORT int32_t PDF_GetRedistributionFlagByFileName(const char* path, int32_t* flag)
{
    ModuleStateScope state;
    // The caller's flag is written on success alone, so a file that cannot be read does not look
    // like one marked 0.
    int32_t value = 0;
    const int32_t result = PDFService_RedistributionFlagByFileName(path, &value);
    if (result == kPDF_OK)
        SetOut(flag, value);
    return result;
}

SK3ATX_EXPORT int32_t PDF_SetRedistributionFlagByFileName(const char* path, int32_t flag)
{
    ModuleStateScope state;
    return PDFService_SetRedistributionFlagByFileName(path, flag);
}

SK3ATX_EXPORT int32_t PDF_GetPDFVersionByFileName(const char* path, TAbiVariant* version)
{
    ModuleStateScope state;
    TKernelText text{};
    // The file is named by its path, so this too works before StartBrowser. On failure the VARIANT
    // is not written.
    return HandOutText(version, text, PDFService_VersionByFileName(path, &text));
}

SK3ATX_EXPORT int32_t PDF_Reset()
{
    ModuleStateScope state;
    return Running() ? PDFService_Reset(Glue()) : kResult_NoPDF;
}

SK3ATX_EXPORT void PDF_SetShowSplashMode()
{
    ModuleStateScope state;
    PDFService_SetShowSplash(Glue());
}

SK3ATX_EXPORT int32_t PDF_IsDDFLoaded(int32_t* flag)
{
    ModuleStateScope state;
    // Read from the glue record whether or not a browser runs; the answer is in the output, as the
    // result is success in every case.
    SetOut(flag, Glue()->fDDFLoaded);
    return SK3ATX_S_OK;
}

SK3ATX_EXPORT int32_t PDF_SetPDFUIMode(int32_t mode)
{
    ModuleStateScope state;
    if (!Running()) {
        // Before a start the mode is stored for later, with anything but 1 or 2 becoming 0: mode 3
        // is kept as 0. The answer is success here, unlike PDF_SetScrollbarSize, which stores its
        // value and still answers 30.
        Glue()->fPDF.fUIMode = mode == 1 || mode == 2 ? mode : 0;
        return SK3ATX_S_OK;
    }
    return PDFService_SetUIMode(Glue(), mode);
}
