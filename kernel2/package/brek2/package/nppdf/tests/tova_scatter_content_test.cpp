// The sparse content cache: requests and their ranges, the three kinds of
// answer, finding, locking, purging and completeness.
#include "tova_scatter_test_support.h"

#include "kernel/generation.h"

namespace tova2 {
namespace {

// Gives the tests a cache with its URL set and a scripted network to answer it. A test adds
// ranges, sends them, plays an answer into the opened request and calls
// TScatterContent_WriteReceivedData, which turns the answer into blocks.
class ScatterContentTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // The network is created before the cache and deleted after it, so it exists for as long
        // as the cache can hold requests.
        fNet = new ScriptedNet;
        fCache = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fCache, nullptr);
        TScatterContent_SetURL(fCache, FixedString_NewCS("http://example.test/doc.pdf"));
        // The fixture itself is the user pointer that comes back to ResponseDone. The null
        // argument is the data-needed callback, which one test below fills in.
        TScatterContent_SetNotifyProcs(fCache, this, nullptr, ResponseDone);
    }
    void TearDown() override
    {
        TScatterContent_Delete(fCache);
        delete fNet;
        // Some tests end with a request still outstanding, so this also checks that tearing down
        // brings the progress count back to zero.
        EXPECT_EQ(ScriptedNet::sProgress, 0);
        Tova2MemoryTest::TearDown();
    }
    // Static, because the cache takes a plain function pointer; the fixture is recovered from the
    // user pointer.
    static void ResponseDone(void* user, TContent*) { ++static_cast<ScatterContentTest*>(user)->fResponses; }

    // Requests are numbered in the order they were opened. at() throws for an index that was not
    // opened, so a missing request fails the test instead of reading past the vector.
    TContent* Sent(size_t i) { return ScriptedNet::sOpened.at(i).content; }

    ScriptedNet* fNet = nullptr;
    TScatterContent* fCache = nullptr;
    int32_t fResponses = 0;
};

TEST_F(ScatterContentTest, RangesAddedBeforeASendTravelInOneRequest)
{
    // With no blocks and no length set, both queries answer -1, which keeps "unknown" apart from a
    // real offset or length of 0.
    EXPECT_EQ(TScatterContent_LastOffset(fCache), -1);
    EXPECT_EQ(TScatterContent_ContentLength(fCache), -1);
    EXPECT_FALSE(TScatterContent_AddRange(fCache, 0, 0, tova_false));  // an empty range asks for nothing
    // A negative offset is refused as well. Neither refused range shows up in the range text
    // checked after the send.
    EXPECT_FALSE(TScatterContent_AddRange(fCache, -1, 5, tova_false));
    // Set before the send, because the date travels with the request as its validator.
    TScatterContent_SetLastModified(fCache, String_NewCS("Sun, 03 Jan 2027 09:00:00 GMT"));
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 0, 100, tova_false));
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 200, 100, tova_false));
    // A length of TOVA_INT_MAX asks for everything from 500 on. 500 plus that length would not fit
    // in an int32_t, so the request carries the open form "500-".
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 500, TOVA_INT_MAX, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    ASSERT_EQ(ScriptedNet::sOpened.size(), 1u);
    // The arguments are offset and length, but the header names the last byte: 200 with length 100
    // gives 200 + 100 - 1 = 299.
    EXPECT_EQ(ScriptedNet::sOpened[0].range, "bytes=0-99,200-299,500-");
    EXPECT_EQ(ScriptedNet::sOpened[0].validator, "Sun, 03 Jan 2027 09:00:00 GMT");
    EXPECT_EQ(ScriptedNet::sProgress, 1);
    // 250 lies in 200-299, while 150 falls in the hole between the first two ranges. A request
    // therefore answers for its separate ranges, not for the span from its first to its last byte.
    EXPECT_TRUE(TScatterContent_IsRequested(fCache, 250));
    EXPECT_FALSE(TScatterContent_IsRequested(fCache, 150));
    EXPECT_FALSE(TScatterContent_IsIdle(fCache));
    // A later range starts a new request.
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 1000, 10, tova_false));
    // The outstanding range "500-" already covers 1000, yet this range is sent too: adding a range
    // does not subtract what earlier requests asked for.
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    ASSERT_EQ(ScriptedNet::sOpened.size(), 2u);
    EXPECT_EQ(ScriptedNet::sOpened[1].range, "bytes=1000-1009");
}

// A refused open must not lose the ranges. They wait in the cache, and the next send carries them
// without AddRange being called again.
TEST_F(ScatterContentTest, ARequestThatCannotBeOpenedStaysUnsentAndIsRetried)
{
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 0, 10, tova_false));
    // One refusal is used up by the first send; the second send succeeds although the test does
    // not reset the counter.
    ScriptedNet::sRefuse = 1;
    EXPECT_FALSE(TScatterContent_SendRequests(fCache));
    // Idle here means that no request is under way. A range still waiting to be sent does not
    // count against it.
    EXPECT_TRUE(TScatterContent_IsIdle(fCache));
    EXPECT_TRUE(TScatterContent_SendRequests(fCache));
    // The refused attempt leaves no entry, so index 0 is the retry.
    ASSERT_EQ(ScriptedNet::sOpened.size(), 1u);
    EXPECT_EQ(ScriptedNet::sOpened[0].range, "bytes=0-9");
}

// Follows a 206 answer from request to block, then checks lookups and gap lengths around that
// block.
TEST_F(ScatterContentTest, APartialAnswerBecomesABlockReadFromTheResponse)
{
    TScatterContent_SetContentLength(fCache, 1000);
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 100, 100, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    const std::string body(100, 'q');
    ScriptedNet::Answer(Sent(0), 206, "Content-Range: bytes 100-199/1000\r\n", body, false);
    // All 100 bytes are there, but the answer is not marked done. A partial answer gives its block
    // once it has ended, so the caller is told to come back.
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), TOVA_E_WOULDBLOCK);  // not done yet
    ScriptedNet::Answer(Sent(0), 206, "Content-Range: bytes 100-199/1000\r\n", body, true);
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), 0);
    EXPECT_EQ(Blocks(fCache), "100+100");
    EXPECT_EQ(TScatterContent_CurrentLength(fCache), 100);
    EXPECT_EQ(TScatterContent_LastOffset(fCache), 199);
    // WriteReceivedData ran twice on this request, but the callback came once, for the finished
    // answer.
    EXPECT_EQ(fResponses, 1);
    EXPECT_TRUE(TScatterContent_IsIdle(fCache));
    const tova_pix block = TScatterContent_FindBlock(fCache, 150);
    ASSERT_NE(block, tova_pix_nil);
    EXPECT_EQ(BlockBytes(fCache, block), body);
    // The block holds bytes 100 to 199, so 200 is the first offset outside it.
    EXPECT_EQ(TScatterContent_FindBlock(fCache, 200), tova_pix_nil);
    // The gap length is the distance from an offset to the next available byte, or to the end of
    // the document. Inside a block it is 0; from 0 to the block at 100 it is 100; from 200, with
    // nothing after it, it is 1000 - 200 = 800.
    EXPECT_EQ(TScatterContent_GapLength(fCache, 150), 0);
    EXPECT_EQ(TScatterContent_GapLength(fCache, 0), 100);
    EXPECT_EQ(TScatterContent_GapLength(fCache, 200), 800);
    EXPECT_FALSE(TScatterContent_IsComplete(fCache));
}

// Collects what the callbacks report. A block event is logged as delta:offset+length/document
// length, with delta 1 for an added block and -1 for a removed one.
struct Told {
    std::string blocks;
    std::vector<int32_t> needed;
};

TEST_F(ScatterContentTest, ItTellsOfBlocksNeedsAndRedirectsAndPrintsItsState)
{
    // Static, because the cache keeps a pointer to it until TearDown, when locals of the test body
    // are gone. The next line empties it in case the test runs more than once in a process.
    static Told told;
    told = {};
    // Replaces the fixture's callbacks. The lambda captures nothing, so it converts to a function
    // pointer, and its state has to come in through the user pointer.
    TScatterContent_SetNotifyProcs(fCache, &told, [](void* u, int32_t off) { static_cast<Told*>(u)->needed.push_back(off); },
                                   nullptr);
    // No user pointer is passed here: the block callback receives the one given to
    // TScatterContent_SetNotifyProcs.
    TScatterContent_SetBlockProc(fCache, [](void* u, int32_t off, int32_t len, int32_t doc, int32_t delta) {
        static_cast<Told*>(u)->blocks += std::to_string(delta) + ":" + std::to_string(off) + "+" + std::to_string(len) +
                                         "/" + std::to_string(doc) + " ";
    });
    // Must come before the first block, since each logged event carries the document length known
    // at that moment, here 500.
    TScatterContent_SetContentLength(fCache, 500);
    TScatterContent_NotifyDataNeeded(fCache, 77);
    EXPECT_EQ(told.needed, std::vector<int32_t>{77});
    TScatterContent_AddBlock(fCache, 10, 5, "abcde", tova_false);
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 100, 3, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    TContent* sent = Sent(0);
    // The redirect count and the stored URL imitate a load that was redirected on its way. The
    // cache picks the new address up from the request's spec when it handles the answer.
    sent->fSpec->fRedirectCount = 1;
    const TFixedString final_url = FixedString_NewCS("http://cdn.test/doc.pdf");
    TContentSpec_StoreURL(sent->fSpec, final_url);
    // Drops the test's own reference. The spec holds its own, as the address still reads back from
    // the cache below.
    TFixedString_ChangeRefCount(final_url, -1);
    ScriptedNet::Answer(sent, 206, "Content-Range: bytes 100-102/500\r\n", "xyz", true);
    // Cleared so that the search below sees only text printed by WriteReceivedData. The printed
    // pair is first and last byte: 3 bytes at 100 end at 102.
    TovaClearDebugText();
    ASSERT_EQ(TScatterContent_WriteReceivedData(fCache), 0);
    EXPECT_NE(TovaDebugText().find("available [100 102]"), std::string::npos);
    EXPECT_TRUE(TFixedString_EqualsSS(TScatterContent_RedirectURL(fCache), "http://cdn.test/doc.pdf", 23));
    // The status kept with the redirect address is that of the final answer, 206, not a 3xx code.
    EXPECT_EQ(TScatterContent_RedirectStatus(fCache), 206);
    TovaClearDebugText();
    TScatterContent_DebugPrint(fCache);
    const std::string printed = TovaDebugText();
    EXPECT_NE(printed.find("url = http://example.test/doc.pdf"), std::string::npos) << printed;
    EXPECT_NE(printed.find("redirect url = http://cdn.test/doc.pdf"), std::string::npos) << printed;
    // The current length adds the caller's own block and the received one, 5 + 3 = 8, against a
    // document of 500.
    EXPECT_NE(printed.find("CurrentLength / ContentLength = 8/500"), std::string::npos) << printed;
    EXPECT_NE(printed.find("[10,5(0:0)][100,3(0:0)]"), std::string::npos) << printed;
    // Purging drops unlocked data: the own block and the request with its block.
    EXPECT_EQ(TScatterContent_Purge(fCache), 0);
    // Every addition is matched by a removal of the same offset and length, so a listener that
    // sums delta times length ends at 8 - 8 = 0.
    EXPECT_EQ(told.blocks, "1:10+5/500 1:100+3/500 -1:10+5/500 -1:100+3/500 ");
    // Later requests go to the final address.
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 200, 3, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    ASSERT_EQ(ScriptedNet::sOpened.size(), 2u);
    // The scripted network recorded this address when the request was opened, so storing the final
    // URL in the spec later did not alter it.
    EXPECT_EQ(ScriptedNet::sOpened[0].url, "http://example.test/doc.pdf");
    EXPECT_EQ(ScriptedNet::sOpened[1].url, "http://cdn.test/doc.pdf");
}

// Without a Content-Range the bytes have no known position. They are not placed at 0, although the
// request asked for exactly those ten bytes.
TEST_F(ScatterContentTest, AnAnswerWithoutAContentRangeIsDropped)
{
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 0, 10, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    ScriptedNet::Answer(Sent(0), 206, "Content-Type: application/pdf\r\n", "0123456789", true);
    // The request's -6 does not replace the combined result; the range is asked again.
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), 0);
    EXPECT_EQ(Blocks(fCache), "");
    EXPECT_TRUE(TScatterContent_IsIdle(fCache));
}

// One response holding several parts gives one block per part, each placed by that part's own
// range header.
TEST_F(ScatterContentTest, AMultipartAnswerAddsABlockPerPart)
{
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 0, 4, tova_false));
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 10, 3, tova_false));
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 20, 2, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    // The parts differ on purpose: text before the first delimiter, CRLF and bare LF line ends,
    // "Content-Range", "Range" and a lower-case header name. The third part gives one byte where
    // two were asked for.
    const std::string body =
        "preamble\r\n--XY\r\nContent-Type: application/pdf\r\nContent-Range: bytes 0-3/100\r\n\r\nABCD\r\n"
        "--XY\nRange: bytes 10-12/100\n\nEFG\n"
        "--XY\r\ncontent-range: bytes 20-20/100\r\n\r\nH\r\n--XY--\r\n"
        // What follows the closing delimiter is not read.
        "--XY\r\nContent-Range: bytes 50-51/100\r\n\r\nZZ\r\n";
    // The boundary is quoted here and unquoted in the next test; both forms must be understood.
    ScriptedNet::Answer(Sent(0), 206, "Content-Type: multipart/byteranges; boundary=\"XY\"\r\n", body, true);
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), 0);
    // Lengths come from the part headers, last - first + 1: bytes 20-20 make 1 byte, although the
    // request asked for 2. There is no 50+2, because reading stopped at the closing delimiter.
    EXPECT_EQ(Blocks(fCache), "0+4 10+3 20+1");
    EXPECT_EQ(BlockBytes(fCache, TScatterContent_FindBlock(fCache, 0)), "ABCD");
    // The line break before the next delimiter does not belong to the data, so this part is three
    // bytes long.
    EXPECT_EQ(BlockBytes(fCache, TScatterContent_FindBlock(fCache, 11)), "EFG");
    EXPECT_EQ(BlockBytes(fCache, TScatterContent_FindBlock(fCache, 20)), "H");
    EXPECT_EQ(TScatterContent_LastOffset(fCache), 20);
    // Blocks point into the one response.
    EXPECT_EQ(TScatterContent_BlockInfo(fCache, TScatterContent_FindBlock(fCache, 0)).fContentOffset,
              int32_t(body.find("ABCD")));
}

// Covers a missing boundary, a part cut short and a delimiter that directly follows the data. The
// three answers go to three requests on one cache, which stays usable after the first one fails.
TEST_F(ScatterContentTest, AMultipartAnswerWithoutBoundaryFailsAndPartsNeverReadPastTheBody)
{
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 0, 4, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    ScriptedNet::Answer(Sent(0), 206, "Content-Type: multipart/byteranges\r\n", "--XY\r\n\r\nAB", true);
    // Without a boundary parameter the parts cannot be told apart, even though the body itself
    // starts with a delimiter.
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), TOVA_E_GENERIC);
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 0, 100, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    // A part announcing more than it holds gives what it holds.
    ScriptedNet::Answer(Sent(1), 206, "Content-Type: multipart/byteranges; boundary=XY\r\n",
                        "--XY\r\nContent-Range: bytes 0-99/100\r\n\r\nAB", true);
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), 0);
    // The header announces 100 bytes but two are left in the body, so the block is cut to 2.
    EXPECT_EQ(Blocks(fCache), "0+2");
    // A delimiter right after a part's range data, without a line break, starts the next part.
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 5, 2, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    // The range says two bytes, so the part ends after "CD" and "--XY" is read as a delimiter, not
    // as data.
    ScriptedNet::Answer(Sent(2), 206, "Content-Type: multipart/byteranges; boundary=XY\r\n",
                        "--XY\r\nContent-Range: bytes 5-6/10\r\n\r\nCD--XY\r\nContent-Range: bytes 8-9/10\r\n\r\nEF--XY--",
                        true);
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), 0);
    // Bytes 8-9 were not asked for, only 5 and 6. The block is added all the same: placement
    // follows the answer, not the request.
    EXPECT_EQ(Blocks(fCache), "0+2 5+2 8+2");
    EXPECT_EQ(BlockBytes(fCache, TScatterContent_FindBlock(fCache, 9)), "EF");
}

// A server may ignore the range and send the whole document with status 200. The cache waits for
// 1024 bytes or the end of the answer, then stops using ranges and treats the body as one block
// that starts at 0 and grows.
TEST_F(ScatterContentTest, AWholeAnswerSwitchesToWholeContentModeAtItsFirstKilobyte)
{
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 5000, 10, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    ScriptedNet::Answer(Sent(0), 200, "Content-Type: application/pdf\r\n", std::string(1023, 'a'), false);
    // One byte short of 1024 and not done, so nothing is decided yet.
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), TOVA_E_WOULDBLOCK);
    EXPECT_FALSE(TScatterContent_IsNoRange(fCache));
    // Answer replaces the scripted body and does not append to it: the final block is 3000 bytes,
    // not 1023 + 1024 + 3000.
    ScriptedNet::Answer(Sent(0), 200, "Content-Type: application/pdf\r\n", std::string(1024, 'a'), false);
    // This call makes the switch and reports 0. The next call, in whole-content mode, reports
    // would-block for as long as the body is unfinished.
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), 0);
    EXPECT_TRUE(TScatterContent_IsNoRange(fCache));
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), TOVA_E_WOULDBLOCK);  // the body grows
    EXPECT_EQ(Blocks(fCache), "0+1024");
    ScriptedNet::Answer(Sent(0), 200, "Content-Type: application/pdf\r\n", std::string(3000, 'a'), true);
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), 0);
    // The block 0+1024 has grown in place; no second block was added for the new bytes.
    EXPECT_EQ(Blocks(fCache), "0+3000");
    EXPECT_EQ(TScatterContent_CurrentLength(fCache), 3000);
    // No length was set or announced in the headers, so the finished body supplies it: 3000. That
    // is also what makes IsComplete true.
    EXPECT_EQ(TScatterContent_ContentLength(fCache), 3000);
    EXPECT_TRUE(TScatterContent_IsComplete(fCache));
    // The request has ended, so nothing more is on its way, even for an offset that is present.
    EXPECT_TRUE(TScatterContent_IsRequested(fCache, 10) == tova_false);
    EXPECT_EQ(BlockBytes(fCache, TScatterContent_FindBlock(fCache, 2999)), std::string(3000, 'a'));
}

// In whole-content mode the current length must still count blocks other than the growing body.
TEST_F(ScatterContentTest, AWholeBodyBesideKeptBlocksKeepsTheCurrentLengthTheirSum)
{
    // The last argument pins the block, which lets it survive a purge, as
    // PurgeKeepsLockedAndPinnedData shows. No bytes are passed, as this test looks at offsets and
    // lengths only.
    TScatterContent_AddBlock(fCache, 9000, 10, nullptr, tova_true);
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 5000, 10, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    ScriptedNet::Answer(Sent(0), 200, "", std::string(2000, 'w'), true);
    // Two calls are needed: the first switches to whole-content mode, the second works in that
    // mode.
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), 0);
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), 0);
    EXPECT_EQ(Blocks(fCache), "0+2000 9000+10");
    // 2000 bytes of body plus the 10 pinned ones. The next check compares this running total with
    // the one that TScatterContent_DebugCurrentLength returns.
    EXPECT_EQ(TScatterContent_CurrentLength(fCache), 2010);
    EXPECT_EQ(TScatterContent_CurrentLength(fCache), TScatterContent_DebugCurrentLength(fCache));
    EXPECT_EQ(TScatterContent_LastOffset(fCache), 2000);
}

// Status 416 gives up on ranges altogether. The other outstanding range request goes too, and one
// request without a range replaces both.
TEST_F(ScatterContentTest, NotSatisfiableDropsTheRangesAndAsksForTheWholeDocument)
{
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 0, 10, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 50, 10, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    ScriptedNet::Answer(Sent(0), 416, "", "", true);
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), TOVA_E_WOULDBLOCK);  // the new request has no body yet
    ASSERT_EQ(ScriptedNet::sOpened.size(), 3u);
    EXPECT_EQ(ScriptedNet::sOpened[2].range, "(none)");
    EXPECT_TRUE(TScatterContent_IsNoRange(fCache));
    // Three requests were opened and two have ended, so one is counted as in progress.
    EXPECT_EQ(ScriptedNet::sProgress, 1);
    EXPECT_FALSE(TScatterContent_RequestWhole(fCache));  // one is outstanding already
}

// A 302 that reaches the cache is an error, not something it follows. It still waits for the
// answer to end, tells the listener once and removes the request.
TEST_F(ScatterContentTest, ARedirectIsReportedAndDropped)
{
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 0, 10, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    ScriptedNet::Answer(Sent(0), 302, "Location: http://other.test/\r\n", "", false);
    // The status is known already, but the answer is not done, so the request stays.
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), TOVA_E_WOULDBLOCK);
    ScriptedNet::Answer(Sent(0), 302, "Location: http://other.test/\r\n", "", true);
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), TOVA_E_GENERIC);
    EXPECT_EQ(fResponses, 1);
    EXPECT_TRUE(TScatterContent_IsIdle(fCache));
}

// IsRequested is not a plain query. If it meets a finished request that covers the offset without
// having delivered it, it removes that request together with the blocks read from its response.
TEST_F(ScatterContentTest, AFinishedRequestThatDidNotDeliverAnOffsetGoesWhenAsked)
{
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 0, 10, tova_false));
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 20, 10, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    // The request asked for 0-9 and 20-29, but the answer brings the first range only, which
    // leaves 25 undelivered.
    ScriptedNet::Answer(Sent(0), 206, "Content-Range: bytes 0-9/100\r\n", "0123456789", true);
    EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), 0);
    // Has to be checked before IsRequested, because that call takes the block away.
    EXPECT_EQ(Blocks(fCache), "0+10");
    EXPECT_FALSE(TScatterContent_IsRequested(fCache, 25));  // removed, with the block it gave
    EXPECT_EQ(Blocks(fCache), "");
    EXPECT_EQ(TScatterContent_CurrentLength(fCache), 0);
}

// The older handsets pass over an ended request: a byte that a later request
// covers is still coming, one that only the ended request covered is not,
// and the ended request stays, with the block it gave, until it is tidied.
TEST_F(ScatterContentTest, TheOlderHandsetsPassOverAnEndedRequest)
{
    for (const bool older : {false, true}) {
        TKernelGeneration record = Kernel_Generation();
        record.fPDFViewerOlder = older;
        TKernelGenerationStandIn generation(record);
        TScatterContent_Delete(fCache);
        fCache = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fCache, nullptr);
        TScatterContent_SetURL(fCache, FixedString_NewCS("http://example.test/doc.pdf"));
        // The list of opened requests keeps growing over both passes. Each pass opens two, so this
        // is 0 the first time and 2 the second.
        const size_t first = ScriptedNet::sOpened.size();
        ASSERT_TRUE(TScatterContent_AddRange(fCache, 0, 10, tova_false));
        ASSERT_TRUE(TScatterContent_AddRange(fCache, 20, 10, tova_false));
        ASSERT_TRUE(TScatterContent_AddRange(fCache, 40, 10, tova_false));
        ASSERT_TRUE(TScatterContent_SendRequests(fCache));
        ScriptedNet::Answer(Sent(first), 206, "Content-Range: bytes 0-9/100\r\n", "0123456789", true);
        EXPECT_EQ(TScatterContent_WriteReceivedData(fCache), 0);
        ASSERT_EQ(Blocks(fCache), "0+10");
        // Asked in the older case only: in the other case this call would already remove the ended
        // request and its block, before the checks below.
        if (older) {
            EXPECT_FALSE(TScatterContent_IsRequested(fCache, 45));  // only the ended request covers it
            EXPECT_EQ(Blocks(fCache), "0+10");
        }
        ASSERT_TRUE(TScatterContent_AddRange(fCache, 20, 10, tova_false));
        ASSERT_TRUE(TScatterContent_SendRequests(fCache));
        // Both requests cover 25. The older way skips the ended one, finds the second and answers
        // true. The other way meets the ended one first, removes it and answers false, so the
        // expected value equals the flag.
        EXPECT_EQ(TScatterContent_IsRequested(fCache, 25), older) << older;
        EXPECT_EQ(Blocks(fCache), older ? "0+10" : "") << older;
        if (older) {
            // The second request covers 20 to 29, so 30 is just past its end.
            EXPECT_TRUE(TScatterContent_IsRequested(fCache, 29));
            EXPECT_FALSE(TScatterContent_IsRequested(fCache, 30));
            // The internal lookup skips the ended request too: 45 was in that one alone, while 20
            // is in the later one.
            EXPECT_EQ(iTScatterContent_FindRequestedBlock(fCache, 45), tova_pix_nil);
            EXPECT_NE(iTScatterContent_FindRequestedBlock(fCache, 20), tova_pix_nil);
        }
    }
}

// Purge returns the number of bytes that had to stay. A lock protects a block until it is
// unlocked; a pin keeps protecting it.
TEST_F(ScatterContentTest, PurgeKeepsLockedAndPinnedData)
{
    const tova_pix own = TScatterContent_AddBlock(fCache, 0, 4, "abcd", tova_false);
    const tova_pix pinned = TScatterContent_AddBlock(fCache, 10, 2, "ef", tova_true);
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 20, 2, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    ScriptedNet::Answer(Sent(0), 206, "Content-Range: bytes 20-21/100\r\n", "gh", true);
    ASSERT_EQ(TScatterContent_WriteReceivedData(fCache), 0);
    // WriteReceivedData does not hand back the block it adds, so the test looks it up by offset.
    const tova_pix received = TScatterContent_FindBlock(fCache, 20);
    uint8_t* at = nullptr;
    uint8_t* at2 = nullptr;
    ASSERT_NE(TScatterContent_LockBlock(fCache, own, &at), nullptr);
    ASSERT_NE(TScatterContent_LockBlock(fCache, received, &at2), nullptr);
    // Nothing can go: 4 and 2 locked bytes plus 2 pinned ones make 8.
    EXPECT_EQ(TScatterContent_Purge(fCache), 8);
    EXPECT_EQ(Blocks(fCache), "0+4 10+2 20+2");
    TScatterContent_UnlockBlock(fCache, own);
    TScatterContent_UnlockBlock(fCache, received);
    // With both locks released only the pinned block of 2 bytes is left.
    EXPECT_EQ(TScatterContent_Purge(fCache), 2);
    EXPECT_EQ(Blocks(fCache), "10+2");
    // The index of the pinned block is still valid after its neighbours were removed.
    EXPECT_EQ(TScatterContent_FindBlock(fCache, 10), pinned);
}

// Works on blocks added out of order, with a hole at 30-49 that is first measured and then filled.
TEST_F(ScatterContentTest, CompletenessGapsAndTheMissingRanges)
{
    TScatterContent_AddBlock(fCache, 50, 50, nullptr, tova_false);
    TScatterContent_AddBlock(fCache, 0, 30, nullptr, tova_false);
    EXPECT_FALSE(TScatterContent_IsComplete(fCache));  // length unknown
    TScatterContent_SetContentLength(fCache, 100);
    EXPECT_FALSE(TScatterContent_IsComplete(fCache));
    EXPECT_EQ(TScatterContent_GapLength(fCache, 30), 20);
    TByteRangeList list;
    ASSERT_TRUE(TByteRangeList_Init(&list));
    // Reaches far past the end on purpose. Of 0 to 5000, what lies beyond the length of 100 is
    // dropped along with the available bytes, which leaves 20 bytes at 30.
    const TByteRange all{0, 5000};
    ASSERT_NE(TByteRangeList_Insert(&list, &all), tova_pix_nil);
    ASSERT_TRUE(TScatterContent_SubtractAvailable(fCache, &list));
    ASSERT_EQ(TByteRangeList_Total(&list), 20);
    EXPECT_EQ(TByteRangeList_Get(&list, list.fHead).off, 30);
    TByteRangeList_Tidy(&list);
    // Covers the hole and overlaps both neighbours, at 20-29 and 50-59. The blocks are neither
    // merged nor trimmed, so completeness has to be judged by coverage: the lengths add up to 120
    // for a document of 100.
    TScatterContent_AddBlock(fCache, 20, 40, nullptr, tova_false);
    EXPECT_TRUE(TScatterContent_IsComplete(fCache));
    EXPECT_EQ(Blocks(fCache), "0+30 20+40 50+50");
}

// Progress adds up over outstanding requests, but a request of unknown length adds nothing to the
// total.
TEST_F(ScatterContentTest, ProgressCountsTheOutstandingRequests)
{
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 0, 10, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 20, 10, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    // Gives the first request a known length by hand. The second has none, hence two active, one
    // known and a total of 10.
    Sent(0)->fSpec->fCore->fContentLength = 10;
    ScriptedNet::Answer(Sent(0), 206, "", "01234", false);
    // Started at -1 so that an output left unwritten would fail the checks.
    int32_t active = -1, known = -1, total = -1, received = -1;
    TScatterContent_Progress(fCache, &active, &known, &total, &received);
    EXPECT_EQ(active, 2);
    EXPECT_EQ(known, 1);
    EXPECT_EQ(total, 10);
    EXPECT_EQ(received, 5);
    TScatterContent_FinishAll(fCache);
    EXPECT_TRUE(TScatterContent_IsIdle(fCache));
}

// A load that was opened elsewhere can be handed to the cache as the whole document, which puts it
// in whole-content mode from the start.
TEST_F(ScatterContentTest, TheAdoptedContentIsTheWholeDocument)
{
    TContent* opened = TBrowserContent_NewForURL(nullptr, tova_handle_nil, 0, 0);
    ASSERT_NE(opened, nullptr);
    // Clears the done flag so that the content counts as still loading when it is adopted.
    TContentSpec_ChangeFlag(opened->fSpec, TOVA_SPEC_DONE, tova_false);
    ASSERT_EQ(TScatterContent_AdoptContent(fCache, opened), 0);
    EXPECT_TRUE(TScatterContent_IsNoRange(fCache));
    // Any offset counts as requested while the whole document is on its way, though no range was
    // added.
    EXPECT_TRUE(TScatterContent_IsRequested(fCache, 12345));
    ScriptedNet::Answer(opened, 200, "", "%PDF-1.4", false);
    TScatterContent_FinishAll(fCache);  // forced: what arrived stays the document's
    // Eight bytes are far below the 1024 that an unasked whole answer needs, but an adopted
    // content is the document already, so they are kept.
    EXPECT_EQ(Blocks(fCache), "0+8");
    EXPECT_TRUE(TScatterContent_IsIdle(fCache));
    // Adoption leaves the caller's reference with the caller, who still has to release it.
    TContent_Release(opened);
}

// The duplicate is a separate content object that shares the spec. Releasing the first must leave
// the second usable, which the length query after the release checks.
TEST_F(ScatterContentTest, TheKernelsDuplicateIsAContentOfItsOwnOverTheSameLoad)
{
    TContent* opened = TBrowserContent_NewForURL(nullptr, tova_handle_nil, 0, 0);
    ASSERT_NE(opened, nullptr);
    TContent* kept = kTova2ScatterContentNetDefault.fDuplicate(opened);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, opened);
    EXPECT_EQ(kept->fSpec, opened->fSpec);
    TContent_Release(opened);
    EXPECT_EQ(TContent_CurrentLength(kept), 0) << "the load outlives the caller's content";
    kTova2ScatterContentNetDefault.fRelease(kept);
}

// Misuse is reported through asserts and refused by return value. The URL was set in SetUp, so a
// second one is an error, and so are ranges and sends after the cache gave up on ranges.
TEST_F(ScatterContentTest, CallerErrorsAreReported)
{
    TovaExpectAsserts asserts;
    TScatterContent_SetURL(fCache, FixedString_NewCS("http://example.test/again.pdf"));
    EXPECT_TRUE(asserts.Saw("self->fURL == tova_handle_nil"));
    TScatterContent_SetNoRange(fCache);
    EXPECT_FALSE(TScatterContent_AddRange(fCache, 0, 10, tova_false));
    EXPECT_FALSE(TScatterContent_SendRequests(fCache));
    // At least one assert for the second URL, one for AddRange and one for SendRequests.
    EXPECT_GE(asserts.Count(), 3u);
}

// Runs a complete scenario with allocations failing in turn. The body returns true only if
// everything worked, and it cleans up on either outcome.
TEST_F(ScatterContentTest, OutOfMemoryLeavesNothingBehind)
{
    Tova2FailEachAllocation(
        [&] {
            // A cache of its own rather than fCache, so that creating it is part of what may fail.
            TScatterContent* cache = TScatterContent_New(nullptr, nullptr);
            if (!cache) return false;
            // The chain stops at the first call that fails, so an answer is scripted only when a
            // request was really opened.
            bool ok = TScatterContent_AddBlock(cache, 0, 100, nullptr, tova_false) != tova_pix_nil &&
                      TScatterContent_AddRange(cache, 100, 10, tova_false) &&
                      TScatterContent_AddRange(cache, 200, 10, tova_false) && TScatterContent_SendRequests(cache);
            if (ok) {
                ScriptedNet::Answer(ScriptedNet::sOpened.back().content, 206,
                                    "Content-Type: multipart/byteranges; boundary=B\r\n",
                                    "--B\r\nContent-Range: bytes 100-109/300\r\n\r\n0123456789\r\n--B\r\n"
                                    "Content-Range: bytes 200-209/300\r\n\r\n0123456789\r\n--B--\r\n",
                                    true);
                ok = TScatterContent_WriteReceivedData(cache) == 0 && Blocks(cache) == "0+100 100+10 200+10";
            }
            // The cache goes first, then the contents the scripted network recorded. Emptying the
            // list and the counter lets the next run start from the same state.
            TScatterContent_Delete(cache);
            for (ScriptedRequest& r : ScriptedNet::sOpened) TContent_Release(r.content);
            ScriptedNet::sOpened.clear();
            ScriptedNet::sProgress = 0;
            return ok;
        },
        [] {});
}

}  // namespace
}  // namespace tova2
