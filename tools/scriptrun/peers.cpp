// The core's host peers for a command-line run: the clock, the local date in
// UTC (so that date texts read the same on every machine), assertions to
// standard error, and no debug prints.
#include <chrono>
#include <cstdio>
#include <ctime>

#include "tova/libtova/tova_base.h"

extern "C" uint32_t tovaGetTickCountPeer()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

extern "C" int32_t tovaGetCurrentDatePeer(int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                                          int32_t* second, int32_t* subsecond)
{
    const time_t now = time(nullptr);
    struct tm t {};
    gmtime_r(&now, &t);
    *year = t.tm_year + 1900;
    *month = t.tm_mon;
    *day = t.tm_mday;
    *hour = t.tm_hour;
    *minute = t.tm_min;
    *second = t.tm_sec;
    *subsecond = 0;
    return 0;
}

extern "C" int32_t tovaGetTZOffsetPeer() { return 0; }

// A broken invariant of the engine is worth seeing next to the file it ran.
extern "C" void tovaDebugAssertFailPeer(const char* expression, const char* file, int line, void*, const char* message)
{
    fprintf(stderr, "scriptrun: internal check failed: %s (%s:%d)%s%s\n", expression ? expression : "",
            file ? file : "", line, message ? ": " : "", message ? message : "");
}

extern "C" int tovaDebugPrintfPeer(const char*, ...) { return 0; }
extern "C" int tovaDebugPrintfWPeer(const char*, ...) { return 0; }
extern "C" void tovaMemoryMutexLockPeer(void*) {}
extern "C" int32_t tovaMemoryMutexUnlockPeer(void*) { return 1; }
