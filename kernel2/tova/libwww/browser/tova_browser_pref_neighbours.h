// Stand-ins for what applying preferences reaches of the parts not built
// yet: the HTTP stream class and channel, the DNS resolver, the cookie store
// and cache limits, the content and page-depot classes' words, the page
// maker, the depot-extension package, the URL-scheme registry, the visit
// store and the file channel. Each keeps what it is given, in the simplest
// form that behaves as its part will towards the preferences.
#pragma once

#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"
#include "tova/libinet/content/tova_channel_local.h"
#include "tova/libtova/util/tova_inet_header.h"
#include "tova/libwww/browser/tova_browser_netstore_neighbours.h"

namespace tova2 {

struct TBrowser;
struct THTTPCookieJar;
using TCookieStore = THTTPCookieJar;  // the stream class's cookie store

void HTTPStream_SetProxy(THTTPStreamClass* self, TFixedString host, int32_t http_port, int32_t https_port,
                         TString no_proxy);
void HTTPStream_SetCookieMode(THTTPStreamClass* self, int32_t mode, THTTPCookieConfirmProc proc, TBrowser* argument);
void HTTPStream_SetUserAgent(THTTPStreamClass* self, TString text);
void HTTPStream_SetDNSPort(THTTPStreamClass* self, int32_t port);
void HTTPStream_SetDNSMaxRetry(THTTPStreamClass* self, int32_t count);
void HTTPStream_SetDNSRetryInterval(THTTPStreamClass* self, int32_t milliseconds);
// Both addresses together; none for a server without one.
void HTTPStream_SetDNSServers(THTTPStreamClass* self, const TInetAddress* primary, const TInetAddress* secondary);
// A cookie the server sends: stored, put to the confirmation, or dropped.
int32_t HTTPStream_ReceiveCookie(THTTPStreamClass* self, const char* url, const char* cookie);

// ---- HTTP channel, DNS, cookie store and cache ----------------------------------------
inline constexpr int32_t THTTPCHANNEL_SSL_PROTOCOLS = 0x7;
struct THTTPChannelClass {
    int32_t fWord15, fWord51, fWord52, fWord134;
    int32_t fValue91;
    int32_t fSSLProtocols;
    int32_t fSSLValue;  // the value as given
};
// Sets or clears protocol option bits of the SSL class.
void SSL_SetFlag(THTTPChannelClass* self, int32_t bits, tova_bool on);
struct TCookieLimits {
    int32_t fCount, fPerDomain, fSize;
};
// Hands the limits to the stream class's cookie store (each must be above 0,
// else the store keeps its limits).
void HTTPStream_SetCookieLimits(THTTPStreamClass* self, const TCookieLimits& limits);
struct THTTPCacheLimits {
    int32_t fLimit[6];
};

// ---- Content and page-depot classes, page maker, depot extension ---------------------
enum : uint32_t { TCONTENTCLASS_NO_COOKIES = 0x1, TCONTENTCLASS_NO_REFERER = 0x2 };
struct TContentClassWords {
    int32_t fWord16;
    int32_t fWords[3];  // 88, 84, 87
    uint32_t fFlags;
};
// The depot's image code's words; those of the depot class go to the
// browser's TPageDepotClass.
struct TPageDepotWords {
    int32_t fImageSetting1;
    int32_t fImageRecordFlag;  // 14
    TString fImageTexts[2];    // 29 and 136, the preference copy's
    int32_t fWord3;
};
struct TPageMakerSettings {
    uint32_t fFlags;      // low four bits from 106, 0x10 from 64, 0x20 from 105
    int32_t fValue35;
    int32_t fStayTimeFG, fStayTimeBG;
};
struct TDepotExtension {
    int32_t fValue;
    uint32_t fBits;
    TString fTexts[2];  // 98 and 99, the preference copy's
};

// ---- Visit store ------------------------------------------------------------------------
// Visits as their days, oldest first, and the store's day.
inline constexpr int32_t TVISITSTORE_ROOM = 64;
struct TVisitStore {
    int32_t fMax;
    int32_t fExpiry;  // days; negative: visits never expire
    int32_t fToday;
    int32_t fCount;
    int32_t fDays[TVISITSTORE_ROOM];
};
// Adds a visit, dropping the oldest beyond the maximum.
void TVisitStore_Add(TVisitStore* self, int32_t day);
// Drops the visits beyond the maximum, oldest first.
void TVisitStore_Trim(TVisitStore* self);
// Drops the visits older than the expiry allows on the store's day.
void TVisitStore_DropExpired(TVisitStore* self);

// ---- What the preferences reach, as one record of the browser ------------------------
inline constexpr int32_t TBROWSER_FILE_CHANNEL_ID = 2;
struct TBrowserPrefTargets {
    THTTPStreamClass fStreams;
    THTTPChannelClass fChannel;
    TCookieLimits fCookies;
    THTTPCacheLimits fCache;
    TContentClassWords fContent;
    TPageDepotWords fDepot;
    TPageMakerSettings fPageMaker;
    TDepotExtension fExtension;
    TVisitStore fVisits;
    TFileChannel fFileChannel;
    uint32_t fParserSettings;   // bit 0x1 from 65
    uint32_t fSchemeRegistry;   // bit 0x1 from 132
    uint32_t fMultiContent;     // bit 0x1 from 75
    int32_t fWindowClassWord;   // 92
    int32_t fWord13;            // 127
    int32_t fConfigFlags, fConfigId;  // 58, 59
    int32_t fHistoryMax;        // 79
};

// The channel of the URL's scheme in the browser's content class; none when
// no channel of that scheme is registered (the URL cannot be loaded).
void* TBrowser_ChannelOfURL(TBrowser* browser, const char* url);

}  // namespace tova2
