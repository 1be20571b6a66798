// toneplug5's routing of engine events. Every call runs inside the engine
// port's lock, on the thread that called the plug-in.
#include "sound/toneplug5/tp5_routing.h"

#include <algorithm>

namespace tp5 {

namespace {

constexpr int32_t kDryBus = 0;
// Both routing methods test for this value before the range check, so a channel can return to the
// dry bus however few 3D sources were set up.
constexpr int32_t kBackToDry = 31;
// The order matters: AudioData indexes this table with the event minus 0x80, so event 0x82 takes
// the third entry.
constexpr int32_t kCodecs[4] = {kZAudioToneAdpcm, kZAudioMelodyAdpcm, kZAudioOndec2, kZAudioImaAdpcm};

}  // namespace

void PartRouting::OpenPort()
{
    synth_->SynthOpenPart(sh_, part_, 64);
    audio_->openPort(ah_, part_);
}

void PartRouting::ClosePort()
{
    synth_->SynthClosePart(sh_, part_);
    audio_->closePort(ah_, part_);
}

// Puts every channel on the dry bus in both modules and in the two arrays behind synthBus() and
// audioBus(), which must change together with the modules. The audio module takes channel and bus
// packed in one word, the channel in the low byte and the bus above it.
void PartRouting::ToBus0()
{
    for (int c = 0; c < 16; ++c) {
        const SynthExtendedRecord r{0, c, kDryBus, nullptr, 0};
        synth_->SynthExtended(sh_, part_, &r);
        const ZAudioControl a{0, c | kDryBus << 8};
        audio_->portControl(ah_, part_, &a);
        synthBus_[c] = audioBus_[c] = kDryBus;
    }
}

void PartRouting::SetUp(const int32_t (*pairs)[2], int32_t sources3d, int32_t first3dBus, uint8_t bus3d,
                        int32_t distance3d)
{
    // The 3D values are kept for later events: RouteSynthTo3D and RouteAudioTo3D check a source
    // against sources3d_, AudioData uses bus3d_ and Event3D scales by distance3d_.
    sources3d_ = sources3d, first3dBus_ = first3dBus, bus3d_ = bus3d, distance3d_ = distance3d;
    static constexpr int32_t kAllChannels[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    if (pairs)
        synth_->SynthDrumMap(sh_, pairs, 16, kAllChannels);
    // Routes left by the previous data are dropped here, since they may name sources the new data
    // do not have.
    ToBus0();
    for (int c = 0; c < 16; ++c)
        synth_->SynthSustain(sh_, part_, c, 0);
}

void PartRouting::SendMaster()
{
    // Two 0..127 factors multiply and are scaled back: factor 127 with master volume 100 gives
    // 100, factor 64 would give 50.
    const int32_t volume = volumeFactor_ * masterVolume_ / 127;
    synth_->SynthMasterVolume(sh_, part_, volume);
    audio_->portVolume(ah_, part_, volume);
    // Both pans are centred on 64, so one 64 is taken off the sum: offset 64 and master pan 80
    // give 80. The clamp holds the sum within 0..127 when both lean to the same side. The audio
    // module gets the master pan without the offset.
    synth_->SynthMasterPan(sh_, part_, std::clamp(panOffset_ + masterPan_ - 64, 0, 127));
    audio_->portPan(ah_, part_, masterPan_);
}

void PartRouting::Defaults(int32_t c, const ChannelDefaults& d)
{
    // A waiting bend range must be dropped before the call to PitchBend below, which would
    // otherwise send it over the default range set just before.
    pendingBend_[c] = kNoBendRange;
    synth_->SynthVolume(sh_, part_, c, d.volume);
    synth_->SynthPan(sh_, part_, c, d.pan);
    synth_->SynthBendRange(sh_, part_, c, d.bendRange);
    PitchBend(c, d.bend);
    synth_->SynthModulation(sh_, part_, c, d.modulation);
    synth_->SynthProgram(sh_, part_, c, d.bankMsb, d.bankLsb, d.program, 0);
}

// Restores channel defaults, the volume factor, the pan offset and the dry routes. masterVolume_
// and masterPan_ are not restored: SendMaster sends their last values again. The rhythm defaults
// apply to the synthesizer's channel 9 alone, while all sixteen audio channels take the normal
// ones.
void PartRouting::Reset(const PartDefaults& defaults)
{
    for (int c = 0; c < 16; ++c) {
        audio_->channelVolume(ah_, part_, c, defaults.normal.volume);
        audio_->channelPan(ah_, part_, c, defaults.normal.pan);
    }
    volumeFactor_ = 127, panOffset_ = 64;
    SendMaster();
    for (int c = 0; c < 16; ++c)
        Defaults(c, c == kRhythmChannel ? defaults.rhythm : defaults.normal);
    ToBus0();
}

void PartRouting::Stop(int32_t argument, const PartDefaults& defaults)
{
    synth_->SynthResetPart(sh_, part_, 0);
    for (int c = 0; c < 16; ++c) {
        synth_->SynthSoundOff(sh_, part_, c);
        audio_->stopChannel(ah_, part_, c);
    }
    // Only -1 goes on to the full reset; after any other argument the routes and master values
    // held here stay as they were.
    if (argument == -1)
        Reset(defaults);
}

// Both records are copied, so the caller's need not outlive the call. Null events leave an empty
// function, which NoteOn tests before calling; a null sync clears only the flag, and the old sync_
// is then not read.
void PartRouting::SetSync(const PluginEventRecord* events, const PluginSyncRecord* sync)
{
    events_ = events ? *events : PluginEventRecord{};
    syncSet_ = sync != nullptr;
    if (sync)
        sync_ = *sync;
}

void PartRouting::NoteOn(int32_t c, int32_t key, int32_t velocity)
{
    if (muted_)
        return;
    // Velocity 0 is a note-off, as in MIDI, and returns early so that it cannot raise the sync
    // event.
    if (velocity == 0) {
        synth_->SynthNoteOff(sh_, part_, c, key);
        return;
    }
    synth_->SynthNoteOn(sh_, part_, c, key, velocity);
    // The listener is called after the note has gone to the synthesizer, on the same thread, and
    // only when channel and key both match the sync record.
    if (events_.function && syncSet_ && c == sync_.channel && key == sync_.note)
        events_.function(4, events_.user);
}

void PartRouting::NoteOff(int32_t c, int32_t key)
{
    if (!muted_)
        synth_->SynthNoteOff(sh_, part_, c, key);
}

void PartRouting::Program(int32_t c, int32_t msb, int32_t lsb, int32_t program, int32_t flag)
{
    synth_->SynthProgram(sh_, part_, c, msb, lsb, program, flag);
}

// The numbers are MIDI controllers and reach the synthesizer only; audio channels have their own
// volume and pan calls. Numbers 120 and 123 act only with value 0, and a number without a case is
// ignored.
void PartRouting::Control(int32_t c, int32_t number, int32_t value)
{
    switch (number) {
    case 1: synth_->SynthModulation(sh_, part_, c, value); break;
    case 7: synth_->SynthVolume(sh_, part_, c, value); break;
    case 10: synth_->SynthPan(sh_, part_, c, value); break;
    case 11: synth_->SynthExpression(sh_, part_, c, value); break;
    case 64: synth_->SynthSustain(sh_, part_, c, value); break;
    case 120:
        if (value == 0)
            synth_->SynthSoundOff(sh_, part_, c);
        break;
    case 121: synth_->SynthResetControllers(sh_, part_, c); break;
    case 123:
        if (value == 0)
            synth_->SynthNotesOff(sh_, part_, c);
        break;
    default: break;
    }
}

void PartRouting::Pressure(int32_t c, int32_t value) { synth_->SynthPressure(sh_, part_, c, value); }

void PartRouting::PitchBend(int32_t c, int32_t value)
{
    // A range left by SetPendingBendRange goes out just before the next bend, so that this bend is
    // already measured by it. Setting the entry back to kNoBendRange makes it go out once.
    if (pendingBend_[c] != kNoBendRange) {
        synth_->SynthBendRange(sh_, part_, c, pendingBend_[c]);
        pendingBend_[c] = kNoBendRange;
    }
    synth_->SynthPitchBend(sh_, part_, c, value);
}

void PartRouting::BendRange(int32_t c, int32_t value) { synth_->SynthBendRange(sh_, part_, c, value); }
void PartRouting::FineTuning(int32_t c, int32_t value) { synth_->SynthFineTune(sh_, part_, c, value); }
void PartRouting::CoarseTuning(int32_t c, int32_t value) { synth_->SynthCoarseTune(sh_, part_, c, value); }

void PartRouting::MasterVolume(int32_t msb)
{
    // The value is stored as well as sent, because Reset sends it again through SendMaster.
    masterVolume_ = msb;
    const int32_t volume = volumeFactor_ * masterVolume_ / 127;
    synth_->SynthMasterVolume(sh_, part_, volume);
    audio_->portVolume(ah_, part_, volume);
}

void PartRouting::MasterBalance(int32_t msb)
{
    masterPan_ = msb;
    synth_->SynthMasterPan(sh_, part_, std::clamp(panOffset_ + masterPan_ - 64, 0, 127));
    audio_->portPan(ah_, part_, masterPan_);
}

void PartRouting::MasterCoarseTuning(int32_t value) { synth_->SynthMasterCoarseTune(sh_, part_, value); }
// The two 7-bit halves join into one 14-bit value: lsb 0 and msb 64 give 8192, the middle of the
// range.
void PartRouting::MasterFineTuning(int32_t lsb, int32_t msb) { synth_->SynthMasterFineTune(sh_, part_, lsb + msb * 128); }

void PartRouting::ChannelRecord(int32_t kind, int32_t channel, int32_t value)
{
    const SynthExtendedRecord r{kind, channel, value, nullptr, 0};
    synth_->SynthExtended(sh_, part_, &r);
}

void PartRouting::SystemExclusive(const uint8_t* data, int32_t length)
{
    synth_->SynthReserved(sh_, part_, data, length);
}

// A source outside 0..sources3d_-1 leaves the present route untouched. The bus noted for
// synthBus() counts from first3dBus_, while the module's value counts from 2: with first3dBus_ at
// 2, source 1 is 3 in both.
void PartRouting::RouteSynthTo3D(int32_t c, int32_t s)
{
    const bool dry = s == kBackToDry;
    if (!dry && (s < 0 || s >= sources3d_))
        return;
    synthBus_[c] = uint8_t(dry ? kDryBus : first3dBus_ + s);
    ChannelRecord(0, c, dry ? kDryBus : s + 2);
}

void PartRouting::RouteAudioTo3D(int32_t c, int32_t s)
{
    const bool dry = s == kBackToDry;
    if (!dry && (s < 0 || s >= sources3d_))
        return;
    audioBus_[c] = uint8_t(dry ? kDryBus : first3dBus_ + s);
    // The bus sits above the channel byte: channel 3 to source 1 gives bus 3 and the word 0x303.
    const ZAudioControl r{0, c | (dry ? kDryBus : s + 2) << 8};
    audio_->portControl(ah_, part_, &r);
}

int32_t PartRouting::AudioData(int32_t event, int32_t slot, const AudioHeader& h, const uint8_t* data, int32_t length,
                               int32_t flags)
{
    // Another event returns 0 before the slot is touched, so its earlier data remain.
    if (event < 0x80 || event > 0x83)
        return 0;
    const int32_t type = kCodecs[event - 0x80];
    const int32_t rate = h.rateKHz * 1000;
    const ZAudioData d{data,
                       length,
                       rate,
                       int16_t(h.bits),
                       int16_t(h.channels),
                       type,
                       uint8_t(type == kZAudioMelodyAdpcm ? 0 : h.flag),
                       uint8_t(flags & 4 ? bus3d_ : kZAudioChannelBus)};
    // appendData adds to what a slot holds, so the slot is emptied first to make the new data
    // replace the old.
    audio_->freeSlot(ah_, part_, slot);
    audio_->appendData(ah_, part_, slot, 0, &d);
    // The divisor is the data's bits per second, and length * 8000 is its bits times 1000. For
    // 4000 bytes at 8 kHz, mono, 4 bits, that is 32000000 / 32000 = 1000 ms. The 64-bit product
    // matters from about 268 KB on, where 32 bits would overflow. A zero rate, channel count or
    // bit count gives 0, though the data are already in the slot.
    const int64_t divisor = int64_t(rate) * h.channels * h.bits;
    return divisor > 0 ? int32_t(int64_t(length) * 8000 / divisor) : 0;
}

void PartRouting::AudioStart(int32_t c, int32_t slot, int32_t velocity, int32_t durationMs)
{
    // A start is dropped, not postponed, while the part is muted or its tempo or transposition is
    // changed. SetTempo and SetTransposition stop the voices already playing under the same
    // conditions.
    if (!muted_ && tempo_ == 100 && transposition_ == 0)
        audio_->startVoice(ah_, part_, c, slot, velocity, durationMs);
}

void PartRouting::AudioStop(int32_t c, int32_t slot) { audio_->stopVoice(ah_, part_, c, slot); }
void PartRouting::AudioVolume(int32_t c, int32_t value) { audio_->channelVolume(ah_, part_, c, value); }
void PartRouting::AudioPan(int32_t c, int32_t value) { audio_->channelPan(ah_, part_, c, value); }

void PartRouting::SetTransposition(int32_t semitones)
{
    transposition_ = semitones;
    // The coarse tuning, centred on 64, is set against the transposition: +3 semitones send 61. A
    // return to 0 sends 64, which takes the correction away again.
    for (int c = 0; c < 16; ++c)
        if (channelModes_[c] == 1 && !channelFlags_[c])
            synth_->SynthCoarseTune(sh_, part_, c, 64 - semitones);
    if (semitones != 0)
        for (int c = 0; c < 16; ++c)
            audio_->stopChannel(ah_, part_, c);
}

void PartRouting::SetTempo(int32_t percent)
{
    tempo_ = percent;
    if (percent != 100)
        for (int c = 0; c < 16; ++c)
            audio_->stopChannel(ah_, part_, c);
}

namespace {

// Melody data older than this carry their audio-track controls in one byte.
constexpr uint32_t kByteControls = 0x30340000;

// The early audio blocks' rates: format 4 and 5 for key 2, 4 to 6 for key 3.
int32_t EarlyRate(int32_t key, int32_t format)
{
    if (format == 4)
        return 4000;
    if (format == 5)
        return 8000;
    // Format 6 counts for key 3 alone; a result of 0 makes TrackEvent drop the block.
    return key == 3 && format == 6 ? 16000 : 0;
}

// The later audio blocks' formats 4, 5, 12, 13, 20 and 21: bits 3 and 4
// pick 8000, 16000 or 32000 Hz, bit 0 four bits a sample over two.
int32_t LaterRate(int32_t format)
{
    // The mask ignores bits 0, 3 and 4 and wants the rest to be exactly 4; the second test shuts
    // out 28 and 29. Format 13 passes with 13 >> 3 = 1, giving 16000 Hz, and its set bit 0 means 4
    // bits a sample.
    if ((format & ~0x19) != 4 || (format >> 3) > 2)
        return 0;
    return 8000 << (format >> 3);
}
int16_t LaterBits(int32_t format) { return format & 1 ? 4 : 2; }

// Sub-kinds of keys 0x401 and 0x402, in the low bits of byte 0.
enum : int32_t { kStartAudio = 0, kStopAudio = 1, kAudioPan = 2, kHold = 3, kAudioBlock = 4, kChannelBytes = 5,
                 kChannelMode = 6 };

}  // namespace

void PartRouting::TrackEvent(int32_t key, const uint8_t* b, int32_t length)
{
    // The length test lets every case below read byte 0 without asking; cases that need more bytes
    // check for themselves.
    if (seeking_ || !b || length < 1)
        return;
    switch (key) {
    case 0:
    case 0x104:
    case 1:
    case 0x105: {
        if (version_ >= kByteControls)
            return;
        // The top two bits hold the channel, 0 to 3, and the low six a value doubled to 0..126:
        // byte 0x60 is channel 1, value 64.
        const int32_t channel = b[0] >> 6, value = (b[0] & 0x3F) * 2;
        if (key == 0 || key == 0x104)
            AudioVolume(channel, value);
        else
            AudioPan(channel, value);
        return;
    }
    case 2:
    case 3: {
        if (version_ >= kByteControls || length < 4)
            return;
        const int32_t slot = b[0] & 0x3F, channel = b[0] >> 6;
        const int32_t rate = EarlyRate(key, b[1] & 0x3F);
        if (rate == 0)
            return;
        const ZAudioData d{b + 4, length - 4, rate, 4, 1, kZAudioToneAdpcm, 0, kZAudioChannelBus};
        // Bit 0 of byte 2 marks a continuation: its data join those in the slot, which is neither
        // emptied nor started anew.
        if (b[2] & 1) {
            audio_->appendData(ah_, part_, slot, 0, &d);
            return;
        }
        audio_->freeSlot(ah_, part_, slot);
        audio_->appendData(ah_, part_, slot, 0, &d);
        AudioStart(channel, slot, 127, -1);
        return;
    }
    case 0x106:
    case 0x109: {
        // Key 0x106 has four more header bytes than 0x109, a big-endian sample count in bytes 3 to
        // 6, from which the duration comes. Without it the duration stays -1.
        const int32_t start = key == 0x106 ? 7 : 4;
        if (version_ >= kByteControls || length < start)
            return;
        const int32_t slot = b[0] & 0x3F, channel = b[0] >> 6, format = b[1] & 0x3F;
        const int32_t rate = LaterRate(format);
        if (rate == 0)
            return;
        int32_t durationMs = -1;
        if (key == 0x106) {
            const uint32_t samples = uint32_t(b[3]) << 24 | uint32_t(b[4]) << 16 | uint32_t(b[5]) << 8 | b[6];
            // Adding half the rate rounds to the nearest millisecond: 4 samples at 8000 Hz are 0.5
            // ms and give 1. The 64-bit product keeps large counts from overflowing.
            durationMs = int32_t((int64_t(samples) * 1000 + rate / 2) / rate);
        }
        const ZAudioData d{b + start, length - start, rate, LaterBits(format), 1, kZAudioMelodyAdpcm, 0,
                           kZAudioChannelBus};
        if (b[2] & 1) {
            audio_->appendData(ah_, part_, slot, 0, &d);
            return;
        }
        audio_->freeSlot(ah_, part_, slot);
        audio_->appendData(ah_, part_, slot, 0, &d);
        AudioStart(channel, slot, 127, durationMs);
        return;
    }
    case 0x400: AudioBlock(b, length); return;
    case 0x401:
    case 0x402: {
        const int32_t kind = b[0] & 0x3F, channel = b[0] >> 6;
        const int32_t value = length > 1 ? b[1] : 0;
        switch (kind) {
        case kStartAudio:
            if (length > 2)
                AudioStart(channel, value & 0x3F, b[2], -1);
            return;
        case kStopAudio: AudioStop(channel, value & 0x3F); return;
        // Both 128 and 255 mean the centre, 64; other values use their low six bits doubled, so 32
        // is the centre too.
        case kAudioPan: AudioPan(channel, value == 128 || value == 255 ? 64 : (value & 0x3F) * 2); return;
        case kHold: synth_->SynthSustain(sh_, part_, channel, value); return;
        default: break;
        }
        // The kinds handled above are common to both keys; the remaining ones belong to 0x402
        // only.
        if (key != 0x402)
            return;
        // The rest of the bytes pass on without the kind byte. If none are left, the length is 0,
        // which AudioBlock and TrackEvent both turn away.
        if (kind == kAudioBlock)
            AudioBlock(b + 1, length - 1);
        else if (kind == kChannelBytes)
            TrackEvent(0x407, b + 1, length - 1);
        else if (kind == kChannelMode)
            ChannelRecord(1, channel, value);
        return;
    }
    case 0x407:
        // One byte for each channel; channels beyond a short record keep their mode and flag.
        for (int c = 0; c < 16 && c < length; ++c) {
            // Bits 4 and 5 change the flag only as 1 (clear) or 3 (set); 0 and 2 leave it. Byte
            // 0x14 thus clears the flag and, through bits 2 and 3, picks mode 1.
            const int32_t flagBits = (b[c] >> 4) & 3;
            if (flagBits == 1)
                channelFlags_[c] = false;
            else if (flagBits == 3)
                channelFlags_[c] = true;
            channelModes_[c] = uint8_t((b[c] >> 2) & 3);
            // A channel may enter mode 1 after SetTransposition has run, so the same correction is
            // sent here.
            if (transposition_ != 0 && channelModes_[c] == 1 && !channelFlags_[c])
                synth_->SynthCoarseTune(sh_, part_, c, 64 - transposition_);
        }
        return;
    default: return;
    }
}

// Byte 0 the slot, byte 1 the mode (bit 7 stereo), bytes 2 and 3 the rate;
// the compressed data say nothing of their length in time, so the slot's
// voices play to the data's end.
void PartRouting::AudioBlock(const uint8_t* b, int32_t length)
{
    if (length < 4)
        return;
    const int32_t slot = b[0] & 0x3F;
    const bool stereo = (b[1] & 0x80) != 0;
    // The rate is big-endian and in Hz: bytes 0x1F and 0x40 give 8000.
    const int32_t rate = b[2] << 8 | b[3];
    const ZAudioData d{b + 4,          length - 4, rate, 4, int16_t(stereo ? 2 : 1), kZAudioOndec2, uint8_t(stereo),
                       kZAudioChannelBus};
    // The block only fills the slot; a separate start event makes it sound.
    audio_->freeSlot(ah_, part_, slot);
    audio_->appendData(ah_, part_, slot, 0, &d);
}

void PartRouting::RangeEvent(int32_t key, int32_t a, int32_t b)
{
    if (seeking_)
        return;
    // Each form turns a .. b into a first position and a count, and from + count comes to b in all
    // of them. For a = 5 and b = 8, keys 0x403 to 0x406 give 3 and 5, key 4 gives 4 and 4, key 6
    // gives 5 and 3. A key in no branch sends nothing.
    int32_t form, from, count;
    if (key >= 0x403 && key <= 0x406)
        form = 2, from = a - 2, count = b - a + 2;
    else if (key == 4 || key == 5 || key == 7)
        form = 1, from = a - 1, count = b - a + 1;
    else if (key == 6)
        form = 1, from = a, count = b - a;
    else if (key >= 0x100 && key <= 0x102)
        form = 0, from = a - 1, count = b - a + 1;
    else
        return;
    const SynthExtendedRecord r{3, form, from, nullptr, count};
    synth_->SynthExtended(sh_, part_, &r);
}

tl5::Event3DRecord PartRouting::Event3D(int32_t source, int32_t timeMs, int32_t distance, int32_t azimuth,
                                        int32_t elevation) const
{
    // Angles come in steps of 3 degrees around 128: azimuth 138 is 30 degrees.
    int32_t a = azimuth * 3 - 384;
    // Anything outside -180..179 becomes 180, and negative angles move into 180..359: azimuth 118
    // is -30 and comes out as 330.
    a = a < -180 || a > 179 ? 180 : a < 0 ? a + 360 : a;
    const int32_t e = std::clamp(elevation * 3 - 384, -90, 90);
    // The scaled distance is capped at 255 units of 0.05, that is 12.75. With distance3d_ at 128
    // the scale is 1, so distance 20 gives 1.0.
    const double d = std::min(distance * distance3d_ / 128, 255) * 0.05;
    return {sizeof(tl5::Event3DRecord), source, 0, timeMs, d, double(a), double(e)};
}

}  // namespace tp5
