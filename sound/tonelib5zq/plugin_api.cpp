// The player plug-in's functions over port 0 of the port engine. Every
// failure leaves its text (spelled as the plug-in's hosts expect it) in
// the last-error buffer.
#include "sound/tonelib5zq/plugin_api.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sys/library.h"
#include "platform/sys/sync.h"
#include "sound/tonelib5zq/port_engine.h"
#include "sound/tonelib5zq/tl_media.h"

namespace {

constexpr int32_t kMaxTargets = 3;
constexpr int32_t kMaxFrame = 4096;

enum : int32_t { kCreating = -1, kCreated = 1, kReady = 2, kPlaying = 3, kEnded = 4 };

// The target the library sets up: three ports, levels 64 and the built-in
// signature list.
PluginTarget BuiltInTarget(int32_t no3DLibrary, const int32_t (&levels)[4])
{
    PluginTarget t{3, 8, no3DLibrary, {levels[0], levels[1], levels[2], levels[3]}, {}};
    const PortSignature* list = Port_BuiltInSignatures();
    for (int32_t i = 0; i < kPortSignatures - 1 && list[i].tailLength != 0; ++i)
        t.signatures[i] = list[i];
    return t;
}

struct Plugin {
    plat::CriticalSection lock;
    PluginTarget targets[kMaxTargets] = {BuiltInTarget(0, {64, 64, 64, 64})};
    int32_t targetCount = 1;
    int32_t current = 0;
    char lastError[256] = {};
    bool pathExtended = false;
    std::string folder;
    // The host's 3D distance, the engine's level of each player.
    int32_t distance3d = 128;
    // A playing host's synthesizer: loaded with its first player, kept while
    // the process lives because its players' instances point into it.
    std::string synthFile;
    plat::Library synthModule;
    const SynthModuleAPI* synth = nullptr;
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
    PluginEventRecord events;
    int32_t value;
    int32_t frameSize;
    PortEngine* engine;
    int32_t playMode;
    int32_t state;
    const uint8_t* data;
    int32_t length;
    // A host's event told while a frame renders may free the player; the
    // render still walks it, so it goes when the frame is done.
    bool rendering;
    bool freeWanted;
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

// A relative module name is looked for from the folder the host named, as
// the handset's search path would find it there.
const SynthModuleAPI* SynthOfTarget(Plugin& plugin)
{
    if (plugin.synth || plugin.synthFile.empty())
        return plugin.synth;
    const std::string& file = plugin.synthFile;
    const bool relative = file.front() != '/';
    if (!(relative && !plugin.folder.empty() && plugin.synthModule.load(plugin.folder + "/" + file)) &&
        !plugin.synthModule.load(file))
        return nullptr;
    const auto entry = plugin.synthModule.function<SynthModuleEntryProc>("SynthModuleEntry");
    plugin.synth = entry ? entry() : nullptr;
    return plugin.synth;
}

// The information record of a melody the port took: its texts by item and,
// in the last word, the 3D sources it asks for. Data that say nothing of
// themselves leave the record as it was.
void DescribeMelody(const uint8_t* data, uint32_t length, uint8_t* info)
{
    TlMelodyFacts facts{};
    if (!Tl_MelodyFacts(data, length, facts))
        return;
    for (int32_t type = 1; type <= 6; ++type)
        std::memcpy(info + kMelodyInfoTexts + uint32_t(type - 1) * 256, facts.texts[type], 256);
    std::memcpy(info + kMelodyInfoLastWord, &facts.sources3D, 4);
}

void SyncStruck(int32_t event, intptr_t user)
{
    const auto* p = reinterpret_cast<PluginPlayer*>(user);
    if (p->events.function)
        p->events.function(event, p->events.user);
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

const PluginTarget& Plugin_CurrentTarget() { return ThePlugin().targets[ThePlugin().current]; }

int32_t SetTarget(const char* folder)
{
    Plugin& plugin = ThePlugin();
    plat::CriticalSectionLock hold(plugin.lock);
    if (!folder)
        return Error("SetTarget: illigal parameter");
    if (plugin.pathExtended)
        return 0;
    plugin.folder = folder;
    // The folder joins the search list with this system's separator: a
    // semicolon would fuse it with the last folder there, which the
    // process's own programs would then no longer be found in. An empty
    // list takes the folder alone, as an empty entry would name the
    // current folder.
    const char* path = std::getenv("PATH");
    const std::string extended = path && *path ? std::string(path) + ":" + folder : std::string(folder);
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

PluginPlayer* PlayerCreate(PluginEventCallback callback, intptr_t user, const PortCreateRecord* record)
{
    Plugin& plugin = ThePlugin();
    plat::CriticalSectionLock hold(plugin.lock);
    if (!record) {
        Error("PlayerCreate: illigal parameter");
        return nullptr;
    }
    if (record->size != sizeof(PortCreateRecord) && record->size != 16) {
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
    if (const SynthModuleAPI* synth = SynthOfTarget(plugin)) {
        if (Port_BindSynth(p->engine, synth) != 0) {
            Port_Close(p->engine);
            delete p;
            Error("PlayerCreate: can not open : VELUNAR_OPEN");
            return nullptr;
        }
    }
    // The host's levels (the target's defaults where it gave none) and its
    // 3D distance.
    const PluginTarget& target = plugin.targets[plugin.current];
    constexpr int32_t kLevelTypes[4] = {0, 1, 8, 9};
    for (int32_t i = 0; i < 4; ++i)
        (void)Port_Set(p->engine, PortSetRecord{kLevelTypes[i], target.levels[i]});
    (void)Port_Set(p->engine, PortSetRecord{7, plugin.distance3d});
    Port_SetSignatures(p->engine, target.signatures);
    p->state = kCreated;
    return p;
}

int32_t PlayerFree(PluginPlayer* p)
{
    Plugin& plugin = ThePlugin();
    plat::CriticalSectionLock hold(plugin.lock);
    if (!p)
        return Error("PlayerFree: illigal handle");
    if (p->rendering) {
        // A freed player tells its host nothing more.
        p->freeWanted = true;
        p->callback = nullptr;
        p->events = PluginEventRecord{};
        Port_3DCallback(p->engine, 0, nullptr, nullptr);
        return 0;
    }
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
    *record = PluginPropertyRecord{28, 1, 32, 32000, 2, 128, 4096};
    return 0;
}

int32_t PlayerSetData(PluginPlayer* p, const uint8_t* data, int32_t length, Plugin3DEventProc moves, void* user, void* info,
                      const int32_t (*channels)[2])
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
    if (info)
        DescribeMelody(data, uint32_t(length), static_cast<uint8_t*>(info));
    Port_3DCallback(p->engine, 0, moves, user);
    Port_SetUpPart(p->engine, 0, channels);
    p->state = kReady;
    return 0;
}

// Play and stop: from one state to the other through the engine's port, each
// with its own texts.
struct MoveTexts {
    const char* handle;
    const char* state;
    const char* failed;
};
int32_t Move(PluginPlayer* p, const MoveTexts& texts, int32_t from, int32_t (*step)(PortEngine*, int32_t), int32_t to)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    if (!p)
        return Error(texts.handle);
    if (p->state != from)
        return Error(texts.state);
    if (step(p->engine, 0) != 0)
        return Error(texts.failed);
    p->state = to;
    return 0;
}

int32_t PlayerPlay(PluginPlayer* p)
{
    return Move(p, {"PlayerPlay: illigal handle", "PlayerPlay: illigal state", "PlayerPlay: can not play"}, kReady,
                Port_Play, kPlaying);
}

int32_t PlayerStop(PluginPlayer* p)
{
    return Move(p, {"PlayerStop: illigal handle", "PlayerStop: illigal state", "PlayerPlay: can not play"}, kPlaying,
                Port_Stop, kReady);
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
    p->rendering = true;
    const int32_t rendered = Port_Render(p->engine, buffers, &ended, samples);
    p->rendering = false;
    if (p->freeWanted) {
        (void)PlayerFree(p);
        return 0;
    }
    if (rendered != 0)
        return Error("PlayerGetFrame: VELUNAR_PROC");
    if (Port_Status(p->engine, 0) == kPortEnded) {
        p->state = kEnded;
        if (p->callback)
            p->callback(p, 2, p->user);
    }
    return 0;
}

int32_t PlayerSet3DEventCallback(PluginPlayer* p, Plugin3DEventProc moves, void* user)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    if (!p)
        return Error("PlayerSet3DEventCallback: illigal handle");
    Port_3DCallback(p->engine, 0, moves, user);
    return 0;
}

int32_t PlayerSetSyncEventCallback(PluginPlayer* p, const PluginEventRecord* events, const PluginSyncRecord* sync)
{
    plat::CriticalSectionLock hold(ThePlugin().lock);
    if (!p)
        return Error("PlayerSetSyncEventCallback: illigal handle");
    if (events && sync) {
        p->events = *events;
        Port_SyncCallback(p->engine, 0, SyncStruck, reinterpret_cast<intptr_t>(p), sync->channel, sync->note);
    } else {
        p->events = PluginEventRecord{};
        Port_SyncCallback(p->engine, 0, nullptr, 0, -1, -1);
    }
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

const PlayerPortAPI* Plugin_Table()
{
    static const PlayerPortAPI table = [] {
        PlayerPortAPI t{};
        t.size = kPlayerPortApiSize;
        t.SetTarget = SetTarget;
        t.SetTargetIndex = SetTargetIndex;
        t.PlayerCreate = [](PortEventProc event, intptr_t user, const PortCreateRecord* r) -> PortPlayer {
            return PlayerCreate(event, user, r);
        };
        t.PlayerFree = [](PortPlayer p) { return PlayerFree(static_cast<PluginPlayer*>(p)); };
        t.PlayerGetProperty = PlayerGetProperty;
        t.PlayerSetData = [](PortPlayer p, const uint8_t* data, int32_t length, Plugin3DEventProc moves, void* user,
                             void* info, const int32_t(*channels)[2]) {
            return PlayerSetData(static_cast<PluginPlayer*>(p), data, length, moves, user, info, channels);
        };
        t.PlayerPlay = [](PortPlayer p) { return PlayerPlay(static_cast<PluginPlayer*>(p)); };
        t.PlayerStop = [](PortPlayer p) { return PlayerStop(static_cast<PluginPlayer*>(p)); };
        t.PlayerSeek = [](PortPlayer p, int32_t at) { return PlayerSeek(static_cast<PluginPlayer*>(p), at); };
        t.PlayerSetPlayMode = [](PortPlayer p, int32_t mode) {
            return PlayerSetPlayMode(static_cast<PluginPlayer*>(p), mode);
        };
        t.PlayerGetPlayMode = [](PortPlayer p) { return PlayerGetPlayMode(static_cast<PluginPlayer*>(p)); };
        t.PlayerGetCurrentTime = [](PortPlayer p) { return PlayerGetCurrentTime(static_cast<PluginPlayer*>(p)); };
        t.PlayerGetState = [](PortPlayer p) { return PlayerGetState(static_cast<PluginPlayer*>(p)); };
        t.PlayerGetExt = [](PortPlayer p, int32_t kind, int32_t port, void* out) {
            return PlayerGetExt(static_cast<PluginPlayer*>(p), kind, port, out);
        };
        t.PlayerGetFrame = [](PortPlayer p, int32_t* const* channels, int32_t samples) {
            return PlayerGetFrame(static_cast<PluginPlayer*>(p), channels, samples);
        };
        t.PlayerSet3DEventCallback = [](PortPlayer p, Plugin3DEventProc moves, void* user) {
            return PlayerSet3DEventCallback(static_cast<PluginPlayer*>(p), moves, user);
        };
        t.PlayerSetSyncEventCallback = [](PortPlayer p, const PluginEventRecord* e, const PluginSyncRecord* s) {
            return PlayerSetSyncEventCallback(static_cast<PluginPlayer*>(p), e, s);
        };
        t.PlayerSetParam = [](PortPlayer p, int32_t type, int32_t value) {
            return PlayerSetParam(static_cast<PluginPlayer*>(p), type, value);
        };
        t.PlayerIsInfinite = [](PortPlayer p) { return PlayerIsInfinite(static_cast<PluginPlayer*>(p)); };
        return t;
    }();
    return &table;
}

const PlayerPortAPI* PlayerPort_Init(const PortTarget* targets, int32_t count)
{
    if (!targets || count < 1)
        return nullptr;
    Plugin& plugin = ThePlugin();
    plat::CriticalSectionLock hold(plugin.lock);
    const PortTarget& t = targets[0];
    const auto level = [](int32_t value) { return value < 0 ? 64 : value; };
    plugin.targets[0] = BuiltInTarget(1, {level(t.synthVolume), level(t.audioVolume), level(t.pre3dVolume),
                                          level(t.amp3dVolume)});
    plugin.targetCount = 1;
    plugin.current = 0;
    plugin.distance3d = t.distance3d;
    if (t.synthFile && !plugin.synth)
        plugin.synthFile = t.synthFile;
    return Plugin_Table();
}
