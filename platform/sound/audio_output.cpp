// Sound output: the SDL2 device and the paced null and WAV-file sinks.
#include "platform/sound/audio_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sys/debug.h"

namespace plat {
namespace {

// Sound is produced by calling the caller's pull procedure for blocks of samples, either from a
// thread timed by the steady clock or from SDL's audio callback. The Open functions check the
// arguments and return an output that stays silent until start(), and stop() waits for a pull that
// is under way. Both kinds of output add the frames of each pull to this one process-wide counter,
// which is atomic because several outputs may run while other threads read it. SDL's audio
// subsystem is started through one helper, which installs the log handler first.
std::atomic<uint64_t> gFramesPlayed{0};

// A sink without a device: a thread of its own pulls a buffer each time the
// real-time clock says the previous one would have played.
class PacedOutput : public AudioOutput {
public:
    PacedOutput(const AudioFormat& format, AudioPull pull, void* user, std::FILE* file)
        : format_(format), pull_(pull), user_(user), file_(file) {}
    ~PacedOutput() override
    {
        // The thread has to be gone before the header is written, because run() uses file_ and
        // dataBytes_ without a lock. Destroying a std::thread that is still joinable would also
        // end the program.
        stop();
        if (file_) {
            finishWav();
            std::fclose(file_);
        }
    }
    bool start() override
    {
        // The exchange sets the flag and tells whether it was already set, so a second start()
        // makes no second thread.
        if (running_.exchange(true))
            return true;
        thread_ = std::thread([this] { run(); });
        return true;
    }
    void stop() override
    {
        if (!running_.exchange(false))
            return;
        // The loop looks at the flag once per period, so the join can last for the rest of the
        // current sleep: up to 16 ms with 512 frames at 32000 Hz.
        if (thread_.joinable())
            thread_.join();
    }
    const AudioFormat& format() const override { return format_; }

    // Reserves the 44 header bytes with zeros so that samples land right behind them. It must run
    // before start(), or the first samples would take that place.
    void beginWav()
    {
        uint8_t header[44] = {};
        std::fwrite(header, 1, sizeof header, file_);
    }

private:
    void run()
    {
        std::vector<int16_t> samples(size_t(format_.framesPerPull) * size_t(format_.channels));
        // Widened to 64 bits before the multiplication, since from 2148 frames on the product no
        // longer fits a 32-bit int. For 80 frames at 8000 Hz the period is 10000 microseconds.
        const auto period = std::chrono::microseconds(int64_t(format_.framesPerPull) * 1000000 / format_.rate);
        auto next = std::chrono::steady_clock::now();
        while (running_.load()) {
            pull_(user_, samples.data(), format_.framesPerPull);
            // Adds what fwrite reports as written, not what was pulled, so after a short write the
            // header's length still follows the file.
            if (file_)
                dataBytes_ += uint32_t(std::fwrite(samples.data(), sizeof(int16_t), samples.size(), file_) * sizeof(int16_t));
            gFramesPlayed += uint64_t(format_.framesPerPull);
            // The deadline moves on from the previous deadline, not from the present time, so
            // small delays do not add up. A thread that wakes late finds deadlines already past
            // and pulls without sleeping until it has caught up.
            next += period;
            std::this_thread::sleep_until(next);
        }
    }
    // Stores the lowest byte first, as WAV files need on any machine: 0x01020304 becomes 04 03 02
    // 01.
    static void put32(uint8_t* p, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(v >> (8 * i));
    }
    static void put16(uint8_t* p, uint16_t v)
    {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }
    // The RIFF header is written last, when the data length is known.
    void finishWav()
    {
        uint8_t h[44];
        std::memcpy(h, "RIFF", 4);
        // The RIFF size leaves out the eight bytes up to and including itself, hence 36 of the 44
        // header bytes plus the data. One pull of 80 stereo frames is 320 data bytes and gives
        // 356.
        put32(h + 4, 36 + dataBytes_);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        put32(h + 16, 16);
        put16(h + 20, 1);
        put16(h + 22, uint16_t(format_.channels));
        put32(h + 24, uint32_t(format_.rate));
        // Bytes per second, at two bytes a sample: 8000 Hz stereo gives 32000.
        put32(h + 28, uint32_t(format_.rate * format_.channels * 2));
        put16(h + 32, uint16_t(format_.channels * 2));
        put16(h + 34, 16);
        std::memcpy(h + 36, "data", 4);
        put32(h + 40, dataBytes_);
        // Goes back over the zeros that beginWav() wrote; the samples after them stay untouched.
        std::fseek(file_, 0, SEEK_SET);
        std::fwrite(h, 1, sizeof h, file_);
    }

    AudioFormat format_;
    AudioPull pull_;
    void* user_;
    std::FILE* file_;
    uint32_t dataBytes_ = 0;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

// The sound system's library writes its complaints (a machine without a
// sound card makes a dozen lines at each try) to the terminal unless given a
// handler; SDL loads it by itself, so it is reached the same way.
void LogSoundSystemError(const char* file, int line, const char* function, int err, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The error number may come with either sign, so -2 and 2 give the same text; zero adds no
    // text at all.
    DebugPrintf("sound: %s:%d (%s) %s%s%s\n", file, line, function, text, err ? ": " : "",
                err ? std::strerror(err < 0 ? -err : err) : "");
}

// Before every start of SDL's audio, which is when the library first speaks.
void QuietSoundSystem()
{
    // A static local is initialised once even when threads arrive together, so the handler is
    // looked up a single time per process. Without the library or the symbol nothing is installed,
    // and audio starts all the same.
    static const bool once = [] {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        // Kept loaded: the handler is the library's own state.
        if (void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL))
            if (auto* set = reinterpret_cast<int (*)(Handler)>(dlsym(library, "snd_lib_error_set_handler")))
                (void)set(&LogSoundSystemError);
        return true;
    }();
    (void)once;
}

// Returns zero on success. SDL counts these starts, so each successful one needs its own
// SDL_QuitSubSystem.
int StartSdlAudio()
{
    QuietSoundSystem();
    return SDL_InitSubSystem(SDL_INIT_AUDIO);
}

class SdlOutput : public AudioOutput {
public:
    SdlOutput(const AudioFormat& format, AudioPull pull, void* user) : format_(format), pull_(pull), user_(user) {}
    ~SdlOutput() override
    {
        // Teardown runs in reverse of open(): callbacks end, the device closes, then the subsystem
        // is released. The two checks let it follow an open() that failed halfway.
        stop();
        if (device_)
            SDL_CloseAudioDevice(device_);
        if (initialised_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool open()
    {
        if (StartSdlAudio() != 0) {
            DebugPrintf("sound: SDL audio cannot start: %s\n", SDL_GetError());
            return false;
        }
        // Set before the device is tried, so that the destructor releases the subsystem even if no
        // device opens.
        initialised_ = true;
        SDL_AudioSpec want{};
        want.freq = format_.rate;
        want.format = AUDIO_S16SYS;
        want.channels = uint8_t(format_.channels);
        want.samples = uint16_t(format_.framesPerPull);
        want.callback = &SdlOutput::callback;
        // SDL keeps this pointer for its callbacks, so the object must stay at its address until
        // the device is closed.
        want.userdata = this;
        SDL_AudioSpec have{};
        // The device converts whatever it has from our format: the pull
        // procedure always sees the format it asked for.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device_) {
            DebugPrintf("sound: no audio device: %s\n", SDL_GetError());
            return false;
        }
        return true;
    }
    bool start() override
    {
        // SDL opens devices paused, so the first pull cannot come before this call.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    void stop() override
    {
        if (device_)
            SDL_PauseAudioDevice(device_, 1);
        // Pausing stops further callbacks; taking the device lock waits for one
        // that is running.
        if (device_) {
            SDL_LockAudioDevice(device_);
            SDL_UnlockAudioDevice(device_);
        }
    }
    const AudioFormat& format() const override { return format_; }

private:
    static void callback(void* userdata, Uint8* stream, int length)
    {
        auto* self = static_cast<SdlOutput*>(userdata);
        // SDL gives the length in bytes: 2048 bytes of stereo are 512 frames.
        const int frameBytes = int(sizeof(int16_t)) * self->format_.channels;
        self->pull_(self->user_, reinterpret_cast<int16_t*>(stream), length / frameBytes);
        gFramesPlayed += uint64_t(length / frameBytes);
    }

    AudioFormat format_;
    AudioPull pull_;
    void* user_;
    SDL_AudioDeviceID device_ = 0;
    bool initialised_ = false;
};

}  // namespace

uint64_t AudioFramesPlayed() { return gFramesPlayed.load(); }

std::unique_ptr<AudioOutput> OpenNullAudioOutput(const AudioFormat& format, AudioPull pull, void* user)
{
    if (!pull || format.rate <= 0 || format.channels <= 0 || format.framesPerPull <= 0)
        return nullptr;
    return std::make_unique<PacedOutput>(format, pull, user, nullptr);
}

std::unique_ptr<AudioOutput> OpenWavAudioOutput(const AudioFormat& format, AudioPull pull, void* user,
                                                const std::string& path)
{
    // Checked before the file is opened, because mode "wb" would empty an existing file even for a
    // refused format.
    if (!pull || format.rate <= 0 || format.channels <= 0 || format.framesPerPull <= 0)
        return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        DebugPrintf("sound: cannot write %s\n", path.c_str());
        return nullptr;
    }
    // From here the output owns the file and closes it in its destructor.
    auto output = std::make_unique<PacedOutput>(format, pull, user, file);
    output->beginWav();
    return output;
}

std::unique_ptr<AudioOutput> OpenSdlAudioOutput(const AudioFormat& format, AudioPull pull, void* user)
{
    if (!pull || format.rate <= 0 || format.channels <= 0 || format.framesPerPull <= 0)
        return nullptr;
    auto output = std::make_unique<SdlOutput>(format, pull, user);
    if (!output->open())
        return nullptr;
    return output;
}

std::unique_ptr<AudioOutput> OpenAudioOutput(const AudioFormat& format, AudioPull pull, void* user)
{
    // "null" must match exactly, while "wav:" is a prefix whose remainder is the path. Any other
    // value, or none, leads to SDL.
    const char* choice = std::getenv("NEXASIM_AUDIO");
    if (choice && std::strcmp(choice, "null") == 0)
        return OpenNullAudioOutput(format, pull, user);
    if (choice && std::strncmp(choice, "wav:", 4) == 0)
        return OpenWavAudioOutput(format, pull, user, choice + 4);
    return OpenSdlAudioOutput(format, pull, user);
}

}  // namespace plat

namespace plat {

std::vector<std::string> AudioOutputDeviceNames()
{
    std::vector<std::string> names;
    if (StartSdlAudio() != 0)
        return names;
    // SDL may answer -1 when it cannot list the devices; the loop then adds no names.
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0))
            names.emplace_back(name);
    // The names are copied into strings before this, as SDL owns the originals.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

}  // namespace plat
