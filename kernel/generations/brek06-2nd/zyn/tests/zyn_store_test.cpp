// The shared store: settings, pool blocks and extents, the heap budget, locks.
#include "kernel/generations/brek06-2nd/zyn/zyn_store.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kernel/generations/brek06-2nd/zyn/tests/zyn_fixture.h"

namespace {

using zyn::test::Get32;
using zyn::test::ZynStoreTest;

uint32_t PoolWord(uint32_t offset) { return Get32(ZynGlobals().pool + offset); }

struct Extent {
    uint32_t size;
    uint32_t offset;
    bool operator==(const Extent&) const = default;
};

std::vector<Extent> Extents()
{
    std::vector<Extent> list;
    for (uint32_t at = kZynPoolTableOffset; PoolWord(at) != 0; at += 8)
        list.push_back({PoolWord(at), PoolWord(at + 4)});
    return list;
}

TEST_F(ZynStoreTest, SettingsShapeTheStore)
{
    struct Row {
        const char* name;
        const char* memSize;
        const char* memBlocks;
        uint32_t dataSize;
        uint32_t capacity;
    } rows[] = {
        {"defaults", nullptr, nullptr, 153600, 1500},
        {"the default written out", "405504", "1500", 153600, 1500},
        {"larger", "409600", "10", 157696, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.memSize ? setenv("AL_MEMSIZE", row.memSize, 1) : unsetenv("AL_MEMSIZE");
        row.memBlocks ? setenv("AL_MEMBLOCKS", row.memBlocks, 1) : unsetenv("AL_MEMBLOCKS");
        CreateStore();
        const uint32_t dataOffset = 8 * row.capacity + 24;
        EXPECT_EQ(Get32(ZynGlobals().store), row.dataSize + dataOffset + kZynStoreHeadSize);
        EXPECT_EQ(PoolWord(kZynPoolDataSizeOffset), row.dataSize);
        EXPECT_EQ(PoolWord(kZynPoolFreeBytesOffset), row.dataSize);
        EXPECT_EQ(PoolWord(kZynPoolDataOffsetOffset), dataOffset);
        EXPECT_EQ(PoolWord(kZynPoolCapacityOffset), row.capacity);
        EXPECT_EQ(Extents(), (std::vector<Extent>{{row.dataSize, dataOffset}}));
        ZynStoreDetach();
    }
}

TEST_F(ZynStoreTest, StoreWithoutRoomOrTableIsRefused)
{
    struct Row {
        const char* name;
        const char* memSize;
        const char* memBlocks;
    } rows[] = {
        {"no data area", "251904", nullptr},
        {"less than none", "1000", nullptr},
        {"no extent table", nullptr, "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.memSize ? setenv("AL_MEMSIZE", row.memSize, 1) : unsetenv("AL_MEMSIZE");
        row.memBlocks ? setenv("AL_MEMBLOCKS", row.memBlocks, 1) : unsetenv("AL_MEMBLOCKS");
        EXPECT_EQ(ZynStoreCreate(), -1);
        EXPECT_EQ(ZynStoreSystem(), nullptr);
    }
}

TEST_F(ZynStoreTest, BlocksTakeAHeaderAndWholeWords)
{
    CreateStore();
    struct Row {
        uint32_t size;
        uint32_t taken;
    } rows[] = {{1, 8}, {4, 12}, {0, 8}, {5, 12}, {100, 108}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        const uint32_t before = PoolWord(kZynPoolFreeBytesOffset);
        const ZynHandle handle = ZynPoolAlloc(row.size);
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(handle % 4, 0u);
        EXPECT_EQ(before - PoolWord(kZynPoolFreeBytesOffset), row.taken);
        const uint8_t* head = ZynGlobals().pool + handle - 4;
        EXPECT_EQ(Get32(head) & 0xFFFFFF, row.taken);
        EXPECT_EQ(static_cast<uint8_t>(head[0] + head[1] + head[2] + head[3]), 255);
        EXPECT_EQ(ZynPoolPointer(handle), ZynGlobals().pool + handle);
    }
    EXPECT_EQ(ZynPoolPointer(0), nullptr);
}

TEST_F(ZynStoreTest, ReleasingFirstThirdSecondLeavesOneExtent)
{
    CreateStore();
    const uint32_t dataSize = PoolWord(kZynPoolDataSizeOffset);
    const uint32_t dataOffset = PoolWord(kZynPoolDataOffsetOffset);
    const ZynHandle first = ZynPoolAlloc(16), second = ZynPoolAlloc(16), third = ZynPoolAlloc(16);
    ASSERT_NE(third, 0u);

    EXPECT_EQ(ZynPoolFree(first), 0);
    EXPECT_EQ(ZynPoolFree(third), 0);
    EXPECT_EQ(Extents(), (std::vector<Extent>{{24, dataOffset}, {dataSize - 48, dataOffset + 48}}))
        << "the third joins the free rest";
    EXPECT_EQ(ZynPoolFree(second), 0);
    EXPECT_EQ(Extents(), (std::vector<Extent>{{dataSize, dataOffset}}));
    EXPECT_EQ(PoolWord(kZynPoolFreeBytesOffset), dataSize);
}

TEST_F(ZynStoreTest, AnExtentThatExactlyFitsLeavesTheTable)
{
    CreateStore();
    const ZynHandle first = ZynPoolAlloc(16);
    const ZynHandle second = ZynPoolAlloc(16);
    ASSERT_NE(second, 0u);
    ASSERT_EQ(ZynPoolFree(first), 0);
    ASSERT_EQ(Extents().size(), 2u);
    EXPECT_EQ(ZynPoolAlloc(16), first) << "the first fitting extent, used up";
    EXPECT_EQ(Extents().size(), 1u);
}

TEST_F(ZynStoreTest, ExtentsJoinTheirNeighboursAnywhereInTheTable)
{
    CreateStore();
    const uint32_t dataSize = PoolWord(kZynPoolDataSizeOffset);
    const uint32_t base = PoolWord(kZynPoolDataOffsetOffset);
    ZynHandle b[8];
    for (ZynHandle& h : b)
        h = ZynPoolAlloc(16);  // 24 bytes each
    const auto at = [&](int i) { return base + 24 * i; };
    const Extent rest{dataSize - 8 * 24, at(8)};
    for (int i : {1, 3, 5})
        ASSERT_EQ(ZynPoolFree(b[i]), 0);
    ASSERT_EQ(Extents(), (std::vector<Extent>{{24, at(1)}, {24, at(3)}, {24, at(5)}, rest}));

    EXPECT_EQ(ZynPoolAlloc(16), b[1]) << "the first extent, used up";
    EXPECT_EQ(Extents(), (std::vector<Extent>{{24, at(3)}, {24, at(5)}, rest}));
    ASSERT_EQ(ZynPoolFree(b[1]), 0);
    ASSERT_EQ(ZynPoolFree(b[4]), 0);
    EXPECT_EQ(Extents(), (std::vector<Extent>{{24, at(1)}, {72, at(3)}, rest})) << "closes the gap";
    ASSERT_EQ(ZynPoolFree(b[6]), 0);
    EXPECT_EQ(Extents(), (std::vector<Extent>{{24, at(1)}, {96, at(3)}, rest})) << "joins the one before";
}

TEST_F(ZynStoreTest, PoolUsedUpWholeTakesItsBlocksBack)
{
    setenv("AL_MEMBLOCKS", "1", 1);
    CreateStore();
    const uint32_t dataSize = PoolWord(kZynPoolDataSizeOffset);
    const ZynHandle first = ZynPoolAlloc(16);
    const ZynHandle last = ZynPoolAlloc(dataSize - 24 - 8);
    ASSERT_NE(last, 0u);
    EXPECT_TRUE(Extents().empty());
    EXPECT_EQ(PoolWord(kZynPoolFreeBytesOffset), 0u);
    EXPECT_EQ(ZynPoolAlloc(0), 0u);
    EXPECT_EQ(ZynPoolFree(last), 0);
    EXPECT_EQ(ZynPoolFree(first), 0);
    EXPECT_EQ(Extents(), (std::vector<Extent>{{dataSize, PoolWord(kZynPoolDataOffsetOffset)}}));
}

TEST_F(ZynStoreTest, BadReleasesAreRefusedAndChangeNothing)
{
    CreateStore();
    const ZynHandle kept = ZynPoolAlloc(16);
    const ZynHandle damaged = ZynPoolAlloc(16);
    ASSERT_NE(damaged, 0u);
    ZynGlobals().pool[damaged - 4] ^= 1;
    const uint32_t dataEnd = PoolWord(kZynPoolDataOffsetOffset) + PoolWord(kZynPoolDataSizeOffset);
    struct Row {
        const char* name;
        ZynHandle handle;
    } rows[] = {
        {"none", 0},
        {"not a multiple of 4", kept + 2},
        {"header overwritten", damaged},
        {"inside the table", kZynPoolTableOffset + 4},
        {"beyond the data area", dataEnd + 64},
    };
    const uint32_t freeBytes = PoolWord(kZynPoolFreeBytesOffset);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ZynPoolFree(row.handle), -1);
        EXPECT_EQ(PoolWord(kZynPoolFreeBytesOffset), freeBytes);
    }
    EXPECT_EQ(ZynPoolFree(kept), 0);
    EXPECT_EQ(ZynPoolFree(kept), -1) << "its header is gone with the first release";
}

TEST_F(ZynStoreTest, ReleaseIntoAFullTableLeavesTheBlockAllocated)
{
    setenv("AL_MEMBLOCKS", "2", 1);
    CreateStore();
    ZynHandle block[4];
    for (ZynHandle& h : block)
        h = ZynPoolAlloc(16);
    ASSERT_EQ(ZynPoolFree(block[0]), 0);
    ASSERT_EQ(Extents().size(), 2u);
    const uint32_t freeBytes = PoolWord(kZynPoolFreeBytesOffset);
    EXPECT_EQ(ZynPoolFree(block[2]), -1) << "a third extent has no room";
    EXPECT_EQ(PoolWord(kZynPoolFreeBytesOffset), freeBytes);
    EXPECT_EQ(ZynPoolFree(block[1]), 0) << "joins the first";
    EXPECT_EQ(ZynPoolFree(block[2]), 0) << "still allocated, now it joins";
    EXPECT_EQ(Extents().size(), 2u);
}

TEST_F(ZynStoreTest, PoolWithNoFittingExtentSaysOutOfMemory)
{
    CreateStore();
    EXPECT_EQ(ZynPoolAlloc(PoolWord(kZynPoolDataSizeOffset)), 0u);
    EXPECT_EQ(ZynGetError(), kZynErrorNoMemory);
    EXPECT_EQ(ZynPoolAlloc(0xFFFFFFFF), 0u);
    EXPECT_NE(ZynPoolAlloc(PoolWord(kZynPoolDataSizeOffset) - 8), 0u) << "the whole data area";
}

TEST_F(ZynStoreTest, HeapBudgetIsStoreWide)
{
    CreateStore();
    EXPECT_EQ(ZynAlloc(252929), nullptr);
    EXPECT_EQ(ZynGetError(), kZynErrorNoMemory);

    void* most = ZynAlloc(252000);
    ASSERT_NE(most, nullptr);
    EXPECT_EQ(Get32(ZynGlobals().store + kZynStoreBudgetOffset), 252000u);
    void* rest = ZynAlloc(928);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(ZynAlloc(1), nullptr);
    ZynFree(most);
    EXPECT_EQ(Get32(ZynGlobals().store + kZynStoreBudgetOffset), 928u);
    ZynFree(rest);
    ZynFree(nullptr);
    EXPECT_EQ(Get32(ZynGlobals().store + kZynStoreBudgetOffset), 0u);
}

TEST_F(ZynStoreTest, AttachSharesTheCreatorsPool)
{
    EXPECT_EQ(ZynStoreAttach(), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorRegionMissing);

    CreateStore();
    const ZynHandle handle = ZynPoolAlloc(16);
    std::strcpy(static_cast<char*>(ZynPoolPointer(handle)), "shared");
    ZynStoreSystem()->signatureDatabase = handle;
    plat::SharedMemory creator;  // the creator's process keeps the region
    ASSERT_TRUE(creator.open(region_));
    ZynStoreDetach();

    ASSERT_EQ(ZynStoreAttach(), 0);
    EXPECT_EQ(ZynStoreSystem()->signatureDatabase, handle);
    EXPECT_STREQ(static_cast<const char*>(ZynPoolPointer(handle)), "shared");
    EXPECT_EQ(ZynPoolFree(handle), 0);
}

TEST_F(ZynStoreTest, AttachRefusesARegionSmallerThanItsRecordedSize)
{
    plat::SharedMemory region;
    ASSERT_TRUE(region.create(region_, 4096));
    zyn::test::Bytes size;
    zyn::test::Put32(size, 0, 1000000);
    std::memcpy(region.data(), size.data(), 4);
    plat::NamedSemaphore lock;
    ASSERT_TRUE(lock.create(lock_, 1));

    EXPECT_EQ(ZynStoreAttach(), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorRegionMap);
    EXPECT_EQ(ZynStoreSystem(), nullptr);
}

TEST_F(ZynStoreTest, AttachWithoutThePoolLockFails)
{
    CreateStore();
    plat::SharedMemory creator;
    ASSERT_TRUE(creator.open(region_));
    ZynStoreDetach();
    plat::NamedSemaphore::Unlink(lock_);
    EXPECT_EQ(ZynStoreAttach(), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorSemaphoreOpen);
}

TEST_F(ZynStoreTest, NewStoreReplacesAPoolLockLeftTaken)
{
    plat::NamedSemaphore left;
    ASSERT_TRUE(left.create(lock_, 0));  // a holder that ended without giving it back
    CreateStore();
    EXPECT_NE(ZynPoolAlloc(4), 0u) << "waits for ever on the old lock";
}

TEST_F(ZynStoreTest, LibrarySemaphoresStartEmpty)
{
    const std::string name = lock_ + "-scan";
    EXPECT_EQ(ZynSemaphoreOpen(name.c_str()), nullptr);
    EXPECT_EQ(ZynGetError(), kZynErrorSemaphoreOpen);
    ZynSemaphore* made = ZynSemaphoreCreate(name.c_str());
    ASSERT_NE(made, nullptr);
    ZynSemaphore* opened = ZynSemaphoreOpen(name.c_str());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(ZynSemaphoreRelease(made), 0);
    EXPECT_EQ(ZynSemaphoreWait(opened), 0) << "the one count released after creation";
    EXPECT_EQ(ZynSemaphoreWait(nullptr), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorSemaphoreWait);
    EXPECT_EQ(ZynSemaphoreRelease(nullptr), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorNullArgument);
    ZynSemaphoreClose(opened);
    ZynSemaphoreClose(made);
    plat::NamedSemaphore::Unlink(name);
}

TEST_F(ZynStoreTest, SocketTracesOnlyWithTheSwitchOn)
{
    CreateStore();
    plat::SharedMemory creator;
    ASSERT_TRUE(creator.open(region_));
    ZynStoreDetach();
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        ZynGlobals().trace = on;
        ::testing::internal::CaptureStderr();
        ASSERT_EQ(ZynStoreAttach(), 0);
        ZynStoreDetach();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  on ? "[riziv] Library initialization succeeded\n[riziv] Library cleanup done\n" : "");
    }
    ZynGlobals().trace = false;
}

}  // namespace
