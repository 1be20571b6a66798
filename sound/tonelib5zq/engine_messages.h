// Melody engine: one sender per message form of the MIDI, stream, DLS,
// synchronisation, kind-14 and delay kinds. Each builds its payload on the
// stack and answers the handler's result (0 without an instance).
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/midi_encoding.h"
#include "sound/tonelib5zq/sample_manager.h"

// MIDI handler (kind 3).
int32_t Msg_MidiEvent(ComponentInstance* midi, uint32_t type, uint8_t channel, uint32_t delta, uint32_t data);
int32_t Msg_NoteOff(ComponentInstance* midi, uint8_t channel, uint32_t delta, uint8_t key, uint8_t velocity);
int32_t Msg_NoteOn(ComponentInstance* midi, uint8_t channel, uint32_t delta, uint8_t key, uint8_t velocity);
int32_t Msg_NoteOnGate(ComponentInstance* midi, uint8_t channel, uint32_t delta, uint16_t gate, uint8_t key,
                       uint8_t velocity);
// `flagged` sets bit 7; the bank value sits in bits 15-8, the second bank
// byte in bits 7-0.
int32_t Msg_Bank(ComponentInstance* midi, uint8_t channel, uint32_t delta, bool flagged, uint8_t bank, uint8_t second);
int32_t Msg_MidiDls(ComponentInstance* midi, const MidiDlsRecord& record);
int32_t Msg_MidiRefresh(ComponentInstance* midi);
int32_t Msg_MidiBankFlag(ComponentInstance* midi, uint8_t channel, uint32_t value);
// Sixteen {from, to} channel pairs.
int32_t Msg_MidiAssign(ComponentInstance* midi, const uint8_t (*pairs)[2]);
int32_t Msg_Midi1031(ComponentInstance* midi);

// Stream player (kind 4): a sample manager's sink with the player instance
// as its user value.
void Msg_StreamSink(void* player, int32_t message, const void* payload);
int32_t Msg_StreamStop(ComponentInstance* player, const uint8_t* identity, int32_t channel);
int32_t Msg_StreamStopAll(ComponentInstance* player);
int32_t Msg_StreamLevel(ComponentInstance* player, int32_t operation, int32_t channel, int32_t value);
struct StreamAllLevels {
    int32_t channelVolume;
    int32_t channelBalance;
    int32_t masterVolume;
    int32_t masterBalance;
};
int32_t Msg_StreamAllLevels(ComponentInstance* player, int32_t channel, const StreamAllLevels& levels);

// DLS handler (kind 6): the messages 1804 to 1827 take one value in place,
// of the width their index calls for.
int32_t Msg_DlsValue(ComponentInstance* dls, int32_t message, uint32_t value);
// 0 for a message outside 1804..1827; else 1 (8 bits), 2 (16 bits, or the
// two bytes of 1805).
int32_t Msg_DlsValueWidth(int32_t message);

// Kind 14 and the delay kind (15).
int32_t Msg_OutputRate(ComponentInstance* service, int32_t rate);
int32_t Msg_Delay(ComponentInstance* delay, void* record);
