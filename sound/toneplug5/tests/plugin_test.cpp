// The plug-in's players over a port whose melodies are only a length: each
// frame call plays its samples' worth of milliseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "sound/toneplug5/tp5_plugin.h"

namespace {

// As the tests use the states, 2 is ready or stopped, 3 playing and 4 ended; times are in
// milliseconds. The event procedure is kept from creation so that a frame call can report the end.
struct FakePlayer {
    PortEventProc event;
    int32_t state = 2, time = 0, length = 0;
};

// Held outside the players because the table's captureless lambdas can reach only globals.
// lastParameter is indexed directly by parameter type, so only types 0 to 7 fit.
struct FakePort {
    int32_t syncCalls = 0;
    bool syncRouted = false;
    int32_t lastParameter[8] = {};
    const PortTarget* target = nullptr;
};
FakePort port;

FakePlayer* F(PortPlayer p) { return static_cast<FakePlayer*>(p); }

// The {} clears the table first, so an entry not assigned below stays null; a test that needs
// another port call must add it here.
const PlayerPortAPI kPort = [] {
    PlayerPortAPI t{};
    t.size = kPlayerPortApiSize;
    t.SetTarget = [](const char*) { return 0; };
    t.SetTargetIndex = [](int32_t i) { return i < 4 ? 0 : -1; };
    // Refuses frame sizes that are no multiple of 128: 64 gives null, while 8192 passes, so the
    // refusal of 8192 that the tests expect has to come from the plug-in itself.
    t.PlayerCreate = [](PortEventProc e, intptr_t, const PortCreateRecord* r) -> PortPlayer {
        return r->frameSize % 128 ? nullptr : new FakePlayer{e};
    };
    t.PlayerFree = [](PortPlayer p) {
        delete F(p);
        return 0;
    };
    t.PlayerGetProperty = [](PluginPropertyRecord* r) {
        *r = {28, 1, 32, 32000, 2, 128, 4096};
        return 0;
    };
    // The data: a length in milliseconds in the first four bytes.
    t.PlayerSetData = [](PortPlayer p, const uint8_t* data, int32_t length, Plugin3DEventProc, void*, void* info,
                         const int32_t(*)[2]) {
        if (length < 4)
            return -1;
        std::memcpy(&F(p)->length, data, 4);
        F(p)->time = 0, F(p)->state = 2;
        // The length lands after the record's leading size word, which stays untouched;
        // PlayLengthSeeksInMinutes reads it back from offset 4.
        if (info)
            std::memcpy(static_cast<uint8_t*>(info) + 4, data, 4);
        return 0;
    };
    t.PlayerPlay = [](PortPlayer p) {
        F(p)->state = 3;
        return 0;
    };
    t.PlayerStop = [](PortPlayer p) {
        F(p)->state = 2;
        return 0;
    };
    // Only a target beyond the length ends the player: with 150000 ms of data a seek to 180000
    // leaves time 150000 and state 4, while a seek to exactly 150000 leaves state 2.
    t.PlayerSeek = [](PortPlayer p, int32_t at) {
        F(p)->time = std::min(at, F(p)->length);
        F(p)->state = at > F(p)->length ? 4 : 2;
        return 0;
    };
    t.PlayerGetCurrentTime = [](PortPlayer p) { return F(p)->time; };
    t.PlayerGetState = [](PortPlayer p) { return F(p)->state; };
    // Marks one sample in each of the ten channels and advances the time at 32 samples a
    // millisecond: 4096 samples add 128, so 1000 ms of data end in the eighth call, at 1024.
    t.PlayerGetFrame = [](PortPlayer p, int32_t* const* channels, int32_t samples) {
        for (int c = 0; c < 10; ++c)
            channels[c][0] = 1;
        F(p)->time += samples / 32;
        if (F(p)->time >= F(p)->length) {
            // Set before the event goes out, so a handler that asks sees an ended player. The
            // player is not read after the event, since a handler may free it.
            F(p)->state = 4;
            F(p)->event(p, 2, 0);
        }
        return 0;
    };
    t.PlayerSet3DEventCallback = [](PortPlayer, Plugin3DEventProc, void*) { return 0; };
    t.PlayerSetSyncEventCallback = [](PortPlayer, const PluginEventRecord* e, const PluginSyncRecord* s) {
        ++port.syncCalls;
        port.syncRouted = e && s;
        return 0;
    };
    t.PlayerSetParam = [](PortPlayer, int32_t type, int32_t value) {
        port.lastParameter[type] = value;
        return 0;
    };
    t.PlayerIsInfinite = [](PortPlayer p) { return F(p)->state == 4 ? 1 : 0; };
    return t;
}();

// Keeps the pointer, not a copy, so a test can compare it with the address of the plug-in's own
// settings; any count but 1 leaves null.
const PlayerPortAPI* PortInit(const PortTarget* targets, int32_t count)
{
    port.target = count == 1 ? targets : nullptr;
    return &kPort;
}

struct Events {
    std::vector<int32_t> seen;
    static void Record(int32_t event, void* user) { static_cast<Events*>(user)->seen.push_back(event); }
};

// Gives each test a fresh plug-in over the fake port. The folder is meant not to exist, so no ini
// file has a say in the settings.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = FakePort{};
        ASSERT_TRUE(plugin.Attach());
        tp5::Current() = &plugin;
    }
    // The plug-in is a member and dies with the fixture after this, so the global pointer must be
    // cleared first.
    void TearDown() override { tp5::Current() = nullptr; }
    tp5::Record* Player(int32_t frames = 4096)
    {
        PluginCreateRecord r{};
        r.size = sizeof r;
        r.frameSize = frames;
        return plugin.CreatePlayer(&r);
    }
    void Listen(tp5::Record* p)
    {
        const PluginEventRecord r{kPluginEventRecordSize, 0, Events::Record, &events};
        ASSERT_EQ(plugin.SetEventCallback(p, &r), 0);
    }
    // Renders until the player leaves the playing state.
    int Frames(tp5::Record* p)
    {
        std::vector<int32_t> data(10 * 4096);
        int32_t* channels[10];
        for (int c = 0; c < 10; ++c)
            channels[c] = data.data() + c * 4096;
        int calls = 0;
        // The cap ends the loop for endless melodies. A player freed by its listener reports state
        // -1, so the loop stops without another frame call on it.
        while (plugin.State(p) == 3 && calls < 1000) {
            plugin.GetFrame(p, channels, 4096);
            ++calls;
        }
        return calls;
    }
    tp5::Plugin plugin{"/nonexistent", PortInit};
    Events events;
};

TEST_F(PluginTest, ParametersAreClampedOrRefused)
{
    tp5::Record* p = Player();
    ASSERT_NE(p, nullptr);
    struct Row {
        // Types 3 and 5 are clamped into -24..24 and 25..400 with result 0; the others refuse with
        // -3 and keep the old value. The rows share one player, so order matters: 101 for type 4
        // is tried while the initial 100 still stands, before 0 is stored.
        int32_t type, value, result, stored;
    } rows[] = {{3, 30, 0, 24}, {3, -30, 0, -24}, {5, 10, 0, 25}, {5, 500, 0, 400}, {4, 101, -3, 100},
                {4, 0, 0, 0},   {1, 11, -3, 5},   {1, 10, 0, 10},  {2, 2, -3, 0},    {6, -2, -3, 0},
                {6, -1, 0, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.type << " = " << r.value);
        EXPECT_EQ(plugin.SetParameter(p, r.type, r.value), r.result);
        int32_t out = -99;
        ASSERT_EQ(plugin.GetParameter(p, r.type, &out), 0);
        EXPECT_EQ(out, r.stored);
    }
    EXPECT_EQ(port.lastParameter[3], -24) << "forwarded to the port";
    EXPECT_EQ(plugin.SetParameter(p, 7, 0), -3);
    tp5::Record stranger;
    EXPECT_EQ(plugin.SetParameter(&stranger, 1, 1), -2);
    EXPECT_EQ(plugin.State(&stranger), -1);
}

TEST_F(PluginTest, SixteenCallerPlayersAtMost)
{
    for (int i = 0; i < 16; ++i)
        ASSERT_NE(Player(), nullptr) << i;
    // One record more than the sixteen players made here: the plug-in keeps one that the caller
    // did not ask for.
    EXPECT_EQ(plugin.records(), 17u);
    EXPECT_EQ(Player(), nullptr);
    EXPECT_EQ(Player(8192), nullptr);
}

TEST_F(PluginTest, FrameLimitsAndFrameCounts)
{
    EXPECT_EQ(Player(8192), nullptr);
    EXPECT_EQ(Player(64), nullptr);
    tp5::Record* p = Player(4096);
    // Filled with 7 so that silence shows: the zero at index 5 must be written by the plug-in, as
    // the fake port touches only the first sample of a channel.
    std::vector<int32_t> data(10 * 128, 7);
    int32_t* channels[10];
    for (int c = 0; c < 10; ++c)
        channels[c] = data.data() + c * 128;
    EXPECT_EQ(plugin.GetFrame(p, channels, 100), -5);
    EXPECT_EQ(plugin.GetFrame(p, channels, -128), -5) << "no negative silence";
    EXPECT_EQ(plugin.GetFrame(p, channels, 0), 0) << "none is a multiple of 128";
    EXPECT_EQ(plugin.GetFrame(p, channels, 128), 0) << "no data: silence";
    EXPECT_EQ(data[5], 0);
    PluginPropertyRecord property{28};
    ASSERT_EQ(plugin.Property(&property), 0);
    EXPECT_EQ(property.largestFrame, 4096);
    EXPECT_EQ(property.sampleRate, 32000);
    property.size = 24;
    EXPECT_EQ(plugin.Property(&property), -3);
}

// Null data still make the player ready, and Play then raises start (1) and end (3) by itself,
// without a frame call. Afterwards a seek to 10 is refused and one to 0 accepted.
TEST_F(PluginTest, PlayWithoutDataStartsAndEnds)
{
    tp5::Record* p = Player();
    Listen(p);
    EXPECT_EQ(plugin.Play(p), -12) << "created, not ready";
    ASSERT_EQ(plugin.SetData(p, nullptr, 0), 0);
    ASSERT_EQ(plugin.Play(p), 0);
    EXPECT_EQ(events.seen, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(plugin.State(p), 4);
    EXPECT_EQ(plugin.Seek(p, 10), -12);
    EXPECT_EQ(plugin.Seek(p, 0), 0);
}

// Parameter 6 counts repeats, not passes: 2 gives a first pass and two more, each repeat announced
// by event 7 and the last pass closed by 3.
TEST_F(PluginTest, LoopCountTwoPlaysThreeTimes)
{
    tp5::Record* p = Player();
    Listen(p);
    const int32_t lengthMs = 1000;
    ASSERT_EQ(plugin.SetData(p, &lengthMs, 4), 0);
    ASSERT_EQ(plugin.SetParameter(p, 6, 2), 0);
    ASSERT_EQ(plugin.Play(p), 0);
    EXPECT_EQ(plugin.SetData(p, &lengthMs, 4), -12) << "not while playing";
    EXPECT_EQ(plugin.SetParameter(p, 6, 5), 0);
    int32_t loops = 0;
    plugin.GetParameter(p, 6, &loops);
    EXPECT_EQ(loops, 2) << "ignored while playing";
    const int frames = Frames(p);
    EXPECT_EQ(frames, 3 * 8) << "1000 ms in blocks of 128 ms, three times";
    EXPECT_EQ(events.seen, (std::vector<int32_t>{1, 7, 7, 3}));
    EXPECT_EQ(plugin.State(p), 4);
    EXPECT_EQ(plugin.Seek(p, 2000), -3) << "beyond the end";
    ASSERT_EQ(plugin.Seek(p, 500), 0);
    ASSERT_EQ(plugin.Play(p), 0);
    EXPECT_EQ(events.seen.back(), 6) << "resumed from 500 ms";
    ASSERT_EQ(plugin.Stop(p), 0);
    EXPECT_EQ(events.seen.back(), 2);
    EXPECT_EQ(plugin.Stop(p), -12);
}

TEST_F(PluginTest, EndlessLoopKeepsPlaying)
{
    tp5::Record* p = Player();
    Listen(p);
    const int32_t lengthMs = 256;
    ASSERT_EQ(plugin.SetData(p, &lengthMs, 4), 0);
    ASSERT_EQ(plugin.SetParameter(p, 6, -1), 0);
    ASSERT_EQ(plugin.Play(p), 0);
    EXPECT_EQ(Frames(p), 1000) << "still playing when the test gives up";
    EXPECT_EQ(std::count(events.seen.begin(), events.seen.end(), 7), 500);
    ASSERT_EQ(plugin.Stop(p), 0);
}

// A page's handler may let its player go on any event it is told; the
// plug-in must not touch the player after telling it.
TEST_F(PluginTest, AListenerMayFreeItsPlayerOnAnyEvent)
{
    // Frees its player from inside the callback at the chosen event. The flag is set only if
    // FreePlayer gave 0, and guards against a second call on a player already gone.
    struct Freer {
        tp5::Plugin* plugin;
        tp5::Record* player;
        int32_t on;
        bool freed;
        static void Record(int32_t event, void* user)
        {
            auto* f = static_cast<Freer*>(user);
            if (event == f->on && !f->freed)
                f->freed = f->plugin->FreePlayer(f->player) == 0;
        }
    };
    const int32_t lengthMs = 256;
    // The rows reach their events by different routes: 1 and the end without data inside Play, 2
    // inside Stop, and 7 inside a frame call, once two frames of 128 ms have used up the 256 ms.
    const struct {
        const char* name;
        int32_t event;
        bool data;
        int32_t loops;
        bool stop;
    } rows[] = {
        {"started", 1, true, 0, false},   {"ended without data", 3, false, 0, false},
        {"stopped", 2, true, 0, true},    {"looped", 7, true, 1, false},
    };
    for (const auto& row : rows) {
        tp5::Record* p = Player();
        Freer freer{&plugin, p, row.event, false};
        const PluginEventRecord r{kPluginEventRecordSize, 0, Freer::Record, &freer};
        ASSERT_EQ(plugin.SetEventCallback(p, &r), 0) << row.name;
        ASSERT_EQ(plugin.SetData(p, row.data ? &lengthMs : nullptr, 4), 0) << row.name;
        ASSERT_EQ(plugin.SetParameter(p, 6, row.loops), 0) << row.name;
        // The result is not checked, because the listener may have freed the player before Play
        // returns.
        plugin.Play(p);
        if (row.stop)
            plugin.Stop(p);
        if (!freer.freed)
            Frames(p);
        EXPECT_TRUE(freer.freed) << row.name;
        EXPECT_EQ(plugin.State(p), -1) << row.name << ": no longer listed";
    }
}

// 150000 ms lies between two whole minutes and 120000 exactly on one; both must come back
// unrounded.
TEST_F(PluginTest, PlayLengthSeeksInMinutes)
{
    const int32_t length = 150000;
    EXPECT_EQ(plugin.PlayLength(&length, 4), 150000);
    const int32_t exact = 120000;
    EXPECT_EQ(plugin.PlayLength(&exact, 4), 120000);
    EXPECT_EQ(plugin.PlayLength(&length, 0), 0);
    EXPECT_EQ(plugin.PlayLength(&length, 2), 0) << "the port refuses the data";

    std::vector<uint8_t> info(kMelodyInfoSize);
    const uint32_t size = kMelodyInfoSize;
    std::memcpy(info.data(), &size, 4);
    ASSERT_EQ(plugin.ParseData(&length, 4, info.data()), 0);
    int32_t word = 0;
    std::memcpy(&word, info.data() + 4, 4);
    EXPECT_EQ(word, 150000);
    info[0] = 0;
    EXPECT_EQ(plugin.ParseData(&length, 4, info.data()), -3);
}

// Routing needs the sync note, an event callback and parameter 2 on, all at once; the steps add
// them one by one, then take the last away. SetSyncNote answers 0 even while nothing is routed
// yet.
TEST_F(PluginTest, SyncNotesRouteOnlyWhenAllIsSet)
{
    tp5::Record* p = Player();
    const PluginSyncRecord sync{12, 9, 36};
    ASSERT_EQ(plugin.SetSyncNote(p, &sync), 0);
    EXPECT_FALSE(port.syncRouted);
    Listen(p);
    EXPECT_FALSE(port.syncRouted) << "parameter 2 is off";
    ASSERT_EQ(plugin.SetParameter(p, 2, 1), 0);
    EXPECT_TRUE(port.syncRouted);
    ASSERT_EQ(plugin.SetParameter(p, 2, 0), 0);
    EXPECT_FALSE(port.syncRouted);
    const PluginSyncRecord bad{12, 16, 36};
    EXPECT_EQ(plugin.SetSyncNote(p, &bad), -3);
}

// Runs without the fixture, since it needs a plug-in whose folder holds an ini file. The audio
// volume, which the file leaves out, reads -1.
TEST(PluginSettings, IniBesideThePluginNamesTheModules)
{
    const auto folder = std::filesystem::temp_directory_path() / ("tp5_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "toneplug5.ini") << "[PLAYER1]\n3DDISTANCE=100\nSYNTH_VOLUME=80\n"
                                               "[PLUGIN]\nSYNTH=tonegen.dll\nAUDIO=pcmpipe.dll\n";
    tp5::Plugin plugin(folder.string(), PortInit);
    ASSERT_TRUE(plugin.Attach());
    EXPECT_EQ(plugin.settings().synth, "tonegen.dll");
    EXPECT_EQ(plugin.settings().audio, "pcmpipe.dll");
    EXPECT_EQ(plugin.settings().target.distance3d, 100);
    EXPECT_EQ(plugin.settings().target.synthVolume, 80);
    EXPECT_EQ(plugin.settings().target.audioVolume, -1);
    EXPECT_EQ(port.target, &plugin.settings().target) << "the port's one target";
    std::filesystem::remove_all(folder);
}

}  // namespace
