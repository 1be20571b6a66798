// Synthesizer module tonegenzq, least form: a voice per sounding key with a
// sine tone and a short envelope, a noise burst on drum banks. It keeps the
// slot contract of its entry block (every call acts on the next rendered
// block); the module's own sound banks replace the voices here.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "sound/modules/synth_module_api.h"

namespace {

constexpr int kParts = 4;
constexpr int kChannels = 16;
constexpr int kVoices = 32;
constexpr int kInstances = 8;
constexpr int kRate = 32000;
constexpr int kSineSize = 1024;
// Bus samples are 16-bit samples scaled by 0x4000, as the library mixes them.
constexpr int32_t kBusScale = 0x4000;

struct Channel {
    int32_t bank, program, volume, pan, expression, hold, bend, bendRange, modulation, mode;
};

struct Voice {
    bool active;
    bool released;
    bool held;
    bool drum;
    int32_t channel;
    int32_t key;
    float amplitude;  // from the velocity
    float level;      // envelope, 0..1
    uint32_t phase;   // 32-bit phase of the sine table
    uint32_t noise;
    int32_t age;      // blocks since the start, for drum decay
};

struct Part {
    bool open;
    int32_t masterVolume, masterBalance, sequencerVolume;
    Channel channels[kChannels];
    Voice voices[kVoices];
};

struct Instance {
    bool used;
    Part parts[kParts];
    int32_t options[256];
};

struct Module {
    Instance instances[kInstances];
    int16_t sine[kSineSize];
    bool tableReady;
};

Module module;

void BuildSine()
{
    if (module.tableReady)
        return;
    for (int i = 0; i < kSineSize; ++i)
        module.sine[i] = int16_t(std::lround(32767.0 * std::sin(2.0 * M_PI * i / kSineSize)));
    module.tableReady = true;
}

Instance* InstanceOf(SynthInstance handle)
{
    for (Instance& instance : module.instances)
        if (&instance == handle && instance.used)
            return &instance;
    return nullptr;
}

Part* PartOf(SynthInstance handle, int32_t part)
{
    Instance* instance = InstanceOf(handle);
    if (!instance || part < 0 || part >= kParts || !instance->parts[part].open)
        return nullptr;
    return &instance->parts[part];
}

Channel* ChannelOf(SynthInstance handle, int32_t part, int32_t channel)
{
    Part* p = PartOf(handle, part);
    if (!p || channel < 0 || channel >= kChannels)
        return nullptr;
    return &p->channels[channel];
}

void ResetPart(Part& part)
{
    std::memset(&part.voices, 0, sizeof part.voices);
    part.masterVolume = 127;
    part.masterBalance = 64;
    part.sequencerVolume = 127;
    for (int c = 0; c < kChannels; ++c)
        part.channels[c] = Channel{c == 9 ? 120 : 121, 0, 100, 64, 127, 0, 8192, 2, 0, 0};
}

// Many loud voices must clip, not wrap around.
int32_t MixAdd(int32_t sum, int64_t value)
{
    const int64_t total = int64_t(sum) + value;
    return total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : int32_t(total);
}

bool IsDrumBank(int32_t bank) { return bank == 120 || bank == 125 || bank == 127; }

void Release(Voice& voice, const Channel& channel)
{
    if (channel.hold)
        voice.held = true;
    else
        voice.released = true;
}

int32_t CreateInstance(SynthInstance* out)
{
    if (!out)
        return -1;
    BuildSine();
    for (Instance& instance : module.instances)
        if (!instance.used) {
            std::memset(&instance, 0, sizeof instance);
            instance.used = true;
            *out = &instance;
            return 0;
        }
    return -1;
}

int32_t DestroyInstance(SynthInstance handle)
{
    if (Instance* instance = InstanceOf(handle))
        instance->used = false;
    return 0;
}

int32_t RenderVoices(Part& part, int32_t* const* buffers)
{
    int32_t* out = buffers[0];
    for (Voice& voice : part.voices) {
        if (!voice.active)
            continue;
        const Channel& channel = part.channels[voice.channel];
        const float gain = voice.amplitude * float(channel.volume) / 127.0f * float(channel.expression) / 127.0f *
                           float(part.masterVolume) / 127.0f * float(part.sequencerVolume) / 127.0f * 0.25f;
        const float right = float(channel.pan) / 127.0f;
        const float left = 1.0f - right;
        const double bend = double(channel.bend - 8192) / 8192.0 * channel.bendRange;
        const double frequency = 440.0 * std::pow(2.0, (voice.key - 69 + bend) / 12.0);
        const uint32_t step = uint32_t(frequency / kRate * 4294967296.0);
        // Attack, decay to a sustain level, and release: per sample, linear.
        const float attack = 1.0f / (0.005f * kRate);
        const float release = 1.0f / (0.040f * kRate);
        for (int i = 0; i < kSynthBlockFrames; ++i) {
            float sample;
            if (voice.drum) {
                voice.noise = voice.noise * 1664525u + 1013904223u;
                sample = float(int16_t(voice.noise >> 16));
                voice.level *= 0.9993f;
            } else {
                sample = module.sine[voice.phase >> 22];
                voice.phase += step;
                if (voice.released)
                    voice.level -= release;
                else if (voice.level < 1.0f)
                    voice.level = std::fmin(1.0f, voice.level + attack);
            }
            if (voice.level <= 0.0f) {
                voice.active = false;
                break;
            }
            const float value = sample * voice.level * gain;
            out[2 * i] = MixAdd(out[2 * i], int64_t(value * left * 2.0f) * kBusScale);
            out[2 * i + 1] = MixAdd(out[2 * i + 1], int64_t(value * right * 2.0f) * kBusScale);
        }
        if (voice.drum && voice.level < 0.001f)
            voice.active = false;
    }
    return 0;
}

int32_t Render(SynthInstance handle, int32_t* const* buffers)
{
    Instance* instance = InstanceOf(handle);
    if (!instance || !buffers)
        return 0;
    for (Part& part : instance->parts)
        if (part.open)
            RenderVoices(part, buffers);
    return 0;
}

int32_t SetOption(SynthInstance handle, const SynthOption* option)
{
    Instance* instance = InstanceOf(handle);
    if (!instance || !option)
        return 0;
    if (option->kind == 0)
        instance->options[option->a] = option->b;
    else if (option->kind == 1)
        for (Part& part : instance->parts)
            if (part.open)
                part.sequencerVolume = option->a;
    return 0;
}

int32_t OpenPart(SynthInstance handle, int32_t part, int32_t)
{
    Instance* instance = InstanceOf(handle);
    if (!instance || part < 0 || part >= kParts)
        return -1;
    if (!instance->parts[part].open) {
        ResetPart(instance->parts[part]);
        instance->parts[part].open = true;
    }
    return 0;
}

int32_t ClosePart(SynthInstance handle, int32_t part)
{
    if (Part* p = PartOf(handle, part))
        p->open = false;
    return 0;
}

int32_t ChannelParam(SynthInstance handle, int32_t part, const SynthChannelParam* record)
{
    if (!record)
        return 0;
    if (record->selector == 0)
        if (Channel* channel = ChannelOf(handle, part, record->channel))
            channel->mode = record->value;
    return 0;
}

int32_t ResetPartSlot(SynthInstance handle, int32_t part, int32_t)
{
    if (Part* p = PartOf(handle, part)) {
        const int32_t volume = p->sequencerVolume;
        ResetPart(*p);
        p->sequencerVolume = volume;
    }
    return 0;
}

int32_t NoteOn(SynthInstance handle, int32_t part, int32_t channel, int32_t key, int32_t velocity)
{
    Part* p = PartOf(handle, part);
    if (!p || channel < 0 || channel >= kChannels || key < 0 || key > 127)
        return 0;
    if (velocity == 0) {
        for (Voice& voice : p->voices)
            if (voice.active && voice.channel == channel && voice.key == key)
                Release(voice, p->channels[channel]);
        return 0;
    }
    // The oldest voice makes way when all are sounding.
    Voice* chosen = nullptr;
    for (Voice& voice : p->voices)
        if (!voice.active) {
            chosen = &voice;
            break;
        }
    if (!chosen) {
        chosen = &p->voices[0];
        for (Voice& voice : p->voices)
            if (voice.age > chosen->age)
                chosen = &voice;
    }
    *chosen = Voice{};
    chosen->active = true;
    chosen->channel = channel;
    chosen->key = key;
    chosen->amplitude = float(velocity) / 127.0f;
    chosen->drum = IsDrumBank(p->channels[channel].bank);
    chosen->level = chosen->drum ? 1.0f : 0.0f;
    chosen->noise = uint32_t(key) * 2654435761u + 1;
    return 0;
}

int32_t NoteOff(SynthInstance handle, int32_t part, int32_t channel, int32_t key)
{
    Part* p = PartOf(handle, part);
    if (!p || channel < 0 || channel >= kChannels)
        return 0;
    for (Voice& voice : p->voices)
        if (voice.active && !voice.drum && voice.channel == channel && voice.key == key)
            Release(voice, p->channels[channel]);
    return 0;
}

int32_t Program(SynthInstance handle, int32_t part, int32_t channel, int32_t bank, int32_t, int32_t program, int32_t)
{
    if (Channel* c = ChannelOf(handle, part, channel)) {
        c->bank = bank;
        c->program = program;
    }
    return 0;
}

#define NX_CHANNEL_SETTER(name, field)                                                         \
    int32_t name(SynthInstance handle, int32_t part, int32_t channel, int32_t value)           \
    {                                                                                          \
        if (Channel* c = ChannelOf(handle, part, channel))                                     \
            c->field = value;                                                                  \
        return 0;                                                                              \
    }
NX_CHANNEL_SETTER(ChannelVolume, volume)
NX_CHANNEL_SETTER(Pan, pan)
NX_CHANNEL_SETTER(Expression, expression)
NX_CHANNEL_SETTER(PitchBend, bend)
NX_CHANNEL_SETTER(BendRange, bendRange)
NX_CHANNEL_SETTER(Modulation, modulation)
#undef NX_CHANNEL_SETTER

int32_t Ignored(SynthInstance, int32_t, int32_t, int32_t) { return 0; }

int32_t Hold(SynthInstance handle, int32_t part, int32_t channel, int32_t value)
{
    Part* p = PartOf(handle, part);
    if (!p || channel < 0 || channel >= kChannels)
        return 0;
    p->channels[channel].hold = value >= 64 || value == 1;
    if (!p->channels[channel].hold)
        for (Voice& voice : p->voices)
            if (voice.active && voice.channel == channel && voice.held)
                voice.released = true;
    return 0;
}

int32_t AllSoundOff(SynthInstance handle, int32_t part, int32_t channel)
{
    Part* p = PartOf(handle, part);
    if (!p)
        return 0;
    for (Voice& voice : p->voices)
        if (voice.channel == channel)
            voice.active = false;
    return 0;
}

int32_t ResetControllers(SynthInstance handle, int32_t part, int32_t channel)
{
    if (Channel* c = ChannelOf(handle, part, channel)) {
        c->expression = 127;
        c->bend = 8192;
        c->modulation = 0;
        c->hold = 0;
    }
    return 0;
}

int32_t MasterVolume(SynthInstance handle, int32_t part, int32_t value)
{
    if (Part* p = PartOf(handle, part))
        p->masterVolume = value;
    return 0;
}

int32_t MasterBalance(SynthInstance handle, int32_t part, int32_t value)
{
    if (Part* p = PartOf(handle, part))
        p->masterBalance = value;
    return 0;
}

constexpr SynthModuleAPI kApi = {
    .size = kSynthModuleApiSize,
    .createInstance = CreateInstance,
    .destroyInstance = DestroyInstance,
    .render = Render,
    .setOption = SetOption,
    .openPart = OpenPart,
    .closePart = ClosePart,
    .channelParam = ChannelParam,
    .resetPart = ResetPartSlot,
    .noteOn = NoteOn,
    .noteOff = NoteOff,
    .program = Program,
    .channelVolume = ChannelVolume,
    .pan = Pan,
    .expression = Expression,
    .channelValue14 = Ignored,
    .channelValue15 = Ignored,
    .keyValue16 = Ignored,
    .hold = Hold,
    .pitchBend = PitchBend,
    .bendRange = BendRange,
    .modulation = Modulation,
    .allSoundOff = AllSoundOff,
    .resetControllers22 = ResetControllers,
    .resetControllers23 = ResetControllers,
    .masterVolume = MasterVolume,
    .masterBalance = MasterBalance,
    .reserved = {},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const SynthModuleAPI* SynthModuleEntry() { return &kApi; }
