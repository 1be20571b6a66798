// The sound command layer: its set-up (command 1), the notification
// function and the interrupt and timer commands the service thread runs.
// The slot state machine and the playback commands build on these slots.
#include "sound/tonelib5zq/zap_command.h"

#include <cstring>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_graph.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/media_kinds.h"
#include "sound/tonelib5zq/zap_melody.h"
#include "sound/tonelib5zq/zap_pool.h"
#include "sound/tonelib5zq/zap_slots.h"

namespace {

constexpr int32_t kResultBadArgument = 3;
constexpr int32_t kResultSetUp = 2;
constexpr int32_t kDefaultRate = 32000;
constexpr int32_t kDeviceActive = 17;
constexpr int32_t kDeviceHeld = 18;
constexpr int32_t kNoticeActive = 1;
constexpr int32_t kNoticeHeld = 2;
constexpr int32_t kNoticeRate = 225;
constexpr int32_t kGraphKind = 17;

// All state of the command layer sits in this one record. Finalising replaces it with a zeroed
// one, carrying over only the two handlers, so a pointer or reference into it sees cleared values
// afterwards.
struct Layer {
    int32_t slotCount;
    ZapSlot* slots;
    ZapOutputConfiguration output;
    ZapMelodyCounters melody;
    ZapDiagnosticEntry ring[kZapDiagnosticEntries];
    int32_t newest;
    ZapEngineHandler handler;
    ZapNodeEventHandler nodeHandler;
};

Layer layer;

void ResetRing()
{
    // A repeat count of 0 marks an entry as unused, which the first report after this relies on.
    std::memset(layer.ring, 0, sizeof layer.ring);
    layer.newest = 0;
}

// Both passes over the pool make these same calls, so the carved blocks fill
// it exactly.
void Reservations(int32_t slots)
{
    const uint32_t count = uint32_t(slots);
    ZapPool_Reserve(uint32_t(sizeof(ZapSlot)) * count, 1);
    ZapMelody_Reserve(slots);
}

// Device-wide events carry slot 0, since real slots count from 1. Becoming active yields two
// events in order: 1, then 225 with the current sample rate.
void DeviceNotice(int32_t code)
{
    if (code == kDeviceActive) {
        zap_ReportEvent(0, kNoticeActive, 0);
        zap_ReportEvent(0, kNoticeRate, layer.output.sampleRate);
    } else if (code == kDeviceHeld) {
        zap_ReportEvent(0, kNoticeHeld, 0);
    }
}

// Each early return leaves the layer half built; zap_CommandInitialise finalises on any nonzero
// result, so nothing is undone here.
int32_t SetUp(int32_t slots)
{
    layer.slotCount = slots;
    ResetRing();
    layer.melody = ZapMelodyCounters{slots, 0};
    ZapMelody_ResetCounters();
    zap_SlotsReset();
    ZapPool_Reset();
    Reservations(slots);
    if (!ZapPool_Allocate(true))
        return kResultSetUp;
    Reservations(slots);
    EngineConfig_Reset();
    if (!Engine_Start(slots, 0))
        return kResultSetUp;
    // The sink is copied once per set-up, so a node handler set later reaches the graph only at
    // the next command 1.
    if (auto* graph = static_cast<SoundGraph*>(Component_DataOfKind(kGraphKind)))
        graph->sink = layer.nodeHandler;
    // Filled in before the listener is attached, because DeviceNotice reports this sample rate.
    layer.output = ZapOutputConfiguration{kDefaultRate, 1, 0};
    Device_SetListener(DeviceNotice);
    // One block holds all the slot records.
    layer.slots = static_cast<ZapSlot*>(ZapPool_Take(uint32_t(sizeof(ZapSlot)) * uint32_t(slots)));
    if (!layer.slots)
        return kResultSetUp;
    for (int32_t i = 0; i < slots; ++i) {
        std::memset(static_cast<void*>(&layer.slots[i]), 0, sizeof(ZapSlot));
        layer.slots[i].number = uint8_t(i + 1);
        layer.slots[i].machine.state = kZapSlotFree;
    }
    return 0;
}

}  // namespace

void zap_SetEngineHandler(ZapEngineHandler handler) { layer.handler = handler; }

void zap_SetNodeEventHandler(ZapNodeEventHandler handler) { layer.nodeHandler = handler; }

void zap_ReportResult(int32_t slot, int32_t command, int32_t result, int32_t extra)
{
    // The handler hears of every failure, even one the ring merely counts as a repeat. Its value
    // argument is the failed command.
    if (result != 0 && layer.handler)
        layer.handler(slot, kZapCommandFailed, command);
    ZapDiagnosticEntry& newest = layer.ring[layer.newest];
    // Fields are compared as the bytes the ring stores. An unbroken run of equal reports, such as
    // idle timer ticks, takes one entry, whose count stays at 255 once reached.
    if (newest.repeat != 0 && newest.command == uint8_t(command) && newest.slot == uint8_t(slot) &&
        newest.result == int8_t(result) && newest.extra == uint8_t(extra)) {
        if (newest.repeat < 255)
            ++newest.repeat;
        return;
    }
    // An unused newest entry is filled in place, so the first report lands at index 0. After index
    // 99 the next goes to 0, over the oldest.
    if (newest.repeat != 0)
        layer.newest = (layer.newest + 1) % kZapDiagnosticEntries;
    layer.ring[layer.newest] = ZapDiagnosticEntry{uint8_t(command), uint8_t(slot), uint8_t(extra), int8_t(result), 1};
}

void zap_ReportEvent(int32_t slot, int32_t event, int32_t value)
{
    if (layer.handler)
        layer.handler(slot, event, value);
}

const ZapDiagnosticEntry& zap_Diagnostic(int32_t age)
{
    // The second addition keeps the index non-negative: with newest 2 and age 5, -3 % 100 is -3,
    // giving 97. Age 100 is the newest again.
    const int32_t at = ((layer.newest - age) % kZapDiagnosticEntries + kZapDiagnosticEntries) % kZapDiagnosticEntries;
    return layer.ring[at];
}

int32_t zap_CommandInitialise(int32_t slots)
{
    // A second attach in one process sets the layer up afresh.
    zap_CommandFinalise();
    const int32_t result = slots <= 0 ? kResultBadArgument : SetUp(slots);
    // Finalising clears the ring, so it must precede the report for the failure to stay readable
    // there.
    if (result != 0)
        zap_CommandFinalise();
    zap_ReportResult(0, 1, result, 0);
    return result;
}

int32_t zap_CommandInterruptService()
{
    const bool active = Device_Active();
    if (active)
        Component_Fire(Component_Find(12, 0), kEventInterrupt, -2);
    zap_ReportResult(0, 240, 0, active ? 0 : 1);
    return 0;
}

int32_t zap_CommandTimerTick()
{
    const bool active = Device_Active();
    if (active)
        Timer_Tick();
    // Runs even while the device is inactive, unlike the engine timer. The extra value 1 in the
    // ring marks such a tick.
    ZapMelody_TimerRound();
    zap_ReportResult(0, 241, 0, active ? 0 : 1);
    return 0;
}

int32_t zap_CommandSlotCount() { return layer.slotCount; }

ZapSlot* zap_CommandSlot(int32_t number)
{
    // The count is set before the slot block is taken, so the pointer needs its own check.
    return number >= 1 && number <= layer.slotCount && layer.slots ? &layer.slots[number - 1] : nullptr;
}

const ZapOutputConfiguration& zap_OutputConfiguration() { return layer.output; }

ZapOutputConfiguration& zap_OutputConfigurationForUpdate() { return layer.output; }

ZapMelodyCounters& zap_MelodyCounters() { return layer.melody; }

void zap_CommandFinalise()
{
    // Detached first, so stopping the engine cannot send notices through DeviceNotice. The pool
    // goes only after the engine has stopped.
    Device_SetListener(nullptr);
    if (Engine_Started())
        Engine_Stop();
    ZapMelody_ResetCounters();
    ZapPool_Release();
    const ZapEngineHandler handler = layer.handler;
    const ZapNodeEventHandler nodeHandler = layer.nodeHandler;
    layer = Layer{};
    layer.handler = handler;
    layer.nodeHandler = nodeHandler;
}
