/*
 * Compiles script source to a function's flat list of code records, with a table-driven automaton
 * for statements and a separate parser for expressions. JSParse_Compile lexes the text and calls
 * Run, which looks up a transition for the top entry's state and symbol: Enter pushes the next
 * state and emits the code due at that point, while Reduce closes a finished construct and turns
 * its entry into one statement. Jumps name labels while code is emitted; Finish replaces them by
 * record positions, so it must come last. The entry stack and the current Unit are the state these
 * steps share.
 */
#include "script/tjs_parse_private.h"

#include <cstdio>

using namespace tjs_parse_detail;

namespace tjs_parse_detail {

// Ends a compiled function: the end record, resolved labels, statement spans.
bool Parser::Finish(TJSFunction* fn)
{
    TJSCode end{};
    end.fValue.fKind = JS_INST_END;
    end.fLine = fLine;
    if (TJSCore_ArrayAppend(fn->fCode, &end) < 0)
        return Memory();
    const int32_t n = TJSCore_ArrayLength(fn->fCode);
    // A label that was never set, or the -1 of a missing one, resolves to -1; otherwise the low 24
    // bits of the label's table entry are the position.
    auto target = [&](int32_t label) {
        uint32_t t = kJSLabelUnset;
        if (label >= 0 && label < TJSCore_ArrayLength(fn->fLabels))
            TJSCore_ArrayGet(fn->fLabels, label, &t);
        return t == kJSLabelUnset ? -1 : int32_t(t & 0xFFFFFF);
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
        // Only the first word is a label here: the second word of a jump is the unwind count from
        // JumpOut and must survive.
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
        // The run ends at the first record with any flag, the starting one included, or at the
        // last record. All its records get the union of their spans: offset 10 length 3, offset 14
        // length 2 and offset 8 length 1 give start 8 and stop 16, so each becomes offset 8 length
        // 8.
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

}  // namespace tjs_parse_detail

// ---- The statement automaton ---------------------------------------------------------------------
int32_t JSParse_Transition(int32_t state, int32_t symbol)
{
    // 0 means no transition. The state's own row comes first; row 1 and, for states 61 and 62, row
    // 60 are tried only when nothing was found before. When 0 comes back, Run decides by the
    // state: parse an expression, reduce or report an error.
    int32_t next = Lookup(state, symbol);
    if (!next && RetriesAsStatementStart(state))
        next = Lookup(1, symbol);
    if (!next && (state == 61 || state == 62))
        next = Lookup(60, symbol);
    return next;
}

namespace tjs_parse_detail {

namespace {

// A for-in is known by JS_INST_FORIN, since Enter renames the keyword entry once the loop turns
// out to be one.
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
    // For "a: b: while (x)" the stack holds the entries of a, b and while: the loop takes b's
    // break label as its own, and both a and b receive the continue label. A switch passes -1, so
    // a continue naming its label fails in JumpOut.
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
    // Its errors are on the keyword's line: the token after it, read already, may be lines further.
    const int32_t line = At(keyword).fToken.fLine;
    TJSFixed name = 0;
    for (int32_t i = keyword + 1; i < Depth(); ++i)
        if (At(i).fName)
            name = At(i).fName;
    int32_t unwind = 0, target = -1;
    // The continue label of the last for-in passed on the way down: a
    // continue to an outer loop leaves each for-in it passes, but a continue
    // to a labelled for-in goes on with that for-in's own frame.
    int32_t passed_forin = -1;
    bool found = false;
    // While a construct is open, the entry it started on keeps the keyword as its symbol, so
    // walking down the stack meets the enclosing statements from the inside out.
    for (int32_t i = keyword - 1; i >= base && !found; --i) {
        const Entry& e = At(i);
        if (name) {
            if (e.fSymbol == JS_SYM_LABEL && e.fName == name) {
                found = true;
                target = is_break ? e.fLabel1 : e.fLabel2;
                if (target < 0)
                    return Syntax(kTJSMessage_UndefinedLabel, line);
                // In "a: for (k in o) with (p) continue a;" the with and the for-in make unwind 2,
                // but the for-in's own frame stays, so 1 is emitted; "break a" keeps 2.
                if (!is_break && passed_forin == target)
                    --unwind;
                break;
            }
        } else if (IsLoop(e.fSymbol) || (is_break && e.fSymbol == JS_RSRV_SWITCH)) {
            found = true;
            target = is_break ? e.fLabel1 : ContinueLabelOf(e);
            if (is_break && e.fSymbol == JS_INST_FORIN)
                ++unwind;
            break;
        }
        if (e.fSymbol == JS_INST_FORIN)
            passed_forin = e.fLabel2;
        if (e.fSymbol == JS_RSRV_WITH || e.fSymbol == JS_RSRV_TRY || e.fSymbol == JS_INST_FORIN)
            ++unwind;
    }
    if (!found)
        return Syntax(name ? kTJSMessage_UndefinedLabel : is_break ? kTJSMessage_InvalidBreak : kTJSMessage_InvalidContinue,
                      line);
    return EmitOp(JS_INST_J, At(keyword).fToken, target, unwind,
                  is_break ? kJSCode_BreakJump : kJSCode_ContinueJump);
}

// Pops down to the nearest entry whose lookahead is `symbol`, which then reads "[ST]".
bool Parser::PopTo(int32_t symbol, int32_t base, int32_t* at)
{
    // Only gives the index and leaves the stack as it is: Reduce pops after emitting, since
    // JumpOut still reads the entries above.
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
    // With an else, fLabel2 marks the end of the whole statement, fLabel1 having been set where
    // the else began; without one, a false condition lands here through fLabel1.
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
            TJSCode undefined = CodeAt(at, at.fLine);
            TJSValue_SetUndefined(&undefined.fValue);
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
        // "for (i = 0; i < 3; i++) f();" becomes: init, fLabel3, test, jump if false to fLabel1,
        // f(), fLabel2, update, jump to fLabel3, fLabel1. The update was parsed before the body
        // into its own array, with fLabel2 set there, and is appended here. With no update,
        // fLabel2 is set here, so a continue goes straight to the jump back.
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
        // The case tests lie in the outer array, the bodies in fArray. When no test matched, this
        // jump goes to the default body or, without one, past the switch. The bodies follow in
        // source order, which is what lets one clause run on into the next.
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
    // A stale label would mislead the next statement on this entry: an if that still saw an old
    // fLabel2 would set that one at its end and leave its own fLabel1 unset.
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
        // The search starts at base, the bottom of this run, so labels on entries below it do not
        // count as duplicates.
        for (int32_t i = base; i < Depth(); ++i)
            if (At(i).fSymbol == JS_SYM_LABEL && At(i).fName == name)
                return Syntax(kTJSMessage_DuplicateLabel);
        const TJSToken label = Take();
        Drop();
        Entry& e = Top();
        e.fSymbol = JS_SYM_LABEL;
        e.fName = TJSFixed(label.fValue.fWord1);
        e.fToken = label;
        // The name's reference now belongs to e.fName; this copy of the token must not hold it
        // too.
        TJSValue_SetUndefined(&e.fToken.fValue);
        e.fLabel1 = NewLabel();
        e.fLabel2 = -1;
        return e.fLabel1 >= 0 && Push(8, label);
    }
    // A symbol with none of these bits cannot begin an expression statement and is an error here;
    // Run uses the same test to end a statement list without one.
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
    // Only the first name is remembered on the for entry: if the loop turns out to be "for (var k
    // in o)", Enter emits its assignment target from it.
    if (in_for) {
        const int32_t keyword = Find(JS_RSRV_FOR, base);
        if (keyword >= 0 && !At(keyword).fName)
            At(keyword).fName = TJSCore_FixedRetain(name);
    }
    if (PeekSymbol() == JS_OP_ASSIGN) {
        const TJSToken assign = Take();
        // The records come in the order target, value, assignment. A comma stops the value because
        // it separates declarations; in a for header "in" stops it too, as it would otherwise be
        // taken as an operator.
        if (!EmitNamed(JS_PRM_LEFTID, TJSCore_FixedRetain(name), at) || !ParseExpression(kExprStopComma | (in_for ? uint32_t(kExprStopIn) : 0u)) ||
            !EmitOp(JS_OP_ASSIGN, assign, 0, 0, kJSCode_ExpressionEnd))
            return false;
    }
    Pop();
    Top().fSymbol = JS_SYM_VD;
    return true;
}

// at is the index of the top entry, next the state to push. Each part of a construct takes one
// entry, so the keyword is found by counting down: at the ")" of "if (x)" the entries are "if",
// "(", x and ")", which puts the "if" at at - 3.
bool Parser::Enter(int32_t at, int32_t next, int32_t symbol)
{
    TJSToken token{};
    TJSFixed name = 0;
    // A real token is consumed here, and the reference of an identifier's name moves from the
    // token to name and then to the pushed entry, so the failure paths below must release it.
    // Symbols made by reductions consume nothing and reuse the entry's token.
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
        // The jump is emitted before fLabel1 is set, so the true branch skips the else part and a
        // false condition lands just after the jump.
        ok = EmitOp(JS_INST_J, token, kw.fLabel2);
        SetLabel(kw.fLabel1);
        break;
    }
    case 14: {
        // fLabel2 is the start of the body, fLabel3 the condition, which is where a continue goes;
        // state 16 sets fLabel3 when the body is done.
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
        // State 46 means that a test was written; "for (;;)" gets no jump out.
        if (At(at).fState == 46) {
            kw.fTested = true;
            ok = EmitOp(JS_INST_JF, kw.fToken, kw.fLabel1);
        }
        break;
    }
    case 51:
    case 52: {
        const int32_t k = Find(JS_RSRV_FOR, 0);
        // From here on JumpOut and Reduce see a for-in, with its extra frame to unwind. The var
        // form takes its target from the name VarName left on the keyword entry; the other form
        // turns the expression just emitted into a reference.
        At(k).fSymbol = JS_INST_FORIN;
        ok = next == 52 ? MakeLastReference() : EmitNamed(JS_PRM_LEFTID, TJSCore_FixedRetain(At(k).fName), token);
        break;
    }
    case 55: {
        Entry& kw = At(Find(JS_INST_FORIN, 0));
        // fLabel2 comes after the JS_INST_FORIN record, so a continue goes on with JS_INST_GETPROP
        // and does not start the enumeration again. That record's way out is fLabel1, with the
        // same count of 1 that a plain break from the loop passes.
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
            TJSCode code = CodeAt(token, token.fLine);
            code.fValue.fKind = JS_RSRV_CASE;
            code.fValue.fWord1 = label;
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
    // Entries above this depth belong to this run and are popped before it returns, on success or
    // failure.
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
        // With 0, states 85 and 88 reach the semicolon rule below: outside extended mode, "break"
        // with "foo" on the next line is two statements, not a jump to foo.
        const int32_t next = restricted ? 0 : JSParse_Transition(state, symbol);
        if (next) {
            ok = Enter(Depth() - 1, next, symbol);
            continue;
        }
        switch (state) {
        case 2:
        case 3:
            // The list ends at a symbol that cannot start a statement, such as "}" or the end of
            // the text. The token stays unconsumed, so the caller decides whether it was allowed
            // there.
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
            // The update is written before the body but runs after it, so its code waits in an
            // array of its own until Reduce appends it. fLabel2 is set after the change of arrays
            // so that it marks the update's start. fCurrent is put back even when the expression
            // failed.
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
                ok = Syntax(kTJSMessage_InvalidReturn, At(Depth() - 2).fToken.fLine);
                continue;
            }
            // A return with nothing after it on its line ends here, and the next line is a
            // statement of its own. Extended mode has no such rule and goes on to the expression.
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
                // Goes back to the entry of the switch body and to the outer array, so that the
                // next case's test is emitted there and not among the bodies. The token that ended
                // the clause has not been consumed.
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
            // The semicolon rule: a missing ";" is accepted before a line break, "}" or the end,
            // as in "a = 1" with "b = 2" on the next line. In extended mode it is an error.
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


}  // namespace tjs_parse_detail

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
    // Must be set before the array is finalized: it tells how many tokens the parser has consumed.
    lex.fParsedItems = p.fCursor;
    TJSLexArray_Finalize(&lex);
    return ok && !TJSThread_HasError(thr);
}

}  // namespace

TJSFunction* JSParse_Compile(TJSThread* thr, const char* source, int32_t length, int32_t first_line, int32_t code_kind)
{
    const TJSString text = TJSString_New(source, length);
    if (!text) {
        TJSThread_SetMemoryError(thr);
        return nullptr;
    }
    TJSFunction* fn = TJSFunction_New(thr->fContext, code_kind, text);
    if (!fn) {
        TJSString_Release(text, -1);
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
        // The side arrays go whether or not the parse worked; after an error they can still hold
        // records that were never appended.
        for (int32_t i = 1; i < unit.fArrayCount; ++i) {
            for (int32_t j = 0; j < TJSCore_ArrayLength(unit.fArrays[i]); ++j) {
                TJSCode code;
                TJSCore_ArrayGet(unit.fArrays[i], j, &code);
                ReleaseCode(thr->fClass, &code);
            }
            TJSCore_ArrayDelete(unit.fArrays[i]);
        }
        // Run also stops with success at a stray "}", so only the end of the text counts as a
        // complete program.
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
    // The parameter text is lexed by itself, with its lines counted from 1.
    return WithParser(thr, text, length, 1, [&](Parser& p) { return p.Parameters(fn, false); });
}
