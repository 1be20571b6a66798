// Cuts: tokens, rests and the found flag, forward and reverse.
#include <functional>
#include <string>

#include "tova/libtova/string/tova_clib_split.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

std::string Text(const tova_slice& s) { return std::string(s.s, s.len > 0 ? s.len : 0); }

struct CutCase {
    const char* name;
    std::string text;
    std::function<tova_bool(tova_slice*)> cut;
    tova_bool found;
    std::string token;
    std::string rest;
    int32_t restAt;  // where the rest starts in the text
};

template <size_t N>
void ExpectCuts(const CutCase (&cases)[N])
{
    for (const CutCase& row : cases) {
        SCOPED_TRACE(row.name);
        tova_slice cut[2] = {{row.text.data(), int32_t(row.text.size())}, {nullptr, 0}};
        EXPECT_EQ(row.cut(cut), row.found);
        EXPECT_EQ(Text(cut[TOVA_CUT_TOKEN]), row.token);
        EXPECT_EQ(Text(cut[TOVA_CUT_REST]), row.rest);
        EXPECT_EQ(cut[TOVA_CUT_REST].s, row.text.data() + row.restAt);
    }
}

TEST(Tova2CutTest, CutsSplitTheRestIntoTokenAndRest)
{
    const CutCase cases[] = {
        {"comma, dropped", "a,b", [](tova_slice* c) { return tova_cut_at_char(c, ',', TOVA_CUT_DROP); }, 1, "a", "b", 2},
        {"comma with the token", "a,b", [](tova_slice* c) { return tova_cut_at_char(c, ',', TOVA_CUT_WITH_TOKEN); }, 1, "a,", "b", 2},
        {"comma with the rest", "a,b", [](tova_slice* c) { return tova_cut_at_char(c, ',', TOVA_CUT_WITH_REST); }, 1, "a", ",b", 1},
        {"no comma", "abc", [](tova_slice* c) { return tova_cut_at_char(c, ',', 1); }, 0, "abc", "", 3},
        {"ignoring case", "xAyaz", [](tova_slice* c) { return tova_cut_at_ichar(c, 'a', 1); }, 1, "x", "yaz", 2},
        {"line break CR LF", "x\r\ny", [](tova_slice* c) { return tova_cut_at_eol(c, 1); }, 1, "x", "y", 3},
        {"line break LF CR", "x\n\ry", [](tova_slice* c) { return tova_cut_at_eol(c, 1); }, 1, "x", "\ry", 2},
        {"CR LF with the token", "x\r\ny", [](tova_slice* c) { return tova_cut_at_eol(c, 2); }, 1, "x\r\n", "y", 3},
        {"pattern", "a-b--c", [](tova_slice* c) { return tova_cut_at_cs(c, "--", 1); }, 1, "a-b", "c", 5},
        {"pattern longer than the rest", "-", [](tova_slice* c) { return tova_cut_at_cs(c, "--", 1); }, 0, "-", "",
         1},
        {"empty pattern", "ab", [](tova_slice* c) { return tova_cut_at_cs(c, "", 1); }, 1, "", "ab", 0},
        {"pattern ignoring case", "content-type",
         [](tova_slice* c) { return tova_cut_at_ics(c, "Content", 1); }, 1, "", "-type", 7},
        {"token after spaces", "  ab cd", [](tova_slice* c) { return tova_cut_token_ctype(c, 0x200); }, 1, "ab",
         " cd", 4},
        {"token of an empty set", "a b", [](tova_slice* c) { return tova_cut_token_cs(c, ""); }, 1, "a b", "", 3},
        {"token by set", ";;a;b", [](tova_slice* c) { return tova_cut_token_cs(c, ";"); }, 1, "a", ";b", 3},
        {"URL mark class", "ab~c", [](tova_slice* c) { return tova_cut_at_ctype(c, 0x800000, 1); }, 1, "ab", "c", 3},
        {"first byte outside a class", "12a3", [](tova_slice* c) { return tova_cut_at_not_ctype(c, 0x10, 3); }, 1,
         "12", "a3", 2},
        {"class or set", "ab;c d", [](tova_slice* c) { return tova_cut_at_ctype_or_chars(c, 0x200, 1, ";"); }, 1,
         "ab", "c d", 3},
        {"class without a set", "ab;c d",
         [](tova_slice* c) { return tova_cut_at_ctype_or_chars(c, 0x200, 1, nullptr); }, 1, "ab;c", "d", 5},
        {"set", "key=v:w", [](tova_slice* c) { return tova_cut_at_chars(c, ":=", 1); }, 1, "key", "v:w", 4},
        {"outside a set", "aab", [](tova_slice* c) { return tova_cut_at_not_chars(c, "a", 1); }, 1, "aa", "", 3},
        {"predicate", "ab1", [](tova_slice* c) { return tova_cut_at_func(c, [](uint8_t b) -> tova_bool { return b == '1'; }, 1); },
         1, "ab", "", 3},
        {"predicate false", "11x",
         [](tova_slice* c) { return tova_cut_at_not_func(c, [](uint8_t b) -> tova_bool { return b == '1'; }, 1); }, 1,
         "11", "", 3},
    };
    ExpectCuts(cases);
}

TEST(Tova2CutTest, ReverseCutsTakeTheTokenFromBehindTheLastDelimiter)
{
    const CutCase cases[] = {
        {"slash, dropped", "a/b/c", [](tova_slice* c) { return tova_rcut_at_char(c, '/', 1); }, 1, "c", "a/b", 0},
        {"slash with the token", "a/b/c", [](tova_slice* c) { return tova_rcut_at_char(c, '/', 2); }, 1, "/c", "a/b",
         0},
        {"slash with the rest", "a/b/c", [](tova_slice* c) { return tova_rcut_at_char(c, '/', 3); }, 1, "c", "a/b/",
         0},
        {"no slash", "abc", [](tova_slice* c) { return tova_rcut_at_char(c, '/', 1); }, 0, "abc", "", 0},
        {"trailing spaces passed over", "ab  ", [](tova_slice* c) { return tova_rcut_at_not_ctype(c, 0x200, 3); }, 1,
         "  ", "ab", 0},
    };
    ExpectCuts(cases);
}

TEST(Tova2CutTest, OnlyClassBytesLeftEmptyTheRestAndKeepTheToken)
{
    const char text[] = "   ";
    const char before[] = "kept";
    tova_slice cut[2] = {{text, 3}, {before, 4}};
    EXPECT_EQ(tova_cut_token_ctype(cut, 0x200), 0);
    EXPECT_EQ(cut[TOVA_CUT_REST].len, 0);
    EXPECT_EQ(cut[TOVA_CUT_TOKEN].s, before);
    EXPECT_EQ(cut[TOVA_CUT_TOKEN].len, 4);
}

TEST(Tova2CutTest, TokensCutOneAfterAnother)
{
    const std::string text = "GET /a/b HTTP/1.0";
    tova_slice cut[2] = {{text.data(), int32_t(text.size())}, {nullptr, 0}};
    std::string words;
    while (tova_cut_token_ctype(cut, 0x200))
        words += "[" + Text(cut[TOVA_CUT_TOKEN]) + "]";
    EXPECT_EQ(words, "[GET][/a/b][HTTP/1.0]");
}

TEST(Tova2CutTest, FinishingStepsCutWhereTheCallerFoundADelimiter)
{
    const std::string text = "name: value";
    tova_slice cut[2] = {{text.data(), int32_t(text.size())}, {nullptr, 0}};
    EXPECT_EQ(tova_cut_finish(cut, text.data() + 4, int32_t(text.size()) - 4, tova_true, 2, 1), 1);
    EXPECT_EQ(Text(cut[TOVA_CUT_TOKEN]), "name");
    EXPECT_EQ(Text(cut[TOVA_CUT_REST]), "value");

    tova_slice back[2] = {{text.data(), int32_t(text.size())}, {nullptr, 0}};
    EXPECT_EQ(tova_rcut_finish(back, text.data() + 4, int32_t(text.size()) - 4, tova_true, 2, 3), 1);
    EXPECT_EQ(Text(back[TOVA_CUT_REST]), "name: ");
    EXPECT_EQ(Text(back[TOVA_CUT_TOKEN]), "value");
}

TEST(Tova2CutTest, AnUnknownModeOrALongPatternIsReported)
{
    const std::string text = "a,b";
    const std::string longPattern(256, 'x');
    for (int32_t mode : {0, 4}) {
        TovaExpectAsserts asserts;
        tova_slice cut[2] = {{text.data(), 3}, {nullptr, 0}};
        tova_cut_at_char(cut, ',', mode);
        EXPECT_TRUE(asserts.Saw("tova_false")) << mode;
        tova_slice back[2] = {{text.data(), 3}, {nullptr, 0}};
        asserts.Clear();
        tova_rcut_at_char(back, ',', mode);
        EXPECT_TRUE(asserts.Saw("tova_false")) << mode;
    }
    TovaExpectAsserts asserts;
    tova_slice cut[2] = {{text.data(), 3}, {nullptr, 0}};
    EXPECT_EQ(tova_cut_at_cs(cut, longPattern.c_str(), 1), 0);
    EXPECT_TRUE(asserts.Saw("str_len < 256"));
}

}  // namespace
