// Viewer windows and what they show.
#include "tova/libwww/browser/tova_browser_viewer.h"

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winframe.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

tova_bool InitViewerWindow(TBrowserWindow* window, TBrowserWindowClass*, TBrowser*, void*, void*, void*,
                           const TBrowserWindow*, int32_t)
{
    auto* viewer = reinterpret_cast<TViewerWindow*>(window);
    window->fWindowFlags |= 0x8;
    viewer->fViewerValue = -1;
    viewer->fViewerFlag = 0;
    return tova_true;
}

void TidyViewerWindow(TBrowserWindow*) {}

}  // namespace

// The browser's windows all share its one pane class.
tova_bool ViewerWindowClass_Initialize(TBrowserWindowClass* klass, TBrowserPaneClass*, TBrowserHistoryClass* history,
                                       TBrowserVisitClass* visit)
{
    if (!BrowserWindowClass_Initialize(klass, int32_t(sizeof(TViewerWindow)), history, visit))
        return tova_false;
    klass->fInitProc = InitViewerWindow;
    klass->fTidyProc = TidyViewerWindow;
    return tova_true;
}

void ViewerWindowClass_Finalize(TBrowserWindowClass* klass) { BrowserWindowClass_Finalize(klass); }

tova_bool TBrowser_ShowViewerWindow(TBrowser* browser, TBrowserWindow* window, TViewerContent* content)
{
    if (!browser || !window || !content || window->fClass != &browser->fViewerWindowClass)
        return tova_false;
    if (!TBrowser_WindowReadUserContent(browser, window, &content->fBase))
        return tova_false;
    // A viewer's own data is never fetched again unless the viewer asked for
    // the browser's way of caching.
    const uint32_t mode = (reinterpret_cast<TViewerWindow*>(window)->fViewerFlag & 0x1)
                              ? browser->fContentClass.fDefaultCacheMode
                              : uint32_t(TOVA_CONTENT_CACHEMODE_CACHEONLY);
    TContent* waiting = window->fRootPane.fNextContent;
    if (waiting) {
        TContent_SetCacheMode(waiting, mode);
        if (TContent_ContentSpec(waiting))
            TContentSpec_SetCacheMode(TContent_ContentSpec(waiting), mode);
    }
    return tova_true;
}

tova_bool TViewerWindow_DoI18NFragmentJump(TBrowserWindow* window, TURLString url, int32_t charset)
{
    TBrowser* browser = window ? window->fBrowser : nullptr;
    TBrowserPane* pane = window ? &window->fRootPane : nullptr;
    TContent* content = pane ? pane->fPageContent : nullptr;
    if (!browser || !content || !url || !TContent_ContentSpec(content))
        return tova_false;
    TURLString bare = tova_handle_nil;
    if (TURLString_StripFragment(url, &browser->fURLSchemeInfo, &bare) != TOVA_E_OK)
        return tova_false;
    // Interned: the same page has the same string.
    const bool same = bare == TContent_ContentSpec(content)->fURL;
    const int32_t bare_length = TFixedString_Length(bare);
    (void)TFixedString_Delete(bare);
    const TURLStringText text(url);
    if (!same || text.Length() <= bare_length)
        return tova_false;
    if (!TContent_SetFragmentSS(content, text.Text() + bare_length, text.Length() - bare_length, charset))
        return tova_false;
    if (TPageLayout* layout = TBrowserPane_PageLayout(pane))
        (void)TPageLayout_Reposition(layout, tova_true);
    return TBrowser_PostContentChanged(browser, pane, 1) != 0 ? tova_true : tova_false;
}
