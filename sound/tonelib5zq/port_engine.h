// The port engine behind the player plug-in: four ports, each a sequencer
// over one melody, rendered in blocks of 128 samples at 32,000 a second,
// and seekable by running the sequencer silently.
#pragma once

#include <cstdint>

#include "sound/modules/synth_module_api.h"
#include "sound/modules/toneplug5_api.h"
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
struct PortEngine;

// The resource codes the audio module plays (ADPCM of the two kinds, each
// with and without its duration).
constexpr bool Port_AudioCode(int32_t code) { return code >= 0x80 && code <= 0x83; }

// Where a port's messages go when the plug-in routes them to the modules
// itself: each port is its part of the same number.
class PortRouter {
public:
    virtual ~PortRouter() = default;
    virtual void NoteOn(int32_t port, int32_t channel, int32_t key, int32_t velocity) = 0;
    virtual void NoteOff(int32_t port, int32_t channel, int32_t key) = 0;
    virtual void ChannelMessage(int32_t port, int32_t status, int32_t first, int32_t second) = 0;
    virtual void Exclusive(int32_t port, const uint8_t* data, uint32_t length) = 0;
    // Every channel of the port falls silent.
    virtual void SoundOff(int32_t port) = 0;
    // The port's tempo in percent, 100 the melody's own.
    virtual void Tempo(int32_t port, int32_t percent) = 0;
    // Adds what the router's own modules play into the synthesizer's buses.
    virtual void Render(int32_t* const* buses) = 0;
    // New data on the port: the channel pairs for the synthesizer (or
    // none), the data's format, version word and 3D sources, and the
    // engine's 3D distance.
    virtual void SetUp(int32_t port, const int32_t (*channels)[2], int32_t format, uint32_t version,
                       int32_t sources3d, int32_t distance3d) = 0;
    // The melody starts from its beginning, or resets itself.
    virtual void Reset(int32_t port) = 0;
    // While a seek runs the sequencer silently.
    virtual void Seeking(int32_t port, bool seeking) = 0;
    // The port's transposition in semitones.
    virtual void Transpose(int32_t port, int32_t semitones) = 0;
    // An extension event whose signature names `key`, with the bytes after
    // the signature.
    virtual void Extension(int32_t port, int32_t key, const uint8_t* bytes, int32_t length) = 0;
    // A 3D source of the melody moves: the player's callback hears it.
    virtual void Move3D(int32_t port, int32_t source, int32_t timeMs, int32_t distance, int32_t azimuth,
                        int32_t elevation, Plugin3DEventProc callback, void* user) = 0;
    // The melody plays resource `slot` (its "adat" data) on an audio channel.
    virtual void Sample(int32_t port, int32_t channel, int32_t slot, int32_t velocity, const uint8_t* resource,
                        uint32_t length) = 0;
    // A synthesizer channel, or an audio channel, goes to a 3D source.
    virtual void Assign3D(int32_t port, bool audioChannel, int32_t channel, int32_t source) = 0;
};
// Makes an engine's router once its synthesizer is bound; none routes the
// notes straight to the synthesizer.
using PortRouterMaker = PortRouter* (*)(PortEngine* engine);
void Port_SetRouterMaker(PortRouterMaker maker);

// A port's sync callback: (event 4, user value) when a note matches.
using PortSyncCallback = void (*)(int32_t event, intptr_t user);

struct PortRecord {
    int32_t state;
    PortSequencer* sequencer;
    uint32_t samples;
    uint32_t positionMs;
    uint32_t offsetMs;
    int32_t repeatCount;
    double rate;
    PortSyncCallback sync;
    intptr_t syncUser;
    int32_t syncChannel;
    int32_t syncNote;
    int32_t muteLevel;
    Plugin3DEventProc moves;
    void* movesUser;
};

// An extension event whose data begins with the prefix and then the tail
// goes to the handler of that id, with the bytes after them; a list ends
// with a record of tail length 0.
struct PortSignature {
    int32_t prefixLength;  // 0 to 32
    uint8_t prefix[32];
    int32_t tailLength;    // 1 to 32
    uint8_t tail[32];
    int32_t handler;
};
static_assert(sizeof(PortSignature) == 76);
inline constexpr int32_t kPortSignatures = 64;  // a target's room, the end record included

// The list of the built-in target: the audio channels' volume and pan and
// their audio blocks, of melodies older than version 4.
const PortSignature* Port_BuiltInSignatures();

// The engine set record: a type and its value.
struct PortSetRecord {
    int32_t type;
    int32_t value;
};

struct PortEngine {
    // The bound synthesizer; each port is its part of the same number.
    const SynthModuleAPI* synth;
    SynthInstance synthInstance;
    bool parts[kPorts];  // opened in the synthesizer
    int32_t mix[kSynthBufferCount][kSynthBufferSamples];
    PortRecord ports[kPorts];
    int32_t level;
    int32_t synthLevel;  // set types 0 and 1, 0 to 127
    int32_t audioLevel;
    int32_t masters[2];  // set types 8 and 9
    PortRouter* router;
    // Set type 6, the built-in list at first; none: no extension event matches.
    const PortSignature* signatures;
};

// The operation table: size word 80 and 19 operations.
struct PortOperations {
    uint32_t size;
    void* operations[19];
};
const PortOperations* velunar_entry();

int32_t Port_Open(PortEngine** out);
// Destroys the synthesizer instance with the engine.
void Port_Close(PortEngine* engine);
// Binds a synthesizer module: an instance of it with one part per port.
// 0, or -1 when its instance or a part cannot be made (nothing is bound).
int32_t Port_BindSynth(PortEngine* engine, const SynthModuleAPI* synth);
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
// 0, or -1 for a type the engine does not take.
int32_t Port_Set(PortEngine* engine, const PortSetRecord& record);
// Set type 6: the signature list the sequencers match extension events
// against; it must outlive the engine.
void Port_SetSignatures(PortEngine* engine, const PortSignature* list);
// The callback fires for note-ons of `channel` and `note` with a velocity.
void Port_SyncCallback(PortEngine* engine, int32_t port, PortSyncCallback callback, intptr_t user, int32_t channel,
                       int32_t note);
void Port_ChannelMute(PortEngine* engine, int32_t port, int32_t level);
// Where the port's 3D movements go (none: nowhere).
void Port_3DCallback(PortEngine* engine, int32_t port, Plugin3DEventProc callback, void* user);
// Hands the data just set on the port to its part: the synthesizer's
// channel pairs (or none), then the part starts as at the melody's start.
void Port_SetUpPart(PortEngine* engine, int32_t port, const int32_t (*channels)[2]);
void Port_Tempo(PortEngine* engine, int32_t port, int32_t percent);
int32_t Port_Endless(const PortEngine* engine, int32_t port);
