// Compiling script regular expressions into node trees.
//
// The parse is an LL walk driven by an entry stack on a paged array, so a
// pattern's nesting never deepens the machine stack. Every sequence is first
// built as a chain of two-child SEQ nodes; a bottom-up pass over the finished
// tree then folds the chain and joins adjacent literals, and gives each
// quantifier its body's fixed width.
#include "tova/libtova/regexp/tova_regexp.h"

#include "kernel/tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/i18n/tova_i18n_split.h"

namespace tova2 {

namespace {

// Compiles a pattern into a node tree, reads trailing flags, answers questions about nodes, and
// tells cheaply whether a text lacks a literal the pattern needs. TRegExp_Compile pops entries off
// a last-in, first-out stack and hands them to Step, which adds nodes and pushes more entries;
// these states say what an entry still has to read. The steps share one TREParse with the cursor,
// the group count and the error, and a nonzero error ends the loop. Simplify then folds the tree,
// and the later TRegExp_MayMatch relies on a finished root.
enum : int32_t { kAlternatives = 1, kSequence, kMoreAlternatives, kQuantifier, kExpect };

struct TREParseEntry {
    // The node this step fills in or rewrites; nil for kExpect, which just consumes a character.
    tova_pix fNode;
    int32_t fState;
    int32_t fExpected;
};

struct TREParse {
    TTree* fTree;
    // Start of the current character. Load must run whenever this moves, or the fields about the
    // character go stale.
    const char* fPos;
    int32_t fLeft;
    const char* fChar;
    int32_t fCharLength;
    // One or two bytes as a number, -1 at the end. A longer character is represented by its first
    // byte alone, so tests for a plain byte also check fCharLength.
    int32_t fCode;
    int32_t fLastChar;
    // Capture groups opened so far, which is also the index the next one gets.
    int32_t fGroups;
    int32_t fError;
    int32_t fCharSet;
    TSpecArray fStack;
};

// Writes the whole record. To change one field, read the node first, or the other fields are lost.
void StoreNode(TTree* tree, tova_pix pix, const TRegExpNode& node)
{
    TVarBag_CopyIn(&tree->fBag, pix, 0, int32_t(sizeof node), &node);
}

// ---- Characters of the pattern --------------------------------------------------------

void Load(TREParse* p)
{
    p->fChar = p->fPos;
    // With a length of 0 at the end, a further Advance moves nothing.
    if (p->fLeft <= 0) {
        p->fCharLength = 0;
        p->fCode = -1;
        return;
    }
    int32_t n = CharSet_CharSize(p->fPos, p->fLeft, p->fCharSet);
    if (n < 1 || n > p->fLeft)
        n = 1;  // a stray or cut-off byte is read as itself
    const auto* b = reinterpret_cast<const uint8_t*>(p->fPos);
    p->fCharLength = n;
    p->fCode = n == 2 ? b[0] * 256 + b[1] : b[0];
}

void Advance(TREParse* p)
{
    p->fPos += p->fCharLength;
    p->fLeft -= p->fCharLength;
    Load(p);
}

// The current character, the terminator and the end counting as -1.
int32_t Peekc(const TREParse* p)
{
    // The length check keeps a double-byte character from being taken for the terminator.
    if (p->fLeft <= 0 || (p->fCharLength == 1 && p->fCode == p->fLastChar))
        return -1;
    return p->fCode;
}

// The current character where the terminator is an ordinary one.
int32_t RawPeek(const TREParse* p) { return p->fLeft > 0 ? p->fCode : -1; }

// The byte after the current character, or -1.
int32_t ByteAfter(const TREParse* p) { return p->fLeft > p->fCharLength ? uint8_t(p->fPos[p->fCharLength]) : -1; }

// A character code (Unicode) written in the pattern's set; 0 bytes when the
// set cannot hold it.
int32_t CodeToBytes(int32_t code, int32_t charset, char* out)
{
    const TCharSetInfo* info = CharSetInfo_IDToInfo(charset);
    if (code < 0x80 && !(info->fFlags & TOVA_CHARSET_FLAG_NOT_ASCII_TRANSPARENT)) {
        out[0] = char(code);
        return 1;
    }
    const char ucs[2] = {char(code >> 8 & 0xFF), char(code & 0xFF)};
    // Passed by pointer, so it is set again before the second call.
    int32_t length = 2;
    char buffer[16];
    // Without a buffer the transcoder gives a bound, not the count: only the
    // writing call says how many bytes the character takes.
    const int32_t bound = CharSet_TranscodeSS(nullptr, ucs, &length, charset, TOVA_CHARSET_UCS_2);
    // A bound larger than the buffer is treated like a character the set lacks.
    if (bound <= 0 || bound > int32_t(sizeof buffer))
        return 0;
    length = 2;
    const int32_t n = CharSet_TranscodeSS(buffer, ucs, &length, charset, TOVA_CHARSET_UCS_2);
    if (n <= 0 || n > bound)
        return 0;
    tova_mem_copy(out, buffer, n);
    return n;
}

// Looks ahead without consuming. Gives -1 when a digit is missing or wrong, so the caller can
// still fall back; "41" gives 4 * 16 + 1 = 65.
int32_t HexDigits(const TREParse* p, int32_t count)
{
    int32_t value = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (i >= p->fLeft)
            return -1;
        const int32_t d = tova_hex_value(uint8_t(p->fPos[i]));
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

// The code of a character escape whose letter is current; consumes it and
// whatever digits it takes. -1 for "any other character": the caller takes
// that character's own bytes.
int32_t CharacterEscape(TREParse* p)
{
    const int32_t c = RawPeek(p);
    switch (c) {
    case 'f': Advance(p); return 12;
    case 'n': Advance(p); return 10;
    case 'r': Advance(p); return 13;
    case 't': Advance(p); return 9;
    case 'v': Advance(p); return 11;
    case 'c': {
        // Read before the Advance, while the letter is still the byte after the c.
        const int32_t letter = ByteAfter(p);
        Advance(p);
        if (letter >= 0 && tova_isalpha(uint8_t(letter))) {
            Advance(p);
            // Keeps the low five bits, so upper and lower case agree: J is 4A and gives 10, z is
            // 7A and gives 26.
            return letter & 0x1F;
        }
        return 'c';
    }
    case 'x':
    case 'u': {
        const int32_t digits = c == 'x' ? 2 : 4;
        Advance(p);
        const int32_t value = HexDigits(p, digits);
        // The letter stands for itself and the characters after it stay unread.
        if (value < 0)
            return c;
        for (int32_t i = 0; i < digits; ++i)
            Advance(p);
        return value;
    }
    default: return -1;
    }
}

int32_t DecimalDigits(TREParse* p)
{
    int64_t value = 0;
    // The cast keeps just the low byte of a two-byte code, so without the length check a trail
    // byte could pass for a digit.
    while (p->fLeft > 0 && p->fCharLength == 1 && tova_isdigit(uint8_t(p->fCode))) {
        value = value * 10 + (p->fCode - '0');
        // Clamped in each round, so the 64-bit value cannot overflow however many digits follow.
        if (value > TOVA_REGEXP_UNBOUNDED)
            value = TOVA_REGEXP_UNBOUNDED;
        Advance(p);
    }
    return int32_t(value);
}

// ---- Nodes ----------------------------------------------------------------------------

tova_pix NewNode(TREParse* p, int32_t type, tova_pix parent)
{
    // A node with a parent goes in front of its existing children, so siblings have to be created
    // last to first. The node is zeroed apart from its type.
    const tova_pix pix = TTree_AddZeroNode(p->fTree, int32_t(sizeof(TRegExpNode)));
    if (!pix) {
        p->fError = TOVA_REGEXP_ERR_MEMORY;
        return tova_pix_nil;
    }
    TRegExpNode node{};
    node.fType = type;
    StoreNode(p->fTree, pix, node);
    if (parent)
        TTree_ChainChildAfter(p->fTree, parent, tova_pix_nil, pix);
    return pix;
}

// The entry pushed last is handled first, so callers push in reverse order of reading.
tova_bool Push(TREParse* p, tova_pix node, int32_t state, int32_t expected = -1)
{
    const TREParseEntry entry{node, state, expected};
    if (TSpecArray_Push(&p->fStack, &entry) < 0) {
        p->fError = TOVA_REGEXP_ERR_MEMORY;
        return tova_false;
    }
    return tova_true;
}

// A node holding bytes in a string of its own (CHARSEQ, CLASS).
tova_pix NewStringNode(TREParse* p, int32_t type, tova_pix parent, const char* bytes, int32_t length)
{
    const TString string = String_NewSS(bytes, length);
    if (!string) {
        p->fError = TOVA_REGEXP_ERR_MEMORY;
        return tova_pix_nil;
    }
    const tova_pix pix = NewNode(p, type, parent);
    if (!pix) {
        // No node took the string over, so it is freed here; otherwise it belongs to the node and
        // goes with it.
        tova_std_vhandle_free(string);
        return tova_pix_nil;
    }
    TRegExpNode node{};
    node.fType = type;
    node.fField[0] = int32_t(string.fId);
    node.fField[1] = length;
    StoreNode(p->fTree, pix, node);
    return pix;
}

tova_pix NewCharSeqCode(TREParse* p, tova_pix parent, int32_t code)
{
    char bytes[16];
    const int32_t n = CodeToBytes(code, p->fCharSet, bytes);
    // No text in the set holds a character the set lacks: an empty class,
    // which matches nothing, stands for it (an empty literal would match
    // everywhere).
    if (n == 0)
        return NewStringNode(p, TOVA_RETYPE_CLASS, parent, nullptr, 0);
    return NewStringNode(p, TOVA_RETYPE_CHARSEQ, parent, bytes, n);
}

// ---- Classes ----------------------------------------------------------------------------

struct TREClassElement {
    int32_t fBits;  // 1-4 positive, 8-32 negative; 0 for a character
    // As large as the buffer in CodeToBytes, which is the most that function writes.
    char fBytes[16];
    int32_t fLength;
    int32_t fCode;
};

// Reads one class member: either a class escape, with fBits set and no bytes, or a character with
// its bytes and code. Inside a class the terminator is an ordinary character, hence RawPeek.
tova_bool ClassElement(TREParse* p, TREClassElement* e)
{
    e->fBits = 0;
    if (RawPeek(p) != '\\') {
        e->fLength = p->fCharLength;
        tova_mem_copy(e->fBytes, p->fChar, p->fCharLength);
        Advance(p);
    } else {
        Advance(p);
        if (p->fLeft <= 0) {
            p->fError = TOVA_REGEXP_ERR_SYNTAX;
            return tova_false;
        }
        const int32_t c = RawPeek(p);
        int32_t code = -1;
        switch (c) {
        case 'd': e->fBits = TOVA_RECLASS_DIGIT; break;
        case 's': e->fBits = TOVA_RECLASS_SPACE; break;
        case 'w': e->fBits = TOVA_RECLASS_WORD; break;
        // Shifted by three, the negative classes get bits of their own: \D is 8, \S is 16 and \W
        // is 32.
        case 'D': e->fBits = TOVA_RECLASS_DIGIT << 3; break;
        case 'S': e->fBits = TOVA_RECLASS_SPACE << 3; break;
        case 'W': e->fBits = TOVA_RECLASS_WORD << 3; break;
        // Inside a class \b is the backspace character, not a word boundary.
        case 'b': code = 8; break;
        default: break;
        }
        if (e->fBits || code == 8) {
            Advance(p);
        } else if (p->fCharLength == 1 && tova_isdigit(uint8_t(c))) {
            code = DecimalDigits(p);
        } else {
            code = CharacterEscape(p);
        }
        if (e->fBits)
            return tova_true;
        if (code >= 0) {
            // The length is 0 when the set lacks the character, and the class then gains nothing
            // from it.
            e->fLength = CodeToBytes(code, p->fCharSet, e->fBytes);
        } else {
            e->fLength = p->fCharLength;
            tova_mem_copy(e->fBytes, p->fChar, p->fCharLength);
            Advance(p);
        }
    }
    e->fCode = TRegExp_CharCode(e->fBytes, e->fLength);
    return tova_true;
}

// "[" consumed; reads up to, not including, the closing "]".
tova_pix ParseClass(TREParse* p, tova_pix parent)
{
    // Holds the ranges as pairs of end characters without separators: [a-cx] is stored as acxx.
    const TString ranges = String_NewSS(nullptr, 0);
    if (!ranges) {
        p->fError = TOVA_REGEXP_ERR_MEMORY;
        return tova_pix_nil;
    }
    TStringEditor editor;
    TStringEditor_Open(ranges, &editor);
    int32_t negated = 0, bits = 0;
    bool ok = true;
    if (RawPeek(p) == '^') {
        negated = 1;
        Advance(p);
    }
    // A ] in first place, also right after ^, is a member and does not close the class.
    bool first = true;
    while (ok && p->fLeft > 0 && (first || RawPeek(p) != ']')) {
        TREClassElement low{}, high{};
        if (first && RawPeek(p) == ']') {
            low.fLength = 1;
            low.fBytes[0] = ']';
            low.fCode = ']';
            Advance(p);
        } else if (!ClassElement(p, &low)) {
            ok = false;
            break;
        }
        first = false;
        // Class escapes leave no range text. A - after one is read as a member of its own, so \d-z
        // means digits, - and z.
        if (low.fBits) {
            bits |= low.fBits;
            continue;
        }
        // A single character is a range from itself to itself.
        high = low;
        // A - right before the closing bracket is a member: [a-] holds a and -.
        if (RawPeek(p) == '-' && p->fLeft > 1 && ByteAfter(p) != ']') {
            Advance(p);
            if (!ClassElement(p, &high)) {
                ok = false;
                break;
            }
            // A range cannot end in a class escape, nor run backwards; the codes compared are the
            // bytes in the pattern's set, not Unicode values.
            if (high.fBits || high.fCode < low.fCode) {
                p->fError = TOVA_REGEXP_ERR_SYNTAX;
                ok = false;
                break;
            }
        }
        if (!TStringEditor_InsertSS(ranges, &editor, low.fBytes, low.fLength) ||
            !TStringEditor_InsertSS(ranges, &editor, high.fBytes, high.fLength)) {
            p->fError = TOVA_REGEXP_ERR_MEMORY;
            ok = false;
        }
    }
    // The bytes before and after the editor's cursor together, taken while the editor is still
    // open.
    const int32_t length = editor.fOffset + editor.fTailLen;
    TStringEditor_Close(ranges, &editor);
    const tova_pix pix = ok ? NewNode(p, TOVA_RETYPE_CLASS, parent) : tova_pix_nil;
    if (!pix) {
        // Until a node exists the range string belongs to this function, so both failure paths
        // free it here.
        tova_std_vhandle_free(ranges);
        return tova_pix_nil;
    }
    TRegExpNode node{};
    node.fType = TOVA_RETYPE_CLASS;
    node.fField[0] = int32_t(ranges.fId);
    node.fField[1] = length;
    node.fField[2] = negated;
    // Splits the mask again: \d with \W is 1 + 32 = 33, which gives 33 & 7 = 1 and 33 >> 3 = 4.
    node.fField[3] = bits & 7;
    node.fField[4] = bits >> 3;
    StoreNode(p->fTree, pix, node);
    return pix;
}

// ---- Atoms and quantifiers -------------------------------------------------------------

tova_bool ParseAtom(TREParse* p, tova_pix parent)
{
    const int32_t c = Peekc(p);
    switch (c) {
    case '$': Advance(p); return NewNode(p, TOVA_RETYPE_EOL, parent) != tova_pix_nil;
    case '^': Advance(p); return NewNode(p, TOVA_RETYPE_BOL, parent) != tova_pix_nil;
    case '.': Advance(p); return NewNode(p, TOVA_RETYPE_ANY, parent) != tova_pix_nil;
    // Nothing stands before the quantifier here; a second one, as in a**, also ends up in this
    // case. Step handles an opening parenthesis itself.
    case '*':
    case '+':
    case '?':
    case '(': p->fError = TOVA_REGEXP_ERR_SYNTAX; return tova_false;
    case '[':
        Advance(p);
        if (!ParseClass(p, parent))
            return tova_false;
        // ParseClass also stops at the pattern's end, and then the closing bracket is missing.
        if (RawPeek(p) != ']') {
            p->fError = TOVA_REGEXP_ERR_SYNTAX;
            return tova_false;
        }
        Advance(p);
        return tova_true;
    case '\\': {
        Advance(p);
        if (p->fLeft <= 0) {
            p->fError = TOVA_REGEXP_ERR_SYNTAX;
            return tova_false;
        }
        const int32_t e = RawPeek(p);
        int32_t type = -1;
        switch (e) {
        case 'b': type = TOVA_RETYPE_WORDB; break;
        case 'B': type = TOVA_RETYPE_NWORDB; break;
        case 'd': type = TOVA_RETYPE_DIGIT; break;
        case 'D': type = TOVA_RETYPE_NDIGIT; break;
        case 's': type = TOVA_RETYPE_SPACE; break;
        case 'S': type = TOVA_RETYPE_NSPACE; break;
        case 'w': type = TOVA_RETYPE_WORD; break;
        case 'W': type = TOVA_RETYPE_NWORD; break;
        default: break;
        }
        if (type >= 0) {
            Advance(p);
            return NewNode(p, type, parent) != tova_pix_nil;
        }
        // Takes this one digit, so \012 is a zero byte followed by the text 12.
        if (e == '0' && p->fCharLength == 1) {
            Advance(p);
            return NewCharSeqCode(p, parent, 0) != tova_pix_nil;
        }
        if (p->fCharLength == 1 && tova_isdigit(uint8_t(e))) {
            const int32_t n = DecimalDigits(p);
            // The group must have been opened further left. Zero was handled above, so n - 1 below
            // is at least 0.
            if (n > p->fGroups) {
                p->fError = TOVA_REGEXP_ERR_SYNTAX;
                return tova_false;
            }
            const tova_pix pix = NewNode(p, TOVA_RETYPE_BACKREF, parent);
            if (!pix)
                return tova_false;
            TRegExpNode node{};
            node.fType = TOVA_RETYPE_BACKREF;
            node.fField[0] = n - 1;
            StoreNode(p->fTree, pix, node);
            return tova_true;
        }
        const int32_t code = CharacterEscape(p);
        if (code >= 0)
            return NewCharSeqCode(p, parent, code) != tova_pix_nil;
        break;  // the character stands for itself
    }
    default: break;
    }
    // Built before the Advance, while fChar still points at the character. After a backslash that
    // may be the terminator, which becomes a literal here.
    const tova_pix pix = NewStringNode(p, TOVA_RETYPE_CHARSEQ, parent, p->fChar, p->fCharLength);
    Advance(p);
    return pix != tova_pix_nil;
}

// Reads a quantifier when one follows: true with the bounds set, else false
// (an error may then be pending).
tova_bool ParseQuantifierBounds(TREParse* p, int32_t* out_min, int32_t* out_max)
{
    const int32_t c = Peekc(p);
    if (c == '*' || c == '+' || c == '?') {
        *out_min = c == '+' ? 1 : 0;
        *out_max = c == '?' ? 1 : TOVA_REGEXP_UNBOUNDED;
        Advance(p);
        return tova_true;
    }
    if (c != '{')
        return tova_false;
    const int32_t next = ByteAfter(p);
    Advance(p);
    // The brace is already consumed, so a{x} goes on as the literal ax}.
    if (next < 0 || !tova_isdigit(uint8_t(next)))
        return tova_false;  // a "{" that starts nothing is dropped
    // Base 0 lets a prefix choose the base, so 010 is 8. The number reader moves the cursor by
    // itself, hence the Load.
    auto number = [p]() {
        const char* rest = nullptr;
        int32_t rest_length = 0;
        tova_bool overflow = tova_false;
        const int32_t value = tova_ss_parse_long(p->fPos, p->fLeft, &rest, &rest_length, 0, &overflow);
        p->fPos = rest;
        p->fLeft = rest_length;
        Load(p);
        return value < 0 ? 0 : value;
    };
    *out_min = number();
    *out_max = *out_min;
    // Without a comma the maximum stays equal to the minimum; with one and no digit after it,
    // there is no upper limit.
    if (Peekc(p) == ',') {
        Advance(p);
        *out_max = TOVA_REGEXP_UNBOUNDED;
        if (p->fLeft > 0 && p->fCharLength == 1 && tova_isdigit(uint8_t(p->fCode)))
            *out_max = number();
    }
    if (Peekc(p) != '}' || *out_min > *out_max) {
        p->fError = TOVA_REGEXP_ERR_SYNTAX;
        return tova_false;
    }
    Advance(p);
    return tova_true;
}

// Runs when the term is complete, with term, placeholder and rest lying side by side in the
// sequence. Without a quantifier the placeholder goes; otherwise the term moves into it, and the
// sequence holds the quantifier and the rest.
void FinishQuantifier(TREParse* p, tova_pix q)
{
    int32_t min = 0, max = 0;
    const tova_pix parent = TTree_Parent(p->fTree, q);
    const bool has_term = TTree_FirstChild(p->fTree, parent) != q;
    if (!ParseQuantifierBounds(p, &min, &max) || !has_term) {
        TTree_Remove(p->fTree, q);
        return;
    }
    tova_bool greedy = tova_true;
    if (Peekc(p) == '?') {
        greedy = tova_false;
        Advance(p);
    }
    const tova_pix term = TTree_Prev(p->fTree, q);
    // Added before the term, which then goes in front: the body is the first child and EMPTY the
    // second.
    if (!NewNode(p, TOVA_RETYPE_EMPTY, q))
        return;
    // The term has to leave the sequence before it can become a child of the quantifier.
    TTree_Unchain(p->fTree, term);
    TTree_ChainChildAfter(p->fTree, q, tova_pix_nil, term);
    TRegExpNode node = TRegExp_Node(p->fTree, q);
    // The group count PushTerm noted before the term was read. For (a)* it is 0 and fGroups is now
    // 1, so the first capture inside is 0 and the number inside is 1.
    const int32_t opened_at = node.fField[3];
    node.fField[0] = min;
    node.fField[1] = max;
    node.fField[2] = greedy;
    node.fField[3] = p->fGroups > opened_at ? opened_at : -1;
    node.fField[4] = p->fGroups - opened_at;
    // Not known yet; Simplify fills it in when the body has been folded.
    node.fField[5] = -1;
    StoreNode(p->fTree, q, node);
}

// Pushes the rest of a sequence and the quantifier placeholder of the term
// that is parsed next into S.
tova_bool PushTerm(TREParse* p, tova_pix s)
{
    // Made in reverse, because new nodes go to the front: the rest, then the quantifier, and later
    // the term before both.
    const tova_pix rest = NewNode(p, TOVA_RETYPE_SEQ, s);
    const tova_pix q = rest ? NewNode(p, TOVA_RETYPE_QUANTIFIER, s) : tova_pix_nil;
    if (!q)
        return tova_false;
    TRegExpNode node = TRegExp_Node(p->fTree, q);
    node.fField[3] = p->fGroups;
    StoreNode(p->fTree, q, node);
    // The quantifier lies on top, so it is read right after the term and before the rest of the
    // sequence.
    return Push(p, rest, kSequence) && Push(p, q, kQuantifier);
}

tova_bool Step(TREParse* p, const TREParseEntry& entry)
{
    TTree* tree = p->fTree;
    switch (entry.fState) {
    case kExpect:
        if (Peekc(p) != entry.fExpected) {
            p->fError = TOVA_REGEXP_ERR_SYNTAX;
            return tova_false;
        }
        Advance(p);
        return tova_true;
    case kAlternatives: {
        // Placeholder for what may follow a |. It is made first, so the alternative's sequence
        // lands before it.
        const tova_pix more = NewNode(p, TOVA_RETYPE_EMPTY, entry.fNode);
        const tova_pix seq = more ? NewNode(p, TOVA_RETYPE_SEQ, entry.fNode) : tova_pix_nil;
        return seq && Push(p, more, kMoreAlternatives) && Push(p, seq, kSequence);
    }
    case kSequence: {
        const int32_t c = Peekc(p);
        // The sequence ends without consuming the character, which is left to the entry below on
        // the stack.
        if (c == ')' || c == '|' || c == -1) {
            TRegExpNode node{};
            node.fType = TOVA_RETYPE_EMPTY;
            StoreNode(tree, entry.fNode, node);
            return tova_true;
        }
        if (!PushTerm(p, entry.fNode))
            return tova_false;
        if (c != '(')
            return ParseAtom(p, entry.fNode);
        Advance(p);
        // For (?: there is no group node, and the alternatives hang directly in the sequence.
        tova_pix group = entry.fNode;
        if (Peekc(p) == '?') {
            Advance(p);
            const int32_t kind = Peekc(p);
            if (kind != '=' && kind != '!' && kind != ':') {
                p->fError = TOVA_REGEXP_ERR_SYNTAX;
                return tova_false;
            }
            Advance(p);
            if (kind != ':') {
                group = NewNode(p, TOVA_RETYPE_PARENQ, entry.fNode);
                if (!group)
                    return tova_false;
                TRegExpNode node{};
                node.fType = TOVA_RETYPE_PARENQ;
                node.fField[0] = kind;
                StoreNode(tree, group, node);
            }
        } else {
            group = NewNode(p, TOVA_RETYPE_PAREN, entry.fNode);
            if (!group)
                return tova_false;
            TRegExpNode node{};
            node.fType = TOVA_RETYPE_PAREN;
            // Numbered at the opening parenthesis, so an outer group has a lower index than the
            // groups inside it.
            node.fField[0] = p->fGroups++;
            StoreNode(tree, group, node);
        }
        const tova_pix alternatives = NewNode(p, TOVA_RETYPE_OR, group);
        // The alternatives are read first, then the closing parenthesis. The quantifier entry lies
        // beneath both, so it looks at what follows the parenthesis.
        return alternatives && Push(p, tova_pix_nil, kExpect, ')') && Push(p, alternatives, kAlternatives);
    }
    case kMoreAlternatives: {
        const int32_t c = Peekc(p);
        if (c == '|') {
            Advance(p);
            // The placeholder becomes an OR of its own, so a|b|c nests to the right:
            // OR('a',OR('b','c')).
            TRegExpNode node{};
            node.fType = TOVA_RETYPE_OR;
            StoreNode(tree, entry.fNode, node);
            return Push(p, entry.fNode, kAlternatives);
        }
        if (c != ')' && c != -1) {
            p->fError = TOVA_REGEXP_ERR_SYNTAX;
            return tova_false;
        }
        // No further alternative: the OR keeps a single child, and Simplify later puts that child
        // in its place.
        TTree_Remove(tree, entry.fNode);
        return tova_true;
    }
    case kQuantifier:
        FinishQuantifier(p, entry.fNode);
        return p->fError == 0;
    default: return tova_false;
    }
}

// ---- Finishing -------------------------------------------------------------------------

void FreeStrings(const TRegExpNode& node)
{
    // The handle stays in the node, so the caller must drop or overwrite the node afterwards.
    if ((node.fType == TOVA_RETYPE_CHARSEQ || node.fType == TOVA_RETYPE_CLASS) && node.fField[0] != 0)
        tova_std_vhandle_free(TString{uint32_t(node.fField[0])});
}

// Puts `child` in `node`'s place and removes `node` with what else it holds.
void Replace(TTree* tree, tova_pix node, tova_pix child)
{
    const tova_pix parent = TTree_Parent(tree, node);
    // Noted while the node is still chained, since its place is lost once it is removed.
    const tova_pix after = TTree_FirstChild(tree, parent) == node ? tova_pix_nil : TTree_Prev(tree, node);
    // The child must come out first, or deleting the node would take it and its strings along.
    TTree_Unchain(tree, child);
    TRegExp_Delete(tree, node);
    TTree_ChainChildAfter(tree, parent, after, child);
}

// Appends b's literal to a's; false when memory runs out.
tova_bool JoinLiterals(TTree* tree, tova_pix a, tova_pix b)
{
    // Works on a new string and changes neither node until that string exists, so a failure leaves
    // both literals whole.
    TRegExpNode x = TRegExp_Node(tree, a);
    const TRegExpNode y = TRegExp_Node(tree, b);
    const TString joined = String_NewSS(nullptr, x.fField[1] + y.fField[1]);
    if (!joined)
        return tova_false;
    const TString xs{uint32_t(x.fField[0])}, ys{uint32_t(y.fField[0])};
    char* out = static_cast<char*>(tova_std_vhandle_lock(joined));
    tova_mem_copy(out, tova_std_vhandle_lock(xs), x.fField[1]);
    tova_mem_copy(out + x.fField[1], tova_std_vhandle_lock(ys), y.fField[1]);
    tova_std_vhandle_unlock(ys);
    tova_std_vhandle_unlock(xs);
    tova_std_vhandle_unlock(joined);
    // Frees a's old string; b's string is freed when b is deleted below.
    tova_std_vhandle_free(xs);
    x.fField[0] = int32_t(joined.fId);
    x.fField[1] += y.fField[1];
    StoreNode(tree, a, x);
    TRegExp_Delete(tree, b);
    return tova_true;
}

int32_t TypeOf(TTree* tree, tova_pix pix) { return pix ? TRegExp_Node(tree, pix).fType : -1; }

struct TREWidth {
    int32_t fWidth;
};

// Adds up the bytes a quantifier's body takes. Groups, alternatives, classes and negative escapes
// give -1, and a nonzero return ends the walk; (?:ab\d) gives 2 + 1 = 3.
int32_t AddWidth(tova_pix, int32_t, void* data, void* user)
{
    const auto* node = static_cast<const TRegExpNode*>(data);
    auto* w = static_cast<TREWidth*>(user);
    switch (node->fType) {
    case TOVA_RETYPE_CHARSEQ: w->fWidth += node->fField[1]; return 0;
    case TOVA_RETYPE_DIGIT:
    case TOVA_RETYPE_SPACE:
    case TOVA_RETYPE_WORD: w->fWidth += 1; return 0;
    // A sequence adds nothing itself because the walk visits its children too.
    case TOVA_RETYPE_SEQ:
    case TOVA_RETYPE_EMPTY:
    case TOVA_RETYPE_BOL:
    case TOVA_RETYPE_EOL:
    case TOVA_RETYPE_WORDB:
    case TOVA_RETYPE_NWORDB: return 0;
    default: w->fWidth = -1; return 1;
    }
}

int32_t CollectLeaving(tova_pix pix, int32_t direction, void*, void* user)
{
    // Nodes are noted on the way up, so children come before their parents in the list.
    if (direction == TOVA_UP && TSpecArray_PushOpaque(static_cast<TSpecArray*>(user), pix) < 0)
        return 1;
    return 0;
}

// Folds the sequence chains bottom-up and sets the quantifiers' widths.
tova_bool Simplify(TTree* tree, tova_pix root)
{
    TSpecArray order;
    if (!TSpecArray_Init(&order, 4))
        return tova_false;
    // The order is collected beforehand because the folding below changes the tree.
    tova_bool ok = !TTree_ForEach(tree, TOVA_TREE_FOREACH_NODATA, root, CollectLeaving, &order, nullptr);
    // A fold removes the node in hand or nodes below it. Those stand earlier in the list, so the
    // entries still to come remain valid.
    for (int32_t i = 0; ok && i < order.fItems; ++i) {
        const tova_pix pix = TSpecArray_GetOpaque(&order, i);
        const TRegExpNode node = TRegExp_Node(tree, pix);
        const tova_pix first = TTree_FirstChild(tree, pix);
        const tova_pix second = first ? TTree_Next(tree, first) : tova_pix_nil;
        if (node.fType == TOVA_RETYPE_OR && first && !second) {
            Replace(tree, pix, first);
        } else if (node.fType == TOVA_RETYPE_SEQ && second) {
            const int32_t t1 = TypeOf(tree, first), t2 = TypeOf(tree, second);
            // The end of a chain: SEQ('c',EMPTY) becomes 'c'.
            if (t2 == TOVA_RETYPE_EMPTY) {
                Replace(tree, pix, first);
            } else if (t1 == TOVA_RETYPE_CHARSEQ && t2 == TOVA_RETYPE_CHARSEQ) {
                // Both literals end up in the first node, which then replaces the sequence:
                // SEQ('a','b') becomes 'ab'.
                ok = JoinLiterals(tree, first, second);
                if (ok)
                    Replace(tree, pix, first);
            } else if (t1 == TOVA_RETYPE_CHARSEQ && t2 == TOVA_RETYPE_SEQ) {
                const tova_pix inner = TTree_FirstChild(tree, second);
                const tova_pix rest = inner ? TTree_Next(tree, inner) : tova_pix_nil;
                // The next literal sits one level down: in ab(c), SEQ('a',SEQ('b',PAREN0)) becomes
                // SEQ('ab',PAREN0).
                if (TypeOf(tree, inner) == TOVA_RETYPE_CHARSEQ && rest) {
                    ok = JoinLiterals(tree, first, inner);
                    if (ok)
                        Replace(tree, second, rest);
                }
            }
        } else if (node.fType == TOVA_RETYPE_QUANTIFIER && first) {
            TREWidth width{0};
            // Starts at the body, so the EMPTY beside it plays no part.
            TTree_ForEach(tree, TOVA_TREE_FOREACH_DOWN, first, AddWidth, &width, nullptr);
            TRegExpNode q = node;
            q.fField[5] = width.fWidth;
            StoreNode(tree, pix, q);
        }
    }
    TSpecArray_Release(&order);
    return ok;
}

int32_t FreeNodeStrings(tova_pix, int32_t, void* data, void*)
{
    FreeStrings(*static_cast<const TRegExpNode*>(data));
    return 0;
}

}  // namespace

// A nil node reads as type -1 with zero fields, so the small accessors answer 0 for it.
TRegExpNode TRegExp_Node(TTree* tree, tova_pix node)
{
    TRegExpNode out{};
    out.fType = -1;
    if (node)
        TVarBag_CopyOut(&tree->fBag, node, 0, int32_t(sizeof out), &out);
    return out;
}

// The tree's own root holds every compiled expression as a child, so that
// releasing the tree finds the strings of those the engine did not delete.
tova_bool TRegExp_PrepareTree(TTree* tree)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_REGEXP);
    if (!TTree_Init(tree))
        return tova_false;
    const tova_pix holder = TTree_AddZeroNode(tree, int32_t(sizeof(TRegExpNode)));
    if (!holder) {
        TSpecArray_Release(&tree->fBag.fNode);
        return tova_false;
    }
    TRegExpNode node{};
    // Type -1 is none of the node types, so FreeStrings passes over the holder.
    node.fType = -1;
    StoreNode(tree, holder, node);
    TTree_SetRoot(tree, holder);
    return tova_true;
}

void TRegExp_ReleaseTree(TTree* tree)
{
    // Goes before the reset, because the string handles are stored in the nodes themselves.
    TRegExp_Delete(tree, tree->fRootPix);
    TTree_Reset(tree);
    TSpecArray_Release(&tree->fBag.fNode);
}

// Nil is accepted, which TRegExp_Compile relies on when even the root could not be made. Strings
// are freed before the nodes that name them.
void TRegExp_Delete(TTree* tree, tova_pix node)
{
    if (!node)
        return;
    TTree_ForEach(tree, TOVA_TREE_FOREACH_DOWN, node, FreeNodeStrings, nullptr, nullptr);
    TTree_Remove(tree, node);
}

tova_pix TRegExp_Compile(TTree* tree, const char* pattern, int32_t length, int32_t charset, int32_t terminator,
                         const char** out_rest, int32_t* out_rest_length, int32_t* out_error)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_REGEXP);
    TREParse p{};
    p.fTree = tree;
    p.fPos = pattern;
    // A null pattern or a negative length counts as an empty pattern, which compiles to EMPTY.
    p.fLeft = pattern ? (length > 0 ? length : 0) : 0;
    p.fLastChar = terminator;
    p.fCharSet = charset;
    Load(&p);
    if (out_error)
        *out_error = 0;
    if (!TSpecArray_Init(&p.fStack, int32_t(sizeof(TREParseEntry)))) {
        if (out_error)
            *out_error = TOVA_REGEXP_ERR_MEMORY;
        return tova_pix_nil;
    }
    const tova_pix root = NewNode(&p, TOVA_RETYPE_ROOT, tova_pix_nil);
    const tova_pix top = root ? NewNode(&p, TOVA_RETYPE_OR, root) : tova_pix_nil;
    if (top)
        Push(&p, top, kAlternatives);
    while (p.fError == 0 && p.fStack.fItems > 0) {
        TREParseEntry entry;
        // Copied and popped before the step runs, because the step pushes onto the same array.
        TSpecArray_CopyItem(&p.fStack, p.fStack.fItems - 1, &entry);
        TSpecArray_Pop(&p.fStack);
        Step(&p, entry);
    }
    TSpecArray_Release(&p.fStack);
    if (p.fError == 0) {
        // The stack can run empty before the text does: in ab) the sequence stops at the
        // parenthesis. Without a terminator the parse must have reached the end, with one it must
        // stand on it.
        const bool at_end = p.fLeft <= 0;
        const bool at_terminator = !at_end && p.fCharLength == 1 && p.fCode == terminator;
        if (terminator < 0 ? !at_end : !at_terminator)
            p.fError = TOVA_REGEXP_ERR_SYNTAX;
        else if (at_terminator)
            Advance(&p);
    }
    if (p.fError == 0 && !Simplify(tree, root))
        p.fError = TOVA_REGEXP_ERR_MEMORY;
    if (p.fError != 0) {
        // The root is not yet chained under the holder, so other expressions are untouched.
        TRegExp_Delete(tree, root);
        if (out_error)
            *out_error = p.fError;
        return tova_pix_nil;
    }
    // Starts from a zeroed node, so a new expression has no flags until TRegExp_SetFlags is
    // called.
    TRegExpNode node{};
    node.fType = TOVA_RETYPE_ROOT;
    node.fField[1] = p.fGroups;
    StoreNode(tree, root, node);
    if (tree->fRootPix)
        TTree_ChainChildBefore(tree, tree->fRootPix, tova_pix_nil, root);
    // Reached on success alone; after an error the caller's rest values are unchanged.
    if (out_rest)
        *out_rest = p.fPos;
    if (out_rest_length)
        *out_rest_length = p.fLeft;
    return root;
}

int32_t TRegExp_ParseFlags(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length)
{
    int32_t flags = 0, i = 0;
    for (; text && i < length && i < 3; ++i) {
        const int32_t bit = text[i] == 'g' ? TOVA_REGEXP_GLOBAL
                            : text[i] == 'i' ? TOVA_REGEXP_IGNORECASE
                            : text[i] == 'm' ? TOVA_REGEXP_MULTILINE
                                             : 0;
        // An unknown or repeated letter ends the flags and stays in the rest, without an error.
        if (bit == 0 || (flags & bit))
            break;
        flags |= bit;
    }
    if (out_rest)
        *out_rest = text ? text + i : text;
    if (out_rest_length)
        *out_rest_length = length > i ? length - i : 0;
    return flags;
}

// Replaces the flags as a whole and ignores nodes that are not a root. The matching getters check
// no type, and field 0 means something else in other nodes.
void TRegExp_SetFlags(TTree* tree, tova_pix root, int32_t flags)
{
    TRegExpNode node = TRegExp_Node(tree, root);
    if (node.fType != TOVA_RETYPE_ROOT)
        return;
    node.fField[0] = flags;
    StoreNode(tree, root, node);
}

int32_t TRegExp_Flags(TTree* tree, tova_pix root) { return TRegExp_Node(tree, root).fField[0]; }
int32_t TRegExp_ParenCount(TTree* tree, tova_pix root) { return TRegExp_Node(tree, root).fField[1]; }
int32_t TRegExp_TreeType(TTree* tree, tova_pix node) { return TRegExp_Node(tree, node).fType; }
int32_t TRegExpParenQ_ParenQType(TTree* tree, tova_pix node) { return TRegExp_Node(tree, node).fField[0]; }
// Hands out the node's own handle; the string still belongs to the tree and ends with the node.
TString TRegExpCharSeq_String(TTree* tree, tova_pix node)
{
    return TString{uint32_t(TRegExp_Node(tree, node).fField[0])};
}
int32_t TRegExpQuantifier_Min(TTree* tree, tova_pix node) { return TRegExp_Node(tree, node).fField[0]; }

// ---- Quick test ------------------------------------------------------------------------

namespace {

struct TREMayMatch {
    TTree* fTree;
    const char* fText;
    int32_t fLength;
    int32_t fCharSet;
    tova_bool fIgnoreCase;
};

tova_bool LiteralOccurs(const TREMayMatch& m, const TRegExpNode& node)
{
    // An empty literal occurs in every text.
    if (node.fField[1] <= 0)
        return tova_true;
    const TString string{uint32_t(node.fField[0])};
    // A local copy of the text's bounds for the cut to work on. The pieces are not used, just
    // whether the literal was found.
    tova_slice cut[2] = {{m.fText, m.fLength}, {nullptr, 0}};
    int32_t count = 0;
    const auto* literal = static_cast<const char*>(tova_std_vhandle_lock(string));
    // The matcher compares bytes, invalid ones too, but the cut finds no
    // string that holds them: such a literal rules nothing out.
    int32_t chars = 0;
    if (CharSet_ValidPrefixSS(literal, node.fField[1], &chars, m.fCharSet) < node.fField[1]) {
        tova_std_vhandle_unlock(string);
        return tova_true;
    }
    const tova_bool found = CharSet_CutAtSS(cut, m.fCharSet, literal, node.fField[1], m.fCharSet, &count,
                                            TOVA_I18N_CUT_DROP | (m.fIgnoreCase ? TOVA_I18N_CUT_IGNORE_CASE : 0));
    tova_std_vhandle_unlock(string);
    return found;
}

}  // namespace

// Evaluated bottom-up over an explicit post-order list: a node's value is
// final when it is left, and an OR stops at its first true child.
tova_bool TRegExp_MayMatch(TTree* tree, tova_pix root, const char* text, int32_t length, int32_t charset)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_REGEXP);
    TREMayMatch m{tree, text, text ? length : 0, charset,
                  (TRegExp_Flags(tree, root) & TOVA_REGEXP_IGNORECASE) ? tova_true : tova_false};
    // The walk keeps one value per open compound node on a stack.
    TSpecArray values;
    // Without memory the answer is true, because a false answer would rule out a text that might
    // match.
    if (!TSpecArray_Init(&values, 4))
        return tova_true;
    TTreeTraverse walk{root, TOVA_DOWN, 0};
    tova_bool result = tova_true;
    bool failed = false;
    while (!(walk.fVisited && walk.fPix == root && walk.fDirection == TOVA_UP)) {
        tova_pix pix = tova_pix_nil;
        int32_t direction = TOVA_UP;
        TTreeTraverse_Next(&walk, tree, &pix, &direction);
        if (!pix)
            break;
        const TRegExpNode node = TRegExp_Node(tree, pix);
        const bool leaf = TRegExp_IsLeafType(node.fType);
        // A body that may run zero times and a negative lookahead demand no literal, so their
        // subtrees are passed over and they count as true.
        const bool skipped = (node.fType == TOVA_RETYPE_QUANTIFIER && node.fField[0] == 0) ||
                             (node.fType == TOVA_RETYPE_PARENQ && node.fField[0] == '!');
        if (direction == TOVA_DOWN) {
            if (leaf || skipped) {
                if (!leaf)
                    TTreeTraverse_SkipSubtree(&walk);
                continue;  // valued when left
            }
            // OR starts false and turns true; the rest start true and turn false.
            if (TSpecArray_PushOpaque(&values, node.fType == TOVA_RETYPE_OR ? 0 : 1) < 0) {
                // Reported as true at the end, like the failure above.
                failed = true;
                break;
            }
            continue;
        }
        tova_bool value = tova_true;
        if (leaf) {
            // Literals are the one kind of leaf looked up in the text; classes, anchors and back
            // references count as true.
            value = node.fType == TOVA_RETYPE_CHARSEQ ? LiteralOccurs(m, node) : tova_true;
        } else if (!skipped) {
            // Pops what was pushed on the way down. Leaves and skipped nodes pushed nothing, so
            // popping for them would take the parent's value.
            value = TSpecArray_GetOpaque(&values, values.fItems - 1) ? tova_true : tova_false;
            TSpecArray_Pop(&values);
        }
        if (pix == root || values.fItems == 0) {
            result = value;
            continue;
        }
        // Fold into the parent's value.
        const tova_pix parent = TTree_Parent(tree, pix);
        const int32_t parent_type = TypeOf(tree, parent);
        const uint32_t current = TSpecArray_GetOpaque(&values, values.fItems - 1);
        if (parent_type == TOVA_RETYPE_OR) {
            if (value) {
                TSpecArray_SetOpaque(&values, values.fItems - 1, 1);
                // One true alternative settles the OR, so the remaining ones are not searched. For
                // ab|cd on cd, ab leaves 0 and cd sets 1.
                TTreeTraverse_SkipToParent(&walk, parent);
            }
        } else if (!value && current) {
            TSpecArray_SetOpaque(&values, values.fItems - 1, 0);
        }
    }
    TSpecArray_Release(&values);
    return failed ? tova_true : result;
}

}  // namespace tova2
