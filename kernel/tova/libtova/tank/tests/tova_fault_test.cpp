// Out of memory at every allocation in turn: each failed call leaks nothing and changes nothing.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tova/libtova/tank/tova_memnode.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova_tank_check.h"

namespace {

// Takes the tank through one running scenario of allocations, resizes and a free, repeating each
// allocating step while its allocations fail one after another. A failed attempt must leave blocks
// and tank as they were; one that succeeds through a fallback is undone, and the final success
// stays as the start of the next step. The fixture's item list is the model: it holds the size and
// fill byte that block contents are compared with after each failure and each allocating step. A
// second test does the same to the handle that needs a new master-pointer block.
struct SubTankHeap : CountingHostHeap<SubTankHeap> {};

enum class Kind { Fixed, Handle, VHandle };

// Only the member that matches `kind` is set; the other two stay null or nil. `size` is the size
// asked for, at least 1, not the size of the block behind it.
struct Item {
    Kind kind;
    void* fixed;
    tova_handle h;
    tova_vhandle v;
    int32_t size;
    uint8_t fill;
};

// Handles are looked up afresh on each call, because a compaction or a resize may have moved the
// block.
uint8_t* Address(const Item& item)
{
    switch (item.kind) {
    case Kind::Fixed: return static_cast<uint8_t*>(item.fixed);
    case Kind::Handle: return static_cast<uint8_t*>(BlockOf(item.h.fId));
    case Kind::VHandle: return static_cast<uint8_t*>(BlockOf(item.v.fId));
    }
    return nullptr;
}

enum class Op { Alloc, Realloc, Free };

struct Step {
    const char* name;
    Op op;
    Kind kind;    // for Alloc
    int item;     // for Realloc and Free
    int32_t size;
};

// A 64 KB main tank with sub-tanks allowed, so that fallbacks into other tanks run too.
class FaultTest : public TovaTankTest {
protected:
    // Of the 64 blocks of 1 KB, the map and the default master pointers leave 52, or 53,248 bytes:
    // the 60,000-byte step cannot fit here even when the tank is empty.
    int32_t TankBytes() const override { return 64 * 1024; }
    void SetUp() override
    {
        TovaTankTest::SetUp();
        const TTankInfo policy{0, 0, 1};
        tova_std_memory_set_tank_info(&policy);
        TTankPeerProcs procs{SubTankHeap::Alloc, nullptr, SubTankHeap::Free};
        tova_std_memory_set_peer_procs(&procs);
    }
    void TearDown() override
    {
        tova_std_memory_compact();
        EXPECT_EQ(TankCheck(), "");
        TovaTankTest::TearDown();
        // Read after the base teardown: no sub-tank memory may outlast it.
        EXPECT_EQ(SubTankHeap::live, 0);
    }

    std::vector<Item> fItems;

    bool ItemsIntact() const
    {
        for (const Item& item : fItems) {
            const uint8_t* p = Address(item);
            if (!p)
                return false;
            for (int32_t i = 0; i < item.size; i += 61)
                if (p[i] != item.fill)
                    return false;
            // The stride of 61 can miss the end: for 100 bytes it reads 0 and 61, so byte 99 is
            // read here.
            if (p[item.size - 1] != item.fill)
                return false;
        }
        return true;
    }

    bool Alloc(Kind kind, int32_t size)
    {
        Item item{kind, nullptr, tova_handle_nil, tova_vhandle_nil, size, uint8_t(0x11 + fItems.size() * 13)};
        switch (kind) {
        case Kind::Fixed: item.fixed = tova_std_memory_alloc(size); break;
        case Kind::Handle: item.h = tova_std_handle_alloc(size); break;
        case Kind::VHandle: item.v = tova_std_vhandle_alloc(size); break;
        }
        if (!item.fixed && !item.h && !item.v)
            return false;
        std::memset(Address(item), item.fill, size_t(size));
        fItems.push_back(item);
        return true;
    }

    // For fixed memory and vhandles only: a Handle item has a nil `v`. On failure the item is left
    // untouched and still describes the old block.
    bool Resize(Item& item, int32_t size)
    {
        if (item.kind == Kind::Fixed) {
            void* p = tova_std_memory_realloc(item.fixed, size);
            if (!p)
                return false;
            item.fixed = p;
        } else if (!tova_std_vhandle_realloc(item.v, size)) {
            return false;
        }
        // Only the new tail is filled, so a later check of the old bytes shows whether the resize
        // carried them over.
        if (size > item.size)
            std::memset(Address(item) + item.size, item.fill, size_t(size - item.size));
        item.size = size;
        return true;
    }

    void Free(const Item& item)
    {
        switch (item.kind) {
        case Kind::Fixed: tova_std_memory_free(item.fixed); break;
        case Kind::Handle: tova_std_handle_free(item.h); break;
        case Kind::VHandle: tova_std_vhandle_free(item.v); break;
        }
    }
};

TEST_F(FaultTest, EveryAllocationFailsOnceInTurn)
{
    const Step steps[] = {
        {"a fragment of fixed memory", Op::Alloc, Kind::Fixed, 0, 100},
        {"a run of fixed memory", Op::Alloc, Kind::Fixed, 0, 5000},
        {"a fragment handle", Op::Alloc, Kind::Handle, 0, 40},
        {"a run handle", Op::Alloc, Kind::Handle, 0, 9000},
        {"a vhandle", Op::Alloc, Kind::VHandle, 0, 300},
        {"a vhandle grown into a run", Op::Realloc, Kind::VHandle, 4, 20000},
        {"fixed memory grown", Op::Realloc, Kind::Fixed, 0, 3000},
        {"a hole in the middle", Op::Free, Kind::Handle, 2, 0},  // the vhandle is item 3 from here
        {"more than the main tank holds", Op::Alloc, Kind::Handle, 0, 60000},
        {"a vhandle grown past the main tank", Op::Realloc, Kind::VHandle, 3, 50000},
        {"fixed memory grown past the main tank", Op::Realloc, Kind::Fixed, 1, 70000},
        {"a vhandle shrunk to a fragment", Op::Realloc, Kind::VHandle, 3, 100},
        {"a fixed run shrunk", Op::Realloc, Kind::Fixed, 1, 1500},
        {"many small fixed blocks", Op::Alloc, Kind::Fixed, 0, 24},
        {"a vhandle", Op::Alloc, Kind::VHandle, 0, 700},
    };
    int failures = 0;
    for (const Step& step : steps) {
        if (step.op == Op::Free) {
            Free(fItems[size_t(step.item)]);
            // Later items move down one place, so the item numbers in the steps that follow count
            // from the shortened list.
            fItems.erase(fItems.begin() + step.item);
            continue;
        }
        // Taken before the attempts, since a successful Resize overwrites the item's size.
        int32_t oldSize = step.op == Op::Realloc ? fItems[size_t(step.item)].size : 0;
        failures += TovaFailEachAllocation(
            [&] {
                return step.op == Op::Alloc ? Alloc(step.kind, step.size)
                                            : Resize(fItems[size_t(step.item)], step.size);
            },
            [&] {
                EXPECT_TRUE(ItemsIntact()) << step.name;
                EXPECT_EQ(TankCheck(), "") << step.name;
                if (step.op == Op::Realloc) {
                    EXPECT_EQ(fItems[size_t(step.item)].size, oldSize) << step.name;
                }
            },
            [&] {
                // A fallback made it: undo, so the next run starts from the same state.
                if (step.op == Op::Alloc) {
                    Free(fItems.back());
                    fItems.pop_back();
                } else {
                    ASSERT_TRUE(Resize(fItems[size_t(step.item)], oldSize)) << step.name;
                }
            });
        // A failed ASSERT inside a callback leaves only that callback; this stops the test itself.
        ASSERT_FALSE(HasFailure()) << step.name;
        ASSERT_TRUE(ItemsIntact()) << step.name;
        ASSERT_EQ(TankCheck(), "") << step.name;
    }
    EXPECT_GT(failures, 0);  // the failures were delivered
    for (const Item& item : fItems)
        Free(item);
}

TEST_F(FaultTest, HandleAllocationsAcrossMasterPointerBlocks)
{
    // Allocation of the 1,271st handle first needs a new master-pointer block.
    std::vector<tova_handle> handles;
    for (int i = 0; i < 1270; ++i)
        handles.push_back(tova_std_handle_alloc(8));
    tova_handle extra = tova_handle_nil;
    // Freeing the handle after a fallback success brings the count back to 1,270, so the next
    // attempt needs the new block again.
    TovaFailEachAllocation([&] { return bool(extra = tova_std_handle_alloc(8)); }, nullptr,
                           [&] { tova_std_handle_free(extra); });
    EXPECT_TRUE(extra);
    tova_std_handle_free(extra);
    for (tova_handle h : handles)
        tova_std_handle_free(h);
}

}  // namespace
