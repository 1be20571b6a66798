// Second-line calendar: date texts, the formatter and the stamp operations.
#include <string>

#include "kernel/tova/libtova/testing/tova_test_date.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/util/tova_time.h"

namespace {

using namespace tova2;

constexpr int32_t kUTC = TOVA_TIME_ASSUME_UTC;
constexpr int32_t k1900 = TOVA_TIME_YEAR_CORRECT_1900;
constexpr int32_t kDynamic = TOVA_TIME_YEAR_CORRECT_DYNAMIC;
// This is a number a real date could have (it falls in 1696), so no row may expect that date; such
// a row would be taken for a rejected text.
constexpr int32_t kRejected = -99999;

// The date, zone and failing flag of TovaTestDate are static and outlive a test, so they are put
// back after each one. TwoDigitYearsAndTheLocalZone relies on the year 2009 without setting it
// first.
class Tova2TimeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        TovaTestDate::SetFailing(false);
        TovaTestDate::SetZoneBias(0);
        // The month counts from 0, so this is noon on 1 May 2009, in local time.
        TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
    }
};

// One text with its parse flags and the expected stamp: day counts days from 1 January 1970 and is
// negative before it, msec counts from midnight UTC. For a rejected row msec is not looked at.
struct TextRow {
    const char* text;
    int32_t flags;
    int32_t day;  // kRejected: not a date
    int32_t msec;
};

// Parses each row and compares the answer and the stamp. The length passed leaves out the closing
// NUL, and the trace names the row's text when a check fails.
void ExpectTexts(const TextRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const TextRow& r = rows[i];
        SCOPED_TRACE(r.text);
        // Starts with numbers a parse would have to overwrite, so a rejected text that had already
        // stored half a result would show. A failed parse must leave the stamp alone.
        TTimeStamp t{123, 456};
        const tova_bool ok = tova_time_from_text(r.text, int32_t(std::string(r.text).size()), r.flags, &t);
        if (r.day == kRejected) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(t.day, 123);
            EXPECT_EQ(t.msec, 456);
        } else {
            EXPECT_TRUE(ok);
            EXPECT_EQ(t.day, r.day);
            EXPECT_EQ(t.msec, r.msec);
        }
    }
}

TEST_F(Tova2TimeTest, DateTextsOfHeadersCookiesAndScripts)
{
    // 6 November 1994 is day 8766 (1 January) + 309 = 9075, and 08:49:37 is 31777 seconds. A zone
    // is taken off the clock time: 08:49:37 JST less nine hours is 23:49:37 on day 9074, while -23
    // adds 23 hours and lands at 07:49:37 on day 9076. 12:30 PM stays 12:30 and 12:30 a.m. becomes
    // 00:30. "Ma" gives day 8766 + 125, which is 6 May, not March. Rows whose text names no zone
    // pass kUTC, so the local zone plays no part.
    const TextRow rows[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 0, 9075, 31777000},
        {"Sunday, 06-Nov-94 08:49:37 GMT", k1900, 9075, 31777000},
        {"Sun Nov  6 08:49:37 1994", kUTC, 9075, 31777000},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0, 0, 0},
        {"Sun, 06 Nov 1994 17:49:37 +0900", 0, 9075, 31777000},
        {"Sun, 06 Nov 1994 00:49:37 -08:00", 0, 9075, 31777000},
        {"Sun, 06 Nov 1994 09:19:37 +00:30", 0, 9075, 31777000},
        {"Sun, 06 Nov 1994 08:49:37 GMT (a (nested) note)", 0, 9075, 31777000},
        {"06 Nov 1994 08:49:37 JST", 0, 9074, 85777000},
        {"Nov 6 1994 12:30 PM GMT", 0, 9075, 45000000},
        {"Nov 6 1994 12:30 a.m. GMT", 0, 9075, 1800000},
        {"Nov 6 1994 1:05 P.M. EST", 0, 9075, (18 * 60 + 5) * 60000},
        {"6 Nov 1994 08:49:37 -23", 0, 9076, 28177000},  // up to 23 the zone is hours
        {"6 Nov 1994 1:2:3:", kUTC, 9075, 3723000},
        {"Nov 6 08:49 94", kUTC | k1900, 9075, 31740000},
        {"Nov 6 08:49 05", kUTC | k1900, -23432, 31740000},  // after hh:mm a small number is the year
        {"11/06/1994", kUTC, 9075, 0},
        {"Sept 6 1994", kUTC, 9014, 0},
        {"Ma 6 1994", kUTC, 8891, 0},
        {"Sun, Nov 1994 08:49:37 GMT", 0, kRejected, 0},  // a weekday, no day of month
        {"6 Nov 1994 08:49:37 Xyz", 0, kRejected, 0},
        {"a 6 Nov 1994", 0, kRejected, 0},  // one letter is no word
        {"6 Nov 1994 1995", 0, kRejected, 0},
        {"6 Nov 1994 08:49:37 7", 0, kRejected, 0},  // a second day
        {"6 Nov Dec 1994", 0, kRejected, 0},
        {"6 7 Nov 1994", kUTC, kRejected, 0},
        {"1/2/3/1994", kUTC, kRejected, 0},
        {"1:2:3:4: 6 Nov 1994", kUTC, kRejected, 0},
        {"6 Nov 1994 08:49:37 GMT;", 0, kRejected, 0},
        {"", 0, kRejected, 0},
        {"999999999999 Nov 6", kUTC, kRejected, 0},  // no stamp holds that year
    };
    ExpectTexts(rows, std::size(rows));
}

TEST_F(Tova2TimeTest, TwoDigitYearsAndTheLocalZone)
{
    // The current year 2009: the window is 1929 to 2028.
    const TextRow rows[] = {
        {"1 Jan 28", kDynamic | kUTC, 21184, 0},
        {"1 Jan 30", kDynamic | kUTC, -14610, 0},
        {"1 Jan 69", kDynamic | kUTC, -365, 0},
        {"1 Jan 30", k1900 | kUTC, -14610, 0},
        {"1 Jan 30 AD", kDynamic | kUTC, -708570, 0},  // the year 30 itself
        {"1 Jan 100", kDynamic | kUTC, -683003, 0},    // three digits stay
        {"70 Nov 6", k1900 | kUTC, 309, 0},            // 70 is a year wherever it stands
    };
    ExpectTexts(rows, std::size(rows));

    // The window runs from 80 years before the current year to 19 after it. For 2095 that is 2015
    // to 2114, so 15 is 2015 and 14 is 2114, the two ends.
    TovaTestDate::Set(2095, 0, 1, 0, 0, 0);  // late in a century the window reaches into the next
    const TextRow late[] = {
        {"1 Jan 15", kDynamic | kUTC, 16436, 0},
        {"1 Jan 14", kDynamic | kUTC, 52595, 0},
    };
    ExpectTexts(late, std::size(late));

    // Without a current date the window cannot be placed, so 89 becomes 2089 and 90 becomes 1990.
    // The flag stays on for the local zone rows below, whose four-digit years need no window.
    TovaTestDate::SetFailing(true);  // the fixed 1990-2089 window
    const TextRow fixed[] = {
        {"1 Jan 89", kDynamic | kUTC, 43465, 0},
        {"1 Jan 90", kDynamic | kUTC, 7305, 0},
    };
    ExpectTexts(fixed, std::size(fixed));

    // The bias is in minutes and is added to local time to reach UTC: 17:49:37 - 540 minutes =
    // 08:49:37. kUTC, or a zone in the text, takes the place of the local zone, so the other two
    // rows keep 17:49:37 (64177 seconds).
    TovaTestDate::SetZoneBias(-540);  // nine hours east
    const TextRow local[] = {
        {"6 Nov 1994 17:49:37", kDynamic, 9075, 31777000},
        {"6 Nov 1994 17:49:37", kDynamic | kUTC, 9075, 64177000},
        {"6 Nov 1994 17:49:37 GMT", kDynamic, 9075, 64177000},
    };
    ExpectTexts(local, std::size(local));
}

TEST_F(Tova2TimeTest, OnlyTheGivenLengthIsRead)
{
    // What follows the text in its buffer would make another date.
    const std::string buffer = "6 Nov 1994 08:49:37 GMT5";
    TTimeStamp t{};
    // 23 bytes end right after GMT. The 5 behind them would join the zone word if the parser
    // looked one byte further.
    ASSERT_TRUE(tova_time_from_text(buffer.data(), 23, 0, &t));
    EXPECT_EQ(t.day, 9075);
    EXPECT_EQ(t.msec, 31777000);
    const std::string digits = "6 Nov 19945";
    // Ten bytes end within the digits 19945, so a number must stop at the length and not at the
    // first character that is no digit.
    ASSERT_TRUE(tova_time_from_text(digits.data(), 10, kUTC, &t));
    EXPECT_EQ(t.day, 9075);
    const std::string colon = "6 Nov 1994 08:";
    EXPECT_FALSE(tova_time_from_text(colon.data(), 13, kUTC, &t));  // 08 without its colon is a second day
}

TEST_F(Tova2TimeTest, BeforeChristIsYearZeroAndBelow)
{
    TTimeStamp t{};
    // Years are counted through zero: 1 B.C. is year 0, so a year n B.C. is held as 1 - n. %E
    // turns it back into the era form.
    ASSERT_TRUE(tova_time_from_text("1 Jan 1 B.C.", 12, 0, &t));
    TTimeFields f{};
    tova_time_utcdate(&t, &f);
    EXPECT_EQ(f.year, 0);
    char text[32];
    EXPECT_EQ(tova_time_format(text, sizeof text, "%E", &f), 6);
    EXPECT_EQ(std::string(text), "1 B.C.");
}

TEST_F(Tova2TimeTest, FormatDirectives)
{
    const TTimeStamp stamp{9075, 31777000};
    TTimeFields f{};
    tova_time_utcdate(&stamp, &f);
    struct Row {
        const char* format;
        const char* text;
    };
    // The # drops the leading zero of %d, %w counts from Sunday as 0, and %j counts the days of
    // the year from 0, so 6 November is 309. %F writes the milliseconds as three digits. A lone %
    // at the end writes nothing.
    const Row rows[] = {
        {"%a, %d %b %Y %H:%M:%S GMT", "Sun, 06 Nov 1994 08:49:37 GMT"},
        {"%A %B %#d %I%p %j %w %m %F %%", "Sunday November 6 08AM 309 0 11 000 %"},
        {"%y|%Z|%#Z|%z|%q|", "94|||||"},  // no zone forms at offset 0, unknown letters write nothing
        {"ends with %", "ends with "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.format);
        char text[64];
        const int32_t n = tova_time_format(text, sizeof text, r.format, &f);
        EXPECT_EQ(std::string(text), r.text);
        EXPECT_EQ(n, int32_t(std::string(r.text).size()));
        // A null buffer of size 0 asks for the length alone. The answer leaves out the closing
        // NUL, so a caller must allocate one byte more.
        EXPECT_EQ(tova_time_format(nullptr, 0, r.format, &f), n);
    }
    // The fields are the same ones that gave empty zone forms above, so the formatter reads the
    // zone at the time of the call and not from the fields. %Z writes the offset here and %z
    // writes nothing, which leaves the trailing blank.
    TovaTestDate::SetZoneBias(-540);
    char zone[16];
    EXPECT_EQ(tova_time_format(zone, sizeof zone, "%Z %z", &f), 6);
    EXPECT_EQ(std::string(zone), "+0900 ");

    // Setting single fields does not bring the weekday or day of the year into line, so the
    // formats below use just the year, month day and literal characters.
    f.year = 2008;
    f.mday = 6;
    char y[8];
    ASSERT_EQ(tova_time_format(y, sizeof y, "%y %#d", &f), 4);
    EXPECT_EQ(std::string(y), "08 6");

    // Too small a buffer gives 0, yet the part that fitted has been written, and without a NUL
    // inside the given size. That is why the text is compared by length; a caller must not read it
    // as a string after a 0.
    char five[6] = "#####";
    EXPECT_EQ(tova_time_format(five, 5, "%Y %d", &f), 0);  // "2008 06" does not fit
    EXPECT_EQ(std::string(five, 5), "2008 ");
    EXPECT_EQ(five[5], 0);
    char exact[6] = "#####";
    EXPECT_EQ(tova_time_format(exact, 5, "%Y%%", &f), 0);  // five bytes and no room for the NUL
    EXPECT_EQ(std::string(exact, 5), "2008%");
}

TEST_F(Tova2TimeTest, StampOperations)
{
    const TTimeStamp epoch{0, 0};
    TTimeFields f{};
    tova_time_utcdate(&epoch, &f);
    EXPECT_EQ(f.wday, 4);
    EXPECT_EQ(f.yday, 0);

    TTimeStamp t = epoch;
    // Going back over midnight borrows a day: the milliseconds stay from 0 to 86399999 and the day
    // becomes negative.
    tova_time_add_secs(&t, -1);
    EXPECT_EQ(t.day, -1);
    EXPECT_EQ(t.msec, 86399000);
    const TTimeStamp later{1, 500};
    // From day -1 at 86399000 ms to day 1 at 500 ms is 86401.5 seconds. The half is rounded away
    // from zero, so swapping the stamps changes the sign alone.
    EXPECT_EQ(tova_time_diff_secs(&later, &t), 86402);
    EXPECT_EQ(tova_time_diff_secs(&t, &later), -86402);

    // equal is the answer for two equal stamps, earlier the answer when the first stamp lies
    // before the second.
    struct Row {
        int32_t op;
        bool equal, earlier;
    };
    const Row rows[] = {{TOVA_TIME_LT, false, true}, {TOVA_TIME_GT, false, false}, {TOVA_TIME_LE, true, true},
                        {TOVA_TIME_GE, true, false}, {TOVA_TIME_EQ, true, false},  {TOVA_TIME_NE, false, true}};
    // The same day as later and one millisecond less, so the milliseconds have to decide the
    // comparison.
    const TTimeStamp same_day_earlier{1, 499};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.op);
        EXPECT_EQ(bool(tova_time_test(&later, &later, r.op)), r.equal);
        EXPECT_EQ(bool(tova_time_test(&same_day_earlier, &later, r.op)), r.earlier);
    }
    TovaExpectAsserts asserts;
    // 6 is none of the operators: the test reports it through an assert and answers false.
    EXPECT_FALSE(tova_time_test(&later, &later, 6));
    EXPECT_TRUE(asserts.Saw("tova_false"));

    // A full day of milliseconds is one past the allowed range. It is reported, but the conversion
    // still carries it over, to 2 January at 00:00.
    const TTimeStamp past_midnight{0, TOVA_TIME_MSECS_PER_DAY};
    tova_time_utcdate(&past_midnight, &f);
    EXPECT_TRUE(asserts.Saw("in_time->msec >= 0 && in_time->msec < TOVA_TIME_MSECS_PER_DAY"));
    EXPECT_EQ(f.mday, 2);
    EXPECT_EQ(f.hour, 0);
}

TEST_F(Tova2TimeTest, CurrentDateFromThePeer)
{
    TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
    TovaTestDate::SetZoneBias(-540);
    TTimeStamp now{};
    ASSERT_TRUE(tova_time_current(&now));
    // Noon local time on 1 May 2009, nine hours east, is 03:00 UTC. 1 January 2009 is day 14245,
    // and 120 days later is 14365.
    EXPECT_EQ(now.day, 14365);
    EXPECT_EQ(now.msec, 3 * 3600000);
    TovaTestDate::SetFailing(true);
    EXPECT_FALSE(tova_time_current(&now));
    // Unlike a rejected text, a failed clock read clears the stamp, so the earlier time does not
    // survive in it.
    EXPECT_EQ(now.day, 0);
    EXPECT_EQ(now.msec, 0);
}

}  // namespace
