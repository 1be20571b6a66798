// Qto melody sequencer: each track keeps the next event decoded ahead, so
// its pending delta is known; the track nearest in time plays next. Loops
// and cue points return tracks to saved points of their data.
#include "sound/tonelib5zq/qto_sequencer.h"

#include <cstring>

#include "sound/tonelib5zq/engine_3d.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/midi_handler.h"

namespace {

constexpr uint32_t kUsPerMinute = 60000000;

enum class Mode { Normal = 0, CueScan = 2, SetupScan = 3 };
enum class Report { None, StartCue, EndCue };

// The output side is full while the handler's ring has no room, the
// samples it has been sent wait in number for their time, or an effect
// voice's ring has no room.
bool Full(const QtoPlayContext& c)
{
    return (c.output && MidiRing_State(*c.output) >= 2) ||
           (c.channelState && c.channelState->midi && MidiHandler_DecoderWaits(c.channelState->midi));
}

int32_t Tracks(const QtoPlayContext& c) { return c.melody->trackCount; }

// Decodes the event after the cursor; false when the track has no more.
bool ReadNext(const QtoPlayContext& c, QtoSeqTrack& t)
{
    t.nextStart = t.reader.position;
    if (!Qto_NextEvent(t.reader, *c.melody, t.next))
        return false;
    t.delta = t.next.delta;
    t.time += t.delta;
    return true;
}

// Puts the track back at a saved point: the event there follows after the
// saved delta, not after its own.
void Restore(const QtoPlayContext& c, QtoSeqTrack& t, const QtoPoint& point)
{
    t.reader.position = point.position;
    t.reader.ended = false;
    t.nextStart = point.position;
    t.ended = !Qto_NextEvent(t.reader, *c.melody, t.next);
    t.time = point.time;
    t.delta = point.delta;
}

void StartTrack(QtoPlayContext& c, int32_t index)
{
    QtoSeqTrack& t = c.tracks[index];
    const QtoTrackSource& source = c.melody->tracks[index];
    Qto_TrackInit(t.reader, source, index);
    t.time = t.delta = 0;
    t.ended = index >= Tracks(c) || !source.data || source.length == 0 || !ReadNext(c, t);
    t.restart = {!t.ended, 0, t.time, t.delta};
}

bool AllEnded(const QtoPlayContext& c)
{
    for (int32_t i = 0; i < Tracks(c); ++i)
        if (!c.tracks[i].ended)
            return false;
    return true;
}

int32_t NextTrack(const QtoPlayContext& c)
{
    int32_t best = -1;
    for (int32_t i = 0; i < Tracks(c); ++i)
        if (!c.tracks[i].ended && (best < 0 || c.tracks[i].delta < c.tracks[best].delta))
            best = i;
    return best;
}

void Subtract(QtoPlayContext& c, uint32_t delta)
{
    for (int32_t i = 0; i < Tracks(c); ++i)
        if (!c.tracks[i].ended)
            c.tracks[i].delta -= delta;
}

void SendTempo(QtoPlayContext& c, uint32_t delta)
{
    MidiState_Tempo(*c.channelState, delta, kUsPerMinute, c.timeBase, c.tempo);
}

// The 3D sources: a map entry or a voice names a source by its index; one
// at or past the usable count, or one the engine did not give, is none.
ComponentInstance* Source(const QtoPlayContext& c, uint8_t index)
{
    return index < c.threeDUsable ? c.threeD[index] : nullptr;
}

void Attach(const QtoPlayContext& c, uint8_t source, int32_t channel, bool on)
{
    ThreeDChannel record{channel, on ? 1 : 0};
    if (ComponentInstance* instance = Source(c, source))
        Send_3DOperation(instance, k3DChannel, &record);
}

// A voice follows its channel from one source to another.
void MoveVoice(QtoPlayContext& c, int32_t voice, uint8_t source)
{
    QtoExtraVoice& v = c.extraVoices[voice];
    Attach(c, v.source, k3DExtraVoices + voice, false);
    v.source = source;
    Attach(c, source, k3DExtraVoices + voice, true);
}

// A channel's map entry set to `source`: the channel leaves its old source
// for the new one, and a tone channel's extra voices go with it.
void Remap(QtoPlayContext& c, bool sample, int32_t channel, uint8_t source)
{
    uint8_t& entry = (sample ? c.sampleMap3D : c.toneMap3D)[channel];
    const int32_t id = sample ? k3DSampleChannels + channel : channel;
    Attach(c, entry, id, false);
    entry = source;
    Attach(c, source, id, true);
    if (sample)
        return;
    for (int32_t v = 0; v < kMidiExtraVoices; ++v)
        if (c.extraVoices[v].channel == channel)
            MoveVoice(c, v, source);
}

void FreeExtraVoices(QtoPlayContext& c)
{
    for (int32_t v = 0; v < kMidiExtraVoices; ++v) {
        MoveVoice(c, v, kQtoUnset);
        c.extraVoices[v].channel = kQtoUnset;
    }
}

constexpr int16_t kStartDistance = 1275;
constexpr int32_t kResource3DSource = 8;

void ApplyMaps(QtoPlayContext& c)
{
    ThreeDPosition start{0, {kStartDistance, 0, 0}, 0};
    for (int32_t i = 0; i < c.threeDUsable; ++i)
        if (ComponentInstance* instance = Source(c, uint8_t(i)))
            Send_3DOperation(instance, k3DSetSource, &start);
    for (int32_t ch = 0; ch < 16; ++ch) {
        Remap(c, false, ch, c.melody->savedToneMap3D[ch]);
        Remap(c, true, ch, c.melody->savedSampleMap3D[ch]);
    }
}

void CommitMovements(const QtoPlayContext& c)
{
    for (int32_t i = 0; i < c.threeDUsable; ++i)
        if (ComponentInstance* instance = Source(c, uint8_t(i)))
            Send_3DOperation(instance, k3DCommit, nullptr);
}

// Class 1 events 0x90 (assignment) and 0xF0 (movement); false for the
// others. Both are settings and act in every mode.
bool ThreeDEvent(QtoPlayContext& c, int32_t index, uint32_t delta)
{
    const QtoEvent& e = c.tracks[index].next;
    if (e.x != 0x90 && e.x != 0xF0)
        return false;
    MidiState_TimeAdvance(*c.channelState, delta);
    if (e.x == 0x90) {
        const int32_t part = e.y >> 6;
        const bool sample = e.y & 0x20;
        const uint8_t source = (e.y & 0x1F) == 0x1F ? kQtoUnset : uint8_t(e.y & 0x1F);
        Remap(c, sample, sample ? 4 * index + part : c.tracks[index].reader.channelMap[part] & 15, source);
        return true;
    }
    const uint8_t* p = e.payload;
    if (index != 0 || e.payloadLength < 6 || (p[0] & 0xE0) != 0 || (p[0] & 0x1F) >= kQtoThreeDSources)
        return true;
    ComponentInstance* instance = Source(c, p[0] & 0x1F);
    const uint32_t ticks = uint32_t(p[4]) << 8 | p[5];
    const uint64_t ms = uint64_t(ticks) * MidiState_TickLength(*c.channelState) / 1000;
    ThreeDPosition to{0,
                      {int16_t(5 * p[1]), int16_t(Qto_Azimuth(p[2])), int16_t(Qto_Elevation(p[3]))},
                      int32_t(ms > INT32_MAX ? INT32_MAX : ms)};
    if (instance)
        Send_3DOperation(instance, k3DSetSource, &to);
    return true;
}

void ChannelDefaults(QtoPlayContext& c)
{
    c.timeBase = 48;
    c.tempo = 125;
    SendTempo(c, 0);
    c.masterVolume = 100;
    for (int32_t i = 0; i < kQtoMaxTracks; ++i)
        for (int32_t part = 0; part < 4; ++part)
            c.tracks[i].reader.channelMap[part] = uint8_t(4 * i + part);
    for (int32_t ch = 0; ch < 16; ++ch) {
        const bool drum = ch == 9;
        c.channels[ch] = {63, 0, uint8_t(drum), drum, 0, 32, 32};
    }
    FreeExtraVoices(c);
    MidiState_ResetChannels(*c.channelState);
}

void ResetSampleChannels(QtoPlayContext& c)
{
    for (QtoInTrackSample& s : c.inTrack)
        s.continuation = false;
    if (c.samples)
        SampleMgr_SetAll(*c.samples, 127, 64, c.masterVolume, 64);
}

void SampleMasterVolume(QtoPlayContext& c)
{
    if (c.samples)
        SampleMgr_SetMasterVolume(*c.samples, c.masterVolume);
}

// Registers the "adat" sample of a slot and plays it from its start.
void PlaySlot(QtoPlayContext& c, int32_t slot, int32_t channel, int32_t velocity)
{
    const QtoSampleSlot& sample = c.melody->samples[slot];
    if (!c.samples || !sample.used)
        return;
    // A stereo sample's data is its two halves, left then right; the three
    // playback options ride in bits 2-4.
    const uint8_t options =
        uint8_t(kSampleValid | (sample.stereo ? kSampleStereo : 0) | (sample.optionFlags & 7) << 2);
    const uint8_t* right = sample.stereo ? sample.data + sample.length / 2 : nullptr;
    const SampleDescription description{sample.data,          right, sample.length, options, false,
                                        sample.bitsPerSample, uint8_t(sample.rateKhz), sample.length};
    if (SampleMgr_Register(*c.samples, description, sample.data))
        SampleMgr_Play(*c.samples, sample.data, -1, channel, velocity);
}

void ClearLoops(QtoPlayContext& c)
{
    for (QtoSeqTrack& t : c.tracks)
        for (int32_t n = 0; n < 4; ++n) {
            t.loops[n] = QtoPoint{};
            t.counters[n] = 255;
            t.endSeen[n] = false;
        }
}

void TrackEnd(QtoPlayContext& c, int32_t index, Mode mode)
{
    MidiState& s = *c.channelState;
    c.tracks[index].ended = true;
    bool ended;
    bool empty;
    if (c.flags & 1) {
        ended = index == 0;
        if (ended)
            for (int32_t i = 0; i < Tracks(c); ++i)
                c.tracks[i].ended = true;
        empty = c.tracks[0].time == c.tracks[0].restart.time;
    } else {
        ended = AllEnded(c);
        empty = true;
        for (int32_t i = 0; i < Tracks(c); ++i)
            empty = empty && c.tracks[i].time == 0;
    }
    // Content of zero length must not be repeated: it would spin the player.
    if (ended && empty && mode == Mode::Normal) {
        MidiState_EndOfData(s, 0);
        c.flags |= 2;
    } else if (ended && mode == Mode::Normal) {
        MidiState_EndOfTrack(s, 0);
    } else {
        MidiState_TimeAdvance(s, 0);
    }
}

void SendProgram(QtoPlayContext& c, uint32_t delta, int32_t ch)
{
    const QtoToneChannel& tone = c.channels[ch];
    const int32_t major = c.melody->majorVersion;
    MidiState_Program(*c.channelState, delta, ch, Qto_ProgramNumber(tone.bank, tone.program),
                      Qto_BankFlag(tone.mode, tone.bank, major));
}

void SendBend(QtoPlayContext& c, uint32_t delta, int32_t ch)
{
    MidiState_PitchBend(*c.channelState, delta, ch, Qto_PitchBend(c.channels[ch].bendCoarse, c.channels[ch].bendFine));
}

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

void ResetEffectState(QtoPlayContext& c);

// Every source's movements keep their length in ticks: the new tick length
// over the old is their time scale.
void TempoChange(QtoPlayContext& c, uint32_t delta)
{
    const int64_t before = MidiState_TickLength(*c.channelState);
    SendTempo(c, delta);
    const int64_t ratio = int64_t(MidiState_TickLength(*c.channelState)) * 100 / before;
    int32_t scale = Clamp(int32_t(ratio), kThreeDMinTimeScale, kThreeDMaxTimeScale);
    for (int32_t i = 0; i < c.threeDUsable; ++i)
        if (ComponentInstance* instance = Source(c, uint8_t(i)))
            Send_3DOperation(instance, k3DTimeScale, &scale);
}

// A loop point of track 0. Answers true when the tracks went back to the
// loop start, so no delta is read after the event.
bool Loop(QtoPlayContext& c, uint32_t delta, uint8_t y, bool* endsTrack)
{
    MidiState& s = *c.channelState;
    QtoSeqTrack& t0 = c.tracks[0];
    const int32_t n = y >> 6;
    const uint8_t count = (y >> 2) & 15;
    const int32_t type = y & 3;
    if (type == 0 && (!t0.endSeen[n] || t0.loops[n].position == t0.nextStart)) {
        t0.loops[n] = {true, t0.nextStart, t0.time, 0};
        for (int32_t i = 1; i < kQtoMaxTracks; ++i) {
            QtoSeqTrack& t = c.tracks[i];
            t.loops[n] = i < Tracks(c) && !t.ended ? QtoPoint{true, t.nextStart, t.time, t.delta} : QtoPoint{};
        }
        if (t0.counters[n] == 0)
            t0.counters[n] = 254;
        else if (t0.counters[n] == 254)
            t0.counters[n] = 255;
        MidiState_TimeAdvance(s, delta);
        return false;
    }
    if (type == 1 && t0.loops[n].set) {
        t0.endSeen[n] = true;
        if (t0.counters[n] == 255)
            t0.counters[n] = count ? count : 16;
        if (t0.counters[n] >= 1 && t0.counters[n] <= 253) {
            if (t0.loops[n].time == t0.time) {
                // An empty loop would repeat without end in no time.
                for (int32_t i = 0; i < Tracks(c); ++i)
                    c.tracks[i].ended = true;
                *endsTrack = true;
                MidiState_TimeAdvance(s, delta);
                return false;
            }
            MidiState_TimeAdvance(s, delta);
            if (t0.counters[n] < 16)
                --t0.counters[n];
            for (int32_t i = 0; i < Tracks(c); ++i)
                if (c.tracks[i].loops[n].set)
                    Restore(c, c.tracks[i], c.tracks[i].loops[n]);
            return true;
        }
    }
    MidiState_TimeAdvance(s, delta);
    return false;
}

Report Control(QtoPlayContext& c, int32_t index, Mode mode, uint32_t delta, bool* endsTrack, bool* jumped)
{
    MidiState& s = *c.channelState;
    QtoSeqTrack& t = c.tracks[index];
    const QtoEvent& e = t.next;
    const int32_t major = c.melody->majorVersion;
    const int32_t ch = t.reader.channelMap[e.y >> 6] & 15;
    const int32_t v = e.y & 0x3F;
    QtoToneChannel& tone = c.channels[ch];
    switch (Qto_ControlOf(e.x, e.y, major, index)) {
    case QtoControl::MasterVolume:
        c.masterVolume = e.y;
        MidiState_MasterVolume(s, delta, e.y);
        SampleMasterVolume(c);
        break;
    case QtoControl::MasterBalance:
        MidiState_MasterBalance(s, delta, e.y);
        if (c.samples)
            SampleMgr_SetMasterBalance(*c.samples, e.y);
        break;
    case QtoControl::RelativeMasterVolume:
        c.masterVolume = uint8_t(Clamp(c.masterVolume + e.y - 64, 0, 127));
        MidiState_MasterVolume(s, delta, c.masterVolume);
        SampleMasterVolume(c);
        break;
    case QtoControl::ChannelMode: {
        const int32_t target = (e.y >> 3) & 15;
        const int32_t code = e.y & 7;
        QtoToneChannel& other = c.channels[target];
        other.mode = uint8_t(code == 0 ? 0 : code == 1 ? 1 : 2);
        other.drum = other.mode != 0;
        MidiState_Bank(s, target, Qto_BankSelect(other.bank, other.mode, major));
        if (other.mode == 1)
            SendProgram(c, delta, target);
        else
            MidiState_TimeAdvance(s, delta);
        break;
    }
    case QtoControl::RelativeTempo:
        c.tempo = uint32_t(Clamp(int32_t(c.tempo) + e.y - 64, 20, 255));
        TempoChange(c, delta);
        break;
    case QtoControl::AllSoundOff:
        for (int32_t i = 0; i < 16; ++i)
            MidiState_AllSoundOff(s, i == 0 ? delta : 0, i);
        if (c.samples)
            SampleMgr_StopAll(*c.samples);
        break;
    case QtoControl::Reset:
        MidiState_Reset(s, delta);
        ChannelDefaults(c);
        ResetSampleChannels(c);
        ApplyMaps(c);
        ResetEffectState(c);
        break;
    case QtoControl::TimeBaseTempo:
        if (Qto_TimeBase(e.x) == 0) {
            MidiState_TimeAdvance(s, delta);
            break;
        }
        c.timeBase = uint32_t(Qto_TimeBase(e.x));
        c.tempo = uint32_t(Qto_Tempo(e.y));
        TempoChange(c, delta);
        break;
    case QtoControl::CuePoint:
        MidiState_TimeAdvance(s, delta);
        if (e.y == 0)
            return Report::StartCue;
        if (e.y == 1 && c.cueMode == 1) {
            *endsTrack = mode == Mode::Normal;
            return Report::EndCue;
        }
        break;
    case QtoControl::LoopPoint:
        if (mode == Mode::Normal && index == 0 && c.channelState->loopsEnabled)
            *jumped = Loop(c, delta, e.y, endsTrack);
        else
            MidiState_TimeAdvance(s, delta);
        break;
    case QtoControl::EndOfTrack:
        *endsTrack = true;
        MidiState_TimeAdvance(s, delta);
        break;
    case QtoControl::Program:
        tone.program = uint8_t(v);
        tone.drum = tone.mode != 0;
        SendProgram(c, delta, ch);
        break;
    case QtoControl::Bank:
        tone.bank = uint8_t(v);
        MidiState_Bank(s, ch, Qto_BankSelect(v, tone.mode, major));
        if (tone.mode == 1)
            SendProgram(c, delta, ch);
        else
            MidiState_TimeAdvance(s, delta);
        break;
    case QtoControl::ChannelVolume: tone.volume = uint8_t(v), MidiState_ChannelVolume(s, delta, ch, 2 * v); break;
    case QtoControl::RelativeVolume:
        tone.volume = uint8_t(Clamp(tone.volume + v - 32, 0, 63));
        MidiState_ChannelVolume(s, delta, ch, 2 * tone.volume);
        break;
    case QtoControl::Panpot: MidiState_Panpot(s, delta, ch, 2 * v); break;
    case QtoControl::BendCoarse: tone.bendCoarse = uint8_t(v), SendBend(c, delta, ch); break;
    case QtoControl::BendFine: tone.bendFine = uint8_t(v), SendBend(c, delta, ch); break;
    case QtoControl::BendFineStored: tone.bendFine = uint8_t(v), MidiState_TimeAdvance(s, delta); break;
    case QtoControl::BendRange: MidiState_BendRange(s, delta, ch, v); break;
    case QtoControl::Modulation: MidiState_Modulation(s, delta, ch, 2 * v); break;
    default: MidiState_TimeAdvance(s, delta); break;
    }
    return Report::None;
}

// Class 1 events: the "adat" samples on the sample channel 4 x track +
// part. Play and stop sound only in normal playback and not in a silent
// run (forwarding off); the levels are settings and act in every mode.
// The time goes to the clock first, so a sample starts where its event
// stands in the stream.
void SampleEvent(QtoPlayContext& c, int32_t index, Mode mode, uint32_t delta)
{
    MidiState_TimeAdvance(*c.channelState, delta);
    const QtoEvent& e = c.tracks[index].next;
    if (!c.samples || (e.x < 0x80 && e.payloadLength < 1))
        return;
    const uint8_t y = e.x < 0x80 ? e.payload[0] : e.y;
    const int32_t channel = 4 * index + (y >> 6);
    // Slot 63, one past the table, means none.
    const int32_t slot = y & 0x3F;
    const bool sounds = mode == Mode::Normal && c.channelState->forwarding && slot < kQtoSampleSlots;
    switch (e.x) {
    case 0x00: {
        if (!sounds)
            return;
        int32_t velocity = 127;
        if (c.melody->extensionA > 1) {
            if (e.payloadLength < 2 || (e.payload[1] & 0xC0) != 0)
                return;
            velocity = (e.payload[1] & 0x3F) * 2;
        }
        PlaySlot(c, slot, channel, velocity);
        return;
    }
    case 0x01:
        if (sounds && c.melody->samples[slot].used)
            SampleMgr_Stop(*c.samples, c.melody->samples[slot].data, channel);
        return;
    case 0x80: SampleMgr_SetChannelVolume(*c.samples, channel, 2 * (y & 0x3F)); return;
    case 0x81: SampleMgr_SetChannelBalance(*c.samples, channel, 2 * (y & 0x3F)); return;
    default: return;
    }
}

// The format codes of an in-track sample: bits per sample and rate.
bool InTrackFormat(uint8_t code, uint8_t* bits, uint8_t* rateKhz)
{
    struct Format {
        uint8_t code, bits, rate;
    };
    constexpr Format kFormats[] = {{4, 2, 8}, {5, 4, 8}, {12, 2, 16}, {13, 4, 16}, {20, 2, 32}, {21, 4, 32}};
    for (const Format& f : kFormats)
        if (f.code == code) {
            *bits = f.bits;
            *rateKhz = f.rate;
            return true;
        }
    return false;
}

uint32_t Be32At(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// 0x83 and 0x84: a sample defined, started or played from a slot (0-15)
// on a sample channel (0-3); a slot left open for a continuation chains
// the next definition after its last sample.
void InTrackSample(QtoPlayContext& c, const uint8_t* m, uint32_t n)
{
    const bool positioned = m[1] == 0x84;
    if (n < (positioned ? 9u : 4u))
        return;
    const int32_t slot = m[2] & 0x3F;
    const int32_t channel = m[2] >> 6;
    const int32_t sampleMode = m[3] >> 6;
    if (slot >= kQtoInTrackSlots || sampleMode == 3)
        return;
    if (!positioned && sampleMode != 2 && n < 5)
        return;
    uint8_t bits = 0, rateKhz = 0;
    if (!InTrackFormat(sampleMode == 2 ? 4 : m[3] & 0x3F, &bits, &rateKhz))
        return;
    bool continuation = false;
    if (n > 4) {
        if (m[4] > 1)
            return;
        continuation = m[4] == 1 && sampleMode != 2;
    }
    const int32_t start = positioned ? int32_t(Be32At(m + 5) & 0x7FFFFFFF) : -1;
    QtoInTrackSample& s = c.inTrack[slot];
    if (sampleMode == 2) {
        if (s.first)
            SampleMgr_Play(*c.samples, s.first, start, channel, 127);
        s.continuation = continuation;
        return;
    }
    const uint32_t from = positioned ? 9 : 5;
    const uint8_t* data = n > from ? m + from : nullptr;
    if (!data)
        return;
    const uint32_t bytes = n - from;
    const SampleDescription description{data, nullptr, bytes, kSampleValid, continuation, bits, rateKhz, bytes};
    if (s.continuation && s.last) {
        // Another format cannot follow in the chain: nothing is sent.
        if (SampleMgr_Continue(*c.samples, description, s.last, data, channel))
            s.last = data;
    } else if (SampleMgr_Register(*c.samples, description, data)) {
        s.first = s.last = data;
        if (sampleMode == 1)
            SampleMgr_Play(*c.samples, data, start, channel, 127);
    }
    s.continuation = continuation;
}

// Voice parameter messages: records {identifier, data} applied through the
// instrument-parameter block. The record sizes and range lists are ours,
// as the melody format leaves them: each setting takes one byte, two (big
// end first) for a field wider than eight bits, and its range is its voice
// block field's width; a wave definition is the sample count, loop start
// and loop end (22 bits each, in the order of the handler's wave entry),
// then bits per sample, loop mode and channel count.
struct ParamRange {
    uint8_t index;  // 255 ends the list
    uint8_t low;    // 255: `high` is the mask of the bits that may be set
    uint8_t high;
};
constexpr ParamRange kRangesEnd{255, 0, 0};

enum class ParamSize : uint8_t { Fixed, Length1, Length2 };
enum class ParamAction : uint8_t { ClearMarks, DefineWave, WavePiece, ResetChannel, ApplyProgram, Program, Pitch,
                                   Fields, Envelope, ReplaceNote, ProhibitKey };

struct VoiceParam {
    uint8_t message;
    int16_t id;  // -1: any identifier
    ParamSize size;
    uint8_t minimum;  // the fixed size, or the least a length may give
    ParamAction action;
    int8_t fields[4];
    ParamRange ranges[8];
};

using PA = ParamAction;
using PS = ParamSize;
constexpr VoiceParam kVoiceParams[] = {
    {0x10, 0x00, PS::Fixed, 0, PA::ClearMarks, {}, {kRangesEnd}},
    {0x10, 0x01, PS::Length1, 12, PA::DefineWave, {},
     {{0, 255, 0x3F}, {3, 255, 0x3F}, {6, 255, 0x3F}, {9, 1, 16}, {10, 0, 2}, {11, 1, 2}, kRangesEnd}},
    {0x10, -1, PS::Length2, 1, PA::WavePiece, {}, {kRangesEnd}},
    {0x11, 0x00, PS::Fixed, 0, PA::ResetChannel, {}, {kRangesEnd}},
    {0x11, 0x01, PS::Fixed, 0, PA::ApplyProgram, {}, {kRangesEnd}},
    // A melody wave, or bank, program, mode and key of a device voice.
    {0x11, 0x10, PS::Fixed, 6, PA::Program, {}, {{0, 1, 1}, {1, 0, 63}, kRangesEnd}},
    {0x11, 0x10, PS::Fixed, 6, PA::Program, {},
     {{0, 0, 0}, {2, 0, 7}, {3, 255, 0x7F}, {4, 255, 0x7F}, {5, 255, 0x7F}, kRangesEnd}},
    {0x11, 0x11, PS::Fixed, 2, PA::Pitch, {}, {{0, 0, 127}, kRangesEnd}},
    {0x11, 0x20, PS::Fixed, 2, PA::Fields, {1}, {{0, 0, 3}, kRangesEnd}},
    {0x11, 0x21, PS::Fixed, 1, PA::Fields, {2}, {{0, 0, 127}, kRangesEnd}},
    {0x11, 0x30, PS::Fixed, 1, PA::Fields, {5}, {{0, 0, 31}, kRangesEnd}},
    // Attack, decay, release as (byte - 32) x 256 + next byte, sustain - 64.
    {0x11, 0x40, PS::Fixed, 7, PA::Envelope, {22, 19, 20, 21},
     {{0, 32, 32}, {1, 0, 31}, {2, 32, 32}, {3, 0, 127}, {4, 32, 32}, {5, 0, 127}, {6, 64, 95}, kRangesEnd}},
    {0x11, 0x50, PS::Fixed, 7, PA::Envelope, {14, 17, 11, 18},
     {{0, 32, 32}, {1, 0, 31}, {2, 32, 32}, {3, 0, 63}, {4, 32, 32}, {5, 0, 31}, {6, 64, 95}, kRangesEnd}},
    {0x11, 0x51, PS::Fixed, 1, PA::Fields, {10}, {{0, 0, 3}, kRangesEnd}},
    {0x11, 0x52, PS::Fixed, 1, PA::Fields, {16}, {{0, 0, 127}, kRangesEnd}},
    {0x11, 0x53, PS::Fixed, 1, PA::Fields, {13}, {{0, 0, 31}, kRangesEnd}},
    {0x11, 0x54, PS::Fixed, 1, PA::Fields, {15}, {{0, 0, 63}, kRangesEnd}},
    {0x11, 0x55, PS::Fixed, 2, PA::Fields, {12, 25}, {{0, 0, 127}, {1, 0, 127}, kRangesEnd}},
    {0x11, 0x60, PS::Fixed, 1, PA::Fields, {23}, {{0, 0, 3}, kRangesEnd}},
    {0x11, 0x61, PS::Fixed, 1, PA::Fields, {27}, {{0, 0, 63}, kRangesEnd}},
    {0x11, 0x62, PS::Fixed, 1, PA::Fields, {8}, {{0, 0, 63}, kRangesEnd}},
    {0x11, 0x63, PS::Fixed, 1, PA::Fields, {24}, {{0, 0, 31}, kRangesEnd}},
    {0x11, 0x64, PS::Fixed, 1, PA::Fields, {26}, {{0, 0, 15}, kRangesEnd}},
    // Bit 7 of byte 0 replaces (prohibits) the key of bits 6-0, its absence
    // undoes it; the replacement is bank, program and key - 35.
    {0x12, 0x00, PS::Fixed, 4, PA::ReplaceNote, {}, {{1, 0, 63}, {2, 0, 63}, {3, 0, 127 - 35}, kRangesEnd}},
    {0x12, 0x10, PS::Fixed, 1, PA::ProhibitKey, {}, {kRangesEnd}},
};

bool Candidate(const VoiceParam& p, uint8_t message, uint8_t id)
{
    return p.message == message && (p.id < 0 || p.id == id);
}

bool InRange(const VoiceParam& p, const uint8_t* data, uint32_t size)
{
    if (size < p.minimum)
        return false;
    for (const ParamRange& r : p.ranges) {
        if (r.index == 255)
            return true;
        const uint8_t v = data[r.index];
        if (r.low == 255 ? (v & ~r.high) != 0 : (v < r.low || v > r.high))
            return false;
    }
    return true;
}

uint32_t Be22(const uint8_t* p) { return uint32_t(p[0] & 0x3F) << 16 | uint32_t(p[1]) << 8 | p[2]; }

// The melody wave of a channel's program record takes the wave's place in
// the device's memory; device voices need its voice table, which this
// device does not give.
bool ApplyProgram(QtoPlayContext& c, int32_t channel)
{
    MidiInstrumentBlock& b = *c.instruments;
    const uint8_t* d = c.voiceProgram[channel];
    uint32_t start = 0, loopStart = 0, loopEnd = 0;
    if (!c.voiceProgramSet[channel] || !(d[0] & 1) || !b.handler ||
        !Dls_WavePlace(*b.handler, d[1], &start, &loopStart, &loopEnd))
        return false;
    MidiInstr_Set(b, channel, 6, 1);
    MidiInstr_Set(b, channel, 4, start);
    MidiInstr_Set(b, channel, 7, loopStart);
    MidiInstr_Set(b, channel, 9, loopEnd);
    return true;
}

void ApplyParam(QtoPlayContext& c, const VoiceParam& p, int32_t index, uint8_t id, const uint8_t* d, uint32_t size)
{
    MidiInstrumentBlock& b = *c.instruments;
    DlsHandler* h = b.handler;
    switch (p.action) {
    case PA::ClearMarks:
        if (h)
            Dls_ClearMarks(*h);
        return;
    case PA::DefineWave: {
        if (!h)
            return;
        const uint8_t bits = d[9], loopMode = d[10], channels = d[11];
        const uint32_t bytes = Be22(d) * channels * ((bits + 7u) / 8u);
        Dls_DefineWave(*h, {uint16_t(index), bits, loopMode, channels, bytes, Be22(d + 3), Be22(d + 6), nullptr});
        return;
    }
    case PA::WavePiece: {
        const DlsWave* w = h ? Dls_FindWave(*h, uint16_t(index)) : nullptr;
        if (w)
            Dls_WaveData(*h, uint16_t(index), id, w->received, w->received + size, d);
        return;
    }
    case PA::ResetChannel:
        MidiInstr_ResetChannel(b, index);
        c.voiceProgramSet[index] = false;
        return;
    case PA::Program:
        std::memcpy(c.voiceProgram[index], d, sizeof c.voiceProgram[index]);
        c.voiceProgramSet[index] = true;
        ApplyProgram(c, index);
        return;
    case PA::ApplyProgram: ApplyProgram(c, index); return;
    case PA::Pitch: {
        uint32_t code = 0, pitch = 0;
        Dls_PitchFields(d[0], uint8_t(d[1] + 128), &code, &pitch);
        MidiInstr_Set(b, index, 0, code);
        MidiInstr_Set(b, index, 3, pitch);
        return;
    }
    case PA::Fields: {
        uint32_t at = 0;
        for (int32_t i = 0; at < p.minimum; ++i) {
            const int8_t f = p.fields[i];
            const bool wide = Dls_FieldBits(f) > 8;
            MidiInstr_Set(b, index, f, wide ? uint32_t(d[at]) << 8 | d[at + 1] : d[at]);
            at += wide ? 2 : 1;
        }
        return;
    }
    case PA::Envelope:
        for (int32_t i = 0; i < 3; ++i)
            MidiInstr_Set(b, index, p.fields[i], uint32_t(d[2 * i] - 32) * 256 + d[2 * i + 1]);
        MidiInstr_Set(b, index, p.fields[3], uint32_t(d[6] - 64));
        return;
    case PA::ReplaceNote: {
        // The device's table holds a key for a key: the replacement's bank
        // and program have no place in it.
        const int32_t key = d[0] & 0x7F;
        if (h)
            Dls_ReplaceNote(*h, index, key, (d[0] & 0x80) ? d[3] + 35 : key);
        return;
    }
    case PA::ProhibitKey:
        if (h)
            Dls_ProhibitKey(*h, index, d[0] & 0x7F, (d[0] & 0x80) != 0);
        return;
    }
}

void RecordWithDlsHandler(QtoPlayContext& c, const uint8_t* message, uint32_t length);

// 0x10 waves (setup scan), 0x11 a channel's voice (setup scan and normal
// playback), 0x12 a channel's keys (normal playback); track 0 only.
void VoiceParams(QtoPlayContext& c, const uint8_t* m, uint32_t n, Mode mode)
{
    const uint8_t message = m[1];
    const int32_t index = m[2];
    const bool taken = message == 0x10   ? mode == Mode::SetupScan && index < 64
                       : message == 0x11 ? mode != Mode::CueScan && index < 16
                                         : message == 0x12 && mode == Mode::Normal && index < 16;
    if (!taken)
        return;
    bool applied = false;
    for (uint32_t at = 3; at < n;) {
        const uint8_t id = m[at];
        const VoiceParam* first = nullptr;
        for (const VoiceParam& p : kVoiceParams)
            if (!first && Candidate(p, message, id))
                first = &p;
        if (!first)
            break;
        uint32_t from = at + 1, size = first->minimum;
        if (first->size == PS::Length1) {
            if (from >= n)
                break;
            size = m[from++];
        } else if (first->size == PS::Length2) {
            if (from + 2 > n)
                break;
            size = uint32_t(m[from]) << 8 | m[from + 1];
            from += 2;
        }
        if (from + size > n)
            break;
        for (const VoiceParam& p : kVoiceParams)
            if (Candidate(p, message, id) && InRange(p, m + from, size)) {
                ApplyParam(c, p, index, id, m + from, size);
                applied = true;
                break;
            }
        at = from + size;
    }
    if (message == 0x11)
        MidiInstr_Apply(*c.instruments, index);
    if (applied)
        RecordWithDlsHandler(c, m, n);
}

// Effect voices and the effect state.

// The key of a message's record in the effect state: one a wave of 0x10, a
// channel of 0x11 and 0x12, an extra voice of 0x40, a channel part of 0x41.
uint16_t EffectKey(const uint8_t* m)
{
    const uint8_t index = m[1] == 0x40 ? m[2] & 3 : m[1] == 0x41 ? m[2] >> 6 : m[2];
    return uint16_t(m[1] << 8 | index);
}

// Accepted 0x40, 0x41 and voice-parameter messages, whole, with the DLS
// handler's effect state; nothing without a handler.
void RecordWithDlsHandler(QtoPlayContext& c, const uint8_t* message, uint32_t length)
{
    DlsHandler* h = c.instruments ? c.instruments->handler : nullptr;
    if (h && length >= 3)
        Dls_RecordEffect(*h, EffectKey(message), message, length);
}

// A voice counts in the shortest tick the device takes as it is written.
constexpr int64_t kVoiceTickUs = 2000;

// The delta of a voice's next record: its ticks of the melody's clock since
// its last, the rest carried to the next.
uint32_t VoiceDelta(QtoPlayContext& c, int32_t v)
{
    MidiEncoder& voice = *c.voices[v];
    if (!c.voiceTimed[v]) {
        MidiEnc_Event(voice, {kMidiTickLength, 0, 0, uint32_t(kVoiceTickUs)});
        c.voiceTimed[v] = true;
    }
    const int64_t now = int64_t(c.channelState->elapsedUs);
    const int64_t ticks = now > c.voiceClockUs[v] ? (now - c.voiceClockUs[v]) / kVoiceTickUs : 0;
    c.voiceClockUs[v] += ticks * kVoiceTickUs;
    return uint32_t(ticks);
}

// 0xB0 and 0xB1 on the first two voices: byte 2 = 1 starts the voice with
// bank, program and key, anything else stops it. The voice's channel
// enables are its channel mask (0xB2), so the start sends no bank flag.
void EffectVoice(QtoPlayContext& c, const uint8_t* m, uint32_t n, Mode mode)
{
    const int32_t v = m[1] - 0xB0;
    if (n < 7 || m[3] > 7 || m[4] >= 64 || m[5] >= 64)
        return;
    c.flags |= v == 0 ? kQtoEffectVoice0Used : kQtoEffectVoice1Used;
    if (mode != Mode::Normal || !c.voices[v] || !c.channelState->forwarding)
        return;
    MidiEncoder& voice = *c.voices[v];
    if (c.voiceKey[v] >= 0) {
        MidiEnc_Event(voice, {kMidiNoteOff, 0, VoiceDelta(c, v), uint32_t(c.voiceKey[v]) << 8});
        c.voiceKey[v] = -1;
    }
    if (m[2] != 1)
        return;
    constexpr int32_t kKeyBase[4] = {35, 47, 11, 23};
    const int32_t key = (m[6] & 0x3F) + kKeyBase[m[6] >> 6];
    MidiEnc_Event(voice, {kMidiBank, 0, VoiceDelta(c, v), uint32_t(Qto_BankSelect(m[4], m[3], 3)) << 8});
    MidiEnc_Event(voice, {kMidiProgram, 0, 0, uint32_t(Qto_ProgramNumber(m[4], m[5]))});
    MidiEnc_Event(voice, {kMidiNoteOn, 0, 0, uint32_t(key) << 8 | 127});
    c.voiceKey[v] = int16_t(key);
}

// 0xB2: bit 0 of byte 2 + c puts channel c in voice 0's mask, bit 1 in
// voice 1's; each voice takes its mask as its channels' enables.
void EffectMasks(QtoPlayContext& c, const uint8_t* m, uint32_t n, Mode mode)
{
    if (n < 18 || mode != Mode::Normal)
        return;
    for (int32_t v = 0; v < kQtoEffectVoices; ++v) {
        uint16_t mask = 0;
        for (int32_t ch = 0; ch < 16; ++ch)
            mask = uint16_t(mask | ((m[2 + ch] >> v & 1) << ch));
        c.voiceMasks[v] = mask;
        if (c.voices[v])
            for (int32_t ch = 0; ch < 16; ++ch)
                c.voices[v]->enable[ch] = mask >> ch & 1;
    }
}

// The voices' clocks go back with the melody's, so the time each voice
// waits for its next record stays what it was.
void RewindVoices(QtoPlayContext& c, uint64_t clockBefore)
{
    const int64_t back = int64_t(clockBefore) - int64_t(c.channelState->elapsedUs);
    for (int64_t& clock : c.voiceClockUs)
        clock -= back;
}

// Time the melody passed over without sending is not waited by the voices
// either: they go on from the melody's clock.
void VoicesFollow(QtoPlayContext& c)
{
    for (int64_t& clock : c.voiceClockUs)
        clock = int64_t(c.channelState->elapsedUs);
}

void ResetEffectState(QtoPlayContext& c)
{
    if (DlsHandler* h = c.instruments ? c.instruments->handler : nullptr)
        Dls_ResetVoiceState(*h);
}

int16_t Signed(uint8_t byte) { return int16_t((byte & 0x40) ? -2 * (byte & 0x3F) : 2 * (byte & 0x3F)); }

// 0x40: an extra voice taken for a channel, with that channel's 3D source,
// or released with its source. The bits each byte must have clear come
// first; a message that sets one is not taken.
void ExtraVoiceMessage(QtoPlayContext& c, int32_t index, const uint8_t* m, uint32_t n)
{
    constexpr uint8_t kClear[11] = {0x3C, 0, 0, 0x78, 0xC0, 0xC0, 0, 0x80, 0x80, 0xC0, 0x80};
    if (n <= 12)
        return;
    for (int32_t i = 0; i < 11; ++i)
        if (m[2 + i] & kClear[i])
            return;
    const int32_t major = c.melody->majorVersion;
    const int32_t voice = m[2] & 3;
    MidiExtraVoice settings{};
    settings.on = m[2] & 0x80;
    if (settings.on) {
        const uint8_t mode = m[5] & 7;
        settings.flag = m[2] & 0x40;
        settings.channel = c.tracks[index].reader.channelMap[m[8] >> 6] & 15;
        settings.value = uint16_t(m[3] << 8 | m[4]);
        settings.mode = mode;
        settings.programPresent = m[5] & 0x80;
        settings.bankSelect = uint8_t(Qto_BankSelect(m[6], mode, major));
        settings.program = uint8_t(Qto_ProgramNumber(m[6], m[7]));
        settings.bankFlag = uint8_t(Qto_BankFlag(mode, m[6], major));
        settings.level = uint8_t(2 * (m[8] & 0x3F));
        const int16_t wide = int16_t((m[10] & 0x3F) << 6 | m[11]);
        settings.settings[0] = Signed(m[9]);
        settings.settings[1] = int16_t((m[10] & 0x40) ? -wide : wide);
        settings.settings[2] = Signed(m[12]);
    }
    if (MidiState_ExtraVoice(*c.channelState, 0, voice, settings) < 0)
        return;
    RecordWithDlsHandler(c, m, n);
    MoveVoice(c, voice, kQtoUnset);
    c.extraVoices[voice].channel = settings.on ? settings.channel : kQtoUnset;
    if (settings.on)
        MoveVoice(c, voice, c.toneMap3D[settings.channel]);
}

// 0x41: an extra voice's settings for a channel part. No effect on the
// sound is given for it; an accepted one is kept with the effect state.
void ExtraVoiceSettings(QtoPlayContext& c, const uint8_t* m, uint32_t n)
{
    if (n <= 4 || (m[2] & 0x3E) || (m[3] & 0x80))
        return;
    RecordWithDlsHandler(c, m, n);
}

// The exclusive messages of the sample channels (versions 2 and 3, maker
// 0x71, track 0, normal playback) and of the melody's instruments.
void ExclusiveEvent(QtoPlayContext& c, int32_t index, Mode mode, uint32_t delta)
{
    MidiState_TimeAdvance(*c.channelState, delta);
    const QtoEvent& e = c.tracks[index].next;
    const uint8_t* m = e.payload;
    const uint32_t n = e.payloadLength;
    const int32_t major = c.melody->majorVersion;
    if (n < 3)
        return;
    const uint8_t maker = major == 5 ? 0x01 : 0x71;
    // Extra voices: maker 0x71 in version 4, 0x01 in version 5.
    if (mode == Mode::Normal && (m[1] == 0x40 || m[1] == 0x41) && (major == 4 || major == 5) && m[0] == maker) {
        if (m[1] == 0x40)
            ExtraVoiceMessage(c, index, m, n);
        else
            ExtraVoiceSettings(c, m, n);
        return;
    }
    if (index != 0)
        return;
    if (major >= 2 && m[0] == maker) {
        switch (m[1]) {
        case 0x10:
        case 0x11:
        case 0x12:
            if (c.instruments)
                VoiceParams(c, m, n, mode);
            return;
        case 0xB0:
        case 0xB1: EffectVoice(c, m, n, mode); return;
        case 0xB2: EffectMasks(c, m, n, mode); return;
        default: break;
        }
    }
    if (!c.samples || m[0] != 0x71 || major < 2 || major > 3 || mode != Mode::Normal || !c.channelState->forwarding)
        return;
    switch (m[1]) {
    case 0x81: SampleMgr_SetChannelVolume(*c.samples, m[2] >> 6, 2 * (m[2] & 0x3F)); return;
    case 0x82: SampleMgr_SetChannelBalance(*c.samples, m[2] >> 6, 2 * (m[2] & 0x3F)); return;
    case 0x83:
    case 0x84: InTrackSample(c, m, n); return;
    default: return;
    }
}

Report DecodeEvent(QtoPlayContext& c, int32_t index, Mode mode, uint32_t delta)
{
    MidiState& s = *c.channelState;
    QtoSeqTrack& t = c.tracks[index];
    const QtoEvent& e = t.next;
    bool endsTrack = false;
    bool jumped = false;
    Report report = Report::None;
    switch (e.type) {
    case QtoEventType::Note: {
        const int32_t ch = t.reader.channelMap[e.part] & 15;
        const bool drum = c.channels[ch].drum;
        if (mode == Mode::Normal && Qto_NoteSounds(e.gate, drum)) {
            // The waves a channel's voice plays reach the device before its notes.
            DlsHandler* h = c.instruments ? c.instruments->handler : nullptr;
            if (h && Dls_UsesMelodyWave(*h, ch) && Dls_Pending(*h))
                Dls_SendWaves(*h);
            MidiState_NoteOnGate(s, delta, ch, Qto_NoteKey(e.noteIndex, e.octaveShift, drum),
                                 Qto_NoteVelocity(e.velocity), e.gate);
        } else
            MidiState_TimeAdvance(s, delta);
        break;
    }
    case QtoEventType::Control: report = Control(c, index, mode, delta, &endsTrack, &jumped); break;
    case QtoEventType::Sample:
        if (!ThreeDEvent(c, index, delta))
            SampleEvent(c, index, mode, delta);
        break;
    case QtoEventType::Exclusive: ExclusiveEvent(c, index, mode, delta); break;
    case QtoEventType::End:
        endsTrack = true;
        MidiState_TimeAdvance(s, delta);
        break;
    default: MidiState_TimeAdvance(s, delta); break;
    }
    if (jumped)
        return report;
    if (endsTrack || t.ended || !ReadNext(c, t))
        TrackEnd(c, index, mode);
    return report;
}

enum class Run { Fill, PlayTo };

int32_t Play(QtoPlayContext& c, Run run)
{
    for (;;) {
        if ((c.flags & 2) || AllEnded(c))
            return (c.flags & 2) ? kQtoEndedOnce : kQtoEnded;
        if (Full(c))
            return kQtoFull;
        const int32_t index = NextTrack(c);
        if (index < 0)
            return kQtoEnded;
        uint32_t delta = c.tracks[index].delta;
        if (run == Run::PlayTo && MidiState_TimeLimit(*c.channelState, &delta)) {
            Subtract(c, delta);
            return kQtoDone;
        }
        Subtract(c, delta);
        if (run == Run::Fill && delta != 0)
            CommitMovements(c);
        DecodeEvent(c, index, Mode::Normal, delta);
    }
}

// Decodes a track's events up to the cue time of track 0.
void BringToCue(QtoPlayContext& c, int32_t index)
{
    QtoSeqTrack& t = c.tracks[index];
    const uint32_t cue = c.tracks[0].restart.time;
    while (!t.ended && t.time < cue) {
        const uint32_t delta = t.delta;
        t.delta = 0;
        if (DecodeEvent(c, index, Mode::CueScan, delta) == Report::EndCue)
            break;
    }
    if (t.ended) {
        t.restart = QtoPoint{};
        return;
    }
    t.delta = t.time - cue;
    t.restart = {true, t.nextStart, t.time, t.delta};
}

void SaveCueSettings(QtoPlayContext& c)
{
    QtoCueSettings& saved = c.cueSettings;
    saved.set = true;
    saved.timeBase = c.timeBase;
    saved.tempo = c.tempo;
    std::memcpy(saved.channels, c.channels, sizeof saved.channels);
    saved.masterVolume = c.masterVolume;
    uint8_t(*map)[4] = saved.channelMaps;
    for (const QtoSeqTrack& t : c.tracks)
        std::memcpy(*map++, t.reader.channelMap, sizeof *map);
    saved.block = c.channelState->block;
}

void RestoreCueSettings(QtoPlayContext& c)
{
    const QtoCueSettings& saved = c.cueSettings;
    c.timeBase = saved.timeBase;
    c.tempo = saved.tempo;
    std::memcpy(c.channels, saved.channels, sizeof c.channels);
    c.masterVolume = saved.masterVolume;
    const uint8_t(*map)[4] = saved.channelMaps;
    for (QtoSeqTrack& t : c.tracks)
        std::memcpy(t.reader.channelMap, *map++, sizeof t.reader.channelMap);
    c.channelState->block = saved.block;
}

}  // namespace

void Qto_Load(QtoPlayContext& c, const QtoMelody& melody)
{
    c.melody = &melody;
    for (int32_t i = 0; i < kQtoMaxTracks; ++i)
        StartTrack(c, i);
    c.threeDUsable = melody.threeDCount;
    c.threeDRaw = melody.rawThreeDCount;
    std::memset(c.toneMap3D, kQtoUnset, sizeof c.toneMap3D);
    std::memset(c.sampleMap3D, kQtoUnset, sizeof c.sampleMap3D);
    for (QtoExtraVoice& v : c.extraVoices)
        v = {kQtoUnset, kQtoUnset};
    // A source given again for another pass carries nothing of the last.
    for (int32_t i = 0; i < c.threeDUsable; ++i)
        for (int32_t id = 0; id < k3DExtraVoices + kMidiExtraVoices; ++id)
            Attach(c, uint8_t(i), id, false);
    for (int32_t ch = 0; ch < 16; ++ch) {
        Remap(c, false, ch, melody.toneMap3D[ch]);
        Remap(c, true, ch, melody.sampleMap3D[ch]);
    }
}

int32_t Qto_SetResource(QtoPlayContext& c, int32_t type, ComponentInstance* instance)
{
    if (type != kResource3DSource || !instance)
        return 0;
    for (ComponentInstance*& source : c.threeD)
        if (!source) {
            source = instance;
            return 1;
        }
    return 0;
}

void Qto_Prepare(QtoPlayContext& c, int32_t cueMode)
{
    c.cueMode = cueMode;
    c.flags &= uint8_t(~7);
    c.cueSettings.set = false;
    for (int16_t& key : c.voiceKey)
        key = -1;
    ChannelDefaults(c);
    ClearLoops(c);
    ResetSampleChannels(c);
}

// A melody of samples only plays slot 0 and waits out its duration.
int32_t Qto_Fill(QtoPlayContext& c)
{
    if (!c.melody->sampleOnly) {
        if (!(c.flags & kQtoMapsApplied)) {
            c.flags |= kQtoMapsApplied;
            ApplyMaps(c);
        }
        return Play(c, Run::Fill);
    }
    c.timeBase = 12;
    c.tempo = 50;
    SendTempo(c, 0);
    PlaySlot(c, 0, 0, 127);
    MidiState_EndOfTrack(*c.channelState, c.melody->contentDurationUs / 100000 + 2);
    return kQtoEnded;
}
int32_t Qto_PlayTo(QtoPlayContext& c)
{
    const int32_t status = Play(c, Run::PlayTo);
    if (!c.channelState->forwarding)
        VoicesFollow(c);
    return status;
}

int32_t Qto_SetupScan(QtoPlayContext& c)
{
    QtoSeqTrack& t0 = c.tracks[0];
    while (!t0.ended) {
        if (Full(c))
            return kQtoFull;
        if (t0.delta != 0)
            break;
        DecodeEvent(c, 0, Mode::SetupScan, 0);
    }
    return kQtoDone;
}

int32_t Qto_CueScan(QtoPlayContext& c)
{
    if (c.cueMode == 0)
        return kQtoDone;
    QtoSeqTrack& t0 = c.tracks[0];
    for (;;) {
        if (Full(c))
            return kQtoFull;
        const QtoPoint here = {true, t0.nextStart, t0.time, 0};
        const uint32_t delta = t0.delta;
        t0.delta = 0;
        const Report report = t0.ended ? Report::None : DecodeEvent(c, 0, Mode::CueScan, delta);
        if (report == Report::StartCue) {
            c.flags |= 1;
            t0.restart = here;
            SaveCueSettings(c);
        }
        if ((report == Report::EndCue && (c.flags & 1)) || t0.ended) {
            Qto_Rewind(c);
            if (c.flags & 1) {
                for (int32_t i = 1; i < Tracks(c); ++i)
                    BringToCue(c, i);
                for (int32_t i = 1; i < Tracks(c); ++i)
                    if (c.tracks[i].restart.set)
                        Restore(c, c.tracks[i], c.tracks[i].restart);
                SaveCueSettings(c);
                // The settings of the skipped part stay; its time goes.
                MidiState_SaveRestart(*c.channelState);
                MidiState_Rewind(*c.channelState);
            }
            // The scan sent the voices nothing: the time it passed over is
            // not theirs to wait, with a start cue or without.
            VoicesFollow(c);
            return kQtoDone;
        }
    }
}

int32_t Qto_Rewind(QtoPlayContext& c)
{
    const uint64_t clockBefore = c.channelState->elapsedUs;
    MidiState_Rewind(*c.channelState);
    RewindVoices(c, clockBefore);
    ChannelDefaults(c);
    if (c.cueMode == 1 && (c.flags & 1) && c.cueSettings.set)
        RestoreCueSettings(c);
    for (int32_t i = 0; i < kQtoMaxTracks; ++i) {
        QtoSeqTrack& t = c.tracks[i];
        const QtoTrackSource& source = c.melody->tracks[i];
        if (i >= Tracks(c) || !source.data || source.length == 0)
            t.ended = true;
        else if (c.cueMode == 0)
            StartTrack(c, i);
        else if (t.restart.set)
            Restore(c, t, t.restart);
        else
            t.ended = true;
    }
    c.flags &= uint8_t(~2);
    ClearLoops(c);
    ApplyMaps(c);
    ResetSampleChannels(c);
    ResetEffectState(c);
    return 0;
}

int32_t Qto_SetVoice(QtoPlayContext& c, MidiEncoder* voice)
{
    for (MidiEncoder*& place : c.voices)
        if (!place) {
            place = voice;
            return 1;
        }
    return 0;
}
