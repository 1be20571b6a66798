// Output mixer routes and helpers.
#include "sound/tonelib5zq/output_mixer.h"

#include <algorithm>
#include <iterator>

#include <strings.h>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_graph.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/midi_encoding.h"
#include "sound/tonelib5zq/midi_handler.h"
#include "sound/tonelib5zq/port_smf_reader.h"

namespace {

constexpr uint32_t kRouteAddressBase = 86;
constexpr uint32_t kRouteDataBase = 87;
constexpr int32_t kMaxScrambled = 96;
constexpr uint8_t kSubRegisterOrder[7] = {0, 1, 6, 7, 3, 4, 5};

void WriteOne(uint8_t output, const MixerRoute& route, uint8_t level, uint8_t pan, MixerRegisterWrite write, void* user)
{
    // Sub-registers 0 to 7 by number: e, f, -, h, l, m, g, o.
    uint8_t values[8] = {};
    const uint8_t t = route.type;
    if (t == 1 || t == 2) {
        values[0] = level;
        values[1] = pan;
    } else if (t >= 3 && t <= 10) {
        values[6] = uint8_t(t - 3);
        values[3] = level;
        values[4] = pan;
        values[7] = uint8_t(output | (t - 3) << 4);
    } else if (t >= 12 && t <= 18) {
        values[7] = uint8_t(output | (t - 12));
        values[5] = level;
    }
    for (uint8_t sub : kSubRegisterOrder) {
        write(user, 8 * output + kRouteAddressBase, sub);
        write(user, 8 * output + kRouteDataBase, values[sub]);
    }
}

}  // namespace

void Mixer_WriteRoute(uint8_t output, const MixerRoute& route, MixerRegisterWrite write, void* user)
{
    if (!write || output > 3)
        return;
    if (!route.stereo) {
        WriteOne(output, route, route.level, route.pan, write, user);
        return;
    }
    const uint8_t half = uint8_t(route.level >> 1);
    WriteOne(output, route, half, route.pan, write, user);
    // The fourth output has no neighbour to carry the other half.
    if (output < 3)
        WriteOne(uint8_t(output + 1), route, half, 0, write, user);
}

void Mixer_WriteMaster(const MixerRoute& route, MixerRegisterWrite write, void* user)
{
    MixerRoute mono = route;
    mono.stereo = false;
    Mixer_WriteRoute(0, mono, write, user);
    Mixer_WriteRoute(1, mono, write, user);
}

void Mixer_WriteChanged(MixerState& mixer, MixerRegisterWrite write, void* user)
{
    for (uint8_t output = 0; output < kMixerOutputs; ++output)
        if (mixer.outputs[output].changed) {
            Mixer_WriteRoute(output, mixer.outputs[output].route, write, user);
            mixer.outputs[output].changed = false;
        }
    if (mixer.master.changed) {
        Mixer_WriteMaster(mixer.master.route, write, user);
        mixer.master.changed = false;
    }
}

void Mixer_Start(MixerState& mixer, MixerRegisterWrite write, void* user)
{
    if (!write)
        return;
    write(user, 12, 32);
    write(user, 14, 255);
    write(user, 116, 15);
    mixer = MixerState{};
    for (auto& player : mixer.channels)
        for (MixerChannel& channel : player)
            channel = MixerChannel{true, 0, 127, true};
    // Every output starts silent, so whatever fed it before is cut off.
    for (MixerOutput& output : mixer.outputs)
        output.changed = true;
    mixer.master = MixerOutput{MixerRoute{1, 0, 0, false}, true};
    Mixer_WriteChanged(mixer, write, user);
}

uint8_t Mixer_LevelCommand(uint8_t type)
{
    if (type >= 3 && type <= 10)
        return uint8_t(type * 16 - 34);
    if (type >= 12 && type <= 18)
        return uint8_t(type * 16 + 70);
    return 3;
}

void Mixer_RouteChannels(MixerState& mixer, int32_t player, MidiEncoder& encoder)
{
    if (player < 0 || player >= kMixerPlayers)
        return;
    constexpr uint8_t kSubRoute = 15;
    for (int32_t c = 0; c < kMixerChannels; ++c) {
        MixerChannel& channel = mixer.channels[player][c];
        if (!channel.changed)
            continue;
        const uint8_t bank = c >= 16 ? 0x10 : 0x00;
        const uint8_t byte = uint8_t(bank | (c & 15));
        MidiEnc_SelectBank(encoder, bank);
        MidiEnc_Extension(encoder, byte, kSubRoute, 0);
        MidiEnc_Extension(encoder, byte, Mixer_LevelCommand(channel.type), channel.level);
        if (c >= 16)
            MidiEnc_SelectBank(encoder, 0x00);
        channel.changed = false;
    }
}

int32_t Mixer_Scale(int32_t level, int32_t outputMode)
{
    const int32_t divisor = outputMode == 0 ? 4 : outputMode == 2 ? 1 : 2;
    return (level * 322 >> 15) / divisor;
}

int32_t Mixer_Clamp16(int32_t value) { return value < -32768 ? -32768 : value > 32767 ? 32767 : value; }

uint16_t Mixer_ScrambleMask(int32_t key)
{
    if (key < 1 || key > 63)
        return 0;
    // Any table serves that both sides share: a multiplicative spread.
    return uint16_t(uint32_t(key) * 0x9E37u ^ 0x5A5Au);
}

void Mixer_MixScrambled(uint8_t* first, const uint8_t* second, int32_t count, uint8_t a, uint8_t b, int32_t key)
{
    if (!first || !second || count <= 0)
        return;
    if (count > kMaxScrambled)
        count = kMaxScrambled;
    const uint16_t mask = Mixer_ScrambleMask(key);
    for (int32_t i = 0; i < count; ++i) {
        const auto x = int16_t(uint16_t((first[2 * i] << 8 | first[2 * i + 1]) ^ mask));
        const auto y = int16_t(uint16_t((second[2 * i] << 8 | second[2 * i + 1]) ^ mask));
        const uint16_t mixed = uint16_t(uint16_t(Mixer_Clamp16((a * x + b * y) >> 8)) ^ mask);
        first[2 * i] = uint8_t(mixed >> 8);
        first[2 * i + 1] = uint8_t(mixed);
    }
}

namespace {

MixerState& MixerOf(void* data) { return *static_cast<MixerState*>(data); }

void ResetChannels(MixerChannel (&channels)[kMixerChannels])
{
    for (MixerChannel& channel : channels)
        channel = MixerChannel{true, 0, 127, true};
}

// Player codes 2 to 4 name a player by its handle byte.
bool IsPlayerCode(uint8_t code) { return code >= 2 && code <= 4; }

// The player of a handle byte is the player instance of that index; its
// MIDI handler takes the routes.
void RouteToDevice(MixerState& mixer, int32_t player)
{
    ComponentInstance* instance = Component_FindOpen(2, player);
    for (ComponentInstance* child = instance ? *Component_Children(instance) : nullptr; child;
         child = child->nextSibling)
        if (MidiHandlerData* handler = MidiHandler_Data(child)) {
            Mixer_RouteChannels(mixer, player, handler->encoder);
            return;
        }
}

int32_t RoutingHandler(void* data, int32_t index, void* payload)
{
    MixerState& mixer = MixerOf(data);
    if (!payload)
        return 0;
    if (index == 0) {
        const auto& record = *static_cast<const GraphRouteRecord*>(payload);
        if (!IsPlayerCode(record.sourceCode) || record.sourceHandle >= kMixerPlayers ||
            record.channel >= kMixerChannels)
            return 0;
        mixer.channels[record.sourceHandle][record.channel] = MixerChannel{true, record.targetCode, 127, true};
        mixer.active[record.sourceHandle] = true;
        RouteToDevice(mixer, record.sourceHandle);
        return 1;
    }
    if (index == 1) {
        const auto& removal = *static_cast<const GraphRouteRemoval*>(payload);
        if (!IsPlayerCode(removal.code) || removal.handle >= kMixerPlayers)
            return 0;
        ResetChannels(mixer.channels[removal.handle]);
        mixer.active[removal.handle] = false;
        return 1;
    }
    return 0;
}

void RoutingInitialise(void* data, ComponentInstance*)
{
    MixerState& mixer = MixerOf(data);
    mixer = MixerState{};
    for (auto& player : mixer.channels)
        ResetChannels(player);
}

constexpr int32_t kNoticeSwitchedOn = 16;

void EngineWrite(void*, uint32_t reg, uint8_t value) { EngineShim_Write(reg, value); }

void RoutingNotice(void* data, int32_t code, int32_t)
{
    if (code != kNoticeSwitchedOn)
        return;
    if (EffectRegisters* effect = EffectRegs_Instance())
        EffectRegs_Apply(*effect, EngineWrite, nullptr);
    Mixer_Start(MixerOf(data), EngineWrite, nullptr);
}

constexpr KindDescriptor kMixerDescriptor = {
    .kind = 19,
    .handler = RoutingHandler,
    .dataSize = sizeof(MixerState),
    .eventMap = "\x0B\x00  ",
    .initialise = RoutingInitialise,
    .notify = RoutingNotice,
};

}  // namespace

const KindDescriptor* Mixer_Descriptor() { return &kMixerDescriptor; }

const MixerState* Mixer_Routing()
{
    ComponentInstance* instance = Component_FindOpen(19, 0);
    return instance && instance->descriptor == &kMixerDescriptor ? &MixerOf(instance->data) : nullptr;
}

namespace {

constexpr uint32_t kEffectAddress = 114;
constexpr uint32_t kEffectData = 115;
constexpr uint8_t kResetValues[6] = {7, 3, 1, 7, 3, 1};
constexpr int32_t kImageBitLimit = 19;

void EffectWrite(MixerRegisterWrite write, void* user, uint8_t address, uint8_t value)
{
    write(user, kEffectAddress, address);
    write(user, kEffectData, value);
}

EffectRegisters& EffectOf(void* data) { return *static_cast<EffectRegisters*>(data); }

void EffectInitialise(void* data, ComponentInstance*)
{
    EffectRegisters& effect = EffectOf(data);
    effect = EffectRegisters{};
    std::copy(std::begin(kResetValues), std::end(kResetValues), effect.values);
    EffectRegs_Compute(effect);
}

void EffectSetHandle(uint16_t, void* data) { EffectInitialise(data, nullptr); }

void EffectEngineWrite(void*, uint32_t reg, uint8_t value) { EngineShim_Write(reg, value); }

// Message 4864 applies (with an `EffectState`, that state first: refused
// when its images would not be valid), 4865 resets.
int32_t EffectMessage(void* data, int32_t index, void* payload)
{
    EffectRegisters& effect = EffectOf(data);
    switch (index) {
    case 0: {
        if (payload) {
            EffectRegisters next = effect;
            next.state = *static_cast<const EffectState*>(payload);
            EffectRegs_Compute(next);
            if (!EffectRegs_Valid(next))
                return 0;
            effect = next;
        }
        EffectRegs_Apply(effect, EffectEngineWrite, nullptr);
        return 1;
    }
    case 1: EffectRegs_Reset(effect, EffectEngineWrite, nullptr); return 1;
    default: return 0;
    }
}

constexpr KindDescriptor kEffectDescriptor = {
    .kind = 18,
    .handler = EffectMessage,
    .dataSize = sizeof(EffectRegisters),
    .eventMap = "\x0B\x00  ",
    .setHandle = EffectSetHandle,
    .initialise = EffectInitialise,
};

}  // namespace

void EffectRegs_Compute(EffectRegisters& effect)
{
    const EffectState& s = effect.state;
    effect.images[0] = uint32_t(s.enable ? 1 : 0) | uint32_t(s.mode & 0x0F) << 1 | uint32_t(s.maskA) << 8;
    effect.images[1] = uint32_t(s.flags) | uint32_t(s.maskB) << 8;
}

bool EffectRegs_Valid(const EffectRegisters& effect)
{
    return __builtin_popcount(effect.images[0]) < kImageBitLimit && __builtin_popcount(effect.images[1]) < kImageBitLimit;
}

void EffectRegs_Apply(const EffectRegisters& effect, MixerRegisterWrite write, void* user)
{
    if (!write)
        return;
    for (uint8_t i = 0; i < 2; ++i) {
        EffectWrite(write, user, uint8_t(2 * i), uint8_t(effect.images[i]));
        EffectWrite(write, user, uint8_t(2 * i + 1), uint8_t(effect.images[i] >> 8));
    }
}

void EffectRegs_Reset(EffectRegisters& effect, MixerRegisterWrite write, void* user)
{
    EffectInitialise(&effect, nullptr);
    if (!write)
        return;
    for (uint8_t a = 0; a <= 2; ++a)
        EffectWrite(write, user, a, 0);
    for (uint8_t a = 16; a <= 17; ++a)
        EffectWrite(write, user, a, 0);
    for (uint8_t a = 48; a <= 62; a += 2)
        EffectWrite(write, user, a, 0);
    for (uint8_t a = 64; a <= 78; a += 2)
        EffectWrite(write, user, a, 0);
    EffectWrite(write, user, 80, 0);
}

const KindDescriptor* EffectRegs_Descriptor() { return &kEffectDescriptor; }

EffectRegisters* EffectRegs_Instance()
{
    ComponentInstance* instance = Component_FindOpen(18, 0);
    return instance && instance->descriptor == &kEffectDescriptor ? &EffectOf(instance->data) : nullptr;
}

namespace {

struct NamedReader {
    void (*reader)(const char* mode, const uint8_t* data, uint32_t length, SmfTextScan& out);
    const char* name;
};
constexpr NamedReader kReaders[] = {{Smf_TextScan, "mid"}};

// The engine's built-in profiles: only the class byte of the default one
// is known.
constexpr DeviceProfileRecord kBuiltInProfiles[1] = {{0xC6, {}}};
constexpr uint8_t kDefaultClass = 0xC6;
int32_t defaultProfile = -1;

}  // namespace

int32_t Engine_ReadByName(const char* name, const uint8_t* data, uint32_t length, SmfTextScan& out)
{
    if (!name)
        return -1;
    for (const NamedReader& entry : kReaders)
        if (strcasecmp(entry.name, name) == 0) {
            // The reader knows itself by the table's spelling.
            entry.reader(entry.name, data, length, out);
            return 0;
        }
    return -1;
}

const DeviceProfileRecord* Engine_DefaultProfile(const DeviceProfileRecord* table, int32_t count)
{
    if (!table) {
        table = kBuiltInProfiles;
        count = int32_t(std::size(kBuiltInProfiles));
    }
    for (int32_t i = 0; i < count; ++i)
        if (table[i].deviceClass == kDefaultClass) {
            defaultProfile = i;
            return &table[i];
        }
    return nullptr;
}

int32_t Engine_DefaultProfileIndex() { return defaultProfile; }
