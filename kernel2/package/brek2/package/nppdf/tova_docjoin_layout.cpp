// The glue's layout: page scales from the zoom settings, pages placed in a
// column, a spread or alone, and the device matrices that map page space
// into layout pixels.
#include "tova_docjoin_layout.h"

#include "tova_docjoin.h"

#include "outside/pdfkit/pdfkit_pageview.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tova2 {

namespace {

// Points are row vectors: x' = a*x + c*y + e and y' = b*x + d*y + f. Concat, Invert and Apply all
// depend on this order.
struct Matrix {
    double a, b, c, d, e, f;
};

constexpr Matrix kIdentity{1, 0, 0, 1, 0, 0};

// Rounded to nearest as +0.5 then truncated.
int32_t RoundHalfUp(double v) { return Kit_ToInt32(v + 0.5); }

Matrix FromFixed(const int32_t m[6])
{
    return {m[0] / 65536.0, m[1] / 65536.0, m[2] / 65536.0, m[3] / 65536.0, m[4] / 65536.0, m[5] / 65536.0};
}

void StoreFixed(const Matrix& m, int32_t out[6])
{
    const double words[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    for (int i = 0; i < 6; ++i) out[i] = Kit_ToFixed(words[i]);
}

// first, then second.
Matrix Concat(const Matrix& m1, const Matrix& m2)
{
    return {m1.a * m2.a + m1.b * m2.c, m1.a * m2.b + m1.b * m2.d, m1.c * m2.a + m1.d * m2.c,
            m1.c * m2.b + m1.d * m2.d, m1.e * m2.a + m1.f * m2.c + m2.e, m1.e * m2.b + m1.f * m2.d + m2.f};
}

void Apply(const Matrix& m, double x, double y, double* ox, double* oy)
{
    *ox = m.a * x + m.c * y + m.e;
    *oy = m.b * x + m.d * y + m.f;
}

bool Invert(const Matrix& m, Matrix* out)
{
    const double det = m.a * m.d - m.b * m.c;
    // A matrix without an inverse leaves *out untouched, so the caller must supply its own
    // fallback.
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
    *out = {a, b, c, d, -(m.e * a + m.f * c), -(m.e * b + m.f * d)};
    return true;
}

// The box's corners through the matrix: the smallest and largest of each.
void Bounds(const Matrix& m, const double box[4], double out[4])
{
    const double xs[2] = {box[0], box[2]}, ys[2] = {box[1], box[3]};
    // The output is not read until the first corner has filled it, so callers may pass
    // uninitialised storage.
    bool first = true;
    for (double x : xs)
        for (double y : ys) {
            double tx = 0, ty = 0;
            Apply(m, x, y, &tx, &ty);
            if (first || tx < out[0]) out[0] = tx;
            if (first || ty < out[1]) out[1] = ty;
            if (first || tx > out[2]) out[2] = tx;
            if (first || ty > out[3]) out[3] = ty;
            first = false;
        }
}

// In page space with y upward, 90 sends (x, y) to (y, -x), a clockwise turn. Angles that are not
// quarter turns leave the page unturned.
Matrix RotationMatrix(int32_t degrees)
{
    switch (degrees) {
    case 90: return {0, -1, 1, 0, 0, 0};
    case 180: return {-1, 0, 0, -1, 0, 0};
    case 270: return {0, 1, -1, 0, 0, 0};
    default: return kIdentity;
    }
}

// Takes 64 bits because Fit can return more than an int32_t holds; the narrowing happens only once
// the value is in range.
int32_t ClampScale(const TDocJoin* handle, int64_t scale)
{
    if (scale < TOVA_DOCJOIN_MIN_SCALE) return TOVA_DOCJOIN_MIN_SCALE;
    if (scale > handle->fMaxScale) return handle->fMaxScale;
    return int32_t(scale);
}

// 150 percent becomes 98304, which is 1.5 in 16.16. The product is formed in 64 bits before the
// division.
int32_t PercentToScale(int32_t percent) { return int32_t(int64_t(percent) * 65536 / 100); }

// A page's composed matrix, rotated box and scale before placing.
struct PageFit {
    // Page space to turned page space, still unscaled and not yet moved to its place in the
    // layout.
    Matrix fMatrix;
    // Left, top, right, bottom after the turn. Its origin may be negative, which SetDeviceMatrix
    // makes up for.
    double fBox[4];
    int32_t fBox16[4];
    // The scale this page alone would get; the pass uses the smallest of them for all its pages.
    int32_t fScale;
};

// pixels / size16 as 16.16; a size of nothing gives the largest scale.
int64_t Fit(int32_t pixels, int32_t size16)
{
    if (size16 <= 0) return INT32_MAX;
    // 600 pixels for 300 points give 131072, or 2.0. When the gutters exceed the device size the
    // result is negative, and ClampScale raises it to the minimum.
    return int64_t(pixels) * 65536 * 65536 / size16;
}

int32_t PageScale(TDocJoin* handle, int32_t page, int32_t columns, PageFit* out)
{
    if (!TDocJoin_DocIsValid(handle)) return TOVA_E_INVAL;
    // This check also rejects a current page outside the table, which LayoutSinglePage passes on
    // unclamped.
    if (!handle->fPageTable || page < 0 || page >= handle->fPageTableCount) return TOVA_E_GENERIC;
    const TDocJoinPageEntry& entry = handle->fPageTable[page];
    const double box[4] = {entry.fBox[0] / 65536.0, entry.fBox[1] / 65536.0, entry.fBox[2] / 65536.0,
                           entry.fBox[3] / 65536.0};
    // The turn is taken in page space, ahead of the page's own matrix.
    out->fMatrix = Concat(RotationMatrix(handle->fRotation), FromFixed(entry.fMatrix));
    Bounds(out->fMatrix, box, out->fBox);
    for (int i = 0; i < 4; ++i) out->fBox16[i] = Kit_ToFixed(out->fBox[i]);
    const int32_t w16 = Kit_ToFixed(out->fBox[2] - out->fBox[0]), h16 = Kit_ToFixed(out->fBox[3] - out->fBox[1]);
    const int32_t g = handle->fGutter, dev_w = handle->fDeviceWidth, dev_h = handle->fDeviceHeight;
    // The one pixel held back leaves room for ScaledSize's rounding up. With a gutter of 10 and a
    // device width of 620, a 300 point page in one column gets 599 pixels, and 599 + 20 still
    // fits.
    const int64_t fit_width = columns == 2 ? Fit(dev_w - 3 * g - 1, int32_t(std::min<int64_t>(INT32_MAX, 2 * int64_t(w16) + 2 * int64_t(g) * 65536)))
                                           : Fit(dev_w - 2 * g - 1, w16);
    const int64_t fit_height = Fit(dev_h - 2 * g - 1, h16);
    // The handle's own scale stands for every zoom type not named in the switch, the fixed one
    // included.
    int64_t scale = handle->fScale;
    switch (handle->fZoomType) {
    case TOVA_DOCJOIN_ZOOM_FIT_WIDTH: scale = fit_width; break;
    case TOVA_DOCJOIN_ZOOM_FIT_HEIGHT: scale = fit_height; break;
    case TOVA_DOCJOIN_ZOOM_FIT_PAGE:
    case TOVA_DOCJOIN_ZOOM_FIT_PAGE2: scale = std::min(fit_width, fit_height); break;
    default: break;
    }
    out->fScale = ClampScale(handle, scale);
    return TOVA_E_OK;
}

// The page's size in whole pixels at the scale, rounded up.
int32_t ScaledSize(double size, int32_t scale)
{
    // The small subtraction keeps floating-point noise from adding a pixel: 100 points at 1.5 stay
    // 150, while 150.3 still becomes 151.
    return Kit_ToInt32(std::ceil(size * (scale / 65536.0) - 1e-9));
}

// The centring step: the entry's rectangle at (x, y) with the page's size.
int32_t Place(TDocJoin* handle, const PageFit& fit, int32_t scale, TDocJoinLayoutEntry* entry)
{
    const int32_t w = ScaledSize(fit.fBox[2] - fit.fBox[0], scale), h = ScaledSize(fit.fBox[3] - fit.fBox[1], scale);
    if (w < 0 || h < 0) return TOVA_E_INVAL;
    const int32_t g = handle->fGutter;
    // Centred on the device, but never closer than the gutter: with device width 800 and gutter
    // 10, a 600 wide page starts at 100 and a 900 wide one at 10. The continuous layout replaces
    // y, the facing layout both.
    entry->fRect = TRect{std::max(g, (handle->fDeviceWidth - w) / 2), std::max(g, (handle->fDeviceHeight - h) / 2), w, h};
    for (int i = 0; i < 4; ++i) entry->fBox[i] = fit.fBox16[i];
    return TOVA_E_OK;
}

// The composed matrix scaled, its scaled box's origin on the rectangle's.
void SetDeviceMatrix(const PageFit& fit, int32_t scale, TDocJoinLayoutEntry* entry)
{
    const double s = scale / 65536.0;
    Matrix m = Concat(fit.fMatrix, Matrix{s, 0, 0, s, 0, 0});
    // Moves the scaled box's corner onto the rectangle. A page turned by 90 may have its box start
    // at y = -300; at scale 2 and fY = 10 the shift is 10 + 600, so that edge lands on 10.
    m.e += entry->fRect.fX - fit.fBox[0] * s;
    m.f += entry->fRect.fY - fit.fBox[1] * s;
    StoreFixed(m, entry->fMatrix);
}

// A layout of the pages [first, end): entries allocated, every page's fit
// taken at its scale, and the smallest scale for all.
struct Pass {
    // Owned by the pass until AdoptPass hands it to the handle.
    TDocJoinLayoutEntry* fEntries;
    // Working data for the pass alone, freed at its end.
    PageFit* fFits;
    int32_t fScale;
};

// Accepts a pass that is empty or half filled, and empties it so that a second call frees nothing
// twice.
void FreePass(Pass* pass)
{
    if (pass->fEntries) tova_std_memory_free(pass->fEntries);
    if (pass->fFits) tova_std_memory_free(pass->fFits);
    *pass = Pass{};
}

// Two loops are needed: the common scale is known only after every page has been measured, and
// placing depends on it. On failure the pass is already freed, so callers need not do it.
int32_t BeginPass(TDocJoin* handle, int32_t first, int32_t end, int32_t columns, Pass* pass)
{
    *pass = Pass{};
    const int64_t count = end - first;
    const int64_t entry_bytes = count * int64_t(sizeof(TDocJoinLayoutEntry));
    const int64_t fit_bytes = count * int64_t(sizeof(PageFit));
    if (count <= 0) return TOVA_E_GENERIC;
    // The allocator takes a 32-bit size, so a larger total is refused before the casts below.
    if (fit_bytes > INT32_MAX) return TOVA_DOCJOIN_E_NOMEM;
    pass->fEntries = static_cast<TDocJoinLayoutEntry*>(tova_std_memory_alloc(int32_t(entry_bytes)));
    pass->fFits = pass->fEntries ? static_cast<PageFit*>(tova_std_memory_alloc(int32_t(fit_bytes))) : nullptr;
    if (!pass->fFits) {
        FreePass(pass);
        return TOVA_DOCJOIN_E_NOMEM;
    }
    // Starts at the largest value so that the first page's scale replaces it.
    pass->fScale = INT32_MAX;
    for (int32_t i = 0; i < count; ++i) {
        // The allocated memory is overwritten with an empty entry first, because Place fills in
        // only the rectangle and the box.
        pass->fEntries[i] = TDocJoinLayoutEntry{};
        const int32_t read = PageScale(handle, first + i, columns, &pass->fFits[i]);
        if (read != TOVA_E_OK) {
            FreePass(pass);
            return read;
        }
        pass->fScale = std::min(pass->fScale, pass->fFits[i].fScale);
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t placed = Place(handle, pass->fFits[i], pass->fScale, &pass->fEntries[i]);
        if (placed != TOVA_E_OK) {
            FreePass(pass);
            return placed;
        }
    }
    return TOVA_E_OK;
}

// The pass becomes the handle's layout: matrices set, flag bit 0.
void AdoptPass(TDocJoin* handle, Pass* pass, int32_t first, int32_t end, int32_t width, int32_t height)
{
    // Matrices are set only now because the layouts move the rectangles after BeginPass, and each
    // matrix is built from its rectangle's final position.
    for (int32_t i = 0; i < end - first; ++i) SetDeviceMatrix(pass->fFits[i], pass->fScale, &pass->fEntries[i]);
    // Must run before the fields below are set, since it resets the page range and the size as
    // well as freeing the old entries.
    TDocJoin_FreeLayout(handle);
    handle->fLayout = pass->fEntries;
    // Ownership has moved to the handle; clearing the pointer makes FreePass release the fits
    // alone.
    pass->fEntries = nullptr;
    FreePass(pass);
    handle->fStartPage = first;
    handle->fEndPage = end;
    handle->fLayoutWidth = width;
    handle->fLayoutHeight = height;
    handle->fFlag |= TOVA_DOCJOIN_FLAG_LAYOUT_VALID;
}

// At least 1 on success. Callers take a negative value as failure, so an empty document is
// reported as an error and not as 0.
int32_t PageCount(TDocJoin* handle)
{
    if (!TDocJoin_DocIsValid(handle)) return TOVA_E_INVAL;
    const int32_t count = TDocJoin_NumPages(handle);
    return count < 1 ? TOVA_E_GENERIC : count;
}

}  // namespace

// ---- Settings -----------------------------------------------------------------------------

void TDocJoin_SetDeviceSize(TDocJoin* handle, int32_t width, int32_t height)
{
    // Entries already placed keep their positions; the new size counts from the next layout on.
    handle->fDeviceWidth = width;
    handle->fDeviceHeight = height;
}

void TDocJoin_DeviceSize(TDocJoin* handle, int32_t* out_width, int32_t* out_height)
{
    *out_width = handle->fDeviceWidth;
    *out_height = handle->fDeviceHeight;
}

int32_t TDocJoin_GutterSize(TDocJoin* handle) { return handle->fGutter; }

tova_bool TDocJoin_SetScale(TDocJoin* handle, int32_t percent)
{
    // The zoom type must become fixed as well, or the next layout would replace this scale with a
    // fitted one.
    handle->fScale = ClampScale(handle, PercentToScale(percent));
    handle->fZoomType = TOVA_DOCJOIN_ZOOM_FIXED;
    return tova_true;
}

// Rounded to the nearest percent, so the minimum of 1310 reads back as 2 and not as 1.
int32_t TDocJoin_Scale(TDocJoin* handle) { return int32_t((int64_t(handle->fScale) * 100 + 32768) / 65536); }

void TDocJoin_SetMaxScale(TDocJoin* handle, int32_t percent)
{
    const int64_t scale = int64_t(percent) * 65536 / 100;
    // The current scale is not changed here; the next layout clamps it to the new limit.
    handle->fMaxScale = int32_t(std::clamp<int64_t>(scale, TOVA_DOCJOIN_MIN_SCALE, TOVA_DOCJOIN_TOP_SCALE));
}

void TDocJoin_SetZoomType(TDocJoin* handle, int32_t type)
{
    handle->fZoomType = type;
    // A neutral 1.0 until a layout stores the scale it used.
    handle->fScale = 0x10000;
}

void TDocJoin_SetZoom(TDocJoin* handle, int32_t type, int32_t scale16)
{
    handle->fZoomType = type;
    handle->fScale = ClampScale(handle, scale16);
}

// Only the flag is cleared. The entries remain, so queries and drawing still work with the old
// layout until a new one is made.
void TDocJoin_Refresh(TDocJoin* handle) { handle->fFlag &= ~TOVA_DOCJOIN_FLAG_LAYOUT_VALID; }

void TDocJoin_SetRotation(TDocJoin* handle, int32_t degrees)
{
    const int32_t r = degrees % 360;
    // The remainder keeps the sign of the dividend, so -90 must be lifted to 270; 450 becomes 90.
    handle->fRotation = r < 0 ? r + 360 : r;
}

int32_t TDocJoin_Rotation(TDocJoin* handle) { return handle->fRotation; }

// ---- Layouts ------------------------------------------------------------------------------

void TDocJoin_FreeLayout(TDocJoin* handle)
{
    if (handle->fLayout) tova_std_memory_free(handle->fLayout);
    handle->fLayout = nullptr;
    handle->fStartPage = 0;
    // An end below the start makes PageInLayout refuse every page, so the queries fall back to
    // their defaults.
    handle->fEndPage = -1;
    // An empty layout measures 1 x 1, like the rectangle PageRect gives for a page that is not
    // laid out.
    handle->fLayoutWidth = 1;
    handle->fLayoutHeight = 1;
}

int32_t TDocJoin_LayoutContinuous(TDocJoin* handle)
{
    // Cleared before anything can fail, so an early return never leaves the layout marked as
    // valid.
    handle->fFlag &= ~TOVA_DOCJOIN_FLAG_LAYOUT_VALID;
    const int32_t count = PageCount(handle);
    if (count < 0) return count;
    Pass pass{};
    const int32_t begun = BeginPass(handle, 0, count, 1, &pass);
    if (begun != TOVA_E_OK) {
        // The old entries go too, so a failed pass leaves an empty layout and not a stale one.
        TDocJoin_FreeLayout(handle);
        return begun;
    }
    const int32_t g = handle->fGutter;
    int32_t widest = 0;
    // Stacks the pages with a gutter above, between and below: with gutter 10 and heights 100 and
    // 200 they start at 10 and 120, and y ends at 330. The x from Place is kept.
    int32_t y = g;
    for (int32_t i = 0; i < count; ++i) {
        TRect& rect = pass.fEntries[i].fRect;
        widest = std::max(widest, rect.fWidth);
        rect.fY = y;
        y += rect.fHeight + g;
    }
    // Storing the common scale lets TDocJoin_Scale report what is really shown under a fitting
    // zoom type.
    handle->fScale = pass.fScale;
    // The layout is never smaller than the device, so a short document still fills it.
    AdoptPass(handle, &pass, 0, count, std::max(widest + 2 * g, handle->fDeviceWidth), std::max(y, handle->fDeviceHeight));
    return TOVA_E_OK;
}

int32_t TDocJoin_LayoutFacing(TDocJoin* handle)
{
    handle->fFlag &= ~TOVA_DOCJOIN_FLAG_LAYOUT_VALID;
    const int32_t count = PageCount(handle);
    if (count < 0) return count;
    int32_t first = 0, end = count;
    tova_bool left_missing = tova_false, right_missing = tova_false;
    // Documents of one or two pages show all of them side by side; only longer ones are split into
    // spreads.
    if (count > 2) {
        const int32_t c = std::clamp(handle->fCurrentPage, 0, count - 1);
        // Spreads begin at odd page indices: current page 4 gives pages 3 and 4. Page 0 gives -1,
        // which is corrected below to page 0 alone.
        first = c % 2 == 0 ? c - 1 : c;
        end = first + 2;
        // Page 0 stands alone in the right-hand slot; the last may stand alone.
        if (first < 0) {
            first = 0;
            left_missing = tova_true;
        }
        if (end > count) {
            end = count;
            right_missing = tova_true;
        }
    }
    Pass pass{};
    const int32_t begun = BeginPass(handle, first, end, 2, &pass);
    if (begun != TOVA_E_OK) {
        TDocJoin_FreeLayout(handle);
        return begun;
    }
    const int32_t g = handle->fGutter, pages = end - first;
    // A missing page is given the width of the last page shown. When one is missing there is just
    // one page in the pass, so its partner's slot is equally wide.
    const int32_t slot = pass.fEntries[pages - 1].fRect.fWidth + g;
    int32_t row_width = g, row_height = handle->fDeviceHeight;
    for (int32_t i = 0; i < pages; ++i) {
        row_width += pass.fEntries[i].fRect.fWidth + g;
        row_height = std::max(row_height, pass.fEntries[i].fRect.fHeight + 2 * g);
    }
    // Counting the empty slot keeps a lone page on its own side of the spread instead of in the
    // middle.
    row_width += slot * ((left_missing ? 1 : 0) + (right_missing ? 1 : 0));
    int32_t x = g;
    // Two 300 wide pages with gutter 10 make a row of 630; on an 800 wide device the first starts
    // at 10 + 85 = 95 and the second at 405.
    if (row_width < handle->fDeviceWidth) x += (handle->fDeviceWidth - row_width) / 2;
    if (left_missing) x += slot;
    for (int32_t i = 0; i < pages; ++i) {
        TRect& rect = pass.fEntries[i].fRect;
        rect.fX = x;
        rect.fY = (row_height - rect.fHeight) / 2;
        x += rect.fWidth + g;
    }
    handle->fScale = pass.fScale;
    AdoptPass(handle, &pass, first, end, std::max(row_width, handle->fDeviceWidth), row_height);
    return TOVA_E_OK;
}

void TDocJoin_LayoutSinglePage(TDocJoin* handle)
{
    handle->fFlag &= ~TOVA_DOCJOIN_FLAG_LAYOUT_VALID;
    if (PageCount(handle) < 0) {
        TDocJoin_FreeLayout(handle);
        return;
    }
    // Passed on unclamped: a page outside the document makes the pass fail, which ends in an empty
    // layout. With no return value, the handle's valid flag is what tells success.
    const int32_t page = handle->fCurrentPage;
    Pass pass{};
    if (BeginPass(handle, page, page + 1, 1, &pass) != TOVA_E_OK) {
        TDocJoin_FreeLayout(handle);
        return;
    }
    const int32_t g = handle->fGutter;
    // Place has already centred this page, so its position is left alone.
    const TRect rect = pass.fEntries[0].fRect;
    handle->fScale = pass.fScale;
    AdoptPass(handle, &pass, page, page + 1, std::max(rect.fWidth + 2 * g, handle->fDeviceWidth),
              std::max(rect.fHeight + 2 * g, handle->fDeviceHeight));
}

// ---- Queries ------------------------------------------------------------------------------

void TDocJoin_LayoutSize(TDocJoin* handle, int32_t* out_width, int32_t* out_height)
{
    if (out_width) *out_width = handle->fLayoutWidth;
    if (out_height) *out_height = handle->fLayoutHeight;
}

void TDocJoin_LayoutPageRange(TDocJoin* handle, int32_t* out_first, int32_t* out_end)
{
    *out_first = handle->fStartPage;
    *out_end = handle->fEndPage;
}

tova_bool TDocJoin_PageInLayout(TDocJoin* handle, int32_t page)
{
    // The range is half open: fEndPage itself is not part of the layout.
    return handle && page >= handle->fStartPage && page < handle->fEndPage ? tova_true : tova_false;
}

const TDocJoinLayoutEntry* TDocJoin_LayoutEntry(TDocJoin* handle, int32_t page)
{
    if (!handle || !handle->fLayout || !TDocJoin_PageInLayout(handle, page)) return nullptr;
    // Entries are indexed from the first page laid out, not from page 0. The pointer holds only
    // until the next layout or FreeLayout.
    return &handle->fLayout[page - handle->fStartPage];
}

void TDocJoin_ReferencePageRect(TDocJoin* handle, TRect* out_rect)
{
    TDocJoin_PageRect(handle, handle->fStartPage, out_rect);
}

void TDocJoin_PageRect(TDocJoin* handle, int32_t page, TRect* out_rect)
{
    const TDocJoinLayoutEntry* entry = TDocJoin_LayoutEntry(handle, page);
    *out_rect = entry ? entry->fRect : TRect{0, 0, 1, 1};
}

void TDocJoin_MapPagePointToPageViewPoint(TDocJoin* handle, int32_t page, int32_t* io_x, int32_t* io_y)
{
    const TDocJoinLayoutEntry* entry = TDocJoin_LayoutEntry(handle, page);
    // For a page outside the layout the coordinates stay as they were, and the caller gets no sign
    // of it.
    if (!entry) return;
    double x = 0, y = 0;
    Apply(FromFixed(entry->fMatrix), *io_x, *io_y, &x, &y);
    *io_x = RoundHalfUp(x);
    *io_y = RoundHalfUp(y);
}

void TDocJoin_MapPageViewPointToPagePoint(TDocJoin* handle, int32_t page, int32_t* io_x, int32_t* io_y)
{
    const TDocJoinLayoutEntry* entry = TDocJoin_LayoutEntry(handle, page);
    if (!entry) return;
    double x = 0, y = 0;
    // Undoes the entry's matrix, then rounds to whole points, so a round trip may differ by the
    // rounding.
    TDocJoin_MatrixApplyInverse(entry->fMatrix, *io_x, *io_y, &x, &y);
    *io_x = RoundHalfUp(x);
    *io_y = RoundHalfUp(y);
}

void TDocJoin_MapPageRectToPageViewRect(TDocJoin* handle, int32_t page, const TRect* in_rect, TRect* out_rect)
{
    int32_t x0 = in_rect->fX, y0 = in_rect->fY;
    int32_t x1 = in_rect->fX + in_rect->fWidth, y1 = in_rect->fY + in_rect->fHeight;
    // Two opposite corners are enough because pages turn by quarter turns only. The turn or the y
    // flip can swap them, hence the minimum and the absolute size.
    TDocJoin_MapPagePointToPageViewPoint(handle, page, &x0, &y0);
    TDocJoin_MapPagePointToPageViewPoint(handle, page, &x1, &y1);
    *out_rect = TRect{std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

// ---- Drawing ------------------------------------------------------------------------------

namespace {

struct ProgressRow {
    int32_t fType;
    int32_t fCategory;
    int32_t fCodes[6];  // by kind; the last stands for every other kind
    // How many of fCodes are in use, the catch-all last one included.
    int32_t fKinds;
};

constexpr ProgressRow kPhase0[] = {
    {0, 0, {1}, 1},
    {1, 1, {2, 3, 4}, 3},
    {2, 2, {5, 6, 7}, 3},
    {3, 3, {8, 9, 10, 11, 12, 13}, 6},
    {4, 4, {14, 15, 16}, 3},
};
constexpr ProgressRow kPhase1Type1{1, 5, {17, 18, 19, 20}, 4};

int32_t CodeOf(const ProgressRow& row, int32_t kind)
{
    // For type 1 of phase 0, kinds 0 and 1 give 2 and 3, while any other kind, negative ones too,
    // gives 4.
    return kind >= 0 && kind < row.fKinds - 1 ? row.fCodes[kind] : row.fCodes[row.fKinds - 1];
}

// Copied bytewise so that the target address need not be aligned. Red 255, green 128, blue 0 in
// RGB565 give 31, 32 and 0, packed as 0xFC00. An unknown format writes nothing.
void StorePixel(const TDocJoinRaster& raster, uint8_t* at, uint8_t r, uint8_t g, uint8_t b)
{
    switch (raster.fFormat) {
    case TOVA_DOCJOIN_PIXEL_RGB32: {
        const uint32_t word = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        tova_mem_copy(at, &word, 4);
        break;
    }
    case TOVA_DOCJOIN_PIXEL_RGB565: {
        const uint16_t half = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        tova_mem_copy(at, &half, 2);
        break;
    }
    case TOVA_DOCJOIN_PIXEL_RGB555: {
        const uint16_t half = uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        tova_mem_copy(at, &half, 2);
        break;
    }
    default: break;
    }
}

int32_t BytesPerPixel(int32_t format) { return format == TOVA_DOCJOIN_PIXEL_RGB32 ? 4 : 2; }

// The selected text's rectangle on the page turned over in the pixmap.
void DrawHighlight(fz_context* ctx, TDocJoin* handle, const TDocJoinDrawJob& job, fz_pixmap* pix, const fz_matrix& m)
{
    int32_t r16[4] = {};
    if (!TDocJoin_PageHighlight(handle, job.fPage, r16)) return;
    const fz_rect area = fz_transform_rect(fz_make_rect(r16[0] / 65536.0f, r16[1] / 65536.0f, r16[2] / 65536.0f,
                                                        r16[3] / 65536.0f), m);
    // Cutting the area to the pixmap keeps the row pointers inside its samples, even when the
    // selection reaches beyond the drawn clip.
    const fz_irect box = fz_intersect_irect(fz_round_rect(area), fz_pixmap_bbox(ctx, pix));
    for (int y = box.y0; y < box.y1; ++y) {
        uint8_t* row = pix->samples + ptrdiff_t(y - pix->y) * pix->stride + ptrdiff_t(box.x0 - pix->x) * pix->n;
        for (int x = box.x0; x < box.x1; ++x, row += pix->n)
            for (int c = 0; c < 3; ++c) row[c] = uint8_t(255 - row[c]);
    }
}

// Draws the job's page into its raster; 0, or the kit's code.
int32_t RunJob(TDocJoin* handle, const TDocJoinDrawJob& job)
{
    fz_context* ctx = DocJoin_Kit()->fFz;
    const int32_t levels[3] = {8, 4, 2};
    const int old_aa = fz_aa_level(ctx);
    // Smoothing 0 turns anti-aliasing off, 1 asks for 8 bits, 2 for 4 and the remaining value for
    // 2. The level belongs to the shared context, so the old one is put back in the always block.
    fz_set_aa_level(ctx, job.fSmoothing == 0 ? 0 : levels[job.fSmoothing == 1 ? 0 : job.fSmoothing == 2 ? 1 : 2]);
    fz_page* p = nullptr;
    fz_pixmap* pix = nullptr;
    fz_device* draw = nullptr;
    fz_device* dev = nullptr;
    int32_t result = 0;
    // These are assigned inside the try and read after a possible long jump; without fz_var their
    // values could be lost and the drops would miss them.
    fz_var(p);
    fz_var(pix);
    fz_var(draw);
    fz_var(dev);
    fz_var(result);
    fz_try(ctx)
    {
        // Pixmap space is the raster's: its origin at (job.fX, job.fY).
        const fz_irect clip = {job.fClip.fX - job.fX, job.fClip.fY - job.fY, job.fClip.fX + job.fClip.fWidth - job.fX,
                               job.fClip.fY + job.fClip.fHeight - job.fY};
        p = Kit_LoadPage(ctx, handle->fDocument, job.fPage);
        // The kit runs a page through its own matrix first: undo it, then
        // apply the device matrix from page space.
        fz_rect box;
        fz_matrix ctm;
        pdf_page_transform(ctx, pdf_page_from_fz_page(ctx, p), &box, &ctm);
        const Matrix dm = FromFixed(job.fMatrix);
        const fz_matrix device = {float(dm.a), float(dm.b), float(dm.c), float(dm.d), float(dm.e - job.fX),
                                  float(dm.f - job.fY)};
        // The highlight below uses the device matrix alone, because its rectangle is already in
        // page space.
        const fz_matrix m = fz_concat(fz_invert_matrix(ctm), device);
        pix = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), clip, nullptr, 0);
        // White paper: what the page does not paint comes out white in the raster.
        fz_clear_pixmap_with_value(ctx, pix, 0xFF);
        draw = fz_new_draw_device(ctx, fz_identity, pix);
        const KitHost& host = DocJoin_Kit()->fHost;
        // The host may wrap the draw device in its own. Otherwise a second reference is taken, so
        // that both drops in the always block are balanced.
        dev = host.fDrawDevice ? host.fDrawDevice(host.fUser, ctx, p, draw) : fz_keep_device(ctx, draw);
        fz_run_page(ctx, p, dev, m, nullptr);
        // The outer device is closed first so that anything it still holds reaches the draw device
        // before that one is closed.
        fz_close_device(ctx, dev);
        if (dev != draw) fz_close_device(ctx, draw);
        DrawHighlight(ctx, handle, job, pix, device);
        const int32_t bpp = BytesPerPixel(job.fRaster.fFormat);
        // Only the clipped part of the raster is written. The clip is relative to the raster's
        // origin, so it indexes the raster directly, while the pixmap starts at the clip's corner.
        for (int y = clip.y0; y < clip.y1; ++y) {
            const uint8_t* from = pix->samples + ptrdiff_t(y - clip.y0) * pix->stride;
            uint8_t* to = job.fRaster.fPixels + ptrdiff_t(y) * job.fRaster.fRowBytes + ptrdiff_t(clip.x0) * bpp;
            for (int x = clip.x0; x < clip.x1; ++x, from += pix->n, to += bpp) StorePixel(job.fRaster, to, from[0], from[1], from[2]);
        }
    }
    fz_always(ctx)
    {
        // Runs after success and failure alike. The drops accept null, so a failure at any step
        // above releases just what was made.
        fz_drop_device(ctx, dev);
        fz_drop_device(ctx, draw);
        fz_drop_pixmap(ctx, pix);
        fz_drop_page(ctx, p);
        fz_set_aa_level(ctx, old_aa);
    }
    fz_catch(ctx) { result = DocJoin_MapError(ctx); }
    return result;
}

}  // namespace

int32_t TDocJoin_DrawPage(TDocJoin* handle, int32_t page, int32_t x, int32_t y, const int32_t settings[8],
                          const TDocJoinRaster* raster)
{
    const TDocJoinLayoutEntry* entry = TDocJoin_LayoutEntry(handle, page);
    if (!TDocJoin_DocIsValid(handle) || !entry) return TOVA_E_GENERIC;
    // Far down a long column the kit's coordinates stay within a band.
    int32_t band = 0, y_in_band = y;
    if (y >= TOVA_DOCJOIN_BAND + 1) {
        // The band is a multiple of TOVA_DOCJOIN_BAND, and band plus y_in_band is again y. At y =
        // 2 * BAND + 1 the band is 2 * BAND and y_in_band is 1, so it runs from 1 to BAND.
        band = (y - (TOVA_DOCJOIN_BAND + 1)) / TOVA_DOCJOIN_BAND * TOVA_DOCJOIN_BAND + TOVA_DOCJOIN_BAND;
        y_in_band = (y - (TOVA_DOCJOIN_BAND + 1)) % TOVA_DOCJOIN_BAND + 1;
    }
    const TRect requested{x, y_in_band, raster->fWidth, raster->fHeight};
    TRect placed = entry->fRect;
    placed.fY -= band;
    TRect clip{};
    // Nothing of the page is visible here, so the call is finished at once: 0, with no job made.
    if (!TRect_IntersectRect(&requested, &placed, &clip) || clip.fWidth <= 0 || clip.fHeight <= 0) return 0;
    auto* job = static_cast<TDocJoinDrawJob*>(tova_std_memory_alloc(int32_t(sizeof(TDocJoinDrawJob))));
    if (!job) return TOVA_DOCJOIN_E_NOMEM;
    *job = TDocJoinDrawJob{page, band, x, y_in_band, clip, {}, *raster, {}, 0};
    for (int i = 0; i < 6; ++i) job->fMatrix[i] = entry->fMatrix[i];
    // The matrix must move by the same band as the rectangle, or the page would be drawn outside
    // the clip.
    job->fMatrix[5] = int32_t(int64_t(job->fMatrix[5]) - int64_t(band) * 65536);
    for (int i = 0; i < 8; ++i) job->fSettings[i] = settings[i];
    const int32_t flags = settings[0];
    // The lowest of the three bits wins: flags of 3 give 1 and flags of 6 give 2.
    job->fSmoothing = !(flags & 7) ? 0 : (flags & 1) ? 1 : (flags & 2) ? 2 : 4;
    // An earlier job is dropped only once the new one is complete, so running out of memory leaves
    // it pending.
    TDocJoin_AbortDraw(handle);
    handle->fDrawJob = job;
    // Nothing is drawn yet. ContinueDraw does that, so the raster's pixels, held by pointer, must
    // stay valid until then.
    return TOVA_E_WOULDBLOCK;
}

int32_t TDocJoin_ContinueDraw(TDocJoin* handle, uint32_t milliseconds)
{
    if (!handle->fDrawJob) return TOVA_E_INVAL;
    // The page is drawn in one run of the kit: a slice of no time runs nothing.
    if (milliseconds == 0) return TOVA_E_WOULDBLOCK;
    TDocJoin_ReportProgress(handle, 0, 0, 0);
    // The document is checked again because it may have changed since DrawPage queued the job.
    const int32_t result = TDocJoin_DocIsValid(handle) ? RunJob(handle, *handle->fDrawJob) : int32_t(TOVA_E_GENERIC);
    // The job is used up whether or not drawing worked; a retry has to start with DrawPage.
    TDocJoin_AbortDraw(handle);
    return result == 0 ? 0 : TOVA_E_GENERIC;
}

void TDocJoin_AbortDraw(TDocJoin* handle)
{
    if (handle->fDrawJob) tova_std_memory_free(handle->fDrawJob);
    handle->fDrawJob = nullptr;
}

void TDocJoin_ReportProgress(TDocJoin* handle, int32_t phase, int32_t type, int32_t kind)
{
    if (!handle->fNotifyProc) return;
    const ProgressRow* row = nullptr;
    if (phase == 1) {
        // Phase 1 knows type 1 alone and stays silent for others, whereas an unknown type in any
        // other phase is reported as category 6, code 20.
        if (type != 1) return;
        row = &kPhase1Type1;
    } else {
        for (const ProgressRow& r : kPhase0)
            if (r.fType == type) row = &r;
    }
    if (row) (void)handle->fNotifyProc(handle->fNotifyUser, row->fCategory, CodeOf(*row, kind));
    else (void)handle->fNotifyProc(handle->fNotifyUser, 6, 20);
}

// ---- Device matrices ----------------------------------------------------------------------

void TDocJoin_MatrixApply(const int32_t matrix[6], double x, double y, double* out_x, double* out_y)
{
    Apply(FromFixed(matrix), x, y, out_x, out_y);
}

void TDocJoin_MatrixApplyInverse(const int32_t matrix[6], double x, double y, double* out_x, double* out_y)
{
    Matrix inverse = kIdentity;
    // A matrix that cannot be inverted acts as the identity, so the point comes back unchanged.
    if (!Invert(FromFixed(matrix), &inverse)) inverse = kIdentity;
    Apply(inverse, x, y, out_x, out_y);
}

void TDocJoin_MatrixMapRect(const int32_t matrix[6], const double box[4], TRect* out_rect)
{
    double bounds[4] = {};
    Bounds(FromFixed(matrix), box, bounds);
    // Edges are rounded first and the size taken from their difference, so rectangles that touch
    // still do. An extent from 10.4 to 20.6 becomes 10 to 21, width 11.
    const int32_t x0 = RoundHalfUp(bounds[0]), y0 = RoundHalfUp(bounds[1]);
    *out_rect = TRect{x0, y0, RoundHalfUp(bounds[2]) - x0, RoundHalfUp(bounds[3]) - y0};
}

}  // namespace tova2
