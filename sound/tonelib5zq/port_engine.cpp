// The port engine. The melody library binds no module (it only measures,
// so its ports keep time and emit nothing); a host that plays binds a
// synthesizer, which hears every port's notes, or the plug-in's router,
// which carries every message to the modules it binds.
#include "sound/tonelib5zq/port_engine.h"

#include <cmath>
#include <cstring>

// The state of one loaded melody. Port_SetData makes it and FreeSequencer deletes it together with
// its reader. Its address is the `user` value of every sink callback, which is how a callback
// knows its port number and engine.
struct PortSequencer {
    PortReader* reader;
    PortRecord* port;
    PortEngine* engine;
    int32_t index;
    // Melody time, in milliseconds, at which the port's own position counter stood at 0. Port_Seek
    // sets it and Restart clears it. After a seek to 5000, a counter of 20 means events up to 5020
    // are due.
    uint32_t timeBase;
    int32_t repeats;  // 0: endless
    int32_t format;
    bool ended;
    // True only while Port_Seek runs the reader forward. Notes, samples, 3D moves and extensions
    // are dropped meanwhile; channel messages, exclusives and 3D assignments still pass.
    bool seeking;
    // Kept for the melody as its events set them; a channel reset gives
    // the program bytes 255 and the master bytes 127 and 64.
    uint8_t programBytes[16];
    uint8_t masterBytes[2];
    // The melody's texts by number (1 title, 2 version, 3 date,
    // 4 copyright, 6 author), each cut to 255 bytes.
    char texts[6][256];
};

namespace {

// What AdvanceTo answers. Port_Render leaves the port playing on the first, ends it on the second
// and zeroes its clock on the third.
enum : int32_t { kAdvanced = 0, kLastPass = 2, kRestarted = 3 };

// Shared by all engines and read only in Port_BindSynth, so it must be set before an engine binds
// its synthesizer; a later change leaves that engine's router as it is.
PortRouterMaker routerMaker;

// Covers a null engine and a port out of range in one test, so a caller that gets a record may
// also use `engine` without checking it again.
PortRecord* PortOf(PortEngine* engine, int32_t port)
{
    return engine && port >= 0 && port < kPorts ? &engine->ports[port] : nullptr;
}

int32_t Level127(int32_t value) { return value < 0 ? 0 : value > 127 ? 127 : value; }

// The ear's output level: the synthesizer's samples, four times louder.
constexpr int32_t kOutputGain = 4;

void NoteOn(void* user, int32_t channel, int32_t note, int32_t velocity)
{
    const auto* s = static_cast<PortSequencer*>(user);
    const PortRecord* p = s->port;
    if (s->seeking || !p)
        return;
    const PortEngine* e = s->engine;
    // The router and the direct path exclude each other. The synthesizer is called directly only
    // when there is no router, and then only for a port whose part opened.
    if (e && e->router)
        e->router->NoteOn(s->index, channel, note, velocity);
    else if (e && e->synth && e->parts[s->index])
        e->synth->SynthNoteOn(e->synthInstance, s->index, channel, note, velocity);
    // Runs whether or not a synthesizer is bound, so a port that only keeps time still reports its
    // sync note. A note on with velocity 0 counts as a release and does not fire it.
    if (p->sync && velocity > 0 && channel == p->syncChannel && note == p->syncNote)
        p->sync(4, p->syncUser);
}
void NoteOff(void* user, int32_t channel, int32_t note)
{
    const auto* s = static_cast<PortSequencer*>(user);
    const PortEngine* e = s->engine;
    if (!s->seeking && e && e->router)
        e->router->NoteOff(s->index, channel, note);
    else if (!s->seeking && e && e->synth && e->parts[s->index])
        e->synth->SynthNoteOff(e->synthInstance, s->index, channel, note);
}
// A seek passes every message but the notes on, so that the part stands
// as it would had it played up to there.
void ChannelMessage(void* user, int32_t status, int32_t first, int32_t second)
{
    const auto* s = static_cast<PortSequencer*>(user);
    // Without a router the message is dropped: a synthesizer bound alone gets the notes but no
    // controllers or programs from here.
    if (s->engine && s->engine->router)
        s->engine->router->ChannelMessage(s->index, status, first, second);
}
void Exclusive(void* user, const uint8_t* data, uint32_t length)
{
    const auto* s = static_cast<PortSequencer*>(user);
    if (s->engine && s->engine->router)
        s->engine->router->Exclusive(s->index, data, length);
}

// Each record holds a prefix, a tail and the handler number for data that begins with both. The
// bytes 71 82 05 match the second record, so handler 0x105 gets the single byte 05. The last
// record, with tail length 0, ends the walk in Extension and must stay last.
constexpr PortSignature kBuiltInSignatures[] = {
    {1, {0x71}, 1, {0x81}, 0x104}, {1, {0x71}, 1, {0x82}, 0x105}, {1, {0x71}, 1, {0x83}, 0x109},
    {1, {0x71}, 1, {0x84}, 0x106}, {0, {}, 0, {}, 0}};

// The sign of `count` is tested before the cast to unsigned, and the length before the compare, so
// short data simply fails to match. A count of 0 matches any data, which lets a signature have an
// empty prefix.
bool Begins(const uint8_t* data, uint32_t length, const uint8_t* bytes, int32_t count)
{
    return count >= 0 && count <= 32 && uint32_t(count) <= length && std::memcmp(data, bytes, size_t(count)) == 0;
}

void Extension(void* user, const uint8_t* data, uint32_t length)
{
    const auto* s = static_cast<PortSequencer*>(user);
    if (s->seeking || !s->engine || !s->engine->router || !s->engine->signatures)
        return;
    // The first matching record wins, so a list with overlapping signatures must put the more
    // specific one first.
    for (const PortSignature* g = s->engine->signatures; g->tailLength != 0; ++g) {
        if (!Begins(data, length, g->prefix, g->prefixLength))
            continue;
        // The prefix has matched, so `at` is no more than `length` and the subtractions below
        // cannot wrap around.
        const uint32_t at = uint32_t(g->prefixLength);
        if (!Begins(data + at, length - at, g->tail, g->tailLength))
            continue;
        const uint32_t used = at + uint32_t(g->tailLength);
        s->engine->router->Extension(s->index, g->handler, data + used, int32_t(length - used));
        return;
    }
}

void Move3D(void* user, int32_t source, int32_t distance, int32_t azimuth, int32_t elevation, uint32_t durationMs)
{
    const auto* s = static_cast<PortSequencer*>(user);
    const PortRecord* p = s->port;
    // Moves need a router, a registered callback and a source number below the count the melody
    // declares; otherwise they are dropped.
    if (s->seeking || !p || !p->moves || !s->engine || !s->engine->router || source >= s->reader->sources3d)
        return;
    s->engine->router->Move3D(s->index, source + 2, int32_t(durationMs), distance, azimuth, elevation, p->moves,
                              p->movesUser);
}

void Sample(void* user, int32_t channel, int32_t slot, int32_t velocity, const uint8_t* resource, uint32_t length)
{
    const auto* s = static_cast<PortSequencer*>(user);
    if (!s->seeking && s->engine && s->engine->router)
        s->engine->router->Sample(s->index, channel, slot, velocity, resource, length);
}

void ProgramByte(void* user, int32_t channel, int32_t value)
{
    auto* s = static_cast<PortSequencer*>(user);
    if (channel >= 0 && channel < 16)
        s->programBytes[channel] = uint8_t(value);
}

void Text(void* user, int32_t index, const uint8_t* bytes, uint32_t length)
{
    auto* s = static_cast<PortSequencer*>(user);
    if (index < 1 || index > 6)
        return;
    // At most 255 bytes are copied so that the closing zero still fits in the 256: a text of 300
    // bytes keeps its first 255 and gets the zero at index 255.
    const uint32_t n = length < 255 ? length : 255;
    std::memcpy(s->texts[index - 1], bytes, n);
    s->texts[index - 1][n] = 0;
}

// Without a router no audio code is accepted, since nothing could play the sample; with one,
// Port_AudioCode decides.
bool AcceptsAudio(void* user, int32_t code)
{
    const auto* s = static_cast<PortSequencer*>(user);
    return s->engine && s->engine->router && Port_AudioCode(code);
}

void ResetChannels(PortSequencer& s)
{
    std::memset(s.programBytes, 255, sizeof s.programBytes);
    s.masterBytes[0] = 127;
    s.masterBytes[1] = 64;
}

// Not held back during a seek, so the assignments made before the target time are in force when
// playing goes on.
void Assign3D(void* user, bool sampleChannel, int32_t channel, int32_t source)
{
    const auto* s = static_cast<PortSequencer*>(user);
    if (s->engine && s->engine->router)
        s->engine->router->Assign3D(s->index, sampleChannel, channel, source);
}

// The part starts over: the router's defaults, under the engine's own
// synthesizer level.
void ResetPart(PortEngine& e, int32_t port)
{
    if (!e.router)
        return;
    e.router->Reset(port);
    if (e.synth && e.parts[port])
        e.synth->SynthMasterVolume(e.synthInstance, port, e.synthLevel);
}

void MelodyReset(void* user)
{
    const auto* s = static_cast<PortSequencer*>(user);
    if (s->engine)
        ResetPart(*s->engine, s->index);
}

// The router silences a port in one call, while a bare synthesizer has to be told for each of the
// 16 channels. Neither way needs a sequencer, so Port_Clear can call this after freeing it.
void SoundOff(PortEngine& e, int32_t port)
{
    if (e.router)
        e.router->SoundOff(port);
    else if (e.synth && e.parts[port])
        for (int32_t c = 0; c < 16; ++c)
            e.synth->SynthSoundOff(e.synthInstance, port, c);
}
void Ended(void* user) { static_cast<PortSequencer*>(user)->ended = true; }

// The reader goes first because it is reached through the sequencer. The pointer is cleared at the
// end, so a second call, as from Port_Close after Port_Clear, does nothing.
void FreeSequencer(PortRecord& p)
{
    if (p.sequencer) {
        delete p.sequencer->reader;
        delete p.sequencer;
    }
    p.sequencer = nullptr;
}

// Takes the melody back to its start for another pass or a seek, leaving `repeats` alone. The
// defaults go out before the rewind, so that what the reader sends while rewinding is not
// overwritten by them.
void Restart(PortSequencer& s)
{
    ResetChannels(s);
    if (s.engine)
        ResetPart(*s.engine, s.index);
    s.reader->rewind();
    s.ended = false;
    s.timeBase = 0;
}

// Steps the reader up to `t`: 0 still going, 2 at the end of the last pass,
// 3 restarted for another pass.
int32_t AdvanceTo(PortSequencer& s, uint32_t t)
{
    // Once the last pass is over the reader is not touched again until Restart clears the flag.
    if (s.ended && s.repeats == 1)
        return kLastPass;
    // Runs every event that is due, including those exactly at the target time, so one call may
    // step through many events or none.
    while (!s.reader->ended() && s.reader->nextEventTime() <= t + s.timeBase)
        s.reader->step();
    if (!s.reader->ended())
        return kAdvanced;
    // `repeats` counts the passes left, the current one included. With 3, the end of the first
    // pass makes it 2 and the second makes it 1, both restarting; the end of the third stops here.
    // An endless 0 matches neither test and restarts each time.
    if (s.repeats == 1) {
        s.ended = true;
        return kLastPass;
    }
    if (s.repeats > 1)
        --s.repeats;
    Restart(s);
    return kRestarted;
}

}  // namespace

int32_t Port_Open(PortEngine** out)
{
    if (!out)
        return -1;
    auto* engine = new PortEngine{};
    engine->level = 128;
    engine->synthLevel = engine->audioLevel = 127;
    engine->masters[0] = engine->masters[1] = 64;
    engine->signatures = kBuiltInSignatures;
    for (PortRecord& p : engine->ports) {
        p.state = kPortEmpty;
        // A port plays its melody once unless Port_Repeat says otherwise, before or after loading.
        p.repeatCount = 1;
        p.rate = 1.0;
    }
    *out = engine;
    return 0;
}

void Port_Close(PortEngine* engine)
{
    if (!engine)
        return;
    for (PortRecord& p : engine->ports)
        FreeSequencer(p);
    // Taken down in the reverse order of Port_BindSynth: the router goes while the synthesizer it
    // was made over still exists, then the parts, then the instance.
    delete engine->router;
    if (engine->synth) {
        for (int32_t port = 0; port < kPorts; ++port)
            if (engine->parts[port])
                engine->synth->SynthClosePart(engine->synthInstance, port);
        engine->synth->SynthDestroy(engine->synthInstance);
    }
    delete engine;
}

int32_t Port_BindSynth(PortEngine* engine, const SynthModuleAPI* synth)
{
    // An engine binds one synthesizer in its life. The size word is compared before any slot is
    // read, so a table of another layout is refused.
    if (!engine || engine->synth || !synth || synth->size != kSynthModuleApiSize || !synth->SynthCreate)
        return -1;
    SynthInstance instance = nullptr;
    if (synth->SynthCreate(&instance) != 0 || !instance)
        return -1;
    // A synthesizer with fewer parts than ports leaves the last ports silent.
    for (int32_t port = 0; port < kPorts; ++port)
        engine->parts[port] = synth->SynthOpenPart(instance, port, 64) == 0;
    // Port 0 must have a part. If not, the instance is destroyed here, and `engine->synth` is
    // still null, so the engine stays unbound.
    if (!engine->parts[0]) {
        synth->SynthDestroy(instance);
        return -1;
    }
    engine->synth = synth;
    engine->synthInstance = instance;
    for (int32_t port = 0; port < kPorts; ++port)
        if (engine->parts[port])
            synth->SynthMasterVolume(instance, port, engine->synthLevel);
    // Made last, so that the maker gets an engine whose synthesizer, parts and levels are already
    // in place.
    if (routerMaker)
        engine->router = routerMaker(engine);
    return 0;
}

void Port_SetRouterMaker(PortRouterMaker maker) { routerMaker = maker; }

// Works in whole blocks: each one first moves the playing ports' clocks and sends their due
// events, then renders the sound. `samples` should be a multiple of kPortBlock, as a smaller
// remainder is not timed.
int32_t Port_Render(PortEngine* engine, int32_t* const* buffers, int32_t* ended, int32_t samples)
{
    if (!engine || samples < 0)
        return -1;
    for (int32_t done = 0; done + kPortBlock <= samples; done += kPortBlock) {
        for (PortRecord& p : engine->ports) {
            if (p.state != kPortPlaying)
                continue;
            // The rate stretches the melody's clock, not the output: at 200 percent a block counts
            // as twice its samples, so events come due twice as fast.
            p.samples += uint32_t(std::lround(p.rate * kPortBlock));
            p.positionMs = p.samples / (kPortRate / 1000);
            // The sequencer cannot be null here: a port plays only from the ready state, which it
            // reaches with a sequencer, and Port_Clear empties the state when it frees it.
            const int32_t result = AdvanceTo(*p.sequencer, p.positionMs);
            if (result == kRestarted) {
                // Restart has cleared the sequencer's time base, so the offset must go too, or
                // Port_Time would keep adding an old seek position to the new pass.
                p.samples = p.positionMs = p.offsetMs = 0;
            } else if (result != kAdvanced) {
                p.state = kPortEnded;
            }
        }
        // With no synthesizer or no buffers the block only keeps time, which is all that measuring
        // needs.
        if (!engine->synth || !buffers)
            continue;
        int32_t* mix[kSynthBufferCount];
        for (int32_t b = 0; b < kSynthBufferCount; ++b) {
            mix[b] = engine->mix[b];
            std::memset(mix[b], 0, sizeof engine->mix[b]);
        }
        if (engine->synth->SynthRender(engine->synthInstance, mix) != 0)
            return -1;
        // Comes after the synthesizer, so the router is handed buffers that already hold its
        // output.
        if (engine->router)
            engine->router->Render(mix);
        // Bus 0 is the stereo mix; buses 2 to 9 carry the 3D sources, each
        // heard as one channel.
        for (int32_t i = 0; i < kPortBlock; ++i) {
            // The mix holds two samples per frame, one after the other: frame 3 lies at indexes 6
            // and 7, which go to buffers 0 and 1. A null buffer is skipped.
            if (buffers[0])
                buffers[0][done + i] = mix[0][2 * i] * kOutputGain;
            if (buffers[1])
                buffers[1][done + i] = mix[0][2 * i + 1] * kOutputGain;
            for (int32_t b = 2; b < 10; ++b)
                if (buffers[b])
                    buffers[b][done + i] = (mix[b][2 * i] + mix[b][2 * i + 1]) * kOutputGain;
        }
    }
    if (buffers && !engine->synth)
        for (int32_t b = 0; b < 10; ++b)
            if (buffers[b])
                std::memset(buffers[b], 0, sizeof(int32_t) * size_t(samples));
    // Reports 1 when no port is playing, so an engine whose ports are all empty or merely ready
    // also counts as ended.
    if (ended) {
        *ended = 1;
        for (const PortRecord& p : engine->ports)
            if (p.state == kPortPlaying)
                *ended = 0;
    }
    return 0;
}

int32_t Port_SetData(PortEngine* engine, int32_t port, const PortSetData& data)
{
    PortRecord* p = PortOf(engine, port);
    // Loaded data is not replaced in place; Port_Clear must empty the port first.
    if (!p || p->state != kPortEmpty)
        return -1;
    auto* s = new PortSequencer{};
    s->port = p;
    s->engine = engine;
    s->index = port;
    s->format = data.format;
    ResetChannels(*s);
    // Filled by position, so the callbacks must stay in the order of PortReaderSink's fields. The
    // sequencer's port, engine and index are set beforehand because the sink points at it.
    const PortReaderSink sink{s,      NoteOn,   Ended,      NoteOff,     ChannelMessage, Exclusive, MelodyReset,
                               Extension, Move3D, Sample, Assign3D, ProgramByte, Text, AcceptsAudio};
    if (data.format == kPortFormatSmf)
        s->reader = PortSmf_Create(data.data, data.length, sink);
    else if (data.format == kPortFormatMelody)
        s->reader = PortMelody_Create(data.data, data.length, data.loopPoints != 0, sink);
    // An unknown format leaves the reader null and fails the same way as data the reader refuses;
    // the port stays empty.
    if (!s->reader) {
        delete s;
        return -1;
    }
    // The count is kept on the port, so a Port_Repeat made before loading takes effect here.
    s->repeats = p->repeatCount;
    p->sequencer = s;
    p->samples = p->positionMs = p->offsetMs = 0;
    p->state = kPortReady;
    return 0;
}

void Port_Clear(PortEngine* engine, int32_t port)
{
    PortRecord* p = PortOf(engine, port);
    if (!p)
        return;
    FreeSequencer(*p);
    SoundOff(*engine, port);
    p->state = kPortEmpty;
}

int32_t Port_Play(PortEngine* engine, int32_t port)
{
    PortRecord* p = PortOf(engine, port);
    if (!p || p->state != kPortReady)
        return -1;
    p->state = kPortPlaying;
    return 0;
}

// The reader and clock stay where they are, so Port_Play goes on from the same place. A port that
// finished its last pass ends again at the next block unless Port_Seek rewinds it.
int32_t Port_Stop(PortEngine* engine, int32_t port)
{
    PortRecord* p = PortOf(engine, port);
    if (!p || (p->state != kPortPlaying && p->state != kPortEnded))
        return -1;
    SoundOff(*engine, port);
    p->state = kPortReady;
    return 0;
}

// Refused while playing, so stop the port first. Even a short step forward starts over from the
// beginning and runs through all events up to the target, which rebuilds the controllers and
// programs in force there.
int32_t Port_Seek(PortEngine* engine, int32_t port, uint32_t positionMs)
{
    PortRecord* p = PortOf(engine, port);
    if (!p || (p->state != kPortReady && p->state != kPortEnded))
        return -1;
    PortSequencer& s = *p->sequencer;
    Restart(s);
    s.seeking = true;
    if (engine->router)
        engine->router->Seeking(port, true);
    PortReader_SeekTo(s.reader, positionMs);
    s.seeking = false;
    if (engine->router)
        engine->router->Seeking(port, false);
    p->samples = 0;
    // Rendering counts on from 0; the time reads the sequencer's base on top.
    p->positionMs = 0;
    // A seek to 5000 inside the melody gives a base and offset of 5000, so Port_Time reads 5000 at
    // once. A seek past the end takes the reader's final time instead and leaves the port ended.
    if (!s.reader->ended()) {
        s.timeBase = positionMs;
        p->state = kPortReady;
    } else {
        s.timeBase = s.reader->time();
        p->state = kPortEnded;
    }
    p->offsetMs = s.timeBase;
    return 0;
}

int32_t Port_Set(PortEngine* engine, const PortSetRecord& record)
{
    if (!engine)
        return -1;
    switch (record.type) {
    case 0:
        // Kept as well as sent, because ResetPart sends it again after each reset and
        // Port_BindSynth sends it to a synthesizer bound later.
        engine->synthLevel = Level127(record.value);
        if (engine->synth)
            for (int32_t port = 0; port < kPorts; ++port)
                if (engine->parts[port])
                    engine->synth->SynthMasterVolume(engine->synthInstance, port, engine->synthLevel);
        return 0;
    case 1: engine->audioLevel = Level127(record.value); return 0;
    case 7: engine->level = record.value; return 0;
    case 8: engine->masters[0] = Level127(record.value); return 0;
    case 9: engine->masters[1] = Level127(record.value); return 0;
    default: return -1;
    }
}

const PortSignature* Port_BuiltInSignatures() { return kBuiltInSignatures; }

// Only the pointer is kept, so the list must outlive its use and end with a record of tail length
// 0. Null turns extensions off.
void Port_SetSignatures(PortEngine* engine, const PortSignature* list)
{
    if (engine)
        engine->signatures = list;
}

void Port_SyncCallback(PortEngine* engine, int32_t port, PortSyncCallback callback, intptr_t user, int32_t channel,
                       int32_t note)
{
    // Stored on the port rather than the sequencer, so the setting outlasts Port_Clear and applies
    // to the next melody. A null callback stops it.
    if (PortRecord* p = PortOf(engine, port)) {
        p->sync = callback;
        p->syncUser = user;
        p->syncChannel = channel;
        p->syncNote = note;
    }
}

// Shifts the port's pitch rather than silencing it: a level of 0 sends the neutral 64, and -12
// sends 52.
void Port_ChannelMute(PortEngine* engine, int32_t port, int32_t level)
{
    PortRecord* p = PortOf(engine, port);
    if (!p)
        return;
    p->muteLevel = level;
    // The part's master coarse tuning (64 none) carries the level.
    if (engine->synth && engine->parts[port])
        engine->synth->SynthMasterCoarseTune(engine->synthInstance, port, 64 + level);
    if (engine->router)
        engine->router->Transpose(port, level);
}

void Port_3DCallback(PortEngine* engine, int32_t port, Plugin3DEventProc callback, void* user)
{
    if (PortRecord* p = PortOf(engine, port)) {
        p->moves = callback;
        p->movesUser = user;
    }
}

// Needs loaded data and belongs before Port_Play, since it rewinds the reader without resetting
// the port's clock. Without a router only the drum map is passed on, and only if `channels` is
// given.
void Port_SetUpPart(PortEngine* engine, int32_t port, const int32_t (*channels)[2])
{
    PortRecord* p = PortOf(engine, port);
    if (!p || !p->sequencer)
        return;
    if (!engine->router) {
        static constexpr int32_t kAll[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        if (channels && engine->synth)
            engine->synth->SynthDrumMap(engine->synthInstance, channels, 16, kAll);
        return;
    }
    PortReader& reader = *p->sequencer->reader;
    engine->router->SetUp(port, channels, p->sequencer->format, reader.version, reader.sources3d, engine->level);
    ResetPart(*engine, port);
    // The melody's own 3D assignments come after the part's defaults.
    reader.rewind();
}

int32_t Port_Status(const PortEngine* engine, int32_t port)
{
    const PortRecord* p = PortOf(const_cast<PortEngine*>(engine), port);
    return p ? p->state : kPortError;
}

// The counter restarts from 0 after a seek, so the offset is added to give the place in the
// melody. An invalid port reads 0, the same as one at its start.
uint32_t Port_Time(const PortEngine* engine, int32_t port)
{
    const PortRecord* p = PortOf(const_cast<PortEngine*>(engine), port);
    return p ? p->positionMs + p->offsetMs : 0;
}

void Port_Repeat(PortEngine* engine, int32_t port, int32_t count)
{
    if (PortRecord* p = PortOf(engine, port)) {
        // Stored for the next load and also put into a running melody, where it counts from the
        // current pass: setting 1 makes this pass the last.
        p->repeatCount = count;
        if (p->sequencer)
            p->sequencer->repeats = count;
    }
}

void Port_Tempo(PortEngine* engine, int32_t port, int32_t percent)
{
    PortRecord* p = PortOf(engine, port);
    if (!p || percent <= 0)
        return;
    if (p->sequencer)
        p->sequencer->reader->tempoPercent = percent;
    // 150 percent becomes 1.5, the factor Port_Render applies to each block. Zero and negative
    // values are turned away above, so the clock cannot stand still or run back.
    p->rate = percent * 0.01;
    if (engine->router)
        engine->router->Tempo(port, percent);
}

// Asks the reader about the melody itself; a port set to repeat without end through Port_Repeat is
// not reported by that alone.
int32_t Port_Endless(const PortEngine* engine, int32_t port)
{
    const PortRecord* p = PortOf(const_cast<PortEngine*>(engine), port);
    return p && p->sequencer && p->sequencer->reader->endless ? 1 : 0;
}

namespace {

// Fills two table slots that have nothing to do, answering 0 like a successful call.
int32_t NoEffect(PortEngine*) { return 0; }

}  // namespace

// Callers find each operation by its position, so the order of the slots must not change. The
// casts to void* remove type checking: a changed signature compiles here but breaks callers that
// cast back to the old one.
const PortOperations* velunar_entry()
{
    static const PortOperations table = {
        80,
        {reinterpret_cast<void*>(Port_Open), reinterpret_cast<void*>(Port_Close), reinterpret_cast<void*>(Port_Render),
         reinterpret_cast<void*>(Port_Set), reinterpret_cast<void*>(NoEffect), reinterpret_cast<void*>(NoEffect),
         reinterpret_cast<void*>(Port_SetData), reinterpret_cast<void*>(Port_Clear), reinterpret_cast<void*>(Port_Play),
         reinterpret_cast<void*>(Port_Stop), reinterpret_cast<void*>(Port_Seek), reinterpret_cast<void*>(Port_Status),
         reinterpret_cast<void*>(Port_Time), reinterpret_cast<void*>(Port_Repeat), reinterpret_cast<void*>(Port_3DCallback),
         reinterpret_cast<void*>(Port_SyncCallback), reinterpret_cast<void*>(Port_ChannelMute),
         reinterpret_cast<void*>(Port_Tempo), reinterpret_cast<void*>(Port_Endless)}};
    return &table;
}
