// The plug-in window: creation and registration, keys, mouse moves, paint with splash and indicators.
#include "application/win32/sk3atx/display/sk3atx_EmbedWindowWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"
#include "controls/controls_test_support.h"
#include "controls/sk3atx_FormControl_test_tank.h"
#include "tova/libinet/content/tova_mime.h"

namespace ui = plat::ui;

namespace {

// What the stub host answers and what it heard. The fields above events are the answers a test
// sets before it sends a message; events holds one string per recorded callback in call order, so
// comparing the whole vector also catches extra, missing or reordered calls.
struct EmbedLog {
    int32_t type = TOVA_MIMEID_FLASH;
    int32_t mode = 0;
    int32_t locale = 0;
    bool shift = false;
    int32_t capture = 0;
    bool viewer = false;
    TEmbedViewer viewerState{};
    bool splash = false;
    std::vector<std::string> events;
};
// The lambdas in MakeHost capture nothing and ignore their first argument, so their answers and
// their log have to live in this one global. SetUp replaces it for each test.
EmbedLog gEmbed;

void Note(const std::string& s) { gEmbed.events.push_back(s); }

// Callbacks that only answer a question, such as captureKind, viewer or shiftDown, leave no event;
// those that tell the host something add one through Note.
TEmbedHost MakeHost()
{
    TEmbedHost h{};
    h.captureKind = [](void*) { return gEmbed.capture; };
    h.windowCreated = [](void*, TEmbedWindow*) { Note("created"); };
    h.windowDisposed = [](void*, TEmbedWindow*) { Note("disposed"); };
    // Prints the right and bottom edges, which equal width and height only for a rectangle that
    // starts at 0,0.
    h.paint = [](void*, TEmbedWindow*, const THostRect* r, plat::gfx::DrawContext*) {
        Note("paint " + std::to_string(r->fRight) + "x" + std::to_string(r->fBottom));
    };
    h.mouse = [](void*, TEmbedWindow*, EmbedMouse event, int32_t x, int32_t y) {
        Note("mouse " + std::to_string(static_cast<int>(event)) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    h.key = [](void*, TEmbedWindow*, int32_t code, tova_bool press) {
        Note((press ? "press " : "release ") + std::to_string(code));
    };
    h.contentType = [](void*, TEmbedWindow*) { return gEmbed.type; };
    h.displayMode = [](void*) { return gEmbed.mode; };
    h.osLocale = [](void*) { return gEmbed.locale; };
    // The state is filled in even when the answer is false, so the return value alone says whether
    // there is a viewer.
    h.viewer = [](void*, TEmbedViewer* out) -> tova_bool {
        *out = gEmbed.viewerState;
        return gEmbed.viewer;
    };
    h.setIndicators = [](void*, const tova_bool in[4]) {
        Note("indicators " + std::to_string(in[0]) + std::to_string(in[1]) + std::to_string(in[2]) +
             std::to_string(in[3]));
    };
    // The size is also written when gEmbed.splash is false; the returned flag decides whether a
    // splash exists.
    h.splashSize = [](void*, int32_t* w, int32_t* hh) -> tova_bool {
        *w = 300;
        *hh = 300;
        return gEmbed.splash;
    };
    // Logs the width of the target rectangle, then the point in the splash picture where drawing
    // starts.
    h.drawSplash = [](void*, TEmbedWindow*, plat::gfx::DrawContext*, const int32_t r[4], int32_t sx, int32_t sy) {
        Note("splash " + std::to_string(r[2] - r[0]) + " from " + std::to_string(sx) + "," + std::to_string(sy));
    };
    h.splashShown = [](void*) { Note("splash shown"); };
    h.softKey = [](void*, int32_t event) { Note("soft " + std::to_string(event)); };
    h.browserKey = [](void*, uint32_t key, int32_t, uint32_t flags) {
        Note("browser " + std::to_string(key) + " flags " + std::to_string(flags));
    };
    h.shiftDown = [](void*) -> tova_bool { return gEmbed.shift; };
    return h;
}

class EmbedWindowWnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tank_.Started());
        gEmbed = EmbedLog{};
        parent_ = controls::TestPane("EmbedWindowWndHost", 240, 200);
        host_ = MakeHost();
        // The host must be in place before EmbedWnd_Create, which already reports through
        // windowCreated.
        EmbedWnd_SetHost(&host_);
        TEmbedWindowRequest request{};
        window_ = EmbedWnd_Create(parent_, 100, 80, &instance_, nullptr, &request);
        ASSERT_NE(window_, nullptr);
        EXPECT_EQ(request.fObject, window_);
        // Drops the "created" entry, so that each test compares against an empty log.
        gEmbed.events.clear();
        // A fresh point for the shared last-move memory.
        (void)EmbedMouse_AnimationMoveIsNew(-1000, -1000);
    }
    void TearDown() override
    {
        // Disposal asks the host for captureKind and may report windowDisposed, so it comes before
        // the host is removed; the parent goes last.
        EmbedWnd_Dispose(window_);
        EmbedWnd_SetHost(nullptr);
        (void)plat::WindowDestroy(parent_);
    }
    // Tests read gEmbed.events straight after this, so they rely on the message being handled
    // before the call returns.
    void Send(uint32_t m, uintptr_t wp, intptr_t lp = 0) { plat::MessageSend(window_->window, m, wp, lp); }
    FormControlTestTank tank_;
    THostWindow parent_ = 0;
    // A member and not a local of SetUp, because EmbedWnd_SetHost takes its address and the
    // callbacks are still needed in the test body.
    TEmbedHost host_{};
    TEmbedWindow* window_ = nullptr;
    int instance_ = 0;
};

TEST_F(EmbedWindowWnd, KeysByDisplayModeAndShift)
{
    struct Row {
        const char* name;
        int32_t mode;
        int32_t locale;
        bool shift;
        uint32_t key;
        const char* expect;
    };
    // Events print in decimal: key 0x70 appears as 112 and flag 0x200 as 512.
    const Row rows[] = {
        {"mode 3: C is a soft key", 3, 0, false, 0x43, "soft 99"},
        {"mode 3: D is a soft key", 3, 0, false, 0x44, "soft 97"},
        {"Shift+3 is hash", 0, 0, true, 0x33, "press 66056"},
        {"Shift+8 with a locale is star", 0, 1, true, 0x38, "press 65687"},
        {"F1 goes to the browser with 0x200", 0, 0, false, 0x70, "browser 112 flags 512"},
    };
    for (const Row& row : rows) {
        gEmbed.events.clear();
        gEmbed.mode = row.mode;
        gEmbed.locale = row.locale;
        gEmbed.shift = row.shift;
        Send(plat::msg::KeyDown, row.key);
        // Exactly one event per row: a soft key or browser key must not reach the plug-in as a
        // press as well.
        EXPECT_EQ(gEmbed.events, (std::vector<std::string>{row.expect})) << row.name;
    }
}

TEST_F(EmbedWindowWnd, RepeatedMovesOverAnAnimationReachThePlugInOnce)
{
    Send(plat::msg::MouseMove, 0, plat::MakeLParam(5, 6));
    Send(plat::msg::MouseMove, 0, plat::MakeLParam(5, 6));
    // Only x differs from the last point, which is enough for the move to count as new.
    Send(plat::msg::MouseMove, 0, plat::MakeLParam(7, 6));
    EXPECT_EQ(gEmbed.events, (std::vector<std::string>{"mouse 2 5,6", "mouse 2 7,6"}));
    gEmbed.events.clear();
    Send(plat::msg::LButtonDown, 1, plat::MakeLParam(1, 2));
    EXPECT_EQ(ui::CaptureGet(), window_->window);
    EXPECT_EQ(ui::FocusGet(), window_->window);
    Send(plat::msg::LButtonUp, 0, plat::MakeLParam(1, 2));
    EXPECT_NE(ui::CaptureGet(), window_->window);
    EXPECT_EQ(gEmbed.events, (std::vector<std::string>{"mouse 0 1,2", "mouse 1 1,2"}));
}

TEST_F(EmbedWindowWnd, PaintAsksThePlugInThenIndicatorsAndTheSplashCentre)
{
    gEmbed.type = TOVA_MIMEID_PDF;
    gEmbed.viewer = true;
    gEmbed.viewerState.hasView = 1;
    // The view begins 10 down a document 500 high and is exactly as wide as the document, which
    // gives 1100: the first two flags set, the last two clear.
    gEmbed.viewerState.viewTop = 10;
    gEmbed.viewerState.viewRight = 100;
    gEmbed.viewerState.viewBottom = 80;
    gEmbed.viewerState.documentWidth = 100;
    gEmbed.viewerState.documentHeight = 500;
    gEmbed.splash = true;
    EmbedWnd_Show(window_, 1);
    // Showing the window may log events of its own; only the Paint sent below is compared.
    gEmbed.events.clear();
    Send(plat::msg::Paint, 0);
    // The 300 by 300 splash is centred on the 100 by 80 window: (300 - 100) / 2 = 100 and (300 -
    // 80) / 2 = 110 are the source offsets.
    EXPECT_EQ(gEmbed.events, (std::vector<std::string>{"paint 100x80", "indicators 1100", "splash 100 from 100,110",
                                                       "splash shown"}));
}

TEST_F(EmbedWindowWnd, PlainWindowsAndCaptureSkipTheBrowserWindow)
{
    // With the first member set to 1, the request returns a window handle and a null fObject; the
    // zeroed request in SetUp gets the object instead.
    TEmbedWindowRequest request{1, 0, 7, nullptr};
    TEmbedWindow* plain = EmbedWnd_Create(parent_, 10, 10, &instance_, nullptr, &request);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(request.fHandle, plain->window);
    EXPECT_EQ(request.fHandleExtra, 0);
    EXPECT_EQ(request.fObject, nullptr);
    EXPECT_FALSE(plat::WindowIsVisible(plain->window));
    // Set only after creation, so "created" is logged as usual and just the disposal falls under
    // capture.
    gEmbed.capture = 1;
    EmbedWnd_Dispose(plain);
    EXPECT_EQ(gEmbed.events, (std::vector<std::string>{"created"})) << "no disposal news while capturing";
}

}  // namespace
