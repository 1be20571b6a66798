// pcmpipe's four codecs over one handle record. The outside codec is a
// library of its own, loaded by name when its codec opens.
#include "sound/pcmpipe/pp_codecs.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/sys/library.h"
#include "sound/modules/zaudio_api.h"
#include "sound/tonelib5zq/emu_codec.h"

namespace pp {

namespace {

// Four codecs share one set of functions, and the type that Open stores in the handle decides
// which branch each call takes. A caller opens a handle, sets a format, asks for the output
// format, and calls decode twice, first without an output for the frame count and then with a
// buffer of that size. All branches write interleaved 32-bit samples that hold a 16-bit value
// times 256, so the resampler needs one scale only.
struct State {
    int32_t type;
    Format format;
    bool formatSet;
    plat::Library library;
    Ondec2Proc ondec2;
};

State* S(CodecHandle h) { return static_cast<State*>(h); }

// The handle is written only on success, so a failed open leaves the caller's variable alone.
template <int32_t Type>
int32_t Open(CodecHandle* out)
{
    if (!out)
        return -1;
    auto* s = new (std::nothrow) State{Type, {}, false, {}, nullptr};
    if (!s)
        return -1;
    // The library object is kept in the handle beside the function taken from it, so both last
    // until Close. The other types leave the function null and never call it.
    if (Type == kZAudioOndec2) {
        if (!s->library.load("Ondec2.dll") || !(s->ondec2 = s->library.function<Ondec2Proc>("ondec2"))) {
            delete s;
            return -1;
        }
    }
    *out = s;
    return 0;
}

int32_t Close(CodecHandle h)
{
    delete S(h);
    return 0;
}

int32_t Type(CodecHandle h, int32_t* out)
{
    if (!h || !out)
        return -1;
    *out = S(h)->type;
    return 0;
}

// The 4-bit formats: one or two channels, the flag marking exactly two.
bool FourBit(const Format& f) { return f.bits == 4 && (f.channels == 1 || f.channels == 2) && (f.flag == 1) == (f.channels == 2); }

// The size covers all channels: 22050 Hz stereo gives 1024. An unlisted rate gives 0, which
// SetFormat refuses, so ImaFrames never divides by 0.
int32_t ImaBlockBytes(int32_t rate, int32_t channels)
{
    int32_t mono = 0;
    if (rate == 8000 || rate == 11025 || rate == 16000)
        mono = 256;
    else if (rate == 22050 || rate == 32000)
        mono = 512;
    else if (rate == 44100)
        mono = 1024;
    return mono * channels;
}

// The accepted rates all divide 32000 evenly, which MelodyFrames relies on for its whole-number
// factor.
bool MelodyFormat(const Format& f)
{
    return (f.bits == 2 || f.bits == 4) && (f.rate == 8000 || f.rate == 16000 || f.rate == 32000) &&
           (f.channels == 1 || f.channels == 2);
}

int32_t SetFormat(CodecHandle h, const Format* f)
{
    if (!h || !f)
        return -1;
    State& s = *S(h);
    bool ok = false;
    switch (s.type) {
    case kZAudioToneAdpcm:
    case kZAudioOndec2: ok = FourBit(*f); break;
    case kZAudioImaAdpcm: ok = FourBit(*f) && ImaBlockBytes(f->rate, f->channels) > 0; break;
    case kZAudioMelodyAdpcm: ok = MelodyFormat(*f); break;
    default: break;
    }
    // A refused format also withdraws the earlier one: OutputFormat and Decode fail until a valid
    // format is set.
    s.formatSet = ok;
    if (ok)
        s.format = *f;
    return ok ? 0 : -1;
}

int32_t OutputFormat(CodecHandle h, Format* out)
{
    if (!h || !out || !S(h)->formatSet)
        return -1;
    const Format& in = S(h)->format;
    // Melody data always come out as stereo at 32000 Hz, even from a mono source; the other types
    // keep their own rate and channels.
    if (S(h)->type == kZAudioMelodyAdpcm)
        *out = {32000, 32, 2, 0};
    else
        *out = {in.rate, 16, in.channels, in.flag};
    return 0;
}

// The tone generator's scheme: step multipliers of the low three bits.
struct ToneStream {
    int32_t predictor = 0, step = 127;
    // Bit 3 is the sign and the low three bits the size. From the start, code 7 gives 15 + 31 + 63
    // + 127 = 236 and raises the step from 127 to 304; code 15 gives -236. Codes with a low part
    // below 4 shrink the step, but never under 127.
    int32_t Next(int n)
    {
        static constexpr double kM[8] = {0.8984375, 0.8984375, 0.8984375, 0.8984375,
                                         1.19921875, 1.59765625, 2.0, 2.3984375};
        const int32_t d = step / 8 + (n & 1 ? step / 4 : 0) + (n & 2 ? step / 2 : 0) + (n & 4 ? step : 0);
        predictor = std::clamp(predictor + (n & 8 ? -d : d), -32768, 32767);
        step = std::clamp(int32_t(step * kM[n & 7]), 127, 24576);
        return predictor;
    }
};

// Both layouts write two samples a byte, high nibble first, and start from fresh streams on each
// call.
void DecodeTone(const Input& in, int channels, int32_t* out)
{
    if (channels == 1) {
        ToneStream s;
        for (int32_t i = 0; i < in.length; ++i) {
            *out++ = s.Next(in.data[i] >> 4) << 8;
            *out++ = s.Next(in.data[i] & 15) << 8;
        }
        return;
    }
    // Each byte holds a left sample in its high nibble and a right one in
    // its low nibble; the two streams adapt separately.
    ToneStream left, right;
    for (int32_t i = 0; i < in.length; ++i) {
        *out++ = left.Next(in.data[i] >> 4) << 8;
        *out++ = right.Next(in.data[i] & 15) << 8;
    }
}

constexpr int16_t kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole code, so the second half repeats the first: the sign does not affect the
// step.
constexpr int8_t kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct ImaStream {
    int32_t predictor, index;
    // At index 0 the step is 7, so code 7 adds 0 + 7 + 3 + 1 = 11 and moves the index to 8. The
    // clamp to 88 keeps the next lookup inside the table.
    int32_t Next(int n)
    {
        const int32_t step = kImaSteps[index];
        int32_t d = step >> 3;
        if (n & 4)
            d += step;
        if (n & 2)
            d += step >> 1;
        if (n & 1)
            d += step >> 2;
        predictor = std::clamp(predictor + (n & 8 ? -d : d), -32768, 32767);
        index = std::clamp(index + kImaIndex[n], 0, 88);
        return predictor;
    }
};

// Stereo data come in groups of 4 bytes a channel: a block cut inside a
// group holds only the frames of its whole groups.
int32_t ImaFramesPerBlock(int32_t block, int channels)
{
    if (channels == 2)
        return 1 + (block - 8) / 8 * 8;
    // The header itself carries one frame and each further byte two: 256 bytes give 1 + 252 * 2 =
    // 505.
    return 1 + (block - 4) * 2;
}

// Must agree with what DecodeIma writes, since the buffer is sized from it. At 8000 Hz mono, 300
// bytes are one block of 505 frames and a rest of 44 bytes with 81, so 586. A rest no longer than
// the header counts for nothing.
int32_t ImaFrames(const Format& f, int32_t length)
{
    const int32_t block = ImaBlockBytes(f.rate, f.channels);
    const int32_t whole = length / block, rest = length % block;
    int32_t frames = whole * ImaFramesPerBlock(block, f.channels);
    if (rest > 4 * f.channels)
        frames += ImaFramesPerBlock(rest, f.channels);
    return frames;
}

void DecodeIma(const Format& f, const Input& in, int32_t* out)
{
    const int channels = f.channels;
    const int32_t block = ImaBlockBytes(f.rate, channels);
    // The condition drops a last piece that has no data after its header, as ImaFrames does.
    for (int32_t at = 0; at + 4 * channels < in.length; at += block) {
        const uint8_t* b = in.data + at;
        const int32_t bytes = std::min(block, in.length - at);
        ImaStream s[2];
        for (int c = 0; c < channels; ++c) {
            // Each channel's header is a signed 16-bit first sample, low byte first, and a step
            // index. Every block restarts from it, so no state passes between blocks. The index is
            // capped because it comes straight from the data.
            s[c].predictor = int16_t(b[4 * c] | b[4 * c + 1] << 8);
            s[c].index = std::min<int32_t>(b[4 * c + 2], 88);
            out[c] = s[c].predictor << 8;
        }
        out += channels;
        const int32_t frames = ImaFramesPerBlock(bytes, channels) - 1;
        if (channels == 1) {
            for (int32_t i = 0; i < frames; ++i) {
                // The low nibble comes first here, the reverse of the tone format.
                const uint8_t byte = b[4 + i / 2];
                *out++ = s[0].Next(i % 2 ? byte >> 4 : byte & 15) << 8;
            }
            continue;
        }
        // Stereo data alternate groups of 4 bytes (8 samples) per channel.
        for (int32_t i = 0; i < frames; ++i) {
            const int32_t group = i / 8, within = i % 8;
            for (int c = 0; c < 2; ++c) {
                // For frame 9 on the right, group 1 and within 1 lead to b[20] and its high
                // nibble.
                const uint8_t byte = b[8 + group * 8 + c * 4 + within / 2];
                out[c] = s[c].Next(within % 2 ? byte >> 4 : byte & 15) << 8;
            }
            out += 2;
        }
    }
}

// The melody engine's codes come out at 32000 Hz whatever their rate.
int32_t MelodyFrames(const Format& f, int32_t length)
{
    // 100 bytes of 4-bit mono at 8000 Hz hold 200 codes, and each becomes 4 frames, so 800.
    return int32_t(int64_t(length) * 8 / (f.bits * f.channels) * (32000 / f.rate));
}

// Stereo data are two halves, left then right, each decoded by a decoder of
// its own; mono data give both sides. The decoder's levels stay at unity
// and its values are moved up by 8, as the other codecs' are.
void DecodeMelody(const Format& f, const Input& in, int32_t frames, int32_t* out)
{
    const int32_t half = in.length / f.channels;
    std::vector<int16_t> pcm(size_t(frames) * 2);
    for (int c = 0; c < f.channels; ++c) {
        // A new decoder for each half keeps the left side's adaptation out of the right.
        EmuCodec codec;
        if (!EmuCodec_Init(codec, EmuCodec_FormatType(uint32_t(f.rate), f.bits)))
            return;
        EmuCodec_SetLevels(codec, 4095, 4095);
        const int32_t made = EmuCodec_Decode(codec, in.data + c * half, uint32_t(half), pcm.data(), frames);
        // Only the frames really made are written; the rest of the caller's buffer stays as it
        // was. The decoder's output is in pairs, and the first value of each is used.
        for (int32_t i = 0; i < made; ++i)
            for (int side = 0; side < 2; ++side)
                if (f.channels == 1 || side == c)
                    out[2 * i + side] = int32_t(pcm[size_t(2 * i)]) * 256;
    }
}

// Returns the frame count when there is no output, 0 after writing samples, and -1 on failure. The
// buffer size is checked before anything is written.
int32_t Decode(CodecHandle h, const Input* in, const Output* out)
{
    if (!h || !in || !in->data || in->length < 0 || !S(h)->formatSet)
        return -1;
    State& s = *S(h);
    const Format& f = s.format;
    int32_t frames = 0;
    switch (s.type) {
    case kZAudioToneAdpcm: frames = f.channels == 1 ? in->length * 2 : in->length; break;
    case kZAudioImaAdpcm: frames = ImaFrames(f, in->length); break;
    case kZAudioOndec2: frames = in->length * 2; break;
    case kZAudioMelodyAdpcm: frames = MelodyFrames(f, in->length); break;
    default: return -1;
    }
    if (!out)
        return frames;
    if (!out->buffer)
        return -1;
    switch (s.type) {
    case kZAudioToneAdpcm:
        if (int64_t(out->bytes) < int64_t(frames) * f.channels * 4)
            return -1;
        DecodeTone(*in, f.channels, out->buffer);
        return 0;
    case kZAudioImaAdpcm:
        if (int64_t(out->bytes) < int64_t(frames) * f.channels * 4)
            return -1;
        DecodeIma(f, *in, out->buffer);
        return 0;
    case kZAudioMelodyAdpcm:
        // The output has two channels whatever the input has, so the size is not taken from
        // f.channels.
        if (int64_t(out->bytes) < int64_t(frames) * 2 * 4)
            return -1;
        DecodeMelody(f, *in, frames, out->buffer);
        return 0;
    // Only the outside codec gets here, since the first switch has turned unknown types away.
    default: {
        const int32_t n = in->length * 2 * f.channels;
        if (int64_t(out->bytes) < int64_t(n) * 4)
            return -1;
        std::vector<int16_t> temp(static_cast<size_t>(n));
        const int32_t written = s.ondec2(in->data, in->length, temp.data(), n * 2, f.channels);
        if (written <= 0)
            return -1;
        // The return value is in bytes, so half of it is the sample count, capped at the size of
        // temp. Samples beyond it are left untouched.
        for (int32_t i = 0; i < std::min(n, written / 2); ++i)
            out->buffer[i] = temp[size_t(i)] * 256;
        return 0;
    }
    }
}

// Only Open differs between the tables; the other functions find the type in the handle.
template <int32_t T>
constexpr Codec kCodec = {kCodecSize, Open<T>, Close, SetFormat, OutputFormat, Decode, Type};

}  // namespace

const Codec& ToneAdpcmCodec() { return kCodec<kZAudioToneAdpcm>; }
const Codec& MelodyAdpcmCodec() { return kCodec<kZAudioMelodyAdpcm>; }
const Codec& Ondec2Codec() { return kCodec<kZAudioOndec2>; }
const Codec& ImaAdpcmCodec() { return kCodec<kZAudioImaAdpcm>; }

}  // namespace pp
