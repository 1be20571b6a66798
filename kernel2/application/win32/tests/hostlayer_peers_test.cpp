// The second-line host layer's real peers under the second line's memory
// manager: the memory area and mutex of the browser start, debug and
// assertion reports, file opens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "application/win32/hostlayer_MemoryArea.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_Peer.h"
#include "tova/libtova/memory/tova_memory.h"

namespace {

std::string gPrinted;
std::string gAsserted;
void Print(const char* text) { (gPrinted += text) += '\n'; }
void Assertion(const char* text) { gAsserted += text; }

class HostPeersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gPrinted.clear();
        gAsserted.clear();
        tovaDebugLogDebugProc(Print, Print, Assertion);
    }
    void TearDown() override
    {
        tova2::HostMemory_End();
        tovaDebugLogDebugProc(nullptr, nullptr, nullptr);
    }
};

tova_bool Release(void*, int32_t) { return tova_false; }

TEST_F(HostPeersTest, TheManagerRunsOnTheHostsAreaAndMutex)
{
    ASSERT_TRUE(tova2::HostMemory_Start());
    EXPECT_NE(gPrinted.find("Memory manager starts up.\n"), std::string::npos);
    EXPECT_NE(gPrinted.find("(2047 blocks of 4096 bytes)"), std::string::npos) << gPrinted;
    ASSERT_NE(tova2::tova_memory_state().fMutex, nullptr);

    tova_handle h = tova2::tova_std_handle_alloc(5000);
    EXPECT_EQ(tova2::tova_std_handle_size(h), 8192);
    tova2::tova_std_handle_free(h);

    // A third new-handler is refused and reported through the assertion peer.
    EXPECT_TRUE(tova2::tova_std_memory_set_new_handler(Release, nullptr));
    EXPECT_TRUE(tova2::tova_std_memory_set_new_handler(Release, &gPrinted));
    EXPECT_FALSE(tova2::tova_std_memory_set_new_handler(Release, &gAsserted));
    EXPECT_NE(gAsserted.find("tova_memory("), std::string::npos) << gAsserted;
    EXPECT_NE(gAsserted.find(" -- assertion failed.\n\t\n"), std::string::npos) << gAsserted;
    EXPECT_TRUE(tova2::tova_std_memory_clear_new_handler(Release, nullptr));
    EXPECT_TRUE(tova2::tova_std_memory_clear_new_handler(Release, &gPrinted));

    gAsserted.clear();
    tova2::HostMemory_End();
    EXPECT_EQ(gAsserted, "");  // everything was given back
    EXPECT_FALSE(tova2::HostMemory_Started());
    EXPECT_EQ(tova2::tova_memory_state().fMutex, nullptr);
}

TEST_F(HostPeersTest, ExclusiveOpenWithoutCreateFailsWithItsLogLine)
{
    char folder[] = "/tmp/k2mem_peer_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string("/C|") + folder + "/new.txt";
    for (int32_t mode : {0x10 | 2, 0x18 | 2}) {
        gPrinted.clear();
        EXPECT_EQ(tovaFileOpenPeer(path.c_str(), mode), tova_file_nil) << mode;
        EXPECT_NE(gPrinted.find("tovaFileOpenPeer: cannot open file: C:\\"), std::string::npos) << gPrinted;
        EXPECT_NE(access((std::string(folder) + "/new.txt").c_str(), F_OK), 0) << mode;
    }
    tova_file file = tovaFileOpenPeer(path.c_str(), 0x14 | 2);  // create new
    ASSERT_NE(file, tova_file_nil);
    EXPECT_EQ(tovaFileWritePeer(file, "abc", 3), 3);
    EXPECT_EQ(tovaFileSeekPeer(file, 0, 2), 3);
    EXPECT_NE(tovaFileClosePeer(file), 0);
    EXPECT_EQ(tovaFileOpenPeer(path.c_str(), 0x14 | 2), tova_file_nil);  // exists now
    EXPECT_EQ(tovaFileDeletePeer(path.c_str()), 0);
    EXPECT_EQ(rmdir(folder), 0);
}

TEST_F(HostPeersTest, AShiftJisTrailByteLikeABarStaysItself)
{
    char out[32];
    ASSERT_TRUE(FilePeer_NativePath("/C|/a\x83\x7C/b|c", out, sizeof out));
    EXPECT_EQ(std::string(out), "C:\\a\x83\x7C\\b:c");
}

}  // namespace

// ---- HTTP log and dumps ------------------------------------------------------------

#include "application/win32/hostlayer_PeerLog.h"

namespace {

std::string gLog;
const tova2::THostCommLog kRecordingLog = {
    [](int32_t status) { gLog += "status " + std::to_string(status) + "|"; },
    [](const char* name, const char* value) { gLog += std::string(name) + "=" + value + "|"; },
    [](const char* data, int32_t length) { gLog += "post " + std::string(data, length) + "|"; },
    [](const char* a) { gLog += std::string("dump ") + a + "|"; },
    [](const char* a, const char* b) { gLog += std::string("dump ") + a + "," + b + "|"; },
    [](const char* a, const char* b, const char* c) { gLog += std::string("dump ") + a + "," + b + "," + c + "|"; },
};

class HostLogTest : public HostPeersTest {
protected:
    void SetUp() override
    {
        HostPeersTest::SetUp();
        ASSERT_TRUE(tova2::HostMemory_Start());
        gLog.clear();
        tova2::HostCommLog_Set(&kRecordingLog);
    }
    void TearDown() override
    {
        tova2::HostCommLog_Set(nullptr);
        gAsserted.clear();
        HostPeersTest::TearDown();
        EXPECT_EQ(gAsserted, "") << "the peers left kernel memory held";
    }
};

TEST_F(HostLogTest, AResponseHeaderBecomesAStatusAndHeaderLines)
{
    const std::string block = "http/1.1 404 Not Found\r\n\r\nContent-Type: text/html\nX-Empty:\r\nBare\r\n";
    tovaNXHTMLLogNotifyHTTPResponseHeaderPeer(block.data(), int32_t(block.size()) - 2);
    EXPECT_EQ(gLog, "status 404|Content-Type=text/html|X-Empty=|=Bare|");
    gLog.clear();
    tovaNXHTMLLogNotifyHTTPResponseHeaderPeer("HTTP/1.0", 8);  // no number: 0
    tovaNXHTMLLogNotifyHTTPResponseHeaderPeer("HTTP/1.0 200", 12);  // the code ends the block
    tovaNXHTMLLogNotifyHTTPAddPostDataPeer("a=1&b", 3);
    tovaNXHTMLLogNotifyHTTPAddPostDataPeer(nullptr, 5);
    EXPECT_EQ(gLog, "status 0|status 200|post a=1|");
    tova2::HostCommLog_Set(nullptr);
    tovaNXHTMLLogNotifyHTTPAddPostDataPeer("a=1", 3);  // no log: dropped
    tovaNXHTMLLogNotifyHTTPResponseHeaderPeer("HTTP/1.0 200\r\nA: b", 18);
    EXPECT_EQ(gLog, "status 0|status 200|post a=1|");
}

TEST_F(HostLogTest, DumpsHandOverAsManyTextsAsTheirKindAsks)
{
    const tova2::tova_slice a{"tag!", 3}, b{"attr", 4}, c{"value", 5};
    BREK2HTMLDebugDumpPeer(0, &a, &b, &c);
    BREK2HTMLDebugDumpPeer(1, &a, &b, &c);
    BREK2HTMLDebugDumpPeer(2, &a, nullptr, &c);
    BREK2HTMLDebugDumpPeer(3, &a, &b, &c);
    BREK2HTMLDebugDumpPeer(-1, &a, &b, &c);
    EXPECT_EQ(gLog, "dump tag|dump tag,attr|dump tag,,value|");
    tova2::HostCommLog_Set(nullptr);
    BREK2HTMLDebugDumpPeer(0, &a, &b, &c);  // no log: dropped, and the copies freed (checked at the end)
    EXPECT_EQ(gLog, "dump tag|dump tag,attr|dump tag,,value|");
}

TEST_F(HostLogTest, ADumpThatCannotBeCopiedIsDropped)
{
    std::vector<void*> taken;
    for (int32_t size : {4096, 8})
        while (void* p = tova2::tova_std_memory_alloc(size))
            taken.push_back(p);
    const tova2::tova_slice a{"tag", 3};
    BREK2HTMLDebugDumpPeer(2, &a, &a, &a);
    tovaNXHTMLLogNotifyHTTPResponseHeaderPeer("A: b", 4);
    EXPECT_EQ(gLog, "");
    for (void* p : taken)
        tova2::tova_std_memory_free(p);
}

}  // namespace
