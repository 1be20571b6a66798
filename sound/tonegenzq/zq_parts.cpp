/*
 * Turns channel events into operations on a pool of voices, and repeats them through delayed echo
 * lines. ChannelEvent hands an event to Apply, which changes the channel record and the voices
 * sounding on it; lines that follow the channel then queue a copy. RenderInstance counts the
 * copies down and applies those that are due to the echo channels, 16 to 19, before it renders.
 * Gains and Pitch work a voice's levels and pitch out afresh from the part and channel records, so
 * a record has to be changed before they are called.
 */
#include "sound/tonegenzq/zq_parts.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "sound/modules/synth_module_api.h"
#include "sound/tonegenzq/zq_tables.h"

namespace zq {

namespace {

constexpr int32_t kTempo = 500000;    // microseconds per quarter note
constexpr int32_t kTimebase = 48;     // ticks per quarter note
// Pitch counts 65536 to a coarse step, so this is 24 steps: 24 * 65536 = 0x180000.
constexpr int32_t kBendClamp = 0x180000;

// Channel 9 starts as the drum channel. The banks agree with the rule for program events, where an
// even bank means drums: 120 is even, 121 odd. Pan, bend and tuning stay 0, which is their centre.
Channel DefaultChannel(int32_t c)
{
    Channel ch{};
    ch.drum = c == 9 ? 1 : 0;
    ch.bankMsb = c == 9 ? 120 : 121;
    ch.volume = 100;
    ch.expression = 127;
    ch.bendRange = 256;
    return ch;
}

// The list holds voice numbers, which index the pool's voices. The count is read again on each
// pass, so fn must not take entries out of the list, or the voice after a removed one would be
// skipped.
template <typename Fn>
void ForVoices(Instance& in, int32_t part, Fn fn)
{
    Pool& pool = *in.pool;
    for (int i = 0; i < pool.count[part]; ++i)
        fn(pool.list[part][i], pool.voices[pool.list[part][i]]);
}

template <typename Fn>
void ForChannelVoices(Instance& in, int32_t part, int32_t c, Fn fn)
{
    ForVoices(in, part, [&](int32_t n, Voice& v) {
        if (v.channel == c)
            fn(n, v);
    });
}

// Key and velocity come from the voice, as they belong to the note that started it; the rest is
// read from the records as they are now.
void UpdateGains(Instance& in, int32_t part, int32_t n, Voice& v)
{
    int32_t left, right;
    Gains(in.parts[part], v.channel, v.key, v.velocity, &left, &right);
    SetGains(*in.pool, n, left, right);
}

void UpdatePartGains(Instance& in, int32_t part)
{
    ForVoices(in, part, [&](int32_t n, Voice& v) { UpdateGains(in, part, n, v); });
}

void UpdatePartPitch(Instance& in, int32_t part)
{
    ForVoices(in, part, [&](int32_t n, Voice& v) { SetPitch(*in.pool, n, Pitch(in.parts[part], v.channel)); });
}

// Pressure and modulation share one depth, so 100 and 60 together give 127 and not 160.
int32_t ModulationDepth(const Channel& ch) { return std::min(127, ch.modulation + ch.pressure); }

// Keys whose sound a drum key cuts, and whether it kills (1) or damps them.
struct Exclusive {
    uint8_t keys[2];
    uint8_t kill;
};
// Returns a pointer into a static table, or null for a key that cuts nothing. The relation need
// not be the same both ways: 42 damps 44, but 44 kills 42.
const Exclusive* ExclusiveGroup(int32_t key)
{
    static constexpr struct {
        uint8_t key;
        Exclusive group;
    } kGroups[] = {{42, {{44, 46}, 0}}, {44, {{42, 46}, 1}}, {46, {{42, 44}, 0}}, {71, {{72, 0}, 1}},
                   {72, {{71, 0}, 1}},  {73, {{74, 0}, 1}},  {74, {{73, 0}, 1}},  {78, {{79, 0}, 1}},
                   {79, {{78, 0}, 1}},  {80, {{81, 0}, 0}},  {81, {{80, 0}, 0}}};
    for (const auto& g : kGroups)
        if (g.key == key)
            return &g.group;
    return nullptr;
}

void NoteOn(Instance& in, int32_t part, int32_t c, int32_t key, int32_t velocity)
{
    PartRecord& p = in.parts[part];
    Channel& ch = p.channels[c];
    int32_t msb = ch.bankMsb, lsb = ch.bankLsb, program = ch.program, soundKey = key;
    // The first matching entry wins. Bytes 0 to 3 are what to match and 4 to 7 what to play
    // instead; 255 in byte 3 matches every key and leaves the key as played. Each match has to
    // leave the loop, because it overwrites the values the next comparison would use.
    for (const uint8_t* e : p.assignment) {
        if (e[0] != msb || e[1] != lsb || e[2] != program)
            continue;
        if (e[3] == 255) {
            msb = e[4], lsb = e[5], program = e[6];
            break;
        }
        if (e[3] == key) {
            msb = e[4], lsb = e[5], program = e[6], soundKey = e[7];
            break;
        }
    }
    Pool& pool = *in.pool;
    if (ch.drum) {
        const Exclusive* group = ch.bankMsb == 120 ? ExclusiveGroup(key) : nullptr;
        // Looks at the whole part, not just this channel, so drum channels on the same bank cut
        // each other's sounds.
        ForVoices(in, part, [&](int32_t n, Voice& v) {
            if (v.layer & kBeingKilled || p.channels[v.channel].bankMsb != ch.bankMsb)
                return;
            if (v.key == key) {
                Kill(pool, n);
                v.layer = kBeingKilled;
            } else if (group && (v.key == group->keys[0] || v.key == group->keys[1])) {
                group->kill ? Kill(pool, n) : Damp(pool, n);
                v.layer = kBeingKilled;
            }
        });
    } else {
        // A key struck again lets go of its earlier voice first, so that a later note off finds
        // only the new one playing. With the pedal down the old voice is marked released but
        // sounds on until Sustain frees it.
        ForChannelVoices(in, part, c, [&](int32_t n, Voice& v) {
            if (v.key != key || !(v.layer & kPlaying))
                return;
            v.layer = uint8_t((v.layer & ~kPlaying) | kReleased);
            if (!(v.layer & kHeld))
                Release(pool, n);
        });
    }
    bool stolen = false;
    // A negative number means no voice was to be had, and the note is dropped. The voices cut
    // above stay cut.
    const int32_t n = Allocate(pool, p.poolIndex, c, key, velocity, &stolen);
    if (n < 0)
        return;
    if (stolen)
        Damp(pool, n);
    StartArgs args{msb, lsb, program, soundKey, 0, 0, Pitch(p, c), ModulationDepth(ch), ch.bus,
                   ch.wave.data ? &ch.wave : nullptr};
    // Gains gets the key as played and not soundKey, so key follow works on the keyboard position
    // even when an assignment changes the sounding key.
    Gains(p, c, key, velocity, &args.left, &args.right);
    if (p.busModes[ch.bus] == kSynthBusMono)
        args.bus |= kMonoBusBit;
    Start(pool, n, args);
    Voice& v = pool.voices[n];
    v.layer = kPlaying;
    if (ch.hold && !ch.drum)
        v.layer |= kHeld;
}

// The layer bits keep the key and the pedal apart. With the pedal down, playing plus held becomes
// released plus held and the voice sounds on; Sustain calls Release when the pedal comes up.
void NoteOff(Instance& in, int32_t part, int32_t c, int32_t key)
{
    ForChannelVoices(in, part, c, [&](int32_t n, Voice& v) {
        if (v.key != key || !(v.layer & kPlaying))
            return;
        v.layer = uint8_t((v.layer & ~kPlaying) | kReleased);
        if (!(v.layer & kHeld))
            Release(*in.pool, n);
    });
}

// Overrides the pedal: held voices are released too. Those already released and not held are
// passed over, so Release is not called on them again.
void NotesOff(Instance& in, int32_t part, int32_t c)
{
    ForChannelVoices(in, part, c, [&](int32_t n, Voice& v) {
        if (v.layer & kBeingKilled || !(v.layer & (kPlaying | kHeld)))
            return;
        v.layer = kReleased;
        Release(*in.pool, n);
    });
}

// Goes through the voices of the whole part, whatever their channel. Overwriting the layer drops
// the playing and held bits, so later note off and pedal events pass these voices by.
void SoundOff(Instance& in, int32_t part)
{
    ForVoices(in, part, [&](int32_t n, Voice& v) {
        Damp(*in.pool, n);
        v.layer = kBeingKilled;
    });
}

void Sustain(Instance& in, int32_t part, int32_t c, int32_t value)
{
    Channel& ch = in.parts[part].channels[c];
    // The pedal is a switch with its threshold at 64: 63 is up, 64 is down.
    ch.hold = value >= 64 ? 127 : 0;
    ForChannelVoices(in, part, c, [&](int32_t n, Voice& v) {
        if (ch.hold) {
            // Only keys still down are caught by the pedal; a voice already fading is not brought
            // back.
            if (v.layer & kPlaying && !(v.layer & kBeingKilled))
                v.layer |= kHeld;
        } else if (v.layer & kHeld) {
            v.layer &= uint8_t(~kHeld);
            // A voice whose key is still down loses just the held bit and plays on until its note
            // off.
            if (v.layer & kReleased)
                Release(*in.pool, n);
        }
    });
}

void ResetControllers(Instance& in, int32_t part, int32_t c)
{
    Channel& ch = in.parts[part].channels[c];
    ch.expression = 127;
    ch.modulation = ch.pressure = ch.hold = 0;
    // The bend has to be cleared before the loop, since Pitch reads it from the channel. Volume,
    // pan, program, tuning and bend range are not touched.
    ch.bend = 0;
    ForChannelVoices(in, part, c, [&](int32_t n, Voice& v) {
        SetPitch(*in.pool, n, Pitch(in.parts[part], c));
        if (v.layer & kHeld) {
            v.layer &= uint8_t(~kHeld);
            if (v.layer & kReleased)
                Release(*in.pool, n);
        }
    });
}

// Applies one event to channel c (0..19) and its voices.
void Apply(Instance& in, int32_t part, int32_t c, uint8_t kind, int32_t a, int32_t b, int32_t d)
{
    PartRecord& p = in.parts[part];
    Channel& ch = p.channels[c];
    Pool& pool = *in.pool;
    switch (kind) {
    case kNoteOn: NoteOn(in, part, c, a, b); break;
    case kNoteOff: NoteOff(in, part, c, a); break;
    case kProgram:
        // Stored for later notes; voices already sounding keep their tone.
        ch.bankMsb = uint8_t(a), ch.bankLsb = uint8_t(b), ch.program = uint8_t(d);
        ch.drum = a % 2 == 0 ? 1 : 0;
        break;
    case kVolume:
    case kPan:
    case kExpression:
        if (kind == kVolume)
            ch.volume = uint8_t(a);
        else if (kind == kPan)
            ch.pan = int8_t(a - 64);
        else
            ch.expression = uint8_t(a);
        // The record is changed first because UpdateGains reads the new value back from it.
        ForChannelVoices(in, part, c, [&](int32_t n, Voice& v) { UpdateGains(in, part, n, v); });
        break;
    case kPressure:
    case kModulation:
        (kind == kPressure ? ch.pressure : ch.modulation) = uint8_t(a);
        ForChannelVoices(in, part, c, [&](int32_t n, Voice& v) {
            // Pressure also reaches voices whose key is up, while modulation leaves them as they
            // are.
            if (kind == kPressure || !(v.layer & kReleased))
                SetModulation(pool, n, ModulationDepth(ch));
        });
        break;
    case kFineTune:
    case kCoarseTune:
    case kBend:
        if (kind == kFineTune)
            ch.fine = int16_t(a - 8192);
        else if (kind == kCoarseTune)
            ch.coarse = int8_t(a - 64);
        else
            ch.bend = int16_t(a - 8192);
        ForChannelVoices(in, part, c, [&](int32_t n, Voice& v) {
            // Tuning moves every voice of the channel, but a bend skips those whose key is up,
            // even if the pedal still holds them.
            if (kind != kBend || !(v.layer & kReleased))
                SetPitch(pool, n, Pitch(p, c));
        });
        break;
    // Kept in 128ths of a coarse step: a range of 2 is stored as 256. Sounding voices take it up
    // the next time their pitch is computed.
    case kBendRange: ch.bendRange = uint16_t(a * 128); break;
    case kHold: Sustain(in, part, c, a); break;
    case kSoundOff: SoundOff(in, part); break;
    case kNotesOff: NotesOff(in, part, c); break;
    case kResetControllers: ResetControllers(in, part, c); break;
    default: break;
    }
}

// Overwrites the node's link, so the caller must have read next and taken the node out of its line
// before.
void FreeNode(PartRecord& p, int16_t n)
{
    p.nodes[n].next = p.freeNodes;
    p.freeNodes = n;
}

// Drops the waiting events without applying them. The line's other settings stay as they are.
void EmptyLine(PartRecord& p, EchoLine& line)
{
    while (line.head >= 0) {
        const int16_t n = line.head;
        line.head = p.nodes[n].next;
        FreeNode(p, n);
    }
    line.tail = -1;
}

// Appends an event to a line. Nodes come from one free list for the whole part, so a busy line can
// use up those of the others.
void Queue(PartRecord& p, EchoLine& line, uint8_t kind, int32_t a, int32_t b, int32_t d)
{
    int16_t n = p.freeNodes;
    if (n >= 0) {
        p.freeNodes = p.nodes[n].next;
    } else {
        // Out of nodes: the line gives up its own most imminent event.
        int16_t previous = -1, best = -1, bestPrevious = -1;
        // The whole line is searched because the delay may have been changed since earlier events
        // were queued, so the head need not be the next one due. A line with nothing queued has no
        // node to give, and the new event is lost.
        for (int16_t i = line.head; i >= 0; previous = i, i = p.nodes[i].next)
            if (best < 0 || p.nodes[i].remaining < p.nodes[best].remaining)
                best = i, bestPrevious = previous;
        if (best < 0)
            return;
        (bestPrevious >= 0 ? p.nodes[bestPrevious].next : line.head) = p.nodes[best].next;
        // If the tail itself was taken, the node before it becomes the tail, or -1 when the line
        // is now empty; the linking below depends on this.
        if (line.tail == best)
            line.tail = bestPrevious;
        n = best;
    }
    EventNode& node = p.nodes[n];
    node.kind = kind;
    node.values[0] = a, node.values[1] = b, node.values[2] = d;
    // Turns the delay from ticks into calls of Fire, one for each 4000 microseconds. A delay of 48
    // ticks is 500000 microseconds, or 125 calls; fractions are cut off.
    node.remaining = node.initial = int32_t(double(line.delay) * kTempo / kTimebase * 0.00025);
    node.next = -1;
    (line.tail >= 0 ? p.nodes[line.tail].next : line.head) = n;
    line.tail = n;
}

// Rewrites a bend made for the source's range as one for the echo channel's fixed range of 24
// steps, with the detune added. For a source range of 2, a full downward bend of 0 gives 2 * -8192
// / 24 = -682, returned as 7510.
int32_t EchoBend(const EchoLine& line, int32_t value)
{
    // The result counts 32nds of a coarse step, despite its name: a detune of 100 gives 32, and 32
    // * 256 = 8192 is one step. Cutting off the fraction makes a detune of 3 or less come out as
    // 0.
    const int32_t cents = int32_t(line.detune * 0.32);
    const int32_t b = ((line.sourceBendRange / 128) * (value - 8192) + cents * 256) / 24;
    return std::clamp(b, -8192, 8191) + 8192;
}

void Fire(Instance& in, int32_t part, int32_t l)
{
    PartRecord& p = in.parts[part];
    EchoLine& line = p.lines[l];
    const int32_t c = kMidiChannels + l;
    int16_t previous = -1;
    for (int16_t n = line.head; n >= 0;) {
        EventNode& node = p.nodes[n];
        // Read now because FreeNode reuses the link for the free list.
        const int16_t next = node.next;
        // An event queued with 125 waits through 125 calls and is applied on the next. The walk
        // goes on past waiting nodes, as a later one can be due sooner.
        if (node.remaining > 0) {
            --node.remaining;
            previous = n;
            n = next;
            continue;
        }
        (previous >= 0 ? p.nodes[previous].next : line.head) = next;
        if (line.tail == n)
            line.tail = previous;
        // Points into the node, so the node is freed only after the event has been applied. Going
        // through Apply and not ChannelEvent means an echo is not queued again.
        const int32_t* v = node.values;
        switch (node.kind) {
        case kProgram:
            // A program set for the line replaces the one from the source; 255 in any of the three
            // means the line has none.
            if (line.bankMsb != 255 && line.bankLsb != 255 && line.program != 255)
                Apply(in, part, c, kProgram, line.bankMsb, line.bankLsb, line.program);
            else
                Apply(in, part, c, kProgram, v[0], v[1], v[2]);
            break;
        // A source volume of 100 with a scale of 65 gives 100 * 65 / 127 = 51.
        case kVolume: Apply(in, part, c, kVolume, v[0] * line.volumeScale / 127, 0, 0); break;
        case kPan: Apply(in, part, c, kPan, std::clamp(v[0] + line.panOffset, 0, 127), 0, 0); break;
        case kBend: Apply(in, part, c, kBend, EchoBend(line, v[0]), 0, 0); break;
        // Only the line notes the new range. The echo channel keeps its own fixed range, and
        // EchoBend converts later bends.
        case kBendRange: line.sourceBendRange = v[0] * 128; break;
        case kModulation:
            Apply(in, part, c, kModulation, std::clamp(v[0] + line.modulationOffset, 0, 127), 0, 0);
            break;
        default: Apply(in, part, c, node.kind, v[0], v[1], v[2]); break;
        }
        FreeNode(p, n);
        n = next;
    }
}

// Used both to open and to reset a part. The buses are saved around the channel defaults, so a
// reset keeps them; part volume, voice volume and bus modes are not touched here either. The heads
// of the lines must be valid on entry, since EmptyLine walks them.
void DefaultPart(PartRecord& p, int32_t part)
{
    uint8_t buses[kChannels];
    for (int c = 0; c < kChannels; ++c)
        buses[c] = p.channels[c].bus;
    p.poolIndex = uint8_t(part);
    p.masterVolume = 127;
    p.masterPan = 0;
    p.masterFine = 0;
    p.masterCoarse = 0;
    for (int c = 0; c < kChannels; ++c) {
        p.channels[c] = DefaultChannel(c);
        p.channels[c].bus = buses[c];
    }
    std::memset(p.assignment, 255, sizeof p.assignment);
    for (EchoLine& line : p.lines) {
        EmptyLine(p, line);
        line.source = -1;
    }
}

// Adds or removes one entry of the table that NoteOn searches: 128 in b[3] adds, 0 removes. A
// message that fails a check changes nothing.
void InstrumentAssignment(PartRecord& p, const uint8_t* b, int32_t n)
{
    if (n < 7)
        return;
    const int32_t t = b[0] & 127;
    if (b[1] != 0 || b[2] < 4 || (b[3] != 0 && b[3] != 128) || b[4] >= 8 || b[5] >= 64 || b[6] >= 64)
        return;
    if (t >= 16 || !UserToneHasData(t))
        return;
    const int32_t kind = b[4] & 7, k = b[5], key = b[6];
    uint8_t entry[8];
    if (kind == 1) {
        const int32_t bank = k == 2 || k == 3 ? 120 : k == 52 || k == 53 ? 20 : -1;
        if (bank < 0)
            return;
        // Maps one drum key to user tone t, sounded at key 60. With k = 2 and key = 3, key 38 of
        // bank 120 is the one replaced.
        const uint8_t e[8] = {uint8_t(bank), 0, 0, uint8_t(key + 35), 17, 0, uint8_t(t), 60};
        std::memcpy(entry, e, 8);
    } else if (kind == 0) {
        const int32_t bank = k <= 1 ? 125 : k <= 3 ? 121 : k == 54 || k == 55 ? 17 : -1;
        if (bank < 0)
            return;
        // Maps a whole program to user tone t, with 255 for all keys. The low bit of k adds 64 to
        // the program: k = 3 and key = 5 mean bank 121, program 69.
        const uint8_t e[8] = {uint8_t(bank), 0, uint8_t((k & 1) * 64 + key), 255, 17, 0, uint8_t(t), 255};
        std::memcpy(entry, e, 8);
    } else {
        return;
    }
    for (uint8_t* slot : p.assignment) {
        // The first four bytes identify an entry; the other four are just its replacement.
        const bool exact = std::memcmp(slot, entry, 4) == 0;
        const bool free = slot[0] == 255 && slot[1] == 255 && slot[2] == 255 && slot[3] == 255;
        if (b[3] == 128 && (exact || free)) {
            std::memcpy(slot, entry, 8);
            return;
        }
        if (b[3] == 0 && exact) {
            std::memset(slot, 255, 8);
            return;
        }
    }
}

void EchoSetUp(Instance& in, int32_t part, const uint8_t* b, int32_t n, int32_t group)
{
    if (n < 12 || b[1] & 0x3C || b[4] & 0x78 || (b[5] | b[6] | b[8] | b[9] | b[11]) & 0x80 || b[10] >= 64)
        return;
    PartRecord& p = in.parts[part];
    const int32_t l = b[1] & 3;
    EchoLine& line = p.lines[l];
    if (b[1] & 0x40) {
        // The queue about to be emptied may hold the note offs of notes already sounding on the
        // echo channel, so these are released here, or they would sound on.
        NotesOff(in, part, kMidiChannels + l);
        EmptyLine(p, line);
    }
    // Without a source the line takes no new events. Those already queued still run out, unless
    // the bit above has cleared them.
    if (!(b[1] & 0x80)) {
        line.source = -1;
        return;
    }
    line.delay = b[2] * 256 + b[3];
    line.bankMsb = line.bankLsb = line.program = 255;
    if (b[4] & 0x80) {
        // A bank code of 255 means there is none for this number, and the line then follows the
        // source's programs.
        const int32_t code = EchoBankCode((b[4] & 7) * 64 + (b[5] & 63));
        if (code != 255) {
            line.bankMsb = uint8_t(code);
            line.bankLsb = 0;
            line.program = uint8_t((b[5] & 1) * 64 + (b[6] & 63));
        }
    }
    // The group picks a block of four channels and the top two bits one of them: group 2 with bits
    // 01 is channel 9.
    line.source = (4 * group + (b[7] >> 6)) & 15;
    // Gives odd numbers from 1 to 127, so the echo's scale is not zero even for the lowest
    // setting.
    line.volumeScale = (b[7] & 63) * 2 + 1;
    // Bit 6 is the sign and the low six bits the size, which gives -126 to 126 in steps of 2.
    line.panOffset = (b[8] & 63) * 2 * (b[8] & 0x40 ? -1 : 1);
    line.detune = ((b[9] & 63) * 64 + (b[10] & 63)) * (b[9] & 0x40 ? -1 : 1);
    line.modulationOffset = (b[11] & 63) * 2 * (b[11] & 0x40 ? -1 : 1);
    const Channel& source = p.channels[line.source];
    // Kept apart because the echo's own range is fixed below, while EchoBend still needs the
    // source's.
    line.sourceBendRange = source.bendRange;
    Channel& echo = p.channels[kMidiChannels + l];
    // Starts the echo from the source's present state, pedal, bus and wave included; the lines
    // below then adjust it.
    echo = source;
    if (line.bankMsb != 255) {
        echo.bankMsb = line.bankMsb, echo.bankLsb = line.bankLsb, echo.program = line.program;
        echo.drum = line.bankMsb % 2 == 0 ? 1 : 0;
    }
    echo.volume = uint8_t(source.volume * line.volumeScale / 127);
    // The stored pan is centred on 0, so it is moved to 0..127 for the limits and then back.
    echo.pan = int8_t(std::clamp(source.pan + 64 + line.panOffset, 0, 127) - 64);
    echo.modulation = uint8_t(std::clamp(source.modulation + line.modulationOffset, 0, 127));
    // 24 steps of 128, the divisor EchoBend uses. It leaves room for the detune on top of the
    // source's bend.
    echo.bendRange = 3072;
    // EchoBend works on values centred on 8192, hence the shift there and back. The detune and
    // source range of the line must be set by now.
    echo.bend = int16_t(EchoBend(line, source.bend + 8192) - 8192);
}

void KeyFollow(PartRecord& p, const uint8_t* b, int32_t n, int32_t group)
{
    if (n < 4 || b[1] & 0x3E || b[2] & 0x80)
        return;
    Channel& ch = p.channels[(4 * group + (b[1] >> 6)) & 15];
    ch.keyFollow = b[1] & 1;
    ch.keyFollowCentre = b[2];
    // Bit 7 is the sign and 64 stands for a slope of 1, so 0xC0 gives -1.0.
    ch.keyFollowSlope = ch.keyFollow ? (b[3] & 127) / 64.0 * (b[3] & 0x80 ? -1 : 1) : 0.0;
}

}  // namespace

// Multiplies all level settings into one gain per side. Each product is shifted down by 15 bits
// before the next, so the table values act as fractions of 32768.
void Gains(const PartRecord& p, int32_t c, int32_t key, int32_t velocity, int32_t* left, int32_t* right)
{
    const Channel& ch = p.channels[c];
    int32_t v = velocity;
    // Key follow changes the velocity by distance from the centre key. Centre 60, slope 1, key 72
    // and velocity 80 give -12 + 80.5 = 68.5, cut to 68; a negative slope raises the keys above
    // the centre instead.
    if (ch.keyFollow && !ch.drum)
        v = int32_t(std::clamp((ch.keyFollowCentre - key) * ch.keyFollowSlope + v + 0.5, 0.0, 127.0));
    int32_t g = V(ch.volume) * V(p.masterVolume) >> 15;
    g = V(v) * g >> 15;
    g = g * V(ch.expression) >> 15;
    g = V(p.partVolume) * g >> 15;
    g = g * V(p.voiceVolume) >> 15;
    // Channel and master pan count only on a stereo bus. In other modes both sides get the same
    // centred gain.
    if (p.busModes[ch.bus] == kSynthBusStereo) {
        *left = P(-ch.pan) * (g * P(-p.masterPan) >> 15) >> 15;
        *right = P(ch.pan) * (g * P(p.masterPan) >> 15) >> 15;
    } else {
        *left = *right = P(0) * (g * P(0) >> 15) >> 15;
    }
    *left *= 2;
    *right *= 2;
}

// One coarse step is 8192 * 8 = 65536. A bend of -8192 with range 256 gives -131072, two steps
// down. The clamp limits the bend alone, not the tuning added after it.
int32_t Pitch(const PartRecord& p, int32_t c)
{
    const Channel& ch = p.channels[c];
    const int32_t b = std::clamp(int32_t(ch.bend) * ch.bendRange / 16, -p.bendClamp, p.bendClamp);
    return b + ((p.masterCoarse + ch.coarse) * 8192 + ch.fine + p.masterFine) * 8;
}

Instance* CreateInstance()
{
    Instance* in = new (std::nothrow) Instance{};
    if (!in)
        return nullptr;
    in->pool = OpenEngine(kVoices);
    if (!in->pool) {
        delete in;
        return nullptr;
    }
    std::memset(in->busModes, kSynthBusStereo, sizeof in->busModes);
    in->voiceVolume = 64;
    return in;
}

// The parts are closed while the engine still exists, as closing one works on its voices. The
// pointer must not be null.
void DestroyInstance(Instance* in)
{
    for (int part = 0; part < kParts; ++part)
        ClosePart(*in, part);
    FreeEngine(in->pool);
    delete in;
}

void OpenPart(Instance& in, int32_t part, int32_t voiceLimit)
{
    // A second open must not reach the code below, which would wipe the record under voices still
    // sounding.
    if (in.open[part])
        return;
    PartRecord& p = in.parts[part];
    p = PartRecord{};
    // Chains all nodes into the free list, with -1 at the end.
    for (int i = 0; i < kEventNodes; ++i)
        p.nodes[i].next = int16_t(i + 1 < kEventNodes ? i + 1 : -1);
    p.freeNodes = 0;
    // An index of 0 is a real node, so an empty line needs -1. This has to be done before
    // DefaultPart, which empties the lines.
    for (EchoLine& line : p.lines)
        line.head = line.tail = -1;
    DefaultPart(p, part);
    p.bendClamp = kBendClamp;
    p.partVolume = 127;
    p.voiceVolume = in.voiceVolume;
    std::memcpy(p.busModes, in.busModes, sizeof p.busModes);
    ClaimPart(*in.pool, part, voiceLimit, true);
    in.open[part] = true;
}

void ClosePart(Instance& in, int32_t part)
{
    if (!in.open[part])
        return;
    ResetPart(in, part, 0);
    ReleasePart(*in.pool, part);
    in.open[part] = false;
}

// With value 1 the MIDI channels are released and their controllers reset first. Either way the
// voices are killed and the part returns to its defaults.
void ResetPart(Instance& in, int32_t part, int32_t value)
{
    PartRecord& p = in.parts[part];
    if (value == 1)
        for (int c = 0; c < kMidiChannels; ++c) {
            ForChannelVoices(in, part, c, [&](int32_t n, Voice& v) {
                if (v.layer & kPlaying)
                    Release(*in.pool, n);
            });
            ResetControllers(in, part, c);
        }
    // Takes in the echo channels too, which the loop above does not reach. DefaultPart changes
    // only the record, so the voices have to be stopped here.
    ForVoices(in, part, [&](int32_t n, Voice&) { Kill(*in.pool, n); });
    DefaultPart(p, part);
}

void SetVoiceVolume(Instance& in, int32_t value)
{
    in.voiceVolume = uint8_t(value);
    for (int part = 0; part < kParts; ++part)
        if (in.open[part]) {
            in.parts[part].voiceVolume = uint8_t(value);
            UpdatePartGains(in, part);
        }
}

// The bus must already be in range. The new mode is read when a note starts or gains are next
// computed; nothing is sent to sounding voices here.
void SetBusMode(Instance& in, int32_t bus, int32_t mode)
{
    in.busModes[bus] = uint8_t(mode);
    for (int part = 0; part < kParts; ++part)
        if (in.open[part])
            in.parts[part].busModes[bus] = uint8_t(mode);
}

// The source channel is served at once and every line that follows it queues its own copy. A line
// that is off has source -1 and matches no channel.
void ChannelEvent(Instance& in, int32_t part, int32_t c, uint8_t kind, int32_t a, int32_t b, int32_t d)
{
    Apply(in, part, c, kind, a, b, d);
    PartRecord& p = in.parts[part];
    for (EchoLine& line : p.lines)
        if (line.source == c)
            Queue(p, line, kind, a, b, d);
}

void MasterVolume(Instance& in, int32_t part, int32_t value)
{
    in.parts[part].masterVolume = uint8_t(value);
    UpdatePartGains(in, part);
}

// 64 is the centre and is stored as 0.
void MasterPan(Instance& in, int32_t part, int32_t value)
{
    in.parts[part].masterPan = int8_t(value - 64);
    UpdatePartGains(in, part);
}

void MasterCoarseTune(Instance& in, int32_t part, int32_t value)
{
    in.parts[part].masterCoarse = int8_t(value - 64);
    UpdatePartPitch(in, part);
}

void MasterFineTune(Instance& in, int32_t part, int32_t value)
{
    in.parts[part].masterFine = int16_t(value - 8192);
    UpdatePartPitch(in, part);
}

// The first byte picks the handler and unknown values are ignored. The first three get the bytes
// after it, while EchoSetUp and KeyFollow get it too, so their indexes are one higher.
void ExtendedMessage(Instance& in, int32_t part, const uint8_t* bytes, int32_t length, int32_t group)
{
    if (!bytes || length < 1)
        return;
    switch (bytes[0]) {
    case 16: Message(0, bytes + 1, length - 1); break;
    case 17: Message(1, bytes + 1, length - 1); break;
    case 18: InstrumentAssignment(in.parts[part], bytes + 1, length - 1); break;
    case 64: EchoSetUp(in, part, bytes, length, group); break;
    case 65: KeyFollow(in.parts[part], bytes, length, group); break;
    default: break;
    }
}

// The echo events that are due are applied before rendering, so they are heard in this same block.
// Fire must run once per line in each pass, as its countdown has no other clock.
void RenderInstance(Instance& in, int32_t* const* buffers)
{
    for (int part = 0; part < kParts; ++part)
        if (in.open[part])
            for (int l = 0; l < kLines; ++l)
                Fire(in, part, l);
    Render(*in.pool, buffers);
}

}  // namespace zq
