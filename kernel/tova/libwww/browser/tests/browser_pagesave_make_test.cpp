// Saved pages: what the make flags keep of a page (kinds of inclusions, the
// frames, the headers), and what the operator package reads of item 0.
#include <string>
#include <vector>

#include "gif_writer_support.h"
#include "served_page_support.h"
#include "tova/libtova/i18n/tova_charsetlib.h"
#include "tova/libtova/i18n/tova_i18n_guess.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/depot/tova_page_save.h"

namespace {

std::string Str(TString text) { return TakeStringText(text, "<nil>"); }

class PageSaveMakeTest : public ServedPageTest {
protected:
    // The items' URLs (the path after the host) and headers of a make with the flags.
    struct Made {
        int32_t fResult;
        std::vector<std::string> fPaths;
        std::vector<std::string> fHeaders;
    };
    Made Make(TovaTestPageServer& server, uint32_t flags)
    {
        TBrowserPageSaveInfo info;
        TBrowser_InitializePageSaveInfo(&fBrowser, &info);
        Made made{TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, int32_t(flags)), {}, {}};
        const std::string base = server.URL("");
        for (int32_t i = 0; made.fResult == 0 && i < info.fItems; ++i) {
            const std::string url = Text(info.fItem[i].fURL);
            made.fPaths.push_back(url.compare(0, base.size(), base) == 0 ? url.substr(base.size()) : url);
            std::string header;
            if (info.fItem[i].fHeader) {
                TovaLocked<const char, tova_vhandle> text(info.fItem[i].fHeader);
                header.assign(text.get(), size_t(info.fItem[i].fHeaderLength));
            }
            made.fHeaders.push_back(header);
        }
        TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
        return made;
    }
};

TEST_F(PageSaveMakeTest, TheFlagsLeaveOutKindsOfInclusionsAndChooseTheHeaders)
{
    const std::string html =
        "<html><head><link rel=stylesheet href=s.css></head><body><img src=a.gif width=20 height=10></body></html>";
    TovaTestPageServer server({{"/p", html}, {"/a.gif", GifText(20, 10)}, {"/s.css", "p{color:red}"}});
    ASSERT_TRUE(Show(server, "/p"));
    RunUntilRequests(server, 3);
    Run();
    const struct {
        const char* name;
        uint32_t flags;
        std::vector<std::string> paths;
    } rows[] = {
        {"everything", 0, {"/p", "/s.css", "/a.gif"}},
        {"no images", TOVA_PAGESAVE_MAKE_NO_IMAGES, {"/p", "/s.css"}},
        {"no style sheets", TOVA_PAGESAVE_MAKE_NO_STYLES, {"/p", "/a.gif"}},
        {"neither", TOVA_PAGESAVE_MAKE_NO_IMAGES | TOVA_PAGESAVE_MAKE_NO_STYLES, {"/p"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Made made = Make(server, row.flags);
        ASSERT_EQ(made.fResult, 0);
        std::vector<std::string> paths = made.fPaths;
        // The inclusions' order is the depot's; only the page must come first.
        ASSERT_FALSE(paths.empty());
        EXPECT_EQ(paths[0], "/p");
        std::sort(paths.begin() + 1, paths.end());
        std::vector<std::string> expected = row.paths;
        std::sort(expected.begin() + 1, expected.end());
        EXPECT_EQ(paths, expected);
    }

    // A filter of the record's own decides instead, told the make's flags.
    static uint32_t gFlagsSeen = 0;
    gFlagsSeen = 0;
    fBrowser.fPageSaveProcs.fFilterProc = [](TBrowserPageSaveInfo*, TContent*, int32_t flags, tova_bool top) {
        gFlagsSeen = uint32_t(flags);
        return top;
    };
    const Made filtered = Make(server, TOVA_PAGESAVE_MAKE_VALIDATOR_HEADERS);
    fBrowser.fPageSaveProcs.fFilterProc = nullptr;
    EXPECT_EQ(filtered.fPaths, (std::vector<std::string>{"/p"}));
    EXPECT_EQ(gFlagsSeen, uint32_t(TOVA_PAGESAVE_MAKE_VALIDATOR_HEADERS));

    // The headers: the type alone, the status line with the validators' fields, or whole.
    const Made typeOnly = Make(server, TOVA_PAGESAVE_MAKE_NO_IMAGES | TOVA_PAGESAVE_MAKE_NO_STYLES);
    ASSERT_EQ(typeOnly.fHeaders.size(), 1u);
    EXPECT_EQ(typeOnly.fHeaders[0], "Content-Type: text/html\r\n\r\n");
    const Made validators = Make(server, TOVA_PAGESAVE_MAKE_NO_IMAGES | TOVA_PAGESAVE_MAKE_NO_STYLES |
                                             TOVA_PAGESAVE_MAKE_VALIDATOR_HEADERS);
    ASSERT_EQ(validators.fHeaders.size(), 1u);
    EXPECT_EQ(validators.fHeaders[0], "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n");
    const Made whole = Make(server, TOVA_PAGESAVE_MAKE_NO_IMAGES | TOVA_PAGESAVE_MAKE_NO_STYLES |
                                        TOVA_PAGESAVE_MAKE_WHOLE_HEADERS);
    ASSERT_EQ(whole.fHeaders.size(), 1u);
    EXPECT_NE(whole.fHeaders[0].find("Content-Length: "), std::string::npos) << whole.fHeaders[0];
    EXPECT_NE(whole.fHeaders[0].find("Connection: close"), std::string::npos);
    // A page that came without a response header is saved with a one-line one
    // naming its type, however the headers are chosen.
    TContentCoreSpec* core = TContent_Spec(fRoot->fPageContent)->fCoreSpec;
    tova_std_vhandle_free(core->fHeader);
    core->fHeader = tova_vhandle_nil;
    for (const uint32_t flags : {0u, uint32_t(TOVA_PAGESAVE_MAKE_WHOLE_HEADERS)}) {
        const Made bare = Make(server, flags | TOVA_PAGESAVE_MAKE_NO_IMAGES | TOVA_PAGESAVE_MAKE_NO_STYLES);
        ASSERT_EQ(bare.fHeaders.size(), 1u);
        EXPECT_EQ(bare.fHeaders[0], "Content-Type: text/html\r\n") << flags;
    }
}

TEST_F(PageSaveMakeTest, TheFirstItemsURLAndTextAndTheGuessOfItsSet)
{
    // Japanese in EUC-JP without a label.
    std::string html = "<html><body>";
    for (int i = 0; i < 8; ++i)
        html += "\xc6\xfc\xcb\xdc\xb8\xec ";
    html += "</body></html>";
    TovaTestPageServer server({{"/p", html}});
    ASSERT_TRUE(Show(server, "/p"));
    Run();
    // The conversions go through the character-set library.
    ASSERT_TRUE(CharSetLib_Initialize());
    TBrowserPageSaveInfo info;
    TBrowser_InitializePageSaveInfo(&fBrowser, &info);
    EXPECT_EQ(TBrowserPageSaveInfo_FirstURLString(&info), tova_vhandle_nil) << "no items yet";
    EXPECT_EQ(TBrowserPageSaveInfo_FirstContentText(&info, -1), tova_vhandle_nil);
    EXPECT_EQ(TBrowserPageSaveInfo_GuessCharSet(&info, 0, -1), TOVA_CHARSET_GUESS_NONE);
    ASSERT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, 0), 0);
    EXPECT_EQ(Str(TBrowserPageSaveInfo_FirstURLString(&info)), server.URL("/p"));
    EXPECT_EQ(Str(TBrowserPageSaveInfo_FirstContentText(&info, -1)), html) << "-1: the bytes as they are";
    EXPECT_EQ(TBrowserPageSaveInfo_GuessCharSet(&info, 0, TOVA_CHARSET_SHIFT_JIS), TOVA_CHARSET_EUC_JP);
    EXPECT_EQ(TBrowserPageSaveInfo_GuessCharSet(&info, 1, -1), TOVA_CHARSET_GUESS_NONE) << "past the items";
    EXPECT_EQ(Str(TBrowserPageSaveInfo_FirstContentText(&info, TOVA_CHARSET_SHIFT_JIS)).size(), html.size())
        << "converted from EUC-JP into Shift_JIS: two bytes each still";
    EXPECT_NE(Str(TBrowserPageSaveInfo_FirstContentText(&info, TOVA_CHARSET_SHIFT_JIS)), html);
    // A picture is no text.
    info.fItem[0].fType = TOVA_MIMEID_GIF;
    EXPECT_EQ(TBrowserPageSaveInfo_FirstContentText(&info, -1), tova_vhandle_nil);
    TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
    CharSetLib_Finalize();
}

// A resource the network sent from elsewhere is saved under the URL the
// page asked for, with the one it came from as its alias; the page itself
// under the URL it shows. Read back with the network off, the picture comes
// under the URL the page asks for, byte for byte.
TEST_F(PageSaveMakeTest, ARedirectedResourceIsSavedUnderTheURLThePageAskedFor)
{
    const std::string picture = GifText(20, 10);
    TovaTestPageServer server({{"/p", "<html><body><img src=/i.gif width=20 height=10></body></html>"},
                               {"/i.gif", picture}});
    // The page's first inclusion whose bytes have all come.
    auto loadedInclusion = [&]() -> TContent* {
        TPageDepot* depot = Depot();
        for (tova_pix pix = depot ? TTree_FirstChild(&depot->fTree, depot->fInclusionRoot) : tova_pix_nil; pix;
             pix = TTree_Next(&depot->fTree, pix))
            if (TContent* content = TPageDepot_InclusionContent(depot, pix);
                content && TContent_CurrentLength(content) > 0 && TContent_IsComplete(content))
                return content;
        return nullptr;
    };
    ASSERT_TRUE(Show(server, "/p"));
    // The page can be done before its picture has come on a loaded machine.
    TContent* image = loadedInclusion();
    for (int i = 0; i < 500 && !image; ++i) {
        Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        image = loadedInclusion();
    }
    ASSERT_NE(image, nullptr);
    // As if each had been sent from elsewhere: the page was asked for as /start,
    // the picture as /asked.gif.
    TContentSpec* pageSpec = TContent_Spec(fRoot->fPageContent);
    TContentSpec* imageSpec = TContent_Spec(image);
    ASSERT_EQ(pageSpec->fInitialURL, tova_handle_nil);
    pageSpec->fInitialURL = FixedString_NewCS(server.URL("/start").c_str());
    imageSpec->fInitialURL = FixedString_NewCS(server.URL("/asked.gif").c_str());
    TBrowserPageSaveInfo info;
    TBrowser_InitializePageSaveInfo(&fBrowser, &info);
    ASSERT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, 0), 0);
    ASSERT_EQ(info.fItems, 2);
    EXPECT_EQ(Text(info.fItem[0].fURL), server.URL("/p"));
    EXPECT_EQ(Text(TAliasURLTable_FirstOriginal(&info.fAliases, info.fItem[0].fURL)), server.URL("/start"));
    EXPECT_EQ(Text(info.fItem[1].fURL), server.URL("/asked.gif"));
    EXPECT_EQ(Text(TAliasURLTable_FirstOriginal(&info.fAliases, info.fItem[1].fURL)), server.URL("/i.gif"));
    // The same picture asked for by the same URL again is saved once.
    EXPECT_FALSE(TBrowserPageSaveInfo_StandardFilter(&info, image, 0, tova_false));
    EXPECT_TRUE(TBrowserPageSaveInfo_StandardFilter(&info, image, 0, tova_true)) << "as a page: by the URL it shows";
    // The items borrow the shown page's bodies: the window reads them back in
    // place of that page, the network off.
    server.SetOffline(true);
    info.fCtx.fCurItem = info.fItems;
    ASSERT_EQ(TBrowser_WindowReadPageSaveInfo(&fBrowser, fWindow, &info), TOVA_E_OK);
    TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
    for (int i = 0; i < 40; ++i)
        Run();
    ASSERT_EQ(TBrowser_WindowSavedPageType(&fBrowser, fWindow), 2);
    ASSERT_EQ(Text(TContent_URL(fRoot->fPageContent)), server.URL("/p"));
    TContent* back = loadedInclusion();
    ASSERT_NE(back, nullptr) << "the picture came from the saved page";
    TovaLocked<const char, tova_vhandle> bytes(TContent_Content(back));
    EXPECT_EQ(std::string(bytes.get(), size_t(TContent_CurrentLength(back))), picture);
}

// A page read from a saved page is a saved page to the window, and no step
// back once the window left it: the network may not have it.
TEST_F(PageSaveMakeTest, APageReadFromASavedPageIsNoStepBackOnceLeft)
{
    TovaTestPageServer server({{"/p", "<html><body>p</body></html>"}, {"/q", "<html><body>q</body></html>"}});
    ASSERT_TRUE(Show(server, "/p"));
    EXPECT_EQ(TBrowser_WindowSavedPageType(&fBrowser, fWindow), 0);
    TBrowserPageSaveInfo info;
    TBrowser_InitializePageSaveInfo(&fBrowser, &info);
    ASSERT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, 0), 0);
    info.fCtx.fCurItem = info.fItems;
    ASSERT_EQ(TBrowser_WindowReadPageSaveInfo(&fBrowser, fWindow, &info), TOVA_E_OK);
    TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
    for (int i = 0; i < 20; ++i)
        Run();
    EXPECT_EQ(TBrowser_WindowSavedPageType(&fBrowser, fWindow), 2);
    EXPECT_EQ(fWindow->fHistory.fLength, 2);
    ASSERT_TRUE(Show(server, "/q"));
    EXPECT_EQ(TBrowser_WindowSavedPageType(&fBrowser, fWindow), 0);
    std::vector<std::string> steps;
    const TBrowserHistory& history = fWindow->fHistory;
    for (tova_pix e = history.fHeadEntry; e; e = iTBrowserHistory_NextEntry(&history, e))
        steps.push_back(Entry(history, e)->fURL);
    EXPECT_EQ(steps, (std::vector<std::string>{server.URL("/p"), server.URL("/q")})) << "the saved page's step went";
}

}  // namespace
