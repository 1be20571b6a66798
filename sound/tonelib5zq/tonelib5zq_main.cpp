// Attach and detach of the melody sound library as the loader maps and
// unmaps it.
#include <string>

#include "platform/com/server.h"
#include "sound/tonelib5zq/tl_api.h"

namespace {

// An address inside this library: what the loader's module handle names.
const char kModuleMarker = 0;
bool attached;

// A failed attach leaves the entry block empty (size word 0): the loader
// cannot refuse a library from here, so callers see a block with no slots.
__attribute__((constructor)) void LibraryAttach()
{
    const std::string path = plat::ModuleFileNameOf(&kModuleMarker);
    attached = Tl_Attach(&kModuleMarker, path.c_str());
}

__attribute__((destructor)) void LibraryDetach()
{
    if (attached)
        Tl_Detach();
}

}  // namespace
