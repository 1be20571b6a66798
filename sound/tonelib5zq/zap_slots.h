// The sound command layer's playback commands: each slot runs a
// table-driven state machine, and every command reports its result through
// the notification function. Callers hold the command-layer mutex.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/zap_command.h"

// Internal results of the commands.
enum : int32_t {
    kZapOk = 0,
    kZapNoMemory = 2,
    kZapBadArgument = 3,
    kZapRefused = 4,
    kZapUnknownSlot = 5,
    kZapNotAccepted = 6,
    kZapRateBusy = 9,
};

// Slot states.
enum : uint8_t {
    kSlotFree = 1,
    kSlotIdle = 16,
    kSlotDataSet = 32,
    kSlotPreparing = 48,
    kSlotPrepared = 49,
    kSlotPlaying = 64,
    kSlotEnding = 65,
    kSlotPaused = 80,
    kSlotRepreparing = 81,
    kSlotUnloading = 224,
    kSlotReleasing = 240,
};

// The 124-byte record of command 225.
struct ZapContentInformation {
    int32_t formatKind;
    int32_t threeDSources;
    struct {
        const uint8_t* data;
        uint32_t length;
    } chunks[7];  // titl, vers, date, copy, auth, and two unused
};

// Bound with the slot records at command 1.
void zap_SlotsReset();
// Posts an event to a slot's machine: 0, 5 for an unknown slot, 6 when the
// state has no transition for it.
int32_t zap_Post(int32_t slot, uint8_t event);

int32_t zap_Allocate(uint8_t* outSlot);                          // 16
int32_t zap_Release(int32_t slot);                               // 16, release
int32_t zap_SetData(int32_t slot, const ZapDataDescriptor* data, int32_t kind);  // 17
int32_t zap_Prepare(int32_t slot);                               // 19
int32_t zap_Play(int32_t slot);                                  // 20
int32_t zap_Stop(int32_t slot);                                  // 21
int32_t zap_Clear(int32_t slot);                                 // 30
int32_t zap_SetPlayParameters(int32_t slot, const ZapPlayParameters& play);  // 32
int32_t zap_Volume(int32_t slot, int32_t value);                 // 34
int32_t zap_KeyShift(int32_t slot, int32_t value);               // 35
int32_t zap_Tempo(int32_t slot, int32_t value);                  // 36
int32_t zap_CurrentTime(int32_t slot, uint32_t* out);            // 40
int32_t zap_SyncSource(int32_t slot, const uint8_t (&entry)[4]); // 41
int32_t zap_SlotMode(int32_t slot, int32_t kind, int32_t count); // 48
int32_t zap_Status(int32_t slot, int32_t* out);                  // 80
int32_t zap_OutputProcessing(int32_t on);                        // 164
int32_t zap_BindNode(int32_t slot, uint8_t node);                // 176
int32_t zap_CreateNode(int32_t kind, uint8_t* outNode);          // 177
int32_t zap_DeleteNode(uint8_t node);                            // 178
int32_t zap_CreateOutputNode(uint8_t* outNode);                  // 179
int32_t zap_DeleteOutputNode(uint8_t node);                      // 180
// A link the graph's routing refuses is not made: 5 for a pair of types
// it does not allow (or a second one where one is allowed), 6 for a loop.
// A link made activates what it reaches; a link removed, or a node deleted,
// deactivates what its links activated.
int32_t zap_Connect(uint8_t from, uint8_t to, int32_t value);    // 181
int32_t zap_Disconnect(uint8_t from, uint8_t to, int32_t value); // 182
// The record is the one the node's type takes, whole: a 3D processor's
// enable (8 bytes) or position record (28), an output stage's 72 bytes.
// 4 when the node does not take or answer it, 3 for a player node.
int32_t zap_Set3D(uint8_t node, const void* record);             // 186
int32_t zap_Get3D(uint8_t node, void* record);                   // 187
int32_t zap_ContentInformation(const ZapDataDescriptor* data, ZapContentInformation* out);  // 225

// The slot status a state maps to (command 80's table).
int32_t zap_StatusOfState(uint8_t state);
