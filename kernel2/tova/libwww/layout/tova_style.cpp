// Element styles: the store, references, the edit cycle, views and the
// comparisons.
#include "tova/libwww/layout/tova_style.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/layout/tova_style_private.h"

#include <cstring>

namespace tova2 {

namespace {

// Stores element styles as packed tuple lists in a bag and shares identical ones, so handles whose
// font and tuple bytes match name one counted item. Code here does not change a stored list in
// place: an edit copies it to a heap buffer, the setters and the inheritance calls write there,
// and ending the edit hashes the bytes, finds or adds the item and swaps the caller's handle.
// Views pin an item for reading and must be closed by their matching call while the handle is
// unchanged. The comparisons walk one style's tuples and fetch the same property from the other.
constexpr uint8_t kInh = TOVA_STYLE_FLAG_INHERITED;
constexpr uint8_t kLay = TOVA_STYLE_FLAG_LAYOUT;
constexpr uint8_t kBox = TOVA_STYLE_FLAG_BOX;

}  // namespace

// Indexed by property id, so an entry's place is its meaning. WriteHeader ORs these bits into a
// tuple's flag byte, InheritAll then picks tuples by the inherited bit, and the layout comparisons
// read the layout bit from here rather than from the tuple.
const uint8_t cTova_Style_NameFlagTable[96] = {
    0, 0, 0, 0, 0, kInh | kLay, kLay, 0, 0, 0,                                            // 0-9
    0, kLay, kLay, kLay, kLay, kLay, kLay, kLay, kLay, kLay,                              // 10-19
    kInh | kLay, kLay, kLay, kInh, kLay, kLay, kLay, kInh, kInh | kLay, kBox,             // 20-29
    kInh | kLay, kLay, kInh | kLay, kInh | kLay, kInh | kLay, kInh | kLay, kInh | kLay,   // 30-36
    kInh | kLay, kInh | kLay, kInh | kLay, kLay, kLay, kInh | kLay, kInh | kLay,          // 37-43
    kInh | kLay, kInh | kLay, kInh | kLay, kLay, kLay, kLay, kLay, kLay, kLay, kLay,      // 44-53
    kLay, kLay, 0, 0, 0, kLay, kLay, kLay, kLay, kLay,                                    // 54-63
    kLay | kBox, kInh | kLay, kLay, kLay, kInh | kLay, 0, kInh | kLay, kLay, kInh | kLay, // 64-72
    kLay, kLay, kLay, kInh, kInh | kLay, kLay, kInh | kLay, kLay, 0,                      // 73-81
    0, 0, 0, 0, kLay, kLay, kLay, 0, 0, 0, 0, 0, 0, 0,                                    // 82-95
};

namespace {

// Filled by position, so the order must follow the fields of TElementStyleDefaults; the two braced
// pairs are the larger and smaller font ratios. A store initialized without a record of its own
// points straight at this one.
const TElementStyleDefaults kBuiltInDefaults = {
    TOVA_STYLE_ENUM_INLINE, TOVA_STYLE_ENUM_NONE, TOVA_STYLE_ENUM_STATIC, 100, TOVA_STYLE_ENUM_BASELINE,
    TOVA_STYLE_ENUM_MIDDLE, TOVA_STYLE_NO_COLOR, TOVA_STYLE_ENUM_REPEAT, TOVA_STYLE_ENUM_SCROLL, 0,
    TOVA_STYLE_ENUM_LEFT, TOVA_STYLE_ENUM_NORMAL, 0, TOVA_STYLE_ENUM_NONE, TOVA_STYLE_ENUM_SEPARATE,
    TOVA_STYLE_ENUM_VISIBLE, TOVA_STYLE_ENUM_TOP, TOVA_STYLE_ENUM_DISC, 0, -5, {150, 100}, {100, 150}, 71,
};

// The tuple list has no pointer of its own: it starts right behind the 24 header bytes, in stored
// items and in edit buffers alike.
uint8_t* TupleBytes(TElementStyle* style) { return reinterpret_cast<uint8_t*>(style) + TOVA_STYLE_HEADER_BYTES; }

// ---- The sharing hash ------------------------------------------------------------------
const void* ShareKey(const void* record) { return record; }
// Both hash callbacks return the stored word instead of computing it, so a query must have its
// fHash set before the lookup, as Intern does.
uint32_t ShareEntryHash(void*, const void* key) { return static_cast<const TElementStyle*>(key)->fHash; }
uint32_t ShareQueryHash(const void* query) { return static_cast<const TElementStyle*>(query)->fHash; }
// The hash covers the tuple bytes alone, so the font has to be compared here: equal tuples with
// different fonts are two styles. Since the lists are compared as bytes, the same tuples in
// another order also make a separate item.
tova_bool ShareEqual(void*, const void* stored_key, const void* query, uint32_t)
{
    const auto* a = static_cast<const TElementStyle*>(stored_key);
    const auto* b = static_cast<const TElementStyle*>(query);
    if (a->fFont != b->fFont || a->fMask != b->fMask || a->fHash != b->fHash || a->fLength != b->fLength)
        return tova_false;
    // The lengths are known to be equal by now, so comparing b's length cannot run past a's list.
    return std::memcmp(reinterpret_cast<const uint8_t*>(a) + TOVA_STYLE_HEADER_BYTES,
                       reinterpret_cast<const uint8_t*>(b) + TOVA_STYLE_HEADER_BYTES, size_t(b->fLength)) == 0
               ? tova_true
               : tova_false;
}
// Chains link bag handles, not addresses, because items can move; the hash turns an entry into an
// address through this pair only while it looks at it.
void* ShareLocate(void* bag, TChainHashEntry entry) { return TVarBag_Locate(static_cast<TVarBag*>(bag), entry); }
void ShareUnlocate(void* bag, TChainHashEntry entry) { TVarBag_Unlocate(static_cast<TVarBag*>(bag), entry); }

// An empty style: no tuples but the end tuple.
struct TEmptyStyle {
    TElementStyle fHeader;
    // Must follow the header directly: TupleBytes of fHeader then lands on these four bytes, and
    // fLength 4 covers exactly them.
    uint8_t fEnd[4];
};

void WriteEndTuple(uint8_t* at)
{
    // All four bytes are written because the end tuple is hashed and compared with the rest. Its
    // type has size 4, not 0, so a walk must test for the end type itself; the size lookup would
    // not stop it.
    at[0] = TOVA_STYLE_NAME_EOL;
    at[1] = TOVA_STYLE_TUPLE_EOL;
    at[2] = 0;
    at[3] = 0;
}

// Serves two kinds of list: a stored one, walked to its end tuple with length unused, and an open
// edit buffer, which has no end tuple and is bounded by length.
TStyleTuple* FindInList(uint8_t* tuples, int32_t length, uint32_t mask, int32_t id, bool to_end_tuple)
{
    // The mask only rules a property out. Ids share bits modulo 32, so 1, 33 and 65 all use bit 1,
    // and a set bit still needs the walk below.
    if (!tuples || !(mask & (1u << (uint32_t(id) & 31))))
        return nullptr;
    int32_t at = 0;
    while (to_end_tuple || at < length) {
        auto* tuple = reinterpret_cast<TStyleTuple*>(tuples + at);
        if (to_end_tuple && tuple->fType == TOVA_STYLE_TUPLE_EOL)
            return nullptr;
        const int32_t size = TElementStyle_TupleSize(tuple->fType);
        // A type outside the size table would leave the position unchanged and loop forever, so
        // the search gives up instead.
        if (size == 0)
            return nullptr;
        if (tuple->fName == id)
            return tuple;
        at += size;
    }
    return nullptr;
}

// Ids outside the table, such as 255 of the end tuple, get no flags instead of an out-of-range
// read.
uint8_t TableFlag(int32_t id) { return id >= 0 && id < 96 ? cTova_Style_NameFlagTable[id] : 0; }

// Tests one id range, 33 to 39, so it relies on the font ids staying consecutive.
bool IsFontProperty(int32_t id) { return id >= TOVA_STYLE_NAME_FONT_SIZE && id <= TOVA_STYLE_NAME_FONT_HEIGHT; }

// Room for a new tuple of this size and, later, the end tuple.
bool HasRoom(const TElementStyle* buffer, int32_t size)
{
    // With 24 header bytes and 4 kept for the end tuple, 4068 bytes of tuples fit in the 4096. An
    // 8-byte tuple is accepted up to fLength 4060. EndEdit depends on this reserve, as it writes
    // the end tuple without a check.
    return buffer->fLength + size + 4 + TOVA_STYLE_HEADER_BYTES <= TOVA_STYLE_EDIT_BUFFER_BYTES;
}

// Only reserves the space: the caller must have asked HasRoom first and must then write every
// byte, since the buffer behind the header is not cleared when an edit begins.
TStyleTuple* AppendTuple(TElementStyleEdit* edit, int32_t id, int32_t size)
{
    TElementStyle* buffer = edit->fBuffer;
    auto* tuple = reinterpret_cast<TStyleTuple*>(TupleBytes(buffer) + buffer->fLength);
    buffer->fMask |= 1u << (uint32_t(id) & 31);
    buffer->fLength += size;
    return tuple;
}

void WriteHeader(TElementStyleEdit* edit, TStyleTuple* tuple, int32_t id, int32_t type, int32_t flag, int32_t e)
{
    tuple->fName = uint8_t(id);
    tuple->fType = uint8_t(type);
    // The low three bits of the flag hold the unit, and the table's bits are added whatever the
    // caller passed. A width (id 78) in percent becomes 0x04 | 0x40 = 0x44.
    tuple->fFlag = uint8_t(uint32_t(flag) | TableFlag(id));
    tuple->fEnum = uint8_t(e);
    if (IsFontProperty(id))
        edit->fFlag |= TOVA_STYLE_EDIT_FONT_CHANGED;
}

// Copies a parent's tuple into the edit (inheritance).
void CopyParentTuple(TElementStyleEdit* edit, const TStyleTuple* source)
{
    const int32_t size = TElementStyle_TupleSize(source->fType);
    if (size == 0)
        return;
    // An unfixed tuple already in the edit is overwritten, so inheriting after a property was set
    // replaces that value; a fixed one stays.
    TStyleTuple* tuple = TElementStyle_FindEditTuple(edit, source->fName);
    if (tuple) {
        if (tuple->fFlag & TOVA_STYLE_FLAG_FIXED)
            return;
        // The list is packed, so a tuple cannot grow or shrink in place without running into the
        // one behind it.
        if (TElementStyle_TupleSize(tuple->fType) != size) {
            TOVA_STYLE_CHECK_FAILED("TOVA_IF_THEN(tuple_dest, cTova_Style_TupleSizeTable[tuple_dest->fType] == "
                                    "cTova_Style_TupleSizeTable[tuple_src->fType])");
            return;
        }
    } else {
        // A style holds each property once, far below the buffer, but a
        // damaged parent must not write past it.
        if (!HasRoom(edit->fBuffer, size))
            return;
        tuple = AppendTuple(edit, source->fName, size);
    }
    std::memcpy(tuple, source, size_t(size));
    // The number is kept but is no longer marked as a percentage: the unit bits fall to 0 (px) and
    // the keyword becomes INHERIT. A flag of 0x44 ends as 0x60 after the line below adds the copy
    // bit.
    if ((tuple->fFlag & TOVA_STYLE_UNITMASK) == TOVA_STYLE_UNIT_PERCENT) {
        if (tuple->fType != TOVA_STYLE_TUPLE_INTEGER)
            TOVA_STYLE_CHECK_FAILED("tuple->fType == TOVA_STYLE_TUPLE_INTEGER");
        tuple->fEnum = TOVA_STYLE_ENUM_INHERIT;
        tuple->fFlag = uint8_t(tuple->fFlag & ~TOVA_STYLE_UNITMASK);
    }
    // Fixing does not pass to the child: a parent's 0x18 (inherited, fixed) arrives as 0x28
    // (inherited, copied), so the child's own later sets still work.
    tuple->fFlag = uint8_t((tuple->fFlag & ~TOVA_STYLE_FLAG_FIXED) | TOVA_STYLE_FLAG_INHERITED_COPY);
}

TStyleTuple* FirstTuple(const TElementStyleView* view) { return view->fTuples; }

TStyleTuple* NextTuple(TStyleTuple* tuple)
{
    const int32_t size = TElementStyle_TupleSize(tuple->fType);
    return reinterpret_cast<TStyleTuple*>(reinterpret_cast<uint8_t*>(tuple) + size);
}

// Walks a view's tuples up to the end tuple.
template <typename Proc>
void ForEachTuple(const TElementStyleView* view, Proc proc)
{
    // A nil view has no tuples and is skipped. A return inside proc ends only that call, not the
    // walk, so a callback that is finished must keep ignoring the remaining tuples.
    for (TStyleTuple* tuple = FirstTuple(view); tuple && tuple->fType != TOVA_STYLE_TUPLE_EOL;) {
        if (TElementStyle_TupleSize(tuple->fType) == 0)
            return;
        // Taken before the callback, so the step does not depend on what proc does to the tuple.
        TStyleTuple* next = NextTuple(tuple);
        proc(tuple);
        tuple = next;
    }
}

// Gives a view of a nil reference its full meaning: no item, font 0, an empty mask. FindTuple on
// it returns nil and closing it unpins nothing.
void EmptyView(TElementStyleView* view, tova_pix* ref, TElementStyleStore* store)
{
    view->fStore = store;
    view->fRef = ref;
    view->fItem = nullptr;
    view->fFont = 0;
    view->fMask = 0;
    view->fTuples = nullptr;
}

void FillView(TElementStyleView* view, TElementStyle* item)
{
    // Font and mask are copied into the view; for a null item they keep what the view already
    // held.
    view->fItem = item;
    if (item) {
        view->fFont = item->fFont;
        view->fMask = item->fMask;
        view->fTuples = reinterpret_cast<TStyleTuple*>(TupleBytes(item));
    }
}

}  // namespace

int32_t TElementStyle_TupleSize(int32_t type)
{
    return type >= 0 && type < TOVA_STYLE_TUPLE_COUNT ? cTova_Style_TupleSizeTable[type] : 0;
}

const TElementStyleDefaults* TElementStyle_BuiltInDefaults() { return &kBuiltInDefaults; }

void TElementStyle_CopyDefaults(TElementStyleDefaults* out_record) { *out_record = kBuiltInDefaults; }

// ---- Store ----------------------------------------------------------------------------
tova_bool TElementStyleStore_Initialize(TElementStyleStore* store, TCSSParser* owner,
                                        const TElementStyleDefaults* defaults)
{
    store->fOwner = owner;
    // The record is kept by address, not copied, so a caller's defaults must outlive the store.
    store->fDefaults = defaults ? defaults : &kBuiltInDefaults;
    tova_bool ok;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TELEMENTSTYLE);
        ok = TVarBag_Init(&store->fBag);
    }
    store->fFlag = 0;
    // The chains are bound to this store's own bag and bucket array, so an initialized store must
    // stay at its address.
    TChainHash_Init(&store->fShare, TOVA_STYLE_SHARE_BUCKETS, 0, &store->fBag, nullptr, ShareKey, ShareEntryHash,
                    ShareQueryHash, ShareEqual, ShareLocate, ShareUnlocate, store->fBuckets);
    return ok;
}

// Does not release styles one by one; handles still held elsewhere must not be used with this
// store afterwards.
void TElementStyleStore_Finalize(TElementStyleStore* store)
{
    TMemNode_Done(&store->fBag.fNode);
    for (TChainHashEntry& bucket : store->fBuckets)
        bucket = 0;
}

// ---- References ---------------------------------------------------------------------
void TElementStyle_Release(tova_pix* ref, TElementStyleStore* store)
{
    // Works on a copy of the handle, as it is needed for the unlink and the removal; a nil
    // reference is left alone, so releasing twice through the same variable is harmless.
    const tova_pix pix = *ref;
    if (pix == tova_pix_nil)
        return;
    auto* item = static_cast<TElementStyle*>(TVarBag_Locate(&store->fBag, pix));
    const int32_t count = --item->fRefCount;
    TVarBag_Unlocate(&store->fBag, pix);
    if (count <= 0) {
        TOVA_ASSERT(count == 0);
        // Unlinked while the item still exists, because its chain link lies in the item's own
        // header. Removing it first would leave the chain pointing at a freed entry.
        TChainHash_Unlink(&store->fShare, pix);
        TVarBag_RemoveItem(&store->fBag, pix);
    }
    *ref = tova_pix_nil;
}

tova_bool TElementStyle_Assign(tova_pix* dst, tova_pix src, TElementStyleStore* store)
{
    // The source is counted before the old style is released. Assigning a style to a reference
    // that already holds its last count goes 1, 2, 1; the other order would remove the item and
    // then store its dead handle.
    if (src != tova_pix_nil) {
        auto* item = static_cast<TElementStyle*>(TVarBag_Locate(&store->fBag, src));
        ++item->fRefCount;
        TVarBag_Unlocate(&store->fBag, src);
    }
    TElementStyle_Release(dst, store);
    *dst = src;
    return tova_true;
}

int32_t TElementStyle_RefCount(tova_pix ref, TElementStyleStore* store)
{
    if (ref == tova_pix_nil)
        return 0;
    auto* item = static_cast<TElementStyle*>(TVarBag_Locate(&store->fBag, ref));
    const int32_t count = item->fRefCount;
    TVarBag_Unlocate(&store->fBag, ref);
    return count;
}

// Finds or adds the shared item for a candidate, gives ref one count on it and drops ref's old
// style. The candidate must lie outside the bag, as its font and hash are written here and adding
// an item may move others. If no item can be added, ref keeps its old style. A null candidate
// stands for a style with a font and no tuples.
static tova_bool Intern(TElementStyleStore* store, tova_pix* ref, TElementStyle* candidate, uint32_t font)
{
    TEmptyStyle empty{};
    if (!candidate) {
        empty.fHeader.fLength = 4;
        WriteEndTuple(empty.fEnd);
        candidate = &empty.fHeader;
    }
    candidate->fFont = font;
    // Taken over the tuple bytes with the end tuple included, so any stray byte in a tuple would
    // split equal styles into separate items.
    candidate->fHash = uint32_t(tova_ss_hashcode(reinterpret_cast<const char*>(TupleBytes(candidate)),
                                                 candidate->fLength));
    int32_t bucket = 0;
    // Also reports the bucket, which the link below reuses; nothing in between may change the
    // chains.
    tova_pix found = TChainHash_Find(&store->fShare, candidate, &bucket);
    if (found != tova_pix_nil) {
        auto* item = static_cast<TElementStyle*>(TVarBag_Locate(&store->fBag, found));
        ++item->fRefCount;
        TVarBag_Unlocate(&store->fBag, found);
    } else {
        const int32_t bytes = candidate->fLength + TOVA_STYLE_HEADER_BYTES;
        found = TVarBag_AddItem(&store->fBag, bytes);
        if (found == tova_pix_nil)
            return tova_false;
        auto* item = static_cast<TElementStyle*>(TVarBag_Locate(&store->fBag, found));
        std::memcpy(item, candidate, size_t(bytes));
        // The copy brought the candidate's header along, count included, so the count is set anew
        // for the one reference being made.
        item->fRefCount = 1;
        TChainHash_LinkAt(&store->fShare, found, item, bucket);
        TVarBag_Unlocate(&store->fBag, found);
    }
    // Released after the match is counted, so re-interning an unchanged
    // style leaves its count as it was.
    TElementStyle_Release(ref, store);
    *ref = found;
    return tova_true;
}

// ---- Views ------------------------------------------------------------------------------
void TElementStyle_OpenView(TElementStyleView* view, tova_pix* ref, TElementStyleStore* store)
{
    EmptyView(view, ref, store);
    if (*ref != tova_pix_nil)
        FillView(view, static_cast<TElementStyle*>(TVarBag_Locate(&store->fBag, *ref)));
}

// Leaves fFont and fMask as they were, but the tuple pointers are gone: the item may move once it
// is unpinned.
void TElementStyle_CloseView(TElementStyleView* view)
{
    if (view->fItem)
        TVarBag_Unlocate(&view->fStore->fBag, *view->fRef);
    view->fItem = nullptr;
    view->fTuples = nullptr;
}

// The same view held by an item lock instead of a locate; the two are undone by different calls,
// so it must be closed with UnlockView. BeginEdit holds the parent this way for the whole edit.
void TElementStyle_LockView(TElementStyleView* view, tova_pix* ref, TElementStyleStore* store)
{
    EmptyView(view, ref, store);
    if (*ref != tova_pix_nil)
        FillView(view, static_cast<TElementStyle*>(TVarBag_LockItem(&store->fBag, *ref)));
}

void TElementStyle_UnlockView(TElementStyleView* view)
{
    if (view->fItem)
        TVarBag_UnlockItem(&view->fStore->fBag, *view->fRef);
    view->fItem = nullptr;
    view->fTuples = nullptr;
}

// Gives the view a private heap copy that may be written without touching other holders of the
// style. Only CloseCopy ends such a view, because the item is heap memory and not a pinned bag
// item.
void TElementStyle_OpenCopy(TElementStyleView* view, tova_pix* ref, TElementStyleStore* store)
{
    EmptyView(view, ref, store);
    if (*ref == tova_pix_nil)
        return;
    // Locked so that the item stays in place across the allocation that follows.
    auto* item = static_cast<TElementStyle*>(TVarBag_LockItem(&store->fBag, *ref));
    view->fFont = item->fFont;
    view->fMask = item->fMask;
    const int32_t bytes = item->fLength + TOVA_STYLE_HEADER_BYTES;
    auto* copy = static_cast<TElementStyle*>(tova_std_memory_alloc(bytes));
    if (copy)
        std::memcpy(copy, item, size_t(bytes));
    TVarBag_UnlockItem(&store->fBag, *ref);
    if (copy)
        FillView(view, copy);
}

tova_bool TElementStyle_CloseCopy(TElementStyleView* view)
{
    // The view's font is what gets stored, so a caller changes a style's font by setting fFont
    // between open and close. On a nil reference this makes a style of a font alone; with font 0
    // as well, the reference stays nil.
    tova_bool ok = tova_true;
    if (view->fItem || view->fFont != 0)
        ok = Intern(view->fStore, view->fRef, view->fItem, view->fFont);
    if (view->fItem)
        tova_std_memory_free(view->fItem);
    view->fItem = nullptr;
    view->fTuples = nullptr;
    return ok;
}

// ---- Edit cycle -------------------------------------------------------------------------
tova_bool TElementStyle_BeginEdit(TElementStyleEdit* edit, TElementStyleStore* store, tova_pix* ref,
                                  tova_pix parent_ref)
{
    edit->fStore = store;
    edit->fRef = ref;
    edit->fContext = 0;
    // The parent view unlocks through the address of its reference.
    edit->fParentRef = parent_ref;
    TElementStyle_LockView(&edit->fParent, &edit->fParentRef, store);
    auto* buffer = static_cast<TElementStyle*>(tova_std_memory_alloc(TOVA_STYLE_EDIT_BUFFER_BYTES));
    edit->fBuffer = buffer;
    if (!buffer) {
        TElementStyle_UnlockView(&edit->fParent);
        return tova_false;
    }
    // Clears just the header, which gives a nil reference an empty list. The tuple area stays
    // unset until a tuple is written.
    std::memset(buffer, 0, TOVA_STYLE_HEADER_BYTES);
    if (*ref != tova_pix_nil) {
        auto* item = static_cast<TElementStyle*>(TVarBag_Locate(&store->fBag, *ref));
        buffer->fFont = item->fFont;
        buffer->fMask = item->fMask;
        // The end tuple is left off so new tuples can be appended: a list of one 8-byte and one
        // 4-byte tuple is stored with length 16 and opened with 12.
        buffer->fLength = item->fLength - 4;
        std::memcpy(TupleBytes(buffer), TupleBytes(item), size_t(buffer->fLength));
        TVarBag_Unlocate(&store->fBag, *ref);
    }
    return tova_true;
}

tova_bool TElementStyle_EndEdit(TElementStyleEdit* edit)
{
    TElementStyle* buffer = edit->fBuffer;
    WriteEndTuple(TupleBytes(buffer) + buffer->fLength);
    buffer->fLength += 4;
    TElementStyle_UnlockView(&edit->fParent);
    tova_bool ok = tova_true;
    // A length of 4 is the end tuple alone. With no font either, the result is a nil reference,
    // not a stored empty style.
    if (buffer->fFont != 0 || buffer->fLength != 4)
        ok = Intern(edit->fStore, edit->fRef, buffer, buffer->fFont);
    else
        TElementStyle_Release(edit->fRef, edit->fStore);
    tova_std_memory_free(buffer);
    edit->fBuffer = nullptr;
    return ok;
}

// Drops the buffer without touching the caller's reference, which still names the style it had.
void TElementStyle_AbortEdit(TElementStyleEdit* edit)
{
    TElementStyle_UnlockView(&edit->fParent);
    tova_std_memory_free(edit->fBuffer);
    edit->fBuffer = nullptr;
}

TStyleTuple* TElementStyle_FindEditTuple(TElementStyleEdit* edit, int32_t id)
{
    TElementStyle* buffer = edit->fBuffer;
    return FindInList(TupleBytes(buffer), buffer->fLength, buffer->fMask, id, false);
}

// The common way in for the typed setters. Returns nil, with the edit unchanged, for an unknown
// type, an id out of range, a fixed property, a full buffer or a change of tuple size. INTEGER may
// replace COLOR (8 bytes each), but ENUM (4) may not replace INTEGER (8), so a keyword for such a
// property goes in as the e of a value setter. The pointer leads into the edit buffer and dies
// with the edit.
TStyleTuple* TElementStyle_SetTuple(TElementStyleEdit* edit, int32_t id, int32_t type, int32_t flag, int32_t e)
{
    const int32_t in_type = type;
    const int32_t size = TElementStyle_TupleSize(in_type);
    if (size == 0 || id < 0 || id >= TOVA_STYLE_NAME_EOL)
        return nullptr;
    TStyleTuple* tuple = TElementStyle_FindEditTuple(edit, id);
    if (tuple) {
        if (TElementStyle_TupleSize(tuple->fType) != size) {
            TOVA_STYLE_CHECK_FAILED("TOVA_IF_THEN(tuple, cTova_Style_TupleSizeTable[tuple->fType] == "
                                    "cTova_Style_TupleSizeTable[in_type])");
            return nullptr;
        }
        if (tuple->fFlag & TOVA_STYLE_FLAG_FIXED)
            return nullptr;
    } else {
        if (!HasRoom(edit->fBuffer, size))
            return nullptr;
        tuple = AppendTuple(edit, id, size);
    }
    // Every byte of a tuple is hashed: a new value leaves no old bytes.
    std::memset(reinterpret_cast<uint8_t*>(tuple) + 4, 0, size_t(size - 4));
    WriteHeader(edit, tuple, id, in_type, flag, e);
    return tuple;
}

TStyleTuple* TElementStyle_SetEnum(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e)
{
    return TElementStyle_SetTuple(edit, id, TOVA_STYLE_TUPLE_ENUM, flag, e);
}

namespace {

TStyleTuple* SetWord(TElementStyleEdit* edit, int32_t id, int32_t type, int32_t flag, int32_t e, uint32_t word)
{
    TStyleTuple* tuple = TElementStyle_SetTuple(edit, id, type, flag, e);
    if (tuple)
        tuple->uObject.fBits = word;
    return tuple;
}

}  // namespace

TStyleTuple* TElementStyle_SetInteger(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e, int32_t value)
{
    return SetWord(edit, id, TOVA_STYLE_TUPLE_INTEGER, flag, e, uint32_t(value));
}

// The caller scales the value: 1.5 is passed as 384.
TStyleTuple* TElementStyle_SetFloat(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e, int32_t value)
{
    return SetWord(edit, id, TOVA_STYLE_TUPLE_FLOAT, flag, e, uint32_t(value));
}

TStyleTuple* TElementStyle_SetBits(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e, uint32_t value)
{
    return SetWord(edit, id, TOVA_STYLE_TUPLE_BITFLAG, flag, e, value);
}

// Changes only the given bits and keeps the others: 1 with 4 switched on gives 5, and 5 with 1
// switched off gives 4. Clearing the last bit leaves a tuple of value 0, which still counts as
// present.
TStyleTuple* TElementStyle_SetBitflag(TElementStyleEdit* edit, int32_t id, int32_t flag, uint32_t bits, tova_bool on)
{
    const TStyleTuple* present = TElementStyle_FindEditTuple(edit, id);
    if (present && present->fType != TOVA_STYLE_TUPLE_BITFLAG)
        TOVA_STYLE_CHECK_FAILED("tuple->fType == TOVA_STYLE_TUPLE_BITFLAG");
    const uint32_t old = present && present->fType == TOVA_STYLE_TUPLE_BITFLAG ? present->uObject.fBits : 0;
    const uint32_t value = on ? (old | bits) : (old & ~bits);
    return SetWord(edit, id, TOVA_STYLE_TUPLE_BITFLAG, flag, TOVA_STYLE_ENUM_ANON, value);
}

TStyleTuple* TElementStyle_SetColor(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e, uint32_t colour)
{
    return SetWord(edit, id, TOVA_STYLE_TUPLE_COLOR, flag, e, colour);
}

TStyleTuple* TElementStyle_SetString(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e, uint32_t string)
{
    return SetWord(edit, id, TOVA_STYLE_TUPLE_STRING, flag, e, string);
}

TStyleTuple* TElementStyle_SetURL(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e, uint32_t url)
{
    return SetWord(edit, id, TOVA_STYLE_TUPLE_URL, flag, e, url);
}

TStyleTuple* TElementStyle_SetPair(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e, int32_t x, int32_t y,
                                   uint16_t flag_x, uint16_t flag_y)
{
    TStyleTuple* tuple = TElementStyle_SetTuple(edit, id, TOVA_STYLE_TUPLE_INTEGERPAIR, flag, e);
    if (tuple) {
        // Each axis has a flag word of its own beside the tuple's flag byte. The four fields fill
        // all 12 value bytes, so none is left unwritten for the hash.
        tuple->uObject.fPair.fFlagX = flag_x;
        tuple->uObject.fPair.fFlagY = flag_y;
        tuple->uObject.fPair.fX = x;
        tuple->uObject.fPair.fY = y;
    }
    return tuple;
}

// The source's flags come along, so a tuple with the fixed bit blocks later sets of that property.
// The source must not be the edit's own tuple, because SetTuple clears the value before it is
// copied here.
TStyleTuple* TElementStyle_PutTuple(TElementStyleEdit* edit, const TStyleTuple* tuple)
{
    const int32_t size = TElementStyle_TupleSize(tuple->fType);
    TStyleTuple* written = TElementStyle_SetTuple(edit, tuple->fName, tuple->fType, tuple->fFlag, tuple->fEnum);
    if (written && size > 4)
        std::memcpy(reinterpret_cast<uint8_t*>(written) + 4, reinterpret_cast<const uint8_t*>(tuple) + 4,
                    size_t(size - 4));
    return written;
}

// A 0 does not mean that nothing was written: it is also returned when a present non-layout
// property, such as the colour, was replaced. A property that was absent returns 1 whatever its
// kind.
tova_bool TElementStyle_ChangeTuple(TElementStyleEdit* edit, const TStyleTuple* tuple)
{
    const TStyleTuple* tuple_src = tuple;
    const int32_t size = TElementStyle_TupleSize(tuple_src->fType);
    if (size == 0)
        return tova_false;
    TStyleTuple* tuple_dest = TElementStyle_FindEditTuple(edit, tuple_src->fName);
    tova_bool changed;
    if (tuple_dest) {
        if (TElementStyle_TupleSize(tuple_dest->fType) != size) {
            TOVA_STYLE_CHECK_FAILED("TOVA_IF_THEN(tuple_dest, cTova_Style_TupleSizeTable[tuple_dest->fType] == "
                                    "cTova_Style_TupleSizeTable[tuple_src->fType])");
            return tova_false;
        }
        if (tuple_dest->fFlag & TOVA_STYLE_FLAG_FIXED)
            return tova_false;
        if (TableFlag(tuple_src->fName) & TOVA_STYLE_FLAG_LAYOUT) {
            // Compares the flag byte too, so a source lacking the table's bits or differing in the
            // copy bit counts as a change even with an equal value.
            if (std::memcmp(tuple_dest, tuple_src, size_t(size)) == 0)
                return tova_false;
            changed = tova_true;
        } else {
            changed = tova_false;
        }
    } else {
        if (!HasRoom(edit->fBuffer, size))
            return tova_false;
        tuple_dest = AppendTuple(edit, tuple_src->fName, size);
        changed = tova_true;
    }
    WriteHeader(edit, tuple_dest, tuple_src->fName, tuple_src->fType, tuple_src->fFlag, tuple_src->fEnum);
    if (size > 4)
        std::memcpy(reinterpret_cast<uint8_t*>(tuple_dest) + 4, reinterpret_cast<const uint8_t*>(tuple_src) + 4,
                    size_t(size - 4));
    return changed;
}

// Looks at the flag stored in the parent's tuple: a colour is copied down, a width is not. As the
// copies replace unfixed tuples, an element's own values belong after this call.
void TElementStyle_InheritAll(TElementStyleEdit* edit)
{
    ForEachTuple(&edit->fParent, [&](const TStyleTuple* tuple) {
        if (tuple->fFlag & TOVA_STYLE_FLAG_INHERITED)
            CopyParentTuple(edit, tuple);
    });
}

// Takes any property, inherited by nature or not, for an explicit inherit; without a parent tuple
// the edit stays as it is.
void TElementStyle_InheritOne(TElementStyleEdit* edit, int32_t id)
{
    const TStyleTuple* tuple = TElementStyle_FindTuple(&edit->fParent, id);
    if (tuple)
        CopyParentTuple(edit, tuple);
}

// Lays another style's tuples over the edit, replacing unfixed ones. The other style's font is not
// taken over.
void TElementStyle_Merge(TElementStyleEdit* edit, tova_pix ref)
{
    TElementStyleView view;
    TElementStyle_OpenView(&view, &ref, edit->fStore);
    ForEachTuple(&view, [&](const TStyleTuple* tuple) {
        // The keyword is resolved against this edit's parent now and is not itself stored when the
        // parent lacks the property.
        if (tuple->fEnum == TOVA_STYLE_ENUM_INHERIT)
            TElementStyle_InheritOne(edit, tuple->fName);
        else
            TElementStyle_PutTuple(edit, tuple);
    });
    TElementStyle_CloseView(&view);
}

// ---- Tuples of a view -------------------------------------------------------------------
TStyleTuple* TElementStyle_FindTuple(const TElementStyleView* view, int32_t id)
{
    // The length of 0 is unused here: a view does not carry one, and the end tuple stops the
    // search.
    return FindInList(reinterpret_cast<uint8_t*>(view->fTuples), 0, view->fMask, id, true);
}

// ---- Comparisons ------------------------------------------------------------------------
void TElementStyle_FetchTuple(tova_pix ref, TElementStyleStore* store, TStyleTuple* buffer)
{
    TElementStyleView view;
    TElementStyle_OpenView(&view, &ref, store);
    const TStyleTuple* tuple = TElementStyle_FindTuple(&view, buffer->fName);
    if (tuple) {
        std::memcpy(buffer, tuple, size_t(TElementStyle_TupleSize(tuple->fType)));
    } else {
        buffer->fType = TOVA_STYLE_TUPLE_EOL;
        buffer->fFlag = 0;
        buffer->fEnum = TOVA_STYLE_ENUM_ABSENT;
    }
    TElementStyle_CloseView(&view);
}

void TElementStyle_EmptyTuple(TStyleTuple* buffer)
{
    buffer->fName = TOVA_STYLE_NAME_ANON;
    buffer->fType = TOVA_STYLE_TUPLE_EOL;
    buffer->fFlag = 0;
    buffer->fEnum = TOVA_STYLE_ENUM_ANON;
}

namespace {

// Whether a tuple of p differs from q's tuple of the same property (q is
// located while p's view is open; locating allocates nothing, so p stays).
bool TupleDiffers(const TStyleTuple* tuple, tova_pix q, TElementStyleStore* store)
{
    // Zeroed so that the value bytes are defined when the property is absent or its tuple is
    // shorter. An absent one differs already in its header, as enum 159 is not stored.
    TStyleTuple other{};
    other.fName = tuple->fName;
    TElementStyle_FetchTuple(q, store, &other);
    return std::memcmp(tuple, &other, size_t(TElementStyle_TupleSize(tuple->fType))) != 0;
}

template <typename Select>
bool AnyDiffers(tova_pix p, tova_pix q, TElementStyleStore* store, Select select)
{
    TElementStyleView view;
    TElementStyle_OpenView(&view, &p, store);
    bool differs = false;
    ForEachTuple(&view, [&](const TStyleTuple* tuple) {
        if (differs || !select(tuple))
            return;
        // Against a nil style, one selected tuple is enough to differ, with no fetch.
        if (q == tova_pix_nil || TupleDiffers(tuple, q, store))
            differs = true;
    });
    TElementStyle_CloseView(&view);
    return differs;
}

}  // namespace

// Checked both ways because a walk over a finds nothing that only b has. A nil b needs no second
// walk: it has no tuples.
tova_bool TElementStyle_LayoutDiffers(tova_pix a, tova_pix b, TElementStyleStore* store)
{
    auto layout = [](const TStyleTuple* tuple) { return (TableFlag(tuple->fName) & TOVA_STYLE_FLAG_LAYOUT) != 0; };
    if (AnyDiffers(a, b, store, layout))
        return tova_true;
    if (b != tova_pix_nil && AnyDiffers(b, a, store, layout))
        return tova_true;
    return tova_false;
}

// Matches tuples by property, so their order does not matter here, unlike in the sharing hash.
// Flag bytes count, and the styles' fonts are not compared.
tova_bool TElementStyle_Equal(tova_pix a, tova_pix b, TElementStyleStore* store)
{
    auto all = [](const TStyleTuple*) { return true; };
    if (AnyDiffers(a, b, store, all) || AnyDiffers(b, a, store, all))
        return tova_false;
    return tova_true;
}

}  // namespace tova2
