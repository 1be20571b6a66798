// Stand-ins of the browser core's procedures the operator package wraps.
#include "package/brek2/package/tova_brek2_neighbours.h"

namespace tova2 {

int32_t TBrowser_StandardPaneContentArrived(TBrowser* browser, TBrowserPane* pane)
{
    return browser != nullptr && pane != nullptr ? 1 : -1;
}

}  // namespace tova2
