// What the host streams use of the PDF viewer, which is not built for this
// kernel yet: the clearing of an operation table, in the simplest form that
// does its job.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libsk/sk_stream_impl.h"

namespace tova2 {

using THStreamOps = TStreamImplClass;

// Sets all eight slots to none.
void OpsTable_Clear(THStreamOps* ops);

}  // namespace tova2
