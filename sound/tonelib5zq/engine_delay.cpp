// Delay voices and the real-time port.
#include "sound/tonelib5zq/engine_delay.h"

#include <cstring>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/midi_handler.h"

namespace {

// Echoes a MIDI channel by filtering its handler's event stream: Delay_Filter moves the voice's
// clock on by each record's delta, writes the echoes that have fallen due and queues transformed
// copies of the source's events. Delay_Set supplies the settings, and Delay_Flush empties the
// queue when the stream ends. A separate part gathers register writes in an RtPort until
// RtPort_Flush sends them. The callbacks at the end tie a voice to its handler: opening adds the
// filter, closing removes it.
constexpr int32_t kDelayRange = 24;

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

void Emit(DelayVoice& v, uint32_t type, uint32_t delta, uint32_t data)
{
    if (v.parent)
        MidiEnc_Event(*v.parent, {type, v.outputChannel, delta, data});
}

// The low seven bits go in the first byte and the high seven in the second: 8533 is 66 * 128 + 85
// and becomes 0x4255. Delay_Filter undoes the same packing.
uint32_t BendData(int32_t bend) { return uint32_t(bend >> 7 & 0x7F) << 8 | uint32_t(bend & 0x7F); }

void Queue(RtPort& port, int32_t group, int32_t slot, uint8_t value)
{
    if (group < 0 || group >= kRtGroups)
        return;
    // One write waits per slot, so a newer value replaces one not yet sent. The address for group
    // 2, slot 1 is 33.
    RtPortWrite& w = port.pending[group][slot];
    const uint8_t address = uint8_t(group * 16 + slot);
    w.bytes[0] = address;
    w.bytes[1] = value;
    w.length = 2;
    if (port.doubled) {
        w.bytes[2] = address;
        w.bytes[3] = value;
        w.length = 4;
    }
}

}  // namespace

// Rescales a bend from the source's range to 24. A detune of 100 is one semitone: 100 * 8 / 25 is
// 32, times 256 is 8192, over 24 is 341, so a centred bend gives 8533. Division truncates, so a
// detune of 3 has no effect.
int32_t Delay_Bend(int32_t bend, int32_t sourceRange, int32_t detune)
{
    const int32_t cents = detune * 8 / 25;
    return Clamp(8192 + ((bend - 8192) * sourceRange + cents * 256) / kDelayRange, 0, 16383);
}

int32_t Delay_Volume(int32_t volume, int32_t factor) { return volume * factor / 127; }

int32_t Delay_Offset(int32_t value, int32_t offset) { return Clamp(value + offset, 0, 127); }

void Delay_Open(DelayVoice& v, int32_t argument, MidiEncoder* parent)
{
    // The cleared record is inactive, so no echo is queued before Delay_Set.
    std::memset(&v, 0, sizeof v);
    v.outputChannel = uint8_t(16 + (argument & 15));
    v.record.sourceRange = 2;
    v.parent = parent;
}

int32_t Delay_Set(DelayVoice& v, const DelayRecord& record)
{
    v.record = record;
    const uint8_t bank = record.ownProgram ? record.bank : v.sourceBank;
    const uint8_t program = record.ownProgram ? record.program : v.sourceProgram;
    // The first event carries the time the encoder was holding, which lets the other settings
    // follow at delta 0.
    const uint32_t pending = v.parent ? MidiEnc_TakePending(*v.parent) : 0;
    Emit(v, kMidiBankProgram, pending, 1u << 24 | uint32_t(program) << 16 | uint32_t(bank) << 8);
    Emit(v, kMidiChannelVolume, 0, uint32_t(Delay_Volume(127, record.volumeFactor)));
    Emit(v, kMidiPanpot, 0, uint32_t(Delay_Offset(64, record.panOffset)));
    Emit(v, kMidiExpression, 0, uint32_t(Delay_Offset(127, record.expressionOffset)));
    Emit(v, kMidiBendRange, 0, kDelayRange);
    Emit(v, kMidiPitchBend, 0, BendData(Delay_Bend(8192, record.sourceRange, record.detune)));
    return v.outputChannel;
}

namespace {

void Queue(DelayVoice& v, uint32_t type, uint32_t data)
{
    if (v.echoCount == kDelayEchoes)
        return;
    // Records arrive in time order and the delay is one for all: the queue
    // stays sorted by appending.
    v.echoes[v.echoCount++] = DelayEcho{v.clock + v.record.delay, type, data};
}

// Writes the echoes due by `until`, each after the time since the last
// record passed (the encoder adds the waiting time it holds).
void WriteDue(DelayVoice& v, uint64_t until)
{
    // With `written` at 100, `until` at 120 and echoes due at 110 and 130, the first goes out with
    // delta 10, `written` becomes 110 and the second moves to the front.
    int32_t n = 0;
    while (n < v.echoCount && v.echoes[n].due <= until) {
        const DelayEcho& echo = v.echoes[n++];
        Emit(v, echo.type, uint32_t(echo.due - v.written), echo.data);
        v.written = echo.due;
    }
    if (n == 0)
        return;
    for (int32_t i = n; i < v.echoCount; ++i)
        v.echoes[i - n] = v.echoes[i];
    v.echoCount -= n;
}

}  // namespace

void Delay_Filter(DelayVoice& v, MidiEventRecord& r)
{
    v.clock += r.delta;
    // A record of delta 20 after time 100 that meets an echo due at 110 leaves 10 ticks to the
    // echo and keeps the other 10.
    if (v.echoCount && v.echoes[0].due <= v.clock) {
        WriteDue(v, v.clock);
        r.delta = uint32_t(v.clock - v.written);
    }
    v.written = v.clock;
    // Only channels 0 to 15 can be a source, so echoes, which go out on 16 and up, are not echoed
    // again.
    if ((r.channel & 15) != v.record.sourceChannel || (r.channel >> 4) != 0)
        return;
    // Noted even while the voice is inactive, since a later Delay_Set without its own program
    // takes the source's.
    if (r.type == kMidiBankProgram) {
        v.sourceBank = uint8_t(r.data >> 8);
        v.sourceProgram = uint8_t(r.data >> 16);
    }
    if (!v.record.active)
        return;
    // Values are transformed on queueing, so a changed record does not alter echoes already
    // waiting.
    switch (r.type) {
    case kMidiNoteOff:
    case kMidiNoteOn:
    case kMidiNoteOnGate:
    case kMidiNoteOnGateRaw: Queue(v, r.type, r.data); break;
    case kMidiChannelVolume: Queue(v, r.type, uint32_t(Delay_Volume(int32_t(r.data & 0x7F), v.record.volumeFactor))); break;
    case kMidiPanpot: Queue(v, r.type, uint32_t(Delay_Offset(int32_t(r.data & 0x7F), v.record.panOffset))); break;
    case kMidiExpression:
        Queue(v, r.type, uint32_t(Delay_Offset(int32_t(r.data & 0x7F), v.record.expressionOffset)));
        break;
    case kMidiPitchBend: {
        const int32_t bend = int32_t((r.data >> 8 & 0x7F) << 7 | (r.data & 0x7F));
        Queue(v, r.type, BendData(Delay_Bend(bend, v.record.sourceRange, v.record.detune)));
        break;
    }
    // Not echoed: the output channel stays at 24, and the source's new range only enters
    // Delay_Bend.
    case kMidiBendRange: v.record.sourceRange = uint8_t(r.data); break;
    default: break;
    }
}

void Delay_Flush(DelayVoice& v) { WriteDue(v, UINT64_MAX); }

void RtPort_WriteA(RtPort& port, int32_t group, uint8_t value) { Queue(port, group, 0, value); }
void RtPort_WriteB(RtPort& port, int32_t group, uint8_t value) { Queue(port, group, 1, value); }

bool RtPort_Flush(RtPort& port, RtPortWriter write, void* user)
{
    for (auto& group : port.pending)
        for (RtPortWrite& w : group) {
            if (w.length == 0)
                continue;
            // A refused write keeps its length, so the next flush resumes with it and skips those
            // already sent.
            if (!write(w.bytes, w.length, user))
                return false;
            w.length = 0;
        }
    return true;
}

namespace {

struct DelayKindData {
    ComponentInstance* own;
    DelayVoice voice;
};

DelayKindData& DelayOf(void* data) { return *static_cast<DelayKindData*>(data); }

int32_t DelayFilter(void* user, MidiEventRecord& record)
{
    Delay_Filter(*static_cast<DelayVoice*>(user), record);
    return 1;
}

int32_t DelayMessage(void* data, int32_t index, void* payload)
{
    if (index != 0 || !payload)
        return 0;
    return Delay_Set(DelayOf(data).voice, *static_cast<const DelayRecord*>(payload));
}

void DelayInitialise(void* data, ComponentInstance* instance)
{
    std::memset(data, 0, sizeof(DelayKindData));
    DelayOf(data).own = instance;
}

// `own` is read as an argument before the memset, so the back pointer survives the wipe.
void DelaySetHandle(uint16_t, void* data) { DelayInitialise(data, DelayOf(data).own); }

// A voice outside a MIDI handler has no stream to echo into: it opens and
// stays silent.
int32_t DelayOpen(void* data, void* argument)
{
    DelayKindData& d = DelayOf(data);
    MidiHandlerData* handler = MidiHandler_Data(d.own->parent);
    Delay_Open(d.voice, argument ? *static_cast<const int32_t*>(argument) : 0, handler ? &handler->encoder : nullptr);
    if (handler && !MidiHandler_AddFilter(d.own->parent, DelayFilter, &d.voice))
        return 0;
    return 1;
}

int32_t DelayClose(void* data)
{
    DelayKindData& d = DelayOf(data);
    // Otherwise the handler would go on calling the filter with a voice whose slot can be reused.
    // Waiting echoes are not written here, so DelayKind_Flush has to come before the close.
    if (MidiHandler_Data(d.own->parent))
        MidiHandler_RemoveFilter(d.own->parent, DelayFilter, &d.voice);
    return 1;
}

constexpr KindDescriptor kDelayDescriptor = {
    .kind = 15,
    .name = "DDELAY",
    .handler = DelayMessage,
    .dataSize = sizeof(DelayKindData),
    .eventMap = "\x07\x00\x0B\x01  ",
    .setHandle = DelaySetHandle,
    .initialise = DelayInitialise,
    .open = DelayOpen,
    .close = DelayClose,
};

}  // namespace

const KindDescriptor* DelayKind_Descriptor() { return &kDelayDescriptor; }

DelayVoice* DelayKind_Voice(ComponentInstance* delay)
{
    return delay && delay->descriptor == &kDelayDescriptor ? &DelayOf(delay->data).voice : nullptr;
}

void DelayKind_Flush(ComponentInstance* delay)
{
    if (DelayVoice* voice = DelayKind_Voice(delay))
        Delay_Flush(*voice);
}
