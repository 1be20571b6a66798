// The host's navigation texts.
#include <gtest/gtest.h>

#include <string>

#include "application/win32/sk3atx/services/sk3atx_URLText.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

class URLTextTest : public Tova2MemoryTest {
protected:
    // The function's text, freed.
    static std::string Take(char* text)
    {
        // A mark of its own keeps a null pointer apart from an empty text, which is a valid
        // result.
        if (!text)
            return "<none>";
        // The copy has to be made before the block is freed.
        std::string copy(text);
        tova2::tova_std_memory_free(text);
        return copy;
    }
};

TEST_F(URLTextTest, DoubleByteCharactersBecomeTwoUpperCaseEscapes)
{
    const std::pair<const char*, const char*> rows[] = {
        {"http://example.jp/a?b=c", "http://example.jp/a?b=c"},
        {"http://x/\x82\xA0.html", "http://x/%82%A0.html"},
        // A trail byte that looks like a lead byte belongs to its character.
        {"\x88\x9F\x88\x9F", "%88%9F%88%9F"},
        // A lead byte at the end has no character to make.
        {"a\x82", "a\x82"},
        // Half-width katakana are single bytes.
        {"\xB1\xB2", "\xB1\xB2"},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(Take(EscapeDoubleByteChars(in)), out) << in;
}

TEST_F(URLTextTest, UnescapingFollowsItsOwnRules)
{
    // "%4" reads the missing digit as 0 and gives 4 * 16 = 64, an "@". "%00x" has the value 0, so
    // only the sign goes and "00x" stays; "%zz" takes the same path.
    const std::pair<const char*, const char*> rows[] = {
        {"a%%b", "a%b"},        {"%41%42", "AB"},     {"%zz", "zz"},  {"%4", "@"},
        {"100%", "100"},        {"%00x", "00x"},      {"%e3%81", "\xE3\x81"},
        {"no escapes", "no escapes"},                 {"", ""},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(Take(UnescapeURL(in)), out) << in;
}

TEST_F(URLTextTest, WithoutMemoryNothingIsMade)
{
    // The first function answers true only when a text was made, which tells the helper whether
    // the run succeeded or came back without memory.
    Tova2FailEachAllocation([] { return Take(EscapeDoubleByteChars("\x82\xA0")) != "<none>"; }, [] {});
    Tova2FailEachAllocation([] { return Take(UnescapeURL("%41")) != "<none>"; }, [] {});
}

TEST(CharacterFallback, ReplacementsByKind)
{
    struct Row {
        int32_t character;
        int32_t kind;
        int32_t result;
        std::string text;
    };
    // 159 and 160 test the upper edge of kind 4, 127 and 128 the lower one. 127 has a replacement
    // under kind 1 only, and 169 none under kind 2.
    const Row rows[] = {
        {127, 1, 1, " "},          {169, 1, 1, "(c)"}, {174, 1, 1, "(R)"}, {183, 1, 1, "\x81\x45"},
        {8226, 1, 1, "\x81\x45"},  {65, 1, 0, ""},     {128, 4, 1, "\x80"}, {159, 4, 1, "\x9F"},
        {160, 4, 0, ""},           {127, 4, 0, ""},    {169, 2, 0, ""},
    };
    for (const Row& r : rows) {
        char text[3] = {};
        int32_t length = -1;
        EXPECT_EQ(CharacterFallback(r.character, r.kind, text, &length), r.result) << r.character << "/" << r.kind;
        // Without a replacement neither the text nor the length is written, so there is nothing to
        // compare.
        if (r.result) {
            // Built from the length, because a replacement of three bytes leaves no room for an
            // ending 0.
            EXPECT_EQ(std::string(text, size_t(length)), r.text) << r.character;
        }
    }
}

}  // namespace
