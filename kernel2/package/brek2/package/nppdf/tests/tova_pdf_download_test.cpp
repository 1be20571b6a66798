// The viewer's file operations: a cache saved as a state file loads back
// into a viewer ready to read, and a download writes the document into a
// file through the cache, fetching what is missing and resuming a part.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "kernel/tova/libtova/testing/tova_test_files.h"
#include "tova_scatter_test_support.h"

#include "../tova_pdf_download.h"
#include "../tova_pdfutil_range.h"
#include "../tova_scatter_state.h"

using namespace tova2;

namespace {

std::string Document(int32_t length)
{
    std::string doc = "%PDF-1.4\n";
    while (int32_t(doc.size()) < length) doc += char('a' + doc.size() % 26);
    doc.resize(size_t(length));
    return doc;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class PDFDownloadTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // A moving clock bounds every step by its budget.
        TovaTestClock::Set(1);
        fViewer = TPDFUtil_New();
        ASSERT_NE(fViewer, nullptr);
        char name[] = "/tmp/k2pdfv_fileXXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        fPath = name;
    }
    void TearDown() override
    {
        Drop(fViewer);
        std::remove(fPath.c_str());
        EXPECT_EQ(TovaTestFiles::OpenFiles(), 0);
        Tova2MemoryTest::TearDown();
    }
    static void Drop(TPDFUtil* viewer)
    {
        if (viewer->fScatterContent) TScatterContent_Delete(viewer->fScatterContent);
        viewer->fScatterContent = nullptr;
        TPDFUtil_Delete(viewer);
    }
    // A cache over the document with the given spans present.
    TScatterContent* Cache(const std::string& doc, std::initializer_list<std::pair<int32_t, int32_t>> spans,
                           int32_t length)
    {
        TScatterContent* cache = TScatterContent_New(nullptr, nullptr);
        EXPECT_NE(cache, nullptr);
        TScatterContent_SetURL(cache, FixedString_NewCS("http://example.test/a.pdf"));
        TScatterContent_SetContentLength(cache, length);
        for (auto [off, len] : spans) TScatterContent_AddBlock(cache, off, len, doc.data() + off, tova_false);
        return cache;
    }
    template <class Step>
    int32_t RunToEnd(Step step)
    {
        int32_t result = TOVA_E_WOULDBLOCK;
        for (int i = 0; i < 1000 && result == TOVA_E_WOULDBLOCK; ++i) result = step();
        return result;
    }
    TPDFUtil* fViewer = nullptr;
    std::string fPath;
};

}  // namespace

TEST_F(PDFDownloadTest, AStateFileLoadsBackIntoAViewerReadyToRead)
{
    const std::string doc = Document(5000);
    fViewer->fScatterContent = Cache(doc, {{0, 3000}, {3000, 2000}}, 5000);
    ASSERT_TRUE(TPDFUtil_CanSaveState(fViewer));
    ASSERT_EQ(TPDFUtil_SaveState(fViewer, fPath.c_str(), tova_true), TOVA_E_OK);
    EXPECT_EQ(TPDFUtil_LoadState(fViewer, fPath.c_str()), TOVA_E_GENERIC);  // one operation at a time
    EXPECT_EQ(RunToEnd([&] { return TPDFUtil_SaveStep(fViewer, 300); }), TOVA_E_OK);
    EXPECT_EQ(fViewer->fProgressCode, TOVA_PDFMES_SAVE_PROGRESS);
    EXPECT_EQ(fViewer->fProgressResult, TOVA_E_OK);
    EXPECT_EQ(fViewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SAVING, 0u);

    TPDFUtil* loaded = TPDFUtil_New();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(TPDFUtil_LoadState(loaded, fPath.c_str()), TOVA_E_OK);
    EXPECT_EQ(RunToEnd([&] { return TPDFUtil_LoadStep(loaded, 300); }), TOVA_E_OK);
    ASSERT_NE(loaded->fScatterContent, nullptr);
    EXPECT_EQ(TScatterContent_CurrentLength(loaded->fScatterContent), 5000);
    EXPECT_EQ(loaded->fState, TOVA_PDFSTATE_CHECK_FIRSTPAGE_SIZE);
    EXPECT_TRUE(loaded->fModeFlag & TOVA_PDFUTIL_MODEFLAG_RANGE);
    EXPECT_EQ(loaded->fProgressCode, TOVA_PDFMES_LOAD_PROGRESS);
    EXPECT_EQ(loaded->fProgressResult, TOVA_E_OK);
    EXPECT_EQ(loaded->fModeFlag & TOVA_PDFUTIL_MODEFLAG_LOADING, 0u);
    EXPECT_EQ(BlockBytes(loaded->fScatterContent, TScatterContent_FindBlock(loaded->fScatterContent, 3000)),
              doc.substr(3000));
    Drop(loaded);
}

TEST_F(PDFDownloadTest, ABareSaveWritesTheDocumentBytes)
{
    const std::string doc = Document(2500);
    fViewer->fScatterContent = Cache(doc, {{0, 2500}}, 2500);
    ASSERT_EQ(TPDFUtil_SaveState(fViewer, fPath.c_str(), tova_false), TOVA_E_OK);
    EXPECT_EQ(RunToEnd([&] { return TPDFUtil_SaveStep(fViewer, 300); }), TOVA_E_OK);
    EXPECT_EQ(ReadFile(fPath), doc);
}

TEST_F(PDFDownloadTest, AStateFileWithoutAUsableCacheIsRejected)
{
    struct Case {
        std::string file;
        tova_bool done_state;
    };
    uint8_t header[8];
    TScatterContent_PutWord(header, 0);
    TScatterContent_PutWord(header + 4, 0);
    const std::string no_cache(reinterpret_cast<char*>(header), 8);
    // A cache record with its URL but no blocks.
    TScatterContent* empty = TScatterContent_New(nullptr, nullptr);
    ASSERT_NE(empty, nullptr);
    TScatterContent_SetURL(empty, FixedString_NewCS("http://example.test/a.pdf"));
    TScatterContent_SetContentLength(empty, 100);
    TScatterContentWriter writer{};
    TScatterContent_BeginWrite(&writer, empty, 0);
    uint8_t body[512];
    uint8_t* at = body;
    int32_t room = int32_t(sizeof body);
    ASSERT_EQ(TScatterContent_Write(&writer, &at, &room), TOVA_E_OK);
    TScatterContent_Delete(empty);
    TScatterContent_PutWord(header + 4, 1);
    const std::string no_data = std::string(reinterpret_cast<char*>(header), 8) +
                                std::string(reinterpret_cast<char*>(body), size_t(at - body));
    for (const Case& c : {Case{no_cache, tova_false}, Case{no_data, tova_true}}) {
        WriteFile(fPath, c.file);
        TPDFUtil* loaded = TPDFUtil_New();
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(TPDFUtil_LoadState(loaded, fPath.c_str()), TOVA_E_OK);
        EXPECT_EQ(RunToEnd([&] { return TPDFUtil_LoadStep(loaded, 300); }), TOVA_E_INVAL);
        EXPECT_EQ(loaded->fScatterContent, nullptr);
        EXPECT_EQ(loaded->fState == TOVA_PDFSTATE_DONE, bool(c.done_state));
        Drop(loaded);
    }
    EXPECT_EQ(TPDFUtil_LoadState(fViewer, "/tmp/k2pdfv_no_such_file"), TOVA_E_GENERIC);
}

TEST_F(PDFDownloadTest, ADownloadCopiesTheCacheIntoTheFile)
{
    const std::string doc = Document(3000);
    fViewer->fScatterContent = Cache(doc, {{0, 1500}, {1500, 1500}}, 3000);
    ASSERT_TRUE(TPDFUtil_CanDownloadToFile(fViewer));
    ASSERT_EQ(TPDFUtil_DownloadToFile(fViewer, fPath.c_str()), TOVA_E_OK);
    EXPECT_FALSE(TPDFUtil_CanDownloadToFile(fViewer));
    int32_t result = TOVA_E_WOULDBLOCK;
    for (int i = 0; i < 100 && (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP); ++i) {
        result = TPDFUtil_DownloadStep(fViewer, 100);
        if (result == TOVA_E_WOULDBLOCK) {
            EXPECT_LT(fViewer->fProgressPercent, 100);
        }
    }
    EXPECT_EQ(result, TOVA_E_OK);
    EXPECT_EQ(ReadFile(fPath), doc);
    EXPECT_EQ(fViewer->fProgressPercent, 100);
    EXPECT_EQ(fViewer->fModeFlag & (TOVA_PDFUTIL_MODEFLAG_DOWNLOADING | TOVA_PDFUTIL_MODEFLAG_DOWNLOADED),
              TOVA_PDFUTIL_MODEFLAG_DOWNLOADED);
    EXPECT_TRUE(fViewer->fDisplayFlags & TOVA_PDFUTIL_DISPLAY_REDRAW);
    EXPECT_FALSE(fViewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR);
}

TEST_F(PDFDownloadTest, AMissingPartIsRequestedInChunks)
{
    ScriptedNet net;
    const std::string doc = Document(3000);
    fViewer->fRmax = 1000;
    fViewer->fScatterContent = Cache(doc, {{0, 1024}}, 3000);
    ASSERT_EQ(TPDFUtil_DownloadToFile(fViewer, fPath.c_str()), TOVA_E_OK);
    // The first kilobyte goes out, then the step waits for the rest.
    EXPECT_EQ(TPDFUtil_DownloadStep(fViewer, 100), TOVA_E_IOSLEEP);
    ASSERT_EQ(ScriptedNet::sOpened.size(), 1u);
    EXPECT_EQ(ScriptedNet::sOpened[0].range, "bytes=1024-2023");
    // Still on its way: asked once only.
    EXPECT_EQ(TPDFUtil_DownloadStep(fViewer, 100), TOVA_E_IOSLEEP);
    EXPECT_EQ(ScriptedNet::sOpened.size(), 1u);
    EXPECT_EQ(ReadFile(fPath), doc.substr(0, 1024));
}

TEST_F(PDFDownloadTest, ResumingAWholeFileRequestsNothing)
{
    ScriptedNet net;
    WriteFile(fPath, Document(2000));
    const char url[] = "http://example.test/a.pdf";
    EXPECT_EQ(TPDFUtil_ResumeDownload(fViewer, fPath.c_str(), url, int32_t(sizeof url - 1), 2000, nullptr, 0),
              TOVA_E_GENERIC);
    EXPECT_TRUE(ScriptedNet::sOpened.empty());
    EXPECT_EQ(fViewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOADING, 0u);
}

TEST_F(PDFDownloadTest, AResumeContinuesAtTheEndOfThePartialFile)
{
    ScriptedNet net;
    const std::string doc = Document(3000);
    WriteFile(fPath, doc.substr(0, 1200));
    fViewer->fRmax = 4096;
    const char url[] = "http://example.test/a.pdf";
    const char validator[] = "Mon, 04 Jan 2027 10:00:00 GMT";
    ASSERT_EQ(TPDFUtil_ResumeDownload(fViewer, fPath.c_str(), url, int32_t(sizeof url - 1), -1, validator,
                                      int32_t(sizeof validator - 1)),
              TOVA_E_OK);
    ASSERT_EQ(ScriptedNet::sOpened.size(), 1u);
    EXPECT_EQ(ScriptedNet::sOpened[0].range, "bytes=1200-5295");
    EXPECT_EQ(ScriptedNet::sOpened[0].validator, validator);
    EXPECT_EQ(TPDFUtil_DownloadStep(fViewer, 100), TOVA_E_IOSLEEP);  // the length is not known yet
    TContent* answer = ScriptedNet::sOpened[0].content;
    ScriptedNet::Answer(answer, 206, "Content-Range: bytes 1200-2999/3000\r\n", "", false);
    TPDFUtil_DownloadResponseProc(fViewer, answer);
    EXPECT_EQ(TScatterContent_ContentLength(fViewer->fScatterContent), 3000);
    EXPECT_EQ(fViewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR, 0u);
}

TEST_F(PDFDownloadTest, AWholeAnswerEndsTheDownloadOfAViewerThatCannotViewIt)
{
    ScriptedNet net;
    const std::string doc = Document(3000);
    fViewer->fNmax = 0;
    fViewer->fScatterContent = Cache(doc, {{0, 1024}}, 3000);
    ASSERT_EQ(TPDFUtil_DownloadToFile(fViewer, fPath.c_str()), TOVA_E_OK);
    // The first kilobyte goes out, then the step waits for the rest.
    EXPECT_EQ(TPDFUtil_DownloadStep(fViewer, 100), TOVA_E_IOSLEEP);
    ASSERT_EQ(ScriptedNet::sOpened.size(), 1u);
    TContent* answer = ScriptedNet::sOpened[0].content;
    ScriptedNet::Answer(answer, 200, "Content-Length: 3000\r\n", "", false);
    TPDFUtil_DownloadResponseProc(fViewer, answer);
    EXPECT_TRUE(fViewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_NO_RANGE);
    EXPECT_EQ(fViewer->fState, TOVA_PDFSTATE_DONE);
    EXPECT_EQ(fViewer->fLastNotify, TOVA_PDFMES_ERROR_RESPONSE);
    EXPECT_EQ(fViewer->fNotifyArgument2, 200);
    EXPECT_EQ(TPDFUtil_DownloadStep(fViewer, 100), TOVA_E_GENERIC);
    EXPECT_EQ(fViewer->fProgressResult, TOVA_E_GENERIC);
    EXPECT_EQ(fViewer->fModeFlag & (TOVA_PDFUTIL_MODEFLAG_DOWNLOADING | TOVA_PDFUTIL_MODEFLAG_DOWNLOADED), 0u);
}

TEST_F(PDFDownloadTest, AnErrorStatusFailsTheDownload)
{
    struct Case {
        int32_t status;
        tova_bool resuming;
        tova_bool error;
    };
    const Case cases[] = {{200, tova_false, tova_false}, {206, tova_false, tova_false}, {-1, tova_false, tova_false},
                          {404, tova_false, tova_true},  {416, tova_true, tova_true},   {416, tova_false, tova_false}};
    for (const Case& c : cases) {
        TPDFUtil* viewer = TPDFUtil_New();
        ASSERT_NE(viewer, nullptr);
        if (c.resuming) viewer->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_RESUMING;
        TContent* content = TBrowserContent_NewForURL(nullptr, tova_handle_nil, 0, 0);
        ASSERT_NE(content, nullptr);
        TContentSpec_StoreStatus(content->fSpec, c.status);
        TPDFUtil_DownloadResponseProc(viewer, content);
        EXPECT_EQ((viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR) != 0, bool(c.error)) << c.status;
        TContent_Release(content);
        Drop(viewer);
    }
}

TEST_F(PDFDownloadTest, AResumeWithoutMemoryLeavesNothing)
{
    ScriptedNet net;
    WriteFile(fPath, Document(100));
    const char url[] = "http://example.test/a.pdf";
    const char validator[] = "Mon, 04 Jan 2027 10:00:00 GMT";
    Tova2FailEachAllocation(
        [&] {
            TPDFUtil* viewer = TPDFUtil_New();
            if (!viewer) return false;
            const int32_t r = TPDFUtil_ResumeDownload(viewer, fPath.c_str(), url, int32_t(sizeof url - 1), 3000,
                                                      validator, int32_t(sizeof validator - 1));
            Drop(viewer);
            for (ScriptedRequest& q : ScriptedNet::sOpened) TContent_Release(q.content);
            ScriptedNet::sOpened.clear();
            return r == TOVA_E_OK;
        },
        [] {}, [] {});
}
