// The viewer's own components inside the plug-in window (scroll bars, the
// status strip with page number, scale and progress, the debug map of what is
// held), and the pointer over the page with its link modes.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content.h"

namespace {

constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kDisabledTrack = 0xE0E0E0;
constexpr uint32_t kFace = 0xC0C0C0;
constexpr uint32_t kDarkEdge = 0x606060;
constexpr uint32_t kLightEdge = 0xE0E0E0;
constexpr uint32_t kText = 0xFFFFFF;
constexpr uint32_t kHeld = 0x00FF00;
constexpr uint32_t kNotHeld = 0;
constexpr uint32_t kTick = 0xFFFFFF;
constexpr int32_t kKilobyteWidth = 100;
// DrawDebug treats the map from TDocJoin_DebugBar as this many cells and reads every one of them,
// so the constant must match the length of that map.
constexpr int32_t kDebugCells = 1024;
constexpr int32_t kTickKilobytes = 300;
constexpr int32_t kPageStep = 100;
// Means that the point lies in the page view. ComponentsHit returns it for any such point,
// PointerDown only where the link mode did not simply consume the press with TOVA_E_OK.
constexpr int32_t kInView = -5;
// Any one of these bits is enough for the layout to reserve the strip along the bottom.
constexpr uint32_t kStatusStrip =
    TOVA_PDFUTIL_COMPO_PROGRESS | TOVA_PDFUTIL_COMPO_PAGENUM | TOVA_PDFUTIL_COMPO_SCALE | TOVA_PDFUTIL_COMPO_DEBUGKB;
constexpr uint32_t kPointerHeld = 0x80;
constexpr int32_t kNavigateSlice = 50;

bool Shown(const TPDFUtil* self) { return self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN; }

// A window too small for a component leaves it empty, never negative.
int32_t Take(int32_t* room, int32_t want)
{
    // With 20 left, a want of 30 yields 20 and leaves 0; a want of -5 yields 0 and leaves the 20
    // untouched.
    const int32_t taken = want < *room ? (want > 0 ? want : 0) : *room;
    *room -= taken;
    return taken;
}

// The drawing of one paint: the window's origin in the port, and the part of
// the port the paint may touch.
struct Painter {
    TPDFUtil* fViewer;
    void* fPort;
    TRect fOrigin;
    TRect fUpdate;

    void Fill(const TRect& r, uint32_t color) const
    {
        const TRect placed{r.fX + fOrigin.fX, r.fY + fOrigin.fY, r.fWidth, r.fHeight};
        TRect part{};
        // Empty and negative sizes are dropped here, which lets callers pass computed widths, such
        // as the progress fill in a very narrow cell, without checking them first.
        if (r.fWidth <= 0 || r.fHeight <= 0 || !TRect_IntersectRect(&placed, &fUpdate, &part)) return;
        TPDFUtil_FillRect(fViewer, fPort, &part, color);
    }
    void Text(const TPDFStatusCompo& c, const char* text) const
    {
        const TRect placed{c.fRect.fX + fOrigin.fX, c.fRect.fY + fOrigin.fY, c.fRect.fWidth, c.fRect.fHeight};
        TRect part{};
        if (!TRect_IntersectRect(&placed, &fUpdate, &part)) return;
        // The whole cell is passed, not the clipped part, so the rectangle the text is placed
        // against stays the same whichever strip of the window is being repainted.
        TPDFUtil_DrawText(fViewer, fPort, c.fFont, text, int32_t(strlen(text)), &placed, kText);
    }
    void Button(const TRect& r) const
    {
        Fill(r, kFace);
        Fill(TRect{r.fX, r.fY + r.fHeight - 2, r.fWidth, 2}, kDarkEdge);
        Fill(TRect{r.fX + r.fWidth - 2, r.fY, 2, r.fHeight}, kDarkEdge);
        // The light edges go on last and stop 2 pixels short, which leaves the top right and
        // bottom left corners to the dark edge.
        Fill(TRect{r.fX, r.fY, r.fWidth - 2, 2}, kLightEdge);
        Fill(TRect{r.fX, r.fY, 2, r.fHeight - 2}, kLightEdge);
    }
};

// The thumb follows the visible part of the extent; an extent that fits the
// view, or link selection, leaves the bar disabled.
void PlaceThumb(TPDFUtil* self, TPDFScrollBar* bar)
{
    const bool vertical = bar->fFlags & TOVA_PDFSCROLL_VERTICAL;
    const int64_t extent = vertical ? self->fExtentRect.fHeight : self->fExtentRect.fWidth;
    bar->fFlags &= ~uint32_t(TOVA_PDFSCROLL_DISABLED);
    // LayoutComponents resets the extent to 1 by 1, so the bars stay disabled after a layout until
    // a real extent is stored. This test also keeps zero out of the divisions below.
    if (extent <= 1 || self->fLinkMode == TOVA_PDFLINKMODE_SELECT) {
        bar->fFlags |= TOVA_PDFSCROLL_DISABLED;
        return;
    }
    const int32_t w = bar->fBarWidth;
    const int64_t start = vertical ? self->fVisibleRect.fY : self->fVisibleRect.fX;
    const int64_t length = vertical ? self->fVisibleRect.fHeight : self->fVisibleRect.fWidth;
    // The thumb moves only between the two arrow buttons, each as long as the bar is wide.
    const int64_t inner = (vertical ? bar->fTrack.fHeight : bar->fTrack.fWidth) - 2 * w;
    // For a vertical track of 400 with width 16, inner is 368. An extent of 1000 with 500 visible
    // from 250 gives from = 16 + 92 = 108 and to = 16 + 276 = 292, so the thumb is 184 long. The
    // products are 64-bit because a long document times the track length can exceed 32 bits.
    const int32_t from = int32_t(w + start * inner / extent);
    const int32_t to = int32_t(w + (start + length) * inner / extent);
    bar->fThumb = bar->fTrack;
    if (vertical) {
        bar->fThumb.fY = bar->fTrack.fY + from;
        bar->fThumb.fHeight = to - from;
    } else {
        bar->fThumb.fX = bar->fTrack.fX + from;
        bar->fThumb.fWidth = to - from;
    }
}

void DrawScrollBar(const Painter& p, const TPDFScrollBar& bar)
{
    if (bar.fFlags & TOVA_PDFSCROLL_DISABLED) {
        p.Fill(bar.fTrack, kDisabledTrack);
        return;
    }
    p.Fill(bar.fTrack, kGrey);
    p.Button(bar.fThumb);
    const TRect& t = bar.fTrack;
    const int32_t w = bar.fBarWidth;
    // The arrow buttons sit at the ends of the track, in the stretch that PlaceThumb keeps out of
    // the thumb's range.
    if (bar.fFlags & TOVA_PDFSCROLL_VERTICAL) {
        p.Button(TRect{t.fX, t.fY, t.fWidth, w});
        p.Button(TRect{t.fX, t.fY + t.fHeight - w, t.fWidth, w});
    } else {
        p.Button(TRect{t.fX, t.fY, w, t.fHeight});
        p.Button(TRect{t.fX + t.fWidth - w, t.fY, w, t.fHeight});
    }
}

void DrawPageNumber(TPDFUtil* self, const Painter& p)
{
    TPDFStatusCompo& c = self->fPageNumber;
    c.fValue = TPDFUtil_MostVisiblePage(self);
    // A negative answer means no page could be named as most visible, so the current page of the
    // handle stands in. If that is negative too, a dash is shown.
    if (c.fValue < 0) c.fValue = TDocJoin_CurrentPage(self->fHandle);
    const int32_t count = TPDFUtil_NumPages(self);
    // A count of -1 leaves the last known count in place, so the total does not vanish from the
    // display while the count is unavailable.
    if (count != -1) c.fCount = count;
    p.Fill(c.fRect, kGrey);
    char text[40];
    if (c.fCount <= 0)
        snprintf(text, sizeof text, "-/-");
    else if (c.fValue < 0)
        snprintf(text, sizeof text, "-/%d", c.fCount);
    else
        snprintf(text, sizeof text, "%d/%d", c.fValue + 1, c.fCount);
    p.Text(c, text);
}

// Draws both views of the same map: a column with one line per pixel row, and a text with the
// amount held. A null map counts as nothing held, and a negative file size as unknown.
void DrawDebug(TPDFUtil* self, const Painter& p)
{
    const uint8_t* map = TDocJoin_DebugBar(self->fHandle);
    const int32_t size = TDocJoin_FileSize(self->fHandle);
    self->fDebugMap.fValue = self->fDebugKB.fValue = size;
    if (self->fDisplayFlag & TOVA_PDFUTIL_COMPO_DEBUGMAP) {
        const TRect& r = self->fDebugMap.fRect;
        if (size < 0) {
            p.Fill(r, kNotHeld);
        } else {
            const int64_t kb = size / 1024;
            for (int32_t i = 0; i < r.fHeight; i++) {
                // Scales the row to a cell: in a bar 512 high, row 100 reads cell 200. Since i
                // stays below the height, the index stays below kDebugCells.
                const bool held = map && map[int64_t(i) * kDebugCells / r.fHeight];
                p.Fill(TRect{r.fX, r.fY + i, r.fWidth, 1}, held ? kHeld : kNotHeld);
                // The remainder drops when the next row passes a multiple of 300 KB. With 1024 KB
                // over 512 rows, row 149 goes from 298 to 300, the remainder falls from 298 to 0,
                // and the tick covers rows 148 and 149. Drawing it one row up keeps the next row's
                // fill from painting over it.
                if (kb * (i + 1) / r.fHeight % kTickKilobytes < kb * i / r.fHeight % kTickKilobytes)
                    p.Fill(TRect{r.fX, r.fY + i - 1, 20, 2}, kTick);
            }
        }
    }
    if (self->fDisplayFlag & TOVA_PDFUTIL_COMPO_DEBUGKB) {
        p.Fill(self->fDebugKB.fRect, kGrey);
        if (size >= 0) {
            int32_t cells = 0;
            for (int32_t i = 0; map && i < kDebugCells; i++) cells += map[i] != 0;
            const int32_t total = size / 1024;
            char text[40];
            // An estimate from whole cells: 256 of 1024 cells set in a file of 2048 KB prints
            // "512/2048KB".
            snprintf(text, sizeof text, "%d/%dKB", int32_t(int64_t(total) * cells / kDebugCells), total);
            p.Text(self->fDebugKB, text);
        }
    }
}

// Forgets a link or outline action still awaited. The abort setting is held both in fFlag and in
// the handle, so both are cleared together.
void ClearActions(TPDFUtil* self)
{
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_LINK_PENDING | TOVA_PDFUTIL_OUTLINE_PENDING | TOVA_PDFUTIL_ABORT_ACTION);
    TDocJoin_SetAbortAction(self->fHandle, 0);
}

// Marks a link action as expected, and must run before the call that triggers the action. The
// handle is told to abort the action or carry it out according to the display flag, and an abort
// noted earlier is dropped.
void ArmLink(TPDFUtil* self)
{
    self->fFlag = (self->fFlag | TOVA_PDFUTIL_LINK_PENDING) & ~uint32_t(TOVA_PDFUTIL_ABORT_ACTION);
    TDocJoin_SetAbortAction(self->fHandle, (self->fDisplayFlag & TOVA_PDFUTIL_DISPLAYFLAG_ABORT_ACTION) ? 1 : 0);
}

bool InView(const TPDFUtil* self, int32_t x, int32_t y) { return TRect_IsPointIn(&self->fViewRect, x, y); }

}  // namespace

// Cuts the components off the window one after another, and the page gets what is left; the order
// decides who owns the corners. With 800 by 600, a debug map of 20, a strip of 24 and bars of 16,
// the map takes x 780 at full height, the strip y 576 at width 780, the vertical bar x 764 down to
// 576, the horizontal bar y 560 at width 764, and the view is 764 by 560.
void TPDFUtil_LayoutComponents(TPDFUtil* self)
{
    const uint32_t flags = self->fDisplayFlag;
    int32_t width = self->fWindow ? int32_t(self->fWindow->width) : 0;
    int32_t height = self->fWindow ? int32_t(self->fWindow->height) : 0;
    // Everything is reset first, so a component whose flag is now off keeps no rectangle from the
    // previous layout.
    for (TPDFStatusCompo* c : {&self->fProgress, &self->fSpacer, &self->fPageNumber, &self->fScaleCompo,
                               &self->fDebugMap, &self->fDebugKB}) {
        *c = TPDFStatusCompo{};
        c->fFont = self->fComponentFont;
        c->fValue = -1;
    }
    self->fVScroll = TPDFScrollBar{TOVA_PDFSCROLL_VERTICAL, self->fScrollBarWidth, {}, {}};
    self->fHScroll = TPDFScrollBar{TOVA_PDFSCROLL_HORIZONTAL, self->fScrollBarWidth, {}, {}};
    if (flags & TOVA_PDFUTIL_COMPO_DEBUGMAP) {
        const int32_t w = Take(&width, self->fDebugBarWidth);
        self->fDebugMap.fRect = TRect{width, 0, w, height};
    }
    if (flags & kStatusStrip) {
        const int32_t h = Take(&height, self->fComponentHeight);
        int32_t room = width, x = 0;
        // Places the cells from left to right. In a narrow window the later ones shrink or end up
        // empty, since each takes only from the room that is left.
        auto piece = [&](TPDFStatusCompo* c, uint32_t bit, int32_t want) {
            if (!(flags & bit)) return;
            const int32_t w = Take(&room, want);
            c->fRect = TRect{x, height, w, h};
            x += w;
        };
        piece(&self->fPageNumber, TOVA_PDFUTIL_COMPO_PAGENUM, self->fPageNumberWidth);
        piece(&self->fScaleCompo, TOVA_PDFUTIL_COMPO_SCALE, self->fScaleWidth);
        piece(&self->fDebugKB, TOVA_PDFUTIL_COMPO_DEBUGKB, kKilobyteWidth);
        // Whatever remains goes to the progress bar or, without one, to the spacer, so that the
        // strip is painted across its full width.
        TPDFStatusCompo* rest = (flags & TOVA_PDFUTIL_COMPO_PROGRESS) ? &self->fProgress : &self->fSpacer;
        rest->fRect = TRect{x, height, room, h};
    }
    if (flags & TOVA_PDFUTIL_COMPO_VSCROLL) {
        const int32_t w = Take(&width, self->fScrollBarWidth);
        self->fVScroll.fTrack = TRect{width, 0, w, height};
    }
    if (flags & TOVA_PDFUTIL_COMPO_HSCROLL) {
        const int32_t h = Take(&height, self->fScrollBarWidth);
        self->fHScroll.fTrack = TRect{0, height, width, h};
    }
    // Placeholder values: an extent of 1 makes PlaceThumb disable both bars.
    self->fVisibleRect = self->fExtentRect = TRect{0, 0, 1, 1};
    TPDFUtil_SetDeviceSize(self, width, height);
    // Kept in window coordinates, the same as those of the pointer calls, and therefore usable by
    // InView without any offset.
    self->fViewRect = TRect{0, 0, width, height};
}

void TPDFUtil_DrawComponents(TPDFUtil* self, void* port, const TRect* origin, const TRect* update)
{
    if (!self->fWindow) return;
    const Painter p{self, port, *origin, *update};
    const uint32_t flags = self->fDisplayFlag;
    if (flags & TOVA_PDFUTIL_COMPO_VSCROLL) {
        PlaceThumb(self, &self->fVScroll);
        DrawScrollBar(p, self->fVScroll);
    }
    if (flags & TOVA_PDFUTIL_COMPO_HSCROLL) {
        PlaceThumb(self, &self->fHScroll);
        DrawScrollBar(p, self->fHScroll);
    }
    if (flags & TOVA_PDFUTIL_COMPO_PROGRESS) {
        TPDFStatusCompo& c = self->fProgress;
        c.fValue = TPDFUtil_DownloadPercent(self);
        p.Fill(c.fRect, kGrey);
        // A value of -1 means there is no content to measure, and only the grey background is
        // drawn.
        if (c.fValue >= 0) {
            const int32_t inner = c.fRect.fWidth - 10;
            // The fill keeps a margin of 5 pixels on each side: a cell 210 wide at 50 percent gets
            // a bar of 100.
            p.Fill(TRect{c.fRect.fX + 5, c.fRect.fY + 5, inner * c.fValue / 100, c.fRect.fHeight - 10}, kFace);
        }
    } else if (flags & kStatusStrip) {
        p.Fill(self->fSpacer.fRect, kGrey);
    }
    if (flags & TOVA_PDFUTIL_COMPO_PAGENUM) DrawPageNumber(self, p);
    if (flags & TOVA_PDFUTIL_COMPO_SCALE) {
        TPDFStatusCompo& c = self->fScaleCompo;
        c.fValue = TPDFUtil_Scale(self);
        p.Fill(c.fRect, kGrey);
        char text[24];
        snprintf(text, sizeof text, "%d%%", c.fValue);
        p.Text(c, text);
    }
    if (self->fDebugBarWidth > 0) DrawDebug(self, p);
}

// Acts on a press in a scroll bar or in the debug map, then reports whether the point was in the
// page view. The scroll bars lie outside that view, so a press on them returns 0.
int32_t TPDFUtil_ComponentsHit(TPDFUtil* self, int32_t x, int32_t y)
{
    TPDFScrollBar* v = &self->fVScroll;
    if ((self->fDisplayFlag & TOVA_PDFUTIL_COMPO_VSCROLL) && TRect_IsPointIn(&v->fTrack, x, y)) {
        // The thumb is placed afresh because the view may have scrolled, or the link mode changed,
        // since the last paint.
        PlaceThumb(self, v);
        if (!(v->fFlags & TOVA_PDFSCROLL_DISABLED)) {
            const int32_t bottom = v->fTrack.fY + v->fTrack.fHeight;
            // The arrow has to be tested before the thumb, because it lies above the thumb as
            // well. With a track from 0 to 400, width 16 and a thumb from 108 to 292, y 10 goes
            // back a page, 50 scrolls up by 100, 200 does nothing, 300 scrolls down by 100 and 390
            // goes on a page.
            if (y - v->fTrack.fY <= v->fBarWidth)
                TPDFUtil_GoPage(self, -1);
            else if (y <= v->fThumb.fY)
                TPDFUtil_ScrollDownOnly(self, -kPageStep);
            else if (y >= v->fThumb.fY + v->fThumb.fHeight)
                y > bottom - v->fBarWidth ? TPDFUtil_GoPage(self, 1) : TPDFUtil_ScrollDownOnly(self, kPageStep);
        }
    }
    TPDFScrollBar* h = &self->fHScroll;
    if ((self->fDisplayFlag & TOVA_PDFUTIL_COMPO_HSCROLL) && TRect_IsPointIn(&h->fTrack, x, y)) {
        PlaceThumb(self, h);
        if (!(h->fFlags & TOVA_PDFSCROLL_DISABLED)) {
            // Unlike the vertical bar, the arrows here have no action of their own: everything on
            // either side of the thumb scrolls by the same step.
            if (x <= h->fThumb.fX)
                TPDFUtil_ScrollLeft(self, kPageStep);
            else if (x >= h->fThumb.fX + h->fThumb.fWidth)
                TPDFUtil_ScrollRight(self, kPageStep);
        }
    }
    if ((self->fDisplayFlag & TOVA_PDFUTIL_COMPO_DEBUGMAP) && self->fScatterContent &&
        TRect_IsPointIn(&self->fDebugMap.fRect, x, y))
        TScatterContent_DebugDump(self->fScatterContent);
    return InView(self, x, y) ? kInView : 0;
}

// Replaces just the bits within TOVA_PDFUTIL_COMPO_ALL; other bits of fDisplayFlag survive, and
// other bits in the argument are ignored. Without a window the flags are only stored.
void TPDFUtil_SetDisplayFlags(TPDFUtil* self, uint32_t flags)
{
    self->fDisplayFlag = (self->fDisplayFlag & ~uint32_t(TOVA_PDFUTIL_COMPO_ALL)) | (flags & TOVA_PDFUTIL_COMPO_ALL);
    if (!self->fWindow) return;
    // The layout changes the device size and resets the visible and extent rectangles, so it comes
    // before work is resumed and a redraw requested.
    TPDFUtil_LayoutComponents(self);
    TPDFUtil_Resume(self);
    TPDFUtil_Schedule(self);
    TPDFUtil_RequestRedraw(self);
}

uint32_t TPDFUtil_DisplayFlags(const TPDFUtil* self) { return self->fDisplayFlag & TOVA_PDFUTIL_COMPO_ALL; }

// Only stored here. The bars carry their own copy of the width, which LayoutComponents refreshes.
void TPDFUtil_SetScrollBarWidth(TPDFUtil* self, int32_t width) { self->fScrollBarWidth = width; }

// The sizes and the font reach the components at the next LayoutComponents. All sizes must be
// positive.
void TPDFUtil_SetComponentSizes(TPDFUtil* self, int32_t page_number_width, int32_t scale_width, int32_t height,
                                int32_t font)
{
    TOVA_ASSERT(page_number_width > 0 && "in_pagenum_compo_width > 0");
    TOVA_ASSERT(scale_width > 0 && "in_scale_compo_width > 0");
    TOVA_ASSERT(height > 0 && "in_height > 0");
    self->fPageNumberWidth = page_number_width;
    self->fScaleWidth = scale_width;
    self->fComponentHeight = height;
    self->fComponentFont = font;
}

void TPDFUtil_SetDebugBar(TPDFUtil* self, int32_t width) { self->fDebugBarWidth = width; }

// Returns -1 without content, 100 when nothing is open, and otherwise 1 to 99 as long as received
// does not exceed total, so that an unfinished download never reads as complete.
int32_t TPDFUtil_DownloadPercent(TPDFUtil* self)
{
    if (!self->fScatterContent) return -1;
    int32_t open = 0, counted = 0, total = 0, received = 0;
    TScatterContent_GetProgress(self->fScatterContent, &open, &counted, &total, &received);
    if (open == 0) return 100;
    // While some open items have not been counted, the total is not yet meaningful, so the bar
    // stays at its minimum.
    if (counted < open || total <= 0) return 1;
    // 500 of 1000 bytes gives 49 + 1 = 50. The 64-bit product matters, since 98 times the received
    // bytes passes 32 bits at about 22 MB.
    return int32_t(int64_t(received) * 98 / total + 1);
}

// Needs a shown document; otherwise it fails and the old mode stays. A press in progress is
// aborted before the mode changes, so it cannot be finished under different rules.
int32_t TPDFUtil_SetLinkMode(TPDFUtil* self, int32_t mode)
{
    if (!Shown(self)) return TOVA_E_GENERIC;
    TDocJoin_MouseAbort(self->fHandle);
    self->fModeFlag &= ~kPointerHeld;
    self->fLinkMode = mode;
    // Entering a link mode keeps a pending link but drops a pending outline action; leaving for
    // another mode does the reverse.
    if (mode == TOVA_PDFLINKMODE_SELECT || mode == TOVA_PDFLINKMODE_TRACK) {
        self->fFlag &= ~uint32_t(TOVA_PDFUTIL_OUTLINE_PENDING | TOVA_PDFUTIL_ABORT_ACTION);
        TDocJoin_SetLinkMode(self->fHandle, 1);
    } else {
        TDocJoin_SetLinkMode(self->fHandle, 0);
        self->fFlag &= ~uint32_t(TOVA_PDFUTIL_LINK_PENDING | TOVA_PDFUTIL_ABORT_ACTION);
        TDocJoin_SetAbortAction(self->fHandle, 0);
    }
    TPDFUtil_Schedule(self);
    return TOVA_E_OK;
}

int32_t TPDFUtil_SetLinkSelectMode(TPDFUtil* self) { return TPDFUtil_SetLinkMode(self, TOVA_PDFLINKMODE_SELECT); }
int32_t TPDFUtil_SetLinkTrackMode(TPDFUtil* self) { return TPDFUtil_SetLinkMode(self, TOVA_PDFLINKMODE_TRACK); }
int32_t TPDFUtil_SetNormalMode(TPDFUtil* self) { return TPDFUtil_SetLinkMode(self, TOVA_PDFLINKMODE_NORMAL); }
int32_t TPDFUtil_SetTextSelectMode(TPDFUtil* self) { return TPDFUtil_SetLinkMode(self, TOVA_PDFLINKMODE_TEXT); }
// The Store calls only write fLinkMode. Unlike SetLinkMode they need no shown document, abort no
// press and do not inform the handle.
void TPDFUtil_StoreLinkSelectMode(TPDFUtil* self) { self->fLinkMode = TOVA_PDFLINKMODE_SELECT; }
void TPDFUtil_StoreNormalMode(TPDFUtil* self) { self->fLinkMode = TOVA_PDFLINKMODE_NORMAL; }
void TPDFUtil_StoreTextSelectMode(TPDFUtil* self) { self->fLinkMode = TOVA_PDFLINKMODE_TEXT; }

tova_bool TPDFUtil_IsLinkSelectMode(const TPDFUtil* self)
{
    return self->fLinkMode == TOVA_PDFLINKMODE_SELECT || self->fLinkMode == TOVA_PDFLINKMODE_TRACK;
}
tova_bool TPDFUtil_IsNormalMode(const TPDFUtil* self) { return self->fLinkMode == TOVA_PDFLINKMODE_NORMAL; }
tova_bool TPDFUtil_IsTextSelectMode(const TPDFUtil* self) { return self->fLinkMode == TOVA_PDFLINKMODE_TEXT; }

// Ends any earlier press, lets the components react, and passes the press to the document only if
// it falls in the page view.
int32_t TPDFUtil_PointerDown(TPDFUtil* self, int32_t x, int32_t y)
{
    self->fModeFlag &= ~kPointerHeld;
    TDocJoin_MouseAbort(self->fHandle);
    TPDFUtil_ComponentsHit(self, x, y);
    if (!InView(self, x, y)) return TOVA_E_OK;
    switch (self->fLinkMode) {
    case TOVA_PDFLINKMODE_NORMAL:
    case TOVA_PDFLINKMODE_GLUE3:
        TDocJoin_MouseDown(self->fHandle, self->fLinkMode, x, y);
        return TOVA_E_OK;
    case TOVA_PDFLINKMODE_TEXT: {
        // Text is picked out of the page's logical structure, fetched first.
        tova_bool held = tova_false;
        const int32_t checked = TPDFUtil_CheckLogicalStructure(self, &held);
        if (checked != TOVA_E_OK) return checked;
        // This press only requests the structure and is not passed on; selecting text takes
        // another press once the structure is held.
        if (!held) return TPDFUtil_WantLogicalStructure(self);
        TDocJoin_MouseDown(self->fHandle, TOVA_PDFLINKMODE_TEXT, x, y);
        return TOVA_E_OK;
    }
    case TOVA_PDFLINKMODE_SELECT:
    case TOVA_PDFLINKMODE_TRACK:
        // The handle gets SELECT for both link modes; the difference between them shows up in
        // PointerMove.
        TDocJoin_MouseDown(self->fHandle, TOVA_PDFLINKMODE_SELECT, x, y);
        return kInView;
    default:
        return kInView;
    }
}

int32_t TPDFUtil_PointerMove(TPDFUtil* self, int32_t x, int32_t y)
{
    if (!InView(self, x, y)) return TOVA_E_OK;
    switch (self->fLinkMode) {
    case TOVA_PDFLINKMODE_NORMAL:
        TDocJoin_MouseMoved(self->fHandle, x, y);
        TPDFUtil_Schedule(self);
        break;
    case TOVA_PDFLINKMODE_TEXT:
    case TOVA_PDFLINKMODE_GLUE3:
        TDocJoin_MouseMoved(self->fHandle, x, y);
        break;
    // Tracking does both: it reports the movement to the document and selects the link under the
    // pointer, where SELECT does only the latter.
    case TOVA_PDFLINKMODE_TRACK:
        TDocJoin_MouseMoved(self->fHandle, x, y);
        TPDFUtil_SelectLinkAt(self, x, y);
        break;
    case TOVA_PDFLINKMODE_SELECT:
        TPDFUtil_SelectLinkAt(self, x, y);
        break;
    default:
        break;
    }
    return TOVA_E_OK;
}

// Has no view check, so a press that began on the page is also ended when the button is released
// outside it.
int32_t TPDFUtil_PointerUp(TPDFUtil* self, int32_t x, int32_t y)
{
    // Must come before TDocJoin_MouseUp: the depressed link has to be asked for while the press
    // still stands, and the pending flag must be set before the release can trigger the link.
    if (TDocJoin_HasDepressedLink(self->fHandle) || TPDFUtil_IsLinkSelectMode(self)) ArmLink(self);
    TDocJoin_MouseUp(self->fHandle, x, y);
    TDocJoin_MouseAbort(self->fHandle);
    self->fModeFlag &= ~kPointerHeld;
    return TOVA_E_OK;
}

int32_t TPDFUtil_SelectLinkAt(TPDFUtil* self, int32_t x, int32_t y)
{
    TDocJoin_SelectLinkAt(self->fHandle, x, y);
    return TOVA_E_OK;
}

int32_t TPDFUtil_LinkExistsInAperture(TPDFUtil* self) { return TDocJoin_LinkExistsInAperture(self->fHandle); }

// The outputs are zeroed first, so they hold defined values even where the handle writes nothing.
void TPDFUtil_SelectableLinksExist(TPDFUtil* self, int32_t* out_a, int32_t* out_b)
{
    *out_a = *out_b = 0;
    TDocJoin_SelectableLinksExist(self->fHandle, out_a, out_b);
}

int32_t TPDFUtil_SelectableLinksExistEx(TPDFUtil* self, int32_t* out_a, int32_t* out_b, int32_t* out_c,
                                        int32_t* out_d)
{
    *out_a = *out_b = *out_c = *out_d = 0;
    // The glue names them in another order.
    return TDocJoin_SelectableLinksExistEx(self->fHandle, out_c, out_a, out_d, out_b);
}

// The link is armed before it is followed, so that a result arriving during the call finds the
// pending flag set.
int32_t TPDFUtil_FollowSelectedLink(TPDFUtil* self)
{
    ArmLink(self);
    TDocJoin_FollowSelectedLink(self->fHandle);
    TPDFUtil_RequestRedraw(self);
    return TOVA_E_OK;
}

int32_t TPDFUtil_FollowLinkAt(TPDFUtil* self, int32_t x, int32_t y)
{
    ArmLink(self);
    // No link there: nothing will answer for it.
    if (TDocJoin_FollowLinkAt(self->fHandle, x, y) == 0) self->fFlag &= ~uint32_t(TOVA_PDFUTIL_LINK_PENDING);
    TPDFUtil_RequestRedraw(self);
    return TOVA_E_OK;
}

// Knows only up and down: 0 and 2 go up, 1 and 3 go down, each with an amount of 0. Other
// directions still clear the pending actions and run a slice of progress.
int32_t TPDFUtil_Navigate(TPDFUtil* self, int32_t direction)
{
    ClearActions(self);
    if (direction == 0 || direction == 2) TDocJoin_NavigateUp(self->fHandle, 0);
    if (direction == 1 || direction == 3) TDocJoin_NavigateDown(self->fHandle, 0);
    return TDocJoin_Progress(self->fHandle, kNavigateSlice);
}

// Here the four directions are distinct: 0 up, 1 down, 2 left, 3 right. So 2 means left here but
// up in TPDFUtil_Navigate.
int32_t TPDFUtil_NavigateBy(TPDFUtil* self, int32_t direction, int32_t amount)
{
    ClearActions(self);
    switch (direction) {
    case 0:
        TDocJoin_NavigateUp(self->fHandle, amount);
        break;
    case 1:
        TDocJoin_NavigateDown(self->fHandle, amount);
        break;
    case 2:
        TDocJoin_NavigateLeft(self->fHandle, amount);
        break;
    case 3:
        TDocJoin_NavigateRight(self->fHandle, amount);
        break;
    default:
        break;
    }
    return TDocJoin_Progress(self->fHandle, kNavigateSlice);
}

void TPDFUtil_NotifyLinkResult(TPDFUtil* self, int32_t value) { TPDFUtil_NotifyValue(self, 24, value); }
