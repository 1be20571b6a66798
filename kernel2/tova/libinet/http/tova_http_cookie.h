// The cookie store of the HTTP stream class: every Set-Cookie value the HTTP
// channel receives goes to it, and it gives the Cookie value of each request.
// It keeps one list of cookies from the least to the most recently used,
// within limits on their number in total and per domain and on their
// length, and turns its persistent cookies into text lines and back (the
// browser hands that text to the host to keep).
//
// Cookies are relocatable records (handles of category 31) locked around
// each use; the list links them by handle.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/util/tova_time.h"
#include "tova/libinet/url/tova_url_string.h"

namespace tova2 {

enum : uint32_t {
    // Without it the cookie lasts until the store is cleared or ends.
    TOVA_HTTPCOOKIE_VALID_EXPIRES = 0x1,
    TOVA_HTTPCOOKIE_SECURE = 0x2,
};

enum : int32_t {
    // The host's procedure receives each cookie; the store keeps nothing.
    TOVA_HTTPCOOKIE_MODE_HOST = 0,
    TOVA_HTTPCOOKIE_MODE_STORE = 1,
    // Any other mode ignores cookies.
};

// Which rules judge a Set-Cookie value's domain attribute.
enum : int32_t {
    TOVA_HTTPCOOKIE_DOMAINS_MASTER = 0,  // labels counted by the top-level label and the one before it
    TOVA_HTTPCOOKIE_DOMAINS_OLDEST = 1,  // the oldest handsets': dots counted, generic names need fewer
};

// The texts hold no NUL of their own; each length is at most 32767.
struct THTTPCookieEntry {
    tova_handle fPrev;
    tova_handle fNext;
    TString fDomain;
    TString fPath;
    TString fName;
    TString fValue;
    int16_t fDomainLength;
    int16_t fPathLength;
    int16_t fNameLength;
    int16_t fValueLength;
    TTimeStamp fExpires;
    uint32_t fFlags;
};

struct THTTPCookieJar;
// The host's procedure of mode 0; 0 refuses the cookie.
using THTTPCookieHostProc = int32_t (*)(THTTPCookieJar* jar, TURLString url, const char* value, int32_t length,
                                        void* argument);
// May refuse the new cookie (0), and may change which cookie it replaces:
// the matching one, the least recently used one, and the least recently
// used one of its domain (each in/out, nil for none).
using THTTPCookieAcceptProc = int32_t (*)(THTTPCookieJar* jar, tova_handle fresh, tova_handle* io_matching,
                                          tova_handle* io_oldest, tova_handle* io_oldest_of_domain);

struct THTTPCookieJar {
    int32_t fMode;
    void* fHostArgument;
    THTTPCookieHostProc fHostProc;
    THTTPCookieAcceptProc fAcceptProc;  // nil: every cookie is taken
    tova_handle fFirst;  // least recently used
    tova_handle fLast;
    int32_t fMaxTotal;
    int32_t fMaxPerDomain;
    int32_t fMaxPerCookie;  // bytes of name and value together
    int32_t fDomainRules;   // TOVA_HTTPCOOKIE_DOMAINS_*
};

// An empty store in mode 1 with the stream class's usual limits.
void THTTPCookieJar_Initialize(THTTPCookieJar* jar);
// Each limit must be above 0.
void THTTPCookieJar_SetLimits(THTTPCookieJar* jar, int32_t total, int32_t per_domain, int32_t per_cookie);

// One Set-Cookie value received for the URL, handled by the mode: -1 when
// the host's procedure refuses it; else 0 (mode 1: the result of parsing).
int32_t THTTPCookieJar_Receive(THTTPCookieJar* jar, TURLString url, const char* value, int32_t length);
// 0 stored or dropped; TOVA_E_INVAL for a refused cookie, which changes
// nothing; TOVA_E_NOMEM.
int32_t THTTPCookieJar_ParseSetCookie(THTTPCookieJar* jar, TURLString url, const char* value, int32_t length);
// Stores one cookie (the texts are copied); `now` nil when the time is not
// known. 0 or TOVA_E_NOMEM.
int32_t THTTPCookieJar_Store(THTTPCookieJar* jar, const char* domain, int32_t domain_length, const char* path,
                             int32_t path_length, const char* name, int32_t name_length, const char* value,
                             int32_t value_length, const TTimeStamp* expires, uint32_t flags, const TTimeStamp* now);
// The Cookie value for a request as a new string; nil (length 0) when no
// cookie matches or memory runs out. The cookies sent become the most
// recently used.
TString THTTPCookieJar_MakeCookieString(THTTPCookieJar* jar, const char* url, int32_t url_length,
                                        tova_bool secure, int32_t* out_length);
// The persistent cookies as text, one line each: domain, path, flags,
// expiry ("%d %b %Y %H:%M:%S GMT"), name and value, separated by TABs and
// ended by LF. Nil on lack of memory (an empty store gives an empty text).
TString THTTPCookieJar_SaveEntries(THTTPCookieJar* jar, int32_t* out_length);
// 1 when every line was read, 0 at the first malformed line (the lines
// before it stay loaded). Text after the last LF is not read.
tova_bool THTTPCookieJar_LoadEntries(THTTPCookieJar* jar, const char* text, int32_t length);
void THTTPCookieJar_Clear(THTTPCookieJar* jar);
void THTTPCookieJar_Finalize(THTTPCookieJar* jar);

// ---- Parts of the above, open to tests ------------------------------------------------------
struct THTTPCookieText {
    const char* fText;
    int32_t fLength;
};
// The URL's authority, and its path up to and including the last "/" ("/"
// when that would be one byte or less).
void THTTPCookie_HostAndDirectory(const char* url, int32_t length, THTTPCookieText* out_host,
                                  THTTPCookieText* out_directory);
struct THTTPCookieCursor {
    const char* fNext;
    const char* fEnd;
    THTTPCookieText fName;
    THTTPCookieText fValue;
};
void THTTPCookieCursor_Initialize(THTTPCookieCursor* cursor, const char* text, int32_t length);
// Takes the text up to the next ";" into name and value; true while name
// or value is not empty.
tova_bool THTTPCookie_NextAttribute(THTTPCookieCursor* cursor);
tova_bool THTTPCookie_DomainMatch(const char* domain, int32_t domain_length, const char* host, int32_t host_length);
tova_bool THTTPCookie_IsValidDomain(const char* domain, int32_t length);
int32_t THTTPCookie_RequiredLabels(THTTPCookieText top, THTTPCookieText second);

// The oldest handsets' domain rules (TOVA_HTTPCOOKIE_DOMAINS_OLDEST).
// True when the text after the last dot (the whole text without one) is one
// of the 14 generic top-level names, case ignored.
tova_bool CookieDomain_IsGenericTLD(const char* domain, int32_t length);
// True when a response may set the domain: not empty, not ending with a dot,
// no empty label after one leading dot, and at least one dot after that
// leading dot under a generic name, two under any other.
tova_bool CookieDomain_IsAcceptable(const char* domain, int32_t length);
// True when the host lies in the domain (THTTPCookie_DomainMatch's rule,
// which both the setting and the sending of a cookie use).
tova_bool CookieDomain_Matches(const char* domain, int32_t domain_length, const char* host, int32_t host_length);
// The jar's cookies in list order (for the acceptance hook and tests).
int32_t THTTPCookieJar_Count(const THTTPCookieJar* jar);
// A copy of the entry record (its strings stay the store's).
tova_bool THTTPCookieJar_Entry(tova_handle cookie, THTTPCookieEntry* out_entry);

}  // namespace tova2
