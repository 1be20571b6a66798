// Splitting front to back: by byte, byte set, class mask, predicate, pattern or line break.
#include "tova/libtova/clib/tova_clib_split_internal.h"

using namespace tova_split;

namespace {

template <typename Accept>
tova_bool SplitAt(TSplitCursor* cursor, int32_t mode, Accept accept)
{
    const int32_t at = FindFirst(cursor->fRest, accept);
    if (at < 0)
        return tova_split_cut(cursor, cursor->fRest.len, tova_false, 0, mode);
    return tova_split_cut(cursor, at, tova_true, 1, mode);
}

// Skips leading delimiters, then takes bytes up to the next delimiter.
template <typename IsDelimiter>
tova_bool SplitToken(TSplitCursor* cursor, IsDelimiter isDelimiter)
{
    TTextSlice& rest = cursor->fRest;
    int32_t start = 0;
    while (start < rest.len && isDelimiter(U(rest.s[start])))
        ++start;
    if (start == rest.len) {
        rest.s += rest.len;
        rest.len = 0;
        return tova_false;
    }
    int32_t end = start;
    while (end < rest.len && !isDelimiter(U(rest.s[end])))
        ++end;
    cursor->fToken.s = rest.s + start;
    cursor->fToken.len = end - start;
    rest.s += end;
    rest.len -= end;
    return tova_true;
}

// Boyer-Moore with the mismatched-byte rule only: leftmost occurrence or -1.
int32_t FindPattern(const TTextSlice& text, const char* pattern, bool fold)
{
    int32_t str_len = 0;
    while (pattern[str_len])
        ++str_len;
    TOVA_ASSERT(str_len < 256);  // callers keep patterns short; a longer one is still searched correctly
    const int32_t m = str_len;
    if (m == 0)
        return 0;
    const int32_t n = text.len;
    if (n < m)
        return -1;
    auto key = [fold](char c) -> uint8_t { return fold ? tova_tolower_table[U(c)] : U(c); };
    int32_t skip[256];
    for (int32_t& s : skip)
        s = m;
    for (int32_t i = 0; i < m; ++i)
        skip[key(pattern[i])] = m - 1 - i;
    int32_t i = m - 1;
    while (i < n) {
        int32_t j = m - 1;
        while (j >= 0 && key(text.s[i]) == key(pattern[j])) {
            --i;
            --j;
        }
        if (j < 0)
            return i + 1;
        const int32_t bySkip = skip[key(text.s[i])];
        i += bySkip > m - j ? bySkip : m - j;
    }
    return -1;
}

tova_bool SplitAtPattern(TSplitCursor* cursor, const char* pattern, int32_t mode, bool fold)
{
    const int32_t at = FindPattern(cursor->fRest, pattern, fold);
    if (at < 0)
        return tova_split_cut(cursor, cursor->fRest.len, tova_false, 0, mode);
    int32_t m = 0;
    while (pattern[m])
        ++m;
    return tova_split_cut(cursor, at, tova_true, m, mode);
}

}  // namespace

tova_bool tova_split_cut(TSplitCursor* cursor, int32_t at, tova_bool found, int32_t length, int32_t mode)
{
    const TTextSlice text = cursor->fRest;
    if (!found)
        length = 0;
    switch (mode) {
    case TOVA_SPLIT_DROP:
        cursor->fToken = {text.s, at};
        break;
    case TOVA_SPLIT_WITH_TOKEN:
        cursor->fToken = {text.s, at + length};
        break;
    case TOVA_SPLIT_WITH_REST:
        cursor->fToken = {text.s, at};
        cursor->fRest = {text.s + at, text.len - at};
        return found;
    default:
        TOVA_ASSERT_MSG(tova_false, "bad cut mode");
        cursor->fToken = {text.s, 0};
        cursor->fRest = {text.s + at, text.len - at};
        return found;
    }
    cursor->fRest = {text.s + at + length, text.len - at - length};
    return found;
}

tova_bool tova_split_at_char(TSplitCursor* cursor, uint8_t byte, int32_t mode)
{
    return SplitAt(cursor, mode, [byte](uint8_t c) { return c == byte; });
}

tova_bool tova_split_at_ichar(TSplitCursor* cursor, uint8_t byte, int32_t mode)
{
    const uint8_t wanted = tova_tolower_table[byte];
    return SplitAt(cursor, mode, [wanted](uint8_t c) { return tova_tolower_table[c] == wanted; });
}

tova_bool tova_split_at_chars(TSplitCursor* cursor, const char* set, int32_t mode)
{
    TByteSet bytes;
    bytes.Fill(set);
    return SplitAt(cursor, mode, [&bytes](uint8_t c) { return bytes.Has(c); });
}

tova_bool tova_split_at_not_chars(TSplitCursor* cursor, const char* set, int32_t mode)
{
    TByteSet bytes;
    bytes.Fill(set);
    return SplitAt(cursor, mode, [&bytes](uint8_t c) { return !bytes.Has(c); });
}

tova_bool tova_split_at_ctype(TSplitCursor* cursor, uint32_t mask, int32_t mode)
{
    return SplitAt(cursor, mode, [mask](uint8_t c) { return (tova_ctype_table[c] & mask) != 0; });
}

tova_bool tova_split_at_not_ctype(TSplitCursor* cursor, uint32_t mask, int32_t mode)
{
    return SplitAt(cursor, mode, [mask](uint8_t c) { return (tova_ctype_table[c] & mask) == 0; });
}

tova_bool tova_split_at_ctype_or_chars(TSplitCursor* cursor, uint32_t mask, int32_t mode, const char* set)
{
    TByteSet bytes;
    bytes.Fill(set);
    return SplitAt(cursor, mode,
                   [mask, &bytes](uint8_t c) { return (tova_ctype_table[c] & mask) != 0 || bytes.Has(c); });
}

tova_bool tova_split_at_not_ctype_nor_chars(TSplitCursor* cursor, uint32_t mask, int32_t mode, const char* set)
{
    TByteSet bytes;
    bytes.Fill(set);
    return SplitAt(cursor, mode,
                   [mask, &bytes](uint8_t c) { return (tova_ctype_table[c] & mask) == 0 && !bytes.Has(c); });
}

tova_bool tova_split_at_fn(TSplitCursor* cursor, tova_split_fn predicate, int32_t mode)
{
    return SplitAt(cursor, mode, [predicate](uint8_t c) { return predicate(c) != 0; });
}

tova_bool tova_split_at_not_fn(TSplitCursor* cursor, tova_split_fn predicate, int32_t mode)
{
    return SplitAt(cursor, mode, [predicate](uint8_t c) { return predicate(c) == 0; });
}

tova_bool tova_split_at_cs(TSplitCursor* cursor, const char* pattern, int32_t mode)
{
    return SplitAtPattern(cursor, pattern, mode, false);
}

tova_bool tova_split_at_ics(TSplitCursor* cursor, const char* pattern, int32_t mode)
{
    return SplitAtPattern(cursor, pattern, mode, true);
}

tova_bool tova_split_at_eol(TSplitCursor* cursor, int32_t mode)
{
    const TTextSlice& rest = cursor->fRest;
    const int32_t at = FindFirst(rest, [](uint8_t c) { return c == '\r' || c == '\n'; });
    if (at < 0)
        return tova_split_cut(cursor, rest.len, tova_false, 0, mode);
    const int32_t length = rest.s[at] == '\r' && at + 1 < rest.len && rest.s[at + 1] == '\n' ? 2 : 1;
    return tova_split_cut(cursor, at, tova_true, length, mode);
}

tova_bool tova_split_token_ctype(TSplitCursor* cursor, uint32_t mask)
{
    return SplitToken(cursor, [mask](uint8_t c) { return (tova_ctype_table[c] & mask) != 0; });
}

tova_bool tova_split_token_not_ctype(TSplitCursor* cursor, uint32_t mask)
{
    return SplitToken(cursor, [mask](uint8_t c) { return (tova_ctype_table[c] & mask) == 0; });
}

tova_bool tova_split_token_cs(TSplitCursor* cursor, const char* set)
{
    TByteSet bytes;
    bytes.Fill(set);
    return SplitToken(cursor, [&bytes](uint8_t c) { return bytes.Has(c); });
}

tova_bool tova_split_token_not_cs(TSplitCursor* cursor, const char* set)
{
    TByteSet bytes;
    bytes.Fill(set);
    return SplitToken(cursor, [&bytes](uint8_t c) { return !bytes.Has(c); });
}

tova_bool tova_split_token_fn(TSplitCursor* cursor, tova_split_fn predicate)
{
    return SplitToken(cursor, [predicate](uint8_t c) { return predicate(c) != 0; });
}

tova_bool tova_split_token_not_fn(TSplitCursor* cursor, tova_split_fn predicate)
{
    return SplitToken(cursor, [predicate](uint8_t c) { return predicate(c) == 0; });
}
