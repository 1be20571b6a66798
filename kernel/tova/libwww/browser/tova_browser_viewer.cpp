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
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_viewerpmaker.h"

namespace {

// Sets up the window class for viewers, shows viewer content in such a window, jumps to fragments,
// finds the position of a viewer item and posts requests for viewer data. The work is done on the
// window's root pane, except for the data request, which takes any pane. A TViewerWindow begins
// with its TBrowserWindow, so one pointer serves as both, which holds only for windows of the
// viewer class.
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
    // The size given is that of TViewerWindow, not of the base window: InitViewerWindow writes the
    // fields behind the base, so every window of this class needs room for them.
    if (!BrowserWindowClass_Initialize(klass, int32_t(sizeof(TViewerWindow)), history, visit))
        return tova_false;
    klass->fInitProc = InitViewerWindow;
    klass->fTidyProc = TidyViewerWindow;
    return tova_true;
}

void ViewerWindowClass_Finalize(TBrowserWindowClass* klass) { BrowserWindowClass_Finalize(klass); }

tova_bool TBrowser_ShowViewerWindow(TBrowser* browser, TBrowserWindow* window, TViewerContent* content)
{
    // The class test comes before the cast below; a window of another class has no viewer fields
    // to read.
    if (!browser || !window || !content || window->fClass != &browser->fViewerWindowClass)
        return tova_false;
    if (!TBrowser_WindowReadUserContent(browser, window, &content->fBase))
        return tova_false;
    // A viewer's own data is never fetched again unless the viewer asked for
    // the browser's way of caching.
    const uint32_t mode = (reinterpret_cast<TViewerWindow*>(window)->fViewerFlag & 0x1)
                              ? browser->fContentClass.fDefaultCacheMode
                              : uint32_t(TOVA_CONTENT_CACHEMODE_CACHEONLY);
    // Reading the user content may leave its load waiting as the pane's next content. The mode is
    // set both on that content and on its spec, if it has one, so that the two agree. With nothing
    // waiting there is no mode to set and the call still succeeds.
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
    // The length is taken before the bare string is released, because the fragment is cut out by
    // it below.
    const int32_t bare_length = TFixedString_Length(bare);
    (void)TFixedString_Delete(bare);
    const TURLStringText text(url);
    // A URL no longer than its bare form has no fragment to jump to. With a bare form of 20
    // characters and a URL of 24, the last 4 are handed on as the fragment.
    if (!same || text.Length() <= bare_length)
        return tova_false;
    if (!TContent_SetFragmentSS(content, text.Text() + bare_length, text.Length() - bare_length, charset))
        return tova_false;
    // Without a layout the fragment is still set on the content, and the change is still posted.
    if (TPageLayout* layout = TBrowserPane_PageLayout(pane)) {
        // The layout moves to a fragment only while it knows one waits.
        TPageLayout_CheckFragment(layout);
        (void)TPageLayout_Reposition(layout, tova_true);
    }
    return TBrowser_PostContentChanged(browser, pane, 1) != 0 ? tova_true : tova_false;
}

tova_bool TViewerWindow_GetViewerContentY(TBrowserWindow* window, int32_t number, int32_t* out_y)
{
    *out_y = 0;
    TBrowserPane* pane = window ? &window->fRootPane : nullptr;
    TBrowserPageParts* parts = pane ? TBrowserPane_PageParts(pane) : nullptr;
    TNetDoc* doc = parts ? parts->fNetDocs.fCurrent : nullptr;
    // Positions are read only after the page maker is done, so a page still being made answers
    // false with y 0.
    if (!doc || !(pane->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE))
        return tova_false;
    TPageOutline* outline = &doc->fOutline;
    const tova_pix body = TPageOutline_BodyElement(outline);
    tova_pix item = body ? TTree_FirstChild(&outline->fTree, body) : tova_pix_nil;
    for (; item != tova_pix_nil; item = TTree_Next(&outline->fTree, item)) {
        const int32_t token = TPageOutline_HTMLToken(outline, item);
        // The token is tested first, so an index is asked for only on viewer items, of either the
        // system or the user kind.
        if ((token == TOVA_HTML_TAG_VIEWER_SYSTEM || token == TOVA_HTML_TAG_VIEWER_USER) &&
            TPageMaker_ViewerItemIndex(&parts->fPageMaker, item) == number)
            break;
    }
    // When the walk ends without a match, item is nil and so is the layout item, which the next
    // test turns into false.
    const tova_pix layout = item ? THTMLPageMaker_LayoutItemOf(&parts->fPageMaker, item) : tova_pix_nil;
    TPageEditor* editor = &parts->fLayout.fEditor;
    if (layout == tova_pix_nil || TPageEditor_ItemTypeID(editor, layout) != TOVA_EDITOR_TYPEID_ELEMENT)
        return tova_false;
    const tova_pix block = TPageEditor_ElementBoxPix(editor, layout);
    if (block == tova_pix_nil)
        return tova_false;
    TOVA_ASSERT(TPageEditor_ItemTypeID(editor, block) == TOVA_EDITOR_TYPEID_BLOCK);
    // The fields read below belong to TEditorBlock, so an item of another type must not get past
    // this point.
    if (TPageEditor_ItemTypeID(editor, block) != TOVA_EDITOR_TYPEID_BLOCK)
        return tova_false;
    // A block without a positive width and height counts as not laid out, and its position is not
    // reported.
    if (TPageEditor_Read(editor, block, &TEditorBlock::fWidth) <= 0 ||
        TPageEditor_Read(editor, block, &TEditorBlock::fHeight) <= 0)
        return tova_false;
    int32_t x = 0, y = 0;
    (void)TPageEditor_ItemPosition(editor, block, &x, &y);
    *out_y = y;
    return tova_true;
}

tova_bool TBrowser_PostViewerDataRequest(TBrowser* browser, TBrowserPane* pane, TURLString url)
{
    if (!browser || !pane || !url)
        return tova_false;
    // The viewer the host is to give the data to is the pane's window.
    TBrowserWindow* window = TBrowserPane_Window(pane);
    // A pane in a window of another class still posts its request, with null as the viewer.
    void* viewer = window && window->fClass == &browser->fViewerWindowClass ? window : nullptr;
    return TBrowser_PostViewerLink(browser, viewer, pane, url) ? tova_true : tova_false;
}
