// Internet utilities: Base64 into strings, and the quoted-printable codec.
//
// Caller buffers only; the string forms write through a string cookie. The
// Base64 coder itself is the C-library layer's, which both code lines share.
#include "tova/libinet/util/tova_inet_util.h"

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"

namespace {

struct TEncodeArgs {
    const uint8_t* fIn;
    int32_t fLength;
};

int32_t FormatPlain(void* argument, char* buffer)
{
    const auto* args = static_cast<const TEncodeArgs*>(argument);
    return tova_format_base64(buffer, args->fIn, args->fLength, nullptr, 0, nullptr);
}

int32_t HexLetterValue(uint8_t c) { return tova_digit_value(c); }

}  // namespace

TString tova_base64_new_string(const void* in, int32_t in_len)
{
    const int32_t n = tova_format_base64(nullptr, in, in_len, nullptr, 0, nullptr);
    const TString string = String_NewSS(nullptr, n);
    if (!string || n == 0) return string;
    TovaLocked<char, TString> locked(string);
    tova_format_base64(locked.get(), in, in_len, nullptr, 0, nullptr);
    locked[n] = 0;
    return string;
}

tova_bool tova_base64_append_ss(TString string, TStringCookie* cookie, const void* in, int32_t in_len)
{
    TEncodeArgs args{static_cast<const uint8_t*>(in), in_len};
    return TStringCookie_AppendFormatted(string, cookie, FormatPlain, &args);
}

tova_bool tova_base64_append_cs(TString string, TStringCookie* cookie, const char* text)
{
    return tova_base64_append_ss(string, cookie, text, text ? tova_strlen(text) : 0);
}

tova_bool tova_base64_append_ts(TString string, TStringCookie* cookie, TString source)
{
    if (!source) return tova_true;
    if (source == string) {
        // The cookie's own text: its bytes so far, which move with the reserve.
        const int32_t n = cookie->fOffset;
        const int32_t needed = tova_format_base64(nullptr, cookie->fText, n, nullptr, 0, nullptr);
        if (!TStringCookie_Reserve(string, cookie, needed)) return tova_false;
        // The encoding lands behind the bytes it reads, so nothing is overwritten early.
        tova_format_base64(cookie->fText + n, cookie->fText, n, nullptr, 0, nullptr);
        cookie->fOffset += needed;
        return tova_true;
    }
    TovaLocked<const char, TString> locked(source);
    const char* text = locked.get();
    return tova_base64_append_ss(string, cookie, text, text ? tova_strlen(text) : 0);
}

int32_t tova_base64_decode_text(const char* in, int32_t in_len, void* out, int32_t* out_length)
{
    const char* separator = nullptr;
    for (int32_t i = 0; in && i < in_len; ++i) {
        if (in[i] == '\r') {
            separator = (i + 1 < in_len && in[i + 1] == '\n') ? "\r\n" : "\r";
            break;
        }
        if (in[i] == '\n') {
            separator = "\n";
            break;
        }
    }
    const int32_t produced = tova_base64_decode(in, in_len, out, 0, separator, nullptr);
    if (out_length) *out_length = produced;
    return in_len;
}

namespace {

// The escape after a '=' at in[i]: 1 with the byte of "=XY" (two hex digits),
// 2 for a soft line break (CR LF, or LF alone when `lf` allows it), 0 when the
// mark is stray and stands for itself; *used the bytes the escape takes.
int32_t QPEscape(const char* in, int32_t in_len, int32_t i, bool lf, uint8_t* byte, int32_t* used)
{
    *used = 1;
    if (i + 1 < in_len && lf && in[i + 1] == '\n') {
        *used = 2;
        return 2;
    }
    if (i + 2 < in_len && in[i + 1] == '\r' && in[i + 2] == '\n') {
        *used = 3;
        return 2;
    }
    if (i + 2 < in_len && tova_isxdigit(uint8_t(in[i + 1])) && tova_isxdigit(uint8_t(in[i + 2]))) {
        *byte = uint8_t(HexLetterValue(uint8_t(in[i + 1])) * 16 + HexLetterValue(uint8_t(in[i + 2])));
        *used = 3;
        return 1;
    }
    return 0;
}

}  // namespace

int32_t tova_qp_decode_line(const char* in, int32_t in_len, void* out, int32_t* out_length)
{
    if (out_length) *out_length = 0;
    if (!in || in_len <= 0) return 0;
    int32_t first_break = 0;
    while (first_break < in_len && in[first_break] != '\r' && in[first_break] != '\n') ++first_break;
    if (first_break + 1 >= in_len || in[first_break] != '\r' || in[first_break + 1] != '\n') return 0;
    auto* o = static_cast<uint8_t*>(out);
    int32_t produced = 0;
    auto emit = [&](uint8_t c) {
        if (o) o[produced] = c;
        ++produced;
    };
    int32_t i = 0;
    while (i < in_len) {
        const uint8_t c = uint8_t(in[i]);
        if (c == ' ' || c == '\t') {
            if (i + 2 < in_len && in[i + 1] == '\r' && in[i + 2] == '\n') {
                emit('\r');
                emit('\n');
                i += 3;
                break;
            }
            emit(c);
            ++i;
            continue;
        }
        if (c == '=') {
            uint8_t byte = 0;
            int32_t used = 1;
            const int32_t kind = QPEscape(in, in_len, i, false, &byte, &used);
            i += used;
            if (kind == 2)
                break;
            // A mark without two hex digits is no escape: it and what follows are text.
            emit(kind == 1 ? byte : uint8_t('='));
            continue;
        }
        if ((c >= 33 && c <= 60) || (c >= 62 && c <= 126)) {
            emit(c);
            ++i;
            continue;
        }
        if (c == '\r' && i + 1 < in_len && in[i + 1] == '\n') {
            emit('\r');
            emit('\n');
            i += 2;
            break;
        }
        ++i;  // any other byte is dropped
    }
    if (out_length) *out_length = produced;
    return i;
}

int32_t tova_qp_decode_text(const char* in, int32_t in_len, void* out, int32_t* out_length)
{
    auto* o = static_cast<uint8_t*>(out);
    int32_t produced = 0;
    auto emit = [&](uint8_t c) {
        if (o) o[produced] = c;
        ++produced;
    };
    for (int32_t i = 0; in && i < in_len;) {
        const uint8_t c = uint8_t(in[i]);
        if (c == '=') {
            uint8_t byte = 0;
            int32_t used = 1;
            const int32_t kind = QPEscape(in, in_len, i, true, &byte, &used);
            i += used;
            if (kind != 2)
                emit(kind == 1 ? byte : uint8_t('='));
            continue;
        }
        if (c == ' ' || c == '\t') {
            // A run of blanks before a line's end (or the text's) is padding.
            int32_t end = i;
            while (end < in_len && (in[end] == ' ' || in[end] == '\t')) ++end;
            const bool padding = end == in_len || in[end] == '\n' ||
                                 (in[end] == '\r' && end + 1 < in_len && in[end + 1] == '\n');
            for (; i < end; ++i)
                if (!padding) emit(uint8_t(in[i]));
            continue;
        }
        emit(c);
        ++i;
    }
    if (out_length) *out_length = produced;
    return in_len > 0 ? in_len : 0;
}

int32_t tova_inet_first_line(const char* text, int32_t len, tova_bool* out_crlf)
{
    if (out_crlf) *out_crlf = tova_false;
    int32_t i = 0;
    while (text && i < len && text[i] != '\r' && text[i] != '\n') ++i;
    if (!text || i >= len) return len < 0 ? 0 : len;
    if (text[i] == '\r' && i + 1 < len && text[i + 1] == '\n') {
        if (out_crlf) *out_crlf = tova_true;
        return i + 2;
    }
    return i;
}
