// Melody engine: the MIDI device handler kind (3). Each instance owns one
// sequencer of the tone generator, encodes the event records it is sent
// into its output ring and feeds the ring into the sequencer's data port
// while the device has room.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/midi_encoding.h"
#include "sound/tonelib5zq/midi_transport.h"

inline constexpr int32_t kMidiHandlerTableEntries = 12;
inline constexpr int32_t kMidiHandlerFilters = 12;

// Answers 0 to take the record out of the stream.
using MidiEventFilter = int32_t (*)(void* user, MidiEventRecord& record);

// What a track decoder hands the handler: one fill round, which answers
// true once the melody has no further events.
struct MidiHandlerSource {
    bool (*fill)(void* user);
    void* user;
};

struct MidiHandlerEntry {
    ComponentInstance* instance;
    uint16_t handle;
    int32_t words[4];
};

enum : int32_t { kMidiTableSync, kMidiTableDelay, kMidiTableStream, kMidiTables };
enum : int32_t { kMidiXportStart, kMidiXportStop, kMidiXportPause, kMidiXportRestart, kMidiXports };

struct MidiHandlerData {
    ComponentInstance* own;
    ComponentInstance* children;
    MidiEncoder encoder;
    int32_t type;  // 2 the melody format, 3 standard MIDI files, 0 others
    int32_t slot;  // the resource kind's sequencer slot, -1 none
    int32_t sequencer;
    MidiHandlerEntry tables[kMidiTables][kMidiHandlerTableEntries];
    int32_t tableCounts[kMidiTables];
    struct {
        MidiEventFilter filter;
        void* user;
    } filters[kMidiHandlerFilters];
    int32_t filterCount;
    MidiHandlerSource source;
    uint32_t position;  // milliseconds
    uint32_t lastPosition;
    int32_t loopState;
    int32_t volume;      // percent
    int32_t timeScale;   // percent, the rate register's setting
    int32_t keyShift;
    bool flag;
    bool playing;
    bool stopping;
    bool pausing;
    bool restarting;
    bool dataEnded;
    bool filling;  // the decoder runs: what it sends is ahead of the device
    bool waitingForDevice;
    bool closing;
    uint32_t pacingPending;  // milliseconds of a restart still to pace
    uint32_t pacingClock;
    XportMachine machines[kMidiXports];
};

const KindDescriptor* MidiHandler_Descriptor();

// The handler's open argument: the melody's MIDI type (1 the melody format,
// 2 standard MIDI files). Any other type has the sequencer read notes of
// key and velocity that sound until their note off, with no gate byte.
inline constexpr int32_t kMidiHandlerMelody = 1;
inline constexpr int32_t kMidiHandlerSmf = 2;
inline constexpr int32_t kMidiHandlerPlainNotes = 0;

void MidiHandler_SetSource(ComponentInstance* handler, const MidiHandlerSource& source);
// A child's filter on the records of message 1024; false when all 12 are taken.
bool MidiHandler_AddFilter(ComponentInstance* handler, MidiEventFilter filter, void* user);
void MidiHandler_RemoveFilter(ComponentInstance* handler, MidiEventFilter filter, void* user);
MidiHandlerData* MidiHandler_Data(ComponentInstance* handler);
// The stream players beside the handler hold more of what the decoder sent
// than they can keep for its time, or an effect voice's ring is past its
// threshold: the decoder is to wait.
bool MidiHandler_DecoderWaits(ComponentInstance* handler);
// Runs the transport of a playing handler: the decoder fills the ring while
// it has room and the ring goes to the sequencer.
void MidiHandler_Service(ComponentInstance* handler);
