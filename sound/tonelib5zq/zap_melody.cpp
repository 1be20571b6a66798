// Melody playback objects. A loaded object has a play instance in the
// engine: a player with a MIDI device handler under it. The media kind's
// sequencer writes through a channel state to the handler, which is its
// source: the handler asks it for events while its ring has room and feeds
// the ring into its sequencer on every engine timer round.
#include "sound/tonelib5zq/zap_melody.h"

#include <cstring>

#include "sound/tonelib5zq/dls_kind.h"
#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/engine_3d.h"
#include "sound/tonelib5zq/engine_messages.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/media_kinds.h"
#include "sound/tonelib5zq/midi_encoding.h"
#include "sound/tonelib5zq/midi_handler.h"
#include "sound/tonelib5zq/midi_state.h"
#include "sound/tonelib5zq/qto_format.h"
#include "sound/tonelib5zq/qto_sequencer.h"
#include "sound/tonelib5zq/smf_sequencer.h"
#include "sound/tonelib5zq/stream_kinds.h"
#include "sound/tonelib5zq/sync_kind.h"
#include "sound/tonelib5zq/zap_pool.h"
#include "sound/tonelib5zq/zap_register.h"

namespace {

constexpr int32_t kResultNoRoom = 2;
constexpr int32_t kResultUnknownKind = 4;
constexpr int32_t kResultBadRecord = 3;
constexpr int32_t kResultRefused = 6;
constexpr int32_t kSlotStart = 15;
constexpr int32_t kSlotStop = 16;
constexpr int32_t kSlotPause = 17;
constexpr int32_t kSlotTimeScale = 20;
constexpr int32_t kSlotKeyShift = 21;
constexpr int32_t kSlotVolume = 22;

// Preparation runs stages 0 to 3; the last reports the object ready.
constexpr int32_t kStageReady = 3;
constexpr int32_t kStageEnd = 4;

// What the object's sequencer plays with: the media kind's parsed data, the
// sequencer context and the channel state that sends to the handler.
struct MelodyWork {
    MediaKindDescriptor kind;
    QtoMelody qto;
    QtoPlayContext qtoPlay;
    SmfPlayContext smfPlay;
    MidiState channels;
    SampleManager samples;
    MidiInstrumentBlock instruments;  // the sequencer's way to the DLS handler
    // The context of a kind without events (a synthesizer-type selector, a
    // sample set), which its own load fills.
    alignas(8) uint8_t kindContext[64];
};

}  // namespace

struct ZapMelody {
    int32_t slot;
    int32_t kindNumber;
    MelodyWork* work;
    ZapDataDescriptor data;
    bool loaded;      // the play instance exists
    ComponentInstance* player;
    ComponentInstance* midi;
    ComponentInstance* stream;  // none: the melody's samples only keep their time
    ComponentInstance* syncPoints[4];
    // MIDI handlers of the melody's effect voices, opened beside its own
    // only when the melody plays them: each takes a sequencer of the device.
    ComponentInstance* voices[kQtoEffectVoices];
    // The DLS handler under the melody's handler that keeps the melody's own
    // waves and voice blocks; none: those messages only keep their time.
    ComponentInstance* instruments;
    bool started;
    bool stopping;
    bool playing;     // the playback loop is registered with the timer
    bool paused;
    bool processor;   // the slot mode asks for a 3D processor
    ComponentInstance* placement;  // the 3D processor, under the player
    ComponentInstance* sources[kQtoThreeDSources];  // the melody's own 3D sources
    ZapPolar placed;               // the last position it took
    int32_t stage;
    int32_t cueMode;  // the play parameters' option byte: 1 plays from the start cue to the end cue
    uint16_t repeatCount;  // 0: endless
    uint16_t repeats;
    int32_t lastFill;  // the sequencer's last fill status
    int32_t tempo;
    int32_t volume;
    int32_t keyShift;
    uint32_t startClock;
    uint32_t elapsedMs;  // played before the last start or pause
    ZapSyncSource sync[4];
    bool notifiers[2];
    ZapMelody* nextLive;
};

namespace {

struct Objects {
    ZapMelody* live;
    ZapMelodySink sink;
};

Objects objects;

void Raise(const ZapMelody* m, int32_t event, int32_t value = 0)
{
    if (objects.sink)
        objects.sink(event, m->slot, value);
}

uint32_t ClockMs() { return EmuState().clock; }

uint32_t PlayedMs(const ZapMelody* m)
{
    if (!m->started || m->paused || !m->playing)
        return m->elapsedMs;
    const uint32_t wall = ClockMs() - m->startClock;
    // The tempo value is a time scale: 100 plays as written, 200 at half speed.
    return m->elapsedMs + uint32_t(uint64_t(wall) * 100 / uint32_t(m->tempo > 0 ? m->tempo : 100));
}

void Unlink(ZapMelody* m)
{
    for (ZapMelody** at = &objects.live; *at; at = &(*at)->nextLive)
        if (*at == m) {
            *at = m->nextLive;
            return;
        }
}

bool IsQto(const ZapMelody* m) { return m->kindNumber == kMediaKindQto; }

// Qto melodies and standard MIDI files have events to play; the other kinds
// only set something up.
bool HasEvents(const ZapMelody* m) { return IsQto(m) || m->kindNumber == kMediaKindSmf; }

int32_t SequencerFill(ZapMelody* m)
{
    MelodyWork& w = *m->work;
    return IsQto(m) ? Qto_Fill(w.qtoPlay) : Smf_Fill(w.smfPlay);
}

bool SequencerEnded(const ZapMelody* m, int32_t status)
{
    return IsQto(m) ? status == kQtoEnded || status == kQtoEndedOnce : status == kSmfEnded || status == kSmfEndedOnce;
}

// Content that lasts no time ends once: repeating it would only spin.
bool EndedOnce(const ZapMelody* m) { return m->lastFill == (IsQto(m) ? int32_t(kQtoEndedOnce) : int32_t(kSmfEndedOnce)); }

MidiEncoder& EncoderOf(const ZapMelody* m) { return MidiHandler_Data(m->midi)->encoder; }

// The melody's handler and its effect voices take every transport and
// setting together, so the voices keep time and volume with the melody.
void CallHandlers(ZapMelody* m, int32_t slot, void* argument)
{
    Component_CallMethod(m->midi, slot, argument);
    for (ComponentInstance* voice : m->voices)
        if (voice)
            Component_CallMethod(voice, slot, argument);
    // Of these the DLS handler takes only start (its waiting waves go out)
    // and stop.
    if (m->instruments)
        Component_CallMethod(m->instruments, slot, argument);
}

void ServiceHandlers(ZapMelody* m)
{
    MidiHandler_Service(m->midi);
    for (ComponentInstance* voice : m->voices)
        MidiHandler_Service(voice);
}

// In cue mode 1 the tracks start at the start cue. The scan sends
// nothing: what it passed over could fill the ring before the device
// takes any of it, so the state at the cue is sent once, as after a skip.
void FindCue(ZapMelody* m)
{
    if (m->cueMode != 1)
        return;
    MelodyWork& w = *m->work;
    w.channels.forwarding = false;
    if (IsQto(m)) {
        (void)Qto_CueScan(w.qtoPlay);
    } else if (Smf_CueScan(w.smfPlay) == kSmfDone) {
        (void)Smf_Rewind(w.smfPlay);
    }
    w.channels.forwarding = true;
    MidiState_Restore(w.channels);
}

// The melody's waves are defined by the events of track 0 at tick 0, read
// by the setup scan. That scan takes those events' notes, samples and
// effect voices as time only, so it runs on a context of its own, sending
// nothing through the channel state, and the melody then plays from its
// start. A rewind keeps the waves (a second definition of one is refused)
// and only the voice state is reset.
void ReadInstruments(ZapMelody* m)
{
    MelodyWork& w = *m->work;
    DlsKindData* dls = DlsKind_Data(m->instruments);
    if (!dls)
        return;
    Dls_ResetVoiceState(dls->handler);
    MidiInstr_Init(w.instruments, 0);
    MidiInstr_SetHandler(w.instruments, &dls->handler);
    QtoPlayContext scan{};
    scan.channelState = &w.channels;
    scan.output = &EncoderOf(m).ring;
    scan.instruments = &w.instruments;
    Qto_Load(scan, w.qto);
    Qto_Prepare(scan, 0);
    w.channels.forwarding = false;
    (void)Qto_SetupScan(scan);
    w.channels.forwarding = true;
}

void SequencerRewind(ZapMelody* m)
{
    MelodyWork& w = *m->work;
    m->lastFill = 0;
    // The handler set the device's form of the DLS records when it opened.
    const bool longDls = EncoderOf(m).longDlsParameter;
    MidiEnc_Init(EncoderOf(m));
    EncoderOf(m).longDlsParameter = longDls;
    MidiState_Init(w.channels, IsQto(m) ? kMidiTypeMelody : 2, m->midi);
    if (IsQto(m)) {
        ReadInstruments(m);
        MidiState_Init(w.channels, kMidiTypeMelody, m->midi);
        w.qtoPlay = QtoPlayContext{};
        w.qtoPlay.channelState = &w.channels;
        w.qtoPlay.instruments = m->instruments ? &w.instruments : nullptr;
        w.qtoPlay.output = &EncoderOf(m).ring;
        SampleMgr_Init(w.samples, Msg_StreamSink, m->stream);
        w.qtoPlay.samples = m->stream ? &w.samples : nullptr;
        for (ComponentInstance* source : m->sources)
            if (source)
                Qto_SetResource(w.qtoPlay, 8, source);
        for (ComponentInstance* voice : m->voices)
            if (MidiHandlerData* h = MidiHandler_Data(voice)) {
                MidiEnc_Init(h->encoder);
                Qto_SetVoice(w.qtoPlay, &h->encoder);
            }
        Qto_Load(w.qtoPlay, w.qto);
        Qto_Prepare(w.qtoPlay, m->cueMode);
    } else {
        // A fresh load: a rewind keeps the tempo the last pass ended with.
        w.smfPlay = SmfPlayContext{};
        (void)Smf_Load(w.smfPlay, m->data.data, m->data.length);
        w.smfPlay.channelState = &w.channels;
        w.smfPlay.output = &EncoderOf(m).ring;
        Smf_Prepare(w.smfPlay, m->cueMode);
    }
    FindCue(m);
}

// The handler's source: true once the melody has written its last event.
bool FillRound(void* user)
{
    auto* m = static_cast<ZapMelody*>(user);
    m->lastFill = SequencerFill(m);
    return SequencerEnded(m, m->lastFill);
}

// Runs the sequencer silently up to `startMs`: the channel state follows
// the events and is sent once, as it stands there.
void SkipTo(ZapMelody* m, uint32_t startMs)
{
    if (startMs == 0)
        return;
    MelodyWork& w = *m->work;
    w.channels.forwarding = false;
    w.channels.targetUs = uint64_t(startMs) * 1000;
    const int32_t status = IsQto(m) ? Qto_PlayTo(w.qtoPlay) : Smf_PlayTo(w.smfPlay);
    w.channels.forwarding = true;
    w.channels.targetUs = 0;
    // Past the end nothing is restored: the handler finds the end at once.
    if (!SequencerEnded(m, status))
        MidiState_Restore(w.channels);
    m->elapsedMs = startMs;
}

void ArmSync(ZapMelody* m, int32_t index);

// End of the data: repeat while the count allows, else ask the slot to stop.
void EndOfPass(ZapMelody* m)
{
    if (EndedOnce(m))
        m->repeatCount = 1;
    ++m->repeats;
    if (m->repeatCount == 0 || m->repeats < m->repeatCount) {
        m->elapsedMs = 0;
        m->startClock = ClockMs();
        Raise(m, kMelodyRepeat);
        SequencerRewind(m);
        for (int32_t i = 0; i < 4; ++i)
            ArmSync(m, i);
        CallHandlers(m, kSlotStart, nullptr);
        return;
    }
    m->elapsedMs = PlayedMs(m);
    m->stopping = true;
    m->playing = false;
    Raise(m, kMelodyEndOfData);
    Raise(m, kMelodyStopRequest);
}

void PlaybackRound(ZapMelody* m)
{
    if (!m->playing || m->paused || m->stopping || !m->midi)
        return;
    ServiceHandlers(m);
    StreamPlayer_Service(m->stream);
    const MidiHandlerData* h = MidiHandler_Data(m->midi);
    if (h->dataEnded && !h->playing)
        EndOfPass(m);
}

void StopCommon(ZapMelody* m, void (*completion)(ZapMelody*))
{
    m->stopping = true;
    Raise(m, kMelody3DRead);
    if (m->loaded) {
        Raise(m, kMelodyPosition, int32_t(PlayedMs(m)));
        CallHandlers(m, kSlotStop, nullptr);
        Component_CallMethod(m->stream, kSlotStop, nullptr);
    }
    completion(m);
}

// A sync source's point has been played: the slot hears event 11 with the
// source's index.
void SyncReached(void* target, intptr_t index)
{
    for (ZapMelody* m = objects.live; m; m = m->nextLive)
        if (index >= 0 && index < 4 && m->syncPoints[index] == target) {
            Raise(m, kMelodySync, int32_t(index));
            return;
        }
}

// An enabled source arms its point on the note of its channel and key.
void ArmSync(ZapMelody* m, int32_t index)
{
    ComponentInstance* point = m->syncPoints[index];
    if (!point)
        return;
    const ZapSyncSource& source = m->sync[index];
    Msg_SyncArm(point, false);
    if (!source.enable)
        return;
    Msg_SyncCondition(point, {{source.channel, source.value}, 0, 1, 0});
    Msg_SyncArm(point, true);
}

// The player closes its handler, and the handler its sync points, with it.
void ClosePlayInstance(ZapMelody* m)
{
    if (m->player)
        Component_Close(m->player);
    m->player = nullptr;
    m->midi = nullptr;
    for (ComponentInstance*& voice : m->voices)
        voice = nullptr;
    m->instruments = nullptr;
    m->stream = nullptr;
    m->placement = nullptr;
    for (ComponentInstance*& point : m->syncPoints)
        point = nullptr;
    for (ComponentInstance*& source : m->sources)
        source = nullptr;
}

// As many voices as the melody's effect voices need (voice 1 is the
// second); without a free handler those messages keep only their time.
// A voice holds its key from its start to its stop, however far apart, so
// its handler's sequencer reads notes without a gate: in the melody's own
// form the device would wait for a gate byte and take it from the next
// command.
void OpenEffectVoices(ZapMelody* m)
{
    int32_t type = kMidiHandlerPlainNotes;
    if (!IsQto(m) || !m->work->kind.QueryInfo)
        return;
    MediaInfoQuery query{};
    query.mask = kMediaInfoEffectVoices;
    m->work->kind.QueryInfo(MediaData{m->data.data, m->data.length}, &query);
    const int32_t needed = query.effectVoice1 ? 2 : query.effectVoice0 ? 1 : 0;
    for (int32_t v = 0; v < needed; ++v)
        if (!Component_Open(m->player, 3, &type, &m->voices[v]))
            m->voices[v] = nullptr;
}

bool OpenPlayInstance(ZapMelody* m)
{
    ClosePlayInstance(m);
    int32_t type = IsQto(m) ? kMidiHandlerMelody : kMidiHandlerSmf;
    if (!Component_Open(nullptr, 2, nullptr, &m->player))
        return false;
    if (!Component_Open(m->player, 3, &type, &m->midi)) {
        ClosePlayInstance(m);
        return false;
    }
    MidiHandler_SetSource(m->midi, {FillRound, m});
    m->stream = SampleMgr_Create(m->work->samples, m->player, nullptr);
    for (int32_t i = 0; i < 4; ++i) {
        if (!Component_Open(m->midi, 13, nullptr, &m->syncPoints[i])) {
            m->syncPoints[i] = nullptr;
            continue;
        }
        Msg_SyncCallbacks(m->syncPoints[i], {m->syncPoints[i], SyncReached, i, nullptr, nullptr, 0});
    }
    // The melody's own instruments are optional: without a DLS handler it
    // plays on the device's voices.
    if (IsQto(m) && !Component_Open(m->midi, 6, nullptr, &m->instruments))
        m->instruments = nullptr;
    OpenEffectVoices(m);
    // A melody without a free 3D source still plays, only unplaced.
    int32_t source = 1;
    if (m->processor && !Component_Open(m->player, 8, &source, &m->placement))
        m->placement = nullptr;
    // The sources the melody asks for, as many as the engine gives.
    const int32_t wanted = IsQto(m) ? m->work->qto.threeDCount : 0;
    for (int32_t i = 0; i < wanted; ++i)
        if (!Component_Open(m->player, 8, &source, &m->sources[i])) {
            m->sources[i] = nullptr;
            break;
        }
    return true;
}

void ReleasePlay(ZapMelody* m)
{
    ClosePlayInstance(m);
    m->loaded = false;
    m->playing = false;
    m->started = false;
    m->paused = false;
    m->elapsedMs = 0;
}

void FreeDone(ZapMelody* m)
{
    ReleasePlay(m);
    Unlink(m);
    const int32_t slot = m->slot;
    ZapPool_Return(m->work);
    ZapPool_Return(m);
    --zap_MelodyCounters().inUse;
    if (objects.sink)
        objects.sink(kMelodyFreed, slot, 0);
}

void StopDone(ZapMelody* m)
{
    ReleasePlay(m);
    Raise(m, kMelodyStopped);
}

constexpr int16_t kCosine[91] = {
    16383, 16380, 16373, 16360, 16343, 16320, 16293, 16260, 16223, 16181, 16134, 16081, 16024, 15963, 15896,
    15824, 15748, 15667, 15581, 15490, 15394, 15294, 15190, 15080, 14966, 14848, 14724, 14597, 14465, 14328,
    14188, 14042, 13893, 13739, 13582, 13420, 13254, 13084, 12909, 12731, 12550, 12364, 12174, 11981, 11784,
    11584, 11380, 11173, 10962, 10748, 10530, 10310, 10086, 9859, 9629, 9396, 9161, 8922, 8681, 8437,
    8191, 7942, 7691, 7437, 7181, 6923, 6663, 6401, 6137, 5871, 5603, 5333, 5062, 4789, 4515,
    4240, 3963, 3685, 3406, 3126, 2844, 2562, 2280, 1996, 1712, 1427, 1142, 857, 571, 285,
    0};

int32_t Clamp16(int64_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : int32_t(v); }

// Whole turns are taken off first: the table's reduction covers -180..180.
int32_t HalfTurns(int32_t angle)
{
    const int32_t a = ((angle % 360) + 360) % 360;
    return a > 180 ? a - 360 : a;
}

}  // namespace

void ZapMelody_SetSink(ZapMelodySink sink) { objects.sink = sink; }

void ZapMelody_Reserve(int32_t count)
{
    ZapPool_Reserve(uint32_t(sizeof(ZapMelody)), uint32_t(count));
    ZapPool_Reserve(uint32_t(sizeof(MelodyWork)), uint32_t(count));
}

void ZapMelody_ResetCounters() { objects.live = nullptr; }

int32_t ZapMelody_Create(int32_t slot, const ZapDataDescriptor* data, int32_t kind, ZapMelody** out)
{
    if (zap_MelodyCounters().inUse >= zap_MelodyCounters().maximum)
        return kResultNoRoom;
    auto* m = static_cast<ZapMelody*>(ZapPool_Take(uint32_t(sizeof(ZapMelody))));
    if (!m)
        return kResultNoRoom;
    *m = ZapMelody{};
    MediaKindDescriptor descriptor{};
    bool known = false;
    for (const MediaKindEntry& entry : MediaKindTable)
        known = known || (entry.fill && entry.kind == kind);
    if (!known) {
        ZapPool_Return(m);
        return kResultUnknownKind;
    }
    MediaKind_Fill(kind, descriptor);
    m->work = static_cast<MelodyWork*>(ZapPool_Take(uint32_t(sizeof(MelodyWork))));
    if (!m->work) {
        ZapPool_Return(m);
        return kResultNoRoom;
    }
    std::memset(static_cast<void*>(m->work), 0, sizeof(MelodyWork));
    m->work->kind = descriptor;
    m->slot = slot;
    m->kindNumber = kind;
    m->tempo = 100;
    m->volume = 100;
    m->notifiers[0] = m->notifiers[1] = true;
    (void)data;
    m->nextLive = objects.live;
    objects.live = m;
    ++zap_MelodyCounters().inUse;
    *out = m;
    // Not a melody event: the slot's player learns that an object exists.
    zap_ReportEvent(slot, 4, zap_MelodyCounters().inUse);
    return 0;
}

int32_t ZapMelody_Free(ZapMelody* m)
{
    if (!m || zap_MelodyCounters().inUse == 0)
        return kResultNoRoom;
    StopCommon(m, FreeDone);
    return 0;
}

void ZapMelody_Stop(ZapMelody* m)
{
    if (m)
        StopCommon(m, StopDone);
}

int32_t ZapMelody_Load(ZapMelody* m, const ZapDataDescriptor* data)
{
    if (!m || !data || !data->data)
        return 0;
    MelodyWork& w = *m->work;
    if (!HasEvents(m)) {
        // Its kind takes it into its context; the object then plays nothing,
        // without an end, until it is stopped.
        const MediaKindDescriptor& kind = w.kind;
        if (!kind.Load || !kind.ContextSize || kind.ContextSize() > sizeof w.kindContext)
            return 0;
        // Cleared, it has no engine resources: nothing of it reaches the device.
        std::memset(w.kindContext, 0, sizeof w.kindContext);
        if (kind.Load(w.kindContext, MediaData{data->data, data->length}, 0) != 1)
            return 0;
        m->data = *data;
        m->loaded = true;
        m->stopping = false;
        return 1;
    }
    bool loaded = false;
    if (IsQto(m)) {
        w.qto = QtoMelody{};
        loaded = Qto_Parse(data->data, data->length, &w.qto, nullptr) == 1;
    } else if (m->kindNumber == kMediaKindSmf) {
        w.smfPlay = SmfPlayContext{};
        loaded = Smf_Load(w.smfPlay, data->data, data->length) == 1;
    }
    m->data = *data;
    if (!loaded || !OpenPlayInstance(m))
        return 0;
    m->loaded = true;
    m->stopping = false;
    SequencerRewind(m);
    return 1;
}

void ZapMelody_Begin(ZapMelody* m, const ZapDataDescriptor*, const ZapPlayParameters& play)
{
    if (!m)
        return;
    m->repeats = 0;
    m->repeatCount = play.repeatCount;
    m->cueMode = play.field0;
    m->elapsedMs = 0;
    if (m->loaded && HasEvents(m)) {
        SequencerRewind(m);
        SkipTo(m, play.startMs);
    }
}

void ZapMelody_SetTone(ZapMelody* m, const ZapToneParameters& tone, const ZapSyncSource (&sync)[4])
{
    if (!m)
        return;
    m->tempo = tone.tempo;
    m->volume = tone.volume;
    m->keyShift = tone.keyShift;
    std::memcpy(m->sync, sync, sizeof m->sync);
}

void ZapMelody_Prepare(ZapMelody* m)
{
    if (!m)
        return;
    while (!m->stopping && m->stage < kStageEnd) {
        // Every stage of this player completes in its own call: the data is
        // parsed at load and nothing is streamed ahead of the start.
        if (m->stage == kStageReady)
            Raise(m, kMelodyReady);
        ++m->stage;
    }
}

void ZapMelody_EndPreparation(ZapMelody* m)
{
    if (m)
        m->stage = 0;
}

void ZapMelody_Play(ZapMelody* m)
{
    if (!m || m->stopping || !m->loaded)
        return;
    m->playing = true;
    if (m->started) {
        ServiceHandlers(m);
        return;
    }
    uint16_t scale = uint16_t(m->tempo);
    int8_t shift = int8_t(m->keyShift);
    int32_t volume = m->volume;
    CallHandlers(m, kSlotTimeScale, &scale);
    CallHandlers(m, kSlotKeyShift, &shift);
    CallHandlers(m, kSlotVolume, &volume);
    m->started = true;
    m->startClock = ClockMs();
    for (int32_t i = 0; i < 4; ++i)
        ArmSync(m, i);
    CallHandlers(m, kSlotStart, nullptr);
}

void ZapMelody_Pause(ZapMelody* m, bool on)
{
    if (!m || !m->loaded || m->paused == on)
        return;
    if (on) {
        m->elapsedMs = PlayedMs(m);
        m->paused = true;
    } else {
        m->paused = false;
        m->startClock = ClockMs();
    }
    int32_t pause = on ? 1 : 0;
    CallHandlers(m, kSlotPause, &pause);
    // The melody's samples sound on their own channels: they hold too.
    Component_CallMethod(m->stream, kSlotPause, &pause);
}

void ZapMelody_KeyShift(ZapMelody* m, int32_t shift)
{
    if (!m || !m->loaded)
        return;
    m->keyShift = shift;
    int8_t value = int8_t(shift);
    CallHandlers(m, kSlotKeyShift, &value);
}

void ZapMelody_Tempo(ZapMelody* m, int32_t tempo)
{
    if (!m || !m->loaded)
        return;
    m->elapsedMs = PlayedMs(m);
    m->startClock = ClockMs();
    m->tempo = tempo;
    uint16_t scale = uint16_t(tempo);
    CallHandlers(m, kSlotTimeScale, &scale);
}

void ZapMelody_Volume(ZapMelody* m, int32_t volume)
{
    if (!m || !m->loaded)
        return;
    m->volume = volume;
    int32_t value = volume;
    CallHandlers(m, kSlotVolume, &value);
    Raise(m, kMelodyVolumeApplied);
}

ComponentInstance* ZapMelody_Player(const ZapMelody* m) { return m ? m->player : nullptr; }

uint32_t ZapMelody_Position(const ZapMelody* m) { return m && m->loaded ? PlayedMs(m) : 0; }

void ZapMelody_SyncSource(ZapMelody* m, int32_t index, const ZapSyncSource& entry)
{
    if (m && index >= 0 && index < 4) {
        m->sync[index] = entry;
        ArmSync(m, index);
    }
}

void ZapMelody_NotifierSwitch(ZapMelody* m, int32_t index, bool on)
{
    if (m && index >= 0 && index < 2)
        m->notifiers[index] = on;
}

void ZapMelody_SlotMode(ZapMelody* m, int32_t kind, int32_t)
{
    if (m)
        m->processor = kind == 1;
}

int32_t ZapMelody_Position3D(ZapMelody* m, const ZapPosition3D& position)
{
    if (!m)
        return kResultRefused;
    if (position.kind != 0 && position.kind != 1)
        return kResultBadRecord;
    const ZapPolar polar = position.kind == 0
                               ? ZapPolar{uint16_t(position.x), position.y, position.z}
                               : ZapMelody_ToPolar({position.x, position.y, position.z});
    // The device places sources by coordinates; the polar form is what the
    // slot reads back.
    const ZapCartesian at = ZapMelody_ToCartesian(polar);
    ThreeDPosition source{1, {int16_t(at.x), int16_t(at.y), int16_t(at.z)}};
    if (!m->placement || Send_3DOperation(m->placement, k3DSetSource, &source) != 1)
        return kResultRefused;
    m->placed = polar;
    Raise(m, kMelody3DApplied);
    return 0;
}

bool ZapMelody_Read3D(const ZapMelody* m, ZapPosition3D* out)
{
    if (!m || !m->placement || !out)
        return false;
    const ZapCartesian at = ZapMelody_ToCartesian(m->placed);
    *out = ZapPosition3D{1, int16_t(at.x), int16_t(at.y), int16_t(at.z)};
    return true;
}

void ZapMelody_TimerRound()
{
    for (ZapMelody* m = objects.live; m; m = m->nextLive)
        PlaybackRound(m);
}

int32_t ZapMelody_Cosine(int32_t angle, int32_t magnitude)
{
    // cos(-a) = cos(a); beyond 90 degrees the sign turns.
    angle = HalfTurns(angle);
    int32_t a = angle < 0 ? -angle : angle;
    int32_t sign = 1;
    if (a > 90) {
        a = 180 - a;
        sign = -1;
    }
    if (a < 0)
        a = 0;
    return sign * int32_t(int64_t(magnitude) * kCosine[a] / 16383);
}

int32_t ZapMelody_Sine(int32_t angle, int32_t magnitude)
{
    angle = HalfTurns(angle);
    const int32_t sign = angle < 0 ? -1 : 1;
    int32_t a = angle < 0 ? -angle : angle;
    if (a > 90)
        a = 180 - a;
    if (a < 0)
        a = 0;
    return sign * int32_t(int64_t(magnitude) * kCosine[90 - a] / 16383);
}

ZapCartesian ZapMelody_ToCartesian(const ZapPolar& p)
{
    int32_t h = ZapMelody_Cosine(p.elevation, p.distance);
    h = h < 0 ? -h : h;
    return ZapCartesian{Clamp16(ZapMelody_Sine(p.azimuth, h)), Clamp16(-int64_t(ZapMelody_Sine(p.elevation, p.distance))),
                        Clamp16(ZapMelody_Cosine(p.azimuth, h))};
}

ZapPolar ZapMelody_ToPolar(const ZapCartesian& c)
{
    const auto square = [](int32_t v) { return uint32_t(int64_t(v) * v); };
    const uint32_t flat = ThreeD_Isqrt(square(c.x) + square(c.z));
    return ZapPolar{int32_t(ThreeD_Isqrt(square(c.x) + square(c.y) + square(c.z))), ThreeD_Atan2(c.x, c.z),
                    ThreeD_Atan2(-c.y, int32_t(flat))};
}
