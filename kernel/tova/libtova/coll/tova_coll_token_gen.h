// Token tables built at compile time.
//
// A keyword family lists its names (and, for tables with more fields, its
// entry records); the build computes hashes, chains and the name pool, so the
// table lands in read-only data exactly as the lookups expect it:
//
//   constexpr const char* kNames[] = {"US-ASCII", "Shift_JIS"};
//   constexpr auto kTable = TToken_Generate<32, TToken_PoolBytes(kNames), true>(kNames);
//   const TToken* t = kTable.FindICS(name, length);
//
// The hash must stay the engine's string hash (the clib one): a test holds
// the two together.
#pragma once

#include <cstddef>
#include <type_traits>

#include "tova/libtova/coll/tova_coll_hash.h"

constexpr int32_t TToken_Hash(const char* text, int32_t length, bool caseless)
{
    constexpr int32_t kModulus = 516595003;
    int32_t h = 0;
    for (int32_t i = 0; i < length; ++i) {
        int32_t c = static_cast<unsigned char>(text[i]);
        if (caseless && c >= 'A' && c <= 'Z') c += 'a' - 'A';
        h = h + c * 314159 + (h ^ (h >> 1));
        while (h >= kModulus) h -= kModulus;
    }
    return h;
}

constexpr int32_t TToken_NameLength(const char* name)
{
    int32_t n = 0;
    while (name[n] != '\0') ++n;
    return n;
}

template <size_t N>
constexpr size_t TToken_PoolBytes(const char* const (&names)[N])
{
    size_t bytes = 0;
    for (size_t i = 0; i < N; ++i) bytes += size_t(TToken_NameLength(names[i])) + 1;
    return bytes;
}

// Entry is TToken, or a record whose first member `fToken` is a TToken.
template <typename Entry, size_t N, size_t Buckets, size_t PoolBytes>
struct TTokenTableData {
    TTokenTableSpec fSpec;
    int16_t fHeads[Buckets];
    Entry fEntries[N];
    char fPool[PoolBytes];

    const TToken* FindICS(const char* name, int32_t len) const
    {
        return TToken_FindICS(&fSpec, fPool, fEntries, fHeads, name, len);
    }
    const TToken* FindSS(const char* name, int32_t len) const
    {
        return TToken_FindSS(&fSpec, fPool, fEntries, fHeads, name, len);
    }
    const TToken* FindIHashSS(const char* name, int32_t len) const
    {
        return TToken_FindIHashSS(&fSpec, fPool, fEntries, fHeads, name, len);
    }
    // The record of a token found in this table.
    const Entry* EntryOf(const TToken* token) const { return reinterpret_cast<const Entry*>(token); }
};

namespace tova_token_detail {

template <typename Entry>
constexpr TToken& TokenOf(Entry& e)
{
    if constexpr (std::is_same_v<Entry, TToken>) return e;
    else return e.fToken;
}

}  // namespace tova_token_detail

// Names in entry order; entries give each token's id and further fields (the
// token fields other than the id are filled in here).
template <size_t Buckets, size_t PoolBytes, bool Caseless, typename Entry, size_t N>
constexpr TTokenTableData<Entry, N, Buckets, PoolBytes> TToken_Generate(const char* const (&names)[N],
                                                                        const Entry (&entries)[N])
{
    static_assert(Buckets > 0 && Buckets <= 0x7FFF && N < 0x7FFF);
    if constexpr (!std::is_same_v<Entry, TToken>) static_assert(offsetof(Entry, fToken) == 0);
    TTokenTableData<Entry, N, Buckets, PoolBytes> t{};
    t.fSpec.fEntrySize = int16_t(sizeof(Entry));
    t.fSpec.fBucketCount = int16_t(Buckets);
    t.fSpec.fMask = (Buckets & (Buckets - 1)) == 0 ? int16_t(Buckets - 1) : int16_t(0);
    for (size_t b = 0; b < Buckets; ++b) t.fHeads[b] = TOVA_TOKEN_END;
    size_t pool = 0;
    // Entries are chained in reverse so that each chain lists its entries in order.
    for (size_t k = N; k-- > 0;) {
        const int32_t len = TToken_NameLength(names[k]);
        const uint32_t h = uint32_t(TToken_Hash(names[k], len, Caseless));
        const size_t b = t.fSpec.fMask ? (h & uint32_t(t.fSpec.fMask)) : (h % Buckets);
        t.fEntries[k] = entries[k];
        TToken& token = tova_token_detail::TokenOf(t.fEntries[k]);
        token.fHash16 = uint16_t(h & 0xFFFF);
        token.fNameLength = int16_t(len);
        token.fNextIndex = t.fHeads[b];
        t.fHeads[b] = int16_t(k);
    }
    for (size_t k = 0; k < N; ++k) {
        tova_token_detail::TokenOf(t.fEntries[k]).fNameOffset = int32_t(pool);
        for (const char* p = names[k]; *p; ++p) t.fPool[pool++] = *p;
        t.fPool[pool++] = '\0';
    }
    return t;
}

// The plain form: ids are the entry indexes.
template <size_t Buckets, size_t PoolBytes, bool Caseless, size_t N>
constexpr TTokenTableData<TToken, N, Buckets, PoolBytes> TToken_Generate(const char* const (&names)[N])
{
    TToken entries[N]{};
    for (size_t k = 0; k < N; ++k) entries[k].fID = int16_t(k);
    return TToken_Generate<Buckets, PoolBytes, Caseless>(names, entries);
}
