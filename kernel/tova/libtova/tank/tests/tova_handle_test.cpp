// Handles and vhandles: master pointers, locks, locate, compaction, moves between tanks.
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "tova/libtova/tank/tova_memory_debug.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova_tank_check.h"

namespace {

struct EventLog {
    static inline std::vector<int32_t> events;
    static void Proc(int32_t event, uintptr_t, void*, intptr_t, int32_t, uint32_t, TTank*, TTank*)
    {
        events.push_back(event);
    }
    static int Count(int32_t event)
    {
        int n = 0;
        for (int32_t e : events)
            n += e == event;
        return n;
    }
};

struct HostHeap : CountingHostHeap<HostHeap> {
    static void AllowSubTanks()
    {
        // A sub-tank sized for a request of a few KB alone can come out below
        // the eight blocks a tank needs, depending on where the host heap puts
        // it; a minimum keeps the workloads independent of the host heap.
        const TTankInfo policy{0, 16384, 1};
        tova_std_memory_set_tank_info(&policy);
        TTankPeerProcs procs{Alloc, nullptr, Free};
        tova_std_memory_set_peer_procs(&procs);
    }
};

class HandleTest : public TovaTankTest {
protected:
    void TearDown() override
    {
        EXPECT_EQ(TankCheck(), "");
        tova_std_memory_debug_set_notify_proc(nullptr);
        TovaTankTest::TearDown();
        EXPECT_EQ(HostHeap::live, 0);
    }
};

// 64 blocks: map in blocks 0-1, free runs from block 2, master-pointer blocks 54-63.
class SmallHandleTest : public HandleTest {
protected:
    int32_t TankBytes() const override { return 64 * 1024; }
    static int32_t IndexOf(tova_handle h) { return TTank_BlockIndex(MainTank(), BlockOf(h.fId)); }
};

TEST_F(HandleTest, TheFirstExtraMasterPointerBlock)
{
    EventLog::events.clear();
    tova_std_memory_debug_set_notify_proc(EventLog::Proc);
    std::vector<tova_handle> handles;
    for (int i = 0; i < 1270; ++i)
        handles.push_back(tova_std_handle_alloc(8));
    EXPECT_EQ(EventLog::Count(TOVA_MEMORY_EV_MPTR_BLOCK_MADE), 0);
    tova_handle extra = tova_std_handle_alloc(8);  // the 1,271st
    ASSERT_TRUE(extra);
    EXPECT_EQ(EventLog::Count(TOVA_MEMORY_EV_MPTR_BLOCK_MADE), 1);
    EXPECT_LT(int32_t(extra.fId >> 7), MainTank()->fMptrBlockLastDefault);
    for (size_t i = 0; i < handles.size(); ++i)
        EXPECT_NE(handles[i].fId, extra.fId);
    tova_std_handle_free(extra);
    EXPECT_EQ(EventLog::Count(TOVA_MEMORY_EV_MPTR_BLOCK_FREED), 1);
    for (tova_handle h : handles)
        tova_std_handle_free(h);
    EXPECT_EQ(EventLog::Count(TOVA_MEMORY_EV_MPTR_BLOCK_FREED), 1);  // the ten defaults stay
    int blocks = 0;
    for (int32_t b = MainTank()->fMptrBlockFirst; b >= 0;
         b = reinterpret_cast<TMptrBlock*>(TTank_BlockAddress(MainTank(), b))->fLink)
        ++blocks;
    EXPECT_EQ(blocks, TOVA_MEMORY_DEF_MPTRBLKS);
}

TEST_F(SmallHandleTest, SlidingCompaction)
{
    struct Row {
        const char* name;
        std::vector<int> runs;      // lengths in blocks, laid out from block 2 up
        std::vector<int> freed;     // runs freed before compacting
        std::vector<int> locked;    // runs locked while compacting
        std::vector<int> expected;  // block index of each run afterwards (-1: freed)
    } rows[] = {
        {"unlocked runs slide down", {1, 1, 2}, {0}, {}, {-1, 2, 3}},
        {"the highest gap fills the lowest first", {2, 1, 3, 1}, {0, 2}, {}, {-1, 3, -1, 2}},
        {"a locked run stops the slide", {1, 1, 2}, {0}, {1}, {-1, 3, 4}},
        {"a run above the lock still fills the gap below it", {1, 1, 2, 1}, {0}, {1}, {-1, 3, 4, 2}},
        {"a later gap's run moves down past the lock", {1, 1, 1, 2, 1}, {0, 3}, {1}, {-1, 3, 4, -1, 2}},
    };
    for (const Row& row : rows) {
        std::vector<tova_handle> h;
        for (int blocks : row.runs) {
            h.push_back(tova_std_handle_alloc(blocks * 1024));
            std::memset(BlockOf(h.back().fId), int(h.size()), size_t(blocks) * 1024);
        }
        for (int i : row.freed) {
            tova_std_handle_free(h[size_t(i)]);
            h[size_t(i)] = tova_handle_nil;
        }
        for (int i : row.locked)
            tova_std_handle_lock(h[size_t(i)]);
        tova_std_memory_compact();
        ASSERT_EQ(TankCheck(), "") << row.name;
        for (size_t i = 0; i < h.size(); ++i) {
            if (!h[i])
                continue;
            EXPECT_EQ(IndexOf(h[i]), row.expected[i]) << row.name << ", run " << i;
            uint8_t* p = static_cast<uint8_t*>(BlockOf(h[i].fId));
            EXPECT_EQ(p[0], uint8_t(i + 1)) << row.name << ", run " << i;
            EXPECT_EQ(p[size_t(row.runs[i]) * 1024 - 1], uint8_t(i + 1)) << row.name << ", run " << i;
        }
        for (int i : row.locked)
            tova_std_handle_unlock(h[size_t(i)]);
        for (tova_handle x : h)
            if (x)
                tova_std_handle_free(x);
    }
}

TEST_F(SmallHandleTest, FragmentHandlesStayInTheirTank)
{
    tova_handle gap = tova_std_handle_alloc(2048);
    tova_handle frag = tova_std_handle_alloc(40);
    tova_handle run = tova_std_handle_alloc(1024);
    void* before = BlockOf(frag.fId);
    tova_std_handle_free(gap);
    tova_std_memory_compact();
    EXPECT_EQ(BlockOf(frag.fId), before);
    EXPECT_EQ(IndexOf(run), 2);  // the run slid past nothing but free space
    tova_std_handle_free(frag);
    tova_std_handle_free(run);
}

TEST_F(SmallHandleTest, LocksNestAndLocateIsCounted)
{
    tova_handle h = tova_std_handle_alloc(3000);
    void* a = tova_std_handle_lock(h);
    void* b = tova_std_handle_lock(h);
    EXPECT_EQ(a, b);
    EXPECT_EQ(LockCountOf(h.fId), 2);
    tova_std_handle_unlock(h);
    tova_std_handle_unlock(h);
    EXPECT_EQ(LockCountOf(h.fId), 0);
    EXPECT_EQ(tova_std_handle_locate_d(h), a);
    EXPECT_EQ(gTova_MemoryLocateCount, 1);
    tova_std_handle_unlocate_d(h);
    {
        TovaExpectAsserts asserts;
        tova_std_handle_unlocate_d(h);  // once more than located
        EXPECT_TRUE(asserts.Saw("TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) >= 0"));
        EXPECT_EQ(gTova_MemoryLocateCount, -1);
    }
    gTova_MemoryLocateCount = 0;
    tova_std_handle_free(h);
}

// A lock or unlock of a handle locked lately finds its block without a
// lookup: a compaction, a resize and a free followed by a new block under the
// same id must each send it to the block as it is now, and every lock and
// unlock must still be told to a listener.
TEST_F(SmallHandleTest, ALockFindsTheBlockWhereverItWentSinceTheLastLock)
{
    tova_handle gap = tova_std_handle_alloc(2048);
    tova_handle run = tova_std_handle_alloc(1024);
    std::memset(tova_std_handle_lock(run), 7, 1024);
    tova_std_handle_lock(run);
    tova_std_handle_unlock(run);
    tova_std_handle_unlock(run);
    EXPECT_EQ(LockCountOf(run.fId), 0);
    tova_std_handle_free(gap);
    tova_std_memory_compact();
    ASSERT_EQ(IndexOf(run), 2);
    uint8_t* moved = static_cast<uint8_t*>(tova_std_handle_lock(run));
    EXPECT_EQ(moved, BlockOf(run.fId));
    EXPECT_EQ(moved[0], 7);
    EXPECT_EQ(moved[1023], 7);

    EventLog::events.clear();
    tova_std_memory_debug_set_notify_proc(EventLog::Proc);
    EXPECT_EQ(tova_std_handle_lock(run), moved);
    tova_std_handle_unlock(run);
    tova_std_handle_unlock(run);
    tova_std_memory_debug_set_notify_proc(nullptr);
    EXPECT_EQ(EventLog::Count(TOVA_MEMORY_EV_HANDLE_LOCK), 3);
    EXPECT_EQ(LockCountOf(run.fId), 0);
    tova_std_handle_lock(run);
    tova_std_handle_unlock(run);
    {
        TovaExpectAsserts asserts;
        tova_std_handle_unlock(run);  // once more than locked
        EXPECT_TRUE(asserts.Saw("mp->uAllocBlock.fLockCount >= 0"));
    }
    tova_std_handle_lock(run);
    EXPECT_EQ(LockCountOf(run.fId), 0);
    tova_handle never = tova_std_handle_alloc(24);  // never locked
    {
        TovaExpectAsserts asserts;
        tova_std_handle_unlock(never);
        EXPECT_TRUE(asserts.Saw("mspec->fLockCount >= 0"));
    }
    tova_std_handle_lock(never);
    tova_std_handle_free(never);
    tova_std_handle_free(run);

    // A resize that moves the block, and a freed id taken again.
    tova_vhandle v = tova_std_vhandle_alloc(40);
    static_cast<uint8_t*>(tova_std_vhandle_lock(v))[0] = 9;
    tova_std_vhandle_unlock(v);
    tova_handle wall = tova_std_handle_alloc(40);  // keeps the fragment from growing in place
    ASSERT_TRUE(tova_std_vhandle_realloc(v, 3000));
    uint8_t* grown = static_cast<uint8_t*>(tova_std_vhandle_lock(v));
    EXPECT_EQ(grown, BlockOf(v.fId));
    EXPECT_EQ(grown[0], 9);
    tova_std_vhandle_unlock(v);
    const uint32_t id = v.fId;
    tova_std_vhandle_free(v);
    tova_handle again = tova_handle_nil;
    std::vector<tova_handle> others;
    for (int i = 0; i < 300 && !again; ++i) {
        const tova_handle h = tova_std_handle_alloc(24);
        (h.fId == id ? again : others.emplace_back()) = h;
    }
    ASSERT_TRUE(again);
    EXPECT_EQ(tova_std_handle_lock(again), BlockOf(id));
    EXPECT_EQ(LockCountOf(id), 1);
    tova_std_handle_unlock(again);
    tova_std_handle_free(again);
    for (tova_handle h : others)
        tova_std_handle_free(h);
    tova_std_handle_free(wall);
}

// From its first lock on, a handle is found as it is now: a fresh one gives
// its block, one freed before it was ever locked holds nothing for a lock,
// one resized before its first lock gives the new block, and a handle's free
// or resize leaves another handle's lock as it was.
TEST_F(SmallHandleTest, AHandleNeverLockedIsFoundAsItIsNow)
{
    tova_handle other = tova_std_handle_alloc(24);
    void* const otherBlock = tova_std_handle_lock(other);
    EXPECT_EQ(otherBlock, BlockOf(other.fId));
    EXPECT_EQ(LockCountOf(other.fId), 1);
    tova_std_handle_unlock(other);
    for (int32_t size : {24, 2000}) {
        SCOPED_TRACE(size);
        tova_handle h = tova_std_handle_alloc(size);
        tova_std_handle_free(h);
        {
            TovaExpectAsserts asserts;
            EXPECT_EQ(tova_std_handle_lock(h), nullptr);
            EXPECT_TRUE(asserts.Saw("lock of a handle that holds no block"));
        }
        EXPECT_EQ(LockCountOf(other.fId), 0);
    }
    tova_vhandle v = tova_std_vhandle_alloc(40);
    void* const first = BlockOf(v.fId);
    tova_handle wall = tova_std_handle_alloc(40);  // keeps the fragment from growing in place
    ASSERT_TRUE(tova_std_vhandle_realloc(v, 3000));
    ASSERT_NE(BlockOf(v.fId), first);
    EXPECT_EQ(tova_std_vhandle_lock(v), BlockOf(v.fId));
    EXPECT_EQ(LockCountOf(v.fId), 1);
    tova_std_vhandle_unlock(v);
    EXPECT_EQ(tova_std_handle_lock(other), otherBlock);
    EXPECT_EQ(LockCountOf(other.fId), 1);
    tova_std_handle_unlock(other);
    tova_std_vhandle_free(v);
    tova_std_handle_free(wall);
    tova_std_handle_free(other);
}

// Inside a hold the mutex stays entered from the hold to its end, and the
// held forms count, move and report exactly as the plain ones do.
TEST_F(SmallHandleTest, AHoldKeepsTheMutexAndItsLocksCountAsPlainOnes)
{
    tova_handle gap = tova_std_handle_alloc(2048);
    tova_handle h = tova_std_handle_alloc(1024);
    tova_vhandle v = tova_std_vhandle_alloc(100);
    void* plain = tova_std_handle_lock(h);
    tova_std_handle_unlock(h);
    EventLog::events.clear();
    tova_std_memory_debug_set_notify_proc(EventLog::Proc);
    tova_std_memory_hold();
    tova_std_memory_hold();
    EXPECT_FALSE(TovaMemoryMutexIsFree());
    EXPECT_EQ(tova_std_handle_lock_held(h), plain);
    EXPECT_EQ(tova_std_handle_lock_held(h), plain);
    EXPECT_EQ(LockCountOf(h.fId), 2);
    void* vplain = tova_std_vhandle_lock_held(v);
    EXPECT_EQ(vplain, BlockOf(v.fId));
    EXPECT_EQ(LockCountOf(v.fId), 1);
    // Locked blocks stay put through a compaction inside the hold.
    tova_std_handle_free(gap);
    tova_std_memory_compact();
    EXPECT_EQ(BlockOf(h.fId), plain);
    tova_std_handle_unlock_held(h);
    tova_std_handle_unlock_held(h);
    tova_std_vhandle_unlock_held(v);
    EXPECT_EQ(LockCountOf(h.fId), 0);
    EXPECT_EQ(LockCountOf(v.fId), 0);
    tova_std_memory_unhold();
    EXPECT_FALSE(TovaMemoryMutexIsFree());
    tova_std_memory_unhold();
    EXPECT_TRUE(TovaMemoryMutexIsFree());
    tova_std_memory_debug_set_notify_proc(nullptr);
    EXPECT_EQ(EventLog::Count(TOVA_MEMORY_EV_HANDLE_LOCK), 4);
    EXPECT_EQ(EventLog::Count(TOVA_MEMORY_EV_VHANDLE_LOCK), 2);
    // Unlocked now, the block goes down into the freed gap at the next compaction.
    tova_std_memory_compact();
    EXPECT_EQ(IndexOf(h), 2);
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(tova_std_handle_lock_held(h), BlockOf(h.fId));  // no hold: reported, still counted
        EXPECT_TRUE(asserts.Saw("lock inside a hold without one"));
    }
    EXPECT_EQ(LockCountOf(h.fId), 1);
    tova_std_handle_unlock(h);
    {
        TovaExpectAsserts asserts;
        tova_std_memory_unhold();  // no hold to end: reported, the mutex left alone
        EXPECT_TRUE(asserts.Saw("gTankHolds > 0"));
    }
    tova_std_memory_hold();
    EXPECT_FALSE(TovaMemoryMutexIsFree());
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(tova_std_vhandle_lock_held(tova_vhandle_nil), nullptr);  // no handle: reported, nothing to lock
        EXPECT_TRUE(asserts.Saw("in_handle"));
        EXPECT_EQ(asserts.Count(), 1u);
    }
    tova_std_memory_unhold();
    EXPECT_TRUE(TovaMemoryMutexIsFree());
    EXPECT_EQ(LockCountOf(h.fId), 0);
    tova_std_vhandle_free(v);
    tova_std_handle_free(h);
}

// A thread that holds the mutex does not enter it again for the tank's own
// calls: the plain forms inside a hold go by the hold's one entry, and the
// mutex is entered for each call again once the hold ends.
TEST_F(SmallHandleTest, CallsInsideAHoldEnterTheMutexOnce)
{
    const uint64_t before = TovaMemoryMutexEntries();
    tova_std_memory_hold();
    tova_std_memory_hold();
    tova_handle h = tova_std_handle_zeroalloc(64);
    ASSERT_TRUE(h);
    ASSERT_NE(tova_std_handle_lock(h), nullptr);
    tova_std_handle_unlock(h);
    void* p = tova_std_memory_alloc(32);
    ASSERT_NE(p, nullptr);
    tova_std_memory_free(p);
    tova_std_memory_unhold();
    EXPECT_FALSE(TovaMemoryMutexIsFree());
    tova_std_handle_free(h);
    tova_std_memory_unhold();
    EXPECT_TRUE(TovaMemoryMutexIsFree());
    EXPECT_EQ(TovaMemoryMutexEntries() - before, 1u);
    h = tova_std_handle_alloc(64);
    tova_std_handle_free(h);
    EXPECT_EQ(TovaMemoryMutexEntries() - before, 3u);
}

// Ending a hold that another thread took is reported and changes nothing:
// the other thread keeps the mutex, and this one enters it for its calls.
TEST_F(SmallHandleTest, EndingAnotherThreadsHoldIsRefused)
{
    std::promise<void> held, go;
    std::thread other([&] {
        tova_std_memory_hold();
        held.set_value();
        go.get_future().wait();
        tova_std_memory_unhold();
    });
    held.get_future().wait();
    {
        TovaExpectAsserts asserts;
        tova_std_memory_unhold();
        EXPECT_TRUE(asserts.Saw("gTankHolds > 0"));
    }
    EXPECT_FALSE(TovaMemoryMutexIsFree());
    go.set_value();
    other.join();
    EXPECT_TRUE(TovaMemoryMutexIsFree());
    const uint64_t before = TovaMemoryMutexEntries();
    tova_handle h = tova_std_handle_alloc(64);
    tova_std_handle_free(h);
    EXPECT_EQ(TovaMemoryMutexEntries() - before, 2u);
}

TEST_F(SmallHandleTest, HandleBasics)
{
    tova_handle z = tova_std_handle_zeroalloc(700);
    uint8_t* p = static_cast<uint8_t*>(BlockOf(z.fId));
    bool zero = true;
    for (int i = 0; i < 1024; ++i)
        zero &= p[i] == 0;
    EXPECT_TRUE(zero);
    EXPECT_EQ(tova_std_handle_size(z), 1024);
    int32_t word = 0x11223344;
    uint32_t id = 0xABCD;
    std::memcpy(p + 8, &word, 4);
    std::memcpy(p + 12, &id, 4);
    EXPECT_EQ(tova_std_handle_peek_int(z, 8), 0x11223344);
    EXPECT_EQ(tova_std_handle_peek_short(z, 8), 0x3344);
    EXPECT_EQ(tova_std_handle_peek_handle(z, 12).fId, 0xABCDu);
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(tova_std_handle_peek_int(z, 1022), 0);  // would read past the block
        EXPECT_EQ(asserts.Count(), 1u);
    }
    EXPECT_EQ(LockCountOf(z.fId), 0);
    tova_std_handle_free(z);

    tova_vhandle c = tova_std_vhandle_calloc(10, 30);
    EXPECT_EQ(tova_std_vhandle_size(c), 504);
    EXPECT_FALSE(tova_std_vhandle_calloc(1 << 20, 1 << 20));
    EXPECT_FALSE(tova_std_handle_calloc(-1, 4));
    tova_std_vhandle_free(c);

    TovaExpectAsserts asserts;
    tova_std_handle_free(tova_handle_nil);
    EXPECT_TRUE(asserts.Saw("in_handle"));
    tova_handle locked = tova_std_handle_alloc(100);
    tova_std_handle_lock(locked);
    TTankUsage before = TovaTankUsage();
    tova_std_handle_free(locked);  // refused: a locked block stays with its handle
    EXPECT_TRUE(asserts.Saw("fLockCount == 0"));
    TovaExpectSameUsage(before, "after freeing a locked handle");
    tova_std_handle_unlock(locked);
    tova_std_handle_free(locked);
}

TEST_F(SmallHandleTest, VHandleReallocCompactsOnceThenMoves)
{
    // Fill the free blocks 2-53 with one-block runs and free every other one:
    // 26 single gaps, no two together.
    tova_vhandle v = tova_std_vhandle_alloc(10);
    ASSERT_TRUE(v);
    std::vector<tova_handle> runs;
    for (int i = 0; i < 51; ++i)
        runs.push_back(tova_std_handle_alloc(1024));
    ASSERT_EQ(MainTank()->fRemainingBlocks, 0);
    for (size_t i = 0; i < runs.size(); i += 2) {
        tova_std_handle_free(runs[i]);
        runs[i] = tova_handle_nil;
    }
    std::memset(BlockOf(v.fId), 0x3C, 10);
    EventLog::events.clear();
    tova_std_memory_debug_set_notify_proc(EventLog::Proc);
    // Ten blocks exist only after the runs slide together.
    ASSERT_TRUE(tova_std_vhandle_realloc(v, 10 * 1024));
    EXPECT_GT(EventLog::Count(TOVA_MEMORY_EV_MOVED), 0);
    EXPECT_EQ(Tank_Find(BlockOf(v.fId)), MainTank());
    EXPECT_EQ(static_cast<uint8_t*>(BlockOf(v.fId))[9], 0x3C);
    EXPECT_EQ(tova_std_vhandle_size(v), 10 * 1024);
    ASSERT_EQ(TankCheck(), "");
    // Nothing of that size fits the main tank: without sub-tanks the vhandle stays as it was.
    {
        TTankUsage before = TovaTankUsage();
        EXPECT_FALSE(tova_std_vhandle_realloc(v, 40 * 1024));
        TovaExpectSameUsage(before, "after a refused resize");
        EXPECT_EQ(tova_std_vhandle_size(v), 10 * 1024);
    }
    // With a sub-tank allowed it moves there, contents and all.
    HostHeap::AllowSubTanks();
    EventLog::events.clear();
    ASSERT_TRUE(tova_std_vhandle_realloc(v, 40 * 1024));
    EXPECT_NE(Tank_Find(BlockOf(v.fId)), MainTank());
    EXPECT_EQ(static_cast<uint8_t*>(BlockOf(v.fId))[9], 0x3C);
    EXPECT_EQ(EventLog::Count(TOVA_MEMORY_EV_VHANDLE_REALLOC), 1);
    ASSERT_EQ(TankCheck(), "");
    // Shrunk to fit the main tank again, compaction brings it home and the sub-tank goes.
    ASSERT_TRUE(tova_std_vhandle_realloc(v, 2 * 1024));
    tova_std_memory_compact();
    EXPECT_EQ(Tank_Find(BlockOf(v.fId)), MainTank());
    EXPECT_EQ(static_cast<uint8_t*>(BlockOf(v.fId))[9], 0x3C);
    EXPECT_EQ(HostHeap::live, 0);
    tova_std_vhandle_free(v);
    for (tova_handle h : runs)
        if (h)
            tova_std_handle_free(h);
}

TEST_F(SmallHandleTest, LockedVHandleKeepsItsBlock)
{
    tova_vhandle v = tova_std_vhandle_alloc(100);
    void* p = tova_std_vhandle_lock(v);
    EXPECT_TRUE(tova_std_vhandle_realloc(v, 110));  // same class: allowed while locked
    {
        TovaExpectAsserts asserts;
        EXPECT_FALSE(tova_std_vhandle_realloc(v, 3000));
        EXPECT_GT(asserts.Count(), 0u);
    }
    EXPECT_EQ(BlockOf(v.fId), p);
    tova_std_vhandle_unlock(v);
    EXPECT_TRUE(tova_std_vhandle_realloc(v, 3000));
    tova_std_vhandle_free(v);
}

TEST_F(SmallHandleTest, MasterPointersRunOut)
{
    // 1,269 small handles fill 20 fragment blocks from the top; one 32-block run
    // takes the rest, so no block is left for another master-pointer block.
    std::vector<tova_handle> small;
    for (int i = 0; i < 1269; ++i)
        small.push_back(tova_std_handle_alloc(8));
    tova_handle big = tova_std_handle_alloc(32 * 1024);
    ASSERT_TRUE(big);
    ASSERT_EQ(MainTank()->fRemainingBlocks, 0);
    std::memset(BlockOf(big.fId), 0x6B, 32 * 1024);
    TovaClearDebugText();
    EXPECT_FALSE(tova_std_handle_alloc(8));
    EXPECT_NE(TovaDebugText().find("Tank_DeCompactForMptrEntry: cannot extend a subtank.\ntova_handle exhausted.\n"),
              std::string::npos);
    // With sub-tanks the run moves out and makes room for the block.
    HostHeap::AllowSubTanks();
    TovaClearDebugText();
    tova_handle extra = tova_std_handle_alloc(8);
    ASSERT_TRUE(extra);
    EXPECT_NE(TovaDebugText().find("Tank_DeCompactForMptrEntry: OK.\n"), std::string::npos);
    EXPECT_NE(Tank_Find(BlockOf(big.fId)), MainTank());
    EXPECT_EQ(static_cast<uint8_t*>(BlockOf(big.fId))[32 * 1024 - 1], 0x6B);
    EXPECT_EQ(tova_std_handle_lock(big), BlockOf(big.fId));
    tova_std_handle_unlock(big);
    ASSERT_EQ(TankCheck(), "");
    tova_std_handle_free(extra);
    tova_std_handle_free(big);
    for (tova_handle h : small)
        tova_std_handle_free(h);
    tova_std_memory_compact();
}

// ---- A random workload against a model ------------------------------------------------------
struct LiveBlock {
    tova_handle h;
    tova_vhandle v;
    int32_t size;
    uint8_t fill;
    int locks;
};

bool Holds(const LiveBlock& b)
{
    void* p = b.h ? tova_std_handle_locate_d(b.h) : tova_std_vhandle_locate_d(b.v);
    const uint8_t* bytes = static_cast<const uint8_t*>(p);
    bool ok = p != nullptr;
    for (int32_t i = 0; ok && i < b.size; i += 97)
        ok = bytes[i] == b.fill;
    ok = ok && bytes[b.size - 1] == b.fill;
    if (b.h)
        tova_std_handle_unlocate_d(b.h);
    else
        tova_std_vhandle_unlocate_d(b.v);
    return ok;
}

void RunWorkload()
{
    HostHeap::AllowSubTanks();
    std::vector<LiveBlock> live;
    std::vector<void*> fixed;
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const int32_t sizes[] = {1, 8, 20, 100, 300, 504, 505, 1024, 3000, 9000, 40000, 300000};
    for (int step = 0; step < 4000; ++step) {
        uint32_t op = next(100);
        if (op < 35 || live.empty()) {
            LiveBlock b{};
            b.size = sizes[next(12)] + int32_t(next(50));
            b.fill = uint8_t(1 + next(250));
            if (next(2))
                b.h = tova_std_handle_alloc(b.size);
            else
                b.v = tova_std_vhandle_alloc(b.size);
            ASSERT_TRUE(b.h || b.v) << "step " << step;
            std::memset(b.h ? BlockOf(b.h.fId) : BlockOf(b.v.fId), b.fill, size_t(b.size));
            live.push_back(b);
        } else if (op < 60) {
            size_t i = next(uint32_t(live.size()));
            LiveBlock& b = live[i];
            while (b.locks-- > 0)
                b.h ? tova_std_handle_unlock(b.h) : tova_std_vhandle_unlock(b.v);
            b.h ? tova_std_handle_free(b.h) : tova_std_vhandle_free(b.v);
            live.erase(live.begin() + long(i));
        } else if (op < 75) {
            size_t i = next(uint32_t(live.size()));
            LiveBlock& b = live[i];
            if (!b.v || b.locks > 0)
                continue;
            int32_t size = sizes[next(12)] + int32_t(next(50));
            ASSERT_TRUE(tova_std_vhandle_realloc(b.v, size)) << "step " << step;
            uint8_t* p = static_cast<uint8_t*>(BlockOf(b.v.fId));
            if (size > b.size)
                std::memset(p + b.size, b.fill, size_t(size - b.size));
            b.size = size;
        } else if (op < 85) {
            LiveBlock& b = live[next(uint32_t(live.size()))];
            if (b.locks > 0 && next(2)) {
                b.h ? tova_std_handle_unlock(b.h) : tova_std_vhandle_unlock(b.v);
                b.locks--;
            } else if (b.locks < 3) {
                // Wherever compaction or a move between tanks took the block.
                void* p = b.h ? tova_std_handle_lock(b.h) : tova_std_vhandle_lock(b.v);
                ASSERT_EQ(p, BlockOf(b.h ? b.h.fId : b.v.fId)) << "step " << step;
                b.locks++;
            }
        } else if (op < 95) {
            if (fixed.size() > 20 || (next(2) && !fixed.empty())) {
                size_t i = next(uint32_t(fixed.size()));
                tova_std_memory_free(fixed[i]);
                fixed.erase(fixed.begin() + long(i));
            } else {
                fixed.push_back(tova_std_memory_alloc(sizes[next(12)]));
            }
        } else {
            tova_std_memory_compact();
        }
        if (step % 16 == 0) {
            ASSERT_EQ(TankCheck(), "") << "step " << step;
            for (const LiveBlock& b : live)
                ASSERT_TRUE(Holds(b)) << "step " << step;
        }
    }
    for (LiveBlock& b : live) {
        EXPECT_TRUE(Holds(b));
        while (b.locks-- > 0)
            b.h ? tova_std_handle_unlock(b.h) : tova_std_vhandle_unlock(b.v);
        b.h ? tova_std_handle_free(b.h) : tova_std_vhandle_free(b.v);
    }
    for (void* p : fixed)
        tova_std_memory_free(p);
    tova_std_memory_compact();
}

TEST_F(HandleTest, RandomWorkloadKeepsEveryBlock) { RunWorkload(); }

// A main tank of 256 KB: the same work runs short, compacts and spills into sub-tanks.
class CrowdedHandleTest : public HandleTest {
protected:
    int32_t TankBytes() const override { return 256 * 1024; }
};

TEST_F(CrowdedHandleTest, RandomWorkloadKeepsEveryBlock) { RunWorkload(); }

}  // namespace
