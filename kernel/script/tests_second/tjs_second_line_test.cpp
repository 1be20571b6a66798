// The script engine on the second line's core: the scripts both lines run
// alike, what the second line's binding gives of its own, and the core
// services the binding takes from the second line's modules.
#include "script/tests/tjs_line_scripts.h"

#include <cstring>

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

class SecondLineScriptTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(tova2::TFixedString_ResetTable());
    }
};

TEST_F(SecondLineScriptTest, RunsTheScriptsOfBothLines) { ExpectLineScripts(kScriptsOfBothLines); }

// The second line words its messages without full stops; its loop guard
// counts backward jumps only (an empty endless loop would hold the thread,
// so it is not run here); dates read through the core's date texts.
TEST_F(SecondLineScriptTest, GivesTheSecondLinesTexts)
{
    static constexpr LineScript kTexts[] = {
        {"noSuchName", "ReferenceError: noSuchName is not defined"},
        {"1 +", "syntax: missing expression"},
        {"var i = 0; while (true) i++;", "memory error"},
        {"Date.parse('Thu, 01 Jan 1970 00:00:10 GMT')", "10000"},
        {"isNaN(Date.parse('no date at all'))", "true"},
    };
    ExpectLineScripts(kTexts);
    EXPECT_FALSE(kTJSCore_LoopGuardCountsSameJump);
}

TEST_F(SecondLineScriptTest, KeepsItsBlocksUnderTheScriptCategories)
{
    // The engine's names are the second line's fixed strings: equal texts
    // share one, and the count follows retain and release.
    const TJSFixed a = TJSCore_FixedNew("length", 6, kTJSCategory_JS);
    const TJSFixed b = TJSCore_FixedNew("length", 6, kTJSCategory_JS);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(TJSCore_FixedRefCount(a), 2);
    EXPECT_EQ(TJSCore_FixedHash(a), uint32_t(tova2::TFixedString_HashCode(tova_handle{a})));
    char text[4];
    EXPECT_EQ(TJSCore_FixedCopy(a, text, 4), 6);
    EXPECT_EQ(std::string(text, 4), "leng");
    TJSCore_FixedRelease(b);
    EXPECT_EQ(TJSCore_FixedRefCount(a), 1);
    TJSCore_FixedRelease(a);
    // The empty name interns whether or not a text comes with it.
    const TJSFixed empty = TJSCore_FixedNew("", 0, kTJSCategory_JS);
    const TJSFixed none = TJSCore_FixedNew(nullptr, 0, kTJSCategory_JS);
    EXPECT_EQ(none, empty);
    TJSCore_FixedRelease(none);
    TJSCore_FixedRelease(empty);

    // A resizable block keeps its bytes when it grows.
    const TJSVBlock v = TJSCore_VBlockNew(8, kTJSCategory_String);
    ASSERT_NE(v, 0u);
    memcpy(TJSCore_VBlockLock(v), "abcdefgh", 8);
    TJSCore_VBlockUnlock(v);
    ASSERT_TRUE(TJSCore_VBlockResize(v, 5000));
    EXPECT_GE(TJSCore_VBlockSize(v), 5000);
    EXPECT_EQ(std::string(static_cast<const char*>(TJSCore_VBlockLock(v)), 8), "abcdefgh");
    TJSCore_VBlockUnlock(v);
    TJSCore_VBlockFree(v);
}

TEST_F(SecondLineScriptTest, PagedArraysGrowWithoutMovingTheirItems)
{
    TJSCoreArray* array = TJSCore_ArrayNew(16, kTJSCategory_ListContainer);
    ASSERT_NE(array, nullptr);
    char item[16] = {};
    for (int32_t i = 0; i < 600; ++i) {  // more than one 4 KB page
        item[0] = char(i);
        item[15] = char(i >> 8);
        ASSERT_EQ(TJSCore_ArrayAppend(array, item), i);
    }
    EXPECT_EQ(TJSCore_ArrayLength(array), 600);
    TJSCoreVisit visit;
    EXPECT_EQ(TJSCore_ArrayBeginVisit(array, 300, &visit), 600);
    const auto* at = static_cast<const char*>(TJSCore_ArrayVisitAt(array, 599, &visit));
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(uint8_t(at[0]) | uint8_t(at[15]) << 8, 599);
    EXPECT_EQ(TJSCore_ArrayVisitAt(array, 600, &visit), nullptr);
    TJSCore_ArrayEndVisit(array, &visit);
    item[0] = 'x';
    TJSCore_ArraySet(array, 10, item);
    char back[16];
    TJSCore_ArrayGet(array, 10, back);
    EXPECT_EQ(back[0], 'x');
    TJSCore_ArrayRemoveLast(array);
    EXPECT_EQ(TJSCore_ArrayLength(array), 599);
    TJSCore_ArrayDelete(array);
}

// Characters of the sets the lexer and the string built-ins read: a code
// unit out and back, the bytes of one character, and a set without it.
TEST_F(SecondLineScriptTest, ConvertsCodeUnitsOfEachSet)
{
    struct Case {
        int32_t charset;
        uint32_t code;
        const char* bytes;
    };
    const Case cases[] = {
        {kTJSCharSet_UTF8, 0x3042, "\xE3\x81\x82"},
        {kTJSCharSet_UTF8, 0x00E9, "\xC3\xA9"},
        {kTJSCharSet_UTF8, 0x0080, "\xC2\x80"},
        {kTJSCharSet_ShiftJIS, 0x3042, "\x82\xA0"},
        {kTJSCharSet_EUCJP, 0x3042, "\xA4\xA2"},
        {kTJSCharSet_ShiftJIS, 0x0041, "A"},
    };
    for (const Case& c : cases) {
        char out[4];
        const int32_t n = TJSCore_FromUCS2(c.code, c.charset, out);
        EXPECT_EQ(std::string(out, size_t(n > 0 ? n : 0)), c.bytes) << c.charset << " " << c.code;
        EXPECT_EQ(TJSCore_ToUCS2(c.bytes, int32_t(strlen(c.bytes)), c.charset), int32_t(c.code)) << c.charset;
        EXPECT_EQ(TJSCore_CharStep(c.bytes, int32_t(strlen(c.bytes)), c.charset), int32_t(strlen(c.bytes)));
    }
    char out[4];
    EXPECT_EQ(TJSCore_FromUCS2(0x3042, tova2::TOVA_CHARSET_ISO_8859_1, out), 0);
    // Bytes that are no one UCS-2 character.
    const struct {
        const char* bytes;
        int32_t length;
    } none[] = {{"\x80", 1}, {"ab", 2}, {"\xF0\x9F\x98\x80", 4}, {"\xE3\x81\x82\xE3\x81", 5}, {"", 0}};
    for (const auto& c : none)
        EXPECT_EQ(TJSCore_ToUCS2(c.bytes, c.length, kTJSCharSet_UTF8), -1) << c.length;
    EXPECT_EQ(TJSCore_CharStep("\xE3\x81", 2, kTJSCharSet_UTF8), 1);  // cut off: one byte
    EXPECT_EQ(TJSCore_CharStep("\xFF\x41", 2, kTJSCharSet_UTF8), 1);  // malformed: one byte
    EXPECT_EQ(TJSCore_CharStep("", 0, kTJSCharSet_UTF8), 0);
}

}  // namespace
