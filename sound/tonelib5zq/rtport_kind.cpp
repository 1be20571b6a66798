// Melody engine: the real-time port. Its queue keeps the device's register
// writes in group order until the immediate port takes them.
#include "sound/tonelib5zq/rtport_kind.h"

#include <cstring>

#include "sound/tonelib5zq/engine_delay.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/zap_register.h"

namespace {

// A write finds the engine's open port, queues the value and flushes in the same call, so bytes
// leave at once when the device has room. A flush that can't finish keeps the rest queued and arms
// one timer, whose callback flushes again until the queue is empty and the event fires. Writer and
// timer share the component's single data block.
constexpr uint8_t kEventWritten = 21;
constexpr uint32_t kRetryMs = 4;
constexpr int8_t kDoublingChip = int8_t(0xC2);

struct RtPortKindData {
    ComponentInstance* own;
    RtPort port;
    // True while a Retry is scheduled, so that several writes to a blocked port arm one timer
    // between them.
    bool retrying;
};

RtPortKindData& Of(void* data) { return *static_cast<RtPortKindData*>(data); }

RtPortKindData* ThePort()
{
    ComponentInstance* instance = Component_FindOpen(16, 0);
    // The descriptor is compared before the cast, since the data is an RtPortKindData only for
    // this kind.
    return instance && instance->descriptor == RtPortKind_Descriptor() ? &Of(instance->data) : nullptr;
}

bool WriteImmediate(const uint8_t* bytes, uint32_t length, void*) { return zap_ImmediateWrite(bytes, length); }

void Flush(RtPortKindData& d);

void Retry(void* data, intptr_t)
{
    RtPortKindData& d = Of(data);
    // Cleared before the flush, or a flush that fails again could not arm the next timer.
    d.retrying = false;
    Flush(d);
}

void Flush(RtPortKindData& d)
{
    if (RtPort_Flush(d.port, WriteImmediate, nullptr)) {
        Component_Fire(d.own, kEventWritten, -2);
        return;
    }
    // Without a timer component the writes stay queued until a later write flushes them.
    auto* timer = static_cast<TimerComponent*>(Component_DataOfKind(11));
    if (timer && !d.retrying) {
        d.retrying = true;
        Timer_Schedule(*timer, kRetryMs, Retry, d.own, 0);
    }
}

void Initialise(void* data, ComponentInstance* instance)
{
    std::memset(data, 0, sizeof(RtPortKindData));
    Of(data).own = instance;
}

// The owner is read as an argument before Initialise clears the block, so it survives the reset.
void SetHandle(uint16_t, void* data) { Initialise(data, Of(data).own); }

int32_t Open(void* data, void*)
{
    Of(data).port.doubled = zap_ChipId() == kDoublingChip;
    return 1;
}

int32_t Close(void* data)
{
    RtPortKindData& d = Of(data);
    // A retry left scheduled would call back into a closed port.
    if (auto* timer = static_cast<TimerComponent*>(Component_DataOfKind(11)))
        Timer_CancelAll(*timer, d.own, Retry);
    return 1;
}

int32_t NoMessage(void*, int32_t, void*) { return 0; }

constexpr KindDescriptor kRtPortDescriptor = {
    .kind = 16,
    .name = "DREALTIMEPORT",
    .handler = NoMessage,
    .dataSize = sizeof(RtPortKindData),
    .eventMap = "\x15\x00\x0B\x01  ",
    .setHandle = SetHandle,
    .initialise = Initialise,
    .open = Open,
    .close = Close,
};

bool Write(void (*queue)(RtPort&, int32_t, uint8_t), int32_t group, uint8_t value)
{
    RtPortKindData* d = ThePort();
    if (!d || group < 0 || group >= kRtGroups)
        return false;
    queue(d->port, group, value);
    Flush(*d);
    return true;
}

}  // namespace

const KindDescriptor* RtPortKind_Descriptor() { return &kRtPortDescriptor; }

bool RtPortKind_WriteA(int32_t group, uint8_t value) { return Write(RtPort_WriteA, group, value); }
bool RtPortKind_WriteB(int32_t group, uint8_t value) { return Write(RtPort_WriteB, group, value); }

int32_t RtPortKind_Pending()
{
    const RtPortKindData* d = ThePort();
    int32_t pending = 0;
    for (int32_t g = 0; d && g < kRtGroups; ++g)
        for (const RtPortWrite& w : d->port.pending[g])
            pending += w.length ? 1 : 0;
    return pending;
}
