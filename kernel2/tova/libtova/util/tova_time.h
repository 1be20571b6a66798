// Second-line calendar: time stamps, calendar fields, and date texts.
//
// A TTimeStamp is days since 1970-01-01 and milliseconds of the day, so that
// comparing and adding need no zone. Calendar fields count months from 0 and
// write 1 B.C. as year 0; out-of-range fields carry into larger units when a
// stamp is built. The calendar arithmetic and the formatter give the first
// line's results, so they are that one implementation under this line's
// names; the date-text parser keeps this line's own (smaller) grammar.
// Local time is UTC minus the host's offset (tovaGetTZOffsetPeer, minutes).
#pragma once

#include "tova/libtova/tova_base.h"

#include "kernel/tova/libtova/clib/tova_clib_time.h"

namespace tova2 {

// The first line's records under this line's names: day and msec; year,
// month, mday, wday, yday, hour, minute, second, msec.
struct TTimeStamp : ::TTime {};
struct TTimeFields : ::TDate {};
static_assert(sizeof(TTimeStamp) == 8 && sizeof(TTimeFields) == 36);

using ::TOVA_TIME_MSECS_PER_DAY;
using ::TOVA_TIME_ASSUME_UTC;
using ::TOVA_TIME_YEAR_CORRECT_1900;
using ::TOVA_TIME_YEAR_CORRECT_DYNAMIC;

// Operators of tova_time_test.
using ::TOVA_TIME_EQ;
using ::TOVA_TIME_GE;
using ::TOVA_TIME_GT;
using ::TOVA_TIME_LE;
using ::TOVA_TIME_LT;
using ::TOVA_TIME_NE;

// The stamp's msec must lie in 0 to 86399999 (reported, then split normalised).
void tova_time_utcdate(const TTimeStamp* in_time, TTimeFields* out_fields);
using ::tova_time_regiondate;
using ::tova_time_regiontime;
using ::tova_time_utctime;

// The current local date; 0 with a zero stamp when the date peer fails.
tova_bool tova_time_current(TTimeStamp* out_time);
void tova_time_add_secs(TTimeStamp* io_time, int32_t seconds);
// a - b in seconds, the milliseconds truncated (saturated to 32 bits).
int32_t tova_time_diff_secs(const TTimeStamp* a, const TTimeStamp* b);
// An operator outside 0-5 is reported and gives false.
tova_bool tova_time_test(const TTimeStamp* a, const TTimeStamp* b, int32_t op);

// strftime-like with English names: %% %A %a %B %b %E %F %H %I %M %S %Y %y %Z
// %d %j %m %p %w, '#' before a letter drops leading zeros. Nil buffer: the
// bytes needed; else the length when the text and its NUL fit, otherwise 0
// (the buffer then holds the first `size` bytes, no NUL).
int32_t tova_time_format(char* buffer, int32_t size, const char* format, const TTimeFields* fields);

// 1 with the stamp when the text (an HTTP, cookie or script date) is a date;
// 0 with the stamp untouched otherwise.
tova_bool tova_time_from_text(const char* text, int32_t length, int32_t flags, TTimeStamp* out_time);

}  // namespace tova2
