// Melody engine: the synchronisation point kind (13). A point watches its
// MIDI handler's records for the event its condition names and has the
// device tell it when that event is played.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_messages.h"

struct SyncPointData {
    ComponentInstance* own;
    SyncCallbacks callbacks;
    SyncCondition condition;
    uint8_t program[16];  // each channel's program, as the records pass
    bool armed;
    bool matched;  // the callback command is in the stream
    bool reached;  // the device has played it
};

const KindDescriptor* SyncPoint_Descriptor();
SyncPointData* SyncPoint_Data(ComponentInstance* point);
