// The HTTP cache store over load cores made here: level-1 limits and purging,
// sticky entries, the hand-over between memory and level 1, expiry marks,
// the alias table and the keys.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tests/tova_http_test_peers.h"
#include "tova/libinet/http/tova_http_cache.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/util/tova_time.h"

using namespace tova2;
using namespace tova2::http;

namespace {

using TovaHTTPTest::KeepTrace;
using TovaHTTPTest::Traced;

class HTTPCacheTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TovaTestClock::Set(0);
        TovaHTTPTest::ClearTrace();
        ASSERT_TRUE(THTTPCacheStore_Init(&fStore));
        THTTPCacheStore_SetTraceProc(&fStore, KeepTrace);
    }
    void TearDown() override
    {
        THTTPCacheStore_Finalize(&fStore);
        for (TURLString url : fURLs)
            TFixedString_Delete(url);
        for (TString body : fBodies)
            tova2::tova_std_vhandle_free(body);
        Tova2MemoryTest::TearDown();
    }
    void Limits(int32_t entries, int32_t total, int32_t content)
    {
        int32_t keep = -1, keep2 = -1, keep3 = -1;
        THTTPCacheStore_SetLimitSize(&fStore, &entries, &total, &content, &keep, &keep2, &keep3);
    }
    THTTPCacheKey Key(const char* url, int32_t method = TOVA_CONTENT_METHOD_GET, const char* body = nullptr)
    {
        TURLString u = FixedString_NewCS(url);
        fURLs.push_back(u);
        TString b = tova_vhandle_nil;
        if (body) {
            b = String_NewCS(body);
            fBodies.push_back(b);
        }
        return THTTPCacheKey{u, method, b};
    }
    // A finished response of `size` body bytes (its caller's reference).
    static TContentCoreSpec* Core(int32_t size)
    {
        TContentCoreSpec* core = ContentCoreSpec_Create();
        EXPECT_NE(core, nullptr);
        core->fBody = tova2::tova_std_vhandle_zeroalloc(size > 0 ? size : 1);
        core->fCurrentLength = core->fContentLength = size;
        core->fMIMEType = 0;
        return core;
    }
    // Stores a response of `size` bytes for the URL in level 1.
    bool Store(const char* url, int32_t size)
    {
        const THTTPCacheKey key = Key(url);
        TContentCoreSpec* core = Core(size);
        const bool stored = THTTPCacheLevel_StoreInLevel(fStore.fL1, &key, core) != 0;
        TContentCoreSpec_Unref(core);
        return stored;
    }
    bool InL1(const char* url)
    {
        const THTTPCacheKey key = Key(url);
        return fStore.fL1->fClass->fFind(fStore.fL1, &key) != nullptr;
    }
    // The URLs of level 1, least recently stored first.
    std::string Order()
    {
        std::string order;
        for (THTTPL1CacheEntry* e = fStore.fL1Cache.fFirst; e; e = e->fNext) {
            TURLStringText text(e->fHead.fKey.fURL);
            order += std::string(text.Text(), size_t(text.Length())) + " ";
        }
        return order;
    }

    THTTPCacheStore fStore{};
    std::vector<TURLString> fURLs;
    std::vector<TString> fBodies;
};

TEST_F(HTTPCacheTest, LevelOneStartsDisabled)
{
    EXPECT_FALSE(Store("http://a/1", 10));
    EXPECT_EQ(fStore.fL1Cache.fCount, 0);
    EXPECT_EQ(fStore.fL2, nullptr) << "no persistent level in this kernel";
    const THTTPCacheKey key = Key("http://a/1");
    ASSERT_NE(THTTPCacheStore_AddAlias(&fStore, key.fURL, Key("http://a/asked").fURL), nullptr);
    THTTPCacheStore_ClearL2(&fStore);
    EXPECT_EQ(fStore.fAliases.fCount, 0) << "clearing a level empties the alias table";
}

TEST_F(HTTPCacheTest, EntryFillingTheLimitExactlyIsKept)
{
    Limits(10, 1 << 20, 1 << 20);
    ASSERT_TRUE(Store("http://a/1", 100));
    const int32_t one = fStore.fL1Cache.fTotalSize;
    Limits(-1, 2 * one, -1);
    ASSERT_TRUE(Store("http://a/2", 100));
    EXPECT_EQ(fStore.fL1Cache.fTotalSize, 2 * one);
    EXPECT_EQ(Order(), "http://a/1 http://a/2 ");
}

TEST_F(HTTPCacheTest, EntryLimitKeepsTheMostRecentlyStored)
{
    Limits(2, 1 << 20, 1 << 20);
    EXPECT_TRUE(Store("http://a/1", 10));
    EXPECT_TRUE(Store("http://a/2", 10));
    EXPECT_TRUE(Store("http://a/3", 10));
    EXPECT_EQ(Order(), "http://a/2 http://a/3 ");
    EXPECT_TRUE(Traced("[L1] \tGetUnstickyLRU"));
    EXPECT_TRUE(Traced("SetLimitSize: L1Entries 2, L1TotalSize 1048576, L1ContentSize 1048576,L2Entries -1, "
                       "L2TotalSize -1, L2ContentSize -1"));
}

TEST_F(HTTPCacheTest, ContentLimitPurgesOnItsOwn)
{
    Limits(10, 1 << 20, 10000);
    ASSERT_TRUE(Store("http://a/1", 3000));
    ASSERT_TRUE(Store("http://a/2", 3000));
    ASSERT_TRUE(Store("http://a/3", 3000));
    EXPECT_EQ(Order(), "http://a/2 http://a/3 ") << "4096-byte blocks: two fit the content limit";
    EXPECT_LE(fStore.fL1Cache.fContentSize, 10000);
    Limits(-1, -1, 1 << 20);
    ASSERT_TRUE(Store("http://a/4", 3000));
    ASSERT_TRUE(Store("http://a/5", 3000));
    Limits(-1, -1, 5000);
    EXPECT_EQ(Order(), "http://a/5 ") << "a lower limit purges as many as it takes";
}

TEST_F(HTTPCacheTest, SizesAreAccounted)
{
    Limits(10, 1 << 20, 1 << 20);
    ASSERT_TRUE(Store("http://a/1", 100));
    const THTTPL1CacheEntry* e = fStore.fL1Cache.fFirst;
    EXPECT_EQ(e->fFixedSize, 40);
    EXPECT_GE(e->fContentSize, 100);
    EXPECT_EQ(fStore.fL1Cache.fTotalSize, e->fFixedSize + e->fMetaSize + e->fContentSize);
    EXPECT_EQ(fStore.fL1Cache.fContentSize, e->fContentSize);
    THTTPCacheStore_ClearL1(&fStore);
    EXPECT_EQ(fStore.fL1Cache.fTotalSize, 0);
    EXPECT_EQ(fStore.fL1Cache.fContentSize, 0);
}

TEST_F(HTTPCacheTest, StickyEntriesAreSparedAndNotOverwritten)
{
    Limits(10, 1 << 20, 1 << 20);
    ASSERT_TRUE(Store("http://a/sticky", 3000));
    ASSERT_TRUE(Store("http://a/other", 3000));
    const THTTPCacheKey key = Key("http://a/sticky");
    ASSERT_TRUE(THTTPCacheStore_Stick(&fStore, &key, 1, tova_false));
    EXPECT_GT(fStore.fL1Cache.fStickyTotalSize, 3000);
    Limits(-1, 100, 100);
    EXPECT_TRUE(InL1("http://a/sticky")) << "purging spares a sticky entry over the limit";
    EXPECT_FALSE(InL1("http://a/other"));
    Limits(-1, 1 << 20, 1 << 20);
    EXPECT_FALSE(Store("http://a/sticky", 10)) << "a sticky entry of the same key is not replaced";
    EXPECT_GE(fStore.fL1Cache.fFirst->fContentSize, 3000);
    THTTPCacheStore_Stick(&fStore, &key, -1, tova_false);
    EXPECT_EQ(fStore.fL1Cache.fStickyTotalSize, 0);
    EXPECT_EQ(fStore.fL1Cache.fStickyContentSize, 0);
}

TEST_F(HTTPCacheTest, TooLargeResponseIsDroppedWithoutPurging)
{
    Limits(10, 20000, 20000);
    ASSERT_TRUE(Store("http://a/sticky", 8000));
    ASSERT_TRUE(Store("http://a/small", 100));
    const THTTPCacheKey key = Key("http://a/sticky");
    ASSERT_TRUE(THTTPCacheStore_Stick(&fStore, &key, 1, tova_false));
    // Fits the total limit, not the limit less what is sticky.
    EXPECT_FALSE(Store("http://a/big", 15000));
    EXPECT_TRUE(Traced("[L1] \tNo space in cache, dispose it"));
    EXPECT_TRUE(InL1("http://a/small")) << "nothing purged for a response that cannot fit";
    EXPECT_TRUE(Store("http://a/fits", 5000));
    EXPECT_TRUE(InL1("http://a/small"));
    THTTPCacheStore_Stick(&fStore, &key, -1, tova_false);
}

TEST_F(HTTPCacheTest, ContentOverItsLimitIsDropped)
{
    Limits(10, 1 << 20, 2000);
    EXPECT_FALSE(Store("http://a/big", 3000)) << "the total fits, the content does not";
    EXPECT_TRUE(Traced("[L1] \tNo space in cache, dispose it"));
    EXPECT_TRUE(Store("http://a/small", 100));
}

TEST_F(HTTPCacheTest, KeepHeaderDecidesWhetherTheHeaderStays)
{
    Limits(10, 1 << 20, 1 << 20);
    for (tova_bool keep : {tova_true, tova_false}) {
        SCOPED_TRACE(keep);
        fStore.fL1Cache.fKeepHeader = keep;
        const THTTPCacheKey key = Key(keep ? "http://a/kept" : "http://a/dropped");
        TContentCoreSpec* core = Core(10);
        TContentCoreSpec_StoreHeader(core, String_NewCS("HTTP/1.1 200 OK\r\n\r\n"));
        ASSERT_TRUE(THTTPCacheLevel_StoreInLevel(fStore.fL1, &key, core));
        EXPECT_EQ(core->fHeader != tova_vhandle_nil, keep != 0);
        TContentCoreSpec_Unref(core);
    }
}

TEST_F(HTTPCacheTest, RealizedEntryLeavesLevelOneAndReturnsAtTheEnd)
{
    Limits(10, 1 << 20, 1 << 20);
    ASSERT_TRUE(Store("http://a/1", 10));
    ASSERT_TRUE(Store("http://a/2", 10));
    const THTTPCacheKey key = Key("http://a/1");
    THTTPMemoryCacheEntry* entry = nullptr;
    ASSERT_TRUE(THTTPCacheStore_Stick(&fStore, &key, 1, tova_false));
    ASSERT_EQ(THTTPCacheStore_Realize(&fStore, &key, &entry, nullptr, tova_false), TOVA_E_OK);
    EXPECT_FALSE(InL1("http://a/1"));
    EXPECT_EQ(fStore.fL1Cache.fStickyTotalSize, 0) << "realizing took the stick away";
    int32_t where = 0;
    EXPECT_EQ(THTTPCacheStore_Find(&fStore, tova_false, &key, &where), &entry->fHead);
    EXPECT_EQ(where, TOVA_HTTPCACHE_IN_MEMORY);
    EXPECT_EQ(THTTPCacheStore_Use(&fStore, entry, 1), 2);
    EXPECT_EQ(THTTPCacheStore_Use(&fStore, entry, -1), 1);
    EXPECT_EQ(THTTPCacheStore_Use(&fStore, entry, -1), 0);
    EXPECT_EQ(Order(), "http://a/2 http://a/1 ");
    EXPECT_EQ(THTTPCacheStore_Find(&fStore, tova_false, &key, &where), &fStore.fL1Cache.fLast->fHead);
    EXPECT_EQ(where, TOVA_HTTPCACHE_IN_L1);
    const THTTPCacheKey missing = Key("http://a/none");
    EXPECT_EQ(THTTPCacheStore_Realize(&fStore, &missing, &entry, nullptr, tova_false), TOVA_E_NOTFOUND);
    EXPECT_TRUE(Traced("Realize: No Content in Cache"));
}

TEST_F(HTTPCacheTest, PassedExpiryMarksButKeeps)
{
    Limits(10, 1 << 20, 1 << 20);
    const THTTPCacheKey key = Key("http://a/old");
    TContentCoreSpec* core = Core(10);
    TTimeStamp past{};
    ASSERT_TRUE(tova_time_current(&past));
    tova_time_add_secs(&past, -60);
    TContentCoreSpec_StoreExpires(core, TOVA_CONTENT_EXPIRE_TIME, &past);
    ASSERT_TRUE(THTTPCacheLevel_StoreInLevel(fStore.fL1, &key, core));
    EXPECT_FALSE(core->fFlags & TOVA_CORESPEC_FLAG_EXPIRED);
    const THTTPCacheKey fresh_key = Key("http://a/fresh");
    TContentCoreSpec* fresh = Core(10);
    TTimeStamp future = past;
    tova_time_add_secs(&future, 3600);
    TContentCoreSpec_StoreExpires(fresh, TOVA_CONTENT_EXPIRE_TIME, &future);
    ASSERT_TRUE(THTTPCacheLevel_StoreInLevel(fStore.fL1, &fresh_key, fresh));
    EXPECT_TRUE(core->fFlags & TOVA_CORESPEC_FLAG_EXPIRED);
    EXPECT_TRUE(InL1("http://a/old"));
    Limits(-1, -1, 1 << 19);
    EXPECT_FALSE(fresh->fFlags & TOVA_CORESPEC_FLAG_EXPIRED);
    TContentCoreSpec_Unref(core);
    TContentCoreSpec_Unref(fresh);
}

TEST_F(HTTPCacheTest, DropOldestSparesStickyEntries)
{
    Limits(10, 1 << 20, 1 << 20);
    ASSERT_TRUE(Store("http://a/1", 10));
    ASSERT_TRUE(Store("http://a/2", 10));
    ASSERT_TRUE(Store("http://a/3", 10));
    const THTTPCacheKey first = Key("http://a/1");
    ASSERT_TRUE(THTTPCacheStore_Stick(&fStore, &first, 1, tova_false));
    EXPECT_TRUE(THTTPCacheLevel_DropOldest(fStore.fL1));
    EXPECT_EQ(Order(), "http://a/1 http://a/3 ");
    EXPECT_TRUE(THTTPCacheLevel_DropOldest(fStore.fL1));
    EXPECT_FALSE(THTTPCacheLevel_DropOldest(fStore.fL1));
    EXPECT_EQ(Order(), "http://a/1 ");
    THTTPCacheStore_Stick(&fStore, &first, -1, tova_false);
}

TEST_F(HTTPCacheTest, AcquireSharesOneMemoryEntry)
{
    Limits(10, 1 << 20, 1 << 20);
    ASSERT_TRUE(Store("http://a/1", 10));
    const THTTPCacheKey key = Key("http://a/1");
    TovaHTTPTest::ClearTrace();
    THTTPMemoryCacheEntry* entry = THTTPCacheStore_Acquire(&fStore, &key);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(Traced("\tURL = http://a/1"));
    EXPECT_TRUE(Traced("\tFound in L1 cache"));
    EXPECT_EQ(entry->fUseCount, 1);
    EXPECT_EQ(fStore.fL1Cache.fCount, 0);
    EXPECT_EQ(THTTPCacheStore_Acquire(&fStore, &key), entry);
    EXPECT_EQ(entry->fUseCount, 2);
    EXPECT_EQ(THTTPCacheStore_Use(&fStore, entry, -2), 0);
    EXPECT_EQ(fStore.fL1Cache.fCount, 1);
    EXPECT_EQ(fStore.fL1Cache.fStickyTotalSize, 0);
    const THTTPCacheKey missing = Key("http://a/none");
    EXPECT_EQ(THTTPCacheStore_Acquire(&fStore, &missing), nullptr);
}

TEST_F(HTTPCacheTest, AliasTableDropsTheLeastRecentlyUsed)
{
    const THTTPCacheKey target = Key("http://a/target");
    std::vector<TURLString> requested;
    for (int i = 0; i <= TOVA_HTTPCACHE_ALIAS_LIMIT; ++i) {
        requested.push_back(Key(("http://a/r" + std::to_string(i)).c_str()).fURL);
        if (i == TOVA_HTTPCACHE_ALIAS_LIMIT) {
            EXPECT_EQ(THTTPCacheAliasTable_Lookup(&fStore.fAliases, requested[0]), target.fURL) << "refreshes r0";
        }
        ASSERT_NE(THTTPCacheStore_AddAlias(&fStore, target.fURL, requested.back()), nullptr);
    }
    EXPECT_EQ(fStore.fAliases.fCount, TOVA_HTTPCACHE_ALIAS_LIMIT);
    EXPECT_EQ(THTTPCacheAliasTable_Lookup(&fStore.fAliases, requested[0]), target.fURL);
    EXPECT_EQ(THTTPCacheAliasTable_Lookup(&fStore.fAliases, requested[1]), tova_handle_nil);
    // A new target for a requested URL replaces the old entry.
    const THTTPCacheKey other = Key("http://a/other");
    ASSERT_NE(THTTPCacheStore_AddAlias(&fStore, other.fURL, requested[0]), nullptr);
    EXPECT_EQ(THTTPCacheAliasTable_Lookup(&fStore.fAliases, requested[0]), other.fURL);
    THTTPCacheStore_RemoveAlias(&fStore, requested[0]);
    EXPECT_EQ(THTTPCacheAliasTable_Lookup(&fStore.fAliases, requested[0]), tova_handle_nil);
}

TEST_F(HTTPCacheTest, FindResolvesAliases)
{
    Limits(10, 1 << 20, 1 << 20);
    ASSERT_TRUE(Store("http://a/target", 10));
    const THTTPCacheKey asked = Key("http://a/asked");
    ASSERT_NE(THTTPCacheStore_AddAlias(&fStore, Key("http://a/target").fURL, asked.fURL), nullptr);
    int32_t where = 0;
    EXPECT_EQ(THTTPCacheStore_Find(&fStore, tova_false, &asked, &where), nullptr);
    EXPECT_NE(THTTPCacheStore_Find(&fStore, tova_true, &asked, &where), nullptr);
    EXPECT_EQ(where, TOVA_HTTPCACHE_IN_L1);
}

TEST_F(HTTPCacheTest, KeysCompareByURLMethodAndBody)
{
    const struct {
        const char* fName;
        THTTPCacheKey fA, fB;
        bool fEqual;
    } cases[] = {
        {"same GET", Key("http://a/"), Key("http://a/"), true},
        {"other URL", Key("http://a/"), Key("http://b/"), false},
        {"other method", Key("http://a/"), Key("http://a/", TOVA_CONTENT_METHOD_POST, "x"), false},
        {"same POST body", Key("http://a/", 3, "x=1"), Key("http://a/", 3, "x=1"), true},
        {"other POST body", Key("http://a/", 3, "x=1"), Key("http://a/", 3, "x=2"), false},
        {"POST without body", Key("http://a/", 3), Key("http://a/", 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        EXPECT_EQ(THTTPCacheKey_Equals(&c.fA, &c.fB) != 0, c.fEqual);
    }
}

TEST_F(HTTPCacheTest, PostWithoutBodyNeverMatches)
{
    Limits(10, 1 << 20, 1 << 20);
    const THTTPCacheKey key = Key("http://a/form", TOVA_CONTENT_METHOD_POST);
    TContentCoreSpec* core = Core(10);
    EXPECT_TRUE(THTTPCacheLevel_StoreInLevel(fStore.fL1, &key, core));
    TContentCoreSpec_Unref(core);
    int32_t where = 0;
    EXPECT_EQ(THTTPCacheStore_Find(&fStore, tova_false, &key, &where), nullptr);
}

TEST_F(HTTPCacheTest, LackOfMemoryLeavesNothingBehind)
{
    Limits(10, 1 << 20, 1 << 20);
    const THTTPCacheKey key = Key("http://a/1", TOVA_CONTENT_METHOD_POST, "b=1");
    const THTTPCacheKey requested = Key("http://a/2");
    Tova2FailEachAllocation(
        [&] {
            TContentCoreSpec* core = ContentCoreSpec_Create();
            if (!core)
                return false;
            core->fBody = tova2::tova_std_vhandle_zeroalloc(10);
            core->fCurrentLength = core->fContentLength = 10;
            core->fMIMEType = 0;
            const bool stored = THTTPCacheLevel_StoreInLevel(fStore.fL1, &key, core) != 0;
            TContentCoreSpec_Unref(core);
            if (!stored)
                return false;
            THTTPMemoryCacheEntry* entry = nullptr;
            THTTPCacheStore_Stick(&fStore, &key, 1, tova_false);
            if (THTTPCacheStore_Realize(&fStore, &key, &entry, nullptr, tova_false) != TOVA_E_OK) {
                THTTPCacheStore_ClearL1(&fStore);
                return false;
            }
            THTTPCacheStore_Use(&fStore, entry, -1);
            if (fStore.fL1Cache.fCount != 1)
                return false;  // the write back could not make its entry
            const bool aliased = THTTPCacheStore_AddAlias(&fStore, key.fURL, requested.fURL) != nullptr;
            THTTPCacheAliasTable_Clear(&fStore.fAliases);
            THTTPCacheStore_ClearL1(&fStore);
            return aliased;
        },
        [&] {
            EXPECT_EQ(fStore.fL1Cache.fCount, 0);
            EXPECT_EQ(fStore.fMemory.fCount, 0);
        });
}

}  // namespace
