// The second-line kernel's melody player.
#include "application/win32/hostlayer_MelodyLib.h"

#include "sound/melodyhost/melody_library_host.h"

namespace tova2 {
namespace {

// Plays one melody at a time through a sound library reached by its entry block. Loading opens the
// library, checks the block and makes one player; a play request then makes a media object from
// the bytes, attaches it to that player and starts it. Everything shares gMelody, where a nil fApi
// means that no library is in use and makes play and stop answer 0. Unloading runs the other way
// round: stop, free the media, free the player, forget the handles, let the library go.
constexpr int32_t kMediaInfo_PlayRestriction = 7;
constexpr int32_t kPlayerProperty_Volume = 4;
constexpr int32_t kPlayerProperty_Repeat = 6;
constexpr int32_t kPlayerState_Playing = 3;
// The player the library makes for the kernel is no numbered player of its own.
constexpr int32_t kPlayerIndex_Kernel = -1;

// The kernel has one melody player; the animation host calls it on the
// user-interface thread only.
struct TMelodyLib {
    plat::Library fLibrary;
    const SoundLibraryQto5API* fApi = nullptr;
    TlHandle fPlayer = nullptr;
    TlHandle fMedia = nullptr;
    bool fRefused = false;
    bool fFromQtoFolder = false;
};
TMelodyLib gMelody;

void Forget()
{
    gMelody.fApi = nullptr;
    gMelody.fPlayer = nullptr;
    gMelody.fMedia = nullptr;
}

}  // namespace

void MelodyLib_Load(int32_t use_qto_folder)
{
    MelodyLib_Unload();
    gMelody.fRefused = false;
    gMelody.fFromQtoFolder = use_qto_folder != 0;
    // The new library stays in this local while MelodyLib_UseEntry runs, because that call unloads
    // whatever gMelody holds. It is moved into gMelody only once the player exists.
    plat::Library library;
    const SoundLibraryQto5API* entry =
        MelodyLibrary_Open({use_qto_folder ? "Qto5Lib\\tonelib5.dll" : "Lib\\tonelib5.dll"}, &library);
    if (entry && MelodyLib_UseEntry(entry))
        gMelody.fLibrary = std::move(library);
}

bool MelodyLib_UseEntry(const SoundLibraryQto5API* entry)
{
    MelodyLib_Unload();
    if (!MelodyLibrary_EntryFits(entry))
        return false;
    gMelody.fApi = entry;
    // MelodyLib_CreatePlayer reads gMelody.fApi, so the block is stored before the call and
    // forgotten again when no player comes of it.
    if (!MelodyLib_CreatePlayer()) {
        Forget();
        return false;
    }
    return true;
}

int32_t MelodyLib_CreatePlayer()
{
    const SoundLibraryQto5API* api = gMelody.fApi;
    if (!api)
        return 0;
    TMelodyCapabilities caps;
    if (MelodyLibrary_ReadCapabilities(api, caps) != 0)
        return 0;
    uint8_t record[kMelodyCreationRecordSize];
    MelodyLibrary_FillCreationRecord(caps, true, record);
    gMelody.fPlayer = api->player.Create(record, kPlayerIndex_Kernel);
    if (gMelody.fPlayer)
        (void)api->player.SetEventCallback(gMelody.fPlayer, nullptr);
    return gMelody.fPlayer ? 1 : 0;
}

int32_t MelodyLib_Play(const void* data, int32_t length, int32_t play_once)
{
    gMelody.fRefused = false;
    const SoundLibraryQto5API* api = gMelody.fApi;
    if (!api)
        return 0;
    if (gMelody.fMedia)
        (void)MelodyLib_Stop();
    gMelody.fMedia = api->mediaResource.CreateFromMemory(data, length);
    if (!gMelody.fMedia)
        return 0;
    (void)api->player.SetMediaResource(gMelody.fPlayer, gMelody.fMedia);
    // The restriction is asked after the media is attached but before Play, so a restricted melody
    // is freed without being started. It stays 0, meaning allowed, if GetInfo writes nothing.
    int32_t restricted = 0;
    (void)api->mediaResource.GetInfo(gMelody.fMedia, kMediaInfo_PlayRestriction, &restricted);
    if (restricted) {
        // Lets MelodyLib_LoadState answer -2. Stopping or unloading leaves the flag alone; the
        // next load or play request clears it.
        gMelody.fRefused = true;
        (void)api->mediaResource.Free(gMelody.fMedia);
        gMelody.fMedia = nullptr;
        return 0;
    }
    (void)api->player.SetProperty(gMelody.fPlayer, kPlayerProperty_Volume, 100);
    (void)api->player.SetProperty(gMelody.fPlayer, kPlayerProperty_Repeat, play_once ? 0 : -1);
    (void)api->player.Play(gMelody.fPlayer);
    return 1;
}

int32_t MelodyLib_Stop()
{
    const SoundLibraryQto5API* api = gMelody.fApi;
    if (!api)
        return 0;
    if (gMelody.fPlayer && api->player.GetState(gMelody.fPlayer) == kPlayerState_Playing)
        (void)api->player.Stop(gMelody.fPlayer);
    // The media is freed whether or not the player was playing, so a melody that ended by itself
    // is released here too.
    if (gMelody.fMedia)
        (void)api->mediaResource.Free(gMelody.fMedia);
    gMelody.fMedia = nullptr;
    return 1;
}

int32_t MelodyLib_LoadState() { return gMelody.fRefused ? -2 : -1; }

void MelodyLib_Unload()
{
    (void)MelodyLib_Stop();
    // The player is freed through the library's own functions, so this must come before the
    // handles are forgotten and the library is unloaded.
    if (gMelody.fApi && gMelody.fPlayer)
        (void)gMelody.fApi->player.Free(gMelody.fPlayer);
    Forget();
    (void)gMelody.fLibrary.unload();
}

}  // namespace tova2
