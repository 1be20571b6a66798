// Melody engine: the stream player (kind 4), which keeps a player's sample
// requests and their levels, and the stream handler (kind 5), which plays
// one sample through a stream channel of the tone generator.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/sample_manager.h"

inline constexpr int32_t kStreamRequests = 80;

struct StreamRequest {
    SampleStartRecord record;
    int32_t continuation;  // the request that follows, -1 none
    ComponentInstance* handler;
    bool chainExpected;
    bool inUse;
};

inline constexpr int32_t kStreamScheduled = 32;

// An operation of the stream player's child scheduler: a message decoded
// ahead of the device, run when the device plays its call-back.
struct StreamOperation {
    int32_t index;  // the message's handler index
    alignas(8) uint8_t payload[64];
    uint8_t callBack;
    uint32_t order;
    bool inUse;
};

struct StreamPlayerData {
    ComponentInstance* own;
    ComponentInstance* children;
    StreamRequest requests[kStreamRequests];
    uint8_t channelVolume[16];
    uint8_t channelBalance[16];
    uint8_t masterVolume;
    uint8_t masterBalance;
    int32_t percent;
    StreamOperation scheduled[kStreamScheduled];
    uint8_t nextCallBack;
    uint32_t nextOrder;
    bool paused;
};

// Message 1538.
struct StreamLevels {
    int32_t volume;
    int32_t master;
    int32_t balance;
    int32_t third;
};

struct StreamHandlerData {
    ComponentInstance* own;
    const uint8_t* identity;
    const uint8_t* left;
    const uint8_t* right;
    uint32_t length;  // bytes of each half
    uint32_t sent;
    int32_t durationMs;  // -1: until the data is used up
    uint32_t startTime;  // tenths of milliseconds
    bool stereo;
    int32_t channel;
    uint8_t bits;
    uint8_t rateKhz;
    StreamLevels levels;
    bool muted;
    uint8_t options;
    bool continuation;
    bool ended;
    bool playing;
    bool paused;
    uint32_t pausedAt;  // tenths of milliseconds
    int32_t slot;  // the emulation's stream channel
};

const KindDescriptor* StreamPlayer_Descriptor();
const KindDescriptor* StreamHandler_Descriptor();
StreamPlayerData* StreamPlayer_Data(ComponentInstance* player);
// Feeds every sounding sample of the player and ends those played out.
void StreamPlayer_Service(ComponentInstance* player);
// The MIDI handler beside it starts or drops its stream: what was
// scheduled on that stream's call-backs will not be played.
void StreamPlayer_Prepare(ComponentInstance* player);
// The operations waiting for their call-backs (0 for another kind).
int32_t StreamPlayer_Scheduled(ComponentInstance* player);
