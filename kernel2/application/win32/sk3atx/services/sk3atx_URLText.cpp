// The host's navigation texts. The double-byte escape is the first line's
// (the platform's code-page rule, one implementation).
#include "application/win32/sk3atx/services/sk3atx_URLText.h"

#include <cstring>

#include "platform/sys/codepage.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// A character that is no hexadecimal digit counts as 0, as does the text's ending 0. "%zz" and
// "%00" therefore look alike to UnescapeURL, which treats both by their zero value.
int32_t HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

}  // namespace

char* EscapeDoubleByteChars(const char* text)
{
    const size_t length = std::strlen(text);
    // The worst case turns each byte into three characters: two bytes become at most six, and one
    // more holds the ending 0.
    auto* out = static_cast<char*>(tova_std_memory_alloc(length * 3 + 1));
    if (!out)
        return nullptr;
    out[plat::EscapeAnsiDoubleBytes(text, length, out)] = 0;
    return out;
}

char* UnescapeURL(const char* text)
{
    const size_t length = std::strlen(text);
    // Each round below takes at least one byte and writes at most one, so the result never
    // outgrows the text. The zeroed block ends it wherever n stops.
    auto* out = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!out)
        return nullptr;
    std::memset(out, 0, length + 1);
    size_t n = 0;
    for (size_t i = 0; i < length;) {
        if (text[i] != '%') {
            out[n++] = text[i++];
            continue;
        }
        if (text[i + 1] == '%') {
            out[n++] = '%';
            i += 2;
            continue;
        }
        // The bytes after the sign, as far as the text goes (its 0 ends it).
        const char high = text[i + 1];
        const char low = high ? text[i + 2] : 0;
        // "%41" gives 4 * 16 + 1 = 65, an "A"; a cut "%4" gives 4 * 16 + 0 = 64, an "@".
        const int32_t value = (HexValue(high) * 16 + HexValue(low)) % 256;
        if (value != 0) {
            out[n++] = static_cast<char>(value);
            // For the cut "%4" this steps to 3, past the length of 2, which the loop's i < length
            // test allows for.
            i += 3;
        } else if (high) {
            out[n++] = high;
            i += 2;
        } else {
            ++i;  // a sign at the very end: nothing after it to keep
        }
    }
    return out;
}

int32_t CharacterFallback(int32_t character, int32_t kind, char out_text[3], int32_t* out_length)
{
    auto set = [&](const char* bytes, int32_t length) {
        // No ending 0 is written, since "(c)" already fills the three bytes; the caller has to go
        // by the length.
        std::memcpy(out_text, bytes, size_t(length));
        *out_length = length;
        return 1;
    };
    if (kind == 1) {
        switch (character) {
        case 127: return set(" ", 1);
        case 169: return set("(c)", 3);
        case 174: return set("(R)", 3);
        case 183:
        case 8226: return set("\x81\x45", 2);
        default: return 0;
        }
    }
    if (kind == 4 && character >= 128 && character <= 159) {
        const char byte = static_cast<char>(character);
        return set(&byte, 1);
    }
    return 0;
}

}  // namespace tova2
