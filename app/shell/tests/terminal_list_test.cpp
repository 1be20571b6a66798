// The terminal list: building and order, choosing, the composed picture and scrolling, locations, pictogram fonts.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/shell/containers.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/shell/terminal_list.h"
#include "platform/com/ansi.h"
#include "platform/sys/debug.h"
#include "platform/sys/library.h"
#include "platform/text/text.h"
#include "platform/ui/resources.h"
#include "shell_fixture.h"

namespace {

using sk3::CRect;
using sk3::CSK3SettingsFile;

// Writes small handset folders to disk, lets the terminal list read them, and checks the order,
// the selection, the composed picture, the hit tests and the error texts that come out. Terminal()
// makes one folder with its key file and has to run before Build, which fills the list. Picture
// tests then follow a fixed path: select a handset, set visibleHeight if it is to scroll, call
// RefreshPictures, and only then read pixels or rectangles. The last two tests turn to page
// locations and to the pictogram font.
class TerminalListTest : public shelltest::SkinShellTest {
protected:
    void SetUp() override
    {
        SkinShellTest::SetUp();
        std::filesystem::create_directories(native_ + "/install/Terminals");
    }
    // Points the list at a folder of the test's own, so that Build reads the handsets written by
    // Terminal() below install/Terminals.
    std::string installFolder() const override { return SystemPath("install"); }
    // Writes the least a key file needs to load: without the right Version or with an empty
    // Distinction the handset is left out of the list. The fill callback runs last, so it can
    // replace these defaults as well as add to them. The folder is returned in the system's path
    // form, and callers append a backslash and the key file name to it.
    std::string Terminal(const std::string& name, const std::function<void(CSK3SettingsFile&)>& fill = {})
    {
        std::filesystem::create_directories(native_ + "/install/Terminals/" + name);
        const std::string folder = SystemPath("install/Terminals/" + name);
        CSK3SettingsFile f;
        EXPECT_TRUE(f.OpenFile(folder + "\\" + sk3::kKeyFileName, true));
        f.SelectRoot("SK3");
        f.SetString("Skin", "Version", "SK3 Skin Version 2");
        f.SetString("Skin", "Distinction", "t");
        f.SetInt("Property", "ButtonCount", -1);
        if (fill)
            fill(f);
        return folder;
    }
    // Takes the names in index order and keeps repeats, so one comparison checks both the order
    // and that no handset appears twice.
    static std::vector<std::string> Names(const sk3::CSK3StdTerminalList& list)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            names.push_back(list.GetTerminal(i)->GetSkinName());
        return names;
    }
};

TEST_F(TerminalListTest, HandsetsAreListedInByteOrderOnceEach)
{
    for (const char* name : {"B", "a", "C", "nx-HTML"})
        Terminal(name);
    sk3::CSK3CNTTerminalList list;
    ASSERT_TRUE(list.Build(plat::kNoWindow, 0)) << list.GetErrorText();
    // Capitals sort before small letters: B is 0x42, C 0x43, a 0x61 and n 0x6E. The name nx-HTML
    // appears twice because the built-in handset and the folder written above share it.
    const std::vector<std::string> order = {"B", "C", "a", "nx-HTML", "nx-HTML"};
    EXPECT_EQ(Names(list), order);
    EXPECT_EQ(list.GetTerminal(3)->GetFolderPath(), "") << "the built-in handset comes before the folder of its name";
    // The view builds the list more than once; every handset is still there once.
    ASSERT_TRUE(list.Build(plat::kNoWindow, 0));
    // Building again must start from an empty list: five names are expected after three passes,
    // not fifteen.
    ASSERT_TRUE(list.Rebuild(false, 3));
    EXPECT_EQ(Names(list), order);
    EXPECT_EQ(list.GetCurrentIndex(), 0);
}

TEST_F(TerminalListTest, AUserWithoutAHandsetGetsTheNewestGeneration)
{
    // Makes a fill callback for one version. The inner function captures v by value, since it runs
    // after the outer one has returned.
    const auto version = [](int32_t v) { return [v](CSK3SettingsFile& f) { f.SetInt("Property", "SkinKernelVersion", v); }; };
    Terminal("A-old", version(140));
    Terminal("B-new", version(190));
    Terminal("C-mid", version(172));
    sk3::CSK3CNTTerminalList list;
    ASSERT_TRUE(list.Build(plat::kNoWindow, 0)) << list.GetErrorText();
    // 190 is the highest of 140, 190 and 172, and its handset is neither first nor last by name,
    // so picking by position would fail here.
    EXPECT_EQ(list.GetNewestTerminalName(), "B-new");
    Terminal("D-new", version(190));
    ASSERT_TRUE(list.Rebuild(false, 0));
    EXPECT_EQ(list.GetNewestTerminalName(), "D-new") << "of two alike, the later in the list";
}

TEST_F(TerminalListTest, BrokenFoldersAreLeftOutWithTheirMessage)
{
    Terminal("good");
    Terminal("broken", [](CSK3SettingsFile& f) { f.SetString("Skin", "Version", "1"); });
    // Its load gives no message of its own; the folder is named all the same.
    Terminal("nodistinction", [](CSK3SettingsFile& f) { f.SetString("Skin", "Distinction", ""); });
    sk3::CSK3CNTTerminalList list;
    // Build returns false when a folder was reported, yet the list is usable: the good handset and
    // the built-in one are in it.
    EXPECT_FALSE(list.Build(plat::kNoWindow, 0));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"good", "nx-HTML"}));
    // The text is one heading, then for each bad folder a blank line, its name and its message, in
    // the order of the names.
    EXPECT_EQ(list.GetErrorText(), "Install skins again.\n\nbroken\nThe Skin is illegal version."
                                   "\n\nnodistinction\nThe Skin breaks. let's install it.");

    std::filesystem::remove_all(native_ + "/install/Terminals");
    sk3::CSK3CNTTerminalList only;
    EXPECT_TRUE(only.Build(plat::kNoWindow, 0)) << "an empty folder of terminals is no error";
    EXPECT_EQ(Names(only), (std::vector<std::string>{"nx-HTML"}));
    EXPECT_FALSE(only.HasNoTerminals());
}

// Such a folder was dropped without a word: the user saw a handset missing
// and nothing anywhere said why.
TEST_F(TerminalListTest, AHandsetFolderTheSystemCannotNameIsLoggedAsLeftOut)
{
    Terminal("good");
    // The name ends in the two UTF-8 bytes of an accented e, which the system's code page can't
    // express, so no system path leads to this folder.
    const std::string odd = native_ + "/install/Terminals/jos\xC3\xA9";
    std::filesystem::create_directories(odd);
    std::string log;
    // The sink writes into the local log through a reference, so it must be replaced before log
    // goes out of scope.
    plat::DebugSink before = plat::SetDebugSink([&log](std::string_view text) { log += text; });
    sk3::CSK3CNTTerminalList list;
    const bool built = list.Build(plat::kNoWindow, 0);
    // Put back before the first check, so that the outcome of the checks can't leave the sink in
    // place.
    plat::SetDebugSink(std::move(before));
    // A folder left out for its name counts as no error: Build succeeds, and the log alone tells
    // of it, with the name in its lossy form.
    EXPECT_TRUE(built) << list.GetErrorText();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"good", "nx-HTML"}));
    EXPECT_NE(log.find("the handset folder " + plat::Utf8ToAnsiLossy(odd) + " is left out"), std::string::npos) << log;
}

TEST_F(TerminalListTest, ChoosingByNameAndTheSkinFromAFile)
{
    Terminal("A1");
    const std::string file = Terminal("F1", [](CSK3SettingsFile& f) { f.SetInt("Property", "SkinKernelVersion", 171); });
    sk3::CSK3CNTTerminalList list;
    ASSERT_TRUE(list.Build(plat::kNoWindow, 0));
    EXPECT_TRUE(list.SelectByName("nx-HTML"));
    EXPECT_EQ(list.GetCurrentSkin()->GetSkinName(), "nx-HTML");
    EXPECT_FALSE(list.SelectByName("nowhere"));
    EXPECT_EQ(list.GetCurrentSkin()->GetSkinName(), "nx-HTML") << "the selection stays";
    // Opening a skin file takes two steps. LoadSkinFile reads it into a place of its own, and
    // SelectByName with the same path then makes it current under kFileSkinIndex, apart from the
    // listed handsets.
    ASSERT_TRUE(list.LoadSkinFile(file + "\\" + sk3::kKeyFileName));
    EXPECT_EQ(list.GetCurrentSkin()->GetSkinName(), "nx-HTML") << "loading does not select";
    ASSERT_TRUE(list.SelectByName(file + "\\" + sk3::kKeyFileName));
    EXPECT_EQ(list.GetCurrentIndex(), sk3::kFileSkinIndex);
    // Version 171 was written only to F1's key file, so it proves that the skin in use came from
    // there.
    EXPECT_EQ(list.GetCurrentSkin()->GetKernelVersion(), 171);
    EXPECT_FALSE(list.LoadSkinFile(file + "\\missing.dat"));
    EXPECT_EQ(list.GetCurrentSkin()->GetKernelVersion(), 171) << "a failed load keeps the file skin";
    // The list holds A1, F1 and nx-HTML, so 55 is brought down to index 2.
    list.SelectIndex(55);
    EXPECT_EQ(list.GetCurrentSkin(), list.GetTerminal(list.GetCount() - 1)) << "an index past the end is the last";
}

// What a build reported about its folders is no part of opening a skin file:
// the file's own load decides, and its message is the only one kept.
TEST_F(TerminalListTest, ASkinFileOpensAfterABuildThatReportedBrokenFolders)
{
    const std::string file = Terminal("F1", [](CSK3SettingsFile& f) { f.SetInt("Property", "SkinKernelVersion", 171); });
    Terminal("broken", [](CSK3SettingsFile& f) { f.SetString("Skin", "Version", "1"); });
    // This key file lies outside install/Terminals, so Build doesn't meet it and the only broken
    // folder it reports is "broken".
    const std::string noDistinction = std::string("nodistinction/") + sk3::kKeyFileName;
    Write(noDistinction, "");
    sk3::CSK3CNTTerminalList list;
    ASSERT_FALSE(list.Build(plat::kNoWindow, 0));
    ASSERT_TRUE(list.LoadSkinFile(file + "\\" + sk3::kKeyFileName)) << list.GetErrorText();
    // The message that Build left about "broken" must be gone once a file has loaded.
    EXPECT_EQ(list.GetErrorText(), "");
    EXPECT_FALSE(list.LoadSkinFile(file + "\\missing.dat"));
    // The message is headed by the name of the folder the file was looked for in, here F1.
    EXPECT_EQ(list.GetErrorText(), "F1\nA skin file doesn't exist.");
    {
        CSK3SettingsFile f;
        ASSERT_TRUE(f.OpenFile(SystemPath(noDistinction), true));
        f.SelectRoot("SK3");
        // Version is now valid but Distinction is still absent, which is the one failure shown
        // here that brings no message of its own. The text from the missing file just before must
        // not show through.
        f.SetString("Skin", "Version", "SK3 Skin Version 2");
    }
    EXPECT_FALSE(list.LoadSkinFile(SystemPath(noDistinction)));
    EXPECT_EQ(list.GetErrorText(), "") << "a load without a message of its own leaves none from before";
}

// The built-in handset shows the picture of the theme it is given, drawn at
// once while it is the current handset; another current handset keeps its picture.
TEST_F(TerminalListTest, TheBuiltInHandsetTakesThePictureOfItsTheme)
{
    Terminal("A1");
    sk3::CSK3CNTTerminalList list;
    // As the view builds it: the theme's variant picture.
    ASSERT_TRUE(list.Build(plat::kNoWindow, 0));
    ASSERT_TRUE(list.Rebuild(true, 0));
    // Copies the pixel values instead of keeping the surface pointer, because the picture is drawn
    // anew between the samples. Without a picture the result is empty, so first is checked for
    // that before anything is compared with it.
    const auto pixels = [&list] {
        std::vector<plat::gfx::Rgb> all;
        if (const plat::gfx::Surface* s = list.GetSkinPicture())
            for (int32_t y = 0; y < s->height(); ++y)
                for (int32_t x = 0; x < s->width(); ++x)
                    all.push_back(s->pixel(x, y));
        return all;
    };
    ASSERT_TRUE(list.SelectByName("nx-HTML"));
    list.RefreshPictures();
    const auto first = pixels();
    ASSERT_FALSE(first.empty());
    // No RefreshPictures follows here: for the current handset ShowSkinPicture has to redraw by
    // itself.
    list.ShowSkinPicture(2);
    EXPECT_EQ(list.GetCurrentSkin()->GetThemeIndex(), 2);
    const auto second = pixels();
    EXPECT_NE(second, first) << "the current handset is drawn in its new colour";
    list.ShowSkinPicture(0);
    EXPECT_EQ(pixels(), first);
    ASSERT_TRUE(list.SelectByName("A1"));
    list.RefreshPictures();
    const auto own = pixels();
    // With A1 current, the theme goes to the built-in handset only. A1 keeps theme 0 and its
    // pixels, and the new colour shows once nx-HTML is selected and drawn again.
    list.ShowSkinPicture(2);
    EXPECT_EQ(pixels(), own) << "another handset's picture stays";
    EXPECT_EQ(list.GetCurrentSkin()->GetThemeIndex(), 0);
    ASSERT_TRUE(list.SelectByName("nx-HTML"));
    list.RefreshPictures();
    EXPECT_EQ(pixels(), second) << "the built-in one took the colour meanwhile";
}

// A skin whose base picture gives every row its own colour.
std::string RowPicture(const std::string& nativeFolder)
{
    // Each pixel holds the number of its row, so a colour read from the composed picture tells
    // which skin row was drawn there: 520 means row 520.
    sk3::CSK3DibSection dib;
    EXPECT_TRUE(dib.CreateDib(256, 600));
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 256; ++x)
            dib.SetPixel(x, y, static_cast<plat::gfx::Rgb>(y));
    const std::string path = *plat::SystemPathFromNative(nativeFolder + "/rows.bmp");
    EXPECT_TRUE(dib.SaveBMP(path));
    return path;
}

TEST_F(TerminalListTest, ATallHandsetScrollsItsLowerPart)
{
    // The skin is 600 rows high and its lower part begins at row 300. With 400 rows visible, the
    // view shows rows 0 to 299 and 100 rows of the lower part. Scrolling moves that part by 600 -
    // 400 = 200 rows.
    const std::string folder = Terminal("tall", [&](CSK3SettingsFile& f) {
        f.SetInt("Property", "ButtonCount", 1);
        f.SetInt("Button00", "Action", 5);
        f.SetInt("Button00", "RangeCount", 1);
        f.SetRect("Button00", "Range00", 0, 540, 50, 560);
        f.SetRect("Button00", "Image", 0, 540, 50, 560);
        f.SetSize("Property", "SkinSize", 256, 600);
        f.SetInt("Property", "SkinScrollTop", 300);
        // Red and blue are both zero, so this colour reads the same in the key file's byte order
        // and in the picture's.
        f.SetInt("Property", "SkinSplitLineColor", 0x00FF00);
        f.SetRect("Property", "SkinTelImageRect", 0, 0, 0, 0);
        f.SetString("Property", "SkinBaseImageName", "rows.bmp");
        f.SetRect("Property", "SkinBaseImageRect", 0, 0, 256, 600);
    });
    // The picture goes into the handset's folder, which Terminal() has just made, and must be
    // there before the list loads the skin.
    RowPicture(native_ + "/install/Terminals/tall");
    (void)folder;
    sk3::CSK3CNTTerminalList list;
    ASSERT_TRUE(list.Build(plat::kNoWindow, 0)) << list.GetErrorText();
    ASSERT_TRUE(list.SelectByName("tall"));
    // Whether a handset scrolls depends on this height: 600 rows don't fit into 400.
    list.visibleHeight = 400;
    ASSERT_TRUE(list.CanScroll());
    list.RefreshPictures();
    CRect rect;
    const CRect toggle = list.GetToggleRect();
    EXPECT_EQ(toggle.right, 256);
    EXPECT_EQ(toggle.top, 300);
    ASSERT_TRUE(list.ToggleScroll(toggle.left + 1, toggle.top + 1, rect));
    // The area to repaint starts two rows above the scroll position, at the split line, and runs
    // to the bottom of the skin.
    EXPECT_EQ(rect, (CRect{0, 298, 256, 600}));
    const plat::gfx::Surface& picture = *list.GetSkinPicture();
    // View row 300 + k shows skin row 300 + k + 200. The last one tested, view row 399, shows row
    // 599, the last of the skin.
    for (int32_t k : {0, 50, 99})
        EXPECT_EQ(picture.pixel(10, 300 + k), static_cast<plat::gfx::Rgb>(500 + k)) << k;
    EXPECT_EQ(picture.pixel(10, 298), 0x00FF00u) << "the split line";
    // The row just above the split line belongs to the fixed part and still shows its own number.
    EXPECT_EQ(picture.pixel(10, 297), 297u);
    int32_t action = 0, longAction = 0;
    ASSERT_TRUE(list.HitTestButton(10, 350, action, longAction, rect)) << "view y 350 is skin y 550";
    EXPECT_EQ(action, 5);
    // The rectangle returned is the key's picture in view coordinates: 540 - 200 = 340 and 560 -
    // 200 = 360.
    EXPECT_EQ(rect, (CRect{0, 340, 50, 360}));
    // The hover label comes and goes with the pointer over the toggle.
    EXPECT_TRUE(list.TrackScrollHover(toggle.left + 1, toggle.top + 1, rect));
    EXPECT_EQ(rect.right, 256 - 3 - 8) << "the label keeps from the dialog frame";
    EXPECT_EQ(rect.top, toggle.bottom + 12) << "the label stands below the toggle";
    // True means that the label has just appeared or gone and rect needs painting. Moving within
    // the toggle changes nothing and gives false.
    EXPECT_FALSE(list.TrackScrollHover(toggle.left + 2, toggle.top + 1, rect));
    EXPECT_TRUE(list.TrackScrollHover(0, 0, rect));
}

// The scroll position comes from the key file as it stands: one at the end of
// an int still gives a toggle that can be reached and a scroll that draws.
TEST_F(TerminalListTest, AScrollPositionAtTheEndOfAnIntKeepsItsToggle)
{
    // The first value leaves no number above it for a lower edge, and the second leaves 20. Adding
    // a height to either without a limit could pass the end of an int.
    for (const int32_t top : {INT32_MAX, INT32_MAX - 20}) {
        const std::string name = "far" + std::to_string(top);
        Terminal(name, [&](CSK3SettingsFile& f) {
            f.SetSize("Property", "SkinSize", 256, 600);
            f.SetInt("Property", "SkinScrollTop", top);
        });
        sk3::CSK3CNTTerminalList list;
        ASSERT_TRUE(list.Build(plat::kNoWindow, 0)) << list.GetErrorText();
        ASSERT_TRUE(list.SelectByName(name));
        list.visibleHeight = 400;
        ASSERT_TRUE(list.CanScroll());
        list.RefreshPictures();
        const CRect toggle = list.GetToggleRect();
        EXPECT_EQ(toggle.top, top);
        // A sum that wrapped round would put the bottom far above the top.
        EXPECT_GE(toggle.bottom, toggle.top) << top;
        if (toggle.bottom == toggle.top)
            continue;  // no row of the toggle lies inside an int
        CRect rect;
        ASSERT_TRUE(list.ToggleScroll(toggle.left + 1, toggle.top, rect)) << top;
        // The scroll position lies far below the skin's end, so this rectangle has its top below
        // its bottom. It is passed on in that form.
        EXPECT_EQ(rect, (CRect{0, top - 2, 256, 600}));
        EXPECT_TRUE(list.TrackScrollHover(toggle.left + 1, toggle.top, rect));
        // The label stands below the toggle, even closer to the end of an int, so its edges need
        // the same limit.
        EXPECT_GE(rect.bottom, rect.top);
    }
}

// A key's picture rectangle is kept as the key file gives it; moved into
// view coordinates of a scrolled handset it stays a rectangle.
TEST_F(TerminalListTest, AScrolledKeyAtTheTopOfAnIntKeepsItsRectangle)
{
    Terminal("tallkey", [](CSK3SettingsFile& f) {
        f.SetSize("Property", "SkinSize", 256, 600);
        f.SetInt("Property", "SkinScrollTop", 300);
        f.SetInt("Property", "ButtonCount", 1);
        f.SetInt("Button00", "Action", 5);
        f.SetInt("Button00", "RangeCount", 1);
        f.SetRect("Button00", "Range00", 0, 540, 50, 560);
        // Only the picture rectangle is extreme. The key is still found through Range00, as view
        // row 350 is skin row 550.
        f.SetRect("Button00", "Image", 0, INT32_MIN, 50, 560);
    });
    sk3::CSK3CNTTerminalList list;
    ASSERT_TRUE(list.Build(plat::kNoWindow, 0)) << list.GetErrorText();
    ASSERT_TRUE(list.SelectByName("tallkey"));
    list.visibleHeight = 400;
    list.RefreshPictures();
    CRect rect;
    const CRect toggle = list.GetToggleRect();
    ASSERT_TRUE(list.ToggleScroll(toggle.left + 1, toggle.top + 1, rect));
    int32_t action = 0, longAction = 0;
    ASSERT_TRUE(list.HitTestButton(10, 350, action, longAction, rect));
    // The scroll offset of 200 can't be taken from the smallest int, so the top stays there, where
    // wrapping would have made it a large positive number. The bottom moves as usual: 560 - 200 =
    // 360.
    EXPECT_EQ(rect, (CRect{0, INT32_MIN, 50, 360}));
}

TEST_F(TerminalListTest, TheFrameAroundTheScreenAndThePressedKey)
{
    Terminal("framed", [](CSK3SettingsFile& f) {
        f.SetInt("Property", "SkinBrowserArrang", 0);
        f.SetInt("Property", "SkinBrowserFrameWidth", 2);
        // Key file colours have red in the lowest byte, while picture pixels have it in the
        // highest, so 0x0000FF here is read back as 0xFF0000 below.
        f.SetInt("Property", "SkinBrowserFrameColorTL", 0x0000FF);
        f.SetInt("Property", "SkinBrowserFrameColorBR", 0xFF0000);
        // The frame lies outside this area. Two pixels wide, it covers rows 18 and 19 above,
        // columns 8 and 9 on the left, rows 340 and 341 below and columns 250 and 251 on the
        // right, since the right and bottom edges are exclusive.
        f.SetRect("Property", "SkinBrowserArea", 10, 20, 250, 340);
    });
    sk3::CSK3CNTTerminalList list;
    ASSERT_TRUE(list.Build(plat::kNoWindow, 0));
    ASSERT_TRUE(list.SelectByName("framed"));
    list.RefreshPictures();
    const plat::gfx::Surface& p = *list.GetSkinPicture();
    EXPECT_EQ(p.pixel(100, 18), 0xFF0000u);
    EXPECT_EQ(p.pixel(8, 100), 0xFF0000u);
    EXPECT_EQ(p.pixel(100, 341), 0x0000FFu);
    EXPECT_EQ(p.pixel(251, 100), 0x0000FFu);
    // The first and last pixels inside the area, (10, 20) and (249, 339), must be untouched by the
    // frame.
    EXPECT_EQ(p.pixel(10, 20), 0xFFFFFFu);
    EXPECT_EQ(p.pixel(249, 339), 0xFFFFFFu);

    // Pressing a key shows its pressed picture, cut from the right half.
    ASSERT_TRUE(list.SelectByName("nx-HTML"));
    list.RefreshPictures();
    // Kept as a value, because pressing the key changes the picture it is read from.
    const plat::gfx::Rgb atRest = list.GetSkinPicture()->pixel(128, 250);
    CRect rect;
    ASSERT_TRUE(list.PressByAction(5, true, rect));
    const plat::gfx::Surface& pressed = *list.GetSkinPicture();
    EXPECT_NE(pressed.pixel(128, 250), atRest);
    // The skin bitmap holds the handset at rest in its left 256 columns and pressed in the next
    // 256, so the pressed form of column 128 is column 384.
    EXPECT_EQ(pressed.pixel(128, 250), list.GetCurrentSkin()->GetSkinBitmap()->pixel(128 + 256, 250));
    ASSERT_TRUE(list.ReleasePressed(rect));
    EXPECT_EQ(list.GetSkinPicture()->pixel(128, 250), atRest);
}

TEST_F(TerminalListTest, LocationsTheHandsetAccepts)
{
    sk3::CSK3CNTTerminalList list;
    ASSERT_TRUE(list.Build(plat::kNoWindow, 0));
    Write("links/short.url", "[InternetShortcut]\r\nURL=http://short/\r\n");
    // A shortcut may hold both addresses. BASEURL is expected to win over URL, and the capital
    // extension must be recognised too.
    Write("links/base.URL", "[DEFAULT]\nBASEURL=http://base/\n[InternetShortcut]\nURL=http://other/\n");
    Write("links/secure.url", "[internetshortcut]\nurl=https://s/\n");
    // A value between a pair of quotes is the text inside them, as the profile reader gives it.
    Write("links/quoted.url", "[InternetShortcut]\r\nURL=\"http://quoted/\"\r\n");
    Write("links/single.url", "[InternetShortcut]\nURL='http://single/'\n");
    // An empty BASEURL, even one written as a pair of quotes, doesn't count, and URL is used after
    // all.
    Write("links/emptybase.url", "[DEFAULT]\nBASEURL=\"\"\n[InternetShortcut]\nURL=http://after/\n");
    // A quote without its partner stays part of the value, which then doesn't begin with a known
    // scheme and is refused.
    Write("links/half.url", "[InternetShortcut]\nURL=\"http://half/\n");
    // This address has 12 + 2100 = 2112 characters, and the expected result is its first 2047.
    const std::string longURL = "http://long/" + std::string(2100, 'a');
    Write("links/long.url", "[InternetShortcut]\nURL=" + longURL + "\n");
    // A shortcut name that leads to a device without end is no shortcut: reading it never ends.
    std::filesystem::create_symlink("/dev/zero", native_ + "/links/endless.url");
    // An accepted path becomes a file: address, in which #, %, ' and ? are escaped so that they
    // stay part of the name. The bytes 0x83 0x5C are one double-byte character whose second byte
    // equals a backslash, and they pass unchanged. Only a name that ends in .url is taken for a
    // shortcut.
    struct Row {
        std::string in;
        bool accepted;
        std::string out;
    } rows[] = {
        {"http://a/", true, "http://a/"},
        {"file:///c:/x.htm", true, "file:///c:/x.htm"},
        {"HTTP://a/", false, "HTTP://a/"},
        {"C:\\pages\\a#1.html", true, "file:///C:\\pages\\a%231.html"},
        {"\\\\server\\share\\50%.htm", true, "file:///\\\\server\\share\\50%25.htm"},
        {"C:\\it's\\\x83\x5C.htm", true, "file:///C:\\it%27s\\\x83\x5C.htm"},
        {"pages\\a.html", false, "pages\\a.html"},
        {"/pages/a#1.html", true, "file:///pages/a%231.html"},
        // This system's file names may hold a question mark, which would begin a query.
        {"/pages/q?x.html", true, "file:///pages/q%3Fx.html"},
        {"a.url\\b", false, "a.url\\b"},
        {SystemPath("links/short.url"), true, "http://short/"},
        {SystemPath("links/base.URL"), true, "http://base/"},
        {SystemPath("links/secure.url"), true, "https://s/"},
        {SystemPath("links/quoted.url"), true, "http://quoted/"},
        {SystemPath("links/single.url"), true, "http://single/"},
        {SystemPath("links/emptybase.url"), true, "http://after/"},
        {SystemPath("links/half.url"), false, SystemPath("links/half.url")},
        {SystemPath("links/long.url"), true, longURL.substr(0, 2047)},
        {SystemPath("links/endless.url"), false, SystemPath("links/endless.url")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        // CheckLocation rewrites its argument in place, so each row passes a copy. A refused
        // location must come back exactly as it went in.
        std::string location = row.in;
        EXPECT_EQ(list.CheckLocation(location), row.accepted);
        EXPECT_EQ(location, row.out);
    }
    // The scheme is tested after the conversion: the local path turns into a file: address and the
    // shortcut leads to https:, and neither is in the list any more.
    list.GetCurrentSkin()->SetPrefSchemes("http://");
    std::string local = "C:\\a.html", secure = SystemPath("links/secure.url");
    EXPECT_FALSE(list.CheckLocation(local));
    EXPECT_FALSE(list.CheckLocation(secure));
    EXPECT_FALSE(list.MatchScheme("http://a/", ""));
    // A list of nothing but separators matches no address. The bytes 0x81 0x40 are the double-byte
    // space of code page 932.
    EXPECT_FALSE(list.MatchScheme("http://a/", " \t\x81\x40 "));
}

TEST_F(TerminalListTest, ThePictogramFontIsThisProgramsOwn)
{
    CSK3SettingsFile eudc;
    ASSERT_TRUE(eudc.OpenRegistry(sk3::HKEY_CURRENT_USER));
    eudc.SelectRoot("EUDC");
    // Stands for a font the user registered before. It is read back at the end to show that none
    // of the calls below wrote to it.
    eudc.SetString("932", "SystemDefaultEUDCFont", "C:\\Fonts\\mine.tte");
    EXPECT_FALSE(sk3::SetEUDCEnabled(true)) << "there is no such switch here";
    const std::string face = std::string(NEXASIM_TEST_DATA) + "/../../../../skins/common/pictogram.bdf";
    // A usable face, an empty name and an unusable path follow one another, so the check after
    // them sees the font that remains once the last request has failed.
    sk3::RegisterPictogramFont("932", *plat::SystemPathFromNative(face));
    sk3::RegisterPictogramFont("932", "");
    // A stored name with a folder past the file system's limit is no font file.
    EXPECT_NO_THROW(sk3::RegisterPictogramFont("932", "C:\\" + std::string(300, 'a') + "\\talvex.tte"));
    EXPECT_EQ(plat::text::PictogramFontFile(), plat::ProgramFolder() + "/skins/common/pictogram.bdf")
        << "the program's own face in its place";
    EXPECT_EQ(eudc.GetString("932", "SystemDefaultEUDCFont", ""), "C:\\Fonts\\mine.tte")
        << "the user's own registration is left as it is";
}

}  // namespace
