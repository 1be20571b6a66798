// Qto melody data: the "melo" container, its acceptance rules and the track
// event encoding. Melodies are parsed in place: everything here points into
// the caller's data.
#pragma once

#include <cstdint>

inline constexpr int32_t kQtoMaxTracks = 4;
inline constexpr int32_t kQtoSampleSlots = 63;
inline constexpr uint8_t kQtoUnset = 255;

struct QtoSampleSlot {
    bool used;
    bool irregular;
    const uint8_t* data;
    uint32_t length;
    uint32_t rateKhz;
    uint8_t bitsPerSample;
    bool stereo;
    uint8_t optionFlags;  // bits 0-2 inverted
    uint32_t durationUs;
};

struct QtoTrackSource {
    const uint8_t* data;
    uint32_t length;
};

// What a parse loads into a playback context.
struct QtoMelody {
    int32_t majorVersion;
    int32_t minorVersion;
    uint32_t noteExtension;      // N: bytes after the gate of a note event
    uint32_t extensionA;         // bytes of extended events of kind A
    int32_t declaredSamples;     // A
    int32_t sampleChunks;        // "adat" chunks present
    bool sampleOnly;             // S
    bool carriesSamples;
    int32_t trackCount;          // T
    int32_t threeDCount;         // usable sources after the parse
    int32_t rawThreeDCount;      // C as given (0..30)
    uint8_t source;              // "sorc"
    uint8_t toneMap3D[16];
    uint8_t sampleMap3D[16];
    uint8_t savedToneMap3D[16];
    uint8_t savedSampleMap3D[16];
    uint8_t extraVoices[4];
    bool continuation[16];
    QtoSampleSlot samples[kQtoSampleSlots];
    QtoSampleSlot inTrackSamples[kQtoSampleSlots];
    uint32_t contentDurationUs;
    QtoTrackSource tracks[kQtoMaxTracks];
};

struct QtoChunkRef {
    const uint8_t* data;
    uint16_t length;
};

enum QtoInfoItem {
    kQtoSorc, kQtoTitl, kQtoVers, kQtoDate, kQtoCopy, kQtoNote, kQtoExst, kQtoAuth, kQtoSupt, kQtoAinf, kQtoThrd,
    kQtoCode, kQtoInfoItems
};

struct QtoInfoDirectory {
    QtoChunkRef items[kQtoInfoItems];
    int32_t trackCount;
};

struct QtoInfoBlock {
    int32_t majorVersion;
    int32_t rawThreeDCount;
    QtoInfoDirectory directory;
};

// 1 when the data is an acceptable melody. With a context the melody is
// loaded into it, with an information block the block is filled; with
// neither the data is only validated.
int32_t Qto_Parse(const uint8_t* data, uint32_t size, QtoMelody* context, QtoInfoBlock* info);

// Playback duration of sample data in microseconds.
uint32_t Qto_SampleDuration(uint32_t bytes, uint32_t rateKhz, uint32_t bitsPerSample);

// One track being decoded, an event at a time.
struct QtoTrack {
    const uint8_t* data;
    uint32_t length;
    uint32_t position;
    int32_t index;  // track number 0..3
    uint8_t channelMap[4];
    bool ended;
};

enum class QtoEventType : uint8_t {
    End,        // the track is over (its last byte, or an event running past it)
    Note,
    Control,    // class 3, X 0x80-0xEF
    Sample,     // class 1 of versions 4 and 5
    Exclusive,  // class 3, X 0xFF
    Skipped,    // an event without effect
};

struct QtoEvent {
    QtoEventType type;
    uint32_t delta;   // ticks since the previous event of the track
    uint8_t part;     // P
    uint8_t channel;  // the tone channel the part maps to
    uint8_t noteIndex;
    uint8_t gate;
    uint8_t velocity;     // 0..63
    uint8_t octaveShift;  // 0 none, 1 up one, 2 down two, 3 down one
    uint8_t x;
    uint8_t y;
    const uint8_t* payload;  // the data of a long event
    uint16_t payloadLength;
};

void Qto_TrackInit(QtoTrack& track, const QtoTrackSource& source, int32_t index);
// Decodes the next event with its delta time; false when the track ended.
bool Qto_NextEvent(QtoTrack& track, const QtoMelody& melody, QtoEvent& event);

// The key of a note event and whether it sounds.
int32_t Qto_NoteKey(uint8_t noteIndex, uint8_t octaveShift, bool drum);
bool Qto_NoteSounds(uint8_t gate, bool drum);
inline int32_t Qto_NoteVelocity(uint8_t velocity) { return 2 * velocity + 1; }

// What a control event (class 3, X 0x80-0xEF) does, its gates applied.
enum class QtoControl : uint8_t {
    None, MasterVolume, MasterBalance, ChannelMode, RelativeTempo, RelativeMasterVolume, AllSoundOff, Reset,
    TimeBaseTempo, CuePoint, LoopPoint, EndOfTrack, Program, Bank, ChannelVolume, Panpot, BendCoarse, Assign,
    RelativeVolume, BendRange, BendFine, BendFineStored, Modulation,
};
QtoControl Qto_ControlOf(uint8_t x, uint8_t y, int32_t majorVersion, int32_t track);
// The time base of events 0xC0-0xCE (0 for the empty entry).
int32_t Qto_TimeBase(uint8_t x);
int32_t Qto_Tempo(uint8_t y);
int32_t Qto_PitchBend(int32_t coarse, int32_t fine);
int32_t Qto_ProgramNumber(int32_t bank, int32_t program);
int32_t Qto_BankFlag(int32_t mode, int32_t bank, int32_t majorVersion);
int32_t Qto_BankSelect(int32_t bank, int32_t mode, int32_t majorVersion);
// 3D movement codes.
int32_t Qto_Azimuth(uint8_t code);
int32_t Qto_Elevation(uint8_t code);
