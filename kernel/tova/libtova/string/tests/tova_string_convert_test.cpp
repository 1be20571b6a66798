// Converted strings: through the character-set hook, in chunks of whole characters.
#include <string>
#include <vector>

#include "tova/libtova/string/tests/tova_string_test_charsets.h"
#include "tova/libtova/string/tests/tova_string_test_support.h"

namespace {

using namespace test_charsets;

// Spells out what the test sets should produce: each narrow byte becomes itself and a dot, so
// "abc" gives "a.b.c." and the length doubles.
std::string Widened(const std::string& narrow)
{
    std::string wide;
    for (char c : narrow) wide += std::string{c, '.'};
    return wide;
}

TEST_F(TovaStringTest, NewConvertedGoesToTheArchetype)
{
    // The conversion works only while this object lives; the test without it below sees the calls
    // fail.
    ScopedTestCharSets sets;
    const struct {
        const char* name;
        std::string text;
        int32_t charset;
        std::string converted;
        int32_t archetype;
    } rows[] = {
        {"narrow into wide", "abc", kNarrow, "a.b.c.", kWide},
        {"wide into narrow", "a.b.c.", kWide, "abc", kNarrow},
        {"empty", "", kNarrow, "", kWide},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts at a value that no row expects, so the comparison shows that the call wrote the
        // archetype, for the empty text too.
        int32_t archetype = -7;
        const TString s = String_NewConvertedSS(row.text.data(), int32_t(row.text.size()), row.charset, &archetype);
        ASSERT_TRUE(s);
        EXPECT_EQ(Text(s), row.converted);
        EXPECT_EQ(archetype, row.archetype);
        tova_std_vhandle_free(s);
    }
    {
        TovaExpectAsserts asserts;  // a set without a language set has no archetype
        // Starts at 0 and must come back as -1, so a failing call does not leave the old value
        // behind.
        int32_t archetype = 0;
        EXPECT_FALSE(String_NewConvertedSS("abc", 3, kAnon, &archetype));
        EXPECT_TRUE(asserts.Saw("arch_chset >= 0"));
        EXPECT_EQ(archetype, -1);
    }
}

TEST_F(TovaStringTest, ConvertedWithoutServicesFails)
{
    const TString s = String_NewCS("keep");
    TStringCookie c;
    TStringCookie_Open(s, &c);
    // A failing append must still set the count, from -1 to 0. The cookie stays usable: it closes
    // normally and the text is unchanged.
    int32_t appended = -1;
    EXPECT_FALSE(TStringCookie_AppendConvertedSS(s, &c, "abc", 3, kWide, kNarrow, &appended));
    EXPECT_EQ(appended, 0);
    TStringCookie_Close(s, &c);
    EXPECT_EQ(Text(s), "keep");
    EXPECT_FALSE(String_NewConvertedSS("abc", 3, kNarrow, nullptr));
    tova_std_vhandle_free(s);
}

TEST_F(TovaStringTest, LongTextsConvertInWholeCharacterChunks)
{
    ScopedTestCharSets sets;
    const std::string narrow(120000, 'n');
    const std::string wide = Widened(std::string(40000, 'w'));
    const struct {
        const char* name;
        const std::string& text;
        int32_t target;
        int32_t source;
        // Narrow into wide takes 102400 / 2 = 51200 bytes at a time, and 17600 of the 120000 are
        // left. Wide into narrow takes a third, 34133, cut to the even 34132 because a wide
        // character has two bytes; 80000 - 2 * 34132 leaves 11736.
        std::vector<int32_t> chunks;  // 102400 / the target's most bytes, cut to whole source characters
        std::string converted;
    } rows[] = {
        {"narrow to wide", narrow, kWide, kNarrow, {51200, 51200, 17600}, Widened(narrow)},
        {"wide to narrow", wide, kNarrow, kWide, {34132, 34132, 11736}, std::string(40000, 'w')},
        {"same set in one chunk", narrow, kNarrow, kNarrow, {120000}, narrow},
        {"no language set in one chunk", narrow, kWide, kAnon, {120000}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The record of spans is shared by the rows, so the chunks of the row before must go
        // first.
        WrittenSpans().clear();
        const TString s = String_NewCS("<");
        TStringCookie c;
        TStringCookie_Open(s, &c);
        // The offset is the write position. 1 is just behind "<", which is why closing returns one
        // more than the converted size.
        c.fOffset = 1;
        int32_t appended = -1;
        EXPECT_TRUE(TStringCookie_AppendConvertedSS(s, &c, row.text.data(), int32_t(row.text.size()), row.target,
                                                    row.source, &appended));
        EXPECT_EQ(TStringCookie_Close(s, &c), 1 + int32_t(row.converted.size()));
        EXPECT_EQ(appended, int32_t(row.converted.size()));
        // A row that converts to nothing must have written no span at all, whatever its chunk list
        // says.
        EXPECT_EQ(WrittenSpans(), row.converted.empty() ? std::vector<int32_t>{} : row.chunks);
        // Compared inside EXPECT_TRUE, a mismatch does not print texts of up to 240000 bytes.
        EXPECT_TRUE(Text(s) == "<" + row.converted);
        tova_std_vhandle_free(s);
    }
}

TEST_F(TovaStringTest, NewConvertedOutOfMemoryLeavesNothing)
{
    ScopedTestCharSets sets;
    const std::string text(3000, 'x');
    TString made = tova_vhandle_nil;
    // The archetype pointer is null here, and the conversion must succeed without it once memory
    // suffices.
    const int delivered = TovaFailEachAllocation(
        [&] { return bool(made = String_NewConvertedSS(text.data(), 3000, kNarrow, nullptr)); },
        [&] { EXPECT_FALSE(made); }, [&] { tova_std_vhandle_free(made); });
    EXPECT_GT(delivered, 0);
    EXPECT_TRUE(Text(made) == Widened(text));
    tova_std_vhandle_free(made);

}

// A tank with little room: the string runs out of memory in the middle of a text.
class ConvertedFullTankTest : public TovaStringTest {
protected:
    int32_t TankBytes() const override { return 64 * 1024; }
    void TearDown() override
    {
        // Blocks are still listed here only if the test left early through an ASSERT. They are
        // freed before the base class ends its own part.
        for (void* p : fTaken) tova_std_memory_free(p);
        TovaStringTest::TearDown();
    }
    std::vector<void*> fTaken;
};

TEST_F(ConvertedFullTankTest, FailingChunkKeepsTheWholeChunksBefore)
{
    ScopedTestCharSets sets;
    WideMaxBytes() = 1024;  // chunks of 100 source bytes, 200 converted
    const std::string narrow(1000, 'n');
    const TString s = String_NewCS("");
    ASSERT_TRUE(s);
    TStringCookie c;
    TStringCookie_Open(s, &c);
    // Reserved before the tank is filled, so at least one chunk of 200 converted bytes fits.
    // Without it the first chunk could fail and nothing would be appended.
    ASSERT_TRUE(TStringCookie_Reserve(s, &c, 300));
    // Takes blocks until none of 500 bytes is left, so the string cannot grow to the full 2000
    // bytes.
    for (void* p; (p = tova_std_memory_alloc(500)) != nullptr;) fTaken.push_back(p);
    int32_t appended = -1;
    EXPECT_FALSE(TStringCookie_AppendConvertedSS(s, &c, narrow.data(), 1000, kWide, kNarrow, &appended));
    EXPECT_GT(appended, 0);
    EXPECT_LT(appended, 2000);
    EXPECT_EQ(appended % 200, 0);  // whole chunks only
    // The string began empty, so the write position and the appended count must agree after the
    // failure too.
    EXPECT_EQ(c.fOffset, appended);
    for (void* p : fTaken) tova_std_memory_free(p);
    // TearDown frees what is still listed, so without this the blocks would be freed twice.
    fTaken.clear();
    TStringCookie_Close(s, &c);
    EXPECT_TRUE(Text(s) == Widened(narrow).substr(0, size_t(appended)));
    tova_std_vhandle_free(s);
}

}  // namespace
