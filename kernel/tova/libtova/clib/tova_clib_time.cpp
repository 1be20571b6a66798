// Date and time: calendar arithmetic, the tolerant date parser and the formatter.
#include "tova/libtova/clib/tova_clib_time.h"

#include "tova/libtova/clib/tova_clib_ctype.h"

namespace {

// Converts between day-and-millisecond stamps and calendar fields, reads free-form date text and
// prints dates through a percent-style format. Calendar work runs in 64 bits, and SetNormalized
// brings the results back to a TTime, so callers may hand over fields or sums outside their normal
// range. The parser cuts text into numbers and words, feeds each to TDateParse, which picks a
// field from what is already filled, then fills gaps, applies era and zone and converts as UTC.
// The formatter writes through TFormatOut, which goes on counting once the buffer is full. The
// clock and zone offset come from the host on each call; nothing here keeps state between calls.
constexpr int32_t kMsecsPerDay = TOVA_TIME_MSECS_PER_DAY;
constexpr int32_t kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

constexpr const char* kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

// C++ division truncates toward zero, so a quotient with a remainder and operands of unlike sign
// is one too high. FloorDiv(-1, 86400000) gives -1, and FloorMod then gives 86399999: one
// millisecond before midnight lands on the previous day. Times before 1970 depend on this.
inline int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
inline int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Days and milliseconds in wide arithmetic, brought back to a TTime; false
// when the day count passes 32 bits (it is cut then).
bool SetNormalized(TTime* out, int64_t day, int64_t msec)
{
    // The whole days in msec move to day first, so the remainder stored below lies in 0 to
    // 86399999 even for a negative msec.
    day += FloorDiv(msec, kMsecsPerDay);
    out->day = static_cast<int32_t>(day);
    out->msec = static_cast<int32_t>(FloorMod(msec, kMsecsPerDay));
    return day >= INT32_MIN && day <= INT32_MAX;
}

// Days from 1970-01-01 to January 1 of year y, counted from 2000, whose January 1 is day 10957.
// Each branch keeps its distances non-negative, so plain truncating division counts leap days
// correctly. For 1970, a is 30: 10957 - 10950 + 0 - 7 - 0 = 0.
int64_t DaysFromYear(int64_t y)
{
    if (y <= 2000) {
        const int64_t a = 2000 - y;
        return 10957 - 365 * a + a / 100 - a / 4 - a / 400;
    }
    const int64_t a = y - 2000;
    const int64_t b = y - 2001;
    // The divisions count the leap days after 2000 that lie before year y, and the final 1 is the
    // leap day of 2000 itself. For 2001 this is 10957 + 365 + 1 = 11323.
    return 10957 + 365 * a + b / 4 - b / 100 + b / 400 + 1;
}

// Year offset of day y of a 4-year cycle that starts with a leap year.
int32_t YearInFour(int32_t y) { return y < 366 ? 0 : (y - 366) / 365 + 1; }

// Year offset of day x of a 400-year cycle that starts with a leap century year.
int32_t YearInCycle(int32_t x)
{
    // The first century has a leap century year and so 36525 days, an unbroken run of 1461-day
    // cycles. The three later centuries have 36524 days each.
    if (x < 36525)
        return 4 * (x / 1461) + YearInFour(x % 1461);
    const int32_t c = (x - 36525) % 36524;
    const int32_t base = 100 * ((x - 36525) / 36524) + 100;
    // A later century opens with four common years, 1460 days, since its century year is not leap.
    // From its fifth year on, the 4-year cycles start with a leap year again, as YearInFour
    // requires.
    if (c >= 1460)
        return base + 4 + 4 * ((c - 1460) / 1461) + YearInFour((c - 1460) % 1461);
    return base + c / 365;
}

inline bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

tova_bool tova_time_is_leap(int32_t year) { return IsLeap(year); }

int32_t tova_time_tz_offset() { return tovaGetTZOffsetPeer(); }

int32_t tova_time_days_from_year(int32_t year) { return static_cast<int32_t>(DaysFromYear(year)); }

// Splits the day count into 400-year cycles of 146097 days and leaves the rest to YearInCycle.
// Both branches divide non-negative numbers, and 64 bits keep the subtraction from overflowing at
// the ends of the int32 range.
int32_t tova_time_year_from_day(int32_t day)
{
    const int64_t d = day;
    const int64_t e = d - 10957;
    if (e >= 0)
        return static_cast<int32_t>(2000 + 400 * (e / 146097) + YearInCycle(static_cast<int32_t>(e % 146097)));
    // Days before 2000 are counted backwards from 1999-12-31 (back = 0), then turned into a
    // forward position in the cycle that starts in 1600. Day 0 gives back = 10956 and x = 135140,
    // which is year 370 of that cycle: 1970.
    const int64_t back = 10956 - d;
    const int32_t x = static_cast<int32_t>(146096 - back % 146097);
    return static_cast<int32_t>(1600 - 400 * (back / 146097) + YearInCycle(x));
}

// Works on normalised times, as the assertion demands: the hour, minute and second divisions below
// expect a non-negative msec under one day. tova_time_regiondate normalises its shifted time
// before it comes here.
void tova_time_utcdate(const TTime* time, TDate* out_date)
{
    TOVA_ASSERT(time->msec >= 0 && time->msec < kMsecsPerDay);
    const int32_t year = tova_time_year_from_day(time->day);
    const int32_t yday = static_cast<int32_t>(time->day - DaysFromYear(year));
    const int32_t* cum = kDaysBeforeMonth[IsLeap(year) ? 1 : 0];
    // No month is longer than 31 days, so yday / 31 is never past the right month, and it falls at
    // most one short. March 1 of a common year has yday 59: 59 / 31 = 1, and cum[2] = 59 moves it
    // to 2.
    int32_t m = yday / 31;
    if (m < 11 && yday >= cum[m + 1])
        ++m;
    out_date->year = year;
    out_date->month = m;
    out_date->mday = yday - cum[m] + 1;
    // 1970-01-01 was a Thursday, hence the 4. The floored remainder keeps earlier days in 0 to 6:
    // day -5 gives 6, a Saturday.
    out_date->wday = static_cast<int32_t>(FloorMod(static_cast<int64_t>(time->day) + 4, 7));
    out_date->yday = yday;
    const int32_t ms = time->msec;
    out_date->hour = ms / 3600000;
    out_date->minute = (ms % 3600000) / 60000;
    out_date->second = (ms % 60000) / 1000;
    out_date->msec = ms % 1000;
}

// The offset is subtracted because it counts the minutes to add to local time to reach UTC: an
// offset of 300 shows the clock five hours behind UTC. The shift can cross midnight either way,
// which SetNormalized carries into the day.
void tova_time_regiondate(const TTime* time, TDate* out_date)
{
    TTime local;
    const int64_t bias = tova_time_tz_offset();
    SetNormalized(&local, time->day, int64_t(time->msec) - bias * 60000);
    tova_time_utcdate(&local, out_date);
}

namespace {

// The day count and milliseconds of UTC fields, before they are cut to a TTime.
void WideUTCTime(const TDate* date, int64_t* out_day, int64_t* out_msec)
{
    // The month carries into the year before the leap test, so February's length comes from the
    // year really meant. Month -1 of 2024 becomes December 2023, and month 12 becomes January
    // 2025.
    const int64_t year = int64_t(date->year) + FloorDiv(date->month, 12);
    const int32_t month = static_cast<int32_t>(FloorMod(date->month, 12));
    int64_t day = DaysFromYear(year) + kDaysBeforeMonth[IsLeap(year) ? 1 : 0][month] + date->mday - 1;
    // Each time field gives up its whole days by floored division and keeps a non-negative rest:
    // hour -1 is one day back and 23 hours. The rests can still add up to more than a day, so the
    // caller must pass both results to SetNormalized. The wday and yday fields are not read.
    day += FloorDiv(date->hour, 24) + FloorDiv(date->minute, 1440) + FloorDiv(date->second, 86400) +
           FloorDiv(date->msec, kMsecsPerDay);
    *out_day = day;
    *out_msec = FloorMod(date->hour, 24) * 3600000 + FloorMod(date->minute, 1440) * 60000 +
                FloorMod(date->second, 86400) * 1000 + FloorMod(date->msec, kMsecsPerDay);
}

}  // namespace

void tova_time_utctime(const TDate* date, TTime* out_time)
{
    int64_t day, msec;
    WideUTCTime(date, &day, &msec);
    SetNormalized(out_time, day, msec);
}

// The reverse of tova_time_regiondate: the fields are converted as if they were UTC, then the
// offset is added. The offset is asked for without a date, so the same value serves whatever date
// is given.
void tova_time_regiontime(const TDate* date, TTime* out_time)
{
    TTime utc;
    tova_time_utctime(date, &utc);
    const int64_t bias = tova_time_tz_offset();
    SetNormalized(out_time, utc.day, int64_t(utc.msec) + bias * 60000);
}

void tova_time_normalize(TTime* io_time) { SetNormalized(io_time, io_time->day, io_time->msec); }

// Seconds may be negative. Taking one second from day 10, msec 500 gives msec -500, which
// normalises to day 9, msec 86399500.
void tova_time_add_seconds(TTime* io_time, int32_t seconds)
{
    // Truncating division and remainder: the sign goes to both parts.
    SetNormalized(io_time, static_cast<int64_t>(io_time->day) + seconds / 86400,
                  static_cast<int64_t>(io_time->msec) + static_cast<int64_t>(seconds % 86400) * 1000);
}

// The peer reports local fields, so they go through tova_time_regiontime to become a UTC stamp.
// The month is passed on as it comes and must therefore be 0-based, as in TDate. The subsecond is
// dropped and the result falls on a whole second.
tova_bool tova_time_now(TTime* out_time)
{
    int32_t year, month, day, hour, minute, second, subsecond;
    if (tovaGetCurrentDatePeer(&year, &month, &day, &hour, &minute, &second, &subsecond) != 0) {
        out_time->day = 0;
        out_time->msec = 0;
        return tova_false;
    }
    TDate local{year, month, day, 0, 0, hour, minute, second, 0};
    tova_time_regiontime(&local, out_time);
    return tova_true;
}

// Orders by day and looks at msec only when the days are equal, so both times must be normalised
// for the order to hold. An unknown operator gives false.
tova_bool tova_time_compare(const TTime* a, const TTime* b, int32_t op)
{
    int32_t order = 0;
    if (a->day != b->day)
        order = a->day < b->day ? -1 : 1;
    else if (a->msec != b->msec)
        order = a->msec < b->msec ? -1 : 1;
    switch (op) {
    case TOVA_TIME_LT: return order < 0;
    case TOVA_TIME_GT: return order > 0;
    case TOVA_TIME_LE: return order <= 0;
    case TOVA_TIME_GE: return order >= 0;
    case TOVA_TIME_EQ: return order == 0;
    case TOVA_TIME_NE: return order != 0;
    default: return tova_false;
    }
}

// Day and millisecond differences are taken apart, and only the latter is truncated. Day 1, msec 0
// minus day 0, msec 86399500 is 86400 - 86399 = 1, though the times lie half a second apart.
int32_t tova_time_diff_seconds(const TTime* a, const TTime* b)
{
    const bool aEarlier = tova_time_compare(a, b, TOVA_TIME_LT);
    const TTime* later = aEarlier ? b : a;
    const TTime* earlier = aEarlier ? a : b;
    // Wide arithmetic: 68 years of seconds already fill 31 bits.
    int64_t s = (static_cast<int64_t>(later->day) - earlier->day) * 86400 +
                (static_cast<int64_t>(later->msec) - earlier->msec) / 1000;
    if (aEarlier)
        s = -s;
    // The day counts can lie a full 32-bit range apart, so the seconds are clamped rather than cut
    // by the cast.
    if (s > INT32_MAX)
        return INT32_MAX;
    if (s < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(s);
}

// ---- Parsing ------------------------------------------------------------------------------

namespace {

// Table order decides prefixes: MA is MAY, JU is JULY.
constexpr TTimeKeyword kKeywords[] = {
    {"SUNDAY", TTimeWordKind::kDay, 0},      {"MONDAY", TTimeWordKind::kDay, 1},      {"TUESDAY", TTimeWordKind::kDay, 2},
    {"WEDNESDAY", TTimeWordKind::kDay, 3},   {"THURSDAY", TTimeWordKind::kDay, 4},    {"FRIDAY", TTimeWordKind::kDay, 5},
    {"SATURDAY", TTimeWordKind::kDay, 6},    {"DECEMBER", TTimeWordKind::kMonth, 11}, {"NOVEMBER", TTimeWordKind::kMonth, 10},
    {"OCTOBER", TTimeWordKind::kMonth, 9},   {"SEPTEMBER", TTimeWordKind::kMonth, 8}, {"AUGUST", TTimeWordKind::kMonth, 7},
    {"JULY", TTimeWordKind::kMonth, 6},      {"JUNE", TTimeWordKind::kMonth, 5},      {"MAY", TTimeWordKind::kMonth, 4},
    {"APRIL", TTimeWordKind::kMonth, 3},     {"MARCH", TTimeWordKind::kMonth, 2},     {"FEBRUARY", TTimeWordKind::kMonth, 1},
    {"JANUARY", TTimeWordKind::kMonth, 0},   {"GMT", TTimeWordKind::kZone, 0},        {"UT", TTimeWordKind::kZone, 0},
    {"UTC", TTimeWordKind::kZone, 0},        {"EST", TTimeWordKind::kZone, 300},      {"EDT", TTimeWordKind::kZone, 240},
    {"CST", TTimeWordKind::kZone, 360},      {"CDT", TTimeWordKind::kZone, 300},      {"MST", TTimeWordKind::kZone, 420},
    {"MDT", TTimeWordKind::kZone, 360},      {"PST", TTimeWordKind::kZone, 480},      {"PDT", TTimeWordKind::kZone, 420},
    {"JST", TTimeWordKind::kZone, -540},     {"AM", TTimeWordKind::kAmPm, 0},         {"A.M.", TTimeWordKind::kAmPm, 0},
    {"PM", TTimeWordKind::kAmPm, 1},         {"P.M.", TTimeWordKind::kAmPm, 1},       {"BC", TTimeWordKind::kEra, 0},
    {"B.C.", TTimeWordKind::kEra, 0},        {"AD", TTimeWordKind::kEra, 1},          {"A.D.", TTimeWordKind::kEra, 1},
};

}  // namespace

// Only the word is folded to upper case, so the table's names must be stored in capitals. "MAR"
// fails on MAY at its third letter and goes on to MARCH, while a word longer than a keyword does
// not match it. Length 0 matches the first entry at once, so callers should pass a real word. The
// result points into the static table and is nil when nothing matches.
const TTimeKeyword* tova_time_find_keyword(const char* word, int32_t length)
{
    for (const TTimeKeyword& k : kKeywords) {
        int32_t i = 0;
        while (i < length && k.fName[i] && tova_toupper_table[uint8_t(word[i])] == uint8_t(k.fName[i]))
            ++i;
        if (i == length)
            return &k;
    }
    return nullptr;
}

// Expects y in 0 to 99. Without the 1900 flag the year is placed by the host's clock, whether or
// not the dynamic flag is set.
int32_t tova_time_correct_year(int32_t y, int32_t flags)
{
    if (flags & TOVA_TIME_YEAR_CORRECT_1900)
        return 1900 + y;
    int32_t year, month, day, hour, minute, second, subsecond;
    if (tovaGetCurrentDatePeer(&year, &month, &day, &hour, &minute, &second, &subsecond) != 0)
        return y < 90 ? 2000 + y : 1900 + y;
    // Starts in the current century, then moves by one century if the year falls outside the
    // window. With 2024 as the current year, 43 stays 2043, while 50 gives 2050, past 2043, and
    // becomes 1950. In 2095, 5 gives 2005, before 2015, and becomes 2105.
    int32_t corrected = y + year - year % 100;
    if (corrected < year - 80)
        corrected += 100;
    else if (corrected > year + 19)
        corrected -= 100;
    return corrected;
}

namespace {

// A number of more digits saturates here: no field needs more, and sums of
// fields and zones stay inside 32 bits.
constexpr int32_t kNumberLimit = 999999999;

inline uint8_t U(char c) { return static_cast<uint8_t>(c); }
inline bool IsSeparator(uint8_t c) { return c == ',' || c == '-' || c == '.' || c == '/' || c == ':'; }

// The state of one parse. A field at -1 has not been seen yet, and the rules in Number and Word
// rely on that to decide what the next token means, so the fields are filled in only after the
// last token.
struct TDateParse {
    int32_t fYear = -1, fMonth = -1, fDay = -1, fHour = -1, fMinute = -1, fSecond = -1, fMsec = -1;
    uint8_t fSep = ' ';        // p: the previous separator
    int32_t fZone = 0;         // Z: minutes to add to reach UTC
    bool fZoneGiven = false;
    // The zone of a name such as EST, held apart from fZone so that a numeric zone wins when a
    // text has both, as in "GMT+0900".
    int32_t fKeywordZone = 0;  // K
    bool fKeywordZoneGiven = false;
    // -1 for none, 0 for AM, 1 for PM; applied after the whole text is read, since the mark may
    // come before or after the hour.
    int32_t fAmPm = -1;
    // -1 for none, 0 for B.C., 1 for A.D. An explicit era also switches off the correction of
    // two-digit years.
    int32_t fEra = -1;
    bool fDash = false;          // D: a dash date in progress
    bool fZoneMinutes = false;   // R: the minutes of a +hh:mm zone are pending
    // The next number is a decimal fraction. tova_time_parse reads this too, to scan the digits as
    // a fraction rather than an integer.
    bool fFraction = false;      // F
    // The time ended with its minutes: a fraction then divides a minute, and no later number is
    // taken as seconds.
    bool fLastMinute = false;    // M
    // An hour or minute was followed by ':', so the next small number belongs to the time and must
    // not be taken as the year.
    bool fColonTime = false;     // C

    bool Number(int32_t v, int32_t n, uint8_t s);
    bool Word(const char* w, int32_t length, int32_t dots);
};

// Places one number: v is its value, n its digit count and s the separator after it, or a space.
// The first rule that fits wins, so their order is part of the grammar. False means the number has
// no place and the whole text is rejected.
bool TDateParse::Number(int32_t v, int32_t n, uint8_t s)
{
    // A sign before a number means a zone unless a dash date is under way. Below 24 it is hours,
    // otherwise hhmm: "+0900" gives 900, then 60 * 9 + 0 = 540, negated to -540 because eastern
    // zones subtract to reach UTC.
    if ((fSep == '+' || fSep == '-') && !fDash) {  // a. numeric zone
        fZone = v < 24 ? 60 * v : 60 * (v / 100) + v % 100;
        if (fSep == '+')
            fZone = -fZone;
        fZoneGiven = true;
        if (s == ':') {
            fZoneMinutes = true;
            if (fSep == '+' && fZone == 0)
                fZone = -1;  // +00:mm lies east: keep the sign for the minutes
        }
        return true;
    }
    if (fZoneMinutes) {  // b.
        // The minutes go in the direction of the hours: "-05:30" gives 300 + 30 = 330, "+05:30"
        // gives -300 - 30 = -330. The marker -1 is replaced, not added to, so "+00:30" gives -30.
        fZone = fZone >= 0 ? fZone + v : (fZone == -1 ? -v : fZone - v);
        fZoneMinutes = false;
        return true;
    }
    if (fFraction) {  // c. (v holds the first five fraction digits)
        // Five digits stand for v / 100000 of a minute or a second. "12:30.12345" gives 60 * 12345
        // / 100000 = 7 seconds and 7407 % 1000 = 407 milliseconds.
        if (fLastMinute) {
            fSecond = 60 * v / 100000;
            fMsec = (60 * v / 100) % 1000;
        } else {
            fMsec = v / 100;
        }
        fFraction = false;
        return true;
    }
    // A value of 70 or more is taken as the year wherever it stands. A smaller one needs a known
    // month and day and no time in progress, so the 24 of "Jan 5 24" is a year but the 10 of "Jan
    // 5 10:30" is an hour.
    if (fYear < 0 && (v >= 70 || (fMonth >= 0 && fDay >= 0 && !fColonTime && s != ':'))) {  // d.
        // Six digits or more are a compact date only where no month or day
        // came and no dash follows: "Jan 1 275760" and "275760-09-13" name
        // the year.
        if (n >= 6 && fMonth < 0 && fDay < 0 && s != '-') {
            // Two digits each are split off the end for day and month: 20240131 gives 2024, month
            // 0 and day 31, and 991231 gives year 99.
            fYear = v / 10000;
            fMonth = (v / 100) % 100 - 1;
            fDay = v % 100;
        } else {
            fYear = v;
        }
        // In "2024-01-31" the dash after the year opens a dash date, which keeps rule a from
        // reading "-01" as a zone.
        fDash = s == '-' && fMonth < 0 && fDay < 0;
        return true;
    }
    // After a leading year the month comes first, then the day. The date stays open only while
    // another dash follows, so a later "-0500" is a zone again.
    if (fSep == '-' && fDash) {  // e.
        if (fDay >= 0)
            return false;
        if (fMonth < 0)
            fMonth = v - 1;
        else
            fDay = v;
        fDash = s == '-';
        return true;
    }
    if (s == ':') {  // f.
        if (fHour < 0) {
            fHour = v;
            fColonTime = true;
        } else if (fMinute < 0) {
            fMinute = v;
            fColonTime = true;
        } else if (fSecond < 0) {
            fSecond = v;
            fColonTime = false;
        } else {
            return false;
        }
        return true;
    }
    // Slash dates are month first: "12/31/2024" fills month 11 and day 31, and rule d takes the
    // year. In "2024/1/31" the last number has no slash after it and reaches rule k.
    if (s == '/') {  // g.
        if (fMonth < 0)
            fMonth = v - 1;
        else if (fDay < 0)
            fDay = v;
        else
            return false;
        return true;
    }
    // With the date complete and no time yet, a bare number must be hhmm or hhmmss. "1230" is
    // scaled to 123000, so one split serves both forms, giving 12, 30 and 0.
    if (fYear >= 0 && fMonth >= 0 && fDay >= 0 && fHour < 0 && fMinute < 0 && fSecond < 0) {  // h. compact time
        if (n == 4) {
            fLastMinute = true;
            v *= 100;
        } else if (n != 6) {
            return false;
        }
        fHour = v / 10000;
        fMinute = (v / 100) % 100;
        fSecond = v % 100;
        fColonTime = false;
        fFraction = s == '.';
        return true;
    }
    // No colon follows, so the time stops at the minute. Marking that here lets the 15 of "12:30
    // 15 Jan 2024" be the day instead of the seconds.
    if (fHour >= 0 && fMinute < 0) {  // i.
        fMinute = v;
        fColonTime = false;
        fLastMinute = true;
        fFraction = s == '.';
        return true;
    }
    if (fHour >= 0 && fMinute >= 0 && fSecond < 0 && !fLastMinute) {  // j.
        fSecond = v;
        fColonTime = false;
        fFraction = s == '.';
        return true;
    }
    if (fDay >= 0)  // k. the day of the month
        return false;
    fDay = v;
    // A day followed by a dash with neither month nor year known opens the form "31-Dec-2024".
    // Without the mark, "-2024" would be read as a zone.
    if (fYear < 0 && fMonth < 0 && s == '-')
        fDash = true;
    return true;
}

bool TDateParse::Word(const char* w, int32_t length, int32_t dots)
{
    // Fewer than two letters once the dots are discounted. Single letters are settled here because
    // the prefix search would take "T" for TUESDAY. T is accepted only after a full date, Z only
    // after an hour and minute.
    if (length < dots + 2) {
        const uint8_t c = length == 1 ? U(w[0]) : 0;
        if ((c == 'T' || c == 't') && fYear >= 0 && fMonth >= 0 && fDay >= 0)
            return true;
        if ((c == 'Z' || c == 'z') && fHour >= 0 && fMinute >= 0) {
            fZone = 0;
            fZoneGiven = true;
            return true;
        }
        return false;
    }
    if (const TTimeKeyword* found = tova_time_find_keyword(w, length)) {
        const TTimeKeyword& k = *found;
        switch (k.fKind) {
        // A weekday is accepted and dropped; it is not checked against the date.
        case TTimeWordKind::kDay:
            break;
        case TTimeWordKind::kMonth:
            // A second month rejects the text, whereas a repeated zone, AM/PM or era word replaces
            // the earlier one.
            if (fMonth >= 0)
                return false;
            fMonth = k.fValue;
            break;
        case TTimeWordKind::kZone:
            fKeywordZone = k.fValue;
            fKeywordZoneGiven = true;
            break;
        case TTimeWordKind::kAmPm:
            fAmPm = k.fValue;
            break;
        case TTimeWordKind::kEra:
            fEra = k.fValue;
            break;
        }
        return true;
    }
    return false;
}

}  // namespace

// Scans the text once, handing each number and word to TDateParse with the separators around it.
// Month, day and time ranges are not checked: they carry in WideUTCTime, so February 30 of 2024
// becomes March 1.
tova_bool tova_time_parse(const char* text, int32_t length, int32_t flags, TTime* out_time)
{
    TDateParse st;
    int32_t i = 0;
    while (i < length) {
        const uint8_t c = U(text[i]);
        // Spaces and control bytes leave fSep alone, so a sign still applies to a number that
        // follows after a gap.
        if (c <= 0x20) {
            ++i;
        } else if (c == '+' || IsSeparator(c)) {
            st.fSep = c;
            ++i;
        } else if (c == '(') {
            // Text in parentheses is skipped as a comment, with nesting. One that is not closed
            // runs to the end of the text.
            int32_t depth = 0;
            for (; i < length; ++i) {
                if (text[i] == '(')
                    ++depth;
                else if (text[i] == ')' && --depth == 0) {
                    ++i;
                    break;
                }
            }
            st.fSep = ' ';
        } else if (tova_isdigit(c)) {
            int32_t v = 0;
            int32_t n = 0;
            for (; i < length && tova_isdigit(U(text[i])); ++i, ++n) {
                const int32_t d = text[i] - '0';
                // Only the first five fraction digits count, and shorter ones are padded below:
                // ".5" becomes 50000. The scan still passes over the rest.
                if (st.fFraction) {
                    if (n < 5)
                        v = v * 10 + d;
                } else {
                    // The test comes before the multiplication, so v never overflows; once at the
                    // limit it stays there, while n goes on counting digits.
                    v = v > (kNumberLimit - d) / 10 ? kNumberLimit : v * 10 + d;
                }
            }
            if (st.fFraction)
                for (int32_t k = n; k < 5; ++k)
                    v *= 10;
            // Looks past spaces for the separator, so "12 :30" reads like "12:30". The separator
            // itself is not consumed: the next turn of the loop stores it in fSep for the
            // following token.
            while (i < length && U(text[i]) <= 0x20)
                ++i;
            const uint8_t s = i < length && IsSeparator(U(text[i])) ? U(text[i]) : ' ';
            if (!st.Number(v, n, s))
                return tova_false;
            st.fSep = ' ';
        } else {
            const int32_t start = i++;
            int32_t dots = 0;
            for (; i < length && (tova_isalpha(U(text[i])) || text[i] == '.'); ++i)
                if (text[i] == '.')
                    ++dots;
            if (!st.Word(text + start, i - start, dots))
                return tova_false;
            st.fSep = ' ';
        }
    }
    // Year, month and day must all be present; the time may be missing and then means midnight.
    if (st.fYear < 0 || st.fMonth < 0 || st.fDay < 0)
        return tova_false;
    if (st.fHour < 0) {
        st.fHour = st.fMinute = st.fSecond = st.fMsec = 0;
    } else {
        if (st.fMinute < 0)
            st.fMinute = 0;
        if (st.fSecond < 0)
            st.fSecond = st.fMsec = 0;
        if (st.fMsec < 0)
            st.fMsec = 0;
    }
    // 12 PM is noon and stays 12, 12 AM is midnight and becomes 0, and other PM hours move up by
    // 12.
    if (st.fAmPm == 1 && st.fHour != 12)
        st.fHour += 12;
    else if (st.fAmPm == 0 && st.fHour == 12)
        st.fHour = 0;
    // Year 0 is 1 B.C., so 44 B.C. becomes 1 - 44 = -43.
    if (st.fEra == 0)
        st.fYear = 1 - st.fYear;
    else if (st.fEra < 0 && st.fYear < 100)
        st.fYear = tova_time_correct_year(st.fYear, flags);
    const TDate date{st.fYear, st.fMonth, st.fDay, 0, 0, st.fHour, st.fMinute, st.fSecond, st.fMsec};
    // The zone's minutes join the minute field after the conversion, in wide
    // arithmetic: a saturated minute and zone together pass 32 bits, and so
    // does the day count of a saturated year, which no time stamp holds.
    int64_t zone = 0;
    // A numeric zone comes before a named one, and either comes before the flag and the host's
    // offset. "10:00 +0200" has zone -120 and ends as 08:00 UTC.
    if (st.fZoneGiven || st.fKeywordZoneGiven)
        zone = st.fZoneGiven ? st.fZone : st.fKeywordZone;
    else if (!(flags & TOVA_TIME_ASSUME_UTC))
        zone = tova_time_tz_offset();
    int64_t day, msec;
    WideUTCTime(&date, &day, &msec);
    TTime time;
    if (!SetNormalized(&time, day, msec + zone * 60000))
        return tova_false;
    *out_time = time;
    return tova_true;
}

// ---- Formatting ---------------------------------------------------------------------------

namespace {

// Bytes go out while room remains; the count goes on past the end.
struct TFormatOut {
    char* fBuffer;
    int32_t fSize;
    int32_t fCount;

    void Put(char c)
    {
        if (fBuffer && fCount < fSize)
            fBuffer[fCount] = c;
        ++fCount;
    }
    // Stops after n characters or at the NUL, whichever comes first; a negative n writes the whole
    // string.
    void Text(const char* s, int32_t n = -1)
    {
        for (int32_t i = 0; (n < 0 || i < n) && s[i]; ++i)
            Put(s[i]);
    }
    // '-' and the magnitude; with a width the last `width` digits, zero-padded
    // unless `nopad`.
    void Number(int32_t value, int32_t width, bool nopad)
    {
        // Negating in unsigned arithmetic also gives the right magnitude for INT32_MIN, which has
        // no positive int32 counterpart.
        uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        if (value < 0)
            Put('-');
        char digits[16];
        int32_t n = 0;
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (width > 0) {
            // Digits are stored lowest first, so cutting n keeps the last ones: 2005 with width 2
            // prints "05", or "5" with nopad. A minus sign is written outside the width.
            if (n > width)
                n = width;
            if (nopad)
                while (n > 1 && digits[n - 1] == '0')
                    --n;
            else
                for (int32_t k = n; k < width; ++k)
                    Put('0');
        }
        while (n > 0)
            Put(digits[--n]);
    }
};

}  // namespace

int32_t tova_time_format(char* buffer, int32_t size, const char* format, const TDate* date)
{
    return tova_time_format_with(buffer, size, format, date, TOVA_TIME_FORMAT_ZONE_FORMS);
}

int32_t tova_time_format_with(char* buffer, int32_t size, const char* format, const TDate* date, int32_t options)
{
    const bool zone_forms = (options & TOVA_TIME_FORMAT_ZONE_FORMS) != 0;
    // A nil buffer gets size 0, so nothing is stored and the loop only measures.
    TFormatOut out{buffer, buffer ? size : 0, 0};
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            out.Put(*f);
            continue;
        }
        ++f;
        // '#' after the percent sign drops leading zeros in fields with a width, and for the zone
        // letters asks for 'Z' at offset 0.
        const bool alt = *f == '#';
        if (alt)
            ++f;
        // A format that ends inside a conversion stops here, before the loop's increment could
        // step past the NUL.
        if (*f == 0)
            break;
        switch (*f) {
        case 'A':
        case 'a':
            // A weekday outside 0-6 names nothing rather than reading past the table.
            if (date->wday >= 0 && date->wday < 7)
                out.Text(kDayNames[date->wday], *f == 'a' ? 3 : -1);
            break;
        case 'B':
        case 'b':
            if (date->month >= 0 && date->month < 12)
                out.Text(kMonthNames[date->month], *f == 'b' ? 3 : -1);
            break;
        case 'd': out.Number(date->mday, 2, alt); break;
        case 'E':
            if (date->year <= 0) {
                out.Number(1 - date->year, 0, alt);
                out.Text(" B.C.");
            } else {
                out.Number(date->year, 0, alt);
            }
            break;
        case 'F': out.Number(date->msec, 3, alt); break;
        case 'H': out.Number(date->hour, 2, alt); break;
        case 'I': {
            // Hours 0 and 12 both print as 12, and 13 prints as 01.
            const int32_t h = date->hour % 12;
            out.Number(h == 0 ? 12 : h, 2, alt);
            break;
        }
        // Printed as stored, counting from 0: January 1 is "000".
        case 'j': out.Number(date->yday, 3, alt); break;
        case 'M': out.Number(date->minute, 2, alt); break;
        case 'S': out.Number(date->second, 2, alt); break;
        case 'm': out.Number(date->month + 1, 2, alt); break;
        case 'p': out.Text(date->hour > 11 ? "PM" : "AM"); break;
        case 'w': out.Number(date->wday, 1, alt); break;
        case 'Y': out.Number(date->year, 0, alt); break;
        case 'y': out.Number(date->year, 2, alt); break;
        case 'Z':
        case 'z': {
            if (*f == 'z' && !zone_forms)
                break;
            // TDate carries no zone, so the host's offset is printed whatever zone the fields were
            // made for.
            const int32_t bias = tova_time_tz_offset();
            if (bias == 0) {
                if (alt && zone_forms)
                    out.Put('Z');
                break;
            }
            // The offset is what must be added to reach UTC, so its sign is turned round for
            // print: 300 gives "-0500", and -540 gives "+0900", or "+09:00" with %z.
            out.Put(bias > 0 ? '-' : '+');
            const int64_t magnitude = bias > 0 ? int64_t(bias) : -int64_t(bias);
            out.Number(static_cast<int32_t>(magnitude / 60), 2, false);
            if (*f == 'z')
                out.Put(':');
            out.Number(static_cast<int32_t>(magnitude % 60), 2, false);
            break;
        }
        case '%': out.Put('%'); break;
        default: break;
        }
    }
    if (!buffer)
        return out.fCount;
    // The count must be strictly below size to leave room for the NUL. Otherwise the buffer holds
    // a cut text without a terminator and must not be read as a string. An empty text that fits
    // returns 0 as well.
    if (out.fCount < size) {
        buffer[out.fCount] = 0;
        return out.fCount;
    }
    return 0;
}
