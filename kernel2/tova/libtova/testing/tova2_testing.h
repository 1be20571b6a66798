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
#pragma once

#include <gtest/gtest.h>

#include "tova/libtova/memory/tova_memory.h"
#include "kernel/tova/libtova/testing/tova_testing.h"

// Starts the manager over a fresh 8 MB area for each test.
class Tova2MemoryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Blocks not free (map and master-pointer blocks included).
    static int32_t UsedBlocks();

private:
    int32_t fUsedAtStart = 0;
};
