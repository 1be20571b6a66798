// Base64: the encoder and decoder both code lines share (the same bytes).
//
// The decoder trusts its table: bytes outside the alphabet decode as the
// table's 0xFF and are cut to 8 bits, as the senders of these bodies expect.
#include "tova/libtova/clib/tova_clib_base64.h"

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"

const char tova_base64_alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

constexpr auto MakeStandardTable()
{
    struct Table {
        uint8_t fValue[256];
    } table{};
    for (auto& v : table.fValue) v = 0xFF;
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int32_t i = 0; i < 64; ++i) table.fValue[uint8_t(kAlphabet[i])] = uint8_t(i);
    return table;
}

constexpr auto kStandardTable = MakeStandardTable();

int32_t Base64Length(int32_t in_len) { return in_len <= 0 ? 0 : 4 * ((in_len + 2) / 3); }

// The next character of a group: one separator before it is skipped; past
// the end it reads as '='; with `escaped` a "%hh" stands for its byte.
uint8_t NextChar(const char* in, int32_t in_len, int32_t& pos, const char* separator, int32_t separator_len,
                 bool escaped)
{
    if (separator_len > 0 && pos + separator_len <= in_len && tova_memcmp(in + pos, separator, separator_len) == 0)
        pos += separator_len;
    if (pos >= in_len) return '=';
    if (escaped && in[pos] == '%' && pos + 2 < in_len && tova_ishexdigit(uint8_t(in[pos + 1])) &&
        tova_ishexdigit(uint8_t(in[pos + 2]))) {
        const uint8_t c = uint8_t(tova_digit_value(uint8_t(in[pos + 1])) * 16 + tova_digit_value(uint8_t(in[pos + 2])));
        pos += 3;
        return c;
    }
    return uint8_t(in[pos++]);
}

int32_t Decode(const char* in, int32_t in_len, void* out, int32_t capacity, const char* separator,
               const uint8_t* table, bool escaped)
{
    if (!in || in_len <= 0) return 0;
    const uint8_t* t = table ? table : kStandardTable.fValue;
    const int32_t separator_len = separator ? tova_strlen(separator) : 0;
    auto* o = static_cast<uint8_t*>(out);
    int32_t produced = 0;
    auto emit = [&](uint32_t byte) {
        if (o) o[produced] = uint8_t(byte);
        ++produced;
        return capacity > 0 && produced >= capacity;
    };
    int32_t pos = 0;
    while (pos < in_len) {
        // Every separator before a group is skipped, not only one: a blank
        // line holds no data.
        while (separator_len > 0 && pos + separator_len <= in_len &&
               tova_memcmp(in + pos, separator, separator_len) == 0)
            pos += separator_len;
        if (pos >= in_len) break;
        const uint8_t c0 = NextChar(in, in_len, pos, nullptr, 0, escaped);
        // A pad where a group begins ends the data: it holds no byte, and
        // read as a digit it would add a 0xFF to what the callers get.
        if (c0 == '=') break;
        const uint8_t c1 = NextChar(in, in_len, pos, separator, separator_len, escaped);
        // Likewise a group of one character: its six bits make no byte.
        if (c1 == '=') break;
        const uint8_t c2 = NextChar(in, in_len, pos, separator, separator_len, escaped);
        const uint8_t c3 = NextChar(in, in_len, pos, separator, separator_len, escaped);
        if (emit((uint32_t(t[c0]) << 2) | (uint32_t(t[c1]) >> 4)) || c2 == '=') break;
        if (emit((uint32_t(t[c1]) << 4) | (uint32_t(t[c2]) >> 2)) || c3 == '=') break;
        if (emit((uint32_t(t[c2]) << 6) | uint32_t(t[c3]))) break;
    }
    return produced;
}

}  // namespace

int32_t tova_format_base64(char* out, const void* in, int32_t in_len, const char* alphabet, int32_t line_len,
                           const char* line_break)
{
    if (in_len <= 0 || !in) return 0;
    const char* a = alphabet ? alphabet : tova_base64_alphabet;
    const int32_t break_len = line_break ? tova_strlen(line_break) : 0;
    if (line_len < 0) line_len = 0;
    if (!out) {
        const int32_t n = Base64Length(in_len);
        return line_len ? n + (n + line_len - 1) / line_len * break_len : n;
    }
    const auto* b = static_cast<const uint8_t*>(in);
    int32_t written = 0;
    int32_t column = 0;
    auto put_break = [&]() {
        tova_memcpy(out + written, line_break, break_len);
        written += break_len;
    };
    int32_t i = 0;
    for (; in_len - i > 3; i += 3) {
        out[written++] = a[b[i] >> 2];
        out[written++] = a[((b[i] << 4) | (b[i + 1] >> 4)) & 63];
        out[written++] = a[((b[i + 1] << 2) | (b[i + 2] >> 6)) & 63];
        out[written++] = a[b[i + 2] & 63];
        column += 4;
        if (line_len && column >= line_len) {
            put_break();
            column = 0;
        }
    }
    const int32_t left = in_len - i;
    const uint8_t b0 = b[i];
    const uint8_t b1 = left > 1 ? b[i + 1] : 0;
    const uint8_t b2 = left > 2 ? b[i + 2] : 0;
    out[written++] = a[b0 >> 2];
    out[written++] = a[((b0 << 4) | (b1 >> 4)) & 63];
    out[written++] = left > 1 ? a[((b1 << 2) | (b2 >> 6)) & 63] : '=';
    out[written++] = left > 2 ? a[b2 & 63] : '=';
    if (line_len) put_break();
    return written;
}

void tova_base64_make_table(const char* alphabet, uint8_t* out_table)
{
    TOVA_ASSERT_MSG(out_table != nullptr, "out_table != tova_nil");
    if (!out_table) return;
    const char* a = alphabet ? alphabet : tova_base64_alphabet;
    tova_memset(out_table, 0xFF, 256);
    for (int32_t i = 0; i < 64; ++i) out_table[uint8_t(a[i])] = uint8_t(i);
}

int32_t tova_base64_decode(const char* in, int32_t in_len, void* out, int32_t capacity, const char* separator,
                           const uint8_t* table)
{
    return Decode(in, in_len, out, capacity, separator, table, false);
}

int32_t tova_base64_decode_escaped(const char* in, int32_t in_len, void* out, int32_t capacity,
                                   const char* separator, const uint8_t* table)
{
    return Decode(in, in_len, out, capacity, separator, table, true);
}

