// The output mixer's register work: which source feeds each stream output
// and the master outputs, and the small routines beside it.
#pragma once

#include <cstdint>

using MixerRegisterWrite = void (*)(void* user, uint32_t reg, uint8_t value);

struct MixerRoute {
    uint8_t type;  // 1, 2: direct; 3-10: a sequencer; 12-18: a stream
    uint8_t level;
    uint8_t pan;
    bool stereo;
};

// Writes output `output`'s seven sub-registers through its indirect pair;
// a stereo route writes the next output too.
void Mixer_WriteRoute(uint8_t output, const MixerRoute& route, MixerRegisterWrite write, void* user);
// The master route feeds outputs 0 and 1 alike.
void Mixer_WriteMaster(const MixerRoute& route, MixerRegisterWrite write, void* user);
int32_t Mixer_Scale(int32_t level, int32_t outputMode);

inline constexpr int32_t kMixerPlayers = 4;
inline constexpr int32_t kMixerChannels = 20;
inline constexpr int32_t kMixerOutputs = 4;

struct MixerChannel {
    bool changed;
    uint8_t type;
    uint8_t level;
    bool flag;
};

struct MixerOutput {
    MixerRoute route;
    bool changed;
};

struct MixerState {
    MixerChannel channels[kMixerPlayers][kMixerChannels];
    MixerOutput outputs[kMixerOutputs];
    MixerOutput master;
    bool active[kMixerPlayers];
};

// Sets the device's mixer up, resets every route and writes them.
void Mixer_Start(MixerState& mixer, MixerRegisterWrite write, void* user);
// Writes the routes marked changed and clears their marks.
void Mixer_WriteChanged(MixerState& mixer, MixerRegisterWrite write, void* user);

int32_t Mixer_Clamp16(int32_t value);
// Mixes two blocks of big-endian samples held scrambled by mask `key`
// (1-63; others leave the data as it stands): (a x first + b x second) >> 8.
void Mixer_MixScrambled(uint8_t* first, const uint8_t* second, int32_t count, uint8_t a, uint8_t b, int32_t key);
uint16_t Mixer_ScrambleMask(int32_t key);

struct KindDescriptor;
// Kind 19, the routing service: the graph's routing records become the
// channel records of the player they name.
const KindDescriptor* Mixer_Descriptor();
const MixerState* Mixer_Routing();
