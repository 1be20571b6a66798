// A sound-library plug-in for the library's tests: its frame limits come
// from the environment, and it parses data that begin with "melo".
#include <cstdlib>
#include <cstring>

#include "sound/modules/toneplug5_api.h"

namespace {

// The capability limits come from the environment on each call, so a test has to set the variables
// before the library asks.
int32_t Property(PluginPropertyRecord* r)
{
    // The size word must match this build's record, otherwise nothing is written and the caller
    // gets -3.
    if (!r || r->size != sizeof *r)
        return -3;
    const char* largest = std::getenv("TL5_FAKE_LARGEST");
    const char* fails = std::getenv("TL5_FAKE_PROPERTY_FAILS");
    // An empty value counts as unset; "-2" is returned as -2 and leaves the record unfilled.
    if (fails && *fails)
        return std::atoi(fails);
    *r = {sizeof *r, 1, 32, 32000, 2, 128, largest ? std::atoi(largest) : 4096};
    return 0;
}

int32_t Parse(const void* data, int32_t length, void* info)
{
    // The length is checked before the compare, which reads four bytes.
    if (!data || length < 4 || std::memcmp(data, "melo", 4) != 0)
        return -6;
    auto* bytes = static_cast<uint8_t*>(info);
    const int32_t word = 7, restriction = 3;
    std::memcpy(bytes + 4, &word, 4);
    // Six bytes are the five letters and the closing zero.
    std::memcpy(bytes + kMelodyInfoTexts, "Title", 6);
    std::memcpy(bytes + kMelodyInfoLastWord, &restriction, 4);
    return 0;
}

int32_t PlayLength(const void*, int32_t length) { return length * 10; }

// A player plays its data's fifth byte in blocks: channel 0 and the dry
// left channel carry fixed values, and the end raises event 3.
struct Player;
// The newest player, kept so that the exported probes below can look at it without a handle; Free
// clears it.
Player* last;

struct Player {
    // 1 is created, 2 ready or stopped, 3 playing and 4 ended.
    int32_t state = 1;
    int32_t blocks = 0, done = 0, afterEnd = 0;
    int32_t sync = 0;
    PluginEventRecord events{};
};

PluginPlayerHandle Create(const PluginCreateRecord* r)
{
    // A null record is accepted; one of the wrong size is refused.
    if (r && r->size != sizeof *r)
        return nullptr;
    return last = new Player;
}
Player* P(PluginPlayerHandle h) { return static_cast<Player*>(h); }
int32_t Free(PluginPlayerHandle h)
{
    // Cleared before the delete, so the probes answer -1 instead of reading a freed player.
    if (last == h)
        last = nullptr;
    delete P(h);
    return 0;
}
int32_t SetParameter(PluginPlayerHandle h, int32_t type, int32_t value)
{
    if (type == 2)
        P(h)->sync = value;
    return type == 4 && value > 100 ? -3 : 0;
}
int32_t GetParameter(PluginPlayerHandle h, int32_t type, int32_t* out)
{
    *out = type == 2 ? P(h)->sync : 0;
    return 0;
}
int32_t SetData(PluginPlayerHandle h, const void* data, int32_t length)
{
    Player& p = *P(h);
    // Four bytes of data hold no block count, so the count is then 0.
    p.blocks = data && length > 4 ? static_cast<const uint8_t*>(data)[4] : 0;
    p.done = p.afterEnd = 0;
    p.state = 2;
    return 0;
}
int32_t Play(PluginPlayerHandle h)
{
    P(h)->state = 3;
    return 0;
}
int32_t Stop(PluginPlayerHandle h)
{
    P(h)->state = 2;
    return 0;
}
int32_t Seek(PluginPlayerHandle h, int32_t)
{
    // The position asked for is ignored and every seek goes back to the start. afterEnd is kept,
    // so it grows over replays until new data are set.
    P(h)->done = 0;
    P(h)->state = 2;
    return 0;
}
int32_t CurrentTime(PluginPlayerHandle h) { return P(h)->done * 128; }
int32_t State(PluginPlayerHandle h) { return P(h)->state; }
int32_t GetFrame(PluginPlayerHandle h, int32_t* const* channels, int32_t samples)
{
    Player& p = *P(h);
    if (samples % 128)
        return -5;
    // Read before the block is counted, so the block in which the melody ends still carries sound.
    const bool playing = p.state == 3;
    for (int c = 0; c < 10; ++c)
        for (int32_t i = 0; i < samples; ++i)
            channels[c][i] = playing && c == 0 ? 1000 << 8 : playing && c == 2 ? 2000 << 8 : 0;
    if (!playing) {
        ++p.afterEnd;
        return -12;
    }
    // With two blocks the second call ends the melody: the state is 4 before event 3 is raised,
    // and the player is not touched after the callback.
    if (++p.done == p.blocks) {
        p.state = 4;
        if (p.events.function)
            p.events.function(3, p.events.user);
    }
    return 0;
}
int32_t Set3D(PluginPlayerHandle, const Plugin3DCallbackRecord*) { return 0; }
int32_t SetSync(PluginPlayerHandle, const PluginSyncRecord*) { return 0; }
int32_t SetEvents(PluginPlayerHandle h, const PluginEventRecord* r)
{
    P(h)->events = *r;
    return 0;
}

const SoundLibPluginQto5API kTable = {
    .size = 0,
    .property = Property,
    .createPlayer = Create,
    .freePlayer = Free,
    .setParameter = SetParameter,
    .getParameter = GetParameter,
    .setData = SetData,
    .play = Play,
    .stop = Stop,
    .seek = Seek,
    .currentTime = CurrentTime,
    .state = State,
    .getFrame = GetFrame,
    .set3DEventCallback = Set3D,
    .setSyncNote = SetSync,
    .setEventCallback = SetEvents,
    .parseData = Parse,
    .playLength = PlayLength,
};

}  // namespace

// How many blocks the last player rendered after its melody ended.
extern "C" __attribute__((visibility("default"))) int32_t FakeBlocksAfterEnd() { return last ? last->afterEnd : -1; }
// The tests look both probes up by name, so the names have to stay unmangled and exported.
extern "C" __attribute__((visibility("default"))) int32_t FakeState() { return last ? last->state : -1; }

extern "C" __attribute__((visibility("default"))) const SoundLibPluginQto5API* SoundLibPluginQto5Entry()
{
    return &kTable;
}
