// Tone-generator register access: every access under "EmuRegisterMutex"
// through the selected driver, the channel operations built on them and the
// interrupt service loop.
#include "sound/tonelib5zq/zap_register.h"

#include "sound/tonelib5zq/zap_driver.h"
#include "sound/tonelib5zq/zap_lock.h"

namespace {

constexpr int32_t kMaxSequencers = 4;
// Bounds zap_InterruptService, so a status that never clears cannot hold the caller forever.
constexpr int32_t kInterruptRounds = 1000;
constexpr uint32_t kRegId = 0;
constexpr uint32_t kRegReset = 1;
constexpr uint32_t kRegTimerHigh = 2;
constexpr uint32_t kRegTimerLow = 3;
constexpr uint32_t kRegFormat = 4;
constexpr uint32_t kRegRate = 5;
constexpr uint32_t kRegInterrupt = 6;
constexpr uint32_t kRegBlockIndex = 7;
constexpr uint32_t kRegBlockPort = 8;
constexpr uint32_t kRegConfig10 = 10;
constexpr uint32_t kRegConfig = 11;
constexpr uint32_t kRegImmediateFree = 12;
constexpr uint32_t kRegImmediatePort = 13;
constexpr uint32_t kRegWindowA = 125;
constexpr uint32_t kRegWindowB = 126;
constexpr uint32_t kRegBank = 240;
constexpr uint32_t kRegRevision = 255;
constexpr uint32_t kRegTimerEnable = 160;
constexpr uint32_t kRegTimerPending = 162;

struct ZapRegisters {
    ZapChipProfile profile;
    ZapFifoTracker trackers[kMaxSequencers];
    int8_t chipId;
    ZapResetRecord lastReset;
};

// This profile applies until zap_RegisterInit replaces it; chipId stays 0 until zap_ReadChipId
// runs.
ZapRegisters state = {{4, 4, 8, 3, 1, 25, false, false, false, {0, 0}}, {}, 0, {}};

// Sequencers 0 to 3 occupy registers 16 to 79 in blocks of 16, and streams follow from 80 in
// blocks of 8. A sequencer index of 4 would already land on stream 0.
uint32_t SeqBase(int32_t c) { return 16u * uint32_t(c + 1); }
uint32_t StreamBase(int32_t s) { return 80u + 8u * uint32_t(s); }

// Writes up to `count` bytes of the ring to `port`, in two runs when the
// ring wraps, and advances it.
void WriteFromRing(uint32_t port, ZapRing& ring, uint32_t count)
{
    // With size 100, readOffset 90 and count 30, this sends 10 bytes, then 20 from the start, and
    // leaves readOffset at 20. The caller must keep count within available and size above 0, since
    // size is the divisor below.
    const uint32_t first = ring.size - ring.readOffset < count ? ring.size - ring.readOffset : count;
    zap_WriteRun(port, ring.base + ring.readOffset, first);
    if (count > first)
        zap_WriteRun(port, ring.base, count - first);
    ring.readOffset = (ring.readOffset + count) % ring.size;
    ring.available -= count;
}

void ChipSpecificTouch()
{
    // chipId is signed, so the ids are cast to match: 196 is the -60 and 197 the -59 tested in
    // zap_SeqSendSetup.
    if (state.chipId == int8_t(196) || state.chipId == int8_t(197))
        zap_Write(kRegConfig10, 90);
}

// The output-format table: register 4's value per format and variant, -1
// for a format the variant does not have.
constexpr int8_t kFormats[16][4] = {
    {0, 0, 0, 0},    {-1, -1, -1, -1}, {1, 1, 4, 4},   {2, 2, 5, 5},   {3, 3, 6, 6},     {-1, -1, -1, 7},
    {-1, -1, -1, 8}, {-1, -1, -1, 9},  {-1, -1, -1, 10}, {-1, 4, -1, -1}, {-1, 5, -1, -1}, {-1, 6, -1, -1},
    {-1, 7, 8, 15},  {-1, -1, -1, 1},  {-1, -1, -1, 3}, {-1, -1, -1, 2},
};

}  // namespace

// Forgets the counter history of the sequencers, but keeps the chip id and the last reset record.
void zap_RegisterInit(const ZapChipProfile& profile)
{
    state.profile = profile;
    for (ZapFifoTracker& tracker : state.trackers)
        tracker = ZapFifoTracker{};
}

const ZapChipProfile& zap_RegisterProfile() { return state.profile; }
int8_t zap_ChipId() { return state.chipId; }

uint8_t zap_Read(uint32_t reg)
{
    ZapNamedLock lock(kEmuRegisterMutex);
    return zap_DriverRead(reg);
}

void zap_Write(uint32_t reg, uint8_t value)
{
    ZapNamedLock lock(kEmuRegisterMutex);
    zap_DriverWrite(reg, value);
}

void zap_WriteRun(uint32_t reg, const uint8_t* data, uint32_t length)
{
    if (length == 0)
        return;
    // One lock spans the whole run, so no other access through these functions can fall between
    // its bytes.
    ZapNamedLock lock(kEmuRegisterMutex);
    zap_DriverWriteRun(reg, data, length);
}

void zap_DeviceControl(int32_t type, int32_t code, const uint8_t* data, int32_t value)
{
    if (value == 0)
        return;
    ZapNamedLock lock(kEmuRegisterMutex);
    zap_DriverDeviceControl(type, code, data, value);
}

// Moves ring data into the sequencer's FIFO until the ring is empty or little room is left, and
// returns the bytes written. The ring is advanced to match, so the next call goes on where this
// one stopped.
uint32_t zap_SeqFeedFifo(int32_t channel, ZapRing& ring)
{
    const uint32_t base = SeqBase(channel);
    uint32_t written = 0;
    for (bool first = true;; first = false) {
        const uint32_t space = zap_Read(base + 4);
        // One unit of the reported space is always left unused: a space of 64 allows 63 bytes.
        const uint32_t room = space ? space - 1 : 0;
        if (ring.available == 0 || ring.size == 0)
            break;
        // The first round may write a small amount, so a nearly full FIFO still gets topped up;
        // further rounds must be worth at least 31 bytes.
        if (!first && room < 31)
            break;
        const uint32_t count = room < ring.available ? room : ring.available;
        if (count == 0)
            break;
        WriteFromRing(base + 5, ring, count);
        written += count;
    }
    return written;
}

void zap_SeqStart(int32_t channel)
{
    const uint32_t reg = SeqBase(channel) + 3;
    zap_Write(reg, uint8_t(zap_Read(reg) | 1));
}

void zap_SeqControl(int32_t channel, bool enable, bool bit5, bool bit6)
{
    const uint32_t reg = SeqBase(channel) + 1;
    // The old enable bit must be read before the write below replaces the whole register. Only a
    // change from off to on restarts the tracker; enabling a running channel again keeps its wrap
    // count.
    const bool wasEnabled = (zap_Read(reg) >> 3) & 1;
    zap_Write(reg, uint8_t(uint8_t(enable) << 3 | uint8_t(bit5) << 5 | uint8_t(bit6) << 6));
    if (enable && !wasEnabled && channel < kMaxSequencers)
        state.trackers[channel] = ZapFifoTracker{};
}

void zap_SeqSetBit5(int32_t channel, bool on)
{
    const uint32_t reg = SeqBase(channel) + 1;
    const uint8_t value = zap_Read(reg);
    zap_Write(reg, on ? uint8_t(value | 0x20) : uint8_t(value & ~0x20));
}

void zap_SeqSetBit6(int32_t channel, bool on)
{
    const uint32_t reg = SeqBase(channel) + 1;
    const uint8_t value = zap_Read(reg);
    zap_Write(reg, on ? uint8_t(value | 0x40) : uint8_t(value & ~0x40));
}

void zap_SeqRate(int32_t channel, int32_t rate)
{
    if (rate < 0 || rate > 400)
        return;
    // Rates up to 199 are stored as they are, higher ones in steps of 4 so that they fit a byte:
    // 300 becomes 225 and 400 becomes 250. Rates outside 0 to 400 leave the register alone.
    const int32_t value = rate < 200 ? rate : (rate - 200) / 4 + 200;
    zap_Write(SeqBase(channel) + 11, uint8_t(value));
}

// Sends its messages through the port that zap_SeqFeedFifo also uses, so they take effect in call
// order with the melody data. The channel is built into them: for channel 2 the third byte of the
// first command is 47.
void zap_SeqSendSetup(int32_t channel)
{
    const uint32_t port = SeqBase(channel) + 5;
    const uint8_t command[4] = {0, 204, uint8_t((channel << 4) + 15), 1};
    zap_WriteRun(port, command, 4);
    if (state.profile.parameterMessages)
        for (uint32_t base : state.profile.addressBase) {
            // Each channel has its own 16-byte stretch above every base; base 0x1200 and channel 2
            // give 0x1220, sent high byte first.
            const uint32_t address = base + 16u * uint32_t(channel);
            const uint8_t message[6] = {0, 207, uint8_t(address >> 8), uint8_t(address), 0, 1};
            zap_WriteRun(port, message, 6);
        }
    const uint8_t tail[2] = {127, 208};
    zap_WriteRun(port, tail, 2);
    const uint8_t config[4] = {0, 240, 10, 63};
    zap_WriteRun(port, config, 4);
    if (state.chipId == -58 || state.chipId == -59 || state.chipId == -60) {
        const uint8_t extra[6] = {0, 207, 1, 217, 0, 1};
        zap_WriteRun(port, extra, 6);
    }
}

bool zap_SeqBusy(int32_t channel) { return (zap_Read(SeqBase(channel) + 2) >> 1) & 1; }

// Needs bit 0 clear and bit 1 set, so a status of 0 is not idle, and zap_SeqBusy is true whenever
// this is.
bool zap_SeqIdle(int32_t channel)
{
    const uint8_t status = zap_Read(SeqBase(channel) + 2);
    return !(status & 1) && (status & 2);
}

int32_t zap_SeqMode(int32_t channel) { return (zap_Read(SeqBase(channel) + 2) >> 6) & 3; }
// The lower of these two bits is the enable bit of zap_SeqControl, which writes the upper one as
// 0.
int32_t zap_SeqControlMode(int32_t channel) { return (zap_Read(SeqBase(channel) + 1) >> 3) & 3; }

uint32_t zap_SeqPosition(int32_t channel, bool* flag)
{
    const uint32_t base = SeqBase(channel);
    const uint8_t r7 = zap_Read(base + 7);
    const uint8_t r8 = zap_Read(base + 8);
    const uint8_t r9 = zap_Read(base + 9);
    if (flag)
        *flag = state.profile.positionFlag && (r7 & 0x80);
    // Joins a 20-bit count; the upper half of r7 is masked off because its top bit is the separate
    // flag.
    const uint32_t count = uint32_t(r7 & 0x0F) << 16 | uint32_t(r8) << 8 | r9;
    // tickUnit counts in tenths, and multiplying first keeps the fraction: a count of 1001 with a
    // tickUnit of 25 gives 2502.
    return count * uint32_t(state.profile.tickUnit) / 10;
}

// Extends the chip's 7-bit counter by counting wraps. If the last reading was 120 and this one is
// 5, wraps becomes 1 and the result is 133. It must be called at least once per 128 counts, or a
// wrap goes unseen.
uint32_t zap_SeqCounter(int32_t channel)
{
    const uint8_t value = zap_Read(SeqBase(channel) + 10) & 0x7F;
    if (channel >= kMaxSequencers)
        return value;
    ZapFifoTracker& tracker = state.trackers[channel];
    if (value < tracker.last)
        ++tracker.wraps;
    tracker.last = value;
    return uint32_t(tracker.wraps) << 7 | value;
}

void zap_StreamStart(int32_t channel)
{
    const uint32_t reg = StreamBase(channel) + 3;
    zap_Write(reg, uint8_t(zap_Read(reg) | 1));
}

void zap_StreamControl(int32_t channel, const ZapStreamFormat& f)
{
    // Packs the four fields into bits 0, 1-2, 3 and 4-5 and replaces the whole register.
    // twoBitCodes 1, rateCode 2, twoChannel 0 and state 1 give 1 + 4 + 16 = 21.
    zap_Write(StreamBase(channel) + 1, uint8_t((f.twoBitCodes & 1) | (f.rateCode & 3) << 1 | (f.twoChannel & 1) << 3 |
                                               (f.state & 3) << 4));
}

void zap_StreamStop(int32_t channel) { zap_Write(StreamBase(channel) + 1, 0); }

// Unlike zap_SeqFeedFifo, even the first round needs room for 31 bytes.
uint32_t zap_StreamFeedFifo(int32_t channel, ZapRing& ring, bool sixteenBit)
{
    const uint32_t base = StreamBase(channel);
    uint32_t written = 0;
    for (;;) {
        uint32_t space = zap_Read(base + 4);
        // The space is doubled to bytes here: 20 becomes 40, which leaves room for 39.
        if (sixteenBit)
            space *= 2;
        const uint32_t room = space ? space - 1 : 0;
        if (room < 31 || ring.available == 0 || ring.size == 0)
            break;
        uint32_t count = room < ring.available ? room : ring.available;
        // Keeps 16-bit samples whole, turning 39 into 38. A single leftover byte becomes 0, stays
        // in the ring and ends the loop.
        if (sixteenBit && state.profile.evenStreamCounts)
            count &= ~1u;
        if (count == 0)
            break;
        WriteFromRing(base + 5, ring, count);
        written += count;
    }
    return written;
}

bool zap_StreamBusy(int32_t channel) { return (zap_Read(StreamBase(channel) + 2) >> 1) & 1; }

bool zap_StreamReady(int32_t channel)
{
    const uint8_t status = zap_Read(StreamBase(channel) + 2);
    // These variants signal through the two top status bits, which must both be clear; the others
    // use bit 0 alone.
    if (state.profile.variant == 2 || state.profile.variant == 3)
        return (status & 0xC0) == 0;
    return (status & 1) == 0;
}

bool zap_ImmediateWrite(const uint8_t* data, uint32_t length)
{
    // All or nothing: without room for the full message nothing is written, and the caller may try
    // again later.
    if (zap_Read(kRegImmediateFree) < length)
        return false;
    const bool window = state.chipId == -63;
    if (window) {
        zap_Write(kRegWindowA, 0);
        zap_Write(kRegWindowB, 0x20);
    }
    zap_WriteRun(kRegImmediatePort, data, length);
    // The window opened before the run has to be closed again once the data is through.
    if (window)
        zap_Write(kRegWindowB, 0);
    return true;
}

int8_t zap_ReadChipId()
{
    zap_Write(kRegId, 0);
    // Stored signed, so ids above 127 turn negative; this is why the id checks compare with values
    // such as -58.
    state.chipId = int8_t(zap_Read(kRegId));
    return state.chipId;
}

uint16_t zap_DeviceRevision()
{
    constexpr uint8_t kRevisionByte = 3;
    zap_Write(kRegId, 0);
    const uint8_t family = zap_Read(kRegId);
    // The value written to this register selects what the next read returns. It goes back to 0 at
    // the end, so that later reads find the id again.
    zap_Write(kRegId, kRevisionByte);
    const uint8_t revision = zap_Read(kRegId);
    zap_Write(kRegId, 0);
    return uint16_t(family << 8 | revision);
}

// Leaves value in the id register and notes what reads back beside the chip id known so far;
// zap_ReadChipId selects 0 again.
ZapResetRecord zap_ResetRecord(uint8_t value)
{
    zap_Write(kRegId, value);
    state.lastReset = {value, state.chipId, zap_Read(kRegId)};
    return state.lastReset;
}

int32_t zap_Revision() { return zap_Read(kRegRevision) >> 4; }
int32_t zap_Bank() { return zap_Read(kRegBank) & 1; }

void zap_SelectBank(int32_t bank)
{
    // The other bits must be kept, as zap_InterruptService reads bits 1 and 2 of this register.
    const uint8_t value = zap_Read(kRegBank);
    zap_Write(kRegBank, bank ? uint8_t(value | 1) : uint8_t(value & ~1));
}

void zap_ProgramTimer(uint32_t clock, uint32_t period, uint32_t divider)
{
    // Each of the three serves as a factor or divisor below, so a zero leaves the timer as it was.
    if (clock == 0 || period == 0 || divider == 0)
        return;
    // Sends a 14-bit value, high part first; the marker in the top two bits tells the three values
    // apart. 0x1234 with marker 0x40 goes out as 0x52, then 0x34.
    auto writePair = [](uint32_t value, uint8_t marker) {
        zap_Write(kRegTimerHigh, uint8_t(((value >> 8) & 0x3F) | marker));
        zap_Write(kRegTimerLow, uint8_t(value));
    };
    if (state.profile.timerMode == 2) {
        const uint32_t interval = clock * period / 1000;
        writePair(interval, 0x00);
        writePair(interval, 0x40);
        writePair(interval, 0x80);
        return;
    }
    // Period 20, clock 4 and divider 10 give an interval of 5000, stored as 4999, 499 and 10. The
    // interval must be at least the divider, or the second value wraps below zero.
    const uint32_t interval = period * 1000 / clock;
    writePair(interval - 1, 0x00);
    writePair(interval / divider - 1, 0x40);
    writePair(period / 2, 0x80);
}

void zap_ChipReset()
{
    zap_Write(kRegReset, 64);
    zap_Write(kRegReset, 0);
    zap_Write(kRegReset, 128);
    zap_Write(kRegConfig10, 64);
    // The id must be read again before the next call, which depends on it and may replace the 64
    // just written to the same register.
    zap_ReadChipId();
    ChipSpecificTouch();
}

void zap_HoldReset() { zap_Write(kRegReset, 64); }

bool zap_OutputFormat(int32_t format, uint8_t rateCode)
{
    const int32_t variant = state.profile.variant;
    // The table is indexed only after both ranges are checked, and a refused format leaves the
    // registers untouched. Format 12 is refused on variant 0 but gives 8 on variant 2.
    if (format < 0 || format > 15 || variant < 0 || variant > 3 || kFormats[format][variant] < 0)
        return false;
    zap_Write(kRegFormat, uint8_t(kFormats[format][variant]));
    zap_Write(kRegRate, rateCode);
    ChipSpecificTouch();
    return true;
}

void zap_ConfigBit5(bool on)
{
    const uint8_t value = zap_Read(kRegConfig);
    zap_Write(kRegConfig, on ? uint8_t(value | 0x20) : uint8_t(value & ~0x20));
}

void zap_ConfigLowBits(uint8_t bits)
{
    zap_Write(kRegConfig, uint8_t((zap_Read(kRegConfig) & ~3) | (bits & 3)));
}

// The block must hold 64 bytes in mode 2 and 40 otherwise. The index is set to 0 before the run,
// and the extra bit for mode 2 follows only after the data is in.
void zap_LoadParameterBlock(const uint8_t* block, int32_t mode)
{
    zap_Write(kRegBlockIndex, 0);
    zap_WriteRun(kRegBlockPort, block, mode == 2 ? 64 : 40);
    if (mode == 2)
        zap_Write(kRegConfig, uint8_t(zap_Read(kRegConfig) | 0x40));
}

// Polls until nothing is pending and passes each cause to raise as source, code and index, with
// source 2 for sequencers, 3 for streams and 5 for timers. The result counts the rounds that found
// work; reaching kInterruptRounds means it stopped at the limit.
int32_t zap_InterruptService(ZapRaiseProc raise, void* user)
{
    struct Mapping {
        uint8_t bit;
        int8_t code;
    };
    // The table order is the order of the events: flags 0x22 raise code 5 before code 1.
    constexpr Mapping kSeqCodes[] = {{0x20, 5}, {0x10, 4}, {0x02, 1}, {0x04, 2}, {0x01, 0}, {0x80, 7}};
    constexpr Mapping kStreamCodes[] = {{0x02, 1}, {0x04, 2}, {0x01, 0}};
    int32_t rounds = 0;
    for (; rounds < kInterruptRounds; ++rounds) {
        uint8_t status = zap_Read(kRegInterrupt);
        bool timerPending = (zap_Read(kRegBank) & 0x04) != 0;
        if (state.chipId == -58) {
            const uint8_t bank = zap_Read(kRegBank);
            // On this chip the status counts only while one of these two bank bits is set.
            if (!(bank & 0x06))
                status = 0;
            timerPending = (bank & 0x04) != 0;
        }
        if (status == 0 && !timerPending)
            break;
        for (int32_t j = 0; j < state.profile.sequencerChannels && j < 4; ++j) {
            // The high half of the status belongs to sequencers, the low half to streams: 0x21
            // means sequencer 1 and stream 0.
            if (!(status & (16 << j)))
                continue;
            const uint8_t flags = zap_Read(SeqBase(j));
            for (const Mapping& m : kSeqCodes)
                if (flags & m.bit && raise)
                    raise(user, 2, m.code, j);
        }
        for (int32_t k = 0; k < state.profile.streamChannels && k < 4; ++k) {
            if (!(status & (1 << k)))
                continue;
            const uint8_t flags = zap_Read(StreamBase(k));
            for (const Mapping& m : kStreamCodes)
                if (flags & m.bit && raise)
                    raise(user, 3, m.code, k);
        }
        if (timerPending) {
            // The timer registers are reached through bank 1, and raise runs while it is still
            // selected. Bank 0 must be back before the next round.
            zap_SelectBank(1);
            const uint8_t enabled = zap_Read(kRegTimerEnable);
            const uint8_t pending = zap_Read(kRegTimerPending);
            uint8_t handled = 0;
            for (int32_t l = 0; l < state.profile.timers && l < 8; ++l)
                if (pending & (1 << l)) {
                    handled |= uint8_t(1 << l);
                    if (raise)
                        raise(user, 5, 8, l);
                }
            // A timer that fired is switched off until it is enabled again: enabled 7 with pending
            // 5 raises timers 0 and 2 and leaves 2. This happens even when raise is null.
            zap_Write(kRegTimerEnable, uint8_t(enabled & ~handled));
            zap_Write(kRegTimerPending, pending);
            zap_Write(kRegTimerPending, 0);
            zap_SelectBank(0);
        }
    }
    return rounds;
}
