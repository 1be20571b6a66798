// The library's own text services and formatter.
#include "kernel/generations/brek06-2nd/zyn/zyn_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/generations/brek06-2nd/zyn/tests/zyn_fixture.h"

namespace {

using ZynStoreTestForTexts = zyn::test::ZynStoreTest;

TEST(ZynFormat, PiecesThatDoNotFitEndTheCopying)
{
    char buffer[64];
    struct Row {
        const char* name;
        size_t size;
        int length;
        const char* text;
    } rows[] = {
        {"first piece too long", 8, 10, ""},
        {"everything fits", 11, 10, "abcdefgh-5"},
        {"last piece cut", 10, 10, "abcdefgh-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(ZynFormat(buffer, row.size, "%s-%d", "abcdefgh", 5), row.length);
        EXPECT_STREQ(buffer, row.text);
    }
    EXPECT_EQ(ZynFormat(nullptr, 0, "%s-%d", "abcdefgh", 5), 10) << "only measured";
    EXPECT_EQ(ZynFormat(buffer, sizeof buffer, nullptr), -1);
}

TEST(ZynFormat, Directives)
{
    char buffer[64];
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    } rows[] = {
        {"percent", (ZynFormat(buffer, sizeof buffer, "100%%"), buffer), "100%"},
        {"signed", (ZynFormat(buffer, sizeof buffer, "%d %i", -42, 7), buffer), "-42 7"},
        {"unsigned and hex", (ZynFormat(buffer, sizeof buffer, "%u %x", 4000000000u, 0xBEEFu), buffer),
         "4000000000 beef"},
        {"long", (ZynFormat(buffer, sizeof buffer, "%ld %li %lu %lx", -1234L, 6L, 7UL, 255UL), buffer),
         "-1234 6 7 ff"},
        {"long zero", (ZynFormat(buffer, sizeof buffer, "%ld", 0L), buffer), "0"},
        {"pointer", (ZynFormat(buffer, sizeof buffer, "%p", reinterpret_cast<void*>(0x1a2b)), buffer), "1a2b"},
        {"others stand", (ZynFormat(buffer, sizeof buffer, "%5d %q %lz", 3), buffer), "%5d %q %lz"},
        {"long forms of the others stand", (ZynFormat(buffer, sizeof buffer, "%l%|%ls|%lp"), buffer), "%l%|%ls|%lp"},
        {"lone percent at the end", (ZynFormat(buffer, sizeof buffer, "a%"), buffer), "a%"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.text, row.expected);
    }
}

TEST(ZynText, CopyCompareAndReaders)
{
    char small[4];
    EXPECT_STREQ(ZynTextCopy(small, "abcdef", sizeof small), "abc") << "size - 1 characters, terminated";
    EXPECT_LT(ZynTextCompare("abc", "abd"), 0);
    EXPECT_EQ(ZynTextCompare("ab\xF0", "ab\x10"), 0xF0 - 0x10) << "bytes compare unsigned";
    EXPECT_EQ(ZynTextCompare("same", "same"), 0);

    struct Row {
        const char* text;
        int32_t decimal;
        uint32_t hex;
    } rows[] = {{"123abc", 123, 0x123abc}, {"-17", -17, 0}, {"+9z", 9, 0}, {"fF0g", 0, 0xff0}, {"", 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ZynTextToSigned(row.text), row.decimal);
        EXPECT_EQ(ZynTextToHex(row.text), row.hex);
    }

    char number[12];
    EXPECT_STREQ(ZynTextFromSigned(-2147483647 - 1, number), "-2147483648");
    EXPECT_STREQ(ZynTextFromUnsigned(0, number), "0");
    EXPECT_STREQ(ZynTextFromHex(0xDEADBEEF, number), "deadbeef");
}

TEST(ZynText, TrimAndOverlappingMove)
{
    struct Row {
        ZynTrimEnd where;
        const char* expected;
    } rows[] = {{ZynTrimEnd::Start, "ab \t"}, {ZynTrimEnd::End, " \t ab"}, {ZynTrimEnd::Both, "ab"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        char text[] = " \t ab \t";
        EXPECT_STREQ(ZynTextTrim(text, " \t", row.where), row.expected);
    }
    char all[] = "   ";
    EXPECT_STREQ(ZynTextTrim(all, " ", ZynTrimEnd::Both), "");

    char moved[] = "abcdef";
    ZynMemMove(moved + 2, moved, 3);
    EXPECT_STREQ(moved, "ababcf") << "copied backwards when the target lies after the source";
}

TEST_F(ZynStoreTestForTexts, DuplicatesComeFromTheBudgetedHeap)
{
    CreateStore();
    char* copy = ZynTextDuplicate("abc");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "abc");
    EXPECT_EQ(zyn::test::Get32(ZynGlobals().store + kZynStoreBudgetOffset), 4u) << "the text and its end";
    ZynFree(copy);
    EXPECT_EQ(zyn::test::Get32(ZynGlobals().store + kZynStoreBudgetOffset), 0u);
}

}  // namespace
