// Version records: what a library says about itself, carried in its own file.
//
// A library that has version information embeds one record in the ELF section
// ".nx_version" (NX_VERSION_RECORD below); readers find the section in the
// file without loading it (common/version_info.h). The record is built at
// compile time, so kernels (no heap, no containers) can carry one too.
//
// Layout, little-endian, every offset fixed:
//   0   8 bytes  magic "NXVERSN1"
//   8   u32      bytes used by the record (header, fixed part, strings)
//   12  13 x u32 fixed information: signature 0xFEEF04BD, structure version
//                0x00010000, file version high and low halves, product
//                version high and low halves, flags mask, flags, OS, type,
//                subtype, date high and low halves
//   64  u16      translation entries (0 or 1)
//   66  u16      language   } the translation entry: read as one u32 at 66,
//   68  u16      code page  } the language is its low half
//   70  u16      number of strings
//   72  strings: u16 key size, key bytes, NUL; u16 value size, value bytes,
//       NUL (sizes count the NUL). Texts are ANSI (CP932).
#pragma once

#include <cstdint>

inline constexpr char kNxVersionSection[] = ".nx_version";
inline constexpr uint8_t kNxVersionMagic[8] = {'N', 'X', 'V', 'E', 'R', 'S', 'N', '1'};
inline constexpr uint32_t kNxVersionSignature = 0xFEEF04BD;
inline constexpr uint32_t kNxVersionStructVersion = 0x00010000;
inline constexpr int kNxVersionRecordSize = 1024;  // room for the strings; the used size is in the header
inline constexpr int kNxVersionFixedOffset = 12;
inline constexpr int kNxVersionFixedSize = 13 * 4;
inline constexpr int kNxVersionTranslationCountOffset = 64;
inline constexpr int kNxVersionTranslationOffset = 66;
inline constexpr int kNxVersionStringCountOffset = 70;
inline constexpr int kNxVersionStringsOffset = 72;

// A version a.b.c.d as the two 32-bit halves the record keeps.
struct TNxVersionNumber {
    uint16_t part1, part2, part3, part4;
    [[nodiscard]] constexpr uint32_t high() const { return (uint32_t{part1} << 16) | part2; }
    [[nodiscard]] constexpr uint32_t low() const { return (uint32_t{part3} << 16) | part4; }
};

struct TNxVersionString {
    const char* key;
    const char* value;
};

struct TNxVersionDescription {
    TNxVersionNumber fileVersion;
    TNxVersionNumber productVersion;
    bool hasTranslation;
    uint16_t language;  // e.g. 0x0411 Japanese
    uint16_t codePage;  // e.g. 932
    const TNxVersionString* strings;
    int stringCount;
};

struct TNxVersionRecord {
    uint8_t bytes[kNxVersionRecordSize];
};

namespace nx_version_detail {

constexpr int Length(const char* s)
{
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

constexpr void Put16(uint8_t* b, int at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

constexpr void Put32(uint8_t* b, int at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// Appends a text with its size and NUL; false when it does not fit.
constexpr bool PutText(uint8_t* b, int& at, const char* s)
{
    const int n = Length(s) + 1;
    if (n > 0xFFFF || at + 2 + n > kNxVersionRecordSize)
        return false;
    Put16(b, at, static_cast<uint32_t>(n));
    at += 2;
    for (int i = 0; i < n; ++i)
        b[at + i] = static_cast<uint8_t>(s[i]);
    at += n;
    return true;
}

}  // namespace nx_version_detail

// The record for a description. A description that does not fit the record
// gives a record with used size 0, which readers reject (and
// NxVersionRecordValid rejects at compile time).
constexpr TNxVersionRecord NxMakeVersionRecord(const TNxVersionDescription& d)
{
    using namespace nx_version_detail;
    TNxVersionRecord r{};
    uint8_t* b = r.bytes;
    for (int i = 0; i < 8; ++i)
        b[i] = kNxVersionMagic[i];
    const uint32_t fixed[13] = {kNxVersionSignature, kNxVersionStructVersion, d.fileVersion.high(), d.fileVersion.low(),
                                d.productVersion.high(), d.productVersion.low(), 0x3F, 0, 0x40004, 2, 0, 0, 0};
    for (int i = 0; i < 13; ++i)
        Put32(b, kNxVersionFixedOffset + 4 * i, fixed[i]);
    Put16(b, kNxVersionTranslationCountOffset, d.hasTranslation ? 1 : 0);
    Put16(b, kNxVersionTranslationOffset, d.hasTranslation ? d.language : 0);
    Put16(b, kNxVersionTranslationOffset + 2, d.hasTranslation ? d.codePage : 0);
    Put16(b, kNxVersionStringCountOffset, static_cast<uint32_t>(d.stringCount));
    int at = kNxVersionStringsOffset;
    for (int i = 0; i < d.stringCount; ++i) {
        if (!PutText(b, at, d.strings[i].key) || !PutText(b, at, d.strings[i].value)) {
            Put32(b, 8, 0);
            return r;
        }
    }
    Put32(b, 8, static_cast<uint32_t>(at));
    return r;
}

constexpr bool NxVersionRecordValid(const TNxVersionRecord& r)
{
    return r.bytes[8] != 0 || r.bytes[9] != 0 || r.bytes[10] != 0 || r.bytes[11] != 0;
}

// Embeds the version record of a library. Use once per library, at
// namespace scope, with a constexpr TNxVersionDescription:
//   NX_VERSION_RECORD(kDescription);
#define NX_VERSION_RECORD(description)                                                              \
    static_assert(NxVersionRecordValid(NxMakeVersionRecord(description)), "version record too big"); \
    __attribute__((section(".nx_version"), used, aligned(8))) constexpr TNxVersionRecord kNxEmbeddedVersionRecord = \
        NxMakeVersionRecord(description)
