// Content parser: character-reference decoding.
#include "tova/libwww/netdoc/tova_netdoc_decode.h"

#include "tova/libtova/clib/tova_clib_slice.h"

namespace {

struct NamedRef {
    const char* fName;
    uint8_t fByte;
};
constexpr NamedRef kNamedRefs[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

int32_t PutCode(char* buffer, int32_t at, uint32_t code, int32_t target)
{
    uint8_t bytes[4];
    int32_t n;
    if (target != 32) {
        bytes[0] = code < 256 ? static_cast<uint8_t>(code) : '?';
        n = 1;
    } else if (code < 0x80) {
        bytes[0] = static_cast<uint8_t>(code);
        n = 1;
    } else if (code < 0x800) {
        bytes[0] = static_cast<uint8_t>(0xC0 | (code >> 6));
        bytes[1] = static_cast<uint8_t>(0x80 | (code & 0x3F));
        n = 2;
    } else if (code < 0x10000) {
        bytes[0] = static_cast<uint8_t>(0xE0 | (code >> 12));
        bytes[1] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
        bytes[2] = static_cast<uint8_t>(0x80 | (code & 0x3F));
        n = 3;
    } else {
        bytes[0] = static_cast<uint8_t>(0xF0 | (code >> 18));
        bytes[1] = static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F));
        bytes[2] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
        bytes[3] = static_cast<uint8_t>(0x80 | (code & 0x3F));
        n = 4;
    }
    if (buffer)
        for (int32_t i = 0; i < n; ++i)
            buffer[at + i] = static_cast<char>(bytes[i]);
    return n;
}

// The length of the reference at text[0] == '&' (through ';') and its code,
// or 0 when it is no reference the decoder knows; -1 for a bad code point.
int32_t ReadRef(const char* text, int32_t length, uint32_t* out_code)
{
    int32_t semi = 1;
    while (semi < length && semi < 12 && text[semi] != ';')
        ++semi;
    if (semi >= length || text[semi] != ';')
        return 0;
    const char* body = text + 1;
    int32_t body_length = semi - 1;
    if (body_length >= 2 && body[0] == '#') {
        uint32_t code = 0;
        int32_t i = 1;
        int32_t base = 10;
        if (body[1] == 'x' || body[1] == 'X') {
            base = 16;
            i = 2;
        }
        if (i >= body_length)
            return 0;
        for (; i < body_length; ++i) {
            char c = body[i];
            uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<uint32_t>(c - '0');
            else if (base == 16 && c >= 'a' && c <= 'f')
                digit = static_cast<uint32_t>(c - 'a' + 10);
            else if (base == 16 && c >= 'A' && c <= 'F')
                digit = static_cast<uint32_t>(c - 'A' + 10);
            else
                return 0;
            code = code * base + digit;
            if (code > 0x10FFFF)
                return -1;
        }
        if (code == 0)
            return -1;
        *out_code = code;
        return semi + 1;
    }
    for (const NamedRef& ref : kNamedRefs) {
        if (tova_ss_streq_cs(body, body_length, ref.fName)) {
            *out_code = ref.fByte;
            return semi + 1;
        }
    }
    return 0;
}

}  // namespace

int32_t TContentParser_DecodeText(void* /*owner*/, char* buffer, const char* text, int32_t length,
                                  int32_t target_charset, int32_t /*source_charset*/, int32_t /*mode*/)
{
    if (text == nullptr || length <= 0)
        return 0;
    int32_t out = 0;
    int32_t i = 0;
    while (i < length) {
        if (text[i] == '&') {
            uint32_t code;
            int32_t used = ReadRef(text + i, length - i, &code);
            if (used < 0)
                return TOVA_E_INVAL;
            if (used > 0) {
                out += PutCode(buffer, out, code, target_charset);
                i += used;
                continue;
            }
        }
        if (buffer)
            buffer[out] = text[i];
        ++out;
        ++i;
    }
    return out;
}
