// Sound output: one PCM stream of 16-bit interleaved frames, pulled from a
// procedure on the output's own thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct AudioFormat {
    int rate = 32000;
    int channels = 2;
    int framesPerPull = 512;  // frames asked for by each pull
};

// Fills `frames` × channels samples. Runs on the output's thread, never on
// the caller's; it must not block for long, or the output runs dry.
using AudioPull = void (*)(void* user, int16_t* samples, int frames);

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts pulling. False when the device refused.
    [[nodiscard]] virtual bool start() = 0;
    // Stops pulling; no pull runs after it returns.
    virtual void stop() = 0;
    [[nodiscard]] virtual const AudioFormat& format() const = 0;
};

// Which sink OpenAudioOutput makes: NEXASIM_AUDIO=sdl (the default: SDL2
// audio, whose own SDL_AUDIODRIVER picks the device, "dummy" or "disk" in CI),
// "null" (pulled at the real-time pace, the samples dropped) or "wav:FILE"
// (pulled at the real-time pace, the samples written to FILE).
// Null when no output can be made; the reason is in the debug output.
[[nodiscard]] std::unique_ptr<AudioOutput> OpenAudioOutput(const AudioFormat& format, AudioPull pull, void* user);

// The sinks by name, for tests and tools that choose one themselves.
[[nodiscard]] std::unique_ptr<AudioOutput> OpenNullAudioOutput(const AudioFormat& format, AudioPull pull, void* user);
[[nodiscard]] std::unique_ptr<AudioOutput> OpenWavAudioOutput(const AudioFormat& format, AudioPull pull, void* user,
                                                              const std::string& path);
[[nodiscard]] std::unique_ptr<AudioOutput> OpenSdlAudioOutput(const AudioFormat& format, AudioPull pull, void* user);

// The frames all outputs of this process have played (handed to their device
// or sink) since it started: a clock of the sound itself, which a loaded
// machine slows just as it slows the output, where the wall clock runs on.
[[nodiscard]] uint64_t AudioFramesPlayed();

// The names of the sound output devices the audio driver offers, in its
// order; empty when there are none or no driver.
[[nodiscard]] std::vector<std::string> AudioOutputDeviceNames();

}  // namespace plat
