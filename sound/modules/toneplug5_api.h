// The sound-library plug-in's table and records: what the earlier melody
// sound library calls for all melody work.
#pragma once

#include <cstdint>

#include "sound/modules/module_version.h"

extern "C" {

using PluginPlayerHandle = void*;

struct PluginPropertyRecord {
    uint32_t size;  // 28
    int32_t first;
    int32_t second;
    int32_t sampleRate;
    int32_t fourth;
    int32_t smallestFrame;
    int32_t largestFrame;
};

using PluginVersionRecord = ModuleVersionRecord;

// The create record: 16 channel pairs {bank kind, value} that reach the
// synthesizer with every data set, and the frame size.
struct PluginCreateRecord {
    uint32_t size;  // 156
    int32_t passed[3];
    int32_t channels[16][2];
    int32_t frameSize;
    int32_t unused[2];
};
static_assert(sizeof(PluginCreateRecord) == 156);

using PluginEventProc = void (*)(int32_t event, void* user);
struct PluginEventRecord {
    uint32_t size;  // 16 on the handset
    int32_t word;
    PluginEventProc function;
    void* user;
};
inline constexpr uint32_t kPluginEventRecordSize = 16;

using Plugin3DEventProc = int32_t (*)(const void* event, void* user);
struct Plugin3DCallbackRecord {
    uint32_t size;  // 12 on the handset
    Plugin3DEventProc function;
    void* user;
};
inline constexpr uint32_t kPlugin3DCallbackRecordSize = 12;

struct PluginSyncRecord {
    uint32_t size;  // 12
    int32_t channel;
    int32_t note;
};

// The melody's information: size word, word 1, six texts of 256 bytes and
// a last word (the play restriction).
inline constexpr uint32_t kMelodyInfoSize = 1548;
inline constexpr uint32_t kMelodyInfoTexts = 8;
inline constexpr uint32_t kMelodyInfoLastWord = 1544;

// Word 0 is left 0; the 18 functions follow.
struct SoundLibPluginQto5API {
    uint32_t size;
    int32_t (*version)(PluginVersionRecord* record);
    int32_t (*property)(PluginPropertyRecord* record);
    PluginPlayerHandle (*createPlayer)(const PluginCreateRecord* record);
    int32_t (*freePlayer)(PluginPlayerHandle player);
    int32_t (*setParameter)(PluginPlayerHandle player, int32_t type, int32_t value);
    int32_t (*getParameter)(PluginPlayerHandle player, int32_t type, int32_t* out);
    int32_t (*setData)(PluginPlayerHandle player, const void* data, int32_t length);
    int32_t (*play)(PluginPlayerHandle player);
    int32_t (*stop)(PluginPlayerHandle player);
    int32_t (*seek)(PluginPlayerHandle player, int32_t positionMs);
    int32_t (*currentTime)(PluginPlayerHandle player);
    int32_t (*state)(PluginPlayerHandle player);
    int32_t (*getFrame)(PluginPlayerHandle player, int32_t* const* channels, int32_t samples);
    int32_t (*set3DEventCallback)(PluginPlayerHandle player, const Plugin3DCallbackRecord* record);
    int32_t (*setSyncNote)(PluginPlayerHandle player, const PluginSyncRecord* record);
    int32_t (*setEventCallback)(PluginPlayerHandle player, const PluginEventRecord* record);
    int32_t (*parseData)(const void* data, int32_t length, void* info);
    int32_t (*playLength)(const void* data, int32_t length);
};
static_assert(sizeof(SoundLibPluginQto5API) == sizeof(void*) * 19, "18 functions after word 0");

using SoundLibPluginEntryProc = const SoundLibPluginQto5API* (*)();
}
