// The rare-character and first-level kanji tests of the Japanese sets, by
// the JIS row of a character in each of the three encodings.
#include <string>

#include "tova/libtova/i18n/tova_charset_japanese.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

TEST(Tova2JapaneseClasses, RareAndFirstLevelKanjiByRow)
{
    struct Row {
        int32_t fCharSet;
        std::string fBytes;
        bool fRare, fKanji1;
    };
    const Row rows[] = {
        {1, "\x88\x9F", false, true},   // row 16, the first kanji
        {1, "\x98\x9F", false, false},  // row 48, second level
        {1, "\x82\xA0", false, false},  // row 4, hiragana
        {1, "\x85\x40", true, false},   // row 9, unassigned
        {1, "\xB1", true, false},       // half-width katakana
        {1, "\xF8\x9F", true, false},   // user-defined
        {2, "\xB0\xA1", false, true},   // row 16
        {2, "\xCF\xD3", false, true},   // row 47
        {2, "\xD0\xA1", false, false},  // row 48
        {2, "\xF5\xA1", true, false},   // row 85
        {2, "\x8E\xB1", true, false},   // half-width katakana
        {3, "\x1B$B\x30\x21", false, true},
        {3, "\x1B$B\x2F\x21", true, false},  // row 15
    };
    for (const Row& r : rows) {
        TCharSetDecoder decoder;
        TCharSetDecoder_Initialize(&decoder, r.fCharSet);
        TI18NChar ch{};
        int32_t at = 0;
        do {
            TCharSetDecoder_Decode(&decoder, r.fBytes.data() + at, int32_t(r.fBytes.size()) - at, &ch);
            at += ch.fBytes > 0 ? ch.fBytes : 1;
        } while (ch.fKind == TOVA_CHARKIND_DESIGNATION && at < int32_t(r.fBytes.size()));
        EXPECT_EQ(TI18NChar_IsRare(&ch) != 0, r.fRare) << r.fCharSet << " " << testing::PrintToString(r.fBytes);
        EXPECT_EQ(TI18NChar_IsFirstLevelKanji(&ch) != 0, r.fKanji1)
            << r.fCharSet << " " << testing::PrintToString(r.fBytes);
    }
}

}  // namespace
