// Layout styles: the style-extension store and the default box style records.
#include "tova/libwww/layout/tova_editor_style.h"

#include <cstddef>
#include <cstring>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/depot/tova_depot_image_draw.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"
#include "tova/libwww/layout/tova_editor_table.h"

namespace {

constexpr uint32_t kNoColor = TOVA_STYLE_COLOR_TRANSPARENT;

// Link, reference count and hash are 0 and stay so in the defaults: a default record is copied out
// or compared by its data, but never enters the bag or the hash.
constexpr TEditorStyleExHeader HeaderOf(int32_t kind) { return {0, 0, 0, kind}; }

// Embedded unchanged in the block, inline box and cell extended defaults, so a change here alters
// what a nil field reads for all three kinds.
constexpr TEditorBackgroundStyle kDefaultBack = {
    TOVA_STYLE_ENUM_SCROLL, tova_pix_nil, {0, 0}, {TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_UNIT_PERCENT},
    TOVA_STYLE_ENUM_REPEAT, kNoColor,     {0, 0, 0, 0},
    {TOVA_STYLE_ENUM_NONE, TOVA_STYLE_ENUM_NONE, TOVA_STYLE_ENUM_NONE, TOVA_STYLE_ENUM_NONE}};

// The numbers after the two keywords run in field order: indent 0, height -1 (auto), maximum width
// INT_MAX, minimum width 0, maximum height INT_MAX, minimum height 0, then both offsets. The
// initializer is positional, so a field added to the struct must be added here at the same place.
constexpr TEditorBlockBoxStyle kDefaultBlockBox = {
    HeaderOf(TOVA_EDITOR_STYLEEX_BLOCKBOX),
    {0, 0, 0, 0}, {0, 0, 0, 0}, TOVA_STYLE_ENUM_NONE, TOVA_STYLE_ENUM_LEFT, 0, -1, INT_MAX, 0, INT_MAX, 0, 0, 0};

constexpr TEditorBlockExStyle kDefaultBlockEx = {
    HeaderOf(TOVA_EDITOR_STYLEEX_BLOCKEX), kDefaultBack, {0, 0, 0, 0}, TOVA_STYLE_ENUM_VISIBLE,
    TOVA_STYLE_ENUM_VISIBLE, 0, TOVA_STYLE_ENUM_NONE, 0, 0};

// Positional as well: the two -1 words are the atomic width and height, meaning none, while the
// font is nil and the line height, ascent and descent are 0.
constexpr TEditorInlineStyle kDefaultInline = {HeaderOf(TOVA_EDITOR_STYLEEX_INLINE),
                                               0,
                                               tova_pix_nil,
                                               0,
                                               0,
                                               0,
                                               TOVA_STYLE_ENUM_BASELINE,
                                               0,
                                               {0, 0, 0, 0},
                                               {0, 0, 0, 0},
                                               {0, 0, 0, 0},
                                               TOVA_STYLE_ENUM_NORMAL,
                                               0,
                                               0,
                                               -1,
                                               -1,
                                               0,
                                               0,
                                               TOVA_STYLE_ENUM_LTR,
                                               TOVA_STYLE_ENUM_NORMAL};

// The two line colours default to none, but the backdrop colour is 0xFFFFFF, an actual colour and
// not the transparent token.
constexpr TEditorInlineBoxStyle kDefaultInlineBox = {
    HeaderOf(TOVA_EDITOR_STYLEEX_INLINEBOX), kDefaultBack, kNoColor, kNoColor, 0xFFFFFF,
    TOVA_STYLE_ENUM_VISIBLE, 0, TOVA_STYLE_ENUM_NONE, 0, 0};

constexpr TEditorCellBoxStyle kDefaultCellBox = {HeaderOf(TOVA_EDITOR_STYLEEX_CELLBOX),
                                                 TOVA_STYLE_ENUM_MIDDLE, {0, 0, 0, 0}, {0, 0, 0, 0}};

constexpr TEditorCellExStyle kDefaultCellEx = {HeaderOf(TOVA_EDITOR_STYLEEX_CELLEX), kDefaultBack,
                                               TOVA_STYLE_ENUM_VISIBLE, 0, TOVA_STYLE_ENUM_NONE, 0, 0};

// The header is the first member of its record, so the pointer to it also addresses the whole
// record, and fSize bytes can be copied from there.
struct KindRecord {
    const TEditorStyleExHeader* fDefault;
    int32_t fSize;
};
// Indexed directly by the kind, so the rows must keep the order of the TOVA_EDITOR_STYLEEX_
// values.
const KindRecord kKinds[TOVA_EDITOR_STYLEEX_KINDS] = {
    {&kDefaultBlockBox.fHeader, int32_t(sizeof(TEditorBlockBoxStyle))},
    {&kDefaultBlockEx.fHeader, int32_t(sizeof(TEditorBlockExStyle))},
    {&kDefaultInline.fHeader, int32_t(sizeof(TEditorInlineStyle))},
    {&kDefaultInlineBox.fHeader, int32_t(sizeof(TEditorInlineBoxStyle))},
    {&kDefaultCellBox.fHeader, int32_t(sizeof(TEditorCellBoxStyle))},
    {&kDefaultCellEx.fHeader, int32_t(sizeof(TEditorCellExStyle))},
};

constexpr int32_t kHeaderSize = int32_t(sizeof(TEditorStyleExHeader));

const uint8_t* DataOf(const TEditorStyleExHeader* h) { return reinterpret_cast<const uint8_t*>(h) + kHeaderSize; }

// The header is left out because its link and count change while a record is stored. The kind is
// therefore not hashed either: records of two kinds may have equal hashes, and RecordEqual has to
// tell them apart.
uint32_t DataHash(const TEditorStyleExHeader* h, int32_t size)
{
    return uint32_t(tova_ss_hash(reinterpret_cast<const char*>(DataOf(h)), size - kHeaderSize));
}

// Nothing is computed here: the hash is read from the header, so a search key must have its fHash
// filled before it is given to the table.
uint32_t KeyHash(const void* key) { return static_cast<const TEditorStyleExHeader*>(key)->fHash; }
uint32_t StoredHash(void*, const void* key) { return KeyHash(key); }
tova_bool RecordEqual(void*, const void* stored, const void* key, uint32_t)
{
    const auto* a = static_cast<const TEditorStyleExHeader*>(stored);
    const auto* b = static_cast<const TEditorStyleExHeader*>(key);
    // The kinds must match before any data are compared, since the size below is taken from one
    // record and used for both. Equal hashes alone do not prove equality, hence the memcmp.
    if (a->fKind != b->fKind || a->fHash != b->fHash) return tova_false;
    const int32_t size = TPageEditor_StyleExSize(a->fKind);
    return memcmp(DataOf(a), DataOf(b), size_t(size - kHeaderSize)) == 0;
}

}  // namespace

int32_t TPageEditor_StyleExSize(int32_t kind)
{
    return kind >= 0 && kind < TOVA_EDITOR_STYLEEX_KINDS ? kKinds[kind].fSize : 0;
}

const TEditorStyleExHeader* TPageEditor_DefaultStyleEx(int32_t kind)
{
    return kind >= 0 && kind < TOVA_EDITOR_STYLEEX_KINDS ? kKinds[kind].fDefault : nullptr;
}

tova_bool TPageEditorStyleEx_Initialize(TPageEditorStyleEx* store)
{
    memset(store, 0, sizeof(*store));
    const tova_bool made = TVarBag_Initialize(&store->fBag);
    // The entries are bag items chained through their own fLink, which is why the table gets that
    // field's offset and the bag's lock and unlock functions. The table is set up even when the
    // bag could not be made; the result reports the bag alone.
    THashTable_Initialize(&store->fHash, TOVA_EDITOR_STYLEEX_BUCKETS, int32_t(offsetof(TEditorStyleExHeader, fLink)),
                          &store->fBag, store, THashTable_ItemIsKey, StoredHash, KeyHash, RecordEqual,
                          THashTable_LockBagItem, THashTable_UnlockBagItem, store->fBuckets);
    return made;
}

// Reference counts are not looked at: every record goes with the bag, so no item field may still
// be used with this store afterwards. The table is finalized before the bag that holds its
// entries.
void TPageEditorStyleEx_Finalize(TPageEditorStyleEx* store)
{
    THashTable_Finalize(&store->fHash);
    memset(store->fBuckets, 0, sizeof(store->fBuckets));
    TVarBag_Finalize(&store->fBag);
}

// Counts distinct records, not their users: three fields with the same data add 1, and fields that
// read the default add nothing.
int32_t TPageEditorStyleEx_StoredCount(const TPageEditorStyleEx* store) { return store->fBag.fItems; }

int32_t TPageEditorStyleEx_RefCount(TPageEditorStyleEx* store, tova_pix record)
{
    if (!record) return 0;
    const auto* h = static_cast<const TEditorStyleExHeader*>(TVarBag_LockItem(&store->fBag, record));
    const int32_t count = h ? h->fRefCount : 0;
    TVarBag_UnlockItem(&store->fBag, record);
    return count;
}

void* TPageEditorStyleEx_Copy(TPageEditorStyleEx* store, tova_pix record, void* buffer, int32_t kind)
{
    const int32_t size = TPageEditor_StyleExSize(kind);
    TOVA_ASSERT_MSG(size > 0, "unknown style record kind");
    // For an unknown kind the buffer comes back unwritten.
    if (size <= 0) return buffer;
    if (!record) {
        memcpy(buffer, kKinds[kind].fDefault, size_t(size));
        return buffer;
    }
    const auto* h = static_cast<const TEditorStyleExHeader*>(TVarBag_LockItem(&store->fBag, record));
    if (h) {
        TOVA_ASSERT_MSG(h->fKind == kind, "style record of another kind");
        // The bytes are taken while the record is pinned, because it may move once unlocked.
        memcpy(buffer, h, size_t(size));
    } else {
        memcpy(buffer, kKinds[kind].fDefault, size_t(size));
    }
    TVarBag_UnlockItem(&store->fBag, record);
    // The stored header belongs to the chain and its users, not to the copy. Clearing the hash
    // does no harm, as Store computes it again from the data.
    auto* copy = static_cast<TEditorStyleExHeader*>(buffer);
    copy->fLink = 0;
    copy->fRefCount = 0;
    copy->fHash = 0;
    copy->fKind = kind;
    return buffer;
}

void TPageEditorStyleEx_Release(TPageEditorStyleEx* store, tova_pix* io_field)
{
    // The field is emptied before anything else, so it is nil on every path out, including the one
    // where the record cannot be locked.
    const tova_pix pix = *io_field;
    *io_field = tova_pix_nil;
    if (!pix) return;
    auto* h = static_cast<TEditorStyleExHeader*>(TVarBag_LockItem(&store->fBag, pix));
    if (!h) return;
    TOVA_ASSERT(h->fRefCount > 0);
    // The count is kept in a local because the record is unlocked before the decision. With two
    // users, 2 becomes 1 and the record stays; the next release makes it 0 and deletes it.
    const int32_t count = --h->fRefCount;
    TVarBag_UnlockItem(&store->fBag, pix);
    if (count > 0) return;
    // Unchaining has to come before the deletion: the link to the next record of the bucket is
    // stored inside this one, and deleting first would lose the rest of the chain.
    const tova_bool linked = THashTable_Remove(&store->fHash, pix);
    TOVA_ASSERT_MSG(linked, "stored style record missing from its hash chain");
    TVarBag_DeleteItem(&store->fBag, pix);
}

tova_bool TPageEditorStyleEx_Store(TPageEditorStyleEx* store, tova_pix* io_field, const void* buffer)
{
    const auto* in = static_cast<const TEditorStyleExHeader*>(buffer);
    const int32_t size = TPageEditor_StyleExSize(in->fKind);
    TOVA_ASSERT_MSG(size > 0, "unknown style record kind");
    if (size <= 0) return tova_false;

    // The data decide; a caller's header may carry what its copy came with.
    if (memcmp(DataOf(in), DataOf(kKinds[in->fKind].fDefault), size_t(size - kHeaderSize)) == 0) {
        // Data equal to the default are expressed by a nil field, so the old reference is dropped
        // and this counts as success.
        TPageEditorStyleEx_Release(store, io_field);
        return tova_true;
    }

    // Must hold a record of any kind. With 32-bit words the inline record is 128 bytes and the
    // block extended one 120, the two largest; a new, larger kind has to be added to this choice.
    uint8_t scratch[sizeof(TEditorInlineStyle) > sizeof(TEditorBlockExStyle) ? sizeof(TEditorInlineStyle)
                                                                               : sizeof(TEditorBlockExStyle)];
    static_assert(sizeof(TEditorInlineStyle) >= sizeof(TEditorInlineBoxStyle) &&
                  sizeof(TEditorInlineStyle) >= sizeof(TEditorCellExStyle));
    memcpy(scratch, buffer, size_t(size));
    auto* probe = reinterpret_cast<TEditorStyleExHeader*>(scratch);
    // The caller's header is not relied on, apart from its kind. The hash is computed last, and
    // must be there before the search, since KeyHash only reads it.
    probe->fLink = 0;
    probe->fRefCount = 0;
    probe->fHash = DataHash(probe, size);

    int32_t bucket = 0;
    tova_pix found = tova_pix(THashTable_Find(&store->fHash, probe, &bucket));
    // The field already holds its reference to this very record, so the count must not rise.
    if (found && found == *io_field) return tova_true;
    if (found) {
        auto* h = static_cast<TEditorStyleExHeader*>(TVarBag_LockItem(&store->fBag, found));
        if (h) ++h->fRefCount;
        TVarBag_UnlockItem(&store->fBag, found);
    } else {
        // Allocating may move the bag's records, so only the handle and the scratch copy are
        // carried across this call. The caller's io_field is written after it and must still be
        // valid then.
        found = TVarBag_NewItem(&store->fBag, size);
        if (!found) {
            TPageEditorStyleEx_Release(store, io_field);
            tovaDebugPrintfPeer("[Trace] %s:%d\n", __FILE__, __LINE__);
            return tova_false;
        }
        auto* h = static_cast<TEditorStyleExHeader*>(TVarBag_LockItem(&store->fBag, found));
        memcpy(h, scratch, size_t(size));
        h->fRefCount = 1;
        // Uses the bucket the failed search gave; nothing has changed the table since. The record
        // is still pinned, as the table links it through its own header.
        THashTable_InsertAt(&store->fHash, found, h, bucket);
        TVarBag_UnlockItem(&store->fBag, found);
    }
    // The new reference is already counted when the old one goes. If two fields share a record
    // with count 2 and one is changed to new data, the old record ends at 1 and the new one starts
    // at 1.
    TPageEditorStyleEx_Release(store, io_field);
    *io_field = found;
    return tova_true;
}

// A nil record gives a null pointer, not the default: the caller has to turn to
// TPageEditor_DefaultStyleEx itself. A pinned record may be shared by many items, so it is const;
// changes go through Copy and Store.
const void* TPageEditorStyleEx_Lock(TPageEditorStyleEx* store, tova_pix record)
{
    return record ? TVarBag_LockItem(&store->fBag, record) : nullptr;
}

void TPageEditorStyleEx_Unlock(TPageEditorStyleEx* store, tova_pix record)
{
    if (record) TVarBag_UnlockItem(&store->fBag, record);
}

// ---- Computed styles of elements ----------------------------------------------------------------

tova_bool TPageEditor_ComputeBlockBoxStyle(TPageEditor* editor, tova_pix element)
{
    // Fills no record; it only answers whether there are a style store and an element to work
    // from.
    return TPageEditor_StyleStore(editor) && element ? tova_true : tova_false;
}


tova_bool TPageEditor_ApplyBoxStyle(TPageEditor* editor, tova_pix element, int32_t kind, tova_pix box)
{
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!store || !element) return tova_false;
    // The order matters in these pairs: the box style comes first, and when it fails the second
    // step is not tried.
    if (kind == TOVA_EDITOR_APPLY_BLOCK)
        return TPageEditor_ApplyBlockStyle(editor, element, box) && TPageEditor_ApplyBlockWidth(editor, element, box)
                   ? tova_true
                   : tova_false;
    if (kind == TOVA_EDITOR_APPLY_FLOAT)
        return TPageEditor_ApplyBlockStyle(editor, element, box) && TPageEditor_ApplyFloatWidth(editor, element, box)
                   ? tova_true
                   : tova_false;
    if (kind == TOVA_EDITOR_APPLY_POSITIONED) return TPageEditor_ApplyPositionedStyle(editor, element, box);
    if (kind == TOVA_EDITOR_APPLY_INLINEBLOCK)
        return TPageEditor_ApplyBlockStyle(editor, element, box) && TPageEditor_ApplyInlineBlockMarkStyle(editor, element)
                   ? tova_true
                   : tova_false;
    // Apart from the type test for columns, these kinds work from the element alone and do not
    // pass `box` on.
    switch (kind) {
    case TOVA_EDITOR_APPLY_TABLE: return TPageEditor_ApplyTableStyle(editor, element);
    case TOVA_EDITOR_APPLY_CELL: return TPageEditor_ApplyCellStyle(editor, element);
    case TOVA_EDITOR_APPLY_CAPTION: return TPageEditor_ApplyCaptionStyle(editor, element);
    case TOVA_EDITOR_APPLY_COLUMN:
        // Column groups and columns share one kind, so the type of the box at hand decides which
        // width is applied.
        return TPageEditor_ItemTypeID(editor, box ? box : TPageEditor_ElementBoxPix(editor, element)) ==
                       TOVA_EDITOR_TYPEID_TCOLGROUP
                   ? TPageEditor_ApplyColumnGroupWidth(editor, element)
                   : TPageEditor_ApplyColumnWidth(editor, element);
    case TOVA_EDITOR_APPLY_MARQUEE:
    case TOVA_EDITOR_APPLY_SCROLL: return TPageEditor_ApplyMarqueeStyle(editor, element);
    default: break;
    }
    // Images and unknown kinds end here with success and nothing changed; only markers and line
    // breaks go on.
    if (kind != TOVA_EDITOR_APPLY_MARKER && kind != TOVA_EDITOR_APPLY_LINEBREAK) return tova_true;
    const TElementStyleRef computed = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    // Everything needed is read into locals while the reader is open, so it can be closed before
    // the depot is called and the box is edited.
    const int32_t value = kind == TOVA_EDITOR_APPLY_MARKER ? TStyleReader_ListStyleType(&reader) : TStyleReader_Clear(&reader);
    const int32_t position = TStyleReader_ListStylePosition(&reader);
    const tova_handle image_url = kind == TOVA_EDITOR_APPLY_MARKER ? TStyleReader_ListStyleImage(&reader) : tova_handle_nil;
    TStyleReader_Close(&reader);
    if (!box) box = TPageEditor_Read(editor, element, &TEditorElement::fBox);
    // An element without a box has nothing to fill, which is not a failure.
    if (!box) return tova_true;
    if (kind == TOVA_EDITOR_APPLY_MARKER) {
        // One list-marker page image a URL, shared by every marker that names it.
        const tova_pix image = image_url.fId && editor->fPageDepot
                                   ? TPageDepot_AddListStyleImage(editor->fPageDepot, TURLString{image_url.fId})
                                   : tova_pix_nil;
        // Examples of the flag word's low bits: a visible type standing inside without an image
        // gives 0x3, an image with type none standing outside 0x6, and type none without an image,
        // outside, 0. The higher bits are kept.
        TPageEditor_EditAs<TEditorMarker>(editor, box, [&](TEditorMarker* m) {
            m->fPageImage = image;
            m->fListStyleType = uint16_t(value);
            // The flag word: 0x1 the marker stands inside the content, 0x2 it
            // shows something, 0x4 that is its list-style image.
            m->fWord = uint16_t((m->fWord & ~0x7u) | (position == TOVA_STYLE_ENUM_INSIDE ? 0x1u : 0u) |
                                (value != TOVA_STYLE_ENUM_NONE || image ? 0x2u : 0u) | (image ? 0x4u : 0u));
        });
    } else {
        TPageEditor_EditAs<TEditorLineBreak>(editor, box, [&](TEditorLineBreak* b) { b->fClear = uint16_t(value); });
    }
    return tova_true;
}
