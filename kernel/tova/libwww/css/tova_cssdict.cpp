// CSS dictionary: rule entries, interned selectors, values and match lists, kept strings, dump.
#include "tova/libwww/css/tova_cssdict.h"

#include <cstddef>
#include <cstring>

#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/css/tova_css_lex.h"

// ---- Records -------------------------------------------------------------------------------------------

tova_pix TCSSDict_NewRecord(TCSSDict* dict, int32_t size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCSSDICT);
    return TVarBag_NewZeroItem(&dict->fBag, size);
}

void TCSSDict_Read(TCSSDict* dict, tova_pix pix, void* out_record, int32_t size)
{
    TVarBag_CopyOut(&dict->fBag, pix, 0, size, out_record);
}

void TCSSDict_Write(TCSSDict* dict, tova_pix pix, const void* record, int32_t size)
{
    TVarBag_CopyIn(&dict->fBag, pix, 0, size, record);
}

namespace {

template <typename T>
T Get(TCSSDict* dict, tova_pix pix)
{
    T record;
    TCSSDict_Read(dict, pix, &record, int32_t(sizeof(T)));
    return record;
}

template <typename T>
void Put(TCSSDict* dict, tova_pix pix, const T& record)
{
    TCSSDict_Write(dict, pix, &record, int32_t(sizeof(T)));
}

void Free(TCSSDict* dict, tova_pix pix) { TVarBag_DeleteItem(&dict->fBag, pix); }

uint32_t LinkAt(TCSSDict* dict, tova_pix pix, int32_t offset)
{
    uint32_t link;
    TVarBag_CopyOut(&dict->fBag, pix, offset, 4, &link);
    return link;
}

constexpr int32_t kSelectorLink = int32_t(offsetof(TCSSSelector, fHashLink));
constexpr int32_t kRuleLink = int32_t(offsetof(TCSSRuleEntry, fHashNext));

uint32_t FixedStringHash(TFixedString fs) { return fs ? uint32_t(tova_std_handle_peek_int(fs, 12)) : 1u; }

uint32_t RuleHash(uint32_t kind, uint32_t id)
{
    if (id == 0) return 1;
    return kind == TOVA_CSS_SELKIND_STRING ? FixedStringHash(TFixedString{id}) : id;
}

uint32_t ValueHash(const TStyleTuple* t)
{
    return uint32_t(tova_ss_hash(reinterpret_cast<const char*>(t), TStyleTuple_Size(t)));
}

// The text of a pool range, copied out NUL-terminated into `buffer`.
int32_t PoolText(TCSSDict* dict, uint32_t offset, uint32_t length, char* buffer, int32_t room)
{
    buffer[0] = 0;
    if (!dict->fStringPool) {
        if (length) TOVA_ASSERT_MSG(false, "simple selector without a text pool");
        return 0;
    }
    if (int64_t(offset) + length > dict->fStringPoolLength) return 0;
    const int32_t n = int32_t(length) < room - 1 ? int32_t(length) : room - 1;
    const char* pool = static_cast<const char*>(tova_std_vhandle_lock(dict->fStringPool));
    memcpy(buffer, pool + offset, size_t(n));
    tova_std_vhandle_unlock(dict->fStringPool);
    buffer[n] = 0;
    return n;
}

bool PoolEqual(TCSSDict* dict, uint32_t off_a, uint32_t len_a, uint32_t off_b, uint32_t len_b)
{
    if (len_a != len_b) return false;
    if (len_a == 0) return true;
    if (!dict->fStringPool) return false;
    if (int64_t(off_a) + len_a > dict->fStringPoolLength || int64_t(off_b) + len_b > dict->fStringPoolLength)
        return false;
    const char* pool = static_cast<const char*>(tova_std_vhandle_lock(dict->fStringPool));
    const bool equal = memcmp(pool + off_a, pool + off_b, len_a) == 0;
    tova_std_vhandle_unlock(dict->fStringPool);
    return equal;
}

bool InfoEqual(TCSSDict* dict, const TCSSPreciseSelectorInfo& a, const TCSSPreciseSelectorInfo& b)
{
    if (a.fType != b.fType) return false;
    switch (a.fType) {
    case TOVA_CSS_SEL_ID:
    case TOVA_CSS_SEL_CLASS:
    case TOVA_CSS_SEL_ATTR:
        return PoolEqual(dict, a.fVal[0], a.fVal[1], b.fVal[0], b.fVal[1]);
    case TOVA_CSS_SEL_ATTR_EQUAL:
    case TOVA_CSS_SEL_ATTR_INCLUDE:
    case TOVA_CSS_SEL_ATTR_DASHMATCH:
        return PoolEqual(dict, a.fVal[0], a.fVal[1], b.fVal[0], b.fVal[1]) &&
               PoolEqual(dict, a.fVal[2], a.fVal[3], b.fVal[2], b.fVal[3]);
    case TOVA_CSS_SEL_PSEUDO:
        return a.fVal[0] == b.fVal[0] && a.fVal[1] == b.fVal[1];
    case TOVA_CSS_SEL_PSEUDO_FUNC:
        return a.fVal[0] == b.fVal[0] && PoolEqual(dict, a.fVal[2], a.fVal[3], b.fVal[2], b.fVal[3]);
    case TOVA_CSS_SEL_NONE:
        return true;
    default:
        TOVA_ASSERT_MSG(false, "unrecognised simple selector type");
        return false;
    }
}

bool SelectorsEqual(TCSSDict* dict, const TCSSSelector& a, const TCSSSelector& b)
{
    if (a.fSelHash != b.fSelHash || a.fSpecificity != b.fSpecificity || a.fPseudo != b.fPseudo ||
        a.fPedigree != b.fPedigree)
        return false;
    tova_pix ca = a.fPrecSel, cb = b.fPrecSel;
    while (ca && cb) {
        const auto pa = Get<TCSSPreciseSelector>(dict, ca);
        const auto pb = Get<TCSSPreciseSelector>(dict, cb);
        if (pa.fSelId != pb.fSelId || pa.fSelKind != pb.fSelKind || pa.fCombinator != pb.fCombinator) return false;
        tova_pix ia = pa.fPrecSelInfo, ib = pb.fPrecSelInfo;
        while (ia && ib) {
            const auto sa = Get<TCSSPreciseSelectorInfo>(dict, ia);
            const auto sb = Get<TCSSPreciseSelectorInfo>(dict, ib);
            if (!InfoEqual(dict, sa, sb)) return false;
            ia = sa.fNextPrecSelInfo;
            ib = sb.fNextPrecSelInfo;
        }
        if (ia || ib) return false;
        ca = pa.fNextPrecSel;
        cb = pb.fNextPrecSel;
    }
    return !ca && !cb;
}

// ---- The four tables: entries are items of the bag, locked only while a table looks at one.

// Rule entries: the key is a rule-entry record with its name set.
uint32_t RuleKeyHash(const void* key)
{
    const auto* r = static_cast<const TCSSRuleEntry*>(key);
    return RuleHash(r->fSelKind, r->fSelId);
}
uint32_t RuleEntryHash(void*, const void* key) { return RuleKeyHash(key); }
tova_bool RuleEqual(void*, const void* stored, const void* key, uint32_t)
{
    const auto* a = static_cast<const TCSSRuleEntry*>(stored);
    const auto* b = static_cast<const TCSSRuleEntry*>(key);
    return a->fSelKind == b->fSelKind && a->fSelId == b->fSelId;
}

// Selectors: the key is a selector record whose fSelHash is computed.
uint32_t SelectorKeyHash(const void* key) { return static_cast<const TCSSSelector*>(key)->fSelHash; }
uint32_t SelectorEntryHash(void*, const void* key) { return SelectorKeyHash(key); }
tova_bool SelectorEqual(void* context, const void* stored, const void* key, uint32_t)
{
    return SelectorsEqual(static_cast<TCSSDict*>(context), *static_cast<const TCSSSelector*>(stored),
                          *static_cast<const TCSSSelector*>(key));
}

// Values: the key is the tuple.
const void* ValueKey(const void* located) { return &static_cast<const TCSSValue*>(located)->fTuple; }
uint32_t ValueKeyHash(const void* key) { return ValueHash(static_cast<const TStyleTuple*>(key)); }
uint32_t ValueEntryHash(void*, const void* key) { return ValueKeyHash(key); }
tova_bool ValueEqual(void*, const void* stored, const void* key, uint32_t)
{
    const auto* a = static_cast<const TStyleTuple*>(stored);
    const auto* b = static_cast<const TStyleTuple*>(key);
    return a->fType == b->fType && memcmp(a, b, size_t(TStyleTuple_Size(b))) == 0;
}

// Match lists: a stored key is the whole item (head, then the words); a
// looked-up key is a MatchKey. The two differ, so entries go in through
// THashTable_InsertAt after a find, never through THashTable_Insert.
struct MatchKey {
    const uint32_t* fWords;
    int32_t fCount;
};
const uint32_t* StoredWords(const void* item)
{
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(item) + sizeof(TCSSMatchListHead));
}
uint32_t MatchKeyHash(const void* key)
{
    const auto* k = static_cast<const MatchKey*>(key);
    return TCSSDict_MatchListHash(k->fWords, k->fCount);
}
uint32_t MatchEntryHash(void*, const void* stored)
{
    return TCSSDict_MatchListHash(StoredWords(stored), static_cast<const TCSSMatchListHead*>(stored)->fCount);
}
tova_bool MatchEqual(void*, const void* stored, const void* key, uint32_t)
{
    const auto* k = static_cast<const MatchKey*>(key);
    return static_cast<const TCSSMatchListHead*>(stored)->fCount == k->fCount &&
           memcmp(StoredWords(stored), k->fWords, size_t(k->fCount) * 12) == 0;
}

// Kept strings: the key is the string's handle.
const void* KeptKey(const void* located) { return &static_cast<const TCSSKeptString*>(located)->fString; }
uint32_t KeptKeyHash(const void* key) { return static_cast<const TFixedString*>(key)->fId * 2654435761u >> 8; }
uint32_t KeptEntryHash(void*, const void* key) { return KeptKeyHash(key); }
tova_bool KeptEqual(void*, const void* stored, const void* key, uint32_t)
{
    return static_cast<const TFixedString*>(stored)->fId == static_cast<const TFixedString*>(key)->fId;
}

void InitializeTables(TCSSDict* dict)
{
    THashTable_Initialize(&dict->fRuleTable, TOVA_CSS_RULE_BUCKETS, kRuleLink, &dict->fBag, dict, THashTable_ItemIsKey,
                          RuleEntryHash, RuleKeyHash, RuleEqual, THashTable_LockBagItem, THashTable_UnlockBagItem,
                          dict->fRuleBuckets);
    THashTable_Initialize(&dict->fSelectorTable, TOVA_CSS_SELECTOR_BUCKETS, kSelectorLink, &dict->fBag, dict,
                          THashTable_ItemIsKey, SelectorEntryHash, SelectorKeyHash, SelectorEqual,
                          THashTable_LockBagItem, THashTable_UnlockBagItem, dict->fSelectorBuckets);
    THashTable_Initialize(&dict->fValueTable, TOVA_CSS_VALUE_BUCKETS, int32_t(offsetof(TCSSValue, fLink)), &dict->fBag,
                          dict, ValueKey, ValueEntryHash, ValueKeyHash, ValueEqual, THashTable_LockBagItem,
                          THashTable_UnlockBagItem, dict->fValueBuckets);
    THashTable_Initialize(&dict->fMatchTable, TOVA_CSS_MATCH_BUCKETS, int32_t(offsetof(TCSSMatchListHead, fLink)),
                          &dict->fBag, dict, THashTable_ItemIsKey, MatchEntryHash, MatchKeyHash, MatchEqual,
                          THashTable_LockBagItem, THashTable_UnlockBagItem, dict->fMatchBuckets);
    THashTable_Initialize(&dict->fKeptTable, TOVA_CSS_KEPT_BUCKETS, int32_t(offsetof(TCSSKeptString, fHashLink)),
                          &dict->fBag, dict, KeptKey, KeptEntryHash, KeptKeyHash, KeptEqual, THashTable_LockBagItem,
                          THashTable_UnlockBagItem, dict->fKeptBuckets);
}

// Enters a fresh item at the head of the bucket that a find reported.
void InsertAt(TCSSDict* dict, THashTable* table, tova_pix pix, int32_t bucket)
{
    THashTable_InsertAt(table, pix, TVarBag_LockItem(&dict->fBag, pix), bucket);
    TVarBag_UnlockItem(&dict->fBag, pix);
}

void FreeValueChainOfDecls(TCSSDict* dict, tova_pix chain)
{
    for (tova_pix d = chain; d;) {
        const auto decl = Get<TCSSDecl>(dict, d);
        if (!(decl.fFlag & TOVA_CSS_DECL_SHORTHAND_DEFAULT) && decl.fValue) TCSSDict_FreeValues(dict, decl.fValue);
        d = decl.fNextDecl;
    }
}

// Frees one declaration list, and its declarations when it is the last list
// of its group (the one the others share with).
void FreeDeclList(TCSSDict* dict, tova_pix pix)
{
    const auto list = Get<TCSSDeclList>(dict, pix);
    if (list.fShares == 0) {
        if (dict->fPrivateValues) FreeValueChainOfDecls(dict, list.fDecl);
        TCSSDict_FreeDecls(dict, list.fDecl);
    }
    Free(dict, pix);
}

void FreeSelectorRecord(TCSSDict* dict, tova_pix pix, bool with_lists)
{
    const auto sel = Get<TCSSSelector>(dict, pix);
    TCSSDict_FreePreciseSelectors(dict, sel.fPrecSel);
    if (with_lists) TCSSDict_FreeDeclLists(dict, sel.fDeclList);
    Free(dict, pix);
}

}  // namespace

void TCSSRuleEntry_Init(TCSSRuleEntry* entry)
{
    memset(entry, 0, sizeof(*entry));
    entry->fSelKind = TOVA_CSS_SELKIND_TOKEN;
}
void TCSSSelector_Init(TCSSSelector* selector) { memset(selector, 0, sizeof(*selector)); }
void TCSSPreciseSelector_Init(TCSSPreciseSelector* compound)
{
    memset(compound, 0, sizeof(*compound));
    compound->fSelKind = TOVA_CSS_SELKIND_TOKEN;
}
void TCSSPreciseSelectorInfo_Init(TCSSPreciseSelectorInfo* info) { memset(info, 0, sizeof(*info)); }
void TCSSDeclList_Init(TCSSDeclList* list) { memset(list, 0, sizeof(*list)); }

void TCSSDecl_Init(TCSSDecl* decl, const TCSSPropertyEntry* property)
{
    memset(decl, 0, sizeof(*decl));
    decl->fPropId = property ? uint32_t(uint16_t(property->fToken.fID)) : 0;
    decl->fFlag = TOVA_CSS_DECL_SHORTHAND_DEFAULT;
}

void TCSSDecl_SetImportant(TCSSDecl* decl, int32_t origin)
{
    static constexpr uint32_t kRank[4] = {4, 7, 5, 6};
    TOVA_ASSERT(origin >= 0 && origin <= 3);
    decl->fFlag |= TOVA_CSS_DECL_IMPORTANT;
    decl->fSpecificity |= kRank[origin & 3] << 28;
}

void TCSSValue_Init(TCSSValue* value, const TCSSDecl* decl)
{
    memset(value, 0, sizeof(*value));
    const TCSSPropertyEntry* property = CSSToken_PropertyById(int32_t(decl->fPropId));
    TOVA_ASSERT_MSG(property, "value of a declaration without a property");
    value->fTuple.fEnum = TOVA_STYLE_ENUM_ANON;
    value->fTuple.fType = property ? property->fTupleType : uint8_t(TOVA_STYLE_TUPLE_ENUM);
    value->fTuple.fName = property ? property->fStyleName : uint8_t(TOVA_STYLE_NAME_ANON);
}

// ---- Life cycle ------------------------------------------------------------------------------------------

namespace {

void FreeWorkArrays(TCSSDict* dict)
{
    tova_vhandle* arrays[4] = {&dict->fCascade, &dict->fWork1, &dict->fWork2, &dict->fWork3};
    for (tova_vhandle* h : arrays) {
        if (*h) tova_std_vhandle_free(*h);
        *h = tova_vhandle_nil;
    }
}

void FreePool(TCSSDict* dict)
{
    if (dict->fStringPool) tova_std_vhandle_free(dict->fStringPool);
    dict->fStringPool = tova_vhandle_nil;
    dict->fStringPoolLength = 0;
}

// ---- The index of selectors by all their compounds.

uint32_t Mix(uint32_t hash, uint32_t word) { return (hash ^ word) * 16777619u; }

uint32_t PoolHash(TCSSDict* dict, uint32_t offset, uint32_t length)
{
    if (!length || !dict->fStringPool || int64_t(offset) + length > dict->fStringPoolLength) return length;
    const char* pool = static_cast<const char*>(tova_std_vhandle_lock(dict->fStringPool));
    const uint32_t hash = uint32_t(tova_ss_hash(pool + offset, int32_t(length)));
    tova_std_vhandle_unlock(dict->fStringPool);
    return hash;
}

// Equal selectors (SelectorsEqual) have equal hashes here.
uint32_t SelectorFullHash(TCSSDict* dict, const TCSSSelector& sel)
{
    uint32_t hash = Mix(Mix(Mix(Mix(2166136261u, sel.fSelHash), sel.fSpecificity), sel.fPseudo), sel.fPedigree);
    for (tova_pix c = sel.fPrecSel; c;) {
        const auto compound = Get<TCSSPreciseSelector>(dict, c);
        hash = Mix(Mix(Mix(hash, compound.fSelId), compound.fSelKind), compound.fCombinator);
        for (tova_pix i = compound.fPrecSelInfo; i;) {
            const auto info = Get<TCSSPreciseSelectorInfo>(dict, i);
            hash = Mix(hash, info.fType);
            switch (info.fType) {
            case TOVA_CSS_SEL_ID:
            case TOVA_CSS_SEL_CLASS:
            case TOVA_CSS_SEL_ATTR:
                hash = Mix(hash, PoolHash(dict, info.fVal[0], info.fVal[1]));
                break;
            case TOVA_CSS_SEL_ATTR_EQUAL:
            case TOVA_CSS_SEL_ATTR_INCLUDE:
            case TOVA_CSS_SEL_ATTR_DASHMATCH:
                hash = Mix(Mix(hash, PoolHash(dict, info.fVal[0], info.fVal[1])), PoolHash(dict, info.fVal[2], info.fVal[3]));
                break;
            case TOVA_CSS_SEL_PSEUDO:
                hash = Mix(Mix(hash, info.fVal[0]), info.fVal[1]);
                break;
            case TOVA_CSS_SEL_PSEUDO_FUNC:
                hash = Mix(Mix(hash, info.fVal[0]), PoolHash(dict, info.fVal[2], info.fVal[3]));
                break;
            default:
                break;
            }
            i = info.fNextPrecSelInfo;
        }
        c = compound.fNextPrecSel;
    }
    return hash;
}

uint32_t IndexSlotOf(uint32_t hash, int32_t capacity)
{
    return (hash * 2654435761u) >> (32 - __builtin_ctz(uint32_t(capacity)));
}

void FreeSelectorIndex(TCSSDict* dict)
{
    if (dict->fSelectorIndex) tova_std_memory_free(dict->fSelectorIndex);
    dict->fSelectorIndex = nullptr;
    dict->fSelectorIndexCapacity = 0;
}

// A page's own few rules go without the index.
constexpr int32_t kIndexedFrom = 32;

void PlaceIndexed(TCSSSelectorSlot* slots, int32_t capacity, const TCSSSelectorSlot& slot)
{
    const uint32_t mask = uint32_t(capacity - 1);
    uint32_t at = IndexSlotOf(slot.fHash, capacity);
    while (slots[at].fSel) at = (at + 1) & mask;
    slots[at] = slot;
}

// Whether the index has room for one more selector: made once the table holds
// kIndexedFrom selectors or the dictionary that many rules, grown when three
// quarters full (a large sheet fills much of the tank, and the index must fit
// beside it); once the tank has no room it is given up, and the selector table
// alone finds equal selectors from then on.
bool SelectorIndexRoom(TCSSDict* dict)
{
    if (dict->fSelectorsUnindexed ||
        (!dict->fSelectorIndex && dict->fSelectorCount < kIndexedFrom && dict->fRuleCount < kIndexedFrom))
        return false;
    if (int64_t(dict->fSelectorCount + 1) * 4 <= int64_t(dict->fSelectorIndexCapacity) * 3) return true;
    // One doubling makes room: the index starts with twice as many slots as selectors.
    const int32_t capacity = dict->fSelectorIndexCapacity ? dict->fSelectorIndexCapacity * 2 : 2 * kIndexedFrom;
    TCSSSelectorSlot* slots = nullptr;
    if (capacity <= INT32_MAX / int32_t(sizeof(TCSSSelectorSlot)) / 2) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TCSSDICT);
        slots = static_cast<TCSSSelectorSlot*>(tova_std_memory_zeroalloc(capacity * int32_t(sizeof(TCSSSelectorSlot))));
    }
    if (!slots) {
        FreeSelectorIndex(dict);
        dict->fSelectorsUnindexed = tova_true;
        return false;
    }
    if (dict->fSelectorIndex) {
        for (int32_t i = 0; i < dict->fSelectorIndexCapacity; ++i)
            if (dict->fSelectorIndex[i].fSel) PlaceIndexed(slots, capacity, dict->fSelectorIndex[i]);
        tova_std_memory_free(dict->fSelectorIndex);
    } else {
        for (const THashEntry head : dict->fSelectorBuckets)
            for (tova_pix e = head; e; e = LinkAt(dict, e, kSelectorLink)) {
                const auto sel = Get<TCSSSelector>(dict, e);
                tova_pix last = sel.fDeclList;
                for (tova_pix l = last; l; l = Get<TCSSDeclList>(dict, l).fNextDeclList) last = l;
                PlaceIndexed(slots, capacity, TCSSSelectorSlot{SelectorFullHash(dict, sel), e, last});
            }
    }
    dict->fSelectorIndex = slots;
    dict->fSelectorIndexCapacity = capacity;
    return true;
}

// The index's slot of the stored selector equal to `sel`, or the free slot it
// would take (fSel 0).
TCSSSelectorSlot* FindIndexed(TCSSDict* dict, const TCSSSelector& sel, uint32_t hash)
{
    const uint32_t mask = uint32_t(dict->fSelectorIndexCapacity - 1);
    for (uint32_t at = IndexSlotOf(hash, dict->fSelectorIndexCapacity);; at = (at + 1) & mask) {
        TCSSSelectorSlot* slot = &dict->fSelectorIndex[at];
        if (!slot->fSel) return slot;
        if (slot->fHash == hash && SelectorsEqual(dict, Get<TCSSSelector>(dict, slot->fSel), sel)) return slot;
    }
}

}  // namespace

tova_bool TCSSDict_Initialize(TCSSDict* dict, TCSSParser* owner, tova_bool names_as_strings)
{
    memset(dict, 0, sizeof(*dict));
    dict->fOwner = owner;
    bool ok;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TCSSDICT);
        ok = TVarBag_Initialize(&dict->fBag);
        if (ok && !TVarBag_NewItem(&dict->fBag, 1)) {
            TVarBag_Finalize(&dict->fBag);
            ok = false;
        }
        if (ok) {
            // The BREK08-2nd handsets collect up to 255 declarations for an element.
            const int32_t n = owner && CSSLex_OlderValues(owner) ? 255 : (1024 - dict->fBag.fHeaderSize - 4 - 12) / 12;
            dict->fWorkEntries = n;
            dict->fCascade = tova_std_vhandle_alloc(n * 16 + 8);
            dict->fWork1 = tova_std_vhandle_alloc(n * 16);
            dict->fWork2 = tova_std_vhandle_alloc(n * 16);
            dict->fWork3 = tova_std_vhandle_alloc(n * 4);
            if (!dict->fCascade || !dict->fWork1 || !dict->fWork2 || !dict->fWork3) {
                FreeWorkArrays(dict);
                TVarBag_Finalize(&dict->fBag);
                ok = false;
            }
        }
    }
    if (!ok) {
        memset(dict, 0, sizeof(*dict));
        return tova_false;
    }
    if (names_as_strings) dict->fDictFlags |= TOVA_CSS_DICT_NAMES_AS_STRINGS;
    InitializeTables(dict);
    return tova_true;
}

void TCSSDict_Finalize(TCSSDict* dict)
{
    TOVA_ASSERT(dict->fCascade);
    FreeWorkArrays(dict);
    FreePool(dict);
    TCSSDict_ReleaseStrings(dict, dict->fKeptStrings, tova_false);
    dict->fKeptStrings = 0;
    TVarBag_Finalize(&dict->fBag);
    THashTable_Finalize(&dict->fRuleTable);
    THashTable_Finalize(&dict->fSelectorTable);
    THashTable_Finalize(&dict->fValueTable);
    THashTable_Finalize(&dict->fMatchTable);
    THashTable_Finalize(&dict->fKeptTable);
    memset(dict->fRuleBuckets, 0, sizeof(dict->fRuleBuckets));
    memset(dict->fSelectorBuckets, 0, sizeof(dict->fSelectorBuckets));
    memset(dict->fValueBuckets, 0, sizeof(dict->fValueBuckets));
    memset(dict->fMatchBuckets, 0, sizeof(dict->fMatchBuckets));
    memset(dict->fKeptBuckets, 0, sizeof(dict->fKeptBuckets));
    FreeSelectorIndex(dict);
}

void TCSSDict_Clear(TCSSDict* dict)
{
    FreePool(dict);
    for (uint32_t& head : dict->fMatchBuckets) {
        for (tova_pix e = head; e;) {
            const tova_pix next = LinkAt(dict, e, 0);
            Free(dict, e);
            e = next;
        }
        head = 0;
    }
    for (uint32_t& head : dict->fValueBuckets) {
        for (tova_pix e = head; e;) {
            const tova_pix next = LinkAt(dict, e, 0);
            Free(dict, e);
            e = next;
        }
        head = 0;
    }
    for (uint32_t& head : dict->fSelectorBuckets) {
        for (tova_pix e = head; e;) {
            const tova_pix next = LinkAt(dict, e, kSelectorLink);
            FreeSelectorRecord(dict, e, true);
            e = next;
        }
        head = 0;
    }
    for (uint32_t& head : dict->fRuleBuckets) {
        for (tova_pix e = head; e;) {
            const tova_pix next = LinkAt(dict, e, kRuleLink);
            Free(dict, e);
            e = next;
        }
        head = 0;
    }
    FreeSelectorIndex(dict);
    dict->fSelectorCount = 0;
    dict->fRuleCount = 0;
    dict->fSelectorsUnindexed = tova_false;
    dict->fDictFlags &= ~TOVA_CSS_DICT_HAS_ANCESTORS;
}

// ---- Kept strings and the text pool ------------------------------------------------------------------

TFixedString TCSSDict_KeepString(TCSSDict* dict, TFixedString string, uint32_t flags)
{
    if (!string) return string;
    // A string kept already stays alive through its record: the caller's
    // reference is dropped and no second record is made.
    int32_t bucket = 0;
    if (THashTable_Find(&dict->fKeptTable, &string, &bucket)) {
        TFixedString_AddRefCount(string, -1);
        return string;
    }
    const tova_pix pix = TCSSDict_NewRecord(dict, int32_t(sizeof(TCSSKeptString)));
    if (!pix) {
        TFixedString_AddRefCount(string, -1);
        return tova_handle_nil;
    }
    Put(dict, pix, TCSSKeptString{dict->fKeptStrings, flags, string, 0});
    InsertAt(dict, &dict->fKeptTable, pix, bucket);
    dict->fKeptStrings = pix;
    return string;
}

void TCSSDict_ResetStringRecord(TCSSKeptString* record)
{
    record->fFlags = 2;
    record->fString = tova_handle_nil;
}

void TCSSDict_ReleaseStrings(TCSSDict* dict, tova_pix chain, tova_bool keep)
{
    for (tova_pix e = chain; e;) {
        auto record = Get<TCSSKeptString>(dict, e);
        const tova_pix next = record.fNext;
        // Out of the table while the record still holds the key it is found by.
        if (record.fString) {
            (void)THashTable_Remove(&dict->fKeptTable, e);
            record.fHashLink = 0;
            TFixedString_AddRefCount(record.fString, -1);
        }
        if (keep) {
            TCSSDict_ResetStringRecord(&record);
            Put(dict, e, record);
        } else {
            Free(dict, e);
        }
        e = next;
    }
}

tova_bool TCSSDict_PoolAppend(TCSSDict* dict, const char* text, int32_t length, uint32_t* out_offset)
{
    if (length < 0) return tova_false;
    TovaMemoryFromScope from(TOVA_MEMFROM_TCSSDICT);
    // The pool grows by at least 4096 bytes, or by the text and its terminator.
    const int32_t step = length + 1 > 4096 ? length + 1 : 4096;
    if (!dict->fStringPool) {
        dict->fStringPool = tova_std_vhandle_alloc(step);
        if (!dict->fStringPool) return tova_false;
        dict->fStringPoolLength = 0;
    } else if (tova_std_vhandle_size(dict->fStringPool) < dict->fStringPoolLength + length + 1) {
        if (!tova_std_vhandle_realloc(dict->fStringPool, tova_std_vhandle_size(dict->fStringPool) + step))
            return tova_false;
    }
    char* pool = static_cast<char*>(tova_std_vhandle_lock(dict->fStringPool));
    memcpy(pool + dict->fStringPoolLength, text, size_t(length));
    pool[dict->fStringPoolLength + length] = 0;
    tova_std_vhandle_unlock(dict->fStringPool);
    *out_offset = uint32_t(dict->fStringPoolLength);
    dict->fStringPoolLength += length + 1;
    return tova_true;
}

// ---- Key mask, values and match lists ---------------------------------------------------------------

uint32_t TCSSDict_SelectorKeyMask(TCSSDict* dict, tova_pix selector, uint32_t* out_hash)
{
    uint32_t hash = 0, mask = 0;
    const auto sel = Get<TCSSSelector>(dict, selector);
    if (sel.fPrecSel) {
        const auto key = Get<TCSSPreciseSelector>(dict, sel.fPrecSel);
        for (tova_pix i = key.fPrecSelInfo; i;) {
            const auto info = Get<TCSSPreciseSelectorInfo>(dict, i);
            hash ^= 1u << (info.fType & 31u);
            if (info.fType == TOVA_CSS_SEL_ID || info.fType == TOVA_CSS_SEL_CLASS) {
                uint32_t h = 0;
                if (dict->fStringPool && int64_t(info.fVal[0]) + info.fVal[1] <= dict->fStringPoolLength) {
                    const char* pool = static_cast<const char*>(tova_std_vhandle_lock(dict->fStringPool));
                    h = uint32_t(tova_ss_ihash(pool + info.fVal[0], int32_t(info.fVal[1])));
                    tova_std_vhandle_unlock(dict->fStringPool);
                } else {
                    TOVA_ASSERT_MSG(false, "simple selector without a text pool");
                }
                hash ^= h;
                if (info.fType == TOVA_CSS_SEL_ID)
                    mask |= (h & 15u) << 28;
                else
                    mask |= 1u << (h % 28u);
            }
            i = info.fNextPrecSelInfo;
        }
    }
    if (out_hash) *out_hash = hash;
    return mask;
}

tova_pix TCSSDict_InternValue(TCSSDict* dict, const TCSSValue* value)
{
    const TStyleTuple* t = &value->fTuple;
    int32_t bucket = 0;
    const tova_pix stored = tova_pix(THashTable_Find(&dict->fValueTable, t, &bucket));
    if (stored) return stored;
    const tova_pix pix = TCSSDict_NewRecord(dict, int32_t(sizeof(TCSSValue)));
    if (!pix) return 0;
    TCSSValue copy;
    memset(&copy, 0, sizeof(copy));
    memcpy(&copy.fTuple, t, size_t(TStyleTuple_Size(t)));
    Put(dict, pix, copy);
    InsertAt(dict, &dict->fValueTable, pix, bucket);
    return pix;
}

uint32_t TCSSDict_MatchListHash(const uint32_t* words, int32_t count)
{
    // Word arithmetic wraps as on the handset; the reduction then needs a few steps at most.
    uint32_t hash = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t v = uint32_t(int32_t(words[3 * i]) >> 2);
        hash = hash + v * 314159u + (hash ^ (hash >> 1));
        while (hash >= 516595003u) hash -= 516595003u;
    }
    return hash;
}

tova_pix TCSSDict_InternMatchList(TCSSDict* dict, uint32_t header, const uint32_t* words, int32_t count)
{
    if (count < 0) return 0;
    const MatchKey key{words, count};
    int32_t bucket = 0;
    const tova_pix stored = tova_pix(THashTable_Find(&dict->fMatchTable, &key, &bucket));
    if (stored) return stored;
    const int32_t body = count * 12;
    if (int32_t(sizeof(TCSSMatchListHead)) + body > TOVA_VARBAG_PAGE_ROOM - dict->fBag.fHeaderSize) return 0;
    const tova_pix pix = TCSSDict_NewRecord(dict, int32_t(sizeof(TCSSMatchListHead)) + body);
    if (!pix) return 0;
    Put(dict, pix, TCSSMatchListHead{0, count, header});
    TVarBag_CopyIn(&dict->fBag, pix, int32_t(sizeof(TCSSMatchListHead)), body, words);
    InsertAt(dict, &dict->fMatchTable, pix, bucket);
    return pix;
}

// ---- Adding rules ---------------------------------------------------------------------------------------

tova_bool TCSSDict_AddRule(TCSSDict* dict, tova_pix selector, tova_pix decls, tova_pix group_prev,
                           tova_pix* out_list)
{
    *out_list = 0;
    auto sel = Get<TCSSSelector>(dict, selector);
    uint32_t kind = TOVA_CSS_SELKIND_TOKEN, id = 0;
    if (sel.fPrecSel) {
        const auto key = Get<TCSSPreciseSelector>(dict, sel.fPrecSel);
        kind = key.fSelKind;
        id = key.fSelId;
    }
    uint32_t sel_hash = 0;
    const uint32_t key_mask = TCSSDict_SelectorKeyMask(dict, selector, &sel_hash);
    sel.fKeyMask = key_mask;
    sel.fSelHash = sel_hash;

    // Every allocation comes first, so that a failure leaves the dictionary as it was.
    const tova_pix list = TCSSDict_NewRecord(dict, int32_t(sizeof(TCSSDeclList)));
    if (!list) return tova_false;
    const TCSSRuleEntry rule_key{id, kind, 0, 0};
    int32_t rule_bucket = 0;
    tova_pix entry = tova_pix(THashTable_Find(&dict->fRuleTable, &rule_key, &rule_bucket));
    tova_pix new_entry = 0;
    if (!entry) {
        new_entry = TCSSDict_NewRecord(dict, int32_t(sizeof(TCSSRuleEntry)));
        if (!new_entry) {
            Free(dict, list);
            return tova_false;
        }
    }

    Put(dict, list, TCSSDeclList{decls, 0, 0});
    if (group_prev) {
        auto prev = Get<TCSSDeclList>(dict, group_prev);
        prev.fShares = list;
        Put(dict, group_prev, prev);
    }
    if (new_entry) {
        Put(dict, new_entry, rule_key);
        InsertAt(dict, &dict->fRuleTable, new_entry, rule_bucket);
        entry = new_entry;
    }

    const bool indexed = SelectorIndexRoom(dict);
    const uint32_t full_hash = indexed ? SelectorFullHash(dict, sel) : 0;
    TCSSSelectorSlot* slot = indexed ? FindIndexed(dict, sel, full_hash) : nullptr;
    int32_t sel_bucket = THashTable_BucketOf(&dict->fSelectorTable, &sel);
    const tova_pix equal =
        slot ? slot->fSel : tova_pix(THashTable_Find(&dict->fSelectorTable, &sel, &sel_bucket));
    if (equal) {
        auto stored = Get<TCSSSelector>(dict, equal);
        if (!stored.fDeclList) {
            stored.fDeclList = list;
            Put(dict, equal, stored);
        } else {
            // A selector of many rules has a long chain: its end is known.
            tova_pix last = slot && slot->fLastList ? slot->fLastList : stored.fDeclList;
            for (;;) {
                const auto l = Get<TCSSDeclList>(dict, last);
                if (!l.fNextDeclList) break;
                last = l.fNextDeclList;
            }
            auto l = Get<TCSSDeclList>(dict, last);
            l.fNextDeclList = list;
            Put(dict, last, l);
        }
        if (slot) slot->fLastList = list;
        sel.fDeclList = 0;
        Put(dict, selector, sel);
        FreeSelectorRecord(dict, selector, false);
    } else {
        auto r = Get<TCSSRuleEntry>(dict, entry);
        sel.fDeclList = list;
        sel.fNextSel = r.fSel;
        Put(dict, selector, sel);
        InsertAt(dict, &dict->fSelectorTable, selector, sel_bucket);
        r.fSel = selector;
        Put(dict, entry, r);
        if (slot) *slot = TCSSSelectorSlot{full_hash, selector, list};
        ++dict->fSelectorCount;
    }
    if (sel.fPedigree) dict->fDictFlags |= TOVA_CSS_DICT_HAS_ANCESTORS;
    if (dict->fRuleCount < INT32_MAX) ++dict->fRuleCount;
    *out_list = list;
    return tova_true;
}

// ---- Freeing chains -------------------------------------------------------------------------------------

namespace {

// Each link is read before its record is freed, as freeing loses the record.
template <typename Record, typename FreeOne>
void FreeChain(TCSSDict* dict, tova_pix chain, tova_pix Record::*next, FreeOne free_one)
{
    for (tova_pix e = chain; e;) {
        const Record r = Get<Record>(dict, e);
        free_one(r, e);
        e = r.*next;
    }
}

}  // namespace

void TCSSDict_FreeEntries(TCSSDict* dict, tova_pix chain)
{
    FreeChain(dict, chain, &TCSSRuleEntry::fHashNext, [dict](const TCSSRuleEntry& r, tova_pix e) {
        TCSSDict_FreeSelectors(dict, r.fSel);
        Free(dict, e);
    });
}

void TCSSDict_FreeSelectors(TCSSDict* dict, tova_pix chain)
{
    FreeChain(dict, chain, &TCSSSelector::fNextSel,
              [dict](const TCSSSelector&, tova_pix e) { FreeSelectorRecord(dict, e, true); });
}

void TCSSDict_FreePreciseSelectors(TCSSDict* dict, tova_pix chain)
{
    FreeChain(dict, chain, &TCSSPreciseSelector::fNextPrecSel, [dict](const TCSSPreciseSelector& c, tova_pix e) {
        TCSSDict_FreePreciseInfos(dict, c.fPrecSelInfo);
        Free(dict, e);
    });
}

void TCSSDict_FreePreciseInfos(TCSSDict* dict, tova_pix chain)
{
    FreeChain(dict, chain, &TCSSPreciseSelectorInfo::fNextPrecSelInfo,
              [dict](const TCSSPreciseSelectorInfo&, tova_pix e) { Free(dict, e); });
}

void TCSSDict_FreeDeclLists(TCSSDict* dict, tova_pix chain)
{
    FreeChain(dict, chain, &TCSSDeclList::fNextDeclList,
              [dict](const TCSSDeclList&, tova_pix e) { FreeDeclList(dict, e); });
}

void TCSSDict_FreeDecls(TCSSDict* dict, tova_pix chain)
{
    FreeChain(dict, chain, &TCSSDecl::fNextDecl, [dict](const TCSSDecl&, tova_pix e) { Free(dict, e); });
}

void TCSSDict_FreeValues(TCSSDict* dict, tova_pix chain)
{
    for (tova_pix e = chain; e;) {
        const tova_pix next = LinkAt(dict, e, 0);
        Free(dict, e);
        e = next;
    }
}

// ---- Dump -----------------------------------------------------------------------------------------------

namespace {

const char* UnitText(int32_t unit)
{
    static constexpr const char* kUnits[6] = {"PX", "EM", "EX", "PT", "%", "(none)"};
    return unit >= 0 && unit < 6 ? kUnits[unit] : "(unknown)";
}

// "%d.%03d" of a value in thousandths; the sign stays on the integer part.
struct Fixed {
    char fText[24];
};
Fixed FixedText(int32_t v)
{
    Fixed f;
    const int64_t m = v < 0 ? -int64_t(v) : int64_t(v);
    memset(f.fText, 0, sizeof(f.fText));
    char* p = f.fText;
    if (v < 0) *p++ = '-';
    p += tova_format_int(p, int32_t(m / 1000));
    *p++ = '.';
    const int32_t frac = int32_t(m % 1000);
    *p++ = char('0' + frac / 100);
    *p++ = char('0' + frac / 10 % 10);
    *p++ = char('0' + frac % 10);
    return f;
}

const char* EnumDumpText(int32_t e)
{
    const char* keyword = CSSKeyword_OfStyleEnum(e);
    if (keyword[0]) return keyword;
    switch (e) {
    case 31: return "cols";
    case 54: return "groups";
    case 118: return "rows";
    case 173: return "up";
    case 174: return "down";
    case 183: return "x-larger";
    case 186: return "x-smaller";
    case 187: return "x-scroll";
    case 188: return "x-slide";
    default: return "";
    }
}

class Dumper {
public:
    explicit Dumper(TCSSDict* dict) : fDict(dict), fPrint(dict->fDictPrint) {}

    void Run(bool verbose)
    {
        fPrint("---- Dict ----\n");
        fPrint("  ---- Rule Entry ----\n");
        for (uint32_t head : fDict->fRuleBuckets)
            for (tova_pix e = head; e;) e = Entry(e, verbose);
    }
    void Declarations(tova_pix first, bool chain)
    {
        for (tova_pix d = first; d;) {
            d = Decl(d, true);
            if (!chain) break;
        }
    }

private:
    void Header(const char* title, tova_pix pix, bool verbose)
    {
        if (verbose)
            fPrint("%s (%x)\n", title, pix);
        else
            fPrint("%s\n", title);
    }

    void NameLines(uint32_t kind, uint32_t id)
    {
        if (kind == TOVA_CSS_SELKIND_STRING) {
            if (!id) {
                fPrint("  fSelId.fFS = *\n");
                return;
            }
            const TFixedString fs{id};
            const char* text = static_cast<const char*>(tova_std_handle_lock(fs));
            fPrint("  fSelId.fFS = %s\n", text + TOVA_FIXEDSTRING_TEXT);
            tova_std_handle_unlock(fs);
        } else if (!id) {
            fPrint("  fSelId.fTK   = *\n");
        } else {
            const void* record = fDict->fElementTokenRecord ? fDict->fElementTokenRecord(id) : nullptr;
            fPrint("  fSelId.fTK   = %d (%p)\n", int32_t(id), record);
        }
    }

    tova_pix Entry(tova_pix pix, bool v)
    {
        const auto r = Get<TCSSRuleEntry>(fDict, pix);
        Header("---- Entry ----", pix, v);
        NameLines((fDict->fDictFlags & TOVA_CSS_DICT_NAMES_AS_STRINGS) ? uint32_t(TOVA_CSS_SELKIND_STRING)
                                                                       : uint32_t(TOVA_CSS_SELKIND_TOKEN),
                  r.fSelId);
        if (v) {
            fPrint("  fSel         = %x\n", r.fSel);
            fPrint("  fHashNext    = %x\n", r.fHashNext);
        }
        for (tova_pix s = r.fSel; s;) s = Selector(s, true);
        return r.fHashNext;
    }

    tova_pix Selector(tova_pix pix, bool v)
    {
        const auto s = Get<TCSSSelector>(fDict, pix);
        Header("---- Selector ----", pix, v);
        fPrint("  fSpecificity    = %08x\n", s.fSpecificity);
        fPrint("  fPseudo\t        = %08x\n", s.fPseudo);
        fPrint("  fPedigree       = %08x\n", s.fPedigree);
        if (v) {
            fPrint("  fPrecSel        = %x\n", s.fPrecSel);
            fPrint("  fDeclList       = %x\n", s.fDeclList);
            fPrint("  fNextSel        = %x\n", s.fNextSel);
        }
        for (tova_pix c = s.fPrecSel; c;) c = Compound(c, true);
        for (tova_pix l = s.fDeclList; l;) l = DeclList(l, true);
        return s.fNextSel;
    }

    tova_pix Compound(tova_pix pix, bool v)
    {
        static constexpr const char* kCombinators[3] = {"none (descendant)", "+ (sibling)", "> (child)"};
        const auto c = Get<TCSSPreciseSelector>(fDict, pix);
        Header("---- Precise description of Selector ----", pix, v);
        NameLines(c.fSelKind, c.fSelId);
        fPrint("  fCombinator  = %s (%d)\n", c.fCombinator < 3 ? kCombinators[c.fCombinator] : "", c.fCombinator);
        if (v) {
            fPrint("  fPrecSelInfo = %x\n", c.fPrecSelInfo);
            fPrint("  fNextPrecSel = %x\n", c.fNextPrecSel);
        }
        for (tova_pix i = c.fPrecSelInfo; i;) i = Info(i, true);
        return c.fNextPrecSel;
    }

    void QuotedPoolLine(const char* prefix, uint32_t offset, uint32_t length)
    {
        char text[512];
        PoolText(fDict, offset, length, text, int32_t(sizeof(text)));
        fPrint("%s\"%s\"\n", prefix, text);
    }

    tova_pix Info(tova_pix pix, bool v)
    {
        static constexpr const char* kTypes[9] = {"none", "#id", ".class", "attr", "attr equal", "attr include",
                                                  "attr dash match", "attr pseudo", "attr pseudo func"};
        const auto i = Get<TCSSPreciseSelectorInfo>(fDict, pix);
        Header("---- Precise description Information of Selector ----", pix, v);
        fPrint("  fType                      = %s\n", i.fType < 9 ? kTypes[i.fType] : "UNKNOWN");
        switch (i.fType) {
        case TOVA_CSS_SEL_ID:
            QuotedPoolLine("  fVal.fID.fIDStr            = ", i.fVal[0], i.fVal[1]);
            break;
        case TOVA_CSS_SEL_CLASS:
            QuotedPoolLine("  fVal.fClass.fClassStr      = ", i.fVal[0], i.fVal[1]);
            break;
        case TOVA_CSS_SEL_ATTR:
        case TOVA_CSS_SEL_ATTR_EQUAL:
        case TOVA_CSS_SEL_ATTR_INCLUDE:
        case TOVA_CSS_SEL_ATTR_DASHMATCH:
            QuotedPoolLine("  fVal.fAttr.fAttrStr        = ", i.fVal[0], i.fVal[1]);
            if (i.fType != TOVA_CSS_SEL_ATTR) QuotedPoolLine("  fVal.fAttr.fValStr         = ", i.fVal[2], i.fVal[3]);
            break;
        case TOVA_CSS_SEL_PSEUDO:
        case TOVA_CSS_SEL_PSEUDO_FUNC: {
            const TCSSPseudoEntry* p = CSSToken_PseudoById(int32_t(i.fVal[0]));
            if (i.fType == TOVA_CSS_SEL_PSEUDO) {
                fPrint("  fVal.fPseudo.fPseudoId     = %s (id %p)\n", CSSToken_PseudoName(p), static_cast<const void*>(p));
            } else {
                fPrint("  fVal.fPseudoFunc.fPseudoId = %s (id %p)\n", CSSToken_PseudoName(p),
                       static_cast<const void*>(p));
                QuotedPoolLine("  fVal.fPseudoFunc.fArgStr   = ", i.fVal[2], i.fVal[3]);
            }
            break;
        }
        case TOVA_CSS_SEL_NONE:
            break;
        default:
            TOVA_ASSERT_MSG(false, "unrecognised simple selector type");
            break;
        }
        if (v) fPrint("  fNextPrecSelInfo            = %x\n", i.fNextPrecSelInfo);
        return i.fNextPrecSelInfo;
    }

    tova_pix DeclList(tova_pix pix, bool v)
    {
        const auto l = Get<TCSSDeclList>(fDict, pix);
        Header("---- Rule Declaration List ----", pix, v);
        fPrint("  fDecl        = %08x\n", l.fDecl);
        for (tova_pix d = l.fDecl; d;) d = Decl(d, true);
        if (v) fPrint("  fNextDeclList= %x\n", l.fNextDeclList);
        return l.fNextDeclList;
    }

    tova_pix Decl(tova_pix pix, bool v)
    {
        const auto d = Get<TCSSDecl>(fDict, pix);
        const TCSSPropertyEntry* p = CSSToken_PropertyById(int32_t(d.fPropId));
        Header("---- Rule Declaration  ----", pix, v);
        fPrint("  fPropId      = %s (id %p)\n", CSSToken_PropertyName(p), static_cast<const void*>(p));
        fPrint("  fSpecificity = %08x\n", d.fSpecificity);
        fPrint("  fFlag        = %04x\n", d.fFlag);
        if (d.fFlag & TOVA_CSS_DECL_SHORTHAND_DEFAULT)
            fPrint("  CSS SHORTHAND DEFAULT VALUE\n");
        else if (d.fValue)
            Value(d.fValue, true);
        if (v) fPrint("  fNextDecl   = %x\n", d.fNextDecl);
        return d.fNextDecl;
    }

    void StringLine(const char* prefix, uint32_t handle)
    {
        if (!handle) {
            fPrint("%s(tova_nil)\n", prefix);
            return;
        }
        const TFixedString fs{handle};
        const char* text = static_cast<const char*>(tova_std_handle_lock(fs));
        fPrint("%s\"%s\"\n", prefix, text + TOVA_FIXEDSTRING_TEXT);
        tova_std_handle_unlock(fs);
    }

    void Value(tova_pix pix, bool v)
    {
        const auto value = Get<TCSSValue>(fDict, pix);
        const TStyleTuple& t = value.fTuple;
        Header("---- Rule Value ----", pix, v);
        const char* type_name = t.fType < TOVA_STYLE_TUPLE_TYPES ? cTova_Style_TupleTypeNames[t.fType] : "";
        if (t.fEnum != TOVA_STYLE_ENUM_ANON) {
            fPrint("  fType        = %s (%d)\n", type_name, t.fType);
            if (t.fEnum <= 206)
                fPrint("  fEnum        = %s(%d)\n", EnumDumpText(t.fEnum), t.fEnum);
            else
                fPrint("  fEnum        = (%d)\n", t.fEnum);
            return;
        }
        if (t.fType < TOVA_STYLE_TUPLE_INTEGER || t.fType > TOVA_STYLE_TUPLE_CLIPRECT) {
            TOVA_ASSERT_MSG(false, "value of an unknown tuple type");
            return;
        }
        fPrint("  fType        = %s (%d)\n", type_name, t.fType);
        const int32_t word = TStyleTuple_Word(&t, 0);
        const int32_t unit = t.fFlag & TOVA_STYLE_UNITMASK;
        switch (t.fType) {
        case TOVA_STYLE_TUPLE_INTEGER:
            fPrint("  fInteger     = %d %s\n", word, UnitText(unit));
            break;
        case TOVA_STYLE_TUPLE_FLOAT:
            fPrint("  fFloat       = %s %s\n", FixedText(word).fText, UnitText(unit));
            break;
        case TOVA_STYLE_TUPLE_BITFLAG:
            fPrint("  fBitFlag     = 0x%x\n", uint32_t(word));
            break;
        case TOVA_STYLE_TUPLE_PIX:
            fPrint("  fPix         = 0x%x\n", uint32_t(word));
            break;
        case TOVA_STYLE_TUPLE_COLOR: {
            const uint32_t c = uint32_t(word);
            switch (t.fFlag & TOVA_STYLE_COLORMASK) {
            case TOVA_STYLE_COLOR_HTML:
                fPrint("  fColor       = %s\n", ElementStyle_HTMLColorName(word));
                break;
            case TOVA_STYLE_COLOR_SYSTEM:
                fPrint("  fColor       = %s\n", ElementStyle_SystemColorName(word));
                break;
            case TOVA_STYLE_COLOR_HEX3:
                fPrint("  fColor       = #%01x%01x%01x\n", ((c >> 16) & 255) / 17, ((c >> 8) & 255) / 17,
                       (c & 255) / 17);
                break;
            case TOVA_STYLE_COLOR_RGB:
                fPrint("  fColor       = rgb(%d,%d,%d)\n", int32_t((c >> 16) & 255), int32_t((c >> 8) & 255),
                       int32_t(c & 255));
                break;
            default:
                fPrint("  fColor       = #%06x\n", c);
                break;
            }
            break;
        }
        case TOVA_STYLE_TUPLE_STRING:
            StringLine("  fString     = ", uint32_t(word));
            break;
        case TOVA_STYLE_TUPLE_URL:
            StringLine("  fURL        = ", uint32_t(word));
            break;
        case TOVA_STYLE_TUPLE_SCALARPAIR:
            for (int32_t which = 0; which < 2; ++which) {
                const uint16_t flag = TStyleTuple_PairFlag(&t, which);
                const int32_t value_word = TStyleTuple_Word(&t, 1 + which);
                const char* name = which ? "fY" : "fX";
                if (flag & TOVA_STYLE_SCALARPAIR_FLOAT)
                    fPrint("  %s           = %s %s\n", name, FixedText(value_word).fText,
                           UnitText(flag & TOVA_STYLE_UNITMASK));
                else
                    fPrint("  %s           = %d %s\n", name, value_word, UnitText(flag & TOVA_STYLE_UNITMASK));
            }
            break;
        case TOVA_STYLE_TUPLE_CLIPRECT: {
            static constexpr const char* kEdges[4] = {"TOP", "RIGHT", "BOTTOM", "LEFT"};
            for (int32_t edge = 0; edge < 4; ++edge) {
                const uint8_t flag = TStyleTuple_EdgeFlag(&t, edge);
                const int32_t value_word = TStyleTuple_EdgeValue(&t, edge);
                if (flag & TOVA_STYLE_CLIP_AUTO)
                    fPrint("  fValue[%s]   = (auto)\n", kEdges[edge]);
                else if (flag & TOVA_STYLE_SCALARPAIR_FLOAT)
                    fPrint("  fEdges[%s]   = %s %s\n", kEdges[edge], FixedText(value_word).fText,
                           UnitText(flag & TOVA_STYLE_UNITMASK));
                else
                    fPrint("  fValue[%s]   = %d %s\n", kEdges[edge], value_word, UnitText(flag & TOVA_STYLE_UNITMASK));
            }
            break;
        }
        default:
            break;
        }
    }

    TCSSDict* fDict;
    TCSSDictPrintProc fPrint;
};

}  // namespace

void TCSSDict_Dump(TCSSDict* dict, tova_bool verbose)
{
    if (!dict->fDictPrint) return;
    Dumper(dict).Run(verbose != 0);
}

void TCSSDict_DumpDeclaration(TCSSDict* dict, tova_pix decl)
{
    if (dict->fDictPrint) Dumper(dict).Declarations(decl, false);
}

void TCSSDict_DumpDeclarationList(TCSSDict* dict, tova_pix list)
{
    if (dict->fDictPrint) Dumper(dict).Declarations(list, true);
}
