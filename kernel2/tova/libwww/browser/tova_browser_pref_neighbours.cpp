// Stand-ins for what the preferences reach; see the header.
#include "tova/libwww/browser/tova_browser_pref_neighbours.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libwww/browser/tova_browser_app.h"

#include <cstring>

namespace tova2 {

void HTTPStream_SetProxy(THTTPStreamClass* self, TFixedString host, int32_t http_port, int32_t https_port,
                         TString no_proxy)
{
    self->fProxyHost = host;
    self->fProxyPorts[0] = http_port;
    self->fProxyPorts[1] = https_port;
    self->fNoProxy = no_proxy;
}

namespace {

// The cookie store's host procedure: the cookie goes to the confirmation,
// which wants its text ended by a NUL.
int32_t ConfirmCookie(THTTPCookieJar* jar, TURLString url, const char* value, int32_t length, void* argument)
{
    auto* self = static_cast<THTTPStreamClass*>(argument);
    if (!self->fCookieConfirm)
        return 0;
    const TString text = String_NewSS(value, length);
    if (!text)
        return 0;
    const tova_bool posted = self->fCookieConfirm(self->fCookieConfirmArgument, jar, url,
                                                  static_cast<const char*>(tova_std_vhandle_lock(text)));
    tova_std_vhandle_unlock(text);
    tova_std_vhandle_free(text);
    return posted;
}

}  // namespace

void HTTPStream_SetCookieMode(THTTPStreamClass* self, int32_t mode, THTTPCookieConfirmProc proc, TBrowser* argument)
{
    self->fCookieMode = mode;
    self->fCookieConfirm = proc;
    self->fCookieConfirmArgument = argument;
    self->fCookieJar.fMode = mode;
    self->fCookieJar.fHostProc = ConfirmCookie;
    self->fCookieJar.fHostArgument = self;
}

void HTTPStream_SetCookieLimits(THTTPStreamClass* self, const TCookieLimits& limits)
{
    if (limits.fCount > 0 && limits.fPerDomain > 0 && limits.fSize > 0)
        THTTPCookieJar_SetLimits(&self->fCookieJar, limits.fCount, limits.fPerDomain, limits.fSize);
}

void HTTPStream_SetUserAgent(THTTPStreamClass* self, TString text) { self->fUserAgent = text; }
void HTTPStream_SetDNSPort(THTTPStreamClass* self, int32_t port) { self->fDNS.fPort = port; }
void HTTPStream_SetDNSMaxRetry(THTTPStreamClass* self, int32_t count) { self->fDNS.fMaxRetry = count; }
void HTTPStream_SetDNSRetryInterval(THTTPStreamClass* self, int32_t milliseconds)
{
    self->fDNS.fRetryInterval = milliseconds;
}

void SSL_SetFlag(THTTPChannelClass* self, int32_t bits, tova_bool on)
{
    self->fSSLProtocols = on ? self->fSSLProtocols | bits : self->fSSLProtocols & ~bits;
}

int32_t HTTPStream_ReceiveCookie(THTTPStreamClass* self, const char* url, const char* cookie)
{
    const TURLString address = FixedString_NewCS(url);
    if (!address)
        return THTTPSTREAM_COOKIE_DROPPED;
    const int32_t mode = self->fCookieJar.fMode;
    const int32_t result = THTTPCookieJar_Receive(&self->fCookieJar, address, cookie, tova_strlen(cookie));
    (void)TFixedString_Delete(address);
    if (mode == THTTPSTREAM_COOKIE_CONFIRM)
        return result == TOVA_E_OK && self->fCookieConfirm ? THTTPSTREAM_COOKIE_ASKED : THTTPSTREAM_COOKIE_DROPPED;
    if (mode != THTTPSTREAM_COOKIE_ACCEPT || result != TOVA_E_OK)
        return THTTPSTREAM_COOKIE_DROPPED;
    ++self->fStoredCookies;
    return THTTPSTREAM_COOKIE_STORED;
}

void HTTPStream_SetDNSServers(THTTPStreamClass* self, const TInetAddress* primary, const TInetAddress* secondary)
{
    self->fDNS.fPrimary = primary ? *primary : TInetAddress{};
    self->fDNS.fSecondary = secondary ? *secondary : TInetAddress{};
}

void TVisitStore_Add(TVisitStore* self, int32_t day)
{
    if (self->fCount == TVISITSTORE_ROOM) {
        std::memmove(self->fDays, self->fDays + 1, sizeof(int32_t) * (TVISITSTORE_ROOM - 1));
        --self->fCount;
    }
    self->fDays[self->fCount++] = day;
    TVisitStore_Trim(self);
}

namespace {

void DropOldest(TVisitStore* self, int32_t n)
{
    if (n <= 0)
        return;
    std::memmove(self->fDays, self->fDays + n, sizeof(int32_t) * size_t(self->fCount - n));
    self->fCount -= n;
}

}  // namespace

void TVisitStore_Trim(TVisitStore* self)
{
    const int32_t max = self->fMax < 0 ? 0 : self->fMax;
    if (self->fCount > max)
        DropOldest(self, self->fCount - max);
}

void TVisitStore_DropExpired(TVisitStore* self)
{
    if (self->fExpiry < 0)
        return;
    int32_t n = 0;
    while (n < self->fCount && self->fToday - self->fDays[n] > self->fExpiry)
        ++n;
    DropOldest(self, n);
}

void* TBrowser_ChannelOfURL(TBrowser* browser, const char* url)
{
    static constexpr char kFile[] = "file:";
    constexpr int32_t length = int32_t(sizeof kFile - 1);
    if (url && tova_strlen(url) >= length && tova_ss_iequal_ss(url, length, kFile, length))
        return TContentHub_ChannelByScheme(&browser->fContentHub, tova_handle_nil, TBROWSER_FILE_CHANNEL_ID);
    return nullptr;
}

}  // namespace tova2
