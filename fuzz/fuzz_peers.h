// Fuzz targets: the kernel peers they all share.
//
// fuzz_peers.cpp defines the assertion report (a failed check aborts), the
// debug prints (silent, counted), the memory mutex (one thread, nothing to lock), the
// date and the time zone (fixed). Each target defines its own tick,
// tovaGetTickCountPeer: the stepping test clock where a time limit is under
// test (so the limit comes after a fixed amount of work), a fixed one where a
// moving clock would make runs differ.
#pragma once

#include <cstdint>
#include <string>

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tank/tova_memory_debug.h"

// The local date the date peer gives every target (month 0-11).
struct FuzzDate {
    int32_t year, month0, day, hour, minute, second;
};
inline constexpr FuzzDate kFuzzDate{2009, 3, 1, 12, 0, 0};

// Debug prints made so far (their texts are dropped): a target can tell that
// the code it runs reported something, a library's warning for instance.
int32_t FuzzDebugPrints();

// Stops the run with the reason on a line of its own: what a target's own
// check found wrong.
[[noreturn]] void FuzzFail(const char* why);

// Milliseconds of a monotonic clock.
uint32_t FuzzNowMs();

// An assertion whose expression the filter accepts is reported by design and
// execution goes on; without a filter every assertion aborts.
using FuzzAssertFilter = bool (*)(const char* expression);
void FuzzSetAssertFilter(FuzzAssertFilter filter);

// The matcher's report of a counted quantifier whose minimum exceeds its
// maximum (the parser accepts `a{3,2}` by design).
bool FuzzIsRegExpCountAboveMax(const char* expression);

// The tank's usage now, and an abort (with a line saying so) when it is no
// longer what it was before a run: the run leaked or kept something.
TTankUsage FuzzTankUsage();
void FuzzAbortUnlessTankUsage(const TTankUsage& before);

// Starts the tank over the target's area and the interned strings, once a
// process; false when the tank could not start (the target then runs nothing).
inline bool FuzzStartTankAndStrings(void* area, int32_t length)
{
    static const bool started = [&] {
        if (!tova_std_memory_initialize(area, length))
            return false;
        FixedString_Initialize();
        return true;
    }();
    return started;
}

// An input of one option byte and a body of at most `max` bytes, once the
// tank is up over the target's area; false for an input to pass over.
inline bool FuzzOptionByteAndBody(const uint8_t* data, size_t size, size_t max, void* area, int32_t length,
                                  uint8_t* out_bits, std::string* out_body)
{
    if (size < 1 || size - 1 > max || !FuzzStartTankAndStrings(area, length))
        return false;
    *out_bits = data[0];
    out_body->assign(reinterpret_cast<const char*>(data + 1), size - 1);
    return true;
}
