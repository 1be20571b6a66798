// The symbol alphabet: one numbering that serves as value kind, token kind,
// parser symbol and code operation, with each symbol's display name and, for
// symbols 0-114, its binding level, associativity and class flags. The lexer,
// the parser, the code records and the value printer all read these tables.
#pragma once

#include <cstdint>

enum TJSSymbol : int32_t {
    // 0-20 are the value kinds of tjs_value.h.
    JS_RSRV_BREAK = 21,
    JS_RSRV_CASE = 22,
    JS_RSRV_CATCH = 23,
    JS_RSRV_CONTINUE = 24,
    JS_RSRV_DEFAULT = 25,
    JS_RSRV_DELETE = 26,
    JS_RSRV_DO = 27,
    JS_RSRV_ELSE = 28,
    JS_RSRV_FALSE = 29,
    JS_RSRV_FINALLY = 30,
    JS_RSRV_FOR = 31,
    JS_RSRV_FUNCTION = 32,
    JS_RSRV_IF = 33,
    JS_RSRV_IN = 34,
    JS_RSRV_INSTANCEOF = 35,
    JS_RSRV_NEW = 36,
    JS_RSRV_NULL = 37,
    JS_RSRV_RETURN = 38,
    JS_RSRV_SWITCH = 39,
    JS_RSRV_THIS = 40,
    JS_RSRV_THROW = 41,
    JS_RSRV_TRUE = 42,
    JS_RSRV_TRY = 43,
    JS_RSRV_TYPEOF = 44,
    JS_RSRV_UNDEFINED = 45,
    JS_RSRV_VAR = 46,
    JS_RSRV_VOID = 47,
    JS_RSRV_WHILE = 48,
    JS_RSRV_WITH = 49,

    JS_OP_NOT = 50,            // !
    JS_OP_NE = 51,             // !=
    JS_OP_SNE = 52,            // !==
    JS_OP_MOD = 53,            // %
    JS_OP_MODASSIGN = 54,      // %=
    JS_OP_BITAND = 55,         // &
    JS_OP_AND = 56,            // &&
    JS_OP_ANDASSIGN = 57,      // &=
    JS_OP_LPAREN = 58,         // (
    JS_OP_RPAREN = 59,         // )
    JS_OP_MUL = 60,            // *
    JS_OP_MULASSIGN = 61,      // *=
    JS_OP_PLUS = 62,           // + (unary)
    JS_OP_INC = 63,            // ++ (prefix)
    JS_OP_ADDASSIGN = 64,      // +=
    JS_OP_COMMA = 65,          // ,
    JS_OP_MINUS = 66,          // - (unary)
    JS_OP_DEC = 67,            // -- (prefix)
    JS_OP_SUBASSIGN = 68,      // -=
    JS_OP_DOT = 69,            // .
    JS_OP_DIV = 70,            // /
    JS_OP_BLOCKCOMMENT = 71,   // /*
    JS_OP_LINECOMMENT = 72,    // //
    JS_OP_DIVASSIGN = 73,      // /=
    JS_OP_COLON = 74,          // :
    JS_OP_SEMICOLON = 75,      // ;
    JS_OP_LT = 76,             // <
    JS_OP_HTMLCOMMENT = 77,    // <!--
    JS_OP_SHL = 78,            // <<
    JS_OP_SHLASSIGN = 79,      // <<=
    JS_OP_LE = 80,             // <=
    JS_OP_ASSIGN = 81,         // =
    JS_OP_EQ = 82,             // ==
    JS_OP_SEQ = 83,            // ===
    JS_OP_GT = 84,             // >
    JS_OP_GE = 85,             // >=
    JS_OP_SHR = 86,            // >>
    JS_OP_SHRASSIGN = 87,      // >>=
    JS_OP_USHR = 88,           // >>>
    JS_OP_USHRASSIGN = 89,     // >>>=
    JS_OP_QUESTION = 90,       // ?
    JS_OP_LBRACKET = 91,       // [
    JS_OP_RBRACKET = 92,       // ]
    JS_OP_XOR = 93,            // ^
    JS_OP_XORASSIGN = 94,      // ^=
    JS_OP_LBRACE = 95,         // {
    JS_OP_BITOR = 96,          // |
    JS_OP_ORASSIGN = 97,       // |=
    JS_OP_OR = 98,             // ||
    JS_OP_RBRACE = 99,         // }
    JS_OP_BITNOT = 100,        // ~

    JS_OP_ADD = 101,           // binary +
    JS_OP_POSTINC = 102,       // postfix ++
    JS_OP_SUB = 103,           // binary -
    JS_OP_POSTDEC = 104,       // postfix --
    JS_OP_REFDOT = 105,        // . as a reference
    JS_OP_CALLPAREN = 106,     // ( opening a call
    JS_OP_CALLPAREN2 = 107,
    JS_OP_CALL = 108,          // the call record
    JS_OP_INDEX = 109,         // [ of a computed member
    JS_OP_INDEX2 = 110,
    JS_OP_ARRAYLIT = 111,      // [ opening an array literal
    JS_OP_OBJECTLIT = 112,     // { opening an object literal

    JS_SYM_NONTERM = 113,
    JS_OP_PUTMEMBER = 114,     // stores a literal's member
    JS_SYM_ST = 115,
    JS_SYM_STL = 116,
    JS_SYM_EXPR = 117,
    JS_SYM_VDL = 118,
    JS_SYM_VD = 119,
    JS_SYM_LABEL = 120,
    JS_SYM_CC = 121,
    JS_SYM_DC = 122,

    JS_INST_J = 123,
    JS_INST_JT = 124,
    JS_INST_JF = 125,
    JS_INST_POPWITH = 126,
    JS_INST_POPFINALLY = 127,
    JS_INST_FORIN = 128,
    JS_INST_GETPROP = 129,
    JS_INST_END = 130,

    JS_SYMBOL_COUNT = 131,
    JS_SYMBOL_ATTRIBUTED = 115,  // symbols 0-114 have attributes
};

inline constexpr int32_t kJSFirstKeyword = JS_RSRV_BREAK;
inline constexpr int32_t kJSKeywordCount = 29;
inline constexpr int32_t kJSFirstPunctuator = JS_OP_NOT;
inline constexpr int32_t kJSLastPunctuator = JS_OP_BITNOT;

// Class flags of a symbol.
enum : uint32_t {
    kJSSym_Statement = 0x1,
    kJSSym_Operand = 0x2,
    kJSSym_Binary = 0x8,
    kJSSym_Prefix = 0x10,
    kJSSym_Postfix = 0x20,
    kJSSym_Comment = 0x40,
    kJSSym_Open = 0x80,
    kJSSym_Close = 0x100,
    kJSSym_Call = 0x200,
    kJSSym_IndexOrCall = 0x400,
    kJSSym_Assign = 0x800,
    kJSSym_IncDec = 0x1000,
    kJSSym_Literal = 0x2000,
    kJSSym_ObjectLiteral = 0x4000,
};

struct TJSSymbolAttr {
    int8_t fLevel;  // lower binds tighter; -1 operands, 0 no operator
    int8_t fAssoc;  // 1 left, -1 right, 0 none
    uint16_t fFlags;
};

// The display name of a symbol 0-130, "" outside.
const char* TJSSymbol_Name(int32_t symbol);
// Attributes of a symbol 0-114; a zero record outside.
TJSSymbolAttr TJSSymbol_Attr(int32_t symbol);
uint32_t TJSSymbol_Flags(int32_t symbol);

// The keyword symbol (21-49) of a name, or 0.
int32_t TJSSymbol_Keyword(const char* text, int32_t length);
// The longest punctuator at text (symbol 50-100), with its byte length; 0 when none.
int32_t TJSSymbol_Punctuator(const char* text, int32_t length, int32_t* out_length);
