// The main program's road to values by section and key, in a settings file or the registry store.
//
// A thin wrapper over the settings-file library (outside/profstore): it keeps
// a write transaction open while a file is in use and commits it on
// request, refuses writes to a read-only file, tests for a key without a
// query function (two reads with different defaults), and spreads points,
// sizes and rectangles over integer keys named with suffixes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/loop/window.h"

namespace sk3 {

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const CPoint&, const CPoint&) = default;
};
struct CSize {
    int32_t cx = 0;
    int32_t cy = 0;
    friend bool operator==(const CSize&, const CSize&) = default;
};
using CRect = plat::Rect;

// The root keys of the registry store, with the system's values.
inline constexpr uint32_t HKEY_CURRENT_USER = 0x80000001;
inline constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002;

// What a wrapper made with the raise flag throws when a write fails: the
// class library's file exception, cause generic (1), OS error -1.
struct CFileException {
    int cause = 1;
    int32_t osError = -1;
};

class CSK3SettingsFile {
public:
    CSK3SettingsFile() = default;
    explicit CSK3SettingsFile(bool raiseOnWriteFailure) : m_bRaise(raiseOnWriteFailure) {}
    virtual ~CSK3SettingsFile() { Close(); }
    CSK3SettingsFile(const CSK3SettingsFile&) = delete;
    CSK3SettingsFile& operator=(const CSK3SettingsFile&) = delete;

    bool OpenFile(std::string_view path, bool beginWrite);
    bool OpenRegistry(uint32_t rootKey);
    int32_t SelectRoot(std::string_view path);
    void Commit();
    void EndWrite();
    void Close();

    [[nodiscard]] bool HasString(std::string_view section, std::string_view key) const;
    [[nodiscard]] bool HasInt(std::string_view section, std::string_view key) const;
    [[nodiscard]] bool HasFlag(std::string_view section, std::string_view key) const;

    [[nodiscard]] std::string GetString(std::string_view section, std::string_view key, std::string_view def) const;
    [[nodiscard]] int32_t GetInt(std::string_view section, std::string_view key, int32_t def) const;
    [[nodiscard]] int32_t GetFlag(std::string_view section, std::string_view key, int32_t def) const;
    bool SetString(std::string_view section, std::string_view key, std::string_view value);
    bool SetInt(std::string_view section, std::string_view key, int32_t value);
    bool SetFlag(std::string_view section, std::string_view key, int32_t value);

    [[nodiscard]] CPoint GetPoint(std::string_view section, std::string_view name, CPoint def) const;
    bool SetPoint(std::string_view section, std::string_view name, int32_t x, int32_t y);
    [[nodiscard]] CSize GetSize(std::string_view section, std::string_view name, CSize def) const;
    bool SetSize(std::string_view section, std::string_view name, int32_t cx, int32_t cy);
    [[nodiscard]] CRect GetRect(std::string_view section, std::string_view name, CRect def) const;
    bool SetRect(std::string_view section, std::string_view name, int32_t left, int32_t top, int32_t right,
                 int32_t bottom);

    // 0 nothing open, 1 a settings file, 2 the registry store.
    [[nodiscard]] int32_t GetMode() const { return m_nMode; }
    [[nodiscard]] bool IsReadOnly() const { return m_bReadOnly; }
    [[nodiscard]] bool InWriteTransaction() const { return m_nWrite != 0; }
    // The registry store was there but could not be read, and reads as empty.
    [[nodiscard]] bool WasDamaged() const;
    // The native path of the registry store's file when what is written to
    // it cannot be kept there (its name taken by a folder, a write refused);
    // empty otherwise.
    [[nodiscard]] std::string UnkeptStorePath() const;

protected:
    virtual void OnWriteFailed();

private:
    // A point, size or rectangle is kept as one int a part: the name with the part's suffix.
    bool SetParts(std::string_view section, std::string_view name,
                  std::initializer_list<std::pair<const char*, int32_t>> parts);
    // A write's outcome, told to OnWriteFailed when it failed.
    bool Written(bool ok);

    int32_t m_nMode = 0;
    int32_t m_hStore = 0;
    int32_t m_nWrite = 0;
    bool m_bReadOnly = false;
    bool m_bRaise = false;
};

}  // namespace sk3
