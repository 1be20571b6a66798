// Sample-sound manager: the samples a melody registers, their chains of
// continuations and the sample-channel levels, sent to the stream player
// as its messages.
#pragma once

#include <cstdint>

inline constexpr int32_t kSampleEntries = 64;

enum : int32_t {
    kStreamStart = 1280,
    kStreamContinue = 1281,
    kStreamStop = 1282,
    kStreamRelease = 1283,
    kStreamLevels = 1284,
};

enum : uint8_t { kSampleValid = 1, kSampleStereo = 2 };

struct SampleDescription {
    const uint8_t* data;
    const uint8_t* right;  // the right half of a stereo sample
    uint32_t value;        // length in bytes or start position
    uint8_t options;
    bool chain;
    uint8_t bits;     // 2 or 4
    uint8_t rateKhz;  // 8, 16 or 32
    uint32_t bytes;
};

struct SampleStartRecord {
    const uint8_t* identity;
    uint8_t velocity;
    uint8_t bits;
    uint8_t rateKhz;
    uint32_t bytes;
    uint32_t durationUs;
    uint8_t options;
    const uint8_t* left;
    const uint8_t* right;
    bool chain;
    int32_t start;  // -1 from the beginning
    int32_t channel;
};

struct SampleStopRecord {
    const uint8_t* identity;  // null: every sample
    int32_t channel;          // 255: every channel
};

struct SampleLevelRecord {
    int32_t operation;  // 0 channel volume, 1 channel balance, 2 master volume, 3 master balance, 4 all
    int32_t channel;
    int32_t value;
};

// Operation 4: every channel's volume and balance and the master levels.
struct SampleAllLevelsRecord {
    int32_t operation;
    int32_t channel;
    int32_t channelVolume;
    int32_t channelBalance;
    int32_t masterVolume;
    int32_t masterBalance;
};

struct SampleEntry {
    SampleDescription description;
    const uint8_t* key;      // the data it is registered under
    int32_t continuation;    // the next entry, -1 none
    bool used;
};

using SampleSink = void (*)(void* user, int32_t message, const void* payload);

struct SampleManager {
    int32_t state;
    SampleEntry entries[kSampleEntries];
    uint8_t masterVolume;
    uint8_t masterBalance;
    uint8_t channelVolume[16];
    uint8_t channelBalance[16];
    SampleSink sink;  // the stream player
    void* user;
};

void SampleMgr_Init(SampleManager& manager, SampleSink sink, void* user);
struct ComponentInstance;
// Opens a stream player (kind 4) under `parent` with `argument` and sets
// the manager up to talk to it; the stream player, or none (the manager
// untouched) when the open fails. The caller owns the manager's storage.
ComponentInstance* SampleMgr_Create(SampleManager& manager, ComponentInstance* parent, void* argument);
// 1 when the data is registered (again or now); 0 when no entry is free.
int32_t SampleMgr_Register(SampleManager& manager, const SampleDescription& description, const uint8_t* data);
int32_t SampleMgr_RegisterAndStart(SampleManager& manager, const SampleDescription& description, const uint8_t* data,
                                   int32_t channel);
int32_t SampleMgr_Play(SampleManager& manager, const uint8_t* data, int32_t start, int32_t channel, int32_t velocity);
int32_t SampleMgr_Continue(SampleManager& manager, const SampleDescription& description, const uint8_t* oldData,
                           const uint8_t* newData, int32_t channel);
void SampleMgr_Stop(SampleManager& manager, const uint8_t* data, int32_t channel);
void SampleMgr_StopAll(SampleManager& manager);
void SampleMgr_SetChannelVolume(SampleManager& manager, int32_t channel, int32_t value);
void SampleMgr_SetChannelBalance(SampleManager& manager, int32_t channel, int32_t value);
void SampleMgr_SetMasterVolume(SampleManager& manager, int32_t value);
void SampleMgr_SetMasterBalance(SampleManager& manager, int32_t value);
void SampleMgr_SetAll(SampleManager& manager, int32_t channelVolume, int32_t channelBalance, int32_t masterVolume,
                      int32_t masterBalance);
// Re-sends every level that differs from its default.
void SampleMgr_Restore(SampleManager& manager);

// A stream player's effective volume of a channel (7 bits).
int32_t SampleMgr_EffectiveVolume(int32_t channelVolume, int32_t percent, int32_t masterVolume);
// Feeds a stereo sample's two halves into a stream FIFO, byte by byte.
uint32_t Sample_Interleave(const uint8_t* left, const uint8_t* right, uint32_t bytesEach, uint8_t* out);
