// The drawing pane and display interface over the core's pane operations:
// magnified and ignored mouse input, Ctrl+click to a new window, frame
// re-layout, re-parenting and the platform cursor.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "application/win32/sk3atx/display/sk3atx_Display.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/content/sk3atx_Capture.h"
#include "application/win32/sk3atx/display/sk3atx_Font.h"
#include "application/win32/sk3atx/startup/sk3atx_TerminalClock.h"
#include "platform/text/text.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/cursor.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"
#include "sk3atx_display_test.h"
#include "sk3atx_font_test_support.h"
#include "sk3atx_pane_test.h"
#include "sk3atx_host_test.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/util/tova_www_frameset.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

struct PaneEvent {
    int32_t kind, x, y;
    friend bool operator==(const PaneEvent&, const PaneEvent&) = default;
};
std::vector<PaneEvent> gEvents;
const TPaneCoreProcs* gReal;

// The real core procedures, with the pane events recorded on their way.
TPaneCoreProcs RecordingEvents()
{
    TPaneCoreProcs procs = *gReal;
    procs.fPaneEvent = [](CPane* pane, int32_t kind, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                          int32_t clicks) {
        gEvents.push_back({kind, x, y});
        gReal->fPaneEvent(pane, kind, x, y, button, modifiers, clicks);
    };
    return procs;
}
TPaneCoreProcs gRecording;

std::string LinkText(TFixedString url)
{
    TovaLocked<const char, TFixedString> text(url);
    return text.get() ? std::string(text.get() + TOVA_FIXEDSTRING_TEXT, size_t(TFixedString_Length(url))) : "";
}

intptr_t At(int32_t x, int32_t y) { return static_cast<intptr_t>((static_cast<uint32_t>(y) << 16) | (x & 0xFFFF)); }

class DisplayPathTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(fStarted);
        gEvents.clear();
        SetMagnification(256);  // the start's zoom may differ
        gReal = CPane_SetCoreProcs(nullptr);
        gRecording = RecordingEvents();
        CPane_SetCoreProcs(&gRecording);
        core_ = GetGlueBrowserWindow()->fCoreWindow;
        page_ = &core_->fRootPane;
        const THostRect rect{0, 0, 120, 80};
        pane_ = CPane_New(GetGlueBrowserWindow()->fPane, &rect, true, 1, 32);
        ASSERT_NE(pane_, nullptr);
        Win32GUI_AttachWindow(pane_, page_);
    }
    void TearDown() override
    {
        CPane_Delete(pane_);
        SetMagnification(256);
        GetBrowserWnd()->fTerminal.fFlashDispMode = 1;
        CPane_SetCoreProcs(nullptr);
        BrowserTest::TearDown();
    }
    void Press(uintptr_t keys, int32_t x, int32_t y) { CPane_WindowProc(pane_->fWindow, plat::msg::LButtonDown, keys, At(x, y)); }
    void Release(int32_t x, int32_t y) { CPane_WindowProc(pane_->fWindow, 0x0202, 0, At(x, y)); }

    TBrowserWindow* core_ = nullptr;
    TBrowserPane* page_ = nullptr;
    CPane* pane_ = nullptr;
};

TEST_F(DisplayPathTest, MouseReachesThePageInPageCoordinatesUnlessAnAnimationHasIt)
{
    struct Row {
        const char* name;
        int32_t magnification;
        int32_t contentType;
        int32_t flashMode;
        std::vector<PaneEvent> expect;
    };
    const Row rows[] = {
        {"plain", 256, 0, 1, {{kPaneEvent_MouseDown, 40, 20}, {kPaneEvent_MouseUp, 40, 20}, {kPaneEvent_Click, 40, 20}}},
        // Zoomed, the host draws the page at the display's magnified sizes
        // (no plate magnifies it): the point drawn is the page's, so a link
        // is followed where the user sees it.
        {"magnified twice", 512, 0, 1, {{kPaneEvent_MouseDown, 40, 20}, {kPaneEvent_MouseUp, 40, 20}, {kPaneEvent_Click, 40, 20}}},
        {"magnified eight times", 2048, 0, 1, {{kPaneEvent_MouseDown, 40, 20}, {kPaneEvent_MouseUp, 40, 20}, {kPaneEvent_Click, 40, 20}}},
        {"a quarter", 64, 0, 1, {{kPaneEvent_MouseDown, 40, 20}, {kPaneEvent_MouseUp, 40, 20}, {kPaneEvent_Click, 40, 20}}},
        {"animation in mode 1", 256, TOVA_MIMEID_FLASH, 1, {{kPaneEvent_MouseDown, 40, 20}, {kPaneEvent_MouseUp, 40, 20}, {kPaneEvent_Click, 40, 20}}},
        {"animation in mode 2", 256, TOVA_MIMEID_FLASH, 2, {}},
    };
    for (const Row& row : rows) {
        SetMagnification(row.magnification);
        TBrowserPane_SetContentType(page_, row.contentType);
        GetBrowserWnd()->fTerminal.fFlashDispMode = row.flashMode;
        gEvents.clear();
        Press(kMK_LButton, 40, 20);
        EXPECT_EQ(plat::PointerCaptureGet(), row.expect.empty() ? plat::kNoWindow : pane_->fWindow) << row.name;
        Release(40, 20);
        EXPECT_EQ(plat::PointerCaptureGet(), plat::kNoWindow) << row.name;
        EXPECT_EQ(gEvents, row.expect) << row.name;
    }
    TBrowserPane_SetContentType(page_, 0);
}

TEST_F(DisplayPathTest, CtrlClickOnALinkOpensItInANewWindow)
{
    // A link 50 pixels high across the top of the page.
    ASSERT_TRUE(LoadPageText(page_, "<html><body style='margin:0'><a href='http://link.invalid/' "
                                    "style='display:block;height:50px'>link</a></body></html>"));
    for (int32_t round = 0; round < 20 && !TBrowserPane_PageLayout(page_); ++round)
        BrowserTest_RunUntilIdle();
    BrowserTest_RunUntilIdle();
    CBrowserGlue* glue = GetBrowserGlue();

    // Off the link: an ordinary press.
    Press(kMK_LButton | kMK_Control, 80, 60);
    EXPECT_EQ(gEvents, (std::vector<PaneEvent>{{kPaneEvent_MouseDown, 80, 60}}));
    EXPECT_EQ(glue->fWindowCount, 1);

    // On it: the link takes the focus and opens in a window of its own.
    gEvents.clear();
    Press(kMK_LButton | kMK_Control, 10, 10);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(LinkText(TPageDepot_FocusTargetLinkURL(page_, TBrowserPane_FocusedTarget(page_))),
              "http://link.invalid/");
    ASSERT_EQ(glue->fWindowCount, 2);
    EXPECT_EQ(glue->fActiveWindow, glue->fWindows[1]);

    // Five windows open: the host decides. Row order matters: each row starts
    // from the windows the previous one left.
    while (glue->fWindowCount < kGlueWindow_MaxListed)
        ASSERT_NE(Win32GUI_NewWindow(nullptr, nullptr), nullptr);
    const int32_t ownWindow = CGlueWindow_Id(glue->fWindows[0]);  // holds the pane
    const int32_t otherWindow = CGlueWindow_Id(glue->fWindows[2]);
    struct Row {
        const char* name;
        int32_t action, window;
        bool asked, closed;
    };
    const Row rows[] = {
        {"host declines", 0, otherWindow, true, false},
        {"host names the pane's own window", 1, ownWindow, true, false},
        {"host closes another window", 1, otherWindow, true, true},
    };
    for (const Row& row : rows) {
        host.Clear();
        host.countOverAction = row.action;
        host.countOverWindow = row.window;
        gEvents.clear();
        Press(kMK_LButton | kMK_Control, 10, 10);
        EXPECT_EQ(host.Of(32).size(), 1u) << row.name;
        EXPECT_TRUE(gEvents.empty()) << row.name;
        EXPECT_EQ(glue->fWindowCount, kGlueWindow_MaxListed) << row.name;
        EXPECT_EQ(CBrowserGlue_WindowFromId(glue, row.window) == nullptr, row.closed) << row.name;
    }
    host.countOverAction = -2;
}

TEST_F(DisplayPathTest, FrameLayoutKeepsTheCurrentFrameAndAsksForReLayout)
{
    const THostWindow container = GetGlueBrowserWindow()->fPane;
    const THostRect none{0, 0, 0, 0};
    CPane* left = CPane_New(container, &none, true, 1, 32);
    CPane* right = CPane_New(container, &none, true, 1, 32);
    ASSERT_TRUE(left && right);
    left->fKind = right->fKind = kPaneKind_Top;
    TBrowserPane leftPage{};
    leftPage.fWindow = core_;
    Win32GUI_AttachWindow(left, &leftPage);
    TwoPartFrameSet schema = TwoEqualParts(2, 1, 0, 0);
    CPane* children[2] = {left, right};
    ASSERT_EQ(CPane_ApplyFrameSetSchema(pane_, &schema.header, children), 1);
    const THostRect home{0, 0, 120, 80};
    HostWnd_SetRect(pane_->fWindow, &home);

    // The stand-in page is no started frame the window would select: it is
    // made the current frame as it stands.
    core_->fSelectedPane = &leftPage;
    const int32_t relayouts = TBrowserPane_ResizeCount(page_);
    CPane_LayoutFrames(pane_, 120, 80, 0);
    EXPECT_EQ(TBrowserPane_ResizeCount(page_), relayouts + 1);
    EXPECT_EQ(plat::WindowGetRect(left->fWindow), (plat::Rect{0, 0, 0, 0})) << "the current frame stays";
    EXPECT_EQ(plat::WindowGetRect(right->fWindow), (plat::Rect{60, 0, 120, 80}));

    CPane_LayoutFrames(pane_, 120, 80, 1);
    EXPECT_EQ(TBrowserPane_ResizeCount(page_), relayouts + 1) << "a full layout asks the core for nothing";
    EXPECT_EQ(plat::WindowGetRect(left->fWindow), (plat::Rect{0, 0, 60, 80}));
    core_->fSelectedPane = nullptr;

    // Frames that scroll share the view; a frame that would start at the
    // edge is kept one pixel inside.
    schema.header = {0, 2, 1, 0};
    schema.entries[0] = {1, TOVA_FRAMESET_RELATIVE, 0, 0, 0, 0, 0};
    schema.entries[1] = {0, TOVA_FRAMESET_PIXELS, 0, 0, 0, 0, 0};
    ASSERT_EQ(CPane_ApplyFrameSetSchema(pane_, &schema.header, children), 1);
    pane_->fViewWidth = 100;
    pane_->fViewHeight = 50;
    TBrowserPane_SetFramesScroll(page_, 1);
    CPane_LayoutFrames(pane_, 120, 80, 1);
    EXPECT_EQ(plat::WindowGetRect(left->fWindow), (plat::Rect{0, 0, 100, 50}));
    EXPECT_EQ(plat::WindowGetRect(right->fWindow), (plat::Rect{99, 0, 100, 50}));
    TBrowserPane_SetFramesScroll(page_, 0);

    CPane_CancelFrameSetSchema(pane_);
    CPane_Delete(left);
    CPane_Delete(right);
}

// A chosen frame, of the window's frame set or of one nested in it, is shown
// alone over the whole window, its page laid out for that size; when the
// choice is left every frame and border is back in its place, and a frame
// set's own window stays hidden behind its frames.
TEST_F(DisplayPathTest, AChosenFrameFillsTheWindowAndLeavesItAgain)
{
    const THostWindow container = GetGlueBrowserWindow()->fPane;
    const THostRect none{0, 0, 0, 0};
    CPane* left = CPane_New(container, &none, true, 1, 32);
    CPane* nested = CPane_New(container, &none, true, 1, 32);
    CPane* bottom = CPane_New(container, &none, true, 1, 32);
    // The upper frame of the nested set is a pane in a frame window of its own.
    const TRect nowhere{0, 0, 1, 1};
    THostWindow topFrame = 0;
    CPane* top = nullptr;
    ASSERT_EQ(Win32GUI_CreateSubPane(nullptr, nullptr, container, &nowhere, &topFrame, &top), 1);
    ASSERT_TRUE(left && nested && bottom);
    HostWnd_Show(topFrame, true);
    for (CPane* p : {left, nested, bottom})
        p->fKind = kPaneKind_Top;
    bottom->fOwner = container;  // a pane's owner may be the window it is in
    top->fKind = kPaneKind_TopInFrame;
    top->fOwner = topFrame;
    const auto place = [&](const CPane* f) { return f == top ? topFrame : f->fWindow; };
    const THostRect home{0, 0, 120, 80};
    HostWnd_SetRect(pane_->fWindow, &home);
    HostWnd_SetRect(nested->fWindow, &home);
    TwoPartFrameSet columns = TwoEqualParts(2, 1, 4, 1), rows = TwoEqualParts(1, 2, 4, 1);
    CPane* outer[2] = {left, nested};
    CPane* inner[2] = {top, bottom};
    ASSERT_EQ(Win32GUI_ApplyFrameSetSchema(nullptr, nullptr, nested, &rows.header, nullptr, inner), 1);
    ASSERT_EQ(Win32GUI_ApplyFrameSetSchema(nullptr, nullptr, pane_, &columns.header, nullptr, outer), 1);
    const CPane* frames[] = {left, top, bottom};
    std::vector<plat::Rect> places;
    for (const CPane* f : frames)
        places.push_back(plat::WindowGetRect(place(f)));
    ASSERT_EQ(places, (std::vector<plat::Rect>{{0, 0, 58, 80}, {62, 0, 120, 38}, {62, 42, 120, 80}}));
    ASSERT_NE(left->fRightBar, nullptr);
    ASSERT_NE(top->fLowerBar, nullptr);
    const THostWindow bars[] = {left->fRightBar->fWindow, top->fLowerBar->fWindow};

    CPane_ShowFrameAlone(pane_, nullptr, true);
    for (const CPane* f : frames)
        EXPECT_TRUE(HostWnd_IsVisible(place(f))) << "no frame to show: all stay";

    for (CPane* chosen : {left, top, bottom}) {
        SCOPED_TRACE(chosen == left ? "a frame of the window's set" : "a frame of a nested set");
        Win32GUI_AttachWindow(chosen, page_);
        const int32_t relayouts = TBrowserPane_ResizeCount(page_);
        CPane_ShowFrameAlone(pane_, chosen, true);
        EXPECT_EQ(plat::WindowGetRect(place(chosen)), (plat::Rect{0, 0, 120, 80}));
        EXPECT_EQ(plat::WindowGetRect(chosen->fWindow), (plat::Rect{0, 0, 120, 80}));
        for (const CPane* f : frames)
            EXPECT_EQ(HostWnd_IsVisible(place(f)), f == chosen);
        for (THostWindow bar : bars)
            EXPECT_FALSE(HostWnd_IsVisible(bar));
        EXPECT_EQ(TBrowserPane_ResizeCount(page_), relayouts + 1) << "laid out at its new size";

        // What the chosen frame drew over the others (a scroll of it, say)
        // goes once they show again: each of them is painted anew.
        for (const CPane* f : frames)
            (void)plat::WindowValidate(place(f));
        CPane_ShowFrameAlone(pane_, chosen, false);
        for (size_t i = 0; i < std::size(frames); ++i) {
            EXPECT_TRUE(HostWnd_IsVisible(place(frames[i]))) << i;
            EXPECT_EQ(plat::WindowGetRect(place(frames[i])), places[i]) << i;
            if (frames[i] != chosen) {
                EXPECT_FALSE(plat::WindowInvalidRegion(place(frames[i])).empty()) << i << " is painted again";
            }
        }
        for (THostWindow bar : bars)
            EXPECT_TRUE(HostWnd_IsVisible(bar));
        EXPECT_FALSE(HostWnd_IsVisible(nested->fWindow)) << "a frame set shows through its frames";
        EXPECT_EQ(TBrowserPane_ResizeCount(page_), relayouts + 2) << "laid out at its own size again";
        chosen->fPageWindow = nullptr;
    }

    CPane_CancelFrameSetSchema(pane_);
    CPane_CancelFrameSetSchema(nested);
    for (CPane* p : {left, nested, bottom})
        CPane_Delete(p);
    Win32GUI_DisposeSubPane(topFrame, top);
}

TEST_F(DisplayPathTest, InlineFramesAndReParentedPanesFollowTheirWindows)
{
    const THostWindow a = GetGlueBrowserWindow()->fFrame;
    const TRect at{5, 5, 30, 20};
    THostWindow frame = 0;
    CPane* inner = nullptr;
    ASSERT_EQ(Win32GUI_CreateSubPane(nullptr, nullptr, pane_->fWindow, &at, &frame, &inner), 1);
    ASSERT_EQ(pane_->fInlineCount, 1);
    EXPECT_EQ(pane_->fInlines[0], inner);

    // To B: an inline pane with B's window as parent; back to A: a top pane.
    ASSERT_EQ(Win32GUI_SetPaneParent(a, pane_->fWindow, inner->fWindow, inner, 1), 1);
    EXPECT_EQ(plat::WindowParent(inner->fWindow), pane_->fWindow);
    EXPECT_EQ(inner->fKind, kPaneKind_InlineFrame);
    EXPECT_EQ(inner->fViewWidth, -1);
    ASSERT_EQ(Win32GUI_SetPaneParent(a, pane_->fWindow, inner->fWindow, inner, 0), 1);
    EXPECT_EQ(plat::WindowParent(inner->fWindow), a);
    EXPECT_EQ(inner->fKind, kPaneKind_TopInFrame);
    EXPECT_EQ(inner->fOwner, 0u);

    // Back inside its frame, the pane leaves the inline list when it goes.
    ASSERT_TRUE(plat::WindowSetParent(inner->fWindow, frame));
    Win32GUI_DisposeSubPane(frame, inner);
    EXPECT_EQ(pane_->fInlineCount, 0);
}

TEST_F(DisplayPathTest, CursorRequestsDriveThePlatformCursor)
{
    plat::CursorReset();
    struct Row {
        const char* name;
        TAWSCursorRequest request;
        plat::CursorId shape;
        bool shown;
    };
    const Row rows[] = {
        {"link", {2, 0, {}, 0}, kCursor_Link, true},
        {"hidden", {16, 0, {}, 0}, kCursor_Link, false},
        {"wait shows it again", {13, 0, {}, 0}, plat::kCursorWait, true},
        {"-2 changes nothing", {-2, 0, {}, 0}, plat::kCursorWait, true},
        {"other shapes: arrow", {7, 0, {}, 0}, plat::kCursorArrow, true},
    };
    for (const Row& row : rows) {
        (void)Win32GUI_SetCursor(nullptr, nullptr, &row.request);
        EXPECT_EQ(plat::CursorGet(), row.shape) << row.name;
        EXPECT_EQ(plat::CursorIsShown(), row.shown) << row.name;
    }
    plat::CursorReset();
}

TEST_F(DisplayPathTest, ViewSizeAndTextOffsetsFollowTheOwningWindow)
{
    pane_->fViewWidth = 300;
    pane_->fViewHeight = 600;
    int32_t w = 0, h = 0;
    Win32GUI_GetViewSize(pane_, &w, &h);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 80);
    TBrowserWindow_SetViewFlags(core_, 4);
    Win32GUI_GetViewSize(pane_, &w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 600);
    TBrowserWindow_SetViewFlags(core_, 0);

    struct Row {
        int32_t fontSize, magnification, first, second, third;
    };
    // A size preference whose magnified value passes 32 bits in between still
    // gives the offsets of its size.
    for (const Row& row : {Row{12, 256, 4, 7, -3}, Row{12, 512, 8, 14, -6},
                           Row{30000000, 256, 10000000, 17500000, -7500000}}) {
        GetBrowserGlue()->fPrefs.fFontSize[3] = row.fontSize;
        SetMagnification(row.magnification);
        int32_t first = 0, second = 0, third = 0;
        Win32GUI_GetTextOffsets(pane_, nullptr, nullptr, &first, &second, &third);
        EXPECT_EQ(first, row.first) << row.magnification;
        EXPECT_EQ(second, row.second) << row.magnification;
        EXPECT_EQ(third, row.third) << row.magnification;
    }
}

// Scrolling to a position reaches the page and repaints the pane through
// the display record the core was given.
TEST_F(DisplayPathTest, ScrollToRepaintsFromThePage)
{
    ASSERT_NE(TBrowser_AWSInterface(GetGlueBrowser()), nullptr);
    TBrowserPane_AttachHostPane(GetGlueBrowser(), page_, pane_);
    plat::gfx::FillRect(*pane_->fMemoryDC, {0, 0, 120, 80}, 0x02000000);
    CPane_WindowProc(pane_->fWindow, plat::msg::VScroll, (static_cast<uintptr_t>(30) << 16) | plat::ui::sb::ThumbPosition,
                     0);
    EXPECT_EQ(page_->fScrollY, 30);
    EXPECT_EQ(pane_->fDIB->pixel(60, 40) & 0xFFFFFF, 0xFFFFFFu);
    page_->fScrollY = 0;
}

// The glue's own windows draw in drawing panes that show their core window's
// page, so the browser window's scrolling reaches the page.
TEST_F(DisplayPathTest, GlueWindowsDrawInPanesOfTheirPage)
{
    CPane* own = CPane_FromWindow(GetGlueBrowserWindow()->fPane);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->fKind, kPaneKind_TopInFrame);
    EXPECT_EQ(own->fPageWindow, page_);
    EXPECT_EQ(TBrowserPane_HostPane(page_), own);
    page_->fScrollY = 0;
    (void)HostWnd_Send(own->fWindow, plat::msg::VScroll, plat::ui::sb::PageDown, 0);
    EXPECT_EQ(page_->fScrollY, own->fClientHeight - 12);
    page_->fScrollY = 0;
}

TEST_F(DisplayPathTest, PreferredSizeIsMeasuredInTheComponentsFont)
{
    CSK3Font* font = GothicFont(-16);
    ASSERT_NE(font, nullptr);
    TPWSControlDesc record{};
    record.fKind = 0;  // a text field
    record.fSize = 10;
    record.fMaxLength = -1;
    TNativeControl* control = Win32GUI_CreateControl(pane_, &record, 16);
    ASSERT_NE(control, nullptr);
    const plat::text::FontMetrics& m = Font_Platform(font)->metrics();
    struct Row {
        const char* name;
        CSK3Font* font;
        int32_t width, height;
    };
    const Row rows[] = {
        {"with the font", font, m.maxCharWidth + 10 * m.averageCharWidth, m.ascent + m.descent + 8},
        {"without one", nullptr, 0, 8},
    };
    for (const Row& row : rows) {
        record.fFont = row.font;
        TPWSAttribute value{PWS_ATTR_MEASURE, {reinterpret_cast<intptr_t>(&record)}};
        EXPECT_EQ(Win32GUI_GetControlValue(control, &value), 1) << row.name;
        EXPECT_EQ(value.fValue[1], row.width) << row.name;
        EXPECT_EQ(value.fValue[2], row.height) << row.name;
    }
    Win32GUI_DisposeControl(nullptr, control, record.fKind);
    Win32GUI_DisposeFont(font);
}

TEST_F(DisplayPathTest, CaptureTaskRecordConstructsEmptyAndDestructsItsText)
{
    TCaptureTask task;
    std::memset(&task, 0xAB, sizeof(task));
    CaptureTask_Construct(&task);
    EXPECT_EQ(task.fWindow, nullptr);
    EXPECT_EQ(task.fBitmap, nullptr);
    EXPECT_EQ(task.fURL.fText, nullptr);
    EXPECT_EQ(task.fRendered, 0);
    EXPECT_EQ(task.fStartTick, 0u);
    EXPECT_EQ(task.fCountdown, 8);
    EXPECT_EQ(task.fViewerMode, 0);
    ASSERT_TRUE(KernelText_Set(&task.fURL, "http://a.invalid/", 17));
    CaptureTask_Destruct(&task);
    EXPECT_EQ(task.fURL.fText, nullptr);
    EXPECT_EQ(task.fCountdown, 8);
}

}  // namespace
