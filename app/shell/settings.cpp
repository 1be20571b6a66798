// The settings object: kept values, their load and save, titles and the installation folder.
#include "app/shell/settings.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/dialogs/folders.h"
#include "app/shell/message_boxes.h"
#include "app/shell/skin.h"
#include "app/shell/strings.h"
#include "common/mbtext.h"
#include "common/version_info.h"
#include "platform/com/ansi.h"
#include "platform/sys/path.h"
#include "platform/ui/document.h"

namespace sk3 {

namespace {

// Keeps the program's settings in memory and carries them between a per-user store and the rest of
// the program. The profile layer opens the store and picks its key on first access; the settings
// layer above it sets defaults, feeds in the desktop's network values, and loads and saves the
// kept keys through one shared key list. Destructors save, so changes reach the store at the end
// of an object's life without a separate call. Titles and folders are not stored but worked out on
// request from named defaults, string resources and placeholders. The program-wide pointer here
// does not own the object it names.
CSK3CNTSettings* gSettings = nullptr;

constexpr char kArrangement[] = "Arrangement";

// Named defaults and their built-in values.
constexpr char kUserSectionName[] = "defBascRegistryUserSection";
constexpr char kUserSectionBuiltin[] = "QarTalvex\\KobiII";
constexpr char kInstallSectionName[] = "defBascRegistryInstallSection";
constexpr char kInstallKeyName[] = "defBascRegistryInstallKey";
constexpr char kInstallKeyBuiltin[] = "Path";
constexpr char kApplicationTitleName[] = "defBascApplicationTitle";
constexpr char kBrowserTitleName[] = "defBascBrowserWindowTitle";
constexpr char kMessageBoxTitleName[] = "defBascMessageBoxTitle";
constexpr char kWhoAreYouName[] = "defBascWhoAreTouEntry";
constexpr char kWhoAreYouBuiltin[] = "QarTalvex nx-HTML Simulator v&ver2&";

constexpr char kHomePageKey[] = "ArngHomePageURL";
// Doubles as the stored value: the load expands it and the save puts it back, so both must use
// this same constant.
constexpr char kHomePageTemplate[] = "file:///&Install&\\TopMenu\\index.html";

// Brings any nonzero value to 1, so -1 and 5 both become 1 and flags can be compared directly.
int32_t Flag(int32_t value) { return value != 0 ? 1 : 0; }
int32_t Clamp(int32_t value, int32_t low, int32_t high) { return std::clamp(value, low, high); }

// How each kind of kept value is read and written (settings_keys.h).
void LoadString(const CSK3SettingsFile& f, const char* section, const char* key, std::string& value)
{
    // The member's present value goes in as the fallback, so defaults must be set before loading.
    // The other loaders work the same way.
    value = f.GetString(section, key, value);
}
void LoadFlag(const CSK3SettingsFile& f, const char* section, const char* key, int32_t& value)
{
    value = Flag(f.GetFlag(section, key, value));
}
void LoadPort(const CSK3SettingsFile& f, const char* section, const char* key, int32_t& value)
{
    // A stored 0 becomes 1 and 70000 becomes 65535, so the member always holds a usable port
    // number after a load.
    value = Clamp(f.GetInt(section, key, value), 1, 65535);
}
template <size_t N>
void LoadFontSizes(const CSK3SettingsFile& f, const char* section, const char* key, int32_t (&sizes)[N])
{
    // Key names count from 1 while the array counts from 0: sizes[0] is read from the key ending
    // in "1". The save below uses the same numbering.
    for (size_t i = 0; i < N; ++i)
        sizes[i] = Clamp(f.GetInt(section, key + std::to_string(i + 1), sizes[i]), 1, 99);
}
bool SaveString(CSK3SettingsFile& f, const char* section, const char* key, const std::string& value)
{
    return f.SetString(section, key, value);
}
bool SaveFlag(CSK3SettingsFile& f, const char* section, const char* key, int32_t value)
{
    return f.SetFlag(section, key, value);
}
bool SavePort(CSK3SettingsFile& f, const char* section, const char* key, int32_t value)
{
    return f.SetInt(section, key, value);
}
template <size_t N>
bool SaveFontSizes(CSK3SettingsFile& f, const char* section, const char* key, const int32_t (&sizes)[N])
{
    bool written = true;
    for (size_t i = 0; i < N; ++i)
        written = f.SetInt(section, key + std::to_string(i + 1), sizes[i]);
    return written;
}

std::string Trimmed(std::string_view value)
{
    std::string text(value);
    return mbtext::StrTrim(text);
}

}  // namespace

CSK3CNTSettings* GetSettings() { return gSettings; }
// Only stores the pointer. Whoever registers an object must pass nullptr before destroying it, or
// GetSettings would hand out a dangling pointer.
void SetSettingsObject(CSK3CNTSettings* settings) { gSettings = settings; }

// ---- CSK3StdProfile ------------------------------------------------------------------------

CSK3StdProfile::CSK3StdProfile() { m_SettingsFile.OpenRegistry(HKEY_CURRENT_USER); }

CSK3StdProfile::~CSK3StdProfile() { m_SettingsFile.Close(); }

void CSK3StdProfile::CStoreFile::OnWriteFailed()
{
    // The base handling comes first, so the store has finished its own reaction when the owner is
    // told.
    CSK3SettingsFile::OnWriteFailed();
    m_Owner.OnStoreWriteFailed();
}

CSK3SettingsFile& CSK3StdProfile::GetSettingsFile() const
{
    // The section name comes from a virtual function, and a call from the profile's constructor
    // could not reach a derived class's version.
    if (!m_bKeySelected) {
        // Chosen on the first access, so that a derived class's section counts.
        m_bKeySelected = true;
        // The flag is already set here, so a nested call made while the section name is worked out
        // does not start the selection again. The cast is needed because that function is not
        // const.
        auto* self = const_cast<CSK3StdProfile*>(this);
        m_SettingsFile.SelectRoot(mbtext::JoinPath("Software", self->GetRegistryUserSection()));
    }
    return m_SettingsFile;
}

// ---- CSK3StdSettings: life --------------------------------------------------------------------

CSK3StdSettings::CSK3StdSettings()
{
    // Runs this class's version only; a derived object's overrides are not reachable yet.
    // CSK3CNTSettings calls its own version afterwards, which is how its bit rate of 384000
    // replaces the 0 set here.
    CSK3StdSettings::InitDefaults();
    // The desktop's network settings feed the preference keys at every start.
    // When they cannot be read, the stored DNS and proxy values are kept.
    const bool desktopRead = ReadSystemNetwork();
    // Needs both a successful read and the user's choice to follow the system. DNS and proxy are
    // decided separately, so one can follow the desktop while the other keeps its stored values.
    if (desktopRead && GetUseSystemDNS())
        WriteSystemDNS();
    if (desktopRead && GetUseSystemProxy())
        WriteSystemProxy();
    FillMissingNetworkKeys();
}

// Runs after a derived destructor, when only this class's members are left. A CSK3CNTSettings
// object has therefore already saved once by itself.
CSK3StdSettings::~CSK3StdSettings() { SaveSettings(); }

void CSK3StdSettings::InitDefaults()
{
    defaultBitRate = 0;
    const std::string documents = GetMyDocumentsFolder();
    defaultDownloadFolder = documents;
    defaultOpenFileFolder = documents;
    defaultImageFolder = documents;
    defaultLogFolder = documents;
    defaultLogNewLine = 1;
    reportMissingInstallation = 1;
    defaultLogTime = 0;
}

// ---- CSK3StdSettings: kept values ---------------------------------------------------------

bool CSK3StdSettings::LoadSettings()
{
    CSK3SettingsFile& f = GetSettingsFile();
    // Otherwise the user would find every setting back at its default without a word why.
    if (f.WasDamaged())
        SK3CaptionBox(nullptr, LoadResString(ids::kSettingsUnreadable), SK3MessageBoxTitle(), 0x30);
    // The start has written to the store already (the desktop's network
    // values); otherwise every change of this run would be lost unseen.
    m_bLoaded = true;
    // Called after the loaded flag is set and before the values are read, so the user hears of an
    // unwritable store at the start of the run.
    TellUnkeptStore();
    // The installation's own page is kept as its template, so that each
    // build or install that reads the settings opens its own copy.
    homePageURL = f.GetString(kArrangement, kHomePageKey, kHomePageTemplate);
    // Only an exact match with the template is expanded; an address the user entered stays as it
    // is.
    if (homePageURL == kHomePageTemplate)
        homePageURL = ExpandPath(kHomePageTemplate);
// The key list names a kind for each member, and the macro pastes it into a function name: kind
// Port becomes LoadPort(f, section, key, member). A new kind needs both a Load and a Save function
// with matching names.
#define SK3_LOAD_KEPT(kind, member, section, key) Load##kind(f, section, key, member);
    SK3_SETTINGS_KEPT_KEYS(SK3_LOAD_KEPT)
#undef SK3_LOAD_KEPT
    return true;
}

void CSK3StdSettings::TellUnkeptStore()
{
    // The notice appears at most once for each settings object, however many writes fail.
    if (m_bUnkeptTold)
        return;
    // An empty path means there is nothing to report, and the flag stays clear so that a later
    // failure can still be told.
    const std::string unkept = GetSettingsFile().UnkeptStorePath();
    if (unkept.empty())
        return;
    // Told before the box opens: writes made while it is up fail alike.
    m_bUnkeptTold = true;
    // The title is this object's own: at the end of the run it is no longer the program's settings.
    SK3CaptionBox(nullptr, LoadResString(ids::kSettingsNotWritable) + "\n\n" + plat::Utf8ToAnsiLossy(unkept),
                  GetMessageBoxTitle(), 0x30);
}

bool CSK3StdSettings::SaveSettings()
{
    CSK3SettingsFile& f = GetSettingsFile();
    // The reverse of the load: a page equal to the expanded template is stored as the template,
    // anything else as entered.
    f.SetString(kArrangement, kHomePageKey,
                homePageURL == ExpandPath(kHomePageTemplate) ? std::string(kHomePageTemplate) : homePageURL);
    // What the last write gave is what the save reports.
    bool written = true;
#define SK3_SAVE_KEPT(kind, member, section, key) written = Save##kind(f, section, key, member);
    SK3_SETTINGS_KEPT_KEYS(SK3_SAVE_KEPT)
#undef SK3_SAVE_KEPT
    return written;
}

void CSK3StdSettings::SetHomePageURL(std::string_view value) { homePageURL = Trimmed(value); }
void CSK3StdSettings::SetKernelName(std::string_view value) { kernelName = Trimmed(value); }
void CSK3StdSettings::SetUserAgent(std::string_view value) { userAgent = Trimmed(value); }
void CSK3StdSettings::SetProxyHost(std::string_view value) { proxyHost = Trimmed(value); }
void CSK3StdSettings::SetNoProxyFor(std::string_view value) { noProxyFor = Trimmed(value); }
void CSK3StdSettings::SetPrimaryDNS(std::string_view value) { primaryDNS = Trimmed(value); }
void CSK3StdSettings::SetSecondaryDNS(std::string_view value) { secondaryDNS = Trimmed(value); }

void CSK3StdSettings::SetFontSize(int n, int32_t value)
{
    // Sizes are numbered 1 to 7, so n = 1 sets fontSizes[0]. Another n is ignored, while a value
    // out of range is pulled in: 0 becomes 1 and 120 becomes 99.
    if (n >= 1 && n <= 7)
        fontSizes[n - 1] = Clamp(value, 1, 99);
}

// The kernel name and version are always taken from the skin. Images, font sizes and user agent
// replace the user's own values only when withPreferences is set.
void CSK3StdSettings::TakeOverSkin(const CSK3StdSkin& skin, bool withPreferences)
{
    SetKernelName(skin.GetKernelName());
    kernelVersion = skin.GetKernelVersion();
    if (!withPreferences)
        return;
    displayImages = Flag(skin.GetPrefDisplayImage());
    const int32_t sizes[7] = {skin.GetPrefFontSize1(), skin.GetPrefFontSize2(), skin.GetPrefFontSize3(),
                              skin.GetPrefFontSize4(), skin.GetPrefFontSize5(), skin.GetPrefFontSize6(),
                              skin.GetPrefFontSize7()};
    for (int i = 0; i < 7; ++i)
        fontSizes[i] = Clamp(sizes[i], 1, 99);
    // Goes through the setter so that the skin's text is trimmed like typed input.
    SetUserAgent(skin.GetPrefUserAgent());
}

// ---- CSK3StdSettings: titles and folders -----------------------------------------------------

std::string CSK3StdSettings::GetDefault(std::string_view, std::string_view builtin) { return std::string(builtin); }

std::string CSK3StdSettings::GetProgramFilePath()
{
    // The application object's path is preferred, but there may be no such object yet, or its path
    // may be empty.
    if (const plat::ui::Application* app = plat::ui::Application::Get(); app && !app->ProgramPath().empty())
        return app->ProgramPath();
    std::error_code ec;
    // On Linux this link names the running executable. The error_code form reports a failed read
    // through ec instead of throwing, and the result is then an empty path.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : plat::SystemPathFromNative(self.string()).value_or("");
}

std::string CSK3StdSettings::GetProgramFolder() { return mbtext::GetFolderPart(GetProgramFilePath()); }

std::string CSK3StdSettings::GetInternalName()
{
    return CSK3FileVersionInfo(GetProgramFilePath().c_str()).GetInternalName();
}

std::string CSK3StdSettings::GetRegistryUserSection() { return ExpandText(GetDefault(kUserSectionName, kUserSectionBuiltin)); }

std::string CSK3StdSettings::GetInstallFolder()
{
    // A failed search is remembered, so later calls skip the machine store and go straight to the
    // program's folder.
    if (installationMissing)
        return GetProgramFolder();
    // Without a section name there is nothing to look up. This case falls back quietly: it neither
    // warns nor marks the installation as missing.
    const std::string section = ExpandText(GetDefault(kInstallSectionName, ""));
    if (section.empty())
        return GetProgramFolder();
    {
        // Lives only in this inner block, so the machine store is released before the warning box
        // can open.
        CSK3SettingsFile machine;
        if (machine.OpenRegistry(HKEY_LOCAL_MACHINE)) {
            // The section is split at its last part: for "A\B" the root becomes "SOFTWARE\A" and
            // "B" is the section searched for the key.
            machine.SelectRoot(mbtext::JoinPath("SOFTWARE", mbtext::GetFolderPart(section)));
            const std::string key = GetDefault(kInstallKeyName, kInstallKeyBuiltin);
            const std::string name = mbtext::GetFileName(section);
            if (machine.HasString(name, key))
                return machine.GetString(name, key, "");
        }
    }
    // Set before the box opens. The box asks this object for its title, and a call back into this
    // function during that time ends at the first test instead of searching and warning again.
    installationMissing = 1;
    if (reportMissingInstallation) {
        // Cleared before the box is shown, so the warning is given once until InitDefaults sets it
        // again.
        reportMissingInstallation = 0;
        SK3WarningBox(nullptr, ids::kNoInstallation);
    }
    return GetProgramFolder();
}

std::string CSK3StdSettings::TitleFrom(std::string_view defaultName, std::string_view builtin, uint32_t stringId)
{
    // A named default wins and the string table is asked only when it is empty. Placeholders are
    // expanded last, so they work in a text from either source.
    std::string title = GetDefault(defaultName, builtin);
    if (title.empty() && stringId != 0)
        title = LoadResString(stringId);
    return ExpandText(title);
}

std::string CSK3StdSettings::GetApplicationTitle() { return TitleFrom(kApplicationTitleName, "", ids::kApplicationTitle); }
std::string CSK3StdSettings::GetBrowserWindowTitle() { return TitleFrom(kBrowserTitleName, "", ids::kBrowserWindowTitle); }
std::string CSK3StdSettings::GetMessageBoxTitle() { return TitleFrom(kMessageBoxTitleName, "", ids::kMessageBoxTitle); }
// The id 0 means there is no string resource to fall back on; the built-in text takes that role.
std::string CSK3StdSettings::GetWhoAreYouEntry() { return TitleFrom(kWhoAreYouName, kWhoAreYouBuiltin, 0); }

std::string CSK3StdSettings::GetApplicationVersionTitle()
{
    // Joins the title and the short file version, so "Title" and "1.2" give "Title v1.2".
    return GetApplicationTitle() + " v" + CSK3FileVersionInfo(GetProgramFilePath().c_str()).GetFileVersionShortText();
}

std::string CSK3StdSettings::GetHostsFilePath() { return ExpandPath("&System&drivers\\etc\\hosts"); }
std::string CSK3StdSettings::GetUserDataFolder() { return ExpandPath("&ApplicationData&QarTalvex\\KobiVersions"); }

// ---- CSK3CNTSettings ----------------------------------------------------------------------------

CSK3CNTSettings::CSK3CNTSettings() { CSK3CNTSettings::InitDefaults(); }

CSK3CNTSettings::~CSK3CNTSettings()
{
    // Both lists are emptied before the save, so SaveSettings must not count on their entries
    // here.
    simulationModes.clear();
    flashModes.clear();
    // The call reaches this class's members while they still exist; the base destructor that
    // follows can only save the base part.
    SaveSettings();
}

// Sets just these two values. The folders and the log defaults come from the base class's version,
// which the base constructor has already run.
void CSK3CNTSettings::InitDefaults()
{
    defaultBitRate = 384000;
    defaultTemplateIndex = -1;
}

// VGA from mode 8 on, else QVGA.
CSize DefaultDisplaySize(int32_t mode) { return mode >= 8 ? CSize{480, 640} : CSize{240, 320}; }

}  // namespace sk3
