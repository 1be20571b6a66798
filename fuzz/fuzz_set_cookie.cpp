// Fuzz target of Set-Cookie: each input line after the first byte is one
// Set-Cookie value received for a URL, stored in a cookie store with small
// limits over a table of public domain names; then the Cookie values of
// several URLs are made, and the store's saved lines are written and loaded
// into a second store. Every made text must be of its told length, no entry
// may outgrow the limits, and every run must give back all it took.
//
// Input: one byte of options (bits 0-1 the URL the cookies come from, bit 2
// a secure request), then the values, one a line.
#include <cstring>
#include <initializer_list>

#include "fuzz/fuzz_http_peers.h"
#include "fuzz/fuzz_peers.h"
#include "tova/libinet/http/tova_http_cookie.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

constexpr const char* kURLs[] = {"http://www.example.co.jp/a/b/c.html", "https://shop.tokyo.jp/",
                                 "http://192.168.0.1:8080/x", "http://a.b.example.com/path;p?q=1"};
constexpr int32_t kMaxTotal = 12;
constexpr int32_t kMaxPerDomain = 4;
constexpr int32_t kMaxLength = 256;

int32_t Length(const char* text) { return int32_t(strlen(text)); }

void MakeCookies(THTTPCookieStore* store, tova_bool secure)
{
    for (const char* url : kURLs) {
        int32_t length = -1;
        TString s = THTTPCookieStore_MakeCookiesString(store, url, Length(url), secure, &length);
        if (!s)
            continue;
        {
            TovaLocked<const char, TString> text(s);
            if (length < 0 || int32_t(strnlen(text.get(), size_t(length) + 1)) != length)
                FuzzHTTPFail("cookie text not of its length");
        }
        tova_std_vhandle_free(s);
    }
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 1000; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHTTPStart(gArea, sizeof gArea);
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    const TTankUsage before = FuzzTankUsage();
    {
        PublicDomainTable table{};
        if (!PublicDomainTable_Initialize(&table))
            FuzzHTTPFail("no table");
        for (const char* name : {"co.jp", "ne.jp", "or.jp"})
            (void)PublicDomainTable_Add(&table, name, Length(name), TOVA_PUBLICDOMAIN_EXACT);
        (void)PublicDomainTable_Add(&table, "tokyo.jp", 8, TOVA_PUBLICDOMAIN_WILDCARD);
        (void)PublicDomainTable_Add(&table, "metro.tokyo.jp", 14, TOVA_PUBLICDOMAIN_EXCEPTION);
        for (const char* name : {"jp", "com"})
            (void)PublicDomainTable_Add(&table, name, Length(name), TOVA_PUBLICDOMAIN_TOPLEVEL);
        THTTPCookieStore store{};
        if (!THTTPCookieStore_Initialize(&store, kMaxTotal, kMaxPerDomain, kMaxLength, &table))
            FuzzHTTPFail("no store");
        store.fCookieMode = TOVA_HTTP_COOKIE_MODE_ACCEPT;
        const char* url = kURLs[options & 3];
        const char* text = reinterpret_cast<const char*>(data + 1);
        const size_t length = size - 1;
        for (size_t at = 0; at < length;) {
            const void* lf = memchr(text + at, '\n', length - at);
            const size_t end = lf ? size_t(static_cast<const char*>(lf) - text) : length;
            (void)THTTPCookieStore_HandleSetCookie(&store, url, Length(url), text + at, int32_t(end - at));
            FuzzHTTPCheckCookieStore(&store, kMaxTotal, kMaxLength);
            at = end + 1;
        }
        MakeCookies(&store, (options & 4) ? tova_true : tova_false);
        int32_t saved_length = 0;
        TString saved = THTTPCookieStore_SaveEntries(&store, &saved_length);
        if (saved) {
            THTTPCookieStore again{};
            if (!THTTPCookieStore_Initialize(&again, kMaxTotal, kMaxPerDomain, kMaxLength, &table))
                FuzzHTTPFail("no store");
            {
                TovaLocked<const char, TString> lines(saved);
                (void)THTTPCookieStore_LoadEntries(&again, lines.get(), saved_length);
            }
            FuzzHTTPCheckCookieStore(&again, kMaxTotal, kMaxLength);
            MakeCookies(&again, tova_true);
            THTTPCookieStore_Finalize(&again);
            tova_std_vhandle_free(saved);
        }
        THTTPCookieStore_Finalize(&store);
        PublicDomainTable_Finalize(&table);
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
