// The melody sound library's entry block, result codes and error texts.
#pragma once

#include <cstdint>

extern "C" {

using TlHandle = void*;

struct MediaResourceAPI {
    uint32_t size;  // 44
    TlHandle (*CreateFromFile)(const char* path);
    TlHandle (*CreateFromMemory)(const void* data, int32_t length);
    int32_t (*Free)(TlHandle media);
    int32_t (*GetInfo)(TlHandle media, int32_t item, void* out);
    int32_t (*GetText)(TlHandle media, int32_t type, void* out);
    int32_t (*GetLastError)();
    int32_t (*GetDuration)(TlHandle media);
    TlHandle (*CreateBuffer)(int32_t capacity);
    int32_t (*LoadFile)(TlHandle media, const char* path);
    int32_t (*LoadMemory)(TlHandle media, const void* data, int32_t length);
};

struct SoundLibraryInfoAPI {
    uint32_t size;  // 20
    int32_t (*GetVersion)(void* record);
    int32_t (*GetCaps)(void* record);
    int32_t (*GetOutputDevices)(void* record);
    void* unused;
};

struct PlayerAPI {
    uint32_t size;  // 64
    TlHandle (*Create)(const void* parameters, int32_t index);
    int32_t (*Free)(TlHandle player);
    int32_t (*SetProperty)(TlHandle player, int32_t type, int32_t value);
    int32_t (*GetProperty)(TlHandle player, int32_t type, int32_t* out);
    int32_t (*SetMediaResource)(TlHandle player, TlHandle media);
    int32_t (*Play)(TlHandle player);
    int32_t (*Stop)(TlHandle player);
    int32_t (*Seek)(TlHandle player, int32_t position);
    int32_t (*GetCurrentTime)(TlHandle player);
    int32_t (*GetState)(TlHandle player);
    const char* (*GetErrorText)(TlHandle player);
    int32_t (*SetEventCallback)(TlHandle player, const void* record);
    int32_t (*SetSyncEvent)(TlHandle player, const void* record);
    int32_t (*Attach3D)(TlHandle player, TlHandle audio3d);
    int32_t (*Detach3D)(TlHandle player);
};

using Audio3DReservedProc = int32_t (*)(TlHandle audio3d, int32_t a, int32_t b);

struct Audio3DAPI {
    uint32_t size;  // 52
    TlHandle (*Create)();
    int32_t (*Free)(TlHandle audio3d);
    int32_t (*Enable)(TlHandle audio3d, int32_t kind, int32_t count);
    int32_t (*Disable)(TlHandle audio3d);
    Audio3DReservedProc Reserved1;
    Audio3DReservedProc Reserved2;
    int32_t (*SetCallback)(TlHandle audio3d, const void* record);
    int32_t (*SetPosition)(TlHandle audio3d, const void* record);
    int32_t (*GetPosition)(TlHandle audio3d, void* record);
    int32_t (*GetUsedSources)();
    int32_t (*GetFreeSources)();
    int32_t (*IsEnabled)(TlHandle audio3d);
};

// The size words keep the handset's values: a caller counts a sub-table's
// slots as (size - 4) / 4, whatever the width of the pointers that follow.
struct SoundLibraryQto5API {
    uint32_t size;  // 184
    MediaResourceAPI mediaResource;
    SoundLibraryInfoAPI info;
    PlayerAPI player;
    Audio3DAPI audio3d;
};

inline constexpr uint32_t kTlApiSize = 184;
inline constexpr uint32_t kTlMediaResourceApiSize = 44;
inline constexpr uint32_t kTlInfoApiSize = 20;
inline constexpr uint32_t kTlPlayerApiSize = 64;
inline constexpr uint32_t kTlAudio3DApiSize = 52;

__attribute__((visibility("default"))) const SoundLibraryQto5API* SoundLibraryQto5Entry();
}

// Library attach with the library's module (any address inside it) and the
// full path of its file; false when the attach fails.
bool Tl_Attach(const void* module, const char* libraryPath);
void Tl_Detach();
// The folder the modules are loaded from: the sibling "Conf" folder.
const char* Tl_ConfigurationFolder();

// Results of the three objects' API functions for an internal error code.
int32_t Tl_PlayerResult(int32_t code);
int32_t Tl_MediaResult(int32_t code);
int32_t Tl_Audio3DResult(int32_t code);
// Replaces a player's error text for a code; code 0 leaves it.
void Tl_SetErrorText(const char** text, int32_t code);
