// The cascade lookup: which declarations reach an element, in which order,
// shared results, and the reader's pseudo-class and origin filters.
#include <map>
#include <memory>

#include "tova_css_test_support.h"

#include "tova/libwww/css/tova_csslookup.h"

namespace tova2::css_test {
namespace {

// kNone has bits above the 24 of a colour, so it cannot be mistaken for any of the colours that
// the cases expect.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x008000, kNone = 0xFF000000;

// Each test loads a sheet and a tree with Page, asks LookUp for an element's result, and reads
// that result through Applied or ColorOf. Settings, user sheets and switches must be set before
// Page.
class CascadeTest : public CSSParserTest {
protected:
    void SetUp() override
    {
        CSSParserTest::SetUp();
        fTree = std::make_unique<TestTree>();
    }
    void TearDown() override
    {
        fTree.reset();
        CSSParserTest::TearDown();
    }
    void Page(const char* sheet, const std::string& markup)
    {
        Parse(sheet);
        fTree->Build(markup);
    }
    // The attribute list is fetched here and handed over, so the lookup sees the element's id,
    // class and style as the tree holds them.
    tova_pix LookUp(tova_pix element)
    {
        return TCSSParser_LookUp(&fParser, &fTree->fOutline, fBase, element, TPageOutline_AttrListOf(&fTree->fOutline, element));
    }
    // The last value of each property the reader hands out, as the page maker applies them.
    std::map<int, TStyleTuple> Applied(tova_pix result, uint32_t pseudo = 0, int32_t origin = -1)
    {
        std::map<int, TStyleTuple> out;
        // A lookup answers 0 when no declaration reaches the element. The reader must not be
        // opened on that, because opening it on 0 raises an assert.
        if (!result) return out;
        TCSSLookUpReader reader;
        TCSSLookUpReader_Open(&fParser, result, pseudo, &reader);
        while (const TStyleTuple* t = TCSSLookUpReader_NextValue(&reader, tova_true, origin)) {
            // Values arrive in cascade order, weakest first, so a plain overwrite leaves the
            // winner of each property. The tuple is copied before the unlock below, as the pointer
            // is only borrowed from the reader.
            out[t->fName] = *t;
            TCSSLookUpReader_Unlock(&reader);
        }
        TCSSLookUpReader_Close(&reader);
        return out;
    }
    // An element without a colour answers kNone, so a table row can expect "no match" in the same
    // way as it expects a colour.
    uint32_t ColorOf(tova_pix element, uint32_t pseudo = 0)
    {
        const auto values = Applied(LookUp(element), pseudo);
        const auto it = values.find(TOVA_STYLE_NAME_COLOR);
        return it == values.end() ? kNone : it->second.uObject.fColor;
    }

    std::unique_ptr<TestTree> fTree;
};

// One row of the table. fNth counts the elements of that tag from 0, so "p" with 1 is the second
// paragraph of the markup.
struct CascadeCase {
    const char* fName;
    const char* fSheet;
    const char* fMarkup;
    const char* fElement;
    int fNth;
    uint32_t fColor;
};

// The rows come in groups: specificity, order and importance, then combinators, then class and
// attribute matching, then pseudo-classes. Several are pairs that differ in one detail, such as
// "div > p" with and without a section in between, so a failure points at one rule.
const CascadeCase kCases[] = {
    {"IdOverType", "p { color: red } #x { color: blue }", "<p id=x>t</p>", "p", 0, kBlue},
    {"ImportantOverId", "p { color: red !important } #x { color: blue }", "<p id=x>t</p>", "p", 0, kRed},
    {"LaterOfEqualSpecificity", ".a { color: red } .b { color: blue }", "<p class=\"b a\">t</p>", "p", 0, kBlue},
    {"EarlierOfHigherSpecificity", "p.a { color: red } .b { color: blue }", "<p class=\"b a\">t</p>", "p", 0, kRed},
    {"IdIgnoresCaseAndSpace", "#ab { color: blue }", "<p id=\" AB \">t</p>", "p", 0, kBlue},
    {"StyleAttributeOverId", "#x { color: blue }", "<p id=x style=\"color: green\">t</p>", "p", 0, kGreen},
    {"ImportantOverStyleAttribute", "#x { color: blue !important }", "<p id=x style=\"color: green\">t</p>", "p", 0,
     kBlue},
    {"Descendant", "div p { color: red }", "<div><section><p>t</p></section></div>", "p", 0, kRed},
    {"ChildOnlyOfParent", "div > p { color: red }", "<div><section><p>t</p></section></div>", "p", 0, kNone},
    {"ChildOfParent", "div > p { color: red }", "<div><p>t</p></div>", "p", 0, kRed},
    {"SiblingAcrossText", "a + b { color: red }", "<p><a>x</a> text <b>y</b></p>", "b", 0, kRed},
    {"SiblingMustBeNearest", "a + b { color: red }", "<p><a>x</a><i>i</i><b>y</b></p>", "b", 0, kNone},
    {"ClassOneOfWords", ".x { color: red }", "<p class=\"y x\">t</p>", "p", 0, kRed},
    {"ClassSingleWord", ".x { color: red }", "<p class=x>t</p>", "p", 0, kRed},
    {"ClassOtherWord", ".x { color: red }", "<p class=xy>t</p>", "p", 0, kNone},
    {"IncludesLikeClass", "[class~=x] { color: red }", "<p class=\"y x\">t</p>", "p", 0, kRed},
    {"ClassPresence", "[class] { color: red }", "<p class=anything>t</p>", "p", 0, kRed},
    {"ClassPresenceMissing", "[class] { color: red }", "<p>t</p>", "p", 0, kNone},
    {"DashMatchRegion", "[lang|=en] { color: red }", "<p lang=en-US>t</p>", "p", 0, kRed},
    {"DashMatchCase", "[lang|=en] { color: red }", "<p lang=EN>t</p>", "p", 0, kRed},
    {"DashMatchOfClass", "[class|=en] { color: red }", "<p class=en-US>t</p>", "p", 0, kRed},
    {"DashMatchOtherWord", "[lang|=en] { color: red }", "<p lang=english>t</p>", "p", 0, kNone},
    {"EqualWholeValue", "[title=\"a b\"] { color: red }", "<p title=\"A B\">t</p>", "p", 0, kRed},
    {"FirstChild", "p:first-child { color: red }", "<div>x<p>a</p><p>b</p></div>", "p", 0, kRed},
    {"NotFirstChild", "p:first-child { color: red }", "<div>x<p>a</p><p>b</p></div>", "p", 1, kNone},
    {"LangNeverMatches", "p:lang(en) { color: red }", "<p lang=en>t</p>", "p", 0, kNone},
    // A subject that fails does not match because an ancestor would fit it.
    {"SubjectNotAncestor", "[title] { color: red }", "<div title=t><p>x</p></div>", "p", 0, kNone},
    {"UnknownElementAnyRule", "* { color: red }", "<blink2>x</blink2>", "blink2", 0, kRed},
};

TEST_F(CascadeTest, CasesOfTheCascade)
{
    // The expectation does not stop the loop, so one run reports every failing row, each by its
    // fName.
    for (const CascadeCase& c : kCases) {
        Fresh();
        fTree = std::make_unique<TestTree>();
        Page(c.fSheet, c.fMarkup);
        EXPECT_EQ(ColorOf(fTree->Nth(c.fElement, c.fNth)), c.fColor) << c.fName;
    }
}

TEST_F(CascadeTest, UserImportantOverAuthorImportant)
{
    // The last argument is the length of the sheet in bytes: 29 for this text. It must be changed
    // together with the string.
    ASSERT_TRUE(TCSSParserSettings_SetUserStyleSheet(&fSettings, "p { color: green !important }", 29));
    Page("p { color: red !important }", "<p>t</p>");
    // Both rules are important and have the same selector, so only the origin decides, and the
    // user's green must win.
    EXPECT_EQ(ColorOf(fTree->Nth("p")), kGreen);
}

TEST_F(CascadeTest, HoverEntryIsReadOnlyUnderItsMask)
{
    Page("a:hover { color: red }", "<p><a href=u>x</a><a>y</a></p>");
    // The first anchor has an href and the second has none. Both must give the same answers, since
    // the state of a link comes from the reader's mask and not from the markup.
    for (int n = 0; n < 2; ++n) {
        const tova_pix result = LookUp(fTree->Nth("a", n));
        ASSERT_NE(result, 0u);
        // The result holds the hover entry whatever the mask will be, so a caller can ask whether
        // hovering could change the element at all.
        EXPECT_TRUE(TCSSLookUpResult_HasPseudo(&fParser, result, TOVA_CSS_PSEUDO_HOVER));
        EXPECT_EQ(Applied(result, 0x2)[TOVA_STYLE_NAME_COLOR].uObject.fColor, kBlue);  // the built-in a:link
        // With both bits set, the link entry and the hover entry are both handed out. The author's
        // red comes later and replaces the built-in blue.
        EXPECT_EQ(Applied(result, 0x2 | 0x8)[TOVA_STYLE_NAME_COLOR].uObject.fColor, kRed);
        // Without any bit neither entry applies, so no colour at all is handed out, not even the
        // built-in one.
        EXPECT_EQ(Applied(result, 0).count(TOVA_STYLE_NAME_COLOR), 0u);
    }
    EXPECT_FALSE(TCSSLookUpResult_HasPseudo(&fParser, 0, TOVA_CSS_PSEUDO_HOVER));
    // A reader opened on result 0 asserts but is still left in a usable state: it yields nothing
    // and can be closed.
    TovaExpectAsserts asserts;
    TCSSLookUpReader reader;
    TCSSLookUpReader_Open(&fParser, 0, 0, &reader);
    EXPECT_TRUE(asserts.Saw("in_pix"));
    EXPECT_EQ(TCSSLookUpReader_NextValue(&reader, tova_true, -1), nullptr);
    TCSSLookUpReader_Close(&reader);
}

TEST_F(CascadeTest, EqualDeclarationsShareOneResult)
{
    Page("p { color: red } .x { margin-top: 1px }", "<div><p>a</p><p>b</p><p class=x>c</p></div>");
    const tova_pix first = LookUp(fTree->Nth("p", 0));
    ASSERT_NE(first, 0u);
    // Sharing shows as the same pix for both paragraphs. The third paragraph gets one more
    // declaration from .x, so it must not join them.
    EXPECT_EQ(LookUp(fTree->Nth("p", 1)), first);
    EXPECT_NE(LookUp(fTree->Nth("p", 2)), first);
    EXPECT_EQ(LookUp(fTree->Nth("div")), 0u);
    EXPECT_TRUE(Said("LookUpResult tag = div pix = 0"));
    // The first child of the paragraph is its text node. It has no attribute list, hence the 0,
    // and the lookup must answer 0 for it.
    const tova_pix text = TTree_FirstChild(&fTree->fOutline.fTree, fTree->Nth("p"));
    EXPECT_EQ(TCSSParser_LookUp(&fParser, &fTree->fOutline, fBase, text, 0), 0u);
}

TEST_F(CascadeTest, ReaderFiltersByOrigin)
{
    // The length is again that of the text, 21 bytes. The two sheets set different properties, so
    // each filtered map shows which origin it came from.
    ASSERT_TRUE(TCSSParserSettings_SetUserStyleSheet(&fSettings, "p { margin-top: 2px }", 21));
    Page("p { color: red }", "<p>t</p>");
    const tova_pix result = LookUp(fTree->Nth("p"));
    const auto author = Applied(result, 0, TOVA_CSS_ORIGIN_AUTHOR);
    const auto user = Applied(result, 0, TOVA_CSS_ORIGIN_USER);
    // A size of 1 proves more than the count below: nothing from the other sheet or from the
    // built-in one has slipped through the filter.
    EXPECT_EQ(author.size(), 1u);
    EXPECT_EQ(author.count(TOVA_STYLE_NAME_COLOR), 1u);
    EXPECT_EQ(user.size(), 1u);
    EXPECT_EQ(user.count(TOVA_STYLE_NAME_MARGIN_TOP), 1u);
}

TEST_F(CascadeTest, ShorthandDefaultsLeaveThePropertyUnset)
{
    // The shorthand's later default for font-style beats the earlier italic.
    Page("p { font-style: italic } p { font: 12px serif }", "<p>t</p>");
    const auto values = Applied(LookUp(fTree->Nth("p")));
    // The default is not handed out as a value of its own. The property is missing from the map,
    // although the font-size of the same shorthand is there.
    EXPECT_EQ(values.count(TOVA_STYLE_NAME_FONT_STYLE), 0u);
    EXPECT_EQ(values.count(TOVA_STYLE_NAME_FONT_SIZE), 1u);
}

TEST_F(CascadeTest, StyleAttributeSwitchedOff)
{
    // The sheet is empty, so the style attribute is the only source of declarations here, and
    // ignoring it must leave result 0.
    fOwner.fStyleSwitches = TOVA_CSS_PAGE_IGNORE_STYLE_ATTR;
    Page("", "<p style=\"color: green\">t</p>");
    EXPECT_EQ(LookUp(fTree->Nth("p")), 0u);
}

TEST_F(CascadeTest, StyleAttributePseudoBlocksAndReferences)
{
    // The semicolon that closes the character reference must not end the declaration: the value
    // has to read as "red". The width follows the block directly, so it also checks that parsing
    // goes on after the closing brace.
    Page("", "<p style=\"color: &#x72;ed; :hover { color: blue; margin-top: 3px } width: 2px\">t</p>");
    const tova_pix result = LookUp(fTree->Nth("p"));
    const auto plain = Applied(result);
    EXPECT_EQ(plain.at(TOVA_STYLE_NAME_COLOR).uObject.fColor, kRed);
    EXPECT_EQ(plain.count(TOVA_STYLE_NAME_MARGIN_TOP), 0u);
    EXPECT_EQ(plain.count(TOVA_STYLE_NAME_WIDTH), 1u);
    // The reader takes a mask with one bit for each pseudo-class number, hence the shift, while
    // HasPseudo takes the number itself.
    const auto hovered = Applied(result, 1u << TOVA_CSS_PSEUDO_HOVER);
    EXPECT_EQ(hovered.at(TOVA_STYLE_NAME_COLOR).uObject.fColor, kBlue);
    EXPECT_EQ(hovered.count(TOVA_STYLE_NAME_MARGIN_TOP), 1u);
    EXPECT_TRUE(TCSSLookUpResult_HasPseudo(&fParser, result, TOVA_CSS_PSEUDO_HOVER));
}

TEST_F(CascadeTest, AllocationFailuresLeaveNoResultAndNoLeak)
{
    Page("p { color: red } #x { color: blue }", "<p id=x>t</p>");
    const tova_pix p = fTree->Nth("p");
    tova_pix result = 0;
    // Both lambdas share result: the first stores what the lookup answered, and the second demands
    // that a failed lookup answered 0 and not a half-filled result.
    Tova2FailEachAllocation([&] { return (result = LookUp(p)) != 0; }, [&] { EXPECT_EQ(result, 0u); });
    // The lookup must still work after the failures, which shows that they left no damaged state
    // behind in the parser.
    EXPECT_EQ(ColorOf(p), kBlue);
}

TEST_F(CascadeTest, StyleAttributeUnderAllocationFailures)
{
    Page("#x { color: blue }", "<p id=x style=\"color: green; :hover { width: 1px }\">t</p>");
    const tova_pix p = fTree->Nth("p");
    // Success is judged by the final colour, since a nonzero result alone could also come from the
    // #x rule without the style attribute. The second lambda is empty, so nothing is demanded of
    // the attempts that fall short.
    Tova2FailEachAllocation([&] { return ColorOf(p) == kGreen; }, [] {});
    EXPECT_EQ(ColorOf(p), kGreen);
}

TEST_F(CascadeTest, EntriesBeyondTheLimitAreDropped)
{
    // 32 pseudo-class sets of 9 properties: 288 entries for one element.
    const char* pseudo[] = {":link", ":visited", ":hover", ":active", ":focus"};
    std::string sheet;
    for (int set = 0; set < 32; ++set) {
        sheet += "p";
        // Each bit of set picks one pseudo-class, so no two selectors are equal: 0 gives plain
        // "p", and 5, with bits 0 and 2, gives "p:link:hover".
        for (int bit = 0; bit < 5; ++bit)
            if (set >> bit & 1) sheet += pseudo[bit];
        sheet += " { color: red; margin: 1px; padding: 2px; width: 3px }";
    }
    Page(sheet.c_str(), "<p>t</p>");
    const tova_pix result = LookUp(fTree->Nth("p"));
    // Going over the limit must not lose the whole result: it exists and is filled exactly to the
    // limit.
    ASSERT_NE(result, 0u);
    const auto* r = static_cast<const TCSSLookUpResult*>(TCSSDict_Locate(Dict(), result));
    EXPECT_EQ(r->fCount, TOVA_CSS_LOOKUP_MAX_ENTRIES);
    // The located pointer r is used only up to here; each Locate is paired with an Unlocate.
    TCSSDict_Unlocate(Dict(), result);
}

// A filter answers true for a declaration that may stay. It compares the style name found through
// the property entry.
tova_bool NoColour(TCSSDict*, const TCSSDecl* decl, uint32_t, void*, tova_pix)
{
    return TCSSProp_Entry(decl->fPropId)->fStyleName != TOVA_STYLE_NAME_COLOR ? tova_true : tova_false;
}

TEST_F(CascadeTest, MatchFilterLeavesDeclarationsOut)
{
    // The colour appears both in the sheet and in the style attribute, so the test shows that the
    // filter is asked for both sources.
    fSettings.fMatchFilterProc = NoColour;
    Page("p { color: red; width: 2px }", "<p style=\"color: blue\">t</p>");
    const auto values = Applied(LookUp(fTree->Nth("p")));
    EXPECT_EQ(values.count(TOVA_STYLE_NAME_COLOR), 0u);
    EXPECT_EQ(values.count(TOVA_STYLE_NAME_WIDTH), 1u);
}

TEST(CSSMatchWordTest, CutsAtTheSeparator)
{
    // With fAll false only the first word of the value is compared, so "x" is not found in "y x".
    // With true every word counts, so "us" is found in "en-us". Letter case is ignored, and a word
    // must match whole: "en" is not in "english".
    struct Case {
        const char* fWanted;
        const char* fValue;
        uint8_t fSeparator;
        bool fAll;
        bool fMatch;
    } cases[] = {
        {"x", "y x", ' ', true, true},   {"x", "y x", ' ', false, false}, {"y", "y  x ", ' ', false, true},
        {"en", "en-US", '-', false, true}, {"EN", "en", '-', false, true}, {"en", "english", '-', false, false},
        {"us", "en-us", '-', false, false}, {"us", "en-us", '-', true, true}, {"", "", ' ', true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCSSLookUp_MatchWord(c.fWanted, int32_t(std::strlen(c.fWanted)), c.fValue,
                                       int32_t(std::strlen(c.fValue)), c.fSeparator, c.fAll) != 0,
                  c.fMatch)
            << c.fWanted << " in " << c.fValue;
}

}  // namespace
}  // namespace tova2::css_test
