// Saved pages read back into a window: which first items the window refuses.
#include <string>

#include "served_page_support.h"
#include "tova/libinet/content/tova_contentloadcore.h"
#include "tova/libssl/tova_ssl_hooks.h"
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

// With the certificates flag a page keeps its server's chain in the
// archive, and the page read back from it has that chain again.
TEST_F(PageSaveReadTest, APageSavedWithItsCertificatesComesBackWithThem)
{
    TovaTestPageServer server({{"/p", "<html><body>p</body></html>"}, {"/q", "<html><body>q</body></html>"}});
    ASSERT_TRUE(Show(server, "/p"));
    TCertList* chain = CertList_New(1);
    ASSERT_NE(chain, nullptr);
    const uint8_t der[] = {0x30, 0x03, 0x02, 0x01, 0x07};
    ASSERT_EQ(TCertList_AddDER(chain, der, int32_t(sizeof der), 0x5u), TOVA_E_OK);
    TContentCoreSpec_SetCertList(TContent_Spec(fRoot->fPageContent)->fCoreSpec, chain);
    for (const uint32_t flags : {0u, 0x200000u}) {
        SCOPED_TRACE(flags);
        TBrowserPageSaveInfo info;
        TBrowser_InitializePageSaveInfo(&fBrowser, &info);
        ASSERT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, int32_t(flags)), 0);
        EXPECT_EQ(info.fItem[0].fCertLength, flags ? TCertList_SerializedSize(chain) : 0);
        EXPECT_EQ(info.fItem[0].fCerts != tova_handle_nil, flags != 0);
        if (flags) {
            info.fCtx.fCurItem = info.fItems;
            ASSERT_EQ(TBrowser_WindowReadPageSaveInfo(&fBrowser, fWindow, &info), TOVA_E_OK);
            const TCertList* back = TContent_CertList(fRoot->fPageContent);
            ASSERT_NE(back, nullptr);
            ASSERT_EQ(TCertList_Length(back), 1);
            EXPECT_EQ(TCertList_VerificationResult(back, 0), 0x5u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(back->fCerts[0]->fDer),
                                  size_t(back->fCerts[0]->fDerLength)),
                      std::string(reinterpret_cast<const char*>(der), sizeof der));
        }
        TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
    }
}

}  // namespace
