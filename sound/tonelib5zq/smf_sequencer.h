// Standard MIDI file sequencer: format 0 and 1 files played through a MIDI
// channel state, up to 48 tracks merged by time.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/midi_state.h"

inline constexpr int32_t kSmfMaxTracks = 48;

// Fill statuses.
enum : int32_t { kSmfFull = 0, kSmfEnded = 1, kSmfEndedOnce = 5, kSmfDone = 6 };

struct SmfRestart {
    const uint8_t* cursor;
    uint32_t time;
    uint32_t delta;
    uint8_t runningStatus;
};

struct SmfTrack {
    const uint8_t* start;
    const uint8_t* end;
    const uint8_t* cursor;
    uint32_t time;   // absolute tick of the next event
    uint32_t delta;  // ticks still to wait
    uint8_t runningStatus;  // 0: none
    SmfRestart restart;
    bool endedAtCue;  // stays ended when the melody restarts from the cue
    bool ended;
};

struct SmfPlayContext {
    int32_t cueMode;
    int32_t trackCount;
    int32_t format;
    SmfTrack tracks[kSmfMaxTracks];
    uint32_t division;
    uint32_t tempo;  // beats per minute
    uint32_t savedDivision;
    uint32_t savedTempo;
    bool cueStarted;
    uint8_t markers;
    uint32_t cueTime;
    uint8_t endFlags;
    uint8_t rpnMsb[16];
    uint8_t rpnLsb[16];
    MidiState* channelState;
    const MidiRing* output;  // full while its handler has no room
};

// 1 when the data is a playable format 0 or 1 file.
int32_t Smf_Validate(const uint8_t* data, uint32_t size);
// Ticks per quarter note of a division word.
uint32_t Smf_Division(uint16_t division);
// The MIP acceptance test: 2 for a well-formed scalable-polyphony message
// (the bytes after the length, up to and with 0xF7), else 0.
int32_t Smf_MatchExclusive(const uint8_t* message, uint32_t length);

int32_t Smf_Load(SmfPlayContext& context, const uint8_t* data, uint32_t size);
void Smf_Prepare(SmfPlayContext& context, int32_t cueMode);
int32_t Smf_Fill(SmfPlayContext& context);
int32_t Smf_CueScan(SmfPlayContext& context);
int32_t Smf_PlayTo(SmfPlayContext& context);
int32_t Smf_Rewind(SmfPlayContext& context);
