#include "script/tjs_util.h"

#include <cstdio>
#include <cstring>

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
    return 0;
}

int32_t JSUtil_SkipSpace(const char** cursor, int32_t* length, int32_t charset)
{
    int32_t skipped = 0;
    for (int32_t n; (n = JSUtil_IsSpace(*cursor, *length, charset)) > 0;) {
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
        char number[16];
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
            n = snprintf(number, sizeof number, "%d", int32_t(argument));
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
