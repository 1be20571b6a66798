// The pattern-scan library's text and memory services and its formatter.
#include "zyn_text.h"

#include <cstring>

#include "zyn_store.h"

void* ZynMemMove(void* target, const void* source, size_t count) { return std::memmove(target, source, count); }

void* ZynMemSet(void* target, int value, size_t count) { return std::memset(target, value, count); }

const void* ZynMemFindByte(const void* buffer, int value, size_t count) { return std::memchr(buffer, value, count); }

const char* ZynTextFindChar(const char* text, int c) { return std::strchr(text, c); }

char* ZynTextCopy(char* target, const char* source, size_t size)
{
    if (size == 0)
        return target;
    size_t i = 0;
    for (; i + 1 < size && source[i] != '\0'; ++i)
        target[i] = source[i];
    target[i] = '\0';
    return target;
}

int ZynTextCompare(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != '\0' && *x == *y) {
        ++x;
        ++y;
    }
    return *x - *y;
}

size_t ZynTextLength(const char* text) { return std::strlen(text); }

char* ZynTextAlloc(size_t size)
{
    if (size >= 0xFFFFFFFFu)
        return nullptr;
    return static_cast<char*>(ZynAlloc(static_cast<uint32_t>(size + 1)));
}

char* ZynTextDuplicate(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = ZynTextAlloc(length);
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

char* ZynTextTrim(char* text, const char* set, ZynTrimEnd where)
{
    size_t length = std::strlen(text);
    if (where != ZynTrimEnd::Start) {
        while (length > 0 && std::strchr(set, text[length - 1]) != nullptr)
            --length;
        text[length] = '\0';
    }
    if (where != ZynTrimEnd::End) {
        size_t skip = 0;
        while (skip < length && std::strchr(set, text[skip]) != nullptr)
            ++skip;
        std::memmove(text, text + skip, length - skip + 1);
    }
    return text;
}

namespace {

// The digits of a value as wide as a long, in base 10 or 16 (lower case).
void DigitsText(unsigned long value, unsigned base, char* buffer)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    char digits[24];
    int n = 0;
    do {
        digits[n++] = kDigits[value % base];
        value /= base;
    } while (value != 0);
    for (int i = 0; i < n; ++i)
        buffer[i] = digits[n - 1 - i];
    buffer[n] = '\0';
}

}  // namespace

char* ZynTextFromUnsigned(uint32_t value, char* buffer)
{
    DigitsText(value, 10, buffer);
    return buffer;
}

char* ZynTextFromSigned(int32_t value, char* buffer)
{
    if (value >= 0)
        return ZynTextFromUnsigned(static_cast<uint32_t>(value), buffer);
    buffer[0] = '-';
    ZynTextFromUnsigned(0u - static_cast<uint32_t>(value), buffer + 1);
    return buffer;
}

char* ZynTextFromHex(uint32_t value, char* buffer)
{
    DigitsText(value, 16, buffer);
    return buffer;
}

int32_t ZynTextToSigned(const char* text)
{
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + static_cast<uint32_t>(*text - '0');  // wraps as the 32-bit word does
    return static_cast<int32_t>(negative ? 0u - value : value);
}

uint32_t ZynTextToHex(const char* text)
{
    uint32_t value = 0;
    for (;; ++text) {
        const char c = *text;
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return value;
        value = value << 4 | digit;
    }
}

// ---- formatter ----------------------------------------------------------

namespace {

// Where the pieces go: copying stops at the first piece that does not fit,
// counting goes on to the end.
struct FormatOutput {
    char* buffer;
    size_t size;
    size_t used = 0;
    size_t total = 0;
    bool stopped = false;

    void piece(const char* text, size_t length)
    {
        total += length;
        if (stopped || size == 0)
            return;
        if (used + length > size - 1) {
            stopped = true;
            return;
        }
        std::memcpy(buffer + used, text, length);
        used += length;
    }
};

}  // namespace

int ZynFormatList(char* buffer, size_t size, const char* format, va_list arguments)
{
    if (!format || (!buffer && size != 0))
        return -1;
    FormatOutput out{buffer, size};
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            const char* run = p;
            while (*p != '\0' && *p != '%')
                ++p;
            out.piece(run, static_cast<size_t>(p - run));
            continue;
        }
        const char* directive = p++;
        const bool isLong = *p == 'l';
        if (isLong)
            ++p;
        char text[32];
        switch (*p) {
        case '%':
            if (isLong)
                out.piece(directive, 3);
            else
                out.piece("%", 1);
            break;
        case 'd':
        case 'i':
            if (isLong) {
                const long value = va_arg(arguments, long);
                text[0] = '-';
                DigitsText(value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value),
                                 10, text + 1);
                out.piece(value < 0 ? text : text + 1, std::strlen(text + 1) + (value < 0 ? 1 : 0));
            } else {
                ZynTextFromSigned(va_arg(arguments, int), text);
                out.piece(text, std::strlen(text));
            }
            break;
        case 'u':
        case 'x':
            if (isLong)
                DigitsText(va_arg(arguments, unsigned long), *p == 'u' ? 10 : 16, text);
            else if (*p == 'u')
                ZynTextFromUnsigned(va_arg(arguments, unsigned), text);
            else
                ZynTextFromHex(va_arg(arguments, unsigned), text);
            out.piece(text, std::strlen(text));
            break;
        case 'p':
            if (isLong) {
                out.piece(directive, 3);
                break;
            }
            DigitsText(reinterpret_cast<uintptr_t>(va_arg(arguments, void*)), 16, text);
            out.piece(text, std::strlen(text));
            break;
        case 's':
            if (isLong) {
                out.piece(directive, 3);
                break;
            }
            if (const char* s = va_arg(arguments, const char*))
                out.piece(s, std::strlen(s));
            break;
        case '\0':
            // A lone '%' (or "%l") at the end stands as it is.
            out.piece(directive, static_cast<size_t>(p - directive));
            continue;
        default:
            out.piece(directive, static_cast<size_t>(p - directive) + 1);
            break;
        }
        ++p;
    }
    if (size != 0)
        buffer[out.used] = '\0';
    return out.total > 0x7FFFFFFF ? -1 : static_cast<int>(out.total);
}

int ZynFormat(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int length = ZynFormatList(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}
