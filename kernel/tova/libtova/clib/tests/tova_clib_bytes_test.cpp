// C-string primitives and byte-range routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(TovaCString, CopiesAndLengths)
{
    // Every alignment of the start and the end.
    alignas(8) char text[40];
    for (int start = 0; start < 8; ++start)
        for (int length = 0; length < 20; ++length) {
            std::memset(text, 'x', sizeof text);
            text[start + length] = 0;
            EXPECT_EQ(tova_strlen(text + start), length) << start << "," << length;
        }

    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    tova_strncpy(buffer, "abc", 3);  // n equal to the length: no NUL
    EXPECT_EQ(std::string(buffer, 4), "abc#");
    tova_strncpy(buffer, "ab", 5);   // shorter: NUL copied, nothing padded
    EXPECT_EQ(std::string(buffer, 4), std::string("ab\0#", 4));
    tova_strcpy(buffer, "ab");
    tova_strcat(buffer, "cd");
    EXPECT_STREQ(buffer, "abcd");
    tova_strncat(buffer, "efgh", 2);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
}

TEST(TovaCString, Comparisons)
{
    const struct {
        const char* a;
        const char* b;
        int strcmp;
        int stricmp;
    } rows[] = {
        {"abc", "abc", 0, 0},
        {"abc", "abd", -1, -1},
        {"ABC", "abc", -1, 0},
        {"ab", "abc", -1, -1},
        {"\xE0", "a", 1, 1},  // unsigned
        {"[", "a", -1, -1},   // '[' sorts below the lower-case form
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Sign(tova_strcmp(row.a, row.b)), row.strcmp) << row.a << " " << row.b;
        EXPECT_EQ(Sign(tova_stricmp(row.a, row.b)), row.stricmp) << row.a << " " << row.b;
    }
    EXPECT_EQ(tova_strcmp("a", "c"), 'a' - 'c');
    EXPECT_EQ(tova_strncmp("abcx", "abcy", 3), 0);
    EXPECT_EQ(tova_strncmp("ab", "ab", 9), 0);  // stops at the NUL
    EXPECT_EQ(tova_strncmp("a", "b", 0), 0);
    EXPECT_EQ(tova_strnicmp("HELLOx", "helloy", 5), 0);
    EXPECT_LT(tova_strnicmp("HELLOx", "helloy", 6), 0);
}

TEST(TovaCString, SliceCompare)
{
    const struct {
        const char* a;
        const char* b;
        int32_t flags;
        int32_t expected;
    } rows[] = {
        {"abc", "ab", TOVA_SS_COMPARE_PREFIX, 0},
        {"abc", "ab", 0, 1},
        {"ab", "abc", TOVA_SS_COMPARE_PREFIX, -1},
        {"abc", "ABC", 0, 'a' - 'A'},
        {"abc", "ABC", TOVA_SS_COMPARE_NOCASE, 0},
        {"Abcd", "aB", TOVA_SS_COMPARE_NOCASE | TOVA_SS_COMPARE_PREFIX, 0},
        {"", "", 0, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(tova_ss_compare(row.a, int32_t(strlen(row.a)), row.b, int32_t(strlen(row.b)), row.flags),
                  row.expected)
            << row.a << " " << row.b << " " << row.flags;
}

TEST(TovaMemory, SearchAndCompareAtEveryAlignment)
{
    alignas(8) unsigned char block[64];
    for (int i = 0; i < 64; ++i)
        block[i] = static_cast<unsigned char>('a' + i % 20);
    for (int start = 0; start < 8; ++start)
        for (int length = 0; length < 40; ++length) {
            void* found = tova_memchr(block + start, 'q', length);
            EXPECT_EQ(found, std::memchr(block + start, 'q', size_t(length))) << start << "," << length;
        }
    const char* text = "abCd";
    EXPECT_EQ(tova_memcasechr(text, 'c', 4), text + 2);
    EXPECT_EQ(tova_memcasechr(text, 'e', 4), nullptr);

    alignas(8) unsigned char a[32], b[32];
    for (int differ = 0; differ < 24; ++differ) {
        std::memset(a, 7, sizeof a);
        std::memset(b, 7, sizeof b);
        b[differ] = 0x80;
        EXPECT_EQ(tova_memcmp(a, b, 24), -1) << differ;
        EXPECT_EQ(tova_memcmp(b, a, 24), 1) << differ;
        EXPECT_EQ(tova_memcmp(a, b, differ), 0) << differ;
    }
    EXPECT_EQ(tova_memcmp(a, b, -3), 0);
}

TEST(TovaMemory, CopyMoveAndFillAtEveryOffset)
{
    alignas(8) unsigned char buffer[80];
    std::vector<unsigned char> expected(80);
    auto reset = [&] {
        for (int i = 0; i < 80; ++i)
            buffer[i] = expected[size_t(i)] = static_cast<unsigned char>(i);
    };
    for (int dst = 0; dst < 8; ++dst)
        for (int src = 0; src < 8; ++src)
            for (int length : {0, 1, 3, 4, 5, 15, 16, 17, 33}) {
                reset();
                std::memmove(expected.data() + 40 + dst, expected.data() + src, size_t(length));
                tova_memcpy(buffer + 40 + dst, buffer + src, length);
                EXPECT_EQ(std::memcmp(buffer, expected.data(), 80), 0) << "memcpy " << dst << "," << src << "," << length;

                for (int shift : {-5, -4, -1, 1, 3, 4, 9}) {
                    reset();
                    unsigned char* from = buffer + 20 + src;
                    std::memmove(expected.data() + 20 + src + shift, expected.data() + 20 + src, size_t(length));
                    EXPECT_EQ(tova_memmove(from + shift, from, length), from + shift);
                    EXPECT_EQ(std::memcmp(buffer, expected.data(), 80), 0)
                        << "memmove " << src << "," << shift << "," << length;
                }

                reset();
                std::memset(expected.data() + dst, 0xA5, size_t(length));
                tova_memset(buffer + dst, 0xA5, length);
                EXPECT_EQ(std::memcmp(buffer, expected.data(), 80), 0) << "memset " << dst << "," << length;
            }
}

// Stored records are read back on any machine: the low byte comes first, and
// a negative field (an absent offset is -1) keeps its sign through the trip.
TEST(TovaMemory, LittleEndianFieldsKeepTheirBytesInOrder)
{
    const struct {
        uint32_t value;
        uint8_t bytes[4];
    } rows[] = {
        {0x00000000u, {0x00, 0x00, 0x00, 0x00}},
        {0x12345678u, {0x78, 0x56, 0x34, 0x12}},
        {0x80000001u, {0x01, 0x00, 0x00, 0x80}},
        {uint32_t(-1), {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        uint8_t stored[6] = {0xAA, 0, 0, 0, 0, 0xAA};
        tova_put_le32(stored + 1, row.value);
        EXPECT_EQ(std::memcmp(stored + 1, row.bytes, 4), 0);
        EXPECT_EQ(stored[0], 0xAA);
        EXPECT_EQ(stored[5], 0xAA) << "only the four bytes of the field";
        EXPECT_EQ(tova_get_le32(row.bytes), row.value);
    }
    EXPECT_EQ(int32_t(tova_get_le32(rows[3].bytes)), -1);
}

TEST(TovaMemory, CharacterCodesAboveOneByteGoHighByteFirst)
{
    const struct {
        int32_t code;
        int32_t count;
        uint8_t bytes[2];
    } rows[] = {
        {0x41, 1, {0x41}},
        {0xFF, 1, {0xFF}},
        {0x100, 2, {0x01, 0x00}},
        {0x82A0, 2, {0x82, 0xA0}},
        {0, 1, {0x00}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(tova_put_char_code(nullptr, row.code), row.count) << "sizing writes nothing";
        uint8_t out[3] = {0xAA, 0xAA, 0xAA};
        EXPECT_EQ(tova_put_char_code(out, row.code), row.count);
        EXPECT_EQ(std::memcmp(out, row.bytes, size_t(row.count)), 0);
        EXPECT_EQ(out[row.count], 0xAA) << "no byte past the code";
    }
}

}  // namespace
