// The system's ANSI code page (CP932, Shift_JIS) where it meets the operating system's UTF-8.
#pragma once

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

}  // namespace plat
