// pcmpipe's decoding, resampling and mixing. Slots are decoded on their
// first start, so that rendering never decodes or allocates.
#include "sound/pcmpipe/pp_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace pp {

namespace {

// Compressed slots become 32-bit samples at 32000 Hz, and active voices are mixed from them in
// blocks of 128 frames. StartVoice decodes a slot on its first start, keeps the result in the slot
// and claims a voice, which holds only indexes and a position; Render looks the samples up again
// for every block. The gain and interpolation tables are shared by all objects and built once.
struct Curves {
    int32_t volume[128];
    int32_t pan[129];
    int16_t kernel[2049];
};

// Sums the power series of the modified Bessel function; each term is the one before times (x /
// 2k) squared. At 0 the result is 1.
double BesselI0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

Curves MakeCurves()
{
    Curves c{};
    for (int i = 0; i < 128; ++i) {
        // 16129 is 127 squared, so 127 gives exactly 65535.
        c.volume[i] = int32_t(65535LL * i * i / 16129);
        c.pan[i] = int32_t(65535 * std::cos(i / 127.0 * M_PI / 2));
    }
    // Render reads the right side at 128 - i, which reaches 128 when i is 0. The cosine would be
    // slightly negative there, so the entry is set to 0.
    c.pan[128] = 0;
    constexpr double kBeta = 8.5;
    // One half of a symmetric windowed sinc, 512 steps to a sample and four samples long, with
    // 8192 as unity. It is 0 at whole distances, so a phase of 0 takes a single input sample.
    for (int n = 0; n <= 2048; ++n) {
        const double x = n / 512.0, r = n / 2048.0;
        const double sinc = n == 0 ? 1 : std::sin(M_PI * x) / (M_PI * x);
        const double window = BesselI0(kBeta * std::sqrt(1 - r * r)) / BesselI0(kBeta);
        c.kernel[n] = int16_t(n % 512 == 0 ? (n == 0 ? 8192 : 0) : std::lround(8192 * sinc * window));
    }
    return c;
}

// Resample comes here before any voice can become active, so the tables are never built during a
// render.
const Curves& C()
{
    static const Curves curves = MakeCurves();
    return curves;
}

// The slot changes only after every step has succeeded; after a failure it stays undecoded and the
// next start tries again.
bool Decode(AudioObject& a, Slot& s)
{
    if (!a.selected || a.selected->decode == nullptr)
        return false;
    int32_t type = 0;
    if (a.selected->type(a.selectedHandle, &type) != 0 || type != s.type)
        return false;
    const Format format{s.rate, s.bits, s.channels, s.flag};
    if (a.selected->setFormat(a.selectedHandle, &format) != 0)
        return false;
    const Input in{s.data, s.length};
    // Without an output the codec only returns its frame count, which sizes the buffer for the
    // second call.
    const int32_t n = a.selected->decode(a.selectedHandle, &in, nullptr);
    Format out{};
    if (n <= 0 || a.selected->outputFormat(a.selectedHandle, &out) != 0 || out.rate <= 0 || out.channels < 1 ||
        out.channels > 2)
        return false;
    const int32_t c = out.channels;
    // The zeroed buffer leaves silence wherever the codec writes fewer samples than it announced.
    auto* raw = static_cast<int32_t*>(std::calloc(size_t(n) * size_t(c), sizeof(int32_t)));
    if (!raw)
        return false;
    const Output target{raw, int32_t(int64_t(n) * c * 4)};
    if (a.selected->decode(a.selectedHandle, &in, &target) != 0) {
        std::free(raw);
        return false;
    }
    const int32_t frames = ResampledFrames(n, out.rate);
    auto* resampled = static_cast<int32_t*>(std::calloc(size_t(frames) * size_t(c), sizeof(int32_t)));
    if (!resampled) {
        std::free(raw);
        return false;
    }
    Resample(raw, n, c, out.rate, resampled);
    std::free(raw);
    // The slot now owns the buffer; FreeSlot or a later append releases it.
    s.decoded = resampled;
    s.decodedCount = frames * c;
    s.decodedChannels = c;
    return true;
}

}  // namespace

int32_t VolumeGain(int32_t i) { return C().volume[std::clamp(i, 0, 127)]; }
int32_t PanGain(int32_t i) { return C().pan[std::clamp(i, 0, 128)]; }
int32_t Kernel(int32_t n) { return C().kernel[std::clamp(n, 0, 2048)]; }

// Rounds up, in 64 bits: 100 frames at 44100 Hz make 72.6 and so 73. The rate must be positive.
int32_t ResampledFrames(int32_t frames, int32_t rate)
{
    return int32_t((int64_t(frames) * 32000 + rate - 1) / rate);
}

void Resample(const int32_t* in, int32_t frames, int32_t channels, int32_t rate, int32_t* out)
{
    const int16_t* K = C().kernel;
    int32_t h[2][8] = {};
    int32_t next = 0;
    // Starting at 1 makes the loop take in the first input frame before the first output.
    double x = 1.0;
    const double step = rate / 32000.0;
    const int32_t count = ResampledFrames(frames, rate);
    for (int32_t f = 0; f < count; ++f) {
        while (x >= 1) {
            x -= 1;
            // The output count keeps the position inside the input; this stops a read past the end
            // if the summed steps round upwards.
            if (next >= frames)
                break;
            for (int c = 0; c < channels; ++c) {
                std::memmove(h[c], h[c] + 1, 7 * sizeof(int32_t));
                h[c][7] = in[next * channels + c] >> 6;
            }
            ++next;
        }
        const int p = std::clamp(int(512 * x), 0, 511);
        for (int c = 0; c < channels; ++c) {
            const int32_t* v = h[c];
            // The output lies between v[3] and v[4], four input frames behind the newest. With
            // both shifts a sample of 1000, held as 256000, comes out as 128000.
            const int64_t sum = int64_t(K[p + 1536]) * v[0] + int64_t(K[p + 1024]) * v[1] + int64_t(K[p + 512]) * v[2] +
                                int64_t(K[p]) * v[3] + int64_t(K[512 - p]) * v[4] + int64_t(K[1024 - p]) * v[5] +
                                int64_t(K[1536 - p]) * v[6] + int64_t(K[2048 - p]) * v[7];
            out[f * channels + c] = int32_t(sum >> 8);
        }
        x += step;
    }
}

// Voices go first because Render would read the released samples. Clearing the record makes a
// second call harmless.
void FreeSlot(AudioObject& a, int port, int slot)
{
    for (Voice& v : a.voices)
        if (v.active && v.port == port && v.slot == slot)
            v.active = false;
    Slot& s = a.ports[port].slots[slot];
    std::free(s.data);
    std::free(s.decoded);
    s = Slot{};
}

int32_t StartVoice(AudioObject& a, int port, int channel, int slot, int velocity, int32_t duration)
{
    if (!a.selected || !a.ports[port].open)
        return -14;
    Slot& s = a.ports[port].slots[slot];
    if (!s.data)
        return -14;
    if (!s.decoded && !Decode(a, s))
        return -14;
    Voice* voice = nullptr;
    for (Voice& v : a.voices)
        if (!v.active) {
            voice = &v;
            break;
        }
    // With all voices busy, the one with the lowest start stamp, the oldest, is replaced.
    if (!voice) {
        voice = &a.voices[0];
        for (Voice& v : a.voices)
            if (v.age < voice->age)
                voice = &v;
    }
    int32_t end = s.decodedCount;
    // A millisecond is 32 frames, so 100 ms of stereo end at sample 6400. The 64-bit minimum keeps
    // long durations from overflowing.
    if (duration >= 0)
        end = int32_t(std::min<int64_t>(end, int64_t(duration) * s.decodedChannels * 32));
    *voice = {true, uint8_t(port), uint8_t(channel), uint8_t(slot), uint8_t(velocity), 0, end, s.decodedChannels,
              a.counter++};
    return 0;
}

// Samples are added to what the buses hold, so the caller clears them beforehand. A voice on a
// null bus still advances and ends on time.
void Render(AudioObject& a, int32_t* const* buses)
{
    for (Voice& v : a.voices) {
        const Port& p = a.ports[v.port];
        if (!v.active || !p.open)
            continue;
        const ChannelRecord& ch = p.channels[v.channel];
        const Slot& s = p.slots[v.slot];
        const int bus = s.bus == kZAudioChannelBus ? ch.bus : s.bus;
        int32_t* out = bus < kBuses ? buses[bus] : nullptr;
        const int64_t inner = int64_t(VolumeGain(p.volume)) * VolumeGain(v.velocity) / 65536;
        const int64_t g = int64_t(VolumeGain(a.masterVolume)) * ((VolumeGain(ch.volume) * inner) >> 16) >> 16;
        // Two centred pans give 64, where both sides read entry 64 and are equally loud; 0 is
        // fully left.
        const int i = std::clamp(p.pan + ch.pan - 64, 0, 127);
        const int64_t gl = g * PanGain(i) >> 16, gr = g * PanGain(128 - i) >> 16;
        for (int f = 0; f < kBlockFrames && v.position < v.end; ++f) {
            const int32_t* sample = s.decoded + v.position;
            const int64_t left = sample[0], right = v.channels == 2 ? sample[1] : sample[0];
            if (out) {
                out[2 * f] += int32_t((gl * left) >> 15);
                out[2 * f + 1] += int32_t((gr * right) >> 15);
            }
            v.position += v.channels;
        }
        if (v.position >= v.end)
            v.active = false;
    }
}

}  // namespace pp
