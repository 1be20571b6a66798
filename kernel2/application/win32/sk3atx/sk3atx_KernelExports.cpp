// Second-line kernel exports: the functions the control resolves by name.
//
// Every export of the table is there, so that the control can load the
// kernel for its id. Each one enters the library's module state and forwards
// to the host window object or its core. An export whose operation is not
// built yet answers what a kernel without the function answers: the
// "function not available" code for the calls that return a code, nothing
// for the others (their out values stay as the caller set them).
#include "application/win32/hostlayer_PlayerHost.h"
#include "application/win32/net/hostnet_HostCore.h"
#include "application/win32/sk3atx/services/sk3atx_SSLLog.h"
#include "application/win32/sk3atx/sk3atx_KernelHostWnd.h"
#include "application/win32/sk3atx/traffic/sk3atx_CommOverload.h"
#include "common/kernel_abi.h"
#include "common/kernel_exports.h"
#include "generation.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_ModuleState.h"

#include "platform/com/ansi.h"
#include "platform/com/ansi.h"
#include "platform/com/bstr.h"
#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libwww/browser/tova_browser_pane.h"

#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

// The table is expanded three times in this file: here for the declarations, then for the
// fallbacks and for the definitions. A new export goes into the table, and all three follow.
SK3ATX_KERNEL_EXPORTS(SK3ATX_KERNEL_EXPORT_DECLARATION)

namespace {

using tova2::KernelHostWnd;

// The answer of an export that is not built.
template <typename Result>
Result NotAvailable()
{
    // The choice is made at compile time because the branches do not fit one another's type: a
    // void export cannot return a code, nor can a pointer export. The branches not taken are
    // discarded for the given Result.
    if constexpr (std::is_void_v<Result>)
        return;
    else if constexpr (std::is_pointer_v<Result>)
        return nullptr;
    else
        return SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE;
}

tova2::CKernelHostCore* Core() { return KernelHostWnd()->Core(); }
tova2::TBrowserWindow* MainWindow()
{
    // Null while the host has no main view. Some operations below test this themselves, others
    // hand it on to the browser call.
    tova2::CBrowserViewHolder* view = KernelHostWnd()->MainView();
    return view ? view->fWindow : nullptr;
}

}  // namespace

// The built operations, by export name; the table's other names find only
// the fallback below, which no call of theirs can prefer.
namespace built {

int32_t GetActiveXVersion() { return gKernel_Generation.fVersionId; }
void SetCallbackProcs(const TCallbackProcs* procs, TCallbackUser user)
{
    KernelHostWnd()->SetCallbackProcs(procs, user);
}
// Windows keeps window handles within 32 significant bits, so the narrowing loses nothing of a
// real handle.
int32_t StartBrowser(TAbiWindow hostWindow) { return KernelHostWnd()->StartBrowser(uint32_t(hostWindow)); }
void EndBrowser() { KernelHostWnd()->EndBrowser(); }

// With 0 as the second argument the URL is loaded even when it is the page already shown; there is
// no reload in its place.
void SetLocation(const char* url) { Core()->SetLocation(url, 0); }
void ReloadContents() { Core()->ReloadContents(); }
void AbortLoadingContents() { (void)tova2::TBrowser_WindowAbort(Core()->Browser(), MainWindow()); }
void RestartAnimations() { Core()->RestartAnimations(); }
// The consecutive steps back (-1, -2, ...) and forward the history can take.
void GetHistoryCount(int32_t* back, int32_t* forward)
{
    // Each direction is probed one step further until the browser says no. On the second of three
    // pages, -1 is possible and -2 is not, so back is 1; +1 is possible and +2 is not, so forward
    // is 1. A null output is still probed but not written.
    for (const auto& [out, step] : {std::pair{back, -1}, std::pair{forward, 1}}) {
        int32_t n = 0;
        while (tova2::TBrowser_WindowHistoryCanBackForw(Core()->Browser(), MainWindow(), step * (n + 1), nullptr,
                                                        nullptr, nullptr))
            ++n;
        if (out)
            *out = n;
    }
}
int32_t JumpHistory(int32_t offset)
{
    tova2::TBrowserWindow* window = MainWindow();
    // The jump is checked before anything is changed. An offset without an entry returns the error
    // and leaves a running speed measurement alone; only a jump that will be made reports the
    // navigation to the meter.
    if (!tova2::TBrowser_WindowHistoryCanBackForw(Core()->Browser(), window, offset, nullptr, nullptr, nullptr))
        return SK3ATX_ERROR_HISTORY_NOT_FOUND;
    tova2::CCommOverloadMeter* meter = tova2::CommOverloadMeter();
    if (meter->Measuring())
        meter->CommOverloadEvent(tova2::kCommOverload_Navigation);
    (void)tova2::TBrowser_WindowHistoryBackForw(Core()->Browser(), window, offset);
    return SK3ATX_S_OK;
}

void SetText(TAbiVariant* out, const char* text)
{
    if (!out)
        return;
    // What the variant held before is overwritten, not released, so the caller passes one that
    // owns nothing. The new string belongs to the caller, who frees it by the usual rules for a
    // BSTR.
    out->fVt = TABI_VT_BSTR;
    out->fBstr = plat::AnsiToBstr(text);
}

// An entry's URL and title, each VARIANT filled only when the entry has it.
int32_t GetHistory(int32_t offset, TAbiVariant* url, TAbiVariant* title)
{
    // Both handles start as nil, so a text that the history call does not set is skipped in the
    // loop below and its variant stays as it was.
    tova2::TFixedString texts[2] = {tova_handle_nil, tova_handle_nil};
    int32_t charset = -1;
    if (!tova2::TBrowser_WindowHistoryCanBackForw(Core()->Browser(), MainWindow(), offset, &texts[0], &texts[1],
                                                  &charset))
        return SK3ATX_ERROR_HISTORY_NOT_FOUND;
    TAbiVariant* outs[2] = {url, title};
    for (int i = 0; i < 2; ++i) {
        if (!texts[i])
            continue;
        // Only the copying depends on the output being wanted. The fixed string is deleted below
        // in either case, since it was handed to this function.
        if (outs[i]) {
            // One byte is added for the terminator; c_str() then ends the text at its first zero
            // byte.
            std::string text(size_t(tova2::TFixedString_Length(texts[i])) + 1, '\0');
            (void)tova2::tova_format_fixed_string(text.data(), texts[i]);
            SetText(outs[i], text.c_str());
        }
        (void)tova2::TFixedString_Delete(texts[i]);
    }
    return SK3ATX_S_OK;
}
// The main root pane's content length; 21 while the main window loads or
// when it shows no content.
int32_t GetSizeOfContents(int32_t* size)
{
    tova2::TBrowserWindow* window = MainWindow();
    const tova2::TContent* content = tova2::TBrowser_PaneContent(Core()->Browser(), window ? window->fRootPane : nullptr);
    if (!content || KernelHostWnd()->Loading() || window->fDocumentProgressCount > 0)
        return SK3ATX_ERROR_BROWSER_NO_DOCUMENT_DONE;
    if (size) {
        // A negative declared length means that none is known, and the length received so far is
        // given instead. A declared 5000 is returned as 5000 even if another number of bytes came.
        const int32_t declared = TContent_ContentLength(content);
        *size = declared >= 0 ? declared : TContent_CurrentLength(content);
    }
    return SK3ATX_S_OK;
}
int32_t GetContentsCapture(int32_t* bitmap, const char* url, int32_t* taskId)
{
    return Core()->Capture()->GetContentsCapture(bitmap, url, taskId);
}
// The container's window comes as a 32-bit integer; anything else is none.
int32_t StartCapture(TAbiVariant* request)
{
    // A null request gives window 0 as well, and the capture is still started with it.
    const uint32_t window = request && request->fVt == TABI_VT_I4 ? uint32_t(request->fLong) : 0;
    return Core()->CapturePage()->StartCapture(window);
}
int32_t ScrollContent(int32_t amount, TAbiVariant* moved) { return Core()->CapturePage()->ScrollCapture(amount, moved); }
// The snippet card's fields: the five ids share record field 10.
int32_t GetClipaSnipURL(TAbiVariant* text) { return tova2::HostCore_ReadClipaField(2, text); }
int32_t GetClipaSnipVer(TAbiVariant* text) { return tova2::HostCore_ReadClipaField(0, text); }
int32_t GetClipaSnipData1(TAbiVariant* text) { return tova2::HostCore_ReadClipaField(3, text); }
int32_t GetClipaSnipData2(TAbiVariant* text) { return tova2::HostCore_ReadClipaField(4, text); }
int32_t GetClipaSnipData3(TAbiVariant* text) { return tova2::HostCore_ReadClipaField(5, text); }
int32_t GetClipaSnipColorId(TAbiVariant* text) { return tova2::HostCore_ReadClipaField(10, text); }
int32_t GetClipaSnipKanaId(TAbiVariant* text) { return tova2::HostCore_ReadClipaField(10, text); }
int32_t GetClipaSnipDistinction(TAbiVariant* text) { return tova2::HostCore_ReadClipaField(10, text); }
int32_t GetClipaSnipExpiration(TAbiVariant* text) { return tova2::HostCore_ReadClipaField(10, text); }
int32_t GetClipaSnipIpId(TAbiVariant* text) { return tova2::HostCore_ReadClipaField(10, text); }
// Zoomed in (indices 0 to 2) only: the main root pane scrolled down by dy.
void SetScroll(int32_t, int32_t dy)
{
    tova2::TBrowserWindow* window = MainWindow();
    // The first parameter, the horizontal amount, is not used. At index 3 and above the call does
    // nothing and reports nothing.
    if (window && Core()->ZoomIndex() <= 2)
        (void)tova2::TBrowser_PaneScrollBy(Core()->Browser(), window->fRootPane, 0, dy);
}
void GetVScrollInfo(int32_t* position, int32_t* extent)
{
    tova2::TBrowserWindow* window = MainWindow();
    // The outputs keep the caller's values when there is no root pane or the index is above 2, so
    // the caller should set them beforehand.
    if (!window || !window->fRootPane || Core()->ZoomIndex() > 2)
        return;
    if (position)
        *position = window->fRootPane->fPageLayout.fScrollY;
    if (extent)
        *extent = window->fRootPane->fPageLayout.fDocHeight;
}

void NotifyKeyDown(int32_t key, int32_t repeat, int32_t flags) { KernelHostWnd()->NotifyKeyDown(key, repeat, flags); }
int32_t SendButtonAction(int32_t code) { return KernelHostWnd()->SendButtonAction(code); }
void GetKeyIndicatorState(int32_t* up, int32_t* down, int32_t* left, int32_t* right, int32_t* enter)
{
    KernelHostWnd()->GetKeyIndicatorState(up, down, left, right, enter);
}

int32_t EndFlashInputText(const char* text, int32_t length)
{
    // The answer is 0 whatever becomes of the text, as the window object's result is not passed
    // on.
    KernelHostWnd()->EndPlayerTextInput(text, length);
    return 0;
}

int32_t SetCharcode(int32_t selection) { return Core()->SetCharcode(selection); }
// The second line has no separate character-set switch.
void SetCharset(int32_t) {}
int32_t SetZoomRate(int32_t rate) { return Core()->SetZoomRate(rate); }
void ClearCookie() { Core()->ClearCookie(); }
void ClearCache() { Core()->ClearCache(); }

// The second line takes no root certificates from the host and counts none.
int32_t AppendRootCert(int32_t, int32_t) { return 0; }
int32_t GetCertNumber(int32_t, int32_t*) { return SK3ATX_ERROR_CERT_DB_OPEN; }
int32_t GetCertHandle(int32_t kind, int32_t index, int32_t* handle)
{
    // The core's main certificate list goes along only here. The calls below take just the
    // certificate number and work through the same handle object.
    return Core()->CertHandles()->GetCertHandle(Core()->MainCertList(), kind, index, handle);
}
int32_t GetCertAuthenticationPathNumber(int32_t certificate, int32_t* count)
{
    return Core()->CertHandles()->GetCertAuthenticationPathNumber(certificate, count);
}
int32_t GetCertAuthenticationName(int32_t certificate, int32_t level, TAbiVariant* name)
{
    // The text is built in a local buffer and copied to the variant only on success, so a failed
    // call leaves the caller's variant untouched. A null name is accepted by SetText.
    char text[1024];
    const int32_t result = Core()->CertHandles()->GetCertAuthenticationName(certificate, level, text, sizeof text);
    if (result == SK3ATX_S_OK)
        SetText(name, text);
    return result;
}
int32_t GetCertFieldNumber(int32_t certificate, int32_t* count)
{
    return Core()->CertHandles()->GetCertFieldNumber(certificate, count);
}
int32_t GetCertFieldInfo(int32_t certificate, int32_t field, TAbiVariant* name, TAbiVariant* value)
{
    char label[256];
    char text[1024];
    const int32_t result =
        Core()->CertHandles()->GetCertFieldInfo(certificate, field, label, sizeof label, text, sizeof text);
    // Name and value are written together or not at all. The label has 256 bytes and the value
    // 1024, and each size is passed on as the limit.
    if (result == SK3ATX_S_OK) {
        SetText(name, label);
        SetText(value, text);
    }
    return result;
}
// The newest handsets write no outputs; the first BREK05 handsets give the
// heap size the host set and say that the rest is not there.
int32_t GetMemorySize(int32_t* size, int32_t* second)
{
    // Three answers are possible. Without fHostGlueOlder the call succeeds and writes nothing.
    // With it, a browser that is not running gives the not-started code, also without output.
    if (!Kernel_Generation().fHostGlueOlder)
        return 0;
    if (!Core()->Running())
        return SK3ATX_ERROR_BROWSER_NOT_STARTED;
    if (size)
        *size = Core()->fPrefs.fHeapSize;
    if (second)
        *second = -1;
    // The outputs above are filled although an error code is returned, so a caller on this path
    // has to read them in spite of the code.
    return SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE;
}

// The commands are a member of the core, so the pointer is good only as long as the core and is
// fetched anew for each call.
tova2::CPDFCommands* PDF() { return &Core()->fPDFCommands; }
int32_t PDF_SetPDFMode(int32_t mode) { return PDF()->SetPDFMode(mode); }
int32_t PDF_GetPDFMode(int32_t* mode) { return PDF()->GetPDFMode(mode); }
// A text of the commands as a text variant, written when the command gave one.
int32_t PDFText(TAbiVariant* out, int32_t (*get)(char* text, int32_t size))
{
    char text[tova2::kPDFCmd_TextBytes];
    const int32_t result = get(text, sizeof text);
    if (result == 0)
        SetText(out, text);
    return result;
}
int32_t PDF_IsLoaded() { return PDF()->IsLoaded(); }
int32_t PDF_GetDocumentFilePath(TAbiVariant* path)
{
    return PDFText(path, [](char* text, int32_t size) { return PDF()->GetDocumentFilePath(text, size); });
}
int32_t PDF_IsDataDirty(int32_t* flags) { return PDF()->IsDataDirty(flags); }
int32_t PDF_SaveData(int32_t flags) { return PDF()->SaveData(flags); }
int32_t PDF_ScrollUp(int32_t amount) { return PDF()->ScrollUp(amount); }
int32_t PDF_ScrollDown(int32_t amount) { return PDF()->ScrollDown(amount); }
int32_t PDF_ScrollLeft(int32_t amount) { return PDF()->ScrollLeft(amount); }
int32_t PDF_ScrollRight(int32_t amount) { return PDF()->ScrollRight(amount); }
int32_t PDF_GetPagesNum(int32_t* count) { return PDF()->GetPagesNum(count); }
int32_t PDF_GetCurrentPage(int32_t* page) { return PDF()->GetCurrentPage(page); }
int32_t PDF_GoNextPage() { return PDF()->GoNextPage(); }
int32_t PDF_GoPrevPage() { return PDF()->GoPrevPage(); }
int32_t PDF_SetCurrentPage(int32_t page) { return PDF()->SetCurrentPage(page); }
int32_t PDF_GetBookmarksNum(int32_t* count) { return PDF()->GetBookmarksNum(count); }
int32_t PDF_GetBookmarkData(int32_t index, TAbiVariant* title, int32_t* page, int32_t* x, int32_t* y, int32_t* rate,
                            int32_t* rotation, int32_t* origin)
{
    // The index would have to be captured, so PDFText does not fit here. The numeric outputs go
    // straight to the command; only the title passes through the buffer and is written on result
    // 0.
    char text[tova2::kPDFCmd_TextBytes];
    const int32_t result = PDF()->GetBookmarkData(index, text, sizeof text, page, x, y, rate, rotation, origin);
    if (result == 0)
        SetText(title, text);
    return result;
}
// Null tells the command that no title was given. The variant with a title turns a null into an
// empty text, so the two calls stay distinct for the command.
int32_t PDF_AppendBookmark() { return PDF()->AppendBookmark(nullptr); }
int32_t PDF_AppendBookmarkWithTitle(const char* title) { return PDF()->AppendBookmark(title ? title : ""); }
int32_t PDF_DeleteBookmark(int32_t index) { return PDF()->DeleteBookmark(index); }
int32_t PDF_ReplaceBookmark(int32_t index) { return PDF()->ReplaceBookmark(index); }
int32_t PDF_JumpBookmark(int32_t index) { return PDF()->JumpBookmark(index); }
int32_t PDF_SetBookmarkTitle(int32_t index, const char* title) { return PDF()->SetBookmarkTitle(index, title); }
int32_t PDF_GetMarksNum(int32_t* count) { return PDF()->GetMarksNum(count); }
int32_t PDF_GetMarkData(int32_t index, int32_t* page, int32_t* x, int32_t* y, int32_t* kind)
{
    return PDF()->GetMarkData(index, page, x, y, kind);
}
int32_t PDF_AppendMark() { return PDF()->AppendMark(); }
int32_t PDF_DeleteMark(int32_t index) { return PDF()->DeleteMark(index); }
int32_t PDF_ReplaceMark(int32_t index) { return PDF()->ReplaceMark(index); }
int32_t PDF_SetScrollbarSize(int32_t size) { return PDF()->SetScrollbarSize(size); }
int32_t PDF_GetScrollbarSize(int32_t* size) { return PDF()->GetScrollbarSize(size); }
int32_t PDF_GetScale(int32_t* scale) { return PDF()->GetScale(scale); }
int32_t PDF_SetScale(int32_t scale) { return PDF()->SetScale(scale); }
int32_t PDF_SetScaleByState(int32_t state) { return PDF()->SetScaleByState(state); }
int32_t PDF_Rotate(int32_t direction) { return PDF()->Rotate(direction); }
int32_t PDF_GetRotation(int32_t* rotation) { return PDF()->GetRotation(rotation); }
int32_t PDF_GetLayoutMode(int32_t* mode) { return PDF()->GetLayoutMode(mode); }
int32_t PDF_SetLayoutMode(int32_t mode) { return PDF()->SetLayoutMode(mode); }
int32_t PDF_Search(const char* text, int32_t flags) { return PDF()->Search(text, flags); }
int32_t PDF_ClearSearch() { return PDF()->ClearSearch(); }
int32_t PDF_GetMediaTitle(TAbiVariant* text)
{
    // The text is chosen by an id. PDF_SetMediaTitle uses the same one, so a change of the id must
    // be made in both; the same holds for the object URI pair.
    return PDFText(text, [](char* out, int32_t size) { return PDF()->GetMediaText(tova2::kPDFExt_Name, out, size); });
}
int32_t PDF_GetContentType(TAbiVariant* text)
{
    return PDFText(text,
                   [](char* out, int32_t size) { return PDF()->GetMediaText(tova2::kPDFCmd_ContentType, out, size); });
}
int32_t PDF_GetObjectURI(TAbiVariant* text)
{
    return PDFText(text,
                   [](char* out, int32_t size) { return PDF()->GetMediaText(tova2::kPDFExt_ObjectURI, out, size); });
}
int32_t PDF_SetMediaTitle(const char* text) { return PDF()->SetMediaText(tova2::kPDFExt_Name, text); }
int32_t PDF_SetObjectURI(const char* text) { return PDF()->SetMediaText(tova2::kPDFExt_ObjectURI, text); }
int32_t PDF_GetRedistributionFlag(int32_t* flag) { return PDF()->GetRedistributionFlag(flag); }
int32_t PDF_SetRedistributionFlag(int32_t flag) { return PDF()->SetRedistributionFlag(flag); }
int32_t PDF_CalcChecksum(int32_t flag, int32_t* checksum) { return PDF()->CalcChecksum(flag, checksum); }
int32_t PDF_CalcFileSize(int32_t flag, int32_t* size) { return PDF()->CalcFileSize(flag, size); }
int32_t PDF_GetRedistributionFlagByFileName(const char* path, int32_t* flag)
{
    return PDF()->GetRedistributionFlagByFileName(path, flag);
}
int32_t PDF_SetRedistributionFlagByFileName(const char* path, int32_t flag)
{
    return PDF()->SetRedistributionFlagByFileName(path, flag);
}
int32_t PDF_GetPDFVersionByFileName(const char* path, TAbiVariant* version)
{
    // Written out instead of using PDFText, because the path could not reach a lambda without
    // captures.
    char text[tova2::kPDFCmd_TextBytes];
    const int32_t result = PDF()->GetPDFVersionByFileName(path, text, sizeof text);
    if (result == 0)
        SetText(version, text);
    return result;
}
int32_t PDF_Reset() { return PDF()->Reset(); }
void PDF_SetShowSplashMode() { PDF()->SetShowSplashMode(); }
int32_t PDF_IsDDFLoaded(int32_t* flag) { return PDF()->IsDDFLoaded(flag); }
int32_t StartSSLLogMode(int32_t target)
{
    // The value is widened through the signed type first, so a negative number keeps its sign in a
    // 64-bit build: -1 becomes all one bits, not 0x00000000FFFFFFFF.
    return int32_t(tova2::StartSSLLogMode(uintptr_t(intptr_t(target))));
}
void SetPrefFlashHeapSize(const int32_t* value) { Core()->SetPrefFlashHeapSize(value); }
int32_t SetPrefOSLocale(const int32_t* value) { return Core()->SetPrefOSLocale(value); }
void SetPrefUserAgent(const char* const* text) { Core()->SetPrefUserAgent(text); }
int32_t SetPrefLangset(const int32_t* value) { return Core()->SetPrefLangset(value); }
// The name is pasted twice, so a list entry X gives SetPrefX and stores to fPrefs.fX; the list and
// the fields must agree in spelling. The list's initial value is not needed here. The value's
// pointer is handed on as it came.
#define KERNEL2_INTEGER_SETTER(name, initial) \
    int32_t SetPref##name(const int32_t* value) { return Core()->SetPrefInteger(&Core()->fPrefs.f##name, value); }
KERNEL2_INTEGER_PREFS(KERNEL2_INTEGER_SETTER)
#undef KERNEL2_INTEGER_SETTER
#define KERNEL2_TEXT_SETTER(name) \
    int32_t SetPref##name(const char* const* text) { return Core()->SetPrefText(&Core()->fPrefs.f##name, text); }
KERNEL2_TEXT_PREFS(KERNEL2_TEXT_SETTER)
#undef KERNEL2_TEXT_SETTER

// The version text of the animation player this line's kernel carries.
int32_t GetFlashDLLVersion(TAbiVariant* version)
{
    // The variant must be there, as it is written without a test. As in SetText, its old value is
    // not released and the new string belongs to the caller.
    version->fVt = TABI_VT_BSTR;
    version->fBstr = plat::BstrAlloc(u"5,2,51,0");
    return 0;
}

// The log's answer, not the flag itself, is what fLogFullMode keeps and what the caller gets back.
int32_t SetLogOutputMode(int32_t flag) { return Core()->fLogFullMode = Core()->fHTTPLog.SetHTTPLogSimpleMode(flag); }
void AbortDownload() { Core()->Services()->AbortDownload(); }
void SetSimulateMode(const char* text) { Core()->fHTTPLog.SetSimulateText(text); }

int32_t AdjustCommOverload(const char* url, int32_t rate)
{
    // While a measurement started here runs, JumpHistory and the core's own navigation report to
    // this same meter.
    return tova2::CommOverloadMeter()->AdjustCommOverloadStart(url, rate);
}
void AbortAdjustCommOverload() { tova2::CommOverloadMeter()->AbortAdjustCommOverload(); }
int32_t ResetCommOverload() { return tova2::CommOverloadMeter()->ResetCommOverload(); }
int32_t SetCommOverloadMode(int32_t mode) { return tova2::CommOverloadMeter()->SetCommOverloadMode(mode); }
int32_t GetCommOverloadMode(int32_t* mode) { return tova2::CommOverloadMeter()->GetCommOverloadMode(mode); }
int32_t SetUseHostsFile(int32_t value)
{
    // Any value but 0 turns the use on, yet the caller gets its own number back: 5 switches it on
    // and returns 5.
    tova2::KernelHostCore_SetUseHostsFile(value != 0 ? tova_true : tova_false);
    return value;
}
void SetHostsFilePath(const char* path) { tova2::KernelHostCore_SetHostsFilePath(path); }

// The assignment is also the return value, so the caller gets back what the field now holds.
// Nothing is checked for range: SetTermBatteryMax(3) stores 3 and returns 3.
#define KERNEL2_TERMINAL_SETTER(name, member) \
    int32_t name(int32_t value) { return KernelHostWnd()->fTerminal.member = value; }
// These setters only store. In particular the year, month, day, hour and minute start no clock;
// they wait in fTerminal until SetTermTimeSecond is called.
KERNEL2_TERMINAL_SETTER(SetUseTerminalInfo, fUseTerminalInfo)
KERNEL2_TERMINAL_SETTER(SetTermLanguage, fLanguage)
KERNEL2_TERMINAL_SETTER(SetTermPowerMode, fPowerMode)
KERNEL2_TERMINAL_SETTER(SetTermBatteryMax, fBatteryMax)
KERNEL2_TERMINAL_SETTER(SetTermBatteryCurrent, fBatteryLevel)
KERNEL2_TERMINAL_SETTER(SetTermSignalMax, fSignalMax)
KERNEL2_TERMINAL_SETTER(SetTermSignalCurrent, fSignalLevel)
KERNEL2_TERMINAL_SETTER(SetTermVolumeMax, fVolumeMax)
KERNEL2_TERMINAL_SETTER(SetTermVolumeCurrent, fVolumeLevel)
KERNEL2_TERMINAL_SETTER(SetTermTimeSetup, fUseSetTime)
KERNEL2_TERMINAL_SETTER(SetTermTimeYear, fYear)
KERNEL2_TERMINAL_SETTER(SetTermTimeMonth, fMonth)
KERNEL2_TERMINAL_SETTER(SetTermTimeDay, fDay)
KERNEL2_TERMINAL_SETTER(SetTermTimeHour, fHour)
KERNEL2_TERMINAL_SETTER(SetTermTimeMinute, fMinute)
#undef KERNEL2_TERMINAL_SETTER
int32_t SetFlashPhoneWaitMode(int32_t mode)
{
    // The mode is stored first because the rebuild takes no argument and could not learn the new
    // mode otherwise.
    KernelHostWnd()->fTerminal.fPhoneWaitMode = mode;
    return tova2::RebuildPhoneWaitSoundSettings();
}
int32_t GetContentSourceText(TAbiVariant* text)
{
    // On success the source text is a block that this function owns: it is copied into the BSTR
    // and then freed. On any other result the variant is not written and the code is passed on.
    char* source = nullptr;
    const int32_t result = Core()->GetPaneSourceText(&source);
    if (result != 0)
        return result;
    text->fVt = TABI_VT_BSTR;
    text->fBstr = plat::AnsiToBstr(source);
    tova2::tova_std_memory_free(source);
    return 0;
}
// The second line keeps the folder and reads it nowhere.
void SetBrowserDataSaveDirectory(const char* path) { Core()->SetDataSaveDirectory(path); }

// The seconds complete the set time: the clock starts from it (or stops,
// with the set-time flag off).
int32_t SetTermTimeSecond(int32_t value)
{
    // The seconds must be in the record before the clock starts from it, and the other time fields
    // and the set-time flag must have been set by earlier calls. A host that sends the seconds
    // first would start the clock from the old values.
    KernelHostWnd()->fTerminal.fSecond = value;
    return int32_t(tova2::StartTerminalClock(&KernelHostWnd()->fTerminal));
}

// These switches are only stored in the core and returned, with no call to the browser, unlike the
// three that go through SetPrefSwitch below.
#define KERNEL2_FEATURE_SWITCH(name, member) \
    int32_t name(int32_t value) { return Core()->fSwitches.member = value; }
KERNEL2_FEATURE_SWITCH(SetSoundLib, fSoundLib)
KERNEL2_FEATURE_SWITCH(SetGetMovie, fGetMovie)
KERNEL2_FEATURE_SWITCH(SetMoviePlay, fMoviePlay)
KERNEL2_FEATURE_SWITCH(SetSoundOnOff, fSoundOnOff)
KERNEL2_FEATURE_SWITCH(SetUseWndAutorun, fUseWndAutorun)
#undef KERNEL2_FEATURE_SWITCH
// The switches the preference set carries reach the browser at once.
int32_t SetUseScript(int32_t value) { return Core()->SetPrefSwitch(&Core()->fSwitches.fUseScript, value); }
int32_t SetUseCookie(int32_t value) { return Core()->SetPrefSwitch(&Core()->fSwitches.fUseCookie, value); }
int32_t SetUseReferer(int32_t value) { return Core()->SetPrefSwitch(&Core()->fSwitches.fUseReferer, value); }

}  // namespace built

// One fallback per name: a template, which the built operation of the name
// (a plain function with the export's very parameters) wins against.
namespace built {
// An empty type that serves as a mark: a call whose type is NotBuilt has found the fallback, and
// Forward can see this at compile time.
struct NotBuilt {};
}  // namespace built
// Overload resolution prefers a plain function to a template only when both fit equally well. If a
// built operation takes a parameter that needs a conversion, say a long long where the export
// passes an int32_t, the template fits better and wins. The export then answers "not available"
// without any compile error, so parameter types must match the table exactly.
#define KERNEL2_FALLBACK(name, result, params, args) \
    namespace built {                                \
    template <typename... A>                         \
    NotBuilt name(A...)                              \
    {                                                \
        return {};                                   \
    }                                                \
    }
// Each name gets its fallback, also those with a built operation. This must stand after the
// operations and before the definitions, which look both up in this namespace.
SK3ATX_KERNEL_EXPORTS(KERNEL2_FALLBACK)
#undef KERNEL2_FALLBACK

namespace {

// The built operation's result, or the answer of a kernel without it.
template <typename Result, typename Call>
Result Forward(Call call)
{
    // decltype does not run the call; it only asks for its type. For a fallback the call is then
    // never made. Otherwise the result is cast to the export's type, which also works for void,
    // where the cast just drops the value.
    if constexpr (std::is_same_v<decltype(call()), built::NotBuilt>)
        return NotAvailable<Result>();
    else
        return static_cast<Result>(call());
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// The scope object comes first, so the module state is entered before the operation runs and left
// only after its result is ready. The built:: prefix is needed: without it the name would mean the
// export itself and the call would recurse. args brings its own parentheses from the table, as
// params does.
#define KERNEL2_DEFINE_EXPORT(name, result, params, args)           \
    SK3ATX_EXPORT result name params                                \
    {                                                               \
        ModuleStateScope module_scope;                              \
        return Forward<result>([&] { return built::name args; });   \
    }
// Every name of the table gets a definition here, built or not, so an operation added to the
// namespace above is picked up with no change at this place.
SK3ATX_KERNEL_EXPORTS(KERNEL2_DEFINE_EXPORT)
#undef KERNEL2_DEFINE_EXPORT
#pragma GCC diagnostic pop
