// Text slices: trimming, equality, prefixes and the string hash.
#include "tova/libtova/clib/tova_clib_slice.h"

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_cstring.h"

namespace {

inline uint8_t U(char c) { return static_cast<uint8_t>(c); }

inline bool IsQuote(uint8_t c) { return c == '"'; }
inline bool IsWhite(uint8_t c) { return tova_iswhite(c) != 0; }

template <bool (*Strip)(uint8_t)>
void SkipLeading(const char** io_text, int32_t* io_length)
{
    const char* p = *io_text;
    int32_t n = *io_length;
    while (n > 0 && Strip(U(*p))) {
        ++p;
        --n;
    }
    *io_text = p;
    *io_length = n;
}

template <bool (*Strip)(uint8_t)>
void TrimBoth(const char** io_text, int32_t* io_length)
{
    SkipLeading<Strip>(io_text, io_length);
    while (*io_length > 0 && Strip(U((*io_text)[*io_length - 1])))
        --*io_length;
}

bool SameBytes(const char* a, const char* b, int32_t n, bool fold)
{
    for (int32_t i = 0; i < n; ++i) {
        if (fold ? tova_tolower_table[U(a[i])] != tova_tolower_table[U(b[i])] : a[i] != b[i])
            return false;
    }
    return true;
}

constexpr int32_t kHashModulus = 516595003;

int32_t Hash(const char* text, int32_t length, const uint8_t* fold)
{
    int32_t h = 0;
    for (int32_t i = 0; i < length; ++i) {
        const int32_t c = fold ? fold[U(text[i])] : U(text[i]);
        // h stays below the modulus, so a step is below three times it.
        h = h + c * 314159 + (h ^ (h >> 1));
        h -= h >= kHashModulus ? kHashModulus : 0;
        h -= h >= kHashModulus ? kHashModulus : 0;
    }
    return h;
}

}  // namespace

void tova_ss_skip_space(const char** io_text, int32_t* io_length) { SkipLeading<IsWhite>(io_text, io_length); }
void tova_ss_trim(const char** io_text, int32_t* io_length) { TrimBoth<IsWhite>(io_text, io_length); }
void tova_ss_skip_quotes(const char** io_text, int32_t* io_length) { SkipLeading<IsQuote>(io_text, io_length); }
void tova_ss_trim_quotes(const char** io_text, int32_t* io_length) { TrimBoth<IsQuote>(io_text, io_length); }

tova_bool tova_ss_streq_ss(const char* a, int32_t a_length, const char* b, int32_t b_length)
{
    return a_length == b_length && SameBytes(a, b, a_length, false);
}
tova_bool tova_ss_streq_cs(const char* a, int32_t a_length, const char* b)
{
    return tova_ss_streq_ss(a, a_length, b, tova_strlen(b));
}
tova_bool tova_ss_istreq_ss(const char* a, int32_t a_length, const char* b, int32_t b_length)
{
    return a_length == b_length && SameBytes(a, b, a_length, true);
}
tova_bool tova_ss_istreq_cs(const char* a, int32_t a_length, const char* b)
{
    return tova_ss_istreq_ss(a, a_length, b, tova_strlen(b));
}
tova_bool tova_ss_prefix_ss(const char* text, int32_t length, const char* prefix, int32_t prefix_length)
{
    return length >= prefix_length && SameBytes(text, prefix, prefix_length, false);
}
tova_bool tova_ss_prefix_cs(const char* text, int32_t length, const char* prefix)
{
    return tova_ss_prefix_ss(text, length, prefix, tova_strlen(prefix));
}
tova_bool tova_ss_iprefix_ss(const char* text, int32_t length, const char* prefix, int32_t prefix_length)
{
    return length >= prefix_length && SameBytes(text, prefix, prefix_length, true);
}
tova_bool tova_ss_iprefix_cs(const char* text, int32_t length, const char* prefix)
{
    return tova_ss_iprefix_ss(text, length, prefix, tova_strlen(prefix));
}

int32_t tova_ss_hash(const char* text, int32_t length) { return Hash(text, length, nullptr); }
int32_t tova_cs_hash(const char* text) { return Hash(text, tova_strlen(text), nullptr); }
int32_t tova_ss_ihash(const char* text, int32_t length) { return Hash(text, length, tova_tolower_table); }
int32_t tova_cs_ihash(const char* text) { return Hash(text, tova_strlen(text), tova_tolower_table); }
