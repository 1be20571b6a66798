// The signature database: creating, loading, walking and reading records,
// and the items of a record.
#include "kernel/generations/brek06-2nd/zyn/zyn_sigdb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/generations/brek06-2nd/zyn/tests/zyn_fixture.h"

namespace {

using zyn::test::Bytes;
using zyn::test::Get32;
using zyn::test::Put16;
using zyn::test::Put32;
using zyn::test::StoreFile;
using zyn::test::TestDatabase;
using zyn::test::TestRecord;

// Gives each test a new store, whose pool holds the loaded databases, and a reference to
// \"zyn.sdb\". A database is loaded into the pool, bound to the file and then opened, in that
// order; one kept in `db_` is closed and freed by TearDown.
class ZynSigDBTest : public zyn::test::ZynStoreTest {
protected:
    void SetUp() override
    {
        ZynStoreTest::SetUp();
        CreateStore();
        ref_ = ZynFileRef_New("zyn.sdb");
        ASSERT_NE(ref_, nullptr);
    }
    void TearDown() override
    {
        if (db_) {
            // The result is ignored, since a test may have closed the database already or never
            // opened it. Closing does not free the pool block, so that follows separately, and the
            // file reference is released only when no database uses it any more.
            ZynSigDB_Close(db_);
            ZynPoolFree(db_);
        }
        ref_->release(ref_);
        ZynStoreTest::TearDown();
    }
    uint32_t freeBytes() const { return Get32(ZynGlobals().pool + kZynPoolFreeBytesOffset); }

    // Loads `payload` as "zyn.sdb", binds and opens it for reading.
    void loadAndOpen(const Bytes& payload)
    {
        // The order is fixed: loading copies the header and tables into the pool, and opening
        // fails unless a file has been bound before.
        writeFile("zyn.sdb", StoreFile(payload));
        db_ = ZynSigDB_Load(ref_);
        ASSERT_NE(db_, 0u) << std::hex << ZynGetError();
        ASSERT_EQ(ZynSigDB_BindFile(db_, ref_), 0);
        ASSERT_EQ(ZynSigDB_Open(db_, 1), 0);
    }

    ZynFileRef* ref_ = nullptr;
    ZynHandle db_ = 0;
};

TEST_F(ZynSigDBTest, DefaultDatabaseHasItsBlocksAndAnEmptyIndex)
{
    writeFile("zyn.sdb", StoreFile({}));
    ASSERT_EQ(ZynSigDB_Create(ref_, "0", 307200, 160, 1800), 0);
    const Bytes file = readFile("zyn.sdb");
    // The payload is the end of the last block rounded up to 32: 18060 + 1805 * 160 = 306860,
    // which becomes 306880. The store header of 12 bytes stands in front of it and is not counted.
    EXPECT_EQ(Get32(file.data() + 8), 306880u) << "the payload";
    EXPECT_EQ(file.size(), 12u + 306880u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + 12, 4), "SGDB");
    EXPECT_STREQ(reinterpret_cast<const char*>(file.data()) + 20, "0");

    db_ = ZynSigDB_Load(ref_);
    ASSERT_NE(db_, 0u) << std::hex << ZynGetError();
    const ZynSigDBLayout* layout = ZynSigDB_Layout(db_);
    EXPECT_EQ(layout->blockSize, 160u);
    EXPECT_EQ(layout->blockCount, 1805u);
    EXPECT_EQ(layout->capacity, 1800u);
    // The tables follow each other without gaps. The header takes 48 bytes, the index 1800 * 8 =
    // 14400, which puts the chain table at 14448, and that has 2 bytes for each of 1805 blocks and
    // for the unused number 0: 14448 + 3612 = 18060.
    EXPECT_EQ(layout->indexOffset, 48u);
    EXPECT_EQ(layout->chainOffset, 14448u);
    EXPECT_EQ(layout->dataOffset, 18060u);

    ASSERT_EQ(ZynSigDB_BindFile(db_, ref_), 0);
    ASSERT_EQ(ZynSigDB_Open(db_, 1), 0);
    ZynSigDBEntry entry;
    // 0 means that there is no entry to give, which in an open database is the normal end of a
    // walk and not an error.
    EXPECT_EQ(ZynSigDB_First(db_, &entry), 0);
    EXPECT_EQ(ZynSigDB_Next(db_, &entry), 0);
    EXPECT_EQ(ZynSigDB_Current(db_, &entry), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorNoRecord);
}

TEST_F(ZynSigDBTest, BlockSizeShrinksUntilTheCapacityFits)
{
    // A block size fits when there are at least as many blocks as entries. In the second row 200
    // blocks of 96 bytes and the index need 48 + 1600 + 19200 = 20848 bytes, over the budget of
    // 20000, while 201 blocks of 88 end at 19740. In the last row the header and index alone take
    // 848 of 500 bytes.
    struct Row {
        const char* name;
        uint32_t budget, wanted, capacity;
        int result;
        uint32_t blockSize, blockCount;
    } rows[] = {
        {"rounded up to 8", 307200, 153, 1800, 0, 160, 1805},
        {"lowered by 8 until it fits", 20000, 160, 200, 0, 88, 201},
        {"lowered twice", 2000, 24, 100, -1, 0, 0},
        {"budget below the index", 500, 160, 100, -1, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile("zyn.sdb", StoreFile({}));
        ZynSetError(0);
        EXPECT_EQ(ZynSigDB_Create(ref_, "n", row.budget, row.wanted, row.capacity), row.result);
        if (row.result != 0) {
            EXPECT_EQ(ZynGetError(), kZynErrorNoBlockSize);
            continue;
        }
        const Bytes file = readFile("zyn.sdb");
        // The 12 skips the store header; the block size stands at 24 and the block count at 28 of
        // the payload.
        EXPECT_EQ(Get32(file.data() + 12 + 24), row.blockSize);
        EXPECT_EQ(Get32(file.data() + 12 + 28), row.blockCount);
        EXPECT_EQ(Get32(file.data() + 8) % 32, 0u);
    }
}

TEST_F(ZynSigDBTest, ChainsMustHoldExactlyTheRecord)
{
    // The chain's length must equal the record's length divided by the block size of 160, rounded
    // up, so 320 bytes take exactly 2 blocks. A record of 0 bytes still owns one block.
    struct Row {
        const char* name;
        uint16_t length;
        std::vector<uint16_t> blocks;
        bool loads;
    } rows[] = {
        {"two blocks for 320 bytes", 320, {3, 5}, true},
        {"three blocks for 320 bytes", 320, {3, 5, 6}, false},
        {"one block for 320 bytes", 320, {3}, false},
        {"an empty record in one block", 0, {2}, true},
        {"a block beyond the file", 100, {8}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestDatabase db;
        db.records = {{1, 7, row.length, row.blocks}};
        writeFile("zyn.sdb", StoreFile(db.payload()));
        const uint32_t before = freeBytes();
        ZynSetError(0);
        const ZynHandle loaded = ZynSigDB_Load(ref_);
        EXPECT_EQ(loaded != 0, row.loads);
        if (loaded) {
            // This handle never reaches `db_`, so TearDown would not free it, and the comparison
            // below would count it as lost.
            ZynPoolFree(loaded);
        } else {
            EXPECT_EQ(ZynGetError(), kZynErrorBadDatabase);
        }
        EXPECT_EQ(freeBytes(), before) << "a failed load leaves nothing in the pool";
    }
}

TEST_F(ZynSigDBTest, ChainThatLoopsFailsTheLoad)
{
    TestDatabase db;
    db.records = {{1, 7, 320, {3, 5}}};
    Bytes payload = db.payload();
    // The chain table has 2 bytes per block number, so this is the entry of block 5, the last of
    // the record. The load must give up once the chain is longer than 320 bytes need, or it would
    // never end.
    Put16(payload, db.chainOffset() + 2 * 5, 3);  // 3 -> 5 -> 3 -> ...
    writeFile("zyn.sdb", StoreFile(payload));
    EXPECT_EQ(ZynSigDB_Load(ref_), 0u);
    EXPECT_EQ(ZynGetError(), kZynErrorBadDatabase);
}

TEST_F(ZynSigDBTest, HugeBlockSizeCountsOneBlockForAShortRecord)
{
    TestDatabase db;
    db.blockSize = 16;
    db.blockCount = 2;
    db.capacity = 2;
    db.records = {{1, 7, 100, {1}}};
    Bytes payload = db.payload();
    // Rounding up in 32 bits would go wrong here: 100 + 0xFFFFFFF0 - 1 wraps to 83, which divided
    // by the block size gives 0 blocks, and the valid chain of one block would be refused.
    Put32(payload, 24, 0xFFFFFFF0);  // 100 bytes and the block size pass 32 bits
    // Header and tables remain whole, so loading and selecting succeed and only the read, which
    // needs the block itself, fails.
    payload.resize(db.dataOffset());  // the blocks themselves are out of reach
    loadAndOpen(payload);
    ASSERT_EQ(ZynSigDB_Select(db_, 1), 0);
    char buffer[10];
    EXPECT_EQ(ZynSigDB_Read(db_, 0, buffer, sizeof buffer), -1);
}

TEST_F(ZynSigDBTest, LoadWithoutRoomInThePoolLeavesItAsItWas)
{
    TestDatabase db;
    db.records = {{1, 7, 10, {1}}};
    writeFile("zyn.sdb", StoreFile(db.payload()));
    const ZynHandle held = ZynPoolAlloc(freeBytes() - 8 - 64);  // room for 64 bytes, the database needs more
    ASSERT_NE(held, 0u);
    // Taken after the filler was allocated, so any difference after the load comes from the load.
    const uint32_t before = freeBytes();
    EXPECT_EQ(ZynSigDB_Load(ref_), 0u);
    EXPECT_EQ(ZynGetError(), kZynErrorNoMemory);
    EXPECT_EQ(freeBytes(), before);
    EXPECT_EQ(ref_->file, nullptr);
    ASSERT_EQ(ZynPoolFree(held), 0);
    // The same file loads once there is room, so the failure before came from the pool alone and
    // left the reference usable.
    db_ = ZynSigDB_Load(ref_);
    EXPECT_NE(db_, 0u);
}

TEST_F(ZynSigDBTest, DamagedHeadersFailTheLoad)
{
    TestDatabase good;
    const Bytes payload = good.payload();
    // Each row spoils one thing. 40 bytes are less than the header of 48, while 60 bytes hold the
    // whole header but just 12 bytes of the tables behind it.
    struct Row {
        const char* name;
        Bytes bytes;
    } rows[] = {
        {"short header", Bytes(payload.begin(), payload.begin() + 40)},
        {"wrong tag", [&] { Bytes b = payload; b[0] = 'X'; return b; }()},
        {"version 2", [&] { Bytes b = payload; Put32(b, 4, 2); return b; }()},
        {"no block size", [&] { Bytes b = payload; Put32(b, 24, 0); return b; }()},
        {"index beyond the file", [&] { Bytes b = payload; Put32(b, 32, 100000); return b; }()},
        {"tables cut short", Bytes(payload.begin(), payload.begin() + 60)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile("zyn.sdb", StoreFile(row.bytes));
        const uint32_t before = freeBytes();
        EXPECT_EQ(ZynSigDB_Load(ref_), 0u);
        // The rows fail with different codes, so this asks only for an error whose top byte is
        // set.
        EXPECT_NE(ZynGetError() & 0xFF000000, 0u);
        EXPECT_EQ(freeBytes(), before);
        EXPECT_EQ(ref_->file, nullptr) << "the file is closed again";
    }
}

TEST_F(ZynSigDBTest, WalksUsedEntriesAndReadsAlongTheChain)
{
    TestDatabase db;
    // The chain goes from block 6 back to block 2, so a reader that simply went on to the next
    // block in the file would deliver the wrong bytes.
    const TestRecord second{2, 0xAB, 300, {6, 2}};
    db.records = {{3, 0xCD, 10, {1}}, second};
    loadAndOpen(db.payload());

    ZynSigDBEntry entry;
    // The walk follows the entry numbers, not the order in which the records were added: the
    // unused entry 1 is passed over, then 2 comes before 3.
    ASSERT_EQ(ZynSigDB_First(db_, &entry), 1);
    EXPECT_EQ(entry.number, 2u);
    EXPECT_EQ(entry.key, 0xABu);
    EXPECT_EQ(entry.length, 300u);
    ASSERT_EQ(ZynSigDB_Next(db_, &entry), 1);
    EXPECT_EQ(entry.number, 3u);
    EXPECT_EQ(ZynSigDB_Next(db_, &entry), 0);
    EXPECT_EQ(ZynSigDB_Current(db_, &entry), -1) << "the end leaves no current record";

    ASSERT_EQ(ZynSigDB_Select(db_, 2), 0);
    // With blocks of 160 bytes, offset 160 is the first byte of the second block. 20 bytes from
    // 150 take 10 from each block, 50 from 290 are cut to the 10 that remain of 300, and a read at
    // the very end gives 0, not an error.
    struct Row {
        const char* name;
        uint32_t offset, count;
        int64_t read;
    } rows[] = {
        {"in the second block", 160, 100, 100},
        {"across both blocks", 150, 20, 20},
        {"cut at the record end", 290, 50, 10},
        {"from the end", 300, 5, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        uint8_t buffer[64 + 100] = {};
        ASSERT_EQ(ZynSigDB_Read(db_, row.offset, buffer, row.count), row.read);
        for (uint32_t i = 0; i < row.read; ++i)
            ASSERT_EQ(buffer[i], TestDatabase::ByteOf(second, row.offset + i)) << i;
    }
}

TEST_F(ZynSigDBTest, SelectAndOpenRefuseWhatIsNotThere)
{
    TestDatabase db;
    db.records = {{1, 7, 10, {1}}};
    writeFile("zyn.sdb", StoreFile(db.payload()));
    db_ = ZynSigDB_Load(ref_);
    ASSERT_NE(db_, 0u);
    ZynSigDBEntry entry;

    // First answers 0 here as it does for an empty database; only the error word tells the two
    // apart.
    EXPECT_EQ(ZynSigDB_First(db_, &entry), 0);
    EXPECT_EQ(ZynGetError(), kZynErrorNotOpen);
    EXPECT_EQ(ZynSigDB_Open(db_, 1), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorNoFile);
    ASSERT_EQ(ZynSigDB_BindFile(db_, ref_), 0);
    EXPECT_EQ(ZynSigDB_Open(db_, 3), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorOpenMode);
    ASSERT_EQ(ZynSigDB_Open(db_, 1), 0);
    EXPECT_EQ(ZynSigDB_Open(db_, 1), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorAlreadyOpen);
    EXPECT_EQ(ZynSigDB_BindFile(db_, ref_), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorAlreadyOpen);
    EXPECT_EQ(ZynSigDB_Flush(db_), -1) << "only a database open for writing flushes";
    EXPECT_EQ(ZynGetError(), kZynErrorNotOpen);

    // Only entry 1 is in use. Number 0 has a place in the index but is never a valid record, and
    // it gives the same error as the unused numbers.
    for (uint32_t number : {0u, 2u, 4u, 99u}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(ZynSigDB_Select(db_, number), -1);
        EXPECT_EQ(ZynGetError(), kZynErrorNoRecord);
    }
    char byte;
    EXPECT_EQ(ZynSigDB_Read(db_, 0, &byte, 1), -1) << "no current record";

    // A chain broken in the pool after the load is caught again at selection.
    auto* record = static_cast<ZynSigDB*>(ZynPoolPointer(db_));
    // In the pool the index, 8 bytes per entry, follows the record structure, and the chain table
    // follows the index. Block 1 has bytes 2 and 3 there, low byte first. Its record of 10 bytes
    // needs one block, so a chain of two no longer matches.
    uint8_t* chain = reinterpret_cast<uint8_t*>(record + 1) + 8 * record->layout.capacity;
    chain[2] = 2;  // block 1 now goes on to block 2
    chain[3] = 0;
    EXPECT_EQ(ZynSigDB_Select(db_, 1), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorBadDatabase);
    EXPECT_EQ(ZynSigDB_Close(db_), 0);
    EXPECT_EQ(ref_->file, nullptr);
}

TEST_F(ZynSigDBTest, ChangedIndexIsWrittenBackOnClose)
{
    TestDatabase db;
    db.records = {{1, 7, 10, {1}}};
    writeFile("zyn.sdb", StoreFile(db.payload()));
    db_ = ZynSigDB_Load(ref_);
    ASSERT_NE(db_, 0u);
    ASSERT_EQ(ZynSigDB_BindFile(db_, ref_), 0);
    // Mode 2 opens for writing, which the write-back on close needs; the other tests open with 1,
    // for reading.
    ASSERT_EQ(ZynSigDB_Open(db_, 2), 0);
    auto* record = static_cast<ZynSigDB*>(ZynPoolPointer(db_));
    uint8_t* index = reinterpret_cast<uint8_t*>(record + 1);
    index[8] = 0x42;  // entry 1's key, as a writer would change it
    // A writer has to set this mark after touching the index. Close writes the tables back and
    // clears it.
    record->changed = 1;
    EXPECT_EQ(ZynSigDB_Close(db_), 0);
    // The pointer is still valid, because closing leaves the database in the pool until TearDown
    // frees it.
    EXPECT_EQ(record->changed, 0u);

    const Bytes file = readFile("zyn.sdb");
    // Entry 1 starts 8 bytes into the index: 12 for the store header, 48 for the database header
    // and 8 for entry 0 make byte 68 of the file.
    EXPECT_EQ(file[12 + 56], 0x42);
    EXPECT_EQ(Get32(file.data() + 8), db.payload().size()) << "the store header keeps the payload";
}

// The item functions work on plain memory, so this test needs neither a store nor the fixture.
TEST(ZynRecordItem, ListsEndAtTheMarkOrWhereAnItemWouldNotFit)
{
    // The length is given apart from the data, so a row can build an item whose length is false or
    // is the end mark.
    const auto item = [](uint16_t length, uint16_t tag, Bytes data) {
        Bytes b;
        Put16(b, 0, length);
        Put16(b, 2, tag);
        // The data is padded to a multiple of 4 while the length field keeps the true size: 5
        // bytes occupy 8, and the next head starts behind the padding.
        data.resize((data.size() + 3) / 4 * 4);
        b.insert(b.end(), data.begin(), data.end());
        return b;
    };
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // A length of 0xFFFF ends the list whatever the tag, and items behind it are not seen. An item
    // that claims 8 bytes where 2 remain, or a head of 2 bytes instead of 4, ends it as well, but
    // the items before stay valid. A length of 0 is an ordinary item.
    struct Row {
        const char* name;
        Bytes record;
        std::vector<uint16_t> tags;
    } rows[] = {
        {"padded items", join({item(5, 2, {'n', 'a', 'm', 'e', '!'}), item(4, 5, {1, 0, 0, 0})}), {2, 5}},
        {"end mark first", join({item(0xFFFF, 2, {}), item(4, 5, {1, 0, 0, 0})}), {}},
        {"end mark later", join({item(4, 5, {1, 0, 0, 0}), item(0xFFFF, 6, {}), item(4, 6, {0, 5, 0, 0})}), {5}},
        {"last item longer than the record", join({item(4, 5, {1, 0, 0, 0}), Bytes{8, 0, 6, 0, 1, 2}}), {5}},
        {"a head cut short", join({item(0, 1, {}), Bytes{4, 0}}), {1}},
        {"empty", Bytes{}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint16_t> tags;
        ZynRecordItem it;
        const auto size = static_cast<uint32_t>(row.record.size());
        for (bool more = ZynRecordItem_Begin(row.record.data(), size, &it); more;
             more = ZynRecordItem_Next(row.record.data(), size, &it))
            tags.push_back(it.tag);
        EXPECT_EQ(tags, row.tags);
    }

    const Bytes record = join({item(5, 2, {'n', 'a', 'm', 'e', '!'}), item(4, 6, {0, 5, 0, 0})});
    ZynRecordItem found;
    // The search has to step over the padding of the first item: 4 bytes of head and 8 of data put
    // the item with tag 6 at byte 12. Its bytes 0, 5, 0, 0 read low byte first as 0x500.
    ASSERT_TRUE(ZynRecordItem_Find(record.data(), static_cast<uint32_t>(record.size()), 6, &found));
    EXPECT_EQ(found.length, 4u);
    EXPECT_EQ(Get32(found.data), 0x500u);
    EXPECT_FALSE(ZynRecordItem_Find(record.data(), static_cast<uint32_t>(record.size()), 3, &found));
}

}  // namespace
