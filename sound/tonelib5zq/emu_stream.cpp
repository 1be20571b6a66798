// Tone-generator emulation: the four stream channels that play compressed
// samples out of their FIFOs.
#include <cstdlib>
#include <cstring>

#include "sound/tonelib5zq/emu.h"

namespace {

// Turns each stream channel's register state and queued bytes into decoded sound in the shared
// work area. A channel must go through EmuStream_Init first; after that EmuStream_Control drives
// it, comparing the state bits of the control register with the last state to start, pause, resume
// or stop, then rendering at most one block per call. Decoders live from a start to the next stop,
// start or init. EmuStream_SetLevels can be called at other times to pass new bank levels to a
// running decoder.
constexpr uint8_t kStopped = 0;
constexpr uint8_t kPaused = 1;

Emu& E() { return EmuState(); }

// Only a start calls this, so format bits changed while the channel plays wait for the next start
// from stopped.
void ReadFormat(int32_t n)
{
    Emu& e = E();
    EmuStreamChannel& ch = e.streams[n];
    const uint8_t control = e.registers[8 * n + 81];
    const uint8_t rateBits = (control >> 1) & 3;
    ch.rate = rateBits == 2 ? 16000 : rateBits == 3 ? 32000 : 8000;
    ch.bitsPerSample = (control & 1) ? 2 : 4;
    ch.twoChannel = (control & 0x08) != 0;
}

void ReleaseDecoders(EmuStreamChannel& ch)
{
    for (EmuDecoder*& decoder : ch.decoders) {
        if (!decoder)
            continue;
        decoder->release = 1;
        // This leaves the allocation standing: Render makes the same call after a block and uses
        // the decoder again, so the memory goes back only through the free below.
        EmuDecoder_Destroy(*decoder);
        std::free(decoder);
        decoder = nullptr;
    }
}

void StartChannel(int32_t n)
{
    Emu& e = E();
    EmuStreamChannel& ch = e.streams[n];
    e.registers[8 * n + 82] |= 1;
    ReadFormat(n);
    ReleaseDecoders(ch);
    ch.pairPending = false;
    ch.pendingSides = 0;
    const int sides = ch.twoChannel ? 2 : 1;
    for (int i = 0; i < sides; ++i) {
        ch.decoders[i] = EmuDecoder_Create(ch.rate, ch.bitsPerSample);
        if (ch.decoders[i])
            ch.decoders[i]->release = 3;
    }
    // Needs the decoders in place, since it sets levels only on those that exist. It passes over
    // the second side of a pair, which is handled next.
    EmuStream_SetLevels(n);
    if (ch.twoChannel && ch.decoders[1]) {
        // The second side takes the levels of the channel its data would
        // have used on its own.
        const int32_t other = n + (ch.rate == 32000 ? 2 : 1);
        if (other < kEmuStreams)
            EmuDecoder_SetLevels(*ch.decoders[1], e.streams[other].leftLevel << 8, e.streams[other].rightLevel << 8);
    }
    ch.rendered = ch.decoders[0] != nullptr;
    e.streamActive[n] = ch.rendered;
}

void StopChannel(int32_t n)
{
    Emu& e = E();
    EmuStreamChannel& ch = e.streams[n];
    e.registers[8 * n + 82] &= uint8_t(~1);
    Emu_RaiseEvent(4 + n, kEmuEventBusyEnded);
    EmuFifo_Empty(e.streamFifo[n]);
    ReleaseDecoders(ch);
    ch.rendered = false;
    e.streamActive[n] = false;
}

// Entry 7 names buses 3 to 10, but the mix has ten buffers: the one bus
// past them has no buffer to go to, so that stream plays unplaced on bus 0.
int32_t TargetBus(int32_t n)
{
    const Emu& e = E();
    if (e.streamBank[n][0] != 0 || !e.channelModeSwitch)
        return 0;
    const int32_t bus = (e.streamBank[n][7] & 7) + 3;
    return bus < kEmuBuffers ? bus : 0;
}

void Render(int32_t n)
{
    Emu& e = E();
    EmuStreamChannel& ch = e.streams[n];
    EmuFifo& fifo = e.streamFifo[n];
    // Bytes for one side: 4 bits at 8000 gives 2 * 1 * 8 = 16, and 4 bits at 32000 gives 64, the
    // most a row of the sides buffer holds.
    const uint32_t bytesPerBlock = (ch.bitsPerSample / 2u) * (ch.rate / 8000u) * 8u;
    const int32_t bus = TargetBus(n);
    if (!ch.twoChannel) {
        const uint32_t count = fifo.count < bytesPerBlock ? fifo.count : bytesPerBlock;
        // Bytes leave the FIFO only once the decoder takes them; otherwise the next call offers
        // them again.
        if (ch.decoders[0] && EmuDecoder_Decode(*ch.decoders[0], fifo.data, count, e.work, bus, false))
            EmuFifo_Consume(fifo, count);
        if (ch.decoders[0])
            EmuDecoder_Destroy(*ch.decoders[0]);
        return;
    }
    static uint8_t sides[2][64];
    // The size is fixed until both sides are taken, so a retry gives the late side the same bytes
    // even if the FIFO has grown. With 5 bytes queued, half is 2, 4 are consumed and the odd one
    // waits.
    if (!ch.pairPending) {
        if (fifo.count < 2)
            return;
        const uint32_t half = fifo.count / 2;
        ch.pendingBytes = half < bytesPerBlock ? half : bytesPerBlock;
        ch.pendingSides = 0;
        ch.pairPending = true;
    }
    for (uint32_t i = 0; i < ch.pendingBytes; ++i) {
        sides[0][i] = fifo.data[2 * i];
        sides[1][i] = fifo.data[2 * i + 1];
    }
    for (int side = 0; side < 2; ++side) {
        if (ch.pendingSides & (1 << side) || !ch.decoders[side])
            continue;
        if (EmuDecoder_Decode(*ch.decoders[side], sides[side], ch.pendingBytes, e.work, bus, side == 1))
            ch.pendingSides |= uint8_t(1 << side);
    }
    if (ch.pendingSides == 3) {
        EmuFifo_Consume(fifo, 2 * ch.pendingBytes);
        ch.pairPending = false;
        ch.pendingSides = 0;
    }
    for (EmuDecoder* decoder : ch.decoders)
        if (decoder)
            EmuDecoder_Destroy(*decoder);
}

}  // namespace

void EmuStream_Init(int32_t n)
{
    EmuStreamChannel& ch = E().streams[n];
    // Must come before the memset, which would wipe the only pointers to the decoders.
    ReleaseDecoders(ch);
    std::memset(&ch, 0, sizeof ch);
    ch.rate = 8000;
    ch.bitsPerSample = 4;
    E().streamActive[n] = false;
}

void EmuStream_SetLevels(int32_t n)
{
    Emu& e = E();
    EmuStreamChannel& ch = e.streams[n];
    const uint8_t* bank = e.streamBank[n];
    ch.leftLevel = bank[0] | bank[3] | bank[5];
    ch.rightLevel = bank[1] | bank[4] | bank[5];
    if (ch.decoders[0])
        EmuDecoder_SetLevels(*ch.decoders[0], ch.leftLevel << 8, ch.rightLevel << 8);
    if (ch.decoders[1] && !ch.twoChannel)
        EmuDecoder_SetLevels(*ch.decoders[1], ch.leftLevel << 8, ch.rightLevel << 8);
}

void EmuStream_Control(int32_t n)
{
    Emu& e = E();
    EmuStreamChannel& ch = e.streams[n];
    ch.previousState = ch.state;
    ch.state = (e.registers[8 * n + 81] >> 4) & 3;
    if (ch.state == kStopped) {
        if (ch.previousState != kStopped)
            StopChannel(n);
    } else if (ch.state == kPaused) {
        if (ch.previousState != kPaused)
            e.registers[8 * n + 82] &= uint8_t(~1);
    } else {
        // States 2 and 3 both play. Resuming from pause only sets the bit again, keeping the
        // decoders and any half-taken pair.
        if (ch.previousState == kStopped)
            StartChannel(n);
        else if (ch.previousState == kPaused)
            e.registers[8 * n + 82] |= 1;
        if (ch.rendered)
            Render(n);
    }
    EmuFifo_UpdateStatus(e.streamFifo[n]);
}
