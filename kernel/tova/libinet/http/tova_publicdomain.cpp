// Public domain-name table: four fixed-size hash tables of lower-cased names.
#include "tova/libinet/http/tova_publicdomain.h"

#include <cstddef>
#include <cstring>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Keeps four hash tables of domain names, one per kind, and answers from them whether a domain may
// carry a cookie. Initialize must succeed first, Add then fills the tables, and Finalize frees
// them. IsCookieDomain checks the shape of a domain, picks out its last label and hands both to
// IsPublic, which looks them up through Contains. Names are stored in lower case, while lookups
// use the caller's spelling.
constexpr int32_t kBuckets[TOVA_PUBLICDOMAIN_KINDS] = {227, 31, 41, 41};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Add hashes the lower-cased name and Contains the caller's spelling, so tova_ss_ihash has to give
// both the same value. The unsigned modulo keeps a negative hash from becoming a negative index.
int32_t Bucket(const TPublicDomainKind& kind, const char* name, int32_t length)
{
    return int32_t(uint32_t(tova_ss_ihash(name, length)) % uint32_t(kind.fBucketCount));
}

bool Contains(const PublicDomainTable* table, int32_t kind, const char* name, int32_t length)
{
    const TPublicDomainKind& k = table->fKinds[kind];
    if (!k.fBuckets || length <= 0)
        return false;
    for (const TPublicDomainEntry* e = k.fBuckets[Bucket(k, name, length)]; e; e = e->fNext)
        if (tova_ss_istreq_ss(e->fName, e->fLength, name, length))
            return true;
    return false;
}

}  // namespace

tova_bool PublicDomainTable_Initialize(PublicDomainTable* table)
{
    for (int32_t kind = 0; kind < TOVA_PUBLICDOMAIN_KINDS; ++kind) {
        TPublicDomainKind& k = table->fKinds[kind];
        k.fBucketCount = kBuckets[kind];
        k.fBuckets = static_cast<TPublicDomainEntry**>(
            tova_std_memory_zeroalloc(int32_t(sizeof(TPublicDomainEntry*)) * k.fBucketCount));
        if (!k.fBuckets) {
            PublicDomainTable_Finalize(table);
            return tova_false;
        }
    }
    return tova_true;
}

void PublicDomainTable_Finalize(PublicDomainTable* table)
{
    for (TPublicDomainKind& k : table->fKinds) {
        if (!k.fBuckets)
            continue;
        int32_t total = 0, used = 0, longest = 0;
        for (int32_t b = 0; b < k.fBucketCount; ++b) {
            int32_t chain = 0;
            for (TPublicDomainEntry* e = k.fBuckets[b]; e;) {
                // fNext is read before the entry that holds it is freed.
                TPublicDomainEntry* next = e->fNext;
                tova_std_memory_free(e);
                e = next;
                ++chain;
            }
            total += chain;
            used += chain > 0 ? 1 : 0;
            longest = chain > longest ? chain : longest;
        }
        // Five names spread over three buckets give total 5 and used 3, hence 2 conflicts.
        tovaDebugPrintfPeer("Public domain total count: %d, hash conflict count %d, max sublist length %d\n", total,
            total - used, longest);
        tova_std_memory_free(k.fBuckets);
        // With fBuckets null a second Finalize skips this kind, and Add answers TOVA_E_NOMEM.
        k.fBuckets = nullptr;
    }
}

int32_t PublicDomainTable_Add(PublicDomainTable* table, const char* name, int32_t length, int32_t kind)
{
    if (kind < 0 || kind >= TOVA_PUBLICDOMAIN_KINDS)
        return TOVA_E_INVAL;
    if (!name || length <= 0)
        return TOVA_E_OK;
    TPublicDomainKind& k = table->fKinds[kind];
    if (!k.fBuckets)
        return TOVA_E_NOMEM;
    if (Contains(table, kind, name, length))
        return TOVA_E_OK;
    // The name lives inside the entry's own block: "co.jp" takes the offset of fName plus 5
    // characters and the NUL.
    auto* entry = static_cast<TPublicDomainEntry*>(
        tova_std_memory_alloc(int32_t(offsetof(TPublicDomainEntry, fName)) + length + 1));
    if (!entry)
        return TOVA_E_NOMEM;
    for (int32_t i = 0; i < length; ++i)
        entry->fName[i] = Lower(name[i]);
    entry->fName[length] = 0;
    entry->fLength = length;
    TPublicDomainEntry** head = &k.fBuckets[Bucket(k, entry->fName, length)];
    entry->fNext = *head;
    *head = entry;
    return TOVA_E_OK;
}

int32_t PublicDomainTable_IsCookieDomain(PublicDomainTable* table, const char* domain, int32_t length)
{
    if (!domain || length <= 0)
        return 0;
    if (domain[0] == '.') {
        ++domain;
        --length;
    }
    if (length <= 0 || domain[0] == '.')
        return 0;
    int32_t labels = 0, end = length;
    const char* top = nullptr;
    int32_t top_length = 0;
    // Runs down to -1, where the start of the name closes the first label as a dot would.
    // "example.co.jp" yields jp, co and example, so top is "jp" and labels is 3. An empty label,
    // as in "a..b" or "a.", refuses the domain.
    for (int32_t i = length - 1; i >= -1; --i) {
        if (i >= 0 && domain[i] != '.')
            continue;
        const int32_t label = end - (i + 1);
        if (label <= 0)
            return 0;
        if (++labels == 1) {
            top = domain + i + 1;
            top_length = label;
        }
        end = i;
    }
    return labels >= 2 && PublicDomainTable_IsPublic(table, domain, length, top, top_length) == 0 ? 1 : 0;
}

int32_t PublicDomainTable_IsPublic(PublicDomainTable* table, const char* domain, int32_t length, const char* top,
                                   int32_t top_length)
{
    if (!domain || length <= 0)
        return 1;
    // A name under an unlisted top-level domain counts as public, so IsCookieDomain refuses it.
    if (!Contains(table, TOVA_PUBLICDOMAIN_TOPLEVEL, top, top_length))
        return 1;
    // Exceptions must be tried before the wildcards that would cover them.
    if (Contains(table, TOVA_PUBLICDOMAIN_EXCEPTION, domain, length))
        return 0;
    if (Contains(table, TOVA_PUBLICDOMAIN_EXACT, domain, length) ||
        Contains(table, TOVA_PUBLICDOMAIN_WILDCARD, domain, length))
        return 1;
    const char* dot = static_cast<const char*>(memchr(domain, '.', size_t(length)));
    if (!dot)
        return 0;
    // Cuts off one label: the wildcard "ck" makes "foo.ck" public, but not "a.foo.ck".
    const char* parent = dot + 1;
    return Contains(table, TOVA_PUBLICDOMAIN_WILDCARD, parent, int32_t(domain + length - parent)) ? 1 : 0;
}
