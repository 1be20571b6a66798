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

struct MidiEncoder;
// The player's changed channel records go to its MIDI handler's stream:
// extension sub-command 15 (value 0), then the channel's level by its
// route type (3-10: type x 16 - 34; 12-18: type x 16 + 70; others 3);
// channels 16-19 in the second bank, the first bank again after them.
void Mixer_RouteChannels(MixerState& mixer, int32_t player, MidiEncoder& encoder);
uint8_t Mixer_LevelCommand(uint8_t type);

struct KindDescriptor;
// Kind 19, the routing service: the graph's routing records become the
// channel records of the player they name, sent at once to that player's
// MIDI handler. When the device switches on the
// mixer starts: the effect registers applied, then `Mixer_Start` through
// the engine's register service.
const KindDescriptor* Mixer_Descriptor();
const MixerState* Mixer_Routing();

// Kind 18, the device's effect registers: a state whose two register
// images go to the device's indirect pair (114 address, 115 data).
struct EffectState {
    bool enable;
    uint8_t mode;  // bits 0-3
    uint8_t maskA;
    uint8_t maskB;
    uint8_t flags;
};

struct EffectRegisters {
    uint8_t values[6];  // 7, 3, 1, 7, 3, 1 after a reset
    EffectState state;
    uint32_t images[2];
};

// The images follow the state: image 0 the enable bit, the mode and mask A;
// image 1 the flags and mask B.
void EffectRegs_Compute(EffectRegisters& effect);
// Both images' bit counts are below 19.
bool EffectRegs_Valid(const EffectRegisters& effect);
// Four address/data pairs: each image's low and high byte.
void EffectRegs_Apply(const EffectRegisters& effect, MixerRegisterWrite write, void* user);
// The small values to their reset values and every effect address the
// device has (0-2, 16-17, the even ones of 48-62 and 64-78, and 80) to
// its neutral 0.
void EffectRegs_Reset(EffectRegisters& effect, MixerRegisterWrite write, void* user);
const KindDescriptor* EffectRegs_Descriptor();
// The engine's instance, or none.
EffectRegisters* EffectRegs_Instance();

// The readers by name (case-blind; "mid", the standard MIDI text reader);
// -1 when no reader has the name, else 0 with `out` filled.
struct SmfTextScan;
int32_t Engine_ReadByName(const char* name, const uint8_t* data, uint32_t length, SmfTextScan& out);

// A device profile record of the engine's table: its first byte is the
// device class.
struct DeviceProfileRecord {
    uint8_t deviceClass;
    uint8_t rest[103];
};
static_assert(sizeof(DeviceProfileRecord) == 104);
// The first record of class 0xC6 of `table` (the built-in table when
// none), its index kept as the default; none when no record has the class.
const DeviceProfileRecord* Engine_DefaultProfile(const DeviceProfileRecord* table = nullptr, int32_t count = 0);
int32_t Engine_DefaultProfileIndex();
