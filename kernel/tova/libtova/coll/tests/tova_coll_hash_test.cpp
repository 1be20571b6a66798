// Hash tables over relocatable entries, and token-table lookups.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/coll/tova_coll_bag.h"
#include "tova/libtova/coll/tova_coll_hash.h"
#include "tova/libtova/coll/tova_coll_token_gen.h"
#include "tova/libtova/coll/tova_coll_vbag.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// An entry lives in a bag item: the chain link, then the key text.
struct EntryRecord {
    // Has to stay first, because Init tells the table that the link is at offset 0.
    THashEntry fLink;
    // Room for 23 characters and the terminator; Entry cuts off longer keys.
    char fKey[24];
};

// Points into the located record, so the key is usable only as long as the entry stays located.
const void* EntryKey(const void* located) { return static_cast<const EntryRecord*>(located)->fKey; }
uint32_t KeyHash(const void* key) { return uint32_t(tova_cs_hash(static_cast<const char*>(key))); }
// Stored entries and searched keys have to hash alike. If the two functions differed, an entry
// would be chained in one bucket and looked for in another.
uint32_t EntryHash(void*, const void* key) { return KeyHash(key); }
tova_bool KeyEqual(void*, const void* stored, const void* key, uint32_t)
{
    return strcmp(static_cast<const char*>(stored), static_cast<const char*>(key)) == 0;
}
// A table entry is simply the pix of a bag item. Locating locks that item to get an address, and
// each locate needs the matching unlocate before the item is free to move.
void* LocateEntry(void* bag, THashEntry e) { return TBag_LockItem(static_cast<TBag*>(bag), tova_pix(e)); }
void UnlocateEntry(void* bag, THashEntry e) { TBag_UnlockItem(static_cast<TBag*>(bag), tova_pix(e)); }

struct Owner {
    THashTable fTable;
    // 89 is the largest count the tests ask for; smaller tables use the front of the array.
    THashEntry fBuckets[89];
};

// Keeps one bag of records and one table owner. Init may be called again for another bucket count,
// and Entry creates a record without inserting it, so a test decides what the table holds.
class HashTableTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        ASSERT_TRUE(TBag_Initialize(&bag, int32_t(sizeof(EntryRecord))));
    }
    void TearDown() override
    {
        TBag_Finalize(&bag);
        TovaTankTest::TearDown();
    }
    void Init(int32_t count)
    {
        // The bag is handed over as the context that the locate functions get back as their first
        // argument.
        THashTable_Initialize(&owner.fTable, count, 0, &bag, nullptr, EntryKey, EntryHash, KeyHash, KeyEqual,
                              LocateEntry, UnlocateEntry, owner.fBuckets);
    }
    THashEntry Entry(const std::string& key)
    {
        // Filled on the stack and then copied in whole, so the item does not have to be locked
        // here.
        EntryRecord rec{};
        snprintf(rec.fKey, sizeof rec.fKey, "%s", key.c_str());
        const tova_pix pix = TBag_NewItem(&bag);
        TBag_SetSpec(&bag, pix, &rec);
        return pix;
    }
    TBag bag;
    Owner owner;
};

TEST_F(HashTableTest, BucketsByMaskOrModulo)
{
    struct Row {
        int32_t count;
        int16_t mask;
    };
    // 64 is a power of two and gets the mask 63. The others use the remainder and have mask 0, and
    // so does 1, whose mask would be 0 anyway.
    for (const Row& row : {Row{64, 63}, Row{89, 0}, Row{1, 0}, Row{23, 0}}) {
        SCOPED_TRACE(row.count);
        Init(row.count);
        EXPECT_EQ(owner.fTable.fMask, row.mask);
        std::vector<THashEntry> entries;
        // With a single bucket all 150 entries form one chain, the longest case for Find and
        // Remove.
        for (int i = 0; i < 150; ++i) {
            entries.push_back(Entry("key" + std::to_string(i)));
            ASSERT_TRUE(THashTable_Insert(&owner.fTable, entries.back(), nullptr, 0));
            tova_std_handle_free(tova_std_handle_alloc(100 + i));
        }
        // Entries are linked by pix and not by address, so the chains must still hold after blocks
        // have moved.
        tova_std_memory_compact();
        for (int i = 0; i < 150; ++i) {
            const std::string key = "key" + std::to_string(i);
            int32_t bucket = -1;
            EXPECT_EQ(THashTable_Find(&owner.fTable, key.c_str(), &bucket), entries[size_t(i)]);
            const uint32_t h = KeyHash(key.c_str());
            // Find also reports the bucket, which must match the hash worked out here by the same
            // mask or remainder.
            EXPECT_EQ(bucket, row.mask ? int32_t(h & uint32_t(row.mask)) : int32_t(h % uint32_t(row.count)));
        }
        int32_t bucket = -1;
        EXPECT_EQ(THashTable_Find(&owner.fTable, "absent", &bucket), 0u);
        // The bucket is reported even when nothing is found.
        EXPECT_GE(bucket, 0);
        // Takes every second entry out, which cuts links in the middle of chains; the odd ones
        // must still be reachable.
        for (int i = 0; i < 150; i += 2) EXPECT_TRUE(THashTable_Remove(&owner.fTable, entries[size_t(i)]));
        for (int i = 0; i < 150; ++i) {
            const std::string key = "key" + std::to_string(i);
            EXPECT_EQ(THashTable_Find(&owner.fTable, key.c_str(), nullptr), i % 2 ? entries[size_t(i)] : 0u);
        }
        // The record itself still lives in the bag at this point; only its place in the chain is
        // gone.
        EXPECT_FALSE(THashTable_Remove(&owner.fTable, entries[0]));  // not in its bucket any more
        for (THashEntry e : entries) TBag_FreeHolder(&bag, tova_pix(e));
        THashTable_Finalize(&owner.fTable);
        // Finalize overwrites the count with this pattern, so a finalized table does not look like
        // one with usable buckets.
        EXPECT_EQ(owner.fTable.fBucketCount, int16_t(0xCCCC));
    }
}

TEST_F(HashTableTest, EqualKeysAreRefusedOrReplaced)
{
    Init(64);
    const THashEntry first = Entry("same");
    const THashEntry second = Entry("same");
    ASSERT_TRUE(THashTable_Insert(&owner.fTable, first, nullptr, 0));
    // Starts at a value that is not 0, to show that a refused insert writes 0 to it.
    THashEntry replaced = 99;
    EXPECT_FALSE(THashTable_Insert(&owner.fTable, second, &replaced, 0));
    EXPECT_EQ(replaced, 0u);
    EXPECT_EQ(THashTable_Find(&owner.fTable, "same", nullptr), first);
    EXPECT_TRUE(THashTable_Insert(&owner.fTable, second, &replaced, TOVA_HASHTABLE_REPLACE));
    // The displaced entry is handed back to the caller; its record is still in the bag.
    EXPECT_EQ(replaced, first);
    EXPECT_EQ(THashTable_Find(&owner.fTable, "same", nullptr), second);
    // Removal goes by the entry and not by its key: second has an equal key and must stay.
    EXPECT_FALSE(THashTable_Remove(&owner.fTable, first));
    EXPECT_TRUE(THashTable_Remove(&owner.fTable, second));
    EXPECT_EQ(THashTable_Find(&owner.fTable, "same", nullptr), 0u);
    // Found, refused, replaced and missed entries must all have been unlocated again.
    EXPECT_EQ(TovaTankUsage().fLocated, 0);
}

// A 32-bit record layout: the link is a 4-byte word in the middle, and the
// field after it belongs to the owner.
struct PackedRecord {
    uint32_t fKey;
    uint32_t fLink;
    // Sits right behind the link, so a link written wider than four bytes would destroy it.
    uint32_t fGuard;
};
static_assert(sizeof(PackedRecord) == 12);

const void* PackedKey(const void* located) { return &static_cast<const PackedRecord*>(located)->fKey; }
uint32_t PackedKeyHash(const void* key)
{
    uint32_t k;
    // The key arrives as an untyped pointer; copying it out avoids assumptions about its
    // alignment.
    memcpy(&k, key, sizeof k);
    // Unsigned arithmetic wraps at 32 bits, which is well defined and spreads small consecutive
    // keys over the range.
    return k * 2654435761u;
}
uint32_t PackedEntryHash(void*, const void* key) { return PackedKeyHash(key); }
// Compares the four key bytes alone; link and guard are no part of the key.
tova_bool PackedEqual(void*, const void* stored, const void* key, uint32_t) { return memcmp(stored, key, 4) == 0; }

TEST_F(HashTableTest, FourByteLinkLeavesTheNextFieldIntact)
{
    TBag packed;
    ASSERT_TRUE(TBag_Initialize(&packed, int32_t(sizeof(PackedRecord))));
    struct {
        THashTable fTable;
        THashEntry fBuckets[3];
    } small;
    static_assert(sizeof(small.fBuckets) == 12);
    // Three buckets for forty entries: every chain is long, so every link is written.
    THashTable_Initialize(&small.fTable, 3, int32_t(offsetof(PackedRecord, fLink)), &packed, nullptr, PackedKey,
                          PackedEntryHash, PackedKeyHash, PackedEqual, LocateEntry, UnlocateEntry, small.fBuckets);
    // Every key gives another guard, so a guard copied from a neighbouring record would be noticed
    // too.
    auto guard_of = [](uint32_t key) { return 0xA5000000u | key; };
    std::vector<THashEntry> entries;
    for (uint32_t k = 1; k <= 40; ++k) {
        // The link starts as all ones. If the table left it unwritten, a walk would follow it to
        // an entry that does not exist.
        const PackedRecord rec{k, 0xFFFFFFFFu, guard_of(k)};
        const tova_pix pix = TBag_NewItem(&packed);
        ASSERT_NE(pix, tova_pix_nil);
        TBag_SetSpec(&packed, pix, &rec);
        entries.push_back(pix);
        ASSERT_TRUE(THashTable_Insert(&small.fTable, pix, nullptr, 0));
    }
    // Removes keys 1, 4, 7 and so on up to 40, the ones for which (k - 1) % 3 is 0.
    for (uint32_t k = 1; k <= 40; k += 3) EXPECT_TRUE(THashTable_Remove(&small.fTable, entries[k - 1]));
    tova_std_memory_compact();
    for (uint32_t k = 1; k <= 40; ++k) {
        SCOPED_TRACE(k);
        // Removed records are checked as well, since their holders are freed only after this loop.
        const PackedRecord* rec = static_cast<const PackedRecord*>(TBag_LockItem(&packed, tova_pix(entries[k - 1])));
        EXPECT_EQ(rec->fKey, k);
        EXPECT_EQ(rec->fGuard, guard_of(k));
        TBag_UnlockItem(&packed, tova_pix(entries[k - 1]));
        EXPECT_EQ(THashTable_Find(&small.fTable, &k, nullptr), (k - 1) % 3 ? entries[k - 1] : 0u);
    }
    for (THashEntry e : entries) TBag_FreeHolder(&packed, tova_pix(e));
    THashTable_Finalize(&small.fTable);
    TBag_Finalize(&packed);
}

// Variable-size records that are their own keys: the link, then the text.
struct BagRecord {
    THashEntry fLink;
    // Stands for the first character of a text of any length; the real size is chosen when the
    // item is made.
    char fText[1];
};
// Hashes the text and leaves out the link, which changes while the record is in the table and is
// zero in a search key.
uint32_t BagKeyHash(const void* key) { return uint32_t(tova_cs_hash(static_cast<const BagRecord*>(key)->fText)); }
uint32_t BagEntryHash(void*, const void* key) { return BagKeyHash(key); }
tova_bool BagEqual(void*, const void* stored, const void* key, uint32_t)
{
    return strcmp(static_cast<const BagRecord*>(stored)->fText, static_cast<const BagRecord*>(key)->fText) == 0;
}

TEST_F(HashTableTest, ATableOverBagItemsFindsThemByTheirWholeRecord)
{
    TVarBag items;
    ASSERT_TRUE(TVarBag_Initialize(&items));
    // THashTable_ItemIsKey makes the located record its own key, so a search has to pass a whole
    // record and not just a text.
    THashTable_Initialize(&owner.fTable, 7, 0, &items, nullptr, THashTable_ItemIsKey, BagEntryHash, BagKeyHash,
                          BagEqual, THashTable_LockBagItem, THashTable_UnlockBagItem, owner.fBuckets);
    // Records of their text's own length, so that the bag's pages hold them unevenly.
    const auto record = [](const std::string& text) {
        // Counted from the offset of the text, not from sizeof, which may include padding after
        // the one declared character.
        std::vector<char> bytes(offsetof(BagRecord, fText) + text.size() + 1);
        memcpy(bytes.data() + offsetof(BagRecord, fText), text.c_str(), text.size() + 1);
        return bytes;
    };
    // For example, 10 gives "kk10". The number at the end keeps the texts different, while their
    // lengths vary.
    const auto text = [](int i) { return std::string(size_t(i % 9 + 1), char('a' + i % 26)) + std::to_string(i); };
    std::vector<THashEntry> entries;
    for (int i = 0; i < 60; ++i) {
        const std::vector<char> bytes = record(text(i));
        const tova_pix pix = TVarBag_NewItem(&items, int32_t(bytes.size()));
        ASSERT_NE(pix, tova_pix_nil);
        // The address is used only between the lock and the unlock.
        memcpy(TVarBag_LockItem(&items, pix), bytes.data(), bytes.size());
        TVarBag_UnlockItem(&items, pix);
        entries.push_back(pix);
        ASSERT_TRUE(THashTable_Insert(&owner.fTable, pix, nullptr, 0));
    }
    tova_std_memory_compact();
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        // The temporary record lives until the end of the full expression, long enough for Find to
        // read it.
        EXPECT_EQ(THashTable_Find(&owner.fTable, record(text(i)).data(), nullptr), entries[size_t(i)]);
    }
    EXPECT_EQ(THashTable_Find(&owner.fTable, record("absent").data(), nullptr), 0u);
    EXPECT_EQ(TovaTankUsage().fLocated, 0);
    for (THashEntry e : entries) EXPECT_TRUE(THashTable_Remove(&owner.fTable, e));
    THashTable_Finalize(&owner.fTable);
    TVarBag_Finalize(&items);
}

// ---- Token tables ---------------------------------------------------------------------------

struct CharSetToken {  // a table whose entries carry 16 more bytes
    // Has to be the first member: the lookups answer the address of this token as the address of
    // the entry.
    TToken fToken;
    int32_t fProps[4];
};
// 12 bytes of token and 4 * 4 of properties. The table steps through its entries by this size.
static_assert(sizeof(CharSetToken) == 28);

// Generates a table the way the build's generator does.
struct GeneratedTable {
    TTokenTableSpec desc;
    std::string pool;
    std::vector<CharSetToken> entries;
    std::vector<int16_t> heads;

    GeneratedTable(const std::vector<std::string>& names, int16_t buckets, bool caseless)
    {
        // A bucket count with a single bit set gets a mask: 32 & 31 is 0, so the mask is 31. For
        // 10, 10 & 9 is 8, so the mask is 0 and the remainder is used.
        desc = {int16_t(sizeof(CharSetToken)), buckets, (buckets & (buckets - 1)) == 0 ? int16_t(buckets - 1) : int16_t(0)};
        // An empty bucket starts with the end mark, which the first token put there takes over as
        // its next link.
        heads.assign(size_t(buckets), TOVA_TOKEN_END);
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string& n = names[i];
            // The hash has to fit the lookup: a table for caseless searches needs the caseless
            // hash.
            const uint32_t h = uint32_t(caseless ? tova_ss_ihash(n.data(), int32_t(n.size())) : tova_ss_hash(n.data(), int32_t(n.size())));
            const int32_t b = desc.fMask ? int32_t(h & uint32_t(desc.fMask)) : int32_t(h % uint32_t(buckets));
            CharSetToken t{};
            // Read before the lines below change them: the pool size is the offset of this name,
            // and the old head becomes the next link. The newest token therefore leads its chain.
            t.fToken = {int32_t(pool.size()), uint16_t(h & 0xFFFF), heads[size_t(b)], int16_t(i), int16_t(n.size())};
            heads[size_t(b)] = int16_t(i);
            pool += n;
            // The terminator takes a place in the pool but is not counted in the name length.
            pool += '\0';
            entries.push_back(t);
        }
    }
    // Takes the lookup function as an argument, so that the variants can be compared on the same
    // data.
    const TToken* Find(const TToken* (*find)(const TTokenTableSpec*, const char*, const void*, const int16_t*,
                                             const char*, int32_t),
                       const std::string& name) const
    {
        return find(&desc, pool.c_str(), entries.data(), heads.data(), name.data(), int32_t(name.size()));
    }
};

TEST(TokenTableTest, LookupsByCaseAndHash)
{
    const std::vector<std::string> names = {"US-ASCII", "Shift_JIS", "EUC-JP", "UTF-8", "ISO-8859-1", "ISO-2022-JP"};
    const GeneratedTable table(names, 32, true);
    EXPECT_EQ(table.entries[0].fToken.fHash16, 33043);
    // 33043 & 31 is 19. The head is still 0 after six names, so no later name went into this
    // bucket.
    EXPECT_EQ(table.heads[19], 0);  // US-ASCII's bucket

    struct Row {
        const char* name;
        int16_t icase;  // expected id, -1 for nil
        int16_t exact;
    };
    // Both lookups use the caseless hash, but the exact one then compares the letters as written.
    // SHIFT_JIS reaches the right bucket and still fails there.
    const Row rows[] = {
        {"Shift_JIS", 1, 1}, {"SHIFT_JIS", 1, -1}, {"shift_jis", 1, -1}, {"Shift_JI", -1, -1},
        {"us-ascii", 0, -1}, {"ISO-2022-JP", 5, 5}, {"", -1, -1},         {"KOI8-R", -1, -1},
    };
    auto id = [](const TToken* t) { return t ? t->fID : int16_t(-1); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(id(table.Find(TToken_FindICS, row.name)), row.icase);
        EXPECT_EQ(id(table.Find(TToken_FindIHashSS, row.name)), row.exact);
    }
    // A token is the address of its entry.
    EXPECT_EQ(table.Find(TToken_FindICS, "utf-8"), &table.entries[3].fToken);

    // A case-sensitive table of 10 buckets: mask 0, buckets by modulo.
    const GeneratedTable exact(names, 10, false);
    EXPECT_EQ(exact.desc.fMask, 0);
    // This table was hashed with case, so it is searched with TToken_FindSS.
    EXPECT_EQ(id(exact.Find(TToken_FindSS, "EUC-JP")), 2);
    EXPECT_EQ(id(exact.Find(TToken_FindSS, "euc-jp")), -1);

    // A name of the right hash but another length does not match.
    GeneratedTable forged(names, 32, true);
    // The name really has 9 characters.
    forged.entries[1].fToken.fNameLength = 8;
    EXPECT_EQ(id(forged.Find(TToken_FindICS, "Shift_JIS")), -1);
}

// ---- Tables built by the compiler ---------------------------------------------------------

constexpr const char* kCharSetNames[] = {"US-ASCII", "Shift_JIS", "EUC-JP", "UTF-8", "ISO-8859-1", "ISO-2022-JP"};
// The zeros are places for the generator to fill. The IDs and properties are given here, and the
// ID 32 at index 3 differs from its position on purpose.
constexpr CharSetToken kCharSetEntries[] = {
    {{0, 0, 0, 10, 0}, {1, 0, 0, 0}}, {{0, 0, 0, 11, 0}, {2, 0, 0, 0}}, {{0, 0, 0, 12, 0}, {3, 0, 0, 0}},
    {{0, 0, 0, 32, 0}, {4, 0, 0, 0}}, {{0, 0, 0, 14, 0}, {5, 0, 0, 0}}, {{0, 0, 0, 15, 0}, {6, 0, 0, 0}},
};
// The pool size is a template argument, worked out from the names while compiling.
constexpr auto kCharSets = TToken_Generate<32, TToken_PoolBytes(kCharSetNames), true>(kCharSetNames, kCharSetEntries);
// Both "a" and "A" are listed, which works because this table is case-sensitive.
constexpr const char* kTags[] = {"a", "b", "body", "br", "div", "head", "html", "p", "span", "title", "A"};
constexpr auto kTagTable = TToken_Generate<10, TToken_PoolBytes(kTags), false>(kTags);

TEST(TokenTableTest, CompileTimeTablesMatchTheEngineHash)
{
    static_assert(kCharSets.fSpec.fEntrySize == 28 && kCharSets.fSpec.fMask == 31);
    static_assert(kTagTable.fSpec.fMask == 0);
    for (const char* name : kCharSetNames) {
        const int32_t len = int32_t(strlen(name));
        // The compile-time hash and the engine's own must agree, or a lookup at run time would
        // search the wrong bucket.
        EXPECT_EQ(TToken_Hash(name, len, true), tova_ss_ihash(name, len)) << name;
        EXPECT_EQ(TToken_Hash(name, len, false), tova_ss_hash(name, len)) << name;
    }
    // The same hash and bucket as in the table generated at run time above.
    EXPECT_EQ(kCharSets.fEntries[0].fToken.fHash16, 33043);
    EXPECT_EQ(kCharSets.fHeads[19], 0);
    const TToken* utf8 = kCharSets.FindICS("utf-8", 5);
    ASSERT_NE(utf8, nullptr);
    // The ID comes from the given entry, not from the index, which is 3.
    EXPECT_EQ(utf8->fID, 32);
    // EntryOf leads from the token back to the whole entry with its properties.
    EXPECT_EQ(kCharSets.EntryOf(utf8)->fProps[0], 4);
    EXPECT_EQ(kCharSets.FindIHashSS("utf-8", 5), nullptr);
    for (size_t i = 0; i < std::size(kTags); ++i) {
        const TToken* t = kTagTable.FindSS(kTags[i], int32_t(strlen(kTags[i])));
        ASSERT_NE(t, nullptr) << kTags[i];
        // No entries were given for the tags, so each ID is the index of its name.
        EXPECT_EQ(t->fID, int16_t(i));
        EXPECT_STREQ(kTagTable.fPool + t->fNameOffset, kTags[i]);
    }
    EXPECT_EQ(kTagTable.FindSS("BODY", 4), nullptr);
}

}  // namespace
