// MIDI handler event encoding: the channel state's event records become the
// tone generator's sequencer commands, each after a delta time, in the
// handler's output ring.
#pragma once

#include <cstdint>

inline constexpr uint32_t kMidiRingSize = 1536;
inline constexpr uint32_t kMidiRingThreshold = 1000;

// The handler's output ring, drained into a sequencer's data port.
struct MidiRing {
    uint8_t buffer[kMidiRingSize];
    uint32_t size;
    uint32_t threshold;
    uint32_t write;
    uint32_t read;
};

void MidiRing_Init(MidiRing& ring, uint32_t size, uint32_t threshold);
uint32_t MidiRing_Free(const MidiRing& ring);
// 3 no space, 2 at most the threshold free, 1 data waiting, 0 empty.
int32_t MidiRing_State(const MidiRing& ring);
void MidiRing_Put(MidiRing& ring, const uint8_t* bytes, uint32_t count);
// Moves up to `limit` bytes out of the ring; the count moved.
uint32_t MidiRing_Take(MidiRing& ring, uint8_t* out, uint32_t limit);

enum MidiRecordType : uint32_t {
    kMidiNoteOff, kMidiNoteOn, kMidiNoteOnGate, kMidiNoteOnGateRaw, kMidiBankProgram, kMidiBank, kMidiProgram,
    kMidiChannelVolume, kMidiPanpot, kMidiExpression, kMidiModulation, kMidiPitchBend, kMidiBendRange, kMidiHold,
    kMidiMasterVolume, kMidiMasterBalance, kMidiTickLength, kMidiResetSoundLevel, kMidiReset, kMidiResetControllers,
    kMidiChannelSoundOff, kMidiChannelNotesOff, kMidiAllSoundOff, kMidiAllSoundOffLevel, kMidiNoOperation,
    kMidiCallBack, kMidiRecordTypes
};

struct MidiEventRecord {
    uint32_t type;
    uint8_t channel;  // bits 7-4 channel bank, bits 3-0 channel
    uint32_t delta;
    uint32_t data;
};

struct MidiDlsRecord {
    uint32_t type;  // 0 sample data, 1 parameter, 2 replace note, 3 prohibit key
    uint32_t delta;
    uint32_t length;
    uint32_t a;
    uint32_t b;
    const uint8_t* data;
};

inline constexpr int32_t kMidiEncChannels = 20;
inline constexpr int32_t kMidiKeyBytes = 13;  // keys 21..120

struct MidiEncoder {
    MidiRing ring;
    uint32_t pending;
    uint8_t bank;  // the channel bank last written, as its high nibble
    uint32_t ratio;  // 16.16, 0x10000 plays at the written speed
    uint32_t remainder;
    uint32_t enable[kMidiEncChannels];
    bool hold[kMidiEncChannels];
    uint8_t sounding[kMidiEncChannels][kMidiKeyBytes];
    uint8_t held[kMidiEncChannels][kMidiKeyBytes];
    bool soundOffLevel;
    bool deviceResetsControllers;  // configuration flag 2
    bool deviceHolds;              // configuration flag 3
    bool longDlsParameter;         // the device's DLS format flag
};

void MidiEnc_Init(MidiEncoder& encoder);
void MidiEnc_Event(MidiEncoder& encoder, const MidiEventRecord& record);
void MidiEnc_Dls(MidiEncoder& encoder, const MidiDlsRecord& record);
// A zero delta and command 0x07 with the channel byte when its bank is not
// the one last written.
void MidiEnc_SelectBank(MidiEncoder& encoder, uint8_t channel);
// Extension command 0xF0 + channel with a sub-command and its value, after
// the waiting time (unscaled, as the DLS records'), in the channel's bank.
void MidiEnc_Extension(MidiEncoder& encoder, uint8_t channel, uint8_t sub, uint8_t value);
uint32_t MidiEnc_TakePending(MidiEncoder& encoder);
// Writes the waiting time as a no-operation, so the device waits it out:
// at the end of a melody nothing follows that would carry it.
void MidiEnc_Flush(MidiEncoder& encoder);
