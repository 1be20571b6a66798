// Tone-generator emulation: the four sequencers, their command table and
// note slots, the immediate port and the render block.
#include <algorithm>
#include <cstring>

#include "sound/tonelib5zq/dls_handler.h"
#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/zap_lock.h"

namespace {

// One row of the command set. The length is two more than the number of argument bytes, so
// ExecuteCommand subtracts 2: Note Off has length 4 and takes two arguments, NOP has length 2 and
// takes none. Note On and the long DLS parameter adjust that number afterwards.
struct EmuCommand {
    uint8_t code;
    uint8_t kind;  // 0 channel command (high nibble), 1 system command (whole byte)
    const char* name;
    uint8_t length;
};

enum : uint8_t {
    kCmdReset = 0x00,
    kCmdMasterVolume = 0x01,
    kCmdMasterBalance = 0x02,
    kCmdBankChange = 0x10,
    kCmdProgramChange = 0x20,
    kCmdChannelVolume = 0x30,
    kCmdPan = 0x40,
    kCmdExpression = 0x50,
    kCmdHold = 0x60,
    kCmdModulation = 0x70,
    kCmdNoteOff = 0x80,
    kCmdNoteOn = 0x90,
    kCmdDlsParameter = 0xA1,
    kCmdDlsWave = 0xA2,
    kCmdDlsReplaceNote = 0xA3,
    kCmdDlsProhibitKey = 0xA4,
    kCmdDeltaTime = 0xB0,
    kCmdCallBack = 0xC1,
    kCmdRealtime = 0xCC,
    kCmdPitchBend = 0xE0,
    kCmdExtension = 0xF0,
    kCmdEnd = 0xFF,
};

// FindCommand searches these rows from the top and stops at the kCmdEnd row, which therefore has
// to stay last. A row without a case in ExecuteCommand still matters: its length lets the command
// be consumed without effect, so that the following delta time is found.
constexpr EmuCommand EmuCommandTable[] = {
    {0x00, 1, "Reset", 3},
    {0x01, 1, "Master Volume", 3},
    {0x02, 1, "Master Balance", 3},
    {0x03, 1, "Assign", 3},
    {0x04, 1, "Priority", 3},
    {0x05, 1, "Short Release", 3},
    {0x06, 1, "EX-PCM SteMono", 3},
    {0x07, 1, "EX-CH Bank", 3},
    {0x10, 0, "Bank Change", 4},
    {0x20, 0, "Program Change", 3},
    {0x30, 0, "Channel Volume", 3},
    {0x40, 0, "Pan", 3},
    {0x50, 0, "Expression", 3},
    {0x60, 0, "Hold", 3},
    {0x70, 0, "Modulation", 3},
    {0x80, 0, "Note Off", 4},
    {0x90, 0, "Note On", 5},
    {0xA0, 1, "DLS Parameter Clear", 4},
    {0xA1, 1, "DLS Parameter", 27},
    {0xA2, 1, "DLS Wave", 5},
    {0xA3, 1, "DLS Replace Note", 5},
    {0xA4, 1, "DLS Prohibit Key", 4},
    {0xB0, 0, "Delta Time", 5},
    {0xC1, 1, "Call Back", 3},
    {0xC2, 1, "Control", 3},
    {0xC5, 1, "16Hz Control", 3},
    {0xC6, 1, "Force Mono", 3},
    {0xC7, 1, "Timer Clear", 3},
    {0xC8, 1, "Level Out", 5},
    {0xCC, 1, "Realtime Command", 4},
    {0xCD, 1, "RAM Write", 4},
    {0xCF, 1, "RAM Write(addr)", 6},
    {0xD0, 0, "NOP", 2},
    {0xE0, 0, "Pitch Bend", 4},
    {0xF0, 0, "Extension", 4},
    {kCmdEnd, 0, "EOC", 0},
};
static_assert(sizeof EmuCommandTable / sizeof EmuCommandTable[0] == 36);

// Indexed by channel. Channel 9, the default drum channel, ranks highest with 104; the others fall
// from 98 at channel 0 to 53 at channel 15.
constexpr uint8_t kPriorityBase[kEmuChannels] = {98, 95, 92, 88, 85, 82, 79, 76, 73, 104, 67, 64, 61, 58, 56, 53};
// Marks a note that has no gate time and lasts until a Note Off. EmuNote_Expire passes over it,
// and EmuSeq_Run must not count it down.
constexpr uint32_t kNoGate = 0xFFFFFFFF;
// Values of the two state bits that EmuSeq_Control takes from the control register. Both remaining
// values, 2 and 3, mean running.
constexpr uint8_t kStopped = 0;
constexpr uint8_t kPaused = 1;

Emu& E() { return EmuState(); }

bool SynthOn(int32_t n) { return E().synth && E().instances[n]; }

// Output to the sequencer's synthesizer instance, part 0.
void SendNoteOn(int32_t n, int32_t c, int32_t key, int32_t velocity)
{
    if (SynthOn(n))
        E().synth->SynthNoteOn(E().instances[n], 0, c, key, velocity);
}
void SendNoteOff(int32_t n, int32_t c, int32_t key)
{
    if (SynthOn(n))
        E().synth->SynthNoteOff(E().instances[n], 0, c, key);
}
void SendProgram(int32_t n, int32_t c, int32_t bank, int32_t program)
{
    if (SynthOn(n))
        E().synth->SynthProgram(E().instances[n], 0, c, bank, 0, program, 1);
}
// The slot is a pointer to a member of SynthModuleAPI that is itself a function pointer, so one
// guarded helper serves the entries that share this signature.
void SendChannelValue(int32_t n, int32_t (*SynthModuleAPI::*slot)(SynthInstance, int32_t, int32_t, int32_t), int32_t c,
                      int32_t value)
{
    if (SynthOn(n))
        (E().synth->*slot)(E().instances[n], 0, c, value);
}
void SendChannel(int32_t n, int32_t (*SynthModuleAPI::*slot)(SynthInstance, int32_t, int32_t), int32_t c)
{
    if (SynthOn(n))
        (E().synth->*slot)(E().instances[n], 0, c);
}
void SendLevel(int32_t n, int32_t percent)
{
    if (!SynthOn(n))
        return;
    // Scales percent to the 0 to 127 range with integer division: 100 gives 127 and 50 gives 63.
    const SynthGlobalRecord record{1, percent * 127 / 100, 0};
    E().synth->SynthSetGlobal(E().instances[n], &record);
}
void SendChannelMode(int32_t n, int32_t c, int32_t mode)
{
    if (!SynthOn(n))
        return;
    const SynthExtendedRecord record{0, c, mode, nullptr, 0};
    E().synth->SynthExtended(E().instances[n], 0, &record);
}
// Gives a channel a wave of its own, or takes it back when the pointer is null. The channel's bit
// in synthWaveChannels records which of the two was sent last; Start and ApplyVoiceBlock read it
// to withdraw a wave only where one was set.
void SendChannelWave(int32_t n, int32_t c, const SynthChannelWave* wave)
{
    Emu& e = E();
    if (!SynthOn(n))
        return;
    const SynthExtendedRecord record{kSynthChannelWave, c, 0, reinterpret_cast<const uint8_t*>(wave),
                                     wave ? int32_t(sizeof *wave) : 0};
    e.synth->SynthExtended(e.instances[n], 0, &record);
    if (wave)
        e.synthWaveChannels[n] = uint16_t(e.synthWaveChannels[n] | 1u << c);
    else
        e.synthWaveChannels[n] = uint16_t(e.synthWaveChannels[n] & ~(1u << c));
}
void AllSoundOff(int32_t n)
{
    for (int c = 0; c < kEmuChannels; ++c)
        SendChannel(n, &SynthModuleAPI::SynthSoundOff, c);
}

// Turns the time register into a percentage: 20 to 199 stand for themselves, and from 200 on the
// steps are four wide, so 200 gives 200, 249 gives 396 and 250 or more gives 400. The floor of 20
// also matters because EmuSeq_Run divides by the result.
uint32_t TimeScale(uint8_t v)
{
    if (v < 20)
        return 20;
    if (v < 200)
        return v;
    if (v < 250)
        return 4u * v - 600;
    return 400;
}

}  // namespace

// Notes: the 100 slots of a sequencer.

int32_t EmuNote_MapKey(int32_t key, int32_t shift, bool rhythm)
{
    if (rhythm)
        return key;
    // Folds the shifted key by octaves into 21 to 120, keeping its pitch class: 20 becomes 32 and
    // 125 becomes 113. The range is wider than an octave, so the second loop cannot undo the
    // first.
    int32_t k = key + shift;
    while (k <= 20)
        k += 12;
    while (k > 120)
        k -= 12;
    return k;
}

// Ranks a note for stealing, channel first and velocity second: channel 0 at velocity 100 gives 98
// * 256 + 100 = 25188. A held note counts a quarter, 6297 here, which puts even a held note of
// channel 9 below an unheld one of channel 15 (at least 13568).
uint32_t EmuNote_Priority(int32_t channel, int32_t velocity, bool held)
{
    const uint32_t value = uint32_t(kPriorityBase[channel & 15]) * 256 + uint32_t(velocity);
    return held ? value >> 2 : value;
}

namespace {

// Frees the slot and ends its note at the synthesizer. The key is rebuilt from the replacement key
// and the shift stored at the start, so a key shift changed meanwhile still ends the key that was
// started. Rhythm channels get no Note Off here; EmuNote_Start sends one before the next hit of
// the same key.
void ReleaseSlot(int32_t n, EmuNote& note)
{
    EmuSequencer& s = E().sequencers[n];
    note.active = 0;
    note.held = 0;
    if (!s.rhythm[note.channel])
        SendNoteOff(n, note.channel, EmuNote_MapKey(note.sounding, note.keyShift, false));
}

// The table holds one bit per key, eight keys to a byte: key 61 is bit 5 of byte 7.
bool Prohibited(const EmuSequencer& s, int32_t channel, int32_t key)
{
    return (s.prohibitKey[channel & 15][(key & 127) / 8] >> (key & 7) & 1) != 0;
}

}  // namespace

// Looks for the key as the melody wrote it, not the replaced or shifted one. With hold on, the
// slot stays active and is only marked, which also lowers its priority against stealing.
void EmuNote_Off(int32_t n, int32_t channel, int32_t key, int32_t)
{
    EmuSequencer& s = E().sequencers[n];
    for (EmuNote& note : s.notes) {
        if (!note.active || note.channel != channel || note.key != key)
            continue;
        if (s.hold[channel])
            note.held = 1;
        else
            ReleaseSlot(n, note);
    }
}

void EmuNote_Start(int32_t n, int32_t channel, int32_t key, int32_t velocity, uint32_t gate)
{
    EmuSequencer& s = E().sequencers[n];
    // The prohibition is tested on the written key, before any replacement.
    if (Prohibited(s, channel, key))
        return;
    EmuNote* slot = nullptr;
    for (EmuNote& note : s.notes)
        if (!note.active) {
            slot = &note;
            break;
        }
    if (!slot) {
        // Steal: the lowest priority goes, the later slot on a tie.
        uint32_t p = EmuNote_Priority(channel, velocity, false);
        // The search starts from the new note's own priority, so a slot is taken only if it ranks
        // no higher. When all of them rank higher, the new note is dropped: a note on channel 15
        // cannot displace unheld notes of channel 0.
        for (EmuNote& note : s.notes) {
            const uint32_t q = EmuNote_Priority(note.channel, note.velocity, note.held != 0);
            if (q <= p) {
                slot = &note;
                p = q;
            }
        }
        if (!slot)
            return;
        EmuNote_Off(n, slot->channel, slot->key, slot->velocity);
    }
    slot->active = 1;
    slot->channel = uint8_t(channel);
    slot->key = uint8_t(key);
    // Stored with the note because the sequencer's shift may change while it sounds; ReleaseSlot
    // needs the value used here.
    slot->keyShift = s.keyShift;
    slot->velocity = uint8_t(velocity);
    slot->remainingGate = gate;
    slot->held = 0;
    // The written key stays in the slot for matching Note Offs, while this is the key that is
    // actually played.
    slot->sounding = s.replaceKey[channel & 15][key & 127];
    const bool rhythm = s.rhythm[channel] != 0;
    const int32_t mapped = EmuNote_MapKey(slot->sounding, s.keyShift, rhythm);
    // ReleaseSlot sends nothing for rhythm channels, so the previous hit of this key is ended
    // here, just before the new one.
    if (rhythm)
        SendNoteOff(n, channel, mapped);
    SendNoteOn(n, channel, mapped, velocity);
}

void EmuNote_On(int32_t n, int32_t channel, int32_t key, int32_t velocity)
{
    EmuNote_Start(n, channel, key, velocity, kNoGate);
}

// A key that is already active on the channel is not struck again: its gate is replaced and the
// new velocity is ignored. This lets a melody tie a note by repeating it before it runs out.
void EmuNote_OnWithGate(int32_t n, int32_t channel, int32_t key, int32_t velocity, uint32_t gate)
{
    for (EmuNote& note : E().sequencers[n].notes)
        if (note.active && note.channel == channel && note.key == key) {
            note.remainingGate = gate;
            return;
        }
    EmuNote_Start(n, channel, key, velocity, gate);
}

void EmuNote_SetHold(int32_t n, int32_t channel, bool on)
{
    EmuSequencer& s = E().sequencers[n];
    // Turning hold on touches no slot; the flag takes effect when EmuNote_Off next meets a note of
    // this channel.
    s.hold[channel] = on ? 1 : 0;
    if (on)
        return;
    for (EmuNote& note : s.notes)
        if (note.active && note.held)
            ReleaseSlot(n, note);
}

// The ticks count from the start of the current wait, and the gates stay unchanged until that wait
// ends. Repeated calls with 10, 20 and 30 ticks therefore release a note of gate 30 at the third
// call. An expired note is released even if hold is on.
void EmuNote_Expire(int32_t n, uint32_t ticks)
{
    for (EmuNote& note : E().sequencers[n].notes)
        if (note.active && note.remainingGate != kNoGate && note.remainingGate <= ticks)
            ReleaseSlot(n, note);
}

// Forgets the slots without sending Note Offs, so the caller has to see to whatever the
// synthesizer is still playing.
void EmuSeq_ResetNotes(int32_t n)
{
    for (EmuNote& note : E().sequencers[n].notes)
        note = EmuNote{};
}

namespace {

// Channel 9 plays drums, the others melodies, until a melody says otherwise.
void ResetRhythm(EmuSequencer& s)
{
    for (int c = 0; c < kEmuChannels; ++c) {
        s.rhythm[c] = c == 9;
        s.bank[c] = c == 9 ? 120 : 121;
    }
}

}  // namespace

void EmuSeq_Init(int32_t n)
{
    EmuSequencer& s = E().sequencers[n];
    // Zero already means stopped, phase 0, no hold and no prohibited keys. The values set below
    // are those for which zero would be wrong.
    std::memset(&s, 0, sizeof s);
    s.tickLength = 1000;
    s.timeScale = 100;
    s.volume = 100;
    ResetRhythm(s);
    for (int c = 0; c < kEmuChannels; ++c) {
        s.noteEnable[c] = 1;
        // The replacement table must start as the identity; left at zero it would turn each key
        // into key 0.
        for (int k = 0; k < 128; ++k)
            s.replaceKey[c][k] = uint8_t(k);
    }
}

namespace {

void UpdatePosition(int32_t n)
{
    Emu& e = E();
    EmuSequencer& s = e.sequencers[n];
    const uint32_t unit = e.profile->positionUnit;
    uint32_t count = s.position / unit;
    // Each sequencer has 16 registers, those of sequencer 0 beginning at 16 and those of sequencer
    // 3 at 64.
    const int b = 16 * (n + 1);
    // The registers hold a count of 20 bits, so a larger one wraps, and the stored position is
    // brought down with it.
    if (count > 0xFFFFF) {
        s.position = (count & 0xFFFFF) * unit;
        count &= 0xFFFFF;
        if (e.profile->overflowEvent) {
            e.registers[b + 7] |= 0x80;
            Emu_RaiseEvent(n, kEmuEventOverflow);
        }
    }
    // The count is spread over three registers, high part first: 0x12345 is stored as 1, 0x23 and
    // 0x45. The mask keeps the top two bits, among them the overflow flag set above.
    e.registers[b + 7] = uint8_t((e.registers[b + 7] & 0xC0) | ((count >> 16) & 0x0F));
    e.registers[b + 8] = uint8_t(count >> 8);
    e.registers[b + 9] = uint8_t(count);
}

// A delta time of 7-bit groups; false when the FIFO holds no complete one.
bool ReadDelta(EmuFifo& fifo, uint32_t& delta)
{
    uint32_t value = 0;
    // The high group comes first and bit 7 says that another follows: 0x81 0x00 gives 128. Bytes
    // are consumed only once the last group is found, so a delta time cut off by the end of the
    // FIFO is read again from its start later.
    for (uint32_t i = 0; i < fifo.count && i < 5; ++i) {
        value = value << 7 | (fifo.data[i] & 0x7F);
        if (!(fifo.data[i] & 0x80)) {
            EmuFifo_Consume(fifo, i + 1);
            delta = value;
            return true;
        }
    }
    return false;
}

const EmuCommand* FindCommand(uint8_t byte)
{
    for (const EmuCommand& command : EmuCommandTable) {
        if (command.code == kCmdEnd)
            break;
        // A channel command carries its channel in the low nibble, so 0x93 finds Note On, whereas
        // 0xA3 has to match its row exactly.
        if (command.kind == 1 ? byte == command.code : (byte & 0xF0) == command.code)
            return &command;
    }
    return nullptr;
}

// Runs once, when EmuSeq_Control sees the state change to stopped. Unread melody data is thrown
// away, and clearing instanceActive takes the instance out of the render block.
void Stop(int32_t n)
{
    Emu& e = E();
    EmuSequencer& s = e.sequencers[n];
    const int b = 16 * (n + 1);
    e.registers[b + 2] &= uint8_t(~1);
    Emu_RaiseEvent(n, kEmuEventBusyEnded);
    EmuFifo_Empty(e.sequencerFifo[n]);
    s.phase = 0;
    // Key shift and volume return to their defaults only after a melody that has moved on and did
    // not ask to keep them. The test needs the old position, so it has to come before the position
    // is cleared.
    if (s.position != 0 && s.keepSettings == 0) {
        s.keyShift = 0;
        s.volume = 100;
    }
    s.position = 0;
    if (e.synth) {
        AllSoundOff(n);
        if (SynthOn(n))
            e.synth->SynthResetPart(e.instances[n], 0, 0);
        e.synthWaveChannels[n] = 0;
        e.instanceActive[n] = false;
    }
}

// Prepares a melody when the state leaves stopped; resuming from a pause does not come through
// here. Key shift and volume are left alone, so values set before the start apply to the new
// melody.
void Start(int32_t n)
{
    Emu& e = E();
    EmuSequencer& s = e.sequencers[n];
    e.registers[16 * (n + 1) + 10] = 0;
    s.phase = 0;
    s.position = 0;
    s.skipCount = 0;
    // The default tick is 1 clock unit in mode 0 and 10 otherwise: a delta time of 5 waits 5 or 50
    // units until a Delta Time command changes the length.
    s.tickLength = s.mode == 0 ? 1000 : 10000;
    s.carry = 0;
    EmuSeq_ResetNotes(n);
    // The synthesizer reset its channels when the last melody stopped; one
    // that turned channel 9 melodic must not leave the next without drums.
    ResetRhythm(s);
    // A melody brings its own voice blocks and key tables.
    std::memset(s.dlsLength, 0, sizeof s.dlsLength);
    std::memset(s.prohibitKey, 0, sizeof s.prohibitKey);
    for (int c = 0; c < kEmuChannels; ++c) {
        for (int k = 0; k < 128; ++k)
            s.replaceKey[c][k] = uint8_t(k);
        if (e.synthWaveChannels[n] >> c & 1)
            SendChannelWave(n, c, nullptr);
    }
    s.waveLowPending = false;
    if (e.synth) {
        // The device plays a rhythm channel's notes as drums whatever its
        // bank; the synthesizer takes drums from the drum bank alone, so
        // the rhythm channel keeps that one.
        if (s.mode == 2)
            for (int c = 0; c < kEmuChannels; ++c) {
                s.bank[c] = s.rhythm[c] ? 120 : 125;
                SendProgram(n, c, s.bank[c], 0);
            }
        e.instanceActive[n] = SynthOn(n);
    }
}

void ApplyExtension(int32_t n, int32_t c, uint8_t a0, uint8_t a1)
{
    EmuSequencer& s = E().sequencers[n];
    switch (a0) {
    case 0: SendChannelValue(n, &SynthModuleAPI::SynthBendRange, c, a1); return;
    case 7:
        s.rhythm[c] = a1 & 1;
        // In banks 17, 20 and 125 only the rhythm flag changes. A channel in another bank moves to
        // the drum or melody bank and starts there with program 0.
        if (s.bank[c] != 17 && s.bank[c] != 20 && s.bank[c] != 125) {
            s.bank[c] = (a1 & 1) ? 120 : 121;
            SendProgram(n, c, s.bank[c], 0);
        }
        return;
    case 8: SendChannel(n, &SynthModuleAPI::SynthResetControllers, c); return;
    case 9: SendChannel(n, &SynthModuleAPI::SynthNotesOff, c); return;
    case 10: SendChannel(n, &SynthModuleAPI::SynthSoundOff, c); return;
    default:
        // Selectors ending in 6 choose a channel mode by their high nibble: 0x06 gives mode 3 and
        // 0x16 gives mode 4. They are ignored while the mode switch is off.
        if ((a0 & 0x0F) == 0x06 && E().channelModeSwitch) {
            s.channelMode[c] = uint8_t((a0 >> 4) + 3);
            SendChannelMode(n, c, s.channelMode[c]);
        }
        return;
    }
}

// The high nibble names the sequencer to change, which need not be the one that runs the command:
// 0x21 followed by 80 sets the volume of sequencer 2 to 80. A new key shift applies to notes
// started later, since sounding ones keep theirs.
void ApplyRealtime(uint8_t a0, uint8_t a1)
{
    const int32_t t = a0 >> 4;
    if (t >= kEmuSequencers)
        return;
    EmuSequencer& target = E().sequencers[t];
    switch (a0 & 15) {
    case 0: target.keyShift = int8_t(a1); break;
    case 1:
        target.volume = a1;
        SendLevel(t, a1);
        break;
    case 2: target.keepSettings = a1; break;
    default: break;
    }
}

// The wave a channel's voice block plays from the wave memory; false when
// it plays none (its DLSROM_SELECT is 0: a ROM voice, which this device
// does not hold, so the channel keeps its program). The block's START_ADRRESS,
// LOOP_START and LOOP_END are wave-memory addresses, the loop end exclusive;
// ORIGINAL_PITCH_CODE is the key that plays the wave at ORIGINAL_PITCH, the
// samples per output frame in 1/64 (0 counts as one sample a frame).
bool BlockWave(const Emu& e, const uint8_t* bytes, SynthChannelWave& wave)
{
    DlsVoiceBlock block{};
    std::memcpy(block.bytes, bytes, 24);
    if (Dls_Field(block, 6) != 1)
        return false;
    const uint32_t start = Dls_Field(block, 4);
    const uint32_t end = std::min(Dls_Field(block, 9), kEmuWaveMemory);
    if (start >= end)
        return false;
    const uint32_t loopStart = Dls_Field(block, 7);
    // A loop start outside the wave makes it play once. Otherwise the loop runs to the wave's end,
    // with offsets counted from its start: start 0x100, end 0x300 and loop start 0x200 give size
    // 0x200 and a loop from 0x100 to 0x200.
    const bool loops = loopStart >= start && loopStart < end;
    wave.data = e.waveMemory + start;
    wave.size = end - start;
    wave.loopStart = loops ? loopStart - start : 0;
    wave.loopEnd = loops ? wave.size : 0;
    wave.rootKey = int32_t(Dls_Field(block, 0));
    const uint32_t step = Dls_Field(block, 3) * kDlsPitchScale;
    wave.rootStep = step ? int32_t(step) : 1024;
    return true;
}

// Brings the synthesizer in line with the channel's stored block. A block that yields no wave must
// also withdraw an earlier one, or the channel would go on using it instead of its program.
void ApplyVoiceBlock(int32_t n, int32_t c)
{
    Emu& e = E();
    EmuSequencer& s = e.sequencers[n];
    SynthChannelWave wave{};
    if (s.dlsLength[c] != 0 && BlockWave(e, s.dlsBlock[c], wave))
        SendChannelWave(n, c, &wave);
    else if (e.synthWaveChannels[n] >> c & 1)
        SendChannelWave(n, c, nullptr);
}

// Data bytes of a "DLS Wave" command go into the wave memory: signed 8-bit
// samples, or 16-bit ones low byte first, of which the memory keeps the high
// byte. Bytes past the memory's end are dropped.
void TakeWaveData(int32_t n, uint32_t count)
{
    Emu& e = E();
    EmuSequencer& s = e.sequencers[n];
    EmuFifo& fifo = e.sequencerFifo[n];
    for (uint32_t i = 0; i < count; ++i) {
        // For 16-bit samples the first byte of a pair is skipped and only noted. The note lives in
        // the sequencer, so a pair may be split between two calls.
        if (!s.waveBytePerSample && !s.waveLowPending) {
            s.waveLowPending = true;
            continue;
        }
        s.waveLowPending = false;
        if (s.waveAddress < kEmuWaveMemory)
            e.waveMemory[s.waveAddress] = int8_t(fifo.data[i]);
        ++s.waveAddress;
    }
    EmuFifo_Consume(fifo, count);
    // The count must not exceed skipCount or the bytes in the FIFO; callers pass the smaller of
    // the two. A larger one would wrap this unsigned value.
    s.skipCount -= count;
}

// Executes the command at the FIFO's head; false when it is not complete
// (or not known) yet, and nothing was consumed.
bool ExecuteCommand(int32_t n)
{
    Emu& e = E();
    EmuSequencer& s = e.sequencers[n];
    EmuFifo& fifo = e.sequencerFifo[n];
    // Wave data left over from a DLS Wave command comes before anything else, as its bytes would
    // otherwise be read as commands. True is returned once the last byte is in, and the next delta
    // time follows.
    if (s.skipCount != 0) {
        TakeWaveData(n, s.skipCount < fifo.count ? s.skipCount : fifo.count);
        return s.skipCount == 0;
    }
    if (fifo.count == 0)
        return false;
    const uint8_t byte = fifo.data[0];
    const EmuCommand* command = FindCommand(byte);
    if (!command)
        return false;
    const uint8_t code = command->code;
    uint32_t arguments = command->length - 2u;
    // In mode 0 a Note On has only key and velocity and waits for its Note Off; the other modes
    // add at least one gate byte.
    if (code == kCmdNoteOn)
        arguments = s.mode == 0 ? 2 : 3;
    if (fifo.count < 1 + arguments)
        return false;
    const uint8_t* a = fifo.data + 1;
    uint32_t gate = 0;
    if (code == kCmdNoteOn && s.mode == 3) {
        // A gate time of up to four 7-bit groups.
        for (uint32_t i = 0;; ++i) {
            // Each further gate group raises the number of bytes needed, so the check is repeated
            // before each read. Gate bytes 0x81 0x10 give 144 and make four arguments in all.
            if (fifo.count < 1 + arguments)
                return false;
            const uint8_t g = a[2 + i];
            gate = gate << 7 | (g & 0x7F);
            if (!(g & 0x80) || i == 3)
                break;
            ++arguments;
        }
    } else if (code == kCmdNoteOn && s.mode == 2) {
        gate = a[2];
    }
    if (code == kCmdDlsParameter && e.profile->longDlsParameter) {
        // The long form has a second number byte, and bit 7 of the first adds eight more block
        // bytes. The table's 25 arguments become 26 or 34, leaving a block of 24 or 32 bytes after
        // the two number bytes.
        arguments += (a[0] & 0x80) ? 9 : 1;
        if (fifo.count < 1 + arguments)
            return false;
    }
    const int32_t c = byte & 0x0F;
    switch (code) {
    case kCmdReset:
        if (SynthOn(n))
            e.synth->SynthResetPart(e.instances[n], 0, 0);
        EmuSeq_ResetNotes(n);
        // The synthesizer forgot the channels' waves; the device keeps its blocks.
        e.synthWaveChannels[n] = 0;
        for (int32_t ch = 0; ch < kEmuChannels; ++ch)
            if (s.dlsLength[ch] != 0)
                ApplyVoiceBlock(n, ch);
        break;
    case kCmdMasterVolume:
        if (SynthOn(n))
            e.synth->SynthMasterVolume(e.instances[n], 0, a[0]);
        break;
    case kCmdMasterBalance:
        if (SynthOn(n))
            e.synth->SynthMasterPan(e.instances[n], 0, a[0]);
        break;
    case kCmdBankChange:
        // A bank change also selects program 0, until a Program Change names another. The second
        // argument is consumed but not used.
        s.bank[c] = a[0];
        SendProgram(n, c, s.bank[c], 0);
        break;
    case kCmdProgramChange:
        // In bank 125, programs above 5 silence the channel: its Note On commands are still
        // consumed but start nothing, except in mode 0, which does not look at this flag.
        s.noteEnable[c] = (s.bank[c] == 125 && a[0] > 5) ? 0 : 1;
        SendProgram(n, c, s.bank[c], a[0]);
        break;
    case kCmdChannelVolume: SendChannelValue(n, &SynthModuleAPI::SynthVolume, c, a[0]); break;
    case kCmdPan: SendChannelValue(n, &SynthModuleAPI::SynthPan, c, a[0]); break;
    case kCmdExpression: SendChannelValue(n, &SynthModuleAPI::SynthExpression, c, a[0]); break;
    case kCmdModulation: SendChannelValue(n, &SynthModuleAPI::SynthModulation, c, a[0]); break;
    case kCmdHold:
        // Hold is kept in two places: the synthesizer gets the sustain value, and the slots need
        // the flag to defer their own releases.
        SendChannelValue(n, &SynthModuleAPI::SynthSustain, c, a[0]);
        EmuNote_SetHold(n, c, a[0] != 0);
        break;
    case kCmdNoteOff: EmuNote_Off(n, c, a[0], a[1]); break;
    case kCmdNoteOn:
        if (s.mode == 0)
            EmuNote_On(n, c, a[0], a[1]);
        else if (s.noteEnable[c])
            EmuNote_OnWithGate(n, c, a[0], a[1], gate);
        break;
    // Two 7-bit halves, high one first: 64 and 0 give 8192.
    case kCmdPitchBend: SendChannelValue(n, &SynthModuleAPI::SynthPitchBend, c, a[0] * 128 + a[1]); break;
    // Three bytes, high one first: 0x00 0x03 0xE8 give 1000. The new length counts from the next
    // delta time, because a wait's length is fixed when the wait begins.
    case kCmdDeltaTime: s.tickLength = uint32_t(a[0]) << 16 | uint32_t(a[1]) << 8 | a[2]; break;
    case kCmdCallBack:
        // Written before the event is raised, so that whoever handles it finds the new value.
        e.registers[16 * (n + 1) + 10] = a[0];
        Emu_RaiseEvent(n, kEmuEventCallBack);
        break;
    case kCmdRealtime: ApplyRealtime(a[0], a[1]); break;
    case kCmdDlsParameter: {
        // The parameter number is the channel whose voice block follows.
        const bool longForm = e.profile->longDlsParameter;
        const uint32_t number = longForm ? uint32_t(a[0] & 1) << 8 | a[1] : a[0];
        const uint32_t length = arguments - (longForm ? 2 : 1);
        // A block for a number that is no channel is dropped, though its bytes are still consumed
        // below.
        if (number < uint32_t(kEmuChannels) && length <= uint32_t(kEmuDlsBlockBytes)) {
            std::memcpy(s.dlsBlock[number], a + (longForm ? 2 : 1), length);
            s.dlsLength[number] = uint8_t(length);
            ApplyVoiceBlock(n, int32_t(number));
        }
        break;
    }
    case kCmdDlsWave:
        // Bit 7 of the first byte selects 8-bit samples and the other 15 bits are the address:
        // 0x81 0x00 starts at address 256 with one byte per sample.
        s.waveAddress = uint32_t(a[0] & 0x7F) << 8 | a[1];
        s.waveBytePerSample = (a[0] & 0x80) != 0;
        s.waveLowPending = false;
        break;
    case kCmdDlsReplaceNote:
        if (a[0] < kEmuChannels)
            s.replaceKey[a[0]][a[1] & 127] = a[2] & 127;
        break;
    case kCmdDlsProhibitKey:
        // Bit 7 prohibits the key of bits 6-0, its absence allows it again.
        if (a[0] < kEmuChannels) {
            uint8_t& bits = s.prohibitKey[a[0]][(a[1] & 127) / 8];
            const uint8_t bit = uint8_t(1u << (a[1] & 7));
            bits = (a[1] & 0x80) ? uint8_t(bits | bit) : uint8_t(bits & ~bit);
        }
        break;
    case kCmdExtension: ApplyExtension(n, c, a[0], a[1]); break;
    default: break;
    }
    // The argument pointer leads into the FIFO, so the count has to be read before the command is
    // consumed.
    const uint32_t waveBytes = code == kCmdDlsWave ? a[2] : 0;
    EmuFifo_Consume(fifo, 1 + arguments);
    if (waveBytes != 0) {
        s.skipCount = waveBytes;
        TakeWaveData(n, s.skipCount < fifo.count ? s.skipCount : fifo.count);
        // Data still to come is no delta time: the command ends with its data.
        return s.skipCount == 0;
    }
    return true;
}

// The busy bit follows whether the FIFO holds data. The event is raised only when the bit falls,
// not on each pass with an empty FIFO.
void MarkBusy(int32_t n)
{
    Emu& e = E();
    uint8_t& state = e.registers[16 * (n + 1) + 2];
    if (e.sequencerFifo[n].count > 0) {
        state |= 1;
    } else if (state & 1) {
        state &= uint8_t(~1);
        Emu_RaiseEvent(n, kEmuEventBusyEnded);
    }
}

}  // namespace

// Repeats three phases: read a delta time (0), wait it out (1), execute a command (2). A break
// leaves the phase as it is, so the next call resumes at the same point, whether time or data was
// lacking.
void EmuSeq_Run(int32_t n)
{
    Emu& e = E();
    EmuSequencer& s = e.sequencers[n];
    EmuFifo& fifo = e.sequencerFifo[n];
    for (;;) {
        if (s.phase == 0) {
            uint32_t delta;
            if (!ReadDelta(fifo, delta))
                break;
            s.delta = delta;
            // The wait's start is remembered because position and elapsed time are worked out
            // afresh from it in each block, not added up step by step.
            s.waitPosition = s.position;
            // The product is formed in 64 bits, as a 24-bit tick length times a long delta time
            // does not fit in 32. A tick length of 10000 and a delta of 3 give 30 clock units.
            s.waitLength = uint32_t(uint64_t(s.tickLength) * delta / 1000);
            s.waitStart = e.clock;
            s.phase = 1;
        }
        if (s.phase == 1) {
            // A larger time scale slows the melody: 8 clock units at 200 count as 4. The carry is
            // what the previous wait overshot: a wait of 5 that is seen to end at 8 leaves 3 for
            // the next, so rounding to whole blocks does not add up.
            uint32_t elapsed = (e.clock - s.waitStart) * 100 / s.timeScale + s.carry;
            // A wait of 0 is over at once: the next command runs in this block.
            const bool over = elapsed >= s.waitLength;
            const uint32_t carryIn = s.carry;
            if (over)
                s.carry = elapsed - s.waitLength;
            s.position = s.waitPosition + (elapsed - carryIn) * 1000;
            // The position lands exactly on the end of the wait, without the overshoot, which
            // belongs to the next one.
            if (over)
                s.position = s.waitPosition + s.waitLength * 1000;
            UpdatePosition(n);
            // Time is turned back into ticks, the unit of the gates. At the end of a wait its
            // nominal length is used, so the overshoot does not shorten notes twice.
            const uint32_t ticks = s.tickLength ? uint32_t(uint64_t(over ? s.waitLength : elapsed) * 1000 / s.tickLength) : 0;
            EmuNote_Expire(n, ticks);
            if (!over)
                break;
            // Gates are reduced once per finished wait, after EmuNote_Expire has compared them
            // with the full tick count. Doing it in each block would count the same time
            // repeatedly.
            for (EmuNote& note : s.notes)
                if (note.active && note.remainingGate != 0xFFFFFFFF)
                    note.remainingGate = note.remainingGate > ticks ? note.remainingGate - ticks : 0;
            s.phase = 2;
        }
        if (s.phase == 2) {
            // An incomplete command keeps phase 2, so it is tried again later without reading
            // another delta time.
            if (!ExecuteCommand(n))
                break;
            s.phase = 0;
        }
    }
    MarkBusy(n);
}

void EmuSeq_RunImmediate(int32_t n)
{
    Emu& e = E();
    EmuSequencer& s = e.sequencers[n];
    EmuFifo& fifo = e.sequencerFifo[n];
    // Delta times are read and ignored: every complete command runs now.
    for (;;) {
        uint32_t delta;
        // The delta time is read only in phase 0. In a later phase it has already been taken, and
        // the bytes at the head belong to the command.
        if (s.phase == 0 && !ReadDelta(fifo, delta))
            break;
        s.phase = 2;
        if (!ExecuteCommand(n))
            break;
        s.phase = 0;
    }
    MarkBusy(n);
}

// Applies a sequencer's registers and acts on changes of state. The render block calls it with run
// set; without it, starting, pausing and stopping still take effect, but a running melody does not
// advance, except in immediate mode.
void EmuSeq_Control(int32_t n, bool run)
{
    Emu& e = E();
    EmuSequencer& s = e.sequencers[n];
    const int b = 16 * (n + 1);
    // Kept before the new state is read, since starting, stopping and pausing act on the change
    // and not on the state itself.
    s.previousState = s.state;
    const uint8_t control = e.registers[b + 1];
    // Bits 3-4 are the state and bits 6-7 the mode, with mode 1 treated as 0: control 0x90 means
    // running in mode 2.
    s.state = (control >> 3) & 3;
    s.mode = (control >> 6) & 3;
    if (s.mode == 1)
        s.mode = 0;
    s.timeScale = TimeScale(e.registers[b + 11]);
    if (e.profile->stateReport) {
        e.registers[b + 2] = uint8_t((e.registers[b + 2] & 0x3F) | (s.state << 6));
        if (s.state != s.previousState)
            Emu_RaiseEvent(n, kEmuEventState);
    }
    if (e.immediateMode) {
        EmuSeq_RunImmediate(n);
    } else if (s.state == kStopped) {
        if (s.previousState != kStopped)
            Stop(n);
    } else if (s.state == kPaused) {
        if (s.previousState != kPaused) {
            if (e.synth)
                AllSoundOff(n);
            s.pausedClock = e.clock;
        }
        // Paused time does not count: the wait's start moves on with the
        // clock, so what was waited before the pause still counts after it
        // and the position does not fall back when the sequence resumes.
        s.waitStart += e.clock - s.pausedClock;
        s.pausedClock = e.clock;
    } else {
        if (s.previousState == kStopped)
            Start(n);
        if (run)
            EmuSeq_Run(n);
    }
    // Comes last because the branches above may have consumed or emptied the FIFO.
    EmuFifo_UpdateStatus(e.sequencerFifo[n]);
}

void Emu_ImmediateCommand(const uint8_t* bytes, uint32_t length)
{
    Emu& e = E();
    // Commands are pairs of bytes, and an odd last byte is ignored. An unknown sequencer or
    // command ends the whole call, so pairs after it are not carried out, while those before it
    // stay in force.
    for (uint32_t i = 0; i + 1 < length; i += 2) {
        const int32_t t = bytes[i] >> 4;
        const uint8_t argument = bytes[i + 1];
        if (t >= kEmuSequencers)
            return;
        switch (bytes[i] & 15) {
        case 0: e.sequencers[t].keyShift = int8_t(argument); break;
        case 1:
            e.sequencers[t].volume = argument;
            SendLevel(t, argument);
            break;
        case 3:
            if (e.synth && argument == 1)
                for (int c = 0; c < kEmuChannels; ++c) {
                    e.sequencers[t].channelMode[c] = 0;
                    SendChannelMode(t, c, 0);
                }
            break;
        default: return;
        }
    }
}

// With a null synthesizer the instances stay null and the Send functions do nothing, but the
// sequencers still run, keep their position and raise events.
void Emu_SetupSynthOutput(const SynthModuleAPI* synth)
{
    Emu& e = E();
    e.synth = synth;
    for (int n = 0; n < kEmuSequencers; ++n) {
        e.instanceActive[n] = false;
        e.synthWaveChannels[n] = 0;
        e.instances[n] = nullptr;
        if (synth && synth->SynthCreate(&e.instances[n]) == 0)
            synth->SynthOpenPart(e.instances[n], 0, 100);
    }
    std::memset(e.mix, 0, sizeof e.mix);
    std::memset(e.work, 0, sizeof e.work);
    for (bool& active : e.streamActive)
        active = false;
    for (int n = 0; n < kEmuSequencers; ++n)
        EmuSeq_Init(n);
}

void Emu_ReleaseSynthOutput()
{
    Emu& e = E();
    for (int n = 0; n < kEmuSequencers; ++n) {
        if (e.synth && e.instances[n]) {
            e.synth->SynthClosePart(e.instances[n], 0);
            e.synth->SynthDestroy(e.instances[n]);
        }
        // Cleared so that SynthOn is false from here on and nothing more is sent to the destroyed
        // instance.
        e.instances[n] = nullptr;
        e.instanceActive[n] = false;
    }
    e.synth = nullptr;
}

namespace {

// Adds a source's work buffers into the mix, clipping rather than wrapping,
// and clears them for the next source.
void AddWorkIntoMix(Emu& e)
{
    for (int b = 0; b < kEmuBuffers; ++b)
        for (int i = 0; i < kEmuBufferSamples; ++i) {
            // The sum is formed in 64 bits, because two 32-bit samples can exceed the range before
            // they are clipped.
            const int64_t total = int64_t(e.mix[b][i]) + e.work[b][i];
            e.mix[b][i] = total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : int32_t(total);
            e.work[b][i] = 0;
        }
}

}  // namespace

void Emu_RenderBlock(int32_t* const* buffers, int32_t frames)
{
    Emu& e = E();
    // Only whole blocks are rendered; frames left over after the last one are not written.
    const int32_t blocks = frames / kEmuBlockFrames;
    for (int32_t block = 0; block < blocks; ++block) {
        // Advances before the sequencers run, so each of them sees the same time within a block.
        // This is the clock against which waits and pauses are measured.
        e.clock += 4;
        std::memset(e.mix, 0, sizeof e.mix);
        std::memset(e.work, 0, sizeof e.work);
        {
            // Held while sequencers and streams run, and released before the finished mix is
            // copied to the caller.
            ZapNamedLock lock(kEmuMutex);
            int32_t* work[kEmuBuffers];
            for (int b = 0; b < kEmuBuffers; ++b)
                work[b] = e.work[b];
            for (int n = 0; n < kEmuSequencers; ++n) {
                // In immediate mode the sequencers are not advanced from here, but an active
                // instance is still rendered.
                if (!e.immediateMode)
                    EmuSeq_Control(n, true);
                if (e.instanceActive[n] && SynthOn(n)) {
                    e.synth->SynthRender(e.instances[n], work);
                    AddWorkIntoMix(e);
                }
            }
            for (int n = 0; n < kEmuStreams; ++n) {
                EmuStream_Control(n);
                if (e.streamActive[n])
                    AddWorkIntoMix(e);
            }
        }
        // Without buffers nothing is copied, yet the clock and the sequencers have advanced all
        // the same. Single null entries are skipped in the same way.
        if (buffers)
            for (int b = 0; b < kEmuBuffers; ++b)
                if (buffers[b])
                    std::memcpy(buffers[b] + block * kEmuBufferSamples, e.mix[b], sizeof e.mix[b]);
    }
}
