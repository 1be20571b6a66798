// The kernel's exports by id: their forwarder family and their version group.
#pragma once

#include "common/kernel_exports.h"

#include <cstddef>
#include <cstdint>

namespace sk3atx {

#define SK3ATX_EXPORT_ID(name, result, params, args) KX_##name,
enum KernelExportId : int { SK3ATX_KERNEL_EXPORTS(SK3ATX_EXPORT_ID) KX_Count };
#undef SK3ATX_EXPORT_ID

template <KernelExportId Id>
struct KernelExportType;
#define SK3ATX_EXPORT_TYPE(name, result, params, args) \
    template <>                                  \
    struct KernelExportType<KX_##name> {         \
        using type = TKernelExport_##name;       \
    };
SK3ATX_KERNEL_EXPORTS(SK3ATX_EXPORT_TYPE)
#undef SK3ATX_EXPORT_TYPE

[[nodiscard]] constexpr const char* ExportName(KernelExportId id) { return kKernelExportNames[id]; }

// ---- Forwarder families --------------------------------------------------------

enum class ForwarderFamily : uint8_t { Status, Value, Pref };

inline constexpr KernelExportId kValueForwarders[] = {
    KX_StartBrowser, KX_GetHistory, KX_JumpHistory, KX_AppendRootCert, KX_GetCertNumber, KX_GetCertHandle,
    KX_GetCertAuthenticationPathNumber, KX_GetCertAuthenticationName, KX_GetCertFieldNumber, KX_GetCertFieldInfo,
    KX_AdjustCommOverload, KX_ResetCommOverload, KX_SetCommOverloadMode, KX_GetCommOverloadMode,
    KX_GetContentsCapture, KX_GetSizeOfContents, KX_GetContentSourceText, KX_GetMemorySize, KX_GetFlashDLLVersion,
    KX_StartCapture, KX_ScrollContent, KX_Clipa_IsLoaded, KX_HTMLTemplate_IsLoaded, KX_ClearFlashMobileSharedObject,
    KX_ActivateBrowserWindow, KX_CloseBrowserWindow, KX_GetCurrentFocusInfo,
};

constexpr bool StartsWith(const char* s, const char* prefix)
{
    for (; *prefix; ++s, ++prefix)
        if (*s != *prefix)
            return false;
    return true;
}

constexpr bool Equal(const char* a, const char* b)
{
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// Every SetPref export is a preference setter; every PDF_ export but two and
// the listed ones report the kernel's value; the rest report status.
[[nodiscard]] constexpr ForwarderFamily FamilyOf(KernelExportId id)
{
    const char* name = ExportName(id);
    if (StartsWith(name, "SetPref"))
        return ForwarderFamily::Pref;
    if (StartsWith(name, "PDF_"))
        return Equal(name, "PDF_SetShowSplashMode") || Equal(name, "PDF_IsDDFLoaded") ? ForwarderFamily::Status
                                                                                       : ForwarderFamily::Value;
    for (KernelExportId v : kValueForwarders)
        if (v == id)
            return ForwarderFamily::Value;
    return ForwarderFamily::Status;
}

// ---- Version groups ---------------------------------------------------------------

// 161 -> 130, 162 -> 140, 163 -> 150, 164 -> 160; every other id is its own level.
[[nodiscard]] constexpr int32_t ExportLevel(int32_t id)
{
    switch (id) {
    case 161: return 130;
    case 162: return 140;
    case 163: return 150;
    case 164: return 160;
    default: return id;
    }
}

struct ExportGroup {
    const char* name;
    bool (*resolved)(int32_t level, int32_t id);
    bool (*required)(int32_t level, int32_t id);  // nullptr: as resolved
    const KernelExportId* exports;
    int count;
};

namespace groups {
inline constexpr KernelExportId kBase[] = {
    KX_StartBrowser, KX_EndBrowser, KX_SetLocation, KX_NotifyKeyDown, KX_SetCallbackProcs, KX_ReloadContents,
    KX_GetHistoryCount, KX_GetHistory, KX_JumpHistory, KX_AbortLoadingContents, KX_SendButtonAction,
    KX_AppendRootCert, KX_GetCertNumber, KX_GetCertHandle, KX_GetCertAuthenticationPathNumber,
    KX_GetCertAuthenticationName, KX_GetCertFieldNumber, KX_GetCertFieldInfo, KX_SetCharcode,
    KX_GetKeyIndicatorState, KX_AdjustCommOverload, KX_AbortAdjustCommOverload, KX_ResetCommOverload,
    KX_GetContentsCapture, KX_SetGetMovie, KX_SetMoviePlay, KX_SetSoundOnOff, KX_SetUseScript, KX_SetUseCookie,
    KX_SetUseReferer, KX_SetUseWndAutorun, KX_ClearCookie, KX_ClearCache, KX_SetCharset, KX_SetZoomRate,
    KX_RestartAnimations, KX_SetScroll, KX_GetVScrollInfo,
    KX_SetPrefUseProxy, KX_SetPrefProxyHTTPPort, KX_SetPrefProxyHTTPSPort, KX_SetPrefUseHTTP11OverProxy,
    KX_SetPrefNoProxyFor, KX_SetPrefHTTPConnectTimeout, KX_SetPrefCookieMode, KX_SetPrefMaxTotalCookies,
    KX_SetPrefMaxCookiesPerDomain, KX_SetPrefMaxLengthPerCookie, KX_SetPrefMaxHistories, KX_SetPrefMaxVisits,
    KX_SetPrefDaysToExpireVisits, KX_SetPrefHeapSize, KX_SetPrefMaxPageSize, KX_SetPrefL1CacheEntries,
    KX_SetPrefL1CacheTotalSize, KX_SetPrefL1CacheContentSize, KX_SetPrefL2CacheEntries, KX_SetPrefL2CacheTotalSize,
    KX_SetPrefL2CacheContentSize, KX_SetPrefCSSMode, KX_SetPrefDefaultStyleSheet, KX_SetPrefUserAgent,
    KX_SetPrefEnableJavaScript, KX_SetPrefDisplayTable, KX_SetPrefDisplayImage, KX_SetPrefAnimateImage,
    KX_SetPrefFitIntoPane, KX_SetPrefCanvasMarginWidth, KX_SetPrefCanvasMarginHeight,
    KX_SetPrefSingleSelectDefaultSize, KX_SetPrefMultipleSelectDefaultSize, KX_SetPrefTextAreaDefaultRows,
    KX_SetPrefTextAreaDefaultCols, KX_SetPrefBlinkOffPeriod, KX_SetPrefBlinkOnPeriod, KX_SetPrefEnableFrameSet,
    KX_SetPrefEnableIFrame, KX_SetPrefEnableTabIndex, KX_SetPrefEnableWordwrap, KX_SetPrefEnableKinsoku,
    KX_SetPrefEnableScrollbar, KX_SetPrefEnableMouseEvent, KX_SetPrefLangset, KX_SetPrefColorMode,
    KX_SetPrefGrayScaleTransparency, KX_SetPrefFontFaceFixed, KX_SetPrefFontFaceProportional, KX_SetPrefFontSize1,
    KX_SetPrefFontSize2, KX_SetPrefFontSize3, KX_SetPrefFontSize4, KX_SetPrefFontSize5, KX_SetPrefFontSize6,
    KX_SetPrefFontSize7, KX_SetPrefBaseLineGap, KX_SetPrefProgressiveDisplayContent, KX_SetPrefUseItalicFont,
    KX_SetPrefUseBoldFont, KX_SetPrefUseUnderlinedFont, KX_SetPrefUseStrikedFont, KX_SetPrefEnableBlink,
    KX_SetPrefEnableMarquee, KX_SetPrefEnableSup, KX_SetPrefEnableSub, KX_SetPrefCacheMode, KX_SetPrefPrimaryDNS,
    KX_SetPrefSecondaryDNS, KX_SetPrefProxyHost,
};
inline constexpr KernelExportId kSoundLibrary[] = {KX_SetSoundLib};
inline constexpr KernelExportId kWindowsAndTabs[] = {
    KX_ActivateBrowserWindow, KX_CloseBrowserWindow, KX_CloseAllInactiveBrowserWindow, KX_SetLocationWithNewWindow,
    KX_SelectCurrentLinkWithNewWindow, KX_GetMaxTabsCount, KX_GetCurrentFocusInfo,
};
inline constexpr KernelExportId kContentSize[] = {KX_GetSizeOfContents};
inline constexpr KernelExportId kDataFolder[] = {KX_SetBrowserDataSaveDirectory, KX_GetContentSourceText, KX_AbortDownload};
inline constexpr KernelExportId kOverload[] = {KX_SetCommOverloadMode, KX_GetCommOverloadMode, KX_GetMemorySize};
inline constexpr KernelExportId kTerminal[] = {
    KX_GetFlashDLLVersion, KX_SetUseTerminalInfo, KX_SetTermLanguage, KX_SetTermPowerMode, KX_SetTermBatteryMax,
    KX_SetTermBatteryCurrent, KX_SetTermSignalMax, KX_SetTermSignalCurrent, KX_SetTermVolumeMax,
    KX_SetTermVolumeCurrent, KX_SetFlashPhoneWaitMode, KX_SetLogOutputMode, KX_EndFlashInputText,
    KX_SetSimulateMode, KX_SetPrefFlashHeapSize, KX_SetPrefOSLocale,
};
inline constexpr KernelExportId kHostsFile[] = {
    KX_SetUseHostsFile, KX_SetHostsFilePath, KX_StartCapture, KX_ScrollContent, KX_StartSSLLogMode,
    KX_SetTermTimeSetup, KX_SetTermTimeYear, KX_SetTermTimeMonth, KX_SetTermTimeDay, KX_SetTermTimeHour,
    KX_SetTermTimeMinute, KX_SetTermTimeSecond,
};
inline constexpr KernelExportId kPdf[] = {
    KX_PDF_SetPDFMode, KX_PDF_GetPDFMode, KX_PDF_GetDocumentFilePath, KX_PDF_IsLoaded, KX_PDF_IsDataDirty,
    KX_PDF_SaveData, KX_PDF_ScrollUp, KX_PDF_ScrollDown, KX_PDF_ScrollLeft, KX_PDF_ScrollRight, KX_PDF_GetPagesNum,
    KX_PDF_GetCurrentPage, KX_PDF_GoNextPage, KX_PDF_GoPrevPage, KX_PDF_GetBookmarksNum, KX_PDF_GetBookmarkData,
    KX_PDF_AppendBookmark, KX_PDF_DeleteBookmark, KX_PDF_ReplaceBookmark, KX_PDF_JumpBookmark,
    KX_PDF_SetBookmarkTitle, KX_PDF_GetMarksNum, KX_PDF_GetMarkData, KX_PDF_AppendMark, KX_PDF_DeleteMark,
    KX_PDF_ReplaceMark, KX_PDF_SetScrollbarSize, KX_PDF_GetScrollbarSize, KX_PDF_GetScale, KX_PDF_SetScale,
    KX_PDF_SetScaleByState, KX_PDF_Rotate, KX_PDF_GetRotation, KX_PDF_GetLayoutMode, KX_PDF_SetLayoutMode,
    KX_PDF_Search, KX_PDF_ClearSearch, KX_PDF_GetMediaTitle, KX_PDF_SetMediaTitle, KX_PDF_GetContentType,
    KX_PDF_SetObjectURI, KX_PDF_GetObjectURI, KX_PDF_GetRedistributionFlag, KX_PDF_SetRedistributionFlag,
    KX_PDF_CalcChecksum, KX_PDF_CalcFileSize, KX_PDF_GetRedistributionFlagByFileName,
    KX_PDF_SetRedistributionFlagByFileName, KX_PDF_GetPDFVersionByFileName, KX_PDF_SetCurrentPage,
    KX_PDF_AppendBookmarkWithTitle, KX_PDF_Reset, KX_PDF_SetShowSplashMode, KX_PDF_IsDDFLoaded,
};
inline constexpr KernelExportId kSnippetCards[] = {
    KX_GetClipaSnipURL, KX_GetClipaSnipVer, KX_GetClipaSnipData1, KX_GetClipaSnipData2, KX_GetClipaSnipData3,
    KX_GetClipaSnipIpId, KX_GetClipaSnipKanaId, KX_GetClipaSnipColorId, KX_GetClipaSnipExpiration,
    KX_GetClipaSnipDistinction, KX_Clipa_IsLoaded,
};
inline constexpr KernelExportId kSnippetMark[] = {KX_GetClipaSnipLM};
inline constexpr KernelExportId kLocation[] = {
    KX_SetGpsLocationData, KX_SetMyProfileData, KX_SetFlashFontMode, KX_SetFlashScalableFontSizeMin,
    KX_SetFlashScalableFontSizeMax, KX_SetFlashDispMode, KX_SetFlashNum, KX_PDF_SetPDFUIMode,
};
inline constexpr KernelExportId kSharedObjects[] = {KX_ClearFlashMobileSharedObject};
inline constexpr KernelExportId kMainWindow[] = {KX_SetMainWnd};
inline constexpr KernelExportId kNewest[] = {KX_SetVPMode, KX_HTMLTemplate_IsLoaded, KX_EndFlashInputTextUTF8};

template <size_t N>
constexpr int Count(const KernelExportId (&)[N])
{
    return static_cast<int>(N);
}
}  // namespace groups

inline constexpr ExportGroup kExportGroups[] = {
    {"Base", [](int32_t, int32_t) { return true; }, [](int32_t, int32_t) { return true; }, groups::kBase,
     groups::Count(groups::kBase)},
    {"Sound library", [](int32_t, int32_t) { return true; },
     [](int32_t level, int32_t id) { return level >= 160 && id >= 164; }, groups::kSoundLibrary,
     groups::Count(groups::kSoundLibrary)},
    {"Windows and tabs", [](int32_t, int32_t) { return true; }, [](int32_t, int32_t) { return false; },
     groups::kWindowsAndTabs, groups::Count(groups::kWindowsAndTabs)},
    {"Content size", [](int32_t level, int32_t) { return level > 100; }, nullptr, groups::kContentSize,
     groups::Count(groups::kContentSize)},
    {"Data folder, source, download", [](int32_t level, int32_t) { return level >= 120; }, nullptr,
     groups::kDataFolder, groups::Count(groups::kDataFolder)},
    {"Overload mode and memory", [](int32_t level, int32_t) { return level >= 121; }, nullptr, groups::kOverload,
     groups::Count(groups::kOverload)},
    {"Terminal state and animation input", [](int32_t level, int32_t) { return level >= 130; }, nullptr,
     groups::kTerminal, groups::Count(groups::kTerminal)},
    {"Hosts file, capture, terminal clock", [](int32_t level, int32_t id) { return level >= 130 && id >= 161; },
     nullptr, groups::kHostsFile, groups::Count(groups::kHostsFile)},
    {"PDF", [](int32_t level, int32_t) { return level >= 140; }, nullptr, groups::kPdf, groups::Count(groups::kPdf)},
    {"Snippet cards", [](int32_t level, int32_t id) { return level >= 150 && id >= 163; }, nullptr,
     groups::kSnippetCards, groups::Count(groups::kSnippetCards)},
    {"Snippet-card update mark", [](int32_t level, int32_t id) { return level >= 150 && id >= 171; },
     [](int32_t, int32_t) { return false; }, groups::kSnippetMark, groups::Count(groups::kSnippetMark)},
    {"Location, profile, animation fonts", [](int32_t level, int32_t id) { return level >= 160 && id >= 164; },
     nullptr, groups::kLocation, groups::Count(groups::kLocation)},
    {"Shared objects", [](int32_t, int32_t id) { return id >= 165; }, nullptr, groups::kSharedObjects,
     groups::Count(groups::kSharedObjects)},
    {"Main window", [](int32_t, int32_t id) { return id >= 166; }, nullptr, groups::kMainWindow,
     groups::Count(groups::kMainWindow)},
    {"Newest", [](int32_t, int32_t id) { return id >= 172; }, nullptr, groups::kNewest, groups::Count(groups::kNewest)},
};

// The group of an export; nullptr for GetActiveXVersion, which is asked
// outside the table.
[[nodiscard]] constexpr const ExportGroup* GroupOf(KernelExportId id)
{
    for (const ExportGroup& g : kExportGroups)
        for (int i = 0; i < g.count; ++i)
            if (g.exports[i] == id)
                return &g;
    return nullptr;
}

[[nodiscard]] constexpr bool ExportResolved(KernelExportId id, int32_t versionId)
{
    const ExportGroup* g = GroupOf(id);
    return g && g->resolved(ExportLevel(versionId), versionId);
}

[[nodiscard]] constexpr bool ExportRequired(KernelExportId id, int32_t versionId)
{
    const ExportGroup* g = GroupOf(id);
    if (!g)
        return false;
    const int32_t level = ExportLevel(versionId);
    return g->required ? g->required(level, versionId) : g->resolved(level, versionId);
}

// Every export but GetActiveXVersion belongs to exactly one group.
constexpr bool EveryExportInOneGroup()
{
    for (int id = 0; id < KX_Count; ++id) {
        int found = 0;
        for (const ExportGroup& g : kExportGroups)
            for (int i = 0; i < g.count; ++i)
                found += g.exports[i] == id;
        if (found != (id == KX_GetActiveXVersion ? 0 : 1))
            return false;
    }
    return true;
}
static_assert(EveryExportInOneGroup(), "each kernel export has one version group");
static_assert(KX_Count == 231, "230 exports in the table, and the version answer");

}  // namespace sk3atx
