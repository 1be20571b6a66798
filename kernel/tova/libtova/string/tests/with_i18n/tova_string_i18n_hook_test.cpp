// The character-set library's own routines registered through the strings'
// hook, as its start registers them.
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libtova/string/tests/tova_string_test_support.h"
#include "tova/libtova/string/tova_string_charset.h"

namespace {

TEST_F(TovaStringTest, CharSetLibraryRoutinesFitTheHook)
{
    String_SetCharSetHooks({CharSetInfo_GetLangSet, CharSet_LangSetArchetype,
                            [](int32_t id) { return int32_t(CharSetInfo_IDToInfo(id)->fMaxBytes); },
                            CharSet_BoundaryLength, CharSet_ConvertSS});
    const TCharSetInfo* ascii = CharSetInfo_LookupName("US-ASCII", 8);
    ASSERT_NE(ascii, nullptr);
    int32_t archetype = -7;
    const TString s = String_NewConvertedSS("plain text", 10, TCharSetInfo_ID(ascii), &archetype);
    String_SetCharSetHooks({});
    ASSERT_TRUE(s);
    EXPECT_EQ(Text(s), "plain text");
    EXPECT_EQ(archetype, CharSet_LangSetArchetype(TCharSetInfo_LangSet(ascii)));
    tova_std_vhandle_free(s);
}

}  // namespace
