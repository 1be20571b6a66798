// tonegen's DLS reader. The parse tree lives in the instance's fixed work
// area: the reader runs on the host's call and must not allocate, and a
// collection too rich for the area fails as a malformed one does.
#include "sound/tonegen/tg_dls.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace tg {

namespace {

// Turns a DLS collection in memory into user samples, region records and key-range entries for one
// part. ReadDls runs three passes in order: Walk and Chunk check the structure and note offsets in
// the Tree, ParseWave follows the regions' links into the wave pool, and Convert reads those
// offsets back and writes to the instance. The first two passes refuse the whole collection on a
// malformed chunk, so Convert relies on their size checks; a region it can't represent is skipped
// alone. The Tree holds offsets rather than copies, so the collection's bytes must stay in place
// throughout.
constexpr int kMaxDepth = 9;
constexpr uint32_t kMaxSamples = 65531;
constexpr int kConnections = 56;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Assembled byte by byte, so neither the host's byte order nor the alignment of a chunk matters.
// The top byte is made unsigned before the shift, which would otherwise reach the sign bit of an
// int.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }
bool Is(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// Sources, controls and destinations of the connection blocks.
enum : uint16_t {
    kNone = 0, kLfo = 1, kVelocity = 2, kKey = 3, kEg2 = 5, kWheel = 6, kPressure = 8, kVibrato = 9,
    kCc1 = 0x81, kCc7 = 0x87, kCc10 = 0x8A, kCc11 = 0x8B, kCc91 = 0xDB, kCc93 = 0xDD,
    kRpn0 = 0x100, kRpn1 = 0x101, kRpn2 = 0x102,
};
enum : uint16_t {
    kAttenuation = 1, kPitch = 3, kPan = 4, kChorus = 0x80, kReverb = 0x81,
    kLfoFrequency = 0x104, kLfoDelay = 0x105, kVibFrequency = 0x114, kVibDelay = 0x115,
    kEg1Attack = 0x206, kEg1Decay = 0x207, kEg1Release = 0x209, kEg1Sustain = 0x20A, kEg1Delay = 0x20B,
    kEg1Hold = 0x20C, kEg1Shutdown = 0x20D,
    kEg2Attack = 0x30A, kEg2Decay = 0x30B, kEg2Release = 0x30D, kEg2Sustain = 0x30E, kEg2Delay = 0x30F,
    kEg2Hold = 0x310, kCutoff = 0x500, kQ = 0x501,
};

// Two scale values set apart from the ordinary range: a stage of no length, whose time cents would
// be minus infinity, and a cutoff that leaves the filter off.
constexpr int32_t kTimeZero = INT32_MIN;
constexpr int32_t kOff = INT32_MAX;

// Cents with 440 Hz at 6900, in 16.16 fixed point: 5 Hz is about -851 cents before the shift.
int32_t AbsolutePitch(double hz) { return int32_t(std::lround((1200 * std::log2(hz / 440) + 6900) * 65536)); }
int32_t TimeCents(double seconds) { return int32_t(std::lround(1200 * std::log2(seconds) * 65536)); }
constexpr int32_t Units(int32_t n) { return n * 65536; }

struct Connection {
    uint16_t source, control, destination;
    int32_t scale;
};

// The default connection list, in its order.
const Connection* Defaults()
{
    // A row's position is its slot in Scales, and the rows fill all kConnections slots; adding or
    // removing one means changing that constant too.
    static const Connection list[kConnections] = {
        {kNone, kNone, kLfoFrequency, AbsolutePitch(5)}, {kNone, kNone, kLfoDelay, TimeCents(0.01)},
        {kNone, kNone, kVibFrequency, AbsolutePitch(5)}, {kNone, kNone, kVibDelay, TimeCents(0.01)},
        {kNone, kNone, kEg1Delay, kTimeZero}, {kNone, kNone, kEg1Attack, kTimeZero},
        {kNone, kNone, kEg1Hold, kTimeZero}, {kNone, kNone, kEg1Decay, kTimeZero},
        {kNone, kNone, kEg1Sustain, Units(1000)}, {kNone, kNone, kEg1Release, kTimeZero},
        {kNone, kNone, kEg1Shutdown, TimeCents(0.015)}, {kVelocity, kNone, kEg1Attack, 0},
        {kKey, kNone, kEg1Decay, 0}, {kKey, kNone, kEg1Hold, 0},
        {kNone, kNone, kEg2Delay, kTimeZero}, {kNone, kNone, kEg2Attack, kTimeZero},
        {kNone, kNone, kEg2Hold, kTimeZero}, {kNone, kNone, kEg2Decay, kTimeZero},
        {kNone, kNone, kEg2Sustain, Units(1000)}, {kNone, kNone, kEg2Release, kTimeZero},
        {kVelocity, kNone, kEg2Attack, 0}, {kKey, kNone, kEg2Decay, 0}, {kKey, kNone, kEg2Hold, 0},
        {kNone, kNone, kCutoff, kOff}, {kNone, kNone, kQ, 0}, {kLfo, kNone, kCutoff, 0},
        {kLfo, kCc1, kCutoff, 0}, {kLfo, kPressure, kCutoff, 0}, {kEg2, kNone, kCutoff, 0},
        {kVelocity, kNone, kCutoff, 0}, {kKey, kNone, kCutoff, 0},
        {kLfo, kNone, kAttenuation, 0}, {kLfo, kCc1, kAttenuation, 0}, {kLfo, kPressure, kAttenuation, 0},
        {kVelocity, kNone, kAttenuation, Units(960)}, {kCc7, kNone, kAttenuation, Units(960)},
        {kCc11, kNone, kAttenuation, Units(960)}, {kNone, kNone, kAttenuation, 0},
        {kWheel, kRpn0, kPitch, Units(12800)}, {kKey, kNone, kPitch, Units(12800)},
        {kRpn1, kNone, kPitch, Units(100)}, {kRpn2, kNone, kPitch, Units(12800)},
        {kLfo, kNone, kPitch, 0}, {kLfo, kCc1, kPitch, 0}, {kLfo, kPressure, kPitch, 0},
        {kVibrato, kNone, kPitch, 0}, {kVibrato, kCc1, kPitch, Units(50)}, {kVibrato, kPressure, kPitch, 0},
        {kEg2, kNone, kPitch, 0}, {kNone, kNone, kPitch, 0},
        {kCc10, kNone, kPan, Units(508)}, {kNone, kNone, kPan, 0},
        {kCc91, kNone, kReverb, Units(1000)}, {kCc93, kNone, kChorus, Units(1000)},
        {kNone, kNone, kReverb, 0}, {kNone, kNone, kChorus, 0},
    };
    return list;
}

int Find(uint16_t source, uint16_t control, uint16_t destination)
{
    const Connection* d = Defaults();
    for (int i = 0; i < kConnections; ++i)
        if (d[i].source == source && d[i].control == control && d[i].destination == destination)
            return i;
    return -1;
}

struct Wsmp {
    bool present;
    uint16_t unity;
    int16_t fine;
    int32_t attenuation;
    bool hasLoop;
    uint32_t loopType, loopStart, loopLength;
};

struct Articulation {
    uint32_t offset;  // of the first connection block in the collection
    uint32_t count;
};

// A region keeps where its chunks lie, not what they say: a bank of many
// small regions, a drum kit of one a key, must fit the work area.
// Offsets are of chunk data in the collection; 0 stands for none.
struct Region {
    uint32_t rgnh;
    uint32_t wave;  // the wave link; once pooled, the wave's offset in the pool
    uint32_t wsmp, loop;  // the region's own sample record and its first loop
    uint32_t waveWsmp, waveLoop;
    uint32_t fmt;
    uint32_t data;  // its byte count precedes it
    uint32_t art;
    int16_t next;
    uint8_t flags;
};
// With kLinked the wave field is still an index into the pool table; with kPooled it is the offset
// read from that table. A region with neither has no usable wave.
enum : uint8_t { kLinked = 1, kPooled = 2 };
// An instrument takes 20 bytes, so one instrument with 101 regions fills 4060 of the 4096 bytes
// and one more region fails.
static_assert(sizeof(Region) <= 40, "the size a region takes in the work area");

struct Instrument {
    uint32_t bank, number;
    uint32_t art;
    int16_t firstRegion, lastRegion, next;
};

// The work area carved front to back; indexes rather than pointers keep
// the nodes small.
struct Tree {
    uint8_t* area;
    size_t used;
    const uint8_t* data;
    uint32_t size;
    // Chains end in -1 rather than 0, because the first node taken lies at offset 0.
    int16_t firstInstrument = -1, lastInstrument = -1;
    uint32_t pool = 0;
    bool hasPool = false;

    template <typename T>
    T* Node(size_t offset) { return reinterpret_cast<T*>(area + offset); }
    // A new zeroed node, or -1 when the area is full.
    template <typename T>
    int16_t Take()
    {
        // Rounding to four bytes keeps the 32-bit fields of the next node aligned.
        const size_t bytes = (sizeof(T) + 3) & ~size_t(3);
        if (used + bytes > 4096)
            return -1;
        // The area may still hold an earlier collection's nodes. Clearing the node matters because
        // a zero offset is read as a chunk that was not found.
        new (area + used) T{};
        const auto at = int16_t(used);
        used += bytes;
        return at;
    }
};

// The instrument and region whose lists enclose the current chunk, or -1. Walk takes it by value,
// so what a nested list sets up ends with that list and can't reach its siblings.
struct Context {
    int16_t instrument = -1, region = -1;
    bool wave = false;
};

// Places a sample record at `at` (its data, `size` bytes) and its first
// loop when the chunk holds one.
bool PlaceWsmp(const uint8_t* data, uint32_t at, uint32_t size, uint32_t* wsmp, uint32_t* loop)
{
    if (size < 20)
        return false;
    const uint8_t* p = data + at;
    // A record whose loop doesn't fit is kept without the loop. With 36 bytes, a header of 20 and
    // a loop count of 1, the loop lies at `at` + 20.
    const uint32_t header = U32(p);
    *wsmp = at;
    *loop = U32(p + 16) && header <= size && size - header >= 16 ? at + header : 0;
    return true;
}

Wsmp ReadWsmp(const uint8_t* data, uint32_t at, uint32_t loop)
{
    Wsmp w{};
    if (!at)
        return w;
    const uint8_t* p = data + at;
    w.present = true;
    w.unity = U16(p + 4);
    w.fine = int16_t(U16(p + 6));
    w.attenuation = int32_t(U32(p + 8));
    if (loop) {
        w.hasLoop = true;
        w.loopType = U32(data + loop + 4);
        w.loopStart = U32(data + loop + 8);
        w.loopLength = U32(data + loop + 12);
    }
    return w;
}

// The connection blocks of an articulation chunk whose data lies at `at`,
// its sizes checked when it was read.
Articulation ArticulationAt(const uint8_t* data, uint32_t at)
{
    if (!at)
        return {};
    return {at + U32(data + at), U32(data + at + 4)};
}

bool Walk(Tree& t, uint32_t from, uint32_t end, int depth, Context ctx);

// Handles one chunk that Walk has found to lie inside its list. Unknown chunks are passed over
// with true; false ends the whole read, for a malformed chunk or a full work area.
bool Chunk(Tree& t, uint32_t at, uint32_t size, int depth, Context& ctx)
{
    const uint8_t* id = t.data + at;
    const uint8_t* p = id + 8;
    if (Is(id, "LIST")) {
        if (size < 4)
            return false;
        const uint8_t* type = p;
        const uint32_t from = at + 12, end = at + 8 + size;
        // Lists nested in a pool wave are searched for wave chunks only, so none of them can add
        // instruments or regions.
        if (ctx.wave)
            return Walk(t, from, end, depth + 1, ctx);
        if (Is(type, "ins ")) {
            const int16_t n = t.Take<Instrument>();
            if (n < 0)
                return false;
            auto* ins = t.Node<Instrument>(size_t(n));
            ins->firstRegion = ins->lastRegion = ins->next = -1;
            // Nodes are appended at the tail, so conversion follows the collection's order, and
            // that order decides which regions get the limited user slots.
            if (t.lastInstrument >= 0)
                t.Node<Instrument>(size_t(t.lastInstrument))->next = n;
            else
                t.firstInstrument = n;
            t.lastInstrument = n;
            Context inner{n, -1, false};
            return Walk(t, from, end, depth + 1, inner);
        }
        if (Is(type, "rgn ") || Is(type, "rgn2")) {
            if (ctx.instrument < 0)
                return false;
            const int16_t n = t.Take<Region>();
            if (n < 0)
                return false;
            t.Node<Region>(size_t(n))->next = -1;
            auto* ins = t.Node<Instrument>(size_t(ctx.instrument));
            if (ins->lastRegion >= 0)
                t.Node<Region>(size_t(ins->lastRegion))->next = n;
            else
                ins->firstRegion = n;
            ins->lastRegion = n;
            Context inner{ctx.instrument, n, false};
            return Walk(t, from, end, depth + 1, inner);
        }
        // The pool is only noted here. ParseWave later opens the waves that regions link to, and a
        // wave without a link is never looked into.
        if (Is(type, "wvpl")) {
            t.pool = at + 12;
            t.hasPool = true;
            return true;
        }
        return Walk(t, from, end, depth + 1, ctx);
    }
    Region* r = ctx.region >= 0 ? t.Node<Region>(size_t(ctx.region)) : nullptr;
    if (ctx.wave) {
        if (Is(id, "fmt ")) {
            if (size < 16)
                return false;
            r->fmt = at + 8;
        } else if (Is(id, "data")) {
            r->data = at + 8;
        } else if (Is(id, "wsmp")) {
            return PlaceWsmp(t.data, at + 8, size, &r->waveWsmp, &r->waveLoop);
        }
        return true;
    }
    if (Is(id, "insh")) {
        if (size < 12 || ctx.instrument < 0)
            return false;
        auto* ins = t.Node<Instrument>(size_t(ctx.instrument));
        ins->bank = U32(p + 4), ins->number = U32(p + 8);
    } else if (Is(id, "rgnh")) {
        if (size < 4 || !r)
            return false;
        r->rgnh = at + 8;
    } else if (Is(id, "wlnk")) {
        if (size < 12 || !r)
            return false;
        r->wave = U32(p + 8), r->flags |= kLinked;
    } else if (Is(id, "art1") || Is(id, "art2")) {
        if (size < 8)
            return false;
        const uint32_t header = U32(p), count = U32(p + 4);
        // Dividing the room left avoids the overflow that multiplying the count could cause: 32
        // bytes with a header of 8 admit two blocks of 12.
        if (header < 8 || header > size || count > (size - header) / 12)
            return false;
        uint32_t* art = r ? &r->art : ctx.instrument >= 0 ? &t.Node<Instrument>(size_t(ctx.instrument))->art : nullptr;
        // The first articulation chunk of a region or instrument is kept; later ones are checked
        // but not used.
        if (art && !*art)
            *art = at + 8;
    } else if (Is(id, "wsmp")) {
        if (size < 20)
            return false;
        if (r)
            PlaceWsmp(t.data, at + 8, size, &r->wsmp, &r->loop);
    } else if (Is(id, "ptbl")) {
        if (size < 8)
            return false;
        const uint32_t header = U32(p);
        // Only regions already in the tree are resolved, so the instruments have to come before
        // this table. Changing the flag to kPooled keeps a second table from treating the offset
        // as an index.
        for (int16_t i = t.firstInstrument; i >= 0; i = t.Node<Instrument>(size_t(i))->next)
            for (int16_t j = t.Node<Instrument>(size_t(i))->firstRegion; j >= 0; j = t.Node<Region>(size_t(j))->next) {
                Region* rg = t.Node<Region>(size_t(j));
                if (!(rg->flags & kLinked))
                    continue;
                // In 32 bits an index of 0x40000000 times 4 would wrap to 0 and pass the check
                // below.
                const uint64_t entry = uint64_t(header) + uint64_t(rg->wave) * 4;
                if (entry + 4 > size)
                    return false;
                rg->wave = U32(p + entry), rg->flags = uint8_t((rg->flags & ~kLinked) | kPooled);
            }
    }
    return true;
}

bool Walk(Tree& t, uint32_t from, uint32_t end, int depth, Context ctx)
{
    // Walk and Chunk call each other for nested lists, so this bounds the stack that a collection
    // can use.
    if (depth > kMaxDepth)
        return false;
    for (uint32_t at = from; at < end;) {
        if (end - at < 8)
            return false;
        const uint32_t size = U32(t.data + at + 4);
        // An odd-sized chunk is followed by a pad byte: with size 5 the next chunk starts 14 bytes
        // on. The 64-bit sum keeps a huge size from wrapping back into the list.
        const uint64_t next = uint64_t(at) + 8 + size + (size & 1);
        if (next > end)
            return false;
        if (!Chunk(t, at, size, depth, ctx))
            return false;
        at = uint32_t(next);
    }
    return true;
}

// Notes the wave's chunks in the region itself, so regions that share a wave each walk it. A
// region without a pooled wave is no error here: its data offset stays 0 and Convert skips it.
bool ParseWave(Tree& t, int16_t region)
{
    Region* r = t.Node<Region>(size_t(region));
    if (!t.hasPool || !(r->flags & kPooled))
        return true;
    const uint64_t at = uint64_t(t.pool) + r->wave;
    if (at + 12 > t.size)
        return false;
    const uint32_t size = U32(t.data + at + 4);
    if (!Is(t.data + at, "LIST") || !Is(t.data + at + 8, "wave") || size < 4 || at + 8 + size > t.size)
        return false;
    return Walk(t, uint32_t(at + 12), uint32_t(at + 8 + size), 1, Context{-1, region, true});
}

// The code curves: each inverts the table of Rates that the code indexes.
uint8_t Code(double x) { return uint8_t(std::clamp(std::lround(x), 0L, 127L)); }
double Seconds(int32_t timeCents) { return timeCents == kTimeZero ? 0 : std::exp2(timeCents / 65536.0 / 1200); }
double Hertz(int32_t absolutePitch) { return 440 * std::exp2((absolutePitch / 65536.0 - 6900) / 1200); }
// The rate code whose one-pole motion covers a stage in `seconds`.
uint8_t RateCode(double seconds) { return seconds <= 0.0005 ? 127 : Code(127 - 9.5 * std::log2(seconds / 5 / 0.0005)); }
// Inverts Rates::time: 0.032 s gives code 50, which is 8 blocks at 32000 Hz.
uint8_t TimeCode(double seconds) { return seconds < 0.001 ? 0 : Code(10 * std::log2(seconds / 0.001)); }
uint8_t LevelCode(int32_t tenthsPercent) { return Code(tenthsPercent / 65536.0 / 1000 * 127); }
// No change is 64 and an octave down 32. An octave up would be 128 and is held at 127.
uint8_t RatioCode(double cents) { return Code(64 * std::exp2(cents / 1200)); }

struct Scales {
    int32_t v[kConnections];
    // Find's result is used unchecked, so only connections of the default list may be asked for.
    int32_t operator()(uint16_t s, uint16_t c, uint16_t d) const { return v[Find(s, c, d)]; }
};

Scales Articulate(const Tree& t, const Articulation& art)
{
    Scales s{};
    for (int i = 0; i < kConnections; ++i)
        s.v[i] = Defaults()[i].scale;
    // An articulation without blocks, or with more than the default list has, leaves all defaults
    // in force.
    if (art.count < 1 || art.count > kConnections)
        return s;
    for (uint32_t i = 0; i < art.count; ++i) {
        const uint8_t* b = t.data + art.offset + 12 * i;
        // The word at offset 6, the transform, is not read. A block for a connection outside the
        // list is ignored, and of two blocks for the same connection the later one counts.
        const int at = Find(U16(b), U16(b + 2), U16(b + 4));
        if (at >= 0)
            s.v[at] = int32_t(U32(b + 8));
    }
    return s;
}

// Fills the seven codes of one envelope. The filter and pitch envelopes share the EG2 times and
// sustain and differ only in depth.
void EnvelopeCodes(uint8_t* codes, double depthCents, const Scales& s)
{
    const uint8_t peak = RatioCode(depthCents);
    const double sustain = s(kNone, kNone, kEg2Sustain) / 65536.0 / 1000;
    const double attack = Seconds(s(kNone, kNone, kEg2Attack));
    codes[0] = 64;
    codes[1] = peak;
    // RateCode counts a stage as five time constants: an attack of 0.04 s means 0.008 s each,
    // which is code 89.
    codes[2] = RateCode(attack);
    codes[3] = std::max<uint8_t>(1, TimeCode(attack));
    // The sustain lies between unity and the peak: 700 cents give a peak of 96, and half sustain
    // then gives 80.
    codes[4] = Code(64 + (peak - 64) * sustain);
    codes[5] = RateCode(Seconds(s(kNone, kNone, kEg2Decay)));
    codes[6] = RateCode(Seconds(s(kNone, kNone, kEg2Release)));
}

void MakeRecord(uint8_t* rec, const Scales& s, const Wsmp& w, int index, bool oneShot)
{
    std::memset(rec, 0, kRegionBytes);
    // Each converted region is a run of one record, so it covers the keys to 127 and carries the
    // end bit. The real key range goes into the entry that Convert adds.
    rec[region::kUpperKey] = 0x80 | 127;
    rec[region::kSample] = uint8_t(kFirstUserSample + index);
    rec[region::kCentreKey] = 60;
    const double rootCents = w.unity * 100.0 - w.fine - s(kNone, kNone, kPitch) / 65536.0;
    // The root is the nearest key and the rest goes to fine tuning: unity 60 with fine 30 makes
    // 5970 cents, so root 60 and fine 30.
    const long root = std::clamp(std::lround(rootCents / 100), 0L, 127L);
    rec[region::kRootKey] = uint8_t(root);
    rec[region::kFine] = uint8_t(int8_t(std::clamp(std::lround(root * 100 - rootCents), -127L, 127L)));

    const double attack = Seconds(s(kNone, kNone, kEg1Attack));
    rec[region::kAttack] = RateCode(attack);
    rec[region::kDecayRate] = RateCode(Seconds(s(kNone, kNone, kEg1Decay)));
    rec[region::kSustain] = LevelCode(s(kNone, kNone, kEg1Sustain));
    rec[region::kReleaseRate] = RateCode(Seconds(s(kNone, kNone, kEg1Release)));
    // A one-shot sample plays to its end whatever the envelope says.
    if (oneShot && s(kNone, kNone, kEg1Sustain) == 0)
        rec[region::kSustain] = 127;
    EnvelopeCodes(rec + region::kFilterEnvelope, s(kEg2, kNone, kCutoff) / 65536.0, s);
    EnvelopeCodes(rec + region::kPitchEnvelope, s(kEg2, kNone, kPitch) / 65536.0, s);

    // The record has a single LFO. It takes its delay and rate from the vibrato connections, while
    // its pitch depth adds up those of both DLS LFOs. The default 5 Hz becomes rate code 93.
    rec[region::kLfoDelay] = TimeCode(Seconds(s(kNone, kNone, kVibDelay)));
    rec[region::kLfoRate] = Code(14 * std::log2(Hertz(s(kNone, kNone, kVibFrequency)) / 0.05));
    const double vibrato = std::abs(s(kVibrato, kNone, kPitch) / 65536.0) + std::abs(s(kLfo, kNone, kPitch) / 65536.0);
    rec[region::kLfoPitchDepth] = Code(vibrato / 0.845);
    // One step per 10 units, cut off at 15, with the same depth for both half-waves: a scale of 60
    // gives 6 and the byte 0x66.
    const uint8_t tremolo = uint8_t(std::min(15.0, std::abs(s(kLfo, kNone, kAttenuation) / 65536.0) / 10));
    rec[region::kLfoAmpDepths] = uint8_t(tremolo | tremolo << 4);
    const uint8_t wah = uint8_t(std::min(15.0, std::abs(s(kLfo, kNone, kCutoff) / 65536.0) / 100));
    rec[region::kLfoFilterDepths] = uint8_t(wah | wah << 4);

    const int32_t keyPitch = s(kKey, kNone, kPitch);
    // The default scale of 12800, 100 cents a key, gives 0; a non-zero scale below 6400 gives 1,
    // and zero gives 2.
    const int tracking = keyPitch == 0 ? 2 : keyPitch < Units(6400) ? 1 : 0;
    const int32_t cutoff = s(kNone, kNone, kCutoff);
    const int filterType = cutoff == kOff ? 0 : 1;
    const int velocityCurve = s(kVelocity, kNone, kAttenuation) == 0 ? 0 : 3;
    rec[region::kModes] = uint8_t(tracking << 6 | 1 << 4 | filterType << 2 | velocityCurve);
    // Inverts the cutoff table with the same limits of 16 and 112: 640 Hz is four octaves above 40
    // Hz and becomes 64.
    rec[region::kCutoff] = cutoff == kOff ? 112 : Code(std::clamp(16 + 12 * std::log2(Hertz(cutoff) / 40), 16.0, 112.0));
    rec[region::kResonance] = uint8_t(std::clamp(s(kNone, kNone, kQ) / 65536.0 / 15, 0.0, 15.0));
    // Attenuation in centibels.
    rec[region::kGain] = Code(127 * std::pow(10.0, -std::max(0, w.attenuation) / 65536.0 / 200));
}

struct Output {
    int converted = 0;
    bool skipped = false;
    uint32_t position = 0;
};

void Convert(Instance& in, int part, const Tree& t, const Instrument& ins, const Region& r, uint32_t flags, Output& o)
{
    // A region's own sample record replaces the wave's as a whole, so one without a loop makes the
    // sample a one-shot even if the wave has a loop.
    const Wsmp w = r.wsmp ? ReadWsmp(t.data, r.wsmp, r.loop) : ReadWsmp(t.data, r.waveWsmp, r.waveLoop);
    if (o.converted >= kUserSamples || !r.data || !r.fmt || !w.present || !r.rgnh) {
        o.skipped = true;
        return;
    }
    // A region with an articulation of its own keeps it, also one that
    // leaves it at the defaults.
    const Scales s = Articulate(t, ArticulationAt(t.data, r.art ? r.art : ins.art));
    const uint8_t* fmt = t.data + r.fmt;
    const uint16_t formatTag = U16(fmt), channels = U16(fmt + 2);
    const uint32_t rate = U32(fmt + 4), byteRate = U32(fmt + 8);
    // The sample width is derived from the byte rate: mono at 22050 Hz with 44100 bytes a second
    // is 16-bit. Any other ratio gives 0 and the region is skipped below.
    const uint32_t width = byteRate == channels * rate ? 1 : byteRate == 2 * channels * rate ? 2 : 0;
    const uint32_t length = width ? U32(t.data + r.data - 4) / width : 0;
    // The length limit keeps the loop points within the header's 16-bit words, and the three guard
    // bytes are counted in the space check.
    if (formatTag != 1 || channels != 1 || !width || length == 0 || length > kMaxSamples ||
        o.position + length + 3 >= uint32_t(kUserSampleBytes)) {
        o.skipped = true;
        return;
    }
    const bool looped = w.hasLoop && w.loopLength && w.loopStart < length;
    const uint32_t loopStart = looped ? w.loopStart : length;
    // A loop that runs past the sample is cut at its end: start 900 and length 200 in 1000 samples
    // give an end of 1000. The sum is made in 64 bits so that it can't wrap.
    const uint32_t loopEnd = looped ? uint32_t(std::min<uint64_t>(length, uint64_t(w.loopStart) + w.loopLength)) : length;

    const uint8_t* source = t.data + r.data;
    auto sample = [&](uint32_t i) {
        // 8-bit DLS samples are unsigned around 128, so 128 becomes 0. Of a 16-bit sample only the
        // high byte is kept.
        return width == 1 ? int8_t(source[i] - 128) : int8_t(source[2 * i + 1]);
    };
    int8_t* out = in.user.samples + o.position;
    // Pieces of at most 16 bytes, as the transfer of sample data moves them.
    for (uint32_t at = 0; at < length; at += 16)
        for (uint32_t i = at; i < std::min(length, at + 16); ++i)
            out[i] = sample(i);
    // Three guard bytes follow the sample. A loop shorter than that goes round again, so a loop of
    // samples A and B gives A, B, A; a one-shot repeats its last sample.
    for (uint32_t g = 0; g < 3; ++g)
        out[length + g] = looped ? sample(loopStart + g < loopEnd ? loopStart + g : loopStart) : sample(length - 1);

    const int index = o.converted;
    // The start is stored in units of four bytes, which is why positions stay multiples of four.
    // The words go out high byte first, the rate as two of them.
    const uint16_t words[5] = {uint16_t(o.position / 4), uint16_t(loopStart), uint16_t(loopEnd),
                               uint16_t(rate >> 16), uint16_t(rate)};
    uint8_t header[10];
    for (int i = 0; i < 5; ++i)
        header[2 * i] = uint8_t(words[i] >> 8), header[2 * i + 1] = uint8_t(words[i]);
    WriteUserHeaders(in, index * 10, header, 10);
    MakeRecord(in.user.records + index * kRegionBytes, s, w, index, !looped);
    in.user.usable[index] = true;
    // The bank select bytes come from bits 8 to 14 and 0 to 6 of the bank number: 0x7902 gives 121
    // and 2. The flag replaces only the upper one.
    const auto msb = uint8_t(flags & kDlsForceMelodicBank ? 121 : (ins.bank >> 8) & 127);
    const uint16_t keyLow = U16(t.data + r.rgnh), keyHigh = U16(t.data + r.rgnh + 2);
    AddDlsEntry(in, part,
                {msb, uint8_t(ins.bank & 127), uint8_t(ins.number & 127), uint8_t(std::min<uint16_t>(keyLow, 127)),
                 uint8_t(std::min<uint16_t>(keyHigh, 127)), uint8_t(index)});
    ++o.converted;
    // Steps over the sample and its guard bytes, rounded up to four: a length of 1000 at position
    // 0 moves on to 1004.
    o.position = (o.position + length + 6) & ~3u;
}

}  // namespace

int32_t ReadDls(Instance& in, int part, const uint8_t* bytes, int32_t count, uint32_t flags)
{
    // This check comes before ResetMaps, so an unsupported output rate leaves the part's maps as
    // they were. Each later refusal happens after the reset.
    if (in.outputRate != 22050 && in.outputRate != 32000 && in.outputRate != 44100)
        return kRefused;
    ResetMaps(in, part);
    if (!bytes || count < 12 || !Is(bytes, "RIFF"))
        return kRefused;
    const uint32_t size = U32(bytes + 4);
    // The RIFF size leaves out the 8 bytes before it, so it may be at most count - 8. Bytes beyond
    // it are ignored.
    if (size < 4 || uint64_t(size) + 8 > uint64_t(count))
        return kRefused;
    Tree t{in.dlsWork, 0, bytes, size + 8};
    if (!Walk(t, 12, size + 8, 1, Context{}))
        return kRefused;
    // All linked waves are checked before the first region is converted, so a malformed one
    // refuses the collection before any sample is written.
    for (int16_t i = t.firstInstrument; i >= 0; i = t.Node<Instrument>(size_t(i))->next)
        for (int16_t j = t.Node<Instrument>(size_t(i))->firstRegion; j >= 0; j = t.Node<Region>(size_t(j))->next)
            if (!ParseWave(t, j))
                return kRefused;
    Output o;
    for (int16_t i = t.firstInstrument; i >= 0; i = t.Node<Instrument>(size_t(i))->next) {
        const Instrument ins = *t.Node<Instrument>(size_t(i));
        for (int16_t j = ins.firstRegion; j >= 0; j = t.Node<Region>(size_t(j))->next)
            Convert(in, part, t, ins, *t.Node<Region>(size_t(j)), flags, o);
    }
    // A negative result is the number converted when at least one region was skipped. Zero means
    // that nothing was converted, with or without skips.
    return o.skipped ? -o.converted : o.converted;
}

}  // namespace tg
