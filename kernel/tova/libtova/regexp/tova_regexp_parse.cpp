// Regular expressions: the pattern parser that builds the node tree.
//
// The parser runs on its own stack of pending entries, never recursing, so a
// deeply nested pattern costs heap only. Every node it makes is chained into
// the partial tree at once, so a failure frees everything by freeing the top.
#include <cstring>

#include "tova/libtova/regexp/tova_re_tree.h"

namespace {

// One piece of pending work. The node is borrowed from the tree, so dropping the stack frees no
// nodes; it is null in an expect entry, which only checks a character.
struct TREParseEntry {
    TRENode* fNode;
    int32_t fState;   // a node kind, TOVA_RETYPE_ALTEND, or kStateExpect
    int32_t fExpect;  // the character an expect entry needs
};
// Shares fState with the node kinds, so it has to differ from every one of them.
constexpr int32_t kStateExpect = -1;

// The cursor is fOff, fCharLength and fChar taken together: Decode fills the last two from the
// first, so code that moves fOff must decode again before anything looks at fChar. The text is
// only borrowed.
struct TREParse {
    TRegExpTree* fTree;
    const uint8_t* fText;
    int32_t fLength;
    int32_t fOff;         // start of the current character
    int32_t fCharLength;  // its byte length
    tova_re_code fChar;   // its code, -1 at the end
    // The character that closes the pattern, such as the second '/' in /ab/, or -1 when the
    // pattern runs to the end of the text.
    tova_re_code fLastChar;
    // Capturing groups opened so far, closed or not. It is both the next group's index and the
    // limit for back references.
    int32_t fGroups;
    // The first error met; once set, the loop in Parse stops.
    int32_t fStatus;
    int32_t fCharSet;
    TREArray fStack;
};

void Decode(TREParse* p)
{
    p->fCharLength = TRECharSet_ReadChar(&p->fChar, p->fText + p->fOff, p->fLength - p->fOff, p->fCharSet);
}

void Next(TREParse* p)
{
    p->fOff += p->fCharLength;
    Decode(p);
}

// For moving over several bytes already examined, such as digits. The count has to end on a
// character boundary, since decoding restarts there.
void SkipBytes(TREParse* p, int32_t n)
{
    p->fOff += n;
    Decode(p);
}

// Shows the closing character as the end of the pattern, so the grammar steps stop at it. Code
// that reads fChar directly does not see it as an end, which is how a '/' in a class or after a
// backslash stays an ordinary character.
tova_re_code Peekc(const TREParse* p)
{
    if (p->fLastChar != -1 && p->fChar == p->fLastChar)
        return -1;
    return p->fChar;
}

// The character after the current one, without moving.
tova_re_code PeekNext(const TREParse* p)
{
    int32_t off = p->fOff + p->fCharLength;
    tova_re_code code;
    TRECharSet_ReadChar(&code, p->fText + off, p->fLength - off, p->fCharSet);
    return code;
}

bool IsHex(tova_re_code c) { return tova_re_isdigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int32_t HexValue(tova_re_code c)
{
    return tova_re_isdigit(c) ? int32_t(c - '0') : int32_t(tova_re_tolower(c) - 'a' + 10);
}

// Keeps an earlier error, so a memory failure is not reported as a syntax error by a caller
// further up.
void SyntaxError(TREParse* p)
{
    if (p->fStatus == TOVA_REGEXP_ERR_NONE)
        p->fStatus = TOVA_REGEXP_ERR_SYNTAX;
}

void MemoryError(TREParse* p)
{
    if (p->fStatus == TOVA_REGEXP_ERR_NONE)
        p->fStatus = TOVA_REGEXP_ERR_MEMORY;
}

TRENode* NewNode(TREParse* p, int32_t type)
{
    TRENode* node = TRENode_New(p->fTree, type);
    if (!node)
        MemoryError(p);
    return node;
}

// A new node put first among the parent's children; nil when memory ran out.
TRENode* NewFirstChild(TREParse* p, TRENode* parent, int32_t type)
{
    TRENode* node = NewNode(p, type);
    if (node)
        TRENode_AddFirst(parent, node);
    return node;
}

// Work is done last in, first out, so callers push what comes later in the pattern first.
bool Push(TREParse* p, TRENode* node, int32_t state, int32_t expect = 0)
{
    auto* e = static_cast<TREParseEntry*>(TREArray_Push(&p->fStack));
    if (!e) {
        MemoryError(p);
        return false;
    }
    e->fNode = node;
    e->fState = state;
    e->fExpect = expect;
    return true;
}

// Octal escape: up to three digits, stopping before one that would make 256 or more.
tova_re_code ReadOctal(TREParse* p)
{
    int32_t value = 0;
    for (int k = 0; k < 3; ++k) {
        if (p->fChar < '0' || p->fChar > '7')
            break;
        int32_t d = int32_t(p->fChar - '0');
        // Tested before the digit is taken: for \400 the value is 32 after "40", and 32 * 8 + 0 is
        // 256, so the result is a space and the last '0' stays as an ordinary character.
        if (value * 8 + d >= 256)
            break;
        value = value * 8 + d;
        Next(p);
    }
    // Values below 0x80 are used as they are; higher ones are taken as Unicode and mapped to the
    // pattern's character set.
    if (value < 0x80)
        return value;
    tova_re_code code = TRECharSet_FromUnicode(uint32_t(value), p->fCharSet);
    // A set without that character keeps the byte itself.
    return code < 0 ? tova_re_code(value) : code;
}

// The escapes that give a character in atoms and classes alike (after the
// backslash, with the letter current). Sets *out_code and returns true; false
// when the letter is none of them (the caller takes it as itself).
bool ReadCharEscape(TREParse* p, tova_re_code* out_code)
{
    tova_re_code e = p->fChar;
    switch (e) {
    case 'f': *out_code = 12; Next(p); return true;
    case 'n': *out_code = 10; Next(p); return true;
    case 'r': *out_code = 13; Next(p); return true;
    case 't': *out_code = 9; Next(p); return true;
    case 'v': *out_code = 11; Next(p); return true;
    case 'c': {
        tova_re_code x = PeekNext(p);
        // Keeping the low five bits makes case irrelevant: \cA and \ca both give 1 (65 & 31 and 97
        // & 31). Without a letter the escape is just 'c', and what follows is read again as
        // pattern.
        if (tova_re_isalpha(x)) {
            Next(p);
            *out_code = x & 0x1F;
            Next(p);
        } else {
            *out_code = 'c';
            Next(p);
        }
        return true;
    }
    case 'x':
    case 'u': {
        int32_t digits = e == 'x' ? 2 : 4;
        // The digits are checked in the raw bytes without moving the cursor, so a bad escape needs
        // no undoing: \x41 gives 65, while \xG1 gives 'x' followed by the ordinary characters G1.
        int32_t start = p->fOff + 1;
        uint32_t value = 0;
        // Keeps the loop below from reading past the pattern when it ends inside the digits.
        bool ok = start + digits <= p->fLength;
        for (int32_t k = 0; ok && k < digits; ++k) {
            tova_re_code c = p->fText[start + k];
            if (!IsHex(c))
                ok = false;
            else
                value = value * 16 + uint32_t(HexValue(c));
        }
        tova_re_code code = value;
        // A character the set cannot represent makes the whole escape fall back to its letter,
        // just as bad digits do.
        if (ok && value > 0x7F) {
            code = TRECharSet_FromUnicode(value, p->fCharSet);
            ok = code >= 0;
        }
        if (ok) {
            SkipBytes(p, 1 + digits);
            *out_code = code;
        } else {
            *out_code = e;  // the letter; the digits stay ordinary characters
            Next(p);
        }
        return true;
    }
    default:
        if (e >= '0' && e <= '7') {
            *out_code = ReadOctal(p);
            return true;
        }
        return false;
    }
}

// The node is not linked to the tree yet, so a failed append has to free it here; freeing the top
// would miss it.
TRENode* NewCharSeq(TREParse* p, const uint8_t* bytes, int32_t length)
{
    TRENode* node = NewNode(p, TOVA_RETYPE_CHARSEQ);
    if (!node)
        return nullptr;
    if (!TREBytes_Append(&node->fBytes, bytes, length)) {
        TRENode_FreeTree(p->fTree, node);
        MemoryError(p);
        return nullptr;
    }
    return node;
}

TRENode* NewCharSeqCode(TREParse* p, tova_re_code code)
{
    uint8_t bytes[4];
    int32_t n = TRECharSet_CodeToBytes(code, bytes);
    return NewCharSeq(p, bytes, n);
}

// The current character as itself.
TRENode* TakeCharSeq(TREParse* p)
{
    TRENode* node = NewCharSeq(p, p->fText + p->fOff, p->fCharLength);
    if (node)
        Next(p);
    return node;
}

// Tests fChar and not Peekc, so an escaped closing character is taken literally and only the real
// end of the text is an error.
TRENode* ReadEscapeAtom(TREParse* p)
{
    Next(p);  // the backslash
    if (p->fChar == -1) {
        SyntaxError(p);
        return nullptr;
    }
    tova_re_code e = p->fChar;
    int32_t kind = -1;
    switch (e) {
    case 'b': kind = TOVA_RETYPE_WORDB; break;
    case 'B': kind = TOVA_RETYPE_NWORDB; break;
    case 'd': kind = TOVA_RETYPE_DIGIT; break;
    case 'D': kind = TOVA_RETYPE_NDIGIT; break;
    case 's': kind = TOVA_RETYPE_SPACE; break;
    case 'S': kind = TOVA_RETYPE_NSPACE; break;
    case 'w': kind = TOVA_RETYPE_WORD; break;
    case 'W': kind = TOVA_RETYPE_NWORD; break;
    default: break;
    }
    if (kind >= 0) {
        Next(p);
        return NewNode(p, kind);
    }
    // The whole number is read first and is a back reference only if that many groups have been
    // opened. With one group, \1 refers to index 0, but \12 is too high and falls through to
    // octal, giving character 10.
    if (e >= '1' && e <= '9') {
        int32_t number = 0;
        int32_t used = TRE_ReadNumber(p->fText + p->fOff, p->fLength - p->fOff, &number);
        if (number >= 1 && number <= p->fGroups) {
            TRENode* node = NewNode(p, TOVA_RETYPE_BACKREF);
            if (node) {
                node->fIndex = number - 1;
                SkipBytes(p, used);
            }
            return node;
        }
        // 8 and 9 are not octal digits, so the digit stands for itself.
        if (e >= '8')
            return TakeCharSeq(p);
    }
    tova_re_code code;
    if (ReadCharEscape(p, &code))
        return NewCharSeqCode(p, code);
    return TakeCharSeq(p);
}

// One class item: a character (true, *out_code) or a shorthand (false, bits added).
enum class TREClassItem { kChar, kShorthand, kError };

// A shorthand goes straight into cls and leaves *out_code unset, so callers must look at the
// result before using the code.
TREClassItem ReadClassItem(TREParse* p, TRENode* cls, tova_re_code* out_code)
{
    if (p->fChar != '\\') {
        *out_code = p->fChar;
        Next(p);
        return TREClassItem::kChar;
    }
    Next(p);
    tova_re_code e = p->fChar;
    if (e == -1) {
        SyntaxError(p);
        return TREClassItem::kError;
    }
    // Digit, space and word shorthands are bits 1, 2 and 4. Both cases of a letter give the same
    // bit; the case then picks the plain or the negated set, so [\d\W] sets 1 in one and 4 in the
    // other.
    int32_t bit = e == 'd' || e == 'D' ? 1 : e == 's' || e == 'S' ? 2 : e == 'w' || e == 'W' ? 4 : 0;
    if (bit) {
        if (e >= 'a')
            cls->fClass.fShorthands |= bit;
        else
            cls->fClass.fNegatedShorthands |= bit;
        Next(p);
        return TREClassItem::kShorthand;
    }
    // Inside a class \b is the backspace character; the word boundary exists only in
    // ReadEscapeAtom.
    if (e == 'b') {
        *out_code = 8;
        Next(p);
        return TREClassItem::kChar;
    }
    if (ReadCharEscape(p, out_code))
        return TREClassItem::kChar;
    *out_code = e;
    Next(p);
    return TREClassItem::kChar;
}

// Returns a node not yet linked to the tree, or null with the status set. Each error path breaks
// out of the loop to the one place that frees the class.
TRENode* ReadClass(TREParse* p)
{
    Next(p);  // '['
    TRENode* cls = NewNode(p, TOVA_RETYPE_CLASS);
    if (!cls)
        return nullptr;
    if (p->fChar == '^') {
        cls->fClass.fNegated = 1;
        Next(p);
    }
    bool first = true;
    for (;;) {
        // Only ']' or the end of the pattern itself ends a class, not the last character.
        if (p->fChar == -1) {
            SyntaxError(p);
            break;
        }
        // A ']' right after '[' or '[^' is a member, so []a] holds ']' and 'a'.
        if (p->fChar == ']' && !first) {
            Next(p);
            return cls;
        }
        first = false;
        tova_re_code a;
        TREClassItem item = ReadClassItem(p, cls, &a);
        if (item == TREClassItem::kError)
            break;
        if (item == TREClassItem::kShorthand)
            continue;
        tova_re_code b = a;
        if (p->fChar == '-') {
            tova_re_code after = PeekNext(p);
            if (after == -1) {
                SyntaxError(p);
                break;
            }
            // A '-' just before ']' is left current: the character before it is added alone and
            // the next round reads '-' as a member, so [a-] holds 'a' and '-'.
            if (after != ']') {
                Next(p);
                TREClassItem second = ReadClassItem(p, cls, &b);
                // A range needs a character at both ends, in rising order: [a-\d] and [z-a] are
                // errors. Equal ends such as [a-a] are accepted.
                if (second != TREClassItem::kChar || b < a) {
                    SyntaxError(p);
                    break;
                }
            }
        }
        if (!TRegExpClass_AddRange(&cls->fClass, a, b)) {
            MemoryError(p);
            break;
        }
    }
    TRENode_FreeTree(p->fTree, cls);
    return nullptr;
}

// Reads a single character at most into a literal, because a quantifier binds to that character
// alone: in "ab*" only 'b' repeats. Neighbouring literals are joined later by Simplify.
TRENode* ReadAtom(TREParse* p)
{
    switch (p->fChar) {
    // A quantifier with nothing before it. This also rejects "a**", where the first '*' has been
    // used up and the second starts the next atom.
    case '*':
    case '+':
    case '?':
        SyntaxError(p);
        return nullptr;
    case '.':
        Next(p);
        return NewNode(p, TOVA_RETYPE_ANY);
    case '^':
        Next(p);
        return NewNode(p, TOVA_RETYPE_BOL);
    case '$':
        Next(p);
        return NewNode(p, TOVA_RETYPE_EOL);
    case '[':
        return ReadClass(p);
    case '\\':
        return ReadEscapeAtom(p);
    default:
        return TakeCharSeq(p);
    }
}

// Reads a quantifier if one follows: true with the fields set.
bool ReadQuantifier(TREParse* p, int32_t* min, int32_t* max, int32_t* greedy)
{
    tova_re_code c = Peekc(p);
    if (c == '*' || c == '+' || c == '?') {
        *min = c == '+' ? 1 : 0;
        *max = c == '?' ? 1 : kTREUnbounded;
        Next(p);
    } else if (c == '{' && tova_re_isdigit(PeekNext(p))) {
        Next(p);
        int32_t n = 0;
        SkipBytes(p, TRE_ReadNumber(p->fText + p->fOff, p->fLength - p->fOff, &n));
        *min = n;
        *max = n;
        // {3} gives 3 and 3, {3,} gives 3 and unbounded, {3,5} gives 3 and 5.
        if (p->fChar == ',') {
            Next(p);
            *max = kTREUnbounded;
            if (tova_re_isdigit(p->fChar)) {
                int32_t m = 0;
                SkipBytes(p, TRE_ReadNumber(p->fText + p->fOff, p->fLength - p->fOff, &m));
                *max = m;
            }
        }
        if (p->fChar != '}') {
            SyntaxError(p);
            return false;
        }
        Next(p);
    } else {
        return false;
    }
    *greedy = 1;
    if (Peekc(p) == '?') {
        *greedy = 0;
        Next(p);
    }
    return true;
}

// ---- The parse machine --------------------------------------------------------------------------
void StepSeq(TREParse* p, TRENode* seq)
{
    tova_re_code c = Peekc(p);
    // Nothing left at this level: an EMPTY takes the sequence's place, and the character is left
    // for the entry below to handle.
    if (c == '|' || c == ')' || c == -1) {
        TRENode* empty = NewNode(p, TOVA_RETYPE_EMPTY);
        if (!empty)
            return;
        TRENode_Replace(seq, empty);
        TRENode_FreeTree(p->fTree, seq);
        return;
    }
    TRENode* rest = NewFirstChild(p, seq, TOVA_RETYPE_SEQ);
    if (!rest)
        return;
    TRENode* quant = NewNode(p, TOVA_RETYPE_QUANTIFIER);
    if (!quant)
        return;
    // The group count before the atom is read; StepQuantifier subtracts it to learn how many
    // groups the atom opened.
    quant->fFirstGroup = p->fGroups;
    TRENode_AddFirst(seq, quant);
    // The quantifier goes on top of the rest because it directly follows the atom. For a group,
    // the closing parenthesis and then the body are pushed above both, so the order of work is
    // body, ')', quantifier, rest.
    if (!Push(p, rest, TOVA_RETYPE_SEQ) || !Push(p, quant, TOVA_RETYPE_QUANTIFIER))
        return;
    if (c != '(') {
        TRENode* atom = ReadAtom(p);
        if (atom)
            TRENode_AddFirst(seq, atom);
        return;
    }
    Next(p);
    TRENode* group = nullptr;
    if (p->fChar == '?') {
        tova_re_code kind = PeekNext(p);
        if (kind != ':' && kind != '=' && kind != '!') {
            SyntaxError(p);
            return;
        }
        Next(p);
        Next(p);
        // A (?: group gets no node of its own; its body becomes the atom directly. The lookaheads
        // keep their '=' or '!' in fIndex and take no group number.
        if (kind != ':') {
            group = NewNode(p, TOVA_RETYPE_PARENQ);
            if (!group)
                return;
            group->fIndex = int32_t(kind);
        }
    } else {
        group = NewNode(p, TOVA_RETYPE_PAREN);
        if (!group)
            return;
        // Numbered at the opening parenthesis, so an outer group comes before those inside it: in
        // ((a)b) the outer one is 0 and the inner one 1.
        group->fIndex = p->fGroups++;
    }
    if (group)
        TRENode_AddFirst(seq, group);
    if (!Push(p, nullptr, kStateExpect, ')'))
        return;
    TRENode* body = NewFirstChild(p, group ? group : seq, TOVA_RETYPE_ALT);
    if (!body)
        return;
    Push(p, body, TOVA_RETYPE_ALT);
}

// The quantifier node was made before it was known whether one follows. If none does it is freed,
// leaving atom and rest; otherwise the atom moves from its place just before the quantifier to
// inside it, followed by an EMPTY.
void StepQuantifier(TREParse* p, TRENode* quant)
{
    int32_t min = 0, max = 0, greedy = 1;
    if (!ReadQuantifier(p, &min, &max, &greedy)) {
        if (p->fStatus == TOVA_REGEXP_ERR_NONE)
            TRENode_FreeTree(p->fTree, quant);
        return;
    }
    TRENode* empty = NewNode(p, TOVA_RETYPE_EMPTY);
    if (!empty)
        return;
    quant->fMin = min;
    quant->fMax = max;
    quant->fGreedy = greedy;
    // For the second atom of (a)(b(c))* the count went from 1 to 3, so the quantifier covers two
    // groups starting at index 1. An atom without groups gets -1 and 0.
    int32_t opened = p->fGroups - quant->fFirstGroup;
    if (opened > 0) {
        quant->fQuantGroups = opened;
    } else {
        quant->fFirstGroup = -1;
        quant->fQuantGroups = 0;
    }
    TRENode* atom = quant->fPrev;
    TRENode_Unlink(atom);
    TRENode_AddFirst(quant, empty);
    TRENode_AddFirst(quant, atom);
}

// Runs once an alternative has been read. At ')' or the end the placeholder goes, leaving the ALT
// with one child; at '|' a new ALT replaces it, so a|b|c nests as a|(b|c). The ')' is not
// consumed, as the expect entry of the group needs it.
void StepAltEnd(TREParse* p, TRENode* placeholder)
{
    tova_re_code c = Peekc(p);
    if (c == ')' || c == -1) {
        TRENode_FreeTree(p->fTree, placeholder);
        return;
    }
    if (c != '|') {
        SyntaxError(p);
        return;
    }
    Next(p);
    TRENode* alt = NewNode(p, TOVA_RETYPE_ALT);
    if (!alt)
        return;
    TRENode_Replace(placeholder, alt);
    TRENode_FreeTree(p->fTree, placeholder);
    Push(p, alt, TOVA_RETYPE_ALT);
}

// The placeholder marks where a further alternative would go. It is pushed first so that the
// sequence is parsed before anyone looks for '|'.
void StepAlt(TREParse* p, TRENode* alt)
{
    TRENode* placeholder = NewFirstChild(p, alt, TOVA_RETYPE_EMPTY);
    if (!placeholder)
        return;
    TRENode* seq = NewFirstChild(p, alt, TOVA_RETYPE_SEQ);
    if (!seq)
        return;
    if (Push(p, placeholder, TOVA_RETYPE_ALTEND))
        Push(p, seq, TOVA_RETYPE_SEQ);
}

TRENode* Parse(TREParse* p)
{
    TRENode* top = NewNode(p, TOVA_RETYPE_ALT);
    if (!top)
        return nullptr;
    Push(p, top, TOVA_RETYPE_ALT);
    while (p->fStack.fItems > 0 && p->fStatus == TOVA_REGEXP_ERR_NONE) {
        // Copied out, because the slot is free once popped and the next Push writes over it.
        TREParseEntry e = *static_cast<TREParseEntry*>(TREArray_At(&p->fStack, --p->fStack.fItems));
        switch (e.fState) {
        case kStateExpect:
            // An unclosed group ends up here: in "(a" the end is found where ')' is needed.
            if (Peekc(p) == e.fExpect)
                Next(p);
            else
                SyntaxError(p);
            break;
        case TOVA_RETYPE_ALT:
            StepAlt(p, e.fNode);
            break;
        case TOVA_RETYPE_SEQ:
            StepSeq(p, e.fNode);
            break;
        case TOVA_RETYPE_QUANTIFIER:
            StepQuantifier(p, e.fNode);
            break;
        case TOVA_RETYPE_ALTEND:
            StepAltEnd(p, e.fNode);
            break;
        default:
            TOVA_ASSERT(!"unknown parser state");
            SyntaxError(p);
            break;
        }
    }
    if (p->fStatus != TOVA_REGEXP_ERR_NONE) {
        TRENode_FreeTree(p->fTree, top);
        return nullptr;
    }
    return top;
}

// ---- After the parse ----------------------------------------------------------------------------
TRENode* Deepest(TRENode* node)
{
    while (node->fFirstChild)
        node = node->fFirstChild;
    return node;
}

// Simplifies one node whose children are done; returns the node now in its place.
TRENode* SimplifyNode(TRegExpTree* tree, TRENode* node)
{
    // An alternation that never met a '|' is only a wrapper around its single child.
    if (node->fType == TOVA_RETYPE_ALT && node->fFirstChild && !node->fFirstChild->fNext) {
        TRENode* child = node->fFirstChild;
        TRENode_Replace(node, child);
        TRENode_FreeTree(tree, node);
        return child;
    }
    if (node->fType != TOVA_RETYPE_SEQ || !node->fFirstChild || !node->fFirstChild->fNext)
        return node;
    TRENode* first = node->fFirstChild;
    TRENode* rest = first->fNext;
    // Joins a literal with one that starts the rest, as in "abc*": 'a' followed by the sequence of
    // 'b' and c* becomes "ab" followed by c*. The quantified 'c' sits inside its own node and is
    // not touched.
    if (rest->fType == TOVA_RETYPE_SEQ && first->fType == TOVA_RETYPE_CHARSEQ && rest->fFirstChild &&
        rest->fFirstChild->fType == TOVA_RETYPE_CHARSEQ && rest->fFirstChild->fNext) {
        TRENode* r1 = rest->fFirstChild;
        TRENode* r2 = r1->fNext;
        // When the append fails the nodes stay unjoined; the tree is still right.
        if (TREBytes_Append(&first->fBytes, r1->fBytes.fData, r1->fBytes.fLength)) {
            TRENode_Replace(rest, r2);
            TRENode_FreeTree(tree, rest);
        }
        return node;
    }
    // Drops an empty tail, or joins two literals that make up the whole sequence. Working from the
    // inside, "abc" first reduces to 'c', then "bc", then "abc" as one node.
    if (rest->fType == TOVA_RETYPE_EMPTY ||
        (first->fType == TOVA_RETYPE_CHARSEQ && rest->fType == TOVA_RETYPE_CHARSEQ &&
         TREBytes_Append(&first->fBytes, rest->fBytes.fData, rest->fBytes.fLength))) {
        TRENode_Replace(node, first);
        TRENode_FreeTree(tree, node);
        return first;
    }
    return node;
}

// Visits children before parents without recursion: after a node comes the deepest first
// descendant of its next sibling, or its parent if there is none. The root itself is not
// simplified.
void Simplify(TRegExpTree* tree, TRENode* root)
{
    if (!root->fFirstChild)
        return;
    TRENode* cur = Deepest(root->fFirstChild);
    while (cur != root) {
        TRENode* done = SimplifyNode(tree, cur);
        cur = done->fNext ? Deepest(done->fNext) : done->fParent;
    }
}

// The byte length every match of a quantifier's operand has, -1 when it varies.
// The operand must also push nothing on the matcher's stack, which a sequence
// that starts with a sequence would do.
int32_t FixedLength(TRENode* quant, int32_t* out_wide_literal)
{
    int64_t sum = 0;
    *out_wide_literal = 0;
    TRENode* n = quant->fFirstChild;
    while (n) {
        switch (n->fType) {
        case TOVA_RETYPE_CHARSEQ:
            sum += n->fBytes.fLength;
            for (int32_t k = 0; k < n->fBytes.fLength; ++k)
                if (n->fBytes.fData[k] >= 0x80)
                    *out_wide_literal = 1;
            break;
        case TOVA_RETYPE_DIGIT:
        case TOVA_RETYPE_SPACE:
        case TOVA_RETYPE_WORD:
            sum += 1;
            break;
        case TOVA_RETYPE_SEQ:
            if (n->fFirstChild && n->fFirstChild->fType == TOVA_RETYPE_SEQ)
                return -1;
            break;
        case TOVA_RETYPE_EMPTY:
        case TOVA_RETYPE_BOL:
        case TOVA_RETYPE_EOL:
        case TOVA_RETYPE_WORDB:
        case TOVA_RETYPE_NWORDB:
            break;
        default:
            return -1;
        }
        // The sum is 64 bits wide, so it can pass the int32_t limit and be caught here before the
        // cast.
        if (sum > 0x7FFFFFFF)
            return -1;
        if (n->fFirstChild) {
            n = n->fFirstChild;
            continue;
        }
        // Climbs until a node has a next sibling, stopping at the quantifier so the walk never
        // strays into what follows it.
        while (n != quant && !n->fNext)
            n = n->fParent;
        n = n == quant ? nullptr : n->fNext;
    }
    return int32_t(sum);
}

void ComputeFixedLengths(TRENode* root)
{
    TRENode* n = root;
    while (n) {
        if (n->fType == TOVA_RETYPE_QUANTIFIER)
            n->fFixedLength = FixedLength(n, &n->fFixedWideLiteral);
        if (n->fFirstChild) {
            n = n->fFirstChild;
            continue;
        }
        while (n != root && !n->fNext)
            n = n->fParent;
        n = n == root ? nullptr : n->fNext;
    }
}

}  // namespace

// Returns the root, or null with the reason in *out_status; the rest outputs are written only on
// success. With last_char '/', the text "ab/gi" compiles "ab" and returns "gi" with length 2 as
// the rest.
tova_re_node TRegExp_Compile(TRegExpTree* container, const uint8_t* pattern, int32_t length, int32_t charset,
                             int32_t last_char, const uint8_t** out_rest, int32_t* out_rest_length,
                             int32_t* out_status)
{
    TREParse p;
    memset(&p, 0, sizeof(p));
    p.fTree = container;
    static const uint8_t kNoPattern[1] = {0};
    // A null or empty pattern reads from a static byte with length 0, so the parser has a valid
    // pointer to offset.
    p.fText = (pattern && length > 0) ? pattern : kNoPattern;
    p.fLength = (pattern && length > 0) ? length : 0;
    p.fLastChar = last_char;
    p.fCharSet = charset;
    TREArray_Init(&p.fStack, sizeof(TREParseEntry));
    Decode(&p);

    TRENode* top = Parse(&p);
    TREArray_Free(&p.fStack);
    TRENode* root = nullptr;
    if (top) {
        // The pattern must end where the caller said: at the end, or at its last character.
        if (p.fChar != last_char) {
            p.fStatus = TOVA_REGEXP_ERR_SYNTAX;
        } else {
            root = TRENode_New(container, TOVA_RETYPE_ROOT);
            if (!root)
                p.fStatus = TOVA_REGEXP_ERR_MEMORY;
        }
        if (!root) {
            // Until it is added to the root, top belongs to nobody else and must be freed here.
            TRENode_FreeTree(container, top);
        } else {
            // Steps over the closing character so that the rest starts after it.
            if (last_char != -1)
                Next(&p);
            root->fGroupCount = p.fGroups;
            root->fUseCount = 1;
            TRENode_AddFirst(root, top);
            // Has to come before the lengths: the operand of (?:ab)+ is still wrapped in an ALT
            // until then, and FixedLength would answer -1 for it.
            Simplify(container, root);
            ComputeFixedLengths(root);
            // For an empty pattern the caller gets its own pointer back, not the static byte.
            if (out_rest)
                *out_rest = p.fLength ? pattern + p.fOff : pattern;
            if (out_rest_length)
                *out_rest_length = p.fLength - p.fOff;
        }
    }
    if (out_status)
        *out_status = p.fStatus;
    return root;
}

// Stops at the first character that is no flag or repeats one, without reporting an error; the
// caller sees it in the rest. "gig" gives global and ignore-case, with the second 'g' left over.
// Null text gives no flags and an empty rest.
int32_t TRegExp_ParseFlags(const uint8_t* text, int32_t length, const uint8_t** out_rest, int32_t* out_rest_length)
{
    int32_t flags = 0;
    int32_t pos = 0;
    if (!text || length < 0)
        length = 0;
    while (pos < length && pos < 3) {
        int32_t bit = text[pos] == 'g' ? TOVA_REGEXP_GLOBAL
                      : text[pos] == 'i' ? TOVA_REGEXP_IGNORECASE
                      : text[pos] == 'm' ? TOVA_REGEXP_MULTILINE
                                         : 0;
        if (bit == 0 || (flags & bit))
            break;
        flags |= bit;
        ++pos;
    }
    if (out_rest)
        *out_rest = pos ? text + pos : text;
    if (out_rest_length)
        *out_rest_length = length - pos;
    return flags;
}
