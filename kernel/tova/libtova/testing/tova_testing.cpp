// Test support of the kernel: the test peers, the test tank and fault injection.
#include "tova/libtova/testing/tova_testing.h"

#include <pthread.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/sys/sync.h"

namespace {

// The same lock as the host's memory mutex, so that benchmarks over the test
// peers pay what the browser pays.
plat::CriticalSection gTestMemoryMutex;
// Guards gExpectAsserts and gDebugText, which any thread may reach through the assert and print
// peers. It is not recursive, so code run while it is held must not print through those peers or
// fail a check.
std::mutex gReportLock;
// The innermost open scope, or null; outer scopes hang from it through fOuter.
TovaExpectAsserts* gExpectAsserts = nullptr;
std::string gDebugText;

// Formats before taking the lock, so that other threads wait only for the append.
void AppendDebug(const char* format, va_list args)
{
    const std::string text = TovaFormatV(format, args);
    std::lock_guard<std::mutex> guard(gReportLock);
    gDebugText += text;
}

// Aligned to 1024 so that a tank's `misalign` is its exact distance from such a boundary: 4 starts
// it 4 bytes past one.
alignas(1024) uint8_t gTestArea[ScopedTovaTank::kAreaBytes];

}  // namespace

// Text beyond 32767 characters is cut off; the buffer's last byte is for the terminator.
std::string TovaFormatV(const char* format, va_list args)
{
    char buffer[32768];
    vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

// ---- Test peers ------------------------------------------------------------------------
extern "C" void tovaDebugAssertFailPeer(const char* expression, const char* file, int line, void*, const char* message)
{
    char text[4096];
    snprintf(text, sizeof text, "%s(%d): %s -- assertion failed.\n\t%s\n", file ? file : "", line,
             expression ? expression : "", message ? message : "");
    std::lock_guard<std::mutex> guard(gReportLock);
    // Only the innermost scope records the text; with no scope open the check fails the running
    // test. Either way the peer returns, and the code after the failed check goes on.
    if (gExpectAsserts) {
        gExpectAsserts->Record(text);
        return;
    }
    ADD_FAILURE() << "unexpected failed check: " << text;
}

extern "C" int tovaDebugPrintfPeer(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendDebug(format, args);
    va_end(args);
    return 0;
}

extern "C" int tovaDebugPrintfWPeer(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendDebug(format, args);
    va_end(args);
    return 0;
}

// Files for the tests that only link a module which can reach files: none
// can be opened. A test that reads files brings its own (strong) peers.
extern "C" __attribute__((weak)) tova_file tovaFileOpenPeer(const char*, int32_t) { return tova_file_nil; }
// Answers 0, the value the POSIX file peers give for a failed close, as no file can have been
// opened here.
extern "C" __attribute__((weak)) int32_t tovaFileClosePeer(tova_file) { return 0; }
extern "C" __attribute__((weak)) int32_t tovaFileReadPeer(tova_file, void*, int32_t) { return -1; }

namespace {
// Counted under the mutex it counts.
uint64_t gTestMemoryMutexEntries = 0;
}  // namespace

extern "C" void tovaMemoryMutexLockPeer(void*)
{
    gTestMemoryMutex.enter();
    ++gTestMemoryMutexEntries;
}

uint64_t TovaMemoryMutexEntries() { return gTestMemoryMutexEntries; }

extern "C" int32_t tovaMemoryMutexUnlockPeer(void*)
{
    gTestMemoryMutex.leave();
    return 0;
}

// Tries the mutex from a second thread, so that a hold by the calling thread counts as well: a
// lock that lets its owner in again would look free from here. The probe goes past the lock peer
// and so does not change the count of entries.
bool TovaMemoryMutexIsFree()
{
    bool free = false;
    std::thread probe([&] {
        free = gTestMemoryMutex.tryEnter();
        if (free)
            gTestMemoryMutex.leave();
    });
    probe.join();
    return free;
}

// ---- Assertion scopes ------------------------------------------------------------------
TovaExpectAsserts::TovaExpectAsserts()
{
    std::lock_guard<std::mutex> guard(gReportLock);
    // Scopes form a stack: each destructor puts back the scope it found, so they must end in the
    // reverse order of their start.
    fOuter = gExpectAsserts;
    gExpectAsserts = this;
}

TovaExpectAsserts::~TovaExpectAsserts()
{
    std::lock_guard<std::mutex> guard(gReportLock);
    gExpectAsserts = fOuter;
}

// Matches any part of a recorded text, which has the form "file(line): expression -- assertion
// failed." with the message on the next line.
bool TovaExpectAsserts::Saw(std::string_view part) const
{
    for (const std::string& text : fTexts)
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

// ---- Debug prints ----------------------------------------------------------------------
std::string TovaDebugText()
{
    std::lock_guard<std::mutex> guard(gReportLock);
    return gDebugText;
}

std::string TovaDebugTextButCompaction()
{
    static constexpr std::string_view kNote = "Memory Compaction";
    std::string text = TovaDebugText();
    // After an erase the search goes on from the same position, where the text behind the note has
    // moved up, so that notes in a row are all removed.
    for (size_t at = text.find(kNote); at != std::string::npos; at = text.find(kNote, at))
        text.erase(at, kNote.size());
    return text;
}

void TovaClearDebugText()
{
    std::lock_guard<std::mutex> guard(gReportLock);
    gDebugText.clear();
}

// ---- Test switches ---------------------------------------------------------------------
TTankUsage TovaTankUsage()
{
    TTankUsage usage{};
    tova_std_memory_debug_usage(&usage);
    return usage;
}

void TovaExpectSameUsage(const TTankUsage& baseline, const char* when)
{
    TTankUsage now = TovaTankUsage();
    EXPECT_EQ(now.fHandles, baseline.fHandles) << "handles in use " << when;
    EXPECT_EQ(now.fFragments, baseline.fFragments) << "fragments in use " << when;
    EXPECT_EQ(now.fRunBlocks, baseline.fRunBlocks) << "run blocks in use " << when;
    // Compared with 0 and not with the baseline: no address may stay located at a checkpoint,
    // whatever was so at the start.
    EXPECT_EQ(now.fLocated, 0) << "addresses still located " << when;
}

int TovaFailEachAllocation(const std::function<bool()>& op, const std::function<void()>& onFailure,
                           const std::function<void()>& onInjectedSuccess)
{
    return TovaFailEachAllocationWith(
        [] {
            // The usage is captured when the outer lambda is called, not when it is passed; the
            // inner one later compares against that snapshot.
            return [before = TovaTankUsage()](const char* when) { TovaExpectSameUsage(before, when); };
        },
        op, onFailure, onInjectedSuccess);
}

// Runs `op` again and again, failing allocation 1, then 2 and so on, until a run ends without
// reaching the chosen one. An operation with three allocations fails in runs 1 to 3, succeeds in
// run 4, and 3 is returned. The store is emptied before the baseline and after each failed run, so
// what `op` leaves there is no leak; after the last, successful run it is not emptied.
int TovaFailEachAllocationAndClear(const std::function<bool()>& op, const std::function<void()>& onFailure,
                                   const std::function<void()>& clear)
{
    clear();
    const TTankUsage empty = TovaTankUsage();
    int delivered = 0;
    for (int n = 1; n < 100000; ++n) {
        TovaFailAllocationAt(n);
        const bool ok = op();
        // Asked before the injection is turned off, so that the answer belongs to this run.
        const bool injected = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        if (!injected) {
            EXPECT_TRUE(ok) << "the operation failed with no allocation failing (run " << n << ")";
            return delivered;
        }
        ++delivered;
        EXPECT_FALSE(ok) << "the operation succeeded although allocation " << n << " failed";
        if (onFailure)
            onFailure();
        clear();
        const std::string when = "after allocation " + std::to_string(n) + " failed and the store was emptied";
        TovaExpectSameUsage(empty, when.c_str());
        // Stops at the first failing round instead of repeating its report for later allocations.
        // A failure from earlier in the same test also ends the loop here, after one round.
        if (::testing::Test::HasFailure())
            return delivered;
    }
    ADD_FAILURE() << "the operation never ran without an allocation failing";
    return delivered;
}

// ---- The test tank ---------------------------------------------------------------------
uint8_t* ScopedTovaTank::Area() { return gTestArea; }

// Hooks and switches are set before the tank is initialized, so that they already hold during its
// start. The baseline is taken after it, which keeps the tank's own start-up use out of the leak
// check, and the debug text is cleared last, dropping prints made while starting.
ScopedTovaTank::ScopedTovaTank(int32_t bytes, int32_t misalign) : fStarted(false), fBaseline{}
{
    TTankInfo noSubTanks{0, 0, 0};
    TTankPeerProcs noPeers{nullptr, nullptr, nullptr};
    tova_std_memory_set_tank_info(&noSubTanks);
    tova_std_memory_set_peer_procs(&noPeers);
    tova_std_memory_debug_set_notify_proc(nullptr);
    tova_std_memory_debug_set_fail_proc(TovaAllocationShouldFail);
    tova_std_memory_debug_set_compact_every_alloc(TovaCompactEveryAllocRequested() ? tova_true : tova_false);
    // Kept for the destructor, since the environment variable may turn filling on for this tank
    // only.
    fFillFreed = tova_std_memory_debug_fill_freed() != 0;
    if (const char* fill = std::getenv("TOVA_TEST_FILL_FREED"); fill && fill[0] == '1')
        tova_std_memory_debug_set_fill_freed(tova_true);
    TovaFailAllocationAt(0);
    if (bytes + misalign > kAreaBytes || misalign < 0) {
        ADD_FAILURE() << "test tank of " << bytes << " bytes does not fit the test area";
        return;
    }
    fStarted = tova_std_memory_initialize(gTestArea + misalign, bytes) != 0;
    if (fStarted)
        fBaseline = TovaTankUsage();
    TovaClearDebugText();
}

ScopedTovaTank::~ScopedTovaTank()
{
    // Comes before the fStarted test because the constructor may have changed this switch even
    // when the tank did not start.
    tova_std_memory_debug_set_fill_freed(fFillFreed ? tova_true : tova_false);
    if (!fStarted)
        return;
    TovaFailAllocationAt(0);
    // Must come before finalize, while the tank's usage can still be compared with the baseline.
    TovaExpectSameUsage(fBaseline, "at the end of the test");
    tova_std_memory_finalize();
    tova_std_memory_debug_set_notify_proc(nullptr);
    tova_std_memory_debug_set_compact_every_alloc(tova_false);
}

void TovaTankTest::SetUp()
{
    fTank = new ScopedTovaTank(TankBytes());
    ASSERT_TRUE(fTank->Started()) << "the test tank did not start";
}

void TovaTankTest::TearDown()
{
    // The tank's destructor checks for leaks, so deleting it here reports them against the test
    // that is ending.
    delete fTank;
    fTank = nullptr;
}

bool TovaRunsUnderCI()
{
    const char* ci = std::getenv("CI");
    // An unset or empty CI, "0" and "false" mean no; the comparison is exact, so "False" counts as
    // yes.
    return ci != nullptr && *ci != '\0' && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0;
}

std::string TovaUTF16Bytes(std::u16string_view units, bool big_endian, bool mark)
{
    std::string out = mark ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (const char16_t unit : units) {
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        // The two bytes go in as a counted string, so zero bytes survive: 'A' (0x0041) gives 00 41
        // in big-endian order and 41 00 in little-endian.
        out += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

// Uses pthreads because std::thread cannot set a stack size. The thread gets only a pointer to
// `body`, which stays valid because the caller waits in the join.
void RunOnSmallStack(const std::function<void()>& body)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}
