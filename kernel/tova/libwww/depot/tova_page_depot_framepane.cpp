// Page depot: the panes that frames show their documents in.
#include "tova/libwww/depot/tova_page_depot_framepane.h"

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/browser/tova_browser_paneclass.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

constexpr uint32_t kPaneHasFrameChild = 0x20;  // the parent's flag once a child is taken again
constexpr uint32_t kPaneNoScrolling = 0x20000000;

// A pixel size of the element's style. Percentages and keywords (auto,
// inherit) give -1, the frame record's "not set": a 0 would be taken for a
// frame of no size.
int32_t PixelSize(const TStyleReader* reader, bool width, const TBrowserPane* pane)
{
    const TStyleTuple* tuple = TStyleReader_FindTuple(reader, width ? TOVA_STYLE_NAME_WIDTH : TOVA_STYLE_NAME_HEIGHT);
    if (tuple && tuple->fEnum != TOVA_STYLE_ENUM_ANON)
        return -1;
    int32_t unit = 0;
    const int32_t value = width ? TStyleReader_WidthValue(reader, &unit) : TStyleReader_HeightValue(reader, &unit);
    if (value < 0 || (unit & 4))
        return -1;
    return (pane->fPage.fMagFlags & 1) ? int32_t(int64_t(value) * pane->fPage.fMagFactor[0] / 256) : value;
}

}  // namespace

int32_t TPageDepot_IFrameSide(const TStyleReader* reader, bool width, const TBrowserPane* pane, int32_t view)
{
    const TStyleTuple* tuple = TStyleReader_FindTuple(reader, width ? TOVA_STYLE_NAME_WIDTH : TOVA_STYLE_NAME_HEIGHT);
    if (!tuple || tuple->fEnum != TOVA_STYLE_ENUM_ANON)
        return 0;
    int32_t unit = 0;
    const int32_t value = width ? TStyleReader_WidthValue(reader, &unit) : TStyleReader_HeightValue(reader, &unit);
    if (value < 0 || unit == TOVA_STYLE_UNIT_NONE)
        return 0;
    // Whole percentages, as the older layout takes them (the style keeps thousandths).
    if (unit == TOVA_STYLE_UNIT_PERCENT)
        return int32_t(int64_t(view) * (value / 1000) / 100);
    return (pane->fPage.fMagFlags & 1) ? int32_t(int64_t(value) * pane->fPage.fMagFactor[0] / 256) : value;
}

namespace {

// Whether a page of the frame's runs a script now: the frame's own script
// may be the one that took it out of the page.
bool RunsAScript(TBrowserPane* frame)
{
    bool runs = false;
    TBrowserPane_EachDown(frame, [&runs](TBrowserPane* at) {
        for (const TPageThread* t = at->fScriptContext ? at->fScriptContext->fQueue : nullptr; t && !runs; t = t->fNext)
            runs = t->fInterp != nullptr;
    });
    return runs;
}

// The panes of the page's inline frames that scripts took out of it go, so
// that a frame in the page gets one within the browser's pane limit: a page
// swapping its frames would otherwise fill the limit with panes no one
// sees until the collector frees their elements. A frame put back later
// has no pane made, and its page is asked for again. A frame running a
// script keeps its pane: the script would go on in a pane freed under it.
void GiveUpHeldFramePanes(TPageDepot* depot)
{
    TPageDepot_EachFrame(depot, [depot](tova_pix at, TPageFrame record) {
        if ((record.fFrameFlag & TOVA_PAGEFRAME_FLAG_HELD) && record.fFramePane && !RunsAScript(record.fFramePane)) {
            TBrowserPane_Remove(record.fFramePane);
            record.fFramePane = nullptr;
            record.fFrameFlag &= ~uint32_t(TOVA_PAGEFRAME_FLAG_HELD | TOVA_PAGEFRAME_FLAG_PANE_MADE |
                                           TOVA_PAGEFRAME_FLAG_SHOWN | TOVA_PAGEFRAME_FLAG_LOADED);
            TPageDepot_WriteFrame(depot, at, record);
        }
        return false;
    });
}

}  // namespace

int32_t TPageDepot_MakeFramePane(TPageDepot* depot, tova_pix frame, int32_t width, int32_t height,
                                 TBrowserPane** out_pane)
{
    *out_pane = nullptr;
    TBrowserPane* pane = depot->fPane;
    if (pane == nullptr)
        return 0;
    TBrowserPane* child = nullptr;
    for (TBrowserPane* at = pane->fFirstChild; at; at = at->fNextSibling)
        if (at->fPageFramePix == frame) {
            child = at;
            break;
        }
    // A pane the page's renovation left waiting shows this frame again.
    TBrowserPane* reused = child ? nullptr : TBrowserPane_FindReusableFrame(pane, frame);
    if (reused)
        child = reused;
    if (child) {
        child->fPage.fFlags &= ~uint32_t(TOVA_PANE_WAITING_REUSE);
        pane->fPage.fFlags |= kPaneHasFrameChild;
    }
    const bool inlineFrame = (TPageDepot_ReadFrame(depot, frame).fFrameFlag & TOVA_PAGEFRAME_FLAG_IFRAME) != 0;
    if (child == nullptr) {
        if (!TBrowserPane_CanMake(pane, 1))
            GiveUpHeldFramePanes(depot);
        if ((inlineFrame ? TBrowserPane_NewInlineFramePane(pane, &child)
                         : TBrowserPane_NewFrame(pane, tova_true, &child)) != 0)
            return 0;
    }
    TPageFrame record = TPageDepot_ReadFrame(depot, frame);
    record.fFrameFlag |= TOVA_PAGEFRAME_FLAG_PANE_MADE;
    record.fFrameWidth = width;
    record.fFrameHeight = height;
    record.fFramePane = child;
    TPageDepot_WriteFrame(depot, frame, record);
    child->fPageFramePix = frame;
    child->fFrameElementPix = record.fFrameElement;
    *out_pane = child;
    // The pane class renovates a frame taken up again with the page that holds it.
    const TBrowserPaneClass* paneClass = TBrowser_PaneClass(TBrowserPane_Browser(pane));
    if (reused && paneClass && paneClass->fRenovateFrame) {
        const uint32_t by = reused->fPageContent ? TContent_By(reused->fPageContent) : 0;
        (void)paneClass->fRenovateFrame(pane, reused, by, 0, 0, record.fFrameWords[0], record.fFrameWords[1],
                                        record.fFrameWord);
    }
    return 1;
}

tova_bool TPageDepot_SetUpFramePane(TPageDepot* depot, tova_pix frame, TElementStyleRef style, tova_bool markup)
{
    const TPageFrame record = TPageDepot_ReadFrame(depot, frame);
    if (record.fFrameFlag & TOVA_PAGEFRAME_FLAG_PANE_MADE)
        return tova_true;
    if (depot->fPane == nullptr)
        return tova_false;
    TStyleReader reader;
    TStyleReader_Open(&reader, &style, &depot->fElementStyle);
    int32_t width = 0, height = 0;
    if (markup && depot->fClass && depot->fClass->fFramesOlder) {
        const TPageLayout* layout = depot->fPane->fPage.fPageLayout;
        const int32_t view_width = layout ? layout->fViewWidth : 0;
        const int32_t view_height = layout ? layout->fViewHeight : 0;
        width = TPageDepot_IFrameSide(&reader, true, depot->fPane, view_width);
        height = TPageDepot_IFrameSide(&reader, false, depot->fPane, view_height);
    } else {
        width = PixelSize(&reader, true, depot->fPane);
        height = PixelSize(&reader, false, depot->fPane);
    }
    TStyleReader_Close(&reader);
    TBrowserPane* child = nullptr;
    if (!TPageDepot_MakeFramePane(depot, frame, width, height, &child))
        return tova_false;
    child->fHasFrameSpacing = tova_true;
    child->fFrameMargins[0] = record.fFrameWords[0];
    child->fFrameMargins[1] = record.fFrameWords[1];
    child->fFrameScrolling = record.fFrameWord;
    if (record.fFrameFlag & TOVA_PAGEFRAME_FLAG_FLATTENED)
        child->fPage.fFlags |= kPaneNoScrolling;
    TBrowserPane_ApplyFrameSpacing(child);
    return tova_true;
}

void TBrowserPane_ApplyFrameSpacing(TBrowserPane* pane)
{
    if (pane->fHasFrameSpacing)
        TBrowserPane_SetFrameSpacing(pane, pane->fFrameMargins[0], pane->fFrameMargins[1], pane->fFrameScrolling);
}
