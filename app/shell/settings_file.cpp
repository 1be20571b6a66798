// The main program's settings-file wrapper over the settings-file library.
#include "app/shell/settings_file.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "outside/profstore/profstore.h"
#include "platform/sys/path.h"

namespace sk3 {

namespace {

// The store library takes null-terminated strings, which a string_view need not be, so each
// argument is copied first. In a call such as Text(key).c_str() the copy lives only until the full
// expression ends, so the pointer must not be kept.
std::string Text(std::string_view v) { return std::string(v); }

// The file system's read-only attribute: no write permission for anybody.
bool HasReadOnlyAttribute(std::string_view path)
{
    const auto native = plat::NativePath(path);
    // A path that can't be converted, a failed status query and a file that does not exist yet all
    // count as not read-only.
    if (!native)
        return false;
    std::error_code ec;
    const auto status = std::filesystem::status(*native, ec);
    if (ec || !std::filesystem::exists(status))
        return false;
    using std::filesystem::perms;
    // Mode 0444 has none of the three write bits and gives true; 0644 keeps the owner's bit and
    // gives false, whoever runs the program.
    return (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none;
}

}  // namespace

bool CSK3SettingsFile::OpenFile(std::string_view path, bool beginWrite)
{
    // One object holds one store at a time: a second open fails and leaves the first untouched
    // until Close.
    if (m_hStore > 0)
        return false;
    if (HasReadOnlyAttribute(path))
        m_bReadOnly = true;
    const int32_t handle = ProfStore_OpenFile(Text(path).c_str());
    if (handle <= 0)
        return false;
    m_hStore = handle;
    // Mode 1 is a file, 2 the registry store, 0 nothing open; Commit works only in mode 1,
    // WasDamaged and UnkeptStorePath only in mode 2.
    m_nMode = 1;
    if (beginWrite && !m_bReadOnly)
        m_nWrite = ProfStore_BeginWrite(m_hStore);
    return true;
}

bool CSK3SettingsFile::OpenRegistry(uint32_t rootKey)
{
    if (m_hStore > 0)
        return false;
    const int32_t handle = ProfStore_OpenRegistry(rootKey);
    if (handle <= 0)
        return false;
    m_hStore = handle;
    m_nMode = 2;
    return true;
}

bool CSK3SettingsFile::WasDamaged() const { return m_nMode == 2 && ProfStore_WasDamaged(m_hStore) != 0; }

// An empty result means either that writes are not failing or that no registry store is open.
std::string CSK3SettingsFile::UnkeptStorePath() const
{
    if (m_nMode != 2 || ProfStore_WritesFail(m_hStore) == 0)
        return {};
    return ProfStore_FilePath(m_hStore);
}

int32_t CSK3SettingsFile::SelectRoot(std::string_view path) { return ProfStore_SelectRoot(m_hStore, Text(path).c_str()); }

// Ends the running write and begins the next at once, so later changes are grouped again. After an
// open without beginWrite, the first call only begins one.
void CSK3SettingsFile::Commit()
{
    if (m_nMode != 1 || m_bReadOnly)
        return;
    EndWrite();
    m_nWrite = ProfStore_BeginWrite(m_hStore);
}

void CSK3SettingsFile::EndWrite()
{
    if (m_nWrite == 0)
        return;
    ProfStore_CommitWrite(m_hStore);
    // Zero marks that no write is pending, which makes a repeated call do nothing.
    m_nWrite = 0;
}

void CSK3SettingsFile::Close()
{
    if (m_hStore <= 0)
        return;
    // The pending write must be committed while the handle is still open.
    EndWrite();
    ProfStore_Close(m_hStore);
    m_hStore = 0;
    m_nMode = 0;
}

// The library has no query: a key is there when two reads with different defaults agree.
bool CSK3SettingsFile::HasString(std::string_view section, std::string_view key) const
{
    const std::string s = Text(section), k = Text(key);
    // A stored "1" reads as "1" both times, while a missing key gives "1" and then "2"; one read
    // could not tell these apart.
    const std::string first = ProfStore_ReadText(m_hStore, s.c_str(), k.c_str(), "1");
    const std::string second = ProfStore_ReadText(m_hStore, s.c_str(), k.c_str(), "2");
    return first == second;
}

bool CSK3SettingsFile::HasInt(std::string_view section, std::string_view key) const
{
    return GetInt(section, key, 1) == GetInt(section, key, 2);
}

bool CSK3SettingsFile::HasFlag(std::string_view section, std::string_view key) const
{
    return GetFlag(section, key, 1) == GetFlag(section, key, 0);
}

std::string CSK3SettingsFile::GetString(std::string_view section, std::string_view key, std::string_view def) const
{
    // A present key costs three library reads, two of them for this test.
    if (!HasString(section, key))
        return Text(def);
    const std::string d = Text(def);
    return ProfStore_ReadText(m_hStore, Text(section).c_str(), Text(key).c_str(), d.c_str());
}

int32_t CSK3SettingsFile::GetInt(std::string_view section, std::string_view key, int32_t def) const
{
    return ProfStore_ReadInt(m_hStore, Text(section).c_str(), Text(key).c_str(), def);
}

int32_t CSK3SettingsFile::GetFlag(std::string_view section, std::string_view key, int32_t def) const
{
    return ProfStore_ReadFlag(m_hStore, Text(section).c_str(), Text(key).c_str(), def);
}

bool CSK3SettingsFile::SetString(std::string_view section, std::string_view key, std::string_view value)
{
    // A read-only store is never handed the write, yet the refusal still passes through Written
    // and counts as a failed one.
    return Written(!m_bReadOnly &&
                   ProfStore_WriteText(m_hStore, Text(section).c_str(), Text(key).c_str(), Text(value).c_str()));
}

bool CSK3SettingsFile::SetInt(std::string_view section, std::string_view key, int32_t value)
{
    return Written(!m_bReadOnly && ProfStore_WriteInt(m_hStore, Text(section).c_str(), Text(key).c_str(), value));
}

bool CSK3SettingsFile::SetFlag(std::string_view section, std::string_view key, int32_t value)
{
    return Written(!m_bReadOnly && ProfStore_WriteFlag(m_hStore, Text(section).c_str(), Text(key).c_str(), value));
}

CPoint CSK3SettingsFile::GetPoint(std::string_view section, std::string_view name, CPoint def) const
{
    const std::string n = Text(name);
    // The name "Main" is kept as two integers, "MainX" and "MainY". Each falls back on its own, so
    // a half-stored point mixes stored and default coordinates.
    return {GetInt(section, n + "X", def.x), GetInt(section, n + "Y", def.y)};
}

bool CSK3SettingsFile::SetPoint(std::string_view section, std::string_view name, int32_t x, int32_t y)
{
    return SetParts(section, name, {{"X", x}, {"Y", y}});
}

CSize CSK3SettingsFile::GetSize(std::string_view section, std::string_view name, CSize def) const
{
    const std::string n = Text(name);
    return {GetInt(section, n + "CX", def.cx), GetInt(section, n + "CY", def.cy)};
}

bool CSK3SettingsFile::SetSize(std::string_view section, std::string_view name, int32_t cx, int32_t cy)
{
    return SetParts(section, name, {{"CX", cx}, {"CY", cy}});
}

CRect CSK3SettingsFile::GetRect(std::string_view section, std::string_view name, CRect def) const
{
    const std::string n = Text(name);
    return {GetInt(section, n + "Left", def.left), GetInt(section, n + "Top", def.top),
            GetInt(section, n + "Right", def.right), GetInt(section, n + "Bottom", def.bottom)};
}

bool CSK3SettingsFile::SetRect(std::string_view section, std::string_view name, int32_t left, int32_t top,
                               int32_t right, int32_t bottom)
{
    return SetParts(section, name, {{"Left", left}, {"Top", top}, {"Right", right}, {"Bottom", bottom}});
}

bool CSK3SettingsFile::SetParts(std::string_view section, std::string_view name,
                                std::initializer_list<std::pair<const char*, int32_t>> parts)
{
    // Every part is written, also after one failed.
    bool all = true;
    // SetInt stands left of &&, so an earlier failure does not skip it. If OnWriteFailed throws,
    // though, the loop ends there and later parts stay unwritten.
    for (const auto& [suffix, value] : parts)
        all = SetInt(section, Text(name) + suffix, value) && all;
    return all;
}

// SetString, SetInt and SetFlag all return through here, so one hook sees each failed write.
bool CSK3SettingsFile::Written(bool ok)
{
    if (!ok)
        OnWriteFailed();
    return ok;
}

// With m_bRaise set, the failing setter throws instead of returning false. An override replaces
// this behaviour, the exception included, unless it calls this version.
void CSK3SettingsFile::OnWriteFailed()
{
    if (m_bRaise)
        throw CFileException{};
}

}  // namespace sk3
