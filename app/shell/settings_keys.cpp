// The settings keys read and written straight through, and the simulation-mode and Flash-mode lists.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "common/mbtext.h"
#include "platform/sys/path.h"

namespace sk3 {

namespace {

constexpr char kSystem[] = "System";
constexpr char kArrangement[] = "Arrangement";
constexpr char kInputURL[] = "InputURL";
constexpr char kOverload[] = "Overload";
// Bounds both directions of the InputURL list: WriteInputURLs stores at most this many, and
// ReadInputURLs cuts a larger stored count down to it, so the keys in use run from Address0 to
// Address9.
constexpr int32_t kMaxInputURLs = 10;

namespace key {
// The name in the table is also the text in the store: the row X(DispFontSize) becomes
// key::DispFontSize with the value "DispFontSize". Renaming a row therefore changes the stored
// key, and values saved under the old name are no longer found.
#define SK3_KEY_TEXT(name) constexpr char name[] = #name;
SK3_SETTINGS_OWN_RULE_KEYS(SK3_KEY_TEXT)
#undef SK3_KEY_TEXT
}  // namespace key

// localtime_r fills a struct of the caller's own rather than the C library's shared one. The clock
// getters pass a field of the result as their default, so it runs on each of their calls, even
// when the key is stored.
std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm fields{};
    localtime_r(&now, &fields);
    return fields;
}

}  // namespace

// ---- typed reads and writes ---------------------------------------------------------------

int32_t CSK3StdSettings::ReadInt(std::string_view s, std::string_view k, int32_t def) { return GetSettingsFile().GetInt(s, k, def); }
bool CSK3StdSettings::WriteInt(std::string_view s, std::string_view k, int32_t v) { return GetSettingsFile().SetInt(s, k, v); }
int32_t CSK3StdSettings::ReadFlag(std::string_view s, std::string_view k, int32_t def) { return GetSettingsFile().GetFlag(s, k, def); }
bool CSK3StdSettings::WriteFlag(std::string_view s, std::string_view k, int32_t v) { return GetSettingsFile().SetFlag(s, k, v); }
std::string CSK3StdSettings::ReadText(std::string_view s, std::string_view k, std::string_view def)
{
    return GetSettingsFile().GetString(s, k, def);
}
bool CSK3StdSettings::WriteText(std::string_view s, std::string_view k, std::string_view v)
{
    return GetSettingsFile().SetString(s, k, v);
}

// One row gives a getter and a setter whose key is the row's name as text. X(SER, "System", 0)
// makes GetSER() and SetSER() on the key "SER", and the row GetMovie makes GetGetMovie() and
// SetGetMovie(). The default is given on reading and is not written to the store.
#define SK3_DEFINE_INT_KEY(name, section, def)                                                      \
    int32_t CSK3StdSettings::Get##name() { return ReadInt(section, #name, def); }                   \
    bool CSK3StdSettings::Set##name(int32_t value) { return WriteInt(section, #name, value); }
SK3_SETTINGS_INT_KEYS(SK3_DEFINE_INT_KEY)
#undef SK3_DEFINE_INT_KEY

#define SK3_DEFINE_FLAG_KEY(name, section, def)                                                     \
    int32_t CSK3StdSettings::Get##name() { return ReadFlag(section, #name, def); }                  \
    bool CSK3StdSettings::Set##name(int32_t value) { return WriteFlag(section, #name, value); }
SK3_SETTINGS_FLAG_KEYS(SK3_DEFINE_FLAG_KEY)
#undef SK3_DEFINE_FLAG_KEY

#define SK3_DEFINE_CLOCK_KEY(name, field)                                                           \
    int32_t CSK3StdSettings::Get##name() { return ReadInt(kSystem, #name, LocalNow().field); }      \
    bool CSK3StdSettings::Set##name(int32_t value) { return WriteInt(kSystem, #name, value); }
SK3_SETTINGS_CLOCK_KEYS(SK3_DEFINE_CLOCK_KEY)
#undef SK3_DEFINE_CLOCK_KEY

int32_t CSK3StdSettings::GetDispFontSize()
{
    const int32_t size = ReadInt(kSystem, key::DispFontSize, 20);
    // The check sits on the read because the setter stores any number: a kept 1, 0 or -5 comes
    // back as 20, while 2 is returned as it is. There is no upper limit here.
    return size < 2 ? 20 : size;
}
bool CSK3StdSettings::SetDispFontSize(int32_t value) { return WriteInt(kSystem, key::DispFontSize, value); }

// Below simulation mode 4 the answer is 1 whatever the store holds. A value set meanwhile is still
// written and shows once the mode is 4 or more. As the mode defaults to 1, a new store answers 1,
// not the 0 given as default here.
int32_t CSK3StdSettings::GetFlashFont() { return GetSimulationMode() < 4 ? 1 : ReadFlag(kSystem, key::FlashFont, 0); }
bool CSK3StdSettings::SetFlashFont(int32_t value) { return WriteFlag(kSystem, key::FlashFont, value); }
// Follows the same mode rule as GetFlashFont: the stored number, or the default 2, counts only
// from mode 4 on.
int32_t CSK3StdSettings::GetFlashNum() { return GetSimulationMode() < 4 ? 1 : ReadInt(kSystem, key::FlashNum, 2); }
bool CSK3StdSettings::SetFlashNum(int32_t value) { return WriteInt(kSystem, key::FlashNum, value); }
int32_t CSK3StdSettings::GetFlashDispMode() { return ReadInt(kSystem, key::FlashDispMode, 1); }

// Keeps the StandByFlash flag in step with the mode: 2 turns it on, any other value turns it off,
// so a flag set by hand lasts only until the next call. The result tells of the mode's write
// alone.
bool CSK3StdSettings::SetFlashDispMode(int32_t value)
{
    const bool written = WriteInt(kSystem, key::FlashDispMode, value);
    SetStandByFlash(value == 2 ? 1 : 0);
    return written;
}

CSize CSK3StdSettings::GetDispCharSize() { return GetSettingsFile().GetSize(kSystem, key::DispCharSize, {12, 16}); }
bool CSK3StdSettings::SetDispCharSize(CSize v) { return GetSettingsFile().SetSize(kSystem, key::DispCharSize, v.cx, v.cy); }
CSize CSK3StdSettings::GetDispDotSize() { return GetSettingsFile().GetSize(kSystem, key::DispDotSize, {480, 640}); }
bool CSK3StdSettings::SetDispDotSize(CSize v) { return GetSettingsFile().SetSize(kSystem, key::DispDotSize, v.cx, v.cy); }

std::string CSK3StdSettings::GetDispTemplateName() { return ReadText(kSystem, key::DispTemplateName, DefaultDispTemplateName()); }
bool CSK3StdSettings::SetDispTemplateName(std::string_view v) { return WriteText(kSystem, key::DispTemplateName, v); }
int32_t CSK3StdSettings::GetSelectDispTemplateIndex() { return ReadInt(kSystem, key::SelectDispTemplateIndex, DefaultTemplateIndex()); }
bool CSK3StdSettings::SetSelectDispTemplateIndex(int32_t v) { return WriteInt(kSystem, key::SelectDispTemplateIndex, v); }
std::string CSK3StdSettings::GetGpsLocationData() { return ReadText(kSystem, key::GpsLocationData, DefaultGpsLocationData()); }
bool CSK3StdSettings::SetGpsLocationData(std::string_view v) { return WriteText(kSystem, key::GpsLocationData, v); }
std::string CSK3StdSettings::GetMyProfileData() { return ReadText(kSystem, key::MyProfileData, DefaultMyProfileData()); }
bool CSK3StdSettings::SetMyProfileData(std::string_view v) { return WriteText(kSystem, key::MyProfileData, v); }
std::string CSK3StdSettings::GetDownloadPath() { return ReadText(kSystem, key::DownloadPath, defaultDownloadFolder); }
bool CSK3StdSettings::SetDownloadPath(std::string_view v) { return WriteText(kSystem, key::DownloadPath, v); }
std::string CSK3StdSettings::GetOpenFilePath() { return ReadText(kSystem, key::OpenFilePath, defaultOpenFileFolder); }
bool CSK3StdSettings::SetOpenFilePath(std::string_view v) { return WriteText(kSystem, key::OpenFilePath, v); }
std::string CSK3StdSettings::GetImageFilePath() { return ReadText(kSystem, key::ImageFilePath, defaultImageFolder); }
bool CSK3StdSettings::SetImageFilePath(std::string_view v) { return WriteText(kSystem, key::ImageFilePath, v); }
std::string CSK3StdSettings::GetLogFilePath() { return ReadText(kSystem, key::LogFilePath, defaultLogFolder); }
bool CSK3StdSettings::SetLogFilePath(std::string_view v) { return WriteText(kSystem, key::LogFilePath, v); }

// The key is "SystemDNS", without the "Use" of the method names. A store that lacks it reads as
// true, and the same holds for the proxy pair below.
bool CSK3StdSettings::GetUseSystemDNS() { return ReadFlag(kSystem, key::SystemDNS, 1) != 0; }
bool CSK3StdSettings::SetUseSystemDNS(bool v) { return WriteFlag(kSystem, key::SystemDNS, v ? 1 : 0); }
bool CSK3StdSettings::GetUseSystemProxy() { return ReadFlag(kSystem, key::SystemProxy, 1) != 0; }
bool CSK3StdSettings::SetUseSystemProxy(bool v) { return WriteFlag(kSystem, key::SystemProxy, v ? 1 : 0); }

// A name that is stored but empty counts as no skin, so the key's presence alone is not enough.
// Section and key come from the kept_key table, which keeps this test on the same entry as the
// load and save.
bool CSK3StdSettings::HasSkinName()
{
    return GetSettingsFile().HasString(kept_key::skinName.section, kept_key::skinName.name) &&
           !ReadText(kept_key::skinName.section, kept_key::skinName.name, "").empty();
}

CRect CSK3StdSettings::GetWinRect(const CRect& def) { return GetSettingsFile().GetRect(kSystem, key::WinRect, def); }
bool CSK3StdSettings::SetWinRect(const CRect& v)
{
    return GetSettingsFile().SetRect(kSystem, key::WinRect, v.left, v.top, v.right, v.bottom);
}

// Each skin has its own entry: a skin called "Blue" uses the name "Blue-BrwPos". The default (-1,
// -1) can be told from a position stored by SetBrowserPos, which writes no negative coordinate.
CPoint CSK3StdSettings::GetBrowserPos(std::string_view skin)
{
    return GetSettingsFile().GetPoint(kSystem, std::string(skin) + "-BrwPos", {-1, -1});
}

bool CSK3StdSettings::SetBrowserPos(std::string_view skin, CPoint v)
{
    // One negative coordinate resets both: (-5, 200) is stored as (0, 0), not as (0, 200).
    if (v.x < 0 || v.y < 0)
        v = {0, 0};
    return GetSettingsFile().SetPoint(kSystem, std::string(skin) + "-BrwPos", v.x, v.y);
}

// Window 1 has the bare name and the others have their number after it: LogRect for window 1,
// LogRect2 for window 2. Changing the rule for window 1 would lose touch with the values already
// stored under the bare names.
std::string CSK3StdSettings::MakeIndexedKey(std::string_view name, int window)
{
    return window == 1 ? std::string(name) : std::string(name) + std::to_string(window);
}

CRect CSK3StdSettings::GetLogRect(int window, const CRect& def)
{
    // The window number goes in before the rectangle's part suffixes, since GetRect adds those to
    // the name it is given.
    return GetSettingsFile().GetRect(kSystem, MakeIndexedKey(key::LogRect, window), def);
}
bool CSK3StdSettings::SetLogRect(int window, const CRect& v)
{
    return GetSettingsFile().SetRect(kSystem, MakeIndexedKey(key::LogRect, window), v.left, v.top, v.right, v.bottom);
}
int32_t CSK3StdSettings::GetLogNewLine(int window) { return ReadFlag(kSystem, MakeIndexedKey(key::LogNewLine, window), defaultLogNewLine); }
bool CSK3StdSettings::SetLogNewLine(int window, int32_t v) { return WriteFlag(kSystem, MakeIndexedKey(key::LogNewLine, window), v); }
int32_t CSK3StdSettings::GetLogTime(int window) { return ReadFlag(kSystem, MakeIndexedKey(key::LogTime, window), defaultLogTime); }
bool CSK3StdSettings::SetLogTime(int window, int32_t v) { return WriteFlag(kSystem, MakeIndexedKey(key::LogTime, window), v); }

int32_t CSK3StdSettings::GetButtonRangeColor() { return ReadInt(kArrangement, "defButtonRangeColor", 255); }
std::string CSK3StdSettings::GetDefaultHomePageURL()
{
    return ReadText(kArrangement, "defDefaultHomePageURL", ExpandPath("file:///&Install&\\TopMenu\\index.html"));
}
std::string CSK3StdSettings::GetBookmarkName() { return ReadText(kSystem, "defBookmarkName", "Bookmark.dat"); }
std::string CSK3StdSettings::GetBookmarkPath()
{
    return ReadText(kSystem, "defBookmarkPath", ExpandPath("&ApplicationData&QarTalvex\\KobiVersions"));
}

void CSK3StdSettings::ReadInputURLs(plat::ui::StringList& list)
{
    // No more are ever written: a larger count comes from a damaged store and
    // would keep the start reading empty keys for minutes.
    const int32_t count = std::min(ReadInt(kInputURL, key::Count, 0), kMaxInputURLs);
    // Entries are appended to what the caller's list already holds. A zero or negative count adds
    // nothing, and a missing address within the count still adds an empty entry.
    for (int32_t i = 0; i < count; ++i)
        list.push_back(ReadText(kInputURL, key::Address + std::to_string(i), ""));
}

// Only the first ten entries are kept, so a list of 12 loses its last two. When the list shrinks
// from 5 to 3, Address3 and Address4 stay in the store, but the new count of 3 keeps ReadInputURLs
// from reaching them.
void CSK3StdSettings::WriteInputURLs(const plat::ui::StringList& list)
{
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(list.size()), kMaxInputURLs);
    auto it = list.begin();
    for (int32_t i = 0; i < n; ++i, ++it)
        WriteText(kInputURL, key::Address + std::to_string(i), *it);
    WriteInt(kInputURL, key::Count, n);
}

std::string CSK3StdSettings::GetOverloadAddress() { return ReadText(kOverload, key::Address, ""); }
bool CSK3StdSettings::SetOverloadAddress(std::string_view v) { return WriteText(kOverload, key::Address, v); }
// The count and the numbered addresses are written separately, and neither setter adjusts the
// other: the caller keeps them in step. The plain "Address" key above is an entry apart from
// Address0.
int32_t CSK3StdSettings::GetOverloadCount() { return ReadInt(kOverload, key::Count, 0); }
bool CSK3StdSettings::SetOverloadCount(int32_t v) { return WriteInt(kOverload, key::Count, v); }
std::string CSK3StdSettings::GetOverloadAddressAt(int32_t i) { return ReadText(kOverload, key::Address + std::to_string(i), ""); }
bool CSK3StdSettings::SetOverloadAddressAt(int32_t i, std::string_view v)
{
    return WriteText(kOverload, key::Address + std::to_string(i), v);
}
int32_t CSK3StdSettings::GetBitRate() { return ReadInt(kOverload, key::BitRate, defaultBitRate); }
bool CSK3StdSettings::SetBitRate(int32_t v) { return WriteInt(kOverload, key::BitRate, v); }

// ---- the mode lists -------------------------------------------------------------------------------

namespace {

// The lines of a text file with the standard white space removed (at both
// ends, or at the left only); nothing when it cannot be opened.
std::optional<std::vector<std::string>> ReadLines(const std::string& path, bool bothEnds)
{
    const auto native = plat::NativePath(path);
    if (!native)
        return std::nullopt;
    std::ifstream in(*native);
    if (!in)
        return std::nullopt;
    // Trimming goes byte by byte. In Shift JIS none of these values can be the second byte of a
    // character, so no double-byte character is cut in half.
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Text mode: a line may end in CR LF (the lists are written so), and
        // the CR is part of the line end, not of the last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(kSpace);
        // A blank line stays in the result as an empty string, and the loaders drop it later for
        // its empty fields. Without this branch, substr would be called with npos as its start and
        // throw.
        if (first == std::string::npos) {
            lines.emplace_back();
            continue;
        }
        // For "  a b  " (7 bytes) first is 2. Trimmed at both ends, last is 4 and the result is "a
        // b"; trimmed at the left only, last is 6 and the two trailing spaces stay.
        const size_t last = bothEnds ? line.find_last_not_of(kSpace) : line.size() - 1;
        lines.push_back(line.substr(first, last - first + 1));
    }
    return lines;
}

// The result has exactly count entries, so callers index it without checking its size and test for
// empty fields instead.
std::vector<std::string> TabFields(std::string line, int count)
{
    static const mbtext::MbChar kTab[] = {'\t', 0};
    std::vector<std::string> fields;
    for (int i = 0; i < count; ++i)
        fields.push_back(mbtext::StrNextToken(line, kTab));
    return fields;
}

}  // namespace

void CSK3CNTSettings::AddSimulationMode(int32_t number, std::string_view name, std::string_view kernel, int32_t version,
                                        std::string_view userAgentTemplate)
{
    // The list owns each entry through its own pointer, so an entry handed out by ModeAt or
    // CurrentMode does not move when more are added.
    simulationModes.push_back(std::make_unique<SimulationModeEntry>(SimulationModeEntry{
        number, std::string(name), std::string(kernel), version, std::string(userAgentTemplate)}));
}

void CSK3CNTSettings::LoadSimulationModes()
{
    if (const auto lines = ReadLines(ExpandPath(LoadResString(ids::kSimulationModeFile)), true)) {
        for (const std::string& line : *lines) {
            const auto f = TabFields(line, 5);
            // The fields are number, name, kernel name, kernel version and user agent template. A
            // line with one of the five empty is skipped without notice, and the rest of the file
            // still loads.
            if (std::all_of(f.begin(), f.end(), [](const std::string& s) { return !s.empty(); }))
                AddSimulationMode(mbtext::LeadingDecimal(f[0]), f[1], f[2], mbtext::LeadingDecimal(f[3]), f[4]);
        }
    }
    // Covers a file that cannot be opened as well as one without a usable line, so the list has at
    // least one entry after loading. Its number 1 is also the default of the SimulationMode key,
    // so a new store finds this entry.
    if (simulationModes.empty())
        AddSimulationMode(1, "nxHTML5.0/Flash Lite1.1", kBuiltinKernelName, kBuiltinKernelVersion,
                          kBuiltinUserAgentTemplate);
}

void CSK3CNTSettings::AddFlashMode(int32_t id, std::string_view name)
{
    flashModes.push_back(std::make_unique<FlashModeEntry>(FlashModeEntry{id, std::string(name)}));
}

void CSK3CNTSettings::LoadFlashModes()
{
    // Trimmed at the left only, unlike the simulation modes: spaces at the end of a line are not
    // removed here.
    if (const auto lines = ReadLines(ExpandPath(LoadResString(ids::kFlashModeFile)), false)) {
        for (const std::string& line : *lines) {
            const auto f = TabFields(line, 2);
            if (!f[0].empty() && !f[1].empty())
                AddFlashMode(mbtext::LeadingDecimal(f[0]), f[1]);
        }
    }
    // The literal is split before "Flash" because a hex escape takes in every hex digit that
    // follows: joined up, \xED and the F would be read as one number.
    if (flashModes.empty())
        AddFlashMode(1, "\x92\xCA\x8F\xED" "Flash" "\x95\x5C\x8E\xA6");  // "通常Flash表示"
}

// An index out of range gives the nearest entry: with three entries, -1 gives the first and 7 the
// last. The empty list has to be handled first, as the upper bound would then fall below the
// lower, which std::clamp does not allow.
const SimulationModeEntry* CSK3CNTSettings::ModeAt(int32_t index) const
{
    if (simulationModes.empty())
        return nullptr;
    return simulationModes[static_cast<size_t>(std::clamp(index, 0, GetSimulationModeCount() - 1))].get();
}

int32_t CSK3CNTSettings::GetSimulationModeNumber(int32_t index) const
{
    const SimulationModeEntry* e = ModeAt(index);
    return e ? e->number : 0;
}

std::string CSK3CNTSettings::GetSimulationModeName(int32_t index) const
{
    const SimulationModeEntry* e = ModeAt(index);
    return e ? e->name : std::string();
}

// Turns the stored mode number into a position in the list; the two need not agree, as the numbers
// come from the file. With duplicate numbers the first entry wins, and a stored number that no
// entry has gives -1.
int32_t CSK3CNTSettings::FindSimulationModeIndex()
{
    const int32_t mode = GetSimulationMode();
    for (size_t i = 0; i < simulationModes.size(); ++i)
        if (simulationModes[i]->number == mode)
            return static_cast<int32_t>(i);
    return -1;
}

// Unlike ModeAt it does not fall back to a neighbouring entry: null means the stored mode is not
// in the list.
const SimulationModeEntry* CSK3CNTSettings::CurrentMode()
{
    const int32_t index = FindSimulationModeIndex();
    return index < 0 ? nullptr : simulationModes[static_cast<size_t>(index)].get();
}

// Number and name fall back to the first entry when the stored mode is not listed, whereas the
// kernel and user agent getters below fall back to the built-in constants. With mode 9 stored and
// unlisted, this returns the first entry's number.
int32_t CSK3CNTSettings::GetCurrentSimulationModeNumber() { return GetSimulationModeNumber(std::max(0, FindSimulationModeIndex())); }
std::string CSK3CNTSettings::GetCurrentSimulationModeName() { return GetSimulationModeName(std::max(0, FindSimulationModeIndex())); }

std::string CSK3CNTSettings::GetCurrentKernelName()
{
    const SimulationModeEntry* e = CurrentMode();
    return e ? e->kernelName : kBuiltinKernelName;
}

int32_t CSK3CNTSettings::GetCurrentKernelVersion()
{
    const SimulationModeEntry* e = CurrentMode();
    return e ? e->kernelVersion : kBuiltinKernelVersion;
}

std::string CSK3CNTSettings::GetCurrentUserAgentTemplate()
{
    const SimulationModeEntry* e = CurrentMode();
    return e ? e->userAgentTemplate : kBuiltinUserAgentTemplate;
}

// The index is a position in the list, not an id, and is clamped as in ModeAt; 0 is returned when
// no modes are loaded.
int32_t CSK3CNTSettings::GetFlashModeId(int32_t index) const
{
    if (flashModes.empty())
        return 0;
    return flashModes[static_cast<size_t>(std::clamp(index, 0, GetFlashModeCount() - 1))]->id;
}

std::string CSK3CNTSettings::GetFlashModeName(int32_t index) const
{
    if (flashModes.empty())
        return {};
    return flashModes[static_cast<size_t>(std::clamp(index, 0, GetFlashModeCount() - 1))]->name;
}

}  // namespace sk3
