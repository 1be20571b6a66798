// The style-sheet lexer and its keyword tables.
#include "tova_css_test_support.h"

#include "tova/libtova/token/tova_token_tables.h"

namespace tova2::css_test {
namespace {

using LexTest = CSSLexTest;

// Feeds short texts to the lexer and checks the token or value it returns, the text left unread
// and the messages collected in gMessages. Most cases sit in tables of input and expected result,
// and the case text is added to a failure so the row can be found. Settings changed inside a test
// hold for its later reads, so the order of statements matters there. The last tests need no
// parser and ask the keyword tables directly, by name and by id.
struct UnescapeCase {
    const char* fName;
    const char* fText;
    std::string fWant;
};

TEST_F(LexTest, UnescapesNamesLowByteFirst)
{
    // Hex escapes come out as raw bytes, lowest first, and take just the bytes the value needs:
    // 3042 gives 42 30 and 10FFFF gives FF FF 10. One space after a short escape belongs to the
    // escape, while six digits are complete by themselves, so the space after 000041 is kept. A
    // zero value ends the result, which leaves only "a" of the last row.
    const UnescapeCase cases[] = {
        {"short escape eats one space", "\\41 B", "AB"},
        {"six digits keep the space", "\\000041 B", "A B"},
        {"two-byte value low byte first", "\\3042", std::string("\x42\x30", 2)},
        {"three-byte value", "\\10FFFF", std::string("\xFF\xFF\x10", 3)},
        {"other character literal", "a\\.b", "a.b"},
        {"backslash line feed removed", "a\\\nb", "ab"},
        {"zero cuts the text", "a\\0 b", "a"},
    };
    for (const UnescapeCase& c : cases) {
        const TCSSSpan span{c.fText, int32_t(std::strlen(c.fText))};
        char* text = nullptr;
        int32_t length = 0;
        ASSERT_TRUE(TCSSParser_Unescape(&span, 0, &text, &length)) << c.fName;
        EXPECT_EQ(std::string(text, size_t(length)), c.fWant) << c.fName;
        // A true result hands over newly allocated text that the caller must free.
        tova_std_memory_free(text);
    }
    const TCSSSpan plain{"abc", 3};
    char* text = nullptr;
    int32_t length = 0;
    // With no escape to resolve the call returns false and gives back the span's own pointer, so
    // this text must not be freed.
    EXPECT_FALSE(TCSSParser_Unescape(&plain, 0, &text, &length));
    EXPECT_EQ(text, plain.fText);
}

TEST_F(LexTest, IdentifierWithEscapesIsUnescapedAndStopsAtTheName)
{
    // The escape makes an A and takes the blank with it, so B continues the same name. The brace
    // cannot be part of a name and stays unread.
    Read("\\41 B{x");
    TCSSSpan span{};
    ASSERT_TRUE(TCSSParser_LexIdent(&fParser, &span));
    EXPECT_EQ(Text(span), "AB");
    EXPECT_EQ(Rest(), "{x");
    // Not strict: a quoted string stands for an identifier.
    Read("'x y'z");
    ASSERT_TRUE(TCSSParser_LexIdent(&fParser, &span));
    EXPECT_EQ(Text(span), "x y");
    // The flag takes effect on the next read, so the same quoted text that passed above is now
    // refused.
    fSettings.fFlags = TOVA_CSS_SETTINGS_STRICT;
    Read("'x y'z");
    EXPECT_FALSE(TCSSParser_LexIdent(&fParser, &span));
}

// Values are in 1/256 steps, so 5 is written as 1280. The unit is compared only when fDimension is
// set, and fRest is the text that must stay unread.
struct NumberCase {
    const char* fText;
    bool fDimension;
    int32_t fKind;
    int32_t fValue;
    int32_t fUnit;
    const char* fRest;
};

TEST_F(LexTest, NumbersAreFixedPointWithTheirUnitsConverted)
{
    // Lengths turn into pixels at 96 to the inch: 1in is 96 * 256 = 24576, and 10pt is 13.33 px,
    // cut to 3413. Seconds turn into milliseconds, so 2s is 2000 * 256 = 512000, while 32767s
    // would overflow and is held at INT32_MAX. Repeated signs multiply, so "--5" is plus 5, and
    // 99999 is held at 32767 * 256. Some results are coarser than the exact figure: 1cm counts as
    // 37.5 px, which gives 9600.
    const NumberCase cases[] = {
        {"--5", false, TOVA_CSS_KIND_INTEGER, 1280, 0, ""},
        {"-+-5", false, TOVA_CSS_KIND_INTEGER, 1280, 0, ""},
        {"+-5.125", false, TOVA_CSS_KIND_REAL, -1310, 0, ""},
        {"99999", false, TOVA_CSS_KIND_INTEGER, 32767 * 256, 0, ""},
        {"-99999", false, TOVA_CSS_KIND_INTEGER, -32767 * 256, 0, ""},
        {".5", false, TOVA_CSS_KIND_REAL, 128, 0, ""},
        {"5.", false, TOVA_CSS_KIND_REAL, 1280, 0, ""},
        {"1.5em", true, TOVA_CSS_KIND_LENGTH, 384, TOVA_CSS_UNIT_EM, ""},
        {"1in", true, TOVA_CSS_KIND_LENGTH, 24576, TOVA_CSS_UNIT_PX, ""},
        {"1cm", true, TOVA_CSS_KIND_LENGTH, 9600, TOVA_CSS_UNIT_PX, ""},
        {"10mm", true, TOVA_CSS_KIND_LENGTH, 9600, TOVA_CSS_UNIT_PX, ""},
        {"10pt", true, TOVA_CSS_KIND_LENGTH, 3413, TOVA_CSS_UNIT_PX, ""},
        {"1pc", true, TOVA_CSS_KIND_LENGTH, 4096, TOVA_CSS_UNIT_PX, ""},
        {"1rad", true, TOVA_CSS_KIND_ANGLE, 14668, TOVA_CSS_UNIT_DEG, ""},
        {"100grad", true, TOVA_CSS_KIND_ANGLE, 23000, TOVA_CSS_UNIT_DEG, ""},
        {"2s", true, TOVA_CSS_KIND_TIME, 512000, TOVA_CSS_UNIT_MS, ""},
        {"2kHz", true, TOVA_CSS_KIND_FREQUENCY, 512000, TOVA_CSS_UNIT_HZ, ""},
        {"3PX;", true, TOVA_CSS_KIND_LENGTH, 768, TOVA_CSS_UNIT_PX, ";"},
        {"50%", true, TOVA_CSS_KIND_PERCENT, 12800, TOVA_CSS_UNIT_PX, ""},
        {"7 ", true, TOVA_CSS_KIND_INTEGER, 1792, TOVA_CSS_UNIT_PX, " "},
        {"32767s", true, TOVA_CSS_KIND_TIME, INT32_MAX, TOVA_CSS_UNIT_MS, ""},
    };
    for (const NumberCase& c : cases) {
        Read(c.fText);
        // Starting kind and unit at -1 exposes a call that reports success without writing them.
        int32_t kind = -1;
        int32_t value = 0;
        int32_t unit = -1;
        const tova_bool ok = c.fDimension ? TCSSParser_LexDimension(&fParser, &kind, &value, &unit)
                                          : TCSSParser_LexNumber(&fParser, &kind, &value);
        ASSERT_TRUE(ok) << c.fText;
        EXPECT_EQ(kind, c.fKind) << c.fText;
        EXPECT_EQ(value, c.fValue) << c.fText;
        if (c.fDimension) {
            EXPECT_EQ(unit, c.fUnit) << c.fText;
        }
        EXPECT_EQ(Rest(), c.fRest) << c.fText;
    }
}

TEST_F(LexTest, NumberAndDimensionFailures)
{
    int32_t kind = 0;
    int32_t value = 0;
    int32_t unit = 0;
    Read("+-x");
    EXPECT_FALSE(TCSSParser_LexNumber(&fParser, &kind, &value));
    EXPECT_EQ(Rest(), "x");  // the signs stay consumed
    // An unknown unit fails the whole dimension; it does not fall back to a plain 3.
    Read("3furlongs");
    EXPECT_FALSE(TCSSParser_LexDimension(&fParser, &kind, &value, &unit));
    // A unit the settings forbid fails only in author sheets.
    fSettings.fUnitDisabled[TOVA_CSS_UNIT_PT] = 1;
    Read("3pt");
    EXPECT_FALSE(TCSSParser_LexDimension(&fParser, &kind, &value, &unit));
    fParser.fOrigin = TOVA_CSS_ORIGIN_USER;
    Read("3pt");
    EXPECT_TRUE(TCSSParser_LexDimension(&fParser, &kind, &value, &unit));
}

// A nil fMessage is a check of its own: the row must then cause no syntax error, even where fOk is
// false.
struct TokenCase {
    const char* fName;
    const char* fText;
    bool fOk;
    const char* fSpan;     // nil: not checked
    const char* fMessage;  // nil: no syntax error
};

TEST_F(LexTest, StringsUrlsHashesAndImportant)
{
    enum { kString, kURL, kHash, kImportant };
    struct Row {
        int fToken;
        TokenCase fCase;
    };
    // Spans show the source text with quotes, url( ) and outer blanks taken off but escapes still
    // in place, since unescaping is a separate step. A text that does not open the token at all,
    // such as uri(x) or a missing "!", fails silently, whereas a token that was begun and then
    // broken off reports an error. Messages are compared letter for letter, so rewording one in
    // the lexer breaks its row.
    const Row rows[] = {
        {kString, {"string with escaped quote", "'a\\'b' x", true, "a\\'b", nullptr}},
        {kString, {"string over lines", "\"a\nb\"", true, "a\nb", nullptr}},
        {kString, {"open string", "'abc", false, nullptr, "Close quotation \" or ' is required"}},
        {kURL, {"quoted url in blanks", "url(  'a b'  )", true, "a b", nullptr}},
        {kURL, {"raw url keeps its escape", "url(a\\)b)", true, "a\\)b", nullptr}},
        {kURL, {"raw url trimmed", "URL( x.gif )", true, "x.gif", nullptr}},
        {kURL, {"open url", "url(abc", false, nullptr, "URI string shold be closed by ')'"}},
        {kURL, {"no url", "uri(x)", false, nullptr, nullptr}},
        {kHash, {"hash", "#a1-b c", true, "a1-b", nullptr}},
        {kHash, {"hash without name", "# c", false, nullptr, "nmchar is required"}},
        {kImportant, {"important after blanks", "! important", true, nullptr, nullptr}},
        {kImportant, {"upper-case important", "!IMPORTANT", false, nullptr, "no \"important\" after '!'"}},
        {kImportant, {"no bang", "important", false, nullptr, nullptr}},
    };
    for (const Row& row : rows) {
        const TokenCase& c = row.fCase;
        // Messages pile up from one read to the next. Without the clearing, an error from an
        // earlier row would fail the no-error check of a later one.
        gMessages.clear();
        Read(c.fText);
        TCSSSpan span{};
        tova_bool ok = tova_false;
        switch (row.fToken) {
        case kString: ok = TCSSParser_LexTokenString(&fParser, &span); break;
        case kURL: ok = TCSSParser_LexTokenURL(&fParser, &span); break;
        case kHash: ok = TCSSParser_LexTokenHash(&fParser, &span); break;
        default: ok = TCSSParser_LexTokenImportant(&fParser); break;
        }
        EXPECT_EQ(bool(ok), c.fOk) << c.fName;
        if (c.fSpan) {
            EXPECT_EQ(Text(span), c.fSpan) << c.fName;
        }
        if (c.fMessage) {
            // The function name is cut after TCSSParser_Lex, the part the lexers called above have
            // in common, so one pattern serves each token type.
            EXPECT_TRUE(Said(std::string("Syntax Error \"") + c.fMessage + "\" in TCSSParser_Lex")) << c.fName;
            EXPECT_TRUE(fParser.fErrorFlags & TOVA_CSS_ERROR_SYNTAX) << c.fName;
        } else {
            EXPECT_FALSE(Said("Syntax Error")) << c.fName << gMessages;
        }
    }
}

TEST_F(LexTest, SyntaxErrorShowsTheContextLine)
{
    Read("p { color: red; } url(abcdefghijklmnopqrstuvwxyz");
    // The 18 characters skipped are "p { color: red; } ", which puts the parser on url( in the
    // middle of a longer text. Pointer and remaining length must move by the same amount, or the
    // lexer would run past the end.
    fParser.fText += 18;
    fParser.fRemain -= 18;
    TCSSSpan span{};
    EXPECT_FALSE(TCSSParser_LexTokenURL(&fParser, &span));
    // The open url is noticed only at the end of the text, so the context line holds the last 15
    // characters, l to z, and not the start of the token.
    EXPECT_EQ(gMessages,
              "Syntax Error \"URI string shold be closed by ')'\" in TCSSParser_LexTokenURL(): at,\n"
              "\tlmnopqrstuvwxyz''\n");
}

TEST_F(LexTest, CharacterModesSkipCommentsAndWhiteSpace)
{
    uint8_t c = 0;
    Read("  /* a */ ; b");
    // Looking skips the blanks and the comment but leaves the semicolon to be read again.
    EXPECT_EQ(TCSSParser_ParseChar(&fParser, TOVA_CSS_CHAR_LOOK, nullptr, ';', 0), 1);
    EXPECT_EQ(Rest(), "; b");
    // Accepting takes the semicolon and the blank behind it, so "b" remains and not " b". The next
    // accept finds no semicolon and returns 0.
    EXPECT_EQ(TCSSParser_ParseChar(&fParser, TOVA_CSS_CHAR_ACCEPT, nullptr, ';', 0), 1);
    EXPECT_EQ(Rest(), "b");
    EXPECT_EQ(TCSSParser_ParseChar(&fParser, TOVA_CSS_CHAR_ACCEPT, nullptr, ';', 0), 0);
    // An open comment at the end of a sheet is the rest of the sheet, no error.
    Read("  /* never closed");
    TCSSParser_SkipWhite(&fParser);
    EXPECT_EQ(fParser.fRemain, 0);
    EXPECT_FALSE(Said("Syntax Error"));
    Read("a\\;b; c");
    // The escaped semicolon does not end a declaration, so skipping runs over a\;b and stops in
    // front of the plain one.
    EXPECT_EQ(TCSSParser_ParseChar(&fParser, TOVA_CSS_CHAR_SKIP_UNTIL, nullptr, 0, TOVA_CSS_CLASS_DECL_END), 1);
    EXPECT_EQ(Rest(), "; c");
    Read("x");
    EXPECT_EQ(TCSSParser_ParseChar(&fParser, TOVA_CSS_CHAR_GET, &c, 0, 0), 1);
    EXPECT_EQ(c, 'x');
    Read(" <!-- <![CDATA[ p ]]> -->");
    // Only the delimiters in front are skipped. The run ends at p, so the closing ones behind it
    // are left for a later call.
    TCSSParser_SkipMarkupDelimiters(&fParser);
    EXPECT_EQ(Rest(), "p ]]> -->");
}

TEST_F(LexTest, MultibyteCharactersAreTakenWhole)
{
    // Shift_JIS (set 1): the trail byte 0x5C of 0x95 0x5C is no backslash.
    Read("a\x95\x5C" "b{");
    fParser.fCharSet = 1;
    TCSSSpan span{};
    ASSERT_TRUE(TCSSParser_LexIdent(&fParser, &span));
    EXPECT_EQ(Text(span), "a\x95\x5C" "b");
    EXPECT_EQ(TCSSParser_PeekChar(&fParser), '{');
    // Here the trail byte stands right before the closing quote. Taken for a backslash it would
    // escape the quote and leave the string open.
    Read("'\x95\x5C'");
    fParser.fCharSet = 1;
    ASSERT_TRUE(TCSSParser_LexTokenString(&fParser, &span));
    EXPECT_EQ(Text(span), "\x95\x5C");
}

TEST_F(LexTest, KeywordClassesFilterByUsage)
{
    // A word can be a keyword for one usage and unknown for another: "all" is refused as an
    // ordinary value but found as a font value, and "local" is refused as an ordinary function.
    // Case does not matter, as Bold and URL show.
    Read("all");
    EXPECT_EQ(TCSSParser_LexKeyword(&fParser, TOVA_CSS_LEX_VALUE), nullptr);
    Read("all");
    ASSERT_NE(TCSSParser_LexKeyword(&fParser, TOVA_CSS_LEX_FONT_VALUE), nullptr);
    Read("Bold");
    EXPECT_NE(TCSSParser_LexKeyword(&fParser, TOVA_CSS_LEX_FONT_VALUE), nullptr);
    Read("none");
    EXPECT_EQ(TCSSParser_LexKeyword(&fParser, TOVA_CSS_LEX_FONT_VALUE), nullptr);
    Read("local");
    EXPECT_EQ(TCSSParser_LexKeyword(&fParser, TOVA_CSS_LEX_FUNCTION), nullptr);
    Read("URL");
    EXPECT_NE(TCSSParser_LexKeyword(&fParser, TOVA_CSS_LEX_FONT_FUNCTION), nullptr);
    Read("screen");
    EXPECT_EQ(TCSSParser_LexKeyword(&fParser, TOVA_CSS_LEX_NONE), nullptr);
    Read("@Media x");
    // A mismatch must leave the text untouched, the at sign included, so that a caller can try one
    // at-keyword after another.
    EXPECT_FALSE(TCSSParser_LexAtKeyword(&fParser, TCSSAtKeyword_ById(TOVA_CSS_AT_PAGE)));
    EXPECT_EQ(Rest(), "@Media x");
    EXPECT_TRUE(TCSSParser_LexAtKeyword(&fParser, TCSSAtKeyword_ById(TOVA_CSS_AT_MEDIA)));
    EXPECT_EQ(Rest(), " x");
}

TEST(CSSTablesTest, ColourNamesAndSystemColours)
{
    // The colour is 64 bits wide so that -1 cannot be confused with a 32-bit colour. Spelling
    // variants depend on the table: lightgrey is known, grey and darkslategrey are not, and
    // cornflower has a colour of its own apart from cornflowerblue.
    struct Case {
        const char* fName;
        int64_t fColor;  // -1: no such name
    } cases[] = {
        {"Lightgray", 0xD3D3D3}, {"LightGrey", 0xD3D3D3}, {"LIGHTGRAY", 0xD3D3D3}, {"grey", -1},
        {"darkslategrey", -1},   {"cornflower", 0xC0F0E0}, {"cornflowerblue", 0x6495ED}, {"red", 0xFF0000},
        {"yellowgreen", 0x9ACD32},
    };
    for (const Case& c : cases) {
        const TCSSColorKeyword* k = TColorName_Find(c.fName, int32_t(std::strlen(c.fName)));
        if (c.fColor < 0) {
            EXPECT_EQ(k, nullptr) << c.fName;
        } else {
            ASSERT_NE(k, nullptr) << c.fName;
            EXPECT_EQ(int64_t(k->fColor), c.fColor) << c.fName;
        }
    }
    // Fixing the ids of two names far apart catches a row added or removed in between that shifts
    // the numbering.
    EXPECT_EQ(TColorName_Find("aliceblue", 9)->fToken.fID, 0);
    EXPECT_EQ(TColorName_Find("yellowgreen", 11)->fToken.fID, 141);
    EXPECT_EQ(TCSSSystemColor_Find("infobackground", 14)->fColor, 0xFFFFE7u);
    EXPECT_EQ(TCSSSystemColor_Find("WindowText", 10)->fToken.fID, 27);
}

TEST(CSSTablesTest, PropertiesAndValueKeywords)
{
    // The assertions stop at the first id out of step, because one missing row would shift those
    // behind it and flood the output.
    for (int32_t id = 0; id < TOVA_CSS_PROPERTY_COUNT; ++id) {
        // The payload rows follow the core library's property names.
        ASSERT_STREQ(TCSSProp_Token(id)->fName, TCSSProp_RowName(id)) << id;
        ASSERT_NE(TCSSProp_Entry(id)->fParseProc, nullptr) << id;
    }
    // One past the last id must give nil, so callers can pass an id without checking the upper
    // end.
    EXPECT_EQ(TCSSProp_Entry(TOVA_CSS_PROPERTY_COUNT), nullptr);
    const TToken* margin = TCSSTables_Lookup(TOVA_CSS_LEX_PROPERTY, "MARGIN", 6);
    ASSERT_NE(margin, nullptr);
    // As a shorthand, margin stands for no single style value and carries the anonymous name,
    // whereas margin-top has its own.
    EXPECT_EQ(TCSSProp_Entry(margin->fID)->fStyleName, TOVA_STYLE_NAME_ANON);
    const TToken* top = TCSSTables_Lookup(TOVA_CSS_LEX_PROPERTY, "margin-top", 10);
    EXPECT_EQ(TCSSProp_Entry(top->fID)->fStyleName, TOVA_STYLE_NAME_MARGIN_TOP);
    EXPECT_EQ(TCSSProp_Entry(TCSSTables_Lookup(1, "display", 7)->fID)->fMediaGroups, 0x1FFu);
    EXPECT_EQ(TCSSProp_Entry(TCSSTables_Lookup(1, "cursor", 6)->fID)->fMediaGroups, 0x084u);

    // bold and 700 are separate keywords with one enum, so code that reads the stored style need
    // not tell them apart.
    const TCSSValueKeyword* bold = TCSSValueKeyword_ById(177);
    const TToken* seven = TCSSTables_Lookup(TOVA_CSS_LEX_VALUE, "700", 3);
    ASSERT_NE(seven, nullptr);
    EXPECT_STREQ(bold->fToken.fName, "bold");
    EXPECT_EQ(bold->fEnum, TOVA_STYLE_ENUM_700);
    // The lookup returns the token inside the row. Casting it back to the row works only while
    // fToken is the first member of TCSSValueKeyword.
    EXPECT_EQ(reinterpret_cast<const TCSSValueKeyword*>(seven)->fEnum, bold->fEnum);
    EXPECT_EQ(TCSSValueKeyword_ById(TOVA_TOKEN_CSSSV_ENUMS - 1)->fToken.fName, std::string("false"));
    EXPECT_EQ(TCSSValueKeyword_ById(TOVA_TOKEN_CSSSV_ENUMS), nullptr);
    struct Case {
        const char* fName;
        uint8_t fEnum;
    } cases[] = {{"list-item", TOVA_STYLE_ENUM_LIST_ITEM}, {"-wap-marquee", TOVA_STYLE_ENUM_WAP_MARQUEE},
                 {"transparent", TOVA_STYLE_ENUM_ANON},    {"underline", TOVA_STYLE_ENUM_ANON},
                 {"inherit", TOVA_STYLE_ENUM_INHERIT},     {"normal", TOVA_STYLE_ENUM_NORMAL},
                 {"all", TOVA_STYLE_ENUM_ANON},            {"false", TOVA_STYLE_ENUM_FALSE}};
    for (const Case& c : cases) {
        // The direct lookup applies no usage filter, so "all" is found here although
        // TCSSParser_LexKeyword refuses it for the same class.
        const auto* k = reinterpret_cast<const TCSSValueKeyword*>(
            TCSSTables_Lookup(TOVA_CSS_LEX_VALUE, c.fName, int32_t(std::strlen(c.fName))));
        ASSERT_NE(k, nullptr) << c.fName;
        EXPECT_EQ(k->fEnum, c.fEnum) << c.fName;
    }
    // -wap-input-format takes a string only; -wap-marquee-loop an integer or infinite.
    const TCSSPropEntry* format = TCSSProp_Entry(TCSSTables_Lookup(1, "-wap-input-format", 17)->fID);
    EXPECT_TRUE(TCSSPropEntry_Allows(format, TOVA_CSS_KIND_STRING));
    // Kinds and keywords go through one parameter: a keyword is asked for as TOVA_CSS_KEYWORD_BIT
    // plus its id. Even inherit has to be allowed property by property.
    EXPECT_FALSE(TCSSPropEntry_Allows(format, TOVA_CSS_KEYWORD_BIT + TOVA_CSS_KW_INHERIT));
    const TCSSPropEntry* loop = TCSSProp_Entry(TCSSTables_Lookup(1, "-wap-marquee-loop", 17)->fID);
    EXPECT_TRUE(TCSSPropEntry_Allows(loop, TOVA_CSS_KIND_INTEGER));
    EXPECT_TRUE(TCSSPropEntry_Allows(loop, TOVA_CSS_KEYWORD_BIT + 202));
    EXPECT_FALSE(TCSSPropEntry_Allows(loop, TOVA_CSS_KIND_LENGTH));
}

TEST(CSSTablesTest, SmallTables)
{
    EXPECT_EQ(TCSSUnit_Find("KHZ", 3)->fToken.fID, TOVA_CSS_UNIT_KHZ);
    EXPECT_EQ(TCSSUnit_Find("grad", 4)->fClass, TOVA_CSS_KIND_ANGLE);
    EXPECT_EQ(TCSSPseudo_Find("First-Line", 10)->fToken.fID, TOVA_CSS_PSEUDO_FIRST_LINE);
    EXPECT_EQ(TCSSPseudo_Find("after", 5)->fKind, 1);
    EXPECT_EQ(TCSSPseudo_Find("left", 4)->fKind, 2);
    EXPECT_EQ(TCSSPseudo_Find("lang", 4)->fKind, 0);
    EXPECT_EQ(TCSSTables_Lookup(TOVA_CSS_LEX_FONT_DESCRIPTOR, "x-height", 8)->fID, 23);
    EXPECT_EQ(TCSSTables_Lookup(TOVA_CSS_LEX_AT_KEYWORD, "charset", 7)->fID, TOVA_CSS_AT_CHARSET);
    EXPECT_EQ(TCSSMedia_Groups(TCSSTables_Lookup(TOVA_CSS_LEX_MEDIA, "handheld", 8)->fID), 0x1E7u);
    // This call takes a set of media types as bits, while TCSSMedia_Groups above takes a single
    // type id.
    EXPECT_EQ(TCSSMedia_GroupsOfTypes(1u << 7), 0x1C6u);
    EXPECT_EQ(TCSSFunction_ById(TOVA_CSS_FUNC_URL)->fFlags, 0xC);
    EXPECT_EQ(TCSSTables_Lookup(0, "x", 1), nullptr);
}

}  // namespace
}  // namespace tova2::css_test
