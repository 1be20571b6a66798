// Browser pane: asking for a location, and the load the host allowed.
#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

constexpr uint32_t kRequest_NoReferrer = 0x2000000u;
constexpr uint32_t kRequest_NoCookies = 0x4000000u;

}  // namespace

void TBrowserPane_SetupContentRequest(TBrowserPane* pane, TContentRequest* request)
{
    if (!pane || !request)
        return;
    // The pane's request options say whether cookies and referrers go with it.
    const uint32_t options = pane->fPage.fRequestOptions;
    request->fFlag = (request->fFlag & ~(kRequest_NoReferrer | kRequest_NoCookies)) |
                     (options & (kRequest_NoReferrer | kRequest_NoCookies));
}

int32_t TBrowserPane_RequestLocation(TBrowserPane* pane, TBrowserPane* origin, TContentRequest* request, void* item,
                                     void* event_data)
{
    (void)event_data;
    if (!pane || !request)
        return TOVA_E_INVAL;
    TBrowserPane_SetupContentRequest(pane, request);
    return TBrowser_PostLoadRequest(TBrowserPane_Browser(pane), pane, origin, request, item, nullptr) ? 0
                                                                                                      : TOVA_E_NOMEM;
}

int32_t TBrowserPane_StartRequest(TBrowserPane* pane, TContentRequest* request, void* historyEntry,
                                  tova_bool* outTaken)
{
    (void)historyEntry;
    *outTaken = tova_false;
    // A pane waiting for reuse ignores what was confirmed for it.
    if (pane->fPage.fFlags & TOVA_PANE_WAITING_REUSE)
        return 0;
    TBrowser* browser = TBrowserPane_Browser(pane);
    TContent* content = nullptr;
    const int32_t result = TContent_OpenRequest(&browser->fContentClass, request, &content);
    if (result == TOVA_E_OK && content) {
        pane->fPage.fFlags |= TOVA_PANE_ABORT;
        TBrowserPane_SetNextContent(pane, content);
        *outTaken = tova_true;
        return 0;
    }
    // A new frame whose request failed still shows a page: the empty one.
    if (result != TOVA_E_NOMEM && (pane->fPage.fFlags & TOVA_PANE_NEWFRAME) &&
        TBrowserPane_LoadBlank(pane, tova_handle_nil, 0x100000u)) {
        pane->fNextFlag |= TOVA_PANE_NEXT_BLANK_FOR_NEW;
        *outTaken = tova_true;
    }
    (void)TBrowser_PostLoadError(browser, pane, result, -1, TContentRequest_URL(request),
                                 TContentRequest_By(request) & 0xFFF000u, 0, tova_true);
    return result;
}
