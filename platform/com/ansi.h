// The system's ANSI code page (CP932) and automation texts (UTF-16).
//
// Both directions always give a text: a character that the other side
// cannot represent becomes that side's default character, as the system's
// own conversions do ("?" in ANSI, U+30FB in UTF-16 for bytes that are not
// CP932).
#pragma once

#include "platform/com/bstr.h"

#include <string>
#include <string_view>

namespace plat {

inline constexpr char kAnsiDefaultChar = '?';
inline constexpr char16_t kWideDefaultChar = u'\u30FB';

[[nodiscard]] std::u16string AnsiToWide(std::string_view ansi);
[[nodiscard]] std::string WideToAnsi(std::u16string_view wide);
// UTF-8 to ANSI through UTF-16, as the system's two conversions in a row: a
// byte that is no UTF-8 becomes U+FFFD, then every character without a
// CP932 form the default character, so the rest of the text is kept.
[[nodiscard]] std::string Utf8ToAnsiLossy(std::string_view utf8);

// A new text from ANSI bytes; the null text for nullptr. nullptr also when
// memory runs out.
[[nodiscard]] BSTR AnsiToBstr(const char* ansi);
// ANSI bytes of a text up to its first NUL unit; empty for the null text.
[[nodiscard]] std::string BstrToAnsi(const char16_t* text);

}  // namespace plat
