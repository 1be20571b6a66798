// The player plug-in's functions over port 0 of the port engine. Every
// failure leaves its text (spelled as the plug-in's hosts expect it) in
// the last-error buffer.
#include "sound/tonelib5zq/plugin_api.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sys/sync.h"
#include "sound/tonelib5zq/port_engine.h"

namespace {

constexpr int32_t kMaxTargets = 3;
constexpr int32_t kMaxFrame = 4096;

enum : int32_t { kCreating = -1, kCreated = 1, kReady = 2, kPlaying = 3, kEnded = 4 };

struct Plugin {
    plat::CriticalSection lock;
    PluginTarget targets[kMaxTargets] = {{3, 8, 0, {64, 64, 64, 64}}};
    int32_t targetCount = 1;
    int32_t current = 0;
    char lastError[256] = {};
    bool pathExtended = false;
};

Plugin& ThePlugin()
{
    static Plugin plugin;
    return plugin;
}

int32_t Error(const char* text)
{
    std::snprintf(ThePlugin().lastError, sizeof ThePlugin().lastError, "%s", text);
    return -1;
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

struct PluginPlayer {
    PluginEventCallback callback;
    intptr_t user;
    int32_t value;
    int32_t frameSize;
    PortEngine* engine;
    int32_t playMode;
    int32_t state;
    const uint8_t* data;
    int32_t length;
};

namespace {

int32_t CurrentTimeUnlocked(PluginPlayer* p)
{
    if (!p)
        return Error("PlayerGetCurrentTime: illigal handle");
    if (p->state < kReady || p->state > kEnded)
        return Error("PlayerGetCurrentTime: illigal state");
    return int32_t(Port_Time(p->engine, 0));
}

}  // namespace

int32_t Plugin_Initialise(int32_t, const PluginTarget* targets, int32_t count)
{
    if (!targets || count > kMaxTargets || count < 1)
        return 0;
    Plugin& plugin = ThePlugin();
    plat::CriticalSectionLock hold(plugin.lock);
    std::memcpy(plugin.targets, targets, sizeof(PluginTarget) * size_t(count));
    plugin.targetCount = count;
    plugin.current = 0;
    return 1;
}

const char* Plugin_LastError() { return ThePlugin().lastError; }

int32_t SetTarget(const char* folder)
{
    Plugin& plugin = ThePlugin();
    plat::CriticalSectionLock hold(plugin.lock);
    if (!folder)
        return Error("SetTarget: illigal parameter");
    if (plugin.pathExtended)
        return 0;
    const char* path = std::getenv("PATH");
    const std::string extended = std::string(path ? path : "") + ";" + folder;
    if (setenv("PATH", extended.c_str(), 1) != 0)
        return Error("SetTarget: can not add PATH");
    plugin.pathExtended = true;
    return 0;
}

int32_t SetTargetIndex(int32_t index)
{
    Plugin& plugin = ThePlugin();
    plat::CriticalSectionLock hold(plugin.lock);
    // Only configured targets can be selected: a negative index or one past
    // the last would read beyond the configurations.
    if (index < 0 || index >= plugin.targetCount)
        return Error("SetTarget: illigal parameter");
    plugin.current = index;
    return 0;
}

PluginPlayer* PlayerCreate(PluginEventCallback callback, intptr_t user, const PluginCreateRecord* record)
{
    Plugin& plugin = ThePlugin();
    plat::CriticalSectionLock hold(plugin.lock);
    if (!record) {
        Error("PlayerCreate: illigal parameter");
        return nullptr;
    }
    if (record->size != sizeof(PluginCreateRecord) && record->size != 16) {
        Error("PlayerCreate: illigal struct size");
        return nullptr;
    }
    if (record->frameSize <= 0 || record->frameSize % kPortBlock != 0 || record->frameSize > kMaxFrame) {
        Error("PlayerCreate: illigal parameter: frame_size");
        return nullptr;
    }
    auto* p = new PluginPlayer{};
    p->callback = callback;
    p->user = user;
    p->value = record->value;
    p->frameSize = record->frameSize;
    p->state = kCreating;
    if (Port_Open(&p->engine) != 0) {
        delete p;
        Error("PlayerCreate: can not open : VELUNAR_OPEN");
        return nullptr;
    }
    p->state = kCreated;
    return p;
}

int32_t PlayerFree(PluginPlayer* p)
{
    Plugin& plugin = ThePlugin();
    plat::CriticalSectionLock hold(plugin.lock);
    if (!p)
        return Error("PlayerFree: illigal handle");
    Port_Clear(p->engine, 0);
    Port_Close(p->engine);
    delete p;
    return 0;
}

int32_t PlayerGetProperty(PluginPropertyRecord* record)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    if (!record)
        return Error("PlayerGetProperty: illigal parameter");
    if (record->size != 28)
        return Error("PlayerGetProperty: illigal struct size");
    const int32_t values[6] = {1, 32, 32000, 2, 128, 4096};
    std::memcpy(record->values, values, sizeof values);
    return 0;
}

int32_t PlayerSetData(PluginPlayer* p, const uint8_t* data, int32_t length, int32_t, int32_t, int32_t, int32_t)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    if (!p)
        return Error("PlayerSetData: illigal handle");
    if (p->state != kCreated && p->state != kReady && p->state != kEnded)
        return Error("PlayerSetData: illigal state");
    Port_Clear(p->engine, 0);
    p->data = nullptr;
    p->length = 0;
    Port_Repeat(p->engine, 0, (p->playMode & 1) ? 0 : 1);
    int32_t format;
    if (data && length >= 4 && std::memcmp(data, "MThd", 4) == 0) {
        format = kPortFormatSmf;
    } else if (data && length >= 4 && std::memcmp(data, "melo", 4) == 0) {
        if (length < 8 || uint64_t(Be32(data + 4)) + 8 > uint64_t(length))
            return Error("PlayerSetData: qto header size is too big");
        format = kPortFormatMelody;
    } else {
        return Error("PlayerSetData: unsupported format");
    }
    const PortSetData set{format, data, uint32_t(length), (p->playMode >> 1) & 1};
    if (Port_SetData(p->engine, 0, set) != 0)
        return Error("PlayerSetData: can not set tone generator");
    p->data = data;
    p->length = length;
    p->state = kReady;
    return 0;
}

int32_t PlayerPlay(PluginPlayer* p)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    if (!p)
        return Error("PlayerPlay: illigal handle");
    if (p->state != kReady)
        return Error("PlayerPlay: illigal state");
    if (Port_Play(p->engine, 0) != 0)
        return Error("PlayerPlay: can not play");
    p->state = kPlaying;
    return 0;
}

int32_t PlayerStop(PluginPlayer* p)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    if (!p)
        return Error("PlayerStop: illigal handle");
    if (p->state != kPlaying)
        return Error("PlayerStop: illigal state");
    if (Port_Stop(p->engine, 0) != 0)
        return Error("PlayerPlay: can not play");
    p->state = kReady;
    return 0;
}

int32_t PlayerSeek(PluginPlayer* p, int32_t positionMs)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    if (!p)
        return Error("PlayerSeek: illigal handle");
    if (p->state != kReady && p->state != kEnded)
        return Error("PlayerSeek: illigal state");
    if (positionMs < 0 || Port_Seek(p->engine, 0, uint32_t(positionMs)) != 0)
        return Error("PlayerSeek: VELUNAR_PORT_SEEK");
    const int32_t status = Port_Status(p->engine, 0);
    if (status == kPortReady)
        p->state = kReady;
    else if (status == kPortEnded)
        p->state = kEnded;
    else
        return Error("PlayerSeek: VELUNAR_PORT_GET_STATUS");
    return 0;
}

int32_t PlayerSetPlayMode(PluginPlayer* p, int32_t mode)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    if (!p)
        return Error("PlayerSetPlayMode: illigal handle");
    if (p->state != kCreated && p->state != kReady && p->state != kEnded)
        return Error("PlayerSetPlayMode: illigal state");
    p->playMode = mode;
    return 0;
}

int32_t PlayerGetPlayMode(PluginPlayer* p)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    if (!p)
        return Error("PlayerGetPlayMode: illigal handle");
    if (p->state < kCreated || p->state > kEnded)
        return Error("PlayerGetPlayMode: illigal state");
    return p->playMode;
}

int32_t PlayerGetCurrentTime(PluginPlayer* p)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    return CurrentTimeUnlocked(p);
}

int32_t PlayerGetState(PluginPlayer* p)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    return p ? p->state : Error("PlayerGetState: illigal handle");
}

int32_t PlayerGetExt(PluginPlayer* p, int32_t, int32_t, void*)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    if (!p)
        return Error("PlayerGetExt: illigal handle");
    if (p->state < kReady || p->state > kEnded)
        return Error("PlayerGetExt: illigal state");
    // Without a 3D library no kind has anything to report.
    return 0;
}

int32_t PlayerGetFrame(PluginPlayer* p, int32_t* const* buffers, int32_t samples)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    if (!p)
        return Error("PlayerGetFrame: illigal handle");
    if (p->state != kPlaying)
        return Error("PlayerGetFrame: illigal state");
    for (int32_t b = 0; b < 10; ++b)
        if (!buffers || !buffers[b])
            return Error("PlayerGetFrame: illigal parameter: frame");
    if (samples != p->frameSize)
        return Error("PlayerGetFrame: illigal parameter: nsample");
    int32_t ended = 0;
    if (Port_Render(p->engine, buffers, &ended, samples) != 0)
        return Error("PlayerGetFrame: VELUNAR_PROC");
    if (Port_Status(p->engine, 0) == kPortEnded) {
        p->state = kEnded;
        if (p->callback)
            p->callback(p, 2, p->user);
    }
    return 0;
}

int32_t PlayerSet3DEventCallback(PluginPlayer* p, void*, intptr_t)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    return p ? 0 : Error("PlayerSet3DEventCallback: illigal handle");
}

int32_t PlayerSetSyncEventCallback(PluginPlayer* p, void* callback, intptr_t user)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    if (!p)
        return Error("PlayerSetSyncEventCallback: illigal handle");
    // The plug-in's hosts name no channel and note to match: the callback is
    // kept by the port and fires for none until one is set there.
    Port_SyncCallback(p->engine, 0, reinterpret_cast<PortSyncCallback>(callback), user, -1, -1);
    return 0;
}

int32_t PlayerSetParam(PluginPlayer* p, int32_t type, int32_t value)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    if (!p)
        return Error("PlayerSetParam: illigal handle");
    if (type == 3) {
        Port_ChannelMute(p->engine, 0, value);
    } else if (type == 4) {
        // The two master levels, scaled from the target's first two levels.
        const PluginTarget& target = ThePlugin().targets[ThePlugin().current];
        (void)Port_Set(p->engine, PortSetRecord{0, value * target.levels[0] / 100});
        (void)Port_Set(p->engine, PortSetRecord{1, value * target.levels[1] / 100});
    } else if (type == 5) {
        Port_Tempo(p->engine, 0, value);
    }
    return 0;
}

int32_t PlayerIsInfinite(PluginPlayer* p)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    if (!p)
        return Error("PlayerSetSyncEventCallback: illigal handle");
    return Port_Endless(p->engine, 0);
}

const PluginTable* Plugin_Table()
{
    static const PluginTable table = {
        128,
        {reinterpret_cast<void*>(SetTarget), nullptr, reinterpret_cast<void*>(SetTargetIndex), nullptr, nullptr,
         nullptr, reinterpret_cast<void*>(PlayerCreate), reinterpret_cast<void*>(PlayerFree),
         reinterpret_cast<void*>(PlayerGetProperty), reinterpret_cast<void*>(PlayerSetData),
         reinterpret_cast<void*>(PlayerPlay), reinterpret_cast<void*>(PlayerStop), reinterpret_cast<void*>(PlayerSeek),
         reinterpret_cast<void*>(PlayerSetPlayMode), reinterpret_cast<void*>(PlayerGetPlayMode),
         reinterpret_cast<void*>(PlayerGetCurrentTime), reinterpret_cast<void*>(PlayerGetState),
         reinterpret_cast<void*>(PlayerGetExt), reinterpret_cast<void*>(PlayerGetFrame), nullptr, nullptr, nullptr,
         nullptr, nullptr, nullptr, nullptr, nullptr, reinterpret_cast<void*>(PlayerSet3DEventCallback),
         reinterpret_cast<void*>(PlayerSetSyncEventCallback), reinterpret_cast<void*>(PlayerSetParam),
         reinterpret_cast<void*>(PlayerIsInfinite)}};
    return &table;
}
