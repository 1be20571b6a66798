// Fuzz target of the player plug-in over melody data that comes from the
// network, as a media resource measures it when a page gives it and as a
// host plays it: the data is given in a play mode the input chooses,
// sought to its first minute and to the last minute of a day, then played
// frame by frame at a tempo the input chooses, and sought again.
//
// Input: one byte of play mode and one of tempo, then the melody data. No
// call may read outside the data, and a seek never leaves the player
// before where it was sent.
#include <cstdio>
#include <cstdlib>

#include "sound/tonelib5zq/plugin_api.h"
#include "sound/tonelib5zq/tl_media.h"

// Stand-in for the command layer's description of a melody, which has a
// target of its own: the information record stays as it was.
bool Tl_MelodyFacts(const uint8_t*, uint32_t, TlMelodyFacts&) { return false; }

namespace {

constexpr int32_t kFrames = 2000;
constexpr int32_t kFirstMinuteMs = 60000;
constexpr int32_t kLastMinuteMs = 86340000;

int32_t storage[10][128];

void Seek(PluginPlayer* player, int32_t position)
{
    if (PlayerSeek(player, position) != 0)
        return;
    const int32_t time = PlayerGetCurrentTime(player);
    // Before the end the player stands where it was sent; at the end, at or
    // before it.
    if (PlayerGetState(player) == 2 ? time != position : time > position) {
        std::fprintf(stderr, "a seek to %d ms left the player at %d ms\n", position, time);
        std::abort();
    }
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const PortCreateRecord record{16, 128, 0, nullptr};
    PluginPlayer* player = PlayerCreate(nullptr, 0, &record);
    if (!player)
        return 0;
    (void)PlayerSetPlayMode(player, data[0] & 3);
    const int32_t tempo = 25 + data[1] * 375 / 255;
    if (PlayerSetData(player, data + 2, int32_t(size - 2), nullptr, nullptr, nullptr, nullptr) == 0) {
        Seek(player, kFirstMinuteMs);
        Seek(player, kLastMinuteMs);
        Seek(player, 0);
        (void)PlayerSetParam(player, 5, tempo);
        int32_t* buffers[10];
        for (int b = 0; b < 10; ++b)
            buffers[b] = storage[b];
        if (PlayerPlay(player) == 0)
            for (int32_t i = 0; i < kFrames && PlayerGetState(player) == 3; ++i)
                (void)PlayerGetFrame(player, buffers, 128);
        (void)PlayerStop(player);
        Seek(player, 1000);
    }
    (void)PlayerFree(player);
    return 0;
}
