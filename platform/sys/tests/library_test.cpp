// Shared libraries loaded by name: the folders looked in and names the file system refuses.
#include "platform/sys/library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LibraryTest, ABareNameReachesTheLoadersOwnSearchAndATooLongOneFails)
{
    // Neither beside the program nor in the current folder: only the
    // loader's own search finds it.
    plat::Library math;
    EXPECT_TRUE(math.load("libm.so.6")) << math.error();

    // A folder name past the file system's limit is a failed load with a reason.
    plat::Library far;
    EXPECT_FALSE(far.load("/tmp/" + std::string(300, 'a') + "/kernel.dll"));
    EXPECT_FALSE(far.error().empty());
}

}  // namespace
