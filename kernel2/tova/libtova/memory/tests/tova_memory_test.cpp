// The second line's own part of the memory manager: its category word and
// names, the library memory procedures, peek_handle.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"

// The first line's test kit brings the first line's manager names along: the
// second line's hide them inside the namespace, and calls that take a handle
// (whose type is both lines') name theirs in full.
namespace tova2 {
namespace {

// Global because the notify procedure is a plain function and has nowhere else to keep what it
// sees.
std::vector<uint32_t> gFroms;
void RecordFrom(int32_t event, uintptr_t, void* block, intptr_t, int32_t, uint32_t from)
{
    // Events 3 and 6 are the ones the plain and the handle allocations raise, as the failure table
    // further down also shows. A null block means a failed allocation and is left to
    // RecordFailure.
    if ((event == 3 || event == 6) && block)
        gFroms.push_back(from);
}

// Adds the recording hook to the base fixture. It goes on after the base has set up and comes off
// before the base tears down, so the manager's own start and end are not recorded.
class Tova2CategoryTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gFroms.clear();
        tova_std_memory_debug_set_notify_proc(RecordFrom);
    }
    void TearDown() override
    {
        tova_std_memory_debug_set_notify_proc(nullptr);
        Tova2MemoryTest::TearDown();
    }
};

TEST_F(Tova2CategoryTest, AllocationsRecordTheSecondLinesNestedWord)
{
    ::gTova_MemoryFrom = 0x77;  // the first line's word is not this line's
    void* outer = nullptr;
    tova_handle inner{};
    {
        // The scopes nest: the second pushes its category while the first is still open, and both
        // are popped at the closing brace, which is why the stack word must then be 0.
        TovaMemoryFromScope bag(TOVA_MEMFROM_TVARBAG);
        outer = tova_std_memory_alloc(5000);
        TovaMemoryFromScope text(TOVA_MEMFROM_TSTRING);
        inner = tova2::tova_std_handle_alloc(10);
    }
    EXPECT_EQ(gTova_MemoryFromStack, 0u);
    void* plain = tova_std_memory_alloc(10);
    // Each push moves the outer categories up by eight bits: 12 alone, then 12 << 8 | 14 = 3086
    // for the nested handle, then 0 for the allocation outside the scopes. The 0x77 in the other
    // line's word must not show up in any of them.
    EXPECT_EQ(gFroms, (std::vector<uint32_t>{12, 12u << 8 | 14, 0}));
    tova_std_memory_free(outer);
    tova_std_memory_free(plain);
    tova2::tova_std_handle_free(inner);
    ::gTova_MemoryFrom = 0;
}

TEST_F(Tova2CategoryTest, StartUpClearsTheWord)
{
    // These pushes are deliberately left without a pop, so that only the restart can bring the
    // word back to 0.
    tova_memory_push_from(TOVA_MEMFROM_GIF);
    tova_memory_push_from(TOVA_MEMFROM_PNG);
    EXPECT_EQ(gTova_MemoryFromStack, 36u << 8 | 37);
    // The base steps are called by name to restart the manager in mid-test; the pair leaves it
    // running, as the fixture's TearDown expects.
    Tova2MemoryTest::TearDown();
    Tova2MemoryTest::SetUp();
    EXPECT_EQ(gTova_MemoryFromStack, 0u);
}

TEST(Tova2CategoryNames, TheSecondLinesTable)
{
    // Id 61 is the last name in the table; 62 and the largest word check that ids beyond it get
    // the empty brackets instead of a read past the end.
    const std::pair<uint32_t, const char*> rows[] = {
        {0, "[Ugh!]"},        {3, "[Master Pointer Block]"}, {11, "[TFastVarBag]"}, {12, "[TVarBag]"},
        {16, "[TRULString]"}, {23, "[TContentSpec.fContent]"}, {41, "[TCSSDict]"}, {61, "[NSPlugin Plugin]"},
        {62, "[]"},           {0xFFFFFFFF, "[]"},
    };
    for (const auto& [id, name] : rows)
        EXPECT_STREQ(tova_memory_from_name(id), name) << id;
}

// One notification with all its arguments. The defaulted comparison lets a test match a whole list
// of them at once, so an extra or missing event fails too.
struct Failure {
    int32_t fEvent;
    uintptr_t fHandle;
    void* fBlock;
    intptr_t fSize;
    int32_t fUsable;
    uint32_t fFrom;
    bool operator==(const Failure&) const = default;
};
std::vector<Failure> gFailures;
void RecordFailure(int32_t event, uintptr_t handle, void* block, intptr_t size, int32_t usable, uint32_t from)
{
    // The opposite filter to RecordFrom: only notifications without a block, that is failed
    // allocations, are kept.
    if (!block)
        gFailures.push_back({event, handle, block, size, usable, from});
}

TEST_F(Tova2CategoryTest, AFailedAllocationNotifiesNoCategory)
{
    constexpr int32_t kTooBig = TOVA_MEMORY_AREA_BYTES + 1;  // more blocks than remain
    // Takes the place of the hook the fixture installed; the fixture's TearDown removes whichever
    // is set.
    tova_std_memory_debug_set_notify_proc(RecordFailure);
    // One row for each way to allocate, with the event it raises. The calloc row asks for kTooBig
    // items of one byte, so its product, and the size reported, match the other rows.
    const struct {
        int32_t fEvent;
        std::function<bool()> fAlloc;
    } calls[] = {
        {3, [] { return tova_std_memory_alloc(kTooBig) != nullptr; }},
        {3, [] { return tova_std_memory_zeroalloc(kTooBig) != nullptr; }},
        {6, [] { return bool(tova2::tova_std_handle_alloc(kTooBig)); }},
        {10, [] { return bool(tova2::tova_std_vhandle_calloc(kTooBig, 1)); }},
    };
    // A category is open during the failures, so the 0 expected in the last field shows that the
    // failure report leaves it out, not merely that none was set.
    TovaMemoryFromScope from(TOVA_MEMFROM_TSPECARRAY);
    for (const auto& call : calls) {
        gFailures.clear();
        EXPECT_FALSE(call.fAlloc()) << call.fEvent;
        EXPECT_EQ(gFailures, (std::vector<Failure>{{call.fEvent, 0, nullptr, kTooBig, 0, 0}})) << call.fEvent;
    }
}

TEST_F(Tova2CategoryTest, AReleasedFragmentStartsWithItsLink)
{
    // The four 1024-byte fragments of a fresh block, at offsets 0 to 3072; with
    // all of them handed out, allocation takes released ones.
    uint8_t* frags[4];
    // Allocation answers the address eight bytes into a fragment, after its header; stepping back
    // gives the fragment's start. A request of 1000 plus the header needs 1008 bytes and so takes
    // a 1024-byte fragment.
    for (uint8_t*& frag : frags)
        frag = static_cast<uint8_t*>(tova_std_memory_alloc(1000)) - 8;
    // The link values expected below are offsets within the block, so the test stops here if the
    // fragments are not laid out in order.
    for (int k = 1; k < 4; ++k)
        ASSERT_EQ(frags[k] - frags[0], k * 1024);
    // Releasing the fragment at 3072 first and the one at 0 second makes a list that runs 0, 3072,
    // end. A new release goes to the front, and -1 marks the end.
    tova_std_memory_free(frags[3] + 8);
    tova_std_memory_free(frags[0] + 8);
    const auto* last = reinterpret_cast<const TMemFragList*>(frags[0]);
    const auto* first = reinterpret_cast<const TMemFragList*>(frags[3]);
    EXPECT_EQ(last->fNext, 3072);  // the one released before it
    EXPECT_EQ(first->fNext, -1);
    EXPECT_EQ(last->fFrom, TOVA_MEMORY_FROM_FREED);
    EXPECT_EQ(first->fFrom, TOVA_MEMORY_FROM_FREED);
    // Taken back in turn, each link read where it was written (a misread link
    // would be reported and fail the test).
    EXPECT_EQ(tova_std_memory_alloc(1000), frags[0] + 8);
    EXPECT_EQ(tova_std_memory_alloc(1000), frags[3] + 8);
    for (uint8_t* frag : frags)
        tova_std_memory_free(frag + 8);
}

class Tova2ReportTest : public Tova2MemoryTest {};

tova_bool NoRelease(void*, int32_t) { return tova_false; }

TEST_F(Tova2ReportTest, ChecksAreReportedInTheSecondLinesWords)
{
    // Only the addresses of these slots matter: with the same procedure, they make three different
    // registrations.
    int32_t slot[3];
    {
        TovaExpectAsserts asserts;
        EXPECT_TRUE(tova_std_memory_set_new_handler(NoRelease, &slot[0]));
        EXPECT_TRUE(tova_std_memory_set_new_handler(NoRelease, &slot[1]));
        // Two registrations fill the table, so the third runs off its end. Clearing one that was
        // never entered searches to the end in the same way, which makes two reports in all.
        EXPECT_FALSE(tova_std_memory_set_new_handler(NoRelease, &slot[2]));
        EXPECT_FALSE(tova_std_memory_clear_new_handler(NoRelease, &slot[2]));
        ASSERT_EQ(asserts.Count(), 2u);
        EXPECT_TRUE(asserts.Saw(": i < n -- assertion failed."));
    }
    EXPECT_TRUE(tova_std_memory_clear_new_handler(NoRelease, &slot[0]));
    EXPECT_TRUE(tova_std_memory_clear_new_handler(NoRelease, &slot[1]));

    tova_handle h = tova2::tova_std_handle_alloc(10);
    {
        TovaExpectAsserts asserts;
        // An unlocate without a locate takes the count below zero and raises the first report. The
        // count is then not 0 when the allocation checks it, which raises the second; the locate
        // that follows evens it out before the block is freed.
        tova2::tova_std_handle_unlocate_d(h);  // never located
        void* p = tova_std_memory_alloc(10);    // allocating while "located"
        tova2::tova_std_handle_locate_d(h);
        tova_std_memory_free(p);
        EXPECT_TRUE(asserts.Saw(": gTova_MemoryLocateCount>=0 -- "));
        EXPECT_TRUE(asserts.Saw(": gTova_MemoryLocateCount == 0 -- "));
        // The longer macro wording must have been replaced by the second line's text, not merely
        // joined by it.
        EXPECT_FALSE(asserts.Saw("TOVA_RESOLVE_GLOBAL_VAR"));
    }
    {
        TovaExpectAsserts asserts;
        // The 10-byte handle lies in a fragment and the 5000-byte one in a run of blocks. Their
        // lock counts are kept in different records, so each unlock raises its own check.
        tova_handle run = tova2::tova_std_handle_alloc(5000);
        tova2::tova_std_handle_unlock(h);  // neither was locked
        tova2::tova_std_handle_unlock(run);
        ASSERT_EQ(asserts.Count(), 2u);
        EXPECT_TRUE(asserts.Saw(": mspec->fLockCount >= 0 -- "));
        EXPECT_TRUE(asserts.Saw(": mp->uAllocBlock.fLockCount >= 0 -- "));
        // The locks bring both counts back to zero, so the handles can be freed.
        tova2::tova_std_handle_lock(h);
        tova2::tova_std_handle_lock(run);
        tova2::tova_std_handle_free(run);
    }
    tova2::tova_std_handle_free(h);
    {
        TovaExpectAsserts asserts;
        // A handle still held means that more blocks are in use than the master pointer ones,
        // which is what the check in finalize reports.
        tova_handle held = tova2::tova_std_handle_alloc(9000);
        tova_std_memory_finalize();
        EXPECT_TRUE(asserts.Saw(": gTova_MemoryBlocks == gTova_MemoryRemainingBlocks + TOVA_MEMORY_DEF_MPTRBLKS -- "));
        tova2::tova_std_handle_free(held);
    }
}

class Tova2LibraryMemoryTest : public Tova2MemoryTest {};

TEST_F(Tova2LibraryMemoryTest, AllocateRefusesEmptyNegativeAndOverlongProducts)
{
    // The pair -2 and -3 multiplies to 6, so only a test of the signs can refuse it. 65536 × 65536
    // is 2^32, which would wrap to 0 in 32 bits.
    const std::pair<int32_t, int32_t> refused[] = {{0, 10}, {10, 0}, {-1, 8}, {8, -1}, {-2, -3}, {65536, 65536}};
    for (const auto& [count, size] : refused)
        EXPECT_EQ(tova_std_memory_lib_alloc(nullptr, count, size), nullptr) << count << " x " << size;

    void* scratch = tova_std_memory_alloc(3000);
    std::memset(scratch, 0x5A, 3000);
    tova_std_memory_free(scratch);  // leaves fill bytes where the next run lands
    // 3 × 1000 asks for as many bytes as the scratch block held, so zeros here come from the
    // allocation clearing them and not from untouched memory.
    auto* block = static_cast<uint8_t*>(tova_std_memory_lib_alloc(nullptr, 3, 1000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 3000), std::string(3000, '\0'));
    tova_std_memory_lib_free(nullptr, nullptr);
    tova_std_memory_lib_free(nullptr, block);
    void* one = tova_std_memory_lib_alloc(nullptr, 1, 1);  // the smallest product served
    ASSERT_NE(one, nullptr);
    tova_std_memory_lib_free_sized(nullptr, one, 1);
}

TEST_F(Tova2LibraryMemoryTest, PeekHandleReadsTheStoredHandleAndLeavesItUnlocked)
{
    tova_handle stored = tova2::tova_std_handle_alloc(4);
    tova_handle holder = tova2::tova_std_handle_alloc(6000);
    auto* bytes = static_cast<uint8_t*>(tova2::tova_std_handle_lock(holder));
    std::memcpy(bytes + 4097, &stored.fId, 4);  // unaligned, in the second block
    tova2::tova_std_handle_unlock(holder);
    EXPECT_EQ(tova2::tova_std_handle_peek_handle(holder, 4097), stored);
    tova2::tova_std_handle_free(holder);  // refused if the peek had left a lock
    tova2::tova_std_handle_free(stored);
}

TEST_F(Tova2LibraryMemoryTest, ResizingToZeroGivesAnEightByteFragment)
{
    // The starting sizes run from a small fragment to a run of several blocks, so the shrink is
    // tried from both kinds of storage. Size 0 must leave a live handle that still has to be
    // freed.
    for (int32_t from : {1, 100, 3000, 9000}) {
        tova_vhandle h = tova2::tova_std_vhandle_alloc(from);
        ASSERT_TRUE(tova2::tova_std_vhandle_realloc(h, 0)) << from;
        EXPECT_EQ(tova2::tova_std_vhandle_size(h), 8) << from;
        tova2::tova_std_vhandle_free(h);
    }
}

}  // namespace
}  // namespace tova2
