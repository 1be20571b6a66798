// The operator's secure connections: the SSL class's set-up, the client's
// Certificate message and the filter of the authority's certificates.
#include <cstdio>
#include <cstring>

#include "package/brek/tova_brek_http.h"
#include "package/brek/tova_cdfviewer.h"
#include "tova/libssl/tova_cert_decode.h"
#include "tova/libssl/tova_ssl.h"

namespace {

// Flag values of the class and whether each goes on, in the order they are set.
constexpr struct {
    uint32_t fFlag;
    bool fOn;
} kFlags[] = {{1, true}, {2, true}, {4, true}, {16, false}, {64, false},
              {128, true}, {256, true}, {512, true}, {1024, true}, {2048, false}};
constexpr int32_t kTimeLimit = 60000;
constexpr TSSLCipherSuitePref kCipherPref = {6, 6, {6, 3, 4, 5, 1, 2}, {15, 12, 13, 14, 9, 10}};
constexpr int32_t kDefaultChainLimit = 4;

constexpr int32_t kAlertHandshakeFailure = 40;
constexpr int32_t kAlertNoCertificate = 41;
constexpr int32_t kAlertInternalError = 80;
constexpr int32_t kReasonNoCertificate = 18;
constexpr uint8_t kHandshakeCertificate = 11;
constexpr int32_t kMessageHead = 7;  // type, message length, list length
constexpr int32_t kMessageLimit = 0x3FFF;
constexpr uint32_t kVerifiedRoot = 0x10000000;
constexpr uint32_t kAuthorityFlag = 0x40000;

void Put24(uint8_t* at, int32_t value)
{
    at[0] = uint8_t(value >> 16);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value);
}

int32_t Raise(TSSLHandshake* handshake, int32_t alert, int32_t error)
{
    TSSLHandshake_Alert(handshake, alert, error);
    return -1;
}

// Appends the chain to the message after its head: its length, or -1 after an alert.
int32_t PackChain(TSSLHandshake* handshake, uint8_t* message)
{
    TCertList* list = handshake->fClientCerts;
    int32_t length = kMessageHead;
    for (int32_t i = 0; i < TCertList_Length(list); ++i) {
        TCert* cert = nullptr;
        if (TCertList_BeginDecode(list, i, &cert) != TOVA_E_OK)
            return Raise(handshake, kAlertInternalError, -205);
        // A root the list does not vouch for is the server's to know.
        if (TCertList_Flag(list, i) == 0 && (TCertList_VerificationResult(list, i) & kVerifiedRoot)) {
            TCertList_EndDecode(list, cert);
            continue;
        }
        const TCertDescriptor* der = list->fCerts[i];
        if (length + 3 + der->fDerLength > kMessageLimit) {
            TCertList_EndDecode(list, cert);
            return Raise(handshake, kAlertInternalError, -104);
        }
        Put24(message + length, der->fDerLength);
        std::memcpy(message + length + 3, der->fDer, size_t(der->fDerLength));
        length += 3 + der->fDerLength;
        TCertList_EndDecode(list, cert);
    }
    handshake->fFlag |= TOVA_SSL_HS_CERT_BUILT;
    return length;
}

}  // namespace

int32_t TBrekHTTP_InitializeSSL(TSSLClass* klass, const TBrekSSLOptions* options)
{
    if (!SSL_Initialize(klass, 0))
        return 0;
    for (const auto& flag : kFlags)
        SSL_SetFlag(klass, flag.fFlag, flag.fOn ? tova_true : tova_false);
    for (int32_t limit = 0; limit < kSSL_TimeLimits; ++limit)
        SSL_SetTimeLimit(klass, limit, limit < kSSL_TimeLimits - 1 ? kTimeLimit : -1);
    SSL_SetCipherSuitePref(klass, &kCipherPref);
    SSL_SetCertChainLimitLen(klass, options ? options->fCertChainLimit : kDefaultChainLimit);
    if (options)
        SSL_SetCertChainLimitSize(klass, options->fSecondLimit);
    (void)SSL_SetClientStateProc(klass, TBrekHTTP_HandshakeHook);
    (void)SSL_SetServerCertCheckProc(klass, TBrekHTTP_CertificateFilter);
    return 1;
}

void TBrekHTTP_FinalizeSSL(TSSLClass* klass) { SSL_Finalize(klass); }

void TBrekHTTP_SetStreamProc(HTTPStreamClass* klass, THTTPStreamNotifyProc proc, void* context)
{
    HTTPStream_SetNotifyStateProc(klass, proc, context);
}

void TBrekHTTP_SetSSLTimeProc(TSSLClass* klass, TSSLCurrentTimeProc proc, void* context)
{
    SSL_SetCurrentTimeProc(klass, proc, context);
}

int32_t TBrekHTTP_HandshakeHook(TSSLHandshake* handshake)
{
    if (handshake->fState == TOVA_SSL3_ST_CLIENT_CERT)
        return iTSSL3_BREK2_ClientCertificate_Pack(handshake);
    return SSL_StandardClientState(handshake);
}

int32_t iTSSL3_BREK2_ClientCertificate_Pack(TSSLHandshake* handshake)
{
    if (!(handshake->fFlag & TOVA_SSL_HS_CERT_REQUESTED)) {
        TSSLHandshake_Log(handshake, "SSL handshake state : An anonymouse server requests client certificate.\r\n");
        TSSLHandshake_Log(handshake, "SSL handshake state : Client will send a fatal handshake_failure alert!!\r\n");
        return Raise(handshake, kAlertHandshakeFailure, -1);
    }
    TSSLWriteBuf& buffer = handshake->fWriteBuf;
    TOVA_ASSERT(buffer.fLen == 0 && buffer.fOfs == 0 && buffer.fCurLen == TOVA_SSL3_REC_HEADER_SIZE);
    uint8_t* message = buffer.fBytes + TOVA_SSL3_REC_HEADER_SIZE;
    message[0] = kHandshakeCertificate;
    int32_t length = kMessageHead;
    if (handshake->fClientCerts) {
        TSSLHandshake_Log(handshake, "iTSSL3_BREK2_ClientCertificate_Pack() : client certificate is found");
        length = PackChain(handshake, message);
        if (length < 0)
            return -1;
    } else {
        TSSLHandshake_Log(handshake, "iTSSL3_BREK2_ClientCertificate_Pack() : client certificate is not found");
        handshake->fFlag &= ~TOVA_SSL_HS_CERT_SENDABLE;
        // The later TLS versions send the empty list as TLS 1.0 does.
        if (handshake->fMajor != 3) {
            char line[96];
            snprintf(line, sizeof(line), "iTSSL3_BREK2_ClientCertificate_Pack() : unknown version, v%d.%d",
                     handshake->fMajor, handshake->fMinor);
            TSSLHandshake_Log(handshake, line);
            return -1;
        }
        if (handshake->fMinor == 0) {
            handshake->fReason = kReasonNoCertificate;
            return Raise(handshake, kAlertNoCertificate, -207);
        }
    }
    const int32_t list = length - kMessageHead;
    Put24(message + 1, list + 3);
    Put24(message + 4, list);
    buffer.fLen = length;
    buffer.fCurLen += length;
    handshake->fState = TOVA_SSL3_ST_CLIENT_CERT_SEND;
    TSSLHandshake_Log(handshake, "SSL handshake state : TOVA_SSL3_ST_CLIENT_CERT_SEND");
    return TOVA_E_WOULDBLOCK;
}

uint32_t TBrekHTTP_CertificateFilter(TCertList* list)
{
    return TCDFViewer_IssuedByAuthority(list) == 1 ? kAuthorityFlag : 0;
}
