// A player's MIDI channel state: every forwarder updates the shadow, sends
// its record to the MIDI handler while forwarding is on, and adds the
// event's delta to the clock, so the clock is the melody's played time.
#include "sound/tonelib5zq/midi_state.h"

#include <cstring>

#include "sound/tonelib5zq/engine_messages.h"
#include "sound/tonelib5zq/midi_handler.h"

namespace {

// Dividing this by ticks per beat times beats per minute gives a tick's length in microseconds:
// 60000000 / (48 * 125) is 10000.
constexpr uint32_t kUsPerMinute = 60000000;

// Widened before the multiply, since 10000 us times 500000 ticks no longer fits 32 bits. It
// charges the tick length in force now, so a tempo change has to call it before storing the new
// length.
void Add(MidiState& s, uint32_t delta) { s.elapsedUs += uint64_t(s.block.tickLength) * delta; }

// The encoder behind either kind of target: the bare one, or the one inside the engine handler's
// data. Null when the handler has no data, so callers test the result.
MidiEncoder* EncoderOf(const MidiState& s)
{
    if (s.handler)
        return s.handler;
    MidiHandlerData* h = MidiHandler_Data(s.midi);
    return h ? &h->encoder : nullptr;
}

// Leaves the clock and the shadow alone. With forwarding off the record is dropped, yet callers
// have already updated both, which lets a decoder run through a melody unheard and still end with
// the right state.
void Forward(MidiState& s, uint32_t type, int32_t channel, uint32_t delta, uint32_t data)
{
    if (!s.forwarding)
        return;
    if (s.midi)
        Msg_MidiEvent(s.midi, type, uint8_t(channel), delta, data);
    else if (s.handler)
        MidiEnc_Event(*s.handler, {type, uint8_t(channel), delta, data});
}

void Send(MidiState& s, uint32_t type, int32_t channel, uint32_t delta, uint32_t data)
{
    // The clock moves even while forwarding is off.
    Add(s, delta);
    Forward(s, type, channel, delta, data);
}

// A one-byte channel setting: kept in the shadow, then forwarded.
void SetChannel(MidiState& s, uint8_t MidiChannelShadow::*field, uint32_t type, uint32_t delta, int32_t c, int32_t v)
{
    // The pointer to member picks the byte to set, so one body serves every byte-wide setting; the
    // index wraps to 0..15.
    s.block.channels[c & 15].*field = uint8_t(v);
    Send(s, type, c, delta, uint32_t(v));
}

bool Enabled(const MidiState& s, int32_t channel) { return (s.enableMask >> (channel & 15)) & 1; }

// Shifts a velocity by the key's distance from the centre key, in 64ths per key. With centre 60
// and amount 64, key 72 gives c = -12, so velocity 100 becomes 88, or 112 when downward is set.
// The floor of 1 matters because MIDI reads a note on of velocity 0 as a note off.
int32_t Scaled(const MidiVelocityScale& scale, int32_t key, int32_t velocity)
{
    const int32_t c = (int32_t(scale.centreKey) - key) * scale.amount >> 6;
    const int32_t v = scale.downward ? velocity - c : velocity + c;
    return v < 1 ? 1 : v > 127 ? 127 : v;
}

// Fills the block for the state's type and clears the extra voices. The clock, enable mask, target
// and saved block are not touched, so a reset in mid-melody keeps them.
void Defaults(MidiState& s)
{
    const bool melody = s.type == kMidiTypeMelody;
    MidiChannelBlock& b = s.block;
    b.ticksPerBeat = 48;
    b.tempo = 125;
    b.usPerMinute = kUsPerMinute;
    b.tickLength = kUsPerMinute / (48 * 125);
    b.masterVolume = melody ? 100 : 127;
    b.masterBalance = 64;
    for (int32_t c = 0; c < 16; ++c) {
        MidiChannelShadow& ch = b.channels[c];
        // Zeroes program, modulation and hold; the lines below then set what does not start at 0.
        ch = {};
        // Channel 9, General MIDI's percussion channel, gets the same bank in both types; the
        // other channels' bank depends on the type.
        ch.bank = ch.bankAtLoad = c == 9 ? 120 : melody ? 125 : 121;
        ch.volume = melody ? 127 : 100;
        ch.expression = 127;
        ch.pan = 64;
        // Lies above the 14-bit range, so any bend within that range differs from it. Restore
        // therefore sends even a centred bend of 0x2000, but sends nothing for a channel that was
        // never bent.
        ch.bend = 0x4000;
        ch.bendRange = 2;
        ch.mode = 1;
        // Off, but already set to one velocity step per key around key 60 once it is switched on.
        ch.scale = {false, 60, 64, false};
    }
    for (MidiExtraVoice& v : s.extraVoices)
        v = MidiExtraVoice{};
}

}  // namespace

// The memset leaves no target, a clock of 0 and no restart point; only what must start nonzero is
// set after it.
void MidiState_Init(MidiState& s, int32_t type, MidiEncoder* handler)
{
    std::memset(&s, 0, sizeof s);
    s.forwarding = true;
    s.type = type;
    s.handler = handler;
    s.enableMask = 0xFFFF;
    s.loopsEnabled = true;
    Defaults(s);
    // Gives Rewind a block to return to before any SaveRestart: the defaults, with the clock at 0.
    s.saved = s.block;
}

void MidiState_Init(MidiState& s, int32_t type, ComponentInstance* midi)
{
    // The cast selects the encoder overload, as a plain nullptr would match both.
    MidiState_Init(s, type, static_cast<MidiEncoder*>(nullptr));
    // Must follow the call above, which zeroes the whole state.
    s.midi = midi;
}

void MidiState_ResetChannels(MidiState& s)
{
    // The tick length outlives the reset, so the ticks that follow, and the delta of the reset
    // event itself, last as long as before.
    const uint32_t tickLength = s.block.tickLength;
    Defaults(s);
    s.block.tickLength = tickLength;
}

void MidiState_Tempo(MidiState& s, uint32_t delta, uint32_t usPerMinute, uint32_t ticksPerBeat, uint32_t tempo)
{
    // The delta was counted at the old tick length.
    Add(s, delta);
    // 48 ticks per beat at tempo 120 make 5760 ticks a minute, and 60000000 / 5760 truncates to
    // 10416 us. The product is 64 bits wide so that large file values cannot wrap.
    const uint64_t ticks = uint64_t(ticksPerBeat) * tempo;
    // With no ticks per beat (a standard MIDI file's division of 0) a tick
    // measures no time: it takes the shortest length, so the events follow
    // one another and the melody ends, where a tick a minute long held its
    // first note for hours.
    const uint64_t length = ticks ? usPerMinute / ticks : ticksPerBeat ? usPerMinute : 1;
    s.block.ticksPerBeat = ticksPerBeat;
    s.block.tempo = tempo;
    s.block.usPerMinute = usPerMinute;
    // Never 0, because MidiState_TimeLimit divides by it.
    s.block.tickLength = length < 1 ? 1 : uint32_t(length);
    // Forward rather than Send: the delta is already on the clock and would count twice.
    Forward(s, kMidiTickLength, 0, delta, s.block.tickLength);
}

uint32_t MidiState_TickLength(const MidiState& s) { return s.block.tickLength; }

// The no-operation record carries the delta onward, so later events keep their distance in the
// stream as well as on the clock.
void MidiState_TimeAdvance(MidiState& s, uint32_t delta) { Send(s, kMidiNoOperation, 0, delta, 0); }

namespace {

// A note of a disabled channel only passes its time on.
void SendNote(MidiState& s, uint32_t type, uint32_t delta, int32_t c, int32_t key, int32_t velocity, uint32_t gate)
{
    // Dropping the event together with its delta would make everything after it early.
    if (!Enabled(s, c)) {
        MidiState_TimeAdvance(s, delta);
        return;
    }
    // Note offs take this path too, so their velocity is scaled like that of a note on.
    const MidiVelocityScale& scale = s.block.channels[c & 15].scale;
    if (scale.on)
        velocity = Scaled(scale, key, velocity);
    // Gate from bit 16, key in bits 8 to 15, velocity below: gate 48, key 60 and velocity 100 pack
    // to 0x303C64.
    Send(s, type, c, delta, gate << 16 | uint32_t(key) << 8 | uint32_t(velocity));
}

}  // namespace

void MidiState_NoteOn(MidiState& s, uint32_t delta, int32_t c, int32_t key, int32_t velocity)
{
    SendNote(s, kMidiNoteOn, delta, c, key, velocity, 0);
}

void MidiState_NoteOnGate(MidiState& s, uint32_t delta, int32_t c, int32_t key, int32_t velocity, uint32_t gate)
{
    // A gate of 300 is sent as 255, which keeps the field to one byte.
    SendNote(s, kMidiNoteOnGate, delta, c, key, velocity, gate > 255 ? 255 : gate);
}

void MidiState_NoteOff(MidiState& s, uint32_t delta, int32_t c, int32_t key, int32_t velocity)
{
    SendNote(s, kMidiNoteOff, delta, c, key, velocity, 0);
}

// Takes no delta and sends nothing: the bank travels with the channel's next program change, so it
// has to be set first.
void MidiState_Bank(MidiState& s, int32_t c, int32_t bank) { s.block.channels[c & 15].bank = uint8_t(bank); }

// The flag also replaces the channel's mode, so a program change with flag 0 silences the
// channel's notes. Flag 1, program 5 and bank 121 pack to 0x01057900.
void MidiState_Program(MidiState& s, uint32_t delta, int32_t c, int32_t program, int32_t flag)
{
    MidiChannelShadow& ch = s.block.channels[c & 15];
    ch.program = uint8_t(program);
    ch.mode = uint16_t(flag & 0xFF);
    Send(s, kMidiBankProgram, c, delta,
         uint32_t(flag & 0xFF) << 24 | uint32_t(program & 0x7F) << 16 | uint32_t(ch.bank) << 8);
}

// Has no delta and bypasses the event records. While forwarding is off only the shadow changes,
// and a later MidiState_ChannelTable delivers the mode.
void MidiState_ChannelMode(MidiState& s, int32_t c, int32_t mode)
{
    s.block.channels[c & 15].mode = uint16_t(mode);
    if (!s.forwarding)
        return;
    if (s.midi)
        Msg_MidiBankFlag(s.midi, uint8_t(c & 15), uint32_t(mode));
    else if (s.handler)
        s.handler->enable[c & 15] = uint32_t(mode);
}

// Checked at each note as it is sent; programs, volumes and other events of a masked channel still
// go through.
void MidiState_EnableMask(MidiState& s, uint16_t mask) { s.enableMask = mask; }

void MidiState_ChannelTable(MidiState& s)
{
    if (!s.forwarding)
        return;
    uint8_t pairs[16][2];
    for (int32_t c = 0; c < 16; ++c) {
        pairs[c][0] = uint8_t(c);
        // Just the low byte of the mode word travels in the table.
        pairs[c][1] = uint8_t(s.block.channels[c].mode);
    }
    if (s.midi)
        Msg_MidiAssign(s.midi, pairs);
    else if (s.handler)
        for (int32_t c = 0; c < 16; ++c)
            s.handler->enable[c] = pairs[c][1];
}

void MidiState_MasterVolume(MidiState& s, uint32_t delta, int32_t v)
{
    s.block.masterVolume = uint8_t(v);
    // The setting belongs to no single channel, so the record names channel 0.
    Send(s, kMidiMasterVolume, 0, delta, uint32_t(v));
}
void MidiState_MasterBalance(MidiState& s, uint32_t delta, int32_t v)
{
    s.block.masterBalance = uint8_t(v);
    Send(s, kMidiMasterBalance, 0, delta, uint32_t(v));
}
void MidiState_ChannelVolume(MidiState& s, uint32_t delta, int32_t c, int32_t v)
{
    SetChannel(s, &MidiChannelShadow::volume, kMidiChannelVolume, delta, c, v);
}
void MidiState_Expression(MidiState& s, uint32_t delta, int32_t c, int32_t v)
{
    SetChannel(s, &MidiChannelShadow::expression, kMidiExpression, delta, c, v);
}
void MidiState_Panpot(MidiState& s, uint32_t delta, int32_t c, int32_t v)
{
    SetChannel(s, &MidiChannelShadow::pan, kMidiPanpot, delta, c, v);
}
void MidiState_Hold(MidiState& s, uint32_t delta, int32_t c, int32_t v)
{
    SetChannel(s, &MidiChannelShadow::hold, kMidiHold, delta, c, v);
}
void MidiState_Modulation(MidiState& s, uint32_t delta, int32_t c, int32_t v)
{
    SetChannel(s, &MidiChannelShadow::modulation, kMidiModulation, delta, c, v);
}
void MidiState_PitchBend(MidiState& s, uint32_t delta, int32_t c, int32_t bend14)
{
    s.block.channels[c & 15].bend = uint16_t(bend14);
    // Split into two 7-bit halves, the upper one in bits 8 to 14: a centred bend of 0x2000 is sent
    // as 0x4000. The shadow keeps the value unsplit.
    Send(s, kMidiPitchBend, c, delta, uint32_t(bend14 >> 7 & 0x7F) << 8 | uint32_t(bend14 & 0x7F));
}
void MidiState_BendRange(MidiState& s, uint32_t delta, int32_t c, int32_t range)
{
    SetChannel(s, &MidiChannelShadow::bendRange, kMidiBendRange, delta, c, range);
}
// No shadow field changes, so Restore has nothing to repeat for it.
void MidiState_AllSoundOff(MidiState& s, uint32_t delta, int32_t c) { Send(s, kMidiChannelSoundOff, c, delta, 0); }
void MidiState_ResetControllers(MidiState& s, uint32_t delta, int32_t c)
{
    // The shadow follows what the record tells the device, or a later Restore would bring back old
    // values. Volume, pan, bank and program stay.
    MidiChannelShadow& ch = s.block.channels[c & 15];
    ch.expression = 127;
    ch.modulation = 0;
    ch.bendRange = 2;
    ch.bend = 0x4000;
    ch.hold = 0;
    Send(s, kMidiResetControllers, c, delta, 0);
}
void MidiState_AllNotesOff(MidiState& s, uint32_t delta, int32_t c) { Send(s, kMidiChannelNotesOff, c, delta, 0); }
void MidiState_Reset(MidiState& s, uint32_t delta)
{
    // Safe for the delta sent next, because the tick length is kept.
    MidiState_ResetChannels(s);
    Send(s, kMidiReset, 0, delta, 0);
}
void MidiState_EndOfData(MidiState& s, uint32_t delta)
{
    // Stays set until Rewind or a new Init.
    s.ended = true;
    MidiState_TimeAdvance(s, delta);
}

// The delta below the target is left for the event to add, so the clock
// counts it once.
void MidiState_ChannelPriorities(MidiState& s, uint32_t delta, const uint8_t* pairs, int32_t count)
{
    // Pairs lie as channel, priority, channel, priority, so the array must hold two bytes for each
    // pair read; pairs past the sixteenth are ignored. The priorities stay in the block and only
    // the time is sent.
    for (int32_t i = 0; i < count && i < 16; ++i)
        s.block.priority[pairs[2 * i] & 15] = pairs[2 * i + 1];
    MidiState_TimeAdvance(s, delta);
}

int32_t MidiState_ExtraVoice(MidiState& s, uint32_t delta, int32_t voice, const MidiExtraVoice& settings)
{
    // Every way out of this function passes the delta on exactly once, here as bare time.
    if (voice < 0 || voice >= kMidiExtraVoices || settings.channel > 15) {
        MidiState_TimeAdvance(s, delta);
        return -1;
    }
    MidiExtraVoice& v = s.extraVoices[voice];
    if (!settings.on) {
        v = MidiExtraVoice{};
        MidiState_TimeAdvance(s, delta);
        return voice;
    }
    v = settings;
    if (v.programPresent) {
        // The bank goes first, since the program change reads it from the shadow; having no delta,
        // it leaves the time to that call. The channel's own bank, program and mode change with
        // it.
        MidiState_Bank(s, v.channel, v.bankSelect);
        MidiState_Program(s, delta, v.channel, v.program, v.bankFlag);
    } else {
        MidiState_TimeAdvance(s, delta);
    }
    return voice;
}

void MidiState_EndOfTrack(MidiState& s, uint32_t delta)
{
    // Before the flush, so that the trailing time is among what is flushed.
    MidiState_TimeAdvance(s, delta);
    if (s.forwarding && EncoderOf(s))
        MidiEnc_Flush(*EncoderOf(s));
}

bool MidiState_TimeLimit(MidiState& s, uint32_t* delta)
{
    // Reaching the target exactly counts as hitting the limit. On false neither the delta nor the
    // clock has changed, and the event adds its own time.
    const uint64_t step = uint64_t(s.block.tickLength) * *delta;
    if (s.targetUs == 0 || s.elapsedUs + step < s.targetUs)
        return false;
    // With 10000 us ticks, the clock at 95000 and the target at 120000, a delta of 5 is cut to 2
    // and the clock stops at 115000, less than a tick short. A clock already at or past the target
    // gives 0 instead of wrapping the unsigned difference.
    const uint64_t fit = s.targetUs > s.elapsedUs ? (s.targetUs - s.elapsedUs) / s.block.tickLength : 0;
    *delta = uint32_t(fit);
    MidiState_TimeAdvance(s, *delta);
    return true;
}

void MidiState_Restore(MidiState& s)
{
    // A scratch state of the same type supplies the defaults to compare with; nothing is sent
    // through it. Settings equal to their default are skipped, so the device is expected to hold
    // the defaults already, and forwarding must be on for the rest to arrive.
    MidiState defaults;
    MidiState_Init(defaults, s.type, static_cast<MidiEncoder*>(nullptr));
    const MidiChannelBlock& d = defaults.block;
    const MidiChannelBlock& b = s.block;
    if (b.tickLength != d.tickLength)
        Send(s, kMidiTickLength, 0, 0, b.tickLength);
    if (b.masterVolume != d.masterVolume)
        Send(s, kMidiMasterVolume, 0, 0, b.masterVolume);
    if (b.masterBalance != d.masterBalance)
        Send(s, kMidiMasterBalance, 0, 0, b.masterBalance);
    for (int32_t c = 0; c < 16; ++c) {
        const MidiChannelShadow& ch = b.channels[c];
        const MidiChannelShadow& dc = d.channels[c];
        // The mode word rides with the program: a channel the melody left
        // silent stays silent after a seek.
        if (ch.bank != dc.bank || ch.program != dc.program || ch.mode != dc.mode)
            Send(s, kMidiBankProgram, c, 0,
                 uint32_t(ch.mode & 0xFF) << 24 | uint32_t(ch.program & 0x7F) << 16 | uint32_t(ch.bank) << 8);
        // Pairs each one-byte setting with its record type and default, so a single loop covers
        // them; the bend follows separately because it needs splitting.
        const struct {
            uint32_t type;
            uint32_t value;
            uint32_t fallback;
        } settings[] = {
            {kMidiChannelVolume, ch.volume, dc.volume}, {kMidiExpression, ch.expression, dc.expression},
            {kMidiPanpot, ch.pan, dc.pan},              {kMidiHold, ch.hold, dc.hold},
            {kMidiBendRange, ch.bendRange, dc.bendRange}, {kMidiModulation, ch.modulation, dc.modulation},
        };
        for (const auto& setting : settings)
            if (setting.value != setting.fallback)
                Send(s, setting.type, c, 0, setting.value);
        if (ch.bend != dc.bend)
            Send(s, kMidiPitchBend, c, 0, uint32_t(ch.bend >> 7 & 0x7F) << 8 | uint32_t(ch.bend & 0x7F));
    }
    // Sent whatever the comparison found, so all 16 modes agree with the shadow at the end.
    MidiState_ChannelTable(s);
}

void MidiState_SaveRestart(MidiState& s)
{
    s.saved = s.block;
    s.savedElapsedUs = s.elapsedUs;
    // Tells Rewind to use the saved clock instead of 0.
    s.savedPresent = true;
}

void MidiState_Rewind(MidiState& s)
{
    // Only the shadow goes back here; MidiState_Restore is what sends the settings to the device.
    s.block = s.saved;
    s.elapsedUs = s.savedPresent ? s.savedElapsedUs : 0;
    s.ended = false;
    // Time the scans passed over is not to be waited when playing resumes.
    if (MidiEncoder* encoder = EncoderOf(s))
        MidiEnc_TakePending(*encoder);
}

namespace {

void Forward(DlsHandler& h, const MidiInstrumentBlock& block, const MidiInstrumentChange& change)
{
    const int32_t c = change.channel;
    // A single setting goes into both of the channel's stored blocks and commits nothing; that
    // waits for the enable entry.
    if (change.setting != kMidiInstrumentEnable) {
        Dls_SetField(h.saved[c], change.setting, change.value);
        Dls_SetField(h.current[c], change.setting, change.value);
        return;
    }
    // The edit block is shared by the channels, so it is cleared before this channel's settings
    // fill it.
    Dls_ResetEdit(h);
    // Settings 28 and 29 are the bits of 2 and 1 again.
    for (int32_t f = 0; f < kDlsFields - 2; ++f)
        Dls_SetField(h.edit, f, block.settings[c][f]);
    // DLSROM_SELECT 1 plays a wave of the melody; the handler sends the
    // waves ahead of such a channel's notes.
    if (block.settings[c][6] == 1)
        h.edit.bytes[30] |= kBlockMelodyWave;
    else
        h.edit.bytes[30] &= uint8_t(~kBlockMelodyWave);
    // Last, once the fields and the wave flag are both in the edit block.
    Dls_CommitChannel(h, c, true);
}

// Sends at once when a handler is there, otherwise queues. Answers 0 only when all 16 places are
// taken, and that change is then not queued.
int32_t Pass(MidiInstrumentBlock& block, const MidiInstrumentChange& change)
{
    if (block.handler) {
        Forward(*block.handler, block, change);
        return 1;
    }
    if (block.queued >= kMidiInstrumentQueue)
        return 0;
    block.queue[block.queued++] = change;
    return 1;
}

// In the other modes a setting is only stored, and reaches the handler when MidiInstr_Apply sends
// the whole set.
bool Forwards(const MidiInstrumentBlock& block) { return block.mode == 1 || block.mode == 2 || block.mode == 4; }

}  // namespace

void MidiInstr_Init(MidiInstrumentBlock& block, uint8_t mode)
{
    std::memset(&block, 0, sizeof block);
    block.mode = mode;
}

// Keeps the pointer without owning it. A null handler puts the block back to queueing and leaves
// waiting entries in place.
void MidiInstr_SetHandler(MidiInstrumentBlock& block, DlsHandler* handler)
{
    block.handler = handler;
    if (!handler)
        return;
    // A queued enable carries no settings of its own: it commits the channel's settings as they
    // stand now, including any stored after it was queued.
    for (int32_t i = 0; i < block.queued; ++i)
        Forward(*handler, block, block.queue[i]);
    block.queued = 0;
}

int32_t MidiInstr_Set(MidiInstrumentBlock& block, int32_t channel, int32_t setting, uint32_t value)
{
    // A width of 0 marks an unknown setting. The shift tests the range: a 3-bit field takes 7,
    // while 8 >> 3 leaves 1 and is refused.
    const int32_t bits = Dls_FieldBits(setting);
    if (channel < 0 || channel >= 16 || bits == 0 || value >> bits != 0)
        return 0;
    // Settings 28 and 29 are other names of 2 and 1.
    if (setting >= kDlsFields - 2)
        setting = setting == kDlsFields - 2 ? 2 : 1;
    // Stored before the change is passed on, so a full queue answers 0 but the value remains for a
    // later MidiInstr_Apply.
    block.settings[channel][setting] = value;
    if (!Forwards(block))
        return 1;
    return Pass(block, {uint8_t(channel), uint8_t(setting), value});
}

void MidiInstr_ResetChannel(MidiInstrumentBlock& block, int32_t channel)
{
    // Clears the stored settings and sends nothing; the handler sees the change at the next apply.
    if (channel >= 0 && channel < 16)
        std::memset(block.settings[channel], 0, sizeof block.settings[channel]);
}

int32_t MidiInstr_Apply(MidiInstrumentBlock& block, int32_t channel)
{
    if (channel < 0 || channel >= 16)
        return 0;
    // Does not look at the mode, so it works for blocks that only store. The value is unused, as
    // the handler side reads the settings from the block.
    return Pass(block, {uint8_t(channel), kMidiInstrumentEnable, 0});
}
