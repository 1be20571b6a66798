// Paid downloads from a server on the loopback: the values echoed, answers
// checked, contents resumed by range, a page's pictures collected by a
// download window and fetched, and the limits of a download.
#include "package/brek/tests/bk2download_loopback_support.h"

#include "package/brek/brek_multicontent.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_historymove.h"

namespace {

using namespace bk2loopback;

// Runs a charged download through its first step and its last, with the last answer lacking a
// result. The path used here for the last step is harmless as a first step, as the uncharged
// session's test further down shows.
TEST_F(PaidDownloadTest, TheLastStepEchoesTheValuesAndAnEndWithoutAResultIsRefused)
{
    Server server("");
    TPPVSession* session = Start(server.Url("/paid/ok"), true);
    ASSERT_EQ(fStarted, TOVA_E_OK);
    ASSERT_NE(session, nullptr);
    // A second start while the first session is open gives no session, and the line after next
    // checks that the downloader still points at the first one.
    EXPECT_EQ(Start(server.Url("/paid/ok"), true), nullptr);
    EXPECT_EQ(fStarted, TOVA_E_GENERIC) << "one session at a time";
    EXPECT_EQ(fPaid.fSession, session);

    // The first step ends at DOWNLOADED, not at DONE: the session then rests until the host
    // continues, resumes, restarts or ends it.
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    EXPECT_NE(server.fPaidHead.find("\r\nX-ETRESULT: OK\r\n"), std::string::npos);
    EXPECT_TRUE(TPPVDownloader_IsCharged(nullptr, session));

    // The host confirms the last step; the answer lacks its result.
    const std::string next = server.Url("/paid/bare");
    // The test makes this string and deletes it itself as soon as Continue has returned, so the
    // request is good for that one call only.
    TPPVNextRequest request{FixedString_NewSS(next.data(), int32_t(next.size())), true};
    ASSERT_EQ(TPPVDownloader_Continue(&fPaid, session, &request), TOVA_E_OK);
    TFixedString_Delete(request.fURL);
    RunUntil(session, TOVA_PPVSESSION_ST_DONE);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DONE);
    // The head held by the server is now that of the last step's request, which carries ER where
    // the first request carried OK.
    EXPECT_NE(server.fPaidHead.find("\r\nX-ETRESULT: ER\r\n"), std::string::npos);
    EXPECT_NE(server.fPaidHead.find("\r\nX-ETCID: 12\r\n"), std::string::npos);
    // Kinds and results are recorded side by side, so index 1 below is the result told with kind
    // 1, the end of the first step, and index 3 the one told with kind 7, the end of the last
    // step.
    EXPECT_EQ(fKinds, (std::vector<int32_t>{0, 1, 6, 7}));
    ASSERT_EQ(fResults.size(), 4u);
    EXPECT_EQ(fResults[1], TOVA_E_OK);
    EXPECT_EQ(fResults[3], TOVA_PPV_E_CHARGE);
    // The result told to the host and the one kept in the session must agree, since the session is
    // what the host can still ask after the notice.
    EXPECT_EQ(session->fFinalResult, TOVA_PPV_E_CHARGE);
    // Ending the session empties the downloader's single place, without which no other session
    // could start.
    TPPVDownloader_EndSession(&fPaid, session);
    EXPECT_EQ(fPaid.fSession, nullptr);
}

// A paid download that ended well is handed to the host as one user content.
TEST_F(PaidDownloadTest, AFinishedDownloadBecomesAUserContentWithItsParameters)
{
    // The class must be initialized over the browser's content class and item tree before the
    // downloader is given it, and must outlive the user content made from it.
    TBK2MultiContentClass contents{};
    TBK2MultiContentClass_Initialize(&contents, TBrowser_ContentClass(&fBrowser), TBrowser_ItemTree(&fBrowser),
                                     &fBrowser.fMultiContentChannel);
    Server server("");
    TPPVSession* session = Start(server.Url("/paid/ok"), true);
    ASSERT_NE(session, nullptr);
    // Two rows of parameters are made, each with a name, a value and a type. Row 0 gets a name and
    // a value, row 1 only a type, so that both filled and empty places are read back below.
    ASSERT_EQ(TObjectParamLists_Make(&session->fParams, 2), TOVA_E_OK);
    session->fParams.fNames[0] = String_NewCS("movie");
    session->fParams.fValues[0] = String_NewCS("clip.3gp");
    session->fParams.fTypes[1] = String_NewCS("ref");
    TBK2MultiContent* made = nullptr;
    // MakeUserContent has two conditions, tried one at a time: here the class is missing, and
    // further down the class is set but the session has only reached DOWNLOADED.
    EXPECT_EQ(TPPVDownloader_MakeUserContent(&fPaid, session, &made), TOVA_E_INVAL) << "no class";
    TPPVDownloader_SetUserContentClass(&fPaid, &contents);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    EXPECT_EQ(TPPVDownloader_MakeUserContent(&fPaid, session, &made), TOVA_E_INVAL) << "not done yet";
    const std::string next = server.Url("/paid/ok2");
    TPPVNextRequest request{FixedString_NewSS(next.data(), int32_t(next.size())), true};
    ASSERT_EQ(TPPVDownloader_Continue(&fPaid, session, &request), TOVA_E_OK);
    TFixedString_Delete(request.fURL);
    RunUntil(session, TOVA_PPVSESSION_ST_DONE);
    ASSERT_EQ(session->fFinalResult, TOVA_E_OK);
    // The first step and the last step each leave one content, so a session that went through both
    // holds two.
    ASSERT_EQ(TPPVDownloader_NumOfContents(&fPaid, session), 2);
    ASSERT_EQ(TPPVDownloader_MakeUserContent(&fPaid, session, &made), TOVA_E_OK);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(TBK2MultiContent_Kind(made), kBK2MultiContent_Params);
    EXPECT_EQ(TUserContent_ListLength(&made->fBase), 2);
    // The last argument picks the column: 0 the name, 1 the value, 2 the type. A place that was
    // never filled reads as null, not as an empty string.
    EXPECT_STREQ(TBK2MultiContent_ParamText(made, 0, 0), "movie");
    EXPECT_STREQ(TBK2MultiContent_ParamText(made, 0, 1), "clip.3gp");
    EXPECT_EQ(TBK2MultiContent_ParamText(made, 0, 2), nullptr);
    EXPECT_EQ(TBK2MultiContent_ParamText(made, 1, 0), nullptr);
    EXPECT_STREQ(TBK2MultiContent_ParamText(made, 1, 2), "ref");
    // The session is ended on purpose before the remaining checks, so that they read only what the
    // user content itself holds.
    TPPVDownloader_EndSession(&fPaid, session);
    // The user content holds its contents and its copy past the session.
    EXPECT_STREQ(TBK2MultiContent_ParamText(made, 0, 1), "clip.3gp");
    for (const int32_t n : {0, 1}) {
        // Items are numbered in the order of the steps: item 0 is the content of /paid/ok and item
        // 1 that of /paid/ok2.
        TContentSpec* spec = TMultiContent_ItemSpec(&made->fBase.fBase, TMultiContent_NthItem(&made->fBase.fBase, n));
        ASSERT_NE(spec, nullptr);
        const std::string url = server.Url(n == 0 ? "/paid/ok" : "/paid/ok2");
        // A spec may have no fURL, in which case the URL first asked for stands in fInitialURL, so
        // the check takes whichever is there.
        EXPECT_TRUE(TFixedString_IsEqualSS(spec->fURL ? spec->fURL : spec->fInitialURL, url.data(),
                                           int32_t(url.size())))
            << "in order";
    }
    // The user content goes before the class it was made from.
    TBK2MultiContent_Close(made);
    TBK2MultiContentClass_Finalize(&contents);
}

// Here the first answer is the one without a result. That is no failure of the download, which
// still ends with TOVA_E_OK, but it leaves nothing for a last step to confirm.
TEST_F(PaidDownloadTest, AnAnswerWithoutAResultMarksTheSessionUncharged)
{
    Server server("");
    TPPVSession* session = Start(server.Url("/paid/bare"), true);
    ASSERT_NE(session, nullptr);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    EXPECT_FALSE(TPPVDownloader_IsCharged(nullptr, session));
    EXPECT_EQ(fResults.back(), TOVA_E_OK);
    // Nothing more is charged: the host's confirmation ends the session at once.
    const std::string next = server.Url("/paid/ok");
    // The head of the first request is still stored, so it is cleared first. Otherwise the check
    // for an empty head below could not tell a silent end from a second request.
    server.fPaidHead.clear();
    TPPVNextRequest request{FixedString_NewSS(next.data(), int32_t(next.size())), true};
    ASSERT_EQ(TPPVDownloader_Continue(&fPaid, session, &request), TOVA_E_OK);
    TFixedString_Delete(request.fURL);
    // There is no transfer to wait for, so the notices already posted are drained and the state is
    // expected to be DONE straight away.
    Drain();
    EXPECT_EQ(session->fState, TOVA_PPVSESSION_ST_DONE);
    // The host sees the same four kinds as after a real last step, so the kinds alone do not tell
    // it whether a request was sent.
    EXPECT_EQ(fKinds, (std::vector<int32_t>{0, 1, 6, 7}));
    EXPECT_TRUE(server.fPaidHead.empty()) << "nothing is sent";
    // No final answer was had: nothing is handed to the host.
    TBK2MultiContentClass contents{};
    TBK2MultiContentClass_Initialize(&contents, TBrowser_ContentClass(&fBrowser), TBrowser_ItemTree(&fBrowser),
                                     &fBrowser.fMultiContentChannel);
    TPPVDownloader_SetUserContentClass(&fPaid, &contents);
    TBK2MultiContent* made = nullptr;
    // The class is set and the state is DONE, and still nothing is made: being done is not enough
    // without a final answer.
    EXPECT_EQ(TPPVDownloader_MakeUserContent(&fPaid, session, &made), TOVA_E_INVAL);
    EXPECT_EQ(made, nullptr);
    TBK2MultiContentClass_Finalize(&contents);
    TPPVDownloader_EndSession(&fPaid, session);
}

// Reaches the case where the session has something to tell the host but no memory to post it with.
// The downloader holds a reserve for this, which is spent on a stop command and built up again
// when the session ends.
TEST_F(PaidDownloadTest, ANoticeThatCannotBePostedStillReachesTheHostAsAStop)
{
    Server server("");
    TPPVSession* session = Start(server.Url("/paid/bare"), false);
    ASSERT_NE(session, nullptr);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    const std::string next = server.Url("/paid/ok");
    TPPVNextRequest request{FixedString_NewSS(next.data(), int32_t(next.size())), false};
    // Failing allocations are switched on for Continue alone. The URL string is made before and
    // the switch is turned off right after, so neither the setup nor the later checks are hit.
    TovaFailAllocationAt(1);
    // Continue itself still reports success: the trouble shows in the session's state and in the
    // command queue, not in the returned value.
    ASSERT_EQ(TPPVDownloader_Continue(&fPaid, session, &request), TOVA_E_OK);
    TovaFailAllocationAt(0);
    TFixedString_Delete(request.fURL);
    EXPECT_EQ(session->fState, TOVA_PPVSESSION_ST_NOTIFYFAILED);
    // The reserve has been given up to get the stop through, so until the session ends there is
    // none for a second failure.
    EXPECT_EQ(fPaid.fReservedMemory, nullptr);
    // NOTIFYFAILED does not count as a resting state, so both ways of preparing a resumption are
    // turned down.
    EXPECT_EQ(TPPVDownloader_Resume(&fPaid, session, 0, false), TOVA_E_INVAL) << "not at rest";
    EXPECT_EQ(TPPVDownloader_SetRangeStart(&fPaid, session, 10), TOVA_E_INVAL);
    std::vector<int32_t> types;
    // Takes every waiting command out of the browser's queue but keeps only the two kinds of
    // interest, so that unrelated commands do not disturb the comparison. Each command taken is
    // tidied here, whatever its kind.
    for (TBrowserCommand command; TBrowser_CommandTake(&fBrowser, nullptr, &command);) {
        if (command.fType == TOVA_PPV_CMD_STOP || command.fType == TOVA_PPV_CMD_NOTIFY)
            types.push_back(command.fType);
        TBrowserCommand_Tidy(&command);
    }
    EXPECT_EQ(types, std::vector<int32_t>{TOVA_PPV_CMD_STOP}) << "the stop alone, no later notice";
    TPPVDownloader_EndSession(&fPaid, session);
    EXPECT_EQ(fPaid.fSession, nullptr);
    EXPECT_NE(fPaid.fReservedMemory, nullptr) << "the reserve is made again";
}

// Asks for the same status twice, once as the first step and once as the last, and compares the
// result of each. Only 200 passes, so neither another success code such as 201 nor a part such as
// 206 counts as the content.
TEST_F(PaidDownloadTest, APlainContentIsAcceptedOnlyWithItsOwnStatus)
{
    // The two columns differ in one row: 503 is an ordinary wrong status in the first step but
    // tells of an unavailable server in the last.
    const struct {
        int32_t fStatus;
        int32_t fDownloaded;  // the result of the first step
        int32_t fDone;        // of the last step over the same status
    } rows[] = {
        {200, TOVA_E_OK, TOVA_E_OK},
        {201, TOVA_PPV_E_STATUS, TOVA_PPV_E_STATUS},
        {206, TOVA_PPV_E_STATUS, TOVA_PPV_E_STATUS},
        {304, TOVA_PPV_E_STATUS, TOVA_PPV_E_STATUS},  // no copy was validated
        {404, TOVA_PPV_E_STATUS, TOVA_PPV_E_STATUS},
        {503, TOVA_PPV_E_STATUS, TOVA_PPV_E_UNAVAILABLE},
    };
    Server server("");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fStatus);
        // The results are read with back(), so an entry left from the row before could pass for
        // this row's.
        fResults.clear();
        const std::string url = server.Url("/status/" + std::to_string(row.fStatus));
        TPPVSession* session = Start(url, true);
        ASSERT_NE(session, nullptr);
        RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
        // A refused status does not stop the session short: it reaches DOWNLOADED like a good one
        // and can be continued, with the refusal only in the result.
        ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
        EXPECT_EQ(fResults.back(), row.fDownloaded);
        TPPVNextRequest request{FixedString_NewSS(url.data(), int32_t(url.size())), true};
        ASSERT_EQ(TPPVDownloader_Continue(&fPaid, session, &request), TOVA_E_OK);
        TFixedString_Delete(request.fURL);
        RunUntil(session, TOVA_PPVSESSION_ST_DONE);
        ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DONE);
        EXPECT_EQ(fResults.back(), row.fDone);
        TPPVDownloader_EndSession(&fPaid, session);
        // Fatal on purpose, since a session left open would make the next row's start fail for a
        // reason of its own.
        ASSERT_EQ(fPaid.fSession, nullptr);
    }
}

TEST_F(PaidDownloadTest, AServerThatRefusesRangesIsNeverResumed)
{
    // The check gives 0 where nothing stands against a range, -1 where the server refuses ranges,
    // and 3 for the 4000 byte video under the same refusal. The type decides between the last two:
    // text/plain of equal size gives -1.
    const struct {
        const char* fPath;
        bool fRefuse;
        int32_t fCheck;
    } rows[] = {
        {"/hold/4000/video/3gpp", true, 3},  // small enough to fetch again whole
        {"/hold/4000/text/plain", false, 0},
        {"/hold/4000/text/plain", true, -1},
        {"/status/200", false, 0},
        {"/status/200", true, -1},  // even when complete
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.fPath) + (row.fRefuse ? " none" : ""));
        // Each row has its own server, because the refusal of ranges is a setting of the server
        // and must be in place before the first request.
        Server server("");
        server.fRefuseRanges = row.fRefuse;
        // Both are reset so that neither a container of the previous row nor its progress is taken
        // for this row's.
        fFirst = nullptr;
        fLastExpected = -1;
        TPPVSession* session = Start(server.Url(row.fPath), false);
        ASSERT_NE(session, nullptr);
        RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED, 1);
        ASSERT_NE(fFirst, nullptr);
        // The question is put to the container of the first content, not to the session, and may
        // be asked while the content is still on its way.
        EXPECT_EQ(TPPVDownloader_ResumeCheck(fFirst), row.fCheck);
        TPPVDownloader_CancelAndEnd(&fPaid, session);
        // CancelAndEnd may leave the session in place when a transfer is still open. The cancelled
        // session is then run until it rests and ended here, while one that is already gone must
        // not be touched again.
        if (fPaid.fSession) {
            RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
            TPPVDownloader_EndSession(&fPaid, session);
        }
        ASSERT_EQ(fPaid.fSession, nullptr);
    }
}

TEST_F(PaidDownloadTest, AContentCutOffAtHalfIsResumedByItsRange)
{
    // The movie is 4000 bytes long and the server sends 2000 of them before it cuts off, which
    // gives all the offsets below.
    const std::string movie = LetterMovie('A', 5);
    const struct {
        // Whether the host has already confirmed the resumption. It is passed on to Resume and
        // decides whether the opening is announced again.
        bool fConfirm;
        int32_t fRangeStart;  // handed in before the resumption, 0 for none
        // The later of the two positions wins. With 2000 bytes at hand, a range start of 1000
        // changes nothing and the request begins at 2000, while one of 3000 moves it to 3000.
        size_t fFrom;
    } rows[] = {{false, 0, 2000}, {true, 1000, 2000}, {false, 3000, 3000}};
    for (const auto& row : rows) {
        const bool confirm = row.fConfirm;
        SCOPED_TRACE(std::to_string(confirm) + " " + std::to_string(row.fRangeStart));
        Server server(movie);
        fKinds.clear();
        TPPVSession* session = Start(server.Url("/movie"), false);
        ASSERT_NE(session, nullptr);
        RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
        ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
        ASSERT_NE(fFirst, nullptr);
        // The bytes are copied out now, as the resumption below replaces the content they came
        // from.
        const std::string half = Body(fFirst);
        ASSERT_EQ(half.size(), 2000u);
        if (row.fRangeStart) {
            // The start is set while the session rests at DOWNLOADED and before Resume, which is
            // the call that builds the request from it.
            EXPECT_EQ(TPPVDownloader_SetRangeStart(&fPaid, session, row.fRangeStart), TOVA_E_OK);
        }
        EXPECT_EQ(TPPVDownloader_Resume(&fPaid, session, int32_t(half.size()), confirm), TOVA_E_OK);
        EXPECT_EQ(session->fState, TOVA_PPVSESSION_ST_SENDING) << "the new transfer opened at once";
        RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
        ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
        // The end of a range is its last byte, not the length, so a 4000 byte movie ends at 3999.
        // It is known from the first answer and therefore named in the request.
        EXPECT_EQ(server.fRangeAsked, "bytes=" + std::to_string(row.fFrom) + "-3999");
        // The date of the first answer goes along as the validator, so that a server whose movie
        // has changed since does not send a rest that belongs to another file.
        EXPECT_EQ(server.fValidatorAsked, kLastModified);
        EXPECT_EQ(fResults.back(), TOVA_E_OK);
        // The resumed session opens silently when the host confirmed it.
        EXPECT_EQ(fKinds, confirm ? (std::vector<int32_t>{0, 1, 1}) : (std::vector<int32_t>{0, 1, 0, 1}));
        ASSERT_NE(fFirst, nullptr);
        // The new content holds only the rest. For the row that starts at 3000 that is 1000 bytes,
        // joined here to the first 3000 of the movie.
        EXPECT_EQ(movie.substr(0, row.fFrom) + Body(fFirst), movie);
        // The rest takes the place of the half instead of being added to it, so the count stays at
        // one.
        EXPECT_EQ(TPPVDownloader_NumOfContents(&fPaid, session), 1);
        TPPVDownloader_EndSession(&fPaid, session);
        ASSERT_EQ(fPaid.fSession, nullptr);
    }
}

// A resumed answer without a Content-Length that runs past the rest of the
// entity would leave a file longer than the entity: it is refused by size.
TEST_F(PaidDownloadTest, AResumedAnswerLongerThanTheRestIsRefused)
{
    const std::string movie = LetterMovie('A', 7);
    Server server(movie);
    // The server answers the range with more than was asked for, so the size can only be checked
    // as the bytes come in.
    server.fRangeMode = Server::kOverlong;
    TPPVSession* session = Start(server.Url("/movie"), false);
    ASSERT_NE(session, nullptr);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(TPPVDownloader_Resume(&fPaid, session, 2000, false), TOVA_E_OK);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    EXPECT_EQ(server.fRangeAsked, "bytes=2000-3999");
    ASSERT_NE(fFirst, nullptr);
    // The container names the exact reason, while for the session's result the test only asks that
    // it is not a success.
    EXPECT_EQ(TBK2DLCont_ErrorCode(fFirst), TOVA_PPV_E_TOOLARGE);
    EXPECT_NE(fResults.back(), TOVA_E_OK);
    // The rest is 2000 bytes. Some of the surplus may already have been taken in when the refusal
    // falls, but no more than 500 bytes of it.
    EXPECT_LE(Body(fFirst).size(), 2000u + 500u);
    TPPVDownloader_EndSession(&fPaid, session);
    EXPECT_EQ(fPaid.fSession, nullptr);
}

// Carries an interrupted download across a save and a load: the record is taken from the session,
// written to text, read back, turned into a start record and started as a new session that asks
// only for the missing half.
TEST_F(PaidDownloadTest, AStoredResumeRecordStartsTheRestInALaterRun)
{
    const std::string movie = LetterMovie('a', 3);
    // Control bytes in the server's date or in a value kept are left out of
    // the stored record, which loads and resumes.
    for (const char* date : {kLastModified, kDateWithAControlByte}) {
        SCOPED_TRACE(date);
        Server server(movie);
        server.fLastModified = date;
        // Cleared so that the check after the run proves that this row's session produced a
        // container.
        fFirst = nullptr;
        TPPVSession* session = Start(server.Url("/movie"), true);
        ASSERT_NE(session, nullptr);
        RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
        ASSERT_NE(fFirst, nullptr);
        const std::string half = Body(fFirst);
        // A content type that is no valid id is turned down, and the type read from the record
        // below is still set.
        EXPECT_EQ(TPPVDownloader_SetContentType(&fPaid, session, -1), TOVA_E_INVAL);
        TPPVResumeInfo record;
        TPPVResumeInfo_Initialize(&record);
        // The record has to be taken before the session ends. From then on it stands alone, as the
        // checks after EndSession show.
        ASSERT_EQ(TPPVDownloader_GetResumeInfo(&fPaid, session, &record), TOVA_E_OK);
        TPPVDownloader_EndSession(&fPaid, session);
        // The offset is the number of bytes received and so also the position of the first one
        // missing. The size is that of the whole movie, not of the rest.
        EXPECT_EQ(record.fRangeInfo.fOffset, 2000);
        EXPECT_EQ(record.fRangeInfo.fSize, 4000);
        ASSERT_NE(record.fRangeInfo.fType, tova_vhandle_nil) << "the type named from the content's";
        // This compares pointers, not text, which is enough because the loop hands out the same
        // two constants.
        if (date == kDateWithAControlByte) {
            // The literal is written in two pieces because a hex escape takes in every hex digit
            // after it, and the 2 would become part of it. The value has three bytes: 1, the
            // control byte and 2.
            ASSERT_TRUE(TPPVXHdrVals_Set(&record.fValues, TOVA_BK2PPVXHDR_ETCID, "1\x1f" "2", 3));
        }
        int32_t length = 0;
        // The first call has no buffer and only reports the length needed. The second writes into
        // a text of exactly that length.
        ASSERT_EQ(TPPVResumeInfo_Save(&record, nullptr, 0, &length), TOVA_E_OK);
        std::string text(size_t(length), '\0');
        ASSERT_EQ(TPPVResumeInfo_Save(&record, text.data(), length, &length), TOVA_E_OK);
        TPPVResumeInfo_Finalize(&record);

        TPPVResumeInfo loaded;
        TPPVResumeInfo_Initialize(&loaded);
        // The length is passed along with the text, so loading does not depend on a terminating
        // null.
        ASSERT_EQ(TPPVResumeInfo_Load(&loaded, text.data(), int32_t(text.size())), TOVA_E_OK);
        TPPVStartInfo start;
        TPPVStartInfo_Initialize(&start, &fBrowser);
        ASSERT_EQ(TPPVStartInfo_FromResumeInfo(&fBrowser, &loaded, &start), TOVA_E_OK);
        // The loaded record goes before the start record is used, which must therefore hold all it
        // needs itself.
        TPPVResumeInfo_Finalize(&loaded);
        EXPECT_EQ(start.fContentTypeId, MIMEInfo_IDFindByX(&fBrowser.fMIMEInfo, "video/3gpp", 10, TOVA_MIMEFIND_NAME));
        const char* value = nullptr;
        ASSERT_TRUE(TPPVXHdrVals_Get(start.fValues, TOVA_BK2PPVXHDR_ETCID, &value, &length));
        // The three bytes set above come back as two, without the control byte. In the other row
        // the same text is what the server gave.
        EXPECT_EQ(std::string(value, size_t(length)), "12");
        fFirst = nullptr;
        session = nullptr;
        // Starts through the downloader itself and not through the fixture's helper, since the
        // start record here comes from the stored text.
        ASSERT_EQ(TPPVDownloader_Start(&fPaid, &start, &session), TOVA_E_OK);
        TPPVStartInfo_Finalize(&start);
        RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
        ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
        EXPECT_EQ(server.fRangeAsked, "bytes=2000-3999");
        // Holds for both dates: with its control byte left out, the second one is the same date as
        // the first.
        EXPECT_EQ(server.fValidatorAsked, kLastModified);
        EXPECT_EQ(fResults.back(), TOVA_E_OK);
        ASSERT_NE(fFirst, nullptr);
        EXPECT_EQ(half + Body(fFirst), movie) << "the resumed file is the source, byte for byte";
        TPPVDownloader_EndSession(&fPaid, session);
    }
}

// A document of that type is held to a size of its own.
TEST_F(PaidDownloadTest, ADocumentOfTheLimitedTypeIsRefusedOneByteOverItsSize)
{
    // The limit itself is still allowed: a document of exactly TOVA_PPV_PDF_MAX bytes goes on
    // loading, and one byte more is refused.
    const struct {
        int32_t fSize;
        bool fRefused;
    } cases[] = {{TOVA_PPV_PDF_MAX, false}, {TOVA_PPV_PDF_MAX + 1, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.fSize);
        Server server("");
        fKinds.clear();
        // Minus one stands for no progress told yet, and the refused row must leave it so.
        fLastExpected = -1;
        TPPVSession* session = Start(server.Url("/hold/" + std::to_string(row.fSize) + "/application/pdf"), false);
        ASSERT_NE(session, nullptr);
        RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED, 1);
        if (row.fRefused) {
            ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
            // The session reports a general failure, and the reason is found only in the
            // container's own error code, checked below.
            EXPECT_EQ(fResults.back(), TOVA_PPV_E_FAILED);
            EXPECT_EQ(fLastExpected, -1) << "no progress for a refused content";
            ASSERT_NE(fFirst, nullptr);
            EXPECT_EQ(TBK2DLCont_ErrorCode(fFirst), TOVA_PPV_E_TOOLARGE);
        } else {
            // The allowed document has not ended at this point. That it is still being sent, with
            // its full size announced as expected, is the proof that it was let through.
            EXPECT_EQ(session->fState, TOVA_PPVSESSION_ST_SENDING);
            EXPECT_EQ(fLastExpected, row.fSize);
        }
        TPPVDownloader_CancelAndEnd(&fPaid, session);
        if (fPaid.fSession) {
            RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
            TPPVDownloader_EndSession(&fPaid, session);
        }
        EXPECT_EQ(fPaid.fSession, nullptr);
        fResults.clear();
    }
}

// Sets values by slot in the block of a start record, with no session given. All slots share one
// store of limited room, so whether a value fits depends on what the others hold at that moment.
TEST_F(PaidDownloadTest, AValueIsSetInTheSessionsBlockElseTheStartRecords)
{
    TPPVStartInfo start;
    TPPVStartInfo_Initialize(&start, &fBrowser);
    EXPECT_EQ(TPPVDownloader_SetXHeaderValue(&fPaid, &start, nullptr, 0, "OK", 2), TOVA_E_INVAL) << "no block";
    // The block comes from the library's own allocator, because its release is left to
    // TPPVStartInfo_Finalize at the end of the test.
    start.fValues = static_cast<TBK2PPVXHdrVals*>(tova_std_memory_alloc(int32_t(sizeof(TBK2PPVXHdrVals))));
    TPPVXHdrVals_Initialize(start.fValues);
    const std::string big(150, 'v');
    // The rows work on one block and build on each other, so their order matters. Slots run from 0
    // to 8. With 150 bytes in slot 0 the 10 bytes for slot 8 no longer fit, and once slot 0 is
    // down to the 2 bytes of OK the same 10 bytes do.
    const struct {
        int32_t fIndex;
        const char* fValue;
        int32_t fLength;
        int32_t fResult;
    } rows[] = {
        {9, "x", 1, TOVA_E_INVAL},    {-1, "x", 1, TOVA_E_INVAL},   {0, nullptr, 1, TOVA_E_INVAL},
        {0, "x", -1, TOVA_E_INVAL},   {0, big.data(), 150, TOVA_E_OK}, {8, "0123456789", 10, TOVA_E_NOMEM},
        {0, "OK", 2, TOVA_E_OK},      {8, "0123456789", 10, TOVA_E_OK},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TPPVDownloader_SetXHeaderValue(&fPaid, &start, nullptr, row.fIndex, row.fValue, row.fLength),
                  row.fResult)
            << row.fIndex << " " << row.fLength;
    // Shrinking slot 0 from 150 bytes closed the gap: slot 8 follows it.
    EXPECT_EQ(start.fValues->fSlots[8][0], 2);
    const char* value = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(TPPVXHdrVals_Get(start.fValues, 8, &value, &length));
    EXPECT_EQ(std::string(value, size_t(length)), "0123456789");
    TPPVStartInfo_Finalize(&start);
}

// Checkers that find "/pic/2" in a URL and "Paid page" in data (or fail when asked).
int32_t gCheckedURLs = 0;
// The checkers' procedures capture nothing, so the switches that steer them have to be globals.
bool gFailCheck = false;
bool gCleanURLs = false;
// Holds the checker classes, their log class and the factory together. The factory works on these
// very members: the test changes a procedure after the factory was handed over and sees the
// effect. The object must therefore stay in place until the browser's factory is set back to null.
struct Checkers {
    TVirusCheckLogClass fLog;
    TVirusCheckerClass fData;
    TVirusCheckerClass fURL;
    TVirusCheckerFactory fFactory;
    Checkers()
    {
        // Only the counter starts afresh here. The two switches keep their values, so a test that
        // turns one on has to turn it off.
        gCheckedURLs = 0;
        TVirusCheckLogClass_Initialize(&fLog, TOVA_VIRUSCHECKER_DATA);
        TVirusCheckerClass_Initialize(&fData, TOVA_VIRUSCHECKER_DATA, &fLog);
        TVirusCheckerClass_Initialize(&fURL, TOVA_VIRUSCHECKER_URL, &fLog);
        // Answers -1 when the check itself fails, 1 when the text is found and 0 when it is not.
        fData.fCheckProc = [](TVirusChecker*, const void* data, int32_t length, tova_bool, int32_t*) -> int32_t {
            return gFailCheck ? -1 : std::string(static_cast<const char*>(data), size_t(length)).find("Paid page") !=
                                             std::string::npos;
        };
        // Every call is counted before the answer is formed, so the counter shows how many URLs
        // were asked about, found or not.
        fURL.fCheckURLProc = [](TVirusChecker*, const char* url, int32_t length, int32_t) -> int32_t {
            ++gCheckedURLs;
            return !gCleanURLs && std::string(url, size_t(length)).find("/pic/2") != std::string::npos;
        };
        TVirusCheckerFactory_Initialize(&fFactory, &fData, &fURL);
    }
};

// The downloaded page laid out in a download window: its pictures are
// collected in the order the page asks for them, none is loaded there, and
// the host's yes fetches each in turn.
TEST_F(PaidDownloadTest, APagesPicturesAreCollectedThenFetchedOneAfterTheOther)
{
    // Pages fetch their pictures from elsewhere, as the operator glue lets
    // them, and are laid out in the host's fonts.
    TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    // The fonts are installed before the page is laid out, which happens when its pictures are
    // collected, not when it is downloaded.
    PageFonts fonts;
    fonts.Install(&fBrowser, SevenPixelFontProcs());
    Server server("");
    server.fPage = "<html><body><p>Paid page</p><img src=\"/pic/1.gif\"><img src=\"/pic/2.gif\">"
                   "<img src=\"/pic/3.gif\"></body></html>";
    TPPVSession* session = Start(server.Url("/page"), true);
    ASSERT_NE(session, nullptr);
    // Collecting needs the page, so it is refused until the session rests at DOWNLOADED.
    EXPECT_EQ(TPPVDownloader_CollectIncluded(&fPaid, session), TOVA_E_INVAL) << "nothing downloaded yet";
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);

    // The collected pictures are not answered for this time, which keeps the session at COLLECTED
    // so that the window and its list can be looked at before anything is fetched.
    fAnswerCollected = false;
    ASSERT_EQ(TPPVDownloader_CollectIncluded(&fPaid, session), TOVA_E_OK);
    TBK2DLWindow* window = session->fDLWindow;
    ASSERT_NE(window, nullptr);
    RunUntil(session, TOVA_PPVSESSION_ST_COLLECTED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_COLLECTED);
    // Collecting adds kinds 2 and 3 to the two of the page's own download.
    EXPECT_EQ(fKinds, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(fResults.back(), TOVA_E_OK);
    EXPECT_EQ(TBK2DLWindow_Result(window), TOVA_E_OK);
    EXPECT_EQ(window->fWindow, nullptr) << "the invisible window went with its document";
    ASSERT_EQ(TBK2DLWindow_InclusionCount(window), 3);
    EXPECT_EQ(fInclusionsTold, 3);
    for (int32_t i = 0; i < 3; ++i) {
        // The picture's URL is a handle of the browser's, and the wrapper gives its text and
        // length for the comparison.
        const TURLStringText url(TBK2DLWindow_NthInclusionURL(window, i));
        EXPECT_EQ(std::string(url.Text(), size_t(url.Length())), server.Url("/pic/" + std::to_string(i + 1) + ".gif"));
    }
    // The last valid index is 2. One past it gives a nil URL and no failure.
    EXPECT_EQ(TBK2DLWindow_NthInclusionURL(window, 3), TURLString(tova_handle_nil));
    EXPECT_TRUE(server.Pictures().empty()) << "the window loads none of them";

    // The collected URLs go to the URL checker, when the browser has one.
    TVirusCheckLog* log = nullptr;
    EXPECT_EQ(TPPVDownloader_CheckIncludedURLs(&fBrowser, session, &log), TOVA_E_OK);
    EXPECT_EQ(log, nullptr) << "nothing is checked without a factory";
    Checkers checkers;
    (void)TBrowser_SetVirusCheckerFactory(&fBrowser, &checkers.fFactory);
    EXPECT_EQ(TPPVDownloader_CheckVirus(&fPaid, session, &log), TOVA_E_OK);
    EXPECT_EQ(log, nullptr) << "the page alone is not checked";
    ASSERT_EQ(TPPVDownloader_CheckIncludedURLs(&fBrowser, session, &log), TOVA_E_OK);
    ASSERT_NE(log, nullptr) << "/pic/2.gif is found";
    // /pic/1.gif passes, /pic/2.gif is found, and /pic/3.gif is never asked about.
    EXPECT_EQ(gCheckedURLs, 2) << "the first finding ends the check";
    TVirusCheckLog_Delete(log);
    log = nullptr;
    gCleanURLs = true;
    // The counter runs on from the check before, so without this reset the next count would be 5
    // instead of 3.
    gCheckedURLs = 0;
    EXPECT_EQ(TPPVDownloader_CheckIncludedURLs(&fBrowser, session, &log), TOVA_E_OK);
    EXPECT_EQ(log, nullptr);
    EXPECT_EQ(gCheckedURLs, 3) << "every URL once";
    gCleanURLs = false;
    // A checker that cannot be set up must not look like a clean result: its error comes back in
    // place of TOVA_E_OK.
    checkers.fURL.fInitProc = [](TVirusChecker*) -> int32_t { return TOVA_E_NOMEM; };
    EXPECT_EQ(TPPVDownloader_CheckIncludedURLs(&fBrowser, session, &log), TOVA_E_NOMEM) << "no checker";
    checkers.fURL.fInitProc = nullptr;
    (void)TBrowser_SetVirusCheckerFactory(&fBrowser, nullptr);

    // The host says yes to the collected pictures: each is fetched once the one before completed.
    TPPVDownloader_EndSession(&fPaid, session);
    fKinds.clear();
    fResults.clear();
    session = FetchPageAndPictures(server);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    // Kinds 4 and 5 frame the fetching of the pictures as a whole, not each picture.
    EXPECT_EQ(fKinds, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(fResults.back(), TOVA_E_OK);
    EXPECT_EQ(server.Pictures(), (std::vector<std::string>{"/pic/1.gif", "/pic/2.gif", "/pic/3.gif"}));
    // The page counts as a content too, so three pictures make four.
    EXPECT_EQ(TPPVDownloader_NumOfContents(&fPaid, session), 4);
    ASSERT_NE(fLast, nullptr);
    {
        const TURLStringText last(TBK2DLCont_ContentSpec(fLast)->fURL);
        EXPECT_EQ(std::string(last.Text(), size_t(last.Length())), server.Url("/pic/3.gif")) << "kind 5 names the last";
    }
    EXPECT_EQ(fTotalContents, 4);
    // A picture's body is GIF89a followed by its path, here 6 + 10 = 16 bytes, so the session's
    // total is the page plus 48.
    EXPECT_EQ(session->fTotal, int32_t(server.fPage.size()) + 3 * int32_t(std::string("GIF89a/pic/1.gif").size()));
    // The page and its pictures downloaded: the page's bytes go to the content checker.
    (void)TBrowser_SetVirusCheckerFactory(&fBrowser, &checkers.fFactory);
    // The call succeeds although something was found. The finding is told by the log alone, which
    // the caller then has to delete.
    ASSERT_EQ(TPPVDownloader_CheckVirus(&fPaid, session, &log), TOVA_E_OK);
    ASSERT_NE(log, nullptr) << "the page's text is found";
    TVirusCheckLog_Delete(log);
    gFailCheck = true;
    // The variable still holds the log deleted above, so finding null afterwards shows that the
    // call clears it even when the check fails.
    EXPECT_EQ(TPPVDownloader_CheckVirus(&fPaid, session, &log), TOVA_E_GENERIC);
    EXPECT_EQ(log, nullptr);
    gFailCheck = false;
    (void)TBrowser_SetVirusCheckerFactory(&fBrowser, nullptr);
    TPPVDownloader_EndSession(&fPaid, session);
}

// A picture that fails ends the fetching there: the pictures after it are
// not asked for, and the session's end tells of the failure.
TEST_F(PaidDownloadTest, APictureThatFailsEndsTheFetchingWithItsResult)
{
    TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    PageFonts fonts;
    fonts.Install(&fBrowser, SevenPixelFontProcs());
    // Both failures happen at the second of three pictures, so that one good picture comes before
    // and one unasked comes after. The result tells a transfer cut short from an answer with the
    // wrong status.
    const struct {
        const char* name;
        const char* second;
        int32_t result;
    } rows[] = {{"cut off", "/pic/cut.gif", TOVA_PPV_E_FAILED}, {"not found", "/pic/gone.gif", TOVA_PPV_E_STATUS}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Server server("");
        server.fPage = std::string("<html><body><img src=\"/pic/1.gif\"><img src=\"") + row.second +
                       "\"><img src=\"/pic/3.gif\"></body></html>";
        fKinds.clear();
        fResults.clear();
        TPPVSession* session = FetchPageAndPictures(server);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
        // The list of kinds is that of a complete fetching, so only the result tells the host that
        // a picture is missing.
        EXPECT_EQ(fKinds, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
        ASSERT_FALSE(fResults.empty());
        EXPECT_EQ(fResults.back(), row.result);
        // The failed picture was asked for once, and nothing was asked for after it.
        EXPECT_EQ(server.Pictures(), (std::vector<std::string>{"/pic/1.gif", row.second}));
        TPPVDownloader_EndSession(&fPaid, session);
        ASSERT_EQ(fPaid.fSession, nullptr);
    }
}

// A download window over a page still arriving: its result waits, and the
// container's going stops the window and leaves it without a container.
TEST_F(LoopbackDownloadTest, AWindowOverAPageStillArrivingWaitsAndLetsItsContainerGo)
{
    PageFonts fonts;
    fonts.Install(&fBrowser, SevenPixelFontProcs());
    Server server("");
    TContentRequest request;
    // The page is held back by the server, which leaves time to open a window over it before it is
    // whole.
    const std::string url = server.Url("/hold/5000/text/html");
    ASSERT_EQ(InitGet(&request, url), TOVA_E_OK);
    TBK2DLRequest dl;
    Heard heard;
    const TBK2DLListener listener{&heard, Listen};
    // The request is moved into the download request, so from here on only that one is used and
    // tidied.
    ASSERT_EQ(TBK2DLRequest_InitByMove(&dl, &request, &listener), TOVA_E_OK);
    TBK2DLCont* container = nullptr;
    ASSERT_EQ(TBK2Downloader_Open(&fDownloader, &dl, nullptr, &container), TOVA_E_OK);
    TBK2DLRequest_Tidy(&dl);
    // One turn of the work: the transfers first, then the downloader that takes up what they
    // brought, then a short sleep so that the server's side gets its time.
    const auto step = [&] {
        int32_t count = 0;
        TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
        (void)TBK2Downloader_Progress(&fDownloader);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    // The window is opened only once some data has come. The count bounds the wait, so that a
    // silent server fails the check below instead of hanging the test.
    for (int i = 0; i < 5000 && !(container->fFlags & TOVA_BK2DLCONT_FLAG_DATA_AVAIL); ++i)
        step();
    ASSERT_TRUE(container->fFlags & TOVA_BK2DLCONT_FLAG_DATA_AVAIL);

    TBK2DLWindow* window = nullptr;
    ASSERT_EQ(TBK2Downloader_NewWindow(&fDownloader, container, &window), TOVA_E_OK);
    // The result has three answers before it is final: invalid before the start, would-block while
    // the document loads, and then the outcome.
    EXPECT_EQ(TBK2DLWindow_Result(window), TOVA_E_INVAL) << "not started";
    EXPECT_EQ(TBK2DLWindow_Charset(window), -1);
    ASSERT_EQ(TBK2DLWindow_Start(window), TOVA_E_OK);
    for (int i = 0; i < 200 && window->fState == TOVA_BK2DLWINDOW_ST_NONE; ++i)
        step();
    EXPECT_EQ(heard.fLast, TOVA_BK2DL_EVENT_WINDOW_STARTED) << "the container's listeners hear of the document";
    EXPECT_EQ(TBK2DLWindow_Result(window), TOVA_E_WOULDBLOCK) << "while the document loads";

    // The container is deleted under a window that is still loading. The window survives, lets go
    // of its pointer and has to be deleted separately at the end.
    TBK2DLCont_Delete(container);
    EXPECT_EQ(heard.fLast, TOVA_BK2DL_EVENT_CLOSED) << "a closing container hears of no document after";
    EXPECT_EQ(window->fContainer, nullptr);
    EXPECT_EQ(TBK2DLWindow_Start(window), TOVA_E_INVAL) << "nothing left to show";
    // The stop takes effect over further turns and not within the deletion, so the loop goes on
    // until the window says it is done.
    for (int i = 0; i < 200 && window->fState != TOVA_BK2DLWINDOW_ST_DONE; ++i)
        step();
    EXPECT_EQ(TBK2DLWindow_Result(window), TOVA_E_GENERIC) << "a page that was stopped did not come whole";
    TBK2DLWindow_Delete(window);
}

// A session that fails leaves its page out of the window's history, but
// for the entry the window shows now.
TEST_F(PaidDownloadTest, AFailedSessionTakesItsPageOutOfTheWindowsHistory)
{
    Server server("");
    const std::string paid = server.Url("/status/404"), other = server.Url("/other");
    TBrowserWindow* window = TBrowser_NewNullWindow(&fBrowser);
    ASSERT_NE(window, nullptr);
    // The failing page is pushed three times and the other one twice, alternating, with the
    // failing page last and therefore the current entry.
    for (const std::string& url : {paid, other, paid, other, paid}) {
        // The history is given a copy from the library's allocator, which the test does not free.
        char* copy = static_cast<char*>(tova_std_memory_alloc(int32_t(url.size() + 1)));
        std::memcpy(copy, url.c_str(), url.size() + 1);
        ASSERT_TRUE(TBrowserWindow_PushHistory(window, copy));
    }
    TPPVSession* session = Start(paid, true, window);
    ASSERT_NE(session, nullptr);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fResult, TOVA_PPV_E_STATUS);
    TPPVDownloader_EndSession(&fPaid, session);
    std::vector<std::string> left;
    const TBrowserHistory& history = window->fHistory;
    // Walks the entries from the oldest on. They are named by handle, so each has to be pinned to
    // read its URL.
    for (tova_pix e = history.fHeadEntry; e; e = iTBrowserHistory_NextEntry(&history, e))
        left.push_back(THistoryEntryPin(&history, e)->fURL);
    // Of paid, other, paid, other, paid the first two paid entries go. The two neighbours that are
    // left with the same URL are not merged.
    EXPECT_EQ(left, (std::vector<std::string>{other, other, paid}));
    ASSERT_NE(history.fCurrentEntry, tova_pix_nil);
    EXPECT_EQ(std::string(THistoryEntryPin(&history, history.fCurrentEntry)->fURL), paid);
    // Returning to it later asks the server again; the other entries may take a kept copy.
    ASSERT_NE(iTBrowserHistory_Move(&window->fHistory, -1, tova_false), tova_pix_nil);
    for (const int32_t n : {1, -1}) {
        TBrowserHistoryPaneEntry entry{};
        ASSERT_EQ(TBrowserHistory_CollectMoveRequests(window, n, 0, &entry), 1) << n;
        // The collected entry may hold a cache entry, which is given back here. The flags read
        // next are in the test's own record and are not affected.
        TBrowser_ReleaseCacheEntry(&fBrowser, entry.fCacheEntry);
        EXPECT_EQ(entry.fRequestFlags & TOVA_CONTENT_CACHEMODE_MASK,
                  n == 1 ? uint32_t(TOVA_CONTENT_CACHEMODE_BYPASS) : uint32_t(TOVA_CONTENT_CACHEMODE_PREFERCACHE))
            << n;
    }
    TBrowser_DeleteNullWindow(&fBrowser, window);
}

// A finished session restarted from a URL: by ranges from the position under
// the validator given, or whole; only once it rests.
TEST_F(PaidDownloadTest, ARestartAsksForTheURLAgainByItsRangeOrWhole)
{
    const std::string movie = LetterMovie('a', 3);
    Server server(movie);
    const std::string url = server.Url("/movie");
    TPPVSession* session = Start(url, false);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(TPPVDownloader_Restart(&fPaid, session, url.data(), int32_t(url.size()), nullptr, 0, 0), TOVA_E_INVAL)
        << "still sending";
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    // A position without a validator is refused before anything is changed, which is why the next
    // restart can go on from the same resting session.
    EXPECT_EQ(TPPVDownloader_Restart(&fPaid, session, url.data(), int32_t(url.size()), nullptr, 0, 2500),
              TOVA_E_GENERIC)
        << "a range with nothing to validate it";
    EXPECT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED) << "the session rests as it was";

    ASSERT_EQ(TPPVDownloader_Restart(&fPaid, session, url.data(), int32_t(url.size()), kLastModified,
                                     int32_t(strlen(kLastModified)), 2500),
              TOVA_E_OK);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    // The range is left open at its end, unlike that of a resumption: only the position was given
    // with the restart, not the size of the movie.
    EXPECT_EQ(server.fRangeAsked, "bytes=2500-");
    EXPECT_EQ(server.fValidatorAsked, kLastModified);
    EXPECT_EQ(fResults.back(), TOVA_E_OK);
    ASSERT_NE(fFirst, nullptr);
    // From 2500 to the end of the 4000 byte movie, so 1500 bytes, with nothing put before them.
    EXPECT_EQ(Body(fFirst), movie.substr(2500));
    EXPECT_EQ(TPPVDownloader_NumOfContents(&fPaid, session), 1) << "the restart replaced the contents";

    // Emptied so that the earlier range is not mistaken for one asked by the next restart.
    server.fRangeAsked.clear();
    ASSERT_EQ(TPPVDownloader_Restart(&fPaid, session, url.data(), int32_t(url.size()), nullptr, 0, 0), TOVA_E_OK);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    EXPECT_TRUE(server.fRangeAsked.empty()) << "asked whole";
    ASSERT_NE(fFirst, nullptr);
    EXPECT_EQ(Body(fFirst), movie.substr(0, 2000)) << "the server cuts a whole answer at half";
    TPPVDownloader_EndSession(&fPaid, session);
}

// A link marked nxchrg on a page whose answer was charged is a charge link;
// its followed command makes the start record with the page's values.
TEST_F(PaidDownloadTest, AMarkedLinkOfAChargedPageStartsAPaidDownload)
{
    PageFonts fonts;
    fonts.Install(&fBrowser, SevenPixelFontProcs());
    Server server("");
    TWWWAutoCrawler crawler;
    ASSERT_TRUE(TWWWAutoCrawler_Initialize(&crawler, &fBrowser, 0));
    TBrowserPane* pane = &TWWWAutoCrawler_BrowserWindow(&crawler)->fRootPane;
    // Loads a page into the crawler's window and runs it to the end. It uses fatal assertions,
    // which only leave the lambda, so the callers wrap it to have the test itself stop.
    const auto load = [&](const std::string& path) {
        const std::string url = server.Url(path);
        ASSERT_EQ(TWWWAutoCrawler_SetLocationX(&crawler, TOVA_CONTENT_METHOD_GET, url.c_str(), -1, tova_handle_nil, -1,
                                               nullptr, 0),
                  TOVA_E_OK);
        int32_t result = TOVA_E_WOULDBLOCK;
        for (int i = 0; i < 20000 && result == TOVA_E_WOULDBLOCK; ++i) {
            result = TWWWAutoCrawler_Progress(&crawler);
            // Sleeps only when the crawler asks for a pause. Otherwise the next round follows at
            // once.
            if (result == TOVA_E_WOULDBLOCK && crawler.fSleep > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(result, TOVA_E_OK);
    };
    const std::string paid = server.Url("/paid/ok");
    // The one request for the paid address serves all the link checks, so that their answers
    // differ only by the page and the link.
    TContentRequest request;
    ASSERT_EQ(InitGet(&request, paid), TOVA_E_OK);

    ASSERT_NO_FATAL_FAILURE(load("/free"));
    // The element belongs to the page just loaded, and it is looked up anew after the next load.
    const tova_pix free_buy = TBrowserPane_GetElementById(pane, "buy", 3, nullptr);
    ASSERT_NE(free_buy, tova_pix_nil);
    EXPECT_FALSE(TPPVDownloader_IsChargeLink(pane, free_buy, &request)) << "the page was not charged";

    ASSERT_NO_FATAL_FAILURE(load("/charge"));
    const tova_pix buy = TBrowserPane_GetElementById(pane, "buy", 3, nullptr);
    const tova_pix other = TBrowserPane_GetElementById(pane, "other", 5, nullptr);
    ASSERT_NE(buy, tova_pix_nil);
    ASSERT_NE(other, tova_pix_nil);
    EXPECT_TRUE(TPPVDownloader_HasChargeMarker(pane, buy, &request));
    EXPECT_TRUE(TPPVDownloader_IsChargeLink(pane, buy, &request));
    // This link has the same page and the same request as the one before it, so the missing mark
    // alone makes the difference.
    EXPECT_FALSE(TPPVDownloader_IsChargeLink(pane, other, &request)) << "not marked";

    // The followed link as the pane asks the host about it.
    TBrowserCommand command;
    TBrowserCommand_Initialize(&command);
    command.fType = TOVA_BROWSER_CMD_LOAD;
    command.fPane = pane;
    command.fRequester = pane;
    TRequestOrigin_Set(&command.fOrigin, TOVA_ORIGIN_ANCHOR, 0, buy);
    // The request moves into the command, which owns it from here on. The test tidies it there,
    // not in its old place.
    TContentRequest_Move(&command.u.fLoad.fRequest, &request);
    command.u.fLoad.fCarried = tova_true;
    EXPECT_TRUE(TPPVDownloader_IsChargeCommand(&command, nullptr));
    // With this flag set the command counts as a charge command only if a pending item is given,
    // and any non-null pointer does for the check.
    command.u.fLoad.fRequest.fFlag |= 0x2;
    EXPECT_FALSE(TPPVDownloader_IsChargeCommand(&command, nullptr)) << "within the document, no pending item";
    const int pending = 1;
    EXPECT_TRUE(TPPVDownloader_IsChargeCommand(&command, &pending));
    // The flag is taken back so that the start below is prepared from a plain followed link.
    command.u.fLoad.fRequest.fFlag &= ~0x2u;

    TPPVStartInfo start;
    TPPVStartInfo_Initialize(&start, &fBrowser);
    // The anchor is where the page's values are found, so a command without one cannot make a
    // start record. It is put back right after.
    TRequestOrigin_Set(&command.fOrigin, TOVA_ORIGIN_ANCHOR, 0, tova_pix_nil);
    EXPECT_EQ(TPPVDownloader_PrepareStart(0, &command, nullptr, &start), TOVA_E_INVAL) << "no anchor";
    TRequestOrigin_Set(&command.fOrigin, TOVA_ORIGIN_ANCHOR, 0, buy);
    ASSERT_EQ(TPPVDownloader_PrepareStart(0, &command, nullptr, &start), TOVA_E_OK);
    ASSERT_TRUE(start.fRequestInitialized);
    TPPVSession* session = nullptr;
    // The start record and the command's request are both let go while the session still runs, so
    // the session depends on neither.
    ASSERT_EQ(TPPVDownloader_Start(&fPaid, &start, &session), TOVA_E_OK);
    TPPVStartInfo_Finalize(&start);
    TContentRequest_Tidy(&command.u.fLoad.fRequest);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    EXPECT_NE(server.fPaidHead.find("\r\nX-ETRESULT: OK\r\n"), std::string::npos);
    EXPECT_NE(server.fPaidHead.find("\r\nX-ETCID: 77\r\n"), std::string::npos) << "the page's values go along";
    TPPVDownloader_EndSession(&fPaid, session);
    // The crawler holds the page and its window, so it goes last, after the session that was
    // started from them.
    TWWWAutoCrawler_Finalize(&crawler);
}

// within the browser's download limit: the first one past it is refused.
TEST_F(PaidDownloadTest, APageAndItsPicturesStayWithinTheDownloadLimit)
{
    PageFonts fonts;
    fonts.Install(&fBrowser, SevenPixelFontProcs());
    TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    Server server("");
    server.fPage = "<html><body><img src=\"/pic/1.gif\"><img src=\"/pic/2.gif\"></body></html>";
    const int32_t picture = int32_t(std::string("GIF89a/pic/1.gif").size());
    // The limit leaves room for one and a half pictures: the page plus 16 + 8 bytes. The first
    // picture brings the sum to the page plus 16, within the limit, and the second to the page
    // plus 32, which is 8 over.
    TBrowser_SetMaxPageSize(&fBrowser, int32_t(server.fPage.size()) + picture + picture / 2);
    TPPVSession* session = FetchPageAndPictures(server);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    EXPECT_EQ(fKinds, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(fResults.back(), TOVA_PPV_E_FAILED) << "the second picture went past the limit";
    // The refused picture keeps its container and is counted: the page, the first picture and the
    // second.
    EXPECT_EQ(TPPVDownloader_NumOfContents(&fPaid, session), 3);
    ASSERT_NE(fLast, nullptr);
    // As with the oversized document, the session tells only of a failure and the last container
    // gives the size as the reason.
    EXPECT_EQ(TBK2DLCont_ErrorCode(fLast), TOVA_PPV_E_TOOLARGE);
    TPPVDownloader_EndSession(&fPaid, session);
    TBrowser_SetMaxPageSize(&fBrowser, -1);
}

}  // namespace
