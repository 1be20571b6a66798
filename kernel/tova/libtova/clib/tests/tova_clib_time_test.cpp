// Date and time: calendar, arithmetic, the tolerant parser and the formatter.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libtova/testing/tova_testing.h"

// The host's time peers, driven by the tests.
namespace {
// Minutes to add to local time to reach UTC, so -540 is a zone nine hours ahead and 300 is one
// five hours behind.
int32_t gBias = -540;
// While true, the current-date peer below fails, which stands for a host that cannot tell the
// time.
bool gDateFails = false;
// The month counts from 0, so 5 is June. SetUp does not restore this array because the tests only
// read it.
int32_t gNowFields[6] = {2009, 5, 15, 12, 30, 45};  // local: 2009-06-15 12:30:45
}  // namespace

// C linkage keeps the plain symbol name, so calls to the peer resolve to this definition.
extern "C" int32_t tovaGetTZOffsetPeer() { return gBias; }

extern "C" int32_t tovaGetCurrentDatePeer(int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                                          int32_t* minute, int32_t* second, int32_t* subsecond)
{
    // Fails before any store, so the caller's variables keep whatever they held.
    if (gDateFails)
        return -1;
    *year = gNowFields[0];
    *month = gNowFields[1];
    *day = gNowFields[2];
    *hour = gNowFields[3];
    *minute = gNowFields[4];
    *second = gNowFields[5];
    *subsecond = 0;
    return 0;
}

namespace {

class TovaTimeTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture. Some tests leave the bias or the failure flag changed
    // when they end, and the next one would otherwise inherit it.
    void SetUp() override
    {
        gBias = -540;
        gDateFails = false;
    }
};

// Days from 1970-01-01 of a proleptic Gregorian date, by an independent rule.
int64_t ReferenceDays(int64_t y, int64_t m, int64_t d)  // m 1-12
{
    // Counts years from March, so January and February belong to the year before and the leap day
    // falls at the very end of a year.
    y -= m <= 2;
    // Rounds down for negative years too. Plain division would put year -1 in era 0, while (-1 -
    // 399) / 400 gives -1.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days since March 1. The fraction 153 / 5 follows the pattern of 31 and 30 day months: April
    // gives (153 + 2) / 5 = 31 and May gives (306 + 2) / 5 = 61.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between March 1 of year 0 and
    // 1970-01-01. For that date the era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

std::string Ymd(const TDate& d)
{
    // Seven integers of at most 11 characters, six separators and the terminator come to 84 bytes,
    // so the text is never cut. The month is stored from 0 and printed from 1.
    char text[96];
    snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d.%03d", d.year, d.month + 1, d.mday, d.hour, d.minute,
             d.second, d.msec);
    return text;
}

// Lets the tests state an expected time stamp as readable text.
std::string UtcText(const TTime& t)
{
    TDate d;
    tova_time_utcdate(&t, &d);
    return Ymd(d);
}

TEST_F(TovaTimeTest, CalendarAgreesWithAnIndependentRule)
{
    // Every day of 1890 to 2110, then sparse days far out, B.C. included.
    auto check = [](int32_t day) {
        TDate d;
        const TTime t{day, 0};
        tova_time_utcdate(&t, &d);
        // A failed ASSERT inside the lambda leaves only the lambda, so the loops below go on with
        // the next day.
        ASSERT_EQ(ReferenceDays(d.year, d.month + 1, d.mday), day) << Ymd(d);
        ASSERT_EQ(d.yday, day - tova_time_days_from_year(d.year)) << day;
        // Day 0 was a Thursday, which is 4 when Sunday is 0. The second step is needed because %
        // keeps the sign in C++: day -5 gives -1 first, then 6, a Saturday.
        ASSERT_EQ(d.wday, ((day + 4) % 7 + 7) % 7) << day;
        ASSERT_EQ(tova_time_year_from_day(day), d.year) << day;
        TTime back;
        // The way back must return to the same day, which ties the two conversions to each other
        // as well as to the reference.
        tova_time_utctime(&d, &back);
        ASSERT_EQ(back.day, day);
    };
    // This span holds 1900 and 2100, which are not leap years, and 2000, which is one.
    for (int32_t day = int32_t(ReferenceDays(1890, 1, 1)); day <= int32_t(ReferenceDays(2110, 12, 31)); ++day)
        check(day);
    // Covers about 8200 years on each side of 1970. The step of 997 is not a multiple of 7, so the
    // weekday changes from one sample to the next.
    for (int32_t day = -3000000; day <= 3000000; day += 997)
        check(day);
    EXPECT_EQ(tova_time_days_from_year(2000), 10957);
    EXPECT_EQ(tova_time_days_from_year(1970), 0);
    EXPECT_EQ(tova_time_days_from_year(0), -719528);
}

TEST_F(TovaTimeTest, DatesOfDays)
{
    // Times before 1970 have a negative day but still a positive msec, so the last millisecond of
    // 1969 is day -1 with 86399999. In the third row 3723004 is 3600000 + 120000 + 3000 + 4, and
    // 11016 is 10957, the first day of 2000, plus 59.
    const struct {
        int32_t day;
        int32_t msec;
        const char* text;
        int32_t wday;
    } rows[] = {
        {0, 0, "1970-01-01 00:00:00.000", 4},
        {-1, 86399999, "1969-12-31 23:59:59.999", 3},
        {11016, 3723004, "2000-02-29 01:02:03.004", 2},
        {-719528, 0, "0-01-01 00:00:00.000", 6},
    };
    for (const auto& row : rows) {
        TDate d;
        const TTime t{row.day, row.msec};
        tova_time_utcdate(&t, &d);
        EXPECT_EQ(Ymd(d), row.text);
        EXPECT_EQ(d.wday, row.wday) << row.text;
    }
    // The Gregorian rule is carried back without a break, and year 0 exists: it divides by 400 and
    // is a leap year.
    EXPECT_TRUE(tova_time_is_leap(2000));
    EXPECT_FALSE(tova_time_is_leap(1900));
    EXPECT_TRUE(tova_time_is_leap(0));
    EXPECT_TRUE(tova_time_is_leap(-4));
}

TEST_F(TovaTimeTest, FieldsOutOfRangeCarry)
{
    const struct {
        const char* name;
        // The initializers run year, month from 0, mday, wday, yday, hour, minute, second, msec.
        // Hence "mday 0" with month 2 is the day before March 1, and February 29 in 2000.
        TDate date;
        const char* text;
    } rows[] = {
        {"month 12", {1999, 12, 1, 0, 0, 0, 0, 0, 0}, "2000-01-01 00:00:00.000"},
        {"month -1", {2000, -1, 1, 0, 0, 0, 0, 0, 0}, "1999-12-01 00:00:00.000"},
        {"mday 0", {2000, 2, 0, 0, 0, 0, 0, 0, 0}, "2000-02-29 00:00:00.000"},
        {"minute -1 at midnight", {2000, 0, 2, 0, 0, 0, -1, 0, 0}, "2000-01-01 23:59:00.000"},
        {"1900-02-29", {1900, 1, 29, 0, 0, 0, 0, 0, 0}, "1900-03-01 00:00:00.000"},
        {"hour 48", {2000, 0, 1, 0, 0, 48, 0, 0, 0}, "2000-01-03 00:00:00.000"},
        {"msec -1", {2000, 0, 1, 0, 0, 0, 0, 0, -1}, "1999-12-31 23:59:59.999"},
        {"wday and yday ignored", {2000, 0, 1, 5, 200, 0, 0, 0, 0}, "2000-01-01 00:00:00.000"},
        {"extremes stay defined", {2000, INT32_MIN, 1, 0, 0, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}, nullptr},
    };
    for (const auto& row : rows) {
        TTime t;
        tova_time_utctime(&row.date, &t);
        // Whatever the fields hold, the result must be normalized: msec lies within one day, and
        // all excess, negative or positive, has gone into the day count.
        EXPECT_GE(t.msec, 0) << row.name;
        EXPECT_LT(t.msec, TOVA_TIME_MSECS_PER_DAY) << row.name;
        // The row of extremes has no expected text; only the range of msec is checked for it.
        if (row.text) {
            EXPECT_EQ(UtcText(t), row.text) << row.name;
        }
    }
}

TEST_F(TovaTimeTest, ArithmeticAndComparison)
{
    // INT32_MAX seconds are 24855 days and 11647 seconds, INT32_MIN is -24856 days plus 74752
    // seconds. Turned into milliseconds, neither would fit in 32 bits.
    const struct {
        TTime start;
        int32_t seconds;
        TTime expected;
    } adds[] = {
        {{0, 0}, -1, {-1, 86399000}},
        {{0, 500}, 86400, {1, 500}},
        {{0, 86399999}, 1, {1, 999}},
        {{10, 0}, -86401, {8, 86399000}},
        {{0, 0}, INT32_MAX, {24855, 11647000}},
        {{0, 0}, INT32_MIN, {-24856, 74752000}},
    };
    for (const auto& row : adds) {
        TTime t = row.start;
        tova_time_add_seconds(&t, row.seconds);
        EXPECT_EQ(t.day, row.expected.day) << row.seconds;
        EXPECT_EQ(t.msec, row.expected.msec) << row.seconds;
    }

    // The fraction is dropped from the millisecond part alone, toward zero: one day less 500 ms
    // gives 86400 and not 86399, and 1999 ms give 1.
    const struct {
        TTime a, b;
        int32_t seconds;
    } diffs[] = {
        {{1, 0}, {0, 500}, 86400},
        {{0, 500}, {1, 0}, -86400},
        {{0, 1999}, {0, 0}, 1},
        {{5, 0}, {5, 0}, 0},
        {{100000, 0}, {0, 0}, INT32_MAX},  // 273 years of seconds do not fit: saturated
        {{0, 0}, {100000, 0}, INT32_MIN},
    };
    for (const auto& row : diffs)
        EXPECT_EQ(tova_time_diff_seconds(&row.a, &row.b), row.seconds) << row.a.day << " " << row.b.day;

    // A negative msec borrows whole days until it is in range. Below, INT32_MIN needs 25 of them:
    // 2160000000 - 2147483648 = 12516352.
    TTime n{0, -1};
    tova_time_normalize(&n);
    EXPECT_EQ(n.day, -1);
    EXPECT_EQ(n.msec, 86399999);
    n = {0, INT32_MIN};
    tova_time_normalize(&n);
    EXPECT_EQ(n.day, -25);
    EXPECT_EQ(n.msec, 12516352);

    const TTime early{3, 5}, late{3, 6};
    // Each row holds an operator and its answers for earlier against later, equal, and later
    // against earlier. The last operator, 6, is none of the six named ones and must answer false
    // each time.
    const struct {
        int32_t op;
        bool lt, eq, gt;
    } ops[] = {
        {TOVA_TIME_LT, true, false, false}, {TOVA_TIME_GT, false, false, true}, {TOVA_TIME_LE, true, true, false},
        {TOVA_TIME_GE, false, true, true},  {TOVA_TIME_EQ, false, true, false}, {TOVA_TIME_NE, true, false, true},
        {6, false, false, false},
    };
    for (const auto& row : ops) {
        EXPECT_EQ(tova_time_compare(&early, &late, row.op) != 0, row.lt) << row.op;
        EXPECT_EQ(tova_time_compare(&early, &early, row.op) != 0, row.eq) << row.op;
        EXPECT_EQ(tova_time_compare(&late, &early, row.op) != 0, row.gt) << row.op;
    }
    // Its msec of 0 is below the 6 of late, so comparing msec first would give the wrong order.
    const TTime dayLater{4, 0};
    EXPECT_TRUE(tova_time_compare(&late, &dayLater, TOVA_TIME_LT));  // the day decides first
}

TEST_F(TovaTimeTest, LocalTimeAndNow)
{
    const TTime utc{0, 20 * 3600000};  // 1970-01-01 20:00 UTC is 05:00 the next day in Japan
    TDate local;
    tova_time_regiondate(&utc, &local);
    EXPECT_EQ(Ymd(local), "1970-01-02 05:00:00.000");
    TTime back;
    // Converting back must undo the bias exactly, across the date line of midnight too.
    tova_time_regiontime(&local, &back);
    EXPECT_EQ(back.day, utc.day);
    EXPECT_EQ(back.msec, utc.msec);

    TTime now{9, 9};
    EXPECT_TRUE(tova_time_now(&now));
    // The peers report 12:30:45 local time, and adding the bias of -540 minutes gives 03:30:45
    // UTC.
    EXPECT_EQ(UtcText(now), "2009-06-15 03:30:45.000");
    gDateFails = true;
    // On failure the stamp is set to day 0, msec 0 and does not keep the value from the call
    // before.
    EXPECT_FALSE(tova_time_now(&now));
    EXPECT_EQ(now.day, 0);
    EXPECT_EQ(now.msec, 0);
}

// One text with its flags and the expected time in UTC. Where a text names no zone, the rows with
// 4 in their flags read it as UTC and those with 1 or 2 alone as local time.
struct ParseRow {
    const char* text;
    int32_t flags;
    const char* utc;  // nullptr: rejected
};

void RunParses(const ParseRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const ParseRow& row = rows[i];
        // A start value that none of the expected texts matches, so the checks below can prove
        // that a rejected text leaves the caller's stamp untouched.
        TTime t{-12345, 678};
        const tova_bool ok = tova_time_parse(row.text, int32_t(strlen(row.text)), row.flags, &t);
        if (!row.utc) {
            EXPECT_FALSE(ok) << row.text << " gave " << UtcText(t);
            EXPECT_EQ(t.day, -12345) << row.text;
            EXPECT_EQ(t.msec, 678) << row.text;
            continue;
        }
        // Ends the whole run of this table on failure, since the stamp would still hold the start
        // value and its text would mean nothing.
        ASSERT_TRUE(ok) << row.text;
        EXPECT_EQ(UtcText(t), row.utc) << row.text;
    }
}

TEST_F(TovaTimeTest, ParsesTheCommonDateTexts)
{
    // A zone offset is subtracted to reach UTC: 10:00 with +09:00 is 01:00, and with -01:30 it is
    // 11:30. Year 0 is 1 B.C., so 5 B.C. is 1 - 5 = -4. An ambiguous month prefix takes the later
    // month: "MA" is May and not March, "ju" is July and not June. In "1020.5" half a minute
    // becomes 30 seconds.
    const ParseRow rows[] = {
        {"Tue, 15 Nov 1994 08:12:31 GMT", 6, "1994-11-15 08:12:31.000"},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 6, "1994-11-06 08:49:37.000"},
        {"Sun Nov 6 08:49:37 1994", 6, "1994-11-06 08:49:37.000"},
        {"Sun Nov 6 08:49:37 1994", 1, "1994-11-05 23:49:37.000"},  // local time in Japan
        {"2000-01-02T03:04:05.678+09:00", 6, "2000-01-01 18:04:05.678"},
        {"2000-01-02T03:04:05.678Z", 1, "2000-01-02 03:04:05.678"},
        {"1/2/2000 10:20 PM", 6, "2000-01-02 22:20:00.000"},
        {"20000102 102030", 6, "2000-01-02 10:20:30.000"},
        {"20000102 1020.5", 6, "2000-01-02 10:20:30.000"},  // a fraction of the minute
        {"2000-01-02 10:00 +0900", 6, "2000-01-02 01:00:00.000"},
        {"2000-01-02 10:00+09:00", 6, "2000-01-02 01:00:00.000"},
        {"2000-01-02 10:00 +00:30", 6, "2000-01-02 09:30:00.000"},
        {"2000-01-02 10:00 -01:30", 6, "2000-01-02 11:30:00.000"},
        {"2000-01-02 10:00 -5", 6, "2000-01-02 15:00:00.000"},
        {"2 Jan 2000 10:00 EST", 1, "2000-01-02 15:00:00.000"},
        {"2 Jan 2000 10:00 JST", 6, "2000-01-02 01:00:00.000"},
        {"10 Jan 2000 12:00 AM", 6, "2000-01-10 00:00:00.000"},
        {"10 Jan 2000 12:00 PM", 6, "2000-01-10 12:00:00.000"},
        {"10 Jan 2000 1:00 p.m.", 6, "2000-01-10 13:00:00.000"},
        {"1 Jan 5 BC", 6, "-4-01-01 00:00:00.000"},
        {"1 Jan 5 B.C.", 6, "-4-01-01 00:00:00.000"},
        {"1 Jan 5 AD", 6, "5-01-01 00:00:00.000"},
        {"ja 1 2000", 6, "2000-01-01 00:00:00.000"},
        {"MA 1 2000", 6, "2000-05-01 00:00:00.000"},
        {"ju 1 2000", 6, "2000-07-01 00:00:00.000"},
        {"Sept 3 2000", 6, "2000-09-03 00:00:00.000"},
        {"(a (nested) comment) 3 Jan 2000", 6, "2000-01-03 00:00:00.000"},
        {"3 Jan 2000 (unclosed", 6, "2000-01-03 00:00:00.000"},
        {"3 Jan 2000", 2, "2000-01-02 15:00:00.000"},  // no zone and no UTC flag: local
        // Six digits after a month and day, or before a dash, are a year.
        {"Sep 13 275760 GMT", 1, "275760-09-13 00:00:00.000"},
        {"275760-09-13T00:00:00Z", 1, "275760-09-13 00:00:00.000"},
        {"1 Jan 1000000", 6, "1000000-01-01 00:00:00.000"},
        // The first and last days whose counts 32 bits hold.
        {"Jul 11 5881580 23:59:59 GMT", 1, "5881580-07-11 23:59:59.000"},
        {"Jun 23 5877642 BC GMT", 1, "-5877641-06-23 00:00:00.000"},
    };
    RunParses(rows, std::size(rows));
}

TEST_F(TovaTimeTest, CorrectsTwoDigitYears)
{
    // The peers say 2009. Year 28 lies 19 years ahead and stays in this century, while 29 would be
    // 20 ahead and becomes 1929. The rows with flags 5 and 1 just add 1900, and the last, read as
    // local time, falls nine hours earlier in UTC.
    const ParseRow rows[] = {
        {"1 Jan 28", 6, "2028-01-01 00:00:00.000"},
        {"1 Jan 29", 6, "1929-01-01 00:00:00.000"},
        {"1 Jan 89", 6, "1989-01-01 00:00:00.000"},
        {"1 Jan 05", 5, "1905-01-01 00:00:00.000"},
        {"1 Jan 05", 1, "1904-12-31 15:00:00.000"},
    };
    RunParses(rows, std::size(rows));
    gDateFails = true;  // without the current year: below 90 is 20yy
    const ParseRow fallback[] = {
        {"1 Jan 89", 6, "2089-01-01 00:00:00.000"},
        {"1 Jan 90", 6, "1990-01-01 00:00:00.000"},
    };
    RunParses(fallback, std::size(fallback));
}

TEST_F(TovaTimeTest, RejectsWhatIsNotADate)
{
    // The last rows sit right at the limit. July 12 is one day past the final day, and 23:59:59 on
    // July 11 with a zone of -0001 becomes the next day once the minute is added, so the limit
    // must apply after the zone.
    const ParseRow rows[] = {
        {"m 1 2000", 6, nullptr},                       // a one-letter word
        {"Jan 2000", 6, nullptr},                       // no day
        {"", 6, nullptr},
        {"Jan Feb 3 2000", 6, nullptr},                 // the month twice
        {"3 Jan 2000;", 6, nullptr},                    // stray punctuation
        {"3 Jan 2000 \x82\xA0", 6, nullptr},            // high bytes
        {"3 Jan 2000 10:20:30:40", 6, nullptr},         // a fourth colon field
        {"3 4 Jan 2000", 6, nullptr},                   // the day twice
        {"3 Janvier 2000", 6, nullptr},                 // longer than any keyword
        {"T 3 Jan 2000", 6, nullptr},                   // T before the date
        {"3 Jan 2000 Z", 6, nullptr},                   // Z before a time
        {"99999999999999 Jan 3", 6, nullptr},           // saturated to a date, then the month twice
        // Day counts past 32 bits, which no time stamp holds.
        {"1 Jan 6000000", 6, nullptr},
        {"1 Jan 6000000 BC", 6, nullptr},
        {"1 Jan 99999999999999 GMT", 1, nullptr},
        {"Jul 12 5881580 GMT", 1, nullptr},
        {"Jul 11 5881580 23:59:59 -0001", 1, nullptr},
        {"Jun 22 5877642 BC 23:59:59 GMT", 1, nullptr},
    };
    RunParses(rows, std::size(rows));
    // Digits far beyond any field saturate instead of overflowing.
    TTime t;
    // The length is counted by hand, 11 + 1 + 14 = 26 here and 37 in the next call, so it must
    // change with the text. Only acceptance is checked, not the resulting time.
    EXPECT_TRUE(tova_time_parse("3 Jan 2000 +99999999999999", 26, 6, &t));
    EXPECT_TRUE(tova_time_parse("3 Jan 2000 99999999999:99999999999999", 37, 6, &t));
}

// Saturated minutes plus a saturated zone with its minutes run past 32 bits;
// the sum must still land on the right day.
TEST_F(TovaTimeTest, HugeMinutesAndZoneAddUp)
{
    // The expected texts agree with a zone of 999999999 read as 9999999 hours and 99 minutes, or
    // 600000039 minutes, plus its 999999999 minutes: 1600000038. With 10 hours and 999999999
    // minutes of time, the minus row adds up to 2600000637, above the 2147483647 that a signed
    // 32-bit integer holds. That is 1805555 days and 1437 minutes, hence 23:57.
    const ParseRow rows[] = {
        {"3 Jan 2000 10:999999999 -999999999:999999999", 6, "6943-06-13 23:57:00.000"},
        {"3 Jan 2000 10:999999999 +999999999:999999999", 6, "859-03-18 17:21:00.000"},
    };
    RunParses(rows, std::size(rows));
}

TEST_F(TovaTimeTest, Formats)
{
    // November 15: the month counts from 0, and so does the day of the year, which is why %j
    // prints 318.
    const TDate tuesday{1994, 10, 15, 2, 318, 8, 12, 31, 7};
    // A # drops the leading zero, so day 5 prints as "5", and with a bias of 0 it makes %Z write
    // "Z" where the plain form writes nothing. An unknown letter such as %q vanishes, %% gives one
    // percent sign, and a lone percent at the end writes nothing. %E counts B.C. years as 1 minus
    // the year, so -4 is "5 B.C.".
    const struct {
        const char* format;
        TDate date;
        int32_t bias;
        const char* text;
    } rows[] = {
        {"%a, %d %b %Y %H:%M:%S %Z", tuesday, -540, "Tue, 15 Nov 1994 08:12:31 +0900"},
        {"%A %B", tuesday, 0, "Tuesday November"},
        {"%j %F %w %m %p", tuesday, 0, "318 007 2 11 AM"},
        {"%E", {-4, 0, 1, 0, 0, 0, 0, 0, 0}, 0, "5 B.C."},
        {"%E", {0, 0, 1, 0, 0, 0, 0, 0, 0}, 0, "1 B.C."},
        {"%E", tuesday, 0, "1994"},
        {"%y %#y", {2009, 0, 5, 0, 0, 0, 0, 0, 0}, 0, "09 9"},
        {"%#d|%d", {2009, 0, 5, 0, 0, 0, 0, 0, 0}, 0, "5|05"},
        {"%Y", {-4, 0, 1, 0, 0, 0, 0, 0, 0}, 0, "-4"},
        {"%d", {2009, 0, -3, 0, 0, 0, 0, 0, 0}, 0, "-03"},
        {"%I %p", {2009, 0, 1, 0, 0, 0, 0, 0, 0}, 0, "12 AM"},
        {"%I %p", {2009, 0, 1, 0, 0, 12, 0, 0, 0}, 0, "12 PM"},
        {"%I %p", {2009, 0, 1, 0, 0, 13, 0, 0, 0}, 0, "01 PM"},
        {"%z", tuesday, -540, "+09:00"},
        {"%Z", tuesday, 300, "-0500"},
        {"%z", tuesday, -330, "+05:30"},
        {"[%Z][%#Z]", tuesday, 0, "[][Z]"},
        {"%q%%x%", tuesday, 0, "%x"},
        {"%#", tuesday, 0, ""},
        {"%a%B", {2009, 12, 1, 7, 0, 0, 0, 0, 0}, 0, ""},  // out-of-range names write nothing
    };
    for (const auto& row : rows) {
        // Set before both calls, because the measured length depends on the zone text: a bias of 0
        // makes %Z empty.
        gBias = row.bias;
        // A null buffer only measures. The count leaves out the terminator, which is why the
        // writing call below passes one byte more.
        const int32_t needed = tova_time_format(nullptr, 0, row.format, &row.date);
        EXPECT_EQ(needed, int32_t(strlen(row.text))) << row.format;
        char buffer[64];
        memset(buffer, '#', sizeof buffer);
        // The exact size must be enough, and the call must return the same count as the measuring
        // one.
        EXPECT_EQ(tova_time_format(buffer, needed + 1, row.format, &row.date), needed) << row.format;
        EXPECT_STREQ(buffer, row.text) << row.format;
    }

    // Too small a buffer: 0, the first bytes stored, nothing past the size.
    gBias = -540;
    char buffer[40];
    memset(buffer, '#', sizeof buffer);
    // The text has 31 characters and needs 32 bytes with its terminator, so a size of 31 is one
    // short. Since an empty result also returns 0, as for "%#" above, the return value alone does
    // not tell the two apart.
    EXPECT_EQ(tova_time_format(buffer, 31, "%a, %d %b %Y %H:%M:%S %Z", &tuesday), 0);
    // Read by length because no terminator was stored. The last byte compared is the '#' just past
    // the given size, which must be untouched.
    EXPECT_EQ(std::string(buffer, 32), "Tue, 15 Nov 1994 08:12:31 +0900#");
}

}  // namespace
