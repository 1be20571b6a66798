// Fuzz target of what the browser keeps between runs and reads back from
// disk: the cookie store's saved lines and the authentication cache's saved
// block. Either file may be cut short, edited or of another program. The
// input is read into a store (or cache); what that keeps is saved, and the
// saved text must read back into an equal store, whose own save is the same
// text again. Every run must give back all it took.
//
// Input: one byte of options (bit 0: the bytes are a credentials block,
// else cookie lines; bit 1: the cookies are asked for over https), then the
// bytes of the file.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "fuzz/fuzz_http_peers.h"
#include "fuzz/fuzz_peers.h"
#include "tova/libinet/http/tova_http_cookie.h"
#include "tova/libinet/http/tova_httpauth.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

constexpr int32_t kMaxTotal = 12;
constexpr int32_t kMaxPerDomain = 4;
constexpr int32_t kMaxLength = 256;

int32_t Length(const char* text) { return int32_t(strlen(text)); }

std::string Saved(THTTPCookieStore* store)
{
    int32_t length = -1;
    TString saved = THTTPCookieStore_SaveEntries(store, &length);
    if (!saved)
        return std::string();
    std::string text;
    {
        TovaLocked<const char, TString> lines(saved);
        if (length < 0 || int32_t(strnlen(lines.get(), size_t(length) + 1)) != length)
            FuzzHTTPFail("saved lines not of their length");
        text.assign(lines.get(), size_t(length));
    }
    tova_std_vhandle_free(saved);
    return text;
}

void Cookies(const char* text, int32_t length, tova_bool secure)
{
    PublicDomainTable table{};
    if (!PublicDomainTable_Initialize(&table))
        FuzzHTTPFail("no table");
    THTTPCookieStore store{}, again{};
    if (!THTTPCookieStore_Initialize(&store, kMaxTotal, kMaxPerDomain, kMaxLength, &table) ||
        !THTTPCookieStore_Initialize(&again, kMaxTotal, kMaxPerDomain, kMaxLength, &table))
        FuzzHTTPFail("no store");
    (void)THTTPCookieStore_LoadEntries(&store, text, length);
    FuzzHTTPCheckCookieStore(&store, kMaxTotal, kMaxLength);
    for (const char* url : {"http://www.example.co.jp/a/b/c.html", "http://127.0.0.1/", "http://a/"}) {
        int32_t made = -1;
        TString value = THTTPCookieStore_MakeCookiesString(&store, url, Length(url), secure, &made);
        if (value) {
            {
                TovaLocked<const char, TString> header(value);
                if (made < 0 || int32_t(strnlen(header.get(), size_t(made) + 1)) != made ||
                    memchr(header.get(), '\n', size_t(made)) || memchr(header.get(), '\r', size_t(made)))
                    FuzzHTTPFail("cookie header not of its length or with a line end");
            }
            tova_std_vhandle_free(value);
        }
    }
    const std::string first = Saved(&store);
    if (!THTTPCookieStore_LoadEntries(&again, first.data(), int32_t(first.size())))
        FuzzHTTPFail("saved lines do not read back");
    FuzzHTTPCheckCookieStore(&again, kMaxTotal, kMaxLength);
    if (Saved(&again) != first)
        FuzzHTTPFail("saved lines read back as other lines");
    THTTPCookieStore_Finalize(&again);
    THTTPCookieStore_Finalize(&store);
    PublicDomainTable_Finalize(&table);
}

std::string Block(THTTPAuthCache* cache)
{
    const int32_t need = THTTPAuthCache_Serialize(cache, nullptr, 0);
    if (need <= 0)
        return std::string();
    std::string block(size_t(need), '\0');
    if (THTTPAuthCache_Serialize(cache, reinterpret_cast<uint8_t*>(&block[0]), need) != need)
        FuzzHTTPFail("saved block not of its size");
    return block;
}

void Credentials(const uint8_t* bytes, int32_t length)
{
    THTTPAuthCache cache{}, again{};
    if (!THTTPAuthCache_Initialize(&cache, 4) || !THTTPAuthCache_Initialize(&again, 4))
        FuzzHTTPFail("no cache");
    (void)THTTPAuthCache_Deserialize(&cache, bytes, length);
    if (cache.fMaxEntries > 0 && cache.fCurEntries > cache.fMaxEntries)
        FuzzHTTPFail("more hosts than the cache holds");
    const std::string first = Block(&cache);
    if (!first.empty()) {
        if (THTTPAuthCache_Deserialize(&again, reinterpret_cast<const uint8_t*>(first.data()),
                int32_t(first.size())) != 0)
            FuzzHTTPFail("saved block does not read back");
        if (Block(&again) != first)
            FuzzHTTPFail("saved block reads back as another block");
    }
    THTTPAuthCache_Finalize(&again);
    THTTPAuthCache_Finalize(&cache);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 1000; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHTTPStart(gArea, sizeof gArea);
    if (size < 1 || size > 65536)
        return 0;
    const uint8_t options = data[0];
    const TTankUsage before = FuzzTankUsage();
    if (options & 1)
        Credentials(data + 1, int32_t(size - 1));
    else
        Cookies(reinterpret_cast<const char*>(data + 1), int32_t(size - 1), (options & 2) ? tova_true : tova_false);
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
