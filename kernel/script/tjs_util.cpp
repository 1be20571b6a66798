#include "script/tjs_util.h"

#include <cstring>

#include "script/tjs_number.h"
#include "script/tjs_string.h"

namespace {

bool StartsWith(const char* text, int32_t length, const char* bytes, int32_t n)
{
    return length >= n && memcmp(text, bytes, size_t(n)) == 0;
}

int32_t UTF8Space(const char* text, int32_t length)
{
    const auto* u = reinterpret_cast<const uint8_t*>(text);
    if (u[0] == 0xA0)
        return 1;
    // U+00A0 written as UTF-8, which the first line reads as the character it is.
    if (length >= 2 && u[0] == 0xC2 && u[1] == 0xA0)
        return 2;
    if (length < 3)
        return 0;
    if (u[0] == 0xE1 && u[1] == 0x9A && u[2] == 0x80)
        return 3;
    if (u[0] == 0xE2 && u[1] == 0x80 && ((u[2] >= 0x80 && u[2] <= 0x8B) || u[2] == 0xAF))
        return 3;
    if (u[0] == 0xE2 && u[1] == 0x81 && u[2] == 0x9F)
        return 3;
    if (u[0] == 0xE3 && u[1] == 0x80 && u[2] == 0x80)
        return 3;
    return 0;
}

bool IsUnicodeSpace(int32_t code)
{
    return code == 0xA0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200B) || code == 0x202F ||
           code == 0x205F || code == 0x3000;
}

}  // namespace

int32_t JSUtil_IsSpace(const char* text, int32_t length, int32_t charset)
{
    if (length <= 0)
        return 0;
    const char c = text[0];
    if (c == ' ' || c == '\t' || c == '\v' || c == '\f')
        return 1;
    if (charset == kTJSCharSet_ShiftJIS)
        return StartsWith(text, length, "\x81\x40", 2) ? 2 : 0;
    if (charset == kTJSCharSet_EUCJP)
        return StartsWith(text, length, "\xA1\xA1", 2) ? 2 : 0;
    if (charset == kTJSCharSet_UTF8)
        return UTF8Space(text, length);
    if (uint8_t(c) < 0x80)
        return 0;
    // The newest handsets know the Unicode spaces of every other set too, by the character's code.
    const int32_t n = TJSCore_CharStep(text, length, charset);
    return IsUnicodeSpace(TJSCore_ToUCS2(text, n, charset)) ? n : 0;
}

int32_t JSUtil_IsSpaceOlder(const char* text, int32_t length, int32_t charset)
{
    if (charset != kTJSCharSet_ShiftJIS && charset != kTJSCharSet_EUCJP && charset != kTJSCharSet_UTF8 && length > 0 &&
        uint8_t(text[0]) >= 0x80)
        return 0;
    return JSUtil_IsSpace(text, length, charset);
}

int32_t JSUtil_SkipSpace(const char** cursor, int32_t* length, int32_t charset, bool older)
{
    int32_t skipped = 0;
    auto space = [&] {
        return older ? JSUtil_IsSpaceOlder(*cursor, *length, charset) : JSUtil_IsSpace(*cursor, *length, charset);
    };
    for (int32_t n; (n = space()) > 0;) {
        *cursor += n;
        *length -= n;
        skipped += n;
    }
    return skipped;
}

int32_t JSUtil_CharCode(const char* text, int32_t length, int32_t charset, uint32_t* code)
{
    *code = 0;
    if (length <= 0)
        return 0;
    const int32_t n = TJSCore_CharStep(text, length, charset) >= 2 ? 2 : 1;
    for (int32_t i = 0; i < n; ++i)
        *code = *code << 8 | uint8_t(text[i]);
    return n;
}

int32_t JSUtil_FormatMessage(char* buffer, int32_t size, const char* format, uintptr_t argument)
{
    int32_t written = 0;
    bool replaced = false;
    // Writes n bytes when they fit before the NUL; false when they do not.
    auto put = [&](const char* bytes, int32_t n) {
        if (buffer && written + n > size - 1)
            return false;
        if (buffer)
            memcpy(buffer + written, bytes, size_t(n));
        written += n;
        return true;
    };
    auto finish = [&](int32_t result) {
        if (buffer && size > 0)
            buffer[written < size ? written : size - 1] = 0;
        return result;
    };
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            if (!put(p, 1))
                return finish(0);
            continue;
        }
        if (replaced)
            break;
        replaced = true;
        const char directive = p[1];
        if (!directive)
            break;
        ++p;
        char number[kJSUtil_IntegerTextMax];
        const char* text = "";
        int32_t n = 0;
        char name[256];
        switch (directive) {
        case 'F': {
            const auto fixed = TJSFixed(argument);
            n = fixed ? TJSCore_FixedCopy(fixed, name, int32_t(sizeof name)) : 0;
            n = n < int32_t(sizeof name) ? n : int32_t(sizeof name);
            text = name;
            break;
        }
        case 'd':
            n = JSUtil_IntegerText(int32_t(argument), number);
            text = number;
            break;
        case 's':
            text = argument ? reinterpret_cast<const char*>(argument) : "";
            n = int32_t(strlen(text));
            break;
        case '%':
            text = "%";
            n = 1;
            break;
        default: break;
        }
        if (!put(text, n))
            return finish(written);
    }
    return finish(written);
}

namespace {

bool EscapeKeeps(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c && strchr("@*_+-./", c));
}

// The two hexadecimal digits at p as a byte, -1 when they are not there.
int32_t HexByte(const char* p, int32_t available)
{
    if (available < 2)
        return -1;
    const int32_t hi = JSUtil_DigitValue(uint8_t(p[0])), lo = JSUtil_DigitValue(uint8_t(p[1]));
    return hi < 16 && lo < 16 ? hi * 16 + lo : -1;
}

// A builder pass over a new string: `step` appends and answers false when
// memory ran out; the string (its length into *out_length when asked), nil then.
template <typename Step>
TJSString Build(Step step, int32_t* out_length)
{
    const TJSString s = TJSString_New(nullptr, 0);
    if (!s)
        return 0;
    TJSStringCursor c;
    TJSString_BeginEdit(s, &c);
    const bool ok = step(s, &c);
    const int32_t length = TJSString_EndEdit(s, &c);
    if (ok) {
        if (out_length)
            *out_length = length;
        return s;
    }
    TJSString_Release(s, -1);
    return 0;
}

bool AppendPercent(TJSString s, TJSStringCursor* c, uint8_t b)
{
    return TJSString_AppendByte(s, c, '%') && TJSString_AppendHexByte(s, c, b);
}

bool AppendUnit(TJSString s, TJSStringCursor* c, int32_t code, int32_t charset)
{
    char bytes[4];
    const int32_t n = TJSCore_FromUCS2(uint32_t(code), charset, bytes);
    return n == 0 || TJSString_AppendBytes(s, c, bytes, n);
}

// A coder's answer: its string only when it got through the whole text.
int32_t Conclude(TJSString s, int32_t result, TJSString* out)
{
    if (!s)
        return kJSUtil_URINoMemory;
    if (result != kJSUtil_URIOk) {
        TJSString_Release(s, -1);
        return result;
    }
    *out = s;
    return kJSUtil_URIOk;
}

}  // namespace

TJSString JSUtil_Escape(const char* text, int32_t length, int32_t charset, int32_t* out_length)
{
    return Build([&](TJSString s, TJSStringCursor* c) {
        for (int32_t i = 0; i < length;) {
            const int32_t n = TJSCore_CharStep(text + i, length - i, charset);
            if (n == 1 && EscapeKeeps(uint8_t(text[i]))) {
                if (!TJSString_AppendByte(s, c, uint8_t(text[i])))
                    return false;
            } else if (const int32_t code = TJSCore_ToUCS2(text + i, n, charset); code >= 0x100) {
                if (!TJSString_AppendCS(s, c, "%u") || !TJSString_AppendHexByte(s, c, uint8_t(code >> 8)) ||
                    !TJSString_AppendHexByte(s, c, uint8_t(code)))
                    return false;
            } else if (code >= 0 && !AppendPercent(s, c, uint8_t(code))) {
                return false;
            }
            i += n;
        }
        return true;
    }, out_length);
}

TJSString JSUtil_Unescape(const char* text, int32_t length, int32_t charset, int32_t* out_length)
{
    return Build([&](TJSString s, TJSStringCursor* c) {
        for (int32_t i = 0; i < length;) {
            if (text[i] == '%') {
                const int32_t hi = i + 1 < length && text[i + 1] == 'u' ? HexByte(text + i + 2, length - i - 2) : -1;
                const int32_t lo = hi >= 0 ? HexByte(text + i + 4, length - i - 4) : -1;
                if (hi >= 0 && lo >= 0) {
                    if (!AppendUnit(s, c, hi << 8 | lo, charset))
                        return false;
                    i += 6;
                    continue;
                }
                const int32_t b = HexByte(text + i + 1, length - i - 1);
                if (b >= 0) {
                    if (!AppendUnit(s, c, b, charset))
                        return false;
                    i += 3;
                    continue;
                }
            }
            if (!TJSString_AppendByte(s, c, uint8_t(text[i])))
                return false;
            ++i;
        }
        return true;
    }, out_length);
}

int32_t JSUtil_EncodeURI(const char* text, int32_t length, int32_t charset, JSUtil_URIKeep keep, TJSString* out,
                         int32_t* out_length)
{
    *out = 0;
    int32_t result = kJSUtil_URIOk;
    const TJSString s = Build([&](TJSString str, TJSStringCursor* c) {
        for (int32_t i = 0; i < length;) {
            const int32_t n = TJSCore_CharStep(text + i, length - i, charset);
            if (n == 1 && uint8_t(text[i]) < 0x80 && keep(uint8_t(text[i]))) {
                if (!TJSString_AppendByte(str, c, uint8_t(text[i])))
                    return false;
                ++i;
                continue;
            }
            const int32_t code = n > 0 ? TJSCore_ToUCS2(text + i, n, charset) : -1;
            char bytes[4];
            const int32_t m = code >= 0 ? TJSCore_FromUCS2(uint32_t(code), kTJSCharSet_UTF8, bytes) : 0;
            if (m == 0) {
                result = kJSUtil_URIMalformed;
                return true;
            }
            for (int32_t j = 0; j < m; ++j)
                if (!AppendPercent(str, c, uint8_t(bytes[j])))
                    return false;
            i += n;
        }
        return true;
    }, out_length);
    return Conclude(s, result, out);
}

int32_t JSUtil_DecodeURI(const char* text, int32_t length, int32_t charset, JSUtil_URIKeep reserved, TJSString* out,
                         int32_t* out_length)
{
    *out = 0;
    int32_t result = kJSUtil_URIOk;
    const TJSString s = Build([&](TJSString str, TJSStringCursor* c) {
        for (int32_t i = 0; i < length;) {
            if (text[i] != '%') {
                if (!TJSString_AppendByte(str, c, uint8_t(text[i])))
                    return false;
                ++i;
                continue;
            }
            const int32_t lead = HexByte(text + i + 1, length - i - 1);
            const int32_t n = lead < 0 ? 0 : lead < 0x80 ? 1 : lead >= 0xC0 && lead <= 0xDF ? 2
                              : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF7 ? 4 : 0;
            char utf8[4];
            bool good = n > 0;
            for (int32_t j = 0; good && j < n; ++j) {
                const int32_t at = i + 3 * j;
                const int32_t b = at < length && text[at] == '%' ? HexByte(text + at + 1, length - at - 1) : -1;
                good = b >= 0 && (j == 0 || (b >= 0x80 && b <= 0xBF));
                utf8[j] = char(b);
            }
            if (!good) {
                result = kJSUtil_URIMalformed;
                return true;
            }
            const int32_t code = TJSCore_ToUCS2(utf8, n, kTJSCharSet_UTF8);
            char bytes[4];
            int32_t m = code >= 0 ? TJSCore_FromUCS2(uint32_t(code), charset, bytes) : 0;
            if (m == 0) {
                bytes[0] = '?';
                m = 1;
            }
            const bool ok = m == 1 && uint8_t(bytes[0]) < 0x80 && reserved(uint8_t(bytes[0]))
                                ? TJSString_AppendBytes(str, c, text + i, 3 * n)
                                : TJSString_AppendBytes(str, c, bytes, m);
            if (!ok)
                return false;
            i += 3 * n;
        }
        return true;
    }, out_length);
    return Conclude(s, result, out);
}
