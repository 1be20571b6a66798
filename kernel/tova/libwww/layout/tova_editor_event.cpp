#include "tova/libwww/layout/tova_editor_event.h"

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_item.h"

tova_pix TPageEditor_LabelControl(TPageEditor* editor, TPageDepot* depot, tova_pix label)
{
    const TFixedString id = TFixedString(TPageDepot_ReadListener(depot, label).fValue);
    if (!id || !editor->fPane) return tova_pix_nil;
    const char* text = static_cast<const char*>(tova_std_handle_lock(id)) + TOVA_FIXEDSTRING_TEXT;
    const tova_pix node = TBrowserPane_GetElementById(editor->fPane, text, TFixedString_Length(id), nullptr);
    tova_std_handle_unlock(id);
    return TPageEditor_ElementOfDocNode(editor, node);
}
