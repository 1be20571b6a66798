// Setting a window's focus from outside: the page's targets take it through
// the window's focus change, the display hears the focused form control,
// and the host's focus query reports the page's target.
#include <cstring>
#include <vector>

#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/host_control_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_input.h"

namespace {


// The controls the display's focus word heard, in order: the pane's display
// first, then the core's focus word (here the same record).
std::vector<void*> gFocusWord;
void FocusWord(void*, void* control) { gFocusWord.push_back(control); }

class BrowserWinFocusTest : public BrowserWithShownPageTest {
protected:
    void SetUp() override
    {
        BrowserWithShownPageTest::SetUp();
        host_controls::Install(&fDisplay);
        fDisplay.fWords[kCoreAWS_FocusControl] = reinterpret_cast<void*>(FocusWord);
        gFocusWord.clear();
    }

    // Two links, a text input and, below the view, a third link; the targets taken.
    bool Load()
    {
        const bool loaded = LoadShown("<html><body><a href=\"http://h/1\">one</a> <a href=\"http://h/2\">two</a>"
                                      "<form><input name=q value=x></form>"
                                      "<div style=\"height:800px\"></div><a href=\"http://h/3\">three</a>"
                                      "</body></html>");
        TBrowserPane_UpdateFocusTargets(fRoot);
        return loaded;
    }
    // The page's keys' targets in document order.
    std::vector<TPageFocusTarget*> Targets()
    {
        std::vector<TPageFocusTarget*> targets;
        TPageFocusState* state = TPageDepot_FocusState(fRoot);
        for (TPageFocusTarget* t = state ? state->fHead[TOVA_EVT_NEXT] : nullptr; t && targets.size() < 10;
             t = t->fNeighbor[TOVA_EVT_NEXT])
            targets.push_back(t);
        return targets;
    }
    TFocusMoveInfo HostInfo()
    {
        TFocusMoveInfo info{};
        TBrowser_FocusMoveInfo(&fBrowser, fRoot, &info, 0, 0);
        return info;
    }
};

// Each change goes through the window's own focus: the pane and target are
// the window's, the view does not move to the target, the host is woken
// once, the display's focus word hears the input's control (none for a link
// or no target) and the host's query reports the page's target.
TEST_F(BrowserWinFocusTest, TheFocusSetOnAPageTargetIsTheWindowsAndTheDisplayHearsItsControl)
{
    ASSERT_TRUE(Load());
    const std::vector<TPageFocusTarget*> targets = Targets();
    ASSERT_EQ(targets.size(), 4u);
    TPageFocusTarget* input = targets[2];
    ASSERT_EQ(input->fInputType, TOVA_PAGEINPUT_TEXT) << "the input's target names its page input";
    ASSERT_EQ(input->fControl, reinterpret_cast<void*>(0xC01)) << "and the control the host made for it";
    EXPECT_GE(targets[3]->fRect.fY, 800) << "the last link lies below the view";
    struct Row {
        const char* name;
        TPageFocusTarget* target;
        std::vector<void*> heard;  // by the focus word
    };
    const Row rows[] = {
        {"a link", targets[0], {nullptr, nullptr}},
        {"the text input", input, {input->fControl, nullptr}},
        // The focus change first has the input's control give the keys back.
        {"a link below the view", targets[3], {nullptr, nullptr, nullptr}},
        {"another link", targets[1], {nullptr, nullptr}},
        {"none", nullptr, {nullptr, nullptr}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fWakeUps = 0;
        gFocusWord.clear();
        EXPECT_EQ(TBrowser_SetFocus(&fBrowser, fWindow, fRoot, row.target, 0, 0), 1);
        EXPECT_EQ(TBrowserWindow_FocusedPane(fWindow), fRoot);
        EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), row.target);
        EXPECT_EQ(fRoot->fScrollY, 0) << "no scroll-in";
        EXPECT_EQ(fWakeUps, 1);
        EXPECT_EQ(gFocusWord, row.heard);
        const TFocusMoveInfo info = HostInfo();
        EXPECT_EQ(info.fTarget, row.target);
        EXPECT_EQ(info.fPane, fRoot);
    }

    // The scrolling form brings the target into the view.
    fWakeUps = 0;
    TBrowser_SetFocusAndScrollIn(&fBrowser, fWindow, fRoot, targets[3]);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), targets[3]);
    EXPECT_GT(fRoot->fScrollY, 0);
    EXPECT_GE(fWakeUps, 1);
}

// A control that goes is never handed on: the input's target forgets it
// until the page input has a control again.
TEST_F(BrowserWinFocusTest, AFormControlThatWentIsNotHandedToTheDisplay)
{
    ASSERT_TRUE(Load());
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    const std::vector<TPageFocusTarget*> targets = Targets();
    ASSERT_EQ(targets.size(), 4u);
    TPageFocusTarget* input = targets[2];
    ASSERT_NE(input->fPageInput, tova_pix_nil);
    TPageDepot_DestroyInputControl(depot, input->fPageInput);
    EXPECT_EQ(input->fControl, nullptr);
    (void)TBrowser_SetFocus(&fBrowser, fWindow, fRoot, input, 0, 0);
    EXPECT_EQ(gFocusWord, (std::vector<void*>{nullptr, nullptr}));
    ASSERT_TRUE(TPageDepot_CreateInputControl(depot, input->fPageInput, nullptr));
    EXPECT_EQ(input->fControl, reinterpret_cast<void*>(0xC02)) << "the new control";
}

// Without a window or a pane of it nothing is done and nobody is woken; a
// pane of no window given stands for the window's root pane.
TEST_F(BrowserWinFocusTest, AMissingWindowOrPaneDoesNothing)
{
    TBrowserWindow* other = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    struct Row {
        const char* name;
        TBrowserWindow* window;
        TBrowserPane* pane;
        int32_t result;
    };
    const Row rows[] = {
        {"neither", nullptr, nullptr, 0},
        {"a pane of another window", other, fRoot, 0},
        {"the window alone", fWindow, nullptr, 1},
        {"the pane alone", nullptr, fRoot, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fWakeUps = 0;
        gFocusWord.clear();
        EXPECT_EQ(TBrowser_SetFocus(&fBrowser, row.window, row.pane, nullptr, 0, 0), row.result);
        EXPECT_EQ(fWakeUps, row.result);
        EXPECT_EQ(gFocusWord.size(), size_t(2 * row.result));
    }
    TBrowser_WindowDelete(&fBrowser, other);
}

// A move from no focused target yet: with the navigation preference's view
// bit and tab indexes on, the neighbours are the nearest targets in the
// view the pane was scrolled to, else the first and last of the page.
TEST_F(BrowserWinFocusTest, AMoveWithNoTargetYetStartsInTheViewWhenThePreferencesSaySo)
{
    ASSERT_TRUE(LoadShown("<html><body><a href=\"http://h/1\">one</a><div style=\"height:800px\"></div>"
                          "<a href=\"http://h/2\">two</a><div style=\"height:800px\"></div>"
                          "<a href=\"http://h/3\">three</a></body></html>"));
    TBrowserPane_UpdateFocusTargets(fRoot);
    const std::vector<TPageFocusTarget*> targets = Targets();
    ASSERT_EQ(targets.size(), 3u);
    ASSERT_EQ(TPageDepot_FocusState(fRoot)->fLastFocused, nullptr);
    TBrowser_PaneScrollTo(&fBrowser, fRoot, 0, 700);
    struct Row {
        int32_t navigation, tabIndex;
        TPageFocusTarget *prev, *next;
    } rows[] = {
        {0x1, 1, targets[1], targets[1]},
        {0x1, 0, targets[2], targets[0]},
        {0x0, 1, targets[2], targets[0]},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.navigation << " " << row.tabIndex);
        fBrowser.fPrefs[kBrowserPref_Navigation] = row.navigation;
        fBrowser.fPrefs[49] = row.tabIndex;
        TBrowserFocusMoveInfo info;
        TBrowser_FocusMoveInfoByLastFocusedTarget(&fBrowser, fWindow, &info, 0, 0);
        EXPECT_EQ(info.fCurrent, nullptr);
        EXPECT_EQ(info.fNext[TOVA_EVT_NEXT], row.next);
        EXPECT_EQ(info.fNext[TOVA_EVT_PREV], row.prev);
        if (row.next == targets[1]) {
            EXPECT_TRUE(info.fNextReachable[TOVA_EVT_NEXT]);
            EXPECT_GE(info.fNextRect[TOVA_EVT_NEXT].fY, 700) << "the rectangle of the target found";
        }
    }
    // In the image-select mode the pointer's own neighbours stand.
    fBrowser.fPrefs[kBrowserPref_Navigation] = 0x1;
    fBrowser.fPrefs[49] = 1;
    TBrowserPane_SetPointerMode(fRoot, tova_true);
    TBrowserFocusMoveInfo info;
    TBrowser_FocusMoveInfoByLastFocusedTarget(&fBrowser, fWindow, &info, 0, 0);
    EXPECT_NE(info.fNext[TOVA_EVT_NEXT], targets[1]);
    TBrowserPane_SetPointerMode(fRoot, tova_false);
}

}  // namespace

// The select key on a focused check mark or button acts as the pointer's
// click: a check box turns its mark each time, a radio button checks itself
// and unchecks the others of its group, a reset button gives the form its
// first values back, and a text input is no button.
TEST_F(BrowserWinFocusTest, ActivatingAFocusedCheckBoxRadioOrResetButtonClicksIt)
{
    ASSERT_TRUE(LoadShown("<html><body><form><input name=q><input type=checkbox name=c>"
                          "<input type=radio name=r value=1 checked><input type=radio name=r value=2>"
                          "<input type=reset></form></body></html>"));
    TBrowserPane_UpdateFocusTargets(fRoot);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    const std::vector<TPageFocusTarget*> targets = Targets();
    ASSERT_EQ(targets.size(), 5u);
    auto checked = [&](size_t i) {
        return (TPageDepot_ReadInput(depot, targets[i]->fPageInput).fInputFlag & TOVA_PAGEINPUT_FLAG_CHECKED) != 0;
    };
    auto activate = [&](size_t i) {
        (void)TBrowser_SetFocus(&fBrowser, fWindow, fRoot, targets[i], 0, 0);
        const int32_t acted = TBrowser_WindowActivateFocus(&fBrowser, fWindow);
        for (int32_t n = 0; n < 20; ++n)
            (void)TBrowser_WindowProgress(&fBrowser, fWindow);
        return acted;
    };
    struct Row {
        const char* name;
        size_t focused;
        int32_t acted;
        bool box, first, second;  // checked afterwards
    };
    const Row rows[] = {
        {"the text input", 0, 0, false, true, false},
        {"the check box", 1, 1, true, true, false},
        {"the check box again", 1, 1, false, true, false},
        {"the second radio", 3, 1, false, false, true},
        {"the first radio", 2, 1, false, true, false},
        {"the checked radio again", 2, 1, false, true, false},
        {"the check box once more", 1, 1, true, true, false},
        {"the second radio once more", 3, 1, true, false, true},
        {"the reset button", 4, 1, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(activate(row.focused), row.acted);
        EXPECT_EQ(checked(1), row.box);
        EXPECT_EQ(checked(2), row.first);
        EXPECT_EQ(checked(3), row.second);
    }
}
