// Element style store: interning of tuple lists, references, writers, readers and edits.
#include <cstddef>
#include <cstring>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/css/tova_style.h"

namespace {

// Keeps element styles as shared records in a bag, each a header followed by a packed tuple list
// that ends in a 4-byte terminator. Interning looks a finished record up in a hash table, adds a
// reference to an equal one or stores a copy, then swaps the caller's reference. Shared records
// are therefore replaced rather than rewritten: a writer builds its list in a heap buffer and
// interns it at End, and an edit does the same with a heap copy at Commit. Readers hand out
// pointers into a list that last until their closing call. A successful writer Begin needs one End
// or Abort.
constexpr uint8_t kTerminator[4] = {255, 0, 0, 0};

// Folds a name into one of 32 bits, so different names can share a bit: 35 & 31 is 3, the same bit
// as name 3. A set bit means the name may be present, a clear bit that it is absent.
inline uint32_t MaskBit(int32_t name) { return 1u << (uint32_t(name) & 31u); }
inline uint8_t* ListOf(TElementStyle* style) { return reinterpret_cast<uint8_t*>(style) + TOVA_STYLE_HEADER_SIZE; }
inline const uint8_t* ListOf(const TElementStyle* style)
{
    return reinterpret_cast<const uint8_t*>(style) + TOVA_STYLE_HEADER_SIZE;
}
inline int32_t SizeOfType(int32_t type)
{
    // Types outside the table give 0, which list walks must treat as the end; stepping by 0 bytes
    // would loop forever.
    return type >= 0 && type < TOVA_STYLE_TUPLE_TYPES ? cTova_Style_TupleSizeTable[type] : 0;
}

// The largest item the bag can hold on one page.
int32_t MaxItemBytes(const TElementStyleStore* store) { return TOVA_VARBAG_PAGE_ROOM - store->fBag.fHeaderSize; }

TElementStyle* LockStyle(TElementStyleStore* store, tova_pix pix)
{
    return static_cast<TElementStyle*>(TVarBag_LockItem(&store->fBag, pix));
}
void UnlockStyle(TElementStyleStore* store, tova_pix pix) { TVarBag_UnlockItem(&store->fBag, pix); }

// Searches a list of `length` bytes (terminator optional) for a name.
TStyleTuple* FindInList(uint8_t* list, int32_t length, uint32_t mask, int32_t name)
{
    // The mask spares the walk for names that were never added; a set bit still needs the walk
    // because names share bits.
    if (!list || !(mask & MaskBit(name))) return nullptr;
    // The 4 bytes checked here are the tuple's head, so type and name can be read before the full
    // size is known.
    for (int32_t at = 0; at + 4 <= length;) {
        TStyleTuple* t = reinterpret_cast<TStyleTuple*>(list + at);
        if (t->fType == TOVA_STYLE_TUPLE_EOL) break;
        const int32_t size = SizeOfType(t->fType);
        // A tuple that claims more bytes than the list has left is not returned, so callers can
        // read its whole payload.
        if (size == 0 || at + size > length) {
            TOVA_ASSERT_MSG(false, "broken style tuple list");
            break;
        }
        if (t->fName == name) return t;
        at += size;
    }
    return nullptr;
}

bool SameStyle(const TElementStyle* stored, const TElementStyle* record)
{
    // The cheap header fields are compared first. Equal lengths must be established before memcmp,
    // which reads that many bytes from both lists. The font has to be compared here because the
    // hash covers only the tuple list.
    return stored->fFont == record->fFont && stored->fMask == record->fMask && stored->fHash == record->fHash &&
           stored->fTupleLength == record->fTupleLength &&
           memcmp(ListOf(stored), ListOf(record), size_t(record->fTupleLength)) == 0;
}

// The sharing hash reaches stored styles through the bag: a style is locked
// only while the table looks at it, and its key is the whole record.
uint32_t StyleHash(const void* key) { return static_cast<const TElementStyle*>(key)->fHash; }
uint32_t StoredStyleHash(void*, const void* key) { return StyleHash(key); }
tova_bool StyleEqual(void*, const void* stored, const void* key, uint32_t)
{
    return SameStyle(static_cast<const TElementStyle*>(stored), static_cast<const TElementStyle*>(key));
}

TElementStyle* WriterStyle(TStyleWriter* w) { return reinterpret_cast<TElementStyle*>(w->fBuffer); }

uint8_t* WriterList(TStyleWriter* w) { return w->fBuffer + TOVA_STYLE_HEADER_SIZE; }

// Appends room for a tuple of `size` bytes at the end of the work buffer;
// nil when the finished list (terminator included) would not fit.
TStyleTuple* Reserve(TStyleWriter* w, int32_t name, int32_t size)
{
    TElementStyle* style = WriterStyle(w);
    // The 4 extra bytes keep space for the terminator that TStyleWriter_End appends without a
    // check of its own. The length in the buffer does not count them while the list is being
    // built.
    if (style->fTupleLength + 4 + TOVA_STYLE_HEADER_SIZE + size > TOVA_STYLE_BUFFER_SIZE) return nullptr;
    TStyleTuple* t = reinterpret_cast<TStyleTuple*>(WriterList(w) + style->fTupleLength);
    // Records are compared byte by byte, so payload bytes that a setter leaves alone must have a
    // fixed value; otherwise equal styles would not be shared.
    memset(t, 0, size_t(size));
    style->fMask |= MaskBit(name);
    style->fTupleLength += size;
    return t;
}

}  // namespace

// ---- Store and references ------------------------------------------------------------------------

tova_bool ElementStyle_InitializeStore(TElementStyleStore* store, const TCSSParser* owner,
                                       const TElementStyleDefaults* defaults)
{
    memset(store, 0, sizeof(*store));
    tova_bool made;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TELEMENTSTYLE);
        made = TVarBag_Initialize(&store->fBag);
    }
    // The table is given the addresses of the bag and the bucket array inside this store, and its
    // chain links sit in the styles at fHashLink. An initialized store must therefore stay at its
    // address.
    THashTable_Initialize(&store->fStyleHash, TOVA_STYLE_HASH_BUCKETS, int32_t(offsetof(TElementStyle, fHashLink)),
                          &store->fBag, store, THashTable_ItemIsKey, StoredStyleHash, StyleHash, StyleEqual,
                          THashTable_LockBagItem, THashTable_UnlockBagItem, store->fStyleBuckets);
    store->fStyleOwner = owner;
    if (defaults)
        store->fDefaults = *defaults;
    else
        ElementStyle_CopyDefaults(&store->fDefaults);
    store->fInitialValueProc = nullptr;
    store->fStoreFlags = 0;
    // Reports only whether the bag was made; the other fields are filled in either way.
    return made;
}

void ElementStyle_FinalizeStore(TElementStyleStore* store)
{
    // The table goes before the bag because its chain links live inside the bag's items.
    // References still held by callers mean nothing after this.
    THashTable_Finalize(&store->fStyleHash);
    memset(store->fStyleBuckets, 0, sizeof(store->fStyleBuckets));
    TVarBag_Finalize(&store->fBag);
}

// Counts distinct styles, not references: three references to one style count as 1.
int32_t ElementStyle_StoredCount(const TElementStyleStore* store) { return store->fBag.fItems; }

int32_t TElementStyleRef_Count(TElementStyleRef ref, TElementStyleStore* store)
{
    if (!ref) return 0;
    const TElementStyle* s = LockStyle(store, ref);
    const int32_t count = s ? s->fRefCount : 0;
    UnlockStyle(store, ref);
    return count;
}

void TElementStyleRef_Release(TElementStyleRef* ref, TElementStyleStore* store)
{
    // The caller's reference is cleared before anything else, so it is 0 on every path out, and
    // releasing it a second time does nothing.
    const tova_pix pix = *ref;
    *ref = 0;
    if (!pix) return;
    TElementStyle* s = LockStyle(store, pix);
    if (!s) return;
    TOVA_ASSERT(s->fRefCount > 0);
    const int32_t count = --s->fRefCount;
    // The count was copied to a local because the style's memory must not be read after the
    // unlock.
    UnlockStyle(store, pix);
    if (count > 0) return;
    // The style leaves its hash chain while its bag item still exists; deleting the item first
    // would leave the chain running through freed storage.
    const tova_bool linked = THashTable_Remove(&store->fStyleHash, pix);
    TOVA_ASSERT_MSG(linked, "stored style missing from its hash chain");
    TVarBag_DeleteItem(&store->fBag, pix);
}

tova_bool TElementStyleRef_Assign(TElementStyleRef* dest, const TElementStyleRef* src, TElementStyleStore* store)
{
    // The new reference is counted before the old one is released. When both already name the same
    // style with a count of 1, it goes to 2 and back to 1; the other order would reach 0 and
    // delete the style.
    const tova_pix pix = *src;
    if (pix) {
        TElementStyle* s = LockStyle(store, pix);
        if (s) ++s->fRefCount;
        UnlockStyle(store, pix);
    }
    TElementStyleRef_Release(dest, store);
    *dest = pix;
    return tova_true;
}

tova_bool TElementStyle_Intern(TElementStyleStore* store, TElementStyleRef* ref, TElementStyle* record, uint32_t font)
{
    // Stands in for a missing record: a zeroed header with the terminator right behind it. ListOf
    // finds fEnd only if the header struct is exactly TOVA_STYLE_HEADER_SIZE bytes long.
    struct {
        TElementStyle fHead;
        uint8_t fEnd[4];
    } empty;
    if (!record) {
        memset(&empty, 0, sizeof(empty));
        empty.fHead.fTupleLength = 4;
        memcpy(empty.fEnd, kTerminator, 4);
        record = &empty.fHead;
    }
    // The caller's record is modified here: font and hash are filled in before the lookup, which
    // compares both. The mask is not recomputed, so it must already cover every name in the list.
    record->fFont = font;
    // The length includes the terminator, so the list has to be finished before it is interned.
    // Styles that differ only in font get the same hash and are told apart by SameStyle.
    record->fHash = uint32_t(tova_ss_hash(reinterpret_cast<const char*>(ListOf(record)), record->fTupleLength));

    int32_t bucket = 0;
    // On a miss the lookup still yields the bucket, which the insertion below reuses; nothing in
    // between may change the table.
    tova_pix found = tova_pix(THashTable_Find(&store->fStyleHash, record, &bucket));
    if (found) {
        TElementStyle* s = LockStyle(store, found);
        ++s->fRefCount;
        UnlockStyle(store, found);
    } else {
        const int32_t bytes = record->fTupleLength + TOVA_STYLE_HEADER_SIZE;
        // A list too long for one page of the bag cannot be stored; refusing it
        // is the same outcome as running out of memory.
        if (bytes > MaxItemBytes(store)) return tova_false;
        tova_pix pix;
        {
            TovaMemoryFromScope from(TOVA_MEMFROM_TELEMENTSTYLE);
            pix = TVarBag_NewItem(&store->fBag, bytes);
        }
        if (!pix) return tova_false;
        TElementStyle* s = LockStyle(store, pix);
        memcpy(s, record, size_t(bytes));
        // The copied header carries whatever count the work record had, so the count is set to 1
        // for the reference about to be handed out.
        s->fRefCount = 1;
        THashTable_InsertAt(&store->fStyleHash, pix, s, bucket);
        UnlockStyle(store, pix);
        found = pix;
    }
    // The old reference is dropped only after the new one is counted, so re-interning an unchanged
    // style cannot delete it. The failure returns above come earlier and leave the caller's
    // reference as it was.
    TElementStyleRef_Release(ref, store);
    *ref = found;
    return tova_true;
}

// ---- Reader -----------------------------------------------------------------------------------------

namespace {

// Points the reader at a style without taking ownership. Font and mask are copies taken now, while
// the tuple list is read in place; a null style leaves the cleared fields as they are.
void FillReader(TStyleReader* r, TElementStyle* s)
{
    r->fStyle = s;
    if (s) {
        r->fFont = s->fFont;
        r->fMask = s->fMask;
        r->fTuples = ListOf(s);
    }
}

void ClearReader(TStyleReader* r, const TElementStyleRef* ref, TElementStyleStore* store)
{
    memset(r, 0, sizeof(*r));
    r->fStore = store;
    r->fRef = ref;
}

}  // namespace

// Reaches the style through Locate and must be paired with TStyleReader_Close. A zero reference or
// a failed locate leaves a reader without a style, on which every lookup simply finds nothing.
void TStyleReader_Open(TStyleReader* reader, const TElementStyleRef* ref, TElementStyleStore* store)
{
    ClearReader(reader, ref, store);
    reader->fPix = *ref;
    if (!reader->fPix) return;
    uint8_t* holder = static_cast<uint8_t*>(TVarBag_Locate(&store->fBag, reader->fPix));
    // Locate returns the start of the bag item, so the bag's own item header is skipped to reach
    // the style.
    FillReader(reader, holder ? reinterpret_cast<TElementStyle*>(holder + store->fBag.fHeaderSize) : nullptr);
    // Clearing fPix keeps Close from giving back an item that was never obtained.
    if (!holder) reader->fPix = 0;
}

// Only for readers from TStyleReader_Open. On a locked reader it would clear fPix without
// unlocking, and the later Unlock would then do nothing.
void TStyleReader_Close(TStyleReader* reader)
{
    if (reader->fPix && !reader->fLocked) TVarBag_Unlocate(&reader->fStore->fBag, reader->fPix);
    reader->fPix = 0;
    reader->fStyle = nullptr;
    reader->fTuples = nullptr;
}

// Takes a bag lock instead of a locate; fLocked records this so that only TStyleReader_Unlock
// gives it back.
void TStyleReader_Lock(TStyleReader* reader, const TElementStyleRef* ref, TElementStyleStore* store)
{
    ClearReader(reader, ref, store);
    reader->fLocked = 1;
    reader->fPix = *ref;
    if (!reader->fPix) return;
    TElementStyle* s = LockStyle(store, reader->fPix);
    FillReader(reader, s);
    if (!s) reader->fPix = 0;
}

void TStyleReader_Unlock(TStyleReader* reader)
{
    if (reader->fPix && reader->fLocked) UnlockStyle(reader->fStore, reader->fPix);
    reader->fPix = 0;
    reader->fStyle = nullptr;
    reader->fTuples = nullptr;
}

// The returned pointer lies inside the style's list and is valid only until the reader is closed
// or unlocked.
const TStyleTuple* TStyleReader_FindTuple(const TStyleReader* reader, int32_t name)
{
    // The range check comes first because the mask folds names to 5 bits and would accept one
    // outside the table.
    if (!reader->fStyle || name < 0 || name >= TOVA_STYLE_NAME_COUNT) return nullptr;
    return FindInList(const_cast<uint8_t*>(reader->fTuples), reader->fStyle->fTupleLength, reader->fMask, name);
}

tova_bool TStyleReader_FindEnum(const TStyleReader* reader, int32_t name, int32_t* out_enum)
{
    const TStyleTuple* t = TStyleReader_FindTuple(reader, name);
    if (!t) return tova_false;
    *out_enum = t->fEnum;
    return tova_true;
}

// Reads the first payload word whatever the tuple's type. A tuple with only its 4-byte head gives
// 0, and for a scalar pair word 0 is not a component, since x and y are words 1 and 2.
tova_bool TStyleReader_GetValue(const TStyleReader* reader, int32_t name, int32_t* out_enum, int32_t* out_value,
                                int32_t* out_unit)
{
    const TStyleTuple* t = TStyleReader_FindTuple(reader, name);
    if (!t) return tova_false;
    *out_enum = t->fEnum;
    *out_value = TStyleTuple_Size(t) > 4 ? TStyleTuple_Word(t, 0) : 0;
    if (out_unit) *out_unit = t->fFlag & TOVA_STYLE_UNITMASK;
    return tova_true;
}

tova_bool TStyleReader_GetWord(const TStyleReader* reader, int32_t name, int32_t* out_value, int32_t* out_unit)
{
    int32_t e;
    return TStyleReader_GetValue(reader, name, &e, out_value, out_unit);
}

tova_bool TStyleReader_GetBitFlags(const TStyleReader* reader, int32_t name, uint32_t* out_word)
{
    int32_t value;
    if (!TStyleReader_GetWord(reader, name, &value, nullptr)) return tova_false;
    *out_word = uint32_t(value);
    return tova_true;
}

// The colour kind decides what the payload word means: an index into the HTML colours, an index
// into the system colours, or the colour value itself.
uint32_t ElementStyle_ResolveColor(const TElementStyleStore* store, const TStyleTuple* tuple)
{
    const uint32_t word = uint32_t(TStyleTuple_Word(tuple, 0));
    switch (tuple->fFlag & TOVA_STYLE_COLORMASK) {
    case TOVA_STYLE_COLOR_HTML:
        return ElementStyle_HTMLColorValue(int32_t(word));
    case TOVA_STYLE_COLOR_SYSTEM: {
        const TCSSParserOwner* page = store && store->fStyleOwner ? store->fStyleOwner->fOwner : nullptr;
        // The page's own palette wins when it has one. The word is unsigned, so a negative index
        // becomes a huge number and fails the bound, falling through to the built-in lookup.
        if (page && page->fSystemColors && word < uint32_t(TOVA_STYLE_SYSTEM_COLORS))
            return page->fSystemColors[word];
        return ElementStyle_SystemColorValue(int32_t(word));
    }
    default:
        return word;
    }
}

void TStyleReader_ResolveColor(const TStyleReader* reader, const TStyleTuple* tuple, uint32_t* out_color)
{
    *out_color = ElementStyle_ResolveColor(reader->fStore, tuple);
}

tova_bool TStyleReader_GetEnum(const TStyleReader* reader, int32_t name, int32_t* out_enum, uint32_t* out_color)
{
    const TStyleTuple* t = TStyleReader_FindTuple(reader, name);
    if (!t) return tova_false;
    *out_enum = t->fEnum;
    *out_color = 0;
    // A keyword colour reports only its enum, with the colour left at 0; just an anonymous colour
    // tuple has a value to resolve.
    if (t->fEnum == TOVA_STYLE_ENUM_ANON && t->fType == TOVA_STYLE_TUPLE_COLOR)
        TStyleReader_ResolveColor(reader, t, out_color);
    return tova_true;
}

namespace {

// The tuple of the name when it has the getter's type; nil without one, and
// asserting (`mismatch`) for a tuple of another type.
const TStyleTuple* TupleOfType(const TStyleReader* reader, int32_t name, uint8_t type, const char* mismatch)
{
    const TStyleTuple* t = TStyleReader_FindTuple(reader, name);
    if (!t || t->fType == type) return t;
    TOVA_ASSERT_MSG(false, mismatch);
    return nullptr;
}

}  // namespace

tova_bool TStyleReader_GetString(const TStyleReader* reader, int32_t name, TFixedString* out_string)
{
    const TStyleTuple* t = TupleOfType(reader, name, TOVA_STYLE_TUPLE_STRING, "string getter on another tuple type");
    if (!t) return tova_false;
    *out_string = TFixedString{uint32_t(TStyleTuple_Word(t, 0))};
    return tova_true;
}

tova_bool TStyleReader_GetURL(const TStyleReader* reader, int32_t name, int32_t* out_enum, tova_handle* out_url)
{
    const TStyleTuple* t = TupleOfType(reader, name, TOVA_STYLE_TUPLE_URL, "URL getter on another tuple type");
    if (!t) return tova_false;
    *out_enum = t->fEnum;
    *out_url = tova_handle{uint32_t(TStyleTuple_Word(t, 0))};
    return tova_true;
}

tova_bool TStyleReader_GetPair(const TStyleReader* reader, int32_t name, int32_t* out_x, int32_t* out_y)
{
    const TStyleTuple* t = TStyleReader_FindTuple(reader, name);
    if (!t || t->fType != TOVA_STYLE_TUPLE_SCALARPAIR) return tova_false;
    // A float in either component rejects the whole pair, because its bits would be read as a
    // meaningless integer. Both outputs stay untouched on failure.
    if ((TStyleTuple_PairFlag(t, 0) | TStyleTuple_PairFlag(t, 1)) & TOVA_STYLE_SCALARPAIR_FLOAT) {
        TOVA_ASSERT_MSG(false, "integer pair getter on a float component");
        return tova_false;
    }
    *out_x = TStyleTuple_Word(t, 1);
    *out_y = TStyleTuple_Word(t, 2);
    return tova_true;
}

tova_bool TStyleReader_GetPairComponent(const TStyleReader* reader, int32_t name, int32_t which, int32_t* out_enum,
                                        int32_t* out_value, int32_t* out_unit)
{
    const TStyleTuple* t = TStyleReader_FindTuple(reader, name);
    if (!t) return tova_false;
    *out_enum = t->fEnum;
    // A name that normally holds a pair may hold a keyword instead; this succeeds with the enum
    // and a zero value, so callers must look at the enum before using the value.
    if (t->fType != TOVA_STYLE_TUPLE_SCALARPAIR) {
        *out_value = 0;
        if (out_unit) *out_unit = 0;
        return tova_true;
    }
    *out_value = TStyleTuple_Word(t, which ? 2 : 1);
    // Which is 0 for x and 1 for y. Each component has its own unit, and unlike
    // TStyleReader_GetPair a float component is returned as its raw word.
    if (out_unit) *out_unit = TStyleTuple_PairFlag(t, which) & TOVA_STYLE_UNITMASK;
    return tova_true;
}

// ---- Edit ---------------------------------------------------------------------------------------------

void TStyleEdit_Open(TStyleEdit* edit, TElementStyleRef* ref, TElementStyleStore* store)
{
    // Works on a private heap copy, since the stored style may be shared by other references. The
    // lock is held only while copying, and the caller's reference does not change until
    // TStyleEdit_Commit.
    memset(edit, 0, sizeof(*edit));
    edit->fRead.fStore = store;
    edit->fRead.fRef = ref;
    edit->fEditRef = ref;
    const tova_pix pix = *ref;
    if (!pix) return;
    TElementStyle* s = LockStyle(store, pix);
    if (!s) return;
    const int32_t bytes = s->fTupleLength + TOVA_STYLE_HEADER_SIZE;
    edit->fRead.fFont = s->fFont;
    TElementStyle* copy = static_cast<TElementStyle*>(tova_std_memory_alloc(bytes));
    if (copy) {
        memcpy(copy, s, size_t(bytes));
        FillReader(&edit->fRead, copy);
    } else {
        // Remembered so that Commit can tell a failed copy from a reference that had no style to
        // begin with.
        edit->fCopyFailed = 1;
    }
    UnlockStyle(store, pix);
}

tova_bool TStyleEdit_Commit(TStyleEdit* edit)
{
    TElementStyle* copy = edit->fRead.fStyle;
    // The reader fields are cleared first because the copy they point to is freed below.
    edit->fRead.fStyle = nullptr;
    edit->fRead.fTuples = nullptr;
    // Without a copy the edit cannot know the style's values; interning an
    // empty list would silently drop them, so the reference keeps its style.
    if (edit->fCopyFailed) return tova_false;
    // No style at the start and no font set since means there is nothing to store. With a font but
    // no copy, interning receives null and stores an empty list carrying that font.
    if (!copy && !edit->fRead.fFont) return tova_true;
    const tova_bool ok = TElementStyle_Intern(edit->fRead.fStore, edit->fEditRef, copy, edit->fRead.fFont);
    // Interning copies the record into the bag, so the heap copy is freed whether it succeeded or
    // not.
    if (copy) tova_std_memory_free(copy);
    return ok;
}

// ---- Equality -------------------------------------------------------------------------------------------

tova_bool ElementStyle_CheckStyleEquality(const TElementStyleStore* store, const TStyleTuple* a, const TStyleTuple* b)
{
    (void)store;
    if (a->fName != b->fName) {
        TOVA_ASSERT_MSG(false, "equality test of tuples of different names");
        return tova_false;
    }
    if (a->fType != b->fType || a->fEnum != b->fEnum) return tova_false;
    const int32_t size = TStyleTuple_Size(a);
    // The size includes the 4-byte head, so only the bytes after it are payload. Sizes agree
    // because the types were just found equal.
    if (memcmp(a->fPayload, b->fPayload, size_t(size - 4)) != 0) return tova_false;
    if (a->fFlag == b->fFlag) return tova_true;
    const int32_t ka = a->fFlag & TOVA_STYLE_COLORMASK, kb = b->fFlag & TOVA_STYLE_COLORMASK;
    if (a->fType == TOVA_STYLE_TUPLE_COLOR) {
        // HTML and system colours hold an index, so equal words of different kinds are different
        // colours. The remaining kinds hold the value itself, and equal words then mean equal
        // colours.
        if (ka != kb && (ka == TOVA_STYLE_COLOR_HTML || ka == TOVA_STYLE_COLOR_SYSTEM || kb == TOVA_STYLE_COLOR_HTML ||
                         kb == TOVA_STYLE_COLOR_SYSTEM))
            return tova_false;
    } else if (ka != kb) {
        // Zero is the same amount whatever its kind bits say, so integer or float tuples with word
        // 0 pass; a word of 5 with different kind bits does not.
        const bool zero_number = (a->fType == TOVA_STYLE_TUPLE_INTEGER || a->fType == TOVA_STYLE_TUPLE_FLOAT) &&
                                 TStyleTuple_Word(a, 0) == 0;
        if (!zero_number) return tova_false;
    }
    // Of the origins only weak default matters: a weak value equals another weak one but not an
    // otherwise identical value from any other origin.
    const bool weak_a = (a->fFlag & TOVA_STYLE_ORIGINMASK) == TOVA_STYLE_ORIGIN_WEAK_DEFAULT;
    const bool weak_b = (b->fFlag & TOVA_STYLE_ORIGINMASK) == TOVA_STYLE_ORIGIN_WEAK_DEFAULT;
    return weak_a == weak_b;
}

// A style that lacks the name is compared by its initial value, which is written to the caller's
// scratch tuple. If there is no initial value either, the result is false.
tova_bool TElementStyle_HasEqualValue(const TElementStyleRef* ref, TElementStyleStore* store, const TStyleTuple* tuple,
                                      TStyleTuple* scratch)
{
    TStyleReader r;
    TStyleReader_Lock(&r, ref, store);
    const TStyleTuple* held = TStyleReader_FindTuple(&r, tuple->fName);
    tova_bool equal;
    if (held)
        equal = ElementStyle_CheckStyleEquality(store, held, tuple);
    else
        equal = TElementStyle_InitialValue(store, tuple->fName, scratch) &&
                ElementStyle_CheckStyleEquality(store, scratch, tuple);
    // The held tuple points into the locked style, so the lock lasts until the comparison is done.
    TStyleReader_Unlock(&r);
    return equal;
}

// ---- Writer ---------------------------------------------------------------------------------------------

tova_bool TStyleWriter_Begin(TStyleWriter* writer, TElementStyleStore* store, TElementStyleRef* out_ref,
                             const TElementStyleRef* parent_ref, uint8_t origin)
{
    writer->fStore = store;
    writer->fOutRef = out_ref;
    writer->fUser = 0;
    // The parent stays locked until End or Abort, so its tuples can be copied at any time in
    // between. When Begin fails it has already been unlocked, and neither End nor Abort may
    // follow.
    TStyleReader_Lock(&writer->fParent, parent_ref, store);
    writer->fBuffer = static_cast<uint8_t*>(tova_std_memory_alloc(TOVA_STYLE_BUFFER_SIZE));
    if (!writer->fBuffer) {
        TStyleReader_Unlock(&writer->fParent);
        return tova_false;
    }
    // Only the header is zeroed, which gives an empty list with no mask bits; list bytes are
    // written as tuples are reserved.
    memset(writer->fBuffer, 0, TOVA_STYLE_HEADER_SIZE);
    writer->fOrigin = origin;
    if (*out_ref) {
        TStyleReader current;
        TStyleReader_Lock(&current, out_ref, store);
        if (current.fStyle) {
            TElementStyle* style = WriterStyle(writer);
            style->fFont = current.fStyle->fFont;
            style->fMask = current.fStyle->fMask;
            // The stored terminator is dropped so that new tuples can be appended directly. A
            // stored length of 12 leaves 8 bytes of tuples here.
            const int32_t length = current.fStyle->fTupleLength - 4;
            if (length > 0 && length + 4 + TOVA_STYLE_HEADER_SIZE <= TOVA_STYLE_BUFFER_SIZE) {
                memcpy(WriterList(writer), current.fTuples, size_t(length));
                style->fTupleLength = length;
            }
        }
        TStyleReader_Unlock(&current);
    }
    return tova_true;
}

// The pointer leads into the work buffer. Appending keeps it valid, but removing this tuple or an
// earlier one shifts the bytes beneath it.
TStyleTuple* TStyleWriter_FindTuple(TStyleWriter* writer, int32_t name)
{
    if (name < 0 || name >= TOVA_STYLE_NAME_COUNT) return nullptr;
    TElementStyle* style = WriterStyle(writer);
    return FindInList(WriterList(writer), style->fTupleLength, style->fMask, name);
}

// The reader borrows the work buffer and has no fPix, so closing it releases nothing. Its mask is
// a snapshot: a tuple added afterwards may not be found through it, and the reader must not
// outlive End or Abort.
void TStyleWriter_Peek(TStyleWriter* writer, TStyleReader* out_reader)
{
    memset(out_reader, 0, sizeof(*out_reader));
    out_reader->fStore = writer->fStore;
    out_reader->fRef = writer->fOutRef;
    FillReader(out_reader, WriterStyle(writer));
}

void TStyleWriter_SetFont(TStyleWriter* writer, uint32_t font) { WriterStyle(writer)->fFont = font; }

const uint8_t* TStyleWriter_List(const TStyleWriter* writer) { return writer->fBuffer + TOVA_STYLE_HEADER_SIZE; }

// The terminator is not counted, since it is added only by TStyleWriter_End.
int32_t TStyleWriter_ListLength(const TStyleWriter* writer)
{
    return reinterpret_cast<const TElementStyle*>(writer->fBuffer)->fTupleLength;
}

tova_bool TStyleWriter_HasRoomFor(const TStyleWriter* writer, int32_t type)
{
    const int32_t size = SizeOfType(type);
    // The same limit as in Reserve, so true means one new tuple of this type can be appended.
    // Overwriting a tuple of the same size needs no room.
    return size > 0 && TStyleWriter_ListLength(writer) + 4 + TOVA_STYLE_HEADER_SIZE + size <= TOVA_STYLE_BUFFER_SIZE;
}

// Finds or appends the tuple and fills its head, leaving the payload to the caller. A new tuple
// has a zero payload, but an overwritten one keeps its old bytes until they are set. Null means
// nothing was written: bad arguments, a final tuple, another size or a full buffer.
TStyleTuple* TStyleWriter_SetTuple(TStyleWriter* writer, int32_t name, int32_t type, int32_t flag, int32_t style_enum)
{
    const int32_t size = SizeOfType(type);
    if (name < 0 || name >= TOVA_STYLE_NAME_COUNT || type == TOVA_STYLE_TUPLE_EOL || size == 0) {
        TOVA_ASSERT_MSG(false, "style tuple with a bad name or type");
        return nullptr;
    }
    TStyleTuple* t = TStyleWriter_FindTuple(writer, name);
    if (t) {
        // Writing another size in place would shift every later tuple's bytes.
        if (SizeOfType(t->fType) != size) {
            TOVA_ASSERT_MSG(false, "style tuple overwritten with another size");
            return nullptr;
        }
        if (t->fFlag & TOVA_STYLE_FLAG_FINAL) return nullptr;
    } else {
        t = Reserve(writer, name, size);
        if (!t) return nullptr;
    }
    t->fName = uint8_t(name);
    t->fType = uint8_t(type);
    // The caller supplies only the low five flag bits; the origin comes from the writer.
    t->fFlag = uint8_t((flag & 0x1F) | (writer->fOrigin & TOVA_STYLE_ORIGINMASK));
    t->fEnum = uint8_t(style_enum);
    return t;
}

namespace {

TStyleTuple* SetWordTuple(TStyleWriter* w, int32_t name, int32_t type, int32_t flag, int32_t style_enum, int32_t word)
{
    TStyleTuple* t = TStyleWriter_SetTuple(w, name, type, flag, style_enum);
    if (t) TStyleTuple_SetWord(t, 0, word);
    return t;
}

}  // namespace

TStyleTuple* TStyleWriter_SetEnum(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum)
{
    return TStyleWriter_SetTuple(writer, name, TOVA_STYLE_TUPLE_ENUM, flag, style_enum);
}

TStyleTuple* TStyleWriter_SetInteger(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum, int32_t value)
{
    return SetWordTuple(writer, name, TOVA_STYLE_TUPLE_INTEGER, flag, style_enum, value);
}

TStyleTuple* TStyleWriter_SetFloat(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum, int32_t value)
{
    return SetWordTuple(writer, name, TOVA_STYLE_TUPLE_FLOAT, flag, style_enum, value);
}

TStyleTuple* TStyleWriter_SetBitFlagWord(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum,
                                         uint32_t word)
{
    return SetWordTuple(writer, name, TOVA_STYLE_TUPLE_BITFLAG, flag, style_enum, int32_t(word));
}

// Changes just the given bits of the word already held: with 5 stored, switching 2 on gives 7 and
// switching 4 off gives 1. Without a tuple the word starts at 0, so switching bits off still
// stores a tuple of 0.
TStyleTuple* TStyleWriter_SetBitFlags(TStyleWriter* writer, int32_t name, int32_t flag, uint32_t bits, tova_bool on)
{
    const TStyleTuple* old = TStyleWriter_FindTuple(writer, name);
    uint32_t word = on ? bits : 0;
    if (old) {
        if (old->fType != TOVA_STYLE_TUPLE_BITFLAG) {
            TOVA_ASSERT_MSG(false, "bit-flag name holds another tuple type");
            return nullptr;
        }
        // The old word is read before the write below, which goes to the same tuple.
        const uint32_t prev = uint32_t(TStyleTuple_Word(old, 0));
        word = on ? (prev | bits) : (prev & ~bits);
    }
    return SetWordTuple(writer, name, TOVA_STYLE_TUPLE_BITFLAG, flag, TOVA_STYLE_ENUM_ANON, int32_t(word));
}

TStyleTuple* TStyleWriter_SetPix(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum, tova_pix pix)
{
    return SetWordTuple(writer, name, TOVA_STYLE_TUPLE_PIX, flag, style_enum, int32_t(pix));
}

TStyleTuple* TStyleWriter_SetColor(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum, uint32_t color)
{
    const int32_t kind = flag & TOVA_STYLE_COLORMASK;
    if (style_enum != TOVA_STYLE_ENUM_ANON) {
        TOVA_ASSERT_MSG(kind == TOVA_STYLE_COLOR_NONE, "keyword colour with a colour kind");
    } else if (kind == TOVA_STYLE_COLOR_NONE) {
        // An anonymous colour has a value and needs a kind; without one from the caller it is
        // marked as a hex value, which ElementStyle_ResolveColor returns unchanged.
        flag = (flag & ~TOVA_STYLE_COLORMASK) | TOVA_STYLE_COLOR_HEX6;
    } else {
        TOVA_ASSERT_MSG(kind <= TOVA_STYLE_COLOR_RGB, "anonymous colour of an unknown kind");
    }
    return SetWordTuple(writer, name, TOVA_STYLE_TUPLE_COLOR, flag, style_enum, int32_t(color));
}

TStyleTuple* TStyleWriter_SetString(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum,
                                    TFixedString string)
{
    return SetWordTuple(writer, name, TOVA_STYLE_TUPLE_STRING, flag, style_enum, int32_t(string.fId));
}

TStyleTuple* TStyleWriter_SetURL(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum, tova_handle url)
{
    return SetWordTuple(writer, name, TOVA_STYLE_TUPLE_URL, flag, style_enum, int32_t(url.fId));
}

TStyleTuple* TStyleWriter_SetPair(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum, int32_t x,
                                  int32_t y, int32_t x_flag, int32_t y_flag)
{
    TStyleTuple* t = TStyleWriter_SetTuple(writer, name, TOVA_STYLE_TUPLE_SCALARPAIR, flag, style_enum);
    if (t) TStyleTuple_SetPair(t, x, y, uint16_t(x_flag), uint16_t(y_flag));
    return t;
}

// Goes through TStyleWriter_SetTuple, so final tuples and size mismatches are refused here too.
TStyleTuple* TStyleWriter_CopyTuple(TStyleWriter* writer, const TStyleTuple* tuple, uint8_t origin)
{
    // The source may lie in this writer's own buffer; copy it out first.
    TStyleTuple source;
    memcpy(&source, tuple, size_t(TStyleTuple_Size(tuple)));
    TStyleTuple* t = TStyleWriter_SetTuple(writer, source.fName, source.fType, source.fFlag, source.fEnum);
    if (!t) return nullptr;
    memcpy(t->fPayload, source.fPayload, size_t(TStyleTuple_Size(&source) - 4));
    // SetTuple stamped the writer's origin, so the one asked for replaces it afterwards.
    t->fFlag = uint8_t((t->fFlag & ~TOVA_STYLE_ORIGINMASK) | (origin & TOVA_STYLE_ORIGINMASK));
    return t;
}

// Copies the tuple whole, parent origin included, which is why it does not use
// TStyleWriter_SetTuple. Any non-final tuple of the same size is overwritten, so inheritance has
// to run before the element's own values are set.
void TStyleWriter_CopyInherited(TStyleWriter* w, const TStyleTuple* parent)
{
    const int32_t size = SizeOfType(parent->fType);
    if (parent->fName >= TOVA_STYLE_NAME_COUNT || parent->fType == TOVA_STYLE_TUPLE_EOL || size == 0) {
        TOVA_ASSERT_MSG(false, "inherited tuple with a bad name or type");
        return;
    }
    TStyleTuple* t = TStyleWriter_FindTuple(w, parent->fName);
    if (!t) {
        t = Reserve(w, parent->fName, size);
        if (!t) return;
    } else if (t->fFlag & TOVA_STYLE_FLAG_FINAL) {
        return;
    } else if (SizeOfType(t->fType) != size) {
        TOVA_ASSERT_MSG(false, "inherited tuple of another size");
        return;
    }
    memcpy(t, parent, size_t(size));
    // The parent's final mark must not carry over, or the element could not set its own value for
    // the name.
    t->fFlag = uint8_t((t->fFlag | TOVA_STYLE_FLAG_INHERITED) & ~TOVA_STYLE_FLAG_FINAL);
}

// Takes only names that the name table marks as inherited, and does nothing without a parent
// style.
void TStyleWriter_InheritAll(TStyleWriter* writer)
{
    const TStyleReader* parent = &writer->fParent;
    if (!parent->fStyle) return;
    const uint8_t* list = parent->fTuples;
    const int32_t length = parent->fStyle->fTupleLength;
    for (int32_t at = 0; at + 4 <= length;) {
        const TStyleTuple* t = reinterpret_cast<const TStyleTuple*>(list + at);
        const int32_t size = SizeOfType(t->fType);
        if (t->fType == TOVA_STYLE_TUPLE_EOL || size == 0 || at + size > length) break;
        if (t->fName < TOVA_STYLE_NAME_COUNT && (cTova_Style_NameInfo[t->fName].fFlags & TOVA_STYLE_INFO_INHERITED))
            TStyleWriter_CopyInherited(writer, t);
        at += size;
    }
}

// Ignores the table's inherited mark, so an explicit inherit works for any name the parent holds.
void TStyleWriter_InheritOne(TStyleWriter* writer, int32_t name)
{
    const TStyleTuple* t = TStyleReader_FindTuple(&writer->fParent, name);
    if (t) TStyleWriter_CopyInherited(writer, t);
}

// Applies a specified style over what the writer holds. Each tuple takes one of three ways: an
// inherit keyword fetches the parent's value, a weak default fills in only where nothing stronger
// is held, and other values are written with their own origin.
void TStyleWriter_MergeStyle(TStyleWriter* writer, const TElementStyleRef* specified)
{
    TStyleReader given;
    TStyleReader_Lock(&given, specified, writer->fStore);
    if (given.fStyle) {
        const int32_t length = given.fStyle->fTupleLength;
        for (int32_t at = 0; at + 4 <= length;) {
            const TStyleTuple* t = reinterpret_cast<const TStyleTuple*>(given.fTuples + at);
            const int32_t size = SizeOfType(t->fType);
            if (t->fType == TOVA_STYLE_TUPLE_EOL || size == 0 || at + size > length) break;
            const uint8_t origin = t->fFlag & TOVA_STYLE_ORIGINMASK;
            if (t->fEnum == TOVA_STYLE_ENUM_INHERIT) {
                TStyleWriter_InheritOne(writer, t->fName);
            } else if (origin == TOVA_STYLE_ORIGIN_WEAK_DEFAULT) {
                const TStyleTuple* held = TStyleWriter_FindTuple(writer, t->fName);
                // A weak default is stored with the code origin, so a later weak default may
                // replace it, while a held value of any other origin stays.
                if (!held || (held->fFlag & TOVA_STYLE_ORIGINMASK) == TOVA_STYLE_ORIGIN_CODE)
                    TStyleWriter_CopyTuple(writer, t, TOVA_STYLE_ORIGIN_CODE);
            } else {
                // The element's own value replaces an inherited one even in
                // another form (a keyword over a parent's family name).
                const TStyleTuple* held = TStyleWriter_FindTuple(writer, t->fName);
                // SetTuple refuses to change a tuple's size, so the inherited one is removed and
                // the new value appended. With equal sizes it is simply overwritten in place.
                if (held && (held->fFlag & TOVA_STYLE_FLAG_INHERITED) && SizeOfType(held->fType) != size)
                    TStyleWriter_RemoveTuple(writer, t->fName);
                TStyleWriter_CopyTuple(writer, t, origin);
            }
            at += size;
        }
    }
    TStyleReader_Unlock(&given);
}

// Makes the writer agree with the reader for one name: absent there means removed here. An inherit
// keyword leaves the writer's value alone, since the keyword itself is not a value to copy.
void TStyleWriter_TakeFrom(TStyleWriter* writer, int32_t name, const TStyleReader* reader)
{
    const TStyleTuple* t = TStyleReader_FindTuple(reader, name);
    if (!t)
        TStyleWriter_RemoveTuple(writer, name);
    else if (t->fEnum != TOVA_STYLE_ENUM_INHERIT)
        TStyleWriter_CopyTuple(writer, t, writer->fOrigin);
}

// Removes the tuple even when it is marked final. The mask bit stays set, because another name in
// the list may share it; lookups remain correct and merely walk the list.
void TStyleWriter_RemoveTuple(TStyleWriter* writer, int32_t name)
{
    TStyleTuple* t = TStyleWriter_FindTuple(writer, name);
    if (!t) return;
    TElementStyle* style = WriterStyle(writer);
    const int32_t size = TStyleTuple_Size(t);
    uint8_t* at = reinterpret_cast<uint8_t*>(t);
    uint8_t* end = WriterList(writer) + style->fTupleLength;
    // Closes the gap with memmove because the ranges can overlap. Removing 8 bytes at offset 4 of
    // a 24-byte list moves the last 12 bytes from offset 12 to 4 and leaves a length of 16.
    memmove(at, at + size, size_t(end - (at + size)));
    style->fTupleLength -= size;
}

tova_bool TStyleWriter_End(TStyleWriter* writer)
{
    TElementStyle* style = WriterStyle(writer);
    // Room for these bytes was kept by every append. They must be in place and counted before
    // interning, which hashes and compares the full length.
    memcpy(WriterList(writer) + style->fTupleLength, kTerminator, 4);
    style->fTupleLength += 4;
    TStyleReader_Unlock(&writer->fParent);
    tova_bool ok = tova_true;
    // A length of 4 is the terminator alone. With no font either, the style says nothing, so the
    // reference becomes 0 instead of naming a stored empty record.
    if (style->fFont == 0 && style->fTupleLength == 4)
        TElementStyleRef_Release(writer->fOutRef, writer->fStore);
    else
        ok = TElementStyle_Intern(writer->fStore, writer->fOutRef, style, style->fFont);
    // The buffer is freed on failure as well, and the output reference then still names its
    // earlier style.
    tova_std_memory_free(writer->fBuffer);
    writer->fBuffer = nullptr;
    return ok;
}

// Drops the work without touching the output reference, which keeps the style it had at Begin.
void TStyleWriter_Abort(TStyleWriter* writer)
{
    TStyleReader_Unlock(&writer->fParent);
    tova_std_memory_free(writer->fBuffer);
    writer->fBuffer = nullptr;
}
