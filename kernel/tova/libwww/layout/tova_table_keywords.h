// The keywords of a table's frame and rules attributes and what each draws:
// outer sides 8 top, 16 right, 32 bottom, 64 left; inner rules 1 between
// groups, 2 between rows, 4 between columns. Both code lines' page makers
// read tables with them.
#pragma once

#include <cstdint>

struct TTableKeyword {
    const char* fName;
    int32_t fBits;
};

inline constexpr TTableKeyword kTova_TableFrameKeywords[] = {{"above", 8},   {"below", 32},  {"hsides", 40},
                                                            {"lhs", 64},    {"rhs", 16},    {"vsides", 80},
                                                            {"box", 120},   {"border", 120}};
inline constexpr TTableKeyword kTova_TableRulesKeywords[] = {{"groups", 1}, {"rows", 2}, {"cols", 4}, {"all", 6}};

// The bits of the keyword the text is in any case, 0 for any other text (or none).
template <int32_t N>
int32_t TovaTable_KeywordBits(const TTableKeyword (&table)[N], const char* text, int32_t length)
{
    if (!text) return 0;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (const TTableKeyword& k : table) {
        int32_t i = 0;
        while (i < length && k.fName[i] && lower(text[i]) == k.fName[i]) ++i;
        if (i == length && !k.fName[i]) return k.fBits;
    }
    return 0;
}

inline int32_t TovaTable_FrameBits(const char* text, int32_t length)
{
    return TovaTable_KeywordBits(kTova_TableFrameKeywords, text, length);
}
inline int32_t TovaTable_RulesBits(const char* text, int32_t length)
{
    return TovaTable_KeywordBits(kTova_TableRulesKeywords, text, length);
}
