// The port engine behind the player plug-in: four ports, each a sequencer
// over one melody, rendered in blocks of 128 samples at 32,000 a second,
// and seekable by running the sequencer silently.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/port_smf_reader.h"

inline constexpr int32_t kPorts = 4;
inline constexpr int32_t kPortBlock = 128;
inline constexpr int32_t kPortRate = 32000;

enum : int32_t { kPortError = 1, kPortEmpty = 2, kPortReady = 3, kPortPlaying = 4, kPortEnded = 5 };
enum : int32_t { kPortFormatSmf = 0, kPortFormatMelody = 1 };

struct PortSetData {
    int32_t format;
    const uint8_t* data;
    uint32_t length;
    int32_t loopPoints;
};

struct PortSequencer;

struct PortRecord {
    int32_t state;
    PortSequencer* sequencer;
    uint32_t samples;
    uint32_t positionMs;
    uint32_t offsetMs;
    int32_t repeatCount;
    double rate;
};

struct PortEngine {
    PortRecord ports[kPorts];
    int32_t level;
    int32_t masters[2];
    void* syncCallback[kPorts];
    intptr_t syncUser[kPorts];
};

// The operation table: size word 80 and 19 operations.
struct PortOperations {
    uint32_t size;
    void* operations[19];
};
const PortOperations* velunar_entry();

int32_t Port_Open(PortEngine** out);
void Port_Close(PortEngine* engine);
// 0, or -1; `ended` is 1 when no port plays.
int32_t Port_Render(PortEngine* engine, int32_t* const* buffers, int32_t* ended, int32_t samples);
int32_t Port_SetData(PortEngine* engine, int32_t port, const PortSetData& data);
void Port_Clear(PortEngine* engine, int32_t port);
int32_t Port_Play(PortEngine* engine, int32_t port);
int32_t Port_Stop(PortEngine* engine, int32_t port);
int32_t Port_Seek(PortEngine* engine, int32_t port, uint32_t positionMs);
int32_t Port_Status(const PortEngine* engine, int32_t port);
uint32_t Port_Time(const PortEngine* engine, int32_t port);
void Port_Repeat(PortEngine* engine, int32_t port, int32_t count);
void Port_Tempo(PortEngine* engine, int32_t port, int32_t percent);
int32_t Port_Endless(const PortEngine* engine, int32_t port);
