// The dialog and settings-page tests: a started view with its settings, the
// interface language set back to English after each test, and the sheet and
// dialogs shown modeless for a test to look at, type in and end.
#pragma once

#include <functional>
#include <string>

#include "app/dialogs/setup_sheet.h"
#include "app/shell/settings.h"
#include "app/views/tests/view_fixture.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui.h"

namespace viewtest {

class DialogTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        Start({});
        settings = sk3::GetSettings();
        ASSERT_NE(settings, nullptr);
    }
    void TearDown() override
    {
        plat::ui::UiLanguageSet(false);
        ViewTest::TearDown();
    }
    // Shows the dialog modeless for the test to look at.
    static void Show(plat::ui::Dialog& dialog)
    {
        ASSERT_TRUE(dialog.Create(nullptr));
        (void)plat::LoopRunFor(20);
    }
    // Clicks the button of a dialog or the sheet and lets the click take its effect.
    template <typename Window>
    static void Press(Window& window, uint32_t id)
    {
        plat::MessageSend(window.GetItem(id), plat::ui::msg::BmClick, 0, 0);
        (void)plat::LoopRunFor(20);
    }
    // Shows the dialog, lets `edit` look and type, then presses the button.
    static void RunDialog(plat::ui::Dialog& dialog, const std::function<void(plat::ui::Dialog&)>& edit,
                          uint32_t button)
    {
        Show(dialog);
        if (HasFatalFailure())
            return;
        edit(dialog);
        Press(dialog, button);
    }
    // Opens the Options sheet on a page, lets `edit` change it, then presses
    // the button; tells whether the sheet ended.
    bool RunSheet(size_t page, const std::function<void(plat::ui::PropertyPage&)>& edit, uint32_t button)
    {
        sk3::CDlgSetup sheet(&View());
        EXPECT_TRUE(sheet.Create(&View()));
        EXPECT_TRUE(sheet.SetActivePage(page));
        (void)plat::LoopRunFor(20);
        edit(*sheet.GetPage(page));
        Press(sheet, button);
        const bool ended = !plat::WindowIsVisible(sheet.GetSafeHandle());
        plat::WindowDestroy(sheet.GetSafeHandle());
        return ended;
    }
    // Keeps the window's picture beside the test binaries, for a look.
    static void Picture(plat::WindowHandle window, const std::string& name, bool japanese)
    {
        if (plat::gfx::Surface* surface = plat::gfx::WindowSurface(window))
            (void)plat::gfx::WritePng(*surface, plat::gfx::WindowSurfaceRect(window),
                                      std::string(NEXASIM_TEST_BIN) + "/../tests/" + name + "-" +
                                          (japanese ? "ja" : "en") + ".png");
    }

    sk3::CSK3CNTSettings* settings = nullptr;
};

}  // namespace viewtest
