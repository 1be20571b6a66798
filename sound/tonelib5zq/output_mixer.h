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

int32_t Mixer_Clamp16(int32_t value);
// Mixes two blocks of big-endian samples held scrambled by mask `key`
// (1-63; others leave the data as it stands): (a x first + b x second) >> 8.
void Mixer_MixScrambled(uint8_t* first, const uint8_t* second, int32_t count, uint8_t a, uint8_t b, int32_t key);
uint16_t Mixer_ScrambleMask(int32_t key);
