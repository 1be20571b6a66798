// Delay voices and the real-time port: a channel's events echoed on a
// channel of the second bank after a delay, with their levels and bend
// transformed, and register writes queued for the device's immediate port.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/midi_encoding.h"

struct DelayRecord {
    bool active;
    uint32_t delay;  // ticks
    uint8_t sourceChannel;
    bool ownProgram;  // else the source's bank and program
    uint8_t bank;
    uint8_t program;
    uint8_t volumeFactor;  // x / 127
    int8_t panOffset;
    int8_t expressionOffset;
    int8_t thirdOffset;
    int16_t detune;  // cents
    uint8_t sourceRange;
};

inline constexpr int32_t kDelayEchoes = 96;

struct DelayEcho {
    uint64_t due;  // ticks of the source stream
    uint32_t type;
    uint32_t data;
};

// The stream is one line of deltas: an echo waits in the queue until the
// source's records have carried the stream's time up to it.
struct DelayVoice {
    DelayRecord record;
    uint8_t outputChannel;  // 16 + the instance argument
    uint8_t sourceBank;
    uint8_t sourceProgram;
    MidiEncoder* parent;
    uint64_t clock;    // the source's time, ticks
    uint64_t written;  // the time the stream has reached
    DelayEcho echoes[kDelayEchoes];
    int32_t echoCount;
};

// The output channel runs with a bend range of 24 semitones.
int32_t Delay_Bend(int32_t bend, int32_t sourceRange, int32_t detune);
int32_t Delay_Volume(int32_t volume, int32_t factor);
int32_t Delay_Offset(int32_t value, int32_t offset);

void Delay_Open(DelayVoice& voice, int32_t argument, MidiEncoder* parent);
// Copies the record and writes the output channel's settings at once.
int32_t Delay_Set(DelayVoice& voice, const DelayRecord& record);
// The filter on the parent's event records, before each is written: echoes
// that fall due within the record's delta go first and the record keeps
// its own time (its delta is what is left); the events of the source
// channel are queued for the output channel after the delay. An echo the
// full queue has no room for is dropped.
void Delay_Filter(DelayVoice& voice, MidiEventRecord& record);
// Writes every queued echo at its time: nothing follows that would carry
// the stream there.
void Delay_Flush(DelayVoice& voice);

inline constexpr int32_t kRtGroups = 4;
inline constexpr int32_t kRtSlots = 19;

struct RtPortWrite {
    uint32_t length;
    uint8_t bytes[4];
};

struct RtPort {
    RtPortWrite pending[kRtGroups][kRtSlots];
    bool doubled;  // devices of class 0xC2 take every pair twice
};

// Writes bytes to the device's immediate port; false when it refuses them.
using RtPortWriter = bool (*)(const uint8_t* bytes, uint32_t length, void* user);

void RtPort_WriteA(RtPort& port, int32_t group, uint8_t value);
void RtPort_WriteB(RtPort& port, int32_t group, uint8_t value);
// Sends what is pending in order; false when the port refused (retry later).
bool RtPort_Flush(RtPort& port, RtPortWriter write, void* user);

struct KindDescriptor;
// Kind 15: a delay voice under a MIDI handler. Message 4096 (a
// `DelayRecord`) sets the record and answers the output channel; the
// voice watches the handler's records through its filter.
const KindDescriptor* DelayKind_Descriptor();
struct ComponentInstance;
// The stream has ended: the voice writes the echoes still queued (nothing
// for another kind).
void DelayKind_Flush(ComponentInstance* delay);
DelayVoice* DelayKind_Voice(ComponentInstance* delay);
