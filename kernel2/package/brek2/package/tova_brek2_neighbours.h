// What the operator package's leaf services need of the browser core that
// the core does not give yet, in its simplest working form.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TBrowser;
struct TBrowserPane;

// The core's own decision on a pane's newly arrived content: 1 when the
// pane takes it, -1 when it keeps its current content. Until the core has
// one, every content that reaches it is taken.
int32_t TBrowser_StandardPaneContentArrived(TBrowser* browser, TBrowserPane* pane);

}  // namespace tova2
