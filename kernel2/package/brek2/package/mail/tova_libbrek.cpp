// The operator mail package's set-up and tear-down, and the HTTP stream
// class settings of mail traffic.
#include "package/brek2/package/mail/tova_libbrek.h"

#include "application/win32/net/hostnet_Peers.h"
#include "package/brek2/package/mail/tova_brek_mail.h"
#include "package/brek2/package/mail/tova_brek_protocol.h"
#include "package/brek2/package/mail/tova_http_netstrm.h"
#include "tova/libinet/http/tova_http_stream.h"

namespace tova2 {

namespace {

// HTTP header type ids of the two header sets mail traffic keeps.
enum : int32_t {
    kConnection = 1,
    kDate = 2,
    kTransferEncoding = 5,
    kHost = 18,
    kUserAgent = 29,
    kLocation = 34,
    kContentLength = 47,
    kContentType = 51,
};
constexpr int32_t kRequestHeaders[] = {kHost, kUserAgent, kContentLength, kContentType};
constexpr int32_t kResponseHeaders[] = {kConnection, kDate, kTransferEncoding, kLocation, kContentLength, kContentType};
constexpr uint32_t kKeepAliveHandling = 0x10;
constexpr uint32_t kClassFlag4 = 0x04;

enum : uint32_t {
    kMailClassMade = 1,
    kSessionClassMade = 2,
};

void FinalizeClasses(TBREKMailPackage* package, uint32_t made)
{
    if (made & kMailClassMade)
        TBREKMailClass_Finalize(&package->fMailClass);
    if (made & kSessionClassMade)
        TBREKMailSessionClass_Finalize(&package->fSessionClass);
}

}  // namespace

tova_bool TBREKMailPackage_Initialize(TBREKMailPackage* package)
{
    *package = TBREKMailPackage{};
    uint32_t made = 0;
    if (TBREKMailClass_Initialize(&package->fMailClass))
        made |= kMailClassMade;
    if (TBREKMailSessionClass_Initialize(&package->fSessionClass))
        made |= kSessionClassMade;
    // The protocol and net-stream classes are procedure records only.
    package->fProtocolClass = *TBREKMailProtocol_Class();
    THTTPNetStream_InitClass(&package->fNetStreamClass, nullptr);
    if (made == (kMailClassMade | kSessionClassMade)) {
        package->fProtocolClass.fSessionClass = &package->fSessionClass;
        package->fProtocolClass.fPackage = package;
        package->fLink.fMailClass = &package->fMailClass;
        package->fSessionClass.fPackage = &package->fLink;
        package->fSessionClass.fProtocolClass = &package->fProtocolClass;
        package->fSessionClass.fNetStreamClass = &package->fNetStreamClass;
        package->fSession = TSession_New(&package->fSessionClass);
        if (package->fSession)
            return tova_true;
    }
    FinalizeClasses(package, made);
    *package = TBREKMailPackage{};
    return tova_false;
}

void TBREKMailPackage_Finalize(TBREKMailPackage* package)
{
    if (package->fSession) {
        TSession_Delete(package->fSession);
        FinalizeClasses(package, kMailClassMade | kSessionClassMade);
    }
    *package = TBREKMailPackage{};
}

void TBREKMailPackage_SetHTTPStreamClass(TBREKMailPackage* package, http::HTTPStream* http_class)
{
    package->fNetStreamClass.fHTTPClass = http_class;
}

tova_handle TBREKMailPackage_NewMail(TBREKMailPackage* package)
{
    return package->fSession ? TMail_New(&package->fMailClass) : tova_handle_nil;
}

int32_t TBREKMailPackage_SetStateProc(TBREKMailPackage* package, TBREKMailStatusProc proc, void* data)
{
    if (!package->fSession)
        return TOVA_E_GENERIC;
    TBREKMailSession_SetStatusProc(package->fSession, proc, data);
    return TOVA_E_OK;
}

int32_t TBREKMailPackage_SetPartProc(TBREKMailPackage* package, TBREKMailPartProc proc, void* data)
{
    if (!package->fSession)
        return TOVA_E_GENERIC;
    return TBREKMailSession_SetPartProc(package->fSession, proc, data);
}

int32_t TBREKMailPackage_SetupHTTPStreamClass(http::HTTPStream* http_class)
{
    if (!http_class || !http::HTTPStream_Initialize(http_class))
        return TOVA_E_GENERIC;
    TDNS_SetRetries(&http_class->fDNS, 1);
    http_class->fConnectTimeout = -1;
    http_class->fReadTimeout = 120000;
    http_class->fWriteTimeout = 60000;
    http_class->fPool.fMaxStreams = 1;
    http_class->fPool.fKeepAliveCap = 120000;
    http_class->fFlags = (http_class->fFlags & ~kKeepAliveHandling) | kClassFlag4;
    http_class->fPool.fFlags = (http_class->fPool.fFlags | 0x1u) & ~0x2u;
    // No default request headers: only what the mail requests write.
    (void)http::HTTPStream_SetDefaultHeaders(http_class, "", 0);
    http::THTTPHeaderMask request{}, response{};
    for (const int32_t id : kRequestHeaders)
        http::HTTPStream_SetHeaderMaskBit(request, id, tova_true);
    for (const int32_t id : kResponseHeaders)
        http::HTTPStream_SetHeaderMaskBit(response, id, tova_true);
    http::HTTPStream_SetHeaderMasks(http_class, request, response);
    (void)tovaTCPSetWakeUpCallbackPeer(http::HTTPStream_WakeUpByTCP, http_class);
    return TOVA_E_OK;
}

}  // namespace tova2
