// Pixel map: the conversion algorithms that the targets' routine records share.
//
// Reductions and reshapes work in place over the map's own block and then
// shrink it, so a frame never needs a second frame-sized buffer; expansions
// (palette, big-endian ARGB16) build a new map and replace the record. Every
// path that can fail does so before the map is touched.
#include "tova/libcodec/tova_wwwpixmap_impl.h"

namespace wwwpixmap {

namespace {

// In-place work needs blocks the map owns: it adds a mask block and resizes
// the pixel block.
bool OwnsBlocks(const TWWWPixelMap* self)
{
    return WWWPIXMAP_CHECK(DataMode(self) == TOVA_WWWPIXMAP_FLAG_ALLOCATED);
}

int32_t BytesPerPixelOf(const TWWWPixelMap* self, int32_t type)
{
    return WWWPixelMap_GetClass(self->fModule, type)->fBytesPerPixel;
}

// Gives the pixel block back down to rows of the target's length. A failed
// shrink leaves a larger block, which still holds the rows.
void ShrinkPixels(TWWWPixelMap* self, int32_t targetRowBytes)
{
    const tova_vhandle pixels = AsVHandle(self->fPixels);
    const int64_t bytes = int64_t{targetRowBytes} * self->fHeight;
    if (bytes < tova_std_vhandle_size(pixels))
        (void)tova_std_vhandle_realloc(pixels, static_cast<int32_t>(bytes));
}

// Adds the mask block of a masked target; false (map unchanged) when none.
bool AddMask(TWWWPixelMap* self, bool zero)
{
    const tova_vhandle mask = AllocBlock(int64_t{self->fWidth} * self->fHeight, zero);
    if (!mask)
        return false;
    if (self->fMask)
        tova_std_vhandle_free(AsVHandle(self->fMask));
    self->fMask = AsWord(mask);
    return true;
}

// An in-place conversion needs its own blocks, and a masked target its mask
// (zeroed when asked); whether the target is masked.
bool StartInPlace(TWWWPixelMap* self, int32_t in_to_type, bool zero_mask, bool* out_masked)
{
    if (!OwnsBlocks(self))
        return false;
    *out_masked = WWWPixelMap_IsMaskedType(in_to_type);
    return !*out_masked || AddMask(self, zero_mask);
}

// 1. In-place reduction from 32-bit words.
tova_bool Reduce32(TWWWPixelMap* self, int32_t in_to_type, ReduceRowProc row)
{
    bool masked = false;
    if (!StartInPlace(self, in_to_type, false, &masked))
        return tova_false;
    const int32_t targetRow = AlignRow(int64_t{self->fWidth} * BytesPerPixelOf(self, in_to_type));
    {
        PixelLock lock(self);
        if (lock) {
            ptrdiff_t write = 0;
            for (int32_t y = 0; y < self->fHeight; ++y) {
                row(lock.Row(y), lock.fPixels + write, masked ? lock.MaskRow(y) : nullptr, self->fWidth);
                write += targetRow;
            }
        }
    }
    ShrinkPixels(self, targetRow);
    TWWWPixelMap_ChangeType(self, in_to_type);
    return tova_true;
}

// 2. Reshaping 16-bit pixels in place; rows of source and target both start
// at multiples of 4 bytes.
template <uint16_t (*kReshape)(uint16_t)>
tova_bool Reshape16(TWWWPixelMap* self, int32_t in_to_type, int32_t sourceRow)
{
    if (!OwnsBlocks(self))
        return tova_false;
    {
        PixelLock lock(self);
        if (lock) {
            for (int32_t y = 0; y < self->fHeight; ++y) {
                uint8_t* at = lock.fPixels + static_cast<ptrdiff_t>(y) * sourceRow;
                for (int32_t x = 0; x < self->fWidth; ++x)
                    Store<uint16_t>(at + 2 * x, kReshape(Load<uint16_t>(at + 2 * x)));
            }
        }
    }
    TWWWPixelMap_ChangeType(self, in_to_type);
    return tova_true;
}

// Both bytes of a big-endian word change places: q = first << 8 | second.
uint16_t SwapBytes(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

// A new map of the target type at the source's size; false when no memory.
bool MakeTarget(const TWWWPixelMap* self, int32_t in_to_type, TWWWPixelMap* target)
{
    TWWWPixelMap_Initialize(target, self->fModule);
    TWWWPixelMap_SetType(target, in_to_type);
    TWWWPixelMap_SetSize(target, self->fWidth, self->fHeight);
    return TWWWPixelMap_AllocPixels(target);
}

// The converted map takes the new map's record; only the valid rows stay.
void ReplaceWith(TWWWPixelMap* self, const TWWWPixelMap* target)
{
    const int32_t validRows = self->fValidRows;
    TWWWPixelMap_FreePixels(self);
    *self = *target;
    self->fValidRows = validRows;
}

// A conversion into a new target map, which replaces the map's blocks once
// `write` has filled it from both locked maps; the map stays as it was when
// either cannot be locked or `write` refuses.
template <class Write>
tova_bool ConvertIntoTarget(TWWWPixelMap* self, int32_t in_to_type, Write write)
{
    TWWWPixelMap target;
    if (!MakeTarget(self, in_to_type, &target))
        return tova_false;
    bool done = false;
    {
        PixelLock src(self);
        PixelLock dst(&target);
        done = src && dst && write(src, dst, target);
    }
    if (!done) {
        TWWWPixelMap_FreePixels(&target);
        return tova_false;
    }
    ReplaceWith(self, &target);
    return tova_true;
}

// 3. Expanding big-endian ARGB16 into 32-bit words.
tova_bool Expand16RE(TWWWPixelMap* self, int32_t in_to_type)
{
    return ConvertIntoTarget(self, in_to_type, [self](const PixelLock& src, PixelLock& dst, const TWWWPixelMap&) {
        const int32_t sourceRow = AlignRow(int64_t{self->fWidth} * 2);
        for (int32_t y = 0; y < self->fHeight; ++y) {
            const uint8_t* from = src.fPixels + static_cast<ptrdiff_t>(y) * sourceRow;
            uint8_t* to = dst.Row(y);
            for (int32_t x = 0; x < self->fWidth; ++x) {
                const uint16_t q = static_cast<uint16_t>(from[2 * x] << 8 | from[2 * x + 1]);
                Store<uint32_t>(to + 4 * x, PixelARGB32FromARGB16(q));
            }
        }
        return true;
    });
}

// 4. Palette expansion: each packed index becomes its palette entry, already
// in the target's format.
template <int kBits>
inline uint32_t IndexAt(const uint8_t* row, int32_t c)
{
    if constexpr (kBits == 8) {
        return row[c];
    } else {
        constexpr int kPerByte = 8 / kBits;
        const int shift = 8 - kBits * (c % kPerByte + 1);
        return (row[c / kPerByte] >> shift) & ((1u << kBits) - 1);
    }
}

template <int kBits, int kBytes>
void ExpandPaletteRows(const TWWWPixelMap* self, const PixelLock& src, PixelLock& dst)
{
    const int32_t sourceRow = WWWPixelMap_IndexRowBytes(self->fWidth, kBits);
    for (int32_t y = 0; y < self->fHeight; ++y) {
        const uint8_t* from = src.fPixels + static_cast<ptrdiff_t>(y) * sourceRow;
        uint8_t* to = dst.Row(y);
        for (int32_t c = 0; c < self->fWidth; ++c)
            std::memcpy(to + c * kBytes, src.fPalette + IndexAt<kBits>(from, c) * kBytes, kBytes);
    }
}

template <int kBits>
void ExpandPaletteRowsTo(int32_t bytes, const TWWWPixelMap* self, const PixelLock& src, PixelLock& dst)
{
    switch (bytes) {
    case 1: ExpandPaletteRows<kBits, 1>(self, src, dst); break;
    case 2: ExpandPaletteRows<kBits, 2>(self, src, dst); break;
    default: ExpandPaletteRows<kBits, 4>(self, src, dst); break;
    }
}

tova_bool ExpandPalette(TWWWPixelMap* self, int32_t in_to_type)
{
    // Entries of another type than the target would be read at the wrong size.
    if (!WWWPIXMAP_CHECK(self->fPaletteType == in_to_type))
        return tova_false;
    return ConvertIntoTarget(self, in_to_type, [self](const PixelLock& src, PixelLock& dst, const TWWWPixelMap& target) {
        if (!WWWPIXMAP_CHECK(src.fPalette != nullptr))
            return false;
        const int32_t bytes = TWWWPixelMap_Class(&target)->fBytesPerPixel;
        switch (self->fPixelMapType) {
        case TOVA_WWWPIXMAP_CLUT8: ExpandPaletteRowsTo<8>(bytes, self, src, dst); break;
        case TOVA_WWWPIXMAP_CLUT4: ExpandPaletteRowsTo<4>(bytes, self, src, dst); break;
        case TOVA_WWWPIXMAP_CLUT2: ExpandPaletteRowsTo<2>(bytes, self, src, dst); break;
        default: ExpandPaletteRowsTo<1>(bytes, self, src, dst); break;
        }
        if (dst.fMask) {
            // Without a source mask the target's mask would be left as
            // whatever the block held: nothing is marked transparent.
            for (int32_t y = 0; y < self->fHeight; ++y) {
                if (src.fMask)
                    std::memcpy(dst.MaskRow(y), src.MaskRow(y), static_cast<size_t>(self->fWidth));
                else
                    std::memset(dst.MaskRow(y), 0, static_cast<size_t>(self->fWidth));
            }
        }
        return true;
    });
}

// 5. The host's formats, rewritten in place by the host's peer.
tova_bool ConvertByHost(TWWWPixelMap* self, int32_t in_to_type, bool shrink)
{
    // The peer fills the mask only from transparency bytes; a source without
    // them leaves the cleared mask opaque.
    bool masked = false;
    if (!StartInPlace(self, in_to_type, true, &masked))
        return tova_false;
    {
        PixelLock lock(self);
        if (lock)
            (void)tovaPixelMapOptimizePeer(self->fPixelMapType, self->fWidth, self->fHeight, lock.fPixels,
                                           masked ? lock.fMask : nullptr, 0, in_to_type);
    }
    if (shrink)
        ShrinkPixels(self, AlignRow(int64_t{self->fWidth} * BytesPerPixelOf(self, in_to_type)));
    TWWWPixelMap_ChangeType(self, in_to_type);
    return tova_true;
}

}  // namespace

tova_bool ConvertByRules(TWWWPixelMap* self, int32_t in_to_type, const ConvertRule* rules, int32_t count)
{
    TOVA_ASSERT(self->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED);
    TOVA_ASSERT(!(self->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED));
    for (int32_t i = 0; i < count; ++i) {
        const ConvertRule& rule = rules[i];
        if (rule.fSource != self->fPixelMapType)
            continue;
        switch (rule.fVia) {
        case Via::Reduce32: return Reduce32(self, in_to_type, rule.fRow);
        case Via::SwapBytes16: return Reshape16<SwapBytes>(self, in_to_type, AlignRow(int64_t{self->fWidth} * 2));
        case Via::RGAB16From16: return Reshape16<PixelRGAB16FromARGB16>(self, in_to_type, self->fRowBytes);
        case Via::Expand16RE: return Expand16RE(self, in_to_type);
        case Via::Palette: return ExpandPalette(self, in_to_type);
        case Via::Host: return ConvertByHost(self, in_to_type, rule.fShrink);
        }
    }
    // A source the target does not take: the map stays as it is, and saying
    // so keeps it from being marked optimised while unconverted.
    TOVA_ASSERT(tova_false);
    return tova_false;
}

}  // namespace wwwpixmap
