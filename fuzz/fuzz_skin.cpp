// Fuzz target of the handset skin readers: the bitmap file loader, the key file and the skin archive.
//
// A skin is a folder a user may download. The input is one file of it: a
// bitmap file when it starts with "BM" (loaded, decoded and drawn as the skin
// draws its pictures), otherwise the folder's key file, which the skin reads
// as an archive when it starts with the archive's magic and as a settings file
// otherwise, and then composes its skin bitmap from. The folder also holds two
// small pictures under the names the handsets' key files give, so that the
// composing reaches the copies and the buttons' cut-outs with the rectangles
// the input claims. A crash, a sanitizer report, a hang or a run out of memory
// is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "app/shell/dib.h"
#include "app/shell/skin.h"
#include "app/shell/strings.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/path.h"
#include "platform/ui/resources.h"

namespace {

std::string gRoot;          // native: the scratch folder, removed at exit
std::string gFolder;        // native
std::string gKeyFile;       // system paths
std::string gPicture;

void WriteFile(const std::string& native, const uint8_t* data, size_t size)
{
    std::ofstream out(native, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A 2 x 2 bitmap file of 24 bits, bottom-up.
void WriteSmallPicture(const std::string& native)
{
    const uint8_t file[] = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                              // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,  // information header
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 255, 0, 255, 0, 0, 0,  // bottom row, padded
        255, 0, 0, 255, 255, 255, 0, 0,
    };
    WriteFile(native, file, sizeof file);
}

void Prepare()
{
    char pattern[] = "/tmp/fuzz-skin-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    gRoot = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(gRoot, ignored);
    });
    gFolder = gRoot + "/Terminals/fuzz";
    std::filesystem::create_directories(gFolder);
    std::filesystem::create_directories(gRoot + "/res");
    // No bitmap resources: a skin that asks for one gets the error a missing one gives.
    plat::ui::ResourceFolderSet(gRoot + "/res");
    plat::ui::UiLanguageSet(false);
    sk3::RegisterStringTable();
    for (const char* name : {"keypad.bmp", "screen.bmp"})
        WriteSmallPicture(gFolder + "/" + name);
    gKeyFile = *plat::SystemPathFromNative(gFolder + "/" + sk3::kKeyFileName);
    gPicture = *plat::SystemPathFromNative(gFolder + "/picture.bmp");
}

void ReadBitmap(const uint8_t* data, size_t size)
{
    WriteFile(gFolder + "/picture.bmp", data, size);
    sk3::CSK3StdDib dib;
    if (!dib.LoadFile(gPicture))
        return;
    auto target = plat::gfx::Surface::Create(64, 64, 32);
    plat::gfx::DrawContext dc(target.get(), {}, target->bounds());
    dib.Draw(dc, -3, 5);
    std::unique_ptr<plat::gfx::Surface> picture;
    std::string error;
    sk3::CSK3StdSkin::LoadSkinBitmap(picture, 0, gPicture, error);
}

void ReadSkin(const uint8_t* data, size_t size)
{
    WriteFile(gFolder + "/" + sk3::kKeyFileName, data, size);
    sk3::CSK3StdSkin skin(plat::WindowHandle{}, false);
    std::string distinction, error;
    if (!skin.Load(gKeyFile, nullptr, distinction, error))
        return;
    int32_t action = 0, longAction = 0;
    sk3::CRect rect;
    for (int32_t i = 0; i < skin.GetButtonCount() && i < 64; ++i) {
        const sk3::CRect image = skin.GetButton(i).imageRect;
        skin.HitTestButton(image.left, image.top, action, longAction, rect);
        skin.ReleasePressed(rect);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (gFolder.empty())
        Prepare();
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        ReadBitmap(data, size);
    else
        ReadSkin(data, size);
    return 0;
}
