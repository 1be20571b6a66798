// The sound command layer: playback slots, the notification function with
// its diagnostic ring, and the commands that serve the engine's interrupts
// and timer.
#pragma once

#include <cstdint>

struct ZapPlayParameters {
    uint8_t field0;
    uint16_t repeatCount;  // 0: endless
    int16_t field2;
    uint8_t field3;
    uint32_t startMs;
};

struct ZapToneParameters {
    uint8_t field0;
    int8_t keyShift;  // -12..+12
    uint8_t volume;   // 0..100
    uint16_t tempo;   // 20..400
    uint32_t field4;
};

struct ZapSyncSource {
    uint8_t enable;
    uint8_t source;
    uint8_t channel;
    uint8_t value;
};

struct ZapDataDescriptor {
    const uint8_t* data;
    uint32_t length;
};

struct ZapPosition3D {
    int16_t kind;
    int16_t x, y, z;
};

struct ZapStateRecord {
    const void* table;
    uint8_t state;
    uint8_t pending;
    uint8_t step;  // 0 on entry to a state, 255 when its step work is done
    uint8_t busy;
    uint8_t history[32][2];  // (state, step), newest first
};

inline constexpr uint32_t kZapChannelSettingBytes = 68;

struct ZapSlot {
    uint8_t number;
    ZapPlayParameters play;
    ZapToneParameters tone;
    ZapSyncSource sync[4];
    void* melody;
    const ZapDataDescriptor* data;
    int32_t mode[2];
    uint8_t node;
    uint32_t lastPosition;
    ZapPosition3D position;
    ZapPosition3D shared3D;
    uint8_t channelSettings[16][kZapChannelSettingBytes];  // first byte 255: empty
    uint8_t flags;
    uint8_t flags2;
    ZapStateRecord machine;
};

inline constexpr uint8_t kZapSlotFree = 1;

struct ZapOutputConfiguration {
    int32_t sampleRate;
    int32_t processing;
    int32_t processingMode;
};

struct ZapDiagnosticEntry {
    uint8_t command;
    uint8_t slot;
    uint8_t extra;
    int8_t result;
    uint8_t repeat;
};

inline constexpr int32_t kZapDiagnosticEntries = 100;
inline constexpr int32_t kZapCommandFailed = 240;

// How many melody playback objects may exist, and how many do.
struct ZapMelodyCounters {
    int32_t maximum;
    int32_t inUse;
};

// Engine events and failed commands go to the player objects' handler.
using ZapEngineHandler = void (*)(int32_t slot, int32_t number, int32_t value);
void zap_SetEngineHandler(ZapEngineHandler handler);

// What the sound-node graph reports of its nodes, (type, node id), goes to
// the 3D objects' handler; set before command 1, kept across it.
using ZapNodeEventHandler = void (*)(int32_t type, int32_t node);
void zap_SetNodeEventHandler(ZapNodeEventHandler handler);

// The notification function: a command's result, then an engine event.
void zap_ReportResult(int32_t slot, int32_t command, int32_t result, int32_t extra);
void zap_ReportEvent(int32_t slot, int32_t event, int32_t value);
// The ring's entry `age` reports back from the newest (0).
const ZapDiagnosticEntry& zap_Diagnostic(int32_t age);

// Command 1: builds the layer for `slots` playback slots; 0, 3 for a count
// of 0, 2 when the set-up fails.
int32_t zap_CommandInitialise(int32_t slots);
// Command 240: the emulated chip's interrupts while the device is active.
int32_t zap_CommandInterruptService();
// Command 241: the engine timer's tick while the device is active.
int32_t zap_CommandTimerTick();

int32_t zap_CommandSlotCount();
// Slot 1..N, or null.
ZapSlot* zap_CommandSlot(int32_t number);
const ZapOutputConfiguration& zap_OutputConfiguration();
ZapOutputConfiguration& zap_OutputConfigurationForUpdate();
ZapMelodyCounters& zap_MelodyCounters();
// Gives the layer's memory and engine back (library detach).
void zap_CommandFinalise();
