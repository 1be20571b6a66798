// The system's ANSI code page (CP932, Shift_JIS) where it meets the operating system's UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// ANSI (CP932) bytes to UTF-8. Nothing when the bytes are not valid CP932
// (a lone lead byte, an unassigned pair); callers must not guess a name.
[[nodiscard]] std::optional<std::string> AnsiToUtf8(std::string_view ansi);

// UTF-8 to ANSI (CP932). Nothing when the text is not valid UTF-8 or holds a
// character that CP932 cannot represent.
[[nodiscard]] std::optional<std::string> Utf8ToAnsi(std::string_view utf8);

// ANSI to UTF-8 for display only (terminal, debug output): bytes that do not
// convert are shown as '?', so the result is always usable.
[[nodiscard]] std::string AnsiToUtf8Lossy(std::string_view ansi);

// True when `byte` opens a CP932 double-byte character (0x81-0x9F, 0xE0-0xFC).
[[nodiscard]] constexpr bool IsAnsiLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True when `byte` may close a CP932 double-byte character (0x40-0xFC but 0x7F).
[[nodiscard]] constexpr bool IsAnsiTrailByte(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

// True when the byte at `index` is the trail byte of a double-byte
// character. Decided by parity alone: the count of lead-class bytes directly
// before it, going back to the first byte that is not of the lead class. No
// position at or past the end (nor the first) is a trail byte, so a lead byte
// in the last position is a character of its own.
[[nodiscard]] constexpr bool IsAnsiTrailByteAt(std::string_view text, std::ptrdiff_t index)
{
    if (index <= 0 || index >= static_cast<std::ptrdiff_t>(text.size()))
        return false;
    std::ptrdiff_t leads = 0;
    for (std::ptrdiff_t i = index - 1; i >= 0 && IsAnsiLeadByte(static_cast<unsigned char>(text[i])); --i)
        ++leads;
    return (leads & 1) != 0;
}

// True when `lead` and `trail` make one Shift_JIS character as the kernel's
// names and texts use them: a lead byte 0x81-0x9F or 0xE0-0xEF and a trail
// byte 0x40-0xFC other than 0x7F.
[[nodiscard]] constexpr bool IsShiftJisPair(unsigned char lead, unsigned char trail)
{
    const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF);
    return isLead && IsAnsiTrailByte(trail);
}

// The bytes of the CP932 character that opens `text`: 1 for a byte below
// 0x80 or a half-width katakana (0xA1-0xDF), 2 for a lead byte followed by a
// trail byte, 0 for anything else (a lone or broken lead, 0x80, 0xA0, 0xFD-0xFF).
[[nodiscard]] constexpr int AnsiCharacterBytes(const char* text, std::ptrdiff_t length)
{
    if (!text || length <= 0)
        return 0;
    const auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x80 || (first >= 0xA1 && first <= 0xDF))
        return 1;
    if (IsAnsiLeadByte(first) && length >= 2 && IsAnsiTrailByte(static_cast<unsigned char>(text[1])))
        return 2;
    return 0;
}

// Writes `text` (`length` bytes) into `out` with each CP932 double-byte
// character as the two escapes of its bytes ("%82%A0", upper-case digits):
// a byte that opens one (an odd run of lead-class bytes back from it, itself
// included, and a byte after it) is escaped with the byte after it; every
// other byte is copied. `out` must hold 3 * length bytes; the length written.
constexpr size_t EscapeAnsiDoubleBytes(const char* text, size_t length, char* out)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    const std::string_view view(text, length);
    size_t n = 0;
    for (size_t i = 0; i < length;) {
        if (IsAnsiTrailByteAt(view, static_cast<std::ptrdiff_t>(i + 1))) {
            for (size_t k = 0; k < 2; ++k) {
                const auto b = static_cast<unsigned char>(text[i + k]);
                out[n++] = '%';
                out[n++] = kHex[b >> 4];
                out[n++] = kHex[b & 15];
            }
            i += 2;
        } else {
            out[n++] = text[i++];
        }
    }
    return n;
}

// Where the last name of a system path text begins: after its last '\\' or
// '/' (and ':' with `drive`). A CP932 trail byte 0x5C is a character there,
// never a separator.
[[nodiscard]] constexpr size_t AnsiNameStart(std::string_view path, bool drive = false)
{
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (IsAnsiLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size())
            ++i;
        else if (c == '\\' || c == '/' || (drive && c == ':'))
            start = i + 1;
    }
    return start;
}

// A conversion from one of iconv's encodings to another. Its state is not
// shareable between threads: keep one per thread and direction.
class CodeConverter {
public:
    CodeConverter(const char* to, const char* from);
    ~CodeConverter();
    CodeConverter(const CodeConverter&) = delete;
    CodeConverter& operator=(const CodeConverter&) = delete;

    // The whole text converted; nothing at the first unit that does not
    // convert, or when the conversion is not available.
    [[nodiscard]] std::optional<std::string> convert(std::string_view in);

    // How many input bytes the unit at `unit` that does not convert takes,
    // with `left` bytes left from there.
    using SkipProc = size_t (*)(const char* unit, size_t left);
    // The text converted with `fallback` in place of every unit that does not
    // convert; a unit cut off at the end takes the rest. Empty when the
    // conversion is not available.
    [[nodiscard]] std::string convertWithFallback(std::string_view in, std::string_view fallback, SkipProc skip);

private:
    // `skip` nil: strict.
    std::optional<std::string> run(std::string_view in, std::string_view fallback, SkipProc skip);

    void* cd_;  // the iconv descriptor
};

}  // namespace plat
