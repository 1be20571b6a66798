// The objects behind the API block, least form: every slot answers its
// null-handle and bad-record results, and an object that cannot exist yet
// is never created, so every other call reports a sub-module failure.
// The media resource, information, player and 3D objects replace these.
#include "sound/tonelib5zq/tl_objects.h"

#include "platform/sys/sync.h"

namespace {

constexpr int32_t kBadHandle = -2;
constexpr int32_t kBadParameter = -3;
constexpr int32_t kSubModule = -14;

plat::CriticalSection* audio3dLock;

int32_t HandleResult(TlHandle handle) { return handle ? kSubModule : kBadHandle; }

}  // namespace

TlHandle MediaResource_CreateFromFile(const char*) { return nullptr; }
TlHandle MediaResource_CreateFromMemory(const void*, int32_t) { return nullptr; }
int32_t MediaResource_Free(TlHandle media) { return HandleResult(media); }
int32_t MediaResource_GetInfo(TlHandle media, int32_t, void* out) { return out ? HandleResult(media) : kBadParameter; }
int32_t MediaResource_GetText(TlHandle media, int32_t, void* out) { return out ? HandleResult(media) : kBadParameter; }
int32_t MediaResource_GetLastError() { return 0; }
int32_t MediaResource_GetDuration(TlHandle media) { return HandleResult(media); }
TlHandle MediaResource_CreateBuffer(int32_t) { return nullptr; }
int32_t MediaResource_LoadFile(TlHandle media, const char* path) { return path ? HandleResult(media) : kBadParameter; }
int32_t MediaResource_LoadMemory(TlHandle media, const void* data, int32_t length)
{
    return data && length > 0 ? HandleResult(media) : kBadParameter;
}

int32_t SoundLibraryInfo_GetVersion(void* record) { return record ? kSubModule : kBadParameter; }
int32_t SoundLibraryInfo_GetCaps(void* record) { return record ? kSubModule : kBadParameter; }
int32_t SoundLibraryInfo_GetOutputDevices(void* record) { return record ? kSubModule : kBadParameter; }

TlHandle Player_Create(const void*, int32_t) { return nullptr; }
int32_t Player_Free(TlHandle player) { return HandleResult(player); }
int32_t Player_SetProperty(TlHandle player, int32_t, int32_t) { return HandleResult(player); }
int32_t Player_GetProperty(TlHandle player, int32_t, int32_t*) { return HandleResult(player); }
int32_t Player_SetMediaResource(TlHandle player, TlHandle) { return HandleResult(player); }
int32_t Player_Play(TlHandle player) { return HandleResult(player); }
int32_t Player_Stop(TlHandle player) { return HandleResult(player); }
int32_t Player_Seek(TlHandle player, int32_t) { return HandleResult(player); }
int32_t Player_GetCurrentTime(TlHandle) { return 0; }
int32_t Player_GetState(TlHandle) { return 0; }
const char* Player_GetErrorText(TlHandle) { return nullptr; }
int32_t Player_SetEventCallback(TlHandle player, const void*) { return HandleResult(player); }
int32_t Player_SetSyncEvent(TlHandle player, const void*) { return HandleResult(player); }
int32_t Player_Attach3D(TlHandle player, TlHandle) { return HandleResult(player); }
int32_t Player_Detach3D(TlHandle player) { return HandleResult(player); }

TlHandle Audio3D_Create() { return nullptr; }
int32_t Audio3D_Free(TlHandle audio3d) { return HandleResult(audio3d); }
int32_t Audio3D_Enable(TlHandle audio3d, int32_t, int32_t) { return HandleResult(audio3d); }
int32_t Audio3D_Disable(TlHandle audio3d) { return HandleResult(audio3d); }
int32_t Audio3D_Reserved(TlHandle audio3d, int32_t, int32_t) { return HandleResult(audio3d); }
int32_t Audio3D_SetCallback(TlHandle audio3d, const void*) { return HandleResult(audio3d); }
int32_t Audio3D_SetPosition(TlHandle audio3d, const void*) { return HandleResult(audio3d); }
int32_t Audio3D_GetPosition(TlHandle audio3d, void*) { return HandleResult(audio3d); }
int32_t Audio3D_GetUsedSources() { return 0; }
int32_t Audio3D_GetFreeSources() { return 7; }
int32_t Audio3D_IsEnabled(TlHandle) { return 0; }

void Tl_InitialiseLock()
{
    static plat::CriticalSection lock;
    audio3dLock = &lock;
}

void Tl_DeleteLock() { audio3dLock = nullptr; }
