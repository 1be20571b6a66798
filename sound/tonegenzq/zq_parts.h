// The later synthesizer's MIDI side: parts, their channels, the
// instrument-assignment table, key-follow velocity and the echo lines.
#pragma once

#include <cstdint>

#include "sound/tonegenzq/zq_voices.h"

namespace zq {

inline constexpr int kParts = 4;
inline constexpr int kMidiChannels = 16;
inline constexpr int kChannels = 20;  // 16-19: the echo channels
inline constexpr int kLines = 4;
inline constexpr int kEventNodes = 140;
inline constexpr int kBuses = 10;

struct Channel {
    uint8_t drum, bankMsb, bankLsb, program, volume;
    int8_t pan;
    uint8_t expression, modulation, pressure, hold;
    int16_t bend;
    uint16_t bendRange;
    int16_t fine;
    int8_t coarse;
    uint8_t bus;
    uint8_t keyFollow, keyFollowCentre;
    double keyFollowSlope;
    SynthChannelWave wave;  // no data: the channel plays its program
};

struct EventNode {
    int32_t remaining, initial;
    uint8_t kind;
    int32_t values[3];
    int16_t next;
};

struct EchoLine {
    int32_t source;  // -1 when off
    int32_t sourceBendRange;
    int32_t delay;
    uint8_t bankMsb, bankLsb, program;
    int32_t volumeScale, panOffset, modulationOffset, detune;
    int16_t head, tail;
};

struct PartRecord {
    uint8_t poolIndex, masterVolume;
    int8_t masterPan;
    int16_t masterFine;
    int8_t masterCoarse;
    Channel channels[kChannels];
    int32_t bendClamp;
    uint8_t partVolume, voiceVolume;
    uint8_t busModes[kBuses];
    uint8_t assignment[16][8];
    EchoLine lines[kLines];
    EventNode nodes[kEventNodes];
    int16_t freeNodes;
};

struct Instance {
    Pool* pool;
    bool open[kParts];
    PartRecord parts[kParts];
    uint8_t busModes[kBuses];
    uint8_t voiceVolume;
};

// Event kinds as the echo lines queue them.
enum EventKind : uint8_t {
    kNoteOn = 1, kNoteOff, kProgram, kVolume, kPan, kExpression, kPressure, kFineTune, kCoarseTune,
    kHold, kBend, kBendRange, kModulation, kSoundOff, kNotesOff, kResetControllers
};

Instance* CreateInstance();
void DestroyInstance(Instance* instance);
void OpenPart(Instance& instance, int32_t part, int32_t voiceLimit);
void ClosePart(Instance& instance, int32_t part);
void ResetPart(Instance& instance, int32_t part, int32_t value);
void SetVoiceVolume(Instance& instance, int32_t value);
void SetBusMode(Instance& instance, int32_t bus, int32_t mode);

// A channel call on MIDI channel c (0..15) of an open part; it is also
// queued on every echo line whose source is c.
void ChannelEvent(Instance& instance, int32_t part, int32_t c, uint8_t kind, int32_t a, int32_t b, int32_t d);

void MasterVolume(Instance& instance, int32_t part, int32_t value);
void MasterPan(Instance& instance, int32_t part, int32_t value);
void MasterCoarseTune(Instance& instance, int32_t part, int32_t value);
void MasterFineTune(Instance& instance, int32_t part, int32_t value);

// `SynthExtended` kind 3: the first byte selects the message; `group` is
// the channel group of messages 64 and 65.
void ExtendedMessage(Instance& instance, int32_t part, const uint8_t* bytes, int32_t length, int32_t group);

// Fires the echo-line events due, then renders every voice.
void RenderInstance(Instance& instance, int32_t* const* buffers);

// The gains the engine gets for a voice of channel c with velocity v.
void Gains(const PartRecord& part, int32_t c, int32_t key, int32_t velocity, int32_t* left, int32_t* right);
int32_t Pitch(const PartRecord& part, int32_t c);

}  // namespace zq
