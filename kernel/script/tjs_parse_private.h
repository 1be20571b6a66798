// The parser's own records, shared by its statement and expression halves.
#pragma once

#include <cstdint>
#include <cstring>

#include "script/tjs_list.h"
#include "script/tjs_object.h"
#include "script/tjs_parse.h"
#include "script/tjs_string.h"
#include "script/tjs_symbols.h"
#include "script/tjs_util.h"
#include "script/tjs_pair_table.inc"

namespace tjs_parse_detail {

constexpr int32_t kEnd = -2;       // no token left
constexpr int32_t kUnread = -1;    // lookahead not read yet
constexpr int32_t kReduction = 67;  // states from here reduce when no pair applies
constexpr int32_t kMaxArrays = 255;
// Literals nest through the processor stack; past this depth the parse stops
// with the memory error rather than risk the stack.
constexpr int32_t kMaxNesting = 200;

// Expression flags.
enum : uint32_t {
    kExprCall = 0x1,
    kExprStopComma = 0x2,
    kExprStopIn = 0x4,
};

// Drops what a code record's value holds: a token's value, or the name of a
// var or catch record.
inline void ReleaseCode(TJSClass* cls, TJSCode* code)
{
    if (code->fValue.fKind == JS_RSRV_VAR || code->fValue.fKind == JS_RSRV_CATCH) {
        TJSCore_FixedRelease(TJSFixed(code->fValue.fWord1));
        code->fValue.fWord1 = 0;
        return;
    }
    JSLex_ReleaseToken(cls, code);
}

inline bool IsReferenceRecord(const TJSCode& code) { return code.fValue.fKind == JS_PRM_ID || code.fValue.fKind == JS_OP_DOT; }

// A name record becomes a left name, a member access a member reference.
inline void MakeReferenceRecord(TJSCode* code)
{
    code->fValue.fKind = code->fValue.fKind == JS_PRM_ID ? int32_t(JS_PRM_LEFTID) : int32_t(JS_OP_REFDOT);
}

inline int32_t Lookup(int32_t state, int32_t symbol)
{
    if (state <= 0 || symbol < 0)
        return 0;
    for (int32_t i = (state ^ symbol) % 128; i != 255;) {
        const uint8_t* e = kJSPairTable[i];
        if (e[0] == state && e[1] == symbol)
            return e[2];
        i = e[3];
    }
    return 0;
}

inline bool IsStatementStart(int32_t state)
{
    switch (state) {
    case 1: case 4: case 8: case 12: case 13: case 14: case 22: case 26: case 28: case 29: case 35: case 36:
    case 38: case 39: case 49: case 55: return true;
    default: return false;
    }
}

inline bool RetriesAsStatementStart(int32_t state)
{
    switch (state) {
    case 2: case 3: case 4: case 8: case 12: case 13: case 14: case 22: case 26: case 28: case 29: case 35:
    case 36: case 38: case 39: case 49: case 55: case 104: case 106: return true;
    default: return false;
    }
}

// One entry of the statement automaton's stack.
struct Entry {
    int32_t fState;
    int32_t fSymbol;  // lookahead: a symbol, kUnread or kEnd
    TJSToken fToken;  // the lookahead's token (its value is never held here)
    int32_t fLabel1;  // break target
    int32_t fLabel2;  // continue target, or a second label
    int32_t fLabel3;
    TJSFixed fName;   // a label's or a declared name (counted)
    int32_t fArray;   // a code array this entry keeps (for update, switch body), -1
    int32_t fOuter;   // the array the entry's construct emits into
    bool fTested;     // a for loop's test was compiled
};

// An operator waiting on the expression parser's stack.
struct Op {
    int32_t fOp;
    TJSToken fToken;
    int32_t fLabel;
    uint32_t fSavedFlags;  // of a bracket
    int32_t fValues;       // values below a call's arguments
    bool fNew;             // a call that belongs to a `new`
    bool fCalleeRef;
};

// The state of one compiled function's parse.
struct Unit {
    TJSFunction* fFn;
    TJSCoreArray* fArrays[kMaxArrays + 1];
    int32_t fArrayCount;
    int32_t fCurrent;
};

struct Parser {
    TJSThread* fThread;
    TJSLexArray* fLex;
    int32_t fCursor;
    int32_t fCount;
    int32_t fLine;
    bool fLineBreak;
    bool fExtended;
    uint32_t fExprFlags;
    int32_t fNesting;
    Unit* fUnit;
    TJSItemStack fStack;

    // ---- Errors ---------------------------------------------------------------------------
    bool HasError() const { return TJSThread_HasError(fThread); }
    bool Memory()
    {
        TJSThread_SetMemoryError(fThread);
        return false;
    }
    // On `line`, or (0) on the line of the token read last.
    bool Syntax(const char* message, int32_t line = 0)
    {
        TJSThread_RaiseErrorMessage(fThread, kTJSError_Syntax, "%s", uintptr_t(message));
        TJSThread_SetErrorLine(fThread, line > 0 ? line : fLine);
        return false;
    }
    bool Syntax(int32_t message, int32_t line = 0) { return Syntax(TJSClass_Message(fThread->fClass, message), line); }
    // What was expected (nil: nothing in particular) followed by what was found instead.
    bool Unexpected(const char* expected)
    {
        char message[256];
        int32_t n = 0;
        if (expected) {
            const bool name = strcmp(expected, "identifier") == 0;
            const int32_t id = name ? kTJSMessage_MissingIdentifier : kTJSMessage_MissingToken;
            n = JSUtil_FormatMessage(message, int32_t(sizeof message), TJSClass_Message(fThread->fClass, id),
                                     uintptr_t(expected));
        }
        TJSToken t;
        if (!Peek(&t)) {
            JSUtil_FormatMessage(message + n, int32_t(sizeof message) - n,
                                 TJSClass_Message(fThread->fClass, kTJSMessage_UnexpectedEnd), 0);
            return Syntax(message);
        }
        const int32_t kind = t.fValue.fKind;
        const bool name = kind == JS_PRM_DOTID || kind == JS_PRM_ID || kind == JS_PRM_LEFTID;
        char text[160];
        const int32_t length = TJSValue_PrintCode(nullptr, &t.fValue);
        const int32_t m = length < int32_t(sizeof text) ? TJSValue_PrintCode(text, &t.fValue) : 0;
        text[m] = 0;
        const int32_t id = name ? kTJSMessage_UnexpectedIdentifier : kTJSMessage_UnexpectedSymbol;
        JSUtil_FormatMessage(message + n, int32_t(sizeof message) - n, TJSClass_Message(fThread->fClass, id),
                             uintptr_t(text));
        return Syntax(message);
    }
    // The expected symbol of a state: its first punctuator, or an identifier.
    bool UnexpectedIn(int32_t state)
    {
        const char* expected = nullptr;
        for (int32_t s = kJSFirstPunctuator; s <= kJSLastPunctuator && !expected; ++s)
            if (Lookup(state, s))
                expected = TJSSymbol_Name(s);
        if (!expected && Lookup(state, JS_PRM_ID))
            expected = "identifier";
        return Unexpected(expected);
    }

    // ---- Tokens ----------------------------------------------------------------------------
    // The next significant token, without taking it; line terminators on the way are passed.
    bool Peek(TJSToken* out)
    {
        while (fCursor < fCount) {
            TJSLexArray_Get(fLex, fCursor, out);
            if (out->fValue.fKind != JS_PRM_LINETERM)
                return true;
            fLine = out->fValue.fWord1;
            if (!fExtended)
                fLineBreak = true;
            fLex->fParsedItems = ++fCursor;
        }
        if (!fExtended)
            fLineBreak = true;
        return false;
    }
    int32_t PeekSymbol()
    {
        TJSToken t;
        return Peek(&t) ? t.fValue.fKind : kEnd;
    }
    // The significant token after the next one, without passing anything.
    int32_t SecondSymbol()
    {
        for (int32_t i = fCursor + 1; i < fCount; ++i) {
            TJSToken t;
            TJSLexArray_Get(fLex, i, &t);
            if (t.fValue.fKind != JS_PRM_LINETERM)
                return t.fValue.fKind;
        }
        return kEnd;
    }
    // Takes the next significant token; its value is the caller's from now on.
    TJSToken Take()
    {
        TJSToken t{};
        Peek(&t);
        fLex->fParsedItems = ++fCursor;
        fLineBreak = false;
        return t;
    }
    void Drop()
    {
        TJSToken t = Take();
        JSLex_ReleaseToken(fThread->fClass, &t);
    }

    // ---- Code arrays and labels -------------------------------------------------------------
    TJSCoreArray* Current() const { return fUnit->fArrays[fUnit->fCurrent]; }
    int32_t Here() const { return TJSCore_ArrayLength(Current()); }

    bool Emit(const TJSCode& code) { return EmitInto(fUnit->fCurrent, code); }
    bool EmitInto(int32_t array, const TJSCode& code)
    {
        TJSCoreArray* a = fUnit->fArrays[array];
        if (TJSCore_ArrayLength(a) >= kJSCodeArrayLimit || TJSCore_ArrayAppend(a, &code) < 0) {
            TJSCode copy = code;
            ReleaseCode(fThread->fClass, &copy);
            return Memory();
        }
        return true;
    }
    // An empty record that points at the token's text, on `line`.
    static TJSCode CodeAt(const TJSToken& at, int32_t line)
    {
        TJSCode code{};
        code.fOffset = at.fOffset;
        code.fLength = at.fLength;
        code.fLine = line;
        return code;
    }
    bool EmitOp(int32_t op, const TJSToken& at, int32_t operand1 = 0, int32_t operand2 = 0, uint32_t flags = 0,
                int32_t operand3 = 0)
    {
        TJSCode code = CodeAt(at, at.fLine ? at.fLine : fLine);
        code.fValue.fKind = op;
        code.fValue.fWord1 = operand1;
        code.fValue.fWords.fWord2 = operand2;
        code.fValue.fWords.fWord3 = operand3;
        code.fFlags = flags;
        return Emit(code);
    }
    // A record of `op` that holds a name (the record owns the reference given).
    bool EmitNamed(int32_t op, TJSFixed name, const TJSToken& at)
    {
        if (!name)
            return Memory();
        TJSCode code = CodeAt(at, at.fLine ? at.fLine : fLine);
        code.fValue.fKind = op;
        code.fValue.fWord1 = int32_t(name);
        return Emit(code);
    }
    // The last record made a reference, or "invalid assignment".
    bool MakeLastReference()
    {
        TJSCode code;
        if (!LastRecord(&code) || !IsReferenceRecord(code))
            return Syntax(kTJSMessage_InvalidAssignment);
        MakeReferenceRecord(&code);
        SetLastRecord(code);
        return true;
    }
    bool LastRecord(TJSCode* out)
    {
        const int32_t n = Here();
        if (n == 0)
            return false;
        TJSCore_ArrayGet(Current(), n - 1, out);
        return true;
    }
    void SetLastRecord(const TJSCode& code) { TJSCore_ArraySet(Current(), Here() - 1, &code); }
    void FlagLast(uint32_t flag, int32_t since)
    {
        TJSCode code;
        if (Here() > since && LastRecord(&code)) {
            code.fFlags |= flag;
            SetLastRecord(code);
        }
    }

    int32_t NewLabel()
    {
        const uint32_t none = kJSLabelUnset;
        const int32_t label = TJSCore_ArrayAppend(fUnit->fFn->fLabels, &none);
        if (label < 0)
            Memory();
        return label;
    }
    void SetLabelIn(int32_t label, int32_t array)
    {
        if (label < 0)
            return;
        const uint32_t target = uint32_t(array) << 24 | uint32_t(TJSCore_ArrayLength(fUnit->fArrays[array]));
        TJSCore_ArraySet(fUnit->fFn->fLabels, label, &target);
    }
    void SetLabel(int32_t label) { SetLabelIn(label, fUnit->fCurrent); }

    int32_t PushArray()
    {
        if (fUnit->fArrayCount > kMaxArrays) {
            Memory();
            return -1;
        }
        TJSCoreArray* a = TJSCore_ArrayNew(int32_t(sizeof(TJSCode)), kTJSCategory_JS);
        if (!a) {
            Memory();
            return -1;
        }
        fUnit->fArrays[fUnit->fArrayCount] = a;
        return fUnit->fArrayCount++;
    }
    // Moves the top array `from` to the end of `into`, its labels with it.
    bool AppendArray(int32_t from, int32_t into)
    {
        TJS_ASSERT(from == fUnit->fArrayCount - 1);
        TJSCoreArray* source = fUnit->fArrays[from];
        const int32_t base = TJSCore_ArrayLength(fUnit->fArrays[into]);
        bool ok = true;
        const int32_t n = TJSCore_ArrayLength(source);
        int32_t moved = 0;
        for (; ok && moved < n; ++moved) {
            TJSCode code;
            TJSCore_ArrayGet(source, moved, &code);
            ok = TJSCore_ArrayAppend(fUnit->fArrays[into], &code) >= 0;
        }
        if (!ok) {
            // What was not moved is released with the array; what was moved is the target's.
            --moved;
            for (int32_t i = moved; i < n; ++i) {
                TJSCode code;
                TJSCore_ArrayGet(source, i, &code);
                ReleaseCode(fThread->fClass, &code);
            }
        }
        TJSCoreArray* labels = fUnit->fFn->fLabels;
        for (int32_t i = 0; i < TJSCore_ArrayLength(labels); ++i) {
            uint32_t target;
            TJSCore_ArrayGet(labels, i, &target);
            if (target != kJSLabelUnset && int32_t(target >> 24) == from) {
                target = uint32_t(into) << 24 | (uint32_t(base) + (target & 0xFFFFFF));
                TJSCore_ArraySet(labels, i, &target);
            }
        }
        TJSCore_ArrayDelete(source);
        fUnit->fArrays[from] = nullptr;
        --fUnit->fArrayCount;
        return ok || Memory();
    }

    // ---- Stack -------------------------------------------------------------------------------
    int32_t Depth() const { return fStack.fCount; }
    Entry& At(int32_t i) { return *reinterpret_cast<Entry*>(fStack.fBlock + size_t(i) * fStack.fRoundedSize); }
    Entry& Top() { return At(Depth() - 1); }
    bool Push(int32_t state, const TJSToken& token)
    {
        Entry e{};
        e.fState = state;
        e.fSymbol = kUnread;
        e.fToken = token;
        TJSValue_SetUndefined(&e.fToken.fValue);
        e.fLabel1 = e.fLabel2 = e.fLabel3 = -1;
        e.fArray = -1;
        e.fOuter = fUnit->fCurrent;
        return TJSItemStack_Push(&fStack, &e) != nullptr || Memory();
    }
    void Pop()
    {
        Entry& e = Top();
        TJSCore_FixedRelease(e.fName);
        e.fName = 0;
        TJSItemStack_Pop(&fStack);
    }
    // The nearest entry below the top whose lookahead is `symbol`: the top's
    // lookahead is the token being taken, or the one after a construct.
    int32_t Find(int32_t symbol, int32_t base)
    {
        for (int32_t i = Depth() - 2; i >= base; --i)
            if (At(i).fSymbol == symbol)
                return i;
        return -1;
    }

    // ---- Expressions -------------------------------------------------------------------------
    bool ParseExpression(uint32_t flags);
    bool FunctionLiteral(int32_t kind, int32_t* out_child);
    bool ArrayLiteral(const TJSToken& open);
    bool ObjectLiteral(const TJSToken& open);
    bool Parameters(TJSFunction* fn, bool closing);
    // ---- Statements -------------------------------------------------------------------------
    bool Run();
    bool Enter(int32_t at, int32_t next, int32_t symbol);
    bool Reduce(int32_t base);
    bool PopTo(int32_t symbol, int32_t base, int32_t* at);
    bool StatementStart(int32_t base);
    bool JumpOut(int32_t base, bool is_break);
    bool LoopLabels(int32_t keyword, int32_t continue_label);
    bool VarName(int32_t base);
    bool Finish(TJSFunction* fn);
};


}  // namespace tjs_parse_detail
