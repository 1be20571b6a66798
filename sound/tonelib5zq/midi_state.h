// A player's MIDI channel state: the shadow of its 16 channels, the tempo
// and the elapsed time between the track decoders and the MIDI handler,
// which receives every event as a record.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/dls_handler.h"
#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/midi_encoding.h"

inline constexpr int32_t kMidiTypeMelody = 1;  // the Qto format; others are standard MIDI files

struct MidiVelocityScale {
    bool on;
    uint8_t centreKey;
    uint8_t amount;
    bool downward;
};

struct MidiChannelShadow {
    uint8_t bank;
    uint8_t bankAtLoad;
    uint8_t program;
    uint8_t volume;
    uint8_t expression;
    uint8_t pan;
    uint16_t bend;
    uint8_t bendRange;
    uint8_t modulation;
    uint8_t hold;
    uint16_t mode;
    MidiVelocityScale scale;
};

struct MidiChannelBlock {
    uint32_t ticksPerBeat;
    uint32_t tempo;
    uint32_t usPerMinute;
    uint32_t tickLength;  // microseconds
    uint8_t masterVolume;
    uint8_t masterBalance;
    MidiChannelShadow channels[16];
    uint8_t priority[16];  // from a scalable-polyphony message, 0 none
};

// An extra voice: a voice of its own on a tone channel, with the
// settings its message gives (their use is the device's).
inline constexpr int32_t kMidiExtraVoices = 4;
struct MidiExtraVoice {
    bool on;
    bool flag;
    uint8_t channel;
    uint16_t value;
    uint8_t mode;
    bool programPresent;
    uint8_t bankSelect;  // bank select, program and bank flag as a program change sends them
    uint8_t program;
    uint8_t bankFlag;
    uint8_t level;
    int16_t settings[3];
};

struct MidiState {
    bool forwarding;
    int32_t type;
    MidiChannelBlock block;
    MidiChannelBlock saved;
    bool savedPresent;
    uint64_t elapsedUs;
    uint64_t targetUs;  // 0: no target
    uint64_t savedElapsedUs;
    uint16_t enableMask;
    bool loopsEnabled;
    bool ended;
    MidiExtraVoice extraVoices[kMidiExtraVoices];
    MidiEncoder* handler;     // a bare encoder, or
    ComponentInstance* midi;  // the engine's MIDI handler, sent message 1024
};

void MidiState_Init(MidiState& state, int32_t type, MidiEncoder* handler);
void MidiState_Init(MidiState& state, int32_t type, ComponentInstance* midi);
// Puts the channel table back to the defaults of the state's type.
void MidiState_ResetChannels(MidiState& state);

void MidiState_Tempo(MidiState& state, uint32_t delta, uint32_t usPerMinute, uint32_t ticksPerBeat, uint32_t tempo);
uint32_t MidiState_TickLength(const MidiState& state);
void MidiState_TimeAdvance(MidiState& state, uint32_t delta);
void MidiState_NoteOn(MidiState& state, uint32_t delta, int32_t channel, int32_t key, int32_t velocity);
void MidiState_NoteOnGate(MidiState& state, uint32_t delta, int32_t channel, int32_t key, int32_t velocity,
                          uint32_t gate);
void MidiState_NoteOff(MidiState& state, uint32_t delta, int32_t channel, int32_t key, int32_t velocity);
void MidiState_Bank(MidiState& state, int32_t channel, int32_t bank);
// Sent with the stored bank select; `flag` becomes the channel's enable
// word in the handler.
void MidiState_Program(MidiState& state, uint32_t delta, int32_t channel, int32_t program, int32_t flag = 1);
// A channel's mode word is the handler's enable word for its notes (0
// keeps them silent); the program's flag sets it too.
void MidiState_ChannelMode(MidiState& state, int32_t channel, int32_t mode);
// Notes of a channel whose bit is clear pass only their time on.
void MidiState_EnableMask(MidiState& state, uint16_t mask);
// The 16 channels' mode words to the handler at once.
void MidiState_ChannelTable(MidiState& state);
void MidiState_MasterVolume(MidiState& state, uint32_t delta, int32_t volume);
void MidiState_MasterBalance(MidiState& state, uint32_t delta, int32_t balance);
void MidiState_ChannelVolume(MidiState& state, uint32_t delta, int32_t channel, int32_t volume);
void MidiState_Expression(MidiState& state, uint32_t delta, int32_t channel, int32_t value);
void MidiState_Panpot(MidiState& state, uint32_t delta, int32_t channel, int32_t pan);
void MidiState_Hold(MidiState& state, uint32_t delta, int32_t channel, int32_t value);
void MidiState_Modulation(MidiState& state, uint32_t delta, int32_t channel, int32_t value);
void MidiState_PitchBend(MidiState& state, uint32_t delta, int32_t channel, int32_t bend14);
void MidiState_BendRange(MidiState& state, uint32_t delta, int32_t channel, int32_t range);
void MidiState_AllSoundOff(MidiState& state, uint32_t delta, int32_t channel);
void MidiState_ResetControllers(MidiState& state, uint32_t delta, int32_t channel);
void MidiState_AllNotesOff(MidiState& state, uint32_t delta, int32_t channel);
void MidiState_Reset(MidiState& state, uint32_t delta);
void MidiState_EndOfData(MidiState& state, uint32_t delta);
// The (channel, priority) pairs of a scalable-polyphony message.
void MidiState_ChannelPriorities(MidiState& state, uint32_t delta, const uint8_t* pairs, int32_t count);
// Voice `voice` takes its channel with the settings (a program change on
// the channel first when it carries one), or is released when `voice.on` is
// clear. The voice's number; -1, with only the time passed on, for a voice
// or channel out of range.
int32_t MidiState_ExtraVoice(MidiState& state, uint32_t delta, int32_t voice, const MidiExtraVoice& settings);
// The melody's last track has ended: its trailing time reaches the device.
void MidiState_EndOfTrack(MidiState& state, uint32_t delta);

// False when `delta` keeps the clock below the target; otherwise cuts it to
// the ticks that fit, advances the clock by them and answers true.
bool MidiState_TimeLimit(MidiState& state, uint32_t* delta);
// After a load or a seek: every setting that differs from its default is
// sent again, at no time.
void MidiState_Restore(MidiState& state);
// The channel table and the clock of the restart point.
void MidiState_SaveRestart(MidiState& state);
void MidiState_Rewind(MidiState& state);

// A player's instrument-parameter block: 16 channels' settings of a
// downloaded instrument, forwarded to the DLS handler. Setting n is field n
// of the handler's voice block, and its range is that field's bit width.
inline constexpr int32_t kMidiInstrumentQueue = 16;
// The queue entry that applies a channel's whole set.
inline constexpr uint8_t kMidiInstrumentEnable = kDlsFields;

struct MidiInstrumentChange {
    uint8_t channel;
    uint8_t setting;  // kMidiInstrumentEnable: the whole set
    uint32_t value;
};

struct MidiInstrumentBlock {
    uint8_t mode;  // 1, 2 and 4 forward each change at once
    uint32_t settings[16][kDlsFields];
    DlsHandler* handler;  // none: not ready, changes wait in the queue
    MidiInstrumentChange queue[kMidiInstrumentQueue];
    int32_t queued;
};

void MidiInstr_Init(MidiInstrumentBlock& block, uint8_t mode);
// The handler is ready: what waited is sent in order.
void MidiInstr_SetHandler(MidiInstrumentBlock& block, DlsHandler* handler);
// 0 for a channel or setting out of range, a value wider than its field,
// or a change that finds the queue full.
int32_t MidiInstr_Set(MidiInstrumentBlock& block, int32_t channel, int32_t setting, uint32_t value);
// The channel's settings back to the default block's.
void MidiInstr_ResetChannel(MidiInstrumentBlock& block, int32_t channel);
// The channel's whole set in field order, ending with the "enable" that
// commits and sends its voice block; 0 when it finds the queue full.
int32_t MidiInstr_Apply(MidiInstrumentBlock& block, int32_t channel);
