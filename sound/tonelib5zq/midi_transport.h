// MIDI handler transport: the table-driven machines its start, stop,
// pause and restart run on, and the firmware patch upload as sequencer
// RAM writes.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/midi_encoding.h"

using XportCallback = int32_t (*)(void* handler);

enum : uint8_t { kXportEnd = 0, kXportAtOnce = 1, kXportOnCompletion = 2, kXportWait = 3 };
enum : uint8_t { kXportRunning = 1, kXportWaiting = 2, kXportModes = 3, kXportBusy = 4 };

struct XportTransition {
    XportCallback callback;
    uint8_t kind;
    uint8_t next;
    int32_t value;
};

struct XportState {
    XportCallback entry;
    XportCallback step;  // 1 completed (the run stops there), 2 wait
    XportCallback exit;
    const XportTransition* transitions;  // ended by kind 0
};

struct XportMachine {
    uint8_t current;
    uint8_t requested;
    uint8_t flags;
    XportMachine* parent;
    XportMachine* nested;
};

// 0, 1 when a step completed with nowhere to go, 2 when the machine waits.
int32_t MidiXport_Run(XportMachine& machine, const XportState* table, int32_t states, void* handler);
void MidiXport_Request(XportMachine& machine, uint8_t state);

struct PatchRange {
    uint16_t start;
    uint16_t count;
};

struct PatchDevice {
    uint16_t revision;
    bool enable;
    uint8_t addressMode;
    uint8_t writeMode;
    PatchRange first;
    PatchRange second;
};

struct PatchRecord {
    uint16_t revision;
    uint16_t wordAddress;
    const char* hex;  // six hexadecimal digits per 24-bit word
};

// Writes the revision's records as RAM writes; the words written, or 0
// when no device entry or no record matches.
int32_t MidiXport_UploadPatch(MidiRing& ring, uint16_t revision, const PatchDevice* devices, int32_t deviceCount,
                              const PatchRecord* records, int32_t recordCount);
// The same with the library's own device and patch tables: what a MIDI
// handler writes when it opens on a device of `revision`.
int32_t MidiXport_UploadDevicePatch(MidiRing& ring, uint16_t revision);
