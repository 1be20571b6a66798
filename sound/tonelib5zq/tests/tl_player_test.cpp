// Players and media resources through the library's API block: states,
// properties, callbacks, and a melody heard on the sound output as SDL's
// disk driver writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/thread.h"
#include "sound/modules/tests/peak_frequency.h"
#include "sound/tonelib5zq/tests/library_fixture.h"
#include "sound/tonelib5zq/tests/melody_render.h"
#include "sound/tonelib5zq/tests/midi_stream.h"
#include "sound/tonelib5zq/tl_api.h"
#include "sound/tonelib5zq/tl_error_texts.h"
#include "sound/tonelib5zq/tl_player.h"
#include "sound/tonelib5zq/tl_service.h"
#include "sound/tonelib5zq/zap_command.h"
#include "sound/tonelib5zq/zap_slots.h"

namespace {

const std::vector<MelodyNote> kTune = {{0, 69, 40, 250}, {0, 76, 340, 250}};

std::vector<uint8_t> Tune() { return SmfFile(0, 500, {SmfTrackOf(kTune)}); }

struct Events {
    std::atomic<int32_t> codes[16];
    std::atomic<int32_t> count{0};
};

void OnEvent(int32_t code, intptr_t user)
{
    auto* events = reinterpret_cast<Events*>(user);
    const int32_t at = events->count++;
    if (at < 16)
        events->codes[at] = code;
}

// The 168-byte block as callers fill it from the capability record.
std::vector<uint8_t> PlayerBlock(int32_t size = 168)
{
    std::vector<uint8_t> block(168, 0);
    const auto put = [&block](int32_t at, uint32_t value) { std::memcpy(block.data() + at, &value, 4); };
    put(0, uint32_t(size));
    put(4, 4);
    put(8, 4);
    put(12, 8);
    put(152, 4);
    put(156, 256);
    const float unit = 1.0f;
    std::memcpy(block.data() + 160, &unit, 4);
    std::memcpy(block.data() + 164, &unit, 4);
    return block;
}

class TlPlayerTest : public AttachedLibraryTest {
protected:
    const SoundLibraryQto5API& api = *SoundLibraryQto5Entry();
    const Audio3DAPI& audio = SoundLibraryQto5Entry()->audio3d;

    // A new player and a 3D object enabled with two sources of kind 2.
    bool MakePlayerAndSpot(TlHandle& player, TlHandle& spot)
    {
        const std::vector<uint8_t> block = PlayerBlock();
        player = api.player.Create(block.data(), 0);
        spot = audio.Create();
        return player && spot && audio.Enable(spot, 2, 2) == 0;
    }

    // Gives a player its event callback, then its media.
    void Bind(TlHandle player, TlHandle media, TlEventCallback callback, intptr_t user)
    {
        const TlEventRecord record{12, callback, user};
        ASSERT_EQ(api.player.SetEventCallback(player, &record), 0);
        ASSERT_EQ(api.player.SetMediaResource(player, media), 0);
    }

    // A media of `tune` from memory, and a player of it that plays, telling
    // `events`.
    void Start(const std::vector<uint8_t>& tune, TlHandle& media, TlHandle& player, Events& events)
    {
        media = api.mediaResource.CreateFromMemory(tune.data(), int32_t(tune.size()));
        ASSERT_NE(media, nullptr);
        const std::vector<uint8_t> block = PlayerBlock();
        player = api.player.Create(block.data(), 0);
        ASSERT_NE(player, nullptr);
        ASSERT_NO_FATAL_FAILURE(Bind(player, media, OnEvent, reinterpret_cast<intptr_t>(&events)));
        ASSERT_EQ(api.player.Play(player), 0);
    }
};

TEST_F(TlPlayerTest, CreationChecksTheBlockAndTheIndex)
{
    struct Row {
        int32_t size;
        int32_t index;
        bool made;
    } rows[] = {{167, 0, false}, {168, 9, false}, {168, -2, false}, {168, -1, true}, {168, 8, true}};
    for (const Row& row : rows) {
        const std::vector<uint8_t> block = PlayerBlock(row.size);
        TlHandle player = api.player.Create(block.data(), row.index);
        EXPECT_EQ(player != nullptr, row.made) << "size " << row.size << " index " << row.index;
        EXPECT_EQ(api.player.Free(player), player ? 0 : -2);
    }
    EXPECT_EQ(api.player.Create(nullptr, 0), nullptr);
}

TEST_F(TlPlayerTest, StatesPropertiesAndErrorTexts)
{
    const std::vector<uint8_t> block = PlayerBlock();
    TlHandle player = api.player.Create(block.data(), 0);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(api.player.GetState(player), 1);
    EXPECT_STREQ(api.player.GetErrorText(player), "");

    EXPECT_EQ(api.player.Play(player), -14) << "no media yet";
    EXPECT_STREQ(api.player.GetErrorText(player), kTlErrorTexts[2]);
    EXPECT_EQ(api.player.Stop(player), 0) << "a player that does not play stops at once";
    EXPECT_STREQ(api.player.GetErrorText(player), kTlErrorTexts[2]) << "a success leaves the text";
    EXPECT_EQ(api.player.GetCurrentTime(player), 0);

    const uint8_t slot = 1;
    struct Row {
        int32_t type;
        int32_t value;
        int32_t result;
        int32_t reads;
    } rows[] = {
        {5, 10, 0, 25},   {5, 1000, 0, 400}, {5, 100, 0, 100}, {3, 20, 0, 12},  {3, -20, 0, -12},
        {4, 101, -14, 100}, {4, 50, 0, 50},  {1, 11, -14, 0},  {1, 10, 0, 10},  {2, 2, -14, 0},
        {6, -2, -14, 1},  {6, -1, 0, -1},
        // A volume past 100 whose low byte is one the slot takes.
        {4, 356, -14, 0}, {4, 257, -14, 0}, {4, 0, 0, 0}, {4, 100, 0, 100}, {4, 50, 0, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "type " << row.type << " value " << row.value);
        EXPECT_EQ(api.player.SetProperty(player, row.type, row.value), row.result);
        int32_t value = -99;
        if (row.result == 0) {
            EXPECT_EQ(api.player.GetProperty(player, row.type, &value), 0);
            EXPECT_EQ(value, row.reads);
        }
        if (row.type == 5 && row.value == 10) {
            EXPECT_EQ(zap_CommandSlot(slot)->tone.tempo, 400) << "25 % is sent as 400";
        }
        if (row.type == 5 && row.value == 1000) {
            EXPECT_EQ(zap_CommandSlot(slot)->tone.tempo, 25);
        }
    }
    EXPECT_EQ(zap_CommandSlot(slot)->play.repeatCount, 0) << "loop count -1 repeats endlessly";
    EXPECT_EQ(zap_CommandSlot(slot)->tone.volume, 50) << "the last volume taken";
    int32_t volume = -1;
    EXPECT_EQ(api.player.GetProperty(player, 4, &volume), 0);
    EXPECT_EQ(volume, 50);
    EXPECT_EQ(api.player.SetProperty(player, 7, 0), -3);
    int32_t value;
    EXPECT_EQ(api.player.GetProperty(player, 7, &value), -3);

    const TlEventRecord wrong{13, OnEvent, 0};
    EXPECT_EQ(api.player.SetEventCallback(player, &wrong), -3);
    const int32_t sync[3] = {12, 16, 0};
    EXPECT_EQ(api.player.SetSyncEvent(player, sync), -14) << "channel 16";
    ASSERT_EQ(api.player.SetProperty(player, 2, 1), 0);
    const int32_t armed[3] = {12, 3, 60};
    ASSERT_EQ(api.player.SetSyncEvent(player, armed), 0);
    const ZapSyncSource& source = zap_CommandSlot(slot)->sync[0];
    EXPECT_EQ(source.enable, 1) << "armed while sync events are enabled";
    EXPECT_EQ(source.channel, 3);
    EXPECT_EQ(source.value, 60);
    const int32_t syncShort[3] = {11, 0, 0};
    EXPECT_EQ(api.player.SetSyncEvent(player, syncShort), -3);
    EXPECT_EQ(api.player.SetMediaResource(player, nullptr), -2);
    EXPECT_EQ(api.player.GetState(player), 1);
    EXPECT_EQ(api.player.Attach3D(player, nullptr), -2);

    EXPECT_EQ(api.player.Detach3D(player), 0);
    EXPECT_EQ(api.player.Free(player), 0);
    EXPECT_EQ(api.player.Free(nullptr), -2);
    EXPECT_EQ(api.player.Detach3D(nullptr), -2);
    EXPECT_EQ(api.player.GetState(nullptr), 0);
    EXPECT_EQ(api.player.GetErrorText(nullptr), nullptr);
}

TEST_F(TlPlayerTest, EmptyMediaStartsAndEndsAtOnce)
{
    const std::vector<uint8_t> block = PlayerBlock();
    TlHandle player = api.player.Create(block.data(), 0);
    TlHandle media = api.mediaResource.CreateBuffer(1000);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(media, nullptr);
    Events events;
    ASSERT_NO_FATAL_FAILURE(Bind(player, media, OnEvent, reinterpret_cast<intptr_t>(&events)));
    EXPECT_EQ(api.player.GetState(player), 2);
    EXPECT_EQ(api.player.Play(player), 0);
    ASSERT_EQ(events.count.load(), 2);
    EXPECT_EQ(events.codes[0].load(), 1);
    EXPECT_EQ(events.codes[1].load(), 3);
    EXPECT_EQ(api.player.GetState(player), 4);
    EXPECT_EQ(api.player.Free(player), 0);
    EXPECT_EQ(api.mediaResource.Free(media), 0);
}

// A synthesizer-type selector and a sample set hold no events: the slot
// takes them, and the player plays nothing until it is stopped.
TEST_F(TlPlayerTest, ASelectorOrASampleSetPlaysNothingUntilStopped)
{
    for (const std::string text : {"ZSYN:SMF", "ZASI:SAMP32000:"}) {
        SCOPED_TRACE(text);
        TlHandle media, player;
        Events events;
        ASSERT_NO_FATAL_FAILURE(Start(std::vector<uint8_t>(text.begin(), text.end()), media, player, events));
        EXPECT_EQ(api.player.GetState(player), 3);
        ASSERT_GE(events.count.load(), 1);
        EXPECT_EQ(events.codes[0].load(), 1);
        EXPECT_EQ(api.player.Stop(player), 0);
        EXPECT_EQ(api.player.GetState(player), 2);
        EXPECT_EQ(api.player.Free(player), 0);
        EXPECT_EQ(api.mediaResource.Free(media), 0);
    }
}

TEST_F(TlPlayerTest, ThreeDObjectRoutesAPlayersSound)
{
    TlHandle player, spot;
    ASSERT_TRUE(MakePlayerAndSpot(player, spot));
    std::vector<uint8_t> place(52, 0);
    const int32_t size = 52, mode = 1, form = 1;
    const double xyz[3] = {1, 0, -1};
    std::memcpy(place.data(), &size, 4);
    std::memcpy(place.data() + 4, &mode, 4);
    std::memcpy(place.data() + 8, &form, 4);
    std::memcpy(place.data() + 16, xyz, sizeof xyz);
    ASSERT_EQ(api.player.Attach3D(player, spot), 0);
    const uint8_t slot = Tl_PlayerSlot(static_cast<TlPlayer*>(player));
    EXPECT_EQ(zap_CommandSlot(slot)->mode[0], 0) << "kind 2 routes with no 3D processing of the slot";
    EXPECT_EQ(audio.SetPosition(spot, place.data()), 0);
    EXPECT_EQ(api.player.Detach3D(player), 0);
    EXPECT_EQ(audio.SetPosition(spot, place.data()), 0) << "not routed: nothing happens";
    ASSERT_EQ(api.player.Attach3D(player, spot), 0);
    EXPECT_EQ(audio.Disable(spot), 0);
    EXPECT_EQ(audio.GetFreeSources(), 7);
    EXPECT_EQ(api.player.Free(player), 0);
    EXPECT_EQ(audio.Enable(spot, 2, 1), 0) << "the freed player no longer holds the object";
    EXPECT_EQ(audio.Disable(spot), 0);
    EXPECT_EQ(audio.Free(spot), 0);
}

// A callback on the engine's thread that frees its player while another
// thread is in a call of that player, waiting for the command layer the
// engine's thread holds.
struct FreeWhileCalled {
    const SoundLibraryQto5API* api;
    TlHandle player;
    plat::Thread caller;
    std::atomic<bool> asked{false};
    std::atomic<bool> calling{false};
    std::atomic<int32_t> result{-99};
    std::atomic<bool> freed{false};
};

void FreeWhileAnotherThreadCalls(int32_t code, intptr_t user)
{
    auto* f = reinterpret_cast<FreeWhileCalled*>(user);
    if (code != 3 || f->asked.exchange(true))
        return;
    const bool started = f->caller.start([f] {
        f->calling = true;
        (void)f->api->player.GetCurrentTime(f->player);
    });
    while (started && !f->calling)
        plat::SleepMs(1);
    plat::SleepMs(50);
    f->result = f->api->player.Free(f->player);
    f->freed = true;
}

TEST_F(TlPlayerTest, APlayerFreedOnTheEnginesThreadWhileAnotherThreadCallsItGoesAfterTheCall)
{
    const std::vector<uint8_t> tune = Tune();
    TlHandle media = api.mediaResource.CreateFromMemory(tune.data(), int32_t(tune.size()));
    ASSERT_NE(media, nullptr);
    const std::vector<uint8_t> block = PlayerBlock();
    FreeWhileCalled f;
    f.api = &api;
    f.player = api.player.Create(block.data(), 0);
    ASSERT_NE(f.player, nullptr);
    const uint8_t taken = Tl_PlayerSlot(static_cast<TlPlayer*>(f.player));
    const TlEventRecord record{12, FreeWhileAnotherThreadCalls, reinterpret_cast<intptr_t>(&f)};
    ASSERT_EQ(api.player.SetEventCallback(f.player, &record), 0);
    ASSERT_EQ(api.player.SetMediaResource(f.player, media), 0);
    ASSERT_EQ(api.player.Play(f.player), 0);
    for (int32_t waited = 0; !f.freed && waited < 5000; waited += 10)
        plat::SleepMs(10);
    ASSERT_TRUE(f.freed) << "the free came back";
    EXPECT_EQ(f.result.load(), 0);
    f.caller.join();
    const ZapSlot& slot = *zap_CommandSlot(taken);
    for (int32_t waited = 0; slot.machine.state != kSlotFree && waited < 3000; waited += 10)
        plat::SleepMs(10);
    EXPECT_EQ(slot.machine.state, kSlotFree) << "released once the other call ended";
    EXPECT_EQ(api.mediaResource.Free(media), 0);
}

TEST_F(TlPlayerTest, AThreeDObjectFreedBeforeItsPlayerLeavesThePlayerWithoutIt)
{
    TlHandle player, spot;
    ASSERT_TRUE(MakePlayerAndSpot(player, spot));
    ASSERT_EQ(api.player.Attach3D(player, spot), 0);
    ASSERT_TRUE(Tl_PlayerRouting3D(static_cast<TlPlayer*>(player)));
    EXPECT_EQ(api.player.Detach3D(player), 0);
    EXPECT_EQ(audio.Free(spot), 0);
    EXPECT_EQ(audio.GetFreeSources(), 7);
    // Another object routes the player's sound from the start.
    TlHandle other = audio.Create();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(audio.Enable(other, 2, 1), 0);
    ASSERT_EQ(api.player.Attach3D(player, other), 0);
    EXPECT_TRUE(Tl_PlayerRouting3D(static_cast<TlPlayer*>(player)));
    EXPECT_EQ(audio.Free(other), 0);
    EXPECT_EQ(api.player.Free(player), 0);
}

// Half a minute: a loaded machine may hold the player's thread back for
// seconds, and a wait that sees what it waits for ends at once.
constexpr int32_t kWaitMs = 30000;

// Waits up to `ms` for the player's state to become `state`.
bool WaitState(const SoundLibraryQto5API& api, TlHandle player, int32_t state, int32_t ms)
{
    for (int32_t waited = 0; waited < ms; waited += 10) {
        if (api.player.GetState(player) == state)
            return true;
        plat::SleepMs(10);
    }
    return api.player.GetState(player) == state;
}

// The player's events come on its own thread, after the state they tell of
// (and an event's slot is written after the count moves on): waits up to
// `ms` for the last one to be `code`.
bool WaitLastEvent(const Events& events, int32_t code, int32_t ms)
{
    for (int32_t waited = 0;; waited += 10) {
        const int32_t n = std::min(events.count.load(), 16);
        if (n > 0 && events.codes[n - 1].load() == code)
            return true;
        if (waited >= ms)
            return false;
        plat::SleepMs(10);
    }
}

// A callback that frees the player it tells of, once, on the event it waits
// for; the player's events go on being counted.
struct FreeOnEvent {
    const SoundLibraryQto5API* api;
    TlHandle player;
    int32_t code;
    std::atomic<bool> asked{false};
    std::atomic<int32_t> result{-99};
    std::atomic<bool> freed{false};  // after the free returned
    Events events;
};

void FreeOn(int32_t code, intptr_t user)
{
    auto* f = reinterpret_cast<FreeOnEvent*>(user);
    OnEvent(code, reinterpret_cast<intptr_t>(&f->events));
    if (code == f->code && !f->asked.exchange(true)) {
        f->result = f->api->player.Free(f->player);
        f->freed = true;
    }
}

TEST_F(TlPlayerTest, APlayerItsOwnCallbackFreesGoesOnceTheCallThatToldItReturns)
{
    const std::vector<uint8_t> tune = Tune();
    TlHandle melody = api.mediaResource.CreateFromMemory(tune.data(), int32_t(tune.size()));
    TlHandle empty = api.mediaResource.CreateBuffer(1000);
    ASSERT_NE(melody, nullptr);
    ASSERT_NE(empty, nullptr);
    const std::vector<uint8_t> block = PlayerBlock();
    struct Row {
        TlHandle media;
        int32_t code;  // the event whose callback frees the player
        int32_t events;  // what the callback hears before the player goes
    } rows[] = {
        {empty, 1, 1},   // inside the play call, before the empty playback ends
        {empty, 3, 2},   // inside the play call, at its end
        {melody, 1, 1},  // inside the play call, as the slot starts
        {melody, 3, 2},  // on the engine's own thread, at the melody's end
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << (row.media == empty ? "empty" : "melody") << " code " << row.code);
        FreeOnEvent f;
        f.api = &api;
        f.code = row.code;
        f.player = api.player.Create(block.data(), 0);
        ASSERT_NE(f.player, nullptr);
        const uint8_t taken = Tl_PlayerSlot(static_cast<TlPlayer*>(f.player));
        ASSERT_NO_FATAL_FAILURE(Bind(f.player, row.media, FreeOn, reinterpret_cast<intptr_t>(&f)));
        EXPECT_EQ(api.player.Play(f.player), 0);
        for (int32_t waited = 0; !f.freed && waited < 3000; waited += 10)
            plat::SleepMs(10);
        ASSERT_TRUE(f.freed);
        EXPECT_EQ(f.result.load(), 0);
        const ZapSlot& slot = *zap_CommandSlot(taken);
        for (int32_t waited = 0; slot.machine.state != kSlotFree && waited < 3000; waited += 10)
            plat::SleepMs(10);
        EXPECT_EQ(slot.machine.state, kSlotFree) << "the slot is released";
        EXPECT_EQ(f.events.count.load(), row.events) << "a freed player tells nothing more";
    }
    // Every slot came back: nine players can be made again.
    std::vector<TlHandle> players;
    for (int32_t i = 0; i < 9; ++i) {
        players.push_back(api.player.Create(block.data(), 0));
        EXPECT_NE(players.back(), nullptr) << "player " << i;
    }
    for (TlHandle player : players)
        EXPECT_EQ(api.player.Free(player), 0);
    EXPECT_EQ(api.mediaResource.Free(melody), 0);
    EXPECT_EQ(api.mediaResource.Free(empty), 0);
}

TEST_F(TlPlayerTest, APlayerFreedByACallbackIsReleasedWhenTheServiceStops)
{
    const std::vector<uint8_t> block = PlayerBlock();
    FreeOnEvent f;
    f.api = &api;
    f.code = 3;
    f.player = api.player.Create(block.data(), 0);
    ASSERT_NE(f.player, nullptr);
    const uint8_t taken = Tl_PlayerSlot(static_cast<TlPlayer*>(f.player));
    const TlEventRecord record{12, FreeOn, reinterpret_cast<intptr_t>(&f)};
    ASSERT_EQ(api.player.SetEventCallback(f.player, &record), 0);
    // The slot's end told on this thread, outside any call of the player: the
    // free goes to the service's rounds, and the service stops at once.
    zap_ReportEvent(taken, 35, 0);
    ASSERT_TRUE(f.freed);
    Tl_ServiceStop();
    EXPECT_EQ(zap_CommandSlot(taken)->machine.state, kSlotFree) << "no free is left for a later service";
    // The next player starts the service again.
    TlHandle next = api.player.Create(block.data(), 0);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(Tl_ServiceRunning());
    EXPECT_EQ(api.player.Free(next), 0);
}

TEST_F(TlPlayerTest, MelodyPlaysToItsEndAndPlaysAgainAfterASeek)
{
    TlHandle media = nullptr, player = nullptr;
    Events events;
    ASSERT_NO_FATAL_FAILURE(Start(Tune(), media, player, events));
    EXPECT_NEAR(api.mediaResource.GetDuration(media), 590, 5);
    EXPECT_EQ(api.player.GetState(player), 3);
    EXPECT_EQ(api.player.Play(player), -14) << "already playing";
    ASSERT_TRUE(WaitState(api, player, 4, kWaitMs)) << "the melody ends";
    EXPECT_EQ(events.codes[0].load(), 1);
    EXPECT_TRUE(WaitLastEvent(events, 3, kWaitMs)) << "the end is told last";
    EXPECT_GE(api.player.GetCurrentTime(player), 580);

    EXPECT_EQ(api.player.Play(player), -14) << "an ended player needs a seek first";
    ASSERT_EQ(api.player.Seek(player, 0), 0);
    EXPECT_EQ(api.player.GetState(player), 2);
    EXPECT_EQ(zap_CommandSlot(Tl_PlayerSlot(static_cast<TlPlayer*>(player)))->play.repeatCount, 1) << "plays once";
    ASSERT_EQ(api.player.Play(player), 0);
    EXPECT_EQ(api.player.Stop(player), 0);
    EXPECT_EQ(api.player.GetState(player), 2) << "a stop pauses";
    ASSERT_EQ(api.player.Play(player), 0) << "and a play resumes";
    ASSERT_TRUE(WaitState(api, player, 4, kWaitMs));
    EXPECT_EQ(api.player.Free(player), 0);
    EXPECT_EQ(api.mediaResource.Free(media), 0);
}

// Files from sequencers keep their tempo in a first track of its own: the
// notes of the tracks after it are what plays.
TEST_F(TlPlayerTest, AFileOfATempoTrackAndATrackOfNotesPlaysItsNotes)
{
    const std::vector<uint8_t> tempo = {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0};
    TlHandle media = nullptr, player = nullptr;
    Events events;
    ASSERT_NO_FATAL_FAILURE(Start(SmfFile(1, 500, {tempo, SmfTrackOf(kTune)}), media, player, events));
    ASSERT_TRUE(WaitState(api, player, 4, kWaitMs)) << "the melody ends";
    EXPECT_GE(api.player.GetCurrentTime(player), 580) << "at the end of the second track's last note";
    EXPECT_EQ(api.player.Free(player), 0);
    EXPECT_EQ(api.mediaResource.Free(media), 0);
}

// A file of no ticks per quarter note (a division of 0, or frames of 0 ticks)
// measures no time: it plays through and ends, as its measured length of 0
// says, where before each tick lasted a minute and its first note sounded
// until the page was left.
TEST_F(TlPlayerTest, AFileOfNoTicksPerQuarterNoteEndsAtOnce)
{
    for (const uint16_t division : {uint16_t(0), uint16_t(0xE700)}) {
        SCOPED_TRACE(division);
        TlHandle media = nullptr, player = nullptr;
        Events events;
        ASSERT_NO_FATAL_FAILURE(Start(SmfFile(0, division, {SmfTrackOf(kTune)}), media, player, events));
        EXPECT_EQ(api.mediaResource.GetDuration(media), 0);
        EXPECT_TRUE(WaitState(api, player, 4, kWaitMs)) << "the melody ends";
        EXPECT_EQ(api.player.Free(player), 0);
        EXPECT_EQ(api.mediaResource.Free(media), 0);
    }
}

}  // namespace
