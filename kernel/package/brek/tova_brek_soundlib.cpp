// Operator browser package: the melody sound library that plays the
// operator's melodies, one at a time.
#include <string>
#include <string_view>

#include "package/brek/tova_browser_brek.h"
#include "platform/sys/library.h"
#include "sound/melodyhost/melody_library_host.h"
#include "sound/tonelib5zq/tl_api.h"

namespace {

constexpr const char* kLibraryNames[] = {"Qto5Lib\\tonelib5.dll", "Lib\\tonelib5.dll"};
// The later build of the library keeps its own file name beside the first.
constexpr char kBuildName[] = "tonelib5";
constexpr char kLaterBuildName[] = "tonelib5zq";
constexpr int32_t kMediaInfo_3DSources = 7;
constexpr int32_t kPlayerProperty_LoopCount = 6;
constexpr int32_t kPlayerState_Playing = 3;

struct TSoundLib {
    plat::Library fLibrary;
    const SoundLibraryQto5API* fApi = nullptr;
    TlHandle fPlayer = nullptr;
    TlHandle fMedia = nullptr;
    bool fRefused3D = false;
};
TSoundLib gSound;

void ReleasePlayer()
{
    const SoundLibraryQto5API* api = gSound.fApi;
    if (gSound.fPlayer && api)
        (void)api->player.Free(gSound.fPlayer);
    if (gSound.fMedia && api)
        (void)api->mediaResource.Free(gSound.fMedia);
    gSound.fPlayer = nullptr;
    gSound.fMedia = nullptr;
}

std::string LaterBuildName(std::string_view name)
{
    std::string later(name);
    const size_t at = later.rfind(kBuildName);
    if (at == std::string::npos)
        return {};
    later.replace(at, sizeof(kBuildName) - 1, kLaterBuildName);
    return later;
}

}  // namespace

tova_bool SoundLib_UseEntry(const SoundLibraryQto5API* entry)
{
    ReleasePlayer();
    gSound.fApi = nullptr;
    gSound.fRefused3D = false;
    if (!MelodyLibrary_EntryFits(entry))
        return tova_false;
    gSound.fApi = entry;
    return tova_true;
}

tova_bool SoundLib_Load(int32_t choice)
{
    SoundLib_Unload();
    const std::string_view name = kLibraryNames[choice == 0 ? 0 : 1];
    const std::string later = LaterBuildName(name);
    plat::Library library;
    const SoundLibraryQto5API* entry = MelodyLibrary_Open({name, later}, &library);
    if (!entry || !SoundLib_UseEntry(entry))
        return tova_false;
    gSound.fLibrary = std::move(library);
    return tova_true;
}

tova_bool SoundLib_IsLoaded() { return gSound.fApi ? tova_true : tova_false; }

void SoundLib_Unload()
{
    (void)SoundLib_UseEntry(nullptr);
    gSound.fLibrary.unload();
}

int32_t SoundLib_PlayMelody(const void* data, int32_t size, int32_t loops)
{
    const SoundLibraryQto5API* api = gSound.fApi;
    if (!api || !data || size <= 0)
        return 0;
    SoundLib_StopPlayer();
    gSound.fRefused3D = false;
    gSound.fMedia = api->mediaResource.CreateFromMemory(data, size);
    if (!gSound.fMedia)
        return 0;
    int32_t sources = 0;
    if (api->mediaResource.GetInfo(gSound.fMedia, kMediaInfo_3DSources, &sources) == 0 && sources > 0) {
        // The handset's 3D sound has no output here.
        gSound.fRefused3D = true;
        ReleasePlayer();
        return 0;
    }
    TMelodyCapabilities caps;
    (void)MelodyLibrary_ReadCapabilities(api, caps);
    uint8_t block[kMelodyCreationRecordSize];
    MelodyLibrary_FillCreationRecord(caps, false, block);
    gSound.fPlayer = api->player.Create(block, 0);
    if (!gSound.fPlayer || api->player.SetMediaResource(gSound.fPlayer, gSound.fMedia) != 0 ||
        api->player.SetProperty(gSound.fPlayer, kPlayerProperty_LoopCount, loops > 0 ? loops - 1 : -1) != 0 ||
        api->player.Play(gSound.fPlayer) != 0) {
        ReleasePlayer();
        return 0;
    }
    return 1;
}

void SoundLib_StopPlayer()
{
    if (gSound.fPlayer && gSound.fApi->player.GetState(gSound.fPlayer) == kPlayerState_Playing)
        (void)gSound.fApi->player.Stop(gSound.fPlayer);
    ReleasePlayer();
}

tova_bool SoundLib_PausePlayer()
{
    if (!gSound.fPlayer || gSound.fApi->player.GetState(gSound.fPlayer) != kPlayerState_Playing) return tova_false;
    (void)gSound.fApi->player.Stop(gSound.fPlayer);
    return tova_true;
}

void SoundLib_ResumePlayer(int32_t flag)
{
    if (flag && gSound.fPlayer && gSound.fApi->player.GetState(gSound.fPlayer) != kPlayerState_Playing)
        (void)gSound.fApi->player.Play(gSound.fPlayer);
}

int32_t SoundLib_LoadState() { return gSound.fRefused3D ? -2 : -1; }
