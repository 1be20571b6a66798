// Memory diagnostics: category texts, memory maps, statistics and tank lookups.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/tank/tova_memory_debug.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova_tank_check.h"

namespace {

// 16 blocks: the map in block 0, free blocks 1-5, master-pointer blocks 6-15.
class DebugTest : public TovaTankTest {
protected:
    // The expected map, addresses and totals below all depend on this size; a larger tank would
    // change every one of them.
    int32_t TankBytes() const override { return 16 * 1024; }
};

// A category word holds up to four categories, one per byte, and prints the low byte first: 0x0F0D
// gives 0x0D, [TVarBag], then 0x0F, [TString]. The text stops once only zero bytes remain above,
// but a zero byte below a used one still prints as [], as 0x0F00 shows.
TEST(CategoryTest, Texts)
{
    struct Row {
        uint32_t word;
        const char* text;
    } rows[] = {
        {0x0F0D, "[TVarBag][TString]"},
        {0, ""},
        {0x0F00, "[][TString]"},
        {0x41, "[Debug]"},
        {0x42, "[]"},
        {0x01020304, "[TMemNode][Master Pointer Block][Memory Heap Header][anonymous]"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(tova_std_memory_debug_category_names(row.word), row.text) << std::hex << row.word;
    int32_t length = 0;
    EXPECT_STREQ(tova_std_memory_debug_category_name(29, &length), "[THTTPStream Auth Cache]");
    // The length counts the brackets: 22 characters of name and 2 brackets.
    EXPECT_EQ(length, 24);
    // A single category 0 prints as [], whereas a whole word of 0 gives an empty text.
    EXPECT_STREQ(tova_std_memory_debug_category_name(0, &length), "[]");
    EXPECT_EQ(length, 2);
    // The search compares whole bytes: 0x0F0D holds 13 and 15, and 14 is not found although it
    // lies between them.
    EXPECT_TRUE(tova_std_memory_debug_has_category(0x0F0D, 13));
    EXPECT_TRUE(tova_std_memory_debug_has_category(0x0F0D, 15));
    EXPECT_FALSE(tova_std_memory_debug_has_category(0x0F0D, 14));
}

// The attribute makes the compiler check the arguments against the format. It stands on a separate
// declaration because GCC does not accept it in this position on a definition.
std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

TEST_F(DebugTest, MemoryMapOfASmallTank)
{
    uint8_t* h = MainTank()->fHeapStart;
    char* text;
    {
        // The scope ends right after the allocation, so only this fragment carries the category.
        TovaMemoryFromScope from(TOVA_MEMFROM_TSTRING);
        text = static_cast<char*>(tova_std_memory_alloc(100));
    }
    std::strcpy(text, "hello");
    // The fragment starts 8 bytes before the address handed out. With those 8 bytes the request
    // needs 108, which selects the 128-byte class, eight to a block.
    uint8_t* frag = reinterpret_cast<uint8_t*>(text) - 8;
    // Builds the full expected dump; detail goes directly below the line of the fragment block,
    // the only place where the three dumps differ.
    auto map = [&](const std::string& detail) {
        std::string s = "*** Memory Map ***\n";
        s += Line("#0x%08" PRIXPTR "--(1K)--0x%08" PRIXPTR ": LOCK=1 [Memory Heap Header]\n", uintptr_t(h),
                  uintptr_t(h + 1023));
        // Blocks 1 to 4 form one free run and share a line. The fragment took block 5, the highest
        // free one.
        s += Line(" 0x%08" PRIXPTR "--(4K)--0x%08" PRIXPTR ": FREE\n", uintptr_t(h + 1024), uintptr_t(h + 5 * 1024 - 1));
        s += Line("*0x%08" PRIXPTR "--(1K)--0x%08" PRIXPTR ": FRAG=128 USED=1/8\n", uintptr_t(h + 5 * 1024),
                  uintptr_t(h + 6 * 1024 - 1));
        s += detail;
        // Unlike the free run, the ten master-pointer blocks get a line each.
        for (int b = 6; b < 16; ++b)
            s += Line("#0x%08" PRIXPTR "--(1K)--0x%08" PRIXPTR ": LOCK=1 [Master Pointer Block]\n",
                      uintptr_t(h + b * 1024), uintptr_t(h + (b + 1) * 1024 - 1));
        return s + "******************\n";
    };
    const std::string prefix =
        Line("   -0x%08" PRIXPTR "--0x%08" PRIXPTR ": ", uintptr_t(frag), uintptr_t(frag + 127));
    struct Row {
        const char* name;
        void (*dump)(tova_bool);
        tova_bool detail;
        std::string expected;
    } rows[] = {
        {"map", tova_std_memory_debug_dump_map, tova_false, map("")},
        {"map with fragments", tova_std_memory_debug_dump_map, tova_true, map(prefix + "[TString]\n")},
        {"contents", tova_std_memory_debug_dump_contents, tova_true, map(prefix + "[TString] \"hello\"\n")},
    };
    for (const Row& row : rows) {
        // The debug text accumulates, so without this a row would be compared with the earlier
        // dumps as well.
        TovaClearDebugText();
        row.dump(row.detail);
        EXPECT_EQ(TovaDebugText(), row.expected) << row.name;
    }
    tova_std_memory_free(text);
}

TEST_F(DebugTest, DetailListsEveryUsedFragment)
{
    std::vector<void*> frags;
    for (int i = 0; i < 8; ++i)
        frags.push_back(tova_std_memory_alloc(100));  // all eight of one block handed out
    // Freeing one from the middle leaves a hole that the listing must skip and then continue past.
    tova_std_memory_free(frags[3]);
    TovaClearDebugText();
    tova_std_memory_debug_dump_map(tova_true);
    std::string text = TovaDebugText();
    size_t lines = 0;
    // Three spaces before the dash occur only in fragment lines, so block lines are not counted.
    for (size_t at = text.find("   -0x"); at != std::string::npos; at = text.find("   -0x", at + 1))
        ++lines;
    EXPECT_EQ(lines, 7u);
    EXPECT_NE(text.find("FRAG=128 USED=7/8"), std::string::npos);
    for (size_t i = 0; i < frags.size(); ++i)
        if (i != 3)
            tova_std_memory_free(frags[i]);
}

TEST_F(DebugTest, StatisticsCountEveryBlock)
{
    // 300 fragments with 300 different category words: more rows than the table holds.
    std::vector<void*> frags;
    uint32_t saved = gTova_MemoryFrom;
    for (uint32_t i = 0; i < 300; ++i) {
        // Each word is different, so no two fragments can share a row. At 16 bytes each, 64 fit in
        // a block, and 300 take all five free blocks.
        gTova_MemoryFrom = 0x10000 + i;
        void* p = tova_std_memory_alloc(8);
        // Leaving the loop instead of asserting here lets the saved category be restored before
        // the size check can end the test.
        if (!p)
            break;
        frags.push_back(p);
    }
    gTova_MemoryFrom = saved;
    ASSERT_EQ(frags.size(), 300u);
    TovaClearDebugText();
    tova_std_memory_debug_dump_statistics();
    // The total must be 11264 + 4800 = 16064 bytes, including the blocks that found no row in the
    // table.
    std::string text = TovaDebugText();
    // The map run, ten master-pointer blocks and 300 fragments.
    EXPECT_NE(text.find(Line("size = %8d, num = %4d, TOTAL\n", 11 * 1024 + 300 * 16, 311)), std::string::npos);
    size_t rows = 0;
    for (size_t at = text.find("from = "); at != std::string::npos; at = text.find("from = ", at + 1))
        ++rows;
    // The rows are the map and 254 fragments; the other 46 fragments appear in the total only.
    EXPECT_EQ(rows, 255u);
    // The table filled up before the master-pointer blocks were reached; the
    // largest row (the map) is printed last, just above the total.
    EXPECT_EQ(text.find("from = [Master Pointer Block]\n"), std::string::npos);
    const std::string mapRow = Line("size = %8d, num = %4d, from = [Memory Heap Header]\n", 1024, 1);
    size_t map = text.find(mapRow);
    ASSERT_NE(map, std::string::npos);
    // No further row may follow the map's, which proves that it is the last.
    EXPECT_EQ(text.find("from = ", map + mapRow.size()), std::string::npos);
    for (void* p : frags)
        tova_std_memory_free(p);
}

TEST_F(DebugTest, Lookups)
{
    // 600 bytes exceed the largest fragment, so this takes a whole block and leaves four free.
    void* p = tova_std_memory_alloc(600);
    EXPECT_EQ(tova_tank_memory_debug_memory_to_tank(p), MainTank());
    int local = 0;
    TovaClearDebugText();
    EXPECT_EQ(tova_tank_memory_debug_memory_to_tank(&local), nullptr);
    EXPECT_EQ(TovaDebugText(), Line("tova_tank_memory_debug_memory_to_tank: in_addr = 0x%" PRIxPTR ": invalid tank = 0x0\n",
                                    uintptr_t(&local)));
    int32_t index = -1, count = -1;
    EXPECT_TRUE(tova_std_memory_debug_tank_index(MainTank(), &index, &count));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(tova_std_memory_debug_tank_index(reinterpret_cast<TTank*>(&local), &index, &count));
    {
        TovaExpectAsserts asserts;
        EXPECT_FALSE(tova_std_memory_debug_tank_index(MainTank(), nullptr, &count));
        EXPECT_TRUE(asserts.Saw("out_tanknum"));
        // An address outside every tank reports an assert and yields category word 0.
        EXPECT_EQ(tova_std_memory_debug_from(&local), 0u);
        EXPECT_TRUE(asserts.Saw("tank"));
    }
    // Four free blocks, one fragment block of 504-byte fragments with one free, and a free run.
    int32_t largest = 0;
    // With its 8 extra bytes this needs 508, so a free block is cut into two 512-byte fragments.
    // Three blocks stay free, and the unused fragment counts with its 504 usable bytes: 3072 + 504
    // = 3576.
    void* q = tova_std_memory_alloc(500);
    EXPECT_EQ(tova_std_memory_free_bytes(&largest), 3 * 1024 + 504);
    // The largest run is given in blocks, while the function's result is in bytes.
    EXPECT_EQ(largest, 3);
    tova_std_memory_free(q);
    tova_std_memory_free(p);
}

}  // namespace
