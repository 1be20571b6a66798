// A pane and a main window for the native controls' tests, and the controls made in it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "application/win32/sk3atx/controls/sk3atx_FormControlWnd.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"
#include "sk3atx_FormControl_test_tank.h"
#include "tova/libtova/tank/tova_memory.h"

namespace controls {

namespace ui = plat::ui;

// A control's record of a type and its value, no limit on the text, the
// default input mode; the fixtures give the rest.
inline NativeControlRecord ControlRecord(NativeControlType type, const char* value, int32_t size)
{
    NativeControlRecord r{};
    r.type = static_cast<int32_t>(type);
    r.value = value;
    r.valueLength = value ? static_cast<int32_t>(std::strlen(value)) : 0;
    r.size = size;
    r.maxLength = -1;
    r.rows = 3;
    r.inputMode = -1;
    return r;
}

// The text the control gives for the value asked, "<none>" when it gives none.
inline std::string ValueText(TNativeControl* c, TNativeValue v)
{
    if (!NativeControl_GetValue(c, &v))
        return "<none>";
    std::string s(v.outText, static_cast<size_t>(v.outLength));
    tova_std_memory_free(v.outText);
    return s;
}

// A shown window of the plain class `className` (made on first use), the
// controls' parent in a test.
inline THostWindow TestPane(const char* className, int32_t width, int32_t height)
{
    (void)plat::WindowClassAdd(className, plat::WindowDefaultProcedure);
    plat::CreateInfo info;
    info.className = className;
    info.rect = {0, 0, width, height};
    info.visible = true;
    return plat::WindowCreate(info);
}

// The width of what is drawn in a window's inner part, by the pixels that
// differ from the one at its inner top left.
inline int32_t InkWidth(THostWindow window, int32_t inset, int32_t rightInset)
{
    const plat::Rect r = plat::gfx::WindowSurfaceRect(window);
    const plat::gfx::Surface* surface = plat::gfx::WindowSurface(window);
    if (!surface)
        return -1;
    const auto background = surface->pixel(r.left + inset, r.top + inset);
    int32_t first = r.right, last = r.left - 1;
    for (int32_t y = r.top + inset; y < r.bottom - inset; ++y)
        for (int32_t x = r.left + inset; x < r.right - rightInset; ++x)
            if (surface->pixel(x, y) != background) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last >= first ? last - first + 1 : 0;
}

// Files of the given bytes for the file controls to choose, removed with the record.
struct TempFiles {
    TempFiles() = default;
    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;
    ~TempFiles()
    {
        for (const std::string& f : names)
            std::remove(f.c_str());
    }
    std::string Make(const std::string& bytes)
    {
        char name[] = "/tmp/fcfileXXXXXX";
        const int fd = ::mkstemp(name);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        names.emplace_back(name);
        return name;
    }
    std::vector<std::string> names;
};

struct Seen {
    std::vector<int32_t> pageInputs;
    int32_t browserFocus = 0;
};
inline Seen& Log()
{
    static Seen seen;
    return seen;
}

class ControlsTest : public ::testing::Test {
protected:
    FormControlTestTank tank_;
    void SetUp() override
    {
        ASSERT_TRUE(tank_.Started());
        ui::RegisterControlClasses();
        Log() = Seen{};
        pane_ = TestPane("ControlsTestPane", 480, 200);
        ASSERT_NE(pane_, plat::kNoWindow);
        host_ = TNativeControlHost{};
        host_.progressingWindows = [](void*) { return 0; };
        host_.focusBrowser = [](void*) { ++Log().browserFocus; };
        host_.pageInput = [](void*, THostWindow, int32_t, int32_t event) { Log().pageInputs.push_back(event); };
        NativeControl_SetHost(&host_);
        ui::KeyStateSet(ui::vk::Shift, false);
    }
    void TearDown() override
    {
        (void)ui::FocusSet(plat::kNoWindow);
        for (TNativeControl* c : made_)
            NativeControl_Dispose(c);
        NativeControl_SetHost(nullptr);
        (void)plat::WindowDestroy(pane_);
        plat::gfx::WindowSurfacesPrune();
    }
    TNativeControl* Make(NativeControlType type, const char* value = nullptr, int32_t size = 10,
                         bool disabled = false, int32_t input_mode = -1)
    {
        NativeControlRecord r = ControlRecord(type, value, size);
        r.columns = 12;
        r.controlId = 5;
        r.inputMode = input_mode;
        r.disabled = disabled;
        const TNativeCreate k{pane_, 14, nullptr, 480, 200};
        TNativeControl* c = NativeControl_Create(&r, &k);
        if (c) {
            made_.push_back(c);
            (void)NativeControl_Show(c, 1);
        }
        return c;
    }
    static void Key(THostWindow w, uint32_t vk, bool shift = false)
    {
        ui::KeyStateSet(ui::vk::Shift, shift);
        plat::MessageSend(w, plat::msg::KeyDown, vk, 0);
        // As the back end turns the key into its character.
        if (vk == ui::vk::Back)
            plat::MessageSend(w, plat::msg::Char, 0x08, 0);
        plat::MessageSend(w, plat::msg::KeyUp, vk, 0);
        ui::KeyStateSet(ui::vk::Shift, false);
    }
    static void Type(THostWindow w, std::string_view bytes)
    {
        for (unsigned char c : bytes)
            plat::MessageSend(w, plat::msg::Char, c, 0);
    }
    static void Click(THostWindow w, int32_t x, int32_t y)
    {
        plat::MessageSend(w, plat::msg::LButtonDown, 1, plat::MakeLParam(x, y));
        plat::MessageSend(w, plat::msg::LButtonUp, 0, plat::MakeLParam(x, y));
    }
    std::string Value(TNativeControl* c) { return ValueText(c, TNativeValue{}); }
    int32_t Number(TNativeControl* c, int32_t property, int32_t index = 0)
    {
        TNativeValue v{};
        v.property = property;
        v.index = index;
        return NativeControl_GetValue(c, &v) ? v.number : -1;
    }
    THostWindow pane_ = 0;
    TNativeControlHost host_{};
    std::vector<TNativeControl*> made_;
};

}  // namespace controls
