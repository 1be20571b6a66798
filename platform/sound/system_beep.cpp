// The desktop's system sounds over the wave output.
#include "platform/sound/system_beep.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/wave_out.h"

namespace plat {
namespace {

constexpr int32_t kRate = 22050;

void Played(void*, int32_t) {}

std::mutex gLock;
std::unique_ptr<WaveOut> gOut;

}  // namespace

bool SystemBeepPlaying()
{
    std::lock_guard<std::mutex> hold(gLock);
    return gOut && gOut->playing(0);
}

void SystemBeepClose()
{
    std::unique_ptr<WaveOut> out;
    {
        std::lock_guard<std::mutex> hold(gLock);
        out.swap(gOut);
    }
}

bool SystemBeep(bool warning)
{
    std::lock_guard<std::mutex> hold(gLock);
    std::unique_ptr<WaveOut>& out = gOut;
    if (!out)
        out = OpenWaveOut(kRate, 1, Played, nullptr);
    if (!out)
        return false;
    if (out->playing(0))
        return true;
    // A lower, longer tone warns; a short high one informs.
    const double frequency = warning ? 440.0 : 880.0;
    const int32_t frames = kRate * (warning ? 200 : 120) / 1000;
    std::vector<int16_t> tone(static_cast<size_t>(frames));
    constexpr double kPi = 3.14159265358979323846;
    for (int32_t i = 0; i < frames; ++i) {
        // Faded in and out over the first and last fifth, so it does not click.
        const double edge = std::fmin(1.0, 5.0 * std::fmin(i, frames - 1 - i) / frames);
        tone[static_cast<size_t>(i)] =
            static_cast<int16_t>(8000.0 * edge * std::sin(2.0 * kPi * frequency * i / kRate));
    }
    return out->write(0, tone.data(), tone.size() * sizeof(int16_t));
}

}  // namespace plat
