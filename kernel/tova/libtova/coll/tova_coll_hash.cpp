// Hash tables and token tables: chained lookup through caller functions, and
// the lookups of the constant keyword tables.
#include "tova/libtova/coll/tova_coll_hash.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/coll/tova_coll_vbag.h"

namespace {

THashEntry* Buckets(THashTable* self) { return reinterpret_cast<THashEntry*>(reinterpret_cast<uint8_t*>(self) + self->fBucketOffset); }

int32_t BucketOf(const THashTable* self, uint32_t h)
{
    return self->fMask ? int32_t(h & uint32_t(self->fMask)) : int32_t(h % uint32_t(self->fBucketCount));
}

THashEntry LinkOf(const THashTable* self, const void* located)
{
    // The link field may sit at any offset of the entry's record: read its
    // four bytes only, never past them into the owner's next field.
    THashEntry next;
    memcpy(&next, static_cast<const uint8_t*>(located) + self->fLinkOffset, sizeof(next));
    return next;
}

void SetLink(const THashTable* self, void* located, THashEntry next)
{
    memcpy(static_cast<uint8_t*>(located) + self->fLinkOffset, &next, sizeof(next));
}

}  // namespace

void THashTable_Initialize(THashTable* self, int32_t in_bucket_count, int32_t in_link_offset, void* in_locate_context,
                           void* in_hash_context, const void* (*in_key)(const void*),
                           uint32_t (*in_entry_hash)(void*, const void*), uint32_t (*in_key_hash)(const void*),
                           tova_bool (*in_equal)(void*, const void*, const void*, uint32_t),
                           void* (*in_locate)(void*, THashEntry), void (*in_unlocate)(void*, THashEntry),
                           THashEntry* in_buckets)
{
    TOVA_ASSERT(in_bucket_count > 0 && in_bucket_count <= INT16_MAX);
    if (in_bucket_count <= 0 || in_bucket_count > INT16_MAX) in_bucket_count = 1;
    self->fBucketOffset = int32_t(reinterpret_cast<uint8_t*>(in_buckets) - reinterpret_cast<uint8_t*>(self));
    self->fBucketCount = int16_t(in_bucket_count);
    self->fMask = (in_bucket_count & (in_bucket_count - 1)) == 0 ? int16_t(in_bucket_count - 1) : int16_t(0);
    self->fLinkOffset = int16_t(in_link_offset);
    self->fLocateContext = in_locate_context;
    self->fHashContext = in_hash_context;
    self->fKey = in_key;
    self->fEntryHash = in_entry_hash;
    self->fKeyHash = in_key_hash;
    self->fEqual = in_equal;
    self->fLocate = in_locate;
    self->fUnlocate = in_unlocate;
    memset(in_buckets, 0, size_t(in_bucket_count) * sizeof(THashEntry));
}

void* THashTable_LockBagItem(void* in_bag, THashEntry in_entry)
{
    return TVarBag_LockItem(static_cast<TVarBag*>(in_bag), tova_pix(in_entry));
}

void THashTable_UnlockBagItem(void* in_bag, THashEntry in_entry)
{
    TVarBag_UnlockItem(static_cast<TVarBag*>(in_bag), tova_pix(in_entry));
}

const void* THashTable_ItemIsKey(const void* in_located) { return in_located; }

void THashTable_Finalize(THashTable* self) { memset(static_cast<void*>(self), 0xCC, sizeof(*self)); }

THashEntry THashTable_Find(THashTable* self, const void* in_key, int32_t* out_bucket)
{
    const uint32_t h = self->fKeyHash(in_key);
    const int32_t b = BucketOf(self, h);
    if (out_bucket) *out_bucket = b;
    for (THashEntry e = Buckets(self)[b]; e != 0;) {
        const void* located = self->fLocate(self->fLocateContext, e);
        const bool equal = self->fEqual(self->fHashContext, self->fKey(located), in_key, h);
        const THashEntry next = LinkOf(self, located);
        self->fUnlocate(self->fLocateContext, e);
        if (equal) return e;
        e = next;
    }
    return 0;
}

int32_t THashTable_BucketOf(const THashTable* self, const void* in_key) { return BucketOf(self, self->fKeyHash(in_key)); }

void THashTable_InsertAt(THashTable* self, THashEntry in_entry, void* in_located, int32_t in_bucket)
{
    THashEntry* buckets = Buckets(self);
    SetLink(self, in_located, buckets[in_bucket]);
    buckets[in_bucket] = in_entry;
}

tova_bool THashTable_Insert(THashTable* self, THashEntry in_entry, THashEntry* out_replaced, uint32_t in_flags)
{
    if (out_replaced) *out_replaced = 0;
    void* located = self->fLocate(self->fLocateContext, in_entry);
    int32_t b = 0;
    const THashEntry present = THashTable_Find(self, self->fKey(located), &b);
    if (present) {
        if (!(in_flags & TOVA_HASHTABLE_REPLACE)) {
            self->fUnlocate(self->fLocateContext, in_entry);
            return tova_false;
        }
        THashTable_Remove(self, present);
        if (out_replaced) *out_replaced = present;
    }
    THashTable_InsertAt(self, in_entry, located, b);
    self->fUnlocate(self->fLocateContext, in_entry);
    return tova_true;
}

tova_bool THashTable_Remove(THashTable* self, THashEntry in_entry)
{
    const void* located = self->fLocate(self->fLocateContext, in_entry);
    const uint32_t h = self->fEntryHash(self->fHashContext, self->fKey(located));
    self->fUnlocate(self->fLocateContext, in_entry);
    THashEntry* head = &Buckets(self)[BucketOf(self, h)];
    THashEntry prev = 0;
    for (THashEntry e = *head; e != 0;) {
        const THashEntry next = LinkOf(self, self->fLocate(self->fLocateContext, e));
        self->fUnlocate(self->fLocateContext, e);
        if (e == in_entry) {
            if (prev) {
                SetLink(self, self->fLocate(self->fLocateContext, prev), next);
                self->fUnlocate(self->fLocateContext, prev);
            } else {
                *head = next;
            }
            return tova_true;
        }
        prev = e;
        e = next;
    }
    return tova_false;
}

// ---- Token tables ----------------------------------------------------------------------------

namespace {

enum class Match : uint8_t { IgnoreCase, Exact };

const TToken* Find(const TTokenTableSpec* desc, const char* pool, const void* entries, const int16_t* heads,
                   const char* name, int32_t len, uint32_t h, Match match)
{
    if (desc->fBucketCount <= 0 || len < 0) return nullptr;
    const int32_t b = desc->fMask ? int32_t(h & uint32_t(desc->fMask)) : int32_t(h % uint32_t(desc->fBucketCount));
    const uint8_t* base = static_cast<const uint8_t*>(entries);
    for (int32_t e = heads[b]; e != TOVA_TOKEN_END && e >= 0;) {
        const TToken* token = reinterpret_cast<const TToken*>(base + int64_t(e) * desc->fEntrySize);
        if (token->fHash16 == uint16_t(h & 0xFFFF) && token->fNameLength == len) {
            const char* stored = pool + token->fNameOffset;
            const bool equal = match == Match::IgnoreCase ? tova_ss_istreq_ss(stored, len, name, len)
                                                          : tova_ss_streq_ss(stored, len, name, len);
            if (equal) return token;
        }
        e = token->fNextIndex;
    }
    return nullptr;
}

}  // namespace

const TToken* TToken_FindICS(const TTokenTableSpec* in_spec, const char* in_pool, const void* in_entries,
                             const int16_t* in_heads, const char* in_name, int32_t in_len)
{
    return Find(in_spec, in_pool, in_entries, in_heads, in_name, in_len, uint32_t(tova_ss_ihash(in_name, in_len)),
                Match::IgnoreCase);
}

const TToken* TToken_FindSS(const TTokenTableSpec* in_spec, const char* in_pool, const void* in_entries,
                            const int16_t* in_heads, const char* in_name, int32_t in_len)
{
    return Find(in_spec, in_pool, in_entries, in_heads, in_name, in_len, uint32_t(tova_ss_hash(in_name, in_len)),
                Match::Exact);
}

const TToken* TToken_FindIHashSS(const TTokenTableSpec* in_spec, const char* in_pool, const void* in_entries,
                                 const int16_t* in_heads, const char* in_name, int32_t in_len)
{
    return Find(in_spec, in_pool, in_entries, in_heads, in_name, in_len, uint32_t(tova_ss_ihash(in_name, in_len)),
                Match::Exact);
}
