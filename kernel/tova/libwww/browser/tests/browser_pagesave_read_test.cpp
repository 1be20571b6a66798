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
            for (int i = 0; i < 20; ++i)
                Run();
            ASSERT_EQ(TBrowser_WindowSavedPageType(&fBrowser, fWindow), 2) << "the page read back is shown";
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

// An item keeps when its response came, its cache flags and its expiry;
// the page read back has them again.
TEST_F(PageSaveReadTest, APageReadBackKeepsItsTimeCacheFlagsAndExpiry)
{
    TovaTestPageServer server({{"/p", "<html><body>p</body></html>"}, {"/q", "<html><body>q</body></html>"}});
    ASSERT_TRUE(Show(server, "/p"));
    TContentCoreSpec* live = TContent_Spec(fRoot->fPageContent)->fCoreSpec;
    const TTime sent{20000, 1234}, fresh{20001, 99};
    TContentCoreSpec_SetTime(live, &sent);
    TContentCoreSpec_SetFlag(live, TOVA_CORESPEC_FLAG_NOCACHE | TOVA_CORESPEC_FLAG_PERSIST_PENDING, tova_true);
    TContentCoreSpec_SetExpires(live, TOVA_CONTENT_EXPIRE_TIME, &fresh);
    TBrowserPageSaveInfo info;
    TBrowser_InitializePageSaveInfo(&fBrowser, &info);
    ASSERT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, 0), 0);
    EXPECT_EQ(info.fItem[0].fTime.day, sent.day);
    EXPECT_EQ(info.fItem[0].fTime.msec, sent.msec);
    EXPECT_EQ(info.fItem[0].fContentFlags, uint32_t(TOVA_CORESPEC_FLAG_NOCACHE)) << "a pending write is no item's";
    EXPECT_EQ(info.fItem[0].fExpiryKind, TOVA_CONTENT_EXPIRE_TIME);
    info.fCtx.fCurItem = info.fItems;
    ASSERT_EQ(TBrowser_WindowReadPageSaveInfo(&fBrowser, fWindow, &info), TOVA_E_OK);
    TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
    for (int i = 0; i < 20; ++i)
        Run();
    ASSERT_EQ(TBrowser_WindowSavedPageType(&fBrowser, fWindow), 2) << "the page read back is shown";
    const TContentCoreSpec* back = TContent_Spec(fRoot->fPageContent)->fCoreSpec;
    EXPECT_EQ(back->fTime.day, sent.day);
    EXPECT_EQ(back->fTime.msec, sent.msec);
    EXPECT_NE(back->fFlag & TOVA_CORESPEC_FLAG_NOCACHE, 0u);
    EXPECT_EQ(back->fExpiresType, TOVA_CONTENT_EXPIRE_TIME);
    EXPECT_EQ(back->fExpires.day, fresh.day);
}

}  // namespace
