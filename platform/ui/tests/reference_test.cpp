// What each control looks like normal, focused and disabled, against a reference picture.
#include <gtest/gtest.h>

#include <functional>

#include "platform/gfx/gfx.h"
#include "platform/gfx/tests/reference_picture_support.h"
#include "platform/text/text.h"
#include "platform/ui/ui.h"
#include "ui_test_support.h"

namespace {

using namespace uitest;
namespace gfx = plat::gfx;

// Makes each sample control three times, once per row of a sheet: as made, with the focus, and
// disabled. A cell's control is drawn, its pixels are copied to the sheet and it is destroyed
// before the next one is made, so one picture gathers states that need the focus in different
// places. Only at the end is the whole sheet compared with the stored picture. A cell is 120 by 70
// dots, so adding a sample widens the sheet and changes what the reference must show.
constexpr int32_t kColumn = 120, kRow = 70;

struct Sample {
    const char* name;
    // The samples leave the parent argument unnamed: control() puts each window under the
    // fixture's own parent_, the same window the test passes here.
    std::function<plat::WindowHandle(UiTest&, plat::WindowHandle parent, plat::Rect at)> make;
};

class ReferenceTest : public UiTest {
public:
    // Public because the samples' lambdas are not members of the fixture and cannot reach the
    // protected make(). They cast their UiTest& down to this class, which holds as the test passes
    // itself.
    plat::WindowHandle control(std::string_view cls, uint32_t style, plat::Rect r, std::string_view text,
                               uint32_t ex = 0)
    {
        return make(cls, style, r, text, 100, ex);
    }
};

TEST_F(ReferenceTest, ControlsNormalFocusedDisabled)
{
    ASSERT_NE(ui::DefaultFont(), nullptr) << "the Japanese Gothic face must be installed";
    const std::vector<Sample> samples = {
        {"edit", [](UiTest& t, auto, plat::Rect r) {
             auto w = static_cast<ReferenceTest&>(t).control(ui::kEditClass, 0, r, "", ui::wsex::ClientEdge);
             ui::ControlSetText(w, "ab\x82\xA0\x8A\xBF");  // "abあ漢"
             // Positions count bytes: "b" is byte 1 and the first double-byte character is bytes 2
             // and 3, so 1 to 4 selects those two characters and ends on a character boundary.
             plat::MessageSend(w, ui::msg::EmSetSel, 1, 4);
             return w;
         }},
        {"password", [](UiTest& t, auto, plat::Rect r) {
             auto w = static_cast<ReferenceTest&>(t).control(ui::kEditClass, ui::es::Password, r, "", ui::wsex::ClientEdge);
             ui::ControlSetText(w, "pass");
             return w;
         }},
        {"push", [](UiTest& t, auto, plat::Rect r) {
             return static_cast<ReferenceTest&>(t).control(ui::kButtonClass, ui::bs::PushButton, r, "Send");
         }},
        {"check", [](UiTest& t, auto, plat::Rect r) {
             auto w = static_cast<ReferenceTest&>(t).control(ui::kButtonClass, ui::bs::AutoCheckBox, r, "Keep");
             plat::MessageSend(w, ui::msg::BmSetCheck, 1, 0);
             return w;
         }},
        {"radio", [](UiTest& t, auto, plat::Rect r) {
             auto w = static_cast<ReferenceTest&>(t).control(ui::kButtonClass, ui::bs::AutoRadioButton, r, "One");
             plat::MessageSend(w, ui::msg::BmSetCheck, 1, 0);
             return w;
         }},
        {"list", [](UiTest& t, auto, plat::Rect r) {
             auto w = static_cast<ReferenceTest&>(t).control(ui::kListBoxClass, ui::lbs::HasStrings, {r.left, r.top - 6, r.right, r.bottom + 30}, "", ui::wsex::ClientEdge);
             for (const char* s : {"red", "green", "blue"})
                 plat::MessageSend(w, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>(s));
             plat::MessageSend(w, ui::msg::LbSetCurSel, 1, 0);
             return w;
         }},
        {"combo", [](UiTest& t, auto, plat::Rect r) {
             auto w = static_cast<ReferenceTest&>(t).control(ui::kComboBoxClass, ui::cbs::DropDownList | ui::cbs::HasStrings, {r.left, r.top, r.right, r.top + 120}, "");
             plat::MessageSend(w, ui::msg::CbAddString, 0, reinterpret_cast<plat::LParam>("\x93\x8C\x8B\x9E"));  // "東京"
             plat::MessageSend(w, ui::msg::CbSetCurSel, 0, 0);
             return w;
         }},
        {"scroll", [](UiTest& t, auto, plat::Rect r) {
             auto w = static_cast<ReferenceTest&>(t).control(ui::kScrollBarClass, ui::sbs::Horz, {r.left, r.top + 4, r.right, r.top + 20}, "");
             plat::MessageSend(w, ui::msg::SbmSetRange, 0, 100);
             plat::MessageSend(w, ui::msg::SbmSetPos, 30, 1);
             return w;
         }},
    };
    const int32_t width = kColumn * static_cast<int32_t>(samples.size());
    // Eight samples need 960 by 210 dots, more than the 320 wide parent that SetUp makes.
    plat::WindowSetRect(parent_, {0, 0, width, 3 * kRow});
    auto picture = gfxtest::GreySheet(width, 3 * kRow);
    ASSERT_TRUE(picture);
    for (size_t col = 0; col < samples.size(); ++col) {
        for (int32_t row = 0; row < 3; ++row) {
            // Column 2, row 1 gives x = 250 and y = 90, and a control 100 wide and 24 high.
            const int32_t x = static_cast<int32_t>(col) * kColumn + 10, y = row * kRow + 20;
            const plat::WindowHandle w = samples[col].make(*this, parent_, {x, y, x + kColumn - 20, y + 24});
            ASSERT_NE(w, plat::kNoWindow) << samples[col].name;
            if (row == 1)
                ui::FocusSet(w);
            if (row == 2)
                ui::WindowEnable(w, false);
            // The state is set first, so this drawing shows it. The surface is read right after,
            // without running the loop.
            ui::Invalidate(w);
            // Keep this state's pixels before the next control changes the focus.
            const plat::Rect r = gfx::WindowSurfaceRect(w);
            const gfx::Surface* surface = gfx::WindowSurface(w);
            // The same coordinates serve the surface and the sheet, so each control lands in its
            // own cell.
            for (int32_t py = r.top; py < r.bottom; ++py)
                for (int32_t px = r.left; px < r.right; ++px)
                    picture->setPixel(px, py, surface->pixel(px, py));
            ui::FocusSet(plat::kNoWindow);
            plat::WindowDestroy(w);
        }
    }
    gfxtest::ExpectAsReference(*picture, std::string(NX_UI_TEST_DIR) + "/reference/controls.png",
                               "controls.actual.png");
}

}  // namespace
