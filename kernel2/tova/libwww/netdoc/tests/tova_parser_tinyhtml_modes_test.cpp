/*
 * Checks how panes get their browsing mode and how a window in mode 2 comes to ask for another
 * one. The tests write modes, flags and states straight into a hand-built browser, window and
 * three panes, then call one function at a time. A pane's state runs from 1, undecided, to 2,
 * wants to ask, to 3, asked, to 4, granted, and back to 0 once the new mode is applied. The page
 * depot decides the step from 1 to 2, the window's query makes the one to 3, and the answer and
 * its application make the rest. Reloads are not carried out but noted in a standin, which is
 * cleared for each test.
 */
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/netdoc/tova_browsing_mode_standin.h"
#include "tova/libwww/netdoc/tova_parser_tinyhtml.h"

namespace tova2 {
namespace {

// A window of three panes: a frame-set root with two frames.
class BrowsingModeTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        fBrowser = std::make_unique<TBrowser>();
        std::memset(static_cast<void*>(fBrowser.get()), 0, sizeof(TBrowser));
        ASSERT_TRUE(TBrowser_StandardInitialize(fBrowser.get()));
        fBrowser->fBrowsingModeParser = &fModeClass;
        // The mode class picks between these two parser classes by the pane's mode: the first
        // serves mode 0, the second modes 1 to 3.
        BrowsingModeParser_Initialize(&fModeClass, &fFull, &fCompact);
        fWindow = std::make_unique<TBrowserWindow>();
        std::memset(static_cast<void*>(fWindow.get()), 0, sizeof(TBrowserWindow));
        fWindow->fBrowser = fBrowser.get();
        fWindow->fRootPane = &fPanes[0];
        fWindow->fHistory.fWindow = fWindow.get();  // with no entry to record
        for (TBrowserPane& pane : fPanes) {
            pane.fWindow = fWindow.get();
            pane.fBrowser = fBrowser.get();
        }
        // Pane 0 is the root, pane 1 its first child and pane 2 the sibling after it. Walks over
        // the window's panes follow these links, so a test that changes them changes which panes
        // are seen.
        fPanes[0].fPaneFlag = TOVA_PANE_FRAMESET;
        fPanes[0].fFirstChild = &fPanes[1];
        fPanes[1].fParent = fPanes[2].fParent = &fPanes[0];
        fPanes[1].fNext = &fPanes[2];
        *TBrowsingModeStandin_Get() = TBrowsingModeStandin{};
    }
    void TearDown() override
    {
        // Releases what Content() made; unused slots are null. This comes before the browser is
        // finalised.
        for (TContent* content : fContents)
            if (content)
                TContent_Release(content);
        TBrowser_StandardFinalize(fBrowser.get());
        Tova2MemoryTest::TearDown();
    }
    // Counts the queued mode questions by peeking, which leaves them in the queue, so a test can
    // call it again and compare.
    int32_t Queries()
    {
        int32_t n = 0;
        TBrowserCommand command;
        for (int32_t i = 0; TBrowser_CommandPeek(fBrowser.get(), i, &command); ++i)
            n += command.fCode == TOVA_BROWSER_CMD_MODE_DECISION;
        return n;
    }
    // Puts all panes in one mode, wanted and effective alike, each with its own state. The
    // window's own mode is left alone.
    void SetModes(int32_t mode, int32_t s0, int32_t s1, int32_t s2)
    {
        const int32_t states[] = {s0, s1, s2};
        for (int32_t i = 0; i < 3; ++i) {
            fPanes[i].fBrowsingMode = fPanes[i].fEffectiveBrowsingMode = mode;
            fPanes[i].fBrowsingModeState = states[i];
        }
    }
    // Gives "mode/state " for panes 0, 1 and 2 in turn, with a space after the last one too, which
    // the expected strings must have.
    std::string States()
    {
        std::string s;
        for (const TBrowserPane& pane : fPanes)
            s += std::to_string(pane.fBrowsingMode) + "/" + std::to_string(pane.fBrowsingModeState) + " ";
        return s;
    }
    // The fixture keeps the reference and releases it in TearDown, so tests must not release it.
    // There is room for four contents in a test.
    TContent* Content(int32_t type, uint32_t by)
    {
        TContent* content = TContent_New();
        fContents[fContentCount++] = content;
        content->fSpec->fCore->fMIMEType = type;
        content->fBy = by;
        return content;
    }

    std::unique_ptr<TBrowser> fBrowser;
    std::unique_ptr<TBrowserWindow> fWindow;
    TBrowserPane fPanes[3]{};
    TTextHTMLParserClass fFull{};
    TTextHTMLParserClass fCompact{};
    TBrowsingModeParserClass fModeClass{};
    TContent* fContents[4]{};
    int32_t fContentCount = 0;
};

TEST_F(BrowsingModeTest, OutOfRangeModesChangeNothing)
{
    TovaExpectAsserts asserts;
    TBrowser_SetBrowsingMode(fBrowser.get(), 2);
    TBrowser_SetBrowsingMode(fBrowser.get(), 4);
    EXPECT_EQ(fBrowser->fBrowsingMode, 2);
    fWindow->fBrowsingMode = 1;
    TBrowser_WindowSetBrowsingMode(fBrowser.get(), fWindow.get(), 4);
    TBrowser_WindowSetBrowsingMode(fBrowser.get(), fWindow.get(), -1);
    EXPECT_EQ(fWindow->fBrowsingMode, 1);
    EXPECT_EQ(States(), "0/0 0/0 0/0 ");
    // Three calls are refused, 4 for the browser and 4 and -1 for the window, and each asserts
    // once. The valid 2 adds nothing to the count.
    EXPECT_EQ(asserts.Count(), 3);
}

TEST_F(BrowsingModeTest, WindowModeGoesToEveryPane)
{
    TBrowser_WindowSetBrowsingMode(fBrowser.get(), fWindow.get(), 2);
    EXPECT_EQ(fWindow->fBrowsingMode, 2);
    // The frame set itself asks at once; its frames have not decided.
    EXPECT_EQ(States(), "2/2 2/1 2/1 ");
    // Without a root pane the window still records its mode, but no pane is reached, so pane 1
    // stays in mode 2.
    fWindow->fRootPane = nullptr;
    TBrowser_WindowSetBrowsingMode(fBrowser.get(), fWindow.get(), 3);
    EXPECT_EQ(fWindow->fBrowsingMode, 3);
    EXPECT_EQ(fPanes[1].fBrowsingMode, 2);
}

struct SelectCase {
    const char* fName;
    int32_t fType;        // content type, -1 no content
    uint32_t fBy;         // request flags
    uint32_t fRootFlags;  // of the parent pane
    int32_t fCurrent;     // the pane's mode before
    int32_t fExpected;
};

// The test gives the window mode 1 and the parent pane mode 2, so the expected number tells where
// the mode came from: 1 the window, 2 the parent, 3 the pane itself. The 0x8000 row shows that
// this request flag outweighs an inline frame's parent.
const SelectCase kSelectCases[] = {
    {"html takes the window's mode", 0, 0, 0, 0, 1},
    {"plain text is shown in mode 0", 7, 0, 0, 1, 0},
    {"an image is shown in mode 0", 1, 0, 0, 1, 0},
    {"a kept request keeps the mode", 7, 0x10000, 0, 3, 3},
    {"the other kept request too", 0, 0x20000, 0, 3, 3},
    {"inline frames take the parent's mode", 0, 0, TOVA_PANE_IFRAME_PARENT, 0, 2},
    {"request flag 0x8000 takes the window's", 0, 0x8000, TOVA_PANE_IFRAME_PARENT, 0, 1},
    {"without a content the window's", -1, 0, 0, 0, 1},
};

class SelectModeTest : public BrowsingModeTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectModeTest, PicksTheModeOfTheDocument)
{
    const SelectCase& c = GetParam();
    fWindow->fBrowsingMode = 1;
    fPanes[0].fBrowsingMode = 2;
    fPanes[0].fPaneFlag = c.fRootFlags;
    TBrowserPane* pane = &fPanes[1];
    pane->fBrowsingMode = c.fCurrent;
    // A type of -1 stands for a pane without a content, which is not the same as type 0.
    pane->fContent = c.fType >= 0 ? Content(c.fType, c.fBy) : nullptr;
    TBrowserPane_SelectBrowsingMode(pane);
    EXPECT_EQ(pane->fBrowsingMode, c.fExpected);
    EXPECT_EQ(pane->fEffectiveBrowsingMode, c.fExpected);
    // Only mode 2 leaves the pane undecided, in state 1. The other modes have nothing to ask and
    // are settled at 0.
    EXPECT_EQ(pane->fBrowsingModeState, c.fExpected == 2 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectModeTest, ::testing::ValuesIn(kSelectCases),
                         [](const ::testing::TestParamInfo<SelectCase>& param) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so
                             // "window's mode" becomes "window_s_mode". The cast matters because
                             // isalnum is undefined for negative char values.
                             for (const char* p = param.param.fName; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(BrowsingModeTest, AsksOnceWhenEveryAutoPaneHasSettled)
{
    // Marks the frame set as made. Without this flag the query would be held back whatever the
    // frames' states are.
    fPanes[0].fPaneFlag |= TOVA_PANE_PAGEMAKER_DONE;
    SetModes(2, 0, 2, 1);
    TBrowserWindow_QueryBrowsingMode(fWindow.get());
    EXPECT_EQ(Queries(), 0);  // the second frame has not decided
    fPanes[2].fBrowsingModeState = 0;
    fPanes[2].fNextContent = Content(0, 0);
    TBrowserWindow_QueryBrowsingMode(fWindow.get());
    EXPECT_EQ(Queries(), 0);  // it still loads
    fPanes[2].fNextContent = nullptr;
    TBrowserWindow_QueryBrowsingMode(fWindow.get());
    EXPECT_EQ(Queries(), 1);
    // Only the pane that wanted to ask moves, from 2 to 3. With none left in state 2, the next
    // query adds no second command.
    EXPECT_EQ(States(), "2/0 2/3 2/0 ");
    TBrowserWindow_QueryBrowsingMode(fWindow.get());
    EXPECT_EQ(Queries(), 1);
}

TEST_F(BrowsingModeTest, NoQueryWhileAFrameSetIsUnmadeOrNothingAsks)
{
    // Every pane wants to ask, but the frame set has not been marked as made.
    SetModes(2, 2, 2, 2);
    TBrowserWindow_QueryBrowsingMode(fWindow.get());
    EXPECT_EQ(Queries(), 0);
    fPanes[0].fPaneFlag |= TOVA_PANE_PAGEMAKER_DONE;
    // The frame set is made from here on, so each later case is held back by its own reason. Here
    // no pane is in state 2.
    SetModes(2, 0, 0, 0);
    TBrowserWindow_QueryBrowsingMode(fWindow.get());
    EXPECT_EQ(Queries(), 0);
    // State 2 counts only in mode 2; panes in mode 1 do not ask.
    SetModes(1, 2, 2, 2);
    TBrowserWindow_QueryBrowsingMode(fWindow.get());
    EXPECT_EQ(Queries(), 0);
    // The panes would now ask, but a change is already under way in the window.
    fWindow->fWindowFlag |= TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE;
    SetModes(2, 2, 2, 2);
    TBrowserWindow_QueryBrowsingMode(fWindow.get());
    EXPECT_EQ(Queries(), 0);
}

TEST_F(BrowsingModeTest, GrantedChangeReloadsTheAutoPanesInTheNewMode)
{
    // Panes 0 and 1 wait for the answer, while pane 2 wants to ask but has not done so.
    SetModes(2, 3, 3, 2);
    TBrowser_WindowChangeBrowsingMode(fBrowser.get(), fWindow.get(), 0);
    // The grant only moves waiting panes from 3 to 4 and raises the window's flag. Their mode
    // stays 2 until the change is applied, and pane 2 is not touched.
    EXPECT_EQ(States(), "2/4 2/4 2/2 ");
    EXPECT_TRUE(fWindow->fWindowFlag & TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE);
    // Applying takes the panes in state 4 to the new mode and state 0 and clears the flag, so one
    // grant is applied once.
    TBrowserWindow_ApplyBrowsingMode(fWindow.get());
    EXPECT_FALSE(fWindow->fWindowFlag & TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE);
    EXPECT_EQ(States(), "0/0 0/0 2/2 ");
    // The frame set is not reloaded itself; its frame is.
    const TBrowsingModeStandin* notes = TBrowsingModeStandin_Get();
    ASSERT_EQ(notes->fReloads, 1);
    EXPECT_EQ(notes->fReloaded[0], &fPanes[1]);
}

TEST_F(BrowsingModeTest, InlineFrameRootsReloadOnlyWhenAllAreSuch)
{
    // The root is no frame set here, so it can be reloaded itself.
    fPanes[0].fPaneFlag = 0;
    SetModes(2, 4, 4, 0);
    fPanes[1].fPaneFlag = TOVA_PANE_IFRAMEROOT;
    fWindow->fWindowFlag |= TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE;
    TBrowserWindow_ApplyBrowsingMode(fWindow.get());
    ASSERT_EQ(TBrowsingModeStandin_Get()->fReloads, 1);
    // The root and the inline frame were both granted the change, yet only the root is reloaded.
    EXPECT_EQ(TBrowsingModeStandin_Get()->fReloaded[0], &fPanes[0]);
    *TBrowsingModeStandin_Get() = TBrowsingModeStandin{};
    // Now the inline frame alone is in state 4, so the reload falls to it.
    SetModes(2, 0, 4, 0);
    fWindow->fWindowFlag |= TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE;
    TBrowserWindow_ApplyBrowsingMode(fWindow.get());
    ASSERT_EQ(TBrowsingModeStandin_Get()->fReloads, 1);
    EXPECT_EQ(TBrowsingModeStandin_Get()->fReloaded[0], &fPanes[1]);
}

TEST_F(BrowsingModeTest, TheClassComesFromThePaneClassBrowser)
{
    TBrowserPaneClass pane_class{};
    pane_class.fBrowser = fBrowser.get();
    // With no browser of its own, the pane has to find one through its class, and once that is
    // gone too, through its window. The window's mode goes from 3 to 1 in between, so the second
    // check cannot pass on the first result.
    fPanes[1].fBrowser = nullptr;
    fPanes[1].fClass = &pane_class;
    fWindow->fBrowsingMode = 3;
    TBrowserPane_SelectBrowsingMode(&fPanes[1]);
    EXPECT_EQ(fPanes[1].fBrowsingMode, 3);
    fPanes[1].fClass = nullptr;
    fWindow->fBrowsingMode = 1;
    TBrowserPane_SelectBrowsingMode(&fPanes[1]);  // through the window's browser
    EXPECT_EQ(fPanes[1].fBrowsingMode, 1);
}

TEST_F(BrowsingModeTest, AnswerWithoutWaitingPanesAsserts)
{
    TovaExpectAsserts asserts;
    // None of the panes is in state 3, so the answer has nobody to go to: one assert, no flag on
    // the window and no state changed.
    SetModes(2, 2, 1, 0);
    TBrowser_WindowChangeBrowsingMode(fBrowser.get(), fWindow.get(), 0);
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_FALSE(fWindow->fWindowFlag & TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE);
    EXPECT_EQ(States(), "2/2 2/1 2/0 ");
}

TEST_F(BrowsingModeTest, ModeClassStartsTheParserOfThePaneMode)
{
    // Static, because the lambda must turn into a plain function pointer and so cannot capture
    // anything.
    static const TTextHTMLParserClass* begun = nullptr;
    const auto begin = [](TTextHTMLParser*, const TTextHTMLParserClass* cls, TNetworkDocument*, TContent*,
                          tova_bool) -> tova_bool {
        begun = cls;
        return tova_true;
    };
    fFull.fBegin = begin;
    fCompact.fBegin = begin;
    TPageDepot depot{};
    // The mode is reached from the document through its depot to the pane, so all three have to be
    // linked before the parser begins.
    depot.fPane = &fPanes[1];
    TNetworkDocument doc{};
    doc.fDepot = &depot;
    TTextHTMLParser parser{};
    for (int32_t mode : {0, 1, 2, 3}) {
        fPanes[1].fBrowsingMode = mode;
        // Cleared for each mode, so a begin that never happened cannot pass on the pointer left by
        // the mode before.
        begun = nullptr;
        EXPECT_TRUE(TBrowsingModeParser_Begin(&parser, &fModeClass.fBase, &doc, nullptr, tova_false));
        EXPECT_EQ(begun, mode == 0 ? &fFull : &fCompact) << mode;
    }
    TovaExpectAsserts asserts;
    // A mode outside 0 to 3 starts no parser: the begin fails and asserts once.
    fPanes[1].fBrowsingMode = 5;
    EXPECT_FALSE(TBrowsingModeParser_Begin(&parser, &fModeClass.fBase, &doc, nullptr, tova_false));
    EXPECT_EQ(asserts.Count(), 1);
}

// The depot's inclusions decide whether a mode-2 page asks for a change.
class ChangeTestTest : public BrowsingModeTest {
protected:
    void SetUp() override
    {
        BrowsingModeTest::SetUp();
        fPanes[1].fWindow = nullptr;  // the window counts no document progress here
        TPageDepotClass_Initialize(&fDepotClass, 128, 0, 0);
        // The depot is bound to its class and pane before it is set up, and TearDown goes the
        // other way: depot, class, then the base fixture.
        TPageDepot_Bind(&fPanes[1].fPageDepot, &fDepotClass, &fPanes[1]);
        ASSERT_TRUE(TPageDepot_Setup(&fPanes[1].fPageDepot, tova_false));
        // Mode 2, state 1 and a query mask that is not zero are all needed before the depot can
        // say yes. The tests below start from this and change one thing at a time.
        fPanes[1].fBrowsingMode = 2;
        fPanes[1].fBrowsingModeState = 1;
        fPanes[1].fSettings.fQueryMask = 1;
        fPanes[1].fPageLayout.fPane = &fPanes[1];
    }
    void TearDown() override
    {
        TPageDepot_Tidy(&fPanes[1].fPageDepot, tova_false);
        TPageDepotClass_Finalize(&fDepotClass);
        BrowsingModeTest::TearDown();
    }
    // Adds one inclusion to the pane's depot. A null content makes an inclusion with nothing
    // loaded. The asserts leave only this helper when they fail, not the calling test.
    void Add(int32_t type, TContent* content, uint32_t flag)
    {
        tova_pix made = tova_pix_nil;
        const TFixedString url = FixedString_NewSS("http://h/x", 10);
        // The inclusion holds a content of its own over the test's load.
        TContent* own = content ? TContent_Duplicate(content) : nullptr;
        ASSERT_EQ(own != nullptr, content != nullptr);
        ASSERT_GE(TPageDepot_NewInclusion(Depot(), type, url, own, flag, &made), 0);
        TFixedString_Delete(url);
    }
    TPageDepot* Depot() { return &fPanes[1].fPageDepot; }
    TPageDepotClass fDepotClass{};
};

TEST_F(ChangeTestTest, AllUnavailableAsks)
{
    Add(TOVA_PAGEINCL_TYPE_IMAGE, nullptr, 0);
    // Flag 0x01 makes the script count as unavailable although it has a content. The object has a
    // content and no flag, so it would turn the answer to no if it were counted.
    Add(TOVA_PAGEINCL_TYPE_SCRIPT, Content(0, 0), 0x01);
    Add(TOVA_PAGEINCL_TYPE_OBJECT, Content(0, 0), 0);  // objects are not counted
    EXPECT_TRUE(TPageDepot_BrowsingModeUnavailable(Depot()));
    TBrowserPane_CheckChangeBrowsingMode(Depot());
    EXPECT_EQ(fPanes[1].fBrowsingModeState, 2);
}

TEST_F(ChangeTestTest, OneAvailableOrWaitingKeepsTheMode)
{
    Add(TOVA_PAGEINCL_TYPE_IMAGE, nullptr, 0);
    // An inclusion still waiting for its reply is enough to hold the question back, even though
    // the image has already failed.
    Add(TOVA_PAGEINCL_TYPE_STYLESHEET, nullptr, TOVA_PAGEINCL_FLAG_WAIT_REPLY);
    EXPECT_FALSE(TPageDepot_BrowsingModeUnavailable(Depot()));
    Add(TOVA_PAGEINCL_TYPE_STYLESHEET, Content(0, 0), 0);
    EXPECT_FALSE(TPageDepot_BrowsingModeUnavailable(Depot()));
    TBrowserPane_CheckChangeBrowsingMode(Depot());
    EXPECT_EQ(fPanes[1].fBrowsingModeState, 1);
}

TEST_F(ChangeTestTest, WithoutInclusionsALongPageAsks)
{
    // With no inclusions the layout decides: the page asks when scroll plus view height falls
    // short of the document. 0 + 100 against 100 says no, against 101 yes, and 1 + 100 against 101
    // no again.
    fPanes[1].fPageLayout.fFlag = TOVA_LAYOUT_HBAR;
    fPanes[1].fPageLayout.fViewHeight = 100;
    fPanes[1].fPageLayout.fScrollY = 0;
    fPanes[1].fPageLayout.fDocHeight = 100;
    EXPECT_FALSE(TPageDepot_BrowsingModeUnavailable(Depot()));
    fPanes[1].fPageLayout.fDocHeight = 101;
    EXPECT_TRUE(TPageDepot_BrowsingModeUnavailable(Depot()));
    fPanes[1].fPageLayout.fScrollY = 1;
    EXPECT_FALSE(TPageDepot_BrowsingModeUnavailable(Depot()));
    // Once the page maker is done the answer is yes, even with the scroll position that has just
    // said no.
    fPanes[1].fPaneFlag |= TOVA_PANE_PAGEMAKER_DONE;
    EXPECT_TRUE(TPageDepot_BrowsingModeUnavailable(Depot()));
}

TEST_F(ChangeTestTest, OnlyUndecidedQueryablePanesAsk)
{
    Add(TOVA_PAGEINCL_TYPE_IMAGE, nullptr, 0);
    // The starting point says yes, so each no below comes from the one thing changed before it.
    // Flags and mask are put back in between for that reason.
    EXPECT_TRUE(TPageDepot_BrowsingModeUnavailable(Depot()));
    for (uint32_t flag : {0x20000u, 0x40000u, 0x80000u}) {
        fPanes[1].fPaneFlag = flag;
        EXPECT_FALSE(TPageDepot_BrowsingModeUnavailable(Depot())) << flag;
    }
    fPanes[1].fPaneFlag = 0;
    fPanes[1].fSettings.fQueryMask = 0;
    EXPECT_FALSE(TPageDepot_BrowsingModeUnavailable(Depot()));
    fPanes[1].fSettings.fQueryMask = 1;
    // A pane that already wants to ask is not asked to decide again.
    fPanes[1].fBrowsingModeState = 2;
    EXPECT_FALSE(TPageDepot_BrowsingModeUnavailable(Depot()));
    fPanes[1].fBrowsingModeState = 1;
    // In mode 1 the check leaves the state at 1, although the only inclusion is unavailable.
    fPanes[1].fBrowsingMode = 1;
    TBrowserPane_CheckChangeBrowsingMode(Depot());
    EXPECT_EQ(fPanes[1].fBrowsingModeState, 1);
}

}  // namespace
}  // namespace tova2
