// The parser: a table-driven automaton for statements and an operator-
// precedence routine for expressions, which turn the lexer's tokens into flat
// arrays of code records in postfix order. Each function literal becomes a
// compiled function of its own; jumps go through a label table resolved once
// the parse is done. Syntax errors are SyntaxErrors with a message and the
// line they were found on.
#pragma once

#include <cstdint>

#include "script/tjs_lex.h"

// A code record has the token's shape: fValue.fKind is the operation (a
// symbol), fWord1 operand 1 (a value or a label / resolved index),
// fWords.fWord2 operand 2, fWords.fWord3 operand 3 (reference flag); a double
// or a compiled function (fPointer) takes the 8-byte slot instead.
using TJSCode = TJSToken;

enum : int32_t {
    JS_CODETYPE_GLOBAL = 0,
    JS_CODETYPE_FUNCTION = 2,
    JS_CODETYPE_FUNCTIONEXPRESSION = 3,
};

// Code record flags.
enum : uint32_t {
    kJSCode_ExpressionEnd = 0x1,
    kJSCode_Statement = 0x2,  // return, throw, break, continue
    kJSCode_SpanStart = 0x4,
    kJSCode_IfJump = 0x8,
    kJSCode_WhileJump = 0x10,
    kJSCode_ContinueJump = 0x20,
    kJSCode_BreakJump = 0x40,
    kJSCode_DoJump = 0x80,
    kJSCode_SwitchDefault = 0x100,
    kJSCode_ForUpdateJump = 0x200,  // a for loop's back jump after its update (whose value is no statement's)
};

// A label target: (array number << 24) + record index, unsigned, since the
// array numbers run up to 255.
inline constexpr int32_t kJSCodeArrayLimit = 0x1000000;
inline constexpr uint32_t kJSLabelUnset = 0xFFFFFFFFu;

struct TJSFunction {
    TJSFixed fName;  // nil: anonymous or global code
    int32_t fCodeKind;
    TJSCoreArray* fCode;  // the main array (array number 0)
    TJSCoreArray* fParams;    // TJSFixed, in order
    TJSCoreArray* fVars;      // TJSFixed of var declarations
    TJSCoreArray* fChildren;  // TJSFunction*, in source order, one reference each
    TJSCoreArray* fLabels;    // uint32_t targets, emptied once resolved
    int32_t fRefCount;
    TJSString fSource;  // the whole source, one reference
    int32_t fSourceOffset;
    int32_t fSourceLength;
    // The main array's records in one fixed block, made when the code first
    // runs (the records no longer change then), so that a fetch is an index.
    TJSCode* fFlat;
    // The formals' names in order in one fixed block (the references are the
    // parameter array's), made at the first call that passes them; dropped
    // when the formals change.
    TJSFixed* fFlatParams;
};

// Count 1 and an empty main array; nullptr when short (the source is then the caller's).
TJSFunction* TJSFunction_New(TJSContext* ctx, int32_t kind, TJSString source);
// At 0 frees the function, its records' values, names, children, labels and source.
int32_t TJSFunction_AddRef(TJSFunction* fn, int32_t delta);
inline int32_t TJSFunction_CodeLength(const TJSFunction* fn) { return TJSCore_ArrayLength(fn->fCode); }
inline void TJSFunction_CodeAt(const TJSFunction* fn, int32_t i, TJSCode* out) { TJSCore_ArrayGet(fn->fCode, i, out); }
// The records in one block (TJSFunction_CodeLength of them); nil when memory is short.
const TJSCode* TJSFunction_FlatCode(TJSFunction* fn);
// The formals' names (TJSCore_ArrayLength(fn->fParams) of them, at least one);
// nil when memory is short.
const TJSFixed* TJSFunction_FlatParams(TJSFunction* fn);
// The formals are about to change.
void TJSFunction_DropFlatParams(TJSFunction* fn);
// "function NAME(PARAMS) {SOURCE}"; nil when short.
TJSString TJSFunction_ToString(TJSFunction* fn);

// Lexes and compiles a source; nullptr when the state holds an error afterwards.
TJSFunction* JSParse_Compile(TJSThread* thr, const char* source, int32_t length, int32_t first_line, int32_t code_kind);
// Reads a comma-separated list of identifiers into fn's parameters; false with the error pending.
bool JSParse_ParseParameters(TJSThread* thr, TJSFunction* fn, const char* text, int32_t length);

// The pair table's lookup with the fallback states: the new state, 0 for none.
int32_t JSParse_Transition(int32_t state, int32_t symbol);
