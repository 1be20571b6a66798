// C-string primitives: lengths, copies and comparisons of NUL-terminated texts.
#include "tova/libtova/clib/tova_clib_cstring.h"

#include "tova/libtova/clib/tova_clib_ctype.h"

namespace {
// Measures, copies, joins and compares NUL-terminated text one byte at a time. The copying and
// joining routines return the destination they were given; the joining ones find its end with
// tova_strlen and pass that position to the matching copy. Comparisons return the difference of
// the first unequal bytes, taken through this cast so that 0x80 and above sort after ASCII even
// where char is signed. The case-blind ones map both bytes through tova_tolower_table first.
// tova_ss_compare goes by lengths instead, so a NUL inside its texts is an ordinary byte.
inline uint8_t U(char c) { return static_cast<uint8_t>(c); }
}  // namespace

// Byte by byte: a word-wide scan would read past the terminator, outside the
// text's own memory, whenever the text ends inside a word.
int32_t tova_strlen(const char* text)
{
    const char* p = text;
    while (*p)
        ++p;
    return static_cast<int32_t>(p - text);
}

char* tova_strcpy(char* destination, const char* text)
{
    char* d = destination;
    while ((*d++ = *text++) != 0) {
    }
    return destination;
}

char* tova_strcat(char* destination, const char* text)
{
    tova_strcpy(destination + tova_strlen(destination), text);
    return destination;
}

char* tova_strncpy(char* destination, const char* text, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        destination[i] = text[i];
        if (text[i] == 0)
            break;
    }
    return destination;
}

char* tova_strncat(char* destination, const char* text, int32_t n)
{
    tova_strncpy(destination + tova_strlen(destination), text, n);
    return destination;
}

int32_t tova_strcmp(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        // Testing for a difference before testing for the end also settles texts of unequal
        // length: "ab" against "abc" meets NUL against 'c' and returns 0 - 99 = -99.
        if (*a != *b)
            return U(*a) - U(*b);
        if (*a == 0)
            return 0;
    }
}

int32_t tova_stricmp(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const uint8_t ca = tova_tolower_table[U(*a)];
        const uint8_t cb = tova_tolower_table[U(*b)];
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
}

int32_t tova_strncmp(const char* a, const char* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return U(a[i]) - U(b[i]);
        if (a[i] == 0)
            return 0;
    }
    return 0;
}

int32_t tova_strnicmp(const char* a, const char* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t ca = tova_tolower_table[U(a[i])];
        const uint8_t cb = tova_tolower_table[U(b[i])];
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
    return 0;
}

int32_t tova_ss_compare(const char* a, int32_t a_length, const char* b, int32_t b_length, int32_t flags)
{
    const uint8_t* fold = (flags & TOVA_SS_COMPARE_NOCASE) ? tova_tolower_table : nullptr;
    const int32_t n = a_length < b_length ? a_length : b_length;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t ca = fold ? fold[U(a[i])] : U(a[i]);
        const uint8_t cb = fold ? fold[U(b[i])] : U(b[i]);
        if (ca != cb)
            return ca - cb;
    }
    if (a_length == b_length)
        return 0;
    // Reached only when the shared bytes match and the lengths differ. As a prefix pattern, "ab"
    // matches "abcd" and gives 0, but a = "ab" against b = "abcd" falls through to 2 - 4 = -2.
    if ((flags & TOVA_SS_COMPARE_PREFIX) && a_length >= b_length)
        return 0;
    return a_length - b_length;
}
