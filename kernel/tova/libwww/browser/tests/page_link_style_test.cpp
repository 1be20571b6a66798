// A style link whose rel, media, type or href a script changes after the page
// was made: the page's sheet list and the depot's page styles follow, and
// the made page shows what a fresh make of the changed link shows.
#include <chrono>
#include <functional>
#include <thread>

#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/depot/tova_depot_style.h"

namespace {

// A page whose link takes the green sheet, and a blue one to change it to.
TovaTestPageServer::Pages TwoSheetPages()
{
    return {{"/a.css", "p { color: #00ff00 }"},
            {"/b.css", "p { color: #0000ff }"},
            {"/p", "<html><head><link rel=stylesheet href=a.css></head><body text=#010101><p>p</p></body></html>"}};
}

class LinkStyleChangeTest : public BrowserPageTest {
public:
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
    THTMLPageMaker* Maker() { return &fRoot->fParts->fPageMaker; }
    tova_pix ById(const char* id)
    {
        TPageOutline* outline = &Doc()->fOutline;
        const tova_pix root = TPageOutline_Root(outline);
        for (tova_pix at = root; at != tova_pix_nil; at = THTMLPageMaker_NextInDocument(&outline->fTree, at, root)) {
            int32_t offset = 0, length = 0;
            if (TPageOutline_ItemTypeID(outline, at) != TOVA_OUTLINE_TYPEID_ELEMENT ||
                !TPageOutline_GetAttribute(outline, at, "id", 2, -1, &offset, &length) || offset < 0)
                continue;
            const bool same = size_t(length) == strlen(id) &&
                              memcmp(TPageOutline_LockContent(outline) + offset, id, size_t(length)) == 0;
            TPageOutline_UnlockContent(outline);
            if (same) return at;
        }
        return tova_pix_nil;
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
    PageServer server(TwoSheetPages());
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

// A style link that leaves or moves in the document is made where it stands:
// its sheet goes out of the page or stays in it, and the page is restyled
// with the sheets then in it.
TEST_F(LinkStyleChangeTest, ALinkLeavingOrMovingIsMadeWhereItStands)
{
    PageServer server({{"/a.css", "p { color: #00ff00 }"},
                       {"/head", "<html><head><link id=l rel=stylesheet href=a.css></head><body text=#010101>"
                                 "<div id=d>d</div><p>p</p></body></html>"},
                       {"/body", "<html><head></head><body text=#010101><div id=d><link id=l rel=stylesheet "
                                 "href=a.css></div><p>p</p></body></html>"}});
    auto remove = [](LinkStyleChangeTest* t) {
        const tova_pix l = t->ById("l");
        return TNetDoc_RemoveNodes(t->Doc(), TTree_Parent(&t->Doc()->fOutline.fTree, l), l, l, 0);
    };
    auto into_body = [](LinkStyleChangeTest* t) {
        const tova_pix l = t->ById("l");
        return TNetDoc_InsertNodes(t->Doc(), t->ById("d"), tova_pix_nil, l, l, 0);
    };
    auto into_head = [](LinkStyleChangeTest* t) {
        const tova_pix l = t->ById("l");
        return TNetDoc_InsertNodes(t->Doc(), TPageOutline_HeadElement(&t->Doc()->fOutline), tova_pix_nil, l, l, 0);
    };
    struct Case {
        const char* fName;
        const char* fPage;
        std::function<int32_t(LinkStyleChangeTest*)> fChange;
        uint32_t fColour;
    } const cases[] = {
        {"the link removed from the head", "/head", remove, 0x010101},
        {"the link moved into the body", "/head", into_body, 0x00FF00},
        {"the link removed from the body", "/body", remove, 0x010101},
        {"the link moved into the head", "/body", into_head, 0x00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(ShowPage(server, c.fPage, 2));
        ASSERT_EQ(ShownColour(0x00FF00), 0x00FF00u);
        const uint32_t in_place = Maker()->fInPlaceChanges;
        ASSERT_EQ(c.fChange(this), 0);
        EXPECT_EQ(ShownColour(c.fColour), c.fColour);
        EXPECT_EQ(Maker()->fInPlaceChanges, in_place + 1) << "made where it stands";
    }
}

// A new href that finds no memory for its sheet leaves the link with the
// sheet it had, wherever the allocation fails.
TEST_F(LinkStyleChangeTest, WithoutMemoryForItsNewSheetALinkKeepsItsOld)
{
    PageServer server(TwoSheetPages());
    ASSERT_TRUE(ShowPage(server, "/p", 2));
    ASSERT_EQ(ShownColour(0x00FF00), 0x00FF00u);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    bool failed = true;
    for (int n = 1; failed && n < 400; ++n) {
        SCOPED_TRACE(n);
        TovaFailAllocationAt(n);
        (void)Set("href", "b.css");
        failed = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        const tova_pix style = TPageDepot_FindElementStyle(depot, Link());
        ASSERT_NE(style, tova_pix_nil) << "the link has a sheet";
        ASSERT_TRUE(TTree_Parent(&depot->fTree, style) == depot->fPageStyleRoot) << "in the page's order";
        if (failed) {
            ASSERT_EQ(Set("href", "a.css"), 0);
        }
    }
    EXPECT_FALSE(failed) << "the change went through once memory sufficed";
    EXPECT_EQ(ShownColour(0x0000FF), 0x0000FFu);
}

// A style link that joins the document after the page was made is made
// where it stands and brings its sheet, read from the network, into the page.
TEST_F(LinkStyleChangeTest, ALinkJoiningTheDocumentBringsItsSheet)
{
    PageServer server({{"/a.css", "p { color: #00ff00 }"},
                       {"/b.css", "p { color: #0000ff }"},
                       {"/p", "<html><head><link rel=stylesheet href=a.css></head><body text=#010101>"
                              "<div id=d>d</div><p>p</p></body></html>"}});
    struct Case {
        const char* fName;
        std::function<int32_t(LinkStyleChangeTest*)> fChange;
    } const cases[] = {
        {"made by the document's calls and put into the head",
         [](LinkStyleChangeTest* t) {
             tova_pix link = tova_pix_nil;
             if (TNetDoc_CreateElement(t->Doc(), "link", 4, 0, &link) != 0) return int32_t(TOVA_E_GENERIC);
             for (const auto& [name, value] : {std::pair{"rel", "stylesheet"}, std::pair{"href", "b.css"}})
                 if (TNetDoc_SetAttribute(t->Doc(), link, nullptr, 0, nullptr, 0, name, int32_t(strlen(name)), value,
                                          int32_t(strlen(value)), 0) != 0)
                     return int32_t(TOVA_E_GENERIC);
             return TNetDoc_InsertNodes(t->Doc(), TPageOutline_HeadElement(&t->Doc()->fOutline), tova_pix_nil, link,
                                        link, 0);
         }},
        {"parsed into the body",
         [](LinkStyleChangeTest* t) {
             const char* markup = "<link rel=stylesheet href=b.css>";
             const int32_t parsed = TNetDoc_ParseRange(t->Doc(), t->ById("d"), markup, int32_t(strlen(markup)),
                                                       TOVA_NETDOC_RANGE_AFTER, 0, tova_pix_nil, nullptr);
             return parsed == TOVA_E_WOULDBLOCK ? 0 : parsed;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(ShowPage(server, "/p", 2));
        ASSERT_EQ(ShownColour(0x00FF00), 0x00FF00u);
        const size_t requests = server.Requests().size();
        const uint32_t in_place = Maker()->fInPlaceChanges;
        ASSERT_EQ(c.fChange(this), 0);
        EXPECT_EQ(ShownColour(0x0000FF), 0x0000FFu);
        EXPECT_EQ(server.Requests().size(), requests + 1) << "the new sheet is read";
        EXPECT_EQ(Maker()->fInPlaceChanges, in_place + 1) << "made where it stands";
    }
}

}  // namespace
