// The letter and roman forms of list ordinals.
#include "kernel/tova/libtova/util/ordinal/tova_ordinal_text.h"

#include <cstring>
#include <initializer_list>

namespace {

// Turns a list number into letters or roman digits, building the text in a local array first so
// that its length is known even with a nil buffer. The text gets no terminating zero; callers must
// use the returned length.
int32_t AlphaText(char* buffer, int32_t number, char first)
{
    if (number < 1)
        return 0;
    // The largest int32_t needs seven letters.
    char digits[8];
    int32_t count = 0;
    // Subtracting 1 makes z a digit and leaves no zero: 28 gives b, then 27 / 26 = 1 gives a,
    // reversed below to "ab".
    for (int32_t n = number; n > 0; n = (n - 1) / 26)
        digits[count++] = char(first + (n - 1) % 26);
    if (buffer)
        for (int32_t i = 0; i < count; ++i)
            buffer[i] = digits[count - 1 - i];
    return count;
}

constexpr const char* kHundreds[] = {"", "c", "cc", "ccc"};
constexpr const char* kTens[] = {"", "x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc"};
constexpr const char* kUnits[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};

int32_t RomanText(char* buffer, int32_t number, bool upper)
{
    if (number < 1)
        return 0;
    char text[12];
    int32_t len = 0;
    if (number >= 400) {
        char digits[12];
        for (int32_t n = number; n > 0; n /= 10)
            digits[len++] = char('0' + n % 10);
        for (int32_t i = 0; i < len; ++i)
            text[i] = digits[len - 1 - i];
    } else {
        // kHundreds ends at 3, hence the branch at 400. The longest text is 388, "ccclxxxviii", 11
        // bytes.
        for (const char* part : {kHundreds[number / 100], kTens[number / 10 % 10], kUnits[number % 10]})
            for (; *part; ++part)
                text[len++] = upper ? char(*part - 'a' + 'A') : *part;
    }
    TOVA_ASSERT(len < 12);
    if (buffer)
        std::memcpy(buffer, text, size_t(len));
    return len;
}

}  // namespace

int32_t tova_format_lower_alpha(char* buffer, int32_t number) { return AlphaText(buffer, number, 'a'); }
int32_t tova_format_upper_alpha(char* buffer, int32_t number) { return AlphaText(buffer, number, 'A'); }
int32_t tova_format_lower_roman(char* buffer, int32_t number) { return RomanText(buffer, number, false); }
int32_t tova_format_upper_roman(char* buffer, int32_t number) { return RomanText(buffer, number, true); }
