// The 3D kind: one instance per placed sound or listener stage, each
// holding a 3D slot of the device for as long as it is open.
#include <cmath>
#include <cstring>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_3d.h"
#include "sound/tonelib5zq/engine_graph.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/output_mixer.h"

namespace {

constexpr int32_t kSourceNode = 1;
constexpr int32_t kListenerStage = 2;
// The listener takes the one slot of type 1; sources the others.
constexpr int32_t kSourceSlotType = 0;
constexpr int32_t kListenerSlotType = 1;
constexpr int32_t kPlayerSetPending = 17;

ThreeDHandler& Of(void* data) { return *static_cast<ThreeDHandler*>(data); }

// Where the source sits as the listener hears it.
void Place(ThreeDHandler& h)
{
    const auto relative = [](int16_t s, int16_t l) { return int16_t(Mixer_Clamp16(int32_t(s) - l)); };
    h.polar = ThreeD_ToPolar(relative(h.source.x, h.listener.x), relative(h.source.y, h.listener.y),
                             relative(h.source.z, h.listener.z));
}

int32_t Handler(void* data, int32_t index, void* payload)
{
    ThreeDHandler& h = Of(data);
    switch (index) {
    case k3DStart:
        if (!payload)
            return 0;
        std::memcpy(h.operation, payload, sizeof h.operation);
        if (h.node == kListenerStage) {
            Graph_OperationDone(h.own);
            return 1;
        }
        // A source's operation completes with its player's fan-out.
        h.pending = true;
        {
            const int32_t result = Send_PlayerOperation(h.own->parent, kPlayerSetPending, nullptr, nullptr);
            Graph_OperationDone(h.own);
            return result;
        }
    case k3DSetGain:
        if (!payload)
            return 0;
        h.gain = *static_cast<int32_t*>(payload);
        return 1;
    case k3DSetSource:
    case k3DSetListener:
        if (!payload)
            return 0;
        std::memcpy(index == k3DSetSource ? &h.source : &h.listener, payload, sizeof(Vector3D));
        Place(h);
        return 1;
    case k3DQueryPolar:
        if (!payload)
            return 0;
        std::memcpy(payload, &h.polar, sizeof h.polar);
        return 1;
    case k3DQueryGain: return h.gain;
    case k3DQuerySlot: return h.slot;
    case k3DQueryPending: return h.pending ? 1 : 0;
    default: return 0;
    }
}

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
    h.gain = 100;
    h.node = argument && *static_cast<int32_t*>(argument) == kListenerStage ? kListenerStage : kSourceNode;
    h.slot = Resource_Take3DSlot(h.node == kListenerStage ? kListenerSlotType : kSourceSlotType, own);
    return h.slot < 0 ? 0 : 1;
}

int32_t Close(void* data)
{
    ThreeDHandler& h = Of(data);
    Resource_Release3DSlot(h.slot);
    h.slot = -1;
    return 1;
}

constexpr KindDescriptor kThreeDDescriptor = {
    .kind = 8,
    .name = "D3DA",
    .handler = Handler,
    .dataSize = sizeof(ThreeDHandler),
    .eventMap = "\x04\x00\x07\x00\x0B\x01\x1B\x00  ",
    .initialise = Initialise,
    .open = Open,
    .close = Close,
};

}  // namespace

const KindDescriptor* ThreeD_Descriptor() { return &kThreeDDescriptor; }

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
