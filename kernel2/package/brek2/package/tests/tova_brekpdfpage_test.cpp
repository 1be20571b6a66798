// The PDF wrapper page: one object filling an HTML page, finished, under
// the URL given or "about:blank".
#include <string>

#include "package/brek2/package/tova_brekpdfpage.h"
#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_content_standin.h"

namespace {

using namespace tova2;

class BREKPDFPageTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        fWindow.fBrowser = &fBrowser;
        fWindow.fRootPane = &fRoot;
        fPaneClass.fBrowser = &fBrowser;
        fPaneClass.fDropNextContent = [](TBrowserPane* pane, int32_t) {
            if (pane->fNextContent)
                TContent_Release(pane->fNextContent);
            pane->fNextContent = nullptr;
        };
        fRoot.fClass = &fPaneClass;
        fRoot.fWindow = &fWindow;
    }
    void TearDown() override
    {
        if (fRoot.fNextContent)
            TContent_Release(fRoot.fNextContent);
        TBrowser_StandardFinalize(&fBrowser);
        Tova2MemoryTest::TearDown();
    }
    std::string Body() const
    {
        const char* bytes = nullptr;
        int32_t length = 0;
        TContentCoreSpec* core = fRoot.fNextContent->fSpec->fCore;
        if (!TContentCoreSpec_LockBody(core, &bytes, &length))
            return "(none)";
        std::string body(bytes, size_t(length));
        TContentCoreSpec_UnlockBody(core);
        return body;
    }
    TBrowser fBrowser{};
    TBrowserWindow fWindow{};
    TBrowserPaneClass fPaneClass{};
    TBrowserPane fRoot{};
};

TEST_F(BREKPDFPageTest, ThePageIsAFinishedHTMLDocumentUnderTheURLOrBlank)
{
    for (const char* url : {static_cast<const char*>(nullptr), "http://h/doc.pdf"}) {
        const TFixedString given = url ? FixedString_NewCS(url) : tova_handle_nil;
        ASSERT_TRUE(TBREKPDFPage_Load(nullptr, &fRoot, given));
        if (given)
            TFixedString_Delete(given);
        TContent* page = fRoot.fNextContent;
        ASSERT_NE(page, nullptr);
        const std::string name = url ? url : "about:blank";
        EXPECT_TRUE(TFixedString_EqualsSS(TContent_URL(page), name.data(), int32_t(name.size()))) << name;
        EXPECT_EQ(TContent_ContentType(page), TOVA_MIME_TEXT_HTML);
        EXPECT_TRUE(TContent_CheckDone(page));
        EXPECT_EQ(TContent_ByFlags(page) & TOVA_BREKPDFPAGE_LOAD_FLAGS, TOVA_BREKPDFPAGE_LOAD_FLAGS);
        EXPECT_EQ(Body(), "<body scroll=no marginwidth=0 marginheight=0><object width=100% height=100% "
                          "type='application/pdf'></object>");
        fPaneClass.fDropNextContent(&fRoot, 0);
    }
}

TEST_F(BREKPDFPageTest, OutOfMemoryLoadsNothingAndLeaksNothing)
{
    std::string shownBody;
    Tova2FailEachAllocation(
        [&] {
            const bool shown = TBREKPDFPage_Load(nullptr, &fRoot, tova_handle_nil);
            shownBody = shown ? Body() : "";
            if (shown)
                fPaneClass.fDropNextContent(&fRoot, 0);
            return shown;
        },
        [&] { EXPECT_EQ(fRoot.fNextContent, nullptr); },
        // What the core may do without still shows the whole page.
        [&] { EXPECT_EQ(shownBody.size(), 108u); });
}

}  // namespace
