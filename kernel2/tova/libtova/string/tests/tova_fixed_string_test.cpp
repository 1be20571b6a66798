// Fixed strings: sharing, reference counts, bucket chains, category history.
#include <string>
#include <vector>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_memory_neighbour.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

class Tova2FixedStringTest : public Tova2MemoryTest {
protected:
    static TFixedStringBlock Header(TFixedString fixed)
    {
        const auto* block = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(fixed));
        const TFixedStringBlock copy = *block;
        tova2::tova_std_handle_unlock(fixed);
        return copy;
    }
    static std::string Text(TFixedString fixed)
    {
        std::string text(TFixedString_Length(fixed), '?');
        EXPECT_EQ(tova_format_fixed_string(text.data(), fixed), int32_t(text.size()));
        return text;
    }
};

TEST_F(Tova2FixedStringTest, EqualTextsShareOneStringUntilTheLastRelease)
{
    const TFixedString a = FixedString_NewCS("shared");
    const TFixedString b = FixedString_NewSS("shared text", 6);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(Header(a).fRefCount, 2);
    EXPECT_EQ(tova2::tova_std_handle_size(a), 24);  // 6 + 13 bytes in a 32-byte fragment
    EXPECT_EQ(TFixedString_Delete(a), 1);
    EXPECT_EQ(Text(a), "shared");
    EXPECT_EQ(TFixedString_Delete(b), 0);
    const TFixedString again = FixedString_NewCS("shared");
    EXPECT_EQ(Header(again).fRefCount, 1);
    TFixedString_Delete(again);
    const TFixedString eleven = FixedString_NewCS("eleven byte");  // 24 bytes: still that fragment
    EXPECT_EQ(tova2::tova_std_handle_size(eleven), 24);
    TFixedString_Delete(eleven);
}

TEST_F(Tova2FixedStringTest, CaseMakesAnotherStringThatEqualsIgnoringCase)
{
    const TFixedString upper = FixedString_NewCS("Type");
    const TFixedString lower = FixedString_NewCS("type");
    EXPECT_NE(upper, lower);
    EXPECT_TRUE(TFixedString_IEqualsSS(upper, "tYPE", 4));
    EXPECT_FALSE(TFixedString_EqualsSS(upper, "type", 4));
    EXPECT_TRUE(TFixedString_EqualsSS(lower, "type", 4));
    EXPECT_FALSE(TFixedString_EqualsSS(lower, "typ", 3));
    TFixedString_Delete(upper);
    TFixedString_Delete(lower);
}

TEST_F(Tova2FixedStringTest, AnEmptyTextIsSharedLikeAnyOther)
{
    const TFixedString a = FixedString_NewSS("", 0);
    const TFixedString b = FixedString_NewCS("");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(TFixedString_Length(a), 0);
    EXPECT_EQ(TFixedString_HashCode(a), 0);
    TFixedString_Delete(a);
    TFixedString_Delete(b);
}

TEST_F(Tova2FixedStringTest, AChainRunsByLengthAndEqualLengthsByAge)
{
    // Four texts of lengths 3, 5, 5 and 4 that share a bucket, and one of
    // length 4 in the bucket next to it, made before the last.
    const int32_t bucket = tova_ss_hashcode("abc", 3) & 0xFF;
    std::vector<std::string> texts = {"abc"};
    for (const auto& [length, wanted] : {std::pair{5, bucket}, {5, bucket}, {4, bucket ^ 1}, {4, bucket}}) {
        for (int32_t i = 0;; ++i) {
            std::string t = std::to_string(i);
            t.insert(0, length - t.size(), 'x');
            if ((tova_ss_hashcode(t.data(), length) & 0xFF) == wanted && t != texts.back()) {
                texts.push_back(t);
                break;
            }
        }
    }
    std::vector<TFixedString> made;
    for (const std::string& t : texts)
        made.push_back(FixedString_NewSS(t.data(), int32_t(t.size())));
    const TFixedString s3 = made[0], s5a = made[1], s5b = made[2], s4 = made[4];
    EXPECT_EQ(Header(s3).fNext, s4);
    EXPECT_EQ(Header(s4).fNext, s5a);
    EXPECT_EQ(Header(s5a).fNext, s5b);
    EXPECT_FALSE(Header(s5b).fNext);
    EXPECT_EQ(TFixedString_HashCode(s4) & 0xFF, bucket);

    TFixedString_Delete(s4);
    EXPECT_EQ(Header(s3).fNext, s5a);
    TFixedString_Delete(s3);
    EXPECT_EQ(FixedString_NewSS(texts[2].data(), 5), s5b);
    EXPECT_EQ(TFixedString_ChangeRefCount(s5b, -2), 0);
    TFixedString_Delete(s5a);
    TFixedString_Delete(made[3]);
}

TEST_F(Tova2FixedStringTest, TheCategoryWordKeepsTheLastFourDistinctHolders)
{
    struct Row {
        uint32_t holder;
        uint32_t word;
    };
    // The first holder makes the string under the fixed strings' own category (15).
    const Row rows[] = {{0x21, 0x210F}, {0x30, 0x210F30}, {0x21, 0x210F30}, {0x0F, 0x210F30},
                        {0x40, 0x210F3040}, {0x50, 0x0F304050}};
    std::vector<TFixedString> held;
    for (const Row& row : rows) {
        tova2::tova_memory_push_from(row.holder);
        held.push_back(held.empty() ? FixedString_NewCS("history") : FixedString_NewFS(held.front()));
        tova2::tova_memory_pop_from();
        EXPECT_EQ(tova_std_handle_get_from(held.front()), row.word) << std::hex << row.holder;
    }
    tova2::tova_memory_push_from(0x60);
    EXPECT_EQ(FixedString_NewCS("history"), held.front());
    tova2::tova_memory_pop_from();
    EXPECT_EQ(tova_std_handle_get_from(held.front()), 0x30405060u);
    EXPECT_EQ(TFixedString_ChangeRefCount(held.front(), -int32_t(held.size()) - 1), 0);

    // The largest fragment and a run of blocks keep their words elsewhere.
    for (const int32_t length : {2000, 3000}) {
        const std::string text(length, 'h');
        tova2::tova_memory_push_from(0x21);
        const TFixedString fixed = FixedString_NewSS(text.data(), length);
        tova2::tova_memory_pop_from();
        tova2::tova_memory_push_from(0x30);
        FixedString_NewFS(fixed);
        tova2::tova_memory_pop_from();
        EXPECT_EQ(tova_std_handle_get_from(fixed), 0x210F30u) << length;
        EXPECT_EQ(TFixedString_ChangeRefCount(fixed, -2), 0);
    }
}

TEST_F(Tova2FixedStringTest, ANilTextMakesANewStringOfZeroBytes)
{
    const TFixedString zeros = FixedString_NewSS("\0\0\0", 3);
    const TFixedString made = FixedString_NewSS(nullptr, 3);
    ASSERT_TRUE(made);
    EXPECT_NE(made, zeros);
    EXPECT_EQ(Header(zeros).fNext, made);  // after the older string of its length
    EXPECT_EQ(Text(made), std::string(3, '\0'));
    TovaExpectAsserts asserts;
    EXPECT_EQ(TFixedString_Delete(made), 0);
    EXPECT_EQ(TFixedString_Delete(zeros), 0);
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(Tova2FixedStringTest, LowerHeadFoldsTheFirstBytesOnly)
{
    struct Row {
        int32_t n;
        const char* text;
    };
    const Row rows[] = {{3, "abcDEF"}, {0, "ABCDEF"}, {9, "abcdef"}, {-1, "ABCDEF"}};
    for (const Row& row : rows) {
        TFixedString fixed = tova_handle_nil;
        ASSERT_EQ(FixedString_NewLowerHeadSS("ABCDEF", 6, row.n, &fixed), TOVA_E_OK);
        EXPECT_EQ(Text(fixed), row.text) << row.n;
        TFixedString_Delete(fixed);
    }
}

TEST_F(Tova2FixedStringTest, OverReleaseIsReportedAndStillFrees)
{
    const TFixedString fixed = FixedString_NewCS("once");
    TovaExpectAsserts asserts;
    EXPECT_EQ(TFixedString_ChangeRefCount(fixed, -2), -1);
    EXPECT_TRUE(asserts.Saw("in_count == 0"));
    // Freed: the same text is a new string of one reference.
    const TFixedString again = FixedString_NewCS("once");
    EXPECT_EQ(Header(again).fRefCount, 1);
    TFixedString_Delete(again);
}

TEST_F(Tova2FixedStringTest, OutOfMemoryGivesNoString)
{
    const std::string huge(9000000, 'H');  // more than the area holds
    EXPECT_FALSE(FixedString_NewSS(huge.data(), int32_t(huge.size())));
    TFixedString fixed = FixedString_NewCS("kept");
    TFixedString out = fixed;
    EXPECT_EQ(FixedString_NewLowerHeadSS(huge.data(), int32_t(huge.size()), 3, &out), TOVA_E_NOMEM);
    EXPECT_FALSE(out);
    TFixedString_Delete(fixed);
}

TEST_F(Tova2FixedStringTest, AStringMissingFromItsBucketIsReportedAndKept)
{
    // A block laid out as a fixed string that no bucket holds.
    const tova_handle stray = tova2::tova_std_handle_zeroalloc(TOVA_FIXED_STRING_HEADER + 4);
    auto* block = static_cast<TFixedStringBlock*>(tova2::tova_std_handle_lock(stray));
    block->fLength = 3;
    block->fRefCount = 1;
    tova2::tova_std_handle_unlock(stray);
    TovaExpectAsserts asserts;
    EXPECT_EQ(TFixedString_Delete(stray), 0);
    EXPECT_TRUE(asserts.Saw("tova_false"));
    EXPECT_EQ(tova2::tova_std_handle_size(stray), 24);  // still allocated
    tova2::tova_std_handle_free(stray);
}

}  // namespace
