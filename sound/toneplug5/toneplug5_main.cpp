// The sound-library plug-in's module: its entry table and its attach and
// detach as the loader maps and unmaps it. The players run over the melody
// engine's port, linked into this module.
#include <cstdio>
#include <string>

#include "platform/com/server.h"
#include "platform/sys/debug.h"
#include "platform/sys/library.h"
#include "sound/tonelib5zq/plugin_api.h"
#include "sound/toneplug5/tp5_engine_router.h"
#include "sound/toneplug5/tp5_plugin.h"

namespace {

const char kModuleMarker = 0;
constexpr int kFileVersion[4] = {1, 0, 0, 0};
constexpr const char* kDescription = "Sound library plug-in";

// Made at attach and destroyed at detach, not by a static's destructor:
// the order of those at unload is not the loader's.
tp5::Plugin* thePlugin;

tp5::Record* R(PluginPlayerHandle h) { return static_cast<tp5::Record*>(h); }
tp5::Plugin& P() { return *thePlugin; }

std::string FolderOf(const std::string& file)
{
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

int32_t Version(PluginVersionRecord* record) { return FillModuleVersion(record, kFileVersion, kDescription); }

const SoundLibPluginQto5API kTable = {
    0,
    Version,
    [](PluginPropertyRecord* r) { return P().Property(r); },
    [](const PluginCreateRecord* r) -> PluginPlayerHandle { return P().CreatePlayer(r); },
    [](PluginPlayerHandle h) { return P().FreePlayer(R(h)); },
    [](PluginPlayerHandle h, int32_t type, int32_t value) { return P().SetParameter(R(h), type, value); },
    [](PluginPlayerHandle h, int32_t type, int32_t* out) { return P().GetParameter(R(h), type, out); },
    [](PluginPlayerHandle h, const void* data, int32_t length) { return P().SetData(R(h), data, length); },
    [](PluginPlayerHandle h) { return P().Play(R(h)); },
    [](PluginPlayerHandle h) { return P().Stop(R(h)); },
    [](PluginPlayerHandle h, int32_t at) { return P().Seek(R(h), at); },
    [](PluginPlayerHandle h) { return P().CurrentTime(R(h)); },
    [](PluginPlayerHandle h) { return P().State(R(h)); },
    [](PluginPlayerHandle h, int32_t* const* channels, int32_t samples) {
        return P().GetFrame(R(h), channels, samples);
    },
    [](PluginPlayerHandle h, const Plugin3DCallbackRecord* r) { return P().Set3DEventCallback(R(h), r); },
    [](PluginPlayerHandle h, const PluginSyncRecord* r) { return P().SetSyncNote(R(h), r); },
    [](PluginPlayerHandle h, const PluginEventRecord* r) { return P().SetEventCallback(R(h), r); },
    [](const void* data, int32_t length, void* info) { return P().ParseData(data, length, info); },
    [](const void* data, int32_t length) { return P().PlayLength(data, length); },
};

bool attached;
// Made at attach like the plug-in: the attach runs before this file's
// statics are constructed.
plat::Library* audioModule;

// The audio module the ini file names, looked for beside the plug-in first
// when the name is relative; none when there is no such module.
const zaudio_api* LoadAudio(const tp5::Plugin& plugin)
{
    const std::string& file = plugin.settings().audio;
    if (file.empty())
        return nullptr;
    audioModule = new plat::Library;
    if (!(file.front() != '/' && audioModule->load(plugin.folder() + "/" + file)) && !audioModule->load(file)) {
        plat::DebugPrintf("toneplug5: the audio module %s cannot be loaded\n", file.c_str());
        return nullptr;
    }
    const auto entry = audioModule->function<ZAudioEntryProc>("zaudio_entry");
    const zaudio_api* table = entry ? entry() : nullptr;
    if (!table || table->size != kZAudioApiSize) {
        plat::DebugPrintf("toneplug5: %s is not an audio module of this version\n", file.c_str());
        audioModule->unload();
        return nullptr;
    }
    return table;
}

void Detach()
{
    tp5::UnrouteEngines();
    tp5::Current() = nullptr;
    delete thePlugin;
    thePlugin = nullptr;
    delete audioModule;
    audioModule = nullptr;
    attached = false;
}

__attribute__((constructor)) void PluginAttach()
{
    thePlugin = new tp5::Plugin(FolderOf(plat::ModuleFileNameOf(&kModuleMarker)), PlayerPort_Init);
    tp5::Current() = thePlugin;
    attached = thePlugin->Attach();
    if (!attached) {
        plat::DebugPrintf("toneplug5: the internal player cannot be made\n");
        Detach();
        return;
    }
    tp5::RouteEngines(LoadAudio(*thePlugin));
}

__attribute__((destructor)) void PluginDetach() { Detach(); }

}  // namespace

// None while the internal player could not be made: the module then offers
// no table, as a module whose attach failed would not load.
extern "C" __attribute__((visibility("default"))) const SoundLibPluginQto5API* SoundLibPluginQto5Entry()
{
    return attached ? &kTable : nullptr;
}
