// The layout tree's style-extension store, font size and weight resolution
// and the length readers of the style code.
#include "tova/libwww/layout/tova_editor_styleex.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"

#include <climits>
#include <cstring>

namespace tova2 {

namespace {

// Keeps style-extension records shared by content: a record equal to its kind's default is held as
// a nil reference, and any other lives once in a bag with a share count, found through a hash
// table. Storing a record looks for an equal one first, adds a share or a new item, and only then
// drops the share of the reference it replaces. Readers copy, lock or locate a record by reference
// and get the default for nil. The rest turns font sizes and weights into values relative to the
// parent's font, and reads lengths that are expected to be in pixels already. The store must be
// initialised before use, and tidying it invalidates every reference still held.
constexpr int32_t kHeaderBytes = int32_t(sizeof(TEditorStyleExHeader));

// Background fields common to the block, inline box and cell records. Changing a value here
// changes what a nil reference means for all three kinds.
TEditorStyleExBackground DefaultBackground()
{
    TEditorStyleExBackground b{};
    b.fBackgroundAttachment = TOVA_STYLE_ENUM_SCROLL;
    b.fBackgroundPositionUnit[0] = TOVA_STYLE_UNIT_PERCENT;
    b.fBackgroundPositionUnit[1] = TOVA_STYLE_UNIT_PERCENT;
    b.fBackgroundRepeat = TOVA_STYLE_ENUM_REPEAT;
    b.fBackgroundColor = TOVA_STYLE_NO_COLOR;
    for (int32_t& style : b.fBorderStyle)
        style = TOVA_STYLE_ENUM_NONE;
    return b;
}

// A height of -1 keeps an explicit height of 0 distinct from the default, so a record with height
// 0 is really stored. The INT_MAX maxima leave width and height without an effective upper limit.
TEditorBlockBoxStyle MakeBlockBox()
{
    TEditorBlockBoxStyle r{};
    r.fHeader.fKind = TOVA_EDITOR_STYLEEX_BLOCKBOX;
    r.fClear = TOVA_STYLE_ENUM_NONE;
    r.fTextAlign = TOVA_STYLE_ENUM_LEFT;
    r.fHeight = -1;
    r.fMaxWidth = INT_MAX;
    r.fMaxHeight = INT_MAX;
    r.fWhiteSpace = TOVA_STYLE_ENUM_NORMAL;
    return r;
}
TEditorBlockExStyle MakeBlockEx()
{
    TEditorBlockExStyle r{};
    r.fHeader.fKind = TOVA_EDITOR_STYLEEX_BLOCKEX;
    r.fBack = DefaultBackground();
    r.fOverflow = TOVA_STYLE_ENUM_VISIBLE;
    r.fVisibility = TOVA_STYLE_ENUM_VISIBLE;
    return r;
}
TEditorInlineStyle MakeInline()
{
    TEditorInlineStyle r{};
    r.fHeader.fKind = TOVA_EDITOR_STYLEEX_INLINE;
    r.fVerticalAlignEnum = TOVA_STYLE_ENUM_BASELINE;
    r.fWidth = -1;
    r.fHeight = -1;
    r.fDirection = TOVA_STYLE_ENUM_LTR;
    r.fUnicodeBidi = TOVA_STYLE_ENUM_NORMAL;
    return r;
}
TEditorInlineBoxStyle MakeInlineBox()
{
    TEditorInlineBoxStyle r{};
    r.fHeader.fKind = TOVA_EDITOR_STYLEEX_INLINEBOX;
    r.fBack = DefaultBackground();
    r.fOverlineColor = TOVA_STYLE_NO_COLOR;
    r.fLineThroughColor = TOVA_STYLE_NO_COLOR;
    r.fVisibility = TOVA_STYLE_ENUM_VISIBLE;
    return r;
}
TEditorCellBoxStyle MakeCellBox()
{
    TEditorCellBoxStyle r{};
    r.fHeader.fKind = TOVA_EDITOR_STYLEEX_CELLBOX;
    r.fVerticalAlign = TOVA_STYLE_ENUM_MIDDLE;
    return r;
}
TEditorCellExStyle MakeCellEx()
{
    TEditorCellExStyle r{};
    r.fHeader.fKind = TOVA_EDITOR_STYLEEX_CELLEX;
    r.fBack = DefaultBackground();
    r.fVisibility = TOVA_STYLE_ENUM_VISIBLE;
    return r;
}

// These objects last as long as the program, so pointers handed out for nil references stay valid.
// They are shared by all editors and must not be written through.
const TEditorBlockBoxStyle kBlockBox = MakeBlockBox();
const TEditorBlockExStyle kBlockEx = MakeBlockEx();
const TEditorInlineStyle kInline = MakeInline();
const TEditorInlineBoxStyle kInlineBox = MakeInlineBox();
const TEditorCellBoxStyle kCellBox = MakeCellBox();
const TEditorCellExStyle kCellEx = MakeCellEx();

// Indexed by record kind, so the order here and in kSizes must follow the kind values. A new kind
// needs an entry in both tables.
const TEditorStyleExHeader* const kDefaults[TOVA_EDITOR_STYLEEX_KINDS] = {
    &kBlockBox.fHeader, &kBlockEx.fHeader, &kInline.fHeader, &kInlineBox.fHeader, &kCellBox.fHeader, &kCellEx.fHeader,
};
const int32_t kSizes[TOVA_EDITOR_STYLEEX_KINDS] = {
    sizeof(TEditorBlockBoxStyle), sizeof(TEditorBlockExStyle), sizeof(TEditorInlineStyle),
    sizeof(TEditorInlineBoxStyle), sizeof(TEditorCellBoxStyle), sizeof(TEditorCellExStyle),
};

// The bytes after the header are what hashing and comparison look at. The header holds bookkeeping
// (kind, hash, share count) that may differ between records of equal content.
const uint8_t* Fields(const TEditorStyleExHeader* record) { return reinterpret_cast<const uint8_t*>(record + 1); }

// The kind is not part of the hashed bytes, so records of different kinds can get the same hash;
// TPageEditor_StyleExEqual tells them apart.
uint32_t HashOf(const TEditorStyleExHeader* record)
{
    return uint32_t(tova_ss_hashcode(reinterpret_cast<const char*>(Fields(record)),
                                     TPageEditor_StyleExSize(record->fKind) - kHeaderBytes));
}

// The record serves as its own key, so stored records and queries are both read through their
// header. A query must therefore have fHash filled in before a lookup.
const void* TableKey(const void* record) { return record; }
uint32_t TableEntryHash(void*, const void* key) { return static_cast<const TEditorStyleExHeader*>(key)->fHash; }
uint32_t TableQueryHash(const void* query) { return static_cast<const TEditorStyleExHeader*>(query)->fHash; }
tova_bool TableEqual(void*, const void* stored, const void* query, uint32_t)
{
    return TPageEditor_StyleExEqual(static_cast<const TEditorStyleExHeader*>(stored),
                                    static_cast<const TEditorStyleExHeader*>(query));
}
void* TableLocate(void* bag, TChainHashEntry entry) { return TVarBag_Locate(static_cast<TVarBag*>(bag), entry); }
void TableUnlocate(void* bag, TChainHashEntry entry) { TVarBag_Unlocate(static_cast<TVarBag*>(bag), entry); }

// Drops one share and deletes the record with the last one. Nil stands for a default, which is not
// counted, so there is nothing to release.
void ReleaseShare(TPageEditor* self, tova_pix ref)
{
    if (ref == tova_pix_nil)
        return;
    TVarBag* bag = &self->fStyleEx.fBag;
    auto* record = static_cast<TEditorStyleExHeader*>(TVarBag_Locate(bag, ref));
    // The count is taken out while the record is located; the pointer is not used after the
    // unlocate.
    const int32_t count = --record->fShareCount;
    TVarBag_Unlocate(bag, ref);
    if (count <= 0) {
        // Unlink before removing: the table reaches its entries through the bag, so the record
        // must still exist while its chain is repaired.
        TChainHash_Unlink(&self->fStyleEx.fTable, ref);
        TVarBag_RemoveItem(bag, ref);
    }
}

}  // namespace

const TEditorStyleExHeader* TPageEditor_DefaultStyleEx(uint32_t kind)
{
    return kind < uint32_t(TOVA_EDITOR_STYLEEX_KINDS) ? kDefaults[kind] : nullptr;
}

// Gives 0 for an unknown kind, which callers use as their validity test before copying or
// comparing bytes.
int32_t TPageEditor_StyleExSize(uint32_t kind) { return kind < uint32_t(TOVA_EDITOR_STYLEEX_KINDS) ? kSizes[kind] : 0; }

tova_bool TPageEditor_InitStyleExStore(TPageEditor* self)
{
    tova_bool ok;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEEDITOR);
        ok = TVarBag_Init(&self->fStyleEx.fBag);
    }
    // The table gets the bag as context for locating entries and uses the bucket array inside the
    // editor. It is set up even if the bag failed; the result reports the bag alone.
    TChainHash_Init(&self->fStyleEx.fTable, TOVA_EDITOR_STYLEEX_BUCKETS, 0, &self->fStyleEx.fBag, nullptr, TableKey,
                    TableEntryHash, TableQueryHash, TableEqual, TableLocate, TableUnlocate, self->fStyleEx.fBuckets);
    return ok;
}

// Releases all records at once without regard to share counts. The buckets are cleared so that no
// chain leads into the released bag.
void TPageEditor_TidyStyleExStore(TPageEditor* self)
{
    TMemNode_Done(&self->fStyleEx.fBag.fNode);
    for (TChainHashEntry& bucket : self->fStyleEx.fBuckets)
        bucket = 0;
}

tova_bool TPageEditor_StyleExEqual(const TEditorStyleExHeader* a, const TEditorStyleExHeader* b)
{
    // Kind and hash are compared first as a cheap rejection. Equal hashes prove nothing, so the
    // field bytes still decide.
    if (a->fKind != b->fKind || a->fHash != b->fHash)
        return tova_false;
    const int32_t size = TPageEditor_StyleExSize(a->fKind);
    if (size == 0)
        return tova_false;
    return std::memcmp(Fields(a), Fields(b), size_t(size - kHeaderBytes)) == 0 ? tova_true : tova_false;
}

// Copies the record, or the kind's default for nil, into the caller's buffer, which must hold the
// full size of in_kind. That size also governs the read from the bag, so in_kind must be the kind
// the reference was stored with. An unknown kind leaves the buffer untouched.
void* TPageEditor_CopyStyleEx(TPageEditor* self, tova_pix in_ref, void* out_record, uint32_t in_kind)
{
    const int32_t size = TPageEditor_StyleExSize(in_kind);
    if (size == 0)
        return out_record;
    if (in_ref == tova_pix_nil) {
        std::memcpy(out_record, kDefaults[in_kind], size_t(size));
        return out_record;
    }
    TVarBag_CopyOut(&self->fStyleEx.fBag, in_ref, 0, size, out_record);
    return out_record;
}

// Points the reference at a shared record equal to in_record and moves one share from the old
// record to the new. The hash and share count in the caller's header are ignored. If no memory is
// available, the reference and its share stay as they were.
void TPageEditor_StoreStyleEx(TPageEditor* self, tova_pix* inout_ref, const void* in_record)
{
    TEditorStyleExHeader header;
    std::memcpy(&header, in_record, sizeof(header));
    const int32_t size = TPageEditor_StyleExSize(header.fKind);
    if (size == 0)
        return;
    const tova_pix old = *inout_ref;
    // Default content takes no bag space: the reference becomes nil and the old share is given up.
    if (std::memcmp(Fields(static_cast<const TEditorStyleExHeader*>(in_record)), Fields(kDefaults[header.fKind]),
                    size_t(size - kHeaderBytes)) == 0) {
        *inout_ref = tova_pix_nil;
        ReleaseShare(self, old);
        return;
    }
    // The query carries the hash; the caller's record is left as it was.
    uint8_t query[sizeof(TEditorInlineStyle)];
    static_assert(sizeof(TEditorInlineStyle) >= sizeof(TEditorBlockExStyle));
    std::memcpy(query, in_record, size_t(size));
    auto* candidate = reinterpret_cast<TEditorStyleExHeader*>(query);
    candidate->fHash = HashOf(candidate);
    int32_t bucket = 0;
    TVarBag* bag = &self->fStyleEx.fBag;
    // The lookup also yields the bucket, which the link step below uses to insert a new record
    // without searching again.
    tova_pix found = TChainHash_Find(&self->fStyleEx.fTable, candidate, &bucket);
    // The reference already names this content and owns its share. Counting again would leave a
    // share that nobody releases.
    if (found != tova_pix_nil && found == old)
        return;
    if (found != tova_pix_nil) {
        auto* record = static_cast<TEditorStyleExHeader*>(TVarBag_Locate(bag, found));
        ++record->fShareCount;
        TVarBag_Unlocate(bag, found);
    } else {
        {
            TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEEDITOR);
            found = TVarBag_AddItem(bag, size);
        }
        // Leaving before the old share is released keeps the caller's reference valid when the bag
        // cannot grow.
        if (found == tova_pix_nil)
            return;
        auto* record = static_cast<TEditorStyleExHeader*>(TVarBag_Locate(bag, found));
        std::memcpy(record, candidate, size_t(size));
        // The copied header carries whatever count the caller had, so it is set to the single
        // share this reference owns.
        record->fShareCount = 1;
        TChainHash_LinkAt(&self->fStyleEx.fTable, found, record, bucket);
        TVarBag_Unlocate(bag, found);
    }
    // Released last, since this may delete the old record, and its replacement has to be in place
    // by then.
    ReleaseShare(self, old);
    *inout_ref = found;
}

// A nil reference reports 0 because defaults are not counted. For a stored record, a count above 1
// means other references see the same bytes, so a change in place would reach them too.
int32_t TPageEditor_StyleExShareCount(TPageEditor* self, tova_pix in_ref)
{
    if (in_ref == tova_pix_nil)
        return 0;
    TEditorStyleExHeader header;
    TVarBag_CopyOut(&self->fStyleEx.fBag, in_ref, 0, kHeaderBytes, &header);
    return header.fShareCount;
}

// For nil this returns the constant default with its const cast away, so the result may be written
// only when the reference is not nil. Pair it with TPageEditor_UnlockStyleEx on the same
// reference, which skips nil because nothing was locked.
void* TPageEditor_LockStyleEx(TPageEditor* self, tova_pix in_ref, uint32_t in_kind)
{
    if (in_ref == tova_pix_nil)
        return const_cast<TEditorStyleExHeader*>(TPageEditor_DefaultStyleEx(in_kind));
    return TVarBag_LockItem(&self->fStyleEx.fBag, in_ref);
}

void TPageEditor_UnlockStyleEx(TPageEditor* self, tova_pix in_ref)
{
    if (in_ref != tova_pix_nil)
        TVarBag_UnlockItem(&self->fStyleEx.fBag, in_ref);
}

// Follows the same nil rule as locking, but pairs with TPageEditor_UnlocateStyleEx.
void* TPageEditor_LocateStyleEx(TPageEditor* self, tova_pix in_ref, uint32_t in_kind)
{
    if (in_ref == tova_pix_nil)
        return const_cast<TEditorStyleExHeader*>(TPageEditor_DefaultStyleEx(in_kind));
    return TVarBag_Locate(&self->fStyleEx.fBag, in_ref);
}

void TPageEditor_UnlocateStyleEx(TPageEditor* self, tova_pix in_ref)
{
    if (in_ref != tova_pix_nil)
        TVarBag_Unlocate(&self->fStyleEx.fBag, in_ref);
}

// ---- Font size and weight -------------------------------------------------------------
namespace {

// Without a pane every flag reads as off, so ScalePixels does not pass a null pane to the scaling
// calls.
bool PaneFlag(const TPageEditor* self, uint32_t flag)
{
    return self->fPane && (self->fPane->fSettings.fFlagA & flag) != 0;
}

// A pixel size magnified and text-scaled as the pane asks.
int32_t ScalePixels(const TPageEditor* self, int32_t px)
{
    if (PaneFlag(self, TOVA_SETTINGS_MAG))
        px = TBrowserPane_MagScale(self->fPane, px);
    // Works on the result of the first scaling, so with both flags set the two factors combine.
    if (PaneFlag(self, TOVA_SETTINGS_TEXT_MAG))
        px = TBrowserPane_TextMagScale(self->fPane, px);
    return px;
}

// larger or smaller: a step of the size word, or the ratio of the defaults
// record applied to the parent's pixel size.
void ResolveSizeStep(TPageEditor* self, const TElementStyleView* view, TStyleTuple* tuple,
                     const TEditorParentFont* parent, bool larger)
{
    const int32_t word = parent->fSizeWord;
    // Negative values are size words, one apart per step: from -5, larger gives -4 and smaller
    // gives -6. At -2 there is no larger word to step to and at -8 no smaller one, so those ends,
    // like sizes of 0 and up, use the ratio.
    const bool by_ratio = larger ? (word >= 0 || word == -2) : (word >= 0 || word == -8);
    if (!by_ratio) {
        tuple->fType = TOVA_STYLE_TUPLE_INTEGER;
        tuple->fFlag = uint8_t((tuple->fFlag & ~TOVA_STYLE_UNITMASK) | TOVA_STYLE_UNIT_PX);
        tuple->fEnum = TOVA_STYLE_ENUM_ANON;
        tuple->uObject.fInteger = larger ? word + 1 : word - 1;
        return;
    }
    const TElementStyleDefaults* d = view->fStore->fDefaults;
    const uint16_t* ratio = larger ? d->fLargerRatio : d->fSmallerRatio;
    // The ratio becomes a fixed-point factor with 256 as one. A ratio of 6 to 5 gives 6 * 256 / 5
    // = 307, which makes a 20 pixel parent about 24 pixels. A zero divisor falls back to 256, the
    // parent's own size.
    const int32_t factor = ratio[1] != 0 ? int32_t(ratio[0]) * 256 / int32_t(ratio[1]) : 256;
    tuple->fType = TOVA_STYLE_TUPLE_FLOAT;
    tuple->fEnum = TOVA_STYLE_ENUM_ANON;
    tuple->uObject.fInteger = factor;
    TPageEditor_FloatTupleToPixels(self, tuple, parent->fPixelSize);
}

}  // namespace

// Rewrites the size and weight tuples of the style copy in place, so the view must be a private
// copy. Keyword sizes other than larger and smaller are left as they are. Returns the weight
// tuple, or null if the style has none.
TStyleTuple* TPageEditor_ResolveFontSize(TPageEditor* self, TElementStyleView* inout_style_copy,
                                         const TEditorParentFont* in_parent_font)
{
    TStyleTuple* size = TElementStyle_FindTuple(inout_style_copy, TOVA_STYLE_NAME_FONT_SIZE);
    if (size) {
        const int32_t unit = size->fFlag & TOVA_STYLE_UNITMASK;
        if (size->fEnum == TOVA_STYLE_ENUM_LARGER || size->fEnum == TOVA_STYLE_ENUM_SMALLER) {
            ResolveSizeStep(self, inout_style_copy, size, in_parent_font, size->fEnum == TOVA_STYLE_ENUM_LARGER);
        } else if (size->fEnum == TOVA_STYLE_ENUM_ANON) {
            if (size->fType == TOVA_STYLE_TUPLE_FLOAT && unit == TOVA_STYLE_UNIT_EM) {
                // Float tuples count in 1/256, so 1.5em is stored as 384, and with a 16 pixel
                // parent becomes 384 * 16 / 256 = 24 pixels.
                TPageEditor_FloatTupleToPixels(self, size, in_parent_font->fPixelSize);
            } else if (size->fType == TOVA_STYLE_TUPLE_FLOAT && unit == TOVA_STYLE_UNIT_EX) {
                TPageEditor_FloatTupleToPixels(self, size, in_parent_font->fXHeight);
            } else if (size->fType == TOVA_STYLE_TUPLE_INTEGER && unit == TOVA_STYLE_UNIT_PERCENT) {
                // A percentage refers to the parent's size: 120 percent of 20 pixels is 24.
                TPageEditor_ScaleIntegerTuple(self, size, in_parent_font->fPixelSize, 100);
            } else if (size->fType == TOVA_STYLE_TUPLE_INTEGER &&
                       (unit == TOVA_STYLE_UNIT_PX || unit == TOVA_STYLE_UNIT_PT)) {
                // A point counts as one pixel on the handset.
                if (unit == TOVA_STYLE_UNIT_PT)
                    TPageEditor_ScaleIntegerTuple(self, size, 72, 72);
                // Negative values are size words, not pixels, and must not be scaled. A value
                // flagged as an inherited copy is skipped too, as scaling it again at each level
                // would make nested text grow.
                if (size->uObject.fInteger >= 0 && !(size->fFlag & TOVA_STYLE_FLAG_INHERITED_COPY))
                    size->uObject.fInteger = ScalePixels(self, size->uObject.fInteger);
            }
        }
    }
    TStyleTuple* weight = TElementStyle_FindTuple(inout_style_copy, TOVA_STYLE_NAME_FONT_WEIGHT);
    if (weight) {
        const int32_t parent = in_parent_font->fWeight;
        if (weight->fEnum == TOVA_STYLE_ENUM_BOLDER) {
            // Relies on the weight enums being consecutive and ascending. Bolder gives at least
            // 600 and otherwise one step up, capped at 900: 400 becomes 600, 600 becomes 700.
            weight->fEnum = uint8_t(parent >= TOVA_STYLE_ENUM_900                 ? TOVA_STYLE_ENUM_900
                                    : parent + 1 > TOVA_STYLE_ENUM_600 ? parent + 1
                                                                       : TOVA_STYLE_ENUM_600);
        } else if (weight->fEnum == TOVA_STYLE_ENUM_LIGHTER) {
            // Lighter drops heavy parents straight to 500 and steps down by one below that,
            // stopping at 100: 700 becomes 500, 400 becomes 300.
            weight->fEnum = uint8_t(parent <= TOVA_STYLE_ENUM_100   ? TOVA_STYLE_ENUM_100
                                    : parent >= TOVA_STYLE_ENUM_500 ? TOVA_STYLE_ENUM_500
                                                                    : parent - 1);
        }
    }
    return weight;
}

// ---- Length readers -------------------------------------------------------------------
namespace {

// A plain length other than a percentage, or (with a base) a percentage of it.
int32_t PlainLength(const TElementStyleView* view, int32_t id, const int32_t* base)
{
    int32_t e = 0;
    int32_t value = 0;
    int32_t unit = 0;
    // A missing property and a keyword such as auto both read as 0, so callers cannot tell them
    // from a real zero length.
    if (!TElementStyle_TupleEnumValue(view, id, &e, &value, &unit) || e != TOVA_STYLE_ENUM_ANON)
        return 0;
    // With a base of 320, 25 percent gives 80. Without a base a percentage counts as 0. Any other
    // unit is returned as its bare number, so lengths must have been resolved to pixels
    // beforehand.
    if (unit == TOVA_STYLE_UNIT_PERCENT)
        return base ? WWWUtil_ScaleRatio(value, *base, 100) : 0;
    return value;
}

}  // namespace

int32_t TPageEditor_StyleWidthPx(const TElementStyleView* view)
{
    return PlainLength(view, TOVA_STYLE_NAME_WIDTH, nullptr);
}

// The four property ids must be consecutive from in_first_property; the output follows their
// order.
void TPageEditor_ReadFourLengths(const TElementStyleView* view, int32_t out_values[4], int32_t in_first_property)
{
    for (int32_t side = 0; side < 4; ++side)
        out_values[side] = PlainLength(view, in_first_property + side, nullptr);
}

// All four sides take their percentages from the same base, vertical sides included.
void TPageEditor_ReadFourLengthsPct(const TElementStyleView* view, int32_t out_values[4], int32_t in_base,
                                    int32_t in_first_property)
{
    for (int32_t side = 0; side < 4; ++side)
        out_values[side] = PlainLength(view, in_first_property + side, &in_base);
}

int32_t TPageEditor_RequestBackgroundImage(TPageEditor* self, const TElementStyleView* view, tova_pix in_item,
                                           tova_pix, uint32_t* out_image)
{
    *out_image = 0;
    // A style without a background image is a success with image 0. On a negative depot result the
    // error is passed on and the output stays 0, so the caller never sees a half-made image.
    const uint32_t url = TElementStyle_BackgroundImage(view);
    if (url == 0)
        return 0;
    uint32_t image = 0;
    const int32_t result = TPageDepot_NewBackgroundImage(self->fPageDepot, url, in_item, &image);
    if (result < 0)
        return result;
    *out_image = image;
    return 0;
}

// Returns true only if the reference now yields the same field bytes as in_record. After a failed
// add it still names the old record, so the bytes differ and the result is false. Default content
// compares equal through the nil reference.
tova_bool TPageEditor_StoreStyleExChecked(TPageEditor* self, tova_pix* inout_ref, const void* in_record)
{
    TEditorStyleExHeader header;
    std::memcpy(&header, in_record, sizeof(header));
    const int32_t size = TPageEditor_StyleExSize(header.fKind);
    if (size == 0)
        return tova_false;
    TPageEditor_StoreStyleEx(self, inout_ref, in_record);
    // The store says nothing when it could not keep the record: compare.
    alignas(TEditorStyleExHeader) uint8_t stored[sizeof(TEditorInlineStyle)];
    static_assert(sizeof(TEditorInlineStyle) >= sizeof(TEditorBlockExStyle));
    TPageEditor_CopyStyleEx(self, *inout_ref, stored, header.fKind);
    return std::memcmp(Fields(reinterpret_cast<const TEditorStyleExHeader*>(stored)),
                       Fields(static_cast<const TEditorStyleExHeader*>(in_record)), size_t(size - kHeaderBytes)) == 0
               ? tova_true
               : tova_false;
}

}  // namespace tova2
