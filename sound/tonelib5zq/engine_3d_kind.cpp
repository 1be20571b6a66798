// The 3D kind: one instance per placed sound or listener stage, each
// holding a 3D slot of the device for as long as it is open.
#include <cmath>
#include <cstring>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_3d.h"
#include "sound/tonelib5zq/engine_graph.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/output_mixer.h"
#include "sound/tonelib5zq/zap_register.h"

namespace {

constexpr int32_t kSourceNode = 1;
constexpr int32_t kListenerStage = 2;
// The listener takes the one slot of type 1; sources the others.
constexpr int32_t kSourceSlotType = 0;
constexpr int32_t kListenerSlotType = 1;
constexpr int32_t kPlayerSetPending = 17;
// The player's barrier over its children's event 8, through method slot 24.
constexpr int32_t kPlayerFanOut = 10;
constexpr uint8_t kEventFannedOut = 8;
constexpr uint8_t kTargetIsInstance = 1;
constexpr int32_t kPolarMode = 0;

constexpr int32_t kBusyPolls = 5000;
constexpr int32_t kWriteAttempts = 5;
constexpr uint8_t kStatusBusy = 0x03;
constexpr uint8_t kStatusAcknowledge = 0x30;
constexpr uint32_t kRevisionRegister = 255;

// The unit sits in the alternate bank's registers 176 to 199 and 216, clear
// of its timers (160 to 175, 200 to 215). Every class places its slots the
// same way; the oldest two have no near-field hold and give close sources
// the boost of the first distance table.
constexpr ThreeDRegisterMap kRegisterMaps[kThreeDClasses] = {
    {176, 3, 216, false}, {176, 3, 216, false}, {176, 3, 216, true},
    {176, 3, 216, true},  {176, 3, 216, true},  {176, 3, 216, true},
};

constexpr ThreeDNameBlock kNameBlock = {"D3DA", {"ZSYN:GMLite", "ZSYN:SP-MIDI", "ZSYN:SMF", "ZSYN:"}};

ThreeDHandler& Of(void* data) { return *static_cast<ThreeDHandler*>(data); }

int16_t Clamp16(int32_t v) { return int16_t(Mixer_Clamp16(v)); }

void Derive(ThreeDRecord& r) { r.polar = ThreeD_ToPolar(r.x, r.y, r.z); }

// A polar position becomes the vector the device is placed by.
void SetRecord(ThreeDRecord& r, const ThreeDPosition& p)
{
    if (p.mode == kPolarMode) {
        const int32_t distance = uint16_t(p.at[0]);
        const int32_t azimuth = p.at[1];
        const int32_t elevation = p.at[2];
        int32_t flat = ThreeD_SineScale(distance, 90 - elevation);
        flat = flat < 0 ? -flat : flat;
        r.x = Clamp16(ThreeD_SineScale(flat, azimuth));
        r.y = Clamp16(-ThreeD_SineScale(distance, elevation));
        r.z = Clamp16(ThreeD_SineScale(flat, 90 - azimuth));
    } else {
        r.x = p.at[0];
        r.y = p.at[1];
        r.z = p.at[2];
    }
    Derive(r);
}

// Where the source sits as the listener hears it.
void Place(ThreeDHandler& h)
{
    h.polar = ThreeD_ToPolar(Clamp16(int32_t(h.source.x) - h.listener.x), Clamp16(int32_t(h.source.y) - h.listener.y),
                             Clamp16(int32_t(h.source.z) - h.listener.z));
    h.distanceGain =
        ThreeD_DistanceGain(h.polar.distance, ThreeD_GainByte(h.gain), ThreeD_RegisterMap(h.deviceClass).nearField);
}

uint8_t Read(uint32_t reg)
{
    uint8_t value = 0;
    EngineShim_Read(reg, &value);
    return value;
}

// One slot's blocks into the alternate bank. The unit acknowledges a block
// by moving its status bits 4-5; a block it did not take goes again. A busy
// bit that never clears is not waited on past the poll limit.
void WriteUnit(ThreeDHandler& h, int32_t slot, uint8_t address, const uint8_t* level, const uint8_t* direction)
{
    const ThreeDRegisterMap& map = ThreeD_RegisterMap(h.deviceClass);
    const uint32_t at = map.first + uint32_t(map.stride * slot);
    h.busy = true;
    zap_SelectBank(1);
    for (int32_t attempt = 0; attempt < kWriteAttempts; ++attempt) {
        const uint8_t before = Read(map.status) & kStatusAcknowledge;
        EngineShim_Write(at, address);
        EngineShim_WritePort(at + 1, level, kThreeDLevelBlock);
        EngineShim_WritePort(at + 2, direction, kThreeDDirectionBlock);
        for (int32_t poll = 0; poll < kBusyPolls && (Read(map.status) & kStatusBusy); ++poll) {
        }
        if ((Read(map.status) & kStatusAcknowledge) != before)
            break;
    }
    zap_SelectBank(0);
    h.busy = false;
}

void Program(ThreeDHandler& h)
{
    if (h.slot < 0)
        return;
    const uint8_t level[kThreeDLevelBlock] = {uint8_t(h.distanceGain), uint8_t(ThreeD_GainByte(h.gain))};
    const uint8_t direction[kThreeDDirectionBlock] = {uint8_t(uint16_t(h.polar.azimuth) >> 8), uint8_t(h.polar.azimuth),
                                                      uint8_t(int8_t(h.polar.elevation))};
    WriteUnit(h, h.slot, kThreeDUnitPlaced, level, direction);
}

void Update(ThreeDHandler& h)
{
    Place(h);
    Program(h);
}

// The player's fan-out has reached its children; this source's operation
// is done.
void FannedOut(void* target, intptr_t) { Graph_OperationDone(static_cast<ComponentInstance*>(target)); }

// A source's operation runs as one of its player's barrier operations, so
// that every child of the player has had it when the player reports it.
int32_t FanOut(ThreeDHandler& h)
{
    h.pending = true;
    Send_PlayerOperation(h.player, kPlayerSetPending, nullptr, nullptr);
    SubscriptionPayload done{h.own, 0, 0, kEventFannedOut, kTargetIsInstance, FannedOut};
    return Send_PlayerOperation(h.player, kPlayerFanOut, h.operation, &done);
}

// What a player's fan-out calls on each 3D child.
int32_t RunOperation(void* data, void*)
{
    ThreeDHandler& h = Of(data);
    Program(h);
    h.pending = false;
    Component_Fire(h.own, kEventFannedOut, -2);
    return 1;
}

int32_t Handler(void* data, int32_t index, void* payload)
{
    ThreeDHandler& h = Of(data);
    switch (index) {
    case k3DStart:
        if (!payload)
            return 0;
        std::memcpy(h.operation, payload, sizeof h.operation);
        if (h.node == kListenerStage || !h.player) {
            Program(h);
            Graph_OperationDone(h.own);
            return 1;
        }
        return FanOut(h);
    case k3DSetGain:
        if (!payload)
            return 0;
        h.gain = *static_cast<int32_t*>(payload);
        Update(h);
        return 1;
    case k3DSetSource:
    case k3DSetListener: {
        if (!payload)
            return 0;
        const auto& position = *static_cast<const ThreeDPosition*>(payload);
        if (position.durationMs < 0)
            return 0;
        if (index == k3DSetSource && position.durationMs > 0) {
            h.queued = {true, {}, position.durationMs};
            SetRecord(h.queued.to, position);
            return 1;
        }
        if (index == k3DSetSource)
            h.queued = ThreeDMovement{};
        SetRecord(index == k3DSetSource ? h.source : h.listener, position);
        Update(h);
        return 1;
    }
    case k3DQuery:
        if (!payload)
            return 0;
        *static_cast<ThreeDState*>(payload) = {h.polar,     h.gain,     h.slot,   h.pending,
                                               h.timeScale, h.channels, h.queued, h.moving};
        return 1;
    case k3DTimeScale: {
        const int32_t percent = payload ? *static_cast<const int32_t*>(payload) : 0;
        if (percent < kThreeDMinTimeScale || percent > kThreeDMaxTimeScale)
            return 0;
        // The new tick length over the old: what is under way keeps its
        // length in ticks.
        h.timeScale = percent;
        h.queued.durationMs = int32_t(int64_t(h.queued.durationMs) * percent / 100);
        h.moving.durationMs = int32_t(int64_t(h.moving.durationMs) * percent / 100);
        return 1;
    }
    case k3DCommit:
        // The unit is given the end point; the time the source takes to get
        // there stays with the source, as the emulated unit places at once.
        if (!h.queued.set)
            return 0;
        h.source = h.queued.to;
        h.moving = h.queued;
        h.queued = ThreeDMovement{};
        Update(h);
        return 1;
    case k3DChannel: {
        const auto* channel = static_cast<const ThreeDChannel*>(payload);
        if (!channel || channel->channel < 0 || channel->channel >= 64)
            return 0;
        const uint64_t bit = uint64_t(1) << channel->channel;
        h.channels = channel->attach ? h.channels | bit : h.channels & ~bit;
        return 1;
    }
    default: return 0;
    }
}

int32_t Busy(void* data) { return Of(data).busy ? 1 : 0; }

void Initialise(void* data, ComponentInstance* instance)
{
    Of(data) = ThreeDHandler{};
    Of(data).own = instance;
    Of(data).slot = -1;
}

int32_t Open(void* data, void* argument)
{
    ThreeDHandler& h = Of(data);
    ComponentInstance* own = h.own;
    h = ThreeDHandler{};
    h.own = own;
    h.slot = -1;
    h.player = own->parent;
    h.playerHandle = uint8_t(h.player ? Component_Handle(h.player) : 0);
    h.deviceClass = ThreeD_DeviceClass(Read(kRevisionRegister));
    h.gain = 100;
    h.timeScale = 100;
    h.node = argument && *static_cast<int32_t*>(argument) == kListenerStage ? kListenerStage : kSourceNode;
    h.slot = Resource_Take3DSlot(h.node == kListenerStage ? kListenerSlotType : kSourceSlotType, own);
    if (h.slot < 0)
        return 0;
    Place(h);
    return 1;
}

int32_t Close(void* data)
{
    ThreeDHandler& h = Of(data);
    Resource_Release3DSlot(h.slot);
    if (h.slot >= 0 && Resource_3DSlotsInUse() == 0) {
        const uint8_t silent[kThreeDDirectionBlock] = {};
        WriteUnit(h, h.slot, kThreeDUnitIdle, silent, silent);
    }
    h.slot = -1;
    return 1;
}

constexpr KindDescriptor kThreeDDescriptor = {
    .kind = 8,
    .name = kNameBlock.name,
    .handler = Handler,
    .dataSize = sizeof(ThreeDHandler),
    // Event 8 has a list of its own: firing it must not end the waits on 7.
    .eventMap = "\x04\x00\x07\x00\x0B\x01\x1B\x00\x08\x02  ",
    .initialise = Initialise,
    .open = Open,
    .close = Close,
    .methods = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, RunOperation},
    .busy = Busy,
};

}  // namespace

const KindDescriptor* ThreeD_Descriptor() { return &kThreeDDescriptor; }

void ThreeD_Reinitialise()
{
    for (int32_t i = 0; i < Component_InstanceCount(8); ++i)
        if (ComponentInstance* instance = Component_FindOpen(8, i))
            Program(Of(instance->data));
}

const ThreeDNameBlock& ThreeD_NameBlock() { return kNameBlock; }

int32_t ThreeD_DeviceClass(uint8_t revisionRegister)
{
    const int32_t revision = revisionRegister >> 4;
    return revision < kThreeDClasses - 1 ? revision : kThreeDClasses - 1;
}

const ThreeDRegisterMap& ThreeD_RegisterMap(int32_t deviceClass)
{
    return kRegisterMaps[deviceClass < 0 ? 0 : deviceClass >= kThreeDClasses ? kThreeDClasses - 1 : deviceClass];
}

int32_t ThreeD_SineScale(int32_t value, int32_t angle)
{
    // 14-bit sines of 0..90 degrees.
    static const auto table = [] {
        struct {
            int32_t at[91];
        } t{};
        for (int32_t i = 0; i <= 90; ++i)
            t.at[i] = int32_t(std::lround(16384.0 * std::sin(i * 3.14159265358979323846 / 180.0)));
        return t;
    }();
    angle %= 360;
    if (angle > 180)
        angle -= 360;
    if (angle < -180)
        angle += 360;
    if (angle > 90)
        angle = 180 - angle;
    if (angle < -90)
        angle = -180 - angle;
    const int32_t sine = angle < 0 ? -table.at[-angle] : table.at[angle];
    return int32_t(int64_t(value) * sine >> 14);
}
