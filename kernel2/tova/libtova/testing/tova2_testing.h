// Test support of the second-line kernel: the memory manager over a test area.
//
// Link `tova2_testing` (and the modules under test) into a program made with
// nx_kernel2_test. The first line's test peers come with it (assertion
// reports, debug prints), so TovaExpectAsserts and TovaDebugText work here too.
//
//   class MyListTest : public Tova2MemoryTest {};   // manager up in SetUp
//
//   TEST_F(MyListTest, Grows) { ... tova2::tova_std_handle_alloc(100) ... }
//
// TearDown fails the test when blocks the test allocated are still held.
//
// Failure branches: the first line's switches drive this manager too
// (TovaFailAllocationAt, TovaAllocationFailureDelivered); Tova2FailEachAllocation
// runs an operation with allocation 1, 2, 3, ... failing in turn, as the first
// line's TovaFailEachAllocation does, and checks after each failed run that
// the manager holds what it held before:
//
//   Tova2FailEachAllocation([&] { return Append(&array, item); },
//                           [&] { EXPECT_EQ(Count(&array), 3); });
//
// With TOVA_TEST_COMPACT_EVERY_ALLOC=1 in the environment every allocating
// call compacts first, so that an address of an unlocked block kept across
// such a call is caught at once.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "tova/libtova/memory/tova_memory.h"
#include "kernel/tova/libtova/testing/tova_testing.h"

// Starts the manager over a fresh 8 MB area for each test.
class Tova2MemoryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Blocks not free (map and master-pointer blocks included).
    static int32_t UsedBlocks();
    // Fragments handed out, over all fragment blocks.
    static int32_t UsedFragments();
    // Master pointers in use, that is live handles and vhandles.
    static int32_t UsedMasterPointers();

private:
    int32_t fUsedAtStart = 0;
};

// See above; returns the number of runs in which a failure was delivered.
int Tova2FailEachAllocation(const std::function<bool()>& op, const std::function<void()>& onFailure,
                            const std::function<void()>& onInjectedSuccess = nullptr);
