// The regular expressions and the character sets in one unit: one set of character-set ids.
#include <gtest/gtest.h>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libtova/regexp/tova_re_charset.h"
#include "tova/libtova/regexp/tova_regexp.h"

namespace {

// A unit such as the script engine includes both; the ids the expressions
// read texts in are the character-set registry's own.
TEST(RegExpCharSetHeaders, ShareTheCharacterSetIds)
{
    static_assert(TOVA_CHARSET_SHIFT_JIS == 1 && TOVA_CHARSET_EUC_JP == 2 && TOVA_CHARSET_UTF_8 == 32);
    const uint8_t text[] = {0x93, 0xFA, 'a'};
    tova_re_code code = -1;
    EXPECT_EQ(TRECharSet_WideRead(&code, text, 3, TOVA_CHARSET_SHIFT_JIS), 2);
    EXPECT_EQ(code, 0x93FA);
    EXPECT_EQ(CharSet_CountChars(reinterpret_cast<const char*>(text), 3, TOVA_CHARSET_SHIFT_JIS), 2);
}

}  // namespace
