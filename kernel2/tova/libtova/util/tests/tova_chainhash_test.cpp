// Chained hash tables over entries in movable handles.
#include <memory>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/util/tova_chainhash.h"

namespace {

using tova2::TChainHash;
using tova2::TChainHashEntry;

// An entry's record: its key, then the link word (not at offset 0, so that
// the table must use the offset it was given).
struct Record {
    char fKey[8];
    uint32_t fLink;
    uint32_t fGuard;  // the owner's next field, never touched by the table
};
constexpr int32_t kLinkOffset = 8;

// Entries are handles of the manager; the context counts locks held.
struct Locks {
    int32_t fHeld = 0;
};

void* LockEntry(void* context, TChainHashEntry e)
{
    ++static_cast<Locks*>(context)->fHeld;
    return tova2::tova_std_handle_lock(tova_handle{e});
}
void UnlockEntry(void* context, TChainHashEntry e)
{
    --static_cast<Locks*>(context)->fHeld;
    tova2::tova_std_handle_unlock(tova_handle{e});
}
const void* KeyOf(const void* record) { return static_cast<const Record*>(record)->fKey; }
// The hash is the key's first byte, so that keys of one first byte share a chain.
uint32_t QueryHash(const void* query) { return static_cast<const uint8_t*>(query)[0]; }
uint32_t KeyHash(void*, const void* key) { return QueryHash(key); }
tova_bool Compare(void*, const void* stored, const void* query, uint32_t)
{
    return std::string(static_cast<const char*>(stored)) == static_cast<const char*>(query);
}

template <int32_t N>
struct Owner {
    TChainHash fTable;
    TChainHashEntry fBuckets[N];
};

class Tova2ChainHashTest : public Tova2MemoryTest {
protected:
    template <int32_t N>
    void Init(Owner<N>* owner)
    {
        for (TChainHashEntry& b : owner->fBuckets)
            b = 0xDDDDDDDD;
        tova2::TChainHash_Init(&owner->fTable, N, kLinkOffset, &fLocks, nullptr, KeyOf, KeyHash, QueryHash, Compare,
                               LockEntry, UnlockEntry, owner->fBuckets);
    }

    // Inserts by the table's protocol; false when the key is present.
    bool Insert(TChainHash* table, const char* key)
    {
        int32_t bucket = -1;
        if (tova2::TChainHash_Find(table, key, &bucket) != 0)
            return false;
        tova_handle h = tova2::tova_std_handle_alloc(sizeof(Record));
        auto* r = static_cast<Record*>(tova2::tova_std_handle_lock(h));
        std::string(key).copy(r->fKey, sizeof(r->fKey) - 1);
        r->fKey[std::string(key).size()] = '\0';
        r->fLink = 0xEEEEEEEE;
        r->fGuard = 0x600D600D;
        tova2::TChainHash_LinkAt(table, h.fId, r, bucket);
        tova2::tova_std_handle_unlock(h);
        fHandles.push_back(h);
        return true;
    }

    // The keys of a bucket's chain in order, each record's guard checked.
    std::vector<std::string> Chain(TChainHash* table, int32_t bucket)
    {
        std::vector<std::string> keys;
        const auto* buckets = reinterpret_cast<const TChainHashEntry*>(reinterpret_cast<const uint8_t*>(table) +
                                                                       table->fBucketOffset);
        for (TChainHashEntry e = buckets[bucket]; e != 0;) {
            auto* r = static_cast<Record*>(tova2::tova_std_handle_lock(tova_handle{e}));
            keys.emplace_back(r->fKey);
            EXPECT_EQ(r->fGuard, 0x600D600Du) << r->fKey;
            const TChainHashEntry next = r->fLink;
            tova2::tova_std_handle_unlock(tova_handle{e});
            e = next;
        }
        return keys;
    }

    void TearDown() override
    {
        EXPECT_EQ(fLocks.fHeld, 0) << "records left locked";
        for (tova_handle h : fHandles)
            tova2::tova_std_handle_free(h);
        Tova2MemoryTest::TearDown();
    }

    Locks fLocks;
    std::vector<tova_handle> fHandles;
};

using Strings = std::vector<std::string>;

TEST_F(Tova2ChainHashTest, BucketsByModuloOrMaskAndEmptyBucketsStillReportTheirNumber)
{
    Owner<47> odd;
    Init(&odd);
    EXPECT_EQ(odd.fTable.fMask, 0);
    EXPECT_EQ(odd.fTable.fBucketCount, 47);
    Owner<64> even;
    Init(&even);
    EXPECT_EQ(even.fTable.fMask, 63);
    for (TChainHashEntry b : odd.fBuckets)
        EXPECT_EQ(b, 0u);
    for (TChainHashEntry b : even.fBuckets)
        EXPECT_EQ(b, 0u);

    int32_t bucket = -1;
    EXPECT_EQ(tova2::TChainHash_Find(&odd.fTable, "z", &bucket), 0u);  // 'z' is 122
    EXPECT_EQ(bucket, 122 % 47);
    EXPECT_EQ(tova2::TChainHash_Find(&even.fTable, "z", &bucket), 0u);
    EXPECT_EQ(bucket, 122 & 63);
    EXPECT_EQ(tova2::TChainHash_Find(&even.fTable, "z", nullptr), 0u);
}

TEST_F(Tova2ChainHashTest, ACountOfNoBucketsIsReportedAndServesAsOne)
{
    Owner<1> o;
    TovaExpectAsserts asserts;
    tova2::TChainHash_Init(&o.fTable, 0, kLinkOffset, &fLocks, nullptr, KeyOf, KeyHash, QueryHash, Compare, LockEntry,
                           UnlockEntry, o.fBuckets);
    EXPECT_EQ(asserts.Count(), 1u);
    ASSERT_TRUE(Insert(&o.fTable, "ant"));
    ASSERT_TRUE(Insert(&o.fTable, "bee"));
    EXPECT_EQ(Chain(&o.fTable, 0), (Strings{"bee", "ant"}));
}

TEST_F(Tova2ChainHashTest, TheLargestCountIsTakenAndAFarBucketArrayIsReported)
{
    auto big = std::make_unique<Owner<32767>>();
    {
        TovaExpectAsserts asserts;
        Init(big.get());
        EXPECT_EQ(asserts.Count(), 0u);
    }
    EXPECT_EQ(big->fTable.fBucketCount, 32767);
    EXPECT_EQ(big->fTable.fMask, 0);
    ASSERT_TRUE(Insert(&big->fTable, "ant"));
    EXPECT_EQ(Chain(&big->fTable, 'a'), Strings{"ant"});

    // The bucket offset is 16 bits wide: an array beyond its reach is a
    // caller's fault the table cannot work with.
    TChainHash table;
    auto far = std::make_unique<TChainHashEntry[]>(70000);
    TovaExpectAsserts asserts;
    tova2::TChainHash_Init(&table, 4, kLinkOffset, &fLocks, nullptr, KeyOf, KeyHash, QueryHash, Compare, LockEntry,
                           UnlockEntry, &far[69990]);
    EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(Tova2ChainHashTest, FindWalksOneChainAndInsertionRefusesAPresentKey)
{
    Owner<64> o;
    Init(&o);
    for (const char* key : {"ant", "ape", "asp", "bee"})
        ASSERT_TRUE(Insert(&o.fTable, key)) << key;
    EXPECT_FALSE(Insert(&o.fTable, "ape"));
    EXPECT_EQ(Chain(&o.fTable, 'a' & 63), (Strings{"asp", "ape", "ant"}));  // the newest first
    EXPECT_EQ(Chain(&o.fTable, 'b' & 63), Strings{"bee"});
    int32_t bucket = -1;
    EXPECT_EQ(tova2::TChainHash_Find(&o.fTable, "ant", &bucket), fHandles[0].fId);
    EXPECT_EQ(bucket, 'a' & 63);
    EXPECT_EQ(tova2::TChainHash_Find(&o.fTable, "axe", &bucket), 0u);
}

TEST_F(Tova2ChainHashTest, UnlinkTakesOneEntryOutAndLeavesTheOthersInOrder)
{
    struct Row {
        const char* fLabel;
        int32_t fUnlink;  // index into the inserted entries ant, ape, asp
        Strings fLeft;
    };
    const Row rows[] = {
        {"the first of the chain", 2, {"ape", "ant"}},
        {"the middle", 1, {"asp", "ant"}},
        {"the last", 0, {"asp", "ape"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fLabel);
        Owner<47> o;
        Init(&o);
        const size_t first = fHandles.size();
        for (const char* key : {"ant", "ape", "asp"})
            ASSERT_TRUE(Insert(&o.fTable, key));
        EXPECT_TRUE(tova2::TChainHash_Unlink(&o.fTable, fHandles[first + size_t(row.fUnlink)].fId));
        EXPECT_EQ(Chain(&o.fTable, 'a' % 47), row.fLeft);
        EXPECT_FALSE(tova2::TChainHash_Unlink(&o.fTable, fHandles[first + size_t(row.fUnlink)].fId));
        EXPECT_EQ(Chain(&o.fTable, 'a' % 47), row.fLeft);
    }
}

TEST_F(Tova2ChainHashTest, UnlinkingAnEntryOfAnotherTableChangesNothing)
{
    Owner<64> mine;
    Owner<64> other;
    Init(&mine);
    Init(&other);
    ASSERT_TRUE(Insert(&mine.fTable, "ant"));
    ASSERT_TRUE(Insert(&mine.fTable, "ape"));
    ASSERT_TRUE(Insert(&other.fTable, "asp"));
    EXPECT_FALSE(tova2::TChainHash_Unlink(&mine.fTable, fHandles[2].fId));
    EXPECT_EQ(Chain(&mine.fTable, 'a' & 63), (Strings{"ape", "ant"}));
    EXPECT_EQ(Chain(&other.fTable, 'a' & 63), Strings{"asp"});
}

}  // namespace
