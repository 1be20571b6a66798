// The MIDI path: event records encoded into the handler's ring, and the two
// sequencers driving the channel state, read back from the command stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "sound/tonelib5zq/midi_encoding.h"
#include "sound/tonelib5zq/midi_state.h"
#include "sound/tonelib5zq/qto_sequencer.h"
#include "sound/tonelib5zq/sample_manager.h"
#include "sound/tonelib5zq/smf_sequencer.h"
#include "sound/tonelib5zq/tests/midi_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds the records through one encoder and returns the bytes they left in its ring. The encoder
// is taken by reference and is not initialised here, so bank, tempo ratio, remainder and held keys
// carry over from one call to the next. Because the ring is drained before returning, each call
// sees just the bytes of its own records.
Bytes Encode(MidiEncoder& e, std::initializer_list<MidiEventRecord> records)
{
    for (const MidiEventRecord& r : records)
        MidiEnc_Event(e, r);
    return DrainRing(e.ring);
}

// Every expected byte string reads as a variable-length delta, a command byte and its arguments.
// In the first row the two no-operations write nothing themselves: 30000 + 30000 + 10 = 60010,
// which in groups of seven bits is 3, 0x54 and 0x6A, hence 0x83, 0xD4, 0x6A ahead of the note.
TEST(MidiEncodingTest, RecordsBecomeTheirCommandBytes)
{
    struct Row {
        const char* name;
        // The channel field holds more than the MIDI channel: its high nibble is the channel bank.
        // Channels 0x05 and 0x15 both give command 0x25, and the three bytes 0x00, 0x07, 0x15
        // between them tell the device that the bank has changed.
        std::vector<MidiEventRecord> records;
        // Dropped notes and settings still appear here as a delta and 0xD0, since losing the
        // record's delta would move everything after it earlier in time. In the long delta row
        // 0x200000 is 128 cubed, the smallest value that needs a fourth group.
        Bytes bytes;
    } rows[] = {
        {"no-operations merge into the next delta",
         {{kMidiNoOperation, 0, 30000, 0}, {kMidiNoOperation, 0, 30000, 0}, {kMidiNoteOn, 0, 10, 60 << 8 | 100}},
         {0x83, 0xD4, 0x6A, 0x90, 60, 100}},
        {"a channel-bank switch comes before the delta",
         {{kMidiProgram, 0x05, 3, 7}, {kMidiProgram, 0x15, 4, 9}},
         {3, 0x25, 7, 0x00, 0x07, 0x15, 4, 0x25, 9}},
        {"keys 21 and 120 sound",
         {{kMidiNoteOn, 0, 0, 21 << 8 | 90}, {kMidiNoteOn, 0, 0, 120 << 8 | 90}},
         {0, 0x90, 21, 90, 0, 0x90, 120, 90}},
        {"a delta of 128 takes two groups", {{kMidiProgram, 0, 128, 1}}, {0x81, 0x00, 0x20, 1}},
        {"keys outside 21..120 write a no-operation",
         {{kMidiNoteOn, 0, 0, 20 << 8 | 90}, {kMidiNoteOn, 0, 0, 121 << 8 | 90}, {kMidiNoteOff, 0, 0, 20 << 8}},
         {0, 0xD0, 0, 0xD0, 0, 0xD0}},
        {"a gate of 0 becomes 1 only in the first gated form",
         {{kMidiNoteOnGate, 2, 0, 0 << 16 | 64 << 8 | 80}, {kMidiNoteOnGateRaw, 2, 0, 0 << 16 | 64 << 8 | 80}},
         {0, 0x92, 64, 80, 1, 0, 0x92, 64, 80, 0}},
        {"bank and program with the drum flag and the enable word",
         {{kMidiBankProgram, 3, 0, 0u << 24 | 5 << 16 | 120 << 8}, {kMidiNoteOn, 3, 0, 60 << 8 | 1}},
         {0, 0x13, 120, 0, 0, 0xF3, 7, 1, 0, 0x23, 5, 0, 0xD0}},
        {"a bank of 16 is drum, 17 is not, on any channel",
         {{kMidiBank, 1, 0, 16 << 8}, {kMidiBank, 9, 0, 17 << 8}},
         {0, 0x11, 16, 0, 0, 0xF1, 7, 1, 0, 0x19, 17, 0, 0, 0xF9, 7, 0}},
        {"a bend range above 24 is dropped",
         {{kMidiBendRange, 0, 0, 25}, {kMidiBendRange, 0, 0, 24}},
         {0, 0xD0, 0, 0xF0, 0, 24}},
        {"a long delta takes four groups",
         {{kMidiCallBack, 0, 0x200000, 0x85}},
         {0x81, 0x80, 0x80, 0x00, 0xC1, 0x05}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new encoder for each row, because the selected bank, the channel enable words and any
        // time still waiting would otherwise leak into the next row's bytes.
        MidiEncoder e;
        MidiEnc_Init(e);
        for (const MidiEventRecord& r : row.records)
            MidiEnc_Event(e, r);
        EXPECT_EQ(DrainRing(e.ring), row.bytes);
    }
}

// The ratio is a 16.16 fraction, 0x10000 being one device tick for each record tick. At 0x8000 a
// delta of 3 is worth 1.5: the first record writes 1 and keeps the half, the second adds it to its
// own 1.5 and writes 2. Without the carried half both would write 1 and the melody would run
// ahead.
TEST(MidiEncodingTest, TempoRatioScalesDeltasAndCarriesTheRemainder)
{
    MidiEncoder e;
    MidiEnc_Init(e);
    e.ratio = 0x8000;
    EXPECT_EQ(Encode(e, {{kMidiProgram, 0, 3, 1}, {kMidiProgram, 0, 3, 2}}), (Bytes{1, 0x20, 1, 2, 0x20, 2}));

    struct Row {
        // The tick length asked for, in microseconds. The record's value word carries it whole,
        // and the command writes it as three bytes with the high byte first.
        uint32_t us;
        // The tick length the device is told. It stays within 2000 to 500000, so 1000 is sent as
        // 2000 and 600000 as 500000.
        uint32_t written;
        // The scale that makes up for a raised tick length: 1000 x 65536 / 2000 = 32768, so two
        // record ticks make one device tick. For 50 the expected 3276 is what a length of 100
        // would give, 100 x 65536 / 2000 cut to a whole number. Lengths above the upper limit are
        // cut without scaling.
        uint32_t ratio;
    } rows[] = {{50, 2000, 3276}, {1000, 2000, 32768}, {2000, 2000, 0x10000}, {600000, 500000, 0x10000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.us);
        MidiEnc_Init(e);
        // A nonzero remainder is planted so that the check for 0 below proves the tempo command
        // clears it. A fraction gathered at the old tempo would be wrong at the new one.
        e.remainder = 7;
        EXPECT_EQ(Encode(e, {{kMidiTickLength, 0, 0, row.us}}),
                  (Bytes{0, 0xB0, uint8_t(row.written >> 16), uint8_t(row.written >> 8), uint8_t(row.written)}));
        EXPECT_EQ(e.ratio, row.ratio);
        EXPECT_EQ(e.remainder, 0u);
    }
}

// When the device has no hold of its own, the encoder has to imitate it. It swallows the hold
// message and any note off under it, remembers the keys, and writes their note offs when the hold
// is lifted.
TEST(MidiEncodingTest, HeldKeysAreReleasedWhenTheDeviceDoesNotHold)
{
    MidiEncoder e;
    MidiEnc_Init(e);
    const Bytes bytes = Encode(e, {{kMidiNoteOn, 1, 0, 60 << 8 | 100},
                                   {kMidiHold, 1, 0, 127},
                                   {kMidiNoteOff, 1, 5, 60 << 8 | 64},
                                   {kMidiHold, 1, 5, 0}});
    // Read in order: the note on, the hold as a no-operation, the held note off as a no-operation
    // that still carries its delta of 5, and at the lifting of the hold the real note off for key
    // 60 with velocity 0, followed by the hold's own no-operation. The note off's velocity of 64
    // is lost on the way.
    EXPECT_EQ(bytes, (Bytes{0, 0x91, 60, 100, 0, 0xD0, 5, 0xD0, 5, 0x81, 60, 0, 0, 0xD0}));

    // Notes off under hold keep their keys held until the controllers reset.
    MidiEnc_Init(e);
    // The held key 62 is released before the controller defaults are written, so the note ends
    // while the channel still has its old settings. The rest of the expected bytes are the reset
    // itself, one command for each controller, all at delta 0.
    EXPECT_EQ(Encode(e, {{kMidiNoteOn, 2, 0, 62 << 8 | 100},
                         {kMidiHold, 2, 0, 127},
                         {kMidiChannelNotesOff, 2, 0, 0},
                         {kMidiResetControllers, 2, 0, 0}}),
              (Bytes{0, 0x92, 62, 100, 0, 0xD0, 0, 0xD0, 0, 0x82, 62, 0, 0, 0x52, 127, 0, 0x72, 0, 0, 0xF2, 0, 2, 0,
                     0xE2, 64, 0, 0, 0x62, 0}));
    // The reset must also drop the encoder's own hold flag. If it stayed set, later note offs on
    // channel 2 would be swallowed and their keys would keep sounding.
    EXPECT_FALSE(e.hold[2]);

    MidiEnc_Init(e);
    // With a device that holds notes itself the encoder keeps no keys back. Channel notes off
    // becomes a single 0xF2 command instead of a no-operation.
    e.deviceHolds = true;
    EXPECT_EQ(Encode(e, {{kMidiChannelNotesOff, 2, 0, 0}}), (Bytes{0, 0xF2, 9, 0}));
    e.deviceHolds = true;
    // The hold goes out as a switch, 127 being written as 1, and the note off that follows it is
    // sent at once with its velocity of 64 intact, unlike the imitated hold above.
    EXPECT_EQ(Encode(e, {{kMidiHold, 1, 0, 127}, {kMidiNoteOff, 1, 0, 60 << 8 | 64}}),
              (Bytes{0, 0x61, 1, 0, 0x81, 60, 64}));
}

// One byte is kept unused so that a full ring can be told from an empty one. A ring of 8 bytes
// therefore holds at most 7.
TEST(MidiEncodingTest, RingKeepsOneByteFreeAndReportsItsState)
{
    MidiRing ring;
    // The size is 8 and the fill mark 4. The states checked below are 0 for empty, 1 for some
    // bytes below the mark (3 held), 2 for past the mark (6 held) and 3 for full (7 held).
    MidiRing_Init(ring, 8, 4);
    EXPECT_EQ(MidiRing_State(ring), 0);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    MidiRing_Put(ring, bytes, 3);
    EXPECT_EQ(MidiRing_State(ring), 1);
    MidiRing_Put(ring, bytes, 3);
    EXPECT_EQ(MidiRing_State(ring), 2);
    MidiRing_Put(ring, bytes, 2);  // would leave no byte free
    // The refused put left the ring as it was: a put is written whole or not at all, so a command
    // is never cut in half. The free count includes the reserved byte, which is why 2 free bytes
    // do not take 2 new ones.
    EXPECT_EQ(MidiRing_Free(ring), 2u);
    MidiRing_Put(ring, bytes, 1);
    EXPECT_EQ(MidiRing_State(ring), 3);
    uint8_t out[8];
    // Asking for 8 yields 7, the real capacity. The last of them is the single byte put after the
    // refusal, so nothing of the refused pair got in.
    ASSERT_EQ(MidiRing_Take(ring, out, 8), 7u);
    EXPECT_EQ(out[6], 1);
    MidiRing_Put(ring, bytes + 4, 4);  // wraps at the end
    ASSERT_EQ(MidiRing_Take(ring, out, 8), 4u);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{5, 6, 7, 8}));
}

// The extension command carries the waiting time and switches the bank
// first; a full ring takes neither, and the bank switch is still owed.
TEST(MidiEncodingTest, ExtensionsSwitchTheBankOnlyWhenWritten)
{
    MidiEncoder e;
    MidiEnc_Init(e);
    // The no-operation leaves 300 ticks waiting in the encoder. The extension must carry them
    // itself, as 0x82, 0x2C (2 x 128 + 44), or the time would be lost or land after the command.
    MidiEnc_Event(e, {kMidiNoOperation, 0, 300, 0});
    MidiEnc_Extension(e, 0x12, 15, 0);
    EXPECT_EQ(DrainRing(e.ring), (Bytes{0, 0x07, 0x12, 0x82, 0x2C, 0xF2, 15, 0}));
    // Returns to bank 0 while the ring still has room, so that the switch to 0x10 tried later has
    // something to change and its failure can be seen in the bank field.
    MidiEnc_SelectBank(e, 0x00);
    const uint8_t filler[16] = {};
    // Fills the ring to the brim whatever its size: pieces of 16 while more than 16 bytes are
    // free, then single bytes. The loop ends because the state turns to 3 as soon as just the
    // reserved byte is left.
    while (MidiRing_State(e.ring) != 3)
        MidiRing_Put(e.ring, filler, MidiRing_Free(e.ring) > 16 ? 16 : 1);
    MidiEnc_SelectBank(e, 0x10);
    MidiEnc_Extension(e, 0x13, 15, 0);
    // The encoder may record a bank as selected only after the switch has been written. Had the
    // field moved to 0x10 here, the next extension would omit the switch and reach the device on
    // the wrong bank.
    EXPECT_EQ(e.bank, 0x00);
    DrainRing(e.ring);
    // The same call, now with room, writes the owed switch first and then the command with a delta
    // of 0.
    MidiEnc_Extension(e, 0x13, 15, 0);
    EXPECT_EQ(DrainRing(e.ring), (Bytes{0, 0x07, 0x13, 0, 0xF3, 15, 0}));
}

// The state fills in defaults by content type before any event arrives. Both types start from a
// tempo and volumes that need no events, but their banks differ: 125 on a melody's channel 0,
// against 121 on a file's melodic channel and 120 on its channel 9.
TEST(MidiStateTest, DefaultsPerTypeAndVelocityScaling)
{
    MidiEncoder e;
    MidiEnc_Init(e);
    MidiState melody;
    MidiState_Init(melody, kMidiTypeMelody, &e);
    MidiState file;
    MidiState_Init(file, 2, &e);
    EXPECT_EQ(melody.block.tickLength, 10000u);
    EXPECT_EQ(melody.block.channels[0].bank, 125);
    EXPECT_EQ(file.block.channels[0].bank, 121);
    EXPECT_EQ(file.block.channels[9].bank, 120);
    EXPECT_EQ(melody.block.masterVolume, 100);
    EXPECT_EQ(file.block.channels[0].volume, 100);

    // c = (centre - key) x amount >> 6, clamped to 1..127.
    MidiChannelShadow& ch = file.block.channels[1];
    // Scaling switched on, centred on key 60 with amount 64, so each key away from the centre is
    // worth exactly one velocity step: 10 x 64 >> 6 = 10. Direction is upward, meaning lower keys
    // get louder.
    ch.scale = {true, 60, 64, false};
    struct Row {
        int32_t key;
        int32_t velocity;
        // The velocity as written to the stream. Key 50 gives 100 + 10 = 110 and key 70 gives 90.
        // Key 30 would give 130 and is held at 127. Key 90 takes 30 away, so 20 and 31 both come
        // out as 1 while 32 is the first to give 2. The lower limit matters because a note on with
        // velocity 0 means a note off.
        uint8_t sent;
    } rows[] = {{50, 100, 110}, {70, 100, 90}, {30, 100, 127}, {60, 127, 127}, {90, 20, 1}, {90, 31, 1}, {90, 32, 2}};
    for (const Row& row : rows) {
        MidiState_NoteOn(file, 0, 1, row.key, row.velocity);
        const Bytes bytes = DrainRing(e.ring);
        ASSERT_EQ(bytes.size(), 4u);
        EXPECT_EQ(bytes[3], row.sent) << "key " << row.key << " velocity " << row.velocity;
    }
    // The reversed direction negates the correction, so key 50 now loses 10 and sends 90 where it
    // sent 110 before.
    ch.scale.downward = true;
    MidiState_NoteOn(file, 0, 1, 50, 100);
    EXPECT_EQ(DrainRing(e.ring)[3], 90);

    // A program goes with the stored bank and its flag as the enable word.
    MidiState_Program(file, 0, 3, 7, 0);
    MidiState_NoteOn(file, 0, 3, 60, 100);
    EXPECT_EQ(DrainRing(e.ring), (Bytes{0, 0x13, 121, 0, 0, 0xF3, 7, 0, 0, 0x23, 7, 0, 0xD0}));
}

// A state keeps a shadow of every setting, so settings made while nothing is sent, as in a seek,
// can be brought to the device afterwards in one go. A state fresh from its initialisation has
// nothing to send.
TEST(MidiStateTest, RestoreResendsOnlyWhatDiffersFromTheDefaults)
{
    MidiEncoder e;
    MidiEnc_Init(e);
    MidiState s;
    MidiState_Init(s, 2, &e);
    MidiState_Restore(s);
    EXPECT_TRUE(DrainRing(e.ring).empty());
    // With forwarding off the setters update the shadow and leave the stream alone, which the
    // empty ring after them confirms.
    s.forwarding = false;
    MidiState_ChannelVolume(s, 0, 4, 90);
    MidiState_PitchBend(s, 0, 4, 0x2000);
    MidiState_Bank(s, 5, 0);
    MidiState_Program(s, 0, 5, 12);
    MidiState_MasterVolume(s, 0, 100);
    EXPECT_TRUE(DrainRing(e.ring).empty()) << "forwarding was off";
    s.forwarding = true;
    const uint64_t clock = s.elapsedUs;
    MidiState_Restore(s);
    // Restoring is no part of the melody's time. If the clock moved here, playback after a seek
    // would report a position later than the true one.
    EXPECT_EQ(s.elapsedUs, clock);
    std::vector<uint8_t> codes;
    // The drum flag command of channel 5 (0xF5) accompanies the bank and is left out of the
    // comparison. What remains is the order of the restore: master volume, then channel 4's volume
    // and bend, then channel 5's bank ahead of its program.
    for (const StreamCommand& c : ParseStream(DrainRing(e.ring), 0))
        if (c.code != 0xF5)
            codes.push_back(c.code);
    EXPECT_EQ(codes, (std::vector<uint8_t>{0x01, 0x34, 0xE4, 0x15, 0x25}));
}

// A channel the melody's program left silent (mode word 0) must stay so
// after a seek's restore; a channel left out of the enable mask passes only
// its notes' time.
TEST(MidiStateTest, ModeWordsAndTheEnableMaskKeepChannelsSilent)
{
    MidiEncoder e;
    MidiEnc_Init(e);
    MidiState s;
    MidiState_Init(s, kMidiTypeMelody, &e);
    s.forwarding = false;
    MidiState_Program(s, 0, 3, 5, 0);
    // Two ways to silence a channel are stored here, the program's flag for channel 3 and the mode
    // word for channel 6. Both have to survive until the restore.
    MidiState_ChannelMode(s, 6, 0);
    EXPECT_EQ(e.enable[6], 1u) << "forwarding was off";
    DrainRing(e.ring);
    // Set by hand to the opposite of what was stored, so that the 0 found after the restore can
    // have come from the restore alone.
    e.enable[3] = 1;
    s.forwarding = true;
    MidiState_Restore(s);
    EXPECT_EQ(e.enable[3], 0u) << "the program's flag restored";
    EXPECT_EQ(e.enable[6], 0u) << "the channel modes after the settings";
    // Channel 4 was not touched, so the restore must leave it sounding. This guards against a
    // restore that silences channels wholesale.
    EXPECT_EQ(e.enable[4], 1u);
    DrainRing(e.ring);
    MidiState_NoteOn(s, 0, 3, 60, 100);
    EXPECT_EQ(DrainRing(e.ring), (Bytes{0, 0xD0})) << "a silent channel's note is a no-operation";
    // A mode word of 1 makes the channel audible again without a new program, and the next note is
    // written as a real note on.
    MidiState_ChannelMode(s, 3, 1);
    MidiState_NoteOn(s, 0, 3, 60, 100);
    EXPECT_EQ(DrainRing(e.ring), (Bytes{0, 0x93, 60, 100}));

    // The mask has one bit a channel, here 0xFFFB, everything but channel 2. The masked note's 7
    // ticks are added to the 3 of the next note, so channel 1's note keeps its place at tick 10.
    MidiState_EnableMask(s, uint16_t(~(1u << 2)));
    MidiState_NoteOn(s, 7, 2, 60, 100);
    MidiState_NoteOn(s, 3, 1, 61, 100);
    EXPECT_EQ(DrainRing(e.ring), (Bytes{10, 0x91, 61, 100})) << "channel 2's note passed only its time";
}

// Builds a whole file image from track bodies. A nonzero declared count lets the header claim a
// number of tracks that differs from the ones supplied, which the acceptance test uses to exceed
// the limit.
Bytes Smf(uint16_t format, uint16_t division, const std::vector<Bytes>& tracks, uint16_t declared = 0)
{
    return SmfFile(format, division, tracks, declared);
}

// The end-of-track meta event at delta 0, so a track ends at the time of its last event and adds
// no silence.
const Bytes kEnd = {0, 0xFF, 0x2F, 0};

// A channel state forwarding into an encoder, and a sequencer's context
// bound to both.
template <typename Context>
struct MidiPath {
    MidiEncoder encoder;
    MidiState state;
    Context context;
    // A copy of the bytes owned by the run. The loaders are handed this copy's address, so callers
    // may pass a temporary, and the run has to live as long as its context is played.
    Bytes file;
    // Stores the bytes and then binds context, state and encoder to each other for the given
    // content type. It has to come before the sequencer's own load, which works on the stored copy
    // and the bound context.
    void Start(const Bytes& data, int32_t type)
    {
        file = data;
        PlayIntoEncoder(context, state, encoder, type);
    }
};

// Runs a standard MIDI file through the whole path. A test calls Load, sets what it needs on the
// context or state, then Play, and reads the commands that came out.
struct SmfRun : MidiPath<SmfPlayContext> {
    bool Load(const Bytes& data, int32_t cueMode = 0)
    {
        Start(data, 2);
        // A refused file stops here, before the preparation, since there would be no tracks to
        // prepare. Tests assert on the result for the same reason.
        if (!Smf_Load(context, file.data(), uint32_t(file.size())))
            return false;
        Smf_Prepare(context, cueMode);
        return true;
    }
    // Calls the fill step until it reports an end and parses what reached the ring. The status,
    // when asked for, tells which kind of end it was. Ticks in the result count from 0 at each
    // call, because every call parses a stream of its own.
    std::vector<StreamCommand> Play(int32_t* status = nullptr)
    {
        return ParseStream(RunToEnd(encoder, [&] { return Smf_Fill(context); }, status), 0);
    }
};

TEST(SmfSequencerTest, AcceptsOnlyPlayableFormat0And1Files)
{
    const Bytes track = Cat({{0, 0x90, 60, 100, 10, 0x80, 60, 0}, kEnd});
    // Kept as a named object because the row for the truncated file takes both of its iterators
    // from it. Cutting three bytes leaves the header and the track length as they were, so the
    // track claims more than the data holds.
    const Bytes whole = Smf(0, 96, {track});
    struct Row {
        const char* name;
        Bytes file;
        int32_t valid;
    } rows[] = {
        {"format 0", Smf(0, 96, {track}), 1},
        {"format 1", Smf(1, 96, {track, track}), 1},
        {"format 2", Smf(2, 96, {track}), 0},
        {"49 tracks declared", Smf(1, 96, {track}, 49), 0},
        {"only an empty track", Smf(0, 96, {{}}), 0},
        {"a track running past the data", Bytes(whole.begin(), whole.end() - 3), 0},
        {"no header", Bytes{'M', 'T', 'r', 'k', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    // Validation is given just the pointer and the size, with no context, and answers 1 or 0. An
    // empty track next to no other counts as nothing to play, and a count of 49 is refused even
    // though the one track supplied is good.
    for (const Row& row : rows)
        EXPECT_EQ(Smf_Validate(row.file.data(), uint32_t(row.file.size())), row.valid) << row.name;
}

// A division with its top bit set counts frames instead of quarter notes. In 0xE728 the high byte
// is -25, for 25 frames a second, and the low byte 40 ticks a frame: 1000 ticks a second. At the
// default 120 beats a minute a beat lasts half a second, hence 500. A plain 480 passes unchanged.
TEST(SmfSequencerTest, DivisionOfFramesGivesTicksPerQuarterNote)
{
    EXPECT_EQ(Smf_Division(0xE728), 500u);
    EXPECT_EQ(Smf_Division(480), 480u);
    SmfRun run;
    ASSERT_TRUE(run.Load(Smf(0, 0xE728, {Cat({{0, 0x90, 60, 100}, kEnd})})));
    EXPECT_EQ(run.state.block.tickLength, 1000u) << "500 ticks a beat at 120 beats a minute";
}

// A quarter note longer than a minute plays at the slowest tempo, one beat a
// minute, where it came out as no tempo and a tick a minute long.
TEST(SmfSequencerTest, TempoEventsGiveTheirTickLength)
{
    struct Row {
        // Written below as a four-byte tempo event, one byte longer than usual, because a quarter
        // note of 60000000 microseconds does not fit in three bytes (the largest is 16777215).
        uint32_t usPerQuarter;
        // The quotient by the division of 480, cut to whole microseconds: 500000 / 480 gives 1041.
        // The slowest tempo gives 60000000 / 480 = 125000, and the larger values are held to the
        // same result.
        uint32_t tickLength;
    } rows[] = {{500000, 1041}, {60000000, 125000}, {60000001, 125000}, {0xFFFFFFFF, 125000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.usPerQuarter);
        const uint32_t v = row.usPerQuarter;
        SmfRun run;
        ASSERT_TRUE(run.Load(Smf(0, 480, {Cat({{0, 0xFF, 0x51, 4, uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8),
                                                 uint8_t(v), 0, 0x90, 60, 100},
                                                kEnd})})));
        (void)run.Play();
        EXPECT_EQ(run.state.block.tickLength, row.tickLength);
    }
}

// One melody exercises the parser's state across events: status bytes left out, controllers that
// select what a later data entry means, and two tracks whose events must interleave by time.
TEST(SmfSequencerTest, ChannelMessagesWithRunningStatusAndControllers)
{
    // Two tracks merged by time; running status on track 1; velocity 0 is a
    // note off; bank 16 on channel 9 is stored as 120; RPN 0/0 gates the
    // bend range.
    const Bytes t0 = Cat({{0, 0xB9, 0, 16, 0, 0xC9, 3}, {0, 0xB0, 101, 0, 0, 0xB0, 100, 0, 0, 0xB0, 6, 12},
                          {0, 0xB0, 99, 1, 0, 0xB0, 6, 5}, {20, 0x90, 62, 90}, kEnd});
    // The second and third events have no status byte and reuse 0x91. Their deltas put the notes
    // at 10 and 15 and the release of key 64 at 20, the tick at which the other track plays key
    // 62.
    const Bytes t1 = Cat({{10, 0x91, 64, 100, 5, 66, 100, 5, 64, 0}, kEnd});
    SmfRun run;
    ASSERT_TRUE(run.Load(Smf(1, 96, {t0, t1})));
    int32_t status = -1;
    const std::vector<StreamCommand> commands = run.Play(&status);
    EXPECT_EQ(status, kSmfEnded);
    // Device ticks equal file ticks here: 500000 / 96 is 5208 microseconds, above the encoder's
    // 2000, so no scaling takes place. The order shows the merge, with track 1's two notes ahead
    // of track 0's.
    EXPECT_EQ(NoteOns(commands), (std::vector<std::pair<uint32_t, int>>{{10, 64}, {15, 66}, {20, 62}}));
    // Gathered over the whole stream instead of compared at fixed positions, since the setup
    // commands around them are not the subject of this test.
    bool bank120 = false, range12 = false, range5 = false, off64 = false;
    for (const StreamCommand& c : commands) {
        bank120 = bank120 || (c.code == 0x19 && c.args[0] == 120);
        range12 = range12 || (c.code == 0xF0 && c.args == Bytes{0, 12});
        // The value 5 must not appear as a bend range. Controller 99 selected a non-registered
        // parameter just before it, so the data entry no longer belongs to the registered one
        // chosen earlier.
        range5 = range5 || (c.code == 0xF0 && c.args == Bytes{0, 5});
        // The velocity 0 note must come out as a note off command on channel 1 at tick 20, not as
        // a note on with velocity 0.
        off64 = off64 || (c.code == 0x81 && c.args[0] == 64 && c.tick == 20);
    }
    EXPECT_TRUE(bank120);
    EXPECT_TRUE(range12);
    EXPECT_FALSE(range5) << "data entry after an NRPN selection";
    EXPECT_TRUE(off64);
}

TEST(SmfSequencerTest, CueScanFindsTheRestartPointAfterTheMarkers)
{
    // General MIDI on, a 1/4 time signature and a tempo of 240 at tick 0,
    // a tempo one quarter note later; notes before and after it.
    const Bytes gmOn = {0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    // The second tempo's delta 0x83, 0x60 is 3 x 128 + 96 = 480, one quarter note. Its 0x07A120 is
    // 500000 microseconds or 120 beats a minute, while the first tempo's 250000 gives 240.
    const Bytes t0 = Cat({{0}, gmOn, {0, 0xFF, 0x58, 4, 1, 2, 24, 8}, {0, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90},
                          {0x83, 0x60, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20}, kEnd});
    // Key 60 sounds from 0 to 200 (0x81, 0x48) and key 67 starts 280 ticks later (0x82, 0x18),
    // exactly at 480, so it falls on the restart point and belongs to the part that is played.
    const Bytes t1 =
        Cat({{0, 0x90, 60, 100, 0x81, 0x48, 0x80, 60, 0, 0x82, 0x18, 0x90, 67, 100, 100, 0x80, 67, 0}, kEnd});
    SmfRun run;
    ASSERT_TRUE(run.Load(Smf(1, 480, {t0, t1}), 1));
    int32_t status = -1;
    RunToEnd(run.encoder, [&] { return Smf_CueScan(run.context); }, &status);
    EXPECT_EQ(status, kSmfDone);
    // Checked on track 1, which holds none of the markers: the restart point found through track 0
    // applies to all tracks, or they would start out of step.
    EXPECT_EQ(run.context.tracks[1].restart.time, 480u);
    // The saved tempo is the one in force at the restart point, the 120 set at tick 480, and not
    // the 240 from the start.
    EXPECT_EQ(run.context.savedTempo, 120u);

    // The scan has run through the file, so the tracks must be put back before playing. After a
    // cue scan a rewind leads to the restart point, and the stream's time starts there at 0.
    Smf_Rewind(run.context);
    const std::vector<StreamCommand> again = run.Play(&status);
    EXPECT_EQ(status, kSmfEnded);
    EXPECT_EQ(NoteOns(again), (std::vector<std::pair<uint32_t, int>>{{0, 67}})) << "only the note after tick 480";

    // Without the cue the melody plays from its start.
    ASSERT_TRUE(run.Load(Smf(1, 480, {t0, t1}), 0));
    const auto all = NoteOns(run.Play());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].second, 60);
    EXPECT_EQ(all[1].second, 67);
}

// Two different ends. Content whose events all lie at time 0 gets a status of its own, so a caller
// that repeats melodies can tell it from one that took time. A target time, on the other hand,
// stops the playing inside a delta and leaves the rest to be played later.
TEST(SmfSequencerTest, ZeroLengthContentEndsOnceAndPlayToStopsAtTheTarget)
{
    SmfRun run;
    ASSERT_TRUE(run.Load(Smf(0, 96, {Cat({{0, 0x90, 60, 100}, kEnd})})));
    int32_t status = -1;
    run.Play(&status);
    // Note on and track end both lie at tick 0, so the total length is zero and the status differs
    // from the ordinary end.
    EXPECT_EQ(status, kSmfEndedOnce);

    ASSERT_TRUE(run.Load(Smf(0, 0xE728, {Cat({{0, 0x90, 60, 100, 100, 0x80, 60, 0, 100, 0x90, 62, 100}, kEnd})})));
    // Ticks are 1000 microseconds here, so the target is tick 150: after the note off at 100 and
    // halfway through the wait for the note at 200.
    run.state.targetUs = 150000;
    EXPECT_EQ(Smf_PlayTo(run.context), kSmfDone);
    // The clock stands exactly on the target and not on the nearest event, so the 100 tick delta
    // was split into 50 played and 50 still owed.
    EXPECT_EQ(run.state.elapsedUs, 150000u);
    EXPECT_EQ(NoteOns(ParseStream(DrainRing(run.encoder.ring), 0)).size(), 1u);
    run.state.targetUs = 0;
    // 100 ticks after the note off, in device ticks of 2000 us.
    EXPECT_EQ(NoteOns(run.Play()).back(), (std::pair<uint32_t, int>{50, 62}))
        << "the cut delta's remainder is still waited";
}

// Universal real-time exclusive messages act on the whole state instead of one channel. Volume and
// balance each become a command, and the third device control message, with sub-identifier 3,
// yields neither of the two.
TEST(SmfSequencerTest, MasterVolumeAndBalanceMessages)
{
    const Bytes volume = {0xF0, 6, 0x7F, 0x7F, 0x04, 0x01, 90, 0xF7};
    const Bytes balance = {0xF0, 6, 0x7F, 0x7F, 0x04, 0x02, 30, 0xF7};
    const Bytes other = {0xF0, 6, 0x7F, 0x7F, 0x04, 0x03, 50, 0xF7};
    SmfRun run;
    ASSERT_TRUE(run.Load(Smf(0, 96, {Cat({{0}, volume, {0}, balance, {0}, other, {5, 0x90, 60, 1}, kEnd})})));
    std::vector<Bytes> seen;
    // Keeps the command code with its first argument, so the comparison covers both the order and
    // the values and ignores the commands of the note.
    for (const StreamCommand& c : run.Play())
        if (c.code == 0x01 || c.code == 0x02)
            seen.push_back({c.code, c.args[0]});
    EXPECT_EQ(seen, (std::vector<Bytes>{{0x01, 90}, {0x02, 30}}));

    // A scalable-polyphony message gives the channels their priorities.
    const Bytes mip = {0xF0, 9, 0x7F, 0x7F, 0x0B, 0x01, 0x00, 0x01, 0x09, 0x02, 0xF7};
    // Same length and framing as the good message, with only the first pair changed, so a refusal
    // can come from the channel number alone.
    Bytes broken = mip;
    broken[6] = 0x10;  // no such channel
    broken[7] = 5;
    ASSERT_TRUE(run.Load(Smf(0, 96, {Cat({{0}, mip, {0}, broken, {5, 0x90, 60, 1}, kEnd})})));
    run.Play();
    // The message lists pairs of channel and priority: 0 gets 1 and 9 gets 2. Were the bad channel
    // 0x10 folded back into 16 channels, the second message would have overwritten this with 5.
    EXPECT_EQ(run.state.block.priority[0], 1);
    EXPECT_EQ(run.state.block.priority[9], 2);
    EXPECT_EQ(run.state.block.priority[1], 0);
}

TEST(SmfSequencerTest, MipMessagesAreRecognised)
{
    // The body as the matcher gets it, without the leading 0xF0 and length but with the closing
    // 0xF7. Dropping that last byte makes the match fail, as the final check shows.
    const Bytes mip = {0x7F, 0x7F, 0x0B, 0x01, 0x00, 0x01, 0x09, 0x02, 0xF7};
    EXPECT_EQ(Smf_MatchExclusive(mip.data(), uint32_t(mip.size())), 2);
    Bytes odd = mip;
    odd[4] = 0x10;  // no such channel
    EXPECT_EQ(Smf_MatchExclusive(odd.data(), uint32_t(odd.size())), 0);
    EXPECT_EQ(Smf_MatchExclusive(mip.data(), uint32_t(mip.size() - 1)), 0);
}

Bytes Qto(const std::vector<Bytes>& tracks) { return QtoFile(tracks); }

// The counterpart of SmfRun for the melody format. Parsing and loading are separate steps here:
// the parser fills a melody description, and the context then plays from that description.
struct QtoRun : MidiPath<QtoPlayContext> {
    // Lives beside the context and the file bytes because all three are used together while
    // playing. It is emptied before each parse so a second Load does not inherit tracks or samples
    // from the first.
    QtoMelody melody;
    bool Load(const Bytes& data, int32_t cueMode = 0)
    {
        Start(data, kMidiTypeMelody);
        melody = {};
        if (Qto_Parse(file.data(), uint32_t(file.size()), &melody, nullptr) != 1)
            return false;
        Qto_Load(context, melody);
        Qto_Prepare(context, cueMode);
        return true;
    }
    // Takes the sequencer step to run, so one helper serves the fill, the cue scan, the setup scan
    // and playing to a target. Each call continues from where the context stands, and tests rewind
    // between calls when they want a new start.
    std::vector<StreamCommand> Run(int32_t (*step)(QtoPlayContext&), int32_t* status = nullptr)
    {
        return ParseStream(RunToEnd(encoder, [&] { return step(context); }, status), 2);
    }
};

// A note of part 0: note index, gate.
Bytes Note(uint8_t delta, uint8_t index, uint8_t gate) { return {delta, index, gate}; }
// An event with marker 0xFF: x names the event and y is its value. The tests below use 0xC3 for
// tempo, 0xD0 for cue points, 0xDD for loops, 0xDF for the end, 0xE0 for program, 0xE2 for volume
// and 0xBF for reset.
Bytes Control(uint8_t delta, uint8_t x, uint8_t y) { return {delta, 0xFF, x, y}; }

// Track 0 plays at 5 and 10, track 1 at 5 and 7. At the tie the order must be fixed, because a
// setting in track 0 at that tick has to act before the other tracks' notes.
TEST(QtoSequencerTest, TracksMergeByTimeWithTrackZeroFirstOnATie)
{
    QtoRun run;
    ASSERT_TRUE(run.Load(Qto({Cat({Note(5, 9, 3), Note(5, 11, 3), Control(0, 0xDF, 0)}),
                               Cat({Note(5, 12, 3), Note(2, 14, 3), Control(0, 0xDF, 0)})})));
    int32_t status = -1;
    const auto notes = NoteOns(run.Run(Qto_Fill, &status));
    EXPECT_EQ(status, kQtoEnded);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0].first, 5u);
    EXPECT_EQ(notes[1].first, 5u);
    // The key tells the tracks apart: index 9 in track 0 lies three below index 12 in track 1, so
    // the first key must be lower by at least two.
    EXPECT_LT(notes[0].second, notes[1].second - 1) << "track 0's note first";
    EXPECT_EQ(notes[2].first, 7u);
    EXPECT_EQ(notes[3].first, 10u);
}

// The loop count is the number of jumps back, so a count of 2 gives three passes. The section
// lasts 20 ticks with its note in the middle, which puts the notes at 10, 30 and 50, and the note
// after the loop at 60 + 4 = 64.
TEST(QtoSequencerTest, LoopCountTwoPlaysTheSectionThreeTimes)
{
    // Loop 0 with count 2 (Y = 0b00'0010'00 start, 0b00'0010'01 end).
    const Bytes track = Cat({Control(0, 0xDD, 0x08), Note(10, 9, 3), Control(10, 0xDD, 0x09), Note(4, 11, 3),
                             Control(0, 0xDF, 0)});
    QtoRun run;
    ASSERT_TRUE(run.Load(Qto({track})));
    int32_t status = -1;
    const auto notes = NoteOns(run.Run(Qto_Fill, &status));
    EXPECT_EQ(status, kQtoEnded);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0].first, 10u);
    EXPECT_EQ(notes[1].first, 30u);
    EXPECT_EQ(notes[2].first, 50u);
    EXPECT_EQ(notes[3].first, 64u) << "after the third pass the loop end no longer jumps";
    // A used-up loop is marked 254 and an unused one 255. With a separate mark for used up, a loop
    // end met again does not count as a new loop.
    EXPECT_EQ(run.context.tracks[0].counters[0], 254);

    // The loop start of a rewound melody re-arms it.
    Qto_Rewind(run.context);
    // Four notes once more: if the mark of 254 survived the second pass over the loop start, the
    // section would play once and just two notes would come out.
    EXPECT_EQ(NoteOns(run.Run(Qto_Fill)).size(), 4u);

    // Loop 1 with count 1 keeps its own counter.
    ASSERT_TRUE(run.Load(Qto({Cat({Control(0, 0xDD, 0x44), Note(10, 9, 3), Control(10, 0xDD, 0x45),
                                   Control(0, 0xDF, 0)})})));
    // Y 0x44 is loop number 1 in the top two bits and a count of 1 in the next four, so the
    // section plays twice.
    EXPECT_EQ(NoteOns(run.Run(Qto_Fill)).size(), 2u);
    EXPECT_EQ(run.context.tracks[0].counters[1], 254);
    // Loop 0 is not used by this melody and still carries its unused mark, so the two loops do not
    // share a counter.
    EXPECT_EQ(run.context.tracks[0].counters[0], 255);
}

// A count field of 0 loops without end; 15, the largest count, still ends.
TEST(QtoSequencerTest, ALoopOfCountZeroNeverEnds)
{
    const struct {
        uint8_t count;
        // A pass is 5 + 5 ticks of 10 ms, so 4 s hold 40 passes with one note each. A count of 15
        // gives 16 passes and ends after 1.6 s, well before the target.
        size_t passes;  // within 4 s of 100 ms passes
        // An endless loop can be stopped by the target alone and reports done. The counted one
        // reaches its end event first and reports ended.
        int32_t status;
    } rows[] = {{0, 40, kQtoDone}, {15, 16, kQtoEnded}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.count));
        // The count sits in bits 2 to 5 of Y with loop number 0 above it, so 15 becomes 0x3C. Bit
        // 0 marks the loop's end, which is why the closing event uses the same value with 1 added.
        const uint8_t y = uint8_t(row.count << 2);
        QtoRun run;
        ASSERT_TRUE(run.Load(Qto({Cat({Control(0, 0xDD, y), Note(5, 9, 3), Control(5, 0xDD, uint8_t(y | 1)),
                                       Control(0, 0xDF, 0)})})));
        // The target is needed for the test to finish at all, since the loop of count 0 has no end
        // of its own.
        run.state.targetUs = 4000000;
        int32_t status = -1;
        EXPECT_EQ(NoteOns(run.Run(Qto_PlayTo, &status)).size(), row.passes);
        EXPECT_EQ(status, row.status);
    }
}

// The loop starts and ends at tick 5 with a count of 0, so it would jump back for ever without
// time passing and the step would not return. The sequencer ends the melody there, and the note
// after the loop is not reached.
TEST(QtoSequencerTest, AnEmptyLoopEndsTheMelody)
{
    QtoRun run;
    ASSERT_TRUE(run.Load(Qto({Cat({Note(0, 9, 3), Control(5, 0xDD, 0x00), Control(0, 0xDD, 0x01),
                                   Note(5, 11, 3), Control(0, 0xDF, 0)})})));
    int32_t status = -1;
    EXPECT_EQ(NoteOns(run.Run(Qto_Fill, &status)).size(), 1u);
    EXPECT_EQ(status, kQtoEnded);
}

// The start cue lies at 96 and the end cue at 192. Notes at 96, 110 and 144 fall between them and
// come out at 0, 14 and 48. Those at 0 and 50 lie before the cue and the one at 202 after it.
TEST(QtoSequencerTest, CueModeOnePlaysFromTheStartCueToTheEndCue)
{
    const Bytes track = Cat({Note(0, 9, 3), Control(96, 0xD0, 0), Note(0, 11, 3), Note(48, 12, 3),
                             Control(48, 0xD0, 1), Note(10, 14, 3), Control(0, 0xDF, 0)});
    const Bytes second = Cat({Note(50, 16, 3), Note(60, 17, 3), Control(0, 0xDF, 0)});
    QtoRun run;
    ASSERT_TRUE(run.Load(Qto({track, second}), 1));
    int32_t status = -1;
    // The scan finds the start cue and stores a restart point for the tracks. It also leaves the
    // context standing there, so the fill that follows needs no rewind of its own.
    run.Run(Qto_CueScan, &status);
    EXPECT_EQ(status, kQtoDone);
    EXPECT_EQ(run.context.tracks[0].restart.time, 96u);
    const auto notes = NoteOns(run.Run(Qto_Fill, &status));
    EXPECT_EQ(status, kQtoEnded);
    ASSERT_EQ(notes.size(), 3u) << "the cue's two notes and track 1's note at 110";
    EXPECT_EQ(notes[0].first, 0u);
    EXPECT_EQ(notes[1].first, 14u);
    EXPECT_EQ(notes[2].first, 48u);
    Qto_Rewind(run.context);
    EXPECT_EQ(NoteOns(run.Run(Qto_Fill)).size(), 3u) << "a rewind returns to the start cue";
}

// What track 0 set before its start cue (tempo, a program) and what the
// other tracks set before the cue time stay in force from the cue on,
// after the scan and after every rewind.
TEST(QtoSequencerTest, CueModeOneKeepsTheSettingsMadeBeforeTheStartCue)
{
    // Tempo 250 and program 3 come before the cue, while program 4 comes at the cue's own tick but
    // after it in the track. The restart point must hold 3, though both lie at tick 96 or earlier.
    const Bytes track = Cat({Control(0, 0xC3, 250), Control(0, 0xE0, 3), Control(96, 0xD0, 0), Note(0, 11, 3),
                             Control(0, 0xE0, 4), Control(48, 0xD0, 1), Control(0, 0xDF, 0)});
    // The volume of 40 is set on part 0 of track 1, which is channel 4 x 1 + 0 = 4. The next event
    // then maps that part to channel 2, so the order of the two decides which channel gets the
    // volume.
    const Bytes second = Cat({Control(10, 0xE2, 40), Control(0, 0xE5, 0x02), Note(100, 16, 3), Control(0, 0xDF, 0)});
    QtoRun run;
    ASSERT_TRUE(run.Load(Qto({track, second}), 1));
    int32_t status = -1;
    run.Run(Qto_CueScan, &status);
    ASSERT_EQ(status, kQtoDone);
    // The second turn is the harder one: the fill of the first has already switched to program 4,
    // so the values checked must have been put back by the rewind at the end of the loop.
    for (const char* when : {"after the scan", "after a rewind"}) {
        SCOPED_TRACE(when);
        // 60000000 / (48 x 250) = 5000 microseconds. At the default tempo of 125 it would be
        // 10000.
        EXPECT_EQ(run.state.block.tickLength, 5000u) << "the melody's tempo, not the default";
        EXPECT_EQ(run.context.tempo, 250u);
        EXPECT_EQ(run.context.channels[0].program, 3) << "the program at the cue, not the one after it";
        EXPECT_EQ(run.state.block.channels[0].program, 3);
        EXPECT_EQ(run.context.channels[4].volume, 40) << "track 1's setting before the cue time";
        EXPECT_EQ(run.context.tracks[1].reader.channelMap[0], 2);
        EXPECT_EQ(NoteOns(run.Run(Qto_Fill, &status)).size(), 2u);
        EXPECT_EQ(status, kQtoEnded);
        Qto_Rewind(run.context);
    }
}

// The setup scan applies everything at time 0 and stops at the first event with a delay. Both
// programs at tick 0 are sent in turn, the later one winning, and the volume reaches the context
// as well.
TEST(QtoSequencerTest, SetupScanRunsTheEventsOfTickZero)
{
    QtoRun run;
    ASSERT_TRUE(run.Load(Qto({Cat({Control(0, 0xE0, 3), Control(0, 0xE2, 40), Control(0, 0xE3, 20),
                                   Control(0, 0xE0, 4), Control(10, 0xE0, 5), Control(0, 0xDF, 0)})})));
    const std::vector<StreamCommand> commands = run.Run(Qto_SetupScan);
    int programs = 0;
    for (const StreamCommand& c : commands)
        programs += (c.code & 0xF0) == 0x20;
    EXPECT_EQ(programs, 2) << "programs 3 and 4, not the one 10 ticks on";
    EXPECT_EQ(run.state.block.tickLength, 10000u) << "time base 48 at tempo 125";
    EXPECT_EQ(run.context.channels[0].volume, 40);
}

// A sample sink that counts starts in the integer passed as its user pointer. Other messages, such
// as level settings, are ignored so they do not disturb the count.
void CountStarts(void* user, int32_t message, const void*)
{
    if (message == kStreamStart)
        ++*static_cast<int*>(user);
}

// A melody without notes still has to take its sample's time, or it would end at once and cut the
// sample off. It therefore gets a tick of 100 ms and waits in empty ticks, 22 of them or 2.2 s.
TEST(QtoSequencerTest, ASampleOnlyMelodyWaitsOutItsSample)
{
    // 8000 bytes at 4 bits and 8 kHz: 2 s, so 20 + 2 ticks of 100 ms.
    static QtoMelody melody;
    melody = {};
    melody.sampleOnly = true;
    static const uint8_t data[8000] = {};
    melody.samples[0] = {true, false, data, 8000, 8, 4, false, 0, 2000000};
    melody.contentDurationUs = 2000000;
    MidiEncoder encoder;
    MidiEnc_Init(encoder);
    MidiState state;
    MidiState_Init(state, kMidiTypeMelody, &encoder);
    int starts = 0;
    SampleManager samples;
    SampleMgr_Init(samples, CountStarts, &starts);
    static QtoPlayContext context;
    context = {};
    // The context is put together by hand here, without parsing a file. State and sample manager
    // must be in place before the load and the preparation, which already work with them.
    context.channelState = &state;
    context.samples = &samples;
    Qto_Load(context, melody);
    Qto_Prepare(context, 0);
    EXPECT_EQ(Qto_Fill(context), kQtoEnded);
    EXPECT_EQ(state.block.tickLength, 100000u);
    EXPECT_EQ(state.elapsedUs, 2200000u);
    // The sample is started once, not again on each waiting tick.
    EXPECT_EQ(starts, 1);
    const std::vector<StreamCommand> commands = ParseStream(DrainRing(encoder.ring), 2);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().tick, 22u) << "the wait reaches the device";
}

// Class 1 sample events of a version-4 melody with two extension bytes:
// the channel is 4 x track + part, the velocity the byte after Y (whose
// top bits must be clear); a silent run only sets levels.
TEST(QtoSequencerTest, SampleEventsPlayTheirSlotsOnTheirChannels)
{
    struct Sent {
        int32_t message;
        int32_t channel;
        int32_t value;  // velocity, or the level
    };
    // Static, since a lambda without captures can reach static variables and nothing else of the
    // function. For the same reason both lists are emptied before each run that is checked.
    static std::vector<Sent> sent;
    static std::vector<std::pair<intptr_t, int32_t>> halves;  // right - left, options
    const SampleSink sink = [](void*, int32_t message, const void* payload) {
        const auto& r = *static_cast<const SampleStartRecord*>(payload);
        // The distance between the two halves of the data, or -1 for a sample without a right
        // half. This shows where the second channel begins without comparing addresses.
        if (message == kStreamStart)
            halves.emplace_back(r.right ? r.right - r.left : -1, r.options);
        if (message == kStreamStart)
            sent.push_back({message, static_cast<const SampleStartRecord*>(payload)->channel,
                            static_cast<const SampleStartRecord*>(payload)->velocity});
        else if (message == kStreamStop)
            sent.push_back({message, static_cast<const SampleStopRecord*>(payload)->channel, 0});
        else if (message == kStreamLevels && static_cast<const SampleLevelRecord*>(payload)->operation < 4)
            sent.push_back({message, static_cast<const SampleLevelRecord*>(payload)->channel,
                            static_cast<const SampleLevelRecord*>(payload)->value});
    };
    const Bytes sample(100, 0x11);
    // In Y the top two bits are the part and the low six the slot: 0x85 is part 2, slot 5. The
    // velocity byte counts in steps of two, so 10 becomes 20, and the balance of 9 becomes 18
    // likewise.
    const Bytes track = {0, 0x7F, 0x00, 0x85, 10,    // slot 5, part 2, velocity 20
                         0, 0x7F, 0x00, 0x05, 0x4A,  // a velocity byte with a top bit: nothing
                         0, 0x7F, 0x00, 0x3F, 10,    // slot 63: nothing
                         0, 0x7F, 0x00, 0x06, 10,    // slot 6 holds no sample
                         0, 0x7F, 0x81, 0xC0 | 9,    // part 3 balance 18
                         5, 0x7F, 0x01, 0x85, 0,     // stop slot 5 on part 2
                         0, 0xFF, 0xDF, 0x00};
    // Only track 1 has data, so part 2 is channel 4 x 1 + 2 = 6 and part 3 is channel 7. Had track
    // 0 been used, a wrong track factor would not show.
    QtoMelody melody{};
    melody.majorVersion = 4;
    melody.extensionA = 2;
    melody.trackCount = 2;
    melody.tracks[1] = {track.data(), uint32_t(track.size())};
    melody.samples[5] = {true, false, sample.data(), 100, 8, 4, true, 5, 25000};
    SampleManager samples;
    SampleMgr_Init(samples, sink, nullptr);
    MidiEncoder encoder;
    MidiEnc_Init(encoder);
    MidiState state;
    MidiState_Init(state, kMidiTypeMelody, &encoder);
    QtoPlayContext c{};
    c.channelState = &state;
    c.output = &encoder.ring;
    c.samples = &samples;
    Qto_Load(c, melody);
    Qto_Prepare(c, 0);
    // Loading and preparing may already have sent records, and the lists must hold nothing but the
    // fill's when they are compared.
    sent.clear();
    halves.clear();
    EXPECT_EQ(RunToEnd(encoder, [&] { return Qto_Fill(c); }).empty(), false);
    // Of the six events before the end, three have an effect. The bad velocity byte, slot 63 and
    // the empty slot 6 send nothing and do not stop the events after them.
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> expected = {
        {kStreamStart, 6, 20}, {kStreamLevels, 7, 18}, {kStreamStop, 6, 0}};
    std::vector<std::tuple<int32_t, int32_t, int32_t>> got;
    for (const Sent& s : sent)
        got.emplace_back(s.message, s.channel, s.value);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(state.elapsedUs, 5u * 10000) << "the events' time reached the clock";
    // The right half begins 50 bytes into the 100, and the melody's options value of 5 is packed
    // above the two flag bits.
    EXPECT_EQ(halves, (std::vector<std::pair<intptr_t, int32_t>>{{50, kSampleValid | kSampleStereo | 5 << 2}}))
        << "a stereo sample's right half follows its left";

    // A silent run (forwarding off) only sets levels.
    Qto_Rewind(c);
    sent.clear();
    state.forwarding = false;
    RunToEnd(encoder, [&] { return Qto_Fill(c); });
    state.forwarding = true;
    got.clear();
    // Level records for other channels are left out, but starts and stops of any channel are kept,
    // so a sample started during the silent run would make the comparison fail.
    for (const Sent& s : sent)
        if (s.message != kStreamLevels || s.channel == 7)
            got.emplace_back(s.message, s.channel, s.value);
    EXPECT_EQ(got, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{kStreamLevels, 7, 18}}));
}

// An exclusive message of track 0: maker, identifier and the rest.
Bytes Exclusive(uint8_t delta, const Bytes& message) { return QtoExclusive(delta, message); }

// In-track samples of a version-3 melody: registered, started, chained
// after a slot left open, played again, and refused when a field is out of
// range or a chain would change format.
TEST(QtoSequencerTest, InTrackSamplesRegisterStartChainAndPlay)
{
    // One flat record for starts, continuations and levels, with unused fields left at 0, so that
    // the whole sequence can be compared as a list in a single check.
    struct Sent {
        int32_t message, channel, bytes, bits, rate, start;
        bool operator==(const Sent&) const = default;
    };
    static std::vector<Sent> sent;
    const SampleSink sink = [](void*, int32_t message, const void* payload) {
        if (message == kStreamStart || message == kStreamContinue) {
            // A start and a continuation carry the same record, telling size, sample width and
            // rate of each piece. The expected list thus shows which format number stood for which
            // pair.
            const auto& r = *static_cast<const SampleStartRecord*>(payload);
            sent.push_back({message, r.channel, int32_t(r.bytes), r.bits, r.rateKhz, r.start});
        } else if (message == kStreamLevels && static_cast<const SampleLevelRecord*>(payload)->operation <= 1) {
            const auto& r = *static_cast<const SampleLevelRecord*>(payload);
            // The operation is added to the message, so a volume (operation 0) and a balance
            // (operation 1) stay apart in the list.
            sent.push_back({message + r.operation, r.channel, 0, 0, 0, r.value});
        }
    };
    QtoRun run;
    // After the identifier comes a byte with the channel in its top two bits and the slot below,
    // then one with the mode above and the format below. Mode 0 registers, mode 1 registers and
    // starts, and mode 2 plays a registered slot. The flag byte that follows is 1 when more data
    // will be chained to the slot.
    ASSERT_TRUE(run.Load(Qto({Cat({
        Exclusive(0, {0x71, 0x81, 0x40 | 10}),                           // channel 1 volume 20
        Exclusive(0, {0x71, 0x83, 0x40 | 2, 0x40 | 5, 0, 1, 2, 3, 4, 5, 6}),  // start 6 bytes, 4 bits 8 kHz
        Exclusive(0, {0x71, 0x83, 0x80 | 3, 12, 1, 1, 2, 3, 4}),          // register slot 3, left open
        Exclusive(0, {0x71, 0x83, 0x80 | 3, 12, 0, 5, 6, 7}),             // chained after it
        Exclusive(0, {0x71, 0x83, 3, 0x80}),                              // play slot 3 on channel 0
        Exclusive(0, {0x71, 0x84, 0xC0 | 4, 0x40 | 21, 0, 0, 0, 0, 16, 9, 9, 9}),  // start at 16
        Exclusive(0, {0x71, 0x83, 5, 0xC0 | 5, 0, 1}),                    // mode 3
        Exclusive(0, {0x71, 0x83, 5, 0x40 | 6, 0, 1}),                    // no such format
        Exclusive(0, {0x71, 0x83, 5, 0x40 | 5, 2, 1}),                    // continuation flag 2
        Exclusive(0, {0x71, 0x83, 16, 0x40 | 5, 0, 1}),                   // slot 16
        Exclusive(0, {0x71, 0x83, 6, 4, 1, 1, 1}),                        // slot 6, open
        Exclusive(0, {0x71, 0x83, 6, 13, 0, 2, 2}),                       // another format: refused
        Exclusive(0, {0x71, 0x83, 0x40 | 2, 5, 0, 8, 8}),                 // slot 2 defined anew
        Exclusive(0, {0x71, 0x82, 0xC0 | 7}),                             // channel 3 balance 14
        Exclusive(0, {0x01, 0x83, 7, 0x40 | 5, 0, 1}),                    // another maker
        Control(0, 0xDF, 0)})})));
    SampleManager samples;
    SampleMgr_Init(samples, sink, nullptr);
    run.context.samples = &samples;
    sent.clear();
    run.Run(Qto_Fill);
    // Slot 3 shows the chain: the second piece is sent as a continuation on channel 2 when it
    // arrives, and playing the slot later sends both pieces, 4 bytes as a start and 3 as its
    // continuation, on channel 0.
    EXPECT_EQ(sent, (std::vector<Sent>{{kStreamLevels, 1, 0, 0, 0, 20},
                                       {kStreamStart, 1, 6, 4, 8, -1},
                                       {kStreamContinue, 2, 3, 2, 16, -1},
                                       {kStreamStart, 0, 4, 2, 16, -1},
                                       {kStreamContinue, 0, 3, 2, 16, -1},
                                       {kStreamStart, 3, 3, 4, 32, 16},
                                       {kStreamLevels + 1, 3, 0, 0, 0, 14}}));
    int32_t registered = 0;
    for (const SampleEntry& e : samples.entries)
        registered += e.used ? 1 : 0;
    // The six are two pieces for slot 3, two definitions of slot 2 and one entry each for slots 4
    // and 6. The refused messages leave no entry behind.
    EXPECT_EQ(registered, 6) << "slot 6's second sample was not registered";

    // The sample-channel messages belong to versions 2 and 3 only.
    for (const char version : {'2', '3', '4'}) {
        Bytes file = Qto({Cat({Exclusive(0, {0x71, 0x81, 0x40 | 10}), Control(0, 0xDF, 0)})});
        // Finds the version tag inside the built file. The search text ends one short because a
        // string literal carries a closing zero that the file need not have.
        const auto at = std::search(file.begin(), file.end(), std::begin("vers"), std::end("vers") - 1);
        ASSERT_NE(at, file.end());
        // Overwrites the major version digit in place, a character and not a number. The file's
        // size does not change, so the lengths in its headers stay right.
        at[7] = uint8_t(version);
        ASSERT_TRUE(run.Load(file)) << version;
        run.context.samples = &samples;
        sent.clear();
        run.Run(Qto_Fill);
        EXPECT_EQ(sent.size(), version == '4' ? 0u : 1u) << version;
    }
}

// A sample message too short for its fields, the last bytes of the data,
// is passed over without a look past its end.
TEST(QtoSequencerTest, AShortSampleMessageAtTheDatasEndIsPassedOver)
{
    for (const uint8_t identifier : {0x83, 0x84}) {
        SCOPED_TRACE(int(identifier));
        QtoRun run;
        // The track has no end event, so the message's last byte is the last byte of the data and
        // a read beyond the message would also be a read beyond the buffer. The identifier is
        // followed by one byte, too few for the mode, format and flag.
        ASSERT_TRUE(run.Load(Qto({Exclusive(0, {0x71, identifier, 0x40 | 2})})));
        bool sent = false;
        SampleManager samples;
        SampleMgr_Init(samples, [](void* user, int32_t, const void*) { *static_cast<bool*>(user) = true; }, &sent);
        run.context.samples = &samples;
        run.Run(Qto_Fill);
        EXPECT_FALSE(sent);
    }
}

// The reset event puts the sample channels back to their defaults, as the
// tone channels: full volume, centred.
TEST(QtoSequencerTest, TheResetEventResetsTheSampleChannels)
{
    QtoRun run;
    // Volume 20 on channel 1 and balance 14 on channel 3 are set first, so the defaults found
    // afterwards must come from the reset event at tick 5.
    ASSERT_TRUE(run.Load(Qto({Cat({Exclusive(0, {0x71, 0x81, 0x40 | 10}), Exclusive(0, {0x71, 0x82, 0xC0 | 7}),
                                   Control(5, 0xBF, 0), Control(0, 0xDF, 0)})})));
    SampleManager samples;
    SampleMgr_Init(samples, [](void*, int32_t, const void*) {}, nullptr);
    run.context.samples = &samples;
    run.Run(Qto_Fill);
    EXPECT_EQ(samples.channelVolume[1], 127);
    EXPECT_EQ(samples.channelBalance[3], 64);
}

// A run whose melody's instruments go to a DLS handler writing into the
// same ring.
struct QtoVoiceRun : QtoRun {
    // The handler and the block below are reached through pointers held by the context and by each
    // other, so a run must not be copied or moved once its voices are loaded.
    DlsHandler dls;
    MidiInstrumentBlock block;
    // The melody is loaded first, since that prepares the encoder the handler is then opened on.
    // The instrument block comes last and is given its handler before the context can use it. Its
    // mode 0 keeps changes back until they are applied as a set.
    bool LoadVoices(const Bytes& data)
    {
        if (!Load(data))
            return false;
        Dls_Open(dls, &encoder, 0);
        MidiInstr_Init(block, 0);
        MidiInstr_SetHandler(block, &dls);
        context.instruments = &block;
        return true;
    }
};

// A saved block counts as valid once a commit has set the flag in its byte 30, so this tells a
// channel that was given voice parameters from an untouched one.
bool BlockValid(const DlsVoiceBlock& block) { return (block.bytes[30] & kBlockValid) != 0; }

// Each row: a 0x11 message at tick 0, read by the setup scan; the fields
// of the channel's committed voice block then.
TEST(QtoSequencerTest, VoiceParameterRecordsSetTheChannelsVoiceBlock)
{
    struct Row {
        const char* name;
        // The message is maker, 0x11, channel and then any number of records. Each record has an
        // identifier followed by as many bytes as it needs. In the amplitude row the last byte,
        // 80, is stored as 80 - 64 = 16.
        Bytes message;
        int channel;
        // Pairs of field number and expected value. Rows with bad input also list the field of a
        // good record, to show whether the message went on: after a value out of range it does,
        // after an unknown identifier it ends, and what came before stays.
        std::vector<std::pair<int, uint32_t>> fields;
        // Whether a block was committed at all. A message with a wrong maker or channel leaves the
        // block untouched, while one that breaks off in the middle still commits the records read
        // up to there.
        bool valid;
    } rows[] = {
        {"amplitude envelope", {0x71, 0x11, 2, 0x40, 32, 5, 32, 100, 32, 90, 80}, 2,
         {{22, 5}, {19, 100}, {20, 90}, {21, 16}}, true},
        {"filter envelope", {0x71, 0x11, 3, 0x50, 32, 7, 32, 60, 32, 30, 70}, 3, {{14, 7}, {17, 60}, {11, 30}, {18, 6}},
         true},
        {"one setting a record",
         {0x71, 0x11, 1, 0x20, 0x02, 0x10, 0x21, 5,    0x30, 9,    0x51, 2,    0x52, 100, 0x53, 17, 0x54,
          40,   0x55, 10, 20,   0x60, 3,    0x61, 50, 0x62, 33, 0x63, 31, 0x64, 9},
         1,
         {{0, 0}, {1, 0x210}, {2, 5}, {5, 9}, {10, 2}, {16, 100}, {13, 17}, {15, 40}, {12, 10}, {25, 20}, {23, 3}, {27, 50},
          {8, 33}, {24, 31}, {26, 9}},
         true},
        {"pitch with a fine tuning", {0x71, 0x11, 0, 0x11, 61, 0x81}, 0, {{0, 60}, {3, 1024 / kDlsPitchScale}}, true},
        {"values past their fields are left out", {0x71, 0x11, 0, 0x63, 32, 0x64, 16, 0x21, 5}, 0,
         {{24, 0}, {26, 0}, {2, 5}}, true},
        {"an envelope byte out of its range", {0x71, 0x11, 0, 0x40, 33, 0, 32, 1, 32, 1, 64, 0x21, 5}, 0,
         {{19, 0}, {2, 5}}, true},
        {"an unknown identifier ends the message", {0x71, 0x11, 0, 0x21, 5, 0x7E, 0x30, 9}, 0, {{2, 5}, {5, 0}}, true},
        {"a record that does not fit", {0x71, 0x11, 0, 0x21, 5, 0x40, 32, 1}, 0, {{2, 5}, {22, 0}}, true},
        {"reset", {0x71, 0x11, 0, 0x21, 5, 0x00, 0x30, 9}, 0, {{2, 0}, {5, 9}}, true},
        {"a channel past 15", {0x71, 0x11, 16, 0x21, 5}, 0, {{2, 0}}, false},
        {"another maker", {0x01, 0x11, 0, 0x21, 5}, 0, {{2, 0}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QtoVoiceRun run;
        // The note at tick 5 gives the setup scan an event to stop at, so the parameters are read
        // and the melody itself is not played.
        ASSERT_TRUE(run.LoadVoices(Qto({Cat({Exclusive(0, row.message), Note(5, 9, 3)})})));
        run.Run(Qto_SetupScan);
        const DlsVoiceBlock& block = run.dls.saved[row.channel];
        EXPECT_EQ(BlockValid(block), row.valid);
        for (const auto& [field, value] : row.fields)
            EXPECT_EQ(Dls_Field(block, field), value) << "field " << field;
    }
    // Version 5 takes the messages from maker 0x01 only.
    for (const uint8_t maker : {0x01, 0x71}) {
        SCOPED_TRACE(::testing::Message() << "version 5, maker " << int(maker));
        QtoVoiceRun run;
        ASSERT_TRUE(run.LoadVoices(QtoFile({Cat({Exclusive(0, {maker, 0x11, 0, 0x21, 5}), Note(5, 9, 3)})}, '5')));
        ASSERT_EQ(run.melody.majorVersion, 5);
        run.Run(Qto_SetupScan);
        // The value 5 arrives from maker 0x01 and the field stays 0 for 0x71, the reverse of what
        // the rows above show for the earlier version.
        EXPECT_EQ(Dls_Field(run.dls.saved[0], 2), maker == 0x01 ? 5u : 0u);
    }
}

// Waves are defined only by the setup scan; their pieces come whole
// samples at a time; a program record gives a channel a defined wave.
TEST(QtoSequencerTest, WaveMessagesDefineWavesThatAProgramSelects)
{
    // Wave 3: 10 samples of 16 bits, loop 2 to 8, loop mode 0.
    const Bytes define = {0x71, 0x10, 3, 0x01, 12, 0, 0, 10, 0, 0, 2, 0, 0, 8, 16, 0, 1};
    // A piece of 7 bytes for a wave of 16-bit samples. Its length is no multiple of 2, so it is
    // refused whole, and the 8 bytes after it are the first to count.
    Bytes odd = {0x71, 0x10, 3, 0x80, 0, 7};
    odd.resize(odd.size() + 7, 1);
    Bytes whole = {0x71, 0x10, 3, 0x80, 0, 8};
    whole.resize(whole.size() + 8, 2);
    // These 12 bytes would complete the 20 (8 + 12). They lie after an event with a delay of 5, so
    // the setup scan has stopped before it comes to them.
    Bytes rest = {0x71, 0x10, 3, 0x81, 0, 12};
    rest.resize(rest.size() + 12, 3);
    // The same definition for wave 4, placed at tick 5. Finding no wave 4 afterwards shows that
    // the fill does not define waves.
    Bytes late = define;
    late[2] = 4;
    const Bytes program = {0x71, 0x11, 5, 0x10, 1, 3, 0, 0, 0, 0};
    QtoVoiceRun run;
    ASSERT_TRUE(run.LoadVoices(Qto({Cat({Exclusive(0, define), Exclusive(0, odd), Exclusive(0, whole),
                                         Exclusive(0, program), Exclusive(5, late), Exclusive(0, rest),
                                         Note(5, 9, 3), Control(0, 0xDF, 0)})})));
    // The setup scan has to run before the fill, as it is the step that reads the wave messages at
    // tick 0.
    run.Run(Qto_SetupScan);
    int32_t status = -1;
    run.Run(Qto_Fill, &status);
    EXPECT_EQ(status, kQtoEnded);
    const DlsWave* wave = Dls_FindWave(run.dls, 3);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->bytes, 20u);
    EXPECT_EQ(wave->loopStart, 2u);
    EXPECT_EQ(wave->loopEnd, 8u);
    EXPECT_EQ(wave->received, 8u) << "a piece of half a sample is refused, one after the setup scan unread";
    EXPECT_EQ(Dls_FindWave(run.dls, 4), nullptr) << "a definition after tick 0";
    const DlsVoiceBlock& block = run.dls.saved[5];
    EXPECT_TRUE(Dls_UsesMelodyWave(run.dls, 5));
    for (const auto& [field, value] : std::vector<std::pair<int, uint32_t>>{{6, 1}, {4, 0}, {7, 2}, {9, 9}})
        EXPECT_EQ(Dls_Field(block, field), value) << "field " << field;
}

// An extra voice out of range takes nothing and passes only its time on.
TEST(MidiStateTest, ExtraVoicesTakeTheirChannelWithinRange)
{
    MidiEncoder e;
    MidiEnc_Init(e);
    MidiState s;
    MidiState_Init(s, kMidiTypeMelody, &e);
    // Voices 0 to 3 and channels 0 to 15 are accepted, and the call returns the voice it set, or
    // -1. Each limit is tried from both sides, with the other argument kept good so that the cause
    // of a refusal is plain.
    struct Row {
        int32_t voice;
        uint8_t channel;
        int32_t result;
    } rows[] = {{0, 0, 0}, {3, 15, 3}, {-1, 0, -1}, {4, 0, -1}, {1, 16, -1}};
    for (const Row& r : rows) {
        MidiExtraVoice v{};
        v.on = true;
        v.channel = r.channel;
        v.level = 40;
        EXPECT_EQ(MidiState_ExtraVoice(s, 2, r.voice, v), r.result) << r.voice << " " << int(r.channel);
    }
    // Five calls of 2 ticks at 10000 microseconds. The refused ones count as well, so the events
    // after a bad one keep their place in time.
    EXPECT_EQ(s.elapsedUs, 5u * 2 * 10000) << "every one passed its time on";
    EXPECT_TRUE(s.extraVoices[0].on && s.extraVoices[3].on);
    EXPECT_EQ(s.extraVoices[3].channel, 15);
    EXPECT_FALSE(s.extraVoices[1].on || s.extraVoices[2].on);
    MidiExtraVoice off{};
    // A voice is given up by passing a record whose on flag is clear. The call still answers with
    // the voice number, not with -1.
    EXPECT_EQ(MidiState_ExtraVoice(s, 0, 3, off), 3);
    EXPECT_FALSE(s.extraVoices[3].on);
}

// Three voices beside the melody's handler: what the effect voice messages
// send to them, in voice ticks of 2 ms (a melody tick is 10 ms at the
// default tempo).
struct QtoEffectRun : QtoVoiceRun {
    // One encoder for each place the context offers. The sequencer writes the first two as effect
    // voices, and the third is there to show that it stays silent.
    MidiEncoder voices[3];
    // The voices are handed over after the melody has been loaded, and in order, because the order
    // of the calls decides which of them is voice 0 and which voice 1.
    bool LoadEffects(const Bytes& data)
    {
        if (!LoadVoices(data))
            return false;
        for (MidiEncoder& voice : voices) {
            MidiEnc_Init(voice);
            Qto_SetVoice(context, &voice);
        }
        return true;
    }
    // Empties the voice's ring, so the commands can be read once. A test that needs them twice has
    // to keep the returned list.
    std::vector<StreamCommand> Voice(int v) { return ParseStream(DrainRing(voices[v].ring), 0); }
    // The ticks at which voice `v` started and stopped its notes.
    void NoteTicks(int v, std::vector<uint32_t>& ons, std::vector<uint32_t>& offs)
    {
        // Adds to both lists without clearing them, so the caller passes empty ones. Ticks count
        // from the last time the ring was drained, across rewinds in between.
        for (const StreamCommand& c : Voice(v)) {
            if ((c.code & 0xF0) == 0x90)
                ons.push_back(c.tick);
            if ((c.code & 0xF0) == 0x80)
                offs.push_back(c.tick);
        }
    }
};

// Returns the first command with that code, or null. The pointer leads into the caller's vector,
// which must therefore be kept in a variable for as long as the pointer is used.
const StreamCommand* FindCode(const std::vector<StreamCommand>& commands, uint8_t code)
{
    for (const StreamCommand& c : commands)
        if (c.code == code)
            return &c;
    return nullptr;
}

Bytes EffectMasks(std::initializer_list<std::pair<int, uint8_t>> channels)
{
    // The message is two bytes of maker and identifier and one byte for each of the 16 channels,
    // 18 in all. Bit 0 of a channel's byte belongs to voice 0 and bit 1 to voice 1. Channels not
    // named get 0, which silences them for both.
    Bytes m = {0x71, 0xB2};
    m.resize(18, 0);
    for (const auto& [channel, bits] : channels)
        m[2 + channel] = bits;
    return m;
}

TEST(QtoSequencerTest, EffectVoicesStartAndStopOnTheFirstTwoVoicesInTime)
{
    // Voice 0: bank 0 mode 0 program 4, key 5 + 47; voice 1: bank 2 mode 1
    // program 3, key 20 + 11. Voice 0's mask is channels 0 and 1, voice 1's
    // channel 0.
    QtoEffectRun run;
    // The key byte holds a key of six bits under two octave bits. 0x40 | 5 is 5 + 47 = 52 and 0x80
    // | 20 is 20 + 11 = 31. With both bits clear 35 is added, as in the tests further down.
    ASSERT_TRUE(run.LoadEffects(Qto({Cat({Exclusive(0, EffectMasks({{0, 3}, {1, 1}})),
                                          Exclusive(0, {0x71, 0xB0, 1, 0, 0, 4, 0x40 | 5}), Note(0, 9, 3),
                                          Exclusive(10, {0x71, 0xB1, 1, 1, 2, 3, 0x80 | 20}),
                                          Exclusive(10, {0x71, 0xB0, 0, 0, 0, 0, 0}), Note(10, 9, 3),
                                          Control(0, 0xDF, 0)})})));
    int32_t status = -1;
    const auto melody = NoteOns(run.Run(Qto_Fill, &status));
    EXPECT_EQ(status, kQtoEnded);
    EXPECT_EQ(melody.size(), 2u) << "the melody's own notes stay in its stream";
    EXPECT_EQ(run.context.flags & (kQtoEffectVoice0Used | kQtoEffectVoice1Used),
              kQtoEffectVoice0Used | kQtoEffectVoice1Used);

    const auto voice0 = run.Voice(0);
    const StreamCommand* tick = FindCode(voice0, 0xB0);
    ASSERT_NE(tick, nullptr);
    // The three bytes are 0x0007D0, or 2000 microseconds. A melody tick of 10 ms is thus worth
    // five voice ticks.
    EXPECT_EQ(tick->args, (Bytes{0x00, 0x07, 0xD0})) << "a tick of 2 ms";
    const StreamCommand* bank = FindCode(voice0, 0x10);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->args[0], 125);
    const StreamCommand* program = FindCode(voice0, 0x20);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->args[0], 4);
    EXPECT_EQ(NoteOns(voice0), (std::vector<std::pair<uint32_t, int>>{{0, 52}}));
    const StreamCommand* off = FindCode(voice0, 0x80);
    ASSERT_NE(off, nullptr);
    // The stop lies 20 melody ticks in, 200 ms or 100 voice ticks, and names the key started
    // earlier, although the stop message itself carries a key byte of 0.
    EXPECT_EQ(off->tick, 100u);
    EXPECT_EQ(off->args[0], 52);

    const auto voice1 = run.Voice(1);
    ASSERT_NE(FindCode(voice1, 0x10), nullptr);
    EXPECT_EQ(FindCode(voice1, 0x10)->args[0], 120) << "bank 2 in mode 1";
    EXPECT_EQ(FindCode(voice1, 0x20)->args[0], 3);
    EXPECT_EQ(NoteOns(voice1), (std::vector<std::pair<uint32_t, int>>{{50, 31}}));
    EXPECT_EQ(FindCode(voice1, 0x80), nullptr) << "still sounding";
    EXPECT_TRUE(run.Voice(2).empty()) << "the third voice is no effect voice";

    for (int ch = 0; ch < 16; ++ch) {
        // The masks end up in the enable words of the voices' own encoders: channels 0 and 1 for
        // voice 0, and channel 0 alone for voice 1.
        EXPECT_EQ(run.voices[0].enable[ch], ch < 2 ? 1u : 0u) << ch;
        EXPECT_EQ(run.voices[1].enable[ch], ch < 1 ? 1u : 0u) << ch;
    }
    MidiEncoder fourth;
    EXPECT_EQ(Qto_SetVoice(run.context, &fourth), 0) << "three places";
}

// After a rewind the voices wait what they waited: the second pass starts
// voice 0 a melody's length (200 ms, 100 voice ticks) after the first.
TEST(QtoSequencerTest, EffectVoicesKeepTheirTimeAcrossARewind)
{
    QtoEffectRun run;
    ASSERT_TRUE(run.LoadEffects(Qto({Cat({Exclusive(0, {0x71, 0xB0, 1, 0, 0, 4, 5}),
                                          Exclusive(10, {0x71, 0xB0, 0, 0, 0, 0, 0}), Note(10, 9, 3),
                                          Control(0, 0xDF, 0)})})));
    run.Run(Qto_Fill);
    Qto_Rewind(run.context);
    run.Run(Qto_Fill);
    std::vector<uint32_t> ons, offs;
    // Both passes are read together at the end. Since the ring was not drained at the rewind, the
    // ticks run on and the second pass shows up 100 later, with its stop at 150.
    run.NoteTicks(0, ons, offs);
    EXPECT_EQ(ons, (std::vector<uint32_t>{0, 100}));
    EXPECT_EQ(offs, (std::vector<uint32_t>{50, 150}));
}

// Positioning without sending (a start past the beginning): the voices
// wait from where it stopped, as the melody does.
TEST(QtoSequencerTest, EffectVoicesStartFromWhereAPositioningStopped)
{
    QtoEffectRun run;
    ASSERT_TRUE(run.LoadEffects(Qto({Cat({Exclusive(0, {0x71, 0xB0, 1, 0, 0, 4, 5}),
                                          Exclusive(10, {0x71, 0xB0, 0, 0, 0, 0, 0}),
                                          Exclusive(10, {0x71, 0xB0, 1, 0, 0, 4, 6}), Note(10, 9, 3),
                                          Control(0, 0xDF, 0)})})));
    run.state.forwarding = false;
    // The target is tick 15. By then voice 0 has been started at tick 0 and stopped at 10, both
    // unsent, and the next start is still ahead at tick 20.
    run.state.targetUs = 150000;
    EXPECT_EQ(Qto_PlayTo(run.context), kQtoDone);
    run.state.forwarding = true;
    run.state.targetUs = 0;
    run.Run(Qto_Fill);
    const auto voice = run.Voice(0);
    // From 150 ms to the start at 200 ms are 25 voice ticks. Key 41 is 6 + 35, the second start's
    // key, so the first one was not made up for.
    EXPECT_EQ(NoteOns(voice), (std::vector<std::pair<uint32_t, int>>{{25, 41}})) << "50 ms after the stop point";
    EXPECT_EQ(FindCode(voice, 0x80), nullptr) << "nothing sounded while positioning";
}

// Cue mode 1: the cue scan passes over the whole melody without sending;
// with or without a start cue the voices then keep the melody's time
// from where it starts (voice 0 from 100 ms to 200 ms, 2 ms a voice tick).
TEST(QtoSequencerTest, EffectVoicesKeepTheMelodysTimeAfterTheCueScan)
{
    for (const bool cued : {false, true}) {
        SCOPED_TRACE(cued ? "a start cue at tick 0" : "no start cue");
        Bytes track = cued ? Control(0, 0xD0, 0) : Bytes{};
        track = Cat({track, Exclusive(10, {0x71, 0xB0, 1, 0, 0, 4, 5}), Exclusive(10, {0x71, 0xB0, 0, 0, 0, 0, 0}),
                     Note(10, 9, 3), Control(0, 0xDF, 0)});
        QtoEffectRun run;
        ASSERT_TRUE(run.LoadEffects(Qto({track})));
        // Set directly on the context, as the effect loader has no cue parameter and has prepared
        // the melody with mode 0.
        run.context.cueMode = 1;
        int32_t status = -1;
        run.Run(Qto_CueScan, &status);
        ASSERT_EQ(status, kQtoDone);
        run.Run(Qto_Fill);
        std::vector<uint32_t> ons, offs;
        run.NoteTicks(0, ons, offs);
        EXPECT_EQ(ons, (std::vector<uint32_t>{50}));
        EXPECT_EQ(offs, (std::vector<uint32_t>{100}));
    }
}

// Each row: one effect voice message in a melody; whether it marks the
// melody and whether voice 0 or 1 starts.
TEST(QtoSequencerTest, EffectVoiceMessagesAreTakenByTheirRules)
{
    enum class Step { Fill, SetupScan };
    struct Row {
        const char* name;
        char major;
        int track;
        Step step;
        Bytes message;
        // Whether the melody is noted as using the effect voice. This can be true without a note,
        // as for a stop or in the setup scan, which recognises the message but leaves the voice
        // alone.
        bool marked;
        // Whether a note on reached the voice. The refused rows each break a single rule, such as
        // a mode above 7 or a bank of 64, while the first row holds the largest values still
        // accepted: mode 7, bank 63 and program 63.
        bool started;
    } rows[] = {
        {"a start", '3', 0, Step::Fill, {0x71, 0xB0, 1, 7, 63, 63, 5}, true, true},
        {"voice 1", '4', 0, Step::Fill, {0x71, 0xB1, 1, 0, 0, 0, 5}, true, true},
        {"six bytes", '3', 0, Step::Fill, {0x71, 0xB0, 1, 0, 0, 0}, false, false},
        {"mode above 7", '3', 0, Step::Fill, {0x71, 0xB0, 1, 8, 0, 0, 5}, false, false},
        {"bank 64", '3', 0, Step::Fill, {0x71, 0xB0, 1, 0, 64, 0, 5}, false, false},
        {"program 64", '3', 0, Step::Fill, {0x71, 0xB0, 1, 0, 0, 64, 5}, false, false},
        {"track 1", '3', 1, Step::Fill, {0x71, 0xB0, 1, 0, 0, 0, 5}, false, false},
        {"the setup scan marks only", '3', 0, Step::SetupScan, {0x71, 0xB0, 1, 0, 0, 0, 5}, true, false},
        {"byte 2 other than 1 stops", '3', 0, Step::Fill, {0x71, 0xB0, 2, 0, 0, 0, 5}, true, false},
        {"version 5 from maker 0x01", '5', 0, Step::Fill, {0x01, 0xB1, 1, 0, 0, 0, 5}, true, true},
        {"version 5 from maker 0x71", '5', 0, Step::Fill, {0x71, 0xB0, 1, 0, 0, 0, 5}, false, false},
        {"version 1", '1', 0, Step::Fill, {0x71, 0xB0, 1, 0, 0, 0, 5}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes track = Cat({Exclusive(0, row.message), Note(5, 9, 3), Control(0, 0xDF, 0)});
        const Bytes other = Cat({Note(5, 9, 3), Control(0, 0xDF, 0)});
        QtoEffectRun run;
        // For the row on track 1 a harmless track is put in front, so the same message is read
        // from the second track and must be passed over.
        ASSERT_TRUE(run.LoadEffects(QtoFile(row.track == 0 ? std::vector<Bytes>{track} : std::vector<Bytes>{other, track},
                                            row.major)));
        run.Run(row.step == Step::Fill ? Qto_Fill : Qto_SetupScan);
        const int v = row.message[1] == 0xB1 ? 1 : 0;
        const uint8_t mark = v == 0 ? kQtoEffectVoice0Used : kQtoEffectVoice1Used;
        EXPECT_EQ((run.context.flags & mark) != 0, row.marked);
        EXPECT_EQ(NoteOns(run.Voice(v)).size(), row.started ? 1u : 0u);
    }
    // A mask message of 17 bytes or in the setup scan leaves the masks.
    for (const Step step : {Step::Fill, Step::SetupScan}) {
        // One byte less than the 18 a mask message needs. All its masks are 0, so if it were
        // accepted channel 0 would be silenced, and the 1 found below proves that it was not.
        Bytes shortMasks = EffectMasks({});
        shortMasks.pop_back();
        QtoEffectRun run;
        ASSERT_TRUE(run.LoadEffects(Qto({Cat({Exclusive(0, step == Step::Fill ? shortMasks : EffectMasks({})),
                                              Note(5, 9, 3), Control(0, 0xDF, 0)})})));
        run.Run(step == Step::Fill ? Qto_Fill : Qto_SetupScan);
        EXPECT_EQ(run.voices[0].enable[0], 1u);
    }
}

bool Recorded(const QtoEffectRun& run, uint8_t message, uint8_t index)
{
    // Effect records are looked up by the message identifier in the high byte and the index in the
    // low one: message 0x11 for channel 3 is 0x1103.
    return Dls_FindEffect(run.dls, uint16_t(message << 8 | index)) != nullptr;
}

// Each row: voice parameter messages of track 0 at tick 0, run by one
// step; what reaches the DLS handler, and whether the message is recorded
// with its effect state.
TEST(QtoSequencerTest, VoiceParameterMessagesActInTheirModesAndAreRecorded)
{
    enum class Step { Fill, SetupScan, CueScan };
    // The new key is 30 + 35 = 65. The row past key 127 uses 93, which makes 128 and is refused.
    const Bytes replace = {0x71, 0x12, 3, 0x00, 0x80 | 60, 0, 0, 30};  // key 60 plays 65
    const Bytes prohibit = {0x71, 0x12, 3, 0x10, 0x80 | 61};
    const Bytes allow = {0x71, 0x12, 3, 0x10, 61};
    const Bytes setting = {0x71, 0x11, 3, 0x21, 5};
    const Bytes wave = {0x71, 0x10, 3, 0x01, 12, 0, 0, 10, 0, 0, 2, 0, 0, 8, 16, 0, 1};
    auto replaced = [](const DlsHandler& h) { return h.replaceNote[3][60] == 65; };
    // Prohibited keys are kept as one bit each for every channel. Key 61 is bit 5 of byte 7.
    auto prohibited = [](const DlsHandler& h) { return (h.prohibitKey[3][61 / 8] >> (61 % 8) & 1) != 0; };
    auto setted = [](const DlsHandler& h) { return Dls_Field(h.saved[3], 2) == 5; };
    auto defined = [](const DlsHandler& h) { return Dls_FindWave(const_cast<DlsHandler&>(h), 3) != nullptr; };
    struct Row {
        const char* name;
        Step step;
        std::vector<Bytes> messages;
        // A plain function pointer, which the lambdas above convert to because they capture
        // nothing. Each one tells whether the message's effect is visible in the handler.
        bool (*effect)(const DlsHandler&);
        bool applied;
    } rows[] = {
        {"replace note in playback", Step::Fill, {replace}, replaced, true},
        {"replace note in the setup scan", Step::SetupScan, {replace}, replaced, false},
        {"replace note of channel 16", Step::Fill, {{0x71, 0x12, 16, 0x00, 0x80 | 60, 0, 0, 30}}, replaced, false},
        {"replace note past key 127", Step::Fill, {{0x71, 0x12, 3, 0x00, 0x80 | 60, 0, 0, 93}}, replaced, false},
        {"prohibit key", Step::Fill, {prohibit}, prohibited, true},
        {"a key allowed again", Step::Fill, {prohibit, allow}, prohibited, false},
        {"a setting in playback", Step::Fill, {setting}, setted, true},
        {"a setting in the cue scan", Step::CueScan, {setting}, setted, false},
        {"a setting of channel 16", Step::Fill, {{0x71, 0x11, 16, 0x21, 5}}, setted, false},
        {"a wave in the setup scan", Step::SetupScan, {wave}, defined, true},
        {"a wave in playback", Step::Fill, {wave}, defined, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes track;
        for (const Bytes& m : row.messages)
            track = Cat({track, Exclusive(0, m)});
        track = Cat({track, Note(5, 9, 3), Control(0, 0xDF, 0)});
        QtoEffectRun run;
        ASSERT_TRUE(run.LoadEffects(Qto({track})));
        // The cue scan needs cue mode 1, so the context is prepared again with it. The loader used
        // mode 0.
        if (row.step == Step::CueScan)
            Qto_Prepare(run.context, 1);
        run.Run(row.step == Step::Fill ? Qto_Fill : row.step == Step::SetupScan ? Qto_SetupScan : Qto_CueScan);
        EXPECT_EQ(row.effect(run.dls), row.applied);
        const Bytes& last = row.messages.back();
        // With a single message, recorded and applied go together. The row with two messages ends
        // with the key allowed again, so its effect is gone, yet the last message was accepted and
        // is on record. The cue scan records nothing.
        EXPECT_EQ(Recorded(run, last[1], last[2]), row.step != Step::CueScan && row.applied == (row.messages.size() == 1))
            << "recorded";
    }
    // What the device is sent: the replacement, the prohibition and its end.
    QtoEffectRun run;
    ASSERT_TRUE(run.LoadEffects(Qto({Cat({Exclusive(0, replace), Exclusive(0, prohibit), Exclusive(0, allow),
                                          Control(0, 0xDF, 0)})})));
    // Taken as raw bytes, since the three device records are searched for as byte sequences
    // wherever they stand. A prohibition and its end differ in the top bit of the key byte alone,
    // 0x80 | 61 against 61.
    const Bytes sent = RunToEnd(run.encoder, [&] { return Qto_Fill(run.context); });
    for (const Bytes& record : {Bytes{0xA3, 3, 60, 65}, Bytes{0xA4, 3, 0x80 | 61}, Bytes{0xA4, 3, 61}})
        EXPECT_NE(std::search(sent.begin(), sent.end(), record.begin(), record.end()), sent.end())
            << int(record[0]) << " " << int(record.back());
}

// The effect state keeps one record a message and index, the last; a
// rewind and a reset event (0xBF) clear it.
TEST(QtoSequencerTest, TheEffectStateIsResetByRewindAndTheResetEvent)
{
    const Bytes first = {0x71, 0x11, 3, 0x21, 5};
    const Bytes second = {0x71, 0x11, 3, 0x21, 6};
    QtoEffectRun run;
    ASSERT_TRUE(run.LoadEffects(Qto({Cat({Exclusive(0, first), Exclusive(0, second), Exclusive(0, {0x71, 0x11, 4, 0x21, 7}),
                                          Note(5, 9, 3), Control(0, 0xDF, 0)})})));
    run.Run(Qto_Fill);
    const DlsEffectRecord* record = Dls_FindEffect(run.dls, 0x1103);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->length, second.size());
    // Both messages have the same length, so only the contents show that the second replaced the
    // first under the shared index 0x1103.
    EXPECT_EQ(Bytes(record->message, record->message + record->length), second);
    EXPECT_NE(Dls_FindEffect(run.dls, 0x1104), nullptr);
    Qto_Rewind(run.context);
    EXPECT_EQ(Dls_FindEffect(run.dls, 0x1103), nullptr);
    EXPECT_EQ(Dls_FindEffect(run.dls, 0x1104), nullptr);

    // The reset event acts in track 0 only.
    for (const int track : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "reset in track " << track);
        const Bytes reset = Cat({Control(5, 0xBF, 0), Control(0, 0xDF, 0)});
        const Bytes settings = Cat({Exclusive(0, first), Note(10, 9, 3), Control(0, 0xDF, 0)});
        QtoEffectRun again;
        // In the second round the settings stand in track 0 and the reset in track 1, at the same
        // tick 5. The record must then survive, where in the first round it is cleared.
        ASSERT_TRUE(again.LoadEffects(Qto(track == 0 ? std::vector<Bytes>{Cat({Exclusive(0, first), reset})}
                                                     : std::vector<Bytes>{settings, reset})));
        again.Run(Qto_Fill);
        EXPECT_EQ(Dls_FindEffect(again.dls, 0x1103) != nullptr, track == 1);
    }
}

// Settings may be made before there is a handler to take them. They are queued and passed on in
// order when one is attached. Range errors in channel, field or value are refused at once and take
// no place in the queue.
TEST(MidiStateTest, InstrumentSettingsWaitForTheHandlerAndGoInOrder)
{
    MidiEncoder encoder;
    MidiEnc_Init(encoder);
    DlsHandler dls;
    Dls_Open(dls, &encoder, 0);
    MidiInstrumentBlock block;
    MidiInstr_Init(block, 1);
    EXPECT_EQ(MidiInstr_Set(block, 0, 24, 32), 0) << "past the field's five bits";
    EXPECT_EQ(MidiInstr_Set(block, 16, 2, 1), 0);
    EXPECT_EQ(MidiInstr_Set(block, 0, kDlsFields, 1), 0);
    // Fifteen settings of one field and the apply after them fill the queue's 16 places, so an
    // apply takes a place just like a setting. The three refused calls above would otherwise have
    // used up room.
    for (uint32_t v = 0; v < 15; ++v)
        ASSERT_EQ(MidiInstr_Set(block, 1, 2, v), 1);
    ASSERT_EQ(MidiInstr_Apply(block, 1), 1);
    EXPECT_EQ(MidiInstr_Set(block, 1, 5, 3), 0) << "the queue holds 16";
    EXPECT_FALSE(BlockValid(dls.saved[1]));
    MidiInstr_SetHandler(block, &dls);
    // The last of the values 0 to 14. Had the queue been played in another order, or the apply
    // been run before the settings, the committed block would hold something else.
    EXPECT_EQ(Dls_Field(dls.saved[1], 2), 14u);
    EXPECT_TRUE(BlockValid(dls.saved[1]));
    EXPECT_EQ(block.queued, 0);
    MidiInstr_ResetChannel(block, 16);
    EXPECT_EQ(block.handler, &dls) << "no channel 16 to reset";
    // Forwarded at once: the channel's block changes without a commit.
    ASSERT_EQ(MidiInstr_Set(block, 1, 5, 3), 1);
    EXPECT_EQ(Dls_Field(dls.saved[1], 5), 3u);
    // Throws away what the first half sent, so that the byte count at the end covers the mode 0
    // commit alone.
    DrainRing(encoder.ring);

    // Mode 0 keeps a change for the whole set; 28 is another name of 2.
    MidiInstr_Init(block, 0);
    MidiInstr_SetHandler(block, &dls);
    ASSERT_EQ(MidiInstr_Set(block, 2, 28, 9), 1);
    // The setting was accepted but the channel's saved block still has its old value. It changes
    // with the apply, so the device does not hear a half-made set of parameters.
    EXPECT_EQ(Dls_Field(dls.saved[2], 2), 0u);
    ASSERT_EQ(MidiInstr_Apply(block, 2), 1);
    EXPECT_EQ(Dls_Field(dls.saved[2], 2), 9u);
    EXPECT_FALSE(Dls_UsesMelodyWave(dls, 2)) << "DLSROM_SELECT 0";
    const Bytes sent = DrainRing(encoder.ring);
    // The whole change goes out as one command of 27 bytes, with a single delta, command byte and
    // channel number ahead of 24 bytes of block.
    ASSERT_EQ(sent.size(), 3u + 24u) << "delta, 0xA1, channel and the short block";
    EXPECT_EQ(sent[1], 0xA1);
    EXPECT_EQ(sent[2], 2);
}

// The melody has a program and an end, both at tick 0. It reports its own kind of end, as the file
// sequencer does for content without length, so that repeating it does not become an endless loop
// without time.
TEST(QtoSequencerTest, ZeroLengthMelodyEndsOnce)
{
    QtoRun run;
    ASSERT_TRUE(run.Load(Qto({Cat({Control(0, 0xE0, 3), Control(0, 0xDF, 0)})})));
    int32_t status = -1;
    run.Run(Qto_Fill, &status);
    EXPECT_EQ(status, kQtoEndedOnce);
}

}  // namespace
