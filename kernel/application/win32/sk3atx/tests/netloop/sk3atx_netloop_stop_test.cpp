// The host's stop against pages that a loopback server sends: what the pane
// shows stays, and nothing more of the page is read, run or fetched.
#include <string>
#include <vector>

#include "platform/loop/loop.h"
#include "sk3atx_host_test.h"
#include "netloop_server.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

class NetLoopStopTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(fStarted);
    }
    static TBrowserPane* Root() { return GetGlueBrowserRootPane(); }
    static bool Making()
    {
        const TBrowserPane* root = Root();
        return root && (root->fPage.fFlags & TOVA_PANE_STARTED) && !(root->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    }
    static int32_t BodyChildren()
    {
        TBrowserPane* root = Root();
        TBrowserPageParts* parts = root ? TBrowserPane_PageParts(root) : nullptr;
        if (!parts || !parts->fNetDocs.fCurrent)
            return -1;
        TPageOutline* outline = &parts->fNetDocs.fFirst.fOutline;
        const tova_pix body = TPageOutline_BodyElement(outline);
        int32_t n = 0;
        for (tova_pix at = body ? TTree_FirstChild(&outline->fTree, body) : tova_pix_nil; at; at = TTree_Next(&outline->fTree, at))
            ++n;
        return n;
    }
};

// A page whose parse waits for a slow script is stopped by the user: the
// script's load ends, and what the page holds after it is neither read nor
// run (no alert, no picture asked for); what was shown stays.
TEST_F(NetLoopStopTest, AStoppedPageRunsNothingThatCameAfterWhereItWasHeld)
{
    LoopbackServer server([&](LoopbackServer& s, int fd) {
        std::string pending;
        const std::string path = s.ReadRequest(fd, pending);
        if (path.empty())
            return;
        s.Served(path);
        if (path == "/slow.js")
            s.Hold(fd);
        else if (path == "/")
            s.Send(fd, Response(Page("Held", "<p>first</p><script src=\"/slow.js\"></script>"
                                              "<script>alert('after');</script><img src=\"/late.gif\"><p>after</p>"),
                                "text/html", false));
        else
            s.Send(fd, Response(kPicture, "image/gif", false));
    });
    host.Clear();
    SetLocation(server.Url().c_str());
    ASSERT_TRUE(LoopRunUntil([&] { return server.ServedPaths().size() == 2; }, 5000));
    ASSERT_TRUE(Making());
    const int32_t shown = BodyChildren();
    ASSERT_GE(shown, 1);
    AbortLoadingContents();
    (void)plat::LoopRunFor(1000);
    EXPECT_TRUE(host.Of(2).empty()) << "the script after the held one ran";
    EXPECT_EQ(server.ServedPaths(), (std::vector<std::string>{"/", "/slow.js"}));
    EXPECT_EQ(BodyChildren(), shown) << "the page grew after the stop";
    EXPECT_TRUE(Root()->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_NE(Root()->fPageContent, nullptr) << "the page shown stays";
}

}  // namespace
