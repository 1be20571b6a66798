/*
 * Drives the handle streams through their public calls, over two kinds: a memory stream with a
 * buffer of its own and a view of bytes the caller keeps. The fixture fills one operation table
 * per kind, and a stream made from a table reaches its kind's procedures through it. Tests check
 * the result code together with the count or position stored, because a partial or refused call
 * still reports how far it got. Bytes written wait in the buffer until read or skipped, while the
 * read and write totals keep growing over the stream's life.
 */
#include "tova/libsk/sk_hstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tova/libtova/testing/tova2_testing.h"

using namespace tova2;

namespace {

// The tables are members, so they outlive the streams a test body makes and deletes. They are
// filled after the base class has set up.
class HStreamTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        THMemStream_InitOps(&fMemOps);
        THBufStream_InitOps(&fBufOps);
    }

    // Drains the stream with one read of at most 64 bytes, more than the buffers used here can
    // hold. The result code is dropped; as the count starts at 0, a read that stores nothing gives
    // an empty string.
    std::string ReadAll(THStream s)
    {
        char buffer[64];
        int32_t count = 0;
        THStream_Read(s, buffer, sizeof buffer, &count);
        return std::string(buffer, size_t(count));
    }

    THStreamOps fMemOps{};
    THStreamOps fBufOps{};
};

TEST_F(HStreamTest, MemoryStreamOfEightHoldsSevenAndCompacts)
{
    // The capacity is one less than the size asked for, so 8 gives 7 and the eighth byte of the
    // first write is left to the caller.
    THStream s = THStream_NewMemory(&fMemOps, 8);
    ASSERT_TRUE(s);
    int32_t count = 0;
    EXPECT_EQ(THStream_Write(s, "abcdefgh", 8, tova_false, &count), THSTREAM_PARTIAL);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(ReadAll(s), "abcdefg");

    // 4 in, 3 out, then 5 fit only when the one unread byte moves to the start.
    EXPECT_EQ(THStream_Write(s, "1234", 4, tova_false, &count), THSTREAM_OK);
    // After these three bytes only "4" is unread; with the five that follow it makes 6 of the 7
    // that fit.
    char three[3];
    EXPECT_EQ(THStream_Read(s, three, 3, &count), THSTREAM_OK);
    EXPECT_EQ(THStream_Write(s, "56789", 5, tova_false, &count), THSTREAM_OK);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(THStream_Length(s), 6);
    EXPECT_EQ(ReadAll(s), "456789");

    // Seeking by 0 moves nothing and serves to ask for the position. The position counts every
    // byte read so far, so moving bytes inside the buffer does not disturb it.
    int32_t position = 0;
    EXPECT_EQ(THStream_ReadSeek(s, 0, THSTREAM_SEEK_CUR, &position), THSTREAM_OK);
    EXPECT_EQ(position, 7 + 3 + 6);  // the read total
    THStream_Delete(s);
}

TEST_F(HStreamTest, FinalStreamRefusesWrites)
{
    THStream s = THStream_NewMemory(&fMemOps, 8);
    int32_t count = -1;
    // A write of no bytes with the final flag ends the stream; from here even one byte is refused
    // with a count of 0.
    EXPECT_EQ(THStream_Write(s, nullptr, 0, tova_true, &count), THSTREAM_OK);
    EXPECT_EQ(THStream_Write(s, "a", 1, tova_false, &count), THSTREAM_FINAL);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(THStream_Length(s), 0);

    // A final write that does not all fit leaves the stream open.
    THStream_ResetBuffer(s);
    // The result is partial rather than final, which shows that resetting the buffer also lifted
    // the end mark set above.
    EXPECT_EQ(THStream_Write(s, "abcdefgh", 8, tova_true, &count), THSTREAM_PARTIAL);
    EXPECT_EQ(ReadAll(s), "abcdefg");
    // The leftover byte is sent again with the flag still set. This time everything fits, so the
    // end mark takes hold.
    EXPECT_EQ(THStream_Write(s, "h", 1, tova_true, &count), THSTREAM_OK);
    void* ptr = nullptr;
    int32_t length = 0;
    tova_bool final = tova_false;
    EXPECT_EQ(THStream_LockReadBuf(s, &ptr, &length, &final), THSTREAM_OK);
    EXPECT_EQ(std::string(static_cast<char*>(ptr), size_t(length)), "h");
    // The reader learns of the end together with the last bytes, before it has consumed them.
    EXPECT_TRUE(final);
    EXPECT_EQ(THStream_UnlockReadBuf(s), THSTREAM_OK);
    THStream_Delete(s);
}

TEST_F(HStreamTest, SeeksOfEachType)
{
    // The position is the total expected on the side named. Refused seeks have one too: it must
    // come back unchanged, 6 for reading or 10 for writing.
    struct Case {
        const char* name;
        int32_t side, offset, type, result, position;
    };
    // Four unread bytes, room for three more, totals 6 read and 10 written.
    const Case cases[] = {
        {"read past the unread bytes", THSTREAM_SIDE_READ, 10, THSTREAM_SEEK_CUR, THSTREAM_PARTIAL, 10},
        {"read within", THSTREAM_SIDE_READ, 3, THSTREAM_SEEK_CUR, THSTREAM_OK, 9},
        {"write past the room", THSTREAM_SIDE_WRITE, 5, THSTREAM_SEEK_CUR, THSTREAM_PARTIAL, 13},
        {"write within", THSTREAM_SIDE_WRITE, 2, THSTREAM_SEEK_CUR, THSTREAM_OK, 12},
        {"from the start", THSTREAM_SIDE_READ, 1, THSTREAM_SEEK_SET, THSTREAM_NOTSUPPORTED, 6},
        {"from the end", THSTREAM_SIDE_WRITE, 0, THSTREAM_SEEK_END, THSTREAM_NOTSUPPORTED, 10},
        {"backwards", THSTREAM_SIDE_READ, -1, THSTREAM_SEEK_CUR, THSTREAM_NOTSUPPORTED, 6},
        {"unknown type", THSTREAM_SIDE_READ, 1, 7, THSTREAM_ERROR, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stream for each case keeps the totals independent. Six in, six out and four in
        // leave 7 - 4 = 3 free, so a write seek of 5 advances by 3, from 10 to 13, and a read seek
        // of 10 advances by 4, from 6 to 10.
        THStream s = THStream_NewMemory(&fMemOps, 8);
        int32_t count = 0;
        char six[6];
        ASSERT_EQ(THStream_Write(s, "abcdef", 6, tova_false, &count), THSTREAM_OK);
        ASSERT_EQ(THStream_Read(s, six, 6, &count), THSTREAM_OK);
        ASSERT_EQ(THStream_Write(s, "wxyz", 4, tova_false, &count), THSTREAM_OK);
        // Text left by an earlier case would satisfy the search below, so it is cleared just
        // before the seek.
        TovaClearDebugText();
        int32_t position = -1;
        const int32_t r = c.side == THSTREAM_SIDE_READ ? THStream_ReadSeek(s, c.offset, c.type, &position)
                                                       : THStream_WriteSeek(s, c.offset, c.type, &position);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(position, c.position);
        // Only the unknown type is reported as illegal; seeks from the start or the end are known
        // types that this kind merely does not support.
        EXPECT_EQ(TovaDebugText().find("THStream_Seek : illegal type 7") != std::string::npos, c.type == 7);
        THStream_Delete(s);
    }
}

TEST_F(HStreamTest, WriteLockCompactsBelowAQuarterAndSeekCommits)
{
    THStream s = THStream_NewMemory(&fMemOps, 16);  // holds 15, compacts a lock with less than 4 free
    int32_t count = 0;
    char skip[10];
    ASSERT_EQ(THStream_Write(s, "0123456789abc", 13, tova_false, &count), THSTREAM_OK);
    // Three bytes stay unread and the tail has 15 - 13 = 2 free, below the limit of 4. The lock
    // therefore moves "abc" to the start and lends 15 - 3 = 12.
    ASSERT_EQ(THStream_Read(s, skip, 10, &count), THSTREAM_OK);
    void* ptr = nullptr;
    int32_t room = 0;
    tova_bool final = tova_true;
    ASSERT_EQ(THStream_LockWriteBuf(s, &ptr, &room, &final), THSTREAM_OK);
    EXPECT_EQ(room, 12);
    EXPECT_FALSE(final);
    std::memcpy(ptr, "XY", 2);
    // Unlocking does not add the two bytes to the stream; the write seek after it does. The total
    // goes from 13 to 15, where counting them twice would give 17.
    EXPECT_EQ(THStream_UnlockWriteBuf(s, ptr, 2, tova_false), THSTREAM_OK);
    int32_t position = 0;
    EXPECT_EQ(THStream_WriteSeek(s, 2, THSTREAM_SEEK_CUR, &position), THSTREAM_OK);
    EXPECT_EQ(position, 15);
    EXPECT_EQ(ReadAll(s), "abcXY");

    // A full buffer lends no room.
    ASSERT_EQ(THStream_Write(s, "0123456789abcde", 15, tova_false, &count), THSTREAM_OK);
    EXPECT_EQ(THStream_LockWriteBuf(s, &ptr, &room, &final), THSTREAM_PARTIAL);
    EXPECT_EQ(room, 0);
    // The lock is paired with an unlock although it lent no room.
    THStream_UnlockWriteBuf(s, ptr, 0, tova_false);
    THStream_Delete(s);
}

TEST_F(HStreamTest, MissingBufferAndEmptySlots)
{
    THStream s = THStream_NewMemory(&fMemOps, 8);
    // The stream outlives its buffer. Without one, a read lock is an error, while a write is only
    // partial with a count of 0.
    THStream_FreeBuffer(s);
    int32_t count = -1;
    void* ptr = nullptr;
    EXPECT_EQ(THStream_LockReadBuf(s, &ptr, nullptr, nullptr), THSTREAM_ERROR);
    EXPECT_EQ(THStream_Write(s, "a", 1, tova_false, &count), THSTREAM_PARTIAL);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(THStream_AllocBuffer(s, 0));
    EXPECT_TRUE(THStream_AllocBuffer(s, 1));  // a buffer of one byte holds none
    EXPECT_EQ(THStream_Write(s, "a", 1, tova_false, &count), THSTREAM_PARTIAL);
    EXPECT_EQ(count, 0);
    // Allocating again replaces the one-byte buffer; a size of 4 holds 3.
    EXPECT_TRUE(THStream_AllocBuffer(s, 4));
    EXPECT_EQ(THStream_Write(s, "abcd", 4, tova_false, &count), THSTREAM_PARTIAL);
    EXPECT_EQ(count, 3);
    // Without bytes a write takes the room all the same, and a read without a buffer skips.
    THStream_ResetBuffer(s);
    EXPECT_EQ(THStream_Write(s, nullptr, 2, tova_false, &count), THSTREAM_OK);
    EXPECT_EQ(THStream_Length(s), 2);
    EXPECT_EQ(THStream_Read(s, nullptr, 2, &count), THSTREAM_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(THStream_Length(s), 0);
    THStream_Delete(s);

    THStreamOps bare{};
    OpsTable_Clear(&bare);
    // Only length and tidy are filled in. A call that needs an empty slot must answer that it is
    // not supported instead of calling through null, and the memory kind's tidy still serves the
    // deletion.
    bare.fLength = fMemOps.fLength;
    bare.fTidy = fMemOps.fTidy;
    s = THStream_NewMemory(&bare, 8);
    ASSERT_TRUE(s);
    EXPECT_EQ(THStream_Read(s, nullptr, 1, &count), THSTREAM_NOTSUPPORTED);
    EXPECT_EQ(THStream_ReadSeek(s, 1, THSTREAM_SEEK_CUR, nullptr), THSTREAM_NOTSUPPORTED);
    EXPECT_EQ(THStream_UnlockReadBuf(s), THSTREAM_NOTSUPPORTED);
    EXPECT_EQ(THStream_Length(s), 0);
    THStream_Delete(s);
}

TEST_F(HStreamTest, NoMemoryForTheBufferGivesNoStream)
{
    // The stream is deleted whether or not it was made, so deletion also meets the nil handle.
    // Afterwards only the handle's value is compared.
    Tova2FailEachAllocation([&] {
        THStream s = THStream_NewMemory(&fMemOps, 100);
        THStream_Delete(s);
        return s != tova_handle_nil;
    }, [] {});
}

int gLocks = 0, gUnlocks = 0, gTidies = 0;
void CountLock(void*) { ++gLocks; }
void CountUnlock(void*) { ++gUnlocks; }
// Takes the place of the table's tidy, so it must pass the record on to that procedure itself, or
// the kind's own tidying would be skipped.
void OwnTidy(void* impl)
{
    ++gTidies;
    THMemStream* m = static_cast<THMemStream*>(impl);
    m->fOps->fTidy(impl);
}

TEST_F(HStreamTest, ProceduresFrameEveryCallAndTidyReplacesTheTables)
{
    THStream s = THStream_NewMemory(&fMemOps, 8);
    THStream_SetProcs(s, CountLock, CountUnlock, OwnTidy);
    // Zeroed after the procedures are installed, so the counts cover just the write and the length
    // call: one lock and one unlock each.
    gLocks = gUnlocks = gTidies = 0;
    int32_t count = 0;
    THStream_Write(s, "ab", 2, tova_false, &count);
    THStream_Length(s);
    EXPECT_EQ(gLocks, 2);
    EXPECT_EQ(gUnlocks, 2);
    THStream_Delete(s);
    EXPECT_EQ(gTidies, 1);
}

TEST_F(HStreamTest, AStreamWithoutATableSupportsNothing)
{
    // With no table at all the stream can still be made and deleted. A refused write stores a
    // count of 0, and the length call returns the refusal code where a length would be, so callers
    // must check for it.
    THStream s = THStream_New(nullptr, int32_t(sizeof(THMemStream)), THMemStream_Initialize);
    ASSERT_TRUE(s);
    int32_t count = -1;
    EXPECT_EQ(THStream_Write(s, "a", 1, tova_false, &count), THSTREAM_NOTSUPPORTED);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(THStream_Length(s), THSTREAM_NOTSUPPORTED);
    THStream_Delete(s);
}

TEST_F(HStreamTest, BufferViewReadsTheCallersBytes)
{
    THStream s = THStream_New(&fBufOps, int32_t(sizeof(THBufStream)), THBufStream_Initialize);
    ASSERT_TRUE(s);
    int32_t count = -1;
    EXPECT_EQ(THStream_Read(s, nullptr, 1, &count), THSTREAM_PARTIAL);
    EXPECT_EQ(count, 0);

    const char text[] = "hello world";
    // Of the 11 bytes only the first 9, "hello wor", count as written. Skipping 6 leaves "wor".
    ASSERT_TRUE(THStream_SetBuffer(s, text, 11, 9));
    int32_t position = 0;
    EXPECT_EQ(THStream_ReadSeek(s, 6, THSTREAM_SEEK_CUR, &position), THSTREAM_OK);
    EXPECT_EQ(position, 6);
    EXPECT_EQ(THStream_Length(s), 3);
    void* ptr = nullptr;
    int32_t length = 0;
    tova_bool final = tova_false;
    EXPECT_EQ(THStream_LockReadBuf(s, &ptr, &length, &final), THSTREAM_OK);
    EXPECT_EQ(std::string(static_cast<char*>(ptr), size_t(length)), "wor");
    // A view with bytes set is final at once, since nothing can be written to it.
    EXPECT_TRUE(final);
    EXPECT_EQ(THStream_UnlockReadBuf(s), THSTREAM_OK);
    EXPECT_EQ(THStream_LockWriteBuf(s, &ptr, &length, &final), THSTREAM_NOTSUPPORTED);
    EXPECT_EQ(THStream_Write(s, "x", 1, tova_true, &count), THSTREAM_NOTSUPPORTED);
    // Only 3 bytes remain, so the seek stops at 9, the end of the written part, and not at 11.
    EXPECT_EQ(THStream_ReadSeek(s, 5, THSTREAM_SEEK_CUR, &position), THSTREAM_PARTIAL);
    EXPECT_EQ(position, 9);
    EXPECT_EQ(THStream_ReadSeek(s, 0, THSTREAM_SEEK_CUR, &position), THSTREAM_OK);
    {
        // This kind treats a backward seek or one from the start as an error, where the memory
        // stream answers that it is not supported. The position is still stored. A written length
        // of 12 in a buffer of 11 is refused.
        TovaExpectAsserts asserts;
        EXPECT_EQ(THStream_ReadSeek(s, -2, THSTREAM_SEEK_CUR, &position), THSTREAM_ERROR);
        EXPECT_EQ(position, 9);
        EXPECT_EQ(THStream_ReadSeek(s, 0, THSTREAM_SEEK_SET, &position), THSTREAM_ERROR);
        EXPECT_NE(TovaDebugText().find("THStream_Seek : illegal type 0"), std::string::npos);
        EXPECT_FALSE(THStream_SetBuffer(s, text, 11, 12));
        EXPECT_TRUE(asserts.Saw("in_wpos <= in_buflen"));
    }
    EXPECT_EQ(THStream_Length(s), 0);  // the refused view left the old one
    // Setting a new view starts reading at its beginning again: 11 - 6 = 5 remain after the skip.
    ASSERT_TRUE(THStream_SetBuffer(s, text, 11, 11));
    EXPECT_EQ(THStream_Read(s, nullptr, 6, &count), THSTREAM_OK);  // skipped unread
    EXPECT_EQ(count, 6);
    EXPECT_EQ(THStream_Length(s), 5);
    // An empty view is accepted and can be locked, but it is not final.
    ASSERT_TRUE(THStream_SetBuffer(s, nullptr, 0, 0));
    EXPECT_EQ(THStream_LockReadBuf(s, &ptr, &length, &final), THSTREAM_OK);
    EXPECT_FALSE(final);
    THStream_Delete(s);
}

}  // namespace
