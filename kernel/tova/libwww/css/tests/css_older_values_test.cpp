// The BREK08-2nd handsets' style values (TOVA_CSS_CLASS_OLDER_VALUES): numbers
// in 1/256 steps, their conversions, the older keyword set, the dropped
// content, cursor and outline values, and a lookup of 255 declarations;
// the master's class keeps its own reading of the same texts.
#include <string>
#include <vector>

#include "css_parser_test_support.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_css_lookup.h"

namespace {

// Lexer tests run against a class record that is blank except for the older-values flag, so any
// difference from the master's reading comes from that flag alone.
class CSSOlderLexTest : public CSSParserTest {
protected:
    void SetUp() override
    {
        CSSParserTest::SetUp();
        // A plain struct member starts with undefined contents. The clearing has to come before
        // the flag is set, and it also leaves fUnitDenied at zero, so a test begins with no unit
        // denied.
        memset(&fClass, 0, sizeof(fClass));
        fClass.fClassFlags = TOVA_CSS_CLASS_OLDER_VALUES;
        fParser.fClass = &fClass;
    }
    // The parser holds a pointer to this member, not a copy, so a test can change a field here and
    // the next lexer call reads it.
    TCSSParserClass fClass;
};

// Values are fixed point with 256 steps to the unit, and conversions truncate. Absolute lengths
// other than px are kept as 256ths of an inch: 12pt is 12 * 256 / 72 = 42.67, kept as 42, and 3pc
// is half an inch, 128. Each minus sign flips the result, so "--5px" is positive. Pixels are
// clamped to -32768..32767 before scaling.
TEST_F(CSSOlderLexTest, NumbersAndUnitsInSteps)
{
    struct Row {
        const char* text;
        bool ok;
        // The kind groups units that share a scale: 2 for bare numbers, px and absolute lengths, 5
        // for percentages, and otherwise the base unit the value was converted to. Thus 1kHz
        // reports the unit kHz but the kind Hz, with 1000 * 256 as its value.
        int32_t unit, value, kind;
        const char* rest;
    } rows[] = {
        {"1.005in", true, TOVA_CSS_UNIT_IN, 256, 2, ""},  // only two decimals count
        {"40000px", true, TOVA_CSS_UNIT_PX, 32767 * 256, 2, ""},
        {"-40000px", true, TOVA_CSS_UNIT_PX, -32768 * 256, 2, ""},
        {"+-5px", true, TOVA_CSS_UNIT_PX, -5 * 256, 2, ""},
        {"--5px", true, TOVA_CSS_UNIT_PX, 5 * 256, 2, ""},
        {"1cm", true, TOVA_CSS_UNIT_CM, 100, 2, ""},
        {"12pt", true, TOVA_CSS_UNIT_PT, 42, 2, ""},
        {"36pt", true, TOVA_CSS_UNIT_PT, 128, 2, ""},
        {"2ex", true, TOVA_CSS_UNIT_EX, 512, TOVA_CSS_UNIT_EX, ""},
        {"90deg", true, TOVA_CSS_UNIT_DEG, 90 * 256, TOVA_CSS_UNIT_DEG, ""},
        {"440Hz", true, TOVA_CSS_UNIT_HZ, 440 * 256, TOVA_CSS_UNIT_HZ, ""},
        {"1kHz", true, TOVA_CSS_UNIT_KHZ, 1000 * 256, TOVA_CSS_UNIT_HZ, ""},
        {"10mm", true, TOVA_CSS_UNIT_MM, 10 * 10, 2, ""},
        {"3pc", true, TOVA_CSS_UNIT_PC, 128, 2, ""},
        {"1rad", true, TOVA_CSS_UNIT_RAD, 14668, TOVA_CSS_UNIT_DEG, ""},
        {"2s", true, TOVA_CSS_UNIT_S, 2000 * 256, TOVA_CSS_UNIT_MS, ""},
        {"1.5em", true, TOVA_CSS_UNIT_EM, 384, TOVA_CSS_UNIT_EM, ""},
        {"-0.5em", true, TOVA_CSS_UNIT_EM, -128, TOVA_CSS_UNIT_EM, ""},
        {".7", true, TOVA_CSS_UNIT_NONE, 179, 2, ""},  // tenths, truncated: 70 * 256 / 100
        {"50%", true, TOVA_CSS_UNIT_NONE, 50 * 256, 5, ""},
        {"5;", true, TOVA_CSS_UNIT_NONE, 5 * 256, 2, ";"},
        {"12foo", false, 0, 0, 0, nullptr},
        {"-", false, 0, 0, 0, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Text(r.text);
        // No accepted row expects a value of 0, so a call that reports success without writing the
        // value fails the comparison.
        int32_t unit = -2, value = 0, kind = -1;
        ASSERT_EQ(TCSSLexer_Dimension(&fParser, &unit, &value, &kind) != 0, r.ok);
        // Rejected rows carry zeros and a null rest only as fillers, so nothing beyond the result
        // may be compared for them.
        if (!r.ok) continue;
        EXPECT_EQ(unit, r.unit);
        EXPECT_EQ(value, r.value);
        EXPECT_EQ(kind, r.kind);
        EXPECT_EQ(Rest(), r.rest);
    }
}

// An unknown name or a wrong delimiter is reported but does not end the list: "screen; print"
// still yields both media, and "tv-set, print" yields print alone.
TEST_F(CSSOlderLexTest, MediaListsReportWhatTheyPassOver)
{
    // A medium's bit is its keyword id modulo 32. Taking the ids from the lookup keeps the test
    // independent of the order of the keyword table.
    const uint32_t screen = 1u << (CSSKeyword_FindMedia("screen", 6)->fToken.fID % 32);
    const uint32_t print = 1u << (CSSKeyword_FindMedia("print", 5)->fToken.fID % 32);
    const char* kError = "unknown media type or delimiter should be ','";
    struct Row {
        const char* text;
        uint32_t mask;
        bool reported;
        const char* rest;
    } rows[] = {
        {"screen, print {", screen | print, false, "{"},
        {"screen; print {", screen | print, true, "{"},
        {"tv-set, print {", print, true, "{"},
        {"screen", screen, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Text(r.text);
        // The printed text is searched as a whole, so a message left by the previous row would
        // count as this row's report.
        CSSPrinted().clear();
        uint32_t mask = 0;
        // The call succeeds only when it reaches the stop character, which it leaves unread. A
        // list that ends with the text returns 0, yet the mask still holds the media found so far.
        EXPECT_EQ(TCSSParser_ParseMediaList(&fParser, '{', &mask) != 0, r.rest[0] != 0);
        EXPECT_EQ(mask, r.mask);
        EXPECT_EQ(CSSPrinted().find(kError) != std::string::npos, r.reported) << CSSPrinted();
        EXPECT_EQ(Rest(), r.rest);
    }
    Text("screen, print {");
    CSSPrinted().clear();
    uint32_t mask = 0;
    TCSSParser_ParseMediaList(&fParser, '{', &mask);
    EXPECT_NE(CSSPrinted().find("GetToken TCSSParser_ParseMediaList(): media = screen(6)\n"), std::string::npos)
        << CSSPrinted();
}

// A unit the class denies fails in author sheets and style attributes only.
TEST_F(CSSOlderLexTest, DeniedUnitsFailInAuthorOrigins)
{
    fClass.fUnitDenied[TOVA_CSS_UNIT_PT] = 1;
    for (const uint32_t origin : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(origin);
        // The origin travels in the top byte of the third argument, hence the shift by 24.
        Text("12pt", 0, origin << 24);
        int32_t unit = 0, value = 0, kind = 0;
        EXPECT_EQ(TCSSLexer_Dimension(&fParser, &unit, &value, &kind) != 0,
                  origin != TOVA_CSS_STYLE_TYPE_AUTHOR && origin != TOVA_CSS_STYLE_TYPE_STYLEATTR);
    }
}

// The master's record of the same texts, read through the older class:
// thousandths of what the 1/256 steps keep, absolute lengths as points.
TEST_F(CSSOlderLexTest, TheRecordKeepsWhatTheStepsKeep)
{
    // These figures follow from the steps. 0.33em is 33 * 256 / 100 = 84 steps, and 84 * 1000 /
    // 256 gives 328 thousandths. 1cm is 100 steps of an inch, so 100 * 72 / 256 = 28.125 points.
    // 100grad comes out as 23000 steps, or 89.843 degrees instead of 90.
    struct Row {
        const char* text;
        int32_t kind, integer, thousandths, unit;
    } rows[] = {
        {"1.005in", TOVA_CSS_KIND_LENGTH, 72, 72000, TOVA_CSS_UNIT_PT},
        {"1cm", TOVA_CSS_KIND_LENGTH, 28, 28125, TOVA_CSS_UNIT_PT},
        {"40000px", TOVA_CSS_KIND_LENGTH, 32767, 0, TOVA_CSS_UNIT_PX},
        {"0.33em", TOVA_CSS_KIND_LENGTH, 0, 328, TOVA_CSS_UNIT_EM},
        {"1.5", TOVA_CSS_KIND_REAL, 1, 1500, TOVA_CSS_UNIT_PX},
        {"2", TOVA_CSS_KIND_INTEGER, 2, 2000, TOVA_CSS_UNIT_PX},
        {"25%", TOVA_CSS_KIND_PERCENT, 25, 25000, TOVA_CSS_UNIT_NONE},
        {"100grad", TOVA_CSS_KIND_ANGLE, 89, 89843, TOVA_CSS_UNIT_DEG},
        {"250ms", TOVA_CSS_KIND_TIME, 250, 250000, TOVA_CSS_UNIT_MS},
        {"2s", TOVA_CSS_KIND_TIME, 2000, 2000000, TOVA_CSS_UNIT_MS},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Text(r.text);
        TCSSNumber n{};
        ASSERT_TRUE(TCSSParser_LexDimension(&fParser, &n));
        EXPECT_EQ(n.fKind, r.kind);
        EXPECT_EQ(n.fInteger, r.integer);
        EXPECT_EQ(n.fThousandths, r.thousandths);
        EXPECT_EQ(n.fUnit, r.unit);
    }
}

// The same declarations through the page depot's class, as the BREK08-2nd
// handsets and as the master read them.
class CSSOlderValueTest : public CSSParserValueTest {
protected:
    // The flag is set or cleared on every call, so the order in which a test asks for the two
    // readings does not matter.
    TStyleTuple Read(const char* decl, bool older, bool* out_stored)
    {
        if (older)
            fClass.fClassFlags |= TOVA_CSS_CLASS_OLDER_VALUES;
        else
            fClass.fClassFlags &= ~uint32_t(TOVA_CSS_CLASS_OLDER_VALUES);
        TStyleTuple t{};
        *out_stored = Declare(decl, false, &t);
        return t;
    }
};

TEST_F(CSSOlderValueTest, DeclarationsOfTheOlderHandsetsAndOfTheMaster)
{
    constexpr int32_t kDropped = INT32_MIN;
    struct Row {
        const char* decl;
        // A value of -1 means the declaration must be stored but its first word is not compared.
        // In the colours, 300 and -5 are clamped to 255 and 0 and 10.9 is cut to 10 by both
        // readings, while 100% and 50% give 254 and 127 in the older one against 255 and 128.
        int32_t older, master;  // the first word, kDropped when not stored
    } rows[] = {
        {"width: 40000px", 32767, 40000},
        {"font-size: 1.005in", 72000, 72360},
        {"font-size: 1cm", 28125, 28346},
        {"color: rgb(100%, 0%, 50%)", 0xFE007F, 0xFF0080},
        {"color: rgb(300, -5, 10.9)", 0xFF000A, 0xFF000A},
        {"white-space: pre-wrap", kDropped, -1},
        {"display: inline-block", kDropped, -1},
        {"cursor: pointer", kDropped, -1},
        {"cursor: hand", kDropped, -1},
        {"outline: thin solid red", kDropped, -1},
        {"white-space: nowrap", -1, -1},
    };
    for (const Row& r : rows) {
        for (const bool older : {true, false}) {
            SCOPED_TRACE(std::string(r.decl) + (older ? " (older)" : " (master)"));
            const int32_t want = older ? r.older : r.master;
            bool stored = false;
            const TStyleTuple t = Read(r.decl, older, &stored);
            ASSERT_EQ(stored, want != kDropped);
            if (stored && want != -1) {
                EXPECT_EQ(TStyleTuple_Word(&t, 0), want);
            }
        }
    }
}

// The numeric weights are consecutive enum values, one per hundred, so 400 + 3 stands for 700. The
// older reading turns bold into that same value, while the relative weight bolder stays a keyword
// in both.
TEST_F(CSSOlderValueTest, TheWeightsNormalAndBoldAreKeptAsNumbers)
{
    struct Row {
        const char* decl;
        int32_t older, master;
    } rows[] = {
        {"font-weight: bold", TOVA_STYLE_ENUM_400 + 3, TOVA_STYLE_ENUM_BOLD},
        {"font-weight: normal", TOVA_STYLE_ENUM_400, TOVA_STYLE_ENUM_NORMAL},
        {"font-weight: 700", TOVA_STYLE_ENUM_400 + 3, TOVA_STYLE_ENUM_400 + 3},
        {"font-weight: bolder", TOVA_STYLE_ENUM_BOLDER, TOVA_STYLE_ENUM_BOLDER},
    };
    for (const Row& r : rows) {
        for (const bool older : {true, false}) {
            SCOPED_TRACE(std::string(r.decl) + (older ? " (older)" : " (master)"));
            bool stored = false;
            const TStyleTuple t = Read(r.decl, older, &stored);
            ASSERT_TRUE(stored);
            EXPECT_EQ(t.fEnum, older ? r.older : r.master);
        }
    }
}

// Every property with a style name in three origins is more than the older
// handsets' buffer holds: the first 255 by collection are kept; the master's
// collector is smaller still.
TEST_F(CSSOlderValueTest, ALookupCollectsAtMostTwoHundredFiftyFiveDeclarations)
{
    for (const bool older : {true, false}) {
        SCOPED_TRACE(older ? "older" : "master");
        // The parser is taken down before the flag changes and set up again afterwards, so each
        // pass starts from a fresh dictionary with the class already in its final state.
        TCSSParser_Finalize(&fParser);
        fClass.fClassFlags = older ? fClass.fClassFlags | TOVA_CSS_CLASS_OLDER_VALUES
                                   : fClass.fClassFlags & ~uint32_t(TOVA_CSS_CLASS_OLDER_VALUES);
        ASSERT_TRUE(TCSSParser_Initialize(&fParser, &fClass, &fOwner));
        TCSSDict* dict = &fParser.fDict;
        tova_pix chain = 0;
        int32_t named = 0;
        // Each record is put in front of the chain, so counting the ids down leaves the chain in
        // rising id order, ending at the initial 0.
        for (int32_t id = TOVA_CSS_PROPERTY_COUNT - 1; id >= 0; --id) {
            const TCSSPropertyEntry* property = CSSToken_PropertyById(id);
            if (!property || property->fStyleName >= TOVA_STYLE_NAME_COUNT) continue;
            TCSSDecl decl;
            TCSSDecl_Init(&decl, property);
            decl.fNextDecl = chain;
            chain = TCSSDict_NewRecord(dict, int32_t(sizeof(decl)));
            ASSERT_NE(chain, tova_pix_nil);
            TCSSDict_Write(dict, chain, &decl, int32_t(sizeof(decl)));
            ++named;
        }
        // The limit is only exercised if the three origins together offer more than 255 entries,
        // which takes at least 86 named properties.
        ASSERT_GT(3 * named, 255);
        TCSSLookupContext c;
        TCSSLookupContext_Initialize(&c, dict);
        // Each call must return 1 even when the buffer fills up part way; surplus declarations are
        // left out without a failure.
        for (uint32_t origin = 1; origin <= 3; ++origin)
            EXPECT_EQ(TCSSLookup_AddDeclarations(&c, chain, origin, -1, nullptr, 0), 1);
        if (older) {
            // Entries lie in the order of the calls, named of them per origin. With 100 named
            // properties, index 100 is the first of origin 2, and index 254 falls in 200..299, so
            // 255 / 100 + 1 = 3. The checks rely on named being below 255.
            ASSERT_EQ(c.fCascade->fCount, 255);
            EXPECT_EQ(c.fCascade->fEntries[254].fOrigin, 255u / uint32_t(named) + 1);
            EXPECT_EQ(c.fCascade->fEntries[named].fOrigin, 2u);
        } else {
            EXPECT_LT(c.fCascade->fCount, 255);
        }
        TCSSLookupContext_Tidy(&c);
        TCSSDict_FreeDecls(dict, chain);
    }
}

}  // namespace
