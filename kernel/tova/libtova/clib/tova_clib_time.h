// Date and time: the kernel's calendar, the tolerant date parser and the formatter.
//
// A `TTime` is days since 1970-01-01 and milliseconds of the day; a `TDate`
// holds calendar fields (month 0-11, year 0 is 1 B.C.). The Gregorian rule
// applies to every year. The host is reached only through the two time peers.
#pragma once

#include "tova/libtova/tova_base.h"

struct TTime {
    int32_t day;   // days since 1970-01-01, negative before
    int32_t msec;  // 0 to TOVA_TIME_MSECS_PER_DAY - 1 once normalised
};

struct TDate {
    int32_t year;   // full year; 0 is 1 B.C., -1 is 2 B.C.
    int32_t month;  // 0 = January
    int32_t mday;   // 1-31
    int32_t wday;   // 0 = Sunday
    int32_t yday;   // 0-based
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t msec;
};

inline constexpr int32_t TOVA_TIME_MSECS_PER_DAY = 86400000;

// Flags of tova_time_parse. HTTP, cookie and depot callers pass 6, script dates 1.
enum : int32_t {
    TOVA_TIME_YEAR_CORRECT_1900 = 1,     // a two-digit year is 19yy
    TOVA_TIME_YEAR_CORRECT_DYNAMIC = 2,  // a two-digit year lies near the current year
    TOVA_TIME_ASSUME_UTC = 4,            // a text without a zone is UTC, not local time
};

// Operators of tova_time_compare.
enum : int32_t {
    TOVA_TIME_LT = 0,
    TOVA_TIME_GT = 1,
    TOVA_TIME_LE = 2,
    TOVA_TIME_GE = 3,
    TOVA_TIME_EQ = 4,
    TOVA_TIME_NE = 5,
};

// The host is reached through tovaGetTZOffsetPeer and tovaGetCurrentDatePeer
// (declared with the other peers in tova_base.h).

tova_bool tova_time_is_leap(int32_t year);
int32_t tova_time_tz_offset();
int32_t tova_time_days_from_year(int32_t year);
int32_t tova_time_year_from_day(int32_t day);

void tova_time_utcdate(const TTime* time, TDate* out_date);
void tova_time_regiondate(const TTime* time, TDate* out_date);
// Fields may be out of range; they carry into the larger units.
void tova_time_utctime(const TDate* date, TTime* out_time);
void tova_time_regiontime(const TDate* date, TTime* out_time);

void tova_time_normalize(TTime* io_time);
void tova_time_add_seconds(TTime* io_time, int32_t seconds);
// The current local time; 0 with time (0, 0) when the date peer fails.
tova_bool tova_time_now(TTime* out_time);
tova_bool tova_time_compare(const TTime* a, const TTime* b, int32_t op);
// a - b in whole seconds (the millisecond part truncated toward zero),
// saturated to the int32 range.
int32_t tova_time_diff_seconds(const TTime* a, const TTime* b);

// The keywords of date texts. A word matches the first keyword it begins
// (ASCII case ignored), so table order decides prefixes: MA is MAY.
enum class TTimeWordKind : uint8_t { kDay, kMonth, kZone, kAmPm, kEra };
struct TTimeKeyword {
    const char* fName;
    TTimeWordKind fKind;
    int32_t fValue;  // weekday or month from 0; zone minutes to add for UTC; 0 AM or B.C., 1 PM or A.D.
};
const TTimeKeyword* tova_time_find_keyword(const char* word, int32_t length);
// A two-digit year y: 1900 + y with TOVA_TIME_YEAR_CORRECT_1900, else within
// 80 years before and 19 after the current local year (1990-2089 when the
// date peer fails).
int32_t tova_time_correct_year(int32_t y, int32_t flags);

// Reads the date texts of headers, cookies and scripts. 1 with the time
// written, 0 with the output untouched when the text is not a date.
tova_bool tova_time_parse(const char* text, int32_t length, int32_t flags, TTime* out_time);
// strftime-like with fixed English names. With a nil buffer: the bytes needed
// (no terminator). Otherwise the length when the text and a NUL fit, else 0.
int32_t tova_time_format(char* buffer, int32_t size, const char* format, const TDate* date);
// Options of tova_time_format_with. The older kernels' formatter knows
// neither zone form: %z writes nothing there, and %#Z nothing at offset 0.
enum : int32_t {
    TOVA_TIME_FORMAT_ZONE_FORMS = 1,  // %z as +hh:mm, %#Z as 'Z' at offset 0
};
// tova_time_format is this with TOVA_TIME_FORMAT_ZONE_FORMS.
int32_t tova_time_format_with(char* buffer, int32_t size, const char* format, const TDate* date, int32_t options);
