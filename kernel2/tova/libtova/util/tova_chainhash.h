// Chained hash tables over the owner's entries: the table keeps only bucket
// heads and reaches each entry's record through the owner's lock and unlock
// procedures, so entries may live in relocatable memory.
//
// Insertion: TChainHash_Find with the new key and a place for the bucket;
// when it answers 0, TChainHash_LinkAt with that bucket and the new entry's
// located record.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// An entry as the table sees it: a 32-bit handle or id of the owner's (never
// an address: the bucket array and the link words are 32 bits wide).
using TChainHashEntry = uint32_t;

// Followed, at fBucketOffset from its start, by the bucket array (one entry
// per bucket, 0 when empty).
struct TChainHash {
    int16_t fBucketOffset;
    int16_t fBucketCount;
    int16_t fMask;        // fBucketCount - 1 for a power of two, else 0 (modulo)
    int16_t fLinkOffset;  // of the 32-bit link word inside an entry's record
    void* fLocateContext;  // handed to the lock and unlock procedures
    void* fHashContext;    // handed to the key-hash and compare procedures
    const void* (*fKey)(const void* in_record);
    uint32_t (*fEntryHash)(void* in_hash_context, const void* in_key);   // of a stored key
    uint32_t (*fKeyHash)(const void* in_query);                          // of a looked-up key
    tova_bool (*fEqual)(void* in_hash_context, const void* in_stored_key, const void* in_query, uint32_t in_hash);
    void* (*fLocate)(void* in_context, TChainHashEntry in_entry);  // lock: the record's address
    void (*fUnlocate)(void* in_context, TChainHashEntry in_entry);
};

using TChainHashKeyProc = const void* (*)(const void*);
using TChainHashKeyHashProc = uint32_t (*)(void*, const void*);
using TChainHashQueryHashProc = uint32_t (*)(const void*);
using TChainHashCompareProc = tova_bool (*)(void*, const void*, const void*, uint32_t);
using TChainHashLockProc = void* (*)(void*, TChainHashEntry);
using TChainHashUnlockProc = void (*)(void*, TChainHashEntry);

// Fills the record and clears the bucket array, which must lie within
// 32,767 bytes of the record (it normally follows it).
void TChainHash_Init(TChainHash* table, int32_t buckets, int32_t link_offset, void* context, void* compare_context,
                     TChainHashKeyProc key, TChainHashKeyHashProc key_hash, TChainHashQueryHashProc query_hash,
                     TChainHashCompareProc compare, TChainHashLockProc lock, TChainHashUnlockProc unlock,
                     TChainHashEntry* bucket_array);
// The matching entry or 0; the query's bucket goes to out_bucket (may be nil)
// even when nothing matches.
TChainHashEntry TChainHash_Find(TChainHash* table, const void* query, int32_t* out_bucket);
// Makes the entry, at its located record, the first of the bucket.
void TChainHash_LinkAt(TChainHash* table, TChainHashEntry entry, void* record, int32_t bucket);
// False when the entry is not in the table (which is then unchanged).
tova_bool TChainHash_Unlink(TChainHash* table, TChainHashEntry entry);

}  // namespace tova2
