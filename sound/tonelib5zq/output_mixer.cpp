// Output mixer routes and helpers.
#include "sound/tonelib5zq/output_mixer.h"

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_graph.h"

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

constexpr KindDescriptor kMixerDescriptor = {
    .kind = 19,
    .handler = RoutingHandler,
    .dataSize = sizeof(MixerState),
    .eventMap = "\x0B\x00  ",
    .initialise = RoutingInitialise,
};

}  // namespace

const KindDescriptor* Mixer_Descriptor() { return &kMixerDescriptor; }

const MixerState* Mixer_Routing()
{
    ComponentInstance* instance = Component_FindOpen(19, 0);
    return instance && instance->descriptor == &kMixerDescriptor ? &MixerOf(instance->data) : nullptr;
}
