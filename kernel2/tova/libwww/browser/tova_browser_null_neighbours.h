// Stand-ins for what the auto crawler reaches of the network layer's
// content requests and of the pane's loading before those parts are built,
// each in the simplest form that works.
#pragma once

#include "tova/libwww/browser/tova_browser_standin.h"

namespace tova2 {

// The POST body goes with the request; 0 without memory. This form keeps no
// body and answers 1.
tova_bool TContentRequest_AttachPost(TContentRequest* request, TString body);
// 1 when the pane takes the request; this form keeps a copy of it in the
// pane's fLastLoad (the previous one released) and takes every request.
tova_bool TBrowserPane_LoadRequest(TBrowserPane* pane, const TContentRequest* request, TFixedString referrer);
// The pane's loads stopped with the flags; this form has none to stop.
void TBrowserPane_Stop(TBrowserPane* pane, uint32_t flags);

}  // namespace tova2
