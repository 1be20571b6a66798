// Melody engine: synchronisation points. A match puts a call-back command
// into the handler's stream at the matched event's time; the device plays
// it with the event, and its interrupt tells the point, by the command's
// value, that it has been reached.
#include "sound/tonelib5zq/sync_kind.h"

#include <cstring>

#include "sound/tonelib5zq/midi_handler.h"
#include "sound/tonelib5zq/zap_register.h"

namespace {

// Tells an owner when a chosen MIDI event is played. Messages set the callbacks, the condition and
// the armed flag; Filter then watches the parent handler's records and, at the first match, sends
// that parent a call-back command carrying the point's id. Notice takes the device's answer and
// runs the reached callback. The flags go armed, matched, reached in that order; arming, disarming
// or a new condition clears the last two, so a point reports once until it is set again.
constexpr int32_t kMessageEncode = 1027;
constexpr int32_t kNoticeCallBack = 2 << 8 | 5;

SyncPointData& Of(void* data) { return *static_cast<SyncPointData*>(data); }

// Seven bits, as Notice masks the register to the same width: handle 0x185 gives id 5.
uint8_t IdOf(const SyncPointData& d) { return uint8_t(d.own->handle & 0x7F); }

bool IsNoteOn(uint32_t type) { return type == kMidiNoteOn || type == kMidiNoteOnGate || type == kMidiNoteOnGateRaw; }

bool Matches(const SyncPointData& d, const MidiEventRecord& r)
{
    const SyncCondition& c = d.condition;
    const int32_t channel = r.channel & 15;
    const uint8_t key = uint8_t(r.data >> 8);
    switch (c.form) {
    case 1: return IsNoteOn(r.type) && channel == c.bytes[0] && key == c.bytes[1];
    case 2: return IsNoteOn(r.type) && channel == c.bytes[0] && key == c.bytes[1] && d.program[channel] == (c.word & 0x7F);
    case 3: return IsNoteOn(r.type) && channel == int32_t(c.word & 15);
    case 4: return r.type == kMidiProgram && channel == c.bytes[0] && (r.data & 0x7F) == c.bytes[1];
    case 5:
        // Two values are packed in the data: 0x050200 matches bytes[1] of 5 and a low word byte of
        // 2.
        return r.type == kMidiBankProgram && channel == c.bytes[0] && (r.data >> 16 & 0x7F) == c.bytes[1] &&
               (r.data >> 8 & 0xFF) == (c.word & 0xFF);
    default: return false;
    }
}

// The call-back command takes the event's time; the event follows at once.
int32_t Filter(void* user, MidiEventRecord& record)
{
    SyncPointData& d = *static_cast<SyncPointData*>(user);
    // Kept up even while the point is unarmed or already matched, since form 2 compares a note
    // with the program chosen earlier on its channel.
    if (record.type == kMidiBankProgram)
        d.program[record.channel & 15] = uint8_t(record.data >> 16 & 0x7F);
    else if (record.type == kMidiProgram)
        d.program[record.channel & 15] = uint8_t(record.data & 0x7F);
    if (!d.armed || d.matched || !Matches(d, record))
        return 1;
    d.matched = true;
    MidiEventRecord callBack{kMidiCallBack, 0, record.delta, IdOf(d)};
    Component_SendMessage(d.own->parent, kMessageEncode, &callBack);
    // The command has used up the wait: a record with delta 30 becomes a command at 30 and the
    // event at 0, so the total time stays the same.
    record.delta = 0;
    return 1;
}

void Run(NotifyCallback callback, ComponentInstance* owner, intptr_t value)
{
    if (callback)
        callback(owner, value);
}

int32_t Handler(void* data, int32_t index, void* payload)
{
    SyncPointData& d = Of(data);
    if (!payload)
        return 0;
    switch (index) {
    case 0: d.callbacks = *static_cast<const SyncCallbacks*>(payload); return 1;
    case 1:
        d.condition = *static_cast<const SyncCondition*>(payload);
        d.matched = d.reached = false;
        return 1;
    case 2: {
        const bool on = *static_cast<const int32_t*>(payload) != 0;
        // Disarming runs passed if the event was already played and is silent before that. The
        // test must come before the flags are cleared below.
        if (!on && d.armed && d.reached)
            Run(d.callbacks.passed, d.callbacks.passedOwner, d.callbacks.passedValue);
        d.armed = on;
        d.matched = d.reached = false;
        return 1;
    }
    default: return 0;
    }
}

void Notice(void* data, int32_t code, int32_t value)
{
    SyncPointData& d = Of(data);
    const MidiHandlerData* parent = MidiHandler_Data(d.own->parent);
    if (code != kNoticeCallBack || !parent || value != parent->sequencer || !d.matched || d.reached)
        return;
    // Several points can watch one sequencer, so the id in its register decides which is meant;
    // sequencer 0 reads register 26.
    if ((zap_Read(16u * uint32_t(parent->sequencer + 1) + 10) & 0x7F) != IdOf(d))
        return;
    // Set before the callback runs, so an owner that disarms the point from inside it still gets
    // passed.
    d.reached = true;
    Run(d.callbacks.reached, d.callbacks.owner, d.callbacks.reachedValue);
}

void Initialise(void* data, ComponentInstance* instance)
{
    std::memset(data, 0, sizeof(SyncPointData));
    Of(data).own = instance;
}

// own is read for the argument before the memset wipes it.
void SetHandle(uint16_t, void* data) { Initialise(data, Of(data).own); }

// A point outside a MIDI handler has nothing to watch and never matches.
int32_t Open(void* data, void*)
{
    SyncPointData& d = Of(data);
    if (MidiHandler_Data(d.own->parent))
        MidiHandler_AddFilter(d.own->parent, Filter, &d);
    return 1;
}

int32_t Close(void* data)
{
    SyncPointData& d = Of(data);
    // The handler holds the address of this data, so the filter must go before the data does.
    MidiHandler_RemoveFilter(d.own->parent, Filter, &d);
    return 1;
}

constexpr KindDescriptor kSyncDescriptor = {
    .kind = 13,
    .name = "DSYNC",
    .handler = Handler,
    .dataSize = sizeof(SyncPointData),
    .eventMap = "\x07\x00\x0B\x01  ",
    .setHandle = SetHandle,
    .initialise = Initialise,
    .open = Open,
    .close = Close,
    .notify = Notice,
};

}  // namespace

const KindDescriptor* SyncPoint_Descriptor() { return &kSyncDescriptor; }

SyncPointData* SyncPoint_Data(ComponentInstance* point)
{
    return point && point->descriptor == &kSyncDescriptor ? &Of(point->data) : nullptr;
}
