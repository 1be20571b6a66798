// Version information of library files, and the registered server of a class.
//
// The version block of a file is its embedded version record
// (common/version_record.h); it is queried as the system queries version
// resources: "\" gives the fixed information, "\VarFileInfo\Translation"
// the translation entry, "\StringFileInfo\LLLLCCCC\Key" a string field.
// Paths are the system's path texts (ANSI, Windows form), mapped by the
// platform layer.
#pragma once

#include "platform/com/unknown.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- The version block of a file --------------------------------------------

// The size of the file's version block; 0 when it has none (or is unreadable).
[[nodiscard]] uint32_t NxGetFileVersionInfoSize(const char* path);
// Reads the version block into `block` (at most `size` bytes); false when the
// file has none.
bool NxGetFileVersionInfo(const char* path, uint32_t size, void* block);
// Finds a value in a block: `*value` points into the block, `*length` is the
// size of the fixed information or translation entry in bytes, or of a
// string field in characters with its NUL. False when there is no such value.
bool NxVerQueryValue(const void* block, uint32_t blockSize, const char* subBlock, const void** value, uint32_t* length);

// ---- CSK3ByteBuffer -------------------------------------------------------------

// A sized block of bytes, owned by value. Ranges are clamped to the size:
// the end is start + count, or the size when that overflows or passes it.
class CSK3ByteBuffer {
public:
    CSK3ByteBuffer() = default;
    CSK3ByteBuffer(const void* data, uint32_t size) { Assign(data, size); }
    virtual ~CSK3ByteBuffer() = default;
    CSK3ByteBuffer(const CSK3ByteBuffer&) = default;
    CSK3ByteBuffer& operator=(const CSK3ByteBuffer&) = default;
    CSK3ByteBuffer(CSK3ByteBuffer&&) noexcept = default;
    CSK3ByteBuffer& operator=(CSK3ByteBuffer&&) noexcept = default;

    [[nodiscard]] uint32_t GetSize() const { return static_cast<uint32_t>(m_bytes.size()); }
    [[nodiscard]] const uint8_t* GetData() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    [[nodiscard]] uint8_t* GetData() { return m_bytes.empty() ? nullptr : m_bytes.data(); }

    // Grows (filling the new tail with `fill`) or shrinks; 0 frees the block.
    // Throws std::bad_alloc when memory runs out.
    void SetSize(uint32_t size, uint8_t fill = 0);
    // 0 beyond the end.
    [[nodiscard]] uint8_t GetAt(uint32_t index) const { return index < GetSize() ? m_bytes[index] : 0; }
    // Ignored beyond the end.
    void SetAt(uint32_t index, uint8_t value)
    {
        if (index < GetSize())
            m_bytes[index] = value;
    }
    void Fill(uint32_t start, uint32_t count, uint8_t value);
    // Moves `count` bytes from `from` to `to` inside the buffer (overlap allowed).
    void Move(uint32_t to, uint32_t from, uint32_t count);
    void CopyIn(uint32_t start, const void* data, uint32_t count);
    [[nodiscard]] CSK3ByteBuffer Mid(uint32_t start, uint32_t count) const;
    void DropLeading(uint32_t count);
    void Assign(const void* data, uint32_t size);
    // The text and its terminating NUL.
    void AssignText(const char* text);
    void Append(const void* data, uint32_t size);
    void Append(const CSK3ByteBuffer& other) { Append(other.GetData(), other.GetSize()); }
    [[nodiscard]] friend CSK3ByteBuffer operator+(const CSK3ByteBuffer& a, const CSK3ByteBuffer& b)
    {
        CSK3ByteBuffer r(a);
        r.Append(b);
        return r;
    }
    [[nodiscard]] friend bool operator==(const CSK3ByteBuffer& a, const CSK3ByteBuffer& b) { return a.m_bytes == b.m_bytes; }
    // Copies up to `maxLength` bytes out; returns how many.
    uint32_t CopyOut(void* out, uint32_t maxLength) const;

    // The archive form: the size as a little-endian u32, then the bytes.
    void Store(std::vector<uint8_t>& archive) const;
    // Reads the archive form at `pos` and moves `pos` past it. False (the
    // buffer unchanged) when the archive ends before the announced bytes.
    bool Load(const std::vector<uint8_t>& archive, size_t& pos);

private:
    // The clamped range [start, end); false when it is empty.
    bool Clamp(uint32_t start, uint32_t& count) const;

    std::vector<uint8_t> m_bytes;
};

// ---- CSK3FileVersionInfo --------------------------------------------------------

class CSK3FileVersionInfo {
public:
    // Loads the version block of a file (path cut to 260 characters).
    explicit CSK3FileVersionInfo(const char* path);
    // Loads the version block of the module that holds this code.
    [[nodiscard]] static CSK3FileVersionInfo FromOwnModule();

    [[nodiscard]] const char* GetPath() const { return m_szPath; }

    // The two halves (most, least significant); 0 and 0 without fixed information.
    void GetFileVersion(uint32_t& most, uint32_t& least) const;
    void GetProductVersion(uint32_t& most, uint32_t& least) const;
    // Version parts 1 to 4: high and low 16 bits of the most significant half, then
    // of the least significant half; 0 without fixed information.
    [[nodiscard]] uint16_t GetFileVersionPart(int part) const;
    [[nodiscard]] uint16_t GetProductVersionPart(int part) const;
    // "%d.%d.%d.%d"; the short form "%d.%d" of the first two parts.
    [[nodiscard]] std::string GetFileVersionText() const;
    [[nodiscard]] std::string GetFileVersionShortText() const;
    [[nodiscard]] std::string GetProductVersionText() const;
    [[nodiscard]] std::string GetProductVersionShortText() const;

    // A string field; empty without translation, for a missing field, and
    // for a value that is empty or starts with a control character.
    [[nodiscard]] std::string GetStringInfo(const char* key) const;
    [[nodiscard]] std::string GetComments() const { return GetStringInfo("Comments"); }
    [[nodiscard]] std::string GetCompanyName() const { return GetStringInfo("CompanyName"); }
    [[nodiscard]] std::string GetFileDescription() const { return GetStringInfo("FileDescription"); }
    [[nodiscard]] std::string GetInternalName() const { return GetStringInfo("InternalName"); }
    [[nodiscard]] std::string GetLegalCopyright() const { return GetStringInfo("LegalCopyright"); }
    [[nodiscard]] std::string GetLegalTrademarks() const { return GetStringInfo("LegalTrademarks"); }
    [[nodiscard]] std::string GetOriginalFilename() const { return GetStringInfo("OriginalFilename"); }
    [[nodiscard]] std::string GetPrivateBuild() const { return GetStringInfo("PrivateBuild"); }
    [[nodiscard]] std::string GetProductName() const { return GetStringInfo("ProductName"); }
    [[nodiscard]] std::string GetSpecialBuild() const { return GetStringInfo("SpecialBuild"); }

private:
    void Load();
    [[nodiscard]] uint32_t Fixed(int index) const;

    char m_szPath[261] = {};
    CSK3ByteBuffer m_VersionBlock;
    int m_fixedOffset = -1;  // where the fixed information starts in the block; -1 for none
    std::string m_strPrefix;
};

// ---- The registered server of a class ----------------------------------------

// "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}" of a class id, in
// lower-case digits.
[[nodiscard]] std::string FormatClassIdText(const plat::Guid& classId);
// The InprocServer32 path of the class key named by `classIdText` (case
// ignored) that has a "Control" subkey and names an existing file.
bool FindInprocServerPath(const std::string& classIdText, std::string& serverPath);

struct TSK3ServerVersion {
    std::string path;
    std::string productName;
    uint16_t fileVersion[4] = {};
};
bool GetServerVersionInfo(const plat::Guid& classId, TSK3ServerVersion& out);
