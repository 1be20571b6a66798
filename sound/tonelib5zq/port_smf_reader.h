// The port engine's readers of melodies, stepped in time order by a port's
// sequencer, and the SMF text scan that finds a file's texts.
#pragma once

#include <cstdint>

inline constexpr int32_t kPortSmfMaxTracks = 48;

// What a reader tells its sequencer.
struct PortReaderSink {
    void* user;
    void (*noteOn)(void* user, int32_t channel, int32_t note, int32_t velocity);
    void (*ended)(void* user);
    // Note offs, and note ons of velocity 0; may be null.
    void (*noteOff)(void* user, int32_t channel, int32_t note);
    // The other channel messages (status, one or two data bytes) and system
    // exclusive messages (the bytes after F0); may be null.
    void (*channelMessage)(void* user, int32_t status, int32_t first, int32_t second);
    void (*exclusive)(void* user, const uint8_t* data, uint32_t length);
    // Of operator melodies only; each may be null. The melody's own reset
    // event; an extension event's data; a 3D source moving to its codes of
    // distance, azimuth and elevation over `durationMs`.
    void (*reset)(void* user) = nullptr;
    void (*extension)(void* user, const uint8_t* data, uint32_t length) = nullptr;
    void (*move3d)(void* user, int32_t source, int32_t distance, int32_t azimuth, int32_t elevation,
                   uint32_t durationMs) = nullptr;
    // Resource `slot` (an "adat" chunk's data) played on a sample channel.
    void (*sample)(void* user, int32_t channel, int32_t slot, int32_t velocity, const uint8_t* resource,
                   uint32_t length) = nullptr;
    // A tone channel (or, with `sampleChannel`, a sample channel) sent to 3D
    // source `source` (31: back to the dry output).
    void (*assign3d)(void* user, bool sampleChannel, int32_t channel, int32_t source) = nullptr;
    // A channel's program byte (0xE7, below 25), kept by the sequencer.
    void (*programByte)(void* user, int32_t channel, int32_t value) = nullptr;
    // Text `index` of the melody's text block (1 title, 2 version, 3 date,
    // 4 copyright, 6 author) from its info chunk.
    void (*text)(void* user, int32_t index, const uint8_t* bytes, uint32_t length) = nullptr;
    // Whether the audio module plays a resource of this code byte; without
    // it data of a resource alone is refused.
    bool (*acceptsAudio)(void* user, int32_t code) = nullptr;
};

struct PortReader {
    virtual ~PortReader() = default;
    // Processes the events due at the next event time.
    virtual void step() = 0;
    virtual void rewind() = 0;
    virtual uint32_t time() const = 0;
    virtual uint32_t nextEventTime() const = 0;
    virtual bool ended() const = 0;
    // What the port was last asked to play at; its rate speeds the melody,
    // so the reader's times stay the melody's own.
    int32_t tempoPercent = 100;
    bool endless = false;
    // What an operator melody's info chunks say: the "vers" word and the
    // number of 3D sources it may place (0 for a standard MIDI file).
    uint32_t version = 0;
    int32_t sources3d = 0;
    // An operator melody's master volume (0 to 127, 100 at the start) and
    // its second master byte, as its events leave them.
    int32_t masterVolume = 100;
    int32_t masterSecond = 0;
    // While a seek runs, the time it seeks (else -1): up to it a reader may
    // pass over whole passes of a loop that repeat the last one exactly and
    // tell nothing a seek passes on, rather than read each again.
    int64_t passLimitMs = -1;
};

// The readers' operations for code built with type information (the
// library's own is built without it).
void PortReader_Step(PortReader* reader);
// Steps through every event due by `positionMs`, as a seek plays the melody
// up to where it goes (passes of a loop that repeat exactly may be passed over).
void PortReader_SeekTo(PortReader* reader, uint32_t positionMs);
bool PortReader_Ended(const PortReader* reader);
uint32_t PortReader_Time(const PortReader* reader);
void PortReader_Rewind(PortReader* reader);
int32_t PortReader_MasterVolume(const PortReader* reader);
int32_t PortReader_MasterSecond(const PortReader* reader);
void PortReader_Free(PortReader* reader);

// Null when the data is no playable SMF (format 0 or 1, tick division, at
// most 48 tracks, nothing but further track chunks after the last one).
PortReader* PortSmf_Create(const uint8_t* data, uint32_t length, const PortReaderSink& sink);
// Milliseconds for `ticks` at `tempo` microseconds a quarter note.
uint32_t PortSmf_TicksToMs(uint32_t ticks, uint32_t tempo, uint32_t division);

struct SmfTextScan {
    char trackName[256];
    char copyright[256];
    char text[256];
};

// The first track name, copyright and text meta events; `mode` names the
// scanner ("mid" is the only one).
void Smf_TextScan(const char* mode, const uint8_t* data, uint32_t length, SmfTextScan& out);

// Null when the data is no readable "melo" melody.
PortReader* PortMelody_Create(const uint8_t* data, uint32_t length, bool loopPoints, const PortReaderSink& sink);
