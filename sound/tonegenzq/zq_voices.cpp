/*
 * Turns notes into sound, mixing 8-bit wave cycles and noise into 32-bit bus buffers, 128 frames
 * per call. One Module, shared by the engines, holds the built-in bank, the user waves and tones
 * and the block phase; each Pool keeps its voices either in the free list or in the list of one
 * part. A note passes through Allocate, which picks a voice, and Start, which copies a Region into
 * it; Render then runs it until its amplitude envelope ends. Message edits the user waves and
 * tones. Voices point straight into wave buffers, so a buffer is detached from them before it is
 * deleted.
 */
#include "sound/tonegenzq/zq_voices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "sound/tonegenzq/zq_tables.h"

namespace zq {

namespace {

// One wave cycle per waveform of the built-in bank; at base step 1024 a
// 64-sample cycle sounds 500 Hz at its root.
constexpr int kCycle = 64;
constexpr int32_t kRootKey = 71;
constexpr int32_t kBaseStep = 1011;  // 500 Hz → key 71's 493.9 Hz

// Holds a sound's settings in the compact units of the bank and the tone messages. Start and
// RetuneVoices scale them for a voice: attacks, base cutoff and key-track slope by 16, sustains by
// 1024. A new setting that sounding voices should follow has to be copied in both places.
struct Region {
    uint8_t upperKey;
    const int8_t* waveA;
    const int8_t* waveB;
    uint32_t size;
    int32_t keyOffset, baseStep, stepOffset2;
    int32_t level1, level2;
    Source2 source2;
    int32_t ampAttack, ampDecay, ampRelease, ampSustain;
    uint8_t filterMode;
    int32_t filterAttack, filterDecay, filterRelease, filterSustain, filterDepth;
    int32_t resonance, baseCutoff, keyTrackCentre, keyTrackSlope;
    uint8_t lfoWave;
    int32_t lfoRate, vibrato, tremolo, lfoDelay;
    int32_t fixedKey;
    int32_t toneLevel;
};

struct Bank {
    int8_t waves[4][kCycle];
    Region melodic[128];
    Region drums[128];
};

// State 0 is empty, 1 takes data, 2 is closed to further data and 255 is discarded. Sequence 255
// means that no data block has been stored since the slot was opened. Position counts the samples
// written so far and never passes size.
struct UserWaveSlot {
    uint8_t state;
    uint8_t sequence;
    uint32_t position, size, loopStart, loopEnd;
    int8_t* buffer;
};

struct UserTone {
    Region region;
    int32_t wave;           // user wave number, -1 for none
    const Region* source;   // the built-in instrument it was taken from
};

struct Module {
    Bank bank;
    UserWaveSlot waves[16];
    int32_t lastWave = -1;
    UserTone tones[16];
    // Block phase, 0 to 127. From 120 it reaches 0 at the ninth frame of a render, which is where
    // the once-per-block envelope and LFO updates happen.
    int32_t phase = 120;
    int32_t engines = 0;
    // Open engines, whose sounding user tones follow a changed tone at once.
    Pool* open[16] = {};
    std::mutex lock;
    ~Module()
    {
        for (UserWaveSlot& w : waves)
            delete[] w.buffer;
    }
};

Module& M()
{
    static Module module;
    return module;
}

int32_t Saturate16(int64_t v) { return int32_t(std::clamp<int64_t>(v, -32768, 32767)); }

// The bank's open filter, its slow vibrato and its tone level: every voice
// starts from them.
void OpenFilter(Region& r)
{
    r.filterAttack = 2047;
    r.filterDecay = 2040;
    r.filterRelease = 2040;
    r.filterSustain = 16;
    r.resonance = -1200;
    r.baseCutoff = 900;
    r.keyTrackCentre = 60;
    r.lfoRate = 24;
    r.lfoDelay = 4;
    r.fixedKey = -1;
    // The level at which a note at full velocity and volumes, through the
    // full voice volume the melody library sets, just stays within a
    // voice's 16 bits: louder levels would clip every note of a melody.
    r.toneLevel = 8;
}

void BuildBank(Bank& b)
{
    for (int i = 0; i < kCycle; ++i) {
        b.waves[0][i] = int8_t(std::lround(120 * std::sin(2 * M_PI * i / kCycle)));
        b.waves[1][i] = int8_t(i < kCycle / 2 ? 90 : -90);
        b.waves[2][i] = int8_t(-120 + 240 * i / kCycle);
        b.waves[3][i] = int8_t(i < kCycle / 2 ? -120 + 480 * i / kCycle : 360 - 480 * i / kCycle);
    }
    // The program number alone picks the sound. Program 29, for example, has the square wave (29 %
    // 4 = 1) and the triangle (29 / 4 % 4 = 3) at level 160, the slow attack 200 (29 / 8 % 4 = 3),
    // decay 2043 and sustain 17.
    for (int p = 0; p < 128; ++p) {
        Region& r = b.melodic[p];
        r = Region{};
        r.upperKey = 127;
        r.waveA = b.waves[p % 4];
        r.waveB = b.waves[(p / 4) % 4];
        r.size = kCycle;
        r.keyOffset = kRootKey;
        r.baseStep = kBaseStep;
        r.stepOffset2 = 2;
        r.level1 = 511;
        r.level2 = (p / 16) % 2 ? 160 : 0;
        r.ampAttack = p / 8 % 4 == 3 ? 200 : 2047;
        r.ampDecay = 2030 + p % 16;
        r.ampRelease = 1024;
        r.ampSustain = 12 + p % 8;
        OpenFilter(r);
        r.filterDepth = p / 32 == 2 ? 256 : 0;
    }
    for (int k = 0; k < 128; ++k) {
        Region& r = b.drums[k];
        // Drums start from program 0, so the melodic loop has to run first. The fixed key makes
        // the pitch independent of the key played; the key only selects the region.
        r = b.melodic[0];
        r.level1 = k < 41 ? 511 : 0;  // kicks keep a body; the rest is noise
        r.level2 = 480;
        r.source2 = k % 2 ? Source2::noiseB : Source2::noiseA;
        r.ampDecay = k >= 49 && k <= 59 ? 2036 : 1960;
        r.ampSustain = 0;
        r.fixedKey = k < 41 ? 40 : 60;
        r.vibrato = 0;
    }
}

void ResetUserTone(UserTone& t)
{
    // The zeroed region leaves both oscillator levels, the tone level and the attack at 0, so a
    // reset tone is silent until messages give it a sound.
    t.region = Region{};
    t.region.upperKey = 120;
    t.region.fixedKey = -1;
    t.region.keyOffset = kRootKey;
    t.region.baseStep = kBaseStep;
    t.wave = -1;
    t.source = nullptr;
}

// Sounding voices hold their wave's samples: a wave the store lets go is
// read by none of them again, whichever engine they sound in.
void ForgetWave(Module& m, const int8_t* buffer)
{
    if (!buffer)
        return;
    for (Pool* pool : m.open)
        if (pool)
            for (Voice& v : pool->voices)
                for (Oscillator& o : v.osc)
                    if (o.data == buffer)
                        o.data = nullptr, o.size = o.loopStart = o.loopEnd = 0;
}

void FreeWave(Module& m, UserWaveSlot& w)
{
    // The voices must drop the pointer before the delete, or the next render would read freed
    // memory.
    ForgetWave(m, w.buffer);
    delete[] w.buffer;
    w.buffer = nullptr;
}

void ResetUserStore(Module& m)
{
    // Waves go first and tones second: resetting the tones also clears their pointers to the
    // buffers just deleted, so PointTonesAt is not needed here.
    for (UserWaveSlot& w : m.waves) {
        FreeWave(m, w);
        w = UserWaveSlot{0, 255, 0, 0, 0, 0, nullptr};
    }
    m.lastWave = -1;
    for (UserTone& t : m.tones)
        ResetUserTone(t);
}

const Region* FindRegion(int32_t bank, int32_t program, int32_t key)
{
    Module& m = M();
    // An even bank number means drums, whose region is chosen by key; an odd one is melodic and
    // chosen by program. Bank 17 is the exception and reads the sixteen user tones.
    const bool drums = bank % 2 == 0;
    const Region* region = nullptr;
    if (bank == 17) {
        if (program < 16)
            region = &m.tones[program].region;
    } else if (bank == 120 || bank == 121) {
        region = drums ? &m.bank.drums[key & 127] : &m.bank.melodic[program & 127];
    } else {
        // Banks without instruments of their own sound from the general ones.
        region = drums ? &m.bank.drums[key & 127] : &m.bank.melodic[program & 127];
    }
    // A region without a first wave is still accepted when level1 is 0, because its first
    // oscillator is then never read.
    if (!region || region->upperKey < key || (!region->waveA && region->level1 > 0))
        return nullptr;
    return region;
}

void RemoveFromList(Pool& pool, int32_t part, int32_t voice)
{
    int16_t* list = pool.list[part];
    int32_t& n = pool.count[part];
    for (int i = 0; i < n; ++i)
        if (list[i] == voice) {
            std::memmove(list + i, list + i + 1, size_t(n - i - 1) * sizeof *list);
            --n;
            return;
        }
}

void ToFree(Pool& pool, int32_t voice)
{
    Voice& v = pool.voices[voice];
    // The voice has to leave its part's list while v.part still names it; the reset below wipes
    // that field.
    if (v.part >= 0)
        RemoveFromList(pool, v.part, voice);
    v = Voice{};
    v.part = -1;
    pool.free[pool.freeCount++] = int16_t(voice);
}

int16_t TakeFree(Pool& pool)
{
    // Voices leave at the front and return at the back, so the one that has been free longest is
    // reused first. The caller must have checked that freeCount is above 0.
    const int16_t voice = pool.free[0];
    std::memmove(pool.free, pool.free + 1, size_t(--pool.freeCount) * sizeof *pool.free);
    return voice;
}

void DerivePitch(Voice& v)
{
    // Pitch counts 65536 to the semitone. The whole semitones move the key and the rest becomes
    // 32nds: 98304, one and a half semitones, adds 1 to the key and sets fine to 16. The sounding
    // key never drops below 21.
    const int32_t base = v.fixedKey >= 0 ? v.fixedKey : v.playedKey;
    const int32_t pitch = v.pitch;
    v.soundKey = std::max(21, base + (pitch >> 16));
    v.fine = (pitch / 2048) & 31;
}

int32_t Shift10(int64_t v) { return int32_t((v + 512) >> 10); }

// A state-variable filter step on 16-bit values.
int32_t Filter(Voice& v, int32_t input, int32_t c)
{
    // The order matters: low is updated from the old band, high from the new low, and band last.
    // Coefficients count 1024 as one, so the bank's resonance of -1200 damps the band by about
    // 1.17. Both states are saturated at each step, which keeps them bounded at extreme settings.
    v.low = Saturate16(v.low + int64_t(Shift10(int64_t(c) * v.band)));
    const int32_t high = Saturate16(int64_t(input) + Shift10(int64_t(v.resonance) * v.band) - v.low);
    v.band = Saturate16(v.band + int64_t(Shift10(int64_t(c) * high)));
    return v.filterMode == 1 ? high : v.filterMode == 2 ? v.band : v.low;
}

int32_t Cutoff(const Voice& v)
{
    // A positive slope opens the filter for keys below the centre and closes it above. The sum is
    // in sixteenths and the final division undoes that: the bank's 900 is stored as 14400 and
    // comes back as 900.
    const int64_t track = std::lround((v.keyTrackCentre - v.soundKey) * v.keyTrackSlope / 2.0);
    const int64_t envelope = std::lround(double(v.filter.level) * v.filter.depth / 2048.0);
    return Saturate16(v.baseCutoff + track + envelope) / 16;
}

// Envelope step at the frame whose block phase is `phase`.
void StepEnvelope(Envelope& e, int32_t phase)
{
    const bool every2 = phase % 2 == 0;
    const bool every128 = phase == 0;
    switch (e.state) {
    // States run 1 and 2 (start), 3 (attack), 4 (decay), 5 (hold), with 6 (release) and 7 (fast
    // damping) entered from outside; 0 is finished. State 5 holds even at a sustain of 0, so a
    // voice ends only through 6, 7 or Kill.
    case 1:
        if (every2) {
            e.from = e.output;
            e.level = 0;
            e.state = 2;
        }
        break;
    case 2:
        if (every2) {
            e.level = e.attack;
            e.state = 3;
        }
        break;
    case 3:
        if (every128) {
            // A level that was already high before this update is pinned to 31744. With attack
            // 2047 the level starts at 32752 and is pinned at the first block update; with attack
            // 200 it climbs by nearly 3200 a block and passes 31743 at its tenth value.
            const bool wasHigh = e.level > 31743;
            e.level = Saturate16(int64_t(e.attack) + int64_t(e.level) * 2047 / 2048);
            if (e.level > 31743) {
                if (wasHigh)
                    e.level = 31744;
                e.state = 4;
            }
        }
        break;
    case 4:
        if (every128) {
            e.level = int32_t(int64_t(e.level) * e.decay / 2048);
            if (e.level <= e.sustain) {
                e.level = e.sustain;
                e.state = 5;
            }
        }
        break;
    case 6:
        if (every128) {
            // Truncation is what ends the release: with 1024 the level halves each block, and
            // 31744 reaches 0 after 15 blocks.
            e.level = int32_t(int64_t(e.level) * e.release / 2048);
            if (e.level <= 0)
                e.state = 0;
        }
        break;
    case 7:
        if (every2) {
            // Runs every second frame instead of every block, so damping is far quicker than the
            // usual release. The rounding down again takes the level all the way to 0.
            e.level = e.level * 2012 / 2048;
            if (e.level <= 0)
                e.state = 0;
        }
        break;
    default: break;
    }
    // The output glides to the level over the frames up to the next update.
    const int32_t span = e.state == 3 || e.state == 4 || e.state == 6 ? 128 - phase : 2 - phase % 2;
    // In the last frame before an update span is 1, so the output lands exactly on the level and
    // no step is heard.
    e.output += (e.level - e.output) / std::max(1, span);
}

void StepLfo(Voice& v, int32_t phase)
{
    if (phase != 0)
        return;
    // The delay is counted in blocks of 128 frames; a region's lfoDelay of 4 becomes 96 blocks.
    if (v.lfoBlocks < v.lfoDelayBlocks) {
        ++v.lfoBlocks;
        return;
    }
    switch (v.lfoWave) {
    case 0:
    case 1:
        // A triangle between -511 and 511. At the bank's rate of 24 the first peak comes after 22
        // blocks, as 21 * 24 = 504 is still below the limit.
        v.lfo += v.lfoRate * v.lfoDirection;
        if (v.lfo > 510 || v.lfo < -510) {
            v.lfo = v.lfo > 0 ? 511 : -511;
            v.lfoDirection = -v.lfoDirection;
        }
        break;
    default:
        // These shapes run once: they start at 511 or -511, as set by Start, move to 0 and stay
        // there.
        v.lfo = v.lfo > 0 ? std::max(0, v.lfo - v.lfoRate) : std::min(0, v.lfo + v.lfoRate);
        break;
    }
}

int32_t Sample(const Oscillator& o)
{
    if (!o.data || o.size == 0)
        return 0;
    const Tables& t = T();
    // Position has 12 fraction bits. The upper 9 select one of 512 kernel phases and the lowest 3
    // have no effect.
    const uint32_t i = o.position / 4096;
    const int32_t phase = int32_t((o.position / 8) % 512);
    const uint32_t loop = o.loopEnd - o.loopStart;
    auto at = [&](uint32_t n) -> int32_t {
        // Samples past the loop end are taken from the loop start, so the interpolation runs
        // smoothly across the seam. Without a loop they read as 0 once past the wave's size.
        if (n >= o.loopEnd && loop > 0)
            n = o.loopStart + (n - o.loopStart) % loop;
        return n < o.size ? o.data[n] : 0;
    };
    // The interpolated point lies between samples i + 1 and i + 2. The kernel sums to about 32767,
    // so dividing by 512 leaves the 8-bit sample about 64 times larger: 120 becomes 7679 at phase
    // 0.
    const int64_t value = int64_t(at(i)) * t.kernel[512 + phase] + int64_t(at(i + 1)) * t.kernel[phase] +
                          int64_t(at(i + 2)) * t.kernel[512 - phase] + int64_t(at(i + 3)) * t.kernel[1024 - phase];
    return int32_t(value / 512);
}

void Advance(Oscillator& o, int32_t step)
{
    o.position += uint32_t(step);
    // The overshoot past the loop end is kept by the modulo; jumping straight to the loop start
    // would put the pitch off, more so for short cycles.
    const uint32_t start = o.loopStart * 4096, end = o.loopEnd * 4096;
    if (o.position >= end && end > start)
        o.position = start + (o.position - start) % (end - start);
    else if (end <= start && o.position / 4096 >= o.size)
        o.position = o.size * 4096;  // a wave without a loop stays at its end
}

void RenderVoice(Voice& v, int32_t* const* buffers)
{
    Module& m = M();
    const bool mono = (v.bus & kMonoBusBit) != 0;
    const int32_t busIndex = v.bus & 0xFFFF;
    // A voice whose bus has no buffer stands still: its envelopes and oscillators do not move, and
    // it carries on from there once a buffer is supplied.
    if (busIndex >= 10 || !buffers[busIndex])
        return;
    int32_t* out = buffers[busIndex];
    for (int frame = 0; frame < 128; ++frame) {
        // The phase advances even for frames skipped below. After 128 steps it is back where it
        // began, so each voice sees the same phases; skipping a step would shift the updates of
        // the voices that follow.
        const int32_t phase = m.phase;
        m.phase = (m.phase + 1) & 127;
        if (v.amp.state == 0)
            continue;
        // A shift register with feedback. A value of 0 would stay 0 for good, which is why Start
        // seeds it with all ones.
        v.noise = v.noise & 1 ? (v.noise >> 1) ^ 0xB4BCD35Cu : v.noise >> 1;
        StepLfo(v, phase);
        StepEnvelope(v.amp, phase);
        StepEnvelope(v.filter, phase);
        const int32_t vibrato = v.lfo * v.vibratoDepth / 2048;
        int64_t mix = 0;
        for (int n = 0; n < 2; ++n) {
            Oscillator& o = v.osc[n];
            // A silent oscillator is neither read nor advanced, so its data may be null.
            if (o.level <= 0)
                continue;
            if (n == 1 && v.source2 != Source2::wave) {
                // Both scalings bring the noise near the range of Sample: noiseA spans about 8192
                // either way, noiseB about 4096.
                const int32_t noise = v.source2 == Source2::noiseA ? int16_t(v.noise >> 8) / 4 : int8_t(v.noise) * 32;
                mix += int64_t(noise) * o.level / 512;
                continue;
            }
            mix += int64_t(Sample(o)) * o.level / 512;
            Advance(o, OscillatorStep(o.baseStep, v.soundKey - o.keyOffset, v.fine, vibrato));
        }
        const int32_t filtered = Filter(v, Saturate16(mix), Cutoff(v));
        const int64_t envelope = Saturate16(int64_t(v.amp.output) * 2047 / 2048 +
                                            int64_t(v.amp.output) * v.lfo / 2048 * v.tremoloDepth / 2048);
        // At tone level 8 and the peak envelope of 31744, a is 3966. A side gain of 32767 then
        // gives the factor 1976 / 512, so a filtered value of 7664 leaves as 29578, inside 16
        // bits.
        const int64_t a = int64_t(v.toneLevel) * 32 * envelope / 2048;
        const int64_t left = Saturate16(filtered * ((v.left / 16 * 4 * a / 2048) / 64 * 8) / 512);
        const int64_t right = Saturate16(filtered * ((v.right / 16 * 4 * a / 2048) / 64 * 8) / 512);
        auto add = [](int32_t& slot, int64_t value) {
            // Each voice adds its 16-bit value times 128, and the sum is clamped instead of
            // wrapping, so the caller must clear the buffers before a mix starts.
            slot = int32_t(std::clamp<int64_t>(int64_t(slot) + value * 128, INT32_MIN, INT32_MAX));
        };
        if (mono) {
            add(out[frame], left);
        } else {
            add(out[2 * frame], left);
            add(out[2 * frame + 1], right);
        }
    }
}

}  // namespace

// Returns the position step per frame, 4096 being one sample. Base step 1024 at f = 14 gives 1024
// * 287 / 128 = 2296, shifted left by 2 to 9184, about 14 semitones above 4096. At f = -14 it
// gives 3648, shifted right by 1 to 1824.
int32_t OscillatorStep(int32_t baseStep, int32_t f, int32_t fine, int32_t vibrato)
{
    int64_t step = int64_t(baseStep) * (512 + fine) / 512 * (512 + vibrato) / 512 * Semitone(f) / 128;
    step &= ~int64_t(7);
    // Only whole octaves go without the extra shift, since the table's entry 0 is already doubled
    // while entries 1 to 11 are not.
    if (f > 0)
        step <<= f / 12 + (f % 12 != 0 ? 1 : 0);
    else if (f < 0)
        step >>= std::min(-(f / 12), 62);
    return int32_t(std::min<int64_t>(step, INT32_MAX));
}

Pool* OpenEngine(int32_t voices)
{
    if (voices != kVoices)
        return nullptr;
    Pool* pool = new (std::nothrow) Pool{};
    if (!pool)
        return nullptr;
    Module& m = M();
    std::lock_guard guard(m.lock);
    // The bank is built again whenever an engine opens with none other open; regions handed out
    // earlier then point at rewritten data.
    if (m.engines++ == 0) {
        BuildBank(m.bank);
        m.phase = 120;
    }
    // The user store belongs to all engines together: opening one clears the waves and tones
    // loaded through another and silences the voices playing those waves.
    ResetUserStore(m);
    for (Pool*& slot : m.open)
        if (!slot) {
            slot = pool;
            break;
        }
    for (int i = 0; i < kVoices; ++i) {
        pool->voices[i].part = -1;
        pool->free[i] = int16_t(i);
    }
    pool->freeCount = kVoices;
    return pool;
}

void FreeEngine(Pool* pool)
{
    if (!pool)
        return;
    Module& m = M();
    {
        // The pool leaves the list of open engines before it is deleted, because ForgetWave and
        // RetuneVoices walk that list and touch its voices.
        std::lock_guard guard(m.lock);
        --m.engines;
        for (Pool*& slot : m.open)
            if (slot == pool)
                slot = nullptr;
    }
    delete pool;
}

void ClaimPart(Pool& pool, int32_t part, int32_t limit, bool borrow)
{
    pool.claimed[part] = true;
    pool.limit[part] = limit;
    pool.borrow[part] = borrow;
}

void ReleasePart(Pool& pool, int32_t part)
{
    // ToFree shortens the list by removing its first entry, so index 0 is the next voice each
    // time.
    while (pool.count[part] > 0)
        ToFree(pool, pool.list[part][0]);
    pool.claimed[part] = false;
}

int32_t Allocate(Pool& pool, int32_t part, int32_t channel, int32_t key, int32_t velocity, bool* stolen)
{
    *stolen = false;
    // r is the best victim among voices whose layer is at most kBeingKilled, a the best among all.
    // Voices without flag 0x20 have not been rendered yet and are passed over, so notes begun
    // since the last render are spared. On equal priority the earlier entry wins.
    int32_t r = -1, a = -1;
    auto consider = [&](int32_t voice) {
        const Voice& v = pool.voices[voice];
        if (!(v.flags & 0x20))
            return;
        if (v.layer <= kBeingKilled && (r < 0 || v.priority < pool.voices[r].priority))
            r = voice;
        if (a < 0 || v.priority < pool.voices[a].priority)
            a = voice;
    };
    for (int i = 0; i < pool.count[part];) {
        const int16_t voice = pool.list[part][i];
        if (pool.voices[voice].flags == 0) {
            // Finished voices are collected here, not in Render. ToFree closes the gap in the
            // list, so i must stay where it is.
            ToFree(pool, voice);
            continue;
        }
        consider(voice);
        ++i;
    }
    const int32_t live = pool.count[part];
    const bool below = live < pool.limit[part];
    int32_t chosen = -1;
    // Free voices go to a part below its limit, or to any part that may borrow. A part at its
    // limit without borrowing has to steal from itself even when others are free.
    if (pool.freeCount > 0 && (below || pool.borrow[part])) {
        chosen = TakeFree(pool);
    } else {
        // A part below its limit takes from the others first; its own
        // released voices still go before its oldest sounding one.
        const int32_t ownR = r, ownA = a;
        if (below)
            r = a = -1;
        if (below || pool.borrow[part])
            for (int other = 0; other < kPoolParts && chosen < 0; ++other) {
                if (other == part)
                    continue;
                for (int i = 0; i < pool.count[other]; ++i) {
                    const int16_t voice = pool.list[other][i];
                    if (pool.voices[voice].flags == 0) {
                        ToFree(pool, voice);
                        // This point is only reached with an empty free list, so TakeFree hands
                        // back exactly the voice just released.
                        chosen = TakeFree(pool);
                        break;
                    }
                    consider(voice);
                }
            }
        if (chosen < 0 && r < 0 && a < 0)
            r = ownR, a = ownA;
        if (chosen < 0) {
            // The last resort is the part's oldest voice, even one not yet rendered. With no voice
            // of its own either, the call fails with -1.
            chosen = r >= 0 ? r : a >= 0 ? a : pool.count[part] > 0 ? pool.list[part][0] : -1;
            if (chosen < 0)
                return -1;
            *stolen = true;
        }
    }
    Voice& v = pool.voices[chosen];
    if (v.part >= 0)
        RemoveFromList(pool, v.part, chosen);
    // Only a voice from the free list is cleared. A stolen one keeps its old fields, so whatever
    // Start does not set carries over from the previous note.
    if (!*stolen) {
        v = Voice{};
    }
    v.part = int8_t(part);
    v.channel = uint8_t(channel);
    v.key = uint8_t(key);
    v.velocity = uint8_t(velocity);
    // Appending keeps the list in order of age, which the choice of the oldest voice above depends
    // on.
    pool.list[part][pool.count[part]++] = int16_t(chosen);
    return chosen;
}

namespace {

// A channel's own wave sounds plainly: full level from its note on to its
// note off, then the bank's quick release, through the bank's open filter.
Region WaveRegion(const SynthChannelWave& wave)
{
    Region r{};
    r.upperKey = 127;
    r.waveA = wave.data;
    r.size = wave.data ? wave.size : 0;
    r.keyOffset = wave.rootKey;
    r.baseStep = wave.rootStep;
    r.level1 = 511;
    r.ampAttack = 2047;
    r.ampDecay = 2048;
    r.ampRelease = 1024;
    // 31 * 1024 = 31744 equals the peak the attack is pinned to, so decay passes straight into the
    // hold and the level never sinks before note off.
    r.ampSustain = 31;
    OpenFilter(r);
    return r;
}

}  // namespace

void Start(Pool& pool, int32_t voice, const StartArgs& s)
{
    Voice& v = pool.voices[voice];
    if (!s.wave && s.bank == 17 && s.program >= 16)
        return;
    const Region own = s.wave ? WaveRegion(*s.wave) : Region{};
    const Region* region = s.wave ? &own : FindRegion(s.bank, s.program, s.key);
    if (!region)
        return;
    int32_t left = s.left, right = s.right;
    // Key 60 has position 99: left is scaled by about 0.34 and right by 0.94. Keys without an
    // entry get 64, which is practically the centre.
    if (s.bank == 120 && s.lsb == 0) {
        const int32_t d = DrumPosition(s.key);
        left = int32_t(int64_t(left) * T().position[127 - d] / 32768);
        right = int32_t(int64_t(right) * T().position[d] / 32768);
    }
    v.bank = uint8_t(s.bank);
    v.lsb = uint8_t(s.lsb);
    v.program = uint8_t(s.program);
    v.left = left;
    v.right = right;
    v.bus = s.bus;
    v.fixedKey = region->fixedKey;
    v.playedKey = s.key;
    v.pitch = s.pitch;
    DerivePitch(v);
    const int8_t* waves[2] = {region->waveA, region->waveB};
    for (int n = 0; n < 2; ++n) {
        Oscillator& o = v.osc[n];
        o.data = waves[n];
        o.size = waves[n] ? region->size : 0;
        o.loopStart = 0;
        o.loopEnd = o.size;
        if (s.wave && n == 0) {
            // Built-in and user waves loop over their whole length. A channel wave uses its own
            // loop only if it is ordered and lies within the data; otherwise both ends are 0 and
            // it plays once.
            const bool loops = s.wave->loopStart < s.wave->loopEnd && s.wave->loopEnd <= o.size;
            o.loopStart = loops ? s.wave->loopStart : 0;
            o.loopEnd = loops ? s.wave->loopEnd : 0;
        }
        o.position = 0;
        o.keyOffset = region->keyOffset;
        // The second oscillator runs at a slightly different step, 1013 against 1011 in the
        // built-in bank, so the two waves drift against each other.
        o.baseStep = region->baseStep + (n == 1 ? region->stepOffset2 : 0);
        o.level = n == 0 ? region->level1 : region->level2;
    }
    v.source2 = region->source2;
    v.amp = Envelope{1, 0, 0, 0, region->ampAttack * 16, region->ampDecay, region->ampRelease,
                     region->ampSustain * 1024, 0};
    v.filter = Envelope{1, 0, 0, 0, region->filterAttack * 16, region->filterDecay, region->filterRelease,
                        region->filterSustain * 1024, region->filterDepth};
    v.filterMode = region->filterMode;
    v.baseCutoff = region->baseCutoff * 16;
    v.resonance = region->resonance;
    v.keyTrackCentre = region->keyTrackCentre;
    v.keyTrackSlope = region->keyTrackSlope * 16;
    v.low = v.band = 0;
    v.lfoWave = region->lfoWave;
    v.lfo = region->lfoWave == 2 ? 511 : region->lfoWave == 3 ? -511 : 0;
    v.lfoDirection = 1;
    v.lfoRate = region->lfoRate;
    v.lfoDelayBlocks = region->lfoDelay * 24;
    v.lfoBlocks = 0;
    // Modulation adds to the tone's own vibrato, so 127 adds 31. It is also stored by itself, so
    // that RetuneVoices can add it again to a changed tone.
    v.vibratoDepth = region->vibrato + s.modulation / 4;
    v.tremoloDepth = region->tremolo;
    v.modulation = s.modulation;
    v.toneLevel = region->toneLevel;
    v.noise = 0xFFFFFFFFu;
    // The flags make the voice live but leave out 0x20, which Render adds; until then Allocate
    // will not pick it as a normal victim.
    v.priority = 32767;
    v.flags = 17;
}

namespace {

// Both envelopes of a voice that still sounds go to `state`.
void EndEnvelopes(Voice& v, uint8_t state)
{
    // A finished envelope is left alone; setting its state would bring an ended voice back to
    // life.
    for (Envelope* e : {&v.amp, &v.filter})
        if (e->state != 0)
            e->state = state;
}

}  // namespace

void Release(Pool& pool, int32_t voice) { EndEnvelopes(pool.voices[voice], 6); }

void Damp(Pool& pool, int32_t voice) { EndEnvelopes(pool.voices[voice], 7); }

void Kill(Pool& pool, int32_t voice)
{
    Voice& v = pool.voices[voice];
    // Takes effect at once, without a fade. The voice stays in its part's list until Allocate or
    // ReleasePart collects it.
    v.flags = 0;
    v.amp.state = 0;
}

void SetGains(Pool& pool, int32_t voice, int32_t left, int32_t right)
{
    pool.voices[voice].left = left;
    pool.voices[voice].right = right;
}

void SetPitch(Pool& pool, int32_t voice, int32_t pitch)
{
    pool.voices[voice].pitch = pitch;
    DerivePitch(pool.voices[voice]);
}

void SetModulation(Pool& pool, int32_t voice, int32_t modulation)
{
    Voice& v = pool.voices[voice];
    // The region is looked up again because the voice keeps only the sum; adding to the current
    // depth would pile up with each change.
    const Region* region = FindRegion(v.bank, v.program, v.playedKey);
    v.modulation = modulation;
    v.vibratoDepth = (region ? region->vibrato : 0) + modulation / 4;
}

void Render(Pool& pool, int32_t* const* buffers)
{
    Module& m = M();
    // The lock covers the whole loop because the block phase is shared: two engines rendering
    // together would disturb each other's phases.
    std::lock_guard guard(m.lock);
    for (Voice& v : pool.voices) {
        if (v.flags == 0)
            continue;
        v.flags |= 0x20;
        RenderVoice(v, buffers);
        // A lower value is stolen sooner: released and damped voices get 0, held ones 1, decaying
        // ones 2 and attacking ones 3.
        v.priority = int16_t(6 - std::min<int32_t>(v.amp.state, 6));
        if (v.amp.state == 0)
            v.flags = 0;
    }
}

UserWaveState UserWave(int32_t w)
{
    const UserWaveSlot& s = M().waves[w & 15];
    return {s.state, s.sequence, s.size, s.position};
}

int8_t UserWaveSample(int32_t w, uint32_t i)
{
    const UserWaveSlot& s = M().waves[w & 15];
    return s.buffer && i < s.size ? s.buffer[i] : 0;
}

bool UserToneHasData(int32_t t)
{
    const UserTone& tone = M().tones[t & 15];
    return tone.wave >= 0 && M().waves[tone.wave].buffer != nullptr;
}

namespace {

uint32_t Be24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

void PointTonesAt(Module& m, int32_t w)
{
    // Tones keep a raw copy of the buffer pointer and size, so this has to follow each change of a
    // slot's buffer.
    for (UserTone& t : m.tones)
        if (t.wave == w) {
            const UserWaveSlot& s = m.waves[w];
            t.region.waveA = s.buffer;
            t.region.size = s.size;
        }
}

void Discard(Module& m, UserWaveSlot& s, int32_t w)
{
    FreeWave(m, s);
    s.state = 255;
    PointTonesAt(m, w);
}

void WaveMessage(Module& m, const uint8_t* b, int32_t n)
{
    if (n < 2 || b[0] > 15)
        return;
    const int32_t w = b[0];
    const int32_t e = b[1];
    UserWaveSlot& s = m.waves[w];
    // Clears all sixteen slots, not just the one named. Apart from a new engine, this is the only
    // way to reopen a discarded slot.
    if (e == 0) {
        for (int i = 0; i < 16; ++i) {
            FreeWave(m, m.waves[i]);
            m.waves[i] = UserWaveSlot{0, 255, 0, 0, 0, 0, nullptr};
            PointTonesAt(m, i);
        }
        m.lastWave = -1;
        return;
    }
    // Opens a slot for data. Sizes run from 2 to 65531; a loop end outside the wave moves to its
    // last sample, and a loop that is still empty or reversed rejects the message.
    if (e == 1) {
        if (n < 11 || s.state == 255)
            return;
        const uint32_t size = Be24(b + 2);
        uint32_t loopStart = Be24(b + 5), loopEnd = Be24(b + 8);
        if (size < 2 || size > 65531)
            return;
        if (loopStart >= size)
            loopStart = 0;
        if (loopEnd >= size)
            loopEnd = size - 1;
        if (loopStart >= loopEnd)
            return;
        // The new buffer is obtained before the old one is freed, so a failed allocation leaves
        // the previous wave playable. It is zeroed, so samples that never arrive are silence.
        int8_t* buffer = new (std::nothrow) int8_t[size]();
        if (!buffer)
            return;
        FreeWave(m, s);
        s = UserWaveSlot{1, 255, 0, size, loopStart, loopEnd, buffer};
        PointTonesAt(m, w);
        return;
    }
    if (n < 4)
        return;
    const int32_t sequence = e - 2;
    const int32_t length = b[2] << 8 | b[3];
    if (length > n - 4 || s.state == 0 || s.state == 255)
        return;
    // Only one wave loads at a time. Data for another wave closes the previous one, and any later
    // data for that one discards it.
    if (m.lastWave >= 0 && m.lastWave != w && m.waves[m.lastWave].state == 1)
        m.waves[m.lastWave].state = 2;
    m.lastWave = w;
    // The first block may carry any number; after it each must be one higher. A gap or a repeat
    // throws the whole wave away instead of leaving a hole in it.
    const bool inSequence = s.sequence == 255 ? true : sequence == s.sequence + 1;
    if (s.state == 2 || !inSequence) {
        Discard(m, s, w);
        return;
    }
    if (length < 2 || length > 65531)
        return;
    // Samples are reduced to a quarter, -32 to 31. Bytes beyond the announced size are dropped,
    // though the block still counts in the sequence.
    for (int32_t i = 0; i < length && s.position < s.size; ++i)
        s.buffer[s.position++] = int8_t(int8_t(b[4 + i]) / 4);
    s.sequence = uint8_t(sequence);
}

// Parameter values of the user-tone messages. Every value in range is
// allowed, so snapping to the allowed values is the identity here.
int32_t TwoByte(const uint8_t* d) { return (d[0] * 64 + d[1] / 4) - 2048; }
// Ten bits spread over two bytes, from -512 to 511; the bytes 32, 0 give 0. TwoByte does the same
// with twelve bits, -2048 to 2047.
int32_t TenBit(const uint8_t* d) { return (d[0] * 16 + d[1] / 16) - 512; }

// A sounding voice of a changed user tone takes its new envelopes, filter
// and LFO; where each envelope stands is kept.
void RetuneVoices(Module& m, int32_t t)
{
    const Region& r = m.tones[t].region;
    for (Pool* pool : m.open) {
        if (!pool)
            continue;
        for (Voice& v : pool->voices) {
            if (v.flags == 0 || v.bank != 17 || v.lsb != 0 || v.program != t)
                continue;
            // Only the settings are replaced, never state, level or output, so the sound goes on
            // without a jump. Waves, oscillator levels, tuning and tone level are not copied and
            // take effect with the next note.
            v.amp.attack = r.ampAttack * 16, v.amp.decay = r.ampDecay, v.amp.release = r.ampRelease;
            v.amp.sustain = r.ampSustain * 1024;
            v.filter.attack = r.filterAttack * 16, v.filter.decay = r.filterDecay;
            v.filter.release = r.filterRelease, v.filter.sustain = r.filterSustain * 1024;
            v.filter.depth = r.filterDepth;
            v.filterMode = r.filterMode;
            v.baseCutoff = r.baseCutoff * 16, v.resonance = r.resonance;
            v.keyTrackCentre = r.keyTrackCentre, v.keyTrackSlope = r.keyTrackSlope * 16;
            v.lfoWave = r.lfoWave, v.lfoRate = r.lfoRate, v.lfoDelayBlocks = r.lfoDelay * 24;
            v.vibratoDepth = r.vibrato + v.modulation / 4, v.tremoloDepth = r.tremolo;
        }
    }
}

void ToneParameter(Module& m, const uint8_t* b, int32_t n);

void ToneMessage(Module& m, const uint8_t* b, int32_t n)
{
    // The tone is changed first, then the voices follow it. ToneParameter may have rejected the
    // message silently, so the tone number is checked again here.
    ToneParameter(m, b, n);
    if (n >= 2 && b[0] <= 15)
        RetuneVoices(m, b[0]);
}

// Takes the sound of a built-in instrument, keeping the tone's key range;
// the tone's own wave and its levels give way to the instrument's.
void TakeSource(UserTone& t, const Region& source)
{
    // The copy would overwrite the key range, so it is saved first. The source pointer refers to
    // the bank, which outlives the tones, and lets message 1 restore the same instrument later.
    const uint8_t upper = t.region.upperKey;
    t.region = source;
    t.region.upperKey = upper;
    t.region.level1 = 511, t.region.level2 = 0;
    t.wave = -1;
    t.source = &source;
}

// Id 16's four bytes: byte 0 bit 0 keeps the tone on its user wave; else
// the kind and bank code of byte 1 and 2 name the bank and byte 3 the
// program (melodic) or key (drum).
void Source(Module& m, UserTone& t, const uint8_t* d)
{
    if (d[0] & 1) {
        t.source = nullptr;
        return;
    }
    const int32_t kind = d[1] & 7, code = d[2] & 63, value = d[3] & 127;
    // Kind 0 with code 2 gives index 2 and so bank 121, melodic; kind 1 with code 2 gives 66 and
    // bank 120, drums. Codes without a bank leave the tone as it is.
    const int32_t bank = EchoBankCode(kind * 64 + code);
    if (bank == 255)
        return;
    TakeSource(t, bank % 2 == 0 ? m.bank.drums[value] : m.bank.melodic[value]);
}

// Id 2's 44 bytes are the data of the single parameters in this order,
// each at its own length; the last three bytes are spare.
constexpr struct {
    uint8_t id, bytes;
} kWholeTone[] = {{16, 4}, {17, 2}, {32, 1}, {33, 1}, {48, 1}, {64, 7}, {80, 7}, {81, 1}, {82, 2},
                  {83, 2}, {84, 2}, {85, 3}, {96, 1}, {97, 2}, {98, 2}, {99, 2}, {100, 1}};

void ToneParameter(Module& m, const uint8_t* b, int32_t n)
{
    if (n < 2 || b[0] > 15)
        return;
    UserTone& t = m.tones[b[0]];
    const uint8_t* d = b + 2;
    const int32_t have = n - 2;
    switch (b[1]) {
    case 0: ResetUserTone(t); break;
    case 1:
        if (t.source)
            TakeSource(t, *t.source);
        break;
    case 2:
        if (have >= 44) {
            uint8_t one[2 + 7] = {b[0]};
            for (const auto& p : kWholeTone) {
                // Each part goes through the single-parameter path with its own range check, so
                // one bad value is skipped and the others still apply. Id 16 has to come first,
                // because taking a source replaces the whole region.
                one[1] = p.id;
                std::memcpy(one + 2, d, p.bytes);
                ToneParameter(m, one, 2 + p.bytes);
                d += p.bytes;
            }
        }
        break;
    case 16:
        if (have >= 4)
            Source(m, t, d);
        break;
    case 32:
        if (have >= 1 && d[0] < 16) {
            // The slot may still be empty; PointTonesAt supplies the buffer when it is opened
            // later.
            t.wave = d[0];
            t.region.waveA = m.waves[d[0]].buffer;
            t.region.size = m.waves[d[0]].size;
        }
        break;
    case 33:
        if (have >= 1) {
            // A balance between the oscillators: 64 gives levels 511 and 256, while 192 gives 252
            // and 511.
            t.region.level1 = d[0] & 0x80 ? (255 - d[0]) * 4 : 511;
            t.region.level2 = d[0] & 0x80 ? 511 : d[0] * 4;
        }
        break;
    case 48:
        if (have >= 1)
            t.region.toneLevel = d[0] & 0x20 ? (d[0] & 63) * 2 - 64 : 0;
        break;
    case 17:
        if (have >= 2 && d[0] >= 21 && d[0] <= 120 && d[1] >= 29 && d[1] <= 128) {
            t.region.keyOffset = d[0];
            // Tuning code 78 is the wave's own rate; each step is a cent.
            t.region.baseStep = int32_t(std::lround(1024.0 * std::pow(2.0, (d[1] - 78) / 1200.0)));
        }
        break;
    case 64:
    case 80:
        if (have >= 7 && d[0] < 64 && d[2] < 64 && d[4] < 64) {
            // With bit 0x40 set the sustain runs from 0 to 31 and the lowest bit is ignored: 76
            // gives 38 - 32 = 6. Without that bit it is 0.
            const int32_t sustain = d[6] & 0x40 ? ((d[6] / 2) & 63) - 32 : 0;
            const int32_t attack = TwoByte(d), decay = TwoByte(d + 2), release = TwoByte(d + 4);
            if (b[1] == 64) {
                t.region.ampAttack = attack, t.region.ampDecay = decay, t.region.ampRelease = release;
                t.region.ampSustain = sustain;
            } else {
                t.region.filterAttack = attack, t.region.filterDecay = decay, t.region.filterRelease = release;
                t.region.filterSustain = sustain;
            }
        }
        break;
    case 81:
        if (have >= 1 && d[0] <= 2)
            t.region.filterMode = d[0];
        break;
    case 82:
    case 83:
    case 84:
        if (have >= 2 && d[0] < 64)
            (b[1] == 82 ? t.region.baseCutoff : b[1] == 83 ? t.region.resonance : t.region.filterDepth) = TwoByte(d);
        break;
    case 85:
        if (have >= 3 && d[0] >= 21 && d[0] <= 120) {
            t.region.keyTrackCentre = d[0];
            // A seven-bit slope from -64 to 63, its lowest bit taken from the top bit of the third
            // byte; 32 and 0 mean no key tracking.
            t.region.keyTrackSlope = (((d[1] * 2) & 127) + d[2] / 128) - 64;
        }
        break;
    case 97:
    case 98:
    case 99:
        if (have >= 2 && d[0] < 64)
            (b[1] == 97 ? t.region.lfoRate : b[1] == 98 ? t.region.vibrato : t.region.tremolo) = TenBit(d);
        break;
    case 96:
        if (have >= 1 && d[0] <= 3)
            t.region.lfoWave = d[0];
        break;
    case 100:
        if (have >= 1 && d[0] <= 19)
            t.region.lfoDelay = d[0];
        break;
    default: break;
    }
}

}  // namespace

void Message(int32_t form, const uint8_t* bytes, int32_t length)
{
    if (!bytes || length <= 0)
        return;
    Module& m = M();
    // Form 0 edits waves and form 1 edits tones; other forms are ignored.
    if (form == 0)
        WaveMessage(m, bytes, length);
    else if (form == 1)
        ToneMessage(m, bytes, length);
}

}  // namespace zq
