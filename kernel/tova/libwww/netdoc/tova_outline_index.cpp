// Document tree: the index of id, name and class values.
//
// Group items (values equal ignoring case) are children of the index head and
// live in the no-case table; value items (exact values) are children of their
// group and live in the exact table; use items are children of their value in
// document order. Every item is a bag item, reached only while locked.
#include <cstddef>
#include <cstring>

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libwww/netdoc/tova_cdata.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// The formatter context whose rules index values are read with (attribute values).
constexpr int32_t kIndexValueContext = 3;

struct IndexList {
    THashEntry fLink;
    TFixedString fKey;
    int32_t fUses;
    uint32_t fHash;  // the key's full hash, as its string keeps it
};

struct IndexUse {
    tova_pix fElement;
    tova_pix fAttrList;
    int16_t fEntry;
    int16_t fKind;
    int32_t fExtra;
};

// A lookup key: a nil string and the text behind it.
struct IndexKey {
    TFixedString fString;
    int32_t fLength;
    const char* fText;
};

void InitTable(TOutlineHashTable* table, bool exact)
{
    memset(table->fBuckets, 0, sizeof(table->fBuckets));
    memset(table->fHashBits, 0, sizeof(table->fHashBits));
    table->fGrown = nullptr;
    table->fGrownCount = 0;
    table->fLists = 0;
    table->fExact = exact ? tova_true : tova_false;
}

void TidyTable(TOutlineHashTable* table)
{
    if (table->fGrown)
        tova_std_memory_free(table->fGrown);
    table->fGrown = nullptr;
    table->fGrownCount = 0;
}

// The grown buckets start at this many and stop doubling at the last.
constexpr int32_t kFirstGrownBuckets = 256;
constexpr int32_t kMostGrownBuckets = 1 << 24;
static_assert(kFirstGrownBuckets > TOVA_OUTLINE_HASH_BUCKETS);

THashEntry* Buckets(TOutlineHashTable* table) { return table->fGrown ? table->fGrown : table->fBuckets; }

int32_t BucketOfHash(const TOutlineHashTable* table, uint32_t hash)
{
    if (!table->fGrown)
        return int32_t(hash % uint32_t(TOVA_OUTLINE_HASH_BUCKETS));
    // The text hash is kept below a prime modulus, so its top bits hardly
    // vary: the top bits of a multiplicative mix choose among a power of two.
    const int bits = __builtin_ctz(uint32_t(table->fGrownCount));
    return int32_t((hash * 0x9E3779B1u) >> (32 - bits));
}

uint64_t HashBit(uint32_t hash) { return uint64_t(1) << ((hash * 0x9E3779B1u) >> 26); }

// Whether the bucket may hold a key of the hash. Grown buckets hold about one
// list each and keep no bits.
bool MayHold(const TOutlineHashTable* table, int32_t bucket, uint32_t hash)
{
    return table->fGrown || (table->fHashBits[bucket] & HashBit(hash)) != 0;
}

IndexList ReadList(TPageOutline* self, tova_pix pix)
{
    IndexList copy;
    TVarBag_CopyOut(&self->fTree.fBag, pix, 0, sizeof(copy), &copy);
    return copy;
}

IndexUse ReadUse(TPageOutline* self, tova_pix pix)
{
    IndexUse copy;
    TVarBag_CopyOut(&self->fTree.fBag, pix, 0, sizeof(copy), &copy);
    return copy;
}

void AddUses(TPageOutline* self, tova_pix pix, int32_t amount)
{
    auto* list = static_cast<IndexList*>(TTree_LockItem(&self->fTree, pix));
    list->fUses += amount;
    TTree_UnlockItem(&self->fTree, pix);
}

void ReleaseKeysUnder(TPageOutline* self, tova_pix head)
{
    for (tova_pix group = TTree_FirstChild(&self->fTree, head); group != tova_pix_nil;
         group = TTree_Next(&self->fTree, group)) {
        for (tova_pix value = TTree_FirstChild(&self->fTree, group); value != tova_pix_nil;
             value = TTree_Next(&self->fTree, value))
            TFixedString_AddRefCount(ReadList(self, value).fKey, -1);
        TFixedString_AddRefCount(ReadList(self, group).fKey, -1);
    }
}

struct IndexSet {
    tova_pix fHead;
    TOutlineHashTable* fExact;
    TOutlineHashTable* fNoCase;
};

IndexSet SetOf(TPageOutline* self, uint32_t kind)
{
    if (kind == TOVA_OUTLINE_ATTRKIND_CLASS)
        return {self->fClassList, &self->fClassTable, &self->fClassTableNoCase};
    return {self->fIdList, &self->fIdTable, &self->fIdTableNoCase};
}

// `hash` is the key's stored hash, known to the caller from the text it was made of.
tova_pix MakeList(TPageOutline* self, TFixedString key, uint32_t hash)
{
    tova_memory_push_from(TOVA_MEMFROM_TDOCTREE);
    const tova_pix pix = TTree_NewZeroItem(&self->fTree, sizeof(IndexList));
    tova_memory_pop_from();
    if (pix != tova_pix_nil) {
        const IndexList list = {0, key, 0, hash};
        TVarBag_CopyIn(&self->fTree.fBag, pix, 0, sizeof(list), &list);
    }
    return pix;
}

void LinkInBucket(TPageOutline* self, TOutlineHashTable* table, tova_pix pix, int32_t bucket, uint32_t hash)
{
    THashEntry* buckets = Buckets(table);
    const THashEntry next = buckets[bucket];
    TVarBag_CopyIn(&self->fTree.fBag, pix, int32_t(offsetof(IndexList, fLink)), sizeof(next), &next);
    buckets[bucket] = pix;
    if (!table->fGrown)
        table->fHashBits[bucket] |= HashBit(hash);
}

// Twice the buckets (the first grown ones in place of the table's own) once
// there are more lists than buckets; the lists move over by their hashes.
void Grow(TPageOutline* self, TOutlineHashTable* table)
{
    const int32_t count = table->fGrown ? table->fGrownCount : TOVA_OUTLINE_HASH_BUCKETS;
    if (table->fLists <= count || count >= kMostGrownBuckets)
        return;
    const int32_t grown_count = table->fGrown ? count * 2 : kFirstGrownBuckets;
    THashEntry* grown = nullptr;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
        grown = static_cast<THashEntry*>(tova_std_memory_alloc(int32_t(sizeof(THashEntry)) * grown_count));
    }
    if (!grown)
        return;
    memset(grown, 0, sizeof(THashEntry) * size_t(grown_count));
    THashEntry* old = Buckets(table);
    THashEntry* owned = table->fGrown;
    table->fGrown = grown;
    table->fGrownCount = grown_count;
    for (int32_t i = 0; i < count; ++i) {
        for (tova_pix pix = tova_pix(old[i]); pix != tova_pix_nil;) {
            const IndexList list = ReadList(self, pix);
            LinkInBucket(self, table, pix, BucketOfHash(table, list.fHash), list.fHash);
            pix = tova_pix(list.fLink);
        }
    }
    if (owned)
        tova_std_memory_free(owned);
}

// The list is new: its key's text was just looked for in `bucket` and not found.
void InsertList(TPageOutline* self, TOutlineHashTable* table, tova_pix pix, int32_t bucket, uint32_t hash)
{
    LinkInBucket(self, table, pix, bucket, hash);
    ++table->fLists;
    Grow(self, table);
}

// The list of `table` keyed by the text, nil when none; the same walk and
// answer as the table's own find with a text key. Each list passed is read
// once, head only (link and hash), without an item lock of its own: most of
// a chain has other hashes, and its strings are read only where hashes agree.
tova_pix FindTextList(TPageOutline* self, TOutlineHashTable* table, const IndexKey& key, uint32_t hash, bool exact,
                      int32_t* out_bucket)
{
    const int32_t bucket = BucketOfHash(table, hash);
    *out_bucket = bucket;
    if (!MayHold(table, bucket, hash))
        return tova_pix_nil;
    for (tova_pix pix = tova_pix(Buckets(table)[bucket]); pix != tova_pix_nil;) {
        const IndexList list = ReadList(self, pix);
        if (list.fHash == hash &&
            (exact ? TFixedString_IsEqualSS(list.fKey, key.fText, key.fLength)
                   : TFixedString_IsEqualNoCaseSS(list.fKey, key.fText, key.fLength)))
            return pix;
        pix = tova_pix(list.fLink);
    }
    return tova_pix_nil;
}

tova_pix IdClassValue(TPageOutline* self, const IndexSet& set, const char* text, int32_t length)
{
    const IndexKey key = {tova_handle_nil, length, text};
    const uint32_t exact_hash = uint32_t(tova_ss_hash(text, length));
    int32_t exact_bucket = 0;
    const tova_pix found = FindTextList(self, set.fExact, key, exact_hash, true, &exact_bucket);
    if (found != tova_pix_nil)
        return found;
    const TFixedString exact = FixedString_NewSS(text, length);
    if (!exact)
        return tova_pix_nil;
    const tova_pix value = MakeList(self, exact, exact_hash);
    if (value == tova_pix_nil) {
        TFixedString_AddRefCount(exact, -1);
        return tova_pix_nil;
    }
    const uint32_t folded_hash = uint32_t(tova_ss_ihash(text, length));
    int32_t group_bucket = 0;
    tova_pix group = FindTextList(self, set.fNoCase, key, folded_hash, false, &group_bucket);
    if (group == tova_pix_nil) {
        const TFixedString folded = FixedString_NewSSCase(text, length, tova_true);
        group = folded ? MakeList(self, folded, folded_hash) : tova_pix_nil;
        if (group == tova_pix_nil) {
            if (folded)
                TFixedString_AddRefCount(folded, -1);
            TTree_Remove(&self->fTree, value);
            TFixedString_AddRefCount(exact, -1);
            return tova_pix_nil;
        }
        InsertList(self, set.fNoCase, group, group_bucket, folded_hash);
        TTree_ChainChildBefore(&self->fTree, set.fHead, tova_pix_nil, group);
    }
    InsertList(self, set.fExact, value, exact_bucket, exact_hash);
    TTree_ChainChildBefore(&self->fTree, group, tova_pix_nil, value);
    return value;
}

// Position of a list in its element's chain.
int32_t ChainIndex(TPageOutline* self, tova_pix element, tova_pix list)
{
    int32_t n = 0;
    for (tova_pix at = TPageOutline_AttrListPix(self, element); at != tova_pix_nil;
         at = TTree_FirstChild(&self->fTree, at), ++n)
        if (at == list)
            return n;
    return n;
}

bool Precedes(TPageOutline* self, const IndexUse& a, const IndexUse& b)
{
    if (a.fElement == b.fElement) {
        if (a.fAttrList != b.fAttrList)
            return ChainIndex(self, a.fElement, a.fAttrList) < ChainIndex(self, b.fElement, b.fAttrList);
        return a.fEntry < b.fEntry;
    }
    const int32_t cmp = TTree_CompareOrder(&self->fTree, a.fElement, TOVA_DOWN, b.fElement, TOVA_DOWN);
    if (cmp == TOVA_TREE_ORDER_NONE || cmp == TOVA_TREE_ORDER_SAME) {
        tovaDebugAssertFailPeer("cmp != TOVA_NODE_CMP_DIFFERENT_TREE && cmp != TOVA_NODE_CMP_EQUAL", __FILE__,
                                __LINE__, nullptr, nullptr);
        return true;
    }
    return cmp == TOVA_TREE_ORDER_FIRST;
}

bool SameUse(const IndexUse& a, const IndexUse& b)
{
    return a.fElement == b.fElement && a.fAttrList == b.fAttrList && a.fEntry == b.fEntry;
}

bool AddUse(TPageOutline* self, tova_pix value, const IndexUse& use)
{
    tova_pix after = tova_pix_nil;
    for (tova_pix at = TTree_LastChild(&self->fTree, value); at != tova_pix_nil; at = TTree_Prev(&self->fTree, at)) {
        const IndexUse old = ReadUse(self, at);
        if (SameUse(old, use))
            return true;
        // Uses are in document order: from the first one before the new use on,
        // every earlier one is before it too and none can be the same.
        if (Precedes(self, old, use)) {
            after = at;
            break;
        }
    }
    tova_memory_push_from(TOVA_MEMFROM_TDOCTREE);
    const tova_pix pix = TTree_NewItem(&self->fTree, sizeof(IndexUse));
    tova_memory_pop_from();
    if (pix == tova_pix_nil)
        return false;
    TVarBag_CopyIn(&self->fTree.fBag, pix, 0, sizeof(use), &use);
    TTree_ChainChildAfter(&self->fTree, value, after, pix);
    AddUses(self, value, 1);
    AddUses(self, TTree_Parent(&self->fTree, value), 1);
    return true;
}

void RemoveList(TPageOutline* self, TOutlineHashTable* table, tova_pix pix)
{
    const IndexList list = ReadList(self, pix);
    const TFixedString key = list.fKey;
    const int32_t bucket = BucketOfHash(table, list.fHash);
    THashEntry* buckets = Buckets(table);
    tova_pix before = tova_pix_nil;
    for (tova_pix at = tova_pix(buckets[bucket]); at != tova_pix_nil && at != pix;
         at = tova_pix(ReadList(self, at).fLink))
        before = at;
    if (before != tova_pix_nil)
        TVarBag_CopyIn(&self->fTree.fBag, before, int32_t(offsetof(IndexList, fLink)), sizeof(list.fLink), &list.fLink);
    else if (tova_pix(buckets[bucket]) == pix)
        buckets[bucket] = list.fLink;
    --table->fLists;
    if (!table->fGrown && buckets[bucket] == 0)
        table->fHashBits[bucket] = 0;
    TFixedString_AddRefCount(key, -1);
    TTree_Remove(&self->fTree, pix);
}

void RemoveUse(TPageOutline* self, const IndexSet& set, const char* text, int32_t length, const IndexUse& use)
{
    const IndexKey key = {tova_handle_nil, length, text};
    int32_t bucket = 0;
    const tova_pix value = FindTextList(self, set.fExact, key, uint32_t(tova_ss_hash(text, length)), true, &bucket);
    if (value == tova_pix_nil)
        return;
    // Pages take elements out from the end as often as from the start (a list
    // emptied from its last item, a rewind): the use is looked for from both
    // ends at once, by equality alone, so that an order that no longer holds
    // cannot leave a use of a removed element behind.
    tova_pix at = tova_pix_nil;
    for (tova_pix front = TTree_FirstChild(&self->fTree, value), back = TTree_LastChild(&self->fTree, value);
         back != tova_pix_nil; front = TTree_Next(&self->fTree, front), back = TTree_Prev(&self->fTree, back)) {
        if (SameUse(ReadUse(self, back), use)) {
            at = back;
            break;
        }
        if (back == front || TTree_Prev(&self->fTree, back) == front) {
            if (back != front && SameUse(ReadUse(self, front), use))
                at = front;
            break;
        }
        if (SameUse(ReadUse(self, front), use)) {
            at = front;
            break;
        }
    }
    if (at == tova_pix_nil)
        return;
    const tova_pix group = TTree_Parent(&self->fTree, value);
    TTree_Remove(&self->fTree, at);
    AddUses(self, value, -1);
    AddUses(self, group, -1);
    if (TTree_FirstChild(&self->fTree, value) == tova_pix_nil) {
        RemoveList(self, set.fExact, value);
        if (TTree_FirstChild(&self->fTree, group) == tova_pix_nil)
            RemoveList(self, set.fNoCase, group);
    }
}

// A value item whose first use could not be added goes again, with its group when that is empty.
bool UseOrDrop(TPageOutline* self, const IndexSet& set, tova_pix value, const IndexUse& use)
{
    if (value == tova_pix_nil)
        return false;
    if (AddUse(self, value, use))
        return true;
    if (TTree_FirstChild(&self->fTree, value) == tova_pix_nil) {
        const tova_pix group = TTree_Parent(&self->fTree, value);
        RemoveList(self, set.fExact, value);
        if (TTree_FirstChild(&self->fTree, group) == tova_pix_nil)
            RemoveList(self, set.fNoCase, group);
    }
    return false;
}

inline bool IsClassSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Runs `each` over the class names of a trimmed text; gives whether a separator was seen.
template <typename Each> bool ForEachName(const char* text, int32_t length, bool& ok, Each each)
{
    bool separated = false;
    int32_t i = 0;
    while (i < length && ok) {
        while (i < length && IsClassSpace(text[i])) {
            separated = true;
            ++i;
        }
        const int32_t start = i;
        while (i < length && !IsClassSpace(text[i]))
            ++i;
        if (i > start)
            ok = each(text + start, i - start);
    }
    return separated;
}

// Room for the index value texts of the common short values; longer ones
// take blocks.
struct ValueTexts {
    char fCopy[128];
    char fFormatted[128];
};

char* TextRoom(char* near, int32_t room, int32_t size)
{
    return size <= room ? near : static_cast<char*>(tova_std_memory_alloc(size));
}

void FreeText(const ValueTexts& texts, char* text)
{
    if (text && text != texts.fCopy && text != texts.fFormatted)
        tova_std_memory_free(text);
}

// A copy of an entry's value: the content string may move while the index allocates.
char* CopyValue(TPageOutline* self, const TOutlineAttr& entry, ValueTexts* texts, int32_t* out_length)
{
    const int32_t length = entry.fValueOffset >= 0 ? entry.fValueLength : 0;
    char* copy = TextRoom(texts->fCopy, int32_t(sizeof(texts->fCopy)), length + 1);
    if (!copy)
        return nullptr;
    if (length > 0) {
        const char* base = TPageOutline_LockContent(self);
        memcpy(copy, base + entry.fValueOffset, size_t(length));
        TPageOutline_UnlockContent(self);
    }
    copy[length] = 0;
    *out_length = length;
    return copy;
}

enum class ValueResult { Ok, Skip, NoMemory };

// The text an entry is indexed under: through the formatter from and to the
// document's working set, unless the formatter resolves references strictly (then
// the stored text already is that text). The text is in `texts` or a block
// (FreeText gives either back).
ValueResult IndexValue(TPageOutline* self, TCDataFormatter* formatter, const TOutlineAttr& entry, ValueTexts* texts,
                       char** out_text, int32_t* out_length)
{
    int32_t length = 0;
    char* copy = CopyValue(self, entry, texts, &length);
    if (!copy)
        return ValueResult::NoMemory;
    const uint32_t flags = formatter ? TCDataFormatter_ContextFlags(formatter, kIndexValueContext) : 0;
    if (formatter == nullptr || (flags & TOVA_CDATA_RESOLVE)) {
        *out_text = copy;
        *out_length = length;
        return ValueResult::Ok;
    }
    const int32_t charset = self->fArchCharSet;
    const int32_t need = TCDataFormatter_FormatText(formatter, nullptr, copy, length, charset, charset, flags);
    char* formatted =
        need >= 0 ? TextRoom(texts->fFormatted, int32_t(sizeof(texts->fFormatted)), need + 1) : nullptr;
    if (need >= 0 && formatted == nullptr) {
        FreeText(*texts, copy);
        return ValueResult::NoMemory;
    }
    const int32_t written =
        need >= 0 ? TCDataFormatter_FormatText(formatter, formatted, copy, length, charset, charset, flags) : need;
    FreeText(*texts, copy);
    if (written < 0 || written > need) {
        FreeText(*texts, formatted);
        return ValueResult::Skip;
    }
    formatted[written] = 0;
    *out_text = formatted;
    *out_length = written;
    return ValueResult::Ok;
}

using EntryProc = bool (*)(TPageOutline* self, tova_pix element, tova_pix list, int32_t index, uint32_t kind,
                           int32_t extra, const char* text, int32_t length, uint32_t* io_category);

bool IndexEntry(TPageOutline* self, tova_pix element, tova_pix list, int32_t index, uint32_t kind, int32_t extra,
                const char* text, int32_t length, uint32_t* io_category)
{
    const IndexUse use = {element, list, int16_t(index), int16_t(kind), extra};
    const IndexSet set = SetOf(self, kind);
    if (kind != TOVA_OUTLINE_ATTRKIND_CLASS) {
        return UseOrDrop(self, set, IdClassValue(self, set, text, length), use);
    }
    tova_ss_trim(&text, &length);
    bool separated = false;
    for (int32_t i = 0; i < length && !separated; ++i)
        separated = IsClassSpace(text[i]);
    if (separated)
        *io_category |= TOVA_OUTLINE_ATTRLIST_MULTICLASS;
    else
        *io_category &= ~TOVA_OUTLINE_ATTRLIST_MULTICLASS;
    bool ok = true;
    ForEachName(text, length, ok, [&](const char* name, int32_t n) {
        return UseOrDrop(self, set, IdClassValue(self, set, name, n), use);
    });
    return ok;
}

bool UnindexEntry(TPageOutline* self, tova_pix element, tova_pix list, int32_t index, uint32_t kind, int32_t extra,
                  const char* text, int32_t length, uint32_t* io_category)
{
    const IndexUse use = {element, list, int16_t(index), int16_t(kind), extra};
    const IndexSet set = SetOf(self, kind);
    if (kind != TOVA_OUTLINE_ATTRKIND_CLASS) {
        RemoveUse(self, set, text, length, use);
        return true;
    }
    tova_ss_trim(&text, &length);
    if (*io_category & TOVA_OUTLINE_ATTRLIST_MULTICLASS) {
        bool ok = true;
        ForEachName(text, length, ok, [&](const char* name, int32_t n) {
            RemoveUse(self, set, name, n, use);
            return true;
        });
    } else if (length > 0) {
        RemoveUse(self, set, text, length, use);
    }
    return true;
}

bool WalkElement(TPageOutline* self, TCDataFormatter* formatter, tova_pix element, uint32_t mask, EntryProc proc,
                 bool unindex)
{
    const int32_t id = TPageOutline_ItemTypeID(self, element);
    if (id != TOVA_OUTLINE_TYPEID_ELEMENT && id != TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT) {
        TOVA_ASSERT_MSG(false, "elem->fType->fID == TOVA_OUTLINE_TYPEID_ELEMENT || elem->fType->fID == "
                               "TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT");
        return false;
    }
    TOutlineItem item;
    TVarBag_CopyOut(&self->fTree.fBag, element, 0, sizeof(TOutlineSimpleElement), &item);
    const TMarkupName element_name = item.uSimpleElement.fName;
    for (tova_pix list = item.uSimpleElement.fAttrPix; list != tova_pix_nil;
         list = TTree_FirstChild(&self->fTree, list)) {
        auto* data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
        uint32_t category = data->fCategory;
        const int32_t count = data->fCount;
        TTree_UnlockItem(&self->fTree, list);
        if (!(category & mask))
            continue;
        uint32_t seen = 0;
        for (int32_t i = 0; i < count; ++i) {
            data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
            const TOutlineAttr entry = data->fEntries[i];
            TTree_UnlockItem(&self->fTree, list);
            int32_t extra = 0;
            const uint32_t kind = TMarkupName_Category(&element_name, &entry, &extra);
            seen |= kind;
            const uint32_t hit = kind & mask;
            if (hit != TOVA_OUTLINE_ATTRKIND_ID && hit != TOVA_OUTLINE_ATTRKIND_NAME &&
                hit != TOVA_OUTLINE_ATTRKIND_CLASS)
                continue;
            int32_t length = 0;
            char* text = nullptr;
            ValueTexts texts;
            const ValueResult value = IndexValue(self, formatter, entry, &texts, &text, &length);
            if (value == ValueResult::Skip)
                continue;
            const bool ok = value == ValueResult::Ok && proc(self, element, list, i, hit, extra, text, length, &category);
            FreeText(texts, text);
            if (!ok) {
                // Keep what the list says about its class value, so that the
                // names indexed so far can be found again and taken out.
                data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
                data->fCategory = category;
                TTree_UnlockItem(&self->fTree, list);
                return false;
            }
        }
        if (!unindex)
            category &= ~(mask & ~seen & 0xFFFFu);
        else if (mask & TOVA_OUTLINE_ATTRKIND_CLASS)
            category &= ~TOVA_OUTLINE_ATTRLIST_MULTICLASS;
        data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
        data->fCategory = category;
        TTree_UnlockItem(&self->fTree, list);
    }
    return true;
}

}  // namespace

void iTPageOutline_InitIndexTables(TPageOutline* self)
{
    InitTable(&self->fIdTableNoCase, false);
    InitTable(&self->fIdTable, true);
    InitTable(&self->fClassTableNoCase, false);
    InitTable(&self->fClassTable, true);
}

void iTPageOutline_TidyIndex(TPageOutline* self)
{
    TidyTable(&self->fIdTableNoCase);
    TidyTable(&self->fIdTable);
    TidyTable(&self->fClassTableNoCase);
    TidyTable(&self->fClassTable);
    // The walk reads every list item: their pages stay locked for it.
    TVarBagHold hold;
    TVarBag_BeginHold(&self->fTree.fBag, &hold);
    ReleaseKeysUnder(self, self->fIdList);
    ReleaseKeysUnder(self, self->fClassList);
    TVarBag_EndHold(&hold);
}

tova_bool TPageOutline_IndexIdClass(TPageOutline* self, TCDataFormatter* formatter, tova_pix element, uint32_t mask)
{
    if (WalkElement(self, formatter, element, mask, IndexEntry, false))
        return tova_true;
    // Out of memory: take out what this call put in, so the index is as it was
    // (for an element that was not indexed before).
    WalkElement(self, formatter, element, mask, UnindexEntry, true);
    return tova_false;
}

tova_bool TPageOutline_UnindexIdClass(TPageOutline* self, TCDataFormatter* formatter, tova_pix element, uint32_t mask)
{
    return WalkElement(self, formatter, element, mask, UnindexEntry, true) ? tova_true : tova_false;
}

tova_pix TPageOutline_FindIdClassList(TPageOutline* self, TOutlineHashTable* table, const char* text, int32_t length)
{
    const IndexKey key = {tova_handle_nil, length, text};
    const bool exact = table->fExact != 0;
    const uint32_t hash = uint32_t(exact ? tova_ss_hash(text, length) : tova_ss_ihash(text, length));
    int32_t bucket = 0;
    return FindTextList(self, table, key, hash, exact, &bucket);
}

tova_pix TPageOutline_NextIdClassElement(TPageOutline* self, tova_pix list, tova_bool exact, tova_pix current,
                                         tova_pix reference, int32_t relations, uint32_t kinds, uint32_t extras,
                                         tova_pix* out_element)
{
    *out_element = tova_pix_nil;
    if (list == tova_pix_nil)
        return tova_pix_nil;
    tova_pix value = exact ? list : tova_pix_nil;
    tova_pix use = tova_pix_nil;
    if (current != tova_pix_nil) {
        value = TTree_Parent(&self->fTree, current);
        use = TTree_Next(&self->fTree, current);
    } else {
        if (!exact)
            value = TTree_FirstChild(&self->fTree, list);
        TOVA_ASSERT_MSG(value != tova_pix_nil, "cs_list_pix != tova_pix_nil");
        if (value == tova_pix_nil)
            return tova_pix_nil;
        use = TTree_FirstChild(&self->fTree, value);
    }
    for (;;) {
        while (use == tova_pix_nil) {
            if (exact || value == tova_pix_nil)
                return tova_pix_nil;
            value = TTree_Next(&self->fTree, value);
            if (value == tova_pix_nil)
                return tova_pix_nil;
            use = TTree_FirstChild(&self->fTree, value);
        }
        const IndexUse data = ReadUse(self, use);
        bool qualifies = (uint32_t(data.fKind) & kinds) != 0 && (extras == 0 || (uint32_t(data.fExtra) & extras) != 0);
        if (qualifies && relations != -1) {
            if (data.fElement == reference)
                qualifies = (relations & 1) != 0;
            else
                qualifies = ((relations & 4) && TPageOutline_IsAncestorOf(self, data.fElement, reference)) ||
                            ((relations & 8) && TPageOutline_IsAncestorOf(self, reference, data.fElement)) ||
                            ((relations & 2) && TPageOutline_IsPrecedingSibling(self, data.fElement, reference));
        }
        if (qualifies) {
            *out_element = data.fElement;
            return use;
        }
        use = TTree_Next(&self->fTree, use);
    }
}
