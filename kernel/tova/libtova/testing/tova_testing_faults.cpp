// Test support of the kernel: the fault-injection switches, which a test kit
// of another memory manager uses too. Apart from the test peers of
// tova_testing.cpp, so that a program linking a host layer's peers can have
// them.
#include <cstdlib>
#include <cstring>
#include <string>

#include "tova/libtova/testing/tova_testing.h"

namespace {

// Fault injection: the failure procedure counts attempts and fails one.
int gFailAt = 0;
int gAttempts = 0;
bool gDelivered = false;

}  // namespace

bool TovaCompactEveryAllocRequested()
{
    const char* value = std::getenv("TOVA_TEST_COMPACT_EVERY_ALLOC");
    return value && std::strcmp(value, "0") != 0 && value[0] != '\0';
}

void TovaFailAllocationAt(int n)
{
    gFailAt = n;
    gAttempts = 0;
    gDelivered = false;
}

int TovaAllocationAttempts() { return gAttempts; }

bool TovaAllocationFailureDelivered() { return gDelivered; }

tova_bool TovaAllocationShouldFail()
{
    ++gAttempts;
    if (gFailAt > 0 && gAttempts == gFailAt) {
        gDelivered = true;
        return tova_true;
    }
    return tova_false;
}

int TovaFailEachAllocationWith(const std::function<TovaUsageCheck()>& usage, const std::function<bool()>& op,
                               const std::function<void()>& onFailure,
                               const std::function<void()>& onInjectedSuccess)
{
    int delivered = 0;
    for (int n = 1; n < 100000; ++n) {
        const TovaUsageCheck expectSameUsage = usage();
        TovaFailAllocationAt(n);
        bool ok = op();
        bool injected = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        if (!injected) {
            EXPECT_TRUE(ok) << "the operation failed with no allocation failing (run " << n << ")";
            return delivered;
        }
        ++delivered;
        if (ok) {
            if (!onInjectedSuccess) {
                ADD_FAILURE() << "the operation succeeded although allocation " << n << " failed";
                return delivered;
            }
            onInjectedSuccess();
            continue;
        }
        std::string when = "after allocation " + std::to_string(n) + " failed";
        expectSameUsage(when.c_str());
        if (onFailure)
            onFailure();
        if (::testing::Test::HasFatalFailure())
            return delivered;
    }
    ADD_FAILURE() << "the operation never ran without an allocation failing";
    return delivered;
}
