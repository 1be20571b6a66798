// The first-line kernel's exported functions: one table for both sides.
//
// Every export is listed once, with its name, its result type and its
// parameter list. The kernel declares its definitions from this table (a
// definition that differs from its row does not compile), the control and the
// test hosts make their function types and name lists from it. Results that
// the table gives as void are not results: a host must not read them.
#pragma once

#include "common/kernel_abi.h"

#include <cstdint>

// A window handle of the platform layer as it crosses the boundary.
using TAbiWindow = int32_t;

// An out VARIANT as the exports fill it: the type word, then the value.
// Out texts are VT_BSTR with a new BSTR that the host owns and frees.
enum : uint16_t { TABI_VT_EMPTY = 0, TABI_VT_I4 = 3, TABI_VT_BSTR = 8 };
struct TAbiVariant {
    uint16_t fVt;
    uint16_t fReserved1;
    uint16_t fReserved2;
    uint16_t fReserved3;
    union {
        int32_t fLong;
        TAbiBstr fBstr;
        void* fPointer;
        int64_t fPad;
    };
};
static_assert(sizeof(TAbiVariant) == 16, "VARIANT: type word, three reserved words, 8-byte value");

// X(name, result type, parameter list)
#define SK3ATX_KERNEL_EXPORTS(X)                                                                        \
    /* Lifecycle */                                                                                      \
    X(GetActiveXVersion, int32_t, ())                                                                    \
    X(SetCallbackProcs, void, (const TCallbackProcs* procs, TCallbackUser user))                         \
    X(StartBrowser, int32_t, (TAbiWindow hostWindow))                                                    \
    X(EndBrowser, void, ())                                                                              \
    /* Navigation and history */                                                                         \
    X(SetLocation, void, (const char* url))                                                              \
    X(ReloadContents, void, ())                                                                          \
    X(AbortLoadingContents, void, ())                                                                    \
    X(RestartAnimations, void, ())                                                                       \
    X(GetHistoryCount, void, (int32_t* back, int32_t* forward))                                          \
    X(GetHistory, int32_t, (int32_t offset, TAbiVariant* url, TAbiVariant* title))                       \
    X(JumpHistory, int32_t, (int32_t offset))                                                            \
    X(SetCharcode, int32_t, (int32_t selection))                                                         \
    X(SetCharset, void, (int32_t charset))                                                               \
    /* Input and view */                                                                                 \
    X(NotifyKeyDown, void, (int32_t key, int32_t repeat, int32_t flags))                                 \
    X(SendButtonAction, int32_t, (int32_t code))                                                         \
    X(GetKeyIndicatorState, void, (int32_t* up, int32_t* down, int32_t* left, int32_t* right, int32_t* enter)) \
    X(ScrollContent, int32_t, (int32_t amount, TAbiVariant* moved))                                      \
    X(SetScroll, void, (int32_t dx, int32_t dy))                                                         \
    X(GetVScrollInfo, void, (int32_t* position, int32_t* extent))                                        \
    X(SetVPMode, int32_t, (int32_t mode))                                                                \
    X(SetZoomRate, int32_t, (int32_t rate))                                                              \
    /* Certificates */                                                                                   \
    X(AppendRootCert, int32_t, (int32_t data, int32_t length))                                           \
    X(GetCertNumber, int32_t, (int32_t type, int32_t* count))                                            \
    X(GetCertHandle, int32_t, (int32_t kind, int32_t index, int32_t* handle))                            \
    X(GetCertAuthenticationPathNumber, int32_t, (int32_t certificate, int32_t* count))                   \
    X(GetCertAuthenticationName, int32_t, (int32_t certificate, int32_t index, TAbiVariant* name))       \
    X(GetCertFieldNumber, int32_t, (int32_t certificate, int32_t* count))                                \
    X(GetCertFieldInfo, int32_t, (int32_t certificate, int32_t field, TAbiVariant* name, TAbiVariant* value)) \
    /* Capture, page source, logs and downloads */                                                       \
    X(GetContentsCapture, int32_t, (int32_t* bitmap, const char* url, int32_t* taskId))                  \
    X(StartCapture, int32_t, (TAbiVariant* request))                                                     \
    X(GetSizeOfContents, int32_t, (int32_t* size))                                                       \
    X(GetContentSourceText, int32_t, (TAbiVariant* text))                                                \
    X(SetBrowserDataSaveDirectory, void, (const char* folder))                                           \
    X(AbortDownload, void, ())                                                                           \
    X(SetLogOutputMode, int32_t, (int32_t flag))                                                         \
    X(StartSSLLogMode, int32_t, (int32_t target))                                                        \
    X(GetMemorySize, int32_t, (int32_t* total, int32_t* available))                                      \
    /* Communication speed */                                                                            \
    X(AdjustCommOverload, int32_t, (const char* url, int32_t rate))                                      \
    X(AbortAdjustCommOverload, void, ())                                                                 \
    X(ResetCommOverload, int32_t, ())                                                                    \
    X(SetCommOverloadMode, int32_t, (int32_t mode))                                                      \
    X(GetCommOverloadMode, int32_t, (int32_t* mode))                                                     \
    /* Terminal state and host data */                                                                   \
    X(SetUseTerminalInfo, int32_t, (int32_t value))                                                      \
    X(SetTermLanguage, int32_t, (int32_t value))                                                         \
    X(SetTermPowerMode, int32_t, (int32_t value))                                                        \
    X(SetTermBatteryMax, int32_t, (int32_t value))                                                       \
    X(SetTermBatteryCurrent, int32_t, (int32_t value))                                                   \
    X(SetTermSignalMax, int32_t, (int32_t value))                                                        \
    X(SetTermSignalCurrent, int32_t, (int32_t value))                                                    \
    X(SetTermVolumeMax, int32_t, (int32_t value))                                                        \
    X(SetTermVolumeCurrent, int32_t, (int32_t value))                                                    \
    X(SetTermTimeSetup, int32_t, (int32_t value))                                                        \
    X(SetTermTimeYear, int32_t, (int32_t value))                                                         \
    X(SetTermTimeMonth, int32_t, (int32_t value))                                                        \
    X(SetTermTimeDay, int32_t, (int32_t value))                                                          \
    X(SetTermTimeHour, int32_t, (int32_t value))                                                         \
    X(SetTermTimeMinute, int32_t, (int32_t value))                                                       \
    X(SetTermTimeSecond, int32_t, (int32_t value))                                                       \
    X(SetUseHostsFile, int32_t, (int32_t value))                                                         \
    X(SetHostsFilePath, void, (const char* path))                                                        \
    X(SetSimulateMode, void, (const char* text))                                                         \
    X(SetGpsLocationData, void, (const char* text))                                                      \
    X(SetMyProfileData, void, (const char* text))                                                        \
    X(SetMainWnd, int32_t, (TAbiWindow window))                                                          \
    /* Vector animation */                                                                               \
    X(SetFlashPhoneWaitMode, void, (int32_t value))                                                      \
    X(SetFlashFontMode, int32_t, (int32_t value))                                                        \
    X(SetFlashScalableFontSizeMin, int32_t, (int32_t value))                                             \
    X(SetFlashScalableFontSizeMax, int32_t, (int32_t value))                                             \
    X(SetFlashNum, int32_t, (int32_t value))                                                             \
    X(SetSoundLib, int32_t, (int32_t value))                                                             \
    X(SetGetMovie, int32_t, (int32_t value))                                                             \
    X(SetMoviePlay, int32_t, (int32_t value))                                                            \
    X(SetSoundOnOff, int32_t, (int32_t value))                                                           \
    X(SetFlashDispMode, int32_t, (int32_t mode))                                                         \
    X(EndFlashInputText, int32_t, (const char* text, int32_t length))                                    \
    X(EndFlashInputTextUTF8, int32_t, (const char* bytes, int32_t count))                                \
    X(ClearFlashMobileSharedObject, int32_t, ())                                                         \
    X(GetFlashDLLVersion, int32_t, (TAbiVariant* version))                                               \
    /* Page behaviour settings */                                                                        \
    X(SetUseScript, int32_t, (int32_t value))                                                            \
    X(SetUseCookie, int32_t, (int32_t value))                                                            \
    X(SetUseReferer, int32_t, (int32_t value))                                                           \
    X(SetUseWndAutorun, int32_t, (int32_t value))                                                        \
    X(ClearCookie, void, ())                                                                             \
    X(ClearCache, void, ())                                                                              \
    /* Snippet cards and templates */                                                                    \
    X(GetClipaSnipURL, int32_t, (TAbiVariant* text))                                                     \
    X(GetClipaSnipLM, int32_t, (TAbiVariant* text))                                                      \
    X(GetClipaSnipVer, int32_t, (TAbiVariant* text))                                                     \
    X(GetClipaSnipData1, int32_t, (TAbiVariant* text))                                                   \
    X(GetClipaSnipData2, int32_t, (TAbiVariant* text))                                                   \
    X(GetClipaSnipData3, int32_t, (TAbiVariant* text))                                                   \
    X(GetClipaSnipIpId, int32_t, (TAbiVariant* text))                                                    \
    X(GetClipaSnipKanaId, int32_t, (TAbiVariant* text))                                                  \
    X(GetClipaSnipColorId, int32_t, (TAbiVariant* text))                                                 \
    X(GetClipaSnipExpiration, int32_t, (TAbiVariant* text))                                              \
    X(GetClipaSnipDistinction, int32_t, (TAbiVariant* text))                                             \
    X(Clipa_IsLoaded, int32_t, ())                                                                       \
    X(HTMLTemplate_IsLoaded, int32_t, ())                                                                \
    /* Windows and tabs */                                                                               \
    X(ActivateBrowserWindow, int32_t, (int32_t window))                                                  \
    X(CloseBrowserWindow, int32_t, (int32_t window))                                                     \
    X(CloseAllInactiveBrowserWindow, void, ())                                                           \
    X(SetLocationWithNewWindow, void, (const char* url))                                                 \
    X(SelectCurrentLinkWithNewWindow, void, ())                                                          \
    X(GetMaxTabsCount, int32_t*, (int32_t* count))                                                       \
    X(GetCurrentFocusInfo, int32_t, (int32_t* isLink, TAbiVariant* url))                                 \
    /* Preferences: the address of an integer, or of a text pointer */                                   \
    X(SetPrefUseProxy, void, (const int32_t* value))                                                     \
    X(SetPrefProxyHTTPPort, void, (const int32_t* value))                                                \
    X(SetPrefProxyHTTPSPort, void, (const int32_t* value))                                               \
    X(SetPrefUseHTTP11OverProxy, void, (const int32_t* value))                                           \
    X(SetPrefNoProxyFor, void, (const char* const* text))                                                \
    X(SetPrefHTTPConnectTimeout, void, (const int32_t* value))                                           \
    X(SetPrefCookieMode, void, (const int32_t* value))                                                   \
    X(SetPrefMaxTotalCookies, void, (const int32_t* value))                                              \
    X(SetPrefMaxCookiesPerDomain, void, (const int32_t* value))                                          \
    X(SetPrefMaxLengthPerCookie, void, (const int32_t* value))                                           \
    X(SetPrefMaxHistories, void, (const int32_t* value))                                                 \
    X(SetPrefMaxVisits, void, (const int32_t* value))                                                    \
    X(SetPrefDaysToExpireVisits, void, (const int32_t* value))                                           \
    X(SetPrefHeapSize, void, (const int32_t* value))                                                     \
    X(SetPrefMaxPageSize, void, (const int32_t* value))                                                  \
    X(SetPrefL1CacheEntries, void, (const int32_t* value))                                               \
    X(SetPrefL1CacheTotalSize, void, (const int32_t* value))                                             \
    X(SetPrefL1CacheContentSize, void, (const int32_t* value))                                           \
    X(SetPrefL2CacheEntries, void, (const int32_t* value))                                               \
    X(SetPrefL2CacheTotalSize, void, (const int32_t* value))                                             \
    X(SetPrefL2CacheContentSize, void, (const int32_t* value))                                           \
    X(SetPrefCSSMode, void, (const int32_t* value))                                                      \
    X(SetPrefDefaultStyleSheet, void, (const char* const* text))                                         \
    X(SetPrefUserAgent, void, (const char* const* text))                                                 \
    X(SetPrefEnableJavaScript, void, (const int32_t* value))                                             \
    X(SetPrefDisplayTable, void, (const int32_t* value))                                                 \
    X(SetPrefDisplayImage, void, (const int32_t* value))                                                 \
    X(SetPrefAnimateImage, void, (const int32_t* value))                                                 \
    X(SetPrefFitIntoPane, void, (const int32_t* value))                                                  \
    X(SetPrefCanvasMarginWidth, void, (const int32_t* value))                                            \
    X(SetPrefCanvasMarginHeight, void, (const int32_t* value))                                           \
    X(SetPrefSingleSelectDefaultSize, void, (const int32_t* value))                                      \
    X(SetPrefMultipleSelectDefaultSize, void, (const int32_t* value))                                    \
    X(SetPrefTextAreaDefaultRows, void, (const int32_t* value))                                          \
    X(SetPrefTextAreaDefaultCols, void, (const int32_t* value))                                          \
    X(SetPrefBlinkOffPeriod, void, (const int32_t* value))                                               \
    X(SetPrefBlinkOnPeriod, void, (const int32_t* value))                                                \
    X(SetPrefEnableFrameSet, void, (const int32_t* value))                                               \
    X(SetPrefEnableIFrame, void, (const int32_t* value))                                                 \
    X(SetPrefEnableTabIndex, void, (const int32_t* value))                                               \
    X(SetPrefEnableWordwrap, void, (const int32_t* value))                                               \
    X(SetPrefEnableKinsoku, void, (const int32_t* value))                                                \
    X(SetPrefEnableScrollbar, void, (const int32_t* value))                                              \
    X(SetPrefEnableMouseEvent, void, (const int32_t* value))                                             \
    X(SetPrefLangset, void, (const int32_t* value))                                                      \
    X(SetPrefColorMode, void, (const int32_t* value))                                                    \
    X(SetPrefGrayScaleTransparency, void, (const int32_t* value))                                        \
    X(SetPrefFontFaceFixed, void, (const char* const* text))                                             \
    X(SetPrefFontFaceProportional, void, (const char* const* text))                                      \
    X(SetPrefFontSize1, void, (const int32_t* value))                                                    \
    X(SetPrefFontSize2, void, (const int32_t* value))                                                    \
    X(SetPrefFontSize3, void, (const int32_t* value))                                                    \
    X(SetPrefFontSize4, void, (const int32_t* value))                                                    \
    X(SetPrefFontSize5, void, (const int32_t* value))                                                    \
    X(SetPrefFontSize6, void, (const int32_t* value))                                                    \
    X(SetPrefFontSize7, void, (const int32_t* value))                                                    \
    X(SetPrefBaseLineGap, void, (const int32_t* value))                                                  \
    X(SetPrefProgressiveDisplayContent, void, (const int32_t* value))                                    \
    X(SetPrefUseItalicFont, void, (const int32_t* value))                                                \
    X(SetPrefUseBoldFont, void, (const int32_t* value))                                                  \
    X(SetPrefUseUnderlinedFont, void, (const int32_t* value))                                            \
    X(SetPrefUseStrikedFont, void, (const int32_t* value))                                               \
    X(SetPrefEnableBlink, void, (const int32_t* value))                                                  \
    X(SetPrefEnableMarquee, void, (const int32_t* value))                                                \
    X(SetPrefEnableSup, void, (const int32_t* value))                                                    \
    X(SetPrefEnableSub, void, (const int32_t* value))                                                    \
    X(SetPrefCacheMode, void, (const int32_t* value))                                                    \
    X(SetPrefPrimaryDNS, void, (const char* const* text))                                                \
    X(SetPrefSecondaryDNS, void, (const char* const* text))                                              \
    X(SetPrefProxyHost, void, (const char* const* text))                                                 \
    X(SetPrefFlashHeapSize, void, (const int32_t* value))                                                \
    X(SetPrefOSLocale, void, (const int32_t* value))                                                     \
    /* PDF */                                                                                            \
    X(PDF_SetPDFMode, int32_t, (int32_t mode))                                                           \
    X(PDF_GetPDFMode, int32_t, (int32_t* mode))                                                          \
    X(PDF_GetDocumentFilePath, int32_t, (TAbiVariant* path))                                             \
    X(PDF_IsLoaded, int32_t, ())                                                                         \
    X(PDF_IsDataDirty, int32_t, (int32_t* flags))                                                        \
    X(PDF_SaveData, int32_t, (int32_t flags))                                                            \
    X(PDF_ScrollUp, int32_t, (int32_t amount))                                                           \
    X(PDF_ScrollDown, int32_t, (int32_t amount))                                                         \
    X(PDF_ScrollLeft, int32_t, (int32_t amount))                                                         \
    X(PDF_ScrollRight, int32_t, (int32_t amount))                                                        \
    X(PDF_GetPagesNum, int32_t, (int32_t* count))                                                        \
    X(PDF_GetCurrentPage, int32_t, (int32_t* page))                                                      \
    X(PDF_GoNextPage, int32_t, ())                                                                       \
    X(PDF_GoPrevPage, int32_t, ())                                                                       \
    X(PDF_SetCurrentPage, int32_t, (int32_t page))                                                       \
    X(PDF_GetBookmarksNum, int32_t, (int32_t* count))                                                    \
    X(PDF_GetBookmarkData, int32_t, (int32_t index, TAbiVariant* title, int32_t* page, int32_t* x, int32_t* y, int32_t* rate, int32_t* rotation, int32_t* origin)) \
    X(PDF_AppendBookmark, int32_t, ())                                                                   \
    X(PDF_AppendBookmarkWithTitle, int32_t, (const char* title))                                         \
    X(PDF_DeleteBookmark, int32_t, (int32_t index))                                                      \
    X(PDF_ReplaceBookmark, int32_t, (int32_t index))                                                     \
    X(PDF_JumpBookmark, int32_t, (int32_t index))                                                        \
    X(PDF_SetBookmarkTitle, int32_t, (int32_t index, const char* title))                                 \
    X(PDF_GetMarksNum, int32_t, (int32_t* count))                                                        \
    X(PDF_GetMarkData, int32_t, (int32_t index, int32_t* page, int32_t* x, int32_t* y, int32_t* kind))   \
    X(PDF_AppendMark, int32_t, ())                                                                       \
    X(PDF_DeleteMark, int32_t, (int32_t index))                                                          \
    X(PDF_ReplaceMark, int32_t, (int32_t index))                                                         \
    X(PDF_SetScrollbarSize, int32_t, (int32_t size))                                                     \
    X(PDF_GetScrollbarSize, int32_t, (int32_t* size))                                                    \
    X(PDF_GetScale, int32_t, (int32_t* scale))                                                           \
    X(PDF_SetScale, int32_t, (int32_t scale))                                                            \
    X(PDF_SetScaleByState, int32_t, (int32_t state))                                                     \
    X(PDF_Rotate, int32_t, (int32_t direction))                                                          \
    X(PDF_GetRotation, int32_t, (int32_t* rotation))                                                     \
    X(PDF_GetLayoutMode, int32_t, (int32_t* mode))                                                       \
    X(PDF_SetLayoutMode, int32_t, (int32_t mode))                                                        \
    X(PDF_Search, int32_t, (const char* text, int32_t flags))                                            \
    X(PDF_ClearSearch, int32_t, ())                                                                      \
    X(PDF_GetMediaTitle, int32_t, (TAbiVariant* text))                                                   \
    X(PDF_GetContentType, int32_t, (TAbiVariant* text))                                                  \
    X(PDF_GetObjectURI, int32_t, (TAbiVariant* text))                                                    \
    X(PDF_SetMediaTitle, int32_t, (const char* text))                                                    \
    X(PDF_SetObjectURI, int32_t, (const char* text))                                                     \
    X(PDF_GetRedistributionFlag, int32_t, (int32_t* flag))                                               \
    X(PDF_SetRedistributionFlag, int32_t, (int32_t flag))                                                \
    X(PDF_CalcChecksum, int32_t, (int32_t flag, int32_t* checksum))                                      \
    X(PDF_CalcFileSize, int32_t, (int32_t flag, int32_t* size))                                          \
    X(PDF_GetRedistributionFlagByFileName, int32_t, (const char* path, int32_t* flag))                   \
    X(PDF_SetRedistributionFlagByFileName, int32_t, (const char* path, int32_t flag))                    \
    X(PDF_GetPDFVersionByFileName, int32_t, (const char* path, TAbiVariant* version))                    \
    X(PDF_Reset, int32_t, ())                                                                            \
    X(PDF_SetShowSplashMode, void, ())                                                                   \
    X(PDF_IsDDFLoaded, int32_t, (int32_t* flag))                                                         \
    X(PDF_SetPDFUIMode, int32_t, (int32_t mode))

// Function types: TKernelExport_<name>.
#define SK3ATX_KERNEL_EXPORT_TYPE(name, result, params) using TKernelExport_##name = result(*) params;
SK3ATX_KERNEL_EXPORTS(SK3ATX_KERNEL_EXPORT_TYPE)
#undef SK3ATX_KERNEL_EXPORT_TYPE

// The names, in table order.
#define SK3ATX_KERNEL_EXPORT_NAME(name, result, params) #name,
inline constexpr const char* kKernelExportNames[] = {SK3ATX_KERNEL_EXPORTS(SK3ATX_KERNEL_EXPORT_NAME)};
#undef SK3ATX_KERNEL_EXPORT_NAME
inline constexpr int kKernelExportCount = sizeof(kKernelExportNames) / sizeof(kKernelExportNames[0]);
static_assert(kKernelExportCount == 231, "the first-line kernel exports 231 functions");
