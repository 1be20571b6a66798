// Public domain-name table: names under which anybody may register (such as
// "co.jp"), so that a cookie's Domain cannot widen its scope to one of them.
// Four kinds, each in a hash table of fixed size: exact public names, names
// whose every direct sub-name is public too, exceptions that are never
// public, and the known top-level domains.
#pragma once

#include "tova/libtova/tova_base.h"

enum : int32_t {
    TOVA_PUBLICDOMAIN_EXACT = 0,
    TOVA_PUBLICDOMAIN_WILDCARD = 1,
    TOVA_PUBLICDOMAIN_EXCEPTION = 2,
    TOVA_PUBLICDOMAIN_TOPLEVEL = 3,
    TOVA_PUBLICDOMAIN_KINDS = 4,
};

struct TPublicDomainEntry {
    TPublicDomainEntry* fNext;
    int32_t fLength;
    char fName[1];  // lower case, NUL-terminated
};

struct TPublicDomainKind {
    TPublicDomainEntry** fBuckets;
    int32_t fBucketCount;
};

struct PublicDomainTable {
    TPublicDomainKind fKinds[TOVA_PUBLICDOMAIN_KINDS];
};

tova_bool PublicDomainTable_Initialize(PublicDomainTable* table);
void PublicDomainTable_Finalize(PublicDomainTable* table);
// 0 (also for an empty name or one already there), -8 a bad kind, -6 no memory.
int32_t PublicDomainTable_Add(PublicDomainTable* table, const char* name, int32_t length, int32_t kind);
// 1 when the domain may carry a cookie.
int32_t PublicDomainTable_IsCookieDomain(PublicDomainTable* table, const char* domain, int32_t length);
// 1 public, 0 not public.
int32_t PublicDomainTable_IsPublic(PublicDomainTable* table, const char* domain, int32_t length, const char* top,
                                   int32_t top_length);
