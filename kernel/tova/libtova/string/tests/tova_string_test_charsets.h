// Test character sets registered through the string module's character-set
// hook, standing in for the character-set library:
//   Narrow (1): one byte a character, language set 0;
//   Wide   (2): two bytes a character (the byte, then '.'), language set 1;
//   Anon   (3): no language set.
//   UTF-8  (32): Narrow converts into it as Latin-1 does.
// Narrow and Wide convert into each other; a set converts into itself by copy.
// The archetype of language set 0 is Wide, of language set 1 Narrow, so that
// converting into the archetype changes the text.
#pragma once

#include <vector>

#include "tova/libtova/string/tova_string_charset.h"

namespace test_charsets {

enum : int32_t { kNarrow = 1, kWide = 2, kAnon = 3, kUtf8 = 32 };

// The span lengths of every writing conversion, in order.
inline std::vector<int32_t>& WrittenSpans()
{
    static std::vector<int32_t> spans;
    return spans;
}

// What Wide claims as its most bytes a character (a test may raise it to make
// the chunks small).
inline int32_t& WideMaxBytes()
{
    static int32_t most = 2;
    return most;
}

inline int32_t LangSet(int32_t id) { return id == kNarrow ? 0 : id == kWide ? 1 : id == kUtf8 ? 15 : -1; }
inline int32_t Archetype(int32_t langset) { return langset == 0 ? kWide : langset == 1 ? kNarrow : -1; }
// Narrow claims three bytes a character so that chunks from Wide come out odd.
inline int32_t MaxBytes(int32_t id) { return id == kNarrow ? 3 : id == kWide ? WideMaxBytes() : 0; }
inline int32_t BoundaryLength(const char*, int32_t length, int32_t* out_chars, int32_t id)
{
    const int32_t whole = id == kWide ? length & ~1 : length;
    if (out_chars) *out_chars = id == kWide ? whole / 2 : whole;
    return whole;
}
inline int32_t Convert(char* buffer, TTextSlice* span, int32_t target, int32_t source)
{
    const int32_t len = span->len;
    if (buffer) WrittenSpans().push_back(len);
    int32_t out = 0;
    if (target == source) {
        for (int32_t i = 0; i < len; ++i)
            if (buffer) buffer[out++] = span->s[i]; else ++out;
    } else if (source == kNarrow && target == kWide) {
        for (int32_t i = 0; i < len; ++i) {
            if (buffer) {
                buffer[out] = span->s[i];
                buffer[out + 1] = '.';
            }
            out += 2;
        }
    } else if (source == kNarrow && target == kUtf8) {
        for (int32_t i = 0; i < len; ++i) {
            const uint8_t b = uint8_t(span->s[i]);
            if (b < 0x80) {
                if (buffer) buffer[out] = char(b);
                out += 1;
            } else {
                if (buffer) {
                    buffer[out] = char(0xC0 | (b >> 6));
                    buffer[out + 1] = char(0x80 | (b & 0x3F));
                }
                out += 2;
            }
        }
    } else if (source == kWide && target == kNarrow) {
        span->len = len & ~1;
        for (int32_t i = 0; i + 1 < len; i += 2)
            if (buffer) buffer[out++] = span->s[i]; else ++out;
        return out;
    } else {
        span->len = 0;
        return 0;
    }
    return out;
}

// Registers the sets for a scope and withdraws them after.
class ScopedTestCharSets {
public:
    ScopedTestCharSets()
    {
        WrittenSpans().clear();
        WideMaxBytes() = 2;
        String_SetCharSetHooks({LangSet, Archetype, MaxBytes, BoundaryLength, Convert});
    }
    ~ScopedTestCharSets() { String_SetCharSetHooks({}); }
    ScopedTestCharSets(const ScopedTestCharSets&) = delete;
    ScopedTestCharSets& operator=(const ScopedTestCharSets&) = delete;
};

}  // namespace test_charsets
