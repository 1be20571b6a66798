// Standard MIDI file sequencer: acceptance, the merge of the tracks by time,
// channel messages with running status, the meta and system-exclusive
// events it acts on, and the restart point the cue scan finds.
#include "sound/tonelib5zq/smf_sequencer.h"

#include <algorithm>
#include <cstring>

namespace {

// Loading checks the chunks and puts each track's cursor on its first event, with the ticks still
// to wait beside it. Playing takes the track with the shortest wait, subtracts that wait from
// every live track and decodes one event, which hands the ticks on to the channel state. The cue
// scan uses the same decoder with notes left out, and Smf_Rewind returns to the point it saved or
// to the start. Smf_Load comes first, then Smf_Prepare, then the scan or playing. Positions stay
// in the context, so a call that stopped on a full output can be repeated.
constexpr uint32_t kUsPerMinute = 60000000;
constexpr uint32_t kDefaultTempo = 120;
// Data bytes are masked to 7 bits, so a file can't select 255 and it can stand for no parameter.
constexpr uint8_t kNoRpn = 255;

enum class Mode { Normal, CueScan };
enum class Report { None, MarkerComplete, RestartPoint };

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// A variable-length quantity of at most four bytes; false when it runs past
// the end.
bool ReadVlq(const uint8_t*& p, const uint8_t* end, uint32_t& value)
{
    // Seven bits a byte, high part first: 0x81 0x48 gives 1 * 128 + 72 = 200. The fourth byte ends
    // the number even with its top bit set. On failure the value is partial and the cursor has
    // moved to the end.
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end)
            return false;
        const uint8_t b = *p++;
        value = value << 7 | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return true;
}

struct Walk {
    uint32_t headerLength;
    int32_t format;
    int32_t declared;
    int32_t found;
    const uint8_t* chunks[kSmfMaxTracks];
    uint32_t lengths[kSmfMaxTracks];
};

bool WalkFile(const uint8_t* data, uint32_t size, Walk& w)
{
    // The size is tested first, as the reads below need the 8-byte chunk head and 6 header bytes.
    if (!data || size < 14 || std::memcmp(data, "MThd", 4) != 0)
        return false;
    w.headerLength = Be32(data + 4);
    w.format = Be16(data + 8);
    w.declared = Be16(data + 10);
    // The limit on the declared count also keeps the walk below inside its arrays.
    if (w.headerLength < 6 || (w.format != 0 && w.format != 1) || w.declared > kSmfMaxTracks)
        return false;
    // Room for the header, a track's chunk head and a little more: with a header length of 6 the
    // smallest size accepted is 24.
    if (uint64_t(w.headerLength) + 16 >= uint64_t(size) - 1)
        return false;
    w.found = 0;
    bool content = false;
    // Held in 64 bits, so a chunk length near 4 GB can't wrap the offset back into the file.
    uint64_t at = 8 + uint64_t(w.headerLength);
    while (at + 8 <= uint64_t(size) - 1 && w.found < w.declared) {
        const uint32_t length = Be32(data + at + 4);
        if (std::memcmp(data + at, "MTrk", 4) == 0) {
            w.chunks[w.found] = data + at + 8;
            w.lengths[w.found] = length;
            ++w.found;
            content = content || length != 0;
        }
        // Chunks of other types are stepped over by their length and not counted.
        at += 8 + uint64_t(length);
    }
    // A chunk that runs past the end of the file refuses it, as does a file whose tracks are all
    // empty.
    return content && at <= size && w.found != 0;
}

void ClearRpn(SmfPlayContext& c)
{
    std::memset(c.rpnMsb, kNoRpn, sizeof c.rpnMsb);
    std::memset(c.rpnLsb, kNoRpn, sizeof c.rpnLsb);
}

void SendTempo(SmfPlayContext& c, uint32_t delta)
{
    MidiState_Tempo(*c.channelState, delta, kUsPerMinute, c.division, c.tempo);
}

// Without an output ring there is nothing to wait for, so it counts as never full.
bool Full(const SmfPlayContext& c) { return c.output && MidiRing_State(*c.output) >= 2; }

void StartTrack(SmfTrack& t)
{
    // Between events the cursor sits just after a delta that has already been read. A track too
    // short for its first delta starts out ended.
    t.cursor = t.start;
    t.runningStatus = 0;
    t.ended = false;
    uint32_t delta = 0;
    if (!ReadVlq(t.cursor, t.end, delta)) {
        t.ended = true;
        delta = 0;
    }
    // `time` is the absolute tick of the next event, while `delta` shrinks as other tracks' events
    // pass.
    t.time = t.delta = delta;
}

// The non-ended track with the smallest pending delta (ties: the lowest
// number), or -1.
int32_t NextTrack(const SmfPlayContext& c)
{
    int32_t best = -1;
    for (int32_t i = 0; i < c.trackCount; ++i)
        if (!c.tracks[i].ended && (best < 0 || c.tracks[i].delta < c.tracks[best].delta))
            best = i;
    return best;
}

// The amount must not exceed the smallest wait, as the deltas are unsigned. Waits of 10, 4 and 7
// become 6, 0 and 3 once the second track is chosen.
void Subtract(SmfPlayContext& c, uint32_t delta)
{
    for (int32_t i = 0; i < c.trackCount; ++i)
        if (!c.tracks[i].ended)
            c.tracks[i].delta -= delta;
}

bool AllEnded(const SmfPlayContext& c)
{
    for (int32_t i = 0; i < c.trackCount; ++i)
        if (!c.tracks[i].ended)
            return false;
    return true;
}

// Ended tracks don't count, so the result is 0 when none is left.
uint32_t LatestTime(const SmfPlayContext& c)
{
    uint32_t latest = 0;
    for (int32_t i = 0; i < c.trackCount; ++i)
        if (!c.tracks[i].ended && c.tracks[i].time > latest)
            latest = c.tracks[i].time;
    return latest;
}

// Clears a restart marker bit; the last of bits 0-2 to go completes the
// marker.
Report ClearMarker(SmfPlayContext& c, uint8_t bit)
{
    // Bit 3 is outside the test and doesn't hold up completion.
    c.markers &= uint8_t(~bit);
    return (c.markers & 0x07) == 0 ? Report::MarkerComplete : Report::None;
}

// Each path passes the delta on exactly once, also for controllers that have no effect. Dropping
// it would make every later event early.
void Controller(SmfPlayContext& c, uint32_t delta, int32_t ch, uint8_t number, uint8_t value)
{
    MidiState& s = *c.channelState;
    switch (number) {
    case 0: {
        int32_t bank = value;
        // Both values select the General MIDI 2 banks: 120 for drums on channel index 9, 121 for
        // melody on the others.
        if (value == 16 || value == 17)
            bank = ch == 9 ? 120 : 121;
        MidiState_Bank(s, ch, bank);
        // The bank call takes no delta, so the time goes separately.
        MidiState_TimeAdvance(s, delta);
        break;
    }
    case 1: MidiState_Modulation(s, delta, ch, value); break;
    case 6:
        // Data entry counts only while registered parameter 0/0, the pitch bend range, is
        // selected, and only up to 24 semitones.
        if (c.rpnMsb[ch] == 0 && c.rpnLsb[ch] == 0 && value < 25)
            MidiState_BendRange(s, delta, ch, value);
        else
            MidiState_TimeAdvance(s, delta);
        break;
    case 7: MidiState_ChannelVolume(s, delta, ch, value); break;
    case 10: MidiState_Panpot(s, delta, ch, value); break;
    case 11: MidiState_Expression(s, delta, ch, value); break;
    case 64: MidiState_Hold(s, delta, ch, value >= 64 ? 127 : 0); break;
    // Selecting a non-registered parameter drops the registered one, so the data entry that
    // follows isn't taken for a bend range.
    case 98: c.rpnLsb[ch] = kNoRpn, MidiState_TimeAdvance(s, delta); break;
    case 99: c.rpnMsb[ch] = kNoRpn, MidiState_TimeAdvance(s, delta); break;
    case 100: c.rpnLsb[ch] = value, MidiState_TimeAdvance(s, delta); break;
    case 101: c.rpnMsb[ch] = value, MidiState_TimeAdvance(s, delta); break;
    case 120:
        if (value == 0)
            MidiState_AllSoundOff(s, delta, ch);
        else
            MidiState_TimeAdvance(s, delta);
        break;
    case 121:
        c.rpnMsb[ch] = c.rpnLsb[ch] = kNoRpn;
        MidiState_ResetControllers(s, delta, ch);
        break;
    case 123: MidiState_AllNotesOff(s, delta, ch); break;
    default: MidiState_TimeAdvance(s, delta); break;
    }
}

// The message starts after the 0xF0, and its length includes the closing 0xF7 the caller has
// checked.
Report Exclusive(SmfPlayContext& c, const SmfTrack& t, Mode mode, uint32_t delta, const uint8_t* m, uint32_t n)
{
    MidiState& s = *c.channelState;
    if (n == 5 && m[0] == 0x7E && m[1] == 0x7F && m[2] == 0x09 && m[3] >= 1 && m[3] <= 3) {
        // The reset uses up the delta, so the default tempo follows it at 0 ticks.
        MidiState_Reset(s, delta);
        c.tempo = kDefaultTempo;
        SendTempo(c, 0);
        ClearRpn(c);
        if (mode == Mode::CueScan && t.time == 0)
            return ClearMarker(c, 0x04);
        return Report::None;
    }
    if (n == 6 && m[0] == 0x7F && m[1] == 0x7F && m[2] == 0x04 && (m[3] == 1 || m[3] == 2)) {
        if (m[3] == 1)
            MidiState_MasterVolume(s, delta, m[4]);
        else
            MidiState_MasterBalance(s, delta, m[4]);
        return Report::None;
    }
    if (n >= 3 && m[0] == 0x7F && m[2] == 0x0B && Smf_MatchExclusive(m, n) == 2) {
        // Four head bytes and the closing 0xF7 surround the pairs: a length of 9 holds (9 - 5) / 2
        // = 2 of them.
        MidiState_ChannelPriorities(s, delta, m + 4, int32_t(n - 5) / 2);
        return Report::None;
    }
    MidiState_TimeAdvance(s, delta);
    return Report::None;
}

Report Meta(SmfPlayContext& c, SmfTrack& t, int32_t index, Mode mode, uint32_t delta, uint8_t type,
            const uint8_t* m, uint32_t n)
{
    MidiState& s = *c.channelState;
    if (type == 0x2F) {
        t.ended = true;
        MidiState_TimeAdvance(s, delta);
        return Report::None;
    }
    if (type == 0x51) {
        uint32_t value = 0;
        // Microseconds per quarter note, high byte first: 07 A1 20 is 500000, which gives a tempo
        // of 120.
        for (uint32_t i = 0; i < n && i < 4; ++i)
            value = value << 8 | m[i];
        if (value == 0) {
            MidiState_TimeAdvance(s, delta);
            return Report::None;
        }
        // Only a four-byte value asks for a quarter note longer than a
        // minute: it takes the slowest tempo, one beat a minute, where a
        // tempo of 0 measured no time and left each tick a minute long.
        c.tempo = std::max(kUsPerMinute / value, 1u);
        SendTempo(c, delta);
        if (mode != Mode::CueScan)
            return Report::None;
        if (t.time == 0 && c.tempo == 240)
            return ClearMarker(c, 0x02);
        // cueTime stays 0 until the marker is complete, so a tempo event can be the restart point
        // only after that, and only exactly on the cue tick.
        if (c.cueTime != 0 && t.time == c.cueTime) {
            c.markers &= uint8_t(~0x08);
            return Report::RestartPoint;
        }
        return Report::None;
    }
    MidiState_TimeAdvance(s, delta);
    // The denominator is a power of two, so 1 and 2 mean 1/4 time. It counts on the first track at
    // tick 0 only.
    if (type == 0x58 && n == 4 && index == 0 && mode == Mode::CueScan && t.time == 0 && m[0] == 1 && m[1] == 2)
        return ClearMarker(c, 0x01);
    return Report::None;
}

// Data bytes by bits 4-6 of the status: 0xC5 gives index 4, so one byte.
constexpr uint8_t kDataBytes[8] = {2, 2, 2, 2, 1, 1, 2, 0};

Report Channel(SmfPlayContext& c, SmfTrack& t, Mode mode, uint32_t delta, uint8_t status)
{
    MidiState& s = *c.channelState;
    const uint32_t count = kDataBytes[(status >> 4) & 7];
    // A message cut off by the end of the track is not sent; the track ends but its ticks still
    // pass.
    if (uint32_t(t.end - t.cursor) < count) {
        t.ended = true;
        MidiState_TimeAdvance(s, delta);
        return Report::None;
    }
    const uint8_t a = t.cursor[0] & 0x7F;
    const uint8_t b = count == 2 ? t.cursor[1] & 0x7F : 0;
    t.cursor += count;
    const int32_t ch = status & 15;
    // The cue scan replaces notes with plain time, so it gathers the settings without sounding
    // anything.
    const bool notes = mode == Mode::Normal;
    switch (status & 0xF0) {
    case 0x80:
        if (notes)
            MidiState_NoteOff(s, delta, ch, a, b);
        else
            MidiState_TimeAdvance(s, delta);
        break;
    case 0x90:
        if (!notes)
            MidiState_TimeAdvance(s, delta);
        else if (b == 0)
            MidiState_NoteOff(s, delta, ch, a, 0);
        else
            MidiState_NoteOn(s, delta, ch, a, b);
        break;
    case 0xB0: Controller(c, delta, ch, a, b); break;
    case 0xC0: MidiState_Program(s, delta, ch, a); break;
    // The second byte is the high part: 64 and 0 give 8192, the centre.
    case 0xE0: MidiState_PitchBend(s, delta, ch, b << 7 | a); break;
    default: MidiState_TimeAdvance(s, delta); break;
    }
    return Report::None;
}

// Decodes the event at the cursor, then reads the delta that leads to the next one, so the cursor
// is again on an event when it returns.
Report DecodeEvent(SmfPlayContext& c, int32_t index, Mode mode, uint32_t delta)
{
    SmfTrack& t = c.tracks[index];
    MidiState& s = *c.channelState;
    Report report = Report::None;
    if (t.cursor >= t.end) {
        t.ended = true;
        MidiState_TimeAdvance(s, delta);
    } else {
        // Only looked at, not consumed: under running status this byte is already the first data
        // byte.
        const uint8_t status = *t.cursor;
        if (status == 0xF0 || status == 0xF7 || status == 0xFF) {
            ++t.cursor;
            uint8_t type = 0;
            if (status == 0xFF && t.cursor < t.end)
                type = *t.cursor++;
            uint32_t length = 0;
            if (!ReadVlq(t.cursor, t.end, length) || length > uint32_t(t.end - t.cursor)) {
                t.ended = true;
                MidiState_TimeAdvance(s, delta);
            } else {
                const uint8_t* m = t.cursor;
                // Moved on before the event is handled, so an event that is ignored is skipped
                // whole.
                t.cursor += length;
                if (status == 0xFF)
                    report = Meta(c, t, index, mode, delta, type, m, length);
                else if (status == 0xF0 && length != 0 && m[length - 1] == 0xF7)
                    report = Exclusive(c, t, mode, delta, m, length);
                else
                    MidiState_TimeAdvance(s, delta);
            }
        } else if (status >= 0xF1) {
            ++t.cursor;
            const uint32_t skip = status == 0xF2 ? 2 : status == 0xF1 || status == 0xF3 ? 1 : 0;
            // Clamped, so a cut-off message leaves the cursor at the end and not past it.
            t.cursor = uint32_t(t.end - t.cursor) < skip ? t.end : t.cursor + skip;
            MidiState_TimeAdvance(s, delta);
        } else if (status & 0x80) {
            ++t.cursor;
            // Kept for later events without a status byte. Meta and exclusive events leave it as
            // it is.
            t.runningStatus = status;
            report = Channel(c, t, mode, delta, status);
        } else if (t.runningStatus) {
            report = Channel(c, t, mode, delta, t.runningStatus);
        } else {
            ++t.cursor;
            MidiState_TimeAdvance(s, delta);
        }
    }
    // A track that simply runs out of bytes ends like one with an end-of-track event.
    if (t.cursor >= t.end)
        t.ended = true;
    if (t.ended) {
        // The combined value is 0 only if no track ever got past tick 0. Such a melody sets the
        // end flag, which makes playing report kSmfEndedOnce instead of kSmfEnded.
        uint32_t times = 0;
        for (int32_t i = 0; i < c.trackCount; ++i)
            times |= c.tracks[i].time;
        if (AllEnded(c) && times == 0 && mode == Mode::Normal) {
            c.endFlags |= 1;
            MidiState_EndOfData(s, 0);
        } else if (AllEnded(c) && mode == Mode::Normal) {
            MidiState_EndOfTrack(s, 0);
        } else {
            MidiState_TimeAdvance(s, 0);
        }
        return report;
    }
    uint32_t next = 0;
    if (!ReadVlq(t.cursor, t.end, next)) {
        t.ended = true;
        return report;
    }
    // The old wait was used up by Subtract before this event, so it is replaced and not added to.
    t.delta = next;
    t.time += next;
    return report;
}

enum class Run { Fill, PlayTo };

int32_t Play(SmfPlayContext& c, Run run)
{
    for (;;) {
        if ((c.endFlags & 1) || AllEnded(c))
            return (c.endFlags & 1) ? kSmfEndedOnce : kSmfEnded;
        // Tested before an event is taken, so a full output loses nothing and the next call goes
        // on with the same event.
        if (Full(c))
            return kSmfFull;
        const int32_t index = NextTrack(c);
        if (index < 0)
            return kSmfEnded;
        uint32_t delta = c.tracks[index].delta;
        // When the limit falls before the event, only the ticks left in `delta` are taken off and
        // the event stays pending for a later call.
        if (run == Run::PlayTo && MidiState_TimeLimit(*c.channelState, &delta)) {
            Subtract(c, delta);
            return kSmfDone;
        }
        Subtract(c, delta);
        DecodeEvent(c, index, Mode::Normal, delta);
    }
}

}  // namespace

uint32_t Smf_Division(uint16_t division)
{
    if (!(division & 0x8000))
        return division;
    // With the top bit set the high byte is a negative frame rate and the low byte the ticks per
    // frame. 0xE728 is 25 frames of 40 ticks, 1000 a second; half of that is a quarter note at
    // tempo 120.
    const uint32_t frames = 256 - (division >> 8);
    return frames * (division & 0xFF) / 2;
}

int32_t Smf_Validate(const uint8_t* data, uint32_t size)
{
    Walk w;
    return WalkFile(data, size, w) ? 1 : 0;
}

int32_t Smf_MatchExclusive(const uint8_t* m, uint32_t n)
{
    // Four head bytes, 1 to 16 pairs and the closing byte: an odd length from 7 to 37.
    if (n < 7 || n > 5 + 2 * 16 || (n & 1) == 0)
        return 0;
    if (m[0] != 0x7F || m[1] > 0x7F || m[2] != 0x0B || m[3] != 0x01 || m[n - 1] != 0xF7)
        return 0;
    // Each pair is a channel up to 15 and a 7-bit value; the bound stops short of the closing
    // 0xF7.
    for (uint32_t i = 4; i + 1 < n - 1; i += 2)
        if (m[i] > 0x0F || m[i + 1] > 0x7F)
            return 0;
    return 2;
}

int32_t Smf_Load(SmfPlayContext& c, const uint8_t* data, uint32_t size)
{
    Walk w;
    // A refused file leaves the context untouched. An accepted one is not copied: the tracks point
    // into `data`, which must outlive them.
    if (!WalkFile(data, size, w))
        return 0;
    c.format = w.format;
    c.division = Smf_Division(Be16(data + 12));
    c.trackCount = w.found < w.declared ? w.found : w.declared;
    for (int32_t i = 0; i < kSmfMaxTracks; ++i) {
        SmfTrack& t = c.tracks[i];
        t = SmfTrack{};
        if (i >= c.trackCount) {
            // Places beyond the file's tracks count as ended and keep a null start, which
            // Smf_Rewind skips.
            t.ended = true;
            continue;
        }
        t.start = w.chunks[i];
        const uint32_t room = uint32_t(data + size - t.start);
        t.end = t.start + (w.lengths[i] < room ? w.lengths[i] : room);
        StartTrack(t);
    }
    return 1;
}

void Smf_Prepare(SmfPlayContext& c, int32_t cueMode)
{
    c.cueMode = cueMode;
    c.cueStarted = false;
    c.endFlags &= uint8_t(~1);
    c.tempo = kDefaultTempo;
    SendTempo(c, 0);
    // What a rewind returns to unless the cue scan finds a restart point and replaces it.
    c.savedDivision = c.division;
    c.savedTempo = c.tempo;
    ClearRpn(c);
    for (SmfTrack& t : c.tracks) {
        t.restart = SmfRestart{};
        t.endedAtCue = false;
    }
}

int32_t Smf_Fill(SmfPlayContext& c) { return Play(c, Run::Fill); }
int32_t Smf_PlayTo(SmfPlayContext& c) { return Play(c, Run::PlayTo); }

int32_t Smf_CueScan(SmfPlayContext& c)
{
    if (c.cueMode != 1)
        return kSmfDone;
    // Set up once, so a scan resumed after a full output keeps the markers it has already met.
    if (!c.cueStarted) {
        c.cueStarted = true;
        c.cueTime = 0;
        // Bits 0-2 wait for the 1/4 time signature, the tempo of 240 and the General MIDI reset,
        // all at tick 0; bit 3 waits for the restart point.
        c.markers = 0x0F;
    }
    for (;;) {
        if (AllEnded(c))
            return kSmfDone;
        if (Full(c))
            return kSmfFull;
        const int32_t index = NextTrack(c);
        if (index < 0)
            return kSmfDone;
        const uint32_t delta = c.tracks[index].delta;
        Subtract(c, delta);
        // The delta test lets only the first of several events on one tick save, before that event
        // is decoded.
        if (delta != 0 && LatestTime(c) == c.cueTime)
            MidiState_SaveRestart(*c.channelState);
        const Report report = DecodeEvent(c, index, Mode::CueScan, delta);
        if (report == Report::MarkerComplete) {
            // The cue lies one quarter note in: with a division of 480, the tempo event at tick
            // 480 is the restart point.
            c.cueTime = c.division;
            continue;
        }
        if (report == Report::RestartPoint) {
            for (int32_t i = 0; i < c.trackCount; ++i) {
                SmfTrack& t = c.tracks[i];
                // Remembered so that a rewind doesn't replay, from its start, a track that was
                // over before the cue.
                t.endedAtCue = t.ended;
                // Each track keeps its own remaining wait, so the tracks stay aligned when playing
                // resumes from here.
                t.restart = t.ended ? SmfRestart{} : SmfRestart{t.cursor, t.time, t.delta, t.runningStatus};
            }
            MidiState_SaveRestart(*c.channelState);
            c.savedDivision = c.division;
            c.savedTempo = c.tempo;
            return kSmfDone;
        }
        // While cueTime is 0, the scan gives up as soon as a live track's next event lies after
        // tick 0.
        if (LatestTime(c) > c.cueTime)
            return kSmfDone;
    }
}

int32_t Smf_Rewind(SmfPlayContext& c)
{
    for (int32_t i = 0; i < c.trackCount; ++i) {
        SmfTrack& t = c.tracks[i];
        t.ended = true;
        if (!t.start)
            continue;
        // In cue mode 1 a track resumes at its restart point, stays ended if it was over by then,
        // or starts afresh when no point was found. Other modes start every loaded track afresh.
        if (c.cueMode == 1 && t.restart.cursor) {
            t.cursor = t.restart.cursor;
            t.time = t.restart.time;
            t.delta = t.restart.delta;
            t.runningStatus = t.restart.runningStatus;
            t.ended = false;
        } else if (c.cueMode != 1 || !t.endedAtCue) {
            StartTrack(t);
        }
    }
    c.endFlags &= uint8_t(~1);
    MidiState_Rewind(*c.channelState);
    // Both are put back before SendTempo, which reads them.
    c.division = c.savedDivision;
    c.tempo = c.savedTempo;
    SendTempo(c, 0);
    return 0;
}
