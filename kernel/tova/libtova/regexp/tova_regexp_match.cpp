// Regular expressions: the backtracking matcher.
//
// Every choice point, pending continuation, open group, lookahead and loop
// iteration is an entry on fStack that carries a copy of the position and of
// all captures; nothing recurses on the processor stack. fCnt is the index of
// the entry that says what to do when the current sub-expression completes.
// Entry addresses change when the stack grows: take them again after a push.
#include <cstring>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libtova/regexp/tova_re_tree.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

struct TRECapture {
    int32_t fStart;  // -1: the group has not matched
    int32_t fLength;
};

struct TREMatchEntry {
    int32_t fCntType;  // 0 bottom, 1 choice, 2 continuation, 3 group end, lookahead, quantifier
    int32_t fCount;    // quantifier: the iteration number
    TRENode* fNode;
    int32_t fSavedCnt;
    int32_t fSavedIndex;
    // followed by fParenCount captures
};
static_assert(sizeof(TREMatchEntry) % alignof(TRECapture) == 0);

constexpr int32_t kChoice = 1;
constexpr int32_t kContinuation = 2;
constexpr int32_t kGroupEnd = 3;
constexpr int32_t kLookAhead = TOVA_RETYPE_PARENQ + '=';
constexpr int32_t kNegLookAhead = TOVA_RETYPE_PARENQ + '!';

// The previous-character search looks at this many entries from the top; the
// text start is a known character boundary when none of them helps.
constexpr int32_t kBoundaryScan = 64;

struct TREMatch {
    TRegExpTree* fClass;
    TREArray fStack;
    const uint8_t* fText;
    int32_t fLength;
    int32_t fCharSet;
    int32_t fParenCount;
    int32_t fFlags;
    int32_t fMatched;
    TRENode* fiTree;
    TRENode* fRoot;
    int32_t fCnt;
    int32_t fIndex;
    TRECapture* fParens;
    uint32_t fStartTick;
    uint32_t fSearchTick;  // when the first attempt of the search began
    bool fSearchStarted;
    int64_t fSteps;
    int64_t fNextCheck;
    // Whether fFirst holds every byte a match can begin with: an attempt at
    // any other byte, or at the text end, fails at its first node.
    bool fFirstKnown;
    bool fFirst[256];
};

enum class TREMode { kAct, kContinue, kBacktrack, kFail, kTimeout, kNoMemory };

TREMatchEntry* Entry(TREMatch* m, int32_t index)
{
    return static_cast<TREMatchEntry*>(TREArray_At(&m->fStack, index));
}

TRECapture* EntryCaptures(TREMatchEntry* e) { return reinterpret_cast<TRECapture*>(e + 1); }

size_t CaptureBytes(const TREMatch* m) { return size_t(m->fParenCount) * sizeof(TRECapture); }

// Pushes an entry with the current position and captures; its index, or -1.
int32_t Push(TREMatch* m, int32_t type, TRENode* node, int32_t saved_cnt, int32_t count = 0)
{
    auto* e = static_cast<TREMatchEntry*>(TREArray_Push(&m->fStack));
    if (!e)
        return -1;
    e->fCntType = type;
    e->fCount = count;
    e->fNode = node;
    e->fSavedCnt = saved_cnt;
    e->fSavedIndex = m->fIndex;
    if (m->fParenCount)
        memcpy(EntryCaptures(e), m->fParens, CaptureBytes(m));
    return m->fStack.fItems - 1;
}

void Restore(TREMatch* m, TREMatchEntry* e)
{
    m->fIndex = e->fSavedIndex;
    if (m->fParenCount)
        memcpy(m->fParens, EntryCaptures(e), CaptureBytes(m));
}

void ClearCaptures(TRECapture* captures, int32_t first, int32_t count)
{
    for (int32_t g = first; g >= 0 && g < first + count; ++g) {
        captures[g].fStart = -1;
        captures[g].fLength = 0;
    }
}

// Counts work; true when the attempt has run out of time.
bool Step(TREMatch* m, int64_t work = 1)
{
    m->fSteps += work;
    if (m->fSteps < m->fNextCheck)
        return false;
    m->fNextCheck = m->fSteps + 1000;
    // The search began no later than the attempt: its limit bounds both, so
    // that many short attempts cannot freeze the page's script either.
    return tovaGetTickCountPeer() - m->fSearchTick > kTovaRegExpTimeLimit;
}

bool IsSimple(int32_t type)
{
    return type == TOVA_RETYPE_EMPTY || type == TOVA_RETYPE_CHARSEQ || type == TOVA_RETYPE_BACKREF ||
           (type >= TOVA_RETYPE_ANY && type <= TOVA_RETYPE_CLASS);
}

tova_re_code CharAt(const TREMatch* m, int32_t index, int32_t* out_length)
{
    // A byte below 0x80 as TRECharSet_ReadChar reads it, without the call.
    if (index < m->fLength && m->fText[index] < 0x80) {
        *out_length = 1;
        return m->fText[index];
    }
    tova_re_code code;
    *out_length = TRECharSet_ReadChar(&code, m->fText + index, m->fLength - index, m->fCharSet);
    return code;
}

// The character that ends exactly at fIndex, decoded forward from start; -1 if none does.
tova_re_code DecodeUpTo(const TREMatch* m, int32_t start)
{
    int32_t pos = start;
    while (pos < m->fIndex) {
        int32_t n;
        tova_re_code code = CharAt(m, pos, &n);
        if (pos + n == m->fIndex)
            return code;
        if (n <= 0 || pos + n > m->fIndex)
            return -1;
        pos += n;
    }
    return -1;
}

// The character before fIndex, -1 at the text start.
tova_re_code PreviousChar(TREMatch* m)
{
    if (m->fIndex <= 0)
        return -1;
    int32_t s = 0;
    int32_t lowest = m->fStack.fItems - kBoundaryScan;
    for (int32_t i = m->fStack.fItems - 1; i >= 1 && i >= lowest; --i) {
        int32_t saved = Entry(m, i)->fSavedIndex;
        if (saved < m->fIndex) {
            s = saved;
            break;
        }
    }
    int32_t start = s;
    if (s < m->fIndex - 1) {
        const uint8_t* t = m->fText;
        int32_t max_bytes = TRECharSet_MaxBytes(m->fCharSet);
        if (m->fCharSet == TOVA_CHARSET_UTF_8) {
            start = m->fIndex - 1;
            while (start > s && t[start] >= 0x80 && t[start] <= 0xBF)
                --start;
        } else if (max_bytes >= 2) {
            start = m->fIndex - 1;
            for (int32_t j = start - 1; j >= s; --j) {
                if (t[j] & 0x80)
                    start = j;
                else if (start - j >= max_bytes - 1)
                    break;
            }
        } else if (max_bytes == 1) {
            start = m->fIndex - 1;
        }
        Step(m, (m->fIndex - start) / 64);
    }
    tova_re_code code = DecodeUpTo(m, start);
    if (code < 0 && start != s) {
        Step(m, (m->fIndex - s) / 64);
        code = DecodeUpTo(m, s);
    }
    return code < 0 ? tova_re_code(m->fText[m->fIndex - 1]) : code;
}

bool IsWordCode(tova_re_code c) { return c >= 0 && c < 256 && tova_re_isword(c); }

bool InRanges(const TRegExpClass* cls, tova_re_code c)
{
    int32_t count = TRegExpClass_RangeCount(cls);
    for (int32_t i = 0; i < count; ++i) {
        tova_re_code low, high;
        TRegExpClass_Range(cls, i, &low, &high);
        if (low <= c && c <= high)
            return true;
    }
    return false;
}

bool ClassMember(const TREMatch* m, const TRegExpClass* cls, tova_re_code c)
{
    int32_t s = cls->fShorthands, n = cls->fNegatedShorthands;
    bool member = (s & n) != 0;
    if (!member && c < 256) {
        bool digit = tova_re_isdigit(c), space = tova_re_isspace(c), word = tova_re_isword(c);
        member = ((s & 1) && digit) || ((s & 2) && space) || ((s & 4) && word) || ((n & 1) && !digit) ||
                 ((n & 2) && !space) || ((n & 4) && !word);
    }
    if (!member)
        member = InRanges(cls, c);
    if (!member && (m->fFlags & TOVA_REGEXP_IGNORECASE)) {
        tova_re_code lower, upper;
        if (c < 128) {
            lower = tova_re_tolower(c);
            upper = tova_re_toupper(c);
        } else {
            lower = TRECharSet_ChangeCase(c, tova_false, m->fCharSet);
            upper = TRECharSet_ChangeCase(c, tova_true, m->fCharSet);
            if (lower < 128)
                lower = c;
            if (upper < 128)
                upper = c;
        }
        member = (lower != c && InRanges(cls, lower)) || (upper != c && InRanges(cls, upper));
    }
    return member != (cls->fNegated != 0);
}

// Matches one simple node at fIndex and moves past what it consumed.
bool MatchSimple(TREMatch* m, TRENode* node)
{
    bool multiline = (m->fFlags & TOVA_REGEXP_MULTILINE) != 0;
    tova_bool icase = (m->fFlags & TOVA_REGEXP_IGNORECASE) != 0;
    int32_t n = 0;
    switch (node->fType) {
    case TOVA_RETYPE_EMPTY:
        return true;
    case TOVA_RETYPE_CHARSEQ: {
        Step(m, node->fBytes.fLength / 64);
        const int32_t bytes = node->fBytes.fLength;
        if (!icase) {
            // TRECharSet_MatchPrefix's byte-wise comparison, without the call.
            if (bytes <= 0)
                return true;
            if (m->fLength - m->fIndex < bytes || memcmp(m->fText + m->fIndex, node->fBytes.fData, size_t(bytes)) != 0)
                return false;
            m->fIndex += bytes;
            return true;
        }
        int32_t w = TRECharSet_MatchPrefix(m->fText + m->fIndex, m->fLength - m->fIndex, node->fBytes.fData, bytes,
                                           m->fCharSet, icase);
        if (w < 0)
            return false;
        m->fIndex += w;
        return true;
    }
    case TOVA_RETYPE_BACKREF: {
        int32_t g = node->fIndex;
        if (g < 0 || g >= m->fParenCount)
            return false;
        TRECapture cap = m->fParens[g];
        if (cap.fStart < 0)
            return true;
        Step(m, cap.fLength / 64);
        int32_t w = TRECharSet_MatchPrefix(m->fText + m->fIndex, m->fLength - m->fIndex, m->fText + cap.fStart,
                                           cap.fLength, m->fCharSet, icase);
        if (w < 0)
            return false;
        m->fIndex += w;
        return true;
    }
    case TOVA_RETYPE_ANY: {
        if (m->fIndex >= m->fLength)
            return false;
        tova_re_code c = CharAt(m, m->fIndex, &n);
        if (!(m->fFlags & TOVA_REGEXP_DOTALL) && (c == 10 || c == 13))
            return false;
        m->fIndex += n;
        return true;
    }
    case TOVA_RETYPE_BOL: {
        if (m->fIndex == 0)
            return true;
        if (!multiline)
            return false;
        tova_re_code prev = PreviousChar(m);
        return prev == 10 || prev == 13;
    }
    case TOVA_RETYPE_EOL: {
        if (m->fIndex >= m->fLength)
            return true;
        if (!multiline)
            return false;
        tova_re_code c = CharAt(m, m->fIndex, &n);
        return c == 10 || c == 13;
    }
    case TOVA_RETYPE_WORDB:
    case TOVA_RETYPE_NWORDB: {
        bool before = IsWordCode(PreviousChar(m));
        bool after = m->fIndex < m->fLength && IsWordCode(CharAt(m, m->fIndex, &n));
        return (before != after) == (node->fType == TOVA_RETYPE_WORDB);
    }
    case TOVA_RETYPE_DIGIT:
    case TOVA_RETYPE_NDIGIT:
    case TOVA_RETYPE_SPACE:
    case TOVA_RETYPE_NSPACE:
    case TOVA_RETYPE_WORD:
    case TOVA_RETYPE_NWORD: {
        if (m->fIndex >= m->fLength)
            return false;
        tova_re_code c = CharAt(m, m->fIndex, &n);
        bool in = false;
        if (c < 256) {
            int32_t t = node->fType;
            in = (t <= TOVA_RETYPE_NDIGIT)  ? tova_re_isdigit(c)
                 : (t <= TOVA_RETYPE_NSPACE) ? tova_re_isspace(c)
                                             : tova_re_isword(c);
        }
        bool positive = ((node->fType - TOVA_RETYPE_DIGIT) & 1) == 0;
        if (in != positive)
            return false;
        m->fIndex += n;
        return true;
    }
    case TOVA_RETYPE_CLASS: {
        if (m->fIndex >= m->fLength)
            return false;
        tova_re_code c = CharAt(m, m->fIndex, &n);
        Step(m, TRegExpClass_RangeCount(&node->fClass) / 64);
        if (!ClassMember(m, &node->fClass, c))
            return false;
        m->fIndex += n;
        return true;
    }
    default:
        return false;
    }
}

TRENode* QuantEmpty(TRENode* quant) { return TRENode_LastChild(quant); }

// The byte length of every iteration of the quantifier in this match, -1 when
// it varies: ignoring case in a set of several widths, a literal's character
// may match a case form longer or shorter than itself.
int32_t IterationLength(const TREMatch* m, const TRENode* q)
{
    if (q->fFixedWideLiteral && (m->fFlags & TOVA_REGEXP_IGNORECASE) && TRECharSet_CharWidth(m->fCharSet) != 1)
        return -1;
    return q->fFixedLength;
}

// Starts iteration a + 1 of a quantifier whose a iterations are done; entry is
// the quantifier's own entry when a > 0 (reached through it), else -1.
TREMode Iterate(TREMatch* m, TRENode* q, int32_t a, int32_t entry)
{
    if (a == 0)
        TOVA_ASSERT(q->fMin <= q->fMax);
    if (a >= q->fMax) {
        m->fiTree = QuantEmpty(q);
        return TREMode::kAct;
    }
    TRENode* operand = q->fFirstChild;
    bool take = q->fGreedy || a < q->fMin;
    int32_t length = IterationLength(m, q);
    int32_t index;
    if (length < 0 || a == 0) {
        index = Push(m, TOVA_RETYPE_QUANTIFIER, q, m->fCnt, a + 1);
        if (index < 0)
            return TREMode::kNoMemory;
        if (length < 0 && take)
            ClearCaptures(m->fParens, q->fFirstGroup, q->fQuantGroups);
    } else {
        // A fixed-length operand pushes nothing, so the quantifier's entry is on top.
        index = entry;
        TOVA_ASSERT(index == m->fStack.fItems - 1);
        TREMatchEntry* t = Entry(m, index);
        t->fCntType = TOVA_RETYPE_QUANTIFIER;
        t->fCount = a + 1;
        t->fSavedIndex += length;
        m->fIndex = t->fSavedIndex;
    }
    if (take) {
        m->fCnt = index;
        m->fiTree = operand;
        return TREMode::kAct;
    }
    int32_t choice = Push(m, kChoice, operand, index);
    if (choice < 0)
        return TREMode::kNoMemory;
    if (length < 0)
        ClearCaptures(EntryCaptures(Entry(m, choice)), q->fFirstGroup, q->fQuantGroups);
    m->fiTree = QuantEmpty(q);
    return TREMode::kAct;
}

// Runs the simple nodes of a sequence one after another; stops at a compound node.
TREMode StraightLine(TREMatch* m)
{
    for (;;) {
        TRENode* n = m->fiTree;
        if (IsSimple(n->fType)) {
            if (!MatchSimple(m, n))
                return TREMode::kBacktrack;
            if (!n->fNext)
                return TREMode::kContinue;
            m->fiTree = n->fNext;
            continue;
        }
        if (n->fNext) {
            int32_t index = Push(m, kContinuation, n->fNext, m->fCnt);
            if (index < 0)
                return TREMode::kNoMemory;
            m->fCnt = index;
        }
        return TREMode::kAct;
    }
}

TREMode Act(TREMatch* m)
{
    TRENode* node = m->fiTree;
    switch (node->fType) {
    case TOVA_RETYPE_ALT: {
        TRENode* first = node->fFirstChild;
        for (TRENode* c = TRENode_LastChild(node); c && c != first; c = c->fPrev)
            if (Push(m, kChoice, c, m->fCnt) < 0)
                return TREMode::kNoMemory;
        m->fiTree = first;
        return TREMode::kAct;
    }
    case TOVA_RETYPE_SEQ:
        m->fiTree = node->fFirstChild;
        return StraightLine(m);
    case TOVA_RETYPE_PAREN:
    case TOVA_RETYPE_PARENQ: {
        int32_t type = node->fType == TOVA_RETYPE_PAREN ? kGroupEnd : TOVA_RETYPE_PARENQ + node->fIndex;
        int32_t index = Push(m, type, node, m->fCnt);
        if (index < 0)
            return TREMode::kNoMemory;
        m->fCnt = index;
        m->fiTree = node->fFirstChild;
        return TREMode::kAct;
    }
    case TOVA_RETYPE_QUANTIFIER:
        return Iterate(m, node, 0, -1);
    default:
        if (IsSimple(node->fType))
            return MatchSimple(m, node) ? TREMode::kContinue : TREMode::kBacktrack;
        TOVA_ASSERT(!"unknown node kind");
        return TREMode::kBacktrack;
    }
}

TREMode Continue(TREMatch* m)
{
    for (;;) {
        if (m->fCnt < 0) {
            m->fMatched = 1;
            return TREMode::kAct;
        }
        if (Step(m))
            return TREMode::kTimeout;
        int32_t index = m->fCnt;
        TREMatchEntry* e = Entry(m, index);
        switch (e->fCntType) {
        case kContinuation:
            m->fiTree = e->fNode;
            m->fCnt = e->fSavedCnt;
            return TREMode::kAct;
        case kGroupEnd: {
            int32_t g = e->fNode->fIndex;
            if (g >= 0 && g < m->fParenCount) {
                m->fParens[g].fStart = e->fSavedIndex;
                m->fParens[g].fLength = m->fIndex - e->fSavedIndex;
            }
            m->fCnt = e->fSavedCnt;
            continue;
        }
        case kLookAhead:
            // Back to where the lookahead began, keeping its captures and dropping its choices.
            m->fIndex = e->fSavedIndex;
            m->fCnt = e->fSavedCnt;
            m->fStack.fItems = index;
            continue;
        case kNegLookAhead:
            Restore(m, e);
            m->fCnt = e->fSavedCnt;
            m->fStack.fItems = index;
            return TREMode::kBacktrack;
        case TOVA_RETYPE_QUANTIFIER:
        case TOVA_RETYPE_QUANTIFIER2: {
            TRENode* q = e->fNode;
            int32_t n = e->fCount;
            if (m->fIndex == e->fSavedIndex && n - 1 >= q->fMin)
                return TREMode::kBacktrack;
            m->fCnt = e->fSavedCnt;
            return Iterate(m, q, n, index);
        }
        default:
            TOVA_ASSERT(!"unknown continuation");
            return TREMode::kBacktrack;
        }
    }
}

TREMode Backtrack(TREMatch* m)
{
    while (m->fStack.fItems > 1) {
        if (Step(m))
            return TREMode::kTimeout;
        int32_t top = m->fStack.fItems - 1;
        TREMatchEntry* t = Entry(m, top);
        switch (t->fCntType) {
        case kChoice:
            Restore(m, t);
            m->fCnt = t->fSavedCnt;
            m->fiTree = t->fNode;
            m->fStack.fItems = top;
            return TREMode::kAct;
        case kNegLookAhead:
            // The body failed, so the negative lookahead holds.
            m->fCnt = t->fSavedCnt;
            Restore(m, t);
            m->fStack.fItems = top;
            return TREMode::kContinue;
        case TOVA_RETYPE_QUANTIFIER:
        case TOVA_RETYPE_QUANTIFIER2: {
            TRENode* q = t->fNode;
            int32_t b = t->fCount - 1;
            if (q->fGreedy && b >= q->fMin) {
                // Leave the loop with one iteration fewer.
                m->fiTree = QuantEmpty(q);
                m->fCnt = t->fSavedCnt;
                const int32_t length = IterationLength(m, q);
                if (length < 0) {
                    Restore(m, t);
                    m->fStack.fItems = top;
                } else {
                    if (t->fCntType == TOVA_RETYPE_QUANTIFIER2)
                        t->fSavedIndex -= length;
                    t->fCntType = TOVA_RETYPE_QUANTIFIER2;
                    t->fCount = b;
                    m->fIndex = t->fSavedIndex;
                    // The operand holds no group, so the entry's captures are
                    // those of every iteration: what the rest of the expression
                    // captured after the loop is undone with the position.
                    if (m->fParenCount)
                        memcpy(m->fParens, EntryCaptures(t), CaptureBytes(m));
                }
                return TREMode::kAct;
            }
            Restore(m, t);
            m->fStack.fItems = top;
            break;
        }
        default:
            Restore(m, t);
            m->fStack.fItems = top;
            break;
        }
    }
    return TREMode::kFail;
}

// One attempt at position p: the end offset of a match, -4, -5, or -6 when the
// stack could not grow.
int32_t Attempt(TREMatch* m, int32_t p)
{
    m->fIndex = p;
    m->fCnt = -1;
    ClearCaptures(m->fParens, 0, m->fParenCount);
    m->fMatched = 0;
    m->fiTree = m->fRoot->fFirstChild;
    m->fStartTick = tovaGetTickCountPeer();
    if (!m->fSearchStarted) {
        m->fSearchTick = m->fStartTick;
        m->fSearchStarted = true;
    } else if (m->fStartTick - m->fSearchTick > kTovaRegExpTimeLimit) {
        return TOVA_REGEXP_TIMEOUT;  // the search has used its time
    }
    m->fSteps = 0;
    m->fNextCheck = 1000;
    if (!m->fiTree)
        return TOVA_E_NOTFOUND;
    TREMode mode = TREMode::kAct;
    for (;;) {
        if (m->fMatched)
            return m->fIndex;
        if (Step(m))
            return TOVA_REGEXP_TIMEOUT;
        switch (mode) {
        case TREMode::kAct:
            mode = Act(m);
            break;
        case TREMode::kContinue:
            mode = Continue(m);
            break;
        case TREMode::kBacktrack:
            mode = Backtrack(m);
            break;
        case TREMode::kFail:
            return TOVA_E_NOTFOUND;
        case TREMode::kTimeout:
            return TOVA_REGEXP_TIMEOUT;
        case TREMode::kNoMemory:
            // Not "no match": a later start could match where this one would have.
            return TOVA_E_NOMEM;
        }
    }
}

void FillResult(const TREMatch* m, int32_t p, TRegExpResult* result)
{
    if (!result)
        return;
    result->fFlags |= 1;
    result->fStart = m->fText + p;
    result->fRemaining = m->fLength - p;
    if (result->fSlotCount < 1 || !result->fSlots)
        return;
    result->fSlots[0].fPtr = m->fText + p;
    result->fSlots[0].fLength = m->fIndex - p;
    int32_t slots = result->fSlotCount < m->fParenCount + 1 ? result->fSlotCount : m->fParenCount + 1;
    for (int32_t i = 1; i < slots; ++i) {
        TRECapture cap = m->fParens[i - 1];
        result->fSlots[i].fPtr = cap.fStart < 0 ? nullptr : m->fText + cap.fStart;
        result->fSlots[i].fLength = cap.fStart < 0 ? 0 : cap.fLength;
    }
}

// Deeper trees are left to the attempts: the walk below recurses.
constexpr int32_t kFirstBytesDepth = 32;

// Adds to first every byte a match of node can begin with; false when the
// node may match the empty string or its first byte is not known.
bool AddFirstBytes(const TRENode* node, bool icase, int32_t depth, bool* first)
{
    if (!node || depth > kFirstBytesDepth)
        return false;
    switch (node->fType) {
    case TOVA_RETYPE_CHARSEQ:
        // A literal matches byte for byte unless the case is ignored.
        if (icase || node->fBytes.fLength <= 0)
            return false;
        first[node->fBytes.fData[0]] = true;
        return true;
    case TOVA_RETYPE_DIGIT:
    case TOVA_RETYPE_SPACE:
    case TOVA_RETYPE_WORD:
        // A character read below 256 is its first byte; wider ones are none of these.
        for (int32_t b = 0; b < 256; ++b)
            if (node->fType == TOVA_RETYPE_DIGIT ? tova_re_isdigit(b)
                : node->fType == TOVA_RETYPE_SPACE ? tova_re_isspace(b)
                                                    : tova_re_isword(b))
                first[b] = true;
        return true;
    case TOVA_RETYPE_SEQ:
    case TOVA_RETYPE_PAREN:
        return AddFirstBytes(node->fFirstChild, icase, depth + 1, first);
    case TOVA_RETYPE_QUANTIFIER:
        return node->fMin >= 1 && node->fMax >= 1 && AddFirstBytes(node->fFirstChild, icase, depth + 1, first);
    case TOVA_RETYPE_ALT:
        if (!node->fFirstChild)
            return false;
        for (const TRENode* c = node->fFirstChild; c; c = c->fNext)
            if (!AddFirstBytes(c, icase, depth + 1, first))
                return false;
        return true;
    default:
        return false;
    }
}

void NoteFirstBytes(TREMatch* m)
{
    memset(m->fFirst, 0, sizeof m->fFirst);
    m->fFirstKnown =
        AddFirstBytes(m->fRoot->fFirstChild, (m->fFlags & TOVA_REGEXP_IGNORECASE) != 0, 0, m->fFirst);
}

bool CanBeginAt(const TREMatch* m, const uint8_t* text, int32_t length, int32_t start)
{
    return !m->fFirstKnown || (start < length && m->fFirst[text[start]]);
}

// Captures and entries must fit the tank's 32-bit sizes.
constexpr int32_t kMaxGroups = (0x7FFFFFFF / 16 - int32_t(sizeof(TREMatchEntry))) / int32_t(sizeof(TRECapture));

bool SetUp(TREMatch* m, TRegExpTree* container, TRENode* root, const uint8_t* text, int32_t length,
           int32_t charset)
{
    memset(m, 0, sizeof(*m));
    m->fClass = container;
    m->fRoot = root;
    m->fText = text;
    m->fLength = length;
    m->fCharSet = charset;
    m->fParenCount = root->fGroupCount;
    m->fFlags = root->fFlags;
    m->fCnt = -1;
    if (m->fParenCount < 0 || m->fParenCount > kMaxGroups)
        return false;
    TREArray_Init(&m->fStack, int32_t(sizeof(TREMatchEntry) + CaptureBytes(m)));
    if (m->fParenCount) {
        TovaMemoryFromScope from(TOVA_MEMFROM_REGEXP);
        m->fParens = static_cast<TRECapture*>(tova_std_memory_alloc(int32_t(CaptureBytes(m))));
        if (!m->fParens)
            return false;
        ClearCaptures(m->fParens, 0, m->fParenCount);
    }
    NoteFirstBytes(m);
    return Push(m, 0, nullptr, -1) == 0;
}

void Release(TREMatch* m)
{
    TREArray_Free(&m->fStack);
    if (m->fParens)
        tova_std_memory_free(m->fParens);
    m->fParens = nullptr;
}

// A set-up state made as SetUp leaves it for a new text, its stack's room
// kept (what Attempt sets itself is left to it). A new time limit too: each
// attempt has its own, as a fresh match has.
bool Reset(TREMatch* m, const uint8_t* text, int32_t length)
{
    m->fText = text;
    m->fLength = length;
    m->fIndex = 0;
    m->fSearchStarted = false;
    ClearCaptures(m->fParens, 0, m->fParenCount);
    m->fStack.fItems = 0;
    return Push(m, 0, nullptr, -1) == 0;
}

void Discard(TRegExpMatcher* matcher)
{
    auto* m = static_cast<TREMatch*>(matcher->fState);
    if (!m)
        return;
    Release(m);
    tova_std_memory_free(m);
    matcher->fState = nullptr;
}

bool ValidRoot(TRENode* root) { return root && root->fType == TOVA_RETYPE_ROOT; }

// A nil text is an empty one; positions are never added to a nil pointer.
const uint8_t kNoText[1] = {0};
void NormalizeText(const uint8_t** text, int32_t* length)
{
    if (!*text || *length < 0) {
        *text = kNoText;
        *length = 0;
    }
}

// The quick rejection's clock: a long literal looked for in a long text is
// as much work as many attempts, so it keeps to the same limit. The clock is
// first read after the first 1000 steps, so a short look costs no read.
struct TREScanClock {
    uint32_t fStart;
    bool fStarted;
    bool fOut;  // the limit has passed: nothing more can be ruled out
    int64_t fSteps;
    int64_t fNextCheck;
};

bool ScanStep(TREScanClock* clock, int64_t work)
{
    clock->fSteps += work;
    if (clock->fOut || clock->fSteps < clock->fNextCheck)
        return clock->fOut;
    clock->fNextCheck = clock->fSteps + 1000;
    const uint32_t now = tovaGetTickCountPeer();
    if (!clock->fStarted) {
        clock->fStart = now;
        clock->fStarted = true;
    } else if (now - clock->fStart > kTovaRegExpTimeLimit) {
        clock->fOut = true;
    }
    return clock->fOut;
}

// Whether the literal occurs anywhere in the text, at a character start; true
// too when the clock runs out before the answer is known.
bool Occurs(const uint8_t* text, int32_t length, const TREBytes* literal, int32_t charset, tova_bool icase,
            TREScanClock* clock)
{
    if (literal->fLength == 0)
        return true;
    const int64_t work = 1 + literal->fLength / 64;
    for (int32_t pos = 0; pos + (icase ? 1 : literal->fLength) <= length;
         pos = TRegExp_NextCharOffset(text, length, pos, charset)) {
        if (ScanStep(clock, work))
            return true;
        if (TRECharSet_MatchPrefix(text + pos, length - pos, literal->fData, literal->fLength, charset, icase) >= 0)
            return true;
    }
    return false;
}

}  // namespace

int32_t TRegExp_NextCharOffset(const uint8_t* text, int32_t length, int32_t offset, int32_t charset)
{
    if (offset >= length - 1)
        return offset + 1;
    int32_t n = CharSet_CharByteLength(reinterpret_cast<const char*>(text) + offset, length - offset, charset);
    if (n < 0)
        n = -n;
    if (n == 0)
        return length;
    return offset + n;
}

int32_t TRegExp_CharsToBytes(const uint8_t* text, int32_t length, int32_t n, int32_t charset)
{
    if (n <= 0 || length <= 0)
        return 0;
    TSplitCursor cursor{{reinterpret_cast<const char*>(text), length}, {nullptr, 0}};
    CharSet_SplitChars(&cursor, n, charset);
    return cursor.fToken.len;
}

namespace {

bool CanMatchWithin(tova_re_node root, const uint8_t* text, int32_t length, int32_t charset, TREScanClock* clock)
{
    if (!ValidRoot(root) || !root->fFirstChild)
        return true;
    tova_bool icase = (root->fFlags & TOVA_REGEXP_IGNORECASE) != 0;
    bool r = true;
    TRENode* n = root->fFirstChild;
    // Depth-first: enter a node, or take its truth value and climb.
    for (;;) {
        bool enter = false;
        switch (n->fType) {
        case TOVA_RETYPE_CHARSEQ:
            r = Occurs(text, length, &n->fBytes, charset, icase, clock);
            break;
        case TOVA_RETYPE_PARENQ:
            if (n->fIndex == '!')
                r = true;
            else
                enter = true;
            break;
        case TOVA_RETYPE_QUANTIFIER:
            if (n->fMin == 0)
                r = true;
            else
                enter = true;
            break;
        case TOVA_RETYPE_ALT:
        case TOVA_RETYPE_SEQ:
        case TOVA_RETYPE_PAREN:
            enter = true;
            break;
        default:
            r = true;
            break;
        }
        if (enter && n->fFirstChild) {
            n = n->fFirstChild;
            continue;
        }
        // Leaving n: its parent decides whether the siblings still count.
        for (;;) {
            TRENode* parent = n->fParent;
            if (parent == root || !parent)
                return r;
            bool done;
            if (parent->fType == TOVA_RETYPE_ALT)
                done = r;
            else if (parent->fType == TOVA_RETYPE_SEQ || parent->fType == TOVA_RETYPE_QUANTIFIER)
                done = !r;
            else
                done = false;
            if (!done && n->fNext) {
                n = n->fNext;
                break;
            }
            n = parent;
        }
    }
}

}  // namespace

tova_bool TRegExp_CanMatch(TRegExpTree*, tova_re_node root, const uint8_t* text, int32_t length, int32_t charset)
{
    NormalizeText(&text, &length);
    TREScanClock clock{};
    clock.fNextCheck = 1000;
    return CanMatchWithin(root, text, length, charset, &clock);
}

int32_t TRegExp_MatchAt(TRegExpTree* container, tova_re_node root, const uint8_t* text, int32_t length,
                        int32_t start, int32_t charset, TRegExpResult* result)
{
    TRegExpMatcher matcher{};
    const int32_t end = TRegExp_MatcherAttempt(&matcher, container, root, text, length, start, charset, result);
    TRegExp_MatcherEnd(&matcher);
    return end;
}

namespace {

// The clock of a search over many attempts: the first attempt starts it and
// every later one runs on what is left of it.
struct TRESearchClock {
    uint32_t fTick;
    bool fStarted;
};

int32_t MatcherAttemptOn(TRegExpMatcher* matcher, TRegExpTree* container, tova_re_node root, const uint8_t* text,
                         int32_t length, int32_t start, int32_t charset, TRegExpResult* result,
                         TRESearchClock* search)
{
    if (!ValidRoot(root))
        return TOVA_E_NOTFOUND;
    NormalizeText(&text, &length);
    if (start < 0 || start > length)
        return TOVA_E_NOTFOUND;
    auto* m = static_cast<TREMatch*>(matcher->fState);
    if (m && (m->fClass != container || m->fRoot != root || m->fCharSet != charset))
        Discard(matcher);
    m = static_cast<TREMatch*>(matcher->fState);
    if (m && !CanBeginAt(m, text, length, start))
        return TOVA_E_NOTFOUND;
    if (m) {
        if (!Reset(m, text, length)) {
            Discard(matcher);
            return TOVA_E_NOMEM;
        }
    } else {
        TovaMemoryFromScope from(TOVA_MEMFROM_REGEXP);
        m = static_cast<TREMatch*>(tova_std_memory_alloc(int32_t(sizeof(TREMatch))));
        if (!m)
            return TOVA_E_NOMEM;
        matcher->fState = m;
        if (!SetUp(m, container, root, text, length, charset)) {
            Discard(matcher);
            return TOVA_E_NOMEM;
        }
        if (!CanBeginAt(m, text, length, start))
            return TOVA_E_NOTFOUND;
    }
    if (search && search->fStarted) {
        m->fSearchTick = search->fTick;
        m->fSearchStarted = true;
    }
    const int32_t end = Attempt(m, start);
    if (search) {
        search->fTick = m->fSearchTick;
        search->fStarted = m->fSearchStarted;
    }
    if (end >= 0)
        FillResult(m, start, result);
    return end;
}

}  // namespace

int32_t TRegExp_MatcherAttempt(TRegExpMatcher* matcher, TRegExpTree* container, tova_re_node root,
                               const uint8_t* text, int32_t length, int32_t start, int32_t charset,
                               TRegExpResult* result)
{
    return MatcherAttemptOn(matcher, container, root, text, length, start, charset, result, nullptr);
}

void TRegExp_MatcherEnd(TRegExpMatcher* matcher) { Discard(matcher); }

int32_t TRegExp_MatcherSearch(TRegExpMatcher* matcher, TRegExpTree* container, tova_re_node root,
                              const uint8_t* text, int32_t length, int32_t start, int32_t last, int32_t charset,
                              TRegExpResult* result, int32_t* out_start)
{
    NormalizeText(&text, &length);
    *out_start = start;
    if (last > length)
        last = length;
    if (start < 0 || start > last)
        return TOVA_E_NOTFOUND;
    // CharSet_StepLength's steps, a double-byte character told by its lead and trail classes
    // as there, without the look-up of the set for each one.
    const TCharSetInfo* info = CharSetInfo_IDToInfo(charset);
    const bool pairs = info->fLeadClass != 0 && info->fTrailClass != 0;
    auto step = [&](int32_t p) {
        const uint8_t b = text[p];
        if (b < 0x80)
            return p + 1;  // every set the script engine reads keeps ASCII as it is
        if (pairs && p + 1 < length && CharSet_ByteIs(b, info->fLeadClass) &&
            CharSet_ByteIs(text[p + 1], info->fTrailClass))
            return p + 2;
        return p + CharSet_StepLength(reinterpret_cast<const char*>(text) + p, length - p, charset);
    };
    // One limit for the whole search, as TRegExp_Search keeps: with one per
    // attempt, a pattern that backtracks at every start held the page's
    // script for the limit times the text's length.
    TRESearchClock clock{};
    for (int32_t p = start;;) {
        const int32_t end = MatcherAttemptOn(matcher, container, root, text, length, p, charset, result, &clock);
        if (end >= 0 || end == TOVA_E_NOMEM || end == TOVA_REGEXP_TIMEOUT || p >= last) {
            *out_start = p;
            return end;
        }
        p = step(p);
        // Positions no match can begin at are passed over without an attempt.
        if (const auto* m = static_cast<const TREMatch*>(matcher->fState))
            while (p < last && !CanBeginAt(m, text, length, p))
                p = step(p);
        if (p > last) {
            *out_start = p;
            return TOVA_E_NOTFOUND;
        }
    }
}

int32_t TRegExp_Search(TRegExpTree* container, tova_re_node root, const uint8_t* text, int32_t length,
                       int32_t* inout_last_index, int32_t charset, TRegExpResult* result)
{
    if (!ValidRoot(root))
        return TOVA_E_NOTFOUND;
    NormalizeText(&text, &length);
    int32_t start = (root->fFlags & TOVA_REGEXP_GLOBAL) ? *inout_last_index : 0;
    TREScanClock clock{};
    clock.fNextCheck = 1000;
    // A quick rejection that used up the time limit ends the search as an attempt would.
    if (start < 0 || start > length || !CanMatchWithin(root, text, length, charset, &clock) || clock.fOut) {
        *inout_last_index = 0;
        return TOVA_E_NOTFOUND;
    }
    TREMatch m;
    if (!SetUp(&m, container, root, text, length, charset)) {
        Release(&m);
        return TOVA_E_NOMEM;
    }
    // The whole search keeps to one limit, the quick rejection's time included.
    if (clock.fStarted) {
        m.fSearchTick = clock.fStart;
        m.fSearchStarted = true;
    }
    for (int32_t pos = start; pos <= length; pos = TRegExp_NextCharOffset(text, length, pos, charset)) {
        int32_t end = Attempt(&m, pos);
        if (end >= 0) {
            FillResult(&m, pos, result);
            *inout_last_index = end;
            Release(&m);
            return pos;
        }
        if (end == TOVA_REGEXP_TIMEOUT)
            break;
        if (end == TOVA_E_NOMEM) {
            Release(&m);
            return TOVA_E_NOMEM;
        }
        m.fStack.fItems = 1;
    }
    *inout_last_index = 0;
    Release(&m);
    return TOVA_E_NOTFOUND;
}
