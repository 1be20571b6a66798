// The project's own eight handsets: each loads from its folder, looks as its reference, and survives an archive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/shell/terminal_list.h"
#include "platform/gfx/gfx.h"
#include "platform/ui/resources.h"
#include "shell_fixture.h"
#include "skin_archive_writer.h"

namespace {

namespace gfx = plat::gfx;

// One row per handset. The folder name does several jobs: it selects the terminal, names the
// reference picture, the folder copied for the archive test and the test instance, so it must be
// unique and hold just letters, digits or underscores. Kernel and version are what the loaded skin
// must report.
struct Generation {
    const char* folder;
    const char* kernel;
    int32_t version;
};

const Generation kGenerations[] = {
    {"NX401", "nexasim_0401.dll", 161}, {"NX501", "nexasim_0501.dll", 162}, {"NX502", "nexasim_0502.dll", 163},
    {"NX602", "nexasim_0602.dll", 164}, {"NX702", "nexasim_0702.dll", 165}, {"NX801", "nexasim_0801.dll", 170},
    {"NX802", "nexasim_0802.dll", 171}, {"NX901", "nexasim_0901.dll", 172},
};

// What the user sees of a handset: the screen part above the keypad with
// the centre key held, and beside it the whole skin bitmap (at rest, every
// key pressed, the rows below).
std::unique_ptr<gfx::Surface> Composed(sk3::CSK3StdTerminalList& list)
{
    const sk3::CSK3StdSkin& skin = *list.GetCurrentSkin();
    const gfx::Surface& keypad = *list.GetSkinPicture();
    const gfx::Surface* screen = list.GetBrowserPicture();
    const gfx::Surface& whole = *skin.GetSkinBitmap();
    // A handset may have no screen picture. It then counts as height 0, and the keypad is drawn
    // from the top.
    const int32_t screenHeight = screen ? screen->height() : 0;
    // The two halves stand side by side, so the taller one sets the height. With a keypad 200 wide
    // and a whole bitmap 300 wide the result is 508 wide, and the bitmap starts at x = 208 behind
    // a white gap of 8.
    const int32_t height = std::max(screenHeight + keypad.height(), whole.height());
    auto out = gfx::Surface::Create(keypad.width() + 8 + whole.width(), height, 32);
    gfx::DrawContext dc(out.get(), {}, out->bounds());
    gfx::FillRect(dc, out->bounds(), 0xFFFFFF);
    const auto put = [&](const gfx::Surface& s, int32_t x, int32_t y) {
        // The context takes a pointer to a surface it may change, hence the cast. Here it is just
        // the source of the copy.
        const gfx::DrawContext from(const_cast<gfx::Surface*>(&s), {}, s.bounds());
        gfx::BitBlt(dc, x, y, s.width(), s.height(), from, 0, 0);
    };
    if (screen)
        put(*screen, 0, 0);
    put(keypad, 0, screenHeight);
    put(whole, keypad.width() + 8, 0);
    return out;
}

class HandsetTest : public shelltest::SkinShellTest, public ::testing::WithParamInterface<Generation> {
protected:
    // The second test finds its handsets under Terminals in this same folder, so both tests work
    // on the same files.
    std::string installFolder() const override { return *plat::SystemPathFromNative(NEXASIM_TEST_BIN); }
};

TEST_P(HandsetTest, LoadsFromItsFolderAndLooksAsItsReference)
{
    const Generation& g = GetParam();
    sk3::CSK3CNTTerminalList list;
    ASSERT_TRUE(list.Build(plat::kNoWindow, 0)) << list.GetErrorText();
    ASSERT_TRUE(list.SelectByName(g.folder));
    const sk3::CSK3StdSkin& skin = *list.GetCurrentSkin();
    EXPECT_EQ(skin.GetKernelName(), g.kernel);
    EXPECT_EQ(skin.GetKernelVersion(), g.version);
    EXPECT_TRUE(skin.HasOwnButtons());
    EXPECT_GE(skin.GetButtonCount(), 19);
    // Button 16 must carry action 12, because the press below looks the key up by that action and
    // the reference shows it held.
    EXPECT_EQ(skin.GetButton(16).action, 12) << "the centre key is where its shaped region is";
    sk3::CRect rect;
    // The press has to come before the picture is composed, or the reference would show the key at
    // rest.
    ASSERT_TRUE(list.PressByAction(12, true, rect));
    auto picture = Composed(list);

    const std::string reference = std::string(NEXASIM_TEST_DATA) + "/../reference/" + g.folder + ".png";
    std::string error;
    // With the variable set, even to an empty text, the picture drawn now becomes the reference
    // and nothing is compared. Such a run passes whatever was drawn, so the new pictures need a
    // look.
    if (std::getenv("NEXASIM_WRITE_REFERENCE")) {
        ASSERT_TRUE(gfx::WritePng(*picture, picture->bounds(), reference, &error)) << error;
        return;
    }
    const auto expected = gfx::ReadPng(reference);
    ASSERT_TRUE(expected) << "no reference " << reference;
    // The loops below read both pictures at the same coordinates, so unequal sizes must end the
    // test here.
    ASSERT_EQ(expected->width(), picture->width());
    ASSERT_EQ(expected->height(), picture->height());
    int differing = 0;
    // The mask drops the top byte, so just the 24 colour bits count: 0xFF123456 and 0x00123456 are
    // the same pixel here.
    for (int32_t y = 0; y < picture->height(); ++y)
        for (int32_t x = 0; x < picture->width(); ++x)
            differing += (picture->pixel(x, y) & 0xFFFFFF) != (expected->pixel(x, y) & 0xFFFFFF);
    if (differing) {
        // A relative name, so the picture lands in the folder the test runs in. Whether that write
        // worked is not checked, as the failure is reported either way.
        const std::string actual = std::string(g.folder) + ".actual.png";
        (void)gfx::WritePng(*picture, picture->bounds(), actual, &error);
        ADD_FAILURE() << differing << " pixels differ; the picture is in build/tests/" << actual
                      << "; look at it, and write the references with NEXASIM_WRITE_REFERENCE=1";
    }
}

TEST_P(HandsetTest, WrittenAsAnArchiveAndReadBackItIsTheSameSkin)
{
    const Generation& g = GetParam();
    const std::string folder = *plat::SystemPathFromNative(std::string(NEXASIM_TEST_BIN) + "/Terminals/" + g.folder);
    // This skin is loaded straight from its folder, without a terminal list. It is both the source
    // of the archive and the measure for what is read back.
    sk3::CSK3CNTSkin original(plat::kNoWindow, false);
    std::string error;
    ASSERT_TRUE(original.LoadFromFolder(folder, error)) << error;

    // The archive lies beside the handset's pictures, which it names.
    std::filesystem::create_directories(native_ + "/" + g.folder);
    // The copy throws if the target exists, so the test needs a folder without these two pictures.
    for (const char* picture : {"keypad.bmp", "screen.bmp"})
        std::filesystem::copy_file(std::string(NEXASIM_TEST_BIN) + "/Terminals/" + g.folder + "/" + picture,
                                   native_ + "/" + g.folder + "/" + picture);
    const std::string archive = SystemPath(std::string(g.folder) + "/" + g.folder + ".sk3");
    ASSERT_TRUE(shelltest::WriteSkinArchive(original, archive, original.GetVersionText(), original.GetDistinction()));
    sk3::CSK3CNTSkin back(plat::kNoWindow, false);
    std::string distinction;
    ASSERT_TRUE(back.Load(archive, nullptr, distinction, error)) << error;

    // Every value alike (picture names now in the archive's folder), every button alike.
    struct Same {
        // The visitor hands over each pair of values through the overload for its kind, so a new
        // kind of property needs a method here too.
        std::string from, to;
        void text(const char* name, const std::string& a, const std::string& b, bool picture)
        {
            // The two skins lie in different folders, so picture names are compared from their
            // last backslash on: "C:\a\keypad.bmp" counts as "\keypad.bmp". An empty name stays
            // empty, so a picture named on one side alone still fails. A picture name that is not
            // empty must contain a backslash, or substr throws.
            EXPECT_EQ(picture && !a.empty() ? a.substr(a.rfind('\\')) : a, picture && !b.empty() ? b.substr(b.rfind('\\')) : b)
                << name;
        }
        void integer(const char* name, int32_t a, int32_t b, const sk3::SkinRule&) { EXPECT_EQ(a, b) << name; }
        void point(const char* name, sk3::CPoint a, sk3::CPoint b) { EXPECT_EQ(a, b) << name; }
        void size(const char* name, sk3::CSize a, sk3::CSize b) { EXPECT_EQ(a, b) << name; }
        void rect(const char* name, const sk3::CRect& a, const sk3::CRect& b) { EXPECT_EQ(a, b) << name; }
    } same;
    sk3::VisitSkinPropertyPairs(original.Properties(), back.Properties(), same);
    EXPECT_EQ(back.GetSkinName(), original.GetSkinName());
    EXPECT_EQ(back.GetKernelName(), original.GetKernelName());
    EXPECT_EQ(back.GetKernelVersion(), original.GetKernelVersion());
    // Both skins are read with the same index below, so the counts must agree before the loop. The
    // ranges of a button are guarded the same way.
    ASSERT_EQ(back.GetButtonCount(), original.GetButtonCount());
    for (int32_t i = 0; i < back.GetButtonCount(); ++i) {
        SCOPED_TRACE(i);
        const sk3::CSK3StdSkinButton a = original.GetButton(i), b = back.GetButton(i);
        EXPECT_EQ(a.action, b.action);
        EXPECT_EQ(a.longAction, b.longAction);
        EXPECT_EQ(a.imageRect, b.imageRect);
        EXPECT_EQ(a.position, b.position);
        ASSERT_EQ(a.ranges.GetSize(), b.ranges.GetSize());
        for (int32_t r = 0; r < a.ranges.GetSize(); ++r)
            EXPECT_EQ(a.ranges[r], b.ranges[r]);
    }
    // And the composed bitmap is the same picture.
    const gfx::Surface& x = *original.GetSkinBitmap();
    const gfx::Surface& y = *back.GetSkinBitmap();
    ASSERT_EQ(x.width(), y.width());
    ASSERT_EQ(x.height(), y.height());
    // Unlike the comparison with the reference, this one takes all 32 bits of a pixel, since both
    // bitmaps come from the same composing code in memory.
    int differing = 0;
    for (int32_t j = 0; j < x.height(); ++j)
        for (int32_t i = 0; i < x.width(); ++i)
            differing += x.pixel(i, j) != y.pixel(i, j);
    EXPECT_EQ(differing, 0);
}

// The generator puts the folder name at the end of each test's name, so a single handset can be
// picked with a filter such as *NX401.
INSTANTIATE_TEST_SUITE_P(Handsets, HandsetTest, testing::ValuesIn(kGenerations),
                         [](const testing::TestParamInfo<Generation>& row) { return std::string(row.param.folder); });

}  // namespace
