// The plug-in module as the earlier library binds it: loaded by its file
// name beside an ini file that names the synthesizer, playing a melody
// through the melody engine's port into frames of ten channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/sys/library.h"
#include "sound/modules/tests/front_window.h"
#include "sound/modules/tests/peak_frequency.h"
#include "sound/modules/toneplug5_api.h"
#include "sound/tonelib5/tl5_player.h"
#include "sound/tonelib5zq/tl_api.h"
#include "sound/tonelib5zq/tests/melody_render.h"
#include "sound/toneplug5/tests/melo_data.h"

namespace {

namespace fs = std::filesystem;

// A folder holding a copy of the module (it finds its ini file beside its
// real path), with the synthesizer, the test audio module and the ini file
// beside it.
struct PluginFolder {
    fs::path root;
    plat::Library module;
    const SoundLibPluginQto5API* api = nullptr;
    PluginFolder(const char* name, const std::string& ini)
        : root(fs::temp_directory_path() / ("tp5_" + std::string(name) + "_" + std::to_string(::getpid())))
    {
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy_file(NX_BIN_DIR "/Lib/toneplug5.so", root / "toneplug5.so");
        fs::create_symlink(NX_BIN_DIR "/Conf/tonegen.so", root / "tonegen.so");
        fs::create_symlink(TP5_FAKE_AUDIO, root / "audio.so");
        std::ofstream(root / "toneplug5.ini") << ini;
        if (module.load((root / "toneplug5.so").string()))
            if (auto entry = module.function<SoundLibPluginEntryProc>("SoundLibPluginQto5Entry"))
                api = entry();
    }
    ~PluginFolder()
    {
        module.unload();
        fs::remove_all(root);
    }
};

std::vector<uint8_t> SmfOf(const std::vector<MelodyNote>& notes)
{
    const std::vector<uint8_t> track = SmfTrackOf(notes);
    // Division 500 at the default tempo: one tick a millisecond.
    std::vector<uint8_t> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xF4, 'M', 'T', 'r', 'k'};
    const uint32_t n = uint32_t(track.size());
    smf.insert(smf.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    smf.insert(smf.end(), track.begin(), track.end());
    return smf;
}

double KeyHz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

struct Frames {
    std::vector<int32_t> left, right, aux;
    int32_t result = 0;
};

Frames Render(const SoundLibPluginQto5API* api, PluginPlayerHandle player, int blocks)
{
    constexpr int kFrame = 4096;
    std::vector<std::vector<int32_t>> channels(10, std::vector<int32_t>(kFrame));
    int32_t* table[10];
    for (int c = 0; c < 10; ++c)
        table[c] = channels[c].data();
    Frames f;
    for (int b = 0; b < blocks && f.result == 0 && api->state(player) == 3; ++b) {
        f.result = api->getFrame(player, table, kFrame);
        f.left.insert(f.left.end(), channels[0].begin(), channels[0].end());
        f.right.insert(f.right.end(), channels[1].begin(), channels[1].end());
        for (int c = 2; c < 10; ++c)
            f.aux.insert(f.aux.end(), channels[c].begin(), channels[c].end());
    }
    return f;
}

int32_t Peak(const std::vector<int32_t>& pcm, size_t from, size_t count)
{
    int32_t peak = 0;
    for (size_t i = from; i < from + count && i < pcm.size(); ++i)
        peak = std::max(peak, std::abs(pcm[i]));
    return peak;
}

PluginCreateRecord CreateRecord()
{
    PluginCreateRecord r{};
    r.size = sizeof r;
    for (auto& pair : r.channels)
        pair[0] = -1, pair[1] = 0;
    r.frameSize = 4096;
    return r;
}

// Each note sounds at its key's pitch while it is held, on both sides of
// the dry mix and on none of the 3D channels; the melody then ends with
// the end event and the player's state 4.
TEST(PluginModule, MelodySoundsThroughTheSynthesizerTheIniNames)
{
    PluginFolder folder("sounding", "[PLUGIN]\nSYNTH=tonegen.dll\n");
    ASSERT_NE(folder.api, nullptr) << folder.module.error();
    const SoundLibPluginQto5API* api = folder.api;
    PluginVersionRecord version{};
    version.size = sizeof version;
    ASSERT_EQ(api->version(&version), 0);
    EXPECT_STREQ(version.version, "1.0.0.0");
    EXPECT_EQ(std::string(version.joined), std::string(version.description) + " " + version.version);
    version.size = 771;
    EXPECT_EQ(api->version(&version), -3);

    const std::vector<MelodyNote> melody = {
        {0, 60, 0, 400}, {0, 64, 1000, 400}, {0, 67, 1500, 400}, {0, 72, 2000, 400}};
    const std::vector<uint8_t> smf = SmfOf(melody);
    const PluginCreateRecord record = CreateRecord();
    PluginPlayerHandle player = api->createPlayer(&record);
    ASSERT_NE(player, nullptr);
    struct Seen {
        std::vector<int32_t> events;
        static void Note(int32_t event, void* user) { static_cast<Seen*>(user)->events.push_back(event); }
    } seen;
    const PluginEventRecord events{16, 0, Seen::Note, &seen};
    ASSERT_EQ(api->setEventCallback(player, &events), 0);
    ASSERT_EQ(api->setData(player, smf.data(), int32_t(smf.size())), 0);
    ASSERT_EQ(api->play(player), 0);
    const Frames f = Render(api, player, 20);
    ASSERT_EQ(f.result, 0);
    ASSERT_GE(f.left.size(), 2400u * 32);
    for (const MelodyNote& n : melody) {
        SCOPED_TRACE(testing::Message() << "key " << n.key);
        const size_t from = size_t(n.onsetMs + 100) * 32;
        const double hz = sound_test::PeakFrequency(f.left, from, 8192, 32000.0);
        EXPECT_NEAR(12 * std::log2(hz / KeyHz(n.key)), 0.0, 0.3);
        EXPECT_GT(Peak(f.left, from, 8192), 0);
        EXPECT_GT(Peak(f.right, from, 8192), 0);
    }
    EXPECT_LT(Peak(f.left, 700 * 32, 250 * 32), Peak(f.left, 100 * 32, 200 * 32) / 10)
        << "the first note was released";
    EXPECT_EQ(Peak(f.aux, 0, f.aux.size()), 0);
    EXPECT_EQ(api->state(player), 4);
    EXPECT_EQ(seen.events, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(api->freePlayer(player), 0);
}

// Without a synthesizer the engine still keeps time: the melody plays to
// its end in silence. So it does at the ini file's synthesizer level 0,
// which holds from the first note.
TEST(PluginModule, SilentSynthesizersKeepTime)
{
    const struct {
        const char* name;
        const char* ini;
    } rows[] = {{"silent", "[PLUGIN]\nSYNTH=missing.dll\n"},
                {"level", "[PLAYER1]\nSYNTH_VOLUME=0\n[PLUGIN]\nSYNTH=tonegen.dll\n"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PluginFolder folder(row.name, row.ini);
        ASSERT_NE(folder.api, nullptr) << folder.module.error();
        const std::vector<uint8_t> smf = SmfOf({{0, 60, 0, 300}});
        const PluginCreateRecord record = CreateRecord();
        PluginPlayerHandle player = folder.api->createPlayer(&record);
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(folder.api->setData(player, smf.data(), int32_t(smf.size())), 0);
        EXPECT_EQ(folder.api->playLength(smf.data(), int32_t(smf.size())), 300);
        ASSERT_EQ(folder.api->play(player), 0);
        const Frames f = Render(folder.api, player, 4);
        ASSERT_FALSE(f.left.empty());
        EXPECT_EQ(Peak(f.left, 0, f.left.size()), 0);
        EXPECT_EQ(folder.api->state(player), 4);
    }
}

// The audio module the ini file names is loaded by its file name, and one
// whose table is of another version is not used.
TEST(PluginModule, AudioModuleOfTheIniFileAndItsVersion)
{
    plat::Library fake;
    ASSERT_TRUE(fake.load(TP5_FAKE_AUDIO)) << fake.error();
    const auto creates = fake.function<int32_t (*)()>("FakeAudioCreates");
    ASSERT_NE(creates, nullptr);
    // A folder of its own for each: a module copy may stay loaded.
    const struct {
        const char* folder;
        const char* size;
        bool used;
    } rows[] = {{"audio72", "72", true}, {"audio68", "68", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        ::setenv("TP5_FAKE_AUDIO_SIZE", row.size, 1);
        const int32_t before = creates();
        {
            PluginFolder folder(row.folder, "[PLUGIN]\nSYNTH=tonegen.dll\nAUDIO=audio.dll\n");
            ASSERT_NE(folder.api, nullptr) << folder.module.error();
            const PluginCreateRecord record = CreateRecord();
            PluginPlayerHandle player = folder.api->createPlayer(&record);
            ASSERT_NE(player, nullptr);
            EXPECT_EQ(folder.api->freePlayer(player), 0);
        }
        EXPECT_EQ(creates() > before, row.used);
    }
    ::unsetenv("TP5_FAKE_AUDIO_SIZE");
}

// The information a parse gives: a melody's texts by item and, last, the
// 3D sources it asks for; a standard MIDI file's track name and copyright.
TEST(PluginModule, ParseDataFillsTheInformationRecord)
{
    PluginFolder folder("parse", "[PLUGIN]\nSYNTH=tonegen.dll\n");
    ASSERT_NE(folder.api, nullptr) << folder.module.error();
    using tp5_test::Text;
    const tp5_test::Bytes track = {0, 0x18, 0x30, 0x40, 0xFF, 0xDF, 0};
    const tp5_test::Bytes melo = tp5_test::Melo(
        {{"vers", Text("0400")}, {"titl", Text("Sea")}, {"date", Text("20261231")}, {"copy", Text("(c) us")},
         {"thrd", {2}}},
        track);
    std::vector<uint8_t> info(kMelodyInfoSize);
    const uint32_t size = kMelodyInfoSize;
    std::memcpy(info.data(), &size, 4);
    ASSERT_EQ(folder.api->parseData(melo.data(), int32_t(melo.size()), info.data()), 0);
    const auto text = [&](int type) { return std::string(reinterpret_cast<const char*>(info.data()) + kMelodyInfoTexts + (type - 1) * 256); };
    EXPECT_EQ(text(1), "Sea");
    EXPECT_EQ(text(2), "0400");
    EXPECT_EQ(text(3), "20261231");
    EXPECT_EQ(text(4), "(c) us");
    EXPECT_EQ(text(6), "");
    int32_t sources = 0;
    std::memcpy(&sources, info.data() + kMelodyInfoLastWord, 4);
    EXPECT_EQ(sources, 2);

    std::vector<uint8_t> smf = SmfOf({{0, 60, 0, 100}});
    const uint8_t name[] = {0, 0xFF, 0x03, 4, 'T', 'u', 'n', 'e'};
    smf.insert(smf.begin() + 22, name, name + sizeof name);
    smf[21] = uint8_t(smf[21] + sizeof name);
    ASSERT_EQ(folder.api->parseData(smf.data(), int32_t(smf.size()), info.data()), 0);
    EXPECT_EQ(text(1), "Tune");
    EXPECT_EQ(text(2), "") << "the earlier melody's texts are gone";
    std::memcpy(&sources, info.data() + kMelodyInfoLastWord, 4);
    EXPECT_EQ(sources, 0);
    const uint8_t junk[] = {'j', 'u', 'n', 'k'};
    EXPECT_EQ(folder.api->parseData(junk, 4, info.data()), -12);
}

// A melody's 3D movement reaches the player's 3D callback while it plays,
// in the player's units; a source the melody does not ask for is not heard.
TEST(PluginModule, ThreeDMovementsReachThePlayersCallback)
{
    PluginFolder folder("moves", "[PLAYER1]\n3DDISTANCE=64\n[PLUGIN]\nSYNTH=tonegen.dll\n");
    ASSERT_NE(folder.api, nullptr) << folder.module.error();
    const tp5_test::Bytes track = {
        0,    0x7F, 0xF0, 0, 6, 1, 100, 158, 138, 0, 0x30,  // source 1 of 2 moves over 48 ticks
        0,    0x7F, 0xF0, 0, 6, 2, 100, 158, 138, 0, 0x30,  // source 2: none
        0,    0x18, 0x30,                                  // a note
        0x40, 0xFF, 0xDF, 0};
    const tp5_test::Bytes melo = tp5_test::Melo({{"vers", tp5_test::Text("0400")}, {"thrd", {2}}}, track);
    const PluginCreateRecord record = CreateRecord();
    PluginPlayerHandle player = folder.api->createPlayer(&record);
    ASSERT_NE(player, nullptr);
    struct Moves {
        std::vector<tl5::Event3DRecord> seen;
        static int32_t Record(const void* event, void* user)
        {
            static_cast<Moves*>(user)->seen.push_back(*static_cast<const tl5::Event3DRecord*>(event));
            return 0;
        }
    } moves;
    const Plugin3DCallbackRecord callback{kPlugin3DCallbackRecordSize, Moves::Record, &moves};
    EXPECT_EQ(folder.api->set3DEventCallback(player, &callback), -12) << "no data yet";
    ASSERT_EQ(folder.api->setData(player, melo.data(), int32_t(melo.size())), 0);
    ASSERT_EQ(folder.api->set3DEventCallback(player, &callback), 0);
    ASSERT_EQ(folder.api->play(player), 0);
    (void)Render(folder.api, player, 4);
    ASSERT_EQ(moves.seen.size(), 1u);
    const tl5::Event3DRecord& e = moves.seen[0];
    EXPECT_EQ(e.size, 40u);
    EXPECT_EQ(e.source, 3);
    EXPECT_EQ(e.timeMs, 480) << "48 ticks at tempo 125";
    EXPECT_DOUBLE_EQ(e.distance, 100 * 64 / 128 * 0.05);
    EXPECT_DOUBLE_EQ(e.azimuth, 90.0);
    EXPECT_DOUBLE_EQ(e.elevation, 30.0);
    EXPECT_EQ(folder.api->freePlayer(player), 0);

    // Only data of versions 4 and 5 move their sources, and only as many as
    // "thrd" asks for (a count above 30 asks for none).
    const struct {
        const char* version;
        uint8_t sources;
        size_t heard;
    } rows[] = {{"0500", 2, 1}, {"0300", 2, 0}, {"0400", 31, 0}, {"0400", 3, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.version << " " << int(row.sources));
        const tp5_test::Bytes data =
            tp5_test::Melo({{"vers", tp5_test::Text(row.version)}, {"thrd", {row.sources}}}, track);
        PluginPlayerHandle p = folder.api->createPlayer(&record);
        ASSERT_NE(p, nullptr);
        moves.seen.clear();
        ASSERT_EQ(folder.api->setData(p, data.data(), int32_t(data.size())), 0);
        ASSERT_EQ(folder.api->set3DEventCallback(p, &callback), 0);
        ASSERT_EQ(folder.api->play(p), 0);
        (void)Render(folder.api, p, 4);
        EXPECT_EQ(moves.seen.size(), row.heard);
        EXPECT_EQ(folder.api->freePlayer(p), 0);
    }
}

}  // namespace

namespace {

// The earlier library installed with the plug-in where its ini file says,
// writing what its players stream to a wave file.
struct LibraryFolder {
    fs::path root = fs::temp_directory_path() / ("tp5_library_" + std::to_string(::getpid()));
    sound_test::FrontWindow front;
    plat::Library library;
    const SoundLibraryQto5API* api = nullptr;
    LibraryFolder()
    {
        fs::remove_all(root);
        fs::create_directories(root / "Lib");
        fs::create_directories(root / "Plug");
        fs::copy_file(NX_BIN_DIR "/Lib/tonelib5.so", root / "Lib" / "tonelib5.so");
        std::ofstream(root / "Lib" / "tonelib5.ini") << "[SOUNDLIB]\nPLUGINDIR=Plug\nPLUGIN=toneplug5.dll\n";
        fs::copy_file(NX_BIN_DIR "/Lib/toneplug5.so", root / "Plug" / "toneplug5.so");
        fs::create_symlink(NX_BIN_DIR "/Conf/tonegen.so", root / "Plug" / "tonegen.so");
        std::ofstream(root / "Plug" / "toneplug5.ini") << "[PLUGIN]\nSYNTH=tonegen.dll\n";
        ::setenv("NEXASIM_AUDIO", ("wav:" + (root / "out.wav").string()).c_str(), 1);
        if (library.load((root / "Lib" / "tonelib5.so").string()))
            if (auto entry = library.function<const SoundLibraryQto5API* (*)()>("SoundLibraryQto5Entry"))
                api = entry();
    }
    ~LibraryFolder()
    {
        library.unload();
        ::unsetenv("NEXASIM_AUDIO");
        fs::remove_all(root);
    }
    // The left channel of the wave file and its rate.
    std::vector<int16_t> Left(int32_t* rate) const
    {
        std::ifstream in(root / "out.wav", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> left;
        if (bytes.size() < 44)
            return left;
        uint16_t channels;
        std::memcpy(&channels, bytes.data() + 22, 2);
        std::memcpy(rate, bytes.data() + 24, 4);
        for (size_t at = 44; at + 2u * channels <= bytes.size(); at += 2u * channels) {
            int16_t v;
            std::memcpy(&v, bytes.data() + at, 2);
            left.push_back(v);
        }
        return left;
    }
};

// The kernel's way: a media resource and a player of the earlier library,
// which pulls the plug-in's frames and streams them out. The notes are heard
// at their pitches.
TEST(PluginModule, TheEarlierLibraryPlaysAMelodyThroughThePlugin)
{
    int32_t rate = 0;
    std::vector<int16_t> left;
    const std::vector<MelodyNote> melody = {{0, 60, 0, 400}, {0, 67, 500, 400}};
    {
        LibraryFolder in;
        ASSERT_NE(in.api, nullptr) << in.library.error();
        const std::vector<uint8_t> smf = SmfOf(melody);
        TlHandle media = in.api->mediaResource.CreateFromMemory(smf.data(), int32_t(smf.size()));
        ASSERT_NE(media, nullptr);
        tl5::PlayerParameters p{};
        p.size = sizeof p;
        for (auto& pair : p.channels)
            pair[0] = -1;
        p.notificationCount = 4;
        p.gainA = p.gainB = 1.0f;
        TlHandle player = in.api->player.Create(&p, 0);
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(in.api->player.SetMediaResource(player, media), 0);
        ASSERT_EQ(in.api->player.Play(player), 0);
        // A second of melody, but a loaded machine may hold the output's
        // thread back for long: half a minute, ended as soon as it ends.
        int waited = 0;
        for (; waited < 30000 && in.api->player.GetState(player) == 3; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(in.api->player.GetState(player), 4);
        EXPECT_EQ(in.api->player.Free(player), 0);
        EXPECT_EQ(in.api->mediaResource.Free(media), 0);
        left = in.Left(&rate);
    }
    ASSERT_GT(rate, 0);
    const auto start = std::find_if(left.begin(), left.end(), [](int16_t v) { return std::abs(v) > 4; });
    ASSERT_NE(start, left.end()) << "the output stayed silent";
    const size_t first = size_t(start - left.begin());
    for (const MelodyNote& n : melody) {
        SCOPED_TRACE(testing::Message() << "key " << n.key);
        const size_t from = first + size_t(n.onsetMs + 100) * size_t(rate) / 1000;
        ASSERT_LT(from + 4096, left.size());
        // Velocity 100 at the default volumes, the synthesizer's level 64
        // among them: a fiftieth of full scale or more.
        EXPECT_GT(*std::max_element(left.begin() + long(from), left.begin() + long(from) + 4096), 650);
        const double hz = sound_test::PeakFrequency(left, from, 4096, double(rate));
        EXPECT_NEAR(12 * std::log2(hz / KeyHz(n.key)), 0.0, 0.3);
    }
}

}  // namespace
