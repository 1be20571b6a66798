// Communication-speed simulation: the byte delay, and the adjustment's
// controller driven through the counter module's hook events.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "application/win32/sk3atx/net/sk3atx_CommSpeed.h"

namespace {

// The callbacks and the counter function given to the module capture nothing, so what they record
// and return has to live at namespace scope. SetUp resets each of these values, which keeps one
// test's reports, opened addresses and clock out of the next.
std::vector<int32_t> gReports;
int32_t gBusy = 0;
std::vector<std::string> gOpened;
// Fake performance counter in ticks. Read is what moves it, so a measured time depends on the
// arguments of Read and not on the speed of the machine.
int64_t gCounter = 0;

class CommSpeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gReports.clear();
        gOpened.clear();
        gBusy = 0;
        gCounter = 0;
        // The counter module is reached through free functions without an object, so its state is
        // shared by the whole process. It is reset here and again in TearDown, or a delay or hook
        // left by one test would act in the next.
        CommOverload_Initialize();
        CommOverload_SetCounterProc([] { return gCounter; });
        const TCommOverloadHost host = {
            this,
            [](void*) { return gBusy; },
            [](void*, const char* url) { gOpened.emplace_back(url); },
            [](void*, int32_t status) { gReports.push_back(status); },
        };
        CCommOverloadAdjust_Construct(&fAdjust, &host);
        CCommOverloadAdjust_OnStartBrowser(&fAdjust);
    }
    void TearDown() override
    {
        // The adjustment is destructed first, while the module it drives still has its counter
        // function. Only then is that function removed and the module's state cleared.
        CCommOverloadAdjust_Destruct(&fAdjust);
        CommOverload_SetCounterProc(nullptr);
        CommOverload_Initialize();
    }
    // One read as the TCP read peer reports it, taking `seconds`.
    static void Read(int32_t bytes, double seconds)
    {
        // Once an adjustment has ended the module is inactive, and this return leaves gCounter and
        // the byte count untouched. A second Read after a finished adjustment therefore produces
        // no second report.
        if (!CommOverload_IsActive())
            return;
        CommOverload_NotifyReadStart();
        // The clock advances between the start and end notifications, so the module sees exactly
        // this interval, cut to whole ticks. The bytes must also be counted before the end,
        // because the result is reported by the time NotifyReadEnd returns.
        gCounter += static_cast<int64_t>(seconds * CommOverload_PerformanceFrequency());
        CommOverload_CountBytes(bytes);
        CommOverload_NotifyReadEnd();
    }
    CCommOverloadAdjust fAdjust;
};

// The delay is in milliseconds per byte: 8000 / rate, less the time each byte already took. For
// 4096 bytes at 28800 in 0.5 s, the transfer should take 1137.78 ms, 500 ms are spent, and the
// remaining 637.78 ms give about 0.1557 ms per byte.
TEST_F(CommSpeedTest, DelayMakesTheWholeTransferTakeItsBitsOverTheRate)
{
    struct Row {
        int32_t rate;
        int32_t measured;
        double elapsed;
        double expectDelay;
    };
    const Row rows[] = {
        {9600, 1000, 0.002, 8000.0 / 9600 - 2.0 / 1000},
        {9600, 20000, 0.0, 8000.0 / 9600},
        {28800, 4096, 0.5, (4096 * 8000.0 / 28800 - 500.0) / 4096},
    };
    for (const Row& row : rows) {
        // Each row starts from a fresh byte count, since its expected delay divides by
        // row.measured alone and not by a running total.
        CommOverload_Initialize();
        CommOverload_SetHook([](int32_t, int32_t) {});
        CommOverload_CountBytes(row.measured);
        const double delay = CommOverload_ComputeByteDelay(row.elapsed, row.rate);
        EXPECT_NEAR(delay, row.expectDelay, 1e-9);
        // The measured read's own time plus the simulated waits: N * 8 / R seconds.
        EXPECT_NEAR(row.elapsed + delay * row.measured / 1000.0, row.measured * 8.0 / row.rate, 1e-9);
    }
    CommOverload_SetHook(nullptr);
    CommOverload_SetByteDelay(8000.0 / 9600);
    // 10240 x 8000 / 9600 is 8533.33 ms, returned as 8533 whole milliseconds. This call has no
    // carry, so the fraction is lost.
    EXPECT_EQ(CommOverload_ReadDelayMs(10240), 8533u);
    EXPECT_EQ(CommOverload_ReadDelayMs(0), 0u);
}

// A stream's owed time: rounded sleeps, time owed back that outweighs a read,
// and a sleep too long to express.
TEST_F(CommSpeedTest, CarriedDelayKeepsWhatASleepCannotTake)
{
    struct Row {
        double byteDelay;
        int32_t bytes;
        double carry;
        uint32_t expectSleep;
        double expectCarry;
    };
    // The sleep is byteDelay x bytes + carry rounded to the nearest millisecond, and the carry
    // keeps the difference. In the third row 0.4 + 0.3 = 0.7 sleeps 1 and leaves -0.3. In the last
    // row 1.024e13 ms exceeds 32 bits, so the sleep is capped and the carry is dropped instead of
    // growing.
    const Row rows[] = {
        {1.0, 10, 0.0, 10, 0.0},
        {0.4, 1, 0.0, 0, 0.4},
        {0.4, 1, 0.3, 1, -0.3},
        // Slept too long before: this read sleeps nothing and still owes the rest.
        {1.0, 10, -50.0, 0, -40.0},
        {1.0, 0, -5.0, 0, -5.0},
        // Without a delay nothing is owed either way.
        {0.0, 10, -5.0, 0, 0.0},
        {1e9, 10240, 0.0, 0xFFFFFFFFu, 0.0},
    };
    for (const Row& row : rows) {
        CommOverload_SetByteDelay(row.byteDelay);
        double carry = row.carry;
        EXPECT_EQ(CommOverload_ReadDelayMsCarried(row.bytes, &carry), row.expectSleep)
            << row.byteDelay << " x " << row.bytes << " + " << row.carry;
        EXPECT_NEAR(carry, row.expectCarry, 1e-9) << row.byteDelay << " x " << row.bytes << " + " << row.carry;
    }
}

TEST_F(CommSpeedTest, SuccessfulAdjustmentSetsTheDelayAndUnlocksTheMode)
{
    int32_t mode = -1;
    // Reading and setting the mode are both refused until an adjustment has succeeded once. While
    // one is running, the same calls return the "already adjusting" error instead.
    EXPECT_EQ(CCommOverloadAdjust_GetMode(&fAdjust, &mode), SK3ATX_ERROR_OVERLOAD_NOT_CALCULATED);
    EXPECT_EQ(CCommOverloadAdjust_SetMode(&fAdjust, 1), SK3ATX_ERROR_OVERLOAD_NOT_CALCULATED);

    ASSERT_EQ(CCommOverloadAdjust_Adjust(&fAdjust, "http://example.test/", 9600), SK3ATX_S_OK);
    EXPECT_EQ(gOpened, std::vector<std::string>{"http://example.test/"});
    EXPECT_EQ(CCommOverloadAdjust_Adjust(&fAdjust, "http://example.test/", 9600), SK3ATX_ERROR_ALREADY_ADJUSTING);
    EXPECT_EQ(CCommOverloadAdjust_Reset(&fAdjust), SK3ATX_ERROR_ALREADY_ADJUSTING);
    EXPECT_EQ(CCommOverloadAdjust_GetMode(&fAdjust, &mode), SK3ATX_ERROR_ALREADY_ADJUSTING);

    // 1000 bytes need 833 ms at 9600 bits per second, so a read of 2 ms is fast enough to be
    // slowed down to the rate. The result is 0.8333 - 0.002 = 0.8313 ms per byte.
    Read(1000, 0.002);
    EXPECT_EQ(gReports, std::vector<int32_t>{SK3ATX_COMM_OVL_OK});
    EXPECT_FALSE(CommOverload_IsActive());
    EXPECT_NEAR(CommOverload_GetByteDelay(), 8000.0 / 9600 - 0.002, 1e-9);
    EXPECT_EQ(CommOverload_GetMode(), 0);
    Read(1000, 0.002);  // later reads are not timed
    EXPECT_EQ(gReports.size(), 1u);

    // Any non-zero mode would be hard to tell from a flag, so 7 is used to show that the value is
    // stored as 1.
    EXPECT_EQ(CCommOverloadAdjust_SetMode(&fAdjust, 7), SK3ATX_S_OK);
    EXPECT_EQ(CCommOverloadAdjust_GetMode(&fAdjust, &mode), SK3ATX_S_OK);
    EXPECT_EQ(mode, 1);
    // Reset clears the delay and the mode but not the fact that an adjustment succeeded, so
    // GetMode still answers with success afterwards.
    EXPECT_EQ(CCommOverloadAdjust_Reset(&fAdjust), SK3ATX_S_OK);
    EXPECT_EQ(CommOverload_GetByteDelay(), 0.0);
    EXPECT_EQ(CCommOverloadAdjust_GetMode(&fAdjust, &mode), SK3ATX_S_OK);
    EXPECT_EQ(mode, 0);

    // A new browser start clears the delay but the controller stays adjusted.
    CCommOverloadAdjust_OnStartBrowser(&fAdjust);
    EXPECT_EQ(CCommOverloadAdjust_SetMode(&fAdjust, 1), SK3ATX_S_OK);
}

TEST_F(CommSpeedTest, EveryOtherEndOfAnAdjustmentIsReported)
{
    struct Row {
        const char* name;
        void (*end)(CCommOverloadAdjust*);
        int32_t expect;
    };
    // The last two rows fail in the calculation. Zero bytes leave nothing to divide by, and 100
    // bytes in 5 s are slower than the 83 ms they need at 9600, which would make the delay
    // negative (0.83 - 50 ms per byte).
    const Row rows[] = {
        {"host navigation", [](CCommOverloadAdjust*) { CommOverload_NotifyNavigation(); }, SK3ATX_COMM_OVL_BROWSER_BUSY},
        {"browser error", [](CCommOverloadAdjust*) { CommOverload_NotifyError(); }, SK3ATX_COMM_OVL_COM_ERROR},
        {"abort", [](CCommOverloadAdjust* a) { CCommOverloadAdjust_Abort(a); }, SK3ATX_COMM_OVL_ABORTED},
        {"empty read", [](CCommOverloadAdjust*) { Read(0, 0.001); }, SK3ATX_COMM_OVL_INVALID_RESULT},
        {"read slower than the rate", [](CCommOverloadAdjust*) { Read(100, 5.0); }, SK3ATX_COMM_OVL_INVALID_RESULT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gReports.clear();
        CommOverload_SetByteDelay(0.25);
        // All rows share one controller, so this also shows that each failed end leaves it ready
        // to start another adjustment.
        ASSERT_EQ(CCommOverloadAdjust_Adjust(&fAdjust, "http://example.test/", 9600), SK3ATX_S_OK);
        CommOverload_SetByteDelay(0.25);
        row.end(&fAdjust);
        EXPECT_EQ(gReports, std::vector<int32_t>{row.expect});
        EXPECT_FALSE(CommOverload_IsActive());
        EXPECT_EQ(CommOverload_GetByteDelay(), 0.25);  // a failed adjustment keeps the old delay
        int32_t mode = 0;
        EXPECT_EQ(CCommOverloadAdjust_GetMode(&fAdjust, &mode), SK3ATX_ERROR_OVERLOAD_NOT_CALCULATED);
    }

    // Nothing to abort, or a busy browser: nothing is reported.
    gReports.clear();
    CCommOverloadAdjust_Abort(&fAdjust);
    gBusy = 1;
    EXPECT_EQ(CCommOverloadAdjust_Adjust(&fAdjust, "http://example.test/", 9600), SK3ATX_ERROR_BROWSER_BUSY);
    EXPECT_FALSE(CommOverload_IsActive());
    EXPECT_TRUE(gReports.empty());
}

}  // namespace
