// Browsing modes: the browser's, a window's and its panes' modes, and the
// parser each page gets by the mode of its pane.
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_modes.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

// Checks how a browsing mode set on a window travels to its root pane and frames, and which parser
// class a page then gets. The tests set or change modes through the window calls and read the
// result straight from the fields of the browser, window and panes. The parser tests load a page
// and compare the class address of the shown document's parser with those the browser holds. Valid
// modes run from 0 to 3, and the mode picks the parser after TBrowser_UseBrowsingModes was called
// on the browser.
class BrowsingModesTest : public BrowserWithShownPageTest {
protected:
    // The class the parser of the pane's shown page runs on, nil without a page.
    const TContentParserClass* ShownParserClass()
    {
        // Each link may be nil: the pane's page parts, the current document, its parser. The chain
        // ends in nil then, so a comparison fails in the test instead of crashing it.
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        TNetDoc* doc = parts ? parts->fNetDocs.fCurrent : nullptr;
        TContentParser* parser = doc ? TNetDoc_Parser(doc) : nullptr;
        return parser ? parser->fClass : nullptr;
    }
    bool LoadText(const char* text, int32_t type)
    {
        TakeNotices();
        const TFixedString url = FixedString_NewCS("about:text");
        const TString body = String_NewCS(text);
        const bool loaded = url && body && TBrowserPane_LoadString(fRoot, url, type, body, -1, 0);
        // Both strings are released here whatever the load answered, and each is checked alone
        // because one may have been made without the other.
        if (url) (void)TFixedString_Delete(url);
        if (body) tova_std_vhandle_free(body);
        if (loaded) TContent_EndWrite(TBrowserPane_NextContent(fRoot));
        // The call in the condition does the work, hence the empty body. It stops at the first
        // nonzero progress, and 200 rounds bound a load that never ends.
        for (int32_t i = 0; loaded && i < 200 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
        }
        return loaded;
    }
    const TBrowserPageClasses* Classes() const { return fBrowser.fPageClasses; }
};

TEST_F(BrowsingModesTest, AWindowsModeReachesItsPanesAndTheirNewFrames)
{
    struct Row {
        int32_t fMode, fState;
    } rows[] = {{1, TOVA_BROWSING_STATE_AUTO}, {2, TOVA_BROWSING_STATE_AUTO}, {3, TOVA_BROWSING_STATE_AUTO},
                {0, TOVA_BROWSING_STATE_AUTO}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fMode);
        TBrowser_WindowSetBrowsingMode(&fBrowser, fWindow, row.fMode);
        EXPECT_EQ(fWindow->fBrowsingMode, row.fMode);
        EXPECT_EQ(fRoot->fBrowsingMode, row.fMode);
        EXPECT_EQ(fRoot->fDecidedBrowsingMode, row.fMode);
        EXPECT_EQ(fRoot->fBrowsingModeState, row.fState);
    }
    TBrowser_WindowSetBrowsingMode(&fBrowser, fWindow, 3);
    TBrowserPane* frame = nullptr;
    // The new frame starts with mode 3, which the window and the root pane both have by now, but
    // with the state NONE where the root has AUTO.
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    EXPECT_EQ(frame->fBrowsingMode, 3);
    EXPECT_EQ(frame->fBrowsingModeState, TOVA_BROWSING_STATE_NONE);
    // A frame of a frame set may change at once; the frame-set container
    // shows no page of its own and keeps the mode it had.
    frame->fPage.fFlags |= TOVA_PANE_FRAMESET_NEST;
    TBrowser_WindowSetBrowsingMode(&fBrowser, fWindow, 2);
    EXPECT_EQ(frame->fBrowsingMode, 2);
    EXPECT_EQ(frame->fBrowsingModeState, TOVA_BROWSING_STATE_POSSIBLE);
    // With a frame mode set the root counts as the container: the change to 1 passes it by and
    // reaches its frame, so the root still has the 2 of the call before.
    fRoot->fFrameMode = 2;
    TBrowser_WindowSetBrowsingMode(&fBrowser, fWindow, 1);
    EXPECT_EQ(frame->fBrowsingMode, 1);
    EXPECT_EQ(fRoot->fBrowsingMode, 2);
    fRoot->fFrameMode = 0;
    TBrowserPane_RemoveChildren(fRoot);
    // Without a window nothing changes.
    TBrowser_WindowSetBrowsingMode(&fBrowser, nullptr, 2);
    TBrowser_WindowChangeBrowsingMode(&fBrowser, nullptr, 2);
    EXPECT_EQ(fRoot->fBrowsingMode, 2);
}

TEST_F(BrowsingModesTest, AModeOutsideZeroToThreeIsAnAssertionAndChangesNothing)
{
    TBrowser_WindowSetBrowsingMode(&fBrowser, fWindow, 1);
    // The browser's mode is 2 and the window's is 1, so a refused value that reached either one
    // would show.
    EXPECT_EQ(TBrowser_SetBrowsingMode(&fBrowser, 2), 2);
    for (int32_t mode : {-1, 4}) {
        SCOPED_TRACE(mode);
        // Made anew for each mode, so the count of 2 is one assertion from the window call and one
        // from the browser call.
        TovaExpectAsserts asserts;
        TBrowser_WindowSetBrowsingMode(&fBrowser, fWindow, mode);
        EXPECT_EQ(TBrowser_SetBrowsingMode(&fBrowser, mode), 2);
        EXPECT_EQ(asserts.Count(), 2u);
        EXPECT_EQ(fWindow->fBrowsingMode, 1);
        EXPECT_EQ(fRoot->fBrowsingMode, 1);
        EXPECT_EQ(fBrowser.fBrowsingMode, 2);
    }
}

TEST_F(BrowsingModesTest, ChangingAWindowNeverOfferedAChangeIsAnAssertion)
{
    // Setting a mode leaves the pane's state at AUTO, not OFFERED, so the change request finds no
    // pane to take.
    TBrowser_WindowSetBrowsingMode(&fBrowser, fWindow, 2);
    TovaExpectAsserts asserts;
    TBrowser_WindowChangeBrowsingMode(&fBrowser, fWindow, 1);
    EXPECT_TRUE(asserts.Saw("panes > 0"));
    EXPECT_EQ(fWindow->fWindowFlags & TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE, 0u);
    EXPECT_EQ(fRoot->fDecidedBrowsingMode, 2);
}

TEST_F(BrowsingModesTest, AChangeRequestTakesThePanesOfferedAChangeOnce)
{
    TBrowser_WindowSetBrowsingMode(&fBrowser, fWindow, 2);
    // The offer is put in by hand here; it is the state a pane must have for a change request to
    // take it.
    fRoot->fBrowsingModeState = TOVA_BROWSING_STATE_OFFERED;
    TBrowser_WindowChangeBrowsingMode(&fBrowser, fWindow, 3);
    EXPECT_EQ(fRoot->fDecidedBrowsingMode, 3);
    EXPECT_EQ(fRoot->fBrowsingModeState, TOVA_BROWSING_STATE_REQUESTED);
    EXPECT_NE(fWindow->fWindowFlags & TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE, 0u);
    TovaExpectAsserts asserts;
    // The flag left by the first request makes this one assert, and the decided mode stays 3
    // instead of going to 1.
    TBrowser_WindowChangeBrowsingMode(&fBrowser, fWindow, 1);
    EXPECT_TRUE(asserts.Saw("TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE) == 0"));
    EXPECT_EQ(fRoot->fDecidedBrowsingMode, 3);
}

TEST_F(BrowsingModesTest, AnHTMLPageIsParsedByItsModeAndATextPageGetsModeZero)
{
    // Must come before the loads: without it mode 1 would still give the HTML parser, as the test
    // without modes shows.
    TBrowser_UseBrowsingModes(&fBrowser);
    struct Row {
        int32_t fMode;
        bool fCompact;
    } rows[] = {{0, false}, {1, true}, {2, true}, {3, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fMode);
        TBrowser_WindowSetBrowsingMode(&fBrowser, fWindow, row.fMode);
        ASSERT_TRUE(Load("<table><tr><td>a</td></tr></table>"));
        EXPECT_EQ(ShownParserClass(), row.fCompact ? &Classes()->fCompactParser.fBase : &Classes()->fHTMLParser.fBase);
        EXPECT_EQ(fRoot->fBrowsingMode, row.fMode);
        // After the load the state has dropped from AUTO to NONE, except in mode 2, which keeps
        // AUTO.
        EXPECT_EQ(fRoot->fBrowsingModeState, row.fMode == 2 ? TOVA_BROWSING_STATE_AUTO : TOVA_BROWSING_STATE_NONE);
    }
    TBrowser_WindowSetBrowsingMode(&fBrowser, fWindow, 1);
    ASSERT_TRUE(LoadText("a text", TOVA_MIMEID_TEXT_PLAIN));
    EXPECT_EQ(fRoot->fBrowsingMode, 0);
    EXPECT_EQ(fRoot->fDecidedBrowsingMode, 0);
    EXPECT_EQ(fWindow->fBrowsingMode, 1) << "the window keeps its mode for the next page";
}

// The master build has no modes: whatever a window's mode, its pages are
// parsed by the HTML parser.
TEST_F(BrowsingModesTest, WithoutModesEveryPageIsParsedByTheHTMLParser)
{
    TBrowser_WindowSetBrowsingMode(&fBrowser, fWindow, 1);
    ASSERT_TRUE(Load("<table><tr><td>a</td></tr></table>"));
    EXPECT_EQ(ShownParserClass(), &Classes()->fHTMLParser.fBase);
}

}  // namespace
