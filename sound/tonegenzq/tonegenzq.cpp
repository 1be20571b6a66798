// Synthesizer module tonegenzq: the entry block over the part and voice
// layers. Handles are trusted as slot 1 gave them; part and channel indexes
// are checked, since a wrong one would reach outside the instance.
#include <cstdint>
#include <cstring>

#include "sound/modules/synth_module_api.h"
#include "sound/tonegenzq/zq_parts.h"

namespace {

using zq::Instance;

// A null handle comes through as a null pointer, so callers test either the handle or the result
// before they use it.
Instance* I(SynthInstance handle) { return static_cast<Instance*>(handle); }

// The part when it is open; calls on a closed part change nothing.
Instance* Open(SynthInstance handle, int32_t part)
{
    Instance* in = I(handle);
    // The range test has to come before the lookup, or open[part] would be read outside the array.
    // A null handle, a bad index and a closed part all give the same null.
    return in && part >= 0 && part < zq::kParts && in->open[part] ? in : nullptr;
}

// The echo channels of a part start at kMidiChannels, so this bound also keeps callers from
// addressing them directly.
bool MidiChannel(int32_t c) { return c >= 0 && c < zq::kMidiChannels; }

// Common path of the channel calls. The part is checked first, so a bad channel gives -1 on an
// open part but 0 on a closed one. What a, b and d mean depends on kind: for kProgram they are the
// two bank numbers and the program.
int32_t Event(SynthInstance handle, int32_t part, int32_t channel, uint8_t kind, int32_t a = 0, int32_t b = 0,
              int32_t d = 0)
{
    Instance* in = Open(handle, part);
    if (!in)
        return 0;
    if (!MidiChannel(channel))
        return -1;
    zq::ChannelEvent(*in, part, channel, kind, a, b, d);
    return 0;
}

int32_t SynthCreate(SynthInstance* out)
{
    if (!out)
        return -1;
    // On failure out is left untouched, so the caller must go by the result and not by the handle.
    Instance* in = zq::CreateInstance();
    if (!in)
        return -1;
    *out = in;
    return 0;
}

// Parts still open are closed on the way, so the caller need not close them first. A null handle
// does nothing.
int32_t SynthDestroy(SynthInstance handle)
{
    if (handle)
        zq::DestroyInstance(I(handle));
    return 0;
}

// Each call that gets through also moves the echo countdowns on by one, so it is a step in time as
// well as a request for samples.
int32_t SynthRender(SynthInstance handle, int32_t* const* buffers)
{
    if (handle && buffers)
        zq::RenderInstance(*I(handle), buffers);
    return 0;
}

// These settings belong to the instance: open parts get them at once and parts opened later copy
// them. A kind other than 0 and 1 is ignored and still returns 0.
int32_t SynthSetGlobal(SynthInstance handle, const SynthGlobalRecord* record)
{
    Instance* in = I(handle);
    if (!in || !record)
        return -1;
    if (record->kind == 0) {
        // The bus is the low byte and the mode the next one, so 0x0102 sets mode 1 on bus 2. The
        // bus is checked because it indexes an array; the mode is stored as it comes.
        const int32_t bus = record->value & 0xFF, mode = (record->value >> 8) & 0xFF;
        if (bus >= zq::kBuses)
            return -1;
        zq::SetBusMode(*in, bus, mode);
    } else if (record->kind == 1) {
        zq::SetVoiceVolume(*in, record->value & 0xFF);
    }
    return 0;
}

// Opening a part that is already open returns 0 but changes nothing, voiceLimit included. The part
// has to be closed first for a new limit to count.
int32_t SynthOpenPart(SynthInstance handle, int32_t part, int32_t voiceLimit)
{
    Instance* in = I(handle);
    if (!in || part < 0 || part >= zq::kParts)
        return -1;
    zq::OpenPart(*in, part, voiceLimit);
    return 0;
}

int32_t SynthClosePart(SynthInstance handle, int32_t part)
{
    if (Instance* in = Open(handle, part))
        zq::ClosePart(*in, part);
    return 0;
}

int32_t SynthExtended(SynthInstance handle, int32_t part, const SynthExtendedRecord* record)
{
    Instance* in = Open(handle, part);
    if (!in || !record)
        return 0;
    zq::PartRecord& p = in->parts[part];
    switch (record->kind) {
    case 0: {
        // A bus out of range is refused before it is stored, since NoteOn and Gains later index
        // the bus modes by it without a check. The channel is wrapped instead: value 18 addresses
        // channel 2.
        const int32_t bus = record->value2 & 0xFF;
        if (bus >= zq::kBuses)
            return -1;
        p.channels[record->value & 15].bus = uint8_t(bus);
        break;
    }
    // Nothing is sent to the sounding voices here. They keep their gains until something
    // recomputes them, while new notes use this volume at once.
    case 1: p.partVolume = uint8_t(record->value & 0xFF); break;
    case 3: zq::ExtendedMessage(*in, part, record->bytes, record->length, (record->value >> 8) & 0xFF); break;
    case kSynthChannelWave: {
        if (record->value < 0 || record->value >= zq::kMidiChannels)
            return -1;
        // Null bytes leave the structure zeroed, which takes the wave off the channel: NoteOn
        // passes a wave on only when its data is set.
        SynthChannelWave wave{};
        if (record->bytes) {
            if (record->length != int32_t(sizeof wave))
                return -1;
            std::memcpy(&wave, record->bytes, sizeof wave);
        }
        p.channels[record->value].wave = wave;
        break;
    }
    default: break;
    }
    return 0;
}

int32_t SynthResetPart(SynthInstance handle, int32_t part, int32_t value)
{
    if (Instance* in = Open(handle, part))
        zq::ResetPart(*in, part, value);
    return 0;
}

int32_t SynthNoteOn(SynthInstance h, int32_t part, int32_t c, int32_t key, int32_t velocity)
{
    // Masking wraps instead of clamping, so key 130 becomes 2. NoteOn relies on keys staying below
    // 255, which stands for every key in the assignment table.
    return Event(h, part, c, zq::kNoteOn, key & 127, velocity & 127);
}
int32_t SynthNoteOff(SynthInstance h, int32_t part, int32_t c, int32_t key)
{
    return Event(h, part, c, zq::kNoteOff, key & 127);
}
int32_t SynthProgram(SynthInstance h, int32_t part, int32_t c, int32_t msb, int32_t lsb, int32_t program, int32_t)
{
    // After masking no bank or program can be 255, the value that marks a free assignment entry.
    return Event(h, part, c, zq::kProgram, msb & 127, lsb & 127, program & 127);
}
int32_t SynthVolume(SynthInstance h, int32_t part, int32_t c, int32_t v) { return Event(h, part, c, zq::kVolume, v); }
int32_t SynthPan(SynthInstance h, int32_t part, int32_t c, int32_t v) { return Event(h, part, c, zq::kPan, v); }
int32_t SynthExpression(SynthInstance h, int32_t part, int32_t c, int32_t v)
{
    return Event(h, part, c, zq::kExpression, v);
}
int32_t SynthPressure(SynthInstance h, int32_t part, int32_t c, int32_t v) { return Event(h, part, c, zq::kPressure, v); }
int32_t SynthFineTune(SynthInstance h, int32_t part, int32_t c, int32_t v) { return Event(h, part, c, zq::kFineTune, v); }
int32_t SynthCoarseTune(SynthInstance h, int32_t part, int32_t c, int32_t v)
{
    return Event(h, part, c, zq::kCoarseTune, v);
}
int32_t SynthSustain(SynthInstance h, int32_t part, int32_t c, int32_t v) { return Event(h, part, c, zq::kHold, v); }
int32_t SynthPitchBend(SynthInstance h, int32_t part, int32_t c, int32_t v) { return Event(h, part, c, zq::kBend, v); }
int32_t SynthBendRange(SynthInstance h, int32_t part, int32_t c, int32_t v)
{
    return Event(h, part, c, zq::kBendRange, v);
}
int32_t SynthModulation(SynthInstance h, int32_t part, int32_t c, int32_t v)
{
    return Event(h, part, c, zq::kModulation, v);
}
int32_t SynthSoundOff(SynthInstance h, int32_t part, int32_t c) { return Event(h, part, c, zq::kSoundOff); }
int32_t SynthNotesOff(SynthInstance h, int32_t part, int32_t c) { return Event(h, part, c, zq::kNotesOff); }
int32_t SynthResetControllers(SynthInstance h, int32_t part, int32_t c)
{
    return Event(h, part, c, zq::kResetControllers);
}

// Turns a part-wide setter into a module call at compile time. Each instantiation is a plain
// function with its own address, and all share the check for an open part.
template <void (*Set)(Instance&, int32_t, int32_t)>
int32_t Master(SynthInstance handle, int32_t part, int32_t value)
{
    if (Instance* in = Open(handle, part))
        Set(*in, part, value);
    return 0;
}

constexpr auto SynthMasterVolume = Master<zq::MasterVolume>;
constexpr auto SynthMasterPan = Master<zq::MasterPan>;
constexpr auto SynthMasterCoarseTune = Master<zq::MasterCoarseTune>;
constexpr auto SynthMasterFineTune = Master<zq::MasterFineTune>;

// These three calls have no effect in this module and report success.
int32_t SynthPartBalance(SynthInstance, int32_t, int32_t) { return 0; }
int32_t SynthDrumMap(SynthInstance, const void*, int32_t, const int32_t*) { return 0; }
int32_t SynthReserved(SynthInstance, int32_t, const uint8_t*, int32_t) { return 0; }

constexpr SynthModuleAPI kApi = NX_SYNTH_MODULE_OWN_BLOCK;

}  // namespace

// The table has static storage, so the pointer stays valid while the module is loaded and is not
// the caller's to free.
extern "C" __attribute__((visibility("default"))) const SynthModuleAPI* SynthModuleEntry() { return &kApi; }

// Opens the voice engine alone, as a caller without the part layer uses it.
extern "C" __attribute__((visibility("default"))) void* zsynth_zq505_open(void*) { return zq::OpenEngine(zq::kVoices); }
