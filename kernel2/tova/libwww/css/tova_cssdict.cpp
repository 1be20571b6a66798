// The rule dictionary: filing rules by subject, sharing selectors and values,
// the sheets' resources, the selector-text buffer and the debug dump.
#include "tova/libwww/css/tova_cssdict.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/netdoc/tova_html_elements.h"

namespace tova2 {

namespace {

// Keeps the parsed rules as records in one TVarBag, linked by tova_pix handles instead of
// pointers, with four chained hash tables over them. TCSSDict_AddRule files a selector under the
// entry for its subject element and shares identical selectors. TCSSDict_InternValue and
// TCSSDict_InternResult do the same for values and lookup results. Each of these looks a record up
// first and links a new one into the bucket that the failed lookup reported. Records are copied
// out and in or located briefly, and no located pointer is held across an allocation.
// TCSSDict_Setup must run before anything else, and TCSSDict_Tidy gives everything back.
void* LocateIn(void* bag, TChainHashEntry entry) { return TVarBag_Locate(static_cast<TVarBag*>(bag), entry); }
void UnlocateIn(void* bag, TChainHashEntry entry) { TVarBag_Unlocate(static_cast<TVarBag*>(bag), entry); }
const void* Itself(const void* record) { return record; }

// ---- Rule entries: keyed by {fSelId, kind} ----

uint32_t RuleHash(const TCSSRuleEntry* e)
{
    // In XML mode fSelId is a fixed-string handle, so the hash comes from the string. Id 0 has no
    // string to hash and takes 1, the same hash as TOVA_CSS_ANY_ELEMENT below; RuleEqual still
    // tells them apart by fKind.
    if (e->fKind == TOVA_CSS_SEL_XML)
        return e->fSelId ? uint32_t(TFixedString_HashCode(TFixedString{uint32_t(e->fSelId)})) : 1u;
    return e->fSelId == TOVA_CSS_ANY_ELEMENT ? 1u : uint32_t(e->fSelId);
}
uint32_t RuleEntryHash(void*, const void* key) { return RuleHash(static_cast<const TCSSRuleEntry*>(key)); }
// A query is a whole TCSSRuleEntry, but only fSelId and fKind take part in hashing and comparing,
// so its other fields can stay 0.
uint32_t RuleQueryHash(const void* query) { return RuleHash(static_cast<const TCSSRuleEntry*>(query)); }
tova_bool RuleEqual(void*, const void* stored, const void* query, uint32_t)
{
    const auto* a = static_cast<const TCSSRuleEntry*>(stored);
    const auto* b = static_cast<const TCSSRuleEntry*>(query);
    return a->fKind == b->fKind && a->fSelId == b->fSelId ? tova_true : tova_false;
}

// ---- Selectors: identical chains share one record ----

uint32_t SelectorHash(const TCSSSelector* s)
{
    // Mixes only fields of the selector record itself, so hashing needs no bag access. fSignature
    // must already hold the result of TCSSDict_SelectorKey, or equal selectors would land in
    // different buckets.
    return s->fSignature ^ s->fSpecificity ^ (s->fPseudo * 31u) ^ (s->fPedigree * 17u);
}
uint32_t SelectorEntryHash(void*, const void* key) { return SelectorHash(static_cast<const TCSSSelector*>(key)); }
uint32_t SelectorQueryHash(const void* query) { return SelectorHash(static_cast<const TCSSSelector*>(query)); }

// Compares two stretches of the selector-text buffer byte for byte, so letter case counts. Empty
// text and equal offsets are settled before the lock, which also covers a buffer that was never
// allocated.
bool SameText(TCSSDict* dict, const TCSSTextRef& a, const TCSSTextRef& b)
{
    if (a.fLength != b.fLength) return false;
    if (a.fLength == 0 || a.fOffset == b.fOffset) return true;
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(dict->fSelectorText));
    const bool same = std::memcmp(text + a.fOffset, text + b.fOffset, a.fLength) == 0;
    tova_std_vhandle_unlock(dict->fSelectorText);
    return same;
}

// Walks both chains in step, so order matters: ".a.b" and ".b.a" do not count as the same.
bool SameSimple(TCSSDict* dict, tova_pix a, tova_pix b)
{
    for (; a && b;) {
        TCSSSimpleSelector x{};
        TCSSSimpleSelector y{};
        TVarBag_CopyOut(&dict->fBag, a, 0, sizeof x, &x);
        TVarBag_CopyOut(&dict->fBag, b, 0, sizeof y, &y);
        if (x.fType != y.fType) return false;
        switch (x.fType) {
        case TOVA_CSS_SIMPLE_PSEUDO:
            // For a pseudo, fFirst is compared as two plain numbers and never read as a place in
            // the text buffer. The function form below does the same with fFirst.fOffset, and only
            // its fSecond is text.
            if (x.fFirst.fOffset != y.fFirst.fOffset || x.fFirst.fLength != y.fFirst.fLength) return false;
            break;
        case TOVA_CSS_SIMPLE_PSEUDO_FUNC:
            if (x.fFirst.fOffset != y.fFirst.fOffset || !SameText(dict, x.fSecond, y.fSecond)) return false;
            break;
        default:
            if (!SameText(dict, x.fFirst, y.fFirst) || !SameText(dict, x.fSecond, y.fSecond)) return false;
        }
        a = x.fNextPrecSelInfo;
        b = y.fNextPrecSelInfo;
    }
    // The loop stops when either chain ends. The handles are equal here only if both are nil, so a
    // chain that is merely the start of the other one fails.
    return a == b;
}

// The cheap fields are compared first, then the compounds one by one with their combinators. The
// signature covers the subject compound alone, so "div p" and "ul p" can agree up to this walk and
// are told apart by fSelId of the second compound.
tova_bool SelectorEqual(void* context, const void* stored, const void* query, uint32_t)
{
    auto* dict = static_cast<TCSSDict*>(context);
    const auto* a = static_cast<const TCSSSelector*>(stored);
    const auto* b = static_cast<const TCSSSelector*>(query);
    if (a->fSignature != b->fSignature || a->fSpecificity != b->fSpecificity || a->fPseudo != b->fPseudo ||
        a->fPedigree != b->fPedigree)
        return tova_false;
    tova_pix ca = a->fPrecSel;
    tova_pix cb = b->fPrecSel;
    while (ca && cb) {
        TCSSCompound x{};
        TCSSCompound y{};
        TVarBag_CopyOut(&dict->fBag, ca, 0, sizeof x, &x);
        TVarBag_CopyOut(&dict->fBag, cb, 0, sizeof y, &y);
        if (x.fSelId != y.fSelId || x.fKind != y.fKind || x.fCombinator != y.fCombinator ||
            !SameSimple(dict, x.fPrecSelInfo, y.fPrecSelInfo))
            return tova_false;
        ca = x.fNextPrecSel;
        cb = y.fNextPrecSel;
    }
    return ca == cb ? tova_true : tova_false;
}

// ---- Values: equal tuples share one record ----

int32_t TupleSize(const TStyleTuple* t)
{
    // A type outside the size table counts as 4 bytes, which keeps the table from being read past
    // its end.
    return t->fType < TOVA_STYLE_TUPLE_COUNT ? cTova_Style_TupleSizeTable[t->fType] : 4;
}
uint32_t TupleHash(const TStyleTuple* t)
{
    // Hashes the raw bytes of the tuple, unused ones and padding included. Tuples must therefore
    // be cleared before they are filled, or equal values will not be shared.
    return uint32_t(tova_ss_hashcode(reinterpret_cast<const char*>(t), TupleSize(t)));
}
uint32_t ValueEntryHash(void*, const void* key) { return TupleHash(&static_cast<const TCSSValue*>(key)->fTuple); }
// Stored keys are TCSSValue records while queries are bare tuples, so the two hash functions reach
// the tuple differently but must give the same number for it.
uint32_t ValueQueryHash(const void* query) { return TupleHash(static_cast<const TStyleTuple*>(query)); }
tova_bool ValueEqual(void*, const void* stored, const void* query, uint32_t)
{
    const TStyleTuple* a = &static_cast<const TCSSValue*>(stored)->fTuple;
    const auto* b = static_cast<const TStyleTuple*>(query);
    // The type test comes first because it makes both sizes equal; only then does the size of one
    // tuple hold for the other.
    return a->fType == b->fType && std::memcmp(a, b, size_t(TupleSize(a))) == 0 ? tova_true : tova_false;
}

// ---- Lookup results: {count, entries}; each entry's first word is its value handle ----

using ResultHead = TCSSLookUpResult;
using ResultEntry = TCSSLookUpEntry;
// Lets a lookup run on the caller's array before any record is built. The bag is carried along
// only for the check in ResultEqual.
struct ResultQuery {
    TVarBag* fBag;
    int32_t fCount;
    const ResultEntry* fEntries;
};
// Order-dependent: from h = 0, handles 8 then 12 give 628318 and then 2446684, while 12 then 8 end
// at 2182454. The low two bits of a handle are dropped. The comparison is signed, so a sum of
// 0x80000000 or more counts as negative and is kept unreduced.
uint32_t ResultHashStep(uint32_t h, tova_pix value)
{
    h = h + (value >> 2) * 314159u + (h ^ (h >> 1));
    return int32_t(h) >= 516595003 ? h % 516595003u : h;
}
// Only fDecl goes into the hash. Entries that differ in fPseudo or fKey share a bucket and are
// separated by ResultEqual.
uint32_t ResultHashOf(const ResultEntry* entries, int32_t count)
{
    uint32_t h = 0;
    for (int32_t i = 0; i < count; ++i)
        h = ResultHashStep(h, entries[i].fDecl);
    return h;
}
uint32_t ResultEntryHash(void*, const void* key)
{
    const auto* head = static_cast<const ResultHead*>(key);
    return ResultHashOf(head->fEntries, head->fCount);
}
uint32_t ResultQueryHash(const void* query)
{
    const auto* q = static_cast<const ResultQuery*>(query);
    return ResultHashOf(q->fEntries, q->fCount);
}
// The source order only placed an entry: results that differ in it alone are one.
tova_bool ResultEqual(void* context, const void* stored, const void* query, uint32_t)
{
    const auto* q = static_cast<const ResultQuery*>(query);
    // The results table is set up with the bag as its context, where the other three tables get
    // the dictionary.
    TOVA_ASSERT(static_cast<TVarBag*>(context) == q->fBag && "bag == arg->fBag");
    const auto* head = static_cast<const ResultHead*>(stored);
    if (head->fCount != q->fCount) return tova_false;
    for (int32_t i = 0; i < q->fCount; ++i) {
        const ResultEntry& a = head->fEntries[i];
        const ResultEntry& b = q->fEntries[i];
        if (a.fDecl != b.fDecl || a.fPseudo != b.fPseudo || a.fKey != b.fKey) return tova_false;
    }
    return tova_true;
}

// Only strings and URLs hold something to delete. Any other kind, TOVA_CSS_RESOURCE_RELEASED
// included, and a zero handle pass through without effect.
void ReleaseHandle(uint32_t handle, uint32_t kind)
{
    if (!handle) return;
    // URL values are URL strings, which are fixed strings too.
    if (kind == TOVA_CSS_RESOURCE_STRING || kind == TOVA_CSS_RESOURCE_URL) TFixedString_Delete(TFixedString{handle});
}

}  // namespace

// Fills caller-provided storage. The settings are kept by pointer and may be null, but must
// otherwise outlive the dictionary. The tables are given addresses inside dict (its bag and bucket
// arrays), so the struct must not be moved or copied by bytes afterwards.
tova_bool TCSSDict_Setup(TCSSDict* dict, const TCSSParserSettings* settings, tova_bool xml)
{
    // Clears the bucket arrays as well, so the tables start empty, and leaves fSelectorText nil,
    // which is how the first append knows to allocate.
    std::memset(dict, 0, sizeof *dict);
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TCSSDICT);
        if (!TVarBag_Init(&dict->fBag)) return tova_false;
    }
    dict->fSettings = settings;
    dict->fFlags = xml ? uint32_t(TOVA_CSS_DICT_XML) : 0u;
    dict->fMessageProc = settings ? settings->fMessageProc : nullptr;
    TChainHash_Init(&dict->fRules, TOVA_CSS_RULE_BUCKETS, int32_t(offsetof(TCSSRuleEntry, fHashNext)), &dict->fBag,
                    dict, Itself, RuleEntryHash, RuleQueryHash, RuleEqual, LocateIn, UnlocateIn, dict->fRuleBuckets);
    TChainHash_Init(&dict->fSelectors, TOVA_CSS_SELECTOR_BUCKETS, int32_t(offsetof(TCSSSelector, fHashNext)),
                    &dict->fBag, dict, Itself, SelectorEntryHash, SelectorQueryHash, SelectorEqual, LocateIn,
                    UnlocateIn, dict->fSelectorBuckets);
    TChainHash_Init(&dict->fValues, TOVA_CSS_VALUE_BUCKETS, int32_t(offsetof(TCSSValue, fHashNext)), &dict->fBag, dict,
                    Itself, ValueEntryHash, ValueQueryHash, ValueEqual, LocateIn, UnlocateIn, dict->fValueBuckets);
    TChainHash_Init(&dict->fResults, TOVA_CSS_RESULT_BUCKETS, int32_t(offsetof(ResultHead, fHashNext)), &dict->fBag,
                    &dict->fBag, Itself, ResultEntryHash, ResultQueryHash, ResultEqual, LocateIn, UnlocateIn,
                    dict->fResultBuckets);
    return tova_true;
}

void TCSSDict_Tidy(TCSSDict* dict)
{
    if (dict->fSelectorText) tova_std_vhandle_free(dict->fSelectorText);
    dict->fSelectorText = tova_vhandle_nil;
    dict->fSelectorTextUsed = dict->fSelectorTextSize = 0;
    // The resource list lives in the bag, so the strings have to be released before TVarBag_Reset
    // drops the nodes that name them.
    TCSSDict_ReleaseResources(dict, dict->fResources);
    dict->fResources = 0;
    TVarBag_Reset(&dict->fBag);
    TMemNode_Done(&dict->fBag.fNode);
    // The buckets hold handles to items that are gone now; left in place, a later lookup would
    // follow them.
    std::memset(dict->fRuleBuckets, 0, sizeof dict->fRuleBuckets);
    std::memset(dict->fSelectorBuckets, 0, sizeof dict->fSelectorBuckets);
    std::memset(dict->fValueBuckets, 0, sizeof dict->fValueBuckets);
    std::memset(dict->fResultBuckets, 0, sizeof dict->fResultBuckets);
}

// Returns a zeroed item, or 0 if the bag cannot supply one. Callers rely on the zeroes: every link
// field in a new record starts out nil.
tova_pix TCSSDict_Alloc(TCSSDict* dict, int32_t size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCSSDICT);
    const tova_pix item = TVarBag_AddItem(&dict->fBag, size);
    if (item) {
        void* p = TVarBag_Locate(&dict->fBag, item);
        std::memset(p, 0, size_t(size));
        TVarBag_Unlocate(&dict->fBag, item);
    }
    return item;
}

void TCSSDict_Free(TCSSDict* dict, tova_pix item)
{
    if (item) TVarBag_RemoveItem(&dict->fBag, item);
}

void* TCSSDict_Locate(TCSSDict* dict, tova_pix item) { return TVarBag_Locate(&dict->fBag, item); }
void TCSSDict_Unlocate(TCSSDict* dict, tova_pix item) { TVarBag_Unlocate(&dict->fBag, item); }

// Takes over the handle whatever happens. If no node can be allocated the handle is released at
// once and 0 comes back, so the caller must use the returned value and never delete the handle
// itself.
uint32_t TCSSDict_RegisterResource(TCSSDict* dict, uint32_t handle, uint32_t kind)
{
    const tova_pix node = TCSSDict_Alloc(dict, sizeof(TCSSResource));
    if (!node) {
        ReleaseHandle(handle, kind);
        return 0;
    }
    // The new node goes to the front, so the list runs from the newest resource to the oldest.
    const TCSSResource r{dict->fResources, kind, handle};
    TVarBag_CopyIn(&dict->fBag, node, 0, sizeof r, &r);
    dict->fResources = node;
    return handle;
}

// Releases the given node and all that were registered before it. The nodes stay in the bag and
// dict->fResources is untouched.
void TCSSDict_ReleaseResources(TCSSDict* dict, tova_pix list)
{
    for (tova_pix node = list; node;) {
        TCSSResource r{};
        TVarBag_CopyOut(&dict->fBag, node, 0, sizeof r, &r);
        ReleaseHandle(r.fHandle, r.fKind);
        // Marking the node and zeroing its handle makes a second walk over the same nodes
        // harmless; without it the strings would be deleted twice.
        r.fKind = TOVA_CSS_RESOURCE_RELEASED;
        r.fHandle = 0;
        TVarBag_CopyIn(&dict->fBag, node, 0, sizeof r, &r);
        node = r.fNext;
    }
}

// Adds the text and a closing zero, and hands back an offset and a length. Offsets stay right when
// the buffer is reallocated, which a pointer would not. If allocation fails, out_ref and the used
// count are unchanged. length must not be negative.
tova_bool TCSSDict_AppendSelectorText(TCSSDict* dict, const char* text, int32_t length, TCSSTextRef* out_ref)
{
    const uint32_t need = dict->fSelectorTextUsed + uint32_t(length) + 1;
    if (!dict->fSelectorText) {
        // The first block has at least 4096 bytes; later growth is to the exact need. A first text
        // of 10 bytes gets 4096, the reference {0, 10} and a used count of 11, so the next text
        // starts at offset 11.
        const uint32_t size = uint32_t(length) + 1 > 4096 ? uint32_t(length) + 1 : 4096;
        TovaMemoryFromScope from(TOVA_MEMFROM_TCSSDICT);
        dict->fSelectorText = tova_std_vhandle_alloc(int32_t(size));
        if (!dict->fSelectorText) return tova_false;
        dict->fSelectorTextSize = size;
    } else if (need > dict->fSelectorTextSize) {
        if (!tova_std_vhandle_realloc(dict->fSelectorText, int32_t(need))) return tova_false;
        dict->fSelectorTextSize = need;
    }
    char* buffer = static_cast<char*>(tova_std_vhandle_lock(dict->fSelectorText));
    std::memcpy(buffer + dict->fSelectorTextUsed, text, size_t(length));
    buffer[dict->fSelectorTextUsed + uint32_t(length)] = 0;
    tova_std_vhandle_unlock(dict->fSelectorText);
    *out_ref = TCSSTextRef{dict->fSelectorTextUsed, uint32_t(length)};
    dict->fSelectorTextUsed = need;
    return tova_true;
}

// Copies the text out with a closing zero and returns the length without it. A reference beyond
// the used part gives an empty string, and with a size of 0 or less the buffer is not touched.
int32_t TCSSDict_SelectorText(TCSSDict* dict, const TCSSTextRef* ref, char* buffer, int32_t size)
{
    if (size <= 0) return 0;
    int32_t n = 0;
    if (dict->fSelectorText && ref->fOffset + ref->fLength <= dict->fSelectorTextUsed) {
        // One byte is kept for the closing zero: 10 characters into a buffer of 4 copy 3.
        n = int32_t(ref->fLength) < size - 1 ? int32_t(ref->fLength) : size - 1;
        const char* text = static_cast<const char*>(tova_std_vhandle_lock(dict->fSelectorText));
        std::memcpy(buffer, text + ref->fOffset, size_t(n));
        tova_std_vhandle_unlock(dict->fSelectorText);
    }
    buffer[n] = 0;
    return n;
}

// Returns the handle of a record holding this tuple, or 0 if none can be allocated. Since the
// record may be shared by many declarations, it must not be changed in place.
tova_pix TCSSDict_InternValue(TCSSDict* dict, const TStyleTuple* tuple)
{
    // With TOVA_CSS_SETTINGS_UNSHARED set, each call makes its own record and leaves it out of the
    // hash table, so no later lookup can find it.
    const bool shared = !(dict->fSettings && (dict->fSettings->fFlags & TOVA_CSS_SETTINGS_UNSHARED));
    int32_t bucket = 0;
    if (shared)
        if (const tova_pix found = TChainHash_Find(&dict->fValues, tuple, &bucket)) return found;
    const int32_t size = TupleSize(tuple);
    // Room for the 4-byte chain link plus only the bytes this tuple type uses. The record can be
    // shorter than a full TCSSValue, so readers must copy no more than the type's size.
    const tova_pix value = TCSSDict_Alloc(dict, 4 + size);
    if (!value) return 0;
    auto* record = static_cast<TCSSValue*>(TVarBag_Locate(&dict->fBag, value));
    std::memcpy(&record->fTuple, tuple, size_t(size));
    record->fHashNext = 0;
    if (shared) TChainHash_LinkAt(&dict->fValues, value, record, bucket);
    TVarBag_Unlocate(&dict->fBag, value);
    return value;
}

tova_pix TCSSDict_FindRuleEntry(TCSSDict* dict, int32_t subject_id, uint16_t subject_kind)
{
    const TCSSRuleEntry query{subject_id, subject_kind, 0, 0, 0};
    // No bucket is asked for because nothing will be linked; a nil result means that no rule names
    // this subject.
    return TChainHash_Find(&dict->fRules, &query, nullptr);
}

// Gives the same hash as ResultHashOf when values holds the fDecl handles of the entries in the
// same order; both must keep using ResultHashStep.
uint32_t TCSSDict_ResultHash(const tova_pix* values, int32_t count)
{
    uint32_t h = 0;
    for (int32_t i = 0; i < count; ++i)
        h = ResultHashStep(h, values[i]);
    return h;
}

// out_made is true only for a newly stored result. A nil return with out_made false means
// allocation failed. A record that was found may carry the source order of the result first
// stored, as ResultEqual ignores it.
tova_pix TCSSDict_InternResult(TCSSDict* dict, const TCSSLookUpEntry* entries, int32_t count, tova_bool* out_made)
{
    *out_made = tova_false;
    const ResultQuery query{&dict->fBag, count, entries};
    int32_t bucket = 0;
    if (const tova_pix found = TChainHash_Find(&dict->fResults, &query, &bucket)) return found;
    const tova_pix item = TCSSDict_Alloc(dict, TCSSLookUpResult_Size(count));
    if (!item) return tova_pix_nil;
    auto* record = static_cast<TCSSLookUpResult*>(TVarBag_Locate(&dict->fBag, item));
    record->fCount = count;
    std::memcpy(record->fEntries, entries, sizeof(TCSSLookUpEntry) * size_t(count));
    TChainHash_LinkAt(&dict->fResults, item, record, bucket);
    TVarBag_Unlocate(&dict->fBag, item);
    *out_made = tova_true;
    return item;
}

// Derives two numbers from the subject compound alone. The filter has bit 31 for an ID and bits 0
// to 30 for class names. The signature feeds SelectorHash. A selector without compounds gives 0
// for both.
uint32_t TCSSDict_SelectorKey(TCSSDict* dict, tova_pix selector, uint32_t* out_signature)
{
    TCSSSelector s{};
    TVarBag_CopyOut(&dict->fBag, selector, 0, sizeof s, &s);
    uint32_t filter = 0;
    uint32_t signature = 0;
    if (s.fPrecSel) {
        TCSSCompound subject{};
        TVarBag_CopyOut(&dict->fBag, s.fPrecSel, 0, sizeof subject, &subject);
        for (tova_pix p = subject.fPrecSelInfo; p;) {
            TCSSSimpleSelector simple{};
            TVarBag_CopyOut(&dict->fBag, p, 0, sizeof simple, &simple);
            // Combined by XOR, so two simple selectors of one type cancel their type bit: ".a.b"
            // leaves just the two class hashes mixed.
            signature ^= 1u << simple.fType;
            if (simple.fType == TOVA_CSS_SIMPLE_ID) filter |= 0x80000000u;
            if (simple.fType >= TOVA_CSS_SIMPLE_ATTR && simple.fType <= TOVA_CSS_SIMPLE_ATTR_DASH &&
                dict->fSelectorText) {
                // Read in place: a class name of any length hashes whole.
                const char* text = static_cast<const char*>(tova_std_vhandle_lock(dict->fSelectorText));
                if (tova_ss_iequal_ss(text + simple.fFirst.fOffset, int32_t(simple.fFirst.fLength), "class", 5)) {
                    // A dash match compares only the value's first part, whose
                    // hash the element's whole class value does not give.
                    if (simple.fType == TOVA_CSS_SIMPLE_ATTR || simple.fType == TOVA_CSS_SIMPLE_ATTR_DASH) {
                        // No single bit can stand for these two forms, so all 31 class bits are
                        // set; the ID bit is left alone.
                        filter |= 0x7FFFFFFFu;
                    } else {
                        const uint32_t h = uint32_t(
                            tova_ss_ihashcode(text + simple.fSecond.fOffset, int32_t(simple.fSecond.fLength)));
                        // Taking the remainder by 31 keeps class bits off bit 31. A hash of 100
                        // gives 100 % 31 = 7, so 0x80, and 0x80000080 if the compound also has an
                        // ID.
                        filter |= 1u << (h % 31);
                        signature ^= h;
                    }
                }
                tova_std_vhandle_unlock(dict->fSelectorText);
            }
            p = simple.fNextPrecSelInfo;
        }
    }
    *out_signature = signature;
    return filter;
}

// On success the dictionary owns the selector and the declarations, and the selector may already
// have been freed as a duplicate, so the caller must not use its handle again. On failure neither
// is freed and both stay with the caller; an empty rule entry may remain, which the next call for
// that subject finds and uses.
tova_bool TCSSDict_AddRule(TCSSParser* parser, tova_pix selector, tova_pix decl_list, int32_t subject_id,
                           uint16_t subject_kind)
{
    TCSSDict* dict = &parser->fDict;
    int32_t bucket = 0;
    const TCSSRuleEntry query{subject_id, subject_kind, 0, 0, 0};
    tova_pix entry = TChainHash_Find(&dict->fRules, &query, &bucket);
    if (!entry) {
        entry = TCSSDict_Alloc(dict, sizeof(TCSSRuleEntry));
        if (!entry) return tova_false;
        auto* e = static_cast<TCSSRuleEntry*>(TVarBag_Locate(&dict->fBag, entry));
        *e = query;
        TChainHash_LinkAt(&dict->fRules, entry, e, bucket);
        TVarBag_Unlocate(&dict->fBag, entry);
    }
    const tova_pix node = TCSSDict_Alloc(dict, sizeof(TCSSDeclList));
    if (!node) return tova_false;
    const TCSSDeclList list{decl_list, 0};
    TVarBag_CopyIn(&dict->fBag, node, 0, sizeof list, &list);

    TCSSSelector s{};
    TVarBag_CopyOut(&dict->fBag, selector, 0, sizeof s, &s);
    s.fDeclList = node;
    if (s.fPedigree) dict->fFlags |= TOVA_CSS_DICT_PEDIGREE;
    TVarBag_CopyIn(&dict->fBag, selector, 0, sizeof s, &s);
    // The key has to be computed before the lookup below, because the signature is part of both
    // the hash and the comparison.
    s.fClassFilter = TCSSDict_SelectorKey(dict, selector, &s.fSignature);
    TVarBag_CopyIn(&dict->fBag, selector, 0, sizeof s, &s);

    // This reuses bucket: it held the place in the rule table and now receives the one in the
    // selector table for the link further down. The new selector is not linked yet, so it cannot
    // find itself.
    if (const tova_pix same = TChainHash_Find(&dict->fSelectors, &s, &bucket)) {
        TCSSSelector old{};
        TVarBag_CopyOut(&dict->fBag, same, 0, sizeof old, &old);
        tova_pix* link = &old.fDeclList;
        tova_pix holder = 0;
        // Finds the last node so that the new declarations go to the end. Filing "p.a" twice
        // leaves one selector whose list runs from the first block to the second, in source order.
        for (tova_pix n = old.fDeclList; n;) {
            TCSSDeclList d{};
            TVarBag_CopyOut(&dict->fBag, n, 0, sizeof d, &d);
            holder = n;
            n = d.fNextDeclList;
        }
        if (holder) {
            TVarBag_CopyIn(&dict->fBag, holder, offsetof(TCSSDeclList, fNextDeclList), sizeof(tova_pix), &node);
        } else {
            *link = node;
            TVarBag_CopyIn(&dict->fBag, same, 0, sizeof old, &old);
        }
        // The duplicate's compounds and record go, but its declaration node does not, as that now
        // hangs on the selector already stored.
        TCSSDict_FreeCompounds(dict, s.fPrecSel);
        TCSSDict_Free(dict, selector);
        return tova_true;
    }
    TCSSRuleEntry e{};
    TVarBag_CopyOut(&dict->fBag, entry, 0, sizeof e, &e);
    // New selectors go to the front of the entry's list, so it runs from the last filed to the
    // first.
    s.fNextSel = e.fSel;
    auto* located = static_cast<TCSSSelector*>(TVarBag_Locate(&dict->fBag, selector));
    *located = s;
    // Linking must follow the copy of s: it sets the chain link inside the stored record, and
    // writing s over it later would cut the bucket's chain.
    TChainHash_LinkAt(&dict->fSelectors, selector, located, bucket);
    TVarBag_Unlocate(&dict->fBag, selector);
    e.fSel = selector;
    TVarBag_CopyIn(&dict->fBag, entry, 0, sizeof e, &e);
    return tova_true;
}

// ---- Freeing ----

namespace {

// Frees a chain of items linked by the word at next_offset.
void FreeChain(TCSSDict* dict, tova_pix item, size_t next_offset)
{
    while (item) {
        tova_pix next = 0;
        // The link is read before the item is freed, since its contents cannot be relied on
        // afterwards.
        TVarBag_CopyOut(&dict->fBag, item, int32_t(next_offset), sizeof next, &next);
        TCSSDict_Free(dict, item);
        item = next;
    }
}

}  // namespace

void TCSSDict_FreeSimpleSelectors(TCSSDict* dict, tova_pix simple)
{
    FreeChain(dict, simple, offsetof(TCSSSimpleSelector, fNextPrecSelInfo));
}

void TCSSDict_FreeCompounds(TCSSDict* dict, tova_pix compound)
{
    while (compound) {
        TCSSCompound c{};
        TVarBag_CopyOut(&dict->fBag, compound, 0, sizeof c, &c);
        TCSSDict_FreeSimpleSelectors(dict, c.fPrecSelInfo);
        TCSSDict_Free(dict, compound);
        compound = c.fNextPrecSel;
    }
}

// Frees the declarations only. Their values stay, because interned values may be in use by other
// declarations.
void TCSSDict_FreeDeclarations(TCSSDict* dict, tova_pix decl) { FreeChain(dict, decl, offsetof(TCSSDecl, fNextDecl)); }

// Frees each node together with its declarations, so no declaration chain may hang on more than
// one of the nodes freed.
void TCSSDict_FreeDeclLists(TCSSDict* dict, tova_pix node)
{
    while (node) {
        TCSSDeclList d{};
        TVarBag_CopyOut(&dict->fBag, node, 0, sizeof d, &d);
        TCSSDict_FreeDeclarations(dict, d.fDecl);
        TCSSDict_Free(dict, node);
        node = d.fNextDeclList;
    }
}

// Frees along fNextSel, the list of one rule entry. Neither the entry nor the selector buckets are
// updated, so the caller must clear those handles before the next lookup.
void TCSSDict_FreeSelectors(TCSSDict* dict, tova_pix selector)
{
    while (selector) {
        TCSSSelector s{};
        TVarBag_CopyOut(&dict->fBag, selector, 0, sizeof s, &s);
        TCSSDict_FreeCompounds(dict, s.fPrecSel);
        TCSSDict_FreeDeclLists(dict, s.fDeclList);
        TCSSDict_Free(dict, selector);
        selector = s.fNextSel;
    }
}

// Follows the hash links, so from the head of a bucket it frees that whole bucket. The head itself
// keeps the old handle until the caller resets it.
void TCSSDict_FreeValueChain(TCSSDict* dict, tova_pix value) { FreeChain(dict, value, offsetof(TCSSValue, fHashNext)); }

}  // namespace tova2
