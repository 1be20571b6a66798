// Pixel map: what the pixel-map modules share inside the image code.
//
// The per-type routines of every depth are one template per family (clear,
// fill, scale, copy, stretch, move, reduce, expand), instantiated for each
// type's pixel size and transparency test; the routine records of the depth
// modules name the instances. Nothing here is for callers outside the
// pixel-map modules.
#pragma once

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libcodec/tova_wwwpixmap_pixel.h"
#include "tova/libtova/tank/tova_memory.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "pixel words are little-endian in memory and read natively");

// A failed check reported as an assertion, with its expression as the text,
// that also yields the outcome so that the caller can refuse to go on.
#define WWWPIXMAP_CHECK(expr) ::wwwpixmap::Checked(static_cast<bool>(expr), #expr, __FILE__, __LINE__)

namespace wwwpixmap {

inline constexpr uint32_t kMemoryFrom = TOVA_MEMFROM_TPIXELMAP;

inline bool Checked(bool ok, const char* text, const char* file, int line)
{
    if (!ok)
        tovaDebugAssertFailPeer(text, file, line, nullptr, nullptr);
    return ok;
}

// ---- Pixels as bytes ---------------------------------------------------------------------
// Rows are 4-aligned from the block start, but caller memory need not be, so
// pixels are moved through memcpy (one plain load or store once compiled).
template <typename P>
inline P Load(const uint8_t* at)
{
    P v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
template <typename P>
inline void Store(uint8_t* at, P v)
{
    std::memcpy(at, &v, sizeof v);
}

// Row lengths run to the next multiple of 4 bytes. The 64-bit form is for
// sizes not yet known to fit a record.
inline constexpr int64_t AlignRow64(int64_t bytes) { return (bytes + 3) & ~int64_t{3}; }
inline constexpr int32_t AlignRow(int64_t bytes) { return static_cast<int32_t>(AlignRow64(bytes)); }

// ---- Buffer words ------------------------------------------------------------------------
inline tova_vhandle AsVHandle(uintptr_t word) { return tova_vhandle{static_cast<uint32_t>(word)}; }
inline uintptr_t AsWord(tova_vhandle handle) { return handle.fId; }
inline uint32_t DataMode(const TWWWPixelMap* map) { return map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK; }

// A relocatable block under the pixel-map category.
inline tova_vhandle AllocBlock(int64_t bytes, bool zero)
{
    if (bytes < 0 || bytes > INT32_MAX)
        return tova_vhandle_nil;
    TovaMemoryFromScope from(kMemoryFrom);
    const int32_t size = static_cast<int32_t>(bytes);
    return zero ? tova_std_vhandle_zeroalloc(size) : tova_std_vhandle_alloc(size);
}

// ---- Locking -----------------------------------------------------------------------------
// Holds one map's buffers locked for the length of one routine. A map
// without data reports once (in TWWWPixelMap_LockPixel) and yields nil.
class PixelLock {
public:
    explicit PixelLock(const TWWWPixelMap* map)
        : fMap(map), fHeld(DataMode(map) != TOVA_WWWPIXMAP_FLAG_NODATA)
    {
        void* mask = nullptr;
        void* palette = nullptr;
        fPixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(map, &mask, &palette));
        fMask = static_cast<uint8_t*>(mask);
        fPalette = static_cast<uint8_t*>(palette);
    }
    ~PixelLock()
    {
        if (fHeld)
            TWWWPixelMap_UnlockPixel(fMap);
    }
    PixelLock(const PixelLock&) = delete;
    PixelLock& operator=(const PixelLock&) = delete;

    explicit operator bool() const { return fPixels != nullptr; }
    uint8_t* Row(int32_t y) const { return fPixels + static_cast<ptrdiff_t>(y) * fMap->fRowBytes; }
    uint8_t* MaskRow(int32_t y) const { return fMask + static_cast<ptrdiff_t>(y) * fMap->fMaskRowBytes; }

    uint8_t* fPixels;
    uint8_t* fMask;
    uint8_t* fPalette;

private:
    const TWWWPixelMap* fMap;
    bool fHeld;
};

// A masked map whose mask buffer is missing has nothing marked transparent;
// a map made from it gets an opaque mask rather than what its new block held.
inline void ClearMissingMask(const PixelLock& src, const TWWWPixelMap* out_pixmap, const PixelLock& dst)
{
    if (!src.fMask && dst.fMask)
        std::memset(dst.fMask, 0, static_cast<size_t>(out_pixmap->fMaskRowBytes) * out_pixmap->fHeight);
}

// ---- Rectangles --------------------------------------------------------------------------
// Whether a rectangle of non-negative size lies wholly in a map.
inline bool RectInMap(const TRect* r, const TWWWPixelMap* map)
{
    return r->fX >= 0 && r->fY >= 0 && r->fWidth >= 0 && r->fHeight >= 0 &&
           int64_t{r->fX} + r->fWidth <= map->fWidth && int64_t{r->fY} + r->fHeight <= map->fHeight;
}

// Source positions along one axis of a scaling: i × size / scale, truncating,
// for 0 <= i <= last. The product is taken in 32 bits when the axis's last
// index allows it (a 32-bit division is the cost of every scaled pixel), in 64
// bits otherwise; the quotient is the same.
class ScaleAxis {
public:
    ScaleAxis(int32_t size, int32_t scale, int32_t last)
        : fSize(size), fScale(scale),
          fNarrow(size >= 0 && scale > 0 && uint64_t(last < 0 ? 0 : last) * uint64_t(size) <= UINT32_MAX)
    {
    }
    int32_t At(int32_t i) const
    {
        if (fNarrow)
            return static_cast<int32_t>(static_cast<uint32_t>(i) * static_cast<uint32_t>(fSize) /
                                        static_cast<uint32_t>(fScale));
        return static_cast<int32_t>(int64_t{i} * fSize / fScale);
    }
    // i × size mod scale: the fraction of the way to the next source position.
    int32_t Fraction(int32_t i) const
    {
        if (fNarrow)
            return static_cast<int32_t>(static_cast<uint32_t>(i) * static_cast<uint32_t>(fSize) %
                                        static_cast<uint32_t>(fScale));
        return static_cast<int32_t>(int64_t{i} * fSize % fScale);
    }

private:
    int32_t fSize;
    int32_t fScale;
    bool fNarrow;
};

// ---- Transparency tests ------------------------------------------------------------------
enum class Test : uint8_t {
    None,       // every pixel drawn (row copies)
    Mask,       // mask byte not 255
    AlphaByte,  // 32-bit value below 0xFF000000
    Bit15,      // bit 15 clear
    Bit5,       // bit 5 set
    Index,      // index not 8
};
// How a type's all-opaque flag bears on its copies.
enum class Opaque : uint8_t {
    Ignored,   // the test always applies
    Shortcut,  // all-opaque maps copy rows untested
    Required,  // only all-opaque maps draw at all
};

template <typename P, Test kTest>
inline bool Drawn(P v, const uint8_t* mask)
{
    if constexpr (kTest == Test::None)
        return true;
    else if constexpr (kTest == Test::Mask)
        return *mask != 255;
    else if constexpr (kTest == Test::AlphaByte)
        return static_cast<uint32_t>(v) < 0xFF000000u;
    else if constexpr (kTest == Test::Bit15)
        return (v & 0x8000) == 0;
    else if constexpr (kTest == Test::Bit5)
        return (v & 0x0020) != 0;
    else
        return v != 8;
}

// A copy's check of its out map: reports, and says whether drawing is safe.
using OutCheck = bool (*)(const TWWWPixelMap* self, const TWWWPixelMap* out_pixmap);

inline bool OutIsSameType(const TWWWPixelMap* self, const TWWWPixelMap* out_pixmap)
{
    return WWWPIXMAP_CHECK(self->fPixelMapType == out_pixmap->fPixelMapType);
}
// The masked 16-bit types draw into their unmasked partner: the mask is
// consumed, never copied.
inline bool OutIsPartner16(const TWWWPixelMap* self, const TWWWPixelMap* out_pixmap)
{
    return WWWPIXMAP_CHECK(
        (self->fPixelMapType == TOVA_WWWPIXMAP_RGB16MASK && out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_RGB16) ||
        (self->fPixelMapType == TOVA_WWWPIXMAP_RGB16MASK_RE && out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_RGB16_RE) ||
        (self->fPixelMapType == TOVA_WWWPIXMAP_RGB12MASK && out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_RGB12) ||
        (self->fPixelMapType == TOVA_WWWPIXMAP_SPECIAL16MASK &&
         out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_SPECIAL16));
}

// ---- Clear and fill ----------------------------------------------------------------------
template <typename P, uint32_t kValue>
void ClearRect(TWWWPixelMap* self, const TRect* rect)
{
    PixelLock lock(self);
    if (!lock)
        return;
    for (int32_t y = rect->fY; y < rect->fY + rect->fHeight; ++y) {
        uint8_t* at = lock.Row(y) + static_cast<ptrdiff_t>(rect->fX) * sizeof(P);
        for (int32_t i = 0; i < rect->fWidth; ++i)
            Store<P>(at + i * sizeof(P), static_cast<P>(kValue));
        if (lock.fMask)
            std::memset(lock.MaskRow(y) + rect->fX, 255, static_cast<size_t>(rect->fWidth));
    }
}

template <typename P, uint32_t kSetBits>
void FillRect(TWWWPixelMap* self, const TRect* rect, uint32_t value)
{
    PixelLock lock(self);
    if (!lock)
        return;
    const P pixel = static_cast<P>(value | kSetBits);
    for (int32_t y = rect->fY; y < rect->fY + rect->fHeight; ++y) {
        uint8_t* at = lock.Row(y) + static_cast<ptrdiff_t>(rect->fX) * sizeof(P);
        for (int32_t i = 0; i < rect->fWidth; ++i)
            Store<P>(at + i * sizeof(P), pixel);
        if (lock.fMask)
            std::memset(lock.MaskRow(y) + rect->fX, 0, static_cast<size_t>(rect->fWidth));
    }
}

// ---- Scale into a new map (nearest neighbour) --------------------------------------------
template <typename P, bool kMasked>
tova_bool ResizeNearest(const TWWWPixelMap* self, int32_t in_width, int32_t in_height, const TRect* in_dest_r,
                        TWWWPixelMap* out_pixmap)
{
    TOVA_ASSERT(self->fPixelMapType == out_pixmap->fPixelMapType);
    TWWWPixelMap_SetSize(out_pixmap, in_dest_r->fWidth, in_dest_r->fHeight);
    if (!TWWWPixelMap_AllocPixels(out_pixmap))
        return tova_false;
    PixelLock src(self);
    PixelLock dst(out_pixmap);
    if (!src || !dst)
        return tova_true;
    const bool masks = kMasked && src.fMask && dst.fMask;
    if constexpr (kMasked)
        ClearMissingMask(src, out_pixmap, dst);
    const ScaleAxis rows(self->fHeight, in_height, in_dest_r->fY + in_dest_r->fHeight - 1);
    const ScaleAxis columns(self->fWidth, in_width, in_dest_r->fX + in_dest_r->fWidth - 1);
    for (int32_t y = in_dest_r->fY; y < in_dest_r->fY + in_dest_r->fHeight; ++y) {
        const int32_t sy = rows.At(y);
        if (sy >= self->fValidRows)
            break;
        const uint8_t* from = src.Row(sy);
        uint8_t* to = dst.Row(y - in_dest_r->fY);
        for (int32_t x = in_dest_r->fX; x < in_dest_r->fX + in_dest_r->fWidth; ++x) {
            const int32_t sx = columns.At(x);
            Store<P>(to + static_cast<ptrdiff_t>(x - in_dest_r->fX) * sizeof(P),
                     Load<P>(from + static_cast<ptrdiff_t>(sx) * sizeof(P)));
        }
        if (masks) {
            const uint8_t* mfrom = src.MaskRow(sy);
            uint8_t* mto = dst.MaskRow(y - in_dest_r->fY);
            for (int32_t x = in_dest_r->fX; x < in_dest_r->fX + in_dest_r->fWidth; ++x)
                mto[x - in_dest_r->fX] = mfrom[columns.At(x)];
        }
    }
    return tova_true;
}

// ---- Copy a rectangle and stretch into a clipped rectangle -------------------------------
// Resolves the type's all-opaque rule into the test a call uses; false when
// the map may not draw at all.
template <Test kTest, Opaque kOpaque>
inline bool ResolveTest(const TWWWPixelMap* self, bool* untested)
{
    *untested = (kTest == Test::None);
    if constexpr (kOpaque == Opaque::Required) {
        if (!TWWWPixelMap_IsAllOpaque(self)) {
            TOVA_ASSERT(tova_false);
            return false;
        }
    } else if constexpr (kOpaque == Opaque::Shortcut) {
        if (TWWWPixelMap_IsAllOpaque(self))
            *untested = true;
    }
    return true;
}

template <typename P, Test kTest>
void BitBltRows(const PixelLock& src, PixelLock& dst, int32_t in_src_x, int32_t in_src_y, const TRect* in_dest_r)
{
    for (int32_t row = 0; row < in_dest_r->fHeight; ++row) {
        const uint8_t* from = src.Row(in_src_y + row) + static_cast<ptrdiff_t>(in_src_x) * sizeof(P);
        uint8_t* to = dst.Row(in_dest_r->fY + row) + static_cast<ptrdiff_t>(in_dest_r->fX) * sizeof(P);
        if constexpr (kTest == Test::None) {
            std::memcpy(to, from, static_cast<size_t>(in_dest_r->fWidth) * sizeof(P));
        } else {
            const uint8_t* mask = (kTest == Test::Mask) ? src.MaskRow(in_src_y + row) + in_src_x : nullptr;
            for (int32_t col = 0; col < in_dest_r->fWidth; ++col) {
                const P v = Load<P>(from + col * sizeof(P));
                if (Drawn<P, kTest>(v, mask ? mask + col : nullptr))
                    Store<P>(to + col * sizeof(P), v);
            }
        }
    }
}

// Both copies check the out map, resolve the test and lock the two maps the
// same way; Rows is a template lambda run with the test the source needs.
template <Test kTest, Opaque kOpaque, OutCheck kCheckOut, typename Rows>
void Blit(const TWWWPixelMap* self, TWWWPixelMap* out_pixmap, Rows rows)
{
    if (!kCheckOut(self, out_pixmap))
        return;
    bool untested = false;
    if (!ResolveTest<kTest, kOpaque>(self, &untested))
        return;
    PixelLock src(self);
    PixelLock dst(out_pixmap);
    if (!src || !dst)
        return;
    // A masked map whose mask buffer is missing has nothing marked transparent.
    if (untested || (kTest == Test::Mask && !src.fMask))
        rows.template operator()<Test::None>(src, dst);
    else
        rows.template operator()<kTest>(src, dst);
}

template <typename P, Test kTest, Opaque kOpaque, OutCheck kCheckOut>
void BitBlt(const TWWWPixelMap* self, int32_t in_src_x, int32_t in_src_y, TWWWPixelMap* out_pixmap,
            const TRect* in_dest_r)
{
    Blit<kTest, kOpaque, kCheckOut>(self, out_pixmap, [&]<Test kRowTest>(const PixelLock& src, PixelLock& dst) {
        BitBltRows<P, kRowTest>(src, dst, in_src_x, in_src_y, in_dest_r);
    });
}

template <typename P, Test kTest>
void StretchRows(const TWWWPixelMap* self, const PixelLock& src, PixelLock& dst, const TRect* in_dest_r,
                 const TRect* in_clip_r)
{
    const int32_t firstRow = in_clip_r->fY - in_dest_r->fY;
    const int32_t firstCol = in_clip_r->fX - in_dest_r->fX;
    const ScaleAxis rows(self->fHeight, in_dest_r->fHeight, firstRow + in_clip_r->fHeight - 1);
    const ScaleAxis columns(self->fWidth, in_dest_r->fWidth, firstCol + in_clip_r->fWidth - 1);
    for (int32_t i = firstRow; i < firstRow + in_clip_r->fHeight; ++i) {
        const int32_t sy = rows.At(i);
        if (sy >= self->fValidRows)
            break;
        const uint8_t* from = src.Row(sy);
        const uint8_t* mask = (kTest == Test::Mask) ? src.MaskRow(sy) : nullptr;
        uint8_t* to = dst.Row(in_dest_r->fY + i);
        for (int32_t j = firstCol; j < firstCol + in_clip_r->fWidth; ++j) {
            const int32_t sx = columns.At(j);
            const P v = Load<P>(from + static_cast<ptrdiff_t>(sx) * sizeof(P));
            if (Drawn<P, kTest>(v, mask ? mask + sx : nullptr))
                Store<P>(to + static_cast<ptrdiff_t>(in_dest_r->fX + j) * sizeof(P), v);
        }
    }
}

template <typename P, Test kTest, Opaque kOpaque, OutCheck kCheckOut>
void StretchBlt(const TWWWPixelMap* self, TWWWPixelMap* out_pixmap, const TRect* in_dest_r, const TRect* in_clip_r)
{
    Blit<kTest, kOpaque, kCheckOut>(self, out_pixmap, [&]<Test kRowTest>(const PixelLock& src, PixelLock& dst) {
        StretchRows<P, kRowTest>(self, src, dst, in_dest_r, in_clip_r);
    });
}

// ---- Move an area inside the map ---------------------------------------------------------
template <typename P>
void CopyArea(TWWWPixelMap* self, const TRect* in_src_r, int32_t in_dx, int32_t in_dy)
{
    PixelLock lock(self);
    if (!lock || in_src_r->fWidth <= 0 || in_src_r->fHeight <= 0)
        return;
    const ptrdiff_t shift = static_cast<ptrdiff_t>(in_dy) * self->fRowBytes + static_cast<ptrdiff_t>(in_dx) * sizeof(P);
    const size_t bytes = static_cast<size_t>(in_src_r->fWidth) * sizeof(P);
    const ptrdiff_t column = static_cast<ptrdiff_t>(in_src_r->fX) * sizeof(P);
    // Rows move towards the destination's side first, so that a row is read
    // before an overlapping move writes over it.
    if (shift < 0) {
        for (int32_t y = in_src_r->fY; y < in_src_r->fY + in_src_r->fHeight; ++y)
            std::memmove(lock.Row(y) + column + shift, lock.Row(y) + column, bytes);
    } else {
        for (int32_t y = in_src_r->fY + in_src_r->fHeight - 1; y >= in_src_r->fY; --y)
            std::memmove(lock.Row(y) + column + shift, lock.Row(y) + column, bytes);
    }
}

// ---- Conversions -------------------------------------------------------------------------
// One row of an in-place reduction from 32-bit words: the write position
// never passes the read position, so each pixel is read before any write
// can reach it.
using ReduceRowProc = void (*)(const uint8_t* from, uint8_t* to, uint8_t* mask, int32_t width);

template <auto kFormula, bool kMask>
void ReduceRow(const uint8_t* from, uint8_t* to, uint8_t* mask, int32_t width)
{
    using P = decltype(kFormula(0u));
    for (int32_t i = 0; i < width; ++i) {
        const uint32_t p = Load<uint32_t>(from + 4 * i);
        Store<P>(to + i * sizeof(P), kFormula(p));
        if constexpr (kMask)
            mask[i] = MaskOf32(p);
    }
}

enum class Via : uint8_t {
    Reduce32,      // in place from RGB32 or ARGB32
    SwapBytes16,   // ARGB16_RE to ARGB16 in place
    RGAB16From16,  // ARGB16 to RGAB16 in place
    Expand16RE,    // ARGB16_RE to 32 bits into a new map
    Palette,       // CLUT8/4/2/1 into a new map
    Host,          // the host's optimisation peer
};

// One accepted source of a conversion target.
struct ConvertRule {
    int32_t fSource;
    Via fVia;
    ReduceRowProc fRow;  // Reduce32 only
    bool fShrink;        // Host only: shrink the block to the target's rows
};

tova_bool ConvertByRules(TWWWPixelMap* self, int32_t in_to_type, const ConvertRule* rules, int32_t count);

template <const auto& kRules>
tova_bool ConvertProc(TWWWPixelMap* self, int32_t in_to_type)
{
    return ConvertByRules(self, in_to_type, kRules, static_cast<int32_t>(sizeof kRules / sizeof kRules[0]));
}

// The four palette sources, appended to a target's own rules.
#define WWWPIXMAP_PALETTE_RULES                                                          \
    ::wwwpixmap::ConvertRule{TOVA_WWWPIXMAP_CLUT8, ::wwwpixmap::Via::Palette, nullptr, false}, \
        ::wwwpixmap::ConvertRule{TOVA_WWWPIXMAP_CLUT4, ::wwwpixmap::Via::Palette, nullptr, false}, \
        ::wwwpixmap::ConvertRule{TOVA_WWWPIXMAP_CLUT2, ::wwwpixmap::Via::Palette, nullptr, false}, \
        ::wwwpixmap::ConvertRule{TOVA_WWWPIXMAP_CLUT1, ::wwwpixmap::Via::Palette, nullptr, false}

// ---- Filtered shrinking of the byte-reversed 16-bit types --------------------------------
enum class ShrinkFilter : uint8_t { Nearest, Box, Bilinear };
ShrinkFilter ChooseShrinkFilter(int32_t in_smooth, int32_t in_src_width, int32_t in_src_height, int32_t in_width,
                                int32_t in_height);
// The two filters, also reached directly by their tests.
template <bool kMasked>
tova_bool ResizeBox(const TWWWPixelMap* self, int32_t in_width, int32_t in_height, const TRect* in_dest_r,
                    TWWWPixelMap* out_pixmap);
template <bool kMasked>
tova_bool ResizeBilinear(const TWWWPixelMap* self, int32_t in_width, int32_t in_height, const TRect* in_dest_r,
                         TWWWPixelMap* out_pixmap);
template <bool kMasked>
tova_bool ResizeFiltered(const TWWWPixelMap* self, int32_t in_width, int32_t in_height, const TRect* in_dest_r,
                         TWWWPixelMap* out_pixmap);

// ---- A depth type's routine record ---------------------------------------------------------
// Both copies of a type share its transparency test, its opaque rule and the
// check of its out map, and the nearest resize carries the mask exactly where
// the test reads it; what else differs per type is passed.
template <typename P, Test kTest, Opaque kOpaque, OutCheck kCheckOut>
constexpr TWWWPixelMapClass PixelClass(int32_t type, TWWWPixelMapClearRectProc clear, TWWWPixelMapFillRectProc fill,
                                       TWWWPixelMapConvertProc convert, TWWWPixelMapCopyAreaProc copyArea,
                                       TWWWPixelMapResizeProc resize = ResizeNearest<P, kTest == Test::Mask>)
{
    return TWWWPixelMapClass{
        .fPixelMapType = type,
        .fBytesPerPixel = static_cast<int32_t>(sizeof(P)),
        .fClearRectProc = clear,
        .fFillRectProc = fill,
        .fResizeProc = resize,
        .fBitBltProc = BitBlt<P, kTest, kOpaque, kCheckOut>,
        .fConvertProc = convert,
        .fStretchBltProc = StretchBlt<P, kTest, kOpaque, kCheckOut>,
        .fCopyAreaProc = copyArea,
    };
}

// ---- The depth modules' routine records --------------------------------------------------
extern const TWWWPixelMapClass kWWWPixelMapClass_RGB32;
extern const TWWWPixelMapClass kWWWPixelMapClass_ARGB32;
extern const TWWWPixelMapClass kWWWPixelMapClass_RGB32MASK;
extern const TWWWPixelMapClass kWWWPixelMapClass_SPECIAL32;
extern const TWWWPixelMapClass kWWWPixelMapClass_SPECIAL32MASK;
extern const TWWWPixelMapClass kWWWPixelMapClass_RGB16;
extern const TWWWPixelMapClass kWWWPixelMapClass_RGB16_RE;
extern const TWWWPixelMapClass kWWWPixelMapClass_ARGB16;
extern const TWWWPixelMapClass kWWWPixelMapClass_RGB16MASK;
extern const TWWWPixelMapClass kWWWPixelMapClass_RGB16MASK_RE;
extern const TWWWPixelMapClass kWWWPixelMapClass_RGAB16;
extern const TWWWPixelMapClass kWWWPixelMapClass_SPECIAL16;
extern const TWWWPixelMapClass kWWWPixelMapClass_SPECIAL16MASK;
extern const TWWWPixelMapClass kWWWPixelMapClass_RGB12;
extern const TWWWPixelMapClass kWWWPixelMapClass_RGB12MASK;
extern const TWWWPixelMapClass kWWWPixelMapClass_RGB8;
extern const TWWWPixelMapClass kWWWPixelMapClass_RGB8MASK;
extern const TWWWPixelMapClass kWWWPixelMapClass_SPECIAL8;
extern const TWWWPixelMapClass kWWWPixelMapClass_SPECIAL8MASK;
extern const TWWWPixelMapClass kWWWPixelMapClass_CLUTINDEX;
extern const TWWWPixelMapClass kWWWPixelMapClass_CLUT8;

}  // namespace wwwpixmap
