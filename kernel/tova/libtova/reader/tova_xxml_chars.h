// XML and XHTML tokenizer: the byte classes its scans use.
//
// Name-start bytes are ASCII letters, ':' and '_'; name bytes add digits, '-'
// and '.'; encoding-name bytes are letters, digits, '_', '-' and '.'; white
// space is every control byte (0x00-0x1F, 0x7F) and the space. Bytes of 0x80
// and above belong to none of these.
#pragma once

#include <cstdint>

namespace tova_xxml {

constexpr bool IsWhite(uint8_t c) { return c <= 0x20 || c == 0x7F; }
constexpr bool IsAlpha(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(uint8_t c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
constexpr bool IsNameStart(uint8_t c) { return IsAlpha(c) || c == ':' || c == '_'; }
constexpr bool IsName(uint8_t c) { return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.'; }
constexpr bool IsEncName(uint8_t c) { return IsAlpha(c) || IsDigit(c) || c == '_' || c == '-' || c == '.'; }

static_assert(IsWhite(0) && IsWhite(' ') && IsWhite(0x7F) && !IsWhite('!') && !IsWhite(0x80));
static_assert(IsName(':') && IsName('.') && !IsNameStart('.') && !IsName(0xC3));

}  // namespace tova_xxml
