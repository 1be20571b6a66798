// Host layer: the plug-in embed window: handset keys, scroll indicators, splash placement, temporary files.
#include "application/win32/sk3atx/display/sk3atx_EmbedWindow.h"

#include <cstring>

#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "package/tova/package/libfl3/flash_plugin.h"
#include "platform/loop/keys.h"
#include "platform/sys/files.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Works out what keys, mouse moves, scroll marks and the splash image mean for a plug-in window,
// and makes the temporary-file names plug-ins ask for. A key press goes through EmbedKey_Remap
// first and the result through EmbedKey_SoftKeyEvent or EmbedKey_Map, so these two see Shift
// already worked in. The last mouse position is the one thing kept between calls, in the shared
// display area. A name from Embed_TempFileNameProc is the caller's until it goes to
// Embed_FreeProc.
struct KeyRow {
    uint32_t virtualKey;
    int32_t code;
};

// The desktop keys that stand for the handset's hash and star keys: the
// handset's own codes, which the key remap below produces, and the letters
// and number-pad key the keyboard offers for them.
constexpr uint32_t kVkHash = plat::vk::End, kVkStar = plat::vk::Print;

constexpr KeyRow kKeys[] = {
    {plat::vk::Return, kEmbedKey_Select}, {kVkHash, kEmbedKey_Hash},   {plat::vk::S, kEmbedKey_Hash},
    {plat::vk::Up, kEmbedKey_Up},         {plat::vk::Down, kEmbedKey_Down}, {kVkStar, kEmbedKey_Star},
    {plat::vk::A, kEmbedKey_Star},        {plat::vk::Multiply, kEmbedKey_Star},
};

TDisplayArea& Area() { return HostAreas().fDisplay; }

}  // namespace

// Tries the fixed table, then the digit ranges, then the soft keys. `*code` is written only when
// the result is 1, so a caller must not read it after a 0.
tova_bool EmbedKey_Map(uint32_t virtualKey, int32_t* code, int32_t contentType, int32_t displayMode)
{
    for (const KeyRow& row : kKeys)
        if (row.virtualKey == virtualKey) {
            *code = row.code;
            return 1;
        }
    // A digit's virtual key is its character code, so 5 (0x35) gives 0x10035.
    if (virtualKey >= plat::vk::Digit0 && virtualKey <= plat::vk::Digit9) {
        *code = static_cast<int32_t>(0x10000 + virtualKey);
        return 1;
    }
    // Number-pad digits land on the same codes as the top row: pad 5 gives 0x10030 + 5 = 0x10035.
    if (virtualKey >= plat::vk::Numpad0 && virtualKey <= plat::vk::Numpad9) {
        *code = static_cast<int32_t>(kEmbedKey_Digit0 + (virtualKey - plat::vk::Numpad0));
        return 1;
    }
    if ((virtualKey == plat::vk::C || virtualKey == plat::vk::D) &&
        (displayMode == 3 || contentType == TOVA_MIMEID_FLASH)) {
        *code = virtualKey == plat::vk::C ? kEmbedKey_SoftC : kEmbedKey_SoftD;
        return 1;
    }
    return 0;
}

uint32_t EmbedKey_Remap(uint32_t virtualKey, tova_bool shift, int32_t osLocale, int32_t contentType,
                        int32_t displayMode, tova_bool forPress)
{
    uint32_t key = virtualKey;
    // The locale step must come first, as the animation step below reads its result: with a
    // nonzero locale, a Shift+8 press becomes Oem1 here and then star.
    if (osLocale != 0 && shift && key == plat::vk::Digit8)
        key = plat::vk::Oem1;
    if (forPress && shift && contentType == TOVA_MIMEID_FLASH && displayMode != 2) {
        if (key == plat::vk::Digit3)
            key = kVkHash;
        else if (key == plat::vk::Oem1)
            key = kVkStar;
    }
    return key;
}

// KeyDown takes 0 as "not a soft key" and goes on to EmbedKey_Map.
int32_t EmbedKey_SoftKeyEvent(uint32_t virtualKey, int32_t displayMode)
{
    if (displayMode != 3)
        return 0;
    return virtualKey == plat::vk::D ? kFlashSoftKey_Left : virtualKey == plat::vk::C ? kFlashSoftKey_Right : 0;
}

tova_bool EmbedMouse_AnimationMoveIsNew(int32_t x, int32_t y)
{
    // `seen` lets the first move through even when it equals the stored coordinates, for instance
    // at (0, 0).
    const bool repeat = Area().fEmbedLastMove.seen && Area().fEmbedLastMove.x == x && Area().fEmbedLastMove.y == y;
    Area().fEmbedLastMove = TEmbedLastMove{true, x, y};
    return !repeat;
}

void EmbedPaint_ScrollIndicators(int32_t viewLeft, int32_t viewTop, int32_t viewRight, int32_t viewBottom,
                                 int32_t documentWidth, int32_t documentHeight, int32_t pageWidth,
                                 int32_t pageHeight, uint32_t flags, tova_bool out[4])
{
    // The comparisons are strict, so a view that just touches an edge shows no mark there: with
    // height 1000, a view from 700 to 1000 sets up and clears down.
    const int32_t height = (flags & 0x100) ? pageHeight : documentHeight;
    const int32_t width = (flags & 0x200) ? pageWidth : documentWidth;
    out[0] = viewTop > 0;
    out[1] = viewBottom < height;
    out[2] = viewLeft > 0;
    out[3] = viewRight < width;
}

tova_bool EmbedPaint_SplashPlace(int32_t updateLeft, int32_t updateTop, int32_t updateRight, int32_t updateBottom,
                                 int32_t imageWidth, int32_t imageHeight, int32_t outRect[4], int32_t* sourceX,
                                 int32_t* sourceY)
{
    // An image larger than the update rectangle gets a negative origin: width 300 in 0 to 240
    // gives x = -30, so columns 0 to 240 are drawn from source column 30. A width of 100 gives x =
    // 70 and source column 0.
    const int32_t x = (updateRight - updateLeft - imageWidth) / 2;
    const int32_t y = (updateBottom - updateTop - imageHeight) / 2;
    const int32_t left = x > updateLeft ? x : updateLeft;
    const int32_t top = y > updateTop ? y : updateTop;
    const int32_t right = x + imageWidth < updateRight ? x + imageWidth : updateRight;
    const int32_t bottom = y + imageHeight < updateBottom ? y + imageHeight : updateBottom;
    // Nothing is written to the outputs when the cut is empty.
    if (right <= left || bottom <= top)
        return 0;
    outRect[0] = left;
    outRect[1] = top;
    outRect[2] = right;
    outRect[3] = bottom;
    *sourceX = left - x;
    *sourceY = top - y;
    return 1;
}

tova_bool Embed_MakeTempFile(char* out, int32_t outSize)
{
    if (!out || outSize <= 0)
        return 0;
    // Every failure from here on leaves an empty string in `out`.
    out[0] = 0;
    const auto name = plat::CreatePrivateTempFile("np");
    if (!name)
        return 0;
    // The terminator must fit too. The file already exists by now, so it is deleted lest it stay
    // behind with no one knowing its path.
    if (name->size() + 1 > static_cast<size_t>(outSize)) {
        (void)plat::FileDelete(*name);
        return 0;
    }
    std::memcpy(out, name->c_str(), name->size() + 1);
    return 1;
}

char* Embed_TempFileNameProc(void*)
{
    char path[1024];
    if (!Embed_MakeTempFile(path, sizeof path))
        return nullptr;
    // Only this user can make files in the private folder, so the name stays
    // free for the core's exclusive create, which would fail on the file.
    (void)plat::FileDelete(path);
    const int32_t length = static_cast<int32_t>(std::strlen(path)) + 1;
    // The push and pop charge the block to the plug-in memory source and must stay paired round
    // the allocation.
    tova_memory_push_from(TOVA_MEMFROM_NSPLUGIN_BROWSER);
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length));
    tova_memory_pop_from();
    if (copy)
        std::memcpy(copy, path, static_cast<size_t>(length));
    return copy;
}

// Takes only names from the procedure above, since both use the same allocator.
void Embed_FreeProc(void*, char* name)
{
    if (name)
        tova_std_memory_free(name);
}
