// The settings keys that are read and written straight through: one table, read by the getters and setters.
//
// Each row is X(Name, section, default): the settings object has GetName()
// and SetName(value) for it; the keys with rules of their own are written
// out in settings.h.
#pragma once

// Integers.
#define SK3_SETTINGS_INT_KEYS(X)                        \
    X(SimulationMode, "System", 1)                      \
    X(SER, "System", 0)                                 \
    X(ICC, "System", 0)                                 \
    X(SkinID, "System", 0)                              \
    X(WorkMemorySize, "System", 8192)                   \
    X(TermBatteryMax, "System", 3)                      \
    X(TermBatteryValue, "System", 3)                    \
    X(TermElectricWaveMax, "System", 3)                 \
    X(TermElectricWaveValue, "System", 3)               \
    X(TermVolumeMax, "System", 6)                       \
    X(TermVolumeValue, "System", 6)                     \
    X(PDFScrollbarSize, "System", 10)                   \
    X(FlashScalableFontSizeMin, "System", 8)            \
    X(FlashScalableFontSizeMax, "System", 96)           \
    X(SoundLib, "System", 0)                            \
    X(GetMovie, "System", 1)                            \
    X(MoviePlay, "System", 1)                           \
    X(UseScript, "System", 1)                           \
    X(UseCookie, "System", 0)                           \
    X(UseReferer, "System", 1)                          \
    X(WndAutorun, "System", 1)                          \
    X(Charcode, "System", 0)                            \
    X(DefaultMKOption, "System", 0)

// Flags (0 or 1 through the flag functions).
#define SK3_SETTINGS_FLAG_KEYS(X) \
    X(LogMode, "System", 1)       \
    X(DispMode, "System", 0)      \
    X(StandByFlash, "System", 0)  \
    X(TermUseRegist, "System", 1) \
    X(LanguageJapan, "System", 1) \
    X(PowerBattery, "System", 1)  \
    X(TimeSetup, "System", 1)     \
    X(UseHostsFile, "System", 0)  \
    X(ExeRunOption, "System", 0)  \
    X(ChangeSizeOption, "System", 0)

// The terminal clock: the default is the matching field of the desktop's local time.
#define SK3_SETTINGS_CLOCK_KEYS(X) \
    X(TermTimeYear, tm_year + 1900) \
    X(TermTimeMonth, tm_mon + 1)    \
    X(TermTimeDay, tm_mday)         \
    X(TermTimeHour, tm_hour)        \
    X(TermTimeMinute, tm_min)       \
    X(TermTimeSecond, tm_sec)

// The keys whose getters and setters have rules of their own (settings.h),
// each named once: X(Name), the key being its name.
#define SK3_SETTINGS_OWN_RULE_KEYS(X)                                                                     \
    X(DispFontSize) X(FlashFont) X(FlashNum) X(FlashDispMode) X(DispCharSize) X(DispDotSize)              \
    X(DispTemplateName) X(SelectDispTemplateIndex) X(GpsLocationData) X(MyProfileData) X(DownloadPath)    \
    X(OpenFilePath) X(ImageFilePath) X(LogFilePath) X(SystemDNS) X(SystemProxy) X(WinRect) X(LogRect)     \
    X(LogNewLine) X(LogTime) X(BitRate) X(Address) X(Count)

// The kept values of the standard settings object that its load and save
// read and write: X(Kind, member, section, key), in the order they are
// written. Kind is String, Flag (0 or 1), Port (1 to 65535) or FontSizes
// (the seven sizes, 1 to 99, under the key with 1 to 7 after it). The home
// page, kept as its template, is written out in settings.cpp.
#define SK3_SETTINGS_KEPT_KEYS(X)                                          \
    X(String, certificateFolder, "Arrangement", "ArngCertificateFolder") \
    X(String, skinName, "System", "SkinName")                            \
    X(Flag, menuBarVisible, "Arrangement", "ArngMenubarVisible")         \
    X(Flag, toolBarVisible, "Arrangement", "ArngToolbarVisible")         \
    X(Flag, urlBarVisible, "Arrangement", "ArngURLbarVisible")           \
    X(Flag, statusBarVisible, "Arrangement", "ArngStatusbarVisible")     \
    X(Flag, displayImages, "Property", "PrefDisplayImage")               \
    X(FontSizes, fontSizes, "Property", "PrefFontSize")                  \
    X(String, userAgent, "Property", "PrefUserAgent")                    \
    X(Flag, useProxy, "Property", "PrefUseProxy")                        \
    X(String, proxyHost, "Property", "PrefProxyHost")                    \
    X(String, noProxyFor, "Property", "PrefNoProxyFor")                  \
    X(Port, proxyHTTPPort, "Property", "PrefProxyHTTPPort")              \
    X(Port, proxyHTTPSPort, "Property", "PrefProxyHTTPSPort")            \
    X(Flag, useHTTP11OverProxy, "Property", "PrefUseHTTP11OverProxy")    \
    X(String, primaryDNS, "Property", "PrefPrimaryDNS")                  \
    X(String, secondaryDNS, "Property", "PrefSecondaryDNS")

// The section and key of each kept value, named by its member, for the code
// that reads or writes one outside the load and save.
namespace sk3::kept_key {
struct Key {
    const char* section;
    const char* name;
};
#define SK3_KEPT_KEY(kind, member, section, key) inline constexpr Key member{section, key};
SK3_SETTINGS_KEPT_KEYS(SK3_KEPT_KEY)
#undef SK3_KEPT_KEY
}  // namespace sk3::kept_key
