// The register-access layer over a recording driver: channel operations,
// formats and the interrupt service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/zap_driver.h"
#include "sound/tonelib5zq/zap_register.h"

namespace {

// State behind the fake driver. The driver's functions take no user pointer, so they share one
// global chip. The log keeps the order of writes: "27=100" is a single register write, "21 run 5"
// a run of five bytes to one port.
struct FakeChip {
    uint8_t registers[256];
    std::vector<std::string> writes;
    bool stuck;  // the interrupt status never clears
    uint8_t id;  // what register 0 reads
};
FakeChip chip;

// Register 6 stays at 0x10 while the chip is stuck, whatever is written to it, and register 0
// answers with the id field rather than the stored array. Other reads return the last stored value
// and clear nothing.
uint8_t FakeRead(uint32_t reg)
{
    if (chip.stuck && reg == 6)
        return 0x10;
    if (reg == 0)
        return chip.id;
    return chip.registers[reg];
}
void FakeWrite(uint32_t reg, uint8_t value)
{
    chip.writes.push_back(std::to_string(reg) + "=" + std::to_string(value));
    chip.registers[reg] = value;
}
// Only the length of a run is kept, not its bytes. With 40 free in register 20, a run of 5 to port
// 21 leaves 35; a run as long as the space or longer leaves 0 instead of wrapping below it.
void FakeRun(uint32_t reg, const uint8_t*, uint32_t length)
{
    chip.writes.push_back(std::to_string(reg) + " run " + std::to_string(length));
    // The data port's free-space register is the one before it.
    chip.registers[reg - 1] = uint8_t(length >= chip.registers[reg - 1] ? 0 : chip.registers[reg - 1] - length);
}
int32_t FakeInitialise(int32_t, int32_t) { return 1; }

constexpr ZapDriverOps kFakeOps = {
    .initialise = FakeInitialise,
    .readRegister = FakeRead,
    .writeRegister = FakeWrite,
    .writeRun = FakeRun,
};
constexpr ZapDriverEntry kFakeTable[1] = {{nullptr, &kFakeOps, 3, "fake"}};

class ZapRegisterTest : public ::testing::Test {
protected:
    // The chip is reset before the driver is selected, and the register layer is set up on top of
    // that driver. The log is cleared last, so a test sees only the writes it causes itself.
    void SetUp() override
    {
        chip = FakeChip{};
        ASSERT_EQ(zap_DriverSelect(kFakeTable, 0, 900, true), 1);
        zap_RegisterInit({4, 4, 8, 3, 1, 25, true, false, false, {0, 0}});
        zap_ReadChipId();
        chip.writes.clear();
    }
    // The selected driver outlives the fixture, so the real table is put back for whatever runs
    // next.
    void TearDown() override { zap_DriverSelect(kZapDriverTable, 0, 900, true); }
};

// The feed writes the smaller of what is available and the free space less one: 40 free takes 39
// of 100 bytes, 255 free takes all 10, and 0 or 1 free takes none without underflowing.
TEST_F(ZapRegisterTest, FeedFifoLeavesOneByteAndStopsBelow31)
{
    const uint8_t data[100] = {};
    struct Row {
        uint8_t space;
        uint32_t available;
        uint32_t written;
    } rows[] = {{1, 100, 0}, {0, 100, 0}, {40, 100, 39}, {255, 10, 10}, {30, 100, 29}};
    for (const Row& row : rows) {
        chip.writes.clear();
        chip.registers[20] = row.space;
        ZapRing ring{data, 100, 95, row.available};
        EXPECT_EQ(zap_SeqFeedFifo(0, ring), row.written) << "space " << int(row.space);
        EXPECT_EQ(ring.available, row.available - row.written);
    }
    // A wrapping ring is written in two runs.
    chip.writes.clear();
    // The space is set again because the fake lowers it with each run. Reading starts at 95 of
    // 100, so 5 bytes go up to the end and 15 from the start, leaving the offset at 95 + 20 - 100
    // = 15.
    chip.registers[20] = 40;
    ZapRing ring{data, 100, 95, 20};
    EXPECT_EQ(zap_SeqFeedFifo(0, ring), 20u);
    EXPECT_EQ(chip.writes, (std::vector<std::string>{"21 run 5", "21 run 15"}));
    EXPECT_EQ(ring.readOffset, 15u);
}

// Above 200 only a quarter of the excess counts: 250 becomes 200 + 50 / 4 = 212, rounded down, and
// 400 becomes 250. A rate outside 0 to 400 writes nothing, so the register keeps its old value.
TEST_F(ZapRegisterTest, RateIsFoldedAbove200AndRefusedAbove400)
{
    struct Row {
        int32_t rate;
        const char* write;
    } rows[] = {{100, "27=100"}, {199, "27=199"}, {200, "27=200"}, {250, "27=212"}, {400, "27=250"}, {401, nullptr}, {-1, nullptr}};
    for (const Row& row : rows) {
        chip.writes.clear();
        zap_SeqRate(0, row.rate);
        if (row.write) {
            EXPECT_EQ(chip.writes, std::vector<std::string>{row.write}) << row.rate;
        } else {
            EXPECT_TRUE(chip.writes.empty()) << row.rate;
        }
    }
}

// The same format number has a different register code on each variant: 12 is written as 15, 7 or
// 8 on variants 3, 1 and 2, and is refused on variant 0. The second argument goes to register 5
// unchanged.
TEST_F(ZapRegisterTest, OutputFormatByVariant)
{
    struct Row {
        int32_t variant;
        int32_t format;
        int32_t written;  // -1: refused
    } rows[] = {{3, 12, 15}, {3, 15, 2}, {3, 1, -1}, {1, 12, 7}, {2, 12, 8}, {0, 12, -1}, {0, 2, 1}, {3, 13, 1}, {1, 9, 4}, {2, 9, -1}, {3, 1, -1}};
    for (const Row& row : rows) {
        chip.writes.clear();
        zap_RegisterInit({4, 4, 8, row.variant, 1, 25, true, false, false, {0, 0}});
        const bool done = zap_OutputFormat(row.format, 3);
        SCOPED_TRACE(::testing::Message() << "variant " << row.variant << " format " << row.format);
        EXPECT_EQ(done, row.written >= 0);
        if (done) {
            EXPECT_EQ(chip.writes, (std::vector<std::string>{"4=" + std::to_string(row.written), "5=3"}));
        }
    }
}

TEST_F(ZapRegisterTest, ControlClearsTheTrackerAndCounterExtendsOnWrap)
{
    chip.registers[26] = 100;
    EXPECT_EQ(zap_SeqCounter(0), 100u);
    chip.registers[26] = 3;
    // The register went from 100 down to 3, which is taken as one wrap of a 7-bit counter, hence
    // 128 + 3 = 131.
    EXPECT_EQ(zap_SeqCounter(0), 128u + 3);
    zap_SeqControl(0, true, true, false);
    EXPECT_EQ(chip.registers[17], 0x28);
    chip.registers[26] = 5;
    // Had the wrap count been kept, this would read 128 + 5 = 133.
    EXPECT_EQ(zap_SeqCounter(0), 5u) << "enabling cleared the wrap count";
    // Position: 20 bits of counts, the flag in bit 7 of the first register.
    chip.registers[23] = 0x81;
    chip.registers[24] = 0x00;
    chip.registers[25] = 0x04;
    bool flag = false;
    // The low bits of 0x81 supply the 1 in 0x10004, which is 65540 counts. Multiplying by the 25
    // given at set-up before dividing by 10 keeps the half in 2.5 per count: 163850.
    EXPECT_EQ(zap_SeqPosition(0, &flag), (0x10004u * 25) / 10);
    EXPECT_TRUE(flag);
}

void CountRaise(void* user, int32_t eventClass, int32_t code, int32_t channel)
{
    static_cast<std::vector<std::string>*>(user)->push_back(std::to_string(eventClass) + "/" + std::to_string(code) +
                                                             "/" + std::to_string(channel));
}

// The status never clears, so only the round limit ends the service. The fake does not clear
// register 16 on reading either, so each round raises the same two events, 2000 in all.
TEST_F(ZapRegisterTest, InterruptServiceStopsAfter1000Rounds)
{
    chip.stuck = true;
    chip.registers[16] = 0x21;
    std::vector<std::string> events;
    EXPECT_EQ(zap_InterruptService(CountRaise, &events), 1000);
    ASSERT_EQ(events.size(), 2000u);
    EXPECT_EQ(events[0], "2/5/0");
    EXPECT_EQ(events[1], "2/0/0");
}

TEST_F(ZapRegisterTest, InterruptServiceRaisesInTheStatedOrderAndClearsTimers)
{
    // The real emulated chip: sequencer 0 ran dry, timer 2 fired.
    zap_DriverSelect(kZapDriverTable, 0, 900, true);
    Emu_WriteRegister(1, 0x80);
    // Three events raised at once are served in a single round, in the order 5, 1, 0, with the
    // timer after them. Channels count from 0, so timer 2 is reported as 1.
    Emu_RaiseEvent(0, kEmuEventCallBack | kEmuEventBusyEnded | kEmuEventEmpty);
    Emu_RaiseEvent(5, kEmuEventEmpty);
    std::vector<std::string> events;
    EXPECT_EQ(zap_InterruptService(CountRaise, &events), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"2/5/0", "2/1/0", "2/0/0", "3/1/1"}));
    EXPECT_EQ(zap_InterruptService(CountRaise, &events), 0) << "the reads cleared everything";
}

TEST_F(ZapRegisterTest, StreamReadinessTimerProgrammingAndSetupMessages)
{
    struct Ready {
        int32_t variant;
        uint8_t status;
        bool ready;
    } ready[] = {{3, 0x01, true}, {3, 0x40, false}, {2, 0x80, false}, {2, 0x01, true}, {1, 0x01, false}, {0, 0xC0, true}};
    // Which status bits mean ready depends on the variant: 0x01 is enough for 2 and 3 but not for
    // 1, while 0xC0 is accepted on variant 0.
    for (const Ready& r : ready) {
        zap_RegisterInit({4, 4, 8, r.variant, 1, 25, true, false, false, {0, 0}});
        chip.registers[82] = r.status;
        EXPECT_EQ(zap_StreamReady(0), r.ready) << "variant " << r.variant << " status " << int(r.status);
    }
    zap_RegisterInit({4, 4, 8, 3, 1, 25, true, false, false, {0, 0}});
    chip.writes.clear();
    // Each value is split in two: register 2 takes the marker and the high bits, register 3 the
    // low byte. 1999 is 7 * 256 + 207; 499 is 256 + 243, so 0x40 + 1 = 65; 1000 is 3 * 256 + 232,
    // so 0x80 + 3 = 131.
    zap_ProgramTimer(1000, 2000, 4);
    // interval 2000: 1999 with marker 0, 499 with 0x40, half the period with 0x80.
    EXPECT_EQ(chip.writes, (std::vector<std::string>{"2=7", "3=207", "2=65", "3=243", "2=131", "3=232"}));
    chip.writes.clear();
    zap_ProgramTimer(0, 2000, 4);
    EXPECT_TRUE(chip.writes.empty());
    EXPECT_EQ(zap_DriverSelect(kFakeTable, 1, 900, true), 0) << "only entry 0 exists";

    chip.id = 0xC6;
    // The layer learns the id through this call, so each change of the fake's id is followed by
    // it.
    zap_ReadChipId();
    chip.writes.clear();
    zap_SeqSendSetup(2);
    EXPECT_EQ(chip.writes, (std::vector<std::string>{"53 run 4", "53 run 2", "53 run 4", "53 run 6"}));
    chip.id = 0xC1;
    zap_ReadChipId();
    chip.writes.clear();
    zap_SeqSendSetup(2);
    EXPECT_EQ(chip.writes.size(), 3u) << "the extra message is for three chip ids only";
}

// Space is doubled for sixteen-bit data before one is held back: 100 free gives 2 * 100 - 1 = 199,
// or 198 when the even flag, the ninth set-up value, is on. The minimum is tested after doubling
// too: 20 free gives nothing for eight-bit data, but 39 for sixteen.
TEST_F(ZapRegisterTest, StreamFeedCountsDoubleForSixteenBitData)
{
    const uint8_t data[300] = {};
    struct Row {
        uint8_t space;
        bool sixteen;
        bool even;
        uint32_t written;
    } rows[] = {{100, false, false, 99}, {100, true, false, 199}, {100, true, true, 198}, {20, false, false, 0}, {20, true, false, 39}};
    for (const Row& row : rows) {
        zap_RegisterInit({4, 4, 8, 3, 1, 25, true, false, row.even, {0, 0}});
        chip.registers[84] = row.space;
        ZapRing ring{data, 300, 0, 300};
        EXPECT_EQ(zap_StreamFeedFifo(0, ring, row.sixteen), row.written) << int(row.space) << " " << row.sixteen;
    }
}

TEST_F(ZapRegisterTest, ParameterBlocksStopAndChipSpecificWrites)
{
    const uint8_t block[64] = {};
    zap_LoadParameterBlock(block, 1);
    EXPECT_EQ(chip.writes, (std::vector<std::string>{"7=0", "8 run 40"}));
    chip.writes.clear();
    zap_LoadParameterBlock(block, 2);
    EXPECT_EQ(chip.writes, (std::vector<std::string>{"7=0", "8 run 64", "11=64"}));
    chip.writes.clear();
    zap_StreamStop(2);
    EXPECT_EQ(chip.writes, std::vector<std::string>{"97=0"});
    // These two ids get one more write after the format registers, so the last log entry tells
    // them apart from 0xC6, where the write to register 5 stays last.
    for (uint8_t id : {0xC4, 0xC5}) {
        chip.id = id;
        zap_ReadChipId();
        chip.writes.clear();
        ASSERT_TRUE(zap_OutputFormat(2, 1));
        EXPECT_EQ(chip.writes.back(), "10=90") << int(id);
    }
    chip.id = 0xC6;
    zap_ReadChipId();
    chip.writes.clear();
    ASSERT_TRUE(zap_OutputFormat(2, 1));
    EXPECT_EQ(chip.writes.back(), "5=1");
}

}  // namespace
