// The audio module's entry block and the records its callers hand it: what
// the melody engine of the sound-library plug-in calls to play the sampled
// parts of a melody.
#pragma once

#include <cstdint>

extern "C" {

using ZAudioObject = void*;

// Argument of control and port control.
struct ZAudioControl {
    int32_t kind;
    int32_t value;
};

// Compressed data appended to a slot.
struct ZAudioData {
    const uint8_t* data;
    int32_t length;  // bytes
    int32_t rate;
    int16_t bits;
    int16_t channels;
    int32_t type;  // one of the codec types below
    uint8_t flag;  // 1 for stereo data
    uint8_t bus;   // 255: the channel's bus
};

inline constexpr int32_t kZAudioToneAdpcm = 0x8000;
inline constexpr int32_t kZAudioMelodyAdpcm = 0x8001;
inline constexpr int32_t kZAudioOndec2 = 0x8002;
inline constexpr int32_t kZAudioImaAdpcm = 0x8003;
inline constexpr uint8_t kZAudioChannelBus = 255;

// The block: the size word, then the 17 functions in their order. The size
// word keeps the module's own value; the pointers are of this machine's
// width.
struct zaudio_api {
    uint32_t size;  // 72
    int32_t (*create)(ZAudioObject* out);
    int32_t (*free)(ZAudioObject object);
    int32_t (*render)(ZAudioObject object, int32_t* const* buses);
    int32_t (*control)(ZAudioObject object, const ZAudioControl* record);
    int32_t (*openPort)(ZAudioObject object, int32_t port);
    int32_t (*closePort)(ZAudioObject object, int32_t port);
    int32_t (*portControl)(ZAudioObject object, int32_t port, const ZAudioControl* record);
    int32_t (*appendData)(ZAudioObject object, int32_t port, int32_t slot, int32_t ignored, const ZAudioData* data);
    int32_t (*freeSlot)(ZAudioObject object, int32_t port, int32_t slot);
    int32_t (*portState)(ZAudioObject object, int32_t port);
    int32_t (*stopChannel)(ZAudioObject object, int32_t port, int32_t channel);
    int32_t (*startVoice)(ZAudioObject object, int32_t port, int32_t channel, int32_t slot, int32_t velocity,
                          int32_t duration);
    int32_t (*stopVoice)(ZAudioObject object, int32_t port, int32_t channel, int32_t slot);
    int32_t (*channelVolume)(ZAudioObject object, int32_t port, int32_t channel, int32_t value);
    int32_t (*channelPan)(ZAudioObject object, int32_t port, int32_t channel, int32_t value);
    int32_t (*portVolume)(ZAudioObject object, int32_t port, int32_t value);
    int32_t (*portPan)(ZAudioObject object, int32_t port, int32_t value);
};

inline constexpr uint32_t kZAudioApiSize = 72;
static_assert((kZAudioApiSize - 4) / 4 == 17);
static_assert(sizeof(zaudio_api) == sizeof(void*) * 18, "17 functions after the size word");

using ZAudioEntryProc = const zaudio_api* (*)();

// The outside codec library's one function: decodes `length` bytes into
// 16-bit samples and returns the bytes written, 0 or less on failure.
using Ondec2Proc = int32_t (*)(const uint8_t* data, int32_t length, int16_t* out, int32_t outBytes, int32_t channels);
}

// A table that takes every call and plays nothing, for callers that need
// an audio side where no module is bound.
inline zaudio_api SilentZAudio()
{
    zaudio_api t{};
    t.size = kZAudioApiSize;
    t.create = [](ZAudioObject* out) { return *out = nullptr, 0; };
    t.free = [](ZAudioObject) { return 0; };
    t.render = [](ZAudioObject, int32_t* const*) { return 0; };
    t.control = [](ZAudioObject, const ZAudioControl*) { return 0; };
    t.openPort = [](ZAudioObject, int32_t) { return 0; };
    t.closePort = [](ZAudioObject, int32_t) { return 0; };
    t.portControl = [](ZAudioObject, int32_t, const ZAudioControl*) { return 0; };
    t.appendData = [](ZAudioObject, int32_t, int32_t, int32_t, const ZAudioData*) { return 0; };
    t.freeSlot = [](ZAudioObject, int32_t, int32_t) { return 0; };
    t.portState = [](ZAudioObject, int32_t) { return 0; };
    t.stopChannel = [](ZAudioObject, int32_t, int32_t) { return 0; };
    t.startVoice = [](ZAudioObject, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; };
    t.stopVoice = [](ZAudioObject, int32_t, int32_t, int32_t) { return 0; };
    t.channelVolume = [](ZAudioObject, int32_t, int32_t, int32_t) { return 0; };
    t.channelPan = [](ZAudioObject, int32_t, int32_t, int32_t) { return 0; };
    t.portVolume = [](ZAudioObject, int32_t, int32_t) { return 0; };
    t.portPan = [](ZAudioObject, int32_t, int32_t) { return 0; };
    return t;
}
