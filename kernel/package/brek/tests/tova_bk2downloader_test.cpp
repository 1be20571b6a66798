// The operator downloader over the content layer's scripted channel: the
// containers' events, stopping and deleting, and the range record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/brek/tova_bk2downloader.h"
#include "tova/libinet/content/tests/tova_content_test_support.h"

// Runs a TBK2Downloader against scripted responses and checks the event numbers its listeners
// hear, the containers' flags and the range records. The fixture sets up the downloader with a
// five-byte default response; OpenOne turns a URL, a listener and an optional range into a
// container, and Run finishes the loads before taking one downloader step. Opening, stopping and
// deleting report to the listener during the call itself, while the stages of a transfer are
// reported by the step. A test that needs another response changes fScripted before it opens. The
// range tests also call the TRangeInfo functions directly, without a transfer.
struct CBrowserWnd;
// The operator checks read the host's window for a movie's display mode;
// these tests run without the host.
CBrowserWnd* GetBrowserWnd() { return nullptr; }

namespace {

// What one listener heard, in order. Its address is the listener's user pointer, so tests later
// name the same listener by building {&heard, Listen} again.
struct Heard {
    std::vector<int32_t> fEvents;
    TBK2Downloader* fDownloader = nullptr;
    TBK2DLCont* fDeleteOnOpen = nullptr;  // deleted from inside the listener at event 2
    TBK2DLCont* fThis = nullptr;
};

// The event is recorded before any deletion, because deleting reports event 8 through this same
// function: a container that deletes itself at event 2 leaves 2 and then 8 in the list.
void Listen(void* user, TBK2DLCont* container, int32_t event, void*)
{
    auto* heard = static_cast<Heard*>(user);
    heard->fEvents.push_back(event);
    heard->fThis = container;
    if (event == TOVA_BK2DL_EVENT_HEADER && heard->fDeleteOnOpen) {
        TBK2DLCont* victim = heard->fDeleteOnOpen;
        // Cleared before the deletion, so that a later header event finds nothing to delete a
        // second time.
        heard->fDeleteOnOpen = nullptr;
        TBK2DLCont_Delete(victim);
    }
}

// Every test deletes its containers before its listeners go out of scope.
class DownloaderTest : public ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        ASSERT_TRUE(TBK2Downloader_Initialize(&fDownloader, nullptr));
        fDownloader.fContentClass = &fClass;
        // The announced length matches the five bytes of "hello", so a finished default transfer
        // has both its size and its offset at 5.
        fScripted.fHeader = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\n";
        fScripted.fBody = "hello";
    }
    void TearDown() override
    {
        TBK2Downloader_Finalize(&fDownloader);
        ContentTest::TearDown();
    }
    // The listener is a local, and the URL text and the request are released before the return, so
    // the container has to stand without them. The checks are EXPECT because ASSERT cannot be used
    // in a function that returns a value; callers test the container themselves and must delete
    // it.
    TBK2DLCont* OpenOne(Heard* heard, const TRangeInfo* range = nullptr, const char* url = "http://h/f")
    {
        const TBK2DLListener listener{heard, Listen};
        TBK2DLRequest request;
        const TURLString text = URL(url);
        TBK2DLCont* container = nullptr;
        EXPECT_EQ(TBK2DLRequest_InitWithURL(&request, &fDownloader, text, &listener), TOVA_E_OK);
        TFixedString_Delete(text);
        EXPECT_EQ(TBK2Downloader_Open(&fDownloader, &request, range, &container), TOVA_E_OK);
        TBK2DLRequest_Tidy(&request);
        return container;
    }
    // The loads and then one step of the downloader.
    int32_t Run()
    {
        // The loads come first, so the step after them finds transfers that have already ended and
        // has several stages to report at once.
        RunUntilIdle();
        return TBK2Downloader_Progress(&fDownloader);
    }

    TBK2Downloader fDownloader;
};

// The response is complete before the downloader takes its first step, so that one step has to
// deliver 2, 3, 4 and 7 together and in order, not just the final state.
TEST_F(DownloaderTest, ATransferThatEndsAtOnceStillReportsEveryStageInOrder)
{
    Heard heard;
    TBK2DLCont* container = OpenOne(&heard);
    ASSERT_NE(container, nullptr);
    // Event 1 arrives from within the open call, before any step.
    EXPECT_EQ(heard.fEvents, (std::vector<int32_t>{TOVA_BK2DL_EVENT_OPENED}));
    EXPECT_EQ(Run(), 0) << "a container opened since the last step asks for another at once";
    EXPECT_EQ(heard.fEvents, (std::vector<int32_t>{1, 2, 3, 4, 7}));
    EXPECT_EQ(container->fFlags & TOVA_BK2DLCONT_MASK_PROGRESS, 0xFu);
    EXPECT_EQ(container->fReceived, 5);
    // With its only container ended, a step returns the largest int32 instead of the 0 that asked
    // for another step at once.
    EXPECT_EQ(TBK2Downloader_Progress(&fDownloader), 0x7FFFFFFF);
    EXPECT_EQ(heard.fEvents.size(), 5u) << "an ended container reports no more";

    const TBK2DLListener listener{&heard, Listen};
    // The same user pointer with another function is a different listener: both members have to
    // match for a container to count.
    const TBK2DLListener other{&heard, nullptr};
    EXPECT_EQ(TBK2Downloader_CountContainers(&fDownloader, &listener), 1);
    EXPECT_EQ(TBK2Downloader_CountContainers(&fDownloader, &other), 0);
    EXPECT_EQ(TBK2Downloader_NthContainer(&fDownloader, &listener, 0), container);
    EXPECT_EQ(TBK2Downloader_NthContainer(&fDownloader, &listener, 1), nullptr);

    EXPECT_NE(TBK2DLCont_Stop(container), 0) << "stopping what has ended";
    EXPECT_EQ(heard.fEvents.size(), 5u);
    // The container pointer is dead after this call; only the listener's record may still be read.
    TBK2Downloader_DeleteContainers(&fDownloader, &listener);
    EXPECT_EQ(heard.fEvents.back(), TOVA_BK2DL_EVENT_CLOSED);
    EXPECT_EQ(TBK2Downloader_CountContainers(&fDownloader, &listener), 0);
}

TEST_F(DownloaderTest, StoppingATransferReportsItAbortedOnce)
{
    // So many rounds keep the transfer unfinished when it is stopped, which is why no header event
    // stands between 1 and 5 below.
    fScripted.fRounds = 1000;
    Heard heard;
    TBK2DLCont* container = OpenOne(&heard);
    ASSERT_NE(container, nullptr);
    (void)TBK2Downloader_Progress(&fDownloader);
    const TBK2DLListener listener{&heard, Listen};
    TBK2Downloader_StopContainers(&fDownloader, &listener);
    EXPECT_EQ(heard.fEvents, (std::vector<int32_t>{1, 5}));
    (void)TBK2Downloader_Progress(&fDownloader);
    // The step before this one added no second 5, and deleting a stopped container adds just its
    // closing event.
    TBK2DLCont_Delete(container);
    EXPECT_EQ(heard.fEvents, (std::vector<int32_t>{1, 5, 8}));
}

TEST_F(DownloaderTest, AListenerMayDeleteTheContainerThatComesNext)
{
    Heard first, second;
    TBK2DLCont* a = OpenOne(&first);
    TBK2DLCont* b = OpenOne(&second);
    ASSERT_TRUE(a && b);
    // The first container's header report deletes the second in the middle of the downloader's
    // step. A step that had picked its next container before calling the listener would go on with
    // a deleted one.
    first.fDeleteOnOpen = b;
    (void)Run();
    EXPECT_EQ(first.fEvents, (std::vector<int32_t>{1, 2, 3, 4, 7}));
    // The second load ran to its end, but no step had reported it yet, so its listener goes
    // straight from 1 to 8.
    EXPECT_EQ(second.fEvents, (std::vector<int32_t>{1, 8})) << "it had ended: closed, not aborted";
    // And its own container, from inside its own report.
    Heard third;
    TBK2DLCont* c = OpenOne(&third);
    // Here the container being reported on disappears during the call, so the step may not touch
    // it once the listener returns. It must not be deleted again at the end of the test either.
    third.fDeleteOnOpen = c;
    (void)Run();
    EXPECT_EQ(third.fEvents, (std::vector<int32_t>{1, 2, 8})) << "nothing after it is gone";
    TBK2DLCont_Delete(a);
}

TEST_F(DownloaderTest, OpeningWithoutMemoryLeavesNoContainer)
{
    TRangeInfo range;
    TRangeInfo_Clear(&range);
    range.fURL = URL("http://h/f");
    // A stored offset above zero makes this a resumed transfer, which the flags checked at the end
    // show.
    range.fOffset = 10;
    Heard heard;
    const TBK2DLListener listener{&heard, Listen};
    TBK2DLCont* container = nullptr;
    // The first function is one whole attempt and returns whether it got through; the second
    // checks that a failed attempt left nothing behind. The record of events is shared by all
    // attempts, so a single early report would show.
    TovaFailEachAllocation(
        [&] {
            TBK2DLRequest request;
            const TURLString text = URL("http://h/f");
            // The value only has to differ from TOVA_E_OK, so that a URL text that could not be
            // made counts as a failed attempt.
            const int32_t made = text ? TBK2DLRequest_InitWithURL(&request, &fDownloader, text, &listener) : -6;
            if (text)
                TFixedString_Delete(text);
            if (made != TOVA_E_OK)
                return false;
            const int32_t opened = TBK2Downloader_Open(&fDownloader, &request, &range, &container);
            // Tidied whether or not the open succeeded, since the request stays the caller's.
            TBK2DLRequest_Tidy(&request);
            return opened == TOVA_E_OK;
        },
        [&] {
            EXPECT_EQ(container, nullptr);
            EXPECT_EQ(TBK2Downloader_CountContainers(&fDownloader, &listener), 0);
            EXPECT_TRUE(heard.fEvents.empty());
        });
    ASSERT_NE(container, nullptr);
    // The flags are compared whole: no step has run, so no progress bit may be set yet.
    EXPECT_EQ(container->fFlags, uint32_t(TOVA_BK2DLCONT_FLAG_OPENED | TOVA_BK2DLCONT_FLAG_RANGE |
                                          TOVA_BK2DLCONT_FLAG_RESUMED));
    TBK2DLCont_Delete(container);
    TRangeInfo_Finalize(&range);
}

// The offset reached is the stored offset plus the bytes received, held to the size when that is
// known and to INT32_MAX otherwise.
TEST_F(DownloaderTest, TheRangeReachedCountsTheStoredOffsetAndStopsAtTheSize)
{
    const std::string whole = "HTTP/1.1 206 Partial\r\nContent-Range: bytes 400-999/1000\r\n\r\n";
    // A stored offset near the top of the 32-bit range, with an entity of
    // unknown size (-1, which bounds nothing), plus what arrived must not
    // wrap to a place before the start.
    const std::string top = "HTTP/1.1 206 Partial\r\nContent-Range: bytes 2147483637-2147483646/*\r\n\r\n";
    // Traced: 400 + 600 gives 1000; 400 + 700 would be 1100 and is held to 1000; 400 + 100 gives
    // 500. In the last row 2147483637 + 100 passes the 32-bit limit and is held to INT32_MAX.
    const struct {
        const std::string* header;
        int32_t offset, size, received, expected;
    } rows[] = {{&whole, 400, 1000, 600, 1000},
                {&whole, 400, 1000, 700, 1000},
                {&whole, 400, 1000, 100, 500},
                {&top, INT32_MAX - 10, -1, 100, INT32_MAX}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.received);
        fScripted.fBody.assign(size_t(row.received), 'b');
        fScripted.fHeader = *row.header;
        TRangeInfo range;
        TRangeInfo_Clear(&range);
        range.fURL = URL("http://h/f");
        range.fOffset = row.offset;
        range.fSize = row.size;
        Heard heard;
        TBK2DLCont* container = OpenOne(&heard, &range);
        ASSERT_NE(container, nullptr);
        (void)Run();
        TRangeInfo reached;
        ASSERT_EQ(TBK2DLCont_GetRangeInfo(container, &reached), TOVA_E_OK);
        EXPECT_EQ(reached.fOffset, row.expected);
        EXPECT_EQ(reached.fSize, row.size);
        EXPECT_EQ(Text(reached.fURL), "http://h/f");
        TRangeInfo_Finalize(&reached);
        int32_t remaining = 0;
        EXPECT_EQ(TBK2DLCont_RangeRemaining(container, &remaining), TOVA_E_OK);
        // What remains is counted from the stored offset, not from the place reached: 1000 - 400
        // is 600 in each of the sized rows, however much arrived. For an unknown size only the
        // return code is checked.
        if (row.size > 0) {
            EXPECT_EQ(remaining, row.size - row.offset);
        }
        TBK2DLCont_Delete(container);
        TRangeInfo_Finalize(&range);
    }
    // Without range information the record comes from the response.
    fScripted.fBody = "hello";
    // A full answer gives the record its size from Content-Length and its offset from the bytes
    // received, both 5 here.
    fScripted.fHeader = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nLast-Modified: Mon, 01 Jun 2009 10:00:00 GMT"
                        "\r\nDate: Tue, 02 Jun 2009 10:00:00 GMT\r\nContent-Length: 5\r\n\r\n";
    Heard heard;
    TBK2DLCont* plain = OpenOne(&heard);
    (void)Run();
    TRangeInfo info;
    ASSERT_EQ(TBK2DLCont_GetRangeInfo(plain, &info), TOVA_E_OK);
    EXPECT_EQ(Text(info.fResponseMIMEType), "text/plain");
    EXPECT_EQ(Text(info.fLastModified), "Mon, 01 Jun 2009 10:00:00 GMT");
    EXPECT_EQ(Text(info.fDate), "Tue, 02 Jun 2009 10:00:00 GMT");
    EXPECT_EQ(info.fOffset, 5);
    EXPECT_EQ(info.fSize, 5);
    TRangeInfo_Finalize(&info);
    // The same from the content itself, over a record that held a URL already.
    TRangeInfo from;
    TRangeInfo_Clear(&from);
    from.fURL = URL("http://h/old");
    ASSERT_EQ(TRangeInfo_FromContent(&from, TBK2DLCont_Content(plain)), TOVA_E_OK);
    EXPECT_EQ(Text(from.fURL), "http://h/f");
    EXPECT_EQ(from.fSize, 5);
    EXPECT_EQ(from.fOffset, 5);
    EXPECT_EQ(Text(from.fLastModified), "Mon, 01 Jun 2009 10:00:00 GMT");
    TRangeInfo_Finalize(&from);
    int32_t offset = 0;
    // A container opened without a range still yields a record, but calls that read or change its
    // own range are refused.
    EXPECT_EQ(TBK2DLCont_RangeOffset(plain, &offset), TOVA_E_INVAL);
    EXPECT_EQ(TBK2DLCont_SetRangeType(plain, "t", 1), TOVA_E_INVAL);
    EXPECT_EQ(TBK2DLCont_GetRangeInfo(plain, nullptr), TOVA_E_INVAL);
    TBK2DLCont_Delete(plain);
}

TEST_F(DownloaderTest, PartialAnswersAreCheckedAgainstTheRangeAsked)
{
    TRangeInfo range;
    TRangeInfo_Clear(&range);
    range.fURL = URL("http://h/f");
    range.fOffset = 100;
    range.fSize = 1000;
    fScripted.fRounds = 1000;
    Heard heard;
    TBK2DLCont* container = OpenOne(&heard, &range);
    ASSERT_NE(container, nullptr);
    // The headers are handed to the check directly and no load is run. One container serves all
    // rows, so their order matters: the range starts without a type, the first row supplies
    // video/3gpp, and the next two are compared with it.
    struct Row {
        const char* name;
        const char* header;
        int32_t result;
    } rows[] = {
        {"the range asked", "Content-Range: bytes 100-999/1000\r\nContent-Length: 900\r\nContent-Type: video/3gpp\r\n",
         TOVA_E_OK},
        {"type in other letters", "Content-Type: VIDEO/3GPP\r\n", TOVA_E_OK},
        {"another type", "Content-Type: audio/3gpp\r\n", TOVA_E_GENERIC},
        {"another first byte", "Content-Range: bytes 0-999/1000\r\n", TOVA_E_INVAL},
        {"another total", "Content-Range: bytes 100-999/2000\r\n", TOVA_E_INVAL},
        {"a short body", "Content-Range: bytes 100-999/1000\r\nContent-Length: 10\r\n", TOVA_E_GENERIC},
        {"chunked", "Content-Range: bytes 100-999/1000\r\nTransfer-Encoding: Chunked\r\n", TOVA_E_GENERIC},
        {"no Content-Range", "Content-Length: 3\r\n", TOVA_E_OK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string header = std::string("HTTP/1.1 206 Partial\r\n") + row.header + "\r\n";
        // From offset 100 to a size of 1000 there are 900 bytes to come, so a Content-Length of 10
        // beside the Content-Range fails, while a length of 3 without one passes.
        EXPECT_EQ(TBK2DLCont_CheckPartial(container, header.data(), int32_t(header.size()), false), row.result);
    }
    EXPECT_EQ(TBK2DLCont_CheckPartial(container, nullptr, 0, false), TOVA_E_INVAL);
    // An empty header block passes, but a block that has fields and no Content-Range among them
    // does not.
    EXPECT_EQ(TBK2DLCont_HasContentRange("", 0), TOVA_E_OK);
    EXPECT_EQ(TBK2DLCont_HasContentRange("Content-Length: 3\r\n", 19), TOVA_E_GENERIC);
    TBK2DLCont_Delete(container);
    TRangeInfo_Finalize(&range);
}

TEST_F(DownloaderTest, RangeValuesValidatorsAndLimits)
{
    // The last byte is named only when the size is above the offset, as size - 1: 1000 gives 999.
    // For offset 1000 of 1000 that would make the backward range 1000-999, so the end stays open.
    struct Row {
        int32_t offset, size;
        const char* value;
    } rows[] = {{100, 0, "bytes=100-"}, {100, 1000, "bytes=100-999"}, {1000, 1000, "bytes=1000-"}, {0, -1, "bytes=0-"}};
    for (const Row& row : rows) {
        TRangeInfo info{};
        info.fOffset = row.offset;
        info.fSize = row.size;
        TString value = TRangeInfo_MakeRangeValue(&info);
        EXPECT_EQ(Text(value), row.value);
        tova_std_vhandle_free(value);
    }

    TRangeInfo info;
    TRangeInfo_Clear(&info);
    info.fURL = URL("http://h/f");
    info.fOffset = 100;
    TContentRequest request;
    // The error tells that no validator could be added, yet the request has been set up and
    // carries its Range header, so it still has to be tidied.
    EXPECT_EQ(TRangeInfo_AddRequestHeaders(&info, &request, &fClass, 0), TOVA_E_GENERIC);
    EXPECT_EQ(Text(request.fHeaders).find("If-Unmodified-Since"), std::string::npos);
    EXPECT_NE(Text(request.fHeaders).find("Range: bytes=100-"), std::string::npos);
    TContentRequest_Tidy(&request);
    info.fLastModified = String_NewCS("Mon, 01 Jun 2009 10:00:00 GMT");
    info.fDate = String_NewCS("Tue, 02 Jun 2009 10:00:00 GMT");
    EXPECT_EQ(TRangeInfo_AddRequestHeaders(&info, &request, &fClass, 0), TOVA_E_OK);
    EXPECT_NE(Text(request.fHeaders).find("If-Unmodified-Since: Mon, 01 Jun 2009"), std::string::npos);
    EXPECT_EQ(request.fFlag & ((1u << 28) | (1u << 9)), (1u << 28) | (1u << 9));
    TContentRequest_Tidy(&request);
    ASSERT_EQ(TContentRequest_InitWithURL(&request, &fClass, 0, TOVA_CONTENT_METHOD_GET, tova_handle_nil, info.fURL, 0,
                                          nullptr),
              TOVA_E_OK);
    // The request was set up by the caller this time, which the first flag says; the calls above
    // passed 0 and had it set up for them.
    EXPECT_EQ(TRangeInfo_AddRequestHeaders(&info, &request, &fClass,
                                           TOVA_RANGEINFO_REQUEST_INITIALIZED | TOVA_RANGEINFO_REQUEST_RANGE |
                                               TOVA_RANGEINFO_REQUEST_VALIDATOR),
              TOVA_E_OK);
    EXPECT_EQ(Text(request.fHeaders), "") << "the caller gave both headers";
    TContentRequest_Tidy(&request);

    TRangeInfo copy;
    ASSERT_EQ(TRangeInfo_Copy(&info, &copy), TOVA_E_OK);
    EXPECT_EQ(Text(copy.fLastModified), Text(info.fLastModified));
    // Equal text under a different handle: the copy owns its strings, and both records are
    // finalized.
    EXPECT_NE(copy.fLastModified, info.fLastModified);
    // A known size must stay above the offset, from either side: with offset 100 the size 101 is
    // the smallest accepted, and then 100 is the largest offset.
    EXPECT_EQ(TRangeInfo_SetSize(&copy, 100), TOVA_E_INVAL) << "a size equal to the offset";
    EXPECT_EQ(TRangeInfo_SetSize(&copy, -1), TOVA_E_INVAL);
    EXPECT_EQ(TRangeInfo_SetSize(&copy, 101), TOVA_E_OK);
    EXPECT_EQ(TRangeInfo_SetOffset(&copy, 101), TOVA_E_INVAL);
    EXPECT_EQ(TRangeInfo_SetOffset(&copy, 100), TOVA_E_OK);
    // Written directly because the setter refuses -1.
    copy.fSize = -1;
    EXPECT_EQ(TRangeInfo_SetOffset(&copy, 5000), TOVA_E_OK) << "any offset while the size is unknown";
    // A request would start before the entity's first byte.
    for (const int32_t size : {-1, 0, 101}) {
        // Also written directly: the first pass begins with the offset at 5000, which SetSize
        // would weigh against the new size.
        copy.fSize = size;
        EXPECT_EQ(TRangeInfo_SetOffset(&copy, -1), TOVA_E_INVAL) << size;
        EXPECT_EQ(TRangeInfo_SetOffset(&copy, 0), TOVA_E_OK) << size;
    }
    copy.fSize = 0;
    EXPECT_EQ(TRangeInfo_SetOffset(&copy, 5000), TOVA_E_OK) << "a size of 0 is unknown too";
    TRangeInfo_Finalize(&copy);
    TRangeInfo_Finalize(&info);
}

}  // namespace
