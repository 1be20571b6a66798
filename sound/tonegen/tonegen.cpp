// Synthesizer module tonegen: the entry block over the channel and voice
// layer. Unlike tonegenzq it answers a null handle and refuses part and
// channel indexes outside its three parts.
#include <cstdint>

#include "sound/modules/synth_module_api.h"
#include "sound/tonegen/tg_dls.h"
#include "sound/tonegen/tg_synth.h"

namespace {

using tg::Instance;
using tg::kRefused;

// Adapts the C-style entry block to the tg functions. A call turns its opaque handle back into an
// Instance, checks handle and indexes, masks values to their range, stores them in a Channel, Part
// or Instance field, and then calls the update that carries the change to voices. OnChannel and
// OnPart hold the shared checks, and Control and Master add the store-then-update order on top.
// Success is 0 and refusal is mostly kRefused, with -1 from the two channel silencing calls and
// from some transfers. An instance lives from SynthCreate to SynthDestroy.
Instance* I(SynthInstance handle) { return static_cast<Instance*>(handle); }
bool PartOk(int32_t part) { return part >= 0 && part < tg::kParts; }
bool ChannelOk(int32_t channel) { return channel >= 0 && channel < tg::kChannels; }

// Runs a channel call after the handle, part and channel checks.
template <typename Fn>
int32_t OnChannel(SynthInstance handle, int32_t part, int32_t channel, Fn&& fn, int32_t refused = kRefused)
{
    // The null test must come first, since ChannelOf takes a reference to the instance. Whether
    // the part is open is not checked here.
    Instance* in = I(handle);
    if (!in || !PartOk(part) || !ChannelOk(channel))
        return refused;
    fn(*in, tg::ChannelOf(*in, part, channel));
    return 0;
}

template <typename Fn>
int32_t OnPart(SynthInstance handle, int32_t part, Fn&& fn)
{
    Instance* in = I(handle);
    if (!in || !PartOk(part))
        return kRefused;
    fn(*in, in->parts[part]);
    return 0;
}

int32_t SynthCreate(SynthInstance* out)
{
    if (!out)
        return kRefused;
    // The caller owns the new instance and gives it back through SynthDestroy; on refusal *out is
    // left untouched.
    Instance* in = tg::CreateInstance();
    if (!in)
        return kRefused;
    *out = in;
    return 0;
}

int32_t SynthDestroy(SynthInstance handle)
{
    // Deleting a null pointer does nothing, so a null handle also gives 0 here.
    delete I(handle);
    return 0;
}

int32_t SynthRender(SynthInstance handle, int32_t* const* buffers)
{
    if (!handle)
        return kRefused;
    // Without buffers nothing is rendered and the voices do not advance, yet the call succeeds.
    if (buffers)
        tg::Render(*I(handle), buffers);
    return 0;
}

int32_t SynthSetGlobal(SynthInstance handle, const SynthGlobalRecord* record)
{
    Instance* in = I(handle);
    if (!in || !record)
        return kRefused;
    const int32_t value = record->value;
    // Kinds that break out of the switch change a gain and share the update below it; the others
    // return by themselves. An unknown kind is accepted and ignored.
    switch (record->kind) {
    case 0:
        if (record->value2 < 0 || record->value2 >= tg::kBuses)
            return kRefused;
        in->busModes[record->value2] = uint8_t(value & 0xFF);
        return 0;
    case 1: in->volume1 = uint8_t(value & 127); break;
    case 3: in->volume2 = uint8_t(value & 127); break;
    // Pan values arrive as 0..127 and are stored as -64..63, so 64 is the centre.
    case 4: in->globalPan = int8_t((value & 127) - 64); break;
    case 5:
        if (value != 22050 && value != 32000)
            return kRefused;
        tg::SetOutputRate(*in, value);
        return 0;
    case 6:
        if (value < 0 || value >= tg::kBanks)
            return kRefused;
        in->bank = value;
        return 0;
    default: return 0;
    }
    tg::UpdateAllGains(*in);
    return 0;
}

int32_t SynthOpenPart(SynthInstance handle, int32_t part, int32_t)
{
    Instance* in = I(handle);
    // Opening twice is refused, as is closing a part that is not open, so the two calls must
    // alternate.
    if (!in || !PartOk(part) || in->parts[part].open)
        return kRefused;
    in->parts[part].open = true;
    return 0;
}

int32_t SynthClosePart(SynthInstance handle, int32_t part)
{
    Instance* in = I(handle);
    if (!in || !PartOk(part) || !in->parts[part].open)
        return kRefused;
    // Closing clears the flag and nothing else; the part's voices and settings are not touched
    // here.
    in->parts[part].open = false;
    return 0;
}

int32_t SynthExtended(SynthInstance handle, int32_t part, const SynthExtendedRecord* record)
{
    Instance* in = I(handle);
    if (!in || !PartOk(part) || !record)
        return kRefused;
    tg::Part& p = in->parts[part];
    switch (record->kind) {
    case 0: {
        // The bus is taken from the low byte before the range check, so 0x102 means bus 2.
        const int32_t bus = record->value2 & 0xFF;
        if (!ChannelOk(record->value) || bus >= tg::kBuses)
            return kRefused;
        tg::ChannelOf(*in, part, record->value).bus = uint8_t(bus);
        return 0;
    }
    case 1: p.partVolume = uint8_t(record->value & 127); break;
    // The next three kinds hand back the callee's own result, so a refused transfer gives -1
    // rather than kRefused.
    case 3: return tg::AssignInstruments(*in, record->value, record->bytes, record->length);
    case 4: return tg::TransferSoundData(*in, part, uint32_t(record->value), record->bytes, record->length);
    // For this kind value and length go to ReadDls as two separate numbers, in that order.
    case 9: return tg::ReadDls(*in, part, record->bytes, record->value, uint32_t(record->length));
    case 10:
        // The part is cut before the new shift is stored, so CutPart still sees the old one. The
        // low byte is read as signed: 0xF4 shifts by -12.
        tg::CutPart(*in, part);
        p.keyShift = int8_t(record->value & 0xFF);
        return 0;
    case 11: p.panOffset = int8_t((record->value & 0xFF) - 64); break;
    default: return 0;
    }
    // This runs over the whole instance, although a single part changed.
    tg::UpdateAllGains(*in);
    return 0;
}

int32_t SynthResetPart(SynthInstance handle, int32_t part, int32_t)
{
    return OnPart(handle, part, [part](Instance& in, tg::Part&) { tg::ResetPart(in, part); });
}

int32_t SynthNoteOn(SynthInstance h, int32_t part, int32_t c, int32_t key, int32_t velocity)
{
    // Key and velocity are masked rather than refused: key 188 plays as 60, and velocity 128
    // becomes 0.
    return OnChannel(h, part, c, [&](Instance& in, tg::Channel&) { tg::NoteOn(in, part, c, key & 127, velocity & 127); });
}
int32_t SynthNoteOff(SynthInstance h, int32_t part, int32_t c, int32_t key)
{
    return OnChannel(h, part, c, [&](Instance& in, tg::Channel&) { tg::NoteOff(in, part, c, key & 127); });
}
int32_t SynthProgram(SynthInstance h, int32_t part, int32_t c, int32_t msb, int32_t lsb, int32_t program, int32_t)
{
    return OnChannel(h, part, c,
                     [&](Instance& in, tg::Channel&) { tg::Program(in, part, c, msb & 127, lsb & 127, program & 127); });
}

// Channel controls that change the gains, the pitch or the LFO depth of
// the channel's sounding voices.
template <void (*Update)(Instance&, int, int), typename Set>
int32_t Control(SynthInstance h, int32_t part, int32_t c, Set set)
{
    return OnChannel(h, part, c, [&](Instance& in, tg::Channel& ch) {
        set(ch);
        // The update comes after the store because it works from the channel's fields; the other
        // way round, sounding voices would keep the old setting.
        Update(in, part, c);
    });
}

int32_t SynthVolume(SynthInstance h, int32_t part, int32_t c, int32_t v)
{
    return Control<tg::UpdateGains>(h, part, c, [v](tg::Channel& ch) { ch.volume = uint8_t(v & 127); });
}
int32_t SynthPan(SynthInstance h, int32_t part, int32_t c, int32_t v)
{
    return Control<tg::UpdateGains>(h, part, c, [v](tg::Channel& ch) { ch.pan = int8_t((v & 127) - 64); });
}
int32_t SynthExpression(SynthInstance h, int32_t part, int32_t c, int32_t v)
{
    return Control<tg::UpdateGains>(h, part, c, [v](tg::Channel& ch) { ch.expression = uint8_t(v & 127); });
}
int32_t SynthPressure(SynthInstance h, int32_t part, int32_t c, int32_t v)
{
    return Control<tg::UpdateModulation>(h, part, c, [v](tg::Channel& ch) { ch.pressure = uint8_t(v & 127); });
}
int32_t SynthModulation(SynthInstance h, int32_t part, int32_t c, int32_t v)
{
    return Control<tg::UpdateModulation>(h, part, c, [v](tg::Channel& ch) { ch.modulation = uint8_t(v & 127); });
}
int32_t SynthFineTune(SynthInstance h, int32_t part, int32_t c, int32_t v)
{
    // A 14-bit value with its centre at 8192: 0 gives -8192, 8192 gives 0 and 16383 gives 8191.
    // Pitch bend uses the same mapping.
    return Control<tg::UpdatePitch>(h, part, c, [v](tg::Channel& ch) { ch.fine = int16_t((v & 16383) - 8192); });
}
int32_t SynthCoarseTune(SynthInstance h, int32_t part, int32_t c, int32_t v)
{
    return Control<tg::UpdatePitch>(h, part, c, [v](tg::Channel& ch) { ch.coarse = int8_t((v & 127) - 64); });
}
int32_t SynthPitchBend(SynthInstance h, int32_t part, int32_t c, int32_t v)
{
    return Control<tg::UpdatePitch>(h, part, c, [v](tg::Channel& ch) { ch.bend = int16_t((v & 16383) - 8192); });
}
int32_t SynthBendRange(SynthInstance h, int32_t part, int32_t c, int32_t v)
{
    // The range is held in 1/128 steps of the given value: 2 becomes 256, and the highest, 127,
    // becomes 16256.
    return Control<tg::UpdatePitch>(h, part, c, [v](tg::Channel& ch) { ch.bendRange = uint16_t((v & 127) * 128); });
}
int32_t SynthSustain(SynthInstance h, int32_t part, int32_t c, int32_t v)
{
    // Unlike the other controls, the value is passed on unmasked, and SetHold decides what it
    // means.
    return OnChannel(h, part, c, [&](Instance& in, tg::Channel&) { tg::SetHold(in, part, c, v); });
}
int32_t SynthSoundOff(SynthInstance h, int32_t part, int32_t c)
{
    // This call and SynthNotesOff report bad arguments as -1 instead of kRefused.
    return OnChannel(h, part, c, [&](Instance& in, tg::Channel&) { tg::SoundOff(in, part, c); }, -1);
}
int32_t SynthNotesOff(SynthInstance h, int32_t part, int32_t c)
{
    return OnChannel(h, part, c, [&](Instance& in, tg::Channel&) { tg::NotesOff(in, part, c); }, -1);
}
int32_t SynthResetControllers(SynthInstance h, int32_t part, int32_t c)
{
    return OnChannel(h, part, c, [&](Instance& in, tg::Channel&) { tg::ResetControllers(in, part, c); });
}

// Part-wide settings; each is applied at once to the part's voices.
template <typename Set>
int32_t Master(SynthInstance h, int32_t part, Set set)
{
    return OnPart(h, part, [&](Instance& in, tg::Part& p) {
        set(p);
        // Gains and pitch are both refreshed on all 16 channels whichever setting changed, so one
        // helper serves the volume, pan, balance and tuning calls.
        for (int c = 0; c < tg::kChannels; ++c) {
            tg::UpdateGains(in, part, c);
            tg::UpdatePitch(in, part, c);
        }
    });
}

int32_t SynthMasterVolume(SynthInstance h, int32_t part, int32_t v)
{
    return Master(h, part, [v](tg::Part& p) { p.masterVolume = uint8_t(v & 127); });
}
int32_t SynthMasterPan(SynthInstance h, int32_t part, int32_t v)
{
    return Master(h, part, [v](tg::Part& p) { p.masterPan = int8_t((v & 127) - 64); });
}
int32_t SynthPartBalance(SynthInstance h, int32_t part, int32_t v)
{
    return Master(h, part, [v](tg::Part& p) { p.balance = int8_t((v & 127) - 64); });
}
int32_t SynthMasterCoarseTune(SynthInstance h, int32_t part, int32_t v)
{
    return Master(h, part, [v](tg::Part& p) { p.masterCoarse = int8_t((v & 127) - 64); });
}
int32_t SynthMasterFineTune(SynthInstance h, int32_t part, int32_t v)
{
    return Master(h, part, [v](tg::Part& p) { p.masterFine = int16_t((v & 16383) - 8192); });
}

int32_t SynthDrumMap(SynthInstance handle, const void* table, int32_t count, const int32_t* channels)
{
    if (!handle)
        return kRefused;
    // The handle is only tested for null: the map is module-wide, so the change reaches every
    // instance. A null table or channel list changes nothing and still gives 0.
    tg::LoadDrumMap(static_cast<const uint8_t*>(table), count, channels);
    return 0;
}

// Gives 0 without looking at its arguments, even for a null handle.
int32_t SynthReserved(SynthInstance, int32_t, const uint8_t*, int32_t) { return 0; }

// The functions above have internal linkage, so callers reach them through this block. It has
// static storage, which keeps the address handed out below valid while the module is loaded.
constexpr SynthModuleAPI kApi = NX_SYNTH_MODULE_OWN_BLOCK;

}  // namespace

// C linkage keeps the symbol name plain for lookup by name, and default visibility exports it even
// when the build hides symbols.
extern "C" __attribute__((visibility("default"))) const SynthModuleAPI* SynthModuleEntry() { return &kApi; }
