// The objects behind the API block: media resources, library information,
// players and 3D audio.
#pragma once

#include <string>
#include <vector>

#include "sound/tonelib5zq/tl_api.h"

// Declares the calls that turn melody data into media handles, play them through player handles
// and route players through 3D audio objects. A melody is loaded into a media, bound with
// Player_SetMediaResource and started with Player_Play, which needs a player in the ready state.
// The player keeps a pointer to the media's data and no copy, so the media has to outlive its use
// by the player. Once a melody has ended, Player_Seek makes the player ready again.
TlHandle MediaResource_CreateFromFile(const char* path);
TlHandle MediaResource_CreateFromMemory(const void* data, int32_t length);
int32_t MediaResource_Free(TlHandle media);
// Item 7, the 3D source count, is the one item answered; it writes 4 bytes to out.
int32_t MediaResource_GetInfo(TlHandle media, int32_t item, void* out);
// Writes a full 256 bytes to out whatever the text's length. Types 1 to 4 and 6 exist.
int32_t MediaResource_GetText(TlHandle media, int32_t type, void* out);
int32_t MediaResource_GetLastError();
// Milliseconds; -1 for a melody that loops without end, -2 for a null handle.
int32_t MediaResource_GetDuration(TlHandle media);
TlHandle MediaResource_CreateBuffer(int32_t capacity);
int32_t MediaResource_LoadFile(TlHandle media, const char* path);
// Works only on a media from MediaResource_CreateBuffer; the given length, not just the part kept,
// must fit its capacity.
int32_t MediaResource_LoadMemory(TlHandle media, const void* data, int32_t length);

int32_t SoundLibraryInfo_GetVersion(void* record);
int32_t SoundLibraryInfo_GetCaps(void* record);
int32_t SoundLibraryInfo_GetOutputDevices(void* record);

TlHandle Player_Create(const void* parameters, int32_t index);
int32_t Player_Free(TlHandle player);
int32_t Player_SetProperty(TlHandle player, int32_t type, int32_t value);
int32_t Player_GetProperty(TlHandle player, int32_t type, int32_t* out);
int32_t Player_SetMediaResource(TlHandle player, TlHandle media);
int32_t Player_Play(TlHandle player);
int32_t Player_Stop(TlHandle player);
int32_t Player_Seek(TlHandle player, int32_t position);
int32_t Player_GetCurrentTime(TlHandle player);
int32_t Player_GetState(TlHandle player);
const char* Player_GetErrorText(TlHandle player);
int32_t Player_SetEventCallback(TlHandle player, const void* record);
int32_t Player_SetSyncEvent(TlHandle player, const void* record);
int32_t Player_Attach3D(TlHandle player, TlHandle audio3d);
int32_t Player_Detach3D(TlHandle player);

TlHandle Audio3D_Create();
int32_t Audio3D_Free(TlHandle audio3d);
int32_t Audio3D_Enable(TlHandle audio3d, int32_t kind, int32_t count);
int32_t Audio3D_Disable(TlHandle audio3d);
int32_t Audio3D_Reserved(TlHandle audio3d, int32_t a, int32_t b);
int32_t Audio3D_SetCallback(TlHandle audio3d, const void* record);
int32_t Audio3D_SetPosition(TlHandle audio3d, const void* record);
int32_t Audio3D_GetPosition(TlHandle audio3d, void* record);
int32_t Audio3D_GetUsedSources();
int32_t Audio3D_GetFreeSources();
int32_t Audio3D_IsEnabled(TlHandle audio3d);

// The process-wide lock of the 3D free-source count.
void Tl_InitialiseLock();
void Tl_DeleteLock();
void Tl_EnterLock();
void Tl_LeaveLock();

// The output-device record filled from the driver's device names.
void Tl_FillOutputDevices(void* record, const std::vector<std::string>& names);
// The version record (1032 bytes) of a library's version resource: 0, or
// -3 for a missing record or another size word.
int32_t Tl_FillVersion(void* record, const uint16_t (&fileVersion)[4], const char* description, const char* product);
