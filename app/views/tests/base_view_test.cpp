// The base view's handlers that the application view replaces: the frame's lock mark, the download dialog and boxes.
#include "app/views/tests/view_fixture.h"

#include "app/dialogs/kernel_dialogs.h"

namespace viewtest {
namespace {

// The program's view is the application view, which replaces these
// handlers: the base's own are called past its overrides.
class BaseViewTest : public ViewTest {
protected:
    sk3::CSK3StdView& Base() const { return View(); }
};

TEST_F(BaseViewTest, TheLockMarkFollowsTheSSLState)
{
    Start({});
    Base().CSK3StdView::OnSSLState(0);
    EXPECT_TRUE(Frame().GetStatusMark());
    Base().CSK3StdView::OnSSLState(1);
    EXPECT_FALSE(Frame().GetStatusMark());
    // The lock-mark timer sets the mark once more from the remembered state.
    Frame().SetStatusMark(true);
    plat::LoopRunFor(700);
    EXPECT_FALSE(Frame().GetStatusMark());
}

TEST_F(BaseViewTest, DownloadsShowTheirProgressAndEnd)
{
    Start({});
    Base().CSK3StdView::OnFileDownloadStatus("C:\\dl\\f.bin", 10, 100);
    sk3::CDlgDownload* box = Base().GetDownloadDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(box->GetItemText(sk3::IDC_DOWNLOAD_NAME), "f.bin");
    EXPECT_EQ(box->GetItemText(sk3::IDC_DOWNLOAD_BYTES), "10 / 100 bytes");
    box->SendCommand(plat::ui::IDCANCEL);
    EXPECT_EQ(FakeKernel().Count("AbortDownload"), 1);
    const struct {
        int32_t state;
        const char* text;  // nullptr: no box
        uint32_t icon;
    } ends[] = {{0, "f.bin Downloading was completed.", 0x40},
                {1, "f.bin Downloading was failed.", 0x30},
                {2, "f.bin Downloading was Cancellation.", 0x40},
                {3, nullptr, 0}};
    for (const auto& e : ends) {
        shown.clear();
        Base().CSK3StdView::OnFileDownloadStatus("C:\\dl\\f.bin", 100, 100);
        Base().CSK3StdView::OnFileDownloadEnd("C:\\dl\\f.bin", e.state);
        EXPECT_FALSE(box->IsVisible());
        if (!e.text) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u) << e.state;
        EXPECT_EQ(shown[0].text, e.text);
        EXPECT_EQ(shown[0].style & 0xF0, e.icon);
    }
}

}  // namespace
}  // namespace viewtest
