// The rules that reach an element through the depot: each level and pseudo
// state, the document's base in the URLs of a style attribute, the rule set
// kept in the element item, the properties that no style keeps, and no memory.
#include <map>
#include <memory>
#include <string>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libwww/browser/tova_depot_style.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/css/tests/tova_css_test_support.h"
#include "tova/libwww/css/tova_csslookup.h"
#include "tova/libwww/layout/tova_style.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace tova2::css_test {
namespace {

// Each test feeds a small default sheet, an author sheet and markup to the depot, asks which
// declarations reach one element, and reads the answer out of a style edit that is then aborted.
// Page has to run before Applied, because it parses the sheets, builds the tree and starts the
// style store that the edit is opened on. Tests about URLs also give the pane a content and the
// document a base. The depot gets plain pointers to the parser, pane and document, which the
// fixture owns and tears down.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x008000, kNone = 0xFF000000;
constexpr uint32_t kHover = 0x8;

using Tuples = std::map<int, TStyleTuple>;

class DepotRulesTest : public CSSParserTest {
protected:
    void SetUp() override
    {
        CSSParserTest::SetUp();
        fTree = std::make_unique<TestTree>();
        fDepot = std::make_unique<TPageDepot>();
        fPane = std::make_unique<TBrowserPane>();
        fNetDoc = std::make_unique<TNetDoc>();
    }
    void TearDown() override
    {
        // The store was started with a pointer to the fixture's parser, so it goes before the base
        // class tears down. The flag covers a test that ended before Page had started it.
        if (fStoreUp) TElementStyleStore_Finalize(&fStore);
        if (fPane->fContent) TContent_Release(fPane->fContent);
        if (fNetDoc->fBaseURL) TFixedString_Delete(fNetDoc->fBaseURL);
        fTree.reset();
        CSSParserTest::TearDown();
    }
    // The page: a default sheet, an author sheet and the document.
    void Page(const char* default_sheet, const char* sheet, const std::string& markup)
    {
        // A failed ASSERT leaves only Page, not the test that called it. fStoreUp then stays
        // false, and TearDown leaves the store alone.
        ASSERT_TRUE(TCSSParserSettings_SetDefaultStyleSheet(&fSettings, default_sheet,
                                                            int32_t(std::strlen(default_sheet))));
        Parse(sheet);
        fTree->Build(markup);
        fDepot->fCSSParser = &fParser;
        ASSERT_TRUE(TElementStyleStore_Initialize(&fStore, &fParser, nullptr));
        fStoreUp = true;
    }
    void ShowContent(const char* url_text)
    {
        const TFixedString url = FixedString_NewCS(url_text);
        // The pane holds this content until TearDown releases it.
        fPane->fContent = TBrowserContent_NewForURL(nullptr, url, TOVA_MIME_TEXT_HTML, TOVA_CONTENT_NOT_COUNTED);
        TFixedString_Delete(url);
        fDepot->fPane = fPane.get();
    }
    void DocumentBase(const char* url_text)
    {
        // Null text stands for a document that names no base: the depot still gets the document,
        // but with a nil handle.
        fNetDoc->fBaseURL = url_text ? FixedString_NewCS(url_text) : tova_handle_nil;
        fDepot->fNetDoc = fNetDoc.get();
    }
    // What the depot's declarations of the level write into a new style.
    Tuples Applied(tova_pix element, int32_t level, uint32_t pseudo = 0)
    {
        TElementStyleEdit edit{};
        tova_pix ref = 0;
        EXPECT_TRUE(TElementStyle_BeginEdit(&edit, &fStore, &ref, tova_pix_nil));
        TPageDepot_ApplyMatchedDeclarations(fDepot.get(), &edit, &fTree->fOutline, element, level, pseudo);
        Tuples tuples;
        // The upper bound is inclusive on purpose: a tuple left under the anonymous name has to
        // show up, or the shorthand test would prove nothing.
        for (int id = 0; id <= TOVA_STYLE_NAME_ANON; ++id)
            if (const TStyleTuple* t = TElementStyle_FindEditTuple(&edit, id)) tuples[id] = *t;
        TElementStyle_AbortEdit(&edit);
        return tuples;
    }
    // kNone has its top byte set, unlike the three sheet colours, so a missing colour cannot be
    // taken for one of them.
    static uint32_t ColorIn(const Tuples& tuples)
    {
        const auto it = tuples.find(TOVA_STYLE_NAME_COLOR);
        return it == tuples.end() ? kNone : it->second.uObject.fColor;
    }
    // The item pointer is used only between lock and unlock; the rule set's number is copied out
    // first. Zero means that no set is kept.
    tova_pix Kept(tova_pix element)
    {
        auto* item = static_cast<TOutlineElement*>(TTree_LockItem(&fTree->fOutline.fTree, element));
        const tova_pix rules = item->fStyleResult;
        TTree_UnlockItem(&fTree->fOutline.fTree, element);
        return rules;
    }
    // A missing tuple and one that is not a URL both give an empty string, so either shows up as a
    // mismatch with the expected address.
    std::string BackgroundImage(tova_pix element)
    {
        const Tuples t = Applied(element, TOVA_CSS_ORIGIN_AUTHOR);
        const auto it = t.find(TOVA_STYLE_NAME_BACKGROUND_IMAGE);
        if (it == t.end() || it->second.fType != TOVA_STYLE_TUPLE_URL) return "";
        char text[160] = {};
        tova_format_fixed_string(text, TURLString{it->second.uObject.fHandle});
        return text;
    }

    std::unique_ptr<TestTree> fTree;
    std::unique_ptr<TPageDepot> fDepot;
    std::unique_ptr<TBrowserPane> fPane;
    std::unique_ptr<TNetDoc> fNetDoc;
    TElementStyleStore fStore{};
    // True only between a successful start of the store and its end.
    bool fStoreUp = false;
};

TEST_F(DepotRulesTest, EachLevelTakesItsOwnOriginAndStateTheirPseudoRules)
{
    // The second row is the subtle one: when the author's blue beats the default red, the default
    // level writes no colour at all, rather than writing red for a later level to replace.
    const struct {
        const char* fName;
        const char* fDefault;
        const char* fSheet;
        const char* fMarkup;
        const char* fElement;
        // An origin, or -1 for the pass that serves a pseudo state. That pass ignores origins: the
        // plain default rule for the link gives blue there, although it names no state.
        int32_t fLevel;
        uint32_t fPseudo;
        uint32_t fColor;
    } cases[] = {
        {"author level", "p { color: red }", "p { color: blue }", "<p>t</p>", "p", TOVA_CSS_ORIGIN_AUTHOR, 0, kBlue},
        {"default beaten by author", "p { color: red }", "p { color: blue }", "<p>t</p>", "p", TOVA_CSS_ORIGIN_DEFAULT,
         0, kNone},
        {"default level", "p { color: red }", "", "<p>t</p>", "p", TOVA_CSS_ORIGIN_DEFAULT, 0, kRed},
        {"default rule outside author level", "p { color: red }", "", "<p>t</p>", "p", TOVA_CSS_ORIGIN_AUTHOR, 0, kNone},
        {"user level has none", "p { color: red }", "", "<p>t</p>", "p", TOVA_CSS_ORIGIN_USER, 0, kNone},
        {"id over type", "", "p { color: red } #x { color: blue }", "<p id=x>t</p>", "p", TOVA_CSS_ORIGIN_AUTHOR, 0,
         kBlue},
        {"child combinator", "", "div > p { color: red }", "<div><span><p>t</p></span></div>", "p",
         TOVA_CSS_ORIGIN_AUTHOR, 0, kNone},
        {"descendant", "", "div p { color: red }", "<div><span><p>t</p></span></div>", "p", TOVA_CSS_ORIGIN_AUTHOR, 0,
         kRed},
        {"style attribute", "", "#x { color: blue }", "<p id=x style=\"color: green\">t</p>", "p",
         TOVA_CSS_ORIGIN_AUTHOR, 0, kGreen},
        {"hover outside its state", "", "a:hover { color: red }", "<a>t</a>", "a", TOVA_CSS_ORIGIN_AUTHOR, 0, kNone},
        {"hover in its state", "", "a:hover { color: red }", "<a>t</a>", "a", -1, kHover, kRed},
        {"state level takes every origin", "a { color: blue }", "", "<a>t</a>", "a", -1, kHover, kBlue},
        {"no rule", "", "b { color: red }", "<p>t</p>", "p", TOVA_CSS_ORIGIN_AUTHOR, 0, kNone},
    };
    for (const auto& c : cases) {
        Fresh();
        fTree = std::make_unique<TestTree>();
        // Page starts the same store object again for the next row, so the previous one must end
        // first. Clearing the flag keeps TearDown from ending it twice if Page stops early.
        if (fStoreUp) TElementStyleStore_Finalize(&fStore);
        fStoreUp = false;
        Page(c.fDefault, c.fSheet, c.fMarkup);
        EXPECT_EQ(ColorIn(Applied(fTree->Nth(c.fElement), c.fLevel, c.fPseudo)), c.fColor) << c.fName;
    }
}

TEST_F(DepotRulesTest, StyleAttributeURLsResolveAgainstTheDocumentBase)
{
    // Two elements carry the same attribute because a matched rule set stays in its element. The
    // second has not been matched when the base goes away, so its URL is resolved afresh.
    Page("", "", "<p style=\"background-image: url(i.png)\">t</p><b style=\"background-image: url(i.png)\">u</b>");
    ShowContent("http://p.example/dir/page.html");
    DocumentBase("http://b.example/base/");
    EXPECT_EQ(BackgroundImage(fTree->Nth("p")), "http://b.example/base/i.png");
    TFixedString_Delete(fNetDoc->fBaseURL);
    // TearDown deletes a base that is not nil, so the deleted handle must not stay here.
    fNetDoc->fBaseURL = tova_handle_nil;
    // Without a base the content's URL serves: page.html is dropped from it and i.png takes its
    // place under /dir/.
    EXPECT_EQ(BackgroundImage(fTree->Nth("b")), "http://p.example/dir/i.png");
    EXPECT_EQ(TPageDepot_DocumentBaseURL(fDepot.get()), TBrowserPane_ContentURL(fPane.get()));
}

// The older handsets resolve style look-ups against the pane's main
// content, whatever base the document names.
TEST_F(DepotRulesTest, OlderHandsetsResolveStyleURLsAgainstThePanesContent)
{
    TPageDepotClass cls{};
    // Base and content are both set below and differ in host, so the result shows which of them
    // this switch selects.
    cls.fStyleBaseFromPane = tova_true;
    fDepot->fClass = &cls;
    Page("", "", "<p style=\"background-image: url(i.png)\">t</p>");
    ShowContent("http://p.example/dir/page.html");
    DocumentBase("http://b.example/base/");
    EXPECT_EQ(BackgroundImage(fTree->Nth("p")), "http://p.example/dir/i.png");
    // The class is a local of this test, while the depot lives on into TearDown.
    fDepot->fClass = nullptr;
}

TEST_F(DepotRulesTest, TheRuleSetIsMatchedOnceAndKeptInTheElement)
{
    Page("", "p { color: red }", "<p>t</p><p>u</p><b>v</b>");
    const tova_pix p = fTree->Nth("p"), second = fTree->Nth("p", 1), b = fTree->Nth("b");
    EXPECT_EQ(Kept(p), 0u);
    EXPECT_EQ(ColorIn(Applied(p, TOVA_CSS_ORIGIN_AUTHOR)), kRed);
    const tova_pix kept = Kept(p);
    EXPECT_NE(kept, 0u);
    tova_pix matched = tova_pix_nil;
    // The second paragraph has not been looked at before, yet its match yields the very number
    // kept in the first.
    EXPECT_TRUE(TPageDepot_MatchStyleRules(fDepot.get(), &fTree->fOutline, second, 0, &matched));
    EXPECT_EQ(matched, kept);  // equal rules share one set
    // A match without rules also overwrites the result, here from the first paragraph's set to 0.
    EXPECT_FALSE(TPageDepot_MatchStyleRules(fDepot.get(), &fTree->fOutline, b, 0, &matched));
    EXPECT_EQ(matched, 0u);
    TCSSLookUpReader lookup;
    // A lookup that finds nothing still leaves a usable reader: it yields null at once and is
    // ended like a successful one.
    EXPECT_FALSE(TPageDepot_BeginRuleLookup(fDepot.get(), &fTree->fOutline, b, 0, &lookup));
    EXPECT_EQ(TCSSLookUpReader_NextValue(&lookup, tova_false, -1), nullptr);
    TPageDepot_EndRuleLookup(fDepot.get(), &lookup);
    // A text item and a depot without sheets have no rules.
    const tova_pix text = TTree_FirstChild(&fTree->fOutline.fTree, p);
    EXPECT_FALSE(TPageDepot_BeginRuleLookup(fDepot.get(), &fTree->fOutline, text, 0, &lookup));
    TPageDepot_EndRuleLookup(fDepot.get(), &lookup);
    // Without a parser even the set already kept in the first paragraph is not applied.
    fDepot->fCSSParser = nullptr;
    EXPECT_FALSE(TPageDepot_MatchStyleRules(fDepot.get(), &fTree->fOutline, second, 0, &matched));
    EXPECT_TRUE(Applied(p, TOVA_CSS_ORIGIN_AUTHOR).empty());
}

TEST_F(DepotRulesTest, ShorthandsLeaveOnlyTheirLonghands)
{
    Page("", "p { margin: 3px; quotes: none; font: bold 12px serif }", "<p>t</p>");
    const Tuples t = Applied(fTree->Nth("p"), TOVA_CSS_ORIGIN_AUTHOR);
    EXPECT_EQ(t.count(TOVA_STYLE_NAME_ANON), 0u);
    // The ASSERT guards the next line, where at() would throw on a missing entry. The single
    // margin value of 3px must arrive as 3 in the top longhand.
    ASSERT_EQ(t.count(TOVA_STYLE_NAME_MARGIN_TOP), 1u);
    EXPECT_EQ(t.at(TOVA_STYLE_NAME_MARGIN_TOP).uObject.fInteger, 3);
    ASSERT_EQ(t.count(TOVA_STYLE_NAME_FONT_WEIGHT), 1u);
}

TEST_F(DepotRulesTest, NoMemoryLeavesTheElementWithoutRules)
{
    Page("", "p { color: red } #x { color: blue }", "<p id=x>t</p>");
    const tova_pix p = fTree->Nth("p");
    Tova2FailEachAllocation(
        [&] {
            tova_pix rules = tova_pix_nil;
            return TPageDepot_MatchStyleRules(fDepot.get(), &fTree->fOutline, p, 0, &rules) != 0;
        },
        [&] { EXPECT_EQ(Kept(p), 0u); });
    // With memory back, both rules are found again and the id rule wins over the type rule.
    EXPECT_EQ(ColorIn(Applied(p, TOVA_CSS_ORIGIN_AUTHOR)), kBlue);
}

}  // namespace
}  // namespace tova2::css_test
