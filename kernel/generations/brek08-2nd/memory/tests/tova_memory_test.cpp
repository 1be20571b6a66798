// The BREK08-2nd memory manager over one 8 MB area.
#include "generations/brek08-2nd/memory/tova_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"

namespace m = brek082;

namespace {

alignas(4096) uint8_t gArea[m::TOVA_MEMORY_AREA_BYTES + 4096];

struct Event {
    int32_t fEvent;
    uintptr_t fHandle;
    void* fBlock;
    intptr_t fSize;
    uint32_t fFrom;
};
std::vector<Event> gEvents;
void Record(int32_t event, uintptr_t handle, void* block, intptr_t size, int32_t, uint32_t from)
{
    gEvents.push_back({event, handle, block, size, from});
}
bool Saw(int32_t event)
{
    return std::any_of(gEvents.begin(), gEvents.end(), [&](const Event& e) { return e.fEvent == event; });
}

const m::TMemMapEntry& Entry(int32_t i) { return m::tova_memory_state().fMap[i]; }
int32_t Remaining() { return m::tova_memory_state().fRemainingBlocks; }

// Walks the whole map: runs and free runs tile the heap, the free list runs
// upwards through every free run with none adjacent, and the free count is theirs.
void ExpectHeapSound()
{
    const m::TMemoryState& s = m::tova_memory_state();
    std::vector<int32_t> freeRuns;
    int32_t freeBlocks = 0;
    int32_t i = s.fMapBlocks;
    bool lastFree = false;
    while (i < s.fBlocks) {
        const m::TMemMapEntry& e = Entry(i);
        if (e.uFree.fType == -1) {
            ASSERT_FALSE(lastFree) << "adjacent free runs at " << i;
            ASSERT_GT(e.uFree.fSize, 0);
            freeRuns.push_back(i);
            freeBlocks += e.uFree.fSize;
            i += e.uFree.fSize;
            lastFree = true;
        } else if (e.uAllocBlock.fType == 0) {
            ASSERT_GT(e.uAllocBlock.fSize, 0);
            ASSERT_EQ(Entry(i + e.uAllocBlock.fSize - 1).uAllocBlock.fSize, e.uAllocBlock.fSize);
            i += e.uAllocBlock.fSize;
            lastFree = false;
        } else {
            ASSERT_TRUE(e.uAllocFrag.fType >= 4 && e.uAllocFrag.fType <= 11) << "entry " << i;
            ++i;
            lastFree = false;
        }
    }
    ASSERT_EQ(i, s.fBlocks);
    std::vector<int32_t> listed;
    for (int32_t f = Entry(-1).uFree.fNext; f != -1 && listed.size() <= freeRuns.size(); f = Entry(f).uFree.fNext)
        listed.push_back(f);
    EXPECT_EQ(listed, freeRuns);
    EXPECT_EQ(freeBlocks, s.fRemainingBlocks);
}

class Brek082MemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gEvents.clear();
        m::tova_std_memory_debug_set_notify_proc(nullptr);
        ASSERT_TRUE(m::tova_lib_initialize(gArea + 1, m::TOVA_MEMORY_AREA_BYTES));
    }
    void TearDown() override { m::tova_std_memory_debug_set_notify_proc(nullptr); }
    // Takes every free block as fixed one-block runs.
    std::vector<void*> FillHeap()
    {
        std::vector<void*> taken;
        while (void* p = m::tova_std_memory_alloc(4096))
            taken.push_back(p);
        return taken;
    }
};

TEST_F(Brek082MemoryTest, AnUnalignedAreaGivesItsBlocksAndStartUpTexts)
{
    const m::TMemoryState& s = m::tova_memory_state();
    EXPECT_EQ(s.fBlocks, 2047);
    EXPECT_EQ(s.fMapBlocks, 8);
    EXPECT_EQ(s.fBase, gArea + 4096);
    const std::string text = TovaDebugText();
    EXPECT_NE(text.find("Memory manager starts up."), std::string::npos);
    EXPECT_NE(text.find("(2047 blocks of 4096 bytes)"), std::string::npos);
    EXPECT_NE(text.find("First 8 blocks (32768 bytes; 0.39 %) are used to manage memory allocation."),
              std::string::npos);
    EXPECT_NE(text.find("8156 K bytes free."), std::string::npos);
    // The map is a locked run of category 2; the five master-pointer blocks lie at the top.
    EXPECT_EQ(Entry(0).uAllocBlock.fSize, 8);
    EXPECT_EQ(Entry(0).uAllocBlock.fLockCount, 1);
    EXPECT_EQ(Entry(0).uAllocBlock.fFrom, 2u);
    for (int32_t b = 2042; b < 2047; ++b)
        EXPECT_EQ(Entry(b).uAllocBlock.fFrom, 3u) << b;
    EXPECT_EQ(s.fMptrHead, 2046);
    EXPECT_EQ(s.fMptrLastDefault, 2042);
    EXPECT_EQ(Remaining(), 2047 - 8 - 5);
    EXPECT_TRUE(m::tova_lib_finalize());
}

TEST_F(Brek082MemoryTest, SizesTakeFragmentsOrWholeBlocks)
{
    struct Case {
        int32_t fRequest;
        int32_t fUsable;
        int32_t fBlocksTaken;  // of the free blocks, a new fragment block counting one
        bool fFragment;
    };
    const Case cases[] = {
        {0, 8, 1, true}, {100, 120, 1, true}, {2040, 2040, 1, true}, {2041, 4096, 1, false},
        {4096, 4096, 1, false}, {4097, 8192, 2, false}, {5000, 8192, 2, false},
    };
    for (const Case& c : cases) {
        const int32_t before = Remaining();
        const tova_handle h = m::tova_std_handle_alloc(c.fRequest);
        ASSERT_TRUE(h) << c.fRequest;
        EXPECT_EQ(m::tova_std_handle_size(h), c.fUsable) << c.fRequest;
        EXPECT_EQ(before - Remaining(), c.fBlocksTaken) << c.fRequest;
        void* p = m::tova_std_handle_lock(h);
        EXPECT_EQ((reinterpret_cast<uintptr_t>(p) & 4095) != 0, c.fFragment) << c.fRequest;
        m::tova_std_handle_unlock(h);
        m::tova_std_handle_free(h);
        EXPECT_EQ(Remaining(), before) << c.fRequest;
    }
    EXPECT_FALSE(m::tova_std_handle_alloc(-1));
    EXPECT_FALSE(m::tova_std_memory_alloc(-1));
    EXPECT_FALSE(m::tova_std_handle_calloc(65536, 65536));  // the product is no size
    EXPECT_TRUE(m::tova_lib_finalize());
}

TEST_F(Brek082MemoryTest, TheHandleBeyondTheDefaultMasterPointersMakesAnExtraBlock)
{
    m::tova_std_memory_debug_set_notify_proc(Record);
    std::vector<tova_handle> handles;
    for (int32_t i = 0; i < 5 * 1023; ++i)
        handles.push_back(m::tova_std_handle_alloc(1));
    ASSERT_TRUE(handles.back());
    EXPECT_FALSE(Saw(1));
    const int32_t before = Remaining();
    const tova_handle extra = m::tova_std_handle_alloc(1);
    ASSERT_TRUE(extra);
    EXPECT_TRUE(Saw(1));
    EXPECT_EQ(before - Remaining(), 1);
    const int32_t extraBlock = int32_t(extra.fId >> 12);
    EXPECT_LT(extraBlock, m::tova_memory_state().fMptrLastDefault);
    m::tova_std_handle_free(extra);
    EXPECT_TRUE(Saw(2));
    EXPECT_EQ(Remaining(), before);
    for (tova_handle h : handles)
        m::tova_std_handle_free(h);
    ExpectHeapSound();
    EXPECT_TRUE(m::tova_lib_finalize());  // the five default blocks stay, wholly free
}

TEST_F(Brek082MemoryTest, AFailedVhandleReallocChangesNothing)
{
    TovaMemoryFromScope from(m::TOVA_MEMFROM_JS);
    const tova_vhandle v = m::tova_std_vhandle_alloc(3 * 4096);
    ASSERT_TRUE(v);
    auto* p = static_cast<uint8_t*>(m::tova_std_vhandle_lock(v));
    for (int32_t i = 0; i < 3 * 4096; ++i)
        p[i] = uint8_t(i * 7);
    m::tova_std_vhandle_unlock(v);
    void* fixed = m::tova_std_memory_alloc(2 * 4096);
    std::vector<void*> taken = FillHeap();
    m::tova_std_memory_debug_set_notify_proc(Record);
    EXPECT_FALSE(m::tova_std_vhandle_realloc(v, 4 * 4096));
    EXPECT_TRUE(Saw(14));
    EXPECT_FALSE(m::tova_std_memory_realloc(fixed, 3 * 4096));  // fixed memory alike
    const m::TMemMapEntry& fixedEntry =
        Entry(int32_t((static_cast<uint8_t*>(fixed) - m::tova_memory_state().fBase) >> 12));
    EXPECT_EQ(fixedEntry.uAllocBlock.fFrom, m::TOVA_MEMFROM_JS);
    EXPECT_EQ(fixedEntry.uAllocBlock.fLockCount, 1);
    EXPECT_EQ(fixedEntry.uAllocBlock.fSize, 2);
    auto* q = static_cast<uint8_t*>(m::tova_std_vhandle_lock(v));
    EXPECT_EQ(q, p);
    EXPECT_EQ(m::tova_std_vhandle_size(v), 3 * 4096);
    const int32_t block = int32_t((q - m::tova_memory_state().fBase) >> 12);
    EXPECT_EQ(Entry(block).uAllocBlock.fFrom, m::TOVA_MEMFROM_JS);
    EXPECT_EQ(Entry(block).uAllocBlock.fMptr, v.fId);
    for (int32_t i = 0; i < 3 * 4096; ++i)
        ASSERT_EQ(q[i], uint8_t(i * 7)) << i;
    m::tova_std_vhandle_unlock(v);
    ExpectHeapSound();
    // Room again: the same call grows it, contents kept.
    m::tova_std_memory_free(taken.back());
    m::tova_std_memory_free(taken[taken.size() - 2]);
    taken.resize(taken.size() - 2);
    EXPECT_TRUE(m::tova_std_vhandle_realloc(v, 4 * 4096));
    q = static_cast<uint8_t*>(m::tova_std_vhandle_lock(v));
    for (int32_t i = 0; i < 3 * 4096; ++i)
        ASSERT_EQ(q[i], uint8_t(i * 7)) << i;
    m::tova_std_vhandle_unlock(v);
    m::tova_std_vhandle_free(v);
    m::tova_std_memory_free(fixed);
    for (void* t : taken)
        m::tova_std_memory_free(t);
    EXPECT_TRUE(m::tova_lib_finalize());
}

std::vector<void*>* gReleasable;
tova_bool ReleaseOne(void*, int32_t)
{
    if (gReleasable->empty())
        return tova_false;
    m::tova_std_memory_free(gReleasable->back());
    gReleasable->pop_back();
    return tova_true;
}
tova_bool ReleaseNothing(void*, int32_t) { return tova_false; }

TEST_F(Brek082MemoryTest, TwoNewHandlersFreeMemoryForAFailedAllocation)
{
    std::vector<void*> taken = FillHeap();
    gReleasable = &taken;
    int a = 0, b = 0, c = 0;
    EXPECT_TRUE(m::tova_std_memory_set_new_handler(ReleaseNothing, &a));
    EXPECT_TRUE(m::tova_std_memory_set_new_handler(ReleaseOne, &b));
    {
        TovaExpectAsserts asserts;
        EXPECT_FALSE(m::tova_std_memory_set_new_handler(ReleaseOne, &c));
        EXPECT_TRUE(asserts.Saw("i < TOVA_STD_MEMORY_MAX_NEW_HANDLERS"));
        EXPECT_FALSE(m::tova_std_memory_clear_new_handler(ReleaseOne, &c));
    }
    const size_t held = taken.size();
    void* p = m::tova_std_memory_alloc(2 * 4096);  // the handler frees two blocks, one at a call
    EXPECT_TRUE(p);
    EXPECT_EQ(taken.size(), held - 2);
    m::tova_std_memory_free(p);
    EXPECT_TRUE(m::tova_std_memory_clear_new_handler(ReleaseOne, &b));
    EXPECT_TRUE(m::tova_std_memory_clear_new_handler(ReleaseNothing, &a));
    for (void* t : taken)
        m::tova_std_memory_free(t);
    EXPECT_TRUE(m::tova_lib_finalize());
}

TEST_F(Brek082MemoryTest, CompactionSlidesUnlockedRunsAndKeepsLockedOnesAndFragments)
{
    // From the bottom: a, locked, b, c, with holes made below each.
    std::vector<tova_handle> gaps;
    auto run = [&](int32_t blocks, uint8_t mark) {
        gaps.push_back(m::tova_std_handle_alloc(4096));
        const tova_handle h = m::tova_std_handle_alloc(blocks * 4096);
        std::memset(m::tova_std_handle_lock(h), mark, size_t(blocks) * 4096);
        m::tova_std_handle_unlock(h);
        return h;
    };
    const tova_handle a = run(2, 0xA1);
    const tova_handle locked = run(1, 0xB2);
    const tova_handle b = run(3, 0xC3);
    const tova_handle c = run(1, 0xD4);
    void* fragment = m::tova_std_memory_alloc(100);
    for (tova_handle g : gaps)
        m::tova_std_handle_free(g);
    void* lockedAt = m::tova_std_handle_lock(locked);
    m::tova_std_memory_debug_set_notify_proc(Record);

    m::tova_std_memory_disable_compact(tova_true);
    m::tova_std_memory_compact();
    EXPECT_NE(TovaDebugText().find("Memory Compaction"), std::string::npos);
    EXPECT_FALSE(Saw(15));
    m::tova_std_memory_disable_compact(tova_false);

    m::tova_std_memory_compact();
    EXPECT_TRUE(Saw(15));
    ExpectHeapSound();
    EXPECT_EQ(m::tova_std_handle_locate_d(locked), lockedAt);
    m::tova_std_handle_unlocate_d(locked);
    // c (one block) fills the hole right above the map, the locked run stops
    // the slide, and b slides down into the hole below it; a stays.
    const uint8_t* base = m::tova_memory_state().fBase;
    const struct {
        tova_handle fHandle;
        int32_t fBlock;
        int32_t fBlocks;
        uint8_t fMark;
    } after[] = {{a, 9, 2, 0xA1}, {b, 13, 3, 0xC3}, {c, 8, 1, 0xD4}};
    for (const auto& x : after) {
        auto* now = static_cast<uint8_t*>(m::tova_std_handle_lock(x.fHandle));
        EXPECT_EQ(now, base + x.fBlock * 4096) << int(x.fMark);
        EXPECT_EQ(Entry(x.fBlock).uAllocBlock.fMptr, x.fHandle.fId);
        for (int32_t i = 0; i < x.fBlocks * 4096; ++i)
            ASSERT_EQ(now[i], x.fMark) << int(x.fMark) << " at " << i;
        m::tova_std_handle_unlock(x.fHandle);
    }
    EXPECT_EQ(lockedAt, base + 12 * 4096);
    m::tova_std_handle_unlock(locked);
    for (tova_handle h : {a, locked, b, c})
        m::tova_std_handle_free(h);
    m::tova_std_memory_free(fragment);
    EXPECT_TRUE(m::tova_lib_finalize());
}

TEST_F(Brek082MemoryTest, ResizingKeepsTheBlockWhereItCan)
{
    void* f = m::tova_std_memory_alloc(100);
    EXPECT_EQ(m::tova_std_memory_realloc(f, 110), f);  // still a 128-byte fragment
    void* r = m::tova_std_memory_alloc(4 * 4096);
    const int32_t before = Remaining();
    EXPECT_EQ(m::tova_std_memory_realloc(r, 2 * 4096), r);  // the tail is freed in place
    EXPECT_EQ(Remaining(), before + 2);
    const tova_vhandle v = m::tova_std_vhandle_alloc(4096);
    void* at = m::tova_std_vhandle_locate_d(v);
    m::tova_std_vhandle_unlocate_d(v);
    EXPECT_TRUE(m::tova_std_vhandle_realloc(v, 3 * 4096));  // its upper neighbour is free
    EXPECT_EQ(m::tova_std_vhandle_locate_d(v), at);
    m::tova_std_vhandle_unlocate_d(v);
    EXPECT_TRUE(m::tova_std_vhandle_realloc(v, 10));  // a run becomes a fragment
    EXPECT_EQ(m::tova_std_vhandle_size(v), 24);
    ExpectHeapSound();
    m::tova_std_vhandle_free(v);
    m::tova_std_memory_free(r);
    m::tova_std_memory_free(f);
    EXPECT_TRUE(m::tova_lib_finalize());
}

TEST_F(Brek082MemoryTest, CallsThatWouldCorruptTheHeapAreRefusedAndReported)
{
    void* fragment = m::tova_std_memory_alloc(100);
    void* run = m::tova_std_memory_alloc(3 * 4096);
    void* other = m::tova_std_memory_alloc(100);
    const tova_handle h = m::tova_std_handle_alloc(5000);
    m::tova_std_memory_free(other);  // freed once
    void* handleBlock = m::tova_std_handle_lock(h);
    int local = 0;
    struct Case {
        const char* fName;
        std::function<void()> fCall;
        const char* fReport;
    };
    const Case cases[] = {
        {"address outside the heap", [&] { m::tova_std_memory_free(&local); }, "address is a block of the heap"},
        {"address inside a run", [&] { m::tova_std_memory_free(static_cast<uint8_t*>(run) + 4096); },
         "address is a block of the heap"},
        {"address inside a fragment", [&] { m::tova_std_memory_free(static_cast<uint8_t*>(fragment) + 4); },
         "address is a block of the heap"},
        {"fragment freed twice", [&] { m::tova_std_memory_free(other); }, "mspec->fFrom != TOVA_MEMORY_FROM_FREED"},
        {"realloc of a freed fragment", [&] { EXPECT_FALSE(m::tova_std_memory_realloc(other, 500)); },
         "mspec->fFrom != TOVA_MEMORY_FROM_FREED"},
        {"locked handle freed", [&] { m::tova_std_handle_free(h); }, "mp->uAllocBlock.fLockCount == 0"},
        {"a handle's block freed as fixed memory", [&] { m::tova_std_memory_free(handleBlock); },
         "address is no handle's block"},
        {"a word that is no handle", [&] { m::tova_std_handle_free(tova_handle{12345}); }, "invalid handle"},
    };
    ExpectHeapSound();
    const int32_t before = Remaining();
    for (const Case& c : cases) {
        TovaExpectAsserts asserts;
        c.fCall();
        EXPECT_TRUE(asserts.Saw(c.fReport)) << c.fName;
        EXPECT_EQ(Remaining(), before) << c.fName;
        ExpectHeapSound();
    }
    // What was refused is still there and works.
    EXPECT_EQ(m::tova_std_handle_size(h), 8192);
    m::tova_std_handle_unlock(h);
    m::tova_std_handle_free(h);
    m::tova_std_memory_free(run);
    m::tova_std_memory_free(fragment);
    EXPECT_TRUE(m::tova_lib_finalize());
}

TEST_F(Brek082MemoryTest, AnAreaTooSmallForItsMapIsRefused)
{
    for (int32_t length : {0, 4096, 6 * 4096 + 4095}) {
        TovaExpectAsserts asserts;
        EXPECT_FALSE(m::tova_lib_initialize(gArea + 1, length)) << length;
        EXPECT_TRUE(asserts.Saw("area holds the heap map and the master-pointer blocks")) << length;
        EXPECT_FALSE(m::tova_std_memory_alloc(10)) << length;
        EXPECT_FALSE(m::tova_std_vhandle_alloc(10)) << length;
    }
    // The smallest that serves: one map block, five master-pointer blocks and one to give.
    EXPECT_TRUE(m::tova_lib_initialize(gArea, 7 * 4096));
    EXPECT_TRUE(m::tova_std_handle_alloc(10));
}

TEST_F(Brek082MemoryTest, BlocksCarryThisBuildsCategories)
{
    EXPECT_STREQ(m::tova_memory_from_name(1), "[anonymous]");
    EXPECT_STREQ(m::tova_memory_from_name(41), "[BMP]");
    EXPECT_STREQ(m::tova_memory_from_name(42), "[TCSSDict]");
    EXPECT_STREQ(m::tova_memory_from_name(60), "[RegExp]");
    EXPECT_STREQ(m::tova_memory_from_name(62), "[NSPlugin Plugin]");
    EXPECT_STREQ(m::tova_memory_from_name(0), "[]");
    EXPECT_STREQ(m::tova_memory_from_name(63), "[]");
    m::tova_std_memory_debug_set_notify_proc(Record);
    void* p;
    {
        TovaMemoryFromScope from(m::TOVA_MEMFROM_TCSSDICT);
        p = m::tova_std_memory_alloc(5000);
    }
    ASSERT_FALSE(gEvents.empty());
    EXPECT_EQ(gEvents[0].fEvent, 3);
    EXPECT_EQ(gEvents[0].fFrom, m::TOVA_MEMFROM_TCSSDICT);
    EXPECT_EQ(Entry(int32_t((static_cast<uint8_t*>(p) - m::tova_memory_state().fBase) >> 12)).uAllocBlock.fFrom,
              m::TOVA_MEMFROM_TCSSDICT);
    m::tova_std_memory_free(p);
}

TEST_F(Brek082MemoryTest, FailuresKeepTheCategoryAndFreedFragmentsTheirMark)
{
    m::tova_std_memory_debug_set_notify_proc(Record);
    {
        TovaMemoryFromScope from(m::TOVA_MEMFROM_TCSSDICT);
        EXPECT_EQ(m::tova_std_memory_alloc(m::TOVA_MEMORY_AREA_BYTES), nullptr);
        EXPECT_FALSE(m::tova_std_vhandle_alloc(m::TOVA_MEMORY_AREA_BYTES));
    }
    ASSERT_EQ(gEvents.size(), 2u);
    EXPECT_EQ(gEvents[0].fEvent, 3);
    EXPECT_EQ(gEvents[1].fEvent, 10);
    for (const Event& e : gEvents)
        EXPECT_EQ(e.fFrom, m::TOVA_MEMFROM_TCSSDICT) << e.fEvent;

    // Two 2048-byte fragments fill a block; the second released one is listed.
    auto* one = static_cast<uint8_t*>(m::tova_std_memory_alloc(2000));
    auto* two = static_cast<uint8_t*>(m::tova_std_memory_alloc(2000));
    m::tova_std_memory_free(two);
    const auto* freed = reinterpret_cast<const m::TMemFragList*>(two - 8);
    EXPECT_EQ(freed->fFragType, m::TOVA_MEMORY_FRAGTYPE_FREE);
    EXPECT_EQ(freed->fNext, -1);
    EXPECT_EQ(m::tova_std_memory_alloc(2000), two);
    m::tova_std_memory_free(two);
    m::tova_std_memory_free(one);
}

TEST_F(Brek082MemoryTest, EachOperationNotifiesItsEvent)
{
    m::tova_std_memory_debug_set_notify_proc(Record);
    const tova_handle h = m::tova_std_handle_alloc(10);
    m::tova_std_handle_lock(h);
    m::tova_std_handle_unlock(h);
    m::tova_std_handle_locate_d(h);
    m::tova_std_handle_unlocate_d(h);
    m::tova_std_handle_free(h);
    const tova_vhandle v = m::tova_std_vhandle_alloc(10);
    m::tova_std_vhandle_lock(v);
    m::tova_std_vhandle_unlock(v);
    m::tova_std_vhandle_locate_d(v);
    m::tova_std_vhandle_unlocate_d(v);
    EXPECT_TRUE(m::tova_std_vhandle_realloc(v, 5000));
    m::tova_std_vhandle_free(v);
    void* p = m::tova_std_memory_alloc(10);
    p = m::tova_std_memory_realloc(p, 20);
    m::tova_std_memory_free(p);
    EXPECT_TRUE(m::tova_lib_finalize());
    const int32_t expected[] = {6, 8, 8, 9, 9, 7, 10, 12, 12, 13, 13, 14, 11, 3, 5, 4, 16};
    std::vector<int32_t> seen;
    for (const Event& e : gEvents)
        seen.push_back(e.fEvent);
    EXPECT_EQ(seen, std::vector<int32_t>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(gEvents[1].fSize, 1);
    EXPECT_EQ(gEvents[2].fSize, -1);
}

TEST_F(Brek082MemoryTest, ZeroingFormsClearWhatAFreeLeftAndFinalizeFindsLeftovers)
{
    // Each zeroing form takes the place a plain block of its kind left filled.
    struct Form {
        std::function<uint8_t*()> fPlain;
        std::function<void(uint8_t*)> fFree;
        std::function<uint8_t*()> fZeroing;
    };
    static tova_handle h;
    static tova_vhandle v;
    const Form forms[] = {
        {[] { return static_cast<uint8_t*>(m::tova_std_memory_alloc(3000)); },
         [](uint8_t* p) { m::tova_std_memory_free(p); },
         [] { return static_cast<uint8_t*>(m::tova_std_memory_zeroalloc(3000)); }},
        {[] { return static_cast<uint8_t*>(m::tova_std_handle_lock(h = m::tova_std_handle_alloc(3000))); },
         [](uint8_t*) { m::tova_std_handle_unlock(h), m::tova_std_handle_free(h); },
         [] { return static_cast<uint8_t*>(m::tova_std_handle_lock(m::tova_std_handle_zeroalloc(3000))); }},
        {[] { return static_cast<uint8_t*>(m::tova_std_vhandle_lock(v = m::tova_std_vhandle_alloc(3000))); },
         [](uint8_t*) { m::tova_std_vhandle_unlock(v), m::tova_std_vhandle_free(v); },
         [] { return static_cast<uint8_t*>(m::tova_std_vhandle_lock(m::tova_std_vhandle_calloc(300, 10))); }},
    };
    for (const Form& form : forms) {
        uint8_t* dirty = form.fPlain();
        std::memset(dirty, 0x5A, 3000);
        form.fFree(dirty);
        const uint8_t* p = form.fZeroing();
        ASSERT_EQ(p, dirty);
        EXPECT_TRUE(std::all_of(p, p + 3000, [](uint8_t b) { return b == 0; }));
    }
    TovaExpectAsserts asserts;
    EXPECT_FALSE(m::tova_lib_finalize());
    EXPECT_TRUE(asserts.Saw("mptrblk->fFree == TOVA_MEMORY_MPTRS_PER_BLK"));
    EXPECT_TRUE(asserts.Saw("TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryBlocks) =="));
    // A fixed block alone is found too.
    ASSERT_TRUE(m::tova_lib_initialize(gArea, m::TOVA_MEMORY_AREA_BYTES));
    EXPECT_TRUE(m::tova_std_memory_alloc(5000));
    asserts.Clear();
    EXPECT_FALSE(m::tova_lib_finalize());
    EXPECT_TRUE(asserts.Saw("TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryBlocks) =="));
    EXPECT_FALSE(asserts.Saw("mptrblk->fFree == TOVA_MEMORY_MPTRS_PER_BLK"));
}

// Random allocations, frees, resizes, locks and compactions against a model of
// what each block must hold.
TEST_F(Brek082MemoryTest, RandomUseKeepsEveryBlocksContents)
{
    struct Live {
        int kind;  // 0 fixed, 1 handle, 2 vhandle
        void* fixed;
        uint32_t handle;
        int32_t size;
        uint8_t mark;
        bool locked;
    };
    std::mt19937 random(8022);
    std::vector<Live> live;
    auto address = [](const Live& l) -> uint8_t* {
        if (l.kind == 0)
            return static_cast<uint8_t*>(l.fixed);
        auto* p = static_cast<uint8_t*>(m::tova_std_handle_locate_d(tova_handle{l.handle}));
        m::tova_std_handle_unlocate_d(tova_handle{l.handle});
        return p;
    };
    auto size = [&]() -> int32_t {
        switch (random() % 4) {
            case 0: return int32_t(random() % 64);
            case 1: return int32_t(random() % 2100);
            case 2: return int32_t(random() % 20000);
            default: return int32_t(random() % 200000);
        }
    };
    auto expectContents = [&](const Live& l) {
        const uint8_t* p = address(l);
        for (int32_t i = 0; i < l.size; ++i)
            ASSERT_EQ(p[i], uint8_t(l.mark + i)) << "block of " << l.size << " at " << i;
    };
    auto release = [&](const Live& l) {
        ASSERT_NO_FATAL_FAILURE(expectContents(l));
        if (l.locked)
            m::tova_std_handle_unlock(tova_handle{l.handle});
        if (l.kind == 0)
            m::tova_std_memory_free(l.fixed);
        else
            m::tova_std_handle_free(tova_handle{l.handle});
    };
    uint8_t nextMark = 1;
    for (int step = 0; step < 4000; ++step) {
        const uint32_t op = random() % 10;
        if (op < 4 || live.empty()) {
            Live l{int(random() % 3), nullptr, 0, size(), nextMark++, false};
            uint8_t* p = nullptr;
            if (l.kind == 0) {
                l.fixed = m::tova_std_memory_alloc(l.size);
                p = static_cast<uint8_t*>(l.fixed);
            } else {
                l.handle = l.kind == 1 ? m::tova_std_handle_alloc(l.size).fId : m::tova_std_vhandle_alloc(l.size).fId;
                if (l.handle)
                    p = address(l);
            }
            if (!p)
                continue;
            ASSERT_GE(l.kind == 0 ? l.size : m::tova_std_handle_size(tova_handle{l.handle}), l.size);
            for (int32_t i = 0; i < l.size; ++i)
                p[i] = uint8_t(l.mark + i);
            live.push_back(l);
            continue;
        }
        Live& l = live[random() % live.size()];
        if (op < 7) {
            ASSERT_NO_FATAL_FAILURE(release(l));
            l = live.back();
            live.pop_back();
        } else if (op == 7 && (l.kind == 0 || (l.kind == 2 && !l.locked))) {
            const int32_t grown = size();
            bool done;
            if (l.kind == 0) {
                void* q = m::tova_std_memory_realloc(l.fixed, grown);
                done = q != nullptr;
                if (done)
                    l.fixed = q;
            } else {
                done = m::tova_std_vhandle_realloc(tova_vhandle{l.handle}, grown);
            }
            const int32_t kept = done ? std::min(l.size, grown) : l.size;
            Live check = l;
            check.size = kept;
            ASSERT_NO_FATAL_FAILURE(expectContents(check));
            if (done) {
                uint8_t* p = address(l);
                for (int32_t i = kept; i < grown; ++i)
                    p[i] = uint8_t(l.mark + i);
                l.size = grown;
            }
        } else if (op == 8 && l.kind != 0) {
            if (l.locked)
                m::tova_std_handle_unlock(tova_handle{l.handle});
            else
                m::tova_std_handle_lock(tova_handle{l.handle});
            l.locked = !l.locked;
        } else if (op == 9) {
            m::tova_std_memory_compact();
        }
        if (step % 100 == 0) {
            ASSERT_NO_FATAL_FAILURE(ExpectHeapSound());
            for (const Live& each : live)
                ASSERT_NO_FATAL_FAILURE(expectContents(each));
        }
    }
    for (const Live& l : live)
        ASSERT_NO_FATAL_FAILURE(release(l));
    ExpectHeapSound();
    EXPECT_TRUE(m::tova_lib_finalize());
}

}  // namespace
