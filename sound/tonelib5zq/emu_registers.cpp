// Tone-generator emulation: the register file, device profiles, FIFOs,
// events and the timers of the alternate bank.
#include <cstring>

#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/engine_3d.h"
#include "sound/tonelib5zq/zap_lock.h"

namespace {

// Emulates the device's register space on one shared state, emu. Emu_ReadRegister,
// Emu_WriteRegister, Emu_WriteFifo and Emu_Command take the named lock; the register calls then
// dispatch by number, with bit 0 of register 240 sending numbers below 240 to an alternate bank of
// timers and 3D ports. FIFO changes raise events that show in the channel's register, in summary
// register 6 and in register 240, where Emu_Poll looks for pending work after advancing the
// timers. Emu_Reset rebuilds nearly all of this from the chosen profile, and must run before the
// FIFOs are used.
constexpr EmuProfile kProfiles[] = {
    {1, {0xC1, 0x01, 0x02, 0x11, 0x20, 0x30, 0x00, 0x00}, false, 1000, false, false, false, 20, 252},
    {2, {0xC2, 0x01, 0x02, 0x21, 0x20, 0x30, 0x00, 0x00}, true, 2500, false, false, false, -1, 0},
    {4, {0xC4, 0x01, 0x02, 0x32, 0x20, 0x30, 0x00, 0x00}, true, 2500, true, true, false, -1, 0},
    {5, {0xC6, 0x01, 0x02, 0x34, 0x20, 0x30, 0x00, 0x00}, true, 2500, true, true, false, 255, 0x12},
};

constexpr uint32_t kRegisterIdentification = 0;
constexpr uint32_t kRegisterPower = 1;
constexpr uint32_t kRegisterSummary = 6;
constexpr uint32_t kRegisterImmediateFree = 12;
constexpr uint32_t kRegisterImmediatePort = 13;
constexpr uint32_t kRegisterBank = 240;
// Bits of register 240: the first selects the alternate bank, the other two say that an event or a
// timer is waiting.
constexpr uint8_t kBankAlternate = 0x01;
constexpr uint8_t kBankEventPending = 0x02;
constexpr uint8_t kBankTimerPending = 0x04;
constexpr uint8_t kPowerOn = 0x80;
constexpr uint8_t kImmediateAllowed = 0x20;  // register 126

Emu emu;

// Writes the power-on contents. Sequencer blocks are 16 registers wide from 16 on, stream blocks 8
// wide from 80 on.
void BuildResetImage(uint8_t* image, const EmuProfile& profile)
{
    std::memset(image, 0, 256);
    image[1] = 64;
    image[9] = 124;
    image[12] = 4;
    for (int n = 0; n < kEmuSequencers; ++n) {
        const int b = 16 * (n + 1);
        // Offset 2 holds the FIFO state, where 2 means empty, and offset 4 the free space, capped
        // at 255. EmuFifo_UpdateStatus writes the same two registers later.
        image[b + 2] = 2;
        image[b + 3] = 48;
        image[b + 4] = 255;
        image[b + 13] = 15;
        image[b + 14] = 47;
    }
    for (int n = 0; n < kEmuStreams; ++n) {
        const int b = 80 + 8 * n;
        image[b + 2] = 2;
        image[b + 3] = 80;
        image[b + 4] = 255;
    }
    image[114] = 31;
    image[115] = 255;
    image[116] = 255;
    image[117] = 159;
    image[118] = 15;
    // A negative imageRegister means the profile overrides nothing.
    if (profile.imageRegister >= 0)
        image[profile.imageRegister] = profile.imageValue;
}

// Which unit a FIFO's events go to: sequencers 0-3, streams 4-7.
EmuFifo* FifoOfPort(uint32_t port)
{
    if (port == kRegisterImmediatePort)
        return &emu.immediateFifo;
    // Offset 5 of each sequencer block: ports 21, 37, 53 and 69.
    if (port >= 16 && port < 80 && (port - 16) % 16 == 5)
        return &emu.sequencerFifo[(port - 16) / 16];
    // Offset 5 of each stream block: ports 85, 93, 101 and 109.
    if (port >= 80 && port < 112 && (port - 80) % 8 == 5)
        return &emu.streamFifo[(port - 80) / 8];
    return nullptr;
}

// The event flag in register 240 falls only when the last summary bit is gone, so reading one
// channel's events does not hide another's.
void ClearSummaryBit(uint8_t bit)
{
    emu.registers[kRegisterSummary] &= uint8_t(~bit);
    if (emu.registers[kRegisterSummary] == 0)
        emu.registers[kRegisterBank] &= uint8_t(~kBankEventPending);
}

// A channel's events register reads once: it clears, and so does the
// channel's bit of the summary.
uint8_t TakeEvents(uint32_t reg, uint8_t summaryBit)
{
    const uint8_t events = emu.registers[reg];
    emu.registers[reg] = 0;
    ClearSummaryBit(summaryBit);
    return events;
}

// Charges each enabled timer with the clock time since its last tick. A fired timer is skipped
// until RestartTimer, so a timer fires once per start.
void TickTimers()
{
    for (int i = 0; i < kEmuTimers; ++i) {
        EmuTimer& timer = emu.timers[i];
        if (!timer.enabled || timer.fired)
            continue;
        const uint32_t elapsed = emu.clock - timer.lastTick;
        timer.lastTick = emu.clock;
        // The comparison is strict: with 10 remaining, an elapsed 10 only brings it to 0, and the
        // timer fires on a later tick once the clock has moved again.
        if (elapsed > timer.remaining) {
            timer.fired = true;
            timer.remaining = 0;
            emu.timerFired |= uint8_t(1 << i);
            emu.timerPending |= uint8_t(1 << i);
            emu.registers[kRegisterBank] |= kBankTimerPending;
        } else {
            timer.remaining -= elapsed;
        }
    }
}

void RestartTimer(EmuTimer& timer)
{
    timer.enabled = true;
    timer.fired = false;
    // Without this, the time the timer spent disabled would be charged to it on the next tick.
    timer.lastTick = emu.clock;
    timer.remaining = timer.period;
}

uint8_t ReadAlternate(uint32_t reg)
{
    if (reg == 160)
        return emu.timerEnable;
    if (reg == 161)
        return emu.timerFired;
    if (reg == 162)
        return emu.timerPending;
    if (reg >= 168 && reg < 168 + kEmuTimers) {
        const EmuTimer& timer = emu.timers[reg - 168];
        // Progress through the period on a scale of 255: period 1000 with 250 remaining reads 191.
        // A zero period has no ratio and reads 254, which also avoids the division.
        int32_t value = timer.period == 0 ? 254 : int32_t((timer.period - timer.remaining) * 255 / timer.period);
        if (!timer.running)
            value = -value - 2;
        return uint8_t(value);
    }
    if (reg >= 200 && reg < 200 + kEmuTimers) {
        const EmuTimer& timer = emu.timers[reg - 200];
        return uint8_t((timer.configuration & 3) | (timer.running ? 0x40 : 0));
    }
    if (reg >= 208 && reg < 208 + kEmuTimers)
        return 0;
    return emu.alternate[reg];
}

// Writes below 240 land here while the alternate bank is selected. Several registers keep only
// some of their bits, and the timer ports act at once.
void WriteAlternate(uint32_t reg, uint8_t value)
{
    if (reg == 0) {
        emu.alternate[0] = value & 0xF8;
    } else if (reg % 16 == 0 && reg >= 16 && reg <= 112) {
        emu.alternate[reg] = value & 0x18;
    } else if (reg == 160) {
        // Only bits going from 0 to 1 start a timer. With 0x01 enabled, writing 0x03 restarts
        // timer 1 and lets timer 0 keep counting.
        const uint8_t started = uint8_t(value & ~emu.timerEnable);
        emu.timerEnable = value;
        for (int i = 0; i < kEmuTimers; ++i) {
            if (started & (1 << i))
                RestartTimer(emu.timers[i]);
            if (!(value & (1 << i)))
                emu.timers[i].enabled = false;
        }
    } else if (reg == 161) {
        emu.alternate[161] = value;
    } else if (reg == 162) {
        // Writing a 1 acknowledges that timer. With 0x05 pending, writing 0x01 leaves 0x04, and
        // the flag in register 240 stays up until the rest is acknowledged.
        emu.timerPending &= uint8_t(~value);
        if (emu.timerPending == 0)
            emu.registers[kRegisterBank] &= uint8_t(~kBankTimerPending);
    } else if (reg >= 200 && reg < 200 + kEmuTimers) {
        EmuTimer& timer = emu.timers[reg - 200];
        timer.configuration = value & 3;
        timer.running = (value & 3) != 0;
        timer.freshStart = (value & 0x40) && !(value & 0x80);
        // A configuration write discards a half-sent period, so the four period bytes that follow
        // are counted from the first.
        timer.periodBytes = 0;
        timer.periodIncoming = 0;
    } else if (reg >= 208 && reg < 208 + kEmuTimers) {
        EmuTimer& timer = emu.timers[reg - 208];
        // The period arrives one byte per write, highest first: 0x00, 0x00, 0x03, 0xE8 make 1000.
        // Until the fourth byte the old period stays in force.
        timer.periodIncoming = timer.periodIncoming << 8 | value;
        if (++timer.periodBytes == 4) {
            timer.period = timer.periodIncoming;
            // A fresh start takes the whole new period. Otherwise the remaining time is only cut
            // down: with 800 left, a new period of 500 leaves 500, while 1000 leaves 800.
            if (timer.freshStart || timer.remaining > timer.period)
                timer.remaining = timer.period;
            timer.periodBytes = 0;
            timer.periodIncoming = 0;
            timer.freshStart = false;
        }
    } else if (reg == 237) {
        // read only
    } else if (reg == 239) {
        // Bit 1 always reads back as set, whatever was written.
        emu.alternate[239] = value | 0x02;
    } else if (reg < 240) {
        emu.alternate[reg] = value;
    }
}

// The 3D unit answers on the registers of the device's own revision class;
// every other port of the alternate bank is ignored.
static_assert(sizeof(Emu3DUnit::level) / sizeof(Emu3DUnit::level[0]) == kThreeDUnitSlots);

// Stores one block for a 3D slot. The port splits into slot and offset: map.first + map.stride + 2
// is slot 1, offset 2. Offset 1 is the level block and offset 2 the direction block; the rest are
// ignored.
void Take3DBlock(uint32_t port, const uint8_t* bytes, uint32_t length)
{
    const ThreeDRegisterMap& map = ThreeD_RegisterMap(ThreeD_DeviceClass(emu.registers[255]));
    if (port < map.first || port >= map.first + uint32_t(map.stride * kThreeDUnitSlots))
        return;
    const uint32_t slot = (port - map.first) / map.stride;
    const uint32_t which = (port - map.first) % map.stride;
    if (which == 0 || which > 2)
        return;
    uint8_t* block = which == 1 ? emu.threeD.level[slot] : emu.threeD.direction[slot];
    // Cleared first, so a short block leaves zeros at its end and not the previous values; a long
    // one is cut to the block size.
    std::memset(block, 0, sizeof emu.threeD.level[slot]);
    std::memcpy(block, bytes, length < sizeof emu.threeD.level[slot] ? length : sizeof emu.threeD.level[slot]);
    ++emu.threeD.blocks;
    // The direction block completes a slot's write.
    if (which == 2) {
        const uint8_t status = emu.alternate[map.status];
        // Bits 4 and 5 count completed slots modulo four: 0x30 steps to 0x00. The mask keeps the
        // carry out of the other status bits.
        emu.alternate[map.status] = uint8_t((status & ~0x30) | ((status + 0x10) & 0x30));
    }
}

// Register 8n + 86 selects which of the eight bank values is written, so it has to be set before
// the value is sent to 8n + 87.
void WriteStreamBank(int32_t n, uint8_t value)
{
    emu.streamBank[n][emu.registers[8 * n + 86] & 7] = value;
    EmuStream_SetLevels(n);
}

// The caller must hold the lock. Some reads change state: channel event registers clear, and
// offset 7 of a sequencer block loses bits.
uint8_t ReadRegisterLocked(uint32_t reg)
{
    reg &= 0xFF;
    if (!emu.power)
        return 0;
    // Registers from 240 up stay visible in both banks; otherwise the alternate bank could not be
    // left through register 240.
    if (reg < 240 && (emu.registers[kRegisterBank] & kBankAlternate))
        return ReadAlternate(reg);
    if (reg == kRegisterIdentification)
        return emu.profile->identification[emu.identificationIndex];
    // Register 5 is a window on sixteen values, with register 4 as the index. Registers 15 and 115
    // work the same way with 14 and 114.
    if (reg == 5)
        return emu.bankA[emu.registers[4] & 15];
    if (reg == 7 || reg == kRegisterImmediatePort)
        return 0;
    if (reg == 15)
        return emu.bankB[emu.registers[14] & 15];
    if (reg == 115)
        return emu.bankC[emu.registers[114] & 3];
    if (reg >= 16 && reg < 80) {
        const int32_t n = int32_t(reg - 16) / 16;
        switch ((reg - 16) % 16) {
        case 0: return TakeEvents(reg, uint8_t(0x10 << n));
        case 5: return 0;
        // The top two bits are seen once: a stored 0xC5 reads as 0xC5, then as 0x05.
        case 7: {
            const uint8_t value = emu.registers[reg];
            emu.registers[reg] = value & 0x3F;
            return value;
        }
        default: return emu.registers[reg];
        }
    }
    if (reg >= 80 && reg < 112) {
        const int32_t n = int32_t(reg - 80) / 8;
        switch ((reg - 80) % 8) {
        case 0: return TakeEvents(reg, uint8_t(1 << n));
        case 5: return 0;
        case 7: return emu.streamBank[n][emu.registers[reg - 1] & 7];
        default: return emu.registers[reg];
        }
    }
    if (reg >= 242 && reg <= 254)
        return 0;
    return emu.registers[reg];
}

// The caller must hold the lock. The order of tests matters: power first, then the bank, then the
// single registers.
void WriteRegisterLocked(uint32_t reg, uint8_t value)
{
    reg &= 0xFF;
    // While off, only registers 1, 125 and 126 accept writes. Powering off resets register 240, so
    // these reach the main bank and not the alternate one.
    if (!emu.power && reg != kRegisterPower && reg != 125 && reg != 126)
        return;
    if (reg < 240 && (emu.registers[kRegisterBank] & kBankAlternate)) {
        WriteAlternate(reg, value);
        return;
    }
    if (reg == kRegisterIdentification) {
        emu.identificationIndex = value & 7;
        emu.registers[0] = value;
        return;
    }
    if (reg == kRegisterPower) {
        // Only the exact value 0x80 switches on; other values switch off. Both ways go through a
        // reset.
        if (value == kPowerOn) {
            emu.power = true;
            Emu_Reset();
            // Has to follow Emu_Reset, which clears immediateMode but preserves register 126.
            if (emu.profile->immediatePermitted && (emu.registers[126] & kImmediateAllowed))
                emu.immediateMode = true;
        } else {
            emu.power = false;
            emu.identificationIndex = 0;
            Emu_Reset();
        }
        // Stored after the reset, which would otherwise overwrite it with the image value 64.
        emu.registers[kRegisterPower] = value;
        return;
    }
    if (reg == 5) {
        emu.bankA[emu.registers[4] & 15] = value;
        return;
    }
    if (reg == kRegisterSummary || reg == kRegisterImmediateFree)
        return;
    if (reg == kRegisterImmediatePort) {
        // Takes the same path as a block write and locks the mutex a second time, so the lock must
        // allow re-entry by its holder.
        Emu_WriteFifo(reg, &value, 1);
        return;
    }
    if (reg == 15) {
        emu.bankB[emu.registers[14] & 15] = value;
        return;
    }
    if (reg == 115) {
        emu.bankC[emu.registers[114] & 3] = value;
        return;
    }
    if (reg >= 16 && reg < 80) {
        const int32_t n = int32_t(reg - 16) / 16;
        switch ((reg - 16) % 16) {
        // Event, state, free-space and offset 13 registers are read only for the host; events are
        // cleared by reading them.
        case 0:
        case 2:
        case 4:
        case 13: return;
        case 1:
            emu.registers[reg] = value;
            if (emu.synth)
                EmuSeq_Control(n, false);
            return;
        case 3:
            // Bit 0 is a command, not a setting: it empties the FIFO and is masked out of the
            // stored value.
            if (value & 1)
                EmuFifo_Empty(emu.sequencerFifo[n]);
            emu.registers[reg] = value & 0xFE;
            return;
        case 5: Emu_WriteFifo(reg, &value, 1); return;
        default: emu.registers[reg] = value; return;
        }
    }
    if (reg >= 80 && reg < 112) {
        const int32_t n = int32_t(reg - 80) / 8;
        switch ((reg - 80) % 8) {
        case 5: Emu_WriteFifo(reg, &value, 1); return;
        case 7: WriteStreamBank(n, value); return;
        default: emu.registers[reg] = value; return;
        }
    }
    if (reg == 126) {
        // Clearing the bit ends immediate mode at once. Setting it only takes effect at the next
        // power-on, where the profile must permit it too.
        if (!(value & kImmediateAllowed))
            emu.immediateMode = false;
        emu.registers[126] = value;
        return;
    }
    if (reg >= 242)
        return;
    emu.registers[reg] = value;
}

}  // namespace

Emu& EmuState() { return emu; }

// An unknown number falls back to the first profile, so the reference is valid for whatever is
// passed.
const EmuProfile& Emu_Profile(int32_t number)
{
    for (const EmuProfile& profile : kProfiles)
        if (profile.number == number)
            return profile;
    return kProfiles[0];
}

// The kind fixes size and registers: 0 to 3 are sequencers, 4 to 7 streams, and higher kinds the
// immediate port. Kind 2 uses registers 48, 50 and 52; kind 5 uses 88, 90 and 92.
void EmuFifo_Init(EmuFifo& fifo, uint8_t kind)
{
    fifo.kind = kind;
    fifo.count = 0;
    if (kind < 4) {
        fifo.capacity = 512;
        fifo.threshold = 256;
        fifo.eventRegister = int16_t(16 * kind + 16);
        fifo.stateRegister = int16_t(16 * kind + 18);
        fifo.freeRegister = int16_t(16 * kind + 20);
    } else if (kind < 8) {
        const int n = kind - 4;
        fifo.capacity = kEmuFifoBytes;
        fifo.threshold = 1024;
        fifo.eventRegister = int16_t(8 * n + 80);
        fifo.stateRegister = int16_t(8 * n + 82);
        fifo.freeRegister = int16_t(8 * n + 84);
    } else {
        fifo.capacity = 4;
        fifo.threshold = 4;
        // Negative means there is no such register. EmuFifo_UpdateStatus tests for it, and the
        // event calls are limited to kinds below 8.
        fifo.eventRegister = -1;
        fifo.stateRegister = -1;
        fifo.freeRegister = kRegisterImmediateFree;
    }
    EmuFifo_UpdateStatus(fifo);
}

void EmuFifo_UpdateStatus(EmuFifo& fifo)
{
    const uint32_t space = fifo.capacity - fifo.count;
    // One byte cannot show more than 255: an empty 512-byte FIFO reads 255, and one holding 300
    // bytes reads 212.
    emu.registers[fifo.freeRegister] = uint8_t(space < 255 ? space : 255);
    if (fifo.stateRegister < 0)
        return;
    // Only bits 1 to 3 are rebuilt; the others in the state register are kept. At or above the
    // threshold but not full, none of the three is set.
    uint8_t state = emu.registers[fifo.stateRegister] & uint8_t(~0x0E);
    if (fifo.count == fifo.capacity)
        state |= 0x08;
    if (fifo.count > 0 && fifo.count < fifo.threshold)
        state |= 0x04;
    if (fifo.count == 0)
        state |= 0x02;
    emu.registers[fifo.stateRegister] = state;
}

// Stores what fits and returns that count. With 500 of 512 bytes held, a write of 20 stores 12,
// drops 8 and raises the full event.
uint32_t EmuFifo_Write(EmuFifo& fifo, const uint8_t* bytes, uint32_t length)
{
    const uint32_t space = fifo.capacity - fifo.count;
    if (length > space)
        length = space;
    std::memcpy(fifo.data + fifo.count, bytes, length);
    fifo.count += length;
    EmuFifo_UpdateStatus(fifo);
    if (fifo.count == fifo.capacity && fifo.kind < 8)
        Emu_RaiseEvent(fifo.kind, kEmuEventFull);
    return length;
}

// The unread bytes are moved down, so the oldest byte is always at data[0] and EmuFifo_Write can
// append at count.
void EmuFifo_Consume(EmuFifo& fifo, uint32_t count)
{
    if (count > fifo.count)
        count = fifo.count;
    if (count == 0)
        return;
    const uint32_t before = fifo.count;
    std::memmove(fifo.data, fifo.data + count, fifo.count - count);
    fifo.count -= count;
    EmuFifo_UpdateStatus(fifo);
    if (fifo.kind >= 8)
        return;
    // The low event marks the crossing only: with threshold 256, going from 300 to 200 raises it,
    // and from 200 to 100 does not. Going from 300 straight to 0 raises both low and empty.
    if (before >= fifo.threshold && fifo.count < fifo.threshold)
        Emu_RaiseEvent(fifo.kind, kEmuEventLow);
    if (fifo.count == 0)
        Emu_RaiseEvent(fifo.kind, kEmuEventEmpty);
}

// Restores the default threshold as well, and raises the empty event even if nothing was held.
void EmuFifo_Empty(EmuFifo& fifo)
{
    fifo.count = 0;
    fifo.threshold = fifo.kind < 4 ? 256 : fifo.kind < 8 ? 1024 : 4;
    EmuFifo_UpdateStatus(fifo);
    if (fifo.kind < 8)
        Emu_RaiseEvent(fifo.kind, kEmuEventEmpty);
}

// Sets the event at three levels, so a reader can go from register 240 to the summary and on to
// the channel. Unit 2 sets register 48 and summary bit 0x40; unit 5 sets register 88 and bit 0x02.
// Bits add up until the channel register is read.
void Emu_RaiseEvent(int32_t unit, uint8_t bits)
{
    if (unit < 4) {
        emu.registers[16 * unit + 16] |= bits;
        emu.registers[kRegisterSummary] |= uint8_t(0x10 << unit);
    } else {
        const int32_t n = unit - 4;
        emu.registers[8 * n + 80] |= bits;
        emu.registers[kRegisterSummary] |= uint8_t(1 << n);
    }
    emu.registers[kRegisterBank] |= kBankEventPending;
}

uint8_t Emu_ReadRegister(uint32_t reg)
{
    ZapNamedLock lock(kEmuMutex);
    return ReadRegisterLocked(reg);
}

void Emu_WriteRegister(uint32_t reg, uint8_t value)
{
    ZapNamedLock lock(kEmuMutex);
    WriteRegisterLocked(reg, value);
}

void Emu_WriteFifo(uint32_t port, const uint8_t* bytes, uint32_t length)
{
    ZapNamedLock lock(kEmuMutex);
    if (!emu.power || !bytes || length == 0)
        return;
    // With the alternate bank selected, ports below 240 carry 3D blocks and never reach a FIFO.
    if ((emu.registers[kRegisterBank] & kBankAlternate) && port < 240) {
        Take3DBlock(port, bytes, length);
        return;
    }
    EmuFifo* fifo = FifoOfPort(port & 0xFF);
    if (!fifo)
        return;
    if (fifo == &emu.immediateFifo) {
        // Immediate bytes are executed at once and never stored in the FIFO. Only the free count
        // is lowered, so 3 bytes take it from 4 to 1; Emu_Poll restores it.
        Emu_ImmediateCommand(bytes, length);
        const uint8_t space = emu.registers[kRegisterImmediateFree];
        emu.registers[kRegisterImmediateFree] = uint8_t(length >= space ? 0 : space - length);
        return;
    }
    EmuFifo_Write(*fifo, bytes, length);
    if (emu.immediateMode)
        EmuSeq_RunImmediate(0);
}

// Returns 1 while an event or a timer is waiting. The polling flag makes a nested call return 0
// instead of ticking the timers again.
int32_t Emu_Poll()
{
    if (emu.polling)
        return 0;
    emu.polling = true;
    emu.registers[kRegisterImmediateFree] = 4;
    TickTimers();
    // Evaluated after TickTimers, so a timer that fires in this poll is reported by it.
    const bool pending = emu.registers[kRegisterSummary] != 0 ||
                         (emu.registers[kRegisterBank] & (kBankEventPending | kBankTimerPending)) != 0;
    emu.polling = false;
    return pending ? 1 : 0;
}

// The tests run in order and the wide range comes late: it catches only 2, 10, 11, 13, 14 and 15.
// Types outside 1 to 15 get profile 1.
void Emu_SelectProfile(int32_t deviceType)
{
    int32_t profile;
    if (deviceType == 1 || deviceType == 9 || deviceType == 12)
        profile = 2;
    else if (deviceType == 3)
        profile = 5;
    else if (deviceType >= 4 && deviceType <= 8)
        profile = 1;
    else if (deviceType >= 2 && deviceType <= 15)
        profile = 4;
    else
        profile = 1;
    emu.profile = &Emu_Profile(profile);
    // The register image depends on the profile, so a change of profile needs a reset to show.
    Emu_Reset();
}

// Leaves the power flag, the clock and the synth instances alone; callers set power themselves.
void Emu_Reset()
{
    if (!emu.profile)
        emu.profile = &Emu_Profile(5);
    // Registers 125 and 126 survive, since they may be written while the power is off and must
    // still count at power-on.
    const uint8_t keep125 = emu.registers[125];
    const uint8_t keep126 = emu.registers[126];
    // Must come before the EmuFifo_Init calls, which publish their state and free space into these
    // registers.
    BuildResetImage(emu.registers, *emu.profile);
    emu.registers[125] = keep125;
    emu.registers[126] = keep126;
    std::memset(emu.alternate, 0, sizeof emu.alternate);
    emu.threeD = Emu3DUnit{};
    emu.alternate[237] = 5;
    std::memset(emu.bankA, 0, sizeof emu.bankA);
    std::memset(emu.bankB, 0, sizeof emu.bankB);
    std::memset(emu.streamBank, 0, sizeof emu.streamBank);
    std::memset(emu.bankC, 0, sizeof emu.bankC);
    std::memset(emu.waveMemory, 0, sizeof emu.waveMemory);
    for (int n = 0; n < kEmuSequencers; ++n) {
        EmuFifo_Init(emu.sequencerFifo[n], uint8_t(n));
        EmuSeq_Init(n);
    }
    for (int n = 0; n < kEmuStreams; ++n) {
        EmuFifo_Init(emu.streamFifo[n], uint8_t(4 + n));
        EmuStream_Init(n);
    }
    EmuFifo_Init(emu.immediateFifo, 8);
    std::memset(emu.timers, 0, sizeof emu.timers);
    emu.timerEnable = emu.timerFired = emu.timerPending = 0;
    emu.immediateMode = false;
}

// Returns 1 for a command it recognises, even when there is no synth, instance or sink to act on,
// and 0 for the rest.
int32_t Emu_Command(int32_t type, int32_t code, const uint8_t* data, int32_t value)
{
    ZapNamedLock lock(kEmuMutex);
    if (type == 2 && code >= 0 && code <= 3) {
        if (emu.synth && emu.instances[code]) {
            const SynthExtendedRecord record{3, 0, 0, data, value};
            emu.synth->SynthExtended(emu.instances[code], 0, &record);
        }
        return 1;
    }
    if (type == 3 && code == 1) {
        // Missing data counts as off.
        emu.channelModeSwitch = data && data[0] != 0;
        if (!emu.synth)
            return 1;
        for (int n = 0; n < kEmuSequencers; ++n) {
            if (!emu.instances[n])
                continue;
            for (int c = 0; c < kEmuChannels; ++c) {
                // Switching off sends mode 0 to each channel but leaves the stored channelMode
                // alone, so switching on again brings the modes back.
                const SynthExtendedRecord record{0, c, emu.channelModeSwitch ? emu.sequencers[n].channelMode[c] : 0,
                                                 nullptr, 0};
                emu.synth->SynthExtended(emu.instances[n], 0, &record);
            }
        }
        return 1;
    }
    if (type == 3 && code >= 16 && code <= 23) {
        // Here value is the byte length of data, and less than three doubles is ignored.
        if (emu.positionSink && data && value >= int32_t(3 * sizeof(double))) {
            double position[3];
            // Copied and not cast, because a byte pointer need not be aligned for doubles.
            std::memcpy(position, data, sizeof position);
            // Codes 16 to 23 become sink numbers 1 to 8.
            emu.positionSink(code - 15, position[0], position[1], position[2]);
        }
        return 1;
    }
    return 0;
}
