// CSS parser and property values: what a declaration stores, and what the
// sheet grammar keeps, drops and requests.
#include <string>
#include <tuple>
#include <vector>

#include "tova/libwww/css/tests/css_parser_test_support.h"

namespace {

// Each row is read as a declaration block of its own, and the newest stored tuple is compared
// field by field. Leniency belongs to the row because it decides both whether a value is taken (a
// unitless 10, bare hex) and what it becomes (medium is -5 or -4).
TEST_F(CSSParserValueTest, PropertyValues)
{
    // The word is the value's first word, and its scale follows the type. Integer pixels are
    // whole, so 1.9px is cut to 1, while float values are held in thousandths: 50% is 50000, and
    // 1in is 72pt, hence 72000. Colour channels are clamped to 0..255, so rgb(300 -5 10) gives FF,
    // 00, 0A, and 50% of 255 rounds up to 0x80. In rows that are not stored the remaining fields
    // are fillers and are not compared.
    struct Row {
        const char* name;
        const char* decl;
        bool lenient;
        bool stored;
        uint8_t type, flag, style_enum;
        int32_t word;
    } rows[] = {
        {"width 0", "width: 0", false, true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 207, 0},
        {"unitless 10 strict", "width: 10", false, false, 0, 0, 0, 0},
        {"unitless 10 lenient", "width: 10", true, true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 207, 10},
        {"negative width", "width: -5px", false, false, 0, 0, 0, 0},
        {"negative margin", "margin-left: -5px", false, true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 207, -5},
        {"fraction of px dropped", "width: 1.9px", false, true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 207, 1},
        {"percentage", "width: 50%", false, true, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_PERCENT, 207, 50000},
        {"inch font size", "font-size: 1in", false, true, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_PT, 207, 72000},
        {"medium strict", "font-size: medium", false, true, TOVA_STYLE_TUPLE_INTEGER, 0, 207, -5},
        {"medium lenient", "font-size: medium", true, true, TOVA_STYLE_TUPLE_INTEGER, 0, 207, -4},
        {"larger keeps its keyword", "font-size: larger", false, true, TOVA_STYLE_TUPLE_INTEGER, 5, 73, 0},
        {"weight 700", "font-weight: 700", false, true, TOVA_STYLE_TUPLE_ENUM, 0, 6, 0},
        {"weight 450", "font-weight: 450", false, false, 0, 0, 0, 0},
        {"named colour", "color: red", false, true, TOVA_STYLE_TUPLE_COLOR, TOVA_STYLE_COLOR_HTML, 207, 115},
        {"three digits", "color: #f00", false, true, TOVA_STYLE_TUPLE_COLOR, TOVA_STYLE_COLOR_HEX3, 207, 0xFF0000},
        {"rgb percentages", "color: rgb(100%, 0%, 50%)", false, true, TOVA_STYLE_TUPLE_COLOR, TOVA_STYLE_COLOR_RGB,
         207, 0xFF0080},
        {"rgb clamps", "color: rgb(300 -5 10)", false, true, TOVA_STYLE_TUPLE_COLOR, TOVA_STYLE_COLOR_RGB, 207,
         0xFF000A},
        {"transparent text refused", "color: transparent", false, false, 0, 0, 0, 0},
        {"transparent background", "background-color: transparent", false, true, TOVA_STYLE_TUPLE_COLOR,
         TOVA_STYLE_COLOR_HEX6, 207, int32_t(0xFF000000u)},
        {"bare hex strict", "color: ff0000", false, false, 0, 0, 0, 0},
        {"bare hex lenient", "color: ff0000", true, true, TOVA_STYLE_TUPLE_COLOR, TOVA_STYLE_COLOR_HEX6, 207,
         0xFF0000},
        {"thick border", "border-top-width: thick", false, true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 207, 6},
        {"keyword", "display: none", false, true, TOVA_STYLE_TUPLE_ENUM, 0, TOVA_STYLE_ENUM_NONE, 0},
        {"unsupported", "orphans: 2", false, false, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TStyleTuple t{};
        // Declare leaves the tuple untouched when nothing is stored, so the comparisons below make
        // sense only after this check. A mismatch ends the whole test, later rows included.
        ASSERT_EQ(Declare(r.decl, r.lenient, &t), r.stored);
        if (!r.stored) continue;
        EXPECT_EQ(t.fType, r.type);
        // Only the low three bits, which hold the unit or the colour notation, are compared; a row
        // says nothing about higher flag bits.
        EXPECT_EQ(t.fFlag & 7, r.flag);
        EXPECT_EQ(t.fEnum, r.style_enum);
        // An enum value is carried by fEnum alone, so its word is not compared.
        if (r.type != TOVA_STYLE_TUPLE_ENUM) {
            EXPECT_EQ(TStyleTuple_Word(&t, 0), r.word);
        }
    }
    // The capture is cleared in SetUp and not between the rows, so the print of the last row is
    // still in it.
    EXPECT_NE(CSSPrinted().find("Property orphans is not supported yet"), std::string::npos);
}

// Declare hands back the newest stored declaration, so the colour it returns shows which of two
// competing declarations survived.
TEST_F(CSSParserValueTest, ImportanceAndReplacement)
{
    TStyleTuple t{};
    uint16_t flag = 0;
    ASSERT_TRUE(Declare("color: red; color: blue", false, &t));
    // The word of a named colour is its identifier in the name table, not an RGB value; red is the
    // 115 used below.
    EXPECT_EQ(TStyleTuple_Word(&t, 0), CSSColorName_Lookup("blue", 4)->fToken.fID);
    ASSERT_TRUE(Declare("color: red !important; color: blue", false, &t, &flag));
    EXPECT_EQ(TStyleTuple_Word(&t, 0), 115) << "a normal declaration never replaces an important one";
    ASSERT_TRUE(Declare("color: red ! important", false, &t, &flag));
    // Space between '!' and the keyword is accepted. The flag is masked because other bits may be
    // set beside it.
    EXPECT_EQ(flag & TOVA_CSS_DECL_IMPORTANT, TOVA_CSS_DECL_IMPORTANT);
    // Emptied first, so that the message found below can only come from the upper-case spelling,
    // which makes the whole declaration fail.
    CSSPrinted().clear();
    EXPECT_FALSE(Declare("color: red !IMPORTANT", false, &t));
    EXPECT_NE(CSSPrinted().find("no \"important\" after '!'"), std::string::npos);
}

// Four sheets are read, with a restart before each one after the first, because the rule counts
// cover everything stored since the last restart.
TEST_F(CSSParserValueTest, SheetGrammar)
{
    // Of the two rules for a, only the one with ::before is stored: the double colon does not turn
    // link, a pseudo-class, into something valid. The count of 1 below depends on that.
    Sheet("h1, foo, h2 { color: red } a::link { color: red } a::before { color: blue } p:first { color: blue }");
    EXPECT_EQ(Rules(Key("h1")), 0) << "an unknown element drops the whole group";
    EXPECT_EQ(Rules(Key("h2")), 0);
    EXPECT_NE(CSSPrinted().find("no func, nor indent, unknown pseudo"), std::string::npos);
    EXPECT_EQ(Rules(Key("p")), 1) << "page pseudo-classes are read in ordinary selectors";
    EXPECT_EQ(Rules(Key("a")), 1) << "a::before";

    // Without the restart the p rule of the first sheet would still be counted, and the check for
    // 0 print rules would fail.
    ASSERT_TRUE(TCSSParser_Restart(&fParser));
    // The fixture's document is a screen. The unknown medium foo does not spoil the list it stands
    // in, so the em rule still applies.
    Sheet("@media print { p { color: red } } @media screen, foo { em { color: red } } @foo bar { x: y } "
          "div { color: red }");
    EXPECT_EQ(Rules(Key("p")), 0) << "print rules are read, not stored, on a screen";
    EXPECT_EQ(Rules(Key("em")), 1);
    EXPECT_EQ(Rules(Key("div")), 1) << "an unknown at-rule is skipped";

    ASSERT_TRUE(TCSSParser_Restart(&fParser));
    Sheet("#a.b[c~=d]:hover { color: red }");
    // Key 0 collects the selectors whose subject names no element. Rules also records the
    // specificity of the last selector it finds, so it has to run before the next check.
    EXPECT_EQ(Rules(0), 1);
    // The origin takes the top byte, 0x02 for an author sheet. The id adds 0x10000, and the class,
    // the attribute test and the pseudo-class add 0x100 each, which makes 0x10300.
    EXPECT_EQ(fLastSpecificity, 0x02000000u + 0x10300u);

    ASSERT_TRUE(TCSSParser_Restart(&fParser));
    CSSPrinted().clear();
    Sheet("p { color: red");
    EXPECT_EQ(Rules(Key("p")), 1) << "a sheet ending inside its rule keeps the declaration";
    EXPECT_NE(CSSPrinted().find("'}' is required"), std::string::npos);
}

// The string inside url( is complete but its closing parenthesis is missing. Reading must stop
// right after the string, so that error recovery still sees the '}', ';' or '{' that follows. If
// the search for ')' ran on, the h1 rule behind the block would be swallowed.
TEST_F(CSSParserValueTest, AnUnclosedURLStringLeavesTheBytesAfterItToTheSkip)
{
    // The first two rows read the same sheet and look at different elements: the broken background
    // costs p only that one declaration, and h1 is intact.
    struct Row {
        const char* sheet;
        const char* tag;
        std::vector<std::string> declared;  // by the selector of `tag`
    } rows[] = {
        {"p { color: red; background: url(\"a\" } h1 { color: blue }", "h1", {"color"}},
        {"p { color: red; background: url(\"a\" } h1 { color: blue }", "p", {"color"}},
        {"p { counter-reset: x url(\"a\" } h1 { color: blue }", "h1", {"color"}},
        {"p { content: url(\"a\"; color: red } h1 { color: blue }", "p", {"content", "color"}},
        {"@foo url(\"a\" ; p { color: red }", "p", {"color"}},
        {"@media screen, print url(\"a\" { h1 { color: blue } }", "h1", {"color"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.sheet) + " / " + row.tag);
        const std::vector<TCSSSelector> selectors = SelectorsAlone(row.sheet, row.tag);
        // Fatal on purpose: the next line indexes the first selector.
        ASSERT_EQ(selectors.size(), 1u);
        EXPECT_EQ(Declared(selectors[0]), row.declared);
    }
}

// Import requests reach the recorder that the fixture installs as the owner's hook, so the
// recorded list shows what the parser asked for, not what was loaded.
TEST_F(CSSParserValueTest, ImportsAndNesting)
{
    Sheet("@import url(a.css) print; p { color: red } @import 'b.css';", true);
    ASSERT_EQ(CSSImports().size(), 1u) << "only the imports before the first rule, in the import pass";
    // Bit 5 is print. The request is made although the document is a screen; the media mask is
    // passed along with it.
    EXPECT_EQ(CSSImports()[0].fMedia, 0x20u);
    // The relative name is resolved against the base that Sheet supplies.
    EXPECT_EQ(CSSImports()[0].fURL, "http://h/s/a.css");
    // The list is shared by all parsers of the test program, so it is emptied by hand before the
    // next reading.
    CSSImports().clear();
    Sheet("@import url(a.css) print;", false);
    EXPECT_TRUE(CSSImports().empty()) << "the full reading requests nothing";
    Sheet("@import 'c.css';", true);
    ASSERT_EQ(CSSImports().size(), 1u);
    // Bit 0 stands for all media.
    EXPECT_EQ(CSSImports()[0].fMedia, 1u) << "an import without media is for all";

    // A hostile depth of @media blocks is passed over, not recursed into.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "@media all {";
    deep += "p { color: red }";
    // As many braces as blocks were opened, which puts em back at the top level. It is found only
    // if the skip matches the braces exactly.
    for (int i = 0; i < 5000; ++i) deep += "}";
    deep += " em { color: blue }";
    CSSPrinted().clear();
    Sheet(deep);
    EXPECT_EQ(Rules(Key("em")), 1) << "the rules after the deep block are read" << CSSPrinted().substr(0, 2000);
}

// Each sheet is read on a restarted parser and the one selector for em is checked whole: its chain
// of compounds, ancestor mask, flags and specificity.
TEST_F(CSSParserValueTest, CombinatorsAndTheAncestorMaskOfASelector)
{
    // Elements share 32 bits, so keys 1 and 33 both give bit 0. The key must not be 0, the key of
    // a compound without an element.
    const auto bit = [](const char* tag) { return 1u << ((Key(tag) - 1) % 32); };
    using Compound = std::tuple<uint32_t, uint8_t, uint16_t>;  // element, combinator, 1 id / 2 class
    const uint8_t descendant = TOVA_CSS_COMBINATOR_DESCENDANT, child = TOVA_CSS_COMBINATOR_CHILD,
                  sibling = TOVA_CSS_COMBINATOR_SIBLING;
    const uint32_t author = 0x02000000;
    // Each compound carries the combinator to its right, and the subject, having none, carries
    // descendant. The mask takes elements reached by descendant or child combinators only: in "ul
    // li > p + em" p is a sibling and adds no bit. An ancestor compound without an element sets
    // all 32 bits. Flags 1 and 2 mean an id and a class on the subject, 4 and 8 the same on an
    // ancestor. Specificity adds 1 per element, 0x100 per class and 0x10000 per id.
    struct Row {
        const char* sheet;
        std::vector<Compound> compounds;  // from the subject leftwards
        uint32_t ancestors;
        uint32_t flags;
        uint32_t specificity;
    } rows[] = {
        {"em { color: red }", {{Key("em"), descendant, 0}}, 0, 0, author + 1},
        {"div em { color: red }", {{Key("em"), descendant, 0}, {Key("div"), descendant, 0}}, bit("div"), 0, author + 2},
        {"div>em { color: red }", {{Key("em"), descendant, 0}, {Key("div"), child, 0}}, bit("div"), 0, author + 2},
        {"div + em { color: red }", {{Key("em"), descendant, 0}, {Key("div"), sibling, 0}}, 0, 0, author + 2},
        {"ul   li > p + em { color: red }",
         {{Key("em"), descendant, 0}, {Key("p"), sibling, 0}, {Key("li"), child, 0}, {Key("ul"), descendant, 0}},
         bit("ul") | bit("li"), 0, author + 4},
        {"*.x em { color: red }", {{Key("em"), descendant, 0}, {0, descendant, 2}}, 0xFFFFFFFFu, 8, author + 0x101},
        {"div .x em { color: red }",
         {{Key("em"), descendant, 0}, {0, descendant, 2}, {Key("div"), descendant, 0}}, 0xFFFFFFFFu, 8,
         author + 0x102},
        {"div#a em.b { color: red }", {{Key("em"), descendant, 2}, {Key("div"), descendant, 1}}, bit("div"), 4 | 2,
         author + 0x10102},
        {"em#a.b { color: red }", {{Key("em"), descendant, 3}}, 0, 1 | 2, author + 0x10101},
        {"div /* a comment */ em/**/{ color: red }", {{Key("em"), descendant, 0}, {Key("div"), descendant, 0}},
         bit("div"), 0, author + 2},
        {"div, em { color: red }", {{Key("em"), descendant, 0}}, 0, 0, author + 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sheet);
        const std::vector<TCSSSelector> selectors = SelectorsAlone(row.sheet, "em");
        ASSERT_EQ(selectors.size(), 1u);
        EXPECT_EQ(Compounds(selectors[0]), row.compounds);
        EXPECT_EQ(selectors[0].fPedigree, row.ancestors);
        EXPECT_EQ(selectors[0].fSelFlags, row.flags);
        EXPECT_EQ(selectors[0].fSpecificity, row.specificity);
        EXPECT_EQ(CSSPrinted().find("is required"), std::string::npos) << "a sheet of valid rules reports nothing";
    }
    const std::vector<TCSSSelector> two = SelectorsAlone("div em { color: red } div p em { color: blue }", "em");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0].fPedigree, two[1].fPedigree) << "each selector has a mask of its own";
    // The order in which the dictionary returns the two selectors is left open, so either may be
    // the longer one.
    EXPECT_TRUE(two[0].fPedigree == (bit("div") | bit("p")) || two[1].fPedigree == (bit("div") | bit("p")));

    // Nothing may follow a pseudo-element in its compound; a pseudo-class may be followed.
    EXPECT_TRUE(SelectorsAlone("p:first-line.x { color: red }", "p").empty());
    EXPECT_TRUE(SelectorsAlone("p::before:hover { color: red }", "p").empty());
    EXPECT_EQ(SelectorsAlone("p:hover.x { color: red }", "p").size(), 1u);
    // Here the pseudo-element closes the compound, so the class in front of it is allowed.
    EXPECT_EQ(SelectorsAlone("p.x:first-line { color: red }", "p").size(), 1u);
}

// The same three declarations are read under three selectors. A property that the pseudo-element
// does not take is dropped with a trace, and the rest of the block is kept.
TEST_F(CSSParserValueTest, FirstLineAndFirstLetterTakeOnlyTheirProperties)
{
    struct Row {
        const char* sheet;
        uint32_t pseudo;
        std::vector<std::string> declared;
        const char* trace;
    } rows[] = {
        {"p { color: red; margin-left: 1em; width: 10px }", 0, {"color", "margin-left", "width"}, nullptr},
        {"p:first-line { color: red; margin-left: 1em; width: 10px }", 1u << TOVA_CSS_PSEUDO_FIRST_LINE, {"color"},
         "property cannot be used in first-line pseudo"},
        {"p:first-letter { color: red; margin-left: 1em; width: 10px }", 1u << TOVA_CSS_PSEUDO_FIRST_LETTER,
         {"color", "margin-left"}, "property cannot be used in first-letter pseudo"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sheet);
        const std::vector<TCSSSelector> selectors = SelectorsAlone(row.sheet, "p");
        ASSERT_EQ(selectors.size(), 1u);
        // The mask has one bit per pseudo identifier and is 0 for a plain element.
        EXPECT_EQ(selectors[0].fPseudo, row.pseudo);
        EXPECT_EQ(Declared(selectors[0]), row.declared);
        if (row.trace) {
            EXPECT_NE(CSSPrinted().find(row.trace), std::string::npos);
        }
        EXPECT_EQ(CSSPrinted().find("Prop value parse error"), std::string::npos) << "a skipped property is no error";
    }
}

TEST_F(CSSParserValueTest, MediaAllAppliesOnEveryDocumentAndEveryDocumentOfAllTakesEveryMedium)
{
    // The document is a mask of media bits: 0 for all, 4 for handheld, 5 for print, 7 for screen.
    struct Row {
        const char* name;
        uint32_t document;
        const char* sheet;
        bool stored;
    } rows[] = {
        {"all on a screen", 1u << 7, "@media all { p { color: red } }", true},
        {"all among others", 1u << 7, "@media print, all { p { color: red } }", true},
        {"screen on a screen", 1u << 7, "@media screen { p { color: red } }", true},
        {"print on a screen", 1u << 7, "@media print { p { color: red } }", false},
        {"print on a document of all media", 1u, "@media print { p { color: red } }", true},
        {"print on a handheld", 1u << 4, "@media print { p { color: red } }", false},
        {"handheld on a handheld", 1u << 4, "@media handheld { p { color: red } }", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fOwner.fMediaTypes = row.document;
        // The groups are derived from the types, so both owner fields change together, as in
        // SetUp.
        fOwner.fMediaGroups = CSSMedia_GroupsOfTypes(row.document);
        ASSERT_TRUE(TCSSParser_Restart(&fParser));
        Sheet(row.sheet);
        EXPECT_EQ(Rules(Key("p")), row.stored ? 1 : 0);
    }
    EXPECT_EQ(CSSMedia_GroupsOfTypes(1u), 0x1FFu);
    // Several types give the union of their groups: 0x145 for one and 0x1C6 for the other combine
    // to 0x1C7. The all bit alone gives the full nine bits, 0x1FF.
    EXPECT_EQ(CSSMedia_GroupsOfTypes((1u << 5) | (1u << 7)), 0x145u | 0x1C6u);
}

// Stray semicolons and comments must neither cost a neighbouring declaration nor be reported as a
// value error.
TEST_F(CSSParserValueTest, EmptyDeclarationsAndCommentsAreSkipped)
{
    struct Row {
        const char* block;
        std::vector<std::string> declared;
    } rows[] = {
        {"p { ; ;color: red;; ; width: 1px; }", {"color", "width"}},
        {"p { color /* the text */ : /* colour */ red /* end */ ; /* none */ }", {"color"}},
        {"p { /* only a comment */ }", {}},
        {"p { color: red; /* unterminated", {"color"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.block);
        const std::vector<TCSSSelector> selectors = SelectorsAlone(row.block, "p");
        // For an empty block the parser may store no selector or one without declarations; both
        // are accepted, and the fatal size check below must then be skipped.
        if (row.declared.empty()) {
            EXPECT_TRUE(selectors.empty() || Declared(selectors[0]).empty());
            continue;
        }
        ASSERT_EQ(selectors.size(), 1u);
        EXPECT_EQ(Declared(selectors[0]), row.declared);
        EXPECT_EQ(CSSPrinted().find("Prop value parse error"), std::string::npos);
    }
    // A comment in front of a rule, and one that never ends after it.
    const std::vector<TCSSSelector> em =
        SelectorsAlone("/* a */ p { color: red } /* b */ em { color: red } /* c em { color: blue }", "em");
    // SelectorsAlone restarts the parser before reading, not after, so p of the same sheet can
    // still be looked up.
    EXPECT_EQ(Rules(Key("p")), 1);
    // The second em rule lies inside the comment that never ends; if it were read, there could be
    // a second selector here.
    ASSERT_EQ(em.size(), 1u);
    EXPECT_EQ(Declared(em[0]), std::vector<std::string>{"color"});
}

}  // namespace
