// Memory level and the HTTP cache front: overwrite and stuck entries, sizes
// and purges, where a key is found, contents in use going back to the memory
// level, aliases and limits.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/http/tova_httpcache.h"
#include "tova/libtova/testing/tova_test_date.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Exercises an HTTP cache front through one fixture that gives each test a fresh cache and a set
// clock. A content can sit in the memory level, the file level or the table of contents in use,
// and the tests follow it between them by writing, finding, acquiring and releasing it. The
// helpers build keys and contents, and the fixture keeps the URL strings alive until the cache has
// been finalized. The memory level is ready after setup, while the file level needs its directory
// started by the test first. Many checks read the counts and lists inside the cache directly, so
// they depend on its layout as well as its calls.
class CacheTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
        ASSERT_TRUE(THTTPCache_Initialize(&fCache));
        // Each level's limits are entries, total size and content size, in that order: 10 entries
        // and 1048576 for both sizes. They go in by pointer because the call also writes back
        // through them.
        int32_t l1[3] = {10, 1 << 20, 1 << 20};
        int32_t l2[3] = {10, 1 << 20, 1 << 20};
        THTTPCache_SetLimitSize(&fCache, &l1[0], &l1[1], &l1[2], &l2[0], &l2[1], &l2[2]);
    }
    void TearDown() override
    {
        // The cache is finalized before the strings its keys were built from are deleted, and
        // before the file level's directory is removed.
        THTTPCache_Finalize(&fCache);
        for (TFixedString f : fURLs)
            TFixedString_Delete(f);
        // An empty name means no file level was started, so the remove command is never built
        // without a directory.
        if (!fDir.empty()) {
            const std::string command = "rm -rf " + fDir;
            EXPECT_EQ(system(command.c_str()), 0);
        }
        TovaTankTest::TearDown();
    }
    // The fixture owns the returned string and deletes it in TearDown, so callers must not.
    // Separate calls with the same text have to give matching keys, as the alias test relies on.
    TFixedString URL(const std::string& text)
    {
        fURLs.push_back(FixedString_NewCS(text.c_str()));
        return fURLs.back();
    }
    // The key carries no post data; tests that need a POST key change the method and the data on
    // their own copy. It borrows its URL from the fixture.
    THTTPCacheKey Key(const std::string& url) { return THTTPCacheKey{URL(url), 1, nullptr, -1}; }
    // The caller gets a reference of its own and must end it with TContentCoreSpec_Unref.
    TContentCoreSpec* Spec(const std::string& body, int32_t type = 3)
    {
        TContentCoreSpec* spec = ContentCoreSpec_New();
        // The block is one byte longer than the body, so even an empty body asks for one byte. The
        // body "page" gets a block of 5 and a current length of 4.
        tova_vhandle block = tova_std_vhandle_alloc(int32_t(body.size()) + 1);
        {
            // The inner scope ends the lock before the block is handed to the spec.
            TovaLocked<char, tova_vhandle> b(block);
            memcpy(b.get(), body.data(), body.size());
        }
        TContentCoreSpec_SetContent(spec, block);
        spec->fCurrentLength = int32_t(body.size());
        spec->fContentType = type;
        return spec;
    }
    // The local reference is dropped whether or not the write worked, so a stored entry lives on
    // the reference the level holds. False means the level refused the copy.
    bool WriteL1(const THTTPCacheKey& key, const std::string& body, int32_t type = 3)
    {
        TContentCoreSpec* spec = Spec(body, type);
        const bool ok = THTTPL1Cache_Write(&fCache.fL1, &key, spec) != 0;
        TContentCoreSpec_Unref(spec);
        return ok;
    }
    // Points the file level at a fresh directory, removed after the test.
    void StartFileLevel()
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char dir[] = "/tmp/nexasim-cache-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        // The name is kept before the level is switched over, so TearDown removes the directory
        // even when the switch fails.
        fDir = dir;
        ASSERT_EQ(THTTPL2Cache_ChangeDir(&fCache.fL2, dir, int32_t(strlen(dir))), TOVA_E_OK);
    }
    // The content files the file level left in its directory.
    int ContentFiles() const
    {
        // A directory that cannot be opened counts as 0 files, so a check for 0 says something
        // only once the file level has been started.
        int count = 0;
        if (DIR* d = opendir(fDir.c_str())) {
            while (const dirent* f = readdir(d))
                count += strstr(f->d_name, ".dcf") != nullptr;
            closedir(d);
        }
        return count;
    }
    THTTPCache fCache{};
    std::vector<TFixedString> fURLs;
    std::string fDir;
};

TEST_F(CacheTest, MemoryLevelOverwritesUnlessHeld)
{
    const THTTPCacheKey key = Key("http://a.test/");
    ASSERT_TRUE(WriteL1(key, "old"));
    // The second write under the same key replaces the first: the count stays 1 and the length
    // goes from 3 ("old") to 5 ("newer").
    ASSERT_TRUE(WriteL1(key, "newer"));
    EXPECT_EQ(fCache.fL1.fBase.fCount, 1);
    THTTPCacheItem* item = THTTPL1Cache_Find(&fCache.fL1, &key);
    EXPECT_EQ(THTTPL1Cache_Entry(item)->fCoreSpec->fCurrentLength, 5);
    // Stick adds to the hold count and returns the new value. While it is above zero the entry can
    // be neither overwritten nor purged.
    EXPECT_EQ(THTTPL1Cache_Stick(&fCache.fL1, item, +1), 1);
    EXPECT_FALSE(WriteL1(key, "third")) << "a held copy stays";
    EXPECT_EQ(THTTPL1Cache_Entry(THTTPL1Cache_Find(&fCache.fL1, &key))->fCoreSpec->fCurrentLength, 5);
    EXPECT_EQ(THTTPL1Cache_PurgeOne(&fCache.fL1), 0) << "only held entries left";
    // The only entry is held, so the size must be the same with the last flag set or clear.
    EXPECT_EQ(THTTPL1Cache_GetTotalSize(&fCache.fL1, tova_true, tova_true),
        THTTPL1Cache_GetTotalSize(&fCache.fL1, tova_true, tova_false));
    THTTPL1Cache_Stick(&fCache.fL1, item, -1);
    // A new URL is used so that the refusal can come only from the type, not from a copy already
    // there.
    EXPECT_FALSE(WriteL1(Key("http://a.test/untyped"), "x", -2)) << "no type, no copy";
    // POST keys: equal only with equal bodies.
    THTTPCacheKey post1 = Key("http://a.test/form"), post2 = post1;
    post1.fMethod = post2.fMethod = 3;
    post1.fPostData = PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, TOVA_CONTENT_POST_URLENCODED);
    post2.fPostData = PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, TOVA_CONTENT_POST_URLENCODED);
    // Both bodies are 3 bytes long, so the keys differ in content alone and a comparison of
    // lengths would not tell them apart.
    TPostData_SetActualData(post1.fPostData, "a=1", 3);
    TPostData_SetActualData(post2.fPostData, "a=2", 3);
    ASSERT_TRUE(WriteL1(post1, "one"));
    EXPECT_EQ(THTTPL1Cache_Find(&fCache.fL1, &post2), nullptr);
    // The URL and method still equal those of the stored entry; only the data pointer is cleared,
    // so the lookup must not fall back to matching by URL.
    THTTPCacheKey bare = post1;
    bare.fPostData = nullptr;
    EXPECT_EQ(THTTPL1Cache_Find(&fCache.fL1, &bare), nullptr) << "a POST key without data matches nothing";
    // The test owns both post data objects and frees them after the last lookup that uses them.
    TPostData_Delete(post1.fPostData);
    TPostData_Delete(post2.fPostData);
}

TEST_F(CacheTest, MemoryLevelMakesRoomAndMarksExpiredCopies)
{
    int32_t entries = 2, total = -1, content = -1, none = -1;
    THTTPCache_SetLimitSize(&fCache, &entries, &total, &content, &none, &none, &none);
    ASSERT_TRUE(WriteL1(Key("http://a.test/1"), "1"));
    ASSERT_TRUE(WriteL1(Key("http://a.test/2"), "2"));
    // With a limit of 2 entries, the third write has to evict one, and /1 has gone unused the
    // longest.
    ASSERT_TRUE(WriteL1(Key("http://a.test/3"), "3"));
    EXPECT_EQ(fCache.fL1.fBase.fCount, 2);
    THTTPCacheKey first = Key("http://a.test/1");
    EXPECT_EQ(THTTPL1Cache_Find(&fCache.fL1, &first), nullptr) << "the least recently used went";
    // A copy whose expiry passed stays, marked for revalidation.
    THTTPCacheItem* item = fCache.fL1.fBase.fHead;
    TTime past{14000, 0};
    // Only the head entry is given an expiry. The tail has none, so its flag staying clear shows
    // that the mark is set per entry.
    TContentCoreSpec_SetExpires(THTTPL1Cache_Entry(item)->fCoreSpec, TOVA_CONTENT_EXPIRE_TIME, &past);
    THTTPL1Cache_PurgeByExpires(&fCache.fL1);
    EXPECT_TRUE(THTTPL1Cache_Entry(item)->fCoreSpec->fFlag & 0x80);
    EXPECT_FALSE(THTTPL1Cache_Entry(fCache.fL1.fBase.fTail)->fCoreSpec->fFlag & 0x80);
    // No room even after every unheld copy went: nothing is removed.
    THTTPL1Cache_Stick(&fCache.fL1, fCache.fL1.fBase.fHead, +1);
    THTTPL1Cache_Stick(&fCache.fL1, fCache.fL1.fBase.fTail, +1);
    // The limit is the present size plus 10, so the two held entries still fit and lowering it
    // evicts nothing, while a body of 4000 bytes cannot fit.
    int32_t small = THTTPL1Cache_GetTotalSize(&fCache.fL1, tova_false, tova_false) + 10;
    THTTPCache_SetLimitSize(&fCache, &none, &small, &none, &none, &none, &none);
    EXPECT_FALSE(WriteL1(Key("http://a.test/big"), std::string(4000, 'b')));
    EXPECT_EQ(fCache.fL1.fBase.fCount, 2);
    THTTPL1Cache_Stick(&fCache.fL1, fCache.fL1.fBase.fHead, -1);
    THTTPL1Cache_Stick(&fCache.fL1, fCache.fL1.fBase.fTail, -1);
}

TEST_F(CacheTest, NewLimitsPurgeTheMemoryLevelAtOnce)
{
    struct Case {
        const char* name;
        int32_t entries;  // -1: left as it is
        bool content_at_total;  // the content limit set to the content held
        int32_t count;
    } cases[] = {
        {"an entry limit below the count purges down to it", 1, false, 1},
        {"a content limit of what is held purges nothing", -1, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteL1(Key("http://a.test/1"), "11"));
        ASSERT_TRUE(WriteL1(Key("http://a.test/2"), "22"));
        ASSERT_TRUE(WriteL1(Key("http://a.test/3"), "33"));
        // A negative limit is answered with the current one, so each is its own word.
        int32_t limits[6] = {c.entries, -1, -1, -1, -1, -1};
        // The limit equals exactly what the three entries hold, so all 3 must stay: purging starts
        // above the limit, not at it.
        if (c.content_at_total)
            limits[2] = THTTPL1Cache_GetTotalSize(&fCache.fL1, tova_true, tova_false);
        THTTPCache_SetLimitSize(&fCache, &limits[0], &limits[1], &limits[2], &limits[3], &limits[4], &limits[5]);
        EXPECT_EQ(fCache.fL1.fBase.fCount, c.count);
        THTTPL1Cache_Clear(&fCache.fL1, tova_true);
        // The cases change only the entry and content limits, so these two are put back. Together
        // with the clear above, the next case starts from an empty level with the setup limits.
        int32_t initial[6] = {10, -1, 1 << 20, -1, -1, -1};
        THTTPCache_SetLimitSize(&fCache, &initial[0], &initial[1], &initial[2], &initial[3], &initial[4], &initial[5]);
    }
}

TEST_F(CacheTest, MemoryLevelWithoutAnEntryLimitPurgesNothing)
{
    ASSERT_TRUE(WriteL1(Key("http://a.test/1"), "1"));
    // The field is set directly because THTTPCache_SetLimitSize takes a negative value as a
    // question and would leave the limit at 10. The purge must read -1 as no limit; a plain
    // comparison of 1 entry against -1 would evict it.
    fCache.fL1.fBase.fLimitEntries = -1;
    EXPECT_EQ(THTTPL1Cache_PurgeByEntries(&fCache.fL1), 1);
    EXPECT_EQ(fCache.fL1.fBase.fCount, 1);
}

TEST_F(CacheTest, ClearingEverythingDropsTheHoldsFirst)
{
    const THTTPCacheKey key = Key("http://a.test/held");
    ASSERT_TRUE(WriteL1(key, "held"));
    ASSERT_EQ(THTTPL1Cache_Stick(&fCache.fL1, THTTPL1Cache_Find(&fCache.fL1, &key), +1), 1);
    EXPECT_TRUE(THTTPL1Cache_Clear(&fCache.fL1, tova_true));
    EXPECT_EQ(fCache.fL1.fBase.fCount, 0);
    // The size of the held entries must fall to 0 too, so clearing has to undo the accounting of
    // holds as well as remove the entries.
    EXPECT_EQ(THTTPL1Cache_GetTotalSize(&fCache.fL1, tova_false, tova_true), 0);
}

TEST_F(CacheTest, FileLevelLimitsPurgeAndSyncTheIndex)
{
    StartFileLevel();
    for (const char* url : {"http://a.test/1", "http://a.test/2"}) {
        const THTTPCacheKey key = Key(url);
        TContentCoreSpec* spec = Spec("body");
        ASSERT_TRUE(THTTPL2Cache_Write(&fCache.fL2, &key, spec));
        TContentCoreSpec_Unref(spec);
    }
    ASSERT_EQ(fCache.fL2.fBase.fCount, 2);
    // The index is written here first, so that any later change to it comes from the purge. The
    // check of fDirty at the end then shows that setting the limits wrote it again.
    ASSERT_TRUE(THTTPL2Cache_Sync(&fCache.fL2));
    // The fourth slot is the file level's entry limit: 2 entries are held and 1 is allowed, so one
    // must go.
    int32_t limits[6] = {-1, -1, -1, 1, -1, -1};
    THTTPCache_SetLimitSize(&fCache, &limits[0], &limits[1], &limits[2], &limits[3], &limits[4], &limits[5]);
    EXPECT_EQ(fCache.fL2.fBase.fCount, 1);
    EXPECT_EQ(fCache.fL2.fDirty, 0) << "the index was written after the purge";
}

TEST_F(CacheTest, ContentsInUseLeaveTheMemoryLevelAndComeBack)
{
    THTTPCacheKey key = Key("http://a.test/page");
    ASSERT_TRUE(WriteL1(key, "page"));
    int32_t type = 0;
    ASSERT_NE(THTTPCache_Find(&fCache, tova_false, &key, &type), nullptr);
    EXPECT_EQ(type, TOVA_HTTP_CACHE_TYPE_L1);
    // The first acquire gives the item one use and takes it out of the memory level's reach; from
    // then on the front finds it in the in-use table.
    THTTPCacheItem* used = THTTPCache_Acquire(&fCache, &key);
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(THTTPL1Cache_Find(&fCache.fL1, &key), nullptr);
    EXPECT_EQ(THTTPCache_Find(&fCache, tova_false, &key, &type), used);
    EXPECT_EQ(type, TOVA_HTTP_CACHE_TYPE_MEMORY);
    EXPECT_EQ(THTTPCache_Acquire(&fCache, &key), used) << "the same item, one use more";
    // Use returns the uses left. Two acquires made 2, so the releases give 1 and then 0, and it is
    // the 0 that sends the content back to the memory level.
    EXPECT_EQ(THTTPCache_Use(&fCache, used, -1), 1);
    EXPECT_EQ(THTTPCache_Use(&fCache, used, -1), 0);
    EXPECT_NE(THTTPL1Cache_Find(&fCache.fL1, &key), nullptr) << "written back when the last use ended";
}

// The front's procedures receive no pointer to the test, so what they hear is collected in
// globals.
std::vector<std::string> gFrontLines;
std::vector<int32_t> gFrontEvents;

// The line is formatted at once, because the argument list is valid only during the call.
void FrontLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    gFrontLines.push_back(TovaFormatV(format, args));
    va_end(args);
}

void FrontNotify(THTTPCache*, int32_t event, THTTPCacheItem*) { gFrontEvents.push_back(event); }

// The front's own procedures hear its lines and the changes of the in-use table.
TEST_F(CacheTest, TheFrontsProceduresHearItsLinesAndInUseChanges)
{
    // The globals outlive a single test run, so they are emptied before use.
    gFrontLines.clear();
    gFrontEvents.clear();
    THTTPCacheKey key = Key("http://a.test/used");
    ASSERT_TRUE(WriteL1(key, "x"));
    // The procedures are set after the write, so what they record begins with the acquire.
    THTTPCache_SetProcs(&fCache, FrontLog, FrontNotify);
    THTTPCacheItem* item = THTTPCache_Acquire(&fCache, &key);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(THTTPCache_Use(&fCache, item, +1), 2);
    EXPECT_EQ(THTTPCache_Use(&fCache, item, -1), 1);
    EXPECT_EQ(THTTPCache_Use(&fCache, item, -1), 0);
    // The acquire that puts the item in use reports 0, the change to two uses 2, the change back
    // to one 2 again, and the end of the last use 1.
    EXPECT_EQ(gFrontEvents, (std::vector<int32_t>{0, 2, 2, 1}));
    // This stops the test before the two lines below are indexed.
    ASSERT_GE(gFrontLines.size(), 2u);
    EXPECT_EQ(gFrontLines[0], "Find:");
    EXPECT_EQ(gFrontLines[1], "\tURL = http://a.test/used");
    // The procedures are taken out again so that finalizing the cache does not call them.
    THTTPCache_SetProcs(&fCache, nullptr, nullptr);
}

TEST_F(CacheTest, AliasesAndLimits)
{
    THTTPCacheKey cached = Key("http://a.test/final");
    ASSERT_TRUE(WriteL1(cached, "x"));
    // The cached URL comes first and the URL that leads to it second.
    THTTPCache_AddAlias(&fCache, cached.fURL, URL("http://a.test/asked"));
    THTTPCacheKey asked = Key("http://a.test/asked");
    int32_t type = 0;
    // Without alias lookup the asked URL is unknown. With it the content is found, and the key
    // passed in is rewritten, so a key should not be reused where the asked URL still matters.
    EXPECT_EQ(THTTPCache_Find(&fCache, tova_false, &asked, &type), nullptr);
    EXPECT_NE(THTTPCache_Find(&fCache, tova_true, &asked, &type), nullptr);
    EXPECT_EQ(asked.fURL, cached.fURL) << "the key now names the cached URL";
    // One alias exists already, so these 200 make 201 in all. The table keeps 200 and drops the
    // oldest.
    for (int i = 0; i < 200; ++i)
        THTTPCache_AddAlias(&fCache, cached.fURL, URL("http://a.test/other" + std::to_string(i)));
    EXPECT_EQ(fCache.fAliases.fCount, 200);
    // A new key is needed: the earlier one now names the cached URL and would be found without any
    // alias.
    THTTPCacheKey first = Key("http://a.test/asked");
    EXPECT_EQ(THTTPCache_Find(&fCache, tova_true, &first, &type), nullptr) << "the 201st alias pushed it out";

    // Six negative values only ask: the setup limits come back and nothing is purged. Each needs
    // its own variable because each receives its own answer.
    int32_t limits[6] = {-1, -1, -1, -1, -1, -1};
    const int32_t count = fCache.fL1.fBase.fCount;
    THTTPCache_SetLimitSize(&fCache, &limits[0], &limits[1], &limits[2], &limits[3], &limits[4], &limits[5]);
    EXPECT_EQ(std::vector<int32_t>(limits, limits + 6),
        (std::vector<int32_t>{10, 1 << 20, 1 << 20, 10, 1 << 20, 1 << 20}));
    EXPECT_EQ(fCache.fL1.fBase.fCount, count);
}

TEST_F(CacheTest, FileLevelCopyWhoseFileIsGoneIsDropped)
{
    ASSERT_NO_FATAL_FAILURE(StartFileLevel());
    THTTPCacheKey key = Key("http://a.test/kept");
    TContentCoreSpec* spec = Spec("kept");
    ASSERT_TRUE(THTTPL2Cache_Write(&fCache.fL2, &key, spec));
    TContentCoreSpec_Unref(spec);
    int32_t type = 0;
    // The lookup succeeds while the file exists and names the file level as the source.
    ASSERT_NE(THTTPCache_Find(&fCache, tova_false, &key, &type), nullptr);
    EXPECT_EQ(type, TOVA_HTTP_CACHE_TYPE_L2);
    // The first content written to a fresh directory gets this name; the assertion stops the test
    // if the file is not there.
    ASSERT_EQ(unlink((fDir + "/00000001.dcf").c_str()), 0);
    // The hold must fail because the content can no longer be read, and the failure also removes
    // the entry, so the next lookup finds nothing.
    EXPECT_FALSE(THTTPCache_Stick(&fCache, &key, +1, tova_false));
    EXPECT_EQ(THTTPCache_Find(&fCache, tova_false, &key, &type), nullptr);
}

// A copy the memory level cannot take is not held; one that cannot replace
// an older copy of its key does not leave the older one to be served (as
// when the newer copy is too large to keep).
TEST_F(CacheTest, ACopyTheMemoryLevelCannotTakeLeavesNoCopyOfItsKey)
{
    const THTTPCacheKey key = Key("http://a.test/page");
    // The length of the copy the memory level holds for the key; -1 none.
    auto HeldLength = [&](const THTTPCacheKey& k) {
        THTTPCacheItem* item = THTTPL1Cache_Find(&fCache.fL1, &k);
        return item ? THTTPL1Cache_Entry(item)->fCoreSpec->fCurrentLength : -1;
    };
    // Both contents are built before allocations are made to fail, so the failures hit the write
    // itself.
    TContentCoreSpec* first = Spec("first");
    TContentCoreSpec* second = Spec("second copy");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The write is repeated with allocations failing until it succeeds, and the second function
    // checks the state after a failure. A result above 0 shows that at least one failure was met.
    EXPECT_GT(TovaFailEachAllocation([&] { return THTTPL1Cache_Write(&fCache.fL1, &key, first) != 0; },
                                     [&] { EXPECT_EQ(HeldLength(key), -1); }),
              0);
    EXPECT_EQ(HeldLength(key), 5);
    // A failed overwrite leaves no copy of the key, so the third function clears the level and
    // writes the first copy again. Without that, later rounds would test a plain insert and not a
    // replacement.
    EXPECT_GT(TovaFailEachAllocationAndClear([&] { return THTTPL1Cache_Write(&fCache.fL1, &key, second) != 0; },
                                         [&] { EXPECT_EQ(HeldLength(key), -1); },
                                         [&] {
                                             (void)THTTPL1Cache_Clear(&fCache.fL1, tova_true);
                                             ASSERT_TRUE(THTTPL1Cache_Write(&fCache.fL1, &key, first));
                                         }),
              0);
    // The length moves from 5 to 11, that of "second copy", once the overwrite has all the memory
    // it needs.
    EXPECT_EQ(HeldLength(key), 11);
    TContentCoreSpec_Unref(first);
    TContentCoreSpec_Unref(second);
}

// Without memory a content put in use or made persistent is refused, and
// neither the in-use table nor the file level keeps a part of it (an entry,
// a content file).
TEST_F(CacheTest, StoringWithoutMemoryIsRefusedAndLeavesNoPartOfTheEntry)
{
    ASSERT_NO_FATAL_FAILURE(StartFileLevel());
    THTTPCacheKey key = Key("http://a.test/stored");
    TContentCoreSpec* core = Spec("stored body");
    TContentSpec spec{};
    // The identifying fields are copied from the key so that later lookups by that key match what
    // is stored from this spec.
    spec.fURL = key.fURL;
    spec.fMethod = key.fMethod;
    spec.fRequestID = key.fRequestID;
    spec.fCoreSpec = core;
    int32_t type = 0;
    // The variable lives outside the function that fills it, so the item from the successful
    // attempt stays usable afterwards.
    THTTPCacheItem* used = nullptr;
    EXPECT_GT(TovaFailEachAllocation([&] { return (used = THTTPCache_Write(&fCache, &spec)) != nullptr; },
                                     [&] {
                                         EXPECT_EQ(fCache.fBag.fCount, 0);
                                         EXPECT_EQ(THTTPCache_Find(&fCache, tova_false, &key, &type), nullptr);
                                     }),
              0);
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(THTTPCache_Find(&fCache, tova_false, &key, &type), used);
    EXPECT_EQ(type, TOVA_HTTP_CACHE_TYPE_MEMORY);

    // The item remains in use during the attempts, so a failure may affect only the file level: no
    // index entry and no content file may be left behind.
    EXPECT_GT(TovaFailEachAllocation([&] { return THTTPCache_MakePersistent(&fCache, used) != 0; },
                                     [&] {
                                         EXPECT_EQ(fCache.fL2.fBase.fCount, 0);
                                         EXPECT_EQ(THTTPL2Cache_Find(&fCache.fL2, &key), nullptr);
                                         EXPECT_EQ(ContentFiles(), 0);
                                     }),
              0);
    // Exactly one file shows that the earlier failed attempts left nothing beside the successful
    // one.
    EXPECT_EQ(ContentFiles(), 1);
    // Ending the last use puts the content back in the memory level, which is why that level is
    // emptied before the read from the file level.
    EXPECT_EQ(THTTPCache_Use(&fCache, used, -1), 0);
    TContentCoreSpec_Unref(core);
    // What was stored reads back whole from the file level.
    THTTPL1Cache_Clear(&fCache.fL1, tova_true);
    THTTPCacheItem* read = THTTPCache_Acquire(&fCache, &key);
    ASSERT_NE(read, nullptr);
    // "stored body" is 11 bytes long.
    EXPECT_EQ(THTTPCache_MemEntry(read)->fCoreSpec->fCurrentLength, 11);
    EXPECT_EQ(THTTPCache_Use(&fCache, read, -1), 0);
}

// A content read into use without memory is not served, and the copy stays
// in its level, unheld, to be read once memory is back.
TEST_F(CacheTest, ReadingWithoutMemoryKeepsTheCopyInItsLevel)
{
    ASSERT_NO_FATAL_FAILURE(StartFileLevel());
    struct Row {
        const char* name;
        int32_t type;
    } rows[] = {{"memory level", TOVA_HTTP_CACHE_TYPE_L1}, {"file level", TOVA_HTTP_CACHE_TYPE_L2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own URL. The first row's content returns to the memory level when its
        // use ends, and with a shared URL it could answer the second row's lookup.
        THTTPCacheKey key = Key(std::string("http://a.test/") + (row.type == TOVA_HTTP_CACHE_TYPE_L1 ? "l1" : "l2"));
        TContentCoreSpec* core = Spec("cached body");
        ASSERT_TRUE(row.type == TOVA_HTTP_CACHE_TYPE_L1 ? THTTPL1Cache_Write(&fCache.fL1, &key, core)
                                                        : THTTPL2Cache_Write(&fCache.fL2, &key, core));
        TContentCoreSpec_Unref(core);
        // The entry is looked up again on each call, so the hold count is current. The result is
        // used without a null check, so the copy must be known to be in its level first.
        auto Held = [&] {
            return row.type == TOVA_HTTP_CACHE_TYPE_L1
                       ? THTTPL1Cache_Entry(THTTPL1Cache_Find(&fCache.fL1, &key))->fSticky
                       : THTTPL2Cache_Entry(THTTPL2Cache_Find(&fCache.fL2, &key))->fSticky;
        };
        THTTPCacheItem* used = nullptr;
        EXPECT_GT(TovaFailEachAllocation([&] { return (used = THTTPCache_Acquire(&fCache, &key)) != nullptr; },
                                         [&] {
                                             int32_t type = 0;
                                             EXPECT_EQ(fCache.fBag.fCount, 0);
                                             // This assertion has to come before the hold check,
                                             // which reads through the entry found.
                                             ASSERT_NE(THTTPCache_Find(&fCache, tova_false, &key, &type), nullptr);
                                             EXPECT_EQ(type, row.type);
                                             // A hold left over from a failed read would keep the
                                             // copy from being purged or overwritten, so the count
                                             // must be back at 0.
                                             EXPECT_EQ(Held(), 0);
                                         }),
                  0);
        ASSERT_NE(used, nullptr);
        EXPECT_EQ(THTTPCache_MemEntry(used)->fCoreSpec->fCurrentLength, 11);
        // The use is ended so that the in-use table is empty again for the next row, whose checks
        // expect a count of 0.
        EXPECT_EQ(THTTPCache_Use(&fCache, used, -1), 0);
    }
}

}  // namespace
