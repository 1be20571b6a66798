// MIDI handler event encoding: delta times, the channel-bank switch, the
// bytes of each record type, and the key bookkeeping that lets a device
// without its own hold handling release held notes.
#include "sound/tonelib5zq/midi_encoding.h"

#include <cstring>
#include <initializer_list>

namespace {

// Each record's delta goes into the ring before the bytes of its command, so a record that turns
// out to need no command still has to write something after it. This no-operation takes that
// place, and the time already written keeps its meaning.
constexpr uint8_t kNop = 0xD0;
constexpr uint8_t kExtension = 0xF0;
constexpr int32_t kFirstKey = 21;
constexpr int32_t kLastKey = 120;
// Compared with the waiting time before a no-operation's delta is added: once more than 65536
// ticks wait, the next no-operation is written out instead of merged.
constexpr uint32_t kNoOpMergeLimit = 0x10000;

bool KeyValid(int32_t key) { return key >= kFirstKey && key <= kLastKey; }
// The key maps hold one bit per key from 21 up: key 60 is bit 39, so byte 4, bit 7. Callers check
// KeyValid first, since a lower key would index before the map.
bool Bit(const uint8_t* map, int32_t key) { return (map[(key - kFirstKey) >> 3] >> ((key - kFirstKey) & 7)) & 1; }
void SetBit(uint8_t* map, int32_t key, bool on)
{
    const uint8_t mask = uint8_t(1u << ((key - kFirstKey) & 7));
    if (on)
        map[(key - kFirstKey) >> 3] |= mask;
    else
        map[(key - kFirstKey) >> 3] &= uint8_t(~mask);
}

void Put(MidiEncoder& e, std::initializer_list<uint8_t> bytes)
{
    MidiRing_Put(e.ring, bytes.begin(), uint32_t(bytes.size()));
}

// Seven bits a byte, highest group first, with the top bit set on all but the last: 200 becomes
// 0x81 0x48. The tests run on the whole delta, so a zero group in the middle is still written:
// 0x4000 becomes 0x81 0x80 0x00. Four bytes carry 28 bits.
void PutDelta(MidiEncoder& e, uint32_t delta)
{
    uint8_t bytes[4];
    uint32_t n = 0;
    if (delta >= 0x200000)
        bytes[n++] = uint8_t(0x80 | ((delta >> 21) & 0x7F));
    if (delta >= 0x4000)
        bytes[n++] = uint8_t(0x80 | ((delta >> 14) & 0x7F));
    if (delta >= 128)
        bytes[n++] = uint8_t(0x80 | ((delta >> 7) & 0x7F));
    bytes[n++] = uint8_t(delta & 0x7F);
    MidiRing_Put(e.ring, bytes, n);
}

// A note off of velocity 0 for every held key of the channel, each followed
// by a zero delta so the next command keeps its place in time.
void ReleaseHeld(MidiEncoder& e, int32_t ch)
{
    for (int32_t key = kFirstKey; key <= kLastKey; ++key)
        if (Bit(e.held[ch], key))
            Put(e, {uint8_t(0x80 + ch), uint8_t(key), 0, 0});
    std::memset(e.held[ch], 0, kMidiKeyBytes);
}

void ClearAllKeys(MidiEncoder& e)
{
    std::memset(e.sounding, 0, sizeof e.sounding);
    std::memset(e.held, 0, sizeof e.held);
}

// Some banks settle drum or melodic by themselves; for the rest only channel index 9 is a drum
// channel.
uint8_t DrumOfBankProgram(uint32_t bank, int32_t ch)
{
    if (bank == 20 || bank == 120)
        return 1;
    if (bank == 121 || bank == 125)
        return 0;
    return ch == 9;
}
uint8_t DrumOfBank(uint32_t bank, int32_t ch)
{
    if (bank == 16)
        return 1;
    if (bank == 17)
        return 0;
    return DrumOfBankProgram(bank, ch);
}

// Keeps the fraction lost by the shift for the next delta, so rounding doesn't add up over a
// melody. At ratio 0x8000, two deltas of 1 give 0 and then 1. The product needs 64 bits.
uint32_t ScaledDelta(MidiEncoder& e, uint32_t delta)
{
    if (e.ratio == 0x10000)
        return delta;
    const uint64_t scaled = uint64_t(delta) * e.ratio + e.remainder;
    e.remainder = uint32_t(scaled & 0xFFFF);
    return uint32_t(scaled >> 16);
}

// Ticks under 2000 us are written as 2000, and the deltas after them shrink to match: 1000 us
// gives ratio 32768, so a delta of 10 becomes 5. Below 100 us the ratio stays at 3276, about
// 100/2000. This record's own delta was already scaled with the previous ratio.
void TickLength(MidiEncoder& e, uint32_t us)
{
    uint32_t written = us;
    uint32_t ratio = 0x10000;
    if (us > 500000)
        written = 500000;
    else if (us < 100)
        written = 2000, ratio = 3276;
    else if (us < 2000)
        written = 2000, ratio = us * 65536 / 2000;
    e.ratio = ratio;
    e.remainder = 0;
    Put(e, {0xB0, uint8_t(written >> 16), uint8_t(written >> 8), uint8_t(written)});
}

// Expects the record's delta to be in the ring already. Where a list holds several commands, the
// lone zeros between them are the deltas of the later ones.
void WriteBytes(MidiEncoder& e, uint32_t type, int32_t ch, uint32_t d)
{
    const uint8_t hi = uint8_t(d >> 8);
    const uint8_t lo = uint8_t(d);
    const int32_t key = hi;
    switch (type) {
    case kMidiNoteOff:
        if (!KeyValid(key)) {
            Put(e, {kNop});
            break;
        }
        SetBit(e.sounding[ch], key, false);
        if (e.hold[ch])
            SetBit(e.held[ch], key, true);
        // With the hold on and a device that can't hold by itself, the note off is kept back and
        // the key stays marked as held until ReleaseHeld sends it.
        if (e.deviceHolds || !e.hold[ch])
            Put(e, {uint8_t(0x80 + ch), hi, lo});
        else
            Put(e, {kNop});
        break;
    case kMidiNoteOn:
        if (!KeyValid(key) || !e.enable[ch]) {
            Put(e, {kNop});
            break;
        }
        // The key's earlier note off was kept back, so the device still has the note sounding; it
        // is ended here before the key is struck again. The last zero is the delta of the note on
        // that follows.
        if (!e.deviceHolds && e.hold[ch] && Bit(e.held[ch], key))
            Put(e, {uint8_t(0x80 + ch), hi, 0, 0});
        SetBit(e.sounding[ch], key, true);
        SetBit(e.held[ch], key, false);
        Put(e, {uint8_t(0x90 + ch), hi, lo});
        break;
    // The gate byte travels with the note, and the key maps are left alone, so the hold handling
    // here doesn't touch these notes. Only the first type raises a gate of 0 to 1.
    case kMidiNoteOnGate:
    case kMidiNoteOnGateRaw: {
        if (!KeyValid(key) || !e.enable[ch]) {
            Put(e, {kNop});
            break;
        }
        uint8_t gate = uint8_t(d >> 16);
        if (type == kMidiNoteOnGate && gate == 0)
            gate = 1;
        Put(e, {uint8_t(0x90 + ch), hi, lo, gate});
        break;
    }
    case kMidiBankProgram:
        // The data holds the enable flag in bits 31-24, the program in 23-16 and the bank in 15-0.
        // Three commands result: bank, drum or melodic choice, program.
        Put(e, {uint8_t(0x10 + ch), hi, lo, 0, uint8_t(kExtension + ch), 7, DrumOfBankProgram(hi & 0x7F, ch), 0,
                uint8_t(0x20 + ch), uint8_t(d >> 16)});
        // A zero here turns the channel's later note ons into no-operations.
        e.enable[ch] = d >> 24;
        break;
    case kMidiBank:
        Put(e, {uint8_t(0x10 + ch), hi, lo, 0, uint8_t(kExtension + ch), 7, DrumOfBank(hi & 0x7F, ch)});
        break;
    case kMidiProgram: Put(e, {uint8_t(0x20 + ch), lo}); break;
    case kMidiChannelVolume: Put(e, {uint8_t(0x30 + ch), lo}); break;
    case kMidiPanpot: Put(e, {uint8_t(0x40 + ch), lo}); break;
    case kMidiExpression: Put(e, {uint8_t(0x50 + ch), lo}); break;
    case kMidiModulation: Put(e, {uint8_t(0x70 + ch), lo}); break;
    case kMidiPitchBend: Put(e, {uint8_t(0xE0 + ch), hi, lo}); break;
    case kMidiBendRange:
        if (d > 24)
            Put(e, {kNop});
        else
            Put(e, {uint8_t(kExtension + ch), 0, lo});
        break;
    case kMidiHold: {
        const bool on = d != 0;
        e.hold[ch] = on;
        if (e.deviceHolds) {
            Put(e, {uint8_t(0x60 + ch), uint8_t(on)});
            break;
        }
        if (!on)
            ReleaseHeld(e, ch);
        // ReleaseHeld ends on a zero delta, and without held keys the record's own delta is still
        // open; either way a command must follow.
        Put(e, {kNop});
        break;
    }
    case kMidiMasterVolume: Put(e, {0x01, lo}); break;
    case kMidiMasterBalance: Put(e, {0x02, lo}); break;
    case kMidiTickLength: TickLength(e, d); break;
    case kMidiResetSoundLevel:
        std::memset(e.hold, 0, sizeof e.hold);
        ClearAllKeys(e);
        Put(e, {0x00, 0x00, 0, uint8_t(kExtension + ch), 10, 63});
        break;
    case kMidiReset:
        std::memset(e.hold, 0, sizeof e.hold);
        Put(e, {0x00, 0x00});
        break;
    case kMidiResetControllers:
        // Held notes are released while the hold flag can still be read; after the clearing below
        // nothing would remember them.
        if (e.hold[ch] && !e.deviceHolds)
            ReleaseHeld(e, ch);
        std::memset(e.held[ch], 0, kMidiKeyBytes);
        e.hold[ch] = false;
        if (e.deviceResetsControllers)
            Put(e, {uint8_t(kExtension + ch), 8, 0});
        else
            Put(e, {uint8_t(0x50 + ch), 127, 0, uint8_t(0x70 + ch), 0, 0, uint8_t(kExtension + ch), 0, 2, 0,
                    uint8_t(0xE0 + ch), 64, 0, 0, uint8_t(0x60 + ch), 0});
        break;
    case kMidiChannelSoundOff:
        std::memset(e.sounding[ch], 0, kMidiKeyBytes);
        std::memset(e.held[ch], 0, kMidiKeyBytes);
        Put(e, {uint8_t(kExtension + ch), 10, lo});
        break;
    case kMidiChannelNotesOff:
        // The hold outlasts this event: the sounding keys join the held ones and end when the hold
        // is let go.
        if (!e.deviceHolds && e.hold[ch]) {
            for (int32_t k = 0; k < kMidiKeyBytes; ++k)
                e.held[ch][k] |= e.sounding[ch][k];
            std::memset(e.sounding[ch], 0, kMidiKeyBytes);
            Put(e, {kNop});
        } else {
            std::memset(e.sounding[ch], 0, kMidiKeyBytes);
            Put(e, {uint8_t(kExtension + ch), 9, lo});
        }
        break;
    case kMidiAllSoundOff:
        ClearAllKeys(e);
        Put(e, {kExtension, 10, 63});
        break;
    case kMidiAllSoundOffLevel:
        ClearAllKeys(e);
        Put(e, {kExtension, 10, uint8_t(e.soundOffLevel ? 127 : 63)});
        break;
    case kMidiNoOperation: Put(e, {kNop}); break;
    case kMidiCallBack: Put(e, {0xC1, uint8_t(d & 127)}); break;
    default: break;
    }
}

}  // namespace

void MidiRing_Init(MidiRing& ring, uint32_t size, uint32_t threshold)
{
    ring.size = size <= kMidiRingSize ? size : kMidiRingSize;
    ring.threshold = threshold;
    ring.write = ring.read = 0;
}

uint32_t MidiRing_Free(const MidiRing& ring)
{
    if (ring.write == ring.read)
        return ring.size;
    // Adding the size first keeps the unsigned difference from wrapping: read 10 and write 1530 in
    // a ring of 1536 leave 16 free.
    return (ring.read + ring.size - ring.write) % ring.size;
}

// With the usual size of 1536 and threshold of 1000, state 2 begins once 536 bytes wait, which is
// where the handler stops asking the decoder for more.
int32_t MidiRing_State(const MidiRing& ring)
{
    const uint32_t free = MidiRing_Free(ring);
    if (free <= 1)
        return 3;
    if (free <= ring.threshold)
        return 2;
    return free < ring.size ? 1 : 0;
}

// One byte always stays free: a ring whose write position caught up with its
// read position would read as empty and its commands would be lost.
void MidiRing_Put(MidiRing& ring, const uint8_t* bytes, uint32_t count)
{
    if (count >= MidiRing_Free(ring))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        ring.buffer[ring.write] = bytes[i];
        ring.write = (ring.write + 1) % ring.size;
    }
}

uint32_t MidiRing_Take(MidiRing& ring, uint8_t* out, uint32_t limit)
{
    uint32_t n = 0;
    while (n < limit && ring.read != ring.write) {
        out[n++] = ring.buffer[ring.read];
        ring.read = (ring.read + 1) % ring.size;
    }
    return n;
}

void MidiEnc_Init(MidiEncoder& e)
{
    std::memset(&e, 0, sizeof e);
    MidiRing_Init(e.ring, kMidiRingSize, kMidiRingThreshold);
    // A ratio left at zero would turn every scaled delta into 0, and channels left disabled would
    // lose their note ons.
    e.ratio = 0x10000;
    for (uint32_t& on : e.enable)
        on = 1;
}

void MidiEnc_Event(MidiEncoder& e, const MidiEventRecord& record)
{
    if (MidiRing_State(e.ring) == 3 || record.type >= kMidiRecordTypes)
        return;
    // No bytes are written; the time waits in pending and is added to the delta of the next
    // command.
    if (record.type == kMidiNoOperation && e.pending <= kNoOpMergeLimit) {
        e.pending += record.delta;
        return;
    }
    // The bank switch brings its own zero delta, so it has to come before this record's delta;
    // between delta and command it would break the pair.
    MidiEnc_SelectBank(e, record.channel);
    PutDelta(e, ScaledDelta(e, e.pending + record.delta));
    e.pending = 0;
    WriteBytes(e, record.type, record.channel & 0x0F, record.data);
}

void MidiEnc_SelectBank(MidiEncoder& e, uint8_t channel)
{
    // Only the high nibble counts: channels 0x13 and 0x1A share bank 0x10, and moving between them
    // writes nothing.
    const uint8_t bank = channel & 0xF0;
    if (bank == e.bank || MidiRing_State(e.ring) == 3)
        return;
    Put(e, {0x00, 0x07, channel});
    e.bank = bank;
}

void MidiEnc_Extension(MidiEncoder& e, uint8_t channel, uint8_t sub, uint8_t value)
{
    if (MidiRing_State(e.ring) == 3)
        return;
    MidiEnc_SelectBank(e, channel);
    PutDelta(e, e.pending);
    e.pending = 0;
    Put(e, {uint8_t(0xF0 | (channel & 0x0F)), sub, value});
}

void MidiEnc_Dls(MidiEncoder& e, const MidiDlsRecord& record)
{
    if (MidiRing_State(e.ring) == 3 || record.type > 3)
        return;
    PutDelta(e, e.pending + record.delta);
    e.pending = 0;
    const uint8_t a = uint8_t(record.a);
    switch (record.type) {
    case 0:
        // The second byte carries bits 14-8 of a, with the top bit set unless b is 6: a of 0x0123
        // gives 0x01 0x23 when b is 6, otherwise 0x81 0x23.
        Put(e, {0xA2, uint8_t((record.b != 6 ? 0x80 : 0) | ((record.a >> 8) & 0x7F)), a, uint8_t(record.length)});
        break;
    case 1:
        // The long form adds a byte with bit 8 of a at the bottom and the lowest bit of b at the
        // top: a of 0x105 with b of 1 gives 0x81 0x05.
        if (e.longDlsParameter)
            Put(e, {0xA1, uint8_t(((record.a >> 8) & 1) | (record.b << 7)), a});
        else
            Put(e, {0xA1, a});
        break;
    case 2: Put(e, {0xA3, a}); break;
    default: Put(e, {0xA4, a}); break;
    }
    if (record.data)
        MidiRing_Put(e.ring, record.data, record.length);
}

void MidiEnc_Flush(MidiEncoder& e)
{
    if (e.pending == 0 || MidiRing_State(e.ring) == 3)
        return;
    PutDelta(e, ScaledDelta(e, e.pending));
    e.pending = 0;
    Put(e, {kNop});
}

// Hands the merged time over unscaled and clears it, so the encoder won't write it as well.
uint32_t MidiEnc_TakePending(MidiEncoder& e)
{
    const uint32_t pending = e.pending;
    e.pending = 0;
    return pending;
}
