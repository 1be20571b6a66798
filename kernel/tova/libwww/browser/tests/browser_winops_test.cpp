// The public window settings and input-event operations: the bits they set
// and the page events they hand on.
#include <vector>

#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/browser/tova_depot_event.h"

namespace {

std::vector<TPageEvent> gEvents;
std::vector<TBrowserPane*> gEventPanes;

int32_t RecordEvent(void*, TPageEventBag* bag, TPageEvent* event, uintptr_t, uintptr_t)
{
    gEvents.push_back(*event);
    gEventPanes.push_back(bag ? bag->fPane : nullptr);
    return 0;
}

class BrowserWinOpsTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        TBrowser_SetWakeUpCallback(&fBrowser, WakeUp, this);
        TBrowser_SetPageEventHook(&fBrowser, RecordEvent, nullptr);
        gEvents.clear();
        gEventPanes.clear();
    }
    void TearDown() override
    {
        TBrowser_SetPageEventHook(&fBrowser, nullptr, nullptr);
        BrowserWithWindowTest::TearDown();
    }
    static void WakeUp(void* argument) { ++static_cast<BrowserWinOpsTest*>(argument)->fWakeUps; }

    int32_t fWakeUps = 0;
};

using SwitchProc = void (*)(TBrowser*, TBrowserWindow*, int32_t);

TEST_F(BrowserWinOpsTest, EachSwitchSetsItsOwnBitsAndWakesTheHost)
{
    struct Row {
        const char* name;
        SwitchProc proc;
        int32_t value;
        uint32_t TBrowserWindowSettings::*word;
        uint32_t mask;
        uint32_t expected;  // the masked word after the call
        bool wakes;
    };
    using S = TBrowserWindowSettings;
    const Row rows[] = {
        {"tables off", TBrowser_WindowSetDisplayTable, 0, &S::fDisplayFlags, 0x8, 0x8, true},
        {"tables on with any non-zero value", TBrowser_WindowSetDisplayTable, 7, &S::fDisplayFlags, 0x8, 0, true},
        {"embeds off", TBrowser_WindowSetEnableEmbed, 0, &S::fDisplayFlags, 0x10, 0x10, true},
        {"option 20 off", TBrowser_WindowSetDisplayOption20, 0, &S::fDisplayFlags, 0x20, 0x20, true},
        {"option 40 off", TBrowser_WindowSetDisplayOption40, 0, &S::fDisplayFlags, 0x40, 0x40, true},
        {"word wrap off", TBrowser_WindowSetWordWrap, 0, &S::fDisplayFlags, 0x80, 0x80, true},
        {"kinsoku on", TBrowser_WindowSetKinsoku, 1, &S::fDisplayFlags, 0x100, 0, true},
        {"cookies sent", TBrowser_WindowSetSendCookie, 1, &S::fDisplayFlags, 0x200, 0x200, true},
        {"referrers not sent", TBrowser_WindowSetSendReferer, 0, &S::fDisplayFlags, 0x400, 0, true},
        {"image switches are the low three bits", TBrowser_WindowSetImageDisables, 0xD, &S::fStyleFlags, 0x7, 0x5,
         true},
        {"style option 08 off", TBrowser_WindowSetStyleOption08, 0, &S::fStyleFlags, 0x8, 0x8, true},
        {"style option 10 off", TBrowser_WindowSetStyleOption10, 0, &S::fStyleFlags, 0x10, 0x10, true},
        {"style-sheet disables come shifted", TBrowser_WindowSetCSSDisables, 0x7E1, &S::fStyleFlags, 0x7E0, 0x7E0,
         true},
        {"script disables come shifted", TBrowser_WindowSetScriptDisables, 0x1000, &S::fStyleFlags, 0x1800, 0x1000,
         true},
        {"style option 2000 off", TBrowser_WindowSetStyleOption2000, 0, &S::fStyleFlags, 0x2000, 0x2000, true},
        {"style option 4000 on", TBrowser_WindowSetStyleOption4000, 1, &S::fStyleFlags, 0x4000, 0, true},
        {"automatic focus on", TBrowser_WindowSetAutoSetFocus, 1, &S::fStyleFlags, 0x8000, 0x8000, true},
        {"text-size mode 2", TBrowser_WindowSetTextSizeMode, 2, &S::fDerivedFlags, 0x60, 0x60, true},
        {"text-size mode 1", TBrowser_WindowSetTextSizeMode, 1, &S::fDerivedFlags, 0x60, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Start from the opposite of what the row expects, so every row shows a change.
        uint32_t& word = fWindow->fSettings.*row.word;
        word = (word & ~row.mask) | (~row.expected & row.mask);
        const TBrowserWindowSettings before = fWindow->fSettings;
        fWakeUps = 0;
        row.proc(&fBrowser, fWindow, row.value);
        EXPECT_EQ(word & row.mask, row.expected);
        // Nothing outside the row's bits changes in the two other flag words.
        for (uint32_t S::*other : {&S::fDisplayFlags, &S::fStyleFlags, &S::fDerivedFlags}) {
            if (other != row.word) {
                EXPECT_EQ(fWindow->fSettings.*other, before.*other);
            }
        }
        EXPECT_EQ(word & ~row.mask, (before.*row.word) & ~row.mask);
        EXPECT_EQ(fWakeUps, row.wakes ? 1 : 0);
        row.proc(&fBrowser, nullptr, row.value);  // no window: nothing
    }
}

TEST_F(BrowserWinOpsTest, FitIntoPaneTurnsItsThreeBitsTogether)
{
    TBrowser_WindowSetFitIntoPane(&fBrowser, fWindow, 1);
    EXPECT_EQ(fWindow->fSettings.fDisplayFlags & 0x4, 0x4u);
    EXPECT_EQ(fWindow->fSettings.fDerivedFlags & 0x88, 0x88u);
    TBrowser_WindowSetFitIntoPane(&fBrowser, fWindow, 0);
    EXPECT_EQ(fWindow->fSettings.fDisplayFlags & 0x4, 0u);
    EXPECT_EQ(fWindow->fSettings.fDerivedFlags & 0x88, 0u);
}

TEST_F(BrowserWinOpsTest, WordsAndMagnificationsTakeTheirValues)
{
    TBrowser_WindowSetAutoLoadImageBound(&fBrowser, fWindow, 11);
    TBrowser_WindowSetTableLayout(&fBrowser, fWindow, 12);
    TBrowser_WindowSetValueA(&fBrowser, fWindow, 13);
    TBrowser_WindowSetValueB(&fBrowser, fWindow, 14);
    TBrowser_WindowSetFocusMode(&fBrowser, fWindow, 1);
    TBrowser_WindowSetCSSMediaTypes(&fBrowser, fWindow, 0x6);
    EXPECT_EQ(fWakeUps, 6);
    TBrowser_WindowSetValueC(&fBrowser, fWindow, 15);
    EXPECT_EQ(fWakeUps, 6) << "the third value is set without a wake";
    const TBrowserWindowSettings& s = fWindow->fSettings;
    EXPECT_EQ(s.fAutoLoadImageBound, 11);
    EXPECT_EQ(s.fTableLayout, 12);
    EXPECT_EQ(s.fWindowValueA, 13);
    EXPECT_EQ(s.fWindowValueB, 14);
    EXPECT_EQ(s.fWindowValueC, 15);
    EXPECT_EQ(s.fFocusMode, 16);
    EXPECT_EQ(s.fCSSMediaDerived, 0x7u);
    TBrowser_WindowSetFocusMode(&fBrowser, fWindow, 0);
    EXPECT_EQ(s.fFocusMode, 1);

    struct Row {
        const char* name;
        int32_t numerator, denominator;
        int32_t scale;
        uint32_t flag;
    };
    const Row rows[] = {
        {"equal terms are 1", 3, 3, 0x100, 0},
        {"a half", 1, 2, 128, 0x1},
        {"a negative ratio changes nothing", -1, 2, 128, 0x1},
        {"a zero term changes nothing", 0, 5, 128, 0x1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TBrowser_WindowSetMag(&fBrowser, fWindow, row.numerator, row.denominator);
        EXPECT_EQ(s.fScale[0], row.scale);
        EXPECT_EQ(s.fDisplayFlags & 0x1, row.flag);
    }
    TBrowser_WindowSetImageMag(&fBrowser, fWindow, 2, 1);
    EXPECT_EQ(s.fScale[1], 512);
    TBrowser_WindowSetTextMag(&fBrowser, fWindow, 3, 2);
    EXPECT_EQ(s.fScale[2], 384);
}

TEST_F(BrowserWinOpsTest, InputEventsReachThePageWithTheirKindsAndWakeTheHost)
{
    int marker = 0;
    void* const user = &marker;
    struct Row {
        const char* name;
        void (*send)(TBrowser*, TBrowserPane*, void*);
        int32_t type;
        int32_t button, modifiers, countA, countB;
    };
    const Row rows[] = {
        {"move", [](TBrowser* b, TBrowserPane* p, void* u) { TBrowser_PaneNotifyMouseMove(b, p, 4, 5, 0x1, u); },
         TOVA_PAGEEVENT_MOUSEMOVE, -1, 0x1, 0, 0},
        {"a drag is a move with the drag modifier added",
         [](TBrowser* b, TBrowserPane* p, void* u) { TBrowser_PaneNotifyMouseDrag(b, p, 4, 5, 0x1, u); },
         TOVA_PAGEEVENT_MOUSEMOVE, -1, 0x11, 0, 0},
        {"down",
         [](TBrowser* b, TBrowserPane* p, void* u) { TBrowser_PaneNotifyMouseDown(b, p, 4, 5, 1, 0, 7, 1, u); },
         TOVA_PAGEEVENT_MOUSEDOWN, 1, 0, 7, 1},
        {"up", [](TBrowser* b, TBrowserPane* p, void* u) { TBrowser_PaneNotifyMouseUp(b, p, 4, 5, 1, 0, 0, 1, u); },
         TOVA_PAGEEVENT_MOUSEUP, 1, 0, 0, 1},
        {"kind 6 has no button",
         [](TBrowser* b, TBrowserPane* p, void* u) { TBrowser_PaneNotifyMouseEvent6(b, p, 4, 5, 0, 120, 0, u); },
         TOVA_PAGEEVENT_MOUSEWHEEL, -1, 0, 120, 0},
        {"click",
         [](TBrowser* b, TBrowserPane* p, void* u) { TBrowser_PaneNotifyMouseClick(b, p, 4, 5, 1, 0, 0, 1, u); },
         TOVA_PAGEEVENT_CLICK, 1, 0, 0, 1},
        {"a double click always counts 2",
         [](TBrowser* b, TBrowserPane* p, void* u) { TBrowser_PaneNotifyMouseDoubleClick(b, p, 4, 5, 1, 0, 0, u); },
         TOVA_PAGEEVENT_DBLCLICK, 1, 0, 0, 2},
        {"hold",
         [](TBrowser* b, TBrowserPane* p, void* u) { TBrowser_PaneNotifyMouseHold(b, p, 4, 5, 2, 0, 0, 1, u); },
         TOVA_PAGEEVENT_CONTEXTMENU, 2, 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gEvents.clear();
        fWakeUps = 0;
        row.send(&fBrowser, fRoot, user);
        ASSERT_EQ(gEvents.size(), 1u);
        const TPageEvent& e = gEvents[0];
        EXPECT_EQ(e.fType, row.type);
        EXPECT_EQ(e.fX, 4);
        EXPECT_EQ(e.fY, 5);
        EXPECT_EQ(e.fButton, row.button);
        EXPECT_EQ(e.fModifiers, row.modifiers);
        EXPECT_EQ(e.fData, row.countA);
        EXPECT_EQ(e.fDetail, row.countB);
        EXPECT_EQ(e.fParamHolderPix, tova_pix(reinterpret_cast<uintptr_t>(user)));
        EXPECT_EQ(gEventPanes[0], fRoot);
        EXPECT_EQ(fWakeUps, 1);
        row.send(&fBrowser, nullptr, user);
        EXPECT_EQ(gEvents.size(), 1u) << "no pane: nothing";
    }

    // Keys go to the window's focused pane: a press as a key press (or a
    // key down without a character), a release as a key up.
    gEvents.clear();
    TBrowser_WindowNotifyKeyPress(&fBrowser, fWindow, 0x41, 'a', 0x2, nullptr);
    TBrowser_WindowNotifyKeyPress(&fBrowser, fWindow, 0x26, 0xFFFF, 0, nullptr);
    TBrowser_WindowNotifyKeyRelease(&fBrowser, fWindow, 0x26, 0xFFFF, 0, nullptr);
    TBrowser_WindowNotifyKeyEvent(&fBrowser, fWindow, 3, 0x26, 0, 0, nullptr);  // no key kind
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[0].fType, TOVA_PAGEEVENT_KEYPRESS);
    EXPECT_EQ(gEvents[0].fChar, 'a');
    EXPECT_EQ(gEvents[0].fModifiers, 0x2);
    EXPECT_EQ(gEvents[1].fType, TOVA_PAGEEVENT_KEYDOWN);
    EXPECT_EQ(gEvents[2].fType, TOVA_PAGEEVENT_KEYUP);
    EXPECT_EQ(gEvents[2].fKeyCode, 0x26);
    for (TBrowserPane* pane : gEventPanes)
        EXPECT_EQ(pane, fRoot);
}

}  // namespace
