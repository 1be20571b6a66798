// Melody engine: the DLS instrument kind. Each instance sits under a MIDI
// handler and writes its waves and voice blocks into that handler's ring;
// its filter on the handler's records sends the waves before the first
// note that plays them.
#include "sound/tonelib5zq/dls_kind.h"

#include <cstring>

#include "sound/tonelib5zq/engine_messages.h"
#include "sound/tonelib5zq/midi_handler.h"

namespace {

constexpr uint8_t kEventDone = 7;
constexpr uint8_t kEventFed = 28;
constexpr int32_t kCodeSendBlocks = 32;
constexpr int32_t kCodeSave = 48;
constexpr int32_t kCodeRestore = 49;
constexpr uint8_t kFlagsByte = 30;

// Messages 1806 to 1827 each set one field, in this order.
constexpr int8_t kFieldOfIndex[22] = {1, 2, 5, 22, 19, 20, 21, 14, 17, 11, 18, 10, 16, 13, 15, 12, 25, 23, 27, 8, 24, 26};

DlsKindData& Of(void* data) { return *static_cast<DlsKindData*>(data); }

void SendPending(DlsKindData& d);

void ParentFed(void* target, intptr_t)
{
    SendPending(Of(static_cast<ComponentInstance*>(target)->data));
}

// A busy parent is waited for: its "fed" event carries the sending on.
void SendPending(DlsKindData& d)
{
    ComponentInstance* parent = d.own->parent;
    if (!Dls_Pending(d.handler)) {
        Component_Fire(d.own, kEventDone, -2);
        return;
    }
    if (parent && Component_SendMessage(parent, 1028, nullptr) == 0)
        Dls_SendWaves(d.handler);
    if (!Dls_Pending(d.handler)) {
        Component_Fire(d.own, kEventDone, -2);
        return;
    }
    SubscriptionPayload again{d.own, 0, 0, kEventFed, 1, ParentFed};
    if (parent && !Component_IsSubscribed(parent, again))
        Component_Subscribe(parent, again);
}

// Keeps each channel's bank and program, and sends the waves before a note
// of a channel whose voice plays one.
int32_t Filter(void* user, MidiEventRecord& record)
{
    DlsKindData& d = *static_cast<DlsKindData*>(user);
    const int32_t c = record.channel & 15;
    switch (record.type) {
    case kMidiBankProgram:
        d.bank[c] = uint8_t(record.data >> 8);
        d.program[c] = uint8_t(record.data >> 16 & 0x7F);
        break;
    case kMidiBank: d.bank[c] = uint8_t(record.data >> 8 & 0x7F); break;
    case kMidiProgram: d.program[c] = uint8_t(record.data & 0x7F); break;
    case kMidiNoteOn:
    case kMidiNoteOnGate:
    case kMidiNoteOnGateRaw:
        if (Dls_UsesMelodyWave(d.handler, c) && Dls_Pending(d.handler))
            Dls_SendWaves(d.handler);
        break;
    default: break;
    }
    return 1;
}

// Without the device's ROM voice table only a voice of a melody wave can
// take a program.
int32_t ApplyProgram(DlsKindData& d)
{
    if (!(d.handler.edit.bytes[kFlagsByte] & kBlockMelodyWave))
        return 0;
    if (d.setProgram.key)
        Dls_SetField(d.handler.edit, 0, d.setProgram.key);
    d.handler.edit.bytes[kFlagsByte] |= kBlockProgram;
    return 1;
}

template <typename T>
T Read(const void* payload)
{
    T value{};
    std::memcpy(&value, payload, sizeof value);
    return value;
}

int32_t Handler(void* data, int32_t index, void* payload)
{
    DlsKindData& d = Of(data);
    DlsHandler& h = d.handler;
    if (index >= 14 && index <= 35) {
        if (!payload)
            return 0;
        const int32_t message = 1792 + index;
        const uint32_t value = Msg_DlsValueWidth(message) == 1 ? Read<uint8_t>(payload) : Read<uint16_t>(payload);
        Dls_SetField(h.edit, kFieldOfIndex[index - 14], value);
        return 1;
    }
    switch (index) {
    case 0:
        std::memcpy(h.current, h.saved, sizeof h.current);
        if (h.stopped) {
            Dls_SendBlocks(h);
            Dls_SendKeyTables(h, true);
        }
        return 1;
    case 2: Dls_ClearMarks(h); return 1;
    case 3: return payload ? Dls_DefineWave(h, *static_cast<const DlsWaveDefinition*>(payload)) : 0;
    case 4: {
        if (!payload)
            return 0;
        const auto& piece = *static_cast<const DlsWavePiece*>(payload);
        return Dls_WaveData(h, piece.number, piece.piece, piece.start, piece.end);
    }
    case 5: return Dls_Pending(h);
    case 6: Dls_SendBlocks(h); return 1;
    case 7: Dls_EditChannel(h, payload ? Read<uint16_t>(payload) : 0); return 1;
    case 8: {
        if (!payload)
            return 0;
        const auto& commit = *static_cast<const DlsCommit*>(payload);
        Dls_CommitChannel(h, commit.channel, commit.send != 0);
        return 1;
    }
    case 9: Dls_ResetEdit(h); return 1;
    case 10: return ApplyProgram(d);
    case 11:
        if (!payload)
            return 0;
        d.setProgram = *static_cast<const DlsProgram*>(payload);
        return ApplyProgram(d);
    case 12: return payload ? Dls_SelectWave(h, Read<uint16_t>(payload)) : 0;
    case 13: {
        if (!payload)
            return 0;
        const auto* bytes = static_cast<const uint8_t*>(payload);
        Dls_SetPitch(h, bytes[0], bytes[1]);
        return 1;
    }
    case 36: {
        if (!payload)
            return 0;
        const auto& replace = *static_cast<const DlsReplaceNote*>(payload);
        if (replace.channel >= 16 || replace.key >= 128)
            return 0;
        // The device reads seven bits of the replacement.
        return Dls_ReplaceNote(h, int32_t(replace.channel), int32_t(replace.key), int32_t(replace.replacement & 0x7F));
    }
    case 37: {
        if (!payload)
            return 0;
        const auto& prohibit = *static_cast<const DlsProhibitKey*>(payload);
        return Dls_ProhibitKey(h, prohibit.channel, prohibit.key, true);
    }
    case 38: return d.own->parent ? Component_SendMessage(d.own->parent, 1031, nullptr) : 0;
    default: return 0;
    }
}

void Initialise(void* data, ComponentInstance* instance)
{
    std::memset(data, 0, sizeof(DlsKindData));
    Of(data).own = instance;
    Dls_ResetEdit(Of(data).handler);
}

void SetHandle(uint16_t, void* data) { Initialise(data, Of(data).own); }

int32_t Open(void* data, void* argument)
{
    DlsKindData& d = Of(data);
    MidiHandlerData* parent = MidiHandler_Data(d.own->parent);
    if (!parent)
        return 0;
    const uint32_t base = argument ? *static_cast<uint32_t*>(argument) : 0;
    Dls_Open(d.handler, &parent->encoder, base == 2048 ? 2048 : 0);
    d.handler.stopped = true;
    return MidiHandler_AddFilter(d.own->parent, Filter, &d) ? 1 : 0;
}

int32_t Close(void* data)
{
    DlsKindData& d = Of(data);
    MidiHandler_RemoveFilter(d.own->parent, Filter, &d);
    SubscriptionPayload fed{d.own, 0, 0, kEventFed, 1, ParentFed};
    Component_Unsubscribe(d.own->parent, fed);
    return 1;
}

void Notice(void* data, int32_t code, int32_t)
{
    DlsHandler& h = Of(data).handler;
    if (code == kCodeSendBlocks)
        Dls_SendBlocks(h);
    else if (code == kCodeSave)
        std::memcpy(h.saved, h.current, sizeof h.saved);
    else if (code == kCodeRestore)
        std::memcpy(h.current, h.saved, sizeof h.current);
}

int32_t Start(void* data, void*)
{
    DlsKindData& d = Of(data);
    d.handler.stopped = false;
    SendPending(d);
    return 1;
}

int32_t Stop(void* data, void*)
{
    Of(data).handler.stopped = true;
    return 1;
}

constexpr KindDescriptor kDlsDescriptor = {
    .kind = 6,
    .name = "DH_DLS",
    .handler = Handler,
    .dataSize = sizeof(DlsKindData),
    .eventMap = "\x07\x00\x0B\x01  ",
    .setHandle = SetHandle,
    .initialise = Initialise,
    .open = Open,
    .close = Close,
    .notify = Notice,
    .methods = {Start, Stop},
};

}  // namespace

const KindDescriptor* DlsKind_Descriptor() { return &kDlsDescriptor; }

DlsKindData* DlsKind_Data(ComponentInstance* instance)
{
    return instance && instance->descriptor == &kDlsDescriptor ? static_cast<DlsKindData*>(instance->data) : nullptr;
}
