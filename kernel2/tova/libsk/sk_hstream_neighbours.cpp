#include "tova/libsk/sk_hstream_neighbours.h"

#include <cstring>

#include "tova/libsk/sk_hstream.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

THStream THStream_New(void* arg, int32_t impl_size, THStreamInitProc init)
{
    if (!init || impl_size < 0)
        return tova_handle_nil;
    const THStream h = tova_std_handle_zeroalloc(THSTREAM_HEADER_BYTES + impl_size);
    if (!h)
        return tova_handle_nil;
    const tova_bool ok = init(static_cast<uint8_t*>(tova_std_handle_lock(h)) + THSTREAM_HEADER_BYTES, arg);
    tova_std_handle_unlock(h);
    if (!ok) {
        tova_std_handle_free(h);
        return tova_handle_nil;
    }
    return h;
}

void OpsTable_Clear(THStreamOps* ops) { std::memset(ops, 0, sizeof(*ops)); }

}  // namespace tova2
