// The glue's parts not built yet.
#include "tova_docjoin_standin.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

int32_t TDocJoin_OpenAction(TDocJoin*) { return TOVA_E_OK; }
void TDocJoin_Refresh(TDocJoin*) {}

}  // namespace tova2
