// Fuzz target of a synthesizer module's entry block, as the melody library
// and the sound-library plug-in drive it from a melody: notes, programs and
// controllers in their MIDI ranges, part settings, extended messages and
// sound data whose bytes come from the melody, channel waves, the drum map,
// and rendering between them. Built once for each module.
//
// Input: a sequence of calls, one operation byte and its arguments each.
// No call may read or write outside what it was given, nor overflow.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "fuzz/fuzz_input.h"
#include "sound/modules/synth_module_api.h"

extern "C" const SynthModuleAPI* SynthModuleEntry();

namespace {

using Input = FuzzInput;

int32_t buffers[kSynthBufferCount][kSynthBufferSamples + 8];

void Render(const SynthModuleAPI& api, SynthInstance h, int blocks)
{
    int32_t* pointers[kSynthBufferCount];
    for (int b = 0; b < kSynthBufferCount; ++b)
        pointers[b] = buffers[b];
    for (int i = 0; i < blocks; ++i)
        api.SynthRender(h, pointers);
}

// Mostly the parts and channels that exist, now and then one beyond them.
int32_t Part(Input& in) { return in.Byte() % 4; }
int32_t Channel(Input& in) { return in.Byte() % 18; }

void Call(const SynthModuleAPI& api, SynthInstance h, Input& in)
{
    using Control = int32_t (*)(SynthInstance, int32_t, int32_t, int32_t);
    static const Control kControls[] = {api.SynthVolume,     api.SynthPan,        api.SynthExpression,
                                        api.SynthPressure,   api.SynthFineTune,   api.SynthCoarseTune,
                                        api.SynthSustain,    api.SynthPitchBend,  api.SynthBendRange,
                                        api.SynthModulation};
    using Master = int32_t (*)(SynthInstance, int32_t, int32_t);
    static const Master kMasters[] = {api.SynthMasterVolume, api.SynthMasterPan, api.SynthPartBalance,
                                      api.SynthMasterCoarseTune, api.SynthMasterFineTune};
    static SynthChannelWave wave;
    const uint8_t op = in.Byte() % 13;
    switch (op) {
    case 0: {
        const int32_t part = Part(in), channel = Channel(in), key = in.Byte() & 127;
        api.SynthNoteOn(h, part, channel, key, in.Byte() & 127);
        break;
    }
    case 1: {
        const int32_t part = Part(in), channel = Channel(in);
        api.SynthNoteOff(h, part, channel, in.Byte() & 127);
        break;
    }
    case 2: {
        const int32_t part = Part(in), channel = Channel(in), msb = in.Byte() & 127, lsb = in.Byte() & 127;
        api.SynthProgram(h, part, channel, msb, lsb, in.Byte() & 127, 0);
        break;
    }
    case 3: {
        const Control control = kControls[in.Byte() % std::size(kControls)];
        const int32_t part = Part(in), channel = Channel(in);
        // Fine tune and pitch bend take 14 bits, the others 7.
        control(h, part, channel, in.Word() & 16383);
        break;
    }
    case 4: Render(api, h, 1 + in.Byte() % 8); break;
    case 5: {
        const SynthGlobalRecord r{in.Byte() % 8, in.Word(), in.Byte() % 12};
        api.SynthSetGlobal(h, &r);
        break;
    }
    case 6: {
        // Extended kinds that carry bytes take them from the input.
        static const int32_t kKinds[] = {0, 1, 3, 4, 9, 10, 11, kSynthChannelWave};
        const int32_t kind = kKinds[in.Byte() % std::size(kKinds)];
        const int32_t part = Part(in);
        SynthExtendedRecord r{kind, in.Word() | in.Word() << 16, in.Byte(), nullptr, 0};
        if (kind == kSynthChannelWave) {
            r.value &= 31;
            int32_t length = 0;
            wave.data = reinterpret_cast<const int8_t*>(in.Bytes(in.Word(), &length));
            wave.size = uint32_t(length);
            wave.loopStart = uint32_t(in.Word());
            wave.loopEnd = uint32_t(in.Word());
            wave.rootKey = in.Byte() & 127;
            wave.rootStep = in.Word();
            if (length) {
                r.bytes = reinterpret_cast<const uint8_t*>(&wave);
                r.length = int32_t(sizeof wave);
            }
        } else if (kind == 9) {
            int32_t length = 0;
            r.bytes = in.Bytes(in.Word(), &length);
            r.length = r.value2 & 1;  // the flags
            r.value = length;
        } else if (kind == 3 || kind == 4) {
            r.bytes = in.Bytes(in.Byte() * 4, &r.length);
        }
        api.SynthExtended(h, part, &r);
        break;
    }
    case 7: {
        const int32_t part = Part(in);
        api.SynthResetPart(h, part, in.Byte());
        break;
    }
    case 8: {
        const Master master = kMasters[in.Byte() % std::size(kMasters)];
        const int32_t part = Part(in);
        master(h, part, in.Word() & 16383);
        break;
    }
    case 9: {
        const uint8_t which = in.Byte() % 3;
        const int32_t part = Part(in), channel = Channel(in);
        if (which == 0)
            api.SynthSoundOff(h, part, channel);
        else if (which == 1)
            api.SynthNotesOff(h, part, channel);
        else
            api.SynthResetControllers(h, part, channel);
        break;
    }
    case 10: {
        const int32_t part = Part(in);
        if (in.Byte() & 1)
            api.SynthOpenPart(h, part, in.Byte());
        else
            api.SynthClosePart(h, part);
        break;
    }
    case 11: {
        // Pairs of (kind, program) words for the channels given.
        int32_t table[2 * 16], channels[16];
        const int32_t count = in.Byte() % 17;
        for (int32_t i = 0; i < count; ++i) {
            table[2 * i] = int8_t(in.Byte());
            table[2 * i + 1] = in.Byte();
            channels[i] = int8_t(in.Byte()) % 20;
        }
        api.SynthDrumMap(h, table, count, channels);
        break;
    }
    default: {
        int32_t length = 0;
        const int32_t part = Part(in);
        const uint8_t* bytes = in.Bytes(in.Byte(), &length);
        api.SynthReserved(h, part, bytes, length);
        break;
    }
    }
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const SynthModuleAPI& api = *SynthModuleEntry();
    SynthInstance h = nullptr;
    if (api.SynthCreate(&h) != 0 || !h)
        return 0;
    api.SynthOpenPart(h, 0, 0);
    Input in{data, size};
    while (in.More())
        Call(api, h, in);
    Render(api, h, 4);
    api.SynthDestroy(h);
    return 0;
}
