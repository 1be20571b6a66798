// Conversion sizes: the size query of every pair of character sets is never smaller than the write.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class ConvertSizeTest : public TovaTankTest {};

// Random text leaning to the byte ranges of multi-byte characters, so that
// four-byte GB 18030 characters and cut-off last characters come often.
std::string RandomText(std::mt19937& rng)
{
    static constexpr uint8_t kPicks[] = {0x00, 0x1B, 0x24, 0x28, 0x30, 0x39, 0x41, 0x42, 0x7F, 0x80,
                                         0x81, 0x8E, 0x8F, 0xA1, 0xC2, 0xD8, 0xDC, 0xE3, 0xEF, 0xFE, 0xFF};
    std::string text(rng() % 24, '\0');
    for (char& c : text) {
        const uint32_t r = rng();
        c = char((r & 3) == 0 ? kPicks[(r >> 2) % sizeof kPicks] : (r >> 8));
        if ((r & 0x30) == 0x10)
            c = char(0x30 + (r >> 16) % 10);  // GB 18030's second and fourth bytes
    }
    return text;
}

TEST_F(ConvertSizeTest, SizeQueryCoversTheWriteForEveryPair)
{
    std::mt19937 rng(26);
    std::vector<std::string> texts = {"\x81\x30\x81\x30", "\x81", "\x81\x30", "\xA1", "a\x84\x31\xA4\x39"};
    for (int i = 0; i < 120; ++i)
        texts.push_back(RandomText(rng));
    int32_t short_queries = 0;
    for (int32_t source = 0; source < TOVA_CHARSET_COUNT; ++source)
        for (int32_t target = 0; target < TOVA_CHARSET_COUNT; ++target)
            for (const std::string& text : texts) {
                TTextSlice span{text.data(), int32_t(text.size())};
                const int32_t size = CharSet_ConvertSS(nullptr, &span, target, source);
                if (size < 0)
                    continue;
                // Exactly the size asked for: a longer write is caught by the sanitizer build.
                std::unique_ptr<char[]> buffer(new char[size_t(size > 0 ? size : 1)]);
                span = TTextSlice{text.data(), int32_t(text.size())};
                const int32_t written = CharSet_ConvertSS(size > 0 ? buffer.get() : nullptr, &span, target, source);
                if (written > size && short_queries++ < 5)
                    ADD_FAILURE() << "from " << source << " to " << target << ": size " << size << ", wrote "
                                  << written << " of " << testing::PrintToString(text);
            }
    EXPECT_EQ(short_queries, 0);
}

TEST_F(ConvertSizeTest, SizeQueryOfAHugeTextFailsRatherThanWrapping)
{
    // Fixed-width texts are counted by their length alone, so these are never read.
    static const char kText[16] = {};
    const struct {
        int32_t source, target, length;
    } rows[] = {
        {TOVA_CHARSET_UCS_2, TOVA_CHARSET_UTF_8, 0x7FFFFFFE},  // 6 x 1,073,741,823 bytes
        {TOVA_CHARSET_UCS_4, TOVA_CHARSET_UTF_8, 0x7FFFFFFC},
        {TOVA_CHARSET_UCS_2, TOVA_CHARSET_UTF_16BE, 0x7FFFFFFE},
    };
    for (const auto& r : rows) {
        TTextSlice span{kText, r.length};
        EXPECT_EQ(CharSet_ConvertSS(nullptr, &span, r.target, r.source), TOVA_E_NOMEM) << r.source << " to " << r.target;
        EXPECT_EQ(span.len, 0);
    }
    // Up to the limit the size is still given.
    TTextSlice span{kText, 0x3FFFFFFE};
    EXPECT_EQ(CharSet_ConvertSS(nullptr, &span, TOVA_CHARSET_UTF_16BE, TOVA_CHARSET_UCS_2), 0x7FFFFFFC);
    span = TTextSlice{kText, INT32_MAX};
    EXPECT_EQ(CharSet_ConvertSS(nullptr, &span, TOVA_CHARSET_ISO_8859_1, 15), INT32_MAX);  // from ISO-8859-2
}

TEST_F(ConvertSizeTest, SizeQueryTakesACutOffCharacterThatMakesNothing)
{
    // Callers hold such bytes back themselves until the rest of the character comes.
    TTextSlice span{"\x82", 1};
    EXPECT_EQ(CharSet_ConvertSS(nullptr, &span, TOVA_CHARSET_UTF_8, TOVA_CHARSET_SHIFT_JIS), 0);
    EXPECT_EQ(span.len, 1);
}

}  // namespace
