// The script lexer: one pass over a source in its character set into an array
// of token records, before parsing begins. Tokens carry their values (numbers,
// strings, names, regular expressions) with references that the parser takes
// over item by item.
#pragma once

#include <cstdint>

#include "script/tjs_engine.h"
#include "script/tjs_value.h"

// A token record; also the shape of a code record. The value's kind is the
// token's symbol. A line terminator holds the new line number in fWord1 and
// the offset after the terminator in fWords.fWord2.
struct TJSToken {
    TJSValue fValue;
    int32_t fOffset;  // of the first byte in the source
    int32_t fLength;  // in bytes
    uint32_t fFlags;  // 0 from the lexer; the parser's
    int32_t fLine;
};
static_assert(sizeof(TJSToken) == 32, "a token is eight words");

struct TJSLexArray {
    TJSCoreArray* fItems;
    TJSThread* fThread;
    // Leading items whose values the parser has taken over; -1 after a failed start.
    int32_t fParsedItems;
};

bool TJSLexArray_Init(TJSThread* thr, TJSLexArray* lex);
// Releases the values of the items not taken over, then the array.
void TJSLexArray_Finalize(TJSLexArray* lex);
inline int32_t TJSLexArray_Count(const TJSLexArray* lex) { return TJSCore_ArrayLength(lex->fItems); }
void TJSLexArray_Get(const TJSLexArray* lex, int32_t i, TJSToken* out);

// Lexes the whole source. False on a lexical error (a SyntaxError without
// message, its line set) or when memory ran out (the memory error); the array
// is then already freed.
bool JSLex_Tokenize(TJSThread* thr, TJSLexArray* lex, const char* source, int32_t length, int32_t first_line,
                    int32_t charset);
// Drops the reference a token's value holds.
void JSLex_ReleaseToken(TJSClass* cls, TJSToken* token);
