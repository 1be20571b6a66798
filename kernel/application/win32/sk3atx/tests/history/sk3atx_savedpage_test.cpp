// A page with a picture saved to a file as its archive and shown again from
// the file with the network off: the window's pane holds the same picture,
// pixel for pixel.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "history/history_pages.h"
#include "tova/libwww/browser/tests/gif_writer_support.h"
#include "platform/gfx/gfx.h"
#include "sk3atx_host_test.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_save.h"

namespace {

// A 4 x 4 GIF of one red colour, as a picture the page shows stretched.
std::string RedPicture()
{
    const Bytes gif = Gif(4, 4, 1, -1);
    return std::string(gif.begin(), gif.end());
}

class SavedPageTest : public BrowserTest {
protected:
    static plat::gfx::Surface* PaneSurface()
    {
        CGlueWindow* window = GetGlueBrowserWindow();
        CPane* pane = window ? CPane_FromWindow(window->fPane) : nullptr;
        return pane ? pane->fDIB : nullptr;
    }
    static std::string Pixels(const plat::gfx::Surface* surface)
    {
        std::string pixels;
        for (int32_t y = 0; surface && y < surface->height(); ++y)
            for (int32_t x = 0; x < surface->width(); ++x) {
                const uint32_t p = surface->pixel(x, y);
                pixels.append(reinterpret_cast<const char*>(&p), sizeof p);
            }
        return pixels;
    }
};

TEST_F(SavedPageTest, APageSavedToAFileComesBackPixelForPixelWithTheNetworkOff)
{
    TovaTestPageServer server({{"/p", "<html><body bgcolor=white><p>saved page</p>"
                                      "<img src=red.gif width=40 height=20></body></html>"},
                               {"/red.gif", RedPicture()}});
    SetLocation(server.URL("/p").c_str());
    ASSERT_TRUE(SettleBrowser());
    ASSERT_EQ(server.Requests().size(), 2u);
    const plat::gfx::Surface* live = PaneSurface();
    ASSERT_NE(live, nullptr);
    const std::string before = Pixels(live);
    const std::string folder = ::testing::TempDir() + TempName("savedpage");
    (void)plat::gfx::WritePng(*live, {0, 0, live->width(), live->height()}, folder + "-live.png");

    // The host's save: the archive written to a file in pieces of 1024 bytes.
    TBrowser* browser = GetGlueBrowser();
    TBrowserPane* root = GetGlueBrowserRootPane();
    TBrowserPageSaveInfo written;
    TBrowser_InitializePageSaveInfo(browser, &written);
    ASSERT_EQ(TBrowser_PaneMakePageSaveInfo(browser, root, &written, 0), TOVA_E_OK);
    const std::string file = folder + ".sav";
    {
        std::ofstream out(file, std::ios::binary);
        char piece[1024];
        for (int32_t n; (n = TBrowserPageSaveInfo_Serialize(&written, kPageSave_Part, piece, sizeof piece)) > 0;)
            out.write(piece, n);
    }
    TBrowser_FinalizePageSaveInfo(browser, &written);

    // Another page in between, then the network goes off and the file is read back.
    SetLocation(server.URL("/none").c_str());
    ASSERT_TRUE(SettleBrowser());
    EXPECT_NE(Pixels(PaneSurface()), before);
    server.SetOffline(true);
    std::ifstream in(file, std::ios::binary);
    const std::string archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TBrowserPageSaveInfo read;
    TBrowser_InitializePageSaveInfo(browser, &read);
    ASSERT_GT(TBrowserPageSaveInfo_Deserialize(&read, kPageSave_Part, archive.data(), int32_t(archive.size())), 0);
    const size_t asked = server.Requests().size();
    ASSERT_EQ(TBrowser_WindowReadPageSaveInfo(browser, root->fWindow, &read), TOVA_E_OK);
    TBrowser_FinalizePageSaveInfo(browser, &read);
    ASSERT_TRUE(SettleBrowser());
    const plat::gfx::Surface* shown = PaneSurface();
    ASSERT_NE(shown, nullptr);
    (void)plat::gfx::WritePng(*shown, {0, 0, shown->width(), shown->height()}, folder + "-saved.png");
    EXPECT_EQ(server.Requests().size(), asked) << "nothing asked of the network";
    EXPECT_TRUE(Pixels(shown) == before) << "the pictures are " << folder << "-live.png and -saved.png";
    std::remove(file.c_str());
}

}  // namespace
