// The style-sheet grammar, its values and the rules it files.
#include "tova_css_test_support.h"

namespace tova2::css_test {
namespace {

using ParserTest = CSSParserTest;

// Runs whole style sheets through the parser and then reads back what was filed: selectors by
// their subject element, the declarations they lead to and the messages sent. Records are reached
// through tova_pix handles, where 0 means none, and Read fetches the record behind one. Fresh
// separates sheets whose rules must not mix, and Start sets the parser up when a test needs the
// dictionary before parsing. Expected specificities build on kAuthor, the origin part that rules
// of a parsed author sheet carry.
constexpr uint32_t kAuthor = 0x02000000;

// With fStored false the property must be absent and the fields after it are unused. fValue counts
// only when fEnum is the anonymous enum; in rows with a real enum it is filler.
struct ValueCase {
    const char* fSheet;  // a rule for p
    const char* fProperty;
    bool fStored;
    uint8_t fType;
    uint8_t fUnit;
    uint8_t fEnum;
    int32_t fValue;
};

TEST_F(ParserTest, SingleValues)
{
    const uint8_t A = TOVA_STYLE_ENUM_ANON;
    // Pixel and percent values drop their fraction, so 12.9px is stored as 12, while em values
    // keep 1/256 steps: 1.5em is 384. Three colour digits are doubled, five are read as one
    // number, giving 012345. In rgb() the numbers are clamped, 300 to FF and -5 to 0, and 100%
    // comes to FE. The size keywords are stored as negative numbers, from -6 for small to -2 for
    // xx-large. Decoration words add up as bits, 1 for underline and 2 for overline, and none adds
    // nothing.
    const ValueCase cases[] = {
        {"p { color: #abc }", "color", true, TOVA_STYLE_TUPLE_COLOR, 0, A, 0xAABBCC},
        {"p { color: abc }", "color", true, TOVA_STYLE_TUPLE_COLOR, 0, A, 0xAABBCC},
        {"p { color: #12345 }", "color", true, TOVA_STYLE_TUPLE_COLOR, 0, A, 0x012345},
        {"p { color: Red }", "color", true, TOVA_STYLE_TUPLE_COLOR, 0, A, 0xFF0000},
        {"p { color: rgb(100%, 0, 50%) }", "color", true, TOVA_STYLE_TUPLE_COLOR, 0, A, 0xFE007F},
        {"p { color: rgb(300 -5 7) }", "color", true, TOVA_STYLE_TUPLE_COLOR, 0, A, 0xFF0007},
        {"p { color: transparent }", "color", true, TOVA_STYLE_TUPLE_COLOR, 0, A, int32_t(0xFF000000)},
        {"p { background-color: transparent }", "background-color", true, TOVA_STYLE_TUPLE_COLOR, 0, A,
         int32_t(0xFF000000)},
        {"p { color: ButtonFace }", "color", true, TOVA_STYLE_TUPLE_COLOR, 0, A, 0xC6C3C6},
        {"p { width: 12 }", "width", true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, A, 12},
        {"p { width: 12.9px }", "width", true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, A, 12},
        {"p { width: 50% }", "width", true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PERCENT, A, 50},
        {"p { width: 1.5em }", "width", true, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_EM, A, 384},
        {"p { width: -5px }", "width", false, 0, 0, 0, 0},
        {"p { margin-left: -5px }", "margin-left", true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, A, -5},
        {"p { width: auto }", "width", true, TOVA_STYLE_TUPLE_INTEGER, 0, TOVA_STYLE_ENUM_AUTO, 0},
        {"p { line-height: 2 }", "line-height", true, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_NONE, A, 512},
        {"p { font-size: small }", "font-size", true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, A, -6},
        {"p { font-size: xx-large }", "font-size", true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, A, -2},
        {"p { font-size: x-large }", "font-size", true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, A, -3},
        {"p { font-size: large }", "font-size", true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, A, -4},
        {"p { width: 0 }", "width", true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, A, 0},
        {"p { z-index: 2.5 }", "z-index", true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_NONE, A, 2},
        {"p { color: rgb(1, 2, 3) }", "color", true, TOVA_STYLE_TUPLE_COLOR, 0, A, 0x010203},
        {"p { font-size: larger }", "font-size", true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_NONE,
         TOVA_STYLE_ENUM_LARGER, 0},
        {"p { border-top-width: thick }", "border-top-width", true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, A, 6},
        {"p { border-left-width: medium }", "border-left-width", true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, A,
         4},
        {"p { outline-width: thin }", "outline-width", true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, A, 2},
        {"p { font-weight: bold }", "font-weight", true, TOVA_STYLE_TUPLE_ENUM, 0, TOVA_STYLE_ENUM_700, 0},
        {"p { font-weight: 700 }", "font-weight", true, TOVA_STYLE_TUPLE_ENUM, 0, TOVA_STYLE_ENUM_700, 0},
        {"p { font-weight: normal }", "font-weight", true, TOVA_STYLE_TUPLE_ENUM, 0, TOVA_STYLE_ENUM_400, 0},
        {"p { display: -WAP-marquee }", "display", true, TOVA_STYLE_TUPLE_ENUM, 0, TOVA_STYLE_ENUM_WAP_MARQUEE, 0},
        {"p { display: inherit }", "display", true, TOVA_STYLE_TUPLE_ENUM, 0, TOVA_STYLE_ENUM_INHERIT, 0},
        {"p { display: blink }", "display", false, 0, 0, 0, 0},
        {"p { text-decoration: underline overline }", "text-decoration", true, TOVA_STYLE_TUPLE_BITFLAG, 0, A, 3},
        {"p { text-decoration: none underline }", "text-decoration", true, TOVA_STYLE_TUPLE_BITFLAG, 0, A, 1},
        {"p { z-index: 3 }", "z-index", true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_NONE, A, 3},
        {"p { cursor: pointer }", "cursor", false, 0, 0, 0, 0},
        {"p { orphans: 2 }", "orphans", false, 0, 0, 0, 0},
    };
    for (const ValueCase& c : cases) {
        // Without a new start the search could find the declaration an earlier row left under p.
        Fresh();
        Parse(c.fSheet);
        const std::vector<StoredDecl> decls = DeclsOf("p");
        const StoredDecl* d = Find(decls, c.fProperty);
        if (!c.fStored) {
            EXPECT_EQ(d, nullptr) << c.fSheet;
        } else if (!d) {
            // A missing declaration is noted together with the parser's messages and the loop goes
            // on, where an assertion would hide the rows that follow.
            ADD_FAILURE() << c.fSheet << gMessages;
        } else {
            EXPECT_EQ(d->fTuple.fType, c.fType) << c.fSheet;
            // The mask keeps other flag bits out of the unit comparison.
            EXPECT_EQ(d->fTuple.fFlag & TOVA_STYLE_UNITMASK, c.fUnit) << c.fSheet;
            EXPECT_EQ(d->fTuple.fEnum, c.fEnum) << c.fSheet;
            if (c.fEnum == TOVA_STYLE_ENUM_ANON) {
                EXPECT_EQ(d->fTuple.uObject.fInteger, c.fValue) << c.fSheet;
            }
        }
    }
}

TEST_F(ParserTest, StrictModeRefusesLooseColours)
{
    // The first two spellings are the ones the default mode accepts in SingleValues. Strict mode
    // drops them, and #abc shows that proper colours still pass.
    fSettings.fFlags = TOVA_CSS_SETTINGS_STRICT;
    Parse("p { color: abc } h1 { color: #12345 } h2 { color: #abc }");
    EXPECT_TRUE(Selectors("p").empty());
    EXPECT_TRUE(Selectors("h1").empty());
    EXPECT_FALSE(Selectors("h2").empty());
}

TEST_F(ParserTest, SelectorListSharesOneDeclarationList)
{
    Parse("h1, h2 { color: red }");
    const std::vector<tova_pix> h1 = Selectors("h1");
    const std::vector<tova_pix> h2 = Selectors("h2");
    ASSERT_EQ(h1.size(), 1u);
    ASSERT_EQ(h2.size(), 1u);
    // The comparison goes through each selector's list record down to the first declaration, since
    // it is the declarations that must be shared.
    const tova_pix l1 = Read<TCSSDeclList>(Read<TCSSSelector>(h1[0]).fDeclList).fDecl;
    const tova_pix l2 = Read<TCSSDeclList>(Read<TCSSSelector>(h2[0]).fDeclList).fDecl;
    // Two empty lists would both give 0 and count as equal, so the handle has to be checked first.
    EXPECT_NE(l1, 0u);
    EXPECT_EQ(l1, l2);
}

TEST_F(ParserTest, InvalidElementDropsOnlyItsSelector)
{
    // The unknown foo spoils the whole chain it stands in, so p gets no rule although its own part
    // is valid.
    Parse("div foo p { color: red }");
    EXPECT_TRUE(Said("Syntax Error \"invalid selector, skip this selector\" in TCSSParser_ParseSelector(): at,"));
    EXPECT_TRUE(Selectors("p").empty());
    // A comma limits the damage: foo is dropped and div keeps the declarations.
    Parse("div, foo { color: red }");
    EXPECT_EQ(Selectors("div").size(), 1u);
}

TEST_F(ParserTest, EscapedNamesInSelectors)
{
    // The escape 70 is p and 61 is a, so the first rule is for p and the attribute is named lang.
    // The lone dot lacks its class name, so that rule is reported and files no selector.
    Parse("\\70  { color: red } [l\\61 ng=en] { color: red } . { color: red }");
    EXPECT_EQ(Selectors("p").size(), 1u);
    const std::vector<tova_pix> any = Selectors("");
    ASSERT_EQ(any.size(), 1u);
    const TCSSSimpleSelector attr =
        Read<TCSSSimpleSelector>(Read<TCSSCompound>(Read<TCSSSelector>(any[0]).fPrecSel).fPrecSelInfo);
    char name[16];
    TCSSDict_SelectorText(Dict(), &attr.fFirst, name, sizeof name);
    EXPECT_STREQ(name, "lang");
    EXPECT_TRUE(Said("Syntax Error \"class name is required\" in TCSSParser_ParseSelectorClass(): at,"));
}

TEST_F(ParserTest, RuleMadeInCodeComputesItsSpecificity)
{
    // Nothing is parsed in this test, so the dictionary has to be set up before text can be put
    // into it.
    Start();
    TCSSSimpleSelector id{};
    id.fType = TOVA_CSS_SIMPLE_ID;
    ASSERT_TRUE(TCSSDict_AppendSelectorText(Dict(), "x", 1, &id.fFirst));
    TStyleTuple value{};
    value.fType = TOVA_STYLE_TUPLE_COLOR;
    value.fEnum = TOVA_STYLE_ENUM_ANON;
    fParser.fOrigin = TOVA_CSS_ORIGIN_USER;
    // The -1 at the end gives no fixed specificity and leaves it to be worked out from the
    // element, the id and the origin.
    ASSERT_TRUE(TCSSParser_AddRule(&fParser, ElementId("p"), &id, TOVA_TKID_CSSP_color, &value, -1));
    const std::vector<tova_pix> p = Selectors("p");
    ASSERT_EQ(p.size(), 1u);
    // The sum is 0x01000000 for the user origin, 0x10000 for the id and 1 for the element.
    EXPECT_EQ(Read<TCSSSelector>(p[0]).fSpecificity, 0x01010001u);
}

TEST_F(ParserTest, SpecificityCountsAndCarries)
{
    // An id counts 0x10000, a class or pseudo-class 0x100 and an element 1, on top of the origin.
    // The last row has three elements and one pseudo-class, hence 0x103; the star adds nothing.
    struct Case {
        const char* fSheet;
        const char* fSubject;
        uint32_t fSpecificity;
    } cases[] = {
        {".a.b { color: red }", "", kAuthor + 0x200},
        {"#x p { color: red }", "p", kAuthor + 0x10001},
        {"* { color: red }", "", kAuthor},
        {"p:first-child > em + b { color: red }", "b", kAuthor + 0x103},
    };
    for (const Case& c : cases) {
        Fresh();
        Parse(c.fSheet);
        const std::vector<tova_pix> s = Selectors(c.fSubject);
        ASSERT_EQ(s.size(), 1u) << c.fSheet << gMessages;
        EXPECT_EQ(Read<TCSSSelector>(s[0]).fSpecificity, c.fSpecificity) << c.fSheet;
    }
}

TEST_F(ParserTest, CompoundChainRunsFromTheSubjectLeftwards)
{
    Parse("div > em + b { color: red }");
    const std::vector<tova_pix> s = Selectors("b");
    ASSERT_EQ(s.size(), 1u);
    const TCSSSelector sel = Read<TCSSSelector>(s[0]);
    const TCSSCompound b = Read<TCSSCompound>(sel.fPrecSel);
    const TCSSCompound em = Read<TCSSCompound>(b.fNextPrecSel);
    const TCSSCompound div = Read<TCSSCompound>(em.fNextPrecSel);
    // A combinator is kept on the left part of the pair it joins: em carries the "+" towards b,
    // and div the ">" towards em. The subject has nothing to its right and keeps the descendant
    // value.
    EXPECT_EQ(b.fCombinator, TOVA_CSS_COMBINATOR_DESCENDANT);
    EXPECT_EQ(em.fCombinator, TOVA_CSS_COMBINATOR_SIBLING);
    EXPECT_EQ(div.fCombinator, TOVA_CSS_COMBINATOR_CHILD);
    EXPECT_EQ(div.fNextPrecSel, 0u);
    // Ancestors only, and not the sibling em.
    EXPECT_EQ(sel.fPedigree, 1u << (ElementId("div") & 31));
}

TEST_F(ParserTest, MediaBlocksStoreOnlyWhatApplies)
{
    // A block for another medium is passed over silently, since not applying is no syntax error.
    // The import row shows that a rule after a print-only import is still filed.
    struct Case {
        const char* fSheet;
        bool fStored;
    } cases[] = {
        {"@media print { p { color: red } }", false},
        {"@media all { p { color: red } }", true},
        {"@media screen, print { p { color: red } }", true},
        {"@import url(x.css) print; p { color: red }", true},
    };
    for (const Case& c : cases) {
        Fresh();
        Parse(c.fSheet);
        EXPECT_EQ(!Selectors("p").empty(), c.fStored) << c.fSheet;
        EXPECT_FALSE(Said("Syntax Error")) << c.fSheet << gMessages;
    }
    Fresh();
    // A misspelt type is reported, unlike a known type that does not apply, and its block is
    // dropped.
    Parse("@media scren { p { color: red } }");
    EXPECT_TRUE(Said("Syntax Error \"unknown media type or delimiter should be ','\" in TCSSParser_ParseMediaList()"));
    EXPECT_TRUE(Selectors("p").empty());
}

TEST_F(ParserTest, FirstLineRefusesBoxProperties)
{
    fSettings.fMessageProc = CaptureMessage;
    Parse("p:first-line { margin-top: 0 }");
    EXPECT_TRUE(Said("GetToken TCSSParser_ParseDeclaration(): property cannot be used in first-line pseudo"));
    // The refused margin was the only declaration, so no selector is filed either.
    EXPECT_TRUE(Selectors("p").empty());
    // The same declaration passes for first-letter, so the refusal depends on the pseudo-element
    // and not on the property alone.
    Parse("p:first-letter { margin-top: 0 }");
    EXPECT_NE(Find(DeclsOf("p"), "margin-top"), nullptr);
}

TEST_F(ParserTest, LaterDeclarationWinsUnlessImportant)
{
    Parse("p { color: red; color: blue }");
    std::vector<StoredDecl> d = DeclsOf("p");
    // Repeating a property replaces its declaration, so one remains and not two.
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].fTuple.uObject.fInteger, 0x0000FF);
    Parse("h1 { color: red !important; color: blue }");
    d = DeclsOf("h1");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].fTuple.uObject.fInteger, 0xFF0000);
    EXPECT_EQ(d[0].fFlag & TOVA_CSS_DECL_IMPORTANT, TOVA_CSS_DECL_IMPORTANT);
    // The important bit 0x40000000 lies above the origin values, so it outweighs where a rule
    // comes from; the 1 is for the h1 element.
    EXPECT_EQ(d[0].fSpecificity, kAuthor + 1 + 0x40000000u);
}

TEST_F(ParserTest, RecoveryGoesOnAfterErrors)
{
    // A string where a declaration should be is skipped whole, its ";" and "}" with it.
    Parse("p { 'a;b}' ; color: red }");
    EXPECT_NE(Find(DeclsOf("p"), "color"), nullptr);
    Fresh();
    // Each kind of damage is followed by a good declaration that shows the parser back in step: an
    // unknown property, surplus closing braces, an unknown at-rule ended by its semicolon, and a
    // declaration with no name.
    Parse("p { colr: red; color: green } }} h1 { width: 3px } @foo; h2 { : ; width: 1px }");
    EXPECT_TRUE(Said("no property or unknown property"));
    EXPECT_EQ(Find(DeclsOf("p"), "color")->fTuple.uObject.fInteger, 0x008000);
    EXPECT_NE(Find(DeclsOf("h1"), "width"), nullptr);
    EXPECT_NE(Find(DeclsOf("h2"), "width"), nullptr);
}

}  // namespace
}  // namespace tova2::css_test

namespace tova2::css_test {
namespace {

// Collects the progress reports as a string of digits in the order they came. It is global because
// RecordStage is a plain function without access to the test.
std::string gStages;
// At stage 2 a "d" is added if the dictionary dump is already among the messages, which makes the
// order of dump and end report visible in the string.
void RecordStage(TCSSParser*, int32_t stage, const void*, const void*)
{
    gStages += std::to_string(stage);
    if (stage == 2 && Said("---- Dict ----")) gStages += "d";
}

TEST_F(ParserTest, DefaultAndUserSheetsAndTheirSwitches)
{
    // The lengths 16 and 17 count the characters without the terminator. Both sheets have to be in
    // the settings before Start, which parses them.
    ASSERT_TRUE(TCSSParserSettings_SetDefaultStyleSheet(&fSettings, "p { color: red }", 16));
    ASSERT_TRUE(TCSSParserSettings_SetUserStyleSheet(&fSettings, "h1 { color: red }", 17));
    fSettings.fProgressProc = RecordStage;
    gStages.clear();
    Start();
    // Set-up, the two built-in rules, then the default and the user sheet.
    EXPECT_EQ(gStages, "0221212");
    // Both rules count 1 for their element. Only the origin on top differs: 0 for the default
    // sheet and 0x01000000 for the user sheet.
    EXPECT_EQ(Read<TCSSSelector>(Selectors("p")[0]).fSpecificity, 0x00000001u);
    EXPECT_EQ(Read<TCSSSelector>(Selectors("h1")[0]).fSpecificity, 0x01000001u);
    gStages.clear();
    Parse("h2 { color: red }");
    EXPECT_EQ(gStages, "12d");  // the dump goes out before the end is reported
    Fresh();
    // Fresh adds the 5 but no 0, so it only tidies up and leaves the next set-up to a later call.
    EXPECT_EQ(gStages, "12d5");  // tidied
    // Both sheets stay in the settings. The switches alone keep the next Start from loading them,
    // so just the set-up and the two built-in rules are reported.
    fOwner.fStyleSwitches = TOVA_CSS_PAGE_IGNORE_DEFAULT | TOVA_CSS_PAGE_IGNORE_USER;
    gStages.clear();
    // An old dump left among the messages would make RecordStage add a "d" and spoil the
    // comparison.
    gMessages.clear();
    Start();
    EXPECT_EQ(gStages, "022");
    EXPECT_TRUE(Selectors("p").empty());
    EXPECT_TRUE(Selectors("h1").empty());
}

TEST_F(ParserTest, MediaMatchesAndGroups)
{
    EXPECT_EQ(fSettings.fMediaGroups, 0x1C6u);
    // One type in common is enough: 0x80 matches and the extra 0x20 does no harm, though 0x20
    // alone fails.
    EXPECT_TRUE(TCSSParserSettings_MediaMatches(&fSettings, 0x80 | 0x20));
    EXPECT_FALSE(TCSSParserSettings_MediaMatches(&fSettings, 0x20));
    // Bit 0 works from both sides. Here it is in the rule's types and matches settings that lack
    // it; below it is in the settings (0x21) and lets 0x04 through.
    EXPECT_TRUE(TCSSParserSettings_MediaMatches(&fSettings, 0x01));
    TCSSParserSettings_SetMediaTypes(&fSettings, 0x21);
    EXPECT_EQ(fSettings.fMediaGroups, 0x1FFu);
    EXPECT_TRUE(TCSSParserSettings_MediaMatches(&fSettings, 0x04));
    // Paged properties need a paged or visual group: aural alone has neither.
    TCSSParserSettings_SetMediaTypes(&fSettings, 1u << 1);
    Parse("p { color: red; width: 1px }");
    EXPECT_TRUE(Said("property cannot be used in this media group"));
    // With both declarations refused, the rule itself is not filed.
    EXPECT_TRUE(Selectors("p").empty());
}

}  // namespace
}  // namespace tova2::css_test

namespace tova2::css_test {
namespace {

TEST_F(ParserTest, ParsesWithoutAMessageChannel)
{
    // Traces, syntax errors and the dump all go nowhere.
    fSettings.fMessageProc = nullptr;
    // The sheet provokes several kinds of message, among them an unknown property, a misspelt
    // media type and a string as width. A path that called the nil proc unchecked would crash
    // here.
    Parse("@page name:first { margin: 0 } p { colr: red; color: #abc } @media scren { } a { width: 'x' }");
    EXPECT_EQ(gMessages, "");
    // Silence must not change the result: colr is dropped and color is kept.
    EXPECT_EQ(DeclsOf("p").size(), 1u);
}

}  // namespace
}  // namespace tova2::css_test
