// A style link whose rel, media, type or href a script changes after the page
// was made: the page's sheet list and the depot's page styles follow, and
// the made page shows what a fresh make of the changed link shows.
#include <chrono>
#include <thread>

#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/depot/tova_depot_style.h"

namespace {

class LinkStyleChangeTest : public BrowserPageTest {
protected:
    void SetUp() override
    {
        BrowserPageTest::SetUp();
        ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    }
    TNetDoc* Doc() { return TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent; }
    // The page's link element (it makes no box, so it is found in the document).
    tova_pix Link()
    {
        TPageOutline* outline = &Doc()->fOutline;
        const tova_pix root = TPageOutline_Root(outline);
        for (tova_pix at = root; at != tova_pix_nil; at = THTMLPageMaker_NextInDocument(&outline->fTree, at, root))
            if (TPageOutline_ItemTypeID(outline, at) == TOVA_OUTLINE_TYPEID_ELEMENT &&
                TPageOutline_HTMLToken(outline, at) == TOVA_HTML_TAG_LINK)
                return at;
        return tova_pix_nil;
    }
    int32_t Set(const char* name, const char* value)
    {
        return TNetDoc_SetAttribute(Doc(), Link(), nullptr, 0, nullptr, 0, name, int32_t(strlen(name)), value,
                                    int32_t(strlen(value)), 0);
    }
    uint32_t ShownColour(uint32_t wanted)
    {
        auto colour = [&] {
            const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
            return p.size() == 1 ? ColorOf(p[0]) : 0u;
        };
        for (int i = 0; i < 500 && colour() != wanted; ++i) {
            RunBrowser();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return colour();
    }
    // The sheet-list records of the link, and the URLs they name.
    std::vector<std::string> SheetList()
    {
        std::vector<std::string> out;
        for (const TPageStyleInclusion* i = fRoot->fStyleSheets->fFirst; i; i = i->fNext)
            out.push_back(i->fURL ? i->fURL : "");
        return out;
    }
};

// Each change is made in turn on the same page; after each the paragraph has
// the colour the changed link gives it, and the sheet list names the link's
// sheet only while it is one.
TEST_F(LinkStyleChangeTest, EachChangeOfAStyleLinkShowsWhatTheChangedLinkGives)
{
    PageServer server({{"/a.css", "p { color: #00ff00 }"},
                       {"/b.css", "p { color: #0000ff }"},
                       {"/p", "<html><head><link rel=stylesheet href=a.css></head><body text=#010101><p>p</p></body></html>"}});
    ASSERT_TRUE(ShowPage(server, "/p", 2));
    ASSERT_EQ(ShownColour(0x00FF00), 0x00FF00u);
    const std::string a = server.URL("/a.css"), b = server.URL("/b.css");
    ASSERT_EQ(SheetList(), std::vector<std::string>({a}));
    struct Step {
        const char* fName;
        const char* fValue;
        uint32_t fColour;
        std::vector<std::string> fSheets;
    } const steps[] = {
        {"rel", "help", 0x010101, {}},
        {"rel", "Alternate StyleSheet", 0x010101, {a}},
        {"rel", "stylesheet", 0x00FF00, {a}},
        {"href", "b.css", 0x0000FF, {b}},
        {"media", "print", 0x010101, {b}},
        {"media", "all", 0x0000FF, {b}},
        {"type", "text/html", 0x010101, {}},
        {"type", "text/css", 0x0000FF, {b}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.fName) + "=" + step.fValue);
        ASSERT_EQ(Set(step.fName, step.fValue), 0);
        EXPECT_EQ(ShownColour(step.fColour), step.fColour);
        EXPECT_EQ(SheetList(), step.fSheets);
    }
}

// A change that leaves the sheet as it was keeps the page style it has.
TEST_F(LinkStyleChangeTest, AChangeThatKeepsTheSheetKeepsItsPageStyle)
{
    PageServer server({{"/a.css", "p { color: #00ff00 }"},
                       {"/p", "<html><head><link rel=stylesheet href=a.css></head><body text=#010101><p>p</p></body></html>"}});
    ASSERT_TRUE(ShowPage(server, "/p", 2));
    ASSERT_EQ(ShownColour(0x00FF00), 0x00FF00u);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    const tova_pix style = TPageDepot_FindElementStyle(depot, Link());
    ASSERT_NE(style, tova_pix_nil);
    depot->fStyleFlag &= ~uint32_t(TOVA_DEPOT_STYLE_SHEETS_CHANGED);
    ASSERT_EQ(Set("rel", "STYLESHEET"), 0);
    EXPECT_EQ(TPageDepot_FindElementStyle(depot, Link()), style);
    EXPECT_FALSE(depot->fStyleFlag & TOVA_DEPOT_STYLE_SHEETS_CHANGED);
    EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
