// A test kernel: every export of the kernel boundary, recording its calls.
//
// Built several times, each build hiding some exports (see CMakeLists.txt),
// to stand for kernels of different version groups. Exports answer what the
// test's handler for their name answers (0 without one); a few act as a
// kernel does: StartBrowser reports the vibration off, SetLocation reports a
// page load through the callback slots.
#include "common/kernel_exports.h"
#include "control/tests/fake_kernel_state.h"
#include "common/version_record.h"

#include <type_traits>

#ifndef FAKE_DEFAULT_VERSION
#define FAKE_DEFAULT_VERSION 172
#endif

namespace {

FakeArg ToArg(int32_t v)
{
    FakeArg a;
    a.value = v;
    return a;
}

FakeArg ToArg(const char* text)
{
    FakeArg a;
    a.kind = FakeArg::Kind::Text;
    a.nullText = text == nullptr;
    if (text)
        a.text = text;
    return a;
}

// Preference setters pass the address of the value: the value is recorded.
FakeArg ToArg(const int32_t* value)
{
    FakeArg a = ToArg(value ? *value : 0);
    a.pointer = const_cast<int32_t*>(value);
    return a;
}

FakeArg ToArg(const char* const* text) { return ToArg(text ? *text : nullptr); }

template <typename T>
FakeArg ToArg(T* pointer)
{
    FakeArg a;
    a.kind = FakeArg::Kind::Pointer;
    a.pointer = const_cast<std::remove_const_t<T>*>(pointer);
    return a;
}

template <typename R, typename... A>
R FakeCall(const char* name, A... args)
{
    FakeKernelState& state = FakeKernel();
    state.calls.push_back({name, {ToArg(args)...}});
    int32_t result = 0;
    if (auto it = state.handlers.find(name); it != state.handlers.end()) {
        FakeKernelCall call = state.calls.back();
        result = it->second(call);
    }
    if constexpr (std::is_same_v<R, int32_t>)
        return result;
    else if constexpr (std::is_pointer_v<R>)
        return nullptr;
}

constexpr TNxVersionString kStrings[] = {
    {"CompanyName", "QarTalvex"},
    {"ProductName", "Fake kernel"},
    {"FileDescription", "Test kernel"},
};
constexpr TNxVersionDescription kVersion = {
    {1, 2, 3, 4}, {1, 2, 0, 0}, true, 0x0411, 932, kStrings, 3,
};
NX_VERSION_RECORD(kVersion);

}  // namespace

// Each export has exactly the type of its row in the boundary table.
#define FAKE_CHECK_TYPE(name, result, params) static_assert(std::is_same_v<decltype(&name), TKernelExport_##name>);

SK3ATX_EXPORT int32_t GetActiveXVersion()
{
    FakeKernel().calls.push_back({"GetActiveXVersion", {}});
    return FakeKernel().version.value_or(FAKE_DEFAULT_VERSION);
}

SK3ATX_EXPORT void SetCallbackProcs(const TCallbackProcs* procs, TCallbackUser user)
{
    FakeCall<void>("SetCallbackProcs", procs, static_cast<int32_t>(user & 0x7FFFFFFF));
    FakeKernelState& state = FakeKernel();
    state.procs = *procs;
    state.user = user;
    state.hasProcs = true;
}

SK3ATX_EXPORT int32_t StartBrowser(TAbiWindow hostWindow)
{
    FakeKernelState& state = FakeKernel();
    const int32_t handled = FakeCall<int32_t>("StartBrowser", hostWindow);
    if (state.handlers.count("StartBrowser"))
        return handled;
    if (state.hasProcs)
        state.procs.NXHTMLExt_NotifyVibrateMode(state.user, 0);
    return state.startResult;
}

SK3ATX_EXPORT void SetLocation(const char* url)
{
    FakeKernelState& state = FakeKernel();
    FakeCall<void>("SetLocation", url);
    if (!state.hasProcs || state.handlers.count("SetLocation"))
        return;
    state.procs.NotifyContentsProgressState(state.user, 0);
    state.procs.NotifyCurrentURL(state.user, url);
    state.procs.NotifyPageTitle(state.user, "Fake page");
    state.procs.NotifyContentsProgressState(state.user, 1);
}

SK3ATX_EXPORT void EndBrowser()
{
    return FakeCall<void>("EndBrowser");
}

SK3ATX_EXPORT void ReloadContents()
{
    return FakeCall<void>("ReloadContents");
}

SK3ATX_EXPORT void AbortLoadingContents()
{
    return FakeCall<void>("AbortLoadingContents");
}

SK3ATX_EXPORT void RestartAnimations()
{
    return FakeCall<void>("RestartAnimations");
}

SK3ATX_EXPORT void GetHistoryCount(int32_t* back, int32_t* forward)
{
    return FakeCall<void>("GetHistoryCount", back, forward);
}

SK3ATX_EXPORT int32_t GetHistory(int32_t offset, TAbiVariant* url, TAbiVariant* title)
{
    return FakeCall<int32_t>("GetHistory", offset, url, title);
}

SK3ATX_EXPORT int32_t JumpHistory(int32_t offset)
{
    return FakeCall<int32_t>("JumpHistory", offset);
}

SK3ATX_EXPORT int32_t SetCharcode(int32_t selection)
{
    return FakeCall<int32_t>("SetCharcode", selection);
}

SK3ATX_EXPORT void SetCharset(int32_t charset)
{
    return FakeCall<void>("SetCharset", charset);
}

SK3ATX_EXPORT void NotifyKeyDown(int32_t key, int32_t repeat, int32_t flags)
{
    return FakeCall<void>("NotifyKeyDown", key, repeat, flags);
}

SK3ATX_EXPORT int32_t SendButtonAction(int32_t code)
{
    return FakeCall<int32_t>("SendButtonAction", code);
}

SK3ATX_EXPORT void GetKeyIndicatorState(int32_t* up, int32_t* down, int32_t* left, int32_t* right, int32_t* enter)
{
    return FakeCall<void>("GetKeyIndicatorState", up, down, left, right, enter);
}

SK3ATX_EXPORT int32_t ScrollContent(int32_t amount, TAbiVariant* moved)
{
    return FakeCall<int32_t>("ScrollContent", amount, moved);
}

SK3ATX_EXPORT void SetScroll(int32_t dx, int32_t dy)
{
    return FakeCall<void>("SetScroll", dx, dy);
}

SK3ATX_EXPORT void GetVScrollInfo(int32_t* position, int32_t* extent)
{
    return FakeCall<void>("GetVScrollInfo", position, extent);
}

SK3ATX_EXPORT int32_t SetVPMode(int32_t mode)
{
    return FakeCall<int32_t>("SetVPMode", mode);
}

SK3ATX_EXPORT int32_t SetZoomRate(int32_t rate)
{
    return FakeCall<int32_t>("SetZoomRate", rate);
}

SK3ATX_EXPORT int32_t AppendRootCert(int32_t data, int32_t length)
{
    return FakeCall<int32_t>("AppendRootCert", data, length);
}

SK3ATX_EXPORT int32_t GetCertNumber(int32_t type, int32_t* count)
{
    return FakeCall<int32_t>("GetCertNumber", type, count);
}

SK3ATX_EXPORT int32_t GetCertHandle(int32_t kind, int32_t index, int32_t* handle)
{
    return FakeCall<int32_t>("GetCertHandle", kind, index, handle);
}

SK3ATX_EXPORT int32_t GetCertAuthenticationPathNumber(int32_t certificate, int32_t* count)
{
    return FakeCall<int32_t>("GetCertAuthenticationPathNumber", certificate, count);
}

SK3ATX_EXPORT int32_t GetCertAuthenticationName(int32_t certificate, int32_t index, TAbiVariant* name)
{
    return FakeCall<int32_t>("GetCertAuthenticationName", certificate, index, name);
}

SK3ATX_EXPORT int32_t GetCertFieldNumber(int32_t certificate, int32_t* count)
{
    return FakeCall<int32_t>("GetCertFieldNumber", certificate, count);
}

SK3ATX_EXPORT int32_t GetCertFieldInfo(int32_t certificate, int32_t field, TAbiVariant* name, TAbiVariant* value)
{
    return FakeCall<int32_t>("GetCertFieldInfo", certificate, field, name, value);
}

SK3ATX_EXPORT int32_t GetContentsCapture(int32_t* bitmap, const char* url, int32_t* taskId)
{
    return FakeCall<int32_t>("GetContentsCapture", bitmap, url, taskId);
}

SK3ATX_EXPORT int32_t StartCapture(TAbiVariant* request)
{
    return FakeCall<int32_t>("StartCapture", request);
}

SK3ATX_EXPORT int32_t GetSizeOfContents(int32_t* size)
{
    return FakeCall<int32_t>("GetSizeOfContents", size);
}

SK3ATX_EXPORT int32_t GetContentSourceText(TAbiVariant* text)
{
    return FakeCall<int32_t>("GetContentSourceText", text);
}

SK3ATX_EXPORT void SetBrowserDataSaveDirectory(const char* folder)
{
    return FakeCall<void>("SetBrowserDataSaveDirectory", folder);
}

SK3ATX_EXPORT void AbortDownload()
{
    return FakeCall<void>("AbortDownload");
}

SK3ATX_EXPORT int32_t SetLogOutputMode(int32_t flag)
{
    return FakeCall<int32_t>("SetLogOutputMode", flag);
}

SK3ATX_EXPORT int32_t StartSSLLogMode(int32_t target)
{
    return FakeCall<int32_t>("StartSSLLogMode", target);
}

SK3ATX_EXPORT int32_t GetMemorySize(int32_t* total, int32_t* available)
{
    return FakeCall<int32_t>("GetMemorySize", total, available);
}

SK3ATX_EXPORT int32_t AdjustCommOverload(const char* url, int32_t rate)
{
    return FakeCall<int32_t>("AdjustCommOverload", url, rate);
}

SK3ATX_EXPORT void AbortAdjustCommOverload()
{
    return FakeCall<void>("AbortAdjustCommOverload");
}

SK3ATX_EXPORT int32_t ResetCommOverload()
{
    return FakeCall<int32_t>("ResetCommOverload");
}

SK3ATX_EXPORT int32_t SetCommOverloadMode(int32_t mode)
{
    return FakeCall<int32_t>("SetCommOverloadMode", mode);
}

SK3ATX_EXPORT int32_t GetCommOverloadMode(int32_t* mode)
{
    return FakeCall<int32_t>("GetCommOverloadMode", mode);
}

SK3ATX_EXPORT int32_t SetUseTerminalInfo(int32_t value)
{
    return FakeCall<int32_t>("SetUseTerminalInfo", value);
}

SK3ATX_EXPORT int32_t SetTermLanguage(int32_t value)
{
    return FakeCall<int32_t>("SetTermLanguage", value);
}

SK3ATX_EXPORT int32_t SetTermPowerMode(int32_t value)
{
    return FakeCall<int32_t>("SetTermPowerMode", value);
}

SK3ATX_EXPORT int32_t SetTermBatteryMax(int32_t value)
{
    return FakeCall<int32_t>("SetTermBatteryMax", value);
}

SK3ATX_EXPORT int32_t SetTermBatteryCurrent(int32_t value)
{
    return FakeCall<int32_t>("SetTermBatteryCurrent", value);
}

SK3ATX_EXPORT int32_t SetTermSignalMax(int32_t value)
{
    return FakeCall<int32_t>("SetTermSignalMax", value);
}

SK3ATX_EXPORT int32_t SetTermSignalCurrent(int32_t value)
{
    return FakeCall<int32_t>("SetTermSignalCurrent", value);
}

SK3ATX_EXPORT int32_t SetTermVolumeMax(int32_t value)
{
    return FakeCall<int32_t>("SetTermVolumeMax", value);
}

SK3ATX_EXPORT int32_t SetTermVolumeCurrent(int32_t value)
{
    return FakeCall<int32_t>("SetTermVolumeCurrent", value);
}

SK3ATX_EXPORT int32_t SetTermTimeSetup(int32_t value)
{
    return FakeCall<int32_t>("SetTermTimeSetup", value);
}

SK3ATX_EXPORT int32_t SetTermTimeYear(int32_t value)
{
    return FakeCall<int32_t>("SetTermTimeYear", value);
}

SK3ATX_EXPORT int32_t SetTermTimeMonth(int32_t value)
{
    return FakeCall<int32_t>("SetTermTimeMonth", value);
}

SK3ATX_EXPORT int32_t SetTermTimeDay(int32_t value)
{
    return FakeCall<int32_t>("SetTermTimeDay", value);
}

SK3ATX_EXPORT int32_t SetTermTimeHour(int32_t value)
{
    return FakeCall<int32_t>("SetTermTimeHour", value);
}

SK3ATX_EXPORT int32_t SetTermTimeMinute(int32_t value)
{
    return FakeCall<int32_t>("SetTermTimeMinute", value);
}

SK3ATX_EXPORT int32_t SetTermTimeSecond(int32_t value)
{
    return FakeCall<int32_t>("SetTermTimeSecond", value);
}

SK3ATX_EXPORT int32_t SetUseHostsFile(int32_t value)
{
    return FakeCall<int32_t>("SetUseHostsFile", value);
}

SK3ATX_EXPORT void SetHostsFilePath(const char* path)
{
    return FakeCall<void>("SetHostsFilePath", path);
}

SK3ATX_EXPORT void SetSimulateMode(const char* text)
{
    return FakeCall<void>("SetSimulateMode", text);
}

SK3ATX_EXPORT void SetGpsLocationData(const char* text)
{
    return FakeCall<void>("SetGpsLocationData", text);
}

SK3ATX_EXPORT void SetMyProfileData(const char* text)
{
    return FakeCall<void>("SetMyProfileData", text);
}

SK3ATX_EXPORT int32_t SetMainWnd(TAbiWindow window)
{
    return FakeCall<int32_t>("SetMainWnd", window);
}

SK3ATX_EXPORT void SetFlashPhoneWaitMode(int32_t value)
{
    return FakeCall<void>("SetFlashPhoneWaitMode", value);
}

SK3ATX_EXPORT int32_t SetFlashFontMode(int32_t value)
{
    return FakeCall<int32_t>("SetFlashFontMode", value);
}

SK3ATX_EXPORT int32_t SetFlashScalableFontSizeMin(int32_t value)
{
    return FakeCall<int32_t>("SetFlashScalableFontSizeMin", value);
}

SK3ATX_EXPORT int32_t SetFlashScalableFontSizeMax(int32_t value)
{
    return FakeCall<int32_t>("SetFlashScalableFontSizeMax", value);
}

SK3ATX_EXPORT int32_t SetFlashNum(int32_t value)
{
    return FakeCall<int32_t>("SetFlashNum", value);
}

SK3ATX_EXPORT int32_t SetSoundLib(int32_t value)
{
    return FakeCall<int32_t>("SetSoundLib", value);
}

SK3ATX_EXPORT int32_t SetGetMovie(int32_t value)
{
    return FakeCall<int32_t>("SetGetMovie", value);
}

SK3ATX_EXPORT int32_t SetMoviePlay(int32_t value)
{
    return FakeCall<int32_t>("SetMoviePlay", value);
}

SK3ATX_EXPORT int32_t SetSoundOnOff(int32_t value)
{
    return FakeCall<int32_t>("SetSoundOnOff", value);
}

SK3ATX_EXPORT int32_t SetFlashDispMode(int32_t mode)
{
    return FakeCall<int32_t>("SetFlashDispMode", mode);
}

SK3ATX_EXPORT int32_t EndFlashInputText(const char* text, int32_t length)
{
    return FakeCall<int32_t>("EndFlashInputText", text, length);
}

SK3ATX_EXPORT int32_t EndFlashInputTextUTF8(const char* bytes, int32_t count)
{
    return FakeCall<int32_t>("EndFlashInputTextUTF8", bytes, count);
}

SK3ATX_EXPORT int32_t ClearFlashMobileSharedObject()
{
    return FakeCall<int32_t>("ClearFlashMobileSharedObject");
}

SK3ATX_EXPORT int32_t GetFlashDLLVersion(TAbiVariant* version)
{
    return FakeCall<int32_t>("GetFlashDLLVersion", version);
}

SK3ATX_EXPORT int32_t SetUseScript(int32_t value)
{
    return FakeCall<int32_t>("SetUseScript", value);
}

SK3ATX_EXPORT int32_t SetUseCookie(int32_t value)
{
    return FakeCall<int32_t>("SetUseCookie", value);
}

SK3ATX_EXPORT int32_t SetUseReferer(int32_t value)
{
    return FakeCall<int32_t>("SetUseReferer", value);
}

SK3ATX_EXPORT int32_t SetUseWndAutorun(int32_t value)
{
    return FakeCall<int32_t>("SetUseWndAutorun", value);
}

SK3ATX_EXPORT void ClearCookie()
{
    return FakeCall<void>("ClearCookie");
}

SK3ATX_EXPORT void ClearCache()
{
    return FakeCall<void>("ClearCache");
}

SK3ATX_EXPORT int32_t GetClipaSnipURL(TAbiVariant* text)
{
    return FakeCall<int32_t>("GetClipaSnipURL", text);
}

SK3ATX_EXPORT int32_t GetClipaSnipLM(TAbiVariant* text)
{
    return FakeCall<int32_t>("GetClipaSnipLM", text);
}

SK3ATX_EXPORT int32_t GetClipaSnipVer(TAbiVariant* text)
{
    return FakeCall<int32_t>("GetClipaSnipVer", text);
}

SK3ATX_EXPORT int32_t GetClipaSnipData1(TAbiVariant* text)
{
    return FakeCall<int32_t>("GetClipaSnipData1", text);
}

SK3ATX_EXPORT int32_t GetClipaSnipData2(TAbiVariant* text)
{
    return FakeCall<int32_t>("GetClipaSnipData2", text);
}

SK3ATX_EXPORT int32_t GetClipaSnipData3(TAbiVariant* text)
{
    return FakeCall<int32_t>("GetClipaSnipData3", text);
}

SK3ATX_EXPORT int32_t GetClipaSnipIpId(TAbiVariant* text)
{
    return FakeCall<int32_t>("GetClipaSnipIpId", text);
}

SK3ATX_EXPORT int32_t GetClipaSnipKanaId(TAbiVariant* text)
{
    return FakeCall<int32_t>("GetClipaSnipKanaId", text);
}

SK3ATX_EXPORT int32_t GetClipaSnipColorId(TAbiVariant* text)
{
    return FakeCall<int32_t>("GetClipaSnipColorId", text);
}

SK3ATX_EXPORT int32_t GetClipaSnipExpiration(TAbiVariant* text)
{
    return FakeCall<int32_t>("GetClipaSnipExpiration", text);
}

SK3ATX_EXPORT int32_t GetClipaSnipDistinction(TAbiVariant* text)
{
    return FakeCall<int32_t>("GetClipaSnipDistinction", text);
}

SK3ATX_EXPORT int32_t Clipa_IsLoaded()
{
    return FakeCall<int32_t>("Clipa_IsLoaded");
}

SK3ATX_EXPORT int32_t HTMLTemplate_IsLoaded()
{
    return FakeCall<int32_t>("HTMLTemplate_IsLoaded");
}

SK3ATX_EXPORT int32_t ActivateBrowserWindow(int32_t window)
{
    return FakeCall<int32_t>("ActivateBrowserWindow", window);
}

SK3ATX_EXPORT int32_t CloseBrowserWindow(int32_t window)
{
    return FakeCall<int32_t>("CloseBrowserWindow", window);
}

SK3ATX_EXPORT void CloseAllInactiveBrowserWindow()
{
    return FakeCall<void>("CloseAllInactiveBrowserWindow");
}

SK3ATX_EXPORT void SetLocationWithNewWindow(const char* url)
{
    return FakeCall<void>("SetLocationWithNewWindow", url);
}

SK3ATX_EXPORT void SelectCurrentLinkWithNewWindow()
{
    return FakeCall<void>("SelectCurrentLinkWithNewWindow");
}

SK3ATX_EXPORT int32_t* GetMaxTabsCount(int32_t* count)
{
    return FakeCall<int32_t*>("GetMaxTabsCount", count);
}

SK3ATX_EXPORT int32_t GetCurrentFocusInfo(int32_t* isLink, TAbiVariant* url)
{
    return FakeCall<int32_t>("GetCurrentFocusInfo", isLink, url);
}

SK3ATX_EXPORT void SetPrefUseProxy(const int32_t* value)
{
    return FakeCall<void>("SetPrefUseProxy", value);
}

SK3ATX_EXPORT void SetPrefProxyHTTPPort(const int32_t* value)
{
    return FakeCall<void>("SetPrefProxyHTTPPort", value);
}

SK3ATX_EXPORT void SetPrefProxyHTTPSPort(const int32_t* value)
{
    return FakeCall<void>("SetPrefProxyHTTPSPort", value);
}

SK3ATX_EXPORT void SetPrefUseHTTP11OverProxy(const int32_t* value)
{
    return FakeCall<void>("SetPrefUseHTTP11OverProxy", value);
}

SK3ATX_EXPORT void SetPrefNoProxyFor(const char* const* text)
{
    return FakeCall<void>("SetPrefNoProxyFor", text);
}

SK3ATX_EXPORT void SetPrefHTTPConnectTimeout(const int32_t* value)
{
    return FakeCall<void>("SetPrefHTTPConnectTimeout", value);
}

SK3ATX_EXPORT void SetPrefCookieMode(const int32_t* value)
{
    return FakeCall<void>("SetPrefCookieMode", value);
}

SK3ATX_EXPORT void SetPrefMaxTotalCookies(const int32_t* value)
{
    return FakeCall<void>("SetPrefMaxTotalCookies", value);
}

SK3ATX_EXPORT void SetPrefMaxCookiesPerDomain(const int32_t* value)
{
    return FakeCall<void>("SetPrefMaxCookiesPerDomain", value);
}

SK3ATX_EXPORT void SetPrefMaxLengthPerCookie(const int32_t* value)
{
    return FakeCall<void>("SetPrefMaxLengthPerCookie", value);
}

SK3ATX_EXPORT void SetPrefMaxHistories(const int32_t* value)
{
    return FakeCall<void>("SetPrefMaxHistories", value);
}

SK3ATX_EXPORT void SetPrefMaxVisits(const int32_t* value)
{
    return FakeCall<void>("SetPrefMaxVisits", value);
}

SK3ATX_EXPORT void SetPrefDaysToExpireVisits(const int32_t* value)
{
    return FakeCall<void>("SetPrefDaysToExpireVisits", value);
}

SK3ATX_EXPORT void SetPrefHeapSize(const int32_t* value)
{
    return FakeCall<void>("SetPrefHeapSize", value);
}

SK3ATX_EXPORT void SetPrefMaxPageSize(const int32_t* value)
{
    return FakeCall<void>("SetPrefMaxPageSize", value);
}

SK3ATX_EXPORT void SetPrefL1CacheEntries(const int32_t* value)
{
    return FakeCall<void>("SetPrefL1CacheEntries", value);
}

SK3ATX_EXPORT void SetPrefL1CacheTotalSize(const int32_t* value)
{
    return FakeCall<void>("SetPrefL1CacheTotalSize", value);
}

SK3ATX_EXPORT void SetPrefL1CacheContentSize(const int32_t* value)
{
    return FakeCall<void>("SetPrefL1CacheContentSize", value);
}

SK3ATX_EXPORT void SetPrefL2CacheEntries(const int32_t* value)
{
    return FakeCall<void>("SetPrefL2CacheEntries", value);
}

SK3ATX_EXPORT void SetPrefL2CacheTotalSize(const int32_t* value)
{
    return FakeCall<void>("SetPrefL2CacheTotalSize", value);
}

SK3ATX_EXPORT void SetPrefL2CacheContentSize(const int32_t* value)
{
    return FakeCall<void>("SetPrefL2CacheContentSize", value);
}

SK3ATX_EXPORT void SetPrefCSSMode(const int32_t* value)
{
    return FakeCall<void>("SetPrefCSSMode", value);
}

SK3ATX_EXPORT void SetPrefDefaultStyleSheet(const char* const* text)
{
    return FakeCall<void>("SetPrefDefaultStyleSheet", text);
}

SK3ATX_EXPORT void SetPrefUserAgent(const char* const* text)
{
    return FakeCall<void>("SetPrefUserAgent", text);
}

SK3ATX_EXPORT void SetPrefEnableJavaScript(const int32_t* value)
{
    return FakeCall<void>("SetPrefEnableJavaScript", value);
}

SK3ATX_EXPORT void SetPrefDisplayTable(const int32_t* value)
{
    return FakeCall<void>("SetPrefDisplayTable", value);
}

SK3ATX_EXPORT void SetPrefDisplayImage(const int32_t* value)
{
    return FakeCall<void>("SetPrefDisplayImage", value);
}

SK3ATX_EXPORT void SetPrefAnimateImage(const int32_t* value)
{
    return FakeCall<void>("SetPrefAnimateImage", value);
}

SK3ATX_EXPORT void SetPrefFitIntoPane(const int32_t* value)
{
    return FakeCall<void>("SetPrefFitIntoPane", value);
}

SK3ATX_EXPORT void SetPrefCanvasMarginWidth(const int32_t* value)
{
    return FakeCall<void>("SetPrefCanvasMarginWidth", value);
}

SK3ATX_EXPORT void SetPrefCanvasMarginHeight(const int32_t* value)
{
    return FakeCall<void>("SetPrefCanvasMarginHeight", value);
}

SK3ATX_EXPORT void SetPrefSingleSelectDefaultSize(const int32_t* value)
{
    return FakeCall<void>("SetPrefSingleSelectDefaultSize", value);
}

SK3ATX_EXPORT void SetPrefMultipleSelectDefaultSize(const int32_t* value)
{
    return FakeCall<void>("SetPrefMultipleSelectDefaultSize", value);
}

SK3ATX_EXPORT void SetPrefTextAreaDefaultRows(const int32_t* value)
{
    return FakeCall<void>("SetPrefTextAreaDefaultRows", value);
}

SK3ATX_EXPORT void SetPrefTextAreaDefaultCols(const int32_t* value)
{
    return FakeCall<void>("SetPrefTextAreaDefaultCols", value);
}

SK3ATX_EXPORT void SetPrefBlinkOffPeriod(const int32_t* value)
{
    return FakeCall<void>("SetPrefBlinkOffPeriod", value);
}

SK3ATX_EXPORT void SetPrefBlinkOnPeriod(const int32_t* value)
{
    return FakeCall<void>("SetPrefBlinkOnPeriod", value);
}

SK3ATX_EXPORT void SetPrefEnableFrameSet(const int32_t* value)
{
    return FakeCall<void>("SetPrefEnableFrameSet", value);
}

SK3ATX_EXPORT void SetPrefEnableIFrame(const int32_t* value)
{
    return FakeCall<void>("SetPrefEnableIFrame", value);
}

SK3ATX_EXPORT void SetPrefEnableTabIndex(const int32_t* value)
{
    return FakeCall<void>("SetPrefEnableTabIndex", value);
}

SK3ATX_EXPORT void SetPrefEnableWordwrap(const int32_t* value)
{
    return FakeCall<void>("SetPrefEnableWordwrap", value);
}

SK3ATX_EXPORT void SetPrefEnableKinsoku(const int32_t* value)
{
    return FakeCall<void>("SetPrefEnableKinsoku", value);
}

SK3ATX_EXPORT void SetPrefEnableScrollbar(const int32_t* value)
{
    return FakeCall<void>("SetPrefEnableScrollbar", value);
}

SK3ATX_EXPORT void SetPrefEnableMouseEvent(const int32_t* value)
{
    return FakeCall<void>("SetPrefEnableMouseEvent", value);
}

SK3ATX_EXPORT void SetPrefLangset(const int32_t* value)
{
    return FakeCall<void>("SetPrefLangset", value);
}

SK3ATX_EXPORT void SetPrefColorMode(const int32_t* value)
{
    return FakeCall<void>("SetPrefColorMode", value);
}

SK3ATX_EXPORT void SetPrefGrayScaleTransparency(const int32_t* value)
{
    return FakeCall<void>("SetPrefGrayScaleTransparency", value);
}

SK3ATX_EXPORT void SetPrefFontFaceFixed(const char* const* text)
{
    return FakeCall<void>("SetPrefFontFaceFixed", text);
}

SK3ATX_EXPORT void SetPrefFontFaceProportional(const char* const* text)
{
    return FakeCall<void>("SetPrefFontFaceProportional", text);
}

SK3ATX_EXPORT void SetPrefFontSize1(const int32_t* value)
{
    return FakeCall<void>("SetPrefFontSize1", value);
}

SK3ATX_EXPORT void SetPrefFontSize2(const int32_t* value)
{
    return FakeCall<void>("SetPrefFontSize2", value);
}

SK3ATX_EXPORT void SetPrefFontSize3(const int32_t* value)
{
    return FakeCall<void>("SetPrefFontSize3", value);
}

SK3ATX_EXPORT void SetPrefFontSize4(const int32_t* value)
{
    return FakeCall<void>("SetPrefFontSize4", value);
}

SK3ATX_EXPORT void SetPrefFontSize5(const int32_t* value)
{
    return FakeCall<void>("SetPrefFontSize5", value);
}

SK3ATX_EXPORT void SetPrefFontSize6(const int32_t* value)
{
    return FakeCall<void>("SetPrefFontSize6", value);
}

SK3ATX_EXPORT void SetPrefFontSize7(const int32_t* value)
{
    return FakeCall<void>("SetPrefFontSize7", value);
}

SK3ATX_EXPORT void SetPrefBaseLineGap(const int32_t* value)
{
    return FakeCall<void>("SetPrefBaseLineGap", value);
}

SK3ATX_EXPORT void SetPrefProgressiveDisplayContent(const int32_t* value)
{
    return FakeCall<void>("SetPrefProgressiveDisplayContent", value);
}

SK3ATX_EXPORT void SetPrefUseItalicFont(const int32_t* value)
{
    return FakeCall<void>("SetPrefUseItalicFont", value);
}

SK3ATX_EXPORT void SetPrefUseBoldFont(const int32_t* value)
{
    return FakeCall<void>("SetPrefUseBoldFont", value);
}

SK3ATX_EXPORT void SetPrefUseUnderlinedFont(const int32_t* value)
{
    return FakeCall<void>("SetPrefUseUnderlinedFont", value);
}

SK3ATX_EXPORT void SetPrefUseStrikedFont(const int32_t* value)
{
    return FakeCall<void>("SetPrefUseStrikedFont", value);
}

SK3ATX_EXPORT void SetPrefEnableBlink(const int32_t* value)
{
    return FakeCall<void>("SetPrefEnableBlink", value);
}

SK3ATX_EXPORT void SetPrefEnableMarquee(const int32_t* value)
{
    return FakeCall<void>("SetPrefEnableMarquee", value);
}

SK3ATX_EXPORT void SetPrefEnableSup(const int32_t* value)
{
    return FakeCall<void>("SetPrefEnableSup", value);
}

SK3ATX_EXPORT void SetPrefEnableSub(const int32_t* value)
{
    return FakeCall<void>("SetPrefEnableSub", value);
}

SK3ATX_EXPORT void SetPrefCacheMode(const int32_t* value)
{
    return FakeCall<void>("SetPrefCacheMode", value);
}

SK3ATX_EXPORT void SetPrefPrimaryDNS(const char* const* text)
{
    return FakeCall<void>("SetPrefPrimaryDNS", text);
}

SK3ATX_EXPORT void SetPrefSecondaryDNS(const char* const* text)
{
    return FakeCall<void>("SetPrefSecondaryDNS", text);
}

SK3ATX_EXPORT void SetPrefProxyHost(const char* const* text)
{
    return FakeCall<void>("SetPrefProxyHost", text);
}

SK3ATX_EXPORT void SetPrefFlashHeapSize(const int32_t* value)
{
    return FakeCall<void>("SetPrefFlashHeapSize", value);
}

SK3ATX_EXPORT void SetPrefOSLocale(const int32_t* value)
{
    return FakeCall<void>("SetPrefOSLocale", value);
}

SK3ATX_EXPORT int32_t PDF_SetPDFMode(int32_t mode)
{
    return FakeCall<int32_t>("PDF_SetPDFMode", mode);
}

SK3ATX_EXPORT int32_t PDF_GetPDFMode(int32_t* mode)
{
    return FakeCall<int32_t>("PDF_GetPDFMode", mode);
}

SK3ATX_EXPORT int32_t PDF_GetDocumentFilePath(TAbiVariant* path)
{
    return FakeCall<int32_t>("PDF_GetDocumentFilePath", path);
}

SK3ATX_EXPORT int32_t PDF_IsLoaded()
{
    return FakeCall<int32_t>("PDF_IsLoaded");
}

SK3ATX_EXPORT int32_t PDF_IsDataDirty(int32_t* flags)
{
    return FakeCall<int32_t>("PDF_IsDataDirty", flags);
}

SK3ATX_EXPORT int32_t PDF_SaveData(int32_t flags)
{
    return FakeCall<int32_t>("PDF_SaveData", flags);
}

SK3ATX_EXPORT int32_t PDF_ScrollUp(int32_t amount)
{
    return FakeCall<int32_t>("PDF_ScrollUp", amount);
}

SK3ATX_EXPORT int32_t PDF_ScrollDown(int32_t amount)
{
    return FakeCall<int32_t>("PDF_ScrollDown", amount);
}

SK3ATX_EXPORT int32_t PDF_ScrollLeft(int32_t amount)
{
    return FakeCall<int32_t>("PDF_ScrollLeft", amount);
}

SK3ATX_EXPORT int32_t PDF_ScrollRight(int32_t amount)
{
    return FakeCall<int32_t>("PDF_ScrollRight", amount);
}

SK3ATX_EXPORT int32_t PDF_GetPagesNum(int32_t* count)
{
    return FakeCall<int32_t>("PDF_GetPagesNum", count);
}

SK3ATX_EXPORT int32_t PDF_GetCurrentPage(int32_t* page)
{
    return FakeCall<int32_t>("PDF_GetCurrentPage", page);
}

SK3ATX_EXPORT int32_t PDF_GoNextPage()
{
    return FakeCall<int32_t>("PDF_GoNextPage");
}

SK3ATX_EXPORT int32_t PDF_GoPrevPage()
{
    return FakeCall<int32_t>("PDF_GoPrevPage");
}

SK3ATX_EXPORT int32_t PDF_SetCurrentPage(int32_t page)
{
    return FakeCall<int32_t>("PDF_SetCurrentPage", page);
}

SK3ATX_EXPORT int32_t PDF_GetBookmarksNum(int32_t* count)
{
    return FakeCall<int32_t>("PDF_GetBookmarksNum", count);
}

SK3ATX_EXPORT int32_t PDF_GetBookmarkData(int32_t index, TAbiVariant* title, int32_t* page, int32_t* x, int32_t* y, int32_t* rate, int32_t* rotation, int32_t* origin)
{
    return FakeCall<int32_t>("PDF_GetBookmarkData", index, title, page, x, y, rate, rotation, origin);
}

SK3ATX_EXPORT int32_t PDF_AppendBookmark()
{
    return FakeCall<int32_t>("PDF_AppendBookmark");
}

SK3ATX_EXPORT int32_t PDF_AppendBookmarkWithTitle(const char* title)
{
    return FakeCall<int32_t>("PDF_AppendBookmarkWithTitle", title);
}

SK3ATX_EXPORT int32_t PDF_DeleteBookmark(int32_t index)
{
    return FakeCall<int32_t>("PDF_DeleteBookmark", index);
}

SK3ATX_EXPORT int32_t PDF_ReplaceBookmark(int32_t index)
{
    return FakeCall<int32_t>("PDF_ReplaceBookmark", index);
}

SK3ATX_EXPORT int32_t PDF_JumpBookmark(int32_t index)
{
    return FakeCall<int32_t>("PDF_JumpBookmark", index);
}

SK3ATX_EXPORT int32_t PDF_SetBookmarkTitle(int32_t index, const char* title)
{
    return FakeCall<int32_t>("PDF_SetBookmarkTitle", index, title);
}

SK3ATX_EXPORT int32_t PDF_GetMarksNum(int32_t* count)
{
    return FakeCall<int32_t>("PDF_GetMarksNum", count);
}

SK3ATX_EXPORT int32_t PDF_GetMarkData(int32_t index, int32_t* page, int32_t* x, int32_t* y, int32_t* kind)
{
    return FakeCall<int32_t>("PDF_GetMarkData", index, page, x, y, kind);
}

SK3ATX_EXPORT int32_t PDF_AppendMark()
{
    return FakeCall<int32_t>("PDF_AppendMark");
}

SK3ATX_EXPORT int32_t PDF_DeleteMark(int32_t index)
{
    return FakeCall<int32_t>("PDF_DeleteMark", index);
}

SK3ATX_EXPORT int32_t PDF_ReplaceMark(int32_t index)
{
    return FakeCall<int32_t>("PDF_ReplaceMark", index);
}

SK3ATX_EXPORT int32_t PDF_SetScrollbarSize(int32_t size)
{
    return FakeCall<int32_t>("PDF_SetScrollbarSize", size);
}

SK3ATX_EXPORT int32_t PDF_GetScrollbarSize(int32_t* size)
{
    return FakeCall<int32_t>("PDF_GetScrollbarSize", size);
}

SK3ATX_EXPORT int32_t PDF_GetScale(int32_t* scale)
{
    return FakeCall<int32_t>("PDF_GetScale", scale);
}

SK3ATX_EXPORT int32_t PDF_SetScale(int32_t scale)
{
    return FakeCall<int32_t>("PDF_SetScale", scale);
}

SK3ATX_EXPORT int32_t PDF_SetScaleByState(int32_t state)
{
    return FakeCall<int32_t>("PDF_SetScaleByState", state);
}

SK3ATX_EXPORT int32_t PDF_Rotate(int32_t direction)
{
    return FakeCall<int32_t>("PDF_Rotate", direction);
}

SK3ATX_EXPORT int32_t PDF_GetRotation(int32_t* rotation)
{
    return FakeCall<int32_t>("PDF_GetRotation", rotation);
}

SK3ATX_EXPORT int32_t PDF_GetLayoutMode(int32_t* mode)
{
    return FakeCall<int32_t>("PDF_GetLayoutMode", mode);
}

SK3ATX_EXPORT int32_t PDF_SetLayoutMode(int32_t mode)
{
    return FakeCall<int32_t>("PDF_SetLayoutMode", mode);
}

SK3ATX_EXPORT int32_t PDF_Search(const char* text, int32_t flags)
{
    return FakeCall<int32_t>("PDF_Search", text, flags);
}

SK3ATX_EXPORT int32_t PDF_ClearSearch()
{
    return FakeCall<int32_t>("PDF_ClearSearch");
}

SK3ATX_EXPORT int32_t PDF_GetMediaTitle(TAbiVariant* text)
{
    return FakeCall<int32_t>("PDF_GetMediaTitle", text);
}

SK3ATX_EXPORT int32_t PDF_GetContentType(TAbiVariant* text)
{
    return FakeCall<int32_t>("PDF_GetContentType", text);
}

SK3ATX_EXPORT int32_t PDF_GetObjectURI(TAbiVariant* text)
{
    return FakeCall<int32_t>("PDF_GetObjectURI", text);
}

SK3ATX_EXPORT int32_t PDF_SetMediaTitle(const char* text)
{
    return FakeCall<int32_t>("PDF_SetMediaTitle", text);
}

SK3ATX_EXPORT int32_t PDF_SetObjectURI(const char* text)
{
    return FakeCall<int32_t>("PDF_SetObjectURI", text);
}

SK3ATX_EXPORT int32_t PDF_GetRedistributionFlag(int32_t* flag)
{
    return FakeCall<int32_t>("PDF_GetRedistributionFlag", flag);
}

SK3ATX_EXPORT int32_t PDF_SetRedistributionFlag(int32_t flag)
{
    return FakeCall<int32_t>("PDF_SetRedistributionFlag", flag);
}

SK3ATX_EXPORT int32_t PDF_CalcChecksum(int32_t flag, int32_t* checksum)
{
    return FakeCall<int32_t>("PDF_CalcChecksum", flag, checksum);
}

SK3ATX_EXPORT int32_t PDF_CalcFileSize(int32_t flag, int32_t* size)
{
    return FakeCall<int32_t>("PDF_CalcFileSize", flag, size);
}

SK3ATX_EXPORT int32_t PDF_GetRedistributionFlagByFileName(const char* path, int32_t* flag)
{
    return FakeCall<int32_t>("PDF_GetRedistributionFlagByFileName", path, flag);
}

SK3ATX_EXPORT int32_t PDF_SetRedistributionFlagByFileName(const char* path, int32_t flag)
{
    return FakeCall<int32_t>("PDF_SetRedistributionFlagByFileName", path, flag);
}

SK3ATX_EXPORT int32_t PDF_GetPDFVersionByFileName(const char* path, TAbiVariant* version)
{
    return FakeCall<int32_t>("PDF_GetPDFVersionByFileName", path, version);
}

SK3ATX_EXPORT int32_t PDF_Reset()
{
    return FakeCall<int32_t>("PDF_Reset");
}

SK3ATX_EXPORT void PDF_SetShowSplashMode()
{
    return FakeCall<void>("PDF_SetShowSplashMode");
}

SK3ATX_EXPORT int32_t PDF_IsDDFLoaded(int32_t* flag)
{
    return FakeCall<int32_t>("PDF_IsDDFLoaded", flag);
}

SK3ATX_EXPORT int32_t PDF_SetPDFUIMode(int32_t mode)
{
    return FakeCall<int32_t>("PDF_SetPDFUIMode", mode);
}

SK3ATX_KERNEL_EXPORTS(FAKE_CHECK_TYPE)
