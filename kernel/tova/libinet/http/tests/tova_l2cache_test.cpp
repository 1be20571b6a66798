// File level of the HTTP cache in a scratch directory: the index written and
// read back, what it leaves out, damaged and forged indexes, stuck entries,
// file numbers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/http/tova_l2cache.h"
#include "tova/libssl/tova_md5.h"
#include "tova/libtova/testing/tova_test_date.h"
#include "tova/libtova/testing/tova_test_files.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// An edited index made to pass its digest check.
void Redigest(std::string* index)
{
    TMD5 md5;
    TMD5_Initialize(&md5);
    TMD5_Update(&md5, index->data() + 24, int32_t(index->size() - 24));
    uint8_t digest[16];
    TMD5_Finish(&md5, digest);
    index->replace(8, 16, reinterpret_cast<const char*>(digest), 16);
}

class L2CacheTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
        char dir[] = "/tmp/nexasim-l2-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        fDir = dir;
        Open();
    }
    void TearDown() override
    {
        Close();
        for (TFixedString f : fURLs)
            TFixedString_Delete(f);
        EXPECT_EQ(TovaTestFiles::OpenFiles(), 0);
        std::string command = "rm -rf " + fDir;
        EXPECT_EQ(system(command.c_str()), 0);
        TovaTankTest::TearDown();
    }
    void Open()
    {
        ASSERT_TRUE(THTTPL2Cache_Initialize(&fL2, 100, 1 << 20, 1 << 20));
        // The level starts in a directory with nothing, then moves to the test's.
        fL2.fDir = String_NewSS("", 0);
        ASSERT_EQ(THTTPL2Cache_Start(&fL2), 1);
        ASSERT_EQ(THTTPL2Cache_ChangeDir(&fL2, fDir.data(), int32_t(fDir.size())), TOVA_E_OK);
        fOpen = true;
    }
    void Close()
    {
        if (!fOpen)
            return;
        THTTPL2Cache_End(&fL2);
        THTTPL2Cache_Finalize(&fL2);
        fOpen = false;
    }
    THTTPCacheKey Key(const std::string& url)
    {
        fURLs.push_back(FixedString_NewCS(url.c_str()));
        return THTTPCacheKey{fURLs.back(), 1, nullptr, -1};
    }
    TContentCoreSpec* Spec(const std::string& header, const std::string& body, uint32_t flags = 0)
    {
        TContentCoreSpec* spec = ContentCoreSpec_New();
        TContentCoreSpec_SetHeader(spec, String_NewSS(header.data(), int32_t(header.size())));
        tova_vhandle block = tova_std_vhandle_alloc(int32_t(body.size()) + 1);
        {
            TovaLocked<char, tova_vhandle> b(block);
            memcpy(b.get(), body.data(), body.size());
        }
        TContentCoreSpec_SetContent(spec, block);
        spec->fCurrentLength = int32_t(body.size());
        spec->fContentType = 3;
        spec->fFlag |= flags;
        spec->fETag = String_NewCS("\"tag\"");
        return spec;
    }
    bool Write(const THTTPCacheKey& key, const std::string& body, uint32_t flags = 0)
    {
        TContentCoreSpec* spec = Spec("HTTP/1.1 200 OK\r\n\r\n", body, flags);
        const bool ok = THTTPL2Cache_Write(&fL2, &key, spec) != 0;
        TContentCoreSpec_Unref(spec);
        return ok;
    }
    std::vector<std::string> URLs()
    {
        std::vector<std::string> out;
        for (THTTPCacheItem* item = fL2.fBase.fHead; item; item = item->fNext) {
            TovaLocked<const char, tova_handle> url(THTTPL2Cache_Entry(item)->fBase.fKey.fURL);
            out.emplace_back(url.get() + TOVA_FIXEDSTRING_TEXT);
        }
        return out;
    }
    std::string Index() { return fDir + "/cache.fat"; }
    std::string File(int n)
    {
        char name[32];
        snprintf(name, sizeof(name), "/%08d.dcf", n);
        return fDir + name;
    }
    void Restart()
    {
        Close();
        Open();
    }

    std::string fDir;
    THTTPL2Cache fL2{};
    bool fOpen = false;
    std::vector<TFixedString> fURLs;
};

TEST_F(L2CacheTest, IndexRoundTripsWithPersistedFlagsOnly)
{
    ASSERT_TRUE(Write(Key("http://a.test/1"), "first"));
    ASSERT_TRUE(Write(Key("http://a.test/2"), "second", uint32_t(TOVA_L2CACHE_FLAG_PROXY) | TOVA_CORESPEC_FLAG_PARTIAL |
                                                            TOVA_L2CACHE_FLAG_VALIDATED | 0x08));
    ASSERT_TRUE(Write(Key("http://a.test/3"), ""));
    const std::vector<std::string> before = URLs();
    EXPECT_EQ(before, (std::vector<std::string>{"http://a.test/3", "http://a.test/2", "http://a.test/1"}));
    Restart();
    EXPECT_EQ(URLs(), before);
    THTTPCacheItem* item = THTTPL2Cache_Find(&fL2, &THTTPL2Cache_Entry(fL2.fBase.fHead->fNext)->fBase.fKey);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(THTTPL2Cache_Entry(item)->fInfo.fCore.fFlag, uint32_t(TOVA_L2CACHE_FLAG_PROXY) | TOVA_CORESPEC_FLAG_PARTIAL);
    EXPECT_EQ(THTTPL2Cache_Entry(item)->fSticky, 0);
    TContentCoreSpec* spec = nullptr;
    ASSERT_EQ(THTTPL2Cache_Read(&fL2, item, &spec), TOVA_E_OK);
    void* body = nullptr;
    int32_t length = 0;
    TContentCoreSpec_LockContent(spec, &body, &length);
    EXPECT_EQ(std::string(static_cast<const char*>(body), size_t(length)), "second");
    TContentCoreSpec_UnlockContent(spec);
    {
        TovaLocked<const char, TString> header(spec->fHeader);
        EXPECT_STREQ(header.get(), "HTTP/1.1 200 OK\r\n\r\n");
        TovaLocked<const char, TString> etag(spec->fETag);
        EXPECT_STREQ(etag.get(), "\"tag\"");
    }
    EXPECT_EQ(spec->fContentType, 3);
    TContentCoreSpec_Unref(spec);
}

TEST_F(L2CacheTest, AnIndexNotWrittenForWantOfMemoryIsWrittenLater)
{
    ASSERT_TRUE(Write(Key("http://a.test/1"), "first"));
    TovaFailAllocationAt(1);
    EXPECT_FALSE(THTTPL2Cache_Sync(&fL2));
    TovaFailAllocationAt(0);
    Restart();
    EXPECT_EQ(URLs(), (std::vector<std::string>{"http://a.test/1"}));
}

bool gDeletedAll = false;

// An index that cannot be written (a full disk, a file in the way) leaves the
// one on disk stale or cut: the entries wait for the next write, and their
// files are not the cache's to delete.
TEST_F(L2CacheTest, AnIndexThatCannotBeWrittenIsWrittenLater)
{
    gDeletedAll = false;
    fL2.fFileDeleteAllProc = [](THTTPL2Cache*) {
        gDeletedAll = true;
        return 0;
    };
    ASSERT_TRUE(Write(Key("http://a.test/1"), "first"));
    ASSERT_TRUE(THTTPL2Cache_Sync(&fL2));
    ASSERT_TRUE(Write(Key("http://a.test/2"), "second"));
    ASSERT_EQ(unlink(Index().c_str()), 0);
    ASSERT_EQ(mkdir(Index().c_str(), 0700), 0);
    EXPECT_FALSE(THTTPL2Cache_Sync(&fL2));
    EXPECT_FALSE(gDeletedAll);
    ASSERT_EQ(rmdir(Index().c_str()), 0);
    Restart();
    EXPECT_EQ(URLs(), (std::vector<std::string>{"http://a.test/2", "http://a.test/1"}));
    EXPECT_TRUE(Exists(File(1)) && Exists(File(2)));
}

TEST_F(L2CacheTest, UnkeptEntriesLeaveTheIndexAndTheirFiles)
{
    ASSERT_TRUE(Write(Key("http://a.test/kept"), "kept"));
    ASSERT_TRUE(Write(Key("http://a.test/nocache"), "nocache", TOVA_CORESPEC_FLAG_NOCACHE));
    THTTPCacheKey post = Key("http://a.test/form");
    post.fMethod = 3;
    post.fPostData = PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, TOVA_CONTENT_POST_URLENCODED);
    ASSERT_EQ(TPostData_SetActualData(post.fPostData, "password=secret", 15), TOVA_E_OK);
    ASSERT_TRUE(Write(post, "posted"));
    TPostData_Delete(post.fPostData);
    EXPECT_TRUE(Exists(File(1)) && Exists(File(2)) && Exists(File(3)));
    Restart();
    EXPECT_EQ(URLs(), (std::vector<std::string>{"http://a.test/kept"}));
    EXPECT_TRUE(Exists(File(1)));
    EXPECT_FALSE(Exists(File(2))) << "a no-cache copy goes at the end";
    EXPECT_FALSE(Exists(File(3))) << "a POST copy is kept for the run only";
    EXPECT_EQ(Slurp(Index()).find("secret"), std::string::npos) << "POST bodies never reach the index";
}

TEST_F(L2CacheTest, DamagedOrForgedIndexStartsWithoutIt)
{
    ASSERT_TRUE(Write(Key("http://a.test/1"), "one"));
    ASSERT_TRUE(Write(Key("http://a.test/2"), "two"));
    Close();
    const std::string good = Slurp(Index());
    struct Row {
        const char* name;
        std::string bytes;
        size_t entries;
    };
    std::string flipped = good;
    flipped[30] = char(flipped[30] ^ 0x04);
    std::string forged = good;
    // A record naming a file outside the cache, with a correct digest.
    const std::string own = "/00000002.dcf";
    const size_t at = forged.find(own);
    ASSERT_NE(at, std::string::npos);
    forged.replace(at + 1, 8, "../../ev");
    Redigest(&forged);
    const Row rows[] = {
        {"intact", good, 2},
        {"a bit flipped after the head", flipped, 0},
        {"too short", good.substr(0, 20), 0},
        {"a file name of the index's own choosing", forged, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Spit(Index(), row.bytes);
        Open();
        EXPECT_EQ(size_t(fL2.fBase.fCount), row.entries);
        fL2.fDirty = 0;  // leave the file as the row made it
        Close();
    }
}

// Sizes in an edited index that no file of this cache can have: the level
// must not count them (its totals would wrap and its space checks with them).
TEST_F(L2CacheTest, SizesPastTwoGigabytesInTheIndexAreRefused)
{
    ASSERT_TRUE(Write(Key("http://a.test/1"), "one"));
    ASSERT_TRUE(Write(Key("http://a.test/2"), "two"));
    Close();
    const std::string good = Slurp(Index());
    const size_t second = 24 + size_t(uint8_t(good[24])) + (size_t(uint8_t(good[25])) << 8);
    struct Word {
        size_t record;  // offset of the record in the index
        size_t offset;  // of the word in the record
        uint32_t value;
    };
    struct Row {
        const char* name;
        std::vector<Word> words;
        int32_t entries;
    };
    const Row rows[] = {
        {"header and certificates past 2 GB", {{24, 28, 0x7FFFFFFFu}, {24, 80, 1}}, 0},
        {"one file past 2 GB", {{24, 28, 0x7FFFFF00u}, {24, 20, 0x100}}, 0},
        {"a content past 2 GB", {{24, 20, 0x7FFFFFF0u}}, 0},
        // With the index's own block, the first record's file takes up to the
        // last whole block below 2 GB; the second record's block is one too many.
        {"a file of the largest size", {{24, 28, 0x7FFFF7FDu}}, 1},
        {"a file one byte larger", {{24, 28, 0x7FFFF7FEu}}, 0},
        {"two files past 2 GB together", {{24, 20, 0x60000000u}, {second, 20, 0x60000000u}}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string bytes = good;
        for (const Word& w : row.words)
            for (int i = 0; i < 4; ++i)
                bytes[w.record + w.offset + size_t(i)] = char(uint8_t(w.value >> (8 * i)));
        Redigest(&bytes);
        Spit(Index(), bytes);
        Open();
        EXPECT_EQ(fL2.fBase.fCount, row.entries);
        EXPECT_GE(THTTPL2Cache_GetTotalSize(&fL2, tova_false, tova_false), 0);
        EXPECT_GE(THTTPL2Cache_GetTotalSize(&fL2, tova_true, tova_false), 0);
        fL2.fDirty = 0;
        Close();
    }
}

// An index of a caller's own selection of records, stamped and written by the
// level, reads back as that selection; the level's own info of an entry is
// what it keeps for it.
TEST_F(L2CacheTest, AnIndexOfChosenRecordsIsStampedAndWritten)
{
    ASSERT_TRUE(Write(Key("http://a.test/1"), "one"));
    ASSERT_TRUE(Write(Key("http://a.test/2"), "two"));
    TContentCoreSpecInfo info;
    THTTPL2Cache_GetInfo(&fL2, fL2.fBase.fHead, &info);
    EXPECT_EQ(info.fContentLength, 3);
    EXPECT_EQ(info.fETag, THTTPL2Cache_Entry(fL2.fBase.fHead)->fInfo.fCore.fETag);
    EXPECT_TRUE(THTTPL2Cache_Sync(&fL2));
    EXPECT_FALSE(THTTPL2Cache_Sync(&fL2));  // nothing changed since
    Close();
    const std::string good = Slurp(Index());
    const size_t first = size_t(uint8_t(good[24])) + (size_t(uint8_t(good[25])) << 8);
    // Only the second record: the entry written first.
    const std::string records = good.substr(24 + first);
    Open();
    std::vector<uint8_t> image(24 + records.size());
    iTHTTPL2Cache_StampIndex(&fL2, reinterpret_cast<const uint8_t*>(records.data()), int32_t(records.size()),
        image.data());
    EXPECT_EQ(iTHTTPL2Cache_WriteIndexFile(&fL2, image.data(), int32_t(image.size())), TOVA_E_OK);
    fL2.fDirty = 0;  // keep the file as written
    Close();
    std::string written = Slurp(Index());
    EXPECT_EQ(written.substr(0, 8), good.substr(0, 8));
    Open();
    EXPECT_EQ(URLs(), std::vector<std::string>{"http://a.test/1"});
}

TEST_F(L2CacheTest, StuckEntriesBlockOverwriteAndDirectoryChanges)
{
    const THTTPCacheKey key = Key("http://a.test/held");
    ASSERT_TRUE(Write(key, "old"));
    THTTPCacheItem* item = THTTPL2Cache_Find(&fL2, &key);
    EXPECT_EQ(THTTPL2Cache_Stick(&fL2, item, +1, nullptr), 1);
    EXPECT_FALSE(Write(key, "new")) << "a held copy is not overwritten";
    EXPECT_EQ(THTTPL2Cache_Entry(THTTPL2Cache_Find(&fL2, &key))->fContentLength, 3);
    EXPECT_EQ(THTTPL2Cache_ChangeDir(&fL2, "/tmp", 4), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(THTTPL2Cache_Stick(&fL2, item, -1, nullptr), 0);
    EXPECT_TRUE(Write(key, "newer"));
    EXPECT_EQ(THTTPL2Cache_Entry(THTTPL2Cache_Find(&fL2, &key))->fContentLength, 5);
    EXPECT_EQ(fL2.fBase.fCount, 1);
    // A no-store copy is reported stored and writes no file.
    EXPECT_TRUE(Write(Key("http://a.test/nostore"), "x", TOVA_CORESPEC_FLAG_NOSTORE));
    EXPECT_EQ(fL2.fBase.fCount, 1);
}

TEST_F(L2CacheTest, HoldsCountInTheHeldSizesAndAnExpiryChangesTheIndexOnce)
{
    const THTTPCacheKey key = Key("http://a.test/held");
    ASSERT_TRUE(Write(key, "abc"));
    THTTPCacheItem* item = THTTPL2Cache_Find(&fL2, &key);
    EXPECT_EQ(THTTPL2Cache_GetTotalSize(&fL2, tova_true, tova_true), 0);
    EXPECT_EQ(THTTPL2Cache_Stick(&fL2, item, +1, nullptr), 1);
    EXPECT_EQ(THTTPL2Cache_GetTotalSize(&fL2, tova_true, tova_true), 3);
    EXPECT_EQ(THTTPL2Cache_Stick(&fL2, item, -1, nullptr), 0);
    EXPECT_EQ(THTTPL2Cache_GetTotalSize(&fL2, tova_true, tova_true), 0);

    ASSERT_TRUE(THTTPL2Cache_Sync(&fL2));
    TContentCoreSpecInfo& core = THTTPL2Cache_Entry(item)->fInfo.fCore;
    core.fExpiresType = TOVA_CONTENT_EXPIRE_TIME;
    core.fExpires = TTime{14000, 0};
    THTTPL2Cache_PurgeByExpires(&fL2);
    EXPECT_TRUE(core.fFlag & TOVA_L2CACHE_FLAG_EXPIRED);
    EXPECT_EQ(fL2.fDirty, 1) << "a newly expired copy changes the index";
    ASSERT_TRUE(THTTPL2Cache_Sync(&fL2));
    THTTPL2Cache_PurgeByExpires(&fL2);
    EXPECT_EQ(fL2.fDirty, 0) << "a copy marked already does not";
}

TEST_F(L2CacheTest, FileNumbersSkipThoseInUse)
{
    EXPECT_EQ(THTTPL2Cache_NewFileNumber(&fL2), 1);
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(Write(Key("http://a.test/" + std::to_string(i)), "x"));
    // Numbers 5, 4, 3, 2, 1 from the head: drop 3 and 4.
    for (const char* gone : {"http://a.test/3", "http://a.test/4"}) {
        THTTPCacheKey key = Key(gone);
        THTTPL2Cache_Delete(&fL2, THTTPL2Cache_Find(&fL2, &key));
    }
    EXPECT_EQ(THTTPL2Cache_NewFileNumber(&fL2), 6) << "order 5, 2, 1";
    THTTPCacheBase_MoveToHead(&fL2.fBase, fL2.fBase.fHead->fNext);
    THTTPCacheBase_MoveToHead(&fL2.fBase, fL2.fBase.fTail);
    EXPECT_EQ(THTTPL2Cache_NewFileNumber(&fL2), 3) << "order 1, 2, 5";
}

}  // namespace
