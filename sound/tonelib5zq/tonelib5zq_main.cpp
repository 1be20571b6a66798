// Attach and detach of the melody sound library as the loader maps and
// unmaps it.
#include <cstdlib>
#include <string>

#include "platform/com/server.h"
#include "sound/tonelib5zq/tl_api.h"

namespace {

// An address inside this library: what the loader's module handle names.
const char kModuleMarker = 0;
bool attached;

void Detach()
{
    if (!attached)
        return;
    attached = false;
    Tl_Detach();
}

// A failed attach leaves the entry block empty (size word 0): the loader
// cannot refuse a library from here, so callers see a block with no slots.
// The detach is registered once the modules are bound: at process exit it
// then runs before the library's own statics let go of those modules, which
// the destructor alone would run after.
__attribute__((constructor)) void LibraryAttach()
{
    const std::string path = plat::ModuleFileNameOf(&kModuleMarker);
    attached = Tl_Attach(&kModuleMarker, path.c_str());
    if (attached)
        std::atexit(Detach);
}

__attribute__((destructor)) void LibraryDetach() { Detach(); }

}  // namespace
