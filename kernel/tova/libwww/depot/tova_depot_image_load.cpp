// Page depot: pictures against the page they sit in: their boxes against the view, refreshes,
// requests by text, late sizes and deferred loads.
#include "tova/libwww/depot/tova_depot_image.h"

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libwww/depot/tova_depot_image_record.h"
#include "tova/libwww/depot/tova_depot_image_view.h"
#include "tova/libwww/depot/tova_depot_listener.h"

// The record's readers are shared with the other image files of the depot.
using namespace depot_image;

// ---- Images and the view ----------------------------------------------------------------------

namespace {

// The pane's whole view where the pictures' places are given: at the view's
// own origin, not the page's scroll position.
TRect WholeView(TBrowserPane* pane)
{
    TRect view{};
    TBrowserPane_PageView(pane, &view);
    view.fX = view.fY = 0;
    return view;
}

}  // namespace

tova_bool TPageDepot_ImageEntryRect(TPageDepot* depot, tova_pix page_image, TRect* out_rect)
{
    *out_rect = TRect{0, 0, 0, 0};
    const TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, page_image);
    const TPageEventTree* tree = depot->fEventTree;
    if (!tree || !tree->fImageRect || !image.fElement) return tova_false;
    if (!tree->fImageRect(tree->fUser, image.fElement, image.fKind, out_rect)) {
        *out_rect = TRect{0, 0, 0, 0};
        return tova_false;
    }
    return tova_true;
}

tova_bool TPageDepot_PageImageOutside(TPageDepot* depot, tova_pix page_image, const TRect* rect)
{
    if (!rect) return tova_true;
    TRect place, meet;
    if (!TPageDepot_ImageEntryRect(depot, page_image, &place)) return tova_true;
    return TRect_IntersectRect(&place, rect, &meet) ? tova_false : tova_true;
}

tova_bool TPageDepot_ImageMeetsRect(TPageDepot* depot, tova_pix inclusion, const TRect* rect)
{
    TRect view;
    if (!rect) {
        view = WholeView(depot->fPane);
        rect = &view;
    }
    for (tova_pix p = TTree_FirstChild(&depot->fTree, inclusion); p; p = TTree_Next(&depot->fTree, p))
        if (!TPageDepot_PageImageOutside(depot, p, rect)) return tova_true;
    return tova_false;
}

tova_bool TPageDepot_DropImageOutOfRect(TPageDepot* depot, tova_pix inclusion, const TRect* rect,
                                        tova_bool animations_only)
{
    const TPageInclusionImage r = Read(depot, inclusion);
    if (!r.fImage.fImage || (r.fImage.fFlag & (TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_NOSOURCE | TOVA_IMAGEINC_DECODEERROR)))
        return tova_false;
    if (animations_only && TWWWImage_Frames(r.fImage.fImage) <= 1) return tova_false;
    bool inside = false, any = false;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, inclusion); p; p = TTree_Next(&depot->fTree, p)) {
        any = true;
        if (!TPageDepot_PageImageOutside(depot, p, rect)) {
            inside = true;
            continue;
        }
        TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, p);
        if (!image.fCopy) continue;
        TWWWImage_Delete(image.fCopy);
        image.fCopy = tova_handle_nil;
        TTree_WriteItem(&depot->fTree, p, image);
    }
    if (inside) {
        SetFlags(depot, inclusion, 0, TOVA_IMAGEINC_WAITDISPLAY);  // decoding may go on
        return tova_false;
    }
    return TPageDepot_ResetImageDecode(depot, inclusion, any ? tova_false : tova_true);
}

tova_bool TPageDepot_DropImagesOutOfRect(TPageDepot* depot, const TRect* rect, tova_bool animations_only)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED) || !depot->fInclusionRoot) return tova_false;
    bool deleted = false;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); p; p = TTree_Next(&depot->fTree, p))
        if (IsImage(Read(depot, p)) && TPageDepot_DropImageOutOfRect(depot, p, rect, animations_only)) deleted = true;
    return deleted ? tova_true : tova_false;
}

tova_bool TPageDepot_ReleaseImages(TPageDepot* depot, const TRect* rect, tova_bool animations_only)
{
    if (!depot || !(depot->fFlag & TOVA_DEPOT_STARTED)) return tova_false;
    TRect keep{};
    if (rect && rect->fWidth > 0 && rect->fHeight > 0)
        keep = *rect;
    else if (depot->fPane)
        keep = WholeView(depot->fPane);
    return TPageDepot_DropImagesOutOfRect(depot, &keep, animations_only);
}

TPageDepotImageUse::TPageDepotImageUse(TPageDepot* depot)
    : fBrowser(depot ? TBrowserPane_Browser(depot->fPane) : nullptr),
      fPrevious(fBrowser ? TBrowser_SetImageUseGuard(fBrowser, 1) : 0)
{
}

TPageDepotImageUse::~TPageDepotImageUse()
{
    if (fBrowser) (void)TBrowser_SetImageUseGuard(fBrowser, fPrevious);
}

// ---- Refresh ----------------------------------------------------------------------------------

void TPageDepot_RefreshImageEntries(TPageDepot* depot, tova_pix inclusion, tova_pix page_image, uint32_t mode)
{
    const TPageEventTree* tree = depot->fEventTree;
    const TPageInclusionImage r = Read(depot, inclusion);
    const bool stock_not_loaded = inclusion == depot->fStockImages[TOVA_DEPOT_STOCK_NOTLOADED];
    const bool no_frame = (r.fImage.fFlag & (TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_DECODEERROR | TOVA_IMAGEINC_NOSOURCE)) ||
                          stock_not_loaded;
    const TWWWImage image = r.fImage.fImage;
    if (!no_frame && !image) return;
    // The current frame: its height, decoded rows and changed band.
    int32_t frame_h = 0, band_top = 0, band_rows = 0;
    bool complete = false, shown = false;
    if (!no_frame && TWWWImage_Frames(image) > 0) {
        const TWWWImageRecord* rec = TWWWImage_Lock(image);
        shown = rec->fCurrentFrame >= 0;
        const int32_t frame = shown ? rec->fCurrentFrame : 0;
        TWWWImage_Unlock(image);
        const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, frame);
        if (map && (map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) != TOVA_WWWPIXMAP_FLAG_NODATA) {
            frame_h = map->fHeight;
            band_top = map->fUpdateTop;
            band_rows = map->fUpdateRows;
            complete = map->fValidRows >= map->fHeight;
        }
        TWWWImage_UnlockPixelMap(image, frame);
    }
    auto invalidate = [&](const TRect& rect) {
        if (rect.fWidth > 0 && rect.fHeight > 0 && tree && tree->fInvalidate) tree->fInvalidate(tree->fUser, &rect);
    };
    // Without a layout that places page images, a change is shown by drawing
    // the pane's view again, once the image has something new to show.
    if ((!tree || !tree->fImageRect) && ((mode & TOVA_IMAGEREFRESH_WHOLE) || complete || no_frame || band_rows > 0)) {
        depot->fRedrawWanted = 1;
        return;
    }
    for (tova_pix p = page_image ? page_image : TTree_FirstChild(&depot->fTree, inclusion); p;
         p = page_image ? tova_pix_nil : TTree_Next(&depot->fTree, p)) {
        const TPageImage entry = TTree_ReadItem<TPageImage>(&depot->fTree, p);
        TRect box;
        const bool placed = TPageDepot_ImageEntryRect(depot, p, &box) != 0;
        // An image the layout cannot place yet is drawn with the whole view
        // once the page is done, as it would be without a layout to ask. A
        // later frame of an animation has nothing to show where no box
        // stands: an img not shown, or one whose source changed away, would
        // redraw the whole view at every frame of the others.
        if (!placed && !shown && ((mode & TOVA_IMAGEREFRESH_WHOLE) || complete || no_frame || band_rows > 0))
            depot->fRedrawWanted = 1;
        if (entry.fKind != TOVA_PAGEIMAGE_INLINE) {
            if (entry.fKind == TOVA_PAGEIMAGE_BACKGROUND && (r.fImage.fFlag & TOVA_IMAGEINC_FAILED)) continue;
            // A background or marker picture may reach past the element's own
            // boxes (table and cell backgrounds, markers in the margin): the
            // whole view is drawn again once the page is done.
            if ((mode & TOVA_IMAGEREFRESH_WHOLE) || complete || no_frame) {
                if (placed) invalidate(box);
                depot->fRedrawWanted = 1;
            }
        } else if (placed && (no_frame || shown || band_rows > 0 || !(mode & TOVA_IMAGEREFRESH_DROPCOPIES))) {
            if (no_frame || (mode & TOVA_IMAGEREFRESH_WHOLE) || frame_h <= 0 || band_rows >= frame_h) {
                invalidate(box);
            } else if (band_rows > 0) {
                // Only the changed rows, mapped onto the box (rounded outwards);
                // a band past the last row goes on at the top.
                auto rows = [&](int32_t top, int32_t count) {
                    const int32_t y0 = int32_t(int64_t(top) * box.fHeight / frame_h);
                    const int32_t y1 = int32_t((int64_t(top + count) * box.fHeight + frame_h - 1) / frame_h);
                    invalidate(TRect{box.fX, box.fY + y0, box.fWidth, y1 - y0});
                };
                if (band_top + band_rows > frame_h) {
                    rows(band_top, frame_h - band_top);
                    rows(0, band_top + band_rows - frame_h);
                } else {
                    rows(band_top, band_rows);
                }
            }
        }
        if (mode & TOVA_IMAGEREFRESH_DROPCOPIES) {
            TPageImage now = TTree_ReadItem<TPageImage>(&depot->fTree, p);
            if (now.fCopy) {
                TWWWImage_Delete(now.fCopy);
                now.fCopy = tova_handle_nil;
                TTree_WriteItem(&depot->fTree, p, now);
            }
        }
    }
}

// ---- Requests by text ---------------------------------------------------------------------------

tova_pix TPageDepot_RequestImageText(TPageDepot* depot, TURLString base, const char* text, int32_t length,
                                     uint32_t flags)
{
    tova_pix pix = tova_pix_nil;
    if (length < 0 || !text) {
        (void)TPageDepot_RequestImage(depot, TURLString{}, 0, flags, &pix);
        return pix;
    }
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    while (length > 0 && blank(*text)) ++text, --length;
    while (length > 0 && blank(text[length - 1])) --length;
    TURLString url{};
    int32_t url_charset = TPageDepot_RequestCharset(depot);
    if (length == 0) {
        url = FixedString_NewSS("", 0);
    } else {
        // Only a URL made elsewhere arrives ready to resolve; an attribute's
        // text is read as the page means it.
        const int32_t made =
            (flags & TOVA_DEPOT_REQIMG_RESOLVED)
                ? WWWUtil_MakeURL(&url, text, length, TPageDepot_DocumentCharset(depot, 1),
                                  TPageDepot_DocumentCharset(depot, 0),
                                  base, TBrowser_URLSettings(TBrowserPane_Browser(depot->fPane)), &url_charset)
                : TPageDepot_MakeAttributeURL(depot, base, text, length, &url, &url_charset);
        if (made != TOVA_E_OK)
            url = TURLString{};
        if (!url) return tova_pix_nil;  // not a URL of this page
    }
    if (!url) return tova_pix_nil;
    const int32_t requested = TPageDepot_RequestImage(depot, url, url_charset, flags, &pix);
    TFixedString_AddRefCount(url, -1);
    return requested == TOVA_E_OK ? pix : tova_pix_nil;
}

int32_t TPageDepot_RebindPageImage(TPageDepot* depot, uintptr_t element, uintptr_t key, const char* text,
                                   int32_t length, tova_pix* io_page_image)
{
    const tova_pix inclusion = TPageDepot_RequestImageText(depot, TURLString{TBrowserPane_DocURL(depot->fPane)}, text,
                                                           length, TOVA_DEPOT_REQIMG_SHARE);
    if (!inclusion) return TOVA_E_INVAL;
    const tova_pix moved = TPageDepot_MovePageImage(depot, *io_page_image, inclusion, element, key);
    if (!moved) return TOVA_E_NOMEM;
    *io_page_image = moved;
    return TOVA_E_OK;
}

// ---- Late sizes and deferred loading ------------------------------------------------------------

tova_bool TPageDepot_RelayoutImageEntry(TPageDepot* depot, tova_pix page_image, int32_t mode)
{
    TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, page_image);
    if (image.fKind == TOVA_PAGEIMAGE_BACKGROUND) return tova_false;
    if (image.fPageImageFlag & TOVA_PAGEIMAGE_RELAYOUT) {
        image.fPageImageFlag &= ~TOVA_PAGEIMAGE_RELAYOUT;
        TTree_WriteItem(&depot->fTree, page_image, image);
    }
    const TPageEventTree* tree = depot->fEventTree;
    // The list markers that show a list-style image share it: the layout finds them by the page image.
    const uintptr_t element = image.fKind == TOVA_PAGEIMAGE_LISTSTYLE ? uintptr_t(page_image) : image.fElement;
    if (!element || !tree || !tree->fRelayoutImage) return tova_false;
    return tree->fRelayoutImage(tree->fUser, element, image.fKind, mode) ? tova_true : tova_false;
}

tova_bool TPageDepot_RelayoutImageEntries(TPageDepot* depot, tova_pix inclusion)
{
    bool marked = false;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, inclusion); p; p = TTree_Next(&depot->fTree, p)) {
        const int32_t kind = TTree_ReadItem<TPageImage>(&depot->fTree, p).fKind;
        if ((kind == TOVA_PAGEIMAGE_INLINE || kind == TOVA_PAGEIMAGE_LISTSTYLE) &&
            TPageDepot_RelayoutImageEntry(depot, p, TOVA_RELAYOUT_DROP_PAGE_SIZE))
            marked = true;
    }
    if (marked) ++depot->fDecodeCount;
    return marked ? tova_true : tova_false;
}

namespace {

uint32_t KindOffBit(int32_t kind)
{
    return kind == TOVA_PAGEIMAGE_BACKGROUND ? 0x2u : kind == TOVA_PAGEIMAGE_LISTSTYLE ? 0x4u : 0x1u;
}

uint32_t KindRequestFlag(int32_t kind)
{
    return kind == TOVA_PAGEIMAGE_BACKGROUND  ? TOVA_DEPOT_REQIMG_BACKGROUND
           : kind == TOVA_PAGEIMAGE_LISTSTYLE ? TOVA_DEPOT_REQIMG_LISTSTYLE
                                              : 0u;
}

bool NotRequested(const TPageInclusionImage& r)
{
    return IsImage(r) && r.fImage.fState == TOVA_IMAGEINC_NEEDOPEN && !r.fBase.fContent && r.fBase.fURL &&
           TFixedString_Length(r.fBase.fURL) > 0;
}

// A page image goes under the inclusion that loads its picture; its box is
// laid out again, or redrawn when that changed nothing.
void MovePageImageUnder(TPageDepot* depot, tova_pix page_image, tova_pix target)
{
    TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, page_image);
    // A fixed background stays counted as one by the page layout: the flag goes with it.
    image.fPageImageFlag &= TOVA_PAGEIMAGE_IMAGEINPUT | TOVA_PAGEIMAGE_FIXEDBG;
    if (image.fKind == TOVA_PAGEIMAGE_BACKGROUND) DecodeAtNaturalSize(depot, target);
    if (image.fCopy) TWWWImage_Delete(image.fCopy);
    image.fCopy = tova_handle_nil;
    TTree_WriteItem(&depot->fTree, page_image, image);
    ++depot->fPageImageDetaches;
    TTree_Unchain(&depot->fTree, page_image);
    TTree_ChainChildAfter(&depot->fTree, target, TTree_LastChild(&depot->fTree, target), page_image);
    if (!TPageDepot_RelayoutImageEntry(depot, page_image, 0) && !(TBrowserPane_Flags(depot->fPane) & TOVA_PANE_DOCUMENTS_STOPPED))
        TPageDepot_RefreshImageEntries(depot, target, page_image, TOVA_IMAGEREFRESH_WHOLE);
}

}  // namespace

tova_bool TPageDepot_RequestImageOnDisplay(TPageDepot* depot, tova_pix page_image)
{
    depot->fFlag |= TOVA_DEPOT_HAS_IMAGES;
    const TPageDepotImageSettings& s = depot->fImageSettings;
    const TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, page_image);
    if (s.fRequestMargin < 0 || (s.fImagesOff & KindOffBit(image.fKind))) return tova_false;
    return TPageDepot_RequestDeferredImage(depot, page_image, tova_false) ? tova_true : tova_false;
}

tova_pix TPageDepot_RequestDeferredImage(TPageDepot* depot, tova_pix page_image, tova_bool all)
{
    const tova_pix own = TTree_Parent(&depot->fTree, page_image);
    if (!own) return tova_pix_nil;
    const TPageInclusionImage r = Read(depot, own);
    if (!NotRequested(r)) return tova_pix_nil;
    const TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, page_image);
    tova_pix target = tova_pix_nil;
    if (IsPageURL(depot, r.fBase.fURL)) {
        // The page's own URL: what the pane shows is the picture, fetched once.
        if (!TPageDepot_TakePaneContentClone(depot, own)) return tova_pix_nil;
        target = own;
    }
    // An inclusion of the URL already loading takes it; else a new request.
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); p && !target; p = TTree_Next(&depot->fTree, p)) {
        const TPageInclusionImage o = Read(depot, p);
        if (p != own && IsImage(o) && o.fBase.fContent && o.fBase.fURL == r.fBase.fURL) target = p;
    }
    if (!target) {
        const uint32_t flags = TOVA_DEPOT_REQIMG_NO_SHARE | TOVA_DEPOT_REQIMG_FORCE | KindRequestFlag(image.fKind);
        if (TPageDepot_RequestImage(depot, r.fBase.fURL, TPageDepot_RequestCharset(depot), flags, &target) != TOVA_E_OK || !target)
            return tova_pix_nil;
    }
    // The inclusion that loads the picture is laid out and decodes, even when
    // it is the page image's own (a content of its own would else stay unread).
    if (TPageDepot_ImageLoadState(depot, target) == TOVA_IMAGEINC_NEEDOPEN)
        TPageDepot_SetImageLoadState(depot, target, TOVA_IMAGEINC_OPEN);
    SetFlags(depot, target, TOVA_IMAGEINC_LAIDOUT);
    if (target == own) return target;
    MovePageImageUnder(depot, page_image, target);
    // The other places of the same URL not yet requested follow it.
    const bool first_has_element = image.fElement != 0;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); p;) {
        const tova_pix next_inclusion = TTree_Next(&depot->fTree, p);
        const TPageInclusionImage o = Read(depot, p);
        if (p != target && NotRequested(o) && o.fBase.fURL == r.fBase.fURL) {
            for (tova_pix q = TTree_FirstChild(&depot->fTree, p); q;) {
                const tova_pix next = TTree_Next(&depot->fTree, q);
                const bool has_element = TTree_ReadItem<TPageImage>(&depot->fTree, q).fElement != 0;
                if (all || (first_has_element && has_element)) MovePageImageUnder(depot, q, target);
                q = next;
            }
            if (!TTree_FirstChild(&depot->fTree, p)) {
                (void)TPageDepot_TidyImageInclusion(depot, p, 0, 1);
                TPageDepot_TidyInclusionPix(depot, p);
                TTree_Remove(&depot->fTree, p);
            }
        }
        p = next_inclusion;
    }
    return target;
}

int32_t TPageDepot_LoadDeferredImage(TPageDepot* depot, tova_pix page_image, tova_bool all)
{
    const tova_pix target = TPageDepot_RequestDeferredImage(depot, page_image, all);
    if (!target) return 0;
    TBrowserPane_RefreshImagesInView(depot->fPane, target, tova_false);
    return 1;
}

namespace {

// Requests the first page image of the inclusion that lies in the rectangle;
// whether it was (the inclusion may be gone then). One that is not, because
// its kind is off or the request failed, counts as none: a walk that starts
// again after each request must not meet it again and again.
bool RequestFirstInRect(TPageDepot* depot, tova_pix inclusion, const TRect* rect)
{
    const TPageInclusionImage r = Read(depot, inclusion);
    if (!r.fImage.fImage || (r.fImage.fFlag & (TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_NOSOURCE | TOVA_IMAGEINC_DECODEERROR)))
        return false;
    if (!NotRequested(r)) return false;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, inclusion); p; p = TTree_Next(&depot->fTree, p)) {
        if (TPageDepot_PageImageOutside(depot, p, rect)) continue;
        return TPageDepot_RequestImageOnDisplay(depot, p) != tova_false;
    }
    return false;
}

}  // namespace

void TPageDepot_RequestImagesInRect(TPageDepot* depot, tova_pix inclusion, const TRect* rect)
{
    // A request takes the page images of the URL along with the first one; what
    // stays behind (images without an element) waits for its own request.
    (void)RequestFirstInRect(depot, inclusion, rect);
}

void TPageDepot_RequestAllImagesInRect(TPageDepot* depot, const TRect* rect)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED) || !depot->fInclusionRoot) return;
    // A request may remove inclusions of its URL: the walk starts again after
    // each one. Requested inclusions are passed over, so this ends.
    for (bool again = true; again;) {
        again = false;
        for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); p && !again; p = TTree_Next(&depot->fTree, p))
            if (IsImage(Read(depot, p)) && RequestFirstInRect(depot, p, rect)) again = true;
    }
}
