// The Options sheet's size page: it shows the display the browser runs
// with, edits the display templates, and on OK keeps the chosen entry and
// size, writes the template file and asks for a restart only for a change.
#include "app/views/tests/dialog_fixture.h"

#include <filesystem>
#include <functional>

#include "app/dialogs/setup_sheet.h"
#include "app/shell/disp_template.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "platform/loop/loop.h"
#include "platform/ui/ui.h"

namespace viewtest {
namespace {

namespace ui = plat::ui;
// The size page's position in the sheet; it must follow any change in the order of the pages.
constexpr size_t kSizePage = 4;

// Entry 0 of the page's list is the default display and is not in the template file. List entry n
// is therefore template n - 1 of the file: entry 2 is read back with GetTemplate(1).
class SizePageTest : public DialogTest {
protected:
    // The template file is removed so that templates written by an earlier test cannot add to the
    // entries counted here.
    void SetUp() override
    {
        DialogTest::SetUp();
        // These differ from the default entry's 240 by 320 dots and font size 20, so a page
        // showing the default instead of the running display is noticed.
        ASSERT_TRUE(settings->SetDispMode(0) && settings->SetDispDotSize({300, 400}));
        ASSERT_TRUE(settings->SetDispFontSize(24) && settings->SetSelectDispTemplateIndex(0));
        settings->restartRequest = 0;
        // A file that is not there is no error for remove; it just returns false.
        std::filesystem::remove(sk3::CSK3StdDispTemplateList::GetTemplateFilePath());
    }
    bool Run(const std::function<void(ui::PropertyPage&)>& edit, uint32_t button)
    {
        return RunSheet(kSizePage, edit, button);
    }
    // This only fills the fields. The list changes when Add or Change is pressed, while OK takes
    // the fields as the display itself. The font is a position in its list, not a size: 1 stands
    // for 20, 2 for 24 and 3 for 30.
    static void Fill(ui::PropertyPage& page, const std::string& name, bool byChar, const std::string& width,
                     const std::string& height, int font)
    {
        page.SetItemText(sk3::IDC_SIZE_NAME, name);
        page.CheckButton(sk3::IDC_SIZE_BY_CHAR, byChar);
        page.SetItemText(sk3::IDC_SIZE_WIDTH, width);
        page.SetItemText(sk3::IDC_SIZE_HEIGHT, height);
        plat::MessageSend(page.GetItem(sk3::IDC_SIZE_FONT), ui::msg::CbSetCurSel, static_cast<plat::WParam>(font), 0);
    }
    // Hides the fixture's Press, which takes a sheet and one of its buttons; inside this class
    // that one needs the DialogTest:: prefix.
    static void Press(ui::PropertyPage& page, uint32_t id)
    {
        plat::MessageSend(page.GetItem(id), ui::msg::BmClick, 0, 0);
    }
    // The user clicks entry `index` of the list.
    static void Choose(ui::PropertyPage& page, int index)
    {
        const plat::WindowHandle list = page.GetItem(sk3::IDC_SIZE_LIST);
        plat::MessageSend(list, ui::msg::LbSetCurSel, static_cast<plat::WParam>(index), 0);
        // The selection is set by message, so the change notification is sent by hand to make the
        // page load the entry. The control id goes in the low 16 bits, the notification code above
        // them, and the list's handle in the last argument.
        plat::MessageSend(page.GetSafeHandle(), plat::msg::Command,
                          static_cast<plat::WParam>(sk3::IDC_SIZE_LIST | (ui::lbn::SelChange << 16)),
                          static_cast<plat::LParam>(list));
    }
    // The default entry is counted too, so the result is one more than the number of templates.
    static int64_t Count(ui::PropertyPage& page)
    {
        return plat::MessageSend(page.GetItem(sk3::IDC_SIZE_LIST), ui::msg::LbGetCount, 0, 0);
    }
    // A new list object is read instead of the page's own, so the names are those that reached the
    // file. Without a file the result is empty.
    static std::vector<std::string> SavedNames()
    {
        sk3::CSK3StdDispTemplateList saved;
        std::vector<std::string> names;
        sk3::CSK3StdDispTemplate t;
        // GetTemplate returns false at the first index past the end, which ends the loop.
        for (int32_t i = 0; saved.GetTemplate(i, t); ++i)
            names.push_back(t.name);
        return names;
    }
};

TEST_F(SizePageTest, ShowsTheRunningDisplayAndCancelChangesNothing)
{
    EXPECT_TRUE(Run(
        [](ui::PropertyPage& page) {
            EXPECT_EQ(Count(page), 1) << "only the default entry without a template file";
            EXPECT_EQ(plat::MessageSend(page.GetItem(sk3::IDC_SIZE_LIST), ui::msg::LbGetCurSel, 0, 0), 0);
            EXPECT_FALSE(page.IsButtonChecked(sk3::IDC_SIZE_BY_CHAR));
            EXPECT_EQ(page.GetItemText(sk3::IDC_SIZE_WIDTH), "300");
            EXPECT_EQ(page.GetItemText(sk3::IDC_SIZE_HEIGHT), "400");
            // Position 2 of the font list is the size 24 kept by SetUp.
            EXPECT_EQ(plat::MessageSend(page.GetItem(sk3::IDC_SIZE_FONT), ui::msg::CbGetCurSel, 0, 0), 2);
            Fill(page, "wide", false, "480", "640", 3);
            Press(page, sk3::IDC_SIZE_ADD);
            // The new entry appears in the list at once but lives only in the page until OK, which
            // is why Cancel can drop it.
            EXPECT_EQ(Count(page), 2);
        },
        ui::IDCANCEL));
    EXPECT_TRUE(SavedNames().empty()) << "Cancel wrote the template file";
    EXPECT_EQ(settings->GetDispDotSize(), (sk3::CSize{300, 400}));
    EXPECT_EQ(settings->GetDispFontSize(), 24);
    EXPECT_EQ(settings->restartRequest, 0);
    // OK over the unchanged page restarts nothing.
    EXPECT_TRUE(Run([](ui::PropertyPage&) {}, ui::IDOK));
    EXPECT_EQ(settings->restartRequest, 0);
}

// An added template is chosen; OK keeps it, its size and the file.
TEST_F(SizePageTest, OkKeepsTheChosenTemplateAndWritesTheFile)
{
    EXPECT_TRUE(Run(
        [](ui::PropertyPage& page) {
            // This entry is measured in characters and the next one in dots, so both kinds go
            // through the file.
            Fill(page, "small", true, "12", "16", 0);
            Press(page, sk3::IDC_SIZE_ADD);
            Fill(page, "wide", false, "480", "640", 3);
            Press(page, sk3::IDC_SIZE_ADD);
            EXPECT_EQ(Count(page), 3);
            // Add also selects the new entry. With the default at 0 and "small" at 1, "wide" is
            // entry 2.
            EXPECT_EQ(plat::MessageSend(page.GetItem(sk3::IDC_SIZE_LIST), ui::msg::LbGetCurSel, 0, 0), 2);
        },
        ui::IDOK));
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{"small", "wide"}));
    // The stored index counts the default entry, so it is 2 although "wide" is the second name in
    // the file, at index 1.
    EXPECT_EQ(settings->GetSelectDispTemplateIndex(), 2);
    EXPECT_EQ(settings->GetDispMode(), 0);
    EXPECT_EQ(settings->GetDispDotSize(), (sk3::CSize{480, 640}));
    // Fill chose font position 3, and what is stored is the size behind it, 30.
    EXPECT_EQ(settings->GetDispFontSize(), 30);
    EXPECT_EQ(settings->GetDispTemplateName(), "wide");
    EXPECT_EQ(settings->restartRequest, 1);

    // Choosing a template shows it; choosing the default shows the default display.
    settings->restartRequest = 0;
    EXPECT_TRUE(Run(
        [](ui::PropertyPage& page) {
            // A new sheet has read the two templates back from the file; the default entry makes
            // three.
            EXPECT_EQ(Count(page), 3);
            Choose(page, 1);
            EXPECT_EQ(page.GetItemText(sk3::IDC_SIZE_NAME), "small");
            EXPECT_TRUE(page.IsButtonChecked(sk3::IDC_SIZE_BY_CHAR));
            EXPECT_EQ(page.GetItemText(sk3::IDC_SIZE_WIDTH), "12");
            Choose(page, 0);
            EXPECT_FALSE(page.IsButtonChecked(sk3::IDC_SIZE_BY_CHAR));
            // The default entry shows its own 240 by 320, not the 480 by 640 the settings hold at
            // this point.
            EXPECT_EQ(page.GetItemText(sk3::IDC_SIZE_WIDTH), "240");
            EXPECT_EQ(page.GetItemText(sk3::IDC_SIZE_HEIGHT), "320");
            EXPECT_EQ(plat::MessageSend(page.GetItem(sk3::IDC_SIZE_FONT), ui::msg::CbGetCurSel, 0, 0), 1);
        },
        ui::IDOK));
    EXPECT_EQ(settings->GetSelectDispTemplateIndex(), 0);
    EXPECT_EQ(settings->GetDispDotSize(), (sk3::CSize{240, 320}));
    EXPECT_EQ(settings->GetDispFontSize(), 20);
    EXPECT_EQ(settings->restartRequest, 1);
}

// Change replaces the chosen template, Remove takes it out; both reach the file on OK.
TEST_F(SizePageTest, ChangeAndRemoveReachTheFileOnOK)
{
    EXPECT_TRUE(Run(
        [](ui::PropertyPage& page) {
            // Afterwards the list is default, a, b, c, at positions 0 to 3.
            for (const char* name : {"a", "b", "c"}) {
                Fill(page, name, false, "240", "320", 1);
                Press(page, sk3::IDC_SIZE_ADD);
            }
        },
        ui::IDOK));
    EXPECT_TRUE(Run(
        [](ui::PropertyPage& page) {
            Choose(page, 2);
            Fill(page, "b2", false, "300", "400", 1);
            Press(page, sk3::IDC_SIZE_CHANGE);
            // Removing "a" at 1 moves "b2" from 2 to 1, so the change at position 2 has to come
            // before the removal.
            Choose(page, 1);
            Press(page, sk3::IDC_SIZE_REMOVE);
            // Four entries less one: the default, "b2" and "c".
            EXPECT_EQ(Count(page), 3);
            // The default entry is neither changed nor removed.
            Choose(page, 0);
            Press(page, sk3::IDC_SIZE_REMOVE);
            // The size is a valid one, so OK can still end the sheet, and a name "x" turning up in
            // the file would show that the default entry was changed.
            Fill(page, "x", false, "300", "400", 1);
            Press(page, sk3::IDC_SIZE_CHANGE);
            EXPECT_EQ(Count(page), 3);
        },
        ui::IDOK));
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{"b2", "c"}));
    sk3::CSK3StdDispTemplateList saved;
    sk3::CSK3StdDispTemplate t;
    ASSERT_TRUE(saved.GetTemplate(0, t));
    // Added as 240 by 320, so 300 by 400 shows that Change carried the size over and not just the
    // name.
    EXPECT_EQ(t.width, 300);
    EXPECT_EQ(t.height, 400);
}

// Names: none, or more than 100 bytes, are refused and told; 100 bytes are taken.
// Sizes: 1 to 99 characters, or 220 to 1000 by 240 to 920 dots.
TEST_F(SizePageTest, BadNamesAndSizesAreRefused)
{
    struct Case {
        std::string name;
        bool byChar;
        const char* width;
        const char* height;
        uint32_t message;  // 0: taken
    };
    // Each refused row has a single fault, so a failure points at one rule. The limits come in
    // pairs: 219 and 220, 1000 and 1001, 239 and 240, 920 and 921, 99 and 100.
    const Case cases[] = {
        {"", false, "240", "320", sk3::ids::kSizeNoName},
        {std::string(101, 'n'), false, "240", "320", sk3::ids::kTemplateNameTooLong},
        {std::string(100, 'n'), false, "240", "320", 0},
        {"d1", false, "219", "320", sk3::ids::kSizeBad},
        {"d2", false, "1001", "320", sk3::ids::kSizeBad},
        {"d3", false, "240", "239", sk3::ids::kSizeBad},
        {"d4", false, "240", "921", sk3::ids::kSizeBad},
        {"d5", false, "220", "240", 0},
        {"d6", false, "1000", "920", 0},
        {"c1", true, "0", "16", sk3::ids::kSizeBad},
        {"c2", true, "12", "100", sk3::ids::kSizeBad},
        {"c3", true, "1", "99", 0},
        {"c4", true, "12x", "16", sk3::ids::kSizeBad},
    };
    // All cases share one open sheet, so entries taken earlier stay in the list while later ones
    // are tried.
    EXPECT_TRUE(Run(
        [this, &cases](ui::PropertyPage& page) {
            // Starts at 1 for the default entry. Four cases are taken, so it ends at 5 and the
            // last one taken, "c3", is at position 4.
            int64_t expected = 1;
            for (const Case& c : cases) {
                // The name is cut to 8 characters to keep the 100 and 101 byte names out of the
                // trace.
                SCOPED_TRACE(c.name.substr(0, 8) + " " + c.width + "x" + c.height);
                shown.clear();
                Fill(page, c.name, c.byChar, c.width, c.height, 1);
                Press(page, sk3::IDC_SIZE_ADD);
                if (c.message == 0) {
                    ++expected;
                    EXPECT_TRUE(shown.empty());
                } else {
                    EXPECT_EQ(ShownTexts(), std::vector<std::string>{sk3::LoadResString(c.message)});
                }
                // Checked for refused cases too: a message alone is not enough, the entry must
                // also stay out of the list.
                EXPECT_EQ(Count(page), expected);
            }
            // The last one taken is shown again, so OK can end the sheet.
            Choose(page, static_cast<int>(expected - 1));
        },
        ui::IDOK));
    // A bad size typed for the display itself keeps the sheet open.
    shown.clear();
    // Add is not pressed, so this is OK's own check of the fields: 100 by 100 dots is below the
    // smallest 220 by 240.
    EXPECT_FALSE(Run([](ui::PropertyPage& page) { Fill(page, "", false, "100", "100", 1); }, ui::IDOK));
    // The name is empty as well, yet only the size is told: a name is asked for when adding a
    // template, not for the display itself.
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{sk3::LoadResString(sk3::ids::kSizeBad)});
}

}  // namespace
}  // namespace viewtest
