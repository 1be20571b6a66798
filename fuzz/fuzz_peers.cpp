// Fuzz targets: assertion report, debug prints, memory mutex, date and time zone.
#include "fuzz/fuzz_peers.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_base.h"

namespace {
// Nothing here resets the filter between inputs: once set, it holds for the process until another
// call replaces it.
FuzzAssertFilter gFilter = nullptr;
// Counts over the whole process, so one run's prints are the difference of two readings.
int32_t gDebugPrints = 0;
}  // namespace

int32_t FuzzDebugPrints() { return gDebugPrints; }

uint32_t FuzzNowMs()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the value wraps after about 49.7 days; an unsigned
    // difference of two readings stays right across one wrap.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void FuzzSetAssertFilter(FuzzAssertFilter filter) { gFilter = filter; }

void FuzzFail(const char* why)
{
    fprintf(stderr, "%s\n", why);
    abort();
}

// The match is on the assertion's exact source text, spaces included: if that check is reworded,
// the filter stops accepting it and the run aborts.
bool FuzzIsRegExpCountAboveMax(const char* expression) { return strcmp(expression, "q->fMin <= q->fMax") == 0; }

extern "C" void tovaDebugAssertFailPeer(const char* expression, const char* file, int line, void*, const char* message)
{
    // Returning lets the caller run on past its failed check, with the condition still false.
    if (gFilter && gFilter(expression))
        return;
    fprintf(stderr, "%s(%d): %s -- assertion failed.\n\t%s\n", file, line, expression, message ? message : "");
    abort();
}
extern "C" int tovaDebugPrintfPeer(const char*, ...)
{
    ++gDebugPrints;
    return 0;
}
extern "C" int tovaDebugPrintfWPeer(const char*, ...)
{
    ++gDebugPrints;
    return 0;
}
extern "C" void tovaMemoryMutexLockPeer(void*) {}
extern "C" int32_t tovaMemoryMutexUnlockPeer(void*) { return 1; }
// A fixed "now", so that every run of an input reads the same date.
extern "C" int32_t tovaGetCurrentDatePeer(int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                                          int32_t* second, int32_t* subsecond)
{
    *year = kFuzzDate.year;
    *month = kFuzzDate.month0;
    *day = kFuzzDate.day;
    *hour = kFuzzDate.hour;
    *minute = kFuzzDate.minute;
    *second = kFuzzDate.second;
    *subsecond = 0;
    return 0;
}
extern "C" int32_t tovaGetTZOffsetPeer() { return 0; }
// No file can be opened; a target that reads files brings its own peers.
extern "C" __attribute__((weak)) tova_file tovaFileOpenPeer(const char*, int32_t) { return tova_file_nil; }
// Weak linkage lets a target's ordinary definition of the same name win at link time. Each peer is
// replaced on its own: a target that defines only the open peer still gets -1 from the read here.
extern "C" __attribute__((weak)) int32_t tovaFileClosePeer(tova_file) { return 0; }
extern "C" __attribute__((weak)) int32_t tovaFileReadPeer(tova_file, void*, int32_t) { return -1; }
extern "C" __attribute__((weak)) int32_t tovaFileWritePeer(tova_file, const void*, int32_t) { return -1; }
extern "C" __attribute__((weak)) int32_t tovaFileSeekPeer(tova_file, int32_t, int32_t) { return -1; }
extern "C" __attribute__((weak)) int32_t tovaFileDeletePeer(const char*) { return -1; }
extern "C" __attribute__((weak)) int32_t tovaFileRenamePeer(const char*, const char*) { return -1; }

TTankUsage FuzzTankUsage()
{
    TTankUsage usage;
    tova_std_memory_debug_usage(&usage);
    return usage;
}

void FuzzAbortUnlessTankUsage(const TTankUsage& before)
{
    const TTankUsage after = FuzzTankUsage();
    // The bytes of the whole record are compared, so usage that fell aborts just as usage that
    // grew.
    if (memcmp(&before, &after, sizeof before) != 0) {
        fprintf(stderr, "tank usage changed\n");
        abort();
    }
}
