// Test aids of the collections: the check that every operation handed a pix
// that is none of its collection's reports it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"

// Each operation, run alone, asserts once that its pix is invalid: "NAME(): Invalid pix.".
inline void ExpectEachReportsAnInvalidPix(const std::vector<std::pair<const char*, std::function<void()>>>& ops)
{
    for (const auto& [name, op] : ops) {
        TovaExpectAsserts asserts;
        op();
        EXPECT_EQ(asserts.Count(), 1u) << name;
        EXPECT_TRUE(asserts.Saw(std::string(name) + "(): Invalid pix.")) << name;
    }
}
