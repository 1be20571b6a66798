// Wave output: PCM buffers written one at a time and played in order, each
// reported when the device has played it, as the desktop's wave-out device
// works; over an AudioOutput of the chosen sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/sound/audio_output.h"

namespace plat {

// Told on the output's thread that a buffer was played (or dropped by a
// reset); the index is the writer's.
using WaveDone = void (*)(void* user, int32_t index);

class WaveOut {
public:
    virtual ~WaveOut() = default;
    // Queues a copy of the bytes (16-bit frames of the output's format)
    // under the index; false when the index is queued already or the
    // buffer is empty.
    [[nodiscard]] virtual bool write(int32_t index, const void* bytes, size_t length) = 0;
    // True while the buffer of the index is queued or playing.
    [[nodiscard]] virtual bool playing(int32_t index) const = 0;
    // Drops every queued buffer; each is reported done.
    virtual void reset() = 0;
};

// The PCM formats the default wave-out device reports, as the desktop's
// capability word has them (bit 0x40 22.05 kHz mono 16-bit, 0x80 22.05 kHz
// stereo 16-bit, ...). Every sink converts what it is given, so all are
// reported; NEXASIM_AUDIO_FORMATS (a hexadecimal word) stands for a device
// that reports less.
inline constexpr uint32_t kWaveFormat_22kMono16 = 0x40;
inline constexpr uint32_t kWaveFormat_22kStereo16 = 0x80;
[[nodiscard]] uint32_t WaveOutFormats();

// The default sink of OpenAudioOutput at the rate and channels; nothing
// when no output can be made.
[[nodiscard]] std::unique_ptr<WaveOut> OpenWaveOut(int32_t rate, int32_t channels, WaveDone done, void* user);

}  // namespace plat
