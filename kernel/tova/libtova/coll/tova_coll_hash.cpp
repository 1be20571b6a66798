// Hash tables and token tables: chained lookup through caller functions, and
// the lookups of the constant keyword tables.
#include "tova/libtova/coll/tova_coll_hash.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/coll/tova_coll_hash_chain.h"
#include "tova/libtova/coll/tova_coll_vbag.h"

namespace chain = tova_hash_chain;

// Sets the table up over a bucket array the caller provides. The header keeps the distance to that
// array, not its address, so the two must hold their relative position for as long as the table is
// in use.
void THashTable_Initialize(THashTable* self, int32_t in_bucket_count, int32_t in_link_offset, void* in_locate_context,
                           void* in_hash_context, const void* (*in_key)(const void*),
                           uint32_t (*in_entry_hash)(void*, const void*), uint32_t (*in_key_hash)(const void*),
                           tova_bool (*in_equal)(void*, const void*, const void*, uint32_t),
                           void* (*in_locate)(void*, THashEntry), void (*in_unlocate)(void*, THashEntry),
                           THashEntry* in_buckets)
{
    TOVA_ASSERT(in_bucket_count > 0 && in_bucket_count <= INT16_MAX);
    // Where the assertion does not stop the run, a bad count becomes one bucket, so no lookup
    // divides by zero. MaskFor(1) is 0, hence the bucket is the hash modulo 1, which is 0, and
    // every entry shares one chain.
    if (in_bucket_count <= 0 || in_bucket_count > INT16_MAX) in_bucket_count = 1;
    chain::Fill(self, in_bucket_count, in_link_offset, in_locate_context, in_hash_context, in_key, in_entry_hash,
                in_key_hash, in_equal, in_locate, in_unlocate, in_buckets);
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

// Overwrites the header, its function pointers included; the bucket array and the entries are left
// to their owner.
void THashTable_Finalize(THashTable* self) { memset(static_cast<void*>(self), 0xCC, sizeof(*self)); }

THashEntry THashTable_Find(THashTable* self, const void* in_key, int32_t* out_bucket)
{
    return chain::Find(self, in_key, out_bucket);
}

int32_t THashTable_BucketOf(const THashTable* self, const void* in_key)
{
    return chain::BucketOf(self, self->fKeyHash(in_key));
}

// Makes no search for an equal key, so the caller must have ruled one out. The bucket must be the
// one THashTable_Find or THashTable_BucketOf gave for this entry's key, or later lookups walk
// another chain.
void THashTable_InsertAt(THashTable* self, THashEntry in_entry, void* in_located, int32_t in_bucket)
{
    chain::LinkAt(self, in_entry, in_located, in_bucket);
}

// The new entry stays located from the reading of its key until its link word is written, and is
// given back on both ways out. Without the replace flag an equal key leaves the table as it was.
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
        // b names a bucket, not a place in its chain, so it still holds after the old entry has
        // been unlinked.
        THashTable_Remove(self, present);
        if (out_replaced) *out_replaced = present;
    }
    THashTable_InsertAt(self, in_entry, located, b);
    self->fUnlocate(self->fLocateContext, in_entry);
    return tova_true;
}

tova_bool THashTable_Remove(THashTable* self, THashEntry in_entry) { return chain::Unlink(self, in_entry); }

// ---- Token tables ----------------------------------------------------------------------------

namespace {

enum class Match : uint8_t { IgnoreCase, Exact };

const TToken* Find(const TTokenTableSpec* desc, const char* pool, const void* entries, const int16_t* heads,
                   const char* name, int32_t len, uint32_t h, Match match)
{
    if (desc->fBucketCount <= 0 || len < 0) return nullptr;
    // With a mask of 7, hash 0x1234D goes to bucket 5; with a mask of 0 and 10 buckets, it goes to
    // 74573 % 10 = 3.
    const int32_t b = desc->fMask ? int32_t(h & uint32_t(desc->fMask)) : int32_t(h % uint32_t(desc->fBucketCount));
    const uint8_t* base = static_cast<const uint8_t*>(entries);
    for (int32_t e = heads[b]; e != TOVA_TOKEN_END && e >= 0;) {
        // The step comes from the spec because a table's records may be longer than a TToken:
        // entry 5 of 20-byte records starts at byte 100.
        const TToken* token = reinterpret_cast<const TToken*>(base + int64_t(e) * desc->fEntrySize);
        // The 16 hash bits and the length weed out most entries cheaply. Different names can still
        // agree in both, so the text decides.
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

// Looks in the chain chosen by the same hash as TToken_FindICS but asks for the exact spelling, so
// a name that differs in case is refused.
const TToken* TToken_FindIHashSS(const TTokenTableSpec* in_spec, const char* in_pool, const void* in_entries,
                                 const int16_t* in_heads, const char* in_name, int32_t in_len)
{
    return Find(in_spec, in_pool, in_entries, in_heads, in_name, in_len, uint32_t(tova_ss_ihash(in_name, in_len)),
                Match::Exact);
}
