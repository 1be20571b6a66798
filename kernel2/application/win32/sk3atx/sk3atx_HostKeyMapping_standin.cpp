// Stand-in for the host's key mapping, until the host's navigation and key
// handling is built: no key scrolls yet, every key takes default processing.
#include "application/win32/sk3atx/sk3atx_KernelHostCore.h"

namespace tova2 {

int32_t HostCore_MapKey(CKernelHostCore* core, int32_t key)
{
    (void)core;
    (void)key;
    return 0xFFFF;
}

}  // namespace tova2
