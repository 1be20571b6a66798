// Melody playback objects: what a playback slot holds while it has data.
// An object reads the slot's melody through its media kind, plays it into
// one sequencer of the emulated tone generator and reports every
// completion back to the slot as an engine event.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/zap_command.h"

struct ZapMelody;
struct ComponentInstance;

// Engine events an object raises (the slot translates them).
enum : int32_t {
    kMelodyReady = 1,
    kMelodyRepeat = 2,
    kMelodyStopRequest = 4,
    kMelodyEndOfData = 5,
    kMelody3DRead = 6,
    kMelodyFreed = 7,
    kMelodyStopped = 8,
    kMelody3DApplied = 10,
    kMelodySync = 11,
    kMelodyStatusRecord = 12,
    kMelodyPosition = 13,
    kMelodyVolumeApplied = 14,
};

// Where an object's events go: (event, slot, value).
using ZapMelodySink = void (*)(int32_t event, int32_t slot, int32_t value);
void ZapMelody_SetSink(ZapMelodySink sink);

// Reserves the pool blocks of `count` objects (both pool passes call it).
void ZapMelody_Reserve(int32_t count);
// Forgets every object (the pool that held them is reset).
void ZapMelody_ResetCounters();

// 0 and the object; 2 when N exist or the pool has no block, 4 for an
// unknown media kind.
int32_t ZapMelody_Create(int32_t slot, const ZapDataDescriptor* data, int32_t kind, ZapMelody** out);
// Both stop asynchronously: event 6, then 7 (free) or 8 (stop) when done.
int32_t ZapMelody_Free(ZapMelody* melody);
void ZapMelody_Stop(ZapMelody* melody);
// 1 when the data was loaded into the object's sequencer.
int32_t ZapMelody_Load(ZapMelody* melody, const ZapDataDescriptor* data);
void ZapMelody_Begin(ZapMelody* melody, const ZapDataDescriptor* data, const ZapPlayParameters& play);
void ZapMelody_SetTone(ZapMelody* melody, const ZapToneParameters& tone, const ZapSyncSource (&sync)[4]);
// Runs the preparation stages; event 1 once the object is ready.
void ZapMelody_Prepare(ZapMelody* melody);
void ZapMelody_EndPreparation(ZapMelody* melody);
// Starts the playback loop; it goes on from the engine's timer.
void ZapMelody_Play(ZapMelody* melody);
void ZapMelody_Pause(ZapMelody* melody, bool on);
void ZapMelody_KeyShift(ZapMelody* melody, int32_t shift);
void ZapMelody_Tempo(ZapMelody* melody, int32_t tempo);
void ZapMelody_Volume(ZapMelody* melody, int32_t volume);
uint32_t ZapMelody_Position(const ZapMelody* melody);
void ZapMelody_SyncSource(ZapMelody* melody, int32_t index, const ZapSyncSource& entry);
void ZapMelody_NotifierSwitch(ZapMelody* melody, int32_t index, bool on);
void ZapMelody_SlotMode(ZapMelody* melody, int32_t kind, int32_t count);
// 0, 3 when the record cannot be converted, 6 when no processor takes it.
int32_t ZapMelody_Position3D(ZapMelody* melody, const ZapPosition3D& position);
// The processor's position as coordinates; false without a processor.
bool ZapMelody_Read3D(const ZapMelody* melody, ZapPosition3D* out);
// The player of the play instance, none before loading and after stopping.
ComponentInstance* ZapMelody_Player(const ZapMelody* melody);

// Every object's playback loop, from the engine timer.
void ZapMelody_TimerRound();

// The integer conversions of 3D positions.
struct ZapPolar {
    int32_t distance;
    int32_t azimuth;
    int32_t elevation;
};
struct ZapCartesian {
    int32_t x, y, z;
};
int32_t ZapMelody_Sine(int32_t angle, int32_t magnitude);
int32_t ZapMelody_Cosine(int32_t angle, int32_t magnitude);
ZapCartesian ZapMelody_ToCartesian(const ZapPolar& polar);
ZapPolar ZapMelody_ToPolar(const ZapCartesian& cartesian);
