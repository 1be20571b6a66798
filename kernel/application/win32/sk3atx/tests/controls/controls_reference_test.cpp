// What each native control looks like normal, focused and disabled, against a committed picture.
#include <algorithm>

#include "controls_test_support.h"
#include "platform/gfx/tests/reference_picture_support.h"

namespace {

using namespace controls;
using ControlsPicture = ControlsTest;

// The size of one cell of the sheet. A control starts 6 pixels in and 8 down and is at most 112 -
// 12 = 100 wide, which leaves 6 free at the right.
constexpr int32_t kColumn = 112, kRow = 64;

struct Sample {
    const char* name;
    NativeControlType type;
    const char* value;
    int32_t size;
    std::vector<const char*> options;
};

// Each sample fills a column, with normal, focused and disabled from top to bottom. A control is
// made, painted, copied to the sheet and disposed before the next one, so only one stands in the
// pane at a time.
TEST_F(ControlsPicture, EachControlNormalFocusedAndDisabled)
{
    ASSERT_NE(ui::GothicFont(-12), nullptr) << "the Japanese Gothic face must be installed";
    // The order here is the order of the columns, so adding, removing or moving a sample changes
    // the sheet and needs a new reference picture.
    const std::vector<Sample> samples = {
        {"text", NativeControlType::Text, "ab\x82\xA0", 8, {}},
        {"password", NativeControlType::Password, "pass", 8, {}},
        {"text area", NativeControlType::TextArea, "one two three four", 0, {}},
        {"file", NativeControlType::File, nullptr, 10, {}},
        {"push", NativeControlType::Push, "Send", 0, {}},
        {"check", NativeControlType::CheckBox, nullptr, 0, {}},
        {"radio", NativeControlType::Radio, nullptr, 0, {}},
        {"list", NativeControlType::Select, nullptr, 2, {"red", "\x93\x8C\x8B\x9E"}},  // "東京"
        {"drop-down", NativeControlType::Select, nullptr, 1, {"\x93\x8C\x8B\x9E", "two"}},
    };
    // Nine samples make 9 * 112 = 1008 pixels. The fixture's pane is only 480 wide, too narrow
    // from the fifth column on, so it is resized to the sheet.
    const int32_t width = kColumn * static_cast<int32_t>(samples.size());
    (void)plat::WindowSetRect(pane_, {0, 0, width, 3 * kRow});
    auto picture = gfxtest::GreySheet(width, 3 * kRow);
    ASSERT_TRUE(picture);
    for (size_t col = 0; col < samples.size(); ++col) {
        const Sample& sample = samples[col];
        for (int32_t row = 0; row < 3; ++row) {
            TNativeControl* c = Make(sample.type, sample.value, sample.size, row == 2);
            ASSERT_NE(c, nullptr) << sample.name;
            for (const char* option : sample.options)
                NativeControl_AddOption(c, option, static_cast<int32_t>(std::strlen(option)), 0, 0, -1);
            if (sample.type == NativeControlType::CheckBox || sample.type == NativeControlType::Radio)
                plat::MessageSend(c->window, ui::msg::BmSetCheck, 1, 0);
            // A size above 1 leaves out the drop-down, which is a Select too but does not get this
            // list message.
            if (sample.type == NativeControlType::Select && sample.size > 1)
                plat::MessageSend(c->window, ui::msg::LbSetCurSel, 1, 0);
            const plat::Rect placed = plat::WindowGetRect(c->window);
            const int32_t x = static_cast<int32_t>(col) * kColumn + 6, y = row * kRow + 8;
            (void)plat::WindowSetRect(c->window,
                                      {x, y, x + std::min(placed.width(), kColumn - 12), y + placed.height()});
            // In a file control the focus goes to the edit inside it, not to the outer window.
            if (row == 1)
                (void)ui::FocusSet(c->kind == NativeWndKind::File ? c->edit : c->window);
            ui::Invalidate(c->window);
            // The parts of a file control are windows of their own and are invalidated separately;
            // a handle of 0 means the control has no such part.
            for (const THostWindow child : {c->edit, c->button})
                if (child)
                    ui::Invalidate(child);
            // This state's pixels, before the next control changes the focus.
            const plat::Rect r = plat::gfx::WindowSurfaceRect(c->window);
            const plat::gfx::Surface* surface = plat::gfx::WindowSurface(c->window);
            ASSERT_NE(surface, nullptr);
            // The same coordinates serve surface and sheet because the pane starts at 0, 0. A
            // control keeps its full height when placed, so the copy stops at the cell's lower
            // edge; in the last row that is 192, the end of the sheet.
            for (int32_t py = r.top; py < std::min(r.bottom, (row + 1) * kRow); ++py)
                for (int32_t px = r.left; px < r.right; ++px)
                    picture->setPixel(px, py, surface->pixel(px, py));
            (void)ui::FocusSet(plat::kNoWindow);
            NativeControl_Dispose(c);
            made_.pop_back();
        }
    }
    gfxtest::ExpectAsReference(
        *picture, std::string(NX_SOURCE_DIR) + "/kernel/application/win32/sk3atx/tests/controls/native_controls.png",
        "native_controls.actual.png");
}

// Captions and options keep "&&" for each "&" of the page's text, as the
// desktop's own controls do; on the screen it is one "&".
TEST_F(ControlsPicture, AnAmpersandShowsOnceInCaptionsAndOptions)
{
    const plat::text::Font* gothic = ui::GothicFont(14);
    ASSERT_NE(gothic, nullptr);
    TNativeControl* button = Make(NativeControlType::Push, "Q&A", 0);
    ASSERT_NE(button, nullptr);
    ui::Invalidate(button->label);
    const int32_t caption = InkWidth(button->label, 0, 0);
    EXPECT_GT(caption, 0);
    // A second "&" on the screen would add a whole character's width and break this limit, which
    // leaves one pixel of slack.
    EXPECT_LE(caption, ui::TextWidth(gothic, "Q&A") + 1);

    // Make has no argument for multiple, so the record is filled in and the control created by
    // hand.
    NativeControlRecord r = ControlRecord(NativeControlType::Select, nullptr, 3);
    r.columns = 12;
    r.multiple = 1;
    const TNativeCreate k{pane_, 14, nullptr, 480, 200};
    TNativeControl* list = NativeControl_Create(&r, &k);
    ASSERT_NE(list, nullptr);
    // Once in the list, the control is disposed by TearDown like those from Make.
    made_.push_back(list);
    (void)NativeControl_Show(list, 1);
    NativeControl_AddOption(list, "Q&A", 3, 0, 0, -1);
    ui::Invalidate(list->window);
    // The insets keep the frame and the scroll bar's strip out of the measurement, as their pixels
    // would count as ink.
    const int32_t option = InkWidth(list->window, 4, ui::kVScrollWidth + 4);
    EXPECT_GT(option, 0);
    EXPECT_LE(option, ui::TextWidth(list->ownFont, "Q&A") + 1);
}

}  // namespace
