// The transfers through files: a saved store loads back the same, a header
// without a store loads nothing, a download asks for exactly the missing
// bytes and waits for them, and a resume into a complete file is refused.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tova/libinet/content/tests/tova_content_test_support.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_transfer.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content_private.h"

namespace {

constexpr char kURL[] = "http://pdf.test/doc.pdf";

// One call of the notify procedure, kept for later checks. The last field is a percentage for
// progress, but an HTTP error notice carries the status code in it.
struct Notice {
    int32_t kind, result, percent;
};

// Fixture for one transfer at a time. The base class supplies the content class and the scripted
// server; this one adds the transfer, a temporary file and a record of the notices. The transfer's
// store belongs to the test, which may swap it; whatever is there at the end is deleted in the
// teardown.
class TransferTest : public ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        TPDFTransfer_Initialize(&transfer);
        transfer.fTimeSlice = 1000;
        // Caps a single request at 1000 bytes, which is where the range ends in the tests below
        // come from: a request at 4096 ends at 5095.
        transfer.fRMax = 1000;
        transfer.fNMax = 1;
        transfer.fContentClass = &fClass;
        // The notify procedure is a plain function pointer, so its lambda cannot capture anything;
        // the fixture comes back to it through the client pointer.
        transfer.fClient = this;
        transfer.fNotifyProc = [](void* client, int32_t kind, int32_t result, int32_t percent) {
            static_cast<TransferTest*>(client)->notices.push_back({kind, result, percent});
        };
        // The process id keeps test runs going on side by side out of each other's file.
        path = "/tmp/nppdf-transfer-" + std::to_string(getpid()) + ".bin";
    }
    void TearDown() override
    {
        // The file is closed while the store still exists, and the base class goes last because
        // the store fetches through its content class.
        TPDFDownload_CloseFile(&transfer);
        if (transfer.fScatterContent) TScatterContent_Delete(transfer.fScatterContent);
        unlink(path.c_str());
        ContentTest::TearDown();
    }
    // Builds a store that holds the given {offset, length} blocks, filled with the pattern of
    // Bytes. The caller owns it. The checks are EXPECTs because ASSERT returns without a value and
    // cannot stand in a function that returns one.
    TScatterContent* NewStore(int32_t length, std::initializer_list<std::pair<int32_t, int32_t>> blocks)
    {
        TScatterContent* store = TScatterContent_New(&fClass, nullptr);
        EXPECT_NE(store, nullptr);
        TScatterContent_SetURL(store, URL(kURL));
        TScatterContent_SetContentLength(store, length);
        // The pattern string dies at the end of this statement, so the store has to have taken its
        // bytes by the time the call returns.
        for (auto [off, len] : blocks) EXPECT_NE(TScatterContent_AddBlock(store, off, len, Bytes(off, len).data(), 0), tova_pix_nil);
        return store;
    }
    // A byte depends on its own offset alone: offsets 0, 1, 2 give 0, 7, 14, and the sequence
    // repeats after 256. Pieces cut anywhere therefore join up to the same bytes as one long run,
    // and data misplaced by less than 256 bytes is noticed.
    static std::string Bytes(int32_t off, int32_t len)
    {
        std::string bytes;
        for (int32_t i = 0; i < len; i++) bytes += char((off + i) * 7);
        return bytes;
    }
    // Reads the file through a handle of its own, even while the transfer has it open. A file that
    // cannot be opened reads as empty.
    std::string FileBytes()
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    template <typename Step>
    int32_t RunSteps(Step step)
    {
        // Starts as "would block" so that the first step is taken. Both waiting codes mean call
        // again; the limit of 100 turns a transfer that never ends into a failed comparison
        // instead of a hang.
        int32_t result = TOVA_E_WOULDBLOCK;
        for (int32_t i = 0; i < 100 && (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP); i++) result = step(&transfer);
        return result;
    }

    TPDFTransfer transfer{};
    std::vector<Notice> notices;
    std::string path;
};

TEST_F(TransferTest, ASavedStoreLoadsBackTheSameBlocks)
{
    // Leaves a hole from 5000 to 8192 and bytes missing at the end, so the file has to record
    // where the blocks lie and not just their data.
    transfer.fScatterContent = NewStore(9000, {{0, 5000}, {8192, 100}});
    TScatterContent_SetNoRange(transfer.fScatterContent);
    ASSERT_EQ(TPDFDownload_StartSave(&transfer, path.c_str(), tova_true), 0);
    EXPECT_EQ(TPDFDownload_StartLoad(&transfer, path.c_str()), TOVA_E_GENERIC);  // one file transfer at a time
    EXPECT_EQ(RunSteps(TPDFDownload_SaveStep), 0);
    EXPECT_EQ(transfer.fModeFlag & TOVA_PDFUTIL_MODEFLAG_SAVE, 0u);
    // Checked with ASSERT because back() on an empty vector is undefined.
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().kind, TOVA_PDFNOTIFY_SAVE);
    EXPECT_EQ(notices.back().result, 0);
    EXPECT_EQ(notices.back().percent, 100);
    // The URL has 23 characters, so the size below comes to 16 + 27 + 8 + 5008 + 108 = 5167 bytes:
    // an empty string costs its 4-byte count, and a block 8 bytes ahead of its data.
    const std::string saved = FileBytes();
    // Header, length and flag, three counted strings (no redirect, no validator), two blocks.
    EXPECT_EQ(saved.size(), size_t(8 + 8 + (4 + strlen(kURL)) + 4 + 4 + 8 + 5000 + 8 + 100));
    // The last header byte says that a store follows; the next test writes a zero there. The
    // length 8 must be given, or the string would end at its first zero byte.
    EXPECT_EQ(saved.substr(0, 8), std::string("\0\0\0\0\0\0\0\1", 8));

    // The store it replaces fetches through no class: the loaded one takes the transfer's.
    TScatterContent_Delete(transfer.fScatterContent);
    transfer.fScatterContent = TScatterContent_New(nullptr, nullptr);
    // Drops the notices of the save, so that the last one found below comes from the load.
    notices.clear();
    ASSERT_EQ(TPDFDownload_StartLoad(&transfer, path.c_str()), 0);
    EXPECT_EQ(RunSteps(TPDFDownload_LoadStep), 0);
    // Read again from the transfer, because loading puts a new store in place of the one created
    // above.
    TScatterContent* loaded = transfer.fScatterContent;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->fContentClass, &fClass);
    EXPECT_EQ(TScatterContent_ContentLength(loaded), 9000);
    EXPECT_TRUE(TScatterContent_IsNoRange(loaded));
    EXPECT_EQ(TScatterContent_CurrentLength(loaded), 5100);
    for (auto [off, len] : {std::pair{0, 5000}, std::pair{8192, 100}}) {
        const tova_pix block = TScatterContent_FindBlock(loaded, off);
        ASSERT_NE(block, tova_pix_nil);
        uint8_t* data = nullptr;
        const TScatterBlock* record = TScatterContent_LockBlock(loaded, block, &data);
        ASSERT_NE(record, nullptr);
        // The blocks come back with their old bounds, neither joined nor split.
        EXPECT_EQ(record->fRange.len, len);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size_t(len)), Bytes(off, len));
        TScatterContent_UnlockBlock(loaded, block);
    }
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().kind, TOVA_PDFNOTIFY_LOAD);
    EXPECT_EQ(notices.back().result, 0);
}

TEST_F(TransferTest, AHeaderWithoutAStoreLoadsNothing)
{
    // The explicit 16 keeps the zero bytes in the string: 8 of header and 8 letters. The stream is
    // a temporary, closed at the end of the statement, so the data is in the file before the load
    // opens it.
    std::ofstream(path, std::ios::binary) << std::string("\0\0\0\0\0\0\0\0trailing", 16);
    ASSERT_EQ(TPDFDownload_StartLoad(&transfer, path.c_str()), 0);
    // The start succeeds because the file opens; the header is judged in the steps. A missing
    // file, in contrast, is refused by the start itself.
    EXPECT_EQ(RunSteps(TPDFDownload_LoadStep), TOVA_E_INVAL);
    EXPECT_EQ(transfer.fScatterContent, nullptr);
    // No mode bit may stay behind after the failure, or the transfer would count as busy and
    // refuse the next start.
    EXPECT_EQ(transfer.fModeFlag, 0u);
    EXPECT_EQ(TPDFDownload_StartLoad(&transfer, (path + ".missing").c_str()), TOVA_E_GENERIC);
}

TEST_F(TransferTest, ADownloadAsksForTheMissingBytesAndWaits)
{
    // Blocks [0,4096) and [8192,10000) leave one hole, [4096,8192), which is more than a single
    // request may cover.
    transfer.fScatterContent = NewStore(10000, {{0, 4096}, {8192, 1808}});
    ASSERT_EQ(TPDFDownload_StartDownload(&transfer, path.c_str()), 0);
    EXPECT_EQ(TPDFDownload_StartSave(&transfer, path.c_str(), tova_true), TOVA_E_GENERIC);
    fScripted.fRounds = 1000;  // the answer stays on its way
    EXPECT_EQ(TPDFDownload_DownloadStep(&transfer), TOVA_E_IOSLEEP);
    EXPECT_EQ(transfer.fDownloader.fRequestedOffset, 4096);
    // Open requests hang as children below the request root in the store's own tree. The item read
    // from there is a copy, good for looking at.
    const tova_pix req = TTree_FirstChild(&transfer.fScatterContent->fTree, transfer.fScatterContent->fRequestRoot);
    ASSERT_NE(req, tova_pix_nil);
    const TScatterRequest request = TTree_ReadItem<TScatterRequest>(&transfer.fScatterContent->fTree, req);
    ASSERT_NE(request.fContent, nullptr);
    const std::string headers = Text(TContent_ContentSpec(request.fContent)->fHeaders);
    EXPECT_NE(headers.find("Range: bytes=4096-5095"), std::string::npos) << headers;
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().kind, TOVA_PDFNOTIFY_DOWNLOAD);
    // 4096 x 98 / 10000 is 40 in whole numbers, plus 1 gives 41. By this formula even a full store
    // reaches no more than 99, which leaves 100 for the finished download.
    EXPECT_EQ(notices.back().percent, 4096 * 98 / 10000 + 1);
    // Still on its way: a second step asks for nothing more.
    EXPECT_EQ(TPDFDownload_DownloadStep(&transfer), TOVA_E_IOSLEEP);
    EXPECT_EQ(TTree_Next(&transfer.fScatterContent->fTree, req), tova_pix_nil);
    // The bytes ahead of the hole are in the file although the step is waiting. The block at 8192
    // is not, since the file grows from the front without gaps.
    EXPECT_EQ(FileBytes(), Bytes(0, 4096));
    // Ends the request that is still open before the teardown closes the file and deletes the
    // store.
    TScatterContent_StopLoading(transfer.fScatterContent);
}

TEST_F(TransferTest, ACompleteStoreDownloadsWhole)
{
    // Two blocks that meet at 3000 and cover the whole length, so the download can end without a
    // request and copies across the joint.
    transfer.fScatterContent = NewStore(5000, {{0, 3000}, {3000, 2000}});
    ASSERT_EQ(TPDFDownload_StartDownload(&transfer, path.c_str()), 0);
    EXPECT_EQ(RunSteps(TPDFDownload_DownloadStep), 0);
    EXPECT_EQ(FileBytes(), Bytes(0, 5000));
    // Both bits are compared at once: the running bit must be gone and the ended bit set.
    EXPECT_EQ(transfer.fModeFlag & (TOVA_PDFUTIL_MODEFLAG_DOWNLOAD | TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_ENDED),
              uint32_t(TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_ENDED));
    EXPECT_FALSE(TPDFDownload_HasFailed(&transfer));
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().result, 0);
    EXPECT_EQ(notices.back().percent, 100);

    // The fill-up of a complete store walks it without asking for anything.
    ASSERT_EQ(TPDFDownload_StartFillUp(&transfer), 0);
    // A single call, not RunSteps, so a step that wanted to wait would show.
    EXPECT_EQ(TPDFDownload_FillUpStep(&transfer), 0);
    EXPECT_EQ(transfer.fModeFlag & TOVA_PDFUTIL_MODEFLAG_FILLUP, 0u);
}

TEST_F(TransferTest, AResumeIntoACompleteFileIsRefused)
{
    // The size of the file is where a resume goes on. With 600 bytes there and a length of 600
    // nothing is left to fetch.
    std::ofstream(path, std::ios::binary) << std::string(600, 'x');
    EXPECT_EQ(TPDFDownload_Resume(&transfer, path.c_str(), kURL, int32_t(strlen(kURL)), 600, nullptr, 0),
              TOVA_E_GENERIC);
    // The refused resume leaves no store behind, so the same transfer can be resumed again below
    // with a longer length.
    EXPECT_EQ(transfer.fScatterContent, nullptr);
    fScripted.fRounds = 1000;
    ASSERT_EQ(TPDFDownload_Resume(&transfer, path.c_str(), kURL, int32_t(strlen(kURL)), 2000, "v1", 2), 0);
    EXPECT_EQ(transfer.fModeFlag & TOVA_PDFUTIL_MODEFLAG_RESUMED, uint32_t(TOVA_PDFUTIL_MODEFLAG_RESUMED));
    // Taken from the 600 bytes in the file; with the cap of 1000 the request covers 600 to 1599.
    EXPECT_EQ(transfer.fDownloader.fRequestedOffset, 600);
    const tova_pix req = TTree_FirstChild(&transfer.fScatterContent->fTree, transfer.fScatterContent->fRequestRoot);
    const TScatterRequest request = TTree_ReadItem<TScatterRequest>(&transfer.fScatterContent->fTree, req);
    ASSERT_NE(request.fContent, nullptr);
    const std::string headers = Text(TContent_ContentSpec(request.fContent)->fHeaders);
    EXPECT_NE(headers.find("Range: bytes=600-1599"), std::string::npos) << headers;
    TScatterContent_StopLoading(transfer.fScatterContent);
}

// A resumed download without a length takes it from the first answer that has one.
TEST_F(TransferTest, AResumedDownloadReadsTheLengthOfEachKindOfAnswer)
{
    struct Case {
        int32_t status;
        const char* header;
        int32_t length;
        bool failed;
    } cases[] = {
        {206, "Content-Range: bytes 600-1599/*\r\n", -1, true},  // no usable total
        {200, "Content-Length: 3000\r\n", 3000, false},
        {416, "", -1, true},
    };
    for (const Case& c : cases) {
        // The rows share one transfer, so it is put back to its starting state here: file, store,
        // mode bits and notices. The file is written again below because an answer may have added
        // to it.
        TPDFDownload_CloseFile(&transfer);
        if (transfer.fScatterContent) TScatterContent_Delete(transfer.fScatterContent);
        transfer.fScatterContent = nullptr;
        transfer.fModeFlag = 0;
        notices.clear();
        std::ofstream(path, std::ios::binary) << std::string(600, 'x');
        ASSERT_EQ(TPDFDownload_Resume(&transfer, path.c_str(), kURL, int32_t(strlen(kURL)), -1, nullptr, 0), 0);
        // The resume has already started its request; the answer is played out in RunUntilIdle, so
        // setting it here is early enough.
        fScripted.fStatus = c.status;
        fScripted.fHeader = c.header;
        fScripted.fBody = Bytes(0, 1100);
        RunUntilIdle();
        TScatterContent_WriteReceivedData(transfer.fScatterContent);
        EXPECT_EQ(TScatterContent_ContentLength(transfer.fScatterContent), c.length) << c.status;
        EXPECT_EQ((transfer.fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR) != 0, c.failed) << c.status;
        bool reported = false;
        // The notice has to name the status of the answer, and that holds for a 206 too when its
        // total is missing.
        for (const Notice& n : notices) reported = reported || (n.kind == TOVA_PDFNOTIFY_HTTP_ERROR && n.percent == c.status);
        EXPECT_EQ(reported, c.failed) << c.status;
        TScatterContent_StopLoading(transfer.fScatterContent);
    }
}

// The answers to a download's requests, as the server gives them.
TEST_F(TransferTest, AResumedDownloadLearnsItsLengthFromTheFirstAnswer)
{
    std::ofstream(path, std::ios::binary) << std::string(600, 'x');
    ASSERT_EQ(TPDFDownload_Resume(&transfer, path.c_str(), kURL, int32_t(strlen(kURL)), -1, nullptr, 0), 0);
    fScripted.fStatus = 206;
    // The total stands after the slash: 2000, not the 1000 bytes this answer brings.
    fScripted.fHeader = "Content-Range: bytes 600-1599/2000\r\n";
    fScripted.fBody = Bytes(600, 1000);
    RunUntilIdle();
    EXPECT_EQ(TScatterContent_WriteReceivedData(transfer.fScatterContent), 0);
    EXPECT_EQ(TScatterContent_ContentLength(transfer.fScatterContent), 2000);
    EXPECT_EQ(transfer.fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR, 0u);
    // 1600 of the 2000 bytes are in, so the step starts another request and waits instead of
    // finishing.
    EXPECT_EQ(TPDFDownload_DownloadStep(&transfer), TOVA_E_IOSLEEP);  // asks for the rest
    EXPECT_EQ(FileBytes(), std::string(600, 'x') + Bytes(600, 1000));
    TScatterContent_StopLoading(transfer.fScatterContent);
}

TEST_F(TransferTest, AnAnswerThatIgnoresTheRangesOrFailsEndsTheDownload)
{
    // A row gives the answer's status, the mode bits that must be set after it, the notice to look
    // for and whether the download counts as failed. Status 200 is an error here because the whole
    // document came where a range was asked for.
    struct Case {
        int32_t status, nmax;
        uint32_t modes;
        int32_t notice;
        bool failed;  // without first-page reading a fallen-back download has not failed
        bool refused = false;  // the viewer's check takes the answer from the transfer
    } cases[] = {
        {200, 0, TOVA_PDFUTIL_MODEFLAG_NO_RANGE | TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR, TOVA_PDFNOTIFY_NO_RANGE,
         false},
        {416, 0, TOVA_PDFUTIL_MODEFLAG_NO_RANGE | TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR, TOVA_PDFNOTIFY_NO_RANGE,
         false},
        {404, 1, TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR, TOVA_PDFNOTIFY_HTTP_ERROR, true},
        {404, 1, 0, TOVA_PDFNOTIFY_HTTP_ERROR, false, true},
    };
    for (const Case& c : cases) {
        TPDFDownload_CloseFile(&transfer);
        if (transfer.fScatterContent) TScatterContent_Delete(transfer.fScatterContent);
        transfer.fScatterContent = NewStore(10000, {{0, 4096}});
        transfer.fModeFlag = 0;
        transfer.fNMax = c.nmax;
        // The cast is needed: a lambda and nullptr have no common type for the conditional. A
        // negative result means the check has taken the answer over.
        transfer.fCheckProc = c.refused ? TPDFTransferCheckContentProc([](void*, TContent*) { return int32_t(-1); })
                                        : nullptr;
        notices.clear();
        ASSERT_EQ(TPDFDownload_StartDownload(&transfer, path.c_str()), 0) << c.status;
        fScripted.fStatus = c.status;
        fScripted.fHeader = "";
        fScripted.fBody = std::string(2000, 'w');
        EXPECT_EQ(TPDFDownload_DownloadStep(&transfer), TOVA_E_IOSLEEP);
        RunUntilIdle();
        TScatterContent_WriteReceivedData(transfer.fScatterContent);
        bool noticed = false;
        for (const Notice& n : notices) noticed = noticed || n.kind == c.notice;
        if (c.refused) {
            EXPECT_EQ(transfer.fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR, 0u);
            EXPECT_FALSE(noticed);
            // A refused answer sets no error, so no step will end this download; it has to be
            // ended by hand before the next row.
            TPDFDownload_EndDownload(&transfer);
            TScatterContent_StopLoading(transfer.fScatterContent);
            continue;
        }
        EXPECT_EQ(transfer.fModeFlag & c.modes, c.modes) << c.status;
        EXPECT_TRUE(noticed) << c.status;
        // The error is recorded when the answer is written, but the download ends in the next
        // step, which reports it and clears the running bit.
        EXPECT_EQ(TPDFDownload_DownloadStep(&transfer), TOVA_E_GENERIC) << c.status;
        EXPECT_EQ(transfer.fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD, 0u);
        EXPECT_EQ(bool(TPDFDownload_HasFailed(&transfer)), c.failed) << c.status;
        TScatterContent_StopLoading(transfer.fScatterContent);
    }
}

}  // namespace
