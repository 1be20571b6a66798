// DLS instrument handler: the waves a melody brings, their places in the
// device's wave memory, and the channel voice blocks that play them, sent
// to the MIDI handler as DLS records.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/midi_encoding.h"

inline constexpr int32_t kDlsWaves = 64;
inline constexpr int32_t kDlsPieces = 64;
inline constexpr int32_t kDlsFields = 30;
inline constexpr uint32_t kDlsPieceBytes = 249;
// ORIGINAL_PITCH is kept divided by this, to fit its seven bits.
inline constexpr uint32_t kDlsPitchScale = 16;

enum : uint8_t { kWaveDefined = 1, kWaveComplete = 2, kWaveSent = 4, kWaveInUse = 8 };
enum : uint8_t { kBlockMelodyWave = 1, kBlockValid = 4, kBlockProgram = 8, kBlockLong = 16 };

struct DlsPiece {
    uint16_t piece;
    uint32_t start;
    uint32_t end;
    uint32_t length;
    const uint8_t* data;  // the piece's own bytes; none: they lie in the wave's data
    bool used;
};

struct DlsWave {
    uint16_t number;
    uint32_t samples;
    uint32_t loopStart;
    uint32_t loopEnd;
    uint32_t address;
    uint8_t bits;
    uint8_t channels;
    uint8_t loopMode;
    uint32_t bytes;
    const uint8_t* data;
    int32_t pieces[kDlsPieces];  // indexes into the handler's pieces, -1 none
    int32_t pieceCount;
    uint32_t received;
    uint32_t sendPosition;
    uint8_t flags;
};

struct DlsVoiceBlock {
    uint8_t bytes[32];  // eight 24-bit big-endian words, a 16-bit word, flags at 30
};

struct DlsWaveDefinition {
    uint16_t number;
    uint8_t bits;
    uint8_t loopMode;
    uint8_t channels;
    uint32_t bytes;
    uint32_t loopStart;
    uint32_t loopEnd;
    const uint8_t* data;
};

// A melody's instrument and extra-voice messages as they were accepted:
// where the message lies in the melody and its length; none when unused.
// The key tells messages apart that stand for one another (the same
// message identifier and the same wave, channel or voice).
struct DlsEffectRecord {
    uint16_t key;
    const uint8_t* message;
    uint32_t length;
};
// One record a key: waves 0-63 of 0x10, channels of 0x11 and 0x12, extra
// voices and channel parts of 0x40 and 0x41.
inline constexpr int32_t kDlsEffectRecords = 64 + 16 + 16 + 4 + 4;

struct DlsHandler {
    DlsWave waves[kDlsWaves];
    DlsPiece pieces[kDlsPieces];
    DlsVoiceBlock current[16];
    DlsVoiceBlock saved[16];
    DlsVoiceBlock edit;
    DlsVoiceBlock defaults;
    uint32_t allocated;  // wave memory handed out
    uint32_t base;
    MidiEncoder* parent;
    bool stopped;
    // The keys each channel plays in place of its own, and those it keeps
    // silent (a bit a key); a changed table is sent again on a refresh.
    uint8_t replaceNote[16][128];
    uint8_t prohibitKey[16][16];
    bool replaceChanged[16];
    bool prohibitChanged[16];
    // The effect state: the last accepted message of each key, whole.
    DlsEffectRecord effects[kDlsEffectRecords];
};

void Dls_Open(DlsHandler& handler, MidiEncoder* parent, uint32_t base);
// 1 when the wave is defined; 0 for a number already defined, no free
// entry, or a definition that does not describe a wave.
int32_t Dls_DefineWave(DlsHandler& handler, const DlsWaveDefinition& definition);
// Adds the bytes [start, end) of the wave's data; pieces come in order.
// `data`, when given, holds the piece's bytes (a melody carries its wave in
// pieces scattered through its track), else they lie in the wave's data.
int32_t Dls_WaveData(DlsHandler& handler, uint16_t number, uint16_t piece, uint32_t start, uint32_t end,
                     const uint8_t* data = nullptr);
DlsWave* Dls_FindWave(DlsHandler& handler, uint16_t number);
// Every wave and piece is to be sent again.
void Dls_ClearMarks(DlsHandler& handler);
// 1 while a complete wave waits to be sent.
int32_t Dls_Pending(const DlsHandler& handler);
// Sends pieces of waiting waves while the parent has room; 1 when all are sent.
int32_t Dls_SendWaves(DlsHandler& handler);

void Dls_SetField(DlsVoiceBlock& block, int32_t field, uint32_t value);
uint32_t Dls_Field(const DlsVoiceBlock& block, int32_t field);
// The field's width in bits (0 for no field).
int32_t Dls_FieldBits(int32_t field);
void Dls_ResetEdit(DlsHandler& handler);
void Dls_EditChannel(DlsHandler& handler, int32_t channel);
void Dls_CommitChannel(DlsHandler& handler, int32_t channel, bool send);
int32_t Dls_SelectWave(DlsHandler& handler, uint16_t number);
// The wave's START_ADRRESS, LOOP_START and LOOP_END; false for no such wave.
bool Dls_WavePlace(DlsHandler& handler, uint16_t number, uint32_t* start, uint32_t* loopStart, uint32_t* loopEnd);
void Dls_SetPitch(DlsHandler& handler, int32_t key, int32_t fine);
// What a key and fine tuning give ORIGINAL_PITCH_CODE and ORIGINAL_PITCH.
void Dls_PitchFields(int32_t key, int32_t fine, uint32_t* code, uint32_t* pitch);
// Whether the channel's committed block plays a melody wave.
bool Dls_UsesMelodyWave(const DlsHandler& handler, int32_t channel);
// Every valid channel block as a DLS parameter record.
void Dls_SendBlocks(DlsHandler& handler);

// `key` of `channel` plays `replacement` (itself: plays as written); sent
// as a "DLS Replace Note" record. 0 for a channel or key out of range.
int32_t Dls_ReplaceNote(DlsHandler& handler, int32_t channel, int32_t key, int32_t replacement);
// `key` of `channel` is kept silent (or allowed again); sent as a "DLS
// Prohibit Key" record. 0 for a channel or key out of range.
int32_t Dls_ProhibitKey(DlsHandler& handler, int32_t channel, int32_t key, bool prohibit);
// The key tables as records: every entry that differs from a fresh
// device's, of every channel or of the changed ones only.
void Dls_SendKeyTables(DlsHandler& handler, bool changedOnly);

// Keeps the message as the effect state's record of `key`, in place of the
// one before; 0 when no record is left for a new key.
int32_t Dls_RecordEffect(DlsHandler& handler, uint16_t key, const uint8_t* message, uint32_t length);
const DlsEffectRecord* Dls_FindEffect(const DlsHandler& handler, uint16_t key);
// The effect state forgets what was recorded: a melody that starts again
// records its messages anew.
void Dls_ResetVoiceState(DlsHandler& handler);
