// A melody sound library for tests of the kernels' melody players: it plays
// what it is given and counts what it was asked.
#pragma once

#include <cstdint>
#include <cstring>

#include "sound/tonelib5zq/tl_api.h"

// A melody library that plays what it is given and says how.
struct FakeSound {
    int32_t sources = 0;      // the melody's information 7 (3D sources, play restriction)
    bool refusePlayer = false;
    bool refuseMedia = false;
    bool capsFail = false;
    int32_t state = 0;
    // -100 marks a value the player never set, which a test can tell from a real 0 or -1.
    int32_t loopValue = -100, volume = -100, index = -100;
    int32_t created = 0, freedPlayers = 0, madeMedia = 0, freedMedia = 0, stops = 0, plays = 0, callbacks = 0;
    // 42 words are the 168 bytes of the creation record.
    uint32_t block[42] = {};
};
// The slots are plain function pointers whose lambdas can capture nothing, so their state has to
// be global. It carries over from one test to the next unless it is assigned afresh.
inline FakeSound gFake;
// Only the addresses matter, as two distinct handles that are not null; each creation gives the
// same one again.
inline int gMedia, gPlayer;

inline SoundLibraryQto5API FakeApi()
{
    SoundLibraryQto5API api{};
    api.size = kTlApiSize;
    api.mediaResource.size = kTlMediaResourceApiSize;
    api.info.size = kTlInfoApiSize;
    api.player.size = kTlPlayerApiSize;
    api.audio3d.size = kTlAudio3DApiSize;
    api.mediaResource.CreateFromMemory = [](const void*, int32_t) -> TlHandle {
        if (gFake.refuseMedia) return nullptr;
        ++gFake.madeMedia;
        return &gMedia;
    };
    api.mediaResource.Free = [](TlHandle media) {
        // The comparison adds 1 for a real handle and 0 for null, so the count matches `madeMedia`
        // when nothing leaks.
        gFake.freedMedia += media != nullptr;
        return media ? 0 : -2;
    };
    api.mediaResource.GetInfo = [](TlHandle, int32_t item, void* out) {
        if (item != 7) return -3;
        *static_cast<int32_t*>(out) = gFake.sources;
        return 0;
    };
    api.info.GetCaps = [](void* record) {
        if (gFake.capsFail) return -14;
        // These differ from the host's preset 1, 4, 4, 8, 128, so a test sees whose values were
        // used: 2, 3 and 5 reach bytes 4, 8 and 12 of the creation record, and 100 becomes 200 at
        // 156.
        const uint32_t caps[6] = {24, 1, 2, 3, 5, 100};
        std::memcpy(record, caps, sizeof caps);
        return 0;
    };
    api.player.Create = [](const void* block, int32_t index) -> TlHandle {
        // Copied before the refusal, so a test can inspect the record of a refused player too. The
        // caller's record must hold at least 168 bytes.
        std::memcpy(gFake.block, block, sizeof gFake.block);
        gFake.index = index;
        if (gFake.refusePlayer) return nullptr;
        ++gFake.created;
        // The state is 1 once created, 2 with media set or after a stop, and 3 while playing.
        gFake.state = 1;
        return &gPlayer;
    };
    api.player.Free = [](TlHandle player) {
        gFake.freedPlayers += player != nullptr;
        return player ? 0 : -2;
    };
    api.player.SetMediaResource = [](TlHandle, TlHandle) { gFake.state = 2; return 0; };
    api.player.SetProperty = [](TlHandle, int32_t type, int32_t value) {
        // Other property types are accepted with 0 but leave no trace.
        if (type == 6) gFake.loopValue = value;
        if (type == 4) gFake.volume = value;
        return 0;
    };
    api.player.Play = [](TlHandle) { ++gFake.plays; gFake.state = 3; return 0; };
    api.player.Stop = [](TlHandle) { ++gFake.stops; gFake.state = 2; return 0; };
    api.player.GetState = [](TlHandle) { return gFake.state; };
    api.player.SetEventCallback = [](TlHandle, const void* record) {
        // Counts only calls that clear the callback with a null record.
        gFake.callbacks += record == nullptr;
        return 0;
    };
    return api;
}

