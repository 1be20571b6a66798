/*
 * Cuts the plug-in window into a page view, two scroll bars, a status strip and a side strip,
 * paints them, and turns presses on the bars into page and scroll steps. Layout resets the
 * component record inside the viewer and fills in the rectangles; drawing refreshes the values and
 * thumbs kept there; hit testing reads the same record. So a layout has to come before a draw, and
 * a press is judged against the thumb of the last draw. Rectangles stay in window pixels and are
 * shifted by the embed rectangle's origin for painting, while pointer points are shifted the other
 * way.
 */
#include "tova_pdf_compo.h"

#include "tova/libtova/string/tova_clib_format.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"

#include "tova_docjoin.h"
#include "tova_pdfutil_view.h"
#include "tova_pdfutil_draw.h"
#include "tova_pdfutil_run.h"

namespace tova2 {

namespace {

// One of these bits is enough to reserve the strip: the scale bit alone still costs the page view
// 20 pixels of height.
constexpr uint32_t kStatusBits =
    TOVA_PDFCOMPO_STATUS | TOVA_PDFCOMPO_PAGE | TOVA_PDFCOMPO_PROGRESS | TOVA_PDFCOMPO_SCALE;
constexpr int32_t kProgressInset = 5;
constexpr int32_t kEdge = 2;  // of raised boxes and of the map's marks and left line
constexpr int32_t kMarkWidth = 20;
constexpr int32_t kMarkKilobytes = 300;
// Two signed 32-bit numbers take at most 11 characters each, so with a slash and "KB" the longest
// text has 25.
constexpr int32_t kMaxText = 40;

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

// Each cut takes at most what the working rectangle still has.
TRect CutLeft(TRect* work, int32_t n)
{
    // A negative n gives an empty piece, and a request for 100 from a rectangle 60 wide gives 60
    // and leaves 0, so widths never turn negative.
    n = Clamp(n, 0, work->fWidth);
    const TRect piece{work->fX, work->fY, n, work->fHeight};
    work->fX += n;
    work->fWidth -= n;
    return piece;
}

TRect CutRight(TRect* work, int32_t n)
{
    n = Clamp(n, 0, work->fWidth);
    work->fWidth -= n;
    // The width is already reduced, so fX + fWidth is the new right end, where the piece begins:
    // 16 cut from a rectangle at 0, 400 wide, lies at 384.
    return TRect{work->fX + work->fWidth, work->fY, n, work->fHeight};
}

TRect CutBottom(TRect* work, int32_t n)
{
    n = Clamp(n, 0, work->fHeight);
    work->fHeight -= n;
    return TRect{work->fX, work->fY + work->fHeight, work->fWidth, n};
}

tova_bool SideShown(const TPDFUtil* self)
{
    // With the bit set but no width, the strip is still laid out as empty rectangles; this test
    // keeps it from being drawn or hit.
    return (self->fCompoFlags & TOVA_PDFCOMPO_SIDE) && self->fSideWidth >= 1;
}

// Draws in pane pixels: the components are laid out in window pixels, the
// port and the clip rectangle are the pane's, as for the viewer's links.
class Painter {
public:
    Painter(TPDFUtil* self, void* port, const TRect* clip)
        : fNPP(self->fNPP), fPort(intptr_t(port)), fClip(*clip), fDX(self->fEmbedRect.fX), fDY(self->fEmbedRect.fY)
    {
    }
    // Lets the draw functions leave early, after they have refreshed their values but before they
    // format and paint.
    tova_bool Meets(const TRect& r) const
    {
        TRect out{};
        const TRect pane = ToPane(r);
        return TRect_IntersectRect(&pane, &fClip, &out);
    }
    void Fill(const TRect& r, uint32_t colour) const
    {
        TRect clipped{};
        const TRect pane = ToPane(r);
        if (TRect_IntersectRect(&pane, &fClip, &clipped))
            (void)TNPNFunc_FillRect(fNPP, fPort, 0, &clipped, colour);
    }
    // Unlike Fill, this hands over the whole box and not just its part inside fClip, so the text's
    // place does not depend on which part is being repainted.
    void Text(const TRect& r, const char* text, int32_t length) const
    {
        const TRect pane = ToPane(r);
        (void)TNPNFunc_DrawText(fNPP, fPort, 0, 0, text, length, 0, pane.fX, pane.fY, pane.fWidth, pane.fHeight,
                                TOVA_PDFCOMPO_COLOUR_TEXT);
    }
    // A face with 2-pixel edges: light above and left, dark below and right.
    void Raised(const TRect& r) const
    {
        Fill(r, TOVA_PDFCOMPO_COLOUR_FACE);
        Fill(TRect{r.fX, r.fY + r.fHeight - kEdge, r.fWidth, kEdge}, TOVA_PDFCOMPO_COLOUR_SHADOW);
        Fill(TRect{r.fX + r.fWidth - kEdge, r.fY, kEdge, r.fHeight}, TOVA_PDFCOMPO_COLOUR_SHADOW);
        // The light edges go last and overwrite the dark ones where they cross, so the top right
        // and bottom left corners come out light.
        Fill(TRect{r.fX, r.fY, r.fWidth, kEdge}, TOVA_PDFCOMPO_COLOUR_HIGHLIGHT);
        Fill(TRect{r.fX, r.fY, kEdge, r.fHeight}, TOVA_PDFCOMPO_COLOUR_HIGHLIGHT);
    }

private:
    TRect ToPane(const TRect& r) const { return TRect{r.fX + fDX, r.fY + fDY, r.fWidth, r.fHeight}; }
    NPP fNPP;
    intptr_t fPort;
    TRect fClip;
    int32_t fDX, fDY;
};

// The thumb from the layout's extent and the view's position; with nothing
// to scroll, or in mode 1, the bar is disabled.
void PlaceThumb(TPDFUtil* self, TPDFCompoScrollBar* bar)
{
    const tova_bool vertical = (bar->fFlags & TOVA_PDFCOMPO_BAR_VERTICAL) != 0;
    int32_t width = 0, height = 0;
    if (self->fDoc) TDocJoin_LayoutSize(self->fDoc, &width, &height);
    const int64_t total = vertical ? height : width;
    bar->fThumb = TRect{};
    // Cleared on each call, so a bar disabled while the document had no size comes back once it
    // has one.
    bar->fFlags &= ~TOVA_PDFCOMPO_BAR_DISABLED;
    if (total <= 1 || self->fMode == 1) {
        bar->fFlags |= TOVA_PDFCOMPO_BAR_DISABLED;
        return;
    }
    const TRect& r = bar->fRect;
    const int64_t length = vertical ? r.fHeight : r.fWidth;
    // The bar's two end buttons are each fWidth long, and the thumb moves in what is left between
    // them; a bar too short for both has 0.
    const int64_t usable = length - 2 * int64_t(bar->fWidth) > 0 ? length - 2 * int64_t(bar->fWidth) : 0;
    const int64_t position = vertical ? self->fPosY : self->fPosX;
    const int64_t extent = vertical ? self->fCompo.fPageView.fHeight : self->fCompo.fPageView.fWidth;
    auto within = [usable](int64_t v) { return v < 0 ? 0 : v > usable ? usable : v; };
    // Worked in 64 bits so the product cannot overflow. With a bar 232 high and 16 wide, usable is
    // 200; a layout 1000 high seen from 250 with a view of 500 gives start 50 and end 150, so the
    // thumb begins at 66 and is 100 long.
    const int64_t start = within(usable * position / total);
    const int64_t end = within(usable * (position + extent) / total);
    const int32_t from = int32_t(start) + bar->fWidth;
    const int32_t size = int32_t(end > start ? end - start : 0);
    bar->fThumb = vertical ? TRect{r.fX, r.fY + from, r.fWidth, size} : TRect{r.fX + from, r.fY, size, r.fHeight};
}

void DrawBar(TPDFUtil* self, const Painter& paint, TPDFCompoScrollBar* bar)
{
    if (!bar->fFlags) return;
    // Placed before the clip test, because TPDFCompo_HitTest relies on the thumb and the disabled
    // bit even when this draw leaves the bar unpainted.
    PlaceThumb(self, bar);
    const TRect& r = bar->fRect;
    if (!paint.Meets(r)) return;
    // A disabled bar is one flat area without buttons or thumb, and BarTakes refuses presses on
    // it.
    if (bar->fFlags & TOVA_PDFCOMPO_BAR_DISABLED) {
        paint.Fill(r, TOVA_PDFCOMPO_COLOUR_HIGHLIGHT);
        return;
    }
    paint.Fill(r, TOVA_PDFCOMPO_COLOUR_TROUGH);
    const int32_t w = bar->fWidth;
    if (bar->fFlags & TOVA_PDFCOMPO_BAR_VERTICAL) {
        // The button is cut to the bar's length, so on a very short bar the two buttons overlap
        // but stay inside the bar.
        paint.Raised(TRect{r.fX, r.fY, r.fWidth, Clamp(w, 0, r.fHeight)});
        paint.Raised(TRect{r.fX, r.fY + r.fHeight - Clamp(w, 0, r.fHeight), r.fWidth, Clamp(w, 0, r.fHeight)});
    } else {
        paint.Raised(TRect{r.fX, r.fY, Clamp(w, 0, r.fWidth), r.fHeight});
        paint.Raised(TRect{r.fX + r.fWidth - Clamp(w, 0, r.fWidth), r.fY, Clamp(w, 0, r.fWidth), r.fHeight});
    }
    if (!TRect_IsEmpty(&bar->fThumb)) paint.Raised(bar->fThumb);
}

void DrawProgress(TPDFUtil* self, const Painter& paint)
{
    TPDFCompoValueBox* box = &self->fCompo.fProgress;
    if (!box->fFlags) return;
    box->fValue = TPDFUtil_ProgressPercent(self);
    if (!paint.Meets(box->fRect)) return;
    paint.Fill(box->fRect, TOVA_PDFCOMPO_COLOUR_TROUGH);
    // A negative percentage means there is no progress to show, and the box stays an empty trough.
    if (box->fValue < 0) return;
    TRect inner = box->fRect;
    TRect_Inset(&inner, kProgressInset, kProgressInset);
    // The inset takes 5 pixels from each side, so a box 50 wide has 40 to fill, and 45 percent
    // paints 18 of them.
    inner.fWidth = int32_t(int64_t(inner.fWidth) * Clamp(box->fValue, 0, 100) / 100);
    paint.Fill(inner, TOVA_PDFCOMPO_COLOUR_FACE);
}

void DrawPage(TPDFUtil* self, const Painter& paint)
{
    TPDFCompoPageBox* box = &self->fCompo.fPage;
    if (!box->fFlags) return;
    box->fPage = TPDFUtil_CurrentPage(self);
    // The viewer answers -1 when it has no visible page; the document's own current page then
    // takes its place.
    if (box->fPage < 0 && self->fDoc) box->fPage = TDocJoin_CurrentPage(self->fDoc);
    // A count of -1 is kept as it is and drawn as "-/-", like a count of 0. A new layout sets it
    // back to 0, after which the next draw reads the real count again.
    if (box->fCount != -1) box->fCount = self->fDoc ? TDocJoin_NumPages(self->fDoc) : 0;
    if (!paint.Meets(box->fRect)) return;
    paint.Fill(box->fRect, TOVA_PDFCOMPO_COLOUR_TROUGH);
    char text[kMaxText];
    int32_t n = 0;
    if (box->fCount > 0) {
        // Pages are counted from 0 inside and from 1 on screen: page 2 of 10 is drawn as "3/10".
        n += tova_format_dec(text + n, box->fPage + 1);
        text[n++] = '/';
        n += tova_format_dec(text + n, box->fCount);
    } else {
        n += tova_format_text(text, "-/-");
    }
    paint.Text(box->fRect, text, n);
}

void DrawScale(TPDFUtil* self, const Painter& paint)
{
    TPDFCompoValueBox* box = &self->fCompo.fScale;
    if (!box->fFlags) return;
    box->fValue = TPDFUtil_ScalePercent(self);
    if (!paint.Meets(box->fRect)) return;
    paint.Fill(box->fRect, TOVA_PDFCOMPO_COLOUR_TROUGH);
    char text[kMaxText];
    int32_t n = tova_format_dec(text, box->fValue);
    text[n++] = '%';
    paint.Text(box->fRect, text, n);
}

void DrawMap(const TPDFCompoMapBox* map, const Painter& paint)
{
    const TRect& r = map->fRect;
    // Besides showing an unknown download as wholly absent, this keeps a height of 0 away from the
    // divisions below.
    if (map->fTotal < 0 || !map->fCells || r.fHeight <= 0) {
        paint.Fill(r, TOVA_PDFCOMPO_COLOUR_ABSENT);
        return;
    }
    const int64_t h = r.fHeight;
    // Rows of one colour go out as one rectangle.
    int32_t run_start = 0;
    tova_bool run_present = map->fCells[0] != 0;
    // The loop runs one row past the end so that the last run is painted too; the row test in
    // front of the lookup keeps that extra pass from reading beyond the cells.
    for (int32_t i = 1; i <= r.fHeight; ++i) {
        // Rows are scaled onto the cells: row 50 of 200 reads the cell a quarter of the way along.
        const tova_bool present = i < r.fHeight && map->fCells[int64_t(i) * TOVA_DOCJOIN_PROGRESS_CELLS / h] != 0;
        if (i < r.fHeight && present == run_present) continue;
        paint.Fill(TRect{r.fX, r.fY + run_start, r.fWidth, i - run_start},
                   run_present ? TOVA_PDFCOMPO_COLOUR_PRESENT : TOVA_PDFCOMPO_COLOUR_ABSENT);
        run_start = i;
        run_present = present;
    }
    const int64_t kilobytes = map->fTotal / 1024;
    for (int32_t i = 1; i < r.fHeight; ++i) {
        // A mark is drawn where the row's kilobyte position enters a new multiple of 300. For 3000
        // KB on 200 rows, i = 19 stands at 285 and i = 20 at 300, so the first mark is at row 19.
        // Several multiples within one row share a mark.
        const int64_t before = kilobytes * (i - 1) / h / kMarkKilobytes;
        const int64_t now = kilobytes * i / h / kMarkKilobytes;
        if (now != before) paint.Fill(TRect{r.fX, r.fY + i - 1, kMarkWidth, kEdge}, TOVA_PDFCOMPO_COLOUR_TEXT);
    }
    paint.Fill(TRect{r.fX, r.fY, kEdge, r.fHeight}, TOVA_PDFCOMPO_COLOUR_TEXT);
}

void DrawKilobytes(const TPDFCompoMapBox* box, const Painter& paint)
{
    paint.Fill(box->fRect, TOVA_PDFCOMPO_COLOUR_TROUGH);
    if (box->fTotal < 0) return;
    int32_t present_cells = 0;
    if (box->fCells)
        for (int32_t i = 0; i < TOVA_DOCJOIN_PROGRESS_CELLS; ++i) present_cells += box->fCells[i] != 0;
    const int32_t total = box->fTotal / 1024;
    // An estimate from the share of nonzero cells, not a byte count: 800 KB with half of the cells
    // set shows "400/800KB".
    const int32_t present = int32_t(int64_t(total) * present_cells / TOVA_DOCJOIN_PROGRESS_CELLS);
    char text[kMaxText];
    int32_t n = tova_format_dec(text, present);
    text[n++] = '/';
    n += tova_format_dec(text + n, total);
    n += tova_format_text(text + n, "KB");
    paint.Text(box->fRect, text, n);
}

void DrawSide(TPDFUtil* self, const Painter& paint)
{
    if (!SideShown(self)) return;
    TPDFCompo* c = &self->fCompo;
    const int32_t total = self->fDoc ? TDocJoin_FileSize(self->fDoc) : -1;
    const int8_t* cells = self->fDoc ? TDocJoin_DebugBar(self->fDoc) : nullptr;
    // Both boxes borrow the document's cell array. It is fetched again at each draw and read only
    // by the two calls below, so the pointer must not be used after the document has gone.
    c->fMap.fTotal = c->fKilo.fTotal = total;
    c->fMap.fCells = c->fKilo.fCells = cells;
    if (paint.Meets(c->fMap.fRect)) DrawMap(&c->fMap, paint);
    if (paint.Meets(c->fKilo.fRect)) DrawKilobytes(&c->fKilo, paint);
}

tova_bool BarTakes(const TPDFCompoScrollBar& bar, int32_t x, int32_t y)
{
    return bar.fFlags && !(bar.fFlags & TOVA_PDFCOMPO_BAR_DISABLED) && TRect_IsPointIn(&bar.fRect, x, y);
}

}  // namespace

// The order of the cuts decides who gets the corners. With all components, a side width of 100 and
// bars of 16, a window of 800 by 600 gives a side strip of 100 by 600, a status strip of 700 by
// 20, a vertical bar of 16 by 580, a horizontal bar of 684 by 16 and a page view of 684 by 564.
void TPDFCompo_Layout(TPDFUtil* self)
{
    // The reset leaves components that are switched off with zero flags, and it empties the thumbs
    // until the next draw places them.
    TPDFCompo* c = &self->fCompo;
    *c = TPDFCompo{};
    const int32_t window_width = self->fWindow ? Clamp(int32_t(self->fWindow->width), 0, TOVA_INT_MAX) : 0;
    const int32_t window_height = self->fWindow ? Clamp(int32_t(self->fWindow->height), 0, TOVA_INT_MAX) : 0;
    TRect work{0, 0, window_width, window_height};
    const uint32_t flags = self->fCompoFlags;
    if (flags & TOVA_PDFCOMPO_SIDE) {
        c->fSide = CutRight(&work, self->fSideWidth);
        // The kilobyte box is the side strip's foot, as high as the status strip.
        TRect side = c->fSide;
        c->fKilo.fRect = CutBottom(&side, TOVA_PDFCOMPO_STATUS_HEIGHT);
        c->fMap.fRect = side;
        c->fMap.fFlags = c->fKilo.fFlags = 1;
    }
    if (flags & kStatusBits) {
        // Page and progress are cut from the left before scale is cut from the right, so a strip
        // 120 wide gives them 100, 20 and 0. What remains is the status text's.
        TRect strip = CutBottom(&work, TOVA_PDFCOMPO_STATUS_HEIGHT);
        if (flags & TOVA_PDFCOMPO_PAGE) {
            c->fPageRect = c->fPage.fRect = CutLeft(&strip, TOVA_PDFCOMPO_PAGE_WIDTH);
            c->fPage.fFlags = 1;
        }
        if (flags & TOVA_PDFCOMPO_PROGRESS) {
            c->fProgressRect = c->fProgress.fRect = CutLeft(&strip, TOVA_PDFCOMPO_PROGRESS_WIDTH);
            c->fProgress.fFlags = 1;
        }
        if (flags & TOVA_PDFCOMPO_SCALE) {
            c->fScaleRect = c->fScale.fRect = CutRight(&strip, TOVA_PDFCOMPO_SCALE_WIDTH);
            c->fScale.fFlags = 1;
        }
        c->fStatusText = strip;
    }
    if (flags & TOVA_PDFCOMPO_VSCROLL)
        c->fVBar = TPDFCompoScrollBar{TOVA_PDFCOMPO_BAR_VERTICAL, self->fBarWidth, CutRight(&work, self->fBarWidth), {}};
    if (flags & TOVA_PDFCOMPO_HSCROLL)
        c->fHBar =
            TPDFCompoScrollBar{TOVA_PDFCOMPO_BAR_HORIZONTAL, self->fBarWidth, CutBottom(&work, self->fBarWidth), {}};
    c->fPageView = work;
    TPDFUtil_SetDeviceSize(self, work.fWidth, work.fHeight);
}

void TPDFCompo_SetFlags(TPDFUtil* self, uint32_t flags)
{
    // Bits outside the mask keep their value, whatever the caller passes.
    self->fCompoFlags = (self->fCompoFlags & ~TOVA_PDFCOMPO_MASK) | (flags & TOVA_PDFCOMPO_MASK);
    // Without a window the word is only stored, and it takes effect at the next layout.
    if (!self->fWindow) return;
    TPDFCompo_Layout(self);
    (void)TPDFUtil_ApplyLayout(self);
    TPDFUtil_InvalidateLayout(self);
    TPDFUtil_Resume(self);
    TPDFUtil_Schedule(self);
}

uint32_t TPDFCompo_Flags(TPDFUtil* self) { return self->fCompoFlags & TOVA_PDFCOMPO_MASK; }

// Stores the width only; the bars change at the next TPDFCompo_Layout.
void TPDFCompo_SetBarWidth(TPDFUtil* self, int32_t width) { self->fBarWidth = width; }

void TPDFCompo_Draw(TPDFUtil* self, void* port, const TRect* clip)
{
    const Painter paint(self, port, clip);
    DrawBar(self, paint, &self->fCompo.fVBar);
    DrawBar(self, paint, &self->fCompo.fHBar);
    DrawProgress(self, paint);
    DrawPage(self, paint);
    DrawScale(self, paint);
    DrawSide(self, paint);
}

int32_t TPDFCompo_HitTest(TPDFUtil* self, int32_t x, int32_t y)
{
    // Pointer points are the pane's; the components lie in the window.
    x -= self->fEmbedRect.fX;
    y -= self->fEmbedRect.fY;
    const TPDFCompo* c = &self->fCompo;
    const TPDFCompoScrollBar& v = c->fVBar;
    if (BarTakes(v, x, y)) {
        const int32_t at = y - v.fRect.fY;
        const int32_t thumb_top = v.fThumb.fY - v.fRect.fY;
        const int32_t thumb_end = thumb_top + v.fThumb.fHeight;
        // Buttons turn pages, the track scrolls, and a press on the thumb does nothing. On a bar
        // 232 high and 16 wide with its thumb from 66 to 166, 10 goes a page back, 40 scrolls up,
        // 100 is ignored, 200 scrolls down and 220 goes a page on.
        if (at <= v.fWidth)
            (void)TPDFUtil_GoRelative(self, -1);
        else if (at < thumb_top)
            (void)TPDFUtil_MoveVertical(self, -TOVA_PDFCOMPO_SCROLL_STEP);
        else if (at >= thumb_end && at >= v.fRect.fHeight - v.fWidth)
            (void)TPDFUtil_GoRelative(self, 1);
        else if (at >= thumb_end)
            (void)TPDFUtil_MoveVertical(self, TOVA_PDFCOMPO_SCROLL_STEP);
    }
    const TPDFCompoScrollBar& h = c->fHBar;
    if (BarTakes(h, x, y)) {
        const int32_t at = x - h.fRect.fX;
        const int32_t thumb_start = h.fThumb.fX - h.fRect.fX;
        // The horizontal bar has no page steps: its buttons and its track both scroll by the same
        // amount.
        if (at <= thumb_start)
            (void)TPDFUtil_MoveLeft(self, TOVA_PDFCOMPO_SCROLL_STEP);
        else if (at >= thumb_start + h.fThumb.fWidth)
            (void)TPDFUtil_MoveRight(self, TOVA_PDFCOMPO_SCROLL_STEP);
    }
    if (SideShown(self) && TRect_IsPointIn(&c->fMap.fRect, x, y) && self->fScatterContent)
        TScatterContent_DebugPrint(self->fScatterContent);
    return TRect_IsPointIn(&c->fPageView, x, y) ? TOVA_E_NOTFOUND : TOVA_E_OK;
}

tova_bool TPDFPlugin_ClassInit(TNSPlugin*, tova_pix, TNSPlugin_Class*)
{
    return TPDFUtil_InitializePackage() != 0 ? tova_true : tova_false;
}

void TPDFPlugin_ClassFin(TNSPlugin*, tova_pix, TNSPlugin_Class*) { TPDFUtil_FinalizePackage(); }

}  // namespace tova2
