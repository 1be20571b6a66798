// pcmpipe's audio object: 8 ports of 16 channels and 64 data slots, 16
// voices that play decoded slots, and the mix of those voices into buses.
#pragma once

#include <cstdint>

#include "sound/modules/zaudio_api.h"
#include "sound/pcmpipe/pp_codecs.h"

namespace pp {

inline constexpr int kPorts = 8;
inline constexpr int kChannels = 16;
inline constexpr int kSlots = 64;
inline constexpr int kVoices = 16;
inline constexpr int kCodecs = 4;
inline constexpr int kBuses = 10;  // the caller's bus buffers
inline constexpr int kBlockFrames = 128;

struct ChannelRecord {
    uint8_t volume, pan, bus;
};

struct Slot {
    uint8_t* data;
    int32_t length;
    int32_t rate;
    int16_t bits, channels;
    int32_t type;
    uint8_t flag, bus;
    int32_t decodedChannels;
    int32_t* decoded;
    int32_t decodedCount;  // samples, all channels
};

struct Port {
    bool open;
    ChannelRecord channels[kChannels];
    Slot slots[kSlots];
    uint8_t volume, pan;
};

struct Voice {
    bool active;
    uint8_t port, channel, slot, velocity;
    int32_t position, end;  // in samples
    int32_t channels;
    uint32_t age;
};

struct AudioObject {
    Port ports[kPorts];
    Voice voices[kVoices];
    uint8_t busWidths[16];
    const Codec* selected;
    CodecHandle selectedHandle;
    const Codec* codecs[kCodecs];
    CodecHandle handles[kCodecs];
    uint32_t counter;
    uint8_t masterVolume;
};

// Gain curves of a 7-bit value: v square law, p the quarter-cosine pan.
int32_t VolumeGain(int32_t i);
int32_t PanGain(int32_t i);
// The resampler's interpolation kernel at a distance of n / 512 samples.
int32_t Kernel(int32_t n);

// Resamples `frames` frames of `channels` channels at `rate` to 32000 Hz;
// `out` takes ResampledFrames(frames, rate) frames.
int32_t ResampledFrames(int32_t frames, int32_t rate);
void Resample(const int32_t* in, int32_t frames, int32_t channels, int32_t rate, int32_t* out);

void FreeSlot(AudioObject& a, int port, int slot);
int32_t StartVoice(AudioObject& a, int port, int channel, int slot, int velocity, int32_t duration);
void Render(AudioObject& a, int32_t* const* buses);

}  // namespace pp
