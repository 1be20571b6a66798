// Browser pane: renovation of a pane tree.
#include "tova/libwww/browser/tova_browser_renovate.h"

#include <cstring>

#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_contentparser.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_sniffer.h"

namespace {

uint32_t& Flags(TBrowserPane* pane) { return pane->fPage.fFlags; }

constexpr uint32_t kAllInclusions = 63;

}  // namespace

int32_t TBrowser_PostRenovate(TBrowser* browser, TBrowserPane* root, const TBrowserRenovateParam* param)
{
    if (!browser || !root || !param)
        return 0;
    TBrowserCommand command;
    TBrowserCommand_Initialize(&command);
    command.fType = TOVA_BROWSER_CMD_RENOVATE;
    command.fPane = root;
    command.fWindow = root->fWindow;
    command.u.fRenovate.fWords[0] = param->fMode;
    command.u.fRenovate.fWords[1] = param->fValue;
    command.u.fRenovate.fWords[2] = param->fValues[0];
    command.u.fRenovate.fWords[3] = param->fValues[1];
    return TBrowser_PostCommand(browser, &command) ? 1 : 0;
}

void TBrowserPane_MarkRenovating(TBrowserPane* pane, int32_t mode)
{
    Flags(pane) |= TOVA_PANE_CONTENT_BY_RENOVATING;
    if (!(Flags(pane) & TOVA_PANE_STARTED) || (Flags(pane) & TOVA_PANE_FRAMESET_NEST) || mode == kBrowserRenovate_Reload)
        return;
    if (mode == kBrowserRenovate_Charset) {
        Flags(pane) |= TOVA_PANE_RENOVATE_KEEP_POSITION;
        // The page made again goes back where this one is now.
        if (const TPageLayout* layout = TBrowserPane_PageLayout(pane)) {
            pane->fPendingScroll = tova_true;
            pane->fPendingScrollX = layout->fScrollX;
            pane->fPendingScrollY = layout->fScrollY;
        }
    }
    // The page stops where it is (it is made again from its content) and
    // what it still fetches is dropped; the settings it is made with are the window's now.
    const uint32_t changed = TBrowserPane_SyncSettings(pane);
    TBrowserPane_ApplyStop(pane, TOVA_PANE_STOP | TOVA_PANE_STOP_SCRIPTS, tova_true);
    if (TPageDepot* depot = TBrowserPane_PageDepot(pane)) {
        TPageDepot_NoteSettingsChanged(depot, changed);
        TPageDepot_AbortInclusions(depot, kAllInclusions);
    }
}

int32_t TBrowserPane_RestartRenovated(TBrowserPane* pane, const int32_t* snifferValues, tova_bool keep)
{
    (void)TBrowserPane_SyncSettings(pane);
    Flags(pane) &= ~uint32_t(TOVA_PANE_RENOVATE_KEEP_POSITION);
    // The frames this page holds restart with the same values once its depot takes them up.
    pane->fHasRenovateValues = snifferValues ? tova_true : tova_false;
    if (snifferValues) {
        pane->fRenovateValues[0] = snifferValues[0];
        pane->fRenovateValues[1] = snifferValues[1];
    }
    // The page made again is not stopped as the old one was for it.
    Flags(pane) &= ~uint32_t(TOVA_PANE_STOP | TOVA_PANE_STOP_SCRIPTS);
    // The page goes, the content it was made from stays: a pane the reset
    // left without its page starts on that content again.
    const bool started = (Flags(pane) & TOVA_PANE_STARTED) ? TBrowserPane_RemakePage(pane) > 0
                                                            : pane->fPageContent && TBrowserPane_Start(pane, nullptr);
    if (!started) {
        pane->fPendingScroll = tova_false;
        return 0;
    }
    if (snifferValues) {
        if (TBrowserPageParts* parts = TBrowserPane_PageParts(pane); parts && parts->fNetDocs.fCurrent) {
            // The document has read nothing yet: its sniffer decides by the given set.
            TContentSniffer_SetExplicitCharSet(&TNetDoc_Parser(parts->fNetDocs.fCurrent)->fSniffer, snifferValues[0]);
        }
    }
    TBrowser* browser = TBrowserPane_Browser(pane);
    (void)TBrowser_PostPaneNotice(browser, pane, keep ? 0 : 1);
    if (pane->fFirstChild)
        (void)TBrowser_PostPaneNotice(browser, pane, 2);
    return 1;
}

int32_t TBrowserPane_RenovateFrame(TBrowserPane* holder, TBrowserPane* frame, uint32_t byFlags, int32_t unused1,
                                   int32_t unused2, int32_t marginWidth, int32_t marginHeight, int32_t scrolling)
{
    (void)unused1;
    (void)unused2;
    // A frame not yet loaded has nothing to renovate; on a page shown from the
    // history it loads what it showed there (-5: the frame's own source).
    if (Flags(frame) & TOVA_PANE_NEWFRAME) {
        if (!(byFlags & TOVA_CONTENT_BY_HISTORY))
            return -5;
        return TBrowserHistory_RequestFramePane(frame->fWindow, frame, byFlags, &holder->fOrigin);
    }
    if (!(Flags(holder) & TOVA_PANE_CONTENT_BY_RENOVATING)) {
        Flags(frame) &= ~TOVA_PANE_CONTENT_BY_RENOVATING;
        if (!holder->fPageContent || !(TContent_By(holder->fPageContent) & TOVA_CONTENT_BY_MULTICONTENT_ROOT))
            return -5;
        const int32_t reloaded = TBrowserPane_ReloadTree(frame, holder, byFlags, nullptr, 1, nullptr);
        return reloaded != 0 && reloaded != TOVA_E_NOMEM ? -1 : reloaded;
    }
    if (!(Flags(frame) & TOVA_PANE_CONTENT_BY_RENOVATING))
        tovaDebugAssertFailPeer("in_frame_pane->fPaneFlag & TOVA_PANE_CONTENT_BY_RENOVATING", __FILE__, __LINE__,
                                nullptr, nullptr);
    // The frame stays marked renovating: the frames it holds are renovated
    // with it when its depot takes them up.
    const bool keep = (Flags(frame) & TOVA_PANE_RENOVATE_KEEP_POSITION) != 0;
    const int32_t* values = keep && holder->fHasRenovateValues ? holder->fRenovateValues : nullptr;
    Flags(frame) &= ~uint32_t(TOVA_PANE_WAITING_REUSE);
    if (frame->fPageContent && !TBrowserPane_RestartRenovated(frame, values, keep ? tova_true : tova_false))
        return TOVA_E_NOMEM;
    TBrowserPane_SetFrameSpacing(frame, marginWidth, marginHeight, scrolling);
    return 0;
}

int32_t TBrowserPane_ReloadTree(TBrowserPane* pane, TBrowserPane* holder, uint32_t byFlags, void* item, int32_t mode,
                                const TRequestOrigin* origin)
{
    int32_t result = 0;
    // A pane with a content is loaded again as a whole: its frames come with its new page.
    TPaneTreeVisit_Each(pane, 1, [&](TBrowserPane* at) {
        Flags(at) &= ~TOVA_PANE_CONTENT_BY_RENOVATING;
        TContent* content = at->fPageContent;
        if (!content)
            return false;
        if (TContent_By(content) & TOVA_CONTENT_BY_NOSHARE) {
            // A content nobody else may share cannot be fetched again: it is kept.
            content->fRequestFlag |= TOVA_CONTENT_BY_MULTICONTENT_ROOT;
            if (mode == 0) {
                TContent* clone = TContent_Clone(content);
                if (!clone)
                    result = TOVA_E_NOMEM;
                else
                    TBrowserPane_SetContent(at, clone);
            } else if (TBrowserPane_RemakePage(at) < 0) {
                result = TOVA_E_NOMEM;
            }
            return true;
        }
        TContentRequest request;
        if (TContentRequest_InitFromContent(&request, byFlags | TOVA_CONTENT_BY_MULTICONTENT_ROOT, content) !=
            TOVA_E_OK) {
            result = -8;
            return true;
        }
        if (TBrowserPane_RequestLocation(at, holder, &request, item, origin ? origin : &at->fOrigin) != 0)
            result = -8;
        TContentRequest_Tidy(&request);
        return true;
    });
    return result;
}

void TBrowserPane_Renovate(TBrowserPane* pane, const TBrowserRenovateParam* param)
{
    if (!pane || !param || (Flags(pane) & (TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE)))
        return;
    const bool keep = param->fMode == kBrowserRenovate_Charset;
    TPaneTreeVisit_Each(pane, 0, [&](TBrowserPane* p) { TBrowserPane_MarkRenovating(p, param->fMode); });
    // The panes below wait to be taken up again by the frames of the page
    // made again; the pane itself keeps its place in its own frameset.
    const tova_pix framePix = pane->fFramePix;
    const tova_pix pageFramePix = pane->fPageFramePix;
    // The page is made again from a content already read, whose title is not
    // heard again: the pane keeps the title through the reset.
    char* title = pane->fTitle;
    const int32_t titleCharset = pane->fTitleCharSet;
    pane->fTitle = nullptr;
    TBrowserPane_ResetTree(pane, kBrowserPaneClose_WaitReuse);
    if (title) {
        TBrowserPane_SetTitle(pane, title, int32_t(std::strlen(title)), titleCharset);
        tova_std_memory_free(title);
    }
    TBrowserPane_PutBackFrameItems(pane, framePix, pageFramePix);
    (void)TBrowserPane_RestartRenovated(pane, keep ? param->fValues : nullptr, keep ? tova_true : tova_false);
}
