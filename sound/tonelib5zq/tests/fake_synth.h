// A synthesizer module that records the calls the emulation makes.
#pragma once

#include <string>
#include <vector>

#include "sound/modules/synth_module_api.h"
#include "sound/tonelib5zq/emu.h"

// Stands in for the synthesizer by handing out a table of entry points that mostly just write down
// their calls. A recorded call becomes one text line of kind, sequencer and values, and a test
// reads these lines back as a whole or by kind. The call list and the last channel wave are static
// and shared by the whole process, so a test that wants only its own calls must clear the list
// first.
struct FakeSynth {
    // The reference gives access to the list itself, so a caller can clear it as well as read it.
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    // Turns one call into a line such as "on s0 2 60 100" for channel 2, key 60 and velocity 100
    // on sequencer 0.
    static void Record(const char* name, SynthInstance instance, std::initializer_list<int> values)
    {
        std::string line = name;
        // Instances by the sequencer they serve.
        int sequencer = -1;
        // The lookup uses the emulation's instance table at the moment of the call. An instance
        // that is not in it is written as "s-1", and if two sequencers share one instance, the
        // higher number is kept.
        for (int n = 0; n < kEmuSequencers; ++n)
            if (EmuState().instances[n] == instance)
                sequencer = n;
        line += " s" + std::to_string(sequencer);
        for (int v : values)
            line += " " + std::to_string(v);
        Calls().push_back(line);
    }
    // The wave of the last channel-wave call that gave one.
    static SynthChannelWave& LastWave()
    {
        // Being static, the wave is all zero until the first one arrives, and it then stays until
        // another replaces it.
        static SynthChannelWave wave;
        return wave;
    }
    static const SynthModuleAPI& Api()
    {
        // Handles are plain counters starting at 1, so a created instance is never null and a
        // handle is not reused after SynthDestroy.
        static intptr_t next = 0;
        // Every entry returns 0. Entries without a Record call leave no line, so a test cannot see
        // pans, expression or tuning here, and SynthRender leaves its buffers untouched.
        static const SynthModuleAPI api = {
            .size = kSynthModuleApiSize,
            .SynthCreate = [](SynthInstance* out) { *out = reinterpret_cast<SynthInstance>(++next); return 0; },
            .SynthDestroy = [](SynthInstance) { return 0; },
            .SynthRender = [](SynthInstance, int32_t* const*) { return 0; },
            .SynthSetGlobal = [](SynthInstance i, const SynthGlobalRecord* r) { Record("option", i, {r->kind, r->value & 0xFF}); return 0; },
            .SynthOpenPart = [](SynthInstance, int32_t, int32_t) { return 0; },
            .SynthClosePart = [](SynthInstance, int32_t) { return 0; },
            .SynthExtended = [](SynthInstance i, int32_t, const SynthExtendedRecord* r) {
                // The third value depends on the form of the record: its byte count when it
                // carries bytes, otherwise its second value.
                Record("param", i, {r->kind, r->value, r->bytes ? r->length : r->value2});
                // The wave is copied out, so a test can read it after the call without relying on
                // the record's pointer. A length other than the exact structure size leaves the
                // previous wave in place.
                if (r->kind == kSynthChannelWave && r->bytes && r->length == int32_t(sizeof(SynthChannelWave)))
                    LastWave() = *reinterpret_cast<const SynthChannelWave*>(r->bytes);
                return 0;
            },
            .SynthResetPart = [](SynthInstance i, int32_t, int32_t) { Record("reset", i, {}); return 0; },
            .SynthNoteOn = [](SynthInstance i, int32_t, int32_t c, int32_t k, int32_t v) { Record("on", i, {c, k, v}); return 0; },
            .SynthNoteOff = [](SynthInstance i, int32_t, int32_t c, int32_t k) { Record("off", i, {c, k}); return 0; },
            .SynthProgram = [](SynthInstance i, int32_t, int32_t c, int32_t b, int32_t, int32_t p, int32_t) { Record("program", i, {c, b, p}); return 0; },
            .SynthVolume = [](SynthInstance i, int32_t, int32_t c, int32_t v) { Record("volume", i, {c, v}); return 0; },
            .SynthPan = [](SynthInstance, int32_t, int32_t, int32_t) { return 0; },
            .SynthExpression = [](SynthInstance, int32_t, int32_t, int32_t) { return 0; },
            .SynthPressure = [](SynthInstance, int32_t, int32_t, int32_t) { return 0; },
            .SynthFineTune = [](SynthInstance, int32_t, int32_t, int32_t) { return 0; },
            .SynthCoarseTune = [](SynthInstance, int32_t, int32_t, int32_t) { return 0; },
            .SynthSustain = [](SynthInstance i, int32_t, int32_t c, int32_t v) { Record("hold", i, {c, v}); return 0; },
            .SynthPitchBend = [](SynthInstance i, int32_t, int32_t c, int32_t v) { Record("bend", i, {c, v}); return 0; },
            .SynthBendRange = [](SynthInstance, int32_t, int32_t, int32_t) { return 0; },
            .SynthModulation = [](SynthInstance, int32_t, int32_t, int32_t) { return 0; },
            .SynthSoundOff = [](SynthInstance i, int32_t, int32_t c) { Record("silence", i, {c}); return 0; },
            .SynthNotesOff = [](SynthInstance, int32_t, int32_t) { return 0; },
            .SynthResetControllers = [](SynthInstance, int32_t, int32_t) { return 0; },
            .SynthMasterVolume = [](SynthInstance, int32_t, int32_t) { return 0; },
            .SynthMasterPan = [](SynthInstance, int32_t, int32_t) { return 0; },
            .SynthPartBalance = [](SynthInstance, int32_t, int32_t) { return 0; },
            .SynthMasterCoarseTune = [](SynthInstance, int32_t, int32_t) { return 0; },
            .SynthMasterFineTune = [](SynthInstance, int32_t, int32_t) { return 0; },
            .SynthDrumMap = [](SynthInstance, const void*, int32_t, const int32_t*) { return 0; },
            .SynthReserved = [](SynthInstance, int32_t, const uint8_t*, int32_t) { return 0; },
        };
        return api;
    }
    // The calls of one kind ("on", "off", ...), in order.
    static std::vector<std::string> Of(const std::string& kind)
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 makes this a prefix test. The added space ends the
        // word, so "on" does not also pick up "option" lines.
        for (const std::string& call : Calls())
            if (call.rfind(kind + " ", 0) == 0)
                out.push_back(call);
        return out;
    }
};
