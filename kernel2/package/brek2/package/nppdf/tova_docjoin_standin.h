// Stand-in of the parts of the PDF kit glue the viewer uses before they are
// built; the operations keep the glue's names and answers.
#pragma once

#include "kernel/tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_string.h"

#include "tova_byterange.h"

namespace tova2 {

struct TDocJoin;

// Stand-ins of the glue's open action and relayout, which the viewer asks
// before the glue's destinations and layout are built; they keep the glue's
// names and answers. The document's opening action: 0, nothing to do.
int32_t TDocJoin_OpenAction(TDocJoin* handle);
// Lays the pages out again after the fetch mode changed: nothing to redo here.
void TDocJoin_Refresh(TDocJoin* handle);

}  // namespace tova2

#include "tova_docjoin.h"
