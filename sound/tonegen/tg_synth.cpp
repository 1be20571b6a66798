// tonegen's channels and voices: note-on, the per-block voice control and
// the rendering of each voice into its bus.
#include "sound/tonegen/tg_synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "sound/tonegenzq/zq_tables.h"

namespace tg {

namespace {

// Render calls a cut layer still gets. Cut's rate makes the first of them ramp the gain down to
// zero, and Render's countdown then switches the layer off after the second.
constexpr int kFadeBlocks = 2;
// On the 32767 scale this is about a thousandth of full level; Render gives a voice back once its
// level falls below it.
constexpr int32_t kFreeLevel = 32;

// Fixed-point product in which 32768 stands for one. Full scale is 32767, so even Mul(32767,
// 32767) gives 32766; the 64-bit intermediate lets either factor exceed 16 bits.
int32_t Mul(int32_t x, int32_t y) { return int32_t(int64_t(x) * y / 32768); }

// A voice's 8-bit sample times its gain, added to the bus: `out` carries the
// sample 256 times over, and a resonant filter may push it far beyond.
int32_t Mix(int32_t bus, int32_t out, int32_t gain)
{
    // For a sample of 100, `out` is 25600 and a gain of 32767 adds 3276700. Clamping makes a loud
    // bus saturate instead of wrapping round.
    const int64_t sum = int64_t(bus) + int64_t(out) * gain / 256;
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// 64 is the centre and Gains adds the difference from it to the pan sum: key 42 is entry 7, 84, a
// shift of +20. Keys outside 35 to 81 stay centred.
int32_t DrumPan(int key)
{
    static constexpr uint8_t kFrom35[] = {64, 64, 64, 64, 54, 64, 34, 84, 46, 84, 58, 84, 70, 82, 84, 94,
                                          44, 44, 44, 74, 54, 84, 44, 29, 44, 99, 99, 39, 39, 44, 84, 84,
                                          29, 29, 29, 24, 99, 99, 94, 94, 84, 99, 99, 44, 44, 24, 24};
    return key >= 35 && key <= 81 ? kFrom35[key - 35] : 64;
}

bool CutsItsOwnKey(int key)
{
    static constexpr uint8_t kKeys[] = {39, 40, 42, 44, 46, 71, 72, 73, 74, 78, 79, 80, 81, 86, 87};
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// The keys a drum key silences besides its own.
struct CutGroup {
    // A group with a single partner leaves the second slot zero, which Cuts has to skip so that it
    // is not taken for key 0.
    uint8_t key, cuts[2];
};
// Entries work one way: striking `key` silences those listed. A mutual pair therefore needs two
// entries, as 29 and 30 have.
constexpr CutGroup kCutGroups[] = {{29, {30}},     {30, {29}}, {42, {44, 46}}, {44, {42, 46}}, {46, {42, 44}},
                                   {71, {72}},     {72, {71}}, {73, {74}},     {74, {73}},     {78, {79}},
                                   {79, {78}},     {80, {81}}, {81, {80}},     {86, {87}},     {87, {85}}};

bool Cuts(int key, int other)
{
    // A repeated drum key overlaps its earlier strokes unless it is in the list of keys that cut
    // themselves.
    if (key == other)
        return CutsItsOwnKey(key);
    for (const CutGroup& g : kCutGroups)
        if (g.key == key)
            return other != 0 && (g.cuts[0] == other || g.cuts[1] == other);
    return false;
}

// Starts the release but keeps the voice taken: flags stay non-zero until Render finds the level
// low enough or the sample over. Zeroing the timers matters, because a running one would make
// Advance replace the release target with the envelope's next segment.
void Release(Voice& v)
{
    v.flags = uint8_t((v.flags | kReleased) & ~(kHeld | kReleasedWhileHeld));
    Layer& l = v.layers[v.current];
    l.amp.target = 0, l.amp.rate = l.releaseRate, l.amp.timer = 0;
    l.filter.target = l.filterRelease[0], l.filter.rate = l.filterRelease[1], l.filter.timer = 0;
    l.pitch.target = l.pitchRelease[0], l.pitch.rate = l.pitchRelease[1], l.pitch.timer = 0;
}

// A cut voice frees its number at once; its layer fades out over the next
// blocks so that the cut does not click.
void Cut(Voice& v)
{
    v.flags = 0;
    Layer& l = v.layers[v.current];
    // A layer already fading keeps its countdown, so a second cut cannot prolong the tail.
    if (l.on && !l.fade) {
        // Rate 32768 closes the whole distance in one Advance, and RenderLayer spreads that drop
        // over the 128 frames of the block.
        l.amp.target = 0, l.amp.rate = 32768, l.amp.timer = 0;
        l.fade = kFadeBlocks;
    }
}

// Freed voices keep their old part and channel, so the flags test is what keeps them out of later
// channel updates.
bool OnChannel(const Voice& v, int part, int channel) { return v.flags && v.part == part && v.channel == channel; }

// The result is in 65536ths of a semitone. With the default bend range of 256, a bend of 8192
// gives 8192 * 256 / 16 = 131072, two semitones; a fine value of 8192 gives one. Drum channels
// follow bend and fine tuning but not the coarse transpositions.
int32_t ChannelPitch(const Part& p, const Channel& c, bool drum)
{
    int32_t pitch = c.bend * c.bendRange / 16 + (c.fine + p.masterFine) * 8;
    if (!drum)
        pitch += (p.masterCoarse + c.coarse) * 65536;
    return pitch;
}

// Reads the voice's part, channel, key, velocity and region, so all of these must be set first.
// The result is a target: RenderLayer glides to it over the next block, which keeps volume and pan
// changes free of steps.
void Gains(const Instance& in, const Voice& v, int32_t* left, int32_t* right)
{
    const Part& p = in.parts[v.part];
    const Channel& c = in.channels[v.part * kChannels + v.channel];
    int32_t g = zq::V(v.velocity);
    for (int32_t x : {int32_t(in.volume1), int32_t(in.volume2), int32_t(p.partVolume), int32_t(p.masterVolume),
                      int32_t(c.volume), int32_t(c.expression)})
        g = Mul(g, zq::V(x));
    int32_t s = 0;
    // A bus in mode 1 takes no pan, so the sum stays at centre.
    if (in.busModes[c.bus] != 1) {
        s = p.balance + c.pan + p.masterPan + p.panOffset + in.globalPan;
        if (v.drum && v.key >= 35 && v.key <= 81)
            s += DrumPan(v.key) - 64;
        s = std::clamp(s, -64, 63);
    }
    // The region's own velocity response comes on top of the velocity already in `g`. At velocity
    // 32, mode 1 gives 32 * 258 = 8256, about a quarter, while mode 2 gives about half; mode 0
    // leaves full scale.
    int32_t curve = 32767;
    switch (v.region[region::kModes] & 3) {
    case 1: curve = v.velocity * 258; break;
    case 2: curve = int32_t(std::sqrt(v.velocity / 127.0) * 32767); break;
    case 3: curve = zq::V(v.velocity); break;
    default: break;
    }
    // A region gain of 127 becomes 32766, practically unity.
    curve = Mul(curve, v.region[region::kGain] * 258);
    *left = Mul(Mul(g, zq::P(-s)), curve);
    *right = Mul(Mul(g, zq::P(s)), curve);
}

// Steps have 12 fraction bits, so 4096 advances one sample per output frame; a 16000 Hz sample at
// 32000 Hz output starts from half of that before pitch is applied. The cap, 1 << 28, keeps the
// conversion from double within range and matches the clamp in RenderLayer.
void SetStep(const Instance& in, Voice& v, Layer& l)
{
    const Channel& c = in.channels[v.part * kChannels + v.channel];
    const double step = l.rateFactor * PitchRatio(l.notePitch + ChannelPitch(in.parts[v.part], c, v.drum)) * 4096;
    l.baseStep = uint32_t(std::min(step, 16.0 * 4096 * 4096));
}

// The codes are start level, first target, its rate and time, then second target and rate. Masking
// keeps each table index below 128. A time of zero blocks means the second segment is never
// entered, since Advance counts down only from a positive timer.
void StartEnvelope(Envelope& e, const uint8_t* codes, const Rates& r)
{
    e.value = EnvelopeLevel(codes[0]);
    e.target = EnvelopeLevel(codes[1]);
    e.rate = r.rate[codes[2] & 127];
    e.timer = r.time[codes[3] & 127];
    e.next = EnvelopeLevel(codes[4]);
    e.nextRate = r.rate[codes[5] & 127];
}

struct Sample {
    const int8_t* data;
    uint32_t loopStart, loopEnd, rate;
};

// The result points into the bank or the user memory and copies no sample data. It returns false
// for an unassigned number, and SetUpLayer then leaves the layer off.
bool FindSample(const Instance& in, uint8_t number, Sample* out)
{
    if (number < kFirstUserSample) {
        const Bank& b = BuiltInBank(in.bank);
        if (number >= b.samples.size())
            return false;
        const SampleHeader& h = b.samples[number];
        *out = {b.data.data() + h.start, h.loopStart, h.loopEnd, h.rate};
        return true;
    }
    if (number >= kFirstUserSample + kUserSamples)
        return false;
    // Each header is five little-endian 16-bit words: start in units of four bytes, loop start,
    // loop end, then the rate with its high word first.
    const uint8_t* h = in.user.headers + (number - kFirstUserSample) * 10;
    auto word = [h](int i) { return uint32_t(h[2 * i] | h[2 * i + 1] << 8); };
    const uint32_t start = word(0) * 4;
    // Has to come before `room` is worked out, as that unsigned subtraction would wrap for a start
    // near or past the end.
    if (start >= uint32_t(kUserSampleBytes) - 4)
        return false;
    // Interpolation reads one sample past the loop end.
    const uint32_t room = uint32_t(kUserSampleBytes) - start - 2;
    *out = {in.user.samples + start, std::min(word(1), room), std::min(word(2), room), word(3) << 16 | word(4)};
    // A loop start beyond the end would wrap the unsigned loop length in SetUpLayer.
    return out->loopStart <= out->loopEnd && out->rate != 0;
}

// The caller must already have set the voice's part, channel, drum flag and bus, which SetStep and
// Gains look up. Success is reported through `l.on`, set last; an early return leaves it false.
void SetUpLayer(Instance& in, Voice& v, Layer& l, const uint8_t* rec, int key, int velocity)
{
    const Rates& r = *in.rates;
    // Clearing also zeroes the play position, the filter state and the shown gains, so the first
    // block rises from silence.
    std::memset(&l, 0, sizeof l);
    Sample s{};
    if (!FindSample(in, rec[region::kSample], &s))
        return;
    v.region = rec;
    uint32_t loopLength = s.loopEnd - s.loopStart;
    // Very short loops are treated specially. Length 0 marks a sample that plays once; lengths 1
    // and 2, and a short loop in an all-zero sample, are cut to 1, which keeps only the last
    // sample before the loop end. Audible loops of 3 to 6 samples stay as they are.
    if (loopLength < 7) {
        bool silent = true;
        for (uint32_t i = 0; i < s.loopEnd && silent; ++i)
            silent = s.data[i] == 0;
        if (loopLength <= 2 || s.loopStart == s.loopEnd || silent)
            loopLength = loopLength < 1 ? 0 : 1;
    }
    l.data = s.data;
    l.loopEnd = s.loopEnd << 12;
    // Measured back from the end, so a shortened loop still finishes at the same place. With 12
    // fraction bits, 20 bits remain for the sample index.
    l.loopStart = (s.loopEnd - loopLength) << 12;
    const int root = rec[region::kRootKey] & 127;
    int64_t semitones = int64_t(key - root) * 65536;
    // The top two bits choose how pitch follows the key. With root 60 and key 72, the default
    // gives 12 semitones, mode 1 a quarter of that, 3, and mode 2 ignores the key and gives 64 -
    // 60 = 4.
    switch (rec[region::kModes] >> 6) {
    case 1: semitones /= 4; break;
    case 2: semitones = int64_t(64 - root) * 65536; break;
    default: break;
    }
    // The fine value is signed hundredths of a semitone: -50 adds -32768.
    l.notePitch = semitones + int8_t(rec[region::kFine]) * 65536 / 100;
    l.rateFactor = double(s.rate) / r.outputRate;
    SetStep(in, v, l);
    l.step = l.baseStep;

    l.filterType = (rec[region::kModes] >> 2) & 3;
    const int shift = (rec[region::kModes] >> 4) & 3;
    // The shift sets how strongly the cutoff follows the key. Cutoff 60, centre key 60, key 84 and
    // shift 2 give 60 + 24 / 4 = 66. The index limits, 16 and 112, are also stored as frequencies
    // because RenderLayer clamps again after modulation.
    const int index = std::clamp(rec[region::kCutoff] + (key - rec[region::kCentreKey]) / (1 << shift), 16, 112);
    l.cutoff = r.cutoff[index];
    l.cutoffMin = r.cutoff[16], l.cutoffMax = r.cutoff[112];
    l.damping = r.resonance[rec[region::kResonance] & 15];

    const uint8_t attack = rec[region::kAttack] & 127;
    // The attack closes a fixed fraction of the remaining distance each block, so it lasts about
    // five time constants: rate 4096 gives 40 blocks and ends within one per cent of the top. The
    // minimum of 1 is needed because a zero timer would never move on to sustain, and the rate
    // must not be zero, as it divides here.
    l.amp = {0, 32767, r.rate[attack], std::max(1, int32_t(5 * 32768 / r.rate[attack])),
             AmplitudeLevel(rec[region::kSustain]), r.rate[rec[region::kDecayRate] & 127]};
    l.releaseRate = r.rate[rec[region::kReleaseRate] & 127];
    StartEnvelope(l.filter, rec + region::kFilterEnvelope, r);
    StartEnvelope(l.pitch, rec + region::kPitchEnvelope, r);
    // On release the filter and pitch envelopes return to their starting levels, at the rate in
    // the seventh code.
    l.filterRelease[0] = EnvelopeLevel(rec[region::kFilterEnvelope]);
    l.filterRelease[1] = r.rate[rec[region::kFilterEnvelope + 6] & 127];
    l.pitchRelease[0] = EnvelopeLevel(rec[region::kPitchEnvelope]);
    l.pitchRelease[1] = r.rate[rec[region::kPitchEnvelope + 6] & 127];

    // A quarter turn is the zero crossing of RenderLayer's triangle, so the modulation starts from
    // nothing and stays there while the delay holds the phase still.
    l.lfoPhase = 0x40000000u;
    l.lfoRate = r.lfoStep[rec[region::kLfoRate] & 127];
    l.lfoDelay = r.time[rec[region::kLfoDelay] & 127];
    l.lfoPitchBase = rec[region::kLfoPitchDepth] & 127;
    const uint8_t amp = rec[region::kLfoAmpDepths], filter = rec[region::kLfoFilterDepths];
    // The low four bits are the depth for the upper half of the wave and the high four bits for
    // the lower half. Against a unity of 8192, the largest amplitude depth is 15 * 256 = 3840,
    // about 47 per cent.
    l.lfoAmp[0] = (amp & 15) * 256, l.lfoAmp[1] = (amp >> 4) * 256;
    l.lfoFilter[0] = (filter & 15) * 512, l.lfoFilter[1] = (filter >> 4) * 512;
    v.velocity = uint8_t(velocity);
    // Needs the velocity stored just above and the region set earlier.
    Gains(in, v, &l.gainLeft, &l.gainRight);
    l.on = true;
}

void SetLfoPitch(const Channel& c, Layer& l)
{
    // The sum of the region's depth, modulation and pressure is capped before scaling; the peak of
    // 508 / 8192 bends the pitch by about a semitone.
    l.lfoPitch = std::min(127, l.lfoPitchBase + c.modulation + c.pressure) * 4;
}

// Takes the first free voice, or else cuts the quietest. Channels 0 and 9 count as 8192 louder, so
// they are robbed later. The search starts at 40960, one above the highest possible 32767 + 8192,
// so a full table still yields a voice; on a tie the lower number goes.
int TakeVoice(Instance& in)
{
    for (int i = 0; i < kVoices; ++i)
        if (!in.voices[i].flags)
            return i;
    int best = -1;
    int32_t lowest = 40960;
    for (int i = 0; i < kVoices; ++i) {
        const Voice& v = in.voices[i];
        const int32_t level = v.level + (v.channel == 0 || v.channel == 9 ? 8192 : 0);
        if (level < lowest)
            lowest = level, best = i;
    }
    if (best >= 0)
        Cut(in.voices[best]);
    return best;
}

const uint8_t* UserRecord(const Instance& in, int index)
{
    return index >= 0 && index < 16 && in.user.usable[index] ? in.user.records + index * kRegionBytes : nullptr;
}

// The first region of the run at `first` whose upper key is at or above
// the key.
const uint8_t* InRun(const Bank& b, uint16_t first, int key)
{
    // Bit 7 of the upper key marks the last region of a run. It is looked at after the key test,
    // so the last region can still match; the size check stops a run that has no mark.
    for (size_t at = size_t(first) * kRegionBytes; at + kRegionBytes <= b.regions.size(); at += kRegionBytes) {
        const uint8_t* rec = &b.regions[at];
        if ((rec[region::kUpperKey] & 127) >= key)
            return rec;
        if (rec[region::kUpperKey] & 0x80)
            break;
    }
    return nullptr;
}

// An instrument can have two layers, each its own run of regions, so one note may fill both places
// in `found` and sound two voices.
int BuiltInRegions(const Instance& in, int instrument, int key, const uint8_t* found[2])
{
    if (instrument >= kFirstUserInstrument || instrument == kNoInstrument)
        return 0;
    const Bank& b = BuiltInBank(in.bank);
    const uint16_t* entry = b.instruments[instrument];
    const int lowest = entry[0] & 0xFF;
    // These instruments were already chosen by key in InstrumentNumber, so the lookup uses their
    // lowest key. The real key still reaches SetUpLayer through NoteOn and sets the pitch.
    if (instrument >= 128 && instrument <= 221)
        key = lowest;
    if (key < lowest)
        return 0;
    int n = 0;
    for (int layer = 1; layer <= 2; ++layer)
        if (entry[layer] != kNoLayer)
            if (const uint8_t* rec = InRun(b, entry[layer], key))
                found[n++] = rec;
    return n;
}

// Tries the part's downloaded entries, then the part's instrument map, then the general banks, 120
// for drums and 121 for melodic channels. A downloaded entry without a usable record does not end
// the search.
int FindRegions(Instance& in, int part, int msb, int lsb, int program, int key, bool drum, const uint8_t* found[2])
{
    for (int i = 0; i < in.user.dlsCount[part]; ++i) {
        const DlsEntry& e = in.user.dls[part][i];
        if (e.bankMsb == msb && e.bankLsb == lsb && e.program == program && key >= e.keyLow && key <= e.keyHigh)
            if ((found[0] = UserRecord(in, e.record)))
                return 1;
    }
    const int instrument = in.parts[part].map[InstrumentNumber(msb, program, key)];
    // An instrument mapped to a user record does not fall back: if the record is unusable, the
    // note stays silent.
    if (instrument >= kFirstUserInstrument && instrument < kFirstUserInstrument + 16)
        return (found[0] = UserRecord(in, instrument - kFirstUserInstrument)) ? 1 : 0;
    if (int n = BuiltInRegions(in, instrument, key, found))
        return n;
    return BuiltInRegions(in, InstrumentNumber(drum ? 120 : 121, program, key), key, found);
}

// The pending map replaces the active one in a single copy, at a program change or just before a
// note is looked up, so no lookup sees it half changed.
void TakePending(Part& p)
{
    if (p.pendingSet)
        std::memcpy(p.map, p.pending, sizeof p.map), p.pendingSet = false;
}

}  // namespace

// One table serves the whole process, indexed by channel alone, so parts and instances share it
// and creating an instance resets it for all.
DrumKit* DrumKitMap()
{
    static DrumKit map[kChannels];
    return map;
}

void ResetDrumKitMap()
{
    for (int c = 0; c < kChannels; ++c)
        DrumKitMap()[c] = {uint8_t(c == 9 ? 120 : 121), 0, 0, 35};
}

// Gives each bank its own number range: 121 has 0 to 127, 120 has 128 to 174, 20 has 175 to 206,
// and 125 has 222 to 227. Program 25 of bank 120 replaces some keys with 207 to 221: key 36
// becomes 208 and key 40 becomes 211, while key 37 keeps the ordinary 130.
int32_t InstrumentNumber(int msb, int program, int key)
{
    switch (msb) {
    case 121: return program & 127;
    case 120:
        if (program == 25 && (key == 35 || key == 36))
            return key + 172;
        if (program == 25 && key >= 38 && key <= 50)
            return key + 171;
        return key >= 35 && key <= 81 ? key + 93 : kNoInstrument;
    case 20: return key >= 35 && key <= 66 ? key + 140 : kNoInstrument;
    case 125: return program <= 5 ? program + 222 : kNoInstrument;
    case 17: return program <= 15 ? program + kFirstUserInstrument : kNoInstrument;
    default: return kNoInstrument;
    }
}

void SetChannelDefaults(Channel& c, int channel)
{
    // The bus assignment survives a reset; everything else in the channel starts afresh.
    const uint8_t bus = c.bus;
    c = Channel{};
    c.bendRange = 256;
    // The bank stays zero, which InstrumentNumber does not know, so this flag decides whether
    // FindRegions falls back to bank 120 or 121.
    c.drum = channel == 9;
    c.volume = 100;
    c.expression = 127;
    c.bus = bus;
}

Channel& ChannelOf(Instance& in, int part, int channel) { return in.channels[part * kChannels + channel]; }

// Returns null when memory runs out. Both instrument maps start as the identity, so each number
// plays itself until one is remapped.
Instance* CreateInstance()
{
    auto* in = new (std::nothrow) Instance{};
    if (!in)
        return nullptr;
    for (int p = 0; p < kParts; ++p) {
        Part& part = in->parts[p];
        part.partVolume = part.masterVolume = 127;
        for (int i = 0; i < 256; ++i)
            part.map[i] = part.pending[i] = uint8_t(i);
        for (int c = 0; c < kChannels; ++c)
            SetChannelDefaults(ChannelOf(*in, p, c), c);
    }
    in->outputRate = 32000;
    in->rates = &RatesFor(32000);
    in->volume1 = 64;
    in->volume2 = 127;
    std::fill(std::begin(in->busModes), std::end(in->busModes), uint8_t(2));
    ResetDrumKitMap();
    return in;
}

void CutPart(Instance& in, int part)
{
    for (Voice& v : in.voices)
        if (v.flags && v.part == part)
            Cut(v);
}

// The part volume, balance, key shift and instrument map are kept.
void ResetPart(Instance& in, int part)
{
    Part& p = in.parts[part];
    p.masterVolume = 127;
    p.masterPan = 0, p.masterFine = 0, p.masterCoarse = 0;
    CutPart(in, part);
    for (int c = 0; c < kChannels; ++c)
        SetChannelDefaults(ChannelOf(in, part, c), c);
}

void Program(Instance& in, int part, int channel, int msb, int lsb, int program)
{
    Channel& c = ChannelOf(in, part, channel);
    c.bankMsb = uint8_t(msb), c.bankLsb = uint8_t(lsb), c.program = uint8_t(program);
    // Bank 120 makes any channel a drum channel and the four listed banks make it melodic; with
    // other banks channel 9 alone is drums. Sounding voices keep the flag copied at their note-on.
    c.drum = msb == 120 ? 1 : (msb == 17 || msb == 20 || msb == 121 || msb == 125) ? 0 : channel == 9;
    TakePending(in.parts[part]);
}

namespace {

// What a note of the channel plays: the drum-kit map's entry for the notes
// it takes, and for melodic channels the key moved by the part's key shift.
struct NoteTarget {
    int msb, lsb, program, key;
};

// NoteOn and NoteOff both resolve keys here, so under the same settings they arrive at the same
// one.
NoteTarget TargetOf(Instance& in, int part, int channel, int key)
{
    const Channel& c = ChannelOf(in, part, channel);
    NoteTarget t{c.bankMsb, c.bankLsb, c.program, key};
    // The kit entry replaces the key as well, so such notes on a channel all sound the entry's
    // key.
    if (t.msb == 17 || InUserTones(in, t.msb, t.program, key)) {
        const DrumKit& kit = DrumKitMap()[channel];
        t = {kit.bank, kit.lsb, kit.program, kit.key};
    }
    if (!c.drum)
        t.key = std::clamp(t.key + in.parts[part].keyShift, 0, 127);
    return t;
}

}  // namespace

void NoteOn(Instance& in, int part, int channel, int key, int velocity)
{
    if (velocity == 0) {
        NoteOff(in, part, channel, key);
        return;
    }
    Part& p = in.parts[part];
    const Channel& c = ChannelOf(in, part, channel);
    TakePending(p);
    const NoteTarget t = TargetOf(in, part, channel, key);
    const int msb = t.msb, lsb = t.lsb, program = t.program;
    key = t.key;
    const bool drum = c.drum;
    // Runs before any voice is taken, so the numbers it frees can be reused and the new note does
    // not cut itself.
    if (drum)
        for (Voice& v : in.voices)
            if (v.flags && v.drum && v.part == part && Cuts(key, v.key))
                Cut(v);
    const uint8_t* regions[2] = {};
    const int found = FindRegions(in, part, msb, lsb, program, key, drum, regions);
    for (int i = 0; i < found; ++i) {
        const int number = TakeVoice(in);
        if (number < 0)
            return;
        Voice& v = in.voices[number];
        Layer& current = v.layers[v.current];
        // A voice just cut may still be fading here; the new note goes into the other layer so
        // that the tail can finish.
        if (current.on && current.fade)
            v.current ^= 1;
        v.part = uint8_t(part), v.channel = uint8_t(channel), v.key = uint8_t(key);
        v.drum = drum;
        v.bus = c.bus, v.busMode = in.busModes[c.bus];
        Layer& l = v.layers[v.current];
        SetUpLayer(in, v, l, regions[i], key, velocity);
        // The flags are still zero, so the voice stays free for the next region.
        if (!l.on)
            continue;
        SetLfoPitch(c, l);
        v.flags = uint8_t(kSounding | kAttack | (c.hold ? kHeld : 0));
        // Until the first block is rendered, full level protects the new voice from being picked
        // as the quietest.
        v.level = 32767;
    }
}

namespace {

// Releases the channel's voices on `key` (any key when -1); a voice held
// by the pedal only notes that it was released.
void ReleaseKeys(Instance& in, int part, int channel, int key)
{
    for (Voice& v : in.voices) {
        // Voices already released are skipped, as their release is under way.
        if (!OnChannel(v, part, channel) || (key >= 0 && v.key != key) || (v.flags & kReleased))
            continue;
        if (v.flags & kHeld)
            v.flags |= kReleasedWhileHeld;
        else
            Release(v);
    }
}

}  // namespace

// The note ends on the key its note-on sounded.
void NoteOff(Instance& in, int part, int channel, int key)
{
    ReleaseKeys(in, part, channel, TargetOf(in, part, channel, key).key);
}

// Obeys the hold pedal, unlike SoundOff, which cuts held voices too.
void NotesOff(Instance& in, int part, int channel) { ReleaseKeys(in, part, channel, -1); }

void SoundOff(Instance& in, int part, int channel)
{
    for (Voice& v : in.voices)
        if (OnChannel(v, part, channel))
            Cut(v);
}

void SetHold(Instance& in, int part, int channel, int value)
{
    Channel& c = ChannelOf(in, part, channel);
    c.hold = value >= 64 ? 127 : 0;
    for (Voice& v : in.voices) {
        // Pressing the pedal does not catch a voice whose release has begun.
        if (!OnChannel(v, part, channel) || (v.flags & kReleased))
            continue;
        // Lifting the pedal releases the voices whose keys went up meanwhile; those with keys
        // still down merely lose the held mark and wait for their note-off.
        if (c.hold)
            v.flags |= kHeld;
        else if (v.flags & kReleasedWhileHeld)
            Release(v);
        else
            v.flags &= uint8_t(~kHeld);
    }
}

void ResetControllers(Instance& in, int part, int channel)
{
    Channel& c = ChannelOf(in, part, channel);
    c.bend = 0, c.modulation = 0, c.expression = 127, c.pressure = 0;
    // The pedal goes up first, so voices it alone was holding start their release. Volume, pan and
    // program are untouched.
    SetHold(in, part, channel, 0);
    UpdatePitch(in, part, channel);
    UpdateGains(in, part, channel);
    UpdateModulation(in, part, channel);
}

void UpdateGains(Instance& in, int part, int channel)
{
    for (Voice& v : in.voices)
        if (OnChannel(v, part, channel))
            Gains(in, v, &v.layers[v.current].gainLeft, &v.layers[v.current].gainRight);
}

void UpdateAllGains(Instance& in)
{
    for (Voice& v : in.voices)
        if (v.flags)
            Gains(in, v, &v.layers[v.current].gainLeft, &v.layers[v.current].gainRight);
}

// Recomputes the base step from the pitch stored at note-on; the play position is kept, so the
// sample continues smoothly.
void UpdatePitch(Instance& in, int part, int channel)
{
    for (Voice& v : in.voices)
        if (OnChannel(v, part, channel))
            SetStep(in, v, v.layers[v.current]);
}

void UpdateModulation(Instance& in, int part, int channel)
{
    const Channel& c = ChannelOf(in, part, channel);
    for (Voice& v : in.voices)
        if (OnChannel(v, part, channel))
            SetLfoPitch(c, v.layers[v.current]);
}

// Sounding voices keep the rate factor and envelope rates copied at their note-on; the new tables
// serve later notes.
void SetOutputRate(Instance& in, int32_t rate)
{
    in.outputRate = rate;
    in.rates = &RatesFor(rate);
}

namespace {

// Moves a fraction rate / 32768 of the way to the target: from 0 towards 32767 at rate 16384 it
// reaches 16383, then 24575. The move comes before the countdown, so a timer of n gives n steps
// before the next segment takes over.
void Advance(Envelope& e)
{
    e.value += int32_t(int64_t(e.target - e.value) * e.rate / 32768);
    if (e.timer > 0 && --e.timer == 0)
        e.target = e.next, e.rate = e.nextRate;
}

// Both the deviation and the envelope use 8192 as unity: base 4000 with deviation 2048 and
// envelope 4096 gives 5000, then 2500.
int32_t Scale(int32_t base, int32_t deviation, int32_t envelope)
{
    return int32_t(int64_t(base) * (8192 + deviation) / 8192 * envelope / 8192);
}

// One block of one layer: voice control, then 128 frames into the bus.
// Returns false when the sample ran out.
bool RenderLayer(Layer& l, uint8_t busMode, int32_t* bus)
{
    if (l.lfoDelay > 0)
        --l.lfoDelay;
    else
        l.lfoPhase += l.lfoRate;
    // Folding the top 16 bits of the phase turns the ramp into a triangle, and subtracting 16384
    // centres it on zero. Its sign then picks the upper or lower depth.
    int32_t folded = int32_t(l.lfoPhase >> 16);
    if (folded > 32767)
        folded = 65535 - folded;
    const int32_t t = folded - 16384;
    const int32_t pitchDev = t * l.lfoPitch / 16384;
    const int32_t filterDev = t * l.lfoFilter[t < 0] / 16384;
    const int32_t ampDev = t * l.lfoAmp[t < 0] / 16384;

    Advance(l.amp);
    Advance(l.filter);
    Advance(l.pitch);

    l.step = uint32_t(std::clamp<int64_t>(int64_t(l.baseStep) * (8192 + pitchDev) / 8192 * l.pitch.value / 8192, 0,
                                          int64_t(1) << 28));
    const int32_t cutoff = std::clamp(Scale(l.cutoff, filterDev, l.filter.value), l.cutoffMin, l.cutoffMax);
    // The modulation can lift the amplitude above full scale, so it is capped before it meets the
    // gains.
    const int32_t amp = std::min(32767, l.amp.value * (8192 + ampDev) / 8192);
    const int32_t left = Mul(l.gainLeft, amp), right = Mul(l.gainRight, amp);

    const uint32_t loopLength = l.loopEnd - l.loopStart;
    for (int f = 0; f < 128; ++f) {
        const uint32_t at = l.position >> 12, frac = l.position & 4095;
        const int32_t a = l.data[at] * 256, b = l.data[at + 1] * 256;
        const int32_t in = a + (b - a) * int32_t(frac) / 4096;
        int32_t out = in;
        if (l.filterType) {
            // Near the top cutoff the filter rings up to its state limits,
            // where the high-pass term outgrows 32-bit products.
            const int64_t low = l.low + int64_t(cutoff) * l.band / 16384;
            const int32_t high = int32_t(in - int64_t(l.damping) * l.band / 16384 - low);
            const int64_t band = l.band + int64_t(cutoff) * high / 16384;
            // The limits are 32 times a full-scale sample, which leaves room for resonance while
            // keeping the state bounded.
            l.low = int32_t(std::clamp<int64_t>(low, -1 << 20, 1 << 20));
            l.band = int32_t(std::clamp<int64_t>(band, -1 << 20, 1 << 20));
            out = l.filterType == 1 ? l.low : l.filterType == 2 ? high : l.band;
        }
        // Starts from the gain the last block ended on, so block-rate control changes do not
        // click.
        const int32_t gl = l.shownLeft + (left - l.shownLeft) * f / 128;
        const int32_t gr = l.shownRight + (right - l.shownRight) * f / 128;
        // Modes of 2 and above write interleaved left and right and need 256 values per block;
        // lower modes write 128 and use the left gain alone.
        if (busMode >= 2) {
            bus[2 * f] = Mix(bus[2 * f], out, gl);
            bus[2 * f + 1] = Mix(bus[2 * f + 1], out, gr);
        } else {
            bus[f] = Mix(bus[f], out, gl);
        }
        l.position += l.step;
        if (l.position >= l.loopEnd) {
            // Reached only at the loop end, so even a sample without a loop plays through once. A
            // step longer than the loop also ends the layer.
            if (loopLength < l.step || loopLength == 0)
                return false;
            while (l.position >= l.loopEnd)
                l.position -= loopLength;
        }
    }
    l.shownLeft = left, l.shownRight = right;
    return true;
}

}  // namespace

// Adds to the buffers, indexed by bus, without clearing them first. Both layers of each voice are
// rendered, even when the voice is free, because a cut note's tail lives on there.
void Render(Instance& in, int32_t* const* buffers)
{
    for (Voice& v : in.voices) {
        bool ended = false;
        for (int i = 0; i < 2; ++i) {
            Layer& l = v.layers[i];
            if (!l.on)
                continue;
            // A fading tail that runs out must not end the new note in the other layer.
            if (!RenderLayer(l, v.busMode, buffers[v.bus]))
                l.on = false, ended = i == v.current;
            if (l.fade && --l.fade == 0)
                l.on = false;
        }
        if (!v.flags)
            continue;
        v.flags |= kRendered;
        const Layer& l = v.layers[v.current];
        // The attack is over once the target has moved off full scale, either to sustain or
        // through a release.
        if ((v.flags & kAttack) && l.amp.target != 32767)
            v.flags &= uint8_t(~kAttack);
        // During the attack the envelope is still near zero, so full level is reported to keep the
        // voice from being freed or robbed.
        v.level = (v.flags & kAttack) || l.fade ? 32767 : l.amp.value;
        if (ended || !l.on || v.level < kFreeLevel) {
            v.flags = 0;
            v.layers[v.current].on = false;
        }
    }
}

}  // namespace tg
