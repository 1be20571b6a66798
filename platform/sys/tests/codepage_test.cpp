// Byte classes of the system's code page where paths are split.
#include "platform/sys/codepage.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(CodePageTest, TheLastNameOfAPathStartsAfterItsLastSeparator)
{
    // Offsets count bytes. In the row with "d", a separator and 0x95 0x5C, the separator is byte
    // 1, so the name starts at 2; taking the trail byte for a separator would give 4.
    const struct {
        std::string_view path;
        bool drive;
        size_t start;
    } rows[] = {
        {"C:\\docs\\a.pdf", false, 8},
        {"C:/docs/a.pdf", false, 8},
        {"a.pdf", false, 0},
        {"", false, 0},
        {"dir\\", false, 4},
        {"C:a.pdf", false, 0},
        {"C:a.pdf", true, 2},
        {"d\\\x95\x5C.pdf", false, 2},
        {"\x95\x5C\\x", false, 3},
        {"a\\\x95", false, 2},
    };
    for (const auto& row : rows)
        EXPECT_EQ(plat::AnsiNameStart(row.path, row.drive), row.start) << row.path;
}

}  // namespace
