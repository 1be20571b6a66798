// What the host streams use of the operator layer and the PDF viewer, which
// are not built for this kernel yet: the stream constructor and the clearing
// of an operation table, each in the simplest form that does its job.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libsk/sk_stream_impl.h"

namespace tova2 {

using THStream = tova_handle;
using THStreamOps = TStreamImplClass;

// Fills a zero-filled implementation with the argument (it stores the
// operation table and the flag word); false refuses the stream.
using THStreamInitProc = tova_bool (*)(void* impl, void* arg);

// A handle of the three optional procedures, then `impl_size` zero-filled
// bytes of implementation that `init` fills; nil when the handle cannot be
// had or `init` refuses.
[[nodiscard]] THStream THStream_New(void* arg, int32_t impl_size, THStreamInitProc init);

// Sets all eight slots to none.
void OpsTable_Clear(THStreamOps* ops);

}  // namespace tova2
