// Melody engine: one sender per message form of the MIDI, stream, DLS,
// synchronisation, kind-14 and delay kinds. Each builds its payload on the
// stack and answers the handler's result (0 without an instance).
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/dls_kind.h"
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

// Stream handler (kind 5): 1536 sets the sample, 1537 continues with the
// next one or, without one, ends; 1539 sets the channel, 1540 asks it.
int32_t Msg_PcmSetSample(ComponentInstance* pcm, const SampleStartRecord* record);
int32_t Msg_PcmContinue(ComponentInstance* pcm, const SampleStartRecord* record);
int32_t Msg_PcmSetChannel(ComponentInstance* pcm, int32_t channel);
int32_t Msg_PcmChannel(ComponentInstance* pcm);

// DLS handler (kind 6).
int32_t Msg_DlsRefresh(ComponentInstance* dls);
int32_t Msg_DlsClearMarks(ComponentInstance* dls);
int32_t Msg_DlsDefineWave(ComponentInstance* dls, const DlsWaveDefinition& definition);
int32_t Msg_DlsWavePiece(ComponentInstance* dls, const DlsWavePiece& piece);
int32_t Msg_DlsEditChannel(ComponentInstance* dls, uint16_t channel);
int32_t Msg_DlsCommitChannel(ComponentInstance* dls, uint16_t channel, bool send);
int32_t Msg_DlsResetEdit(ComponentInstance* dls);
int32_t Msg_DlsApplyProgram(ComponentInstance* dls);
int32_t Msg_DlsSetProgram(ComponentInstance* dls, const DlsProgram& program);
int32_t Msg_DlsReplaceNote(ComponentInstance* dls, uint32_t channel, uint32_t key, uint32_t replacement);
int32_t Msg_DlsProhibitKey(ComponentInstance* dls, uint16_t channel, uint8_t key);
int32_t Msg_DlsForward(ComponentInstance* dls);
// DLS handler (kind 6): the messages 1804 to 1827 take one value in place,
// of the width their index calls for.
int32_t Msg_DlsValue(ComponentInstance* dls, int32_t message, uint32_t value);
// 0 for a message outside 1804..1827; else 1 (8 bits), 2 (16 bits, or the
// two bytes of 1805).
int32_t Msg_DlsValueWidth(int32_t message);

// Synchronisation point (kind 13): who is told when its point is reached
// and when the sequence has moved past it.
struct SyncCallbacks {
    ComponentInstance* owner;
    NotifyCallback reached;
    intptr_t reachedValue;
    ComponentInstance* passedOwner;
    NotifyCallback passed;
    intptr_t passedValue;
};
// Forms 1 (channel and key), 2 (channel, key and the word's program byte),
// 3 (the word's channel), 0 clears the condition.
struct SyncCondition {
    uint8_t bytes[2];
    uint32_t word;
    int32_t form;
    int32_t flag;
};
int32_t Msg_SyncCallbacks(ComponentInstance* sync, const SyncCallbacks& callbacks);
int32_t Msg_SyncCondition(ComponentInstance* sync, const SyncCondition& condition);
int32_t Msg_SyncArm(ComponentInstance* sync, bool on);

// Kind 14 and the delay kind (15).
int32_t Msg_OutputRate(ComponentInstance* service, int32_t rate);
int32_t Msg_Delay(ComponentInstance* delay, void* record);
