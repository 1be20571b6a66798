// The internet-message scanners and tokenizer. Every scanner keeps the
// cursor where it was or moves it past what it read; an answer of "more"
// leaves the caller to scan again from its own saved place.
#include "tova/libtova/reader/tova_tokenizer_inetmsg.h"

#include "tova/libtova/memory/tova_memory.h"

#include "kernel/generation.h"

namespace tova2 {

namespace {

// Unsigned, because char may be signed, and a byte such as 0xE9 would then pass for a control in
// the tests below 0x20. The index is not checked.
inline uint8_t At(const tova_slice& s, int32_t i) { return uint8_t(s.s[i]); }

// Does not check n against the length; each caller has to know that n bytes are there.
inline void Advance(tova_slice* s, int32_t n)
{
    s->s += n;
    s->len -= n;
}

inline tova_bool IsWSP(uint8_t b) { return b == ' ' || b == '\t'; }
// Tab, CR and LF are controls too, so scanners that accept them have to test for them first.
inline tova_bool IsControl(uint8_t b) { return b < 0x20 || b == 0x7F; }
// True for a byte to be refused; with TOVA_INETMSG_F_8BIT no byte is.
inline tova_bool IsHigh(uint8_t b, int32_t flags) { return b >= 0x80 && (flags & TOVA_INETMSG_F_8BIT) == 0; }

// The dot is among these, so a run of atom bytes stops at it and TInetMsgTokenizer_ScanWord
// decides whether to join the next run.
tova_bool IsSpecial(uint8_t b)
{
    switch (b) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '@': case ',': case ';': case ':':
    case '.': case '\\': case '"':
        return tova_true;
    default:
        return tova_false;
    }
}

tova_bool IsAtomByte(uint8_t b, int32_t flags)
{
    if (IsControl(b) || b == ' ' || IsSpecial(b) || IsHigh(b, flags))
        return tova_false;
    if ((flags & TOVA_INETMSG_F_NO_CFWS) && (b == '?' || b == '&' || b == '='))
        return tova_false;
    return tova_true;
}

tova_bool IsMimeTokenByte(uint8_t b, int32_t flags)
{
    // Has to come before the atom test, which refuses a dot. With "/" refused below, "text/html"
    // reads as "text" and then, after the slash, "html".
    if (b == '.')
        return tova_true;
    return IsAtomByte(b, flags) && b != '/' && b != '?' && b != '=';
}

// The line break at offset i of s, as TInetMsgTokenizer_LineBreak answers.
int32_t BreakAt(const tova_slice& s, int32_t i, tova_bool eof, tova_bool strict)
{
    const tova_slice rest = {s.s + i, s.len - i};
    return TInetMsgTokenizer_LineBreak(&rest, eof, strict);
}

enum LineFold { kNoBreak, kFold, kBreak, kFoldMore };

// What the CR or LF at offset i of s is: no line break (a bare one when
// strict), a folded line break (its *out_length bytes and a space or tab
// follow), one that ends the line, or one whose follower more input decides.
LineFold FoldAt(const tova_slice& s, int32_t i, tova_bool eof, tova_bool strict, int32_t* out_length)
{
    const int32_t lb = BreakAt(s, i, eof, strict);
    *out_length = lb;
    // Only -2 asks for more here; -8, a bare break when strict, is negative as well and falls
    // through to kNoBreak.
    if (lb == -2)
        return kFoldMore;
    if (lb <= 0)
        return kNoBreak;
    // The byte behind the break tells a fold from the end of a line. With CR LF at the end of a
    // growing buffer, a space may still arrive and continue the line.
    if (i + lb >= s.len)
        return eof ? kBreak : kFoldMore;
    return IsWSP(uint8_t(s.s[i + lb])) ? kFold : kBreak;
}

}  // namespace

// ---- Scanners --------------------------------------------------------------------------

int32_t TInetMsgTokenizer_LineBreak(const tova_slice* inout_ss, tova_bool in_eof, tova_bool in_strict)
{
    TOVA_ASSERT(inout_ss[0].len > 0);
    if (inout_ss[0].len <= 0)
        return 0;
    const uint8_t b = At(inout_ss[0], 0);
    if (b == '\r') {
        if (inout_ss[0].len >= 2 && At(inout_ss[0], 1) == '\n')
            return 2;
        if (!in_eof)
            return -2;
        return in_strict ? -8 : 1;
    }
    if (b == '\n')
        return in_strict ? -8 : 1;
    return 0;
}

// Skips spaces, tabs and folded breaks. From space, CR, LF, tab, "X" it takes one byte, then the
// break with the tab, and stops at "X". The cursor may have moved when the answer is "more".
int32_t TInetMsgTokenizer_SkipFWS(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags)
{
    tova_slice& rest = inout_ss[0];
    const tova_bool strict = (in_flags & TOVA_INETMSG_F_STRICT) != 0;
    for (;;) {
        // At the end of input this is success, so callers have to check for a remaining byte
        // before they read one.
        if (rest.len <= 0)
            return in_eof ? TOVA_INETMSG_FOUND : TOVA_INETMSG_MORE;
        const uint8_t b = At(rest, 0);
        if (IsWSP(b)) {
            Advance(&rest, 1);
            continue;
        }
        if (b != '\r' && b != '\n')
            return TOVA_INETMSG_FOUND;
        int32_t lb = 0;
        switch (FoldAt(rest, 0, in_eof, strict, &lb)) {
        case kFoldMore:
            return TOVA_INETMSG_MORE;
        case kFold:
            // The break and the one space or tab that makes it a fold; the loop takes what white
            // space follows.
            Advance(&rest, lb + 1);
            break;
        default:
            return TOVA_INETMSG_FOUND;
        }
    }
}

// Alternates between white space and comments until neither is found. With TOVA_INETMSG_F_NO_CFWS
// it skips nothing, not even a space.
int32_t TInetMsgTokenizer_SkipCFWS(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags)
{
    if (in_flags & TOVA_INETMSG_F_NO_CFWS)
        return TOVA_INETMSG_FOUND;
    for (;;) {
        int32_t r = TInetMsgTokenizer_SkipFWS(inout_ss, in_eof, in_flags);
        if (r != TOVA_INETMSG_FOUND)
            return r;
        // Scans a copy, so the cursor passes a comment only once that is complete. An invalid one
        // moves it past the opening parenthesis.
        tova_slice comment[3] = {inout_ss[0], {nullptr, 0}, {nullptr, 0}};
        r = TInetMsgTokenizer_ScanBracketed(comment, in_eof, in_flags, TOVA_INETMSG_K_COMMENT);
        if (r != TOVA_INETMSG_FOUND) {
            if (r == TOVA_INETMSG_INVALID)
                inout_ss[0] = comment[0];
            return r;
        }
        // Success with an empty slice means that no comment starts here.
        if (comment[1].len == 0)
            return TOVA_INETMSG_FOUND;
        inout_ss[0] = comment[0];
    }
}

// Reads one comment, quoted string or domain literal at the cursor, of the kinds asked for, and
// puts it with its delimiters into inout_ss[1]. Success with inout_ss[1] empty means that no such
// opener stands here, and the cursor has not moved.
int32_t TInetMsgTokenizer_ScanBracketed(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags, int32_t in_kinds)
{
    tova_slice& rest = inout_ss[0];
    inout_ss[1] = tova_slice{rest.s, 0};
    if (in_kinds & ~(TOVA_INETMSG_K_COMMENT | TOVA_INETMSG_K_QUOTED | TOVA_INETMSG_K_DOMAIN_LITERAL | 32)) {
        TOVA_ASSERT(tova_false);
        return TOVA_INETMSG_FOUND;
    }
    if (rest.len <= 0)
        return TOVA_INETMSG_FOUND;
    uint8_t closer = 0;
    switch (At(rest, 0)) {
    case '"':
        closer = (in_kinds & TOVA_INETMSG_K_QUOTED) ? '"' : 0;
        break;
    case '(':
        closer = (in_kinds & TOVA_INETMSG_K_COMMENT) ? ')' : 0;
        break;
    case '[':
        closer = (in_kinds & TOVA_INETMSG_K_DOMAIN_LITERAL) ? ']' : 0;
        break;
    default:
        break;
    }
    if (closer == 0)
        return TOVA_INETMSG_FOUND;
    const tova_bool strict = (in_flags & TOVA_INETMSG_F_STRICT) != 0;
    // Only comments nest: "(a(b)c)" takes depth from 1 to 2, back to 1 and to 0 at the last byte.
    // The other kinds end at their first closer.
    int32_t depth = 1;
    int32_t p = 1;
    for (;;) {
        if (p >= rest.len) {
            if (!in_eof)
                return TOVA_INETMSG_MORE;
            break;
        }
        const uint8_t b = At(rest, p);
        // Ahead of the control test below, which would refuse a tab.
        if (IsWSP(b)) {
            ++p;
            continue;
        }
        if (b == '\r' || b == '\n') {
            int32_t lb = 0;
            const LineFold fold = FoldAt(rest, p, in_eof, strict, &lb);
            if (fold == kFoldMore)
                return TOVA_INETMSG_MORE;
            // An unfolded break ends the line, and a bracketed item cannot go on past it.
            if (fold != kFold)
                break;
            p += lb + 1;
            continue;
        }
        if (b == '\\') {
            if (p + 1 >= rest.len) {
                if (!in_eof)
                    return TOVA_INETMSG_MORE;
                break;
            }
            // The byte behind a backslash is passed unread, so it neither closes nor nests. In the
            // six bytes "a\"b", quotes included, the scan goes from the backslash at 2 to the b at
            // 4 and closes at 5.
            p += 2;
            continue;
        }
        if (closer == ')' && b == '(') {
            ++depth;
            ++p;
            continue;
        }
        if (b == closer) {
            ++p;
            if (closer == ')' && --depth > 0)
                continue;
            inout_ss[1] = tova_slice{rest.s, p};
            Advance(&rest, p);
            return TOVA_INETMSG_FOUND;
        }
        if (IsControl(b) || IsHigh(b, in_flags))
            break;
        ++p;
    }
    // The content ended where no closer stands: only the opener goes.
    TOVA_ASSERT(closer != 0);
    // Taking just the opener lets the caller go on with the content as ordinary text and still
    // gain at least one byte.
    inout_ss[1] = tova_slice{rest.s, 1};
    Advance(&rest, 1);
    return TOVA_INETMSG_INVALID;
}

// Reads one word with the white space and comments around it. On success inout_ss[1] is the bare
// word and inout_ss[2] the word with its surroundings; otherwise neither is set. A bracketed kind
// is tried first, then a MIME token, then an atom.
int32_t TInetMsgTokenizer_ScanWord(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags, int32_t in_kinds)
{
    tova_slice& rest = inout_ss[0];
    const char* start = rest.s;
    int32_t r = TInetMsgTokenizer_SkipCFWS(inout_ss, in_eof, in_flags);
    if (r != TOVA_INETMSG_FOUND)
        return r;
    const tova_bool atoms = (in_kinds & (TOVA_INETMSG_K_ATOM | TOVA_INETMSG_K_DOT_ATOM)) != 0;
    // Stays empty when no kind asked for fits, and the answer is still success, so callers have to
    // test the length of the word.
    tova_slice word = {rest.s, 0};
    const int32_t bracket_kinds =
        in_kinds & (TOVA_INETMSG_K_COMMENT | TOVA_INETMSG_K_QUOTED | TOVA_INETMSG_K_DOMAIN_LITERAL);
    const uint8_t first = rest.len > 0 ? At(rest, 0) : 0;
    const tova_bool bracketed = rest.len > 0 && ((first == '"' && (bracket_kinds & TOVA_INETMSG_K_QUOTED)) ||
                                                 (first == '(' && (bracket_kinds & TOVA_INETMSG_K_COMMENT)) ||
                                                 (first == '[' && (bracket_kinds & TOVA_INETMSG_K_DOMAIN_LITERAL)));
    if (bracketed) {
        tova_slice b[3] = {rest, {nullptr, 0}, {nullptr, 0}};
        r = TInetMsgTokenizer_ScanBracketed(b, in_eof, in_flags, bracket_kinds);
        if (r != TOVA_INETMSG_FOUND) {
            // The scan ran on a copy; its step past the opener is taken over only for an invalid
            // item.
            if (r == TOVA_INETMSG_INVALID)
                rest = b[0];
            return r;
        }
        word = b[1];
        rest = b[0];
    } else if (in_kinds & TOVA_INETMSG_K_MIME_TOKEN) {
        int32_t p = 0;
        while (p < rest.len && IsMimeTokenByte(At(rest, p), in_flags))
            ++p;
        // A token that touches the end of the buffer may go on in the next piece. With
        // TOVA_INETMSG_F_NO_CFWS the end of the buffer ends the token instead.
        if (p == rest.len && !in_eof && (in_flags & TOVA_INETMSG_F_NO_CFWS) == 0)
            return TOVA_INETMSG_MORE;
        word = tova_slice{rest.s, p};
        Advance(&rest, p);
    } else if (atoms) {
        int32_t p = 0;
        // For "a.b." at the end of input p goes to 1, over the dot and b to 3, and stays there, as
        // nothing follows the second dot; the word is "a.b".
        for (;;) {
            while (p < rest.len && IsAtomByte(At(rest, p), in_flags))
                ++p;
            if (p == rest.len && !in_eof)
                return TOVA_INETMSG_MORE;
            // A dot joins two runs of a dot-atom; one with no run after it ends the word.
            if (p == 0 || (in_kinds & TOVA_INETMSG_K_DOT_ATOM) == 0 || p >= rest.len || At(rest, p) != '.')
                break;
            if (p + 1 >= rest.len) {
                if (!in_eof)
                    return TOVA_INETMSG_MORE;
                break;
            }
            if (!IsAtomByte(At(rest, p + 1), in_flags))
                break;
            // Passes the dot and the byte after it, which has just been tested.
            p += 2;
        }
        // No atom starts here. The offending byte is taken so that a caller that tries again does
        // not meet it a second time.
        if (p == 0) {
            if (rest.len > 0)
                Advance(&rest, 1);
            return TOVA_INETMSG_INVALID;
        }
        word = tova_slice{rest.s, p};
        Advance(&rest, p);
    }
    // Unless TOVA_INETMSG_F_NO_CFWS is set, this answers "more" at the end of a growing buffer, so
    // a word is reported only when something after it has been seen.
    r = TInetMsgTokenizer_SkipCFWS(inout_ss, in_eof, in_flags);
    if (r != TOVA_INETMSG_FOUND)
        return r;
    inout_ss[1] = word;
    inout_ss[2] = tova_slice{start, int32_t(rest.s - start)};
    return TOVA_INETMSG_FOUND;
}

namespace {

// One word of a mailbox at *rest, which moves past it; an empty word is invalid.
int32_t ScanMailboxWord(tova_slice* rest, tova_bool eof, int32_t flags, int32_t kinds, tova_slice* out_word)
{
    tova_slice w[3] = {*rest, {nullptr, 0}, {nullptr, 0}};
    const int32_t r = TInetMsgTokenizer_ScanWord(w, eof, flags, kinds);
    *rest = w[0];
    *out_word = w[1];
    if (r != TOVA_INETMSG_FOUND)
        return r;
    // Turns the empty word that TInetMsgTokenizer_ScanWord lets pass into a failure, since both
    // sides of the "@" need text.
    return w[1].len == 0 ? TOVA_INETMSG_INVALID : TOVA_INETMSG_FOUND;
}

}  // namespace

int32_t TInetMsgTokenizer_ScanAddrSpec(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags)
{
    tova_slice& rest = inout_ss[0];
    const int32_t local_kinds = TOVA_INETMSG_K_DOT_ATOM | TOVA_INETMSG_K_QUOTED;
    const int32_t domain_kinds = TOVA_INETMSG_K_DOT_ATOM | TOVA_INETMSG_K_DOMAIN_LITERAL;
    int32_t r = TInetMsgTokenizer_SkipCFWS(inout_ss, in_eof, in_flags);
    if (r != TOVA_INETMSG_FOUND)
        return r;
    if (rest.len <= 0)
        return in_eof ? TOVA_INETMSG_INVALID : TOVA_INETMSG_MORE;
    const char* mailbox = rest.s;
    const uint8_t lead = At(rest, 0);
    if (lead == '<' || lead == '@' || lead == ',') {
        Advance(&rest, 1);
        return TOVA_INETMSG_INVALID;
    }
    int32_t words = 0;
    tova_slice word = {rest.s, 0};
    // Collects words up to the byte that tells the two forms apart. The last word is kept, because
    // it may be the start of a bare address.
    while (rest.len > 0) {
        const uint8_t b = At(rest, 0);
        if (b == '<' || b == '@' || b == ',')
            break;
        tova_slice w[3] = {rest, {nullptr, 0}, {nullptr, 0}};
        r = TInetMsgTokenizer_ScanWord(w, in_eof, in_flags, local_kinds);
        rest = w[0];
        if (r != TOVA_INETMSG_FOUND)
            return r;
        if (w[1].len == 0) {
            // A byte that starts no word, such as ">" or ";".
            Advance(&rest, 1);
            return TOVA_INETMSG_INVALID;
        }
        word = w[1];
        ++words;
    }
    TOVA_ASSERT(words > 0);
    if (rest.len > 0 && At(rest, 0) == '<') {
        Advance(&rest, 1);
        const char* inner = rest.s;
        tova_slice part = {nullptr, 0};
        r = ScanMailboxWord(&rest, in_eof, in_flags, local_kinds, &part);
        if (r != TOVA_INETMSG_FOUND)
            return r;
        if (rest.len <= 0)
            return in_eof ? TOVA_INETMSG_INVALID : TOVA_INETMSG_MORE;
        if (At(rest, 0) == '@') {
            Advance(&rest, 1);
            r = ScanMailboxWord(&rest, in_eof, in_flags, domain_kinds, &part);
            if (r != TOVA_INETMSG_FOUND)
                return r;
            if (rest.len <= 0)
                return in_eof ? TOVA_INETMSG_INVALID : TOVA_INETMSG_MORE;
        } else if (in_flags & TOVA_INETMSG_F_NEED_AT) {
            return TOVA_INETMSG_INVALID;
        }
        if (At(rest, 0) != '>')
            return TOVA_INETMSG_INVALID;
        const tova_slice addr_spec = {inner, int32_t(rest.s - inner)};
        TOVA_ASSERT(addr_spec.len > 0);
        Advance(&rest, 1);
        // Noted before the white space and comments behind the bracket are skipped, so that the
        // mailbox ends with ">".
        const char* end = rest.s;
        r = TInetMsgTokenizer_SkipCFWS(inout_ss, in_eof, in_flags);
        if (r != TOVA_INETMSG_FOUND)
            return r;
        inout_ss[1] = addr_spec;
        inout_ss[2] = tova_slice{mailbox, int32_t(end - mailbox)};
        return TOVA_INETMSG_FOUND;
    }
    // Several words without a bracket are no mailbox. For "John a@b" the cursor goes back to "a",
    // so that the next call can read "a@b".
    if (words > 1) {
        rest = tova_slice{word.s, int32_t(rest.s + rest.len - word.s)};
        return TOVA_INETMSG_INVALID;
    }
    if (rest.len > 0 && At(rest, 0) == '@') {
        Advance(&rest, 1);
        tova_slice domain = {nullptr, 0};
        r = ScanMailboxWord(&rest, in_eof, in_flags, domain_kinds, &domain);
        if (r != TOVA_INETMSG_FOUND)
            return r;
        inout_ss[1] = tova_slice{mailbox, int32_t(rest.s - mailbox)};
        inout_ss[2] = tova_slice{mailbox, int32_t(domain.s + domain.len - mailbox)};
        TOVA_ASSERT(inout_ss[1].len > 0);
        return TOVA_INETMSG_FOUND;
    }
    // A single word is left, as in a local name without a domain; it serves as both address and
    // mailbox unless an "@" is required.
    if (in_flags & TOVA_INETMSG_F_NEED_AT)
        return TOVA_INETMSG_INVALID;
    TOVA_IF_THEN(rest.len <= 0, in_eof);
    inout_ss[1] = word;
    inout_ss[2] = word;
    return TOVA_INETMSG_FOUND;
}

// Reads mailboxes separated by commas. inout_ss[1] runs from the start of the first to the end of
// the last good one, separators included.
int32_t TInetMsgTokenizer_ScanAddressList(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags)
{
    tova_slice& rest = inout_ss[0];
    const char* first = nullptr;
    const char* last_end = nullptr;
    // Where the cursor goes at the end. It follows each good mailbox, so a comma with nothing
    // valid behind it stays unread.
    tova_slice after_last = rest;
    for (;;) {
        tova_slice m[3] = {rest, {nullptr, 0}, {nullptr, 0}};
        const int32_t r = TInetMsgTokenizer_ScanAddrSpec(m, in_eof, in_flags);
        if (r == TOVA_INETMSG_MORE)
            return r;
        if (r == TOVA_INETMSG_INVALID) {
            // A bad first item fails the list, while a later one only ends it: "a@b, ;" gives
            // "a@b" and leaves the cursor at the comma.
            if (first == nullptr) {
                rest = m[0].s > rest.s ? m[0] : tova_slice{rest.s + 1, rest.len - 1};
                return TOVA_INETMSG_INVALID;
            }
            // The oldest handsets leave the reader where the failed item's scan stopped.
            if (Kernel_Generation().fAddressListOldest)
                after_last = m[0];
            break;
        }
        if (first == nullptr)
            first = m[2].s;
        last_end = m[2].s + m[2].len;
        after_last = m[0];
        rest = m[0];
        // A comma may still arrive and extend the list, so its end is certain only at the end of
        // input or at another byte.
        if (rest.len <= 0) {
            if (!in_eof)
                return TOVA_INETMSG_MORE;
            break;
        }
        if (At(rest, 0) != ',')
            break;
        Advance(&rest, 1);
        if (rest.len <= 0 && !in_eof)
            return TOVA_INETMSG_MORE;
    }
    rest = after_last;
    inout_ss[1] = tova_slice{first, int32_t(last_end - first)};
    return TOVA_INETMSG_FOUND;
}

// Finds the next ";" and reads the name=value pair behind it: inout_ss[1] gets the value, a quoted
// one with its quotes, and inout_ss[2] the name. "text/html; charset=utf-8" gives "utf-8" and
// "charset".
int32_t TInetMsgTokenizer_ScanParameter(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags)
{
    tova_slice& rest = inout_ss[0];
    const int32_t value_kinds = TOVA_INETMSG_K_MIME_TOKEN | TOVA_INETMSG_K_QUOTED;
    for (;;) {
        if (rest.len <= 0)
            return in_eof ? TOVA_INETMSG_INVALID : TOVA_INETMSG_MORE;
        // After a success the cursor stands at the next ";" or at the end, so repeated calls walk
        // through the parameters one by one.
        if (At(rest, 0) == ';')
            break;
        tova_slice w[3] = {rest, {nullptr, 0}, {nullptr, 0}};
        const int32_t r = TInetMsgTokenizer_ScanWord(w, in_eof, in_flags, value_kinds);
        if (r != TOVA_INETMSG_FOUND)
            return r;
        if (w[1].len == 0)
            return TOVA_INETMSG_INVALID;
        rest = w[0];
        // One separator byte between words ("text/html").
        if (rest.len > 0 && At(rest, 0) != ';')
            Advance(&rest, 1);
    }
    Advance(&rest, 1);
    if (rest.len <= 0)
        return in_eof ? TOVA_INETMSG_INVALID : TOVA_INETMSG_MORE;
    tova_slice a[3] = {rest, {nullptr, 0}, {nullptr, 0}};
    int32_t r = TInetMsgTokenizer_ScanWord(a, in_eof, in_flags, TOVA_INETMSG_K_MIME_TOKEN);
    if (r != TOVA_INETMSG_FOUND)
        return r;
    // The name is passed even when no "=" follows, so that a further call does not read it again.
    rest = a[0];
    if (a[1].len == 0 || rest.len <= 0 || At(rest, 0) != '=')
        return TOVA_INETMSG_INVALID;
    Advance(&rest, 1);
    tova_slice v[3] = {rest, {nullptr, 0}, {nullptr, 0}};
    r = TInetMsgTokenizer_ScanWord(v, in_eof, in_flags, value_kinds);
    if (r != TOVA_INETMSG_FOUND)
        return r;
    // Covers "a=" at the end of input and "a=;", where the scan succeeds with an empty word.
    if (v[1].len == 0)
        return TOVA_INETMSG_INVALID;
    rest = v[0];
    inout_ss[1] = v[1];
    inout_ss[2] = a[1];
    return TOVA_INETMSG_FOUND;
}

namespace {

// Skips the rest of a line that is no field, from offset c of the field's text.
int32_t SkipFieldLine(tova_slice* inout_ss, int32_t c, tova_bool eof, int32_t flags)
{
    tova_slice& rest = inout_ss[0];
    const tova_bool strict = (flags & TOVA_INETMSG_F_STRICT) != 0;
    for (;;) {
        if (c >= rest.len) {
            if (!eof)
                return TOVA_INETMSG_MORE;
            // At the end of input all that is left belongs to the bad line.
            Advance(&rest, rest.len);
            return TOVA_INETMSG_INVALID;
        }
        const uint8_t b = At(rest, c);
        if (b == '\r' || b == '\n') {
            int32_t lb = 0;
            const LineFold fold = FoldAt(rest, c, eof, strict, &lb);
            if (lb == -2)
                return TOVA_INETMSG_MORE;
            // A break at the first byte is the empty line that ends the header block. It is
            // reported as success with the cursor unmoved, which is how InetMsgScan knows it.
            // Tested before the fold, so it neither waits for the next byte nor joins a line that
            // starts with a space.
            if (lb > 0 && c == 0) {
                inout_ss[1] = inout_ss[2] = tova_slice{rest.s, 0};
                return TOVA_INETMSG_FOUND;
            }
            if (fold == kFoldMore)
                return TOVA_INETMSG_MORE;
            if (fold == kFold) {
                // Continuation lines belong to the bad line and are skipped with it.
                c += lb + 1;
                continue;
            }
            // An ordinary break goes with the line; a bare one when strict is taken as a single
            // bad byte.
            Advance(&rest, fold == kBreak ? c + lb : c + 1);
            return TOVA_INETMSG_INVALID;
        }
        if (IsWSP(b)) {
            ++c;
            continue;
        }
        if (IsControl(b) || IsHigh(b, flags)) {
            Advance(&rest, c + 1);
            return TOVA_INETMSG_INVALID;
        }
        ++c;
    }
}

}  // namespace

// Reads one field with its folded lines and its line break; inout_ss[2] gets the name, inout_ss[1]
// the value. A line that is no field is skipped and reported as invalid, and an empty line gives
// success without moving the cursor.
int32_t TInetMsgTokenizer_ScanHeaderField(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags)
{
    tova_slice& rest = inout_ss[0];
    if (rest.len <= 0)
        return in_eof ? TOVA_INETMSG_INVALID : TOVA_INETMSG_MORE;
    const tova_bool strict = (in_flags & TOVA_INETMSG_F_STRICT) != 0;
    int32_t p = 0;
    // No space may stand before the colon: "Subject : x" stops at the space and is treated as a
    // line that is no field.
    while (p < rest.len) {
        const uint8_t b = At(rest, p);
        if (IsControl(b) || b == ' ' || IsHigh(b, in_flags) || b == ':')
            break;
        ++p;
    }
    if (p >= rest.len) {
        if (!in_eof)
            return TOVA_INETMSG_MORE;
        return SkipFieldLine(inout_ss, p, in_eof, in_flags);
    }
    // Also the way of the empty line: its CR or LF stops the name at offset 0.
    if (At(rest, p) != ':')
        return SkipFieldLine(inout_ss, p, in_eof, in_flags);
    int32_t q = p + 1;
    for (;;) {
        if (q >= rest.len)
            return in_eof ? SkipFieldLine(inout_ss, q, in_eof, in_flags) : TOVA_INETMSG_MORE;
        const uint8_t b = At(rest, q);
        if (IsWSP(b)) {
            ++q;
            continue;
        }
        if (b == '\r' || b == '\n') {
            int32_t lb = 0;
            switch (FoldAt(rest, q, in_eof, strict, &lb)) {
            case kFoldMore:
                return TOVA_INETMSG_MORE;
            case kFold:
                q += lb + 1;
                continue;
            case kBreak:
                // The value keeps its leading space and its folds. In "To: a", CR LF, " b", CR LF,
                // "X" the colon is at 2 and q stops at 9, so the value has 6 bytes and the cursor
                // goes to "X" at 11.
                inout_ss[2] = tova_slice{rest.s, p};
                inout_ss[1] = tova_slice{rest.s + p + 1, q - p - 1};
                Advance(&rest, q + lb);
                return TOVA_INETMSG_FOUND;
            default:
                return SkipFieldLine(inout_ss, q + 1, in_eof, in_flags);
            }
        }
        if (IsControl(b) || IsHigh(b, in_flags))
            return SkipFieldLine(inout_ss, q + 1, in_eof, in_flags);
        ++q;
    }
}

// ---- Boundary stack --------------------------------------------------------------------

namespace {

// The first boundaries lie in the record itself, later ones in the heap block. The index is not
// checked, and a pointer into the heap block lasts only until a push grows it.
TFixedString* StackSlot(TInetMsgBoundaryStack* stack, int32_t index)
{
    return index < TOVA_INETMSG_INLINE_BOUNDARIES ? &stack->fInline[index]
                                                  : &stack->fExtraStack[index - TOVA_INETMSG_INLINE_BOUNDARIES];
}

// Leaves nil behind, so releasing the same slot again does nothing.
void ReleaseBoundary(TFixedString* slot)
{
    if (*slot != tova_handle_nil)
        TFixedString_Delete(*slot);
    *slot = tova_handle_nil;
}

}  // namespace

// Puts a boundary on top of the stack. False means that there was no room for it, and the stack is
// then as before; an empty text asserts and is ignored with true.
tova_bool TInetMsgTokenizer_PushBoundary(TInetMsgTokenizer* self, const char* in_text, int32_t in_length)
{
    if (in_text == nullptr || in_length <= 0) {
        TOVA_ASSERT(tova_false);
        return tova_true;
    }
    TInetMsgBoundaryStack* stack = &self->fStack;
    const int32_t depth = stack->fDepth;
    const TFixedString fixed = FixedString_NewSS(in_text, in_length);
    if (fixed == tova_handle_nil)
        return tova_false;
    if (depth >= TOVA_INETMSG_INLINE_BOUNDARIES + stack->fExtraCapacity) {
        const int32_t capacity = stack->fExtraCapacity + TOVA_INETMSG_EXTRA_STEP;
        // The capacity is stored in 16 bits, so growth beyond 0xFFFF entries counts as out of
        // memory.
        auto* grown = capacity > 0xFFFF ? nullptr
                                        : static_cast<TFixedString*>(tova_std_memory_realloc(
                                              stack->fExtraStack, int32_t(sizeof(TFixedString)) * capacity));
        if (grown == nullptr) {
            // The string was made before the growth and is not in the stack yet, so nothing else
            // would delete it.
            TFixedString_Delete(fixed);
            return tova_false;
        }
        stack->fExtraStack = grown;
        stack->fExtraCapacity = uint16_t(capacity);
    }
    *StackSlot(stack, depth) = fixed;
    stack->fDepth = uint16_t(depth + 1);
    return tova_true;
}

// Counts from the top: with a depth of 3, 0 answers slot 2 and 2 answers slot 0. Nil when there
// are not that many. The handle still belongs to the stack and must not be kept beyond its pop.
TFixedString TInetMsgTokenizer_NthBoundary(const TInetMsgTokenizer* self, int32_t in_nth)
{
    TOVA_ASSERT(in_nth >= 0);
    if (in_nth < 0 || self->fStack.fDepth <= in_nth)
        return tova_handle_nil;
    auto* stack = const_cast<TInetMsgBoundaryStack*>(&self->fStack);
    return *StackSlot(stack, stack->fDepth - 1 - in_nth);
}

// Deletes the top boundary. The heap block keeps its capacity for later pushes until InetMsgTidy
// frees it.
void TInetMsgTokenizer_PopBoundary(TInetMsgTokenizer* self)
{
    TInetMsgBoundaryStack* stack = &self->fStack;
    TOVA_ASSERT(stack->fDepth > 0);
    if (stack->fDepth == 0)
        return;
    TFixedString* slot = StackSlot(stack, stack->fDepth - 1);
    TOVA_ASSERT(*slot != tova_handle_nil);
    ReleaseBoundary(slot);
    stack->fDepth = uint16_t(stack->fDepth - 1);
}

// ---- Tokenizer -------------------------------------------------------------------------

namespace {

// Works because the tokenizer record begins with the TTokenizer part.
TInetMsgTokenizer* Self(TTokenizer* tokenizer) { return reinterpret_cast<TInetMsgTokenizer*>(tokenizer); }

TReaderToken* InetMsgCurrentToken(TTokenizer* tokenizer) { return &Self(tokenizer)->fToken.fBase; }

// The tokens of a message carry no character set of their own.
void InetMsgReset(TTokenizer* tokenizer, int32_t)
{
    // Clears the token only. State, flags and boundaries survive, so a reset does not restart the
    // message.
    TInetMsgToken* token = &Self(tokenizer)->fToken;
    *token = TInetMsgToken{};
    TReaderToken_Init(&token->fBase);
    token->fBase.fID = TOVA_MIMEMSGTKN_TYPE_FIELD;
    token->fBase.fCharSet = -1;
}

tova_bool InetMsgInitialize(TTokenizer* tokenizer, const TTokenizerClass* cls)
{
    TInetMsgTokenizer* self = Self(tokenizer);
    // Copied once, so changing the flags of the class later does not affect this tokenizer.
    self->fFlags = reinterpret_cast<const TInetMsgTokenizerClass*>(cls)->fFlags;
    self->fState = TOVA_INETMSG_S_HEADER;
    self->fCurrentBoundary = tova_handle_nil;
    // Overwrites without releasing, so a tokenizer that was in use has to be tidied before it is
    // initialised again.
    self->fStack = TInetMsgBoundaryStack{};
    self->fBodyPending = 0;
    return tova_true;
}

void InetMsgTidy(TTokenizer* tokenizer)
{
    TInetMsgTokenizer* self = Self(tokenizer);
    ReleaseBoundary(&self->fCurrentBoundary);
    // The boundaries go first, as some of them may lie in the heap block freed below.
    while (self->fStack.fDepth > 0)
        TInetMsgTokenizer_PopBoundary(self);
    tova_std_memory_free(self->fStack.fExtraStack);
    self->fStack.fExtraStack = nullptr;
    self->fStack.fExtraCapacity = 0;
}

// The state after the empty line that ends a header block.
int32_t BodyState(const TInetMsgTokenizer* self)
{
    const TFixedString top = TInetMsgTokenizer_NthBoundary(self, 0);
    // A message without a boundary has a plain body to its end.
    if (self->fState == TOVA_INETMSG_S_HEADER && top == tova_handle_nil)
        return TOVA_INETMSG_S_HEADER_END;
    // If the top is still the current boundary, the part announced none of its own and has a plain
    // body; otherwise a nested multipart begins. Handles are compared, not texts, so this relies
    // on FixedString_NewFS answering an equal handle.
    return top == self->fCurrentBoundary ? TOVA_INETMSG_S_PART_BODY_START : TOVA_INETMSG_S_MULTIPART;
}

// kMore means that the bytes so far fit but the buffer ends, kBroken that an opening delimiter
// meets the end of input before its line break.
enum DelimiterMatch { kNoDelimiter, kDelimiter, kCloseDelimiter, kMore, kBroken };

// A delimiter line of boundary b at offset k of s; *out_end gets the offset
// its token ends at.
DelimiterMatch MatchDelimiter(const tova_slice& s, int32_t k, const tova_slice& b, tova_bool close_allowed,
                              tova_bool eof, tova_bool strict, int32_t* out_end)
{
    int32_t p = k;
    // Compares from p and leaves p behind the match. If the buffer ends first, the answer is
    // kMore, or no match at the end of input.
    auto expect = [&](const char* bytes, int32_t n) -> DelimiterMatch {
        for (int32_t i = 0; i < n; ++i, ++p) {
            if (p >= s.len)
                return eof ? kNoDelimiter : kMore;
            if (s.s[p] != bytes[i])
                return kNoDelimiter;
        }
        return kDelimiter;
    };
    DelimiterMatch m = expect("--", 2);
    if (m != kDelimiter)
        return m;
    m = expect(b.s, b.len);
    if (m != kDelimiter)
        return m;
    // With boundary "b", "--b--" and CR LF close at offset 5, the break left unread, while "--b"
    // and CR LF end at 5 with the break included. The break after a closing line has to stay,
    // because the search for the outer delimiter wants one before the dashes.
    if (p < s.len && s.s[p] == '-') {
        if (!close_allowed)
            return kNoDelimiter;
        m = expect("--", 2);
        if (m != kDelimiter)
            return m;
        while (p < s.len && IsWSP(uint8_t(s.s[p])))
            ++p;
        if (p >= s.len) {
            if (!eof)
                return kMore;
            *out_end = p;
            return kCloseDelimiter;
        }
        const int32_t lb = BreakAt(s, p, eof, strict);
        if (lb == -2)
            return kMore;
        if (lb <= 0)
            return kNoDelimiter;
        *out_end = p;
        return kCloseDelimiter;
    }
    while (p < s.len && IsWSP(uint8_t(s.s[p])))
        ++p;
    if (p >= s.len)
        return eof ? kBroken : kMore;
    const int32_t lb = BreakAt(s, p, eof, strict);
    if (lb == -2)
        return kMore;
    // Other text behind the boundary means a different line: "--bc" is no delimiter of "b".
    if (lb <= 0)
        return kNoDelimiter;
    *out_end = p + lb;
    return kDelimiter;
}

// Text up to the next delimiter of `boundary`, or that delimiter. Sets the
// token; answers the scan result and the kind of token found.
int32_t SearchDelimiter(TInetMsgTokenizer* self, const tova_slice& text, tova_bool eof, TFixedString boundary,
                        tova_bool at_start, int32_t text_type, int32_t* out_type)
{
    TInetMsgToken* token = &self->fToken;
    *out_type = TOVA_XXTOKEN_TYPE_UNKNOWN;
    TOVA_ASSERT(boundary != tova_handle_nil);
    // The text pointer is used only between lock and unlock, so every way out below leaves the do
    // block instead of returning.
    auto* block = static_cast<TFixedStringBlock*>(tova_std_handle_lock(boundary));
    const tova_slice b = {block->fText, block->fLength};
    TOVA_ASSERT_MSG(b.s != nullptr && b.len > 0, "in_boundary->s != tova_handle_nil && in_boundary->len > 0");
    const tova_bool strict = (self->fFlags & TOVA_INETMSG_F_STRICT) != 0;
    // In a preamble no part has been opened yet, so a closing line is read as text there.
    const tova_bool close_allowed = text_type != TOVA_MIMEMSGTKN_TYPE_PREAMBLE;
    // The answer wherever nothing is delivered: the reader comes back with more bytes.
    int32_t result = TOVA_TKNZ_E_TOOSHORT;
    auto deliver = [&](int32_t type, int32_t from, int32_t to) {
        token->fBase.fID = type;
        token->fBase.fWhole = tova_slice{text.s + from, to - from};
        *out_type = type;
        result = TOVA_TKNZ_OK;
    };
    // The line break before the dashes at `dashes` goes with the delimiter.
    auto delimiter = [&](DelimiterMatch m, int32_t dashes, int32_t end) {
        const int32_t type =
            m == kCloseDelimiter ? TOVA_MIMEMSGTKN_TYPE_CLOSE_DELIMITER : TOVA_MIMEMSGTKN_TYPE_DELIMITER;
        deliver(type, 0, end);
        // Points at the boundary's copy in the input, not at the locked string, which is unlocked
        // before the caller sees the token.
        token->fName = tova_slice{text.s + dashes + 2, b.len};
    };
    do {
        if (text.len < 2 && !eof)
            break;
        int32_t end = 0;
        // Right after the header block a delimiter may stand at the first byte, with no line break
        // before it.
        if (at_start) {
            const DelimiterMatch m = MatchDelimiter(text, 0, b, close_allowed, eof, strict, &end);
            if (m == kDelimiter || m == kCloseDelimiter) {
                delimiter(m, 0, end);
                break;
            }
            if (m == kMore)
                break;
        }
        int32_t j = 0;
        int32_t safe = -1;
        // Goes from break to break, as only a line's start can hold a delimiter. For "abc", CR LF,
        // "--b", CR LF the first call delivers "abc"; the next starts at the break, finds j at 0
        // and delivers the 7 bytes left as the delimiter.
        while (j < text.len) {
            const uint8_t c = At(text, j);
            if (c != '\r' && c != '\n') {
                ++j;
                continue;
            }
            const int32_t lb = BreakAt(text, j, eof, strict);
            if (lb == -2) {
                // The text before this CR can go out now; the CR waits, since it may open a
                // delimiter.
                safe = j;
                break;
            }
            if (lb <= 0) {
                ++j;
                continue;
            }
            const DelimiterMatch m = MatchDelimiter(text, j + lb, b, close_allowed, eof, strict, &end);
            if (m == kNoDelimiter) {
                j += lb;
                continue;
            }
            // Text comes out first even if the delimiter behind it is incomplete; the break stays
            // unread and is looked at again.
            if (j > 0) {
                deliver(text_type, 0, j);
            } else if (m == kMore) {
                // Waits for the rest of what may be a delimiter.
            } else if (m == kBroken) {
                // The cut-off delimiter is skipped with all that is left.
                token->fBase.fWhole = text;
                result = TOVA_TKNZ_E_INVAL;
            } else {
                delimiter(m, j + lb, end);
            }
            // Marks that the answer is settled, so the text delivery below is passed over.
            safe = -2;
            break;
        }
        if (safe == -2)
            break;
        // No break is in doubt, so the whole piece goes out and a long body arrives as several
        // tokens.
        if (safe < 0)
            safe = text.len;
        if (safe > 0)
            deliver(text_type, 0, safe);
    } while (false);
    tova_std_handle_unlock(boundary);
    return result;
}

int32_t InetMsgScan(TTokenizer* tokenizer, TReaderInput* input)
{
    TInetMsgTokenizer* self = Self(tokenizer);
    TInetMsgToken* token = &self->fToken;
    const tova_slice text = {input->fData + input->fPosition, input->fLength - input->fPosition};
    const tova_bool eof = TReaderInput_HasEOF(input);
    token->fBase.fID = TOVA_XXTOKEN_TYPE_UNKNOWN;
    token->fBase.fWhole = tova_slice{text.s, 0};
    token->fName = token->fValue = tova_slice{text.s, 0};
    const int32_t strict = self->fFlags & TOVA_INETMSG_F_STRICT;
    // The state after a header block is chosen only at the next scan, so a boundary pushed on
    // receiving the last field still counts.
    if (self->fBodyPending != 0) {
        const int32_t next = BodyState(self);
        // With 2 the empty line was itself the token and is consumed, so the states that would
        // drop it are passed over. With 1 it is still unread.
        if (self->fBodyPending == 2 && next == TOVA_INETMSG_S_HEADER_END)
            self->fState = TOVA_INETMSG_S_BODY;
        else if (self->fBodyPending == 2 && next == TOVA_INETMSG_S_PART_BODY_START)
            self->fState = TOVA_INETMSG_S_PART_BODY;
        else
            self->fState = next;
        self->fBodyPending = 0;
    }
    for (;;) {
        switch (self->fState) {
        case TOVA_INETMSG_S_HEADER:
        case TOVA_INETMSG_S_PART_HEADER: {
            tova_slice ss[3] = {text, {nullptr, 0}, {nullptr, 0}};
            const int32_t r = TInetMsgTokenizer_ScanHeaderField(ss, eof, strict);
            if (r == TOVA_INETMSG_MORE)
                return TOVA_TKNZ_E_TOOSHORT;
            if (r == TOVA_INETMSG_INVALID) {
                token->fBase.fWhole = tova_slice{text.s, int32_t(ss[0].s - text.s)};
                return TOVA_TKNZ_E_INVAL;
            }
            const int32_t used = int32_t(ss[0].s - text.s);
            // Success without progress comes only from the empty line, as a field takes at least
            // its colon and break.
            if (used == 0) {
                // An empty line at once: it ends the block and is the token.
                const int32_t lb = TInetMsgTokenizer_LineBreak(&text, eof, strict != 0);
                token->fBase.fID = TOVA_MIMEMSGTKN_TYPE_LAST_FIELD;
                token->fBase.fWhole = tova_slice{text.s, lb};
                self->fBodyPending = 2;
                return TOVA_TKNZ_OK;
            }
            int32_t type = TOVA_MIMEMSGTKN_TYPE_FIELD;
            // Looks one line ahead: an empty line behind the field makes it the last one. That
            // line is not part of the token.
            if (ss[0].len > 0) {
                const int32_t lb = TInetMsgTokenizer_LineBreak(ss, eof, strict != 0);
                if (lb == -2)
                    return TOVA_TKNZ_E_TOOSHORT;
                if (lb > 0)
                    type = TOVA_MIMEMSGTKN_TYPE_LAST_FIELD;
            } else if (!eof) {
                return TOVA_TKNZ_E_TOOSHORT;
            }
            token->fBase.fID = type;
            token->fBase.fWhole = tova_slice{text.s, used};
            token->fName = ss[2];
            token->fValue = ss[1];
            if (type == TOVA_MIMEMSGTKN_TYPE_LAST_FIELD)
                self->fBodyPending = 1;
            return TOVA_TKNZ_OK;
        }
        // Drops the empty line by reporting it as invalid, which makes the reader skip it. If
        // there is none, the loop goes straight on to the body.
        case TOVA_INETMSG_S_HEADER_END: {
            const int32_t lb = TInetMsgTokenizer_LineBreak(&text, eof, strict != 0);
            if (lb == -2)
                return TOVA_TKNZ_E_TOOSHORT;
            self->fState = TOVA_INETMSG_S_BODY;
            if (lb > 0) {
                token->fBase.fWhole = tova_slice{text.s, lb};
                return TOVA_TKNZ_E_INVAL;
            }
            continue;
        }
        // Each scan hands out everything unread; this state is never left.
        case TOVA_INETMSG_S_BODY:
            token->fBase.fID = TOVA_MIMEMSGTKN_TYPE_BODY;
            token->fBase.fWhole = text;
            return TOVA_TKNZ_OK;
        case TOVA_INETMSG_S_MULTIPART:
        case TOVA_INETMSG_S_PREAMBLE: {
            const tova_bool at_start = self->fState == TOVA_INETMSG_S_MULTIPART;
            if (at_start) {
                const TFixedString top = TInetMsgTokenizer_NthBoundary(self, 0);
                TOVA_ASSERT(top != tova_handle_nil);
                if (top == tova_handle_nil)
                    return TOVA_TKNZ_E_ERROR;
                // The tokenizer holds its own handle beside the one in the stack, so both are
                // released separately.
                ReleaseBoundary(&self->fCurrentBoundary);
                self->fCurrentBoundary = FixedString_NewFS(top);
                // From here on text has been passed, and a delimiter needs a line break before it.
                self->fState = TOVA_INETMSG_S_PREAMBLE;
            }
            int32_t type = 0;
            const int32_t r = SearchDelimiter(self, text, eof, self->fCurrentBoundary, at_start,
                                              TOVA_MIMEMSGTKN_TYPE_PREAMBLE, &type);
            if (r == TOVA_TKNZ_E_TOOSHORT && at_start) {
                // The next call looks again for a delimiter at the first byte.
                self->fState = TOVA_INETMSG_S_MULTIPART;
                ReleaseBoundary(&self->fCurrentBoundary);
            }
            if (type == TOVA_MIMEMSGTKN_TYPE_DELIMITER)
                self->fState = TOVA_INETMSG_S_PART_HEADER;
            return r;
        }
        case TOVA_INETMSG_S_PART_BODY:
        case TOVA_INETMSG_S_PART_BODY_START: {
            int32_t type = 0;
            const int32_t r =
                SearchDelimiter(self, text, eof, self->fCurrentBoundary, tova_false, TOVA_MIMEMSGTKN_TYPE_BODY, &type);
            if (type == TOVA_MIMEMSGTKN_TYPE_DELIMITER) {
                self->fState = TOVA_INETMSG_S_PART_HEADER;
            } else if (type == TOVA_MIMEMSGTKN_TYPE_CLOSE_DELIMITER) {
                // The closed level leaves the stack, so its top is now the boundary of the
                // enclosing multipart, if there is one.
                TInetMsgTokenizer_PopBoundary(self);
                self->fState = TOVA_INETMSG_S_AFTER_CLOSE;
            } else if (type == TOVA_MIMEMSGTKN_TYPE_BODY && self->fState == TOVA_INETMSG_S_PART_BODY_START) {
                // Only the first piece of a part can begin with the empty line that ended its
                // header, so the state changes before that line is looked for.
                self->fState = TOVA_INETMSG_S_PART_BODY;
                tova_slice& whole = token->fBase.fWhole;
                const int32_t lb = TInetMsgTokenizer_LineBreak(&whole, eof, strict != 0);
                if (lb > 0) {
                    if (lb == whole.len)
                        return TOVA_TKNZ_E_INVAL;  // the empty line alone
                    // The token then starts behind the reading position, and the bytes before it
                    // are consumed along with it.
                    Advance(&whole, lb);
                }
            }
            return r;
        }
        case TOVA_INETMSG_S_AFTER_CLOSE: {
            const TFixedString top = TInetMsgTokenizer_NthBoundary(self, 0);
            // Nothing encloses the closed multipart, so what remains is epilogue.
            if (top == tova_handle_nil) {
                token->fBase.fID = TOVA_MIMEMSGTKN_TYPE_EPILOGUE;
                token->fBase.fWhole = text;
                return TOVA_TKNZ_OK;
            }
            int32_t type = 0;
            const int32_t r = SearchDelimiter(self, text, eof, top, tova_false, TOVA_MIMEMSGTKN_TYPE_BODY, &type);
            if (type == TOVA_MIMEMSGTKN_TYPE_DELIMITER || type == TOVA_MIMEMSGTKN_TYPE_CLOSE_DELIMITER) {
                ReleaseBoundary(&self->fCurrentBoundary);
                // Must come before the pop below, which deletes the handle in top.
                self->fCurrentBoundary = FixedString_NewFS(top);
                if (type == TOVA_MIMEMSGTKN_TYPE_DELIMITER)
                    self->fState = TOVA_INETMSG_S_PART_HEADER;
                else
                    TInetMsgTokenizer_PopBoundary(self);
            }
            return r;
        }
        default:
            return TOVA_TKNZ_E_ERROR;
        }
    }
}

}  // namespace

// Prepares the class record. The size has to be that of the whole derived record, as
// TTokenizer_New allocates by it. Flags set after this call reach the tokenizers initialised
// later.
void InetMsgTokenizer_Initialize(TInetMsgTokenizerClass* cls)
{
    TTokenizerClass_Setup(&cls->fBase, sizeof(TInetMsgTokenizer), InetMsgCurrentToken, InetMsgScan, InetMsgReset,
                          InetMsgInitialize, InetMsgTidy);
    cls->fFlags = 0;
}

// Starts at the body, for input that holds no header block. The stack is looked at right here, so
// a multipart's boundary has to be pushed first. Once the state has left the header, the call does
// nothing.
void TInetMsgTokenizer_SkipHeader(TInetMsgTokenizer* self)
{
    if (self->fState != TOVA_INETMSG_S_HEADER)
        return;
    TOVA_ASSERT(self->fCurrentBoundary == tova_handle_nil);
    const int32_t next = BodyState(self);
    // No header means no empty line to drop, so the state that looks for one is passed over.
    self->fState = next == TOVA_INETMSG_S_HEADER_END ? TOVA_INETMSG_S_BODY : next;
}

}  // namespace tova2
