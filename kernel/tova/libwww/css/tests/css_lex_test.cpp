// Style-sheet lexer: numbers and units, hex colours, names and escapes, strings
// and URLs, the important marker, keyword tables, error texts, value makers.
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "css_parser_test_support.h"
#include "tova/libwww/css/tova_css_lex.h"

namespace {

using LexTest = CSSParserTest;

// Every row lexes one dimension and checks the value twice: the whole part, and the value times
// 1000 after conversion. So 2.54cm is one inch, 72 points and 72000 thousandths, and 10mm is
// 28.346 points, giving 28 and 28346. Lengths written in px report 0 thousandths, while a bare
// number reports px as its unit and still fills them. A small negative shows its sign in the
// thousandths alone: -0.5em is 0 and -500.
TEST_F(LexTest, DimensionsConvertAndSaturate)
{
    // Two ceilings are covered. The whole part stops at 134217727, which is 2 to the 27th less 1.
    // The thousandths stop at 2147482000: 3000000 times 1000 would be 3000000000, more than an
    // int32_t holds.
    struct Row {
        const char* name;
        const char* text;
        // Leniency bits handed to the parser. Under 0x2 a space may stand between number and unit,
        // and the space stays unread when no known unit follows it.
        uint32_t flags;
        bool ok;
        int32_t kind, integer, thousandths, unit;
        // What must be left unread. It is null on the failing rows, whose position is not checked.
        const char* rest;
    } rows[] = {
        {"px keeps the integer only", "12.3456px", 0, true, TOVA_CSS_KIND_LENGTH, 12, 0, TOVA_CSS_UNIT_PX, ""},
        {"negative em", "-0.5em", 0, true, TOVA_CSS_KIND_LENGTH, 0, -500, TOVA_CSS_UNIT_EM, ""},
        {"ex as read", "2ex", 0, true, TOVA_CSS_KIND_LENGTH, 2, 2000, TOVA_CSS_UNIT_EX, ""},
        {"point-led percentage", ".5%", 0, true, TOVA_CSS_KIND_PERCENT, 0, 500, TOVA_CSS_UNIT_NONE, ""},
        {"inch to points", "1in", 0, true, TOVA_CSS_KIND_LENGTH, 72, 72000, TOVA_CSS_UNIT_PT, ""},
        {"centimetres to points", "2.54cm", 0, true, TOVA_CSS_KIND_LENGTH, 72, 72000, TOVA_CSS_UNIT_PT, ""},
        {"millimetres round", "10mm", 0, true, TOVA_CSS_KIND_LENGTH, 28, 28346, TOVA_CSS_UNIT_PT, ""},
        {"picas", "1PC", 0, true, TOVA_CSS_KIND_LENGTH, 12, 12000, TOVA_CSS_UNIT_PT, ""},
        {"points as read", "7.5pt", 0, true, TOVA_CSS_KIND_LENGTH, 7, 7500, TOVA_CSS_UNIT_PT, ""},
        {"degrees as read", "90deg", 0, true, TOVA_CSS_KIND_ANGLE, 90, 90000, TOVA_CSS_UNIT_DEG, ""},
        {"radians", "1rad", 0, true, TOVA_CSS_KIND_ANGLE, 57, 57300, TOVA_CSS_UNIT_DEG, ""},
        {"grads", "100grad", 0, true, TOVA_CSS_KIND_ANGLE, 90, 90000, TOVA_CSS_UNIT_DEG, ""},
        {"milliseconds as read", "250ms", 0, true, TOVA_CSS_KIND_TIME, 250, 250000, TOVA_CSS_UNIT_MS, ""},
        {"seconds", "2s", 0, true, TOVA_CSS_KIND_TIME, 2000, 2000000, TOVA_CSS_UNIT_MS, ""},
        {"kilohertz", "1kHz", 0, true, TOVA_CSS_KIND_FREQUENCY, 1000, 1000000, TOVA_CSS_UNIT_HZ, ""},
        {"hertz as read", "440Hz", 0, true, TOVA_CSS_KIND_FREQUENCY, 440, 440000, TOVA_CSS_UNIT_HZ, ""},
        {"integer alone is px", "5;", 0, true, TOVA_CSS_KIND_INTEGER, 5, 5000, TOVA_CSS_UNIT_PX, ";"},
        {"trailing point is real", "5.", 0, true, TOVA_CSS_KIND_REAL, 5, 5000, TOVA_CSS_UNIT_PX, ""},
        {"fraction beyond three digits ignored", "1.23456", 0, true, TOVA_CSS_KIND_REAL, 1, 1234,
         TOVA_CSS_UNIT_PX, ""},
        {"saturates", "99999999999px", 0, true, TOVA_CSS_KIND_LENGTH, 134217727, 0, TOVA_CSS_UNIT_PX, ""},
        {"thousandths saturate", "3000000", 0, true, TOVA_CSS_KIND_INTEGER, 3000000, 2147482000,
         TOVA_CSS_UNIT_PX, ""},
        {"unit takes letters only", "12px2", 0, true, TOVA_CSS_KIND_LENGTH, 12, 0, TOVA_CSS_UNIT_PX, "2"},
        {"no space before a unit", "12 px", 0, true, TOVA_CSS_KIND_INTEGER, 12, 12000, TOVA_CSS_UNIT_PX, " px"},
        {"space allowed under 0x2", "12 px", 0x2, true, TOVA_CSS_KIND_LENGTH, 12, 0, TOVA_CSS_UNIT_PX, ""},
        {"no unit after the space stands alone", "12 foo", 0x2, true, TOVA_CSS_KIND_INTEGER, 12, 12000,
         TOVA_CSS_UNIT_PX, " foo"},
        {"unknown unit fails", "12foo", 0, false, 0, 0, 0, 0, nullptr},
        {"a sign alone fails", "-", 0, false, 0, 0, 0, 0, nullptr},
        {"a sign needs digits", "-x", 0, false, 0, 0, 0, 0, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Text(r.text, r.flags);
        // Zeroed for every row, so no field can carry over from the row before.
        TCSSNumber n{};
        // The assertion leaves the whole test at the first mismatch, so the rows after it are not
        // run.
        ASSERT_EQ(TCSSParser_LexDimension(&fParser, &n) != 0, r.ok);
        // Must come before the comparisons: a failing row has no expected text for Rest() to be
        // compared with.
        if (!r.ok) continue;
        EXPECT_EQ(n.fKind, r.kind);
        EXPECT_EQ(n.fInteger, r.integer);
        EXPECT_EQ(n.fThousandths, r.thousandths);
        EXPECT_EQ(n.fUnit, r.unit);
        EXPECT_EQ(Rest(), r.rest);
    }
}

// A unit denied by the parser's class is still read for origins 0 and 1 and refused for origins 2
// and 3.
TEST_F(LexTest, DeniedUnitFailsOnlyInAuthorAndStyleAttributeOrigins)
{
    // Only the denial table matters here. The other members stay zero, as static storage starts
    // out.
    static TCSSParserClass klass{};
    klass.fUnitDenied[TOVA_CSS_UNIT_PT] = 1;
    fParser.fClass = &klass;
    TCSSNumber n{};
    for (int32_t origin = 0; origin < 4; ++origin) {
        SCOPED_TRACE(origin);
        // The origin sits in the top byte of the word, where TCSSParser_SetOrigin puts it too:
        // origin 2 gives 0x02000000.
        Text("3pt", 0, uint32_t(origin) << 24);
        EXPECT_EQ(TCSSParser_LexDimension(&fParser, &n) != 0, origin < 2);
    }
    // Nothing after the test body may read the local class through the parser.
    fParser.fClass = nullptr;
}

// Three digits are doubled one by one, so ABC becomes AABBCC. Other accepted lengths are read as
// one hexadecimal number cut to 24 bits: 12345678 leaves 345678, and the five digits abcde give
// 0ABCDE. Bit 0x20 admits these lengths and also a missing hash sign. A backslash before a line
// end vanishes, so digits on both sides of it count together.
TEST_F(LexTest, HexColours)
{
    struct Row {
        const char* name;
        const char* text;
        bool given;  // parse the text as a given token rather than at the cursor
        uint32_t flags;
        bool ok;
        // Tells the doubled form from the others; five and eight digits also report HEX6.
        uint8_t kind;
        uint32_t value;
    } rows[] = {
        {"three digits double", "#ABC", false, 0, true, TOVA_STYLE_COLOR_HEX3, 0xAABBCC},
        {"six digits", "#ff0000", false, 0, true, TOVA_STYLE_COLOR_HEX6, 0xFF0000},
        {"five digits refused", "#abcde", false, 0, false, 0, 0},
        {"five digits under 0x20", "#abcde", false, 0x20, true, TOVA_STYLE_COLOR_HEX6, 0x0ABCDE},
        {"eight digits keep the low 24 bits", "#12345678", false, 0x20, true, TOVA_STYLE_COLOR_HEX6, 0x345678},
        {"no hash refused", "abc", false, 0, false, 0, 0},
        {"no hash under 0x20", "abc", false, 0x20, true, TOVA_STYLE_COLOR_HEX3, 0xAABBCC},
        {"line continuation inside", "#ab\\\ncdef", false, 0, true, TOVA_STYLE_COLOR_HEX6, 0xABCDEF},
        {"a given text must be used up", "ff00zz", true, 0, false, 0, 0},
        {"a given text", "00ff00", true, 0, true, TOVA_STYLE_COLOR_HEX6, 0x00FF00},
        {"line continuation in a given text", "00\\\nff00", true, 0, true, TOVA_STYLE_COLOR_HEX6, 0x00FF00},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // With a given token the cursor has nothing to read, so a colour can only have come from
        // the token.
        Text(r.given ? "" : r.text, r.flags);
        // Made for every row but passed for the given ones alone. It points into the row's own
        // text, which outlives the call.
        const TCSSToken token{r.text, int32_t(strlen(r.text))};
        uint8_t kind = 0;
        uint32_t value = 0;
        // A null token means reading at the cursor. A given token must be a colour to its last
        // character, which is why ff00zz fails.
        ASSERT_EQ(TCSSParser_LexHashColor(&fParser, r.given ? &token : nullptr, &kind, &value) != 0, r.ok);
        if (!r.ok) continue;
        EXPECT_EQ(kind, r.kind);
        EXPECT_EQ(value, r.value);
    }
}

// An escape takes at most six hexadecimal digits and then swallows one space. In \0000417 the
// digits 000041 make the letter A and the 7 is an ordinary character, so a space after that 7 ends
// the name. The code is written out as bytes, highest first, and not as UTF-8: 3042 becomes the
// bytes 30 and 42.
TEST_F(LexTest, IdentifiersAndEscapes)
{
    struct Row {
        const char* name;
        std::string text;
        // Bit 0x4 lets a digit start a name, and bit 0x10 lets a quoted string stand for one.
        uint32_t flags;
        bool ok;
        std::string token;
        // For a refused name this is the whole text, since the lexer must put the cursor back
        // where it was.
        std::string rest;
    } rows[] = {
        {"escape and its space", "\\41 x", 0, true, "Ax", ""},
        {"escape ends at a non-hex", "\\41x;", 0, true, "Ax", ";"},
        {"escaped punctuation", "a\\-b c", 0, true, "a-b", " c"},
        {"escaped punctuation before a space", "a\\- c", 0, true, "a-", " c"},
        {"escaped backslash", "a\\\\b", 0, true, "a\\b", ""},
        {"code written as raw bytes", "\\3042 z", 0, true, std::string("\x30\x42z"), ""},
        {"three-byte code", "\\10FFFF", 0, true, std::string("\x10\xFF\xFF"), ""},
        {"six hex digits at most", "\\0000417", 0, true, "A7", ""},
        {"a space after the seventh digit ends the name", "\\0000417 x", 0, true, "A7", " x"},
        {"256 is the first code of two bytes", "a\\100 ", 0, true, std::string("a\x01"), ""},
        {"line continuation dropped", "a\\\nb", 0, true, "ab", ""},
        {"leading dash", "-wap-marquee;", 0, true, "-wap-marquee", ";"},
        {"digit cannot start", "1st", 0, false, "", "1st"},
        {"digit may start under 0x4", "1st", 0x4, true, "1st", ""},
        {"string for an identifier under 0x10", "'a\\62 c'd", 0x10, true, "abc", "d"},
        {"string refused otherwise", "'abc'", 0, false, "", "'abc'"},
        {"dash alone", "- x", 0, false, "", "- x"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Text(r.text, r.flags);
        TCSSToken t{};
        ASSERT_EQ(TCSSParser_LexTokenIdent(&fParser, &t) != 0, r.ok);
        // A refused name has no token to compare, but its position is still checked below.
        if (r.ok) {
            EXPECT_EQ(Str(t), r.token);
        }
        EXPECT_EQ(Rest(), r.rest);
    }
}

// Names must be walked by characters of the parser's set. Read byte by byte, the 0x5C of the first
// character would open an escape and swallow the byte after it, and the four bytes would not come
// back unchanged.
TEST_F(LexTest, ShiftJISTrailBytesAreNoEscapes)
{
    // The second byte of this character is 0x5C, the backslash.
    fParser.fCharset = TOVA_CHARSET_SHIFT_JIS;
    Text("\x95\x5C\x8E\xA6 x");
    TCSSToken t{};
    ASSERT_TRUE(TCSSParser_LexTokenIdent(&fParser, &t));
    EXPECT_EQ(Str(t), "\x95\x5C\x8E\xA6");
    // After the name the cursor stands on a plain one-byte character, which the peek does return.
    EXPECT_EQ(TCSSParser_LexPeekChar(&fParser), ' ');
    Text("\x95\x5C");
    EXPECT_EQ(TCSSParser_LexPeekChar(&fParser), 0) << "a multibyte character is no single byte";
}

// Strings and URLs come back raw: a backslash only keeps the next character from closing the text
// and stays in the token. So it\'s keeps its backslash here, where a name would already be
// decoded. Decoding is left to the makers of stored values.
TEST_F(LexTest, StringsAndURLs)
{
    struct Row {
        const char* name;
        const char* text;
        // Chooses the function under test: the URL lexer when set, else the string lexer.
        bool url;
        bool ok;
        // The raw text between the quotes or parentheses. White space just inside the parentheses
        // is dropped, that within the URL is kept.
        const char* token;
        const char* rest;
    } rows[] = {
        {"double quotes", "\"a b\";", false, true, "a b", ";"},
        {"escaped quote stays inside", "'it\\'s' x", false, true, "it\\'s", " x"},
        {"escaped backslash before the quote", "\"a\\\\\"b", false, true, "a\\\\", "b"},
        {"quoted URL with spaces", "url( \"a b.png\" );", true, true, "a b.png", ";"},
        {"unquoted URL trimmed", "url(  a b.png  )x", true, true, "a b.png", "x"},
        {"escaped parenthesis", "URL(a\\)b)", true, true, "a\\)b", ""},
        {"not a URL", "uri(a)", true, false, nullptr, "uri(a)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Text(r.text);
        TCSSToken t{};
        const tova_bool ok = r.url ? TCSSParser_LexTokenURL(&fParser, &t) : TCSSParser_LexTokenString(&fParser, &t);
        ASSERT_EQ(ok != 0, r.ok);
        if (r.ok) {
            EXPECT_EQ(Str(t), r.token);
        }
        // Holds for the refused row as well: uri(a) is left wholly unread, so the caller can try
        // something else there.
        EXPECT_EQ(Rest(), r.rest);
        // Something that is no URL at all is a plain no and must not mark the parser as having met
        // a syntax error.
        EXPECT_EQ(fParser.fFlags & TOVA_CSS_PARSER_ERROR, 0u);
    }
}

// The messages are compared byte for byte. After the tab comes the text with the character at the
// cursor in single quotes: for a hash followed by a space the space is quoted, and at the end of
// the text the quotes are empty.
TEST_F(LexTest, ErrorTextsAreExact)
{
    struct Row {
        const char* name;
        const char* text;
        int32_t op;  // 0 string, 1 URL, 2 hash, 3 important
        const char* printed;
    } rows[] = {
        {"unterminated string", "'abc", 0,
         "Syntax Error \"Close quotation \" or ' is required\" in TCSSParser_LexTokenString(): at,\t'abc''\n"},
        {"unclosed URL", "url(a", 1,
         "Syntax Error \"URI string shold be closed by ')'\" in TCSSParser_LexTokenURL(): at,\turl(a''\n"},
        {"hash without a name", "# x", 2,
         "Syntax Error \"nmchar is required\" in TCSSParser_LexTokenHash(): at,\t#' 'x\n"},
        {"upper-case important", "!IMPORTANT", 3,
         "Syntax Error \"no \"important\" after '!'\" in TCSSParser_LexTokenImportant(): at,\t!'I'MPORTANT\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Text(r.text);
        // The printed text gathers in a shared string, so it is emptied just before the call whose
        // message is wanted.
        CSSPrinted().clear();
        TCSSToken t{};
        // Starts as true, so that the check below can pass only on the lexer's own answer.
        tova_bool ok = tova_true;
        switch (r.op) {
        case 0: ok = TCSSParser_LexTokenString(&fParser, &t); break;
        case 1: ok = TCSSParser_LexTokenURL(&fParser, &t); break;
        case 2: ok = TCSSParser_LexTokenHash(&fParser, &t); break;
        // The marker is read for real here and not as a peek. The message then shows the cursor
        // past the exclamation mark, on the I.
        default: ok = TCSSParser_LexTokenImportant(&fParser, tova_false); break;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(CSSPrinted(), r.printed);
        // Besides printing, each of these errors leaves its mark in the parser's flags.
        EXPECT_EQ(fParser.fFlags & TOVA_CSS_PARSER_ERROR, TOVA_CSS_PARSER_ERROR);
    }
}

// The second argument asks for a peek: the answer is the same, but the position is restored. White
// space may stand between the mark and the word, and the word is taken in lower case only.
TEST_F(LexTest, ImportantMarker)
{
    Text("! important;");
    EXPECT_TRUE(TCSSParser_LexTokenImportant(&fParser, tova_false));
    EXPECT_EQ(Rest(), ";");
    Text("!\timportant;");
    EXPECT_TRUE(TCSSParser_LexTokenImportant(&fParser, tova_true));
    EXPECT_EQ(Rest(), "!\timportant;") << "a peek restores the position";
    Text("!IMPORTANT");
    EXPECT_FALSE(TCSSParser_LexTokenImportant(&fParser, tova_true));
    EXPECT_EQ(Rest(), "!IMPORTANT");
    // Without the exclamation mark there is no marker to get wrong, so the refusal sets no flag.
    // The mark followed by another word does report an error.
    Text("important");
    EXPECT_FALSE(TCSSParser_LexTokenImportant(&fParser, tova_false));
    EXPECT_EQ(fParser.fFlags, 0u) << "no '!': nothing to report";
}

// Markers, comments and white space are skipped in whatever order they are mixed, until something
// else is met.
TEST_F(LexTest, MarkersAndCommentsBeforeAndAfterRules)
{
    Text(" <!-- /* c */ <![CDATA[ \n p");
    TCSSParser_LexSkipMarkers(&fParser);
    EXPECT_EQ(Rest(), "p");
    Text("]]> -->");
    TCSSParser_LexSkipMarkers(&fParser);
    // Closing markers alone use up the text, so no unread bytes are left.
    EXPECT_EQ(fParser.fRest, 0);
    // One dash short of the opening marker. The whole text must stay, its first characters
    // included.
    Text("<!- p");
    TCSSParser_LexSkipMarkers(&fParser);
    EXPECT_EQ(Rest(), "<!- p") << "only the exact markers";
}

// The kind selects one table, and the same word can be known in one and unknown in another: all is
// missing among the property values but has id 180 among the font-face ones. Upper and lower case
// count as equal.
TEST_F(LexTest, KeywordTables)
{
    struct Row {
        const char* name;
        const char* text;
        int32_t kind;
        int32_t id;  // -1: not found
    } rows[] = {
        {"property, any case", "Color", TOVA_CSS_LEX_PROPERTY, TOVA_TKID_CSSP_color},
        {"vendor property", "-wap-input-format", TOVA_CSS_LEX_PROPERTY, TOVA_TKID_CSSP__wap_input_format},
        {"value keyword", "INHERIT", TOVA_CSS_LEX_VALUE, 0},
        {"all is no property value", "all", TOVA_CSS_LEX_VALUE, -1},
        {"all is a font-face value", "all", TOVA_CSS_LEX_FONT_VALUE, 180},
        {"bold serves both", "bold", TOVA_CSS_LEX_FONT_VALUE, 181},
        {"value function", "rgb", TOVA_CSS_LEX_FUNCTION, TOVA_CSS_FUNC_RGB},
        {"format is no value function", "format", TOVA_CSS_LEX_FUNCTION, -1},
        {"format is a font-face function", "format", TOVA_CSS_LEX_FONT_FUNCTION, TOVA_CSS_FUNC_FORMAT},
        {"system colour", "buttonface", TOVA_CSS_LEX_SYSTEM_COLOR, 4},
        {"pseudo", "First-Child", TOVA_CSS_LEX_PSEUDO, 0},
        {"named colour", "red", TOVA_CSS_LEX_COLOR, 115},
        {"unit", "KHZ", TOVA_CSS_LEX_UNIT, TOVA_CSS_UNIT_KHZ},
        {"at-rule", "font-face", TOVA_CSS_LEX_AT_RULE, TOVA_CSS_AT_FONT_FACE},
        {"media", "tv", TOVA_CSS_LEX_MEDIA, 9},
        {"descriptor", "units-per-em", TOVA_CSS_LEX_FONT_DESCRIPTOR, 21},
        {"unknown", "colour", TOVA_CSS_LEX_PROPERTY, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The semicolon ends the identifier and shows below that exactly the word was consumed.
        Text(std::string(r.text) + ";");
        const TToken* t = TCSSParser_LexKeyword(&fParser, r.kind);
        // Ids start at 0, so a word that is not found is mapped to -1 to keep it apart from the
        // first entry.
        EXPECT_EQ(t ? t->fID : -1, r.id);
        EXPECT_EQ(Rest(), ";") << "the identifier is consumed either way";
    }
    // The order of these entries matters: the index of each is also the id its keyword must have.
    const struct {
        const char* name;
        uint32_t groups;
    } media[] = {{"all", 0x1FF},   {"aural", 0x18A},      {"braille", 0x1B2}, {"embossed", 0x1B1}, {"handheld", 0x1E7},
                 {"print", 0x145}, {"projection", 0x145}, {"screen", 0x1C6},  {"tty", 0x1A6},      {"tv", 0x1CF}};
    for (int32_t id = 0; id < int32_t(std::size(media)); ++id) {
        SCOPED_TRACE(media[id].name);
        const TCSSMediaKeyword* m = CSSKeyword_FindMedia(media[id].name, int32_t(strlen(media[id].name)));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->fToken.fID, id);
        EXPECT_EQ(m->fGroups, media[id].groups);
    }
    EXPECT_EQ(CSSKeyword_ValueById(0)->fToken.fID, 0);
    // Compares addresses: the lookup by id and the lookup by name must lead to the same table
    // entry, here the last one.
    EXPECT_EQ(CSSKeyword_ValueById(TOVA_CSS_VALUE_KEYWORDS - 1), CSSKeyword_FindValue("160x240", 7));
    // Valid ids run from 0 to one below the count; on either side of that range the answer is
    // null.
    EXPECT_EQ(CSSKeyword_ValueById(TOVA_CSS_VALUE_KEYWORDS), nullptr);
    EXPECT_EQ(CSSKeyword_ValueById(-1), nullptr);
    // Bits 5 and 7 are print and screen by the ids above. Their groups are united: 0x145 and 0x1C6
    // give 0x1C7.
    EXPECT_EQ(CSSMedia_GroupsOfTypes(1u << 5 | 1u << 7), 0x145u | 0x1C6u);
    EXPECT_EQ(CSSKeyword_FindValue("-wap-marquee", 12)->fEnum, 167);
    EXPECT_EQ(CSSKeyword_FindValue("underline", 9)->fEnum, TOVA_STYLE_ENUM_ANON);
    EXPECT_EQ(CSSKeyword_FindValue("x-large", 7)->fEnum, 163);
    EXPECT_EQ(CSSKeyword_FindUnit("grad", 4)->fClass, TOVA_CSS_KIND_ANGLE);
    {
        // Has to exist before the call below, whose assertion it is asked about. Kind 14 is the
        // first one past the tables, and it must also answer null.
        TovaExpectAsserts asserts;
        Text("x");
        EXPECT_EQ(TCSSParser_LexKeyword(&fParser, 14), nullptr);
        EXPECT_TRUE(asserts.Saw("keyword table kind outside 1-13"));
    }
}

// A mismatch puts the cursor back on the at sign, so a caller can try one rule after another at
// the same place. A match consumes the sign and the word but not the space behind them.
TEST_F(LexTest, AtKeywordRestoresOnAnotherKeyword)
{
    Text("@media print");
    EXPECT_FALSE(TCSSParser_LexAtKeyword(&fParser, CSSKeyword_AtRuleById(TOVA_CSS_AT_IMPORT)));
    EXPECT_EQ(Rest(), "@media print");
    EXPECT_TRUE(TCSSParser_LexAtKeyword(&fParser, CSSKeyword_AtRuleById(TOVA_CSS_AT_MEDIA)));
    EXPECT_EQ(Rest(), " print");
}

// The token is made by hand and not read at the cursor, so its escape is still undecoded: nine
// characters, in which \42 and its space stand for B, make the six of FooBar.
TEST_F(LexTest, ValueMakers)
{
    Text("");
    const TCSSToken name{"Foo\\42 ar", 9};
    uint32_t offset = 0, length = 0;
    // Set after Text, which takes leniency flags of its own.
    fParser.fLeniency = TOVA_CSS_LENIENT_FOLD_NAMES;
    const TFixedString folded = TCSSParser_LexStoreName(&fParser, &name, &offset, &length);
    ASSERT_TRUE(folded);
    EXPECT_TRUE(TFixedString_IsEqualSS(folded, "foobar", 6)) << "case-folded under 0x8";
    EXPECT_EQ(length, 6u);
    // Folding is still switched on, yet this maker keeps the case. Only the string returned by the
    // name maker is folded.
    const TFixedString kept = TCSSParser_LexFixedString(&fParser, &name);
    EXPECT_TRUE(TFixedString_IsEqualSS(kept, "FooBar", 6));
    uint32_t offset2 = 0, length2 = 0;
    ASSERT_TRUE(TCSSParser_LexStoreString(&fParser, &name, &offset2, &length2));
    // Locked after the last append, since an append may need to move the pool. The comparisons
    // also rely on the zero byte behind each stored text.
    const char* pool = static_cast<const char*>(tova_std_vhandle_lock(fParser.fDict.fStringPool));
    EXPECT_STREQ(pool + offset, "FooBar") << "the pool keeps the text as written";
    EXPECT_STREQ(pool + offset2, "FooBar");
    tova_std_vhandle_unlock(fParser.fDict.fStringPool);
}

TEST_F(LexTest, ValueMakersTakeANameReadAtTheCursorAsItIs)
{
    // A name token that held escapes is already unescaped: the value makers
    // must not read a backslash that an escape wrote as the start of another.
    struct Row {
        const char* name;
        std::string text;
        uint32_t flags;
        // The one text that all three makers must give. Decoding twice would show in a\62, where
        // the \62 would turn into b and leave ab.
        std::string value;
    } rows[] = {
        {"escaped backslash before hex digits", "a\\\\62", 0, "a\\62"},
        {"backslash written by its code", "a\\5c 62", 0, "a\\62"},
        {"a plain escape", "a\\62 c", 0, "abc"},
        {"no escape", "abc", 0, "abc"},
        {"a string for an identifier", "'a\\\\62'", TOVA_CSS_LENIENT_STRING_AS_IDENT, "a\\62"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Text(r.text, r.flags);
        TCSSToken t{};
        ASSERT_TRUE(TCSSParser_LexTokenIdent(&fParser, &t));
        // Name and string are stored separately, so each gets its own place in the pool.
        uint32_t name_offset = 0, name_length = 0, string_offset = 0, string_length = 0;
        const TFixedString name = TCSSParser_LexStoreName(&fParser, &t, &name_offset, &name_length);
        ASSERT_TRUE(name);
        EXPECT_TRUE(TFixedString_IsEqualSS(name, r.value.data(), int32_t(r.value.size())));
        const TFixedString fixed = TCSSParser_LexFixedString(&fParser, &t);
        ASSERT_TRUE(fixed);
        EXPECT_TRUE(TFixedString_IsEqualSS(fixed, r.value.data(), int32_t(r.value.size())));
        ASSERT_TRUE(TCSSParser_LexStoreString(&fParser, &t, &string_offset, &string_length));
        const char* pool = static_cast<const char*>(tova_std_vhandle_lock(fParser.fDict.fStringPool));
        // Compared by the reported length, so a wrong length shows even where the characters
        // agree.
        EXPECT_EQ(std::string(pool + name_offset, name_length), r.value);
        EXPECT_EQ(std::string(pool + string_offset, string_length), r.value);
        tova_std_vhandle_unlock(fParser.fDict.fStringPool);
    }
    // A string of the sheet read after such a name still has its escapes.
    Text("a\\62 c 'd\\65'");
    // That a token is already decoded must hold for that token alone. If it stuck to the parser,
    // the string d\65 would be stored as it is and not as de.
    TCSSToken name{}, string{};
    ASSERT_TRUE(TCSSParser_LexTokenIdent(&fParser, &name));
    // The name ends before the space, and the string lexer has to start on the quote.
    TCSSParser_SkipSpace(&fParser);
    ASSERT_TRUE(TCSSParser_LexTokenString(&fParser, &string));
    uint32_t offset = 0, length = 0;
    ASSERT_TRUE(TCSSParser_LexStoreString(&fParser, &string, &offset, &length));
    const char* pool = static_cast<const char*>(tova_std_vhandle_lock(fParser.fDict.fStringPool));
    EXPECT_EQ(std::string(pool + offset, length), "de");
    tova_std_vhandle_unlock(fParser.fDict.fStringPool);
}

// A name that cannot be finished must take back whatever it had put into the pool. The escape in
// the token makes the text need decoding before it can be stored.
TEST_F(LexTest, ValueMakersFailCleanlyWithoutMemory)
{
    Text("");
    const TCSSToken name{"a\\62 c", 6};
    uint32_t first = 0;
    // This text takes two bytes, the x and its closing zero. That is the length the pool must
    // still have after each failed run.
    ASSERT_TRUE(TCSSDict_PoolAppend(&fParser.fDict, "x", 1, &first));  // the pool has room
    TovaFailEachAllocation(
        [&] {
            uint32_t offset = 0, length = 0;
            return TCSSParser_LexStoreName(&fParser, &name, &offset, &length) != tova_handle_nil;
        },
        [&] { EXPECT_EQ(fParser.fDict.fStringPoolLength, 2) << "a failed name leaves nothing in the pool"; });
}

TEST_F(LexTest, CommentsLeaveARawText)
{
    struct Row {
        const char* text;
        const char* stripped;  // nullptr: no comment, the text itself
    } rows[] = {
        {"Arial, serif", nullptr},
        {"a/**/b", "ab"},
        {"a /* x */ , b /* y */", "a  , b"},
        {"a/*/b", "a"},
        {"a /* unterminated", "a"},
        {"a/*", "a"},
        {"'a/*b*/c' /**/d", "'a/*b*/c' d"},
        {"\"a\\\"/*\" b/**/c", "\"a\\\"/*\" bc"},
        {"a\\/* b", "a\\/* b"},
        {"a\\x/**/b", "a\\xb"},
        {"a\\*/*b*/c", "a\\*c"},
        {"/* only */  ", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        char* out = nullptr;
        // No valid length, so an untouched result would be noticed.
        int32_t length = -1;
        const int32_t n = int32_t(strlen(r.text));
        const int32_t made = CSSLex_StripComments(r.text, n, TOVA_CHARSET_US_ASCII, &out, &length);
        if (!r.stripped) {
            EXPECT_EQ(made, 0);
            // Compares the addresses: with nothing to strip, no copy may be made.
            EXPECT_EQ(out, r.text);
            EXPECT_EQ(length, n);
            // The result is the row's literal here and must not reach the free below.
            continue;
        }
        ASSERT_EQ(made, 1);
        EXPECT_EQ(std::string(out, size_t(length)), r.stripped);
        // The copy ends in a zero byte that its length does not count.
        EXPECT_EQ(out[length], '\0');
        tova_std_memory_free(out);
    }
    // Without memory both rewritten copies answer so and hand out no text.
    for (const char* text : {"a/**/b", "a\\62 c"}) {
        SCOPED_TRACE(text);
        // Kept outside both lambdas, so that the check after a failed run sees what that run left.
        // The length starts at -1, hence the 0 expected there must have been written by the call.
        char* out = nullptr;
        int32_t length = -1;
        TovaFailEachAllocation(
            [&] {
                const int32_t n = int32_t(strlen(text));
                // The second character tells the two inputs apart: a slash belongs to the comment,
                // a backslash to the escape.
                const int32_t made = text[1] == '/' ? CSSLex_StripComments(text, n, TOVA_CHARSET_US_ASCII, &out, &length)
                                                    : CSSLex_Unescape(text, n, TOVA_CHARSET_US_ASCII, &out, &length);
                // Anything but 1 counts as a failed run, the 0 for unchanged text included, as
                // both inputs need a rewritten copy.
                if (made != 1) return false;
                tova_std_memory_free(out);
                return true;
            },
            [&] {
                EXPECT_EQ(out, nullptr);
                EXPECT_EQ(length, 0);
            });
    }
}

// The word holds the origin in its top byte and the three counts in the bytes below: origin 2 with
// 1, 2 and 3 is 0x02010203. After 300 more additions each count would be over 300, so each must
// stop at 255 and leave the origin as it was.
TEST_F(LexTest, SpecificityBytesSaturate)
{
    uint32_t word = 0;
    TCSSParser_SetOrigin(&word, 2);
    TCSSParser_AddSpecificity(&word, 1, 2, 3);
    EXPECT_EQ(word, 0x02010203u);
    for (int32_t i = 0; i < 300; ++i) TCSSParser_AddSpecificity(&word, 1, 1, 1);
    EXPECT_EQ(word, 0x02FFFFFFu) << "more than 255 selectors never carry into the next byte";
}

}  // namespace
