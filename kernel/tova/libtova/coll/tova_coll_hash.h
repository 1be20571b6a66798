// Hash tables and token tables.
//
// THashTable is intrusive: the caller owns the entries and the bucket array,
// and the table reaches an entry only through the caller's functions, so
// entries may live in relocatable memory (an entry is located for each look).
// Token tables are constant keyword tables; a token is the address of its entry.
#pragma once

#include "tova/libtova/tova_base.h"

// An entry handle as the table sees it (a pix, a handle id, an offset into
// the owner's store); 0 is none. It is 32 bits wide because entries keep it
// in a 4-byte link field of their own record layout and the bucket array holds
// the same words. Never store a pointer here: use an id the owner resolves in
// its locate function.
using THashEntry = uint32_t;
static_assert(sizeof(THashEntry) == 4);

struct THashTable {
    int32_t fBucketOffset;  // from the header to the bucket array
    int16_t fBucketCount;
    int16_t fMask;          // count - 1 for a power of two, else 0
    int16_t fLinkOffset;    // where a located entry keeps the next entry of its bucket
    void* fLocateContext;
    void* fHashContext;
    const void* (*fKey)(const void* in_located);
    uint32_t (*fEntryHash)(void* in_hash_context, const void* in_key);
    uint32_t (*fKeyHash)(const void* in_key);
    tova_bool (*fEqual)(void* in_hash_context, const void* in_stored_key, const void* in_key, uint32_t in_hash);
    void* (*fLocate)(void* in_locate_context, THashEntry in_entry);
    void (*fUnlocate)(void* in_locate_context, THashEntry in_entry);
};

enum : uint32_t { TOVA_HASHTABLE_REPLACE = 1 };

void THashTable_Initialize(THashTable* self, int32_t in_bucket_count, int32_t in_link_offset, void* in_locate_context,
                           void* in_hash_context, const void* (*in_key)(const void*),
                           uint32_t (*in_entry_hash)(void*, const void*), uint32_t (*in_key_hash)(const void*),
                           tova_bool (*in_equal)(void*, const void*, const void*, uint32_t),
                           void* (*in_locate)(void*, THashEntry), void (*in_unlocate)(void*, THashEntry),
                           THashEntry* in_buckets);
// The locate and key functions of a table whose entries are items of the
// TVarBag given as its locate context, each item its own key: an item is
// locked only while the table looks at it.
void* THashTable_LockBagItem(void* in_bag, THashEntry in_entry);
void THashTable_UnlockBagItem(void* in_bag, THashEntry in_entry);
const void* THashTable_ItemIsKey(const void* in_located);
void THashTable_Finalize(THashTable* self);
THashEntry THashTable_Find(THashTable* self, const void* in_key, int32_t* out_bucket);
// The bucket a key goes in, with no entry looked at.
int32_t THashTable_BucketOf(const THashTable* self, const void* in_key);
void THashTable_InsertAt(THashTable* self, THashEntry in_entry, void* in_located, int32_t in_bucket);
[[nodiscard]] tova_bool THashTable_Insert(THashTable* self, THashEntry in_entry, THashEntry* out_replaced, uint32_t in_flags);
tova_bool THashTable_Remove(THashTable* self, THashEntry in_entry);

// ---- Token tables ----------------------------------------------------------------------------
struct TTokenTableSpec {
    int16_t fEntrySize;
    int16_t fBucketCount;
    int16_t fMask;
};

// The common head of every token entry; a table whose entries carry more
// fields declares them in a record whose first member is a TToken.
struct TToken {
    int32_t fNameOffset;
    uint16_t fHash16;
    int16_t fNextIndex;  // TOVA_TOKEN_END ends the chain
    int16_t fID;
    int16_t fNameLength;
};
static_assert(sizeof(TToken) == 12);

inline constexpr int16_t TOVA_TOKEN_END = 0x7FFF;

const TToken* TToken_FindICS(const TTokenTableSpec* in_spec, const char* in_pool, const void* in_entries,
                             const int16_t* in_heads, const char* in_name, int32_t in_len);
const TToken* TToken_FindSS(const TTokenTableSpec* in_spec, const char* in_pool, const void* in_entries,
                            const int16_t* in_heads, const char* in_name, int32_t in_len);
const TToken* TToken_FindIHashSS(const TTokenTableSpec* in_spec, const char* in_pool, const void* in_entries,
                                 const int16_t* in_heads, const char* in_name, int32_t in_len);
