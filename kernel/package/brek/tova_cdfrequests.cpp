// The PKI engine's host requests as browser commands.
#include "package/brek/tova_cdfrequests.h"

#include <cstring>

#include "package/brek/tova_browser_brek.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"

namespace {

// The records the commands carry. Each holds its handler and the matcher
// of its host; an APDU record owns copies of its command texts.
struct TAPDURequest {
    void* fHandler;
    const TBrowserCommandMatcher* fMatcher;
    char fSecond[3];
    char fThird[17];
    char* fCommands[kXtvxca_MaxCommands];
    int32_t fCount;
};
struct TKeyRequest {
    void* fHandler;
    const TBrowserCommandMatcher* fMatcher;
    char fDfIndicator[9];
    char fKeyRef[5];
};
struct TRefreshRequest {
    void* fHandler;
    const TBrowserCommandMatcher* fMatcher;
};

template <typename T>
T* RecordOf(const TBrowserCommand* command)
{
    return static_cast<T*>(command->u.fUser.fData);
}

template <typename T>
tova_bool IsOwnedBy(const TBrowserCommand* command, const TBrowserCommandMatcher* matcher)
{
    const T* record = RecordOf<T>(command);
    return record && record->fMatcher == matcher ? tova_true : tova_false;
}

int32_t Length(const void* word) { return int32_t(reinterpret_cast<intptr_t>(word)); }

int32_t APDUReplied(TBrowser*, TBrowserCommand* command, TBrowserReply* reply)
{
    if (auto* r = RecordOf<TAPDURequest>(command))
        TXtvxcaAPDU_SetResult(r->fHandler, reply->fAnswer == 0 ? 0 : -1, static_cast<const uint8_t*>(reply->fWord2),
                              Length(reply->fWord3));
    return 1;
}
void APDUCancelled(TBrowserCommand* command)
{
    if (auto* r = RecordOf<TAPDURequest>(command))
        TXtvxcaAPDU_SetResult(r->fHandler, -1, nullptr, 0);
}
void APDUTidy(TBrowserCommand* command)
{
    if (auto* r = RecordOf<TAPDURequest>(command))
        for (int32_t i = 0; i < r->fCount; ++i)
            tova_std_memory_free(r->fCommands[i]);
}

int32_t KeyReplied(TBrowser*, TBrowserCommand* command, TBrowserReply* reply)
{
    if (auto* r = RecordOf<TKeyRequest>(command))
        TXtvxcaCreateP10_SetPubKey(r->fHandler, reply->fAnswer, static_cast<const uint8_t*>(reply->fWord2),
                                   Length(reply->fWord3));
    return 1;
}
void KeyCancelled(TBrowserCommand* command)
{
    if (auto* r = RecordOf<TKeyRequest>(command))
        TXtvxcaCreateP10_SetPubKey(r->fHandler, TOVA_XTVXCA_E_READPKEY_FAILURE, nullptr, 0);
}

int32_t RefreshReplied(TBrowser*, TBrowserCommand* command, TBrowserReply* reply)
{
    if (auto* r = RecordOf<TRefreshRequest>(command))
        TXtvxcaCertCache_SetResult(r->fHandler, reply->fAnswer);
    return 1;
}
void RefreshCancelled(TBrowserCommand* command)
{
    if (auto* r = RecordOf<TRefreshRequest>(command))
        TXtvxcaCertCache_SetResult(r->fHandler, TOVA_XTVXCA_E_CCR_ERROR);
}

void SignResult(void* handler, const uint8_t* signature, int32_t length, int32_t code)
{
    TXtvxcaCreateP10_SetSignature(handler, signature, length, code);
}

void CopyText(char* out, size_t capacity, const char* text)
{
    std::strncpy(out, text ? text : "", capacity - 1);
    out[capacity - 1] = 0;
}

}  // namespace

void TCDFRequestHost_Initialize(TCDFRequestHost* host, TBrowser* browser)
{
    host->fBrowser = browser;
    host->fMatcher = TBrowserCommandMatcher{-1, 0, 0, 0};
}

void TCDFRequestHost_Bind(TCDFRequestHost* host, TXtvxcaEngine* engine)
{
    kXtvxcaPKIProcs.fSetAPDUProc(engine, TCDFViewer_PostAPDURequest, host);
    kXtvxcaPKIProcs.fSetReadPubKeyProc(engine, TCDFViewer_PostReadPubKeyRequest, host);
    kXtvxcaPKIProcs.fSetSignProc(engine, TCDFViewer_PostSignRequest, host);
    kXtvxcaPKIProcs.fSetCertCacheRefreshProc(engine, TCDFViewer_PostCertCacheRefreshRequest, host);
}

void TCDFRequestHost_Cancel(TCDFRequestHost* host)
{
    if (host->fBrowser)
        TBrowser_CommandCancel(host->fBrowser, &host->fMatcher);
}

tova_bool TCDFViewer_PostAPDURequest(void* user, void* handler, const TXtvxcaMethod* method)
{
    auto* host = static_cast<TCDFRequestHost*>(user);
    if (!host || !host->fBrowser || method->fType != TOVA_XTVXCA_PKI_APDU)
        return tova_false;
    TAPDURequest request{handler, &host->fMatcher, {}, {}, {}, 0};
    CopyText(request.fSecond, sizeof(request.fSecond), method->fArgs[1]);
    CopyText(request.fThird, sizeof(request.fThird), method->fArgs[2]);
    for (int32_t i = 0; i < TXtvxcaMethod_CommandCount(method); ++i) {
        const char* text = TXtvxcaMethod_Commands(method)[i];
        const int32_t length = int32_t(std::strlen(text));
        char* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
        if (!copy) {
            for (int32_t k = 0; k < request.fCount; ++k)
                tova_std_memory_free(request.fCommands[k]);
            return tova_false;
        }
        std::memcpy(copy, text, size_t(length) + 1);
        request.fCommands[request.fCount++] = copy;
    }
    if (TBrowser_PostDataCommand(host->fBrowser, kCDFCommand_APDU, 0, APDUCancelled, APDUReplied, APDUTidy,
                                 IsOwnedBy<TAPDURequest>, &request, int32_t(sizeof(request))))
        return tova_true;
    // A command never queued is not tidied: its texts are still the poster's.
    for (int32_t k = 0; k < request.fCount; ++k)
        tova_std_memory_free(request.fCommands[k]);
    return tova_false;
}

tova_bool TCDFViewer_PostReadPubKeyRequest(void* user, void* handler, const char* dfIndicator, const char* keyRef)
{
    auto* host = static_cast<TCDFRequestHost*>(user);
    if (!host || !host->fBrowser)
        return tova_false;
    TKeyRequest request{handler, &host->fMatcher, {}, {}};
    CopyText(request.fDfIndicator, sizeof(request.fDfIndicator), dfIndicator);
    CopyText(request.fKeyRef, sizeof(request.fKeyRef), keyRef);
    return TBrowser_PostDataCommand(host->fBrowser, kCDFCommand_ReadPubKey, 0, KeyCancelled, KeyReplied, nullptr,
                                    IsOwnedBy<TKeyRequest>, &request, int32_t(sizeof(request)))
               ? tova_true
               : tova_false;
}

tova_bool TCDFViewer_PostSignRequest(void* user, void* handler, const char* dfIndicator,
                                     const uint8_t block[kXtvxca_SignBlockLength])
{
    auto* host = static_cast<TCDFRequestHost*>(user);
    if (!host || !host->fBrowser || block[0] != 0x01)
        return tova_false;
    // The glue's request makes the same padded block from the DigestInfo.
    int32_t at = 1;
    while (at < kXtvxca_SignBlockLength && block[at] == 0xFF)
        ++at;
    if (at == kXtvxca_SignBlockLength || block[at] != 0x00)
        return tova_false;
    ++at;
    const int32_t dfLength = dfIndicator ? int32_t(std::strlen(dfIndicator)) : 0;
    return TBrowser_BREK_RequestPrivateKeySign(handler, SignResult, &host->fMatcher,
                                               reinterpret_cast<const uint8_t*>(dfIndicator), dfLength, block + at,
                                               kXtvxca_SignBlockLength - at, host->fBrowser)
               ? tova_true
               : tova_false;
}

tova_bool TCDFViewer_PostCertCacheRefreshRequest(void* user, void* handler)
{
    auto* host = static_cast<TCDFRequestHost*>(user);
    if (!host || !host->fBrowser)
        return tova_false;
    const TRefreshRequest request{handler, &host->fMatcher};
    return TBrowser_PostDataCommand(host->fBrowser, kCDFCommand_CertCacheRefresh, 0, RefreshCancelled,
                                    RefreshReplied, nullptr, IsOwnedBy<TRefreshRequest>, &request,
                                    int32_t(sizeof(request)))
               ? tova_true
               : tova_false;
}
