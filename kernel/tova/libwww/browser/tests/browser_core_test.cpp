// The browser record's channel table, its command queue, the makers and the replies.
#include <cstring>
#include <functional>
#include <vector>

#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libwww/browser/tests/virus_checker_support.h"
#include "tova/libwww/browser/tests/document_charset_support.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_hooks.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_page.h"

namespace {

// Tests the traffic between the browser record and its host: commands are posted into a queue,
// peeked, locked or cancelled there, then fetched and answered, dropped or tidied. The fixture
// gives each test a fresh browser and counts its wake-up calls, and its helpers read the queue as
// lists of values. Callbacks that get no test pointer leave what they saw in file-wide variables,
// which the tests set before use. A fetched command keeps its holder until it is tidied, so nearly
// each path ends in a reply, a drop, a remand or a tidy. The channel table, the virus checks,
// browser creation and the registries are tested on the same record.
class BrowserCoreTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        // The fixed strings are set up before the browser and taken down after it, since the
        // browser and the commands still in its queue may hold such strings.
        TovaTankTest::SetUp();
        FixedString_Initialize();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        TBrowser_SetWakeUpCallback(&fBrowser, WakeUp, this);
    }
    void TearDown() override
    {
        TBrowser_StandardFinalize(&fBrowser);
        FixedString_Finalize();
        TovaTankTest::TearDown();
    }

    // The argument is the fixture that SetUp handed over with the callback, so a static function
    // can count for its own test.
    static void WakeUp(void* argument) { ++static_cast<BrowserCoreTest*>(argument)->fWakeUps; }

    // A command of a code, told apart by its value.
    static TBrowserCommand Command(int32_t code, int32_t value = 0, TBrowserCommandCancelProc cancel = nullptr)
    {
        // The initialisation comes first, so the fields a test does not name hold defined values.
        // Posting takes a copy, and the returned record may be changed and posted again.
        TBrowserCommand command;
        TBrowserCommand_Initialize(&command);
        command.fType = code;
        command.fValue = value;
        command.fCancelProc = cancel;
        return command;
    }
    // The values of the queued commands, front first.
    std::vector<int32_t> QueuedValues()
    {
        // Peeking leaves the queue as it is, so this can be called between two steps of a test
        // without refilling a reserve or freeing a holder.
        std::vector<int32_t> values;
        for (int32_t i = 0; i < TBrowser_CommandNum(&fBrowser); ++i) {
            TBrowserCommand peeked;
            TBrowserCommandItem* item = TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, i);
            // A fatal ASSERT cannot stand in a function that returns a value, so a failed peek is
            // only recorded.
            EXPECT_TRUE(TBrowser_CommandPeek(&fBrowser, item, &peeked));
            values.push_back(peeked.fValue);
        }
        return values;
    }
    std::vector<int32_t> FetchAllValues()
    {
        std::vector<int32_t> values;
        // A locked queue also answers nil, so this empties the queue only when no lock is held.
        // The value is read before the tidy clears the command.
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            values.push_back(command->fValue);
            TBrowserCommand_Tidy(command);
        }
        return values;
    }

    TBrowser fBrowser{};
    int32_t fWakeUps = 0;
};

// A cancel procedure is given nothing but its command, so the count is file-wide; a test that uses
// it sets it to zero first.
int32_t gCancels = 0;
void CountCancel(TBrowserCommand*) { ++gCancels; }

TEST_F(BrowserCoreTest, ChannelTableTakesEightSchemesAndReusesTheFirstFreeEntry)
{
    // The file channel holds scheme 2 from the defaults; seven more ids fit.
    TBrowserChannel* http = TBrowser_HTTPChannel(&fBrowser);
    EXPECT_EQ(TContentClass_FindChannel(&fBrowser.fContentClass, tova_handle_nil, 2), TBrowser_SecondChannel(&fBrowser));
    // With scheme 2 already in the table these seven fill its eight entries, in the order 2, 0, 1,
    // 3, 4, 5, 6, 7.
    for (int32_t id : {0, 1, 3, 4, 5, 6, 7})
        EXPECT_EQ(TBrowser_RegisterChannel(&fBrowser, id, http), 1) << id;
    EXPECT_EQ(TBrowser_RegisterChannel(&fBrowser, 8, http), 0) << "a ninth scheme id";
    // The table is full at this point, so this can succeed only by writing over the entry scheme 2
    // already has.
    EXPECT_EQ(TBrowser_RegisterChannel(&fBrowser, 2, http), 1) << "its own entry is replaced";
    EXPECT_EQ(TBrowser_RegisterChannel(&fBrowser, -1, http), 0);
    EXPECT_EQ(TBrowser_RegisterChannel(&fBrowser, 9, nullptr), 0);

    // A freed entry before an id's own is taken when the id registers again
    // (the table runs 2, 0, 1, ...).
    const TContentChannelEntry* table = fBrowser.fContentClass.fChannelTable;
    // This frees table[1]. Registering id 1 next stops at that free entry before it reaches the
    // id's own at table[2], so the id stands in the table twice.
    TBrowser_UnregisterChannel(&fBrowser, 0);
    EXPECT_EQ(TBrowser_RegisterChannel(&fBrowser, 1, TBrowser_SecondChannel(&fBrowser)), 1);
    EXPECT_EQ(table[1].fSchemeID, 1);
    EXPECT_EQ(table[1].fChannelClass, TBrowser_SecondChannel(&fBrowser));
    EXPECT_EQ(table[2].fSchemeID, 1) << "the older entry stays behind it";
    // The entry at table[1] is freed and the older one at table[2] remains, so one unregister call
    // does not remove an id that was registered twice this way.
    TBrowser_UnregisterChannel(&fBrowser, 1);
    EXPECT_EQ(table[1].fSchemeID, -1) << "only the first entry of the id goes";
    EXPECT_EQ(table[2].fSchemeID, 1);
}

TEST_F(BrowserCoreTest, UrgentCommandsGoToTheHeadLastPostedFirst)
{
    for (int32_t value : {1, 2}) {
        const TBrowserCommand command = Command(40, value);
        ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &command));
    }
    TBrowserCommand u1 = Command(40, 11), u2 = Command(40, 12);
    // Ordinary posts join the tail, giving 1, 2. Each urgent one goes in front of all: 11, 1, 2
    // and then 12, 11, 1, 2.
    ASSERT_TRUE(TBrowser_PostCommandX(&fBrowser, &u1, kBrowserPost_Urgent));
    ASSERT_TRUE(TBrowser_PostCommandX(&fBrowser, &u2, kBrowserPost_Urgent));
    // Each of the four posts wakes the host once, urgent or not.
    EXPECT_EQ(fWakeUps, 4);
    EXPECT_EQ(FetchAllValues(), (std::vector<int32_t>{12, 11, 1, 2}));
}

TEST_F(BrowserCoreTest, ALockParksUrgentPostsAndDefersThePurgeToTheLastUnlock)
{
    gCancels = 0;
    // The two ordinary commands count their cancelling and the urgent ones below do not, so a
    // count of 2 stands for these two.
    TBrowserCommand a = Command(40, 1, CountCancel), b = Command(41, 2, CountCancel);
    ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &a));
    ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &b));
    TBrowserCommandItem* first = TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, 0);
    // The lock is taken twice on the same item, so it needs two unlocks before the queue is free
    // to change.
    ASSERT_NE(TBrowser_CommandLock(&fBrowser, first), nullptr);
    ASSERT_NE(TBrowser_CommandLock(&fBrowser, first), nullptr);

    TBrowserCommand u1 = Command(40, 11), u2 = Command(40, 12);
    ASSERT_TRUE(TBrowser_PostCommandX(&fBrowser, &u1, kBrowserPost_Urgent));
    ASSERT_TRUE(TBrowser_PostCommandX(&fBrowser, &u2, kBrowserPost_Urgent));
    EXPECT_EQ(QueuedValues(), (std::vector<int32_t>{1, 2})) << "parked while locked";
    // While a lock is held a fetch gives nothing, although two commands are waiting.
    EXPECT_EQ(TBrowser_CommandFetch(&fBrowser, nullptr), nullptr);

    // Kind 0 matches every command in the queue. The parked urgent posts are not in it yet, so
    // they outlive this cancel.
    const TBrowserCommandMatcher all{0, 0, 0, 0};
    TBrowser_CommandCancel(&fBrowser, &all);
    EXPECT_EQ(gCancels, 2) << "cancel procedures run at once";
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 2) << "but the commands stay while locked";
    // One lock is still held after this, so the cancelled commands must stay in place.
    TBrowser_CommandUnlock(&fBrowser, first);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 2);
    TBrowser_CommandUnlock(&fBrowser, first);
    EXPECT_EQ(QueuedValues(), (std::vector<int32_t>{12, 11})) << "purged, and the urgent ones at the head";
    // The purge does not run the cancel procedures a second time.
    EXPECT_EQ(gCancels, 2);
    FetchAllValues();
}

TEST_F(BrowserCoreTest, RemandPutsAFetchedCommandBackAtTheHeadWithWhatItOwns)
{
    TBrowserCommand first = Command(40, 1), second = Command(40, 2);
    // The command needs something it owns: if the remand tidied the command instead of moving it,
    // this string would be gone at the second fetch.
    first.fURL = FixedString_NewCS("http://a.example/");
    ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &first));
    ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &second));
    TBrowserCommand* fetched = TBrowser_CommandFetch(&fBrowser, nullptr);
    ASSERT_NE(fetched, nullptr);
    // Copied before the remand, which clears the holder that the fetched pointer refers to.
    const TBrowserCommand copy = *fetched;
    ASSERT_TRUE(TBrowser_CommandRemand(&fBrowser, fetched));
    EXPECT_TRUE(TBrowserCommand_IsTidied(fetched)) << "its holder is free again";
    TBrowserCommand* again = TBrowser_CommandFetch(&fBrowser, nullptr);
    ASSERT_NE(again, nullptr);
    // The whole record is compared byte by byte, so each field, the string handle included, has to
    // come back unchanged.
    EXPECT_EQ(std::memcmp(again, &copy, sizeof(copy)), 0);
    EXPECT_TRUE(TFixedString_IsEqualSS(again->fURL, "http://a.example/", 17)) << "the string was not released";
    TBrowserCommand_Tidy(again);
    FetchAllValues();
}

TEST_F(BrowserCoreTest, ReplyToACancelledCommandOnlyTidiesIt)
{
    TBrowserCommand close = Command(TOVA_BROWSER_CMD_CLOSEWINDOW);
    ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &close));
    TBrowserCommand* fetched = TBrowser_CommandFetch(&fBrowser, nullptr);
    ASSERT_NE(fetched, nullptr);
    const TBrowserCommandMatcher all{0, 0, 0, 0};
    // The command has already left the queue, yet the cancel reaches it in its holder; the reply
    // below depends on that mark.
    TBrowser_CommandCancel(&fBrowser, &all);
    // Taken after the post, which woke the host itself, so a difference can come only from the
    // reply.
    const int32_t wakeUps = fWakeUps;
    TBrowserReply reply{};
    TBrowserReply_Initialize(&reply, fetched);
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, fetched, &reply), 1);
    EXPECT_TRUE(TBrowserCommand_IsTidied(fetched));
    EXPECT_EQ(fWakeUps, wakeUps) << "no wake-up";
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0) << "no continuation (no close-now)";

    // A live one runs its continuation and wakes the host.
    TBrowserWindow window{};
    // The same record is posted again with a window, which the continuation must carry on.
    close.fWindow = &window;
    ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &close));
    fetched = TBrowser_CommandFetch(&fBrowser, nullptr);
    TBrowserReply_Initialize(&reply, fetched);
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, fetched, &reply), 1);
    EXPECT_GT(fWakeUps, wakeUps);
    TBrowserCommand closeNow;
    // With no item given the take is from the head of the queue, and the command is moved into the
    // caller's record.
    ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &closeNow));
    EXPECT_EQ(closeNow.fType, TOVA_BROWSER_CMD_CLOSENOW);
    EXPECT_EQ(closeNow.fWindow, &window);
}

TEST_F(BrowserCoreTest, UnansweredCommandsEndCancelledOrRefused)
{
    gCancels = 0;
    TBrowserCommand plain = Command(40, 0, CountCancel);
    ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &plain));
    TBrowserCommand* fetched = TBrowser_CommandFetch(&fBrowser, nullptr);
    TBrowser_CommandDrop(&fBrowser, fetched);
    // The second drop finds a holder already tidied and does nothing, so the cancel procedure has
    // run once.
    TBrowser_CommandDrop(&fBrowser, fetched);
    EXPECT_EQ(gCancels, 1);
    EXPECT_TRUE(TBrowserCommand_IsTidied(fetched));

    // Nobody else could answer these: they are refused, so nothing waits for ever.
    for (int32_t code : {int32_t(TOVA_BROWSER_CMD_SCRIPTDIALOG), int32_t(TOVA_BROWSER_CMD_VIRUSDETECTED)}) {
        SCOPED_TRACE(code);
        TBrowserCommand waiting = Command(code);
        ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &waiting));
        // A value that is no command code, so the check below cannot pass on what an earlier reply
        // left behind.
        fBrowser.fLastReplyCode = -1;
        fetched = TBrowser_CommandFetch(&fBrowser, nullptr);
        // For these codes the drop goes through the reply path with answer 0, where the plain
        // command above had its cancel procedure run.
        TBrowser_CommandDrop(&fBrowser, fetched);
        EXPECT_EQ(fBrowser.fLastReplyCode, code);
        EXPECT_EQ(fBrowser.fLastAnswer.fAnswer, 0);
        EXPECT_TRUE(TBrowserCommand_IsTidied(fetched));
    }
}

TEST_F(BrowserCoreTest, ReplyDefaultsFollowTheCode)
{
    struct Row {
        const char* name;
        int32_t code;
        int32_t status;
        int32_t answer;
        intptr_t word1;
    };
    // The columns are the command code, the redirect status, the expected answer and the expected
    // word, which is compared with the reply's fWord2. Status 307 hands on the command's own
    // method, 4, where 302 turns it into 1.
    const Row rows[] = {
        {"load", 0, 0, 1, 0},         {"cookie", 3, 0, 0, 0},        {"307 keeps the method", 5, 307, 1, 4},
        {"302 method 1", 5, 302, 1, 1}, {"client cert none", 9, 0, -1, 0}, {"open window loads", 15, 0, 0, 1},
        {"alert sets nothing", 11, 0, 77, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TBrowserCommand command = Command(row.code);
        // Filled for every row, though among these rows only the two redirects of code 5 show it
        // in their reply.
        command.u.fRedirect.fStatus = row.status;
        command.u.fRedirect.fMethod = 4;
        // The answer starts at 77 to tell a default that was written from one left alone: code 11
        // must still show 77.
        TBrowserReply reply{77, nullptr, nullptr, {}};
        TBrowserReply_Initialize(&reply, &command);
        EXPECT_EQ(reply.fAnswer, row.answer);
        EXPECT_EQ(reinterpret_cast<intptr_t>(reply.fWord2), row.word1);
    }
}

TEST_F(BrowserCoreTest, MemoryNoticesTakeTheReservesAndAreServedFirst)
{
    TBrowserCommand other = Command(40, 1);
    ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &other));
    const int32_t wakeUps = fWakeUps;
    // These posts answer 0 although both notices are queued. The kinds 0 and 1 take one reserve
    // each.
    EXPECT_EQ(TBrowser_PostErrorNotice(&fBrowser, 0, nullptr, 0, 0, 64), 0);
    EXPECT_EQ(TBrowser_PostErrorNotice(&fBrowser, 0, nullptr, 1, 0, 65), 0);
    EXPECT_EQ(fWakeUps, wakeUps) << "reserve posts wake nobody";
    // Both notices carry the value 0 and stand before the command posted earlier, whose value is
    // 1.
    EXPECT_EQ(QueuedValues(), (std::vector<int32_t>{0, 0, 1}));
    TBrowserCommand peeked;
    // The head holds kind 1, so the notice posted last is served first.
    ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, nullptr, &peeked));
    EXPECT_EQ(peeked.fNoticeKind, 1);

    // With both reserves taken, reserve posts are refused; ordinary ones are not.
    TBrowserCommand late = Command(40, 2);
    EXPECT_FALSE(TBrowser_PostCommandX(&fBrowser, &late, kBrowserPost_Reserve0));
    EXPECT_FALSE(TBrowser_PostCommandX(&fBrowser, &late, kBrowserPost_Reserve1));
    EXPECT_TRUE(TBrowser_PostCommand(&fBrowser, &late));
    FetchAllValues();
    // The same record that was refused above is accepted now, because the fetches gave the reserve
    // its item back.
    EXPECT_TRUE(TBrowser_PostCommandX(&fBrowser, &late, kBrowserPost_Reserve0)) << "fetching refilled them";
    FetchAllValues();
}

// The end of a window's loads is what stops the host showing a load: with
// no item free and none to be had it takes the reserve the image-guard
// notice leaves, where a window's start and reading are lost as any post.
TEST_F(BrowserCoreTest, TheEndOfAWindowsLoadsIsToldWhenNoCommandCanBeHad)
{
    TBrowserWindow window{};
    (void)FetchAllValues();
    // Posts one progress state while the next allocation fails. The delivery check proves that the
    // post needed memory, and the failure is switched off again before the queue is read.
    const auto post = [&](int32_t state) {
        TovaFailAllocationAt(1);
        const int32_t posted = TBrowser_PostDocProgress(&fBrowser, &window, state);
        EXPECT_TRUE(TovaAllocationFailureDelivered()) << "an item was free: the test shows nothing";
        TovaFailAllocationAt(0);
        return posted;
    };
    // States 0 and 1 find no item and are lost. State 2 may use the reserve, so of the three it is
    // the one that arrives.
    EXPECT_EQ(post(0), 0);
    EXPECT_EQ(post(1), 0);
    EXPECT_EQ(post(2), 1);
    // The tank's shortage notice may stand beside it, in its own reserve.
    std::vector<int32_t> states;
    // The queue is peeked and not fetched: a fetch would refill the reserve, and the second end of
    // loads below would then be accepted.
    for (int32_t i = 0; i < TBrowser_CommandNum(&fBrowser); ++i) {
        TBrowserCommand peeked;
        ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, i), &peeked));
        if (peeked.fType == int32_t(TOVA_BROWSER_CMD_DOCPROGRESS)) states.push_back(peeked.fState);
    }
    EXPECT_EQ(states, std::vector<int32_t>{2});
    EXPECT_EQ(post(2), 0) << "the reserve is one item until a fetch refills it";
    (void)FetchAllValues();
}

// Taken from the reserve, the end still comes after the window's earlier
// notices: a load error served after it marked a log already closed as
// "No error.", so a page cut for memory was told as loaded.
TEST_F(BrowserCoreTest, TheEndOfAWindowsLoadsFromTheReserveComesAfterItsLoadError)
{
    TBrowserWindow window{};
    (void)FetchAllValues();
    // Posted while memory is still to be had, so it takes an ordinary item and stands in the queue
    // before the end of the loads.
    ASSERT_EQ(TBrowser_PostLoadError(&fBrowser, nullptr, TOVA_E_NOMEM, -1, tova_handle_nil, 0, 0, tova_false), 1);
    TovaFailAllocationAt(1);
    // This one comes from the reserve, but unlike the memory notices it must not go to the head of
    // the queue.
    EXPECT_EQ(TBrowser_PostDocProgress(&fBrowser, &window, 2), 1);
    EXPECT_TRUE(TovaAllocationFailureDelivered()) << "an item was free: the test shows nothing";
    TovaFailAllocationAt(0);
    std::vector<int32_t> types;
    for (int32_t i = 0; i < TBrowser_CommandNum(&fBrowser); ++i) {
        TBrowserCommand peeked;
        ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, i), &peeked));
        // The tank's shortage notice goes first, in its own reserve.
        if (peeked.fType != int32_t(TOVA_BROWSER_CMD_ERRORNOTICE)) types.push_back(peeked.fType);
    }
    // The order is the point of the test: the load error first, then the end of the loads.
    EXPECT_EQ(types, (std::vector<int32_t>{TOVA_BROWSER_CMD_LOADERROR, TOVA_BROWSER_CMD_DOCPROGRESS}));
    (void)FetchAllValues();
}

// A load error with no memory left to post it goes with the window's end
// of loads, once: the host would otherwise hear a cut page as loaded.
TEST_F(BrowserCoreTest, ALoadErrorThatFindsNoMemoryGoesWithTheEndOfTheLoads)
{
    TBrowserWindow window{};
    // The load error names a pane and the end of the loads names a window. This link is what lets
    // the error kept for the pane reach the end posted for its window.
    window.fRootPane.fWindow = &window;
    (void)FetchAllValues();
    // Empties the queue and gives the error code of each progress notice in order. Fetching also
    // refills the reserves, so the second round starts like the first.
    const auto endErrors = [&] {
        std::vector<int32_t> errors;
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            EXPECT_NE(command->fType, int32_t(TOVA_BROWSER_CMD_LOADERROR)) << "the notice was posted after all";
            if (command->fType == int32_t(TOVA_BROWSER_CMD_DOCPROGRESS)) errors.push_back(command->fErrorCode);
            TBrowserCommand_Tidy(command);
        }
        return errors;
    };
    TovaFailAllocationAt(1);
    // The answer 0 tells that no notice was queued; the error has to be remembered somewhere else
    // until the loads end.
    EXPECT_EQ(TBrowser_PostLoadError(&fBrowser, &window.fRootPane, TOVA_E_NOMEM, -1, tova_handle_nil, 0, 0, tova_false),
              0);
    EXPECT_TRUE(TovaAllocationFailureDelivered()) << "an item was free: the test shows nothing";
    TovaFailAllocationAt(0);
    // Allocations work again here, so it is the ordinary post of the end that picks up the
    // remembered error.
    EXPECT_EQ(TBrowser_PostDocProgress(&fBrowser, &window, 2), 1);
    // The end carries TOVA_E_GENERIC and not the TOVA_E_NOMEM the load error was given, so the
    // host learns that the load failed but not why.
    EXPECT_EQ(endErrors(), std::vector<int32_t>{TOVA_E_GENERIC});
    EXPECT_EQ(TBrowser_PostDocProgress(&fBrowser, &window, 2), 1);
    EXPECT_EQ(endErrors(), std::vector<int32_t>{0}) << "the next loads' end carries nothing of it";
}

TEST_F(BrowserCoreTest, MatchersFollowTheirRules)
{
    TBrowserWindow window{};
    TBrowserWindow otherWindow{};
    TBrowserPane* pane = &window.fRootPane;
    pane->fWindow = &window;
    otherWindow.fRootPane.fWindow = &otherWindow;
    // A matcher holds the pane or window it looks for as an integer, so the pointers are converted
    // the same way for each row.
    auto key = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };

    // The load's target pane and its requester lie in different windows, so a row can tell which
    // of the two a kind of matcher looks at.
    TBrowserCommand load = Command(TOVA_BROWSER_CMD_LOAD);
    load.fPane = &otherWindow.fRootPane;
    load.fRequester = pane;
    TBrowserCommand error = Command(TOVA_BROWSER_CMD_LOADERROR);
    error.fPane = pane;
    error.fWindow = &window;
    // The asking pane lies in one window and the window to close is the other, so both can be
    // matched apart.
    TBrowserCommand closing = Command(TOVA_BROWSER_CMD_CLOSEWINDOW);
    closing.fWindow = &otherWindow;
    closing.fRequester = pane;
    // The wanted pane is the second entry, so a match proves that the search goes past the first.
    TBrowserHistoryPaneEntry entries[] = {{&otherWindow.fRootPane, nullptr, 0}, {pane, nullptr, 0}};
    TBrowserCommand move = Command(TOVA_BROWSER_CMD_HISTORYMOVE);
    move.fWindow = &otherWindow;
    move.u.fHistoryMove.fEntries = entries;
    move.u.fHistoryMove.fCount = 2;
    // The virus notices name the pane their answer goes to (source 0 its document).
    TBrowserCommand virus = Command(TOVA_BROWSER_CMD_VIRUSDETECTED);
    virus.fPane = pane;
    virus.fWindow = &window;
    // No window is set here, unlike the other virus commands, so the row that matches by window
    // can succeed only through the pane.
    TBrowserCommand check = Command(TOVA_BROWSER_CMD_VIRUSCHECK);
    check.fPane = pane;
    TBrowserCommand failed = Command(TOVA_BROWSER_CMD_VIRUSERROR);
    failed.fPane = pane;
    failed.fWindow = &window;
    struct Row {
        const char* name;
        const TBrowserCommand* command;
        TBrowserCommandMatcher matcher;
        bool accepts;
    };
    // Each matcher gives a kind, a key and a mode. For example kind 7 with the load's requester is
    // refused in mode 1 and accepted in mode 0, while kind 8 accepts the target pane's window and
    // refuses the requester's.
    const Row rows[] = {
        {"R: the requesting pane", &load, {1, key(pane), 0, 0}, true},
        {"R mode 1 leaves loads", &load, {7, key(pane), 1, 0}, false},
        {"R mode 0 takes loads", &load, {7, key(pane), 0, 0}, true},
        {"W: the pane's window", &load, {8, key(&otherWindow), 0, 0}, true},
        {"W: not the requester's", &load, {8, key(&window), 0, 0}, false},
        {"S: no script bit", &load, {3, key(pane), 0, 0}, false},
        {"load error, mode 2", &error, {7, key(pane), 2, 0}, false},
        {"load error, window", &error, {2, key(&window), 0, 0}, true},
        {"kind 12 accepts nothing", &error, {12, 0, 0, 0}, false},
        {"R: the pane asking to close", &closing, {1, key(pane), 0, 0}, true},
        {"W: the asking pane's window", &closing, {8, key(&window), 0, 0}, true},
        {"W: the window to close", &closing, {2, key(&otherWindow), 0, 0}, true},
        {"R: a pane the move loads", &move, {1, key(pane), 0, 0}, true},
        {"R mode 0 prunes the move instead", &move, {7, key(pane), 0, 0}, false},
        {"R: a deleted pane's virus answer", &virus, {7, key(pane), 0, 0}, true},
        {"R: a cleared pane keeps its virus answer", &virus, {7, key(pane), 1, 0}, false},
        {"R: another pane's virus answer", &virus, {7, key(&otherWindow.fRootPane), 0, 0}, false},
        {"W: a deleted window's virus answer", &virus, {8, key(&window), 0, 0}, true},
        {"R: a deleted pane's virus check", &check, {7, key(pane), 0, 0}, true},
        {"W: the check's pane's window", &check, {8, key(&window), 0, 0}, true},
        {"R: a deleted pane's virus failure", &failed, {1, key(pane), 0, 0}, true},
        {"W: not another window's virus failure", &failed, {8, key(&otherWindow), 0, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TBrowserCommand_IsMatched(row.command, &row.matcher) != 0, row.accepts);
    }
    // Equality has its own rules: a matcher of kind 11 is not equal even to itself, while two of
    // kind 0 are equal although their keys, 1 and 2, differ.
    const TBrowserCommandMatcher eleven{11, 1, 2, 0}, zero{0, 1, 0, 0}, zero2{0, 2, 0, 0};
    EXPECT_FALSE(TBrowserCommandMatcher_IsEqual(&eleven, &eleven));
    EXPECT_TRUE(TBrowserCommandMatcher_IsEqual(&zero, &zero2));
}

// A deleted pane's load leaves a queued history move, which goes on for the
// other panes; its cache entry is given back, and the move's target entry
// with it when that was the pane's.
TEST_F(BrowserCoreTest, ADeletedPaneLeavesAQueuedHistoryMove)
{
    // The cache below finds nothing and only notes which entries are given back, in order, so a
    // double or a missing release shows.
    std::vector<const void*> released;
    TBrowserMemoryCache cache{[](void*, TFixedString, int32_t, TPostData*, int32_t) -> const void* { return nullptr; },
                              [](void* data, const void* entry) {
                                  static_cast<std::vector<const void*>*>(data)->push_back(entry);
                              },
                              &released};
    fBrowser.fMemoryCache = &cache;
    TBrowserWindow window{};
    window.fBrowser = &fBrowser;
    TBrowserPane frames[3]{};
    // Only the addresses of these are used, as three cache entries that can be told apart.
    static const int kCached[3] = {};
    TBrowserCommand move = Command(TOVA_BROWSER_CMD_HISTORYMOVE);
    move.fWindow = &window;
    // The array comes from the library's allocator and not from the stack, because the posted move
    // owns it from then on.
    auto* entries = static_cast<TBrowserHistoryPaneEntry*>(tova_std_memory_zeroalloc(3 * sizeof(TBrowserHistoryPaneEntry)));
    ASSERT_NE(entries, nullptr);
    for (int i = 0; i < 3; ++i)
        entries[i] = TBrowserHistoryPaneEntry{&frames[i], &kCached[i], uint32_t(i)};
    move.u.fHistoryMove.fEntries = entries;
    move.u.fHistoryMove.fCount = 3;
    // The target is the middle pane's own entry, so taking that pane out must clear the target as
    // well.
    move.u.fHistoryMove.fTargetCacheEntry = &kCached[1];
    ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &move));

    // Mode 1 is for a pane that is cleared but lives on, mode 0 for one that is deleted; only the
    // second takes its entry out of the move.
    TBrowser_CancelPaneCommands(&fBrowser, &frames[1], 1);
    EXPECT_TRUE(released.empty()) << "a pane cleared for a new page keeps its load in the move";
    TBrowser_CancelPaneCommands(&fBrowser, &frames[1], 0);
    ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 1);
    TBrowserCommand* queued = TBrowser_CommandFetch(&fBrowser, nullptr);
    ASSERT_NE(queued, nullptr);
    // The move itself is not cancelled, since two of its three panes remain.
    EXPECT_FALSE(queued->fFlags & kBrowserCommand_Cancelled);
    ASSERT_EQ(queued->u.fHistoryMove.fCount, 2);
    EXPECT_EQ(queued->u.fHistoryMove.fEntries[0].fPane, &frames[0]);
    EXPECT_EQ(queued->u.fHistoryMove.fEntries[1].fPane, &frames[2]);
    // The flags were set to each entry's index, so the 2 here shows that the last entry moved up
    // whole into the second place.
    EXPECT_EQ(queued->u.fHistoryMove.fEntries[1].fRequestFlags, 2u);
    EXPECT_EQ(queued->u.fHistoryMove.fTargetCacheEntry, nullptr);
    // The entry was both the pane's and the move's target, but it is given back once.
    EXPECT_EQ(released, (std::vector<const void*>{&kCached[1]}));
    TBrowserCommand_Tidy(queued);
    // One entry went with the deleted pane and the two left go now, which makes three.
    EXPECT_EQ(released.size(), 3u) << "the tidy gives back the entries left";
    // The cache is local to this test while the browser lives until TearDown, so the pointer must
    // not stay behind.
    fBrowser.fMemoryCache = nullptr;
}

// What a pane's scripts asked for waits while it is queued, ordinary or
// urgent; another pane's, a cancelled one left for the purge and a fetched
// one do not.
TEST_F(BrowserCoreTest, APanesScriptCommandWaitsWhileItIsQueued)
{
    TBrowserPane pane{}, other{};
    EXPECT_FALSE(TBrowser_PaneScriptCommandWaits(&fBrowser, &pane)) << "an empty queue";
    TBrowserCommand others = Command(11, 1);
    others.fPane = &other;
    ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &others));
    // A load counts as a script's command only when it is marked so, and this one is not.
    TBrowserCommand plainLoad = Command(TOVA_BROWSER_CMD_LOAD, 2);
    plainLoad.fPane = &pane;
    ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &plainLoad));
    EXPECT_FALSE(TBrowser_PaneScriptCommandWaits(&fBrowser, &pane)) << "another pane's dialog, a load no script made";
    EXPECT_TRUE(TBrowser_PaneScriptCommandWaits(&fBrowser, &other));

    // Locked, the queue parks an urgent post and keeps a cancelled command
    // until the last unlock.
    TBrowserCommandItem* first = TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, 0);
    // The lock is on the very command cancelled next, which therefore stays in the queue with its
    // mark.
    ASSERT_NE(TBrowser_CommandLock(&fBrowser, first), nullptr);
    const TBrowserCommandMatcher others_dialog{1, reinterpret_cast<uintptr_t>(&other), 0, 0};
    TBrowser_CommandCancel(&fBrowser, &others_dialog);
    EXPECT_FALSE(TBrowser_PaneScriptCommandWaits(&fBrowser, &other)) << "cancelled, waiting only for its purge";
    TBrowserCommand dialog = Command(12, 3);
    dialog.fPane = &pane;
    ASSERT_TRUE(TBrowser_PostCommandX(&fBrowser, &dialog, kBrowserPost_Urgent));
    // The parked post is not among the queue's ordinary items, so the search has to look at the
    // parked ones too.
    EXPECT_TRUE(TBrowser_PaneScriptCommandWaits(&fBrowser, &pane)) << "the parked urgent dialog";
    TBrowser_CommandUnlock(&fBrowser, first);
    // The unlock purges the cancelled 1 and puts the urgent 3 at the head, before the load with
    // value 2.
    EXPECT_EQ(FetchAllValues(), (std::vector<int32_t>{3, 2}));
    EXPECT_FALSE(TBrowser_PaneScriptCommandWaits(&fBrowser, &pane)) << "fetched";
}

TEST_F(BrowserCoreTest, MakersCopyWhatTheyCarry)
{
    TBrowserWindow window{};
    window.fBrowser = &fBrowser;
    TBrowserPane* pane = &window.fRootPane;
    pane->fWindow = &window;
    const TFixedString url = FixedString_NewCS("http://a.example/x");
    ASSERT_NE(url, tova_handle_nil);

    // Some codes are changed on their way to the host: -7 and -12 both arrive as -1, while -13 and
    // 404 go through as they are.
    for (const auto& [given, sent] : {std::pair{-7, -1}, {-12, -1}, {-13, -13}, {404, 404}}) {
        SCOPED_TRACE(given);
        ASSERT_EQ(TBrowser_PostLoadError(&fBrowser, pane, given, 0, url, TOVA_CONTENT_BY_HISTORY, 0, tova_true), 1);
        TBrowserCommand taken;
        // The take hands the command over to this record, so its strings are this test's to
        // release with the tidy.
        ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &taken));
        EXPECT_EQ(taken.fErrorCode, sent);
        EXPECT_EQ(taken.u.fLoadError.fHistoryLoad, 1);
        EXPECT_STREQ(taken.fMessage, "http://a.example/x");
        TBrowserCommand_Tidy(&taken);
    }

    TRequestOrigin origin{};
    TRequestOrigin_Set(&origin, 3, 7, tova_pix_nil);
    for (const char* target : {"_blank", static_cast<const char*>(nullptr), "side"}) {
        SCOPED_TRACE(target ? target : "none");
        // Made anew for each target, because the post moves the request into the command and
        // leaves this one empty.
        TContentRequest carried;
        ASSERT_EQ(TContentRequest_InitWithURL(&carried, &fBrowser.fContentClass, 1, TOVA_CONTENT_METHOD_GET,
                                              tova_handle_nil, url, 1, nullptr),
                  TOVA_E_OK);
        ASSERT_EQ(TBrowser_PostOpenWindow(&fBrowser, pane, target, tova_handle_nil, 0, &carried, nullptr, nullptr,
                                          &origin, nullptr),
                  1);
        EXPECT_EQ(TContentRequest_URL(&carried), tova_handle_nil) << "the request is moved in";
        // The emptied request may still be tidied, so a caller can do this whatever the post did
        // with it.
        TContentRequest_Tidy(&carried);
        TBrowserCommand taken;
        ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &taken));
        EXPECT_EQ(taken.fValue, 1);
        EXPECT_TRUE(taken.u.fOpenWindow.fCarried);
        // The command carries a target name for "side" alone; both "_blank" and no target arrive
        // without one.
        EXPECT_EQ(taken.u.fOpenWindow.fTarget != tova_handle_nil, target && std::strcmp(target, "side") == 0);
        EXPECT_EQ(taken.fOrigin.fKind, 3);
        EXPECT_EQ(taken.fOrigin.fValue, 7);
        TBrowserCommand_Tidy(&taken);
    }
    ASSERT_EQ(TBrowser_PostCloseWindow(&fBrowser, pane, &window, 2, &origin), 1);
    TBrowserCommand closing;
    ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &closing));
    EXPECT_EQ(closing.fType, TOVA_BROWSER_CMD_CLOSEWINDOW);
    EXPECT_EQ(closing.fOrigin.fKind, 3);
    TBrowserCommand_Tidy(&closing);

    // A load request counts in the window's document progress until answered.
    TContentRequest request;
    ASSERT_EQ(TContentRequest_InitWithURL(&request, &fBrowser.fContentClass, 1, TOVA_CONTENT_METHOD_GET,
                                          tova_handle_nil, url, 1, nullptr),
              TOVA_E_OK);
    ASSERT_EQ(TBrowser_PostLoadRequest(&fBrowser, pane, nullptr, &request, nullptr, tova_pix_nil, nullptr), 1);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(&window), 1);
    TBrowserCommand* fetched = TBrowser_CommandFetch(&fBrowser, nullptr);
    TBrowserReply reply{};
    TBrowserReply_Initialize(&reply, fetched);
    // Answer 0 refuses the load, so nothing is started and the count raised by the request goes
    // back to 0.
    reply.fAnswer = 0;
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, fetched, &reply), 1);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(&window), 0);
    FetchAllValues();  // the window's document notices

    // An inclusion's request is prepared by its class before it is carried.
    fBrowser.fContentClass.fInclusionProc = [](TContentClass*, TContentRequest* prepared) {
        prepared->fFlag |= TOVA_CONTENT_BY_NOSHARE;
    };
    ASSERT_EQ(TContentRequest_InitWithURL(&request, &fBrowser.fContentClass, TOVA_CONTENT_BY_INCLUSION,
                                          TOVA_CONTENT_METHOD_GET, tova_handle_nil, url, 1, nullptr),
              TOVA_E_OK);
    ASSERT_EQ(TBrowser_PostInclusionRequest(&fBrowser, pane, &request, 5, 2, 0, &origin), 1);
    // Taken away once the request is posted; the flag seen below was therefore set during the post
    // and not at the take.
    fBrowser.fContentClass.fInclusionProc = nullptr;
    TBrowserCommand inclusion;
    ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &inclusion));
    EXPECT_EQ(inclusion.fType, TOVA_BROWSER_CMD_INCLUSION);
    EXPECT_NE(inclusion.u.fInclusion.fRequest.fFlag & TOVA_CONTENT_BY_NOSHARE, 0u);
    EXPECT_EQ(inclusion.fOrigin.fKind, 3);
    TBrowserCommand_Tidy(&inclusion);
    TContentRequest_Tidy(&request);
    (void)TFixedString_Delete(url);
}

// ---- The URL virus check of loads and redirects -------------------------------------------

int32_t gURLVerdict = 0;
// Holds the character set of the latest check, so it must be read right after the post it belongs
// to.
int32_t gURLCharset = -1;
int32_t URLVerdict(TVirusChecker*, const char*, int32_t, int32_t charset)
{
    gURLCharset = charset;
    return gURLVerdict;
}

TEST_F(BrowserCoreTest, LoadsAndRedirectsCarryTheirURLsVirusVerdict)
{
    VirusCheckers checkers;
    // The shared procedure answers with gURLVerdict, so each case chooses its verdict before it
    // posts.
    checkers.fURL.fCheckURLProc = URLVerdict;
    // The flags offer the URL checker alone; the test of the data checks passes them the other way
    // round.
    TBrowser_SetVirusCheckerFactory(&fBrowser, checkers.Factory(false, true));

    TBrowserWindow window{};
    window.fBrowser = &fBrowser;
    TBrowserPane* pane = &window.fRootPane;
    pane->fWindow = &window;
    // The asking page has its own window and character set 17, so the 17 seen by the checker can
    // have come only from the asking pane and not from the one that loads.
    TBrowserWindow askingWindow{};
    askingWindow.fBrowser = &fBrowser;
    TBrowserPane* asking = &askingWindow.fRootPane;
    asking->fWindow = &askingWindow;
    const DocumentCharsets askingSets(asking, 17, 1);
    const TFixedString from = FixedString_NewCS("http://a.example/from");
    const TFixedString url = FixedString_NewCS("http://a.example/x");
    TRequestOrigin origin{};
    TRequestOrigin_Set(&origin, 3, 7, tova_pix_nil);
    // The second setting replaces the kind and value, 5 and 9, but the first pair stays on record
    // beside them.
    TRequestOrigin_Set(&origin, 5, 9, tova_pix_nil);
    EXPECT_EQ(origin.fFirstKind, 3) << "the first setting stays";
    EXPECT_EQ(origin.fFirstValue, 7u);

    // A flagged URL is still asked about, with its flag and log; a failed check asks nothing.
    const struct {
        int32_t verdict;
        bool posted;
    } cases[] = {{0, true}, {3, true}, {-4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verdict);
        gURLVerdict = c.verdict;
        TContentRequest request;
        ASSERT_EQ(TContentRequest_InitWithURL(&request, &fBrowser.fContentClass, 0, TOVA_CONTENT_METHOD_GET,
                                              tova_handle_nil, url, 1, nullptr),
                  TOVA_E_OK);
        EXPECT_EQ(TBrowser_PostLoadRequest(&fBrowser, pane, asking, &request, nullptr, tova_pix_nil, &origin),
                  c.posted ? 1 : 0);
        EXPECT_EQ(gURLCharset, 17) << "a load's URL is read in the asking page's character set";
        // Tidied in every case: a post refused for a failed check may leave the request with its
        // caller.
        TContentRequest_Tidy(&request);
        EXPECT_EQ(TBrowser_PostRedirectDialog(&fBrowser, nullptr, 302, 0, 1, from, url), c.posted ? 1 : 0);
        // The redirect names no pane whose page could give a character set, and the checker is
        // told 4.
        EXPECT_EQ(gURLCharset, 4);
        // Both questions, or the host hearing twice of the failed check; the progress notices aside.
        int32_t seen = 0;
        while (TBrowserCommand* fetched = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            const int32_t code = fetched->fType;
            if (code == TOVA_BROWSER_CMD_VIRUSERROR) {
                ++seen;
                EXPECT_FALSE(c.posted);
                EXPECT_EQ(fetched->fErrorCode, -4);
                EXPECT_STREQ(fetched->fMessage, "http://a.example/x");
            } else if (code == TOVA_BROWSER_CMD_LOAD || code == TOVA_BROWSER_CMD_REDIRECTDIALOG) {
                ++seen;
                EXPECT_TRUE(c.posted);
                // The mark is 1 for a positive verdict, so the clean 0 gives 0 and the flagged 3
                // gives 1.
                EXPECT_EQ(TBrowserCommand_IsVirusDetected(fetched), c.verdict > 0 ? 1 : 0);
                // The log of a flagged URL is the command's until taken; the tidy frees one left in.
                if (code == TOVA_BROWSER_CMD_LOAD && c.verdict > 0) {
                    // Taking the log passes it to the caller, who must delete it; the second take
                    // finds nothing, so the later tidy cannot free it again.
                    TVirusCheckLog* log = TBrowserCommand_TakeVirusCheckLog(fetched);
                    EXPECT_NE(log, nullptr);
                    EXPECT_EQ(TBrowserCommand_TakeVirusCheckLog(fetched), nullptr);
                    TVirusCheckLog_Delete(log);
                } else if (code == TOVA_BROWSER_CMD_LOAD) {
                    EXPECT_EQ(TBrowserCommand_TakeVirusCheckLog(fetched), nullptr) << "a clean URL has no log";
                }
            }
            if (code == TOVA_BROWSER_CMD_LOAD) {
                EXPECT_EQ(fetched->fOrigin.fKind, 5);
                EXPECT_EQ(fetched->fOrigin.fFirstKind, 3);
                // A load is answered and not just tidied, because its answer is what lowers the
                // window's progress count, checked after the loop.
                TBrowserReply reply{};
                TBrowserReply_Initialize(&reply, fetched);
                reply.fAnswer = 0;
                (void)TBrowser_ReplyToCommand(&fBrowser, fetched, &reply);
            } else {
                TBrowserCommand_Tidy(fetched);  // no channel waits for the redirect
            }
        }
        EXPECT_EQ(seen, 2);
    }
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(&window), 0);
    FetchAllValues();
    // The checkers are local to the test, so the browser must let go of their factory before they
    // end.
    TBrowser_SetVirusCheckerFactory(&fBrowser, nullptr);
    (void)TFixedString_Delete(url);
    (void)TFixedString_Delete(from);
}

int32_t gReplies = 0;
int32_t gTidies = 0;
int32_t CountReply(TBrowser*, TBrowserCommand* command, TBrowserReply* reply)
{
    ++gReplies;
    // The sum shows two things at once: the data bytes reached the procedure, and so did the
    // host's answer.
    return *static_cast<int32_t*>(command->u.fUser.fData) + reply->fAnswer;
}
void CountTidy(TBrowserCommand*) { ++gTidies; }

// The first two fields are what the checker will say, the last two what it was told. A test sets
// all four before each check.
struct DataCheck {
    int32_t verdict, level, type, length;
};
DataCheck gDataCheck;
void DataType(TVirusChecker*, int32_t type) { gDataCheck.type = type; }
void DataLength(TVirusChecker*, int32_t length) { gDataCheck.length = length; }
int32_t DataVerdict(TVirusChecker*, const void*, int32_t, tova_bool, int32_t* level)
{
    *level = gDataCheck.level;
    return gDataCheck.verdict;
}

TEST_F(BrowserCoreTest, DataChecksGiveTheVerdictAndLevelOrTellTheHostOfTheFailure)
{
    // No checker is set yet. The level starts at -1, so the 0 expected after the call must have
    // been written by it.
    const char data[] = "payload";
    int32_t level = -1;
    EXPECT_EQ(TBrowser_VirusCheckData(&fBrowser, data, 7, 14, 700, nullptr, &level), 0) << "no checker: clean";
    EXPECT_EQ(level, 0);

    VirusCheckers checkers;
    checkers.fData.fSetTypeProc = DataType;
    checkers.fData.fSetLengthProc = DataLength;
    checkers.fData.fCheckProc = DataVerdict;
    TBrowser_SetVirusCheckerFactory(&fBrowser, checkers.Factory(true, false));
    struct Row {
        int32_t verdict, level;
        int32_t result, reported;
        bool told;
    };
    // In the last row the checker sets a level of 9 and then fails: the caller gets the failure -4
    // but a level of 0, and the host is told.
    const Row rows[] = {{0, 0, 0, 0, false}, {2, 5, 2, 5, false}, {-4, 9, -4, 0, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.verdict);
        gDataCheck = DataCheck{row.verdict, row.level, 0, 0};
        level = -1;
        EXPECT_EQ(TBrowser_VirusCheckData(&fBrowser, data, 7, 14, 700, nullptr, &level), row.result);
        EXPECT_EQ(level, row.reported);
        EXPECT_EQ(gDataCheck.type, 14);
        // The checker is told 700, the length given for the whole, and not the 7 bytes handed over
        // in this call.
        EXPECT_EQ(gDataCheck.length, 700);
        TBrowserCommand* fetched = TBrowser_CommandFetch(&fBrowser, nullptr);
        // A finding of 2 is the caller's to act on and posts nothing; just the failed check leaves
        // a command for the host.
        EXPECT_EQ(fetched != nullptr, row.told);
        if (fetched) {
            EXPECT_EQ(fetched->fType, TOVA_BROWSER_CMD_VIRUSERROR);
            EXPECT_EQ(fetched->fErrorCode, -4);
            TBrowserCommand_Tidy(fetched);
        }
    }
    TBrowser_SetVirusCheckerFactory(&fBrowser, nullptr);
}

TEST_F(BrowserCoreTest, DataCommandsOwnACopyAndWithoutMemoryPostNothing)
{
    gReplies = gTidies = 0;
    int32_t data = 40;
    ASSERT_EQ(TBrowser_PostDataCommand(&fBrowser, 101, 0, nullptr, CountReply, CountTidy, nullptr, &data, 4), 1);
    // Changed after the post, so the reply's 42, the old 40 plus the answer 2, proves that the
    // command has its own copy.
    data = 0;
    TBrowserCommand* fetched = TBrowser_CommandFetch(&fBrowser, nullptr);
    TBrowserReply reply{2, nullptr, nullptr, {}};
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, fetched, &reply), 42);
    // The reply tidies the command itself, so the test must not tidy it again.
    EXPECT_EQ(gTidies, 1);

    // The first function reports whether the command was posted while an allocation was made to
    // fail; the second checks what a failed try left behind.
    TovaFailEachAllocation(
        [&] { return TBrowser_PostDataCommand(&fBrowser, 102, 0, nullptr, nullptr, CountTidy, nullptr, &data, 4) == 1; },
        [&] {
            // The shortage itself is told to the host, from a reserve item.
            while (TBrowserCommand* notice = TBrowser_CommandFetch(&fBrowser, nullptr)) {
                EXPECT_EQ(notice->fType, TOVA_BROWSER_CMD_ERRORNOTICE);
                TBrowserCommand_Tidy(notice);
            }
            EXPECT_EQ(gTidies, 1) << "the caller's tidy runs only for a queued command";
        });
    FetchAllValues();
}

// Data that cannot be copied posts nothing, and the caller's tidy never runs.
TEST_F(BrowserCoreTest, ADataCommandWithoutItsBytesIsNotPosted)
{
    gTidies = 0;
    struct Row {
        const char* name;
        const void* data;
        int32_t size;
        int32_t result;
    };
    const int32_t word = 7;
    // Bytes that are promised but not there and a negative size are refused, while no data with a
    // size of 0 is an ordinary command without data.
    const Row rows[] = {
        {"no data of some bytes", nullptr, 4, 0},
        {"a negative size", &word, -1, 0},
        {"no data of no bytes", nullptr, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TBrowser_PostDataCommand(&fBrowser, 103, 0, nullptr, nullptr, CountTidy, nullptr, row.data, row.size),
                  row.result);
        TBrowserCommand* fetched = TBrowser_CommandFetch(&fBrowser, nullptr);
        EXPECT_EQ(fetched != nullptr, row.result == 1);
        if (fetched)
            TBrowserCommand_Tidy(fetched);
    }
    // Of the three rows one was posted, and its tidy above is the one counted; a refused post
    // never ran the procedure.
    EXPECT_EQ(gTidies, 1) << "only the posted command is tidied";
}

// Notices have no continuation of their own: a reply only tidies them and
// wakes the host, unless a user command's reply procedure answers.
TEST_F(BrowserCoreTest, ANoticesReplyOnlyTidiesItUnlessAUserReplyProcedureAnswers)
{
    gReplies = 0;
    int32_t data = 5;
    struct Row {
        int32_t code;
        bool userReply;
        // Codes 23 and 110 stand here with and without a user reply, so the difference in result
        // comes from the flag and the procedure and not from the code.
        int32_t result;
    } const rows[] = {{21, false, 1}, {23, false, 1}, {24, false, 1}, {28, false, 1}, {37, false, 1},
                      {23, true, 7},  {110, true, 7}, {110, false, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        TBrowserCommand notice = Command(row.code);
        if (row.userReply) {
            // Three things go together: the flag marks the command as a user's, and the data and
            // procedure give its answer, 5 plus the reply's 2.
            notice.fFlags = kBrowserCommand_User;
            notice.u.fUser.fData = &data;
            notice.u.fUser.fReply = CountReply;
        }
        ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &notice));
        TBrowserCommand* fetched = TBrowser_CommandFetch(&fBrowser, nullptr);
        ASSERT_NE(fetched, nullptr);
        // Counted after the post and the fetch, so the rise checked below belongs to the reply.
        const int32_t wakeUps = fWakeUps;
        const int32_t replies = gReplies;
        TBrowserReply reply{2, nullptr, nullptr, {}};
        EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, fetched, &reply), row.result);
        EXPECT_EQ(gReplies - replies, row.userReply ? 1 : 0);
        EXPECT_TRUE(TBrowserCommand_IsTidied(fetched));
        EXPECT_GT(fWakeUps, wakeUps);
        EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0) << "nothing follows";
    }
}

using BrowserCreationTest = TovaTankTest;

// Uses the plain tank fixture, since the test has to make the browser itself. The strings are set
// up once outside the failing tries, so the failures strike the browser's own steps, after each of
// which it must not count as initialised.
TEST_F(BrowserCreationTest, AFailedStepTakesDownWhatWasMade)
{
    FixedString_Initialize();
    TBrowser browser{};
    TovaFailEachAllocation(
        [&] { return TBrowser_StandardInitialize(&browser) != 0; },
        [&] { EXPECT_EQ(browser.fInitialized, 0); },
        [&] { TBrowser_StandardFinalize(&browser); });
    // A browser that came up ends leaving nothing either (the leak check).
    TBrowser_StandardFinalize(&browser);
    FixedString_Finalize();
}

}  // namespace

namespace {

// The page images are converted into the host's types: a display of 32 bits
// shows none of the image module's 16-bit defaults, so the host's choice must
// reach the module the pages decode with.
TEST_F(BrowserCoreTest, TheHostsNativePixelTypesReachThePagesImageModule)
{
    // Held by reference, so each check below reads the live module after a setting and not an old
    // copy.
    const TWWWImageModule& module = TBrowser_PageDepotClass(&fBrowser)->fImageModule;
    // First the defaults are pinned, both of them 16-bit types, so that the settings that follow
    // are known to change something.
    EXPECT_EQ(module.fNativePixelMapType[TOVA_WWWPIXMAP_RGB32], TOVA_WWWPIXMAP_RGB16);
    EXPECT_EQ(module.fNativePixelMapType[TOVA_WWWPIXMAP_ARGB32], TOVA_WWWPIXMAP_RGB16MASK);
    TBrowser_SetNativePixelMapType(&fBrowser, TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB32);
    TBrowser_SetNativePixelMapType(&fBrowser, TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_ARGB32);
    EXPECT_EQ(module.fNativePixelMapType[TOVA_WWWPIXMAP_RGB32], TOVA_WWWPIXMAP_RGB32);
    EXPECT_EQ(module.fNativePixelMapType[TOVA_WWWPIXMAP_ARGB32], TOVA_WWWPIXMAP_ARGB32);
    EXPECT_EQ(TBrowser_NativePixelMapType(&fBrowser, TOVA_WWWPIXMAP_RGB32), TOVA_WWWPIXMAP_RGB32);
    // Every image type the decoders write may be given its native type, not only the two 32-bit ones.
    for (const int32_t kind : {int32_t(TOVA_WWWPIXMAP_RGB32MASK), int32_t(TOVA_WWWPIXMAP_RGB16),
                               int32_t(TOVA_WWWPIXMAP_CLUTINDEX), int32_t(TOVA_WWWPIXMAP_CLUT8)}) {
        TBrowser_SetNativePixelMapType(&fBrowser, kind, TOVA_WWWPIXMAP_RGB12);
        EXPECT_EQ(module.fNativePixelMapType[kind], TOVA_WWWPIXMAP_RGB12) << kind;
    }
    // The browser keeps the two 32-bit ones for what it makes later.
    for (const int32_t kind : {int32_t(TOVA_WWWPIXMAP_RGB32), int32_t(TOVA_WWWPIXMAP_ARGB32)}) {
        // Both types were set once already, so the getter must follow the latest setting and not
        // keep the first.
        TBrowser_SetNativePixelMapType(&fBrowser, kind, TOVA_WWWPIXMAP_RGB12);
        EXPECT_EQ(TBrowser_NativePixelMapType(&fBrowser, kind), TOVA_WWWPIXMAP_RGB12) << kind;
    }
}

// The host's registries check their browser as every host operation does:
// without one they answer nothing and keep nothing.
TEST_F(BrowserCoreTest, ARegistryCalledWithoutABrowserAnswersNothing)
{
    // The calls return different types or nothing at all, so each is wrapped to give one 64-bit
    // number. For those without a result the 0 is the wrapper's own, and the row shows that the
    // call comes back.
    struct Row {
        const char* name;
        std::function<int64_t()> call;
        int64_t expected;
    };
    // Any address that is not nil will do for a factory; without a browser it must not be kept or
    // handed back.
    int32_t factory = 0;
    const uint8_t picture[] = {'G', 'I', 'F'};
    const Row rows[] = {
        {"channel", [] { return TBrowser_RegisterChannel(nullptr, 3, TBrowser_SecondChannel(nullptr)); }, 0},
        {"unregister", [] { TBrowser_UnregisterChannel(nullptr, 3); return int64_t{0}; }, 0},
        {"size limit", [] { TBrowser_SetContentSizeLimit(nullptr, 10, 1); return int64_t{0}; }, 0},
        {"native type", [] { TBrowser_SetNativePixelMapType(nullptr, TOVA_WWWPIXMAP_RGB32, 4); return int64_t{0}; }, 0},
        {"native types", [] { TBrowser_SetNativePixelMapTypes(nullptr, 4, 6); return int64_t{0}; }, 0},
        {"image", [&] { return TBrowser_SetImage(nullptr, 0, 14, picture, int32_t(sizeof picture)); }, 0},
        {"default images", [] { return TBrowser_SetDefaultImage(nullptr); }, 0},
        {"user agent", [] { return int64_t(TBrowser_SetUserAgent(nullptr, "agent")); }, 0},
        {"navigator", [] { return int64_t(TBrowser_SetNavigatorString(nullptr, 1, "name")); }, 0},
        {"image guard", [] { return TBrowser_SetImageUseGuard(nullptr, 1); }, 0},
        {"virus checker", [&] { return int64_t(TBrowser_SetVirusCheckerFactory(nullptr, &factory) != nullptr); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(), row.expected);
    }
    // Stands outside the table because this call answers with an error code, where the rows expect
    // 0.
    EXPECT_NE(TBrowser_AddDomainName(nullptr, "example.com", 11, 0), TOVA_E_OK);
}

}  // namespace
