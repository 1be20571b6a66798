// Browser commands: default replies, filters, the reply's continuation and
// release, user commands and the command handler.
#include <cstring>

#include "tova/libinet/http/tova_http_cookie.h"
#include "tova/libwww/browser/tests/browser_cmd_test_support.h"

using namespace browser_cmd_test;

namespace {

// Commands built here carry CountDrop, so gDrops tells a cancelled command from an answered or
// released one. Replies and releases are expected to leave it at 0, while a cancel that takes such
// a command adds 1.
class CommandTest : public BrowserCmdTest {
protected:
    // Builds a command with nothing but its code and drop procedure set, so a test fills in just
    // the fields it is about. The clear has to come first: the local starts uninitialised, and a
    // later clear would also hit the two fields set here.
    TBrowserCommand Blank(int32_t code)
    {
        TBrowserCommand command;
        TBrowserCommand_Clear(&command);
        command.fCode = code;
        command.fDrop = CountDrop;
        return command;
    }
    TBrowserWindow fWindow{};
    TBrowserWindow fOtherWindow{};
    // The two panes sit in different windows, so a filter on one pane or window has a real
    // counterpart that must not match. The open result of 1 is what a reply that opens a request
    // hands back, unless a test changes it.
    TBrowserPane fPane{.fWindow = &fWindow, .fId = 1, .fOpenResult = 1};
    TBrowserPane fOtherPane{.fWindow = &fOtherWindow, .fId = 2, .fOpenResult = 1};
};

// One code with the reply words expected after the defaults are filled in. An expected 77 means
// that the word was left as it was.
struct DefaultCase {
    int32_t code;
    int32_t status;  // code 5 only
    intptr_t r0, r1, r2;
};

class ReplyDefaultTest : public CommandTest, public ::testing::WithParamInterface<DefaultCase> {};

// Checks which reply words the defaults write and which they leave alone, by starting from a reply
// full of a marker value.
TEST_P(ReplyDefaultTest, FillsTheDefaultsOfTheCode)
{
    const DefaultCase& c = GetParam();
    TBrowserCommand command = Blank(c.code);
    command.fRedirect.fStatus = c.status;
    // Gives the redirect cases a method to keep or to replace: status 307 passes 4 on in r1, while
    // 302 turns it into 1.
    command.fRedirect.fMethod = 4;
    // No expected default equals 77, so a word that still holds it was not written. A zeroed reply
    // could not tell a default of 0 from no default at all.
    TBrowserReply reply{{77, 77, 77, 77, 77}};
    TBrowserReply_Initialize(&reply, &command);
    EXPECT_EQ(reply.fR[0], c.r0);
    EXPECT_EQ(reply.fR[1], c.r1);
    EXPECT_EQ(reply.fR[2], c.r2);
    EXPECT_EQ(reply.fR[4], 77);
}

// The answers differ by code: 0, 2 and 14 default to 1 in r0, 3, 11 and 15 to 0, and 9 to -1. Code
// 7 clears three words. Codes 10, 23 and 101 have no defaults, so the reply keeps whatever it held
// before.
INSTANTIATE_TEST_SUITE_P(Codes, ReplyDefaultTest,
                         ::testing::Values(DefaultCase{0, 0, 1, 77, 77}, DefaultCase{2, 0, 1, 77, 77},
                                           DefaultCase{14, 0, 1, 77, 77}, DefaultCase{3, 0, 0, 77, 77},
                                           DefaultCase{15, 0, 0, 77, 77}, DefaultCase{11, 0, 0, 77, 77},
                                           DefaultCase{5, 307, 1, 4, 77}, DefaultCase{5, 302, 1, 1, 77},
                                           DefaultCase{7, 0, 0, 0, 0}, DefaultCase{9, 0, -1, 77, 77},
                                           DefaultCase{12, 0, 0, 0, 77}, DefaultCase{13, 0, 0, 1, 77},
                                           DefaultCase{10, 0, 77, 77, 77}, DefaultCase{23, 0, 77, 77, 77},
                                           DefaultCase{101, 0, 77, 77, 77}));

// Which commands a pane filter (kind 1) and a window filter (kind 2) take.
using Setter = void (*)(TBrowserCommand* command, TBrowserPane* pane, TBrowserWindow* window);
// A case fills a single word of an otherwise blank command, so a match can come from no other
// word.
struct MatchCase {
    const char* name;
    int32_t code;
    Setter set;  // names the pane or the window in the code's word
    bool pane, window;  // matched by fPane's filter, by fWindow's filter
};

class MatchTest : public CommandTest, public ::testing::WithParamInterface<MatchCase> {};

// Tries four filters on one command: the pane and window that the case may name, and a second pair
// that it never names. The second pair must fail in each case, which catches a filter that matches
// by code alone.
TEST_P(MatchTest, FindsThePaneOrWindowInItsWord)
{
    const MatchCase& c = GetParam();
    TBrowserCommand command = Blank(c.code);
    c.set(&command, &fPane, &fWindow);
    // A filter is a kind followed by two words. For the pane and window kinds the first word is
    // the address looked for, and the second is left at 0 here.
    const TBrowserCommandFilter byPane{TOVA_BROWSER_FILTER_PANE, reinterpret_cast<uintptr_t>(&fPane), 0};
    const TBrowserCommandFilter byWindow{TOVA_BROWSER_FILTER_WINDOW, reinterpret_cast<uintptr_t>(&fWindow), 0};
    const TBrowserCommandFilter otherPane{TOVA_BROWSER_FILTER_PANE, reinterpret_cast<uintptr_t>(&fOtherPane), 0};
    const TBrowserCommandFilter otherWindow{TOVA_BROWSER_FILTER_WINDOW, reinterpret_cast<uintptr_t>(&fOtherWindow),
                                            0};
    EXPECT_EQ(bool(TBrowserCommand_IsMatched(&command, &byPane)), c.pane);
    EXPECT_EQ(bool(TBrowserCommand_IsMatched(&command, &byWindow)), c.window);
    EXPECT_FALSE(TBrowserCommand_IsMatched(&command, &otherPane));
    EXPECT_FALSE(TBrowserCommand_IsMatched(&command, &otherWindow));
}

// Makes a lambda without captures, which converts to the plain function pointer Setter. The void
// casts keep a body that uses just one of the two parameters free of unused-parameter warnings.
#define SET(body) [](TBrowserCommand* c, TBrowserPane* p, TBrowserWindow* w) { (void)p, (void)w, body; }
// Two groups of codes name a pane. In the rows from LoadPane to Plugin a pane also matches the
// filter of its window, as fPane leads to fWindow. In PaneState, Mismatch, Display, Error and
// Notice it does not, and the window must be named in its own field. The Cookie row puts a pane's
// address in the first word of code 3 and matches neither: a word counts as a pane only where the
// code says so.
INSTANTIATE_TEST_SUITE_P(
    Codes, MatchTest,
    ::testing::Values(MatchCase{"LoadPane", 0, SET(c->fLoad.fPane = p), true, true},
                      MatchCase{"LoadRequester", 0, SET(c->fLoad.fRequestingPane = p), true, true},
                      MatchCase{"Inclusion", 1, SET(c->fInclusion.fPane = p), true, true},
                      MatchCase{"OpenTarget", 13, SET(c->fOpenTarget.fPane = p), true, true},
                      MatchCase{"Deferred", 31, SET(c->fDeferredLocation.fPane = p), true, true},
                      MatchCase{"Viewer", 32, SET(c->fViewerReference.fPane = p), true, true},
                      MatchCase{"CloseByPane", 14, SET(c->fCloseWindow.fArgument = intptr_t(p)), true, true},
                      MatchCase{"Plugin", 15, SET(c->fPluginRequest.fPane = p), true, true},
                      MatchCase{"PaneState", 21, SET(c->fPaneState.fTarget.fPane = p), true, false},
                      MatchCase{"PaneWindow", 22, SET(c->fPaneState.fTarget.fWindow = w), false, true},
                      MatchCase{"Mismatch", 30, SET(c->fFormatMismatch.fTarget.fPane = p), true, false},
                      MatchCase{"Display", 24, SET(c->fPaneDisplay.fPane = p), true, false},
                      MatchCase{"DisplayWindow", 24, SET(c->fPaneDisplay.fWindow = w), false, true},
                      MatchCase{"Error", 26, SET(c->fContentError.fTarget.fPane = p), true, false},
                      MatchCase{"ErrorWindow", 26, SET(c->fContentError.fTarget.fWindow = w), false, true},
                      MatchCase{"Notice", 29, SET(c->fErrorNotice.fTarget.fPane = p), true, false},
                      MatchCase{"NoticeWindow", 29, SET(c->fErrorNotice.fTarget.fWindow = w), false, true},
                      MatchCase{"History", 2, SET(c->fHistoryMove.fWindow = w), false, true},
                      MatchCase{"Close", 14, SET(c->fCloseWindow.fWindow = w), false, true},
                      MatchCase{"Deleted", 19, SET(c->fWindow.fWindow = w), false, true},
                      MatchCase{"WindowState", 23, SET(c->fWindow.fWindow = w), false, true},
                      MatchCase{"Mode", 36, SET(c->fModeDecision.fWindow = w), false, true},
                      MatchCase{"Cookie", 3, SET(c->fWords[0] = uintptr_t(p)), false, false}),
    [](const auto& test) { return std::string(test.param.name); });
#undef SET

// A dialog that names no pane is taken by any pane or window filter, so cancelling for one pane
// also takes ownerless dialogs.
TEST_F(CommandTest, ScriptDialogsWithoutAPaneMatchEveryPaneAndWindow)
{
    TBrowserCommand command = Blank(TOVA_BROWSER_CMD_SCRIPT_ALERT);
    const TBrowserCommandFilter byPane{TOVA_BROWSER_FILTER_PANE, reinterpret_cast<uintptr_t>(&fPane), 0};
    const TBrowserCommandFilter byWindow{TOVA_BROWSER_FILTER_WINDOW, reinterpret_cast<uintptr_t>(&fWindow), 0};
    EXPECT_TRUE(TBrowserCommand_IsMatched(&command, &byPane));
    EXPECT_TRUE(TBrowserCommand_IsMatched(&command, &byWindow));
    // Once a pane is named the dialog belongs to it alone. This one is in fOtherWindow, so the
    // filters on fPane and fWindow both stop matching.
    command.fScript.fPane = &fOtherPane;
    EXPECT_FALSE(TBrowserCommand_IsMatched(&command, &byPane));
    EXPECT_FALSE(TBrowserCommand_IsMatched(&command, &byWindow));
}

// The pane alone is not enough for this kind: the mode in the second word must fit the code as
// well. Mode 0 takes the load and mode 1 the inclusion; the load fails under 1 and the inclusion
// under 2, though the pane is the same throughout.
TEST_F(CommandTest, PaneModeFilterNeedsItsSecondKey)
{
    TBrowserCommand load = Blank(TOVA_BROWSER_CMD_LOAD);
    load.fLoad.fPane = &fPane;
    TBrowserCommand inclusion = Blank(TOVA_BROWSER_CMD_INCLUSION);
    inclusion.fInclusion.fPane = &fPane;
    const auto filter = [&](uintptr_t mode) {
        return TBrowserCommandFilter{TOVA_BROWSER_FILTER_PANE_MODE, reinterpret_cast<uintptr_t>(&fPane), mode};
    };
    const TBrowserCommandFilter f0 = filter(0), f1 = filter(1), f2 = filter(2);
    EXPECT_TRUE(TBrowserCommand_IsMatched(&load, &f0));
    EXPECT_FALSE(TBrowserCommand_IsMatched(&load, &f1));
    EXPECT_TRUE(TBrowserCommand_IsMatched(&inclusion, &f1));
    EXPECT_FALSE(TBrowserCommand_IsMatched(&inclusion, &f2));
}

TEST_F(CommandTest, PaneCancelTakesThePanesEntryOutOfAHistoryMove)
{
    // The counts start at 1, which stands for the reference held by the history command. Taking an
    // entry out of the command must give that reference back.
    TCacheEntry kept{1}, gone{1}, last{1};
    TBrowserCommand command = Blank(TOVA_BROWSER_CMD_HISTORY_MOVE);
    command.fHistoryMove.fWindow = &fWindow;
    // The block comes from the library's allocator because the command takes it over; the test
    // never frees it.
    auto* entries = static_cast<TBrowserCmdHistoryEntry*>(
        tova2::tova_std_memory_alloc(3 * int32_t(sizeof(TBrowserCmdHistoryEntry))));
    entries[0] = {intptr_t(&fOtherPane), &kept, 0};
    // The entry of the cancelled pane lies in the middle, so removing it must close the gap: three
    // entries kept, gone, last become kept, last.
    entries[1] = {intptr_t(&fPane), &gone, 0};
    entries[2] = {intptr_t(&fOtherPane), &last, 0};
    command.fHistoryMove.fEntries = entries;
    command.fHistoryMove.fCount = 3;
    ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &command));
    TBrowser_CancelPaneCommands(&fBrowser, &fPane, 0);
    // The move itself is not cancelled, so its drop procedure must not run and it stays in the
    // queue with the shorter list.
    EXPECT_EQ(gDrops, 0);
    ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 1);
    TBrowserCommand left;
    ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, 0, &left));
    ASSERT_EQ(left.fHistoryMove.fCount, 2);
    EXPECT_EQ(left.fHistoryMove.fEntries[0].fCacheEntry, &kept);
    EXPECT_EQ(left.fHistoryMove.fEntries[1].fCacheEntry, &last);
    // The removed entry goes from 1 reference to 0, while the surviving one stays at 1 because the
    // command still holds it.
    EXPECT_EQ(gone.fReferences, 0);
    EXPECT_EQ(kept.fReferences, 1);
}

// Naming the pane is not sufficient for the history kind. A load also needs the history flag in
// its content request and an open needs origin 8, so the same two commands are tried without and
// then with these marks.
TEST_F(CommandTest, HistoryFilterTakesHistoryLoadsAndScriptOpens)
{
    TBrowserCommand load = Blank(TOVA_BROWSER_CMD_LOAD);
    load.fLoad.fPane = &fPane;
    TBrowserCommand open = Blank(TOVA_BROWSER_CMD_OPEN_TARGET);
    open.fOpenTarget.fPane = &fPane;
    const TBrowserCommandFilter f{TOVA_BROWSER_FILTER_HISTORY_PANE, reinterpret_cast<uintptr_t>(&fPane), 0};
    EXPECT_FALSE(TBrowserCommand_IsMatched(&load, &f));
    EXPECT_FALSE(TBrowserCommand_IsMatched(&open, &f));
    load.fLoad.fContentRequest.fFlags = TOVA_CONTENT_BY_HISTORY_PANE;
    open.fOpenTarget.fOrigin = 8;
    EXPECT_TRUE(TBrowserCommand_IsMatched(&load, &f));
    EXPECT_TRUE(TBrowserCommand_IsMatched(&open, &f));
}

TEST_F(CommandTest, StreamAndConnectionFiltersTakeTheirCodesOnly)
{
    int stream = 0;
    const TBrowserCommandFilter byStream{TOVA_BROWSER_FILTER_STREAM, reinterpret_cast<uintptr_t>(&stream), 0};
    const TBrowserCommandFilter bySSL{TOVA_BROWSER_FILTER_SSL, reinterpret_cast<uintptr_t>(&stream), 0};
    // Each code gets the same address in its first word, and both filters look for that address,
    // so the code alone decides. Codes 4 to 7 belong to the stream filter, 8 and 9 to the SSL
    // filter, and 3 and 10 to neither.
    for (int32_t code : {3, 4, 5, 6, 7, 8, 9, 10}) {
        TBrowserCommand command = Blank(code);
        command.fWords[0] = reinterpret_cast<uintptr_t>(&stream);
        EXPECT_EQ(bool(TBrowserCommand_IsMatched(&command, &byStream)), code >= 4 && code <= 7) << code;
        EXPECT_EQ(bool(TBrowserCommand_IsMatched(&command, &bySSL)), code == 8 || code == 9) << code;
    }
}

// Compares the window state with whatever key the filter passes, not with a fixed 2. The key
// decides the answer: for a command in state 2, key 2 gives true and key 3 false.
tova_bool IsStateTwo(const TBrowserCommand* command, uintptr_t key)
{
    return command->fWindow.fState == int32_t(key);
}

TEST_F(CommandTest, PredicateFilterAsksItsProcedure)
{
    TBrowserCommand command = Named(2);
    // For this kind the second word of the filter is the key and the third is the address of the
    // procedure, which is called with the command and that key.
    const TBrowserCommandFilter two{TOVA_BROWSER_FILTER_PREDICATE, 2, reinterpret_cast<uintptr_t>(&IsStateTwo)};
    const TBrowserCommandFilter three{TOVA_BROWSER_FILTER_PREDICATE, 3, reinterpret_cast<uintptr_t>(&IsStateTwo)};
    EXPECT_TRUE(TBrowserCommand_IsMatched(&command, &two));
    EXPECT_FALSE(TBrowserCommand_IsMatched(&command, &three));
    // A kind beyond the known ones matches nothing, so an unknown filter cannot cancel commands by
    // accident.
    const TBrowserCommandFilter beyond{9, 0, 0};
    EXPECT_FALSE(TBrowserCommand_IsMatched(&command, &beyond));
}

struct EqualsCase {
    TBrowserCommandFilter a, b;
    bool equal;
};

// Needs no browser or pane, as filters are compared as plain words; it therefore does not use the
// command fixture.
class FilterEqualsTest : public ::testing::TestWithParam<EqualsCase> {};

TEST_P(FilterEqualsTest, ComparesTheWordsOfTheKind)
{
    const EqualsCase& c = GetParam();
    EXPECT_EQ(bool(TBrowserCommandFilter_Equals(&c.a, &c.b)), c.equal);
}

// Which words count depends on the kind. Kind 0 ignores both, so {1, 2} equals {3, 4}. Kind 1
// ignores the second word, so 5,1 equals 5,2, whereas kind 7 compares it and tells the two apart.
// Different kinds are never equal here even with the same words, and kind 9 does not even equal
// itself.
INSTANTIATE_TEST_SUITE_P(Kinds, FilterEqualsTest,
                         ::testing::Values(EqualsCase{{0, 1, 2}, {0, 3, 4}, true},
                                           EqualsCase{{1, 5, 1}, {1, 5, 2}, true},
                                           EqualsCase{{1, 5, 0}, {1, 6, 0}, false},
                                           EqualsCase{{7, 5, 1}, {7, 5, 2}, false},
                                           EqualsCase{{6, 5, 1}, {6, 5, 1}, true},
                                           EqualsCase{{2, 5, 0}, {8, 5, 0}, false},
                                           EqualsCase{{9, 5, 0}, {9, 5, 0}, false}));

// ---- Replies -----------------------------------------------------------------

TEST_F(CommandTest, LoadReplyOpensTheRequestAndCountsProgressDown)
{
    // Whether the host allows the load or refuses it, the progress count taken for it must go from
    // 1 back to 0. Opening is the one thing that depends on the answer.
    for (intptr_t answer : {1, 0}) {
        // The window and pane outlive a round, so their counters are set again before the next
        // one.
        fWindow.fProgress[0] = 1;
        fPane.fOpened = 0;
        TBrowserCommand command = Blank(TOVA_BROWSER_CMD_LOAD);
        command.fLoad.fPane = &fPane;
        command.fLoad.fContentRequest.fURL = FixedString_NewCS("http://a/");
        ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &command));
        TBrowserCommand* held = TBrowser_CommandFetch(&fBrowser, 0);
        TBrowserReply reply{};
        // Follows the order a host uses: fill in the defaults, then overwrite the answer. Doing it
        // the other way round would lose the answer, as a load defaults to 1.
        TBrowserReply_Initialize(&reply, held);
        reply.fR[0] = answer;
        // Posting wakes the host too, so the count is cleared here to see only the wake-up made by
        // the reply.
        gWakeUps = 0;
        EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, held, &reply), 1);
        EXPECT_EQ(fPane.fOpened, answer);
        EXPECT_EQ(fWindow.fProgress[0], 0);
        EXPECT_EQ(gWakeUps, 1);
        EXPECT_EQ(gDrops, 0);
        // Answering also releases the command. The held pointer is still readable, but nothing in
        // it is left to own.
        EXPECT_TRUE(TBrowserCommand_IsTidied(held));
    }
}

// The host still holds a fetched command when its window is cancelled, and then answers it late.
// The drop procedure has already counted the progress down, so the reply must neither open the
// request nor count down again, which would take 0 to -1.
TEST_F(CommandTest, LoadCancelledWhileTheHostAsksOpensNothing)
{
    fWindow.fProgress[0] = 1;
    TBrowserCommand command = Blank(TOVA_BROWSER_CMD_LOAD);
    // Replaces the counting drop with one that undoes the progress, so the effect of the cancel
    // shows in the window itself.
    command.fDrop = [](TBrowserCommand* c) {
        TBrowserWindow_CountProgress(TBrowserPane_Window(c->fLoad.fPane), 0, -1);
    };
    command.fLoad.fPane = &fPane;
    ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &command));
    TBrowserCommand* held = TBrowser_CommandFetch(&fBrowser, 0);
    ASSERT_NE(held, nullptr);
    // The cancel reaches the command although it has already been fetched from the queue.
    TBrowser_CancelWindowCommands(&fBrowser, &fWindow);
    EXPECT_EQ(fWindow.fProgress[0], 0);
    gWakeUps = 0;
    // The answer is a yes, so an unopened pane can only be due to the earlier cancel.
    TBrowserReply reply{{1}};
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, held, &reply), 1);
    EXPECT_EQ(fPane.fOpened, 0);
    EXPECT_EQ(fWindow.fProgress[0], 0);
    EXPECT_EQ(gWakeUps, 0);
}

// A history load leaves its entry in the pane as the one being restored. When the open fails, that
// mark must go back to nil, or the pane would go on waiting for an entry that never arrives.
TEST_F(CommandTest, HistoryLoadThatFailsToOpenClearsThePendingEntry)
{
    TBrowserCommand command = Blank(TOVA_BROWSER_CMD_LOAD);
    command.fLoad.fPane = &fPane;
    command.fLoad.fHistoryEntry = 0x1234;
    command.fLoad.fContentRequest.fFlags = 0x10000;
    fPane.fOpenResult = TOVA_E_NOMEM;
    TBrowserReply reply{{1}};
    // The command goes straight to the reply without being posted, and the result of the open is
    // passed through as it is, errors included.
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, &command, &reply), TOVA_E_NOMEM);
    EXPECT_EQ(fPane.fRestoringEntry, tova_pix_nil);
    // 0 is an open that worked.
    for (int32_t result : {0, 1}) {
        // Cleared first, so that finding 0x1234 afterwards proves this reply wrote it.
        fPane.fRestoringEntry = 0;
        fPane.fOpenResult = result;
        // The previous reply released the command, so it is built from scratch before each use.
        command = Blank(TOVA_BROWSER_CMD_LOAD);
        command.fLoad.fPane = &fPane;
        command.fLoad.fHistoryEntry = 0x1234;
        command.fLoad.fContentRequest.fFlags = 0x20000;
        EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, &command, &reply), result);
        EXPECT_EQ(fPane.fRestoringEntry, tova_pix(0x1234));
    }
    command = Blank(TOVA_BROWSER_CMD_LOAD);
    command.fLoad.fPane = &fPane;
    command.fLoad.fHistoryEntry = 0x1234;
    command.fLoad.fContentRequest.fFlags = 0x20000;
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, &command, &reply), 1);
    EXPECT_EQ(fPane.fRestoringEntry, tova_pix(0x1234));
}

// Every reply gets a channel or stream of its own, so that a call made on the wrong one shows up
// in the counters checked at the end.
TEST_F(CommandTest, NetworkRepliesGoOnOrCancel)
{
    THTTPChannel redirect{}, refused{}, auth{}, noAuth{};
    THTTPStream repost{}, connect{};
    TBrowserCommand c = Blank(TOVA_BROWSER_CMD_REDIRECT);
    c.fRedirect.fChannel = &redirect;
    // r0 allows the redirect and r1 is the method to follow it with: the 5 must arrive in the
    // channel, in place of the method in the command.
    TBrowserReply reply{{1, 5, 6}};
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, &c, &reply), 1);
    c = Blank(TOVA_BROWSER_CMD_REDIRECT);
    c.fRedirect.fChannel = &refused;
    TBrowserReply no{{0}};
    TBrowser_ReplyToCommand(&fBrowser, &c, &no);
    c = Blank(TOVA_BROWSER_CMD_AUTH);
    c.fAuth.fChannel = &auth;
    TBrowserReply bare{{1}};
    TBrowser_ReplyToCommand(&fBrowser, &c, &bare);  // no texts: a retry without them
    c = Blank(TOVA_BROWSER_CMD_AUTH);
    c.fAuth.fChannel = &noAuth;
    TBrowser_ReplyToCommand(&fBrowser, &c, &no);
    c = Blank(TOVA_BROWSER_CMD_REPOST);
    c.fRepost.fStream = &repost;
    TBrowser_ReplyToCommand(&fBrowser, &c, &reply);
    c = Blank(TOVA_BROWSER_CMD_CONNECT);
    c.fConnect.fStream = &connect;
    TBrowser_ReplyToCommand(&fBrowser, &c, &no);
    EXPECT_EQ(redirect.fFollowed, 1);
    EXPECT_EQ(redirect.fMethod, 5);
    // For redirects and authentication, going on and cancelling exclude each other, so the counter
    // of the path not taken is checked as well.
    EXPECT_EQ(redirect.fCancelled, 0);
    EXPECT_EQ(refused.fCancelled, 1);
    EXPECT_EQ(refused.fFollowed, 0);
    EXPECT_EQ(auth.fRetried, 1);
    EXPECT_EQ(auth.fCancelled, 0);
    EXPECT_EQ(noAuth.fCancelled, 1);
    EXPECT_EQ(noAuth.fRetried, 0);
    EXPECT_EQ(repost.fGoOn, 1);
    EXPECT_EQ(connect.fCancelled, 1);
    // A refusal cancels the channel or stream but still counts as an answer, so the drop procedure
    // stays out of it.
    EXPECT_EQ(gDrops, 0);
}

TEST_F(CommandTest, ScriptRepliesResumeTheScript)
{
    TScriptDialog confirm{}, prompt{}, refused{};
    TBrowserCommand c = Blank(TOVA_BROWSER_CMD_SCRIPT_CONFIRM);
    c.fScript.fDialog = &confirm;
    TBrowserReply yes{{1}};
    // The result is 0 even for a yes. The answer travels through the dialog, where fAnswer is 1.
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, &c, &yes), 0);
    EXPECT_EQ(confirm.fResumed, 1);
    EXPECT_EQ(confirm.fAnswer, 1);
    const TString text = String_NewCS("typed");
    // r1 carries the id of the host's string. Both replies name the same text and differ in r0
    // alone, so the text reaches the prompt for 1 and is ignored for 0.
    TBrowserReply typed{{1, intptr_t(text.fId)}};
    TBrowserReply cancelled{{0, intptr_t(text.fId)}};
    c = Blank(TOVA_BROWSER_CMD_SCRIPT_PROMPT);
    c.fScript.fDialog = &prompt;
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, &c, &typed), 1);
    c = Blank(TOVA_BROWSER_CMD_SCRIPT_PROMPT);
    c.fScript.fDialog = &refused;
    TBrowser_ReplyToCommand(&fBrowser, &c, &cancelled);
    // The string stays with the host, which frees it after both replies are done with it.
    tova2::tova_std_vhandle_free(text);
    EXPECT_EQ(prompt.fGotText, 1);
    EXPECT_EQ(refused.fGotText, 0);
    // A cancelled prompt must still resume its script, which would otherwise stay suspended.
    EXPECT_EQ(refused.fResumed, 1);
}

TEST_F(CommandTest, OpenTargetReplyOpensInTheAnsweredPane)
{
    TDOMBinding binding{};
    // Both rounds open the request in the answered pane, which makes two opens, but just one of
    // the two origins resumes the waiting script.
    for (int32_t origin : {8, 1}) {
        TBrowserCommand c = Blank(TOVA_BROWSER_CMD_OPEN_TARGET);
        c.fOpenTarget.fHasRequest = 1;
        c.fOpenTarget.fOrigin = origin;
        c.fOpenTarget.fDOMBinding = &binding;
        // r0 is the pane to open in and r1 the permission to open. The script receives the same
        // pane as its answer.
        TBrowserReply reply{{intptr_t(&fOtherPane), 1, 0}};
        EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, &c, &reply), 1);
    }
    EXPECT_EQ(fOtherPane.fOpened, 2);
    EXPECT_EQ(binding.fResumed, 1);
    EXPECT_EQ(binding.fAnswer, intptr_t(&fOtherPane));
    // Without r1 nothing opens.
    TBrowserCommand c = Blank(TOVA_BROWSER_CMD_OPEN_TARGET);
    c.fOpenTarget.fHasRequest = 1;
    // A pane is named but r1 is 0, so the open count must stay at the 2 reached above.
    TBrowserReply refused{{intptr_t(&fOtherPane), 0, 1}};
    TBrowser_ReplyToCommand(&fBrowser, &c, &refused);
    EXPECT_EQ(fOtherPane.fOpened, 2);
    // Without a pane to open in, the result is 0.
    c = Blank(TOVA_BROWSER_CMD_OPEN_TARGET);
    c.fOpenTarget.fHasRequest = 1;
    TBrowserReply noPane{{0, 1}};
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, &c, &noPane), 0);
}

// Without a script engine the script dialogs' replies run nothing and yield
// 0, and the open-target reply opens its request but resumes no script.
TEST_F(CommandTest, ScriptlessBrowserRunsNoScriptReply)
{
    // The rule is set on the browser itself, so the replies below would resume their scripts if it
    // were absent, as the tests above show.
    fBrowser.fRules = TOVA_BROWSER_RULE_NO_SCRIPTS;
    const TString text = String_NewCS("typed");
    for (int32_t code : {TOVA_BROWSER_CMD_SCRIPT_ALERT, TOVA_BROWSER_CMD_SCRIPT_CONFIRM,
                         TOVA_BROWSER_CMD_SCRIPT_PROMPT}) {
        TScriptDialog dialog{};
        TBrowserCommand c = Blank(code);
        c.fScript.fDialog = &dialog;
        TBrowserReply yes{{1, intptr_t(text.fId)}};
        EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, &c, &yes), 0) << code;
        EXPECT_EQ(dialog.fResumed, 0) << code;
        EXPECT_EQ(dialog.fGotText, 0) << code;
        // Running nothing does not excuse the reply from releasing the command.
        EXPECT_TRUE(TBrowserCommand_IsTidied(&c)) << code;
    }
    tova2::tova_std_vhandle_free(text);
    TDOMBinding binding{};
    TBrowserCommand c = Blank(TOVA_BROWSER_CMD_OPEN_TARGET);
    c.fOpenTarget.fHasRequest = 1;
    c.fOpenTarget.fOrigin = 8;
    c.fOpenTarget.fDOMBinding = &binding;
    TBrowserReply reply{{intptr_t(&fOtherPane), 1, 0}};
    // The result is that of the open. Origin 8 would resume the script in a browser with an
    // engine.
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, &c, &reply), 1);
    EXPECT_EQ(fOtherPane.fOpened, 1);
    EXPECT_EQ(binding.fResumed, 0);
}

// Without a script engine a pane filter never takes a script dialog's
// command by its owner; the other codes keep their owners.
TEST_F(CommandTest, ScriptlessBrowserGivesScriptDialogsNoOwner)
{
    // Two filter kinds look at a command's owner, and both must follow the rule.
    const TBrowserCommandFilter byPane{TOVA_BROWSER_FILTER_PANE, reinterpret_cast<uintptr_t>(&fPane), 0};
    const TBrowserCommandFilter byMode{TOVA_BROWSER_FILTER_PANE_MODE, reinterpret_cast<uintptr_t>(&fPane), 1};
    // Runs 24 rounds: two rule sets, two filters, a dialog with and without an owner, and three
    // dialog codes.
    for (const uint32_t rules : {0u, uint32_t(TOVA_BROWSER_RULE_NO_SCRIPTS)}) {
        fBrowser.fRules = rules;
        for (const TBrowserCommandFilter* filter : {&byPane, &byMode}) {
            for (TBrowserPane* owner : {static_cast<TBrowserPane*>(nullptr), &fPane})
            for (const int32_t code : {TOVA_BROWSER_CMD_SCRIPT_ALERT, TOVA_BROWSER_CMD_SCRIPT_CONFIRM,
                                       TOVA_BROWSER_CMD_SCRIPT_PROMPT}) {
                TBrowserCommand dialog = Blank(code);
                dialog.fScript.fPane = owner;
                // Despite the variable's name this is an open-target command. It names the pane
                // and is dropped in each round, which shows that the filter works even when the
                // dialog is passed over.
                TBrowserCommand load = Blank(TOVA_BROWSER_CMD_OPEN_TARGET);
                load.fOpenTarget.fPane = &fPane;
                ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &dialog));
                ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &load));
                // Cleared after both posts, so the count covers this round's filter alone: 2 with
                // an engine, where the ownerless dialog goes as well, and 1 without.
                gDrops = 0;
                TBrowser_CancelCommands(&fBrowser, filter);
                EXPECT_EQ(gDrops, rules ? 1 : 2) << rules << ' ' << filter->fKind << ' ' << owner << ' ' << code;
                // Empties the queue, as a round without an engine leaves its dialog behind and the
                // next one should begin with its own two commands.
                const TBrowserCommandFilter all{TOVA_BROWSER_FILTER_ALL, 0, 0};
                TBrowser_CancelCommands(&fBrowser, &all);
            }
        }
    }
}

TEST_F(CommandTest, CookieIsStoredOnlyWhenAccepted)
{
    TCookieStore store{};
    THTTPCookieJar_Initialize(&store);
    store.fMode = TOVA_HTTPCOOKIE_MODE_HOST;  // the mode that asks
    for (intptr_t answer : {1, 0}) {
        TBrowserCommand c = Blank(TOVA_BROWSER_CMD_COOKIE);
        c.fCookie.fStore = &store;
        c.fCookie.fURL = FixedString_NewCS("http://www.abc.com/d/x");  // the command's reference
        // Each round offers a different cookie, so the text read back tells which one was stored:
        // a=1 was accepted and b=2 refused.
        c.fCookie.fCookie = String_NewCS(answer ? "a=1" : "b=2");
        TBrowserReply reply{{answer}};
        TBrowser_ReplyToCommand(&fBrowser, &c, &reply);
    }
    // Without a store a taken cookie goes nowhere.
    TBrowserCommand lost = Blank(TOVA_BROWSER_CMD_COOKIE);
    lost.fCookie.fCookie = String_NewCS("c=3");
    TBrowserReply yes{{1}};
    TBrowser_ReplyToCommand(&fBrowser, &lost, &yes);
    int32_t length = 0;
    // 21 is the length of the URL passed. It asks for the directory of the page that set the
    // cookie, so an accepted cookie applies.
    const TString sent = THTTPCookieJar_MakeCookieString(&store, "http://www.abc.com/d/", 21, tova_false, &length);
    ASSERT_TRUE(sent);
    // An exact match shows that neither the refused b=2 nor the storeless c=3 got in. The pointer
    // is good only while the string is locked, so the comparison comes before the unlock.
    EXPECT_STREQ(static_cast<const char*>(tova2::tova_std_vhandle_lock(sent)), "a=1");
    tova2::tova_std_vhandle_unlock(sent);
    tova2::tova_std_vhandle_free(sent);
    THTTPCookieJar_Finalize(&store);
}

TEST_F(CommandTest, CloseReplyPostsTheDeletionWhenThePaneCannotUnload)
{
    fWindow.fHostWindowId = 7;
    // Both unload answers are tried against one queue, so the single command found afterwards
    // shows that one of them posts a deletion and the other does not.
    for (int32_t unload : {1, 0}) {
        fWindow.fUnloadAnswer = unload;
        TBrowserCommand command = Blank(TOVA_BROWSER_CMD_CLOSE_WINDOW);
        command.fCloseWindow.fWindow = &fWindow;
        command.fCloseWindow.fHostWindowId = 7;
        TBrowserReply reply{{1}};
        TBrowser_ReplyToCommand(&fBrowser, &command, &reply);
    }
    ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 1);
    TBrowserCommand deleted;
    ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, 0, &deleted));
    EXPECT_EQ(deleted.fCode, TOVA_BROWSER_CMD_WINDOW_DELETED);
    EXPECT_EQ(deleted.fWindow.fWindow, &fWindow);
    // The deletion must carry the host's window id along, so that the host can tell which window
    // is meant.
    EXPECT_EQ(deleted.fWindow.fHostWindowId, 7);
}

// Releases one command for each of three codes. Which words are owned depends on the code, so a
// release must read the code before it frees anything.
TEST_F(CommandTest, ReleaseFreesTheStringsOfTheCode)
{
    // The fixture's leak check fails when a copy is left behind.
    TBrowserCommand command = Blank(TOVA_BROWSER_CMD_AUTH);
    command.fAuth.fRealm = String_NewCS("realm");
    command.fAuth.fUser = String_NewCS("user");
    command.fAuth.fPassword = String_NewCS("secret");
    command.fAuth.fURL = FixedString_NewCS("http://a/");
    command.fAuth.fURL2 = FixedString_NewCS("http://b/");
    TBrowserCommand_Release(&command);
    EXPECT_TRUE(TBrowserCommand_IsTidied(&command));
    command = Blank(TOVA_BROWSER_CMD_CONNECT);
    command.fConnect.fHostURL = FixedString_NewCS("http://a/");
    // This is a raw block rather than a string, and the release has to free it as well.
    command.fConnect.fData = tova2::tova_std_memory_alloc(12);
    TBrowserCommand_Release(&command);
    command = Blank(TOVA_BROWSER_CMD_HISTORY_MOVE);
    command.fHistoryMove.fURL = FixedString_NewCS("http://a/");
    command.fHistoryMove.fTitle = String_NewCS("title");
    TCacheEntry first{1}, second{1};
    command.fHistoryMove.fEntries =
        static_cast<TBrowserCmdHistoryEntry*>(
            tova2::tova_std_memory_alloc(2 * int32_t(sizeof(TBrowserCmdHistoryEntry))));
    // Each entry holds one reference, so a release has to go through the whole list before it
    // frees the block; both counts must end at 0.
    command.fHistoryMove.fEntries[0] = {0, &first, 0};
    command.fHistoryMove.fEntries[1] = {0, &second, 0};
    command.fHistoryMove.fCount = 2;
    TBrowserCommand_Release(&command);
    EXPECT_EQ(first.fReferences, 0);
    EXPECT_EQ(second.fReferences, 0);
    // Releasing is not cancelling: no drop procedure runs.
    EXPECT_EQ(gDrops, 0);
}

TEST_F(CommandTest, AuthReplyCopiesTheHostsTexts)
{
    TBrowserCommand command = Blank(TOVA_BROWSER_CMD_AUTH);
    command.fAuth.fRealm = String_NewCS("realm");
    TString user = String_NewCS("user");
    TString password = String_NewCS("pw");
    // r1 and r2 carry the ids of the user and the password. The reply needs copies of its own,
    // since the host frees its strings right after the call.
    TBrowserReply reply{{1, intptr_t(user.fId), intptr_t(password.fId)}};
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, &command, &reply), 1);
    // The host's strings are still its own.
    EXPECT_TRUE(TString_EqualsCS(user, "user"));
    EXPECT_TRUE(TString_EqualsCS(password, "pw"));
    tova2::tova_std_vhandle_free(user);
    tova2::tova_std_vhandle_free(password);
}

// ---- User commands -------------------------------------------------------------

int gReleases = 0;
void CountRelease(TBrowserCommand*) { ++gReleases; }
// Adds up three sources so that one number proves all of them arrived: r2 of the reply, the value
// of the command and the first byte of its data.
int32_t ReplyWithR2(TBrowser*, TBrowserCommand* command, const TBrowserReply* reply)
{
    return int32_t(reply->fR[2]) + command->fValue + static_cast<const char*>(command->fUser.fData)[0];
}
// A match procedure for user commands. It gets the whole filter rather than just a key, and agrees
// when the filter's key equals the command's value.
tova_bool AgreesWithStateKey(const TBrowserCommand* command, const TBrowserCommandFilter* filter)
{
    return filter->fKey == uintptr_t(command->fValue);
}

TEST_F(CommandTest, UserCommandReplyRunsItsProcedureAndReleasesItsCopy)
{
    gReleases = 0;
    const char block[3] = {10, 20, 30};
    // The three bytes are copied at posting. The caller's block could go away at once, which is
    // why the held command must point elsewhere and be flagged as the owner of its data.
    ASSERT_TRUE(
        TBrowser_PostUserCommandCopy(&fBrowser, 114, 5, CountDrop, ReplyWithR2, CountRelease, nullptr, block, 3));
    EXPECT_EQ(gWakeUps, 1);
    TBrowserCommand* held = TBrowser_CommandFetch(&fBrowser, 0);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->fFlags, TOVA_BROWSER_CMDF_OWNS_DATA);
    EXPECT_NE(held->fUser.fData, static_cast<const void*>(block));
    TBrowserReply reply{{0, 0, 100}};
    // 100 from r2, 5 from the value and 10 from the first byte of the copy make 115. The data must
    // thus still be there when the procedure runs, and be released only afterwards.
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, held, &reply), 115);
    EXPECT_EQ(gReleases, 1);
    EXPECT_EQ(gDrops, 0);
}

// A reply procedure that cancels every command while its own is still being answered.
int32_t CancelEverything(TBrowser* browser, TBrowserCommand*, const TBrowserReply*)
{
    const TBrowserCommandFilter all{TOVA_BROWSER_FILTER_ALL, 0, 0};
    TBrowser_CancelCommands(browser, &all);
    return 7;
}

TEST_F(CommandTest, CancelFromInsideAReplyDoesNotDropTheAnsweredCommand)
{
    // The first command is answered and the second just waits. The cancel made during the answer
    // must drop the waiting one and pass over the one in progress, or that would be both answered
    // and dropped.
    ASSERT_TRUE(TBrowser_PostUserCommand(&fBrowser, 101, 0, CountDrop, CancelEverything, nullptr, nullptr, nullptr));
    ASSERT_TRUE(TBrowser_PostUserCommand(&fBrowser, 101, 1, CountDrop, nullptr, nullptr, nullptr, nullptr));
    TBrowserCommand* held = TBrowser_CommandFetch(&fBrowser, 0);
    ASSERT_NE(held, nullptr);
    TBrowserReply reply{};
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, held, &reply), 7);
    EXPECT_EQ(gDrops, 1);  // the other command's
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    EXPECT_TRUE(TBrowserCommand_IsTidied(held));
}

TEST_F(CommandTest, UserCommandWithoutReplyProcedureAnswersOne)
{
    char data = 0;
    ASSERT_TRUE(TBrowser_PostUserCommand(&fBrowser, 101, 0, nullptr, nullptr, nullptr, nullptr, &data));
    TBrowserCommand* held = TBrowser_CommandFetch(&fBrowser, 0);
    // The user flag stands alone: the data stays the caller's and is not freed with the command,
    // so a local variable will do here.
    ASSERT_EQ(held->fFlags, TOVA_BROWSER_CMDF_USER);
    TBrowserReply reply{{9}};
    // Without a procedure the result is a fixed 1; the 9 in the reply is not passed on.
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, held, &reply), 1);
}

TEST_F(CommandTest, UserCommandIsCancelledByAWindowFilterOnlyWhenItsProcedureAgrees)
{
    // With filter key 1, the first command's value of 1 agrees and it is dropped. The second has
    // value 2 and disagrees. The third has value 1 but no match procedure, so nothing speaks for
    // it and it stays.
    ASSERT_TRUE(TBrowser_PostUserCommand(&fBrowser, 102, 1, CountDrop, nullptr, nullptr, AgreesWithStateKey, nullptr));
    ASSERT_TRUE(TBrowser_PostUserCommand(&fBrowser, 102, 2, CountDrop, nullptr, nullptr, AgreesWithStateKey, nullptr));
    ASSERT_TRUE(TBrowser_PostUserCommand(&fBrowser, 103, 1, CountDrop, nullptr, nullptr, nullptr, nullptr));
    const TBrowserCommandFilter window{TOVA_BROWSER_FILTER_WINDOW_CANCEL, 1, 0};
    TBrowser_CancelCommands(&fBrowser, &window);
    EXPECT_EQ(gDrops, 1);
    TBrowserCommand left;
    ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 2);
    ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, 0, &left));
    EXPECT_EQ(left.fValue, 2);
}

TEST_F(CommandTest, UserCopyOfNoBlockIsRefused)
{
    // A length of 4 without a block and a negative length are both refused. No block with a length
    // of 0 is a valid empty copy, so exactly one command ends up in the queue.
    EXPECT_FALSE(TBrowser_PostUserCommandCopy(&fBrowser, 114, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 4));
    EXPECT_FALSE(TBrowser_PostUserCommandCopy(&fBrowser, 114, 0, nullptr, nullptr, nullptr, nullptr, "x", -1));
    EXPECT_TRUE(TBrowser_PostUserCommandCopy(&fBrowser, 114, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 1);
}

TEST_F(CommandTest, RefusedUserCopyFreesItsCopyWithoutRelease)
{
    gReleases = 0;
    const char block[1] = {1};
    // Both reserves hold, the free list is empty: the post needs one new item.
    Tova2FailEachAllocation(
        [&] {
            // Returning false reports that the post was refused. By then the copy must already be
            // freed and nothing queued, as the second lambda checks.
            if (!TBrowser_PostUserCommandCopy(&fBrowser, 114, 0, CountDrop, nullptr, CountRelease, nullptr, block, 1))
                return false;
            // Once a post succeeds the command owns the copy, so it is fetched and released to
            // leave nothing behind.
            TBrowserCommand_Release(TBrowser_CommandFetch(&fBrowser, 0));
            return true;
        },
        [&] { EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0); });
    EXPECT_EQ(gDrops, 0);
}

// ---- Handlers ------------------------------------------------------------------

int32_t AnswerWithDefaults(TBrowserCommandHandler* handler, TBrowserCommand* command, TBrowserReply* reply)
{
    // Puts the result of the reply in the units and r1 in the tens, so the test can read both from
    // one number. This shows that the defaults were filled in before the procedure was called.
    return TBrowser_ReplyToCommand(handler->fBrowser, command, reply) + int32_t(reply->fR[1]) * 10;
}

TEST_F(CommandTest, HandlerHandsTheDefaultReplyToItsProcedure)
{
    TBrowserCommandHandler handler{};
    {
        // The two refused calls are expected to assert, so the asserts are collected here. The
        // block ends before the valid initialisation, which must not depend on the collector.
        TovaExpectAsserts asserts;
        EXPECT_FALSE(TBrowserCommandHandler_Initialize(&handler, nullptr, AnswerWithDefaults, nullptr));
        EXPECT_FALSE(TBrowserCommandHandler_Initialize(&handler, &fBrowser, nullptr, nullptr));
        EXPECT_TRUE(asserts.Saw("in_br != tova_nil"));
        EXPECT_TRUE(asserts.Saw("in_proc != tova_nil"));
    }
    ASSERT_TRUE(TBrowserCommandHandler_Initialize(&handler, &fBrowser, AnswerWithDefaults, nullptr));
    TBrowserCommand command = Blank(TOVA_BROWSER_CMD_REDIRECT);
    command.fRedirect.fStatus = 307;
    command.fRedirect.fMethod = 3;
    // Status 307 keeps the method, so r1 defaults to 3, and the reply itself gives 1: 1 + 3 * 10 =
    // 31.
    EXPECT_EQ(TBrowserCommandHandler_Handle(&handler, &command), 31);
    EXPECT_TRUE(TBrowserCommand_IsTidied(&command));
}

}  // namespace
