// Browser data: the browser's forwarding of cache, cookie, authentication,
// SSL and visit requests to the stores that hold them.
#include "tova/libwww/browser/tova_browser_data.h"

#include "tova/libinet/http/tova_httpauth.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libssl/tova_ssl.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/browser/tova_browser.h"

namespace {

// Requests go from the browser to its HTTP channel, then to the stream class held inside that
// channel, and last to the cache, cookie, authentication or session store concerned. The two
// lookup helpers turn a missing browser or channel into null, and the callers test for it before
// they forward. The visit requests and the certificate registration take other ways: visits lie in
// the browser's window class, and certificates go to the SSL class. Nothing is kept here between
// calls, so state and results belong to the stores.
THTTPChannelClass* Channel(TBrowser* browser) { return browser ? browser->fHTTPChannel : nullptr; }

// The stream class is a member of the channel, not a separate object, so the pointer is good only
// as long as the channel lives.
HTTPStreamClass* Streams(TBrowser* browser)
{
    THTTPChannelClass* channel = Channel(browser);
    return channel ? &channel->fStreamClass : nullptr;
}

// Lets callers of the info functions pass null for the figures they don't want.
void Put(int32_t* out, int32_t value)
{
    if (out)
        *out = value;
}

// One level of the cache, the two levels' records differing only in type.
template <typename Level>
void LevelInfo(Level* level, int32_t (*totalSize)(Level*, tova_bool, tova_bool), int32_t* entries,
               int32_t* entry_limit, int32_t* size, int32_t* total_limit, int32_t* content_limit)
{
    // Counts and limits sit in the base both levels share, so one template reads them. Only the
    // total size needs the level's own function, passed in as totalSize.
    const THTTPCacheBase* base = level ? &level->fBase : nullptr;
    Put(entries, base ? base->fCount : 0);
    Put(entry_limit, base ? base->fLimitEntries : 0);
    // The size is asked of the level by a call, not read from a field, so the level must be tested
    // before the call.
    Put(size, level ? totalSize(level, tova_false, tova_false) : 0);
    Put(total_limit, base ? base->fLimitTotalSize : 0);
    Put(content_limit, base ? base->fLimitContentSize : 0);
}

// Moves a text out of the record: the caller owns it, the record's tidy skips it.
void MoveOut(TAuthText* from, TAuthText* to)
{
    // Without a receiver the text stays in the record, and the record's tidy then releases it.
    if (!to)
        return;
    *to = *from;
    *from = TAuthText{};
}

}  // namespace

int32_t TBrowser_ClearL1Cache(TBrowser* browser)
{
    THTTPChannelClass* channel = Channel(browser);
    // Entries a page still holds stay, as the cache's own clearing keeps them.
    return channel && THTTPCache_ClearL1(&channel->fCache, tova_false) ? 1 : 0;
}

int32_t TBrowser_ClearL2Cache(TBrowser* browser)
{
    THTTPChannelClass* channel = Channel(browser);
    // The same flag as for L1, so the file level follows the same rule about held entries.
    return channel && THTTPCache_ClearL2(&channel->fCache, tova_false) ? 1 : 0;
}

int32_t TBrowser_ChangeL2CacheDir(TBrowser* browser, const char* path, int32_t length)
{
    THTTPChannelClass* channel = Channel(browser);
    // An empty path is refused here, before the cache is touched.
    if (!channel || !path || length <= 0)
        return 0;
    return THTTPL2Cache_ChangeDir(&channel->fCache.fL2, path, length);
}

void TBrowser_L1CacheInfo(TBrowser* browser, int32_t* entries, int32_t* entry_limit, int32_t* size,
                          int32_t* total_limit, int32_t* content_limit)
{
    THTTPChannelClass* channel = Channel(browser);
    LevelInfo(channel ? &channel->fCache.fL1 : nullptr, THTTPL1Cache_GetTotalSize, entries, entry_limit, size,
              total_limit, content_limit);
}

void TBrowser_L2CacheInfo(TBrowser* browser, int32_t* entries, int32_t* entry_limit, int32_t* size,
                          int32_t* total_limit, int32_t* content_limit)
{
    THTTPChannelClass* channel = Channel(browser);
    LevelInfo(channel ? &channel->fCache.fL2 : nullptr, THTTPL2Cache_GetTotalSize, entries, entry_limit, size,
              total_limit, content_limit);
}

void TBrowser_ClearDNSCache(TBrowser* browser)
{
    if (HTTPStreamClass* streams = Streams(browser))
        HTTPStream_ClearDNSCache(streams);
}

void TBrowser_CloseAllKeepAlive(TBrowser* browser)
{
    if (HTTPStreamClass* streams = Streams(browser))
        HTTPStream_CloseAllKeepAlive(streams);
}

TString TBrowser_SaveCookieEntries(TBrowser* browser, int32_t* out_length)
{
    // Set first, so that a browser without a channel reports length 0 along with the nil string.
    Put(out_length, 0);
    HTTPStreamClass* streams = Streams(browser);
    return streams ? THTTPCookieStore_SaveEntries(&streams->fCookieStore, out_length) : tova_vhandle_nil;
}

tova_bool TBrowser_LoadCookieEntries(TBrowser* browser, const char* data, int32_t length)
{
    HTTPStreamClass* streams = Streams(browser);
    // Length 0 is let through to the store; only a negative length or missing data is refused.
    if (!streams || !data || length < 0)
        return tova_false;
    return THTTPCookieStore_LoadEntries(&streams->fCookieStore, data, length);
}

void TBrowser_ClearCookieEntries(TBrowser* browser)
{
    if (HTTPStreamClass* streams = Streams(browser))
        THTTPCookieStore_ClearEntries(&streams->fCookieStore);
}

int32_t TBrowser_SerializeAuthInfo(TBrowser* browser, uint8_t* block, int32_t size)
{
    HTTPStreamClass* streams = Streams(browser);
    // A null block is passed on, as that is how a caller asks for the size needed.
    return streams ? THTTPAuthCache_Serialize(&streams->fAuthCache, block, size) : 0;
}

int32_t TBrowser_DeserializeAuthInfo(TBrowser* browser, const uint8_t* block, int32_t size)
{
    HTTPStreamClass* streams = Streams(browser);
    // Answers -1 and not 0 when there is no channel, because 0 means success here.
    if (!streams || !block || size < 0)
        return -1;
    return THTTPAuthCache_Deserialize(&streams->fAuthCache, block, size);
}

void TBrowser_ClearAuthCache(TBrowser* browser)
{
    if (HTTPStreamClass* streams = Streams(browser))
        HTTPStream_ClearAuthCache(streams);
}

int32_t TBrowser_MakeHTTPAuthInfo(TBrowser* browser, const char* url, const char* realm, TAuthText* out_user,
                                  TAuthText* out_password, TAuthText* out_realm)
{
    HTTPStreamClass* streams = Streams(browser);
    if (!streams || !url)
        return 0;
    // The lookup takes a fixed string, so the URL is copied into one that must be deleted on every
    // way out after this point.
    const TFixedString key = FixedString_NewCS(url);
    if (!key)
        return 0;
    THTTPAuthInfo info{};
    const tova_bool found = HTTPStream_MakeAuthInfo(streams, tova_false, key, tova_handle_nil, 0, realm, &info);
    // When nothing is found the outs are left untouched, so callers must look at the result before
    // they read them.
    if (found) {
        MoveOut(&info.fUser, out_user);
        MoveOut(&info.fPass, out_password);
        MoveOut(&info.fRealm, out_realm);
    }
    // Has to come after the moves: it releases what is still in the record, such as the password
    // when out_password is null. Texts already moved out were emptied in the record and stay with
    // the caller.
    THTTPAuthInfo_Tidy(&info, tova_false);
    (void)TFixedString_Delete(key);
    return found ? 1 : 0;
}

int32_t TBrowser_RegisterSSLSessionDB(TBrowser* browser, void* const* procedures, int32_t count)
{
    HTTPStreamClass* streams = Streams(browser);
    return streams ? HTTPStream_RegisterSSLSessionDB(streams, procedures, count) : 0;
}

void TBrowser_ClearSSLSessionCache(TBrowser* browser)
{
    // The class the connections use: the host's own when it brought one.
    HTTPStreamClass* streams = Streams(browser);
    // Reads the class from the connection pool; with no channel or no class there is nothing to
    // clear.
    if (TSSLClass* ssl = streams ? streams->fPool.fSSLClass : nullptr)
        SSL_ClearSessionCache(ssl);
}

int32_t TBrowser_RegisterCertStore(TBrowser* browser, const TCertList* store)
{
    // Does not go through the stream class: TBrowser_SSLClass picks the class that receives the
    // store.
    return SSL_RegisterCertStore(TBrowser_SSLClass(browser), store);
}

void TBrowser_VisitClearExpiredEntries(TBrowser* browser)
{
    // The visit store is part of the browser itself, so this works without an HTTP channel, but
    // the browser must not be null.
    TBrowserVisit_DropExpired(&browser->fBrowserWindowClass.fVisits);
}

void TBrowser_VisitClearAll(TBrowser* browser) { TBrowserVisit_ClearAll(&browser->fBrowserWindowClass.fVisits); }
