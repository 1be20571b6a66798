// Stand-ins of the formatting pass's traversal until it is built: the
// incremental step finds nothing to format and the full pass succeeds.
#include "tova/libwww/layout/tova_editor_format.h"

namespace tova2 {

int32_t TPageEditor_FormatStep(TPageEditor*) { return 1; }

tova_bool TPageEditor_FormatAll(TPageEditor*, TEditorFormatRequest*) { return tova_true; }

}  // namespace tova2
