// The depot's style-sheet chain: imports found in a sheet's text, the wait
// for every sheet of the tree, the parse with imported sheets first, cycles,
// the page's own URL, the settings that turn sheets off, and no memory.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_depot_style.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/css/tova_cssparser.h"

using namespace browser_pane_test;

namespace {

constexpr const char* kPage = "http://p.example/dir/page.html";

// Global because the progress callback that fills it captures nothing. It outlives a single test,
// so SetUp empties it.
std::vector<std::string> gParsed;  // the texts the dictionary parsed, in order

// A test drives the chain by repeating one and the same Style or Link call. TOVA_E_WOULDBLOCK
// means the chain is still open and the call must come again with the same argument; TOVA_E_OK
// means its texts have been parsed and the chain is gone. Sheet() supplies contents by hand and
// decides whether they count as loaded, and gParsed shows the order of parsing.
class DepotStyleTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        gParsed.clear();
        fDepot = &fRoot->fPageDepot;
        const TFixedString url = FixedString_NewCS(kPage);
        fRoot->fContent = TBrowserContent_NewForURL(nullptr, url, TOVA_MIME_TEXT_HTML, TOVA_CONTENT_NOT_COUNTED);
        TFixedString_Delete(url);
        // This handle is taken from the root's content and is not deleted here. A test that
        // replaces the content has to read it again.
        fPageURL = TBrowserPane_ContentURL(fRoot);
        ASSERT_TRUE(TPageDepot_Setup(fDepot, tova_false));
        TCSSParserSettings_Initialize(&fSettings, 0x80, TCSSParser_LookupProperty);
        // Stage 1 hands over the span of a text, so each parsed text adds one entry to gParsed.
        // The characters are copied by length, which keeps the log independent of the sheet's
        // memory once the parse is over.
        fSettings.fProgressProc = [](TCSSParser*, int32_t stage, const void* a, const void*) {
            if (stage == 1) {
                const auto* span = static_cast<const TCSSSpan*>(a);
                gParsed.emplace_back(span->fText, size_t(span->fLength));
            }
        };
        ASSERT_TRUE(TCSSParser_Initialize(&fCSS, &fSettings, &fOwner));
        fDepot->fCSSParser = &fCSS;
    }
    void TearDown() override
    {
        // The depot goes first, while the page content and the parser it points to still exist.
        // The parser is tidied before the settings it was initialized with, and the base class
        // comes last because fRoot is still used up to that point.
        TPageDepot_Tidy(fDepot, tova_false);
        TContent_Release(fRoot->fContent);
        // Cleared so that the base teardown does not meet a content that has already been
        // released.
        fRoot->fContent = nullptr;
        TCSSParser_Tidy(&fCSS);
        TCSSParserSettings_Finalize(&fSettings);
        PaneTest::TearDown();
    }
    // A sheet of the page's directory, requested ahead so that the depot
    // shares its inclusion when the chain asks for it.
    TContent* Sheet(const char* name, const std::string& text, bool done = true)
    {
        const std::string url_text = fSheetDirectory + name;
        const TFixedString url = FixedString_NewCS(url_text.c_str());
        tova_pix pix = tova_pix_nil;
        EXPECT_EQ(TPageDepot_RequestStyleSheet(fDepot, url, &pix), TOVA_E_OK);
        TFixedString_Delete(url);
        TPageInclusion incl{};
        // The inclusion is copied out of the depot's tree; its content pointer leads to the
        // content the chain will find later under the same URL.
        EXPECT_TRUE(TPageDepot_ReadInclusion(fDepot, pix, &incl));
        TContent* content = incl.fContent;
        TContentCoreSpec* core = content->fSpec->fCore;
        // A body already held by the content is freed before it is replaced, otherwise its handle
        // would be lost.
        if (core->fBody)
            tova2::tova_std_vhandle_free(core->fBody);
        // The block is one byte longer than the text, but fCurrentLength counts the text alone, so
        // an empty sheet still has a body.
        core->fBody = tova2::tova_std_vhandle_alloc(int32_t(text.size()) + 1);
        std::memcpy(tova2::tova_std_vhandle_lock(core->fBody), text.data(), text.size());
        tova2::tova_std_vhandle_unlock(core->fBody);
        core->fCurrentLength = int32_t(text.size());
        // With done false the sheet stays pending and holds its chain at TOVA_E_WOULDBLOCK until a
        // test sets the flag.
        TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, done ? 1 : 0);
        fLast = content;
        return content;
    }
    // Relative imports in the text resolve against fPageURL. The whole text goes in on each call,
    // also when the call merely continues an open chain.
    int32_t Style(const std::string& text) { return TPageDepot_ApplyStyleText(fDepot, text.data(), int32_t(text.size()), fPageURL); }
    int32_t Link(const char* text)
    {
        const TFixedString url = FixedString_NewCS(text);
        const int32_t result = TPageDepot_ApplyLinkedSheet(fDepot, url);
        TFixedString_Delete(url);
        return result;
    }
    // The URLs of the chain root's children.
    std::vector<std::string> Imports()
    {
        std::vector<std::string> urls;
        if (!fDepot->fStyleSheetChain)
            return urls;
        // The walk covers one level: an import found inside an imported sheet is not listed. With
        // no chain open the list is empty, which looks the same as a chain without imports.
        for (tova_pix at = TTree_FirstChild(&fDepot->fTree, fDepot->fStyleSheetChain); at;
             at = TTree_Next(&fDepot->fTree, at)) {
            TPageSheetRecord record{};
            // The record is copied while the item is locked and the lock is given back at once, so
            // nothing is formatted under it.
            std::memcpy(&record, TTree_LockItem(&fDepot->fTree, at), sizeof record);
            TTree_UnlockItem(&fDepot->fTree, at);
            char text[160] = {};
            tova_format_fixed_string(text, record.fURL);
            urls.emplace_back(text);
        }
        return urls;
    }
    TPageDepot* fDepot = nullptr;
    TFixedString fPageURL{};
    // Settings, owner and parser are members because the parser is initialized with pointers to
    // the other two, and the depot keeps a pointer to the parser.
    TCSSParserSettings fSettings{};
    TCSSParserOwner fOwner{};
    TCSSParser fCSS{};
    TContent* fLast = nullptr;
    // Sheet() puts this in front of the name. It must match the page's directory, or the chain
    // asks for a different URL than the one prepared.
    std::string fSheetDirectory = "http://p.example/dir/";
};

TEST_F(DepotStyleTest, ImportsAreFoundAsTheTextWritesThem)
{
    const std::string a = "http://p.example/dir/a.css", b = "http://p.example/dir/b.css";
    // The keyword matches in either case and a medium after the URL does no harm. An unterminated
    // string or url( yields nothing, while a malformed rule such as "@importurl(a.css);" is
    // skipped and the scan goes on to 'b.css'.
    const struct {
        const char* text;
        std::vector<std::string> imports;
    } cases[] = {
        {"@import \"a.css\";", {a}},
        {"@IMPORT url( 'a.css' ) screen;", {a}},
        {"@Import\n\turl(a.css);@import 'b.css';", {a, b}},
        {"@import url(  a.css  );", {a}},
        {"@importurl(a.css); @import 'b.css';", {b}},
        {"@import foo; @import 'b.css';", {b}},
        {"@import url(a.css", {}},
        {"@import \"a.css", {}},
        {"@import    ", {}},
        {"@import", {}},
        {"p { color: red }", {}},
        {"@import '../dir/a.css'; @import url(\"/dir/b.css\");", {a, b}},
        {"@import 'http://p.example/dir/page.html'; @import 'b.css';", {b}},  // the page itself
    };
    for (const auto& c : cases) {
        // The first call blocks even for "p { color: red }", which imports nothing: it collects
        // the imports and leaves the parse to a later call.
        EXPECT_EQ(Style(c.text), TOVA_E_WOULDBLOCK) << c.text;
        EXPECT_EQ(Imports(), c.imports) << c.text;
        EXPECT_NE(fDepot->fFlag & TOVA_DEPOT_LOADS_STYLESHEET, 0u);
        // No case runs to its end, so the open chain is dropped here. Otherwise the next Style
        // call would step this chain instead of starting its own.
        TPageDepot_TidySheetChain(fDepot);
    }
}

TEST_F(DepotStyleTest, ImportedSheetsParseBeforeTheirImporters)
{
    // Both sheets are loaded beforehand, so the one TOVA_E_WOULDBLOCK comes from the chain's first
    // step and not from a pending load. The second call reads a.css, finds b.css in it, and still
    // finishes: B{}, then a.css, then the element's own text.
    Sheet("a.css", "@import url(b.css); A{}");
    Sheet("b.css", "B{}");
    const std::string style = "@import 'a.css'; S{}";
    EXPECT_EQ(Style(style), TOVA_E_WOULDBLOCK);
    EXPECT_TRUE(gParsed.empty());
    EXPECT_EQ(Style(style), TOVA_E_OK);
    EXPECT_EQ(gParsed, (std::vector<std::string>{"B{}", "@import url(b.css); A{}", style}));
    EXPECT_EQ(fDepot->fStyleSheetChain, tova_pix_nil);
}

// A sheet's text is in the set its content names, else in the page's.
TEST_F(DepotStyleTest, ASheetIsReadInTheSetItsContentNames)
{
    Sheet("a.css", "A{}")->fCharset = TOVA_CHARSET_UTF_8;
    Sheet("b.css", "B{}")->fCharset = TOVA_CHARSET_US_ASCII;  // set id 0
    Sheet("c.css", "C{}");
    Sheet("d.css", "D{}", false);  // keeps the chain and its records
    const std::string style = "@import 'a.css'; @import 'b.css'; @import 'c.css'; @import 'd.css'; S{}";
    // The first call records the four imports. The second reads a, b and c and stops at the
    // pending d.css, which leaves the records in place to be looked at.
    EXPECT_EQ(Style(style), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(Style(style), TOVA_E_WOULDBLOCK);
    std::vector<int32_t> sets;  // of the sheets read so far
    for (tova_pix at = TTree_FirstChild(&fDepot->fTree, fDepot->fStyleSheetChain); at;
         at = TTree_Next(&fDepot->fTree, at)) {
        TPageSheetRecord record{};
        std::memcpy(&record, TTree_LockItem(&fDepot->fTree, at), sizeof record);
        TTree_UnlockItem(&fDepot->fTree, at);
        // A record has a text once its sheet was read, so d.css adds no entry and three sets
        // remain.
        if (record.fText)
            sets.push_back(record.fCharSet);
    }
    // If the page's set were also id 0, the entry for b.css could not be told from the fallback,
    // and a named set 0 mistaken for "none" would go unnoticed.
    ASSERT_NE(TPageDepot_URLCharSet(fDepot), TOVA_CHARSET_US_ASCII);
    EXPECT_EQ(sets, (std::vector<int32_t>{TOVA_CHARSET_UTF_8, TOVA_CHARSET_US_ASCII, TPageDepot_URLCharSet(fDepot)}));
}

TEST_F(DepotStyleTest, TheChainWaitsForEverySheetOfTheTree)
{
    Sheet("a.css", "@import 'b.css'; @import 'c.css'; A{}");
    TContent* b = Sheet("b.css", "B{}", false);
    Sheet("c.css", "C{}");
    // However often the call is repeated, the pending b.css holds back the whole tree: c.css is
    // loaded, yet it is not parsed either. Once b is done, one call parses b, c and then a, with
    // siblings in the order of their imports.
    EXPECT_EQ(Link("http://p.example/dir/a.css"), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(Link("http://p.example/dir/a.css"), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(Link("http://p.example/dir/a.css"), TOVA_E_WOULDBLOCK);
    EXPECT_TRUE(gParsed.empty());
    TContentSpec_ChangeFlag(b->fSpec, TOVA_SPEC_DONE, 1);
    EXPECT_EQ(Link("http://p.example/dir/a.css"), TOVA_E_OK);
    EXPECT_EQ(gParsed, (std::vector<std::string>{"B{}", "C{}", "@import 'b.css'; @import 'c.css'; A{}"}));
    // A STYLE applied while a chain is open steps that chain first.
    gParsed.clear();
    Sheet("d.css", "D{}", false);
    EXPECT_EQ(Link("http://p.example/dir/d.css"), TOVA_E_WOULDBLOCK);
    // The text S{} imports nothing, but the linked d.css is still pending, so the call blocks on
    // that older chain. After d.css is done a single call parses D{} and then S{}.
    EXPECT_EQ(Style("S{}"), TOVA_E_WOULDBLOCK);
    TContentSpec_ChangeFlag(fLast->fSpec, TOVA_SPEC_DONE, 1);
    EXPECT_EQ(Style("S{}"), TOVA_E_OK);
    EXPECT_EQ(gParsed, (std::vector<std::string>{"D{}", "S{}"}));
}

TEST_F(DepotStyleTest, AnImportCycleLoadsEachSheetOnceMoreAtMost)
{
    Sheet("a.css", "@import 'b.css'; A{}");
    Sheet("b.css", "@import 'a.css'; B{}");
    // a.css imports b.css, which imports a.css again. That inner a.css is parsed but its import is
    // not followed, so the order is a, b, a. A sheet that imports itself is likewise parsed twice
    // and no more.
    EXPECT_EQ(Link("http://p.example/dir/a.css"), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(Link("http://p.example/dir/a.css"), TOVA_E_OK);
    EXPECT_EQ(gParsed, (std::vector<std::string>{"@import 'b.css'; A{}", "@import 'a.css'; B{}", "@import 'b.css'; A{}"}));
    // A sheet importing itself.
    gParsed.clear();
    Sheet("s.css", "@import 's.css'; S{}");
    EXPECT_EQ(Link("http://p.example/dir/s.css"), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(Link("http://p.example/dir/s.css"), TOVA_E_OK);
    EXPECT_EQ(gParsed, (std::vector<std::string>{"@import 's.css'; S{}", "@import 's.css'; S{}"}));
}

TEST_F(DepotStyleTest, ThePagesOwnURLIsNothingToLoad)
{
    EXPECT_EQ(Link(kPage), TOVA_E_OK);
    EXPECT_EQ(fDepot->fStyleSheetChain, tova_pix_nil);
    // Starts at 1 so that the check for nil below proves the refused request wrote the result. A
    // nil URL is refused in the same way.
    tova_pix inclusion = 1;
    const TFixedString url = FixedString_NewCS(kPage);
    EXPECT_EQ(TPageDepot_RequestStyleSheet(fDepot, url, &inclusion), TOVA_E_INVAL);
    TFixedString_Delete(url);
    EXPECT_EQ(inclusion, tova_pix_nil);
    EXPECT_EQ(TPageDepot_RequestStyleSheet(fDepot, tova_handle_nil, &inclusion), TOVA_E_INVAL);
    EXPECT_TRUE(gParsed.empty());
}

TEST_F(DepotStyleTest, AnHTTPSheetOfAnHTTPSPageIsSkipped)
{
    // The page content is replaced, so what was derived from it must follow: the page URL is read
    // anew and the sheet directory becomes https, or Sheet() would prepare a URL the import does
    // not resolve to.
    TContent_Release(fRoot->fContent);
    const TFixedString page = FixedString_NewCS("https://p.example/dir/page.html");
    fRoot->fContent = TBrowserContent_NewForURL(nullptr, page, TOVA_MIME_TEXT_HTML, TOVA_CONTENT_NOT_COUNTED);
    TFixedString_Delete(page);
    fPageURL = TBrowserPane_ContentURL(fRoot);
    fSheetDirectory = "https://p.example/dir/";
    Sheet("b.css", "B{}");
    const std::string style = "@import 'http://q.example/x.css'; @import 'b.css'; S{}";
    EXPECT_EQ(Style(style), TOVA_E_WOULDBLOCK);
    // The http import leaves no record at all, so it cannot hold up the chain, and the next call
    // parses b.css and the element.
    EXPECT_EQ(Imports(), (std::vector<std::string>{"https://p.example/dir/b.css"}));
    EXPECT_EQ(Style(style), TOVA_E_OK);
    EXPECT_EQ(gParsed, (std::vector<std::string>{"B{}", style}));
}

TEST_F(DepotStyleTest, SettingsTurnLinkedSheetsImportsAndStyleElementsOff)
{
    Sheet("a.css", "A{}");
    // Each assignment replaces the word, so one setting is tested at a time. A linked sheet that
    // is turned off returns TOVA_E_OK at once and opens no chain, while imports of a STYLE element
    // still work.
    fRoot->fSettings.fFlagB = TOVA_SETTINGS_NO_LINKED_SHEETS;
    EXPECT_EQ(Link("http://p.example/dir/a.css"), TOVA_E_OK);
    EXPECT_EQ(fDepot->fStyleSheetChain, tova_pix_nil);
    EXPECT_NE(fDepot->fFlag & TOVA_DEPOT_LOADS_STYLESHEET, 0u);
    EXPECT_EQ(Style("@import 'a.css'; S{}"), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(Imports(), (std::vector<std::string>{"http://p.example/dir/a.css"}));
    TPageDepot_TidySheetChain(fDepot);
    fRoot->fSettings.fFlagB = TOVA_SETTINGS_NO_IMPORTS;
    // With imports off the chain is still opened and still needs its second call; it just has no
    // children.
    EXPECT_EQ(Style("@import 'a.css'; S{}"), TOVA_E_WOULDBLOCK);
    EXPECT_TRUE(Imports().empty());
    EXPECT_EQ(Style("@import 'a.css'; S{}"), TOVA_E_OK);
    EXPECT_EQ(gParsed, (std::vector<std::string>{"@import 'a.css'; S{}"}));
    fRoot->fSettings.fFlagB = TOVA_SETTINGS_NO_STYLE_ELEMENTS;
    EXPECT_EQ(Style("T{}"), TOVA_E_OK);
    EXPECT_EQ(fDepot->fStyleSheetChain, tova_pix_nil);
    // The count stays at 1, the text parsed under the previous setting: a disabled STYLE element
    // reports TOVA_E_OK without being parsed.
    EXPECT_EQ(gParsed.size(), 1u);
}

TEST_F(DepotStyleTest, MediaMatchWhenTheyShareABitOrEitherIsAll)
{
    TCSSParserSettings_SetMediaTypes(&fSettings, 0x80);
    // Against the parser's 0x80, the mask 0x81 shares a bit and 0x1 stands for all media. 0x40
    // shares nothing, and 0 names no medium and never matches here.
    EXPECT_TRUE(TPageDepot_MediaMatches(fDepot, 0x81));
    EXPECT_TRUE(TPageDepot_MediaMatches(fDepot, 0x1));
    EXPECT_FALSE(TPageDepot_MediaMatches(fDepot, 0x40));
    EXPECT_FALSE(TPageDepot_MediaMatches(fDepot, 0));
    TCSSParserSettings_SetMediaTypes(&fSettings, 0x1);
    EXPECT_TRUE(TPageDepot_MediaMatches(fDepot, 0x40));
    // Without a dictionary any named medium applies.
    fDepot->fCSSParser = nullptr;
    EXPECT_TRUE(TPageDepot_MediaMatches(fDepot, 0x40));
    EXPECT_FALSE(TPageDepot_MediaMatches(fDepot, 0));
}

TEST_F(DepotStyleTest, NoMemoryEndsTheChainWithoutLeaks)
{
    Sheet("a.css", "@import url(b.css); A{}");
    Sheet("b.css", "B{}");
    const std::string style = "@import 'a.css'; S{}";
    // The sheets are prepared before this point, so the failures strike the chain's own work. The
    // first closure reports success when Style gets through in at most two calls; the second
    // checks after a failure that no half-built chain is left.
    const int failed = Tova2FailEachAllocation(
        [&] {
            // An attempt that failed late may already have logged texts.
            gParsed.clear();
            int32_t result = Style(style);
            if (result == TOVA_E_WOULDBLOCK)
                result = Style(style);
            return result == TOVA_E_OK;
        },
        [&] { EXPECT_EQ(fDepot->fStyleSheetChain, tova_pix_nil); });
    EXPECT_GT(failed, 2);
}

}  // namespace
