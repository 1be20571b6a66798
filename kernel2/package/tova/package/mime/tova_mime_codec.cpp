// Quoted-printable and encoded words.
#include "package/tova/package/mime/tova_mime_codec.h"

#include "package/tova/package/mime/tova_mime_lib.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/util/tova_inet_header.h"

namespace tova2 {

namespace {

// Converts between raw bytes and the two text forms of mail, quoted-printable and encoded words of
// the shape =?set?Q?text?=. EncodeLine does the escaping both for TMIMEQP_Encode, which yields at
// most one line per call, and for the Q form of TMIMEWord_Encode; TMIMEWord_Decode checks the
// frame of a word and hands its inside to TMIMEQP_Decode or to the shared base64 decoder. No state
// is kept between calls, so a caller of an encoder advances its source by *out_consumed and calls
// again.
constexpr char kHex[] = "0123456789ABCDEF";

// The escaping of quoted-printable, with the word rule: inside an encoded
// word a blank, '?' or '_' would end or change the word for its reader.
int32_t EncodeLine(const char* source, int32_t length, char* output, int32_t budget, const char* line_break,
                   int32_t* out_consumed, bool word)
{
    const int32_t break_length = line_break ? tova_strlen(line_break) : 0;
    int32_t count = 0;
    // Room counts the text columns alone; the closing '=' and the line break are not taken from
    // it. Stopping with one column left gives plain text its place for the sign: a budget of 76
    // takes 75 plain bytes, then writes '=' and the break.
    int32_t room = budget;
    int32_t i = 0;
    auto write = [&](const char* p, int32_t n) {
        if (output) tova_mem_copy(output + count, p, n);
        count += n;
    };
    auto soft_break = [&] {
        // A word ends complete: its reader has no next line to join.
        if (!word) write("=", 1);
        if (line_break) write(line_break, break_length);
    };
    while (i < length) {
        if (room < 2) {
            soft_break();
            break;
        }
        const uint8_t b = uint8_t(source[i]);
        // Outside a word a blank is escaped just before a CR, since mail transport may strip
        // blanks at a line end. A lone LF counts as a control character and becomes =0A, while a
        // CR outside a word is taken below as a line end.
        const bool escape = ((b == '\t' || b == ' ') && i + 1 < length && source[i + 1] == '\r') ||
                            (b < 32 && b != '\t') || b > 126 || b == '=' ||
                            (word && (b == ' ' || b == '\t' || b == '?' || b == '_'));
        if (escape && b == '\r' && !word) {
            if (line_break) write(line_break, break_length);
            ++i;
            if (i < length && source[i] == '\n') ++i;
            break;
        }
        if (escape) {
            // The three columns of an escape must stay together, so with two left the line ends
            // first and the byte, not yet consumed, opens the next call.
            if (room < 3) {
                soft_break();
                break;
            }
            const char e[3] = {'=', kHex[b >> 4], kHex[b & 15]};
            write(e, 3);
            room -= 3;
        } else {
            write(reinterpret_cast<const char*>(&b), 1);
            room -= 1;
        }
        ++i;
    }
    // Source that runs out before the budget leaves the loop with no break written, so the last
    // line stays open.
    if (out_consumed) *out_consumed = i;
    return count;
}

bool IsBase64Text(const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (c != '=' && c != '\r' && c != '\n' && tova_mem_find(tova_base64_alphabet, c, 64) == nullptr)
            return false;
    }
    return true;
}

}  // namespace

// With a null output the capacity is ignored and nothing is stored, which gives the size to
// allocate. A sign followed by two hex digits yields one byte: =3D gives 3 * 16 + 13 = 61, the '='
// itself.
int32_t TMIMEQP_Decode(const char* source, int32_t length, char* output, int32_t capacity)
{
    TOVA_ASSERT(source && length > 0);
    if (source == nullptr || length <= 0) return -1;
    int32_t count = 0;
    auto put = [&](uint8_t c) -> bool {
        if (output) {
            if (count >= capacity) return false;
            output[count] = char(c);
        }
        ++count;
        return true;
    };
    int32_t i = 0;
    while (i < length) {
        const uint8_t c = uint8_t(source[i]);
        if (c == '\r') {
            if (!put(c)) return -1;
            ++i;
            if (i < length && source[i] == '\n') {
                if (!put('\n')) return -1;
                ++i;
            }
        } else if (c == '=' && i + 1 < length && source[i + 1] == '\r') {
            i += i + 2 < length && source[i + 2] == '\n' ? 3 : 2;
        } else if (c == '=') {
            // A sign with fewer than two bytes after it is a cut escape and fails the whole text,
            // unlike a sign followed by two wrong digits.
            if (i + 2 >= length) return -1;
            const int32_t hi = tova_ss_digit_value(uint8_t(source[i + 1]));
            const int32_t lo = tova_ss_digit_value(uint8_t(source[i + 2]));
            if (hi < 0 || hi > 15 || lo < 0 || lo > 15) {
                // No escape: the sign is text, as it would be to any reader.
                if (!put(c)) return -1;
                ++i;
                continue;
            }
            const uint8_t byte = uint8_t(hi * 16 + lo);
            if (!put(byte)) return -1;
            i += 3;
            if ((byte == '\t' || byte == '\n' || byte == ' ') && i < length && source[i] == '\r') {
                ++i;
                if (i < length && source[i] == '\n') ++i;
            }
        } else {
            if (!put(c)) return -1;
            ++i;
        }
    }
    return count;
}

int32_t TMIMEQP_Encode(const char* source, int32_t length, char* output, int32_t budget, const char* line_break,
                       int32_t* out_consumed)
{
    TOVA_ASSERT(source && length > 0 && budget > 3);
    if (out_consumed) *out_consumed = 0;
    // A refused call returns 0 with 0 bytes consumed, so a caller that loops until the source is
    // used up must test for that.
    if (source == nullptr || length <= 0 || budget <= 3) return 0;
    return EncodeLine(source, length, output, budget, line_break, out_consumed, false);
}

int32_t TMIMEWord_Decode(const char* text, int32_t length, char* output, int32_t capacity, int32_t* out_charset)
{
    // Four bytes at least keep the opening and closing marks from overlapping. For =?utf-8?Q?=41?=
    // the inside is 11 bytes, the name 5, the rest 5 and the encoded text 3, which decodes to one
    // byte.
    if (text == nullptr || length < 4) return -1;
    if (text[0] != '=' || text[1] != '?' || text[length - 2] != '?' || text[length - 1] != '=') return -1;
    const char* inside = text + 2;
    const int32_t inside_length = length - 4;
    int32_t name_length = 0;
    while (name_length < inside_length && inside[name_length] != '?') ++name_length;
    if (name_length >= inside_length) return -1;
    const TCharSetInfo* charset = CharSetInfo_Lookup(inside, name_length);
    if (charset == nullptr) return -1;
    const char* rest = inside + name_length + 1;
    const int32_t rest_length = inside_length - name_length - 1;
    if (rest_length < 2 || rest[1] != '?' || (rest[0] != 'B' && rest[0] != 'Q')) return -1;
    const char* encoded = rest + 2;
    const int32_t encoded_length = rest_length - 2;
    // A '?' inside means a second word, or text between words.
    if (tova_mem_find(encoded, '?', encoded_length) != nullptr) return -1;
    int32_t result = 0;
    if (encoded_length > 0) {
        if (rest[0] == 'B') {
            // The shared decoder reads a byte outside its alphabet as all ones.
            if (!IsBase64Text(encoded, encoded_length)) return -1;
            result = tova_base64_decode(encoded, encoded_length, nullptr, 0, "\r\n", nullptr);
            if (output != nullptr && result > capacity) return -1;
            if (output != nullptr && result > 0)
                result = tova_base64_decode(encoded, encoded_length, output, capacity, "\r\n", nullptr);
        } else {
            result = TMIMEQP_Decode(encoded, encoded_length, output, capacity);
        }
    }
    // An empty word returns 0 and leaves *out_charset as it was.
    if (result > 0 && out_charset) *out_charset = charset->fBase.fID;
    return result;
}

int32_t TMIMEWord_Encode(char* output, int32_t budget, const char* source, int32_t length, int32_t encoding,
                         int32_t charset, const char* append, int32_t* out_consumed)
{
    if (out_consumed) *out_consumed = 0;
    if (encoding != TOVA_MIMECODING_QP && encoding != TOVA_MIMECODING_BASE64) return -1;
    // A word naming no known set could be read by nobody.
    if (charset < 0 || charset >= TOVA_CHARSET_COUNT) return -1;
    const char* name = CharSetInfo_IDToInfo(charset)->fBase.fName;
    const int32_t name_length = tova_strlen(name);
    const int32_t append_length = append ? tova_strlen(append) : 0;
    // The 7 is the frame: '=?', then '?Q?' or '?B?', then '?='. With a budget of 76, a name of 5
    // letters and nothing to append, 64 columns are left.
    const int32_t room = budget - name_length - append_length - 7;
    if (room < (encoding == TOVA_MIMECODING_QP ? 1 : 4)) return -1;
    int32_t at = 0;
    auto write = [&](const char* p, int32_t n) {
        if (output) tova_mem_copy(output + at, p, n);
        at += n;
    };
    write("=?", 2);
    write(name, name_length);
    write(encoding == TOVA_MIMECODING_QP ? "?Q?" : "?B?", 3);
    int32_t consumed = 0;
    if (source != nullptr && length > 0) {
        if (encoding == TOVA_MIMECODING_QP) {
            at += EncodeLine(source, length, output ? output + at : nullptr, room, nullptr, &consumed, true);
        } else {
            // Whole groups of three bytes make four columns each, so padding can appear just where
            // the source ends: 64 columns take 16 * 3 = 48 bytes.
            consumed = room / 4 * 3;
            if (consumed > length) consumed = length;
            at += tova_format_base64(output ? output + at : nullptr, source, consumed, nullptr, 0, nullptr);
        }
    }
    write("?=", 2);
    if (append_length > 0) write(append, append_length);
    if (out_consumed) *out_consumed = consumed;
    return at;
}

}  // namespace tova2
