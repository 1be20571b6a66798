// Media resources: what a load keeps, their texts, their measured playing
// time and the library's last error; the player plug-in and the readers
// that measure it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/sys/tests/scratch_folder.h"
#include "sound/tonelib5zq/plugin_api.h"
#include "sound/tonelib5zq/port_engine.h"
#include "sound/tonelib5zq/port_smf_reader.h"
#include "sound/tonelib5zq/tests/library_fixture.h"
#include "sound/tonelib5zq/tests/melody_render.h"
#include "sound/tonelib5zq/tests/midi_stream.h"
#include "sound/tonelib5zq/tl_api.h"
#include "sound/tonelib5zq/tl_media.h"
#include "sound/tonelib5zq/tl_objects.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The handle is untyped and the cast unchecked, so this takes nothing but handles made by the
// media calls.
TlMediaView Tl_MediaViewOf(TlHandle m) { return Tl_MediaView(static_cast<const TlMedia*>(m)); }

// The length is written as one byte, while the file format stores it with seven bits a byte. The
// text must therefore stay under 128 characters, or the length would be read as continuing into
// the text.
Bytes Meta(uint8_t type, const std::string& text)
{
    Bytes out = {0, 0xFF, type, uint8_t(text.size())};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// One note held for `ms` at 1 ms a tick.
Bytes LongSmf(uint32_t ms, Bytes head = {})
{
    // What `head` holds comes before the note at tick 0, so each of its events must bring its own
    // delta time and take no time if the length is to stay `ms`.
    Bytes track = head;
    track.insert(track.end(), {0, 0x90, 60, 100});
    PutDelta(track, ms);
    track.insert(track.end(), {0x80, 60, 0, 0, 0xFF, 0x2F, 0});
    // With no tempo event a file plays 500,000 microseconds a beat; 500 ticks a beat then make
    // each tick one millisecond.
    return SmfFile(0, 500, {track});
}

// "melo" with an info block of `info` chunks and `tracks` track chunks.
Bytes Melo(const std::vector<std::pair<std::string, Bytes>>& info, const std::vector<Bytes>& tracks,
           uint8_t declared = 0xFF)
{
    // The block opens with three bytes, the third being the number of tracks. A `declared` of 0xFF
    // means "count the tracks given"; another value lets a test announce a number that differs
    // from what follows.
    Bytes block = {0, 0, declared == 0xFF ? uint8_t(tracks.size()) : declared};
    for (const auto& [name, body] : info) {
        // An info chunk is a four-letter name, its length in two bytes with the high one first,
        // and the body. The name must have exactly four letters, since no length is stored for it.
        block.insert(block.end(), name.begin(), name.end());
        block.push_back(uint8_t(body.size() >> 8));
        block.push_back(uint8_t(body.size()));
        block.insert(block.end(), body.begin(), body.end());
    }
    Bytes chunks;
    for (const Bytes& t : tracks)
        PutChunk(chunks, "trac", t);
    // Bytes 4 to 7 are left at zero here because the total isn't known until the block and the
    // tracks have been added; the block's own length goes into bytes 8 and 9.
    Bytes out = {'m', 'e', 'l', 'o', 0, 0, 0, 0, uint8_t(block.size() >> 8), uint8_t(block.size())};
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), chunks.begin(), chunks.end());
    // The size leaves out the tag and the size field itself, eight bytes, and is stored with the
    // high byte first. A test that appends a chunk afterwards has to write these four bytes again.
    const uint32_t size = uint32_t(out.size() - 8);
    out[4] = uint8_t(size >> 24), out[5] = uint8_t(size >> 16), out[6] = uint8_t(size >> 8), out[7] = uint8_t(size);
    return out;
}

class TlMediaTest : public AttachedLibraryTest {
protected:
    const MediaResourceAPI& media = SoundLibraryQto5Entry()->mediaResource;
};

TEST_F(TlMediaTest, MeasuresPlayingTimeByMinuteSeeks)
{
    // The lengths lie on both sides of the minute steps: 59,000 ends inside the first minute,
    // 90,000 and 125,000 inside later ones, and 120,000 exactly on a step, where counting a minute
    // too many or too few would show.
    struct Row {
        uint32_t ms;
        int32_t measured;
    } rows[] = {{90000, 90000}, {59000, 59000}, {125000, 125000}, {120000, 120000}};
    for (const Row& row : rows) {
        const Bytes file = LongSmf(row.ms);
        TlHandle m = media.CreateFromMemory(file.data(), int32_t(file.size()));
        ASSERT_NE(m, nullptr);
        EXPECT_NEAR(media.GetDuration(m), row.measured, 2) << row.ms << " ms";
        EXPECT_EQ(media.GetLastError(), 0);
        media.Free(m);
    }
    EXPECT_EQ(media.GetDuration(nullptr), -2);
}

// A section played 15 times in each of four nested loops (loop ends of
// count 14): 50,625 passes of `ticks` ticks (10 ms each at the reader's
// first tempo), the outermost ended by a loop end of count `count`.
Bytes LoopedForHours(uint8_t ticks, uint8_t high, uint8_t count)
{
    // The loop number sits in bits 6 and 7, so the four starts are 0x00, 0x40, 0x80 and 0xC0, the
    // outermost first. Their ends must follow in the opposite order for the loops to nest.
    Bytes track;
    for (uint8_t level = 0; level < 4; ++level)
        track.insert(track.end(), {0, 0xFF, 0xDD, uint8_t(level << 6)});
    // A delta in this format is one whole byte, so 142 is a plain value and 255 the most it holds.
    // The event 0xDC lengthens the next delta by `high` times 256 ticks: 142 ticks with 0, 398
    // with 1. The volume event after it is there to carry that delta.
    track.insert(track.end(), {0, 0xFF, 0xDC, high, ticks, 0xFF, 0xB0, 100});
    for (int32_t level = 3; level >= 1; --level)
        track.insert(track.end(), {0, 0xFF, 0xDD, uint8_t(level << 6 | 14 << 2 | 1)});
    // With a count of 14 the outermost loop ends after 15 passes, 15 to the fourth power being
    // 50,625; with 0 it never ends.
    track.insert(track.end(), {0, 0xFF, 0xDD, uint8_t(count << 2 | 1), 0, 0xFF, 0xDF, 0});
    return Melo({}, {track});
}

TEST_F(TlMediaTest, MelodiesOfHoursAreMeasuredToTheirEndAndPastADayAreEndless)
{
    // 142 ticks of 10 ms make 1,420 ms, and 50,625 of them 71,887,500 ms, about 20 hours. 3,980 ms
    // as many times is 201,487,500 ms, more than the 86,400,000 of a day, and so is answered as
    // endless with -1, the same as a true endless loop.
    struct Row {
        const char* what;
        Bytes file;
        int32_t measured;
    } rows[] = {
        {"1.42 s looped 50,625 times", LoopedForHours(142, 0, 14), 71887500},
        {"3.98 s looped 50,625 times: past a day", LoopedForHours(142, 1, 14), -1},
        {"a loop without end", LoopedForHours(142, 0, 0), -1},
    };
    for (const Row& row : rows) {
        TlHandle m = media.CreateFromMemory(row.file.data(), int32_t(row.file.size()));
        ASSERT_NE(m, nullptr) << row.what;
        EXPECT_EQ(media.GetDuration(m), row.measured) << row.what;
        media.Free(m);
    }
}

TEST_F(TlMediaTest, MemoryLoadsKeepWhatTheHeaderAnnouncesWithinTheGivenData)
{
    // Every track the header counts is kept, as a file of a tempo track and
    // tracks of notes plays nothing without the later ones; what follows
    // them is not.
    const struct {
        const char* what;
        Bytes file;
        // The number of bytes at the end that the object leaves out: the check below expects the
        // file's size less this. For the track beyond the header's count that is its eight bytes
        // of chunk header and its body; a counted track of no bytes keeps its header, so nothing
        // is left out.
        size_t kept;
        // The end of the longest track in ms. In the first row the second track's note starts at
        // 200 and lasts 1,200, which gives 1,400 though the first track is over at 100.
        int32_t measured;
    } smfs[] = {
        {"format 1, the longer track second",
         SmfFile(1, 500, {SmfTrackOf({{0, 60, 0, 100}}), SmfTrackOf({{1, 64, 200, 1200}})}), 0, 1400},
        {"a tempo track, then the notes",
         SmfFile(1, 500, {{0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0}, SmfTrackOf({{0, 64, 0, 900}})}), 0,
         900},
        {"format 0 followed by other bytes", Cat({SmfFile(0, 500, {SmfTrackOf({{0, 60, 0, 700}})}), Bytes(50, 0xEE)}),
         50, 700},
        {"two tracks of a header that counts one", SmfFile(0, 500, {SmfTrackOf({{0, 60, 0, 300}}), SmfTrackOf({})}, 1),
         8 + SmfTrackOf({}).size(), 300},
        {"a last track of no bytes", SmfFile(1, 500, {SmfTrackOf({{0, 60, 0, 400}}), {}}), 0, 400},
    };
    for (const auto& row : smfs) {
        TlHandle m = media.CreateFromMemory(row.file.data(), int32_t(row.file.size()));
        ASSERT_NE(m, nullptr) << row.what;
        // The player binds the data the object keeps.
        EXPECT_EQ(Tl_MediaViewOf(m).length, row.file.size() - row.kept) << row.what;
        EXPECT_NEAR(media.GetDuration(m), row.measured, 2) << row.what;
        media.Free(m);
    }

    Bytes melo = Melo({{"titl", {'T', 'u', 'n', 'e'}}}, {{0, 0xFF, 0xDF, 0}});
    // Taken before the padding is added, since it is the size the header announces. The object
    // keeps this and the eight bytes in front of it, and drops the 100 zeros.
    const uint32_t size = uint32_t(melo.size() - 8);
    melo.resize(melo.size() + 100, 0);
    TlHandle m = media.CreateFromMemory(melo.data(), int32_t(melo.size()));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Tl_MediaViewOf(m).length, size + 8);
    char text[256];
    ASSERT_EQ(media.GetText(m, 1, text), 0);
    EXPECT_STREQ(text, "Tune");
    EXPECT_EQ(media.GetText(m, 7, text), -3);
    EXPECT_EQ(media.GetText(nullptr, 1, nullptr), -3) << "the buffer is tested first";
    // With both arguments wrong the answer above is the buffer's -3; the handle's -2 shows once
    // the buffer is good.
    EXPECT_EQ(media.GetText(nullptr, 1, text), -2);
    // Starts at -1 so that the 0 expected afterwards must have been written by the call.
    int32_t sources = -1;
    EXPECT_EQ(media.GetInfo(m, 7, &sources), 0);
    EXPECT_EQ(sources, 0);
    EXPECT_EQ(media.GetInfo(m, 6, &sources), -3);
    int32_t words[2] = {-1, -1};
    EXPECT_EQ(media.GetInfo(m, 7, words), 0);
    EXPECT_EQ(words[1], -1) << "the item is one word";
    media.Free(m);

    // A header that announces more than was given keeps only what was given.
    Bytes cut = LongSmf(1000);
    // Byte 21 is the low byte of the track's length, after the 14 bytes of the file header and the
    // chunk's tag. It now claims 127 bytes where the track has 13, and the load fails instead of
    // reading past the end.
    cut[21] = 0x7F;
    EXPECT_EQ(media.CreateFromMemory(cut.data(), int32_t(cut.size())), nullptr);
    EXPECT_EQ(media.GetLastError(), -25);
}

TEST_F(TlMediaTest, SmfTextsAreTheFirstMetaEventsOfEachKind)
{
    // The numbers of the texts are the library's own and differ from the meta types: type 3, the
    // track name, answers as text 1, type 2 as text 4 and type 1 as text 6. The second event of
    // type 2 must not replace the first, and a text that is absent reads as an empty string with a
    // result of 0.
    const Bytes file = LongSmf(100, Cat({Meta(3, "Name"), Meta(2, "First"), Meta(2, "Second"), Meta(1, "Words")}));
    TlHandle m = media.CreateFromMemory(file.data(), int32_t(file.size()));
    ASSERT_NE(m, nullptr);
    char text[256];
    const std::pair<int32_t, const char*> expected[] = {{1, "Name"}, {2, ""}, {3, ""}, {4, "First"}, {6, "Words"}};
    for (const auto& [type, value] : expected) {
        ASSERT_EQ(media.GetText(m, type, text), 0);
        EXPECT_STREQ(text, value) << "type " << type;
    }
    media.Free(m);
}

TEST_F(TlMediaTest, FilesBuffersAndTheLastError)
{
    EXPECT_EQ(media.CreateFromFile("/nonexistent/melody.mid"), nullptr);
    EXPECT_EQ(media.GetLastError(), -23);
    EXPECT_EQ(media.CreateFromFile(nullptr), nullptr);
    EXPECT_EQ(media.CreateFromMemory(nullptr, 10), nullptr);

    EXPECT_EQ(media.CreateBuffer(0), nullptr);
    EXPECT_EQ(media.GetLastError(), -22);
    // A call that succeeds sets the last error back to 0, so it has to be read before the next
    // call on the library.
    TlHandle buffer = media.CreateBuffer(1000);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(media.GetLastError(), 0);
    EXPECT_EQ(media.GetDuration(buffer), 0);
    EXPECT_TRUE(Tl_MediaViewOf(buffer).empty);
    // Zeros are no melody of either format, yet the answer is -22, the size's error: the room in
    // the buffer is checked before the data is looked at.
    const Bytes big(2000, 0);
    EXPECT_EQ(media.LoadMemory(buffer, big.data(), int32_t(big.size())), -22);
    // The buffer is measured against what is given, not against what the
    // melody's header announces of it.
    Bytes padded = LongSmf(500);
    padded.resize(2000, 0);
    EXPECT_EQ(media.LoadMemory(buffer, padded.data(), int32_t(padded.size())), -22);
    EXPECT_EQ(media.GetLastError(), -22);
    EXPECT_EQ(media.LoadMemory(buffer, nullptr, 10), -3);
    EXPECT_EQ(media.LoadMemory(nullptr, big.data(), 10), -2);
    const Bytes tune = LongSmf(3000);
    // The limit includes the exact size. No spare byte is needed beyond the data.
    TlHandle exact = media.CreateBuffer(int32_t(tune.size()));
    EXPECT_EQ(media.LoadMemory(exact, tune.data(), int32_t(tune.size())), 0) << "data as large as the buffer";
    media.Free(exact);
    // The refused loads above have left the buffer usable, and the same handle now takes its first
    // data.
    ASSERT_EQ(media.LoadMemory(buffer, tune.data(), int32_t(tune.size())), 0);
    EXPECT_FALSE(Tl_MediaViewOf(buffer).empty);
    EXPECT_NEAR(media.GetDuration(buffer), 3000, 2);

    // A folder of its own: the same test may run at once from another build.
    const plat::test::ScratchFolder scratch("tl_media_test");
    ASSERT_FALSE(scratch.native().empty());
    const std::string path = scratch.native() + "/tune.mid";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(tune.data(), 1, tune.size(), f);
    // The file is closed before it is loaded, because until then its bytes may still wait in the
    // stream's buffer and the load would find it short.
    std::fclose(f);
    TlHandle fromFile = media.CreateFromFile(path.c_str());
    ASSERT_NE(fromFile, nullptr);
    EXPECT_NEAR(media.GetDuration(fromFile), 3000, 2);
    // The buffer held 3,000 ms of music until here. The failed load gives that up, so a caller
    // can't count on the old melody after an error.
    EXPECT_EQ(media.LoadFile(buffer, "/nonexistent/melody.mid"), -23);
    EXPECT_EQ(media.GetDuration(buffer), 0) << "a failed reload leaves the information cleared";
    EXPECT_EQ(media.LoadFile(buffer, nullptr), -3);
    media.Free(fromFile);
    media.Free(buffer);
    EXPECT_EQ(media.Free(nullptr), -2);
}

TEST(PluginTest, CreationChecksTheFrameSize)
{
    // The rows mark out multiples of 128 from 128 to 4,096: 100 is no multiple, 4,224 is 33 times
    // 128 and one step too many, and 0 is refused too.
    struct Row {
        int32_t frameSize;
        bool made;
    } rows[] = {{100, false}, {4224, false}, {0, false}, {128, true}, {4096, true}};
    for (const Row& row : rows) {
        // The first field is the record's size and must be 16; the record of 20 below is refused
        // for that field alone, before its good frame size counts.
        const PortCreateRecord record{16, row.frameSize, 0, nullptr};
        PluginPlayer* player = PlayerCreate(nullptr, 0, &record);
        EXPECT_EQ(player != nullptr, row.made) << row.frameSize;
        if (!player) {
            // The comparison is letter for letter, so the word "illigal" has to stay spelt as the
            // library spells it.
            EXPECT_STREQ(Plugin_LastError(), "PlayerCreate: illigal parameter: frame_size");
        }
        // For the refused rows this hands over a null player, which PlayerFree has to put up with.
        PlayerFree(player);
    }
    const PortCreateRecord wrong{20, 128, 0, nullptr};
    EXPECT_EQ(PlayerCreate(nullptr, 0, &wrong), nullptr);
    EXPECT_STREQ(Plugin_LastError(), "PlayerCreate: illigal struct size");
    EXPECT_EQ(SetTargetIndex(3), -1) << "only one target is configured";
    EXPECT_EQ(SetTargetIndex(-1), -1);
    EXPECT_EQ(SetTargetIndex(0), 0);
    EXPECT_EQ(Plugin_Initialise(0, nullptr, 1), 0);
    // Two entries are filled and the other two are zero. Offering all four is refused, and after
    // that the first two are accepted, which is what makes index 1 valid.
    const PluginTarget targets[4] = {{3, 8, 0, {64, 64, 64, 64}}, {3, 8, 1, {64, 64, 64, 64}}};
    EXPECT_EQ(Plugin_Initialise(0, targets, 4), 0);
    EXPECT_EQ(Plugin_Initialise(0, targets, 2), 1);
    EXPECT_EQ(SetTargetIndex(1), 0) << "two targets now";
    // The targets belong to the process and not to a player, so what is set here lasts beyond this
    // test; the last call goes back to a single target.
    EXPECT_EQ(Plugin_Initialise(0, targets, 1), 1);
    EXPECT_EQ(Plugin_Table()->size, 128u);
}

// The folder joins the search path as one more folder of it, once. Once
// is once per process: the checks run in a process of their own, which
// starts as fresh as the program does also when the tests are run again.
TEST(PluginTest, TheTargetFolderJoinsTheSearchPathOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto check = [](bool holds, const char* what) {
                // The checks run in a child process whose test results the parent never sees. A
                // failure therefore has to travel as an exit code: the text goes to stderr and the
                // code 1 fails the match with 0.
                if (!holds) {
                    std::fprintf(stderr, "%s (PATH=%s, error=%s)\n", what, std::getenv("PATH"), Plugin_LastError());
                    std::_Exit(1);
                }
            };
            check(setenv("PATH", "/one:/two", 1) == 0, "PATH set");
            check(SetTarget(nullptr) == -1, "no folder is refused");
            check(std::strcmp(Plugin_LastError(), "SetTarget: illigal parameter") == 0, "its error text");
            check(SetTarget("/modules") == 0, "a folder is taken");
            check(std::strcmp(std::getenv("PATH"), "/one:/two:/modules") == 0, "it joins the path");
            check(SetTarget("/others") == 0, "a second folder is taken");
            check(std::strcmp(std::getenv("PATH"), "/one:/two:/modules") == 0, "only the first call extends it");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PluginTest, AHostsTargetTakesItsLevelsAndTheBuiltInSignatures)
{
    // A copy and not a reference, because the call below overwrites the current target; the last
    // line of the test needs the old values to put them back for the tests that follow.
    const PluginTarget saved = Plugin_CurrentTarget();
    // The four numbers after the two null pointers are the levels. The second is -1 and so stays
    // at its default of 64, while 10, 30 and 40 are taken over.
    const PortTarget host{nullptr, nullptr, 10, -1, 30, 40, 128};
    ASSERT_NE(PlayerPort_Init(&host, 1), nullptr);
    const PluginTarget& target = Plugin_CurrentTarget();
    EXPECT_EQ(target.no3DLibrary, 1);
    EXPECT_EQ((std::vector<int32_t>(target.levels, target.levels + 4)), (std::vector<int32_t>{10, 64, 30, 40}))
        << "-1 keeps the default";
    const PortSignature* builtIn = Port_BuiltInSignatures();
    // Both lists end with an entry whose tail length is 0 and have no count of their own. The loop
    // therefore leaves n at the number of signatures, and entry n of the target must be such an
    // end too.
    int32_t n = 0;
    for (; builtIn[n].tailLength != 0; ++n)
        EXPECT_EQ(std::memcmp(&target.signatures[n], &builtIn[n], sizeof(PortSignature)), 0) << n;
    EXPECT_EQ(n, 4);
    EXPECT_EQ(target.signatures[n].tailLength, 0) << "the list's end";
    ASSERT_EQ(Plugin_Initialise(0, &saved, 1), 1);
}

TEST(PluginTest, StatesSeeksAndTheMelodyEnd)
{
    const PortCreateRecord record{16, 128, 0, nullptr};
    PluginPlayer* player = PlayerCreate(nullptr, 0, &record);
    ASSERT_NE(player, nullptr);
    // The states met in this test are 1 for a player with no data, 2 for data set and not playing,
    // 3 for playing and 4 for the melody's end.
    EXPECT_EQ(PlayerGetState(player), 1);
    EXPECT_EQ(PlayerPlay(player), -1);
    EXPECT_STREQ(Plugin_LastError(), "PlayerPlay: illigal state");
    Bytes melo = Melo({}, {{0, 0xFF, 0xDF, 0}});
    // One byte less than the header announces is enough for a refusal, and the player stays
    // without data.
    EXPECT_EQ(PlayerSetData(player, melo.data(), int32_t(melo.size() - 1), nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_STREQ(Plugin_LastError(), "PlayerSetData: qto header size is too big");
    const Bytes riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    EXPECT_EQ(PlayerSetData(player, riff.data(), 8, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_STREQ(Plugin_LastError(), "PlayerSetData: unsupported format");

    const Bytes tune = LongSmf(1000);
    ASSERT_EQ(PlayerSetData(player, tune.data(), int32_t(tune.size()), nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(PlayerGetState(player), 2);
    // A seek within the melody lands on the exact millisecond and leaves the state at 2; it
    // doesn't start playing.
    ASSERT_EQ(PlayerSeek(player, 400), 0);
    EXPECT_EQ(PlayerGetCurrentTime(player), 400);
    EXPECT_EQ(PlayerGetState(player), 2);
    // A seek beyond the end is no error. The time stops at the melody's 1,000 ms and the state
    // goes to 4.
    ASSERT_EQ(PlayerSeek(player, 5000), 0);
    EXPECT_EQ(PlayerGetState(player), 4) << "past the end";
    EXPECT_EQ(PlayerGetCurrentTime(player), 1000);

    ASSERT_EQ(PlayerSeek(player, 0), 0);
    ASSERT_EQ(PlayerPlay(player), 0);
    // Each buffer has room for 256 samples, twice the player's frame, so even the oversized
    // request below has memory to match it.
    int32_t storage[10][256];
    int32_t* buffers[10];
    for (int b = 0; b < 10; ++b)
        buffers[b] = storage[b];
    EXPECT_EQ(PlayerStop(player), 0);
    EXPECT_EQ(PlayerGetState(player), 2);
    ASSERT_EQ(PlayerPlay(player), 0);
    // The frame size is fixed when the player is made: 128 here, so 256 is refused even while it
    // plays.
    EXPECT_EQ(PlayerGetFrame(player, buffers, 256), -1);
    EXPECT_STREQ(Plugin_LastError(), "PlayerGetFrame: illigal parameter: nsample");
    // 150 %: 192 samples of the melody a block, 6 ms.
    ASSERT_EQ(PlayerSetParam(player, 5, 0), 0) << "a rate of 0 % is not taken";
    // The rate is a percentage. The call before shows that a rate of 0 is ignored but still
    // answered with 0, so the return value doesn't tell whether a rate was taken.
    ASSERT_EQ(PlayerSetParam(player, 5, 150), 0);
    ASSERT_EQ(PlayerGetFrame(player, buffers, 128), 0);
    EXPECT_EQ(PlayerGetCurrentTime(player), 6);
    // At 6 ms a frame the 1,000 ms take about 167 frames. The limit of 200 ends the loop if the
    // end never comes, and the state check after it then fails.
    for (int i = 0; i < 200 && PlayerGetState(player) == 3; ++i)
        ASSERT_EQ(PlayerGetFrame(player, buffers, 128), 0);
    EXPECT_EQ(PlayerGetState(player), 4) << "the melody's end reached by rendering";
    // Stopping is refused in state 4; it was accepted in state 3 above.
    EXPECT_EQ(PlayerStop(player), -1);
    PlayerFree(player);
}

// A host whose sync event frees the player that struck it.
struct FreeOnSync {
    // Filled in after the object is made, since the player has to exist first; the event reads it
    // when the note strikes.
    PluginPlayer* player;
    int32_t calls = 0;
    // A value no call here returns, so a result still at -99 means the event never came.
    int32_t result = -99;
};

void FreeOnSyncEvent(int32_t, void* user)
{
    auto* f = static_cast<FreeOnSync*>(user);
    // The count guards the free: should the event strike again, the player must not be freed a
    // second time.
    if (f->calls++ == 0)
        f->result = PlayerFree(f->player);
}

TEST(PluginTest, APlayerItsSyncEventFreesGoesOnceItsFrameIsRendered)
{
    const PortCreateRecord record{16, 128, 0, nullptr};
    FreeOnSync f;
    f.player = PlayerCreate(nullptr, 0, &record);
    ASSERT_NE(f.player, nullptr);
    const Bytes tune = LongSmf(1000);
    ASSERT_EQ(PlayerSetData(f.player, tune.data(), int32_t(tune.size()), nullptr, nullptr, nullptr, nullptr), 0);
    const PluginEventRecord events{kPluginEventRecordSize, 0, FreeOnSyncEvent, &f};
    // The record's size, then the channel and the key to watch: channel 0 and key 60 are those of
    // the one note LongSmf writes.
    const PluginSyncRecord sync{12, 0, 60};
    ASSERT_EQ(PlayerSetSyncEventCallback(f.player, &events, &sync), 0);
    ASSERT_EQ(PlayerPlay(f.player), 0);
    int32_t storage[10][128];
    int32_t* buffers[10];
    for (int b = 0; b < 10; ++b)
        buffers[b] = storage[b];
    // The event comes from inside this call and frees the player while its frame is still being
    // made. The call must still finish and answer 0, so the freeing has to wait until the frame is
    // done.
    EXPECT_EQ(PlayerGetFrame(f.player, buffers, 128), 0) << "the note at 0 ms strikes in the first frame";
    EXPECT_EQ(f.calls, 1);
    // No PlayerFree follows, because the event has already given the player up; another call would
    // use a player that is gone.
    EXPECT_EQ(f.result, 0);
}

// Event 4 alone is counted. The user value is the counter's address, passed through as an integer.
void CountSync(int32_t event, intptr_t user)
{
    if (event == 4)
        ++*reinterpret_cast<int32_t*>(user);
}

TEST(PortEngineTest, SyncNotesLevelsAndRepeats)
{
    PortEngine* engine = nullptr;
    ASSERT_EQ(Port_Open(&engine), 0);
    const Bytes tune = LongSmf(100);
    ASSERT_EQ(Port_SetData(engine, 0, PortSetData{kPortFormatSmf, tune.data(), uint32_t(tune.size()), 0}), 0);
    // A port that holds data refuses more, unlike a plug-in player, which takes new data in place
    // of the old.
    EXPECT_EQ(Port_SetData(engine, 0, PortSetData{kPortFormatSmf, tune.data(), uint32_t(tune.size()), 0}), -1)
        << "the port holds data";
    int32_t synced = 0;
    Port_SyncCallback(engine, 0, CountSync, reinterpret_cast<intptr_t>(&synced), 0, 60);
    // The number is the passes in total and not the repeats after the first: 2 lets the note
    // strike twice.
    Port_Repeat(engine, 0, 2);
    ASSERT_EQ(Port_Play(engine, 0), 0);
    int32_t ended = 0;
    // Two passes of 100 ms at 4 ms a block need about 50 blocks, so the limit of 200 is reached
    // only if the end is never reported.
    for (int i = 0; i < 200 && !ended; ++i)
        ASSERT_EQ(Port_Render(engine, nullptr, &ended, kPortBlock), 0);
    EXPECT_EQ(synced, 2) << "the note of each of the two passes";
    EXPECT_EQ(Port_Status(engine, 0), kPortEnded);
    ASSERT_EQ(Port_Seek(engine, 0, 0), 0);
    // Registers the same counter for channel 1. The melody's note is on channel 0, so the count
    // staying at 2 shows both that the channel is compared and that the earlier registration is
    // replaced.
    Port_SyncCallback(engine, 0, CountSync, reinterpret_cast<intptr_t>(&synced), 1, 60);
    ASSERT_EQ(Port_Play(engine, 0), 0);
    for (int i = 0; i < 200 && Port_Status(engine, 0) == kPortPlaying; ++i)
        ASSERT_EQ(Port_Render(engine, nullptr, &ended, kPortBlock), 0);
    EXPECT_EQ(synced, 2) << "another channel";

    // A level outside 0 to 127 is brought to the nearer limit and still answered with 0: 200
    // becomes 127, -5 becomes 0 and 300 becomes 127, as the engine's fields show below. An unknown
    // type such as 5 is answered with -1.
    struct Row {
        int32_t type;
        int32_t value;
        int32_t result;
    } rows[] = {{0, 200, 0}, {1, -5, 0}, {8, 64, 0}, {9, 300, 0}, {5, 1, -1}};
    for (const Row& row : rows)
        EXPECT_EQ(Port_Set(engine, PortSetRecord{row.type, row.value}), row.result) << row.type;
    EXPECT_EQ(engine->synthLevel, 127);
    EXPECT_EQ(engine->audioLevel, 0);
    EXPECT_EQ(engine->masters[1], 127);
    EXPECT_EQ(Port_Play(engine, 3), -1) << "an empty port";
    EXPECT_EQ(Port_Status(engine, 4), kPortError);
    Port_Close(engine);
    const PortOperations* table = velunar_entry();
    // 80 bytes are a size word and the 19 operations at four bytes each, a fixed figure that
    // doesn't follow the pointer size of the build.
    EXPECT_EQ(table->size, 80u);
    for (int32_t i = 0; i < 19; ++i)
        EXPECT_NE(table->operations[i], nullptr) << "operation " << i;
    // The table is called by position, so the place of an operation is part of the interface:
    // these two must stay at 14 and 15.
    EXPECT_EQ(table->operations[14], reinterpret_cast<void*>(Port_3DCallback));
    EXPECT_EQ(table->operations[15], reinterpret_cast<void*>(Port_SyncCallback));
}

TEST(PortEngineTest, TheTempoScalesPlayingOnce)
{
    // The port's rate alone speeds the melody: its time stays the melody's
    // own, so the end comes at the melody's length whatever the tempo.
    const Bytes smf = LongSmf(1000);
    // 0xDC with 1 adds 256 ticks to the delta of 48. 304 ticks at 10 ms make the 3,040 ms of the
    // rows.
    const Bytes melo = Melo({}, {{0, 0xFF, 0xDC, 1, 48, 0xFF, 0xDF, 0}});
    struct Row {
        int32_t format;
        const Bytes* data;
        int32_t percent;
        int32_t ms;
    } rows[] = {{kPortFormatSmf, &smf, 100, 1000}, {kPortFormatSmf, &smf, 150, 1000}, {kPortFormatSmf, &smf, 50, 1000},
                {kPortFormatMelody, &melo, 200, 3040}, {kPortFormatMelody, &melo, 150, 3040}};
    for (const Row& row : rows) {
        PortEngine* engine = nullptr;
        ASSERT_EQ(Port_Open(&engine), 0);
        ASSERT_EQ(Port_SetData(engine, 0, PortSetData{row.format, row.data->data(), uint32_t(row.data->size()), 0}), 0);
        Port_Tempo(engine, 0, row.percent);
        ASSERT_EQ(Port_Play(engine, 0), 0);
        int32_t blocks = 0, ended = 0;
        uint32_t last = 0;
        for (; blocks < 5000 && Port_Status(engine, 0) == kPortPlaying; ++blocks) {
            // Read before each block, so after the loop it holds the time at the start of the last
            // block. That may lie up to one block short of the end, which is why the tolerance
            // below is a block and 1 ms.
            last = Port_Time(engine, 0);
            ASSERT_EQ(Port_Render(engine, nullptr, &ended, kPortBlock), 0);
        }
        // A block covers 4 ms of the melody at 100 %. At 150 % it covers 6, so 1,000 ms take about
        // 167 blocks; at 50 % it covers 2, and they take 500.
        const double msPerBlock = 4.0 * row.percent / 100;
        EXPECT_NEAR(blocks, row.ms / msPerBlock, 2) << row.format << " at " << row.percent << " %";
        EXPECT_NEAR(double(last), row.ms, msPerBlock + 1) << row.format << " at " << row.percent << " %";
        Port_Close(engine);
    }
}

TEST(PortReaderTest, SmfTicksBecomeMillisecondsAtTheTempo)
{
    // The arguments are ticks, microseconds a beat and ticks a beat: 480 times 500,000 over 480 is
    // half a second.
    EXPECT_EQ(PortSmf_TicksToMs(480, 500000, 480), 500u);
    EXPECT_EQ(PortSmf_TicksToMs(480, 250000, 480), 250u);
    EXPECT_EQ(PortSmf_TicksToMs(96, 500000, 96), 500u);
    // A tempo change halves what follows it.
    Bytes track = {0, 0x90, 60, 100, 0x83, 0x60, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90, 0x83, 0x60, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
    // The bytes 0x83 0x60 are a delta of 480 ticks, 3 times 128 and 96. The first 480 last 500 ms
    // at the default tempo; the event then sets 0x03D090, 250,000 microseconds, and the next 480
    // last 250, which gives the 750 expected.
    const Bytes file = SmfFile(0, 480, {track});
    const PortReaderSink sink{};
    PortReader* reader = PortSmf_Create(file.data(), uint32_t(file.size()), sink);
    ASSERT_NE(reader, nullptr);
    while (!PortReader_Ended(reader))
        PortReader_Step(reader);
    EXPECT_EQ(PortReader_Time(reader), 750u);
    PortReader_Free(reader);

    // A division with its top bit set counts frames and not ticks a beat, so 0xE728 is refused, as
    // 0 is, which would divide by nothing. After the counted tracks one more whole chunk is passed
    // over, but three loose bytes make the file unreadable.
    struct Row {
        const char* what;
        Bytes file;
        bool accepted;
    } rows[] = {
        {"format 2", SmfFile(2, 480, {track}), false},
        {"division 0", SmfFile(0, 0, {track}), false},
        {"a division of frames", SmfFile(0, 0xE728, {track}), false},
        {"two tracks and a third beyond the count", Cat({SmfFile(1, 480, {track, track}), {'M', 'T', 'r', 'k', 0, 0, 0, 0}}), true},
        {"trailing garbage", Cat({file, {1, 2, 3}}), false},
    };
    for (const Row& row : rows) {
        PortReader* r = PortSmf_Create(row.file.data(), uint32_t(row.file.size()), sink);
        EXPECT_EQ(r != nullptr, row.accepted) << row.what;
        PortReader_Free(r);
    }
    // Exclusive messages that end a track, and those that do not.
    const auto withExclusive = [](Bytes message) {
        // The message is followed by 480 ticks, a note and 480 more, 1,000 ms at the default
        // tempo. Its length goes into a single byte, so it must stay under 128 bytes.
        Bytes t = {0, 0xF0, uint8_t(message.size())};
        t.insert(t.end(), message.begin(), message.end());
        t.insert(t.end(), {0x83, 0x60, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0, 0xFF, 0x2F, 0});
        return SmfFile(0, 480, {t});
    };
    // Tempo events of every length before a note of 480 ticks; the engine's
    // sequencer passes over a tempo of 0, which would stop the clock.
    const auto tempoBefore = [](Bytes tempo) {
        // Puts the delta of 0 in front that the event needs. The 480 ticks behind it last 500 ms
        // if the event is ignored and 250 if its 250,000 microseconds are taken.
        tempo.insert(tempo.begin(), 0);
        tempo.insert(tempo.end(), {0, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0, 0xFF, 0x2F, 0});
        return SmfFile(0, 480, {tempo});
    };
    const auto longDeltas = [](uint16_t division, Bytes tempo, int count) {
        tempo.insert(tempo.begin(), 0);
        // The four bytes spell the longest delta there is, 268,435,455 ticks, each time ahead of a
        // harmless controller message.
        for (int i = 0; i < count; ++i)
            tempo.insert(tempo.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0xB0, 7, 100});
        tempo.insert(tempo.end(), {0, 0xFF, 0x2F, 0});
        return SmfFile(0, division, {tempo});
    };
    const struct {
        const char* what;
        Bytes file;
        // For the exclusive messages 1,000 means the track played on and 0 that it ended at the
        // message. Seventeen longest deltas are 4,563,402,735 ticks, more than 32 bits hold; at
        // 32,767 ticks to a beat of one microsecond they last 139 ms. With 31 ticks a beat one
        // delta lasts about 4,329,604,112 ms, just past the largest time, and the clock stays at
        // 0xFFFFFFFF.
        uint32_t ms;
    } timed[] = {
        {"master volume", withExclusive({0x7F, 0x7F, 0x04, 0x01, 0, 100, 0xF7}), 1000},
        {"device control 6", withExclusive({0x7F, 0x7F, 0x04, 0x06, 0, 0, 0xF7}), 0},
        {"general MIDI on", withExclusive({0x7E, 0x7F, 0x09, 0x01, 0xF7}), 1000},
        {"extension window", withExclusive({0x7F, 0x7F, 0x0B, 0x01, 0, 0xF7}), 1000},
        {"another extension form", withExclusive({0x7F, 0x7F, 0x0B, 0x02, 0, 0xF7}), 0},
        {"three bytes", withExclusive({0x43, 0x10, 0xF7}), 0},
        {"another real-time message", withExclusive({0x7F, 0x7F, 0x03, 0x01, 0, 0xF7}), 1000},
        {"a non-real-time message of sub-id 0x0B", withExclusive({0x7E, 0x7F, 0x0B, 0x02, 0, 0xF7}), 1000},
        {"a tempo of three bytes", tempoBefore({0xFF, 0x51, 3, 0x03, 0xD0, 0x90}), 250},
        {"a tempo of four bytes", tempoBefore({0xFF, 0x51, 4, 0, 0x03, 0xD0, 0x90}), 250},
        {"a tempo of five bytes, passed over", tempoBefore({0xFF, 0x51, 5, 0, 0, 0x03, 0xD0, 0x90}), 500},
        {"a tempo of 0, passed over", tempoBefore({0xFF, 0x51, 3, 0, 0, 0}), 500},
        {"a tempo of no bytes, passed over", tempoBefore({0xFF, 0x51, 0}), 500},
        // Deltas of the longest form: the ticks pass 2^32 and the
        // milliseconds would; the clock neither wraps nor runs back.
        {"seventeen longest deltas at a tempo of 1", longDeltas(0x7FFF, {0xFF, 0x51, 3, 0, 0, 1}, 17), 139},
        {"a delta of 2^28 ticks at one tick a beat", longDeltas(1, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}, 1), 0xFFFFFFFFu},
        {"a delta of 2^28 ticks just past 2^32 ms", longDeltas(31, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}, 1), 0xFFFFFFFFu},
    };
    for (const auto& row : timed) {
        PortReader* r = PortSmf_Create(row.file.data(), uint32_t(row.file.size()), sink);
        ASSERT_NE(r, nullptr) << row.what;
        while (!PortReader_Ended(r))
            PortReader_Step(r);
        EXPECT_EQ(PortReader_Time(r), row.ms) << row.what;
        PortReader_Free(r);
    }

    Bytes header7 = file;
    // The low byte of the header chunk's length, which is 6 in a file of this format.
    header7[7] = 7;
    EXPECT_EQ(PortSmf_Create(header7.data(), uint32_t(header7.size()), sink), nullptr);
}

TEST(PortReaderTest, SmfStepTakesEveryTrackOfItsTimeAndPassesExtensionWindows)
{
    std::vector<std::string> heard;
    PortReaderSink sink{};
    sink.user = &heard;
    // The sink takes plain function pointers, so its lambdas capture nothing; the list they write
    // to comes back through the `user` pointer.
    sink.noteOn = [](void* u, int32_t c, int32_t k, int32_t) {
        static_cast<std::vector<std::string>*>(u)->push_back("on " + std::to_string(c) + " " + std::to_string(k));
    };
    // Gets the bytes between the message's fixed start, 0x7F 0x7F 0x0B 0x01, and its closing 0xF7.
    // The 0x71, 0x81 and 5 in the second track arrive as 113, 129 and 5, so a byte with its high
    // bit set is passed on as data too.
    sink.extension = [](void* u, const uint8_t* data, uint32_t n) {
        std::string text = "extension";
        for (uint32_t i = 0; i < n; ++i)
            text += " " + std::to_string(data[i]);
        static_cast<std::vector<std::string>*>(u)->push_back(text);
    };
    // Both tracks have events at tick 0 and at tick 480 and nothing between, so two steps read all
    // the notes: three events in the first, the two remaining notes in the second.
    const Bytes first = {0, 0x90, 60, 100, 0x83, 0x60, 0x90, 62, 100, 0, 0xFF, 0x2F, 0};
    const Bytes second = {0,    0x91, 64,   100, 0,    0xF0, 8,    0x7F, 0x7F, 0x0B, 0x01,
                          0x71, 0x81, 5,    0xF7, 0x83, 0x60, 0x91, 65,   100,  0,    0xFF, 0x2F, 0};
    const Bytes file = SmfFile(1, 480, {first, second});
    PortReader* reader = PortSmf_Create(file.data(), uint32_t(file.size()), sink);
    ASSERT_NE(reader, nullptr);
    PortReader_Step(reader);
    EXPECT_EQ(heard, (std::vector<std::string>{"on 0 60", "on 1 64", "extension 113 129 5"}))
        << "both tracks' events at tick 0";
    PortReader_Step(reader);
    EXPECT_EQ(heard.size(), 5u) << "and both at tick 480";
    EXPECT_EQ(PortReader_Time(reader), 500u);
    PortReader_Free(reader);
}

TEST(PortReaderTest, MelodyReaderTempoVersionTracksAndLoops)
{
    const PortReaderSink sink{};
    // 0xC3 with value 120: timebase 48 at tempo 120. 48 ticks are 499 ms,
    // not 500: a tick counts 2,666 ms/256 and 170/256 of one more.
    const Bytes tempo = {0, 0xFF, 0xC3, 120, 48, 0xFF, 0xDF, 0};
    Bytes melo = Melo({}, {tempo});
    PortReader* reader = PortMelody_Create(melo.data(), uint32_t(melo.size()), false, sink);
    ASSERT_NE(reader, nullptr);
    while (!PortReader_Ended(reader))
        PortReader_Step(reader);
    EXPECT_EQ(PortReader_Time(reader), 499u);
    PortReader_Free(reader);

    // The four characters "0600" in ASCII. The version is enough for a refusal, as the same track
    // was read without it.
    const Bytes version = {0x30, 0x36, 0x30, 0x30};
    melo = Melo({{"vers", version}}, {tempo});
    EXPECT_EQ(PortMelody_Create(melo.data(), uint32_t(melo.size()), false, sink), nullptr) << "version 0600";

    // Five tracks are more than the reader takes, but that is no refusal: a reader is made, and
    // with no track to play it has ended before its first step.
    melo = Melo({}, {tempo, tempo, tempo, tempo, tempo}, 5);
    reader = PortMelody_Create(melo.data(), uint32_t(melo.size()), false, sink);
    ASSERT_NE(reader, nullptr) << "five tracks declared: read with none";
    EXPECT_TRUE(PortReader_Ended(reader));
    PortReader_Free(reader);

    // Relative tempo, a section looped twice, notes with an extra byte.
    struct Row {
        const char* what;
        // The chunks decide how many bytes an event has, so a wrong reading shows in the time: a
        // "note" value of 1 or 2 adds as many bytes to each note, and "exst" lengthens the
        // extended events. A reader out of step would take the next delta from the wrong place.
        std::vector<std::pair<std::string, Bytes>> info;
        // The first tempo is 125 with 48 ticks a beat, so a tick is 10 ms. 0xBC changes the tempo
        // by its value less 64: 84 makes it 145 and 48 ticks last 413 ms; 255 adds 191 and is
        // stopped at 255, where they last 235. 0xC8 sets 15 ticks a beat, so 15 of them at 120
        // last as long as 48 did.
        Bytes track;
        // A loop end of 0x05 carries count 1 and plays 480 ms twice, 0x09 carries 2 and plays it
        // three times. Nested, 2 times 2 passes make 1,920.
        int32_t ms;  // -1: refused
    } rows[] = {
        {"48 ticks at tempo 125", {}, {48, 0xFF, 0xDF, 0}, 480},
        {"tempo 125 + 20", {}, {0, 0xFF, 0xBC, 84, 48, 0xFF, 0xDF, 0}, 413},
        {"timebase 15 at tempo 120", {}, {0, 0xFF, 0xC8, 120, 15, 0xFF, 0xDF, 0}, 499},
        {"notes of three bytes", {}, {0, 0x05, 48, 48, 0xFF, 0xDF, 0}, 480},
        {"tempo limited to 255", {}, {0, 0xFF, 0xBC, 255, 0, 0xFF, 0xBC, 255, 48, 0xFF, 0xDF, 0}, 235},
        // A loop point: its number in bits 6-7, a count in bits 2-5, an end
        // in bit 0; a section plays once more than its end counts.
        {"a section twice", {}, {0, 0xFF, 0xDD, 0x00, 48, 0xFF, 0xDD, 0x05, 0, 0xFF, 0xDF, 0}, 960},
        {"count 2: three times", {}, {0, 0xFF, 0xDD, 0x00, 48, 0xFF, 0xDD, 0x09, 0, 0xFF, 0xDF, 0}, 1440},
        {"loop 1's start is no end of loop 0", {}, {0, 0xFF, 0xDD, 0x00, 48, 0xFF, 0xDD, 0x40, 0, 0xFF, 0xDF, 0}, 480},
        {"loop 1 twice inside loop 0 twice", {},
         {0, 0xFF, 0xDD, 0x00, 0, 0xFF, 0xDD, 0x40, 48, 0xFF, 0xDD, 0x45, 0, 0xFF, 0xDD, 0x05, 0, 0xFF, 0xDF, 0}, 1920},
        {"0xDC adds 256 ticks to the next delta", {}, {0, 0xFF, 0xDC, 1, 48, 0xFF, 0xDF, 0}, 3040},
        {"code 1 of the sample selector takes one byte", {{"vers", {0x30, 0x34, 0x30, 0x31}}, {"exst", {0, 2}}},
         {0, 0x7F, 1, 9, 48, 0xFF, 0xDF, 0}, 480},
        {"notes of four bytes", {{"note", {0, 1}}}, {0, 0x05, 48, 0x40, 48, 0xFF, 0xDF, 0}, 480},
        {"notes of five bytes", {{"note", {0, 2}}}, {0, 0x05, 48, 0x40, 0x30, 48, 0xFF, 0xDF, 0}, 480},
        // An extended event's data is one byte more than the "exst" chunk
        // says, one without the chunk.
        {"an extended event", {}, {0, 0x3F, 0x05, 0x30, 48, 0xFF, 0xDF, 0}, 480},
        {"an extended event of exst 2", {{"exst", {0, 2}}}, {0, 0xBF, 0x05, 0x30, 0x30, 0x30, 48, 0xFF, 0xDF, 0}, 480},
        {"a note chunk of three bytes", {{"note", {0, 1, 0}}}, {48, 0xFF, 0xDF, 0}, -1},
        {"a second note chunk passed over", {{"note", {0, 0}}, {"note", {0, 1, 0}}}, {0, 0x05, 48, 48, 0xFF, 0xDF, 0}, 480},
        {"version 0401", {{"vers", {0x30, 0x34, 0x30, 0x31}}}, {48, 0xFF, 0xDF, 0}, 480},
        {"a date chunk of seven bytes", {{"date", {1, 2, 3, 4, 5, 6, 7}}}, {48, 0xFF, 0xDF, 0}, -1},
    };
    for (const Row& row : rows) {
        const Bytes data = Melo(row.info, {row.track});
        PortReader* r = PortMelody_Create(data.data(), uint32_t(data.size()), false, sink);
        // Holds in both directions: a row of -1 must be refused, and each other row must be read.
        ASSERT_EQ(r != nullptr, row.ms >= 0) << row.what;
        if (!r)
            continue;
        while (!PortReader_Ended(r))
            PortReader_Step(r);
        EXPECT_EQ(PortReader_Time(r), uint32_t(row.ms)) << row.what;
        PortReader_Free(r);
    }

    // A loop end with count 0 loops endlessly.
    const Bytes loop = {0, 0xFF, 0xDD, 0x00, 10, 0x00, 20, 0, 0xFF, 0xDD, 0x01, 0, 0xFF, 0xDF, 0};
    // The loop's end is the byte 0x01: loop 0, count 0, end. The player knows the melody is
    // infinite as soon as the data is set, without a frame played.
    melo = Melo({}, {loop});
    const PortCreateRecord record{16, 128, 0, nullptr};
    PluginPlayer* player = PlayerCreate(nullptr, 0, &record);
    ASSERT_EQ(PlayerSetData(player, melo.data(), int32_t(melo.size()), nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(PlayerIsInfinite(player), 1);
    PlayerFree(player);
}

// What a reader sent its sequencer, in order.
void Hear(void* user, std::string text) { static_cast<std::vector<std::string>*>(user)->push_back(std::move(text)); }

// Reads a melody through to its end into `sink`.
void PlayThrough(const Bytes& melo, const PortReaderSink& sink)
{
    PortReader* r = PortMelody_Create(melo.data(), uint32_t(melo.size()), false, sink);
    // A fatal check in a helper leaves the helper and not the test. Callers therefore wrap this in
    // ASSERT_NO_FATAL_FAILURE, or they would go on with an empty list.
    ASSERT_NE(r, nullptr);
    while (!PortReader_Ended(r))
        PortReader_Step(r);
    PortReader_Free(r);
}

TEST(PortReaderTest, MelodyReaderChannelCodes)
{
    std::vector<std::string> heard;
    // Filled by position: the user pointer first, then the callbacks in the order of the struct. A
    // null entry is an event the reader keeps to itself, so the order of the fields can't change
    // without changing this list.
    const PortReaderSink sink{
        &heard,
        [](void* u, int32_t c, int32_t k, int32_t) { Hear(u, "on " + std::to_string(c) + " " + std::to_string(k)); },
        nullptr,
        [](void* u, int32_t c, int32_t k) { Hear(u, "off " + std::to_string(c) + " " + std::to_string(k)); },
        [](void* u, int32_t s, int32_t a, int32_t b) {
            Hear(u, "msg " + std::to_string(s) + " " + std::to_string(a) + " " + std::to_string(b));
        },
        nullptr,
    };
    // A note byte has its selector in the top two bits and the note in the low six: 0x0A, 0x4A and
    // 0x8A are note 10 of selectors 0, 1 and 2. Note 10 sounds as key 45 in mode 1, which counts
    // from 35, and as key 55 in mode 0, which counts from 45. The value of 0xBA holds the channel
    // from bit 3 up and the mode below it, so 0x11 is channel 2 in mode 1.
    const Bytes track = {
        0, 0xFF, 0xBA, 0x01,  // channel 0 in mode 1: keys from 35
        0, 0xFF, 0xBA, 0x11,  // channel 2 too
        0, 0x0A, 4,           // selector 0 note 10 on channel 0
        0, 0x3F, 0xE5, 5,     // selector 0 now drives channel 5
        0, 0x3F, 0xE0, 0x49,  // program 9 (low six bits)
        0, 0x3F, 0xE2, 40,    // volume 40
        0, 0x3F, 0xE6, 0x7F,  // volume + 63, limited to 63
        0, 0x7F, 0xE0, 3,     // selector 1: program 3 on channel 1
        0, 0x0A, 4,           // channel 5 keeps mode 0
        0, 0x8A, 4,           // selector 2 note 10 on channel 2, mode 1
        0, 0xFF, 0xBF, 0,     // reset: what sounds ends, modes back to 0
        0, 0x8A, 4,           // selector 2 note 10 on channel 2
        8, 0xFF, 0xDF, 0,
    };
    // The second track drives channels 4 to 7.
    const Bytes second = {6, 0x0A, 1, 4, 0xFF, 0xDF, 0};
    // Selector 0 of the second track is channel 4, so its note at tick 6 appears as "on 4 55". By
    // then the note struck after the reset, of length 4, has ended.
    const Bytes melo = Melo({}, {track, second});
    PortReader* reader = PortMelody_Create(melo.data(), uint32_t(melo.size()), false, sink);
    ASSERT_NE(reader, nullptr);
    while (!PortReader_Ended(reader))
        PortReader_Step(reader);
    PortReader_Free(reader);
    // The reset ends what sounds in the order it was struck.
    const std::vector<std::string> expected = {
        "on 0 45",  "msg 197 9 0", "msg 181 7 80", "msg 181 7 126", "msg 193 3 0", "on 5 55",  "on 2 45",
        "off 0 45", "off 5 55",    "off 2 45",     "on 2 55",       "off 2 55",    "on 4 55",  "off 4 55",
    };
    // The messages are MIDI status bytes: 197 and 193 are program changes on channels 5 and 1, 181
    // a controller on channel 5. Volumes are sent doubled: 40 arrives as 80, and 40 plus 63,
    // limited to 63, as 126.
    EXPECT_EQ(heard, expected);
}

// Channel 9 is the melody's drum channel from its start and again after a
// reset: its notes take keys from 35, as the engine's sequencer plays them
// and as the drum bank the channel starts with expects them.
TEST(PortReaderTest, ChannelNineStartsAsTheDrumChannel)
{
    std::vector<std::string> heard;
    PortReaderSink sink{};
    sink.user = &heard;
    sink.noteOn = [](void* u, int32_t c, int32_t k, int32_t) { Hear(u, std::to_string(c) + " " + std::to_string(k)); };
    // The value 0x48 is 9 times 8 with mode 0, which turns channel 9 into a melodic one until the
    // reset.
    const Bytes track = {
        0, 0x3F, 0xE5, 9,     // selector 0 drives channel 9
        0, 0x7F, 0xE5, 8,     // selector 1 drives channel 8
        0, 0x0A, 1,           // note 10 on channel 9
        0, 0x4A, 1,           // and on channel 8
        2, 0xFF, 0xBA, 0x48,  // channel 9 in mode 0
        0, 0x0A, 1,
        2, 0xFF, 0xBF, 0,     // reset
        0, 0x0A, 1,
        0, 0x4A, 1,
        2, 0xFF, 0xDF, 0,
    };
    ASSERT_NO_FATAL_FAILURE(PlayThrough(Melo({}, {track}), sink));
    // Note 10 is key 45 as a drum, 55 after mode 0 is set, and 45 again after the reset. The last
    // two entries also show what a reset leaves alone: selectors 0 and 1 still drive channels 9
    // and 8 without being set again.
    EXPECT_EQ(heard, (std::vector<std::string>{"9 45", "8 55", "9 55", "9 45", "8 55"}));
}

// Every note a melody starts is ended: by its own length, at once for a
// length of 0, and whichever channels and keys sound together.
TEST(PortReaderTest, MelodyReaderEndsEveryNoteItStarts)
{
    std::vector<std::string> heard;
    PortReaderSink sink{};
    sink.user = &heard;
    sink.noteOn = [](void* u, int32_t c, int32_t k, int32_t) { Hear(u, "on " + std::to_string(c) + " " + std::to_string(k)); };
    sink.noteOff = [](void* u, int32_t c, int32_t k) { Hear(u, "off " + std::to_string(c) + " " + std::to_string(k)); };
    const struct {
        const char* what;
        Bytes track;
        // The ends come in order of time and not of striking: in the second row the note of length
        // 20 ends before the one of 30 struck first. A key struck again while it sounds takes a
        // new end, so two strikes at 0 and 5 with length 10 are ended once.
        std::vector<std::string> expected;
    } rows[] = {
        {"channel 0 key 55 beside channel 1 key 54",
         {0, 0x0A, 20, 0, 0x49, 30, 40, 0xFF, 0xDF, 0},
         {"on 0 55", "on 1 54", "off 0 55", "off 1 54"}},
        {"channel 0 key 56 beside channel 2 key 54",
         {0, 0x0B, 30, 0, 0x89, 20, 40, 0xFF, 0xDF, 0},
         {"on 0 56", "on 2 54", "off 2 54", "off 0 56"}},
        {"a note of length 0", {0, 0x0A, 0, 10, 0xFF, 0xDF, 0}, {"on 0 55", "off 0 55"}},
        {"the same key struck again sounds on", {0, 0x0A, 10, 5, 0x0A, 10, 20, 0xFF, 0xDF, 0},
         {"on 0 55", "on 0 55", "off 0 55"}},
    };
    for (const auto& row : rows) {
        // One list serves all the rows through the sink, so it has to be emptied for each.
        heard.clear();
        const Bytes melo = Melo({}, {row.track});
        PortReader* r = PortMelody_Create(melo.data(), uint32_t(melo.size()), false, sink);
        ASSERT_NE(r, nullptr) << row.what;
        while (!PortReader_Ended(r))
            PortReader_Step(r);
        PortReader_Free(r);
        EXPECT_EQ(heard, row.expected) << row.what;
    }

    // 128 notes at once: the 128th takes the place of the one nearest its
    // end, the first struck of two equally near, which ends for it.
    Bytes track;
    // Note i goes to selector i modulo 4 with note i / 4, so no channel and key occur twice and no
    // strike can stand in for another. The first two last 10 ticks, the others 200.
    for (int32_t i = 0; i < 128; ++i)
        track.insert(track.end(), {0, uint8_t((i % 4) << 6 | i / 4), uint8_t(i < 2 ? 10 : 200)});
    // The end mark comes 250 ticks later, after the longest note is over, so each end is the
    // note's own and not the melody's.
    track.insert(track.end(), {250, 0xFF, 0xDF, 0});
    heard.clear();
    ASSERT_NO_FATAL_FAILURE(PlayThrough(Melo({}, {track}), sink));
    // Guards the three accesses by index below, the highest of which is 129.
    ASSERT_GT(heard.size(), 129u);
    // Note 127 is note 31 of selector 3, key 45 plus 31. Its strike is reported first and the end
    // of the note it displaces after it.
    EXPECT_EQ(heard[127], "on 3 76");
    EXPECT_EQ(heard[128], "off 0 45");
    EXPECT_EQ(heard[129], "off 1 45") << "the other near note ends at its time";
    // Splits the events by their first word and keeps channel and key, so that the two sets can be
    // compared whatever order the notes ended in.
    std::multiset<std::string> on, off;
    for (const std::string& h : heard)
        (h.rfind("on ", 0) == 0 ? on : off).insert(h.substr(h.find(' ') + 1));
    EXPECT_EQ(on, off) << "every note struck is ended";
}

// Tempo, loop points, the end mark and the master controls act from the
// first track only, as the engine's sequencer plays them; in another track
// they only pass time.
TEST(PortReaderTest, TheFirstTracksControlsAloneSetTheMelodysTime)
{
    // 96 ticks of 10 ms: 960 ms is the melody's length wherever the other track's controls are
    // without effect.
    const Bytes plain = {96, 0xFF, 0xDF, 0};
    const struct {
        const char* what;
        Bytes first, second;
        // Tempo 250 halves the 10 ms tick of tempo 125, so 96 ticks last 480 ms when the first
        // track sets it. The loop of count 2 plays 48 ticks three times in the first track, 1,440
        // ms; in the second its 48 ticks pass once and the 96 of the first decide.
        uint32_t ms;
    } rows[] = {
        {"a tempo of the first track", {0, 0xFF, 0xC3, 250, 96, 0xFF, 0xDF, 0}, plain, 480},
        {"a tempo of the second track", plain, {0, 0xFF, 0xC3, 250, 10, 0xFF, 0xDF, 0}, 960},
        {"a relative tempo of the second track", plain, {0, 0xFF, 0xBC, 127, 10, 0xFF, 0xDF, 0}, 960},
        {"a loop of the second track", plain, {0, 0xFF, 0xDD, 0x00, 48, 0xFF, 0xDD, 0x09, 0, 0xFF, 0xDF, 0}, 960},
        {"a loop of the first track", {0, 0xFF, 0xDD, 0x00, 48, 0xFF, 0xDD, 0x09, 0, 0xFF, 0xDF, 0}, {10, 0xFF, 0xDF, 0},
         1440},
    };
    for (const auto& row : rows) {
        const Bytes melo = Melo({}, {row.first, row.second});
        PortReader* r = PortMelody_Create(melo.data(), uint32_t(melo.size()), false, PortReaderSink{});
        ASSERT_NE(r, nullptr) << row.what;
        while (!PortReader_Ended(r))
            PortReader_Step(r);
        EXPECT_EQ(PortReader_Time(r), row.ms) << row.what;
        PortReader_Free(r);
    }
    Bytes end = {0, 0xFF, 0xD0, 1, 96, 0xFF, 0xDF, 0};
    const Bytes melo = Melo({}, {plain, end});
    // The mark stands at tick 0 of the second track. If it counted there, the melody would be over
    // at once instead of after 960 ms.
    PortReader* r = PortMelody_Create(melo.data(), uint32_t(melo.size()), true, PortReaderSink{});
    ASSERT_NE(r, nullptr);
    while (!PortReader_Ended(r))
        PortReader_Step(r);
    EXPECT_EQ(PortReader_Time(r), 960u) << "the end mark of the second track";
    PortReader_Free(r);

    const Bytes endless = {0, 0xFF, 0xDD, 0x00, 10, 0x0A, 10, 0, 0xFF, 0xDD, 0x01, 0, 0xFF, 0xDF, 0};
    const PortCreateRecord record{16, 128, 0, nullptr};
    PluginPlayer* player = PlayerCreate(nullptr, 0, &record);
    ASSERT_NE(player, nullptr);
    // The same two tracks in both orders. The player is given the second melody over the first, so
    // its answer must also be worked out anew and not carried over.
    for (const auto& [tracks, infinite] : {std::pair{std::vector<Bytes>{endless, plain}, 1},
                                           std::pair{std::vector<Bytes>{plain, endless}, 0}}) {
        const Bytes data = Melo({}, tracks);
        ASSERT_EQ(PlayerSetData(player, data.data(), int32_t(data.size()), nullptr, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(PlayerIsInfinite(player), infinite) << "an endless loop in track " << (infinite ? 0 : 1);
    }
    PlayerFree(player);
}

// A note's first extension byte: its velocity in bits 2-7, an octave shift
// in bits 0-1 (up one, down two, down one).
TEST(PortReaderTest, ANotesExtensionByteGivesItsVelocityAndOctave)
{
    std::vector<std::string> heard;
    PortReaderSink sink{};
    sink.user = &heard;
    sink.noteOn = [](void* u, int32_t, int32_t k, int32_t v) { Hear(u, std::to_string(k) + " " + std::to_string(v)); };
    // The velocity's six bits are doubled: 0xFC holds 63 and gives 126, 0x81 holds 32 and gives
    // 64. The low bits move key 55 by octaves of 12: 1 makes it 67, 2 makes it 31 and 3 makes it
    // 43.
    const std::pair<uint8_t, const char*> rows[] = {
        {0x00, "55 0"}, {0x01, "67 0"}, {0x02, "31 0"}, {0x03, "43 0"}, {0xFC, "55 126"}, {0x81, "67 64"},
    };
    for (const auto& [extra, expected] : rows) {
        heard.clear();
        // The "note" chunk of value 1 is what gives each note this byte; it stands after the
        // note's length, and the 10 behind it is the delta to the end mark.
        const Bytes melo = Melo({{"note", {0, 1}}}, {{0, 0x0A, 10, extra, 10, 0xFF, 0xDF, 0}});
        PortReader* r = PortMelody_Create(melo.data(), uint32_t(melo.size()), false, sink);
        ASSERT_NE(r, nullptr);
        while (!PortReader_Ended(r))
            PortReader_Step(r);
        PortReader_Free(r);
        EXPECT_EQ(heard, std::vector<std::string>{expected}) << int(extra);
    }
}

// A plug-in player sought a minute into the melody, as the playing-time
// measurement seeks it: where it stands, and whether the melody loops
// without end (time -1 when the player refuses the data or the seek).
struct Sought {
    int32_t time;
    bool infinite;
};
Sought MeasuringSeek(const Bytes& melo)
{
    const PortCreateRecord record{16, 128, 0, nullptr};
    PluginPlayer* player = PlayerCreate(nullptr, 0, &record);
    Sought sought{-1, false};
    // The seek is tried only if the data was taken. Time and loop are read before the player is
    // freed, and on either refusal the starting values, -1 and false, are returned.
    if (PlayerSetData(player, melo.data(), int32_t(melo.size()), nullptr, nullptr, nullptr, nullptr) == 0 &&
        PlayerSeek(player, 60000) == 0)
        sought = {PlayerGetCurrentTime(player), PlayerIsInfinite(player) == 1};
    PlayerFree(player);
    return sought;
}

// A loop whose section takes no time ends after one pass: repeating it
// would never let the melody's time move on.
TEST(PortReaderTest, ALoopThatTakesNoTimeIsPlayedOnce)
{
    // The loop's start, its note and its end of count 0 all lie at tick 0; the 48 ticks come after
    // the end. Taken as endless, the loop would never reach them.
    const Bytes track = {0, 0xFF, 0xDD, 0x00, 0, 0x0A, 4, 0, 0xFF, 0xDD, 0x01, 48, 0xFF, 0xDF, 0};
    const Bytes melo = Melo({}, {track});
    int32_t notes = 0;
    PortReaderSink sink{};
    // The sink's user pointer is the counter itself, so the count of 1 proves the section wasn't
    // entered again, which the time alone couldn't show.
    sink.user = &notes;
    sink.noteOn = [](void* u, int32_t, int32_t, int32_t) { ++*static_cast<int32_t*>(u); };
    PortReader* r = PortMelody_Create(melo.data(), uint32_t(melo.size()), false, sink);
    ASSERT_NE(r, nullptr);
    while (!PortReader_Ended(r))
        PortReader_Step(r);
    EXPECT_EQ(PortReader_Time(r), 480u);
    EXPECT_EQ(notes, 1);
    PortReader_Free(r);

    // A seek, as the playing-time measurement makes, comes back.
    EXPECT_EQ(MeasuringSeek(melo).time, 480);
}

// A loop end that takes no time since its loop last went back to its start
// is passed over, though it took none either when the loop began: going
// back to the start each time would hold the melody's time where it is.
// Here the loop of count 1 goes back once a pass and the endless end is
// passed over each time, so the melody repeats 11 ticks for ever.
TEST(PortReaderTest, ALoopEndReachedAgainInNoTimeIsPassedOver)
{
    // Both ends belong to loop 0: the first, 0x01, is endless and lies at the loop's start, the
    // second, 0x05, has count 1 and comes 11 ticks later.
    const Bytes track = {0, 0xFF, 0xDD, 0x00, 0, 0xFF, 0xDD, 0x01, 11, 0xFF, 0xDD, 0x05, 0, 0xFF, 0xDF, 0};
    const Bytes melo = Melo({}, {track});
    PortReader* r = PortMelody_Create(melo.data(), uint32_t(melo.size()), false, PortReaderSink{});
    ASSERT_NE(r, nullptr);
    // Each step reads one round of 11 ticks, 110 ms: the times are 0, 110, 220, 330 and 440. Two
    // rounds would be all if the count of 1 were used up for good, so five show that it starts
    // afresh.
    for (uint32_t pass = 0; pass < 5; ++pass) {
        PortReader_Step(r);
        ASSERT_EQ(PortReader_Time(r), 110 * pass);
    }
    EXPECT_FALSE(PortReader_Ended(r));
    PortReader_Free(r);

    // The playing-time measurement's seek comes back, and finds no end.
    const Sought sought = MeasuringSeek(melo);
    EXPECT_GE(sought.time, 60000);
    EXPECT_TRUE(sought.infinite);
}

// A seek passes over the passes of a loop that repeat the last one, as a
// load's measure seeks through melodies looped for hours: it leaves the
// melody where playing each pass would, so what plays after the seek, and
// every channel message the seek passed on, are those of the same melody
// with its loops written out. Sections of notes, of a note held over the
// loop's end, of two tempos, of a tempo or a master volume moving each
// pass up to its limit, and of a channel message.
TEST(PortReaderTest, ASeekThroughRepeatedPassesLeavesTheMelodyWherePlayingThemWould)
{
    struct Heard {
        PortReader* reader = nullptr;
        // Off while the seek runs, as notes met on the way are not meant to be compared. Channel
        // messages are recorded all the same, since they set what the notes afterwards sound like.
        bool playing = false;
        std::vector<std::string> events;
    };
    // Seeks to the position, then plays on, and returns what was heard as text. Each entry carries
    // the reader's time, so two melodies compare equal only if their events agree in time as well
    // as in order.
    auto run = [](const Bytes& track, uint32_t position) {
        const Bytes melo = Melo({}, {track});
        Heard heard;
        PortReaderSink sink{};
        sink.user = &heard;
        sink.noteOn = [](void* u, int32_t channel, int32_t key, int32_t) {
            auto* h = static_cast<Heard*>(u);
            if (h->playing)
                h->events.push_back("note " + std::to_string(PortReader_Time(h->reader)) + " " +
                                    std::to_string(channel) + "/" + std::to_string(key) + " volume " +
                                    std::to_string(PortReader_MasterVolume(h->reader)));
        };
        sink.channelMessage = [](void* u, int32_t status, int32_t a, int32_t b) {
            auto* h = static_cast<Heard*>(u);
            h->events.push_back("message " + std::to_string(PortReader_Time(h->reader)) + " " +
                                std::to_string(status) + " " + std::to_string(a) + " " + std::to_string(b));
        };
        heard.reader = PortMelody_Create(melo.data(), uint32_t(melo.size()), false, sink);
        if (!heard.reader)
            return std::vector<std::string>{"not read"};
        PortReader_SeekTo(heard.reader, position);
        heard.events.push_back("sought " + std::to_string(PortReader_Time(heard.reader)));
        heard.playing = true;
        // Sixty steps are enough to compare how the melody goes on without playing all of it; a
        // melody that ends sooner is marked as ended.
        for (int32_t step = 0; step < 60 && !PortReader_Ended(heard.reader); ++step)
            PortReader_Step(heard.reader);
        heard.events.push_back("at " + std::to_string(PortReader_Time(heard.reader)) +
                               (PortReader_Ended(heard.reader) ? " ended" : ""));
        PortReader_Free(heard.reader);
        return heard.events;
    };
    const struct {
        const char* what;
        // One pass of the section. The tempo rises by 20 a pass from 125 and reaches 255 in the
        // seventh; the master volume falls by 9 from 100 and reaches 0 in the twelfth. Up to there
        // the passes differ and can't be skipped as repeats; after it they are alike.
        Bytes section;
    } rows[] = {
        {"notes", {4, 0x0C, 3, 4, 0x10, 3, 8, 0x13, 6}},
        {"a note held over the end", {4, 0x0C, 3, 2, 0x10, 9}},
        {"two tempos", {0, 0xFF, 0xC3, 100, 5, 0x0C, 3, 0, 0xFF, 0xC3, 130, 7, 0x10, 3}},
        {"a tempo rising to its top", {0, 0xFF, 0xBC, 84, 6, 0x0C, 3}},
        {"a master volume falling to its bottom", {0, 0xFF, 0xBD, 55, 6, 0x0C, 3}},
        {"a channel message", {0, 0x3F, 0xE2, 40, 6, 0x0C, 3}},
    };
    struct Shape {
        std::string what;
        Bytes looped, written;
    };
    std::vector<Shape> shapes;
    for (const auto& row : rows) {
        // 15 passes in each of two nested loops, and the 225 passes written out.
        Shape shape{row.what, {0, 0xFF, 0xDD, 0x00, 0, 0xFF, 0xDD, 0x40}, {}};
        shape.looped.insert(shape.looped.end(), row.section.begin(), row.section.end());
        // The inner loop's end comes first, both with count 14. 15 times 15 passes make the 225
        // written out below.
        shape.looped.insert(shape.looped.end(), {0, 0xFF, 0xDD, 0x40 | 14 << 2 | 1, 0, 0xFF, 0xDD, 14 << 2 | 1});
        for (int32_t pass = 0; pass < 225; ++pass)
            shape.written.insert(shape.written.end(), row.section.begin(), row.section.end());
        shapes.push_back(shape);
    }
    {
        // A loop whose end lies before its start within another loop's
        // section: the section plays A C B first, then A B twice (going back
        // past C to the inner start) and A C B once (the inner loop done) in
        // turn, so no two passes in a row stand alike.
        const Bytes a = {4, 0x0C, 3}, c = {6, 0x13, 3}, b = {5, 0x10, 3};
        Shape shape{"a loop ending before its start", {0, 0xFF, 0xDD, 0x80}, {}};
        // On the first pass the end of loop 3 comes before any start of it and is passed over.
        // From then on it goes back to its start behind C, twice for its count of 2, and on the
        // third time it is used up and C plays.
        shape.looped = Cat({shape.looped, a, {0, 0xFF, 0xDD, 0xC0 | 2 << 2 | 1}, c, {0, 0xFF, 0xDD, 0xC0}, b,
                            {0, 0xFF, 0xDD, 0x80 | 14 << 2 | 1}});
        shape.written = Cat({a, c, b});
        // Passes 2 and 3 leave C out and pass 4 has it, and so on in threes: of the 15 passes, 1,
        // 4, 7, 10 and 13 play C.
        for (int32_t pass = 2; pass <= 15; ++pass)
            shape.written = (pass - 2) % 3 == 2 ? Cat({shape.written, a, c, b}) : Cat({shape.written, a, b});
        shapes.push_back(shape);
    }
    for (Shape& shape : shapes) {
        // Both tracks get the same end mark here and not in their builders, so that sections could
        // be joined freely before.
        for (Bytes* track : {&shape.looped, &shape.written})
            track->insert(track->end(), {0, 0xFF, 0xDF, 0});
        // From no seek at all, through positions inside a pass, to 1,000,000 ms, which is past the
        // end of every shape: the longest, the notes, lasts 225 times 160 ms, or 36,000.
        for (const uint32_t position : {0u, 100u, 1237u, 5000u, 17777u, 40000u, 1000000u}) {
            SCOPED_TRACE(shape.what + " to " + std::to_string(position) + " ms");
            EXPECT_EQ(run(shape.looped, position), run(shape.written, position));
        }
        const Bytes looped_melo = Melo({}, {shape.looped}), written_melo = Melo({}, {shape.written});
        TlHandle a = MediaResource_CreateFromMemory(looped_melo.data(), int32_t(looped_melo.size()));
        TlHandle b = MediaResource_CreateFromMemory(written_melo.data(), int32_t(written_melo.size()));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(MediaResource_GetDuration(a), MediaResource_GetDuration(b)) << shape.what;
        // Equality alone would also hold for two melodies measured as empty or as endless; a
        // duration above 0 rules out both.
        EXPECT_GT(MediaResource_GetDuration(a), 0) << shape.what;
        MediaResource_Free(a);
        MediaResource_Free(b);
    }
}

// An endless loop of the longest deltas at the slowest tick passes 2^32 ms
// within 132 rounds and 2^32 ticks within 65,537: the clock stops at its
// last time and never runs back.
TEST(PortReaderTest, AnEndlessLoopOfLongDeltasNeverTurnsTheClockBack)
{
    // 0xC0 with 20 gives 6 ticks a beat at tempo 20, 500 ms a tick. 0xDC adds 255 times 256 ticks
    // to a delta of 255, so each round takes 65,535 ticks or 32,767,500 ms. The 32 bits of
    // milliseconds are full in round 132.
    const Bytes track = {0,    0xFF, 0xC0, 20, 0, 0xFF, 0xDD, 0x00, 0,    0xFF, 0xDC, 0xFF,
                         0xFF, 0xFF, 0xB1, 0,  0, 0xFF, 0xDD, 0x01, 0,    0xFF, 0xDF, 0};
    const Bytes melo = Melo({}, {track});
    PortReader* r = PortMelody_Create(melo.data(), uint32_t(melo.size()), false, PortReaderSink{});
    ASSERT_NE(r, nullptr);
    uint32_t last = PortReader_Time(r);
    // 70,000 steps go past the 65,537 rounds at which the ticks overflow as well. The loop has no
    // end of its own, so the limit is what ends the test.
    for (int32_t step = 0; step < 70000 && !PortReader_Ended(r); ++step) {
        PortReader_Step(r);
        // Compares with the step before and not with a computed time, as a clock that wraps would
        // show itself by falling.
        ASSERT_GE(PortReader_Time(r), last) << step;
        last = PortReader_Time(r);
    }
    EXPECT_EQ(last, UINT32_MAX);
    PortReader_Free(r);
}

// Whether a melody loops without end is known as soon as it is set, past
// events of every length.
TEST(PortReaderTest, AnEndlessLoopIsFoundBeforeTheMelodyPlays)
{
    const Bytes v0400 = {0x30, 0x34, 0x30, 0x30};
    const Bytes loop = {0, 0xFF, 0xDD, 0x00, 10, 0x0A, 10, 0, 0xFF, 0xDD, 0x01, 0, 0xFF, 0xDF, 0};
    // Two notes before the loop, whose bytes read a byte out of step do
    // not fall back into it.
    const auto after = [&loop](Bytes head) {
        // The values 63 and 221 are the second note's surroundings chosen to be read as an event
        // if the reading is out of step: 221 is 0xDD, the loop code.
        head.insert(head.end(), {0, 0x4A, 63, 221, 0x0B, 16});
        head.insert(head.end(), loop.begin(), loop.end());
        return head;
    };
    const struct {
        const char* what;
        std::vector<std::pair<std::string, Bytes>> info;
        Bytes track;
        // The answer needs the lengths of all events before the loop, which depend on the version
        // and the chunks. In the row of notes with two extension bytes one of those is 0xFF, which
        // must be taken as data. A start has bit 0 clear, so its count of 0 doesn't make an
        // endless loop.
        int32_t infinite;
    } rows[] = {
        {"a loop of count 0", {}, loop, 1},
        {"after a resource event", {{"vers", v0400}}, after({0, 0x7F, 0x00, 0x05}), 1},
        {"after a resource event with its extension", {{"vers", v0400}, {"exst", {0, 1}}},
         after({0, 0x7F, 0x00, 0x05, 0x10}), 1},
        {"after code 1 of the sample selector", {{"vers", v0400}, {"exst", {0, 3}}}, after({0, 0x7F, 0x01, 0x09}), 1},
        {"after code 2 of the sample selector, an extended event", {{"vers", v0400}, {"exst", {0, 2}}},
         after({0, 0x7F, 0x02, 0x09, 0x09, 0x09}), 1},
        {"after notes of two extension bytes", {{"note", {0, 2}}},
         {0, 0x05, 10, 0x09, 0xFF, 0, 0xFF, 0xDD, 0x00, 10, 0x0A, 10, 0x09, 0x09, 0, 0xFF, 0xDD, 0x01, 0, 0xFF, 0xDF, 0}, 1},
        {"a loop of count 2", {}, {0, 0xFF, 0xDD, 0x00, 10, 0x0A, 10, 0, 0xFF, 0xDD, 0x09, 0, 0xFF, 0xDF, 0}, 0},
        {"a loop start of count 0", {}, {0, 0xFF, 0xDD, 0x40, 10, 0x0A, 10, 0, 0xFF, 0xDF, 0}, 0},
    };
    const PortCreateRecord record{16, 128, 0, nullptr};
    PluginPlayer* player = PlayerCreate(nullptr, 0, &record);
    ASSERT_NE(player, nullptr);
    // One player takes all the melodies in turn; a row that isn't infinite after one that was
    // shows that the answer is renewed.
    for (const auto& row : rows) {
        const Bytes melo = Melo(row.info, {row.track});
        ASSERT_EQ(PlayerSetData(player, melo.data(), int32_t(melo.size()), nullptr, nullptr, nullptr, nullptr), 0)
            << row.what;
        EXPECT_EQ(PlayerIsInfinite(player), row.infinite) << row.what;
    }
    PlayerFree(player);
}

TEST(PortReaderTest, MelodyReaderMasterVolumeProgramBytesAndTexts)
{
    std::vector<std::string> heard;
    PortReaderSink sink{};
    sink.user = &heard;
    sink.programByte = [](void* u, int32_t c, int32_t v) { Hear(u, "program " + std::to_string(c) + " " + std::to_string(v)); };
    // The text comes with its length and isn't taken to end in a zero, so the string is built from
    // both.
    sink.text = [](void* u, int32_t i, const uint8_t* b, uint32_t n) {
        Hear(u, "text " + std::to_string(i) + " " + std::string(reinterpret_cast<const char*>(b), n));
    };
    const struct {
        const char* what;
        Bytes track;
        // 0xBD moves the volume by its value less 64: 74 adds 10 to 90, 0 takes 64 from 5 and
        // stops at 0, and 127 adds 63 to the 100 of the start and stops at 127. The last row sends
        // the code with selector 2, which is not the one that controls the master volume.
        int32_t volume;
    } rows[] = {
        {"at the start", {48, 0xFF, 0xDF, 0}, 100},
        {"0xB0 sets it", {0, 0xFF, 0xB0, 90, 0, 0xFF, 0xDF, 0}, 90},
        {"0xB0 at most 127", {0, 0xFF, 0xB0, 200, 0, 0xFF, 0xDF, 0}, 127},
        {"0xBD relative", {0, 0xFF, 0xB0, 90, 0, 0xFF, 0xBD, 74, 0, 0xFF, 0xDF, 0}, 100},
        {"0xBD not below 0", {0, 0xFF, 0xB0, 5, 0, 0xFF, 0xBD, 0, 0, 0xFF, 0xDF, 0}, 0},
        {"0xBD not above 127", {0, 0xFF, 0xBD, 127, 0, 0xFF, 0xDF, 0}, 127},
        {"0xBF resets it", {0, 0xFF, 0xB0, 90, 0, 0xFF, 0xBF, 0, 0, 0xFF, 0xDF, 0}, 100},
        {"another track's selector leaves it", {0, 0xBF, 0xB0, 90, 0, 0xFF, 0xDF, 0}, 100},
    };
    for (const auto& row : rows) {
        const Bytes melo = Melo({}, {row.track});
        PortReader* r = PortMelody_Create(melo.data(), uint32_t(melo.size()), false, sink);
        ASSERT_NE(r, nullptr) << row.what;
        while (!PortReader_Ended(r))
            PortReader_Step(r);
        EXPECT_EQ(PortReader_MasterVolume(r), row.volume) << row.what;
        PortReader_Free(r);
    }
    heard.clear();
    // The first event is the second master control, read back below as 7. The other two send
    // program bytes with selector 1, which is channel 1: 24 is the last one passed on.
    const Bytes track = {0, 0xFF, 0xB1, 7, 0, 0x7F, 0xE7, 24, 0, 0x7F, 0xE7, 25, 0, 0xFF, 0xDF, 0};
    const Bytes melo = Melo({{"titl", {'T', 'u', 'n', 'e'}}, {"copy", {'C'}}, {"auth", {'A', 'u'}}, {"titl", {'X'}}},
                            {track});
    PortReader* r = PortMelody_Create(melo.data(), uint32_t(melo.size()), false, sink);
    ASSERT_NE(r, nullptr);
    while (!PortReader_Ended(r))
        PortReader_Step(r);
    EXPECT_EQ(PortReader_MasterSecond(r), 7);
    PortReader_Free(r);
    // Only the first title counts; a program byte of 25 or more is not sent.
    const std::vector<std::string> expected = {"text 1 Tune", "text 4 C", "text 6 Au", "program 1 24"};
    EXPECT_EQ(heard, expected);
}

TEST(PortReaderTest, DataOfOneResourceAlonePlaysItOnce)
{
    struct Heard {
        // The slot starts at -1 so that the 0 expected must have come with a call.
        int32_t plays = 0, slot = -1, velocity = 0, ended = 0;
        uint32_t length = 0;
    } heard;
    PortReaderSink sink{};
    sink.user = &heard;
    sink.ended = [](void* u) { ++static_cast<Heard*>(u)->ended; };
    sink.sample = [](void* u, int32_t, int32_t slot, int32_t velocity, const uint8_t*, uint32_t length) {
        auto* h = static_cast<Heard*>(u);
        ++h->plays, h->slot = slot, h->velocity = velocity, h->length = length;
    };
    // The reader asks here whether a resource's code can be played; 0x82 alone is accepted, which
    // makes 0x84 below a refusal by the module.
    sink.acceptsAudio = [](void*, int32_t code) { return code == 0x82; };
    const auto resourceOnly = [](const Bytes& vers, uint8_t code) {
        // Builds a melody with no tracks and one "adat" chunk behind the info block.
        Bytes melo = Melo({{"vers", vers}}, {});
        Bytes chunk;
        PutChunk(chunk, "adat", {0, 2, code, 0, 1, 2, 3});
        melo.insert(melo.end(), chunk.begin(), chunk.end());
        // The chunk was added after Melo had written its size, so the four size bytes are written
        // again; otherwise the header would announce a melody that ends before the resource.
        const uint32_t size = uint32_t(melo.size() - 8);
        melo[4] = uint8_t(size >> 24), melo[5] = uint8_t(size >> 16), melo[6] = uint8_t(size >> 8), melo[7] = uint8_t(size);
        return melo;
    };
    const Bytes v0401 = {0x30, 0x34, 0x30, 0x31}, v0301 = {0x30, 0x33, 0x30, 0x31};
    Bytes melo = resourceOnly(v0401, 0x82);
    PortReader* r = PortMelody_Create(melo.data(), uint32_t(melo.size()), false, sink);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(PortReader_Ended(r));
    // The resource is played in these two steps and the reader has ended after them. A count of
    // one play shows that the second step doesn't strike it again.
    PortReader_Step(r);
    PortReader_Step(r);
    EXPECT_TRUE(PortReader_Ended(r));
    EXPECT_EQ(heard.plays, 1);
    EXPECT_EQ(heard.slot, 0);
    EXPECT_EQ(heard.velocity, 127);
    // All seven bytes of the chunk's body are handed over, the bytes in front of the data
    // included.
    EXPECT_EQ(heard.length, 7u);
    EXPECT_EQ(heard.ended, 1);
    // A rewind also works on a reader that has ended, and the next step plays the resource from
    // the beginning.
    PortReader_Rewind(r);
    PortReader_Step(r);
    EXPECT_EQ(heard.plays, 2) << "a rewind plays it again";
    PortReader_Free(r);

    melo = resourceOnly(v0301, 0x82);
    EXPECT_EQ(PortMelody_Create(melo.data(), uint32_t(melo.size()), false, sink), nullptr) << "version 03";
    melo = resourceOnly(v0401, 0x84);
    EXPECT_EQ(PortMelody_Create(melo.data(), uint32_t(melo.size()), false, sink), nullptr) << "a code the module refuses";
    // Without the callback there is nobody to accept a code, and the same data that was read above
    // is refused; with no tracks there is nothing else to play.
    sink.acceptsAudio = nullptr;
    melo = resourceOnly(v0401, 0x82);
    EXPECT_EQ(PortMelody_Create(melo.data(), uint32_t(melo.size()), false, sink), nullptr) << "no audio module";
}


}  // namespace
