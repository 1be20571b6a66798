// Token tables: filling a token and the three lookups.
#include "tova/libtova/token/tova_token.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

// Fills single tokens and finds table entries by name. The three public lookups differ in the hash
// they compute and the way they compare bytes; each hands both to one shared chain walk. The hash
// must be the kind the table was built with, or the walk starts in the wrong bucket. Tokens point
// at the caller's name, which has to outlive them.
void TToken_Init(TToken* token, int32_t in_id, const char* in_name)
{
    TOVA_ASSERT(in_id < TOVA_SHORT_MAX);
    TOVA_ASSERT(tova_strlen(in_name) < TOVA_SHORT_MAX);
    const int32_t length = tova_strlen(in_name);
    token->fName = in_name;
    token->fHash = uint16_t(uint32_t(tova_ss_ihashcode(in_name, length)) & 0xFFFF);
    token->fChain = TOVA_TOKEN_CHAIN_END;
    token->fID = int16_t(in_id);
    token->fLength = int16_t(length);
}

namespace {

enum class Compare : uint8_t { IgnoreCase, Exact };

const TToken* Lookup(const TTokenTable* table, const char* name, int32_t length, uint32_t h, Compare compare)
{
    // A table without buckets leaves here, before the modulo below could divide by zero.
    if (table->fBuckets <= 0 || length < 0)
        return nullptr;
    // The bucket comes from the full 32-bit hash, while entries store just its low 16 bits.
    const uint32_t b = table->fMask ? (h & uint32_t(table->fMask)) : (h % uint32_t(table->fBuckets));
    const auto* base = static_cast<const uint8_t*>(table->fEntries);
    // An empty bucket holds the end mark itself, so the loop body is skipped.
    for (int32_t e = table->fHeads[b]; e != TOVA_TOKEN_CHAIN_END && e >= 0;) {
        const auto* token = reinterpret_cast<const TToken*>(base + ptrdiff_t(e) * table->fEntrySize);
        if (token->fHash == uint16_t(h & 0xFFFF) && token->fLength == length) {
            const bool equal = compare == Compare::IgnoreCase ? tova_ss_iequal_ss(token->fName, length, name, length)
                                                              : tova_ss_equal_ss(token->fName, length, name, length);
            if (equal)
                return token;
        }
        e = token->fChain;
    }
    return nullptr;
}

}  // namespace

const TToken* TToken_LookupICS(const TTokenTable* table, const char* name, int32_t length)
{
    return Lookup(table, name, length, uint32_t(tova_ss_ihashcode(name, length)), Compare::IgnoreCase);
}

// Hashes with folding although it compares exactly: "Screen" reaches the bucket of "screen" and is
// then refused by the byte compare.
const TToken* TToken_LookupCase(const TTokenTable* table, const char* name, int32_t length)
{
    return Lookup(table, name, length, uint32_t(tova_ss_ihashcode(name, length)), Compare::Exact);
}

const TToken* TToken_LookupSS(const TTokenTable* table, const char* name, int32_t length)
{
    return Lookup(table, name, length, uint32_t(tova_ss_hashcode(name, length)), Compare::Exact);
}

}  // namespace tova2
