// The PDF peer: files pass through to the file peers; the memory peer is
// switched on once and reports what is done outside its span.
#include "application/win32/sk3atx/pdfpeer/tova_pdf_peer.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/testing/tova_test_files.h"

namespace tova2 {
namespace {

// Runs the peer's calls in two tests: one takes a temporary file through write, seek and read, the
// other takes the memory peer through early use, start, second start and end. TovaExpectAsserts
// collects the asserts raised in its block, so a test can count them and look for their text while
// the calls carry on. The memory peer's flag is a global, so the second test depends on finding it
// at 0 and leaves it at 0.
class PDFPeerTest : public Tova2MemoryTest {};

TEST_F(PDFPeerTest, FilesAreWrittenReadAndSoughtThroughTheFilePeers)
{
    const std::string path = testing::TempDir() + "pdf_peer_test.bin";
    // A file left by an earlier run would let the read-only open below succeed.
    std::remove(path.c_str());
    EXPECT_EQ(TPDFPeer_FileOpen(path.c_str(), TOVA_FILE_MODE_READ), tova_file_nil);
    const tova_file out = TPDFPeer_FileOpen(path.c_str(), TOVA_FILE_MODE_WRITE | 12);
    ASSERT_NE(out, tova_file_nil);
    EXPECT_EQ(TPDFPeer_FileWrite(out, "0123456789", 10), 10);
    EXPECT_NE(TPDFPeer_FileClose(out), 0);

    const tova_file in = TPDFPeer_FileOpen(path.c_str(), TOVA_FILE_MODE_READ);
    ASSERT_NE(in, tova_file_nil);
    // Seeking 0 from the end answers the length, here the ten bytes written.
    EXPECT_EQ(TPDFPeer_FileSeek(in, 0, 2), 10);
    EXPECT_EQ(TPDFPeer_FileSeek(in, 6, 0), 6);
    char buffer[8] = {};
    // From position 6 of 10 only four bytes remain, so asking for 8 yields 4 and the next read 0.
    EXPECT_EQ(TPDFPeer_FileRead(in, buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(TPDFPeer_FileRead(in, buffer, 8), 0);
    EXPECT_NE(TPDFPeer_FileClose(in), 0);
    EXPECT_EQ(TovaTestFiles::OpenFiles(), 0);
    std::remove(path.c_str());
}

TEST_F(PDFPeerTest, TheMemoryPeerReportsUseOutsideItsSpanAndGoesOn)
{
    {
        TovaExpectAsserts asserts;
        void* early = TPDFPeer_MemoryAlloc(16);
        EXPECT_NE(early, nullptr);
        TPDFPeer_MemoryFree(early);
        TPDFPeer_MemoryFinalize();
        // One each from the allocation, the free and the finalisation.
        EXPECT_EQ(asserts.Count(), 3u);
        EXPECT_TRUE(asserts.Saw("gPdf_MemoryPeerInitialized"));
    }
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(TPDFPeer_MemoryInitialize(), 1);
        EXPECT_EQ(gPdf_MemoryPeerInitialized, 1);
        void* block = TPDFPeer_MemoryAlloc(32);
        ASSERT_NE(block, nullptr);
        TPDFPeer_MemoryFree(block);
        TPDFPeer_MemoryFree(nullptr);
        EXPECT_EQ(asserts.Count(), 0u);
        // A second start without an end is reported; the peer stays on.
        EXPECT_EQ(TPDFPeer_MemoryInitialize(), 1);
        // The text sought is the asserted expression itself, so renaming the flag means changing
        // it here too.
        EXPECT_TRUE(asserts.Saw("!gPdf_MemoryPeerInitialized"));
        EXPECT_EQ(gPdf_MemoryPeerInitialized, 1);
        TPDFPeer_MemoryFinalize();
        EXPECT_EQ(gPdf_MemoryPeerInitialized, 0);
        EXPECT_EQ(asserts.Count(), 1u);
    }
    EXPECT_EQ(tova_return_zero(), 0);
    EXPECT_EQ(tova_return_zero(1, "x", 2.0), 0);
}

}  // namespace
}  // namespace tova2
