// The symbol alphabet and what reads it: code texts, assignment and operand
// classes, keyword and punctuator lookup, the message formatter.
#include <string>

#include "script/tests/tjs_test_support.h"
#include "script/tjs_symbols.h"
#include "script/tjs_util.h"

namespace {

// Checks the tables that turn symbol codes into text, flags and binding levels, and the readers
// that turn source text back into codes. Two helpers serve the value-based tests: one builds a
// bare value from a code, the other prints it. Most tests walk a table of inputs and expected
// results, and print the failing input. Lookups are checked for the matched length as well as the
// code, since a scanner advances by it.
class SymbolTest : public ScriptTest {
protected:
    // Prints twice: the null call only measures, and the second call must report the same length
    // for the buffer sized from the first.
    std::string Code(const TJSValue& v)
    {
        const int32_t n = TJSValue_PrintCode(nullptr, &v);
        std::string text(size_t(n), '?');
        EXPECT_EQ(TJSValue_PrintCode(text.data(), &v), n);
        return text;
    }
    static TJSValue Kind(int32_t kind, int32_t word1 = 0)
    {
        TJSValue v{};
        v.fKind = kind;
        v.fWord1 = word1;
        return v;
    }
};

TEST_F(SymbolTest, CodesPrintAsTheirDisplayNames)
{
    // The identifier cases below hold this name as a bare number in their first word, so it has to
    // stay in scope until the loop is done.
    Name name("width");
    const struct {
        TJSValue v;
        const char* text;
    } cases[] = {
        {Kind(JS_RSRV_BREAK), "break"},     {Kind(JS_RSRV_WITH), "with"},      {Kind(JS_OP_NOT), "!"},
        {Kind(JS_OP_USHRASSIGN), ">>>="},   {Kind(JS_OP_HTMLCOMMENT), "<!--"}, {Kind(JS_OP_BITNOT), "~"},
        {Kind(JS_OP_ADD), ""},              {Kind(JS_OP_PUTMEMBER), ""},       {Kind(JS_PRM_ID, int32_t(TJSFixed(name))), "width"},
        {Kind(JS_PRM_DOTID, int32_t(TJSFixed(name))), "width"},
        {Kind(JS_PRM_LEFTID, int32_t(TJSFixed(name))), "width"},
        {Kind(JS_PRM_INT, -12), "-12"},     {Kind(JS_PRM_NULL), "null"},       {Kind(JS_INST_END), "[unknown type]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Code(c.v), c.text) << c.v.fKind;
    // Names differ from printed values: JS_INST_END prints as "[unknown type]" as a value but is
    // named "end of code".
    EXPECT_STREQ(TJSSymbol_Name(JS_OP_CALL), "[call]");
    EXPECT_STREQ(TJSSymbol_Name(JS_SYM_STL), "[STL]");
    EXPECT_STREQ(TJSSymbol_Name(JS_INST_END), "end of code");
    EXPECT_STREQ(TJSSymbol_Name(JS_SYMBOL_COUNT), "");
}

TEST_F(SymbolTest, AssignmentsAndOperandsByTheirFlags)
{
    // Runs over every code, so a flag set on the wrong symbol fails just like a missing one.
    // Increments and decrements count as assignments because they write their operand.
    for (int32_t code = 0; code < JS_SYMBOL_COUNT; ++code) {
        const bool assign = code == JS_OP_ASSIGN || code == JS_OP_MODASSIGN || code == JS_OP_ANDASSIGN ||
                            code == JS_OP_MULASSIGN || code == JS_OP_ADDASSIGN || code == JS_OP_SUBASSIGN ||
                            code == JS_OP_DIVASSIGN || code == JS_OP_SHLASSIGN || code == JS_OP_SHRASSIGN ||
                            code == JS_OP_USHRASSIGN || code == JS_OP_XORASSIGN || code == JS_OP_ORASSIGN ||
                            code == JS_OP_INC || code == JS_OP_DEC || code == JS_OP_POSTINC || code == JS_OP_POSTDEC;
        EXPECT_EQ(TJSCode_IsAssign(code), assign) << code;
        const TJSValue v = Kind(code);
        // Operands are the codes 0 to 9 and JS_PRM_OBJECT, so renumbering the first ten symbols
        // breaks this check.
        EXPECT_EQ(TJSValue_IsOperand(&v), (code >= 0 && code <= 9) || code == JS_PRM_OBJECT) << code;
    }
}

TEST_F(SymbolTest, BindingLevelsOrderTheOperators)
{
    // A lower level binds tighter: multiplication sits below addition, so a + b * c groups as a +
    // (b * c).
    const auto level = [](int32_t s) { return TJSSymbol_Attr(s).fLevel; };
    EXPECT_LT(level(JS_OP_MUL), level(JS_OP_ADD));
    EXPECT_LT(level(JS_OP_ADD), level(JS_OP_SHL));
    EXPECT_LT(level(JS_RSRV_IN), level(JS_OP_EQ));
    EXPECT_LT(level(JS_OP_AND), level(JS_OP_OR));
    EXPECT_LT(level(JS_OP_QUESTION), level(JS_OP_ASSIGN));
    EXPECT_LT(level(JS_OP_ASSIGN), level(JS_OP_COMMA));
    // -1 groups from the right, as in a = (b = c); 1 groups from the left, as in (a - b) - c.
    EXPECT_EQ(TJSSymbol_Attr(JS_OP_ASSIGN).fAssoc, -1);
    EXPECT_EQ(TJSSymbol_Attr(JS_OP_SUB).fAssoc, 1);
    // A symbol that is no operator has level -1, which is below every real level, so a bare
    // comparison would take it for the tightest.
    EXPECT_EQ(level(JS_RSRV_THIS), -1);
    EXPECT_TRUE(TJSSymbol_Flags(JS_RSRV_IN) & kJSSym_Statement);
    EXPECT_TRUE(TJSSymbol_Flags(JS_RSRV_IN) & kJSSym_Binary);
    EXPECT_TRUE(TJSSymbol_Flags(JS_OP_REFDOT) & kJSSym_Binary);
    // Equality here, unlike the bit tests above, also proves that no other flag is set.
    EXPECT_EQ(TJSSymbol_Flags(JS_OP_RPAREN), kJSSym_Close);
    EXPECT_EQ(TJSSymbol_Flags(JS_OP_LPAREN), kJSSym_Open | kJSSym_IndexOrCall);
    EXPECT_EQ(TJSSymbol_Flags(JS_SYM_ST), 0u);  // beyond the attributed symbols
}

TEST_F(SymbolTest, KeywordsAreFoundByOneProbeAndExactText)
{
    // Relies on the reserved words having consecutive codes; each name must lead back to its own
    // code.
    for (int32_t k = JS_RSRV_BREAK; k <= JS_RSRV_WITH; ++k) {
        const char* name = TJSSymbol_Name(k);
        EXPECT_EQ(TJSSymbol_Keyword(name, int32_t(strlen(name))), k) << name;
    }
    // Near misses in length or letter case give 0, so a hit needs the whole text to agree, not
    // just a prefix.
    for (const char* text : {"breaks", "Break", "i", "fo", "withh", "undefine", "x", "instanceOf"})
        EXPECT_EQ(TJSSymbol_Keyword(text, int32_t(strlen(text))), 0) << text;
}

TEST_F(SymbolTest, PunctuatorsMatchTheLongestCandidate)
{
    // Only the matched characters are counted: ">>>=1" gives 4 and leaves the digit. A partial
    // match falls back to a shorter symbol, so "<!-x" is "<" with length 1, and "||=" is "||" with
    // the "=" left over.
    const struct {
        const char* text;
        int32_t symbol;
        int32_t length;
    } cases[] = {
        {">>>=1", JS_OP_USHRASSIGN, 4}, {">>>1", JS_OP_USHR, 3}, {">>=", JS_OP_SHRASSIGN, 3}, {"> >", JS_OP_GT, 1},
        {"<!--x", JS_OP_HTMLCOMMENT, 4}, {"<!-x", JS_OP_LT, 1},  {"<<=", JS_OP_SHLASSIGN, 3}, {"!==", JS_OP_SNE, 3},
        {"!=", JS_OP_NE, 2},             {"/*", JS_OP_BLOCKCOMMENT, 2}, {"//", JS_OP_LINECOMMENT, 2},
        {"/=", JS_OP_DIVASSIGN, 2},      {"||=", JS_OP_OR, 2},   {"~", JS_OP_BITNOT, 1},      {"#", 0, 0},
        {"a", 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that a miss has to store the 0 itself.
        int32_t n = -1;
        EXPECT_EQ(TJSSymbol_Punctuator(c.text, int32_t(strlen(c.text)), &n), c.symbol) << c.text;
        EXPECT_EQ(n, c.length) << c.text;
    }
    int32_t n = -1;
    EXPECT_EQ(TJSSymbol_Punctuator(">>>=", 2, &n), JS_OP_SHR);  // the length bounds the match
}

TEST_F(SymbolTest, MessagesReplaceOneDirective)
{
    Name name("foo");
    char buffer[64];
    // Only the first directive takes the argument, and the text stops at the next percent sign.
    // "%%" uses up that one turn, so "100%% sure %d" ends after "sure ". An unknown directive such
    // as %q vanishes, but the text after it is kept.
    const struct {
        const char* format;
        uintptr_t argument;
        const char* text;
    } cases[] = {
        {"%F is not a function", uintptr_t(TJSFixed(name)), "foo is not a function"},
        {"count %d", uintptr_t(-7), "count -7"},
        {"fail to convert %s to object", uintptr_t("null"), "fail to convert null to object"},
        {"%s then %% never", uintptr_t("a"), "a then "},
        {"100%% sure %d", 5, "100% sure "},
        {"odd %q directive", 0, "odd  directive"},
        {"plain", 0, "plain"},
    };
    for (const auto& c : cases) {
        const int32_t n = JSUtil_FormatMessage(buffer, int32_t(sizeof buffer), c.format, c.argument);
        EXPECT_STREQ(buffer, c.text) << c.format;
        EXPECT_EQ(n, int32_t(strlen(c.text)));
        // With a null buffer the call only measures, and must agree with the count of the real
        // run.
        EXPECT_EQ(JSUtil_FormatMessage(nullptr, 0, c.format, c.argument), n);
    }
    // A replacement that does not fit is left out; literal text that does not fit gives 0.
    EXPECT_EQ(JSUtil_FormatMessage(buffer, 8, "abc %s", uintptr_t("longer")), 4);
    // "abc " takes 4 of the 8 bytes; "longer" needs 6 more plus the terminator, so none of it is
    // written.
    EXPECT_STREQ(buffer, "abc ");
    EXPECT_EQ(JSUtil_FormatMessage(buffer, 4, "abcdef", 0), 0);
    // The result 0 does not mean an untouched buffer: three characters and the terminator fill its
    // 4 bytes.
    EXPECT_STREQ(buffer, "abc");
}

TEST_F(SymbolTest, FullWidthSpacesByCharacterSet)
{
    // The result is the byte length of the space, or 0 for none. Line ends are not spaces here,
    // and the same bytes can differ by character set: 81 40 is a space in Shift_JIS but not in
    // EUC-JP.
    const struct {
        const char* text;
        int32_t charset;
        int32_t length;
    } cases[] = {
        {"\t", kTJSCharSet_UTF8, 1},          {"\r", kTJSCharSet_UTF8, 0},        {"\n", kTJSCharSet_ShiftJIS, 0},
        {"\x81\x40", kTJSCharSet_ShiftJIS, 2}, {"\x81\x40", kTJSCharSet_EUCJP, 0}, {"\xA1\xA1", kTJSCharSet_EUCJP, 2},
        {"\xE3\x80\x80", kTJSCharSet_UTF8, 3}, {"\xE2\x80\x8B", kTJSCharSet_UTF8, 3},
        {"\xE2\x80\x8C", kTJSCharSet_UTF8, 0}, {"\xA0", kTJSCharSet_UTF8, 1},     {"\xA0", kTJSCharSet_ShiftJIS, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JSUtil_IsSpace(c.text, int32_t(strlen(c.text)), c.charset), c.length) << c.text;
    uint32_t code = 0;
    // The two bytes combine with the lead byte high, 0x82 and 0xA0 giving 0x82A0, and the
    // following x is not consumed.
    EXPECT_EQ(JSUtil_CharCode("\x82\xA0x", 3, kTJSCharSet_ShiftJIS, &code), 2);
    EXPECT_EQ(code, 0x82A0u);
    EXPECT_EQ(JSUtil_CharCode("", 0, kTJSCharSet_ShiftJIS, &code), 0);
    // The code still held 0x82A0 from the call before, so this proves that a zero length resets
    // it.
    EXPECT_EQ(code, 0u);
}

}  // namespace
