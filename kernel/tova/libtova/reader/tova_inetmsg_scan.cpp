// Internet-message tokenizer: the RFC 822 and MIME lexical scanners.
//
// Each scanner works on [cursor, end) of a scan record. On "more input" the
// cursor is left where the scan began, so the caller repeats the same scan
// once more bytes have arrived.
#include "tova/libtova/reader/tova_inetmsg.h"

#include "tova/libtova/clib/tova_clib_slice.h"

#include "tova_inetmsg_internal.h"

namespace {

using namespace tova_inetmsg;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// RFC 822 specials.
bool IsSpecial(uint8_t c)
{
    switch (c) {
    case '(': case ')': case '<': case '>': case '@': case ',': case ';': case ':': case '\\': case '"':
    case '.': case '[': case ']':
        return true;
    default:
        return false;
    }
}

// The order of the tests decides: with `dotted` a '.' is accepted before the specials refuse it.
// Dotted words also stop at '/', '?' and '=', which is what splits a parameter such as
// charset=utf-8 behind its name.
bool IsAtomByte(uint8_t c, uint32_t flags, bool dotted)
{
    if (c <= 0x20 || c == 0x7F) return false;
    if (c >= 0x80) return (flags & TOVA_INETMSG_F_HIGH_ENDS) == 0;
    if (dotted && c == '.') return true;
    if (IsSpecial(c)) return false;
    if ((flags & (TOVA_INETMSG_F_NO_CFWS | TOVA_INETMSG_F_URL_ENDS)) && (c == '?' || c == '&' || c == '=')) return false;
    if (dotted && (c == '/' || c == '?' || c == '=')) return false;
    return true;
}

TTextSlice Range(const char* from, const char* to) { return TTextSlice{from, int32_t(to - from)}; }

const char* End(const TInetMsgScan* scan) { return scan->fCursor.s + scan->fCursor.len; }

void MoveTo(TInetMsgScan* scan, const char* p, const char* end) { scan->fCursor = Range(p, end); }

// Spaces, tabs and folding breaks from p; 1 when a line break ends the data
// and more may come (p then stands at it).
int32_t SkipFolding(const char*& p, const char* e, bool eof, uint32_t flags)
{
    // Running out of data is FOUND here, with p at e: LineBreakAt answers 0 there, so callers must
    // test for p >= e and `eof` themselves.
    for (;;) {
        if (p < e && IsBlank(*p)) {
            ++p;
            continue;
        }
        const int32_t lb = LineBreakAt(p, e, eof, flags);
        if (lb == kBreakNeedMore) return TOVA_INETMSG_MORE;
        if (lb > 0) {
            // A break counts as folding only if a blank follows, so the byte behind it must be
            // known. With `eof` the break is left unread, since nothing can continue the line.
            if (p + lb >= e) return eof ? TOVA_INETMSG_FOUND : TOVA_INETMSG_MORE;
            if (IsBlank(p[lb])) {
                p += lb + 1;
                continue;
            }
        }
        return TOVA_INETMSG_FOUND;
    }
}

// A quoted string, comment or domain literal at p (kinds as `allowed`); on
// success p is behind its closer. `found` tells whether one started at p.
int32_t ScanDelimitedAt(const char*& p, const char* e, bool eof, uint32_t flags, uint32_t allowed, bool& found)
{
    found = false;
    if (p >= e) return TOVA_INETMSG_FOUND;
    const char open = *p;
    char close = 0;
    if (open == '"' && (allowed & TOVA_INETMSG_W_QUOTED)) close = '"';
    else if (open == '(' && (allowed & TOVA_INETMSG_W_COMMENT)) close = ')';
    else if (open == '[' && (allowed & TOVA_INETMSG_W_DOMAIN)) close = ']';
    if (!close) return TOVA_INETMSG_FOUND;
    const int32_t more = eof ? TOVA_INETMSG_INVALID : TOVA_INETMSG_MORE;
    const char* q = p + 1;
    // Only comments nest, so the level moves just for parentheses: "(a(b)c)" takes it through 1,
    // 2, 1, 0 and ends at the last byte, while a quoted string or domain literal ends at its first
    // unescaped closer.
    int32_t level = 1;
    for (;;) {
        if (q >= e) return more;
        const char c = *q;
        // A backslash takes the next byte with it, whatever that is. This test has to precede the
        // one for the closer, or an escaped closer would end the item.
        if (c == '\\') {
            if (q + 1 >= e) return more;
            q += 2;
            continue;
        }
        if (c == close) {
            ++q;
            if (close == ')' && --level > 0) continue;
            // p is written here and nowhere else, so the failing exits leave the caller's position
            // at the opener.
            p = q;
            found = true;
            return TOVA_INETMSG_FOUND;
        }
        if (close == ')' && c == '(') {
            ++level;
            ++q;
            continue;
        }
        // A special byte of the item that nothing consumes ends it without its closer.
        if (c == open) return TOVA_INETMSG_INVALID;
        const int32_t lb = LineBreakAt(q, e, eof, flags);
        if (lb == kBreakNeedMore) return TOVA_INETMSG_MORE;
        if (lb == kBreakInvalid) return TOVA_INETMSG_INVALID;
        if (lb > 0) {
            if (q + lb >= e) return more;
            if (!IsBlank(q[lb])) return TOVA_INETMSG_INVALID;
            q += lb + 1;
            continue;
        }
        if ((flags & TOVA_INETMSG_F_HIGH_ENDS) && uint8_t(c) >= 0x80) return TOVA_INETMSG_INVALID;
        ++q;
    }
}

// Skips a mix of folding space and comments by alternating the two scanners until neither applies.
// p can have advanced even when the result is not FOUND, so callers work on a copy of the cursor
// and store it only on success. FOUND does not say that bytes remain: p may be at e.
int32_t SkipCFWS(const char*& p, const char* e, bool eof, uint32_t flags)
{
    if (flags & TOVA_INETMSG_F_NO_CFWS) return TOVA_INETMSG_FOUND;
    for (;;) {
        int32_t r = SkipFolding(p, e, eof, flags);
        if (r != TOVA_INETMSG_FOUND) return r;
        if (p >= e || *p != '(') return TOVA_INETMSG_FOUND;
        bool found = false;
        r = ScanDelimitedAt(p, e, eof, flags, TOVA_INETMSG_W_COMMENT, found);
        if (r != TOVA_INETMSG_FOUND) return r;
    }
}

// To the next ";" outside quoted strings, or to the end.
const char* NextSemicolon(const char* p, const char* e)
{
    // Semicolons in quotes do not separate: in `a="x;y";b` the walk stops at the second one. A
    // backslash inside the quotes skips the byte behind it, and a quote left open runs to e.
    while (p < e && *p != ';') {
        if (*p == '"') {
            for (++p; p < e && *p != '"'; ++p)
                if (*p == '\\' && p + 1 < e) ++p;
            if (p < e) ++p;
        } else {
            ++p;
        }
    }
    return p;
}

}  // namespace

namespace tova_inetmsg {

int32_t LineBreakAt(const char* p, const char* e, bool eof, uint32_t flags)
{
    if (p >= e) return 0;
    const bool strict = (flags & TOVA_INETMSG_F_CRLF_ONLY) != 0;
    if (*p == '\r') {
        if (p + 1 < e) return p[1] == '\n' ? 2 : (strict ? kBreakInvalid : 1);
        // A CR as the last byte may be the first half of CR LF. Taking it as a break now would
        // make an LF that arrives later look like a second, empty line.
        if (!eof) return kBreakNeedMore;
        return strict ? kBreakInvalid : 1;
    }
    if (*p == '\n') return strict ? kBreakInvalid : 1;
    return 0;
}

}  // namespace tova_inetmsg

// Turns the internal answers into error codes: 1 or 2 is the break's length, 0 means that other
// bytes stand at the cursor, and empty data is the end or would-block, depending on `eof`. The
// cursor does not move.
int32_t InetMsg_LineBreak(const TInetMsgScan* scan, tova_bool eof, tova_bool strict)
{
    const char* p = scan->fCursor.s;
    const char* e = End(scan);
    if (p >= e) return eof ? TOVA_E_EOF : TOVA_E_WOULDBLOCK;
    const int32_t lb = LineBreakAt(p, e, eof, strict ? uint32_t(TOVA_INETMSG_F_CRLF_ONLY) : 0u);
    if (lb == kBreakNeedMore) return TOVA_E_WOULDBLOCK;
    if (lb == kBreakInvalid) return TOVA_E_INVAL;
    return lb;
}

int32_t InetMsg_SkipFolding(TInetMsgScan* scan, tova_bool eof, uint32_t flags)
{
    const char* p = scan->fCursor.s;
    const char* e = End(scan);
    const int32_t r = SkipFolding(p, e, eof != 0, flags);
    // The cursor moves on MORE as well: the blanks passed are done with, and a repeated call goes
    // on at the unfinished break.
    MoveTo(scan, p, e);
    return r;
}

int32_t InetMsg_SkipCFWS(TInetMsgScan* scan, tova_bool eof, uint32_t flags)
{
    const char* p = scan->fCursor.s;
    const char* e = End(scan);
    const int32_t r = SkipCFWS(p, e, eof != 0, flags);
    if (r == TOVA_INETMSG_FOUND) MoveTo(scan, p, e);
    return r;
}

// FOUND with an empty fToken means that no item of the `allowed` kinds starts at the cursor.
// Otherwise the token includes both delimiters.
int32_t InetMsg_ScanDelimited(TInetMsgScan* scan, tova_bool eof, uint32_t flags, uint32_t allowed)
{
    const char* start = scan->fCursor.s;
    const char* p = start;
    const char* e = End(scan);
    bool found = false;
    const int32_t r = ScanDelimitedAt(p, e, eof != 0, flags, allowed, found);
    if (r != TOVA_INETMSG_FOUND) return r;
    scan->fToken = Range(start, p);
    MoveTo(scan, p, e);
    return TOVA_INETMSG_FOUND;
}

tova_bool InetMsg_IsAtomByte(uint8_t byte, uint32_t flags) { return IsAtomByte(byte, flags, false) ? tova_true : tova_false; }

// Reads one word with the folding space and comments around it. fToken gets the bare word and
// fSecond the whole stretch: "  foo (x) bar" gives "foo" and "  foo (x) ", with the cursor at
// "bar". The record is written only on FOUND, which lets callers repeat the scan from the same
// cursor.
int32_t InetMsg_ScanWord(TInetMsgScan* scan, tova_bool eof, uint32_t flags, uint32_t what)
{
    const char* start = scan->fCursor.s;
    const char* e = End(scan);
    const char* p = start;
    int32_t r = SkipCFWS(p, e, eof != 0, flags);
    if (r != TOVA_INETMSG_FOUND) return r;
    const char* word = p;
    if (p >= e) {
        if (!eof) return TOVA_INETMSG_MORE;
    } else if ((*p == '"' && (what & TOVA_INETMSG_W_QUOTED)) || (*p == '[' && (what & TOVA_INETMSG_W_DOMAIN))) {
        bool found = false;
        r = ScanDelimitedAt(p, e, eof != 0, flags, what & (TOVA_INETMSG_W_QUOTED | TOVA_INETMSG_W_DOMAIN), found);
        if (r != TOVA_INETMSG_FOUND) return r;
    } else if (what & (TOVA_INETMSG_W_ATOM | TOVA_INETMSG_W_DOTTED)) {
        const bool dotted = (what & TOVA_INETMSG_W_DOTTED) != 0;
        while (p < e && IsAtomByte(uint8_t(*p), flags, dotted)) ++p;
        // An atom has no closer, so one that touches the end of the data may still grow: "foo"
        // could become "foobar". It is complete only at `eof` or when a byte follows that cannot
        // belong to it.
        if (p >= e && !eof) return TOVA_INETMSG_MORE;
    }
    const char* word_end = p;
    // No word is not an error: the token is empty and the cursor stands at the end or at the byte
    // that no requested kind accepts. Callers test fToken.len and then look at that byte.
    if (word_end == word) {
        scan->fToken = Range(word, word);
        scan->fSecond = Range(start, word);
        MoveTo(scan, word, e);
        return TOVA_INETMSG_FOUND;
    }
    r = SkipCFWS(p, e, eof != 0, flags);
    if (r != TOVA_INETMSG_FOUND) return r;
    scan->fToken = Range(word, word_end);
    scan->fSecond = Range(start, p);
    MoveTo(scan, p, e);
    return TOVA_INETMSG_FOUND;
}

// Joins words separated by dots, where space and comments may surround each dot. fToken runs from
// the first word's start to the last word's end with whatever lies between, so "a . b" comes out
// whole, blanks included.
int32_t InetMsg_ScanDottedWords(TInetMsgScan* scan, tova_bool eof, uint32_t flags, uint32_t what)
{
    const TInetMsgScan entry = *scan;
    const char* e = End(scan);
    // The dotted kind is masked out so that ScanWord stops at each dot and the loop below can
    // demand a word on both sides of it.
    int32_t r = InetMsg_ScanWord(scan, eof, flags, what & ~uint32_t(TOVA_INETMSG_W_DOTTED));
    if (r != TOVA_INETMSG_FOUND) return r;
    if (scan->fToken.len == 0) return TOVA_INETMSG_FOUND;
    const char* first = scan->fToken.s;
    const char* last = first + scan->fToken.len;
    while (scan->fCursor.len > 0 && *scan->fCursor.s == '.') {
        const char* dot = scan->fCursor.s;
        MoveTo(scan, dot + 1, e);
        r = InetMsg_ScanWord(scan, eof, flags, what & ~uint32_t(TOVA_INETMSG_W_DOTTED));
        if (r == TOVA_INETMSG_MORE) {
            *scan = entry;
            return r;
        }
        if (r != TOVA_INETMSG_FOUND || scan->fToken.len == 0) {
            MoveTo(scan, dot, e);
            return TOVA_INETMSG_INVALID;
        }
        last = scan->fToken.s + scan->fToken.len;
    }
    scan->fToken = Range(first, last);
    scan->fSecond = Range(entry.fCursor.s, scan->fCursor.s);
    return TOVA_INETMSG_FOUND;
}

namespace {

// local-part ["@" domain] at the cursor; `need_at` refuses a lone local part.
int32_t ScanAddrSpec(TInetMsgScan* scan, bool eof, uint32_t flags, TTextSlice& out)
{
    // The cursor moves along and is not restored on failure; ScanMailbox puts its saved record
    // back on MORE. `out` is set on FOUND only and ends with the last word, without the space or
    // comments behind it.
    const char* e = End(scan);
    int32_t r = InetMsg_ScanDottedWords(scan, eof, flags, TOVA_INETMSG_W_ATOM | TOVA_INETMSG_W_QUOTED);
    if (r != TOVA_INETMSG_FOUND) return r;
    if (scan->fToken.len == 0) return scan->fCursor.len == 0 && !eof ? TOVA_INETMSG_MORE : TOVA_INETMSG_INVALID;
    const char* local = scan->fToken.s;
    const char* address_end = local + scan->fToken.len;
    if (scan->fCursor.len > 0 && *scan->fCursor.s == '@') {
        MoveTo(scan, scan->fCursor.s + 1, e);
        r = InetMsg_ScanDottedWords(scan, eof, flags, TOVA_INETMSG_W_ATOM | TOVA_INETMSG_W_DOMAIN);
        if (r != TOVA_INETMSG_FOUND) return r;
        if (scan->fToken.len == 0)
            return scan->fCursor.len == 0 && !eof ? TOVA_INETMSG_MORE : TOVA_INETMSG_INVALID;
        address_end = scan->fToken.s + scan->fToken.len;
    } else if (scan->fCursor.len == 0 && !eof) {
        // The end of the data leaves open whether an "@" follows, so a lone local part is accepted
        // only when another byte or `eof` settles it.
        return TOVA_INETMSG_MORE;
    } else if (flags & TOVA_INETMSG_F_NEED_AT) {
        return TOVA_INETMSG_INVALID;
    }
    out = Range(local, address_end);
    return TOVA_INETMSG_FOUND;
}

}  // namespace

// Whether the leading words are a display phrase or an address shows only at the byte behind them.
// They are therefore read first: a "<" makes them the phrase, and a single word without "<" is
// read again as an address. `Front Desk <desk>` gives "desk" in fToken and "Front Desk" in
// fSecond, provided the flags allow a lone local part.
int32_t InetMsg_ScanMailbox(TInetMsgScan* scan, tova_bool eof, uint32_t flags)
{
    const TInetMsgScan entry = *scan;
    const char* e = End(scan);
    int32_t words = 0;
    const char* phrase_start = nullptr;
    const char* phrase_end = nullptr;
    const char* last_word = nullptr;   // where the last phrase word itself starts
    const char* before_last = nullptr; // and where its scan started
    for (;;) {
        const char* before = scan->fCursor.s;
        const int32_t r = InetMsg_ScanWord(scan, eof, flags, TOVA_INETMSG_W_ATOM | TOVA_INETMSG_W_QUOTED);
        if (r != TOVA_INETMSG_FOUND) {
            *scan = entry;
            return r;
        }
        if (scan->fToken.len == 0) break;
        if (words++ == 0) phrase_start = scan->fToken.s;
        phrase_end = scan->fToken.s + scan->fToken.len;
        last_word = scan->fToken.s;
        before_last = before;
        if (scan->fCursor.len > 0 && (*scan->fCursor.s == '.' || *scan->fCursor.s == '@')) break;
    }
    const char c = scan->fCursor.len > 0 ? *scan->fCursor.s : 0;
    TTextSlice address{};
    if (c == '<') {
        const TTextSlice phrase = words ? Range(phrase_start, phrase_end) : Range(scan->fCursor.s, scan->fCursor.s);
        MoveTo(scan, scan->fCursor.s + 1, e);
        int32_t r = ScanAddrSpec(scan, eof != 0, flags, address);
        if (r == TOVA_INETMSG_FOUND) {
            const char* p = scan->fCursor.s;
            r = SkipCFWS(p, e, eof != 0, flags);
            if (r == TOVA_INETMSG_FOUND && (p >= e || *p != '>'))
                r = p >= e && !eof ? TOVA_INETMSG_MORE : TOVA_INETMSG_INVALID;
            if (r == TOVA_INETMSG_FOUND) {
                // Space and comments behind the ">" are skipped too, so ScanAddressList finds its
                // comma right at the cursor.
                ++p;
                r = SkipCFWS(p, e, eof != 0, flags);
            }
            if (r == TOVA_INETMSG_FOUND) {
                MoveTo(scan, p, e);
                scan->fToken = address;
                scan->fSecond = phrase;
                return TOVA_INETMSG_FOUND;
            }
        }
        if (r == TOVA_INETMSG_MORE) *scan = entry;
        return r;
    }
    if (words == 0) {
        if (scan->fCursor.len == 0 && !eof) {
            *scan = entry;
            return TOVA_INETMSG_MORE;
        }
        return TOVA_INETMSG_INVALID;
    }
    if (words > 1 && (c == '@' || c == '.')) {
        // Several words and no "<": the address can only start at the last one.
        MoveTo(scan, last_word, e);
        return TOVA_INETMSG_INVALID;
    }
    if (words > 1) {
        if (scan->fCursor.len == 0 && !eof) {
            *scan = entry;
            return TOVA_INETMSG_MORE;
        }
        return TOVA_INETMSG_INVALID;
    }
    // The one word was consumed as a phrase word; going back to where its scan began lets
    // ScanAddrSpec read it as the local part.
    MoveTo(scan, before_last, e);
    const int32_t r = ScanAddrSpec(scan, eof != 0, flags, address);
    if (r != TOVA_INETMSG_FOUND) {
        if (r == TOVA_INETMSG_MORE) *scan = entry;
        return r;
    }
    scan->fToken = address;
    scan->fSecond = Range(address.s, address.s);
    return TOVA_INETMSG_FOUND;
}

// Repeats ScanMailbox over a comma-separated list and reports it as one stretch; the single
// addresses are not handed out. A comma must be followed by another mailbox, so a trailing comma
// makes the list invalid at `eof`.
int32_t InetMsg_ScanAddressList(TInetMsgScan* scan, tova_bool eof, uint32_t flags)
{
    const TInetMsgScan entry = *scan;
    const char* e = End(scan);
    const char* first = nullptr;
    for (;;) {
        const int32_t r = InetMsg_ScanMailbox(scan, eof, flags);
        if (r != TOVA_INETMSG_FOUND) {
            if (r == TOVA_INETMSG_MORE) *scan = entry;
            return r;
        }
        if (!first) first = scan->fSecond.len ? scan->fSecond.s : scan->fToken.s;
        if (scan->fCursor.len == 0 || *scan->fCursor.s != ',') break;
        MoveTo(scan, scan->fCursor.s + 1, e);
    }
    const char* last = scan->fCursor.s;
    scan->fToken = Range(first, last);
    scan->fSecond = Range(entry.fCursor.s, last);
    return TOVA_INETMSG_FOUND;
}

// Takes text up to a break that is not folding and leaves the cursor on that break. Folded lines
// stay in the token as they are: "a\r\n b\r\nX" yields "a\r\n b", since the first break has a
// blank behind it and the second an X.
int32_t InetMsg_ScanUnstructured(TInetMsgScan* scan, tova_bool eof, uint32_t flags)
{
    const char* start = scan->fCursor.s;
    const char* e = End(scan);
    const char* p = start;
    for (;;) {
        if (p >= e) {
            if (!eof) return TOVA_INETMSG_MORE;
            break;
        }
        const int32_t lb = LineBreakAt(p, e, eof != 0, flags);
        if (lb == kBreakNeedMore) return TOVA_INETMSG_MORE;
        if (lb == kBreakInvalid) return TOVA_INETMSG_INVALID;
        if (lb > 0) {
            // Folding needs the byte after the break: wait for it.
            if (p + lb >= e) {
                if (!eof) return TOVA_INETMSG_MORE;
                break;
            }
            if (IsBlank(p[lb])) {
                p += lb + 1;
                continue;
            }
            break;
        }
        if ((flags & TOVA_INETMSG_F_HIGH_ENDS) && uint8_t(*p) >= 0x80) break;
        ++p;
    }
    scan->fToken = Range(start, p);
    MoveTo(scan, p, e);
    return TOVA_INETMSG_FOUND;
}

// Splits one field into name (fSecond) and value (fToken) and consumes its line break. The value
// starts directly behind the colon, so "Subject: hi" gives " hi" with its blank. A line that is no
// field answers INVALID but is still put into fToken and passed over, with an empty fSecond, so
// the caller can go on with the next line.
int32_t InetMsg_ScanHeaderField(TInetMsgScan* scan, tova_bool eof, uint32_t flags)
{
    const char* start = scan->fCursor.s;
    const char* e = End(scan);
    const char* p = start;
    bool valid = true;
    while (p < e && *p != ':') {
        const uint8_t c = uint8_t(*p);
        if (c <= 0x20 || c == 0x7F || (c >= 0x80 && (flags & TOVA_INETMSG_F_HIGH_ENDS))) {
            valid = false;
            break;
        }
        ++p;
    }
    if (valid && p >= e && !eof) return TOVA_INETMSG_MORE;
    if (valid && (p >= e || p == start)) valid = false;
    if (valid) {
        const TTextSlice name = Range(start, p);
        // A separate record keeps `scan` untouched until the field is known to be complete.
        TInetMsgScan value{Range(p + 1, e), {}, {}};
        const int32_t r = InetMsg_ScanUnstructured(&value, eof, flags);
        if (r == TOVA_INETMSG_MORE) return r;
        if (r == TOVA_INETMSG_FOUND) {
            const char* q = value.fCursor.s;
            const int32_t lb = LineBreakAt(q, e, eof != 0, flags);
            // ScanUnstructured can also stop at a high byte. Then neither a break nor the end is
            // here, and the line is handled as no field.
            if (lb > 0 || q >= e) {
                scan->fToken = value.fToken;
                scan->fSecond = name;
                MoveTo(scan, q + (lb > 0 ? lb : 0), e);
                return TOVA_INETMSG_FOUND;
            }
        }
    }
    // Not a field: skip to the end of its unfolded line, the break included.
    p = start;
    for (;;) {
        if (p >= e) {
            if (!eof) return TOVA_INETMSG_MORE;
            break;
        }
        const int32_t lb = LineBreakAt(p, e, eof != 0, flags);
        if (lb == kBreakNeedMore) return TOVA_INETMSG_MORE;
        if (lb > 0) {
            if (p + lb >= e) {
                if (!eof) return TOVA_INETMSG_MORE;
                p += lb;
                break;
            }
            // A break at the very start is an empty line of its own, so a blank behind it does not
            // join the next line to it.
            if (IsBlank(p[lb]) && p != start) {
                p += lb + 1;
                continue;
            }
            p += lb;
            break;
        }
        ++p;
    }
    scan->fToken = Range(start, p);
    scan->fSecond = Range(start, start);
    MoveTo(scan, p, e);
    return TOVA_INETMSG_INVALID;
}

// What precedes the first ";" is passed over, be it a media type or nothing. In `text/plain;
// charset="a;b"; x=y` fSecond becomes charset, fToken "a;b" with its quotes, and the cursor stops
// at the last ";", ready for x.
int32_t InetMsg_ScanParameter(TInetMsgScan* scan, tova_bool eof, uint32_t flags)
{
    const char* e = End(scan);
    const char* p = NextSemicolon(scan->fCursor.s, e);
    if (p >= e) {
        if (!eof) return TOVA_INETMSG_MORE;
        scan->fToken = Range(e, e);
        scan->fSecond = Range(e, e);
        MoveTo(scan, e, e);
        return TOVA_INETMSG_INVALID;
    }
    const char* after = p + 1;
    const char* next = NextSemicolon(after, e);
    if (next >= e && !eof) return TOVA_INETMSG_MORE;
    auto invalid = [&]() {
        scan->fToken = Range(after, after);
        scan->fSecond = Range(after, after);
        // A bad parameter is passed over as well, so the following call reads the one behind the
        // next ";".
        MoveTo(scan, next, e);
        return TOVA_INETMSG_INVALID;
    };
    TInetMsgScan word{Range(after, next), {}, {}};
    // The range between the semicolons is complete, so the inner scans run with `eof` true and do
    // not wait for input.
    if (InetMsg_ScanWord(&word, tova_true, flags, TOVA_INETMSG_W_DOTTED) != TOVA_INETMSG_FOUND || word.fToken.len == 0)
        return invalid();
    const TTextSlice attribute = word.fToken;
    const char* q = word.fCursor.s;
    if (q >= next || *q != '=') return invalid();
    ++q;
    if (SkipCFWS(q, next, true, flags) != TOVA_INETMSG_FOUND) return invalid();
    const char* value = q;
    const char* value_end;
    if (q < next && *q == '"') {
        bool found = false;
        if (ScanDelimitedAt(q, next, true, flags, TOVA_INETMSG_W_QUOTED, found) != TOVA_INETMSG_FOUND)
            return invalid();
        value_end = q;
    } else {
        value_end = next;
        while (value_end > value && uint8_t(value_end[-1]) <= 0x20) --value_end;
    }
    scan->fToken = Range(value, value_end);
    scan->fSecond = attribute;
    MoveTo(scan, next, e);
    return TOVA_INETMSG_FOUND;
}

// MORE means here that the header is over, not that input is missing, since the data is scanned
// with `eof` set. The empty line that ends the header stays unread. INVALID reports a line that is
// no field and has already been passed over.
int32_t TInetMsgTokenizer_NextField(TInetMsgScan* scan, uint32_t flags)
{
    const char* p = scan->fCursor.s;
    const char* e = End(scan);
    if (p >= e || LineBreakAt(p, e, true, flags) > 0) {
        scan->fToken = Range(p, p);
        scan->fSecond = Range(p, p);
        return TOVA_INETMSG_MORE;
    }
    return InetMsg_ScanHeaderField(scan, tova_true, flags);
}

int32_t TInetMsgTokenizer_NextParam(TInetMsgScan* scan, uint32_t flags)
{
    // Malformed parameters are skipped silently. The loop ends because each failed scan moves the
    // cursor to a later ";" or to the end.
    while (scan->fCursor.len > 0)
        if (InetMsg_ScanParameter(scan, tova_true, flags) == TOVA_INETMSG_FOUND) return TOVA_INETMSG_FOUND;
    return TOVA_INETMSG_MORE;
}
