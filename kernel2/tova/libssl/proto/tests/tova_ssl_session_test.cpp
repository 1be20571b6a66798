// The session cache: most-recently-used order, eviction, records and their
// certificate lists kept and handed out as copies.
#include "tova/libssl/proto/tova_ssl_session.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/testing/tova2_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tova2;

namespace {

// Gives each test a fresh cache of the default size, which these tests rely on being two entries.
// The helpers turn records into short strings so that one comparison covers the id and the list.
class SessionCacheTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TSSLSessionCache_Initialize(&fCache, nullptr));
    }
    void TearDown() override
    {
        // Finalized before the base class tears down, so the cache's handles are freed by then.
        TSSLSessionCache_Finalize(&fCache);
        Tova2MemoryTest::TearDown();
    }
    // A TLS 1.0 record whose list is `list` and whose first id byte is `id`.
    int32_t Store(const char* host, int32_t port, uint8_t id, const std::string& list = "LIST")
    {
        TSSLSessionRecord record{};
        record.fMajorVersion = 3;
        record.fMinorVersion = 1;
        record.fSessionId[0] = id;
        record.fSessionIdLength = 32;
        // This list belongs to the helper and is freed right after the call. A later Load can
        // succeed only because the cache made its own copy.
        record.fCertList = tova2::tova_std_handle_alloc(int32_t(list.size()));
        std::memcpy(tova2::tova_std_handle_lock(record.fCertList), list.data(), list.size());
        tova2::tova_std_handle_unlock(record.fCertList);
        record.fCertListSize = int32_t(list.size());
        const TSSLSessionKey key{host, port};
        const int32_t code = TSSLSessionCache_Store(&fCache, &key, &record);
        tova2::tova_std_handle_free(record.fCertList);
        return code;
    }
    // The id byte and list of the cached record, or the code.
    std::string Load(const char* host, int32_t port)
    {
        TSSLSessionRecord record{};
        const TSSLSessionKey key{host, port};
        const int32_t code = TSSLSessionCache_Load(&fCache, &key, &record);
        // A failure comes back as the code in text form, such as "-5", which can't be confused
        // with an "id:list" result.
        if (code != 0)
            return std::to_string(code);
        // The list has no NUL at its end, so the string is built from pointer and size.
        std::string list(static_cast<const char*>(tova2::tova_std_handle_lock(record.fCertList)),
                         size_t(record.fCertListSize));
        tova2::tova_std_handle_unlock(record.fCertList);
        // Load hands out a copy that its caller owns.
        tova2::tova_std_handle_free(record.fCertList);
        return std::to_string(record.fSessionId[0]) + ":" + list;
    }
    TSSLSessionEntry Front()
    {
        // The entry is copied while the table is locked, so the counts can be read after the
        // unlock.
        const TSSLSessionEntry entry = static_cast<TSSLSessionEntry*>(tova2::tova_std_vhandle_lock(fCache.fEntries))[0];
        tova2::tova_std_vhandle_unlock(fCache.fEntries);
        return entry;
    }
    TSSLSessionCache fCache{};
};

TEST_F(SessionCacheTest, ThirdHostEvictsTheLeastRecentlyUsed)
{
    ASSERT_EQ(Store("a.example", 443, 1), 0);
    ASSERT_EQ(Store("b.example", 443, 2), 0);
    // The order is b, a before this and a, b after it, so storing c pushes out b instead of a.
    EXPECT_EQ(Load("a.example", 443), "1:LIST") << "moves a to the front";
    ASSERT_EQ(Store("c.example", 443, 3), 0);
    EXPECT_EQ(Load("b.example", 443), std::to_string(TOVA_E_NOTFOUND));
    EXPECT_EQ(Load("a.example", 443), "1:LIST");
    EXPECT_EQ(Load("c.example", 443), "3:LIST");
    EXPECT_EQ(Load("c.example", 444), std::to_string(TOVA_E_NOTFOUND)) << "the port counts";
    EXPECT_EQ(fCache.fCount, 2);
}

TEST_F(SessionCacheTest, StoringAgainReplacesInPlaceAndLookupsCount)
{
    ASSERT_EQ(Store("a.example", 443, 1, "OLD"), 0);
    // Same key, so the entry is reused: its old list is freed and the new one put in, and the
    // count stays 1.
    ASSERT_EQ(Store("a.example", 443, 7, "NEWER"), 0);
    EXPECT_EQ(fCache.fCount, 1);
    EXPECT_EQ(Load("a.example", 443), "7:NEWER");
    EXPECT_EQ(Load("a.example", 443), "7:NEWER");
    const TSSLSessionKey key{"a.example", 443};
    TSSLSessionCache_CountReuse(&fCache, &key);
    // The two loads count; the two stores don't. CountReuse raises the other counter and leaves
    // this one alone.
    EXPECT_EQ(Front().fLookups, 2);
    EXPECT_EQ(Front().fReuses, 1);
}

TEST_F(SessionCacheTest, ForgetClearAndSizeZero)
{
    ASSERT_EQ(Store("a.example", 443, 1), 0);
    ASSERT_EQ(Store("b.example", 443, 2), 0);
    const TSSLSessionKey a{"a.example", 443};
    TSSLSessionCache_Forget(&fCache, &a);
    EXPECT_EQ(Load("a.example", 443), "-5");
    EXPECT_EQ(Load("b.example", 443), "2:LIST");
    // The table carries the cache as its user value, so this clear takes the way a registered
    // store would be called.
    TSSLSessionDB db = TSSLSessionCache_DB(&fCache);
    EXPECT_EQ(db.fClear(db.fUser), 0);
    EXPECT_EQ(fCache.fCount, 0);
    // The cache is empty by now, which the next check needs: with an entry to evict, NewEntry
    // would make room instead of failing.
    TSSLSessionCache_SetSize(&fCache, 0);
    EXPECT_EQ(Store("a.example", 443, 1), TOVA_E_NOMEM) << "no room at all";
}

TEST_F(SessionCacheTest, MutexIsTakenAroundEachOperation)
{
    // Lambdas without captures turn into plain function pointers and can still reach statics. The
    // statics also outlive the test body, and TearDown locks the mutex once more while clearing.
    static int depth, calls;
    depth = calls = 0;
    const TSSLSessionMutex mutex{[](void*) { ++depth, ++calls; }, [](void*) { --depth; }, nullptr};
    TSSLSessionCache_SetMutex(&fCache, &mutex);
    ASSERT_EQ(Store("a.example", 443, 1), 0);
    EXPECT_EQ(Load("a.example", 443), "1:LIST");
    // Zero means that each lock was matched by an unlock.
    EXPECT_EQ(depth, 0);
    // One lock for the store and one for the load: the inner helpers take none.
    EXPECT_EQ(calls, 2);
}

TEST(SessionDBTest, RegisteringNeedsFourProceduresAndFinalizesThePrevious)
{
    static int finalized;
    finalized = 0;
    TSSLSessionDB registered{};
    // The user value 1 is no real address; the finalizer adds it to the counter, so the counter
    // also shows that the right value was passed.
    TSSLSessionDB first{reinterpret_cast<void*>(1),
                        [](void*, const TSSLSessionKey*, const TSSLSessionRecord*) { return 0; },
                        [](void*, const TSSLSessionKey*, TSSLSessionRecord*) { return -5; },
                        [](void*, const TSSLSessionKey*) {},
                        [](void*) { return 7; },
                        [](void* user) { finalized += int(reinterpret_cast<intptr_t>(user)); }};
    EXPECT_EQ(TSSLSessionDB_Clear(&registered), 0) << "no store";
    ASSERT_EQ(TSSLSessionDB_Register(&registered, &first), 0);
    EXPECT_EQ(TSSLSessionDB_Clear(&registered), 7);
    TSSLSessionDB noLoad = first;
    noLoad.fLoad = nullptr;
    EXPECT_EQ(TSSLSessionDB_Register(&registered, &noLoad), TOVA_E_INVAL);
    EXPECT_EQ(registered.fLoad, first.fLoad) << "the previous store stays";
    // A refused table has to leave the old one running, not finalized.
    EXPECT_EQ(finalized, 0);
    // Registering nothing removes the store and finalizes it, which brings the counter to 1.
    ASSERT_EQ(TSSLSessionDB_Register(&registered, nullptr), 0);
    EXPECT_EQ(finalized, 1);
    EXPECT_EQ(registered.fStore, nullptr);
}

}  // namespace

namespace {

// The event procedure gets no user value, so what it collects has to be global.
std::string gEvents;
void CollectEvent(int32_t kind, const void*, intptr_t a, intptr_t)
{
    gEvents += std::to_string(kind) + (kind == TOVA_SSL_SESSION_EVENT_COUNTS ? "(" + std::to_string(a) + ")" : "") + " ";
}

TEST_F(SessionCacheTest, EventsTellWhatTheCacheDid)
{
    TSSLSessionCache_SetEventProc(&fCache, CollectEvent);
    gEvents.clear();
    ASSERT_EQ(Store("a.example", 443, 1), 0);
    EXPECT_EQ(gEvents, "0 2 3 7 ") << "new, version, suite, accepted";
    gEvents.clear();
    (void)Load("a.example", 443);
    const TSSLSessionKey key{"a.example", 443};
    TSSLSessionCache_CountReuse(&fCache, &key);
    // Load raises the lookups to 1 and reports them. CountReuse reports the same lookups, still 1,
    // beside its own counter, which isn't printed.
    EXPECT_EQ(gEvents, "6(1) 6(1) ");
    ASSERT_EQ(Store("b.example", 443, 2), 0);
    gEvents.clear();
    ASSERT_EQ(Store("c.example", 443, 3), 0);
    // b was stored after a was last used, so a is the one removed, and its event comes before
    // those of the new entry.
    EXPECT_EQ(gEvents, "1 0 2 3 7 ") << "the least recently used goes first";
    gEvents.clear();
    TSSLSessionCache_Forget(&fCache, &key);
    EXPECT_EQ(gEvents, "") << "evicted already";
    // Keeps TearDown from sending removal events to the collector.
    TSSLSessionCache_SetEventProc(&fCache, nullptr);
}

}  // namespace
