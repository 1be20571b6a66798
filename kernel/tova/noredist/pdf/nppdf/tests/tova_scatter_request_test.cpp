// Range requests against a scripted server: the header sent, single-range
// and multipart answers stored without copying, refused answers, and the
// fall-back to one whole-body download on 200 and 416.
#include <string>
#include <vector>

#include "tova/libinet/content/tests/tova_content_test_support.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content_private.h"

namespace {

// Drives one store against the scripted server of ContentTest: a test adds wanted ranges, has the
// answer delivered, then looks at the blocks, the request records and the return code of
// TScatterContent_WriteReceivedData. The store is made from fClass after the base SetUp and
// deleted before the base TearDown, so it lives inside the base fixture's time.
class ScatterRequestTest : public ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        store = TScatterContent_New(&fClass, nullptr);
        ASSERT_NE(store, nullptr);
        TScatterContent_SetURL(store, URL("http://pdf.test/doc.pdf"));
        TScatterContent_SetContentLength(store, 10000);
    }
    void TearDown() override
    {
        TScatterContent_Delete(store);
        ContentTest::TearDown();
    }
    // The request records in sibling order. A request opened later comes after the earlier ones,
    // and a closed one stays in the list, so index 0 is still the first request after a fall-back.
    std::vector<tova_pix> Requests()
    {
        std::vector<tova_pix> out;
        for (tova_pix r = TTree_FirstChild(&store->fTree, store->fRequestRoot); r; r = TTree_Next(&store->fTree, r))
            out.push_back(r);
        return out;
    }
    TScatterRequest Request(tova_pix pix) { return TTree_ReadItem<TScatterRequest>(&store->fTree, pix); }
    // The header lines that went out with a request.
    std::string SentHeaders(tova_pix pix)
    {
        const TScatterRequest request = Request(pix);
        return request.fContent ? Text(TContent_ContentSpec(request.fContent)->fHeaders) : "<closed>";
    }
    std::string BlockBytes(int32_t offset)
    {
        // An offset in the middle of a block finds it too, and the bytes returned start at the
        // block's own beginning, not at the offset: BlockBytes(8194) gives the whole of a block
        // that covers 8192 to 8196.
        const tova_pix block = TScatterContent_FindBlock(store, offset);
        if (!block) return "<none>";
        uint8_t* data = nullptr;
        TScatterBlock* record = TScatterContent_LockBlock(store, block, &data);
        // Copied into the string while the lock is held, as the data pointer is tied to the lock.
        std::string bytes = record && data ? std::string(reinterpret_cast<char*>(data), size_t(record->fRange.len))
                                           : "<no data>";
        TScatterContent_UnlockBlock(store, block);
        return bytes;
    }
    // Opens the wanted ranges and lets the server answer.
    int32_t Answer(int32_t status, const std::string& header, const std::string& body)
    {
        // The script must be complete before the requests open, because RunUntilIdle then plays it
        // out. The result is that of storing: 0 when the answer was taken, -1 when it was refused.
        fScripted.fStatus = status;
        fScripted.fHeader = header;
        fScripted.fBody = body;
        EXPECT_TRUE(TScatterContent_OpenRequests(store));
        RunUntilIdle();
        return TScatterContent_WriteReceivedData(store);
    }
    // A 200 answer that has delivered only `count` bytes so far.
    void Arrive(TContent* content, const std::string& bytes)
    {
        TContentSpec* spec = TContent_ContentSpec(content);
        TContentSpec_SetStatusCode(spec, 200);
        int32_t room = 0;
        void* buffer = TContentSpec_GetWriteBuffer(spec, int32_t(bytes.size()), &room);
        ASSERT_NE(buffer, nullptr);
        memcpy(buffer, bytes.data(), bytes.size());
        TContentSpec_CommitWrite(spec, int32_t(bytes.size()));
    }

    TScatterContent* store = nullptr;
};

TEST_F(ScatterRequestTest, OneRangeAnswerBecomesABlockInsideTheBody)
{
    ASSERT_TRUE(TScatterContent_AddRange(store, 100, 50, tova_false));
    ASSERT_TRUE(TScatterContent_AddRange(store, 0, TOVA_SCTRANGE_TO_END, tova_false));
    const std::string body(60, 'x');
    fScripted.fRounds = 1000;  // the answer stays on its way
    ASSERT_TRUE(TScatterContent_OpenRequests(store));
    const tova_pix req = Requests().at(0);
    // Ranges stand in the order they were added, not by offset. The last byte is inclusive, so
    // offset 100 and length 50 give 100-149, and a range to the end is sent open as 0- although
    // the length is known.
    EXPECT_NE(SentHeaders(req).find("Range: bytes=100-149,0-"), std::string::npos) << SentHeaders(req);
    EXPECT_FALSE(TScatterContent_IsIdle(store));
    int32_t open = 0, counted = 0, total = 0, received = 0;
    TScatterContent_GetProgress(store, &open, &counted, &total, &received);
    EXPECT_EQ(open, 1);
    EXPECT_EQ(counted, 0);  // no length announced yet
    EXPECT_TRUE(TScatterContent_OpenRequests(store));  // opening again sends nothing new
    EXPECT_EQ(Requests().size(), 1u);
    TScatterContent_StopLoading(store);
    EXPECT_TRUE(TScatterContent_IsIdle(store));
}

TEST_F(ScatterRequestTest, SingleRangeAnswersAreCheckedAgainstTheWantedRange)
{
    struct Case {
        const char* range;
        int32_t result;
        int32_t stored;
    };
    // The wanted range is bytes 100 to 199. A total of * is accepted, and a shorter range stores
    // just the bytes it names, 1 of the 100 sent for 100-100. Refused are a last byte 200 in a
    // document of 200 bytes, whose last is 199, a start at 101 instead of 100, a last byte before
    // the first, and a unit other than bytes.
    for (const Case c : {Case{"bytes 100-199/*", 0, 100}, Case{"bytes 100-199/200", 0, 100},
                         Case{"bytes 100-100/200", 0, 1},
                         Case{"bytes 100-200/200", -1, 0}, Case{"bytes 101-199/200", -1, 0},
                         Case{"bytes 100-99/200", -1, 0}, Case{"items 100-199/200", -1, 0}}) {
        TScatterContent_Delete(store);
        store = TScatterContent_New(&fClass, nullptr);
        TScatterContent_SetURL(store, URL("http://pdf.test/doc.pdf"));
        TScatterContent_SetContentLength(store, 10000);
        ASSERT_TRUE(TScatterContent_AddRange(store, 100, 100, tova_false));
        std::string body;
        // Letters in a cycle of 26 make bytes taken from a slightly wrong place show up as a
        // difference.
        for (int i = 0; i < 100; i++) body += char('a' + i % 26);
        EXPECT_EQ(Answer(206, std::string("Content-Range: ") + c.range + "\r\n", body), c.result) << c.range;
        EXPECT_EQ(TScatterContent_CurrentLength(store), c.stored) << c.range;
        if (c.stored) {
            EXPECT_EQ(BlockBytes(100), body.substr(0, size_t(c.stored))) << c.range;
            EXPECT_EQ(TScatterContent_LastOffset(store), 99 + c.stored);
        } else {
            EXPECT_EQ(Request(Requests().at(0)).fContent, nullptr) << c.range;  // closed
        }
        EXPECT_TRUE(TScatterContent_IsIdle(store));
    }
}

TEST_F(ScatterRequestTest, AnAnswerNamingTheLastPossibleByteStoresWhatArrived)
{
    // From 0 to 2147483647 is 2147483648 bytes, one more than an int32_t can hold, so the length
    // the header names cannot be used as it stands. The 100 bytes that came are what is stored.
    ASSERT_TRUE(TScatterContent_AddRange(store, 0, 100, tova_false));
    const std::string body(100, 'q');
    EXPECT_EQ(Answer(206, "Content-Range: bytes 0-2147483647/*\r\n", body), 0);
    EXPECT_EQ(TScatterContent_CurrentLength(store), 100);
    EXPECT_EQ(BlockBytes(0), body);
}

// A server that sends more than was asked leaves in the store only what
// was asked and what the document holds: the rest would lie over the blocks
// beside it. Single ranges and parts alike, at the document's edges and at
// the last offset a range can name.
TEST_F(ScatterRequestTest, AnAnswerLongerThanAskedStoresOnlyWhatWasAsked)
{
    constexpr int32_t kLast = 2147483647;
    struct Case {
        const char* name;
        int32_t length;  // the document's, -1 unknown
        TScatterRange asked;
        std::string range;
        int32_t sent;
        int32_t stored;
    };
    // What is stored is the least of what was asked, what the range names, what was sent and what
    // the document still holds. From 9900 in a document of 10000 bytes, 200 bytes sent leave 100;
    // with the length unknown all 200 stay. The last case starts at 2147483547 and asks for 100,
    // so it ends at 2147483646 and its offset plus length is just within an int32_t.
    const Case cases[] = {
        {"from 0", 10000, {0, 100}, "bytes 0-199/10000", 200, 100},
        {"named to the last offset", 10000, {0, 100}, "bytes 0-2147483646/*", 300, 100},
        {"to the document's end", 10000, {0, TOVA_SCTRANGE_TO_END}, "bytes 0-9999/10000", 10000, 10000},
        {"past the document's end", 10000, {9900, TOVA_SCTRANGE_TO_END}, "bytes 9900-10099/*", 200, 100},
        {"of an unknown length", -1, {9900, TOVA_SCTRANGE_TO_END}, "bytes 9900-10099/*", 200, 200},
        {"of an empty document", 0, {0, TOVA_SCTRANGE_TO_END}, "bytes 0-99/*", 100, 0},
        {"at the last offset", -1, {kLast - 100, 100}, "bytes 2147483547-2147483646/*", 300, 100},
    };
    for (const bool multipart : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (multipart ? ", a part" : ""));
            TScatterContent_Delete(store);
            store = TScatterContent_New(&fClass, nullptr);
            TScatterContent_SetURL(store, URL("http://pdf.test/doc.pdf"));
            // Length 0 is set, as it means an empty document; -1 leaves the length unknown.
            if (c.length >= 0) TScatterContent_SetContentLength(store, c.length);
            ASSERT_TRUE(TScatterContent_AddRange(store, c.asked.off, c.asked.len, tova_false));
            std::string body;
            for (int32_t i = 0; i < c.sent; i++) body += char('a' + i % 26);
            if (multipart)
                EXPECT_EQ(Answer(206, "Content-Type: multipart/byteranges; boundary=b1\r\n",
                                 "--b1\r\nContent-Range: " + c.range + "\r\n\r\n" + body + "\r\n--b1--\r\n"),
                          0);
            else
                EXPECT_EQ(Answer(206, "Content-Range: " + c.range + "\r\n", body), 0);
            EXPECT_EQ(TScatterContent_CurrentLength(store), c.stored);
            // With nothing stored there is no block at all, not an empty one, and the answer still
            // counts as taken.
            EXPECT_EQ(BlockBytes(c.asked.off), c.stored ? body.substr(0, size_t(c.stored)) : "<none>");
            if (c.stored) {
                EXPECT_EQ(TScatterContent_LastOffset(store), c.asked.off + c.stored - 1);
            }
        }
}

TEST_F(ScatterRequestTest, MultipartPartsPointIntoTheOneBody)
{
    ASSERT_TRUE(TScatterContent_AddRange(store, 0, 4, tova_false));
    ASSERT_TRUE(TScatterContent_AddRange(store, 8192, 5, tova_false));
    const std::string body =
        "--b1\r\nContent-Type: application/pdf\r\nContent-Range: bytes 0-3/9000\r\n\r\n%PDF\r\n"
        "--b1\r\nContent-Range: bytes 8192-8196/9000\r\n\r\ntrail\r\n--b1--\r\n";
    EXPECT_EQ(Answer(206, "Content-Type: multipart/byteranges; boundary=\"b1\"\r\n", body), 0);
    EXPECT_EQ(BlockBytes(0), "%PDF");
    EXPECT_EQ(BlockBytes(8194), "trail");
    const TScatterBlock a = iTScatterContent_ReadBlock(store, TScatterContent_FindBlock(store, 0)).fBlock;
    const TScatterBlock b =
        iTScatterContent_ReadBlock(store, TScatterContent_FindBlock(store, 8192)).fBlock;
    // Both blocks name the same request and differ in their offset into its body, which is how the
    // parts are stored without a copy.
    EXPECT_EQ(a.fRequestPix, b.fRequestPix);
    EXPECT_GT(b.fContentOffset, a.fContentOffset);

    // A request's lock keeps its body: purging drops neither it nor its blocks.
    uint8_t* data = nullptr;
    TScatterContent_LockBlock(store, TScatterContent_FindBlock(store, 0), &data);
    // 4 and 5 bytes remain. Just the block at 0 is locked, yet the one at 8192 stays too, because
    // both lie in the body that the lock holds. Once unlocked, the same call gives 0.
    EXPECT_EQ(TScatterContent_Purge(store), 9);
    TScatterContent_UnlockBlock(store, TScatterContent_FindBlock(store, 0));
    EXPECT_EQ(TScatterContent_Purge(store), 0);
}

TEST_F(ScatterRequestTest, APartShorterThanItsRangeStoresNoneOfItsBoundary)
{
    struct Case {
        std::string body;
        const char* range;
        const char* line_break;
    };
    std::vector<Case> cases;
    for (const std::string& body : {std::string(100, 'q'), std::string()})
        for (const char* range : {"bytes 0-199/9000", "bytes 0-2147483647/*"})
            for (const char* line_break : {"\r\n", "\n"}) cases.push_back(Case{body, range, line_break});
    for (const Case& c : cases) {
        TScatterContent_Delete(store);
        store = TScatterContent_New(&fClass, nullptr);
        TScatterContent_SetURL(store, URL("http://pdf.test/doc.pdf"));
        TScatterContent_SetContentLength(store, 10000);
        ASSERT_TRUE(TScatterContent_AddRange(store, 0, 200, tova_false));
        // The line break in front of a boundary belongs to the boundary, not to the part. Storing
        // up to the range's 200 bytes would take that break and the --b1-- line into the document.
        const std::string answer = std::string("--b1") + c.line_break + "Content-Range: " + c.range + c.line_break +
                                   c.line_break + c.body + c.line_break + "--b1--" + c.line_break;
        EXPECT_EQ(Answer(206, "Content-Type: multipart/byteranges; boundary=b1\r\n", answer), 0) << c.range;
        EXPECT_EQ(TScatterContent_CurrentLength(store), int32_t(c.body.size())) << c.range;
        EXPECT_EQ(BlockBytes(0), c.body.empty() ? "<none>" : c.body) << c.range;
    }
}

TEST_F(ScatterRequestTest, AMultipartPartForAnOffsetNeverAskedFailsTheRequest)
{
    ASSERT_TRUE(TScatterContent_AddRange(store, 0, 4, tova_false));
    const std::string body = "--b1\r\nContent-Range: bytes 50-53/9000\r\n\r\nabcd\r\n--b1--\r\n";
    EXPECT_EQ(Answer(206, "Content-Type: multipart/byteranges; boundary=b1\r\n", body), -1);
    EXPECT_EQ(TScatterContent_CurrentLength(store), 0);
}

TEST_F(ScatterRequestTest, AWholeBodyAnswerIsFollowedOnceItHasProvedItself)
{
    ASSERT_TRUE(TScatterContent_AddRange(store, 4096, 100, tova_false));
    fScripted.fRounds = 1000;
    ASSERT_TRUE(TScatterContent_OpenRequests(store));
    TContent* content = Request(Requests().at(0)).fContent;
    TContentSpec_BeginWrite(TContent_ContentSpec(content), -1);
    Arrive(content, std::string(1023, 'p'));
    // 1023 bytes are not yet enough to give up on ranges; with the 1024th the store turns to the
    // whole body. The bytes already in are then stored from offset 0, though 4096 was asked.
    EXPECT_EQ(TScatterContent_WriteReceivedData(store), TOVA_E_WOULDBLOCK);
    EXPECT_FALSE(TScatterContent_IsNoRange(store));

    Arrive(content, "q");
    // OK is returned once, for the change to no ranges; the call after it has nothing new to store
    // and waits again.
    EXPECT_EQ(TScatterContent_WriteReceivedData(store), TOVA_E_OK);
    EXPECT_TRUE(TScatterContent_IsNoRange(store));
    EXPECT_EQ(TScatterContent_WriteReceivedData(store), TOVA_E_WOULDBLOCK);  // followed, not complete
    EXPECT_TRUE(Request(Requests().at(0)).fFlag & TOVA_SCTREQ_FLAG_WHOLE);
    EXPECT_EQ(TScatterContent_CurrentLength(store), 1024);
    Arrive(content, std::string(476, 'r'));
    EXPECT_EQ(TScatterContent_WriteReceivedData(store), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(TScatterContent_CurrentLength(store), 1500);
    EXPECT_EQ(TScatterContent_DebugCurrentLength(store), 1500);
    // Byte 1023 came in the second write and 1024 in the third; finding them side by side shows
    // that one block grew across the writes.
    EXPECT_EQ(BlockBytes(1023).substr(1023, 2), "qr");
    TContentSpec_EndWrite(TContent_ContentSpec(content));
}

TEST_F(ScatterRequestTest, RangeNotSatisfiableOpensAWholeBodyRequest)
{
    // Offset 20000 lies beyond the 10000 bytes of the document, the usual ground for a 416.
    // Storing the answer returns 0, since the fall-back request takes its place.
    ASSERT_TRUE(TScatterContent_AddRange(store, 20000, 100, tova_false));
    EXPECT_EQ(Answer(416, "", ""), 0);
    EXPECT_TRUE(TScatterContent_IsNoRange(store));
    const std::vector<tova_pix> requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    const TScatterRequest whole = Request(requests[1]);
    EXPECT_EQ(whole.fFlag & (TOVA_SCTREQ_FLAG_OPENED | TOVA_SCTREQ_FLAG_WHOLE),
              uint32_t(TOVA_SCTREQ_FLAG_OPENED | TOVA_SCTREQ_FLAG_WHOLE));
    EXPECT_EQ(SentHeaders(requests[1]).find("Range:"), std::string::npos);
    EXPECT_EQ(Request(requests[0]).fContent, nullptr);  // the refused request is closed
    EXPECT_FALSE(TScatterContent_OpenNoRangeRequest(store));  // one is open already
}

TEST_F(ScatterRequestTest, ContentRangeTexts)
{
    struct Case {
        const char* text;
        int32_t result, first, last, total;
    };
    // Blanks at the ends and after the hyphen and the case of the unit do not matter, and a total
    // of * reads as 0. On -5 the outputs hold -1, except those read before the text went wrong:
    // bytes 0-99/1x still gives 0 and 99.
    for (const Case c : {Case{" bytes 0-99/100 ", 0, 0, 99, 100}, Case{"BYTES 5-9/*", 0, 5, 9, 0},
                         Case{"bytes 0- 99/100", 0, 0, 99, 100}, Case{"x bytes 0-99/100", -5, -1, -1, -1},
                         Case{"bytes 0-99/1x", -5, 0, 99, -1}, Case{"bytes 0-99", -5, -1, -1, -1},
                         Case{"bytes -99/100", -5, -1, -1, -1}}) {
        int32_t first = 7, last = 7, total = 7;
        EXPECT_EQ(iTScatterContent_ParseContentRange(c.text, int32_t(strlen(c.text)), &first, &last, &total), c.result)
            << c.text;
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(last, c.last) << c.text;
        EXPECT_EQ(total, c.total) << c.text;
    }
}

TEST_F(ScatterRequestTest, ResponseHeaderReaders)
{
    // The Last-Modified value is 129 bytes long and is passed over, so Date serves as the
    // validator. A length with a letter after its digits reads as -1, not as 12.
    fScripted.fHeader = "Accept-Ranges: None\r\nContent-Length: 12x\r\nLast-Modified: " + std::string(129, 'L') +
                        "\r\nDate: Tue, 01 Dec 2026 10:00:00 GMT\r\n";
    TContent* content = Open("http://pdf.test/a.pdf");
    ASSERT_NE(content, nullptr);
    RunUntilIdle();
    tova_bool none = tova_false;
    EXPECT_EQ(TScatterContent_ReadAcceptRanges(content, &none), 0);
    EXPECT_TRUE(none);
    EXPECT_EQ(TScatterContent_ReadContentLength(content), -1);
    TString validator = tova_vhandle_nil;
    EXPECT_EQ(TScatterContent_ReadLastModified(content, &validator), 0);
    EXPECT_EQ(Text(validator), "Tue, 01 Dec 2026 10:00:00 GMT");
    tova_std_vhandle_free(validator);
    TContent_Delete(content);

    fScripted.fHeader = "Content-Length: 4711\r\n";
    content = Open("http://pdf.test/b.pdf");
    RunUntilIdle();
    // A missing header returns -5 and leaves the output alone, which the odd start value 3 shows.
    none = 3;
    EXPECT_EQ(TScatterContent_ReadAcceptRanges(content, &none), -5);
    EXPECT_EQ(none, 3);
    EXPECT_EQ(TScatterContent_ReadContentLength(content), 4711);
    TContent_Delete(content);
}

}  // namespace
