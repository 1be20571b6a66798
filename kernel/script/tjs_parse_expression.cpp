/*
 * Parses expressions with two stacks, one of operators still waiting and one of the record index
 * at which each operand begins, and emits postfix records into the parser's current array as it
 * goes. Run alternates between expecting an operand and expecting something that can follow one;
 * an arriving operator first applies the waiting ones that go before it, and Apply joins their
 * operands and emits or folds. Array, object and function literals count as one operand each and
 * call back into the parser, so ParseExpression nests with fresh stacks, while fExprFlags is
 * shared and must be restored. The token that ends an expression is left for the caller.
 */
#include "script/tjs_parse_private.h"

namespace tjs_parse_detail {
namespace {

// ---- References -------------------------------------------------------------------------------
bool IsLiteralRecord(const TJSCode& code)
{
    return (TJSSymbol_Flags(code.fValue.fKind) & kJSSym_Literal) != 0;
}

// Operators that may be computed at parse time when both operands are literals. Assignments are
// absent because they need a reference on the left, and && and || because their jump record
// already stands between the operands.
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

// One entry per operand not yet joined: the index of its first record in the current array. An
// operand runs from there to the start of the next one, or to the end of the array for the
// topmost, so a start equal to the last index means a single record.
struct ValueStack {
    TJSItemStack fStack;
    int32_t Count() const { return fStack.fCount; }
    int32_t& At(int32_t i) { return *reinterpret_cast<int32_t*>(fStack.fBlock + size_t(i) * fStack.fRoundedSize); }
    // Counts from the top, 0 being the latest operand. Nothing checks the range, so the caller
    // tests Count first.
    int32_t Start(int32_t from_top) { return At(Count() - 1 - from_top); }
};

// Operators and open brackets whose right side is still being parsed, innermost last. A bracket's
// entry also carries what must be put back or known when it closes: the flags outside it, the
// operand count and the callee's reference flag.
struct OpStack {
    TJSItemStack fStack;
    int32_t Count() const { return fStack.fCount; }
    Op& At(int32_t i) { return *reinterpret_cast<Op*>(fStack.fBlock + size_t(i) * fStack.fRoundedSize); }
    Op& Top() { return At(Count() - 1); }
};

// An open bracket is a wall on the operator stack: operators below it wait until it has been
// closed and popped.
bool IsBracket(int32_t op) { return op == JS_OP_LPAREN || op == JS_OP_CALLPAREN || op == JS_OP_INDEX; }

// Whether the operator on the stack is applied before `next` is pushed.
bool ReducesBefore(const Op& top, int32_t next)
{
    if (IsBracket(top.fOp))
        return false;
    // Keeps the conditional open when an assignment follows one of its branches, so that a ? b : c
    // = d assigns to c and not to the result of the whole conditional.
    if ((top.fOp == JS_OP_QUESTION || top.fOp == JS_OP_COLON) && (TJSSymbol_Flags(next) & kJSSym_Assign))
        return false;
    if (top.fOp == JS_OP_QUESTION && next == JS_OP_COLON)
        return false;
    const TJSSymbolAttr t = TJSSymbol_Attr(top.fOp), n = TJSSymbol_Attr(next);
    // On equal levels the grouping decides: in a - b - c the first minus is applied before the
    // second is pushed, while in a = b = c the first assignment waits for the second.
    if (t.fLevel == n.fLevel)
        return t.fAssoc == 1;
    // The smaller level binds tighter. In a * b + c the plus has the larger level, so the product
    // is emitted first; in a + b * c the waiting plus stays where it is until the product is done.
    return n.fLevel > t.fLevel;
}

// The state of one expression. Operand records go out at once and operators when they are applied,
// so the order of Apply calls is the order of evaluation. A method that returns false has left an
// error pending, and parsing must stop.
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
    // Looks at the very last record, so it has to be asked before anything else is emitted after
    // the operand.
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
        // The result lands at the index of the first operand record. The operand's entry on the
        // value stack and a label already set to that index therefore stay right after folding.
        const int32_t first = fP->Here() - n;
        TJSCode code;
        TJSCore_ArrayGet(a, first, &code);
        // The span grows to the farthest end of the operands and the operator. For 12 * 3 with
        // tokens at offsets 0, 3 and 5, the end goes from 2 to 6 and the new record has offset 0
        // and length 6.
        int32_t end = code.fOffset + code.fLength;
        for (int32_t i = 0; i < n; ++i) {
            TJSCode old;
            TJSCore_ArrayGet(a, fP->Here() - 1, &old);
            if (old.fOffset + old.fLength > end)
                end = old.fOffset + old.fLength;
            // The caller has computed v by now, so the operands' values are no longer needed and
            // are given up together with their records.
            ReleaseCode(fP->fThread->fClass, &old);
            TJSCore_ArrayRemoveLast(a);
        }
        if (at.fOffset + at.fLength > end)
            end = at.fOffset + at.fLength;
        code.fValue = v;
        code.fLength = end - code.fOffset;
        return fP->Emit(code);
    }

    // Applies a prefix operator to the topmost operand. The value stack is left alone: the
    // operator is appended behind the operand, so the result starts where the operand did.
    bool Unary(const Op& op)
    {
        TJSCode operand;
        // Folding needs an operand that is exactly one literal record at the end of the array. In
        // -(a + 1) the operand starts at a, three records back, so the minus is emitted instead.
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
        // The operand has to become a reference before the operator is emitted, since
        // TakeReference works on the last record; operand 1 then tells whether it did.
        case JS_RSRV_TYPEOF: return fP->EmitOp(op.fOp, op.fToken, TakeReference() ? 1 : 0);
        case JS_OP_INC:
        case JS_OP_DEC: return MakeReference() && fP->EmitOp(op.fOp, op.fToken);
        // Reached for a new without an argument list, as in new Foo, hence the argument count of
        // 0. With parentheses, FinishCall takes this operator off the stack itself.
        case JS_RSRV_NEW: {
            const bool ref = TakeReference();
            return fP->EmitOp(JS_RSRV_NEW, op.fToken, 0, 0) && SetReferenceFlag(ref);
        }
        default: TJS_ASSERT(!"a prefix operator"); return fP->Memory();
        }
    }
    // Sets operand 3 of the record just emitted, so it must directly follow the EmitOp it belongs
    // to.
    bool SetReferenceFlag(bool ref)
    {
        TJSCode code;
        if (fP->LastRecord(&code)) {
            code.fValue.fWords.fWord3 = ref ? 1 : 0;
            fP->SetLastRecord(code);
        }
        return true;
    }

    // Joins the two topmost operands into one that starts where the left one did.
    bool Binary(const Op& op)
    {
        if (fValues.Count() < 2)
            return fP->Syntax(kTJSMessage_MissingExpression);
        const int32_t a = fValues.Start(1), b = fValues.Start(0);
        PopValues(2);
        if (!PushValue(a))
            return false;
        // The jump record was emitted between the operands when the operator was read, so all that
        // is left is to point its label behind the right side. The chain fields let a following
        // operator of the same kind share that label.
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
        // Both operands must be single records at the very end. For 2 * 3 the starts are 0 and 1
        // with n = 2, so 6 replaces both; in x + 1 + 2 the left operand starts at 0 while n is 4,
        // so the second plus is emitted.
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
        // A question mark still waiting here never met its colon, which would have turned the
        // entry into JS_OP_COLON.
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

    // Applies waiting operators before `next` is pushed. Each is popped first, because Apply takes
    // the stack to hold just what lies below it.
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
    // Finishes what stands inside the innermost bracket and leaves the bracket itself on the stack
    // for the caller to inspect and pop.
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

// Parses one operand and pushes one start for it, however many records it emits. The start is read
// before emission, when Here is still the index the first record will get.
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
        // The child belongs to the enclosing function's list, and the record points at that same
        // object.
        TJSCore_ArrayGet(p.fUnit->fFn->fChildren, child, &fn);
        TJSCode code = Parser::CodeAt(t, t.fLine);
        code.fValue.fKind = JS_PRM_FUNCTION;
        code.fValue.fPointer = fn;
        return p.Emit(code) && PushValue(start);
    }
    if (kind == JS_OP_LBRACKET || kind == JS_OP_LBRACE) {
        const TJSToken t = p.Take();
        const bool ok = kind == JS_OP_LBRACKET ? p.ArrayLiteral(t) : p.ObjectLiteral(t);
        return ok && PushValue(start);
    }
    // A name, a literal or `this`: the record takes the token's value.
    TJSCode code = p.Take();
    // Tokens and code records share one layout but not the meaning of their flags, so the lexer's
    // flags must not survive into the record.
    code.fFlags = 0;
    return p.Emit(code) && PushValue(start);
}

// Called with the call's parenthesis on top and its arguments reduced. The callee's start stays on
// the value stack and becomes the start of the result, so f(1)(2) and f(1).x simply go on from
// there.
bool Expression::FinishCall()
{
    Parser& p = *fP;
    const Op call = fOps.Top();
    TJSItemStack_Pop(&fOps.fStack);
    p.fExprFlags = call.fSavedFlags;
    // Each argument left one operand above the count noted at the opening parenthesis. In f(1, 2 +
    // 3) that count is 1 and there are now 3 operands, giving argc 2.
    const int32_t argc = fValues.Count() - call.fValues;
    PopValues(argc);
    if (call.fNew) {
        // The new lies directly under the parenthesis and is used up here, so in new f(1)(2) the
        // second list is an ordinary call on the constructed value.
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
            // The count check tells f() from f(1,): in the second an argument is already on the
            // value stack, so the parenthesis does not pass for an empty list and the missing
            // operand is reported.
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
                // Inside plain parentheses the outer stop flags and the argument mode are off, so
                // f((a, b)) passes one argument, the value of the comma operator. The saved flags
                // come back at the closing parenthesis.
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
        // After a line break ++ and -- do not attach to the operand before them; the expression
        // ends and the token is left to begin the next statement.
        if ((sym == JS_OP_INC || sym == JS_OP_DEC) && p.fLineBreak)
            break;
        // The original symbol tells whether it can go on an expression; the
        // substituted role whether it would start a new one.
        if (!(TJSSymbol_Flags(sym) & 0x3BA))
            break;
        // With an operand on the left these tokens change role: a parenthesis opens a call, a
        // square bracket an index, and plus and minus take two operands.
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
        // Between arguments the comma is a separator: the argument is completed and stays on the
        // value stack as an operand of its own, where FinishCall will count it. No record is
        // emitted.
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
            // In if (x) or [x] the closing bracket belongs to the statement or the literal, which
            // did not push an entry here, so the expression ends and leaves the token.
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
                    // a[b] ends in the same JS_OP_DOT record as a.b. Here the index is an operand
                    // of its own and is merged into the base's; a plain parenthesis needs no
                    // record at all.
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
            // The name after a dot is a member's name and not a variable to be read, so it goes in
            // as a left name. No start is pushed, as the member only extends the operand on its
            // left.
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
            // The callee is still the last record at this point. Once arguments are emitted it
            // could no longer be found and changed, so the outcome is kept in the entry until the
            // call record exists.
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
            // The nearest open question mark inside the current bracket owns the colon, so in a ?
            // b ? c : d : e the first colon goes to the inner conditional.
            int32_t q = -1;
            for (int32_t i = fOps.Count() - 1; i >= 0 && !IsBracket(fOps.At(i).fOp); --i)
                if (fOps.At(i).fOp == JS_OP_QUESTION) {
                    q = i;
                    break;
                }
            if (q < 0)
                break;  // a label's, a case's or a property's colon
            // The operators above the question mark belong to the then-part and must be emitted
            // before the jump that ends it.
            while (fOps.Count() - 1 > q) {
                const Op op = fOps.Top();
                TJSItemStack_Pop(&fOps.fStack);
                if (!Apply(op))
                    return false;
            }
            p.Drop();
            const int32_t label = p.NewLabel();
            // For a ? b : c the records are a, ? with L0, b, : with L1, c. The colon's record
            // jumps over the else-part, and L0 is set after it is emitted, to index 4, so that a
            // false condition lands on c and not on that jump.
            if (label < 0 || !p.EmitOp(JS_OP_COLON, t, label))
                return false;
            p.SetLabel(fOps.Top().fLabel);
            // The entry is reused for the else-part, now with the label that Apply sets to the end
            // of the whole conditional.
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
        // This comes after the reduction, when the left side is complete and its last record is
        // the one to turn into a reference.
        if ((f & kJSSym_Assign) && !MakeReference())
            return false;
        p.Drop();
        Op op{};
        op.fOp = sym;
        op.fToken = t;
        if (sym == JS_OP_AND || sym == JS_OP_OR || sym == JS_OP_QUESTION) {
            // In a && b && c the first && has just been reduced with nothing emitted since, so the
            // second takes over its label. Setting it again moves it from index 3 to 5, and both
            // jumps leave the whole chain at once.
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
        // A bracket still open when the tokens of the expression run out has no partner, as in (a
        // + b;.
        if (IsBracket(op.fOp))
            return p.Syntax(kTJSMessage_ParenNotClosed);
        TJSItemStack_Pop(&fOps.fStack);
        if (!Apply(op))
            return false;
    }
    return true;
}

}  // namespace

// Can be entered again from inside an operand: each call has its own stacks, and the flags of the
// enclosing expression are put back at the end.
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
    // Run also stops normally when Peek yields no token, so a pending error is asked for once
    // more.
    return ok && !HasError();
}

// Compiles [a, b] as the construction of Array without arguments, followed for each element by its
// index, its value and a put. The opening bracket has already been taken.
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
        // A comma where an element could stand is a hole: it moves the index on and emits nothing.
        // In [a,,b] the puts go to 0 and 2.
        if (sym == JS_OP_COMMA) {
            Drop();
            ++index;
            continue;
        }
        if (sym == kEnd) {
            ok = Syntax(kTJSMessage_ParenNotClosed);
            break;
        }
        TJSCode at = CodeAt(open, fLine);
        TJSValue_SetInt(&at.fValue, index);
        // The comma has to end the element's expression here, otherwise [a, b] would be read as
        // one element holding a comma expression.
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

// Same scheme as ArrayLiteral, with Object and a key record in place of the index. A comma before
// the closing brace is accepted, but one before the first property is not.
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
        // An identifier used as a key stands for its own name, so it gets a kind of its own and is
        // not read as a variable. String and number keys stay literals.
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
        // An empty list is accepted before the first name alone, so (a,) fails on the missing
        // identifier.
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
            // The name's reference moves from the token into the parameter list; when the append
            // fails it is still held here and has to be released.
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

// Parses everything after the word function into a child of the current function and returns its
// index in the parent's list. The name is required for a declaration and optional in an
// expression.
bool Parser::FunctionLiteral(int32_t kind, int32_t* out_child)
{
    if (++fNesting > kMaxNesting)
        return Memory();
    TJSFunction* parent = fUnit->fFn;
    // TJSFunction_New takes over one reference to the source, so one is added first, and taken
    // back below if no function was made.
    TJSString_Retain(parent->fSource);
    TJSFunction* child = TJSFunction_New(fThread->fContext, kind, parent->fSource);
    if (!child) {
        TJSString_Release(parent->fSource, -1);
        --fNesting;
        return Memory();
    }
    // From here on the parent's list holds the child's single reference, so the later error paths
    // leave the child to the parent.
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
        // The stored span is the text between the braces. In function f(){x} the opening brace is
        // at offset 12, so the span starts at 13, and with the closing brace at 14 its length is
        // 1.
        child->fSourceOffset = open.fOffset + open.fLength;
        Unit unit{};
        unit.fFn = child;
        unit.fArrays[0] = child->fCode;
        unit.fArrayCount = 1;
        Unit* saved = fUnit;
        const uint32_t flags = fExprFlags;
        // Emission now goes to the child's arrays. The unit lives in this block, so fUnit must be
        // switched back before leaving it, on failure too.
        fUnit = &unit;
        // A stop flag of the surrounding expression, such as that of an array element, must not
        // reach into the body.
        fExprFlags = 0;
        ok = Run();
        // Array 0 is the child's own code and stays. The others served the parse of this body
        // alone, so the records left in them are released before the arrays are deleted.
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

}  // namespace tjs_parse_detail
