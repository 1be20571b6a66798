// DLS instrument handler: wave definitions and their memory, the data
// pieces as they arrive, the voice blocks' packed fields, and the records
// that carry both to the device.
#include "sound/tonelib5zq/dls_handler.h"

#include <cstring>

namespace {

// Keeps the state of a DLS device, namely waves, one voice block per channel and key tables, and
// sends it as records through the parent encoder. A wave is defined first, then filled by
// consecutive pieces, and Dls_SendWaves sends it once it is complete, over several calls if the
// encoder's ring is busy. Voice blocks are changed in the single edit block, through numbered bit
// fields, and reach a channel only when committed. State is kept even without a parent, in which
// case nothing is sent.
struct FieldPlace {
    uint8_t word;
    uint8_t high;
    uint8_t low;
};

// The index is the field number; each entry gives a 24-bit word of the block and the field's
// highest and lowest bit in it. Fields 28 and 29 name the same bits as 2 and 1, so writing one of
// a pair changes the other.
constexpr FieldPlace kFields[kDlsFields] = {
    {0, 23, 17}, {0, 16, 7},  {0, 6, 0},   {1, 23, 17}, {1, 16, 0},  {2, 23, 19}, {2, 18, 18}, {2, 17, 0},
    {3, 23, 18}, {3, 17, 0},  {4, 23, 22}, {4, 21, 17}, {4, 16, 10}, {4, 9, 5},   {4, 4, 0},   {5, 23, 18},
    {5, 17, 11}, {5, 10, 5},  {5, 4, 0},   {6, 23, 17}, {6, 16, 10}, {6, 9, 5},   {6, 4, 0},   {7, 23, 22},
    {7, 21, 17}, {7, 16, 10}, {7, 9, 6},   {7, 5, 0},   {0, 6, 0},   {0, 16, 7},
};

// The eight words fill bytes 0 to 23, so no field reaches this byte, and a block sent in its
// 24-byte form does not carry it.
constexpr uint32_t kFlagsByte = 30;

// Words are stored high byte first, three bytes each: word 1 is bytes 3, 4 and 5.
uint32_t Word(const DlsVoiceBlock& b, int32_t w)
{
    return uint32_t(b.bytes[3 * w]) << 16 | uint32_t(b.bytes[3 * w + 1]) << 8 | b.bytes[3 * w + 2];
}
void SetWord(DlsVoiceBlock& b, int32_t w, uint32_t v)
{
    b.bytes[3 * w] = uint8_t(v >> 16);
    b.bytes[3 * w + 1] = uint8_t(v >> 8);
    b.bytes[3 * w + 2] = uint8_t(v);
}

// Counts one sample of all channels together, with bits rounded up to bytes: two channels of 12
// bits take 2 * 2 = 4. It is used as a divisor, which is why Dls_DefineWave refuses zero channels
// or bits.
uint32_t BytesPerSample(const DlsWave& w) { return uint32_t(w.channels) * ((w.bits + 7u) / 8u); }

// The sample-data record's b: 6 tells the device the bytes are two a
// sample (low first); any other value, one.
uint32_t WaveFormat(const DlsWave& w) { return w.bits > 8 ? 6 : w.bits; }

void SendBlock(DlsHandler& h, int32_t channel, const DlsVoiceBlock& block)
{
    if (!h.parent)
        return;
    // The device reads 32 bytes where the record's b is 1, else 24.
    const bool longBlock = (block.bytes[kFlagsByte] & kBlockLong) != 0;
    MidiEnc_Dls(*h.parent, {1, 0, longBlock ? 32u : 24u, uint32_t(channel), longBlock ? 1u : 0u, block.bytes});
}

// The first value of a record selects its kind: 0 carries wave data, 1 a voice block, and these
// two the key tables.
constexpr uint32_t kDlsReplaceNoteRecord = 2;
constexpr uint32_t kDlsProhibitKeyRecord = 3;

// The device takes its key tables an entry a record: "DLS Replace Note"
// {channel, key, replacement} and "DLS Prohibit Key" {channel, key, with
// bit 7 to prohibit it}.
void SendReplaceNote(MidiEncoder& parent, int32_t channel, int32_t key, uint8_t replacement)
{
    const uint8_t entry[2] = {uint8_t(key), replacement};
    MidiEnc_Dls(parent, {kDlsReplaceNoteRecord, 0, 2, uint32_t(channel), 0, entry});
}
void SendProhibitKey(MidiEncoder& parent, int32_t channel, int32_t key, bool prohibit)
{
    // Keys stay below 128, so bit 7 is free for the mark: prohibiting key 60 sends 0xBC, allowing
    // it 0x3C.
    const uint8_t entry = uint8_t((prohibit ? 0x80 : 0) | key);
    MidiEnc_Dls(parent, {kDlsProhibitKeyRecord, 0, 1, uint32_t(channel), 0, &entry});
}

bool Prohibited(const DlsHandler& h, int32_t channel, int32_t key)
{
    return (h.prohibitKey[channel][key / 8] >> (key % 8) & 1) != 0;
}

}  // namespace

void Dls_Open(DlsHandler& h, MidiEncoder* parent, uint32_t base)
{
    std::memset(&h, 0, sizeof h);
    h.parent = parent;
    h.base = base;
    // The defaults have to be built before the loop copies them to the channels.
    Dls_ResetEdit(h);
    for (int32_t c = 0; c < 16; ++c) {
        h.current[c] = h.saved[c] = h.defaults;
        // Each key starts out replaced by itself. The zeros left by the memset would instead send
        // every key to key 0.
        for (int32_t k = 0; k < 128; ++k)
            h.replaceNote[c][k] = uint8_t(k);
    }
}

DlsWave* Dls_FindWave(DlsHandler& h, uint16_t number)
{
    for (DlsWave& w : h.waves)
        if ((w.flags & kWaveDefined) && w.number == number)
            return &w;
    return nullptr;
}

// Returns 0 and changes nothing if the definition is out of range, the number is already in use or
// no slot is free. Numbers therefore stay unique among the defined waves, which Dls_FindWave
// relies on when it takes the first match.
int32_t Dls_DefineWave(DlsHandler& h, const DlsWaveDefinition& d)
{
    if (d.loopMode >= 3 || d.bytes <= 1 || d.loopStart >= d.loopEnd || d.channels == 0 || d.bits == 0)
        return 0;
    if (Dls_FindWave(h, d.number))
        return 0;
    for (DlsWave& w : h.waves) {
        if (w.flags & kWaveDefined)
            continue;
        w = DlsWave{};
        w.number = d.number;
        w.bits = d.bits;
        w.channels = d.channels;
        w.loopMode = d.loopMode;
        w.bytes = d.bytes;
        w.data = d.data;
        // bits and channels must be set before this line, since BytesPerSample reads them from the
        // wave.
        w.samples = d.bytes / BytesPerSample(w);
        w.loopStart = d.loopStart;
        w.loopEnd = d.loopEnd;
        w.address = h.allocated;
        // Addresses count samples, not bytes. The rounding keeps them multiples of four and leaves
        // 3 to 6 samples between waves: 1000 or 1001 samples take 1004, 1002 take 1008.
        h.allocated += (w.samples + 6) & ~3u;
        for (int32_t& p : w.pieces)
            p = -1;
        w.flags = kWaveDefined;
        return 1;
    }
    return 0;
}

int32_t Dls_WaveData(DlsHandler& h, uint16_t number, uint16_t piece, uint32_t start, uint32_t end,
                     const uint8_t* data)
{
    // Pieces must arrive in order and without gaps, with `end` exclusive: a wave of 1000 bytes can
    // take 0 to 400 and then 400 to 1000, but not the second part first. A complete wave takes no
    // more.
    DlsWave* w = Dls_FindWave(h, number);
    if (!w || (w->flags & kWaveComplete) || end <= start || end > w->bytes || start != w->received ||
        w->pieceCount >= kDlsPieces)
        return 0;
    // Pieces of their own bytes are sent a record each, and a record holds
    // whole samples.
    if (data && end != w->bytes && (end - start) % BytesPerSample(*w) != 0)
        return 0;
    for (int32_t i = 0; i < kDlsPieces; ++i) {
        DlsPiece& p = h.pieces[i];
        if (p.used)
            continue;
        // Only the pointer is kept, so the caller's bytes must stay valid as long as the wave may
        // be sent, also again after Dls_ClearMarks. A null pointer means the range lies in the
        // wave's own data.
        p = DlsPiece{piece, start, end, end - start, data, true};
        w->pieces[w->pieceCount++] = i;
        w->received = end;
        if (w->received == w->bytes)
            w->flags |= kWaveComplete;
        return 1;
    }
    return 0;
}

// Makes the next Dls_SendWaves send the complete waves again from their first byte; definitions
// and pieces stay.
void Dls_ClearMarks(DlsHandler& h)
{
    for (DlsWave& w : h.waves) {
        w.flags = uint8_t(w.flags & ~kWaveSent);
        w.sendPosition = 0;
    }
}

int32_t Dls_Pending(const DlsHandler& h)
{
    for (const DlsWave& w : h.waves)
        if ((w.flags & (kWaveDefined | kWaveComplete | kWaveSent)) == (kWaveDefined | kWaveComplete))
            return 1;
    return 0;
}

namespace {

// Where the wave's byte `at` is kept and how many bytes follow it there.
const uint8_t* WaveBytesAt(const DlsHandler& h, const DlsWave& w, uint32_t at, uint32_t* run)
{
    for (int32_t i = 0; i < w.pieceCount; ++i) {
        const DlsPiece& p = h.pieces[w.pieces[i]];
        if (at < p.start || at >= p.end)
            continue;
        // The run stops at the piece's end, because the next piece may lie elsewhere in memory.
        if (p.data) {
            *run = p.end - at;
            return p.data + (at - p.start);
        }
        break;
    }
    *run = w.bytes - at;
    return w.data ? w.data + at : nullptr;
}

}  // namespace

// Returns 0 without a parent or when the ring is busy, and 1 once it has gone through the waves.
// sendPosition survives between calls, so a wave broken off halfway continues where it stopped.
int32_t Dls_SendWaves(DlsHandler& h)
{
    if (!h.parent)
        return 0;
    for (DlsWave& w : h.waves) {
        if ((w.flags & (kWaveDefined | kWaveComplete | kWaveSent)) != (kWaveDefined | kWaveComplete))
            continue;
        const uint32_t unit = BytesPerSample(w);
        // Rounded down to whole samples, so that a record cut at this limit does not split one and
        // the next address is exact.
        const uint32_t most = kDlsPieceBytes / unit * unit;
        while (w.sendPosition < w.bytes) {
            uint32_t run = 0;
            const uint8_t* bytes = WaveBytesAt(h, w, w.sendPosition, &run);
            // A wave whose bytes cannot be found is left unsent and the next one is tried;
            // Dls_Pending goes on reporting it.
            if (!bytes)
                break;
            // A busy handler gets the rest on a later call.
            if (MidiRing_State(h.parent->ring) >= 2)
                return 0;
            const uint32_t length = run < most ? run : most;
            // The byte position becomes a sample address: with 4 bytes a sample, byte 4096 lies
            // 1024 samples into the wave.
            const uint32_t address = h.base + w.address + w.sendPosition / unit;
            MidiEnc_Dls(*h.parent, {0, 0, length, address, WaveFormat(w), bytes});
            w.sendPosition += length;
        }
        if (w.sendPosition >= w.bytes)
            w.flags |= kWaveSent;
    }
    return 1;
}

// Replaces only the field's own bits and cuts a value that is too wide: 200 in a field of seven
// bits becomes 72. Field 3 is bits 23 to 17 of word 1, so the value 64 sets byte 3 to 0x80 and
// leaves its lowest bit, which belongs to field 4. An unknown field number changes nothing.
void Dls_SetField(DlsVoiceBlock& b, int32_t field, uint32_t value)
{
    if (field < 0 || field >= kDlsFields)
        return;
    const FieldPlace& f = kFields[field];
    const uint32_t mask = ((1u << (f.high - f.low + 1)) - 1) << f.low;
    SetWord(b, f.word, (Word(b, f.word) & ~mask) | ((value << f.low) & mask));
}

// An unknown field reads as 0, which a real field can hold too; Dls_FieldBits, giving 0 only for
// unknown fields, tells them apart.
uint32_t Dls_Field(const DlsVoiceBlock& b, int32_t field)
{
    if (field < 0 || field >= kDlsFields)
        return 0;
    const FieldPlace& f = kFields[field];
    return (Word(b, f.word) >> f.low) & ((1u << (f.high - f.low + 1)) - 1);
}

int32_t Dls_FieldBits(int32_t field)
{
    return field < 0 || field >= kDlsFields ? 0 : kFields[field].high - kFields[field].low + 1;
}

void Dls_ResetEdit(DlsHandler& h)
{
    std::memset(&h.defaults, 0, sizeof h.defaults);
    h.defaults.bytes[kFlagsByte] = kBlockLong;
    h.defaults.bytes[kFlagsByte] &= uint8_t(~0x1E);
    // Set after the mask, so that the mask cannot clear it.
    h.defaults.bytes[kFlagsByte] |= kBlockMelodyWave;
    h.edit = h.defaults;
}

// Copies the channel's block into the edit block and so drops changes that were not committed. The
// channel wraps at 16, so 16 means channel 0.
void Dls_EditChannel(DlsHandler& h, int32_t channel) { h.edit = h.saved[channel & 15]; }

void Dls_CommitChannel(DlsHandler& h, int32_t channel, bool send)
{
    // Dls_SendBlocks and Dls_UsesMelodyWave look only at blocks that carry this mark.
    h.edit.bytes[kFlagsByte] |= kBlockValid;
    h.saved[channel & 15] = h.edit;
    if (send)
        SendBlock(h, channel & 15, h.edit);
}

// With base 2000, a wave at 1004 and a loop from 100 to 500, the results are 3004, 3104 and 3505,
// or 3504 for loop mode 1. If the wave is unknown, the outputs are left as they were.
bool Dls_WavePlace(DlsHandler& h, uint16_t number, uint32_t* start, uint32_t* loopStart, uint32_t* loopEnd)
{
    const DlsWave* w = Dls_FindWave(h, number);
    if (!w)
        return false;
    *start = w->address + h.base;
    *loopStart = *start + w->loopStart;
    *loopEnd = *start + w->loopEnd + (w->loopMode != 1 ? 1 : 0);
    return true;
}

// Changes only the edit block, so the choice takes effect once the channel is committed. An
// unknown wave leaves the block untouched.
int32_t Dls_SelectWave(DlsHandler& h, uint16_t number)
{
    uint32_t start = 0, loopStart = 0, loopEnd = 0;
    if (!Dls_WavePlace(h, number, &start, &loopStart, &loopEnd))
        return 0;
    Dls_SetField(h.edit, 6, 1);
    Dls_SetField(h.edit, 4, start);
    Dls_SetField(h.edit, 7, loopStart);
    Dls_SetField(h.edit, 9, loopEnd);
    h.edit.bytes[kFlagsByte] |= kBlockMelodyWave;
    return 1;
}

// Without the device's fine-pitch table a fine tuning leaves the pitch
// factor at its centre, 1024. The field's seven bits hold it divided by 16.
void Dls_PitchFields(int32_t key, int32_t fine, uint32_t* code, uint32_t* pitch)
{
    *code = uint32_t(fine != 0 ? key - 1 : key);
    *pitch = 1024 / kDlsPitchScale;
}

// Key 60 without fine tuning gives code 60, with any fine tuning 59; the pitch is 1024 / 16 = 64
// in both cases.
void Dls_SetPitch(DlsHandler& h, int32_t key, int32_t fine)
{
    uint32_t code = 0, pitch = 0;
    Dls_PitchFields(key, fine, &code, &pitch);
    Dls_SetField(h.edit, 0, code);
    Dls_SetField(h.edit, 3, pitch);
}

bool Dls_UsesMelodyWave(const DlsHandler& h, int32_t channel)
{
    // Reads the saved block, so changes still in the edit block do not count.
    const uint8_t flags = h.saved[channel & 15].bytes[kFlagsByte];
    return (flags & (kBlockMelodyWave | kBlockValid)) == (kBlockMelodyWave | kBlockValid);
}

void Dls_SendBlocks(DlsHandler& h)
{
    for (int32_t c = 0; c < 16; ++c)
        if (h.saved[c].bytes[kFlagsByte] & kBlockValid)
            SendBlock(h, c, h.saved[c]);
}

int32_t Dls_ReplaceNote(DlsHandler& h, int32_t channel, int32_t key, int32_t replacement)
{
    if (channel < 0 || channel >= 16 || key < 0 || key >= 128 || replacement < 0 || replacement >= 128)
        return 0;
    // The table is updated even without a parent; Dls_SendKeyTables can send the entry later.
    h.replaceNote[channel][key] = uint8_t(replacement);
    h.replaceChanged[channel] = true;
    if (h.parent)
        SendReplaceNote(*h.parent, channel, key, uint8_t(replacement));
    return 1;
}

int32_t Dls_ProhibitKey(DlsHandler& h, int32_t channel, int32_t key, bool prohibit)
{
    if (channel < 0 || channel >= 16 || key < 0 || key >= 128)
        return 0;
    // Each byte holds eight keys, lowest first: key 60 is bit 4 of byte 7.
    uint8_t& bits = h.prohibitKey[channel][key / 8];
    const uint8_t bit = uint8_t(1u << (key % 8));
    bits = prohibit ? uint8_t(bits | bit) : uint8_t(bits & ~bit);
    h.prohibitChanged[channel] = true;
    if (h.parent)
        SendProhibitKey(*h.parent, channel, key, prohibit);
    return 1;
}

void Dls_SendKeyTables(DlsHandler& h, bool changedOnly)
{
    if (!h.parent)
        return;
    // Only entries that differ from the starting state are sent, so the device's tables are
    // expected to be in that state. A key set back to itself or allowed again is reported only by
    // the record sent at the time of the change.
    for (int32_t c = 0; c < 16; ++c) {
        for (int32_t k = 0; k < 128; ++k)
            if ((!changedOnly || h.replaceChanged[c]) && h.replaceNote[c][k] != k)
                SendReplaceNote(*h.parent, c, k, h.replaceNote[c][k]);
        for (int32_t k = 0; k < 128; ++k)
            if ((!changedOnly || h.prohibitChanged[c]) && Prohibited(h, c, k))
                SendProhibitKey(*h.parent, c, k, true);
    }
}

int32_t Dls_RecordEffect(DlsHandler& h, uint16_t key, const uint8_t* message, uint32_t length)
{
    if (!message)
        return 0;
    DlsEffectRecord* free = nullptr;
    // The whole table is searched before a free slot is used, because the same key may stand
    // behind the first gap and would otherwise be stored twice. A null message marks a slot as
    // free, which is why one is refused above.
    for (DlsEffectRecord& r : h.effects) {
        if (r.message && r.key == key) {
            r = {key, message, length};
            return 1;
        }
        if (!r.message && !free)
            free = &r;
    }
    if (!free)
        return 0;
    *free = {key, message, length};
    return 1;
}

const DlsEffectRecord* Dls_FindEffect(const DlsHandler& h, uint16_t key)
{
    for (const DlsEffectRecord& r : h.effects)
        if (r.message && r.key == key)
            return &r;
    return nullptr;
}

// Zeroing makes the message pointers null and so frees the slots. The messages belong to the
// caller and are not released; waves, voice blocks and key tables stay.
void Dls_ResetVoiceState(DlsHandler& h) { std::memset(h.effects, 0, sizeof h.effects); }
