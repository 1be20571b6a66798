// The "Size" menu of display templates and the display a start works out: the size, the font,
// the menu's marks and the user agent's screen values.
#include "app/shell/disp_template.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/views/tests/view_fixture.h"
#include "platform/loop/loop.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui.h"

namespace {

using namespace viewtest;

class SizeMenuTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // The templates are read when the menu is built: the program starts
        // once to have a settings object that says where they are kept.
        Start({});
        sk3::CSK3StdDispTemplateList list;
        while (list.GetTemplateCount() > 0)
            list.RemoveTemplate(0);
        ASSERT_TRUE(list.AddTemplate({"wide", 0, 300, 400, 24}));
        ASSERT_TRUE(list.AddTemplate({"chars", 1, 20, 10, 20}));
        list.WriteTemplateFile();
        app.reset();
        StartRunning();
    }
    sk3::CSK3CNTView& Cnt() const { return dynamic_cast<sk3::CSK3CNTView&>(View()); }
    static sk3::CSK3CNTSettings& Settings() { return *sk3::GetSettings(); }
    void Choose(int item)
    {
        View().Send(plat::msg::Command, sk3::ID_SIZE_FIRST + static_cast<uint32_t>(item), 0);
        Run();
        ASSERT_TRUE(View().IsBrowserRunning());
    }
    [[nodiscard]] std::vector<bool> Marks() const
    {
        std::vector<bool> marks;
        for (int item = 0; item <= 2; ++item)
            marks.push_back(Cnt().IsSizeItemChecked(item));
        return marks;
    }
    void Restart()
    {
        View().RestartBrowser("http://start/");
        Run();
    }
    static std::string UserAgent() { return Settings().GetUserAgent(); }
};

TEST_F(SizeMenuTest, TheMenuIsTheFifthEntryWithDefaultAndEveryTemplate)
{
    plat::ui::Menu* main = Frame().GetMainMenu();
    ASSERT_NE(main, nullptr);
    ASSERT_GT(main->Count(), 4u);
    EXPECT_EQ(main->items[4].text, sk3::LoadResString(sk3::ids::kSizeMenu));
    plat::ui::Menu* size = main->SubMenu(4);
    ASSERT_NE(size, nullptr);
    ASSERT_EQ(size->Count(), 3u);
    const char* names[] = {"Default", "wide", "chars"};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(size->items[i].id, sk3::ID_SIZE_FIRST + i);
        EXPECT_EQ(size->items[i].text, names[i]);
    }
}

TEST_F(SizeMenuTest, ATemplateInDotsIsTheDisplayOfTheNextStartAndCarriesTheMark)
{
    const int starts = FakeKernel().Count("StartBrowser");
    Choose(1);
    EXPECT_EQ(FakeKernel().Count("StartBrowser"), starts + 1);
    EXPECT_EQ(Settings().GetDispMode(), 0);
    EXPECT_EQ(Settings().GetDispDotSize().cx, 300);
    EXPECT_EQ(Settings().GetDispDotSize().cy, 400);
    EXPECT_EQ(Settings().GetDispFontSize(), 24);
    EXPECT_EQ(Settings().GetSelectDispTemplateIndex(), 1);
    EXPECT_EQ(Settings().GetDefaultMKOption(), 2);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
    EXPECT_NE(UserAgent().find("W25H16"), std::string::npos) << UserAgent();
    // The handset's own 6 at the medium font, as the table scales 20 to 24.
    EXPECT_EQ(Settings().GetFontSize(4), 7) << "the font table follows the template's font";
    // A second start keeps what was chosen.
    Restart();
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Settings().GetDispDotSize().cx, 300);
}

TEST_F(SizeMenuTest, ATemplateInCharactersIsACustomDisplayWithoutAMark)
{
    Choose(1);
    Choose(2);
    EXPECT_EQ(Settings().GetDispMode(), 1);
    EXPECT_EQ(Settings().GetDispCharSize().cx, 20);
    EXPECT_EQ(Settings().GetDispCharSize().cy, 10);
    EXPECT_NE(UserAgent().find("W40H10"), std::string::npos) << UserAgent();
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(Cnt().IsCustomSize());
    EXPECT_EQ(Settings().GetSelectDispTemplateIndex(), -1);
    EXPECT_EQ(Settings().GetExeRunOption(), 1);
}

TEST_F(SizeMenuTest, DefaultIsTheModesStandardDisplayAndKeepsItsMarkThroughTheKernelsRequest)
{
    Choose(1);
    Choose(0);
    EXPECT_EQ(Settings().GetDispMode(), 0);
    EXPECT_EQ(Settings().GetDispDotSize().cx, 240);
    EXPECT_EQ(Settings().GetDispDotSize().cy, 320);
    EXPECT_EQ(Settings().GetDispFontSize(), 20);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(Cnt().IsDefaultSizeChecked());

    // The kernel asks for the default display: with "Default" marked it stays the choice.
    FakeKernel().procs.NXHTMLExt_NotifyDefaultWindow(FakeKernel().user);
    Run();
    EXPECT_EQ(Settings().GetDefaultMKOption(), 1);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false, false}));
}

TEST_F(SizeMenuTest, ADisplayOverTenThousandDotsWideIsRefusedForTheLargeDefault)
{
    ASSERT_TRUE(Settings().SetDispMode(1));
    ASSERT_TRUE(Settings().SetDispCharSize({600, 10}));
    ASSERT_TRUE(Settings().SetDispFontSize(20));
    Restart();
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{sk3::LoadResString(sk3::ids::kDisplayTooWide)});
    EXPECT_EQ(Settings().GetDispMode(), 0);
    EXPECT_EQ(Settings().GetDispDotSize().cx, 480);
    EXPECT_EQ(Settings().GetDispDotSize().cy, 640);
    EXPECT_NE(UserAgent().find("W48H32"), std::string::npos) << UserAgent();
}

// A display taller than any the browser lays out, from the settings or a
// template the file gave, is refused as a too-wide one is: its height in
// dots would not fit 32 bits, or the browser could not be made that tall.
TEST_F(SizeMenuTest, ADisplayOverTenThousandDotsTallIsRefusedForTheLargeDefault)
{
    struct Case {
        int32_t mode;
        sk3::CSize size;
        int32_t font;
    };
    for (const Case c : {Case{1, {20, 1 << 28}, 20}, Case{1, {20, 600}, 20}, Case{0, {480, 2147483600}, 20},
                         Case{0, {480, 10001}, 20}, Case{1, {20, 10}, 1 << 30}}) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.size.cx << " x " << c.size.cy << " font " << c.font);
        ASSERT_TRUE(Settings().SetSimulationMode(8));
        ASSERT_TRUE(Settings().SetExeRunOption(1));
        ASSERT_TRUE(Settings().SetDefaultMKOption(0));
        ASSERT_TRUE(Settings().SetDispMode(c.mode));
        ASSERT_TRUE(c.mode ? Settings().SetDispCharSize(c.size) : Settings().SetDispDotSize(c.size));
        ASSERT_TRUE(Settings().SetDispFontSize(c.font));
        shown.clear();
        Restart();
        EXPECT_EQ(ShownTexts().size(), 1u);
        EXPECT_EQ(Settings().GetDispMode(), 0);
        EXPECT_EQ(Settings().GetDispDotSize().cx, 480);
        EXPECT_EQ(Settings().GetDispDotSize().cy, 640);
        EXPECT_TRUE(View().IsBrowserRunning());
    }
    // As tall or as wide as may be, it is kept.
    for (const sk3::CSize largest : {sk3::CSize{480, 10000}, sk3::CSize{10000, 640}}) {
        ASSERT_TRUE(Settings().SetDispDotSize(largest));
        ASSERT_TRUE(Settings().SetDispFontSize(20));
        shown.clear();
        Restart();
        EXPECT_TRUE(ShownTexts().empty());
        EXPECT_EQ(Settings().GetDispDotSize(), largest);
    }
}

TEST_F(SizeMenuTest, TheStartsFontLetterSetsTheFontOnce)
{
    struct Case {
        const char* letter;
        int32_t mode;
        int32_t font;
    };
    const Case cases[] = {{"s", 3, 16}, {"L", 5, 24}, {"x", 3, 24}, {"X", 5, 30}, {"q", 5, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        ASSERT_TRUE(Settings().SetSimulationMode(c.mode));
        ASSERT_TRUE(Settings().SetDispFontSize(24));
        app->fontLetter = c.letter;
        Restart();
        EXPECT_EQ(Settings().GetDispFontSize(), c.font);
        EXPECT_EQ(Settings().GetDefaultMKOption(), 0);
        EXPECT_TRUE(app->fontLetter.empty()) << "the letter acts once";
    }
}

// The handset's skin gives its own sizes (5, 5, 6, 6, 8, 9, 12, for a small
// screen); a start keeps them on the medium display font and scales them
// by the display font the user chose, however it was chosen.
TEST_F(SizeMenuTest, ThePagesFontSizesAreTheHandsetsOwnScaledByTheChosenDisplayFont)
{
    struct Case {
        const char* name;
        const char* letter;  // the command line's font letter, or none
        int32_t options;     // a display font set on the Options sheet, or 0
        std::vector<int32_t> sizes;
    };
    const Case cases[] = {
        {"a plain start", "", 0, {5, 5, 6, 6, 8, 9, 12}},
        {"font L", "L", 0, {6, 6, 8, 7, 10, 11, 15}},
        {"font S", "S", 0, {4, 4, 5, 5, 7, 8, 10}},
        {"extra large on the Options sheet", "", 30, {8, 8, 9, 9, 13, 15, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKernel().calls.clear();
        if (c.options != 0) {
            ASSERT_TRUE(Settings().SetDispFontSize(c.options));
            Settings().restartRequest = 1;
            DialogAnswer answer(sk3::LoadResString(sk3::ids::kOptionsCaption), {}, plat::ui::IDOK);
            View().SendCommand(sk3::ID_OPTIONS);
            EXPECT_TRUE(answer.Found());
            Run();
        } else {
            app->fontLetter = c.letter;
            Restart();
        }
        std::vector<int32_t> pushed;
        for (int n = 1; n <= 7; ++n) {
            const FakeKernelCall* call = FakeKernel().Last("SetPrefFontSize" + std::to_string(n));
            pushed.push_back(call ? call->args[0].Int() : -1);
        }
        EXPECT_EQ(pushed, c.sizes);
    }
}

TEST_F(SizeMenuTest, HandsetsOfModeEightMeasureInTwiceTheFont)
{
    ASSERT_TRUE(Settings().SetSimulationMode(8));
    Choose(0);
    EXPECT_EQ(Settings().GetDispDotSize().cx, 480);
    EXPECT_NE(UserAgent().find("W24H16"), std::string::npos) << UserAgent();
}

// A first start, with no display chosen, shows the handset's own screen:
// the settings and the user agent say so, and an Options change that asks
// for a restart keeps that screen rather than taking the settings' stored
// large default for a display of the user's own.
TEST_F(SizeMenuTest, AFirstStartsDisplayIsTheHandsetsOwnAlsoAfterTheOptions)
{
    EXPECT_EQ(Settings().GetDispDotSize().cx, 240);
    EXPECT_EQ(Settings().GetDispDotSize().cy, 320);
    EXPECT_NE(UserAgent().find("W24H16"), std::string::npos) << UserAgent();
    Settings().restartRequest = 1;
    {
        DialogAnswer answer(sk3::LoadResString(sk3::ids::kOptionsCaption), {}, plat::ui::IDOK);
        View().SendCommand(sk3::ID_OPTIONS);
        EXPECT_TRUE(answer.Found());
    }
    Run();
    EXPECT_FALSE(Cnt().IsCustomSize());
    EXPECT_EQ(Settings().GetDispDotSize().cx, 240);
    EXPECT_EQ(Settings().GetDispDotSize().cy, 320);
    EXPECT_NE(UserAgent().find("W24H16"), std::string::npos) << UserAgent();
    // Nor does the kernel's ask for the default display (a card shown) make it taller.
    FakeKernel().procs.NXHTMLExt_NotifyDefaultWindow(FakeKernel().user);
    Run();
    EXPECT_EQ(Settings().GetDispDotSize().cx, 240);
    EXPECT_EQ(Settings().GetDispDotSize().cy, 320);
}

TEST_F(SizeMenuTest, AnOptionsChangeMarksTheItemItsDisplayStandsFor)
{
    struct Case {
        const char* name;
        sk3::CSize dots;
        int32_t font;
        int32_t index;
        std::vector<bool> marks;
        int32_t dmk;
    };
    const Case cases[] = {
        {"the template", {300, 400}, 24, 1, {false, true, false}, 2},
        {"the default", {240, 320}, 20, 0, {true, false, false}, 1},
        {"a display of its own", {250, 330}, 20, 1, {false, false, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(2);
        ASSERT_TRUE(Settings().SetDispMode(0) && Settings().SetDispDotSize(c.dots));
        ASSERT_TRUE(Settings().SetDispFontSize(c.font) && Settings().SetSelectDispTemplateIndex(c.index));
        Settings().restartRequest = 1;
        {
            DialogAnswer answer(sk3::LoadResString(sk3::ids::kOptionsCaption), {}, plat::ui::IDOK);
            View().SendCommand(sk3::ID_OPTIONS);
            EXPECT_TRUE(answer.Found());
        }
        Run();
        EXPECT_EQ(Settings().restartRequest, 0);
        EXPECT_EQ(Marks(), c.marks);
        EXPECT_EQ(Settings().GetDefaultMKOption(), c.dmk);
        EXPECT_EQ(Cnt().IsCustomSize(), c.dmk == 0);
    }
}

}  // namespace
