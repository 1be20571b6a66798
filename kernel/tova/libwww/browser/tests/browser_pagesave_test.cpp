// Saved pages: a page with a picture made into an archive, moved through
// small pieces and shown again in another window with the network off.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "gif_writer_support.h"
#include "served_page_support.h"
#include "tova/libwww/browser/tova_browser_winimage.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/depot/tova_page_save.h"

namespace {

// Adds a second window and its host pane to the served page fixture. Both are members and not
// locals of the test body, so TearDown can still reach them when a fatal assertion leaves the test
// half way.
class PageSaveTest : public ServedPageTest {
protected:
    // fSecond is set here only when the test stopped before its own clean-up, which clears it. The
    // second pane must let go of fSecondHost while that member still exists, and before the base
    // fixture takes its own things down.
    void TearDown() override
    {
        if (fSecond)
            TBrowserPane_ForgetHostPane(TBrowser_WindowRootPane(&fBrowser, fSecond), &fSecondHost);
        ServedPageTest::TearDown();
    }
    // The bodies of the pane's loaded inclusions.
    static std::vector<std::string> Inclusions(TBrowserPane* pane)
    {
        std::vector<std::string> bodies;
        TPageDepot* depot = TBrowserPane_PageDepot(pane);
        if (!depot)
            return bodies;
        (void)TPageDepot_FindInclusion(
            depot, tova_pix_nil,
            [](TPageDepot* d, tova_pix pix, TPageInclusion*, void* user) -> int32_t {
                const TContent* content = TPageDepot_InclusionContent(d, pix);
                if (content && TContent_Content(content) && TContent_CurrentLength(content) > 0) {
                    // The lock holds for this block only, so the bytes are copied into the vector
                    // before it ends. The length comes from the content and not from a terminator,
                    // as picture bytes may hold zeros.
                    TovaLocked<const char, tova_vhandle> body(TContent_Content(content));
                    static_cast<std::vector<std::string>*>(user)->emplace_back(
                        body.get(), size_t(TContent_CurrentLength(content)));
                }
                return 0;
            },
            &bodies);
        return bodies;
    }

    TBrowserWindow* fSecond = nullptr;
    int32_t fSecondHost = 0;
};

TEST_F(PageSaveTest, APageWithAPictureIsShownAgainFromItsArchiveWithTheNetworkOff)
{
    const std::string html = "<html><body><p>saved</p><img src=a.gif width=20 height=10></body></html>";
    TovaTestPageServer server({{"/p", html}, {"/a.gif", GifText(20, 10)}});
    ASSERT_TRUE(Show(server, "/p"));
    RunUntilRequests(server, 2);
    ASSERT_EQ(Inclusions(fRoot), (std::vector<std::string>{GifText(20, 10)}));
    const size_t asked = server.Requests().size();

    // Written through pieces of 1024 bytes, as the host layer moves a page.
    TBrowserPageSaveInfo written, read;
    TBrowser_InitializePageSaveInfo(&fBrowser, &written);
    TBrowser_InitializePageSaveInfo(&fBrowser, &read);
    ASSERT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &written, 0), TOVA_E_OK);
    ASSERT_EQ(written.fItems, 2) << "the page, then its picture";
    EXPECT_EQ(Text(written.fItem[0].fURL), server.URL("/p"));
    EXPECT_EQ(Text(written.fItem[1].fURL), server.URL("/a.gif"));
    std::string archive;
    char piece[1024];
    // Each turn takes at most 1024 bytes from the writer and gives them straight to the reader, so
    // the reader meets the archive cut at the same places. A result of zero or below ends the
    // loop.
    for (int32_t n; (n = TBrowserPageSaveInfo_Serialize(&written, kPageSave_Part, piece, sizeof piece)) > 0;) {
        archive.append(piece, size_t(n));
        // The reader must take the whole piece, since no later turn offers the rest of it again.
        ASSERT_EQ(TBrowserPageSaveInfo_Deserialize(&read, kPageSave_Part, piece, n), n);
    }
    TBrowser_FinalizePageSaveInfo(&fBrowser, &written);
    EXPECT_EQ(archive.compare(0, 8, "SK32PS00"), 0);

    server.SetOffline(true);
    TBrowserWindow* second = fSecond = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    TBrowserPane* shown = TBrowser_WindowRootPane(&fBrowser, second);
    TBrowserPane_AttachHostPane(&fBrowser, shown, &fSecondHost);
    ASSERT_EQ(TBrowser_WindowReadPageSaveInfo(&fBrowser, second, &read), TOVA_E_OK);
    TBrowser_FinalizePageSaveInfo(&fBrowser, &read);
    // Gives the second window up to 100 rounds, with 2 ms of sleep after each, and leaves as soon
    // as the page maker's flag is up. The flag is checked again below, so running out of rounds
    // fails the test.
    for (int i = 0; i < 100 && !(shown->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE); ++i) {
        Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Run();
    EXPECT_EQ(Text(shown->fPageContent ? TContent_URL(shown->fPageContent) : tova_handle_nil), server.URL("/p"));
    EXPECT_TRUE(shown->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(Inclusions(shown), (std::vector<std::string>{GifText(20, 10)})) << "the picture byte for byte";
    EXPECT_EQ(TBrowser_PaneImages(&fBrowser, shown), TBrowser_PaneImages(&fBrowser, fRoot));
    EXPECT_EQ(server.Requests().size(), asked) << "nothing asked of the network";
    // The host pane is let go while the window still exists, and fSecond is cleared before the
    // window is deleted. Otherwise TearDown would ask a deleted window for its root pane.
    TBrowserPane_ForgetHostPane(shown, &fSecondHost);
    fSecond = nullptr;
    TBrowser_WindowDelete(&fBrowser, second);
}

}  // namespace
