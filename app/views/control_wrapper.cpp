// The main program's typed front to the browser control.
#include "app/views/control_wrapper.h"

#include <filesystem>

#include "platform/com/ansi.h"
#include "platform/com/bstr.h"
#include "platform/com/server.h"
#include "platform/com/windowed.h"
#include "platform/sys/debug.h"
#include "platform/sys/library.h"

namespace sk3 {

namespace {

constexpr plat::Guid kControlClassId = plat::MakeGuid(kSk3ClassIdText);

plat::Variant Text(const char* ansi) { return plat::VariantText(plat::AnsiToWide(ansi ? ansi : "")); }
plat::Variant Long(long value) { return plat::VariantLong(static_cast<int32_t>(value)); }

}  // namespace

CSK3ATXCtrl_NXHTML::~CSK3ATXCtrl_NXHTML() { Destroy(); }

bool CSK3ATXCtrl_NXHTML::Create(std::string_view, const plat::Rect& rect, plat::WindowHandle parent, uint32_t)
{
    if (m_control || parent == plat::kNoWindow)
        return false;
    plat::HResult hr = plat::CreateInstance(kControlClassId, plat::IID_IDispatch, m_control.putVoid());
    if (hr == plat::REGDB_E_CLASSNOTREG || hr == plat::CO_E_DLLNOTFOUND) {
        // Not registered yet (a first run), or registered to a library that
        // is gone: the control installed beside the program serves the class.
        std::error_code ec;
        const std::string beside = plat::ProgramFolder() + "/libsk3atx.so";
        if (std::filesystem::exists(beside, ec) && plat::Succeeded(plat::RegisterServer(beside)))
            hr = plat::CreateInstance(kControlClassId, plat::IID_IDispatch, m_control.putVoid());
    }
    if (plat::Failed(hr) || !m_control)
        return false;
    auto windowed = m_control.as<plat::IWindowedControl>(plat::IID_IWindowedControl);
    uint32_t window = 0;
    if (!windowed || plat::Failed(windowed->ActivateInPlace(parent, rect.left, rect.top, rect.right, rect.bottom)) ||
        plat::Failed(windowed->GetControlWindow(&window)) || window == 0) {
        m_control.reset();
        return false;
    }
    m_window = window;
    return true;
}

void CSK3ATXCtrl_NXHTML::Destroy()
{
    if (!m_control)
        return;
    if (auto windowed = m_control.as<plat::IWindowedControl>(plat::IID_IWindowedControl))
        windowed->DeactivateInPlace();
    m_window = plat::kNoWindow;
    m_control.reset();
}

void CSK3ATXCtrl_NXHTML::Move(const plat::Rect& rect)
{
    if (auto windowed = m_control ? m_control.as<plat::IWindowedControl>(plat::IID_IWindowedControl)
                                  : plat::ComPtr<plat::IWindowedControl>())
        windowed->ActivateInPlace(plat::WindowParent(m_window), rect.left, rect.top, rect.right, rect.bottom);
}

void CSK3ATXCtrl_NXHTML::Show(bool show)
{
    if (m_window != plat::kNoWindow)
        plat::WindowShow(m_window, show);
}

long CSK3ATXCtrl_NXHTML::CallMethod(int32_t dispid, std::initializer_list<plat::Variant> args)
{
    if (!m_control)
        return SK3ATX_ERROR_UNKNOWN;
    plat::DispatchArgs call(args);
    plat::Variant result;
    const plat::HResult hr = call.invokeMethod(m_control.get(), dispid, &result);
    if (plat::Failed(hr) || result.vt != plat::VT_I4) {
        plat::DebugPrintf("nexasim: control member %d failed (0x%08X)\n", dispid, static_cast<uint32_t>(hr));
        plat::VariantClear(result);
        return SK3ATX_ERROR_UNKNOWN;
    }
    return result.lVal;
}

void CSK3ATXCtrl_NXHTML::CallVoidMethod(int32_t dispid, std::initializer_list<plat::Variant> args)
{
    if (!m_control)
        return;
    plat::DispatchArgs call(args);
    plat::Variant result;
    const plat::HResult hr = call.invokeMethod(m_control.get(), dispid, &result);
    if (plat::Failed(hr))
        plat::DebugPrintf("nexasim: control member %d failed (0x%08X)\n", dispid, static_cast<uint32_t>(hr));
    plat::VariantClear(result);
}

void CSK3ATXCtrl_NXHTML::SetPref(Sk3MemberName property, long value)
{
    if (!m_control)
        return;
    plat::DispatchArgs put{Long(value)};
    put.invokePut(m_control.get(), property.fDispId);
}

void CSK3ATXCtrl_NXHTML::SetPref(Sk3MemberName property, const char* text)
{
    if (!m_control)
        return;
    plat::DispatchArgs put{Text(text)};
    put.invokePut(m_control.get(), property.fDispId);
}

#define SK3_METHOD(name, ...) CallMethod(Sk3MemberName(#name).fDispId, {__VA_ARGS__})

long CSK3ATXCtrl_NXHTML::LoadKernel(const char* name, long id) { return SK3_METHOD(LoadKernel, Text(name), Long(id)); }
long CSK3ATXCtrl_NXHTML::StartBrowser() { return SK3_METHOD(StartBrowser); }
long CSK3ATXCtrl_NXHTML::EndBrowser() { return SK3_METHOD(EndBrowser); }
long CSK3ATXCtrl_NXHTML::SetLocation(const char* url) { return SK3_METHOD(SetLocation, Text(url)); }
long CSK3ATXCtrl_NXHTML::GetHistoryCount(plat::Variant* back, plat::Variant* forward)
{
    return SK3_METHOD(GetHistoryCount, plat::VariantRef(back), plat::VariantRef(forward));
}
long CSK3ATXCtrl_NXHTML::GetHistory(long index, plat::Variant* url, plat::Variant* title)
{
    return SK3_METHOD(GetHistory, Long(index), plat::VariantRef(url), plat::VariantRef(title));
}
long CSK3ATXCtrl_NXHTML::GetKeyIndicatorState(plat::Variant* up, plat::Variant* down, plat::Variant* left,
                                              plat::Variant* right, plat::Variant* enter)
{
    return SK3_METHOD(GetKeyIndicatorState, plat::VariantRef(up), plat::VariantRef(down), plat::VariantRef(left),
                      plat::VariantRef(right), plat::VariantRef(enter));
}
long CSK3ATXCtrl_NXHTML::JumpHistory(long index) { return SK3_METHOD(JumpHistory, Long(index)); }
long CSK3ATXCtrl_NXHTML::ReloadContents() { return SK3_METHOD(ReloadContents); }
long CSK3ATXCtrl_NXHTML::AbortLoadingContents() { return SK3_METHOD(AbortLoadingContents); }
long CSK3ATXCtrl_NXHTML::SendButtonAction(long id) { return SK3_METHOD(SendButtonAction, Long(id)); }
long CSK3ATXCtrl_NXHTML::AppendRootCert(long handle, long length)
{
    return SK3_METHOD(AppendRootCert, Long(handle), Long(length));
}
long CSK3ATXCtrl_NXHTML::GetCertHandle(long type, long index, plat::Variant* handle)
{
    return SK3_METHOD(GetCertHandle, Long(type), Long(index), plat::VariantRef(handle));
}
long CSK3ATXCtrl_NXHTML::GetCertAuthenticationPathNumber(long handle, plat::Variant* number)
{
    return SK3_METHOD(GetCertAuthenticationPathNumber, Long(handle), plat::VariantRef(number));
}
long CSK3ATXCtrl_NXHTML::GetCertAuthenticationName(long handle, long level, plat::Variant* name)
{
    return SK3_METHOD(GetCertAuthenticationName, Long(handle), Long(level), plat::VariantRef(name));
}
long CSK3ATXCtrl_NXHTML::GetCertFieldNumber(long handle, plat::Variant* number)
{
    return SK3_METHOD(GetCertFieldNumber, Long(handle), plat::VariantRef(number));
}
long CSK3ATXCtrl_NXHTML::GetCertFieldInfo(long handle, long field, plat::Variant* name, plat::Variant* value)
{
    return SK3_METHOD(GetCertFieldInfo, Long(handle), Long(field), plat::VariantRef(name), plat::VariantRef(value));
}
long CSK3ATXCtrl_NXHTML::AdjustCommOverload(const char* url, long bitRate)
{
    return SK3_METHOD(AdjustCommOverload, Text(url), Long(bitRate));
}
long CSK3ATXCtrl_NXHTML::AbortAdjustCommOverload() { return SK3_METHOD(AbortAdjustCommOverload); }
long CSK3ATXCtrl_NXHTML::SetCharcode(long charset) { return SK3_METHOD(SetCharcode, Long(charset)); }
long CSK3ATXCtrl_NXHTML::AbortDownload() { return SK3_METHOD(AbortDownload); }
long CSK3ATXCtrl_NXHTML::SetCommOverloadMode(long mode) { return SK3_METHOD(SetCommOverloadMode, Long(mode)); }
long CSK3ATXCtrl_NXHTML::GetActiveXVersionInfo(plat::Variant* path, plat::Variant* product, plat::Variant* v1,
                                               plat::Variant* v2, plat::Variant* v3, plat::Variant* v4)
{
    return SK3_METHOD(GetActiveXVersionInfo, plat::VariantRef(path), plat::VariantRef(product), plat::VariantRef(v1),
                      plat::VariantRef(v2), plat::VariantRef(v3), plat::VariantRef(v4));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_StartSSLLogMode(long mode) { return SK3_METHOD(NXHTMLExt_StartSSLLogMode, Long(mode)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetScroll(long h, long v) { return SK3_METHOD(NXHTMLExt_SetScroll, Long(h), Long(v)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetZoomRate(long rate) { return SK3_METHOD(NXHTMLExt_SetZoomRate, Long(rate)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_EndFlashInputText(const char* text, long length)
{
    return SK3_METHOD(NXHTMLExt_EndFlashInputText, Text(text), Long(length));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_EndFlashInputTextUTF8(const std::string& bytes)
{
    // The bytes go by reference, as the kernel reads them in place.
    plat::Variant ref;
    ref.vt = plat::VT_BYREF | plat::VT_I4;
    ref.plVal = reinterpret_cast<int32_t*>(const_cast<char*>(bytes.c_str()));
    return SK3_METHOD(NXHTMLExt_EndFlashInputTextUTF8, ref, Long(static_cast<long>(bytes.size())));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_Clipa_IsLoaded() { return SK3_METHOD(NXHTMLExt_Clipa_IsLoaded); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetFlashPhoneWaitMode(long on)
{
    return SK3_METHOD(NXHTMLExt_SetFlashPhoneWaitMode, Long(on));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetLogOutputMode(long mode) { return SK3_METHOD(NXHTMLExt_SetLogOutputMode, Long(mode)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetSimulateMode(const char* mode)
{
    return SK3_METHOD(NXHTMLExt_SetSimulateMode, Text(mode));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetUseHostsFile(long use) { return SK3_METHOD(NXHTMLExt_SetUseHostsFile, Long(use)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetHostsFilePath(const char* path)
{
    return SK3_METHOD(NXHTMLExt_SetHostsFilePath, Text(path));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_ActivateWindow(long id) { return SK3_METHOD(NXHTMLExt_ActivateWindow, Long(id)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_CloseWindow(long id) { return SK3_METHOD(NXHTMLExt_CloseWindow, Long(id)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_CloseAllInactiveWindow() { return SK3_METHOD(NXHTMLExt_CloseAllInactiveWindow); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetVScrollInfo(int32_t* position, int32_t* maximum)
{
    return SK3_METHOD(NXHTMLExt_GetVScrollInfo, plat::VariantLongRef(position), plat::VariantLongRef(maximum));
}

long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetLocationWithNewWindow(const char* url)
{
    return SK3_METHOD(NXHTMLExt_SetLocationWithNewWindow, Text(url));
}

long CSK3ATXCtrl_NXHTML::NXHTMLExt_SelectCurrentLinkWithNewWindow()
{
    return SK3_METHOD(NXHTMLExt_SelectCurrentLinkWithNewWindow);
}

long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetMaxTabsCount(int32_t* count)
{
    return SK3_METHOD(NXHTMLExt_GetMaxTabsCount, plat::VariantLongRef(count));
}

long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetCurrentFocusInfo(int32_t* state, plat::Variant* url)
{
    return SK3_METHOD(NXHTMLExt_GetCurrentFocusInfo, plat::VariantLongRef(state), plat::VariantRef(url));
}

long CSK3ATXCtrl_NXHTML::NXHTMLExt_HTMLTemplate_IsLoaded() { return SK3_METHOD(NXHTMLExt_HTMLTemplate_IsLoaded); }
long CSK3ATXCtrl_NXHTML::PDF_IsLoaded() { return SK3_METHOD(PDF_IsLoaded); }
long CSK3ATXCtrl_NXHTML::PDF_Search(const char* text, long flags) { return SK3_METHOD(PDF_Search, Text(text), Long(flags)); }
long CSK3ATXCtrl_NXHTML::PDF_ClearSearch() { return SK3_METHOD(PDF_ClearSearch); }
long CSK3ATXCtrl_NXHTML::PDF_GetPagesNum(plat::Variant* out) { return SK3_METHOD(PDF_GetPagesNum, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::PDF_GetCurrentPage(plat::Variant* out) { return SK3_METHOD(PDF_GetCurrentPage, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::PDF_GetScale(plat::Variant* out) { return SK3_METHOD(PDF_GetScale, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::PDF_GetDocumentFilePath(plat::Variant* out) { return SK3_METHOD(PDF_GetDocumentFilePath, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::PDF_GetMediaTitle(plat::Variant* out) { return SK3_METHOD(PDF_GetMediaTitle, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::PDF_GetContentType(plat::Variant* out) { return SK3_METHOD(PDF_GetContentType, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetClipaSnipURL(plat::Variant* out) { return SK3_METHOD(NXHTMLExt_GetClipaSnipURL, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetClipaSnipVer(plat::Variant* out) { return SK3_METHOD(NXHTMLExt_GetClipaSnipVer, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetClipaSnipData1(plat::Variant* out) { return SK3_METHOD(NXHTMLExt_GetClipaSnipData1, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetClipaSnipData2(plat::Variant* out) { return SK3_METHOD(NXHTMLExt_GetClipaSnipData2, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetClipaSnipData3(plat::Variant* out) { return SK3_METHOD(NXHTMLExt_GetClipaSnipData3, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetClipaSnipIpId(plat::Variant* out) { return SK3_METHOD(NXHTMLExt_GetClipaSnipIpId, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetClipaSnipKanaId(plat::Variant* out) { return SK3_METHOD(NXHTMLExt_GetClipaSnipKanaId, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetClipaSnipColorId(plat::Variant* out) { return SK3_METHOD(NXHTMLExt_GetClipaSnipColorId, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetClipaSnipExpiration(plat::Variant* out) { return SK3_METHOD(NXHTMLExt_GetClipaSnipExpiration, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetClipaSnipDistinction(plat::Variant* out) { return SK3_METHOD(NXHTMLExt_GetClipaSnipDistinction, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_GetClipaSnipLM(plat::Variant* out) { return SK3_METHOD(NXHTMLExt_GetClipaSnipLM, plat::VariantRef(out)); }
long CSK3ATXCtrl_NXHTML::PDF_SetScale(long scale) { return SK3_METHOD(PDF_SetScale, Long(scale)); }
long CSK3ATXCtrl_NXHTML::PDF_SetCurrentPage(long page) { return SK3_METHOD(PDF_SetCurrentPage, Long(page)); }
long CSK3ATXCtrl_NXHTML::PDF_GoNextPage() { return SK3_METHOD(PDF_GoNextPage); }
long CSK3ATXCtrl_NXHTML::PDF_GoPrevPage() { return SK3_METHOD(PDF_GoPrevPage); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_ClearFlashMobileSharedObject()
{
    return SK3_METHOD(NXHTMLExt_ClearFlashMobileSharedObject);
}
long CSK3ATXCtrl_NXHTML::PDF_SetShowSplashMode() { return SK3_METHOD(PDF_SetShowSplashMode); }
long CSK3ATXCtrl_NXHTML::RestartAnimations() { return SK3_METHOD(RestartAnimations); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_ClearCache() { return SK3_METHOD(NXHTMLExt_ClearCache); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_ClearCookie() { return SK3_METHOD(NXHTMLExt_ClearCookie); }
long CSK3ATXCtrl_NXHTML::GetContentSourceText(plat::Variant* text)
{
    return SK3_METHOD(GetContentSourceText, plat::VariantRef(text));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetGpsLocationData(const char* text)
{
    return SK3_METHOD(NXHTMLExt_SetGpsLocationData, Text(text));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetMyProfileData(const char* text)
{
    return SK3_METHOD(NXHTMLExt_SetMyProfileData, Text(text));
}
// The members of one long argument.
long CSK3ATXCtrl_NXHTML::PDF_SetScaleByState(long value) { return SK3_METHOD(PDF_SetScaleByState, Long(value)); }
long CSK3ATXCtrl_NXHTML::PDF_Rotate(long value) { return SK3_METHOD(PDF_Rotate, Long(value)); }
long CSK3ATXCtrl_NXHTML::PDF_SetLayoutMode(long value) { return SK3_METHOD(PDF_SetLayoutMode, Long(value)); }
long CSK3ATXCtrl_NXHTML::PDF_SetPDFUIMode(long value) { return SK3_METHOD(PDF_SetPDFUIMode, Long(value)); }
long CSK3ATXCtrl_NXHTML::PDF_SetScrollbarSize(long value) { return SK3_METHOD(PDF_SetScrollbarSize, Long(value)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetUseTerminalInfo(long value)
{
    return SK3_METHOD(NXHTMLExt_SetUseTerminalInfo, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetTermLanguage(long value)
{
    return SK3_METHOD(NXHTMLExt_SetTermLanguage, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetTermPowerMode(long value)
{
    return SK3_METHOD(NXHTMLExt_SetTermPowerMode, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetTermBatteryMax(long value)
{
    return SK3_METHOD(NXHTMLExt_SetTermBatteryMax, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetTermBatteryCurrent(long value)
{
    return SK3_METHOD(NXHTMLExt_SetTermBatteryCurrent, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetTermSignalMax(long value)
{
    return SK3_METHOD(NXHTMLExt_SetTermSignalMax, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetTermSignalCurrent(long value)
{
    return SK3_METHOD(NXHTMLExt_SetTermSignalCurrent, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetTermVolumeMax(long value)
{
    return SK3_METHOD(NXHTMLExt_SetTermVolumeMax, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetTermVolumeCurrent(long value)
{
    return SK3_METHOD(NXHTMLExt_SetTermVolumeCurrent, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetTermTimeSetup(long value)
{
    return SK3_METHOD(NXHTMLExt_SetTermTimeSetup, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetTermTimeYear(long value)
{
    return SK3_METHOD(NXHTMLExt_SetTermTimeYear, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetTermTimeMonth(long value)
{
    return SK3_METHOD(NXHTMLExt_SetTermTimeMonth, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetTermTimeDay(long value)
{
    return SK3_METHOD(NXHTMLExt_SetTermTimeDay, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetTermTimeHour(long value)
{
    return SK3_METHOD(NXHTMLExt_SetTermTimeHour, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetTermTimeMinute(long value)
{
    return SK3_METHOD(NXHTMLExt_SetTermTimeMinute, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetTermTimeSecond(long value)
{
    return SK3_METHOD(NXHTMLExt_SetTermTimeSecond, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetFlashFontMode(long value)
{
    return SK3_METHOD(NXHTMLExt_SetFlashFontMode, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetFlashScalableFontSizeMin(long value)
{
    return SK3_METHOD(NXHTMLExt_SetFlashScalableFontSizeMin, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetFlashScalableFontSizeMax(long value)
{
    return SK3_METHOD(NXHTMLExt_SetFlashScalableFontSizeMax, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetFlashDispMode(long value)
{
    return SK3_METHOD(NXHTMLExt_SetFlashDispMode, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetMainWnd(long value) { return SK3_METHOD(NXHTMLExt_SetMainWnd, Long(value)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetFlashNum(long value) { return SK3_METHOD(NXHTMLExt_SetFlashNum, Long(value)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetSoundLib(long value) { return SK3_METHOD(NXHTMLExt_SetSoundLib, Long(value)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetGetMovie(long value) { return SK3_METHOD(NXHTMLExt_SetGetMovie, Long(value)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetUseScript(long value) { return SK3_METHOD(NXHTMLExt_SetUseScript, Long(value)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetUseCookie(long value) { return SK3_METHOD(NXHTMLExt_SetUseCookie, Long(value)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetUseReferer(long value)
{
    return SK3_METHOD(NXHTMLExt_SetUseReferer, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetUseWndAutorun(long value)
{
    return SK3_METHOD(NXHTMLExt_SetUseWndAutorun, Long(value));
}
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetVPMode(long value) { return SK3_METHOD(NXHTMLExt_SetVPMode, Long(value)); }
long CSK3ATXCtrl_NXHTML::NXHTMLExt_SetMoviePlay(long value) { return SK3_METHOD(NXHTMLExt_SetMoviePlay, Long(value)); }
void CSK3ATXCtrl_NXHTML::SetBrowserDataSaveDirectory(const char* path)
{
    CallVoidMethod(Sk3MemberName("SetBrowserDataSaveDirectory").fDispId, {Text(path)});
}

#undef SK3_METHOD

std::string OutText(const plat::Variant& value)
{
    return value.vt == plat::VT_BSTR && value.bstrVal ? plat::WideToAnsi(plat::BstrView(value.bstrVal)) : std::string();
}

int32_t OutLong(const plat::Variant& value) { return value.vt == plat::VT_I4 ? value.lVal : 0; }

}  // namespace sk3
