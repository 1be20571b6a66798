// Audio module pcmpipe: the entry block over the audio object. The caller
// serialises every call; the module takes no lock.
#include <cstdlib>
#include <cstring>
#include <new>

#include "sound/modules/zaudio_api.h"
#include "sound/pcmpipe/pp_audio.h"

namespace {

using pp::AudioObject;

// Each function of the entry block turns the opaque handle back into the audio object, checks its
// arguments, and then either changes the object's ports, slots and voices or passes the work to
// the pp functions. A melody runs through create, openPort, appendData, startVoice and render:
// appending only stores compressed bytes, the first start decodes them, and rendering mixes the
// active voices. Settings and data need an open port. Whatever releases samples must first stop
// the voices that read them.
AudioObject* A(ZAudioObject o) { return static_cast<AudioObject*>(o); }
bool PortOk(int32_t port) { return port >= 0 && port < pp::kPorts; }
bool ChannelOk(int32_t c) { return c >= 0 && c < pp::kChannels; }
bool SlotOk(int32_t s) { return s >= 0 && s < pp::kSlots; }
bool ValueOk(int32_t v) { return v >= 0 && v <= 127; }

// When a codec fails to open, the result is -14 but the object is already in the caller's hands
// and still has to be freed. AppendData skips the codecs that have no handle.
int32_t Create(ZAudioObject* out)
{
    if (!out)
        return -14;
    auto* a = new (std::nothrow) AudioObject{};
    if (!a)
        return -4;
    // The object starts zeroed, which would be silence. A value of 64 gives a gain of 16642 out of
    // 65535, about a quarter of full scale.
    a->masterVolume = 64;
    std::memset(a->busWidths, 2, sizeof a->busWidths);
    *out = a;
    // The two arrays codecs and handles share this index, so a table and its handle must be stored
    // at the same position.
    const pp::Codec* order[pp::kCodecs] = {&pp::MelodyAdpcmCodec(), &pp::ToneAdpcmCodec(), &pp::Ondec2Codec(),
                                          &pp::ImaAdpcmCodec()};
    int32_t result = 0;
    for (int i = 0; i < pp::kCodecs; ++i) {
        a->codecs[i] = order[i];
        if (order[i]->open(&a->handles[i]) != 0)
            a->handles[i] = nullptr, result = -14;
    }
    return result;
}

int32_t Free(ZAudioObject o)
{
    AudioObject* a = A(o);
    if (!a)
        return 0;
    // The object has no destructor that releases slot memory, so every slot is emptied before the
    // delete, whether its port is open or not.
    for (int p = 0; p < pp::kPorts; ++p)
        for (int s = 0; s < pp::kSlots; ++s)
            pp::FreeSlot(*a, p, s);
    for (int i = 0; i < pp::kCodecs; ++i)
        if (a->handles[i])
            a->codecs[i]->close(a->handles[i]);
    delete a;
    return 0;
}

int32_t Render(ZAudioObject o, int32_t* const* buses)
{
    if (A(o) && buses)
        pp::Render(*A(o), buses);
    return 0;
}

// Whether one of the four codecs reports `type`.
int32_t CheckType(AudioObject& a, int32_t type)
{
    // The loop does not stop at a match: one codec without a handle makes the answer -14 for any
    // type, and -8 means that all four answered and none matched.
    bool found = false;
    for (int i = 0; i < pp::kCodecs; ++i) {
        int32_t t = 0;
        if (!a.handles[i] || a.codecs[i]->type(a.handles[i], &t) != 0)
            return -14;
        found = found || t == type;
    }
    return found ? 0 : -8;
}

int32_t Control(ZAudioObject o, const ZAudioControl* r)
{
    AudioObject* a = A(o);
    if (!a || !r)
        return -3;
    switch (r->kind) {
    // The low byte is kept unchecked; VolumeGain later clamps it, so 200 sounds like 127.
    case 0: a->masterVolume = uint8_t(r->value & 0xFF); return 0;
    case 1: return CheckType(*a, r->value);
    default: return -3;
    }
}

// An open port is refused, so its settings and data cannot be reset by a second open. Channels
// start at full volume, centre pan and bus 0.
int32_t OpenPort(ZAudioObject o, int32_t port)
{
    AudioObject* a = A(o);
    if (!a || !PortOk(port) || a->ports[port].open)
        return -1;
    pp::Port& p = a->ports[port];
    for (pp::ChannelRecord& c : p.channels)
        c = {127, 64, 0};
    for (int s = 0; s < pp::kSlots; ++s)
        pp::FreeSlot(*a, port, s);
    p.volume = 127, p.pan = 64;
    p.open = true;
    return 0;
}

// A negative channel or slot matches any, so (port, -1, 5) stops slot 5 on every channel of the
// port. A stopped voice falls silent at once and its place is free for the next start.
void StopVoices(AudioObject& a, int32_t port, int32_t channel, int32_t slot)
{
    for (pp::Voice& v : a.voices)
        if (v.active && v.port == port && (channel < 0 || v.channel == channel) && (slot < 0 || v.slot == slot))
            v.active = false;
}

// Closing a port that is already closed, or one out of range, also returns 0. Channel settings
// stay as they are until the next open resets them.
int32_t ClosePort(ZAudioObject o, int32_t port)
{
    AudioObject* a = A(o);
    if (!a || !PortOk(port))
        return 0;
    StopVoices(*a, port, -1, -1);
    a->ports[port].open = false;
    for (int s = 0; s < pp::kSlots; ++s)
        pp::FreeSlot(*a, port, s);
    return 0;
}

int32_t PortControl(ZAudioObject o, int32_t port, const ZAudioControl* r)
{
    AudioObject* a = A(o);
    if (!a || !PortOk(port) || !r)
        return -3;
    pp::Port& p = a->ports[port];
    if (!p.open)
        return -14;
    switch (r->kind) {
    // The low four bits pick the channel and the bits from 8 up the bus: 0x203 sends channel 3 to
    // bus 2.
    case 0: {
        // The bus indexes the caller's ten buffers.
        const int32_t bus = r->value >> 8;
        if (bus < 0 || bus >= pp::kBuses)
            return -3;
        p.channels[r->value & 0xF].bus = uint8_t(bus);
        return 0;
    }
    case 1: p.volume = uint8_t(r->value & 0xFF); return 0;
    case 2: return CheckType(*a, r->value);
    default: return -3;
    }
}

// The bytes are copied behind those already in the slot, while rate, bits, channels, flag and bus
// are replaced and then hold for the whole slot.
int32_t AppendData(ZAudioObject o, int32_t port, int32_t slot, int32_t, const ZAudioData* d)
{
    AudioObject* a = A(o);
    if (!a || !PortOk(port) || !SlotOk(slot) || !d || !d->data || d->length <= 0 ||
        (d->bus != kZAudioChannelBus && d->bus >= pp::kBuses))
        return -3;
    if (!a->ports[port].open)
        return -14;
    int codec = -1;
    for (int i = 0; i < pp::kCodecs; ++i) {
        int32_t t = 0;
        if (a->handles[i] && a->codecs[i]->type(a->handles[i], &t) == 0 && t == d->type)
            codec = i;
    }
    if (codec < 0)
        return -14;
    pp::Slot& s = a->ports[port].slots[slot];
    // A slot is decoded in one run with one format, so data of a second type are refused until the
    // slot is freed.
    if (s.data && s.type != d->type)
        return -14;
    // The first append passes null, which makes realloc allocate anew. On failure the old block is
    // still valid and still belongs to the slot.
    auto* grown = static_cast<uint8_t*>(std::realloc(s.data, size_t(s.length) + size_t(d->length)));
    if (!grown)
        return -14;
    std::memcpy(grown + s.length, d->data, size_t(d->length));
    s.data = grown;
    s.length += d->length;
    s.type = d->type;
    s.rate = d->rate, s.bits = d->bits, s.channels = d->channels, s.flag = d->flag, s.bus = d->bus;
    // New data must be decoded again at the next start; the voices on the
    // old samples cannot outlive them.
    if (s.decoded)
        StopVoices(*a, port, -1, slot);
    std::free(s.decoded);
    s.decoded = nullptr, s.decodedCount = 0;
    // The object holds one selected codec, that of the latest append, and pp::StartVoice decodes
    // with it.
    a->selected = a->codecs[codec];
    a->selectedHandle = a->handles[codec];
    return 0;
}

int32_t FreeSlot(ZAudioObject o, int32_t port, int32_t slot)
{
    AudioObject* a = A(o);
    if (!a || !PortOk(port) || !SlotOk(slot))
        return -3;
    pp::FreeSlot(*a, port, slot);
    return 0;
}

int32_t PortState(ZAudioObject o, int32_t port)
{
    AudioObject* a = A(o);
    if (!a || !PortOk(port))
        return -3;
    return a->ports[port].open ? 0 : -14;
}

// A closed port answers -1 here, where StopVoice answers -14.
int32_t StopChannel(ZAudioObject o, int32_t port, int32_t channel)
{
    AudioObject* a = A(o);
    if (!a || !PortOk(port) || !ChannelOk(channel))
        return -3;
    if (!a->ports[port].open)
        return -1;
    StopVoices(*a, port, channel, -1);
    return 0;
}

// A duration of -1 plays to the end of the data; 0 or more is a limit in milliseconds.
int32_t StartVoice(ZAudioObject o, int32_t port, int32_t channel, int32_t slot, int32_t velocity, int32_t duration)
{
    AudioObject* a = A(o);
    if (!a || !PortOk(port) || !ChannelOk(channel) || !SlotOk(slot) || !ValueOk(velocity) || duration < -1)
        return -3;
    return pp::StartVoice(*a, port, channel, slot, velocity, duration);
}

int32_t StopVoice(ZAudioObject o, int32_t port, int32_t channel, int32_t slot)
{
    AudioObject* a = A(o);
    if (!a || !PortOk(port) || !ChannelOk(channel) || !SlotOk(slot))
        return -3;
    if (!a->ports[port].open)
        return -14;
    StopVoices(*a, port, channel, slot);
    return 0;
}

// The member pointer lets one body serve both volume and pan. Sounding voices follow the new value
// from the next block, because Render reads the channel record again each time.
template <uint8_t pp::ChannelRecord::*Field>
int32_t ChannelValue(ZAudioObject o, int32_t port, int32_t channel, int32_t value)
{
    AudioObject* a = A(o);
    if (!a || !PortOk(port) || !ChannelOk(channel) || !ValueOk(value))
        return -3;
    if (!a->ports[port].open)
        return -14;
    a->ports[port].channels[channel].*Field = uint8_t(value);
    return 0;
}

template <uint8_t pp::Port::*Field>
int32_t PortValue(ZAudioObject o, int32_t port, int32_t value)
{
    AudioObject* a = A(o);
    if (!a || !PortOk(port) || !ValueOk(value))
        return -3;
    if (!a->ports[port].open)
        return -14;
    a->ports[port].*Field = uint8_t(value);
    return 0;
}

// Callers reach the functions by their place in the block, so the order of zaudio_api must hold.
constexpr zaudio_api kApi = {
    .size = kZAudioApiSize,
    .create = Create,
    .free = Free,
    .render = Render,
    .control = Control,
    .openPort = OpenPort,
    .closePort = ClosePort,
    .portControl = PortControl,
    .appendData = AppendData,
    .freeSlot = FreeSlot,
    .portState = PortState,
    .stopChannel = StopChannel,
    .startVoice = StartVoice,
    .stopVoice = StopVoice,
    .channelVolume = ChannelValue<&pp::ChannelRecord::volume>,
    .channelPan = ChannelValue<&pp::ChannelRecord::pan>,
    .portVolume = PortValue<&pp::Port::volume>,
    .portPan = PortValue<&pp::Port::pan>,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const zaudio_api* zaudio_entry() { return &kApi; }
