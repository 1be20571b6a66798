// The cookie store: Set-Cookie values parsed and judged, the list kept in
// least-recently-used order within its limits, the Cookie value of each
// request, and the persistent cookies as text lines and back.
#include "tova/libinet/http/tova_http_cookie.h"

#include "kernel/tova/libinet/http/tova_cookie_domain.h"
#include "tova/libtova/clib/tova_clib.h"

#include <cstring>

namespace tova2 {

namespace {

// Keeps cookies in a doubly linked list of memory handles, with the least recently used at the
// head and the newest or last sent at the tail. A Set-Cookie value is cut into attributes, checked
// against the URL's host, and handed to the store, which replaces, evicts or deletes before it
// appends. Building a request's Cookie value purges expired entries, picks the matching ones and
// moves them to the tail. Saved text is loaded through the same store routine, so limits and the
// accept callback apply there too. An entry may be read only while its handle is locked, and must
// be unlocked before it is freed.
constexpr int32_t kShortMax = 32767;
// What the stream class sets until the preferences say otherwise.
constexpr int32_t kUsualTotal = 1000;
constexpr int32_t kUsualPerDomain = 10;
constexpr int32_t kUsualPerCookie = 4096;
// Used both for Set-Cookie dates and for saved lines, so a date written by SaveEntries is read
// back under the same rules as one from a server.
constexpr int32_t kDateFlags = TOVA_TIME_YEAR_CORRECT_DYNAMIC | TOVA_TIME_ASSUME_UTC;
constexpr char kSavedDate[] = "%d %b %Y %H:%M:%S GMT";

// Pins a cookie for a scope.
class LockedCookie {
public:
    explicit LockedCookie(tova_handle cookie)
        : fHandle(cookie), fEntry(static_cast<THTTPCookieEntry*>(tova_std_handle_lock(cookie)))
    {
    }
    ~LockedCookie() { tova_std_handle_unlock(fHandle); }
    // A copy would unlock the same handle a second time when it was destroyed.
    LockedCookie(const LockedCookie&) = delete;
    LockedCookie& operator=(const LockedCookie&) = delete;
    THTTPCookieEntry* operator->() const { return fEntry; }
    THTTPCookieEntry* Get() const { return fEntry; }

private:
    tova_handle fHandle;
    THTTPCookieEntry* fEntry;
};

// The cast matters where char is signed: without it, bytes from 0x80 up would be negative and
// count as blank.
bool IsBlank(char c) { return static_cast<uint8_t>(c) <= 0x20 || c == 0x7F; }

// Narrows the range without copying, so the result points into the caller's text. An all-blank
// range gives length 0.
THTTPCookieText Trim(const char* s, const char* e)
{
    while (s < e && IsBlank(*s))
        ++s;
    while (e > s && IsBlank(e[-1]))
        --e;
    return {s, static_cast<int32_t>(e - s)};
}

bool Is(THTTPCookieText text, const char* word)
{
    return tova_ss_iequal_ss(text.fText, text.fLength, word, static_cast<int32_t>(strlen(word))) != 0;
}

// A null clock means nothing counts as expired. The test is strict, so a cookie whose expiry
// equals now is still live, and one without the expiry flag never expires here.
bool Expired(const THTTPCookieEntry* e, const TTimeStamp* now)
{
    return now && (e->fFlags & TOVA_HTTPCOOKIE_VALID_EXPIRES) && tova_time_test(&e->fExpires, now, TOVA_TIME_LT);
}

void Free(TString* text)
{
    if (*text)
        tova_std_vhandle_free(*text);
    *text = tova_vhandle_nil;
}

void THTTPCookieEntry_Free(tova_handle cookie)
{
    {
        LockedCookie e(cookie);
        Free(&e->fDomain);
        Free(&e->fPath);
        Free(&e->fName);
        Free(&e->fValue);
    }
    tova_std_handle_free(cookie);
}

// Builds an unlinked record holding its own four strings, or gives nil with nothing left
// allocated. The callers check the lengths first, because they are narrowed to 16 bits below.
tova_handle THTTPCookieEntry_New(THTTPCookieText domain, THTTPCookieText path, THTTPCookieText name,
                                 THTTPCookieText value, const TTimeStamp* expires, uint32_t flags)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_COOKIES);
    const tova_handle cookie = tova_std_handle_zeroalloc(static_cast<int32_t>(sizeof(THTTPCookieEntry)));
    if (!cookie)
        return tova_handle_nil;
    // The strings first: the record is locked only once they exist.
    TString texts[4] = {String_NewSS(domain.fText, domain.fLength), String_NewSS(path.fText, path.fLength),
                        String_NewSS(name.fText, name.fLength), String_NewSS(value.fText, value.fLength)};
    // Nil from any one string counts as failure; the strings that were made are freed along with
    // the record.
    if (!texts[0] || !texts[1] || !texts[2] || !texts[3]) {
        for (TString& t : texts)
            Free(&t);
        tova_std_handle_free(cookie);
        return tova_handle_nil;
    }
    LockedCookie e(cookie);
    e->fDomain = texts[0];
    e->fPath = texts[1];
    e->fName = texts[2];
    e->fValue = texts[3];
    e->fDomainLength = static_cast<int16_t>(domain.fLength);
    e->fPathLength = static_cast<int16_t>(path.fLength);
    e->fNameLength = static_cast<int16_t>(name.fLength);
    e->fValueLength = static_cast<int16_t>(value.fLength);
    if (expires && (flags & TOVA_HTTPCOOKIE_VALID_EXPIRES))
        e->fExpires = *expires;
    // Other flag bits are dropped, so a number read from a saved line can set only these two.
    e->fFlags = flags & (TOVA_HTTPCOOKIE_VALID_EXPIRES | TOVA_HTTPCOOKIE_SECURE);
    return cookie;
}

// Links the cookie in at the tail, the most recently used end. It must not be on the list already,
// or its old neighbours would keep pointing at it.
void THTTPCookieJar_Append(THTTPCookieJar* jar, tova_handle cookie)
{
    {
        LockedCookie e(cookie);
        e->fPrev = jar->fLast;
        e->fNext = tova_handle_nil;
    }
    if (jar->fLast) {
        LockedCookie last(jar->fLast);
        last->fNext = cookie;
    } else {
        jar->fFirst = cookie;
    }
    jar->fLast = cookie;
}

// Takes the cookie off the list without freeing it, so the caller can free it or append it again.
// Both neighbours are read before the links are cleared; a missing neighbour means the jar's own
// end pointer has to move instead.
void THTTPCookieJar_Unlink(THTTPCookieJar* jar, tova_handle cookie)
{
    tova_handle prev, next;
    {
        LockedCookie e(cookie);
        prev = e->fPrev;
        next = e->fNext;
        e->fPrev = e->fNext = tova_handle_nil;
    }
    if (prev) {
        LockedCookie p(prev);
        p->fNext = next;
    } else {
        jar->fFirst = next;
    }
    if (next) {
        LockedCookie n(next);
        n->fPrev = prev;
    } else {
        jar->fLast = prev;
    }
}

void Remove(THTTPCookieJar* jar, tova_handle cookie)
{
    THTTPCookieJar_Unlink(jar, cookie);
    THTTPCookieEntry_Free(cookie);
}

bool TooLong(THTTPCookieText t) { return t.fLength > kShortMax; }

}  // namespace

// ---- Texts of URLs and Set-Cookie values ---------------------------------------------------

void THTTPCookie_HostAndDirectory(const char* url, int32_t length, THTTPCookieText* out_host,
                                  THTTPCookieText* out_directory)
{
    URLStringSpans spans;
    (void)URLString_SplitParts(url, length, &spans);
    const URLStringSpan& host = spans.fSpan[TOVA_URLSPAN_AUTHORITY];
    const URLStringSpan& path = spans.fSpan[TOVA_URLSPAN_PATH];
    *out_host = {host.fText, host.fLength};
    // Cuts the path after its last slash: "/a/b.html" gives "/a/", of length 3. "/x" and an empty
    // path both give "/".
    int32_t end = path.fLength;
    while (end > 0 && path.fText[end - 1] != '/')
        --end;
    *out_directory = end > 1 ? THTTPCookieText{path.fText, end} : THTTPCookieText{"/", 1};
}

void THTTPCookieCursor_Initialize(THTTPCookieCursor* cursor, const char* text, int32_t length)
{
    cursor->fNext = text;
    cursor->fEnd = text + (length > 0 ? length : 0);
    cursor->fName = cursor->fValue = {text, 0};
}

// Takes the text up to the next semicolon and splits it at the first equals sign: "a=b=c; Secure"
// gives name "a" and value "b=c", then an empty name with value "Secure". False means the piece
// was empty, not that the text has ended; the cursor has moved past it either way.
tova_bool THTTPCookie_NextAttribute(THTTPCookieCursor* cursor)
{
    const char* start = cursor->fNext;
    const char* end = start;
    while (end < cursor->fEnd && *end != ';')
        ++end;
    cursor->fNext = end < cursor->fEnd ? end + 1 : end;
    const char* equals = start;
    while (equals < end && *equals != '=')
        ++equals;
    if (equals < end) {
        cursor->fName = Trim(start, equals);
        cursor->fValue = Trim(equals + 1, end);
    } else {
        cursor->fName = {start, 0};
        cursor->fValue = Trim(start, end);
    }
    return cursor->fName.fLength > 0 || cursor->fValue.fLength > 0 ? tova_true : tova_false;
}

tova_bool THTTPCookie_DomainMatch(const char* domain, int32_t domain_length, const char* host, int32_t host_length)
{
    return HTTPCookie_DomainMatch(domain, domain_length, host, host_length, tova_false);
}

tova_bool THTTPCookie_IsValidDomain(const char* domain, int32_t length)
{
    return HTTPCookie_HasRequiredLabels(domain, length, tova_false);
}

int32_t THTTPCookie_RequiredLabels(THTTPCookieText top, THTTPCookieText second)
{
    return HTTPCookie_RequiredLabels(top.fText, top.fLength, second.fText, second.fLength);
}

tova_bool CookieDomain_IsGenericTLD(const char* domain, int32_t length)
{
    static const char* const kGeneric[] = {"com", "net", "org", "info", "biz", "name", "aero",
                                           "coop", "museum", "pro", "gov", "edu", "mil", "int"};
    // Finds the start of the last label. For "example.com", length 11, start stops at 8 and "com"
    // is compared, ignoring case. Without a dot the whole text is compared.
    int32_t start = length;
    while (start > 0 && domain[start - 1] != '.')
        --start;
    for (const char* name : kGeneric)
        if (tova_ss_iequal_ss(domain + start, length - start, name, static_cast<int32_t>(strlen(name))))
            return tova_true;
    return tova_false;
}

// Judges a domain by counting its inner dots; one leading dot is ignored, while a trailing dot or
// an empty label is refused.
tova_bool CookieDomain_IsAcceptable(const char* domain, int32_t length)
{
    if (length <= 0 || domain[length - 1] == '.')
        return tova_false;
    if (domain[0] == '.') {
        ++domain;
        --length;
    }
    int32_t dots = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (domain[i] != '.')
            continue;
        if (i == 0 || domain[i - 1] == '.')
            return tova_false;
        ++dots;
    }
    // Generic endings need one dot, others two: ".example.com" has one and passes, "co.uk" has one
    // and fails, "shop.co.uk" has two and passes.
    const int32_t needed = CookieDomain_IsGenericTLD(domain, length) ? 1 : 2;
    return dots >= needed ? tova_true : tova_false;
}

tova_bool CookieDomain_Matches(const char* domain, int32_t domain_length, const char* host, int32_t host_length)
{
    return THTTPCookie_DomainMatch(domain, domain_length, host, host_length);
}

// ---- The store ---------------------------------------------------------------------------

void THTTPCookieJar_Initialize(THTTPCookieJar* jar)
{
    *jar = THTTPCookieJar{};
    jar->fMode = TOVA_HTTPCOOKIE_MODE_STORE;
    THTTPCookieJar_SetLimits(jar, kUsualTotal, kUsualPerDomain, kUsualPerCookie);
}

// A set with a value of zero or less is refused as a whole and the earlier limits stay. New limits
// drop nothing by themselves; they are read by later parsing and storing.
void THTTPCookieJar_SetLimits(THTTPCookieJar* jar, int32_t total, int32_t per_domain, int32_t per_cookie)
{
    TOVA_ASSERT(total > 0 && per_domain > 0 && per_cookie > 0);
    if (total <= 0 || per_domain <= 0 || per_cookie <= 0)
        return;
    jar->fMaxTotal = total;
    jar->fMaxPerDomain = per_domain;
    jar->fMaxPerCookie = per_cookie;
}

// In host mode the callback alone decides and the jar stores nothing itself; a false answer
// becomes an error, and no callback at all counts as success. Modes other than host and store
// ignore the value and return success.
int32_t THTTPCookieJar_Receive(THTTPCookieJar* jar, TURLString url, const char* value, int32_t length)
{
    if (jar->fMode == TOVA_HTTPCOOKIE_MODE_HOST) {
        if (jar->fHostProc && !jar->fHostProc(jar, url, value, length, jar->fHostArgument))
            return TOVA_E_GENERIC;
        return TOVA_E_OK;
    }
    if (jar->fMode == TOVA_HTTPCOOKIE_MODE_STORE)
        return THTTPCookieJar_ParseSetCookie(jar, url, value, length);
    return TOVA_E_OK;
}

// The first piece is the cookie's own name and value; the rest are attributes. Where an attribute
// is repeated, the last one counts. A refused domain rejects the whole cookie, while an unreadable
// date is only skipped.
int32_t THTTPCookieJar_ParseSetCookie(THTTPCookieJar* jar, TURLString url, const char* value, int32_t length)
{
    TTimeStamp now;
    const bool have_time = tova_time_current(&now) != 0;
    // Has to live until the store call returns, because the default domain and path are taken from
    // this text without being copied.
    const TURLStringText address(url);
    THTTPCookieText host, directory;
    THTTPCookie_HostAndDirectory(address.Text(), address.Length(), &host, &directory);

    THTTPCookieCursor cursor;
    THTTPCookieCursor_Initialize(&cursor, value, length);
    if (!THTTPCookie_NextAttribute(&cursor))
        return TOVA_E_INVAL;
    const THTTPCookieText name = cursor.fName;
    THTTPCookieText text = cursor.fValue;
    if (name.fLength > jar->fMaxPerCookie)
        return TOVA_E_INVAL;
    // Name and value share one limit. With 4096 and a name of 10 bytes, the value is cut to 4086;
    // a name over the limit was refused above.
    if (text.fLength > jar->fMaxPerCookie - name.fLength)
        text.fLength = jar->fMaxPerCookie - name.fLength;

    TTimeStamp expires{};
    uint32_t flags = 0;
    THTTPCookieText domain = host, path = directory;
    // Loops on the remaining text rather than on the return value, so the empty piece in "a=1;;
    // path=/" does not end the parsing early.
    while (cursor.fNext < cursor.fEnd) {
        if (!THTTPCookie_NextAttribute(&cursor))
            continue;
        const THTTPCookieText n = cursor.fName, v = cursor.fValue;
        if (Is(n, "expires")) {
            TTimeStamp read;
            if (tova_time_from_text(v.fText, v.fLength, kDateFlags, &read)) {
                expires = read;
                flags |= TOVA_HTTPCOOKIE_VALID_EXPIRES;
            }
        } else if (Is(n, "domain")) {
            const tova_bool acceptable = jar->fDomainRules == TOVA_HTTPCOOKIE_DOMAINS_OLDEST
                                             ? CookieDomain_IsAcceptable(v.fText, v.fLength)
                                             : THTTPCookie_IsValidDomain(v.fText, v.fLength);
            // The server may name only a domain that matches the host it was reached under,
            // whichever set of domain rules is in force.
            if (!acceptable || !CookieDomain_Matches(v.fText, v.fLength, host.fText, host.fLength))
                return TOVA_E_INVAL;
            domain = v;
        } else if (Is(n, "path")) {
            path = v;
        } else if (Is(n, "secure") || (n.fLength == 0 && Is(v, "secure"))) {
            flags |= TOVA_HTTPCOOKIE_SECURE;
        }
    }
    // A record keeps 16-bit lengths; a longer text cannot be kept whole.
    if (TooLong(name) || TooLong(text) || TooLong(domain) || TooLong(path))
        return TOVA_E_INVAL;
    return THTTPCookieJar_Store(jar, domain.fText, domain.fLength, path.fText, path.fLength, name.fText, name.fLength,
                                text.fText, text.fLength, &expires, flags, have_time ? &now : nullptr);
}

// Adds a cookie, replaces the one with the same domain, path and name, or deletes it. When the
// flags say the expiry is valid, the expires pointer must not be null. A null now means the clock
// is unknown. TOVA_E_OK therefore does not prove the cookie was kept.
int32_t THTTPCookieJar_Store(THTTPCookieJar* jar, const char* domain, int32_t domain_length, const char* path,
                             int32_t path_length, const char* name, int32_t name_length, const char* value,
                             int32_t value_length, const TTimeStamp* expires, uint32_t flags, const TTimeStamp* now)
{
    const THTTPCookieText d{domain, domain_length}, p{path, path_length}, n{name, name_length},
        v{value, value_length};
    if (TooLong(d) || TooLong(p) || TooLong(n) || TooLong(v)) {
        TOVA_ASSERT(!"cookie texts are at most 32767 bytes");
        return TOVA_E_INVAL;
    }
    // Made before the list is touched, so running out of memory loses no stored cookie.
    const tova_handle fresh = THTTPCookieEntry_New(d, p, n, v, expires, flags);
    if (!fresh)
        return TOVA_E_NOMEM;
    const bool fresh_expires = (flags & TOVA_HTTPCOOKIE_VALID_EXPIRES) != 0;

    tova_handle matching = tova_handle_nil, oldest = tova_handle_nil, oldest_of_domain = tova_handle_nil;
    int32_t total = 0, of_domain = 0;
    // The walk goes from least recently used onward, so the first live cookie seen is the oldest,
    // overall and for the domain. The next handle is fetched under the lock because the current
    // entry may be removed.
    for (tova_handle h = jar->fFirst; h;) {
        tova_handle next;
        bool expired, same_domain = false, same = false;
        {
            LockedCookie e(h);
            next = e->fNext;
            expired = Expired(e.Get(), now);
            if (!expired) {
                const TLockedString ed(e->fDomain, e->fDomainLength);
                same_domain = tova_ss_iequal_ss(ed.Text(), ed.Length(), domain, domain_length) != 0;
                if (same_domain) {
                    const TLockedString ep(e->fPath, e->fPathLength), en(e->fName, e->fNameLength);
                    // Domains compare without regard to case; path and name must be equal byte for
                    // byte.
                    same = tova_ss_equal_ss(ep.Text(), ep.Length(), path, path_length) &&
                           tova_ss_equal_ss(en.Text(), en.Length(), name, name_length);
                }
            }
        }
        if (expired) {
            Remove(jar, h);
            h = next;
            continue;
        }
        ++total;
        if (!oldest)
            oldest = h;
        if (same_domain) {
            ++of_domain;
            if (!oldest_of_domain)
                oldest_of_domain = h;
            if (same) {
                matching = h;
                // Stopping here leaves the counts incomplete, but they serve only to evict when
                // there is no match, and without a match the whole list was walked.
                break;
            }
        }
        h = next;
    }

    // The callback receives the addresses of the three handles, so it can change which cookie is
    // replaced or evicted. Refusing the new cookie is not an error.
    if (jar->fAcceptProc && !jar->fAcceptProc(jar, fresh, &matching, &oldest, &oldest_of_domain)) {
        THTTPCookieEntry_Free(fresh);
        return TOVA_E_OK;
    }
    if (now && fresh_expires && tova_time_test(expires, now, TOVA_TIME_LT)) {
        // An expiry in the past asks to delete the stored cookie.
        THTTPCookieEntry_Free(fresh);
        if (matching)
            Remove(jar, matching);
        return TOVA_E_OK;
    }
    if (matching) {
        bool dropped = false;
        // Without a clock, a past expiry cannot be recognised directly. A new expiry earlier than
        // the stored one, or set where the stored cookie had none, is taken as a request to
        // delete, and both cookies go.
        if (!now && fresh_expires) {
            LockedCookie m(matching);
            dropped = !(m->fFlags & TOVA_HTTPCOOKIE_VALID_EXPIRES) || tova_time_test(expires, &m->fExpires, TOVA_TIME_LT);
        }
        Remove(jar, matching);
        if (dropped) {
            THTTPCookieEntry_Free(fresh);
            return TOVA_E_OK;
        }
    } else if (of_domain >= jar->fMaxPerDomain && oldest_of_domain) {
        Remove(jar, oldest_of_domain);
    } else if (total >= jar->fMaxTotal && oldest) {
        Remove(jar, oldest);
    }
    THTTPCookieJar_Append(jar, fresh);
    return TOVA_E_OK;
}

// Returns a new string for the caller, or nil with length 0 when nothing matches or memory runs
// out. The call changes the jar: expired cookies are removed and the sent ones move to the tail.
TString THTTPCookieJar_MakeCookieString(THTTPCookieJar* jar, const char* url, int32_t url_length, tova_bool secure,
                                        int32_t* out_length)
{
    *out_length = 0;
    THTTPCookieText host, directory;
    THTTPCookie_HostAndDirectory(url, url_length, &host, &directory);
    TTimeStamp now;
    const TTimeStamp* known = tova_time_current(&now) ? &now : nullptr;

    // This pass purges first and counts the survivors, which bounds the array of chosen handles
    // below.
    int32_t count = 0;
    for (tova_handle h = jar->fFirst; h;) {
        tova_handle next;
        bool expired;
        {
            LockedCookie e(h);
            next = e->fNext;
            expired = Expired(e.Get(), known);
        }
        if (expired)
            Remove(jar, h);
        else
            ++count;
        h = next;
    }
    if (count == 0)
        return tova_vhandle_nil;

    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_COOKIES);
    auto* chosen = static_cast<tova_handle*>(tova_std_memory_alloc(static_cast<int32_t>(sizeof(tova_handle)) * count));
    if (!chosen)
        return tova_vhandle_nil;
    int32_t taken = 0;
    for (tova_handle h = jar->fFirst; h;) {
        LockedCookie e(h);
        const TLockedString ed(e->fDomain, e->fDomainLength), ep(e->fPath, e->fPathLength);
        // The cookie's path must be a leading part of the URL's directory, so "/docs/" is sent for
        // "/docs/api/x" but "/docs/api/" is not sent for "/docs/x". Secure cookies need a secure
        // request.
        if (THTTPCookie_DomainMatch(ed.Text(), ed.Length(), host.fText, host.fLength) &&
            ep.Length() <= directory.fLength && tova_mem_compare(ep.Text(), directory.fText, ep.Length()) == 0 &&
            (secure || !(e->fFlags & TOVA_HTTPCOOKIE_SECURE))) {
            // Longest path first; equal lengths keep the list's order.
            int32_t at = taken++;
            // Insertion sort by path length. Paths of length 1, 5 and 5 met in that order end as
            // 5, 5, 1: the third moves past the 1 and stops at the equal 5.
            for (; at > 0; --at) {
                LockedCookie before(chosen[at - 1]);
                if (before->fPathLength >= e->fPathLength)
                    break;
                chosen[at] = chosen[at - 1];
            }
            chosen[at] = h;
        }
        h = e->fNext;
    }

    TString result = tova_vhandle_nil;
    if (taken > 0)
        result = String_NewSS(nullptr, 0);
    if (result) {
        TStringEditor editor;
        TStringEditor_Open(result, &editor);
        bool written = true;
        for (int32_t i = 0; i < taken && written; ++i) {
            LockedCookie e(chosen[i]);
            const TLockedString en(e->fName, e->fNameLength), ev(e->fValue, e->fValueLength);
            written = (i == 0 || TStringEditor_InsertSS(result, &editor, "; ", 2)) &&
                      TStringEditor_InsertSS(result, &editor, en.Text(), en.Length()) &&
                      TStringEditor_InsertChar(result, &editor, '=') &&
                      TStringEditor_InsertSS(result, &editor, ev.Text(), ev.Length());
        }
        // The editor is closed even after a failed insert, before the string is freed or returned.
        const int32_t length = TStringEditor_Close(result, &editor);
        if (written) {
            *out_length = length;
            // Done only once the text is complete, so a failure leaves the order alone. If A, B,
            // C, D are stored and C, A are sent, the list becomes B, D, C, A. Unlinking must come
            // before appending, which overwrites the links.
            for (int32_t i = 0; i < taken; ++i) {
                THTTPCookieJar_Unlink(jar, chosen[i]);
                THTTPCookieJar_Append(jar, chosen[i]);
            }
        } else {
            Free(&result);
        }
    }
    tova_std_memory_free(chosen);
    return result;
}

// Writes a tab-separated line per persistent cookie: domain, path, flags, date, name, value. Going
// from head to tail keeps the least recently used first, so loading the lines into an empty jar
// rebuilds the same order.
TString THTTPCookieJar_SaveEntries(THTTPCookieJar* jar, int32_t* out_length)
{
    *out_length = 0;
    TTimeStamp now;
    const TTimeStamp* known = tova_time_current(&now) ? &now : nullptr;
    TString text = String_NewSS(nullptr, 0);
    if (!text)
        return tova_vhandle_nil;
    TStringEditor editor;
    TStringEditor_Open(text, &editor);
    bool written = true;
    for (tova_handle h = jar->fFirst; h && written;) {
        LockedCookie e(h);
        // Advanced before the skip below, so a cookie that is left out cannot stall the loop.
        h = e->fNext;
        // Cookies without an expiry are not saved. With a known clock the expiry must lie strictly
        // ahead; without one, those with an expiry are all written.
        if (!(e->fFlags & TOVA_HTTPCOOKIE_VALID_EXPIRES) ||
            (known && !tova_time_test(&e->fExpires, known, TOVA_TIME_GT)))
            continue;
        TTimeFields fields;
        tova_time_utcdate(&e->fExpires, &fields);
        char date[48];
        if (!tova_time_format(date, static_cast<int32_t>(sizeof date), kSavedDate, &fields))
            date[0] = 0;
        const TLockedString ed(e->fDomain, e->fDomainLength), ep(e->fPath, e->fPathLength),
            en(e->fName, e->fNameLength), ev(e->fValue, e->fValueLength);
        written = TStringEditor_InsertSS(text, &editor, ed.Text(), ed.Length()) &&
                  TStringEditor_InsertChar(text, &editor, '\t') &&
                  TStringEditor_InsertSS(text, &editor, ep.Text(), ep.Length()) &&
                  TStringEditor_InsertChar(text, &editor, '\t') &&
                  TStringEditor_InsertInt(text, &editor, static_cast<int32_t>(e->fFlags)) &&
                  TStringEditor_InsertChar(text, &editor, '\t') && TStringEditor_InsertCS(text, &editor, date) &&
                  TStringEditor_InsertChar(text, &editor, '\t') &&
                  TStringEditor_InsertSS(text, &editor, en.Text(), en.Length()) &&
                  TStringEditor_InsertChar(text, &editor, '\t') &&
                  TStringEditor_InsertSS(text, &editor, ev.Text(), ev.Length()) &&
                  TStringEditor_InsertChar(text, &editor, '\n');
    }
    const int32_t length = TStringEditor_Close(text, &editor);
    if (!written) {
        Free(&text);
        return tova_vhandle_nil;
    }
    *out_length = length;
    return text;
}

namespace {

// The fields of one saved line; false when it has fewer than six.
bool SplitLine(const char* p, const char* lf, THTTPCookieText* fields)
{
    for (int32_t i = 0; i < 5; ++i) {
        const char* tab = p;
        while (tab < lf && *tab != '\t')
            ++tab;
        if (tab == lf)
            return false;
        fields[i] = {p, static_cast<int32_t>(tab - p)};
        p = tab + 1;
    }
    // The value takes the rest of the line, so a tab inside it survives. A line with only four
    // tabs is refused.
    fields[5] = {p, static_cast<int32_t>(lf - p)};
    return true;
}

bool ReadFlags(THTTPCookieText t, uint32_t* out_flags)
{
    uint32_t flags = 0;
    for (int32_t i = 0; i < t.fLength; ++i) {
        // The bound is tested before each multiplication, so the sum cannot overflow: at most
        // 16777215 * 10 + 9 = 167772159.
        if (t.fText[i] < '0' || t.fText[i] > '9' || flags > 0xFFFFFFu)
            return false;
        flags = flags * 10 + static_cast<uint32_t>(t.fText[i] - '0');
    }
    *out_flags = flags;
    // An empty field is refused, and so is a number without the expiry bit, since only persistent
    // cookies belong in saved text.
    return t.fLength > 0 && (flags & TOVA_HTTPCOOKIE_VALID_EXPIRES);
}

}  // namespace

// Adds the saved lines to whatever the jar already holds. Reading stops with false at the first
// bad line or failed store, and cookies loaded before it stay.
tova_bool THTTPCookieJar_LoadEntries(THTTPCookieJar* jar, const char* text, int32_t length)
{
    if (length <= 0)
        return tova_true;
    TTimeStamp now;
    const TTimeStamp* known = tova_time_current(&now) ? &now : nullptr;
    const char* end = text + length;
    for (const char* p = text; p < end;) {
        const char* lf = static_cast<const char*>(tova_mem_find(p, '\n', static_cast<int32_t>(end - p)));
        // Text after the last newline is not read as a cookie, and the load still succeeds.
        if (!lf)
            break;
        THTTPCookieText f[6];
        uint32_t flags;
        TTimeStamp expires;
        // Lengths are checked here so that the store's assertion on them is not reached.
        if (!SplitLine(p, lf, f) || !ReadFlags(f[2], &flags) ||
            !tova_time_from_text(f[3].fText, f[3].fLength, kDateFlags, &expires) || TooLong(f[0]) ||
            TooLong(f[1]) || TooLong(f[4]) || TooLong(f[5]))
            return tova_false;
        // Passing the clock means a line whose date has since gone by adds nothing, and removes a
        // stored cookie with the same domain, path and name.
        if (THTTPCookieJar_Store(jar, f[0].fText, f[0].fLength, f[1].fText, f[1].fLength, f[4].fText, f[4].fLength,
                                 f[5].fText, f[5].fLength, &expires, flags, known) != TOVA_E_OK)
            return tova_false;
        p = lf + 1;
    }
    return tova_true;
}

void THTTPCookieJar_Clear(THTTPCookieJar* jar)
{
    // Removing the head moves fFirst to the next cookie, which ends the loop. Handles the caller
    // still holds are invalid afterwards.
    while (jar->fFirst)
        Remove(jar, jar->fFirst);
}

// Mode, limits and callbacks stay as they were; only the cookies go.
void THTTPCookieJar_Finalize(THTTPCookieJar* jar) { THTTPCookieJar_Clear(jar); }

// Walks the whole list, and includes expired cookies that no store or request has purged yet.
int32_t THTTPCookieJar_Count(const THTTPCookieJar* jar)
{
    int32_t count = 0;
    for (tova_handle h = jar->fFirst; h; ++count) {
        LockedCookie e(h);
        h = e->fNext;
    }
    return count;
}

// Copies the record but not its strings: the string handles in the copy still belong to the jar,
// so the caller must not free them or use them once the cookie is removed.
tova_bool THTTPCookieJar_Entry(tova_handle cookie, THTTPCookieEntry* out_entry)
{
    if (!cookie)
        return tova_false;
    LockedCookie e(cookie);
    *out_entry = *e.operator->();
    return tova_true;
}

}  // namespace tova2
