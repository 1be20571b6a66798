// The operator's secure connections over the kernel's SSL class: its
// profile, its own handshake steps and the mark of the operator's authority.
#include "package/brek2/package/tova_browser_brek2_http.h"

#include "tova/libssl/cert/tova_cert_ber.h"
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <cstring>

namespace tova2 {

const uint8_t kBrek2OperatorCAMarker[TOVA_BREK2_CA_MARKER_LENGTH] = {
    0x06, 0x03, 0x55, 0x04, 0x03, 0xA0, 0x0A, 0x13, 0x08, 'O', 'P', 'C', 'A', '0', '0', '0', '1'};

namespace {

// ---- The profile --------------------------------------------------------------------------
constexpr struct {
    uint32_t fBit;
    tova_bool fOn;
} kSSLFlags[] = {{TOVA_SSL_FLAG_SSL2, tova_true},
                 {TOVA_SSL_FLAG_SSL3, tova_true},
                 {TOVA_SSL_FLAG_CLIENT_CERT_SSL3, tova_true},
                 {TOVA_SSL_FLAG_RENEGOTIATE, tova_true},
                 {TOVA_SSL_FLAG_KEEP_ACCEPTED, tova_true},
                 {TOVA_SSL_FLAG_TLS1, tova_false},
                 {TOVA_SSL_FLAG_TEMP_RSA, tova_false},
                 {TOVA_SSL_FLAG_CLIENT_CERT_SSL2, tova_false},
                 {TOVA_SSL_FLAG_CLIENT_CERT_TLS1, tova_false},
                 {TOVA_SSL_FLAG_EMPTY_RECORD, tova_false}};
constexpr TSSLCipherSuitePref kCipherPref = {6, 6, {6, 3, 4, 5, 1, 2}, {15, 12, 13, 14, 9, 10, 0, 0, 0, 0, 0}};

// ---- The Certificate message --------------------------------------------------------------
constexpr uint8_t kHandshakeCertificate = 11;
constexpr int32_t kMessageHead = 7;  // type, body length, chain length
constexpr int32_t kMessageLimit = 0x3FFF;
constexpr uint32_t kVerifiedRoot = 0x10000000;
constexpr int32_t kAlertNoCertificate = 41;
constexpr int32_t kErrorDecode = -205;
constexpr int32_t kErrorNoCertificate = -207;
constexpr int32_t kStateAfterNoCertificate = 18;
constexpr int32_t kStateClientCertSend = 17;
constexpr int32_t kExtSubjectAltName = 17;

// SSL 2.0 server errors the class goes on after.
constexpr int32_t kSSL2BadCertificate = 4;
constexpr int32_t kSSL2UnsupportedCertificateType = 6;

int32_t Alert(TSSL* self, int32_t description, int32_t result)
{
    return self->fAlertProc ? self->fAlertProc(self, description, result) : result;
}

void Put24(uint8_t* p, int32_t value)
{
    p[0] = uint8_t(value >> 16);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value);
}

// A certificate the list neither flags nor leaves unverified as a root is
// the server's own to know, and is not sent.
bool IsSent(TCertList* list, int32_t index)
{
    return (TCertList_Flag(list, index) & 0xFF) != 0 || !(TCertList_Result(list, index) & kVerifiedRoot);
}

// Appends the list's certificates behind the message head: the chain
// length, or the alert procedure's result (negative) with *out_failed set.
int32_t PackChain(TSSL* self, TCertList* list, uint8_t* message, int32_t room, bool* out_failed)
{
    int32_t chain = 0;
    for (int32_t i = 0; i < TCertList_Length(list); ++i) {
        TCert* cert = nullptr;
        if (TCertList_BeginDecode(list, i, &cert) != 0) {
            *out_failed = true;
            return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, kErrorDecode);
        }
        if (IsSent(list, i)) {
            const int32_t n = int32_t(cert->fDERLen);
            if (kMessageHead + chain + 3 + n > kMessageLimit || kMessageHead + chain + 3 + n > room) {
                TCertList_EndDecode(list, cert);
                *out_failed = true;
                return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_SSL_TOO_LONG);
            }
            Put24(message + kMessageHead + chain, n);
            std::memcpy(message + kMessageHead + chain + 3, cert->fDER, size_t(n));
            chain += 3 + n;
        }
        TCertList_EndDecode(list, cert);
    }
    return chain;
}

// Whether the GeneralNames hold an otherName entry that is the marker.
bool NamesHoldMarker(const uint8_t* names, uint32_t length)
{
    uint32_t at = 0;
    while (at < length) {
        uint32_t tag = 0, content = 0;
        const int32_t header = TBER_DecodeHeader(names + at, length - at, &tag, &content);
        if (header < 0)
            return false;
        const bool otherName = names[at] == 0xA0;  // [0] constructed
        if (otherName && content == TOVA_BREK2_CA_MARKER_LENGTH &&
            std::memcmp(names + at + header, kBrek2OperatorCAMarker, TOVA_BREK2_CA_MARKER_LENGTH) == 0)
            return true;
        at += uint32_t(header) + content;
    }
    return false;
}

bool CertHoldsMarker(const TCert* cert)
{
    TCertExtensionCookie cookie{};
    TCert_BeginPeekExtension(cert, &cookie, kExtSubjectAltName);
    const uint8_t* value = nullptr;
    const int32_t length = TCert_PeekExtension(cert, &cookie, &value);
    TCert_EndPeekExtension(cert, &cookie);
    if (length <= 0)
        return false;
    uint32_t tag = 0, content = 0;
    const int32_t header = TBER_DecodeHeader(value, uint32_t(length), &tag, &content);
    return header >= 0 && tag == TOVA_BER_TAG_SEQUENCE && NamesHoldMarker(value + header, content);
}

}  // namespace

// ---- Secure-connection profile ----------------------------------------------------------

void TBrowser_BREK2_SetupSSL(TSSLLibrary* ssl, const TBrek2SSLLimits* limits)
{
    if (!ssl)
        return;
    for (const auto& flag : kSSLFlags)
        SSL_SetFlag(ssl, flag.fBit, flag.fOn);
    SSL_SetCertNameLimitLen(ssl, TOVA_BREK2_SSL_NAME_LIMIT);
    for (int32_t limit = 0; limit < TOVA_SSL_TIMER_EVENTS; ++limit)
        SSL_SetTimeLimit(ssl, limit, limit < TOVA_SSL_TIMER_EVENTS - 1 ? TOVA_BREK2_SSL_TIME_LIMIT : -1);
    SSL_SetCipherSuitePref(ssl, &kCipherPref);
    if (limits) {
        SSL_SetCertChainLimitLen(ssl, limits->fCertChainLimit);
        SSL_SetCertLimitLen(ssl, limits->fCertLimit);
    } else {
        SSL_SetCertChainLimitLen(ssl, TOVA_BREK2_SSL_CHAIN_LIMIT);
    }
    SSL_SetHandleStateProc(ssl, TBrowser_BREK2_SSLStep);
    SSL_SetServerCertCheckProc(ssl, TBrowser_BREK2_ConfirmServerCert, nullptr);
}

int32_t TBrowser_BREK2_SSLStep(TSSL* ssl)
{
    switch (ssl->fState) {
    case 9: return TBrowser_BREK2_SSLDropServerCerts(ssl);
    case 16: return iTSSL3_BREK2_ClientCertificate_Pack(ssl);
    case 45: return TBrowser_BREK2_SSLServerResponse(ssl);
    case TOVA_SSL_ST_DONE: return TBrowser_BREK2_SSLTidy(ssl);
    default: return TSSL_HandleState(ssl);
    }
}

int32_t TBrowser_BREK2_SSLServerResponse(TSSL* ssl)
{
    // The class keeps a server's error as the connection's received alert.
    const bool alerted = ssl->fAlert.fDescription >= 0;
    const int32_t code = TSSL_HandleState(ssl);
    const int32_t error = ssl->fAlert.fDescription;
    if (code == TOVA_E_WOULDBLOCK && !alerted && ssl->fAlert.fDirection == 0 && ssl->fAlert.fLevel != 2 &&
        (error == kSSL2BadCertificate || error == kSSL2UnsupportedCertificateType)) {
        ssl->fAlert.fLevel = 2;
        iTSSL_AlertEvent(ssl);
        return TOVA_E_SSL_ALERT;
    }
    return code;
}

// ---- Secure-connection steps ----------------------------------------------------------

int32_t iTSSL3_BREK2_ClientCertificate_Pack(TSSL* ssl)
{
    TSSLLibrary* klass = ssl->fClass;
    if (!(ssl->fStateFlag & TOVA_SSL_ST_FLAG_SERVER_ACCEPTED)) {
        iTSSL_Log(klass, "SSL handshake state : An anonymouse server requests client certificate.");
        iTSSL_Log(klass, "SSL handshake state : Client will send a fatal handshake_failure alert!!");
        return Alert(ssl, TOVA_SSL3_AD_HANDSHAKE_FAILURE, TOVA_E_GENERIC);
    }
    TCertList* list = ssl->fClientCertList;
    if (!list) {
        iTSSL_Log(klass, "iTSSL3_BREK2_ClientCertificate_Pack() : client certificate is not found");
        ssl->fStateFlag &= ~TOVA_SSL_ST_FLAG_CERT_REQUESTED;
        if (ssl->fVersion.fMinor == 0) {
            // SSL 3.0 says so with a warning and goes on with the key exchange.
            ssl->fAlertState = kStateAfterNoCertificate;
            return Alert(ssl, kAlertNoCertificate, kErrorNoCertificate);
        }
        if (ssl->fVersion.fMinor != 1) {
            iTSSL_Log(klass, "iTSSL3_BREK2_ClientCertificate_Pack() : unknown version, v%d.%d",
                      int(ssl->fVersion.fMajor), int(ssl->fVersion.fMinor));
            return TOVA_E_GENERIC;
        }
    }
    int32_t room = 0;
    uint8_t* message = iTSSL3_BeginRecord(ssl, &room);
    TSSLBuf* buf = &ssl->fWriteBuf;
    TOVA_ASSERT(buf->fLength == 0);
    TOVA_ASSERT(buf->fOffset == TOVA_SSL3_REC_HEADER_SIZE);
    message[0] = kHandshakeCertificate;
    int32_t chain = 0;
    if (list) {
        iTSSL_Log(klass, "iTSSL2_ClientCertificate_Pack() : client certificate is found");
        bool failed = false;
        chain = PackChain(ssl, list, message, room, &failed);
        if (failed)
            return chain;
        ssl->fStateFlag |= TOVA_SSL_ST_FLAG_CLIENT_CERT_SENT;
    }
    Put24(message + 1, chain + 3);
    Put24(message + 4, chain);
    const int32_t length = kMessageHead + chain;
    buf->fLength = length;
    TOVA_ASSERT(length == 7 + chain);
    TMD_UpdateCtx(&ssl->fHandshakeMD5, message, uint32_t(length));
    TMD_UpdateCtx(&ssl->fHandshakeSHA1, message, uint32_t(length));
    // The class's next step seals and sends the record.
    iTSSL_SetState(ssl, kStateClientCertSend);
    return TOVA_E_WOULDBLOCK;
}

int32_t TBrowser_BREK2_SSLDropServerCerts(TSSL* ssl)
{
    if (ssl->fServerCertList) {
        TCertList_Delete(ssl->fServerCertList);
        ssl->fServerCertList = nullptr;
    }
    return TSSL_HandleState(ssl);
}

int32_t TBrowser_BREK2_SSLTidy(TSSL* ssl)
{
    const int32_t code = TSSL_HandleState(ssl);
    ssl->fCertChallengeLength = 0;
    std::memset(ssl->fCertChallenge, 0, sizeof ssl->fCertChallenge);
    if (ssl->fClientCertList) {
        TCertList_Delete(ssl->fClientCertList);
        ssl->fClientCertList = nullptr;
    }
    if (ssl->fCANames) {
        tova_std_handle_free(ssl->fCANames);
        ssl->fCANames = tova_handle_nil;
    }
    return code < 0 ? code : TOVA_E_OK;
}

uint32_t TBrowser_BREK2_ConfirmServerCert(TCertList* list, void* user)
{
    (void)user;
    TOVA_ASSERT(list && TCertList_Length(list) > 0);
    if (!list || TCertList_Length(list) <= 0)
        return 0;
    TCert* cert = nullptr;
    if (TCertList_BeginDecode(list, 0, &cert) != 0)
        return 0;
    const bool marked = CertHoldsMarker(cert);
    TCertList_EndDecode(list, cert);
    return marked ? TOVA_BREK2_CERT_OPERATOR_CA : 0;
}

}  // namespace tova2
