// tonelib5's library state: the bound plug-in, its property, the 3D pool,
// and the media resources whose melody data the plug-in parses.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/sys/library.h"
#include "sound/modules/toneplug5_api.h"
#include "sound/tonelib5/tl5_audio3d.h"
#include "sound/tonelib5/tl5_output.h"

namespace tl5 {

enum class Attach { bound, noPlugin, refused };

struct Library {
    plat::Library plugin;
    const SoundLibPluginQto5API* table = nullptr;
    PluginPropertyRecord property{};
    ChannelPool pool;
    DeviceList devices;
    int32_t lastMedia = 0;  // internal media code of the latest data operation
};

Library& TheLibrary();

// Binds the plug-in that the ini file beside `libraryPath` names.
Attach AttachLibrary(const std::string& libraryPath);
void DetachLibrary();
// The plug-in's path as the ini file beside the library gives it.
std::string PluginPath(const std::string& libraryPath);

// Translations of a plug-in code (0 or negative).
int32_t CapabilityResult(int32_t plugin);
int32_t PlayerCode(int32_t plugin);
int32_t MediaCode(int32_t plugin);
// The media API's result for an internal media code, and the last media
// result as the API reports it.
int32_t MediaResult(int32_t code);
int32_t LastMediaResult(int32_t code);

int32_t Capabilities(void* record);

struct MediaResource {
    std::recursive_mutex lock;
    uint8_t* data = nullptr;
    int32_t length = 0, capacity = 0;
    uint8_t info[kMelodyInfoSize] = {};
    int32_t playLength = 0;
    bool empty = true;
    ~MediaResource();
};

MediaResource* CreateFromMemory(const void* data, int32_t length);
MediaResource* CreateEmpty(int32_t capacity);
// 0, or the internal media code of the failure.
int32_t SetData(MediaResource& m, const void* data, int32_t length);
int32_t ReadValue(MediaResource& m, int32_t selector, int32_t* out);
int32_t ReadText(MediaResource& m, int32_t type, char* out);

}  // namespace tl5
