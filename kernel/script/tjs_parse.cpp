#include "script/tjs_parse.h"

#include <cstdio>
#include <cstring>

#include "script/tjs_list.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "script/tjs_symbols.h"
#include "script/tjs_util.h"
#include "script/tjs_pair_table.inc"

namespace {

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
void ReleaseCode(TJSClass* cls, TJSCode* code)
{
    if (code->fValue.fKind == JS_RSRV_VAR || code->fValue.fKind == JS_RSRV_CATCH) {
        TJSCore_FixedRelease(TJSFixed(code->fValue.fWord1));
        code->fValue.fWord1 = 0;
        return;
    }
    JSLex_ReleaseToken(cls, code);
}

bool IsReferenceRecord(const TJSCode& code) { return code.fValue.fKind == JS_PRM_ID || code.fValue.fKind == JS_OP_DOT; }

// A name record becomes a left name, a member access a member reference.
void MakeReferenceRecord(TJSCode* code)
{
    code->fValue.fKind = code->fValue.fKind == JS_PRM_ID ? int32_t(JS_PRM_LEFTID) : int32_t(JS_OP_REFDOT);
}

int32_t Lookup(int32_t state, int32_t symbol)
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

bool IsStatementStart(int32_t state)
{
    switch (state) {
    case 1: case 4: case 8: case 12: case 13: case 14: case 22: case 26: case 28: case 29: case 35: case 36:
    case 38: case 39: case 49: case 55: return true;
    default: return false;
    }
}

bool RetriesAsStatementStart(int32_t state)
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
    bool Syntax(const char* message)
    {
        TJSThread_RaiseErrorMessage(fThread, kTJSError_Syntax, "%s", uintptr_t(message));
        TJSThread_SetErrorLine(fThread, fLine);
        return false;
    }
    bool Syntax(int32_t message) { return Syntax(TJSCore_Message(message)); }
    // What was expected (nil: nothing in particular) followed by what was found instead.
    bool Unexpected(const char* expected)
    {
        char message[256];
        int32_t n = 0;
        if (expected) {
            const bool name = strcmp(expected, "identifier") == 0;
            n = JSUtil_FormatMessage(message, int32_t(sizeof message),
                                     TJSCore_Message(name ? kTJSMessage_MissingIdentifier : kTJSMessage_MissingToken),
                                     uintptr_t(expected));
        }
        TJSToken t;
        if (!Peek(&t)) {
            JSUtil_FormatMessage(message + n, int32_t(sizeof message) - n, TJSCore_Message(kTJSMessage_UnexpectedEnd), 0);
            return Syntax(message);
        }
        const int32_t kind = t.fValue.fKind;
        const bool name = kind == JS_PRM_DOTID || kind == JS_PRM_ID || kind == JS_PRM_LEFTID;
        char text[160];
        const int32_t length = TJSValue_PrintCode(nullptr, &t.fValue);
        const int32_t m = length < int32_t(sizeof text) ? TJSValue_PrintCode(text, &t.fValue) : 0;
        text[m] = 0;
        JSUtil_FormatMessage(message + n, int32_t(sizeof message) - n,
                             TJSCore_Message(name ? kTJSMessage_UnexpectedIdentifier : kTJSMessage_UnexpectedSymbol),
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
    bool EmitOp(int32_t op, const TJSToken& at, int32_t operand1 = 0, int32_t operand2 = 0, uint32_t flags = 0,
                int32_t operand3 = 0)
    {
        TJSCode code{};
        code.fValue.fKind = op;
        code.fValue.fWord1 = operand1;
        code.fValue.fWords.fWord2 = operand2;
        code.fValue.fWords.fWord3 = operand3;
        code.fOffset = at.fOffset;
        code.fLength = at.fLength;
        code.fLine = at.fLine ? at.fLine : fLine;
        code.fFlags = flags;
        return Emit(code);
    }
    // A record of `op` that holds a name (the record owns the reference given).
    bool EmitNamed(int32_t op, TJSFixed name, const TJSToken& at)
    {
        if (!name)
            return Memory();
        TJSCode code{};
        code.fValue.fKind = op;
        code.fValue.fWord1 = int32_t(name);
        code.fOffset = at.fOffset;
        code.fLength = at.fLength;
        code.fLine = at.fLine ? at.fLine : fLine;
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
        const int32_t none = -1;
        const int32_t label = TJSCore_ArrayAppend(fUnit->fFn->fLabels, &none);
        if (label < 0)
            Memory();
        return label;
    }
    void SetLabelIn(int32_t label, int32_t array)
    {
        if (label < 0)
            return;
        const int32_t target = (array << 24) + TJSCore_ArrayLength(fUnit->fArrays[array]);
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
            int32_t target;
            TJSCore_ArrayGet(labels, i, &target);
            if (target >= 0 && (target >> 24) == from) {
                target = (into << 24) + base + (target & 0xFFFFFF);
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

// ---- References -------------------------------------------------------------------------------
bool IsLiteralRecord(const TJSCode& code)
{
    return (TJSSymbol_Flags(code.fValue.fKind) & kJSSym_Literal) != 0;
}

bool Foldable(int32_t op)
{
    switch (op) {
    case JS_OP_NE: case JS_OP_SNE: case JS_OP_MOD: case JS_OP_BITAND: case JS_OP_MUL: case JS_OP_COMMA:
    case JS_OP_DIV: case JS_OP_LT: case JS_OP_SHL: case JS_OP_LE: case JS_OP_EQ: case JS_OP_SEQ: case JS_OP_GT:
    case JS_OP_GE: case JS_OP_SHR: case JS_OP_USHR: case JS_OP_XOR: case JS_OP_BITOR: case JS_OP_ADD:
    case JS_OP_SUB: return true;
    default: return false;
    }
}

struct ValueStack {
    TJSItemStack fStack;
    int32_t Count() const { return fStack.fCount; }
    int32_t& At(int32_t i) { return *reinterpret_cast<int32_t*>(fStack.fBlock + size_t(i) * fStack.fRoundedSize); }
    int32_t Start(int32_t from_top) { return At(Count() - 1 - from_top); }
};

struct OpStack {
    TJSItemStack fStack;
    int32_t Count() const { return fStack.fCount; }
    Op& At(int32_t i) { return *reinterpret_cast<Op*>(fStack.fBlock + size_t(i) * fStack.fRoundedSize); }
    Op& Top() { return At(Count() - 1); }
};

bool IsBracket(int32_t op) { return op == JS_OP_LPAREN || op == JS_OP_CALLPAREN || op == JS_OP_INDEX; }

// Whether the operator on the stack is applied before `next` is pushed.
bool ReducesBefore(const Op& top, int32_t next)
{
    if (IsBracket(top.fOp))
        return false;
    if ((top.fOp == JS_OP_QUESTION || top.fOp == JS_OP_COLON) && (TJSSymbol_Flags(next) & kJSSym_Assign))
        return false;
    if (top.fOp == JS_OP_QUESTION && next == JS_OP_COLON)
        return false;
    const TJSSymbolAttr t = TJSSymbol_Attr(top.fOp), n = TJSSymbol_Attr(next);
    if (t.fLevel == n.fLevel)
        return t.fAssoc == 1;
    return n.fLevel > t.fLevel;
}

struct Expression {
    Parser* fP;
    OpStack fOps{};
    ValueStack fValues{};
    int32_t fChainOp = 0;     // the && or || reduced last, and where its right side ended
    int32_t fChainLabel = -1;
    int32_t fChainEnd = -1;

    bool Init()
    {
        return TJSItemStack_Init(&fOps.fStack, int32_t(sizeof(Op))) &&
               TJSItemStack_Init(&fValues.fStack, int32_t(sizeof(int32_t)));
    }
    void Finalize()
    {
        TJSItemStack_Finalize(&fOps.fStack);
        TJSItemStack_Finalize(&fValues.fStack);
    }
    bool PushValue(int32_t start) { return TJSItemStack_Push(&fValues.fStack, &start) != nullptr || fP->Memory(); }
    void PopValues(int32_t n)
    {
        for (int32_t i = 0; i < n && fValues.Count() > 0; ++i)
            TJSItemStack_Pop(&fValues.fStack);
    }
    bool PushOp(const Op& op) { return TJSItemStack_Push(&fOps.fStack, &op) != nullptr || fP->Memory(); }

    // The last record made a reference: a name becomes a left name, a member a member reference.
    bool MakeReference() { return fP->MakeLastReference(); }
    bool LastIsReference()
    {
        TJSCode code;
        return fP->LastRecord(&code) && IsReferenceRecord(code);
    }
    // A name or member operand of a call, new, typeof or delete becomes a
    // reference, so that the operation finds its base (a call's this).
    bool TakeReference() { return LastIsReference() && MakeReference(); }

    // Replaces the operand records (the last `n`) by one literal record of v.
    bool ReplaceBy(int32_t n, const TJSValue& v, const TJSToken& at)
    {
        TJSCoreArray* a = fP->Current();
        const int32_t first = fP->Here() - n;
        TJSCode code;
        TJSCore_ArrayGet(a, first, &code);
        int32_t end = code.fOffset + code.fLength;
        for (int32_t i = 0; i < n; ++i) {
            TJSCode old;
            TJSCore_ArrayGet(a, fP->Here() - 1, &old);
            if (old.fOffset + old.fLength > end)
                end = old.fOffset + old.fLength;
            ReleaseCode(fP->fThread->fClass, &old);
            TJSCore_ArrayRemoveLast(a);
        }
        if (at.fOffset + at.fLength > end)
            end = at.fOffset + at.fLength;
        code.fValue = v;
        code.fLength = end - code.fOffset;
        return fP->Emit(code);
    }

    bool Unary(const Op& op)
    {
        TJSCode operand;
        const bool literal = fValues.Count() > 0 && fValues.Start(0) == fP->Here() - 1 && fP->LastRecord(&operand) &&
                             IsLiteralRecord(operand);
        switch (op.fOp) {
        case JS_RSRV_VOID: case JS_OP_NOT: case JS_OP_PLUS: case JS_OP_MINUS: case JS_OP_BITNOT:
            if (literal) {
                TJSValue result;
                if (!TJSValue_UnaryOp(op.fOp, &operand.fValue, fP->fThread->fContext, &result))
                    return fP->Memory();
                return ReplaceBy(1, result, op.fToken);
            }
            return fP->EmitOp(op.fOp, op.fToken);
        case JS_RSRV_DELETE:
        case JS_RSRV_TYPEOF: return fP->EmitOp(op.fOp, op.fToken, TakeReference() ? 1 : 0);
        case JS_OP_INC:
        case JS_OP_DEC: return MakeReference() && fP->EmitOp(op.fOp, op.fToken);
        case JS_RSRV_NEW: {
            const bool ref = TakeReference();
            return fP->EmitOp(JS_RSRV_NEW, op.fToken, 0, 0) && SetReferenceFlag(ref);
        }
        default: TJS_ASSERT(!"a prefix operator"); return fP->Memory();
        }
    }
    bool SetReferenceFlag(bool ref)
    {
        TJSCode code;
        if (fP->LastRecord(&code)) {
            code.fValue.fWords.fWord3 = ref ? 1 : 0;
            fP->SetLastRecord(code);
        }
        return true;
    }

    bool Binary(const Op& op)
    {
        if (fValues.Count() < 2)
            return fP->Syntax(kTJSMessage_MissingExpression);
        const int32_t a = fValues.Start(1), b = fValues.Start(0);
        PopValues(2);
        if (!PushValue(a))
            return false;
        if (op.fOp == JS_OP_AND || op.fOp == JS_OP_OR) {
            fP->SetLabel(op.fLabel);
            fChainOp = op.fOp;
            fChainLabel = op.fLabel;
            fChainEnd = fP->Here();
            return true;
        }
        if (op.fOp == JS_OP_COLON) {
            fP->SetLabel(op.fLabel);
            return true;
        }
        const int32_t n = fP->Here();
        if (Foldable(op.fOp) && a == n - 2 && b == n - 1) {
            TJSCode left, right;
            TJSCore_ArrayGet(fP->Current(), n - 2, &left);
            TJSCore_ArrayGet(fP->Current(), n - 1, &right);
            if (IsLiteralRecord(left) && IsLiteralRecord(right)) {
                TJSValue result;
                if (!TJSValue_BinaryOp(fP->fThread, op.fOp, &left.fValue, &right.fValue, &result))
                    return fP->Memory();
                return ReplaceBy(2, result, op.fToken);
            }
        }
        return fP->EmitOp(op.fOp, op.fToken);
    }

    bool Apply(const Op& op)
    {
        if (op.fOp == JS_OP_QUESTION)
            return fP->Syntax(kTJSMessage_MissingColon);
        const uint32_t flags = TJSSymbol_Flags(op.fOp);
        if ((flags & kJSSym_Prefix) && !(flags & kJSSym_Binary))
            return Unary(op);
        if (op.fOp == JS_OP_COLON) {
            // The condition, the then-part and the else-part become one value.
            if (fValues.Count() < 3)
                return fP->Syntax(kTJSMessage_MissingExpression);
            const int32_t a = fValues.Start(2);
            PopValues(3);
            fP->SetLabel(op.fLabel);
            return PushValue(a);
        }
        return Binary(op);
    }

    bool ReduceWhile(int32_t next)
    {
        while (fOps.Count() > 0 && ReducesBefore(fOps.Top(), next)) {
            const Op op = fOps.Top();
            TJSItemStack_Pop(&fOps.fStack);
            if (!Apply(op))
                return false;
        }
        return true;
    }
    bool ReduceToBracket()
    {
        while (fOps.Count() > 0 && !IsBracket(fOps.Top().fOp)) {
            const Op op = fOps.Top();
            TJSItemStack_Pop(&fOps.fStack);
            if (!Apply(op))
                return false;
        }
        return true;
    }
    bool InnermostBracketIs(int32_t op) { return fOps.Count() > 0 && FindBracket() >= 0 && fOps.At(FindBracket()).fOp == op; }
    int32_t FindBracket()
    {
        for (int32_t i = fOps.Count() - 1; i >= 0; --i)
            if (IsBracket(fOps.At(i).fOp))
                return i;
        return -1;
    }

    bool Operand(const TJSToken& t);
    bool FinishCall();
    bool Run(uint32_t flags);
};

bool Expression::Operand(const TJSToken& peeked)
{
    Parser& p = *fP;
    const int32_t start = p.Here();
    const int32_t kind = peeked.fValue.fKind;
    if (kind == JS_RSRV_FUNCTION) {
        const TJSToken t = p.Take();
        int32_t child = -1;
        if (!p.FunctionLiteral(JS_CODETYPE_FUNCTIONEXPRESSION, &child))
            return false;
        TJSFunction* fn = nullptr;
        TJSCore_ArrayGet(p.fUnit->fFn->fChildren, child, &fn);
        TJSCode code{};
        code.fValue.fKind = JS_PRM_FUNCTION;
        code.fValue.fPointer = fn;
        code.fOffset = t.fOffset;
        code.fLength = t.fLength;
        code.fLine = t.fLine;
        return p.Emit(code) && PushValue(start);
    }
    if (kind == JS_OP_LBRACKET || kind == JS_OP_LBRACE) {
        const TJSToken t = p.Take();
        const bool ok = kind == JS_OP_LBRACKET ? p.ArrayLiteral(t) : p.ObjectLiteral(t);
        return ok && PushValue(start);
    }
    // A name, a literal or `this`: the record takes the token's value.
    TJSCode code = p.Take();
    code.fFlags = 0;
    return p.Emit(code) && PushValue(start);
}

bool Expression::FinishCall()
{
    Parser& p = *fP;
    const Op call = fOps.Top();
    TJSItemStack_Pop(&fOps.fStack);
    p.fExprFlags = call.fSavedFlags;
    const int32_t argc = fValues.Count() - call.fValues;
    PopValues(argc);
    if (call.fNew) {
        const Op op = fOps.Top();
        TJSItemStack_Pop(&fOps.fStack);
        return p.EmitOp(JS_RSRV_NEW, op.fToken, 0, argc) && SetReferenceFlag(call.fCalleeRef);
    }
    return p.EmitOp(JS_OP_CALL, call.fToken, 0, argc) && SetReferenceFlag(call.fCalleeRef);
}

bool Expression::Run(uint32_t flags)
{
    Parser& p = *fP;
    p.fExprFlags = flags;
    bool expect_operand = true;
    bool consumed = false;
    for (;;) {
        if (p.HasError())
            return false;
        TJSToken t;
        if (!p.Peek(&t))
            break;
        int32_t sym = t.fValue.fKind;
        if (expect_operand) {
            const uint32_t f = TJSSymbol_Flags(sym);
            if (sym == JS_OP_RPAREN && fOps.Count() > 0 && fOps.Top().fOp == JS_OP_CALLPAREN &&
                fValues.Count() == fOps.Top().fValues) {
                p.Drop();  // a call without arguments
                if (!FinishCall())
                    return false;
                expect_operand = false;
                continue;
            }
            if ((f & kJSSym_Operand) && sym != JS_OP_CALL && sym != JS_OP_ARRAYLIT && sym != JS_SYM_NONTERM) {
                consumed = true;
                if (!Operand(t))
                    return false;
                expect_operand = false;
                continue;
            }
            if (sym == JS_OP_LBRACKET || sym == JS_OP_LBRACE) {
                consumed = true;
                if (!Operand(t))
                    return false;
                expect_operand = false;
                continue;
            }
            if (sym == JS_OP_LPAREN || (f & kJSSym_Prefix)) {
                consumed = true;
                p.Take();
                Op op{};
                op.fOp = sym;
                op.fToken = t;
                op.fSavedFlags = p.fExprFlags;
                if (sym == JS_OP_LPAREN)
                    p.fExprFlags = 0;
                if (!PushOp(op))
                    return false;
                continue;
            }
            break;
        }
        // After an operand.
        if ((p.fExprFlags & kExprStopComma) && sym == JS_OP_COMMA)
            break;
        if ((p.fExprFlags & kExprStopIn) && sym == JS_RSRV_IN)
            break;
        if ((sym == JS_OP_INC || sym == JS_OP_DEC) && p.fLineBreak)
            break;
        // The original symbol tells whether it can go on an expression; the
        // substituted role whether it would start a new one.
        if (!(TJSSymbol_Flags(sym) & 0x3BA))
            break;
        switch (sym) {
        case JS_OP_LPAREN: sym = JS_OP_CALLPAREN; break;
        case JS_OP_PLUS: sym = JS_OP_ADD; break;
        case JS_OP_INC: sym = JS_OP_POSTINC; break;
        case JS_OP_MINUS: sym = JS_OP_SUB; break;
        case JS_OP_DEC: sym = JS_OP_POSTDEC; break;
        case JS_OP_LBRACKET: sym = JS_OP_INDEX; break;
        case JS_OP_LBRACE: sym = JS_OP_OBJECTLIT; break;
        default: break;
        }
        const uint32_t f = TJSSymbol_Flags(sym);
        if (f & 0x92)
            break;
        if (sym == JS_OP_COMMA && (p.fExprFlags & kExprCall)) {
            if (!ReduceToBracket())
                return false;
            p.Drop();
            expect_operand = true;
            continue;
        }
        if (sym == JS_OP_RPAREN || sym == JS_OP_RBRACKET) {
            const int32_t open = FindBracket();
            const int32_t want = sym == JS_OP_RPAREN ? JS_OP_LPAREN : JS_OP_INDEX;
            if (open < 0 || (fOps.At(open).fOp != want && !(sym == JS_OP_RPAREN && fOps.At(open).fOp == JS_OP_CALLPAREN)))
                break;  // the bracket is not this expression's
            if (!ReduceToBracket())
                return false;
            p.Drop();
            if (fOps.Top().fOp == JS_OP_CALLPAREN) {
                if (!FinishCall())
                    return false;
            } else {
                const Op op = fOps.Top();
                TJSItemStack_Pop(&fOps.fStack);
                p.fExprFlags = op.fSavedFlags;
                if (op.fOp == JS_OP_INDEX) {
                    if (fValues.Count() < 2)
                        return p.Syntax(kTJSMessage_MissingExpression);
                    const int32_t a = fValues.Start(1);
                    PopValues(2);
                    if (!PushValue(a) || !p.EmitOp(JS_OP_DOT, op.fToken))
                        return false;
                }
            }
            continue;
        }
        if (sym == JS_OP_DOT) {
            p.Drop();
            TJSToken name;
            if (!p.Peek(&name) || name.fValue.fKind != JS_PRM_ID)
                return p.Unexpected("identifier");
            TJSCode code = p.Take();
            code.fValue.fKind = JS_PRM_LEFTID;
            if (!p.Emit(code) || !p.EmitOp(JS_OP_DOT, t))
                return false;
            continue;
        }
        if (sym == JS_OP_CALLPAREN || sym == JS_OP_INDEX) {
            p.Drop();
            Op op{};
            op.fOp = sym;
            op.fToken = t;
            op.fSavedFlags = p.fExprFlags;
            op.fValues = fValues.Count();
            op.fCalleeRef = sym == JS_OP_CALLPAREN && TakeReference();
            op.fNew = sym == JS_OP_CALLPAREN && fOps.Count() > 0 && fOps.Top().fOp == JS_RSRV_NEW;
            p.fExprFlags = sym == JS_OP_CALLPAREN ? uint32_t(kExprCall) : 0u;
            if (!PushOp(op))
                return false;
            expect_operand = true;
            continue;
        }
        if (sym == JS_OP_POSTINC || sym == JS_OP_POSTDEC) {
            p.Drop();
            if (!MakeReference() || !p.EmitOp(sym, t))
                return false;
            continue;
        }
        if (sym == JS_OP_COLON) {
            int32_t q = -1;
            for (int32_t i = fOps.Count() - 1; i >= 0 && !IsBracket(fOps.At(i).fOp); --i)
                if (fOps.At(i).fOp == JS_OP_QUESTION) {
                    q = i;
                    break;
                }
            if (q < 0)
                break;  // a label's, a case's or a property's colon
            while (fOps.Count() - 1 > q) {
                const Op op = fOps.Top();
                TJSItemStack_Pop(&fOps.fStack);
                if (!Apply(op))
                    return false;
            }
            p.Drop();
            const int32_t label = p.NewLabel();
            if (label < 0 || !p.EmitOp(JS_OP_COLON, t, label))
                return false;
            p.SetLabel(fOps.Top().fLabel);
            fOps.Top().fOp = JS_OP_COLON;
            fOps.Top().fLabel = label;
            fOps.Top().fToken = t;
            expect_operand = true;
            continue;
        }
        if (!(f & kJSSym_Binary))
            break;
        if (!ReduceWhile(sym))
            return false;
        if ((f & kJSSym_Assign) && !MakeReference())
            return false;
        p.Drop();
        Op op{};
        op.fOp = sym;
        op.fToken = t;
        if (sym == JS_OP_AND || sym == JS_OP_OR || sym == JS_OP_QUESTION) {
            const bool chained = sym == fChainOp && fChainEnd == p.Here();
            op.fLabel = chained ? fChainLabel : p.NewLabel();
            if (op.fLabel < 0 || !p.EmitOp(sym, t, op.fLabel))
                return false;
        }
        if (!PushOp(op))
            return false;
        expect_operand = true;
    }
    if (!consumed)
        return p.Syntax(kTJSMessage_MissingExpression);
    if (expect_operand)
        return p.Syntax(kTJSMessage_MissingExpression);
    while (fOps.Count() > 0) {
        const Op op = fOps.Top();
        if (IsBracket(op.fOp))
            return p.Syntax(kTJSMessage_ParenNotClosed);
        TJSItemStack_Pop(&fOps.fStack);
        if (!Apply(op))
            return false;
    }
    return true;
}

}  // namespace

bool Parser::ParseExpression(uint32_t flags)
{
    const uint32_t saved = fExprFlags;
    Expression e{this};
    if (!e.Init()) {
        e.Finalize();
        return Memory();
    }
    const bool ok = e.Run(flags);
    e.Finalize();
    fExprFlags = saved;
    return ok && !HasError();
}

bool Parser::ArrayLiteral(const TJSToken& open)
{
    if (++fNesting > kMaxNesting)
        return Memory();
    bool ok = EmitNamed(JS_PRM_LEFTID, TJSCore_FixedNew("Array", 5, kTJSCategory_JS), open) &&
              EmitOp(JS_RSRV_NEW, open, 0, 0, 0, 1);
    int32_t index = 0;
    while (ok) {
        const int32_t sym = PeekSymbol();
        if (sym == JS_OP_RBRACKET) {
            Drop();
            break;
        }
        if (sym == JS_OP_COMMA) {
            Drop();
            ++index;
            continue;
        }
        if (sym == kEnd) {
            ok = Syntax(kTJSMessage_ParenNotClosed);
            break;
        }
        TJSCode at{};
        TJSValue_SetInt(&at.fValue, index);
        at.fOffset = open.fOffset;
        at.fLength = open.fLength;
        at.fLine = fLine;
        ok = Emit(at) && ParseExpression(kExprStopComma) && EmitOp(JS_OP_PUTMEMBER, open, 0, 0, kJSCode_ExpressionEnd);
        if (!ok)
            break;
        const int32_t after = PeekSymbol();
        if (after == JS_OP_COMMA) {
            Drop();
            ++index;
        } else if (after != JS_OP_RBRACKET) {
            ok = Syntax(kTJSMessage_ParenNotClosed);
        }
    }
    --fNesting;
    return ok;
}

bool Parser::ObjectLiteral(const TJSToken& open)
{
    if (++fNesting > kMaxNesting)
        return Memory();
    bool ok = EmitNamed(JS_PRM_LEFTID, TJSCore_FixedNew("Object", 6, kTJSCategory_JS), open) &&
              EmitOp(JS_RSRV_NEW, open, 0, 0, 0, 1);
    bool first = true;
    while (ok) {
        int32_t sym = PeekSymbol();
        if (sym == JS_OP_RBRACE) {
            Drop();
            break;
        }
        if (!first) {
            if (sym != JS_OP_COMMA) {
                ok = Syntax(kTJSMessage_ParenNotClosed);
                break;
            }
            Drop();
            sym = PeekSymbol();
            if (sym == JS_OP_RBRACE) {
                Drop();
                break;
            }
        }
        first = false;
        if (sym != JS_PRM_ID && sym != JS_PRM_STRING && sym != JS_PRM_INT && sym != JS_PRM_DOUBLE) {
            ok = sym == kEnd ? Syntax(kTJSMessage_ParenNotClosed) : Unexpected("identifier");
            break;
        }
        TJSCode key = Take();
        if (key.fValue.fKind == JS_PRM_ID)
            key.fValue.fKind = JS_PRM_DOTID;
        ok = Emit(key);
        if (ok && PeekSymbol() != JS_OP_COLON)
            ok = Unexpected(":");
        if (!ok)
            break;
        Drop();
        ok = ParseExpression(kExprStopComma) && EmitOp(JS_OP_PUTMEMBER, open, 0, 0, kJSCode_ExpressionEnd);
    }
    --fNesting;
    return ok;
}

// Reads identifiers separated by "," into fn's parameters, up to ")" when
// `closing` (which is then taken), else to the end.
bool Parser::Parameters(TJSFunction* fn, bool closing)
{
    bool first = true;
    for (;;) {
        TJSToken t;
        const bool have = Peek(&t);
        if (closing && have && t.fValue.fKind == JS_OP_RPAREN && first) {
            Drop();
            return true;
        }
        if (!have && !closing && first)
            return true;
        if (!have || t.fValue.fKind != JS_PRM_ID)
            return Unexpected("identifier");
        TJSToken name = Take();
        const TJSFixed fixed = TJSFixed(name.fValue.fWord1);
        if (TJSCore_ArrayAppend(fn->fParams, &fixed) < 0) {
            TJSCore_FixedRelease(fixed);
            return Memory();
        }
        first = false;
        const bool more = Peek(&t);
        if (more && t.fValue.fKind == JS_OP_COMMA) {
            Drop();
            continue;
        }
        if (closing) {
            if (!more || t.fValue.fKind != JS_OP_RPAREN)
                return Unexpected(")");
            Drop();
            return true;
        }
        if (more)
            return Unexpected(nullptr);
        return true;
    }
}

bool Parser::FunctionLiteral(int32_t kind, int32_t* out_child)
{
    if (++fNesting > kMaxNesting)
        return Memory();
    TJSFunction* parent = fUnit->fFn;
    TJSString_Retain(parent->fSource);
    TJSFunction* child = TJSFunction_New(fThread->fContext, kind, parent->fSource);
    if (!child) {
        TJSString_AddRef(parent->fSource, -1);
        --fNesting;
        return Memory();
    }
    const int32_t index = TJSCore_ArrayAppend(parent->fChildren, &child);
    if (index < 0) {
        TJSFunction_AddRef(child, -1);
        --fNesting;
        return Memory();
    }
    *out_child = index;
    bool ok = true;
    TJSToken t;
    if (Peek(&t) && t.fValue.fKind == JS_PRM_ID) {
        TJSToken name = Take();
        child->fName = TJSFixed(name.fValue.fWord1);
    } else if (kind == JS_CODETYPE_FUNCTION) {
        ok = Unexpected("identifier");
    }
    if (ok && PeekSymbol() != JS_OP_LPAREN)
        ok = Unexpected("(");
    if (ok) {
        Drop();
        ok = Parameters(child, true);
    }
    if (ok && PeekSymbol() != JS_OP_LBRACE)
        ok = Unexpected("{");
    if (ok) {
        const TJSToken open = Take();
        child->fSourceOffset = open.fOffset + open.fLength;
        Unit unit{};
        unit.fFn = child;
        unit.fArrays[0] = child->fCode;
        unit.fArrayCount = 1;
        Unit* saved = fUnit;
        const uint32_t flags = fExprFlags;
        fUnit = &unit;
        fExprFlags = 0;
        ok = Run();
        for (int32_t i = 1; i < unit.fArrayCount; ++i) {
            const int32_t n = TJSCore_ArrayLength(unit.fArrays[i]);
            for (int32_t j = 0; j < n; ++j) {
                TJSCode code;
                TJSCore_ArrayGet(unit.fArrays[i], j, &code);
                ReleaseCode(fThread->fClass, &code);
            }
            TJSCore_ArrayDelete(unit.fArrays[i]);
        }
        fUnit = saved;
        fExprFlags = flags;
        if (ok) {
            TJSToken close;
            if (!Peek(&close) || close.fValue.fKind != JS_OP_RBRACE)
                ok = Unexpected("}");
            else {
                child->fSourceLength = close.fOffset - child->fSourceOffset;
                Drop();
                ok = Finish(child);
            }
        }
    }
    --fNesting;
    return ok;
}

// Ends a compiled function: the end record, resolved labels, statement spans.
bool Parser::Finish(TJSFunction* fn)
{
    TJSCode end{};
    end.fValue.fKind = JS_INST_END;
    end.fLine = fLine;
    if (TJSCore_ArrayAppend(fn->fCode, &end) < 0)
        return Memory();
    const int32_t n = TJSCore_ArrayLength(fn->fCode);
    auto target = [&](int32_t label) {
        int32_t t = -1;
        if (label >= 0 && label < TJSCore_ArrayLength(fn->fLabels))
            TJSCore_ArrayGet(fn->fLabels, label, &t);
        return t < 0 ? -1 : (t & 0xFFFFFF);
    };
    for (int32_t i = 0; i < n; ++i) {
        TJSCode code;
        TJSCore_ArrayGet(fn->fCode, i, &code);
        switch (code.fValue.fKind) {
        case JS_RSRV_CASE: case JS_OP_AND: case JS_OP_COLON: case JS_OP_QUESTION: case JS_OP_OR:
            code.fValue.fWord1 = target(code.fValue.fWord1);
            code.fValue.fWords.fWord2 = 0;
            break;
        case JS_RSRV_TRY:
            code.fValue.fWord1 = target(code.fValue.fWord1);
            code.fValue.fWords.fWord2 = target(code.fValue.fWords.fWord2);
            break;
        case JS_INST_J: case JS_INST_JT: case JS_INST_JF: case JS_INST_GETPROP:
            code.fValue.fWord1 = target(code.fValue.fWord1);
            break;
        default: continue;
        }
        TJSCore_ArraySet(fn->fCode, i, &code);
    }
    while (TJSCore_ArrayLength(fn->fLabels) > 0)
        TJSCore_ArrayRemoveLast(fn->fLabels);
    // Statement spans: a run from a record with a span to the next flagged record.
    for (int32_t i = 0; i < n;) {
        TJSCode code;
        TJSCore_ArrayGet(fn->fCode, i, &code);
        if (code.fLength <= 0 || code.fValue.fKind == JS_INST_END) {
            ++i;
            continue;
        }
        int32_t last = i, start = code.fOffset, stop = code.fOffset + code.fLength;
        for (;; ++last) {
            TJSCode c;
            TJSCore_ArrayGet(fn->fCode, last, &c);
            if (c.fLength > 0) {
                start = c.fOffset < start ? c.fOffset : start;
                stop = c.fOffset + c.fLength > stop ? c.fOffset + c.fLength : stop;
            }
            if (c.fFlags != 0 || last == n - 1)
                break;
        }
        for (int32_t j = i; j <= last; ++j) {
            TJSCode c;
            TJSCore_ArrayGet(fn->fCode, j, &c);
            c.fOffset = start;
            c.fLength = stop - start;
            if (j == i)
                c.fFlags |= kJSCode_SpanStart;
            TJSCore_ArraySet(fn->fCode, j, &c);
        }
        i = last + 1;
    }
    return true;
}

// ---- The statement automaton ---------------------------------------------------------------------
int32_t JSParse_Transition(int32_t state, int32_t symbol)
{
    int32_t next = Lookup(state, symbol);
    if (!next && RetriesAsStatementStart(state))
        next = Lookup(1, symbol);
    if (!next && (state == 61 || state == 62))
        next = Lookup(60, symbol);
    return next;
}

namespace {

bool IsLoop(int32_t symbol)
{
    return symbol == JS_RSRV_DO || symbol == JS_RSRV_FOR || symbol == JS_RSRV_WHILE || symbol == JS_INST_FORIN;
}

// The continue target of a loop's keyword entry.
int32_t ContinueLabelOf(const Entry& e) { return e.fSymbol == JS_RSRV_DO ? e.fLabel3 : e.fLabel2; }

}  // namespace

// A loop or switch right after labels takes the nearest label's break label
// and gives its continue label to all of them.
bool Parser::LoopLabels(int32_t keyword, int32_t continue_label)
{
    Entry& kw = At(keyword);
    kw.fLabel1 = -1;
    for (int32_t i = keyword; i > 0 && At(i).fState == 8 && At(i - 1).fSymbol == JS_SYM_LABEL; --i) {
        if (kw.fLabel1 < 0)
            kw.fLabel1 = At(i - 1).fLabel1;
        At(i - 1).fLabel2 = continue_label;
    }
    if (kw.fLabel1 < 0)
        kw.fLabel1 = NewLabel();
    return kw.fLabel1 >= 0;
}

bool Parser::JumpOut(int32_t base, bool is_break)
{
    const int32_t keyword = Find(is_break ? JS_RSRV_BREAK : JS_RSRV_CONTINUE, base);
    TJSFixed name = 0;
    for (int32_t i = keyword + 1; i < Depth(); ++i)
        if (At(i).fName)
            name = At(i).fName;
    int32_t unwind = 0, target = -1;
    bool found = false;
    for (int32_t i = keyword - 1; i >= base && !found; --i) {
        const Entry& e = At(i);
        if (name) {
            if (e.fSymbol == JS_SYM_LABEL && e.fName == name) {
                found = true;
                target = is_break ? e.fLabel1 : e.fLabel2;
                if (target < 0)
                    return Syntax(kTJSMessage_UndefinedLabel);
                break;
            }
        } else if (IsLoop(e.fSymbol) || (is_break && e.fSymbol == JS_RSRV_SWITCH)) {
            found = true;
            target = is_break ? e.fLabel1 : ContinueLabelOf(e);
            if (is_break && e.fSymbol == JS_INST_FORIN)
                ++unwind;
            break;
        }
        if (e.fSymbol == JS_RSRV_WITH || e.fSymbol == JS_RSRV_TRY || (is_break && e.fSymbol == JS_INST_FORIN))
            ++unwind;
    }
    if (!found)
        return Syntax(name ? kTJSMessage_UndefinedLabel : is_break ? kTJSMessage_InvalidBreak : kTJSMessage_InvalidContinue);
    return EmitOp(JS_INST_J, At(keyword).fToken, target, unwind,
                  is_break ? kJSCode_BreakJump : kJSCode_ContinueJump);
}

// Pops down to the nearest entry whose lookahead is `symbol`, which then reads "[ST]".
bool Parser::PopTo(int32_t symbol, int32_t base, int32_t* at)
{
    const int32_t i = Find(symbol, base);
    TJS_ASSERT(i >= 0);
    if (i < 0)
        return Memory();
    *at = i;
    return true;
}

bool Parser::Reduce(int32_t base)
{
    const int32_t state = Top().fState;
    int32_t symbol = -1, op = -1;
    switch (state) {
    case 67:
    case 68:
        Pop();
        if (state == 68)
            Pop();
        Top().fSymbol = JS_SYM_STL;
        return true;
    case 69:
    case 105:
    case 107:
        Pop();
        Top().fSymbol = kUnread;
        return true;
    case 73:
    case 100:
        Pop();
        Top().fSymbol = JS_SYM_VDL;
        return true;
    case 74:
        Pop();
        Pop();
        Pop();
        Top().fSymbol = JS_SYM_VDL;
        return true;
    case 70: symbol = JS_OP_LBRACE; break;
    case 71: case 72: symbol = JS_RSRV_VAR; break;
    case 76: symbol = JS_OP_SEMICOLON; break;
    case 77: case 78: symbol = JS_SYM_EXPR; break;
    case 79: symbol = JS_SYM_LABEL; break;
    case 80: case 81: symbol = JS_RSRV_IF; break;
    case 82: case 83: symbol = JS_RSRV_DO; op = JS_INST_JT; break;
    case 84: symbol = JS_RSRV_WHILE; op = JS_INST_J; break;
    case 85: case 86: case 87: symbol = JS_RSRV_CONTINUE; op = JS_INST_J; break;
    case 88: case 89: case 90: symbol = JS_RSRV_BREAK; op = JS_INST_J; break;
    case 91: case 92: case 93: symbol = JS_RSRV_RETURN; op = JS_RSRV_RETURN; break;
    case 94: symbol = JS_RSRV_WITH; op = JS_INST_POPWITH; break;
    case 95: case 96: symbol = JS_RSRV_TRY; op = JS_INST_POPFINALLY; break;
    case 97: case 98: symbol = JS_RSRV_THROW; op = JS_RSRV_THROW; break;
    case 101: symbol = JS_RSRV_FOR; op = JS_INST_J; break;
    case 102: symbol = JS_INST_FORIN; op = JS_INST_J; break;
    case 103: symbol = JS_RSRV_SWITCH; op = JS_INST_J; break;
    default: return UnexpectedIn(state);
    }
    int32_t k = -1;
    if (!PopTo(symbol, base, &k))
        return false;
    Entry& kw = At(k);
    const TJSToken at = kw.fToken;
    bool ok = true;
    switch (state) {
    case 77: case 78: FlagLast(kJSCode_ExpressionEnd, 0); break;
    case 79:
        SetLabel(kw.fLabel1);
        break;
    case 80: case 81: SetLabel(kw.fLabel2 >= 0 ? kw.fLabel2 : kw.fLabel1); break;
    case 82: case 83:
        ok = EmitOp(op, at, kw.fLabel2, 0, kJSCode_DoJump);
        SetLabel(kw.fLabel1);
        break;
    case 84:
        ok = EmitOp(op, at, kw.fLabel2);
        SetLabel(kw.fLabel1);
        break;
    case 85: case 86: case 87: ok = JumpOut(base, false); break;
    case 88: case 89: case 90: ok = JumpOut(base, true); break;
    case 91: case 92: case 93: {
        // A return without its expression (ended by ";" or the semicolon
        // rule) returns undefined, not what the registers hold.
        if (k + 1 >= Depth() || At(k + 1).fSymbol != JS_SYM_EXPR) {
            TJSCode undefined{};
            TJSValue_SetUndefined(&undefined.fValue);
            undefined.fOffset = at.fOffset;
            undefined.fLength = at.fLength;
            undefined.fLine = at.fLine;
            ok = Emit(undefined);
        }
        ok = ok && EmitOp(JS_RSRV_RETURN, at, 0, 0, kJSCode_Statement);
        break;
    }
    case 94: ok = EmitOp(op, at); break;
    case 95:
        SetLabel(kw.fLabel2);
        ok = EmitOp(op, at);
        break;
    case 96: ok = EmitOp(op, at); break;
    case 97: case 98: ok = EmitOp(JS_RSRV_THROW, at, 0, 0, kJSCode_Statement); break;
    case 101: {
        bool update = false;
        if (kw.fArray >= 0) {
            update = TJSCore_ArrayLength(fUnit->fArrays[kw.fArray]) > 0;
            ok = AppendArray(kw.fArray, fUnit->fCurrent);
            kw.fArray = -1;
        } else {
            SetLabel(kw.fLabel2);
        }
        ok = ok && EmitOp(op, at, kw.fLabel3, 0, update ? uint32_t(kJSCode_ForUpdateJump) : 0u);
        SetLabel(kw.fLabel1);
        break;
    }
    case 102:
        ok = EmitOp(op, at, kw.fLabel2);
        SetLabel(kw.fLabel1);
        break;
    case 103:
        fUnit->fCurrent = kw.fOuter;
        ok = EmitOp(op, at, kw.fLabel2 >= 0 ? kw.fLabel2 : kw.fLabel1, 0, kw.fLabel2 >= 0 ? uint32_t(kJSCode_SwitchDefault) : 0u);
        if (ok && kw.fArray >= 0) {
            ok = AppendArray(kw.fArray, kw.fOuter);
            kw.fArray = -1;
        }
        SetLabel(kw.fLabel1);
        break;
    default: break;
    }
    if (!ok)
        return false;
    while (Depth() - 1 > k)
        Pop();
    // The entry reads its next statement afresh: nothing of this construct stays on it.
    Entry& reduced = Top();
    TJSCore_FixedRelease(reduced.fName);
    reduced.fName = 0;
    reduced.fSymbol = JS_SYM_ST;
    reduced.fLabel1 = reduced.fLabel2 = reduced.fLabel3 = -1;
    reduced.fArray = -1;
    reduced.fTested = false;
    return true;
}

// An identifier followed by ":" is a label; anything else an expression statement.
bool Parser::StatementStart(int32_t base)
{
    TJSToken t;
    const bool have = Peek(&t);
    if (have && t.fValue.fKind == JS_PRM_ID && SecondSymbol() == JS_OP_COLON) {
        const TJSFixed name = TJSFixed(t.fValue.fWord1);
        for (int32_t i = base; i < Depth(); ++i)
            if (At(i).fSymbol == JS_SYM_LABEL && At(i).fName == name)
                return Syntax(kTJSMessage_DuplicateLabel);
        const TJSToken label = Take();
        Drop();
        Entry& e = Top();
        e.fSymbol = JS_SYM_LABEL;
        e.fName = TJSFixed(label.fValue.fWord1);
        e.fToken = label;
        TJSValue_SetUndefined(&e.fToken.fValue);
        e.fLabel1 = NewLabel();
        e.fLabel2 = -1;
        return e.fLabel1 >= 0 && Push(8, label);
    }
    if (!have || !(TJSSymbol_Flags(t.fValue.fKind) & 0x92))
        return UnexpectedIn(Top().fState);
    if (!ParseExpression(0))
        return false;
    Top().fSymbol = JS_SYM_EXPR;
    return true;
}

// A declared name (states 75 and 99): its var record and, with "=", the initialiser.
bool Parser::VarName(int32_t base)
{
    Entry& e = Top();
    const TJSToken at = e.fToken;
    const TJSFixed name = e.fName;
    const bool in_for = e.fState == 99;
    TJSFixed kept = TJSCore_FixedRetain(name);
    if (TJSCore_ArrayAppend(fUnit->fFn->fVars, &kept) < 0) {
        TJSCore_FixedRelease(kept);
        return Memory();
    }
    if (!EmitNamed(JS_RSRV_VAR, TJSCore_FixedRetain(name), at))
        return false;
    if (in_for) {
        const int32_t keyword = Find(JS_RSRV_FOR, base);
        if (keyword >= 0 && !At(keyword).fName)
            At(keyword).fName = TJSCore_FixedRetain(name);
    }
    if (PeekSymbol() == JS_OP_ASSIGN) {
        const TJSToken assign = Take();
        if (!EmitNamed(JS_PRM_LEFTID, TJSCore_FixedRetain(name), at) || !ParseExpression(kExprStopComma | (in_for ? uint32_t(kExprStopIn) : 0u)) ||
            !EmitOp(JS_OP_ASSIGN, assign, 0, 0, kJSCode_ExpressionEnd))
            return false;
    }
    Pop();
    Top().fSymbol = JS_SYM_VD;
    return true;
}

bool Parser::Enter(int32_t at, int32_t next, int32_t symbol)
{
    TJSToken token{};
    TJSFixed name = 0;
    if (symbol < JS_SYM_ST && symbol != kEnd) {
        token = Take();
        if (token.fValue.fKind == JS_PRM_ID) {
            name = TJSFixed(token.fValue.fWord1);
            TJSValue_SetUndefined(&token.fValue);
        } else {
            JSLex_ReleaseToken(fThread->fClass, &token);
        }
    } else {
        token = At(at).fToken;
    }
    bool ok = true;
    switch (next) {
    case 12: {
        Entry& kw = At(at - 3);
        kw.fLabel1 = NewLabel();
        ok = EmitOp(JS_INST_JF, kw.fToken, kw.fLabel1, 0, kJSCode_IfJump);
        break;
    }
    case 13: {
        Entry& kw = At(at - 5);
        kw.fLabel2 = NewLabel();
        ok = EmitOp(JS_INST_J, token, kw.fLabel2);
        SetLabel(kw.fLabel1);
        break;
    }
    case 14: {
        Entry& kw = At(at);
        kw.fToken = token;
        kw.fLabel2 = NewLabel();
        SetLabel(kw.fLabel2);
        kw.fLabel3 = NewLabel();
        ok = LoopLabels(at, kw.fLabel3);
        break;
    }
    case 16: SetLabel(At(at - 2).fLabel3); break;
    case 20: {
        Entry& kw = At(at - 1);
        kw.fLabel2 = NewLabel();
        SetLabel(kw.fLabel2);
        ok = LoopLabels(at - 1, kw.fLabel2);
        break;
    }
    case 22: ok = EmitOp(JS_INST_JF, At(at - 3).fToken, At(at - 3).fLabel1, 0, kJSCode_WhileJump); break;
    case 26: ok = EmitOp(JS_RSRV_WITH, At(at - 3).fToken); break;
    case 28: {
        Entry& kw = At(at - 1);
        kw.fLabel1 = NewLabel();
        kw.fLabel2 = NewLabel();
        ok = EmitOp(JS_RSRV_TRY, kw.fToken, kw.fLabel1, kw.fLabel2);
        break;
    }
    case 35: {
        const int32_t k = Find(JS_RSRV_TRY, 0);
        SetLabel(At(k).fLabel1);
        TJSFixed catch_name = 0;
        for (int32_t i = k; i <= at; ++i)
            if (At(i).fState == 33)
                catch_name = At(i).fName;
        ok = EmitNamed(JS_RSRV_CATCH, TJSCore_FixedRetain(catch_name), token);
        break;
    }
    case 38: {
        const int32_t k = Find(JS_RSRV_TRY, 0);
        SetLabel(At(k).fLabel2);
        ok = EmitOp(JS_RSRV_FINALLY, token);
        break;
    }
    case 41: {
        Entry& kw = At(at - 1);
        kw.fLabel3 = NewLabel();
        kw.fLabel2 = NewLabel();
        ok = EmitOp(JS_RSRV_FOR, kw.fToken) && LoopLabels(at - 1, kw.fLabel2);
        break;
    }
    case 45: {
        if (At(at).fState == 43)
            FlagLast(kJSCode_ExpressionEnd, 0);
        SetLabel(At(Find(JS_RSRV_FOR, 0)).fLabel3);
        break;
    }
    case 47: {
        Entry& kw = At(Find(JS_RSRV_FOR, 0));
        if (At(at).fState == 46) {
            kw.fTested = true;
            ok = EmitOp(JS_INST_JF, kw.fToken, kw.fLabel1);
        }
        break;
    }
    case 51:
    case 52: {
        const int32_t k = Find(JS_RSRV_FOR, 0);
        At(k).fSymbol = JS_INST_FORIN;
        ok = next == 52 ? MakeLastReference() : EmitNamed(JS_PRM_LEFTID, TJSCore_FixedRetain(At(k).fName), token);
        break;
    }
    case 55: {
        Entry& kw = At(Find(JS_INST_FORIN, 0));
        ok = EmitOp(JS_INST_FORIN, kw.fToken);
        SetLabel(kw.fLabel2);
        ok = ok && EmitOp(JS_INST_GETPROP, kw.fToken, kw.fLabel1, 1);
        break;
    }
    case 61: {
        const int32_t k = Find(JS_RSRV_SWITCH, 0);
        Entry& kw = At(k);
        kw.fOuter = fUnit->fCurrent;
        kw.fArray = PushArray();
        ok = kw.fArray >= 0 && LoopLabels(k, -1);
        break;
    }
    case 104:
    case 106: {
        Entry& kw = At(Find(JS_RSRV_SWITCH, 0));
        const int32_t label = NewLabel();
        if (next == 104) {
            // The test's record jumps to the clause's body.
            TJSCode code{};
            code.fValue.fKind = JS_RSRV_CASE;
            code.fValue.fWord1 = label;
            code.fOffset = token.fOffset;
            code.fLength = token.fLength;
            code.fLine = token.fLine;
            ok = label >= 0 && EmitInto(kw.fOuter, code);
        } else {
            kw.fLabel2 = label;
        }
        SetLabelIn(label, kw.fArray);
        fUnit->fCurrent = kw.fArray;
        break;
    }
    case 66: {
        int32_t child = -1;
        ok = FunctionLiteral(JS_CODETYPE_FUNCTION, &child);
        break;
    }
    default: break;
    }
    if (!ok || HasError()) {
        TJSCore_FixedRelease(name);
        return false;
    }
    if (!Push(next, token)) {
        TJSCore_FixedRelease(name);
        return false;
    }
    Top().fName = name;
    if (next == 66) {
        // A declaration emits nothing in its parent and is a statement at once.
        Pop();
        Top().fSymbol = JS_SYM_ST;
    }
    return true;
}

bool Parser::Run()
{
    const int32_t base = Depth();
    bool ok = Push(2, TJSToken{});
    while (ok && !HasError()) {
        Entry& e = Top();
        if (e.fSymbol == kUnread) {
            TJSToken t;
            e.fSymbol = Peek(&t) ? t.fValue.fKind : kEnd;
            Top().fToken = t;
            TJSValue_SetUndefined(&Top().fToken.fValue);
        }
        const int32_t state = Top().fState, symbol = Top().fSymbol;
        // A jump's label must follow on the same line.
        const bool restricted = (state == 85 || state == 88) && symbol == JS_PRM_ID && fLineBreak;
        const int32_t next = restricted ? 0 : JSParse_Transition(state, symbol);
        if (next) {
            ok = Enter(Depth() - 1, next, symbol);
            continue;
        }
        switch (state) {
        case 2:
        case 3:
            if (symbol == kEnd || symbol >= JS_SYM_ST || !(TJSSymbol_Flags(symbol) & 0x92)) {
                while (Depth() > base)
                    Pop();
                return true;
            }
            ok = StatementStart(base);
            continue;
        case 10: case 17: case 20: case 24: case 41: case 45: case 50: case 51: case 52: case 57: case 63:
            ok = ParseExpression(state == 41 ? uint32_t(kExprStopIn) : 0u);
            if (ok)
                Top().fSymbol = JS_SYM_EXPR;
            continue;
        case 47: {
            Entry& kw = At(Find(JS_RSRV_FOR, base));
            const int32_t outer = fUnit->fCurrent;
            kw.fArray = PushArray();
            if (kw.fArray < 0) {
                ok = false;
                continue;
            }
            fUnit->fCurrent = kw.fArray;
            SetLabel(kw.fLabel2);
            const int32_t start = Here();
            ok = ParseExpression(0);
            FlagLast(kJSCode_ExpressionEnd, start);
            fUnit->fCurrent = outer;
            if (ok)
                Top().fSymbol = JS_SYM_EXPR;
            continue;
        }
        case 75:
        case 99: ok = VarName(base); continue;
        case 91:
            if (fUnit->fFn->fCodeKind == JS_CODETYPE_GLOBAL) {
                ok = Syntax(kTJSMessage_InvalidReturn);
                continue;
            }
            if (!fExtended && (fLineBreak || symbol == JS_OP_RBRACE || symbol == kEnd)) {
                ok = Reduce(base);
                continue;
            }
            ok = ParseExpression(0);
            if (ok)
                Top().fSymbol = JS_SYM_EXPR;
            continue;
        case 104:
        case 106:
            if (symbol == JS_RSRV_CASE || symbol == JS_RSRV_DEFAULT || symbol == JS_OP_RBRACE || symbol == kEnd) {
                int32_t clause = Depth() - 1;
                while (clause > base && At(clause).fState != 61 && At(clause).fState != 62)
                    --clause;
                Entry& kw = At(Find(JS_RSRV_SWITCH, base));
                fUnit->fCurrent = kw.fOuter;
                while (Depth() - 1 > clause)
                    Pop();
                Top().fSymbol = state == 106 ? JS_SYM_DC : kUnread;
                continue;
            }
            ok = StatementStart(base);
            continue;
        case 71: case 77: case 82: case 85: case 86: case 88: case 89: case 92: case 97:
            if (fExtended || !(fLineBreak || symbol == JS_OP_RBRACE || symbol == kEnd)) {
                ok = Unexpected(";");
                continue;
            }
            ok = Reduce(base);
            continue;
        default:
            if (IsStatementStart(state)) {
                ok = StatementStart(base);
                continue;
            }
            if (state >= kReduction) {
                ok = Reduce(base);
                continue;
            }
            ok = UnexpectedIn(state);
            continue;
        }
    }
    while (Depth() > base)
        Pop();
    return false;
}


// ---- Compiled functions ---------------------------------------------------------------------------
TJSFunction* TJSFunction_New(TJSContext* ctx, int32_t kind, TJSString source)
{
    (void)ctx;
    auto* fn = static_cast<TJSFunction*>(TJSCore_MemoryNew(int32_t(sizeof(TJSFunction)), kTJSCategory_JS));
    if (!fn)
        return nullptr;
    fn->fCodeKind = kind;
    fn->fRefCount = 1;
    fn->fCode = TJSCore_ArrayNew(int32_t(sizeof(TJSCode)), kTJSCategory_JS);
    fn->fParams = TJSCore_ArrayNew(int32_t(sizeof(TJSFixed)), kTJSCategory_JS);
    fn->fVars = TJSCore_ArrayNew(int32_t(sizeof(TJSFixed)), kTJSCategory_JS);
    fn->fChildren = TJSCore_ArrayNew(int32_t(sizeof(TJSFunction*)), kTJSCategory_JS);
    fn->fLabels = TJSCore_ArrayNew(int32_t(sizeof(int32_t)), kTJSCategory_JS);
    if (!fn->fCode || !fn->fParams || !fn->fVars || !fn->fChildren || !fn->fLabels) {
        TJSFunction_AddRef(fn, -1);
        return nullptr;
    }
    fn->fSource = source;
    if (source)
        fn->fSourceLength = TJSString_Length(source);
    return fn;
}

const TJSCode* TJSFunction_FlatCode(TJSFunction* fn)
{
    if (fn->fFlat)
        return fn->fFlat;
    const int32_t n = TJSCore_ArrayLength(fn->fCode);
    auto* flat = static_cast<TJSCode*>(TJSCore_MemoryNew(int32_t(n * sizeof(TJSCode)) + 1, kTJSCategory_JS));
    if (!flat)
        return nullptr;
    TJSCoreVisit visit;
    TJSCore_ArrayBeginVisit(fn->fCode, 0, &visit);
    for (int32_t i = 0; i < n; ++i)
        memcpy(&flat[i], TJSCore_ArrayVisitAt(fn->fCode, i, &visit), sizeof(TJSCode));
    TJSCore_ArrayEndVisit(fn->fCode, &visit);
    fn->fFlat = flat;
    return flat;
}

namespace {

void ReleaseNames(TJSCoreArray* names)
{
    if (!names)
        return;
    for (int32_t i = 0; i < TJSCore_ArrayLength(names); ++i) {
        TJSFixed name;
        TJSCore_ArrayGet(names, i, &name);
        TJSCore_FixedRelease(name);
    }
    TJSCore_ArrayDelete(names);
}

}  // namespace

int32_t TJSFunction_AddRef(TJSFunction* fn, int32_t delta)
{
    if (!fn)
        return -1;
    fn->fRefCount += delta;
    if (fn->fRefCount > 0)
        return fn->fRefCount;
    // A record that holds an object (a literal's RegExp) lets its lock go
    // through the instance the object lives in, which the record's value names.
    if (fn->fCode) {
        for (int32_t i = 0; i < TJSCore_ArrayLength(fn->fCode); ++i) {
            TJSCode code;
            TJSCore_ArrayGet(fn->fCode, i, &code);
            ReleaseCode(code.fValue.fKind == JS_PRM_OBJECT ? static_cast<TJSClass*>(code.fValue.fPointer) : nullptr,
                        &code);
        }
        TJSCore_ArrayDelete(fn->fCode);
    }
    TJSCore_MemoryFree(fn->fFlat);
    if (fn->fChildren) {
        for (int32_t i = 0; i < TJSCore_ArrayLength(fn->fChildren); ++i) {
            TJSFunction* child = nullptr;
            TJSCore_ArrayGet(fn->fChildren, i, &child);
            TJSFunction_AddRef(child, -1);
        }
        TJSCore_ArrayDelete(fn->fChildren);
    }
    ReleaseNames(fn->fParams);
    ReleaseNames(fn->fVars);
    TJSCore_ArrayDelete(fn->fLabels);
    TJSCore_FixedRelease(fn->fName);
    if (fn->fSource)
        TJSString_AddRef(fn->fSource, -1);
    TJSCore_MemoryFree(fn);
    return 0;
}

TJSString TJSFunction_ToString(TJSFunction* fn)
{
    const TJSString s = TJSString_Create(nullptr, 0);
    if (!s)
        return 0;
    TJSStringCursor c;
    TJSString_BeginEdit(s, &c);
    bool ok = TJSString_AppendCS(s, &c, "function ");
    ok = ok && (fn->fName ? TJSString_AppendFixed(s, &c, fn->fName) : TJSString_AppendCS(s, &c, "anonymous"));
    ok = ok && TJSString_AppendByte(s, &c, '(');
    for (int32_t i = 0; ok && i < TJSCore_ArrayLength(fn->fParams); ++i) {
        TJSFixed name;
        TJSCore_ArrayGet(fn->fParams, i, &name);
        ok = (i == 0 || TJSString_AppendByte(s, &c, ',')) && TJSString_AppendFixed(s, &c, name);
    }
    ok = ok && TJSString_AppendCS(s, &c, ") {");
    if (ok && fn->fSource) {
        const char* text = TJSString_Text(fn->fSource);
        // The builder may move blocks, so the source is copied out in one append.
        const TJSString body = TJSString_Create(text + fn->fSourceOffset, fn->fSourceLength);
        TJSString_Unlock(fn->fSource);
        ok = body && TJSString_AppendString(s, &c, body);
        if (body)
            TJSString_AddRef(body, -1);
    }
    ok = ok && TJSString_AppendByte(s, &c, '}');
    TJSString_EndEdit(s, &c);
    if (!ok) {
        TJSString_AddRef(s, -1);
        return 0;
    }
    return s;
}

namespace {

// Lexes `text` and runs `body` over a parser of its tokens; the token array
// and the parse stack are released afterwards.
template <typename Body>
bool WithParser(TJSThread* thr, const char* text, int32_t length, int32_t first_line, Body body)
{
    TJSLexArray lex{};
    const int32_t charset = thr->fContext ? thr->fContext->fCharSet : 0;
    if (!JSLex_Tokenize(thr, &lex, text, length, first_line, charset))
        return false;
    Parser p{};
    p.fThread = thr;
    p.fLex = &lex;
    p.fCount = TJSLexArray_Count(&lex);
    p.fLine = first_line;
    p.fExtended = thr->fContext && (thr->fContext->fOptions & kTJSOption_Extended);
    bool ok = TJSItemStack_Init(&p.fStack, int32_t(sizeof(Entry)));
    if (!ok)
        TJSThread_SetMemoryError(thr);
    ok = ok && body(p);
    while (p.fStack.fCount > 0)
        p.Pop();
    TJSItemStack_Finalize(&p.fStack);
    lex.fParsedItems = p.fCursor;
    TJSLexArray_Finalize(&lex);
    return ok && !TJSThread_HasError(thr);
}

}  // namespace

TJSFunction* JSParse_Compile(TJSThread* thr, const char* source, int32_t length, int32_t first_line, int32_t code_kind)
{
    const TJSString text = TJSString_Create(source, length);
    if (!text) {
        TJSThread_SetMemoryError(thr);
        return nullptr;
    }
    TJSFunction* fn = TJSFunction_New(thr->fContext, code_kind, text);
    if (!fn) {
        TJSString_AddRef(text, -1);
        TJSThread_SetMemoryError(thr);
        return nullptr;
    }
    fn->fSourceLength = length;
    const bool ok = WithParser(thr, source, length, first_line, [&](Parser& p) {
        Unit unit{};
        unit.fFn = fn;
        unit.fArrays[0] = fn->fCode;
        unit.fArrayCount = 1;
        p.fUnit = &unit;
        bool done = p.Run();
        for (int32_t i = 1; i < unit.fArrayCount; ++i) {
            for (int32_t j = 0; j < TJSCore_ArrayLength(unit.fArrays[i]); ++j) {
                TJSCode code;
                TJSCore_ArrayGet(unit.fArrays[i], j, &code);
                ReleaseCode(thr->fClass, &code);
            }
            TJSCore_ArrayDelete(unit.fArrays[i]);
        }
        if (done && p.PeekSymbol() != kEnd)
            done = p.Unexpected(nullptr);
        return done && p.Finish(fn);
    });
    if (!ok) {
        TJSFunction_AddRef(fn, -1);
        return nullptr;
    }
    return fn;
}

bool JSParse_ParseParameters(TJSThread* thr, TJSFunction* fn, const char* text, int32_t length)
{
    return WithParser(thr, text, length, 1, [&](Parser& p) { return p.Parameters(fn, false); });
}
