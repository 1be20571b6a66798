// Running a compiled regular expression at one position of a text.
//
// A backtracking matcher whose every choice point is a frame on a paged
// array, never a call on the machine stack. Frames stay after their part of
// the pattern has succeeded: they are the record that backtracking resumes.
// Captures are kept as offsets from the text's start (-1 unset) so that a
// frame is a fixed 32-bit record whatever the pointer size.
#include "tova/libtova/regexp/tova_regexp.h"

#include "kernel/tova/libtova/clib/tova_clib_ctype.h"

namespace tova2 {

namespace {

// Drives a compiled pattern tree over the text as a small state machine: Descend, Sequence and
// Iterate go down into the tree, Ascend runs whatever waits after a part that matched, and
// Backtrack returns to an earlier state after a mismatch. The steps share one TREMatch and pass
// control through TREMachine. Two orders live on the same stack: fCnt links frames by index into
// the chain of work still to do, while the stack order decides which choice is retried next. A
// frame must therefore be pushed before the part it guards moves the position or changes a
// capture. TRegExp_Exec loops until the chain runs out, which is a match, or until only the base
// frame is left or a push fails.
enum : int32_t {
    kFrameAlternative = 1,
    kFrameContinue = 2,
    kFrameGroup = 3,
    // The lookahead kinds are built from the node type plus its operator character, so Descend can
    // compute the kind by the same sum without a table.
    kFrameLookahead = TOVA_RETYPE_PARENQ + '=',
    kFrameNegativeLookahead = TOVA_RETYPE_PARENQ + '!',
    kFrameQuantifier = TOVA_RETYPE_QUANTIFIER,
    // Replaces kFrameQuantifier on a greedy fixed-width frame once it has begun to give iterations
    // back. The difference matters in Backtrack: only from then on does each visit move the saved
    // position back by one width.
    kFrameGiveBack = TOVA_RETYPE_QUANTIFIER2,
    // Quantifier frames keep their iteration number in these low 28 bits and their kind in the
    // bits above, so both quantifier constants must leave the low 28 bits zero.
    kFrameCountMask = 0x0FFFFFFF,
};

// The fixed part of a frame; the saved captures follow it directly. fCnt is the index of the frame
// to continue with once this frame's part is done, and fIndex is the text position at the push,
// except where a quantifier frame is rewritten in place.
struct TREFrameHead {
    int32_t fKind;
    tova_pix fNode;
    int32_t fCnt;
    int32_t fIndex;
};
// SavedParens finds the captures right behind the head, and heads are copied to and from the stack
// as raw bytes, so the size has to stay fixed.
static_assert(sizeof(TREFrameHead) == 16);

struct TRECapture {
    int32_t fStart;  // -1 unset
    int32_t fLength;
};

struct TREMatch {
    TTree* fTree;
    TSpecArray fStack;
    const char* fText;
    int32_t fLength;
    int32_t fCharSet;
    int32_t fParenCount;
    int32_t fFlags;
    tova_bool fDone;
    // Frame index of the work waiting after the current part, or tova_cnt_nil when nothing waits
    // and the match is complete on ascent.
    int32_t fCnt;
    int32_t fIndex;
    // The live captures, fParenCount of them; group i here is reported in slot i + 1.
    TRECapture* fParens;
    // One frame's worth of scratch for copying frames in and out.
    uint8_t* fScratch;
    int32_t fFrameSize;
};

// Points into the one shared scratch, so what it yields holds only until the next push or frame
// load overwrites it.
TREFrameHead* Head(TREMatch* m) { return reinterpret_cast<TREFrameHead*>(m->fScratch); }
TRECapture* SavedParens(TREMatch* m) { return reinterpret_cast<TRECapture*>(m->fScratch + sizeof(TREFrameHead)); }

void ClearParens(TRECapture* parens, int32_t first, int32_t count)
{
    // A negative first clears nothing, so callers may pass a quantifier's fields without testing
    // them.
    for (int32_t i = 0; i < count && first >= 0; ++i)
        parens[first + i] = TRECapture{-1, 0};
}

// Copies the current position and captures into a new frame: its index, or
// -1 when the stack cannot grow.
int32_t TREMatch_Push(TREMatch* m, int32_t kind, tova_pix node, int32_t cnt)
{
    *Head(m) = TREFrameHead{kind, node, cnt, m->fIndex};
    tova_mem_copy(SavedParens(m), m->fParens, m->fParenCount * int32_t(sizeof(TRECapture)));
    return TSpecArray_Push(&m->fStack, m->fScratch);
}

int32_t Top(const TREMatch* m) { return m->fStack.fItems - 1; }

void LoadFrame(TREMatch* m, int32_t index) { TSpecArray_CopyItem(&m->fStack, index, m->fScratch); }

TREFrameHead FrameHead(TREMatch* m, int32_t index)
{
    // Copies the head alone into a local, leaving the scratch untouched. Callers can go on using
    // it after the frame has been popped.
    TREFrameHead head;
    TMemNode_CopyOut(&m->fStack.fNode, TSpecArray_OffsetOf(&m->fStack, index), &head, int32_t(sizeof head));
    return head;
}

// Rewrites the head in place; the captures saved behind it stay as they were when the frame was
// pushed.
void StoreHead(TREMatch* m, int32_t index, const TREFrameHead& head)
{
    TMemNode_CopyIn(&m->fStack.fNode, TSpecArray_OffsetOf(&m->fStack, index), &head, int32_t(sizeof head));
}

// Restores position and captures from the top frame and pops it; the frame
// stays in the scratch.
void RestorePop(TREMatch* m)
{
    LoadFrame(m, Top(m));
    // fCnt is not restored here, because the right continuation depends on the frame's kind; each
    // caller that resumes matching sets it from the head.
    m->fIndex = Head(m)->fIndex;
    tova_mem_copy(m->fParens, SavedParens(m), m->fParenCount * int32_t(sizeof(TRECapture)));
    TSpecArray_Pop(&m->fStack);
}

// ---- Characters of the text ---------------------------------------------------------

struct TREChar {
    int32_t fCode;  // -1 none
    int32_t fLength;
};

// Decodes one character and yields a length of at least 1 before the end of the text, which is
// what keeps loops such as the one in PrevCode moving. At the end it gives code -1 and length 0.
TREChar CharAt(const TREMatch* m, int32_t at)
{
    if (at >= m->fLength)
        return TREChar{-1, 0};
    const int32_t left = m->fLength - at;
    int32_t n = CharSet_CharSize(m->fText + at, left, m->fCharSet);
    if (n < 1 || n > left)
        n = 1;  // a stray or cut-off byte steps alone
    return TREChar{TRegExp_CharCode(m->fText + at, n), n};
}

// The character before `at`, decoded forward from the nearest boundary below
// it that a frame knows, or from the text's start.
int32_t PrevCode(TREMatch* m, int32_t at)
{
    if (at <= 0)
        return -1;
    // Multibyte text can't be decoded reliably backwards, since a trailing byte may look like a
    // whole character. Saved positions are character boundaries, so the scan starts at the first
    // one below the position, from the top of the stack down. With the position at 9 and saved
    // positions 9, 9, 6, decoding runs from 6.
    int32_t from = 0;
    for (int32_t i = Top(m); i >= 0; --i) {
        const int32_t saved = FrameHead(m, i).fIndex;
        if (saved < at) {
            from = saved;
            break;
        }
    }
    TREChar ch{-1, 0};
    while (from < at) {
        ch = CharAt(m, from);
        from += ch.fLength;
    }
    return ch.fCode;
}

bool IsLineTerminator(int32_t c) { return c == 0x0A || c == 0x0D; }
bool IsDigit(int32_t c) { return c >= 0 && c < 256 && tova_isdigit(uint8_t(c)); }
bool IsSpace(int32_t c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D); }
bool IsWord(int32_t c) { return c >= 0 && c < 256 && (tova_isalnum(uint8_t(c)) || c == '_'); }

bool HasClassBits(int32_t c, int32_t bits)
{
    return ((bits & TOVA_RECLASS_DIGIT) && IsDigit(c)) || ((bits & TOVA_RECLASS_SPACE) && IsSpace(c)) ||
           ((bits & TOVA_RECLASS_WORD) && IsWord(c));
}

// The other-case form of a character of 256 and above, on its two bytes.
int32_t CaseOf(const TREMatch* m, int32_t c, bool upper)
{
    if (c < 256)
        return upper ? tova_toupper(uint8_t(c)) : tova_tolower(uint8_t(c));
    const char bytes[2] = {char(c >> 8 & 0xFF), char(c & 0xFF)};
    char out[16];
    const int32_t n = upper ? CharSet_UpperChar(bytes, 2, out, m->fCharSet) : CharSet_LowerChar(bytes, 2, out, m->fCharSet);
    // A conversion that yields nothing or more than 4 bytes leaves the character as it is.
    return n > 0 && n <= 4 ? TRegExp_CharCode(out, n) : c;
}

bool InRanges(const TREMatch* m, const char* ranges, int32_t length, int32_t c)
{
    // The bytes are pairs of characters, low then high, both inclusive and encoded in the text's
    // charset. A low bound without its partner at the end is ignored, and an empty string has no
    // members.
    for (int32_t at = 0; at < length;) {
        int32_t n = CharSet_CharSize(ranges + at, length - at, m->fCharSet);
        if (n < 1 || n > length - at)
            n = 1;
        const int32_t low = TRegExp_CharCode(ranges + at, n);
        at += n;
        if (at >= length)
            break;
        n = CharSet_CharSize(ranges + at, length - at, m->fCharSet);
        if (n < 1 || n > length - at)
            n = 1;
        const int32_t high = TRegExp_CharCode(ranges + at, n);
        at += n;
        if (c >= low && c <= high)
            return true;
    }
    return false;
}

bool ClassMember(const TREMatch* m, const TRegExpNode& node, int32_t c)
{
    const int32_t positive = node.fField[3], negative = node.fField[4];
    // A bit set on both sides, as in [\d\D], covers a class and its complement, hence every
    // character.
    if (positive & negative)
        return true;
    if (c < 256 && HasClassBits(c, positive))
        return true;
    // Each negative bit takes its own complement: [\D\S] takes a digit, which is no space.
    for (int32_t bit = 1; c < 256 && bit <= TOVA_RECLASS_WORD; bit <<= 1)
        if ((negative & bit) && !HasClassBits(c, bit))
            return true;
    const TString ranges{uint32_t(node.fField[0])};
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(ranges));
    // The result is held in a variable so that every path after the lock reaches the unlock.
    bool member;
    // Without regard to case, both forms are tried, since a range may be written in either: 'k'
    // against A-Z fails as 'k' and passes as 'K'.
    if (m->fFlags & TOVA_REGEXP_IGNORECASE)
        member = InRanges(m, bytes, node.fField[1], CaseOf(m, c, false)) ||
                 InRanges(m, bytes, node.fField[1], CaseOf(m, c, true));
    else
        member = InRanges(m, bytes, node.fField[1], c);
    tova_std_vhandle_unlock(ranges);
    return member;
}

// Whether the text at the position begins with the bytes, with the root's case rule.
bool HasPrefix(const TREMatch* m, const char* bytes, int32_t length)
{
    const char* at = m->fText + m->fIndex;
    const int32_t left = m->fLength - m->fIndex;
    if (length <= 0)
        return true;
    if (!(m->fFlags & TOVA_REGEXP_IGNORECASE))
        return tova_ss_prefix_ss(at, left, bytes, length) != 0;
    if (left < length)
        return false;
    return CharSet_CompareSS(at, left, m->fCharSet, bytes, length, m->fCharSet, nullptr,
                             TOVA_CHARSET_CMP_IGNORE_CASE | TOVA_CHARSET_CMP_PREFIX) == 0;
}

// Runs a leaf at the current position: true when it matched (the position moved past it).
bool MatchLeaf(TREMatch* m, const TRegExpNode& node)
{
    const TREChar ch = CharAt(m, m->fIndex);
    switch (node.fType) {
    case TOVA_RETYPE_EMPTY: return true;
    case TOVA_RETYPE_CHARSEQ: {
        const TString string{uint32_t(node.fField[0])};
        const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(string));
        const bool ok = HasPrefix(m, bytes, node.fField[1]);
        tova_std_vhandle_unlock(string);
        if (ok)
            m->fIndex += node.fField[1];
        return ok;
    }
    case TOVA_RETYPE_BACKREF: {
        const int32_t i = node.fField[0];
        if (i < 0 || i >= m->fParenCount)
            return false;
        const TRECapture cap = m->fParens[i];
        // A group that is unset or captured nothing matches the empty string and so never fails.
        // Captures are written when a group closes, so a reference from inside its own group
        // doesn't see the pass in progress.
        if (cap.fStart < 0 || cap.fLength <= 0)
            return true;
        if (!HasPrefix(m, m->fText + cap.fStart, cap.fLength))
            return false;
        m->fIndex += cap.fLength;
        return true;
    }
    case TOVA_RETYPE_ANY:
        if (ch.fCode < 0 || (IsLineTerminator(ch.fCode) && !(m->fFlags & TOVA_REGEXP_DOTALL)))
            return false;
        m->fIndex += ch.fLength;
        return true;
    case TOVA_RETYPE_BOL: {
        const int32_t prev = PrevCode(m, m->fIndex);
        // A previous code of -1 means offset 0 of the text, not the start offset given to
        // TRegExp_Exec. Matching from offset 5 can therefore pass here only in multiline mode,
        // after a line terminator.
        return prev < 0 || ((m->fFlags & TOVA_REGEXP_MULTILINE) && IsLineTerminator(prev));
    }
    case TOVA_RETYPE_EOL:
        return ch.fCode < 0 || ((m->fFlags & TOVA_REGEXP_MULTILINE) && IsLineTerminator(ch.fCode));
    case TOVA_RETYPE_WORDB:
    case TOVA_RETYPE_NWORDB: {
        // Both ends of the text read as -1, which is no word character, so a word touching either
        // end has an edge there.
        const bool edge = IsWord(PrevCode(m, m->fIndex)) != IsWord(ch.fCode);
        return edge == (node.fType == TOVA_RETYPE_WORDB);
    }
    case TOVA_RETYPE_DIGIT:
    case TOVA_RETYPE_SPACE:
    case TOVA_RETYPE_WORD:
    case TOVA_RETYPE_NDIGIT:
    case TOVA_RETYPE_NSPACE:
    case TOVA_RETYPE_NWORD: {
        if (ch.fCode < 0)
            return false;
        // Relies on the six types being consecutive, each class followed by its negation, in the
        // order of the class bits. An offset of 3 gives kind 1, so bit 2, and being odd it is the
        // negated form.
        const int32_t kind = (node.fType - TOVA_RETYPE_DIGIT) / 2;
        const bool positive = ((node.fType - TOVA_RETYPE_DIGIT) & 1) == 0;
        if (HasClassBits(ch.fCode, 1 << kind) != positive)
            return false;
        m->fIndex += ch.fLength;
        return true;
    }
    case TOVA_RETYPE_CLASS: {
        if (ch.fCode < 0)
            return false;
        const bool member = ClassMember(m, node, ch.fCode);
        // fField[2] marks a negated class: membership then has to be false for a match. The end of
        // the text was refused above, so a negated class still needs a character.
        if (member == (node.fField[2] != 0))
            return false;
        m->fIndex += ch.fLength;
        return true;
    }
    default: return false;
    }
}

// ---- The main loop ---------------------------------------------------------------------

enum TREStep { kDescend, kSequence, kAscend, kBacktrack, kIterate, kFail };

// What the next step works on. Each step function must leave fStep, and the fields that step
// reads, set before it returns.
struct TREMachine {
    TREStep fStep;
    tova_pix fNode;    // kDescend, kSequence: where; kIterate: the quantifier
    int32_t fCount;    // kIterate: completed iterations
    int32_t fFrame;    // kIterate: the quantifier's frame, -1 before the first
};

// Quantifier iteration a (completed iterations), per the node's bounds.
void Iterate(TREMatch* m, TREMachine* s)
{
    TTree* tree = m->fTree;
    const tova_pix q = s->fNode;
    const TRegExpNode node = TRegExp_Node(tree, q);
    const int32_t min = node.fField[0], max = node.fField[1], first = node.fField[3], inside = node.fField[4];
    const int32_t width = node.fField[5];
    const bool greedy = node.fField[2] != 0;
    const int32_t a = s->fCount;
    const tova_pix body = TTree_FirstChild(tree, q);
    // The last iteration's frame stays on the stack, so a later mismatch can still give iterations
    // back.
    if (a >= max) {
        s->fStep = kAscend;  // the exit node matches the empty string
        return;
    }
    int32_t frame = s->fFrame;
    // A body of varying width gets a frame per iteration, as the earlier positions can't be
    // computed. A body of fixed width shares one frame, so the iterations themselves add no
    // quantifier frames.
    if (width < 0 || frame < 0) {
        frame = TREMatch_Push(m, kFrameQuantifier + a + 1, q, m->fCnt);
        if (frame < 0) {
            s->fStep = kFail;
            return;
        }
    } else {
        // Only the count and the start of the newest iteration change. The captures in the frame
        // remain those from before the first iteration.
        TREFrameHead head = FrameHead(m, frame);
        head.fKind = kFrameQuantifier + a + 1;
        head.fIndex = m->fIndex;
        StoreHead(m, frame, head);
    }
    if (greedy || a < min) {
        // Groups inside the body start each iteration unset. This comes after the push, so that if
        // the iteration fails, the frame brings back the captures of the one before.
        if (width < 0)
            ClearParens(m->fParens, first, inside);
        m->fCnt = frame;
        s->fStep = kDescend;
        s->fNode = body;
        return;
    }
    // Lazy past the minimum: leave now, with one more iteration to resume.
    const int32_t alt = TREMatch_Push(m, kFrameAlternative, body, frame);
    if (alt < 0) {
        s->fStep = kFail;
        return;
    }
    // Clears the inner groups in the stored alternative only: the resumed iteration must start
    // with them unset, while the path leaving now keeps what the last iteration captured.
    if (width < 0 && inside > 0) {
        LoadFrame(m, alt);
        ClearParens(SavedParens(m), first, inside);
        TSpecArray_StoreItem(&m->fStack, alt, m->fScratch);
    }
    m->fCnt = FrameHead(m, frame).fCnt;
    s->fStep = kAscend;
}

// Pops every frame down to and including `index`, each restoring its state.
void PopTo(TREMatch* m, int32_t index)
{
    // Restores run from the top down, so the state of the frame at index is the one that remains.
    // Choices made above it are dropped and can't be retried.
    while (Top(m) >= index)
        RestorePop(m);
}

void Ascend(TREMatch* m, TREMachine* s)
{
    for (;;) {
        // Nothing waits any more, so the whole pattern has matched. fStep is left alone; the main
        // loop tests fDone separately.
        if (m->fCnt == tova_cnt_nil) {
            m->fDone = tova_true;
            return;
        }
        const int32_t at = m->fCnt;
        const TREFrameHead head = FrameHead(m, at);
        const int32_t kind = head.fKind;
        // The frame is followed, not popped: its saved state is still needed should something
        // later fail.
        if (kind == kFrameContinue) {
            m->fCnt = head.fCnt;
            s->fStep = kSequence;
            s->fNode = head.fNode;
            return;
        }
        if (kind == kFrameGroup) {
            const int32_t i = TRegExp_Node(m->fTree, head.fNode).fField[0];
            // The frame holds where the group began: opened at 2 and closed at 5, it records start
            // 2, length 3.
            if (i >= 0 && i < m->fParenCount)
                m->fParens[i] = TRECapture{head.fIndex, m->fIndex - head.fIndex};
            m->fCnt = head.fCnt;
            continue;
        }
        if (kind == kFrameLookahead) {
            // Keep the captures made inside, go back to where it began.
            LoadFrame(m, at);
            // The captures go into the frame first because PopTo restores from it last. For
            // (?=(a)) at position 0, the position returns to 0 while the group keeps start 0,
            // length 1.
            tova_mem_copy(SavedParens(m), m->fParens, m->fParenCount * int32_t(sizeof(TRECapture)));
            TSpecArray_StoreItem(&m->fStack, at, m->fScratch);
            PopTo(m, at);
            m->fCnt = head.fCnt;
            continue;
        }
        if (kind == kFrameNegativeLookahead) {
            // The inner pattern matched, so the assertion fails. Its frame has to go before
            // backtracking, since Backtrack takes such a frame on top as a sign that the inner
            // pattern failed.
            PopTo(m, at);
            s->fStep = kBacktrack;
            return;
        }
        if ((kind & ~kFrameCountMask) == kFrameQuantifier) {
            const int32_t n = kind & kFrameCountMask;
            const int32_t min = TRegExpQuantifier_Min(m->fTree, head.fNode);
            // The count in the frame includes the iteration just finished, so n - 1 were done
            // before it. Empty iterations still count towards the minimum: {2} accepts two of
            // them, while * rejects the first and leaves with none.
            if (m->fIndex == head.fIndex && n - 1 >= min) {
                s->fStep = kBacktrack;  // an empty iteration never repeats
                return;
            }
            m->fCnt = head.fCnt;
            s->fStep = kIterate;
            s->fNode = head.fNode;
            s->fCount = n;
            s->fFrame = at;
            return;
        }
        s->fStep = kFail;  // no other frame waits for its part
        return;
    }
}

void Backtrack(TREMatch* m, TREMachine* s)
{
    for (;;) {
        const int32_t top = Top(m);
        // Frame 0 is the base frame that TRegExp_Exec pushes; it holds no choice and is never
        // resumed.
        if (top <= 0) {
            s->fStep = kFail;
            return;
        }
        const TREFrameHead head = FrameHead(m, top);
        const int32_t kind = head.fKind;
        if (kind == kFrameAlternative) {
            RestorePop(m);
            m->fCnt = head.fCnt;
            s->fStep = kDescend;
            s->fNode = head.fNode;
            return;
        }
        // All choices inside the lookahead are used up, so the assertion holds and matching goes
        // on after it from the saved position.
        if (kind == kFrameNegativeLookahead) {
            RestorePop(m);
            m->fCnt = head.fCnt;
            s->fStep = kAscend;
            return;
        }
        const int32_t high = kind & ~kFrameCountMask;
        if (high == kFrameQuantifier || high == kFrameGiveBack) {
            const int32_t n = kind & kFrameCountMask;
            const TRegExpNode q = TRegExp_Node(m->fTree, head.fNode);
            const int32_t k = n - 1, width = q.fField[5];
            // Iteration n is abandoned and the quantifier left after k, which is allowed only for
            // a greedy one that keeps its minimum.
            if (q.fField[2] && k >= q.fField[0]) {
                m->fCnt = head.fCnt;
                s->fStep = kAscend;
                if (width < 0) {
                    // The frame was saved where iteration n began, which is where iteration k
                    // ended. The frames of iteration k lie below and are tried next.
                    RestorePop(m);
                    return;
                }
                // Give back one iteration in place: the frame stays for the next.
                TREFrameHead kept = head;
                kept.fKind = kFrameGiveBack + k;
                // On the first visit the saved position is already the end of iteration k. For a*
                // on "aab" the frame has count 3 and position 2, so it leaves at 2; later visits
                // leave at 1, then 0, and after that the frame is popped.
                if (high == kFrameGiveBack)
                    kept.fIndex -= width;
                StoreHead(m, top, kept);
                LoadFrame(m, top);
                m->fIndex = kept.fIndex;
                tova_mem_copy(m->fParens, SavedParens(m), m->fParenCount * int32_t(sizeof(TRECapture)));
                return;
            }
        }
        // Nothing to try in this frame: groups, continuations, positive lookaheads, lazy
        // quantifiers and those down to their minimum just undo their state.
        RestorePop(m);
    }
}

void Descend(TREMatch* m, TREMachine* s)
{
    TTree* tree = m->fTree;
    const tova_pix pix = s->fNode;
    const TRegExpNode node = TRegExp_Node(tree, pix);
    switch (node.fType) {
    case TOVA_RETYPE_ROOT: s->fNode = TTree_FirstChild(tree, pix); return;
    case TOVA_RETYPE_OR: {
        const tova_pix first = TTree_FirstChild(tree, pix);
        // Pushed from last to first so that the second branch ends on top: a|b|c pushes c, then b,
        // and goes into a. Every branch shares the same continuation.
        for (tova_pix c = TTree_LastChild(tree, pix); c && c != first; c = TTree_Prev(tree, c))
            if (TREMatch_Push(m, kFrameAlternative, c, m->fCnt) < 0) {
                s->fStep = kFail;
                return;
            }
        s->fNode = first;
        return;
    }
    case TOVA_RETYPE_SEQ:
        s->fStep = kSequence;
        s->fNode = TTree_FirstChild(tree, pix);
        return;
    case TOVA_RETYPE_PAREN:
    case TOVA_RETYPE_PARENQ: {
        const int32_t kind = node.fType == TOVA_RETYPE_PAREN ? kFrameGroup : TOVA_RETYPE_PARENQ + node.fField[0];
        const int32_t frame = TREMatch_Push(m, kind, pix, m->fCnt);
        if (frame < 0) {
            s->fStep = kFail;
            return;
        }
        m->fCnt = frame;
        s->fNode = TTree_FirstChild(tree, pix);
        return;
    }
    case TOVA_RETYPE_QUANTIFIER:
        s->fStep = kIterate;
        s->fCount = 0;
        s->fFrame = -1;
        return;
    // A leaf that is not inside a sequence, such as the sole body of a quantifier, is run here.
    default: s->fStep = MatchLeaf(m, node) ? kAscend : kBacktrack; return;
    }
}

// Matches the node and its following siblings in order, the leaves inline.
void Sequence(TREMatch* m, TREMachine* s)
{
    TTree* tree = m->fTree;
    for (tova_pix pix = s->fNode; pix; pix = TTree_Next(tree, pix)) {
        const TRegExpNode node = TRegExp_Node(tree, pix);
        if (TRegExp_IsLeafType(node.fType)) {
            if (!MatchLeaf(m, node)) {
                s->fStep = kBacktrack;
                return;
            }
            continue;
        }
        // The last child needs no frame of its own: the enclosing continuation in fCnt is already
        // what follows it.
        if (const tova_pix next = TTree_Next(tree, pix)) {
            const int32_t frame = TREMatch_Push(m, kFrameContinue, next, m->fCnt);
            if (frame < 0) {
                s->fStep = kFail;
                return;
            }
            m->fCnt = frame;
        }
        s->fStep = kDescend;
        s->fNode = pix;
        return;
    }
    // Reached when the remaining siblings were all leaves that matched, or when there were none.
    s->fStep = kAscend;
}

}  // namespace

// Tries the pattern at start only and returns the offset where the match ends, or -1. Bad
// arguments and failed allocations also give -1, and the slots are written only on a match.
int32_t TRegExp_Exec(TTree* tree, tova_pix root, const char* text, int32_t length, int32_t start, int32_t charset,
                     TRegExpSlot* slots, int32_t slot_count)
{
    if (!tree || !root || TRegExp_TreeType(tree, root) != TOVA_RETYPE_ROOT || start < 0 || length < 0 ||
        start > length || (!text && length > 0))
        return -1;
    TovaMemoryFromScope from(TOVA_MEMFROM_REGEXP);
    TREMatch m{};
    m.fTree = tree;
    m.fText = text;
    m.fLength = length;
    m.fCharSet = charset;
    m.fParenCount = TRegExp_ParenCount(tree, root);
    m.fFlags = TRegExp_Flags(tree, root);
    m.fCnt = tova_cnt_nil;
    m.fIndex = start;
    if (m.fParenCount < 0)
        return -1;
    // Computed in 64 bits so that a large group count can't overflow before the page limit is
    // checked. Three groups give 16 + 3 * 8 = 40 bytes.
    const int64_t frame_size = int64_t(sizeof(TREFrameHead)) + int64_t(m.fParenCount) * int64_t(sizeof(TRECapture));
    if (frame_size > TOVA_MEMNODE_PAGE_SIZE)
        return -1;  // a frame must fit one page of the stack
    m.fFrameSize = int32_t(frame_size);
    m.fScratch = static_cast<uint8_t*>(tova_std_memory_alloc(m.fFrameSize));
    // The extra byte keeps the request above zero for a pattern without groups, as a null result
    // is taken as failure below.
    m.fParens = static_cast<TRECapture*>(tova_std_memory_alloc(m.fParenCount * int32_t(sizeof(TRECapture)) + 1));
    int32_t result = -1;
    if (m.fScratch && m.fParens && TSpecArray_Init(&m.fStack, m.fFrameSize)) {
        // Must precede the first push, which copies the captures into the base frame.
        ClearParens(m.fParens, 0, m.fParenCount);
        TREMachine s{kDescend, root, 0, -1};
        // The base frame has to land at index 0, where Backtrack stops. Its position is start,
        // which also gives PrevCode a boundary to decode from.
        if (TREMatch_Push(&m, kFrameAlternative, tova_pix_nil, tova_cnt_nil) == 0) {
            while (!m.fDone && s.fStep != kFail) {
                switch (s.fStep) {
                case kDescend: Descend(&m, &s); break;
                case kSequence: Sequence(&m, &s); break;
                case kAscend: Ascend(&m, &s); break;
                case kBacktrack: Backtrack(&m, &s); break;
                case kIterate: Iterate(&m, &s); break;
                case kFail: break;
                }
            }
        }
        if (m.fDone) {
            result = m.fIndex;
            // Slot 0 is the whole match and slot i is group i - 1. A group that took no part gets
            // a null slot, and slots beyond the pattern's groups are left untouched.
            for (int32_t i = 0; slots && i < slot_count && i <= m.fParenCount; ++i) {
                if (i == 0) {
                    slots[0] = TRegExpSlot{text + start, m.fIndex - start};
                } else if (i - 1 < m.fParenCount && m.fParens[i - 1].fStart >= 0) {
                    slots[i] = TRegExpSlot{text + m.fParens[i - 1].fStart, m.fParens[i - 1].fLength};
                } else {
                    slots[i] = TRegExpSlot{nullptr, 0};
                }
            }
        }
        TSpecArray_Release(&m.fStack);
    }
    // Either allocation may have failed on its own, so each buffer is tested separately.
    if (m.fParens)
        tova_std_memory_free(m.fParens);
    if (m.fScratch)
        tova_std_memory_free(m.fScratch);
    return result;
}

}  // namespace tova2
