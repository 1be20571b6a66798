// pcmpipe's codecs: each turns one slot's compressed data into signed 32-bit
// samples (16-bit values shifted left by 8) at its output rate.
#pragma once

#include <cstdint>

namespace pp {

struct Format {
    int32_t rate;
    int16_t bits;
    int16_t channels;
    int32_t flag;
};

struct Input {
    const uint8_t* data;
    int32_t length;
};

struct Output {
    int32_t* buffer;
    int32_t bytes;
};

using CodecHandle = void*;

// A codec's table. decode without an output answers the number of output
// frames; with one it fills them and answers 0, or -1 on failure.
struct Codec {
    uint32_t size;  // 28
    int32_t (*open)(CodecHandle* out);
    int32_t (*close)(CodecHandle handle);
    int32_t (*setFormat)(CodecHandle handle, const Format* format);
    int32_t (*outputFormat)(CodecHandle handle, Format* out);
    int32_t (*decode)(CodecHandle handle, const Input* in, const Output* out);
    int32_t (*type)(CodecHandle handle, int32_t* out);
};

inline constexpr uint32_t kCodecSize = 28;

const Codec& ToneAdpcmCodec();
const Codec& MelodyAdpcmCodec();
const Codec& Ondec2Codec();
const Codec& ImaAdpcmCodec();

}  // namespace pp
