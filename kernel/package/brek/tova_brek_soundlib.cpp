// Operator browser package: the melody sound library that plays the
// operator's melodies, one at a time.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "package/brek/tova_browser_brek.h"
#include "platform/sys/library.h"
#include "sound/tonelib5zq/tl_api.h"

namespace {

constexpr const char* kLibraryNames[] = {"Qto5Lib\\tonelib5.dll", "Lib\\tonelib5.dll"};
// The later build of the library keeps its own file name beside the first.
constexpr char kBuildName[] = "tonelib5";
constexpr char kLaterBuildName[] = "tonelib5zq";
constexpr char kEntryName[] = "SoundLibraryQto5Entry";

constexpr int32_t kPlayerBlockSize = 168;
constexpr int32_t kCapsRecordSize = 24;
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

// The player block as the library's capabilities fill it: three of them
// at 4, twice the last at 156, and unit gains.
void FillPlayerBlock(uint8_t (&block)[kPlayerBlockSize])
{
    std::memset(block, 0, sizeof block);
    auto put = [&block](int32_t at, uint32_t value) { std::memcpy(block + at, &value, 4); };
    put(0, kPlayerBlockSize);
    uint32_t caps[kCapsRecordSize / 4] = {kCapsRecordSize, 1, 4, 4, 8, 128};
    if (gSound.fApi->info.GetCaps)
        (void)gSound.fApi->info.GetCaps(caps);
    put(4, caps[2]);
    put(8, caps[3]);
    put(12, caps[4]);
    put(156, 2 * caps[5]);
    const float unit = 1.0f;
    std::memcpy(block + 160, &unit, 4);
    std::memcpy(block + 164, &unit, 4);
}

std::string LaterBuildFile(const std::string& file)
{
    const size_t at = file.rfind(kBuildName);
    if (at == std::string::npos)
        return {};
    std::string later = file;
    later.replace(at, sizeof(kBuildName) - 1, kLaterBuildName);
    return later;
}

}  // namespace

tova_bool SoundLib_UseEntry(const SoundLibraryQto5API* entry)
{
    ReleasePlayer();
    gSound.fApi = nullptr;
    gSound.fRefused3D = false;
    if (!entry)
        return tova_false;
    if (entry->size != kTlApiSize || entry->mediaResource.size != kTlMediaResourceApiSize ||
        entry->info.size != kTlInfoApiSize || entry->player.size != kTlPlayerApiSize)
        return tova_false;
    gSound.fApi = entry;
    return tova_true;
}

tova_bool SoundLib_Load(int32_t choice)
{
    SoundLib_Unload();
    const std::string file = plat::LibraryFileName(kLibraryNames[choice == 0 ? 0 : 1]);
    // The name is relative: the current folder first, which the control
    // makes the kernel's own; then, as the handset's system searches a
    // relative name, the program's folder, where the libraries are installed
    // when the kernel has no folder of its own or the user started the
    // program from another folder.
    std::error_code error;
    std::vector<std::filesystem::path> folders;
    if (std::filesystem::path current = std::filesystem::current_path(error); !error)
        folders.push_back(std::move(current));
    folders.emplace_back(plat::ProgramFolder());
    for (const std::filesystem::path& folder : folders) {
        for (const std::string& candidate : {file, LaterBuildFile(file)}) {
            if (candidate.empty() || !std::filesystem::exists(folder / candidate, error))
                continue;
            plat::Library library;
            if (!library.load((folder / candidate).string()))
                continue;
            const auto entry = library.function<const SoundLibraryQto5API* (*)()>(kEntryName);
            if (!entry || !SoundLib_UseEntry(entry()))
                continue;
            gSound.fLibrary = std::move(library);
            return tova_true;
        }
    }
    return tova_false;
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
    uint8_t block[kPlayerBlockSize];
    FillPlayerBlock(block);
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
