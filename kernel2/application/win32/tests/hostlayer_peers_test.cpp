// The second-line host layer's real peers under the second line's memory
// manager: the memory area and mutex of the browser start, debug and
// assertion reports, file opens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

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
