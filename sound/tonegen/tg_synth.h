// tonegen: a 64-voice sample player over the built-in banks, three parts of
// 16 channels, and the user area that instrument, sample and DLS data fill.
#pragma once

#include <cstdint>

#include "sound/tonegen/tg_bank.h"

namespace tg {

inline constexpr int32_t kRefused = int32_t(0x80000000u);
inline constexpr int kParts = 3;
inline constexpr int kChannels = 16;
inline constexpr int kVoices = 64;
inline constexpr int kBuses = 10;
inline constexpr int kUserTones = 64;
inline constexpr int kDlsEntries = 16;
inline constexpr int kUserRecordBytes = 512;
inline constexpr int kUserHeaderBytes = 160;
inline constexpr int kUserSampleBytes = 8192;
inline constexpr uint8_t kNoInstrument = 255;
inline constexpr int kFirstUserInstrument = 228;

struct Channel {
    int16_t bend;
    uint16_t bendRange;
    int16_t fine;
    int8_t coarse;
    uint8_t bankMsb, bankLsb, drum, program, volume, modulation;
    int8_t pan;
    uint8_t hold, expression, pressure, bus;
};

struct Part {
    bool open;
    int8_t keyShift;
    uint8_t partVolume;
    int8_t panOffset;
    uint8_t masterVolume;
    int8_t masterPan;
    int8_t balance;
    int8_t masterCoarse;
    int16_t masterFine;
    uint8_t map[256], pending[256];
    bool pendingSet;
};

// Envelope: value moves towards target at rate (of 32768) per block; when
// the stage timer runs out the next target and rate take over.
struct Envelope {
    int32_t value, target, rate, timer, next, nextRate;
};

struct Layer {
    bool on;
    const int8_t* data;
    uint32_t loopStart, loopEnd;  // 20.12
    uint32_t position, baseStep, step;
    int64_t notePitch;  // key and fine tuning of the region, 1/65536 semitones
    double rateFactor;  // sample rate over output rate
    uint8_t filterType;
    int32_t cutoff, cutoffMin, cutoffMax, damping, low, band;
    Envelope amp, filter, pitch;
    int32_t releaseRate, filterRelease[2], pitchRelease[2];
    uint32_t lfoPhase, lfoRate;
    int32_t lfoDelay, lfoPitchBase, lfoPitch, lfoAmp[2], lfoFilter[2];
    int32_t gainLeft, gainRight, shownLeft, shownRight;
    int32_t fade;
};

// Voice flags.
inline constexpr uint8_t kSounding = 1;
inline constexpr uint8_t kReleasedWhileHeld = 2;
inline constexpr uint8_t kReleased = 4;
inline constexpr uint8_t kHeld = 8;
inline constexpr uint8_t kAttack = 16;
inline constexpr uint8_t kRendered = 32;

struct Voice {
    int32_t level;
    uint8_t flags;
    uint8_t part, channel, key, velocity;
    bool drum;
    uint8_t current;  // the layer in use
    uint8_t bus, busMode;
    const uint8_t* region;
    Layer layers[2];
};

struct UserTone {
    uint8_t bank, program, key;  // key 255: any key
};

struct DlsEntry {
    uint8_t bankMsb, bankLsb, program, keyLow, keyHigh, record;
};

struct UserArea {
    uint8_t records[kUserRecordBytes];
    bool usable[kUserRecordBytes / kRegionBytes];
    uint8_t headers[kUserHeaderBytes];
    int8_t samples[kUserSampleBytes];
    UserTone tones[kUserTones];
    int toneCount;
    DlsEntry dls[kParts][kDlsEntries];
    int dlsCount[kParts];
};

struct Instance {
    Voice voices[kVoices];
    Channel channels[kParts * kChannels];
    Part parts[kParts];
    int32_t outputRate;
    const Rates* rates;
    uint8_t volume1, volume2;
    int8_t globalPan;
    uint8_t busModes[kBuses];
    int bank;
    UserArea user;
    alignas(8) uint8_t dlsWork[4096];
};

// The module-wide drum-kit map of channels 0..15.
struct DrumKit {
    uint8_t bank, lsb, program, key;
};
DrumKit* DrumKitMap();
void ResetDrumKitMap();

Instance* CreateInstance();
void ResetPart(Instance& in, int part);
Channel& ChannelOf(Instance& in, int part, int channel);
void SetChannelDefaults(Channel& c, int channel);
int32_t InstrumentNumber(int bankMsb, int program, int key);

void NoteOn(Instance& in, int part, int channel, int key, int velocity);
void NoteOff(Instance& in, int part, int channel, int key);
void Program(Instance& in, int part, int channel, int msb, int lsb, int program);
void SetHold(Instance& in, int part, int channel, int value);
void SoundOff(Instance& in, int part, int channel);
void NotesOff(Instance& in, int part, int channel);
void ResetControllers(Instance& in, int part, int channel);
// After a change of volume, pan, expression or a global gain.
void UpdateGains(Instance& in, int part, int channel);
void UpdateAllGains(Instance& in);
void UpdatePitch(Instance& in, int part, int channel);
void UpdateModulation(Instance& in, int part, int channel);
void SetOutputRate(Instance& in, int32_t rate);
void CutPart(Instance& in, int part);
void Render(Instance& in, int32_t* const* buffers);

// The user area (instrument-assignment messages, sound-data transfers).
int32_t AssignInstruments(Instance& in, int form, const uint8_t* bytes, int32_t length);
int32_t TransferSoundData(Instance& in, int part, uint32_t command, const uint8_t* bytes, int32_t length);
int32_t WriteUserHeaders(Instance& in, int32_t offset, const uint8_t* bytes, int32_t length);
void ResetMaps(Instance& in, int part);
void AddDlsEntry(Instance& in, int part, const DlsEntry& entry);
bool InUserTones(const Instance& in, int bank, int program, int key);
void LoadDrumMap(const uint8_t* table, int32_t count, const int32_t* channels);

}  // namespace tg
