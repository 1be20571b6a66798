// Browser core: the inclusion requests of a page and the host's answers to them.
#include "tova/libwww/browser/tova_browser_inclusion.h"

#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_progress.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

namespace {

// Lets the host decide about the inclusions a page asks for. A request whose kind is set in the
// pane's mask is posted as a command and its inclusion marked as queued; any other is opened at
// once. The answer then opens the carried request, attaches the content to the inclusion and
// clears the mark, aborting the content first if the host refused. Answers to virus notices are
// passed on to the pane or its page depot.
constexpr uint32_t kQueryBits[5] = {0x01, 0x08, 0x02, 0x04, 0x10};

TContentClass* ClassOf(TBrowser* browser, const TContentRequest* request)
{
    return request->fClass ? request->fClass : &browser->fContentClass;
}

}  // namespace

// The bits do not follow the order of the kinds: kind 1 gives 0x08 and kind 2 gives 0x02. A kind
// outside 0..4 gives 0, which matches no mask, so it is opened without asking.
uint32_t TBrowser_InclusionQueryBit(int32_t kind) { return kind >= 0 && kind < 5 ? kQueryBits[kind] : 0; }

uint32_t TBrowserPane_InclusionQueryMask(const TBrowserPane* pane)
{
    if (!pane)
        return 0;
    const uint32_t window = pane->fWindow ? uint32_t(pane->fWindow->fSettings.fInclusionQueryMask) : 0;
    // Either side can switch a question on: a window mask of 0x01 and load options of 0x08 give
    // 0x09, so kinds 0 and 1 are asked.
    return window | pane->fPage.fLoadOptions;
}

void TBrowser_WindowSetQueryRequestInclMask(TBrowser* browser, TBrowserWindow* window, int32_t mask)
{
    (void)browser;
    if (window)
        window->fSettings.fInclusionQueryMask = mask;
}


int32_t TBrowser_InclusionRequestProc(TPageDepot* depot, TContentRequest* request, int32_t kind, tova_pix inclusion,
                                      int32_t extra, TContent** outContent)
{
    *outContent = nullptr;
    TBrowserPane* pane = depot->fPane;
    TBrowser* browser = TBrowserPane_Browser(pane);
    const uint32_t bit = TBrowser_InclusionQueryBit(kind);
    if (!browser || !(TBrowserPane_InclusionQueryMask(pane) & bit))
        return TContent_OpenRequest(browser ? ClassOf(browser, request) : request->fClass, request, outContent);
    const TRequestOrigin* origin = depot->fRequestOrigin.fKind ? &depot->fRequestOrigin : nullptr;
    // Posted before the inclusion is marked, so a failure leaves no queued mark that no answer
    // would clear.
    if (!TBrowser_PostInclusionRequest(browser, pane, request, inclusion, kind, extra, origin))
        return TOVA_E_NOMEM;
    auto* r = static_cast<TPageInclusion*>(TTree_LockItem(&depot->fTree, inclusion));
    r->fInclusionFlag |= TOVA_PAGEINCL_FLAG_QUEUED;
    TPageDepot_WakeInclusion(depot, inclusion, r);
    TTree_UnlockItem(&depot->fTree, inclusion);
    // Success with a null content means the host has been asked; the content arrives later through
    // TBrowser_AnswerInclusionRequest.
    return TOVA_E_OK;
}

int32_t TBrowser_AnswerInclusionRequest(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply)
{
    TBrowserPane* pane = command->fPane;
    if (!pane || !command->u.fInclusion.fCarried)
        return 1;
    TContentRequest* request = &command->u.fInclusion.fRequest;
    TContent* content = nullptr;
    int32_t result = 1;
    if (TContent_OpenRequest(ClassOf(browser, request), request, &content) != TOVA_E_OK || !content) {
        content = nullptr;
        // A failed open is reported but does not end the function: the count and the queued mark
        // must still be settled.
        result = 0;
    }
    if (content) {
        // A refused inclusion still gets its content, ended at once.
        if (reply->fAnswer == 0)
            TContent_Abort(content);
        // The content is counted before the maker's count is taken off, so a total of 1 goes to 2
        // and back and does not touch zero in between.
        TBrowserWindow_CountDocumentProgress(pane->fWindow, 1, pane, content, kCountProgress_Inclusion);
    }
    // The maker's count.
    TBrowserWindow_CountDocumentProgress(pane->fWindow, -1, pane, nullptr, kCountProgress_Inclusion);

    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    const auto pix = tova_pix(command->u.fInclusion.fInclusion);
    if (!depot || !pix) {
        // With no inclusion left to hold it, the new content would have no owner.
        if (content)
            TContent_Delete(content);
        return result;
    }
    auto* r = static_cast<TPageInclusion*>(TTree_LockItem(&depot->fTree, pix));
    TOVA_ASSERT_MSG(!r->fContent, "an inclusion waiting for the host that has a content");
    // Both facts are read while the item is locked, and `share` before its flag is cleared below,
    // because they are needed after the unlock.
    const bool stream = r->fInclusionType == TOVA_PAGEINCL_TYPE_NPSTREAM || r->fAllocKind == TOVA_PAGEINCL_TYPE_NPSTREAM;
    const bool share = (r->fInclusionFlag & TOVA_PAGEINCL_FLAG_WAIT_SHARE) != 0;
    r->fContent = content;
    r->fInclusionFlag &= ~uint32_t(TOVA_PAGEINCL_FLAG_QUEUED | TOVA_PAGEINCL_FLAG_WAIT_SHARE);
    // Without a content it may have joined the progress figures' run.
    if (r->fInclusionFlag & TOVA_PAGEINCL_FLAG_COUNTED_RUN)
        TBrowserWindow_ForgetCountedRun(depot);
    TPageDepot_WakeInclusion(depot, pix, r);
    // `r` must not be used from here on; the calls below work from the index and the copied flags.
    TTree_UnlockItem(&depot->fTree, pix);
    // The plug-in layer streams what arrived for an embedded object, or ends
    // the stream of one that was refused or failed.
    if (stream)
        TNSPlugin_InclusionAnswered(depot, pix, content, reply->fAnswer);
    // Those waiting to share it take a clone, or, when it came to nothing, give up their wait.
    if (share)
        (void)TPageDepot_ShareInclusionContent(depot, pix);
    return result;
}

void TBrowser_AnswerVirusDetected(const TBrowserCommand* command, const TBrowserReply* reply)
{
    TBrowserPane* pane = command->fPane;
    if (!pane)
        return;
    // 0 means the notice was about the document itself, 1 that it was about an inclusion, which
    // the depot finds by URL.
    if (command->fValue == 0) {
        TBrowserPane_AnswerDocumentVirus(pane, static_cast<const TContent*>(command->fNoticeObject), reply->fAnswer);
    } else if (command->fValue == 1) {
        if (TPageDepot* depot = TBrowserPane_PageDepot(pane)) {
            (void)TPageDepot_NotifyVirusCheckResult(depot, command->fURL, reply->fAnswer);
            // The pending mark is cleared whatever the notification returned.
            depot->fVirusCheckFlag &= ~uint32_t(TOVA_DEPOT_VIRUS_NOTICE_PENDING);
        }
    }
}
