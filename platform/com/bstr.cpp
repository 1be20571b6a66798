// Automation texts: allocation and length.
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// Builds each text as one malloc block: a 32-bit byte count, the UTF-16 units, then a NUL unit.
// Callers hold the address of the first unit, so the functions that measure or free a text step
// back over the count to reach the block's start.
constexpr size_t kPrefix = sizeof(uint32_t);
// Texts longer than this many units are refused: their byte length would
// not fit the 32-bit prefix.
constexpr uint32_t kMaxUnits = (UINT32_MAX - 16) / 2;

uint32_t* PrefixOf(const char16_t* text)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uintptr_t>(text) - kPrefix);
}

}  // namespace

BSTR BstrAllocLen(const char16_t* text, uint32_t length)
{
    if (length > kMaxUnits)
        return nullptr;
    // The count leaves out the closing NUL. Three units give bytes = 6 and a block of 4 + 6 + 2 =
    // 12 bytes.
    const uint32_t bytes = length * 2;
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + 2));
    if (!block)
        return nullptr;
    std::memcpy(block, &bytes, kPrefix);
    auto* chars = reinterpret_cast<char16_t*>(block + kPrefix);
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = u'\0';
    return chars;
}

BSTR BstrAlloc(const char16_t* text)
{
    if (!text)
        return nullptr;
    return BstrAllocLen(text, static_cast<uint32_t>(std::char_traits<char16_t>::length(text)));
}

void BstrFree(BSTR text)
{
    if (text)
        std::free(PrefixOf(text));
}

uint32_t BstrByteLen(const char16_t* text)
{
    if (!text)
        return 0;
    uint32_t bytes = 0;
    // An odd byte count would be rounded down by BstrLen.
    std::memcpy(&bytes, PrefixOf(text), kPrefix);
    return bytes;
}

uint32_t BstrLen(const char16_t* text) { return BstrByteLen(text) / 2; }

}  // namespace plat
