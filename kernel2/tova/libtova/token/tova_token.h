// Token tables: constant hash tables from a name to a record headed by a
// TToken, laid out at build time, and their lookups.
//
// A lookup hashes the name once, follows one bucket chain of 16-bit entry
// indexes and compares bytes only where the stored 16-bit hash and the
// length match. A case-folding table stores tova_ss_ihashcode of its names
// and is searched with TToken_LookupICS or TToken_LookupCase; an exact table
// stores tova_ss_hashcode and is searched with TToken_LookupSS.
#pragma once

#include <cstddef>
#include <type_traits>

#include "tova/libtova/tova_base.h"

#include "kernel/tova/libtova/coll/tova_coll_token_gen.h"

namespace tova2 {

inline constexpr int32_t TOVA_SHORT_MAX = 32767;
// Ends a bucket chain and marks an empty bucket.
inline constexpr int16_t TOVA_TOKEN_CHAIN_END = 0x7FFF;

// The head of every token-table entry; a table whose entries carry more
// fields declares them in a record whose first member is a TToken.
//
// The tables are constant data of the kernel image, never stored or handed
// across a boundary, so the name stays a pointer (the entry sizes of the
// 32-bit build are the ones the owners' records give there).
struct TToken {
    const char* fName;
    uint16_t fHash;   // low 16 bits of the table's hash of the name
    int16_t fChain;   // next entry index of the bucket, TOVA_TOKEN_CHAIN_END ends it
    int16_t fID;
    int16_t fLength;
};

static_assert(sizeof(void*) != 4 || sizeof(TToken) == 12, "a token is 12 bytes in the 32-bit build");

struct TTokenTable {
    const void* fEntries;  // entry i at fEntries + i * fEntrySize
    int16_t fEntrySize;
    int16_t fBuckets;
    int16_t fMask;           // fBuckets - 1 for a power of two, else 0 (modulo)
    const int16_t* fHeads;   // first entry index per bucket
};

// Fills a token by hand (a case-folding hash, no chain). The id and the name
// length must stay below TOVA_SHORT_MAX; larger ones are reported and stored.
void TToken_Init(TToken* token, int32_t id, const char* name);

// The entry whose name equals (name, length) ignoring ASCII case, or nil.
const TToken* TToken_LookupICS(const TTokenTable* table, const char* name, int32_t length);
// The entry whose name equals (name, length) exactly, in a case-folding table.
const TToken* TToken_LookupCase(const TTokenTable* table, const char* name, int32_t length);
// The entry whose name equals (name, length) exactly, in an exact table.
const TToken* TToken_LookupSS(const TTokenTable* table, const char* name, int32_t length);

// ---- Build-time layout ----------------------------------------------------------------

// An entry that carries `Owner` bytes of its table's own fields after the token.
template <size_t Owner>
struct TTokenEntry {
    TToken fToken;
    uint8_t fOwner[Owner];
};

template <typename Entry, size_t N, size_t Buckets>
struct TTokenTableData {
    Entry fEntries[N];
    int16_t fHeads[Buckets];
};

// Lays out a table of `names` in entry order (ids 0 to N - 1): hashes, chains
// and bucket heads, each chain in entry order. The hash is the string hash of
// the core library (a test holds the two together).
template <size_t Buckets, bool Folding, typename Entry, size_t N>
constexpr TTokenTableData<Entry, N, Buckets> TTokenTable_LayOut(const char* const (&names)[N])
{
    static_assert(Buckets > 0 && Buckets < size_t(TOVA_SHORT_MAX) && N < size_t(TOVA_SHORT_MAX));
    TTokenTableData<Entry, N, Buckets> t{};
    constexpr bool kPowerOfTwo = (Buckets & (Buckets - 1)) == 0;
    for (size_t b = 0; b < Buckets; ++b)
        t.fHeads[b] = TOVA_TOKEN_CHAIN_END;
    // Chained from the last entry on, so that each chain lists its entries in order.
    for (size_t k = N; k-- > 0;) {
        TToken* token;
        if constexpr (std::is_same_v<Entry, TToken>) {
            token = &t.fEntries[k];
        } else {
            static_assert(offsetof(Entry, fToken) == 0);
            token = &t.fEntries[k].fToken;
        }
        const int32_t length = ::TToken_NameLength(names[k]);
        const uint32_t h = uint32_t(::TToken_Hash(names[k], length, Folding));
        const size_t b = kPowerOfTwo ? (h & (Buckets - 1)) : (h % Buckets);
        token->fName = names[k];
        token->fHash = uint16_t(h & 0xFFFF);
        token->fChain = t.fHeads[b];
        token->fID = int16_t(k);
        token->fLength = int16_t(length);
        t.fHeads[b] = int16_t(k);
    }
    return t;
}

// The table record over laid-out data (which must have static storage).
template <typename Entry, size_t N, size_t Buckets>
constexpr TTokenTable TTokenTable_Of(const TTokenTableData<Entry, N, Buckets>& data)
{
    constexpr bool kPowerOfTwo = (Buckets & (Buckets - 1)) == 0;
    return TTokenTable{data.fEntries, int16_t(sizeof(Entry)), int16_t(Buckets),
                       kPowerOfTwo ? int16_t(Buckets - 1) : int16_t(0), data.fHeads};
}

}  // namespace tova2
