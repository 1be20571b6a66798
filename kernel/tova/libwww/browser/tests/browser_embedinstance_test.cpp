// An embed's plug-in instance is made with its box, once, at the size of the
// element's style: 50 px for a side not given, a percentage of the view's
// side, nothing for a hidden one; an embed with no box gets none.
#include <string>
#include <utility>
#include <vector>

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libwww/layout/tova_editor_embed.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

namespace {

constexpr int32_t kMIME_Pdf = 44;  // application/pdf

class BrowserEmbedInstanceTest : public BrowserWithDrawnPageTest {
protected:
    void SetUp() override
    {
        BrowserWithDrawnPageTest::SetUp();
        fClass.fMIMEType = kMIME_Pdf;
        fClass.fUser = this;
        fClass.fNewProc = [](TNSPluginClass* cls, TPageDepot*, tova_pix, const TPluginParams* params) -> tova_bool {
            static_cast<BrowserEmbedInstanceTest*>(cls->fUser)->fSizes.emplace_back(params->fWidth, params->fHeight);
            return tova_true;
        };
        ASSERT_TRUE(TNSPlugin_RegisterClass(TBrowser_PluginRegistry(&fBrowser), &fClass));
    }
    void TearDown() override
    {
        TNSPlugin_UnregisterClass(TBrowser_PluginRegistry(&fBrowser), &fClass);
        BrowserWithDrawnPageTest::TearDown();
    }
    TNSPluginClass fClass{};
    std::vector<std::pair<int32_t, int32_t>> fSizes;
};

TEST_F(BrowserEmbedInstanceTest, TheInstanceIsMadeWithTheBoxAtTheStylesSize)
{
    ASSERT_TRUE(Load("<p>x</p>"));
    const int32_t view_w = Editor()->fPageLayout->fViewWidth, view_h = Editor()->fPageLayout->fViewHeight;
    struct Row {
        const char* fAttributes;
        int32_t fWidth, fHeight;  // -1: no instance
    } rows[] = {
        {"", 50, 50},
        {"width=40 height=30", 40, 30},
        {"hidden", 0, 0},
        {"hidden=TRUE width=40", 0, 0},
        {"style='width:50%; height:10%'", WWWUtil_MulDiv(50000, view_w, 100000), WWWUtil_MulDiv(10000, view_h, 100000)},
        {"style='display:none'", -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fAttributes);
        fSizes.clear();
        ASSERT_TRUE(Load(std::string("<html><body><p>a<embed type=application/pdf src=a.pdf ") + row.fAttributes +
                         ">b</p></body></html>"));
        if (row.fWidth < 0) {
            EXPECT_TRUE(fSizes.empty());
            continue;
        }
        ASSERT_EQ(fSizes.size(), 1u) << "one instance, made once";
        EXPECT_EQ(fSizes[0].first, row.fWidth);
        EXPECT_EQ(fSizes[0].second, row.fHeight);
    }
}

}  // namespace
