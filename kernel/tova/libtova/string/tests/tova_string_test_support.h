// Test support for the string module: a tank with an empty fixed-string table.
#pragma once

#include <string>

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/testing/tova_testing.h"

// Gives each test an emptied intern table on the tank its base class sets up, with helpers that
// read strings back for comparison.
class TovaStringTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
    }
};

inline std::string Text(TString string)
{
    TovaLocked<char, TString> text(string);
    return text.get() ? std::string(text.get()) : std::string("<nil>");
}

inline std::string Text(TFixedString fixed)
{
    TovaLocked<char, TFixedString> block(fixed);
    // The length comes from the header, as in TFixedString_Length, so NUL bytes inside the text
    // survive.
    return std::string(block.get() + TOVA_FIXEDSTRING_TEXT, size_t(tova_std_handle_peek_int(fixed, 4)));
}

inline int32_t RefCount(TFixedString fixed) { return tova_std_handle_peek_int(fixed, 8); }
