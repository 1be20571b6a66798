// Stored regular expressions: loading a compiled pattern record and the backtracking matcher over its code.
//
// The code is read where it lies; every operation checks that its operands and
// the links it follows stay inside the code, so that a damaged record ends the
// search with ZYN_REGEX_ERROR_UNKNOWN_NODE. Subject positions are offsets, and
// every step that reads the subject checks its ends.
#include "zyn_regex.h"

#include <climits>
#include <cstring>

namespace {


// Capturing groups above this number are coded ZYN_OP_BRA + EXTRACT_BASIC_MAX + 1
// followed by ZYN_OP_BRANUMBER with the real number.
constexpr int kExtractBasicMax = 150;
constexpr uint8_t kNewline = '\n';
constexpr uint32_t kIms = ZYN_REGEX_CASELESS | ZYN_REGEX_MULTILINE | ZYN_REGEX_DOTALL;
constexpr uint32_t kExecOptions = ZYN_REGEX_ANCHORED | ZYN_REGEX_NOTBOL | ZYN_REGEX_NOTEOL | ZYN_REGEX_NOTEMPTY;
constexpr int32_t kMaxDepth = ZYN_REGEX_STACK_GUARD_BYTES / ZYN_REGEX_FRAME_BYTES;
constexpr uint32_t kPatternHeader = 22;

// The star, plus and query repeats of the three repeat families, in code order.
constexpr int kRepMin[] = {0, 0, 1, 1, 0, 0};
constexpr int kRepMax[] = {0, 0, 0, 0, 1, 1};

// ---- Character tables --------------------------------------------------------------------
constexpr uint8_t kCtypeSpace = 0x01;
constexpr uint8_t kCtypeLetter = 0x02;
constexpr uint8_t kCtypeDigit = 0x04;
constexpr uint8_t kCtypeXdigit = 0x08;
constexpr uint8_t kCtypeWord = 0x10;

struct CharTables {
    uint8_t lower[256];
    uint8_t flip[256];
    uint8_t types[256];
};

constexpr CharTables MakeTables()
{
    CharTables t{};
    for (int c = 0; c < 256; ++c) {
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        const bool digit = c >= '0' && c <= '9';
        t.lower[c] = uint8_t(upper ? c + 32 : c);
        t.flip[c] = uint8_t(upper ? c + 32 : lower ? c - 32 : c);
        uint8_t type = 0;
        if ((c >= 9 && c <= 13) || c == ' ') type |= kCtypeSpace;
        if (upper || lower) type |= kCtypeLetter | kCtypeWord;
        if (digit) type |= kCtypeDigit | kCtypeXdigit | kCtypeWord;
        if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) type |= kCtypeXdigit;
        if (c == '_') type |= kCtypeWord;
        t.types[c] = type;
    }
    return t;
}

constexpr CharTables kTables = MakeTables();

// ---- Pattern block -----------------------------------------------------------------------
enum : uint32_t {
    kAtMagic = 0,
    kAtSize = 4,
    kAtTables = 8,
    kAtOptions = 12,
    kAtTopBracket = 16,
    kAtTopBackref = 18,
    kAtFirstChar = 20,
    kAtReqChar = 21,
};

uint32_t ReadLE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t ReadLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void WriteLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// ---- Search state ------------------------------------------------------------------------
constexpr int kFalse = 0;
constexpr int kTrue = 1;

// Flags of a call of Match.
constexpr int kMatchCondAssert = 1; // stop at the end of an assertion that is a condition
constexpr int kMatchIsGroup = 2;    // the call enters a group: note where its subject began

// Where the groups being matched began in the subject, innermost first; a
// repeated group that matched nothing is not repeated again.
struct GroupStart {
    const GroupStart* prev;
    int32_t start;
};

struct MatchData {
    const uint8_t* code;
    uint32_t codeSize;
    const uint8_t* subject;
    int32_t end;        // subject length
    int32_t startMatch; // where the current attempt began
    int32_t* vector;
    int32_t offsetEnd;  // slots in use; the top third holds where open groups began
    int32_t offsetMax;  // slots for pairs
    bool overflow;      // a group's pair did not fit
    bool notbol, noteol, notempty, endonly;
    int32_t endMatch;
    int32_t endOffsetTop;
    uint32_t calls;
    int32_t depth;
};

class Matcher {
public:
    explicit Matcher(MatchData* md) : md_(md) {}
    int Match(int32_t eptr, uint32_t ecode, int32_t offsetTop, uint32_t ims, const GroupStart* eptrb, int flags);

private:
    bool Has(uint32_t at, uint32_t count) const { return at < md_->codeSize && count <= md_->codeSize - at; }
    uint8_t Byte(uint32_t at) const { return md_->code[at]; }
    int Get2(uint32_t at) const { return md_->code[at] << 8 | md_->code[at + 1]; }
    // The item a bracket's or alternative's link leads to, or false when it leaves the code.
    bool Next(uint32_t at, uint32_t* out) const;
    // The group number of the bracket at `at` (ZYN_OP_BRA + n), or false when its operands leave the code.
    bool GroupNumber(uint32_t at, int* out) const;
    bool IsType(uint8_t type) const { return (type >= ZYN_OP_NOT_DIGIT && type <= ZYN_OP_WORDCHAR) || type == ZYN_OP_ANY; }
    bool TypeMatches(uint8_t type, uint8_t c, uint32_t ims) const;
    bool InClass(uint32_t data, uint8_t c) const;
    bool MatchRef(int offset, int32_t eptr, int32_t length, uint32_t ims) const;
    int Recurse(int32_t* eptr, int32_t* offsetTop, uint32_t ims, const GroupStart* eptrb);
    // Tries the branches of the group at *ecode in turn: kTrue with *ecode at
    // the start of the branch that matched, kFalse, or an error.
    int FirstBranch(int32_t eptr, uint32_t* ecode, int32_t offsetTop, uint32_t ims, const GroupStart* eptrb);
    int RepeatGroup(int32_t eptr, uint32_t ket, uint32_t group, int32_t offsetTop, uint32_t ims, const GroupStart* eptrb);
    // The repeat modifier after a class or back-reference at *ecode, if any:
    // 1 read (and passed), 0 none there, -1 its counts leave the code.
    int ReadRepeat(uint32_t* ecode, int* min, int* max, bool* minimize) const;

    MatchData* md_;
};

bool Matcher::Next(uint32_t at, uint32_t* out) const
{
    if (!Has(at, 3)) return false;
    const uint32_t link = uint32_t(Get2(at + 1));
    // Links of valid code are never shorter than the item they start.
    if (link < 3 || !Has(at + link, 1)) return false;
    *out = at + link;
    return true;
}

bool Matcher::GroupNumber(uint32_t at, int* out) const
{
    int number = Byte(at) - ZYN_OP_BRA;
    if (number > kExtractBasicMax) {
        if (!Has(at, 6)) return false;
        number = Get2(at + 4);
    }
    *out = number;
    return true;
}

bool Matcher::TypeMatches(uint8_t type, uint8_t c, uint32_t ims) const
{
    const uint8_t t = kTables.types[c];
    switch (type) {
    case ZYN_OP_NOT_DIGIT: return (t & kCtypeDigit) == 0;
    case ZYN_OP_DIGIT: return (t & kCtypeDigit) != 0;
    case ZYN_OP_NOT_WHITESPACE: return (t & kCtypeSpace) == 0;
    case ZYN_OP_WHITESPACE: return (t & kCtypeSpace) != 0;
    case ZYN_OP_NOT_WORDCHAR: return (t & kCtypeWord) == 0;
    case ZYN_OP_WORDCHAR: return (t & kCtypeWord) != 0;
    default: return (ims & ZYN_REGEX_DOTALL) != 0 || c != kNewline;  // ZYN_OP_ANY
    }
}

// A class item stores a count n: 0 with a 32-byte bitmap after it, or n
// {low, high} byte ranges. `data` is the count's place.
bool Matcher::InClass(uint32_t data, uint8_t c) const
{
    const int n = Byte(data);
    if (n == 0) return (Byte(data + 1 + c / 8) & (1 << (c & 7))) != 0;
    for (int i = 0; i < n; ++i)
        if (Byte(data + 1 + 2 * i) <= c && c <= Byte(data + 2 + 2 * i)) return true;
    return false;
}

bool Matcher::MatchRef(int offset, int32_t eptr, int32_t length, uint32_t ims) const
{
    if (length > md_->end - eptr) return false;
    const uint8_t* p = md_->subject + md_->vector[offset];
    const uint8_t* q = md_->subject + eptr;
    for (int32_t i = 0; i < length; ++i) {
        const bool same = (ims & ZYN_REGEX_CASELESS) != 0 ? kTables.lower[p[i]] == kTables.lower[q[i]] : p[i] == q[i];
        if (!same) return false;
    }
    return true;
}

int Matcher::ReadRepeat(uint32_t* ecode, int* min, int* max, bool* minimize) const
{
    const uint8_t next = Has(*ecode, 1) ? Byte(*ecode) : uint8_t(ZYN_OP_END);
    if (next >= ZYN_OP_CRSTAR && next <= ZYN_OP_CRMINQUERY) {
        const int c = next - ZYN_OP_CRSTAR;
        *minimize = (c & 1) != 0;
        *min = kRepMin[c];
        *max = kRepMax[c] == 0 ? INT_MAX : kRepMax[c];
        *ecode += 1;
        return 1;
    }
    if (next != ZYN_OP_CRRANGE && next != ZYN_OP_CRMINRANGE) return 0;
    if (!Has(*ecode, 5)) return -1;
    *minimize = next == ZYN_OP_CRMINRANGE;
    *min = Get2(*ecode + 1);
    *max = Get2(*ecode + 3);
    if (*max == 0) *max = INT_MAX;
    *ecode += 5;
    return 1;
}

// Recursion matches the whole pattern, nested, once: the groups still open
// outside have their starting points kept and put back afterwards.
int Matcher::Recurse(int32_t* eptr, int32_t* offsetTop, uint32_t ims, const GroupStart* eptrb)
{
    const int32_t count = md_->offsetEnd - md_->offsetMax;
    int32_t local[16];
    int32_t* save = local;
    if (count > 16) {
        save = static_cast<int32_t*>(ZynAlloc(uint32_t(count) * sizeof(int32_t)));
        if (save == nullptr) return ZYN_REGEX_ERROR_NOMEMORY;
    }
    int32_t* working = md_->vector + md_->offsetMax;
    if (count > 0) memcpy(save, working, size_t(count) * sizeof(int32_t));
    const int rc = Match(*eptr, 0, *offsetTop, ims, eptrb, kMatchIsGroup);
    if (count > 0) memcpy(working, save, size_t(count) * sizeof(int32_t));
    if (save != local) ZynFree(save);
    if (rc == kTrue) {
        *offsetTop = md_->endOffsetTop;
        *eptr = md_->endMatch;
    }
    return rc;
}

int Matcher::FirstBranch(int32_t eptr, uint32_t* ecode, int32_t offsetTop, uint32_t ims, const GroupStart* eptrb)
{
    do {
        const int rc = Match(eptr, *ecode + 3, offsetTop, ims, eptrb, kMatchIsGroup);
        if (rc != kFalse) return rc;
        if (!Next(*ecode, ecode)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
    } while (Byte(*ecode) == ZYN_OP_ALT);
    return kFalse;
}

// After a pass of a repeated group: the rest of the pattern, then another
// pass (lazy), or the other way round (greedy).
int Matcher::RepeatGroup(int32_t eptr, uint32_t ket, uint32_t group, int32_t offsetTop, uint32_t ims,
                         const GroupStart* eptrb)
{
    const bool lazy = Byte(ket) == ZYN_OP_KETRMIN;
    int rc = lazy ? Match(eptr, ket + 3, offsetTop, ims, eptrb, 0) : Match(eptr, group, offsetTop, ims, eptrb, kMatchIsGroup);
    if (rc == kFalse)
        rc = lazy ? Match(eptr, group, offsetTop, ims, eptrb, kMatchIsGroup) : Match(eptr, ket + 3, offsetTop, ims, eptrb, 0);
    return rc;
}

int Matcher::Match(int32_t eptr, uint32_t ecode, int32_t offsetTop, uint32_t ims, const GroupStart* eptrb, int flags)
{
    // Each call stands for one frame of the handset's recursion: both its count
    // and its depth are bounded, so a hostile pattern ends with an error.
    if (++md_->calls > ZYN_REGEX_MATCH_LIMIT || md_->depth >= kMaxDepth) return ZYN_REGEX_ERROR_MATCHLIMIT;
    struct DepthScope {
        int32_t& depth;
        explicit DepthScope(int32_t& d) : depth(d) { ++depth; }
        ~DepthScope() { --depth; }
    } scope(md_->depth);

    const uint32_t originalIms = ims;
    GroupStart newptrb;
    if ((flags & kMatchIsGroup) != 0) {
        newptrb.prev = eptrb;
        newptrb.start = eptr;
        eptrb = &newptrb;
    }
    const int32_t end = md_->end;
    const uint8_t* subject = md_->subject;

    for (;;) {
        if (!Has(ecode, 1)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
        int op = Byte(ecode);
        int min = 0, max = 0;
        bool minimize = false;

        // A capturing group notes where it began in its working slot and keeps
        // the pair of an earlier pass, which references inside it may read, until
        // it ends. Without room in the vector it captures nothing.
        if (op > ZYN_OP_BRA) {
            int number = 0;
            if (!GroupNumber(ecode, &number)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            const int offset = number << 1;
            if (number > 0 && offset < md_->offsetMax) {
                const int32_t save1 = md_->vector[offset];
                const int32_t save2 = md_->vector[offset + 1];
                const int32_t save3 = md_->vector[md_->offsetEnd - number];
                md_->vector[md_->offsetEnd - number] = eptr;
                const int rc = FirstBranch(eptr, &ecode, offsetTop, ims, eptrb);
                if (rc != kFalse) return rc;
                md_->vector[offset] = save1;
                md_->vector[offset + 1] = save2;
                md_->vector[md_->offsetEnd - number] = save3;
                return kFalse;
            }
            op = ZYN_OP_BRA;
        }

        switch (op) {
        case ZYN_OP_BRA:
            return FirstBranch(eptr, &ecode, offsetTop, ims, eptrb);

        // A condition is a group number that has a pair, or an assertion. A false
        // condition takes the second branch, or goes past the group when there is
        // only one.
        case ZYN_OP_COND: {
            uint32_t alternative = 0;
            if (!Next(ecode, &alternative) || !Has(ecode, 4)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            if (Byte(ecode + 3) == ZYN_OP_CREF) {
                if (!Has(ecode, 6)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
                const int offset = Get2(ecode + 4) << 1;
                const bool set = offset < offsetTop && offset < md_->offsetMax && md_->vector[offset] >= 0;
                return Match(eptr, set ? ecode + 6 : alternative + 3, offsetTop, ims, eptrb, kMatchIsGroup);
            }
            const int rc = Match(eptr, ecode + 3, offsetTop, ims, nullptr, kMatchCondAssert | kMatchIsGroup);
            if (rc < 0) return rc;
            if (rc == kTrue) {
                if (!Next(ecode + 3, &ecode)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
                while (Byte(ecode) == ZYN_OP_ALT)
                    if (!Next(ecode, &ecode)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            } else {
                ecode = alternative;
            }
            return Match(eptr, ecode + 3, offsetTop, ims, eptrb, kMatchIsGroup);
        }

        case ZYN_OP_CREF:
        case ZYN_OP_BRANUMBER:
            ecode += 3;
            break;

        case ZYN_OP_END:
            if (md_->notempty && eptr == md_->startMatch) return kFalse;
            md_->endMatch = eptr;
            md_->endOffsetTop = offsetTop;
            return kTrue;

        case ZYN_OP_OPT:
            if (!Has(ecode, 2)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            ims = Byte(ecode + 1) & kIms;
            ecode += 2;
            break;

        // A look-behind's branches begin by stepping back, so both directions
        // are matched alike; no branch goes past the assertion's end.
        case ZYN_OP_ASSERT:
        case ZYN_OP_ASSERTBACK: {
            const int found = FirstBranch(eptr, &ecode, offsetTop, ims, nullptr);
            if (found != kTrue) return found;
            if ((flags & kMatchCondAssert) != 0) return kTrue;
            do {
                if (!Next(ecode, &ecode)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            } while (Byte(ecode) == ZYN_OP_ALT);
            ecode += 3;
            offsetTop = md_->endOffsetTop;
            break;
        }

        case ZYN_OP_ASSERT_NOT:
        case ZYN_OP_ASSERTBACK_NOT:
            do {
                const int rc = Match(eptr, ecode + 3, offsetTop, ims, nullptr, kMatchIsGroup);
                if (rc < 0) return rc;
                if (rc == kTrue) return kFalse;
                if (!Next(ecode, &ecode)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            } while (Byte(ecode) == ZYN_OP_ALT);
            if ((flags & kMatchCondAssert) != 0) return kTrue;
            ecode += 3;
            break;

        case ZYN_OP_REVERSE:
            if (!Has(ecode, 3)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            eptr -= Get2(ecode + 1);
            if (eptr < 0) return kFalse;
            ecode += 3;
            break;

        case ZYN_OP_RECURSE: {
            const int rc = Recurse(&eptr, &offsetTop, ims, eptrb);
            if (rc != kTrue) return rc;
            ecode += 1;
            break;
        }

        // A once-only group keeps the first way it matched: nothing after it
        // backtracks into it.
        case ZYN_OP_ONCE: {
            const uint32_t prev = ecode;
            const int32_t savedEptr = eptr;
            const int found = FirstBranch(eptr, &ecode, offsetTop, ims, eptrb);
            if (found != kTrue) return found;
            do {
                if (!Next(ecode, &ecode)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            } while (Byte(ecode) == ZYN_OP_ALT);
            offsetTop = md_->endOffsetTop;
            eptr = md_->endMatch;
            if (Byte(ecode) == ZYN_OP_KET || eptr == savedEptr) {
                ecode += 3;
                break;
            }
            // A repeat starts the group again with the options it starts with.
            if (Has(ecode, 5) && Byte(ecode + 3) == ZYN_OP_OPT) ims = Byte(ecode + 4) & kIms;
            return RepeatGroup(eptr, ecode, prev, offsetTop, ims, eptrb);
        }

        // The end of a branch: go to the end of its group.
        case ZYN_OP_ALT:
            do {
                if (!Next(ecode, &ecode)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            } while (Byte(ecode) == ZYN_OP_ALT);
            break;

        // Zero or one pass of the group that follows, the pass first (greedy) or last.
        case ZYN_OP_BRAZERO: {
            uint32_t next = ecode + 1;
            const int rc = Match(eptr, next, offsetTop, ims, eptrb, kMatchIsGroup);
            if (rc != kFalse) return rc;
            do {
                if (!Next(next, &next)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            } while (Byte(next) == ZYN_OP_ALT);
            ecode = next + 3;
            break;
        }

        case ZYN_OP_BRAMINZERO: {
            uint32_t next = ecode + 1;
            do {
                if (!Next(next, &next)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            } while (Byte(next) == ZYN_OP_ALT);
            const int rc = Match(eptr, next + 3, offsetTop, ims, eptrb, kMatchIsGroup);
            if (rc != kFalse) return rc;
            ecode += 1;
            break;
        }

        // The end of a group: an assertion or once-only group reports where it
        // ended; a capturing group stores its pair; a repeated group that
        // matched something is tried again.
        case ZYN_OP_KET:
        case ZYN_OP_KETRMAX:
        case ZYN_OP_KETRMIN: {
            if (!Has(ecode, 3)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            const uint32_t back = uint32_t(Get2(ecode + 1));
            if (back < 3 || back > ecode || eptrb == nullptr) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            const uint32_t prev = ecode - back;
            const int32_t savedEptr = eptrb->start;
            eptrb = eptrb->prev;
            const uint8_t prevOp = Byte(prev);
            if (prevOp == ZYN_OP_ASSERT || prevOp == ZYN_OP_ASSERT_NOT || prevOp == ZYN_OP_ASSERTBACK ||
                prevOp == ZYN_OP_ASSERTBACK_NOT || prevOp == ZYN_OP_ONCE) {
                md_->endMatch = eptr;
                md_->endOffsetTop = offsetTop;
                return kTrue;
            }
            if (prevOp != ZYN_OP_COND && prevOp > ZYN_OP_BRA) {
                int number = 0;
                if (!GroupNumber(prev, &number)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
                const int offset = number << 1;
                if (number > 0) {
                    if (offset >= md_->offsetMax) {
                        md_->overflow = true;
                    } else {
                        md_->vector[offset] = md_->vector[md_->offsetEnd - number];
                        md_->vector[offset + 1] = eptr;
                        if (offsetTop <= offset) offsetTop = offset + 2;
                    }
                }
            }
            ims = originalIms;
            // A repeated group that matched nothing is not repeated again, which
            // ends loops of empty passes.
            if (Byte(ecode) == ZYN_OP_KET || eptr == savedEptr) {
                ecode += 3;
                break;
            }
            return RepeatGroup(eptr, ecode, prev, offsetTop, ims, eptrb);
        }

        case ZYN_OP_CIRC:
            if (md_->notbol && eptr == 0) return kFalse;
            if ((ims & ZYN_REGEX_MULTILINE) != 0) {
                if (eptr != 0 && subject[eptr - 1] != kNewline) return kFalse;
                ecode++;
                break;
            }
            [[fallthrough]];
        case ZYN_OP_SOD:
            if (eptr != 0) return kFalse;
            ecode++;
            break;

        case ZYN_OP_DOLL:
            if ((ims & ZYN_REGEX_MULTILINE) != 0) {
                if (eptr < end) {
                    if (subject[eptr] != kNewline) return kFalse;
                } else if (md_->noteol) {
                    return kFalse;
                }
                ecode++;
                break;
            }
            if (md_->noteol) return kFalse;
            if (!md_->endonly) {
                if (eptr < end - 1 || (eptr == end - 1 && subject[eptr] != kNewline)) return kFalse;
                ecode++;
                break;
            }
            [[fallthrough]];
        case ZYN_OP_EOD:
            if (eptr < end) return kFalse;
            ecode++;
            break;

        case ZYN_OP_EODN:
            if (eptr < end - 1 || (eptr == end - 1 && subject[eptr] != kNewline)) return kFalse;
            ecode++;
            break;

        case ZYN_OP_NOT_WORD_BOUNDARY:
        case ZYN_OP_WORD_BOUNDARY: {
            const bool prevIsWord = eptr > 0 && (kTables.types[subject[eptr - 1]] & kCtypeWord) != 0;
            const bool curIsWord = eptr < end && (kTables.types[subject[eptr]] & kCtypeWord) != 0;
            if (op == ZYN_OP_WORD_BOUNDARY ? curIsWord == prevIsWord : curIsWord != prevIsWord) return kFalse;
            ecode++;
            break;
        }

        case ZYN_OP_ANY:
        case ZYN_OP_NOT_DIGIT:
        case ZYN_OP_DIGIT:
        case ZYN_OP_NOT_WHITESPACE:
        case ZYN_OP_WHITESPACE:
        case ZYN_OP_NOT_WORDCHAR:
        case ZYN_OP_WORDCHAR:
            if (eptr >= end || !TypeMatches(uint8_t(op), subject[eptr], ims)) return kFalse;
            eptr++;
            ecode++;
            break;

        case ZYN_OP_REF: {
            if (!Has(ecode, 3)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            const int offset = Get2(ecode + 1) << 1;
            ecode += 3;
            // An unset group is longer than what is left, so every pass fails
            // while a repeat with no minimum still matches. So is a pair that
            // ends before it starts, which only damaged code makes.
            int32_t length = end - eptr + 1;
            if (offset < offsetTop && offset < md_->offsetMax && md_->vector[offset] >= 0 &&
                md_->vector[offset + 1] >= md_->vector[offset])
                length = md_->vector[offset + 1] - md_->vector[offset];
            const int repeat = ReadRepeat(&ecode, &min, &max, &minimize);
            if (repeat < 0) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            if (repeat == 0) {
                if (!MatchRef(offset, eptr, length, ims)) return kFalse;
                eptr += length;
                break;
            }
            if (length == 0) break;
            for (int i = 1; i <= min; i++) {
                if (!MatchRef(offset, eptr, length, ims)) return kFalse;
                eptr += length;
            }
            if (min == max) break;
            if (minimize) {
                for (int i = min;; i++) {
                    const int rc = Match(eptr, ecode, offsetTop, ims, eptrb, 0);
                    if (rc != kFalse) return rc;
                    if (i >= max || !MatchRef(offset, eptr, length, ims)) return kFalse;
                    eptr += length;
                }
            }
            const int32_t pp = eptr;
            for (int i = min; i < max; i++) {
                if (!MatchRef(offset, eptr, length, ims)) break;
                eptr += length;
            }
            for (; eptr >= pp; eptr -= length) {
                const int rc = Match(eptr, ecode, offsetTop, ims, eptrb, 0);
                if (rc != kFalse) return rc;
            }
            return kFalse;
        }

        case ZYN_OP_CLASS: {
            if (!Has(ecode, 2)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            const uint32_t data = ecode + 1;
            const uint32_t itemLength = Byte(data) == 0 ? 34 : 2 + 2 * uint32_t(Byte(data));
            if (!Has(ecode, itemLength)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            ecode += itemLength;
            const int repeat = ReadRepeat(&ecode, &min, &max, &minimize);
            if (repeat < 0) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            if (repeat == 0) min = max = 1;
            for (int i = 1; i <= min; i++) {
                if (eptr >= end || !InClass(data, subject[eptr])) return kFalse;
                eptr++;
            }
            if (min == max) break;
            if (minimize) {
                for (int i = min;; i++) {
                    const int rc = Match(eptr, ecode, offsetTop, ims, eptrb, 0);
                    if (rc != kFalse) return rc;
                    if (i >= max || eptr >= end || !InClass(data, subject[eptr])) return kFalse;
                    eptr++;
                }
            }
            const int32_t pp = eptr;
            for (int i = min; i < max && eptr < end && InClass(data, subject[eptr]); i++) eptr++;
            for (; eptr >= pp; eptr--) {
                const int rc = Match(eptr, ecode, offsetTop, ims, eptrb, 0);
                if (rc != kFalse) return rc;
            }
            return kFalse;
        }

        case ZYN_OP_CHARS: {
            if (!Has(ecode, 2)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            const int length = Byte(ecode + 1);
            if (!Has(ecode, 2 + uint32_t(length))) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            if (length > end - eptr) return kFalse;
            const uint8_t* chars = md_->code + ecode + 2;
            for (int i = 0; i < length; ++i) {
                const uint8_t a = chars[i], b = subject[eptr + i];
                if ((ims & ZYN_REGEX_CASELESS) != 0 ? kTables.lower[a] != kTables.lower[b] : a != b) return kFalse;
            }
            eptr += length;
            ecode += 2 + uint32_t(length);
            break;
        }

        case ZYN_OP_NOT: {
            if (!Has(ecode, 2)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            if (eptr >= end) return kFalse;
            const uint8_t c = Byte(ecode + 1), s = subject[eptr];
            if ((ims & ZYN_REGEX_CASELESS) != 0 ? kTables.lower[c] == kTables.lower[s] : c == s) return kFalse;
            eptr++;
            ecode += 2;
            break;
        }

        // The three families of single-item repeats: a character, any character
        // but one, a character type. Each is star, lazy star, plus, lazy plus,
        // query, lazy query, up to a count, lazily up to a count, exactly a count.
        default: {
            if (op < ZYN_OP_STAR || op > ZYN_OP_TYPEEXACT) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            const int family = (op - ZYN_OP_STAR) / 9;  // 0 character, 1 not character, 2 type
            const int kind = (op - ZYN_OP_STAR) % 9;
            if (kind < 6) {
                minimize = (kind & 1) != 0;
                min = kRepMin[kind];
                max = kRepMax[kind] == 0 ? INT_MAX : kRepMax[kind];
                ecode += 1;
            } else {
                if (!Has(ecode, 3)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
                max = Get2(ecode + 1);
                min = kind == 8 ? max : 0;
                minimize = kind == 7;
                ecode += 3;
            }
            if (!Has(ecode, 1)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            const uint8_t item = Byte(ecode++);
            if (family == 2 && !IsType(item)) return ZYN_REGEX_ERROR_UNKNOWN_NODE;
            const bool caseless = (ims & ZYN_REGEX_CASELESS) != 0;
            const uint8_t folded = caseless ? kTables.lower[item] : item;
            auto one = [&](uint8_t c) {
                if (family == 2) return TypeMatches(item, c, ims);
                const bool same = (caseless ? kTables.lower[c] : c) == folded;
                return family == 0 ? same : !same;
            };
            if (min > end - eptr) return kFalse;
            for (int i = 1; i <= min; i++)
                if (!one(subject[eptr++])) return kFalse;
            if (min == max) break;
            if (minimize) {
                for (int i = min;; i++) {
                    const int rc = Match(eptr, ecode, offsetTop, ims, eptrb, 0);
                    if (rc != kFalse) return rc;
                    if (i >= max || eptr >= end || !one(subject[eptr++])) return kFalse;
                }
            }
            const int32_t pp = eptr;
            for (int i = min; i < max && eptr < end && one(subject[eptr]); i++) eptr++;
            for (; eptr >= pp; eptr--) {
                const int rc = Match(eptr, ecode, offsetTop, ims, eptrb, 0);
                if (rc != kFalse) return rc;
            }
            return kFalse;
        }
        }
    }
}

}  // namespace

ZynRegex* ZynRegexLoad(const uint8_t* record, uint32_t record_length, const char** out_error)
{
    const char* error = nullptr;
    uint8_t* pattern = nullptr;
    if (record == nullptr || record_length < 4) {
        error = "invalid size";
    } else if (ReadLE32(record) != ZYN_REGEX_MAGIC) {
        error = "invalid magic number";
    } else if (record_length < ZYN_REGEX_RECORD_HEADER ||
               uint64_t(ReadLE32(record + 4)) + ZYN_REGEX_RECORD_HEADER > record_length) {
        error = "invalid size";
    } else {
        const uint32_t codeSize = ReadLE32(record + 4);
        pattern = codeSize <= UINT32_MAX - kPatternHeader ? static_cast<uint8_t*>(ZynAlloc(codeSize + kPatternHeader))
                                                          : nullptr;
        if (pattern == nullptr) {
            error = "failed to get memory";
        } else {
            WriteLE32(pattern + kAtMagic, ZYN_REGEX_MAGIC);
            WriteLE32(pattern + kAtSize, codeSize + kPatternHeader);
            WriteLE32(pattern + kAtTables, 0);
            // Options word, group numbers and characters are stored alike.
            memcpy(pattern + kAtOptions, record + 8, ZYN_REGEX_RECORD_HEADER - 8);
            memcpy(pattern + kPatternHeader, record + ZYN_REGEX_RECORD_HEADER, codeSize);
        }
    }
    if (out_error != nullptr) *out_error = error;
    return reinterpret_cast<ZynRegex*>(pattern);
}

int32_t ZynRegexExec(const ZynRegex* pattern, const void* /*extra*/, const uint8_t* subject, int32_t length,
                     int32_t start_offset, uint32_t options, int32_t* vector, int32_t vector_size)
{
    if ((options & ~kExecOptions) != 0) return ZYN_REGEX_ERROR_BADOPTION;
    if (pattern == nullptr || subject == nullptr || (vector == nullptr && vector_size > 0)) return ZYN_REGEX_ERROR_NULL;
    const uint8_t* block = reinterpret_cast<const uint8_t*>(pattern);
    if (ReadLE32(block + kAtMagic) != ZYN_REGEX_MAGIC) return ZYN_REGEX_ERROR_BADMAGIC;
    // A start outside the subject would have the search read outside it.
    if (length < 0 || start_offset < 0 || start_offset > length) return ZYN_REGEX_NOMATCH;
    if (vector_size < 0) vector_size = 0;

    const uint32_t reOptions = ReadLE32(block + kAtOptions);
    const int topBracket = ReadLE16(block + kAtTopBracket);
    const int topBackref = ReadLE16(block + kAtTopBackref);
    const uint32_t total = ReadLE32(block + kAtSize);

    MatchData md{};
    md.code = block + kPatternHeader;
    md.codeSize = total > kPatternHeader ? total - kPatternHeader : 0;
    md.subject = subject;
    md.end = length;
    md.endonly = (reOptions & ZYN_REGEX_DOLLAR_ENDONLY) != 0;
    md.notbol = (options & ZYN_REGEX_NOTBOL) != 0;
    md.noteol = (options & ZYN_REGEX_NOTEOL) != 0;
    md.notempty = (options & ZYN_REGEX_NOTEMPTY) != 0;
    const uint32_t ims = reOptions & kIms;
    const bool anchored = ((reOptions | options) & ZYN_REGEX_ANCHORED) != 0;
    const bool startline = (reOptions & ZYN_REGEX_STARTLINE) != 0;

    // Back-references read the pairs of their groups: when the caller's vector
    // cannot hold them, the search works in a vector of its own and copies back
    // what fits.
    int32_t ocount = vector_size - vector_size % 3;
    bool temporary = false;
    md.vector = vector;
    if (topBackref > 0 && topBackref >= ocount / 3) {
        ocount = topBackref * 3 + 3;
        md.vector = static_cast<int32_t*>(ZynAlloc(uint32_t(ocount) * sizeof(int32_t)));
        if (md.vector == nullptr) return ZYN_REGEX_ERROR_NOMEMORY;
        for (int32_t i = 0; i < ocount; ++i) md.vector[i] = -1;
        temporary = true;
    }
    md.offsetEnd = ocount;
    md.offsetMax = (2 * ocount) / 3;
    int32_t resetCount = 2 + topBracket * 2;
    if (resetCount > ocount) resetCount = ocount;
    for (int32_t i = ocount - resetCount / 2 + 1; i < ocount; ++i) md.vector[i] = -1;

    int firstChar = -1;
    if (!anchored && (reOptions & ZYN_REGEX_FIRSTSET) != 0) {
        firstChar = block[kAtFirstChar];
        if ((ims & ZYN_REGEX_CASELESS) != 0) firstChar = kTables.lower[firstChar];
    }
    int reqChar = -1, reqChar2 = -1;
    if ((reOptions & ZYN_REGEX_REQCHSET) != 0) {
        reqChar = block[kAtReqChar];
        reqChar2 = (reOptions & (ZYN_REGEX_CASELESS | ZYN_REGEX_ICHANGED)) != 0 ? kTables.flip[reqChar] : reqChar;
    }

    int32_t result = ZYN_REGEX_NOMATCH;
    int32_t startMatch = start_offset;
    int32_t reqCharAt = startMatch - 1;
    for (;;) {
        for (int32_t i = 0; i < resetCount; ++i) md.vector[i] = -1;

        if (firstChar >= 0) {
            while (startMatch < length &&
                   ((ims & ZYN_REGEX_CASELESS) != 0 ? kTables.lower[subject[startMatch]] : subject[startMatch]) != firstChar)
                startMatch++;
        } else if (startline && startMatch > start_offset) {
            while (startMatch < length && subject[startMatch - 1] != kNewline) startMatch++;
        }

        // A required character must occur from the match start on (after the
        // first character when there is one); without it no later start matches
        // either.
        if (reqChar >= 0) {
            int32_t p = startMatch + (firstChar >= 0 ? 1 : 0);
            if (p > reqCharAt) {
                while (p < length && subject[p] != reqChar && subject[p] != reqChar2) p++;
                if (p >= length) break;
                reqCharAt = p;
            }
        }

        md.startMatch = startMatch;
        Matcher matcher(&md);
        const int rc = matcher.Match(startMatch, 0, 2, ims, nullptr, kMatchIsGroup);
        if (rc < 0) {
            result = rc;
            break;
        }
        if (rc == kTrue) {
            if (temporary) {
                if (vector_size >= 4) memcpy(vector + 2, md.vector + 2, size_t(vector_size - 2) * sizeof(int32_t));
                if (md.endOffsetTop > vector_size) md.overflow = true;
            }
            result = md.overflow ? 0 : md.endOffsetTop / 2;
            if (vector_size < 2) {
                result = 0;
            } else {
                vector[0] = startMatch;
                vector[1] = md.endMatch;
            }
            break;
        }
        if (anchored || startMatch++ >= length) break;
    }
    if (temporary) ZynFree(md.vector);
    return result;
}
