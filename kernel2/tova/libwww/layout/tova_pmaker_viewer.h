// The viewer-content page maker: the HTML page maker over the document the
// viewer-content parser builds of a viewer content ("ViewerRoot" holding
// "ViewerSystem" and "ViewerUser" sections, each showing the item its
// "VwrContentIdx" names). The sections are styled from their items'
// settings, and nothing the page asks for is loaded by the page itself.
#pragma once

#include "tova/libwww/layout/tova_pmaker_html.h"

namespace tova2 {

// The section words, one per pass: -1 outside a section, else the section's
// element id (109 "ViewerSystem", 110 "ViewerUser").
enum : int32_t { TOVA_VIEWERPM_LOAD = 0, TOVA_VIEWERPM_PREPARE = 1, TOVA_VIEWERPM_LAYOUT = 2, TOVA_VIEWERPM_PASSES = 3 };
struct TViewerPageMaker {
    THTMLPageMaker fBase;
    int32_t fSection[TOVA_VIEWERPM_PASSES];
};

// Item flags this page maker reads.
enum : uint32_t {
    TOVA_VIEWERPM_ITEM_NO_URL = 0x2,
    TOVA_VIEWERPM_ITEM_INCLUSION_TYPE2 = 0x4,
    TOVA_VIEWERPM_ITEM_SKIPPED = 0x8,
    TOVA_VIEWERPM_ITEM_STREAM_MARK = 0x10,
    TOVA_VIEWERPM_ITEM_FOCUS_EMBEDS = 0x80,
};
// The depot flag a section with TOVA_VIEWERPM_ITEM_FOCUS_EMBEDS raises while it is laid out.
inline constexpr uint32_t TOVA_DEPOT_VIEWER_FOCUS_EMBEDS = 0x2000;
// The canvas colour when the document gives none.
inline constexpr uint32_t TOVA_VIEWERPM_CANVAS_DEFAULT = 0xFFFFFF;

// The HTML class with the default layout values and the viewer's words.
void TViewerPageMaker_InitClass(THTMLPageMakerClass* cls);
// The class the browser keeps beside its HTML class for viewer documents.
THTMLPageMakerClass* TBrowser_ViewerPageMakerClass();

// The class's procedures, by their words.
tova_bool TViewerPageMaker_InitInstance(THTMLPageMaker* maker, const THTMLPageMakerClass* cls, TNetDoc* netdoc,
                                        TBrowserPane* pane);
int32_t TViewerPageMaker_ElementStyle(THTMLPageMaker* maker, const THTMLElementData* data,
                                      const THTMLElementMake* make, TElementStyleEdit* edit);
int32_t TViewerPageMaker_RequestFilter(THTMLPageMaker* maker, const TContentRequest* request);
int32_t TViewerPageMaker_LoadEnter(THTMLPageMaker* maker, tova_pix item, void* locked);
int32_t TViewerPageMaker_LoadLeave(THTMLPageMaker* maker, tova_pix item, void* locked);
int32_t TViewerPageMaker_PrepareEnter(THTMLPageMaker* maker, tova_pix item, void* locked);
int32_t TViewerPageMaker_PrepareLeave(THTMLPageMaker* maker, tova_pix item, void* locked);
int32_t TViewerPageMaker_LayoutEnter(THTMLPageMaker* maker, tova_pix item, void* locked);
int32_t TViewerPageMaker_LayoutLeave(THTMLPageMaker* maker, tova_pix item, void* locked);

// The element's viewer id (108 "ViewerRoot", 109 "ViewerSystem", 110
// "ViewerUser"), -1 for any other item.
int32_t TViewerPageMaker_ElementId(TPageOutline* outline, tova_pix item);
// A section's own "VwrContentIdx" as a number; -1 without one.
int32_t TViewerPageMaker_SectionIndex(TPageOutline* outline, tova_pix element);
// The viewer-content item the element shows: its own "VwrContentIdx" for a
// section, else that of the nearest enclosing section; -1 none.
int32_t TViewerPageMaker_ItemIndex(THTMLPageMaker* maker, tova_pix element);
// The background colour of the box holding BODY's box; white when unset.
uint32_t TViewerPageMaker_CanvasColor(THTMLPageMaker* maker);

}  // namespace tova2
