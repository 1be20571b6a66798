// PDF kit: the page view: layout windows, aperture, zoom, quarter turns, drawing, links, text and search.
#include "outside/pdfkit/pdfkit_pageview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Converting a NaN or an out-of-range double to an integer is undefined in C++, so NaN becomes 0
// and larger values, infinities included, stop at the limit on either side. What remains is cut
// towards zero: 2.7 gives 2 and -2.7 gives -2.
int64_t Kit_ToInt64(double value) {
    constexpr double kLimit = 4611686018427387904.0;  // 2^62: sums of two stay in range
    if (!(value == value)) {
        return 0;
    }
    return static_cast<int64_t>(value < -kLimit ? -kLimit : (value > kLimit ? kLimit : value));
}

// The same conversion with the full 32-bit range as its limits. Both ends are exact in a double,
// so the comparisons are exact too: 3e9 becomes 2147483647.
int32_t Kit_ToInt32(double value) {
    if (!(value == value)) {
        return 0;
    }
    return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : (value > INT32_MAX ? INT32_MAX : value));
}

namespace {

enum : int32_t { KIT_QUEUE_SIZE = 32 };

// One request waiting for the view's task. The numbers mean something different for each action: a
// press carries its kind in fA and a place within the aperture in fB and fC, while a release
// carries its place in fA and fB. fURI is owned by the entry and null except for
// KIT_ACTION_GOTO_URI; RunPageView frees it after the request has run, FreeView when it never ran.
struct KitQueued {
    KitAction fAction;
    int64_t fA, fB, fC;
    char* fURI;
};

// A link placed in the current layout. The rectangle already contains scale, turn and page
// position, so it goes stale with any change of these and LoadLinks must build it again. fURI is
// an own copy, freed by FreeLinks.
struct KitLink {
    int32_t fPage;
    KitRect64 fRect;  // page-view space
    char* fURI;
};

}  // namespace

// Three coordinate spaces meet here: page space (a page's own units), page-view space (pixels from
// the top left of fExtent) and the aperture (pixels from fApX, fApY). The window, the scale and
// the extent belong together and are computed by Relayout; KitPageView_PageRect relies on all of
// them being from the same layout.
struct KitPageView {
    KitContext* fKit;
    fz_document* fDoc;
    KitPageViewClient fClient;
    int32_t fPageCount;
    fz_rect* fBoxes;     // per page: the page's own box
    uint8_t* fBoxKnown;  // per page: the box came from the page
    int32_t fDeviceW, fDeviceH;
    // 0 shows one page, 1 shows pairs that start at an even index, 2 shows pairs after a first
    // page standing alone, 3 and 4 show all pages in one column. Many tests rely on this order:
    // "<= 2" means page layouts and ">= 3" means columns.
    int32_t fMode;
    int32_t fZoomType;
    double fScale;
    // The scale asked for, used when fZoomType is none of the fits. fScale is the one in force,
    // after the limits.
    double fFixedScale;
    // Clockwise or not as fz_rotate takes it, in steps of 90 degrees; kept within 0 to 3.
    int32_t fQuarter;
    int32_t fCurrent;
    // The pages laid out now: fCount pages from fFirst, in fCols columns.
    int32_t fFirst, fCount, fCols;
    KitRect64 fExtent;
    int64_t fApX, fApY;
    int32_t fHold;
    // What happened while notices were held: bit 1 for a geometry change, bit 2 for a zoom change.
    int32_t fHeldChange;
    int32_t fOption;
    // Drawing.
    fz_pixmap* fBuffer;
    int32_t fDirty;
    // Stays set while a drawing waits for bytes, so that a drawing resumed several times is
    // reported as started once.
    int32_t fDrawing;
    KitTask fTask;
    // A client may delete the view from inside any report (a link followed,
    // a zoom or a page turn that closes the document): while its task or a
    // call of the client's runs (fBusy deep) the view is only marked, reports
    // nothing more and goes once the outermost of them is back.
    int32_t fBusy;
    int32_t fDoomed;
    // Queue of moves.
    KitQueued fQueue[KIT_QUEUE_SIZE];
    int32_t fQueueCount;
    // Links.
    int32_t fLinkMode;
    int32_t fCurrentLink;
    int32_t fPressed;
    int32_t fLastPress;
    // Covers the time between queueing a press and running it, when fPressed cannot yet tell
    // whether it hit a link.
    int32_t fPressPending;
    int64_t fPointerX, fPointerY;
    // The links of every page laid out: in the one-column layouts, the document's.
    KitLink* fLinks;
    int32_t fLinkCount;
    int32_t fLinkRoom;
    int32_t fLinksLate;  // a page laid out had no bytes yet to read its links from
    // Text.
    KitPageText fText;
    // Tells whether fSelA and fSelB mean anything. They are kept in document order and both
    // characters belong to the selection.
    int32_t fSelValid;
    KitTextPos fSelA, fSelB;
};

namespace {

fz_context* Fz(KitPageView* v) {
    return v->fKit->fFz;
}

// The page's box, loading the page when it was not read yet; a page whose
// bytes have not arrived borrows the first page's box until they have.
void FreeView(KitPageView* v);

// Marks the view as in use for as long as the object lives. The guards nest, and the one that
// brings fBusy back to 0 frees a view deleted meanwhile. Code that holds a guard may still read
// the view after calling the client, but nothing may touch it once the outermost guard is gone.
class Busy {
public:
    explicit Busy(KitPageView* v) : fView(v) { fView->fBusy++; }
    ~Busy() {
        if (--fView->fBusy == 0 && fView->fDoomed) {
            FreeView(fView);
        }
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    KitPageView* fView;
};

// Answers from the cache when the box is known, otherwise loads the page. An index outside the
// document gets 612 by 792. A failed load raises nothing: the caller gets the best box so far, and
// since fBoxKnown stays 0 the next call tries the page again.
fz_rect PageBox(KitPageView* v, int32_t page) {
    if (page < 0 || page >= v->fPageCount) {
        return fz_make_rect(0, 0, 612, 792);
    }
    if (!v->fBoxKnown[page]) {
        fz_context* ctx = Fz(v);
        fz_page* p = nullptr;
        // fz_try rests on setjmp. Without fz_var the value given to p inside the block could be
        // lost after a throw, and fz_always would drop the wrong pointer.
        fz_var(p);
        fz_try(ctx) {
            p = Kit_LoadPage(ctx, v->fDoc, page);
            fz_rect box = fz_bound_page(ctx, p);
            // An empty box is not taken over, since it would give the page no size to lay out or
            // to fit the zoom to.
            if (!fz_is_empty_rect(box)) {
                v->fBoxes[page] = box;
                v->fBoxKnown[page] = 1;
            }
        }
        fz_always(ctx) {
            fz_drop_page(ctx, p);
        }
        fz_catch(ctx) {
            if (page != 0 && v->fBoxKnown[0]) {
                v->fBoxes[page] = v->fBoxes[0];
            }
        }
    }
    return v->fBoxes[page];
}

// Scales first, then turns, because fz_concat applies its left matrix first. Nothing is shifted
// back, so a turned page can land at negative coordinates: one quarter turn takes a 612 by 792 box
// at scale 1 to x from -792 to 0 and y from 0 to 612. Callers therefore subtract the corner of
// PagePixels.
fz_matrix PageMatrix(KitPageView* v, int32_t page, double scale) {
    (void)page;
    return fz_concat(fz_scale(static_cast<float>(scale), static_cast<float>(scale)),
                     fz_rotate(static_cast<float>(90 * v->fQuarter)));
}

// The page's box in whole pixels. Layout, drawing and the mappings between page and view all
// measure with this rounding; a second way of rounding in one of them would let pages and links
// drift apart by a pixel.
fz_irect PagePixels(KitPageView* v, int32_t page, double scale) {
    return fz_round_rect(fz_transform_rect(PageBox(v, page), PageMatrix(v, page, scale)));
}

// Derives the window from the mode and the current page alone, so calling it again for the other
// page of a pair gives the same window. In mode 1 page 5 gives 5 & ~1 = 4, hence pages 4 and 5.
void Window(KitPageView* v) {
    int32_t n = v->fPageCount;
    int32_t cur = v->fCurrent;
    switch (v->fMode) {
    case 1:
        v->fFirst = cur & ~1;
        v->fCount = n - v->fFirst < 2 ? n - v->fFirst : 2;
        v->fCols = v->fCount;
        break;
    case 2:
        // With one or two pages there is no lone first page: all of them stand side by side.
        if (n <= 2) {
            v->fFirst = 0;
            v->fCount = n;
        } else {
            // Odd pages open a pair. Pages 3 and 4 both give 3, while page 0 gives -1, which the
            // next test turns into the first page standing alone. A last page without a partner
            // gets a count of 1.
            v->fFirst = ((cur + 1) / 2) * 2 - 1;
            if (v->fFirst < 0) {
                v->fFirst = 0;
                v->fCount = 1;
            } else {
                v->fCount = n - v->fFirst < 2 ? n - v->fFirst : 2;
            }
        }
        v->fCols = v->fCount;
        break;
    case 3:
    case 4:
        v->fFirst = 0;
        v->fCount = n;
        v->fCols = 1;
        break;
    default:
        v->fFirst = cur;
        v->fCount = 1;
        v->fCols = 1;
        break;
    }
    if (v->fCount < 1) {
        v->fCount = 1;
    }
    if (v->fCols < 1) {
        v->fCols = 1;
    }
}

// The window's size at scale 1: columns side by side, rows one under another.
void WindowSize(KitPageView* v, double* w, double* h) {
    *w = 0;
    *h = 0;
    // Widths add up and the tallest page sets the height: two pages of 612 by 792 measure 1224 by
    // 792.
    if (v->fCols > 1) {
        for (int32_t i = 0; i < v->fCount; i++) {
            fz_irect r = PagePixels(v, v->fFirst + i, 1.0);
            *w += r.x1 - r.x0;
            *h = *h > r.y1 - r.y0 ? *h : r.y1 - r.y0;
        }
        return;
    }
    // One column: fit to the current page.
    fz_irect r = PagePixels(v, v->fCurrent, 1.0);
    *w = r.x1 - r.x0;
    *h = r.y1 - r.y0;
}

// Reports in a fixed order: geometry, zoom, then links. The client may delete the view inside a
// report, so fDoomed is read again before the next one. While notices are held nothing is sent,
// and the kind of change is collected for KitPageView_HoldNotices.
void SendGeometry(KitPageView* v, bool zoom_changed) {
    if (v->fDoomed) {
        return;
    }
    if (v->fHold) {
        v->fHeldChange |= zoom_changed ? 2 : 1;
        return;
    }
    KitRect64 ap = KitPageView_Aperture(v);
    if (v->fClient.fGeometryChanged != nullptr) {
        v->fClient.fGeometryChanged(v->fClient.fUser, &v->fExtent, &ap);
    }
    if (zoom_changed && !v->fDoomed && v->fClient.fZoomChanged != nullptr) {
        v->fClient.fZoomChanged(v->fClient.fUser, v->fCurrent, Kit_ToFixed(v->fScale));
    }
    if (!v->fDoomed && v->fClient.fLinksInApertureChanged != nullptr) {
        v->fClient.fLinksInApertureChanged(v->fClient.fUser);
    }
}

// The upper limit is applied before the lower one on purpose. When the content is smaller than the
// device the limit is negative, and the second step brings the aperture back to 0: an extent of
// 500 on a device of 800 gives -300 first, then 0. The other order would leave -300.
void ClampAperture(KitPageView* v) {
    int64_t max_x = v->fExtent.x1 - v->fDeviceW;
    int64_t max_y = v->fExtent.y1 - v->fDeviceH;
    v->fApX = v->fApX > max_x ? max_x : v->fApX;
    v->fApY = v->fApY > max_y ? max_y : v->fApY;
    v->fApX = v->fApX < 0 ? 0 : v->fApX;
    v->fApY = v->fApY < 0 ? 0 : v->fApY;
}

// Frees the texts but keeps the array and fLinkRoom, so the next LoadLinks can fill it without
// allocating again.
void FreeLinks(KitPageView* v) {
    for (int32_t i = 0; i < v->fLinkCount; i++) {
        fz_free(Fz(v), v->fLinks[i].fURI);
    }
    v->fLinkCount = 0;
}

// Collects the links of the window page by page. It places them with KitPageView_PageRect, so the
// scale and the extent must be final before it is called. A page that fails does not stop the
// others, and links already taken from it stay. The array may move here, so pointers got from
// LinkAt do not outlive this call.
void LoadLinks(KitPageView* v) {
    fz_context* ctx = Fz(v);
    FreeLinks(v);
    v->fLinksLate = 0;
    for (int32_t i = 0; i < v->fCount; i++) {
        int32_t page = v->fFirst + i;
        KitRect64 pr;
        if (!KitPageView_PageRect(v, page, &pr)) {
            continue;
        }
        fz_page* p = nullptr;
        fz_link* links = nullptr;
        fz_var(p);
        fz_var(links);
        fz_try(ctx) {
            p = Kit_LoadPage(ctx, v->fDoc, page);
            // MuPDF leaves out, without a word, the links it could not read yet.
            v->fLinksLate |= p->incomplete ? 1 : 0;
            links = fz_load_links(ctx, p);
            fz_matrix m = PageMatrix(v, page, v->fScale);
            fz_irect bbox = PagePixels(v, page, v->fScale);
            for (fz_link* l = links; l != nullptr; l = l->next) {
                if (l->uri == nullptr) {
                    continue;
                }
                if (v->fLinkCount == v->fLinkRoom) {
                    int32_t room = v->fLinkRoom > 0 ? v->fLinkRoom * 2 : 32;
                    // The room is raised after the call has succeeded. If it throws, the old array
                    // and the old room still belong together. Growth runs 32, 64, 128.
                    v->fLinks = static_cast<KitLink*>(fz_realloc(ctx, v->fLinks, sizeof(KitLink) * static_cast<size_t>(room)));
                    v->fLinkRoom = room;
                }
                fz_rect r = fz_transform_rect(l->rect, m);
                KitLink& link = v->fLinks[v->fLinkCount];
                link.fPage = page;
                // The pixel corner of the page is taken away and its place in the view added. For
                // an unturned page with its box at 0, scale 2 and a left edge at 50, a link
                // starting at 100 lies at 50 + 200 - 0 = 250.
                link.fRect = KitRect64{pr.x0 + Kit_ToInt64(r.x0) - bbox.x0, pr.y0 + Kit_ToInt64(r.y0) - bbox.y0,
                                       pr.x0 + Kit_ToInt64(r.x1) - bbox.x0, pr.y0 + Kit_ToInt64(r.y1) - bbox.y0};
                link.fURI = fz_strdup(ctx, l->uri);
                // Counted after the text has been copied: if the copy throws, FreeLinks must not
                // meet an entry whose fURI was never set.
                v->fLinkCount++;
            }
        }
        fz_always(ctx) {
            fz_drop_link(ctx, links);
            fz_drop_page(ctx, p);
        }
        fz_catch(ctx) {
            // Late bytes alone ask for another reading; a page that fails for other reasons is not
            // tried again for its links. The flag is or-ed in, so one late page is remembered
            // whatever the pages after it do.
            v->fLinksLate |= Kit_CaughtTryLater(ctx) ? 1 : 0;
        }
    }
    // The selection is an index, not a link, so it must not point past the new list.
    // KitPageView_ZoomStep indexes the array on the strength of this.
    if (v->fCurrentLink >= v->fLinkCount) {
        v->fCurrentLink = -1;
    }
}

// Reads the links again while some lacked their bytes, as bytes arrive.
KitStatus AwaitLateLinks(KitContext* kit, KitTask* task, KitPageView* v) {
    if (!v->fLinksLate) {
        return KIT_DONE;
    }
    // Reads the whole window again, not just the pages that were late, since LoadLinks starts from
    // an empty list.
    LoadLinks(v);
    if (v->fClient.fLinksInApertureChanged != nullptr) {
        v->fClient.fLinksInApertureChanged(v->fClient.fUser);
    }
    if (!v->fLinksLate) {
        return KIT_DONE;
    }
    // Some links are still missing: the task sleeps until data arrives, then passes through
    // RunPageView again, which serves the queue and any drawing first.
    task->fWaitOn = &kit->fDataEvent;
    return KIT_WAIT;
}

void StartDrawing(KitPageView* v) {
    // The task of a view its client has deleted stays stopped.
    if (v->fDoomed) {
        return;
    }
    // The flag is what makes RunPageView draw; starting the task without it would just serve the
    // queue and the late links.
    v->fDirty = 1;
    Kit_TaskStart(v->fKit, &v->fTask);
}

// Lays the window out again and tells the client; the scale follows the zoom fit.
void Relayout(KitPageView* v) {
    if (v->fPageCount <= 0 || v->fDoomed) {
        return;
    }
    if (v->fCurrent >= v->fPageCount) {
        v->fCurrent = v->fPageCount - 1;
    }
    if (v->fCurrent < 0) {
        v->fCurrent = 0;
    }
    // A column laid out again at another length keeps the view where it was
    // in the current page, not at a place that now lies in another page.
    KitRect64 before;
    // Must be measured before Window and the new scale take effect, because KitPageView_PageRect
    // answers from the layout in force. A page without height is left out, as the next line
    // divides by it.
    bool keep = v->fMode >= 3 && KitPageView_PageRect(v, v->fCurrent, &before) && before.y1 > before.y0;
    // The aperture's top as a fraction of the page. With the page from 1000 to 2000 and the
    // aperture at 1250 this is 0.25; if the page then lies from 1500 to 3500, the aperture goes to
    // 1500 + 0.25 * 2000 = 2000.
    double into = keep ? static_cast<double>(v->fApY - before.y0) / static_cast<double>(before.y1 - before.y0) : 0;
    Window(v);
    double old_scale = v->fScale;
    double w = 1, h = 1;
    WindowSize(v, &w, &h);
    // Keeps the divisions below from running into a zero size.
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    switch (v->fZoomType) {
    case KIT_ZOOM_FIT_WIDTH: v->fScale = v->fDeviceW / w; break;
    case KIT_ZOOM_FIT_HEIGHT: v->fScale = v->fDeviceH / h; break;
    case KIT_ZOOM_FIT_PAGE: {
        double sw = v->fDeviceW / w;
        double sh = (v->fDeviceH - 15) / h;
        // The smaller ratio wins, so that both width and height fit. A 612 by 792 page on a 300 by
        // 415 device gives 300 / 612 = 0.490 and 400 / 792 = 0.505, and 0.490 is taken.
        v->fScale = sw < sh ? sw : sh;
        break;
    }
    default: v->fScale = v->fFixedScale; break;
    }
    v->fScale = v->fScale < kKitMinScale ? kKitMinScale : (v->fScale > kKitMaxScale ? kKitMaxScale : v->fScale);
    // The extent is summed from the rounded pages at the final scale, not multiplied up from w and
    // h. KitPageView_PageRect adds the same rounded sizes, so the last page ends exactly at the
    // extent.
    int64_t width = 0, height = 0;
    if (v->fCols > 1) {
        for (int32_t i = 0; i < v->fCount; i++) {
            fz_irect r = PagePixels(v, v->fFirst + i, v->fScale);
            width += r.x1 - r.x0;
            height = height > r.y1 - r.y0 ? height : r.y1 - r.y0;
        }
    } else {
        for (int32_t i = 0; i < v->fCount; i++) {
            fz_irect r = PagePixels(v, v->fFirst + i, v->fScale);
            width = width > r.x1 - r.x0 ? width : r.x1 - r.x0;
            height += r.y1 - r.y0;
        }
    }
    v->fExtent = KitRect64{0, 0, width, height};
    KitRect64 after;
    if (keep && KitPageView_PageRect(v, v->fCurrent, &after)) {
        v->fApY = after.y0 + Kit_ToInt64(into * static_cast<double>(after.y1 - after.y0));
    }
    // The order from here on matters: the links need the finished extent, and the notice comes
    // last because the client may call back into the view or delete it and should meet a complete
    // layout.
    ClampAperture(v);
    LoadLinks(v);
    StartDrawing(v);
    SendGeometry(v, old_scale != v->fScale);
}

// Takes the first page whose far edge lies beyond the point: the right edge for columns side by
// side, the bottom edge for one column. The other coordinate is not looked at. A point before the
// first page yields the first, one past the last yields the last.
int32_t PageOfPoint(KitPageView* v, int64_t x, int64_t y) {
    for (int32_t i = 0; i < v->fCount; i++) {
        KitRect64 r;
        if (KitPageView_PageRect(v, v->fFirst + i, &r) && (v->fCols > 1 ? x < r.x1 : y < r.y1)) {
            return v->fFirst + i;
        }
    }
    return v->fFirst + v->fCount - 1;
}

// Highlights the selected characters of a page drawn into the buffer.
void DrawSelection(KitPageView* v, int32_t page, fz_matrix m) {
    // KitPageView_TextLength does more than test: it loads this page into v->fText, which the loop
    // below reads. The page test before it spares loading text for pages outside the selection.
    if (!v->fSelValid || page < v->fSelA.fPage || page > v->fSelB.fPage || KitPageView_TextLength(v, page) < 0) {
        return;
    }
    // A selection from page 2, index 10, to page 4, index 5, covers page 2 from 10 to its end, all
    // of page 3, and page 4 from 0 to 5.
    int32_t from = page == v->fSelA.fPage ? v->fSelA.fIndex : 0;
    int32_t to = page == v->fSelB.fPage ? v->fSelB.fIndex : v->fText.fCount - 1;
    fz_pixmap* pix = v->fBuffer;
    for (int32_t i = from; i <= to && i < v->fText.fCount; i++) {
        // Cut to the buffer before writing, since characters of a partly visible page can lie
        // outside it and the loops below write to memory directly.
        fz_irect r = fz_intersect_irect(fz_round_rect(fz_transform_rect(v->fText.fBoxes[i], m)), fz_pixmap_bbox(Fz(v), pix));
        for (int32_t y = r.y0; y < r.y1; y++) {
            uint8_t* row = pix->samples + static_cast<ptrdiff_t>(y - pix->y) * pix->stride;
            for (int32_t x = r.x0; x < r.x1; x++) {
                // Dividing the blue sample leaves red and green alone: white 255, 255, 255 becomes
                // 255, 255, 85, and black text stays black.
                row[(x - pix->x) * pix->n + 2] /= 3;  // a yellow wash
            }
        }
    }
}

// Draws the pages in the aperture; raises try-later when a page is not here yet.
void Draw(KitPageView* v) {
    fz_context* ctx = Fz(v);
    if (v->fBuffer == nullptr || v->fBuffer->w != v->fDeviceW || v->fBuffer->h != v->fDeviceH) {
        fz_drop_pixmap(ctx, v->fBuffer);
        // Cleared before the new buffer is made. If that throws, FreeView or the next drawing
        // would otherwise drop the old one a second time.
        v->fBuffer = nullptr;
        v->fBuffer = fz_new_pixmap(ctx, fz_device_rgb(ctx), v->fDeviceW > 0 ? v->fDeviceW : 1,
                                   v->fDeviceH > 0 ? v->fDeviceH : 1, nullptr, 0);
    }
    // Grey ground, seen wherever no page covers the buffer.
    fz_clear_pixmap_with_value(ctx, v->fBuffer, 0x80);
    KitRect64 ap = KitPageView_Aperture(v);
    for (int32_t i = 0; i < v->fCount; i++) {
        int32_t page = v->fFirst + i;
        KitRect64 pr;
        // Pages that merely touch the edge of the aperture are skipped too, so their bytes are not
        // needed for this drawing.
        if (!KitPageView_PageRect(v, page, &pr) || pr.x1 <= ap.x0 || pr.x0 >= ap.x1 || pr.y1 <= ap.y0 || pr.y0 >= ap.y1) {
            continue;
        }
        fz_matrix m = PageMatrix(v, page, v->fScale);
        fz_irect bbox = PagePixels(v, page, v->fScale);
        // Moves the page from its own pixel corner to its place in the buffer. A page lying at
        // 1000 in the view, with its corner at 0 and the aperture at 1200, is shifted by -200.
        m = fz_concat(m, fz_translate(static_cast<float>(pr.x0 - bbox.x0 - ap.x0), static_cast<float>(pr.y0 - bbox.y0 - ap.y0)));
        fz_irect area = fz_irect{static_cast<int>(pr.x0 - ap.x0), static_cast<int>(pr.y0 - ap.y0),
                                 static_cast<int>(pr.x1 - ap.x0), static_cast<int>(pr.y1 - ap.y0)};
        area = fz_intersect_irect(area, fz_pixmap_bbox(ctx, v->fBuffer));
        for (int32_t y = area.y0; y < area.y1; y++) {
            // White paper under the page, three bytes to a pixel: the buffer is RGB without alpha.
            // Where the page paints nothing, this is what shows.
            memset(v->fBuffer->samples + static_cast<ptrdiff_t>(y) * v->fBuffer->stride + area.x0 * 3, 0xFF,
                   static_cast<size_t>(area.x1 - area.x0) * 3);
        }
        fz_page* p = nullptr;
        fz_device* draw = nullptr;
        fz_device* dev = nullptr;
        fz_var(p);
        fz_var(draw);
        fz_var(dev);
        fz_try(ctx) {
            p = Kit_LoadPage(ctx, v->fDoc, page);
            draw = fz_new_draw_device(ctx, fz_identity, v->fBuffer);
            const KitHost& host = v->fKit->fHost;
            // The host may wrap the drawing device in one of its own. Without a host device dev is
            // a second reference to draw, so both can be dropped below in either case.
            dev = host.fDrawDevice != nullptr ? host.fDrawDevice(host.fUser, ctx, p, draw) : fz_keep_device(ctx, draw);
            fz_run_page(ctx, p, dev, m, nullptr);
            fz_close_device(ctx, dev);
            // A wrapping device is closed first, then the one it draws into. When both are the
            // same device, it must not be closed twice.
            if (dev != draw) {
                fz_close_device(ctx, draw);
            }
            // Works on the finished pixels, hence after the devices are closed.
            DrawSelection(v, page, m);
        }
        fz_always(ctx) {
            fz_drop_device(ctx, dev);
            fz_drop_device(ctx, draw);
            fz_drop_page(ctx, p);
        }
        fz_catch(ctx) {
            // One failing page ends the whole drawing. After a try-later the next attempt starts
            // again from the grey ground.
            fz_rethrow(ctx);
        }
    }
}

// Edges are half open, so a point on the border of two adjoining links belongs to one of them.
// Where links overlap, the first loaded wins. The result points into fLinks and is good until the
// links are loaded again.
KitLink* LinkAt(KitPageView* v, int64_t x, int64_t y) {
    for (int32_t i = 0; i < v->fLinkCount; i++) {
        const KitRect64& r = v->fLinks[i].fRect;
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) {
            return &v->fLinks[i];
        }
    }
    return nullptr;
}

void FollowURI(KitPageView* v, const char* uri) {
    fz_context* ctx = Fz(v);
    // Tested ahead of the general external check, which would also accept a "file:" address
    // because it has a scheme.
    if (strncmp(uri, "file:", 5) == 0) {
        if (v->fClient.fFollowRemote != nullptr) {
            v->fClient.fFollowRemote(v->fClient.fUser);
        }
        return;
    }
    if (fz_is_external_link(ctx, uri)) {
        if (v->fClient.fFollowURI != nullptr) {
            v->fClient.fFollowURI(v->fClient.fUser, uri);
        }
        return;
    }
    float x = 0, y = 0;
    // An inner destination is resolved to a page and a point on it. A link that leads nowhere
    // comes back as a page outside the document and is reported as an error instead of moving the
    // view.
    fz_location loc = fz_resolve_link(ctx, v->fDoc, uri, &x, &y);
    int32_t page = fz_page_number_from_location(ctx, v->fDoc, loc);
    if (page < 0 || page >= v->fPageCount) {
        if (v->fClient.fReportError != nullptr) {
            v->fClient.fReportError(v->fClient.fUser, 1, "PDFViewer", 1);
        }
        return;
    }
    KitPageView_ScrollToPagePoint(v, page, fz_make_point(x, y), KIT_PLACE_TOP_LEFT);
    if (!v->fDoomed && v->fClient.fDestinationReached != nullptr) {
        v->fClient.fDestinationReached(v->fClient.fUser);
    }
}

void LinkSelectionChanged(KitPageView* v) {
    if (v->fClient.fLinkSelectionChanged != nullptr) {
        v->fClient.fLinkSelectionChanged(v->fClient.fUser);
    }
}

// Link navigation: the next link in reading order, or a scroll when there is none.
void Navigate(KitPageView* v, int32_t dir, int64_t amount) {
    // Without link mode the keys scroll by the amount given: 0 is up, 1 down, 2 left, 3 right.
    // With it, up and left go back through the links, down and right go forward.
    if (v->fLinkMode == 0) {
        int64_t dx = dir == 2 ? -amount : (dir == 3 ? amount : 0);
        int64_t dy = dir == 0 ? -amount : (dir == 1 ? amount : 0);
        KitPageView_Scroll(v, dx, dy, false);
        return;
    }
    KitRect64 ap = KitPageView_Aperture(v);
    int32_t best = -1;
    bool forward = dir == 1 || dir == 3;
    for (int32_t i = 0; i < v->fLinkCount; i++) {
        const KitRect64& r = v->fLinks[i].fRect;
        bool visible = r.x1 > ap.x0 && r.x0 < ap.x1 && r.y1 > ap.y0 && r.y0 < ap.y1;
        if (!visible) {
            continue;
        }
        // With no link selected yet the first visible one is taken, whatever the direction.
        if (v->fCurrentLink < 0) {
            best = i;
            break;
        }
        // Looks for the visible link nearest in index on the wanted side. With links 4, 5 and 6
        // visible and 5 selected, forward finds 6 and back finds 4.
        if (forward ? i > v->fCurrentLink : i < v->fCurrentLink) {
            if (best < 0 || (forward ? i < best : i > best)) {
                best = i;
            }
        }
    }
    if (best >= 0) {
        v->fCurrentLink = best;
    } else if (amount > 0) {
        // No further link in sight: the view moves on, turning the page at an edge in the page
        // layouts.
        KitPageView_Scroll(v, 0, forward ? amount : -amount, true);
    }
    LinkSelectionChanged(v);
    StartDrawing(v);
}

void RunQueued(KitPageView* v, const KitQueued& q) {
    switch (q.fAction) {
    case KIT_ACTION_NAVIGATE_UP: Navigate(v, 0, q.fA); break;
    case KIT_ACTION_NAVIGATE_DOWN: Navigate(v, 1, q.fA); break;
    case KIT_ACTION_NAVIGATE_LEFT: Navigate(v, 2, q.fA); break;
    case KIT_ACTION_NAVIGATE_RIGHT: Navigate(v, 3, q.fA); break;
    case KIT_ACTION_LINK_MODE: {
        // A request for the mode already set switches navigation off.
        int32_t mode = static_cast<int32_t>(q.fA);
        v->fLinkMode = mode == v->fLinkMode ? 0 : mode;
        if (v->fLinkMode == 0) {
            v->fCurrentLink = -1;
        }
        if (v->fLinkMode == 1) {
            LinkSelectionChanged(v);
        }
        break;
    }
    case KIT_ACTION_SELECT_LINK_AT: {
        KitLink* link = LinkAt(v, q.fA, q.fB);
        if (link != nullptr) {
            v->fCurrentLink = static_cast<int32_t>(link - v->fLinks);
            LinkSelectionChanged(v);
        }
        break;
    }
    case KIT_ACTION_FOLLOW_LINK:
        if (v->fCurrentLink >= 0 && v->fCurrentLink < v->fLinkCount) {
            // A copy is needed because following the link can lay the window out again, and
            // LoadLinks then frees the text held in fLinks while FollowURI still uses it.
            char* uri = fz_strdup(Fz(v), v->fLinks[v->fCurrentLink].fURI);
            fz_try(Fz(v)) {
                FollowURI(v, uri);
            }
            fz_always(Fz(v)) {
                fz_free(Fz(v), uri);
            }
            fz_catch(Fz(v)) {
                fz_rethrow(Fz(v));
            }
        }
        break;
    case KIT_ACTION_PRESS: {
        v->fLastPress = static_cast<int32_t>(q.fA);
        v->fPressPending = 0;
        KitRect64 ap = KitPageView_Aperture(v);
        // Presses come relative to the aperture, so its corner is added to reach the space the
        // links are kept in. KIT_ACTION_SELECT_LINK_AT takes page-view coordinates as they are.
        KitLink* link = LinkAt(v, ap.x0 + q.fB, ap.y0 + q.fC);
        v->fPressed = link != nullptr ? 1 : 0;
        if (link != nullptr) {
            v->fCurrentLink = static_cast<int32_t>(link - v->fLinks);
        }
        break;
    }
    case KIT_ACTION_RELEASE: {
        if (!v->fPressed) {
            break;
        }
        v->fPressed = 0;
        KitRect64 ap = KitPageView_Aperture(v);
        KitLink* link = LinkAt(v, ap.x0 + q.fA, ap.y0 + q.fB);
        // The link is followed when the pointer is let go on the link that was pressed and the
        // press was of kind 0. Sliding off to another link or to bare page does nothing.
        if (link != nullptr && v->fLastPress == 0 && static_cast<int32_t>(link - v->fLinks) == v->fCurrentLink) {
            KitQueued follow = {KIT_ACTION_FOLLOW_LINK, 0, 0, 0, nullptr};
            // Run directly instead of queued, so that no other waiting request can change the
            // selection in between.
            RunQueued(v, follow);
        }
        break;
    }
    case KIT_ACTION_ABORT_PRESS:
        v->fPressed = 0;
        break;
    case KIT_ACTION_GOTO_URI:
        FollowURI(v, q.fURI);
        break;
    }
}

KitStatus RunPageView(KitContext* kit, KitTask* task, KitPageView* v) {
    fz_context* ctx = kit->fFz;
    while (v->fQueueCount > 0 && !v->fDoomed) {
        KitQueued q = v->fQueue[0];
        // The entry leaves the queue before it runs. A report made while it runs may queue more
        // requests, and the entry's text then has one owner: the local copy, freed after the run.
        memmove(v->fQueue, v->fQueue + 1, sizeof(KitQueued) * static_cast<size_t>(v->fQueueCount - 1));
        v->fQueueCount--;
        fz_try(ctx) {
            RunQueued(v, q);
        }
        // An error ends the one request and is reported; the requests behind it still run.
        fz_catch(ctx) {
            const char* domain;
            int32_t code;
            Kit_CaughtError(ctx, &domain, &code);
            if (v->fClient.fReportError != nullptr) {
                v->fClient.fReportError(v->fClient.fUser, 1, domain, code);
            }
        }
        fz_free(ctx, q.fURI);
    }
    if (v->fDoomed) {
        return KIT_DONE;
    }
    // Requests are served before drawing, so a batch of moves costs one drawing of the final
    // place. With nothing to draw, links that lacked their bytes get their turn.
    if (!v->fDirty) {
        return AwaitLateLinks(kit, task, v);
    }
    if (!v->fDrawing) {
        v->fDrawing = 1;
        if (v->fClient.fDrawingStarted != nullptr) {
            v->fClient.fDrawingStarted(v->fClient.fUser);
        }
        // The client may have deleted the view in the report above. The guard in PageViewTask
        // keeps the memory alive for this test.
        if (v->fDoomed) {
            return KIT_DONE;
        }
    }
    bool later = false;
    fz_try(ctx) {
        Draw(v);
    }
    fz_catch(ctx) {
        if (Kit_CaughtTryLater(ctx)) {
            later = true;
        } else {
            const char* domain;
            int32_t code;
            Kit_CaughtError(ctx, &domain, &code);
            if (v->fClient.fReportError != nullptr) {
                v->fClient.fReportError(v->fClient.fUser, 0, domain, code);
            }
        }
    }
    if (later) {
        // fDirty and fDrawing stay set, so the next run draws again without another start report.
        task->fWaitOn = &kit->fDataEvent;
        return KIT_WAIT;
    }
    // Cleared before the report: if the client changes something inside it, StartDrawing sets
    // fDirty afresh and the return below yields for another round. An error other than try-later
    // also ends here, so a broken page does not cause endless drawing.
    v->fDirty = 0;
    v->fDrawing = 0;
    if (v->fClient.fDrawingFinished != nullptr) {
        v->fClient.fDrawingFinished(v->fClient.fUser);
    }
    if (v->fDoomed) {
        return KIT_DONE;
    }
    return v->fDirty || v->fQueueCount > 0 ? KIT_YIELD : AwaitLateLinks(kit, task, v);
}

KitStatus PageViewTask(KitContext* kit, KitTask* task) {
    auto* v = static_cast<KitPageView*>(task->fUser);
    bool doomed = false;
    KitStatus status = KIT_DONE;
    {
        // The inner block decides when the view may go: fDoomed is copied while the guard still
        // holds it, and the closing brace can free the view together with the task inside it.
        // After that only the locals are used.
        Busy busy(v);
        status = RunPageView(kit, task, v);
        doomed = v->fDoomed != 0;
    }
    return doomed ? KIT_DONE : status;
}

void DropText(KitPageView* v) {
    Kit_DropPageText(Fz(v), &v->fText);
}

// Reads a page's text; false when the page cannot be read. A page whose
// bytes have not arrived raises try-later instead when the caller waits for them.
bool LoadText(KitPageView* v, int32_t page, bool wait = false) {
    // One page of text is kept at a time. Anything that reads v->fText must first load its own
    // page, and must not load another while it still uses the old one.
    if (v->fText.fPage == page) {
        return true;
    }
    fz_context* ctx = Fz(v);
    // Dropping sets the page to -1, so a failed load leaves an empty cache, not the text of the
    // previous page under a new number.
    DropText(v);
    bool ok = true;
    fz_try(ctx) {
        Kit_LoadPageText(ctx, v->fDoc, page, &v->fText);
    }
    fz_catch(ctx) {
        if (wait) {
            fz_rethrow_if(ctx, FZ_ERROR_TRYLATER);
        }
        ok = false;
    }
    return ok;
}

bool PosBefore(KitTextPos a, KitTextPos b) {
    return a.fPage < b.fPage || (a.fPage == b.fPage && a.fIndex < b.fIndex);
}

}  // namespace

void Kit_LoadPageText(fz_context* ctx, fz_document* doc, int32_t page, KitPageText* out) {
    *out = KitPageText{-1, 0, nullptr, nullptr};
    // Works in two passes over the same text, the first counting and the second filling. Each line
    // is followed by a space, so the lines "ab" and "cd" become "ab cd " with a count of 6, and
    // words at line ends do not run together for search and copying.
    fz_stext_page* text = nullptr;
    KitPageText read = KitPageText{-1, 0, nullptr, nullptr};
    fz_var(text);
    // The struct changes inside the block as well, and the catch branch frees its arrays, so it
    // needs the same care as the pointer.
    fz_var(read);
    fz_try(ctx) {
        fz_page* p = Kit_LoadPage(ctx, doc, page);
        fz_try(ctx) {
            text = fz_new_stext_page_from_page(ctx, p, nullptr);
        }
        fz_always(ctx) {
            fz_drop_page(ctx, p);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
        int32_t count = 0;
        for (fz_stext_block* b = text->first_block; b != nullptr; b = b->next) {
            if (b->type != FZ_STEXT_BLOCK_TEXT) {
                continue;
            }
            for (fz_stext_line* l = b->u.t.first_line; l != nullptr; l = l->next) {
                for (fz_stext_char* c = l->first_char; c != nullptr; c = c->next) {
                    count++;
                }
                // Room for the space that ends the line; it must match the extra entry written in
                // the second pass.
                count++;
            }
        }
        // One entry more than needed, so that a page without text still asks for a block of
        // nonzero size.
        read.fChars = static_cast<int32_t*>(fz_malloc(ctx, sizeof(int32_t) * static_cast<size_t>(count + 1)));
        read.fBoxes = static_cast<fz_rect*>(fz_malloc(ctx, sizeof(fz_rect) * static_cast<size_t>(count + 1)));
        int32_t i = 0;
        for (fz_stext_block* b = text->first_block; b != nullptr; b = b->next) {
            if (b->type != FZ_STEXT_BLOCK_TEXT) {
                continue;
            }
            for (fz_stext_line* l = b->u.t.first_line; l != nullptr; l = l->next) {
                fz_rect last = fz_empty_rect;
                for (fz_stext_char* c = l->first_char; c != nullptr; c = c->next) {
                    read.fChars[i] = c->c;
                    read.fBoxes[i] = last = fz_rect_from_quad(c->quad);
                    i++;
                }
                read.fChars[i] = ' ';
                // The added space gets a box of no width at the right edge of the line's last
                // character. A point cannot fall inside it, so KitPageView_TextAt does not return
                // it.
                read.fBoxes[i] = fz_make_rect(last.x1, last.y0, last.x1, last.y1);
                i++;
            }
        }
        read.fCount = i;
        // Set last, when both arrays are complete, because fPage is what LoadText takes as proof
        // that the page is loaded.
        read.fPage = page;
    }
    fz_always(ctx) {
        fz_drop_stext_page(ctx, text);
    }
    fz_catch(ctx) {
        Kit_DropPageText(ctx, &read);
        fz_rethrow(ctx);
    }
    *out = read;
}

// Resets the struct after freeing, so dropping it twice does no harm: fz_free accepts null.
void Kit_DropPageText(fz_context* ctx, KitPageText* text) {
    fz_free(ctx, text->fChars);
    fz_free(ctx, text->fBoxes);
    *text = KitPageText{-1, 0, nullptr, nullptr};
}

// Makes the view and lays it out once before returning it. The page count and the arrays come
// first, since these steps can throw before a document reference is held. The client's table is
// copied, the document is kept, and the caller hands the view back through KitPageView_Delete.
KitPageView* KitPageView_New(KitContext* kit, fz_document* doc, const KitPageViewClient* client, int32_t width, int32_t height) {
    fz_context* ctx = kit->fFz;
    int32_t count = fz_count_pages(ctx, doc);
    auto* v = static_cast<KitPageView*>(fz_calloc(ctx, 1, sizeof(KitPageView)));
    fz_try(ctx) {
        v->fBoxes = static_cast<fz_rect*>(fz_calloc(ctx, static_cast<size_t>(count > 0 ? count : 1), sizeof(fz_rect)));
        v->fBoxKnown = static_cast<uint8_t*>(fz_calloc(ctx, static_cast<size_t>(count > 0 ? count : 1), 1));
    }
    fz_catch(ctx) {
        // The struct was zeroed, so this is either the array or null.
        fz_free(ctx, v->fBoxes);
        fz_free(ctx, v);
        fz_rethrow(ctx);
    }
    for (int32_t i = 0; i < count; i++) {
        v->fBoxes[i] = fz_make_rect(0, 0, 612, 792);
    }
    v->fKit = kit;
    v->fDoc = fz_keep_document(ctx, doc);
    v->fClient = *client;
    v->fPageCount = count;
    v->fDeviceW = width;
    v->fDeviceH = height;
    v->fZoomType = KIT_ZOOM_FIT_PAGE;
    v->fScale = v->fFixedScale = 1.0;
    // 0 is a valid link index and a valid kind of press, so "none" has to be -1.
    v->fCurrentLink = -1;
    v->fLastPress = -1;
    v->fText.fPage = -1;
    v->fTask.fRun = PageViewTask;
    v->fTask.fUser = v;
    v->fHold = 1;  // the first layout is told once the client is ready
    Relayout(v);
    v->fHold = 0;
    // Whatever the first layout recorded is forgotten; otherwise the client's first release of a
    // hold would send a notice for it.
    v->fHeldChange = 0;
    return v;
}

namespace {

// Releases everything the view owns, including the texts of requests that never ran. The task must
// be stopped and no guard may remain, as the view is gone afterwards.
void FreeView(KitPageView* v) {
    fz_context* ctx = Fz(v);
    for (int32_t i = 0; i < v->fQueueCount; i++) {
        fz_free(ctx, v->fQueue[i].fURI);
    }
    FreeLinks(v);
    fz_free(ctx, v->fLinks);
    DropText(v);
    fz_drop_pixmap(ctx, v->fBuffer);
    fz_free(ctx, v->fBoxes);
    fz_free(ctx, v->fBoxKnown);
    fz_drop_document(ctx, v->fDoc);
    fz_free(ctx, v);
}

}  // namespace

void KitPageView_Delete(KitPageView* v) {
    if (v == nullptr) {
        return;
    }
    // Stopped first in both cases, so a view that is merely marked is not run again while it waits
    // for the outermost guard.
    Kit_TaskStop(v->fKit, &v->fTask);
    if (v->fBusy) {
        v->fDoomed = 1;
        return;
    }
    FreeView(v);
}

void KitPageView_SetDeviceSize(KitPageView* v, int32_t width, int32_t height) {
    v->fDeviceW = width;
    v->fDeviceH = height;
    Relayout(v);
}

int32_t KitPageView_PageCount(const KitPageView* v) {
    return v->fPageCount;
}

int32_t KitPageView_CurrentPage(KitPageView* v) {
    return v->fCurrent;
}

// Returns the first page that shares some pixels with the aperture, and the first page of the
// window when none does.
int32_t KitPageView_FirstVisiblePage(KitPageView* v) {
    KitRect64 ap = KitPageView_Aperture(v);
    for (int32_t i = 0; i < v->fCount; i++) {
        KitRect64 r;
        if (KitPageView_PageRect(v, v->fFirst + i, &r) && r.x1 > ap.x0 && r.x0 < ap.x1 && r.y1 > ap.y0 && r.y0 < ap.y1) {
            return v->fFirst + i;
        }
    }
    return v->fFirst;
}

int32_t KitPageView_LastVisiblePage(KitPageView* v) {
    KitRect64 ap = KitPageView_Aperture(v);
    for (int32_t i = v->fCount - 1; i >= 0; i--) {
        KitRect64 r;
        if (KitPageView_PageRect(v, v->fFirst + i, &r) && r.x1 > ap.x0 && r.x0 < ap.x1 && r.y1 > ap.y0 && r.y0 < ap.y1) {
            return v->fFirst + i;
        }
    }
    return v->fFirst + v->fCount - 1;
}

bool KitPageView_WindowInDocument(const KitPageView* v) {
    return v->fPageCount > 0 && v->fFirst >= 0 && v->fFirst < v->fPageCount;
}

bool KitPageView_PageInWindow(const KitPageView* v, int32_t page) {
    return page >= v->fFirst && page < v->fFirst + v->fCount;
}

// Ignores a page outside the document. In the single-page layout choosing the page already shown
// changes nothing, not even the scroll position. Otherwise the window is laid out for the page and
// the aperture goes to its top; with columns side by side it keeps its horizontal place.
void KitPageView_SetCurrentPage(KitPageView* v, int32_t page) {
    Busy busy(v);
    if (page < 0 || page >= v->fPageCount) {
        return;
    }
    bool in_window = KitPageView_PageInWindow(v, page);
    v->fCurrent = page;
    if (!in_window || v->fCols > 1 || v->fMode >= 3) {
        KitRect64 r;
        Relayout(v);
        if (KitPageView_PageRect(v, page, &r)) {
            KitPageView_MoveAperture(v, v->fCols > 1 ? v->fApX : r.x0, r.y0);
        }
    }
}

void KitPageView_SetLayoutMode(KitPageView* v, int32_t mode) {
    Busy busy(v);
    v->fMode = mode;
    Relayout(v);
}

// The scale is a 16.16 fixed-point number: 98304 means 1.5. It is read for KIT_ZOOM_FIXED alone;
// the fits work out their own in Relayout.
void KitPageView_SetZoom(KitPageView* v, int32_t zoom_type, int32_t scale_fixed) {
    Busy busy(v);
    v->fZoomType = zoom_type;
    if (zoom_type == KIT_ZOOM_FIXED) {
        v->fFixedScale = scale_fixed / 65536.0;
    }
    Relayout(v);
}

double KitPageView_Scale(const KitPageView* v) {
    return v->fScale;
}

bool KitPageView_ZoomStep(KitPageView* v, bool in) {
    Busy busy(v);
    if (in ? v->fScale >= kKitMaxScale : v->fScale <= kKitMinScale) {
        return false;
    }
    // Zoom about the aperture's centre (or the current link when navigating links).
    double factor = in ? 1.25 : 0.8;
    KitRect64 ap = KitPageView_Aperture(v);
    double cx = (ap.x0 + ap.x1) / 2.0, cy = (ap.y0 + ap.y1) / 2.0;
    // The centre is copied out as numbers here because Relayout loads the links anew and the
    // reference would no longer be good.
    if (in && v->fLinkMode != 0 && v->fCurrentLink >= 0) {
        const KitRect64& r = v->fLinks[v->fCurrentLink].fRect;
        cx = (r.x0 + r.x1) / 2.0;
        cy = (r.y0 + r.y1) / 2.0;
    }
    // A step leaves any fit, since the fit would otherwise compute its own scale again in
    // Relayout.
    v->fZoomType = KIT_ZOOM_FIXED;
    double before = v->fScale;
    v->fFixedScale = before * factor;
    Relayout(v);
    // The layout holds the scale within the engine's limits: the centre moves
    // by the scale reached, not the one asked for.
    double ratio = v->fScale / before;
    // The centre is carried to the new scale and half a device taken off to get the corner. A
    // centre at 500, a ratio of 1.25 and a width of 800 give 625 - 400 = 225.
    KitPageView_MoveAperture(v, Kit_ToInt64(cx * ratio - v->fDeviceW / 2.0), Kit_ToInt64(cy * ratio - v->fDeviceH / 2.0));
    return true;
}

void KitPageView_QuarterTurn(KitPageView* v, bool forward) {
    Busy busy(v);
    // Adding 3 is one step back modulo 4 without passing through a negative number: 0 goes to 3.
    v->fQuarter = (v->fQuarter + (forward ? 1 : 3)) % 4;
    Relayout(v);
}

void KitPageView_HoldNotices(KitPageView* v, bool hold) {
    Busy busy(v);
    if (hold) {
        v->fHold++;
        return;
    }
    // Holds nest, and the last release sends one notice for all that happened. A release without a
    // hold is ignored.
    if (v->fHold > 0 && --v->fHold == 0 && v->fHeldChange != 0) {
        bool zoom = (v->fHeldChange & 2) != 0;
        // Cleared before sending, so that changes the client holds back inside the report are
        // collected anew.
        v->fHeldChange = 0;
        SendGeometry(v, zoom);
    }
}

void KitPageView_SetDrawingOption(KitPageView* v, int32_t option) {
    v->fOption = option;
    StartDrawing(v);
}

// The size is that of the device even when the content is smaller, so the right and bottom edges
// can lie beyond the extent.
KitRect64 KitPageView_Aperture(KitPageView* v) {
    return KitRect64{v->fApX, v->fApY, v->fApX + v->fDeviceW, v->fApY + v->fDeviceH};
}

KitRect64 KitPageView_Extent(KitPageView* v) {
    return v->fExtent;
}

namespace {

// In the one-column layouts a scroll moves through the pages without turning
// them: the page showing most of itself becomes the current one, before the
// geometry notice tells the host which page it is on.
void FollowAperture(KitPageView* v) {
    if (v->fMode < 3) {
        return;
    }
    // The pages stand one under another, as KitPageView_PageRect lays them;
    // among pages shown alike the current one stays.
    KitRect64 ap = KitPageView_Aperture(v);
    int64_t most = 0, top = 0;
    int32_t current = v->fCurrent;
    for (int32_t i = 0; i < v->fCount && top < ap.y1; i++) {
        int32_t page = v->fFirst + i;
        fz_irect r = PagePixels(v, page, v->fScale);
        int64_t bottom = top + (r.y1 - r.y0);
        int64_t shown = std::min(bottom, ap.y1) - std::max(top, ap.y0);
        // With pages 800 high and an aperture from 500 to 1300, page 0 shows 300 and page 1 shows
        // 500, so page 1 becomes current. Pages above the aperture give a negative amount and
        // cannot win.
        if (shown > most || (shown == most && page == v->fCurrent)) {
            most = shown;
            current = page;
        }
        top = bottom;
    }
    v->fCurrent = current;
}

// Compares after clamping, so a move against the edge costs neither a drawing nor a notice.
// Scrolling passes follow to let the current page change. Jumps do not: a short last page that was
// asked for stays current even if its neighbour shows more.
void MoveAperture(KitPageView* v, int64_t x, int64_t y, bool follow) {
    int64_t ox = v->fApX, oy = v->fApY;
    v->fApX = x;
    v->fApY = y;
    ClampAperture(v);
    if (ox != v->fApX || oy != v->fApY) {
        if (follow) {
            FollowAperture(v);
        }
        StartDrawing(v);
        SendGeometry(v, false);
    }
}

}  // namespace

void KitPageView_MoveAperture(KitPageView* v, int64_t x, int64_t y) {
    Busy busy(v);
    MoveAperture(v, x, y, false);
}

void KitPageView_Scroll(KitPageView* v, int64_t dx, int64_t dy, bool turn_pages) {
    Busy busy(v);
    // In the page layouts a scroll past the top or bottom edge turns the page.
    if (turn_pages && v->fMode <= 2 && dy != 0) {
        bool at_top = v->fApY <= 0;
        bool at_bottom = v->fApY + v->fDeviceH >= v->fExtent.y1;
        if (dy < 0 && at_top && KitPageView_CanMove(v, 1)) {
            KitPageView_Move(v, 1);
            // Going back lands at the bottom of the earlier page, so reading continues without a
            // gap. The extent's full height is deliberately too far; clamping brings it to the
            // last screenful.
            KitPageView_MoveAperture(v, v->fApX, v->fExtent.y1);
            return;
        }
        if (dy > 0 && at_bottom && KitPageView_CanMove(v, 2)) {
            KitPageView_Move(v, 2);
            KitPageView_MoveAperture(v, v->fApX, 0);
            return;
        }
    }
    MoveAperture(v, v->fApX + dx, v->fApY + dy, true);
}

// The second argument is 0 for the first page, 1 for back, 2 for forward and anything else for the
// last. Page layouts judge by the window, columns by the current page.
bool KitPageView_CanMove(KitPageView* v, int32_t which) {
    int32_t last = v->fPageCount - 1;
    int32_t step = v->fMode == 1 || v->fMode == 2 ? v->fCount : 1;
    switch (which) {
    case 0: return v->fCurrent > 0;
    case 1: return v->fMode >= 3 ? v->fCurrent > 0 : v->fFirst > 0;
    case 2: return v->fMode >= 3 ? v->fCurrent < last : v->fFirst + step <= last;
    default:
        if (v->fMode >= 3) {
            // The last page may be current with its top still below the view.
            return v->fCurrent < v->fPageCount;
        }
        // In pairs the last page may be the second of the window: with 4 pages in mode 1, a window
        // starting at 2 already shows page 3, and 2 < 3 - 1 is false.
        return v->fMode == 0 ? v->fFirst < last : v->fFirst < last - 1;
    }
}

void KitPageView_Move(KitPageView* v, int32_t which) {
    Busy busy(v);
    int32_t target = v->fCurrent;
    switch (which) {
    case 0: target = 0; break;
    // In the two-page layouts the page before the pair lays out its own pair.
    case 1: target = (v->fMode >= 3 ? v->fCurrent : v->fFirst) - 1; break;
    // In mode 1 with pages 4 and 5 shown, forward goes to 6, while back goes to 3, for which
    // Window lays out pages 2 and 3.
    case 2: target = v->fMode >= 3 ? v->fCurrent + 1 : v->fFirst + v->fCount; break;
    default: target = v->fPageCount - 1; break;
    }
    if (target < 0 || target >= v->fPageCount) {
        return;
    }
    KitPageView_SetCurrentPage(v, target);
    // Page layouts start at the top of the new page. Columns keep the place
    // KitPageView_SetCurrentPage gave them, because 0 there would be the top of the document.
    if (v->fMode <= 2) {
        KitPageView_MoveAperture(v, v->fApX, 0);
    }
}

// Finds a page's place by adding up the pages before it in the window. Pages side by side share
// the top edge; in one column a page is centred, so 600 pixels in an extent of 1000 start at 200.
// A page outside the window returns false and leaves the result untouched.
bool KitPageView_PageRect(KitPageView* v, int32_t page, KitRect64* out) {
    if (page < v->fFirst || page >= v->fFirst + v->fCount || page >= v->fPageCount) {
        return false;
    }
    int64_t x = 0, y = 0, width = v->fExtent.x1;
    for (int32_t p = v->fFirst; p <= page; p++) {
        fz_irect r = PagePixels(v, p, v->fScale);
        int64_t w = r.x1 - r.x0, h = r.y1 - r.y0;
        if (p == page) {
            int64_t left = v->fCols > 1 ? x : (width - w) / 2;
            *out = KitRect64{left, y, left + w, y + h};
            return true;
        }
        if (v->fCols > 1) {
            x += w;
        } else {
            y += h;
        }
    }
    return false;
}

bool KitPageView_FindPage(KitPageView* v, int64_t x, int64_t y, int32_t* page, fz_point* point) {
    int32_t p = PageOfPoint(v, x, y);
    if (p < 0 || p >= v->fPageCount) {
        return false;
    }
    KitRect64 r;
    if (!KitPageView_PageRect(v, p, &r)) {
        return false;
    }
    fz_matrix m = PageMatrix(v, p, v->fScale);
    fz_irect bbox = PagePixels(v, p, v->fScale);
    // The reverse of the placing in LoadLinks: the page's place is taken away and its pixel corner
    // added before the inverse matrix leads back to page space. A point beside the page is
    // accepted and yields coordinates outside its box.
    fz_point dev = fz_make_point(static_cast<float>(x - r.x0 + bbox.x0), static_cast<float>(y - r.y0 + bbox.y0));
    *page = p;
    *point = fz_transform_point(dev, fz_invert_matrix(m));
    return true;
}

bool KitPageView_PageToView(KitPageView* v, int32_t page, fz_point point, int64_t* x, int64_t* y) {
    if (!KitPageView_PageInWindow(v, page)) {
        // Asking for a page outside the window brings it in, which changes the current page, the
        // aperture and perhaps the scale. The rectangle and the matrix are therefore taken after
        // this.
        KitPageView_SetCurrentPage(v, page);
    }
    KitRect64 r;
    if (!KitPageView_PageRect(v, page, &r)) {
        return false;
    }
    fz_point dev = fz_transform_point(point, PageMatrix(v, page, v->fScale));
    fz_irect bbox = PagePixels(v, page, v->fScale);
    *x = r.x0 + Kit_ToInt64(floorf(dev.x)) - bbox.x0;
    *y = r.y0 + Kit_ToInt64(floorf(dev.y)) - bbox.y0;
    return true;
}

fz_rect KitPageView_PageBox(KitPageView* v, int32_t page) {
    return PageBox(v, page);
}

// Gives the matrix from the PDF's own coordinates to page space. A document that is not a PDF, a
// page out of range and a page that fails to load all give the identity, so the caller cannot tell
// these apart.
fz_matrix KitPageView_PdfMatrix(KitPageView* v, int32_t page) {
    fz_context* ctx = Fz(v);
    pdf_document* pdf = pdf_document_from_fz_document(ctx, v->fDoc);
    fz_matrix ctm = fz_identity;
    if (pdf == nullptr || page < 0 || page >= v->fPageCount) {
        return ctm;
    }
    pdf_page* p = nullptr;
    fz_var(p);
    fz_try(ctx) {
        p = pdf_load_page(ctx, pdf, page);
        Kit_MendXRef(ctx, v->fDoc);
        pdf_page_transform(ctx, p, nullptr, &ctm);
    }
    fz_always(ctx) {
        fz_drop_page(ctx, p != nullptr ? &p->super : nullptr);
    }
    fz_catch(ctx) {
        ctm = fz_identity;
    }
    return ctm;
}

void KitPageView_ScrollToPagePoint(KitPageView* v, int32_t page, fz_point point, int32_t placement) {
    Busy busy(v);
    int64_t x = 0, y = 0;
    if (!KitPageView_PageToView(v, page, point, &x, &y)) {
        return;
    }
    // Needed for a page that was already in the window, where KitPageView_PageToView did not touch
    // the current page.
    v->fCurrent = page;
    int64_t w = v->fDeviceW, h = v->fDeviceH;
    // The placement names the spot of the aperture where the point should land. For a point at
    // 900, 500 and a device of 400 by 300, the centre gives a corner of 700, 350. Near the edges
    // clamping has the last word.
    switch (placement) {
    case KIT_PLACE_TOP_RIGHT: x -= w; break;
    case KIT_PLACE_BOTTOM_LEFT: y -= h; break;
    case KIT_PLACE_BOTTOM_RIGHT: x -= w; y -= h; break;
    case KIT_PLACE_CENTRE: x -= w / 2; y -= h / 2; break;
    default: break;
    }
    KitPageView_MoveAperture(v, x, y);
}

bool KitPageView_ScrollToPageRect(KitPageView* v, int32_t page, fz_rect rect) {
    KitPageView_ScrollToPagePoint(v, page, fz_make_point((rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2), KIT_PLACE_CENTRE);
    return true;
}

void KitPageView_Invalidate(KitPageView* v) {
    StartDrawing(v);
}

// The buffer stays the view's own. A drawing after a change of device size replaces it, so a
// pointer must not be kept across one.
fz_pixmap* KitPageView_Buffer(KitPageView* v) {
    return v->fBuffer;
}

// The old buffer stays in place while a new drawing is due, so a buffer being there does not mean
// it shows the current state.
bool KitPageView_BufferComplete(const KitPageView* v) {
    return v->fBuffer != nullptr && !v->fDirty;
}

void KitPageView_Queue(KitPageView* v, KitAction action, int64_t a, int64_t b, int64_t c) {
    if (v->fQueueCount == KIT_QUEUE_SIZE) {
        return;  // a full queue drops the newest request, as a busy handset would
    }
    // Set after the check for room: a press that was dropped would leave the flag standing, as
    // running the press is what clears it.
    if (action == KIT_ACTION_PRESS) {
        v->fPressPending = 1;
    }
    v->fQueue[v->fQueueCount++] = KitQueued{action, a, b, c, nullptr};
    Kit_TaskStart(v->fKit, &v->fTask);
}

void KitPageView_QueueURI(KitPageView* v, const char* uri) {
    if (v->fQueueCount == KIT_QUEUE_SIZE) {
        return;
    }
    // Copied once there is surely room, so a dropped request leaves no text behind. The queue owns
    // the copy from here on.
    char* copy = fz_strdup(Fz(v), uri);
    v->fQueue[v->fQueueCount++] = KitQueued{KIT_ACTION_GOTO_URI, 0, 0, 0, copy};
    Kit_TaskStart(v->fKit, &v->fTask);
}

int32_t KitPageView_LinkMode(const KitPageView* v) {
    return v->fLinkMode;
}

bool KitPageView_LinkInAperture(KitPageView* v) {
    KitRect64 ap = KitPageView_Aperture(v);
    for (int32_t i = 0; i < v->fLinkCount; i++) {
        const KitRect64& r = v->fLinks[i].fRect;
        if (r.x1 > ap.x0 && r.x0 < ap.x1 && r.y1 > ap.y0 && r.y0 < ap.y1) {
            return true;
        }
    }
    return false;
}

void KitPageView_LinkFlags(KitPageView* v, int32_t* selectable, int32_t* next) {
    *selectable = *next = 0;
    if (v->fLinkMode != 1) {
        return;
    }
    *selectable = KitPageView_LinkInAperture(v) ? 1 : 0;
    *next = v->fCurrentLink + 1 < v->fLinkCount ? 1 : 0;
}

int32_t KitPageView_LastPress(const KitPageView* v) {
    return v->fLastPress;
}

bool KitPageView_HasPressedLink(const KitPageView* v) {
    return v->fCurrentLink >= 0 && v->fPressed;
}

// True from the moment a press is queued, and after it has run for as long as a link is held down.
bool KitPageView_PressPending(const KitPageView* v) {
    return v->fPressPending || v->fPressed;
}

void KitPageView_PointerMoved(KitPageView* v, int64_t x, int64_t y) {
    v->fPointerX = x;
    v->fPointerY = y;
    Kit_TaskStart(v->fKit, &v->fTask);
}

// Returns the first character whose box holds the point, which is in page space like the boxes.
// False means either no character there or text that cannot be read.
bool KitPageView_TextAt(KitPageView* v, int32_t page, fz_point point, KitTextPos* out) {
    if (!LoadText(v, page)) {
        return false;
    }
    for (int32_t i = 0; i < v->fText.fCount; i++) {
        if (fz_is_point_inside_rect(point, v->fText.fBoxes[i])) {
            *out = KitTextPos{page, i};
            return true;
        }
    }
    return false;
}

// Takes the ends in any order and stores them sorted, as the loops over pages and characters count
// upwards. Two equal ends select one character.
void KitPageView_SetSelection(KitPageView* v, KitTextPos a, KitTextPos b) {
    v->fSelA = PosBefore(b, a) ? b : a;
    v->fSelB = PosBefore(b, a) ? a : b;
    v->fSelValid = 1;
    StartDrawing(v);
}

void KitPageView_SelectPage(KitPageView* v, int32_t page) {
    int32_t length = KitPageView_TextLength(v, page);
    if (length > 0) {
        // The end belongs to the selection, hence the last index and not the length. Empty and
        // unreadable pages leave the old selection alone.
        KitPageView_SetSelection(v, KitTextPos{page, 0}, KitTextPos{page, length - 1});
    }
}

void KitPageView_ClearSelection(KitPageView* v) {
    if (v->fSelValid) {
        v->fSelValid = 0;
        StartDrawing(v);
    }
}

fz_rect KitPageView_TextBox(KitPageView* v, KitTextPos a, KitTextPos b) {
    fz_rect box = fz_empty_rect;
    if (a.fPage != b.fPage || !LoadText(v, a.fPage)) {
        return box;
    }
    // Joins the boxes of both ends and all between. It starts from the empty rectangle, which adds
    // nothing to a union and is what comes back for ends on different pages or in the wrong order.
    for (int32_t i = a.fIndex; i <= b.fIndex && i >= 0 && i < v->fText.fCount; i++) {
        box = fz_union_rect(box, v->fText.fBoxes[i]);
    }
    return box;
}

bool KitPageView_HasSelection(const KitPageView* v) {
    return v->fSelValid != 0;
}

void KitPageView_Selection(const KitPageView* v, KitTextPos* a, KitTextPos* b) {
    *a = v->fSelA;
    *b = v->fSelB;
}

// The caller owns the array returned and must free it with the kit's context. It holds character
// codes without a closing zero, so the count is the one sign of its end.
int32_t* KitPageView_SelectedText(KitPageView* v, int32_t* count) {
    *count = 0;
    if (!v->fSelValid) {
        return nullptr;
    }
    fz_context* ctx = Fz(v);
    int32_t total = 0;
    for (int32_t page = v->fSelA.fPage; page <= v->fSelB.fPage; page++) {
        int32_t length = KitPageView_TextLength(v, page);
        // Counts whole pages, which is more than a partly selected first or last page needs; the
        // exact number comes from the second pass.
        total += length > 0 ? length : 0;
    }
    auto* out = static_cast<int32_t*>(fz_malloc(ctx, sizeof(int32_t) * static_cast<size_t>(total + 1)));
    int32_t n = 0;
    for (int32_t page = v->fSelA.fPage; page <= v->fSelB.fPage; page++) {
        // Also loads the page into the one-page cache again, which the first loop left holding the
        // last page.
        if (KitPageView_TextLength(v, page) <= 0) {
            continue;
        }
        int32_t from = page == v->fSelA.fPage ? v->fSelA.fIndex : 0;
        int32_t to = page == v->fSelB.fPage ? v->fSelB.fIndex : v->fText.fCount - 1;
        for (int32_t i = from; i <= to && i < v->fText.fCount; i++) {
            out[n++] = v->fText.fChars[i];
        }
    }
    *count = n;
    return out;
}

// -1 stands for a page that could not be read, 0 for one without text. Afterwards v->fText holds
// the page, which callers make use of.
int32_t KitPageView_TextLength(KitPageView* v, int32_t page) {
    return LoadText(v, page) ? v->fText.fCount : -1;
}

// ---- Search ------------------------------------------------------------------------------------

struct KitSearch {
    KitPageView* fView;
    KitSearchClient fClient;
    KitTask fTask;
    // What the task sleeps on between a hit and the client's wish for the next one.
    KitEvent fResume;
    int32_t* fNeedle;
    // Counted in characters, not in UTF-16 units.
    int32_t fLength;
    bool fMatchCase;
    bool fBackwards;
    KitTextPos fPos;  // where the next match may start (forward) or end (backward)
    bool fEnded;
};

namespace {

// Folds one character to one character, so a match covers as many entries of the page's text as
// the needle is long.
int32_t Fold(int32_t c, bool match_case) {
    return match_case ? c : fz_tolower(c);
}

// Compares against the page held in v->fText, so the caller must have loaded it. A match cannot
// run over the end of a page, but it can run over a line end where the needle has a space.
bool MatchAt(KitPageView* v, const KitSearch* s, int32_t at) {
    if (at < 0 || at + s->fLength > v->fText.fCount) {
        return false;
    }
    for (int32_t k = 0; k < s->fLength; k++) {
        if (Fold(v->fText.fChars[at + k], s->fMatchCase) != Fold(s->fNeedle[k], s->fMatchCase)) {
            return false;
        }
    }
    return true;
}

// The client may answer a hit inside its report: resume the search (which
// pulses the event), or drop it (which frees the task). So the task waits
// before the report, and nothing of it is touched after.
KitStatus ReportHit(KitSearch* s, KitTask* task, KitTextPos first) {
    task->fWaitOn = &s->fResume;
    KitSearchClient client = s->fClient;
    // The last position belongs to the match: a hit at 10 with 3 characters ends at 12.
    client.fHit(client.fUser, first, KitTextPos{first.fPage, first.fIndex + s->fLength - 1});
    return KIT_WAIT;
}

// Handles at most one page a run and then yields, so a long document does not hold up other tasks.
// All progress is in fPos, which lets a run that waited for bytes or for the client simply start
// over from there.
KitStatus SearchTask(KitContext* kit, KitTask* task) {
    auto* s = static_cast<KitSearch*>(task->fUser);
    KitPageView* v = s->fView;
    int32_t pages = v->fPageCount;
    if (s->fPos.fPage < 0 || s->fPos.fPage >= pages) {
        // Set before the report, since the client may ask for the state or delete the search
        // inside it.
        s->fEnded = true;
        s->fClient.fFinished(s->fClient.fUser);
        return KIT_DONE;
    }
    int32_t page = s->fPos.fPage;
    if (s->fClient.fPageFilter(s->fClient.fUser, page)) {
        fz_context* ctx = kit->fFz;
        bool later = false, failed = false;
        int32_t length = -1;
        fz_try(ctx) {
            length = LoadText(v, page, true) ? v->fText.fCount : -1;
        }
        fz_catch(ctx) {
            later = Kit_CaughtTryLater(ctx);
            failed = !later;
        }
        if (later) {
            task->fWaitOn = &kit->fDataEvent;
            return KIT_WAIT;
        }
        if (failed) {
            s->fEnded = true;
            s->fClient.fError(s->fClient.fUser);
            return KIT_DONE;
        }
        if (length >= 0) {
            if (!s->fBackwards) {
                for (int32_t at = s->fPos.fIndex < 0 ? 0 : s->fPos.fIndex; at + s->fLength <= length; at++) {
                    if (MatchAt(v, s, at)) {
                        // Moves on by one character, not by the length, so overlapping matches are
                        // found: "aa" in "aaa" hits at 0 and at 1. It is stored before the report,
                        // after which the search may be gone.
                        s->fPos = KitTextPos{page, at + 1};
                        return ReportHit(s, task, KitTextPos{page, at});
                    }
                }
            } else {
                // Backwards the index is the end a match may reach, not included in it; -1 means
                // the end of the page. On a page of 100 characters a needle of 3 is first tried at
                // 97.
                int32_t end = s->fPos.fIndex < 0 || s->fPos.fIndex > length ? length : s->fPos.fIndex;
                for (int32_t at = end - s->fLength; at >= 0; at--) {
                    if (MatchAt(v, s, at)) {
                        // Allows the next match to end one character earlier: after a hit at 50
                        // with 3 characters the end is 52, and 49 is tried next.
                        s->fPos = KitTextPos{page, at + s->fLength - 1};
                        return ReportHit(s, task, KitTextPos{page, at});
                    }
                }
            }
        }
    }
    // Going back starts a page at its end, marked by -1 because its length is not known yet.
    s->fPos = s->fBackwards ? KitTextPos{page - 1, -1} : KitTextPos{page + 1, 0};
    return KIT_YIELD;
}

}  // namespace

KitSearch* KitSearch_New(KitPageView* v, const KitSearchClient* client, KitTextPos start, const uint16_t* text,
                         int32_t length, bool match_case, bool backwards) {
    // Prepares the search without starting it; the first KitSearch_Resume does that. The needle
    // and the client's table are copied. The view is merely pointed to and must outlive the
    // search.
    fz_context* ctx = Fz(v);
    if (length <= 0) {
        Kit_Throw(ctx, kKitRuntime, 2);  // an empty text matches nothing the user could see
    }
    auto* s = static_cast<KitSearch*>(fz_calloc(ctx, 1, sizeof(KitSearch)));
    fz_try(ctx) {
        // The number of units is enough room, since joining pairs can only make the text shorter.
        s->fNeedle = static_cast<int32_t*>(fz_malloc(ctx, sizeof(int32_t) * static_cast<size_t>(length)));
    }
    fz_catch(ctx) {
        fz_free(ctx, s);
        fz_rethrow(ctx);
    }
    // The text is UTF-16: pairs of surrogates become one character.
    int32_t n = 0;
    for (int32_t i = 0; i < length; i++) {
        int32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // The units D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate
            // without its partner is kept as it is.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i++;
        }
        s->fNeedle[n++] = c;
    }
    s->fLength = n;
    s->fView = v;
    s->fClient = *client;
    s->fMatchCase = match_case;
    s->fBackwards = backwards;
    s->fPos = start;
    s->fTask.fRun = SearchTask;
    s->fTask.fUser = s;
    return s;
}

void KitSearch_Resume(KitSearch* s) {
    if (s->fEnded) {
        return;
    }
    // A task still queued is waiting after a hit and is woken by the event; otherwise it has to be
    // started. An ended search stays ended.
    if (s->fTask.fQueued) {
        Kit_Pulse(s->fView->fKit, &s->fResume);
    } else {
        Kit_TaskStart(s->fView->fKit, &s->fTask);
    }
}

bool KitSearch_Ended(const KitSearch* s) {
    return s->fEnded;
}

void KitSearch_Delete(KitSearch* s) {
    if (s == nullptr) {
        return;
    }
    fz_context* ctx = Fz(s->fView);
    // The task and its event lie inside the search, so the task must be stopped before the memory
    // goes.
    Kit_TaskStop(s->fView->fKit, &s->fTask);
    fz_free(ctx, s->fNeedle);
    fz_free(ctx, s);
}
