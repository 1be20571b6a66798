// A synthesizer module that records the calls the emulation makes.
#pragma once

#include <string>
#include <vector>

#include "sound/modules/synth_module_api.h"
#include "sound/tonelib5zq/emu.h"

struct FakeSynth {
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    static void Record(const char* name, SynthInstance instance, std::initializer_list<int> values)
    {
        std::string line = name;
        // Instances by the sequencer they serve.
        int sequencer = -1;
        for (int n = 0; n < kEmuSequencers; ++n)
            if (EmuState().instances[n] == instance)
                sequencer = n;
        line += " s" + std::to_string(sequencer);
        for (int v : values)
            line += " " + std::to_string(v);
        Calls().push_back(line);
    }
    static const SynthModuleAPI& Api()
    {
        static intptr_t next = 0;
        static const SynthModuleAPI api = {
            .size = kSynthModuleApiSize,
            .createInstance = [](SynthInstance* out) { *out = reinterpret_cast<SynthInstance>(++next); return 0; },
            .destroyInstance = [](SynthInstance) { return 0; },
            .render = [](SynthInstance, int32_t* const*) { return 0; },
            .setOption = [](SynthInstance i, const SynthOption* o) { Record("option", i, {o->kind, o->a}); return 0; },
            .openPart = [](SynthInstance, int32_t, int32_t) { return 0; },
            .closePart = [](SynthInstance, int32_t) { return 0; },
            .channelParam = [](SynthInstance i, int32_t, const SynthChannelParam* r) { Record("param", i, {r->selector, r->channel, r->value}); return 0; },
            .resetPart = [](SynthInstance i, int32_t, int32_t) { Record("reset", i, {}); return 0; },
            .noteOn = [](SynthInstance i, int32_t, int32_t c, int32_t k, int32_t v) { Record("on", i, {c, k, v}); return 0; },
            .noteOff = [](SynthInstance i, int32_t, int32_t c, int32_t k) { Record("off", i, {c, k}); return 0; },
            .program = [](SynthInstance i, int32_t, int32_t c, int32_t b, int32_t, int32_t p, int32_t) { Record("program", i, {c, b, p}); return 0; },
            .channelVolume = [](SynthInstance i, int32_t, int32_t c, int32_t v) { Record("volume", i, {c, v}); return 0; },
            .pan = [](SynthInstance, int32_t, int32_t, int32_t) { return 0; },
            .expression = [](SynthInstance, int32_t, int32_t, int32_t) { return 0; },
            .channelValue14 = [](SynthInstance, int32_t, int32_t, int32_t) { return 0; },
            .channelValue15 = [](SynthInstance, int32_t, int32_t, int32_t) { return 0; },
            .keyValue16 = [](SynthInstance, int32_t, int32_t, int32_t) { return 0; },
            .hold = [](SynthInstance i, int32_t, int32_t c, int32_t v) { Record("hold", i, {c, v}); return 0; },
            .pitchBend = [](SynthInstance i, int32_t, int32_t c, int32_t v) { Record("bend", i, {c, v}); return 0; },
            .bendRange = [](SynthInstance, int32_t, int32_t, int32_t) { return 0; },
            .modulation = [](SynthInstance, int32_t, int32_t, int32_t) { return 0; },
            .allSoundOff = [](SynthInstance i, int32_t, int32_t c) { Record("silence", i, {c}); return 0; },
            .resetControllers22 = [](SynthInstance, int32_t, int32_t) { return 0; },
            .resetControllers23 = [](SynthInstance, int32_t, int32_t) { return 0; },
            .masterVolume = [](SynthInstance, int32_t, int32_t) { return 0; },
            .masterBalance = [](SynthInstance, int32_t, int32_t) { return 0; },
            .reserved = {},
        };
        return api;
    }
    // The calls of one kind ("on", "off", ...), in order.
    static std::vector<std::string> Of(const std::string& kind)
    {
        std::vector<std::string> out;
        for (const std::string& call : Calls())
            if (call.rfind(kind + " ", 0) == 0)
                out.push_back(call);
        return out;
    }
};
