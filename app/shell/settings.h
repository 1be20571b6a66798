// The settings object: the main program's memory across runs, in the registry store.
//
// One object of CSK3CNTSettings exists; the application makes it first and
// every other part reaches it through GetSettings(). A fixed set of values
// is kept in memory (LoadSettings at start, SaveSettings at the end); every
// other key is read and written straight through by its getter and setter.
// The object also answers the program's titles, its installation folder,
// the text and path macros, the desktop's network settings and the
// simulation-mode and Flash-mode lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/settings_file.h"
#include "app/shell/settings_keys.h"
#include "platform/ui/collections.h"

namespace sk3 {

class CSK3StdSkin;

struct SimulationModeEntry {
    int32_t number = 0;
    std::string name;
    std::string kernelName;
    int32_t kernelVersion = 0;
    std::string userAgentTemplate;
};

struct FlashModeEntry {
    int32_t id = 0;
    std::string name;
};

// The built-in values the settings fall back to.
inline constexpr char kBuiltinKernelName[] = "nexasim_0101.dll";
inline constexpr int32_t kBuiltinKernelVersion = 130;
inline constexpr char kBuiltinUserAgentTemplate[] =
    "Talvex/2.0 NXSM%02d%02d(c100;%s;W%02dH%02d;ser00000000000000%d;icc0000000000000000000%d)";

class CSK3StdProfile {
public:
    CSK3StdProfile();
    virtual ~CSK3StdProfile();
    CSK3StdProfile(const CSK3StdProfile&) = delete;
    CSK3StdProfile& operator=(const CSK3StdProfile&) = delete;

    // The registry wrapper; the first call selects "Software\<user section>".
    CSK3SettingsFile& GetSettingsFile() const;

    virtual std::string GetInternalName() = 0;
    virtual std::string GetInstallFolder() = 0;
    virtual std::string GetReservedName() = 0;
    virtual std::string GetRegistryUserSection() = 0;
    virtual std::string GetApplicationTitle() = 0;
    virtual std::string GetApplicationVersionTitle() = 0;

protected:
    // A write the registry store refused; the wrapper has failed it already.
    virtual void OnStoreWriteFailed() {}

private:
    class CStoreFile : public CSK3SettingsFile {
    public:
        explicit CStoreFile(CSK3StdProfile& owner) : m_Owner(owner) {}

    protected:
        void OnWriteFailed() override;

    private:
        CSK3StdProfile& m_Owner;
    };

    mutable CStoreFile m_SettingsFile{*this};
    mutable bool m_bKeySelected = false;
};

class CSK3StdSettings : public CSK3StdProfile {
public:
    CSK3StdSettings();
    ~CSK3StdSettings() override;

    // ---- the six of the profile ----
    std::string GetInternalName() override;
    std::string GetInstallFolder() override;
    std::string GetReservedName() override { return {}; }
    std::string GetRegistryUserSection() override;
    std::string GetApplicationTitle() override;
    std::string GetApplicationVersionTitle() override;

    // ---- virtual operations ----
    virtual std::string GetDefault(std::string_view name, std::string_view builtin);
    virtual std::string ExpandText(std::string_view text);
    virtual std::string ExpandPath(std::string_view text);
    // The skin's kernel (and, with its preferences, the display-image flag,
    // font sizes and user agent) become the kept values; nothing is stored yet.
    virtual void TakeOverSkin(const CSK3StdSkin& skin, bool withPreferences);
    virtual bool LoadSettings();
    virtual bool SaveSettings();
    virtual bool ReadSystemNetwork();
    virtual std::string GetBrowserWindowTitle();
    virtual std::string GetMessageBoxTitle();
    virtual std::string GetWhoAreYouEntry();
    virtual void InitDefaults();
    virtual void ReplaceText(std::string& text, size_t position, std::string_view macro, std::string_view value);
    virtual void ReplacePath(std::string& text, size_t position, std::string_view macro, std::string_view folder);
    virtual void ParseProxyServerText(std::string_view text);
    virtual void FillMissingNetworkKeys();
    virtual void WriteSystemDNS();
    virtual void WriteSystemProxy();

    std::string CombinePageText(std::string_view text, size_t position, std::string_view macro, std::string_view value);

    // ---- kept values ----
    [[nodiscard]] std::string GetHomePageURL() const { return homePageURL; }
    [[nodiscard]] std::string GetCertificateFolder() const { return certificateFolder; }
    [[nodiscard]] std::string GetSkinName() const { return skinName; }
    [[nodiscard]] std::string GetKernelName() const { return kernelName; }
    [[nodiscard]] std::string GetUserAgent() const { return userAgent; }
    [[nodiscard]] std::string GetProxyHost() const { return proxyHost; }
    [[nodiscard]] std::string GetNoProxyFor() const { return noProxyFor; }
    [[nodiscard]] std::string GetPrimaryDNS() const { return primaryDNS; }
    [[nodiscard]] std::string GetSecondaryDNS() const { return secondaryDNS; }
    void SetHomePageURL(std::string_view value);
    void SetKernelName(std::string_view value);
    void SetUserAgent(std::string_view value);
    void SetProxyHost(std::string_view value);
    void SetNoProxyFor(std::string_view value);
    void SetPrimaryDNS(std::string_view value);
    void SetSecondaryDNS(std::string_view value);
    // Font size n (1 to 7): 0 or less stores 1, 100 or more stores 99.
    void SetFontSize(int n, int32_t value);
    [[nodiscard]] int32_t GetFontSize(int n) const { return n >= 1 && n <= 7 ? fontSizes[n - 1] : 0; }
    void SetCurrentPageTitle(std::string_view value) { currentPageTitle = std::string(value); }
    void SetCurrentPageURL(std::string_view value) { currentPageURL = std::string(value); }

    std::string homePageURL;
    std::string certificateFolder;
    std::string skinName;
    std::string kernelName = kBuiltinKernelName;
    int32_t kernelVersion = kBuiltinKernelVersion;
    int32_t menuBarVisible = 1;
    int32_t toolBarVisible = 0;
    int32_t urlBarVisible = 1;
    int32_t statusBarVisible = 0;
    int32_t displayImages = 1;
    int32_t fontSizes[7] = {16, 16, 16, 20, 24, 24, 24};
    std::string userAgent;
    int32_t useProxy = 0;
    std::string proxyHost;
    std::string noProxyFor;
    int32_t proxyHTTPPort = 8080;
    int32_t proxyHTTPSPort = 8080;
    int32_t useHTTP11OverProxy = 0;
    std::string primaryDNS;
    std::string secondaryDNS;
    int32_t restartRequest = 0;
    int32_t installationMissing = 0;
    // The desktop's network values (ReadSystemNetwork).
    std::string systemPrimaryDNS;
    std::string systemSecondaryDNS;
    int32_t systemProxyEnabled = 0;
    std::string systemHTTPProxyHost;
    std::string systemHTTPSProxyHost;
    int32_t systemHTTPProxyPort = 8080;
    int32_t systemHTTPSProxyPort = 8080;
    std::string systemProxyBypass;
    std::string currentPageTitle;
    std::string currentPageURL;
    int32_t defaultBitRate = 0;
    std::string defaultDownloadFolder;
    std::string defaultOpenFileFolder;
    std::string defaultImageFolder;
    std::string defaultLogFolder;
    int32_t defaultLogNewLine = 1;
    int32_t defaultLogTime = 0;
    int32_t reportMissingInstallation = 1;

    // ---- keyed accessors ----
#define SK3_DECLARE_INT_KEY(name, section, def) \
    [[nodiscard]] int32_t Get##name();          \
    bool Set##name(int32_t value);
    SK3_SETTINGS_INT_KEYS(SK3_DECLARE_INT_KEY)
    SK3_SETTINGS_FLAG_KEYS(SK3_DECLARE_INT_KEY)
#undef SK3_DECLARE_INT_KEY
#define SK3_DECLARE_CLOCK_KEY(name, field) \
    [[nodiscard]] int32_t Get##name();     \
    bool Set##name(int32_t value);
    SK3_SETTINGS_CLOCK_KEYS(SK3_DECLARE_CLOCK_KEY)
#undef SK3_DECLARE_CLOCK_KEY

    // The display font size; a stored size below 2 (which the screen size
    // in characters would divide by) reads as the default 20.
    [[nodiscard]] int32_t GetDispFontSize();
    bool SetDispFontSize(int32_t value);
    // "FlashFont" and "FlashNum" answer 1 without reading while "SimulationMode" is below 4.
    [[nodiscard]] int32_t GetFlashFont();
    bool SetFlashFont(int32_t value);
    [[nodiscard]] int32_t GetFlashNum();
    bool SetFlashNum(int32_t value);
    // Also sets "StandByFlash": 1 for mode 2, else 0.
    [[nodiscard]] int32_t GetFlashDispMode();
    bool SetFlashDispMode(int32_t value);
    [[nodiscard]] CSize GetDispCharSize();
    bool SetDispCharSize(CSize value);
    [[nodiscard]] CSize GetDispDotSize();
    bool SetDispDotSize(CSize value);
    [[nodiscard]] std::string GetDispTemplateName();
    bool SetDispTemplateName(std::string_view value);
    [[nodiscard]] int32_t GetSelectDispTemplateIndex();
    bool SetSelectDispTemplateIndex(int32_t value);
    [[nodiscard]] std::string GetGpsLocationData();
    bool SetGpsLocationData(std::string_view value);
    [[nodiscard]] std::string GetMyProfileData();
    bool SetMyProfileData(std::string_view value);
    [[nodiscard]] std::string GetDownloadPath();
    bool SetDownloadPath(std::string_view value);
    [[nodiscard]] std::string GetOpenFilePath();
    bool SetOpenFilePath(std::string_view value);
    [[nodiscard]] std::string GetImageFilePath();
    bool SetImageFilePath(std::string_view value);
    [[nodiscard]] std::string GetLogFilePath();
    bool SetLogFilePath(std::string_view value);
    [[nodiscard]] bool GetUseSystemDNS();
    bool SetUseSystemDNS(bool value);
    [[nodiscard]] bool GetUseSystemProxy();
    bool SetUseSystemProxy(bool value);
    [[nodiscard]] bool HasSkinName();
    [[nodiscard]] CRect GetWinRect(const CRect& def);
    bool SetWinRect(const CRect& value);
    // The floating browser window's place for a skin; a negative coordinate stores (0, 0).
    [[nodiscard]] CPoint GetBrowserPos(std::string_view skin);
    bool SetBrowserPos(std::string_view skin, CPoint value);
    [[nodiscard]] CRect GetLogRect(int window, const CRect& def);
    bool SetLogRect(int window, const CRect& value);
    [[nodiscard]] int32_t GetLogNewLine(int window);
    bool SetLogNewLine(int window, int32_t value);
    [[nodiscard]] int32_t GetLogTime(int window);
    bool SetLogTime(int window, int32_t value);
    [[nodiscard]] int32_t GetButtonRangeColor();
    [[nodiscard]] std::string GetDefaultHomePageURL();
    [[nodiscard]] std::string GetBookmarkName();
    [[nodiscard]] std::string GetBookmarkPath();
    // The typed-URL history ("InputURL"): at most 10 are written.
    void ReadInputURLs(plat::ui::StringList& list);
    void WriteInputURLs(const plat::ui::StringList& list);
    // The communication-speed values ("Overload").
    [[nodiscard]] std::string GetOverloadAddress();
    bool SetOverloadAddress(std::string_view value);
    [[nodiscard]] int32_t GetOverloadCount();
    bool SetOverloadCount(int32_t value);
    [[nodiscard]] std::string GetOverloadAddressAt(int32_t index);
    bool SetOverloadAddressAt(int32_t index, std::string_view value);
    [[nodiscard]] int32_t GetBitRate();
    bool SetBitRate(int32_t value);

    // Values without a key.
    [[nodiscard]] std::string GetHostsFilePath();
    [[nodiscard]] std::string GetUserDataFolder();
    [[nodiscard]] std::string GetTemplateFileName() const { return "Template.dat"; }

    // The name of log window n's key: the name itself for 1, else name and n.
    [[nodiscard]] static std::string MakeIndexedKey(std::string_view name, int window);

    // Exchanges a dotted-quad text with an address control's four fields:
    // empty clears it; missing parts are 0, parts outside 0 to 255 the
    // nearer end.
    struct IPAddressControl {
        bool blank = true;
        uint8_t fields[4] = {};
    };
    static void SetIPAddressText(std::string_view text, IPAddressControl& control);
    [[nodiscard]] static std::string GetIPAddressText(const IPAddressControl& control);

protected:
    // The program file whose version resource the macros read.
    [[nodiscard]] virtual std::string GetProgramFilePath();
    [[nodiscard]] std::string GetProgramFolder();
    // The per-key defaults that another layer gives.
    [[nodiscard]] virtual std::string DefaultDispTemplateName() { return {}; }
    [[nodiscard]] virtual int32_t DefaultTemplateIndex() { return -1; }
    [[nodiscard]] virtual std::string DefaultGpsLocationData() { return {}; }
    [[nodiscard]] virtual std::string DefaultMyProfileData() { return {}; }
    // A store that stops taking writes during the run (its disk full, its
    // file replaced) loses the run's changes as one that refused them from
    // the start does: the user is told the same.
    // The start's own writes (the desktop's network values) wait for
    // LoadSettings, which tells what the store cannot keep.
    void OnStoreWriteFailed() override
    {
        if (m_bLoaded)
            TellUnkeptStore();
    }

private:
    // Once a run: the store does not keep what is written to it, and the
    // user is told which file to make writable.
    void TellUnkeptStore();
    bool m_bUnkeptTold = false;
    bool m_bLoaded = false;
    int32_t ReadInt(std::string_view section, std::string_view key, int32_t def);
    bool WriteInt(std::string_view section, std::string_view key, int32_t value);
    int32_t ReadFlag(std::string_view section, std::string_view key, int32_t def);
    bool WriteFlag(std::string_view section, std::string_view key, int32_t value);
    std::string ReadText(std::string_view section, std::string_view key, std::string_view def);
    bool WriteText(std::string_view section, std::string_view key, std::string_view value);
    [[nodiscard]] std::string MacroValue(size_t macro, std::string_view text, size_t position);
    [[nodiscard]] std::string TitleFrom(std::string_view defaultName, std::string_view builtin, uint32_t stringId);
};

class CSK3CNTSettings : public CSK3StdSettings {
public:
    CSK3CNTSettings();
    ~CSK3CNTSettings() override;

    void InitDefaults() override;

    // ---- the simulation modes ----
    void LoadSimulationModes();
    void AddSimulationMode(int32_t number, std::string_view name, std::string_view kernel, int32_t version,
                           std::string_view userAgentTemplate);
    void ClearSimulationModes() { simulationModes.clear(); }
    [[nodiscard]] int32_t GetSimulationModeCount() const { return static_cast<int32_t>(simulationModes.size()); }
    [[nodiscard]] int32_t GetSimulationModeNumber(int32_t index) const;
    [[nodiscard]] std::string GetSimulationModeName(int32_t index) const;
    [[nodiscard]] int32_t FindSimulationModeIndex();
    [[nodiscard]] int32_t GetCurrentSimulationModeNumber();
    [[nodiscard]] std::string GetCurrentSimulationModeName();
    [[nodiscard]] std::string GetCurrentKernelName();
    [[nodiscard]] int32_t GetCurrentKernelVersion();
    [[nodiscard]] std::string GetCurrentUserAgentTemplate();

    // ---- the Flash display modes ----
    void LoadFlashModes();
    void AddFlashMode(int32_t id, std::string_view name);
    void ClearFlashModes() { flashModes.clear(); }
    [[nodiscard]] int32_t GetFlashModeCount() const { return static_cast<int32_t>(flashModes.size()); }
    [[nodiscard]] int32_t GetFlashModeId(int32_t index) const;
    [[nodiscard]] std::string GetFlashModeName(int32_t index) const;

    std::string defaultDispTemplateName;
    std::vector<std::unique_ptr<SimulationModeEntry>> simulationModes;
    std::string defaultGpsLocationData;
    std::string defaultMyProfileData;
    std::vector<std::unique_ptr<FlashModeEntry>> flashModes;
    int32_t defaultTemplateIndex = -1;

protected:
    std::string DefaultDispTemplateName() override { return defaultDispTemplateName; }
    int32_t DefaultTemplateIndex() override { return defaultTemplateIndex; }
    std::string DefaultGpsLocationData() override { return defaultGpsLocationData; }
    std::string DefaultMyProfileData() override { return defaultMyProfileData; }

private:
    [[nodiscard]] const SimulationModeEntry* ModeAt(int32_t index) const;
    [[nodiscard]] const SimulationModeEntry* CurrentMode();
};

// The program's one settings object (nullptr before the application made it).
[[nodiscard]] CSK3CNTSettings* GetSettings();
// The application registers its object here (and clears it when it deletes it).
void SetSettingsObject(CSK3CNTSettings* settings);

// The handset's default display ("DispDotSize") in simulation mode `mode`.
[[nodiscard]] CSize DefaultDisplaySize(int32_t mode);
// The font size ("DispFontSize") of the default display.
inline constexpr int32_t kDefaultDisplayFontSize = 20;

}  // namespace sk3
