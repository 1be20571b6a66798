// An audio module for the plug-in's tests: it plays nothing and counts the
// objects made of it; TP5_FAKE_AUDIO_SIZE gives its table another size word.
#include <atomic>
#include <cstdlib>

#include "sound/modules/zaudio_api.h"

namespace {

std::atomic<int32_t> creates{0};

zaudio_api MakeTable()
{
    zaudio_api t = SilentZAudio();
    t.create = [](ZAudioObject* out) {
        ++creates;
        *out = &creates;
        return 0;
    };
    return t;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const zaudio_api* zaudio_entry()
{
    // The size is read at each entry: the module may stay loaded between
    // the plug-ins that bind it.
    static zaudio_api table = MakeTable();
    const char* size = std::getenv("TP5_FAKE_AUDIO_SIZE");
    table.size = size ? uint32_t(std::atoi(size)) : kZAudioApiSize;
    return &table;
}

extern "C" __attribute__((visibility("default"))) int32_t FakeAudioCreates() { return creates; }
