// MIDI handler transport machines and patch upload.
#include "sound/tonelib5zq/midi_transport.h"

#include <initializer_list>

#include "platform/sys/hex.h"

namespace {

// A table whose transitions only ever move on at once would never end a
// run; a run takes at most this many transitions.
constexpr int32_t kMaxMoves = 64;

constexpr uint8_t kRamWriteAddressed = 0xCF;
constexpr uint8_t kRamWrite = 0xCD;

// The firmware patches the library knows. A revision's device row lets
// every record of the revision be written; revisions without records
// upload nothing.
constexpr PatchRecord kPatchRecords[] = {
    {0xC221, 953, "3003be"},
    {0xC111, 2056, "4010034008e830080a"},
    {0xC634, 2791, "b91380300ae8"},
};
constexpr uint16_t kAllRecords = uint16_t(sizeof kPatchRecords / sizeof kPatchRecords[0]);
constexpr PatchDevice kPatchDevices[] = {
    {0xC111, true, 1, 0, {0, kAllRecords}, {0, 0}}, {0xC221, true, 1, 0, {0, kAllRecords}, {0, 0}},
    {0xC432, true, 1, 0, {0, kAllRecords}, {0, 0}}, {0xC533, true, 1, 0, {0, kAllRecords}, {0, 0}},
    {0xC634, true, 1, 0, {0, kAllRecords}, {0, 0}},
};

void Call(XportCallback callback, void* handler)
{
    if (callback)
        callback(handler);
}

void ResetNested(XportMachine& machine)
{
    for (XportMachine* nested = machine.nested; nested; nested = nested->nested) {
        nested->current = 0;
        nested->requested = 0;
        nested->flags = uint8_t(nested->flags & ~kXportModes);
    }
}

const XportTransition* Find(const XportState& state, int32_t value, bool onCompletion)
{
    for (const XportTransition* t = state.transitions; t && t->kind != kXportEnd; ++t)
        if (t->value == value && (t->kind == kXportOnCompletion) == onCompletion)
            return t;
    return nullptr;
}

void MoveOn(XportMachine& machine, const XportState* table, const XportTransition& t, int32_t states, void* handler)
{
    Call(t.callback, handler);
    Call(table[machine.current].exit, handler);
    machine.current = t.next < states ? t.next : 0;
    ResetNested(machine);
    Call(table[machine.current].entry, handler);
}

// The next 24-bit word of a record's text; false at its end or at a digit
// that is not one.
bool NextWord(const char*& text, uint32_t& word)
{
    word = 0;
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t digit = plat::HexDigitValue(text[i]);
        if (digit < 0)
            return false;
        word = word << 4 | uint32_t(digit);
    }
    text += 6;
    return true;
}

void Command(MidiRing& ring, std::initializer_list<uint8_t> bytes)
{
    const uint8_t delta = 0;
    MidiRing_Put(ring, &delta, 1);
    MidiRing_Put(ring, bytes.begin(), uint32_t(bytes.size()));
}

// The two 12-bit halves of a word, each in a 16-bit half of the device's.
void WriteWord(MidiRing& ring, uint32_t address, uint32_t word, bool addressed)
{
    const uint16_t high = uint16_t(word >> 12 & 0xFFF);
    const uint16_t low = uint16_t(word & 0xFFF);
    const uint32_t at = address * 2;
    if (addressed)
        Command(ring, {kRamWriteAddressed, uint8_t(at >> 8), uint8_t(at), uint8_t(high >> 8), uint8_t(high)});
    else
        Command(ring, {kRamWrite, uint8_t(high >> 8), uint8_t(high)});
    Command(ring, {kRamWrite, uint8_t(low >> 8), uint8_t(low)});
}

int32_t WriteRecord(MidiRing& ring, const PatchDevice& device, const PatchRecord& record)
{
    const char* text = record.hex ? record.hex : "";
    uint32_t word = 0;
    int32_t words = 0;
    for (uint32_t address = record.wordAddress; NextWord(text, word); ++address, ++words)
        WriteWord(ring, address, word, device.addressMode != 0 || words == 0);
    return words;
}

}  // namespace

int32_t MidiXport_Run(XportMachine& machine, const XportState* table, int32_t states, void* handler)
{
    if ((machine.flags & kXportBusy) || !table || states <= 0)
        return 0;
    machine.flags |= kXportBusy;
    if (machine.requested >= states)
        machine.requested = 0;
    if (machine.current >= states)
        machine.current = 0;
    int32_t result = 0;
    for (int32_t moves = 0; (machine.flags & kXportModes) == kXportRunning && moves < kMaxMoves; ++moves) {
        const XportState& state = table[machine.current];
        if (const XportTransition* t = Find(state, machine.requested, false)) {
            if (t->kind == kXportWait) {
                machine.flags = uint8_t((machine.flags & ~kXportModes) | kXportWaiting);
                result = 2;
                break;
            }
            MoveOn(machine, table, *t, states, handler);
            continue;
        }
        const int32_t step = state.step ? state.step(handler) : 1;
        if (step == 2) {
            machine.flags = uint8_t((machine.flags & ~kXportModes) | kXportWaiting);
            result = 2;
            break;
        }
        if (step != 1)
            break;
        const XportTransition* onward = Find(state, machine.requested, true);
        if (!onward) {
            result = 1;
            break;
        }
        MoveOn(machine, table, *onward, states, handler);
    }
    if ((machine.flags & kXportModes) == kXportRunning)
        machine.flags = uint8_t(machine.flags & ~kXportModes);
    machine.flags = uint8_t(machine.flags & ~kXportBusy);
    return result;
}

void MidiXport_Request(XportMachine& machine, uint8_t state)
{
    if ((machine.flags & kXportModes) == kXportWaiting && state != machine.current) {
        machine.current = state;
        ResetNested(machine);
    }
    machine.requested = state;
    machine.flags = uint8_t((machine.flags & ~kXportModes) | kXportRunning);
}

int32_t MidiXport_UploadPatch(MidiRing& ring, uint16_t revision, const PatchDevice* devices, int32_t deviceCount,
                              const PatchRecord* records, int32_t recordCount)
{
    const PatchDevice* device = nullptr;
    for (int32_t i = 0; i < deviceCount && !device; ++i)
        if (devices[i].revision == revision && devices[i].enable)
            device = &devices[i];
    if (!device)
        return 0;
    const int32_t room = int32_t(device->first.count) + device->second.count;
    int32_t written = 0;
    int32_t taken = 0;
    for (int32_t i = 0; i < recordCount && taken < room; ++i)
        if (records[i].revision == revision) {
            written += WriteRecord(ring, *device, records[i]);
            ++taken;
        }
    return written;
}

int32_t MidiXport_UploadDevicePatch(MidiRing& ring, uint16_t revision)
{
    return MidiXport_UploadPatch(ring, revision, kPatchDevices, int32_t(sizeof kPatchDevices / sizeof kPatchDevices[0]),
                                 kPatchRecords, kAllRecords);
}
