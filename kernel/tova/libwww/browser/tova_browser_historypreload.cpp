// Session history: what a pane's next content tells the entry of the page it leaves.
//
// A load that stays on the same document (the same URL and fragment asked
// again, or a content that says so) must not grow the history: its entry
// is marked to go when left and to keep the steps ahead, so the page that
// follows takes its place. A page served from a saved page, or one the
// network said not to share, is not worth a step back either.
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

// The content's own flag word says it stays on the page it replaces.
constexpr uint32_t kFlag_SameDocument = 0x8000000u;

bool SameFragment(TString a, TString b)
{
    if (!a || !b)
        return !a && !b;
    return TString_IsEqualTS(a, b) != 0;
}

int32_t RequestIDOf(const TContent* content)
{
    const TContentSpec* spec = content ? TContent_Spec(content) : nullptr;
    return spec ? spec->fRequestID : -1;
}

int32_t MethodOf(const TContent* content)
{
    const TContentSpec* spec = TContent_Spec(content);
    return spec ? spec->fMethod : TOVA_CONTENT_METHOD_GET;
}

// Whether the next page (the request, else the content already loading) is
// the document the pane shows now.
bool IsSameDocument(TBrowser* browser, const TBrowserPane* pane, const TContent* current,
                    const TContentRequest* request, const TContent* loading)
{
    const uint32_t flags = request ? request->fFlag : loading->fRequestFlag;
    if (flags & TOVA_CONTENT_BY_MULTICONTENT_ROOT)
        return false;
    if (flags & kFlag_SameDocument)
        return true;
    // A form sent by POST is never the same document: it asks the server anew.
    const int32_t method = request ? TContentRequest_Method(request) : MethodOf(loading);
    if (method == TOVA_CONTENT_METHOD_POST || (flags & TOVA_CONTENT_BY_NOSHARE))
        return false;
    const TURLString url = request ? request->fURL : TContent_URL(loading);
    if (!url || !TContent_URL(current) ||
        !TURLString_CompareUU(TBrowser_URLSettings(browser), url, TContent_URL(current), 0x7F))
        return false;
    if (!SameFragment(request ? request->fFragment : TContent_Fragment(loading), TContent_Fragment(current)))
        return false;
    if ((request ? request->fRequestID : RequestIDOf(loading)) != RequestIDOf(current))
        return false;
    if (request)
        return (flags & TOVA_CONTENT_BY_HISTORY) == 0;
    return !TContent_IsMultiContentType(loading, TOVA_MULTICONTENT_SAVEDPAGE) && !pane->fHistoryEntry;
}

}  // namespace

void TBrowserHistory_PanePreLoad(TBrowserHistory* history, TBrowserPane* pane, const TContentRequest* request)
{
    if (!history || !pane || !history->fWindow || !history->fCurrentEntry)
        return;
    if (!(pane->fPage.fFlags & TOVA_PANE_STARTED) || (history->fWindow->fWindowFlags & TOVA_WINDOW_FLAG_VIEWER))
        return;
    // While a move asks its panes the target holds the tree; the page a pane
    // leaves belongs to the entry the move leaves.
    const int32_t steps = history->fPendingSteps;
    TOVA_ASSERT_MSG(steps == 0 || request, "in_req != tova_nil");
    if (steps != 0)
        (void)iTBrowserHistory_Move(history, -steps, tova_false);
    if (history->fClass && history->fClass->fPreLoadProc)
        history->fClass->fPreLoadProc(history, pane, request);
    else
        iTBrowserHistory_PanePreLoadDefault(history, pane, request);
    if (steps != 0)
        (void)iTBrowserHistory_Move(history, steps, tova_false);
}

void iTBrowserHistory_PanePreLoadDefault(TBrowserHistory* history, TBrowserPane* pane,
                                         const TContentRequest* request)
{
    const TContent* current = pane->fPageContent;
    if (current && (current->fRequestFlag & kFlag_SameDocument))
        return;
    (void)TBrowserHistory_RecordCurrent(history);
    if (!current)
        return;
    const TContent* loading = request ? nullptr : pane->fNextContent;
    if ((request || loading) && IsSameDocument(history->fBrowser, pane, current, request, loading))
        (void)TBrowserHistory_SetPaneNodeFlags(history, pane, kBrowserHistoryNode_Cleared, tova_true);
    const bool savedPage = pane == &history->fWindow->fRootPane &&
                           TContent_IsMultiContentType(current, TOVA_MULTICONTENT_SAVEDPAGE);
    if ((current->fRequestFlag & TOVA_CONTENT_BY_NOSHARE) || savedPage)
        (void)TBrowserHistory_SetPaneNodeFlags(history, pane, kBrowserHistoryNode_NotToKeep, tova_true);
}

void iTBrowserHistory_PreLoadAtSwitch(TBrowserHistory* history, TBrowserPane* pane, tova_bool step)
{
    const TContent* next = pane->fNextContent;
    if (!history || !next)
        return;
    // The page a move leaves was recorded when the move started. Once the
    // first of its contents arrived the target is current: recording then
    // would write what a frame still shows over the target's node. The
    // load of the current entry itself (a history read back) leaves nothing.
    const bool moving = pane->fHistoryEntry || (TContent_By(next) & TOVA_CONTENT_BY_HISTORY);
    if (moving && !(history->fPendingEntry && history->fPendingEntry != history->fCurrentEntry &&
                    history->fPendingSteps == 0 && pane->fHistoryEntry == history->fPendingEntry))
        return;
    // A content that replaces the page without a step of its own (a
    // reload, a re-made page) leaves the entry to the page it now shows:
    // the same URL and request again would mark a same-document load, and
    // the entry would go once the window leaves it.
    if (!moving && !step)
        return;
    TBrowserHistory_PanePreLoad(history, pane, nullptr);
}
