// History moves the host confirms, and the frames a history step keeps.
#include <cstdint>
#include <cstring>
#include <string>

#include "browser_test_support.h"
#include "page_load_support.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_renovate.h"

namespace {

// A memory cache that holds one URL and counts its pins.
struct Cache {
    // Its address stands for the cache entry that is handed out; the value itself is not used.
    int32_t fToken = 0;
    // Acquires minus releases, so 0 means that no command holds an entry any longer.
    int32_t fPins = 0;
    std::string fHeld;
    TBrowserMemoryCache fProcs{};

    explicit Cache(const char* held) : fHeld(held)
    {
        // The procs find their cache through this pointer, so the object must stay at its address
        // while the browser uses it.
        fProcs.fData = this;
        fProcs.fAcquire = [](void* data, TFixedString url, int32_t, TPostData*, int32_t) -> const void* {
            auto* cache = static_cast<Cache*>(data);
            TURLStringText text(url);
            // The whole URL has to match. A miss answers null and takes no pin, so it needs no
            // release.
            if (std::string(text.Text(), size_t(text.Length())) != cache->fHeld)
                return nullptr;
            ++cache->fPins;
            return &cache->fToken;
        };
        fProcs.fRelease = [](void* data, const void*) { --static_cast<Cache*>(data)->fPins; };
    }
};

// A nil handle matches no text, not even an empty one.
bool Is(TFixedString fixed, const char* text)
{
    return fixed && TFixedString_IsEqualSS(fixed, text, int32_t(std::strlen(text)));
}

// Gives each test a window with three entries, the last one (index 2) current, and a memory cache
// that has only the page at index 1. Pin counts then show which commands hold on to a cached copy
// and when they let go.
class BrowserHistoryMoveTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        fBrowser.fMemoryCache = &fCache.fProcs;
        for (const char* url : {"http://h/0", "http://h/1", "http://h/2"})
            ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy(url)));
    }
    void TearDown() override
    {
        // Unhooked before the base class tears down, so that nothing done there can call into
        // fCache.
        fBrowser.fMemoryCache = nullptr;
        BrowserWithWindowTest::TearDown();
    }
    void Drain()
    {
        // Takes commands until the queue is empty and tidies each one, which also gives back the
        // cache pins they hold.
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
            TBrowserCommand_Tidy(command);
    }

    Cache fCache{"http://h/1"};
};

// Posts moves from index 2, looks at the command the host would get, then drops it unanswered. The
// drop has to undo both effects of posting, the pin and the running mark, or the next row would
// start from a changed window.
TEST_F(BrowserHistoryMoveTest, AMoveCarriesItsLoadsWithTheirCacheEntriesPinned)
{
    TRequestOrigin origin{};
    TRequestOrigin_Set(&origin, 2, 5, tova_pix_nil);
    // From index 2, step -1 reaches the cached page and step -2 the page at index 0, which is not
    // cached. Step 1 has no entry, and 2 + INT32_MAX does not fit an int32_t, so the range test
    // must not rely on that sum. A waiting root pane still gets its move posted, but with no loads
    // and so no pin, even though the target is cached.
    const struct {
        const char* name;
        int32_t step;
        uint32_t options;
        bool waiting;  // the root pane waits for reuse
        int32_t posted;
        int32_t count;
        uint32_t flags;
        bool cached;   // the load's entry is pinned
        bool carried;  // and the target's goes with the move
    } rows[] = {
        {"back to a cached page", -1, 0, false, 1, 1, 0x500u | TOVA_CONTENT_BY_HISTORY_BACK, true, true},
        {"back with both options", -2, 0x3, false, 1, 1, 0x500u | TOVA_CONTENT_BY_HISTORY_BACK | TOVA_CONTENT_BY_LOCATION | TOVA_CONTENT_BY_PROGRAM, false, false},
        {"no step ahead", 1, 0, false, 0, 0, 0, false, false},
        {"a step past any history", INT32_MAX, 0, false, 0, 0, 0, false, false},
        {"a pane waiting for reuse loads nothing", -1, 0, true, 1, 0, 0, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set or cleared on every row, so that no row inherits the state of the one before.
        fRoot->fPage.fFlags = row.waiting ? fRoot->fPage.fFlags | TOVA_PANE_WAITING_REUSE
                                          : fRoot->fPage.fFlags & ~uint32_t(TOVA_PANE_WAITING_REUSE);
        ASSERT_EQ(TBrowser_PostHistoryMove(&fBrowser, fWindow, row.step, row.options, &origin), row.posted);
        EXPECT_EQ((fWindow->fHistory.fFlag & kBrowserHistory_MoveRunning) != 0, row.posted == 1);
        // A refused step leaves no command behind, so there is nothing to fetch or drop.
        if (!row.posted) {
            EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
            continue;
        }
        TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->fType, TOVA_BROWSER_CMD_HISTORYMOVE);
        EXPECT_EQ(command->fWindow, fWindow);
        EXPECT_EQ(command->fOrigin.fKind, 2);
        EXPECT_EQ(command->u.fHistoryMove.fStep, row.step);
        // The command names the entry the move starts from, which lets a late answer be told from
        // a timely one. fURL is that entry's address and fURL2 the target's.
        EXPECT_EQ(command->u.fHistoryMove.fCurrent, TBrowserHistory_EntryAt(&fWindow->fHistory, 2));
        EXPECT_TRUE(Is(command->fURL, "http://h/2"));
        EXPECT_TRUE(Is(command->fURL2, row.step == -1 ? "http://h/1" : "http://h/0"));
        ASSERT_EQ(command->u.fHistoryMove.fCount, row.count);
        // With a count of zero there is no first load to look at.
        if (row.count) {
            EXPECT_EQ(command->u.fHistoryMove.fEntries[0].fPane, fRoot);
            EXPECT_EQ(command->u.fHistoryMove.fEntries[0].fRequestFlags, row.flags);
            EXPECT_EQ(command->u.fHistoryMove.fEntries[0].fCacheEntry != nullptr, row.cached);
        }
        // On the cached row both the load and the target name a cache entry, yet one pin is
        // counted: the target's pointer goes along under the load's pin.
        EXPECT_EQ(command->u.fHistoryMove.fTargetCacheEntry != nullptr, row.carried);
        EXPECT_EQ(fCache.fPins, row.cached ? 1 : 0) << "only the loads' entries stay pinned";
        TBrowser_CommandDrop(&fBrowser, command);
        EXPECT_EQ(fCache.fPins, 0);
        EXPECT_EQ(fWindow->fHistory.fFlag & kBrowserHistory_MoveRunning, 0u) << "the cancel clears the mark";
    }
    // Offsets past either end name no entry, however far they reach.
    for (const int32_t offset : {INT32_MAX, INT32_MIN, -3, 1})
        EXPECT_EQ(TBrowser_WindowHistoryEntry(&fBrowser, fWindow, offset, nullptr, nullptr), 0) << offset;
    // Offset -2 from index 2 is the oldest entry, the last one that exists; -3 in the loop above
    // is the first that does not.
    EXPECT_EQ(TBrowser_WindowHistoryEntry(&fBrowser, fWindow, -2, nullptr, nullptr), 1);
}

// Runs the refusal first, since it leaves the window unchanged and the second turn can post the
// same step again.
TEST_F(BrowserHistoryMoveTest, TheHostsAnswerMovesTheWindowOrLeavesItWhereItIs)
{
    for (const int32_t answer : {0, 1}) {
        SCOPED_TRACE(answer);
        ASSERT_EQ(TBrowser_PostHistoryMove(&fBrowser, fWindow, -1, 0, nullptr), 1);
        TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr);
        ASSERT_NE(command, nullptr);
        TBrowserReply reply{};
        // Fills in the answer that stands if the host changes nothing, so the host's own choice
        // has to be set after this call.
        TBrowserReply_Initialize(&reply, command);
        EXPECT_EQ(reply.fAnswer, 1) << "a move goes ahead unless the host says no";
        reply.fAnswer = answer;
        // Replying also finishes the command: after a no, the pin is gone without a separate drop.
        EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, command, &reply), 1);
        EXPECT_EQ(fWindow->fHistory.fFlag & kBrowserHistory_MoveRunning, 0u);
        EXPECT_EQ(fCache.fPins, answer) << "the move's pin is gone; a load it asked for holds its own";
        // The window stays on the page it shows until the step's page arrives.
        EXPECT_EQ(fWindow->fHistory.fCurrentIndex, 2);
        // The target is merely noted as pending after a yes, index 1 here, while the current index
        // stays 2.
        EXPECT_EQ(fWindow->fHistory.fPendingEntry, answer ? TBrowserHistory_EntryAt(&fWindow->fHistory, 1) : tova_pix_nil);
        // A yes asks for the step's page as a load that goes to its entry.
        TBrowserCommand load{};
        // The peek copies out the head of the queue, and load is read only if that worked. After a
        // no, the queue has no load there.
        const bool queued =
            TBrowser_CommandPeek(&fBrowser, TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, 0), &load);
        EXPECT_EQ(queued && load.fType == TOVA_BROWSER_CMD_LOAD, answer == 1);
        if (answer) {
            EXPECT_EQ(load.u.fLoad.fHistoryEntry, TBrowserHistory_EntryAt(&fWindow->fHistory, 1));
            EXPECT_EQ(load.fByFlags & TOVA_CONTENT_BY_HISTORY, TOVA_CONTENT_BY_HISTORY_BACK) << "a step back";
            EXPECT_EQ(load.u.fLoad.fRequest.fFlag & TOVA_CONTENT_CACHEMODE_MASK, 0x500u)
                << "asked with the flags the move listed for the pane: the class's cache mode";
        }
        Drain();
        // The pin that was left after a yes belonged to the queued load, and draining the queue
        // released it.
        EXPECT_EQ(fCache.fPins, 0);
    }
}

// The host's yes belongs to the page it was asked from: when the window went
// on to another page meanwhile, the step is not taken from there.
TEST_F(BrowserHistoryMoveTest, AnAnswerAfterTheWindowMovedOnTakesNoStepFromTheNewPage)
{
    ASSERT_EQ(TBrowser_PostHistoryMove(&fBrowser, fWindow, -1, 0, nullptr), 1);
    TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr);
    ASSERT_NE(command, nullptr);
    // Pushed between fetching the command and answering it: the window is now at index 3, while
    // the command still names the entry at index 2 as its start.
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/3")));
    const int32_t now = fWindow->fHistory.fCurrentIndex;
    TBrowserReply reply{};
    TBrowserReply_Initialize(&reply, command);
    ASSERT_EQ(reply.fAnswer, 1);
    // The reply itself is accepted with 1 and clears the running mark; just the step is left out.
    // Taken from index 3, a step of -1 would have led to the page at index 2, which the host was
    // not asked about.
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, command, &reply), 1);
    EXPECT_EQ(fWindow->fHistory.fCurrentIndex, now) << "still on the page the window went to";
    EXPECT_EQ(fWindow->fHistory.fFlag & kBrowserHistory_MoveRunning, 0u);
    TBrowserCommand load{};
    // Another kind of command may be at the head of the queue; what must not be there is a load.
    EXPECT_FALSE(TBrowser_CommandPeek(&fBrowser, TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, 0), &load) &&
                 load.fType == TOVA_BROWSER_CMD_LOAD)
        << "no page of the old step is asked for";
    Drain();
    EXPECT_EQ(fCache.fPins, 0);
}

// A location the window cannot load is no step of its history: the entries
// ahead of the current one stay, and only a loadable location replaces them.
TEST_F(BrowserHistoryMoveTest, ARefusedLocationLeavesTheHistoryAsItWas)
{
    ASSERT_EQ(TBrowserHistory_MoveTo(&fWindow->fHistory, 1), tova_true);
    for (const char* url : {"foo:bar", "nosuchscheme://h/x"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url, nullptr, TOVA_CONTENT_BY_LOCATION, -1), 0);
        EXPECT_EQ(fWindow->fHistory.fLength, 3);
        EXPECT_EQ(fWindow->fHistory.fCurrentIndex, 1);
        EXPECT_STREQ(Entry(fWindow->fHistory, fWindow->fHistory.fCurrentEntry)->fURL, "http://h/1");
        // The host hears of the unusable URL.
        TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr);
        // The null test comes first because the fetch may find the queue empty. The notice has to
        // be the first command, ahead of anything Drain would take.
        EXPECT_TRUE(command && command->fType == TOVA_BROWSER_CMD_ERRORNOTICE && command->fNoticeKind == 5);
        if (command)
            TBrowserCommand_Tidy(command);
        Drain();
    }
    // A loadable one is asked for; it replaces them once its page arrives.
    EXPECT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "http://h/new", nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    EXPECT_EQ(fWindow->fHistory.fLength, 3);
    EXPECT_STREQ(Entry(fWindow->fHistory, fWindow->fHistory.fCurrentEntry)->fURL, "http://h/1");
    EXPECT_EQ(TBrowser_WindowHistoryEntry(&fBrowser, fWindow, 1, nullptr, nullptr), 1);
    Drain();
}

// Loads, inclusions and windows opened for a request keep the cached copy of
// what they ask for until the host answered them (or they went).
TEST_F(BrowserHistoryMoveTest, ARequestsCommandPinsItsCachedCopyWhileItWaits)
{
    // Each kind of command is tried with the cached address and with one the cache lacks. Both
    // must post; they differ in the pin count alone, 1 against 0.
    for (const int32_t code : {int32_t(TOVA_BROWSER_CMD_LOAD), int32_t(TOVA_BROWSER_CMD_INCLUSION),
                               int32_t(TOVA_BROWSER_CMD_OPENWINDOW)}) {
        for (const char* url : {"http://h/1", "http://h/9"}) {
            SCOPED_TRACE(std::to_string(code) + " " + url);
            TContentRequest request;
            const TFixedString address = FixedString_NewCS(url);
            ASSERT_EQ(TContentRequest_InitWithURL(&request, &fBrowser.fContentClass, 0, TOVA_CONTENT_METHOD_GET,
                                                  tova_handle_nil, address, 1, nullptr),
                      TOVA_E_OK);
            (void)TFixedString_Delete(address);
            int32_t posted = 0;
            if (code == TOVA_BROWSER_CMD_LOAD)
                posted = TBrowser_PostLoadRequest(&fBrowser, fRoot, nullptr, &request, nullptr, tova_pix_nil, nullptr);
            else if (code == TOVA_BROWSER_CMD_INCLUSION)
                posted = TBrowser_PostInclusionRequest(&fBrowser, fRoot, &request, 3, 0, 0, nullptr);
            else
                posted = TBrowser_PostOpenWindow(&fBrowser, fRoot, nullptr, tova_handle_nil, 0, &request, nullptr,
                                                 nullptr, nullptr, nullptr);
            ASSERT_EQ(posted, 1);
            // The caller's request is tidied before the pins are counted, so a pin still there
            // belongs to the waiting command and not to this local request.
            TContentRequest_Tidy(&request);
            const bool cached = std::strcmp(url, "http://h/1") == 0;
            EXPECT_EQ(fCache.fPins, cached ? 1 : 0);
            // Dropped without an answer, which must release the pin just as a reply would.
            TBrowser_CommandDrop(&fBrowser, TBrowser_CommandFetch(&fBrowser, nullptr));
            EXPECT_EQ(fCache.fPins, 0);
            Drain();
        }
    }
}

// A move's step may name the content class options its request goes with
// (request flag 0x20000000); otherwise the content class decides them.
TEST_F(BrowserHistoryMoveTest, AStepsRequestTakesTheClassOptionsItNames)
{
    // kGiven is the flag saying that the two option bits beside it are meant; without it they are
    // ignored.
    constexpr uint32_t kOpt1 = TOVA_CONTENT_FLAG_CLASSOPT1, kOpt2 = TOVA_CONTENT_FLAG_CLASSOPT2, kGiven = 0x20000000u;
    // What the content class would choose by itself: bit 1 of its fOption gives kOpt1 and bit 2
    // gives kOpt2, so a value of 3 gives both.
    const uint32_t byClass = ((fBrowser.fContentClass.fOption & 1) ? kOpt1 : 0u) |
                             ((fBrowser.fContentClass.fOption & 2) ? kOpt2 : 0u);
    // The step's own options win when mode is 0x3 and kGiven is set. kGiven alone then names none,
    // which gives 0 even if the class has some. Without kGiven, or with mode 0x1, the result is
    // the class's choice.
    const struct {
        uint32_t mode;
        uint32_t flags;
        uint32_t options;
    } rows[] = {
        {0x3, kGiven | kOpt1, kOpt1},
        {0x3, kGiven | kOpt2, kOpt2},
        {0x3, kGiven, 0},
        {0x3, kOpt1 | kOpt2, byClass},
        {0x1, kGiven | kOpt1 | kOpt2, byClass},
    };
    // This node is not hung under any entry here, so the test deletes it itself at the end, while
    // the history it was made from still exists.
    const tova_pix node = iTHistoryPaneNode_New(&fWindow->fHistory);
    ASSERT_NE(node, tova_pix_nil);
    Node(fWindow->fHistory, node)->fURL = TankCopy("http://h/5");
    for (const auto& row : rows) {
        // Packs both inputs into one number for the failure message, the mode above the 32 bits of
        // the flags.
        SCOPED_TRACE(row.mode * 0x100000000ull + row.flags);
        ASSERT_TRUE(iTBrowserHistory_RequestPaneNode(&fWindow->fHistory, node, fRoot, row.flags | TOVA_CONTENT_BY_HISTORY_BACK, row.mode,
                                                     nullptr, fWindow->fHistory.fCurrentEntry));
        TBrowserCommand load{};
        ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, 0), &load));
        ASSERT_EQ(load.fType, TOVA_BROWSER_CMD_LOAD);
        EXPECT_EQ(load.u.fLoad.fRequest.fFlag & (kOpt1 | kOpt2), row.options);
        // Empties the queue so that position 0 holds the next row's load and not this one's.
        Drain();
    }
    iTHistoryPaneNode_DeleteTree(&fWindow->fHistory, node);
}

// Records two frames when the window leaves a page, makes them anew after going back, and checks
// that a frame asks for the page recorded for it. The first frame stays empty on purpose, so a
// mix-up between the two would show.
TEST_F(BrowserHistoryMoveTest, AFrameMadeAgainForAPageFromTheHistoryAsksForWhatItShowed)
{
    TBrowserPane* frames[2] = {};
    for (TBrowserPane*& frame : frames) {
        ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
        frame->fPage.fFlags &= ~uint32_t(TOVA_PANE_NEWFRAME);
    }
    ASSERT_TRUE(LoadPageText(frames[1], "<p>second</p>", "about:second"));
    (void)TBrowser_WindowProgress(&fBrowser, fWindow);
    ASSERT_NE(frames[1]->fPageContent, nullptr);
    Drain();
    // The window leaves the step: it notes the frame that shows a page.
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/3")));
    {
        // Scoped so that the pins on the entry and its nodes end before the history moves again.
        const TBrowserHistory& history = fWindow->fHistory;
        const auto left = Entry(history, TBrowserHistory_EntryAt(&history, 2));
        const auto root = Node(history, left->fRootNode);
        ASSERT_NE(root->fFirstSubPane, tova_pix_nil);
        const auto first = Node(history, root->fFirstSubPane);
        // The empty frame still gets a node. Without that placeholder the second frame's page
        // would be the first in the list.
        EXPECT_EQ(first->fURL, nullptr) << "the first frame showed nothing";
        ASSERT_NE(first->fNextSibling, tova_pix_nil);
        const auto second = Node(history, first->fNextSibling);
        EXPECT_STREQ(second->fURL, "about:second");
        EXPECT_EQ(second->fNextSibling, tova_pix_nil);
    }

    // Back there, the page's frames are made again.
    ASSERT_TRUE(TBrowserHistory_MoveTo(&fWindow->fHistory, 2));
    // Moving the history changed its current entry but not the panes, so the old frames are taken
    // away here before new ones are made.
    TBrowserPane_RemoveChildren(fRoot);
    TBrowserPane* fresh[2] = {};
    for (TBrowserPane*& frame : fresh)
        ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    // The second frame does have a recorded page, so this refusal comes from the flags alone:
    // without a history flag the record is not used.
    EXPECT_EQ(TBrowserPane_RenovateFrame(fRoot, fresh[1], 0, 0, 0, -1, -1, 0), -5) << "not from the history";
    EXPECT_EQ(TBrowserPane_RenovateFrame(fRoot, fresh[0], TOVA_CONTENT_BY_HISTORY_BACK, 0, 0, -1, -1, 0), -5) << "nothing recorded";
    // Neither refusal may leave a load behind, and the peek below relies on that to find its own
    // load at position 0.
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    EXPECT_EQ(TBrowserPane_RenovateFrame(fRoot, fresh[1], TOVA_CONTENT_BY_HISTORY_BACK, 0, 0, -1, -1, 0), 0);
    TBrowserCommand load{};
    ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, 0), &load));
    EXPECT_EQ(load.fType, TOVA_BROWSER_CMD_LOAD);
    // The load is for the frame, while its parent, whose page holds the frame, is named as the one
    // that asks.
    EXPECT_EQ(load.fPane, fresh[1]);
    EXPECT_EQ(load.fRequester, fRoot);
    EXPECT_EQ(load.fByFlags & TOVA_CONTENT_BY_HISTORY, TOVA_CONTENT_BY_HISTORY_BACK);
    EXPECT_STREQ(load.fMessage, "about:second");
    Drain();
}

}  // namespace
