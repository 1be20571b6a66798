// Network documents over a small parser that copies the content's bytes into
// a record and runs a script where the content has a '|'.
#include "tova/libwww/browser/tests/content_bytes_test_support.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

#include <string>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

// The parser callbacks are plain functions with no user argument, so they share this record
// through gRecord. A test sets the switches before it steps the document, then reads the text and
// the counters.
struct ParserRecord {
    std::string fText;     // what the parser was given, in order
    int32_t fChunk = 0;    // bytes a write takes at most, 0 all
    int32_t fFailWrite = 0;  // a write answers -1
    int32_t fEnds = 0, fStops = 0, fResets = 0;
    tova_bool fFailInitialize = tova_false;
    tova_bool fFailStart = tova_false;
    tova_bool fWriteOnBang = tova_false;  // a '!' makes the running script write "X"
};
// Points at the fixture's own record from SetUp to TearDown. The callbacks use it without a null
// check, so no document may run its parser outside that span.
ParserRecord* gRecord = nullptr;

// Returns how many bytes it took, which can be fewer than offered: with fChunk 2, "abcdef" records
// "ab" and returns 2, and the caller has to offer the rest again. A refused write records nothing.
int32_t RecordWrite(TContentParser* parser, const char* data, int32_t length, int32_t, tova_bool)
{
    if (gRecord->fFailWrite)
        return -1;
    const int32_t take = gRecord->fChunk > 0 && gRecord->fChunk < length ? gRecord->fChunk : length;
    gRecord->fText.append(data, size_t(take));
    // Only the last byte taken is looked at, so a test that wants every '!' noticed sets fChunk to
    // 1. The text is appended first so that "X" lands behind the '!', and passing fRunning makes
    // the nested write count as the waiting script's. "X" does not end in '!', so the nesting
    // stops there.
    if (gRecord->fWriteOnBang && data[take - 1] == '!')
        TNetDoc_Write(parser->fNetDoc, "X", 1, 0, TNetDocServices_Get()->fRunning, tova_handle_nil);
    return take;
}

// Up to the next '|' of the content, where a script stands.
int32_t RecordStep(TContentParser* parser)
{
    // For "a|b" the first call writes "a", moves the position to 2, behind the bar, runs the
    // script and returns 0; the next call starts at "b". The results are 0 for more to do, 1 for
    // the end and 3 for a refused write.
    int32_t length = 0;
    const char* bytes = TContent_LockBytes(parser->fContent, &length);
    // The unread bytes are copied so that the content can be unlocked before the write and the
    // script run, which may themselves touch the content.
    const std::string rest(bytes + parser->fReader.fPosition, size_t(length - parser->fReader.fPosition));
    TContent_UnlockBytes(parser->fContent);
    const size_t bar = rest.find('|');
    // Without a bar, find gives npos and substr then takes the whole rest. An empty part, as when
    // two bars stand side by side, is not written at all.
    const std::string part = rest.substr(0, bar);
    if (!part.empty() && TContentParser_Write(parser, part.data(), int32_t(part.size()), 0, tova_false) < 0)
        return 3;
    parser->fReader.fPosition += int32_t(part.size());
    if (bar != std::string::npos) {
        // The bar is stepped over before the script runs, so the script is not met a second time,
        // and the bar itself never reaches the recorded text.
        parser->fReader.fPosition++;
        TNetDoc_RunScript(parser->fNetDoc, "w()", 3, 0, -1);
        return 0;
    }
    // Running out of bytes ends the parse only when the content is complete; otherwise 0 keeps the
    // document stepping until more arrives.
    return TContent_IsComplete(parser->fContent) ? 1 : 0;
}

tova_bool RecordInitialize(TContentParser*, TContent*, TNetDoc*, TPageOutline*) { return !gRecord->fFailInitialize; }
void RecordEnd(TContentParser*) { gRecord->fEnds++; }
void RecordStop(TContentParser*) { gRecord->fStops++; }
// Only the reading position goes back. The recorded text is kept, so content read again after a
// reset would show up twice in fText.
void RecordReset(TContentParser* parser)
{
    gRecord->fResets++;
    parser->fReader.fPosition = 0;
}
tova_bool RecordStart(TNetDoc*) { return !gRecord->fFailStart; }

// Each test works on one holder over a pool of two slots, with the recording parser bound in place
// of a real one. Contents made through MakeContent belong to the fixture, which releases them
// after the holder is closed.
class NetDocTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // The delayed load is timed with this clock, so each test starts it at 0 and moves it by
        // hand.
        TovaTestClock::Set(0);
        // The services are one shared record, so its switches and counters are cleared here or a
        // test would see what an earlier one left behind.
        TNetDocServices_Reset();
        gRecord = &fRecord;
        ContentParserClass_Setup(&fClass, 0, 0, cTova_LangHTML, nullptr);
        fClass.fInitialize = RecordInitialize;
        fClass.fWrite = RecordWrite;
        fClass.fStep = RecordStep;
        fClass.fEnd = RecordEnd;
        fClass.fStop = RecordStop;
        fClass.fReset = RecordReset;
        fMaker.fStart = RecordStart;
        fBinding = {&fClass, &fMaker};
        fURL = FixedString_NewCS("http://a.example/p");
        // Two slots are enough for most tests, and they make a third document come from the pool's
        // allocator, which the pool test relies on.
        TNetDocPool_Initialize(&fPool, fSlots, 2, &fLimit, 0, 0);
        TDocHolder_Init(&fHolder, &fPool);
        fHolder.fPane = nullptr;
    }
    void TearDown() override
    {
        // The holder closes first, while its content, the URL and gRecord are still there, because
        // closing can call back into the recording parser. The base class comes last, when
        // everything the test allocated has been given back.
        TDocHolder_Close(&fHolder);
        TPageOutline_Teardown(&fHolder.fFirst.fOutline);
        for (TContent* content : fContents)
            if (content)
                TContent_Release(content);
        TFixedString_Delete(fURL);
        gRecord = nullptr;
        Tova2MemoryTest::TearDown();
    }

    // The fixture keeps the reference and releases it in TearDown, so a test must not release the
    // content itself. fContents has room for eight contents in one test. Passing false for done
    // leaves the content open, as while bytes are still arriving.
    TContent* MakeContent(const char* text, tova_bool done = tova_true)
    {
        TContent* content = TBrowserContent_NewForURL(nullptr, fURL, 10, 0);
        EXPECT_TRUE(content_bytes_test::Receive(content, text));
        TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, done);
        fContents[fContentCount++] = content;
        return content;
    }

    // The pane's settings give the document Shift_JIS.
    TNetDoc* Open(const char* text, tova_bool done = tova_true)
    {
        EXPECT_TRUE(TDocHolder_Open(&fHolder, MakeContent(text, done), &fBinding));
        TCharSetContext settings;
        TCharSetContext_Initialize(nullptr, &settings);
        TCharSetContext_SetCharSet(&settings, TOVA_CHARSET_SHIFT_JIS);
        TDocHolder_SetInputSettings(&fHolder, &settings);
        return fHolder.fCurrent;
    }

    // A document stopped at its script, which runs on as `script`.
    TNetDoc* OpenWaitingForScript(intptr_t script)
    {
        TNetDocServices* services = TNetDocServices_Get();
        // The engine switch and the id must be set before the step, because that step reaches the
        // '|' and runs the script. Afterwards "a" is recorded, "b" is still unread, and a write
        // counts as this script's when it passes the same id.
        services->fScriptEngine = tova_true;
        services->fRunLeaves = script;
        TNetDoc* netdoc = Open("a|b");
        int32_t next = 0;
        TNetDoc_Step(netdoc, &next);
        EXPECT_TRUE(netdoc->fFlag & TOVA_NETDOC_WAIT_SCRIPT);
        return netdoc;
    }

    // Bit 0 of the state marks a settled document, so both 1, the normal end, and 3, a failure,
    // stop the loop. The limit makes a document that never settles return its last state instead
    // of hanging the test.
    int32_t StepUntilSettled(TNetDoc* netdoc, int limit = 20)
    {
        int32_t state = 0;
        for (int i = 0; i < limit && (state & 1) == 0; ++i) {
            int32_t next = 0x7FFFFFFF;
            state = TNetDoc_Step(netdoc, &next);
        }
        return state;
    }

    ParserRecord fRecord;
    TContentParserClass fClass{};
    TPageMakerBindingClass fMaker{};
    TNetDocBinding fBinding{};
    TFixedString fURL = tova_handle_nil;
    TBrowserLoopLimit fLimit{50};
    TNetDoc fSlots[2];
    TNetDocPool fPool{};
    TDocHolder fHolder;
    TContent* fContents[8] = {};
    int fContentCount = 0;
};

// TNetDoc_Write answers 0 or 1 in these tests, so a result still at -1 means that the engine step
// never ran.
struct ScriptWrites {
    TNetDoc* fNetDoc;
    const char* fText;
    int32_t fResult = -1;
};

// The engine runs the waiting script: it writes, then it is done.
void RunScriptThatWrites(void* user)
{
    // The write passes the running script's id, so the text goes in where that script stands.
    // ScriptDone has to follow the write: it ends the wait, after which the parser goes on with
    // the content behind the bar.
    auto* writes = static_cast<ScriptWrites*>(user);
    writes->fResult = TNetDoc_Write(writes->fNetDoc, writes->fText,
                                    int32_t(std::char_traits<char>::length(writes->fText)), 0,
                                    TNetDocServices_Get()->fRunning, tova_handle_nil);
    TNetDoc_ScriptDone(writes->fNetDoc);
}

TEST_F(NetDocTest, WriteDuringParsingLandsWhereTheScriptStands)
{
    TNetDocServices* services = TNetDocServices_Get();
    services->fScriptEngine = tova_true;
    // A non-zero id left by the run means the script has not finished, so the first step stops
    // with the wait flag set and a later step calls fEngineStep.
    services->fRunLeaves = 7;
    TNetDoc* netdoc = Open("<p>a|b</p>");
    ScriptWrites writes{netdoc, "<i>W</i>"};
    services->fEngineStep = RunScriptThatWrites;
    services->fEngineUser = &writes;

    int32_t next = 0x7FFFFFFF;
    EXPECT_EQ(TNetDoc_Step(netdoc, &next), 0);
    EXPECT_TRUE(netdoc->fFlag & TOVA_NETDOC_WAIT_SCRIPT);
    EXPECT_EQ(StepUntilSettled(netdoc), 1);
    // The written text stands between the two parts of the content. Of the content, "<p>a" gives 4
    // bytes and "b</p>" gives 5, which makes the 9 checked below; the bar and the 8 written bytes
    // are not counted.
    EXPECT_EQ(fRecord.fText, "<p>a<i>W</i>b</p>");
    EXPECT_EQ(writes.fResult, 1);
    EXPECT_EQ(services->fReleased, 1);
    // Only the content's own bytes count as the page's source.
    EXPECT_EQ(netdoc->fOutline.fConsumed, 9);
    EXPECT_EQ(services->fLoads, 0);
}

TEST_F(NetDocTest, ScriptWritingWhileItsTextIsFedLandsWhereItStands)
{
    TNetDoc* netdoc = OpenWaitingForScript(7);
    // With one byte a write, "c!d" is fed as "c", "!" and "d". The nested write happens after "!",
    // while "d" is still waiting, and its "X" has to go ahead of that rest: "a" from the first
    // step, then "c!Xd".
    fRecord.fChunk = 1;
    fRecord.fWriteOnBang = tova_true;
    EXPECT_EQ(TNetDoc_Write(netdoc, "c!d", 3, 0, 7, tova_handle_nil), 1);
    EXPECT_EQ(fRecord.fText, "ac!Xd");
    EXPECT_EQ(netdoc->fPendingText, tova_vhandle_nil);
}

TEST_F(NetDocTest, WriteThatTheParserRefusesFails)
{
    TNetDoc* netdoc = OpenWaitingForScript(7);
    fRecord.fFailWrite = 1;
    // Id 7 is the waiting script's, so the text goes straight to the parser, which refuses it. The
    // second write succeeds although the parser still refuses, because text under id 8 is only
    // stored for a later load.
    EXPECT_EQ(TNetDoc_Write(netdoc, "W", 1, 0, 7, tova_handle_nil), 0);
    EXPECT_EQ(netdoc->fPendingText, tova_vhandle_nil);  // dropped
    // Another script's text is not the waiting script's: it waits for the end.
    EXPECT_EQ(TNetDoc_Write(netdoc, "V", 1, 0, 8, tova_handle_nil), 1);
    EXPECT_TRUE(netdoc->fFlag & TOVA_NETDOC_DELAYED_LOAD);
}

TEST_F(NetDocTest, WritesAfterTheEndMakeOneDocumentASecondLater)
{
    TNetDoc* netdoc = Open("<p>done</p>");
    ASSERT_EQ(StepUntilSettled(netdoc), 1);
    TNetDocServices* services = TNetDocServices_Get();
    TContent* loaded = MakeContent("", tova_false);
    // The load service hands out this content, so it has to be in place before the delay runs out.
    services->fLoadContent = loaded;

    EXPECT_EQ(TNetDoc_Write(netdoc, "<b>1", 4, 30, 0, tova_handle_nil), 1);
    TovaTestClock::Advance(600);
    // The second write is added to the pending text and restarts the delay. It comes at 600, so
    // the load is due at 1600: the step at 600 asks for 1000 more, the one at 1599 for 1, and the
    // one at 1600 loads.
    EXPECT_EQ(TNetDoc_Write(netdoc, "2</b>", 5, 30, 0, tova_handle_nil), 1);
    int32_t next = 0x7FFFFFFF;
    EXPECT_EQ(TNetDoc_Step(netdoc, &next), 1);
    EXPECT_EQ(next, 1000);  // counted from the second write
    TovaTestClock::Advance(999);
    // Set high again so that the value read afterwards comes from this step and not from the one
    // before.
    next = 0x7FFFFFFF;
    TNetDoc_Step(netdoc, &next);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(services->fLoads, 0);
    TovaTestClock::Advance(1);
    TNetDoc_Step(netdoc, &next);
    EXPECT_EQ(services->fLoads, 1);
    EXPECT_STREQ(services->fLoadText, "<b>12</b>");
    EXPECT_EQ(services->fLoadCharSet, 30);
    EXPECT_EQ(services->fLoadFlags, TOVA_LOAD_WRITTEN_CONTENT);
    // One more step shows that the load happened once and is not repeated.
    TNetDoc_Step(netdoc, &next);
    EXPECT_EQ(services->fLoads, 1);
    EXPECT_FALSE(TContent_CheckDone(loaded));  // the load leaves the new content open for writing
}

TEST_F(NetDocTest, WriteWithoutMemoryKeepsNothing)
{
    TNetDoc* netdoc = Open("x");
    ASSERT_EQ(StepUntilSettled(netdoc), 1);
    TFixedString url = FixedString_NewCS("http://b.example/");
    Tova2FailEachAllocation(
        [&] {
            // The first write has to store the text and the URL, the second has to enlarge stored
            // text, so between them they cover both ways of running out of memory.
            const bool written = TNetDoc_Write(netdoc, "more", 4, 0, 0, url) == 1;
            const bool appended = written && TNetDoc_Write(netdoc, "text", 4, 0, 0, url) == 1;
            // This body runs again and again, so it puts the document back each time. Text can be
            // pending even in a failed round, when the first write worked and the second did not.
            if (netdoc->fPendingText)
                tova2::tova_std_vhandle_free(netdoc->fPendingText);
            netdoc->fPendingText = tova_vhandle_nil;
            netdoc->fFlag &= ~TOVA_NETDOC_DELAYED_LOAD;
            return appended;
        },
        [] {}, [] {});  // the text's spare room given back may fail harmlessly
    TFixedString_Delete(url);
}

TEST_F(NetDocTest, CloseLoadsTheWrittenTextAtOnce)
{
    TNetDoc* netdoc = Open("x");
    ASSERT_EQ(StepUntilSettled(netdoc), 1);
    TNetDocServices* services = TNetDocServices_Get();
    TContent* loaded = MakeContent("", tova_false);
    services->fLoadContent = loaded;
    TFixedString other = FixedString_NewCS("http://b.example/");
    EXPECT_EQ(TNetDoc_Write(netdoc, "new", 3, 0, 0, other), 1);
    // Closing does not wait out the second that a delayed load takes, so the clock is not moved
    // here. Unlike the delayed load, it also marks the new content done, since no more text can
    // follow.
    EXPECT_EQ(TNetDoc_CloseWrite(netdoc, 0, 5), 1);
    EXPECT_EQ(services->fLoads, 1);
    EXPECT_STREQ(services->fLoadText, "new");
    EXPECT_TRUE(TContent_CheckDone(loaded));
    // The URL given to the write and the mode given to the close are left on the document for the
    // load. Handles are compared, so the test keeps its own until the end.
    EXPECT_EQ(netdoc->fLoadURL, other);
    EXPECT_EQ(netdoc->fLoadMode, 5);
    EXPECT_FALSE(netdoc->fFlag & TOVA_NETDOC_DELAYED_LOAD);
    EXPECT_EQ(netdoc->fPendingText, tova_vhandle_nil);
    EXPECT_EQ(TNetDoc_FlushWrite(netdoc), 1);  // nothing left to close
    EXPECT_EQ(services->fLoads, 1);
    TFixedString_Delete(other);
}

TEST_F(NetDocTest, WrittenContentTakesTheTextItself)
{
    TContent* content = MakeContent("", tova_false);
    // The mark has to be on the content before the open, which turns it into the document's
    // written flag.
    content->fBy |= TOVA_LOAD_WRITTEN_CONTENT;
    ASSERT_TRUE(TDocHolder_Open(&fHolder, content, &fBinding));
    TNetDoc* netdoc = fHolder.fCurrent;
    EXPECT_TRUE(netdoc->fFlag & TOVA_NETDOC_WRITTEN);
    // The bytes go directly into the content, whose length is 3 at once, so no text is left
    // pending and no second document is loaded. The flush then completes the content and takes the
    // flag away.
    EXPECT_EQ(TNetDoc_Write(netdoc, "abc", 3, 0, 0, tova_handle_nil), 1);
    EXPECT_EQ(TContent_CurrentLength(content), 3);
    EXPECT_EQ(TNetDoc_FlushWrite(netdoc), 1);
    EXPECT_TRUE(TContent_CheckDone(content));
    EXPECT_FALSE(netdoc->fFlag & TOVA_NETDOC_WRITTEN);
    EXPECT_EQ(TNetDocServices_Get()->fLoads, 0);
}

TEST_F(NetDocTest, CloseWriteOfTheRunningScriptWaits)
{
    TNetDoc* netdoc = OpenWaitingForScript(9);
    // The script that calls close is the one the parser waits for, so the call succeeds without
    // starting a load, and mode 3 is not taken over.
    EXPECT_EQ(TNetDoc_CloseWrite(netdoc, 9, 3), 1);
    EXPECT_EQ(netdoc->fLoadMode, 0);
    // Scripts off: the text runs nowhere and parsing does not wait.
    TNetDocServices* services = TNetDocServices_Get();
    // The waiting state is cleared by hand so that the next run starts from a document with
    // nothing running.
    services->fScriptEngine = tova_false;
    services->fRunning = 0;
    netdoc->fFlag &= ~TOVA_NETDOC_WAIT_SCRIPT;
    EXPECT_EQ(TNetDoc_RunScript(netdoc, "x", 1, 0, -1), 1);
    EXPECT_FALSE(netdoc->fFlag & TOVA_NETDOC_WAIT_SCRIPT);
}

TEST_F(NetDocTest, PendingTextIsFedOneChunkAStep)
{
    TNetDoc* netdoc = Open("Z");
    fRecord.fChunk = 2;
    netdoc->fPendingText = String_NewCS("abcdef");
    // The result tells how feeding went: -2 while text remains, 0 once the last of it is taken, -1
    // when the parser refuses. Here "ab" is taken and "cdef" stays, the step feeds "cd", and the
    // next call feeds "ef".
    EXPECT_EQ(TNetDoc_FeedPending(netdoc, tova_true), -2);
    EXPECT_EQ(fRecord.fText, "ab");
    int32_t next = 0;
    // While written text remains the network's bytes wait.
    TNetDoc_Step(netdoc, &next);
    EXPECT_EQ(fRecord.fText, "abcd");
    EXPECT_EQ(TNetDoc_FeedPending(netdoc, tova_false), 0);
    EXPECT_EQ(fRecord.fText, "abcdef");
    TNetDoc_Step(netdoc, &next);
    EXPECT_EQ(fRecord.fText, "abcdefZ");
    EXPECT_EQ(netdoc->fPendingText, tova_vhandle_nil);
    EXPECT_EQ(netdoc->fOutline.fConsumed, 1);  // the written text is no source

    netdoc->fPendingText = String_NewCS("xyz");
    // Refused text is dropped and not kept for another try, otherwise each later step would run
    // into the same failure.
    fRecord.fFailWrite = 1;
    EXPECT_EQ(TNetDoc_FeedPending(netdoc, tova_false), -1);
    EXPECT_EQ(netdoc->fPendingText, tova_vhandle_nil);
}

TEST_F(NetDocTest, WithoutACheckerTheParserPublishesFromTheStart)
{
    // No scan factory is switched on, so the open makes no checker and there is no verdict to hold
    // back publishing.
    TNetDoc* netdoc = Open("abc");
    EXPECT_EQ(netdoc->fScan, nullptr);
    EXPECT_EQ(StepUntilSettled(netdoc), 1);
    EXPECT_TRUE(netdoc->fScanFlag & TOVA_NETDOC_SCAN_PUBLISH);
    EXPECT_EQ(fRecord.fText, "abc");
}

TEST_F(NetDocTest, VirusCheckVerdicts)
{
    struct Case {
        const char* name;
        int32_t answer;       // of the first scan
        tova_bool takes_verdict;
        tova_bool complete;
        int32_t log_error;
        tova_bool takes_log;
        int32_t state;        // of the first step
        uint32_t scan_flags;  // after it
        int32_t reported;
    };
    // Publishing needs a clean answer on complete content: the same answer while loading leaves
    // the flag off and the state at 0. A verdict the browser takes makes the document wait, while
    // one it refuses ends in state 3, as does a checker error, which is reported as well.
    const Case cases[] = {
        {"clean", 0, tova_true, tova_true, 0, tova_true, 1, TOVA_NETDOC_SCAN_CHARSET | TOVA_NETDOC_SCAN_PUBLISH, 0},
        {"still loading", 0, tova_true, tova_false, 0, tova_true, 0, TOVA_NETDOC_SCAN_CHARSET, 0},
        {"verdict taken", 4, tova_true, tova_true, 0, tova_true, 0,
         TOVA_NETDOC_SCAN_CHARSET | TOVA_NETDOC_SCAN_VERDICT | TOVA_NETDOC_SCAN_AWAIT, 0},
        {"verdict refused", 4, tova_false, tova_true, 0, tova_true, 3,
         TOVA_NETDOC_SCAN_CHARSET | TOVA_NETDOC_SCAN_VERDICT | TOVA_NETDOC_SCAN_PUBLISH, 0},
        {"checker error", -5, tova_true, tova_true, 0, tova_true, 3, TOVA_NETDOC_SCAN_CHARSET, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record lives for the whole test, so each case empties it, and the services are reset
        // so that a reported error does not carry over. The answers go in before Open, which
        // creates the checker.
        fRecord.fText.clear();
        TNetDocServices_Reset();
        TNetDocServices* services = TNetDocServices_Get();
        services->fScanFactory = tova_true;
        services->fScanAnswers[0] = c.answer;
        services->fTakesVerdict = c.takes_verdict;
        TNetDoc* netdoc = Open("data", c.complete);
        ASSERT_NE(netdoc->fScan, nullptr);
        int32_t next = 0;
        EXPECT_EQ(TNetDoc_Step(netdoc, &next), c.state);
        EXPECT_EQ(netdoc->fScanFlag, c.scan_flags);
        EXPECT_EQ(services->fReportedError, c.reported);
        // The checker is told the character set from the settings that Open applies, in every
        // case, even when the scan itself fails.
        EXPECT_EQ(services->fCharSetTold, TOVA_CHARSET_SHIFT_JIS);
        if (c.scan_flags & TOVA_NETDOC_SCAN_AWAIT) {
            // The parser builds, but nothing is published while the browser decides.
            EXPECT_EQ(TNetDoc_Step(netdoc, &next), TOVA_NETDOC_WAITING);
            EXPECT_EQ(fRecord.fText, "data");
        }
        TDocHolder_Close(&fHolder);
        EXPECT_EQ(netdoc->fScan, nullptr);
    }
}

TEST_F(NetDocTest, VirusCheckLogDecidesTheEnd)
{
    // With result code 11 told, a verdict goes to the log instead of the browser.
    struct Case {
        int32_t log_error;
        tova_bool takes_log;
        int32_t state;
        int32_t declared;  // the final length recorded, -1 none
    };
    // When the log takes the verdict, the parse ends normally. When it refuses, the state is 3 and
    // the final length, 4 for "data", is recorded as declared. A log error also gives 3, but it is
    // reported, no declared length is set and the scan does not count as done.
    const Case cases[] = {{0, tova_true, 1, -1}, {0, tova_false, 3, 4}, {-7, tova_true, 3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.log_error << c.takes_log);
        TNetDocServices_Reset();
        TNetDocServices* services = TNetDocServices_Get();
        services->fScanFactory = tova_true;
        services->fScanAnswers[0] = 2;
        services->fTakesVerdict = tova_false;  // never asked
        services->fLogError = c.log_error;
        services->fTakesLog = c.takes_log;
        TNetDoc* netdoc = Open("data");
        TContent* content = netdoc->fContent;
        // Told before the first step, so that the code is already known when the scan gives its
        // verdict.
        TNetDoc_ScanResult(netdoc, TOVA_NETDOC_SCAN_RESULT_MARK);
        EXPECT_EQ(StepUntilSettled(netdoc), c.state);
        EXPECT_EQ(content->fBrowserWords->fScannedLength, 4);
        EXPECT_EQ(content->fBrowserWords->fScannedDeclared, c.declared);
        EXPECT_EQ(services->fReportedError, c.log_error);
        EXPECT_EQ((netdoc->fScanFlag & TOVA_NETDOC_SCAN_DONE) != 0, c.log_error == 0);
        TDocHolder_Close(&fHolder);
    }
}

TEST_F(NetDocTest, ResultCodesGoToTheChecker)
{
    TNetDocServices* services = TNetDocServices_Get();
    services->fScanFactory = tova_true;
    TNetDoc* netdoc = Open("data");
    // The mark is kept as a flag on the document and not passed on, so the checker's count stays
    // 0; the ordinary code 3 does reach the checker.
    TNetDoc_ScanResult(netdoc, TOVA_NETDOC_SCAN_RESULT_MARK);
    EXPECT_EQ(services->fResultsToChecker, 0);
    EXPECT_TRUE(netdoc->fScanFlag & TOVA_NETDOC_SCAN_CODE11);
    TNetDoc_ScanResult(netdoc, 3);
    EXPECT_EQ(services->fResultsToChecker, 1);

    // A checker that cannot be made is reported, and parsing goes on without.
    TDocHolder_Close(&fHolder);
    // The error is set before the open because the checker is created there, and it is reported
    // before any step is taken.
    services->fScanCreateError = -6;
    netdoc = Open("data");
    EXPECT_EQ(services->fReportedError, -6);
    EXPECT_EQ(StepUntilSettled(netdoc), 1);
}

TEST_F(NetDocTest, OpenFailuresLeaveNothingOpen)
{
    struct Case {
        tova_bool fail_initialize, fail_start;
        int32_t ends;
    };
    // A parser whose initialize failed gets no end call. When only the page maker's start fails,
    // the parser was already initialized and has to be ended once. Either way the holder's first
    // document gives up its content and base URL.
    for (const Case& c : {Case{tova_true, tova_false, 0}, Case{tova_false, tova_true, 1}}) {
        fRecord.fFailInitialize = c.fail_initialize;
        fRecord.fFailStart = c.fail_start;
        fRecord.fEnds = 0;
        EXPECT_FALSE(TDocHolder_Open(&fHolder, MakeContent("x"), &fBinding));
        EXPECT_EQ(fHolder.fCurrent, nullptr);
        EXPECT_EQ(fHolder.fFirst.fFlag & TOVA_NETDOC_STATE, TOVA_NETDOC_STATE);
        EXPECT_EQ(fHolder.fFirst.fContent, nullptr);
        EXPECT_EQ(fHolder.fFirst.fBaseURL, tova_handle_nil);
        EXPECT_EQ(fRecord.fEnds, c.ends);
    }
    fRecord.fFailInitialize = fRecord.fFailStart = tova_false;
    // This document stands outside the holder and has no binding, so opening it fails, and it
    // cannot create elements either with no content or with a content that lacks a binding.
    TNetDoc lone{};
    TNetDoc_Setup(&lone, &fPool, nullptr);
    EXPECT_EQ(TNetDoc_Open(&lone, MakeContent("x"), nullptr), 0);
    EXPECT_EQ(TNetDoc_CreateElement(&lone, "img", 3, 0, nullptr), TOVA_E_INVAL);
    // The content is only lent here, without a reference of its own, so the field is cleared again
    // after the check.
    lone.fContent = fContents[0];  // a content without a binding
    EXPECT_EQ(TNetDoc_CreateElement(&lone, "img", 3, 0, nullptr), TOVA_E_INVAL);
    lone.fContent = nullptr;

    TContent* content = MakeContent("x");
    Tova2FailEachAllocation(
        [&] {
            // The same content is opened in every round. Closing and tearing down the outline each
            // time lets the next round start from a closed holder, and a failed open leaves
            // nothing behind.
            const tova_bool opened = TDocHolder_Open(&fHolder, content, &fBinding);
            TDocHolder_Close(&fHolder);
            TPageOutline_Teardown(&fHolder.fFirst.fOutline);
            return opened != 0;
        },
        [] {},
        [] {});  // closing gives back spare text room, which may fail harmlessly
}

TEST_F(NetDocTest, PoolSlotsComeBackAndHeapRecordsAreFreed)
{
    // The pool takes plain function pointers, so its lambdas cannot capture and the counter must
    // be static. It is set to 0 here because a static keeps its value when the test runs again in
    // one process.
    static int frees = 0;
    frees = 0;
    fPool.fAllocator = [](int32_t size) { return tova_std_memory_alloc(size); };
    fPool.fFree = [](void* record) {
        ++frees;
        tova_std_memory_free(record);
    };
    TNetDoc* first = TNetDoc_New(&fPool, nullptr);
    TNetDoc* second = TNetDoc_New(&fPool, first);
    TNetDoc* third = TNetDoc_New(&fPool, second);
    EXPECT_EQ(first, &fSlots[0]);
    EXPECT_EQ(second, &fSlots[1]);
    // Both slots are in use, so the third record comes from fAllocator and carries the heap flag,
    // which decides how it is freed later. Its loop time is the 50 from the pool's limit.
    EXPECT_EQ(third->fFlag, TOVA_NETDOC_USED | TOVA_NETDOC_HEAP);
    EXPECT_EQ(first->fNext, second);
    EXPECT_EQ(third->fPrevious, second);
    EXPECT_EQ(third->fLoopTime, 50);
    // Deleting a slot's document clears its flags to 0, which marks the slot as free, so the next
    // allocation gets slot 0 again. Deleting the heap record calls fFree exactly once.
    TNetDoc_Delete(first);
    EXPECT_EQ(fSlots[0].fFlag, 0u);
    EXPECT_EQ(TNetDoc_Allocate(&fPool), &fSlots[0]);
    TNetDoc_Delete(third);
    EXPECT_EQ(frees, 1);
    TNetDoc_Release(&fSlots[0]);
    TNetDoc_Release(second);

    TovaExpectAsserts asserts;
    // Releasing a slot that is no longer in use is reported by an assert. The pointer still leads
    // to the fixture's array, so the flag can be read, and the catcher has to exist before the
    // call.
    TNetDoc_Release(second);
    EXPECT_TRUE(asserts.Saw("TOVA_NETDOC_USED"));
}

}  // namespace
}  // namespace tova2
