// The Options sheet's vector-animation, PDF and theme pages: they show the
// kept values, Cancel changes nothing, OK stores what was edited, and a
// number outside its range keeps the sheet open with nothing stored.
#include "app/views/tests/dialog_fixture.h"

#include <functional>

#include "app/dialogs/setup_sheet.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui.h"

namespace viewtest {
namespace {

namespace ui = plat::ui;
// These numbers are positions in the sheet and are handed to SetActivePage, so a change in the
// order of the sheet's pages has to be followed here.
constexpr size_t kFlashPage = 2;
constexpr size_t kPDFPage = 3;
constexpr size_t kSizePage = 4;
constexpr size_t kThemePage = 5;

// Each test starts from the same kept values, and ExpectKept compares against those same numbers,
// so SetUp and ExpectKept must be changed together.
class SetupPagesTest : public DialogTest {
protected:
    // The base SetUp comes first because the lines after it work on the settings. An ASSERT that
    // fails here also keeps the test body from running, so no test goes on from a half-set start.
    void SetUp() override
    {
        DialogTest::SetUp();
        // The cases further down lean on these two numbers: 97 is refused because it is above 96,
        // and 7 because it is below 8.
        ASSERT_TRUE(settings->SetFlashScalableFontSizeMin(8) && settings->SetFlashScalableFontSizeMax(96));
        ASSERT_TRUE(settings->SetWorkMemorySize(8192) && settings->SetPDFScrollbarSize(10));
        ASSERT_TRUE(settings->SetSkinID(1));
        // Cleared last, so a request seen later comes from the test's own steps and not from
        // setting up.
        settings->restartRequest = 0;
    }
    // The tests read the result as whether the button ended the sheet: true after Cancel or an
    // accepted OK, false when OK was refused and the sheet stayed open.
    bool Run(size_t page, const std::function<void(ui::PropertyPage&)>& edit, uint32_t button)
    {
        return RunSheet(page, edit, button);
    }
    // EXPECT rather than ASSERT, so one failure still lets the other values be compared and the
    // report shows everything that changed.
    void ExpectKept() const
    {
        EXPECT_EQ(settings->GetFlashScalableFontSizeMin(), 8);
        EXPECT_EQ(settings->GetFlashScalableFontSizeMax(), 96);
        EXPECT_EQ(settings->GetWorkMemorySize(), 8192);
        EXPECT_EQ(settings->GetPDFScrollbarSize(), 10);
        EXPECT_EQ(settings->GetSkinID(), 1);
        EXPECT_EQ(settings->restartRequest, 0);
    }
    // The position in the list is also the stored skin number: a kept 1 shows position 1, and
    // choosing position 3 stores 3.
    static int64_t Theme(ui::PropertyPage& page)
    {
        return plat::MessageSend(page.GetItem(sk3::IDC_THEME_LIST), ui::msg::CbGetCurSel, 0, 0);
    }
};

// Each page gets a run of its own, and the single check at the end covers all three, since nothing
// in between sets the values back.
TEST_F(SetupPagesTest, ThePagesShowTheKeptValuesAndCancelChangesNothing)
{
    EXPECT_TRUE(Run(kFlashPage,
                    [](ui::PropertyPage& page) {
                        EXPECT_EQ(page.GetItemText(sk3::IDC_FLASH_FONT_MIN), "8");
                        EXPECT_EQ(page.GetItemText(sk3::IDC_FLASH_FONT_MAX), "96");
                        EXPECT_EQ(page.GetItemText(sk3::IDC_FLASH_WORK_MEMORY), "8192");
                        // Both edits are values OK would accept, as the next test shows, so only
                        // Cancel can be the reason they are not stored.
                        page.SetItemText(sk3::IDC_FLASH_FONT_MIN, "12");
                        page.SetItemText(sk3::IDC_FLASH_WORK_MEMORY, "4096");
                    },
                    ui::IDCANCEL));
    EXPECT_TRUE(Run(kPDFPage,
                    [](ui::PropertyPage& page) {
                        EXPECT_EQ(page.GetItemText(sk3::IDC_PDF_SCROLLBAR), "10");
                        page.SetItemText(sk3::IDC_PDF_SCROLLBAR, "16");
                    },
                    ui::IDCANCEL));
    EXPECT_TRUE(Run(kThemePage,
                    [](ui::PropertyPage& page) {
                        EXPECT_EQ(plat::MessageSend(page.GetItem(sk3::IDC_THEME_LIST), ui::msg::CbGetCount, 0, 0),
                                  sk3::CPageTheme::kThemeCount);
                        EXPECT_EQ(Theme(page), 1);
                        // Another position than the kept 1, so a choice stored in spite of Cancel
                        // would show up in ExpectKept.
                        plat::MessageSend(page.GetItem(sk3::IDC_THEME_LIST), ui::msg::CbSetCurSel, 3, 0);
                    },
                    ui::IDCANCEL));
    ExpectKept();
}

// OK stores each page's values; none of these pages asks for a restart.
TEST_F(SetupPagesTest, OkStoresTheEditedValues)
{
    EXPECT_TRUE(Run(kFlashPage,
                    [](ui::PropertyPage& page) {
                        page.SetItemText(sk3::IDC_FLASH_FONT_MIN, "12");
                        // Smallest and largest are made equal on purpose: 12 and 12 must pass,
                        // because only a smallest above the largest is refused.
                        page.SetItemText(sk3::IDC_FLASH_FONT_MAX, "12");
                        page.SetItemText(sk3::IDC_FLASH_WORK_MEMORY, "4096");
                    },
                    ui::IDOK));
    EXPECT_EQ(settings->GetFlashScalableFontSizeMin(), 12);
    EXPECT_EQ(settings->GetFlashScalableFontSizeMax(), 12);
    EXPECT_EQ(settings->GetWorkMemorySize(), 4096);
    EXPECT_TRUE(Run(kPDFPage, [](ui::PropertyPage& page) { page.SetItemText(sk3::IDC_PDF_SCROLLBAR, "16"); }, ui::IDOK));
    EXPECT_EQ(settings->GetPDFScrollbarSize(), 16);
    EXPECT_TRUE(Run(kThemePage,
                    [](ui::PropertyPage& page) {
                        // The test only sets the selection and sends no change notification of its
                        // own, yet OK has to store position 3.
                        plat::MessageSend(page.GetItem(sk3::IDC_THEME_LIST), ui::msg::CbSetCurSel, 3, 0);
                    },
                    ui::IDOK));
    EXPECT_EQ(settings->GetSkinID(), 3);
    EXPECT_EQ(settings->restartRequest, 0);
    // Accepted values must bring up no message in any of the three runs.
    EXPECT_TRUE(shown.empty());
}

// A number outside its range, not a number, or a smallest font above the
// largest is told to the user; the sheet stays and nothing is stored.
TEST_F(SetupPagesTest, AValueOutsideItsRangeIsRefused)
{
    // One bad entry: the page it is on, the field, the text typed there and the string id of the
    // message expected for it.
    struct Case {
        size_t page;
        uint32_t id;
        const char* typed;
        uint32_t message;
    };
    // The two kFontMinAboveMax rows hold numbers that are fine by themselves. 97 lies within 1 to
    // 999 but above the kept largest 96, and 7 lies below the kept smallest 8, so they must give
    // the other message.
    const Case cases[] = {
        {kFlashPage, sk3::IDC_FLASH_FONT_MIN, "0", sk3::ids::kBadNumber},
        {kFlashPage, sk3::IDC_FLASH_FONT_MAX, "1000", sk3::ids::kBadNumber},
        {kFlashPage, sk3::IDC_FLASH_WORK_MEMORY, "255", sk3::ids::kBadNumber},
        {kFlashPage, sk3::IDC_FLASH_WORK_MEMORY, "65537", sk3::ids::kBadNumber},
        {kFlashPage, sk3::IDC_FLASH_FONT_MIN, "97", sk3::ids::kFontMinAboveMax},
        {kFlashPage, sk3::IDC_FLASH_FONT_MAX, "7", sk3::ids::kFontMinAboveMax},
        {kPDFPage, sk3::IDC_PDF_SCROLLBAR, "0", sk3::ids::kBadNumber},
        {kPDFPage, sk3::IDC_PDF_SCROLLBAR, "100", sk3::ids::kBadNumber},
        {kPDFPage, sk3::IDC_PDF_SCROLLBAR, "1 2", sk3::ids::kBadNumber},
        {kPDFPage, sk3::IDC_PDF_SCROLLBAR, "", sk3::ids::kBadNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Messages pile up in this list, so without clearing it the comparison with exactly one
        // text would fail from the second case on.
        shown.clear();
        const bool ended = Run(c.page,
                               [&c](ui::PropertyPage& page) {
                                   // A good value beside the bad one is not stored either.
                                   if (c.id != sk3::IDC_FLASH_WORK_MEMORY && c.page == kFlashPage)
                                       page.SetItemText(sk3::IDC_FLASH_WORK_MEMORY, "4096");
                                   page.SetItemText(c.id, c.typed);
                               },
                               ui::IDOK);
        EXPECT_FALSE(ended);
        // Comparing the whole list also catches a bad value that is told twice.
        EXPECT_EQ(ShownTexts(), std::vector<std::string>{sk3::LoadResString(c.message)});
        // Checked inside the loop, so a value stored by mistake is reported under the case that
        // stored it.
        ExpectKept();
    }
    // The ends of each range are taken.
    for (const auto& [id, typed] : {std::pair{sk3::IDC_FLASH_FONT_MIN, "1"}, std::pair{sk3::IDC_FLASH_FONT_MAX, "999"},
                                    std::pair{sk3::IDC_FLASH_WORK_MEMORY, "256"}}) {
        // Plain copies, because a lambda cannot capture structured bindings before C++20.
        const uint32_t box = id;
        const std::string text = typed;
        // Each run builds on what the one before stored, and the order keeps smallest at or below
        // largest throughout: 1 against 96, then 999 against 1.
        EXPECT_TRUE(Run(kFlashPage, [box, &text](ui::PropertyPage& page) { page.SetItemText(box, text); }, ui::IDOK));
    }
    EXPECT_EQ(settings->GetFlashScalableFontSizeMin(), 1);
    EXPECT_EQ(settings->GetFlashScalableFontSizeMax(), 999);
    EXPECT_EQ(settings->GetWorkMemorySize(), 256);
    // The neighbours 0 and 100 are refused above, which pins the range to 1 through 99.
    for (const char* typed : {"1", "99"}) {
        const std::string text = typed;
        EXPECT_TRUE(Run(kPDFPage, [&text](ui::PropertyPage& page) { page.SetItemText(sk3::IDC_PDF_SCROLLBAR, text); },
                        ui::IDOK));
        EXPECT_EQ(settings->GetPDFScrollbarSize(), std::stoi(text));
    }
}

// A kept theme that is none of the list shows the first one, and OK
// without a choice leaves the kept value as it was.
TEST_F(SetupPagesTest, AnUnknownThemeIsKeptUntilTheUserChooses)
{
    ASSERT_TRUE(settings->SetSkinID(9));
    // The list shows position 0 while 9 is kept. An OK that simply stored the shown position would
    // write 0 here and lose the 9.
    EXPECT_TRUE(Run(kThemePage, [](ui::PropertyPage& page) { EXPECT_EQ(Theme(page), 0); }, ui::IDOK));
    EXPECT_EQ(settings->GetSkinID(), 9);
    // A real choice does replace the unknown value, so keeping it does not block later edits.
    EXPECT_TRUE(Run(kThemePage,
                    [](ui::PropertyPage& page) {
                        plat::MessageSend(page.GetItem(sk3::IDC_THEME_LIST), ui::msg::CbSetCurSel, 2, 0);
                    },
                    ui::IDOK));
    EXPECT_EQ(settings->GetSkinID(), 2);
}

// Two languages by four pages give eight pictures. The sheet is built directly instead of through
// Run because no button is to end it.
TEST_F(SetupPagesTest, PicturesOfThePages)
{
    for (const bool japanese : {false, true}) {
        // The language is set before the sheet is created, so its texts are loaded in that
        // language.
        ui::UiLanguageSet(japanese);
        for (const auto& [page, name] :
             {std::pair{kFlashPage, "flash"}, std::pair{kPDFPage, "pdf"}, std::pair{kSizePage, "size"},
              std::pair{kThemePage, "theme"}}) {
            sk3::CDlgSetup sheet(&View());
            ASSERT_TRUE(sheet.Create(&View()));
            ASSERT_TRUE(sheet.SetActivePage(page));
            (void)plat::LoopRunFor(30);
            Picture(sheet.GetSafeHandle(), std::string("options-") + name, japanese);
            // Each pass makes a new sheet, so the old window is taken down before the next one is
            // created.
            plat::WindowDestroy(sheet.GetSafeHandle());
        }
    }
}

}  // namespace
}  // namespace viewtest
