// Saved pages read back into a window: which first items the window refuses.
#include <string>

#include "served_page_support.h"
#include "tova/libwww/depot/tova_page_save.h"

namespace {

class PageSaveReadTest : public ServedPageTest {};

// An archive whose page is a deck of cards is refused and the window keeps
// what it shows; the same archive with a markup page opens.
TEST_F(PageSaveReadTest, AnArchiveWhosePageIsADeckOfCardsIsRefused)
{
    TovaTestPageServer server({{"/p", "<html><body>p</body></html>"}, {"/q", "<html><body>q</body></html>"}});
    ASSERT_TRUE(Show(server, "/p"));
    const struct {
        int32_t type;
        int32_t read;
    } cases[] = {{TOVA_MIMEID_WML, -1}, {TOVA_MIMEID_WMLC, -1}, {TOVA_MIMEID_TEXT_HTML, TOVA_E_OK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TBrowserPageSaveInfo info;
        TBrowser_InitializePageSaveInfo(&fBrowser, &info);
        ASSERT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, 0), 0);
        info.fCtx.fCurItem = info.fItems;
        info.fItem[0].fType = c.type;
        const int32_t length = fWindow->fHistory.fLength;
        EXPECT_EQ(TBrowser_WindowReadPageSaveInfo(&fBrowser, fWindow, &info), c.read);
        TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
        for (int i = 0; i < 20; ++i)
            Run();
        EXPECT_EQ(TBrowser_WindowSavedPageType(&fBrowser, fWindow), c.read == TOVA_E_OK ? 2 : 0);
        EXPECT_EQ(fWindow->fHistory.fLength, length + (c.read == TOVA_E_OK ? 1 : 0));
    }
}

}  // namespace
