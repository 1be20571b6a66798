// Fuzz target of the audio module's codecs over the sampled parts of
// melodies: the tone generator's ADPCM, the melody engine's ADPCM and IMA
// ADPCM each take the data in the format its first bytes give, decode it,
// and the result is resampled to 32000 Hz as a slot's first start does.
//
// Input: three bytes of format (rate, bits, channels and flag), then the
// compressed data. A decode writes no more than the count it answered and
// reads nothing past the data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "sound/pcmpipe/pp_audio.h"
#include "sound/pcmpipe/pp_codecs.h"

namespace {

constexpr int32_t kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 12000, 0};

void Run(const pp::Codec& codec, const pp::Format& format, const uint8_t* data, int32_t length)
{
    pp::CodecHandle h = nullptr;
    if (codec.open(&h) != 0)
        return;
    const pp::Input in{data, length};
    pp::Format out{};
    const int32_t n = codec.setFormat(h, &format) == 0 ? codec.decode(h, &in, nullptr) : -1;
    if (n > 0 && n <= 1 << 20 && codec.outputFormat(h, &out) == 0 && out.rate > 0 && out.channels >= 1 &&
        out.channels <= 2) {
        // One spare sample past the count, which no decode may write.
        const size_t samples = size_t(n) * size_t(out.channels);
        std::vector<int32_t> pcm(samples + 1, 0x5A5A5A5A);
        const pp::Output target{pcm.data(), int32_t(samples * 4)};
        if (codec.decode(h, &in, &target) == 0) {
            if (pcm[samples] != 0x5A5A5A5A)
                std::abort();
            std::vector<int32_t> resampled(size_t(pp::ResampledFrames(n, out.rate)) * size_t(out.channels));
            pp::Resample(pcm.data(), n, out.channels, out.rate, resampled.data());
        }
    }
    codec.close(h);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const pp::Format format{kRates[data[0] & 7], int16_t(data[1] & 7), int16_t(data[2] & 3), data[2] >> 2 & 1};
    // The data held apart, so that a read past its end is seen.
    const int32_t length = int32_t(size - 3);
    const std::unique_ptr<uint8_t[]> copy(new uint8_t[size_t(length) + 1]);
    std::copy(data + 3, data + size, copy.get());
    for (const pp::Codec* codec : {&pp::ToneAdpcmCodec(), &pp::MelodyAdpcmCodec(), &pp::ImaAdpcmCodec()})
        Run(*codec, format, copy.get(), length);
    return 0;
}
