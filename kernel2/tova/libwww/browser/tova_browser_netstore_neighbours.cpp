// The simplest working forms of the network layer's stores (see the header).
#include "tova/libwww/browser/tova_browser_netstore_neighbours.h"

#include <cstring>
#include <initializer_list>

#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace tova2 {

namespace {

constexpr char kAuthMagic[] = "SK30PWDB";
constexpr int32_t kAuthMagicLength = 8;

void Free(TString* string)
{
    if (*string)
        tova_std_vhandle_free(*string);
    *string = tova_vhandle_nil;
}

void FreeEntry(THTTPAuthEntry* entry)
{
    for (TString* s : {&entry->fURL, &entry->fRealm, &entry->fUser, &entry->fPass})
        Free(s);
}

const char* Text(TString string) { return string ? static_cast<const char*>(tova_std_vhandle_lock(string)) : ""; }
void Done(TString string)
{
    if (string)
        tova_std_vhandle_unlock(string);
}

}  // namespace

void THTTPStreamClass_Initialize(THTTPStreamClass* self)
{
    std::memset(self, 0, sizeof *self);
    THTTPCookieJar_Initialize(&self->fCookieJar);
}

int32_t HTTPCache_ClearL1(THTTPStreamClass* self)
{
    self->fL1Entries = 0;
    return 0;
}
int32_t HTTPCache_ClearL2(THTTPStreamClass* self)
{
    self->fL2Entries = 0;
    return 0;
}
int32_t HTTPStream_ClearDNSCache(THTTPStreamClass* self)
{
    self->fDNSEntries = 0;
    return 0;
}
int32_t HTTPStream_ClearAuthCache(THTTPStreamClass* self)
{
    for (THTTPAuthEntry& entry : self->fAuth)
        FreeEntry(&entry);
    return 0;
}
int32_t HTTPStream_RegisterSSLSessionDB(THTTPStreamClass* self, void* db, intptr_t value)
{
    self->fSSLSessionDB = db;
    self->fSSLSessionValue = value;
    return 0;
}
int32_t HTTPStream_CloseAllKeepAlive(THTTPStreamClass* self)
{
    self->fKeepAlive = 0;
    return 0;
}

void HTTPStream_Finalize(THTTPStreamClass* self)
{
    (void)HTTPStream_ClearAuthCache(self);
    (void)CookieStore_ClearEntries(self);
}

void HTTPCache_Finalize(THTTPStreamClass* self)
{
    self->fL1Entries = self->fL2Entries = 0;
    ++self->fCacheFinalized;
}

int32_t HTTPStream_AddAuthInfo(THTTPStreamClass* self, const char* url, const char* realm, const char* user,
                               const char* pass)
{
    for (THTTPAuthEntry& entry : self->fAuth) {
        if (entry.fURL)
            continue;
        entry = THTTPAuthEntry{String_NewCS(url), String_NewCS(realm), String_NewCS(user), String_NewCS(pass)};
        if (entry.fURL && entry.fRealm && entry.fUser && entry.fPass)
            return 0;
        FreeEntry(&entry);
        return TOVA_E_NOMEM;
    }
    return TOVA_E_NOMEM;
}

THTTPAuthEntry* HTTPStream_MakeAuthInfo(THTTPStreamClass* self, TString url, const char* realm)
{
    const char* wanted = Text(url);
    THTTPAuthEntry* found = nullptr;
    for (THTTPAuthEntry& entry : self->fAuth) {
        if (!entry.fURL || found)
            continue;
        const char* prefix = Text(entry.fURL);
        const bool url_matches = std::strncmp(wanted, prefix, std::strlen(prefix)) == 0;
        Done(entry.fURL);
        const bool realm_matches = !realm || TString_EqualsCS(entry.fRealm, realm);
        if (url_matches && realm_matches)
            found = &entry;
    }
    Done(url);
    return found;
}

int32_t HTTPStream_SerializeAuthInfo(THTTPStreamClass* self, void* buffer, int32_t size)
{
    int32_t need = kAuthMagicLength;
    for (const THTTPAuthEntry& entry : self->fAuth)
        if (entry.fURL)
            for (TString s : {entry.fURL, entry.fRealm, entry.fUser, entry.fPass})
                need += TString_Length(s) + 1;
    if (!buffer)
        return need;
    if (size < need)
        return 0;
    auto* at = static_cast<char*>(buffer);
    std::memcpy(at, kAuthMagic, kAuthMagicLength);
    at += kAuthMagicLength;
    for (const THTTPAuthEntry& entry : self->fAuth)
        if (entry.fURL)
            for (TString s : {entry.fURL, entry.fRealm, entry.fUser, entry.fPass}) {
                const int32_t n = TString_Length(s);
                std::memcpy(at, Text(s), size_t(n) + 1);
                Done(s);
                at += n + 1;
            }
    return need;
}

int32_t HTTPStream_DeserializeAuthInfo(THTTPStreamClass* self, const void* data, int32_t size)
{
    const auto* at = static_cast<const char*>(data);
    if (!at || size < kAuthMagicLength || std::memcmp(at, kAuthMagic, kAuthMagicLength) != 0)
        return 0;
    int32_t used = kAuthMagicLength;
    for (;;) {
        const char* texts[4];
        int32_t end = used;
        int32_t n = 0;
        for (; n < 4; ++n) {
            const void* nul = end < size ? std::memchr(at + end, 0, size_t(size - end)) : nullptr;
            if (!nul)
                break;
            texts[n] = at + end;
            end = int32_t(static_cast<const char*>(nul) - at) + 1;
        }
        if (n < 4 || HTTPStream_AddAuthInfo(self, texts[0], texts[1], texts[2], texts[3]) != 0)
            return used;
        used = end;
    }
}

TString CookieStore_SaveEntries(THTTPStreamClass* self, int32_t* out_length)
{
    TString text = THTTPCookieJar_SaveEntries(&self->fCookieJar, out_length);
    if (text && *out_length == 0) {
        tova_std_vhandle_free(text);
        text = tova_vhandle_nil;
    }
    return text;
}

int32_t CookieStore_LoadEntries(THTTPStreamClass* self, const void* data, int32_t length)
{
    if (!data || length <= 0)
        return 0;
    return THTTPCookieJar_LoadEntries(&self->fCookieJar, static_cast<const char*>(data), length) ? 0
                                                                                                 : TOVA_E_GENERIC;
}

int32_t CookieStore_ClearEntries(THTTPStreamClass* self)
{
    THTTPCookieJar_Clear(&self->fCookieJar);
    return 0;
}

THTTPStreamClass* TBrowser_HTTPStreamClass(TBrowser* browser) { return &browser->fPrefTargets.fStreams; }
TSSLClass* TBrowser_SSLClass(TBrowser* browser) { return browser->fPrefTargets.fStreams.fSSL; }

void THTTPStream_ResumeTimer(THTTPStream* stream)
{
    if (stream)
        ++stream->fTimerResumed;
}

int32_t HTTPStream_SetUserPassX(THTTPStream* stream, TString user, TString password, intptr_t, intptr_t, intptr_t)
{
    Free(&user);
    Free(&password);
    if (!stream || stream->fRefusesCredentials)
        return TOVA_E_GENERIC;
    ++stream->fCredentials;
    return 0;
}

void THTTPRequest_Fail(THTTPRequest* request) { request->fFailed = 1; }
void THTTPRequest_Close(THTTPRequest* request) { request->fFailed = 1; }

}  // namespace tova2
