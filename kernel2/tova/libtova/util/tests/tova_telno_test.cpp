// Telephone-number texts: the parse into prefix, number, dial suffix and rest.
#include <string>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/util/tova_telno.h"

namespace {

std::string Text(tova2::tova_slice s) { return s.len > 0 ? std::string(s.s, size_t(s.len)) : std::string(); }

struct ParseRow {
    const char* fText;
    bool fParsed;
    const char* fPrefix;
    const char* fNumber;
    const char* fDial;
    const char* fRest;
};

TEST(Tova2TelNoTest, ParseSplitsPrefixNumberDialSuffixAndRest)
{
    const ParseRow rows[] = {
        {"tel:+81-3-1234-5678", true, "tel:", "+81-3-1234-5678", "", ""},
        {"03-1234-5678/123#", true, "", "03-1234-5678", "/123#", ""},
        {"  TEL-AV:090.1234", true, "  TEL-AV:", "090.1234", "", ""},
        {"call 03(1234)5678", true, "call", " 03(1234)5678", "", ""},  // a space is a separator
        {"03/1,2*/3 then", true, "", "03", "/1,2*/3", " then"},
        {"+", true, "", "+", "", ""},
        {"03 (1234)", false, nullptr, nullptr, nullptr, nullptr},  // space then parenthesis: two separators
        {"03--1234", false, nullptr, nullptr, nullptr, nullptr},
        {"03-1234x", false, nullptr, nullptr, nullptr, nullptr},
        {"03/x1", true, "", "03", "/", "x1"},
        {"no number", false, nullptr, nullptr, nullptr, nullptr},
        {"", false, nullptr, nullptr, nullptr, nullptr},
    };
    for (const ParseRow& row : rows) {
        SCOPED_TRACE(row.fText);
        tova2::TTelNo telno{{row.fText, tova2::tova_strlen(row.fText)}, {}, {}, {}};
        ASSERT_EQ(bool(tova2::TelNo_Parse(&telno, 0, 0)), row.fParsed);
        if (!row.fParsed) {
            EXPECT_EQ(telno.fRest.s, row.fText);  // the record is left as it was
            continue;
        }
        EXPECT_EQ(Text(telno.fPrefix), row.fPrefix);
        EXPECT_EQ(Text(telno.fNumber), row.fNumber);
        EXPECT_EQ(Text(telno.fDial), row.fDial);
        EXPECT_EQ(Text(telno.fRest), row.fRest);
    }
}

// In a set where the digit bytes pair up into other characters the text is
// no telephone number, unless the caller lets any characters through.
TEST(Tova2TelNoTest, TheNumberAndDialSuffixMustBeSevenBitInTheTextsSet)
{
    struct Row {
        const char* fText;
        int32_t fCharSet;
        int32_t fFlags;
        bool fParsed;
    };
    const Row rows[] = {
        {"0000", 0, 0, true},
        {"0000", 31, 0, false},  // UTF-16BE: two characters U+3030
        {"0000", 31, tova2::TOVA_TELNO_ANY_CHARS, true},
        {"0/111", 31, 0, false},  // a lone byte is no character, but the dial suffix is U+2F31 U+3131
        {"0/111", 31, tova2::TOVA_TELNO_ANY_CHARS, true},
        {"0/111", 1, 0, true},  // Shift_JIS reads these bytes as ASCII
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.fText << " in " << row.fCharSet << " flags " << row.fFlags);
        tova2::TTelNo telno{{row.fText, tova2::tova_strlen(row.fText)}, {}, {}, {}};
        EXPECT_EQ(bool(tova2::TelNo_Parse(&telno, row.fCharSet, row.fFlags)), row.fParsed);
    }
}

TEST(Tova2TelNoTest, TheNumberAndTheDialSuffixAlone)
{
    const char* text = "tel:03--1234";
    tova2::TTelNoNumber number{{text, tova2::tova_strlen(text)}, {}, {}};
    ASSERT_TRUE(tova2::TelNo_ParseNumber(&number));
    EXPECT_EQ(Text(number.fPrefix), "tel:");
    EXPECT_EQ(Text(number.fNumber), "03");
    EXPECT_EQ(Text(number.fRest), "--1234");
    tova2::TTelNoNumber none{{"abc", 3}, {}, {}};
    EXPECT_FALSE(tova2::TelNo_ParseNumber(&none));

    tova2::TTelNoDial dial{{"x /12#y", 7}, {}, {}};
    EXPECT_TRUE(tova2::TelNo_ParseDial(&dial));
    EXPECT_EQ(Text(dial.fJunk), "x ");
    EXPECT_EQ(Text(dial.fDial), "/12#");
    EXPECT_EQ(Text(dial.fRest), "y");
    tova2::TTelNoDial only_junk{{"abc", 3}, {}, {}};
    EXPECT_TRUE(tova2::TelNo_ParseDial(&only_junk));
    EXPECT_EQ(Text(only_junk.fJunk), "abc");
    EXPECT_EQ(Text(only_junk.fDial), "");
}

TEST(Tova2TelNoTest, CountDigitsTakesALeadingPlusAsOne)
{
    struct Row {
        const char* fText;
        int32_t fDigits;
    };
    const Row rows[] = {
        {"+81-3-1234-5678", 12}, {"03-1234-5678", 10}, {"#*1", 3}, {"(+)", 1}, {"1+2", 2}, {"", 0}, {"--", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fText);
        EXPECT_EQ(tova2::TelNo_CountDigits(row.fText, tova2::tova_strlen(row.fText)), row.fDigits);
    }
}

TEST(Tova2TelNoTest, SevenBitTextsAreControlsAndPrintableBytes)
{
    EXPECT_TRUE(tova2::tova_text_is_7bit("03-1234\t\x7F", 9, 0));
    EXPECT_TRUE(tova2::tova_text_is_7bit("", 0, 0));
    EXPECT_FALSE(tova2::tova_text_is_7bit("03\xC3\xA9", 4, 30));
    EXPECT_FALSE(tova2::tova_text_is_7bit("\x82\x4F", 2, 1));
}

}  // namespace
