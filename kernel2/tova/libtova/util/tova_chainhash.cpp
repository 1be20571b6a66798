// Chained hash tables: the second line's record over the chain walks both
// code lines share.
#include "tova/libtova/util/tova_chainhash.h"

#include "kernel/tova/libtova/coll/tova_coll_hash_chain.h"

namespace tova2 {

namespace chain = tova_hash_chain;

void TChainHash_Init(TChainHash* table, int32_t buckets, int32_t link_offset, void* context, void* compare_context,
                     TChainHashKeyProc key, TChainHashKeyHashProc key_hash, TChainHashQueryHashProc query_hash,
                     TChainHashCompareProc compare, TChainHashLockProc lock, TChainHashUnlockProc unlock,
                     TChainHashEntry* bucket_array)
{
    // A count of 0 would divide by zero at the first lookup.
    TOVA_ASSERT(buckets > 0 && buckets <= INT16_MAX);
    if (buckets <= 0 || buckets > INT16_MAX)
        buckets = 1;
    const ptrdiff_t offset = reinterpret_cast<uint8_t*>(bucket_array) - reinterpret_cast<uint8_t*>(table);
    TOVA_ASSERT(offset >= INT16_MIN && offset <= INT16_MAX);
    chain::Fill(table, buckets, link_offset, context, compare_context, key, key_hash, query_hash, compare, lock, unlock,
                bucket_array);
}

TChainHashEntry TChainHash_Find(TChainHash* table, const void* query, int32_t* out_bucket)
{
    return chain::Find(table, query, out_bucket);
}

void TChainHash_LinkAt(TChainHash* table, TChainHashEntry entry, void* record, int32_t bucket)
{
    chain::LinkAt(table, entry, record, bucket);
}

tova_bool TChainHash_Unlink(TChainHash* table, TChainHashEntry entry) { return chain::Unlink(table, entry); }

}  // namespace tova2
