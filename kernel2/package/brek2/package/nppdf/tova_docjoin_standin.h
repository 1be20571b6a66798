// Stand-in of the parts of the PDF kit glue the viewer uses before they are
// built; the operations keep the glue's names and answers.
#pragma once

#include "kernel/tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

}  // namespace tova2

#include "tova_docjoin.h"
