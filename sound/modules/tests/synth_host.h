// What a test needs to drive a synthesizer module as its callers do: the
// module loaded by file name and the ten bus buffers of one block.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/sys/library.h"
#include "sound/modules/synth_module_api.h"

namespace sound_test {

struct SynthModule {
    plat::Library library;
    const SynthModuleAPI* api = nullptr;
    explicit SynthModule(const char* path)
    {
        if (library.load(path))
            if (auto entry = library.function<SynthModuleEntryProc>("SynthModuleEntry"))
                api = entry();
    }
};

// Eight spare values behind each buffer show a write past its end.
struct Buses {
    int32_t data[kSynthBufferCount][kSynthBufferSamples + 8];
    int32_t* pointers[kSynthBufferCount];
    Buses()
    {
        Clear();
        for (int b = 0; b < kSynthBufferCount; ++b)
            pointers[b] = data[b];
    }
    Buses(const Buses&) = delete;
    void Clear() { std::memset(data, 0, sizeof data); }
    int64_t Energy(int bus, int from = 0, int to = kSynthBufferSamples) const
    {
        int64_t e = 0;
        for (int i = from; i < to; ++i)
            e += std::abs(int64_t(data[bus][i]));
        return e;
    }
};

}  // namespace sound_test
