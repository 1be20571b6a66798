// Strings made from other blocks and code texts, and the token list.
#include <string>

#include "script/tests/tjs_test_support.h"
#include "script/tjs_list.h"
#include "script/tjs_symbols.h"

namespace {

class TextSourceTest : public ScriptTest {};

TEST_F(TextSourceTest, StringFromABlockStopsAtItsNulOrItsEnd)
{
    // Sizes count the nul of the literal: "abcd" with 5 copies four letters and the nul, giving
    // length 4. In "ab\0cd" the nul at index 2 ends the text, so the letters after it are dropped
    // and the length is 2.
    for (const auto& [bytes, size, text] : {std::tuple<const char*, int32_t, const char*>{"ab\0cd", 5, "ab"},
                                            {"abcd", 5, "abcd"}, {"", 1, ""}}) {
        const TJSVBlock h = TJSCore_VBlockNew(size, kTJSCategory_JS);
        ASSERT_NE(h, 0u);
        memcpy(TJSCore_VBlockLock(h), bytes, size_t(size));
        TJSCore_VBlockUnlock(h);
        const TJSString s = TJSString_NewFromHandle(h);
        ASSERT_NE(s, 0u);
        EXPECT_TRUE(TJSString_EqualsCS(s, text));
        EXPECT_EQ(TJSList_Length(s), int32_t(strlen(text)));
        TJSString_Release(s, -1);
        // The block is freed on its own after the string is released; making a string from a
        // handle does not hand the block over.
        TJSCore_VBlockFree(h);
    }
}

TEST_F(TextSourceTest, CodeTextsAppendAsTheParserPrintsThem)
{
    Name name("x");
    const TJSString s = TJSString_New(nullptr, 0);
    ASSERT_NE(s, 0u);
    TJSStringCursor c;
    TJSString_BeginEdit(s, &c);
    TJSValue codes[5] = {};
    codes[0].fKind = JS_RSRV_TYPEOF;
    codes[1].fKind = JS_PRM_ID;
    // An identifier's code carries the fixed-string handle of its name as a plain integer in
    // fWord1.
    codes[1].fWord1 = int32_t(TJSFixed(name));
    codes[2].fKind = JS_OP_ADD;  // a role variant prints nothing
    codes[3].fKind = JS_OP_SHRASSIGN;
    TJSValue_SetInt(&codes[4], 42);
    for (const TJSValue& v : codes)
        ASSERT_TRUE(TJSString_AppendCode(s, &c, &v));
    TJSValue text = Str(" 'q'");
    ASSERT_TRUE(TJSString_AppendCode(s, &c, &text));
    TJSString_EndEdit(s, &c);
    // The printer puts no blanks between codes: "typeof", "x", nothing, ">>=" and "42" run
    // together, and the one blank comes from the string value itself.
    EXPECT_TRUE(TJSString_EqualsCS(s, "typeofx>>=42 'q'"));
    TJSString_Release(s, -1);
    TJSValue_Release(&text);
}

TEST_F(TextSourceTest, TokenListKeepsItemsInOrderAndClearsWhole)
{
    TJSTokenList list;
    TJSTokenList_Init(&list, int32_t(sizeof(TJSValue)));
    for (int32_t i = 0; i < 5; ++i) {
        TJSValue v;
        TJSValue_SetInt(&v, i * 10);
        // This v ends with its pass, so the reads in the next loop depend on the list holding
        // copies of the items.
        ASSERT_NE(TJSTokenList_Append(&list, &v), 0u);
    }
    EXPECT_EQ(list.fCount, 5);
    for (int32_t i = 0; i < 5; ++i) {
        TJSValue v;
        ASSERT_TRUE(TJSTokenList_GetAt(&list, i, &v));
        EXPECT_EQ(v.fWord1, i * 10);
    }
    TJSValue v;
    EXPECT_FALSE(TJSTokenList_GetAt(&list, 5, &v));
    EXPECT_FALSE(TJSTokenList_GetAt(&list, -1, &v));
    TJSTokenList_Clear(&list);
    EXPECT_EQ(list.fCount, 0);
    EXPECT_EQ(list.fFirst, 0u);
    EXPECT_EQ(list.fLast, 0u);
    // An emptied list takes items again; the tank test's leak check sees the rest freed.
    ASSERT_NE(TJSTokenList_Append(&list, &v), 0u);
    TJSTokenList_Clear(&list);
}

}  // namespace
