// Network document: slices and their budget, the script stack and
// document.write, pages written after loading, range parses, the virus-check
// gate, binding failures, pruning and the speculative rewind, over a
// recording parser, page maker and pane.
#include <gtest/gtest.h>

#include "tova/libwww/browser/tova_browser_panetree.h"

#include <cstring>
#include <string>
#include <vector>

#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/depot/tova_depot_netdoc.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "written_content.h"

namespace {

// Drives a chain of network documents slice by slice, with a parser, a page maker and a virus
// checker that record what they are told and answer from settings a test can change. These fakes
// are plain functions in class tables, so they reach the running test through global pointers that
// SetUp aims at the fixture. Time is this counter: after SetUp it moves only when a test or a
// parser's progress adds to it. A typical test starts a content, calls Slice, and reads back
// states, flags, recorded calls and queued commands.
uint32_t gNow = 0;

}  // namespace

// Gives the code under test the counter as its clock, so a wait of a second passes without
// sleeping. It stands outside the unnamed namespace because a function inside one has internal
// linkage and could not be linked from elsewhere.
extern "C" uint32_t tovaGetTickCountPeer() { return gNow; }

namespace {

// ---- Recording parser -------------------------------------------------------------------------
struct FakeParser {
    std::vector<std::string> fParsed;  // each text handed to the parse operation
    int32_t fConsumeLimit = -1;        // bytes taken per parse, -1 all
    // Used when a parse took the whole text; a shorter take answers TOVA_E_WOULDBLOCK instead.
    int32_t fParseResult = TOVA_E_IOSLEEP;
    // Handed back by progress. Tests that leave it at 0 expect TOVA_NETDOC_STATE_MORE from the
    // slice.
    int32_t fProgressState = 0;
    uint32_t fProgressCost = 0;  // milliseconds each progress takes
    int32_t fRewindRequests = 0;  // progress calls that ask for a rewind
    int32_t fProgressCalls = 0;
    int32_t fRewinds = 0;
    tova_pix fRangeParent = tova_pix_nil;
    int32_t fRangeResult = TOVA_E_EOF;
    bool fStartFails = false;
    int32_t fStops = 0;
};
// The callbacks find their settings and counters here. A test may assign a new value to fParser,
// as the pointer goes on naming the same object.
FakeParser* gParser = nullptr;

TNetDoc* DocOf(TContentParser* self) { return static_cast<TNetDoc*>(self->fNetDoc); }

// The flag is set before the answer, so a started document accepts document.write; the test of
// refused writes clears it again afterwards.
tova_bool ParserStart(TContentParser*, const TContentParserClass*, TContent*, void* netdoc, TPageOutline*, tova_bool)
{
    static_cast<TNetDoc*>(netdoc)->fFlag |= TOVA_NETDOC_DOCWRITE_SUPPORTED;
    return gParser->fStartFails ? tova_false : tova_true;
}

// Takes the smaller of the limit and the length and records just those bytes. With a limit of 2,
// the 8 bytes of <i>f</i> are recorded as "range:<i" and 6 bytes are left for a later call.
int32_t ParserParse(TContentParser*, const char* data, int32_t length, int32_t, tova_bool range, int32_t* consumed)
{
    const int32_t taken = gParser->fConsumeLimit < 0 || gParser->fConsumeLimit > length ? length
                                                                                        : gParser->fConsumeLimit;
    gParser->fParsed.push_back(std::string(range ? "range:" : "") + std::string(data, size_t(taken)));
    *consumed = taken;
    // A range answers with its own setting even when bytes are left over, so a test that wants a
    // range to wait must set TOVA_E_WOULDBLOCK besides the limit.
    if (range)
        return gParser->fRangeResult;
    return taken < length ? TOVA_E_WOULDBLOCK : gParser->fParseResult;
}

// The clock advances inside the call, which is how a slice spends its budget. One rewind request
// is used up per call and becomes the flag on the document that makes the slice go round again.
int32_t ParserProgress(TContentParser* self)
{
    ++gParser->fProgressCalls;
    gNow += gParser->fProgressCost;
    if (gParser->fRewindRequests > 0) {
        --gParser->fRewindRequests;
        DocOf(self)->fFlag |= TOVA_NETDOC_REWIND;
    }
    return gParser->fProgressState;
}

int32_t ParserRewind(TContentParser*)
{
    ++gParser->fRewinds;
    return 0;
}

void ParserStop(TContentParser*) { ++gParser->fStops; }

// Keeps the parent that the document chose for the fragment, which the range test holds against
// the mode.
int32_t ParserBeginRange(TContentParser*, tova_pix parent, uint32_t)
{
    gParser->fRangeParent = parent;
    return 0;
}

// 77 is a marker: the range test expects it again in the page maker's record, which shows that the
// last item travels from the parser to the page maker.
void ParserEndRange(TContentParser*, int32_t, tova_pix* out_last) { *out_last = 77; }

// ---- Recording page maker -------------------------------------------------------------------
struct RangeCall {
    tova_pix fItem;
    int32_t fMode;
    tova_pix fLast;
};
std::vector<RangeCall>* gRangeCalls = nullptr;
std::vector<tova_pix>* gDeleted = nullptr;
// As a global it outlives a test, so SetUp has to reset it, or a refused start would carry over
// into the next test.
bool gPageMakerStartFails = false;

int32_t MakerRangeParsed(TPageMaker*, tova_pix item, int32_t mode, tova_pix last, void*, const TRequestOrigin*)
{
    gRangeCalls->push_back({item, mode, last});
    return 0;
}

// The order of the calls is kept because the pruning and rewind tests compare it.
int32_t MakerItemDeleted(TPageMaker*, tova_pix item)
{
    gDeleted->push_back(item);
    return 0;
}

tova_bool MakerStart(TPageMaker*) { return gPageMakerStartFails ? tova_false : tova_true; }

// Without a page maker there is nothing to set up and the binding counts as started; otherwise the
// initializer's answer is the binding's.
tova_bool BindingStart(const TPageMakerKind* kind, void* netdoc, TPageMaker* page_maker, void* pane)
{
    return page_maker ? TPageMaker_Initialize(page_maker, kind->fClass, netdoc, pane) : tova_true;
}

// ---- Recording virus checker ------------------------------------------------------------------
struct FakeChecker {
    // 0 lets the page go on; the tests use 3 for a virus and a negative number for an error.
    int32_t fVerdict = 0;
    int32_t fCleared = -1;  // -1: all that was passed
    int32_t fChecks = 0;
    // Where the content is to end once the user has answered; the virus tests set it.
    int32_t fFinalLength = -1;
    // Codes passed on to the checker. A declined page leaves its code here, a page shown anyway
    // leaves none.
    std::vector<int32_t> fAnswers;
    std::vector<int32_t> fCharSets;  // each character set it was told
};
FakeChecker* gChecker = nullptr;
// A lambda that becomes a plain function pointer cannot capture, so the test whose script writes
// from inside a slice leaves its document here.
TNetDoc* gDocUnderTest = nullptr;

// The cleared length is how far the content may be read: given 9 bytes and fCleared 4 it answers
// 4, and with -1 it clears what it was given. The verdict is independent of it, so a test can pair
// a virus with a partly cleared text.
int32_t CheckerCheck(TVirusChecker*, const void*, int32_t length, tova_bool, int32_t* cleared)
{
    ++gChecker->fChecks;
    *cleared = gChecker->fCleared < 0 ? length : gChecker->fCleared;
    return gChecker->fVerdict;
}
int32_t CheckerFinalLength(TVirusChecker*) { return gChecker->fFinalLength; }
void CheckerNotify(TVirusChecker*, int32_t code) { gChecker->fAnswers.push_back(code); }
void CheckerCharSet(TVirusChecker*, int32_t charset) { gChecker->fCharSets.push_back(charset); }

// Holds the browser, the classes, the chain and the fakes by value, so the addresses that SetUp
// hands out stay good for the whole test. Contents from NewContent are owned by fContents, not by
// the documents that read them.
class NetDocTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        gNow = 1000;
        gParser = &fParser;
        gChecker = &fChecker;
        gRangeCalls = &fRangeCalls;
        gDeleted = &fDeleted;
        gPageMakerStartFails = false;
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        MIMEInfo_Initialize(&fMIME);
        TContentSnifferConfig_Init(&fConfig, &fLangPref, &fMIME);
        TContentSnifferConfig_InstallBrowserProcs(&fConfig);
        TxxMLSchema_Initialize(&fSchema);
        TOutlineEnv_Init(&fEnv, &fSchema);
        // The class gets the address of fBudget, so a test changes the slice budget by assigning
        // the member.
        TContentParserClass_Init(&fClass, nullptr, nullptr, &fConfig, &fSchema, &fBudget);
        fClass.fLangSetPref = &fLangPref;
        fClass.fMIMEInfo = &fMIME;
        // The fakes go in after the class is initialized, as an initialization coming later could
        // overwrite them.
        fClass.fStart = ParserStart;
        fClass.fParse = ParserParse;
        fClass.fProgress = ParserProgress;
        fClass.fRewind = ParserRewind;
        fClass.fStop = ParserStop;
        fClass.fBeginRange = ParserBeginRange;
        fClass.fEndRange = ParserEndRange;
        PageMaker_Initialize(&fMakerClass);
        fMakerClass.fStart = MakerStart;
        fMakerClass.fRangeParsed = MakerRangeParsed;
        fMakerClass.fItemDeleted = MakerItemDeleted;
        fBinding = {BindingStart, THTMLPageMaker_ItemDataSize, &fMakerClass};
        fHandler = {&fClass, &fBinding};
        TPageScriptContext_Initialize(&fScripts);
        // Clearing must come before the links below are set, or it would wipe them.
        memset(&fPane, 0, sizeof(fPane));
        memset(&fPageMaker, 0, sizeof(fPageMaker));
        fPane.fPageMaker = &fPageMaker;
        fPane.fScriptContext = &fScripts;
        // fRecords is the storage for documents chained behind the first, which lives in the
        // holder itself; the chaining test expects the second document at fRecords[0].
        TNetDocClass_Initialize(&fDocClass, &fBrowser, fRecords, TOVA_NETDOC_RESERVED_RECORDS, &fEnv);
        TNetDocChain_Initialize(&fHolder, &fDocClass, &fPane);
        TVirusCheckLogClass_Initialize(&fLogClass, 0);
        TVirusCheckerClass_Initialize(&fCheckerClass, TOVA_VIRUSCHECKER_DATA, &fLogClass);
        fCheckerClass.fCheckProc = CheckerCheck;
        fCheckerClass.fCheckedLengthProc = CheckerFinalLength;
        fCheckerClass.fNotifyProc = CheckerNotify;
        fCheckerClass.fSetLengthProc = CheckerCharSet;
        // The factory is built here but not installed. A test turns the virus check on by pointing
        // fBrowser.fVirusCheckerFactory at it.
        TVirusCheckerFactory_Initialize(&fFactory, &fCheckerClass, nullptr);
    }
    void TearDown() override
    {
        // The chain ends first, while the pane, the browser and the contents it refers to still
        // exist. The base class comes last, when the fixture has released what it holds.
        TNetDocChain_End(&fHolder);
        TPageScriptContext_Finalize(&fScripts);
        TBrowserPane_Tidy(&fPane);
        for (TContent* c : fContents)
            TContent_Delete(c);
        TBrowser_StandardFinalize(&fBrowser);
        TOutlineEnv_Finalize(&fEnv);
        TContentSnifferConfig_Tidy(&fConfig);
        TovaTankTest::TearDown();
    }

    // The header names Shift_JIS, so the sniffer can settle on a character set even when the
    // parser has none. With complete false the content stays open until TContent_EndWrite.
    TContent* NewContent(int32_t type, const std::string& body, bool complete = true)
    {
        const std::string header =
            std::string("Content-Type: ") + MIMEInfo_IDToCS(nullptr, type) + "; charset=Shift_JIS\r\n\r\n";
        TContent* c = NewWrittenContent("http://h/page", type, header, body, complete);
        fContents.push_back(c);
        return c;
    }
    // Calling this again without TNetDocChain_End chains a further document behind the earlier
    // ones. A failed start is reported but does not stop the test.
    TNetDoc* Start(int32_t type = TOVA_MIMEID_TEXT_HTML, const std::string& body = "<p>page", bool complete = true)
    {
        TContent* content = NewContent(type, body, complete);
        EXPECT_TRUE(TNetDocChain_Start(&fHolder, content, &fHandler));
        return fHolder.fCurrent;
    }
    // wake goes in and comes out: the step gets the longest wait allowed and may lower it. A test
    // that sees its 100000 unchanged knows that no earlier wake was asked for.
    uint32_t Slice(int32_t* wake = nullptr)
    {
        int32_t local = 100000;
        return TNetDocChain_Step(&fHolder, wake ? wake : &local);
    }
    // The text is copied before the unlock, while the pointer is good. The length is the content's
    // current one, so the result is what a reader would get.
    static std::string BodyOf(TContent* content)
    {
        const tova_vhandle handle = TContent_Content(content);
        const char* body = static_cast<const char*>(tova_std_vhandle_lock(handle));
        std::string text(body, size_t(TContent_CurrentLength(content)));
        tova_std_vhandle_unlock(handle);
        return text;
    }
    static std::string URLOf(const TContent* content)
    {
        TURLStringText url(TContent_URL(content));
        return std::string(url.Text(), size_t(url.Length()));
    }
    // Reads the queue without emptying it, so codes pile up over a test; one that loops has to
    // skip those of earlier rounds.
    std::vector<int32_t> CommandCodes()
    {
        std::vector<int32_t> codes;
        for (int32_t i = 0; i < TBrowser_CommandNum(&fBrowser); ++i)
            codes.push_back(Queued(i)->fType);
        return codes;
    }
    TBrowserCommand* Queued(int32_t n)
    {
        TBrowserCommandItem* item = TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, n);
        TBrowserCommand* command = TBrowserCommandQueue_LockItem(&fBrowser.fCommandQueue, item);
        TBrowserCommandQueue_UnlockItem(&fBrowser.fCommandQueue, item);
        return command;
    }
    // A script that the document runs: its page thread runs script thread `id`.
    void PushScript(TNetDoc* doc, uintptr_t id)
    {
        ASSERT_EQ(TNetDoc_PushScript(doc, tova_pix(0x400 + id)), TOVA_E_OK);
        // The newest script is at depth - 1. Its page thread gets the id as its script thread, so
        // Write and TNetDoc_FindScript can name the script by that id.
        doc->fScriptStack[doc->fScriptDepth - 1].fPageThread->fScriptThread = reinterpret_cast<void*>(id);
    }
    // A content still loading would hold the check until its character set is sniffed.
    static void KnowCharSet(TNetDoc* doc)
    {
        TCharSetState_SetCharSet(&TNetDoc_Parser(doc)->fCharSetState, TOVA_CHARSET_SHIFT_JIS);
    }
    // The same cast as in PushScript, so an id means the same script in both places.
    static void* Script(uintptr_t id) { return reinterpret_cast<void*>(id); }
    // A script id that was not pushed plays a script outside the parse, such as a timer's. The url
    // becomes the address of the page made from the text; nil leaves it to the document.
    static int32_t Write(TNetDoc* doc, const char* text, uintptr_t script, TFixedString url = tova_handle_nil)
    {
        return TNetDoc_DocumentWrite(doc, text, int32_t(strlen(text)), TOVA_CHARSET_SHIFT_JIS, Script(script), url);
    }

    FakeParser fParser;
    FakeChecker fChecker;
    std::vector<RangeCall> fRangeCalls;
    std::vector<tova_pix> fDeleted;
    int32_t fLangPref = TOVA_I18N_LANGSET_JAPANESE;
    // Milliseconds a slice may spend on repeats, -1 for no limit.
    int32_t fBudget = -1;
    TBrowser fBrowser;
    TMIMEInfo fMIME;
    TContentSnifferConfig fConfig;
    TxxMLSchema fSchema;
    TOutlineEnv fEnv;
    TContentParserClass fClass;
    TPageMakerClass fMakerClass;
    TPageMakerKind fBinding;
    TContentHandler fHandler;
    TPageScriptContext fScripts;
    TPageMaker fPageMaker;
    TBrowserPane fPane;
    TNetDoc fRecords[TOVA_NETDOC_RESERVED_RECORDS];
    TNetDocClass fDocClass;
    TNetDocChain fHolder;
    TVirusCheckLogClass fLogClass;
    TVirusCheckerClass fCheckerClass;
    TVirusCheckerFactory fFactory;
    std::vector<TContent*> fContents;
};

// ---- Slices ------------------------------------------------------------------------------------

TEST_F(NetDocTest, ASliceRepeatsOnlyForRewindsAndStopsAtItsBudget)
{
    struct Row {
        const char* fName;
        int32_t fBudget;
        uint32_t fCost;
        int32_t fRewindRequests;
        int32_t fProgressCalls;
    };
    // With a budget of 10 and 3 a call, the clock stands at 3, 6, 9 and 12 after the calls, so the
    // fourth is the last. A budget of 0 is checked after the first call, not before it. Without a
    // limit, 6 requests make 6 repeats and so 7 calls.
    const Row rows[] = {
        {"one call without a rewind", 10, 3, 0, 1},
        {"rewinds until the budget is spent", 10, 3, 100, 4},
        {"a budget of 0 still runs once", 0, 3, 100, 1},
        {"no limit runs until nothing is asked", -1, 3, 6, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        // Resets the counters of the previous row; gParser still points at this object.
        fParser = FakeParser{};
        fParser.fProgressCost = row.fCost;
        fParser.fRewindRequests = row.fRewindRequests;
        fBudget = row.fBudget;
        TNetDoc* doc = Start();
        EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_MORE);
        EXPECT_EQ(fParser.fProgressCalls, row.fProgressCalls);
        EXPECT_EQ(fParser.fRewinds, row.fProgressCalls - 1);
        // The first call needs no rewind, so there is one rewind fewer than calls. In the second
        // row 3 rewinds were made and the fourth call asked again, so the flag is still standing
        // when the budget ends the slice; in the last row 6 rewinds met 6 requests and it is
        // clear.
        EXPECT_EQ((doc->fFlag & TOVA_NETDOC_REWIND) != 0, row.fProgressCalls - 1 < row.fRewindRequests);
        TNetDocChain_End(&fHolder);
    }
}

TEST_F(NetDocTest, TheParserStateEndsTheSlicesAndStopIsFinal)
{
    TNetDoc* doc = Start();
    fParser.fProgressState = TOVA_NETDOC_STATE_DONE;
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_DONE);
    // The final state is kept in the document, so this slice answers without calling the parser
    // and the count stays at 1.
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_DONE);
    EXPECT_EQ(fParser.fProgressCalls, 1);
    // The parse has ended already, so the parser's stop callback has nothing to do and is not
    // called.
    TNetDoc_Stop(doc);
    EXPECT_EQ(fParser.fStops, 0);

    // A rewound document has no parse running until its restart. A stop in between does not reach
    // the parser either, and the slice after it still answers DONE.
    TNetDocChain_Rewind(&fHolder);
    TNetDoc_Stop(doc);
    EXPECT_EQ(fParser.fStops, 0);
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_DONE);
    // The restart lifts the final state. The stop that follows meets a running parse, so it is the
    // first one to be counted.
    ASSERT_TRUE(TNetDocChain_Restart(&fHolder, tova_true));
    fParser.fProgressState = TOVA_NETDOC_STATE_MORE;
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_MORE);
    TNetDoc_Stop(doc);
    EXPECT_EQ(fParser.fStops, 1);
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_DONE);
}

TEST_F(NetDocTest, BindingFailuresLeaveStateThreeAndNothingHeld)
{
    struct Row {
        const char* fName;
        bool fNoHandler;
        bool fParserFails;
        bool fPageMakerFails;
    };
    const Row rows[] = {
        {"no handler", true, false, false},
        {"the parser does not start", false, true, false},
        {"the page maker does not start", false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fParser.fStartFails = row.fParserFails;
        gPageMakerStartFails = row.fPageMakerFails;
        // A row gets its own content, so a failed start cannot influence the next one.
        TContent* content = NewContent(TOVA_MIMEID_TEXT_HTML, "<p>x");
        EXPECT_FALSE(TNetDocChain_Start(&fHolder, content, row.fNoHandler ? nullptr : &fHandler));
        EXPECT_EQ(fHolder.fCurrent, nullptr);
        // fCurrent is null after a failed start, so the record has to be read through fFirst,
        // which keeps the failed state.
        EXPECT_EQ(TNetDoc_State(&fHolder.fFirst), TOVA_NETDOC_STATE_FAILED);
        // The references are given up by the failed start itself, as the test does not call
        // TNetDocChain_End.
        EXPECT_FALSE(fHolder.fFirst.fBaseURL);
        EXPECT_EQ(fHolder.fFirst.fContent, nullptr);
    }
    // The tank's leak check at the end shows that no URL reference or tree is left.
}

TEST_F(NetDocTest, StartingUnderFailingAllocationsLeavesNothingBehind)
{
    // Made before the failures begin, so the allocations under test are those of starting and
    // ending the chain.
    TContent* content = NewContent(TOVA_MIMEID_TEXT_HTML, "<p>x");
    // The first function tells whether the start succeeded and then ends the chain itself, so
    // success and failure leave the holder in the same condition for the second function's check.
    TovaFailEachAllocation(
        [&] {
            if (!TNetDocChain_Start(&fHolder, content, &fHandler))
                return false;
            TNetDocChain_End(&fHolder);
            return true;
        },
        [&] { EXPECT_EQ(fHolder.fCurrent, nullptr); });
}

// The chain is done when every document is, has more to do when one has, and
// waits for data when one waits and none has more to do. A parser's wait is
// no state of its document: it ends with the data.
TEST_F(NetDocTest, FurtherDocumentsChainBehindAndTheHolderAndsTheirStates)
{
    Start();
    fParser.fProgressState = TOVA_NETDOC_STATE_DONE;
    // The first document is finished before the second starts, so from here on the chain's answer
    // depends on the second alone.
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_DONE);
    // This content stays open, since a parser can wait for data only while more may come.
    TNetDoc* second = Start(TOVA_MIMEID_TEXT_HTML, "<p>page", false);
    EXPECT_EQ(fHolder.fFirst.fNext, second);
    EXPECT_EQ(second, &fRecords[0]);
    // The wait appears before and after MORE to show that it does not stick to the document.
    struct Row {
        uint32_t fParsed;  // the second document's parser
        uint32_t fChain;
    } const rows[] = {{TOVA_NETDOC_STATE_WAITING, TOVA_NETDOC_STATE_WAITING},
                      {TOVA_NETDOC_STATE_MORE, TOVA_NETDOC_STATE_MORE},
                      {TOVA_NETDOC_STATE_WAITING, TOVA_NETDOC_STATE_WAITING},
                      {TOVA_NETDOC_STATE_DONE, TOVA_NETDOC_STATE_DONE}};
    for (const Row& row : rows) {
        fParser.fProgressState = row.fParsed;
        EXPECT_EQ(Slice(), row.fChain) << row.fParsed;
    }
    EXPECT_EQ(TNetDoc_State(second), TOVA_NETDOC_STATE_DONE) << "not failed: the waits were not kept";
}

// A rewound chain's first document is told how its parser is to read the
// content before it restarts; the documents chained behind are gone already.
TEST_F(NetDocTest, TheFirstDocumentsParserTakesTheStateTheChainIsGiven)
{
    Start();
    Start();
    // The rewind drops the second document, so one is left to take the new state.
    TNetDocChain_Rewind(&fHolder);
    ASSERT_EQ(fHolder.fFirst.fNext, nullptr);
    TCharSetState state = TNetDoc_Parser(&fHolder.fFirst)->fCharSetState;
    // Moving the value by one from whatever it was means that the comparison below cannot pass on
    // a state that was left alone.
    state.fCharSet = int16_t(state.fCharSet + 1);
    state.fDeclared = 7;
    TNetDocChain_InitParser(&fHolder, &state);
    const TCharSetState& now = TNetDoc_Parser(&fHolder.fFirst)->fCharSetState;
    EXPECT_EQ(now.fCharSet, state.fCharSet);
    EXPECT_EQ(now.fDeclared, 7);
    EXPECT_EQ(fHolder.fCurrent, &fHolder.fFirst);
}

// ---- Scripts and document.write -----------------------------------------------------------------

TEST_F(NetDocTest, FourScriptsStackAndTheFifthIsRefused)
{
    TNetDoc* doc = Start();
    for (uintptr_t id = 1; id <= 4; ++id)
        PushScript(doc, id);
    // The refusal must leave the stack as it was, which the depth of 4 shows.
    EXPECT_EQ(TNetDoc_PushScript(doc, 0x500), TOVA_E_GENERIC);
    EXPECT_EQ(doc->fScriptDepth, 4);
    // The answer is an index from the bottom of the stack: script 3 was pushed third and so sits
    // at 2. A script that is not on the stack gives -1.
    EXPECT_EQ(TNetDoc_FindScript(doc, Script(3)), 2);
    EXPECT_EQ(TNetDoc_FindScript(doc, Script(9)), -1);
    // Each new page thread runs before the one that pushed it.
    EXPECT_EQ(fScripts.fQueue, doc->fScriptStack[3].fPageThread);
    // The running flag goes with the last script, and the page threads leave the queue along with
    // their scripts.
    for (int32_t depth = 4; depth > 0; --depth)
        EXPECT_TRUE(TNetDoc_PopScript(doc));
    EXPECT_EQ(doc->fFlag & TOVA_NETDOC_SCRIPT_RUNNING, 0u);
    EXPECT_EQ(fScripts.fQueue, nullptr);
}

TEST_F(NetDocTest, TextWrittenByAnInnerScriptComesBeforeTheOuterScriptsRest)
{
    TNetDoc* doc = Start();
    PushScript(doc, 1);
    fParser.fConsumeLimit = 0;  // the parser waits on a script it met in the text
    // Nothing is taken, so the text stays in script 1's buffer and the write reports that it has
    // to wait.
    EXPECT_EQ(Write(doc, "OUTER", 1), TOVA_E_WOULDBLOCK);
    PushScript(doc, 2);
    EXPECT_EQ(Write(doc, "INNER", 2), TOVA_E_WOULDBLOCK);
    {
        // Script 1 lies under script 2 now. Its write is refused with an assertion, which this
        // object counts.
        TovaExpectAsserts asserts;
        EXPECT_EQ(Write(doc, "x", 1), TOVA_E_GENERIC) << "only the top script may write";
        EXPECT_EQ(asserts.Count(), 1u);
    }
    // Script 2 ends with INNER unparsed, and its text moves in front of OUTER in the buffer of the
    // script below.
    EXPECT_TRUE(TNetDoc_PopScript(doc));

    fParser.fConsumeLimit = 3;
    // The writes above took no bytes but still recorded empty texts, which would spoil the
    // comparison.
    fParser.fParsed.clear();
    // The buffer holds INNEROUTER; a limit of 3 takes INN and leaves EROUTER.
    EXPECT_EQ(TNetDoc_ContinueWrite(doc, Script(1)), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(fParser.fParsed, std::vector<std::string>{"INN"});
    // What the top script leaves unparsed goes back into the parser's input at its end.
    EXPECT_TRUE(TNetDoc_PopScript(doc));
    char rest[32];
    // Reads from the parser's own input. What follows the 7 bytes of EROUTER is not compared.
    const int32_t n = TContentReader_Read(&TNetDoc_Parser(doc)->fContentReader, rest, int32_t(sizeof rest));
    EXPECT_EQ(std::string(rest, size_t(n)).substr(0, 7), "EROUTER");
}

TEST_F(NetDocTest, AWriteParsesAtOnceAndAScriptThatFinishesIsPoppedBySlice)
{
    TNetDoc* doc = Start();
    // Plays the page's script: it writes during its step and marks its thread done, which lets the
    // slice pop it.
    fScripts.fStepProc = [](TPageScriptContext*, TPageThread* thread, int32_t*) {
        EXPECT_EQ(Write(gDocUnderTest, "<b>w</b>", 7), TOVA_E_OK);
        thread->fDone = tova_true;
    };
    // The step runs inside the slice, so the pointer has to be set before that.
    gDocUnderTest = doc;
    PushScript(doc, 7);
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_MORE);
    EXPECT_EQ(doc->fScriptDepth, 0);
    EXPECT_EQ(fParser.fParsed, std::vector<std::string>{"<b>w</b>"});
    EXPECT_EQ(fParser.fProgressCalls, 1) << "the parser goes on in the same slice once the script is gone";
    // Cleared so that nothing later can reach this document through the global.
    gDocUnderTest = nullptr;
}

TEST_F(NetDocTest, AWriteAfterParsingEndedIsParsedOrReportedNeverLost)
{
    TNetDoc* doc = Start();
    PushScript(doc, 1);
    // The parse is over but the script is still on the stack, so its text cannot be left for a
    // later slice.
    TNetDoc_Stop(doc);
    EXPECT_EQ(Write(doc, "late", 1), TOVA_E_OK);
    EXPECT_EQ(fParser.fParsed, std::vector<std::string>{"late"});

    fParser.fConsumeLimit = 0;
    // With nothing taken and no parse left to resume, waiting would lose the text. The write
    // therefore answers with an error, not TOVA_E_WOULDBLOCK, and lets go of the buffer.
    EXPECT_EQ(Write(doc, "lost?", 1), TOVA_E_GENERIC);
    EXPECT_FALSE(doc->fScriptStack[0].fWriteBuffer);
}

TEST_F(NetDocTest, WritesWithoutParserSupportAreRefused)
{
    TNetDoc* doc = Start();
    // ParserStart set the flag; without it the document behaves as one whose parser cannot take
    // written text.
    doc->fFlag &= ~TOVA_NETDOC_DOCWRITE_SUPPORTED;
    // Earlier output is dropped, so a trace found below must come from these calls.
    TovaClearDebugText();
    EXPECT_EQ(Write(doc, "x", 1), TOVA_E_NOTSUPPORTED);
    EXPECT_EQ(TNetDoc_DocumentOpen(doc, Script(1), TOVA_MIMEID_TEXT_PLAIN), TOVA_E_NOTSUPPORTED);
    EXPECT_EQ(TNetDoc_DocumentClose(doc, Script(1), nullptr), TOVA_E_NOTSUPPORTED);
    EXPECT_NE(TovaDebugText().find("[Trace] tova_netdoc:"), std::string::npos);
}

// ---- Pages written after loading ---------------------------------------------------------------

TEST_F(NetDocTest, WritesAfterLoadingReplaceThePageAfterASecondOfQuiet)
{
    TNetDoc* doc = Start();
    fParser.fProgressState = TOVA_NETDOC_STATE_DONE;
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_DONE);

    // An inline script's document.open during parsing is ignored; a timer's is not.
    PushScript(doc, 1);
    // The call answers OK although it has no effect: the type asked for is not taken over.
    EXPECT_EQ(TNetDoc_DocumentOpen(doc, Script(1), TOVA_MIMEID_TEXT_PLAIN), TOVA_E_OK);
    EXPECT_EQ(doc->fWriteMIMEType, TOVA_MIMEID_TEXT_HTML);
    TNetDoc_ClearScripts(doc);

    TFixedString url = FixedString_NewCS("http://h/written");
    // Script 9 is not on the stack and the parse has ended, so the text is gathered for a new page
    // instead of being parsed.
    EXPECT_EQ(Write(doc, "<p>one", 9, url), TOVA_E_OK);
    gNow += 600;
    EXPECT_EQ(Write(doc, " two", 9), TOVA_E_OK);
    // The test gives up its own reference while the address is still to be used, so the document
    // has to hold one itself.
    TFixedString_AddRefCount(url, -1);

    struct Step {
        uint32_t fAdvance;
        bool fReplaced;
        int32_t fWake;
    };
    // The second counts from the last write. After 400 there are 600 left, although the first
    // write is 1000 old by then; after 599 more there is 1 left, and the next tick makes the page.
    // The wake time then stays at the limit passed in.
    const Step steps[] = {{400, false, 600}, {599, false, 1}, {1, true, 100000}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fAdvance);
        gNow += step.fAdvance;
        int32_t wake = 100000;
        EXPECT_EQ(Slice(&wake), TOVA_NETDOC_STATE_DONE);
        EXPECT_EQ(TBrowserPane_NextContent(&fPane) != nullptr, step.fReplaced);
        EXPECT_EQ(wake, step.fWake);
    }
    TContent* written = TBrowserPane_NextContent(&fPane);
    EXPECT_EQ(BodyOf(written), "<p>one two");
    EXPECT_EQ(TContent_ContentType(written), TOVA_MIMEID_TEXT_HTML);
    EXPECT_EQ(URLOf(written), "http://h/written");
    // Time alone made this page. No document.close has come, so its content stays open for more
    // text.
    EXPECT_NE(TContent_Spec(written)->fFlag & TOVA_CONTENTSPEC_WRITING, 0u);

    // The page made from it takes further writes into its content until document.close.
    TNetDocChain_End(&fHolder);
    fParser.fProgressState = TOVA_NETDOC_STATE_MORE;
    ASSERT_TRUE(TNetDocChain_Start(&fHolder, written, &fHandler));
    TNetDoc* page = fHolder.fCurrent;
    EXPECT_NE(page->fFlag & TOVA_NETDOC_WRITING, 0u);
    // This write goes straight into the content, so it can be read back without a wait.
    EXPECT_EQ(Write(page, " three", 9), TOVA_E_OK);
    EXPECT_EQ(BodyOf(written), "<p>one two three");
    TContent* closed = nullptr;
    EXPECT_EQ(TNetDoc_DocumentClose(page, Script(9), &closed), TOVA_E_OK);
    EXPECT_EQ(closed, written);
    // The close ends the content for its readers and takes the writing flag off the document,
    // after which the page loads like any finished one.
    EXPECT_NE(TContent_CheckDone(written) & TOVA_CONTENT_DONE, 0u);
    EXPECT_EQ(page->fFlag & TOVA_NETDOC_WRITING, 0u);
}

// The BREK08-2nd handsets count the second from the first write after
// loading: a later write adds its text but does not put the page off (the
// master's second of quiet is the test above).
TEST_F(NetDocTest, WritesAfterLoadingReplaceThePageASecondAfterTheFirstOnOlderHandsets)
{
    // The delay now runs from the first write: 600 + 399 = 999 leaves a wake time of 1, although
    // the last write is just 399 old. One more tick makes the page, with both texts in it.
    fDocClass.fWriteDelayFromFirst = true;
    TNetDoc* doc = Start();
    fParser.fProgressState = TOVA_NETDOC_STATE_DONE;
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_DONE);
    EXPECT_EQ(Write(doc, "<p>one", 9), TOVA_E_OK);
    gNow += 600;
    EXPECT_EQ(Write(doc, " two", 9), TOVA_E_OK);
    gNow += 399;
    int32_t wake = 100000;
    EXPECT_EQ(Slice(&wake), TOVA_NETDOC_STATE_DONE);
    EXPECT_EQ(TBrowserPane_NextContent(&fPane), nullptr);
    EXPECT_EQ(wake, 1);
    gNow += 1;
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_DONE);
    TContent* written = TBrowserPane_NextContent(&fPane);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(BodyOf(written), "<p>one two");
}

TEST_F(NetDocTest, DocumentCloseReplacesThePageAtOnceWithTheOpenedType)
{
    TNetDoc* doc = Start();
    fParser.fProgressState = TOVA_NETDOC_STATE_DONE;
    Slice();
    // The parse has ended and no script is on the stack, so unlike an inline script's call this
    // open takes effect and its type is kept for the new page.
    EXPECT_EQ(TNetDoc_DocumentOpen(doc, Script(5), TOVA_MIMEID_TEXT_PLAIN), TOVA_E_OK);
    EXPECT_EQ(Write(doc, "plain", 5), TOVA_E_OK);
    TContent* closed = nullptr;
    // The clock does not move between the write and the close, so it is the close that makes the
    // page, not the second of quiet.
    EXPECT_EQ(TNetDoc_DocumentClose(doc, Script(5), &closed), TOVA_E_OK);
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed, TBrowserPane_NextContent(&fPane));
    EXPECT_EQ(BodyOf(closed), "plain");
    EXPECT_EQ(TContent_ContentType(closed), TOVA_MIMEID_TEXT_PLAIN);
    EXPECT_EQ(URLOf(closed), "http://h/page") << "the document's URL";
    EXPECT_NE(TContent_CheckDone(closed) & TOVA_CONTENT_DONE, 0u);
    // With nothing pending, a later slice has no cause to make a second page from the same text.
    EXPECT_EQ(doc->fFlag & TOVA_NETDOC_WRITE_PENDING, 0u);
}

// ---- Range parses ------------------------------------------------------------------------------

TEST_F(NetDocTest, RangeParsesRunUnderTheRightParentOneAtATime)
{
    TNetDoc* doc = Start();
    TPageOutline* outline = &doc->fOutline;
    const tova_pix root = TPageOutline_Root(outline);
    const tova_pix item = TPageOutline_AddText(outline, root, "t", 1, 0, 0);
    ASSERT_NE(item, tova_pix_nil);
    struct Row {
        int32_t fMode;
        tova_pix fParent;
    };
    // The modes that put the fragment inside the item (CHILDREN, FIRST_CHILD, LAST_CHILD) parse
    // under the item itself. The others parse under its parent, here the root.
    const Row rows[] = {{TOVA_NETDOC_RANGE_CHILDREN, item},   {TOVA_NETDOC_RANGE_ITEM, root},
                        {TOVA_NETDOC_RANGE_BEFORE, root},     {TOVA_NETDOC_RANGE_FIRST_CHILD, item},
                        {TOVA_NETDOC_RANGE_LAST_CHILD, item}, {TOVA_NETDOC_RANGE_AFTER, root}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fMode);
        fRangeCalls.clear();
        EXPECT_EQ(TNetDoc_ParseRange(doc, item, "<i>f</i>", 8, row.fMode, 0, 5, nullptr), TOVA_E_OK);
        EXPECT_EQ(fParser.fRangeParent, row.fParent);
        ASSERT_EQ(fRangeCalls.size(), 1u);
        EXPECT_EQ(fRangeCalls[0].fItem, item);
        EXPECT_EQ(fRangeCalls[0].fMode, row.fMode);
        // This is ParserEndRange's marker, carried over to the page maker.
        EXPECT_EQ(fRangeCalls[0].fLast, 77u);
    }

    // A parse that has to wait keeps the document busy; a second one waits too.
    fParser.fConsumeLimit = 2;
    fParser.fRangeResult = TOVA_E_WOULDBLOCK;
    fRangeCalls.clear();
    // The answer is OK although only 2 of 8 bytes were parsed: the document keeps the remaining 6
    // and marks itself busy, and the page maker hears nothing until the range has ended.
    EXPECT_EQ(TNetDoc_ParseRange(doc, item, "<i>f</i>", 8, TOVA_NETDOC_RANGE_CHILDREN, 0, 5, nullptr), TOVA_E_OK);
    EXPECT_NE(doc->fFlag & TOVA_NETDOC_PARTIALPARSE, 0u);
    EXPECT_EQ(TNetDoc_ParseRange(doc, item, "<u>", 3, TOVA_NETDOC_RANGE_CHILDREN, 0, 5, nullptr),
              TOVA_E_WOULDBLOCK);
    fParser.fConsumeLimit = -1;
    fParser.fRangeResult = TOVA_E_EOF;
    const int32_t calls_before = fParser.fProgressCalls;
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_MORE);
    // The slice resumes at the third byte, so nothing is parsed twice or skipped.
    EXPECT_EQ(fParser.fParsed.back(), "range:>f</i>");
    // One report for the range that waited, and none for the fragment that was turned away.
    EXPECT_EQ(fRangeCalls.size(), 1u);
    EXPECT_EQ(doc->fFlag & TOVA_NETDOC_PARTIALPARSE, 0u);
    // Once the range is finished, the same slice goes on to the page's ordinary progress.
    EXPECT_EQ(fParser.fProgressCalls, calls_before + 1);
}

// A range parse that fails in a later slice ends the document's parse: the
// failure is its state from then on, not one slice's answer.
TEST_F(NetDocTest, ARangeParseFailingInASliceEndsTheParseWithStateThree)
{
    TNetDoc* doc = Start(TOVA_MIMEID_TEXT_HTML, "<p>page", false);
    const tova_pix item = TPageOutline_AddText(&doc->fOutline, TPageOutline_Root(&doc->fOutline), "t", 1, 0, 0);
    ASSERT_NE(item, tova_pix_nil);
    fParser.fConsumeLimit = 2;
    fParser.fRangeResult = TOVA_E_WOULDBLOCK;
    ASSERT_EQ(TNetDoc_ParseRange(doc, item, "<i>f</i>", 8, TOVA_NETDOC_RANGE_CHILDREN, 0, 5, nullptr), TOVA_E_OK);
    fParser.fConsumeLimit = -1;
    // Changed after the first parse, so the failure comes from the part that the slice resumes.
    fParser.fRangeResult = TOVA_E_NOMEM;
    const int32_t calls_before = fParser.fProgressCalls;
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_FAILED);
    // The busy flag must clear on failure too, or the document would still count as having a range
    // under way.
    EXPECT_EQ(doc->fFlag & TOVA_NETDOC_PARTIALPARSE, 0u);
    EXPECT_EQ(TNetDoc_State(doc), TOVA_NETDOC_STATE_FAILED);
    (void)Slice();
    EXPECT_EQ(fParser.fProgressCalls, calls_before) << "the next slice parses no further";
    EXPECT_EQ(TNetDoc_State(doc), TOVA_NETDOC_STATE_FAILED);
    // The page maker is told about ranges that ended well, not about this one.
    EXPECT_TRUE(fRangeCalls.empty());
}

// ---- The virus-check gate ----------------------------------------------------------------------

TEST_F(NetDocTest, OnlyHTMLXHTMLAndPlainTextAreChecked)
{
    fBrowser.fVirusCheckerFactory = &fFactory;
    struct Row {
        int32_t fType;
        bool fChecked;
    };
    const Row rows[] = {{TOVA_MIMEID_TEXT_HTML, true}, {TOVA_MIMEID_XHTML, true},      {TOVA_MIMEID_TEXT_PLAIN, true},
                        {TOVA_MIMEID_TEXT_XML, false}, {TOVA_MIMEID_WAP_XHTML, false}, {14, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fType);
        fChecker.fChecks = 0;
        fParser.fProgressCalls = 0;
        TNetDoc* doc = Start(row.fType);
        EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_MORE);
        EXPECT_EQ(fChecker.fChecks > 0, row.fChecked);
        // The done flag is also set for a type that is not checked. It is what opens the gate, so
        // the parser runs in either case.
        EXPECT_NE(doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_CHECK_DONE, 0u);
        EXPECT_EQ(fParser.fProgressCalls, 1);
        TNetDocChain_End(&fHolder);
    }
    // Without a factory, or for a pane that is exempt, nothing is checked.
    for (bool exempt : {false, true}) {
        fBrowser.fVirusCheckerFactory = exempt ? &fFactory : nullptr;
        fPane.fPage.fVirusExempt = exempt;
        fChecker.fChecks = 0;
        TNetDoc* doc = Start();
        Slice();
        // In both cases no checker is made for the document at all.
        EXPECT_EQ(doc->fVirusCheck, nullptr);
        EXPECT_EQ(fChecker.fChecks, 0);
        TNetDocChain_End(&fHolder);
    }
}

TEST_F(NetDocTest, TheParserReadsOnlyWhatTheCheckerCleared)
{
    fBrowser.fVirusCheckerFactory = &fFactory;
    TNetDoc* doc = Start(TOVA_MIMEID_TEXT_HTML, "<p>abcdef", false);
    KnowCharSet(doc);
    // The body has 9 bytes and 4 are cleared, so readers see a content of length 4 although more
    // has arrived.
    fChecker.fCleared = 4;
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_MORE);
    EXPECT_EQ(TContent_CurrentLength(doc->fContent), 4);
    // While the check is not finished the parser runs but its state is not taken.
    fParser.fProgressState = TOVA_NETDOC_STATE_DONE;
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_MORE);
    // Two things have to come together before the parser's DONE counts: the content has ended and
    // the checker has cleared the rest. The length then goes back to 9.
    TContent_EndWrite(doc->fContent);
    fChecker.fCleared = -1;
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_DONE);
    EXPECT_EQ(TContent_CurrentLength(doc->fContent), 9);
}

TEST_F(NetDocTest, AVirusHoldsTheDocumentUntilTheUserAnswersAndElevenShowsIt)
{
    fBrowser.fVirusCheckerFactory = &fFactory;
    fChecker.fVerdict = 3;
    fChecker.fCleared = 4;
    fChecker.fFinalLength = 9;
    TNetDoc* doc = Start(TOVA_MIMEID_TEXT_HTML, "<p>abcdef");
    // The slice that finds the virus asks the user and answers MORE; those after it wait without
    // asking again.
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_MORE);
    EXPECT_EQ(CommandCodes(), std::vector<int32_t>{TOVA_BROWSER_CMD_VIRUSDETECTED});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_WAITING);
    const int32_t calls_waiting = fParser.fProgressCalls;

    TNetDoc_NotifyVirusCheckResult(doc, TOVA_NETDOC_VIRUS_ANSWER_SHOW);
    fParser.fProgressState = TOVA_NETDOC_STATE_DONE;
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_DONE);
    // The parser runs again after the answer, so the page is read on and not merely marked as
    // finished.
    EXPECT_GT(fParser.fProgressCalls, calls_waiting);
    EXPECT_EQ(CommandCodes(),
              (std::vector<int32_t>{TOVA_BROWSER_CMD_VIRUSDETECTED, TOVA_BROWSER_CMD_VIRUSCHECK}));
    EXPECT_NE(doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_DELIVERED, 0u);
    // The limit moves from the 4 cleared bytes to the checker's final length.
    EXPECT_EQ(TContent_CurrentLength(doc->fContent), 9);
    EXPECT_TRUE(fChecker.fAnswers.empty()) << "the answer to show is the document's, not the checker's";
}

// The checker reads the text in the document's character set: the parser's,
// else the one the sniffer decides (here the response's); nothing is checked
// while neither knows and more is to come. A restart tells it the parser's.
TEST_F(NetDocTest, TheCheckerIsToldTheCharacterSetBeforeItSeesData)
{
    fBrowser.fVirusCheckerFactory = &fFactory;
    struct Row {
        const char* fName;
        int32_t fParserCharSet;  // -1: none yet
        int32_t fTold;
    } const rows[] = {{"the sniffer's", -1, TOVA_CHARSET_SHIFT_JIS},
                      {"the parser's", TOVA_CHARSET_EUC_JP, TOVA_CHARSET_EUC_JP},
                      {"the parser's US-ASCII", TOVA_CHARSET_US_ASCII, TOVA_CHARSET_US_ASCII}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fChecker.fCharSets.clear();
        fChecker.fChecks = 0;
        // The content is left open, so the character set has to be known for a check to start.
        TNetDoc* doc = Start(TOVA_MIMEID_TEXT_HTML, "<p>abc", false);
        // Set before the first slice, so the parser's choice is there before the sniffer is asked.
        if (row.fParserCharSet >= 0)
            TCharSetState_SetCharSet(&TNetDoc_Parser(doc)->fCharSetState, row.fParserCharSet);
        (void)Slice();
        (void)Slice();
        EXPECT_EQ(fChecker.fCharSets, std::vector<int32_t>{row.fTold}) << "once, before the data";
        EXPECT_GT(fChecker.fChecks, 0);
        TNetDocChain_End(&fHolder);
    }

    // A response that names no set, of which too little has come to tell.
    fChecker.fCharSets.clear();
    fChecker.fChecks = 0;
    // Built by hand because NewContent names a character set in its header. Three bytes and no
    // declared set leave the sniffer undecided, so the gate waits.
    TContent* content = NewWrittenContent("http://h/page", TOVA_MIMEID_TEXT_HTML, "Content-Type: text/html\r\n\r\n",
                                          "<p>", false);
    fContents.push_back(content);
    ASSERT_TRUE(TNetDocChain_Start(&fHolder, content, &fHandler));
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_WAITING);
    EXPECT_EQ(fChecker.fChecks, 0);
    EXPECT_TRUE(fChecker.fCharSets.empty());
    // With the end of the content there is nothing more to wait for, so a set is settled on from
    // what came. The test pins that one is told, not which.
    TContent_EndWrite(content);
    (void)Slice();
    EXPECT_EQ(fChecker.fCharSets.size(), 1u);
    EXPECT_EQ(fChecker.fChecks, 1);
    TNetDocChain_End(&fHolder);

    struct Restart {
        bool fChecked;
        int32_t fCharSet;
        // Empty where the checker is to hear nothing: the set is unknown or the check is off.
        std::vector<int32_t> fTold;
    } const restarts[] = {{true, TOVA_CHARSET_UTF_8, {TOVA_CHARSET_UTF_8}},
                          {true, TOVA_CHARSET_US_ASCII, {TOVA_CHARSET_US_ASCII}},
                          {true, TOVA_CHARSET_UNKNOWN, {}},
                          {false, TOVA_CHARSET_UTF_8, {}}};
    for (const Restart& restart : restarts) {
        SCOPED_TRACE(restart.fCharSet);
        fBrowser.fVirusCheckerFactory = restart.fChecked ? &fFactory : nullptr;
        (void)Start(TOVA_MIMEID_TEXT_HTML, "<p>abc", false);
        // Cleared after the start, so what is recorded next belongs to the restart.
        fChecker.fCharSets.clear();
        TNetDocChain_Rewind(&fHolder);
        TCharSetState state = TNetDoc_Parser(&fHolder.fFirst)->fCharSetState;
        TCharSetState_SetCharSet(&state, restart.fCharSet);
        // The state has to be handed over between the rewind and the restart, as the restart is
        // what tells the checker the set.
        TNetDocChain_InitParser(&fHolder, &state);
        ASSERT_TRUE(TNetDocChain_Restart(&fHolder, tova_true));
        EXPECT_EQ(fChecker.fCharSets, restart.fTold);
        TNetDocChain_End(&fHolder);
    }
}

// A load that breaks off has ended as surely as one that came whole: the check
// finishes on what arrived, and the page ends instead of loading for ever.
TEST_F(NetDocTest, AContentWhoseLoadFailsEndsUnderTheCheck)
{
    fBrowser.fVirusCheckerFactory = &fFactory;
    fChecker.fCleared = 4;
    TNetDoc* doc = Start(TOVA_MIMEID_TEXT_HTML, "<p>abc", false);
    KnowCharSet(doc);
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_MORE);
    // Breaks the load off without TContent_EndWrite, while 4 of its 6 bytes are cleared.
    TContentSpec_Fail(TContent_Spec(doc->fContent));
    fParser.fProgressState = TOVA_NETDOC_STATE_DONE;
    // Several slices give the check and the parser room to finish; the test does not pin which of
    // them does it.
    for (int i = 0; i < 3; ++i)
        (void)Slice();
    EXPECT_NE(doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_CHECK_DONE, 0u);
    EXPECT_EQ(TNetDoc_State(doc), TOVA_NETDOC_STATE_DONE);
    EXPECT_NE(TContent_CheckDone(doc->fContent) & TOVA_CONTENT_DONE, 0u);
    EXPECT_EQ(TContent_CurrentLength(doc->fContent), 4) << "no more than the checker cleared";
}

// The user is asked once: a declined page ends at what the checker let through
// instead of asking again at every slice.
TEST_F(NetDocTest, AVirusDeclinedIsAskedOnceAndEndsAtTheCheckersLength)
{
    fBrowser.fVirusCheckerFactory = &fFactory;
    fChecker.fVerdict = 3;
    fChecker.fCleared = 4;
    fChecker.fFinalLength = 4;
    for (const bool loaded_before_the_answer : {true, false}) {
        SCOPED_TRACE(loaded_before_the_answer);
        // Commands from the first round are still queued in the second, so only those past this
        // count are compared.
        const size_t earlier = CommandCodes().size();
        fChecker.fAnswers.clear();
        TNetDoc* doc = Start(TOVA_MIMEID_TEXT_HTML, "<p>abc", loaded_before_the_answer);
        KnowCharSet(doc);
        EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_MORE);
        EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_WAITING);
        // 12 declines the page. Unlike the answer to show, it is passed on to the checker, as the
        // recorded answers prove.
        TNetDoc_NotifyVirusCheckResult(doc, 12);
        for (int i = 0; i < 3; ++i)
            (void)Slice();
        // In the second round three bytes arrive after the user declined. They must neither bring
        // up the question again nor lengthen the content beyond 4.
        if (!loaded_before_the_answer) {
            TContent_WriteData(doc->fContent, "def", 3);
            TContent_EndWrite(doc->fContent);
            for (int i = 0; i < 3; ++i)
                (void)Slice();
        }
        const std::vector<int32_t> codes = CommandCodes();
        EXPECT_EQ(std::vector<int32_t>(codes.begin() + ptrdiff_t(earlier), codes.end()),
                  (std::vector<int32_t>{TOVA_BROWSER_CMD_VIRUSDETECTED, TOVA_BROWSER_CMD_VIRUSCHECK}));
        EXPECT_EQ(fChecker.fAnswers, std::vector<int32_t>{12});
        EXPECT_NE(doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_DELIVERED, 0u);
        EXPECT_NE(TContent_CheckDone(doc->fContent) & TOVA_CONTENT_DONE, 0u);
        EXPECT_EQ(TContent_CurrentLength(doc->fContent), 4);
        TNetDocChain_End(&fHolder);
    }
}

// The readers of a page that the user chose to see must meet its end, or the
// parser waits for more of it for ever and the page never finishes loading.
TEST_F(NetDocTest, AContentShownAnywayEndsForItsReaders)
{
    fBrowser.fVirusCheckerFactory = &fFactory;
    fChecker.fVerdict = 3;
    for (const bool loaded_before_the_answer : {true, false}) {
        SCOPED_TRACE(loaded_before_the_answer);
        const std::string first = "<p>abc";
        const std::string rest = "def";
        // 6 + 3 = 9 bytes, the full length, as a page shown anyway is to be read whole.
        fChecker.fFinalLength = int32_t(first.size() + rest.size());
        TNetDoc* doc = Start(TOVA_MIMEID_TEXT_HTML, first, false);
        KnowCharSet(doc);
        if (loaded_before_the_answer) {
            TContent_WriteData(doc->fContent, rest.data(), int32_t(rest.size()));
            TContent_EndWrite(doc->fContent);
        }
        EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_MORE);
        EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_WAITING);
        TNetDoc_NotifyVirusCheckResult(doc, TOVA_NETDOC_VIRUS_ANSWER_SHOW);
        // The answer comes while the content is loading. The slice may let the text through but
        // must not mark the content as done, since its last bytes are still to come.
        if (!loaded_before_the_answer) {
            (void)Slice();
            EXPECT_EQ(TContent_CheckDone(doc->fContent) & TOVA_CONTENT_DONE, 0u) << "it is still loading";
            TContent_WriteData(doc->fContent, rest.data(), int32_t(rest.size()));
            TContent_EndWrite(doc->fContent);
        }
        (void)Slice();
        EXPECT_NE(doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_DELIVERED, 0u);
        EXPECT_NE(TContent_CheckDone(doc->fContent) & TOVA_CONTENT_DONE, 0u);
        // Both orders of answer and load end at the same 9 bytes.
        EXPECT_EQ(TContent_CurrentLength(doc->fContent), fChecker.fFinalLength);
        TNetDocChain_End(&fHolder);
    }
}

TEST_F(NetDocTest, ACheckerErrorEndsTheContentAtWhatItCleared)
{
    fBrowser.fVirusCheckerFactory = &fFactory;
    TNetDoc* doc = Start(TOVA_MIMEID_TEXT_HTML, "<p>abc", false);
    KnowCharSet(doc);
    fChecker.fCleared = 2;
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_MORE);
    // 6 + 11 = 17 bytes have arrived by now, but the failing check clears 4, and that is where the
    // content must end.
    TContent_WriteData(doc->fContent, "def<script>", 11);
    fChecker.fVerdict = -20;
    fChecker.fCleared = 4;
    EXPECT_EQ(Slice(), TOVA_NETDOC_STATE_FAILED);
    EXPECT_EQ(CommandCodes(), std::vector<int32_t>{TOVA_BROWSER_CMD_VIRUSERROR});
    // The command carries the checker's own code, so the user can be told which error it was.
    EXPECT_EQ(Queued(0)->fErrorCode, -20);
    EXPECT_EQ(TContent_CurrentLength(doc->fContent), 4) << "unchecked bytes stay unreadable";
    EXPECT_NE(TContent_CheckDone(doc->fContent) & TOVA_CONTENT_DONE, 0u);
}

// ---- Pruning and the speculative rewind -------------------------------------------------------

TEST_F(NetDocTest, RemovedItemsAreDeletedUnlessAListenerKeepsThem)
{
    TNetDoc* doc = Start();
    TPageOutline* outline = &doc->fOutline;
    // Items under fDeleteRoot have left the page and wait to be pruned.
    const tova_pix kept = TPageOutline_AddText(outline, outline->fDeleteRoot, "k", 1, 0, -1);
    const tova_pix gone = TPageOutline_AddComment(outline, outline->fDeleteRoot, "g", 1, -1);
    const tova_pix gone_child = TPageOutline_AddText(outline, gone, "c", 1, 0, -1);
    TPageItemReleaseTable listeners{};
    // A static local can be used in the lambda below without a capture, and a lambda without
    // captures converts to a plain function pointer.
    static tova_pix keep;
    keep = kept;
    // An answer of false asks for the item to be kept; here that holds for one item.
    ASSERT_TRUE(TPageItemReleaseTable_Add(
        &listeners, [](void*, TNetDoc*, uint32_t item) -> tova_bool { return item == keep ? tova_false : tova_true; }, nullptr));
    fBrowser.fItemReleaseListeners = &listeners;
    TNetDoc_PruneDetached(doc);
    // The child goes before its parent, so a deleted item has no children left at that moment.
    EXPECT_EQ(fDeleted, (std::vector<tova_pix>{gone_child, gone}));
    EXPECT_EQ(TTree_FirstChild(&outline->fTree, outline->fDeleteRoot), tova_pix_nil);
    // The kept item is not left where it was but moves to fUnchainRoot, so the next pruning does
    // not find it under fDeleteRoot.
    EXPECT_EQ(TTree_FirstChild(&outline->fTree, outline->fUnchainRoot), kept);
    // The table is a local of this test while the browser lives on into TearDown, so the pointer
    // has to be taken back.
    fBrowser.fItemReleaseListeners = nullptr;
}

TEST_F(NetDocTest, ARewindDeletesWhatWasParsedSpeculatively)
{
    TNetDoc* doc = Start();
    TPageOutline* outline = &doc->fOutline;
    const tova_pix root = TPageOutline_Root(outline);
    const tova_pix before = TPageOutline_AddText(outline, root, "a", 1, 0, 10);
    const tova_pix holder = TPageOutline_AddComment(outline, root, "h", 1, 20);
    const tova_pix inner_old = TPageOutline_AddText(outline, holder, "b", 1, 0, 25);
    const tova_pix inner_new = TPageOutline_AddText(outline, holder, "c", 1, 0, 40);
    const tova_pix after = TPageOutline_AddText(outline, root, "d", 1, 0, 50);
    // The last argument of the add calls above is compared with this limit: 10, 20 and 25 lie
    // below 30 and stay, 40 and 50 lie above it and go.
    outline->fDOMReadableLimit = 30;
    doc->fFlag |= TOVA_NETDOC_SPECULATIVE_PARSE;
    EXPECT_EQ(TNetDoc_RewindSpeculation(doc, holder, tova_true), TOVA_E_OK);
    // What follows the holder is deleted first, then what came too late inside it.
    EXPECT_EQ(fDeleted, (std::vector<tova_pix>{after, inner_new}));
    EXPECT_EQ(TTree_LastChild(&outline->fTree, root), holder);
    EXPECT_EQ(TTree_FirstChild(&outline->fTree, holder), inner_old);
    // inner_old is left as the holder's single child, so the parse can go on from right behind it.
    EXPECT_EQ(TTree_Next(&outline->fTree, inner_old), tova_pix_nil);
    EXPECT_EQ(TTree_FirstChild(&outline->fTree, root), before);
}

}  // namespace
