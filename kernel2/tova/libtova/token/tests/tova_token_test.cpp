// Token tables: the laid-out tables and their lookups.
#include <set>
#include <string>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/token/tova_token_tables.h"

namespace {

using tova2::TToken;
using tova2::TTokenTable;

using LookupProc = const TToken* (*)(const char*, int32_t);

// The expected shape of one table, paired with the lookup that belongs to it. A TTokenTable
// carries no entry count, so fEntries here is what bounds the walks over its entries.
struct TableRow {
    const char* fLabel;
    const TTokenTable* fTable;
    LookupProc fLookup;
    int32_t fEntries;
    int32_t fBuckets;
    // 0 stands for a bucket count that is no power of two, where the bucket is the hash modulo
    // fBuckets.
    int32_t fMask;
    bool fFolding;
};

const TableRow kTables[] = {
    {"HTML attributes", &tova2::cTova_HTMLAttrTokens, tova2::HTMLAttr_LookupName, 139, 128, 127, true},
    {"HTML elements", &tova2::cTova_HTMLElementTokens, tova2::HTMLElement_LookupName, 105, 128, 127, true},
    {"style-sheet properties", &tova2::cTova_CSSPropertyTokens, tova2::CSSProperty_LookupName, 109, 128, 127, true},
    {"style-sheet media", &tova2::cTova_CSSMediaTokens, tova2::CSSMedia_LookupName, 10, 16, 15, true},
    {"script properties", &tova2::cTova_DOMPropertyTokens, tova2::DOMProperty_LookupName, 68, 47, 0, false},
    {"script methods", &tova2::cTova_DOMMethodTokens, tova2::DOMMethod_LookupName, 38, 37, 0, false},
};

// Steps by the table's own entry size, because an entry may carry more fields after its token;
// indexing a TToken array would then land inside an entry. The index is not checked here, so
// callers keep it within the table.
const TToken* EntryAt(const TTokenTable* table, int32_t index)
{
    return reinterpret_cast<const TToken*>(static_cast<const uint8_t*>(table->fEntries) +
                                           ptrdiff_t(index) * table->fEntrySize);
}

// Changes ASCII letters only, so hyphens and digits in a name stay as they are and the length is
// kept.
std::string Upper(const char* name)
{
    std::string s(name);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// Every entry sits on the chain of its bucket exactly once, ids in entry
// order, and its own lookup finds it by its name, and by the upper-cased
// name only in a case-folding table.
TEST(Tova2TokenTableTest, EveryNameIsFoundByItsLookupWithItsId)
{
    for (const TableRow& row : kTables) {
        SCOPED_TRACE(row.fLabel);
        const TTokenTable* t = row.fTable;
        EXPECT_EQ(t->fBuckets, row.fBuckets);
        EXPECT_EQ(t->fMask, row.fMask);
        std::set<int32_t> chained;
        for (int32_t b = 0; b < t->fBuckets; ++b) {
            for (int32_t e = t->fHeads[b]; e != tova2::TOVA_TOKEN_CHAIN_END; e = EntryAt(t, e)->fChain) {
                // Fatal, because the next lines and the loop step form an address from e.
                ASSERT_TRUE(e >= 0 && e < row.fEntries) << e;
                const TToken* token = EntryAt(t, e);
                // The hash is computed again from the name with the function the table's kind
                // calls for, so the build-time layout is held to the run-time hash that lookups
                // use.
                const uint32_t h = uint32_t(row.fFolding ? tova2::tova_ss_ihashcode(token->fName, token->fLength)
                                                         : tova2::tova_ss_hashcode(token->fName, token->fLength));
                // A hash of 300 belongs in bucket 300 & 127 = 44 of a 128-bucket table, and in 300
                // % 47 = 18 of a 47-bucket one.
                EXPECT_EQ(uint32_t(b), row.fMask ? (h & uint32_t(row.fMask)) : h % uint32_t(row.fBuckets));
                EXPECT_TRUE(chained.insert(e).second) << "entry " << e << " chained twice";
            }
        }
        // With indexes in range and none seen twice, a full count means that no entry is missing
        // from the chains.
        EXPECT_EQ(int32_t(chained.size()), row.fEntries);
        for (int32_t i = 0; i < row.fEntries; ++i) {
            const TToken* token = EntryAt(t, i);
            SCOPED_TRACE(token->fName);
            EXPECT_EQ(token->fID, i);
            EXPECT_EQ(token->fLength, tova2::tova_strlen(token->fName));
            // Compares addresses, so finding another entry with an equal name would not do.
            EXPECT_EQ(row.fLookup(token->fName, token->fLength), token);
            const std::string upper = Upper(token->fName);
            // A name without lower-case letters is its own upper-case form and would be found in
            // an exact table too, so it is left out.
            if (upper != token->fName) {
                EXPECT_EQ(row.fLookup(upper.data(), int32_t(upper.size())), row.fFolding ? token : nullptr);
            }
        }
    }
}

// One query and the id it should give. The length stands apart from the string, so a row can pass
// just the front of a longer one: "abbrx" with length 4 asks for "abbr".
struct LookupRow {
    const char* fLabel;
    LookupProc fLookup;
    const char* fName;
    int32_t fLength;
    int32_t fID;  // -1: not found
};

// Binds the media table, giving the exact compare the same signature as the per-table lookups, so
// that it can stand in a row.
const TToken* ExactMedia(const char* name, int32_t length)
{
    return tova2::TToken_LookupCase(&tova2::cTova_CSSMediaTokens, name, length);
}

// Ids follow entry order from 0, so the last of the 38 methods has id 37 and the last of the 105
// elements 104.
const LookupRow kLookups[] = {
    {"media SCREEN folds", tova2::CSSMedia_LookupName, "SCREEN", 6, 7},
    {"media scree is no name", tova2::CSSMedia_LookupName, "screen", 5, -1},
    {"media tv", tova2::CSSMedia_LookupName, "tv", 2, 9},
    {"method Alert is not alert", tova2::DOMMethod_LookupName, "Alert", 5, -1},
    {"method alert", tova2::DOMMethod_LookupName, "alert", 5, 0},
    {"method valueOf last", tova2::DOMMethod_LookupName, "valueOf", 7, 37},
    {"property window last", tova2::DOMProperty_LookupName, "window", 6, 67},
    {"attribute abbr first", tova2::HTMLAttr_LookupName, "abbr", 4, 0},
    {"element XMP last", tova2::HTMLElement_LookupName, "XMP", 3, 104},
    {"element of a longer name's bytes", tova2::HTMLElement_LookupName, "abbrx", 4, 1},
    {"property background first", tova2::CSSProperty_LookupName, "Background", 10, 0},
    {"empty name", tova2::HTMLElement_LookupName, "", 0, -1},
    {"exact compare in a folding table", ExactMedia, "Screen", 6, -1},
    {"exact compare finds the stored name", ExactMedia, "screen", 6, 7},
};

TEST(Tova2TokenTableTest, LookupsGiveTheEntryOfTheNameOrNil)
{
    for (const LookupRow& row : kLookups) {
        SCOPED_TRACE(row.fLabel);
        const TToken* token = row.fLookup(row.fName, row.fLength);
        if (row.fID < 0) {
            EXPECT_EQ(token, nullptr);
        } else {
            // Fatal, since the id is read through the pointer next.
            ASSERT_NE(token, nullptr);
            EXPECT_EQ(token->fID, row.fID);
        }
    }
}

// The stored hash only narrows the search: an entry whose 16-bit hash is the
// query's but whose name is longer is no match, even though it begins with
// the query.
TEST(Tova2TokenTableTest, AMatchingHashOfALongerNameIsNoMatch)
{
    TToken entries[1];
    tova2::TToken_Init(&entries[0], 0, "abcd");
    // Overwrites the hash of "abcd" with that of "ab", leaving the length, 4 against 2, as the
    // thing that tells them apart.
    entries[0].fHash = uint16_t(tova2::tova_ss_ihashcode("ab", 2) & 0xFFFF);
    const int16_t heads[1] = {0};
    // One bucket and mask 0 send every hash to bucket 0 (h % 1), so both lookups are sure to meet
    // the entry.
    const TTokenTable table{entries, int16_t(sizeof(TToken)), 1, 0, heads};
    EXPECT_EQ(tova2::TToken_LookupICS(&table, "ab", 2), nullptr);
    EXPECT_EQ(tova2::TToken_LookupCase(&table, "ab", 2), nullptr);
}

TEST(Tova2TokenTableTest, InitFillsAFoldingTokenAndReportsAnIdOutOfRange)
{
    TToken token;
    tova2::TToken_Init(&token, 12, "Frame");
    EXPECT_STREQ(token.fName, "Frame");
    EXPECT_EQ(token.fID, 12);
    EXPECT_EQ(token.fLength, 5);
    EXPECT_EQ(token.fChain, tova2::TOVA_TOKEN_CHAIN_END);
    // The hash is that of the folded name, although fName above keeps its capital.
    EXPECT_EQ(token.fHash, uint16_t(tova2::tova_ss_ihashcode("frame", 5) & 0xFFFF));

    TovaExpectAsserts asserts;
    // 32767 is the first id the check refuses, and it still fits the 16-bit field, so it can be
    // read back unchanged.
    tova2::TToken_Init(&token, tova2::TOVA_SHORT_MAX, "x");
    EXPECT_TRUE(asserts.Saw("in_id < TOVA_SHORT_MAX"));
    EXPECT_EQ(token.fID, int16_t(tova2::TOVA_SHORT_MAX));  // stored anyway
    // Its length is exactly the limit, the shortest that is reported. The token keeps a pointer
    // into this string, not a copy.
    const std::string long_name(size_t(tova2::TOVA_SHORT_MAX), 'n');
    tova2::TToken_Init(&token, 1, long_name.c_str());
    EXPECT_TRUE(asserts.Saw("tova_strlen(in_name) < TOVA_SHORT_MAX"));
}

}  // namespace
