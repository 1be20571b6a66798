// Browser pane: renovation of a pane tree.
#include "tova/libwww/browser/tova_browser_renovate.h"

#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_contentparser.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_sniffer.h"

namespace {

uint32_t& Flags(TBrowserPane* pane) { return pane->fPage.fFlags; }

}  // namespace

int32_t TBrowser_PostRenovate(TBrowser* browser, TBrowserPane* root, const TBrowserRenovateParam* param)
{
    if (!browser || !root || !param)
        return 0;
    TBrowserCommand command;
    TBrowserCommand_Initialize(&command);
    command.fCode = kBrowserCommand_Renovate;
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
    if (mode == kBrowserRenovate_Charset)
        Flags(pane) |= TOVA_PANE_RENOVATE_KEEP_POSITION;
}

int32_t TBrowserPane_RestartRenovated(TBrowserPane* pane, const int32_t* snifferValues, tova_bool keep)
{
    TPageLayout* layout = TBrowserPane_PageLayout(pane);
    pane->fPendingScroll = (Flags(pane) & TOVA_PANE_RENOVATE_KEEP_POSITION) && layout ? tova_true : tova_false;
    if (pane->fPendingScroll) {
        pane->fPendingScrollX = layout->fScrollX;
        pane->fPendingScrollY = layout->fScrollY;
    }
    Flags(pane) &= ~(TOVA_PANE_RENOVATE_KEEP_POSITION | TOVA_PANE_CONTENT_BY_RENOVATING);
    // The page goes, the content it was made from stays.
    if (TBrowserPane_RemakePage(pane) <= 0) {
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

void TBrowserPane_Renovate(TBrowserPane* pane, const TBrowserRenovateParam* param)
{
    if (!pane || !param || (Flags(pane) & (TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE)))
        return;
    const bool keep = param->fMode == kBrowserRenovate_Charset;
    TPaneTreeVisit_Each(pane, 0, [&](TBrowserPane* p) { TBrowserPane_MarkRenovating(p, param->fMode); });
    TPaneTreeVisit_Each(pane, 0, [&](TBrowserPane* p) {
        if (Flags(p) & TOVA_PANE_STARTED)
            (void)TBrowserPane_RestartRenovated(p, keep ? param->fValues : nullptr, keep ? tova_true : tova_false);
        else
            Flags(p) &= ~(TOVA_PANE_RENOVATE_KEEP_POSITION | TOVA_PANE_CONTENT_BY_RENOVATING);
    });
}
