// The melody sound library's entry: the API block, attach and detach, the
// result-code tables and the player error texts.
#include "sound/tonelib5zq/tl_api.h"

#include <cstdio>
#include <cstring>

#include "sound/tonelib5zq/tl_audio3d.h"
#include "sound/tonelib5zq/tl_error_texts.h"
#include "sound/tonelib5zq/tl_objects.h"
#include "sound/tonelib5zq/tl_service.h"
#include "sound/tonelib5zq/zap_command.h"
#include "sound/tonelib5zq/zap_driver.h"
#include "sound/tonelib5zq/zap_lock.h"

namespace {

// Gives a host one static block of function pointers and turns internal codes into the numbers and
// texts its callers see. Tl_Attach fills the block, forms the configuration folder and starts the
// command layer, and Tl_Detach shuts those layers down. The entry returns the same address at any
// time, so what a caller finds there depends on whether an attach has succeeded.
constexpr int32_t kTlPlaybackSlots = 9;
constexpr size_t kTlPathChars = 260;

// Per internal code 0..21: player, media resource, 3D.
constexpr int8_t kResults[22][3] = {
    {0, 0, 0},       {-3, -3, -3},    {-14, -4, -14},  {-2, -14, -10},  {-2, -14, -14},  {-4, -1, -14},
    {-1, -14, -14},  {-14, -5, -14},  {-5, -6, -14},   {-6, -7, -14},   {-7, -8, -14},   {-8, -14, -14},
    {-14, -10, -14}, {-10, -12, -14}, {-12, -14, -14}, {-14, -14, -14}, {-14, -14, -14}, {-14, -14, -14},
    {-14, -14, -14}, {-14, -14, -14}, {-14, -14, -14}, {-14, -14, -14},
};

// Code 9, for example, gives -6 for a player, -7 for a media resource and -14 for a 3D object. A
// code outside the table also gives -14. The column is not checked, so it has to be 0, 1 or 2.
int32_t Result(int32_t code, int column)
{
    if (code < 0 || code > 21)
        return -14;
    return kResults[code][column];
}

struct TlLibrary {
    SoundLibraryQto5API api;
    const void* module;
    // A folder part of up to 260 characters, the eight of "..\Conf\" and the terminator take 269
    // bytes, which the 16 extra leave room for.
    char configurationFolder[kTlPathChars + 16];
};

// Static storage starts zeroed, so before an attach the block has size 0 and null slots.
TlLibrary library;

void FillBlock(SoundLibraryQto5API& api)
{
    api.size = kTlApiSize;
    api.mediaResource = {kTlMediaResourceApiSize,  MediaResource_CreateFromFile, MediaResource_CreateFromMemory,
                         MediaResource_Free,       MediaResource_GetInfo,        MediaResource_GetText,
                         MediaResource_GetLastError, MediaResource_GetDuration,  MediaResource_CreateBuffer,
                         MediaResource_LoadFile,   MediaResource_LoadMemory};
    // The null slot counts in the size: (20 - 4) / 4 is 4, three functions and this one.
    api.info = {kTlInfoApiSize, SoundLibraryInfo_GetVersion, SoundLibraryInfo_GetCaps,
                SoundLibraryInfo_GetOutputDevices, nullptr};
    api.player = {kTlPlayerApiSize,        Player_Create,         Player_Free,        Player_SetProperty,
                  Player_GetProperty,      Player_SetMediaResource, Player_Play,      Player_Stop,
                  Player_Seek,             Player_GetCurrentTime, Player_GetState,    Player_GetErrorText,
                  Player_SetEventCallback, Player_SetSyncEvent,   Player_Attach3D,    Player_Detach3D};
    api.audio3d = {kTlAudio3DApiSize,  Audio3D_Create,      Audio3D_Free,          Audio3D_Enable,
                   Audio3D_Disable,    Audio3D_Reserved,    Audio3D_Reserved,      Audio3D_SetCallback,
                   Audio3D_SetPosition, Audio3D_GetPosition, Audio3D_GetUsedSources, Audio3D_GetFreeSources,
                   Audio3D_IsEnabled};
}

// Drive and folder of the library's path, then "..\Conf\". The name and
// extension are dropped; a path longer than the system's limit is cut there.
void FormConfigurationFolder(const char* path, char* out, size_t size)
{
    char full[kTlPathChars + 1] = {};
    std::snprintf(full, sizeof full, "%s", path ? path : "");
    size_t folderEnd = 0;
    for (size_t i = 0; full[i]; ++i)
        if (full[i] == '\\' || full[i] == '/')
            folderEnd = i + 1;
    // "C:\Game\Bin\a.dll" has folderEnd 12 and gives "C:\Game\Bin\..\Conf\". A null path or one
    // without a separator gives just "..\Conf\", relative to the current folder.
    std::snprintf(out, size, "%.*s..\\Conf\\", int(folderEnd), full);
}

}  // namespace

extern "C" const SoundLibraryQto5API* SoundLibraryQto5Entry() { return &library.api; }

int32_t Tl_PlayerResult(int32_t code) { return Result(code, 0); }
int32_t Tl_MediaResult(int32_t code) { return Result(code, 1); }
int32_t Tl_Audio3DResult(int32_t code) { return Result(code, 2); }

void Tl_SetErrorText(const char** text, int32_t code)
{
    // A negative code or one above 21 gets the common text. Only a pointer is stored, no
    // characters are copied.
    if (!text || code == 0)
        return;
    *text = code > 0 && code <= 21 ? kTlErrorTexts[code] : kTlOtherErrorText;
}

bool Tl_Attach(const void* module, const char* libraryPath)
{
    if (!module)
        return false;
    library.module = module;
    FillBlock(library.api);
    FormConfigurationFolder(libraryPath, library.configurationFolder, sizeof library.configurationFolder);
    zap_SetNodeEventHandler(Audio3D_NodeEvent);
    // A library whose command layer is not set up cannot be refused from
    // here: its block goes back to empty, so that no caller finds slots in it.
    if (ZapApiCall([] { return zap_CommandInitialise(kTlPlaybackSlots); }) != 0) {
        library.api = SoundLibraryQto5API{};
        return false;
    }
    // Needs the folder formed above; the string lives in static storage, so it outlasts this call.
    zap_EmuInit(library.configurationFolder);
    Tl_InitialiseLock();
    return true;
}

void Tl_Detach()
{
    // Not the exact reverse of Tl_Attach: the lock is set up last there and still goes last here,
    // so that it exists while the other layers shut down.
    Tl_ServiceStop();
    zap_EmuQuit();
    zap_CommandFinalise();
    Tl_DeleteLock();
}

const char* Tl_ConfigurationFolder() { return library.configurationFolder; }
