// Qto melody sequencer: a loaded melody's tracks merged by time and played
// through a MIDI channel state, with tempo, loops and cue points.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/midi_state.h"
#include "sound/tonelib5zq/qto_format.h"
#include "sound/tonelib5zq/sample_manager.h"

// Fill statuses.
enum : int32_t { kQtoFull = 0, kQtoEnded = 1, kQtoEndedOnce = 5, kQtoDone = 6 };

struct QtoPoint {
    bool set;
    uint32_t position;  // of the event's delta byte
    uint32_t time;
    uint32_t delta;
};

struct QtoSeqTrack {
    QtoTrack reader;
    QtoEvent next;        // the event the pending delta leads to
    uint32_t nextStart;   // where it begins
    uint32_t time;        // absolute tick of the next event
    uint32_t delta;       // ticks still to wait
    QtoPoint restart;
    QtoPoint loops[4];
    uint8_t counters[4];
    bool endSeen[4];
    bool ended;
};

struct QtoToneChannel {
    uint8_t volume;  // 0..63
    uint8_t bank;
    uint8_t mode;
    bool drum;
    uint8_t program;
    uint8_t bendCoarse;
    uint8_t bendFine;
};

inline constexpr int32_t kQtoInTrackSlots = 16;

// A sample defined in a track: the one a play of the slot starts, and the
// last one of its chain.
struct QtoInTrackSample {
    const uint8_t* first;
    const uint8_t* last;
    bool continuation;  // the next definition chains after `last`
};

inline constexpr int32_t kQtoThreeDSources = 7;
inline constexpr uint8_t kQtoMapsApplied = 4;

struct QtoExtraVoice {
    uint8_t channel;  // kQtoUnset: the voice is free
    uint8_t source;
};
inline constexpr int32_t kQtoVoices = 3;
inline constexpr int32_t kQtoEffectVoices = 2;
// Melody flags beside the restart point and the zero-length end.
enum : uint8_t { kQtoEffectVoice0Used = 8, kQtoEffectVoice1Used = 16 };

// The settings in force at the start cue. The part before the cue is not
// played again, so a rewind in cue mode 1 returns to these, not to the
// defaults.
struct QtoCueSettings {
    bool set;
    uint32_t timeBase;
    uint32_t tempo;
    QtoToneChannel channels[16];
    uint8_t masterVolume;
    uint8_t channelMaps[kQtoMaxTracks][4];
    MidiChannelBlock block;  // the channel state's
};

struct QtoPlayContext {
    const QtoMelody* melody;
    int32_t cueMode;
    QtoSeqTrack tracks[kQtoMaxTracks];
    uint32_t timeBase;
    uint32_t tempo;
    QtoToneChannel channels[16];
    uint8_t masterVolume;
    uint8_t flags;  // bit 0 restart point set, bit 1 zero-length end, bit 2 3D maps applied, bits 3-4 the effect voices' marks
    MidiState* channelState;
    const MidiRing* output;   // full while its handler has no room
    SampleManager* samples;   // none: sample events only advance time
    QtoInTrackSample inTrack[kQtoInTrackSlots];
    // The melody's own instruments: none, and the voice parameter messages
    // only advance time. Its handler holds the waves.
    MidiInstrumentBlock* instruments;
    uint8_t voiceProgram[16][6];  // each channel's last program record
    bool voiceProgramSet[16];
    // 3D: the sources the engine gave (none: their events only advance
    // time), the maps of which source each tone and sample channel sounds
    // from (kQtoUnset: none; a source at or past the usable count is none
    // too), and the extra voices with the source each took. The saved maps
    // are the melody's. Flag bit 2: the maps were applied.
    ComponentInstance* threeD[kQtoThreeDSources];
    int32_t threeDUsable;  // 0..7
    int32_t threeDRaw;     // 0..30
    uint8_t toneMap3D[16];
    uint8_t sampleMap3D[16];
    QtoExtraVoice extraVoices[kMidiExtraVoices];
    // The effect voices: MIDI handlers of their own beside the melody's,
    // the first two of up to three (none: 0xB0 and 0xB1 only keep their
    // marks). Each is written in its own ticks of the melody's clock since
    // what it was sent last, so it keeps time with the melody.
    MidiEncoder* voices[kQtoVoices];
    int64_t voiceClockUs[kQtoVoices];  // the melody's clock at the voice's last record
    bool voiceTimed[kQtoVoices];        // its tick length is set
    int16_t voiceKey[kQtoEffectVoices];  // the key sounding, -1 none
    uint16_t voiceMasks[kQtoEffectVoices];
    QtoCueSettings cueSettings;
};

// Type 8 attaches a 3D source (the first free of seven); 1 when taken.
int32_t Qto_SetResource(QtoPlayContext& context, int32_t type, ComponentInstance* instance);

// Tracks from the parsed melody, which must outlive the context, then the
// defaults for `cueMode`.
void Qto_Load(QtoPlayContext& context, const QtoMelody& melody);
void Qto_Prepare(QtoPlayContext& context, int32_t cueMode);
int32_t Qto_Fill(QtoPlayContext& context);
int32_t Qto_SetupScan(QtoPlayContext& context);
int32_t Qto_CueScan(QtoPlayContext& context);
int32_t Qto_PlayTo(QtoPlayContext& context);
int32_t Qto_Rewind(QtoPlayContext& context);
// A MIDI handler voice as the sequencer's resource (type 3): it takes the
// first free of three places; 0 when none is free.
int32_t Qto_SetVoice(QtoPlayContext& context, MidiEncoder* voice);
