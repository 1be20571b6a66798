// The peers every fuzz target shares: the date they give is the same fixed one on every call.
#include <gtest/gtest.h>

#include "fuzz/fuzz_peers.h"
#include "tova/libtova/clib/tova_clib_time.h"

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

namespace {

TEST(FuzzPeers, NowIsTheFixedDate)
{
    TTime now{-1, -1};
    ASSERT_TRUE(tova_time_now(&now));
    TDate date{};
    tova_time_regiondate(&now, &date);
    EXPECT_EQ(date.year, kFuzzDate.year);
    EXPECT_EQ(date.month, kFuzzDate.month0);
    EXPECT_EQ(date.mday, kFuzzDate.day);
    EXPECT_EQ(date.hour, kFuzzDate.hour);
    EXPECT_EQ(date.minute, kFuzzDate.minute);
    EXPECT_EQ(date.second, kFuzzDate.second);
}

TEST(FuzzPeers, TwoDigitYearsLieNearTheFixedDate)
{
    // The year "95" read from a header is placed by the current year.
    TTime parsed{};
    const char text[] = "Sun, 06 Nov 95 08:49:37 GMT";
    ASSERT_TRUE(tova_time_parse(text, sizeof text - 1, TOVA_TIME_YEAR_CORRECT_DYNAMIC | TOVA_TIME_ASSUME_UTC, &parsed));
    TDate date{};
    tova_time_utcdate(&parsed, &date);
    EXPECT_EQ(date.year, 1995);
    const char soon[] = "Sun, 06 Nov 12 08:49:37 GMT";
    ASSERT_TRUE(tova_time_parse(soon, sizeof soon - 1, TOVA_TIME_YEAR_CORRECT_DYNAMIC | TOVA_TIME_ASSUME_UTC, &parsed));
    tova_time_utcdate(&parsed, &date);
    EXPECT_EQ(date.year, 2012);
}

}  // namespace
