// Melody engine: the stream player and stream handler kinds. The player
// opens a handler for each sample it is asked to start and hands it the
// next sample of a chain when it ends; a handler copies its sample into
// one stream channel of the tone generator as the channel's FIFO empties.
#include "sound/tonelib5zq/stream_kinds.h"

#include <cstring>

#include "sound/tonelib5zq/engine_messages.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/midi_handler.h"
#include "sound/tonelib5zq/qto_format.h"
#include "sound/tonelib5zq/zap_register.h"

namespace {

constexpr uint8_t kEventEnded = 30;
constexpr int32_t kEveryChannel = 255;
constexpr int32_t kStreams = 4;
constexpr uint32_t kFeedBytes = 256;
constexpr uint8_t kStreamPaused = 1;
constexpr uint8_t kStreamPlaying = 2;
constexpr int32_t kPcmLevels = 1538;
constexpr int32_t kNoticeCallBack = 2 << 8 | 5;
constexpr int32_t kMessageEncode = 1027;
// Call-back values below are the synchronisation points' (their handle's
// low bits); the child scheduler takes the upper half.
constexpr uint8_t kFirstCallBack = 64;
constexpr uint8_t kLastCallBack = 127;

StreamPlayerData& Player(void* data) { return *static_cast<StreamPlayerData*>(data); }
StreamHandlerData& Handler(void* data) { return *static_cast<StreamHandlerData*>(data); }

uint32_t StreamBase(int32_t slot) { return 80u + 8u * uint32_t(slot); }

// --- the stream handler ---------------------------------------------------

bool SlotTaken(int32_t slot)
{
    for (int32_t i = 0; i < Component_InstanceCount(5); ++i) {
        ComponentInstance* other = Component_Find(5, i);
        if (other && other->state != kComponentFree && other->descriptor == StreamHandler_Descriptor() &&
            Handler(other->data).slot == slot)
            return true;
    }
    return false;
}

void WriteBank(int32_t slot, uint8_t index, uint8_t value)
{
    zap_Write(StreamBase(slot) + 6, index);
    zap_Write(StreamBase(slot) + 7, value);
}

// The level and the balance become the channel's two output levels.
void ApplyLevels(StreamHandlerData& h)
{
    int32_t level = h.muted ? 0 : h.levels.volume * h.levels.master / 127;
    level = level < 0 ? 0 : level > 127 ? 127 : level;
    const int32_t balance = h.levels.balance < 0 ? 0 : h.levels.balance > 127 ? 127 : h.levels.balance;
    const int32_t left = balance <= 64 ? level : level * (127 - balance) / 63;
    const int32_t right = balance >= 64 ? level : level * balance / 64;
    WriteBank(h.slot, 0, uint8_t(left));
    WriteBank(h.slot, 1, uint8_t(right));
}

ZapStreamFormat FormatOf(const StreamHandlerData& h, uint8_t state)
{
    const uint8_t rateCode = h.rateKhz == 32 ? 3 : h.rateKhz == 16 ? 2 : 0;
    return ZapStreamFormat{uint8_t(h.bits == 2 ? 1 : 0), rateCode, uint8_t(h.stereo ? 1 : 0), state, false};
}

// Copies as much of the sample as the FIFO takes: mono as it stands, a
// stereo sample's halves byte by byte.
void Feed(StreamHandlerData& h)
{
    while (h.sent < h.length) {
        const uint32_t space = zap_Read(StreamBase(h.slot) + 4);
        const uint32_t keep = h.stereo ? 2 : 1;
        uint32_t room = space > keep ? space - keep : 0;
        if (room > kFeedBytes)
            room = kFeedBytes;
        uint32_t count = h.stereo ? room / 2 : room;
        if (count > h.length - h.sent)
            count = h.length - h.sent;
        if (count == 0)
            return;
        if (h.stereo) {
            uint8_t pairs[kFeedBytes];
            Sample_Interleave(h.left + h.sent, h.right + h.sent, count, pairs);
            zap_WriteRun(StreamBase(h.slot) + 5, pairs, 2 * count);
        } else {
            zap_WriteRun(StreamBase(h.slot) + 5, h.left + h.sent, count);
        }
        h.sent += count;
    }
}

void SetSample(StreamHandlerData& h, const SampleStartRecord& r)
{
    h.identity = r.identity;
    h.stereo = (r.options & kSampleStereo) && r.right;
    h.left = r.left ? r.left : r.identity;
    h.right = r.right;
    h.length = h.stereo ? r.bytes / 2 : r.bytes;
    h.sent = r.start > 0 && uint32_t(r.start) < h.length ? uint32_t(r.start) : 0;
    h.channel = r.channel;
    h.bits = r.bits;
    h.rateKhz = r.rateKhz;
    h.options = r.options;
    h.continuation = r.chain;
    h.ended = false;
    const uint32_t limitMs = r.durationUs / 1000;
    const uint32_t ownMs = Qto_SampleDuration(h.length, r.rateKhz, r.bits) / 1000;
    h.durationMs = h.continuation || limitMs < ownMs ? int32_t(limitMs) : -1;
    h.startTime = EngineServices_Now();
}

void StartStream(StreamHandlerData& h)
{
    Feed(h);
    zap_StreamControl(h.slot, FormatOf(h, kStreamPlaying));
    h.playing = true;
}

// A pause holds a sounding sample where it is: its channel keeps what it
// holds without playing it, and its time limit waits with it; the resume
// plays on from there.
void PauseStream(StreamHandlerData& h, bool pause)
{
    if (!h.playing || h.paused == pause)
        return;
    h.paused = pause;
    if (pause)
        h.pausedAt = EngineServices_Now();
    else
        h.startTime += EngineServices_Now() - h.pausedAt;
    zap_StreamControl(h.slot, FormatOf(h, pause ? kStreamPaused : kStreamPlaying));
}

void StopStream(StreamHandlerData& h)
{
    if (h.playing)
        zap_StreamStop(h.slot);
    h.playing = false;
}

// The data is used up or its time is over: the player may hand on the next
// sample of the chain, or the handler ends once the channel has drained.
void DataDone(StreamHandlerData& h)
{
    if (h.ended)
        return;
    h.ended = true;
    Component_Fire(h.own, kEventEnded, -2);
}

int32_t HandlerMessage(void* data, int32_t index, void* payload)
{
    StreamHandlerData& h = Handler(data);
    switch (index) {
    case 0:
        if (!payload)
            return 0;
        SetSample(h, *static_cast<const SampleStartRecord*>(payload));
        StartStream(h);
        return 1;
    case 1:
        if (!payload) {
            // Nothing follows: the channel plays out what it holds.
            h.continuation = false;
            h.ended = true;
            return 1;
        }
        SetSample(h, *static_cast<const SampleStartRecord*>(payload));
        Feed(h);
        return 1;
    case 2:
        if (!payload)
            return 0;
        h.levels = *static_cast<const StreamLevels*>(payload);
        ApplyLevels(h);
        return 1;
    case 3:
        if (!payload)
            return 0;
        h.channel = *static_cast<int32_t*>(payload);
        return 1;
    case 4: return h.channel;
    default: return 0;
    }
}

void HandlerInitialise(void* data, ComponentInstance* instance)
{
    std::memset(data, 0, sizeof(StreamHandlerData));
    Handler(data).own = instance;
    Handler(data).slot = -1;
}

void HandlerSetHandle(uint16_t, void* data) { HandlerInitialise(data, Handler(data).own); }

int32_t HandlerOpen(void* data, void*)
{
    StreamHandlerData& h = Handler(data);
    for (int32_t slot = 0; slot < kStreams; ++slot)
        if (!SlotTaken(slot)) {
            h.slot = slot;
            h.levels = {127, 127, 64, 0};
            return 1;
        }
    return 0;
}

void ReleaseRequestOf(ComponentInstance* player, const ComponentInstance* handler);

int32_t HandlerClose(void* data)
{
    StreamHandlerData& h = Handler(data);
    StopStream(h);
    h.slot = -1;
    ReleaseRequestOf(h.own->parent, h.own);
    return 1;
}

// One round of a sounding sample: feed it, end it when its data is used up
// or its time is over, and close it once nothing follows and the channel
// has played out what it holds.
void HandlerRound(StreamHandlerData& h)
{
    if (!h.playing || h.paused)
        return;
    const bool timeUp = h.durationMs >= 0 && (EngineServices_Now() - h.startTime) / 10 >= uint32_t(h.durationMs);
    if (timeUp)
        h.sent = h.length;
    else
        Feed(h);
    if (h.sent < h.length)
        return;
    DataDone(h);
    // A continuation handed on in the "ended" event brings new data.
    if (!h.ended)
        return;
    // The FIFO's "empty" flag: everything was played.
    if (timeUp || zap_StreamBusy(h.slot)) {
        StopStream(h);
        Component_Close(h.own);
    }
}

void HandlerNotice(void* data, int32_t code, int32_t value)
{
    StreamHandlerData& h = Handler(data);
    if (code >> 8 == 3 && value == h.slot)
        HandlerRound(h);
}

constexpr KindDescriptor kHandlerDescriptor = {
    .kind = 5,
    .name = "DH_PCM",
    .handler = HandlerMessage,
    .dataSize = sizeof(StreamHandlerData),
    .eventMap = "\x1E\x00\x1C\x01\x16\x02\x0B\x03  ",
    .setHandle = HandlerSetHandle,
    .initialise = HandlerInitialise,
    .open = HandlerOpen,
    .close = HandlerClose,
    .notify = HandlerNotice,
};

// --- the stream player ----------------------------------------------------

int32_t TakeRequest(StreamPlayerData& p)
{
    for (int32_t i = 0; i < kStreamRequests; ++i)
        if (!p.requests[i].inUse) {
            p.requests[i] = StreamRequest{};
            p.requests[i].inUse = true;
            p.requests[i].continuation = -1;
            return i;
        }
    return -1;
}

void ReleaseChain(StreamPlayerData& p, int32_t i)
{
    for (int32_t steps = 0; i >= 0 && i < kStreamRequests && steps < kStreamRequests; ++steps) {
        const int32_t next = p.requests[i].continuation;
        p.requests[i] = StreamRequest{};
        i = next;
    }
}

StreamLevels LevelsOf(const StreamPlayerData& p, const SampleStartRecord& r)
{
    const int32_t c = r.channel & 15;
    return StreamLevels{r.velocity, SampleMgr_EffectiveVolume(p.channelVolume[c], p.percent, p.masterVolume),
                        p.channelBalance[c], p.masterBalance};
}

void SendLevels(StreamPlayerData& p, int32_t i)
{
    StreamLevels levels = LevelsOf(p, p.requests[i].record);
    Component_SendMessage(p.requests[i].handler, kPcmLevels, &levels);
}

// A handler's request lives as long as the handler: a stop or a level
// change still reaches a sample whose last bytes are in the channel.
void ReleaseRequestOf(ComponentInstance* player, const ComponentInstance* handler)
{
    StreamPlayerData* p = StreamPlayer_Data(player);
    for (int32_t i = 0; p && i < kStreamRequests; ++i)
        if (p->requests[i].inUse && p->requests[i].handler == handler)
            p->requests[i] = StreamRequest{};
}

// The handler's sample has ended: the next of its chain follows in the same
// handler, or the handler plays out and closes.
void HandlerEnded(void* target, intptr_t user)
{
    auto* own = static_cast<ComponentInstance*>(target);
    StreamPlayerData& p = Player(own->data);
    const int32_t i = int32_t(user);
    if (i < 0 || i >= kStreamRequests || !p.requests[i].inUse)
        return;
    StreamRequest& request = p.requests[i];
    ComponentInstance* handler = request.handler;
    const int32_t next = request.continuation;
    if (next >= 0 && p.requests[next].inUse) {
        request = StreamRequest{};
        p.requests[next].handler = handler;
        SubscriptionPayload ended{own, next, 0, kEventEnded, 1, HandlerEnded};
        Component_Subscribe(handler, ended);
        Msg_PcmContinue(handler, &p.requests[next].record);
        return;
    }
    request.chainExpected = false;
    Msg_PcmContinue(handler, nullptr);
}

void Start(StreamPlayerData& p, const SampleStartRecord& record)
{
    const int32_t i = TakeRequest(p);
    if (i < 0)
        return;
    StreamRequest& request = p.requests[i];
    request.record = record;
    request.chainExpected = record.chain;
    int32_t argument = record.options;
    if (!Component_Open(p.own, 5, &argument, &request.handler)) {
        request = StreamRequest{};
        return;
    }
    SubscriptionPayload ended{p.own, i, 0, kEventEnded, 1, HandlerEnded};
    Component_Subscribe(request.handler, ended);
    SendLevels(p, i);
    Msg_PcmSetSample(request.handler, &request.record);
    if (p.paused)
        PauseStream(Handler(request.handler->data), true);
}

void Continue(StreamPlayerData& p, const SampleStartRecord& record)
{
    const int32_t i = TakeRequest(p);
    if (i < 0)
        return;
    p.requests[i].record = record;
    p.requests[i].chainExpected = record.chain;
    for (int32_t j = 0; j < kStreamRequests; ++j) {
        StreamRequest& earlier = p.requests[j];
        if (j == i || !earlier.inUse || !earlier.chainExpected || earlier.continuation >= 0 ||
            earlier.record.channel != record.channel)
            continue;
        // The chain goes on from its last link.
        earlier.continuation = i;
        earlier.chainExpected = false;
        return;
    }
    p.requests[i] = StreamRequest{};
}

void Stop(StreamPlayerData& p, const SampleStopRecord& stop)
{
    const bool every = intptr_t(stop.identity) == -1 || !stop.identity;
    for (int32_t i = 0; i < kStreamRequests; ++i) {
        StreamRequest& request = p.requests[i];
        if (!request.inUse || !request.handler)
            continue;
        if ((!every && request.record.identity != stop.identity) ||
            (stop.channel != kEveryChannel && request.record.channel != stop.channel))
            continue;
        ComponentInstance* handler = request.handler;
        ReleaseChain(p, i);
        Component_Close(handler);
    }
}

void Levels(StreamPlayerData& p, const void* payload)
{
    const auto& r = *static_cast<const SampleLevelRecord*>(payload);
    const auto clamp = [](int32_t v) { return uint8_t(v < 0 ? 0 : v > 127 ? 127 : v); };
    const int32_t c = r.channel & 15;
    switch (r.operation) {
    case 0: p.channelVolume[c] = clamp(r.value); break;
    case 1: p.channelBalance[c] = clamp(r.value); break;
    case 2: p.masterVolume = clamp(r.value); break;
    case 3: p.masterBalance = clamp(r.value); break;
    case 4: {
        const auto& all = *static_cast<const SampleAllLevelsRecord*>(payload);
        p.masterVolume = clamp(all.masterVolume);
        p.masterBalance = clamp(all.masterBalance);
        for (int32_t k = 0; k < 16; ++k) {
            p.channelVolume[k] = clamp(all.channelVolume);
            p.channelBalance[k] = clamp(all.channelBalance);
        }
        break;
    }
    default: return;
    }
    for (int32_t i = 0; i < kStreamRequests; ++i)
        if (p.requests[i].inUse && p.requests[i].handler)
            SendLevels(p, i);
}

int32_t Run(StreamPlayerData& p, int32_t index, void* payload)
{
    switch (index) {
    case 0: Start(p, *static_cast<const SampleStartRecord*>(payload)); return 1;
    case 1: Continue(p, *static_cast<const SampleStartRecord*>(payload)); return 1;
    case 2: Stop(p, *static_cast<const SampleStopRecord*>(payload)); return 1;
    case 3: {
        const uint8_t* identity = *static_cast<const uint8_t* const*>(payload);
        for (int32_t i = 0; i < kStreamRequests; ++i)
            if (p.requests[i].inUse && !p.requests[i].handler && p.requests[i].record.identity == identity)
                ReleaseChain(p, i);
        return 1;
    }
    case 4: Levels(p, payload); return 1;
    default: return 0;
    }
}

uint32_t PayloadSize(int32_t index, const void* payload)
{
    switch (index) {
    case 0:
    case 1: return sizeof(SampleStartRecord);
    case 2: return sizeof(SampleStopRecord);
    case 3: return sizeof(const uint8_t*);
    case 4:
        return static_cast<const SampleLevelRecord*>(payload)->operation == 4 ? sizeof(SampleAllLevelsRecord)
                                                                              : sizeof(SampleLevelRecord);
    default: return 0;
    }
}
static_assert(sizeof(SampleStartRecord) <= sizeof(StreamOperation::payload));
static_assert(sizeof(SampleAllLevelsRecord) <= sizeof(StreamOperation::payload));

// The MIDI handler beside the stream player on `sequencer`, or with -1 the
// one whose decoder is filling its stream (the player's messages then come
// from that decoder).
MidiHandlerData* SiblingHandler(const StreamPlayerData& p, int32_t sequencer)
{
    ComponentInstance* player = p.own ? p.own->parent : nullptr;
    for (ComponentInstance* child = player ? *Component_Children(player) : nullptr; child; child = child->nextSibling)
        if (MidiHandlerData* h = MidiHandler_Data(child))
            if (h->slot >= 0 && (sequencer < 0 ? h->filling : h->sequencer == sequencer))
                return h;
    return nullptr;
}

bool CallBackTaken(const StreamPlayerData& p, uint8_t value)
{
    for (const StreamOperation& operation : p.scheduled)
        if (operation.inUse && operation.callBack == value)
            return true;
    return false;
}

// The child scheduler: what the decoder sends while it runs ahead of the
// device waits for a call-back that the handler's stream carries at the
// event's time. False when nothing is free: the operation runs at once.
bool Schedule(StreamPlayerData& p, int32_t index, const void* payload, MidiHandlerData& h)
{
    StreamOperation* free = nullptr;
    for (StreamOperation& operation : p.scheduled)
        if (!operation.inUse) {
            free = &operation;
            break;
        }
    if (!free)
        return false;
    for (int32_t tries = 0; tries <= kLastCallBack - kFirstCallBack; ++tries) {
        const uint8_t value = p.nextCallBack;
        p.nextCallBack = value >= kLastCallBack ? kFirstCallBack : uint8_t(value + 1);
        if (CallBackTaken(p, value))
            continue;
        free->index = index;
        std::memcpy(free->payload, payload, PayloadSize(index, payload));
        free->callBack = value;
        free->order = p.nextOrder++;
        free->inUse = true;
        MidiEventRecord callBack{kMidiCallBack, 0, 0, value};
        Component_SendMessage(h.own, kMessageEncode, &callBack);
        return true;
    }
    return false;
}

// The device has played a call-back of `sequencer`: every operation
// scheduled up to it runs, in order (the device shows only the last
// call-back of a block).
void CallBack(StreamPlayerData& p, int32_t sequencer)
{
    if (sequencer < 0 || !SiblingHandler(p, sequencer))
        return;
    const uint8_t value = zap_Read(16u * uint32_t(sequencer + 1) + 10) & 0x7F;
    const StreamOperation* due = nullptr;
    for (const StreamOperation& operation : p.scheduled)
        if (operation.inUse && operation.callBack == value)
            due = &operation;
    if (!due)
        return;
    const uint32_t last = due->order;
    for (;;) {
        StreamOperation* first = nullptr;
        for (StreamOperation& operation : p.scheduled)
            if (operation.inUse && int32_t(last - operation.order) >= 0 &&
                (!first || int32_t(first->order - operation.order) > 0))
                first = &operation;
        if (!first)
            return;
        first->inUse = false;
        Run(p, first->index, first->payload);
    }
}

int32_t PlayerMessage(void* data, int32_t index, void* payload)
{
    StreamPlayerData& p = Player(data);
    if (!payload || index < 0 || index > 4)
        return 0;
    if (MidiHandlerData* h = SiblingHandler(p, -1))
        if (Schedule(p, index, payload, *h))
            return 1;
    return Run(p, index, payload);
}

void PlayerNotice(void* data, int32_t code, int32_t value)
{
    if (code == kNoticeCallBack)
        CallBack(Player(data), value);
}

void PlayerInitialise(void* data, ComponentInstance* instance)
{
    std::memset(data, 0, sizeof(StreamPlayerData));
    StreamPlayerData& p = Player(data);
    p.own = instance;
    for (int32_t c = 0; c < 16; ++c) {
        p.channelVolume[c] = 127;
        p.channelBalance[c] = 64;
    }
    p.masterVolume = 127;
    p.masterBalance = 64;
    p.percent = 100;
    p.nextCallBack = kFirstCallBack;
}

void PlayerSetHandle(uint16_t, void* data) { PlayerInitialise(data, Player(data).own); }

ComponentInstance** PlayerChildren(void* data) { return &Player(data).children; }

int32_t PlayerClose(void* data)
{
    StreamPlayerData& p = Player(data);
    for (ComponentInstance* child = p.children; child;) {
        ComponentInstance* next = child->nextSibling;
        Component_Close(child);
        child = next;
    }
    for (int32_t i = 0; i < kStreamRequests; ++i)
        p.requests[i] = StreamRequest{};
    for (StreamOperation& operation : p.scheduled)
        operation.inUse = false;
    return 1;
}

int32_t PlayerStop(void* data, void*)
{
    SampleStopRecord every{reinterpret_cast<const uint8_t*>(intptr_t(-1)), kEveryChannel};
    // What was decoded but not yet played is not to sound.
    for (StreamOperation& operation : Player(data).scheduled)
        operation.inUse = false;
    // A stop ends a pause: what is started next sounds.
    Player(data).paused = false;
    Stop(Player(data), every);
    return 1;
}

// Method slot 17: payload 1 pauses every sounding sample, anything else
// resumes them.
int32_t PlayerPause(void* data, void* payload)
{
    StreamPlayerData& p = Player(data);
    p.paused = payload && *static_cast<const int32_t*>(payload) == 1;
    for (ComponentInstance* child = p.children; child; child = child->nextSibling)
        if (child->descriptor == &kHandlerDescriptor)
            PauseStream(Handler(child->data), p.paused);
    return 1;
}

constexpr KindDescriptor kPlayerDescriptor = {
    .kind = 4,
    .name = "DH_PCMPLAY",
    .handler = PlayerMessage,
    .dataSize = sizeof(StreamPlayerData),
    .eventMap = "\x07\x00\x0B\x01  ",
    .setHandle = PlayerSetHandle,
    .childList = PlayerChildren,
    .initialise = PlayerInitialise,
    .close = PlayerClose,
    .notify = PlayerNotice,
    .methods = {nullptr, PlayerStop, PlayerPause},
};

}  // namespace

const KindDescriptor* StreamPlayer_Descriptor() { return &kPlayerDescriptor; }
const KindDescriptor* StreamHandler_Descriptor() { return &kHandlerDescriptor; }

StreamPlayerData* StreamPlayer_Data(ComponentInstance* player)
{
    return player && player->descriptor == &kPlayerDescriptor ? &Player(player->data) : nullptr;
}

void StreamPlayer_Service(ComponentInstance* player)
{
    StreamPlayerData* p = StreamPlayer_Data(player);
    if (!p)
        return;
    for (ComponentInstance* child = p->children; child;) {
        ComponentInstance* next = child->nextSibling;
        if (child->descriptor == &kHandlerDescriptor)
            HandlerRound(Handler(child->data));
        child = next;
    }
}

void StreamPlayer_Prepare(ComponentInstance* player)
{
    if (StreamPlayerData* p = StreamPlayer_Data(player))
        for (StreamOperation& operation : p->scheduled)
            operation.inUse = false;
}

int32_t StreamPlayer_Scheduled(ComponentInstance* player)
{
    const StreamPlayerData* p = StreamPlayer_Data(player);
    int32_t count = 0;
    for (int32_t i = 0; p && i < kStreamScheduled; ++i)
        count += p->scheduled[i].inUse ? 1 : 0;
    return count;
}
