// Melody engine message senders. The payload layouts are the receivers':
// a sender only packs them.
#include "sound/tonelib5zq/engine_messages.h"

#include <cstring>

namespace {

// Turns typed arguments into the payload of one numbered message and hands it to
// Component_SendMessage, whose result goes back to the caller except in Msg_StreamSink. Most
// payloads are locals, so their addresses hold only until the send returns. The DLS senders pass
// through SendDls, which adds a small index to a base number, while Msg_DlsValue takes the full
// message number and picks the payload width from it.
constexpr int32_t kMidiEventMessage = 1024;
constexpr int32_t kMidiDlsMessage = 1025;
constexpr int32_t kMidiRefreshMessage = 1028;
constexpr int32_t kMidiBankFlagMessage = 1029;
constexpr int32_t kMidiAssignMessage = 1030;
constexpr int32_t kMidi1031Message = 1031;
constexpr int32_t kPcmSetSample = 1536;
constexpr int32_t kPcmContinue = 1537;
constexpr int32_t kPcmSetChannel = 1539;
constexpr int32_t kPcmChannel = 1540;
constexpr int32_t kDlsMessages = 1792;
constexpr int32_t kSyncCallbacks = 3584;
constexpr int32_t kSyncCondition = 3585;
constexpr int32_t kSyncArm = 3586;
constexpr int32_t kOutputRateMessage = 3840;
constexpr int32_t kDelayMessage = 4096;
// An operation code inside a level record, not a message number.
constexpr int32_t kLevelsAll = 4;
constexpr int32_t kEveryChannel = 255;

// Key in bits 8 to 15, velocity in bits 0 to 7: key 60 with velocity 100 gives 0x3C64.
uint32_t NoteData(uint8_t key, uint8_t velocity) { return uint32_t(key) << 8 | velocity; }

}  // namespace

int32_t Msg_MidiEvent(ComponentInstance* midi, uint32_t type, uint8_t channel, uint32_t delta, uint32_t data)
{
    MidiEventRecord record{type, channel, delta, data};
    return Component_SendMessage(midi, kMidiEventMessage, &record);
}

int32_t Msg_NoteOff(ComponentInstance* midi, uint8_t channel, uint32_t delta, uint8_t key, uint8_t velocity)
{
    return Msg_MidiEvent(midi, kMidiNoteOff, channel, delta, NoteData(key, velocity));
}

int32_t Msg_NoteOn(ComponentInstance* midi, uint8_t channel, uint32_t delta, uint8_t key, uint8_t velocity)
{
    return Msg_MidiEvent(midi, kMidiNoteOn, channel, delta, NoteData(key, velocity));
}

int32_t Msg_NoteOnGate(ComponentInstance* midi, uint8_t channel, uint32_t delta, uint16_t gate, uint8_t key,
                       uint8_t velocity)
{
    // The gate fills the upper 16 bits, above the key and velocity, so the fields cannot overlap:
    // gate 480, key 60, velocity 100 give 0x01E03C64.
    return Msg_MidiEvent(midi, kMidiNoteOnGate, channel, delta, uint32_t(gate) << 16 | NoteData(key, velocity));
}

int32_t Msg_Bank(ComponentInstance* midi, uint8_t channel, uint32_t delta, bool flagged, uint8_t bank, uint8_t second)
{
    // The flag lands in bit 23, the bank in bits 8 to 15 and the second byte below it: flagged,
    // bank 1, second 2 give 0x800102.
    const uint32_t data = (flagged ? 0x80u : 0u) << 16 | uint32_t(bank) << 8 | second;
    return Msg_MidiEvent(midi, kMidiBank, channel, delta, data);
}

int32_t Msg_MidiDls(ComponentInstance* midi, const MidiDlsRecord& record)
{
    // The send takes a non-const pointer; the copy keeps the caller's record unchanged whatever
    // happens to the payload.
    MidiDlsRecord copy = record;
    return Component_SendMessage(midi, kMidiDlsMessage, &copy);
}

int32_t Msg_MidiRefresh(ComponentInstance* midi) { return Component_SendMessage(midi, kMidiRefreshMessage, nullptr); }

int32_t Msg_MidiBankFlag(ComponentInstance* midi, uint8_t channel, uint32_t value)
{
    // The word is aligned, so padding normally follows the channel byte and the value sits at
    // offset 4. Packing the struct would move it.
    struct {
        uint8_t channel;
        uint32_t value;
    } payload{channel, value};
    return Component_SendMessage(midi, kMidiBankFlagMessage, &payload);
}

// The caller's array itself is sent with its const cast away, and no count goes with it.
int32_t Msg_MidiAssign(ComponentInstance* midi, const uint8_t (*pairs)[2])
{
    return Component_SendMessage(midi, kMidiAssignMessage, const_cast<uint8_t(*)[2]>(pairs));
}

int32_t Msg_Midi1031(ComponentInstance* midi) { return Component_SendMessage(midi, kMidi1031Message, nullptr); }

// The player arrives untyped and the cast cannot check it, so it must really point to a
// ComponentInstance. The result of the send is dropped.
void Msg_StreamSink(void* player, int32_t message, const void* payload)
{
    Component_SendMessage(static_cast<ComponentInstance*>(player), message, const_cast<void*>(payload));
}

int32_t Msg_StreamStop(ComponentInstance* player, const uint8_t* identity, int32_t channel)
{
    // Only the identity pointer goes into the record, not the bytes behind it.
    SampleStopRecord record{identity, channel};
    return Component_SendMessage(player, kStreamStop, &record);
}

// The stop-all form's identity is -1 as a word.
int32_t Msg_StreamStopAll(ComponentInstance* player)
{
    // The pointer is a marker and must not be dereferenced.
    SampleStopRecord record{reinterpret_cast<const uint8_t*>(intptr_t(-1)), kEveryChannel};
    return Component_SendMessage(player, kStreamStop, &record);
}

// Operations 2 and 3 replace the channel given: operation 2 with channel 5 sends channel 255,
// while operation 1 with channel 5 keeps 5.
int32_t Msg_StreamLevel(ComponentInstance* player, int32_t operation, int32_t channel, int32_t value)
{
    // The master levels belong to no channel.
    SampleLevelRecord record{operation, operation == 2 || operation == 3 ? kEveryChannel : channel, value};
    return Component_SendMessage(player, kStreamLevels, &record);
}

int32_t Msg_StreamAllLevels(ComponentInstance* player, int32_t channel, const StreamAllLevels& levels)
{
    // Shares its message number with the single-level record. Both begin with operation and
    // channel, and operation 4 marks this longer form, so the first field must stay first.
    SampleAllLevelsRecord record{kLevelsAll, channel, levels.channelVolume, levels.channelBalance,
                                 levels.masterVolume, levels.masterBalance};
    return Component_SendMessage(player, kStreamLevels, &record);
}

// Sends the caller's record itself, not a copy, with its const cast away.
int32_t Msg_PcmSetSample(ComponentInstance* pcm, const SampleStartRecord* record)
{
    return Component_SendMessage(pcm, kPcmSetSample, const_cast<SampleStartRecord*>(record));
}

int32_t Msg_PcmContinue(ComponentInstance* pcm, const SampleStartRecord* record)
{
    return Component_SendMessage(pcm, kPcmContinue, const_cast<SampleStartRecord*>(record));
}

int32_t Msg_PcmSetChannel(ComponentInstance* pcm, int32_t channel)
{
    // The payload is the address of the parameter, which is gone once this function returns.
    return Component_SendMessage(pcm, kPcmSetChannel, &channel);
}

int32_t Msg_PcmChannel(ComponentInstance* pcm) { return Component_SendMessage(pcm, kPcmChannel, nullptr); }

namespace {

// Index 3, for example, is sent as message 1795. The index must match the payload type, as the
// void pointer carries no type.
int32_t SendDls(ComponentInstance* dls, int32_t index, void* payload)
{
    return Component_SendMessage(dls, kDlsMessages + index, payload);
}

}  // namespace

int32_t Msg_DlsRefresh(ComponentInstance* dls) { return SendDls(dls, 0, nullptr); }
int32_t Msg_DlsClearMarks(ComponentInstance* dls) { return SendDls(dls, 2, nullptr); }

int32_t Msg_DlsDefineWave(ComponentInstance* dls, const DlsWaveDefinition& definition)
{
    DlsWaveDefinition copy = definition;
    return SendDls(dls, 3, &copy);
}

int32_t Msg_DlsWavePiece(ComponentInstance* dls, const DlsWavePiece& piece)
{
    DlsWavePiece copy = piece;
    return SendDls(dls, 4, &copy);
}

int32_t Msg_DlsEditChannel(ComponentInstance* dls, uint16_t channel) { return SendDls(dls, 7, &channel); }

int32_t Msg_DlsCommitChannel(ComponentInstance* dls, uint16_t channel, bool send)
{
    // The flag travels as a number, 1 or 0, after the channel.
    DlsCommit commit{channel, send ? 1u : 0u};
    return SendDls(dls, 8, &commit);
}

int32_t Msg_DlsResetEdit(ComponentInstance* dls) { return SendDls(dls, 9, nullptr); }
int32_t Msg_DlsApplyProgram(ComponentInstance* dls) { return SendDls(dls, 10, nullptr); }

int32_t Msg_DlsSetProgram(ComponentInstance* dls, const DlsProgram& program)
{
    DlsProgram copy = program;
    return SendDls(dls, 11, &copy);
}

int32_t Msg_DlsReplaceNote(ComponentInstance* dls, uint32_t channel, uint32_t key, uint32_t replacement)
{
    // The last member is sent as zeros.
    DlsReplaceNote record{channel, key, replacement, {0, 0}};
    return SendDls(dls, 36, &record);
}

int32_t Msg_DlsProhibitKey(ComponentInstance* dls, uint16_t channel, uint8_t key)
{
    DlsProhibitKey record{channel, key};
    return SendDls(dls, 37, &record);
}

int32_t Msg_DlsForward(ComponentInstance* dls) { return SendDls(dls, 38, nullptr); }

int32_t Msg_SyncCallbacks(ComponentInstance* sync, const SyncCallbacks& callbacks)
{
    SyncCallbacks copy = callbacks;
    return Component_SendMessage(sync, kSyncCallbacks, &copy);
}

int32_t Msg_SyncCondition(ComponentInstance* sync, const SyncCondition& condition)
{
    SyncCondition copy = condition;
    return Component_SendMessage(sync, kSyncCondition, &copy);
}

int32_t Msg_SyncArm(ComponentInstance* sync, bool on)
{
    // Widened so that the payload is a full 32-bit word rather than a one-byte bool.
    int32_t value = on ? 1 : 0;
    return Component_SendMessage(sync, kSyncArm, &value);
}

// Gives the payload size in bytes for messages 1804 to 1827, and 0 outside that range. 1806 is in
// the list and gives 1, 1804 is not and gives 2, 1803 gives 0.
int32_t Msg_DlsValueWidth(int32_t message)
{
    constexpr int32_t kByteWide[] = {1806, 1807, 1812, 1816, 1817, 1821, 1823, 1827};
    if (message < 1804 || message > 1827)
        return 0;
    for (int32_t byteWide : kByteWide)
        if (message == byteWide)
            return 1;
    return 2;
}

// Takes the whole message number, not an index for SendDls. A number without a width sends nothing
// and returns 0, which looks the same as a send that returned 0.
int32_t Msg_DlsValue(ComponentInstance* dls, int32_t message, uint32_t value)
{
    const int32_t width = Msg_DlsValueWidth(message);
    if (width == 0)
        return 0;
    if (width == 1) {
        // Only the low 8 bits go out: 300 is sent as 44.
        uint8_t byte = uint8_t(value);
        return Component_SendMessage(dls, message, &byte);
    }
    // Also two bytes wide, but sent high byte first whatever the machine's byte order: 0x1234 goes
    // out as 0x12, 0x34. The test must precede the general case below, which uses native order.
    if (message == 1805) {
        uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
        return Component_SendMessage(dls, message, bytes);
    }
    uint16_t word = uint16_t(value);
    return Component_SendMessage(dls, message, &word);
}

int32_t Msg_OutputRate(ComponentInstance* service, int32_t rate)
{
    // The rate goes in the first word; the second is fixed at 1.
    int32_t payload[2] = {rate, 1};
    return Component_SendMessage(service, kOutputRateMessage, payload);
}

// The caller's record goes out directly, without a copy, so its layout is up to the caller.
int32_t Msg_Delay(ComponentInstance* delay, void* record) { return Component_SendMessage(delay, kDelayMessage, record); }
