// Qto melody data: acceptance of the container, the information chunks,
// sample data and tracks, and the decoding of track events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/tonelib5zq/qto_format.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Multi-byte numbers in the container are big-endian, so the high byte goes first. The casts keep
// only bits 0 to 15 of `v`; Put32 relies on that when it passes the whole value for its low half.
void Put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v >> 16);
    Put16(b, v);
}

// An information chunk is a four-character id, a 16-bit length and the data. The length covers the
// data alone: "vers" with "0300" stores 4 and takes 10 bytes.
Bytes Info(const std::string& id, const Bytes& data)
{
    Bytes b(id.begin(), id.end());
    Put16(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Sample and track chunks differ from information chunks only in their length field, which is 32
// bits wide here. Mixing up the two helpers would shift everything after the length by two bytes.
Bytes Chunk(const std::string& id, const Bytes& data)
{
    Bytes b(id.begin(), id.end());
    Put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A melody: class bytes 0, 0, the track count, the information chunks and
// the sample and track chunks.
Bytes Melody(uint8_t tracks, const std::vector<Bytes>& info, const std::vector<Bytes>& region)
{
    // The class bytes and the track count belong to the information block, so the 16-bit length
    // below counts them too. With a single "0300" version chunk it is 3 + 10 = 13.
    Bytes infoBytes = {0, 0, tracks};
    for (const Bytes& i : info)
        infoBytes.insert(infoBytes.end(), i.begin(), i.end());
    Bytes body;
    Put16(body, uint32_t(infoBytes.size()));
    body.insert(body.end(), infoBytes.begin(), infoBytes.end());
    for (const Bytes& r : region)
        body.insert(body.end(), r.begin(), r.end());
    Bytes out = Text("melo");
    // The outer length leaves out the eight bytes of magic and length. The 13-byte block above
    // with one 7-byte track gives 2 + 13 + 15 = 30, in a file of 38 bytes.
    Put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// An "adat" chunk with an "adpm" sub-chunk and `bytes` of sample data.
Bytes Adat(uint8_t khz, uint8_t bits, uint8_t layout, uint32_t bytes)
{
    // The sub-chunk has the information-chunk form: id, 16-bit length 3, then the three format
    // bytes, 9 bytes in all.
    Bytes sub = Text("adpm");
    Put16(sub, 3);
    sub.insert(sub.end(), {khz, bits, layout});
    Bytes d;
    // The header length counts the two bytes that follow it and the sub-chunk, 2 + 9 = 11, but not
    // itself. Sample data therefore starts at offset 13 of the chunk's data.
    Put16(d, uint32_t(2 + sub.size()));
    d.insert(d.end(), {0x81, 0x00});
    d.insert(d.end(), sub.begin(), sub.end());
    d.insert(d.end(), bytes, 0x55);
    return Chunk("adat", d);
}

// Two events, each led by its delta byte: note 5 of part 0 with gate 0x10, then 0xFF 0xDF 0x00,
// the end of the track.
const Bytes kTrack = {0x00, 0x05, 0x10, 0x00, 0xFF, 0xDF, 0x00};

// Both outputs are null, so this asks for the verdict alone: 1 for accepted, 0 for refused. The
// size is that of the vector, independent of the length written inside the data, which lets rows
// make the two disagree.
int32_t Accepts(const Bytes& data) { return Qto_Parse(data.data(), uint32_t(data.size()), nullptr, nullptr); }

TEST(QtoFormatTest, ContainerAcceptance)
{
    const Bytes vers3 = Info("vers", Text("0300"));
    const Bytes good = Melody(1, {vers3}, {Chunk("trac", kTrack)});
    // Most rows change one thing from a melody that parses, so a failure points at one rule.
    // Neighbouring rows mark the edges: a declared count of 2 accepts three tracks but not one,
    // and an "ainf" entry announcing 5 bytes with one present is refused while one announcing 1 is
    // accepted.
    struct Row {
        const char* name;
        Bytes data;
        int32_t accepted;
    } rows[] = {
        {"plain", good, 1},
        {"a byte more", [&] { Bytes b = good; b.push_back(0); return b; }(), 0},
        {"a byte less", Bytes(good.begin(), good.end() - 1), 0},
        {"length 16", Bytes{'m', 'e', 'l', 'o', 0, 0, 0, 16, 0, 3, 0, 0, 1, 't', 'r', 'a', 'c', 0, 0, 0, 0, 0, 0, 0}, 0},
        {"three bytes", Text("mel"), 0},
        {"other magic", [&] { Bytes b = good; b[0] = 'M'; return b; }(), 0},
        {"vers 06xx", Melody(1, {Info("vers", Text("06xx"))}, {Chunk("trac", kTrack)}), 0},
        {"vers 0510", Melody(1, {Info("vers", Text("0510"))}, {Chunk("trac", kTrack)}), 1},
        {"vers 050x", Melody(1, {Info("vers", Text("050x"))}, {Chunk("trac", kTrack)}), 0},
        {"vers of 3", Melody(1, {Info("vers", Text("030"))}, {Chunk("trac", kTrack)}), 0},
        {"note of 3", Melody(1, {Info("note", {0, 0, 1})}, {Chunk("trac", kTrack)}), 0},
        {"date of 7", Melody(1, {Info("date", Text("2026123"))}, {Chunk("trac", kTrack)}), 0},
        {"sorc of 2", Melody(1, {Info("sorc", {1, 2})}, {Chunk("trac", kTrack)}), 0},
        {"unknown chunk", Melody(1, {Info("zzzz", {1, 2, 3})}, {Chunk("trac", kTrack)}), 1},
        {"T 0", Melody(0, {vers3}, {Chunk("trac", kTrack)}), 0},
        {"T 5", Melody(5, {vers3}, {Chunk("trac", kTrack)}), 0},
        {"T 2, one trac", Melody(2, {vers3}, {Chunk("trac", kTrack)}), 0},
        {"three trac, T 2", Melody(2, {vers3}, {Chunk("trac", kTrack), Chunk("trac", kTrack), Chunk("trac", kTrack)}), 1},
        {"five trac", Melody(4, {vers3}, std::vector<Bytes>(5, Chunk("trac", kTrack))), 0},
        {"empty trac only", Melody(1, {vers3}, {Chunk("trac", {})}), 0},
        {"other chunk among tracks", Melody(1, {vers3}, {Chunk("trac", kTrack), Chunk("junk", {1})}), 0},
        {"sample-only v4", Melody(0, {Info("vers", Text("0400")), Info("ainf", {0x41, 0})}, {Adat(8, 4, 1, 16)}), 1},
        {"sample-only without adat", Melody(0, {Info("vers", Text("0400")), Info("ainf", {0x41, 0})}, {}), 0},
        {"sample-only v3", Melody(0, {vers3, Info("ainf", {0x41, 0})}, {Adat(8, 4, 1, 16)}), 0},
        {"declared two, one there", Melody(1, {Info("vers", Text("0400")), Info("ainf", {0x02, 0})},
                                          {Adat(8, 4, 1, 16), Chunk("trac", kTrack)}), 0},
        {"adat shorter than its header", Melody(1, {Info("ainf", {0x01, 0})}, {Chunk("adat", {0, 9, 0x81}), Chunk("trac", kTrack)}), 0},
        {"ainf entry past its chunk", Melody(1, {Info("ainf", {0x00, 1, 7, 0, 5, 1})}, {Chunk("trac", kTrack)}), 0},
        {"ainf entry fits", Melody(1, {Info("ainf", {0x00, 1, 7, 0, 1, 1})}, {Chunk("trac", kTrack)}), 1},
        {"info chunk past the data", Bytes{'m', 'e', 'l', 'o', 0, 0, 0, 17, 0, 15, 0, 0, 1, 'v', 'e', 'r', 's', 0, 40, '0', '3', '0', '0', 0, 0}, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Accepts(row.data), row.accepted) << row.name;
}

TEST(QtoFormatTest, InformationChunksFirstWinsAndDefaults)
{
    QtoInfoBlock info{};
    QtoMelody melody{};
    // The second "vers" would give 2.5 if the last one won. "exst" and "note" hold 16-bit values,
    // both 2 here.
    const Bytes twice = Melody(1, {Info("vers", Text("0302")), Info("vers", Text("0205")), Info("titl", Text("Tune")),
                                   Info("exst", {0, 2}), Info("note", {0, 2})},
                               {Chunk("trac", kTrack)});
    ASSERT_EQ(Qto_Parse(twice.data(), uint32_t(twice.size()), &melody, &info), 1);
    EXPECT_EQ(melody.majorVersion, 3);
    EXPECT_EQ(melody.minorVersion, 2);
    EXPECT_EQ(info.majorVersion, 3);
    // The stored size is the "exst" value plus one, 2 + 1 = 3. That is why a melody without the
    // chunk gets 1 further down.
    EXPECT_EQ(melody.extensionA, 3u);
    EXPECT_EQ(melody.noteExtension, 2u);
    ASSERT_EQ(info.directory.items[kQtoTitl].length, 4);
    // The string is built with an explicit length because the chunk's text carries no terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.directory.items[kQtoTitl].data), 4), "Tune");
    EXPECT_EQ(info.directory.items[kQtoDate].data, nullptr);
    EXPECT_EQ(info.directory.trackCount, 1);

    // `melody` still holds 3.2 and an extension size of 3 from the first parse, so the defaults
    // checked here also show that a parse overwrites what an earlier one left.
    const Bytes plain = Melody(1, {}, {Chunk("trac", kTrack)});
    ASSERT_EQ(Qto_Parse(plain.data(), uint32_t(plain.size()), &melody, nullptr), 1);
    EXPECT_EQ(melody.majorVersion, 5);
    EXPECT_EQ(melody.minorVersion, 1);
    EXPECT_EQ(melody.extensionA, 1u);
    EXPECT_EQ(melody.tracks[0].length, kTrack.size());
}

TEST(QtoFormatTest, ThreeDAssignmentAndSampleSlots)
{
    QtoMelody melody{};
    const Bytes v5 = Info("vers", Text("0500"));
    // `thrd` is a count followed by pairs of channel and target. In the target, 0x20 selects the
    // sample map and the low bits name the source: (2, 0x21) puts sample channel 2 on source 1. In
    // the first row channel 1 comes twice, and the first pair wins. A source must lie below the
    // count, so source 2 with a count of 1 leaves the channel unset.
    struct Row {
        const char* name;
        Bytes thrd;
        int32_t raw, usable;
        uint8_t tone1, sample2;
    } rows[] = {
        {"applied", {3, 1, 0x02, 2, 0x21, 1, 0x01}, 3, 3, 2, 1},
        {"pair (16, 64) stops all", {3, 1, 0x02, 16, 64}, 3, 3, kQtoUnset, kQtoUnset},
        {"count 31", {31, 1, 0x02}, 0, 0, kQtoUnset, kQtoUnset},
        {"index past the count", {1, 1, 0x02}, 1, 1, kQtoUnset, kQtoUnset},
        {"count above 7", {12, 1, 0x06}, 12, 7, 6, kQtoUnset},
    };
    for (const Row& row : rows) {
        const Bytes data = Melody(1, {v5, Info("thrd", row.thrd)}, {Chunk("trac", kTrack)});
        ASSERT_EQ(Qto_Parse(data.data(), uint32_t(data.size()), &melody, nullptr), 1) << row.name;
        EXPECT_EQ(melody.rawThreeDCount, row.raw) << row.name;
        EXPECT_EQ(melody.threeDCount, row.usable) << row.name;
        // The row with the pair (16, 64) expects unset here although a valid pair for channel 1
        // precedes it: the bad pair discards the whole assignment, while both counts stay at 3.
        EXPECT_EQ(melody.toneMap3D[1], row.tone1) << row.name;
        EXPECT_EQ(melody.sampleMap3D[2], row.sample2) << row.name;
    }
    // Below version 4 the maps are cleared again; the raw count stays.
    const Bytes v3 = Melody(1, {Info("vers", Text("0300")), Info("thrd", {3, 1, 0x02})}, {Chunk("trac", kTrack)});
    ASSERT_EQ(Qto_Parse(v3.data(), uint32_t(v3.size()), &melody, nullptr), 1);
    EXPECT_EQ(melody.threeDCount, 0);
    EXPECT_EQ(melody.rawThreeDCount, 3);
    EXPECT_EQ(melody.toneMap3D[1], kQtoUnset);

    // In the first "ainf" byte 0x40 marks a melody of samples only and the low bits declare the
    // number of "adat" chunks, 0x42 meaning two. Both chunks carry the same leading bytes, so
    // their order alone decides which slot each one fills.
    const Bytes samples = Melody(0, {v5, Info("ainf", {0x42, 0})}, {Adat(16, 4, 1, 4000), Adat(32, 2, 2, 100)});
    ASSERT_EQ(Qto_Parse(samples.data(), uint32_t(samples.size()), &melody, nullptr), 1);
    EXPECT_TRUE(melody.sampleOnly);
    EXPECT_EQ(melody.trackCount, 0);
    ASSERT_TRUE(melody.samples[0].used);
    EXPECT_EQ(melody.samples[0].rateKhz, 16u);
    // 4000 bytes of 4-bit samples at 16 kHz are 8000 samples, or 500 ms. The expression agrees:
    // 4,000,000 >> 3 = 500,000 microseconds.
    EXPECT_EQ(melody.samples[0].durationUs, 4000u * 1000 >> 3);
    EXPECT_EQ(melody.contentDurationUs, 4000u * 1000 >> 3) << "slot 0 gives the sample-only duration";
    EXPECT_TRUE(melody.samples[1].stereo);
    // The halving comes before the multiplication and drops the odd byte: 1,048,575 >> 1 =
    // 524,287, giving 524,287,000 microseconds. Multiplying first would give 500 more.
    EXPECT_EQ(Qto_SampleDuration(0xFFFFF, 8, 2), (0xFFFFFu >> 1) * 1000);
}

// Decodes every event of a one-track melody.
std::vector<QtoEvent> Events(const Bytes& data)
{
    // A refused melody and a track without events both come back as an empty vector, so callers
    // check the size before they index.
    QtoMelody melody{};
    std::vector<QtoEvent> events;
    if (!Qto_Parse(data.data(), uint32_t(data.size()), &melody, nullptr))
        return events;
    QtoTrack track{};
    Qto_TrackInit(track, melody.tracks[0], 0);
    // One event object serves the whole loop and push_back copies it. None of the tracks decoded
    // this way holds an end event, so the loop stops when the bytes run out or an event doesn't
    // fit.
    QtoEvent event;
    while (Qto_NextEvent(track, melody, event))
        events.push_back(event);
    return events;
}

TEST(QtoFormatTest, SixteenBitDeltaFromVersion3)
{
    // From version 3 the byte after 0xFF 0xDC is the high half of that event's own delta: 0x01 <<
    // 8 | 0x10 = 0x110. Version 2 reads the same bytes as an ordinary control event with delta
    // 0x10.
    const Bytes track = {0x10, 0xFF, 0xDC, 0x01, 0x05, 0x10, 0x20};
    const std::vector<QtoEvent> v3 = Events(Melody(1, {Info("vers", Text("0300"))}, {Chunk("trac", track)}));
    ASSERT_EQ(v3.size(), 2u);
    EXPECT_EQ(v3[0].delta, 0x110u);
    EXPECT_EQ(v3[0].type, QtoEventType::Skipped);
    EXPECT_EQ(v3[1].type, QtoEventType::Note);
    const std::vector<QtoEvent> v2 = Events(Melody(1, {Info("vers", Text("0200"))}, {Chunk("trac", track)}));
    ASSERT_GE(v2.size(), 1u);
    EXPECT_EQ(v2[0].delta, 0x10u);
    EXPECT_EQ(v2[0].type, QtoEventType::Control);
    EXPECT_EQ(Qto_ControlOf(v2[0].x, v2[0].y, 2, 0), QtoControl::None) << "0xDC has no effect";
}

TEST(QtoFormatTest, NotesCarryTheirExtensionBytes)
{
    // "note" = 2: a velocity byte and one skipped byte after the gate.
    const Bytes track = {0x00, 0x47, 0x30, 0xF9, 0xAA, 0x02, 0x00, 0x00, 0x10, 0x00};
    const std::vector<QtoEvent> events =
        Events(Melody(1, {Info("vers", Text("0300")), Info("note", {0, 2})}, {Chunk("trac", track)}));
    ASSERT_EQ(events.size(), 2u);
    // The status byte 0x47 is 01 000111 in binary: the top two bits give part 1, the low six note
    // index 7.
    EXPECT_EQ(events[0].part, 1);
    EXPECT_EQ(events[0].channel, 1);
    EXPECT_EQ(events[0].noteIndex, 7);
    EXPECT_EQ(events[0].gate, 0x30);
    // The velocity byte 0xF9 is split as well: the upper six bits are the velocity, 62, and the
    // lower two the octave shift, 1.
    EXPECT_EQ(events[0].velocity, 0xF9 >> 2);
    EXPECT_EQ(events[0].octaveShift, 1);
    EXPECT_EQ(Qto_NoteKey(7, 1, false), 7 + 45 + 12);
    EXPECT_EQ(Qto_NoteVelocity(events[0].velocity), 2 * 62 + 1);
    EXPECT_EQ(events[1].delta, 2u) << "the skipped extension byte was not read as a delta";
    EXPECT_EQ(events[1].gate, 0);
    // The shift is a code, not a signed count. 0 leaves the key alone, 1 adds 12, 2 subtracts 24
    // and 3 subtracts 12. The base is 45, or 35 on a drum channel, hence 45 - 24 = 21 and 35 - 12
    // = 23.
    struct Key {
        uint8_t shift;
        bool drum;
        int32_t key;
    } keys[] = {{0, false, 45}, {0, true, 35}, {2, false, 21}, {3, true, 23}};
    for (const Key& k : keys)
        EXPECT_EQ(Qto_NoteKey(0, k.shift, k.drum), k.key);
    EXPECT_TRUE(Qto_NoteSounds(0, true)) << "gate 0 on a drum channel plays";
    EXPECT_FALSE(Qto_NoteSounds(0, false));
}

TEST(QtoFormatTest, ControlEventsAndTheirGates)
{
    // Whether a control byte counts depends on its value, the melody's major version and the
    // track. Master volume needs version 2 and a value up to 0x7F, the coarse bend needs version
    // 3, a bend range stops at 24, and the time base and tempo are heeded on track 0 but not on
    // track 1.
    struct Row {
        uint8_t x, y;
        int32_t version, track;
        QtoControl control;
    } rows[] = {
        {0xC7, 0x40, 5, 0, QtoControl::None},          {0xCF, 0x40, 5, 0, QtoControl::None},
        {0xC5, 0x40, 5, 0, QtoControl::TimeBaseTempo}, {0xC5, 0x40, 5, 1, QtoControl::None},
        {0xB0, 0x7F, 2, 0, QtoControl::MasterVolume},  {0xB0, 0x80, 2, 0, QtoControl::None},
        {0xB0, 0x10, 1, 0, QtoControl::None},          {0xBE, 0x01, 5, 0, QtoControl::None},
        {0xE4, 0x10, 2, 0, QtoControl::None},          {0xE4, 0x10, 3, 1, QtoControl::BendCoarse},
        {0xE7, 25, 3, 0, QtoControl::None},            {0xE7, 24, 3, 0, QtoControl::BendRange},
        {0xE0, 3, 1, 2, QtoControl::Program},          {0xDF, 0, 1, 3, QtoControl::EndOfTrack},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Qto_ControlOf(r.x, r.y, r.version, r.track), r.control) << std::hex << int(r.x) << " v" << r.version;
    EXPECT_EQ(Qto_TimeBase(0xC0), 6);
    EXPECT_EQ(Qto_TimeBase(0xCD), 480);
    EXPECT_EQ(Qto_TimeBase(0xCE), 960);
    // A tempo byte of 10 is raised to 20.
    EXPECT_EQ(Qto_Tempo(10), 20);
    // 8192 is the centre of MIDI's 14-bit pitch bend, so 32 for both parts means no bend.
    EXPECT_EQ(Qto_PitchBend(32, 32), 8192);
    EXPECT_EQ(Qto_PitchBend(0, 0), 0);
    EXPECT_EQ(Qto_ProgramNumber(0, 9), 5);
    EXPECT_EQ(Qto_ProgramNumber(3, 9), 73);
    EXPECT_EQ(Qto_BankSelect(52, 1, 3), 20);
    EXPECT_EQ(Qto_BankSelect(0, 0, 1), 125);
    EXPECT_EQ(Qto_BankFlag(0, 54, 3), 1);
    // This call and the next differ in the last argument alone: 2 sets the flag, 1 leaves it
    // clear.
    EXPECT_EQ(Qto_BankFlag(1, 6, 2), 1);
    EXPECT_EQ(Qto_BankFlag(1, 6, 1), 0);
    // Angles are three degrees per step from 128, then clamped. Code 67 gives -61 * 3 = -183, held
    // at -180; 130 gives 2 * 3 = 6; the elevation code 200 gives 216, held at 90.
    EXPECT_EQ(Qto_Azimuth(67), -180);
    EXPECT_EQ(Qto_Azimuth(130), 6);
    EXPECT_EQ(Qto_Elevation(200), 90);
}

TEST(QtoFormatTest, EventsRunningPastTheTrackEndIt)
{
    // A long event announcing 0x100 bytes in a track of 6.
    const std::vector<QtoEvent> events =
        Events(Melody(1, {Info("vers", Text("0300"))}, {Chunk("trac", {0x00, 0xFF, 0xF1, 0x01, 0x00, 0x00})}));
    // One byte is left where 256 are announced, so decoding ends without delivering the event, not
    // even as a skipped one.
    EXPECT_TRUE(events.empty());
    // Channel assignment moves part 2 to channel 9 for the following notes.
    const std::vector<QtoEvent> assigned = Events(
        Melody(1, {Info("vers", Text("0300"))}, {Chunk("trac", {0x00, 0xFF, 0xE5, 0x89, 0x00, 0x85, 0x10})}));
    // The assignment itself is the first event. Its value 0x89 is part 2 in the top two bits and
    // channel 9 below them; the note's status 0x85 is part 2 again, with note index 5.
    ASSERT_EQ(assigned.size(), 2u);
    EXPECT_EQ(assigned[1].channel, 9);
}

TEST(QtoFormatTest, ExtendedEventLengthsFollowTheExtensionSize)
{
    // exst 2: events of kind A carry 3 bytes after the status.
    const Bytes track = {0x00, 0xFF, 0x7F, 1, 2, 3, 0x00, 0x3F, 0x10, 9, 9, 9, 0x01, 0x10, 0x20};
    const std::vector<QtoEvent> events =
        Events(Melody(1, {Info("vers", Text("0300")), Info("exst", {0, 2})}, {Chunk("trac", track)}));
    // The third event proves the sizes: had either extended event taken more or fewer bytes, the
    // note would not start at its delta of 1.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, QtoEventType::Skipped);
    EXPECT_EQ(events[1].type, QtoEventType::Skipped);
    EXPECT_EQ(events[2].type, QtoEventType::Note);
    EXPECT_EQ(events[2].delta, 1u);
    // Version 1: every class-0 extended event is two bytes.
    const std::vector<QtoEvent> v1 =
        Events(Melody(1, {Info("vers", Text("0100"))}, {Chunk("trac", {0x00, 0x3F, 0xF0, 0x00, 0x10, 0x20})}));
    ASSERT_EQ(v1.size(), 2u);
    EXPECT_EQ(v1[1].type, QtoEventType::Note);
    // Nor do the "note" and "exst" chunks apply to it: notes stay two bytes
    // and a class-1 event of kind A three.
    const std::vector<QtoEvent> sized = Events(Melody(
        1, {Info("vers", Text("0100")), Info("note", {0, 2}), Info("exst", {0, 2})},
        {Chunk("trac", {0x00, 0x47, 0x30, 0x01, 0xFF, 0x10, 0x05, 0x00, 0x10, 0x20})}));
    // If the "note" chunk applied, the first note would swallow 0x01 and 0xFF as extension bytes,
    // and the next delta would be read from 0x10.
    ASSERT_EQ(sized.size(), 3u);
    EXPECT_EQ(sized[0].gate, 0x30);
    EXPECT_EQ(sized[1].delta, 1u);
    EXPECT_EQ(sized[2].type, QtoEventType::Note);
    EXPECT_EQ(sized[2].noteIndex, 0x10);
    EXPECT_EQ(sized[2].gate, 0x20);
}

TEST(QtoFormatTest, SampleOptionsArePassedInverted)
{
    // The chunk is built by hand because Adat fixes the option byte, the one after 0x81, at zero.
    Bytes sub = Text("adpm");
    Put16(sub, 3);
    sub.insert(sub.end(), {8, 4, 1});
    Bytes d;
    Put16(d, uint32_t(2 + sub.size()));
    d.insert(d.end(), {0x81, 0x05});
    d.insert(d.end(), sub.begin(), sub.end());
    d.insert(d.end(), 10, 0x55);
    QtoMelody melody{};
    const Bytes data = Melody(0, {Info("vers", Text("0400")), Info("ainf", {0x41, 0})}, {Chunk("adat", d)});
    ASSERT_EQ(Qto_Parse(data.data(), uint32_t(data.size()), &melody, nullptr), 1);
    // The low three option bits are flipped: 5 is 101 in binary, so 010 = 2 is stored.
    EXPECT_EQ(melody.samples[0].optionFlags, 2);
    EXPECT_FALSE(melody.samples[0].irregular);
    // `data` already holds its own copy of the chunk, so this changes only the second melody.
    // Index 3 is the option byte, after the two length bytes and 0x81. Unlike 5, the value 9 has
    // bit 3 set, which makes the sample irregular.
    d[3] = 9;
    const Bytes irregular = Melody(0, {Info("vers", Text("0400")), Info("ainf", {0x41, 0})}, {Chunk("adat", d)});
    ASSERT_EQ(Qto_Parse(irregular.data(), uint32_t(irregular.size()), &melody, nullptr), 1);
    EXPECT_TRUE(melody.samples[0].irregular);
    // A regular slot of ten bytes at 4 bits and 8 kHz would last 2500 microseconds.
    EXPECT_EQ(melody.contentDurationUs, 0u) << "an irregular slot 0 gives no duration";
}

}  // namespace
