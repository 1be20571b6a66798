// The main program's typed front to the browser control: one member per control member it calls.
//
// The wrapper creates the control by its class id, lets it make its window
// inside a window of the program, and calls it by late binding (member
// numbers of the control's interface table). Methods answer the control's
// result code; property puts answer nothing. Text parameters are ANSI and
// travel as BSTRs; out values are the caller's VARIANTs (the caller frees a
// text it gets back). A dispatch call that itself fails (no control, a
// refused call) answers SK3ATX_ERROR_UNKNOWN, so a caller never reads a
// failure as success.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/kernel_abi.h"
#include "common/sk3atx_interface.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "platform/loop/window.h"

namespace sk3 {

class CSK3ATXCtrl_NXHTML {
public:
    CSK3ATXCtrl_NXHTML() = default;
    ~CSK3ATXCtrl_NXHTML();
    CSK3ATXCtrl_NXHTML(const CSK3ATXCtrl_NXHTML&) = delete;
    CSK3ATXCtrl_NXHTML& operator=(const CSK3ATXCtrl_NXHTML&) = delete;

    // Creates the control and its window in `parent` (client coordinates).
    // False when the class cannot be created or makes no window.
    bool Create(std::string_view windowName, const plat::Rect& rect, plat::WindowHandle parent, uint32_t id);
    // Releases the control after its window.
    void Destroy();
    [[nodiscard]] plat::IDispatch* GetDispatch() const { return m_control.get(); }
    [[nodiscard]] plat::WindowHandle GetSafeHandle() const { return m_window; }
    void Move(const plat::Rect& rect);
    void Show(bool show);

    // ---- methods --------------------------------------------------------------
    long LoadKernel(const char* strKernelDLLName, long lSK3DllVerID);
    long StartBrowser();
    long EndBrowser();
    long SetLocation(const char* strURL);
    long GetHistoryCount(plat::Variant* vlBackCnt, plat::Variant* vlForwardCnt);
    long GetHistory(long lIndex, plat::Variant* vstrURL, plat::Variant* vstrTitle);
    long JumpHistory(long lIndex);
    long ReloadContents();
    long GetKeyIndicatorState(plat::Variant* up, plat::Variant* down, plat::Variant* left, plat::Variant* right,
                              plat::Variant* enter);
    long AbortLoadingContents();
    long SendButtonAction(long lButtonActionID);
    long AppendRootCert(long lHandle, long lDataLength);
    long GetCertHandle(long lCertType, long lIndex, plat::Variant* vlHandle);
    long GetCertAuthenticationPathNumber(long lHandle, plat::Variant* vlNumber);
    long GetCertAuthenticationName(long lHandle, long lLevel, plat::Variant* vstrCAName);
    long GetCertFieldNumber(long lHandle, plat::Variant* vlNumber);
    long GetCertFieldInfo(long lHandle, long lFieldID, plat::Variant* vstrFieldName, plat::Variant* vstrValue);
    long AdjustCommOverload(const char* strContentsURL, long lBitRate);
    long AbortAdjustCommOverload();
    long SetCharcode(long lCharset);
    long AbortDownload();
    long SetCommOverloadMode(long lMode);
    long GetActiveXVersionInfo(plat::Variant* path, plat::Variant* product, plat::Variant* v1, plat::Variant* v2,
                               plat::Variant* v3, plat::Variant* v4);
    long NXHTMLExt_StartSSLLogMode(long lMode);
    long NXHTMLExt_SetScroll(long lHorizontal, long lVertical);
    long NXHTMLExt_SetZoomRate(long lRate);
    // The text a vector animation asked for; the UTF-8 form for the newer kernels.
    long NXHTMLExt_EndFlashInputText(const char* text, long length);
    long NXHTMLExt_EndFlashInputTextUTF8(const std::string& bytes);
    long NXHTMLExt_Clipa_IsLoaded();
    long NXHTMLExt_SetFlashPhoneWaitMode(long bOn);
    long NXHTMLExt_SetLogOutputMode(long lMode);
    long NXHTMLExt_SetSimulateMode(const char* strSimulateMode);
    long NXHTMLExt_SetUseHostsFile(long bUse);
    long NXHTMLExt_SetHostsFilePath(const char* strHostsPath);
    long NXHTMLExt_ActivateWindow(long lWindowID);
    long NXHTMLExt_CloseWindow(long lWindowID);
    long NXHTMLExt_CloseAllInactiveWindow();
    long NXHTMLExt_GetVScrollInfo(int32_t* lPos, int32_t* lMax);
    long NXHTMLExt_SetLocationWithNewWindow(const char* strURL);
    long NXHTMLExt_SelectCurrentLinkWithNewWindow();
    long NXHTMLExt_GetMaxTabsCount(int32_t* lCount);
    long NXHTMLExt_GetCurrentFocusInfo(int32_t* lState, plat::Variant* vstrURL);
    long NXHTMLExt_HTMLTemplate_IsLoaded();
    long PDF_IsLoaded();
    long PDF_Search(const char* strText, long lFlags);
    long PDF_ClearSearch();
    // The shown document's page count, current page and scale (percent) in
    // the VARIANT's lVal; any answer but 0 means no document is shown.
    long PDF_GetPagesNum(plat::Variant* vlPagesNum);
    long PDF_GetCurrentPage(plat::Variant* vlCurrentPage);
    long PDF_GetScale(plat::Variant* vlScale);
    long PDF_SetScale(long lScale);
    long PDF_SetCurrentPage(long lPage);
    long PDF_GoNextPage();
    long PDF_GoPrevPage();
    long PDF_GetDocumentFilePath(plat::Variant* vstrURL);
    long PDF_GetMediaTitle(plat::Variant* vstrTitle);
    long PDF_GetContentType(plat::Variant* vstrContentType);
    // The loaded snippet card's fields, each a text the kernel stores.
    long NXHTMLExt_GetClipaSnipURL(plat::Variant* vstrURL);
    long NXHTMLExt_GetClipaSnipVer(plat::Variant* vstrVer);
    long NXHTMLExt_GetClipaSnipData1(plat::Variant* vstrData1);
    long NXHTMLExt_GetClipaSnipData2(plat::Variant* vstrData2);
    long NXHTMLExt_GetClipaSnipData3(plat::Variant* vstrData3);
    long NXHTMLExt_GetClipaSnipIpId(plat::Variant* vstrIpId);
    long NXHTMLExt_GetClipaSnipKanaId(plat::Variant* vstrKanaId);
    long NXHTMLExt_GetClipaSnipColorId(plat::Variant* vstrColorId);
    long NXHTMLExt_GetClipaSnipExpiration(plat::Variant* vstrExpiration);
    long NXHTMLExt_GetClipaSnipDistinction(plat::Variant* vstrDistinc);
    long NXHTMLExt_GetClipaSnipLM(plat::Variant* vstrLM);
    long NXHTMLExt_ClearFlashMobileSharedObject();
    long PDF_SetShowSplashMode();
    // The PDF viewer's fitting, rotation and layout.
    long PDF_SetScaleByState(long lType);
    long PDF_Rotate(long lType);
    long PDF_SetLayoutMode(long lMode);
    long PDF_SetPDFUIMode(long lUIMode);
    long PDF_SetScrollbarSize(long lSize);
    long GetContentSourceText(plat::Variant* vstrSourceText);
    long RestartAnimations();
    long NXHTMLExt_ClearCache();
    long NXHTMLExt_ClearCookie();
    // The handset's terminal state (the simulated battery, signal, volume and clock).
    long NXHTMLExt_SetUseTerminalInfo(long bOn);
    long NXHTMLExt_SetTermLanguage(long lLanguage);
    long NXHTMLExt_SetTermPowerMode(long lMode);
    long NXHTMLExt_SetTermBatteryMax(long lVal);
    long NXHTMLExt_SetTermBatteryCurrent(long lVal);
    long NXHTMLExt_SetTermSignalMax(long lVal);
    long NXHTMLExt_SetTermSignalCurrent(long lVal);
    long NXHTMLExt_SetTermVolumeMax(long lVal);
    long NXHTMLExt_SetTermVolumeCurrent(long lVal);
    long NXHTMLExt_SetTermTimeSetup(long iSetup);
    long NXHTMLExt_SetTermTimeYear(long iYear);
    long NXHTMLExt_SetTermTimeMonth(long iMonth);
    long NXHTMLExt_SetTermTimeDay(long iDay);
    long NXHTMLExt_SetTermTimeHour(long iHour);
    long NXHTMLExt_SetTermTimeMinute(long iMinute);
    long NXHTMLExt_SetTermTimeSecond(long iSecond);
    // The operator extension's values of a start.
    long NXHTMLExt_SetGpsLocationData(const char* strGpsData);
    long NXHTMLExt_SetMyProfileData(const char* strMyProf);
    long NXHTMLExt_SetFlashFontMode(long bDeviceFont);
    long NXHTMLExt_SetFlashScalableFontSizeMin(long iFontSize);
    long NXHTMLExt_SetFlashScalableFontSizeMax(long iFontSize);
    long NXHTMLExt_SetFlashDispMode(long lFlashDispMode);
    long NXHTMLExt_SetMainWnd(long pWnd);
    long NXHTMLExt_SetFlashNum(long lFlashNum);
    long NXHTMLExt_SetSoundLib(long lSoundLib);
    long NXHTMLExt_SetGetMovie(long lGetMovie);
    long NXHTMLExt_SetUseScript(long bUseScript);
    long NXHTMLExt_SetUseCookie(long lUseCookie);
    long NXHTMLExt_SetUseReferer(long bUseReferer);
    long NXHTMLExt_SetUseWndAutorun(long bUseWndAutorun);
    long NXHTMLExt_SetVPMode(long bVP);
    long NXHTMLExt_SetMoviePlay(long bMoviePlay);
    // The folder the kernel keeps its data in between runs (the history and the visited links).
    void SetBrowserDataSaveDirectory(const char* strPath);

    // ---- property puts ------------------------------------------------------------
    // A long or text preference by its property name (PrefFitIntoPane, ...),
    // checked against the interface while compiling.
    void SetPref(Sk3MemberName property, long value);
    void SetPref(Sk3MemberName property, const char* text);

    // Any method by number with its arguments in declared order; for the
    // members the list above does not name.
    long CallMethod(int32_t dispid, std::initializer_list<plat::Variant> args);

private:
    // A method of the control that answers no value: only the call itself can fail.
    void CallVoidMethod(int32_t dispid, std::initializer_list<plat::Variant> args);

    plat::ComPtr<plat::IDispatch> m_control;
    plat::WindowHandle m_window = plat::kNoWindow;
};

// The text of an out value (ANSI) and the long of one.
[[nodiscard]] std::string OutText(const plat::Variant& value);
// The text of an out value, the value freed.
[[nodiscard]] std::string TakeText(plat::Variant& value);
[[nodiscard]] int32_t OutLong(const plat::Variant& value);

}  // namespace sk3
