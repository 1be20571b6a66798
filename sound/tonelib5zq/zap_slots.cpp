// The playback slots' state machine and the commands on it. Melody objects
// report back through engine events, which may arrive while the machine
// runs a step: the busy flag then keeps them for the running loop.
#include "sound/tonelib5zq/zap_slots.h"

#include <cstring>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_graph.h"
#include "sound/tonelib5zq/media_kinds.h"
#include "sound/tonelib5zq/zap_melody.h"

namespace {

constexpr uint8_t kEventStepDone = 255;
constexpr uint32_t kMaxStartMs = 4260000;
constexpr int32_t kDefaultRate = 32000;
constexpr int32_t kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr int32_t kGraphKind = 17;
constexpr int32_t kDeviceModeKind = 9;
constexpr int32_t kMessageRate = 2560;
constexpr int32_t kMessageMode = 2561;
constexpr int32_t kMessageSwitch = 2562;
constexpr uint8_t kOutputNodeType = 2;
constexpr int32_t kBindPlayerMessage = 2;

// First flag byte.
enum : uint8_t {
    kFlagKind4 = 0x01,
    kFlagChanged = 0x02,
    kFlagReady = 0x04,
    kFlagStopped = 0x08,
    kFlagPlayWanted = 0x10,
    kFlagStopWanted = 0x20,
    kFlagFreed = 0x40,
    kFlagReleaseWanted = 0x80,
};
// Second flag byte.
enum : uint8_t {
    kFlag2Stopped = 0x01,
    kFlag2Event9 = 0x02,
    kFlag2Position = 0x04,
    kFlag2Notifier0 = 0x08,
    kFlag2Notifier1 = 0x10,
};

// Notifications to the players' handler.
enum : int32_t {
    kNoteDataAccepted = 16,
    kNoteDataRefused = 17,
    kNoteStarted = 32,
    kNoteRepeat = 33,
    kNoteEndOfData = 34,
    kNoteEnded = 35,
    kNotePaused = 48,
    kNoteCleared = 64,
    kNoteReleased = 65,
    kNoteSync = 80,
    kNoteVolume = 96,
};

using SlotAction = void (*)(ZapSlot& slot);
using SlotGuard = bool (*)(const ZapSlot& slot);
using SlotStep = int32_t (*)(ZapSlot& slot);

struct Transition {
    uint8_t event;
    uint8_t target;  // 0: stay
    SlotAction action;
    SlotGuard guard;
};

struct StateDef {
    uint8_t id;
    SlotAction enter;
    SlotStep step;
    SlotAction exit;
    const Transition* transitions;  // ended by {0, 0}
};

ZapMelody* Melody(const ZapSlot& s) { return static_cast<ZapMelody*>(s.melody); }
void Notify(const ZapSlot& s, int32_t number, int32_t value = 0) { zap_ReportEvent(s.number, number, value); }
SoundGraph* Graph() { return static_cast<SoundGraph*>(Component_DataOfKind(kGraphKind)); }

bool FlagSet(const ZapSlot& s, uint8_t flag) { return (s.flags & flag) != 0; }
bool ChangedSet(const ZapSlot& s) { return FlagSet(s, kFlagChanged); }
bool ChangedClear(const ZapSlot& s) { return !FlagSet(s, kFlagChanged); }
bool PlayWanted(const ZapSlot& s) { return FlagSet(s, kFlagPlayWanted); }
bool ReleaseWanted(const ZapSlot& s) { return FlagSet(s, kFlagReleaseWanted); }

void WantRelease(ZapSlot& s) { s.flags |= kFlagReleaseWanted; }
void WantPlay(ZapSlot& s) { s.flags |= kFlagPlayWanted; }
void StopObject(ZapSlot& s) { ZapMelody_Stop(Melody(s)); }
void StopAndWantPlay(ZapSlot& s)
{
    ZapMelody_Stop(Melody(s));
    s.flags |= kFlagPlayWanted;
}
void NotifyAccepted(ZapSlot& s) { Notify(s, kNoteDataAccepted, (s.flags2 & kFlag2Event9) ? 1 : 0); }

// The slot's bound output node (a player node) follows the object's play instance, which
// each load opens anew; none unbinds it.
void BindNode(const ZapSlot& s, ComponentInstance* player)
{
    SoundGraph* graph = Graph();
    GraphNode* n = graph && s.node ? Graph_FindNode(*graph, s.node) : nullptr;
    if (!n || n->type != kOutputNodeType || n->instance == player)
        return;
    const GraphNodeMessage bind{kBindPlayerMessage, player};
    (void)Graph_NodeMessage(n, &bind);
}

// The bound node's 3D state, when the node is a 3D processor whose
// position was set (its mode word is 0 until then).
bool ReadNode3D(const ZapSlot& s, ZapPosition3D* out)
{
    SoundGraph* graph = Graph();
    const GraphNode* n = graph && s.node ? Graph_FindNode(*graph, s.node) : nullptr;
    int32_t record[kGraphPositionBytes / 4] = {kGraphPositionRecord};
    if (!n || Graph_NodeQuery(n, record) != 1 || record[1] == 0)
        return false;
    int16_t at[3];
    std::memcpy(at, &record[2], sizeof at);
    *out = ZapPosition3D{1, at[0], at[1], at[2]};
    return true;
}

void SetNodeHold(const ZapSlot& s, int32_t hold)
{
    // The player node keeps no hold of its own yet; the object pauses.
    (void)s;
    (void)hold;
}

void Pause(ZapSlot& s)
{
    ZapMelody_Pause(Melody(s), true);
    SetNodeHold(s, 1);
    Notify(s, kNotePaused);
}

void Resume(ZapSlot& s)
{
    SetNodeHold(s, 0);
    ZapMelody_Pause(Melody(s), false);
}

void EndPass(ZapSlot& s)
{
    s.flags |= kFlagChanged;
    Notify(s, kNoteEnded);
}

void EnterIdle(ZapSlot& s)
{
    s.flags2 |= kFlag2Notifier0 | kFlag2Notifier1;
    s.flags &= kFlagChanged | kFlagReady | kFlagStopped;
    for (auto& record : s.channelSettings) {
        std::memset(record, 0, kZapChannelSettingBytes);
        record[0] = 255;
    }
}

void EnterPreparing(ZapSlot& s)
{
    s.lastPosition = 0;
    s.flags &= uint8_t(~(kFlagChanged | kFlagReady | kFlagStopped));
    s.flags2 &= uint8_t(~(kFlag2Stopped | kFlag2Event9));
}

int32_t StepPreparing(ZapSlot& s)
{
    ZapMelody* m = Melody(s);
    switch (s.machine.step) {
    case 0:
        if (!ZapMelody_Load(m, s.data)) {
            Notify(s, kNoteDataRefused, kZapRefused);
            zap_Post(s.number, 65);
            return 0;
        }
        BindNode(s, ZapMelody_Player(m));
        s.machine.step = 1;
        return 0;
    case 1:
        ZapMelody_SetTone(m, s.tone, s.sync);
        ZapMelody_Begin(m, s.data, s.play);
        s.machine.step = 3;
        return 0;
    default:
        ZapMelody_Prepare(m);
        return FlagSet(s, kFlagReady) ? 2 : 1;
    }
}

void ExitPreparing(ZapSlot& s) { ZapMelody_EndPreparation(Melody(s)); }
void ExitPrepared(ZapSlot& s) { s.flags &= uint8_t(~kFlagStopWanted); }

void EnterPlaying(ZapSlot& s)
{
    s.flags &= uint8_t(~kFlagPlayWanted);
    Notify(s, kNoteStarted);
    ZapMelody_NotifierSwitch(Melody(s), 0, (s.flags2 & kFlag2Notifier0) != 0);
    ZapMelody_NotifierSwitch(Melody(s), 1, (s.flags2 & kFlag2Notifier1) != 0);
    if (s.flags2 & kFlag2Position) {
        s.flags2 &= uint8_t(~kFlag2Position);
        ZapMelody_Position3D(Melody(s), s.position);
    }
}

int32_t StepPlaying(ZapSlot& s)
{
    if (s.machine.step == 0) {
        s.machine.step = 1;
        ZapMelody_Play(Melody(s));
    }
    return FlagSet(s, kFlagStopWanted) ? 2 : 1;
}

void ResetPosition(ZapSlot& s) { s.position = ZapPosition3D{}; }

int32_t StepEnding(ZapSlot& s)
{
    if (s.machine.step == 0) {
        s.machine.step = 1;
        ZapMelody_Stop(Melody(s));
        ResetPosition(s);
    }
    return (s.flags2 & kFlag2Stopped) ? 2 : 1;
}

int32_t StepRepreparing(ZapSlot& s)
{
    if (s.machine.step == 0) {
        s.machine.step = 1;
        ZapMelody_Stop(Melody(s));
    }
    return FlagSet(s, kFlagStopped) ? 2 : 1;
}

int32_t StepUnloading(ZapSlot& s)
{
    if (s.machine.step == 0) {
        s.machine.step = 1;
        s.flags &= uint8_t(~kFlagFreed);
        ZapMelody* m = Melody(s);
        ResetPosition(s);
        BindNode(s, nullptr);
        if (!m || ZapMelody_Free(m) != 0)
            s.flags |= kFlagFreed;
    }
    if (!FlagSet(s, kFlagFreed))
        return 1;
    s.melody = nullptr;
    s.data = nullptr;
    return 2;
}

void ExitUnloading(ZapSlot& s) { Notify(s, kNoteCleared); }

int32_t StepReleasing(ZapSlot& s)
{
    Notify(s, kNoteReleased);
    return 2;
}

constexpr Transition kFree[] = {{16, kSlotIdle, nullptr, nullptr}, {0, 0, nullptr, nullptr}};
constexpr Transition kIdle[] = {{32, kSlotDataSet, nullptr, nullptr},  {240, kSlotReleasing, nullptr, nullptr},
                                {112, 0, nullptr, nullptr},            {97, 0, nullptr, nullptr},
                                {98, 0, nullptr, nullptr},             {0, 0, nullptr, nullptr}};
constexpr Transition kDataSet[] = {{64, kSlotIdle, nullptr, nullptr},      {33, kSlotPreparing, nullptr, nullptr},
                                   {48, kSlotPreparing, WantPlay, nullptr}, {97, 0, nullptr, nullptr},
                                   {98, 0, nullptr, nullptr},               {121, 0, nullptr, nullptr},
                                   {240, kSlotUnloading, WantRelease, nullptr}, {0, 0, nullptr, nullptr}};
constexpr Transition kPreparing[] = {{240, kSlotUnloading, WantRelease, nullptr},
                                     {65, kSlotUnloading, nullptr, nullptr},
                                     {48, 0, WantPlay, nullptr},
                                     {97, 0, nullptr, nullptr},
                                     {98, 0, nullptr, nullptr},
                                     {kEventStepDone, kSlotPrepared, NotifyAccepted, nullptr},
                                     {0, 0, nullptr, nullptr}};
constexpr Transition kPrepared[] = {{240, kSlotUnloading, WantRelease, nullptr},
                                    {65, kSlotUnloading, nullptr, nullptr},
                                    {33, kSlotPreparing, StopObject, ChangedSet},
                                    {33, 0, NotifyAccepted, ChangedClear},
                                    {48, kSlotPreparing, StopAndWantPlay, ChangedSet},
                                    {48, kSlotPlaying, nullptr, nullptr},
                                    {97, 0, nullptr, nullptr},
                                    {98, 0, nullptr, nullptr},
                                    {kEventStepDone, kSlotPlaying, nullptr, PlayWanted},
                                    {0, 0, nullptr, nullptr}};
constexpr Transition kPlaying[] = {{240, kSlotUnloading, WantRelease, nullptr},
                                   {96, 0, nullptr, nullptr},
                                   {65, kSlotUnloading, nullptr, nullptr},
                                   {80, kSlotPaused, Pause, nullptr},
                                   {81, kSlotPaused, nullptr, nullptr},
                                   {98, 0, nullptr, nullptr},
                                   {99, 0, nullptr, nullptr},
                                   {113, 0, nullptr, nullptr},
                                   {128, 0, nullptr, nullptr},
                                   {120, 0, nullptr, nullptr},
                                   {kEventStepDone, kSlotEnding, nullptr, nullptr},
                                   {0, 0, nullptr, nullptr}};
constexpr Transition kEnding[] = {{240, kSlotUnloading, WantRelease, nullptr}, {65, kSlotUnloading, nullptr, nullptr},
                                  {97, 0, nullptr, nullptr},                   {98, 0, nullptr, nullptr},
                                  {kEventStepDone, kSlotPrepared, EndPass, nullptr}, {0, 0, nullptr, nullptr}};
constexpr Transition kPaused[] = {{240, kSlotUnloading, WantRelease, nullptr},
                                  {65, kSlotUnloading, nullptr, nullptr},
                                  {33, kSlotRepreparing, nullptr, nullptr},
                                  {48, kSlotRepreparing, WantPlay, ChangedSet},
                                  {48, kSlotPlaying, Resume, nullptr},
                                  {97, 0, nullptr, nullptr},
                                  {98, 0, nullptr, nullptr},
                                  {113, 0, nullptr, nullptr},
                                  {128, 0, nullptr, nullptr},
                                  {0, 0, nullptr, nullptr}};
constexpr Transition kRepreparing[] = {{240, kSlotUnloading, WantRelease, nullptr},
                                       {65, kSlotUnloading, nullptr, nullptr},
                                       {97, 0, nullptr, nullptr},
                                       {98, 0, nullptr, nullptr},
                                       {kEventStepDone, kSlotPreparing, nullptr, nullptr},
                                       {0, 0, nullptr, nullptr}};
constexpr Transition kUnloading[] = {{240, 0, WantRelease, nullptr},
                                     {kEventStepDone, kSlotReleasing, nullptr, ReleaseWanted},
                                     {kEventStepDone, kSlotIdle, nullptr, nullptr},
                                     {0, 0, nullptr, nullptr}};
constexpr Transition kReleasing[] = {{kEventStepDone, kSlotFree, nullptr, nullptr}, {0, 0, nullptr, nullptr}};

constexpr StateDef kStates[] = {
    {kSlotFree, nullptr, nullptr, nullptr, kFree},
    {kSlotIdle, EnterIdle, nullptr, nullptr, kIdle},
    {kSlotDataSet, nullptr, nullptr, nullptr, kDataSet},
    {kSlotPreparing, EnterPreparing, StepPreparing, ExitPreparing, kPreparing},
    {kSlotPrepared, nullptr, nullptr, ExitPrepared, kPrepared},
    {kSlotPlaying, EnterPlaying, StepPlaying, nullptr, kPlaying},
    {kSlotEnding, nullptr, StepEnding, nullptr, kEnding},
    {kSlotPaused, nullptr, nullptr, nullptr, kPaused},
    {kSlotRepreparing, nullptr, StepRepreparing, nullptr, kRepreparing},
    {kSlotUnloading, nullptr, StepUnloading, ExitUnloading, kUnloading},
    {kSlotReleasing, nullptr, StepReleasing, nullptr, kReleasing},
};

const StateDef* StateOf(uint8_t id)
{
    for (const StateDef& s : kStates)
        if (s.id == id)
            return &s;
    return nullptr;
}

bool Accepts(const ZapSlot& s, uint8_t event)
{
    const StateDef* state = StateOf(s.machine.state);
    if (!state)
        return false;
    for (const Transition* t = state->transitions; t->event || t->target; ++t)
        if (t->event == event)
            return true;
    return false;
}

void Record(ZapStateRecord& m)
{
    std::memmove(m.history[1], m.history[0], sizeof m.history - sizeof m.history[0]);
    m.history[0][0] = m.state;
    m.history[0][1] = m.step;
}

void Dispatch(ZapSlot& s)
{
    ZapStateRecord& m = s.machine;
    const uint8_t event = m.pending;
    m.pending = 0;
    const StateDef* state = StateOf(m.state);
    if (!state)
        return;
    for (const Transition* t = state->transitions; t->event || t->target; ++t) {
        const bool matches = t->event == event || (t->event == kEventStepDone && m.step == kEventStepDone);
        if (!matches)
            continue;
        const bool allowed = !t->guard || t->guard(s);
        if (t->target == 0 || t->target == m.state) {
            if (allowed && t->action)
                t->action(s);
            return;
        }
        if (!allowed)
            continue;
        if (t->action)
            t->action(s);
        if (state->exit)
            state->exit(s);
        m.state = t->target;
        m.step = 0;
        Record(m);
        if (const StateDef* target = StateOf(m.state); target && target->enter)
            target->enter(s);
        return;
    }
}

void RunMachine(ZapSlot& s)
{
    ZapStateRecord& m = s.machine;
    if (m.busy)
        return;
    m.busy = 1;
    for (;;) {
        while (m.pending)
            Dispatch(s);
        if (m.step == kEventStepDone)
            break;
        const StateDef* state = StateOf(m.state);
        if (!state || !state->step) {
            m.step = kEventStepDone;
            m.pending = kEventStepDone;
            continue;
        }
        const int32_t result = state->step(s);
        if (result == 2) {
            m.step = kEventStepDone;
            m.pending = kEventStepDone;
        } else if (result == 1 && !m.pending) {
            break;
        }
    }
    m.busy = 0;
}

// A taken slot: free slots count as unknown.
ZapSlot* Taken(int32_t number)
{
    ZapSlot* s = zap_CommandSlot(number);
    return s && s->machine.state != kSlotFree ? s : nullptr;
}

int32_t Report(int32_t slot, int32_t command, int32_t result, int32_t extra = 0)
{
    zap_ReportResult(slot, command, result, extra);
    return result;
}

// A post that reports its command's result.
int32_t PostCommand(int32_t slot, int32_t command, uint8_t event, bool needsObject = false)
{
    ZapSlot* s = Taken(slot);
    if (!s)
        return Report(slot, command, kZapUnknownSlot);
    if (needsObject && !s->melody)
        return Report(slot, command, kZapNotAccepted);
    return Report(slot, command, zap_Post(slot, event));
}

void ResetSlot(ZapSlot& s)
{
    const uint8_t number = s.number;
    s = ZapSlot{};
    s.number = number;
    s.play = ZapPlayParameters{0, 1, -1, 1, 0};
    s.tone = ZapToneParameters{0, 0, 100, 100, 0};
    s.mode[0] = 1;
    s.mode[1] = 7;
    s.machine.state = kSlotFree;
}

void MelodyEvent(int32_t event, int32_t number, int32_t value)
{
    ZapSlot* s = zap_CommandSlot(number);
    if (!s)
        return;
    switch (event) {
    case kMelodyReady: s->flags |= kFlagReady; RunMachine(*s); break;
    case kMelodyRepeat: Notify(*s, kNoteRepeat); break;
    case kMelodyStopRequest: s->flags |= kFlagStopWanted; RunMachine(*s); break;
    case kMelodyEndOfData: Notify(*s, kNoteEndOfData); break;
    case kMelody3DRead:
        if (!ReadNode3D(*s, &s->shared3D) && !ZapMelody_Read3D(Melody(*s), &s->shared3D))
            s->shared3D = s->position;
        break;
    case kMelodyFreed: s->flags |= kFlagFreed; RunMachine(*s); break;
    case kMelodyStopped:
        // The stopped object's play instance is closed.
        BindNode(*s, nullptr);
        s->flags |= kFlagStopped;
        s->flags2 |= kFlag2Stopped;
        RunMachine(*s);
        break;
    case 9: s->flags2 |= kFlag2Event9; break;
    case 10: Notify(*s, 83); break;
    case kMelodySync:
        if (!(value & 0x80))
            Notify(*s, kNoteSync, value);
        else if ((value & 0x0F) == 0 || (value & 0x0F) == 1)
            Notify(*s, (value & 0x10) ? 82 : 81);
        break;
    case kMelodyStatusRecord: Notify(*s, 84, value); break;
    case kMelodyPosition: s->lastPosition = uint32_t(value); break;
    case kMelodyVolumeApplied: Notify(*s, kNoteVolume); break;
    default: break;
    }
}

// The rate the data needs, made the output rate when no slot plays.
int32_t AdaptRate(const MediaKindDescriptor& kind, const MediaData& data)
{
    int32_t rate = kDefaultRate;
    if (kind.DefaultRate)
        (void)kind.DefaultRate(data, &rate);
    ZapOutputConfiguration& output = zap_OutputConfigurationForUpdate();
    if (rate == output.sampleRate)
        return kZapOk;
    for (int32_t n = 1; n <= zap_CommandSlotCount(); ++n) {
        const int32_t status = zap_StatusOfState(zap_CommandSlot(n)->machine.state);
        if (status != 0 && status != 1)
            return kZapRateBusy;
    }
    bool listed = false;
    for (int32_t r : kRates)
        listed = listed || r == rate;
    if (!listed)
        return kZapBadArgument;
    output.sampleRate = rate;
    if (ComponentInstance* device = Component_FindOpen(kDeviceModeKind, 0))
        (void)Component_SendMessage(device, kMessageRate, &rate);
    return kZapOk;
}

int32_t SetData(int32_t slot, const ZapDataDescriptor* data, int32_t kind)
{
    ZapSlot* s = Taken(slot);
    if (!s)
        return kZapUnknownSlot;
    if (!data || !data->data || data->length == 0)
        return kZapBadArgument;
    if (!Accepts(*s, 32))
        return kZapNotAccepted;
    const MediaData media{data->data, data->length};
    if (kind == 0)
        kind = MediaKind_Detect(media);
    MediaKindDescriptor descriptor{};
    MediaKind_Fill(kind, descriptor);
    if (kind == 0 || !descriptor.Validate || !descriptor.Validate(media))
        return kZapRefused;
    if (const int32_t rate = AdaptRate(descriptor, media); rate != kZapOk)
        return rate;
    ZapMelody* melody = nullptr;
    if (const int32_t made = ZapMelody_Create(slot, data, kind, &melody); made != 0)
        return made;
    s->melody = melody;
    s->data = data;
    ZapMelody_SlotMode(melody, s->mode[0], s->mode[1]);
    if (kind == kMediaKindSelector)
        s->flags |= kFlagKind4;
    return zap_Post(slot, 32);
}

}  // namespace

int32_t zap_StatusOfState(uint8_t state)
{
    switch (state) {
    case kSlotFree: return 0;
    case kSlotIdle: return 1;
    case kSlotDataSet: return 2;
    case kSlotPreparing:
    case kSlotRepreparing: return 3;
    case kSlotPrepared: return 4;
    case kSlotPlaying:
    case kSlotEnding: return 5;
    case kSlotPaused: return 6;
    case kSlotUnloading: return 7;
    case kSlotReleasing: return 8;
    default: return 0;
    }
}

void zap_SlotsReset() { ZapMelody_SetSink(MelodyEvent); }

int32_t zap_Post(int32_t slot, uint8_t event)
{
    ZapSlot* s = zap_CommandSlot(slot);
    if (!s || (s->machine.state == kSlotFree && event != 16))
        return kZapUnknownSlot;
    if (!Accepts(*s, event))
        return kZapNotAccepted;
    s->machine.pending = event;
    RunMachine(*s);
    return kZapOk;
}

int32_t zap_Allocate(uint8_t* outSlot)
{
    if (!outSlot)
        return Report(0, 16, kZapBadArgument);
    for (int32_t n = 1; n <= zap_CommandSlotCount(); ++n) {
        ZapSlot* s = zap_CommandSlot(n);
        if (s->machine.state != kSlotFree)
            continue;
        ResetSlot(*s);
        *outSlot = uint8_t(n);
        return Report(n, 16, zap_Post(n, 16));
    }
    return Report(0, 16, kZapUnknownSlot);
}

int32_t zap_Release(int32_t slot) { return PostCommand(slot, 16, 240); }

int32_t zap_SetData(int32_t slot, const ZapDataDescriptor* data, int32_t kind)
{
    return Report(slot, 17, SetData(slot, data, kind));
}

int32_t zap_Prepare(int32_t slot) { return PostCommand(slot, 19, 33); }
int32_t zap_Play(int32_t slot) { return PostCommand(slot, 20, 48, true); }
int32_t zap_Stop(int32_t slot) { return PostCommand(slot, 21, 80, true); }
int32_t zap_Clear(int32_t slot) { return PostCommand(slot, 30, 65, true); }

int32_t zap_SetPlayParameters(int32_t slot, const ZapPlayParameters& play)
{
    ZapSlot* s = Taken(slot);
    if (!s)
        return Report(slot, 32, kZapUnknownSlot);
    if (play.startMs > kMaxStartMs)
        return Report(slot, 32, kZapBadArgument);
    if (!Accepts(*s, 97))
        return Report(slot, 32, kZapNotAccepted);
    const ZapPlayParameters& p = s->play;
    if (p.field0 != play.field0 || p.repeatCount != play.repeatCount || p.field2 != play.field2 ||
        p.field3 != play.field3 || p.startMs != play.startMs) {
        s->play = play;
        s->flags |= kFlagChanged;
    }
    return Report(slot, 32, kZapOk);
}

int32_t zap_Volume(int32_t slot, int32_t value)
{
    ZapSlot* s = Taken(slot);
    if (!s)
        return Report(slot, 34, kZapUnknownSlot);
    const uint8_t volume = uint8_t(value);
    if (volume > 100)
        return Report(slot, 34, kZapBadArgument);
    s->tone.volume = volume;
    if (s->melody)
        ZapMelody_Volume(Melody(*s), volume);
    else
        Notify(*s, kNoteVolume);
    return Report(slot, 34, kZapOk);
}

int32_t zap_KeyShift(int32_t slot, int32_t value)
{
    ZapSlot* s = Taken(slot);
    if (!s)
        return Report(slot, 35, kZapUnknownSlot);
    if (value < -12 || value > 12)
        return Report(slot, 35, kZapBadArgument);
    s->tone.keyShift = int8_t(value);
    ZapMelody_KeyShift(Melody(*s), value);
    return Report(slot, 35, kZapOk);
}

int32_t zap_Tempo(int32_t slot, int32_t value)
{
    ZapSlot* s = Taken(slot);
    if (!s)
        return Report(slot, 36, kZapUnknownSlot);
    if (value < 20 || value > 400)
        return Report(slot, 36, kZapBadArgument);
    s->tone.tempo = uint16_t(value);
    ZapMelody_Tempo(Melody(*s), value);
    return Report(slot, 36, kZapOk);
}

int32_t zap_CurrentTime(int32_t slot, uint32_t* out)
{
    ZapSlot* s = Taken(slot);
    if (!s)
        return Report(slot, 40, kZapUnknownSlot);
    if (!out)
        return Report(slot, 40, kZapBadArgument);
    *out = Accepts(*s, 128) ? ZapMelody_Position(Melody(*s)) : s->lastPosition;
    return Report(slot, 40, kZapOk);
}

int32_t zap_SyncSource(int32_t slot, const uint8_t (&entry)[4])
{
    ZapSlot* s = Taken(slot);
    if (!s)
        return Report(slot, 41, kZapUnknownSlot);
    if (entry[1] > 3 || entry[2] > 15 || entry[3] > 127)
        return Report(slot, 41, kZapBadArgument);
    ZapSyncSource& stored = s->sync[entry[1]];
    stored = ZapSyncSource{entry[0], entry[1], entry[2], entry[3]};
    ZapMelody_SyncSource(Melody(*s), entry[1], stored);
    return Report(slot, 41, kZapOk);
}

int32_t zap_SlotMode(int32_t slot, int32_t kind, int32_t count)
{
    ZapSlot* s = Taken(slot);
    if (!s)
        return Report(slot, 48, kZapUnknownSlot);
    if (kind != 0 && kind != 1)
        return Report(slot, 48, kZapBadArgument);
    if (!Accepts(*s, 112))
        return Report(slot, 48, kZapNotAccepted);
    s->mode[0] = kind;
    s->mode[1] = count;
    return Report(slot, 48, kZapOk);
}

int32_t zap_Status(int32_t slot, int32_t* out)
{
    ZapSlot* s = Taken(slot);
    if (!out)
        return Report(slot, 80, kZapBadArgument);
    // A free slot reads as status 0 rather than as an error: the players
    // wait for their slot's release to end there.
    ZapSlot* any = zap_CommandSlot(slot);
    if (!any)
        return Report(slot, 80, kZapUnknownSlot);
    *out = zap_StatusOfState((s ? s : any)->machine.state);
    return Report(slot, 80, kZapOk);
}

int32_t zap_OutputProcessing(int32_t on)
{
    ZapOutputConfiguration& output = zap_OutputConfigurationForUpdate();
    const int32_t value = on ? 1 : 0;
    if (output.processing != value) {
        output.processing = value;
        if (ComponentInstance* device = Component_FindOpen(kDeviceModeKind, 0)) {
            int32_t mode = output.processingMode;
            (void)Component_SendMessage(device, kMessageMode, &mode);
            (void)Component_SendMessage(device, kMessageSwitch, &output.processing);
        }
    }
    return Report(0, 164, kZapOk);
}

int32_t zap_BindNode(int32_t slot, uint8_t node)
{
    ZapSlot* s = Taken(slot);
    if (!s)
        return Report(slot, 176, kZapUnknownSlot);
    if (!Accepts(*s, 112))
        return Report(slot, 176, kZapNotAccepted);
    s->node = node;
    return Report(slot, 176, kZapOk);
}

namespace {

int32_t MakeNode(uint8_t type, uint8_t* out)
{
    SoundGraph* graph = Graph();
    if (!out)
        return kZapBadArgument;
    if (!graph)
        return kZapNoMemory;
    const uint8_t id = Graph_NewId(*graph);
    if (id == 0)
        return kZapNoMemory;
    if (!Graph_CreateNode(*graph, type, id)) {
        Graph_DeleteNode(*graph, id);
        return kZapNoMemory;
    }
    *out = id;
    return kZapOk;
}

int32_t RemoveNode(uint8_t node)
{
    SoundGraph* graph = Graph();
    if (!graph || !Graph_FindNode(*graph, node))
        return kZapBadArgument;
    Graph_DeleteNode(*graph, node);
    return kZapOk;
}

}  // namespace

int32_t zap_CreateNode(int32_t kind, uint8_t* outNode)
{
    constexpr uint8_t kTypes[] = {5, 4, 3, 6, 7};
    if (kind < 0 || kind > 4)
        return Report(0, 177, kZapBadArgument);
    return Report(0, 177, MakeNode(kTypes[kind], outNode));
}

int32_t zap_DeleteNode(uint8_t node) { return Report(0, 178, RemoveNode(node)); }
int32_t zap_CreateOutputNode(uint8_t* outNode) { return Report(0, 179, MakeNode(kOutputNodeType, outNode)); }
int32_t zap_DeleteOutputNode(uint8_t node) { return Report(0, 180, RemoveNode(node)); }

int32_t zap_Connect(uint8_t from, uint8_t to, int32_t value)
{
    SoundGraph* graph = Graph();
    GraphNode* a = graph ? Graph_FindNode(*graph, from) : nullptr;
    GraphNode* b = graph ? Graph_FindNode(*graph, to) : nullptr;
    if (!a || !b)
        return Report(0, 181, kZapBadArgument);
    GraphLink* link = Graph_Link(*graph, a, b, uint32_t(value));
    if (!link)
        return Report(0, 181, kZapRefused);
    // A routing the graph does not allow is not kept: its result (5 a link
    // the types do not allow, 6 a loop) goes back to the caller.
    const int32_t routing = Graph_ValidateRouting(*graph);
    if (routing != kGraphValid) {
        Graph_Unlink(*graph, link);
        return Report(0, 181, routing);
    }
    Graph_ActivateLink(*graph, link);
    return Report(0, 181, kZapOk);
}

int32_t zap_Disconnect(uint8_t from, uint8_t to, int32_t value)
{
    SoundGraph* graph = Graph();
    GraphNode* a = graph ? Graph_FindNode(*graph, from) : nullptr;
    GraphNode* b = graph ? Graph_FindNode(*graph, to) : nullptr;
    GraphLink* link = a && b ? Graph_FindLink(*graph, a, b, uint32_t(value)) : nullptr;
    if (!link)
        return Report(0, 182, kZapBadArgument);
    Graph_DeactivateLink(*graph, link);
    Graph_Unlink(*graph, link);
    return Report(0, 182, kZapOk);
}

namespace {

// The node a 3D record may go to: a player node's message carries its
// player, which a caller's record must never stand for.
GraphNode* RecordNode(uint8_t node, const void* record)
{
    SoundGraph* graph = Graph();
    GraphNode* n = graph && record ? Graph_FindNode(*graph, node) : nullptr;
    return n && n->type != kOutputNodeType ? n : nullptr;
}

}  // namespace

int32_t zap_Set3D(uint8_t node, const void* record)
{
    GraphNode* n = RecordNode(node, record);
    if (!n)
        return Report(0, 186, kZapBadArgument);
    return Report(0, 186, Graph_NodeMessage(n, record) == 1 ? kZapOk : kZapRefused);
}

int32_t zap_Get3D(uint8_t node, void* record)
{
    const GraphNode* n = RecordNode(node, record);
    if (!n)
        return Report(0, 187, kZapBadArgument);
    return Report(0, 187, Graph_NodeQuery(n, record) == 1 ? kZapOk : kZapRefused);
}

int32_t zap_ContentInformation(const ZapDataDescriptor* data, ZapContentInformation* out)
{
    if (!data || !data->data || data->length == 0 || !out)
        return kZapBadArgument;
    *out = ZapContentInformation{};
    const MediaData media{data->data, data->length};
    const int32_t kind = MediaKind_Detect(media);
    MediaKindDescriptor descriptor{};
    MediaKind_Fill(kind, descriptor);
    if (kind == 0 || !descriptor.Validate || !descriptor.Validate(media))
        return kZapRefused;
    out->formatKind = kind;
    MediaInfoQuery query{};
    query.mask = kMediaInfo3D | kMediaInfoDirectory;
    if (descriptor.QueryInfo)
        (void)descriptor.QueryInfo(media, &query);
    if (query.mask & kMediaInfo3D)
        out->threeDSources = query.threeDCount;
    if (query.mask & kMediaInfoDirectory) {
        constexpr int32_t kItems[] = {kQtoTitl, kQtoVers, kQtoDate, kQtoCopy, kQtoAuth};
        for (int32_t i = 0; i < 5; ++i) {
            out->chunks[i].data = query.directory.items[kItems[i]].data;
            out->chunks[i].length = query.directory.items[kItems[i]].length;
        }
    }
    return kZapOk;
}
