// Clock and time zone.
#include "platform/sys/time.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <string>

namespace {

// Checks the tick counter, the time-zone bias and the local calendar time. The tick test puts a
// fake source in place, steps it across the 32-bit wrap and then returns to the machine's clock.
// The zone tests set TZ to texts that spell out their own rules, and their fixture puts the former
// value back.
std::atomic<uint32_t> gFakeTick{0};
// A TickSource is a plain function pointer that can carry no state, so the value lives in a
// global.
uint32_t FakeTick() { return gFakeTick.load(); }

TEST(TimeTest, TickSourceCanBeReplacedAndDifferencesSurviveTheWrap)
{
    plat::SetTickSource(FakeTick);
    gFakeTick = 0xFFFFFFF0u;
    const uint32_t before = plat::TickCount();
    // From 16 below the wrap to 16 past it: 0x10 - 0xFFFFFFF0 is 0x20 in unsigned 32-bit
    // arithmetic.
    gFakeTick = 0x10u;
    const uint32_t after = plat::TickCount();
    plat::SetTickSource(nullptr);
    EXPECT_EQ(before, 0xFFFFFFF0u);
    EXPECT_EQ(after - before, 0x20u);
    EXPECT_GT(static_cast<int32_t>(after - before), 0) << "signed difference orders across the wrap";

    const uint32_t real = plat::TickCount();
    EXPECT_NE(real, 0x10u);
    // `real` was read first, so the difference is negative, or 0 within the same millisecond.
    EXPECT_LT(static_cast<int32_t>(real - plat::TickCount()), 1) << "the machine's tick does not go back";
}

struct ZoneRow {
    const char* tz;
    int32_t bias;
};

class TimeZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = getenv("TZ");
        // Kept apart from the text, since an empty TZ and an unset one can select different zones.
        hadTz_ = tz != nullptr;
        savedTz_ = tz ? tz : "";
    }
    void TearDown() override
    {
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library holds on to the zone it last read until told to read TZ again.
        tzset();
    }
    bool hadTz_ = false;
    std::string savedTz_;
};

TEST_F(TimeZoneTest, BiasIsStandardTimeOnly)
{
    // The number in a TZ text counts west of UTC, as the bias does: EST5 gives 5 * 60 = 300, and
    // -5:30 gives -330.
    const ZoneRow rows[] = {
        {"JST-9", -540},
        {"UTC0", 0},
        {"EST5EDT,M3.2.0,M11.1.0", 300},  // the daylight part never counts
        {"<+0530>-5:30", -330},
    };
    for (const auto& row : rows) {
        // No tzset() here: TimeZoneBiasMinutes must notice the change by itself.
        setenv("TZ", row.tz, 1);
        EXPECT_EQ(plat::TimeZoneBiasMinutes(), row.bias) << row.tz;
    }
}

TEST_F(TimeZoneTest, LocalTimeFollowsTheZone)
{
    setenv("TZ", "JST-9", 1);
    const time_t before = time(nullptr);
    const plat::LocalTime now = plat::CurrentLocalTime();
    const time_t after = time(nullptr);
    auto matches = [&](time_t t) {
        // Nine hours added and read as UTC give Japan's time without localtime_r, which the tested
        // code uses.
        t += 9 * 3600;
        struct tm expected {};
        gmtime_r(&t, &expected);
        return now.year == expected.tm_year + 1900 && now.month == expected.tm_mon + 1 && now.day == expected.tm_mday &&
               now.hour == expected.tm_hour && now.minute == expected.tm_min && now.second == expected.tm_sec &&
               now.dayOfWeek == expected.tm_wday;
    };
    // time() reads a coarse clock that may lag the precise one by a tick,
    // so the second after it is also a right answer; a thread kept waiting
    // between the reads may see any second between them.
    bool matched = false;
    for (time_t t = before; t <= after + 1 && !matched; ++t)
        matched = matches(t);
    EXPECT_TRUE(matched);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LT(now.millisecond, 1000);
}

}  // namespace
