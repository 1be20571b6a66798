// A parent window for the controls' tests: records notifications and owner-draw requests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"

namespace uitest {

namespace ui = plat::ui;

// Gives the control tests a live parent window and helpers that send input straight to a control
// as messages. Whatever a control sends its parent passes through ParentProcedure into the one log
// that Log() returns, where a test reads it back. SetUp empties that log and makes a new parent
// for each test, so switches such as reflect must be set in the test body. The window procedure is
// a plain function without access to the fixture, which is why the log is shared state.
struct Note {
    uint32_t id;
    uint16_t code;
    friend bool operator==(const Note&, const Note&) = default;
};

// Lets a failed comparison print the id and code as numbers instead of raw bytes.
inline std::ostream& operator<<(std::ostream& out, const Note& n)
{
    return out << "{id " << n.id << ", code " << n.code << "}";
}

struct ParentLog {
    std::vector<Note> notes;
    std::vector<ui::DrawItemInfo> draws;
    std::vector<ui::MeasureItemInfo> measures;
    std::vector<plat::WParam> enables;
    int32_t measureHeight = 0;  // answered to MeasureItem when not 0
    bool reflect = false;       // hand owner-draw and commands back to the child
};

// The window's drawn pixel at (x, y) of its own area, 0 while it has no
// surface; read again at each call, so it sees what the last paint drew.
inline plat::gfx::Rgb ShownPixel(plat::WindowHandle w, int32_t x, int32_t y)
{
    const plat::gfx::Surface* shown = plat::gfx::WindowSurface(w);
    const plat::Rect at = plat::gfx::WindowSurfaceRect(w);
    return shown ? shown->pixel(at.left + x, at.top + y) : 0u;
}

inline ParentLog& Log()
{
    // Being static in an inline function, this is one object for all source files of a test
    // program.
    static ParentLog log;
    return log;
}

inline plat::LResult ParentProcedure(plat::WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
{
    // The low 16 bits carry the control's id and the high 16 the notification: 0x00010007 is
    // logged as id 7, code 1.
    if (m == plat::msg::Command)
        Log().notes.push_back({static_cast<uint32_t>(wp & 0xFFFF), static_cast<uint16_t>(wp >> 16)});
    if (m == plat::msg::Enable)
        Log().enables.push_back(wp);
    if (m == ui::msg::DrawItem)
        Log().draws.push_back(*reinterpret_cast<const ui::DrawItemInfo*>(lp));
    if (m == ui::msg::MeasureItem) {
        auto* info = reinterpret_cast<ui::MeasureItemInfo*>(lp);
        // Logged before the height is replaced, so the log keeps the values the control proposed.
        Log().measures.push_back(*info);
        if (Log().measureHeight)
            info->height = Log().measureHeight;
    }
    // Runs after the logging, so a reflected message is recorded too. Only a message that is not
    // reflected goes on to the default procedure.
    if (Log().reflect) {
        plat::LResult result = 0;
        if (ui::ReflectToChild(w, m, wp, lp, result))
            return result;
    }
    return plat::WindowDefaultProcedure(w, m, wp, lp);
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::RegisterControlClasses();
        // SetUp runs for each test, but the static adds the window class just once per process.
        static const bool registered = plat::WindowClassAdd("UiTestParent", ParentProcedure);
        (void)registered;
        // Reset before the parent is made, so anything logged during its creation belongs to this
        // test.
        Log() = ParentLog{};
        plat::CreateInfo info;
        info.className = "UiTestParent";
        info.rect = {0, 0, 320, 240};
        info.visible = true;
        parent_ = plat::WindowCreate(info);
        ASSERT_NE(parent_, plat::kNoWindow);
        ui::KeyStateSet(ui::vk::Shift, false);
        ui::KeyStateSet(ui::vk::Control, false);
    }
    void TearDown() override
    {
        // The focus is let go while its window still exists; the surfaces are pruned after the
        // parent is gone.
        ui::FocusSet(plat::kNoWindow);
        plat::WindowDestroy(parent_);
        plat::gfx::WindowSurfacesPrune();
    }

    plat::WindowHandle make(std::string_view cls, uint32_t style, plat::Rect rect, std::string_view text = "",
                            uint32_t id = 100, uint32_t exStyle = 0)
    {
        ui::ControlParams params;
        params.className = cls;
        params.text = text;
        // Child and Visible are added here, so callers pass only the styles they test.
        params.style = ui::ws::Child | ui::ws::Visible | style;
        params.exStyle = exStyle;
        params.parent = parent_;
        params.rect = rect;
        params.id = id;
        return ui::ControlCreate(params);
    }

    static plat::LResult send(plat::WindowHandle w, plat::MessageId m, plat::WParam wp = 0, plat::LParam lp = 0)
    {
        return plat::MessageSend(w, m, wp, lp);
    }
    static void key(plat::WindowHandle w, uint32_t vk, bool shift = false, bool ctrl = false)
    {
        // The key state outlives the message, so both modifiers are set before the press and
        // released after it. No Char message is sent; text goes through type().
        ui::KeyStateSet(ui::vk::Shift, shift);
        ui::KeyStateSet(ui::vk::Control, ctrl);
        send(w, plat::msg::KeyDown, vk);
        send(w, plat::msg::KeyUp, vk);
        ui::KeyStateSet(ui::vk::Shift, false);
        ui::KeyStateSet(ui::vk::Control, false);
    }
    static void type(plat::WindowHandle w, std::string_view bytes)
    {
        // As unsigned char, a byte such as 0x82 arrives as 130 and not as a negative number
        // widened to the parameter's size. A double-byte character is sent as two messages.
        for (unsigned char c : bytes)
            send(w, plat::msg::Char, c);
    }
    static void click(plat::WindowHandle w, int32_t x, int32_t y, plat::MessageId down = plat::msg::LButtonDown)
    {
        send(w, down, 1, plat::MakeLParam(x, y));
        send(w, plat::msg::LButtonUp, 0, plat::MakeLParam(x, y));
    }

    plat::WindowHandle parent_ = plat::kNoWindow;
};

}  // namespace uitest
