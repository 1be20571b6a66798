// The public window settings and input-event operations: the bits they set
// and the page events they hand on.
#include <vector>

#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/gif_writer_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/depot/tova_depot_event.h"

namespace {

std::vector<TPageEvent> gEvents;
std::vector<TBrowserPane*> gEventPanes;
std::vector<uintptr_t> gEventElements;

int32_t RecordEvent(void*, TPageEventBag* bag, TPageEvent* event, uintptr_t element, uintptr_t)
{
    gEvents.push_back(*event);
    gEventPanes.push_back(bag ? bag->fPane : nullptr);
    gEventElements.push_back(element);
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
        gEventElements.clear();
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
        {"text-size mode 2", TBrowser_WindowSetTextSizeMode, 2, &S::fLayoutFlags, 0x60, 0x60, true},
        {"text-size mode 1", TBrowser_WindowSetTextSizeMode, 1, &S::fLayoutFlags, 0x60, 0, true},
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
        for (uint32_t S::*other : {&S::fDisplayFlags, &S::fStyleFlags, &S::fLayoutFlags}) {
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
    EXPECT_EQ(fWindow->fSettings.fLayoutFlags & 0x88, 0x88u);
    TBrowser_WindowSetFitIntoPane(&fBrowser, fWindow, 0);
    EXPECT_EQ(fWindow->fSettings.fDisplayFlags & 0x4, 0u);
    EXPECT_EQ(fWindow->fSettings.fLayoutFlags & 0x88, 0u);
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
    EXPECT_EQ(s.fImageLoadMargin, 12);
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
         TOVA_PAGEEVENT_TYPEID_MOUSEMOVE, -1, 0x1, 0, 0},
        {"a drag is a move with the drag modifier added",
         [](TBrowser* b, TBrowserPane* p, void* u) { TBrowser_PaneNotifyMouseDrag(b, p, 4, 5, 0x1, u); },
         TOVA_PAGEEVENT_TYPEID_MOUSEMOVE, -1, 0x11, 0, 0},
        {"down", [](TBrowser* b, TBrowserPane* p, void* u) { TBrowser_PaneNotifyMouseDown(b, p, 4, 5, 1, 0, 7, 1, u); },
         TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, 1, 0, 7, 1},
        {"up", [](TBrowser* b, TBrowserPane* p, void* u) { TBrowser_PaneNotifyMouseUp(b, p, 4, 5, 1, 0, 0, 1, u); },
         TOVA_PAGEEVENT_TYPEID_MOUSEUP, 1, 0, 0, 1},
        {"kind 6 has no button",
         [](TBrowser* b, TBrowserPane* p, void* u) { TBrowser_PaneNotifyMouseEvent6(b, p, 4, 5, 0, 120, 0, u); },
         TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL, -1, 0, 120, 0},
        {"click",
         [](TBrowser* b, TBrowserPane* p, void* u) { TBrowser_PaneNotifyMouseClick(b, p, 4, 5, 1, 0, 0, 1, u); },
         TOVA_PAGEEVENT_TYPEID_CLICK, 1, 0, 0, 1},
        {"a double click always counts 2",
         [](TBrowser* b, TBrowserPane* p, void* u) { TBrowser_PaneNotifyMouseDoubleClick(b, p, 4, 5, 1, 0, 0, u); },
         TOVA_PAGEEVENT_TYPEID_DBLCLICK, 1, 0, 0, 2},
        {"hold", [](TBrowser* b, TBrowserPane* p, void* u) { TBrowser_PaneNotifyMouseHold(b, p, 4, 5, 2, 0, 0, 1, u); },
         TOVA_PAGEEVENT_TYPEID_CONTEXTMENU, 2, 0, 0, 1},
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
    EXPECT_EQ(gEvents[0].fType, TOVA_PAGEEVENT_TYPEID_KEYPRESS);
    EXPECT_EQ(gEvents[0].fChar, 'a');
    EXPECT_EQ(gEvents[0].fModifiers, 0x2);
    EXPECT_EQ(gEvents[1].fType, TOVA_PAGEEVENT_TYPEID_KEYDOWN);
    EXPECT_EQ(gEvents[2].fType, TOVA_PAGEEVENT_TYPEID_KEYUP);
    EXPECT_EQ(gEvents[2].fKeyCode, 0x26);
    for (TBrowserPane* pane : gEventPanes)
        EXPECT_EQ(pane, fRoot);
}

TEST_F(BrowserWinOpsTest, FormInputEventsTargetTheInputAndCarryTheirOptionOrGroup)
{
    constexpr uintptr_t kInput = 0x51;
    constexpr uintptr_t kGroup = 0x77;
    using Send = void (*)(TBrowser*, TBrowserPane*, uintptr_t);
    struct Row {
        const char* name;
        Send send;
        int32_t type;
        int32_t button, modifiers, countB;
        int32_t option;
        uintptr_t group;
    };
    const Row rows[] = {
        {"key press",
         [](TBrowser* b, TBrowserPane* p, uintptr_t i) {
             TBrowser_PageInputNotifyKeyPress(b, p, i, 0x1000A, 13, 0, nullptr);
         },
         TOVA_PAGEEVENT_TYPEID_KEYPRESS, 0, 0, 0, -1, 0},
        {"key release",
         [](TBrowser* b, TBrowserPane* p, uintptr_t i) {
             TBrowser_PageInputNotifyKeyRelease(b, p, i, 0x1000A, 13, 0, nullptr);
         },
         TOVA_PAGEEVENT_TYPEID_KEYUP, 0, 0, 0, -1, 0},
        {"down",
         [](TBrowser* b, TBrowserPane* p, uintptr_t i) {
             TBrowser_PageInputNotifyMouseDown(b, p, i, 3, 4, 1, 0, 0, 1, nullptr);
         },
         TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, 1, 0, 1, -1, 0},
        {"up",
         [](TBrowser* b, TBrowserPane* p, uintptr_t i) {
             TBrowser_PageInputNotifyMouseUp(b, p, i, 3, 4, 1, 0, 0, 1, nullptr);
         },
         TOVA_PAGEEVENT_TYPEID_MOUSEUP, 1, 0, 1, -1, 0},
        {"move has no button",
         [](TBrowser* b, TBrowserPane* p, uintptr_t i) {
             TBrowser_PageInputNotifyMouseMove(b, p, i, 3, 4, 0x10, nullptr);
         },
         TOVA_PAGEEVENT_TYPEID_MOUSEMOVE, -1, 0x10, 0, -1, 0},
        {"double click counts 2",
         [](TBrowser* b, TBrowserPane* p, uintptr_t i) {
             TBrowser_PageInputNotifyMouseDoubleClick(b, p, i, 3, 4, 1, 0, 0, nullptr);
         },
         TOVA_PAGEEVENT_TYPEID_DBLCLICK, 1, 0, 2, -1, 0},
        {"option click",
         [](TBrowser* b, TBrowserPane* p, uintptr_t i) {
             TBrowser_OptionNotifyMouseClick(b, p, i, 2, 3, 4, 1, 0, 0, 1, nullptr);
         },
         TOVA_PAGEEVENT_TYPEID_CLICK, 1, 0, 1, 2, 0},
        {"option key press",
         [](TBrowser* b, TBrowserPane* p, uintptr_t i) {
             TBrowser_OptionNotifyKeyPress(b, p, i, 0, 0x26, 0xFFFF, 0, nullptr);
         },
         TOVA_PAGEEVENT_TYPEID_KEYDOWN, 0, 0, 0, 0, 0},
        {"option group hold",
         [](TBrowser* b, TBrowserPane* p, uintptr_t i) {
             TBrowser_OptGroupNotifyMouseHold(b, p, i, kGroup, 3, 4, 1, 0, 0, 1, nullptr);
         },
         TOVA_PAGEEVENT_TYPEID_CONTEXTMENU, 1, 0, 1, -1, kGroup},
        {"option group kind 6",
         [](TBrowser* b, TBrowserPane* p, uintptr_t i) {
             TBrowser_OptGroupNotifyMouseEvent6(b, p, i, kGroup, 3, 4, 0, 0, 0, nullptr);
         },
         TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL, -1, 0, 0, -1, kGroup},
        {"pick", [](TBrowser* b, TBrowserPane* p, uintptr_t i) { TBrowser_PageInputNotifyPick(b, p, i); },
         kBrowserEvent_Pick, 0, 0, 0, -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gEvents.clear();
        gEventElements.clear();
        fWakeUps = 0;
        row.send(&fBrowser, fRoot, kInput);
        ASSERT_EQ(gEvents.size(), 1u);
        const TPageEvent& e = gEvents[0];
        EXPECT_EQ(e.fType, row.type);
        EXPECT_EQ(gEventElements[0], kInput);
        EXPECT_NE(e.fFlags & kPageEvent_ElementIsTarget, 0u) << "the input is the target";
        EXPECT_EQ(e.fButton, row.button);
        EXPECT_EQ(e.fModifiers, row.modifiers);
        EXPECT_EQ(e.fDetail, row.countB);
        EXPECT_EQ(e.fOptionIndex, row.option);
        EXPECT_EQ(e.fOptionGroup, row.group);
        EXPECT_EQ(gEventPanes[0], fRoot);
        EXPECT_EQ(fWakeUps, 1);
        row.send(&fBrowser, fRoot, 0);
        row.send(&fBrowser, nullptr, kInput);
        EXPECT_EQ(gEvents.size(), 1u) << "no input or no pane: nothing";
        EXPECT_EQ(fWakeUps, 1);
    }
}

}  // namespace

namespace {

class BrowserWinOpsPageTest : public BrowserWinOpsTest {
protected:
    void LoadBlankPage()
    {
        ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, tova_handle_nil, 0), 1);
        for (int32_t i = 0; i < 20 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
        }
        ASSERT_NE(fRoot->fPageContent, nullptr);
    }
    // The pane's next content: the text in a character set (-1 none given), its writing not ended.
    void WritePage(const char* html, int32_t charset)
    {
        const TFixedString url = FixedString_NewCS("about:page");
        const TString text = String_NewCS(html);
        ASSERT_TRUE(url && text && TBrowserPane_LoadString(fRoot, url, 10, text, charset, 0));
        (void)TFixedString_Delete(url);
        tova_std_vhandle_free(text);
    }
    // A page of the text in a character set (-1 none given), made and laid out with small host fonts.
    void LoadPage(const char* html, int32_t charset)
    {
        fFonts.Install(&fBrowser, SevenPixelFontProcs());
        WritePage(html, charset);
        TContent_EndWrite(TBrowserPane_NextContent(fRoot));
        for (int32_t i = 0; i < 200 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
        }
    }
    PageFonts fFonts;
};

TEST_F(BrowserWinOpsPageTest, AutomaticReloadStopsOnANegativeDelayAndRunsAtOnceOnZero)
{
    LoadBlankPage();
    ASSERT_NE(fRoot->fReloadState & 0x1, 0u) << "the page is loaded";
    TBrowser_PaneSetAutoReload(&fBrowser, fRoot, 0, 60000);
    EXPECT_NE(fRoot->fReloadState & 0x2, 0u) << "the timer runs";
    fWakeUps = 0;
    TBrowser_PaneSetAutoReload(&fBrowser, fRoot, 0, -1);
    EXPECT_EQ(fRoot->fReloadState & 0x2, 0u) << "a negative delay stops it";
    EXPECT_EQ(fWakeUps, 0);
    (void)TBrowser_WindowProgress(&fBrowser, fWindow);
    EXPECT_NE(fRoot->fReloadState & 0x1, 0u) << "nothing reloaded";

    TBrowser_PaneSetAutoReload(&fBrowser, fRoot, 0, 0);
    EXPECT_EQ(fWakeUps, 1);
    (void)TBrowser_WindowProgress(&fBrowser, fWindow);
    EXPECT_EQ(fRoot->fReloadState & 0x3, 0u) << "the pane reloaded at its next step";
    TakeNotices();
}

TEST_F(BrowserWinOpsPageTest, AZeroDelayReloadSetWhileThePageLoadsRunsOnceItIsLoaded)
{
    WritePage("<p>a", -1);
    TContent* content = TBrowserPane_NextContent(fRoot);
    for (int32_t i = 0; i < 20 && fRoot->fPageContent != content; ++i)
        (void)TBrowser_WindowProgress(&fBrowser, fWindow);
    ASSERT_EQ(fRoot->fPageContent, content) << "the page is shown while it still arrives";
    ASSERT_EQ(fRoot->fReloadState & 0x1, 0u) << "not yet loaded";
    TBrowser_PaneSetAutoReload(&fBrowser, fRoot, 0, 0);
    TContent_EndWrite(content);
    for (int32_t i = 0; i < 200 && !(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE); ++i)
        (void)TBrowser_WindowProgress(&fBrowser, fWindow);
    ASSERT_NE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE, 0u) << "the page is loaded";
    EXPECT_EQ(fRoot->fReloadState & 0x3, 0u) << "the reload due at once ran when the page was loaded";
    TakeNotices();
}

// A page shown without a load (a saved copy) has the type it was given,
// until a loaded page replaces it.
TEST_F(BrowserWinOpsPageTest, ALoadedPageReplacesTheTypeOfAPageShownWithoutALoad)
{
    TBrowserPane_SetContentType(fRoot, TOVA_MIMEID_GIF);
    EXPECT_EQ(TContent_ContentType(TBrowser_PaneContent(&fBrowser, fRoot)), TOVA_MIMEID_GIF);
    LoadPage("<p>a</p>", -1);
    ASSERT_NE(fRoot->fPageContent, nullptr);
    EXPECT_EQ(TBrowser_PaneContent(&fBrowser, fRoot), fRoot->fPageContent);
    EXPECT_EQ(TContent_ContentType(TBrowser_PaneContent(&fBrowser, fRoot)), TOVA_MIMEID_TEXT_HTML);
    EXPECT_EQ(TBrowser_PaneCertList(&fBrowser, fRoot), nullptr) << "a page that came without a secure connection";
    EXPECT_EQ(TBrowser_PaneCertList(&fBrowser, nullptr), nullptr);
    TakeNotices();
}

TEST_F(BrowserWinOpsPageTest, APanesCharsetsAreThoseItsDocumentWasReadIn)
{
    EXPECT_EQ(TBrowser_PaneOriginalCharset(&fBrowser, fRoot), -1) << "no document: no set";
    EXPECT_EQ(TBrowser_PaneInternalCharset(&fBrowser, nullptr), -1);
    // The sets are the document's: the one it was read in and the internal
    // one, which on this handset's Japanese language set is Shift_JIS.
    const int32_t sets[] = {TOVA_CHARSET_UTF_8, TOVA_CHARSET_EUC_JP, TOVA_CHARSET_SHIFT_JIS};
    for (const int32_t set : sets) {
        SCOPED_TRACE(set);
        LoadPage("<p>a</p>", set);
        EXPECT_EQ(TBrowser_PaneOriginalCharset(&fBrowser, fRoot), set);
        EXPECT_EQ(TBrowser_PaneInternalCharset(&fBrowser, fRoot), TOVA_CHARSET_SHIFT_JIS);
    }
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(TBrowserPane_Charset(fRoot, 2), -1);
        EXPECT_TRUE(asserts.Saw("which == 0 || which == 1")) << "no third set: the caller is told";
    }
    TakeNotices();
}

TEST_F(BrowserWinOpsPageTest, ReloadModesHistoryMovesAndFormChanges)
{
    LoadBlankPage();
    EXPECT_EQ(TBrowser_PaneReload(&fBrowser, fRoot, 3), 0) << "mode 3 reloads nothing";
    EXPECT_NE(fRoot->fReloadState & 0x1, 0u);
    EXPECT_EQ(TBrowser_PaneReload(&fBrowser, fRoot, -1), 0);
    EXPECT_EQ(TBrowser_PaneReload(&fBrowser, nullptr, 0), 0);

    EXPECT_EQ(TBrowser_WindowHistoryCanBackForw(&fBrowser, fWindow, -1), 0);
    EXPECT_EQ(TBrowser_WindowHistoryCanBackForw(&fBrowser, nullptr, 0), 0);

    // A depot that marks a changed form (the blank page has no depot of its own).
    EXPECT_EQ(TBrowser_WindowIsFormChanged(&fBrowser, fWindow), 0);
    TPageDepot* const saved = fRoot->fPage.fPageDepot;
    TPageDepot depot{};
    fRoot->fPage.fPageDepot = &depot;
    EXPECT_EQ(TBrowser_WindowIsFormChanged(&fBrowser, fWindow), 0);
    depot.fFlag = TOVA_DEPOT_FORMS_MODIFIED;
    EXPECT_EQ(TBrowser_WindowIsFormChanged(&fBrowser, fWindow), 1);
    fRoot->fPage.fFlags |= TOVA_PANE_FRAMESET;
    EXPECT_EQ(TBrowser_WindowIsFormChanged(&fBrowser, fWindow), 0) << "a frameset has no forms of its own";
    fRoot->fPage.fFlags &= ~uint32_t(TOVA_PANE_FRAMESET);
    fRoot->fPage.fPageDepot = saved;

    EXPECT_EQ(TBrowser_IsRootDocSecure(&fBrowser, fWindow), 0) << "an about: page is not secure";
    TakeNotices();
}

TEST_F(BrowserWinOpsTest, BuiltInImagesComeFromWholePicturesOfARegisteredDecoder)
{
    const Bytes gif = Gif(16, 16, 1, -1);
    TPageDepotClass* depots = TBrowser_PageDepotClass(&fBrowser);
    ASSERT_NE(depots, nullptr);
    struct Row {
        const char* name;
        int32_t slot, decoder, length;
        int32_t result;
    };
    const Row rows[] = {
        {"slot 3", 3, 14, int32_t(gif.size()), 0},
        {"slot -1", -1, 14, int32_t(gif.size()), 0},
        {"no decoder under the id", 0, 99, int32_t(gif.size()), 0},
        {"a cut picture", 0, 14, 20, 0},
        {"a whole picture", 0, 14, int32_t(gif.size()), 1},
        {"slot 2", 2, 14, int32_t(gif.size()), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TWWWImage before = row.slot >= 0 && row.slot < 3 ? depots->fSpecialImages[row.slot] : tova_handle_nil;
        EXPECT_EQ(TBrowser_SetImage(&fBrowser, row.slot, row.decoder, gif.data(), row.length), row.result);
        if (row.slot >= 0 && row.slot < 3) {
            if (row.result) {
                EXPECT_NE(depots->fSpecialImages[row.slot], tova_handle_nil);
            } else {
                EXPECT_EQ(depots->fSpecialImages[row.slot], before) << "the slot keeps its image";
            }
        }
    }
    // Replacing an image gives the old one back (the tank would show a leak otherwise).
    EXPECT_EQ(TBrowser_SetImage(&fBrowser, 0, 14, gif.data(), int32_t(gif.size())), 1);
    // The decoder takes a frame, or a window of the data, per call: a picture
    // of many of either is decoded to its end all the same.
    const Bytes frames = Gif(4, 4, 40, 0), large = Gif(450, 450, 1, -1);
    ASSERT_GT(large.size(), 20u * 4096u);
    for (const Bytes* picture : {&frames, &large}) {
        const TWWWImage image = TBrowser_DecodeWholeImage(&fBrowser, 14, picture->data(), int32_t(picture->size()));
        ASSERT_NE(image, tova_handle_nil) << picture->size() << " bytes";
        EXPECT_EQ(TWWWImage_Frames(image), picture == &frames ? 40 : 1);
        EXPECT_EQ(TWWWImage_DecodedFrames(image), TWWWImage_Frames(image));
        TWWWImage_Delete(image);
    }
}

// A decoder class that gives one answer to every call and counts the calls.
int32_t gScriptedAnswer = 0;
int32_t gScriptedCalls = 0;
TImageDecoderClass ScriptedDecoderClass()
{
    TImageDecoderClass cls{};
    // A decoder's first field is its class, which the framework reads.
    cls.fNewProc = [](TImageDecoderClass* self) -> TImageDecoder {
        const tova_handle h = tova_std_handle_zeroalloc(int32_t(sizeof self));
        if (h) {
            *static_cast<TImageDecoderClass**>(tova_std_handle_lock(h)) = self;
            tova_std_handle_unlock(h);
        }
        return h;
    };
    cls.fDeleteProc = [](TImageDecoder decoder) { tova_std_handle_free(decoder); };
    cls.fProgressProc = [](TImageDecoder, TWWWImage, const uint8_t*, int32_t, int32_t, int32_t, int32_t) {
        ++gScriptedCalls;
        return gScriptedAnswer;
    };
    return cls;
}

TEST_F(BrowserWinOpsTest, AWholePictureIsDecodedUntilTheDecoderEndsFailsOrWaits)
{
    static TImageDecoderClass scripted = ScriptedDecoderClass();
    TPageDepotClass* depots = TBrowser_PageDepotClass(&fBrowser);
    ASSERT_NE(depots, nullptr);
    ASSERT_TRUE(TPageDepotClass_RegisterDecoder(depots, 90, &scripted));
    const uint8_t data[8] = {};
    const struct {
        const char* name;
        int32_t answer;
        bool image;
        int32_t calls;  // 0: any number
    } rows[] = {
        {"done", TOVA_POLL_DONE | TOVA_POLL_FRAME, true, 1},
        {"failed", TOVA_POLL_DONE | TOVA_POLL_ERROR, false, 1},
        {"waiting with the whole picture given", TOVA_POLL_WAIT, false, 1},
        {"going on without end", TOVA_POLL_CONTINUE, false, 0},
    };
    for (const auto& r : rows) {
        gScriptedAnswer = r.answer;
        gScriptedCalls = 0;
        const TWWWImage image = TBrowser_DecodeWholeImage(&fBrowser, 90, data, int32_t(sizeof data));
        EXPECT_EQ(image != tova_handle_nil, r.image) << r.name;
        if (r.calls > 0) {
            EXPECT_EQ(gScriptedCalls, r.calls) << r.name;
        }
        if (image)
            TWWWImage_Delete(image);
    }
}

TEST_F(BrowserWinOpsTest, A16BitDisplayTypeBecomesTheJPEGOutputType)
{
    TBrowserPageClasses* classes = fBrowser.fPageClasses;
    ASSERT_NE(classes, nullptr);
    TPageDepotClass* depots = TBrowser_PageDepotClass(&fBrowser);
    EXPECT_EQ(classes->fJPEG.fPixelType, TOVA_WWWPIXMAP_RGB32);
    TBrowser_SetNativePixelMapTypes(&fBrowser, 5, 7);
    EXPECT_EQ(classes->fJPEG.fPixelType, TOVA_WWWPIXMAP_RGB32) << "type 5 leaves the JPEG output alone";
    EXPECT_EQ(depots->fImageModule.fNativePixelMapType[TOVA_WWWPIXMAP_RGB32], 5);
    EXPECT_EQ(depots->fImageModule.fNativePixelMapType[TOVA_WWWPIXMAP_ARGB32], 7);
    for (int32_t type : {int32_t(TOVA_WWWPIXMAP_RGB16), int32_t(TOVA_WWWPIXMAP_ARGB16)}) {
        TBrowser_SetNativePixelMapTypes(&fBrowser, type, TOVA_WWWPIXMAP_ARGB16);
        EXPECT_EQ(classes->fJPEG.fPixelType, type);
        EXPECT_EQ(depots->fImageModule.fNativePixelMapType[type], type);
        EXPECT_EQ(depots->fImageModule.fNativePixelMapType[TOVA_WWWPIXMAP_RGB32], type);
    }
}

TEST_F(BrowserWinOpsTest, ClosingWithAnEventAsksTheHostForAWindowItShows)
{
    EXPECT_EQ(TBrowser_WindowDeleteWithEvent(&fBrowser, fWindow, 3), 0) << "no display window: nothing posted";
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    int hostWindow = 0;
    fWindow->fHostWindowObject = &hostWindow;
    EXPECT_EQ(TBrowser_WindowDeleteWithEvent(&fBrowser, fWindow, 3), 1);
    TBrowserCommand command;
    ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &command));
    EXPECT_EQ(command.fType, TOVA_BROWSER_CMD_CLOSEWINDOW);
    EXPECT_EQ(command.fWindow, fWindow);
    EXPECT_EQ(command.u.fCloseWindow.fValue, 3);
    EXPECT_EQ(command.fValue, 0);
    TBrowserCommand_Tidy(&command);
    fWindow->fHostWindowObject = nullptr;

    TPageDepotClass* depots = TBrowser_PageDepotClass(&fBrowser);
    fWakeUps = 0;
    TBrowser_EnableAutomaticMouseClick(&fBrowser, 1);
    EXPECT_NE(depots->fFlag & TOVA_DEPOT_ENABLE_AUTOMATIC_MOUSECLICK, 0u);
    TBrowser_EnableAutomaticMouseClick(&fBrowser, 0);
    EXPECT_EQ(depots->fFlag & TOVA_DEPOT_ENABLE_AUTOMATIC_MOUSECLICK, 0u);
    EXPECT_EQ(fWakeUps, 0);
}

TEST_F(BrowserWinOpsTest, AFocusMoveEntryTellsHowFarItLiesOutsideTheView)
{
    TBrowserPane_SetPageGeometry(fRoot, 100, 200, 300, 600);
    fRoot->fScrollX = 50;
    fRoot->fScrollY = 100;  // the view is x 50..150, y 100..300
    TPageFocusTarget target{};
    struct Row {
        const char* name;
        TRect rect;
        int32_t x, y;
    };
    const Row rows[] = {
        {"inside", {60, 120, 20, 20}, 0, 0},
        {"left and above", {40, 90, 20, 20}, -10, -10},
        {"right and below", {140, 290, 20, 20}, 10, 10},
        {"across only", {200, 150, 10, 10}, 60, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TBrowserFocusMoveInfo info{};
        info.fFocusedPane = fRoot;
        info.fNext[TOVA_EVT_NEXT] = &target;
        info.fNextRect[TOVA_EVT_NEXT] = row.rect;
        int32_t x = -99, y = -99;
        EXPECT_EQ(TBrowser_PaneFocusOffset(&fBrowser, &info, TOVA_EVT_NEXT, &x, &y), 1);
        EXPECT_EQ(x, row.x);
        EXPECT_EQ(y, row.y);
        EXPECT_EQ(TBrowser_PaneFocusOffset(&fBrowser, &info, TOVA_EVT_PREV, &x, &y), 0) << "an entry not set";
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
}

}  // namespace
