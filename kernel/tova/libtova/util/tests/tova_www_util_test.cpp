// Markup attribute values: numbers, lengths, colours, keywords, refresh,
// attribute scans, reference decoding and input format masks.
#include <string>
#include <string_view>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/util/tova_www_util.h"

namespace {

// Attribute texts are run through the WWWUtil readers, mostly as tables of text and expected
// result, with Len giving the length that the readers take in place of a terminator. The plain
// tests cover parsers that return numbers or pointers into the caller's text. The tests built on
// WWWUtilTankTest cover calls that allocate or take string handles, so they also free what they
// receive. Where a reader has output arguments, they are often preset to values it would not
// produce, to show that it wrote them.
int32_t Len(const char* s) { return static_cast<int32_t>(std::char_traits<char>::length(s)); }

TEST(WWWUtilTest, MulDiv)
{
    struct Row {
        int32_t a, b, x, unsigned_result;
    };
    // Halves round up: 3*1/2 is 1.5 and gives 2, 101/2 gives 51, while 10/3 gives 3. A result past
    // 32 bits stops at 0x7FFFFFFF instead of wrapping.
    for (const Row& r : {Row{1, 1, 2, 1}, Row{3, 1, 2, 2}, Row{101, 1, 2, 51}, Row{7, 0, 3, 0}, Row{5, 3, 3, 5},
                         Row{3, 9, 3, 9}, Row{0x7FFFFFFF, 4, 2, 0x7FFFFFFF}, Row{10, 1, 3, 3}})
        EXPECT_EQ(WWWUtil_MulDivU(r.a, r.b, r.x), r.unsigned_result) << r.a << "*" << r.b << "/" << r.x;

    struct SignedRow {
        int32_t v, a, x, result;
    };
    // Signed halves round away from zero, so -5*1/2 gives -3 and not -2. Two negative factors
    // cancel: 5*-1/-2 is 3.
    for (const SignedRow& r : {SignedRow{-5, 1, 2, -3}, SignedRow{5, -1, -2, 3}, SignedRow{-5, -1, -2, -3},
                               SignedRow{5, 1, -2, -3}, SignedRow{-8, 7, 7, -8}, SignedRow{INT32_MIN, 2, 1, INT32_MIN},
                               SignedRow{INT32_MIN, 1, 3, -715827882}})
        EXPECT_EQ(WWWUtil_MulDiv(r.v, r.a, r.x), r.result) << r.v << "*" << r.a << "/" << r.x;

    // A zero divisor raises one assert; the value returned in that case is not checked.
    TovaExpectAsserts asserts;
    WWWUtil_MulDiv(1, 2, 0);
    EXPECT_EQ(asserts.Count(), 1u);
}

TEST(WWWUtilTest, NumbersAndLengths)
{
    // 4000000000 fits an unsigned 32-bit number but not a signed one, so the reader returns the
    // largest signed value.
    EXPECT_EQ(WWWUtil_ParseNonNegative("4000000000", 10, nullptr, nullptr), 0x7FFFFFFF);
    const char* rest;
    int32_t rest_length;
    // The leading blank and the sign are consumed with the digits, and the rest points into the
    // same text.
    EXPECT_EQ(WWWUtil_ParseInt(" -42px", 6, &rest, &rest_length), -42);
    EXPECT_EQ(std::string_view(rest, rest_length), "px");

    struct Row {
        const char* text;
        bool refuse_star;
        bool ok;
        int32_t value, kind;
    };
    // Kind 1 is a percentage in thousandths, so "12.5%" is 12500, and "1.23456%" is 1234 because
    // digits past the third decimal are dropped. Without a percent sign the fraction is lost:
    // "100.7" is 100 with kind 0. A star fails the parse only when refuse_star is set.
    for (const Row& r : {Row{"50%", false, true, 50000, 1}, Row{"12.5%", false, true, 12500, 1},
                         Row{".5%", false, true, 500, 1}, Row{"1.23456%", false, true, 1234, 1},
                         Row{"100.7", false, true, 100, 0}, Row{" 3* ", true, false, 0, 0},
                         Row{"3*", false, true, 3, 0}, Row{"abc", false, false, 0, 0},
                         Row{"9999999999%", false, true, 0x7FFFFFFF, 1}}) {
        int32_t value = -1, kind = -1;
        EXPECT_EQ(WWWUtil_ParseLength(r.text, Len(r.text), r.refuse_star, &value, &kind) != 0, r.ok) << r.text;
        // The outputs of a refused text are not compared.
        if (r.ok) {
            EXPECT_EQ(value, r.value) << r.text;
            EXPECT_EQ(kind, r.kind) << r.text;
        }
    }
}

TEST(WWWUtilTest, MultiLength)
{
    struct Row {
        const char* text;
        std::string expect;  // value and kind per item
    };
    // An item that is empty, unreadable or "0*" becomes one share, 1*. A text with no items still
    // gives one, so "" and ",," both count 1. Fractions are cut, as in 33.3% giving 33.
    for (const Row& r : {Row{"50%, *,2*", "50% 1* 2*"}, Row{"100 , 0*", "100 1*"}, Row{"", "1*"},
                         Row{",,", "1*"}, Row{"33.3%,abc", "33% 1*"}}) {
        int32_t values[8];
        uint8_t kinds[8];
        int32_t n = WWWUtil_ParseMultiLength(r.text, Len(r.text), values, kinds);
        // With null arrays the call only counts, and the count must equal that of the filling call
        // so a caller can size its arrays from it.
        EXPECT_EQ(WWWUtil_ParseMultiLength(r.text, Len(r.text), nullptr, nullptr), n);
        std::string got;
        for (int32_t i = 0; i < n; ++i) {
            got += (i ? " " : "") + std::to_string(values[i]);
            // A kind is the character '%' or '*' itself, and 0 for pixels, so it can be appended
            // directly to the text being compared.
            if (kinds[i])
                got += static_cast<char>(kinds[i]);
        }
        EXPECT_EQ(got, r.expect) << r.text;
    }
    int32_t one[1];
    uint8_t one_kind[1];
    // The limit bounds what is stored, not what is returned: one slot is filled and the answer is
    // still 3, which tells the caller that its arrays were too short.
    EXPECT_EQ(WWWUtil_ParseMultiLengthN("1,2,3", 5, one, one_kind, 1), 3);
    EXPECT_EQ(one[0], 1);
}

TEST(WWWUtilTest, Colors)
{
    struct Row {
        const char* text;
        uint32_t color;
    };
    // Digits are split into three equal parts, rounded up, and the first two of each part are
    // read. "12345" gives parts of 2 and the last lacks a digit: 12, 34, 50. "#abcdefgh" gives
    // parts of 3, and its g and h read as 0. "CornFlower" is not a listed name, so it is read as
    // digits in parts of 4: Co, Fl and er give C0, F0 and E0. Empty text gives 0xFF000000, which
    // no 24-bit colour can equal.
    for (const Row& r : {Row{"#fff", 0}, Row{"#ffffff", 0xFFFFFF}, Row{"12345", 0x123450}, Row{"#abcdefgh", 0xABDE00},
                         Row{"Red", 0xFF0000}, Row{" aliceBlue ", 0xF0F8FF}, Row{"", 0xFF000000}, Row{"  ", 0xFF000000},
                         Row{"#1234", 0x123400}, Row{"#123456789", 0x124578},
                         // The names are the style sheets' own list.
                         Row{"CornFlower", 0xC0F0E0}, Row{"cornflowerblue", 0x6495ED}}) {
        EXPECT_EQ(WWWUtil_ParseColor(r.text, Len(r.text)), r.color) << r.text;
    }
    EXPECT_EQ(WWWUtil_ParseColor(nullptr, 0), 0xFF000000u);
}

TEST(WWWUtilTest, Keywords)
{
    struct Row {
        const char* name;
        // The rows need one signature; the capture-free lambdas below convert to this pointer type
        // and supply the extra argument or the cast that some readers need.
        int32_t (*parse)(const char*, int32_t);
        const char* text;
        int32_t result;
    };
    auto align = [](const char* t, int32_t n) { return WWWUtil_AlignID(t, n, tova_false); };
    auto block = [](const char* t, int32_t n) { return WWWUtil_AlignID(t, n, tova_true); };
    auto boolean = [](const char* t, int32_t n) { return static_cast<int32_t>(WWWUtil_ParseBool(t, n)); };
    // The result is a set of bits, one for each keyword recognised. In " handheld and (x),
    // bogus,all" only the first word of an item counts, and the unknown item adds nothing.
    auto media = [](const char* t, int32_t n) { return static_cast<int32_t>(WWWUtil_ParseKeywordSet(t, n)); };
    auto script = [](const char* t, int32_t n) { return static_cast<int32_t>(WWWUtil_IsScriptType(t, n, tova_true)); };
    auto bare = [](const char* t, int32_t n) { return static_cast<int32_t>(WWWUtil_IsScriptType(t, n, tova_false)); };
    const Row rows[] = {
        {"input", WWWUtil_InputTypeID, " Submit ", 4},   {"input", WWWUtil_InputTypeID, "button", 9},
        {"input", WWWUtil_InputTypeID, "other", 0},      {"input", WWWUtil_InputTypeID, nullptr, 0},
        {"yesno", WWWUtil_ParseYesNo, "YES", 2},         {"yesno", WWWUtil_ParseYesNo, "no", 4},
        {"yesno", WWWUtil_ParseYesNo, "maybe", 0},       {"bool", boolean, "0", 0},
        {"bool", boolean, "00x", 0},                     {"bool", boolean, "x", 1},
        {"bool", boolean, "", 1},                        {"bool", boolean, nullptr, 1},
        {"bool", boolean, "No", 0},                      {"bool", boolean, "7", 1},
        {"valign", WWWUtil_VAlignID, "AbsMiddle", 85},   {"valign", WWWUtil_VAlignID, "absbottom", 147},
        {"valign", WWWUtil_VAlignID, " top", 207},       {"valign", WWWUtil_VAlignID, "texttop", 148},
        {"align", align, "left", 74},                    {"align", block, "left", 184},
        {"align", block, "CENTER", 182},                 {"align", block, "justify", 69},
        {"align", align, "middle", 207},                 {"clear", WWWUtil_ClearID, "all", 21},
        {"clear", WWWUtil_ClearID, "none", 95},          {"clear", WWWUtil_ClearID, "top", 207},
        {"media", media, "screen, print", (1 << 7) | (1 << 5)},
        {"media", media, " handheld and (x), bogus,all", (1 << 4) | 1},
        {"script", script, "text/javascript1.2", 1},     {"script", script, "application/x-javascript", 1},
        {"script", script, "text/jscript1.1", 0},        {"script", script, "text/x-ecmascript", 1},
        {"script", script, "javascript", 0},             {"script", bare, "LiveScript", 1},
        {"script", bare, "vbscript", 0},
    };
    // A null text is passed with length 0, because Len would read through the pointer.
    for (const Row& r : rows)
        EXPECT_EQ(r.parse(r.text, r.text ? Len(r.text) : 0), r.result) << r.name << " '" << (r.text ? r.text : "nil") << "'";

    EXPECT_EQ(WWWUtil_BidiFlags(119, 16), 5);
    EXPECT_EQ(WWWUtil_BidiFlags(0, 46), 2);
    EXPECT_EQ(WWWUtil_BidiFlags(0, 0), 0);
}

TEST(WWWUtilTest, ChooseCharset)
{
    struct Row {
        const char* list;
        int32_t preferred;
        int32_t chosen;  // -2: none
    };
    // The preferred set wins if the list names it anywhere; otherwise the first known name is
    // taken. "bogus, Shift_JIS utf-8" gives 32 when 32 is preferred, but 1 when 4 is. Commas and
    // blanks both separate names, and empty items are skipped.
    for (const Row& r : {Row{"bogus, Shift_JIS utf-8", 32, 32}, Row{"bogus, Shift_JIS utf-8", 4, 1},
                         Row{"x-sjis,,EUC-JP", 2, 2}, Row{"nothing known", 0, -2}, Row{"", 0, -2}}) {
        const TCharSetInfo* info = WWWUtil_ChooseCharset(r.list, Len(r.list), r.preferred);
        EXPECT_EQ(info ? TCharSetInfo_ID(info) : -2, r.chosen) << r.list;
    }
}

TEST(WWWUtilTest, Refresh)
{
    struct Row {
        const char* text;
        bool ok;
        int32_t delay;
        const char* target;  // nil: none
    };
    // Delays come back in milliseconds with the fraction of a second dropped, so 2.5 gives 2000. A
    // quoted target ends at the matching quote or, if there is none, at the end of the text; an
    // unquoted one runs to the end and keeps its trailing blank.
    for (const Row& r : {Row{"5; URL='next.html'", true, 5000, "next.html"}, Row{"0", true, 0, nullptr},
                         Row{"x", false, -1, nullptr}, Row{" 2.5;url = a b ", true, 2000, "a b "},
                         Row{"1;url=\"open", true, 1000, "open"}, Row{"3;url=", true, 3000, nullptr},
                         Row{"3 next", true, 3000, nullptr}, Row{" +5;url=a", true, 5000, "a"},
                         Row{"+", false, -1, nullptr}, Row{"-5", false, -1, nullptr}, Row{"", false, -1, nullptr},
                         // Delays too long for 32-bit milliseconds are capped, not wrapped.
                         Row{"4294967", true, 2147483000, nullptr}, Row{"99999999999", true, 2147483000, nullptr}}) {
        // These start values are neither -1 nor null, so the checks also prove that a refused text
        // resets the outputs.
        int32_t delay = 7;
        const char* target = "x";
        int32_t target_length = -1;
        EXPECT_EQ(WWWUtil_ParseRefresh(r.text, Len(r.text), &delay, &target, &target_length) != 0, r.ok) << r.text;
        EXPECT_EQ(delay, r.delay) << r.text;
        if (r.target)
            EXPECT_EQ(std::string_view(target, target_length), r.target) << r.text;
        else
            EXPECT_EQ(target, nullptr) << r.text;
    }
}

TEST(WWWUtilTest, AttributeScan)
{
    const char* tag = "  href=\"a b\" Checked\tid = x7 alt='q' data=v/>";
    TWWWAttrScan scan;
    WWWUtil_BeginAttrScan(tag, Len(tag), &scan);
    std::string got;
    while (WWWUtil_NextAttr(&scan)) {
        got += std::string(scan.fName, scan.fNameLength);
        // A null value pointer marks an attribute written without '=', which the scan keeps apart
        // from one that has a value.
        got += scan.fValue ? "=[" + std::string(scan.fValue, scan.fValueLength) + "]" : "(nil)";
        got += " ";
    }
    // In an unquoted value the slash belongs to the value and '>' ends it, so "v/>" gives "v/".
    EXPECT_EQ(got, "href=[a b] Checked(nil) id=[x7] alt=[q] data=[v/] ");

    const char* value = nullptr;
    int32_t value_length = 0;
    // Names match without regard to case: "ID" finds "id", and the blanks around its '=' are not
    // part of the value.
    EXPECT_TRUE(WWWUtil_FindAttr(tag, Len(tag), "ID", &value, &value_length));
    EXPECT_EQ(std::string_view(value, value_length), "x7");
    EXPECT_FALSE(WWWUtil_FindAttr(tag, Len(tag), "name", &value, &value_length));
    // An attribute without a value still counts as found. The scan ends at '>', so the c after it
    // is not seen.
    EXPECT_TRUE(WWWUtil_FindAttr("a=1 b> c=2", 10, "b", &value, &value_length));
    EXPECT_FALSE(WWWUtil_FindAttr("a=1 b> c=2", 10, "c", &value, &value_length));
    // After a bare name the slash ends the name, unlike in an unquoted value.
    EXPECT_TRUE(WWWUtil_FindAttr("x/>", 3, "x", &value, &value_length));

    TovaExpectAsserts asserts;
    WWWUtil_BeginAttrScan("a", -1, &scan);
    EXPECT_EQ(asserts.Count(), 1u);
    // After the refused length the scan must yield nothing, so a loop over it ends at once.
    EXPECT_FALSE(WWWUtil_NextAttr(&scan));
}

class WWWUtilTankTest : public TovaTankTest {};

TEST_F(WWWUtilTankTest, DecodeKinds)
{
    const char* text = "a&amp;b&#x263A;&lt;";
    char* buffer = WWWUtil_DecodeToBuffer(text, Len(text), nullptr, 32, 32, 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, "a&b\xE2\x98\xBA<");
    tova_std_memory_free(buffer);

    TString string = WWWUtil_DecodeToString(text, Len(text), nullptr, 32, 32, 0);
    ASSERT_TRUE(string);
    EXPECT_TRUE(TString_IsEqualCS(string, "a&b\xE2\x98\xBA<"));
    tova_std_vhandle_free(string);

    // Kind 2 returns the handle's number widened to an integer, so it must be wrapped again before
    // use.
    TFixedString fixed{static_cast<uint32_t>(WWWUtil_Decode(text, Len(text), nullptr, 32, 32, 0, 2))};
    ASSERT_TRUE(fixed);
    // The length counts bytes: three for "a&b", three for U+263A in UTF-8 and one for "<".
    EXPECT_EQ(TFixedString_Length(fixed), 7);
    EXPECT_TRUE(TFixedString_IsEqualSS(fixed, "a&b\xE2\x98\xBA<", 7));
    TFixedString_Delete(fixed);

    // A reference to no character is no error: it stays as written.
    TString kept = WWWUtil_DecodeToString("&#0;", 4, nullptr, 32, 32, 0);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(TString_IsEqualCS(kept, "&#0;"));
    tova_std_vhandle_free(kept);

    for (int32_t kind = 0; kind < 3; ++kind) {
        TovaFailEachAllocation(
            [&] {
                uintptr_t result = WWWUtil_Decode(text, Len(text), nullptr, 32, 32, 0, kind);
                // Zero means failure for all three kinds, whether the result is a pointer or a
                // handle number.
                if (result == 0)
                    return false;
                // Each kind has its own release call, so the branch must follow the kind that was
                // asked for.
                if (kind == 0)
                    tova_std_memory_free(reinterpret_cast<void*>(result));
                else if (kind == 1)
                    tova_std_vhandle_free(TString{static_cast<uint32_t>(result)});
                else
                    TFixedString_Delete(TFixedString{static_cast<uint32_t>(result)});
                return true;
            },
            [] {});
    }
}

TEST_F(WWWUtilTankTest, InputFormatMasks)
{
    EXPECT_EQ(WWWUtil_Latin1Categories['Q'], 1);
    EXPECT_EQ(WWWUtil_Latin1Categories[0xB5], 2);
    EXPECT_EQ(WWWUtil_Latin1Categories['`'], 16);
    EXPECT_EQ(WWWUtil_Latin1Categories[0xA0], 32);
    EXPECT_EQ(WWWUtil_Latin1Categories[0x7F], 0);

    struct LengthRow {
        const char* mask;
        int32_t length;
    };
    // An escaped character counts as one, so "A\-N" is 3, and a trailing count adds its number:
    // "NA12x" is 1 + 1 + 12 = 14. An open-ended "*N" gives 0, while -1 marks a mask that cannot be
    // read, such as one with an unknown letter or a backslash at its end.
    for (const LengthRow& r : {LengthRow{"NNN", 3}, LengthRow{"3N", 3}, LengthRow{"*N", 0}, LengthRow{"A\\-N", 3},
                               LengthRow{"3N*A", -1}, LengthRow{"NA12x", 14}, LengthRow{"Q", -1}, LengthRow{"N\\", -1}})
        EXPECT_EQ(WWWUtil_InputFormatLength(r.mask, Len(r.mask)), r.length) << r.mask;

    struct CheckRow {
        const char* mask;
        const char* text;
        bool fits;
        int32_t charset = 32;
    };
    // A mask that cannot be read, or an empty one, lets any text through, as "3N*A", "NQ" and ""
    // show. A plain count is exact, so "3N" refuses four digits and "NNN" refuses two, while a
    // star also accepts no characters at all.
    const CheckRow rows[] = {
        {"NNN", "123", true},   {"NNN", "12a", false},   {"NNN", "12", false},     {"NNN", "1234", false},
        {"3N", "123", true},    {"3N", "1234", false},   {"*N", "", true},         {"*N", "123456", true},
        {"*N", "12a", false},   {"A\\-N", "Q-7", true},  {"A\\-N", "q-7", false},  {"A\\-N", "Q+7", false},
        {"3N*A", "anything", true}, {"", "x", true},     {"*M", "any thing", true}, {"x", "\xE3\x81\x82", true},
        {"N*a", "1abc", true},  {"N*a", "1aBc", false},  {"NQ", "1zz", true},
        // A Shift_JIS character is one character of its set, not two bytes.
        {"x", "\x82\xA0", true, 1}, {"2x", "\x82\xA0", false, 1}, {"N", "\x82", false, 1},
    };
    for (const CheckRow& r : rows) {
        TString text = String_NewCS(r.text);
        ASSERT_TRUE(text);
        EXPECT_EQ(WWWUtil_CheckInputFormat(text, r.mask, Len(r.mask), r.charset) != 0, r.fits)
            << r.mask << " '" << r.text << "'";
        tova_std_vhandle_free(text);
    }
}

// The BREK08-2nd handsets check the mask against the text's bytes; the
// master's check of the same texts beside it. Shift_JIS (1) for the two-byte
// character.
TEST_F(WWWUtilTankTest, InputFormatMasksOverBytes)
{
    // The two checks part on a blank under "3N", on a lone high byte under "A", and on one
    // two-byte character under "M", which is one character to the first check and two bytes to the
    // second. Masks that cannot be read, such as "NQ", pass in both.
    struct Row {
        const char* mask;
        const char* text;
        bool master;
        bool older;
    } rows[] = {
        {"3N", "1 2", true, false},         {"3n", "1 2", true, true},        {"2M", "\x82\xA0", false, false},
        {"M", "\x82\xA0", true, false},    {"*m", "\x82\xA0\x01", true, true}, {"A", "\xC4", true, false},
        {"a", "\t", false, false},          {"X", "Q", true, true},          {"X", "q", false, false},
        {"x", "7", true, true},             {"N\\-N", "1-2", true, true},     {"N", "12", false, false},
        {"*A", "AB CD!", true, true},       {"*A", "ABc", false, false},     {"NQ", "1zz", true, true},
        {"2N", "1", false, false},
    };
    for (const Row& r : rows) {
        TString text = String_NewCS(r.text);
        ASSERT_TRUE(text);
        EXPECT_EQ(WWWUtil_CheckInputFormat(text, r.mask, Len(r.mask), 1) != 0, r.master) << r.mask << " '" << r.text << "'";
        // This check takes no character set, since it works on the bytes alone.
        EXPECT_EQ(WWWUtil_CheckInputFormatBytes(text, r.mask, Len(r.mask)) != 0, r.older)
            << r.mask << " '" << r.text << "'";
        tova_std_vhandle_free(text);
    }
}

}  // namespace
