// The engine's messages decoded into the part routing's calls. Bank
// select and the registered parameters are the engine's running state of
// each channel; a program change or data entry sends what they select.
#include "sound/toneplug5/tp5_engine_router.h"

#include <cstring>

namespace tp5 {

namespace {

// The parts' audio side when no audio module is bound: it takes every
// call and plays nothing.
const zaudio_api kNoAudio = SilentZAudio();

const zaudio_api* routedAudio;

PortRouter* MakeRouter(PortEngine* engine) { return new EngineRouter(*engine, routedAudio); }

constexpr uint8_t kRealTime = 0x7F, kDeviceControl = 0x04;
constexpr int32_t kFirst3DBus = 2;

}  // namespace

EngineRouter::EngineRouter(PortEngine& engine, const zaudio_api* audio) : engine_(engine)
{
    // A refused creation may still hand out the object; it is given back.
    if (audio && audio->create && audio->create(&object_) == 0 && object_)
        audio_ = audio;
    else if (object_ && audio->free)
        audio->free(object_);
    if (!audio_)
        object_ = nullptr;
    for (int32_t port = 0; port < kPorts; ++port) {
        parts_[port] = std::make_unique<PartRouting>(engine.synth, engine.synthInstance, audio_ ? audio_ : &kNoAudio,
                                                     object_, port);
        if (audio_)
            audio_->openPort(object_, port);
    }
}

EngineRouter::~EngineRouter()
{
    if (!audio_)
        return;
    for (int32_t port = 0; port < kPorts; ++port)
        audio_->closePort(object_, port);
    audio_->free(object_);
}

// Only the parts the synthesizer opened hear anything.
PartRouting* EngineRouter::Part(int32_t port) const
{
    return port >= 0 && port < kPorts && engine_.parts[port] ? parts_[port].get() : nullptr;
}

void EngineRouter::NoteOn(int32_t port, int32_t channel, int32_t key, int32_t velocity)
{
    if (PartRouting* part = Part(port))
        part->NoteOn(channel, key, velocity);
}

void EngineRouter::NoteOff(int32_t port, int32_t channel, int32_t key)
{
    if (PartRouting* part = Part(port))
        part->NoteOff(channel, key);
}

void EngineRouter::DataEntry(PartRouting& part, int32_t channel, const Selection& s, int32_t lsb)
{
    if (s.parameterMsb != 0)
        return;
    switch (s.parameterLsb) {
    case 0:
        if (lsb < 0)
            part.BendRange(channel, s.dataMsb);
        break;
    case 1:
        if (lsb >= 0)
            part.FineTuning(channel, s.dataMsb << 7 | lsb);
        break;
    case 2:
        if (lsb < 0)
            part.CoarseTuning(channel, s.dataMsb);
        break;
    default: break;
    }
}

void EngineRouter::ChannelMessage(int32_t port, int32_t status, int32_t first, int32_t second)
{
    PartRouting* part = Part(port);
    if (!part)
        return;
    const int32_t channel = status & 15;
    Selection& s = selections_[port][channel];
    switch (status & 0xF0) {
    case 0xB0:
        switch (first) {
        case 0: s.bankMsb = uint8_t(second); break;
        case 32: s.bankLsb = uint8_t(second); break;
        case 101: s.parameterMsb = uint8_t(second); break;
        case 100: s.parameterLsb = uint8_t(second); break;
        case 6:
            s.dataMsb = uint8_t(second);
            DataEntry(*part, channel, s, -1);
            break;
        case 38: DataEntry(*part, channel, s, second); break;
        default: part->Control(channel, first, second); break;
        }
        break;
    case 0xC0: {
        // The melody format's banks 16 and 17 are marked for the synthesizer.
        const bool marked = formats_[port] == kPortFormatMelody && (s.bankMsb == 16 || s.bankMsb == 17);
        part->Program(channel, s.bankMsb, s.bankLsb, first, marked ? 1 : 0);
        break;
    }
    case 0xD0: part->Pressure(channel, first); break;
    case 0xE0: part->PitchBend(channel, second << 7 | first); break;
    default: break;  // key pressure reaches no module
    }
}

// The universal real-time device controls are the part's masters; every
// other message goes to the synthesizer as it came.
void EngineRouter::Exclusive(int32_t port, const uint8_t* m, uint32_t length)
{
    PartRouting* part = Part(port);
    if (!part)
        return;
    if (length >= 6 && m[0] == kRealTime && m[2] == kDeviceControl && m[3] >= 1 && m[3] <= 4) {
        switch (m[3]) {
        case 1: part->MasterVolume(m[5]); break;
        case 2: part->MasterBalance(m[5]); break;
        case 3: part->MasterFineTuning(m[4], m[5]); break;
        default: part->MasterCoarseTuning(m[5]); break;
        }
        return;
    }
    part->SystemExclusive(m, int32_t(length));
}

namespace {

// The channels' state at a melody's start: a standard MIDI file's general
// banks, or the melody format's own, with the rhythm channel's drum bank.
const PartDefaults& DefaultsOf(int32_t format)
{
    static const PartDefaults kSmf{{100, 64, 2, 8192, 0, 121, 0, 0}, {100, 64, 2, 8192, 0, 120, 0, 0}};
    static const PartDefaults kMelody{{127, 64, 2, 8192, 0, 125, 0, 0}, {127, 64, 2, 8192, 0, 120, 0, 0}};
    return format == kPortFormatMelody ? kMelody : kSmf;
}

}  // namespace

void EngineRouter::SetUp(int32_t port, const int32_t (*channels)[2], int32_t format, uint32_t version,
                         int32_t sources3d, int32_t distance3d)
{
    PartRouting* part = Part(port);
    if (!part)
        return;
    formats_[port] = format;
    part->SetVersion(version);
    // The 3D sources are the buses after the dry pair; audio data for 3D go
    // to the first of them.
    part->SetUp(channels, sources3d, kFirst3DBus, kFirst3DBus, distance3d);
}

void EngineRouter::Reset(int32_t port)
{
    if (PartRouting* part = Part(port))
        part->Reset(DefaultsOf(formats_[port]));
}

void EngineRouter::Seeking(int32_t port, bool seeking)
{
    if (PartRouting* part = Part(port))
        part->SetSeeking(seeking);
}

void EngineRouter::Transpose(int32_t port, int32_t semitones)
{
    if (PartRouting* part = Part(port))
        part->SetTransposition(semitones);
}

void EngineRouter::Extension(int32_t port, int32_t key, const uint8_t* bytes, int32_t length)
{
    if (PartRouting* part = Part(port))
        part->TrackEvent(key, bytes, length);
}

void EngineRouter::Move3D(int32_t port, int32_t source, int32_t timeMs, int32_t distance, int32_t azimuth,
                          int32_t elevation, Plugin3DEventProc callback, void* user)
{
    PartRouting* part = Part(port);
    if (!part || !callback)
        return;
    const tl5::Event3DRecord record = part->Event3D(source, timeMs, distance, azimuth, elevation);
    callback(&record, user);
}

void EngineRouter::SoundOff(int32_t port)
{
    if (PartRouting* part = Part(port))
        part->Stop(0, DefaultsOf(formats_[port]));
}

void EngineRouter::Tempo(int32_t port, int32_t percent)
{
    if (PartRouting* part = Part(port))
        part->SetTempo(percent);
}

void EngineRouter::Render(int32_t* const* buses)
{
    if (audio_)
        audio_->render(object_, buses);
}

// A resource: its header length, code and option byte, the header's
// sub-chunks (the first "adpm" gives rate, bits and channels) and the
// samples. Only the audio codes play, and only with their parameters.
void EngineRouter::Sample(int32_t port, int32_t channel, int32_t slot, int32_t velocity, const uint8_t* r,
                          uint32_t length)
{
    PartRouting* part = Part(port);
    if (!part || length < 4)
        return;
    const uint32_t header = uint32_t(r[0]) << 8 | r[1];
    const int32_t code = r[2], options = r[3];
    if (header < 2 || uint64_t(header) + 2 > length || !Port_AudioCode(code))
        return;
    const uint8_t* adpm = nullptr;
    for (uint32_t at = 4; at + 6 <= header + 2;) {
        const uint32_t n = uint32_t(r[at + 4]) << 8 | r[at + 5];
        if (at + 6 + n > header + 2)
            break;
        if (std::memcmp(r + at, "adpm", 4) == 0 && n == 3) {
            adpm = r + at + 6;
            break;
        }
        at += 6 + n;
    }
    if (!adpm)
        return;
    const AudioHeader parameters{adpm[0], adpm[1], adpm[2] & 7, options};
    const int32_t durationMs =
        part->AudioData(code, slot, parameters, r + header + 2, int32_t(length - header - 2), options);
    part->AudioStart(channel, slot, velocity, durationMs);
}

void EngineRouter::Assign3D(int32_t port, bool audioChannel, int32_t channel, int32_t source)
{
    PartRouting* part = Part(port);
    if (!part)
        return;
    if (audioChannel)
        part->RouteAudioTo3D(channel, source);
    else
        part->RouteSynthTo3D(channel, source);
}

void RouteEngines(const zaudio_api* audio)
{
    routedAudio = audio;
    Port_SetRouterMaker(MakeRouter);
}

void UnrouteEngines()
{
    Port_SetRouterMaker(nullptr);
    routedAudio = nullptr;
}

}  // namespace tp5
