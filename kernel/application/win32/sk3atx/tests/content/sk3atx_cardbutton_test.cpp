// The shown snippet card's details button as the snippet buttons of a card
// page: made in the card's colour while the card's view lasts, gone after.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/texts/sk3atx_HostSettings.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonPlate.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonWnd.h"
#include "package/brek/brek_clipaimages.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Colour 3 differs from the set a 1.0 card gets, so a button that ignored the card's colour would
// show up in the pixel comparison.
constexpr char kSnipColour3[] = "Clipa\r\nVersion: 1.1\r\nType: SNIP\r\n\r\nURL: http://cards.test/d\r\n"
                                "Data1: bGluZSBvbmU=\r\nCat: 0001\r\nColor-ID: 3\r\n\r\n";
constexpr char kSnipVersion10[] = "Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nCat: \r\n\r\n";

// The button's picture read straight from its bitmap file (bottom-up 24-bit
// rows) and doubled, as the button shows it.
std::vector<uint32_t> ExpectedButton(int32_t colour)
{
    // Filled in by ClipaBitmaps_Get when it succeeds, and freed here. On failure the result stays
    // empty, which no real button picture equals.
    uint8_t* bmp = nullptr;
    int32_t length = 0;
    std::vector<uint32_t> pixels;
    if (!ClipaBitmaps_Get(kClipaDecoration_Button, &bmp, &length, colour))
        return pixels;
    int32_t w = 0, h = 0;
    ClipaDecoration_Size(kClipaDecoration_Button, &w, &h);
    // Bitmap rows are padded to a multiple of 4 bytes: 70 pixels take 210 bytes, rounded up to
    // 212.
    const int32_t stride = (w * 3 + 3) / 4 * 4;
    for (int32_t y = 0; y < 2 * h; ++y)
        for (int32_t x = 0; x < 2 * w; ++x) {
            // Halving x and y doubles the picture. With 22 rows, y = 0 and 1 read the file's last
            // row, 21, which is the top of the picture, and y = 43 reads row 0. The pixels start
            // after 54 header bytes.
            const uint8_t* p = bmp + 54 + (h - 1 - y / 2) * stride + (x / 2) * 3;
            // The file stores blue, green, red; they are packed as 0xRRGGBB to match what PixelsOf
            // returns.
            pixels.push_back(static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0]);
        }
    tova_std_memory_free(bmp);
    return pixels;
}

std::vector<uint32_t> PixelsOf(const plat::gfx::Surface* s)
{
    std::vector<uint32_t> pixels;
    // A null surface yields an empty list instead of being read.
    for (int32_t y = 0; s && y < s->height(); ++y)
        for (int32_t x = 0; x < s->width(); ++x)
            pixels.push_back(s->pixel(x, y) & 0xFFFFFF);
    return pixels;
}

class CardButtonTest : public FolderBrowserTest {
protected:
    CardButtonTest() : FolderBrowserTest("sk3atx_cardbutton_") {}
    void SetUp() override
    {
        FolderBrowserTest::SetUp();
        // The host's working folder, where the button's file is written.
        host.texts[42] = fDir.u16string();
    }
    void TearDown() override
    {
        host.texts.erase(42);
        // Undoes the content type a test may have set, while the root pane still exists.
        TBrowserPane_SetContentType(GetGlueBrowserRootPane(), 0);
        FolderBrowserTest::TearDown();
    }
    CClipaViewer* Viewer() { return &GetBrowserGlue()->fClipaViewer; }
    void Show(const char* text) { ShowDownloadedCard(fDir.string(), text); }
};

// How a row takes its card away: View closes the card's view, Viewer ends and restarts the viewer
// itself.
enum class Ending { None, View, Viewer };

TEST_F(CardButtonTest, TheButtonFileIsWrittenInTheWorkingFolder)
{
    ASSERT_TRUE(fStarted);
    Show(kSnipColour3);
    char path[1024];
    ASSERT_EQ(ClipaViewer_WriteButtonFile(Viewer(), path, sizeof path), 1);
    EXPECT_EQ(fs::path(path), fDir / "snip_button.bmp");
    uint8_t* bmp = nullptr;
    int32_t length = 0;
    ASSERT_EQ(ClipaBitmaps_Get(kClipaDecoration_Button, &bmp, &length, 3), 1);
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, std::string(reinterpret_cast<const char*>(bmp), static_cast<size_t>(length)));
    tova_std_memory_free(bmp);
    // The path and its NUL must fit.
    const int32_t used = static_cast<int32_t>(std::strlen(path));
    // The length without the NUL is one byte too few and the same length plus one is just enough,
    // so both sides of the limit are tried.
    EXPECT_EQ(ClipaViewer_WriteButtonFile(Viewer(), path, used), 0) << "no room for the path";
    EXPECT_EQ(ClipaViewer_WriteButtonFile(Viewer(), path, used + 1), 1);
    host.texts.erase(42);
    EXPECT_EQ(ClipaViewer_WriteButtonFile(Viewer(), path, sizeof path), 0) << "no working folder";
    int32_t width = 0, height = 0;
    ClipaViewer_ButtonSize(&width, &height);
    // Twice the 70 x 22 picture in the file.
    EXPECT_EQ(width, 140);
    EXPECT_EQ(height, 44);
}

// The viewer's bitmap and the button switch must come and go together, and a component gets a
// button only if, besides, the page has content type 10015.
TEST_F(CardButtonTest, AShownCardGivesItsComponentsAButtonInTheCardColour)
{
    ASSERT_TRUE(fStarted);
    struct Row {
        const char* name;
        const char* card;  // nil: none shown
        Ending ending;
        int32_t content;
        bool bitmap;  // the viewer holds the card's button
        bool button;
        int32_t colour;
    };
    // The third row separates the two conditions: the card is shown and its bitmap exists, but
    // content type 0 gives the component no button.
    const Row rows[] = {
        {"a card shown", kSnipColour3, Ending::None, 10015, true, true, 3},
        {"a 1.0 card takes colour set 1", kSnipVersion10, Ending::None, 10015, true, true, 1},
        {"an ordinary page beside a shown card", kSnipColour3, Ending::None, 0, true, false, 0},
        {"the card's view ended", kSnipColour3, Ending::View, 10015, false, false, 0},
        {"the viewer ended", kSnipColour3, Ending::Viewer, 10015, false, false, 0},
        {"a file that is no card", "not a card\r\n", Ending::None, 10015, false, false, 0},
        {"no card at all", nullptr, Ending::None, 10015, false, false, 0},
    };
    for (const Row& row : rows) {
        // Each row starts from a viewer that holds nothing.
        ClipaViewer_End(Viewer());
        ClipaViewer_Start(Viewer());
        if (row.card)
            Show(row.card);
        if (row.ending == Ending::View)
            HostSettings_CloseViewers(GetBrowserGlue());
        if (row.ending == Ending::Viewer) {
            ClipaViewer_End(Viewer());
            ClipaViewer_Start(Viewer());
        }
        EXPECT_EQ(ClipaViewer_ButtonBitmap(Viewer()) != nullptr, row.bitmap) << row.name;
        EXPECT_EQ(SnipButton_Switch() != 0, row.bitmap) << row.name << ": the switch goes with the view";
        // Set before the component is made, because the button is looked up right after that.
        TBrowserPane_SetContentType(GetGlueBrowserRootPane(), row.content);
        TPLComponent* c = MakeComponent(4, "Go");
        ASSERT_NE(c, nullptr) << row.name;
        const TSnipEntry* entry = SnipTable_Find(SnipButton_Table(), c);
        EXPECT_EQ(entry != nullptr, row.button) << row.name;
        if (entry) {
            const plat::Rect r = plat::WindowGetRect(entry->button);
            EXPECT_EQ(r.right - r.left, kClipaButton_Width) << row.name;
            EXPECT_EQ(r.bottom - r.top, kClipaButton_Height) << row.name;
            const auto* image = reinterpret_cast<const plat::gfx::Surface*>(
                plat::MessageSend(entry->button, plat::ui::msg::BmGetImage, 0, 0));
            // Compares the pointers, not just the pixels: the button draws the viewer's own bitmap
            // and has no copy. That is why it must let go of it when the view ends.
            EXPECT_EQ(image, ClipaViewer_ButtonBitmap(Viewer())) << row.name;
            EXPECT_EQ(PixelsOf(image), ExpectedButton(row.colour)) << row.name;
        }
        // Disposed before the next row ends the viewer, so no button outlives its row.
        DisposeComponent(c);
    }
    // Leaves the viewer started but empty, the state in which each row found it.
    ClipaViewer_End(Viewer());
    ClipaViewer_Start(Viewer());
}

// The bitmap goes with the card's view, so a button still standing for a
// component must not keep drawing it.
TEST_F(CardButtonTest, AButtonLetsGoOfTheBitmapWhenTheViewEnds)
{
    ASSERT_TRUE(fStarted);
    Show(kSnipColour3);
    TBrowserPane_SetContentType(GetGlueBrowserRootPane(), 10015);
    TPLComponent* c = MakeComponent(4, "Go");
    ASSERT_NE(c, nullptr);
    const TSnipEntry* entry = SnipTable_Find(SnipButton_Table(), c);
    ASSERT_NE(entry, nullptr);
    // Copied out of the table entry, because the handle is still needed after the component is
    // disposed.
    const THostWindow button = entry->button;
    EXPECT_NE(plat::MessageSend(button, plat::ui::msg::BmGetImage, 0, 0), 0);
    HostSettings_CloseViewers(GetBrowserGlue());
    EXPECT_EQ(ClipaViewer_ButtonBitmap(Viewer()), nullptr);
    // The button window still answers here, but with no image. It goes only with its component, as
    // the last check shows.
    EXPECT_EQ(plat::MessageSend(button, plat::ui::msg::BmGetImage, 0, 0), 0);
    DisposeComponent(c);
    EXPECT_FALSE(plat::WindowExists(button));
}

}  // namespace
