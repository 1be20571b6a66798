// Loads the melody sound library the way a kernel does and ends the
// process, with the library still loaded or (argument "unload") after
// letting it go; with a third argument "player", after making a player,
// whose first one starts the engine's service thread. The library detaches
// on the way out either way; a crash there gives a failing exit status, a
// wait for the thread one that never ends.
#include <cstdint>
#include <cstring>

#include "platform/sys/library.h"
#include "sound/tonelib5zq/tl_api.h"

namespace {

// Never destroyed: the process ends with the library loaded.
plat::Library* library;
// Never destroyed either: the process ends with the player alive.
TlHandle player;

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    library = new plat::Library;
    if (!library->load(argv[1]))
        return 3;
    auto entry = library->function<const SoundLibraryQto5API* (*)()>("SoundLibraryQto5Entry");
    if (!entry || entry()->size != kTlApiSize)
        return 4;
    if (argc > 3 && std::strcmp(argv[3], "player") == 0) {
        uint8_t block[168] = {};
        const uint32_t size = sizeof block;
        std::memcpy(block, &size, 4);
        player = entry()->player.Create(block, 0);
        if (!player)
            return 6;
    }
    if (argc > 2 && std::strcmp(argv[2], "unload") == 0) {
        if (!library->unload())
            return 5;
        delete library;
        library = nullptr;
    }
    return 0;
}
