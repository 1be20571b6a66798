// The core library's start, expanding buffers, bit sets and multi-byte integers.
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/token/tova_random.h"
#include "tova/libtova/util/tova_bitset.h"
#include "tova/libtova/util/tova_expbuf.h"
#include "tova/libtova/util/tova_lib.h"

namespace {

using tova2::TExpandingBuf;

class Tova2ExpandingBufTest : public Tova2MemoryTest {};

struct KindRow {
    const char* fLabel;
    int32_t fKind;
};
// The tests run each step over both kinds of storage, since a buffer must behave the same
// whichever one holds its bytes.
const KindRow kKinds[] = {
    {"fixed block", tova2::TOVA_EXPBUF_PTRTYPE_MEMORY},
    {"handle", tova2::TOVA_EXPBUF_PTRTYPE_VHANDLE},
};

TEST_F(Tova2ExpandingBufTest, ReserveGrowsByHalfTheCapacityBeyondTheNeedAndKeepsTheBytes)
{
    for (const KindRow& row : kKinds) {
        SCOPED_TRACE(row.fLabel);
        TExpandingBuf buf;
        ASSERT_TRUE(tova2::TExpandingBuf_Init(&buf, 1024, row.fKind));
        EXPECT_EQ(buf.fCapacity, 1024);
        EXPECT_EQ(buf.fInitialSize, 1024);
        // Lock with true gives the address of the bytes and with false ends the access and gives
        // null. The address is fetched again after each Reserve, because growing may move the
        // bytes.
        auto* bytes = static_cast<uint8_t*>(tova2::TExpandingBuf_Lock(&buf, tova_true));
        ASSERT_NE(bytes, nullptr);
        for (int32_t i = 0; i < 1024; ++i)
            bytes[i] = uint8_t(i * 7);
        EXPECT_EQ(tova2::TExpandingBuf_Lock(&buf, tova_false), nullptr);

        // A need up to and including the capacity is already met, so nothing grows at exactly
        // 1024.
        for (int32_t need : {1000, 1024}) {
            EXPECT_TRUE(tova2::TExpandingBuf_Reserve(&buf, need));
            EXPECT_EQ(buf.fCapacity, 1024) << need;
        }
        EXPECT_TRUE(tova2::TExpandingBuf_Reserve(&buf, 1500));
        // The new capacity is the need plus half the old capacity: 1500 + 1024 / 2 = 2012. The
        // initial size keeps its first value.
        EXPECT_EQ(buf.fCapacity, 2012);
        EXPECT_EQ(buf.fInitialSize, 1024);
        bytes = static_cast<uint8_t*>(tova2::TExpandingBuf_Lock(&buf, tova_true));
        ASSERT_NE(bytes, nullptr);
        bytes[2011] = 1;  // the grown bytes are there
        // Counting the matches gives one failure with a number instead of up to 1024 separate
        // ones.
        int32_t kept = 0;
        for (int32_t i = 0; i < 1024; ++i)
            kept += bytes[i] == uint8_t(i * 7);
        EXPECT_EQ(kept, 1024);
        tova2::TExpandingBuf_Lock(&buf, tova_false);
        tova2::TExpandingBuf_Free(&buf);
        EXPECT_EQ(tova2::TExpandingBuf_Lock(&buf, tova_true), nullptr);  // a freed buffer has no bytes
    }
}

TEST_F(Tova2ExpandingBufTest, FailuresLeaveTheBufferAsItWas)
{
    TExpandingBuf buf;
    // A kind outside the two known ones and a size that cannot be allocated both fail. Neither
    // failed start needs a Free, and the same record can be initialized again afterwards.
    EXPECT_FALSE(tova2::TExpandingBuf_Init(&buf, 16, 2));
    EXPECT_FALSE(tova2::TExpandingBuf_Init(&buf, 9 * 1024 * 1024, tova2::TOVA_EXPBUF_PTRTYPE_MEMORY));
    for (const KindRow& row : kKinds) {
        SCOPED_TRACE(row.fLabel);
        ASSERT_TRUE(tova2::TExpandingBuf_Init(&buf, 1024, row.fKind));
        auto* bytes = static_cast<uint8_t*>(tova2::TExpandingBuf_Lock(&buf, tova_true));
        bytes[0] = 0x5A;
        tova2::TExpandingBuf_Lock(&buf, tova_false);
        // The two needs fail in different ways. 9 MiB plus 512 is a valid number but too large to
        // allocate; INT32_MAX - 100 + 512 goes past the int32_t range, so a wrapped capacity must
        // not be taken for a small one. Both must keep the old block, its capacity and its bytes.
        for (int32_t need : {9 * 1024 * 1024, INT32_MAX - 100}) {
            SCOPED_TRACE(need);
            EXPECT_FALSE(tova2::TExpandingBuf_Reserve(&buf, need));
            EXPECT_EQ(buf.fCapacity, 1024);
            bytes = static_cast<uint8_t*>(tova2::TExpandingBuf_Lock(&buf, tova_true));
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(bytes[0], 0x5A);
            tova2::TExpandingBuf_Lock(&buf, tova_false);
        }
        tova2::TExpandingBuf_Free(&buf);
    }
}

TEST(Tova2BitSetTest, OperationsAnswerWhetherTheyChangedTheBit)
{
    // Filled with ones first, so the zero check shows that Init clears the caller's bytes. The set
    // works directly in this array.
    uint8_t bytes[2] = {0xFF, 0xFF};
    tova2::TBitSet set;
    tova2::TBitSet_Init(&set, bytes, 2);
    EXPECT_EQ(set.fBitCount, 16);
    EXPECT_EQ(bytes[0] | bytes[1], 0);
    struct Row {
        int32_t fIndex;
        int32_t fOp;
        int32_t fResult;
    };
    // The rows run in order on one set, each building on the bits left before it. Op 0 reads the
    // bit, 1 sets and 2 clears it, the last two answering 1 when the bit changed: setting bit 9
    // twice gives 1, then 0. An index of -1 or 16 and the unknown op 3 give 0 and change nothing.
    const Row rows[] = {
        {9, 0, 0},  {9, 1, 1},  {9, 1, 0},  {9, 0, 1},   {9, 2, 1}, {9, 2, 0}, {9, 0, 0},
        {15, 1, 1}, {-1, 1, 0}, {16, 1, 0}, {-1, 0, 0},  {0, 3, 0}, {0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "bit " << row.fIndex << " op " << row.fOp);
        EXPECT_EQ(tova2::TBitSet_Op(&set, row.fIndex, row.fOp), row.fResult);
    }
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x80);  // bit 15 only
    tova2::TBitSet_Op(&set, 9, 1);
    // Bit 9 is bit 1 of byte 1 (9 = 8 + 1), which adds 0x02 to the 0x80 of bit 15.
    EXPECT_EQ(bytes[1], 0x82);
}

TEST(Tova2MultiByteIntTest, ReadsSevenBitsAByteToTheByteWithoutTheTopBit)
{
    struct Row {
        std::vector<uint8_t> fBytes;
        int32_t fConsumed;
        uint32_t fValue;
    };
    // The high groups come first: 0x81 0x20 is 1 * 128 + 32 = 160. Five bytes fill 32 bits, four
    // from 0x8F and 28 from the rest. Leading 0x80 bytes add nothing but count as consumed, and
    // bytes after the end are left alone. With no ending byte, or no bytes, the answer is -1.
    const Row rows[] = {
        {{0x81, 0x20}, 2, 160},
        {{0x81}, -1, 0},
        {{0x05, 0x81}, 1, 5},
        {{0x80, 0x80, 0x01}, 3, 1},
        {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 5, 0xFFFFFFFFu},
        {{}, -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.fBytes.size() << " bytes, value " << row.fValue);
        uint32_t value = 0;
        EXPECT_EQ(tova2::tova_read_mb_uint32(row.fBytes.data(), int32_t(row.fBytes.size()), &value), row.fConsumed);
        EXPECT_EQ(value, row.fValue);
    }
}

// One more block than the area so that it can start on a block boundary.
alignas(4096) uint8_t gLibArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

TEST(Tova2LibTest, StartUpStartsTheManagerAndSeedsTheRandomNumbersWithOne)
{
    // Records the numbers that seed 1 gives, then moves the generator to another seed. The draws
    // after the start can match the record just when the start itself seeds with 1.
    tova2::tova_random_seed(1);
    std::vector<int32_t> seeded;
    for (int i = 0; i < 60; ++i)
        seeded.push_back(tova2::tova_random_next());
    tova2::tova_random_seed(77);

    ASSERT_TRUE(tova2::tova_lib_initialize(gLibArea, tova2::TOVA_MEMORY_AREA_BYTES));
    std::vector<int32_t> drawn;
    for (int i = 0; i < 60; ++i)
        drawn.push_back(tova2::tova_random_next());
    EXPECT_EQ(drawn, seeded);
    void* p = tova2::tova_std_memory_alloc(100);
    EXPECT_NE(p, nullptr);
    // The block goes back before finalize, while the manager that gave it is still running.
    tova2::tova_std_memory_free(p);
    EXPECT_TRUE(tova2::tova_lib_finalize());
}

TEST(Tova2LibTest, AnAreaTheManagerCannotStartOnIsAFailedStart)
{
    tova2::tova_random_seed(77);
    // A copy, taken before the call, while after refers to the state as it stands later. Seed 77
    // makes a reseed with 1 visible, so equal tables show that a failed start leaves the random
    // numbers alone.
    const tova2::TRandomState before = tova2::tova_random_state();
    TovaExpectAsserts asserts;  // the manager reports the area
    EXPECT_FALSE(tova2::tova_lib_initialize(gLibArea, 4096));
    const tova2::TRandomState& after = tova2::tova_random_state();
    EXPECT_EQ(std::vector<int32_t>(after.fTable, after.fTable + 55), std::vector<int32_t>(before.fTable, before.fTable + 55));
}

}  // namespace
