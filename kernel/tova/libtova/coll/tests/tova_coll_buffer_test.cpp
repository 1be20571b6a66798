// Buffers and bit sets: grow policy, ring offsets, bit operations, uintvar decoding.
#include <cstring>
#include <vector>

#include "tova/libtova/coll/tova_coll_buffer.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

struct FakeOwner {
    int32_t size;
    bool refuse;
    int resizes;
};
// The policy tests reserve and read the capacity but never lock, so no memory is needed behind the
// owner.
void* FakeLock(void*, tova_bool) { return nullptr; }
tova_bool FakeResize(void* owner, int32_t size)
{
    auto* o = static_cast<FakeOwner*>(owner);
    // A refusal changes neither size nor resizes, so resizes counts the accepted requests alone.
    if (o->refuse) return tova_false;
    o->size = size;
    ++o->resizes;
    return tova_true;
}

TEST(GrowBufferTest, CapacityFollowsTheNeedByBlocks)
{
    struct Row {
        const char* name;
        int32_t capacity, need, block;
        int32_t expected;
        int resizes;
    };
    // The need is first rounded up to whole blocks, then compared. Need 20 with block 32 counts as
    // 32: a capacity of 64 is not above twice that and stays, while 96 is. Shrinking aims at one
    // and a half times the rounded need, 48, which rounds up to 64. Growing takes the rounded need
    // as it is, so 100 becomes 128.
    const Row rows[] = {
        {"within twice the need", 64, 20, 32, 64, 0},
        {"much too large shrinks with headroom", 128, 20, 32, 64, 1},
        {"too small grows exactly", 64, 100, 32, 128, 1},
        {"block rounded up to 32", 0, 10, 20, 32, 1},
        {"exact fit", 256, 256, 256, 256, 0},
        {"one byte past a block takes the next", 0, 33, 32, 64, 1},
        {"just over twice the need shrinks", 96, 20, 32, 64, 1},
        {"shrinks to one and a half the need", 256, 64, 32, 96, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeOwner owner{row.capacity, false, 0};
        TGrowBuffer g;
        ASSERT_TRUE(TGrowBuffer_Initialize(&g, &owner, FakeLock, FakeResize, row.capacity, row.block));
        EXPECT_TRUE(TGrowBuffer_Reserve(&g, row.need));
        EXPECT_EQ(TGrowBuffer_Capacity(&g), row.expected);
        EXPECT_EQ(owner.resizes, row.resizes);
    }
    FakeOwner refusing{64, true, 0};
    TGrowBuffer g;
    ASSERT_TRUE(TGrowBuffer_Initialize(&g, &refusing, FakeLock, FakeResize, 64, 32));
    // When the owner refuses, the buffer must go on reporting the 64 bytes it really has.
    EXPECT_FALSE(TGrowBuffer_Reserve(&g, 100));
    EXPECT_EQ(TGrowBuffer_Capacity(&g), 64);
    // An owner and a block size above zero are both required.
    EXPECT_FALSE(TGrowBuffer_Initialize(&g, nullptr, FakeLock, FakeResize, 0, 32));
    EXPECT_FALSE(TGrowBuffer_Initialize(&g, &refusing, FakeLock, FakeResize, 0, 0));
}

class GrowBlockTest : public TovaTankTest {};

TEST_F(GrowBlockTest, BothKindsGrowAndKeepTheirBytes)
{
    for (int32_t kind : {TOVA_GROWBLOCK_FIXED, TOVA_GROWBLOCK_VHANDLE}) {
        SCOPED_TRACE(kind);
        TGrowBlock block;
        ASSERT_TRUE(TGrowBlock_Initialize(&block, 256, kind));
        auto* p = static_cast<uint8_t*>(TGrowBuffer_Lock(&block.fGrow));
        memset(p, 0x5A, 256);
        // Unlocked before the reserve, which may move the block; the address is fetched again
        // afterwards.
        TGrowBuffer_Unlock(&block.fGrow);
        ASSERT_TRUE(TGrowBuffer_Reserve(&block.fGrow, 5000));
        // 5000 rounds up to 20 blocks of 256, which is 5120.
        EXPECT_EQ(TGrowBuffer_Capacity(&block.fGrow), 5120);
        p = static_cast<uint8_t*>(TGrowBuffer_Lock(&block.fGrow));
        // The first and the last byte of the old size show that the whole content was carried
        // over.
        EXPECT_EQ(p[0], 0x5A);
        EXPECT_EQ(p[255], 0x5A);
        p[5119] = 1;
        TGrowBuffer_Unlock(&block.fGrow);
        TGrowBlock_Finalize(&block);
    }
    TGrowBlock block;
    EXPECT_FALSE(TGrowBlock_Initialize(&block, 0, TOVA_GROWBLOCK_FIXED));
    TovaExpectAsserts asserts;
    // There is no kind 2. The capture starts after the refusal of size 0, so the single report
    // belongs to this call.
    EXPECT_FALSE(TGrowBlock_Initialize(&block, 64, 2));
    EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(GrowBlockTest, OutOfMemoryLeavesNothingBehind)
{
    for (int32_t kind : {TOVA_GROWBLOCK_FIXED, TOVA_GROWBLOCK_VHANDLE}) {
        TovaFailEachAllocation(
            [&] {
                TGrowBlock block;
                // A failed initialize is not followed by a finalize, so it has to give back on its
                // own whatever it had allocated.
                if (!TGrowBlock_Initialize(&block, 1024, kind)) return false;
                const bool ok = TGrowBuffer_Reserve(&block.fGrow, 70000);
                // Runs after a failed reserve too, because the block must still be valid and can
                // be finalized.
                TGrowBlock_Finalize(&block);
                return ok;
            },
            nullptr, [] {});
    }
}

// A need close to the int32 limit has no whole block above it: the buffer
// must refuse it rather than ask for a size that does not hold the need.
TEST(GrowBufferTest, NeedWithoutRoomForItsBlockFails)
{
    // The next multiple of 1024 above both needs is 2147483648, one more than an int32_t can hold.
    // INT32_MAX - 1000 is just 23 above the last multiple that fits.
    for (const int32_t need : {INT32_MAX, INT32_MAX - 1000}) {
        SCOPED_TRACE(need);
        FakeOwner owner{1024, false, 0};
        TGrowBuffer g;
        ASSERT_TRUE(TGrowBuffer_Initialize(&g, &owner, FakeLock, FakeResize, 1024, 1024));
        EXPECT_FALSE(TGrowBuffer_Reserve(&g, need));
        // The need must be refused before the owner is asked.
        EXPECT_EQ(owner.resizes, 0);
        EXPECT_EQ(TGrowBuffer_Capacity(&g), 1024);
    }
}

TEST(RingBufferTest, OffsetsAreClampedAndReported)
{
    uint8_t area[16] = {};
    TRingBuffer rb;
    TRingBuffer_Initialize(&rb);
    // The last argument resets both offsets to 0.
    ASSERT_TRUE(TRingBuffer_SetBuffer(&rb, area, 16, tova_true));
    EXPECT_EQ(TRingBuffer_AdvanceWrite(&rb, 5, TOVA_SEEK_CUR), 5);
    EXPECT_EQ(TRingBuffer_AdvanceRead(&rb, 2, TOVA_SEEK_CUR), 2);
    EXPECT_EQ(TRingBuffer_ReadRemain(&rb), 3);
    {
        TovaExpectAsserts asserts;
        // 2 + 5 would be 7, past the write offset, so the read offset stops at 5 and the cut is
        // reported.
        EXPECT_EQ(TRingBuffer_AdvanceRead(&rb, 5, TOVA_SEEK_CUR), 5);  // only 3 unread
        EXPECT_TRUE(asserts.Saw("new_off == self->fReadOff"));
        asserts.Clear();
        // Clamped to the 16 bytes of the area.
        EXPECT_EQ(TRingBuffer_AdvanceWrite(&rb, 100, TOVA_SEEK_SET), 16);
        EXPECT_TRUE(asserts.Saw("new_off == self->fWriteOff"));
        asserts.Clear();
        // The write offset never falls below the read offset.
        EXPECT_EQ(TRingBuffer_AdvanceWrite(&rb, 0, TOVA_SEEK_SET), 5);
        EXPECT_TRUE(asserts.Saw("new_off == self->fWriteOff"));
        asserts.Clear();
        // 7 is not a known seek mode: the offset stays where it was and the call is reported.
        EXPECT_EQ(TRingBuffer_AdvanceRead(&rb, 1, 7), 5);
        EXPECT_EQ(asserts.Count(), 1u);
        asserts.Clear();
        // The refused buffer must not replace the one in use; the seeks below still count on 16
        // bytes.
        EXPECT_FALSE(TRingBuffer_SetBuffer(&rb, nullptr, 4, tova_false));
        EXPECT_TRUE(asserts.Saw("in_buf != tova_nil && in_len >= 0"));
    }
    EXPECT_EQ(TRingBuffer_AdvanceWrite(&rb, -1, TOVA_SEEK_END), 15);
    // For the write offset the end is the size of the buffer, 16 - 1 = 15. For the read offset it
    // is the write offset, 15 - 2 = 13.
    EXPECT_EQ(TRingBuffer_AdvanceRead(&rb, -2, TOVA_SEEK_END), 13);
}

TEST(RingBufferTest, CompactMovesOnlyTheUnreadBytes)
{
    uint8_t area[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    TRingBuffer rb;
    TRingBuffer_Initialize(&rb);
    ASSERT_TRUE(TRingBuffer_SetBuffer(&rb, area, 8, tova_true));
    TRingBuffer_AdvanceWrite(&rb, 6, TOVA_SEEK_SET);
    TRingBuffer_Compact(&rb);  // read offset 0: nothing to do
    EXPECT_EQ(rb.fWriteOff, 6);
    EXPECT_EQ(memcmp(area, "abcdef", 6), 0);
    TRingBuffer_AdvanceRead(&rb, 4, TOVA_SEEK_SET);
    // The two unread bytes, e and f, move to the front, and both offsets drop by 4.
    TRingBuffer_Compact(&rb);
    EXPECT_EQ(rb.fReadOff, 0);
    EXPECT_EQ(rb.fWriteOff, 2);
    EXPECT_EQ(memcmp(area, "ef", 2), 0);
    // Re-attaching without reset clamps both offsets to the new size.
    TovaExpectAsserts asserts;
    TRingBuffer_AdvanceWrite(&rb, 8, TOVA_SEEK_SET);
    TRingBuffer_AdvanceRead(&rb, 7, TOVA_SEEK_SET);
    ASSERT_TRUE(TRingBuffer_SetBuffer(&rb, area, 4, tova_false));
    EXPECT_EQ(rb.fWriteOff, 4);
    EXPECT_EQ(rb.fReadOff, 4);
    // One report for each clamped offset; the two advances above stay in range and add none.
    EXPECT_EQ(asserts.Count(), 2u);
}

TEST(BitSetTest, OperationsAnswerWhetherTheyChangedTheBit)
{
    uint8_t bytes[2] = {0xFF, 0xFF};
    TBitSet set;
    TBitSet_Initialize(&set, bytes, 2);
    // Initialize has to clear the bytes, which were all ones before.
    EXPECT_EQ(bytes[0], 0);
    struct Row {
        int32_t index, op;
        tova_bool expected;
    };
    // The rows run in order on one set. SET answers 1 when the bit was clear, CLEAR answers 1 when
    // it was set. Index 16 lies just past the two bytes, -1 before them, and 3 is no operation;
    // these answer 0.
    const Row rows[] = {
        {3, TOVA_BITSET_TEST, 0},  {3, TOVA_BITSET_SET, 1},   {3, TOVA_BITSET_SET, 0},
        {3, TOVA_BITSET_TEST, 1},  {3, TOVA_BITSET_CLEAR, 1}, {3, TOVA_BITSET_CLEAR, 0},
        {15, TOVA_BITSET_SET, 1},  {16, TOVA_BITSET_TEST, 0}, {16, TOVA_BITSET_SET, 0},
        {-1, TOVA_BITSET_TEST, 0}, {9, 3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.index << " op " << row.op);
        EXPECT_EQ(TBitSet_Op(&set, row.index, row.op), row.expected);
    }
    EXPECT_EQ(bytes[1], 0x80);  // bit 15 is bit 7 of byte 1
}

TEST(UintVarTest, DecodesBigEndianSevenBitGroups)
{
    struct Row {
        std::vector<uint8_t> bytes;
        int32_t used;
        uint32_t value;
    };
    // The top bit of a byte says that another follows, and the low seven bits are data: 0x81 0x00
    // gives 1 * 128 + 0. A sequence that stops while more is announced answers -1, as does an
    // empty one. Bytes after the last group are left alone, so 0x00 0x05 uses one byte.
    const Row rows[] = {
        {{0x81, 0x00}, 2, 128},
        {{0x7F}, 1, 127},
        {{0x81}, -1, 0},
        {{}, -1, 0},
        {{0x00, 0x05}, 1, 0},
        {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 5, 0xFFFFFFFFu},
        {{0x81, 0x80, 0x80, 0x80, 0x80, 0x01}, 6, 0x00000001u},  // only the low 32 bits are kept
    };
    for (const Row& row : rows) {
        uint32_t value = 0;
        EXPECT_EQ(tova_uintvar_decode(row.bytes.data(), int32_t(row.bytes.size()), &value), row.used);
        // The value is compared for successful rows only; a failed decode says nothing about it
        // here.
        if (row.used > 0) {
            EXPECT_EQ(value, row.value);
        }
    }
}

}  // namespace
