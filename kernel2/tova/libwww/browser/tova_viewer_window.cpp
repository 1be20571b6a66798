// Viewer windows (see tova_viewer_window.h).
#include "tova/libwww/browser/tova_viewer_window.h"

#include <cstring>

#include "tova/libinet/url/tova_url_string.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_viewer_window_standin.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_pmaker_viewer.h"
#include "tova/libwww/netdoc/tova_parser_viewercontent.h"

namespace tova2 {

namespace {

TBrowserViewerWindow* ViewerOf(TBrowserWindow* window) { return reinterpret_cast<TBrowserViewerWindow*>(window); }

TBrowserPane* RootOf(TBrowserWindow* window) { return window ? window->fRootPane : nullptr; }

template <typename Record>
Record Read(TTree* tree, tova_pix item)
{
    Record record{};
    std::memcpy(&record, TTree_LockItem(tree, item), sizeof record);
    TTree_UnlockItem(tree, item);
    return record;
}

// The page y of the section's block box; 0 when the element has no box of size.
tova_bool TViewerWindow_ElementPageY(TBrowserPane* pane, const TOutlineElement& element, int32_t* out_y)
{
    TPageEditor* editor = &pane->fPageLayout.fEditor;
    if (!element.fEditorElement)
        return tova_false;
    const auto item = Read<TEditorElementItem>(&editor->fTree, element.fEditorElement);
    const tova_pix box = item.fBox;
    if (!box)
        return tova_false;
    const auto block = Read<TEditorBlockItem>(&editor->fTree, box);
    TOVA_ASSERT_MSG(TEditorItem_TypeRecord(block.fHeader.fType)->fID == TOVA_EDITOR_TYPEID_BLOCK,
                    "item->uObject.fType->fID == TOVA_EDITOR_TYPEID_BLOCK");
    if (TEditorItem_TypeRecord(block.fHeader.fType)->fID != TOVA_EDITOR_TYPEID_BLOCK || block.fWidth < 1 ||
        block.fHeight < 1)
        return tova_false;
    int32_t x = 0, y = 0;
    (void)TPageEditor_ItemPagePosition(editor, box, &x, &y);
    *out_y = y;
    return tova_true;
}

}  // namespace

tova_bool TViewerWindowClass_Initialize(TBrowserWindowClass* cls, TBrowserPaneClass* pane_class, int32_t visit_value)
{
    const tova_bool made = TBrowserWindowClass_Initialize(cls, pane_class, visit_value);
    cls->fRecordSize = int32_t(sizeof(TBrowserViewerWindow));
    cls->fInit = TViewerWindow_InitHook;
    cls->fTidy = TViewerWindow_TidyHook;
    return made;
}

tova_bool TViewerWindow_InitHook(TBrowserWindow* window)
{
    TBrowserViewerWindow* viewer = ViewerOf(window);
    viewer->fViewerPosition = -1;
    viewer->fViewerDisplayFlags = 0;
    window->fWindowFlag |= TOVA_BRWIN_FLAG_VIEWER;
    return tova_true;
}

void TViewerWindow_TidyHook(TBrowserWindow*) {}

TBrowserWindow* TBrowser_NewViewerWindow(TBrowser* browser, void* host_window, TDisplayHandle window_handle,
                                         TDisplayHandle pane_handle)
{
    if (!browser || !host_window || !window_handle || !pane_handle || !browser->fWindowClassesReady)
        return nullptr;
    TBrowserWindow* window =
        TBrowserWindow_New(&browser->fViewerClass, browser, host_window, window_handle, pane_handle, nullptr, 0);
    if (window) {
        window->fNext = browser->fViewerWindows.fFirst;
        browser->fViewerWindows.fFirst = window;
    }
    return window;
}

tova_bool TBrowser_ShowViewerWindow(TBrowser* browser, TBrowserWindow* window, TViewerContent* viewer)
{
    TBrowserPane* root = RootOf(window);
    if (!root || !viewer || !TBrowser_WindowReadUserContent(browser, window, reinterpret_cast<TUserContent*>(viewer)))
        return tova_false;
    TContent* pending = root->fNextContent;
    if (!pending)
        return tova_false;
    const uint32_t origin = (ViewerOf(window)->fViewerDisplayFlags & TOVA_VIEWERWINDOW_BROWSER_ORIGIN)
                                ? TBrowser_ContentOrigin(browser)
                                : TOVA_VIEWERWINDOW_ORIGIN;
    // The content's by-word is its request's flags as well.
    pending->fBy = (pending->fBy & ~TOVA_VIEWERWINDOW_ORIGIN_MASK) | (origin & TOVA_VIEWERWINDOW_ORIGIN_MASK);
    return tova_true;
}

tova_bool TViewerWindow_IsFragmentJump(TBrowserWindow* window, TURLString url)
{
    TBrowserPane* root = RootOf(window);
    TContent* shown = root ? root->fContent : nullptr;
    if (!shown || !url)
        return tova_false;
    // Without memory for the document's part the URL cannot be split.
    TURLString document = tova_handle_nil;
    if (TURLString_WithoutFragment(url, &document) != TOVA_E_OK)
        return tova_false;
    // Equal URLs are one interned handle.
    const tova_bool same = document == TContent_URL(shown);
    TFixedString_Delete(document);
    return same;
}

tova_bool TViewerWindow_DoI18NFragmentJump(TBrowserWindow* window, TURLString url)
{
    if (!TViewerWindow_IsFragmentJump(window, url))
        return tova_false;
    TBrowserPane* root = RootOf(window);
    const TURLStringText text(url);
    const char* hash = static_cast<const char*>(std::memchr(text.Text(), '#', size_t(text.Length())));
    const int32_t length = hash ? int32_t(text.Text() + text.Length() - hash) : 0;
    if (length < 2)
        return tova_false;
    if (!TContent_StoreFragmentSS(root->fContent, hash, length, -1))
        return tova_false;
    (void)TPageLayout_PositionAtFragment(&root->fPageLayout, 1);
    (void)TBrowser_PostPaneDocState(window->fBrowser, root, 1);
    return tova_true;
}

tova_pix TViewerWindow_FindItemElement(TBrowserWindow* window, int32_t index)
{
    TBrowserPane* root = RootOf(window);
    TPageOutline* outline = root ? TBrowserPane_DocumentOutline(root) : nullptr;
    if (!outline || !outline->fTree.fRootPix)
        return tova_pix_nil;
    TTree* tree = &outline->fTree;
    const tova_pix top = TTree_FirstChild(tree, tree->fRootPix);
    const tova_pix head = top ? TTree_FirstChild(tree, top) : tova_pix_nil;
    const tova_pix body = head ? TTree_Next(tree, head) : tova_pix_nil;
    for (tova_pix item = body ? TTree_FirstChild(tree, body) : tova_pix_nil; item; item = TTree_Next(tree, item)) {
        const int32_t id = TViewerPageMaker_ElementId(outline, item);
        if ((id == TOVA_TOKEN_HTEL_ViewerSystem || id == TOVA_TOKEN_HTEL_ViewerUser) &&
            TViewerPageMaker_SectionIndex(outline, item) == index)
            return item;
    }
    return tova_pix_nil;
}

tova_bool TViewerWindow_GetViewerContentY(TBrowserWindow* window, int32_t index, int32_t* out_y)
{
    *out_y = 0;
    TBrowserPane* root = RootOf(window);
    if (!root || !(root->fPaneFlag & TOVA_PANE_PAGEMAKER_DONE))
        return tova_false;
    const tova_pix item = TViewerWindow_FindItemElement(window, index);
    if (!item)
        return tova_false;
    TPageOutline* outline = TBrowserPane_DocumentOutline(root);
    const auto element = Read<TOutlineElement>(&outline->fTree, item);
    return TViewerWindow_ElementPageY(root, element, out_y);
}

}  // namespace tova2
