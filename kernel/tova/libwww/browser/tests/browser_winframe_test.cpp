// The window's frame focus moves and searches, page re-makes, user contents and magnified drawing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_usercontent.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tests/gif_writer_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_renovate.h"
#include "tova/libwww/browser/tova_browser_viewer.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winframe.h"
#include "tova/libwww/depot/tova_page_depot_font.h"
#include "tova/libwww/netdoc/tova_contentparser.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_html_words.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_viewerpmaker.h"
#include "tova/libwww/netdoc/tova_outline_write.h"

namespace {

// What a viewer window is shown in on the host: values the tests never read.
int gViewerHost[3];

// The host's drawing pane: 240 by 320 pixels.
void PaneSize(void*, int32_t* width, int32_t* height)
{
    *width = 240;
    *height = 320;
}

// Adds to the base fixture a count of wake-ups, a list of the frames made and a small host loop.
// Frames made through Frame are recorded in fFrames, and TearDown uses those pointers again, so a
// test that deletes such a pane early must take it off the list itself, as the search test does
// with its stranger.
class BrowserWinFrameTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        // The fixture is the callback's argument and the static WakeUp casts it back, so each
        // wake-up raises fWakeUps. The base SetUp has to run first, since the callback is set on
        // the browser it prepares.
        TBrowser_SetWakeUpCallback(&fBrowser, WakeUp, this);
    }
    void TearDown() override
    {
        // The recorded frames and then the root give up their focus states before the base
        // TearDown runs. The list holds plain pointers, so the panes must still exist at this
        // point.
        for (TBrowserPane* pane : fFrames)
            TPageDepot_ForgetFocusState(pane);
        TPageDepot_ForgetFocusState(fRoot);
        TakeNotices();
        BrowserWithWindowTest::TearDown();
    }
    static void WakeUp(void* argument) { ++static_cast<BrowserWinFrameTest*>(argument)->fWakeUps; }

    // A started frame of the parent (a frameset or an inline frame by its flags).
    TBrowserPane* Frame(TBrowserPane* parent, uint32_t flags = 0)
    {
        // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value. A
        // failed creation is reported and gives nullptr, so callers check the result before they
        // use it as a parent.
        TBrowserPane* child = nullptr;
        EXPECT_EQ(TBrowserPane_NewFrame(parent, tova_true, &child), 0);
        if (!child)
            return nullptr;
        // The extra flags are joined to the started flag. The default 0 gives a plain frame, while
        // the tree fixture passes the nested frameset or inline frame flag.
        TBrowserPane_ChangeFlags(child, TOVA_PANE_STARTED | flags, 0);
        fFrames.push_back(child);
        return child;
    }
    // The host: every command answered as its reply's defaults say, the
    // browser stepped until it rests; the codes in order.
    std::vector<int32_t> RunBrowser()
    {
        std::vector<int32_t> codes;
        // The bound of 400 rounds ends the loop even when the browser never comes to rest. Nothing
        // is reported in that case, so a caller notices it only through its own checks on the page
        // or the codes.
        for (int32_t step = 0; step < 400; ++step) {
            const int32_t wait = TBrowser_AllProgress(&fBrowser);
            const bool answered =
                AnswerEveryCommand(&fBrowser, [&](TBrowserCommand* command) { codes.push_back(command->fType); }) > 0;
            // Three things must hold together before the loop stops: no command was answered in
            // this round, the browser wants to wait, and no window is still progressing. An answer
            // can start new work, so a round that answered something is followed by another.
            if (!answered && wait != 0 && TBrowser_NumOfProgressingWindows(&fBrowser) == 0)
                break;
        }
        return codes;
    }
    // The first queued command, peeked (code 0 fields when none waits).
    TBrowserCommand Queued()
    {
        TBrowserCommand command{};
        // Peeking leaves the command in the queue. Tests that look at one command after another
        // must have the earlier ones answered first, or they see the same command again.
        if (TBrowserCommandItem* item = TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, 0))
            (void)TBrowser_CommandPeek(&fBrowser, item, &command);
        return command;
    }

    // Frames in the order they were made. The list does not own them.
    std::vector<TBrowserPane*> fFrames;
    // Runs on from the start of the test, so a test either resets it before the call it watches or
    // compares with the running total.
    int32_t fWakeUps = 0;
};

// root (frameset) > a, nest (nested frameset) > b, c; f (inline frame, a page) > f1; d
class FrameTreeTest : public BrowserWinFrameTest {
protected:
    // The creation order is also the order the searches follow: a, b, c, f, f1, d. The checks on
    // nest and f keep a failed parent from being handed on to Frame, and the ASSERT at the end
    // then stops the test with every member known to be set.
    void SetUp() override
    {
        BrowserWinFrameTest::SetUp();
        // As a frameset the root is no stop for the focus, so the step after d is a and not the
        // root. The test of a page without frames leaves this flag out, and there the root is a
        // stop.
        TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_STARTED | TOVA_PANE_FRAMESET, 0);
        a = Frame(fRoot);
        nest = Frame(fRoot, TOVA_PANE_FRAMESET_NEST);
        b = nest ? Frame(nest) : nullptr;
        c = nest ? Frame(nest) : nullptr;
        f = Frame(fRoot, TOVA_PANE_IFRAMEROOT);
        f1 = f ? Frame(f) : nullptr;
        d = Frame(fRoot);
        ASSERT_TRUE(a && nest && b && c && f && f1 && d);
    }
    TBrowserPane *a = nullptr, *nest = nullptr, *b = nullptr, *c = nullptr, *f = nullptr, *f1 = nullptr,
                 *d = nullptr;
};

// The plain searches go round a, b, c, f, f1, d and leave out the framesets. The split searches
// have two rings, chosen by where they start: a, b, c, d outside the inline frame, and f, f1
// inside it. The inner ring has two members, so next and previous from f1 both give f.
TEST_F(FrameTreeTest, SearchesGoRoundTheFramesOrTheSplitFramesOfTheFocusedInlineFrame)
{
    using Search = TBrowserPane* (*)(TBrowser*, TBrowserWindow*, TBrowserPane*);
    // One row checks both directions from the same pane. The two expectations are the neighbours
    // of that pane in its ring, for example b and d for a, because previous from the first wraps
    // to the last.
    struct Row {
        const char* name;
        TBrowserPane* from;
        Search next;
        Search prev;
        TBrowserPane* expectNext;
        TBrowserPane* expectPrev;
    };
    const Search next = TBrowser_WindowSearchNextFrame, prev = TBrowser_WindowSearchPrevFrame;
    const Search splitNext = TBrowser_WindowSearchNextSplitFrame, splitPrev = TBrowser_WindowSearchPrevSplitFrame;
    const Row rows[] = {
        {"into a nested frameset, back round to the last", a, next, prev, b, d},
        {"from a nested frame into the inline frame", c, next, prev, f, b},
        {"out of the inline frame", f1, next, prev, d, f},
        {"last frame: on round to the first", d, next, prev, a, f1},
        {"split: the inline frame is passed over", c, splitNext, splitPrev, d, b},
        {"split: round the top frames", d, splitNext, splitPrev, a, c},
        {"split: within the inline frame", f1, splitNext, splitPrev, f, f},
        {"split: from the inline frame itself", f, splitNext, splitPrev, f1, f1},
        {"no pane", nullptr, next, prev, nullptr, nullptr},
        {"no pane, split", nullptr, splitNext, splitPrev, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.next(&fBrowser, fWindow, row.from), row.expectNext);
        EXPECT_EQ(row.prev(&fBrowser, fWindow, row.from), row.expectPrev);
        EXPECT_EQ(row.next(&fBrowser, nullptr, row.from), nullptr) << "no window";
    }

    // The parent search climbs past framesets and stops at a pane that shows a page. From f1 that
    // is f, but above b there are only nest and the root, both framesets, so the answer is
    // nullptr.
    const struct {
        const char* name;
        TBrowserPane* from;
        TBrowserPane* parent;
    } parents[] = {
        {"the inline frame holds its frame", f1, f},
        {"framesets are no parent frames", b, nullptr},
        {"the root has none", fRoot, nullptr},
        {"no pane", nullptr, nullptr},
    };
    for (const auto& row : parents) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TBrowser_WindowSearchParentFrame(&fBrowser, fWindow, row.from), row.parent);
    }
    EXPECT_EQ(TBrowser_WindowSearchParentFrame(&fBrowser, nullptr, f1), nullptr);

    // Another window's pane is in none of this window's frames.
    TBrowserWindow* other = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    // The stranger is a proper started frame, so the nullptr answers below come from its belonging
    // to another window and not from its state.
    TBrowserPane* stranger = Frame(TBrowser_WindowRootPane(&fBrowser, other));
    ASSERT_NE(stranger, nullptr);
    EXPECT_EQ(TBrowser_WindowSearchNextFrame(&fBrowser, fWindow, stranger), nullptr);
    EXPECT_EQ(TBrowser_WindowSearchPrevSplitFrame(&fBrowser, fWindow, stranger), nullptr);
    EXPECT_EQ(TBrowser_WindowSearchParentFrame(&fBrowser, fWindow, stranger), nullptr);
    // The stranger goes away with its window, so its focus state is forgotten and its pointer
    // dropped first. Otherwise TearDown would use a deleted pane. Taking the last entry is right
    // because the stranger was the last frame made.
    TPageDepot_ForgetFocusState(stranger);
    fFrames.pop_back();
    TBrowser_WindowDelete(&fBrowser, other);
}

// The move functions start from the focused pane and put the focus where the matching search would
// end. When the search finds nothing, the focus stays where it was.
TEST_F(FrameTreeTest, MovesTakeTheFocusWhereTheSearchesSay)
{
    struct Row {
        const char* name;
        TBrowserPane* focused;
        void (*move)(TBrowser*, TBrowserWindow*);
        TBrowserPane* after;
    };
    const Row rows[] = {
        {"next", a, TBrowser_WindowNextFrame, b},
        {"previous round the end", a, TBrowser_WindowPrevFrame, d},
        {"next into the inline frame", c, TBrowser_WindowNextFrame, f},
        {"next split passes the inline frame", c, TBrowser_WindowNextSplitFrame, d},
        {"previous split within the inline frame", f1, TBrowser_WindowPrevSplitFrame, f},
        {"parent of an inline frame's frame", f1, TBrowser_WindowParentFrame, f},
        {"no parent frame: the focus stays", b, TBrowser_WindowParentFrame, b},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The focus is set anew for each row, so no row depends on where the one before it ended.
        TBrowserWindow_ChangeFocus(fWindow, row.focused, nullptr, 0, 0, 0);
        row.move(&fBrowser, fWindow);
        EXPECT_EQ(TBrowserWindow_FocusedPane(fWindow), row.after);
        // The same move with no window only has to return without harm, and no check follows it.
        row.move(&fBrowser, nullptr);
    }
    // After the last row the focus is on b, which has neighbours in both the plain and the split
    // ring.
    EXPECT_TRUE(TBrowser_WindowHasNextFrame(&fBrowser, fWindow));
    EXPECT_TRUE(TBrowser_WindowHasNextSplitFrame(&fBrowser, fWindow));
    EXPECT_FALSE(TBrowser_WindowHasNextFrame(&fBrowser, nullptr));
}

// A new window needs all three of the host's values; deleting one stops its pages.
TEST_F(BrowserWinFrameTest, ANewWindowNeedsEachHostValue)
{
    // Only the addresses of these three values matter. They stand for the host's window, frame and
    // pane, and each later row leaves out one of them.
    int32_t host[3] = {};
    struct Row {
        const char* name;
        void *window, *frame, *pane;
        bool made;
    };
    const Row rows[] = {
        {"all three", &host[0], &host[1], &host[2], true},
        {"no host window", nullptr, &host[1], &host[2], false},
        {"no frame", &host[0], nullptr, &host[2], false},
        {"no pane", &host[0], &host[1], nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TBrowserWindow* window = TBrowser_WindowNew(&fBrowser, row.window, row.frame, row.pane);
        EXPECT_EQ(window != nullptr, row.made);
        if (window)
            TBrowser_WindowDelete(&fBrowser, window);
    }
    // The windows form a ring, so a window that is alone points to itself. This shows both that
    // the window made was unlinked when deleted and that the refused ones were never linked in.
    EXPECT_EQ(fWindow->fNext, fWindow) << "the window made left the ring";
}

// A page without frames has nowhere to move, and neither has a lone frame in its inline frame.
TEST_F(BrowserWinFrameTest, APageWithoutFramesHasNoNextFrame)
{
    // Started but without the frameset flag, the root is itself a page and the only stop. A search
    // that could only come back to where it started answers nullptr, not the same pane.
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_STARTED, 0);
    EXPECT_FALSE(TBrowser_WindowHasNextFrame(&fBrowser, fWindow));
    EXPECT_FALSE(TBrowser_WindowHasNextSplitFrame(&fBrowser, fWindow));
    EXPECT_EQ(TBrowser_WindowSearchNextFrame(&fBrowser, fWindow, fRoot), nullptr);
    EXPECT_EQ(TBrowser_WindowSearchPrevSplitFrame(&fBrowser, fWindow, fRoot), nullptr);

    TBrowserPane* inline_frame = Frame(fRoot, TOVA_PANE_IFRAMEROOT);
    ASSERT_NE(inline_frame, nullptr);
    // The plain ring is now the root and the inline frame, and the split ring within the inline
    // frame has one member. From the inline frame there is therefore a next frame but no next
    // split frame.
    TBrowserWindow_ChangeFocus(fWindow, inline_frame, nullptr, 0, 0, 0);
    EXPECT_FALSE(TBrowser_WindowHasNextSplitFrame(&fBrowser, fWindow)) << "alone in its inline frame";
    EXPECT_TRUE(TBrowser_WindowHasNextFrame(&fBrowser, fWindow)) << "the page holding it";
    TBrowser_WindowNextFrame(&fBrowser, fWindow);
    // Unlike the frameset root of the frame tree, this root shows a page, so the focus can move to
    // it. For the same reason it is the parent frame in the check below.
    EXPECT_EQ(TBrowserWindow_FocusedPane(fWindow), fRoot);
    EXPECT_EQ(TBrowser_WindowSearchParentFrame(&fBrowser, fWindow, inline_frame), fRoot);
}

// ---- Making the page again -----------------------------------------------------------------

// A root pane shown in the host's drawing pane, where pages are made and laid out.
class WinPageTest : public BrowserWinFrameTest {
protected:
    // Fonts and display are set on the browser before the pane is attached, so the pane has a size
    // and fonts from the start. Every page made under this fixture is laid out for the 240 by 320
    // that PaneSize gives.
    void SetUp() override
    {
        BrowserWinFrameTest::SetUp();
        fFonts.Install(&fBrowser, PlainHostFonts::Procs());
        TAWSInterface_Init(&fDisplay);
        // The size procedure is put into its slot after the interface is initialised and before
        // the browser gets the interface.
        fDisplay.fWords[kCoreAWS_GetPaneSize] = reinterpret_cast<void*>(PaneSize);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, &fDisplay, nullptr);
        // The fixture's own address serves as the host pane. It is just a token, and TearDown has
        // to pass the same one to detach the pane.
        TBrowserPane_AttachHostPane(&fBrowser, fRoot, this);
    }
    // Undoes SetUp in reverse order. The pane lets go of its host while the display is still set,
    // and the display is taken from the browser before the window is torn down.
    void TearDown() override
    {
        TBrowserPane_ForgetHostPane(fRoot, this);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, nullptr, nullptr);
        BrowserWinFrameTest::TearDown();
    }
    PageFonts fFonts;
    TAWSInterface fDisplay{};
};

class WinRemakeTest : public WinPageTest {
protected:
    // The page loaded from a file as the user loads one, so that the window's history has it.
    void LoadPage(const char* html)
    {
        // The file scheme is served by the browser's second channel here, so the load runs through
        // the usual commands and the history. ASSERT leaves only this helper when it fails, not
        // the test that called it.
        ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
        const std::string path = BrowserTestDir() + "winframe_remake.html";
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(html, file);
        std::fclose(file);
        const std::string url = "file://" + path;
        // The answer 1 means that the location was accepted. The page itself comes only with the
        // RunBrowser call that follows, which steps the load to its end.
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        (void)RunBrowser();
        // A re-make needs a current history entry and a content in the root pane. The finished
        // page maker shows that the first page is complete, so what happens later belongs to the
        // re-make.
        ASSERT_NE(fWindow->fHistory.fCurrentEntry, tova_pix_nil);
        ASSERT_NE(fRoot->fPageContent, nullptr);
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    }
};

// Before a page is loaded, both calls answer 0, queue nothing and wake nobody, and the same holds
// without a window. After the load each row posts one command, and its four words are compared
// with those expected.
TEST_F(WinRemakeTest, ARemakeWaitsForAContentAndPostsTheModeValueAndCharset)
{
    EXPECT_EQ(TBrowser_WindowRenovate(&fBrowser, fWindow, kBrowserRenovate_Reload, 0), 0) << "nothing shown yet";
    EXPECT_EQ(TBrowser_WindowChangeCurrentI18NConvParam(&fBrowser, fWindow, TOVA_CHARSET_EUC_JP, 0), 0);
    EXPECT_EQ(TBrowser_WindowRenovate(&fBrowser, nullptr, 1, 0), 0);
    EXPECT_EQ(TBrowser_WindowChangeCurrentI18NConvParam(&fBrowser, nullptr, 1, 0), 0);
    EXPECT_EQ(Queued().fType, 0) << "nothing posted";
    EXPECT_EQ(fWakeUps, 0);

    LoadPage("<html><head><title>Kept</title></head><body><p>text</p></body></html>");
    // The fields a and b are the two arguments of the call: mode and value for a renovation,
    // character set and its data for the other. The words are those the posted command must carry.
    struct Row {
        const char* name;
        bool i18n;
        int32_t a, b;
        int32_t words[4];
        bool pendingCleared;
    };
    // A renovation puts its mode and value first and -1 in both character set words, so reload
    // with 5 gives 1, 5, -1, -1. A character set change has mode 2 and value 0, then the set and
    // its data, so EUC-JP with 9 gives 2, 0, EUC-JP, 9. Only the reload is expected to clear the
    // pending flag.
    const Row rows[] = {
        {"reload of the contents", false, kBrowserRenovate_Reload, 5, {1, 5, -1, -1}, true},
        {"another mode keeps the pending re-make", false, 3, 7, {3, 7, -1, -1}, false},
        {"character set and its data", true, TOVA_CHARSET_EUC_JP, 9, {2, 0, TOVA_CHARSET_EUC_JP, 9}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The flag is set before every row, so that a row which keeps it can be told from one
        // which clears it.
        fWindow->fWindowFlags |= kBrowserWindow_RemakePending;
        // The mark is cleared so that the check further down proves this very call stored the
        // position, and not the load or an earlier row.
        Entry(fWindow->fHistory, fWindow->fHistory.fCurrentEntry)->fHasPosition = tova_false;
        fWakeUps = 0;
        const int32_t posted = row.i18n ? TBrowser_WindowChangeCurrentI18NConvParam(&fBrowser, fWindow, row.a, row.b)
                                        : TBrowser_WindowRenovate(&fBrowser, fWindow, row.a, row.b);
        EXPECT_EQ(posted, 1);
        EXPECT_GT(fWakeUps, 0);
        // The command is looked at while it still waits in the queue. The RunBrowser call at the
        // end of the row answers it, so the next row finds its own command first.
        const TBrowserCommand command = Queued();
        EXPECT_EQ(command.fType, TOVA_BROWSER_CMD_RENOVATE);
        EXPECT_EQ(command.fPane, fRoot);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(command.u.fRenovate.fWords[i], row.words[i]) << i;
        EXPECT_EQ((fWindow->fWindowFlags & kBrowserWindow_RemakePending) == 0, row.pendingCleared);
        EXPECT_TRUE(Entry(fWindow->fHistory, fWindow->fHistory.fCurrentEntry)->fHasPosition)
            << "the entry keeps the page's place";
        EXPECT_STREQ(Entry(fWindow->fHistory, fWindow->fHistory.fCurrentEntry)->fTitle, "Kept");
        (void)RunBrowser();
    }
}

// The page is made again from the content it shows, with the window's
// settings of now; a new character set reaches the document's reader.
TEST_F(WinRemakeTest, TheRemadePageComesFromTheSameContentInTheCharsetAsked)
{
    // The content's address is kept to compare after each row. The same pointer, together with no
    // load command among the codes, shows that the page was made from what was already there.
    LoadPage("<html><body><p>text</p></body></html>");
    TContent* shown = fRoot->fPageContent;
    struct Row {
        const char* name;
        bool i18n;
        int32_t charset;
    };
    const Row rows[] = {
        {"renovated", false, -1},
        {"in EUC-JP", true, TOVA_CHARSET_EUC_JP},
        {"in Shift_JIS", true, TOVA_CHARSET_SHIFT_JIS},
    };
    // Each row writes a new value, 4001, 4002 and 4003, into the window's settings. A page that
    // kept the settings of an earlier row would show a smaller number in its pane.
    int32_t setting = 4000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fWindow->fSettings.fWindowValueA = ++setting;
        ASSERT_EQ(row.i18n ? TBrowser_WindowChangeCurrentI18NConvParam(&fBrowser, fWindow, row.charset, -1)
                           : TBrowser_WindowRenovate(&fBrowser, fWindow, kBrowserRenovate_Reload, 0),
                  1);
        const std::vector<int32_t> codes = RunBrowser();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOAD), 0) << "nothing is fetched";
        EXPECT_EQ(fRoot->fPageContent, shown);
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(fRoot->fSettings.fWindowValueA, setting) << "made again with the settings of now";
        // The parts are fetched again in each row because a re-make builds a new document. Its
        // parser tells which character set was asked for explicitly, and the plain reload expects
        // -1, which stands for none.
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        ASSERT_NE(parts, nullptr);
        ASSERT_NE(parts->fNetDocs.fCurrent, nullptr);
        EXPECT_EQ(TNetDoc_Parser(parts->fNetDocs.fCurrent)->fSniffer.fExplicitCharSet, row.charset);
    }
}

// ---- User contents -------------------------------------------------------------------------

class WinUserContentTest : public WinPageTest {
protected:
    // The user content class is built on the browser's own content class and item store. It can
    // therefore be set up only after the browser, and TearDown finalizes it before the browser
    // goes.
    void SetUp() override
    {
        WinPageTest::SetUp();
        UserContent_Initialize(&fUserClass, TBrowser_ContentClass(&fBrowser), &fBrowser.fItems, nullptr);
    }
    void TearDown() override
    {
        UserContent_Finalize(&fUserClass);
        WinPageTest::TearDown();
    }
    tova_pix Add(TUserContent* content, const char* url, const char* html)
    {
        // The lengths are counted with strlen, so the terminating zero is not part of the data.
        // The result is the new item, or tova_pix_nil when it could not be added, which callers
        // check.
        return TUserContent_AddDataX(content, url, int32_t(std::strlen(url)), TOVA_MIMEID_TEXT_HTML, html,
                                     int32_t(std::strlen(html)), tova_pix_nil);
    }
    TUserContentClass fUserClass{};
};

// Reading is refused with 0 for a content without items, for no content and for no window, and the
// refusals checked first wake nobody. A successful read answers 1, wakes the browser, and the page
// appears once RunBrowser has stepped it.
TEST_F(WinUserContentTest, TheUserContentsRootItemIsShownInTheRootPane)
{
    TUserContent* content = UserContent_New(&fUserClass);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(TBrowser_WindowReadUserContent(&fBrowser, fWindow, content), 0) << "no item yet";
    EXPECT_EQ(TBrowser_WindowReadUserContent(&fBrowser, fWindow, nullptr), 0);
    EXPECT_EQ(fWakeUps, 0);
    ASSERT_NE(Add(content, "about:first", "<html><head><title>First</title></head><body>1</body></html>"),
              tova_pix_nil);
    const tova_pix second =
        Add(content, "about:second", "<html><head><title>Second</title></head><body>2</body></html>");
    ASSERT_NE(second, tova_pix_nil);
    EXPECT_EQ(TBrowser_WindowReadUserContent(&fBrowser, nullptr, content), 0);

    struct Row {
        const char* name;
        tova_pix root;
        const char* title;
    };
    // The same content is read twice. With no root item set, the item added first is shown, and
    // with the second item as root its title appears, although the first item is still there.
    const Row rows[] = {
        {"without a root item, the first", tova_pix_nil, "First"},
        {"the root item", second, "Second"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TUserContent_SetRootItem(content, row.root);
        fWakeUps = 0;
        ASSERT_EQ(TBrowser_WindowReadUserContent(&fBrowser, fWindow, content), 1);
        EXPECT_GT(fWakeUps, 0);
        (void)RunBrowser();
        ASSERT_NE(fRoot->fPageContent, nullptr);
        // The page's content is a part of the multi-part content. Comparing the owner with the
        // user content's base shows that the page came from this object.
        EXPECT_EQ(TContent_MultiContent(fRoot->fPageContent), &content->fBase);
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_STREQ(TBrowser_WindowRootPaneTitle(&fBrowser, fWindow), row.title);
    }
    TUserContent_Close(content);
}

// A viewer window reads its viewer content from memory only, unless the
// viewer asked for the browser's own way of caching.
TEST_F(WinUserContentTest, AViewerWindowShowsAViewerContentFromMemory)
{
    TViewerContent* content = ViewerContent_New(&fBrowser.fViewerContentClass);
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(TViewerContent_AddData(content, "about:v", 7, TOVA_MIMEID_TEXT_HTML, "<p>v", 4, 0), 0);
    // The function returns the plain window that is the base of a viewer window, so the cast gives
    // access to the viewer's own fields. Calls that want a window get the address of fBase again.
    auto* viewer = reinterpret_cast<TViewerWindow*>(TBrowser_NewViewerWindow(&fBrowser, &gViewerHost[0], &gViewerHost[1], &gViewerHost[2]));
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->fBase.fWindowFlags & 0x8);
    EXPECT_EQ(viewer->fViewerValue, -1);
    EXPECT_EQ(viewer->fViewerFlag, 0u);
    int host = 0;
    // Each of the three host values is left out once, since all three are needed, just as for an
    // ordinary window.
    EXPECT_EQ(TBrowser_NewViewerWindow(&fBrowser, nullptr, &host, &host), nullptr) << "nowhere to show it";
    EXPECT_EQ(TBrowser_NewViewerWindow(&fBrowser, &host, nullptr, &host), nullptr);
    EXPECT_EQ(TBrowser_NewViewerWindow(&fBrowser, &host, &host, nullptr), nullptr);
    EXPECT_FALSE(TBrowser_ShowViewerWindow(&fBrowser, fWindow, content)) << "not a viewer window";
    EXPECT_FALSE(TBrowser_ShowViewerWindow(&fBrowser, &viewer->fBase, nullptr));

    // The browser's default is set to a mode other than cache only. With flag 0 the request must
    // still say cache only, and with flag 1 it must say bypass. If both modes were equal, the two
    // rows could not be told apart.
    fBrowser.fContentClass.fDefaultCacheMode = TOVA_CONTENT_CACHEMODE_BYPASS;
    const struct {
        uint32_t flag;
        uint32_t mode;
    } rows[] = {{0, TOVA_CONTENT_CACHEMODE_CACHEONLY}, {0x1, TOVA_CONTENT_CACHEMODE_BYPASS}};
    for (const auto& row : rows) {
        viewer->fViewerFlag = row.flag;
        ASSERT_TRUE(TBrowser_ShowViewerWindow(&fBrowser, &viewer->fBase, content));
        // The browser is not stepped here, so the content is still waiting in the pane and its
        // request can be read before any loading. The second row looks at the content its own call
        // put there.
        TContent* waiting = viewer->fBase.fRootPane.fNextContent;
        ASSERT_NE(waiting, nullptr);
        EXPECT_EQ(TContent_MultiContent(waiting), &content->fBase.fBase);
        EXPECT_EQ(TContent_ContentType(waiting), TOVA_VIEWERCONTENT_ROOT_TYPE) << "the root document";
        // The mode has to be the same in the request and in the content's specification, so both
        // are checked under the mask that leaves out their other flags.
        EXPECT_EQ(waiting->fRequestFlag & TOVA_CONTENT_CACHEMODE_MASK, row.mode) << row.flag;
        EXPECT_EQ(TContent_ContentSpec(waiting)->fFlag & TOVA_CONTENT_CACHEMODE_MASK, row.mode) << row.flag;
    }
    // The window is deleted before the content is closed, because its pane still has a part of
    // that content waiting.
    TBrowser_WindowDelete(&fBrowser, &viewer->fBase);
    TViewerContent_Close(content);
}

// A jump needs a page, the same URL as that page and a fragment. The three URLs each vary one of
// these: one has a fragment but names another page, one names the page without a fragment, and one
// has both.
TEST_F(WinUserContentTest, AFragmentJumpStaysOnTheViewersPage)
{
    TUserContent* content = UserContent_New(&fUserClass);
    ASSERT_NE(Add(content, "about:first", "<html><body><a name=x>1</a></body></html>"), tova_pix_nil);
    TBrowserWindow* viewer = TBrowser_NewViewerWindow(&fBrowser, &gViewerHost[0], &gViewerHost[1], &gViewerHost[2]);
    ASSERT_NE(viewer, nullptr);
    const TURLString elsewhere = FixedString_NewCS("about:second#x");
    // The same URL is tried again once the page is there. It is refused both times, first for want
    // of a page and then because the page is another one.
    EXPECT_FALSE(TViewerWindow_DoI18NFragmentJump(viewer, elsewhere, TOVA_CHARSET_UTF_8)) << "no page yet";
    ASSERT_EQ(TBrowser_WindowReadUserContent(&fBrowser, viewer, content), 1);
    (void)RunBrowser();
    TContent* page = viewer->fRootPane.fPageContent;
    ASSERT_NE(page, nullptr);
    const TURLString bare = FixedString_NewCS("about:first");
    const TURLString jump = FixedString_NewCS("about:first#x");
    EXPECT_FALSE(TViewerWindow_DoI18NFragmentJump(viewer, elsewhere, TOVA_CHARSET_UTF_8));
    EXPECT_FALSE(TViewerWindow_DoI18NFragmentJump(viewer, bare, TOVA_CHARSET_UTF_8)) << "no fragment";
    EXPECT_EQ(TContent_Fragment(page), tova_vhandle_nil);
    (void)AnswerEveryCommand(&fBrowser, [](TBrowserCommand*) {});
    // The commands left from the load were answered just before, so the first one in the queue
    // afterwards is the notice of this jump.
    ASSERT_TRUE(TViewerWindow_DoI18NFragmentJump(viewer, jump, TOVA_CHARSET_UTF_8));
    // The fragment is stored with its number sign. Before the jump it was nil, so the refused
    // calls had not touched it.
    EXPECT_TRUE(TString_IsEqualCS(TContent_Fragment(page), "#x"));
    const TBrowserCommand notice = Queued();
    EXPECT_EQ(notice.fType, TOVA_BROWSER_CMD_CONTENTCHANGED);
    EXPECT_EQ(notice.fPane, &viewer->fRootPane);
    EXPECT_EQ(notice.fState, 1);
    // The URL strings made in this test belong to it and are released by hand.
    for (TURLString url : {bare, jump, elsewhere})
        (void)TFixedString_Delete(url);
    TBrowser_WindowDelete(&fBrowser, viewer);
    TUserContent_Close(content);
}

// A viewer content's text items are parsed one after the other into one
// page, each in a container of its own; a failing item ends the page with
// the items before it.
class WinViewerPageTest : public WinUserContentTest {
protected:
    // The viewer is a second window beside fWindow, with its own root pane attached to the host
    // token. Its content starts empty, and each test adds items before it shows them.
    void SetUp() override
    {
        WinUserContentTest::SetUp();
        fContent = ViewerContent_New(&fBrowser.fViewerContentClass);
        ASSERT_NE(fContent, nullptr);
        fViewer = TBrowser_NewViewerWindow(&fBrowser, &gViewerHost[0], &gViewerHost[1], &gViewerHost[2]);
        ASSERT_NE(fViewer, nullptr);
        TBrowserPane_AttachHostPane(&fBrowser, &fViewer->fRootPane, this);
    }
    // The pane is detached first, then the window goes, and only then the content whose items it
    // may still be showing. The user content fixture finishes last.
    void TearDown() override
    {
        TBrowserPane_ForgetHostPane(&fViewer->fRootPane, this);
        TBrowser_WindowDelete(&fBrowser, fViewer);
        TViewerContent_Close(fContent);
        WinUserContentTest::TearDown();
    }
    // An item is added in two steps: its data gets an index in the viewer content, and that index
    // is then appended to the list of texts that make up the page. Flag 0x1 makes it one of the
    // system's own items. A failed ASSERT leaves only this helper.
    void Item(const char* url, int32_t type, const char* data, uint32_t flags, int32_t charset = TOVA_CHARSET_UTF_8)
    {
        const int32_t index = TViewerContent_AddData(fContent, url, int32_t(std::strlen(url)), type, data,
                                                     int32_t(std::strlen(data)), flags);
        ASSERT_GE(index, 0);
        ASSERT_TRUE(TViewerContent_AppendTextItem(fContent, index, charset));
    }
    // Pictures of the viewer: one to show, one whose data is not there, one
    // without a URL of its own, one retained.
    void AddPictures()
    {
        const Bytes gif = Gif(20, 10, 1, -1);
        const struct {
            const char* url;
            uint32_t flags;
        } pictures[] = {{"about:pic", 0}, {"about:gone", 0x08}, {"about:hidden", 0x02}, {"about:kept", 0x04}};
        // Pictures are added as data but never appended as text items, so they get no container on
        // the page. They share the numbering with the texts, and tests that want texts numbered
        // from 0 therefore add the texts first.
        for (const auto& picture : pictures)
            ASSERT_GE(TViewerContent_AddData(fContent, picture.url, int32_t(std::strlen(picture.url)), 14, gif.data(),
                                             int32_t(gif.size()), picture.flags),
                      0);
    }
    static std::string Take(TString text)
    {
        // Takes over the string given: the text is copied out under the lock and the handle is
        // then freed, so the caller must not use it again. A nil handle gives a question mark,
        // which shows up in a comparison.
        if (!text)
            return "?";
        std::string taken(static_cast<const char*>(tova_std_vhandle_lock(text)), size_t(TString_Length(text)));
        tova_std_vhandle_unlock(text);
        tova_std_vhandle_free(text);
        return taken;
    }
    static std::string Written(TPageOutline* outline, tova_pix item, uint32_t flags)
    {
        TString text = tova_vhandle_nil;
        return TPageOutline_WriteHTML(outline, item, tova_pix_nil, flags, &text) == TOVA_E_OK ? Take(text) : "?";
    }
    // The page after the viewer window showed the content: its head, and
    // each child of its body as "[name attributes]" and what it holds (the
    // attributes as the outline's dump writes them).
    std::string Shown()
    {
        // Each way of failing returns a text of its own, so a failed comparison tells how far the
        // page came. Many tests call this only to have the page made and then read the parts
        // themselves.
        if (!TBrowser_ShowViewerWindow(&fBrowser, fViewer, fContent))
            return "not shown";
        (void)RunBrowser();
        TBrowserPageParts* parts = TBrowserPane_PageParts(&fViewer->fRootPane);
        TNetDoc* doc = parts ? parts->fNetDocs.fCurrent : nullptr;
        if (!doc)
            return "no page";
        // The state is kept before the structure is examined, so a test can read it even when the
        // page is not of the expected form.
        fState = TNetDoc_State(doc);
        TPageOutline* outline = &doc->fOutline;
        const tova_pix head = TPageOutline_HeadElement(outline);
        const tova_pix body = TPageOutline_BodyElement(outline);
        // The body must be the last child of its parent, as the page is to hold nothing after it.
        if (!head || !body || TTree_Next(&outline->fTree, body))
            return "not html > head, body";
        // The attributes follow the name with no space between, because the dump supplies none in
        // front. The expected texts therefore begin with "bodymarginheight" and
        // "ViewerUserVwrContentIdx", which is not a slip in the tests.
        std::string shown = Written(outline, head, TOVA_OUTLINEWRITE_OUTER) + "<body" +
                            Take(TPageOutline_AttributesText(outline, TPageOutline_AttrListPix(outline, body))) + ">";
        for (tova_pix at = TTree_FirstChild(&outline->fTree, body); at; at = TTree_Next(&outline->fTree, at)) {
            // An item whose token has no name leaves this text empty and shows only its attributes
            // within the brackets.
            const char* name = "";
            int32_t length = 0;
            (void)HTMLElement_TokenName(TPageOutline_HTMLToken(outline, at), &name, &length);
            shown += "[" + std::string(name, size_t(length)) +
                     Take(TPageOutline_AttributesText(outline, TPageOutline_AttrListPix(outline, at))) + "]" +
                     Written(outline, at, 0);
        }
        return shown;
    }
    // The outline's items that no walk from its root reaches (the tree's
    // own records among them): items of the items' own documents left
    // behind would add to them.
    int32_t Loose()
    {
        // The answer -1 means that there is no page, which cannot be mistaken for a count.
        TBrowserPageParts* parts = TBrowserPane_PageParts(&fViewer->fRootPane);
        if (!parts || !parts->fNetDocs.fCurrent)
            return -1;
        TPageOutline* outline = &parts->fNetDocs.fCurrent->fOutline;
        TTree* tree = &outline->fTree;
        int32_t reachable = 0;
        // Walks the tree with a stack of its own instead of recursion and counts each item taken
        // off. The order of the visit does not matter for the count.
        std::vector<tova_pix> stack{TTree_Root(tree)};
        while (!stack.empty()) {
            const tova_pix at = stack.back();
            stack.pop_back();
            ++reachable;
            const int32_t type = TPageOutline_ItemTypeID(outline, at);
            // The attribute lists of an element hang outside the tree of children, each one the
            // first child of the list before. They are followed and counted here, or they would
            // pass for left-behind items.
            if (type == TOVA_OUTLINE_TYPEID_ELEMENT || type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT)
                for (tova_pix list = TPageOutline_AttrListPix(outline, at); list; list = TTree_FirstChild(tree, list))
                    ++reachable;
            for (tova_pix child = TTree_FirstChild(tree, at); child; child = TTree_Next(tree, child))
                stack.push_back(child);
        }
        // The difference also holds the tree's own records and so need not be 0 on a clean page.
        // It means something only in comparison with another page made the same way.
        return tree->fBag.fItems - reachable;
    }
    // Made in SetUp and closed in TearDown, after the viewer window is gone.
    TViewerContent* fContent = nullptr;
    TBrowserWindow* fViewer = nullptr;
    // The document's state as Shown last found it, and 0 until a page has been made.
    uint32_t fState = 0;
};

// First a page of one item is shown to learn how many items lie outside the tree in the plain
// case. Then four items of different kinds are shown in the same window, and the count must not
// have grown.
TEST_F(WinViewerPageTest, TextItemsBecomeContainersOfOnePage)
{
    // What a page of one item holds outside its tree, to compare with.
    TViewerContent* one = ViewerContent_New(&fBrowser.fViewerContentClass);
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(TViewerContent_AddData(one, "about:one", 9, TOVA_MIMEID_TEXT_HTML, "<p>1", 4, 0), 0);
    ASSERT_TRUE(TViewerContent_AppendTextItem(one, 0, TOVA_CHARSET_UTF_8));
    ASSERT_TRUE(TBrowser_ShowViewerWindow(&fBrowser, fViewer, one));
    (void)RunBrowser();
    // The count is taken while this page is still the current one, since the content is closed
    // right after and the next page replaces it.
    const int32_t loose_of_one = Loose();
    TViewerContent_Close(one);
    ASSERT_GE(loose_of_one, 0);

    Item("about:mail", TOVA_MIMEID_TEXT_HTML,
         "<html><head><title>Mail</title><style>p{color:red}</style></head>"
         "<body bgcolor=\"#0000ff\"><p>Hello</p></body></html>",
         0x40);
    // The text recognisers are the operator package's: a browser without it links no number.
    Item("about:note", TOVA_MIMEID_TEXT_PLAIN, "call 0312345678", 0);
    Item("about:sys", TOVA_MIMEID_TEXT_HTML, "<title>Not this</title><b>sys</b>", 0x1);
    // A document of frames has no body: its container stays empty.
    Item("about:frames", TOVA_MIMEID_TEXT_HTML, "<frameset cols=\"*\"><frame src=\"about:f\"></frameset>", 0);
    // The title of the first item becomes the page's, while its style sheet and the title of the
    // third item are left out. The first body's colour moves to its container, plain text is
    // wrapped in a pre element, and the system's item has a container attribute of another name.
    // The numbers are the items' indices, 0 to 3.
    EXPECT_EQ(Shown(), "<head><title>Mail</title></head><bodymarginheight = \"0\" marginwidth = \"0\" >"
                       "[ViewerUserVwrContentIdx = \"0\" bgcolor = \"#0000ff\" ]<p>Hello</p>"
                       "[ViewerUserVwrContentIdx = \"1\" ]<pre>call 0312345678</pre>"
                       "[ViewerSystemVwrContentIdx = \"2\" ]<b>sys</b>[ViewerUserVwrContentIdx = \"3\" ]");
    EXPECT_EQ(fState, uint32_t(TOVA_NETDOC_STATE_DONE));
    EXPECT_TRUE(fViewer->fRootPane.fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_STREQ(TBrowser_WindowRootPaneTitle(&fBrowser, fViewer), "Mail");
    EXPECT_EQ(Loose(), loose_of_one) << "nothing of the items' own documents is left";
}

// The page of a viewer's message is a part of its multi-part content: the
// layout class hears once it is formatted, and only once.
TEST_F(WinViewerPageTest, TheLayoutClassHearsOnceTheMessagesPageIsFormatted)
{
    // The variable is static because a lambda without captures is needed for the class's plain
    // function pointer. It is set to 0 separately, so that a repeated run in the same process
    // starts afresh.
    static int told = 0;
    told = 0;
    TBrowserPageClasses* classes = fBrowser.fPageClasses;
    ASSERT_NE(classes, nullptr);
    // The whole layout class is copied before one of its procedures is replaced, and the copy is
    // written back at the end of the test.
    const TPageLayoutClass was = classes->fLayoutClass;
    classes->fLayoutClass.fPartFormattedProc = [](TPageLayout*) { ++told; };
    Item("about:mail", TOVA_MIMEID_TEXT_HTML, "<p>Hello</p>", 0);
    ASSERT_TRUE(TBrowser_ShowViewerWindow(&fBrowser, fViewer, fContent));
    (void)RunBrowser();
    TPageLayout* layout = TBrowserPane_PageLayout(&fViewer->fRootPane);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(told, 1);
    // One more step on the finished layout answers 1 again, but must not call the procedure a
    // second time, so the count stays at 1.
    EXPECT_EQ(TPageLayout_Step(layout), 1);
    EXPECT_EQ(told, 1);
    classes->fLayoutClass = was;
}

// The second item holds picture data and cannot be parsed as text. The page keeps the first
// paragraph, the third item is never reached, and the document ends in the failed state, although
// its head and body can still be read.
TEST_F(WinViewerPageTest, AnItemOfNoTextTypeEndsThePageWithTheItemsBefore)
{
    Item("about:first", TOVA_MIMEID_TEXT_HTML, "<p>1", 0);
    Item("about:picture", 14, "GIF89a", 0);
    Item("about:never", TOVA_MIMEID_TEXT_HTML, "<p>3", 0);
    EXPECT_EQ(Shown(), "<head></head><bodymarginheight = \"0\" marginwidth = \"0\" >[ViewerUserVwrContentIdx = \"0\" ]<p>1</p>");
    EXPECT_EQ(fState, uint32_t(TOVA_NETDOC_STATE_FAILED));
}

// Each item is a block in its own font-size level (0 counting as 4, the
// medium step -5) under its body's picture; the canvas below the last item
// takes its background.
TEST_F(WinViewerPageTest, ItemsAreBlocksInTheirFontLevelsOverTheLastItemsColour)
{
    // The expected size is the level less 9: level 4 gives -5, level 1 gives -8 and level 7 gives
    // -2. Level 0 is treated as 4 and so gives -5 as well.
    const struct {
        int32_t level;
        int32_t size;
    } rows[] = {{0, -5}, {4, -5}, {1, -8}, {7, -2}};
    for (int32_t i = 0; i < 4; ++i) {
        const std::string url = "about:item" + std::to_string(i);
        Item(url.c_str(), TOVA_MIMEID_TEXT_HTML,
             i == 3 ? "<body bgcolor=blue text=white background=\"clipa-image:face.bmp\">last" : "<span>text</span>", 0);
        // For level 0 no size is set at all, so the first row tests an item left at its default.
        if (rows[i].level > 0)
            TViewerContent_SetFontSize(fContent, i, rows[i].level);
    }
    (void)Shown();
    TBrowserPageParts* parts = TBrowserPane_PageParts(&fViewer->fRootPane);
    ASSERT_NE(parts, nullptr);
    // Only the last item names a background, and blue comes out as 0x0000FF, with red in the
    // highest of the three bytes.
    EXPECT_EQ(parts->fLayout.fCanvasColor, 0x0000FFu) << "the last item's background";
    TPageOutline* outline = &parts->fNetDocs.fCurrent->fOutline;
    tova_pix item = TTree_FirstChild(&outline->fTree, TPageOutline_BodyElement(outline));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        ASSERT_NE(item, tova_pix_nil);
        // The question is asked for the first thing inside the container, not for the container
        // itself. The expected index is the row's position in the table, found by subtracting
        // pointers.
        EXPECT_EQ(TPageMaker_ViewerItemIndex(&parts->fPageMaker, TTree_FirstChild(&outline->fTree, item)),
                  int32_t(&row - rows)) << "the index of what an item holds";
        const tova_pix box = THTMLPageMaker_LayoutItemOf(&parts->fPageMaker, item);
        ASSERT_NE(box, tova_pix_nil);
        // The style is read from the layout box made for the container. The reader is opened on
        // that style and closed again in each round.
        const TElementStyleRef style = TPageEditor_Read(&parts->fLayout.fEditor, box, &TEditorElement::fComputedStyle);
        TStyleReader reader;
        TStyleReader_Open(&reader, &style, parts->fPageMaker.fStore);
        EXPECT_EQ(TStyleReader_Display(&reader), TOVA_STYLE_ENUM_BLOCK);
        EXPECT_EQ(TStyleReader_Clear(&reader), TOVA_STYLE_ENUM_BOTH);
        TFixedString family = tova_handle_nil;
        TStyleFontKey key{};
        int32_t fraction = 0;
        TStyleReader_Font(&reader, &family, &key, &fraction);
        const TFixedString image = TStyleReader_BackgroundImage(&reader);
        TStyleReader_Close(&reader);
        EXPECT_EQ(key.fSize, row.size);
        // Level 7 is the row of the fourth item, the only one whose body names a picture. The
        // length 20 is that of the whole text with its scheme. The other three items must have no
        // picture at all.
        if (row.level == 7)
            EXPECT_TRUE(image && TFixedString_IsEqualSS(image, "clipa-image:face.bmp", 20)) << "the body's picture";
        else
            EXPECT_FALSE(image);
        item = TTree_Next(&outline->fTree, item);
    }
    // The page's body belongs to no item, which the index -1 says.
    EXPECT_EQ(TPageMaker_ViewerItemIndex(&parts->fPageMaker, TPageOutline_BodyElement(outline)), -1);
}

// A table in an item starts with the item's text colour, also where the
// page's mode has tables start their text afresh.
TEST_F(WinViewerPageTest, AnItemsTableTakesTheItemsTextColour)
{
    // The first item has another colour, green, so a table that took its colour from the wrong
    // item would be noticed.
    Item("about:first", TOVA_MIMEID_TEXT_HTML, "<body text=\"#00ff00\">first", 0);
    // One table stands directly in the item and the other within a div, whose end tags are missing
    // on purpose. Both must start with the item's red.
    Item("about:second", TOVA_MIMEID_TEXT_HTML,
         "<body text=\"#ff0000\"><table><tr><td>cell</td></tr></table><div><table><tr><td>deep", 0);
    (void)Shown();
    TBrowserPageParts* parts = TBrowserPane_PageParts(&fViewer->fRootPane);
    ASSERT_NE(parts, nullptr);
    TPageOutline* outline = &parts->fNetDocs.fCurrent->fOutline;
    TTree* tree = &outline->fTree;
    const tova_pix second = TTree_Next(tree, TTree_FirstChild(tree, TPageOutline_BodyElement(outline)));
    ASSERT_NE(second, tova_pix_nil);
    std::vector<uint32_t> colours;
    std::vector<tova_pix> tables;
    // A std::function is used because the lambda has to call itself. A table is noted before its
    // children are visited, so the tables come in document order.
    const std::function<void(tova_pix)> walk = [&](tova_pix at) {
        for (tova_pix child = TTree_FirstChild(tree, at); child; child = TTree_Next(tree, child)) {
            if (TPageOutline_HTMLToken(outline, child) == TOVA_HTML_TAG_TABLE)
                tables.push_back(child);
            walk(child);
        }
    };
    walk(second);
    for (const tova_pix at : tables) {
        {
            const tova_pix box = THTMLPageMaker_LayoutItemOf(&parts->fPageMaker, at);
            ASSERT_NE(box, tova_pix_nil);
            const TElementStyleRef style =
                TPageEditor_Read(&parts->fLayout.fEditor, box, &TEditorElement::fComputedStyle);
            TStyleReader reader;
            TStyleReader_Open(&reader, &style, parts->fPageMaker.fStore);
            colours.push_back(TStyleReader_Color(&reader));
            TStyleReader_Close(&reader);
        }
    }
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFF0000u, 0xFF0000u}));
}

// The window finds where each item's block lies on the page, the first at
// its top (the body has no margins).
TEST_F(WinViewerPageTest, TheWindowFindsEachItemsPlaceOnThePage)
{
    // The value starts at -1 so that the 0 after a refused call is seen to have been written by
    // the function. The caller thus gets a defined place even when the answer is false.
    int32_t y = -1;
    EXPECT_FALSE(TViewerWindow_GetViewerContentY(fViewer, 0, &y)) << "no page yet";
    EXPECT_EQ(y, 0);
    Item("about:one", TOVA_MIMEID_TEXT_HTML, "one<p>more</p>", 0);
    // The middle item is a system one and is counted like the others, so the indices 0 to 2 match
    // the order in which the items were added.
    Item("about:two", TOVA_MIMEID_TEXT_PLAIN, "two", 0x1);
    Item("about:three", TOVA_MIMEID_TEXT_HTML, "three", 0);
    (void)Shown();
    int32_t ys[3] = {-1, -1, -1};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(TViewerWindow_GetViewerContentY(fViewer, i, &ys[i])) << i;
    // The first block lies at 0, and each later one strictly below the one before. The exact
    // heights are left open, as they depend on the fonts.
    EXPECT_EQ(ys[0], 0);
    EXPECT_LT(ys[0], ys[1]);
    EXPECT_LT(ys[1], ys[2]);
    y = -1;
    EXPECT_FALSE(TViewerWindow_GetViewerContentY(fViewer, 3, &y)) << "no such item";
    EXPECT_EQ(y, 0);
}

// An item's link colour colours the page's links from that item on.
TEST_F(WinViewerPageTest, AnItemsLinkColourColoursItsLinks)
{
    Item("about:plain", TOVA_MIMEID_TEXT_HTML, "<a href=\"about:x\">before</a>", 0);
    Item("about:coloured", TOVA_MIMEID_TEXT_HTML, "<body link=\"#ff0000\"><a href=\"about:y\">red</a>", 0);
    (void)Shown();
    TBrowserPageParts* parts = TBrowserPane_PageParts(&fViewer->fRootPane);
    ASSERT_NE(parts, nullptr);
    TPageOutline* outline = &parts->fNetDocs.fCurrent->fOutline;
    const tova_pix first = TTree_FirstChild(&outline->fTree, TPageOutline_BodyElement(outline));
    const tova_pix second = TTree_Next(&outline->fTree, first);
    ASSERT_TRUE(first && second);
    // Finds the colour of an item's link through its layout box. It takes the first child of the
    // container for the link, which holds here because both items begin with one.
    auto color = [&](tova_pix item) {
        const tova_pix link = TTree_FirstChild(&outline->fTree, item);
        const tova_pix box = THTMLPageMaker_LayoutItemOf(&parts->fPageMaker, link);
        const TElementStyleRef style = TPageEditor_Read(&parts->fLayout.fEditor, box, &TEditorElement::fComputedStyle);
        TStyleReader reader;
        TStyleReader_Open(&reader, &style, parts->fPageMaker.fStore);
        const uint32_t rgb = TStyleReader_Color(&reader);
        TStyleReader_Close(&reader);
        return rgb;
    };
    // For the first item the test asks only that the colour is not red, since the page's usual
    // link colour is not its concern. The colour of the second item must not reach back to it.
    EXPECT_NE(color(first), 0xFF0000u);
    EXPECT_EQ(color(second), 0xFF0000u);
}

// The links of an item that holds the focus off take none; the items
// around it keep theirs.
TEST_F(WinViewerPageTest, AnItemCanHoldTheFocusOffItsLinks)
{
    Item("about:a", TOVA_MIMEID_TEXT_HTML, "<a href=\"about:x\">x</a>", 0);
    Item("about:b", TOVA_MIMEID_TEXT_HTML, "<a href=\"about:y\">y</a>", TOVA_VIEWERITEM_NO_FOCUS);
    Item("about:c", TOVA_MIMEID_TEXT_HTML, "<a href=\"about:z\">z</a>", 0);
    (void)Shown();
    TBrowserPageParts* parts = TBrowserPane_PageParts(&fViewer->fRootPane);
    ASSERT_NE(parts, nullptr);
    TPageOutline* outline = &parts->fNetDocs.fCurrent->fOutline;
    std::vector<bool> focusable;
    for (tova_pix item = TTree_FirstChild(&outline->fTree, TPageOutline_BodyElement(outline)); item;
         item = TTree_Next(&outline->fTree, item)) {
        // Takes the first child of each container, which is the link in all three items, and
        // follows its layout box to the event target in the depot.
        const tova_pix box = THTMLPageMaker_LayoutItemOf(&parts->fPageMaker, TTree_FirstChild(&outline->fTree, item));
        const tova_pix target = TPageEditor_Read(&parts->fLayout.fEditor, box, &TEditorElement::fEventTarget);
        // The link that may not take the focus still has an event target. What differs is a flag
        // on it, so a nil target would be an error here for every item.
        ASSERT_NE(target, tova_pix_nil);
        focusable.push_back(!(TPageDepot_ReadEventTarget(&parts->fDepot, target).fFlag & TOVA_EVENTTARGET_NOTFOCUSABLE));
    }
    EXPECT_EQ(focusable, (std::vector<bool>{true, false, true}));
}

// Pictures come from the viewer's own items: one made of an item's data,
// shared by the pictures of its URL; one without content for an item whose
// data is not there or a URL the viewer does not hold.
TEST_F(WinViewerPageTest, PicturesComeFromTheViewersItems)
{
    Item("about:page", TOVA_MIMEID_TEXT_HTML,
         "<img src=\" about:pic \"><img src=\"about:pic\"><img src=\"about:gone\"><img src=\"about:elsewhere\">"
         "<img src=\"about:hidden\">",
         0);
    // Only the system's own items show the pictures without URLs of their own.
    Item("about:system", TOVA_MIMEID_TEXT_HTML,
         "<img src=\"about:pic\"><img src=\"about:hidden\"><img src=\"about:kept\">", 0x1);
    // The pictures are added after the two texts, so the texts keep the indices 0 and 1.
    AddPictures();
    (void)Shown();
    TBrowserPageParts* parts = TBrowserPane_PageParts(&fViewer->fRootPane);
    ASSERT_NE(parts, nullptr);
    TPageDepot* depot = &parts->fDepot;
    TPageOutline* outline = &parts->fNetDocs.fCurrent->fOutline;
    // Gathers one entry for each image in document order. Entries 0 to 4 are the page item's: pic
    // with spaces, pic, gone, elsewhere and hidden. Entries 5 to 7 are the system item's: pic,
    // hidden and kept. The checks below use these positions.
    std::vector<tova_pix> inclusions;
    for (tova_pix item = TTree_FirstChild(&outline->fTree, TPageOutline_BodyElement(outline)); item;
         item = TTree_Next(&outline->fTree, item))
        for (tova_pix img = TTree_FirstChild(&outline->fTree, item); img; img = TTree_Next(&outline->fTree, img)) {
            // Each image element holds a use of a picture, and the parent of that use in the
            // depot's tree is the picture itself. Two images that share a picture therefore have
            // different uses with the same parent.
            const auto use =
                tova_pix(THTMLPageMaker_ElementWord(&parts->fPageMaker, img, TOVA_HTML_WORD(uImageElement.fImageUse)));
            ASSERT_NE(use, tova_pix_nil);
            inclusions.push_back(TTree_Parent(&depot->fTree, use));
        }
    ASSERT_EQ(inclusions.size(), 8u);
    // A retained picture is not one the user may pick from the page.
    EXPECT_TRUE(TPageDepot_ImagePart(depot, inclusions[7]).fFlag & TOVA_IMAGEINC_NOTSELECTABLE);
    EXPECT_FALSE(TPageDepot_ImagePart(depot, inclusions[0]).fFlag & TOVA_IMAGEINC_NOTSELECTABLE);
    EXPECT_EQ(inclusions[0], inclusions[1]) << "one picture of the URL, its white space aside";
    EXPECT_EQ(inclusions[5], inclusions[0]) << "a system item's picture of the same data";
    EXPECT_NE(TPageDepot_InclusionContent(depot, inclusions[6]), nullptr);
    const TPageInclusionImagePart picture = TPageDepot_ImagePart(depot, inclusions[0]);
    EXPECT_NE(TPageDepot_InclusionContent(depot, inclusions[0]), nullptr);
    // The size is that of the GIF made in AddPictures, 20 by 10, and proves that the item's data
    // was really decoded.
    EXPECT_EQ(picture.fNaturalWidth, 20);
    EXPECT_EQ(picture.fNaturalHeight, 10);
    const struct {
        tova_pix inclusion;
        uint32_t flags;
    } rows[] = {{inclusions[2], TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_NOSOURCE},
                {inclusions[3], TOVA_IMAGEINC_FAILED},
                {inclusions[4], TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_NOSOURCE}};
    for (const auto& row : rows) {
        EXPECT_EQ(TPageDepot_InclusionContent(depot, row.inclusion), nullptr);
        EXPECT_EQ(TPageDepot_ImagePart(depot, row.inclusion).fFlag & (TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_NOSOURCE),
                  row.flags);
    }
    // Asked outside any item: a URL of no item is not found, an item that
    // cannot give its picture here is invalid.
    const struct {
        const char* url;
        int32_t answer;
    } asked[] = {{"about:elsewhere", TOVA_E_NOTFOUND}, {"about:gone", TOVA_E_INVAL}, {"about:hidden", TOVA_E_INVAL}};
    for (const auto& ask : asked) {
        const TURLString url = FixedString_NewCS(ask.url);
        ASSERT_NE(url, tova_handle_nil);
        // The result starts as nil and must still be nil after the refusal, so a caller never gets
        // half a picture.
        tova_pix made = tova_pix_nil;
        EXPECT_EQ(ViewerContentPageMaker_ItemInclusion(&parts->fPageMaker, url, &made), ask.answer) << ask.url;
        EXPECT_EQ(made, tova_pix_nil);
        (void)TFixedString_Delete(url);
    }
}

// A viewer that loads in the browser's way has its pictures requested as
// any page's, not made of its items.
TEST_F(WinViewerPageTest, AViewerLoadingInTheBrowsersWayRequestsItsPictures)
{
    // The flag has to be set before the content is shown, since the page is made with the viewer's
    // way of loading as it is then.
    reinterpret_cast<TViewerWindow*>(fViewer)->fViewerFlag = 0x1;
    Item("about:page", TOVA_MIMEID_TEXT_HTML, "<img src=\"about:pic\">", 0);
    const Bytes gif = Gif(20, 10, 1, -1);
    ASSERT_GE(TViewerContent_AddData(fContent, "about:pic", 9, 14, gif.data(), int32_t(gif.size()), 0), 0);
    (void)Shown();
    TBrowserPageParts* parts = TBrowserPane_PageParts(&fViewer->fRootPane);
    ASSERT_NE(parts, nullptr);
    TPageOutline* outline = &parts->fNetDocs.fCurrent->fOutline;
    // The image is the first child of the first container, as the page has one item with nothing
    // else in it.
    const tova_pix img = TTree_FirstChild(&outline->fTree, TTree_FirstChild(&outline->fTree, TPageOutline_BodyElement(outline)));
    const auto use = tova_pix(THTMLPageMaker_ElementWord(&parts->fPageMaker, img, TOVA_HTML_WORD(uImageElement.fImageUse)));
    ASSERT_NE(use, tova_pix_nil);
    const tova_pix inclusion = TTree_Parent(&parts->fDepot.fTree, use);
    // The viewer holds data for this very URL, yet the picture has no content, so the item was not
    // used.
    EXPECT_EQ(TPageDepot_InclusionContent(&parts->fDepot, inclusion), nullptr) << "not made of the item";
}

// A viewer window closed while an item is being parsed takes the item's
// parser and content with it (the tank's check finds nothing left).
TEST_F(WinViewerPageTest, ClosingTheViewerMidItemLeavesNothing)
{
    // With no time slice the parser gives way as early as it can, and 400 paragraphs make the item
    // long. Together they let the loop below stop while the item is only partly read.
    fBrowser.fPageClasses->fTimeSlice = 0;
    std::string long_item;
    for (int32_t i = 0; i < 400; ++i)
        long_item += "<p>paragraph " + std::to_string(i) + "</p>";
    Item("about:long", TOVA_MIMEID_TEXT_HTML, long_item.c_str(), 0);
    Item("about:next", TOVA_MIMEID_TEXT_PLAIN, "next", 0);
    ASSERT_TRUE(TBrowser_ShowViewerWindow(&fBrowser, fViewer, fContent));
    const TViewerContentParser* parser = nullptr;
    // The browser is stepped by hand, since RunBrowser would go on until the page is finished. The
    // loop ends as soon as an inner parser is at work, and after 50 rounds at the latest.
    for (int32_t step = 0; step < 50 && !(parser && parser->fSubClass); ++step) {
        (void)TBrowser_AllProgress(&fBrowser);
        (void)AnswerEveryCommand(&fBrowser, [](TBrowserCommand*) {});
        TBrowserPageParts* parts = TBrowserPane_PageParts(&fViewer->fRootPane);
        if (parts && parts->fNetDocs.fCurrent)
            parser = reinterpret_cast<const TViewerContentParser*>(TNetDoc_Parser(parts->fNetDocs.fCurrent));
    }
    ASSERT_NE(parser, nullptr);
    // The inner parser exists and no item is finished, so the window that TearDown deletes is
    // really in the middle of the first item.
    EXPECT_NE(parser->fSubClass, nullptr) << "inside the first item";
    EXPECT_EQ(parser->fFinished, 0);
}

// What a deferred set-location asks of the host: the command's value, the
// URL, the target, the method, the form data, whether the pane deferred a
// load of its own, whether the page's item is a system one.
struct HostLoad {
    // It is 0 for a chosen link or a location that was set, and 1 for a form that was sent.
    int32_t fValue;
    std::string fURL;
    std::string fTarget;
    int32_t fMethod;
    std::string fData;
    int32_t fOwnLoad;
    int32_t fSystem;
    // Compares field by field, which lets whole lists of loads be checked with one EXPECT_EQ.
    bool operator==(const HostLoad&) const = default;
};

// Found by gtest through its name and argument type, so that a failed comparison prints the fields
// instead of raw bytes.
void PrintTo(const HostLoad& load, std::ostream* out)
{
    *out << "{" << load.fValue << ", " << load.fURL << ", " << load.fTarget << ", " << load.fMethod << ", "
         << load.fData << ", " << load.fOwnLoad << ", " << load.fSystem << "}";
}

// No string and an empty one both give an empty text, so a link without a target is expected with
// "".
std::string FixedText(TFixedString text)
{
    if (!text)
        return "";
    const TURLStringText shown(text);
    return std::string(shown.Text(), size_t(shown.Length()));
}

HostLoad HostLoadOf(const TBrowserCommand* command)
{
    std::string data;
    // Links carry no form data and leave the text empty. For a form the data is written into a new
    // block, which is copied under its lock and freed here.
    if (TPostData* post = command->u.fNotice.fPost) {
        tova_vhandle block = tova_vhandle_nil;
        int32_t length = 0;
        if (TPostData_MakeData(post, &block, &length) == TOVA_E_OK && block) {
            data.assign(static_cast<const char*>(tova_std_vhandle_lock(block)), size_t(length));
            tova_std_vhandle_unlock(block);
            tova_std_vhandle_free(block);
        }
    }
    // The values are given in the order of the struct's fields. The method, the pane's own load
    // and the system item are the first, second and third of the command's words.
    return {command->fValue,         FixedText(command->fURL),     FixedText(command->fURL2),
            command->u.fNotice.fWords[0], data, command->u.fNotice.fWords[1], command->u.fNotice.fWords[2]};
}

class WinViewerHostTest : public WinViewerPageTest {
protected:
    // Steps the browser, answering every command, and keeps what the
    // commands of the code asked.
    void Run(int32_t code)
    {
        // The number of rounds is fixed and does not depend on the browser coming to rest.
        // Commands of other codes are answered too, so that the page can go on, but they are not
        // kept.
        for (int32_t step = 0; step < 40; ++step) {
            (void)TBrowser_AllProgress(&fBrowser);
            (void)AnswerEveryCommand(&fBrowser, [&](TBrowserCommand* command) {
                if (command->fType != code)
                    return;
                // Every command of the code asked for must come from the viewer's root pane. The
                // checks on the kept lists rely on this and do not repeat it.
                EXPECT_EQ(command->fPane, &fViewer->fRootPane);
                if (code == TOVA_BROWSER_CMD_SETLOCATION)
                    fLoads.push_back(HostLoadOf(command));
                else
                    fAsked.push_back({FixedText(command->fURL), command->fNoticeObject});
            });
        }
    }
    // The page's focus targets in their order.
    std::vector<TPageFocusTarget*> Targets()
    {
        std::vector<TPageFocusTarget*> targets;
        // Follows the links to the next target from the head of the list. The limit of 20 ends the
        // walk if the targets should form a ring.
        for (TPageFocusTarget* at = TPageDepot_FocusState(&fViewer->fRootPane)->fHead[TOVA_EVT_NEXT];
             at && targets.size() < 20; at = at->fNeighbor[TOVA_EVT_NEXT])
            targets.push_back(at);
        return targets;
    }
    // Both lists grow over several calls of Run and are not cleared between them, so a test
    // compares all that was asked since its start.
    std::vector<HostLoad> fLoads;
    std::vector<std::pair<std::string, void*>> fAsked;
};

// A chosen link of a viewer's page goes to the host to load (a deferred
// set-location of value 0 with its target and the kind of item it is in)
// and the page stays, as it does for every other load (which the pane
// defers itself); one that reaches the viewer's page maker is turned down.
TEST_F(WinViewerHostTest, AChosenLinkGoesToTheHostAndThePageStays)
{
    Item("about:page", TOVA_MIMEID_TEXT_HTML, "<a href=\"about:next\" target=\"side\">next</a>", 0);
    Item("about:sys", TOVA_MIMEID_TEXT_HTML, "<a href=\"about:home\">home</a>", 0x1);
    (void)Shown();
    TBrowserPane* pane = &fViewer->fRootPane;
    TContent* shown = pane->fPageContent;
    ASSERT_NE(shown, nullptr);
    const std::vector<TPageFocusTarget*> links = Targets();
    ASSERT_EQ(links.size(), 2u);
    // After each change of focus the browser is run until it rests, so the activation that follows
    // acts on a settled focus. The commands answered there are not kept, and only those after the
    // activation are collected.
    for (TPageFocusTarget* link : links) {
        (void)TBrowserWindow_ChangeFocus(fViewer, pane, link, 0, 0, 0);
        (void)RunBrowser();
        EXPECT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fViewer), 1);
        Run(TOVA_BROWSER_CMD_SETLOCATION);
    }
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fViewer, "about:blank", nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    Run(TOVA_BROWSER_CMD_SETLOCATION);
    const int32_t get = TOVA_CONTENT_METHOD_GET;
    // The three loads come in order. The first link has its target and the user item's 0, the
    // second is in a system item and has 1 in the last place. The location that was set has no
    // method and is marked as the pane's own load.
    EXPECT_EQ(fLoads, (std::vector<HostLoad>{{0, "about:next", "side", get, "", 0, 0},
                                             {0, "about:home", "", get, "", 0, 1},
                                             {0, "about:blank", "", 0, "", 1, 0}}));
    // The same content is still shown and none is waiting, so the viewer's page was neither
    // replaced nor about to be.
    EXPECT_EQ(pane->fPageContent, shown);
    EXPECT_EQ(pane->fNextContent, nullptr);

    // The value starts as true so that the refusal is seen to have set it to false, in addition to
    // the error returned.
    tova_bool approved = tova_true;
    EXPECT_EQ(TPageMaker_VetLoad(pane->fPageMaker, nullptr, pane, nullptr, nullptr, &approved), TOVA_E_INVAL);
    EXPECT_FALSE(approved);
}

// A form sent by its submit button goes to the host with its resolved
// action, method, data and target (value 1); the page sends nothing. (The
// items are read as Shift_JIS, the page's own set here: these tests have no
// converter from it to UTF-8.)
TEST_F(WinViewerHostTest, ASentFormGoesToTheHostWithItsData)
{
    Item("http://mail.example/inbox", TOVA_MIMEID_TEXT_HTML,
         "<form action=\"http://mail.example/send#top\" method=\"post\"><input type=\"hidden\" name=\"q\" value=\"a b\">"
         "<input type=\"submit\" name=\"s\" value=\"go\"></form>",
         0, TOVA_CHARSET_SHIFT_JIS);
    Item("http://mail.example/sys", TOVA_MIMEID_TEXT_HTML,
         "<form action=\"http://find.example/?old\" target=\"t\"><input type=\"hidden\" name=\"k\" value=\"x\">"
         "<input type=\"submit\"></form>",
         0x1, TOVA_CHARSET_SHIFT_JIS);
    (void)Shown();
    TBrowserPane* pane = &fViewer->fRootPane;
    TContent* shown = pane->fPageContent;
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    ASSERT_NE(depot, nullptr);
    ASSERT_NE(depot->fFormRoot, tova_pix_nil);
    int32_t sent = 0;
    TTree* tree = &depot->fTree;
    // Goes through the forms of both items and their inputs in the depot's tree, and clicks each
    // submit button found. Each click is followed by a run, so the loads are kept in the order of
    // the forms.
    for (tova_pix form = TTree_FirstChild(tree, depot->fFormRoot); form; form = TTree_Next(tree, form))
        for (tova_pix input = TTree_FirstChild(tree, form); input; input = TTree_Next(tree, input))
            if (TPageDepot_ReadInput(depot, input).fInputType == TOVA_PAGEINPUT_SUBMIT) {
                TPageDepot_ClickInput(depot, input);
                Run(TOVA_BROWSER_CMD_SETLOCATION);
                ++sent;
            }
    EXPECT_EQ(sent, 2);
    // In the first form the space of "a b" becomes a plus sign, and the button adds its own name
    // and value. The button of the second has no name and adds nothing, so only "k=x" is left. Its
    // data stays apart from the URL, which keeps the old query.
    EXPECT_EQ(fLoads, (std::vector<HostLoad>{
                          {1, "http://mail.example/send#top", "", TOVA_CONTENT_METHOD_POST, "q=a+b&s=go", 0, 0},
                          {1, "http://find.example/?old", "t", TOVA_CONTENT_METHOD_GET, "k=x", 0, 1}}));
    EXPECT_EQ(pane->fPageContent, shown);
    EXPECT_EQ(pane->fNextContent, nullptr);
}

// A picture the viewer content cannot give is asked of the host (code 35,
// the viewer window as its value), once for each picture left empty.
TEST_F(WinViewerHostTest, PicturesTheViewerLacksAreAskedOfTheHost)
{
    Item("about:page", TOVA_MIMEID_TEXT_HTML,
         "<img src=\"about:pic\"><img src=\"about:gone\"><img src=\"about:elsewhere\"><img src=\"about:hidden\">", 0);
    AddPictures();
    // The content is shown directly and not through Shown, because the requests are posted while
    // the page is being made. Shown would answer them without keeping them.
    ASSERT_TRUE(TBrowser_ShowViewerWindow(&fBrowser, fViewer, fContent));
    Run(TOVA_BROWSER_CMD_VIEWERLINK);
    using Asked = std::vector<std::pair<std::string, void*>>;
    // The picture that the viewer can give is not asked for. The other three are asked for in page
    // order, each with the viewer window as its object.
    EXPECT_EQ(fAsked, (Asked{{"about:gone", fViewer}, {"about:elsewhere", fViewer}, {"about:hidden", fViewer}}));
    EXPECT_FALSE(TBrowser_PostViewerDataRequest(&fBrowser, &fViewer->fRootPane, tova_handle_nil));
    // A pane of another window has no viewer to name.
    const TURLString url = FixedString_NewCS("about:pic");
    // The request is posted even though the pane is in an ordinary window, but its object is then
    // nullptr, which the check at the end confirms.
    ASSERT_TRUE(TBrowser_PostViewerDataRequest(&fBrowser, &fWindow->fRootPane, url));
    (void)TFixedString_Delete(url);
    std::vector<void*> viewers;
    (void)AnswerEveryCommand(&fBrowser, [&](TBrowserCommand* command) {
        if (command->fType == TOVA_BROWSER_CMD_VIEWERLINK)
            viewers.push_back(command->fNoticeObject);
    });
    EXPECT_EQ(viewers, std::vector<void*>{nullptr});
}

TEST_F(WinViewerPageTest, AContentWithoutTextItemsShowsNoPage)
{
    // The data is added but never appended as a text item. The viewer window accepts the content,
    // yet no document is made from it.
    ASSERT_GE(TViewerContent_AddData(fContent, "about:x", 7, TOVA_MIMEID_TEXT_HTML, "<p>x", 4, 0), 0);
    EXPECT_EQ(Shown(), "no page");
}

// ---- Magnified drawing ---------------------------------------------------------------------

struct MagDrawLog {
    // The record is global because the procedures are plain functions that are given only the
    // window and the size or rectangle. The test empties it before it starts.
    std::vector<std::pair<int32_t, int32_t>> fSizes;
    std::vector<TRect> fRects;
} gMagDraw;

void MagSize(TBrowserWindow*, int32_t width, int32_t height) { gMagDraw.fSizes.emplace_back(width, height); }
void MagPaint(TBrowserWindow*, const TRect* rect) { gMagDraw.fRects.push_back(*rect); }
constexpr TBrowserMagDrawProcs kMagDrawProcs{MagSize, MagPaint};

TEST_F(BrowserWinFrameTest, TheMagnifiedSizeAndTheRootPanesPaintingReachTheFrontEnd)
{
    gMagDraw = {};
    TBrowser_SetMagDrawProcs(&fBrowser, &kMagDrawProcs);
    // Zero and negative values are refused for the width as well as the height. No size reaches
    // the front end then, and the browser is not woken.
    const struct {
        int32_t width, height;
    } refused[] = {{0, 240}, {320, 0}, {-1, 240}, {320, -5}};
    for (const auto& size : refused)
        TBrowser_WindowSetMagnifiedSize(&fBrowser, fWindow, size.width, size.height);
    TBrowser_WindowSetMagnifiedSize(&fBrowser, nullptr, 320, 240);
    EXPECT_TRUE(gMagDraw.fSizes.empty());
    EXPECT_EQ(fWakeUps, 0);

    TBrowser_WindowSetMagnifiedSize(&fBrowser, fWindow, 320, 240);
    using Sizes = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(gMagDraw.fSizes, (Sizes{{320, 240}}));
    // The window keeps the size accepted as well as passing it on.
    EXPECT_EQ(fWindow->fMagDraw.fWidth, 320);
    EXPECT_EQ(fWindow->fMagDraw.fHeight, 240);
    EXPECT_EQ(fWakeUps, 1) << "as a resize";

    // Only the root pane's painting is the magnified drawing's.
    TBrowserPane* frame = Frame(fRoot);
    ASSERT_NE(frame, nullptr);
    // Without a pane nothing happens and the count stays at 1. The resize of a real pane then
    // raises it to 2.
    TBrowser_PaneResize(&fBrowser, nullptr);
    EXPECT_EQ(fWakeUps, 1);
    TBrowser_PaneResize(&fBrowser, frame);
    EXPECT_EQ(fWakeUps, 2) << "a pane's resize wakes as the window's does";
    int32_t context = 0;
    const TRect rect{4, 8, 60, 90};
    // The frame is painted first and must leave the record empty. The root's painting then adds
    // exactly one rectangle, equal to the one given, and the window keeps it too.
    TBrowser_PanePaint(&fBrowser, frame, &context, &rect);
    EXPECT_TRUE(gMagDraw.fRects.empty());
    TBrowser_PanePaint(&fBrowser, fRoot, &context, &rect);
    ASSERT_EQ(gMagDraw.fRects.size(), 1u);
    EXPECT_TRUE(TRect_IsEqual(&gMagDraw.fRects[0], &rect));
    EXPECT_TRUE(TRect_IsEqual(&fWindow->fMagDraw.fPaintRect, &rect));
    TBrowser_SetMagDrawProcs(&fBrowser, nullptr);
}

}  // namespace
