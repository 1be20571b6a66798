// Handset skins: the key file and its rules, layouts and pictures, buttons and hit regions, the skin archive.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/shell/settings.h"
#include "app/shell/skin.h"
#include "app/shell/strings.h"
#include "platform/ui/resources.h"
#include "shell_fixture.h"
#include "skin_archive_writer.h"

namespace {

using sk3::CRect;
using sk3::CSK3SettingsFile;
using sk3::CSK3StdSkin;

class SkinTest : public shelltest::SkinShellTest {
protected:
    // A terminal folder "Terminals/<name>" whose key file `fill` writes (root SK3).
    std::string KeyFile(const std::string& name, const std::function<void(CSK3SettingsFile&)>& fill)
    {
        // The folder is returned as a system path, as LoadFromFolder wants it, while the file
        // system calls of the test need the native one. The key file object is gone when this
        // returns, before a test loads the folder.
        const std::string folder = SystemPath("Terminals/" + name);
        std::filesystem::create_directories(native_ + "/Terminals/" + name);
        CSK3SettingsFile f;
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so cannot
        // stand in a function that returns a string.
        EXPECT_TRUE(f.OpenFile(folder + "\\" + sk3::kKeyFileName, true));
        f.SelectRoot("SK3");
        fill(f);
        return folder;
    }
    // Writes the two values without which a key file is refused. Tests of other keys call it
    // first, so that a failed load points to their own keys.
    static void Valid(CSK3SettingsFile& f)
    {
        f.SetString("Skin", "Version", "SK3 Skin Version 2");
        f.SetString("Skin", "Distinction", "test");
    }
};

TEST_F(SkinTest, TheKeyFileIsCheckedBeforeAnyValueIsRead)
{
    // The version must match exactly, in case and blanks too. Its error starts with the folder's
    // name, which is why the rows' names appear in the texts. A missing distinction fails as well,
    // but leaves the error empty.
    struct Row {
        const char* name;
        const char* version;
        const char* distinction;
        std::string error;
    } rows[] = {
        {"other_number", "SK3 Skin Version 3", "d", "other_number\nThe Skin is illegal version."},
        {"other_case", "sk3 skin version 2", "d", "other_case\nThe Skin is illegal version."},
        {"trailing_blank", "SK3 Skin Version 2 ", "d", "trailing_blank\nThe Skin is illegal version."},
        {"no_distinction", "SK3 Skin Version 2", nullptr, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string folder = KeyFile(row.name, [&](CSK3SettingsFile& f) {
            f.SetString("Skin", "Version", row.version);
            // For a null distinction the key is left out altogether, which is not the same as
            // storing an empty text.
            if (row.distinction)
                f.SetString("Skin", "Distinction", row.distinction);
            // 700 lies within the range of this value, so it would show up unchanged if the key
            // were read. The 500 expected below is the value the skin had before.
            f.SetInt("Property", "SkinRepeatTime1st", 700);
        });
        CSK3StdSkin skin(plat::kNoWindow, false);
        std::string error;
        EXPECT_FALSE(skin.LoadFromFolder(folder, error));
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(skin.GetSkinRepeatTime1st(), 500) << "no Property key is read";
    }
    CSK3StdSkin skin(plat::kNoWindow, false);
    std::string error;
    EXPECT_FALSE(skin.LoadFromFolder(SystemPath("Terminals/none"), error));
    EXPECT_EQ(error, "none\nA skin file doesn't exist.");
}

TEST_F(SkinTest, ValuesFollowTheirReadRules)
{
    // The built-in 100 is out of the range that loading enforces. It stays as long as nothing is
    // loaded, while the loaded skin below gets 10 for the same missing key.
    CSK3StdSkin never(plat::kNoWindow, true);
    EXPECT_EQ(never.GetPrefL1CacheEntries(), 100) << "a skin never read from a key file";
    const std::string folder = KeyFile("rules", [](CSK3SettingsFile& f) {
        Valid(f);
        // Each number lies outside its range and comes back at the nearer end: 10 as 50, 60000 as
        // 5000, 12 as 9, -5 as -1 and the flag 7 as 1. In the rectangle only the negative left
        // edge changes, to 0.
        f.SetInt("Property", "SkinRepeatTime1st", 10);
        f.SetInt("Property", "SkinLongPushTime", 60000);
        f.SetInt("Property", "SkinBrowserFrameWidth", 12);
        f.SetInt("Property", "PrefDaysToExpireVisits", -5);
        f.SetFlag("Property", "PrefEnableBlink", 7);
        f.SetRect("Property", "SkinSoftkeyArea", -4, 3, 20, 30);
        f.SetString("Property", "SkinTelImageName", " keypad.bmp ");
        f.SetString("Property", "PrefUserAgent", "UA ");
    });
    CSK3StdSkin skin(plat::kNoWindow, true);
    std::string error;
    ASSERT_TRUE(skin.LoadFromFolder(folder, error)) << error;
    EXPECT_EQ(skin.GetSkinName(), "rules");
    EXPECT_EQ(skin.GetSkinRepeatTime1st(), 50);
    EXPECT_EQ(skin.GetSkinLongPushTime(), 5000);
    EXPECT_EQ(skin.GetSkinBrowserFrameWidth(), 9);
    EXPECT_EQ(skin.GetPrefDaysToExpireVisits(), -1);
    EXPECT_EQ(skin.GetPrefEnableBlink(), 1);
    EXPECT_EQ(skin.GetSkinSoftkeyArea(), (CRect{0, 3, 20, 30}));
    EXPECT_EQ(skin.GetSkinTelImageName(), folder + "\\ keypad.bmp ") << "values are stored as read";
    EXPECT_EQ(skin.GetPrefL1CacheEntries(), 10) << "the default is brought into range too";
    EXPECT_EQ(skin.GetButtonCount(), 0) << "ButtonCount defaults to 0";
    EXPECT_TRUE(skin.HasOwnButtons());
    // Setting trims both ends, the two leading bytes and the control character included. Loading
    // does not, as the picture name above shows.
    skin.SetPrefUserAgent("\x81\x40 UA \x1A");
    EXPECT_EQ(skin.GetPrefUserAgent(), "UA") << "the text setters trim";
}

TEST_F(SkinTest, ANegativeButtonCountKeepsTheBuiltInKeysAndTheirPicture)
{
    const std::string folder = KeyFile("inherit", [](CSK3SettingsFile& f) {
        Valid(f);
        // A negative count asks for the built-in keys, where 0 would mean none. The picture values
        // set below are then ignored, because the built-in keys fit only the built-in picture: 354
        // gives way to 293, and rectangle and offset go back too.
        f.SetInt("Property", "ButtonCount", -1);
        f.SetInt("Property", "SkinTelImageID", 354);
        f.SetRect("Property", "SkinTelImageRect", 5, 5, 100, 100);
        f.SetPoint("Property", "SkinTelImageOffset", 7, 7);
    });
    CSK3StdSkin skin(plat::kNoWindow, false);
    std::string error;
    ASSERT_TRUE(skin.LoadFromFolder(folder, error)) << error;
    EXPECT_EQ(skin.GetButtonCount(), 24);
    EXPECT_FALSE(skin.HasOwnButtons());
    EXPECT_EQ(skin.GetSkinTelImageID(), 293);
    EXPECT_EQ(skin.GetSkinTelImageRect(), (CRect{0, 0, 256, 392}));
    EXPECT_EQ(skin.GetSkinTelImageOffset(), (sk3::CPoint{0, 0}));
    EXPECT_EQ(skin.GetKernelName(), "nexasim_0101.dll");
    ASSERT_NE(skin.GetSkinBitmap(), nullptr) << "the built-in handset picture comes from the resources";
    EXPECT_EQ(skin.GetSkinBitmap()->width(), 512);
}

TEST_F(SkinTest, LayoutsAndPicturesDecideWhetherTheImageIsMade)
{
    // The last three members have defaults, the built-in sizes, so a row spells out only what it
    // changes. Members are filled in order, so a row that changes the window must repeat the two
    // before it.
    struct Row {
        const char* name;
        int32_t arrang;
        CRect area;
        bool ok;
        sk3::CSize size{256, 392};
        CRect telImage{0, 0, 256, 392};
        sk3::CSize window{240, 320};
    } rows[] = {{"tall_window", 5, {0, 0, 240, 400}, false},
                {"tall_docked", 0, {0, 0, 240, 400}, false},
                {"fits_window", 5, {0, 0, 240, 320}, true},
                {"fits_docked", 0, {0, 0, 240, 320}, true},
                // A key file may claim any size: one no picture can have is a broken skin.
                {"widest_handset", 0, {0, 0, 240, 320}, false, {INT32_MAX, 392}},
                {"tallest_handset", 0, {0, 0, 240, 320}, false, {256, INT32_MAX}},
                {"widest_handset_picture", 0, {0, 0, 240, 320}, true, {256, 392}, {0, 0, INT32_MAX, INT32_MAX}},
                // Corners further apart than an int holds, or the wrong way round.
                {"farthest_apart_picture", 0, {0, 0, 240, 320}, true, {256, 392},
                 {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
                {"reversed_picture", 0, {0, 0, 240, 320}, true, {256, 392}, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}},
                {"widest_browser_window", 5, {0, 0, 240, 320}, false, {256, 392}, {0, 0, 256, 392}, {INT32_MAX, 320}},
                {"tallest_browser_window", 5, {0, 0, 240, 320}, false, {256, 392}, {0, 0, 256, 392}, {240, INT32_MAX}}};
    // An impossible handset or window size makes the skin fail, but an extreme picture rectangle
    // does not: the image is still made. The window rows use arrangement 5, like "fits_window".
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSK3StdSkin skin(plat::kNoWindow, false);
        skin.SetSkinBrowserArrang(row.arrang);
        skin.SetSkinBrowserArea(row.area);
        skin.SetSkinSize(row.size);
        skin.SetSkinTelImageRect(row.telImage);
        skin.SetSkinBrowserWindowSize(row.window);
        std::string error;
        EXPECT_EQ(skin.CreateSkinImage(error, false), row.ok);
        EXPECT_EQ(error, row.ok ? "" : "nx-HTML\nThe Skin breaks. let's install it.");
    }
    CSK3StdSkin skin(plat::kNoWindow, false);
    skin.SetSkinBaseImageName(SystemPath("nowhere.bmp"));
    std::string error;
    // A missing picture file has its own message, which ends with the full path, so it can be told
    // from a broken skin.
    EXPECT_FALSE(skin.CreateSkinImage(error, false));
    EXPECT_EQ(error, "nx-HTML\nA DIB file doesn't exist.\n" + SystemPath("nowhere.bmp"));

    CSK3StdSkin plain(plat::kNoWindow, false);
    // Picture number 0 means that no picture is named, and the theme's own is taken. Theme 9 is
    // stored as 0, whose picture is 293.
    plain.SetSkinTelImageID(0);
    plain.SetThemeIndex(9);
    EXPECT_EQ(plain.GetThemeIndex(), 0) << "an index outside 0 to 7 is stored as 0";
    EXPECT_EQ(plain.GetTelImageResource(), 293u);
    plain.SetSkinBaseColor(0x0000FF);
    error.clear();
    ASSERT_TRUE(plain.CreateSkinImage(error, false)) << error;
    // If the base colour set above showed here, the picture would not reach this far. The second
    // point, 255, 391, is the last pixel of a handset of 256 by 392.
    EXPECT_EQ(plain.GetSkinBitmap()->pixel(250, 390), 0xEEEEEEu) << "the built-in picture covers its rectangle";
    EXPECT_EQ(plain.GetSkinBitmap()->pixel(255, 391), 0xEEEEEEu);
}

TEST_F(SkinTest, WhileAPictureCacheLivesEachPictureFileIsReadOnce)
{
    const std::string native = native_ + "/picture.bmp";
    std::filesystem::copy_file(std::string(NEXASIM_TEST_DATA) + "/rgb24.bmp", native);
    const std::string path = SystemPath("picture.bmp");
    std::unique_ptr<plat::gfx::Surface> first, again, after;
    std::string error;
    {
        // The cache is never handed to a load. Its mere existence switches caching on, so the end
        // of this block is what switches it off.
        const CSK3StdSkin::PictureCache cache;
        ASSERT_TRUE(CSK3StdSkin::LoadSkinBitmap(first, 0, path, error)) << error;
        // With the file gone, the second load can succeed only from the cache.
        std::filesystem::remove(native);
        ASSERT_TRUE(CSK3StdSkin::LoadSkinBitmap(again, 0, path, error)) << "the cache answers";
        // Equal sizes are asserted first, as the comparison below reads that many bytes from both
        // pictures.
        ASSERT_EQ(again->byteSize(), first->byteSize());
        EXPECT_EQ(std::memcmp(again->bits(), first->bits(), first->byteSize()), 0);
        EXPECT_NE(again.get(), first.get()) << "each load has a picture of its own";
        // The cache does not hide a missing file: a path it has not seen still fails.
        EXPECT_FALSE(CSK3StdSkin::LoadSkinBitmap(after, 0, SystemPath("nowhere.bmp"), error));
    }
    EXPECT_FALSE(CSK3StdSkin::LoadSkinBitmap(after, 0, path, error)) << "without the cache the file is read";
}

TEST_F(SkinTest, BuiltInButtonsHitByRangeAndShapedRegion)
{
    // The built-in keys are used as they are, so the points and action numbers below change
    // whenever that table does.
    CSK3StdSkin skin(plat::kNoWindow, true);
    struct Row {
        int32_t x, y;
        int32_t action;  // -99: no button
    } rows[] = {
        {131, 66, 12},   // in the up arrow's polygon but also in its cut-out: the centre key
        {125, 40, 14},   // the up arrow
        {100, 314, 0},   // a range's left and top edges are inside
        {156, 345, -99}, // its right and bottom edges are not (and no other range starts there)
        {155, 344, 0},
        {90, 84, 16},    // left arrow
        {128, 128, 15},  // down arrow
        {10, 10, -99},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
        int32_t action = -1, longAction = -1;
        CRect rect;
        // The call also records the key it hit as the pressed one. A miss clears that record, even
        // after the hit of the row before.
        EXPECT_EQ(skin.HitTestButton(row.x, row.y, action, longAction, rect), row.action != -99);
        if (row.action != -99) {
            EXPECT_EQ(action, row.action);
        } else {
            EXPECT_EQ(skin.GetPressedIndex(), -1);
        }
    }
    CRect rect;
    // The last row was a miss, so no key is down when this begins.
    ASSERT_TRUE(skin.PressByAction(0, true, rect));
    ASSERT_TRUE(skin.PressByAction(5, true, rect));
    // The rectangle covers the key let go and the key now pressed, so one redraw serves both: tops
    // 314 and 238 give 238, bottoms 345 and 269 give 345.
    EXPECT_EQ(rect, (CRect{100, 238, 156, 345})) << "both keys' rectangles";
    // Without the flag, a press is refused while another key is down, and key 5 stays pressed. An
    // action no key has is refused even with the flag.
    EXPECT_FALSE(skin.PressByAction(3, false, rect));
    EXPECT_EQ(skin.GetButton(skin.GetPressedIndex()).action, 5);
    EXPECT_FALSE(skin.PressByAction(99, true, rect));
    ASSERT_TRUE(skin.ReleasePressed(rect));
    // Releasing reports the rectangle of the one key that was down. A second release finds none
    // and says so.
    EXPECT_EQ(rect, (CRect{100, 238, 156, 269}));
    EXPECT_FALSE(skin.ReleasePressed(rect));
}

TEST_F(SkinTest, RangeOutlinesReachingTheEndsOfAnIntAreDrawnAtOnce)
{
    // Ranges are taken from the key file as they stand.
    CSK3StdSkin skin(plat::kNoWindow, true);
    // Taken literally, these outlines run for about two thousand million pixels, so drawing must
    // be cut to the picture before it steps along an edge.
    skin.Buttons()[0].ranges[0] = CRect{2, 3, INT32_MAX, INT32_MAX};
    // Index 12 is one of the keys with a shaped region. Its outline is drawn only where the
    // range's edge lies inside that region.
    skin.Buttons()[12].ranges[0] = CRect{120, 40, INT32_MAX, INT32_MAX};
    skin.Buttons()[1].ranges[0] = CRect{10, 50, 20, 60};
    auto picture = plat::gfx::Surface::Create(256, 392, 32);
    ASSERT_TRUE(picture);
    plat::gfx::DrawContext dc(picture.get(), {}, picture->bounds());
    skin.DrawButtonRanges(dc);
    // A colour reference holds red in its lowest byte, so 255 is pure red. It is converted to the
    // picture's own pixel order before comparing.
    const plat::gfx::Rgb red = plat::gfx::RgbFromColorRef(255);
    EXPECT_EQ(picture->pixel(200, 3), red) << "a plain key's top edge";
    EXPECT_EQ(picture->pixel(125, 40), red) << "a shaped key's top edge, inside its region";
    EXPECT_NE(picture->pixel(200, 40), red) << "but not outside it";
    // An ordinary range: one-pixel bars on its four edges, the bottom-right corner included.
    for (const auto& [x, y, on] : std::vector<std::tuple<int32_t, int32_t, bool>>{
             {15, 49, false}, {15, 50, true}, {15, 51, false}, {15, 59, false}, {15, 60, true}, {15, 61, false},
             {9, 55, false}, {10, 55, true}, {11, 55, false}, {19, 55, false}, {20, 55, true}, {21, 55, false},
             {20, 60, true}, {21, 61, false}}) {
        // For the range 10, 50, 20, 60 the bars lie on x 10 and 20 and on y 50 and 60. So the
        // right and bottom lines are drawn on the edge values themselves, although a hit test
        // counts them as outside.
        EXPECT_EQ(picture->pixel(x, y) == red, on) << x << ", " << y;
    }
}

TEST_F(SkinTest, ButtonSectionsInheritAndFewButtonsUseFewRegions)
{
    const std::string folder = KeyFile("fourteen", [](CSK3SettingsFile& f) {
        Valid(f);
        // Fourteen keys have the indexes 0 to 13. That takes in the shaped regions of 12 and 13
        // but not that of 14.
        f.SetInt("Property", "ButtonCount", 14);
        f.SetInt("Button00", "Action", 7);
        f.SetInt("Button00", "RangeCount", 1);
        f.SetRect("Button00", "Range00", 0, 0, 10, 10);
        f.SetString("Button00", "ImageName", "k.bmp");
        // This section has no "Action", so it takes the 7 of Button00. It promises two ranges but
        // names one, and the other comes out as all zeros.
        f.SetInt("Button01", "RangeCount", 2);
        f.SetRect("Button01", "Range00", 20, 0, 30, 10);
        f.SetInt("Button13", "Action", 40);
        f.SetRect("Button13", "Range00", 0, 0, 1, 1);
    });
    CSK3StdSkin skin(plat::kNoWindow, true);
    std::string error;
    ASSERT_TRUE(skin.LoadFromFolder(folder, error)) << error;
    ASSERT_EQ(skin.GetButtonCount(), 14);
    EXPECT_EQ(skin.GetButton(1).action, 7) << "a key the section lacks keeps the one before";
    ASSERT_EQ(skin.GetButton(1).ranges.GetSize(), 2);
    EXPECT_EQ(skin.GetButton(1).ranges[1], (CRect{0, 0, 0, 0}));
    // Button02 has no section at all. It takes over the action but starts without ranges,
    // otherwise its key would answer at its neighbour's place.
    EXPECT_EQ(skin.GetButton(2).ranges.GetSize(), 0) << "ranges are not inherited";
    EXPECT_EQ(skin.GetButton(0).imageName, folder + "\\k.bmp");
    int32_t action = 0, longAction = 0;
    CRect rect;
    EXPECT_TRUE(skin.HitTestButton(125, 40, action, longAction, rect));
    EXPECT_EQ(skin.GetPressedIndex(), 12) << "index 12 takes its region, whatever its action";
    EXPECT_TRUE(skin.HitTestButton(128, 128, action, longAction, rect));
    // The point belongs to the region of index 13, whose section sets 40. With the built-in keys
    // the same point gives 15, so the region goes with the index and the action with the key file.
    EXPECT_EQ(action, 40);
    EXPECT_FALSE(skin.HitTestButton(90, 84, action, longAction, rect)) << "no button 14: its region is never asked";
}

TEST_F(SkinTest, HugeCountsInTheKeyFileAreCutToWhatAHandsetCanCarry)
{
    const std::string folder = KeyFile("huge", [](CSK3SettingsFile& f) {
        Valid(f);
        // Both counts are cut to the same limit before anything is made from them, so the file
        // cannot ask for more memory than that. The skin still loads instead of being refused.
        f.SetInt("Property", "ButtonCount", INT32_MAX);
        f.SetInt("Button00", "Action", 7);
        f.SetInt("Button00", "RangeCount", INT32_MAX);
        f.SetRect("Button00", "Range00", 0, 0, 10, 10);
    });
    CSK3StdSkin skin(plat::kNoWindow, true);
    std::string error;
    ASSERT_TRUE(skin.LoadFromFolder(folder, error)) << error;
    ASSERT_EQ(skin.GetButtonCount(), sk3::kMaxSkinCount);
    // The 7 is set in Button00 alone and reaches the last key by being handed on from key to key.
    EXPECT_EQ(skin.GetButton(sk3::kMaxSkinCount - 1).action, 7) << "the last one still inherits";
    ASSERT_EQ(skin.GetButton(0).ranges.GetSize(), sk3::kMaxSkinCount);
    EXPECT_EQ(skin.GetButton(0).ranges[0], (CRect{0, 0, 10, 10}));
}

TEST_F(SkinTest, APressedPictureHoldsNoMoreThanTheSkinBitmapHas)
{
    const std::string folder = KeyFile("wide_key", [](CSK3SettingsFile& f) {
        Valid(f);
        f.SetInt("Property", "ButtonCount", 1);
        f.SetInt("Button00", "Action", 7);
        // The key's picture is claimed far larger than the skin bitmap, and the position moves its
        // start to 300, 10. What is left to copy is the bitmap's width less 300 and its height
        // less 10.
        f.SetRect("Button00", "Image", 0, 0, 16384, 16384);
        f.SetPoint("Button00", "Position", 300, 10);
    });
    CSK3StdSkin skin(plat::kNoWindow, false);
    std::string error;
    ASSERT_TRUE(skin.LoadFromFolder(folder, error)) << error;
    CRect rect;
    ASSERT_TRUE(skin.PressByAction(7, true, rect));
    int32_t x = 0, y = 0, w = 0, h = 0;
    const plat::gfx::Surface* pressed = skin.GetPressedImage(x, y, w, h);
    // Asserted before use, as the next lines read through the pointer.
    ASSERT_TRUE(pressed);
    EXPECT_EQ(w, 16384) << "the key keeps its rectangle";
    const plat::gfx::Surface& bitmap = *skin.GetSkinBitmap();
    EXPECT_EQ(pressed->width(), bitmap.width() - 300);
    EXPECT_EQ(pressed->height(), bitmap.height() - 10);
    // Shows that the cut part starts at the key's position: 20 + 300 is 320 and 30 + 10 is 40.
    EXPECT_EQ(pressed->pixel(20, 30), bitmap.pixel(320, 40));
}

TEST_F(SkinTest, AKeyFileTheSkinWritesReadsBackToTheSameSkin)
{
    CSK3StdSkin skin(plat::kNoWindow, true);
    skin.SetSkinName("written");
    skin.SetSkinKernelName("nexasim_0702.dll");
    skin.SetSkinKernelVersion(165);
    skin.SetSkinBrowserArea({4, 6, 200, 300});
    // The picture lies in the folder the key file is written to, and its full path must be the
    // same again after reading.
    skin.SetSkinTelImageName(SystemPath("Terminals/written/keypad.bmp"));
    skin.SetPrefCSSMode(3);
    std::filesystem::create_directories(native_ + "/Terminals/written");
    const std::string path = SystemPath(std::string("Terminals/written/") + sk3::kKeyFileName);
    ASSERT_TRUE(skin.WriteKeyFile(path, "dist", false, nullptr));

    // A fresh object, so that the values checked below can come only from the file or the built-in
    // state, never from the skin that wrote it.
    CSK3StdSkin back(plat::kNoWindow, true);
    std::string distinction, error;
    ASSERT_TRUE(back.Load(path, nullptr, distinction, error)) << error;
    EXPECT_EQ(distinction, "dist");
    EXPECT_EQ(back.GetSkinKernelVersion(), 165);
    EXPECT_EQ(back.GetSkinBrowserArea(), (CRect{4, 6, 200, 300}));
    EXPECT_EQ(back.GetSkinTelImageName(), SystemPath("Terminals/written/keypad.bmp"));
    EXPECT_EQ(back.GetPrefCSSMode(), 3);
    ASSERT_EQ(back.GetButtonCount(), 24);
    EXPECT_EQ(back.GetButton(16).ranges.GetSize(), 3);

    // Against a template only the differences are written; the template fills the rest.
    CSK3StdSkin templ(plat::kNoWindow, true);
    // The kernel version differs between the template, 170, and the derived skin, 171, while the
    // CSS mode is 3 in both. On reading, the file must win for the first and the template must
    // supply the second.
    templ.SetSkinKernelVersion(170);
    templ.SetPrefCSSMode(3);
    CSK3StdSkin derived(plat::kNoWindow, true);
    derived.SetTemplateName("base");
    derived.SetSkinKernelVersion(171);
    derived.SetPrefCSSMode(3);
    ASSERT_TRUE(derived.WriteKeyFile(path, "dist", true, &templ));
    CSK3StdSkin reread(plat::kNoWindow, true);
    distinction.clear();
    // The same template has to be given as when writing, since values equal to it are not in the
    // file.
    ASSERT_TRUE(reread.Load(path, &templ, distinction, error));
    EXPECT_EQ(reread.GetSkinKernelVersion(), 171);
    EXPECT_EQ(reread.GetPrefCSSMode(), 3);
    EXPECT_EQ(reread.GetTemplateName(), "base");
}

// ---- the skin archive ------------------------------------------------------------------

class SkinArchiveTest : public SkinTest {
protected:
    // Starts from the built-in skin, lets the caller change it, and writes it into the folder "X",
    // which is why "X" is later the skin's name and heads the error texts. A count other than -1
    // replaces the true one, and `written` limits the records that follow, so the two can be made
    // to disagree.
    std::string Archive(const std::string& name, const std::function<void(CSK3StdSkin&)>& change,
                        const char* version = "SK3 Skin Version 2", const char* distinction = "arch",
                        int32_t count = -1, size_t written = ~size_t{0})
    {
        CSK3StdSkin skin(plat::kNoWindow, true);
        change(skin);
        std::filesystem::create_directories(native_ + "/Terminals/X");
        const std::string path = SystemPath("Terminals/X/" + name);
        EXPECT_TRUE(shelltest::WriteSkinArchive(skin, path, version, distinction, count, written));
        return path;
    }
    bool Read(const std::string& path, CSK3StdSkin& skin, std::string& error)
    {
        // The distinction is needed by the call but dropped here; these tests look at the skin and
        // the error.
        std::string distinction;
        return skin.Load(path, nullptr, distinction, error);
    }
};

TEST_F(SkinArchiveTest, ValuesComeBackWithTheArchiveRules)
{
    const std::string path = Archive("skin.dat", [](CSK3StdSkin& s) {
        // Rectangles are not brought into range in an archive, unlike those of a key file, where a
        // negative left edge becomes 0. Points and numbers are: -5 gives 0, 10 gives 50 and 7 days
        // give 1.
        s.SetSkinBrowserArea({-5, 0, 240, 320});
        s.SetSkinBrowserImageOffset({-5, 7});
        s.SetSkinRepeatTime1st(10);
        s.SetPrefDaysToExpireVisits(7);
        s.SetPrefFontSize3(0);
        s.SetSkinDisplayUseMemoryFrame(2);
        s.SetSkinBaseImageName("base.bmp");
    });
    EXPECT_TRUE(sk3::CSK3StdSkinArchive::IsSkinArchive(path));
    CSK3StdSkin skin(plat::kNoWindow, true);
    // The old text must be gone after a successful load, so that a caller can go by the error
    // alone.
    std::string error = "stale";
    ASSERT_TRUE(Read(path, skin, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(skin.GetSkinBrowserArea(), (CRect{-5, 0, 240, 320})) << "rectangles as stored";
    EXPECT_EQ(skin.GetSkinBrowserImageOffset(), (sk3::CPoint{0, 7}));
    EXPECT_EQ(skin.GetSkinRepeatTime1st(), 50);
    EXPECT_EQ(skin.GetPrefDaysToExpireVisits(), 1);
    EXPECT_EQ(skin.GetPrefFontSize3(), 1);
    EXPECT_EQ(skin.GetSkinDisplayUseMemoryFrame(), 1);
    // The archive holds the bare file name. The folder of the archive is put before it on reading,
    // so a skin folder can be moved as a whole.
    EXPECT_EQ(skin.GetSkinBaseImageName(), SystemPath("Terminals/X") + "\\base.bmp");
    EXPECT_EQ(skin.GetSkinName(), "X");
    EXPECT_EQ(skin.GetButtonCount(), 24);
}

TEST_F(SkinArchiveTest, DamagedArchivesAreRefused)
{
    const auto none = [](CSK3StdSkin&) {};
    const std::string broken = "X\nThe Skin breaks. let's install it.";
    struct Row {
        const char* name;
        std::string path;
        std::string error;
        // Tells how many records were read before the end. With a count of 24 and five records,
        // five keys remain. With the count 0x7FFFFFFF and one record, one remains, so keys are
        // added as they are read and not made ahead from the count.
        int32_t buttonsLeft;  // -1: not looked at
    } rows[] = {
        {"trailing blank in the version", Archive("v.dat", none, "SK3 Skin Version 2 "), "X\nThe Skin is illegal version.", -1},
        {"empty distinction", Archive("d.dat", none, "SK3 Skin Version 2", ""), broken, -1},
        {"ends inside the buttons", Archive("e.dat", none, "SK3 Skin Version 2", "arch", -1, 5), broken, 5},
        {"negative button count", Archive("n.dat", none, "SK3 Skin Version 2", "arch", -3, 0), broken, -1},
        {"huge button count", Archive("h.dat", none, "SK3 Skin Version 2", "arch", 0x7FFFFFFF, 1), broken, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSK3StdSkin skin(plat::kNoWindow, true);
        std::string error;
        EXPECT_FALSE(Read(row.path, skin, error));
        EXPECT_EQ(error, row.error);
        if (row.buttonsLeft >= 0) {
            EXPECT_EQ(skin.GetButtonCount(), row.buttonsLeft) << "what was read stays; the caller drops the skin";
        }
    }
    // One button record whose range count is negative.
    const std::string negative = Archive("r.dat", none, "SK3 Skin Version 2", "arch", 1, 0);
    // The archive above announces one key but has no record, so one is built by hand. The sum
    // gives 33 zero bytes for the fields before the range count, and the four FF bytes after them
    // are -1 as a 32-bit integer.
    std::string record(4 + 4 + 1 + 16 + 8, '\0');
    record += std::string("\xFF\xFF\xFF\xFF", 4);
    ASSERT_TRUE(plat::WriteWholeFile(negative, plat::ReadWholeFile(negative).value_or("") + record));
    CSK3StdSkin ranged(plat::kNoWindow, true);
    std::string error;
    EXPECT_FALSE(Read(negative, ranged, error));
    EXPECT_EQ(error, broken) << "a negative range count";

    CSK3StdSkin empty(plat::kNoWindow, true);
    error.clear();
    // A count of zero is valid, unlike a negative one, and the built-in keys do not stay.
    ASSERT_TRUE(Read(Archive("zero.dat", none, "SK3 Skin Version 2", "arch", 0, 0), empty, error)) << error;
    EXPECT_EQ(empty.GetButtonCount(), 0);
    // Six bytes, fewer than the eight of the mark an archive starts with. The check must cope with
    // a file that ends inside it.
    Write("Terminals/X/short.dat", "SK3Ski");
    EXPECT_FALSE(sk3::CSK3StdSkinArchive::IsSkinArchive(SystemPath("Terminals/X/short.dat")));
}

TEST_F(SkinTest, TheSkinsPreferencesComeBackOnTheNextRun)
{
    CSK3StdSkin skin(plat::kNoWindow, true);
    skin.SetPrefUserAgent("Agent/1.0");
    // 150 is above the largest font size, so the next run is expected to show 99.
    skin.SetPrefFontSize2(150);
    skin.SetPrefDisplayImage(0);
    skin.SetSkinKernelName(" nexasim_0602.dll ");
    std::string error;
    // The picture is made before the settings take the skin over, as they are given a skin that is
    // ready for use.
    ASSERT_TRUE(skin.CreateSkinImage(error, false)) << error;
    {
        sk3::CSK3CNTSettings first;
        first.LoadSettings();
        // No save is called by the test. The block's end destroys the first object, and the second
        // must find the skin's values in the store.
        first.TakeOverSkin(skin, true);
        EXPECT_EQ(first.GetKernelName(), "nexasim_0602.dll");
    }
    sk3::CSK3CNTSettings second;
    second.LoadSettings();
    EXPECT_EQ(second.GetUserAgent(), "Agent/1.0");
    EXPECT_EQ(second.GetFontSize(2), 99);
    EXPECT_EQ(second.displayImages, 0);
}

}  // namespace
