// Downloads through the operator downloader from a server on the loopback: a
// descriptor read and followed, a transfer that the server cuts off at half,
// stored as a range record and resumed from it, ranged sessions, and the
// operator's HTTP profile.
#include "package/brek/tests/bk2download_loopback_support.h"

// Drives downloads over a loopback server and checks what the server was asked for, what the host
// was told and which bytes arrived. The tests share the fixture's browser and downloader; a
// derived fixture adds a ranged downloader on top of both and a tally of its notices. Transfers
// advance only while a test keeps calling the progress functions, so the waits are polling loops
// with a limit on time or rounds. A ranged session posts its start, data and end as browser
// commands, which are counted once the queue is drained. The remaining tests call the operator's
// HTTP helpers directly on texts, contents, certificate lists and the stream class.
struct CBrowserWnd;
// The operator checks read the host's window for a movie's display mode;
// these tests run without the host.
CBrowserWnd* GetBrowserWnd() { return nullptr; }

namespace {

using namespace bk2loopback;

// The address and the size of the object that a descriptor names.
void ReadDescriptor(const std::string& descriptor, std::string* out_uri, int32_t* out_size)
{
    // The ASSERT macros return from this function alone, so a caller has to wrap the call in
    // ASSERT_NO_FATAL_FAILURE or it would go on with an empty address and a size of 0.
    TDDFTree tree;
    ASSERT_TRUE(TDDFTree_Initialize(&tree));
    ASSERT_EQ(TDDFTree_ReadDescriptor(&tree, descriptor.data(), int32_t(descriptor.size()), false), TOVA_E_OK);
    TDDFRecord record;
    ASSERT_EQ(TDDFTree_ExtractRecord(&tree, &record), TOVA_E_OK);
    TDDFTree_Finalize(&tree);
    {
        // The characters are copied out while the handle is locked, and the lock ends with this
        // block, before the record that holds the handle is tidied.
        TovaLocked<const char, TString> text(record.fObjectURI);
        out_uri->assign(text.get(), size_t(TString_Length(record.fObjectURI)));
    }
    *out_size = record.fSize;
    TDDFRecord_Tidy(&record);
}

TEST_F(LoopbackDownloadTest, ADescriptorLeadsToATransferThatResumesFromItsStoredRecord)
{
    // The range expected further down, bytes 2000-3999, holds only for a movie of 4000 bytes cut
    // off at its half.
    const std::string movie = LetterMovie('A', 7);
    // A control byte in the server's date is left out of the stored record,
    // which reads back and asks for the rest with the date as it was meant.
    for (const char* date : {kLastModified, kDateWithAControlByte}) {
        SCOPED_TRACE(date);
        // A new server for each date, so that the range and validator it notes down come from this
        // pass and not from the one before.
        Server server(movie);
        server.fLastModified = date;

        // The descriptor, read as the downloaders read one.
        Heard heard;
        TBK2DLCont* dd = FetchURL(server.Url("/movie.dd"), &heard);
        ASSERT_NE(dd, nullptr);
        ASSERT_EQ(heard.fLast, TOVA_BK2DL_EVENT_COMPLETED);
        // The body is copied into a string first, because the container is deleted on the next
        // line and the descriptor is still to be parsed.
        const std::string descriptor = Body(dd);
        TBK2DLCont_Delete(dd);
        std::string uri;
        int32_t size = 0;
        ASSERT_NO_FATAL_FAILURE(ReadDescriptor(descriptor, &uri, &size));
        EXPECT_EQ(size, int32_t(movie.size()));

        // Its object, cut off by the server at half.
        TBK2DLCont* first = FetchURL(uri, &heard);
        ASSERT_NE(first, nullptr);
        // Any event will do here, since the transfer is meant to break off; what counts is the
        // half that arrived, compared next.
        ASSERT_NE(heard.fLast, 0);
        const std::string half = Body(first);
        ASSERT_EQ(half, movie.substr(0, movie.size() / 2));
        TRangeRecord stored;
        TRangeRecord_Initialize(&stored);
        // The range is taken from the container while it still exists; from here on the record is
        // what carries the state of the broken transfer.
        ASSERT_EQ(TBK2DLCont_GetRangeInfo(first, &stored.fRangeInfo), TOVA_E_OK);
        TBK2DLCont_Delete(first);
        // fOffset counts the bytes already held and fSize is the length of the whole object, not
        // of what is missing: 2000 and 4000 here.
        EXPECT_EQ(stored.fRangeInfo.fOffset, int32_t(half.size()));
        EXPECT_EQ(stored.fRangeInfo.fSize, int32_t(movie.size()));
        stored.fRangeInfo.fType = String_NewCS("video/3gpp");
        int32_t length = 0;
        // Written in two passes: with no buffer the call only reports the length it needs, and the
        // second call fills a string of just that length.
        ASSERT_EQ(TRangeRecord_Write(&stored, nullptr, 0, &length), TOVA_E_OK);
        std::string text(size_t(length), '\0');
        ASSERT_EQ(TRangeRecord_Write(&stored, text.data(), length, &length), TOVA_E_OK);
        TRangeRecord_Finalize(&stored);

        // A later run reads the record back and asks for the rest.
        TRangeRecord resumed;
        TRangeRecord_Initialize(&resumed);
        ASSERT_EQ(TRangeRecord_Read(&resumed, text.data(), int32_t(text.size())), TOVA_E_OK);
        TContentRequest request;
        // Turns the record into request headers. Offset 2000 and size 4000 become
        // "bytes=2000-3999", the last byte being size less one, and the stored date goes along as
        // the validator.
        ASSERT_EQ(TRangeInfo_AddRequestHeaders(&resumed.fRangeInfo, &request, TBrowser_ContentClass(&fBrowser), 0),
                  TOVA_E_OK);
        TBK2DLCont* rest = Fetch(&request, &resumed.fRangeInfo, &heard);
        ASSERT_NE(rest, nullptr);
        EXPECT_EQ(heard.fLast, TOVA_BK2DL_EVENT_COMPLETED);
        EXPECT_EQ(server.fRangeAsked, "bytes=2000-3999");
        // The expected date is the plain one in both passes, so the second pass fails if the
        // control byte gets through the record into the request.
        EXPECT_EQ(server.fValidatorAsked, kLastModified);
        const TString header = TContent_HTTPHeader(TBK2DLCont_Content(rest));
        ASSERT_NE(header, tova_vhandle_nil);
        {
            TovaLocked<const char, TString> bytes(header);
            // The answer's header is checked against the range the container was fetched with,
            // while the header's characters are locked.
            EXPECT_EQ(TBK2DLCont_CheckPartial(rest, bytes.get(), TString_Length(header), true), TOVA_E_OK);
        }
        EXPECT_EQ(half + Body(rest), movie) << "the resumed file is the source, byte for byte";
        TBK2DLCont_Delete(rest);
        TRangeRecord_Finalize(&resumed);
    }
}

// A ranged session for the second half of the movie, and what the host heard.
struct Notices {
    int32_t fStarted = 0;
    int32_t fData = 0;
    int32_t fEnded = 0;
    // Starts at 1, so that a check for result 0 cannot pass unless an end notice has really set
    // it.
    int32_t fResult = 1;
    // Starts at -1, which is no offset, so that a missing data notice shows.
    int32_t fLastOffset = -1;
};

// Puts one ranged downloader over the browser and downloader of the base fixture. It is set up
// after them and finalized before them, as it works through both.
class RangeSessionTest : public LoopbackDownloadTest {
protected:
    void SetUp() override
    {
        LoopbackDownloadTest::SetUp();
        ASSERT_EQ(TRangeDownloader_Initialize(&fRanged, &fBrowser, &fDownloader), TOVA_E_OK);
        fMovie = LetterMovie('a', 11);
        // Transfers of any type up to a megabyte.
        ASSERT_TRUE(TContentClass_SetSizeLimit(TBrowser_ContentClass(&fBrowser), 68, 1 << 20));
    }
    void TearDown() override
    {
        // The order matters: the ranged downloader goes first, then commands still queued are
        // taken and tidied while the browser exists, and the base fixture is torn down last.
        TRangeDownloader_Finalize(&fRanged);
        DrainNotices();
        LoopbackDownloadTest::TearDown();
    }
    // Empties the browser's command queue and adds the session's notices to the tally. Commands of
    // other types are dropped, but they are tidied too.
    void DrainNotices()
    {
        TBrowserCommand command;
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command)) {
            if (command.fType == TOVA_RANGESESSION_CMD_STATE) {
                // Kind 0 counts as a start and any other kind as an end, but the result is taken
                // from kind 1 only.
                const auto* notice = static_cast<const TRangeStateNotice*>(command.u.fUser.fData);
                (notice->fKind == 0 ? fNotices.fStarted : fNotices.fEnded) += 1;
                if (notice->fKind == 1)
                    fNotices.fResult = notice->fResult;
            } else if (command.fType == TOVA_RANGESESSION_CMD_DATA) {
                fNotices.fData += 1;
                // Later notices overwrite earlier ones, so the tally keeps the offset of the last
                // data notice alone.
                fNotices.fLastOffset = static_cast<const TRangeDataNotice*>(command.u.fUser.fData)->fOffset;
            }
            // Must come after the notice was read, since the pointer to it is held in the command.
            TBrowserCommand_Tidy(&command);
        }
    }
    // Starts the session for bytes 2000 on and runs it to its end.
    TRangeSession* Run(Server* server)
    {
        const std::string url = server->Url("/movie");
        TRangeStartInfo start;
        TRangeStartInfo_Initialize(&start);
        // The 4000 is the size of the whole object. Without the Range header added next, the
        // session would ask from byte 0.
        EXPECT_EQ(TRangeStartInfo_InitWithURL(7, url.data(), int32_t(url.size()), kLastModified,
                                              int32_t(strlen(kLastModified)), 4000, nullptr, &start),
                  TOVA_E_OK);
        // The header is parsed into the start info instead of being sent as text:
        // "bytes=2000-3999" sets the offset to 2000 and the end to 3999 + 1 = 4000. The numbers 5
        // and 15 are the lengths of the two strings.
        EXPECT_EQ(TRangeDownloader_AddHeader(&fRanged, &start, nullptr, "Range", 5, "bytes=2000-3999", 15), TOVA_E_OK);
        EXPECT_EQ(start.fRangeInfo.fOffset, 2000);
        TRangeSession* session = nullptr;
        EXPECT_EQ(TRangeDownloader_Start(&fRanged, &start, &session), TOVA_E_OK);
        // The start info is let go while the transfer has yet to run, so the session may not lean
        // on it after the start.
        TRangeStartInfo_Finalize(&start);
        RunToItsEnd(session);
        // May be null when the start failed, as the checks above do not stop the function. The
        // caller asserts on it and has to end the session before another can start.
        return session;
    }
    // Drives the transfer until the session has all its bytes (ten seconds at
    // the most), then takes what it posted.
    void RunToItsEnd(TRangeSession* session)
    {
        // Running out of time is not reported here. It shows in the caller's checks, as the
        // session then lacks its end notice or its final state. A null session skips the loop and
        // only drains the queue.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (session && session->fState != TOVA_RANGESESSION_ST_DOWNLOADED &&
               std::chrono::steady_clock::now() < deadline) {
            int32_t count = 0;
            // Two steps per round: the content class moves the network transfer on, then the
            // downloader deals with what came of it.
            TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
            (void)TBK2Downloader_Progress(&fDownloader);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        DrainNotices();
    }

    TRangeDownloader fRanged{};
    std::string fMovie;
    // Adds up over sessions until it is assigned afresh, so a test that runs a second transfer
    // resets it first.
    Notices fNotices;
};

TEST_F(RangeSessionTest, ADescriptorsObjectIsFetchedAndItsEndPosted)
{
    Server server(fMovie);
    Heard heard;
    TBK2DLCont* dd = FetchURL(server.Url("/movie.dd"), &heard);
    ASSERT_NE(dd, nullptr);
    const std::string descriptor = Body(dd);
    TBK2DLCont_Delete(dd);
    std::string uri;
    int32_t size = 0;
    ASSERT_NO_FATAL_FAILURE(ReadDescriptor(descriptor, &uri, &size));

    // The second half, by a ranged session, as a resumption asks for it.
    TRangeStartInfo start;
    TRangeStartInfo_Initialize(&start);
    ASSERT_EQ(TRangeStartInfo_InitWithURL(3, uri.data(), int32_t(uri.size()), kLastModified,
                                          int32_t(strlen(kLastModified)), size, nullptr, &start),
              TOVA_E_OK);
    // The start info begins at offset 0; this moves it to the half without a Range header. With a
    // size of 4000 the request is then "bytes=2000-3999".
    ASSERT_EQ(TRangeInfo_SetOffset(&start.fRangeInfo, size / 2), TOVA_E_OK);
    TRangeSession* session = nullptr;
    ASSERT_EQ(TRangeDownloader_Start(&fRanged, &start, &session), TOVA_E_OK);
    TRangeStartInfo_Finalize(&start);
    RunToItsEnd(session);
    EXPECT_EQ(server.fRangeAsked, "bytes=" + std::to_string(size / 2) + "-" + std::to_string(size - 1));
    EXPECT_EQ(fNotices.fStarted, 1);
    EXPECT_EQ(fNotices.fEnded, 1);
    EXPECT_EQ(fNotices.fResult, 0) << "the end of the transfer is posted with its result";
    TRangeDownloader_End(&fRanged, session);
}

TEST_F(RangeSessionTest, TheRangeAskedForEndsWell)
{
    Server server(fMovie);
    TRangeSession* session = Run(&server);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->fState, TOVA_RANGESESSION_ST_DOWNLOADED);
    EXPECT_EQ(server.fRangeAsked, "bytes=2000-3999");
    EXPECT_EQ(server.fValidatorAsked, kLastModified);
    EXPECT_EQ(fNotices.fStarted, 1);
    EXPECT_EQ(fNotices.fEnded, 1);
    EXPECT_EQ(fNotices.fResult, 0);
    // How many pieces the data comes in depends on the transfer, so only the least number is
    // fixed.
    EXPECT_GE(fNotices.fData, 1);
    // The offset in a data notice is counted from the start of the object and points past the
    // bytes received: 2000 held before plus 2000 fetched gives 4000.
    EXPECT_EQ(fNotices.fLastOffset, 4000);

    // The first session has its bytes but was not ended, so it still occupies the downloader. The
    // start info used here is accepted by its own call, which leaves the occupied place as the
    // reason for the refusal.
    TRangeSession* second = nullptr;
    TRangeStartInfo start;
    TRangeStartInfo_Initialize(&start);
    const std::string url = server.Url("/movie");
    ASSERT_EQ(TRangeStartInfo_InitWithURL(1, url.data(), int32_t(url.size()), "v", 1, 0, nullptr, &start), TOVA_E_OK);
    EXPECT_EQ(TRangeDownloader_Start(&fRanged, &start, &second), TOVA_E_GENERIC) << "one session at a time";
    EXPECT_EQ(fRanged.fSession, session);
    TRangeStartInfo_Finalize(&start);

    TRangeSessionInfo info;
    ASSERT_EQ(TRangeDownloader_SessionInfo(&fRanged, session, &info), TOVA_E_OK);
    // The offset now equals the size, which is how a complete range looks.
    EXPECT_EQ(info.fRangeInfo.fOffset, 4000);
    ASSERT_NE(info.fRangeInfo.fType, tova_vhandle_nil) << "the content's type when the record had none";
    {
        TovaLocked<const char, TString> type(info.fRangeInfo.fType);
        EXPECT_STREQ(type.get(), "video/3gpp");
    }
    TRangeSessionInfo_Finalize(&info);
    // A restart asks again from the offset given, over the session's own request.
    EXPECT_EQ(TRangeDownloader_Restart(&fRanged, session, 4000), TOVA_E_INVAL) << "past the last byte";
    // Cleared before the second run; otherwise the end notice of the first would make the count 2.
    fNotices = Notices{};
    ASSERT_EQ(TRangeDownloader_Restart(&fRanged, session, 3000), TOVA_E_OK);
    EXPECT_EQ(session->fState, TOVA_RANGESESSION_ST_DOWNLOADING);
    RunToItsEnd(session);
    EXPECT_EQ(server.fRangeAsked, "bytes=3000-3999");
    EXPECT_EQ(fNotices.fEnded, 1);
    EXPECT_EQ(fNotices.fResult, 0);
    TRangeDownloader_End(&fRanged, session);
    EXPECT_EQ(fRanged.fSession, nullptr);
}

TEST_F(RangeSessionTest, ASessionEndsOnlyOnceItsTransferHas)
{
    Server server(fMovie);
    const std::string url = server.Url("/movie");
    TRangeStartInfo start;
    TRangeStartInfo_Initialize(&start);
    ASSERT_EQ(TRangeStartInfo_InitWithURL(7, url.data(), int32_t(url.size()), kLastModified,
                                          int32_t(strlen(kLastModified)), 4000, nullptr, &start),
              TOVA_E_OK);
    TRangeSession* session = nullptr;
    ASSERT_EQ(TRangeDownloader_Start(&fRanged, &start, &session), TOVA_E_OK);
    TRangeStartInfo_Finalize(&start);
    EXPECT_EQ(session->fState, TOVA_RANGESESSION_ST_DOWNLOADING);
    TRangeSessionInfo info;
    // Details of a session are given only once its transfer is over, so asking during the download
    // is refused.
    EXPECT_EQ(TRangeDownloader_SessionInfo(&fRanged, session, &info), TOVA_E_INVAL);
    // Has no effect while the transfer runs: the downloader keeps its session, which the next line
    // checks. The same call at the end of the test, after the cancel, does clear it.
    TRangeDownloader_End(&fRanged, session);
    EXPECT_EQ(fRanged.fSession, session) << "a running session is not ended";
    // The glue asks which container an HTTP stream carries.
    const tova_pix node = TTree_FirstChild(&fDownloader.fTree, fDownloader.fContainerRoot);
    ASSERT_NE(node, tova_pix_nil);
    TBK2DLCont* container = TTree_ReadItem<TBK2DLCont*>(&fDownloader.fTree, node);
    const THTTPStream* stream = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The stream exists only after the content's channel has opened one. Progress is called only
    // while none is seen, so the transfer is not moved on between finding the stream and looking
    // up its container.
    while (!stream && std::chrono::steady_clock::now() < deadline) {
        const TContentSpec* spec = TBK2DLCont_ContentSpec(container);
        if (spec && spec->fChannel)
            stream = static_cast<const THTTPChannel*>(spec->fChannel)->fStream;
        int32_t count = 0;
        if (!stream)
            TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
    }
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(TRangeDownloader_FindContainer(&fRanged, stream), container);
    EXPECT_EQ(TRangeDownloader_FindContainer(&fRanged, nullptr), nullptr);
    EXPECT_EQ(TRangeDownloader_Cancel(&fRanged, session), 1);
    // This state means that the transfer is over, not that it succeeded. The result in the end
    // notice tells a stop from a completed download.
    EXPECT_EQ(session->fState, TOVA_RANGESESSION_ST_DOWNLOADED) << "stopping ends the transfer";
    // No run loop follows the cancel here, so the posted end notice has to be taken by hand.
    DrainNotices();
    EXPECT_EQ(fNotices.fEnded, 1);
    EXPECT_EQ(fNotices.fResult, TOVA_RANGESESSION_E_STOPPED);
    TRangeDownloader_End(&fRanged, session);
    EXPECT_EQ(fRanged.fSession, nullptr);
}

TEST_F(RangeSessionTest, AnswersThatAreNotTheContinuationFail)
{
    // What the session then reports holding is where a restart asks from.
    struct Row {
        const char* name;
        // Takes the type from one of the server's modes, so the enumeration need not be named.
        decltype(Server::kRight) mode;
        // The bytes held when the session failed, counted from the start of the object. An answer
        // refused at its header leaves the 2000 asked from; an overlong one is kept up to the
        // size, 4000; one cut halfway through its 2000 bytes gives 2000 + 1000 = 3000.
        int32_t result, held;
    } rows[] = {{"another first byte", Server::kWrongFirstByte, TOVA_RANGESESSION_E_RANGE, 2000},
                {"the whole entity", Server::kWhole, TOVA_RANGESESSION_E_STATUS, 2000},
                {"bytes past the entity's end", Server::kOverlong, TOVA_RANGESESSION_E_RANGE, 4000},
                {"an entity grown since", Server::kOtherTotal, TOVA_RANGESESSION_E_RANGE, 2000},
                {"a part cut off halfway", Server::kCutShort, TOVA_RANGESESSION_E_FAILED, 3000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fNotices = Notices{};
        Server server(fMovie);
        server.fRangeMode = row.mode;
        TRangeSession* session = Run(&server);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->fResult, row.result);
        EXPECT_EQ(fNotices.fResult, row.result);
        TRangeSessionInfo info;
        // Succeeds only for a session that is no longer downloading, so it also shows that the
        // failure ended the transfer before the time ran out.
        ASSERT_EQ(TRangeDownloader_SessionInfo(&fRanged, session, &info), TOVA_E_OK);
        EXPECT_EQ(info.fRangeInfo.fOffset, row.held);
        EXPECT_EQ(info.fRangeInfo.fSize, 4000) << "the size asked for stays";
        TRangeSessionInfo_Finalize(&info);
        // Without this the next row could not start its session, as the downloader holds one at a
        // time.
        TRangeDownloader_End(&fRanged, session);
    }
}

TEST_F(RangeSessionTest, HeadersTheCallerAddsSetTheRange)
{
    struct Row {
        const char* name;
        const char* value;
        // The size is the end of the range, last byte plus one, and not its length:
        // "bytes=200-299" gives offset 200 and size 300. That is why a last byte of 2147483647 is
        // refused, since one more does not fit an int32_t.
        int32_t offset, size;
        // Set apart from the range itself: "bytes=7-" is noted as a Range request although offset
        // and size stay at 0 and 4000, while an unknown unit, "bytes=*" or a name in lower case
        // sets no flag.
        uint32_t flags;
    } rows[] = {
        {"Range", "bytes=200-299", 200, 300, TOVA_RANGEINFO_REQUEST_RANGE},
        {"Range:", "BYTES=5-9", 5, 10, TOVA_RANGEINFO_REQUEST_RANGE},
        {"Range", "bytes=*", 0, 4000, 0},
        {"Range", "items=1-2", 0, 4000, 0},
        {"Range", "bytes=7-", 0, 4000, TOVA_RANGEINFO_REQUEST_RANGE},
        {"range", "bytes=1-2", 0, 4000, 0},
        // Numbers the range cannot hold, and a last byte before the first,
        // leave the range as it was.
        {"Range", "bytes=0-99999999999", 0, 4000, TOVA_RANGEINFO_REQUEST_RANGE},
        {"Range", "bytes=0-2147483647", 0, 4000, TOVA_RANGEINFO_REQUEST_RANGE},
        {"Range", "bytes=99999999999-5", 0, 4000, TOVA_RANGEINFO_REQUEST_RANGE},
        {"Range", "bytes=300-299", 0, 4000, TOVA_RANGEINFO_REQUEST_RANGE},
        {"Range", "bytes=300-300", 300, 301, TOVA_RANGEINFO_REQUEST_RANGE},
        {"If-Unmodified-Since", "Tue, 02 Jun 2009 10:00:00 GMT", 0, 4000, TOVA_RANGEINFO_REQUEST_VALIDATOR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + row.value);
        TRangeStartInfo start;
        TRangeStartInfo_Initialize(&start);
        // Gives every row the same ground, offset 0, size 4000 and validator "v", against which an
        // ignored header can be told from one that took effect.
        ASSERT_EQ(TRangeStartInfo_InitWithURL(1, "http://h/a", 10, "v", 1, 4000, nullptr, &start), TOVA_E_OK);
        EXPECT_EQ(TRangeDownloader_AddHeader(&fRanged, &start, nullptr, row.name, int32_t(strlen(row.name)), row.value,
                                             int32_t(strlen(row.value))),
                  TOVA_E_OK);
        EXPECT_EQ(start.fRangeInfo.fOffset, row.offset);
        EXPECT_EQ(start.fRangeInfo.fSize, row.size);
        EXPECT_EQ(start.fRequestFlags, TOVA_RANGEINFO_REQUEST_INITIALIZED | row.flags);
        {
            TovaLocked<const char, TString> validator(start.fRangeInfo.fIfUnmodifiedSince);
            // Only the If-Unmodified-Since row replaces the validator; a Range header must leave
            // "v" alone.
            EXPECT_EQ(std::string(validator.get(), size_t(TString_Length(start.fRangeInfo.fIfUnmodifiedSince))),
                      row.flags == TOVA_RANGEINFO_REQUEST_VALIDATOR ? row.value : "v");
        }
        TRangeStartInfo_Finalize(&start);
    }
    EXPECT_EQ(TRangeDownloader_AddHeader(&fRanged, nullptr, nullptr, "Range", 5, "bytes=1-2", 9), TOVA_E_INVAL);
}

// A helper application's stream of a 3GPP file: whether it is to be fetched by ranges.
TEST_F(RangeSessionTest, TheDownloadDecisionForAHelperStream)
{
    struct Row {
        const char* name;
        int32_t size;  // 0: no length announced
        const char* type;
        bool refuse;
        // The answer expected at the helper's start: 3 where the whole is small enough or already
        // there, 0 for ranges, 2 past the type's limit, 1 for 3GPP of unknown length, -1 for no
        // download. The edges are inclusive: 512000 gives 3 and 512001 gives 0; 700000 gives 0 and
        // 700001 gives 2.
        int32_t decision;
    } rows[] = {{"small enough to fetch whole", 400000, "video/3gpp", false, 3},
                {"the largest 3GPP fetched whole", 512000, "video/3gpp", false, 3},
                {"the smallest fetched by ranges", 512001, "video/3gpp", false, 0},
                {"a game already received", 1000, "application/x-jam", false, 3},
                {"large, ranges allowed", 600000, "video/3gpp", false, 0},
                {"large, ranges refused", 600000, "video/3gpp", true, -1},
                {"at the type's limit", 700000, "video/3gpp", false, 0},
                {"past the type's limit", 700001, "video/3gpp", false, 2},
                {"3GPP of unknown length", 0, "audio/3gpp", false, 1},
                {"music of unknown length", 0, "application/x-tvx-fullmusic", false, -1},
                {"music of known length", 600000, "application/x-tvx-fullmusic", false, 0},
                {"a game, whatever its length", 0, "application/x-jam", false, 0},
                {"any other of unknown length", 0, "text/plain", false, -1}};
    // Replaces the megabyte allowed in SetUp, so that the rows of 700000 and 700001 bytes fall on
    // the two sides of the limit.
    ASSERT_TRUE(TContentClass_SetSizeLimit(TBrowser_ContentClass(&fBrowser), 68, 700000));
    // The operator's own types, as its start-up registers them.
    for (const char* type : {"application/x-tvx-fullmusic", "application/x-jam"})
        ASSERT_GE(MIMEInfo_RegisterX(&fBrowser.fMIMEInfo, type, "", -1, 0, false), 0);
    THelperEntry entry{};
    entry.fSize = sizeof entry;
    entry.fMIMEType = 68;
    // The helper does nothing; an entry is needed only so that a stream can be opened on it.
    entry.fExecuteProc = [](THelperEntry*, THelperApp*, tova_pix) { return int32_t(0); };
    ASSERT_TRUE(THelperApp_Register(&fBrowser.fHelperApp, &entry));
    const tova_pix registered = THelperApp_LastEntry(&fBrowser.fHelperApp);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Server server(fMovie);
        server.fRefuseRanges = row.refuse;
        // The path tells the server what to announce: "/hold/600000/video/3gpp" is a length of
        // 600000 and that type. It sends the first 1000 bytes and holds the rest.
        const std::string url = server.Url("/hold/" + std::to_string(row.size) + "/" + row.type);
        TContent* content = OpenContent(url);
        ASSERT_NE(content, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (TContent_CurrentLength(content) < 1000 && std::chrono::steady_clock::now() < deadline) {
            int32_t count = 0;
            TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Exactly 1000 bytes must be there: the game of 1000 bytes counts as received because of
        // it, and the start info below takes it as its offset.
        ASSERT_EQ(TContent_CurrentLength(content), 1000);
        const tova_pix stream = THelperApp_NewStream(&fBrowser.fHelperApp, registered, content);
        ASSERT_NE(stream, tova_pix_nil);
        TBrowserCommand command;
        TBrowserCommand_Initialize(&command);
        command.fType = TOVA_BROWSER_CMD_HELPERSTART;
        command.fHelperStream = int32_t(stream);
        EXPECT_EQ(TRangeDownloader_CheckDownload(&command, &fBrowser.fHelperApp), row.decision);
        // At the end of a stream neither size nor type matters any more: the music of unknown
        // length, -1 at the start, gives 0 here, and only the rows whose server refuses ranges
        // give -1.
        command.fType = TOVA_BROWSER_CMD_HELPERDONE;
        EXPECT_EQ(TRangeDownloader_CheckDownload(&command, &fBrowser.fHelperApp), row.refuse ? -1 : 0)
            << "only the header test for a finished one";
        // A command that is neither a helper's start nor its end is turned down, whatever the
        // stream.
        command.fType = 21;
        EXPECT_EQ(TRangeDownloader_CheckDownload(&command, &fBrowser.fHelperApp), -1);
        // True for one row only, the large 3GPP file with ranges allowed; the music of the same
        // size differs in type.
        if (row.size == 600000 && !row.refuse && row.decision == 0 && std::string(row.type) == "video/3gpp") {
            TRangeStartInfo start;
            TRangeStartInfo_Initialize(&start);
            // The type was changed twice above and has to be a helper's start again.
            command.fType = TOVA_BROWSER_CMD_HELPERSTART;
            ASSERT_EQ(TRangeStartInfo_InitFromHelperApp(&fBrowser, &command, nullptr, nullptr, &start), TOVA_E_OK);
            // The ranged session goes on after the bytes the helper's stream already has: 1000
            // received of 600000 announced.
            EXPECT_EQ(start.fRangeInfo.fOffset, 1000);
            EXPECT_EQ(start.fRangeInfo.fSize, 600000);
            {
                TovaLocked<const char, TString> type(start.fRangeInfo.fType);
                EXPECT_STREQ(type.get(), "video/3gpp");
            }
            TRangeStartInfo_Finalize(&start);
        }
        // The stream was made on the content, so it is deleted before it.
        THelperApp_DeleteStream(&fBrowser.fHelperApp, stream);
        TContent_Delete(content);
    }
}

TEST(RangeStartInfo, AValidatorIsRequired)
{
    TRangeStartInfo start;
    TRangeStartInfo_Initialize(&start);
    EXPECT_EQ(TRangeStartInfo_InitWithURL(0, "http://h/a", 10, "", 0, 0, nullptr, &start), TOVA_E_INVAL);
    EXPECT_EQ(TRangeStartInfo_InitWithURL(0, "", 0, "v", 1, 0, nullptr, &start), TOVA_E_INVAL);
    TRangeInfo range{};
    range.fOffset = 100;
    // The size is the end of the range, so it has to lie past the offset: 100 at offset 100 leaves
    // no byte, 101 leaves one.
    EXPECT_EQ(TRangeStartInfo_SetSize(nullptr, &range, 100), TOVA_E_INVAL);
    EXPECT_EQ(TRangeStartInfo_SetSize(nullptr, &range, 101), TOVA_E_OK);
}


// A proxy's answer to a tunnel request, and the URLs the operator's requests take.
TEST(OperatorHTTPTest, TunnelAnswersAndURLs)
{
    // An answer passes with status 200, the words "Connection Established" in upper or lower case,
    // and a Date line that can be read. A second space before the status does no harm, but "200
    // OK" is not enough.
    const struct {
        const char* fText;
        int32_t fResult;
    } answers[] = {
        {"HTTP/1.0 200 Connection Established\r\nDate: Tue, 02 Jun 2009 12:00:00 GMT\r\n\r\n", 1},
        {"HTTP/1.1  200 connection established\r\nDate: Tue, 02 Jun 2009 12:00:00 GMT\r\n\r\n", 1},
        {"HTTP/1.0 407 Proxy Authentication Required\r\nDate: Tue, 02 Jun 2009 12:00:00 GMT\r\n\r\n", 0},
        {"HTTP/1.0 200 OK\r\nDate: Tue, 02 Jun 2009 12:00:00 GMT\r\n\r\n", 0},
        {"HTTP/1.0 200 The tunnel is open as asked\r\nDate: Tue, 02 Jun 2009 12:00:00 GMT\r\n\r\n", 0},
        {"HTTP/1.0 200 Connection Established\r\n\r\n", 0},                  // no date
        {"HTTP/1.0 200 Connection Established", 0},                            // no line after it
        {"HTTP/1.0 200 Connection Established\r\nDate: whenever\r\n\r\n", 0},  // not a date
    };
    for (const auto& row : answers) {
        TTime time{};
        EXPECT_EQ(TBrekHTTP_ParseConnectAnswer(row.fText, int32_t(strlen(row.fText)), &time), row.fResult)
            << row.fText;
        // The time is looked at only for accepted answers; hour 12 shows that it was read from the
        // Date line.
        if (row.fResult) {
            TDate date{};
            tova_time_utcdate(&time, &date);
            EXPECT_EQ(date.hour, 12);
        }
    }
    // Accepted are http, https and file, in either case and after leading spaces. The scheme must
    // match in full, so "httpx" fails, yet nothing need follow the colon.
    const struct {
        const char* fText;
        int32_t fResult;
    } urls[] = {{"http://a/b", 1}, {"  HTTPS://a/b", 1}, {"file:///x", 1}, {"http:", 1}, {"ftp://a/b", 0}, {"httpx://a", 0}, {"", 0}};
    for (const auto& row : urls) {
        TURLStringParts parts{};
        EXPECT_EQ(TBrekHTTP_ParseURL(row.fText, int32_t(strlen(row.fText)), &parts), row.fResult) << row.fText;
    }
    TURLStringParts parts{};
    ASSERT_EQ(TBrekHTTP_ParseURL(" http://host:8/p?q", 18, &parts), 1);
    // The host part is "host" alone, without the port that follows it.
    EXPECT_EQ(parts.fPart[TOVA_URLPART_HOST].fLength, 4);
}

// The length a content's HTTP stream counted (the announced one while it
// loads), its time-outs held and its connection ended.
TEST_F(LoopbackDownloadTest, TheEntityLengthIsTheOneTheStreamCounted)
{
    // A length of 0 in the path makes the server announce none, which has to come back as -1 and
    // not as 0.
    for (const auto& [path, length] : {std::pair<std::string, int32_t>{"/hold/5000/text/plain", 5000},
                                       std::pair<std::string, int32_t>{"/hold/0/text/plain", -1}}) {
        SCOPED_TRACE(path);
        // A server of its own each: a held answer keeps its server busy.
        Server server("");
        TContent* content = OpenContent(server.Url(path));
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(TBrekHTTP_EntityLength(content), -1) << "nothing counted before the answer";
        for (int i = 0; i < 5000 && TContent_CurrentLength(content) < 1000; ++i) {
            int32_t count = 0;
            TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(TContent_CurrentLength(content), 1000) << "the first kilobyte came";
        // With 5000 announced and about 1000 received the answer is 5000, so the bytes that have
        // arrived are not what is reported.
        EXPECT_EQ(TBrekHTTP_EntityLength(content), length);
        // A dialog holds the stream's time-outs; the stream can end its connection after this answer.
        const THTTPChannel* channel = static_cast<const THTTPChannel*>(content->fContentSpec->fChannel);
        ASSERT_NE(channel->fStream, nullptr);
        THTTPStream* stream = channel->fStream;
        THTTPStreamPool* pool = &stream->fClass->fPool;
        // The index of the stream's connection in the pool. It is negative without one, hence the
        // check before it is used on fEntries.
        const int32_t desc = stream->fDesc;
        ASSERT_GE(desc, 0);
        TBrekHTTP_SuspendContentTimer(content, 1);
        EXPECT_EQ(pool->fEntries[desc].fTimer.fSuspended, 1);
        TBrekHTTP_SuspendContentTimer(content, 0);
        EXPECT_EQ(pool->fEntries[desc].fTimer.fSuspended, 0);
        // Keep-alive is switched on by hand, whatever the server offered, so that the call below
        // has something to clear. It must clear the mark in two places, in the pool's entry and in
        // the stream's own flags.
        THTTPStreamPool_SetKeepAlive(pool, desc, tova_true, 5000, 10);
        ASSERT_TRUE(THTTPStreamPool_StreamHasFlags(pool, desc, TOVA_HTTP_TCPSTREAM_KEEPALIVE));
        TBrekHTTP_EndKeepAlive(stream);
        EXPECT_FALSE(THTTPStreamPool_StreamHasFlags(pool, desc, TOVA_HTTP_TCPSTREAM_KEEPALIVE));
        EXPECT_FALSE(stream->fFlags & TOVA_HTTP_STREAM_KEEPALIVE);
        TContent_Delete(content);
    }
    EXPECT_EQ(TBrekHTTP_EntityLength(nullptr), -1);
}

// The client chains as the certificate viewer classes them: by the chain's
// bits, then by its own first certificate and its issuers.
class OperatorCertTest : public TovaTankTest {};

TEST_F(OperatorCertTest, ClientChainsAreClassedByTheirVerification)
{
    // The same bytes serve for every certificate, so the classes can differ only by the bits given
    // along with them.
    const uint8_t der[] = {0x30, 0x03, 0x02, 0x01, 0x01};
    const struct {
        uint32_t fResults;
        // Issuers are walked from the last down to the second. With chain bits 0x4, {0x4, 0, 0x4}
        // finds the bit at the last and gives 4; {0x4, 0, 0} has it only on the client's own,
        // which the walk leaves out, and gives 3.
        std::vector<uint32_t> fCerts;  // each certificate's own bits, the client's first
        int32_t fStatus;
    } rows[] = {
        {0x1, {0}, 6},                              // a bit of its own
        {0x10000000, {0x10000000, 0}, 1},           // its own certificate is a root
        {0x10000000 | 0x8, {0, 0}, 4},              // expired
        {0x10000000, {0, 0}, 2},                    // a root, no path
        {0, {0}, 0},
        {0x4, {0x4, 0, 0x4}, 4},                    // an issuer, walked from the last
        {0x4, {0x4, 0, 0}, 3},                      // the first is never looked at
        {0x4, {0, 0x4}, 4},                         // the second is the last one looked at
    };
    TClientCertList* list = ClientCertList_New();
    ASSERT_NE(list, nullptr);
    for (const auto& row : rows) {
        TCertList* chain = CertList_New(0);
        ASSERT_NE(chain, nullptr);
        for (const uint32_t bits : row.fCerts)
            ASSERT_EQ(TCertList_AddDER(chain, der, int32_t(sizeof der), bits), TOVA_E_OK);
        // The chains go in by row order, so a row's number is also its index in the list.
        // Afterwards the test deletes only the list.
        ASSERT_EQ(TClientCertList_Add(list, row.fResults, chain), TOVA_E_OK);
    }
    for (int32_t i = 0; i < int32_t(std::size(rows)); ++i)
        EXPECT_EQ(TBrekHTTP_ClientCertStatus(list, i), rows[i].fStatus) << i;
    // The index one past the last chain and -1 are both refused, and that answer is kept apart
    // from the statuses 0 to 6.
    EXPECT_EQ(TBrekHTTP_ClientCertStatus(list, int32_t(std::size(rows))), TOVA_E_INVAL);
    EXPECT_EQ(TBrekHTTP_ClientCertStatus(list, -1), TOVA_E_INVAL);
    TClientCertList_Delete(list);
}

// The two header profiles of the operator's HTTP class.
TEST_F(LoopbackDownloadTest, TheOperatorProfilesSetTheHeadersThatGoOutAndAreRead)
{
    HTTPStreamClass* klass = &fBrowser.fHTTPChannel->fStreamClass;
    TBrekHTTP_InstallProfile(klass);
    EXPECT_EQ(klass->fTimeout[0], 60000);
    EXPECT_EQ(klass->fTimeout[1], 120000);
    EXPECT_EQ(klass->fTimeout[2], 120000);
    EXPECT_TRUE(!klass->fDefaultHeaders || TString_Length(klass->fDefaultHeaders) == 0);
    // The header ids that go out and are read, under the first profile and
    // the second (Accept-Encoding out; Content-Encoding read, Expires not).
    const std::set<int32_t> sent[2] = {{15, 18, 20, 21, 23, 26, 27, 29, 30, 47, 51},
                                       {13, 15, 18, 20, 21, 23, 26, 27, 29, 30, 47, 51}};
    // Between the profiles the sent set gains 13, and the read set gains 44 and loses 52.
    const std::set<int32_t> read[2] = {{0, 1, 2, 3, 5, 31, 33, 34, 39, 40, 45, 47, 50, 51, 52, 53},
                                       {0, 1, 2, 3, 5, 31, 33, 34, 39, 40, 44, 45, 47, 50, 51, 53}};
    for (int32_t profile = 0; profile < 2; ++profile) {
        // The second profile is installed over the first, on the same class, so it has to clear
        // bits as well as set them.
        if (profile == 1)
            TBrekHTTP_InstallProfileEx(klass);
        // Goes through the ids in neither set as well, so a header let through by mistake fails
        // just as a missing one does.
        for (int32_t id = 0; id <= 53; ++id) {
            EXPECT_EQ(HTTPStream_MaskAdmits(klass->fRequestHeaderMask, id), sent[profile].count(id) == 1)
                << profile << " " << id;
            EXPECT_EQ(HTTPStream_MaskAdmits(klass->fResponseHeaderMask, id), read[profile].count(id) == 1)
                << profile << " " << id;
        }
    }
}

// Once a page's pictures are fetched too, all of them together must stay
}  // namespace
