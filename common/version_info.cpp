// Version information of library files, and the registered server of a class.
#include "common/version_info.h"

#include "common/version_record.h"
#include "platform/com/class_registry.h"
#include "platform/com/server.h"
#include "platform/sys/codepage.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>

namespace {

// ---- Little-endian reads over a byte range -----------------------------------

uint32_t Read16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }
uint32_t Read32(const uint8_t* p) { return Read16(p) | (Read16(p + 2) << 16); }
uint64_t Read64(const uint8_t* p) { return Read32(p) | (uint64_t{Read32(p + 4)} << 32); }

// ---- The version section of an ELF file --------------------------------------

bool ReadAt(std::ifstream& in, uint64_t offset, void* out, size_t size)
{
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    return static_cast<size_t>(in.gcount()) == size;
}

// The bytes of the version section, checked to be a record; nothing when the
// file is not a 64-bit little-endian ELF file or has no valid record.
std::optional<std::vector<uint8_t>> ReadVersionSection(const char* systemPath)
{
    if (!systemPath || !*systemPath)
        return std::nullopt;
    const auto native = plat::NativePath(systemPath);
    if (!native)
        return std::nullopt;
    std::ifstream in(*native, std::ios::binary);
    if (!in)
        return std::nullopt;
    in.seekg(0, std::ios::end);
    const auto fileSize = static_cast<uint64_t>(in.tellg());
    uint8_t header[64];
    if (!ReadAt(in, 0, header, sizeof header))
        return std::nullopt;
    if (std::memcmp(header, "\x7F" "ELF", 4) != 0 || header[4] != 2 || header[5] != 1)
        return std::nullopt;
    const uint64_t shoff = Read64(header + 0x28);
    const uint32_t shentsize = Read16(header + 0x3A);
    const uint32_t shnum = Read16(header + 0x3C);
    const uint32_t shstrndx = Read16(header + 0x3E);
    if (shentsize < 64 || shnum == 0 || shstrndx >= shnum || shoff > fileSize ||
        uint64_t{shnum} * shentsize > fileSize - shoff)
        return std::nullopt;
    std::vector<uint8_t> sections(size_t{shnum} * shentsize);
    if (!ReadAt(in, shoff, sections.data(), sections.size()))
        return std::nullopt;
    auto section = [&](uint32_t i) { return sections.data() + size_t{i} * shentsize; };
    const uint64_t namesOffset = Read64(section(shstrndx) + 0x18);
    const uint64_t namesSize = Read64(section(shstrndx) + 0x20);
    if (namesOffset > fileSize || namesSize > fileSize - namesOffset || namesSize > (1u << 24))
        return std::nullopt;
    std::vector<char> names(namesSize + 1, '\0');
    if (!ReadAt(in, namesOffset, names.data(), namesSize))
        return std::nullopt;
    for (uint32_t i = 0; i < shnum; ++i) {
        const uint32_t nameAt = Read32(section(i));
        if (nameAt >= namesSize || std::strcmp(names.data() + nameAt, kNxVersionSection) != 0)
            continue;
        const uint32_t type = Read32(section(i) + 4);
        const uint64_t offset = Read64(section(i) + 0x18);
        const uint64_t size = Read64(section(i) + 0x20);
        if (type == 8 /* no bits in the file */ || offset > fileSize || size > fileSize - offset ||
            size < kNxVersionStringsOffset || size > (1u << 20))
            return std::nullopt;
        std::vector<uint8_t> bytes(size);
        if (!ReadAt(in, offset, bytes.data(), bytes.size()))
            return std::nullopt;
        if (std::memcmp(bytes.data(), kNxVersionMagic, 8) != 0)
            return std::nullopt;
        const uint32_t used = Read32(bytes.data() + 8);
        if (used < kNxVersionStringsOffset || used > bytes.size())
            return std::nullopt;
        bytes.resize(used);
        return bytes;
    }
    return std::nullopt;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (plat::IsAnsiLeadByte(x) && i + 1 < a.size()) {
            // A double-byte character compares as it is; its trail byte is no letter.
            if (x != y || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
        if (lower(x) != lower(y))
            return false;
    }
    return true;
}

}  // namespace

// ---- The version block of a file --------------------------------------------

uint32_t NxGetFileVersionInfoSize(const char* path)
{
    const auto bytes = ReadVersionSection(path);
    return bytes ? static_cast<uint32_t>(bytes->size()) : 0;
}

bool NxGetFileVersionInfo(const char* path, uint32_t size, void* block)
{
    if (!block)
        return false;
    const auto bytes = ReadVersionSection(path);
    if (!bytes)
        return false;
    std::memcpy(block, bytes->data(), std::min<size_t>(size, bytes->size()));
    return true;
}

bool NxVerQueryValue(const void* blockData, uint32_t blockSize, const char* subBlock, const void** value, uint32_t* length)
{
    if (!blockData || !subBlock || !value || !length || blockSize < kNxVersionStringsOffset)
        return false;
    const auto* b = static_cast<const uint8_t*>(blockData);
    if (std::memcmp(b, kNxVersionMagic, 8) != 0)
        return false;
    const uint32_t used = std::min(Read32(b + 8), blockSize);
    if (used < kNxVersionStringsOffset)
        return false;
    const std::string_view sub(subBlock);
    if (sub == "\\") {
        if (Read32(b + kNxVersionFixedOffset) != kNxVersionSignature)
            return false;
        *value = b + kNxVersionFixedOffset;
        *length = kNxVersionFixedSize;
        return true;
    }
    const bool hasTranslation = Read16(b + kNxVersionTranslationCountOffset) != 0;
    if (EqualNoCase(sub, "\\VarFileInfo\\Translation")) {
        if (!hasTranslation)
            return false;
        *value = b + kNxVersionTranslationOffset;
        *length = 4;
        return true;
    }
    constexpr std::string_view kStrings = "\\StringFileInfo\\";
    if (!hasTranslation || sub.size() < kStrings.size() + 9 || !EqualNoCase(sub.substr(0, kStrings.size()), kStrings))
        return false;
    char wanted[9];
    std::snprintf(wanted, sizeof wanted, "%04X%04X", Read16(b + kNxVersionTranslationOffset),
                  Read16(b + kNxVersionTranslationOffset + 2));
    if (!EqualNoCase(sub.substr(kStrings.size(), 8), wanted) || sub[kStrings.size() + 8] != '\\')
        return false;
    const std::string_view key = sub.substr(kStrings.size() + 9);
    uint32_t at = kNxVersionStringsOffset;
    const uint32_t count = Read16(b + kNxVersionStringCountOffset);
    // Reads one sized, NUL-terminated text; false when it leaves the record.
    auto text = [&](std::string_view& out, uint32_t& size) {
        if (at + 2 > used)
            return false;
        size = Read16(b + at);
        if (size == 0 || at + 2 + size > used || b[at + 2 + size - 1] != 0)
            return false;
        out = std::string_view(reinterpret_cast<const char*>(b + at + 2), size - 1);
        at += 2 + size;
        return true;
    };
    for (uint32_t i = 0; i < count; ++i) {
        std::string_view k, v;
        uint32_t ks = 0, vs = 0;
        if (!text(k, ks) || !text(v, vs))
            return false;
        if (EqualNoCase(k, key)) {
            *value = v.data();
            *length = vs;
            return true;
        }
    }
    return false;
}

// ---- CSK3ByteBuffer -------------------------------------------------------------

void CSK3ByteBuffer::SetSize(uint32_t size, uint8_t fill)
{
    if (size == GetSize())
        return;
    if (size == 0) {
        std::vector<uint8_t>().swap(m_bytes);
        return;
    }
    m_bytes.resize(size, fill);
}

bool CSK3ByteBuffer::Clamp(uint32_t start, uint32_t& count) const
{
    const uint32_t size = GetSize();
    uint32_t end = start + count;
    if (end < start || end >= size)
        end = size;
    if (end <= start)
        return false;
    count = end - start;
    return true;
}

void CSK3ByteBuffer::Fill(uint32_t start, uint32_t count, uint8_t value)
{
    if (Clamp(start, count))
        std::memset(m_bytes.data() + start, value, count);
}

void CSK3ByteBuffer::Move(uint32_t to, uint32_t from, uint32_t count)
{
    if (!Clamp(from, count) || !Clamp(to, count))
        return;
    std::memmove(m_bytes.data() + to, m_bytes.data() + from, count);
}

void CSK3ByteBuffer::CopyIn(uint32_t start, const void* data, uint32_t count)
{
    if (data && Clamp(start, count))
        std::memcpy(m_bytes.data() + start, data, count);
}

CSK3ByteBuffer CSK3ByteBuffer::Mid(uint32_t start, uint32_t count) const
{
    if (!Clamp(start, count))
        return {};
    return CSK3ByteBuffer(m_bytes.data() + start, count);
}

void CSK3ByteBuffer::DropLeading(uint32_t count)
{
    if (count >= GetSize()) {
        SetSize(0);
        return;
    }
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + count);
}

void CSK3ByteBuffer::Assign(const void* data, uint32_t size)
{
    if (!data || size == 0) {
        SetSize(0);
        return;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.assign(p, p + size);
}

void CSK3ByteBuffer::AssignText(const char* text)
{
    if (!text) {
        SetSize(0);
        return;
    }
    Assign(text, static_cast<uint32_t>(std::strlen(text) + 1));
}

void CSK3ByteBuffer::Append(const void* data, uint32_t size)
{
    if (!data || size == 0)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

uint32_t CSK3ByteBuffer::CopyOut(void* out, uint32_t maxLength) const
{
    const uint32_t n = std::min(maxLength, GetSize());
    if (out && n)
        std::memcpy(out, m_bytes.data(), n);
    return out ? n : 0;
}

void CSK3ByteBuffer::Store(std::vector<uint8_t>& archive) const
{
    const uint32_t size = GetSize();
    for (int i = 0; i < 4; ++i)
        archive.push_back(static_cast<uint8_t>(size >> (8 * i)));
    archive.insert(archive.end(), m_bytes.begin(), m_bytes.end());
}

bool CSK3ByteBuffer::Load(const std::vector<uint8_t>& archive, size_t& pos)
{
    if (pos > archive.size() || archive.size() - pos < 4)
        return false;
    const uint32_t size = Read32(archive.data() + pos);
    if (archive.size() - pos - 4 < size)
        return false;
    Assign(archive.data() + pos + 4, size);
    pos += 4 + size_t{size};
    return true;
}

// ---- CSK3FileVersionInfo --------------------------------------------------------

CSK3FileVersionInfo::CSK3FileVersionInfo(const char* path)
{
    if (path)
        std::snprintf(m_szPath, sizeof m_szPath, "%.260s", path);
    Load();
}

CSK3FileVersionInfo CSK3FileVersionInfo::FromOwnModule()
{
    static const int anchor = 0;
    const std::string native = plat::ModuleFileNameOf(&anchor);
    const auto system = plat::SystemPathFromNative(native);
    return CSK3FileVersionInfo(system ? system->c_str() : native.c_str());
}

void CSK3FileVersionInfo::Load()
{
    m_fixedOffset = -1;
    m_strPrefix.clear();
    const uint32_t size = NxGetFileVersionInfoSize(m_szPath);
    if (size == 0)
        return;
    m_VersionBlock.SetSize(size);
    if (!NxGetFileVersionInfo(m_szPath, size, m_VersionBlock.GetData()))
        return;
    const void* value = nullptr;
    uint32_t length = 0;
    if (NxVerQueryValue(m_VersionBlock.GetData(), size, "\\", &value, &length) && length >= kNxVersionFixedSize)
        m_fixedOffset = static_cast<int>(static_cast<const uint8_t*>(value) - m_VersionBlock.GetData());
    if (NxVerQueryValue(m_VersionBlock.GetData(), size, "\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
        const uint32_t entry = Read32(static_cast<const uint8_t*>(value));
        char prefix[64];
        std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04X%04X\\", entry & 0xFFFF, entry >> 16);
        m_strPrefix = prefix;
    }
}

uint32_t CSK3FileVersionInfo::Fixed(int index) const
{
    if (m_fixedOffset < 0)
        return 0;
    return Read32(m_VersionBlock.GetData() + m_fixedOffset + 4 * index);
}

void CSK3FileVersionInfo::GetFileVersion(uint32_t& most, uint32_t& least) const
{
    most = Fixed(2);
    least = Fixed(3);
}

void CSK3FileVersionInfo::GetProductVersion(uint32_t& most, uint32_t& least) const
{
    most = Fixed(4);
    least = Fixed(5);
}

namespace {
uint16_t Part(uint32_t most, uint32_t least, int part)
{
    switch (part) {
    case 1: return static_cast<uint16_t>(most >> 16);
    case 2: return static_cast<uint16_t>(most & 0xFFFF);
    case 3: return static_cast<uint16_t>(least >> 16);
    case 4: return static_cast<uint16_t>(least & 0xFFFF);
    default: return 0;
    }
}

std::string Text(uint32_t most, uint32_t least, bool shortForm)
{
    char text[64];
    if (shortForm)
        std::snprintf(text, sizeof text, "%d.%d", Part(most, least, 1), Part(most, least, 2));
    else
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", Part(most, least, 1), Part(most, least, 2), Part(most, least, 3),
                      Part(most, least, 4));
    return text;
}
}  // namespace

uint16_t CSK3FileVersionInfo::GetFileVersionPart(int part) const { return Part(Fixed(2), Fixed(3), part); }
uint16_t CSK3FileVersionInfo::GetProductVersionPart(int part) const { return Part(Fixed(4), Fixed(5), part); }
std::string CSK3FileVersionInfo::GetFileVersionText() const { return Text(Fixed(2), Fixed(3), false); }
std::string CSK3FileVersionInfo::GetFileVersionShortText() const { return Text(Fixed(2), Fixed(3), true); }
std::string CSK3FileVersionInfo::GetProductVersionText() const { return Text(Fixed(4), Fixed(5), false); }
std::string CSK3FileVersionInfo::GetProductVersionShortText() const { return Text(Fixed(4), Fixed(5), true); }

std::string CSK3FileVersionInfo::GetStringInfo(const char* key) const
{
    if (m_strPrefix.empty() || !key)
        return {};
    const std::string sub = m_strPrefix + key;
    const void* value = nullptr;
    uint32_t length = 0;
    if (!NxVerQueryValue(m_VersionBlock.GetData(), m_VersionBlock.GetSize(), sub.c_str(), &value, &length) || length == 0)
        return {};
    const char* text = static_cast<const char*>(value);
    if (static_cast<unsigned char>(text[0]) < 0x20)
        return {};
    return std::string(text, length - 1);
}

// ---- The registered server of a class ----------------------------------------

std::string FormatClassIdText(const plat::Guid& g)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

bool FindInprocServerPath(const std::string& classIdText, std::string& serverPath)
{
    const plat::RegistryTree registry = plat::ClassRegistryRead();
    if (!registry.keyExists("CLSID"))
        return false;
    for (const std::string& name : registry.subkeys("CLSID")) {
        const std::string key = "CLSID\\" + name;
        if (!registry.keyExists(key + "\\Control"))
            continue;
        const auto path = registry.value(key + "\\InprocServer32", "");
        if (!path)
            continue;
        if (EqualNoCase(name, classIdText) && plat::FileExists(*path)) {
            serverPath = *path;
            return true;
        }
    }
    return false;
}

bool GetServerVersionInfo(const plat::Guid& classId, TSK3ServerVersion& out)
{
    std::string path;
    if (!FindInprocServerPath(FormatClassIdText(classId), path))
        return false;
    const CSK3FileVersionInfo info(path.c_str());
    out.path = path;
    for (int i = 0; i < 4; ++i)
        out.fileVersion[i] = info.GetFileVersionPart(i + 1);
    out.productName = info.GetProductName();
    return true;
}
