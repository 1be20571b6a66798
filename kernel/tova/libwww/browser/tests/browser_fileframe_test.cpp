// Local files in pages: a page from the network gets none in its frames,
// inline frames or pictures, a page opened from a file keeps them.
#include <chrono>
#include <string>
#include <thread>

#include "tova/libinet/tova_urlscheme.h"
#include "tova/libwww/browser/tests/gif_writer_support.h"
#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"

namespace {

class FileFrameTest : public ServedPageTest {
protected:
    // Opens the URL as the user would and steps until it is the page shown and
    // its frame has a page (or a while has passed); the frame's URL, "" with
    // no frame or page. Until the new page has come, the frames are the last page's.
    std::string FrameShown(const std::string& url)
    {
        if (TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1) != 1)
            return "";
        auto frame = [&] { return fRoot->fFirstChild; };
        auto done = [&] {
            return fRoot->fPageContent && Text(TContent_URL(fRoot->fPageContent)) == url && frame() &&
                   frame()->fPageContent && (frame()->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        };
        for (int i = 0; i < 500 && !done(); ++i) {
            Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Run();
        return frame() && frame()->fPageContent ? Text(TContent_URL(frame()->fPageContent)) : "";
    }
    // Whether the shown page holds the picture's data.
    bool PictureRead(const std::string& url)
    {
        TPageDepot* depot = Depot();
        const TFixedString text = FixedString_NewCS(url.c_str());
        const tova_pix found = depot && text ? TPageDepot_FindInclusionByURL(depot, TOVA_PAGEINCL_TYPE_IMAGE, text, tova_true)
                                             : tova_pix_nil;
        if (text) (void)TFixedString_Delete(text);
        return found && TPageDepot_InclusionContent(depot, found);
    }
};

TEST_F(FileFrameTest, ANetworkPagesFramesShowNoLocalFile)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string local = "file://" + WriteTempFile("fileframe_local.html", "<html><body>local</body></html>");
    const std::string picture = "file://" + WriteTempFile("fileframe_picture.gif", GifText(4, 4));
    const std::string frameset = "<html><frameset cols='50%,*'><frame src='" + local +
                                 "'><frame src='about:blank'></frameset></html>";
    const std::string iframe =
        "<html><body><img src='" + picture + "'><iframe src='" + local + "'></iframe></body></html>";
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/set.html", frameset}, {"/inline.html", iframe}});
    server.NeverCache();
    FrameHostDisplay display(&fBrowser);
    const struct Row {
        const char* name;
        std::string page;
        bool picture;  // the page holds the picture
        bool read;
    } rows[] = {
        {"a served frameset", server.URL("/set.html"), false, false},
        {"a served inline frame", server.URL("/inline.html"), true, false},
        {"a frameset from a file", "file://" + WriteTempFile("fileframe_set.html", frameset), false, true},
        {"an inline frame from a file", "file://" + WriteTempFile("fileframe_inline.html", iframe), true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string shown = FrameShown(row.page);
        ASSERT_NE(fRoot->fFirstChild, nullptr) << "the page has its frame";
        EXPECT_EQ(shown == local, row.read) << shown;
        if (row.picture) {
            EXPECT_EQ(PictureRead(picture), row.read);
        }
    }

    // The user may still open the file in the network page's frame himself.
    ASSERT_NE(FrameShown(server.URL("/set.html")), local);
    const TFixedString url = FixedString_NewCS(local.c_str());
    ASSERT_EQ(TBrowser_WindowFrameLocation(&fBrowser, fWindow, fRoot->fFirstChild, url, nullptr), 1);
    (void)TFixedString_Delete(url);
    auto frame = [&] {
        const TContent* page = fRoot->fFirstChild->fPageContent;
        return page ? Text(TContent_URL(page)) : "";
    };
    for (int i = 0; i < 100 && frame() != local; ++i) Run();
    EXPECT_EQ(frame(), local);
}

}  // namespace
