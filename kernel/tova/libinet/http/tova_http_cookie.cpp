// Cookie store: Set-Cookie parsing, validation and storing, the Cookie
// header value, and the saved text lines.
#include "tova/libinet/http/tova_http_cookie.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

constexpr uint32_t kInitialOptions = 0x56;
// The largest length that fits the int16_t fields NewEntry fills.
constexpr int32_t kShortMax = 32767;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the same bytes, so it lives no longer than the caller's text. A range
// of blanks gives length 0.
TCookieText Trim(const char* s, const char* e)
{
    while (s < e && IsSpace(*s))
        ++s;
    while (e > s && IsSpace(e[-1]))
        --e;
    return {s, int32_t(e - s)};
}

bool EqualNoCase(TCookieText a, const char* b, int32_t b_length)
{
    return tova_ss_istreq_ss(a.s, a.len, b, b_length) != 0;
}

// The host and path of a URL; a path of one character or none is "/".
void SplitURL(const char* url, int32_t length, TCookieText* host, TCookieText* path)
{
    TURLStringParts parts;
    URLString_Parse(url, length, &parts);
    *host = {parts.fPart[TOVA_URLPART_HOST].fText, parts.fPart[TOVA_URLPART_HOST].fLength};
    *path = {parts.fPart[TOVA_URLPART_PATH].fText, parts.fPart[TOVA_URLPART_PATH].fLength};
    // The literal has static storage, so this view stays valid after the call, whatever happens to
    // the URL.
    if (path->len <= 1)
        *path = {"/", 1};
}

bool IsHTTPURL(const char* url, int32_t length)
{
    return tova_ss_iprefix_cs(url, length, "http:") || tova_ss_iprefix_cs(url, length, "https:");
}

// ---- Parsing -------------------------------------------------------------------------------------
struct Item {
    // Trimmed, without the stop character; quotes around a quoted string are still there.
    TCookieText fText;
    char fTerm;  // '=', ';', ',' or 0 at the end
    // When set, fText is empty and the parser's cursor has not moved past the item.
    bool fError;
};

// Collects one item up to the first stop character; a quoted string, where
// quotes are special, is one unit whose separators do not count.
Item Collect(THTTPCookieParser* p, const char* stops, bool special, bool quote_error)
{
    // The scan works on a local pointer and writes fCursor back at the end, once the item is known
    // to be well formed.
    const char* start = p->fCursor;
    const char* c = start;
    while (c < p->fEnd) {
        if (*c == '"') {
            if (quote_error)
                return {{start, 0}, 0, true};
            // With special set, x="a;b" yields the value "a;b" in one piece; without it the quote
            // is an ordinary character and the value stops at the semicolon.
            if (special) {
                // The count is the number of bytes after the opening quote. A quote in last place
                // gives 0, finds nothing and becomes an error.
                const char* close = static_cast<const char*>(memchr(c + 1, '"', size_t(p->fEnd - c - 1)));
                if (!close)
                    return {{start, 0}, 0, true};
                c = close + 1;
                continue;
            }
        }
        // strchr also finds the zero that ends stops, so a zero byte in the text ends the item
        // too, with fTerm 0.
        if (strchr(stops, *c))
            break;
        ++c;
    }
    Item item{Trim(start, c), c < p->fEnd ? *c : char(0), false};
    if (c < p->fEnd)
        ++c;
    // Blanks after the separator are consumed now, so the next item starts on its first character
    // and the end tests see the true end.
    while (c < p->fEnd && IsSpace(*c))
        ++c;
    // A closing semicolon, as in "a=b;", counts as the end, so the caller does not go on to
    // collect an empty attribute.
    if (item.fTerm == ';' && c >= p->fEnd)
        item.fTerm = 0;
    p->fCursor = c;
    return item;
}

// The last year a saved line can carry: its date is read back with four year digits.
constexpr int32_t kLastSavedYear = 9999;

// kSecure takes effect in THTTPCookieParser_Next, because it needs no value; the kinds that carry
// one go through Apply.
enum Attribute { kUnknown, kComment, kDomain, kExpires, kMaxAge, kPath, kSecure, kVersion };

// A name whose option bit is set is reported as kUnknown: its value is still consumed, but has no
// effect. An ignored version therefore does not turn commas into separators either.
Attribute AttributeOf(TCookieText name, uint32_t options)
{
    struct Row {
        const char* fName;
        Attribute fKind;
        // Option bits that switch the row off; with 0 no option can.
        uint32_t fIgnoredBy;
    };
    static constexpr Row kRows[] = {{"comment", kComment, 0}, {"domain", kDomain, 0},
                                    {"expires", kExpires, TOVA_HTTPCOOKIE_OPT_NO_EXPIRES},
                                    {"max-age", kMaxAge, TOVA_HTTPCOOKIE_OPT_NO_MAXAGE},
                                    {"path", kPath, 0}, {"secure", kSecure, 0},
                                    {"version", kVersion, TOVA_HTTPCOOKIE_OPT_NO_VERSION}};
    for (const Row& row : kRows)
        if (EqualNoCase(name, row.fName, int32_t(strlen(row.fName))))
            return (options & row.fIgnoredBy) ? kUnknown : row.fKind;
    return kUnknown;
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "Wdy, DD-Mon-YYYY HH:MM:SS GMT" and its form with blanks: exactly 29 characters.
bool IsExpiresForm(TCookieText t)
{
    // In this pattern 'a' stands for a letter, '9' for a digit and '_' for a blank or hyphen;
    // other characters stand for themselves. "Sun, 06-Nov-1994 08:49:37 GMT" fits. Whether the
    // names and numbers make sense is left to tova_time_parse.
    static constexpr char kShape[] = "aaa, 99_aaa_9999 99:99:99 aaa";
    if (t.len != 29)
        return false;
    for (int32_t i = 0; i < 29; ++i) {
        const char c = t.s[i], k = kShape[i];
        const bool ok = k == 'a' ? IsAlpha(c) : k == '9' ? IsDigit(c) : k == '_' ? (c == ' ' || c == '-') : c == k;
        if (!ok)
            return false;
    }
    return true;
}

// Reads leading digits and holds the result at 2147483647 instead of overflowing; the clamp at
// each step also keeps the 64-bit product small. "12x" returns 12 and "-5" returns 0, both with
// out_whole false, as is an empty text.
int32_t ReadNumber(TCookieText t, bool* out_whole)
{
    int64_t n = 0;
    int32_t i = 0;
    for (; i < t.len && IsDigit(t.s[i]); ++i) {
        n = n * 10 + (t.s[i] - '0');
        if (n > 2147483647)
            n = 2147483647;
    }
    *out_whole = t.len > 0 && i == t.len;
    return int32_t(n);
}

// Attributes are applied in header order, so a repeated one overwrites the earlier. Max-Age and
// Expires share fExpires, and the later of the two that takes effect decides. The texts stored are
// views into the header.
void Apply(THTTPCookieParser* p, THTTPCookie* cookie, Attribute kind, TCookieText value)
{
    switch (kind) {
    case kComment:
        cookie->fComment = HTTPCookie_Unquote(value);
        break;
    case kDomain:
        cookie->fDomain = HTTPCookie_Unquote(value);
        cookie->fFlag |= TOVA_HTTPCOOKIE_DOMAIN;
        break;
    case kPath:
        cookie->fPath = HTTPCookie_Unquote(value);
        cookie->fFlag |= TOVA_HTTPCOOKIE_PATH;
        break;
    case kMaxAge: {
        const TCookieText t = HTTPCookie_Unquote(value);
        const TCookieText trimmed = Trim(t.s, t.s + t.len);
        bool whole = false;
        int32_t seconds = ReadNumber(trimmed, &whole);
        // Zero, a negative number or a malformed one becomes -1, which puts the expiry one second
        // before now. SetEntry then sees it as past and deletes the stored cookie; with 0 the
        // expiry would equal now and the cookie would be kept.
        if (!whole || seconds <= 0)
            seconds = -1;
        // Max-Age is relative, so without a clock it is dropped and any expiry already read stays.
        if (p->fHaveTime) {
            cookie->fExpires = p->fNow;
            tova_time_add_seconds(&cookie->fExpires, seconds);
            cookie->fFlag |= TOVA_HTTPCOOKIE_VALID_EXPIRES;
        }
        break;
    }
    case kVersion: {
        bool whole = false;
        const int32_t number = ReadNumber(HTTPCookie_Unquote(value), &whole);
        if (whole && number == 1)
            cookie->fFlag |= TOVA_HTTPCOOKIE_VERSION1;
        else
            cookie->fFlag &= ~TOVA_HTTPCOOKIE_VERSION1;
        break;
    }
    case kExpires: {
        const TCookieText t = HTTPCookie_Unquote(value);
        TTime when{};
        // The strict 29-character form is waived for the older option, where tova_time_parse alone
        // decides.
        if ((IsExpiresForm(t) || (p->fOptions & TOVA_HTTPCOOKIE_OPT_OLDER)) && tova_time_parse(t.s, t.len, 6, &when)) {
            cookie->fExpires = when;
            cookie->fFlag |= TOVA_HTTPCOOKIE_VALID_EXPIRES;
        } else {
            // An unreadable date also cancels an expiry set by an earlier attribute, which leaves
            // a cookie without one.
            cookie->fFlag &= ~TOVA_HTTPCOOKIE_VALID_EXPIRES;
        }
        break;
    }
    default:
        break;
    }
}

// ---- Entries -------------------------------------------------------------------------------------
void Unlink(THTTPCookieStore* store, THTTPCookieEntry* entry)
{
    // An entry without a neighbour on one side is at that end of the list, so the store's head or
    // tail has to move instead.
    if (entry->fPrev)
        entry->fPrev->fNext = entry->fNext;
    else
        store->fHead = entry->fNext;
    if (entry->fNext)
        entry->fNext->fPrev = entry->fPrev;
    else
        store->fTail = entry->fPrev;
    entry->fPrev = entry->fNext = nullptr;
}

// New and just-sent entries go to the tail, so the head is the entry longest without being set or
// sent. Eviction relies on this order.
void Append(THTTPCookieStore* store, THTTPCookieEntry* entry)
{
    entry->fPrev = store->fTail;
    entry->fNext = nullptr;
    if (store->fTail)
        store->fTail->fNext = entry;
    else
        store->fHead = entry;
    store->fTail = entry;
}

void Trace(int line) { tovaDebugPrintfPeer("[Trace] %s:%d\n", __FILE__, line); }

// Without a clock nothing counts as expired, nor does a cookie without an expiry. One that expires
// exactly now is still live.
bool Expired(const THTTPCookieEntry* e, bool have_time, const TTime& now)
{
    return have_time && (e->fFlag & TOVA_HTTPCOOKIE_VALID_EXPIRES) &&
           tova_time_compare(&e->fExpires, &now, TOVA_TIME_LT);
}

// Entry and texts share one block, so a single free releases it all. Name "id", value "7", domain
// "a.com" and path "/" add 3 + 2 + 6 + 2 = 13 bytes behind the structure. The caller must have
// checked each length against kShortMax, since the casts below would cut a longer one.
THTTPCookieEntry* NewEntry(const THTTPCookie* cookie)
{
    const TCookieText texts[4] = {cookie->fName, cookie->fValue, cookie->fDomain, cookie->fPath};
    int32_t size = int32_t(sizeof(THTTPCookieEntry));
    for (const TCookieText& t : texts)
        size += t.len + 1;
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_COOKIES);
    auto* entry = static_cast<THTTPCookieEntry*>(tova_std_memory_zeroalloc(size));
    if (!entry)
        return nullptr;
    char* at = reinterpret_cast<char*>(entry + 1);
    char** fields[4] = {&entry->fName, &entry->fValue, &entry->fDomain, &entry->fPath};
    int16_t* lengths[4] = {&entry->fNameLen, &entry->fValueLen, &entry->fDomainLen, &entry->fPathLen};
    for (int i = 0; i < 4; ++i) {
        *fields[i] = at;
        // An empty text is not copied; it still gets its own terminating zero below.
        if (texts[i].len > 0)
            memcpy(at, texts[i].s, size_t(texts[i].len));
        at[texts[i].len] = 0;
        *lengths[i] = int16_t(texts[i].len);
        at += texts[i].len + 1;
    }
    entry->fExpires = cookie->fExpires;
    entry->fFlag = cookie->fFlag;
    return entry;
}

// Stores a copy of the cookie, replaces the one with the same domain, path and name, or makes room
// by evicting old entries. TOVA_E_OK also covers a cookie turned away by the hook and one that
// only served to delete another; TOVA_E_INVAL means it breaks a length limit.
int32_t SetEntry(THTTPCookieStore* store, const THTTPCookie* cookie, bool have_time, const TTime& now)
{
    // Name and value alone count towards the length limits. DeleteEntry subtracts the same sum, so
    // the two must change together.
    const int32_t n = cookie->fName.len + cookie->fValue.len;
    // A cookie larger than the whole total limit has to be refused here, because the eviction loop
    // below could empty the store and still not make room.
    if (n > store->fMaxLenPerCookie || (store->fMaxTotalCookiesLen >= 0 && store->fMaxTotalCookiesLen < n))
        return TOVA_E_INVAL;
    // The entry keeps 16-bit lengths: longer texts are refused like an overlong cookie.
    if (cookie->fName.len > kShortMax || cookie->fValue.len > kShortMax || cookie->fDomain.len > kShortMax ||
        cookie->fPath.len > kShortMax)
        return TOVA_E_INVAL;
    // The copy is made before anything is deleted, so running out of memory leaves the store as it
    // was.
    THTTPCookieEntry* fresh = NewEntry(cookie);
    if (!fresh)
        return TOVA_E_NOMEM;
    THTTPCookieEntry* same = nullptr;
    THTTPCookieEntry* oldest = nullptr;
    THTTPCookieEntry* oldest_of_domain = nullptr;
    int32_t total = 0, of_domain = 0;
    // One walk from the head drops expired entries, counts the live ones and notes the first live
    // entry overall and in this domain, which are the oldest because of the list order.
    for (THTTPCookieEntry* e = store->fHead; e;) {
        // Taken before a possible deletion, which frees e.
        THTTPCookieEntry* next = e->fNext;
        if (Expired(e, have_time, now)) {
            THTTPCookieStore_DeleteEntry(store, e);
            e = next;
            continue;
        }
        ++total;
        if (!oldest)
            oldest = e;
        if (tova_ss_istreq_ss(e->fDomain, e->fDomainLen, fresh->fDomain, fresh->fDomainLen)) {
            ++of_domain;
            if (!oldest_of_domain)
                oldest_of_domain = e;
            // Domains are compared without regard to case, but path and name must agree exactly.
            if (tova_ss_streq_ss(e->fPath, e->fPathLen, fresh->fPath, fresh->fPathLen) &&
                tova_ss_streq_ss(e->fName, e->fNameLen, fresh->fName, fresh->fNameLen)) {
                // The walk stops here, so total and of_domain may be too low, but replacing an
                // entry needs neither count.
                same = e;
                break;
            }
        }
        e = next;
    }
    // The hook gets the addresses of the three candidates, so it can change which entry is deleted
    // below. When it returns false the new entry is freed here, so it must not keep or free that
    // entry itself.
    if (store->fStoreHook && !store->fStoreHook(store, fresh, &same, &oldest, &oldest_of_domain)) {
        tova_std_memory_free(fresh);
        return TOVA_E_OK;
    }
    const bool expires = (fresh->fFlag & TOVA_HTTPCOOKIE_VALID_EXPIRES) != 0;
    if (have_time && expires && tova_time_compare(&fresh->fExpires, &now, TOVA_TIME_LT)) {
        // An expired Set-Cookie deletes the stored cookie.
        tova_std_memory_free(fresh);
        if (same)
            THTTPCookieStore_DeleteEntry(store, same);
        return TOVA_E_OK;
    }
    if (same) {
        // Without a clock a past date cannot be recognised. An expiry earlier than the stored one,
        // or any expiry where the stored cookie has none, is taken as a request to delete: stored
        // 2030 and received 1970 removes the cookie.
        if (!have_time && expires &&
            (!(same->fFlag & TOVA_HTTPCOOKIE_VALID_EXPIRES) ||
                tova_time_compare(&fresh->fExpires, &same->fExpires, TOVA_TIME_LT))) {
            tova_std_memory_free(fresh);
            THTTPCookieStore_DeleteEntry(store, same);
            return TOVA_E_OK;
        }
        // The old entry goes and the new one is appended below, so a cookie that is set again
        // moves to the tail.
        THTTPCookieStore_DeleteEntry(store, same);
    } else if (of_domain >= store->fMaxCookiesPerDomain && oldest_of_domain) {
        Trace(__LINE__);
        // This also frees a place in the whole store, which is why the total limit is tested only
        // when the domain limit does not apply.
        THTTPCookieStore_DeleteEntry(store, oldest_of_domain);
    } else if (total >= store->fMaxTotalCookies && oldest) {
        Trace(__LINE__);
        THTTPCookieStore_DeleteEntry(store, oldest);
    }
    if (store->fMaxTotalCookiesLen >= 0) {
        // With a limit of 100, 90 bytes stored and n = 30, entries leave from the head until 70
        // bytes or fewer remain. The check at the top ensures that an empty store has room.
        while (store->fHead && store->fMaxTotalCookiesLen < store->fTotalCookiesLen + n) {
            Trace(__LINE__);
            THTTPCookieStore_DeleteEntry(store, store->fHead);
        }
    }
    Append(store, fresh);
    store->fTotalCookiesLen += n;
    // The procedure gets 0 for a stored entry and 1 for a deleted one. It is called once list and
    // total already include the entry.
    if (store->fEntryProc)
        store->fEntryProc(fresh, 0, store->fEntryUser);
    return TOVA_E_OK;
}

// The older option judges a domain by counting its labels; otherwise the public domain table
// decides.
bool IsCookieDomain(const THTTPCookieStore* store, TCookieText domain)
{
    if (store->fOptions & TOVA_HTTPCOOKIE_OPT_OLDER)
        return HTTPCookie_IsOlderDomain(domain.s, domain.len);
    return PublicDomainTable_IsCookieDomain(store->fDomainTable, domain.s, domain.len);
}

// Decides whether the request host may set this cookie. It must run before SetDefaults, since it
// judges what the server sent and the defaults fill in the same fields.
bool Validate(const THTTPCookieStore* store, const THTTPCookie* c)
{
    if (c->fName.len == 0 && c->fValue.len == 0)
        return false;
    const bool older = (store->fOptions & TOVA_HTTPCOOKIE_OPT_OLDER) != 0;
    const tova_bool tolerance = (store->fOptions & TOVA_HTTPCOOKIE_OPT_NO_TOLERANCE) ? tova_false : tova_true;
    const bool has_domain = (c->fFlag & TOVA_HTTPCOOKIE_DOMAIN) != 0;
    if (!(c->fFlag & TOVA_HTTPCOOKIE_VERSION1)) {
        // Without a Domain attribute SetDefaults will use the request host, so there is nothing to
        // check.
        if (!has_domain)
            return true;
        // A host may name itself even if the domain rules would refuse it, such as the single
        // label "intranet". With the older option it has to pass those rules.
        if (!older && tova_ss_istreq_ss(c->fDomain.s, c->fDomain.len, c->fRequestHost.s, c->fRequestHost.len))
            return true;
        return IsCookieDomain(store, c->fDomain) &&
               HTTPCookie_DomainMatch(c->fDomain.s, c->fDomain.len, c->fRequestHost.s, c->fRequestHost.len, tolerance);
    }
    // Version 1 cookies are held to more: a Path that was sent must cover the request path.
    if ((c->fFlag & TOVA_HTTPCOOKIE_PATH) &&
        (c->fPath.len == 0 ||
            !HTTPCookie_PathMatch(c->fPath.s, c->fPath.len, c->fRequestPath.s, c->fRequestPath.len)))
        return false;
    if (has_domain) {
        if (c->fDomain.len == 0)
            return false;
        // Version 1 asks for a leading dot unless the option waives it, and the older option
        // overrides that waiver.
        if (c->fDomain.s[0] != '.' && (older || !(store->fOptions & TOVA_HTTPCOOKIE_OPT_V1_NO_DOT)))
            return false;
        // HTTPCookie_HostPrefixOK comes on top of the tests for other cookies: ".a.com" may be set
        // by "x.a.com" but not by "x.y.a.com".
        if (!IsCookieDomain(store, c->fDomain) ||
            !HTTPCookie_DomainMatch(c->fDomain.s, c->fDomain.len, c->fRequestHost.s, c->fRequestHost.len, tolerance) ||
            !HTTPCookie_HostPrefixOK(c->fDomain.s, c->fDomain.len, c->fRequestHost.s, c->fRequestHost.len, tolerance))
            return false;
    }
    return true;
}

// The flags are left unset for defaulted fields, so MakeCookiesString later writes $Domain and
// $Path just for values the server sent.
void SetDefaults(THTTPCookie* c)
{
    if (!(c->fFlag & TOVA_HTTPCOOKIE_DOMAIN))
        c->fDomain = c->fRequestHost;
    if (!(c->fFlag & TOVA_HTTPCOOKIE_PATH)) {
        int32_t n = c->fRequestPath.len;
        // The default path runs up to and including the last slash: "/a/b" gives "/a/" and "/x"
        // gives "/". Without a slash it is empty.
        while (n > 0 && c->fRequestPath.s[n - 1] != '/')
            --n;
        c->fPath = {c->fRequestPath.s, n};
    }
}

int32_t ReceiveCookie(THTTPCookieStore* store, THTTPCookie* cookie, bool have_time, const TTime& now)
{
    if (!Validate(store, cookie))
        return TOVA_E_INVAL;
    SetDefaults(cookie);
    return SetEntry(store, cookie, have_time, now);
}

}  // namespace

// ---- Parser ----------------------------------------------------------------------------------------
void THTTPCookie_Initialize(THTTPCookie* cookie, TCookieText host, TCookieText path)
{
    memset(cookie, 0, sizeof(*cookie));
    cookie->fRequestHost = host;
    cookie->fRequestPath = path;
    // Absent texts point to an empty literal rather than null, so later code can pass them on with
    // length 0.
    cookie->fName = cookie->fValue = cookie->fComment = cookie->fDomain = cookie->fPath = {"", 0};
}

void THTTPCookieParser_Initialize(THTTPCookieParser* parser, uint32_t options, const char* text, int32_t length,
                                  const TTime* now)
{
    // Cursor and end point into the caller's text, as do the cookies' fields later, so that text
    // must outlive them all.
    const TCookieText t = Trim(text, text + length);
    parser->fOptions = options;
    parser->fCursor = t.s;
    parser->fEnd = t.s + t.len;
    // A null now means that no clock is available, and Apply then leaves Max-Age out.
    parser->fHaveTime = now ? tova_true : tova_false;
    parser->fNow = now ? *now : TTime{0, 0};
    parser->fCommaSeparates = tova_false;
}

// Reads one cookie with its attributes: 0 when more text follows, 1 when this cookie was the last,
// 3 for a quoting error. "a=b; Path=/x" is collected as "a", "b", "Path" and "/x", and returns 1.
// The caller must pass a freshly initialized cookie, because just the fields that were found are
// written.
int32_t THTTPCookieParser_Next(THTTPCookieParser* p, THTTPCookie* cookie)
{
    const uint32_t o = p->fOptions;
    // A quote in a name has three readings: it opens a quoted string by default, is an error under
    // QUOTE_ERROR, and is an ordinary character under NAME_QUOTES, which wins over the other two.
    const bool name_special = !(o & (TOVA_HTTPCOOKIE_OPT_QUOTE_ERROR | TOVA_HTTPCOOKIE_OPT_NAME_QUOTES));
    const bool name_error = (o & TOVA_HTTPCOOKIE_OPT_QUOTE_ERROR) && !(o & TOVA_HTTPCOOKIE_OPT_NAME_QUOTES);
    const bool value_special = !(o & TOVA_HTTPCOOKIE_OPT_VALUE_QUOTES);
    // The set is chosen anew at each call, so a Version attribute met halfway through a cookie
    // changes how the rest of it is cut.
    auto stops = [&](bool equals) { return p->fCommaSeparates ? (equals ? "=;," : ";,") : (equals ? "=;" : ";"); };
    const Item first = Collect(p, stops(true), name_special, name_error);
    if (first.fError)
        return 3;
    char term = first.fTerm;
    if (term == '=') {
        cookie->fName = first.fText;
        const Item value = Collect(p, stops(false), value_special, false);
        if (value.fError)
            return 3;
        cookie->fValue = value.fText;
        term = value.fTerm;
    } else if (o & TOVA_HTTPCOOKIE_OPT_BARE_IS_NAME) {
        cookie->fName = first.fText;
    } else {
        // An item without an equals sign becomes a nameless value unless the option makes it a
        // name.
        cookie->fValue = first.fText;
    }
    // A comma as terminator leaves this loop, with the cursor already on the first character of
    // the next cookie.
    while (term == ';') {
        const Item name = Collect(p, stops(true), name_special, name_error);
        if (name.fError)
            return 3;
        const Attribute kind = AttributeOf(name.fText, o);
        if (kind == kSecure)
            cookie->fFlag |= TOVA_HTTPCOOKIE_SECURE;
        term = name.fTerm;
        // An attribute without a value is not applied, so a bare "Path" does not set the path
        // flag. The loop condition then looks at the same terminator.
        if (term != '=')
            continue;
        // Set before the value is collected, so that "Version=1, c=d" already stops at the comma.
        // It holds for the rest of the text, whatever the version number is.
        if (kind == kVersion)
            p->fCommaSeparates = tova_true;
        // A comma belongs to a date; an equals sign belongs to other values.
        const Item value = Collect(p, kind == kExpires ? "=;" : stops(false), value_special, false);
        if (value.fError)
            return 3;
        Apply(p, cookie, kind, value.fText);
        term = value.fTerm;
    }
    return p->fCursor >= p->fEnd ? 1 : 0;
}

// ---- Matching ---------------------------------------------------------------------------------------
tova_bool HTTPCookie_IsOlderDomain(const char* domain, int32_t length)
{
    return HTTPCookie_HasRequiredLabels(domain, length, tova_true);
}

// A prefix counts if it ends at a path segment: "/a" covers "/a" and "/a/b" but not "/ab", while
// "/a/" covers "/a/b" through its own final slash.
tova_bool HTTPCookie_PathMatch(const char* p, int32_t p_length, const char* r, int32_t r_length)
{
    // Once this has passed, r[p_length] below is read just when p is the shorter one, so the index
    // stays inside r.
    if (p_length > r_length || !tova_ss_streq_ss(p, p_length, r, p_length))
        return tova_false;
    return p_length == r_length || r[p_length] == '/' || (p_length > 0 && p[p_length - 1] == '/') ? tova_true
                                                                                                  : tova_false;
}

// Tests that what the host has in front of the domain is a single label, without a dot. It
// presumes that the caller has already matched the domain itself.
tova_bool HTTPCookie_HostPrefixOK(const char* d, int32_t d_length, const char* h, int32_t h_length, tova_bool tolerance)
{
    if (d_length == 0)
        return tova_false;
    if (tolerance && d[0] == '.') {
        ++d;
        --d_length;
    }
    if (d_length == h_length)
        return tova_true;
    // The dot between prefix and domain is left out, whether the domain brings it or not. For
    // "x.a.com" (7), ".a.com" gives 7 - 6 = 1 and "a.com" gives 7 - 5 - 1 = 1, both leaving "x".
    const int32_t prefix = h_length - d_length - (d_length > 0 && d[0] == '.' ? 0 : 1);
    // Without tolerance, ".a.com" against "a.com" gives -1; that must not reach the size_t cast
    // below.
    if (prefix <= 0)
        return tova_false;
    return memchr(h, '.', size_t(prefix)) ? tova_false : tova_true;
}

// Removes one pair of enclosing quotes and returns a view, without resolving escapes inside. A
// lone quote character has length 1 and stays.
TCookieText HTTPCookie_Unquote(TCookieText t)
{
    if (t.len > 1 && t.s[0] == '"' && t.s[t.len - 1] == '"')
        return {t.s + 1, t.len - 2};
    return t;
}

// ---- Store ------------------------------------------------------------------------------------------
tova_bool THTTPCookieStore_Initialize(THTTPCookieStore* store, int32_t max_total, int32_t max_domain,
                                      int32_t max_length, PublicDomainTable* table)
{
    // Clearing everything first leaves the list empty and the hooks and procedures unset; the
    // lines below set what must differ from zero.
    memset(store, 0, sizeof(*store));
    store->fOptions = kInitialOptions;
    store->fCookieMode = TOVA_HTTP_COOKIE_MODE_CONFIRM;
    store->fMaxTotalCookies = max_total;
    store->fMaxCookiesPerDomain = max_domain;
    store->fMaxLenPerCookie = max_length;
    store->fMaxTotalCookiesLen = -1;
    store->fDomainTable = table;
    return tova_true;
}

void THTTPCookieStore_ClearEntries(THTTPCookieStore* store)
{
    // DeleteEntry moves the head on, which ends the loop. Each entry is reported to fEntryProc, so
    // during THTTPCookieStore_Finalize its user pointer must still be valid.
    while (store->fHead)
        THTTPCookieStore_DeleteEntry(store, store->fHead);
}

void THTTPCookieStore_Finalize(THTTPCookieStore* store) { THTTPCookieStore_ClearEntries(store); }

// Nothing is evicted here; the new limits take effect when SetEntry next stores a cookie.
void THTTPCookieStore_SetLimits(THTTPCookieStore* store, int32_t total, int32_t per_domain, int32_t per_cookie)
{
    TOVA_ASSERT(total > 0 && per_domain > 0 && per_cookie > 0);
    store->fMaxTotalCookies = total;
    store->fMaxCookiesPerDomain = per_domain;
    store->fMaxLenPerCookie = per_cookie;
}

void THTTPCookieStore_SetMaxTotalLen(THTTPCookieStore* store, int32_t limit)
{
    // Unlike SetLimits this acts at once, dropping entries from the head until the rest fit. A
    // limit of 0 removes entries until no name or value bytes are left, and a negative one lifts
    // the limit.
    if (limit >= 0)
        while (store->fHead && limit < store->fTotalCookiesLen)
            THTTPCookieStore_DeleteEntry(store, store->fHead);
    store->fMaxTotalCookiesLen = limit < 0 ? -1 : limit;
}

void THTTPCookieStore_DeleteEntry(THTTPCookieStore* store, THTTPCookieEntry* entry)
{
    // The entry leaves the list and the total before the procedure runs, and is freed after it.
    // The procedure can therefore still read the entry but must not keep the pointer.
    Unlink(store, entry);
    store->fTotalCookiesLen -= entry->fNameLen + entry->fValueLen;
    if (store->fTotalCookiesLen < 0)
        store->fTotalCookiesLen = 0;
    if (store->fEntryProc)
        store->fEntryProc(entry, 1, store->fEntryUser);
    tova_std_memory_free(entry);
}

void THTTPCookieStore_SetEntryProc(THTTPCookieStore* store, THTTPCookieEntryProc proc, void* user)
{
    store->fEntryProc = proc;
    store->fEntryUser = user;
}

// No count or lock is taken: the same pointer comes back and is valid until the entry is deleted.
THTTPCookieEntry* THTTPCookieStore_LockEntry(THTTPCookieStore*, THTTPCookieEntry* entry)
{
    TOVA_ASSERT(entry);
    return entry;
}

void THTTPCookieStore_UnlockEntry(THTTPCookieStore*, THTTPCookieEntry* entry) { TOVA_ASSERT(entry); }

namespace {

// Asks the host's confirmation procedure (its refusal gives -1) or, in
// accept mode, stores the cookies; any other mode ignores them.
int32_t AskOrStore(THTTPCookieStore* store, bool ask, const char* url, int32_t url_length, const char* value,
                   int32_t length)
{
    if (ask) {
        // With no procedure set the value is ignored. With one, storing is up to the host, since
        // this branch does not call SetCookie.
        if (store->fReceiveProc && !store->fReceiveProc(store, url, value, length, store->fReceiveUser))
            return TOVA_E_GENERIC;
        return TOVA_E_OK;
    }
    if (store->fCookieMode == TOVA_HTTP_COOKIE_MODE_ACCEPT)
        return THTTPCookieStore_SetCookie(store, url, url_length, value, length);
    return TOVA_E_OK;
}

}  // namespace

int32_t THTTPCookieStore_HandleSetCookie(THTTPCookieStore* store, const char* url, int32_t url_length,
                                         const char* value, int32_t length)
{
    // The older handsets judge neither the URL's scheme nor the header's
    // bytes, and only the ask mode consults the host.
    if (store->fOptions & TOVA_HTTPCOOKIE_OPT_OLDER)
        return AskOrStore(store, store->fCookieMode == TOVA_HTTP_COOKIE_MODE_CONFIRM, url, url_length, value, length);
    // A value from another scheme is ignored but reported as handled.
    if (!IsHTTPURL(url, url_length))
        return TOVA_E_OK;
    for (int32_t i = 0; i < length; ++i) {
        // Taken as unsigned so that bytes from 0x80 up compare as large values even where char is
        // signed. One byte outside TAB and printable ASCII drops the whole value.
        const uint8_t b = uint8_t(value[i]);
        if (b != '\t' && (b < 0x20 || b > 0x7E))
            return TOVA_E_OK;
    }
    // ALL_TO_PROC asks in any mode, so in accept mode the store then keeps nothing by itself.
    const bool ask =
        (store->fOptions & TOVA_HTTPCOOKIE_OPT_ALL_TO_PROC) || store->fCookieMode == TOVA_HTTP_COOKIE_MODE_CONFIRM;
    return AskOrStore(store, ask, url, url_length, value, length);
}

// One value may hold several cookies, which are parsed and stored in turn against the same host,
// path and time.
int32_t THTTPCookieStore_SetCookie(THTTPCookieStore* store, const char* url, int32_t url_length, const char* value,
                                   int32_t length)
{
    TCookieText host, path;
    SplitURL(url, url_length, &host, &path);
    TTime now{};
    const bool have_time = tova_time_now(&now) != 0;
    THTTPCookieParser parser;
    THTTPCookieParser_Initialize(&parser, store->fOptions, value, length, have_time ? &now : nullptr);
    for (;;) {
        // Made anew each time round, so attributes of one cookie do not carry over to the next.
        THTTPCookie cookie;
        THTTPCookie_Initialize(&cookie, host, path);
        const int32_t step = THTTPCookieParser_Next(&parser, &cookie);
        // Bad quoting ends the reading, and the cookies stored before it stay.
        if (step == 3)
            return TOVA_E_OK;
        // A handler set by the host replaces ReceiveCookie entirely, including validation,
        // defaults and storing.
        const int32_t handled = store->fHandleReceivedCookieProc
                                    ? store->fHandleReceivedCookieProc(store, &cookie, have_time ? &now : nullptr,
                                          store->fHandleUser)
                                    : ReceiveCookie(store, &cookie, have_time, now);
        // A refused cookie does not hold back the ones after it; running out of memory ends the
        // loop.
        if (handled == TOVA_E_NOMEM)
            return TOVA_E_NOMEM;
        // Tested after handling, because step 1 still delivers a cookie.
        if (step == 1)
            return TOVA_E_OK;
    }
}

TString THTTPCookieStore_MakeCookiesString(THTTPCookieStore* store, const char* url, int32_t url_length,
                                           tova_bool secure, int32_t* out_length)
{
    if (out_length)
        *out_length = 0;
    TCookieText host, path;
    SplitURL(url, url_length, &host, &path);
    TTime now{};
    const bool have_time = tova_time_now(&now) != 0;
    const tova_bool tolerance = (store->fOptions & TOVA_HTTPCOOKIE_OPT_NO_TOLERANCE) ? tova_false : tova_true;
    int32_t count = 0;
    for (THTTPCookieEntry* e = store->fHead; e;) {
        // Read ahead, because an expired entry is freed in this pass. The surviving count bounds
        // the array allocated below.
        THTTPCookieEntry* next = e->fNext;
        if (Expired(e, have_time, now))
            THTTPCookieStore_DeleteEntry(store, e);
        else
            ++count;
        e = next;
    }
    if (count == 0)
        return tova_vhandle_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_COOKIES);
    auto** chosen = static_cast<THTTPCookieEntry**>(tova_std_memory_alloc(int32_t(sizeof(void*)) * count));
    if (!chosen)
        return tova_vhandle_nil;
    int32_t n = 0;
    bool version1 = false;
    for (THTTPCookieEntry* e = store->fHead; e; e = e->fNext) {
        // A secure cookie is passed over when the caller does not report a secure connection.
        if (!HTTPCookie_DomainMatch(e->fDomain, e->fDomainLen, host.s, host.len, tolerance) ||
            !HTTPCookie_PathMatch(e->fPath, e->fPathLen, path.s, path.len) ||
            ((e->fFlag & TOVA_HTTPCOOKIE_SECURE) && !secure))
            continue;
        // Longest path first; equal lengths keep their list order.
        int32_t at = n++;
        // An insertion sort: the strict < stops at an equal length, so path lengths 1, 5, 5 come
        // out as 5, 5, 1 with the two fives in list order.
        while (at > 0 && chosen[at - 1]->fPathLen < e->fPathLen) {
            chosen[at] = chosen[at - 1];
            --at;
        }
        chosen[at] = e;
        // One version 1 cookie is enough to put $Version in front of the whole header.
        version1 = version1 || (e->fFlag & TOVA_HTTPCOOKIE_VERSION1);
    }
    TString result = tova_vhandle_nil;
    if (n > 0) {
        result = String_NewSS(nullptr, 64);
        bool ok = result != tova_vhandle_nil;
        if (ok && version1)
            ok = TString_AppendCS(result, "$Version=\"1\"; ");
        for (int32_t i = 0; ok && i < n; ++i) {
            const THTTPCookieEntry* e = chosen[i];
            ok = (i == 0 || TString_AppendCS(result, "; ")) && TString_AppendSS(result, e->fName, e->fNameLen) &&
                 TString_AppendCS(result, "=") && TString_AppendSS(result, e->fValue, e->fValueLen);
            // Path and domain are repeated just for version 1 cookies whose server sent them, as
            // in $Version="1"; id=7; $Path="/".
            if (ok && (e->fFlag & TOVA_HTTPCOOKIE_VERSION1) && (e->fFlag & TOVA_HTTPCOOKIE_PATH))
                ok = TString_AppendCS(result, "; $Path=\"") && TString_AppendSS(result, e->fPath, e->fPathLen) &&
                     TString_AppendCS(result, "\"");
            if (ok && (e->fFlag & TOVA_HTTPCOOKIE_VERSION1) && (e->fFlag & TOVA_HTTPCOOKIE_DOMAIN))
                ok = TString_AppendCS(result, "; $Domain=\"") && TString_AppendSS(result, e->fDomain, e->fDomainLen) &&
                     TString_AppendCS(result, "\"");
        }
        // On a failed append no entry is moved and the reported length stays 0.
        if (!ok) {
            String_Release(&result);
        } else {
            // Sending counts as use.
            for (int32_t i = 0; i < n; ++i) {
                // The loop runs over the array and not the list, so relinking does not disturb it.
                // Sent entries end up at the tail, out of reach of eviction for longest.
                Unlink(store, chosen[i]);
                Append(store, chosen[i]);
            }
            if (out_length)
                *out_length = TString_Length(result);
        }
    }
    tova_std_memory_free(chosen);
    return result;
}

// Writes one line per cookie: domain, path, flags in decimal, expiry, name and value, parted by
// TABs and ended by LF. The value comes last so that it may hold TABs. LoadLine reads the same
// order, so the two must change together.
TString THTTPCookieStore_SaveEntries(THTTPCookieStore* store, int32_t* out_length)
{
    if (out_length)
        *out_length = 0;
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_COOKIES);
    TString text = String_NewSS(nullptr, 0);
    if (!text)
        return tova_vhandle_nil;
    TTime now{};
    const bool have_time = tova_time_now(&now) != 0;
    // A line is cut at its TABs and only the value may hold more: a cookie
    // with one in its domain, path or name would read back as another.
    const auto has_tab = [](const char* s, int16_t n) { return memchr(s, '\t', size_t(n)) != nullptr; };
    for (const THTTPCookieEntry* e = store->fHead; e; e = e->fNext) {
        // Cookies without an expiry last for the session and are not saved. One that expires
        // exactly now is left out too, although Expired would still count it as live.
        if (!(e->fFlag & TOVA_HTTPCOOKIE_VALID_EXPIRES) ||
            (have_time && !tova_time_compare(&e->fExpires, &now, TOVA_TIME_GT)))
            continue;
        if (has_tab(e->fDomain, e->fDomainLen) || has_tab(e->fPath, e->fPathLen) || has_tab(e->fName, e->fNameLen))
            continue;
        TDate date{};
        tova_time_utcdate(&e->fExpires, &date);
        // The line's date has four year digits to be read back; a later expiry
        // (from an edited file) is kept as the last moment that can be written.
        if (date.year > kLastSavedYear) {
            date = TDate{};
            date.year = kLastSavedYear;
            // Months count from 0, so 11 is December, and 364 is the day number of 31 December in
            // a year without a leap day.
            date.month = 11;
            date.mday = 31;
            date.yday = 364;
            date.hour = 23;
            date.minute = 59;
            date.second = 59;
        }
        char when[40];
        const int32_t slen = tova_time_format(when, int32_t(sizeof(when)), "%d %b %Y %H:%M:%S GMT", &date);
        TOVA_ASSERT(slen <= 32);
        char flags[16];
        const int flags_length = snprintf(flags, sizeof(flags), "%u", unsigned(e->fFlag));
        const bool ok = TString_AppendSS(text, e->fDomain, e->fDomainLen) && TString_AppendCS(text, "\t") &&
                        TString_AppendSS(text, e->fPath, e->fPathLen) && TString_AppendCS(text, "\t") &&
                        TString_AppendSS(text, flags, flags_length) && TString_AppendCS(text, "\t") &&
                        TString_AppendSS(text, when, slen > 0 ? slen : 0) && TString_AppendCS(text, "\t") &&
                        TString_AppendSS(text, e->fName, e->fNameLen) && TString_AppendCS(text, "\t") &&
                        TString_AppendSS(text, e->fValue, e->fValueLen) && TString_AppendCS(text, "\n");
        // The text built so far is still returned. If it ends in part of a line,
        // THTTPCookieStore_LoadEntries leaves that part unread for want of an LF.
        if (!ok)
            break;
    }
    if (out_length)
        *out_length = TString_Length(text);
    return text;
}

namespace {

// One saved line (without its LF) into the store; false when the line does
// not read as one.
bool LoadLine(THTTPCookieStore* store, const char* p, const char* lf, bool have_time, const TTime& now,
              bool* out_of_memory)
{
    TCookieText fields[5];
    const char* at = p;
    for (TCookieText& f : fields) {
        // Five TABs must be found; what follows the fifth is the value, with any TABs of its own.
        const char* tab = static_cast<const char*>(memchr(at, '\t', size_t(lf - at)));
        if (!tab)
            return false;
        f = {at, int32_t(tab - at)};
        at = tab + 1;
    }
    // A saved text comes from outside the kernel: bytes a Set-Cookie value
    // may not carry (line ends among them) never reach a Cookie header.
    for (const char* b = p; b < lf; ++b)
        if (*b != '\t' && (uint8_t(*b) < 0x20 || uint8_t(*b) > 0x7E))
            return false;
    THTTPCookie cookie;
    // There is no request here, so the saved domain and path stand in for its host and path.
    THTTPCookie_Initialize(&cookie, fields[0], fields[1]);
    cookie.fDomain = fields[0];
    cookie.fPath = fields[1];
    bool whole = false;
    cookie.fFlag = uint32_t(ReadNumber(fields[2], &whole));
    // SaveEntries writes cookies with an expiry, so a line whose flags lack that bit, or whose
    // date does not parse, was not written by it.
    if (!whole || !(cookie.fFlag & TOVA_HTTPCOOKIE_VALID_EXPIRES) ||
        !tova_time_parse(fields[3].s, fields[3].len, 6, &cookie.fExpires))
        return false;
    cookie.fName = fields[4];
    cookie.fValue = {at, int32_t(lf - at)};
    // A default path was cut behind its last slash before saving, so cutting it again changes
    // nothing.
    SetDefaults(&cookie);
    *out_of_memory = SetEntry(store, &cookie, have_time, now) == TOVA_E_NOMEM;
    // True means that the line could be read. SetEntry may still have turned the cookie down, for
    // instance as expired or too long.
    return true;
}

}  // namespace

// Adds the saved cookies to those already in the store, replacing any with the same domain, path
// and name. False means that a line could not be read or that memory ran out.
tova_bool THTTPCookieStore_LoadEntries(THTTPCookieStore* store, const char* text, int32_t length)
{
    if (!text || length <= 0)
        return tova_true;
    TTime now{};
    const bool have_time = tova_time_now(&now) != 0;
    const char* p = text;
    const char* end = text + length;
    bool all = true;
    while (p < end) {
        const char* lf = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        if (!lf)
            break;  // a last line without its end is not read
        // A line that does not read (an edited file) is passed over: the
        // cookies after it are still the user's.
        bool out_of_memory = false;
        // LoadLine stands first in the condition so that it still runs after an earlier line has
        // failed.
        all = LoadLine(store, p, lf, have_time, now, &out_of_memory) && all;
        if (out_of_memory)
            return tova_false;
        p = lf + 1;
    }
    return all ? tova_true : tova_false;
}

// Shortens a saved text to at most limit bytes by dropping whole lines from the front, where
// SaveEntries puts the oldest cookies. It moves the caller's pointer without copying, and returns
// false when nothing had to go or the limit is negative.
tova_bool HTTPCookie_KeepTail(int32_t limit, const char** io_text, int32_t* io_length)
{
    if (limit < 0 || limit >= *io_length)
        return tova_false;
    const char* p = *io_text;
    const char* end = p + *io_length;
    // Lines of 3, 4 and 3 bytes with a limit of 7 lose the first and keep 7 bytes; with a limit of
    // 6 the second goes too and 3 remain. A last line that is itself too long leaves an empty
    // text.
    while (end - p > limit) {
        const char* lf = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        p = lf ? lf + 1 : end;
    }
    *io_text = p;
    *io_length = int32_t(end - p);
    return tova_true;
}
