// Cookie store of one HTTP stream library: Set-Cookie values parsed and
// judged (scheme, bytes, mode, domain and path rules, limits), one list of
// cookies from the least to the most recently used, the Cookie header value
// of each request, and the persistent cookies as text lines and back.
#pragma once

#include "kernel/tova/libinet/http/tova_cookie_domain.h"
#include "tova/libinet/http/tova_publicdomain.h"
#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"

enum : int32_t {
    TOVA_HTTP_COOKIE_MODE_CONFIRM = 0,
    TOVA_HTTP_COOKIE_MODE_ACCEPT = 1,
};

enum : uint32_t {
    TOVA_HTTPCOOKIE_VALID_EXPIRES = 0x01,
    TOVA_HTTPCOOKIE_SECURE = 0x02,
    TOVA_HTTPCOOKIE_DOMAIN = 0x04,
    TOVA_HTTPCOOKIE_PATH = 0x08,
    TOVA_HTTPCOOKIE_VERSION1 = 0x10,
};

// Option bits of the store.
enum : uint32_t {
    TOVA_HTTPCOOKIE_OPT_QUOTE_ERROR = 0x001,
    TOVA_HTTPCOOKIE_OPT_NAME_QUOTES = 0x002,
    TOVA_HTTPCOOKIE_OPT_VALUE_QUOTES = 0x004,
    TOVA_HTTPCOOKIE_OPT_NO_EXPIRES = 0x008,
    TOVA_HTTPCOOKIE_OPT_NO_MAXAGE = 0x010,
    TOVA_HTTPCOOKIE_OPT_ALL_TO_PROC = 0x020,
    TOVA_HTTPCOOKIE_OPT_NO_VERSION = 0x040,
    TOVA_HTTPCOOKIE_OPT_NO_TOLERANCE = 0x080,
    TOVA_HTTPCOOKIE_OPT_V1_NO_DOT = 0x100,
    TOVA_HTTPCOOKIE_OPT_BARE_IS_NAME = 0x200,
    // The older rules of the BREK08-2nd handsets: cookies for URLs of every
    // scheme and with any bytes, an Expires date of any form the date parser
    // reads, and domains judged by their labels (HTTPCookie_IsOlderDomain)
    // in place of the public-suffix lists.
    TOVA_HTTPCOOKIE_OPT_OLDER = 0x400,
};

struct TCookieText {
    const char* s;
    int32_t len;
};

// A parsed cookie; its texts point into the Set-Cookie value or a text line.
struct THTTPCookie {
    uint32_t fFlag;
    TCookieText fRequestHost;
    TCookieText fRequestPath;
    TCookieText fName;
    TCookieText fValue;
    TCookieText fComment;
    TCookieText fDomain;
    TTime fExpires;
    TCookieText fPath;
};

void THTTPCookie_Initialize(THTTPCookie* cookie, TCookieText host, TCookieText path);

// One stored cookie; its four texts follow the record in the same block.
struct THTTPCookieEntry {
    THTTPCookieEntry* fPrev;
    THTTPCookieEntry* fNext;
    char* fName;
    char* fValue;
    char* fDomain;
    char* fPath;
    int16_t fNameLen;
    int16_t fValueLen;
    int16_t fDomainLen;
    int16_t fPathLen;
    TTime fExpires;
    uint32_t fFlag;
};

struct THTTPCookieStore;
using THTTPCookieReceiveProc = tova_bool (*)(THTTPCookieStore* store, const char* url, const char* value,
                                             int32_t length, void* user);
using THTTPCookieEntryProc = void (*)(THTTPCookieEntry* entry, int32_t removed, void* user);
// May veto storing `fresh` (false), and may change which entries storing it
// replaces or evicts: the same cookie, the least recently used entry, and
// the least recently used entry of its domain (each in/out, nil for none).
using THTTPCookieStoreHook = tova_bool (*)(THTTPCookieStore* store, THTTPCookieEntry* fresh,
                                           THTTPCookieEntry** io_same, THTTPCookieEntry** io_oldest,
                                           THTTPCookieEntry** io_oldest_of_domain);
// Handles one parsed cookie in place of the store's own checks and storing;
// `now` is nil when the time is not known. TOVA_E_OK, TOVA_E_NOMEM, or
// TOVA_E_INVAL for a refused cookie.
using THTTPCookieHandleProc = int32_t (*)(THTTPCookieStore* store, THTTPCookie* cookie, const TTime* now,
                                          void* user);

struct THTTPCookieStore {
    uint32_t fOptions;
    int32_t fCookieMode;
    void* fReceiveUser;
    THTTPCookieReceiveProc fReceiveProc;
    THTTPCookieStoreHook fStoreHook;
    THTTPCookieHandleProc fHandleReceivedCookieProc;
    void* fHandleUser;
    THTTPCookieEntry* fHead;  // least recently used
    THTTPCookieEntry* fTail;  // most recently used
    int32_t fMaxTotalCookies;
    int32_t fMaxCookiesPerDomain;
    int32_t fMaxLenPerCookie;
    THTTPCookieEntryProc fEntryProc;
    void* fEntryUser;
    int32_t fTotalCookiesLen;
    int32_t fMaxTotalCookiesLen;
    PublicDomainTable* fDomainTable;
};

tova_bool THTTPCookieStore_Initialize(THTTPCookieStore* store, int32_t max_total, int32_t max_domain,
                                      int32_t max_length, PublicDomainTable* table);
void THTTPCookieStore_Finalize(THTTPCookieStore* store);
void THTTPCookieStore_ClearEntries(THTTPCookieStore* store);
void THTTPCookieStore_SetLimits(THTTPCookieStore* store, int32_t total, int32_t per_domain, int32_t per_cookie);
void THTTPCookieStore_SetMaxTotalLen(THTTPCookieStore* store, int32_t limit);
// One Set-Cookie value received for the URL: 0, -1 refused by the receive
// procedure, or TOVA_E_NOMEM.
int32_t THTTPCookieStore_HandleSetCookie(THTTPCookieStore* store, const char* url, int32_t url_length,
                                         const char* value, int32_t length);
int32_t THTTPCookieStore_SetCookie(THTTPCookieStore* store, const char* url, int32_t url_length, const char* value,
                                   int32_t length);
// The Cookie header value for the URL, or nil.
TString THTTPCookieStore_MakeCookiesString(THTTPCookieStore* store, const char* url, int32_t url_length,
                                           tova_bool secure, int32_t* out_length);
TString THTTPCookieStore_SaveEntries(THTTPCookieStore* store, int32_t* out_length);
tova_bool THTTPCookieStore_LoadEntries(THTTPCookieStore* store, const char* text, int32_t length);
void THTTPCookieStore_DeleteEntry(THTTPCookieStore* store, THTTPCookieEntry* entry);
void THTTPCookieStore_SetEntryProc(THTTPCookieStore* store, THTTPCookieEntryProc proc, void* user);
// Pins an entry for an entry procedure and gives its record. Entries are
// plain blocks that never move, so pinning holds nothing in place.
THTTPCookieEntry* THTTPCookieStore_LockEntry(THTTPCookieStore* store, THTTPCookieEntry* entry);
void THTTPCookieStore_UnlockEntry(THTTPCookieStore* store, THTTPCookieEntry* entry);

tova_bool HTTPCookie_KeepTail(int32_t limit, const char** io_text, int32_t* io_length);
tova_bool HTTPCookie_PathMatch(const char* path, int32_t path_length, const char* request, int32_t request_length);
tova_bool HTTPCookie_HostPrefixOK(const char* domain, int32_t domain_length, const char* host, int32_t host_length,
                                  tova_bool tolerance);
TCookieText HTTPCookie_Unquote(TCookieText text);
// The older rule on a Domain attribute (one leading dot dropped): two
// labels or more, none empty, and as many as its top-level label asks for
// (four of digits only, two for the generic names, three for the country
// labels whose sites sit a level down, and else three when the label
// before the top is shorter than three characters).
tova_bool HTTPCookie_IsOlderDomain(const char* domain, int32_t length);
// 3 parse error; after a cookie, 1 when the text is used up, 0 when more follow.
struct THTTPCookieParser {
    uint32_t fOptions;
    const char* fCursor;
    const char* fEnd;
    tova_bool fHaveTime;
    TTime fNow;
    tova_bool fCommaSeparates;
};
void THTTPCookieParser_Initialize(THTTPCookieParser* parser, uint32_t options, const char* text, int32_t length,
                                  const TTime* now);
int32_t THTTPCookieParser_Next(THTTPCookieParser* parser, THTTPCookie* cookie);
