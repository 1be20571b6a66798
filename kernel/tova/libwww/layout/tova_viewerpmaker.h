// Viewer-content page maker: the HTML page maker for the page a viewer
// content's items make, one block per item with the item's colours and font
// size; the canvas below the last item takes that item's background.
#pragma once

#include "tova/libwww/layout/tova_htmlpmaker.h"

// Viewer item flags the page maker reads: 0x80 the item's layout holds the
// page's focus off; bits 8-10 its font-size level 1 to 7 (0: 4).
enum : uint32_t { TOVA_VIEWERITEM_NO_FOCUS = 0x80, TOVA_VIEWERITEM_FONT_LEVEL = 0x700 };

void ViewerContentPageMaker_Initialize(THTMLPageMakerClass* cls);
void ViewerContentPageMaker_Finalize(THTMLPageMakerClass* cls);

tova_bool ViewerContentPageMaker_Start(TPageMaker* base);
// The viewer item index of the item element that is or holds `item`; -1
// outside any, or for an item element without its index.
int32_t TPageMaker_ViewerItemIndex(THTMLPageMaker* self, tova_pix item);
// Walk 1 (scan) to 3 (layout) entering or leaving an item element.
void ViewerContentPageMaker_TrackItem(THTMLPageMaker* self, tova_pix item, tova_bool enter, int32_t phase);
// Item elements are blocks in the item's colours and font size; the root
// gets no style; every other element is styled as on an HTML page.
tova_bool ViewerContentPageMaker_ElementStyle(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer);
// The item's own colours and font size.
tova_bool ViewerContentPageMaker_ItemStyle(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer);
// The item's link colours (alink also for focus) as rules of the page's a elements.
tova_bool ViewerContentPageMaker_LinkColors(THTMLPageMaker* self, tova_pix item);
// An img's picture from the viewer's own item of its URL: one the page holds
// already, else one made of the item's data, else one without content; 0,
// or -6 without memory.
int32_t ViewerContentPageMaker_RequestImage(THTMLPageMaker* self, tova_pix img);
// A new image inclusion of the item's data: TOVA_E_NOTFOUND for a URL of no
// item, TOVA_E_INVAL for an item whose data is not there or that has no URL
// of its own outside a system item, -6 without memory.
int32_t ViewerContentPageMaker_ItemInclusion(THTMLPageMaker* self, TURLString url, tova_pix* out_inclusion);
// A viewer's page loads nothing into its pane: every load is declined.
int32_t ViewerContentPageMaker_Navigate(TPageMaker* self, void* pane, struct TContentRequest* request,
                                        const TRequestOrigin* origin, tova_bool* out_approved);
// An a or form laid out as on an HTML page whose choosing goes to the host
// instead: a chosen link, or a form sent by a submit button, is a deferred
// set-location (value 0 a link, 1 a form with its data) naming the pane, the
// URL, the target and whether it lies in a system item; the page never
// follows or sends it. 0, or -6 without memory.
int32_t ViewerContentPageMaker_AppendLinkOrForm(THTMLPageMaker* self, tova_pix element);
// The link half of it: the anchor's SRC listener of the target gives way to
// the viewer's own, which keeps the anchor's URL and target for the host
// (`kind`: the tag of the item the link lies in). 0, also for a target
// without anchor, or -6 without memory.
int32_t ViewerContentPageMaker_TakeLink(TPageDepot* depot, tova_pix target, tova_pix element, int32_t kind);
// The URL a viewer's link listener keeps (its reference, not a new one);
// nil for any other listener.
TFixedString ViewerContentPageMaker_LinkURL(TPageDepot* depot, tova_pix listener);
// An item element's block under the nearest box above it.
int32_t ViewerContentPageMaker_AppendItem(THTMLPageMaker* self, tova_pix item);
// The built-in look, where a table inside an item starts with the item's text colour.
tova_bool ViewerContentPageMaker_ElementDefaultStyle(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer);
// The canvas takes the background of the body's last item; -6 without memory.
int32_t ViewerContentPageMaker_CloseBody(THTMLPageMaker* self, tova_pix body);

int32_t ViewerContentPageMaker_ScanElementStart(THTMLPageMaker* self, tova_pix item);
int32_t ViewerContentPageMaker_ScanElementEnd(THTMLPageMaker* self, tova_pix item);
int32_t ViewerContentPageMaker_StyleElementStart(THTMLPageMaker* self, tova_pix item);
int32_t ViewerContentPageMaker_StyleElementEnd(THTMLPageMaker* self, tova_pix item);
int32_t ViewerContentPageMaker_LayoutElementStart(THTMLPageMaker* self, tova_pix item);
int32_t ViewerContentPageMaker_LayoutElementEnd(THTMLPageMaker* self, tova_pix item);
