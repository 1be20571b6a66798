// The operator's mail-address recogniser: bare addresses and "mailto:"
// links in plain text, read by the RFC 822 mailbox grammar over the
// internet-message word scanners.
#include "package/brek2/package/tova_tokenizer_ptext_brek2.h"

#include <initializer_list>

#include "tova/libtova/reader/tova_tokenizer_inetmsg.h"

namespace tova2 {

namespace {

constexpr int32_t kFound = TOVA_BREK2_MAILBOX_FOUND, kMore = TOVA_BREK2_MAILBOX_MORE, kNone = TOVA_BREK2_MAILBOX_NONE;

inline const char* End(const tova_slice& s) { return s.s + s.len; }
inline tova_slice Span(const char* from, const char* to) { return tova_slice{from, int32_t(to - from)}; }
inline void Advance(tova_slice* s, int32_t n) { s->s += n, s->len -= n; }
inline bool At(const tova_slice& s, char c) { return s.len > 0 && s.s[0] == c; }

int32_t Lexical(uint32_t flags) { return (flags & TOVA_BREK2_MAILBOX_NO_CFWS) ? TOVA_INETMSG_F_NO_CFWS : 0; }

void PassURLChars(tova_slice* rest, uint32_t flags)
{
    if (!(flags & TOVA_BREK2_MAILBOX_URL)) return;
    while (rest->len > 0 && (rest->s[0] == '&' || rest->s[0] == '=' || rest->s[0] == '?'))
        Advance(rest, 1);
}

void Empty(TBrek2MailScan* scan)
{
    scan->fMailbox = scan->fAddrSpec = tova_slice{scan->fRest.s, 0};
    scan->fDisplayLength = 0;
}

// One word (atom or quoted string, or sub-domain) at the rest.
int32_t Word(tova_slice* rest, tova_bool complete, uint32_t flags, int32_t kinds, tova_slice* out_word)
{
    tova_slice ss[3] = {*rest, {nullptr, 0}, {nullptr, 0}};
    const int32_t r = TInetMsgTokenizer_ScanWord(ss, complete, Lexical(flags), kinds);
    if (r == TOVA_INETMSG_FOUND) {
        *rest = ss[0];
        *out_word = ss[1];
        return kFound;
    }
    if (r == TOVA_INETMSG_MORE) return kMore;
    // A lone byte that starts no word stays for the caller to read.
    const int32_t taken = int32_t(ss[0].s - rest->s);
    if (!(taken == 1 && rest->s[0] != '"')) *rest = ss[0];
    return kNone;
}

bool IsBlank(uint8_t b) { return b <= 0x20 || b == 0x7F; }
bool IsSpecial(uint8_t b)
{
    for (const char c : {'(', ')', '<', '>', '@', ',', ';', ':', '\\', '"', '.', '[', ']'})
        if (b == uint8_t(c)) return true;
    return false;
}
// A byte that ends a field's name or a text value.
bool EndsText(uint8_t b) { return b == '&' || IsBlank(b); }

bool IsWord(const char* text, int32_t length, const char* word)
{
    return tova_ss_iequal_ss(text, length, word, tova_strlen(word)) != 0;
}

}  // namespace

int32_t TPTextMailTokenizer_ScanDottedWords(TBrek2MailScan* scan, tova_bool complete, uint32_t flags)
{
    tova_slice* rest = &scan->fRest;
    const char* start = rest->s;
    int32_t result = kFound;
    while (rest->len > 0) {
        while (At(*rest, '.'))
            Advance(rest, 1);
        tova_slice ss[3] = {*rest, {nullptr, 0}, {nullptr, 0}};
        const int32_t r = TInetMsgTokenizer_ScanWord(ss, complete, Lexical(flags), TOVA_INETMSG_K_ATOM | TOVA_INETMSG_K_QUOTED);
        if (r == TOVA_INETMSG_FOUND) {
            *rest = ss[0];
            if (At(*rest, '.')) continue;
            result = rest->len > 0 || complete ? kFound : kMore;
        } else if (r == TOVA_INETMSG_INVALID) {
            // A lone byte that starts no word ends the run before it.
            const int32_t taken = int32_t(ss[0].s - rest->s);
            if (taken == 1 && rest->s[0] != '"') {
                result = kFound;
            } else {
                *rest = ss[0];
                result = kNone;
            }
        } else {
            result = r;
        }
        break;
    }
    scan->fMailbox = scan->fAddrSpec = Span(start, rest->s);
    return result;
}

int32_t TBrek2Mailbox_ScanLocalPart(TBrek2MailScan* scan, tova_bool complete, uint32_t flags)
{
    if (flags & TOVA_BREK2_MAILBOX_DOTTED_WORDS) return TPTextMailTokenizer_ScanDottedWords(scan, complete, flags);
    tova_slice* rest = &scan->fRest;
    const char* start = rest->s;
    const char* end = start;
    for (;;) {
        while (At(*rest, '.'))
            Advance(rest, 1);
        PassURLChars(rest, flags);
        if (rest->len == 0) {
            if (!complete) return kMore;
            break;
        }
        if (rest->s[0] == '@') break;
        tova_slice word;
        const int32_t r = Word(rest, complete, flags, TOVA_INETMSG_K_ATOM | TOVA_INETMSG_K_QUOTED, &word);
        if (r == kMore) return kMore;
        if (r == kNone) break;
        end = End(word);
        PassURLChars(rest, flags);
        if (!At(*rest, '.')) break;
    }
    scan->fMailbox = Span(start, rest->s);
    scan->fAddrSpec = Span(start, end);
    return kFound;
}

int32_t TBrek2Mailbox_ScanDomain(TBrek2MailScan* scan, tova_bool complete, uint32_t flags)
{
    tova_slice* rest = &scan->fRest;
    const char* start = rest->s;
    const char* end = start;
    for (;;) {
        PassURLChars(rest, flags);
        const tova_slice before = *rest;
        tova_slice word;
        const int32_t r = Word(rest, complete, flags, TOVA_INETMSG_K_ATOM | TOVA_INETMSG_K_DOMAIN_LITERAL, &word);
        if (r == kMore) return kMore;
        if (r == kNone || word.len == 0) {
            // A full stop without a sub-domain after it: the scan ends on it,
            // with the sub-domains before it as what was found.
            *rest = end > start ? Span(end, End(before)) : before;
            scan->fMailbox = scan->fAddrSpec = Span(start, end);
            return kNone;
        }
        end = End(word);
        PassURLChars(rest, flags);
        if (rest->len == 0 && !complete) return kMore;
        if (!At(*rest, '.')) break;
        Advance(rest, 1);
    }
    scan->fMailbox = scan->fAddrSpec = Span(start, end);
    return kFound;
}

int32_t TBrek2Mailbox_Scan(TBrek2MailScan* scan, tova_bool complete, uint32_t flags)
{
    tova_slice* rest = &scan->fRest;
    const char* start = rest->s;
    const char* const text_end = End(*rest);
    const bool strict = (flags & TOVA_BREK2_MAILBOX_ADDR_SPEC) != 0;
    auto fail = [&](int32_t r) {
        Empty(scan);
        return r;
    };
    // 1. Local parts; those before the last one are the display phrase.
    const char* local_start = rest->s;
    tova_slice local{rest->s, 0};
    for (;;) {
        local_start = rest->s;
        TBrek2MailScan part{*rest, {}, {}, 0};
        const int32_t r = TBrek2Mailbox_ScanLocalPart(&part, complete, flags);
        if (r == kMore) return fail(kMore);
        const bool moved = part.fRest.s != rest->s;
        *rest = part.fRest;
        local = part.fAddrSpec;
        if (rest->len == 0 || rest->s[0] == '@' || rest->s[0] == '<' || rest->s[0] == ',') break;
        if (!moved) return fail(kNone);
    }
    const bool phrase = local_start > start;
    tova_slice addr{local.s, 0};
    const char* mailbox_end = rest->s;
    int32_t display = 0;
    if (At(*rest, '<')) {
        // 2. An angle address after its display part.
        display = int32_t(rest->s - start);
        Advance(rest, 1);
        const char* inner = rest->s;
        TBrek2MailScan part{*rest, {}, {}, 0};
        const int32_t r = TBrek2Mailbox_ScanLocalPart(&part, complete, flags);
        if (r == kMore) return fail(kMore);
        if (part.fAddrSpec.len == 0) return fail(part.fRest.len == 0 && !complete ? kMore : kNone);
        *rest = part.fRest;
        if (rest->len == 0) return fail(complete ? kNone : kMore);
        if (rest->s[0] == '>') {
            if (strict) return fail(kNone);
            addr = part.fAddrSpec;
        } else if (rest->s[0] == '@') {
            Advance(rest, 1);
            TBrek2MailScan domain{*rest, {}, {}, 0};
            const int32_t d = TBrek2Mailbox_ScanDomain(&domain, complete, flags);
            if (d == kMore) return fail(kMore);
            if (d == kFound && domain.fRest.len == 0 && !complete) return fail(kMore);
            if (d != kFound || !At(domain.fRest, '>')) {
                *rest = Span(inner, text_end);
                return fail(kNone);
            }
            *rest = domain.fRest;
            addr = Span(part.fAddrSpec.s, End(domain.fAddrSpec));
        } else {
            return fail(kNone);
        }
        Advance(rest, 1);
        mailbox_end = rest->s;
        if (!(flags & TOVA_BREK2_MAILBOX_NO_CFWS)) {
            tova_slice ss[3] = {*rest, {nullptr, 0}, {nullptr, 0}};
            const int32_t r2 = TInetMsgTokenizer_SkipCFWS(ss, complete, 0);
            if (r2 == TOVA_INETMSG_MORE) return fail(kMore);
            if (r2 == TOVA_INETMSG_FOUND) *rest = ss[0];
        }
    } else {
        // 3. An address without angle brackets.
        if (local.len == 0) return fail(kNone);
        if (At(*rest, '@')) {
            Advance(rest, 1);
            TBrek2MailScan domain{*rest, {}, {}, 0};
            const int32_t d = TBrek2Mailbox_ScanDomain(&domain, complete, flags);
            if (d == kMore) return fail(kMore);
            if (domain.fAddrSpec.len > 0) {
                *rest = domain.fRest;
                addr = Span(local.s, End(domain.fAddrSpec));
            } else {
                addr = Span(local.s, rest->s);
            }
            mailbox_end = End(addr);
        } else {
            if (strict) return fail(kNone);
            if (phrase) {
                if (flags & TOVA_BREK2_MAILBOX_NO_CFWS) *rest = Span(local_start, text_end);
                return fail(kNone);
            }
            addr = local;
            mailbox_end = End(addr);
        }
    }
    // 4. The address found.
    if (addr.len <= 0) return fail(kNone);
    if (strict && addr.s[addr.len - 1] == '@') return fail(kNone);
    scan->fMailbox = Span(start, mailbox_end);
    scan->fAddrSpec = addr;
    scan->fDisplayLength = display;
    return kFound;
}

int32_t TBrek2Mailbox_ScanList(TBrek2MailScan* scan, tova_bool complete, uint32_t flags)
{
    tova_slice* rest = &scan->fRest;
    const char* start = rest->s;
    const char* found_end = nullptr;
    for (;;) {
        TBrek2MailScan one{*rest, {}, {}, 0};
        const int32_t r = TBrek2Mailbox_Scan(&one, complete, flags);
        if (r == kMore) return kMore;
        if (r == kNone) {
            if (found_end == nullptr) *rest = one.fRest;
            break;
        }
        *rest = one.fRest;
        found_end = End(one.fMailbox);
        if (rest->len == 0) {
            if (!complete) return kMore;
            break;
        }
        if (rest->s[0] != ',') break;
        Advance(rest, 1);
        if (rest->len == 0 && !complete) return kMore;
    }
    if (found_end == nullptr) {
        scan->fMailbox = scan->fAddrSpec = Span(start, rest->s);
        scan->fDisplayLength = 0;
        return kNone;
    }
    rest->len = int32_t(End(*rest) - found_end);
    rest->s = found_end;
    scan->fMailbox = scan->fAddrSpec = Span(start, found_end);
    scan->fDisplayLength = 0;
    return kFound;
}

namespace {

constexpr uint32_t kLinkFlags = TOVA_BREK2_MAILBOX_NO_CFWS | TOVA_BREK2_MAILBOX_ADDR_SPEC;

uint32_t LinkFlags(int32_t options)
{
    return kLinkFlags | ((options & TOVA_BREK2_MAIL_DOTTED_WORDS) ? uint32_t(TOVA_BREK2_MAILBOX_DOTTED_WORDS) : 0u);
}

struct TRun {
    const char* fStart;
    const char* fEnd;    // of the run, or of the token's room when cut
    bool fComplete;      // nothing more can join the run
};

// The address list at `from`: its end, nil when none; `out_stop` is where
// the scan stopped and `out_seen` what it looked at.
int32_t List(const TRun& run, const char* from, uint32_t flags, const char** out_end, tova_slice* out_seen)
{
    TBrek2MailScan scan{Span(from, run.fEnd), {}, {}, 0};
    const int32_t r = TBrek2Mailbox_ScanList(&scan, run.fComplete, flags);
    *out_end = r == kFound ? End(scan.fMailbox) : nullptr;
    *out_seen = Span(from, scan.fRest.s > from ? scan.fRest.s : from);
    if (r == kNone && scan.fMailbox.len > out_seen->len) *out_seen = scan.fMailbox;
    return r;
}

// The fields after a "?" at `at - 1`: the end of the last one taken (or
// `at - 1` when none is), -1 when more text decides.
const char* Fields(const TRun& run, const char* at, int32_t options, bool* out_more)
{
    const char* done = at - 1;
    for (;;) {
        const char* name_end = at;
        while (name_end < run.fEnd && *name_end != '=' && !EndsText(uint8_t(*name_end)))
            ++name_end;
        if (name_end >= run.fEnd && !run.fComplete) return *out_more = true, done;
        if (name_end >= run.fEnd || *name_end != '=') return done;
        const int32_t n = int32_t(name_end - at);
        const char* value_end = name_end + 1;
        if (IsWord(at, n, "to") || IsWord(at, n, "from") || IsWord(at, n, "cc") || IsWord(at, n, "bcc")) {
            tova_slice seen;
            const int32_t r = List(run, name_end + 1, LinkFlags(options) | TOVA_BREK2_MAILBOX_URL, &value_end, &seen);
            if (r == kMore) return *out_more = true, done;
            if (r != kFound) return done;
        } else if (IsWord(at, n, "body") || IsWord(at, n, "subject") || (options & TOVA_BREK2_MAIL_ANY_FIELD)) {
            while (value_end < run.fEnd && !EndsText(uint8_t(*value_end)))
                ++value_end;
            if (value_end >= run.fEnd && !run.fComplete) return *out_more = true, done;
        } else {
            return done;
        }
        done = value_end;
        if (value_end >= run.fEnd || *value_end != '&') return done;
        at = value_end + 1;
    }
}

}  // namespace

int32_t TBrek2MailTokenizer_Recognize(const TMailAddressRecogniser* recogniser, const TBrek2TextWindow* window,
                                      tova_slice* out_token)
{
    const char* text = window->fStart;
    const char* const end = window->fEnd;
    *out_token = tova_slice{text, 0};
    if (text >= end) return window->fComplete ? kNone : kMore;
    // 1. Blanks are no token.
    const char* p = text;
    while (p < end && IsBlank(uint8_t(*p)))
        ++p;
    if (p > text) return *out_token = Span(text, p), kNone;
    // 2. The run of non-blank bytes.
    while (p < end && !IsBlank(uint8_t(*p)))
        ++p;
    const TRun whole{text, p, p < end || window->fComplete != 0};
    const int32_t max = recogniser != nullptr ? recogniser->fMaxLength : -1;
    const int32_t options = recogniser != nullptr ? recogniser->fFlags : 0;
    const char* from = text;
    while (from < whole.fEnd) {
        const char* hit = from;
        while (hit < whole.fEnd && *hit != ':' && *hit != '@')
            ++hit;
        if (hit >= whole.fEnd) break;
        const char* start = from;
        const char* list = from;
        bool fields_now = false;
        if (*hit == ':') {
            if (hit - from < 6 || !IsWord(hit - 6, 6, "mailto")) {
                from = hit + 1;
                continue;
            }
            start = hit - 6;
            list = hit + 1;
            fields_now = list < whole.fEnd && *list == '?';
        }
        // The token cannot grow past its room.
        TRun run = whole;
        if (max > 0 && run.fEnd - start > max) run.fEnd = start + max, run.fComplete = true;
        const uint32_t flags = LinkFlags(options) | (*hit == ':' ? uint32_t(TOVA_BREK2_MAILBOX_URL) : 0u);
        const char* token_end = list;
        if (!fields_now) {
            tova_slice seen;
            const int32_t r = List(run, list, flags, &token_end, &seen);
            if (r == kMore) return kMore;
            if (r != kFound) {
                // 3. Nothing here: the search goes on behind what was looked at.
                const char* quote = static_cast<const char*>(tova_mem_find(seen.s, '"', seen.len));
                const char* next = quote != nullptr ? quote + 1 : End(seen);
                if (quote == nullptr && next < whole.fEnd && !IsBlank(uint8_t(*next)) && !IsSpecial(uint8_t(*next)))
                    ++next;
                // A scan stopped by the token's room is inside one long word:
                // no tail of that word is an address of its own.
                if (run.fEnd < whole.fEnd && End(seen) >= run.fEnd) {
                    next = run.fEnd;
                    while (next < whole.fEnd && !IsSpecial(uint8_t(*next)))
                        ++next;
                }
                if (next - 7 > from && IsWord(next - 7, 7, "mailto:")) next -= 7;
                from = next > from ? next : hit + 1;
                continue;
            }
        }
        // 4. Fields.
        if (token_end < run.fEnd && *token_end == '?') {
            bool more = false;
            const char* fields_end = Fields(run, token_end + 1, options, &more);
            if (more) return kMore;
            token_end = fields_end > token_end ? fields_end : token_end;
        }
        // 5. The token.
        if (token_end > start) return *out_token = Span(start, token_end), kFound;
        from = hit + 1;
    }
    if (!whole.fComplete) return kMore;
    *out_token = Span(text, whole.fEnd);
    return kNone;
}

namespace {

int32_t MailScan(TTokenizer* tokenizer, TReaderInput* input)
{
    auto* own = reinterpret_cast<TRecogniser*>(tokenizer);
    const auto* cls = reinterpret_cast<const TMailAddressRecogniser*>(tokenizer->fClass);
    const TBrek2TextWindow window{input->fData + input->fPosition, input->fData + input->fLength,
                                  TReaderInput_HasEOF(input)};
    tova_slice token;
    const int32_t r = TBrek2MailTokenizer_Recognize(cls, &window, &token);
    if (r == kMore) return TOVA_TKNZ_E_TOOSHORT;
    own->fToken.fWhole = token;
    return r == kFound ? TOVA_TKNZ_OK : TOVA_TKNZ_E_INVAL;
}

}  // namespace

void TBrek2MailTokenizer_Initialize(TMailAddressRecogniser* recogniser)
{
    MailAddressRecogniser_Initialize(recogniser);
    recogniser->fBase.fScan = MailScan;
}

}  // namespace tova2
