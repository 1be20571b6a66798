// Stand-ins for what the helper applications reach of parts not built yet:
// the MIME registry's text test, URL pattern matching and stream contents
// of the network layer, the pane's switch to a content and its dropping of
// the pending one, and the visited links. Each is the simplest form that
// behaves as its part will towards the helpers.
#pragma once

#include "tova/libwww/browser/tova_browser_pane_neighbours.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/util/tova_mimeinfo.h"
#include "tova/libwww/browser/tova_page_save_neighbours.h"

#include "kernel/tova/libinet/content/tova_mime_flags.h"

namespace tova2 {

using ::TOVA_MIME_USER_EXTEND_ID_END;

// Whether the registry names the type a text type ("text/..."); none: no type is.
tova_bool MIMEInfo_IsText(const TMIMERegistry* registry, int32_t mime_id);
// Whether the URL matches the pattern, '*' standing for any run of bytes.
tova_bool WWWUtil_MatchURLPattern(TString pattern, TFixedString url);

// A reader of a content over a content of its own (the network duplicate).
struct TStreamContent {
    TContent* fContent;
    tova_bool fAborted;
};
[[nodiscard]] TStreamContent* TStreamContent_New(TContent* content);
void TStreamContent_Abort(TStreamContent* stream);
void TStreamContent_Delete(TStreamContent* stream);

void TContent_Abort(TContent* content);

// The pane switches to its pending content with the evaluator's two words:
// 0, -2 or -1. This form takes the content as the pane's and answers 0.
int32_t TBrowserPane_SwitchContent(TBrowserPane* pane, intptr_t parser, intptr_t binding);
// The pane lets its pending content go (its reference released, the content
// not aborted) for the reason given.
void TBrowserPane_DropNextContent(TBrowserPane* pane, int32_t reason);

// The visited links' record of a URL (title, charset, at the front when
// `front` is set). This form calls the hook a test installs, else nothing.
using TBrowserVisitHook = void (*)(TBrowser* browser, TFixedString url, TString title, int32_t charset,
                                   tova_bool front);
extern TBrowserVisitHook gTova2VisitHook;
void TBrowserVisit_Add(TBrowser* browser, TFixedString url, TString title, int32_t charset, tova_bool front);

}  // namespace tova2
