// The shown content's source text, a downloaded HTML mail or snippet card
// shown in its viewer (and a second one refused), and the viewers closed.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/texts/sk3atx_HostSettings.h"
#include "application/win32/sk3atx/texts/sk3atx_Text.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "package/brek/brek_mailbox.h"
#include "tova/libwww/depot/tova_page_save.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

class ViewersTest : public FolderBrowserTest {
protected:
    ViewersTest() : FolderBrowserTest("sk3atx_viewers_") {}
    void SetUp() override
    {
        FolderBrowserTest::SetUp();
        // Shown mails are unpacked into the documents folder: the test's own.
        setenv("XDG_DOCUMENTS_DIR", fDir.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_DOCUMENTS_DIR");
        (void)TBrowserPane_SetSource(GetGlueBrowserRootPane(), nullptr);
        FolderBrowserTest::TearDown();
    }
    // A download of `type` saved as `name` in the test's folder.
    void Download(int32_t type, const char* url, const char* name)
    {
        const std::string path = (fDir / name).string();
        host.texts[19] = std::u16string(path.begin(), path.end());
        TBrowser* browser = GetGlueBrowser();
        // The core steps the stream and tells the host of it.
        const int32_t stream = THelperApp_NewStream(browser, type, url, 4);
        ASSERT_NE(stream, 0);
        ASSERT_TRUE(THelperApp_StreamReceive(browser, stream, "data", 4));
        THelperApp_StreamFinish(browser, stream);
        (void)TBrowserMain_WakeUp(GetGlueBrowserMain());
        BrowserTest_RunUntilIdle();
        CBrowserWnd_OnTimer(kBrowserTimer_Download);
    }
};

TEST_F(ViewersTest, SourceTextOfTheShownPage)
{
    TAbiVariant text{};
    EXPECT_EQ(GetContentSourceText(&text), 22) << "no page loaded yet";
    CBrowserWnd_SetLocation("about:blank", 0);
    BrowserTest_RunUntilIdle();
    EXPECT_EQ(GetContentSourceText(&text), 0);
    EXPECT_EQ(VariantText(text), "<HTML></HTML>") << "the blank page's own text";
    ASSERT_TRUE(TBrowserPane_SetSource(GetGlueBrowserRootPane(), "<html>src</html>"));
    EXPECT_EQ(GetContentSourceText(&text), 0);
    EXPECT_EQ(VariantText(text), "<html>src</html>");
}

TEST_F(ViewersTest, ADownloadedMailIsShownAndASecondRefused)
{
    CHTMLMailBox* box = &GetBrowserGlue()->fMailBox;
    Download(TOVA_MIME_HTML_MAIL, "http://mail.test/m1.eml", "m1.eml");
    ASSERT_EQ(host.Of(21).size(), 1u);
    EXPECT_EQ(host.Of(21)[0].args, (std::vector<std::string>{"m1.eml", "0"}));
    EXPECT_TRUE(HTMLMailBox_IsShowing(box));
    EXPECT_STREQ(HTMLMailBox_Location(box), "http://mail.test/m1.eml");
    EXPECT_EQ(HTMLMailBox_CurrentIndex(box), 1);
    // The active window shows no mail: the second is refused with text 164.
    host.Clear();
    Download(TOVA_MIME_HTML_MAIL, "http://mail.test/m2.eml", "m2.eml");
    ASSERT_EQ(host.Of(0).size(), 1u);
    EXPECT_EQ(host.Of(0)[0].args.at(0), UIText_Get(164, GetGlueLanguage()));
    EXPECT_EQ(host.Of(0)[0].args.at(2), std::to_string(0x101));
    ASSERT_EQ(host.Of(6).size(), 1u);
    EXPECT_EQ(host.Of(6)[0].args.at(0), "");
    EXPECT_EQ(HTMLMailBox_CurrentIndex(box), 1);
    // From a window that shows the mail, the next one replaces it.
    GetGlueBrowserWindow()->fPaneKind = 2;
    host.Clear();
    Download(TOVA_MIME_HTML_MAIL, "http://mail.test/m3.eml", "m3.eml");
    EXPECT_TRUE(host.Of(0).empty());
    EXPECT_EQ(HTMLMailBox_CurrentIndex(box), 2);
    GetGlueBrowserWindow()->fPaneKind = 0;
}

TEST_F(ViewersTest, ASecondCardIsRefusedAndViewersClose)
{
    CBrowserGlue* glue = GetBrowserGlue();
    // The card gets a window of its own; the page's stays.
    CGlueWindow* page = GetGlueBrowserWindow();
    // Every started browser shows its first card again, whatever an earlier
    // browser of the library showed.
    EXPECT_EQ(GetBrowserWnd()->fCardShownFlag, 0);
    const std::string card = (fDir / "a.txt").string();
    std::ofstream(card, std::ios::binary) << "Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nCat: \r\n\r\n";
    EXPECT_EQ(HostSettings_ShowDownloadedContent(glue, "http://c.test/a", "/x/none", 10015, nullptr), 1);
    EXPECT_FALSE(ClipaViewer_HoldsCard(&glue->fClipaViewer)) << "no file, no card";
    EXPECT_TRUE(host.Of(45).empty());
    EXPECT_EQ(HostSettings_ShowDownloadedContent(glue, "http://c.test/a", card.c_str(), 10015, nullptr), 1);
    EXPECT_TRUE(ClipaViewer_HoldsCard(&glue->fClipaViewer));
    EXPECT_STREQ(ClipaViewer_Location(&glue->fClipaViewer), "http://c.test/a");
    EXPECT_EQ(host.Of(45).size(), 1u) << "the host hears of the default window once";
    host.Clear();
    EXPECT_EQ(GetGlueBrowserWindow()->fPaneKind, 1) << "the card's window is the active one";
    EXPECT_EQ(HostSettings_ShowDownloadedContent(glue, "http://c.test/b", "/x/b", 10015, page), 1);
    ASSERT_EQ(host.Of(0).size(), 1u);
    EXPECT_EQ(host.Of(0)[0].args.at(0), UIText_Get(165, GetGlueLanguage()));
    EXPECT_TRUE(host.Of(45).empty());
    // Other kinds show nothing.
    host.Clear();
    EXPECT_EQ(HostSettings_ShowDownloadedContent(glue, "http://c.test/c", "/x/c", 44, nullptr), 1);
    EXPECT_TRUE(host.calls.empty());
    glue->fClipaViewer.fActive = 1;
    glue->fMailBox.fShowsMail = 1;
    HostSettings_CloseViewers(glue);
    EXPECT_FALSE(ClipaViewer_IsActive(&glue->fClipaViewer));
    EXPECT_FALSE(HTMLMailBox_IsShowing(&glue->fMailBox));
}

// A card shown at 100% with the medium font size 20 in a window of 480 by
// 480 or more needs no default window; any other size of the medium font,
// or of the window, does.
TEST_F(ViewersTest, TheDefaultWindowFollowsTheMediumFontSizeAndTheWindow)
{
    CBrowserGlue* glue = GetBrowserGlue();
    CBrowserWnd* wnd = GetBrowserWnd();
    const THostRect was = HostWnd_ClientRect(wnd->fWindow);
    const int32_t zoomWas = glue->fSettings.fZoomRate;
    int32_t sizesWas[kGluePref_FontSizeCount];
    std::memcpy(sizesWas, glue->fPrefs.fFontSize, sizeof sizesWas);
    const std::string card = (fDir / "a.txt").string();
    std::ofstream(card, std::ios::binary) << "Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nCat: \r\n\r\n";
    const struct {
        const char* fName;
        int32_t fMedium, fLarge, fWidth, fHeight;
        bool fDefaultWindow;
    } rows[] = {
        {"medium 20 in 480 by 480", 20, 24, 480, 480, false},
        {"medium 20 in 480 by 640", 20, 24, 480, 640, false},
        {"medium 16, the next size 20", 16, 20, 480, 480, true},
        {"medium 20 in a lower window", 20, 24, 480, 479, true},
        {"medium 20 in a wider window", 20, 24, 481, 480, true},
    };
    (void)SetZoomRate(3);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        (void)SetPrefFontSize4(&row.fMedium);
        (void)SetPrefFontSize5(&row.fLarge);
        const THostRect rect{0, 0, row.fWidth, row.fHeight};
        HostWnd_SetRect(wnd->fWindow, &rect);
        HostSettings_CloseViewers(glue);
        wnd->fCardShownFlag = 0;
        host.Clear();
        EXPECT_EQ(HostSettings_ShowDownloadedContent(glue, "http://c.test/a", card.c_str(), 10015, nullptr), 1);
        EXPECT_TRUE(ClipaViewer_HoldsCard(&glue->fClipaViewer));
        EXPECT_EQ(host.Of(45).size(), row.fDefaultWindow ? 1u : 0u);
    }
    HostSettings_CloseViewers(glue);
    HostWnd_SetRect(wnd->fWindow, &was);
    glue->fSettings.fZoomRate = zoomWas;
    std::memcpy(glue->fPrefs.fFontSize, sizesWas, sizeof sizesWas);
}

}  // namespace
