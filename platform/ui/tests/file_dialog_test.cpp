// The open-file dialog: filter texts, patterns, listing, choosing and cancelling.
#include "platform/ui/file_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/loop/loop.h"
#include "platform/ui/ui.h"
#include "ui_test_support.h"

namespace {

namespace ui = plat::ui;
namespace fs = std::filesystem;

struct FilterCase {
    const char* name;
    const char* text;
    std::vector<ui::FileFilter> entries;
};

const FilterCase kFilterCases[] = {
    {"Empty", "", {}},
    {"OnePair", "Images(*.gif)|*.gif|", {{"Images(*.gif)", {"*.gif"}}}},
    {"SeveralPatternsTrailingSemicolon", "All(*.gif;*.jpg)|*.gif;*.jpg;|", {{"All(*.gif;*.jpg)", {"*.gif", "*.jpg"}}}},
    {"TwoPairsEndedByDoubleBar", "A|*.a||B|*.b|", {{"A", {"*.a"}}}},
    {"LabelWithoutPatternsSkipped", "A||B|*.b|", {{"B", {"*.b"}}}},
    {"MissingLastBar", "A|*.a|B|*.b", {{"A", {"*.a"}}, {"B", {"*.b"}}}},
    // The second byte of a double-byte character can be the bar's byte ("\x83\x7C").
    {"DoubleByteLabelHoldingTheBarsByte", "\x83\x7C\x81[(*.gif)|*.gif|", {{"\x83\x7C\x81[(*.gif)", {"*.gif"}}}},
};

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, Parses) { EXPECT_EQ(ui::ParseFileFilter(GetParam().text), GetParam().entries); }

INSTANTIATE_TEST_SUITE_P(Cases, FilterTest, ::testing::ValuesIn(kFilterCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PatternTest, MatchesLikeTheDesktop)
{
    struct Row {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Row rows[] = {
        {"*.gif", "a.gif", true},   {"*.gif", "A.GIF", true},     {"*.gif", "a.gifx", false},
        {"*.jpg", "x.jpeg", false}, {"*.*", "noext", true},       {"*", "", true},
        {"a?c", "abc", true},       {"a?c", "ac", false},         {"*.3gp", "clip.3GP", true},
        {"*a*b", "xxaxxbxb", true}, {"*.gif", ".gif", true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ui::PatternMatches(r.pattern, r.name), r.match) << r.pattern << " " << r.name;
}

class FileDialogTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        dir_ = fs::temp_directory_path() / ("nx_ui_dialog_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "sub");
        for (const char* name : {"a.gif", "b.JPG", "c.txt", "sub/inner.gif"})
            std::ofstream(dir_ / name) << "x";
    }
    void TearDown() override
    {
        fs::remove_all(dir_);
        UiTest::TearDown();
    }
    fs::path dir_;
};

TEST_F(FileDialogTest, ListsByFilterAndChoosesAFile)
{
    ui::OpenFileDialog dialog({parent_, "Open", "Pictures|*.gif;*.jpg|All|*.*|", 1, dir_.string()});
    ASSERT_TRUE(dialog.open());
    EXPECT_EQ(dialog.listed(), (std::vector<std::string>{"[..]", "[sub]", "a.gif", "b.JPG"}));
    EXPECT_EQ(ui::FocusGet(), dialog.nameEdit());
    // Tab and Shift+Tab walk the parts in their order, wrapping around.
    key(dialog.nameEdit(), ui::vk::Tab);
    EXPECT_EQ(ui::FocusGet(), dialog.filterBox());
    key(dialog.filterBox(), ui::vk::Tab);
    key(dialog.okButton(), ui::vk::Tab);
    key(dialog.cancelButton(), ui::vk::Tab);
    EXPECT_EQ(ui::FocusGet(), dialog.fileList());
    key(dialog.fileList(), ui::vk::Tab, true);
    EXPECT_EQ(ui::FocusGet(), dialog.cancelButton());
    ui::FocusSet(dialog.nameEdit());

    // The second filter offers every file.
    send(dialog.filterBox(), ui::msg::CbShowDropDown, 1);
    send(dialog.filterBox(), plat::msg::KeyDown, ui::vk::Down);
    send(dialog.filterBox(), plat::msg::KeyDown, ui::vk::Return);
    EXPECT_EQ(dialog.listed(), (std::vector<std::string>{"[..]", "[sub]", "a.gif", "b.JPG", "c.txt"}));

    // A double click on a folder opens it; a name that is no file keeps the dialog.
    const int32_t h = static_cast<int32_t>(send(dialog.fileList(), ui::msg::LbGetItemHeight));
    click(dialog.fileList(), 5, 2 + h + 2);
    send(dialog.fileList(), plat::msg::LButtonDoubleClick, 1, plat::MakeLParam(5, 2 + h + 2));
    EXPECT_EQ(fs::path(dialog.directory()), dir_ / "sub");
    ui::ControlSetText(dialog.nameEdit(), "missing.gif");
    click(dialog.okButton(), 5, 5);
    EXPECT_FALSE(dialog.finished());

    // Typing a name and pressing Enter in the edit chooses it.
    ui::ControlSetText(dialog.nameEdit(), "");
    ui::FocusSet(dialog.nameEdit());
    type(dialog.nameEdit(), "inner.gif");
    key(dialog.nameEdit(), ui::vk::Return);
    ASSERT_TRUE(dialog.finished());
    EXPECT_EQ(dialog.result(), (dir_ / "sub" / "inner.gif").string());
}

// The dialog comes up drawn, and drawn again its ground does not hide its parts.
TEST_F(FileDialogTest, ComesUpDrawnWithItsParts)
{
    ui::OpenFileDialog dialog({parent_, "Open", "All|*.*|", 1, dir_.string()});
    ASSERT_TRUE(dialog.open());
    const auto face = plat::gfx::RgbFromColorRef(ui::SystemColor(ui::SysColor::ButtonFace));
    const auto ground = plat::gfx::RgbFromColorRef(ui::SystemColor(ui::SysColor::Window));
    for (const char* when : {"come up", "drawn again"}) {
        EXPECT_EQ(uitest::ShownPixel(dialog.window(), 4, 4), face) << when;
        const plat::Rect list = plat::WindowClientRect(dialog.fileList());
        EXPECT_EQ(uitest::ShownPixel(dialog.fileList(), list.width() / 2, list.height() - 6), ground) << when;
        ui::Invalidate(dialog.window());
    }
}

// The list and the name are the system's code page; the desktop's names and
// the chosen path its own: a Japanese name is listed readable, taken when
// typed, and a new one is saved under its own name.
TEST_F(FileDialogTest, NamesAreShownAndTakenInTheSystemsCodePage)
{
    const std::string desktop = "\u8cc7\u6599", system = "\x8e\x91\x97\xbf";  // "資料"
    // "é" has no spelling in the code page: it is listed, and taken, as it is.
    const std::string unspelt = "\u00e9.gif";
    for (const std::string& name : {desktop + ".gif", unspelt})
        std::ofstream(dir_ / name) << "x";
    for (const auto& [typed, file] : {std::pair{system + ".gif", desktop + ".gif"}, std::pair{unspelt, unspelt}}) {
        ui::OpenFileDialog dialog({parent_, "Open", "Pictures|*.gif|", 1, dir_.string()});
        ASSERT_TRUE(dialog.open());
        EXPECT_EQ(dialog.listed(), (std::vector<std::string>{"[..]", "[sub]", "a.gif", system + ".gif", unspelt}));
        ui::ControlSetText(dialog.nameEdit(), typed);
        click(dialog.okButton(), 5, 5);
        ASSERT_TRUE(dialog.finished()) << file;
        EXPECT_EQ(dialog.result(), (dir_ / file).string());
    }
    ui::OpenFileRequest save{parent_, "Save", "", 1, dir_.string()};
    save.save = true;
    save.defaultExtension = ".bmp";
    ui::OpenFileDialog dialog(save);
    ASSERT_TRUE(dialog.open());
    ui::ControlSetText(dialog.nameEdit(), system);
    click(dialog.okButton(), 5, 5);
    ASSERT_TRUE(dialog.finished());
    EXPECT_EQ(dialog.result(), (dir_ / (desktop + ".bmp")).string());
}

TEST_F(FileDialogTest, ModalRunDisablesTheOwnerAndEscapeCancels)
{
    ui::OpenFileDialog dialog({parent_, "Open", "", 1, dir_.string()});
    ASSERT_TRUE(dialog.open());
    // Escape arrives through the loop while the dialog runs.
    plat::MessagePost(dialog.nameEdit(), plat::msg::KeyDown, ui::vk::Escape, 0);
    EXPECT_FALSE(dialog.run().has_value());
    EXPECT_TRUE(dialog.finished());
    EXPECT_EQ(uitest::Log().enables, (std::vector<plat::WParam>{0, 1})) << "disabled for the run, then enabled";
    EXPECT_TRUE(ui::WindowIsEnabled(parent_));
}

}  // namespace
