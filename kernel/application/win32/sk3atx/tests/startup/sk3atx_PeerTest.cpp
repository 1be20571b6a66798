// Host layer peers: debug output, assertion reports, files, time, pixel order, background thread.
#include "application/win32/sk3atx/startup/sk3atx_Peer.h"
#include "platform/sys/sync.h"
#include "platform/sys/time.h"
#include "tova/libtova/tank/tova_memory.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

// The log procs are plain functions with no context argument, so what they catch has to live in
// globals. Print appends, so a test clears gPrinted before it looks for new output; Assertion
// overwrites, so gAsserted holds just the latest report.
std::string gPrinted;
std::string gAsserted;
void Print(const char* text) { gPrinted += text; }
void Assertion(const char* text) { gAsserted = text; }

// Gives each test its own temporary folder and routes the peers' debug output into the globals
// above. A test hands KernelPath names to the peers and checks the result on disk through
// NativePath, ReadFile and WriteFile.
class PeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gPrinted.clear();
        gAsserted.clear();
        // Both print procs are the same function, so gPrinted does not tell through which of them
        // a text came.
        tovaDebugLogDebugProc(Print, Print, Assertion);
        char pattern[] = "/tmp/sk3atx_peer_XXXXXX";
        // mkdtemp writes the final name over the X's, so the pattern is a writable array and is
        // copied to fFolder only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fFolder = pattern;
    }
    void TearDown() override
    {
        // The procs outlast the fixture, so they are taken out before the next test begins.
        tovaDebugLogDebugProc(nullptr, nullptr, nullptr);
        std::string command = "rm -rf '" + fFolder + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    // The kernel path of a file in the test folder ("/C|/tmp/...").
    std::string KernelPath(const std::string& name) const { return "/C|" + fFolder + "/" + name; }
    // The same file under its host name. The tests work only while the platform layer resolves
    // "C:\tmp\..." to "/tmp/...".
    std::string NativePath(const std::string& name) const { return fFolder + "/" + name; }
    void WriteFile(const std::string& name, const std::string& content) const
    {
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before a peer opens the file.
        std::ofstream(NativePath(name), std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream in(NativePath(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string fFolder;
};

TEST_F(PeerTest, KernelPathsMapToPlatformPaths)
{
    struct Row {
        const char* name;
        const char* kernel;
        const char* native;
    } rows[] = {
        {"drive and leading slash", "/C|/work/a.txt", "C:\\work\\a.txt"},
        {"relative path", "data/x.bin", "data\\x.bin"},
        {"drive with a colon", "/c:/a.txt", "c:\\a.txt"},
        {"rooted path without a drive", "/work/a.txt", "\\work\\a.txt"},
        {"Shift_JIS pair with a 0x5C trail byte", "/C|/\x83\x5C/x", "C:\\\x83\x5C\\x"},
        {"0xF0 opens no pair", "a\xF0/b", "a\xF0\\b"},
        {"0x7F is no trail byte", "\x81\x7F/b", "\x81\x7F\\b"},
    };
    // For "/C|/work/a.txt" the leading slash goes, the bar becomes a colon and each slash a
    // backslash. Without a drive the leading slash stays, as a backslash. Bytes that belong to no
    // Shift_JIS pair are copied as they are, and the slash after them is still converted.
    for (const Row& row : rows) {
        char out[64];
        ASSERT_TRUE(FilePeer_NativePath(row.kernel, out, sizeof out)) << row.name;
        EXPECT_STREQ(out, row.native) << row.name;
    }
    // "C:\long" needs 8 bytes with its nul; a path that does not fit is refused, not cut.
    char small[4];
    EXPECT_FALSE(FilePeer_NativePath("/C|/long", small, sizeof small));
}

TEST_F(PeerTest, OpenModes)
{
    // The mode is a sum of bits. By the rows, 1 reads, 4 creates, 8 truncates and 16 demands that
    // the file be new, so 22 is 16 + 4 + 2 and fails on an existing file. Without the 4, a missing
    // file is not made and 16 never opens.
    struct Row {
        const char* name;
        int32_t mode;
        bool exists;
        bool opens;
        const char* contentAfter;  // nil: file must not exist afterwards
    } rows[] = {
        {"read an existing file", 1, true, true, "old"},
        {"read a missing file", 1, false, false, nullptr},
        {"exclusive without create never opens", 16, true, false, "old"},
        {"truncate and exclusive without create never opens", 24, true, false, "old"},
        {"new file that must not exist, on an existing file", 22, true, false, "old"},
        {"new file that must not exist", 22, false, true, ""},
        {"create and truncate replaces the content", 12, true, true, ""},
        {"create keeps the content", 6, true, true, "old"},
        {"truncate an existing file", 10, true, true, ""},
        {"truncate a missing file", 10, false, false, nullptr},
    };
    for (const Row& row : rows) {
        // Mode and existence together make the name unique, as in "f22e" and "f22m", so no row
        // meets a file left by another.
        std::string name = "f" + std::to_string(row.mode) + (row.exists ? "e" : "m");
        if (row.exists)
            WriteFile(name, "old");
        // Cleared so that the message looked for below can only come from this row's open.
        gPrinted.clear();
        tova_file file = tovaFileOpenPeer(KernelPath(name).c_str(), row.mode);
        EXPECT_EQ(file != tova_file_nil, row.opens) << row.name;
        // Close answers nonzero on success, whereas rename and delete answer 0.
        if (file != tova_file_nil)
            EXPECT_NE(tovaFileClosePeer(file), 0) << row.name;
        else
            EXPECT_NE(gPrinted.find("tovaFileOpenPeer: cannot open file: C:\\"), std::string::npos) << row.name;
        // Rows without content ask access() instead, because ReadFile cannot tell a missing file
        // from an empty one.
        if (row.contentAfter)
            EXPECT_EQ(ReadFile(name), row.contentAfter) << row.name;
        else
            EXPECT_NE(access(NativePath(name).c_str(), F_OK), 0) << row.name;
    }
}

TEST_F(PeerTest, ReadWriteSeekDelete)
{
    // 23 is the 22 of the table above plus 1 for reading: a new file, written and read back
    // through one handle.
    tova_file file = tovaFileOpenPeer(KernelPath("rw").c_str(), 23);
    ASSERT_NE(file, tova_file_nil);
    EXPECT_EQ(tovaFileWritePeer(file, "hello world", 11), 11);
    EXPECT_EQ(tovaFileSeekPeer(file, 0, 2), 11);  // the size
    EXPECT_EQ(tovaFileSeekPeer(file, 6, 7), 6);   // any other origin is the beginning
    char buffer[16] = {};
    // From position 6 of 11 only 5 bytes are left, so a request for 16 returns 5. The zeroed
    // buffer supplies the nul for the comparison.
    EXPECT_EQ(tovaFileReadPeer(file, buffer, 16), 5);
    EXPECT_STREQ(buffer, "world");
    // At the end of the file a read gives 0, not an error.
    EXPECT_EQ(tovaFileReadPeer(file, buffer, 16), 0);
    // The read left the position at 11, so -2 from there is 9. Another -20 would land at -11,
    // before the beginning, and is refused with -1.
    EXPECT_EQ(tovaFileSeekPeer(file, -2, 1), 9);
    EXPECT_EQ(tovaFileSeekPeer(file, -20, 1), -1);
    EXPECT_NE(tovaFileClosePeer(file), 0);
    // A rename replaces a file of the new name and leaves none of the old.
    WriteFile("moved", "old");
    EXPECT_EQ(tovaFileRenamePeer(KernelPath("rw").c_str(), KernelPath("moved").c_str()), 0);
    EXPECT_EQ(ReadFile("moved"), "hello world");
    // The first rename took the old name away, so the same call now has no source and fails.
    EXPECT_EQ(tovaFileRenamePeer(KernelPath("rw").c_str(), KernelPath("moved").c_str()), -1);
    EXPECT_EQ(tovaFileDeletePeer(KernelPath("moved").c_str()), 0);
    EXPECT_EQ(tovaFileDeletePeer(KernelPath("moved").c_str()), -1);
}

TEST_F(PeerTest, FailureWatchRecordsFailedOpens)
{
    // The failure mark is shared state that lasts until cleared, so the test clears it before and
    // after.
    FilePeer_ClearFailure();
    EXPECT_EQ(tovaFileOpenPeer(KernelPath("missing").c_str(), 1), tova_file_nil);
    EXPECT_FALSE(FilePeer_FailureSeen());
    // Only an open that fails while the watch is on leaves the mark; the same failure just before
    // did not. The mark also survives turning the watch off.
    FilePeer_SetFailureWatch(true);
    EXPECT_EQ(tovaFileOpenPeer(KernelPath("missing").c_str(), 1), tova_file_nil);
    FilePeer_SetFailureWatch(false);
    EXPECT_TRUE(FilePeer_FailureSeen());
    FilePeer_ClearFailure();
}

TEST_F(PeerTest, AssertionReportFormat)
{
    tovaDebugAssertFailPeer("a == b", "tova_x.cpp", 42, nullptr, nullptr);
    // Without a message the tab and the last line feed are still printed, so the report keeps its
    // shape.
    EXPECT_EQ(gAsserted, "tova_x.cpp(42): a == b -- assertion failed.\n\t\n");
    tovaDebugAssertFailPeer("p", "m.cpp", 7, nullptr, "why");
    EXPECT_EQ(gAsserted, "m.cpp(7): p -- assertion failed.\n\twhy\n");
}

TEST_F(PeerTest, PrintsAreCutToTheBuffer)
{
    std::string big(40000, 'x');
    tovaDebugPrintfPeer("%s", big.c_str());
    // The 40000 characters are cut to 32767, which leaves one byte of 32768 for the nul.
    EXPECT_EQ(gPrinted.size(), 32767u);
    gPrinted.clear();
    tovaDebugPrintfWPeer("%d-%s", 5, "z");
    EXPECT_EQ(gPrinted, "5-z");
    // With no procs installed, prints and assertion reports are dropped rather than called through
    // null.
    tovaDebugLogDebugProc(nullptr, nullptr, nullptr);
    gPrinted.clear();
    tovaDebugPrintfPeer("nobody listens");
    tovaDebugAssertFailPeer("x", "f", 1, nullptr, nullptr);
    EXPECT_TRUE(gPrinted.empty());
}

TEST_F(PeerTest, PixelOrder)
{
    struct Row {
        const char* name;
        int32_t type;
        uint8_t after[4];
        int alpha;  // -1: none written
    } rows[] = {
        {"type 1 swaps and clears the top byte", 1, {0x22, 0x33, 0x44, 0x00}, -1},
        {"type 2 also keeps the top byte", 2, {0x22, 0x33, 0x44, 0x00}, 0x11},
        {"other types change nothing", 3, {0x44, 0x33, 0x22, 0x11}, -1},
    };
    for (const Row& row : rows) {
        // Two equal pixels in one column. Types 1 and 2 exchange bytes 0 and 2 and zero byte 3, so
        // 44 33 22 11 becomes 22 33 44 00; type 2 first saves the 11 as that pixel's mask byte.
        uint8_t pixels[8] = {0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11};
        uint8_t alpha[2] = {0xAA, 0xAA};
        tovaPixelMapOptimizePeer(row.type, 1, 2, pixels, alpha, 0, 0);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(pixels[i], row.after[i % 4]) << row.name << " byte " << i;
        // The 0xAA filled in beforehand shows that the mask was left alone.
        EXPECT_EQ(alpha[0], row.alpha < 0 ? 0xAA : row.alpha) << row.name;
        EXPECT_EQ(alpha[1], row.alpha < 0 ? 0xAA : row.alpha) << row.name;
    }
    uint8_t pixel[4] = {1, 2, 3, 4};
    tovaPixelMapOptimizePeer(2, 1, 1, pixel, nullptr, 0, 0);  // no mask given: pixels only
    EXPECT_EQ(pixel[0], 3);
}

TEST_F(PeerTest, TickFollowsThePlatformAndWraps)
{
    // Static, so that the lambda can read it without a capture.
    static uint32_t now = 0xFFFFFFF0u;
    plat::SetTickSource([] { return now; });
    tovaSystemInitializePeer();
    uint32_t before = tovaGetTickCountPeer();
    now += 0x20;
    // The clock passes from 0xFFFFFFF0 to 0x10, yet the unsigned difference is still 0x20. Callers
    // must measure time by subtraction, not by comparing ticks.
    EXPECT_EQ(tovaGetTickCountPeer() - before, 0x20u);
    EXPECT_EQ(tovaGetTickCountPeer(), 0x10u);
    plat::SetTickSource(nullptr);
}

TEST_F(PeerTest, LocalDateIsZeroBasedMonth)
{
    // Filled with -1 so that a field the peer never wrote would show.
    int32_t f[7] = {-1, -1, -1, -1, -1, -1, -1};
    const time_t before = time(nullptr);
    EXPECT_EQ(tovaGetCurrentDatePeer(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]), 0);
    const time_t after = time(nullptr);
    // The month may turn between the reads, and time() reads a coarse clock
    // that may lag the precise one by a tick: either side of it is right.
    const auto month = [](time_t t) {
        struct tm local;
        localtime_r(&t, &local);
        return std::make_pair(local.tm_year + 1900, local.tm_mon);
    };
    const std::pair<int32_t, int32_t> read(f[0], f[1]);
    EXPECT_TRUE(read == month(before) || read == month(after) || read == month(after + 1)) << f[0] << "-" << f[1];
    EXPECT_EQ(f[6], 0);
    // Each output may be null when the caller does not want it.
    EXPECT_EQ(tovaGetCurrentDatePeer(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(PeerTest, MemoryMutexIsReentrant)
{
    plat::CriticalSection section;
    tovaMemoryMutexLockPeer(&section);
    // The same thread takes the lock again; a mutex that was not reentrant would hang here. Each
    // lock needs its own unlock.
    tovaMemoryMutexLockPeer(&section);
    EXPECT_EQ(tovaMemoryMutexUnlockPeer(&section), 0);
    EXPECT_EQ(tovaMemoryMutexUnlockPeer(&section), 0);
    EXPECT_TRUE(section.tryEnter());
    section.leave();
    tovaMemoryMutexLockPeer(nullptr);  // no mutex yet: nothing to take
    EXPECT_EQ(tovaMemoryMutexUnlockPeer(nullptr), 0);
}

TEST_F(PeerTest, BackgroundThreadStops)
{
    BackgroundThread_Stop();  // none started: returns at once
    EXPECT_FALSE(BackgroundThread_Running());
    // A stop right after the start, before the thread has run, still ends it.
    for (int i = 0; i < 20; ++i) {
        BackgroundThread_Start();
        // True as soon as the start returns, whether or not the thread has been scheduled yet.
        // Later rounds also show that a stopped thread can be started again.
        EXPECT_TRUE(BackgroundThread_Running());
        BackgroundThread_Stop();
        EXPECT_FALSE(BackgroundThread_Running());
    }
}

}  // namespace
