// The glue's parts not built yet.
#include "tova_docjoin_standin.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

}  // namespace tova2
