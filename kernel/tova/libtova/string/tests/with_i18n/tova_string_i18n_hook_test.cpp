// The character-set library's own routines registered through the strings'
// hook, as its start registers them.
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libtova/string/tests/tova_string_test_support.h"
#include "tova/libtova/string/tova_string_charset.h"

namespace {

// Runs String_NewConvertedSS with the library's real routines in the hook and compares the text
// and archetype it gives back. The hook is global to the string module, so each test withdraws it
// right after converting: a failed check of the result then cannot leave it registered for the
// next test.
TEST_F(TovaStringTest, CharSetLibraryRoutinesFitTheHook)
{
    String_SetCharSetHooks({CharSetInfo_GetLangSet, CharSet_LangSetArchetype,
                            [](int32_t id) { return int32_t(CharSetInfo_IDToInfo(id)->fMaxBytes); },
                            CharSet_BoundaryLength, CharSet_ConvertSS});
    const TCharSetInfo* ascii = CharSetInfo_LookupName("US-ASCII", 8);
    ASSERT_NE(ascii, nullptr);
    // Preset so that a conversion that never writes the archetype fails the comparison below.
    int32_t archetype = -7;
    const TString s = String_NewConvertedSS("plain text", 10, TCharSetInfo_ID(ascii), &archetype);
    String_SetCharSetHooks({});
    ASSERT_TRUE(s);
    EXPECT_EQ(Text(s), "plain text");
    EXPECT_EQ(archetype, CharSet_LangSetArchetype(TCharSetInfo_LangSet(ascii)));
    tova_std_vhandle_free(s);
}

TEST_F(TovaStringTest, LongISO2022JPTextConvertsWholeAcrossChunks)
{
    String_SetCharSetHooks({CharSetInfo_GetLangSet, CharSet_LangSetArchetype,
                            [](int32_t id) { return int32_t(CharSetInfo_IDToInfo(id)->fMaxBytes); },
                            CharSet_BoundaryLength, CharSet_ConvertSS});
    // Long enough to be converted in pieces, with a piece ending inside a run of kanji.
    std::string jis, sjis;
    for (int32_t block = 0; block < 120; ++block) {
        // ESC $ B switches to two-byte kanji and ESC ( B back to ASCII. A block is 3 + 600 + 3 + 2
        // = 608 bytes, 72,960 in all; its Shift-JIS form drops the escapes, giving 602 and 72,240.
        jis += "\x1B\x24\x42";
        for (int32_t i = 0; i < 300; ++i) jis += "\x30\x21", sjis += "\x88\x9F";
        // The literal is split because \x42A would be read as one hex escape.
        jis += "\x1B\x28\x42" "A\n";
        sjis += "A\n";
    }
    int32_t archetype = -7;
    const TString s = String_NewConvertedSS(jis.data(), int32_t(jis.size()), TOVA_CHARSET_ISO_2022_JP, &archetype);
    String_SetCharSetHooks({});
    ASSERT_TRUE(s);
    EXPECT_EQ(archetype, TOVA_CHARSET_SHIFT_JIS);
    // A mismatch prints the two sizes, not the whole texts.
    EXPECT_TRUE(Text(s) == sjis) << "converted " << Text(s).size() << " bytes of " << sjis.size();
    tova_std_vhandle_free(s);
}

TEST_F(TovaStringTest, ShiftedRunLongerThanAChunkConvertsInOnePiece)
{
    String_SetCharSetHooks({CharSetInfo_GetLangSet, CharSet_LangSetArchetype,
                            [](int32_t id) { return int32_t(CharSetInfo_IDToInfo(id)->fMaxBytes); },
                            CharSet_BoundaryLength, CharSet_ConvertSS});
    // The first piece ends before the run does, so it delivers nothing and takes nothing.
    std::string jis = "\x1B\x24\x42", sjis;
    // One unbroken run of 60,000 bytes, with no return to ASCII inside it where a piece could end.
    for (int32_t i = 0; i < 30000; ++i) jis += "\x30\x21", sjis += "\x88\x9F";
    jis += "\x1B\x28\x42";
    const TString s = String_NewConvertedSS(jis.data(), int32_t(jis.size()), TOVA_CHARSET_ISO_2022_JP, nullptr);
    String_SetCharSetHooks({});
    ASSERT_TRUE(s);
    EXPECT_TRUE(Text(s) == sjis) << "converted " << Text(s).size() << " bytes of " << sjis.size();
    tova_std_vhandle_free(s);
}

}  // namespace
