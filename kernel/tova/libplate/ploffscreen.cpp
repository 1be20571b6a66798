// Widget toolkit: off-screen mirrors of the toolkit's drawing, their broadcasts, and the window plate.
#include "tova/libplate/ploffscreen.h"

#include <algorithm>
#include <cstring>

#include "tova/libplate/plpws.h"
#include "tova/libtova/tank/tova_memory.h"

// Repeats the toolkit's drawing on a linked list of off-screen mirrors, and defines a window plate
// that records its panes. A mirror is created through the class record that
// TPLToolkit_InitOffScreen sets up, then linked in and enabled; from then on each broadcast walks
// the list and calls the class's procedures for it. Mirrors are only linked by the list, not owned
// by it: one has to be removed before it is deleted. Fonts for mirrored text are cached in each
// mirror and released when it is deleted.
struct TPLMirrorFont {
    void* fFont;
    int32_t fSize;
    int32_t fCharset;
    TPLMirrorFont* fNext;
};

namespace {

constexpr uint32_t kMemoryFrom_Mirror = TOVA_MEMFROM_TIDE_GRAPHICS;

// The procedures live in the toolkit's single class record, not in the mirror, so a mirror can't
// be used once that record is finalized.
TOffScreenClass* ClassOf(TPLOffScreenMirror* m) { return &m->fToolkit->fOffScreenClass; }

template <typename F>
void EachEnabled(TPLToolkit* toolkit, F f)
{
    // A nil toolkit simply has no mirrors. The next link is read after the callback returns, so a
    // callback must not remove or delete the mirror it is given.
    for (TPLOffScreenMirror* m = toolkit ? toolkit->fMirrors : nullptr; m; m = m->fNext)
        if (m->fEnabled && m->fOffScreen)
            f(m);
}

// The origin brought into (-size, 0].
int32_t TileOrigin(int32_t origin, int32_t size)
{
    // With size 10, origin 3 gives -7, -3 stays -3, and 20 or -10 gives 0. Tiling can thus begin
    // at or just before the edge and leave no gap. The negation is done in 64 bits because the
    // lowest 32-bit value has no positive counterpart.
    int32_t o = origin >= 0 ? origin % size : size - static_cast<int32_t>((-int64_t{origin}) % size);
    if (o != 0)
        o -= size;
    return o;
}

// The logical span of a mirror's axis that its pixels can show, with a
// margin of more than one pixel on either side (see the tiling below).
struct Reach {
    int64_t fFrom, fTo;
};

Reach ReachOf(TPLOffScreenMirror* m, bool horizontal)
{
    int32_t lw = 0, lh = 0, pw = 0, ph = 0;
    TPLMirror_GetLogicalSize(m, &lw, &lh);
    TPLMirror_GetPixelSize(m, &pw, &ph);
    const int64_t logical = horizontal ? lw : lh, pixels = horizontal ? pw : ph;
    // One pixel's worth of logical units plus 2. A logical width of 1000 shown on 200 pixels gives
    // 5 + 2 = 7, so the reach runs from -7 to 1007. A mirror without pixels uses the full logical
    // size, which avoids a division by zero.
    const int64_t margin = (pixels > 0 ? logical / pixels : logical) + 2;
    return Reach{-margin, logical + margin};
}

// The first cell of a row laid from `start` in steps of `size` that ends
// after `from`.
int64_t FirstCell(int64_t start, int32_t size, int64_t from)
{
    // With start -7, size 10 and from 25 the result is 23, whose cell ends at 33. `size` must be
    // positive; the tiling broadcast checks that before it calls.
    if (from <= start)
        return start;
    return start + (from - start) / size * size;
}

// The font request of a size: size, 0, then the bytes 4, 0, 0, 3.
struct FontRequest {
    int32_t fSize;
    int32_t fZero;
    uint8_t fBytes[4];
};

void* MirrorFont(TPLOffScreenMirror* m, const TAWSInterface* display, int32_t size, int32_t charset)
{
    // One font is kept for each pair of size and character set, so repeated text of the same size
    // doesn't ask the display for a new one.
    for (TPLMirrorFont* f = m->fFontCache; f; f = f->fNext)
        if (f->fSize == size && f->fCharset == charset)
            return f->fFont;
    const FontRequest request = {size, 0, {4, 0, 0, 3}};
    // The display may lack this slot; then there is no font, and the caller draws no text on this
    // mirror.
    auto create = TAWSInterface_Slot<TPWSCreateFontProc>(display, kAWSSlot_CreateFont);
    void* font = create ? create(nullptr, &request, size, nullptr, &request.fBytes, 0) : nullptr;
    TOVA_ASSERT(font != nullptr);
    if (!font)
        return nullptr;
    TovaMemoryFromScope from(kMemoryFrom_Mirror);
    // New entries go to the front of the mirror's list and stay there until TPLMirror_Delete
    // releases their fonts.
    auto* entry = static_cast<TPLMirrorFont*>(tova_std_memory_zeroalloc(sizeof(TPLMirrorFont)));
    if (entry) {
        *entry = TPLMirrorFont{font, size, charset, m->fFontCache};
        m->fFontCache = entry;
    }
    return font;
}

}  // namespace

// ---- Set-up and list --------------------------------------------------------------------------------------

tova_bool TPLToolkit_InitOffScreen(TPLToolkit* toolkit)
{
    const int32_t type = TPLToolkit_GetNativePixelType(toolkit, 1);
    if (!TOffScreenClass_Initialize(&toolkit->fOffScreenClass, kPLOffScreen_ClassData, type))
        return tova_false;
    // The draw-through switch comes from the global context, which leaves it off.
    toolkit->fOffScreenClass.fDrawThroughEnabled = nullptr;
    toolkit->fMirrors = nullptr;
    return tova_true;
}

void TPLToolkit_TidyOffScreen(TPLToolkit* toolkit)
{
    // Only the list head is dropped; the mirrors themselves are not freed. Delete them before this
    // call, because TPLMirror_Delete disposes of the off-screen through the class finalized here.
    toolkit->fMirrors = nullptr;
    TOffScreenClass_Finalize(&toolkit->fOffScreenClass);
}

void TPLToolkit_AddMirror(TPLToolkit* toolkit, TPLOffScreenMirror* mirror)
{
    // Walks the links rather than the mirrors, so an empty list needs no special case. Appending
    // keeps broadcasts in the order of addition. The mirror must not be listed already: adding the
    // last one again would link it to itself, and the walks would never end.
    TPLOffScreenMirror** link = &toolkit->fMirrors;
    while (*link)
        link = &(*link)->fNext;
    mirror->fNext = nullptr;
    *link = mirror;
}

void TPLToolkit_RemoveMirror(TPLToolkit* toolkit, TPLOffScreenMirror* mirror)
{
    // Unlinks without freeing; the caller still holds the mirror. One that isn't in the list is
    // ignored.
    for (TPLOffScreenMirror** link = &toolkit->fMirrors; *link; link = &(*link)->fNext) {
        if (*link == mirror) {
            *link = mirror->fNext;
            mirror->fNext = nullptr;
            return;
        }
    }
}

// Also true when the listed mirrors are all disabled, so it doesn't promise that a broadcast will
// draw anything.
tova_bool TPLToolkit_HasMirrors(const TPLToolkit* toolkit) { return toolkit && toolkit->fMirrors != nullptr; }

// ---- Mirrors ------------------------------------------------------------------------------------------------

TPLOffScreenMirror* TPLMirror_New(TPLToolkit* toolkit, int32_t width, int32_t height)
{
    TovaMemoryFromScope from(kMemoryFrom_Mirror);
    // Zeroed memory means the mirror starts out disabled, unlinked and with an empty font cache;
    // broadcasts pass it over until TPLMirror_SetEnabled is called.
    auto* m = static_cast<TPLOffScreenMirror*>(tova_std_memory_zeroalloc(sizeof(TPLOffScreenMirror)));
    if (!m)
        return nullptr;
    m->fToolkit = toolkit;
    TOffScreenClass* cls = &toolkit->fOffScreenClass;
    // The same size is passed for both pairs; TPLMirror_SetLogicalSize can change the logical one
    // later.
    m->fOffScreen = cls->fCreateProc ? cls->fCreateProc(cls, width, height, width, height) : nullptr;
    // A mirror is never returned without its off-screen, so the wrappers below use fOffScreen
    // without testing it.
    if (!m->fOffScreen) {
        tova_std_memory_free(m);
        return nullptr;
    }
    return m;
}

void TPLMirror_Delete(TPLOffScreenMirror* mirror)
{
    if (!mirror)
        return;
    // Fonts are given back through the host display, so the toolkit must still be alive. Should
    // the slot be absent, the cache entries are freed all the same.
    const TAWSInterface* host = TPWSGlobalContext_HostDisplay(mirror->fToolkit, 0);
    auto release = TAWSInterface_Slot<TPWSDisposeFontProc>(host, kAWSSlot_DisposeFont);
    while (TPLMirrorFont* f = mirror->fFontCache) {
        // The head moves on before the entry is freed, since the link is stored in the entry
        // itself.
        mirror->fFontCache = f->fNext;
        if (release)
            release(f->fFont);
        tova_std_memory_free(f);
    }
    // This has to come before the mirror is freed, because the class is reached through the
    // mirror's toolkit pointer.
    if (mirror->fOffScreen)
        ClassOf(mirror)->fDisposeProc(mirror->fOffScreen);
    tova_std_memory_free(mirror);
}

void TPLMirror_SetEnabled(TPLOffScreenMirror* mirror, tova_bool enabled) { mirror->fEnabled = enabled; }

void TPLMirror_Clear(TPLOffScreenMirror* mirror, uint32_t color)
{
    int32_t w = 0, h = 0;
    TPLMirror_GetPixelSize(mirror, &w, &h);
    const TRect all = {0, 0, w, h};
    ClassOf(mirror)->fFillProc(mirror->fOffScreen, &all, color, TOVA_OFFSCREEN_REDUCE_EDGE);
}

void TPLMirror_SetLogicalSize(TPLOffScreenMirror* m, int32_t w, int32_t h)
{
    ClassOf(m)->fSetLogicalSizeProc(m->fOffScreen, w, h);
}
void TPLMirror_GetLogicalSize(TPLOffScreenMirror* m, int32_t* w, int32_t* h)
{
    ClassOf(m)->fGetLogicalSizeProc(m->fOffScreen, w, h);
}
void TPLMirror_GetPixelSize(TPLOffScreenMirror* m, int32_t* w, int32_t* h)
{
    ClassOf(m)->fGetPixelSizeProc(m->fOffScreen, w, h);
}
void TPLMirror_Fill(TPLOffScreenMirror* m, const TRect* rect, uint32_t color)
{
    ClassOf(m)->fFillProc(m->fOffScreen, rect, color, TOVA_OFFSCREEN_REDUCE_EDGE);
}
void TPLMirror_Blit(TPLOffScreenMirror* m, const TWWWPixelMap* pixmap, int32_t x, int32_t y, const TRect* source)
{
    ClassOf(m)->fBlitProc(m->fOffScreen, x, y, pixmap, source);
}

void TPLMirror_Frame(TPLOffScreenMirror* m, const TRect* outer, const TRect* inner, const int32_t a[4],
                     const int32_t b[4])
{
    // A frame between two rectangles: the outer one's sides in the first colour, as thick as the gap.
    (void)b;
    // Only the left gap is measured, and it serves for all sides: outer x 10 and inner x 13 give a
    // thickness of 3. Without a gap the frame is still 1 thick. The other three colours are not
    // used.
    const int32_t thickness = inner->fX - outer->fX;
    ClassOf(m)->fFrameProc(m->fOffScreen, inner, static_cast<uint32_t>(a[0]), thickness > 0 ? thickness : 1);
}

void TPLMirror_Border(TPLOffScreenMirror* m, const TRect* outer, const TRect* inner, const uint32_t colors[4], intptr_t)
{
    // Unlike TPLMirror_Frame this hands on both rectangles and all four colours; the last argument
    // is ignored.
    ClassOf(m)->fBorderProc(m->fOffScreen, outer, inner, colors);
}

void TPLMirror_SetClip(TPLOffScreenMirror* m, const TRect* rect) { ClassOf(m)->fSetLogicalClipProc(m->fOffScreen, rect); }
void TPLMirror_GetClip(TPLOffScreenMirror* m, TRect* out) { ClassOf(m)->fGetLogicalClipProc(m->fOffScreen, out); }
TOffScreen* TPLMirror_OffScreen(TPLOffScreenMirror* m) { return m ? m->fOffScreen : nullptr; }

// ---- Broadcasts ------------------------------------------------------------------------------------------------

void TPLToolkit_MirrorFill(TPLToolkit* toolkit, const TRect* rect, uint32_t color)
{
    EachEnabled(toolkit, [&](TPLOffScreenMirror* m) { TPLMirror_Fill(m, rect, color); });
}

void TPLToolkit_MirrorDrawPixelMap(TPLToolkit* toolkit, const TWWWPixelMap* pixmap, const TRect* dest, int32_t sourceX,
                                   int32_t sourceY)
{
    // The source takes its size from `dest`, so the picture is cut to fit rather than scaled in
    // logical units.
    const TRect source = {sourceX, sourceY, dest->fWidth, dest->fHeight};
    EachEnabled(toolkit, [&](TPLOffScreenMirror* m) { TPLMirror_Blit(m, pixmap, dest->fX, dest->fY, &source); });
}

void TPLToolkit_MirrorTilePixelMap(TPLToolkit* toolkit, const TWWWPixelMap* pixmap, const TRect* rect, int32_t originX,
                                   int32_t originY, tova_bool repeatX, tova_bool repeatY)
{
    // Both sizes are divisors in the cell arithmetic below, so neither may be zero.
    if (!pixmap || pixmap->fWidth <= 0 || pixmap->fHeight <= 0)
        return;
    const int32_t w = pixmap->fWidth, h = pixmap->fHeight;
    // Edges are kept in 64 bits so that a rectangle close to the end of the 32-bit range doesn't
    // wrap round.
    const int64_t left = rect->fX, top = rect->fY;
    const int64_t right = left + rect->fWidth, bottom = top + rect->fHeight;
    // A repeating axis may start up to one cell before the edge: left 100, width 10 and origin 3
    // start at 93. An axis that doesn't repeat uses the origin as it stands, so its single cell
    // may leave part of the rectangle bare.
    const int64_t startX = left + (repeatX ? TileOrigin(originX, w) : originX);
    const int64_t startY = top + (repeatY ? TileOrigin(originY, h) : originY);
    EachEnabled(toolkit, [&](TPLOffScreenMirror* m) {
        // A page may tile a small picture over an element far larger than the
        // mirror: only the cells that can reach the mirror's pixels are laid.
        // The reach is the logical area widened by a pixel's worth (and more),
        // since the rounding to pixels lets a cell just outside show a pixel.
        const Reach x = ReachOf(m, true), y = ReachOf(m, false);
        const int64_t fromX = std::max(left, x.fFrom), toX = std::min(right, x.fTo);
        const int64_t fromY = std::max(top, y.fFrom), toY = std::min(bottom, y.fTo);
        // Leaves only this mirror's callback; the remaining mirrors are still drawn.
        if (fromX >= toX || fromY >= toY)
            return;
        // Skipping applies only to a repeating axis. A single cell keeps its place, and the cut
        // below drops it if it misses the rectangle.
        const int64_t firstX = repeatX ? FirstCell(startX, w, fromX) : startX;
        const int64_t firstY = repeatY ? FirstCell(startY, h, fromY) : startY;
        for (int64_t cy = firstY; cy < toY; cy += h) {
            for (int64_t cx = firstX; cx < toX; cx += w) {
                // The cell is cut to the rectangle, and the source is moved by the same amount.
                // The cell at 93 against a left edge of 100 is drawn at 100 from source column 7,
                // 3 columns wide.
                const int64_t l = std::max(cx, left), t = std::max(cy, top);
                const int64_t r = std::min(cx + w, right), b = std::min(cy + h, bottom);
                if (l < r && t < b) {
                    const TRect source = {int32_t(l - cx), int32_t(t - cy), int32_t(r - l), int32_t(b - t)};
                    TPLMirror_Blit(m, pixmap, int32_t(l), int32_t(t), &source);
                }
                if (!repeatX)
                    break;
            }
            if (!repeatY)
                break;
        }
    });
}

void TPLToolkit_MirrorFrame(TPLToolkit* toolkit, const TRect* outer, const TRect* inner, const int32_t a[4],
                            const int32_t b[4])
{
    EachEnabled(toolkit, [&](TPLOffScreenMirror* m) { TPLMirror_Frame(m, outer, inner, a, b); });
}

void TPLToolkit_MirrorBorder(TPLToolkit* toolkit, const TRect* outer, const TRect* inner, const uint32_t colors[4],
                             intptr_t word)
{
    EachEnabled(toolkit, [&](TPLOffScreenMirror* m) { TPLMirror_Border(m, outer, inner, colors, word); });
}

void TPLToolkit_MirrorSetLogicalSize(TPLToolkit* toolkit, int32_t width, int32_t height)
{
    EachEnabled(toolkit, [&](TPLOffScreenMirror* m) { TPLMirror_SetLogicalSize(m, width, height); });
}

void TPLToolkit_MirrorSetClip(TPLToolkit* toolkit, const TRect* rect)
{
    EachEnabled(toolkit, [&](TPLOffScreenMirror* m) { TPLMirror_SetClip(m, rect); });
}

void TPLToolkit_MirrorGetClip(TPLToolkit* toolkit, TRect* out)
{
    // Each enabled mirror writes to the same rectangle, so the last one in the list decides the
    // result. With none enabled, `out` is left as it was, and the caller should give it a value
    // beforehand.
    EachEnabled(toolkit, [&](TPLOffScreenMirror* m) { TPLMirror_GetClip(m, out); });
}

void TPLToolkit_MirrorDrawText(TPLToolkit* toolkit, const TAWSInterface* display, const char* text, int32_t length,
                               int32_t charset, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color,
                               intptr_t extra)
{
    // TPLToolkit_InitOffScreen leaves this switch nil, so text appears as plain bars until
    // something sets it.
    const bool drawThrough = toolkit && toolkit->fOffScreenClass.fDrawThroughEnabled != nullptr;
    EachEnabled(toolkit, [&](TPLOffScreenMirror* m) {
        int32_t pw = 0, ph = 0, lw = 0, lh = 0;
        TPLMirror_GetPixelSize(m, &pw, &ph);
        TPLMirror_GetLogicalSize(m, &lw, &lh);
        // The bar that stands in for text: one unit high, across the middle of the text box. With
        // y 10 and height 9 it lies at (20 + 9 - 1) / 2 = 14, the fifth of the nine rows.
        const TRect line = {x, (2 * y + height - 1) / 2, width, 1};
        if (!drawThrough || lw <= 0 || lh <= 0) {
            ClassOf(m)->fFillProc(m->fOffScreen, &line, color, TOVA_OFFSCREEN_STRETCH_EDGE);
            return;
        }
        // The text height is scaled to pixels along both axes and the smaller result is the font
        // size, so glyphs don't outgrow the tighter axis. Height 16 on a logical 1000 by 800 shown
        // as 250 by 100 gives 4 and 2, so size 2.
        const int64_t sx = int64_t{height} * pw / lw, sy = int64_t{height} * ph / lh;
        int32_t size = static_cast<int32_t>(sx < sy ? sx : sy);
        if (size <= 0)
            size = 1;
        // Text below the configured size is drawn as the bar, and no font is made for it.
        if (size < TPLToolkit_ConfigValue(toolkit, kPLConfig_Value13)) {
            ClassOf(m)->fFillProc(m->fOffScreen, &line, color, TOVA_OFFSCREEN_STRETCH_EDGE);
            return;
        }
        // The text call gets its box in the mirror's pixels, while the bar above is passed in
        // logical units. Sizes that scale to nothing are raised to 1.
        const int32_t bw = static_cast<int32_t>(int64_t{width} * pw / lw), bh = static_cast<int32_t>(int64_t{height} * ph / lh);
        const TRect box = {static_cast<int32_t>(int64_t{x} * pw / lw), static_cast<int32_t>(int64_t{y} * ph / lh),
                           bw < 1 ? 1 : bw, bh < 1 ? 1 : bh};
        void* font = MirrorFont(m, display, size, charset);
        // Here the mirror gets neither text nor bar; the other mirrors are not affected.
        if (!font || !ClassOf(m)->fDrawThroughProc)
            return;
        ClassOf(m)->fDrawThroughProc(m->fOffScreen, TPLToolkit_GetPixelMapModule(toolkit),
                                     reinterpret_cast<intptr_t>(display), reinterpret_cast<intptr_t>(font),
                                     reinterpret_cast<intptr_t>(text), length, charset, box.fX, box.fY, box.fWidth,
                                     box.fHeight, static_cast<intptr_t>(color), extra, 0);
    });
}

// ---- Window plate -------------------------------------------------------------------------------------------------

namespace {

// The single pane and the list are independent: TPLWindow_SetPane doesn't add to the list, and
// TPLWindow_AddPane doesn't touch fPane. The list holds plate ids, not plates.
struct TPLWindowRec {
    TPLPlate fPane;
    TList fPanes;
};

tova_bool WindowCreate(TPLPlate self)
{
    TPLLockedPlate p(self);
    auto* w = p.Ext<TPLWindowRec>();
    TovaMemoryFromScope from(TOVA_MEMFROM_TIDE_WND);
    // A failure here makes the create procedure return false; the list must be ready before panes
    // can be added.
    if (!TOpaqueList_Initialize(&w->fPanes))
        return tova_false;
    w->fPane = kPLPlate_Nil;
    return tova_true;
}

void WindowTidy(TPLPlate self)
{
    TPLLockedPlate p(self);
    auto* w = p.Ext<TPLWindowRec>();
    // The entries are removed before the list itself is finalized. They are only ids, so the panes
    // they name are not destroyed.
    TList_Clear(&w->fPanes);
    TList_Finalize(&w->fPanes);
}

}  // namespace

tova_bool TPLWindow_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    // Clears the whole table first, so that the procedures not set here don't hold stray values.
    TPLClassProcs_Clear(&procs);
    procs.fCreateProc = WindowCreate;
    procs.fTidyProc = WindowTidy;
    // The first member sets the size of the extension record that p.Ext reads in the functions
    // below, so it has to follow TPLWindowRec.
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLWindowRec)), PLATE_KIND_PLAIN, PWS_CONTROLTYPE_NONE,
                               tova_false, tova_false};
    return TPLToolkit_MakeClass(toolkit, &shape, &procs) != nullptr;
}

void TPLWindow_SetPane(TPLPlate window, TPLPlate pane)
{
    TPLLockedPlate p(window);
    // A plate without a window record is ignored without any report.
    if (auto* w = p.Ext<TPLWindowRec>())
        w->fPane = pane;
}

TPLPlate TPLWindow_GetPane(TPLPlate window)
{
    TPLLockedPlate p(window);
    auto* w = p.Ext<TPLWindowRec>();
    // Nil means either that no pane was set or that the plate has no window record;
    // TPLWindow_HasNoPane is true in both cases.
    return w ? w->fPane : kPLPlate_Nil;
}

tova_bool TPLWindow_HasNoPane(TPLPlate window) { return TPLWindow_GetPane(window) == kPLPlate_Nil; }

tova_bool TPLWindow_AddPane(TPLPlate window, TPLPlate pane)
{
    TPLLockedPlate p(window);
    auto* w = p.Ext<TPLWindowRec>();
    if (!w)
        return tova_false;
    // Ids are appended in order of addition and not checked for duplicates, so a pane added twice
    // is listed twice.
    TovaMemoryFromScope from(TOVA_MEMFROM_TIDE_WND);
    (void)TOpaqueList_AppendAfter(&w->fPanes, TList_Last(&w->fPanes), pane.fId);
    return tova_true;
}

void TPLWindow_RemovePane(TPLPlate window, TPLPlate pane)
{
    TPLLockedPlate p(window);
    auto* w = p.Ext<TPLWindowRec>();
    if (!w)
        return;
    for (tova_pix item = TList_First(&w->fPanes); item; item = TList_Next(&w->fPanes, item)) {
        // Only the first match is removed, so a pane listed twice needs two calls. The loop
        // returns at once because the deleted item can't be used to find the next one.
        if (TBag_GetOpaque(&w->fPanes.fBag, item) == pane.fId) {
            TList_DeleteItem(&w->fPanes, item);
            return;
        }
    }
}
