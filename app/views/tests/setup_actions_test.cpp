// The Options sheet's preview and action: the theme page shows the chosen
// theme's preview, the vector-animation page's button clears the shared
// objects in the browser at once.
#include "app/views/tests/dialog_fixture.h"

#include "app/dialogs/setup_pages.h"
#include "app/dialogs/setup_sheet.h"
#include "app/shell/containers.h"
#include "app/shell/strings.h"
#include "platform/ui/resources.h"

namespace viewtest {
namespace {

namespace ui = plat::ui;
// Positions of the pages in the sheet, used by both SetActivePage and GetPage, so they have to
// follow the sheet's page order.
constexpr size_t kFlashPage = 2;
constexpr size_t kThemePage = 5;

// A null on either side counts as different, even two nulls, so a preview that is missing cannot
// pass as equal. The sizes are compared first, which keeps every pixel read inside both surfaces.
bool SamePicture(const plat::gfx::Surface* a, const plat::gfx::Surface* b)
{
    if (!a || !b || a->width() != b->width() || a->height() != b->height())
        return false;
    for (int32_t y = 0; y < a->height(); ++y)
        for (int32_t x = 0; x < a->width(); ++x)
            if (a->pixel(x, y) != b->pixel(x, y))
                return false;
    return true;
}

using SetupActionsTest = DialogTest;

TEST_F(SetupActionsTest, TheThemePreviewFollowsTheChoice)
{
    // Stored before the sheet is created: the first pass expects theme 1's preview without
    // choosing anything.
    ASSERT_TRUE(settings->SetSkinID(1));
    sk3::CDlgSetup sheet(&View());
    ASSERT_TRUE(sheet.Create(&View()));
    ASSERT_TRUE(sheet.SetActivePage(kThemePage));
    (void)plat::LoopRunFor(20);
    // The cast to a reference throws if the page at this position is of another type.
    auto& page = dynamic_cast<sk3::CPageTheme&>(*sheet.GetPage(kThemePage));
    const plat::WindowHandle preview = page.GetItem(sk3::IDC_THEME_PREVIEW);
    for (const int theme : {1, 3, 0}) {
        SCOPED_TRACE(theme);
        if (theme != 1) {
            const plat::WindowHandle list = page.GetItem(sk3::IDC_THEME_LIST);
            plat::MessageSend(list, ui::msg::CbSetCurSel, static_cast<plat::WParam>(theme), 0);
            // Setting the selection by message does not notify the parent in Win32, so the change
            // is sent by hand: notification code in the high 16 bits, control id in the low ones.
            plat::MessageSend(page.GetSafeHandle(), plat::msg::Command,
                              static_cast<plat::WParam>(ui::cbn::SelChange) << 16 | sk3::IDC_THEME_LIST,
                              static_cast<plat::LParam>(list));
        }
        const auto expected = ui::LoadBitmapResource(sk3::GetThemePreviewBitmapId(theme, true));
        ASSERT_NE(expected, nullptr);
        EXPECT_TRUE(SamePicture(page.GetPreview(), expected.get()));
        // Compares addresses, not pixels: the control has to show the very surface the page holds.
        EXPECT_EQ(plat::MessageSend(preview, ui::msg::StmGetImage, 0, 0),
                  reinterpret_cast<plat::LResult>(page.GetPreview()));
    }
    // Looking is not choosing: Cancel keeps the theme.
    plat::MessageSend(sheet.GetItem(ui::IDCANCEL), ui::msg::BmClick, 0, 0);
    // The last choice was theme 0, so a 1 here shows that it was not stored.
    EXPECT_EQ(settings->GetSkinID(), 1);
    plat::WindowDestroy(sheet.GetSafeHandle());
}

TEST_F(SetupActionsTest, TheClearButtonClearsTheSharedObjectsInTheBrowser)
{
    // The running case comes first because the browser is not started again after the shutdown.
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "ended");
        if (!running)
            View().ShutDownBrowser();
        shown.clear();
        // The count carries over from the first pass, so only the difference is checked.
        const int before = FakeKernel().Count("ClearFlashMobileSharedObject");
        sk3::CDlgSetup sheet(&View());
        ASSERT_TRUE(sheet.Create(&View()));
        ASSERT_TRUE(sheet.SetActivePage(kFlashPage));
        (void)plat::LoopRunFor(20);
        plat::MessageSend(sheet.GetPage(kFlashPage)->GetItem(sk3::IDC_FLASH_CLEAR_SHARED), ui::msg::BmClick, 0, 0);
        EXPECT_EQ(FakeKernel().Count("ClearFlashMobileSharedObject") - before, running ? 1 : 0);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, sk3::LoadResString(running ? sk3::ids::kFlashSharedCleared
                                                               : sk3::ids::kFlashSharedNotCleared));
        plat::WindowDestroy(sheet.GetSafeHandle());
    }
}

}  // namespace
}  // namespace viewtest
