#include "script/tjs_symbols.h"

#include <array>
#include <cstring>

namespace {

constexpr const char* kNames[JS_SYMBOL_COUNT] = {
    "NaN", "Infinity", "-Infinity", "<dbl>", "<int>", "0", "undefined", "null", "boolean", "string", "string",
    "object", "<dotid>", "[delay object]", "[native function]", "[function]", "<id>", "<leftid>", "<rsrv>", "<op>",
    "<LT>",
    // keywords
    "break", "case", "catch", "continue", "default", "delete", "do", "else", "false", "finally", "for", "function",
    "if", "in", "instanceof", "new", "null", "return", "switch", "this", "throw", "true", "try", "typeof",
    "undefined", "var", "void", "while", "with",
    // punctuators, in byte order
    "!", "!=", "!==", "%", "%=", "&", "&&", "&=", "(", ")", "*", "*=", "+", "++", "+=", ",", "-", "--", "-=", ".", "/",
    "/*", "//", "/=", ":", ";", "<", "<!--", "<<", "<<=", "<=", "=", "==", "===", ">", ">=", ">>", ">>=", ">>>",
    ">>>=", "?", "[", "]", "^", "^=", "{", "|", "|=", "||", "}", "~",
    // role variants
    "+<2>", "++<2>", "-<2>", "--<2>", ".<2>", "(<1>", "(<2>", "[call]", "[<1>", "[<2>", "[<3>", "{<2>",
    // parser symbols
    "[nonterm]", ".=2", "[ST]", "[STL]", "[Expr]", "[VDL]", "[VD]", "[LABEL]", "[CC]", "[DC]",
    // code pseudo-operations
    "JMP", "JT", "JF", "PopWith", "PopFinally", "FORIN", "GETPROP", "end of code",
};

struct AttrTable {
    std::array<TJSSymbolAttr, JS_SYMBOL_ATTRIBUTED> fAttr{};

    constexpr void Level(std::initializer_list<int32_t> symbols, int8_t level, int8_t assoc)
    {
        for (int32_t s : symbols) {
            fAttr[size_t(s)].fLevel = level;
            fAttr[size_t(s)].fAssoc = assoc;
        }
    }
    constexpr void Flag(std::initializer_list<int32_t> symbols, uint16_t flag)
    {
        for (int32_t s : symbols)
            fAttr[size_t(s)].fFlags = uint16_t(fAttr[size_t(s)].fFlags | flag);
    }
};

constexpr std::initializer_list<int32_t> kOperands = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 14, 15, 16, 17, JS_RSRV_FALSE, JS_RSRV_FUNCTION, JS_RSRV_NULL, JS_RSRV_THIS,
    JS_RSRV_TRUE, JS_RSRV_UNDEFINED, JS_OP_CALL, JS_OP_ARRAYLIT, JS_SYM_NONTERM,
};
constexpr std::initializer_list<int32_t> kCompoundAssign = {
    JS_OP_MODASSIGN, JS_OP_ANDASSIGN, JS_OP_MULASSIGN, JS_OP_ADDASSIGN, JS_OP_SUBASSIGN, JS_OP_DIVASSIGN,
    JS_OP_SHLASSIGN, JS_OP_SHRASSIGN, JS_OP_USHRASSIGN, JS_OP_XORASSIGN, JS_OP_ORASSIGN,
};

constexpr AttrTable MakeAttrs()
{
    AttrTable t;
    t.Level({JS_RSRV_DELETE, JS_RSRV_VOID, JS_RSRV_TYPEOF, JS_RSRV_NEW, JS_OP_NOT, JS_OP_BITNOT, JS_OP_PLUS,
             JS_OP_MINUS, JS_OP_INC, JS_OP_DEC, JS_OP_POSTINC, JS_OP_POSTDEC},
            1, -1);
    t.Level({JS_OP_MUL, JS_OP_DIV, JS_OP_MOD}, 2, 1);
    t.Level({JS_OP_ADD, JS_OP_SUB}, 3, 1);
    t.Level({JS_OP_SHL, JS_OP_SHR, JS_OP_USHR}, 4, 1);
    t.Level({JS_OP_LT, JS_OP_GT, JS_OP_LE, JS_OP_GE, JS_RSRV_IN, JS_RSRV_INSTANCEOF}, 5, 1);
    t.Level({JS_OP_EQ, JS_OP_NE, JS_OP_SEQ, JS_OP_SNE}, 6, 1);
    t.Level({JS_OP_BITAND}, 7, 1);
    t.Level({JS_OP_XOR}, 8, 1);
    t.Level({JS_OP_BITOR}, 9, 1);
    t.Level({JS_OP_AND}, 10, 1);
    t.Level({JS_OP_OR}, 11, 1);
    t.Level({JS_OP_QUESTION, JS_OP_COLON}, 12, -1);
    t.Level({JS_OP_ASSIGN}, 13, -1);
    t.Level(kCompoundAssign, 13, -1);
    t.Level({JS_OP_COMMA, JS_OP_PUTMEMBER, 19}, 14, 1);
    t.Level({JS_OP_LPAREN, JS_OP_RPAREN, JS_OP_LBRACKET, JS_OP_RBRACKET, JS_OP_LBRACE, JS_OP_RBRACE,
             JS_OP_CALLPAREN2, JS_OP_INDEX2},
            15, 1);
    t.Level(kOperands, -1, 0);

    t.Flag({JS_RSRV_BREAK, JS_RSRV_CASE, JS_RSRV_CATCH, JS_RSRV_CONTINUE, JS_RSRV_DEFAULT, JS_RSRV_DO,
            JS_RSRV_ELSE, JS_RSRV_FINALLY, JS_RSRV_FOR, JS_RSRV_FUNCTION, JS_RSRV_IF, JS_RSRV_IN, JS_RSRV_RETURN,
            JS_RSRV_SWITCH, JS_RSRV_THROW, JS_RSRV_TRY, JS_RSRV_VAR, JS_RSRV_WHILE, JS_RSRV_WITH, JS_OP_SEMICOLON,
            JS_OP_OBJECTLIT, 19},
           kJSSym_Statement);
    t.Flag(kOperands, kJSSym_Operand);
    for (int32_t s = 0; s < JS_SYMBOL_ATTRIBUTED; ++s)
        if (t.fAttr[size_t(s)].fLevel >= 2 && t.fAttr[size_t(s)].fLevel <= 14)
            t.Flag({s}, kJSSym_Binary);
    t.Flag({JS_OP_DOT, JS_OP_REFDOT, JS_OP_ADD, JS_OP_SUB}, kJSSym_Binary);
    t.Flag({JS_RSRV_DELETE, JS_RSRV_NEW, JS_RSRV_TYPEOF, JS_RSRV_VOID, JS_OP_NOT, JS_OP_PLUS, JS_OP_INC,
            JS_OP_MINUS, JS_OP_DEC, JS_OP_BITNOT},
           kJSSym_Prefix);
    t.Flag({JS_OP_POSTINC, JS_OP_POSTDEC}, kJSSym_Postfix);
    t.Flag({JS_OP_BLOCKCOMMENT, JS_OP_LINECOMMENT, JS_OP_HTMLCOMMENT}, kJSSym_Comment);
    t.Flag({JS_OP_LPAREN, JS_OP_LBRACKET, JS_OP_LBRACE}, kJSSym_Open);
    t.Flag({JS_OP_RPAREN, JS_OP_RBRACKET, JS_OP_RBRACE}, kJSSym_Close);
    t.Flag({JS_OP_CALLPAREN, JS_OP_CALLPAREN2}, kJSSym_Call);
    t.Flag({JS_OP_LPAREN, JS_OP_INDEX, JS_OP_INDEX2}, kJSSym_IndexOrCall);
    t.Flag({JS_OP_ASSIGN, JS_OP_POSTINC, JS_OP_POSTDEC}, kJSSym_Assign);
    t.Flag(kCompoundAssign, kJSSym_Assign);
    t.Flag({JS_OP_INC, JS_OP_DEC}, kJSSym_IncDec);
    t.Flag({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, kJSSym_Literal);
    t.Flag({11}, kJSSym_ObjectLiteral);
    return t;
}

constexpr AttrTable kAttrs = MakeAttrs();

constexpr int32_t KeywordHash(const char* text, int32_t length)
{
    return (length * 3 + uint8_t(text[length - 1]) * 11 + uint8_t(text[0])) % 128;
}

constexpr int32_t Length(const char* text)
{
    int32_t n = 0;
    while (text[n])
        ++n;
    return n;
}

struct KeywordTable {
    std::array<uint8_t, 128> fIndex{};
};

constexpr KeywordTable MakeKeywords()
{
    KeywordTable t;
    for (auto& slot : t.fIndex)
        slot = 255;
    for (int32_t k = 0; k < kJSKeywordCount; ++k) {
        const char* name = kNames[kJSFirstKeyword + k];
        t.fIndex[size_t(KeywordHash(name, Length(name)))] = uint8_t(k);
    }
    return t;
}

constexpr KeywordTable kKeywords = MakeKeywords();

// No two keywords share a slot, so one probe decides.
constexpr bool EveryKeywordHasItsOwnSlot()
{
    for (int32_t k = 0; k < kJSKeywordCount; ++k) {
        const char* name = kNames[kJSFirstKeyword + k];
        if (kKeywords.fIndex[size_t(KeywordHash(name, Length(name)))] != k)
            return false;
    }
    return true;
}
static_assert(EveryKeywordHasItsOwnSlot());

// The punctuators beginning with each byte: a run of the byte-ordered list.
struct PunctuatorRanges {
    std::array<uint8_t, 128> fFirst{};
    std::array<uint8_t, 128> fCount{};
};

constexpr PunctuatorRanges MakeRanges()
{
    PunctuatorRanges r;
    for (int32_t s = kJSFirstPunctuator; s <= kJSLastPunctuator; ++s) {
        const auto b = size_t(uint8_t(kNames[s][0]));
        if (!r.fCount[b])
            r.fFirst[b] = uint8_t(s);
        ++r.fCount[b];
    }
    return r;
}

constexpr PunctuatorRanges kRanges = MakeRanges();

}  // namespace

const char* TJSSymbol_Name(int32_t symbol) { return symbol >= 0 && symbol < JS_SYMBOL_COUNT ? kNames[symbol] : ""; }

TJSSymbolAttr TJSSymbol_Attr(int32_t symbol)
{
    return symbol >= 0 && symbol < JS_SYMBOL_ATTRIBUTED ? kAttrs.fAttr[size_t(symbol)] : TJSSymbolAttr{};
}

uint32_t TJSSymbol_Flags(int32_t symbol) { return TJSSymbol_Attr(symbol).fFlags; }

int32_t TJSSymbol_Keyword(const char* text, int32_t length)
{
    if (length <= 0)
        return 0;
    const uint8_t k = kKeywords.fIndex[size_t(KeywordHash(text, length))];
    if (k == 255)
        return 0;
    const char* name = kNames[kJSFirstKeyword + k];
    return int32_t(strlen(name)) == length && memcmp(name, text, size_t(length)) == 0 ? kJSFirstKeyword + k : 0;
}

int32_t TJSSymbol_Punctuator(const char* text, int32_t length, int32_t* out_length)
{
    *out_length = 0;
    if (length <= 0 || uint8_t(text[0]) >= 128)
        return 0;
    const auto b = size_t(uint8_t(text[0]));
    for (int32_t s = kRanges.fFirst[b] + kRanges.fCount[b] - 1; kRanges.fCount[b] && s >= kRanges.fFirst[b]; --s) {
        const int32_t n = int32_t(strlen(kNames[s]));
        if (n <= length && memcmp(kNames[s], text, size_t(n)) == 0) {
            *out_length = n;
            return s;
        }
    }
    return 0;
}
