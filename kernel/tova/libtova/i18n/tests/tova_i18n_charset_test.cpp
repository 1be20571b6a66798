// Character-set registry: lookups by name, id and MIB number; language sets; document state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_charsetlib.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

TEST(CharSetRegistry, RowsAreIndexedAndHashedLikeTheEngine)
{
    for (int32_t id = 0; id < TOVA_CHARSET_COUNT; ++id) {
        const TCharSetInfo* row = CharSetInfo_IDToInfo(id);
        const char* name = TCharSetInfo_Name(row);
        ASSERT_EQ(TCharSetInfo_ID(row), id);
        EXPECT_EQ(row->fBase.fNameLength, int32_t(std::strlen(name)));
        EXPECT_EQ(row->fBase.fHash16, uint16_t(tova_ss_ihash(name, row->fBase.fNameLength) & 0xFFFF)) << name;
        EXPECT_EQ(CharSetInfo_LookupName(name, row->fBase.fNameLength), row) << name;
        EXPECT_EQ(TCharSetInfo_DoesUseISO2022(row) != 0, id == TOVA_CHARSET_ISO_2022_JP);
    }
    EXPECT_STREQ(TCharSetInfo_Name(CharSetInfo_IDToInfo(19)), "koi8-r");
    EXPECT_EQ(CharSetInfo_IDToInfo(33)->fFlags, 6);
    EXPECT_EQ(CharSetInfo_IDToInfo(1)->fLeadClass, 0x40u);
}

TEST(CharSetRegistry, FindByName)
{
    struct Row {
        const char* name;
        int32_t id;  // -1: none
        bool lookup_finds;
    } rows[] = {
        {"shift_jis", 1, true},   {"SHIFT_JIS", 1, true},    {"X-SJIS", 1, false},     {"x-euc-jp", 2, false},
        {"utf8", -1, false},      {"ISO8859-1", 4, false},   {"iso-8859-8-I", 30, true}, {"UTF-8", 32, true},
        {"", -1, false},          {"UTF-8 ", -1, false},     {"iso-10646-ucs-4_le", 38, true},
    };
    for (const Row& r : rows) {
        const int32_t len = int32_t(std::strlen(r.name));
        const TCharSetInfo* found = CharSetInfo_FindByName(r.name, len);
        EXPECT_EQ(found ? TCharSetInfo_ID(found) : -1, r.id) << r.name;
        EXPECT_EQ(CharSetInfo_LookupName(r.name, len) != nullptr, r.lookup_finds) << r.name;
    }
}

TEST(CharSetRegistry, MIBNumbers)
{
    const int32_t rows[][2] = {{2084, 19}, {-1, -1}, {0, -1}, {3, 0},   {17, 1},
                               {106, 32},  {1014, 34}, {85, 30}, {1001, 37}};
    for (const auto& r : rows) EXPECT_EQ(CharSet_FromMIBEnum(r[0]), r[1]) << r[0];
}

TEST(CharSetRegistry, DefaultRowForUnknownIds)
{
    for (int32_t id : {39, -5, -1, 1000}) {
        const TCharSetInfo* row = CharSetInfo_IDToInfo(id);
        EXPECT_EQ(TCharSetInfo_ID(row), -1);
        EXPECT_EQ(TCharSetInfo_LangSet(row), -1);
        EXPECT_FALSE(TCharSetInfo_DoesUseISO2022(row));
        EXPECT_EQ(row->fCharWidth, 1);
        EXPECT_EQ(row->fMinBytes, 0);
        EXPECT_STREQ(TCharSetInfo_Name(row), "");
        EXPECT_EQ(CharSetInfo_GetLangSet(id), -1);
    }
}

TEST(CharSetRegistry, ByteClasses)
{
    struct Row {
        uint8_t byte;
        uint32_t mask;
    } rows[] = {
        {0x00, 0x10 | 0x100000 | 0x200000},
        {0x41, 0x1 | 0x80 | 0x1000 | 0x2000 | 0x100000 | 0x200000},
        {0x7F, 0x10 | 0x100000 | 0x200000},
        {0x8E, 0x8 | 0x40 | 0x80 | 0x100 | 0x800 | 0x1000 | 0x8000 | 0x100000 | 0x200000},
        {0xA0, 0x4 | 0x80 | 0x800 | 0x1000 | 0x8000 | 0x100000 | 0x200000},
        {0xD8, 0x2 | 0x4 | 0x20 | 0x80 | 0x200 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x200000},
        {0xFD, 0x2 | 0x4 | 0x800 | 0x1000 | 0x2000 | 0x80000 | 0x100000 | 0x200000},
        {0xFF, 0x4 | 0x100000 | 0x200000},
    };
    for (const Row& r : rows) EXPECT_EQ(gCharSet_ByteClass[r.byte], r.mask) << int(r.byte);
}

TEST(CharSetState, LanguageSetAndArchetype)
{
    int32_t pref = 0;
    CharSetLangPref_Initialize(&pref, 1);
    struct Row {
        int32_t id;
        int32_t langset, arch;
    } rows[] = {{32, 1, 1}, {19, 7, 0}, {4, 0, 4}, {12, 4, 12}, {10, 3, 9}, {77, 1, 1}, {38, 1, 1}};
    for (const Row& r : rows) {
        TCharSetState st;
        TCharSetState_Initialize(&pref, &st);
        EXPECT_EQ(st.fDeclared, -1);
        EXPECT_EQ(TCharSetState_ArchCharSet(&st), 0);  // not known yet
        TCharSetState_SetCharSet(&st, r.id);
        EXPECT_EQ(st.fCharSet, r.id);
        EXPECT_EQ(st.fLangSet, r.langset) << r.id;
        EXPECT_EQ(TCharSetState_ArchCharSet(&st), r.arch) << r.id;
        TCharSetState_SetCharSet(&st, -1);  // leaves it
        EXPECT_EQ(st.fCharSet, r.id);
        TCharSetState_Finalize(&st);
    }
    EXPECT_EQ(CharSet_LangSetArchetype(16), -1);
    EXPECT_EQ(CharSet_LangSetArchetype(-1), -1);
    CharSetLangPref_Finalize(&pref);
}

TEST(CharSetState, ConvertToArch)
{
    int32_t pref = 1;
    TCharSetState st;
    TCharSetState_Initialize(&pref, &st);
    const char in[] = "\x61\x62\x63\x82\xA0\x64\x65\x66";
    char out[32];
    TTextSlice span = {in, 8};
    EXPECT_EQ(TCharSetState_ConvertToArch(&st, nullptr, &span), 8);
    EXPECT_EQ(span.len, 8);
    EXPECT_EQ(TCharSetState_ConvertToArch(&st, out, &span), 3);
    EXPECT_EQ(span.len, 3);
    EXPECT_EQ(std::string(out, 3), "abc");

    // An EUC-JP document is kept in Shift_JIS.
    TCharSetState_SetCharSet(&st, TOVA_CHARSET_EUC_JP);
    const char euc[] = "\xA4\xA2\x41\xA4";
    span = {euc, 4};
    const int32_t n = TCharSetState_ConvertToArch(&st, out, &span);
    EXPECT_EQ(std::string(out, size_t(n)), "\x82\xA0\x41");
    EXPECT_EQ(span.len, 3);

    // So is a UTF-8 one; an emoji, which Shift_JIS lacks, leaves its mark.
    TCharSetState_SetCharSet(&st, TOVA_CHARSET_UTF_8);
    const char utf8[] = "\xE3\x81\x82\xF0\x9F\x98\x80!";
    span = {utf8, 8};
    const int32_t m = TCharSetState_ConvertToArch(&st, out, &span);
    EXPECT_EQ(std::string(out, size_t(m > 0 ? m : 0)), "\x82\xA0\x81\x40!");
    EXPECT_EQ(span.len, 8);
}

TEST(CharSetLib, StartAndEnd)
{
    EXPECT_EQ(CharSetLib_Initialize(), 1);
    CharSetLib_Finalize();
}

}  // namespace
