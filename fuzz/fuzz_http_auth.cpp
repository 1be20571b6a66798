// Fuzz target of the authentication challenges: each input line is the value
// of one WWW-Authenticate header. Its scheme and parameters are read as the
// HTTP channel reads them; a Basic or Digest challenge with a realm is stored
// in the authentication cache, credentials are made for a request, the line
// is taken again as an Authentication-Info value, and the cache's saved block
// is written and read back. The input is also read as a saved block of its
// own, as a damaged file would hand it over. Every parameter must lie within
// its line, every saved block must read back, and every run must give back
// all it took.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "fuzz/fuzz_http_peers.h"
#include "fuzz/fuzz_peers.h"
#include "tova/libinet/http/tova_httpauth.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

void Drop(TString s)
{
    if (s)
        tova_std_vhandle_free(s);
}

// A fixed client nonce: runs must not differ.
void FixedCNonce(THTTPAuthCache*, char out[33]) { strcpy(out, "0a4f113b"); }

void OneChallenge(THTTPAuthCache* cache, TFixedString host, TFixedString url, const char* line, int32_t length)
{
    const char* rest = nullptr;
    int32_t rest_length = 0;
    const int32_t scheme = THTTPAuth_ParseScheme(line, length, &rest, &rest_length);
    if (scheme < -1 || scheme > TOVA_HTTP_AUTH_TYPE_DIGEST)
        FuzzHTTPFail("scheme out of range");
    if (scheme < 0)
        return;
    if (!rest || rest < line || rest_length < 0 || rest + rest_length > line + length)
        FuzzHTTPFail("rest of the challenge outside it");
    std::string realm;
    bool has_realm = false;
    for (const char* name : {"realm=", "nonce=", "qop=", "stale=", "opaque=", "algorithm=", "domain="}) {
        const char* value = nullptr;
        int32_t value_length = 0;
        if (!THTTPAuth_FindParam(rest, rest_length, name, &value, &value_length))
            continue;
        if (!value || value < rest || value_length < 0 || value + value_length > rest + rest_length)
            FuzzHTTPFail("parameter outside the challenge");
        if (std::strcmp(name, "qop=") == 0) {
            (void)THTTPAuth_ChooseQop(value, value_length, "auth");
            (void)THTTPAuth_ChooseQop(value, value_length, "auth-int");
        }
        if (std::strcmp(name, "realm=") == 0) {
            realm.assign(value, size_t(value_length));
            has_realm = true;
        }
    }
    // The cache keeps C texts, as the channel hands them over.
    if (!has_realm || realm.find('\0') != std::string::npos)
        return;
    std::string challenge(rest, size_t(rest_length));
    if (challenge.find('\0') != std::string::npos)
        return;
    const THTTPAuthKey key{host, 80, "/dir/", 5, tova_false};
    if (!THTTPAuthCache_Store(cache, &key, scheme, "Mufasa", "Circle Of Life", realm.c_str(), challenge.c_str(),
                              tova_true, tova_false))
        return;
    tova_pix node = tova_pix_nil;
    const tova_pix info = THTTPAuthCache_FindForURL(cache, &key, &node);
    if (!info || !node)
        FuzzHTTPFail("stored credentials not found");
    Drop(THTTPAuthCache_MakeCredentials(cache, info, node, "GET", url));
    (void)THTTPAuthCache_TakeNextNonce(cache, info, rest, rest_length);
    Drop(THTTPAuthCache_MakeCredentials(cache, info, node, "POST", url));
}

// A block as it stands on disk: what reads from it must save and read back.
void OneBlock(const uint8_t* data, size_t size)
{
    std::string block = "SK30PWDB";
    block.append(reinterpret_cast<const char*>(data), size);
    THTTPAuthCache cache{};
    if (!THTTPAuthCache_Initialize(&cache, 4))
        FuzzHTTPFail("no cache");
    const int32_t read = THTTPAuthCache_Deserialize(&cache, reinterpret_cast<const uint8_t*>(block.data()),
                                                    int32_t(block.size()));
    if (read != 0 && read != TOVA_E_GENERIC && read != TOVA_E_NOMEM && read != TOVA_E_INVAL)
        FuzzHTTPFail("a block read with an unknown result");
    const int32_t need = THTTPAuthCache_Serialize(&cache, nullptr, 0);
    std::string again(size_t(need > 0 ? need : 0), '\0');
    if (need > 0 && THTTPAuthCache_Serialize(&cache, reinterpret_cast<uint8_t*>(again.data()), need) != need)
        FuzzHTTPFail("saved block not of its size");
    THTTPAuthCache_Finalize(&cache);
    if (need <= 0)
        return;
    THTTPAuthCache copy{};
    if (!THTTPAuthCache_Initialize(&copy, 4))
        FuzzHTTPFail("no cache");
    if (THTTPAuthCache_Deserialize(&copy, reinterpret_cast<const uint8_t*>(again.data()), need) != 0)
        FuzzHTTPFail("a block written from a read one does not read back");
    THTTPAuthCache_Finalize(&copy);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 1000; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHTTPStart(gArea, sizeof gArea);
    const TTankUsage before = FuzzTankUsage();
    {
        THTTPAuthCache cache{};
        if (!THTTPAuthCache_Initialize(&cache, 4))
            FuzzHTTPFail("no cache");
        cache.fCNonceProc = FixedCNonce;
        TFixedString host = FixedString_NewCS("host.com");
        TFixedString url = FixedString_NewCS("http://host.com/dir/index.html");
        if (!host || !url)
            FuzzHTTPFail("no strings");
        const char* text = reinterpret_cast<const char*>(data);
        for (size_t at = 0; at < size;) {
            const void* lf = memchr(text + at, '\n', size - at);
            const size_t end = lf ? size_t(static_cast<const char*>(lf) - text) : size;
            OneChallenge(&cache, host, url, text + at, int32_t(end - at));
            at = end + 1;
        }
        const int32_t need = THTTPAuthCache_Serialize(&cache, nullptr, 0);
        if (need > 0) {
            auto* block = static_cast<uint8_t*>(malloc(size_t(need)));
            const int32_t wrote = THTTPAuthCache_Serialize(&cache, block, need);
            if (wrote != need)
                FuzzHTTPFail("saved block not of its size");
            THTTPAuthCache again{};
            if (!THTTPAuthCache_Initialize(&again, 4))
                FuzzHTTPFail("no cache");
            if (THTTPAuthCache_Deserialize(&again, block, wrote) != 0)
                FuzzHTTPFail("saved block does not read back");
            THTTPAuthCache_Finalize(&again);
            free(block);
        }
        TFixedString_Delete(url);
        TFixedString_Delete(host);
        THTTPAuthCache_Finalize(&cache);
        OneBlock(data, size);
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
