// The viewer's transfers over the real glue library: a saved document
// loaded back, downloads and fill-ups on the viewer's timer, and their stop.
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/noredist/pdf/nppdf/tests/tova_pdfutil_test_support.h"

namespace {

// The viewer's timer runs its transfers: each ends with its notification,
// a loaded store is read as it was saved, and a stop tells the host.
class PDFUtilTransferTest : public PDFUtilTest {
protected:
    void SetUp() override
    {
        PDFUtilTest::SetUp();
        path = "/tmp/nppdf-viewer-transfer-" + std::to_string(getpid()) + ".bin";
    }
    void TearDown() override
    {
        unlink(path.c_str());
        PDFUtilTest::TearDown();
    }
    // The viewer's store replaced by one holding the document whole.
    void HoldDocument(const std::string& pdf, bool whole_body)
    {
        TScatterContent* store = TScatterContent_New(&fClass, nullptr);
        ASSERT_NE(store, nullptr);
        TScatterContent_SetURL(store, URL("http://pdf.test/doc.pdf"));
        TScatterContent_SetContentLength(store, int32_t(pdf.size()));
        ASSERT_NE(TScatterContent_AddBlock(store, 0, int32_t(pdf.size()), pdf.data(), 0), tova_pix_nil);
        if (whole_body) TScatterContent_SetNoRange(store);
        TScatterContent_Delete(viewer->fScatterContent);
        viewer->fScatterContent = store;
    }
    // Steps until the transfer is over; the last step's delay is kept.
    int32_t RunSteps(TPDFUtil* reader)
    {
        int32_t result = TOVA_E_WOULDBLOCK;
        for (int32_t round = 0; round < 100 && (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP); round++) {
            delay = INT_MAX;
            result = TPDFUtil_Step(reader, &delay);
            if (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP) {
                EXPECT_EQ(delay, 0) << "a transfer under way takes the next step at once";
            }
        }
        return result;
    }
    static int32_t Record(void* host, TPDFUtil*, const TPDFUtilMessage* message)
    {
        static_cast<PDFUtilTransferTest*>(host)->messages.push_back(message->fCode);
        static_cast<PDFUtilTransferTest*>(host)->values.push_back(message->fValue);
        return 0;
    }
    bool Told(int32_t code, int32_t value) const
    {
        for (size_t i = 0; i < messages.size(); i++)
            if (messages[i] == code && values[i] == value) return true;
        return false;
    }
    std::string path;
    int32_t delay = INT_MAX;
};

TEST_F(PDFUtilTransferTest, ASavedDocumentLoadsIntoTheViewerAndOpens)
{
    struct Case {
        bool fWholeBody;
        uint32_t fMode;
        int32_t fState;
    };
    for (const Case c : {Case{false, TOVA_PDFUTIL_MODEFLAG_RANGE, TOVA_PDFSTATE_FIRSTPAGE_SIZE},
                         Case{true, TOVA_PDFUTIL_MODEFLAG_NO_RANGE, TOVA_PDFSTATE_WHOLE_CONTENT}}) {
        SCOPED_TRACE(c.fWholeBody);
        // Longer than the transfer buffer, moved one buffer a step.
        const std::string pdf = Document(2, 3000);
        HoldDocument(pdf, c.fWholeBody);
        messages.clear();
        values.clear();
        viewer->fTimeSlice = 0;
        // The document's own work waits for the transfer, and goes on after it.
        viewer->fState = TOVA_PDFSTATE_DONE;
        viewer->fVisitedStates = 1u << TOVA_PDFSTATE_DISPLAY;
        ASSERT_EQ(TPDFDownload_StartSave(viewer, path.c_str(), tova_true), 0);
        EXPECT_EQ(TPDFUtil_Step(viewer), TOVA_E_WOULDBLOCK);
        EXPECT_EQ(viewer->fState, TOVA_PDFSTATE_DONE) << "not while the transfer runs";
        EXPECT_EQ(RunSteps(viewer), 0);
        EXPECT_EQ(viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SAVE, 0u);
        EXPECT_TRUE(Told(20, 0));
        EXPECT_GT(std::count(messages.begin(), messages.end(), 20), 2) << "told step by step";
        EXPECT_EQ(viewer->fState, TOVA_PDFSTATE_DISPLAY);

        TPDFUtil* reader = TPDFUtil_BREK_New(this, Record);
        ASSERT_NE(reader, nullptr);
        TDocJoin_SetDeviceSize(reader->fHandle, 100, 100);
        reader->fTimeSlice = 0;
        // The store it had goes; the loaded one fetches through the same class.
        reader->fScatterContent = TScatterContent_New(&fClass, nullptr);
        ASSERT_EQ(TPDFDownload_StartLoad(reader, path.c_str()), 0);
        EXPECT_EQ(RunSteps(reader), 0);
        EXPECT_EQ(delay, 0) << "the loaded document opens at once";
        EXPECT_TRUE(Told(21, 0));
        EXPECT_EQ(reader->fModeFlag & (uint32_t(TOVA_PDFUTIL_MODEFLAG_LOAD) | TOVA_PDFUTIL_MODEFLAG_RANGE |
                                       TOVA_PDFUTIL_MODEFLAG_NO_RANGE),
                  c.fMode);
        EXPECT_EQ(reader->fState, c.fState);
        ASSERT_NE(reader->fScatterContent, nullptr);
        EXPECT_EQ(TScatterContent_CurrentLength(reader->fScatterContent), int32_t(pdf.size()));
        EXPECT_EQ(reader->fScatterContent->fContentClass, &fClass);
        // The loaded store is the reader's own: the document opens from it.
        for (int32_t round = 0; round < 50 && reader->fState != TOVA_PDFSTATE_DONE; round++) TPDFUtil_Step(reader);
        EXPECT_EQ(TPDFUtil_NumPages(reader), 2);
        TPDFUtil_Delete(reader);
    }
}

TEST_F(PDFUtilTransferTest, AFileWithoutAStoreLoadsNothingAndEndsTheStates)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite("\0\0\0\0\0\0\0\0", 1, 8, file);  // version 0, kind 0
    fclose(file);
    viewer->fState = TOVA_PDFSTATE_DISPLAY;
    ASSERT_EQ(TPDFDownload_StartLoad(viewer, path.c_str()), 0);
    EXPECT_EQ(RunSteps(viewer), TOVA_E_INVAL);
    EXPECT_TRUE(Told(21, TOVA_E_INVAL));
    EXPECT_EQ(viewer->fState, TOVA_PDFSTATE_DONE);
    EXPECT_NE(viewer->fScatterContent, nullptr) << "the store it had is kept";
}

TEST_F(PDFUtilTransferTest, ADownloadFetchesThroughTheDocumentsOwnClass)
{
    Hold(0, 4096);
    TScatterContent_SetContentLength(Store(), 8192);
    fScripted.fRounds = 0;
    fScripted.fStatus = 206;
    fScripted.fHeader = "Content-Range: bytes 4096-8191/8192\r\n";
    fScripted.fBody = std::string(4096, 'q');
    ASSERT_EQ(TPDFDownload_StartDownload(viewer, path.c_str()), 0);
    EXPECT_EQ(Store()->fContentClass, &fClass);
    EXPECT_EQ(TPDFUtil_Step(viewer, &delay), TOVA_E_IOSLEEP);
    EXPECT_EQ(delay, 0) << "the answer is looked for at once";
    EXPECT_EQ(RangesSent(), std::vector<std::string>{"bytes=4096-8191"}) << "the rest of the document";
    // The step writes the answer into the store and the file takes it.
    RunUntilIdle();
    EXPECT_EQ(RunSteps(viewer), 0);
    EXPECT_TRUE(Told(TOVA_PDFNOTIFY_DOWNLOAD, 0));
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string written(9000, '\0');
    written.resize(fread(written.data(), 1, written.size(), file));
    fclose(file);
    EXPECT_EQ(written, std::string(4096, 'p') + std::string(4096, 'q'));
    EXPECT_NE(viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_ENDED, 0u);
}

TEST_F(PDFUtilTransferTest, AStopEndsARunningTransferAndTellsTheHostOnce)
{
    HoldDocument(TwoPageDocument(), false);
    ASSERT_EQ(TPDFDownload_StartSave(viewer, path.c_str(), tova_true), 0);
    EXPECT_EQ(TPDFDownload_StartFillUp(viewer), TOVA_E_GENERIC);  // one transfer at a time
    messages.clear();
    values.clear();
    TPDFUtil_Abort(viewer);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), 20), 1);
    EXPECT_TRUE(Told(20, TOVA_E_GENERIC));
    EXPECT_EQ(viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SAVE, 0u);
    EXPECT_EQ(viewer->fFile, tova_file_nil);
    // A stop ends the states of a document not shown, or still at its first
    // response; a shown one keeps its state for the next command.
    for (const auto& [state, shown, after] : {std::tuple{TOVA_PDFSTATE_DISPLAY, true, TOVA_PDFSTATE_DISPLAY},
                                              std::tuple{TOVA_PDFSTATE_CHECK_HTTPHEADER, true, TOVA_PDFSTATE_DONE},
                                              std::tuple{TOVA_PDFSTATE_DISPLAY, false, TOVA_PDFSTATE_DONE}}) {
        viewer->fState = state;
        viewer->fDisplayBits = shown ? uint32_t(TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN) : 0u;
        TPDFUtil_Abort(viewer);
        EXPECT_EQ(viewer->fState, after) << state << shown;
    }

    // Going away stops it, but a host told the viewer is destroyed hears
    // nothing more of it (it would name a freed viewer).
    ASSERT_EQ(TPDFDownload_StartSave(viewer, path.c_str(), tova_true), 0);
    messages.clear();
    TPDFUtil_NotifyCode(viewer, TOVA_PDFMES_DESTROYED);
    TPDFUtil_Delete(viewer);
    viewer = nullptr;
    EXPECT_EQ(messages, std::vector<int32_t>{TOVA_PDFMES_DESTROYED});
}

TEST_F(PDFUtilTransferTest, AFillUpBeyondDmaxStopsWithItsError)
{
    Hold(0, 4096);
    viewer->fDMax = 4095;
    ASSERT_EQ(TPDFDownload_StartFillUp(viewer), 0);
    Store()->fLastOffset = 4095;  // exactly dmax: goes on
    EXPECT_EQ(TPDFUtil_Step(viewer), TOVA_E_IOSLEEP);
    EXPECT_FALSE(Told(TOVA_PDFMES_ERROR_TOO_LARGE, 0));
    viewer->fDMax = 4094;
    delay = INT_MAX;
    EXPECT_EQ(TPDFUtil_Step(viewer, &delay), TOVA_E_GENERIC);
    EXPECT_EQ(delay, 0) << "the answer still on its way is looked for at once";
    EXPECT_TRUE(Told(TOVA_PDFMES_ERROR_TOO_LARGE, 0));
    EXPECT_TRUE(Told(TOVA_PDFNOTIFY_FILLUP, TOVA_E_GENERIC));
    EXPECT_EQ(viewer->fModeFlag & (TOVA_PDFUTIL_MODEFLAG_FILLUP | TOVA_PDFUTIL_MODEFLAG_FILLUP_ERROR),
              uint32_t(TOVA_PDFUTIL_MODEFLAG_FILLUP_ERROR));
}

}  // namespace

TEST_F(PDFUtilTransferTest, ADownloadResumesFromURLTextMadeAbsolute)
{
    TScatterContent_Delete(viewer->fScatterContent);
    viewer->fScatterContent = nullptr;
    viewer->fContentClass = &fClass;
    {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fputs(std::string(600, 'x').c_str(), file);
        fclose(file);
    }
    const char text[] = "HTTP://pdf.test/a/../doc.pdf";
    const int32_t length = int32_t(strlen(text));
    EXPECT_EQ(TPDFUtil_BREK_ResumeDownloadByURL(viewer, path.c_str(), text, length, 2000, nullptr, 0), TOVA_E_INVAL)
        << "without a page there are no schemes and no charset";
    EXPECT_EQ(viewer->fScatterContent, nullptr);
    // A page of a browser's pane (its charset the browser's default).
    TBrowser browser{};
    ASSERT_TRUE(TBrowser_StandardInitialize(&browser));
    TBrowserWindow* window = TBrowser_WindowNewWithInherit(&browser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    static TPageDepot page{};
    page.fPane = TBrowser_WindowRootPane(&browser, window);
    TNSPlugin_Instance instance{};
    instance.fPane = page.fPane;
    instance.fPageDepot = &page;
    NPP_t npp{viewer, &instance};
    viewer->fNPP = &npp;
    EXPECT_EQ(TPDFUtil_BREK_ResumeDownloadByURL(viewer, path.c_str(), text, length, 2000, nullptr, 0), 0);
    ASSERT_NE(Store(), nullptr);
    EXPECT_EQ(Text(TScatterContent_URL(Store())), "http://pdf.test/doc.pdf");
    EXPECT_EQ(RangesSent(), std::vector<std::string>{"bytes=600-1999"}) << "the rest after what the file holds";
    EXPECT_NE(viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_RESUMED, 0u);
    TScatterContent_StopLoading(Store());
    viewer->fNPP = nullptr;
    TBrowser_StandardFinalize(&browser);
}
