// Zoom fractions, the scrolling of an enlarged page and the snippet-card
// fields without a card.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/texts/sk3atx_HostSettings.h"
#include "application/win32/sk3atx/texts/sk3atx_Text.h"

namespace {

class HostSettingsTest : public BrowserTest {
protected:
    // Rate 3 is the page at its own size. It is put back while the browser still runs, so that a
    // test which fails halfway through an enlarged row does not leave its rate behind.
    void TearDown() override
    {
        (void)SetZoomRate(3);
        BrowserTest::TearDown();
    }
};

TEST(ZoomFraction, EveryRate)
{
    // The index is the rate. Rates 0 to 2 enlarge, 3 is one to one, and 4 to 6 reduce.
    const int32_t expected[][2] = {{8, 1}, {4, 1}, {2, 1}, {1, 1}, {3, 4}, {1, 2}, {1, 4}};
    for (int32_t rate = 0; rate <= 6; ++rate) {
        int32_t n = 0;
        int32_t d = 0;
        HostSettings_ZoomFraction(rate, &n, &d);
        EXPECT_EQ(n, expected[rate][0]) << rate;
        EXPECT_EQ(d, expected[rate][1]) << rate;
    }
}

// Only an enlarged page scrolls: the frame's pane by -dx, the page by dy.
TEST_F(HostSettingsTest, ScrollOnlyWhileEnlarged)
{
    struct Row {
        int32_t zoom;
        bool moves;
    };
    // Rates 3 and 4 are 1/1 and 3/4, so nothing may move; rates 2 and 0 are 2/1 and 8/1, so both
    // the pane and the page do.
    for (const Row row : {Row{3, false}, Row{4, false}, Row{2, true}, Row{0, true}}) {
        ASSERT_EQ(SetZoomRate(row.zoom), row.zoom);
        CGlueWindow* window = GetGlueBrowserWindow();
        TBrowserPane* root = GetGlueBrowserRootPane();
        root->fScrollY = 0;
        const THostRect before = HostWnd_ScreenRect(window->fPane);
        SetScroll(5, 30);
        const THostRect after = HostWnd_ScreenRect(window->fPane);
        // Neither preset can be mistaken for the 30 and 0 of an enlarged page, so they show
        // whether the call wrote its outputs.
        int32_t position = -1;
        int32_t extent = -1;
        GetVScrollInfo(&position, &extent);
        // Both edges move by the same 5 pixels, so the pane keeps its width while it slides. The
        // page's own offset takes the 30.
        if (row.moves) {
            EXPECT_EQ(after.fLeft, before.fLeft - 5) << row.zoom;
            EXPECT_EQ(after.fRight, before.fRight - 5) << row.zoom;
            EXPECT_EQ(root->fScrollY, 30) << row.zoom;
            EXPECT_EQ(position, 30) << row.zoom;
            EXPECT_EQ(extent, 0) << row.zoom;
        } else {
            EXPECT_EQ(after.fLeft, before.fLeft) << row.zoom;
            EXPECT_EQ(root->fScrollY, 0) << row.zoom;
            EXPECT_EQ(position, -1) << row.zoom;  // left alone
            EXPECT_EQ(extent, -1) << row.zoom;
        }
        // Put the pane back for the next row.
        HostWnd_SetScreenRect(window->fPane, &before);
    }
}

TEST_F(HostSettingsTest, CardFieldsWithoutACard)
{
    using Getter = int32_t (*)(TAbiVariant*);
    // Without a card a getter answers 28, yet it still hands out an allocated empty string that
    // the caller has to free. A null output is accepted and gives the same 28.
    for (const Getter get : {GetClipaSnipURL, GetClipaSnipLM, GetClipaSnipVer, GetClipaSnipData1, GetClipaSnipData2,
                             GetClipaSnipData3, GetClipaSnipIpId, GetClipaSnipKanaId, GetClipaSnipColorId,
                             GetClipaSnipExpiration, GetClipaSnipDistinction}) {
        TAbiVariant text{};
        EXPECT_EQ(get(&text), 28);
        EXPECT_EQ(text.fVt, TABI_VT_BSTR);
        ASSERT_NE(text.fBstr, nullptr);
        EXPECT_EQ(KernelBstr_Length(text.fBstr), 0);
        KernelBstr_Free(text.fBstr);
        EXPECT_EQ(get(nullptr), 28);
    }
}

}  // namespace
