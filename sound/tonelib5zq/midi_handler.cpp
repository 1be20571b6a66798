// Melody engine: the MIDI device handler kind. The decoder's records are
// encoded into the handler's ring as they arrive; the transport machines
// move the ring into the sequencer, start, pause and stop it, and tell the
// player when the sequence has played out.
#include "sound/tonelib5zq/midi_handler.h"

#include <cstring>

#include "sound/tonelib5zq/engine_delay.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/stream_kinds.h"
#include "sound/tonelib5zq/zap_register.h"

namespace {

constexpr uint8_t kEventClearedAtStart = 4;
constexpr uint8_t kEventStopped = 7;
constexpr uint8_t kEventPositionTick = 23;
constexpr uint8_t kEventPosition = 25;
constexpr uint8_t kEventEndOfData = 26;
constexpr uint8_t kEventFed = 28;
constexpr uint8_t kEventOtherEnded = 31;

// The sequencer's control register: run, pause, and notes that end by their
// own gate time (the melody format's).
constexpr uint8_t kSeqRun = 0x10;
constexpr uint8_t kSeqPause = 0x08;
constexpr uint8_t kSeqGateNotes = 0x80;

// The interrupt service's codes for a sequencer's FIFO, as notices of class 2.
constexpr int32_t kNoticeFifoEmpty = 2 << 8 | 1;
constexpr int32_t kNoticeFifoLow = 2 << 8 | 2;

constexpr int32_t kBusyRing = 1;
constexpr int32_t kBusyRecords = 2;
constexpr int32_t kBusyStreams = 3;
constexpr int32_t kBusyPacing = 4;
// What the stream players beside the handler may hold for the stream's
// call-backs before the decoder waits: room for one event's messages.
constexpr int32_t kStreamHoldLimit = kStreamScheduled - 4;

MidiHandlerData& Of(void* data) { return *static_cast<MidiHandlerData*>(data); }

uint32_t SeqBase(const MidiHandlerData& h) { return 16u * uint32_t(h.sequencer + 1); }

uint8_t RunBits(const MidiHandlerData& h, uint8_t bits)
{
    return uint8_t(bits | (h.type == 2 ? kSeqGateNotes : 0));
}

void Control(const MidiHandlerData& h, uint8_t value) { zap_Write(SeqBase(h) + 1, value); }

// Stops the sequencer and empties its data port: what it holds was never
// played.
void Silence(const MidiHandlerData& h)
{
    Control(h, 0);
    zap_Write(SeqBase(h) + 3, 1);
}

// The device takes its sequence volume in percent and makes the
// synthesizer's 0..127 level of it itself: a level sent here would be
// scaled twice and, past 100, wrap to a quieter one or to silence.
void SendVolume(const MidiHandlerData& h)
{
    const int32_t volume = h.volume > 100 ? 100 : h.volume < 0 ? 0 : h.volume;
    const uint8_t command[2] = {uint8_t(h.sequencer << 4 | 1), uint8_t(volume)};
    zap_ImmediateWrite(command, 2);
}

void SendKeyShift(const MidiHandlerData& h)
{
    const uint8_t command[2] = {uint8_t(h.sequencer << 4), uint8_t(int8_t(h.keyShift))};
    zap_ImmediateWrite(command, 2);
}

bool StreamsHoldTooMuch(const MidiHandlerData& h)
{
    ComponentInstance* player = h.own->parent;
    int32_t held = 0;
    for (ComponentInstance* child = player ? *Component_Children(player) : nullptr; child; child = child->nextSibling)
        held += StreamPlayer_Scheduled(child);
    return held > kStreamHoldLimit;
}

// The other MIDI handlers under the player are the melody's effect voices,
// whose records the decoder writes as it meets them: a voice's ring past
// its threshold would lose the next ones.
bool VoicesFull(const MidiHandlerData& h)
{
    ComponentInstance* player = h.own->parent;
    for (ComponentInstance* child = player ? *Component_Children(player) : nullptr; child; child = child->nextSibling)
        if (const MidiHandlerData* voice = MidiHandler_Data(child); voice && voice != &h &&
                                                                    MidiRing_State(voice->encoder.ring) >= 2)
            return true;
    return false;
}

bool DecoderWaits(const MidiHandlerData& h) { return StreamsHoldTooMuch(h) || VoicesFull(h); }

// The decoder fills the ring while it has room and the stream players can
// keep what it sends for its time; its last round flushes the waiting
// time, which nothing after it would carry to the device.
void Fill(MidiHandlerData& h)
{
    h.filling = true;
    while (!h.dataEnded && h.source.fill && MidiRing_State(h.encoder.ring) < 2 && !DecoderWaits(h))
        if (h.source.fill(h.source.user)) {
            h.dataEnded = true;
            // The delay voices' last echoes come after the last event.
            for (ComponentInstance* child = h.children; child; child = child->nextSibling)
                DelayKind_Flush(child);
            MidiEnc_Flush(h.encoder);
        }
    h.filling = false;
}

// The ring into the sequencer's data port, as far as the port has room.
void Feed(MidiHandlerData& h)
{
    MidiRing& ring = h.encoder.ring;
    const uint32_t waiting = ring.size - MidiRing_Free(ring);
    if (waiting == 0)
        return;
    ZapRing view{ring.buffer, ring.size, ring.read, waiting};
    zap_SeqFeedFifo(h.sequencer, view);
    ring.read = view.readOffset;
}

// The parent player's children get ready for a new stream: the stream
// players forget what waited for the old one's call-backs.
void PrepareChildren(MidiHandlerData& h)
{
    ComponentInstance* player = h.own->parent;
    for (ComponentInstance* child = player ? *Component_Children(player) : nullptr; child; child = child->nextSibling)
        StreamPlayer_Prepare(child);
}

void ResetRing(MidiHandlerData& h)
{
    PrepareChildren(h);
    MidiRing_Init(h.encoder.ring, kMidiRingSize, kMidiRingThreshold);
    h.encoder.pending = 0;
    h.encoder.remainder = 0;
}

void UpdatePosition(MidiHandlerData& h)
{
    h.lastPosition = h.position;
    h.position = zap_SeqPosition(h.sequencer, nullptr);
}

int32_t Request(MidiHandlerData& h, int32_t which, uint8_t state);

int32_t StepStart(void* handler)
{
    MidiHandlerData& h = Of(handler);
    Silence(h);
    SendVolume(h);
    SendKeyShift(h);
    zap_SeqRate(h.sequencer, h.timeScale);
    Fill(h);
    Feed(h);
    Control(h, RunBits(h, kSeqRun));
    h.playing = true;
    h.pacingPending = 0;
    Component_Fire(h.own, kEventFed, -2);
    return 1;
}

// While playing: 2 to wait for the device, 1 once the last byte has played.
int32_t StepRunning(void* handler)
{
    MidiHandlerData& h = Of(handler);
    if (!h.playing)
        return 1;
    Fill(h);
    Feed(h);
    Component_Fire(h.own, kEventFed, -2);
    Component_Fire(h.own, kEventPositionTick, -2);
    if (h.dataEnded && MidiRing_State(h.encoder.ring) == 0 && zap_SeqIdle(h.sequencer))
        return 1;
    return 2;
}

int32_t StepEnded(void* handler)
{
    MidiHandlerData& h = Of(handler);
    if (h.playing)
        Component_Fire(h.own, kEventEndOfData, -2);
    return 1;
}

int32_t StepStop(void* handler)
{
    MidiHandlerData& h = Of(handler);
    Silence(h);
    ResetRing(h);
    const bool was = h.playing;
    h.stopping = true;
    if (was)
        Component_Fire(h.own, kEventEndOfData, -2);
    h.playing = false;
    h.stopping = false;
    return 1;
}

int32_t StepPause(void* handler)
{
    MidiHandlerData& h = Of(handler);
    if (h.playing)
        Control(h, RunBits(h, kSeqPause));
    h.pausing = true;
    return 1;
}

int32_t StepResume(void* handler)
{
    MidiHandlerData& h = Of(handler);
    h.pausing = false;
    if (h.playing)
        Control(h, RunBits(h, kSeqRun));
    return 1;
}

int32_t StepRestartFlag(void* handler)
{
    MidiHandlerData& h = Of(handler);
    h.restarting = true;
    Silence(h);
    ResetRing(h);
    h.dataEnded = false;
    h.playing = false;
    return 1;
}

// The sequencer must have let its notes go before it starts again.
int32_t StepWaitReady(void* handler)
{
    MidiHandlerData& h = Of(handler);
    return zap_SeqIdle(h.sequencer) ? 1 : 2;
}

int32_t StepRestart(void* handler)
{
    MidiHandlerData& h = Of(handler);
    h.restarting = false;
    const uint32_t pacing = h.pacingPending;
    h.machines[kMidiXportStart] = XportMachine{};
    Request(h, kMidiXportStart, 1);
    // The start step ends a pacing; this one begins with the new start.
    h.pacingPending = pacing;
    h.pacingClock = EngineServices_Now();
    return 1;
}

// Each table: state 0 waits for a request; a request for state s moves
// along until s's step completes. Resuming a waiting machine asks for the
// state it waits in.
constexpr XportTransition kToStarting[] = {{nullptr, kXportAtOnce, 1, 1}, {}};
constexpr XportTransition kToRunning[] = {{nullptr, kXportOnCompletion, 2, 1}, {}};
constexpr XportTransition kToEnded[] = {{nullptr, kXportOnCompletion, 3, 1}, {nullptr, kXportOnCompletion, 3, 2}, {}};
constexpr XportState kStartTable[4] = {
    {nullptr, nullptr, nullptr, kToStarting},
    {nullptr, StepStart, nullptr, kToRunning},
    {nullptr, StepRunning, nullptr, kToEnded},
    {nullptr, StepEnded, nullptr, nullptr},
};

constexpr XportTransition kToStopping[] = {{nullptr, kXportAtOnce, 1, 1}, {}};
constexpr XportTransition kToStopped[] = {{nullptr, kXportOnCompletion, 2, 1}, {}};
constexpr XportState kStopTable[4] = {
    {nullptr, nullptr, nullptr, kToStopping},
    {nullptr, StepStop, nullptr, kToStopped},
    {nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

constexpr XportTransition kToPausing[] = {{nullptr, kXportAtOnce, 1, 1}, {}};
constexpr XportTransition kToPaused[] = {{nullptr, kXportOnCompletion, 2, 1}, {}};
constexpr XportTransition kPausedThen[] = {{nullptr, kXportAtOnce, 3, 3}, {}};
constexpr XportTransition kResumedThen[] = {{nullptr, kXportOnCompletion, 0, 3}, {}};
constexpr XportState kPauseTable[4] = {
    {nullptr, nullptr, nullptr, kToPausing},
    {nullptr, StepPause, nullptr, kToPaused},
    {nullptr, nullptr, nullptr, kPausedThen},
    {nullptr, StepResume, nullptr, kResumedThen},
};

constexpr XportTransition kToFlagged[] = {{nullptr, kXportAtOnce, 1, 1}, {}};
constexpr XportTransition kToWaiting[] = {{nullptr, kXportOnCompletion, 2, 1}, {}};
constexpr XportTransition kToRestarting[] = {{nullptr, kXportOnCompletion, 3, 1}, {nullptr, kXportOnCompletion, 3, 2}, {}};
constexpr XportState kRestartTable[4] = {
    {nullptr, nullptr, nullptr, kToFlagged},
    {nullptr, StepRestartFlag, nullptr, kToWaiting},
    {nullptr, StepWaitReady, nullptr, kToRestarting},
    {nullptr, StepRestart, nullptr, nullptr},
};

constexpr const XportState* kTables[kMidiXports] = {kStartTable, kStopTable, kPauseTable, kRestartTable};

int32_t Run(MidiHandlerData& h, int32_t which) { return MidiXport_Run(h.machines[which], kTables[which], 4, &h); }

int32_t Request(MidiHandlerData& h, int32_t which, uint8_t state)
{
    MidiXport_Request(h.machines[which], state);
    return Run(h, which);
}

// A machine that waits is run again in the state it waits in.
void Resume(MidiHandlerData& h, int32_t which)
{
    XportMachine& m = h.machines[which];
    if ((m.flags & kXportModes) == kXportWaiting)
        Request(h, which, m.current);
}

void Collect(MidiHandlerData& h)
{
    std::memset(h.tables, 0, sizeof h.tables);
    std::memset(h.tableCounts, 0, sizeof h.tableCounts);
    const auto add = [&](int32_t table, ComponentInstance* child) {
        if (h.tableCounts[table] < kMidiHandlerTableEntries)
            h.tables[table][h.tableCounts[table]++] = MidiHandlerEntry{child, child->handle, {}};
    };
    for (ComponentInstance* child = h.children; child; child = child->nextSibling) {
        if (child->kind == 13)
            add(kMidiTableSync, child);
        else if (child->kind == 15)
            add(kMidiTableDelay, child);
    }
    ComponentInstance* player = h.own->parent;
    for (ComponentInstance* child = player ? *Component_Children(player) : nullptr; child; child = child->nextSibling)
        if (child->kind == 4)
            add(kMidiTableStream, child);
}

SubscriptionPayload Own(MidiHandlerData& h, uint8_t event, NotifyCallback callback)
{
    return SubscriptionPayload{h.own, 0, 0, event, 1, callback};
}

void Subscribe(MidiHandlerData& h, ComponentInstance* on, uint8_t event, NotifyCallback callback)
{
    SubscriptionPayload payload = Own(h, event, callback);
    Component_Unsubscribe(on, payload);
    Component_Subscribe(on, payload);
}

void PositionTick(void* target, intptr_t)
{
    auto* own = static_cast<ComponentInstance*>(target);
    MidiHandlerData& h = Of(own->data);
    Subscribe(h, own, kEventPositionTick, PositionTick);
    if (h.playing) {
        UpdatePosition(h);
        Component_Fire(own, kEventPosition, -2);
    }
}

bool AnotherPlaying(const MidiHandlerData& h)
{
    for (int32_t i = 0; i < Component_InstanceCount(3); ++i) {
        ComponentInstance* other = Component_FindOpen(3, i);
        if (other && other != h.own && Of(other->data).playing)
            return true;
    }
    return false;
}

// The sequence has played out or was stopped: a handler that waited for the
// device may start now, and the player learns this one has stopped.
void EndOfData(void* target, intptr_t)
{
    auto* own = static_cast<ComponentInstance*>(target);
    MidiHandlerData& h = Of(own->data);
    h.playing = false;
    if (!AnotherPlaying(h))
        for (int32_t i = 0; i < Component_InstanceCount(3); ++i) {
            ComponentInstance* other = Component_FindOpen(3, i);
            if (other && other != own)
                Component_Fire(other, kEventOtherEnded, -2);
        }
    Component_Fire(own, kEventStopped, -2);
}

void StartNow(MidiHandlerData& h);

void DeviceNowReady(void* target, intptr_t)
{
    MidiHandlerData& h = Of(static_cast<ComponentInstance*>(target)->data);
    if (h.waitingForDevice)
        StartNow(h);
}

void ChildStopped(void*, intptr_t) {}

void StartNow(MidiHandlerData& h)
{
    if (!Device_Active()) {
        h.waitingForDevice = true;
        Subscribe(h, h.own, kEventOtherEnded, DeviceNowReady);
        return;
    }
    h.waitingForDevice = false;
    Component_ClearEvent(h.own, kEventClearedAtStart);
    PrepareChildren(h);
    h.dataEnded = false;
    Subscribe(h, h.own, kEventEndOfData, EndOfData);
    for (ComponentInstance* child = h.children; child; child = child->nextSibling)
        Subscribe(h, child, kEventStopped, ChildStopped);
    Collect(h);
    h.machines[kMidiXportStart] = XportMachine{};
    Request(h, kMidiXportStart, 1);
}

int32_t MethodStart(void* data, void*)
{
    StartNow(Of(data));
    return 1;
}

int32_t MethodStop(void* data, void*)
{
    MidiHandlerData& h = Of(data);
    h.waitingForDevice = false;
    h.machines[kMidiXportStart] = XportMachine{};
    h.machines[kMidiXportStop] = XportMachine{};
    Request(h, kMidiXportStop, 1);
    return 1;
}

int32_t MethodPause(void* data, void* payload)
{
    MidiHandlerData& h = Of(data);
    const bool pause = payload && *static_cast<int32_t*>(payload) == 1;
    if (pause == h.pausing)
        return 1;
    h.machines[kMidiXportPause].flags = 0;
    Request(h, kMidiXportPause, pause ? 1 : 3);
    return 1;
}

// The payload: the time to pace before the restarted sequence may be fed
// at full speed, in milliseconds.
int32_t MethodRestart(void* data, void* payload)
{
    MidiHandlerData& h = Of(data);
    h.pacingPending = payload ? *static_cast<uint32_t*>(payload) : 0;
    h.machines[kMidiXportRestart] = XportMachine{};
    Request(h, kMidiXportRestart, 1);
    return 1;
}

int32_t MethodFlag(void* data, void* payload)
{
    Of(data).flag = payload && *static_cast<int32_t*>(payload) != 0;
    return 1;
}

int32_t MethodTimeScale(void* data, void* payload)
{
    MidiHandlerData& h = Of(data);
    if (!payload)
        return 0;
    h.timeScale = *static_cast<uint16_t*>(payload);
    if (h.playing)
        zap_SeqRate(h.sequencer, h.timeScale);
    return 1;
}

int32_t MethodKeyShift(void* data, void* payload)
{
    MidiHandlerData& h = Of(data);
    if (!payload)
        return 0;
    h.keyShift = *static_cast<int8_t*>(payload);
    if (h.playing)
        SendKeyShift(h);
    return 1;
}

int32_t MethodVolume(void* data, void* payload)
{
    MidiHandlerData& h = Of(data);
    if (!payload)
        return 0;
    h.volume = *static_cast<int32_t*>(payload);
    if (h.playing)
        SendVolume(h);
    return 1;
}

// A paced restart counts its time down by the played share; then the ring,
// the free records and what the stream players hold can hold the decoder
// up.
int32_t BusyCheck(void* data)
{
    MidiHandlerData& h = Of(data);
    if (h.pacingPending) {
        const uint32_t now = EngineServices_Now();
        const uint32_t elapsedMs = (now - h.pacingClock) / 10;
        h.pacingClock = now;
        const uint32_t scale = h.timeScale > 0 ? uint32_t(h.timeScale) : 100;
        const uint32_t share = uint32_t(uint64_t(elapsedMs) * 100 / scale);
        h.pacingPending = share >= h.pacingPending ? 0 : h.pacingPending - share;
        if (h.pacingPending)
            return kBusyPacing;
    }
    const int32_t ring = MidiRing_State(h.encoder.ring);
    if (ring == 2 || ring == 3)
        return kBusyRing;
    if (h.own->notifications.freeCount < Component_KindRow(3)->reserve)
        return kBusyRecords;
    if (StreamsHoldTooMuch(h))
        return kBusyStreams;
    return 0;
}

void Mark(void* data)
{
    MidiHandlerData& h = Of(data);
    h.own->busy = uint8_t(BusyCheck(data) != 0 ? 1 : 0);
}

void Encode(MidiHandlerData& h, MidiEventRecord record)
{
    MidiEnc_Event(h.encoder, record);
}

// A filter that takes an event out leaves its time in the stream: the
// events after it keep their places.
void Offer(MidiHandlerData& h, MidiEventRecord record)
{
    for (int32_t i = 0; i < h.filterCount; ++i)
        if (h.filters[i].filter(h.filters[i].user, record) == 0) {
            record = MidiEventRecord{kMidiNoOperation, 0, record.delta, 0};
            break;
        }
    Encode(h, record);
}

int32_t Handler(void* data, int32_t index, void* payload)
{
    MidiHandlerData& h = Of(data);
    switch (index) {
    case 0:
        if (!payload)
            return 0;
        Offer(h, *static_cast<MidiEventRecord*>(payload));
        return 1;
    case 1:
        if (!payload)
            return 0;
        MidiEnc_Dls(h.encoder, *static_cast<MidiDlsRecord*>(payload));
        return 1;
    case 2:
        if (!payload)
            return 0;
        h.restarting = true;
        Encode(h, MidiEventRecord{kMidiCallBack, 0, 0, *static_cast<uint8_t*>(payload)});
        return 1;
    case 3:
        if (!payload)
            return 0;
        Encode(h, *static_cast<MidiEventRecord*>(payload));
        return 1;
    case 4: return BusyCheck(data);
    case 5: {
        struct BankFlag {
            uint8_t channel;
            uint32_t value;
        };
        if (!payload)
            return 0;
        const auto& flag = *static_cast<BankFlag*>(payload);
        if (flag.channel >= kMidiEncChannels)
            return 0;
        h.encoder.enable[flag.channel] = flag.value;
        return 1;
    }
    case 6: {
        // Sixteen {channel, enable word} pairs; a channel outside the
        // handler's 20 is passed over.
        if (!payload)
            return 0;
        const auto* pairs = static_cast<const uint8_t(*)[2]>(payload);
        for (int32_t i = 0; i < 16; ++i)
            if (pairs[i][0] < kMidiEncChannels)
                h.encoder.enable[pairs[i][0]] = pairs[i][1];
        return 1;
    }
    case 7: return h.sequencer;
    default: return 0;
    }
}

void Initialise(void* data, ComponentInstance* instance)
{
    std::memset(data, 0, sizeof(MidiHandlerData));
    MidiHandlerData& h = Of(data);
    h.own = instance;
    MidiEnc_Init(h.encoder);
    h.slot = -1;
}

void SetHandle(uint16_t, void* data) { Initialise(data, Of(data).own); }

ComponentInstance** Children(void* data) { return &Of(data).children; }

int32_t TypeOf(const void* argument)
{
    const int32_t type = argument ? *static_cast<const int32_t*>(argument) : 0;
    return type == kMidiHandlerMelody ? 2 : type == kMidiHandlerSmf ? 3 : 0;
}

int32_t Open(void* data, void* argument)
{
    MidiHandlerData& h = Of(data);
    MidiEnc_Init(h.encoder);
    // Devices from identification 0xC4 on read the long "DLS Parameter".
    h.encoder.longDlsParameter = uint8_t(zap_ChipId()) >= 0xC4;
    h.type = TypeOf(argument);
    h.volume = 100;
    h.timeScale = 100;
    VoiceSetRequest request{1, h.own, -1, 0};
    if (!Send_TakeVoiceSet(request))
        return 0;
    h.slot = request.slot;
    h.sequencer = request.slot;
    // The device's firmware patches go to its program memory now, before
    // any melody's data takes the ring.
    if (MidiXport_UploadDevicePatch(h.encoder.ring, zap_DeviceRevision()) > 0)
        Feed(h);
    Subscribe(h, h.own, kEventPositionTick, PositionTick);
    return 1;
}

void ChildClosed(void* target, intptr_t)
{
    auto* own = static_cast<ComponentInstance*>(target);
    MidiHandlerData& h = Of(own->data);
    if (!h.closing && !h.children && own->state == kComponentClosing)
        Component_CloseDone(own);
}

int32_t Close(void* data)
{
    MidiHandlerData& h = Of(data);
    if (h.playing || h.waitingForDevice) {
        h.waitingForDevice = false;
        Silence(h);
        h.playing = false;
    }
    h.closing = true;
    for (ComponentInstance* child = h.children; child;) {
        ComponentInstance* next = child->nextSibling;
        SubscriptionPayload closed = Own(h, kEventClosed, ChildClosed);
        Component_Subscribe(child, closed);
        Component_Close(child);
        child = next;
    }
    h.closing = false;
    return h.children ? 0 : 1;
}

void Notice(void* data, int32_t code, int32_t value)
{
    MidiHandlerData& h = Of(data);
    if ((code == kNoticeFifoEmpty || code == kNoticeFifoLow) && value == h.sequencer)
        MidiHandler_Service(h.own);
}

uint32_t ArenaData(int32_t) { return 4 * (16 + kMidiRingSize); }

constexpr KindDescriptor kMidiDescriptor = {
    .kind = 3,
    .name = "DH_MIDI",
    .handler = Handler,
    .dataSize = sizeof(MidiHandlerData),
    .eventMap = "\x02\x01\x03\x02\x04\x02\x06\x02\x07\x06\x0B\x0A\x0E\x0C\x16\x04\x17\x03\x19\x02\x1A\x05\x1B\x09"
                "\x1C\x00\x1F\x0B  ",
    .arenaData = ArenaData,
    .setHandle = SetHandle,
    .childList = Children,
    .initialise = Initialise,
    .open = Open,
    .close = Close,
    .notify = Notice,
    .methods = {MethodStart, MethodStop, MethodPause, MethodRestart, MethodFlag, MethodTimeScale, MethodKeyShift,
                MethodVolume},
    .busy = BusyCheck,
    .mark = Mark,
};

}  // namespace

const KindDescriptor* MidiHandler_Descriptor() { return &kMidiDescriptor; }

MidiHandlerData* MidiHandler_Data(ComponentInstance* handler)
{
    return handler && handler->kind == 3 && handler->descriptor == &kMidiDescriptor
               ? static_cast<MidiHandlerData*>(handler->data)
               : nullptr;
}

void MidiHandler_SetSource(ComponentInstance* handler, const MidiHandlerSource& source)
{
    if (MidiHandlerData* h = MidiHandler_Data(handler))
        h->source = source;
}

bool MidiHandler_AddFilter(ComponentInstance* handler, MidiEventFilter filter, void* user)
{
    MidiHandlerData* h = MidiHandler_Data(handler);
    if (!h || !filter || h->filterCount >= kMidiHandlerFilters)
        return false;
    h->filters[h->filterCount++] = {filter, user};
    return true;
}

void MidiHandler_RemoveFilter(ComponentInstance* handler, MidiEventFilter filter, void* user)
{
    MidiHandlerData* h = MidiHandler_Data(handler);
    for (int32_t i = 0; h && i < h->filterCount; ++i)
        if (h->filters[i].filter == filter && h->filters[i].user == user) {
            for (int32_t j = i + 1; j < h->filterCount; ++j)
                h->filters[j - 1] = h->filters[j];
            --h->filterCount;
            return;
        }
}

void MidiHandler_Service(ComponentInstance* handler)
{
    MidiHandlerData* h = MidiHandler_Data(handler);
    if (!h)
        return;
    Resume(*h, kMidiXportRestart);
    if (h->playing && !h->pausing)
        Resume(*h, kMidiXportStart);
}

bool MidiHandler_DecoderWaits(ComponentInstance* handler)
{
    const MidiHandlerData* h = MidiHandler_Data(handler);
    return h && DecoderWaits(*h);
}
