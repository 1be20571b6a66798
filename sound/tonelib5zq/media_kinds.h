// Media data kinds: standard MIDI files, Qto melodies, synthesizer-type
// selectors and sample sets behind one interface of 13 operations.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/qto_format.h"

struct MediaData {
    const uint8_t* data;
    uint32_t size;
};

struct MediaInfoQuery {
    uint32_t mask;
    int32_t threeDCount;
    uint8_t reserved[2];
    uint8_t effectVoice0;
    uint8_t effectVoice1;
    uint8_t sampleData;
    uint8_t startCue;
    QtoInfoDirectory directory;
};

enum : uint32_t {
    kMediaInfo3D = 0x01,
    kMediaInfoEffectVoices = 0x02,
    kMediaInfoSampleData = 0x04,
    kMediaInfoDirectory = 0x08,
    kMediaInfoStartCue = 0x10,
};

// Fill and scan statuses shared with the player's pump.
enum : int32_t { kMediaStatusDone = 6, kMediaStatusNothing = 7 };

struct MediaResourceNeed {
    int32_t type;
    int32_t variant;
    int32_t optional;
    int32_t (*count)(void* context);
};

struct MediaKindDescriptor {
    void* context;                                                         // 0
    uint32_t (*ContextSize)();                                             // 1
    int32_t (*Detect)(const MediaData& data);                              // 2
    int32_t (*Validate)(const MediaData& data);                            // 3
    int32_t (*DefaultRate)(const MediaData& data, int32_t* rate);          // 4
    int32_t (*Load)(void* context, const MediaData& data, int32_t option); // 5
    int32_t (*Fill)(void* context, int32_t* status);                       // 6
    int32_t (*Rewind)(void* context);                                      // 7
    int32_t (*SetupScan)(void* context, int32_t* status);                  // 8
    int32_t (*CueScan)(void* context, int32_t* status);                    // 9
    int32_t (*PlayTo)(void* context, int32_t* time);                       // 10
    int32_t (*InitContext)(void* context);                                 // 11
    int32_t (*SetResource)(void* context, int32_t type, ComponentInstance* instance);  // 12
    int32_t (*QueryInfo)(const MediaData& data, MediaInfoQuery* query);    // 13
    const MediaResourceNeed* needs;                                        // 14
    int32_t kind;                                                          // 15
};

inline constexpr int32_t kMediaKindSmf = 1;
inline constexpr int32_t kMediaKindQto = 2;
inline constexpr int32_t kMediaKindSelector = 4;
inline constexpr int32_t kMediaKindSampleSet = 0x12;

struct MediaKindEntry {
    int32_t kind;
    void (*fill)(MediaKindDescriptor& descriptor);
};
extern const MediaKindEntry MediaKindTable[5];

// Copies a kind's descriptor; other kind numbers leave the record as it is.
void MediaKind_Fill(int32_t kind, MediaKindDescriptor& record);
// The first kind whose detect accepts the data, or 0.
int32_t MediaKind_Detect(const MediaData& data);

// The synthesizer type a selector names (-1 when it is no selector).
int32_t Selector_Type(const MediaData& data);
// The sample-set scan: true with a valid rate; `rate` is the last rate read.
bool SampleSet_Scan(const MediaData& data, int32_t* rate);
