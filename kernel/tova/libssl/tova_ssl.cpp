// Secure connections over the TLS library: the class's context and roots,
// the BIO over the host's TCP peers, stepwise handshakes with certificate
// confirmation, reads, writes, close checks, the negotiated values and the
// events the class's debug procedures hear. The key method over the host's
// signing uses the RSA key records of the TLS library, which it marks as
// superseded.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "tova/libssl/tova_ssl.h"

#include <openssl/async.h>
#include <openssl/err.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <climits>
#include <cstring>

#include "tova/libssl/tova_cert_decode.h"
#include "tova/libssl/tova_tcp_peer.h"
#include "tova/libtova/tank/tova_memory.h"

enum : int32_t {
    kPhaseStart = 0,
    kPhaseConfirm = 1,  // handshake done, the host's answer awaited
    kPhaseDone = 2,
    kPhaseFailed = 3,
};

enum : int32_t { kSocketOK = 0, kSocketReadError = 1, kSocketWriteError = 2, kSocketEnd = 3 };
enum : int32_t { kSSL_SignatureCapacity = 512 };  // a 4096-bit modulus
enum : int32_t { kSign_None = 0, kSign_Awaited = 1, kSign_Done = 2, kSign_Failed = 3 };

struct TSSL {
    TSSLClass* fClass;
    TSSL* fNext;                 // in the class's list of connections
    SSL* fSSL;
    int32_t fSocket;
    int32_t fPhase;
    int32_t fFailure;            // the code a failed handshake keeps answering
    int32_t fSocketState;        // what the BIO last met on the socket
    uint32_t fStateFlags;
    uint32_t fTLSFlags;
    int32_t fPort;
    uint32_t fVerification;      // OR over the chain
    uint32_t fDepthBits[kCertList_Capacity];
    int32_t fClientCert;         // the host's choice of client certificate, -1 none
    int32_t fClientAsk;          // 0 not asked, 1 the host's answer awaited, 2 answered
    bool fStateBuilt;            // the class's state procedure gave the Certificate message
    int32_t fStateAlert;         // the alert it raised, 0 none
    // Signing by the host: 0 none, 1 its answer awaited, 2 signed, 3 it failed.
    int32_t fSignState;
    int32_t fSignatureLength;
    uint8_t fSignature[kSSL_SignatureCapacity];
    // The name or address asked for: what a certificate is accepted for.
    char fHost[kSSL_HostCapacity];
    int32_t fToldState;    // the handshake step last told to the debug procedure, -1 none
    bool fToldHandshake;   // the end of the first handshake was told
    SSL_SESSION* fNewSession;  // the last session the server gave, not kept yet
};

namespace {

int gExIndex = -1;
BIO_METHOD* gPeerMethod = nullptr;

TSSL* ConnectionOf(BIO* bio) { return static_cast<TSSL*>(BIO_get_data(bio)); }

int PeerWrite(BIO* bio, const char* data, int length)
{
    BIO_clear_retry_flags(bio);
    TSSL* self = ConnectionOf(bio);
    const int32_t n = tovaTCPWritePeer(self->fSocket, data, length);
    if (n >= 0)
        return n;
    if (n == TOVA_E_WOULDBLOCK || n == TOVA_E_IOSLEEP) {
        BIO_set_retry_write(bio);
        return -1;
    }
    self->fSocketState = kSocketWriteError;
    return -1;
}

int PeerRead(BIO* bio, char* buffer, int length)
{
    BIO_clear_retry_flags(bio);
    TSSL* self = ConnectionOf(bio);
    const int32_t n = tovaTCPReadPeer(self->fSocket, buffer, length);
    if (n > 0)
        return n;
    if (n == 0) {
        self->fSocketState = kSocketEnd;
        return 0;
    }
    if (n == TOVA_E_WOULDBLOCK || n == TOVA_E_IOSLEEP) {
        BIO_set_retry_read(bio);
        return -1;
    }
    self->fSocketState = kSocketReadError;
    return -1;
}

long PeerControl(BIO*, int command, long, void*)
{
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

bool EnsureStatics()
{
    if (gExIndex < 0)
        gExIndex = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    if (!gPeerMethod) {
        gPeerMethod = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "host TCP peer");
        if (gPeerMethod) {
            BIO_meth_set_write(gPeerMethod, PeerWrite);
            BIO_meth_set_read(gPeerMethod, PeerRead);
            BIO_meth_set_ctrl(gPeerMethod, PeerControl);
        }
    }
    return gExIndex >= 0 && gPeerMethod;
}

uint32_t BitsOf(int error)
{
    switch (error) {
    case X509_V_OK:
        return 0;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
        return TOVA_CERT_VERIFY_TIME;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
        return TOVA_CERT_VERIFY_UNTRUSTED;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return TOVA_CERT_VERIFY_HOST;
    default:
        return TOVA_CERT_VERIFY_FAILED;
    }
}

// The name without the closing dot of its absolute form ("a.test." is the
// host "a.test"): what SNI carries and a certificate is checked against.
size_t NameLength(const char* host)
{
    size_t length = std::strlen(host);
    if (length > 1 && host[length - 1] == '.' && host[length - 2] != '.')
        --length;
    return length;
}

// The older handsets' own check of the leaf for the host.
uint32_t OlderNameBits(const TSSL* self, X509* leaf)
{
    unsigned char* der = nullptr;
    const int length = leaf ? i2d_X509(leaf, &der) : -1;
    TCert cert;
    const bool decoded = length > 0 && TCert_Decode(der, length, &cert);
    const bool match = decoded && TCert_CheckServerNameOlder(&cert, self->fHost, int32_t(NameLength(self->fHost)),
                                                             -1) == 0;
    OPENSSL_free(der);
    return match ? 0 : uint32_t(TOVA_CERT_VERIFY_HOST);
}

// Every problem is recorded and the handshake goes on: the host decides
// once it is done.
int VerifyCallback(int, X509_STORE_CTX* store)
{
    SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    TSSL* self = ssl ? static_cast<TSSL*>(SSL_get_ex_data(ssl, gExIndex)) : nullptr;
    if (self) {
        uint32_t bits = BitsOf(X509_STORE_CTX_get_error(store));
        int depth = X509_STORE_CTX_get_error_depth(store);
        if (depth == 0 && (self->fClass->fFlag & TOVA_SSL_CLASS_OLDER_NAMES))
            bits |= OlderNameBits(self, X509_STORE_CTX_get_current_cert(store));
        if (depth < 0 || depth >= kCertList_Capacity)
            depth = kCertList_Capacity - 1;
        self->fDepthBits[depth] |= bits;
        self->fVerification |= bits;
    }
    return 1;
}

// ---- Keys the host keeps ----------------------------------------------------------------
// A host-kept key is an RSA record of the certificate's public key whose
// private operation asks the host. The handshake runs in an asynchronous
// job of the TLS library on such connections, so that the operation can
// pause it until the host's answer came; the connection signing is the one
// whose handshake step runs (one at a time: the kernel's loop is single).
thread_local TSSL* gSigning = nullptr;
RSA_METHOD* gHostKeyMethod = nullptr;
int gHostKeyIndex = -1;  // the RSA record's identity: its class and slot

struct HostKey {
    TSSLClass* fClass;
    int32_t fSlot;
};

int HostPrivateEncrypt(int length, const unsigned char* from, unsigned char* to, RSA* rsa, int padding)
{
    TSSL* self = gSigning;
    const auto* key = static_cast<const HostKey*>(RSA_get_ex_data(rsa, gHostKeyIndex));
    if (!self || !key || !key->fClass->fPrivateKeyProc)
        return -1;
    const int size = RSA_size(rsa);
    if (size <= 0 || size > kSSL_SignatureCapacity)
        return -1;
    if (self->fSignState == kSign_None) {
        // The host transforms a whole block: the padding is made here.
        uint8_t block[kSSL_SignatureCapacity];
        if (padding == RSA_PKCS1_PADDING) {
            if (RSA_padding_add_PKCS1_type_1(block, size, from, length) != 1)
                return -1;
        } else if (padding == RSA_NO_PADDING && length == size) {
            std::memcpy(block, from, size_t(size));
        } else {
            return -1;
        }
        self->fSignState = kSign_Awaited;
        TSSLClass* klass = key->fClass;
        if (klass->fPrivateKeyProc(self, klass->fHostKeys[key->fSlot], klass->fHostKeyLengths[key->fSlot], block, size,
                                   klass->fPrivateKeyUser) == 0)
            self->fSignState = kSign_Failed;
    }
    // Until the host answered the handshake pauses here; resumed, it looks again.
    while (self->fSignState == kSign_Awaited && ASYNC_get_current_job() && ASYNC_pause_job() == 1)
        self = gSigning;
    if (!self || self->fSignState != kSign_Done || self->fSignatureLength != size)
        return -1;
    std::memcpy(to, self->fSignature, size_t(size));
    return size;
}

int FreeHostKey(RSA* rsa)
{
    if (void* identity = RSA_get_ex_data(rsa, gHostKeyIndex))
        tova_std_memory_free(identity);
    // What the library's own method keeps for the record goes as well.
    auto finish = RSA_meth_get_finish(RSA_PKCS1_OpenSSL());
    return finish ? finish(rsa) : 1;
}

bool EnsureHostKeyMethod()
{
    if (gHostKeyIndex < 0)
        gHostKeyIndex = RSA_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    if (!gHostKeyMethod) {
        gHostKeyMethod = RSA_meth_dup(RSA_PKCS1_OpenSSL());
        if (gHostKeyMethod && (RSA_meth_set1_name(gHostKeyMethod, "host-kept key") != 1 ||
                               RSA_meth_set_priv_enc(gHostKeyMethod, HostPrivateEncrypt) != 1 ||
                               RSA_meth_set_finish(gHostKeyMethod, FreeHostKey) != 1)) {
            RSA_meth_free(gHostKeyMethod);
            gHostKeyMethod = nullptr;
        }
    }
    return gHostKeyIndex >= 0 && gHostKeyMethod;
}

// A step of the TLS library on the connection, with the connection known to a signing key.
template <typename Step>
int Signing(TSSL* self, Step step)
{
    TSSL* outer = gSigning;
    gSigning = self;
    const int result = step();
    gSigning = outer;
    return result;
}

// The host chooses among the key store's certificates, now or later: false
// while its answer is awaited.
bool HostHasChosen(TSSL* self)
{
    TSSLClass* klass = self->fClass;
    if (!klass->fClientCertProc || klass->fClientCount == 0)
        return true;
    if (self->fClientAsk == 0) {
        self->fClientAsk = 1;
        const int32_t answer = klass->fClientCertProc(self, 0, klass->fClientCertUser);
        if (answer != TOVA_E_WOULDBLOCK && answer != TOVA_E_IOSLEEP)
            TSSL_ClientCertSelect(self, answer);
    }
    return self->fClientAsk != 1;
}

// The host's choice as a chain of its certificate, nil for none.
TCertList* ChosenChain(const TSSL* self)
{
    const TSSLClass* klass = self->fClass;
    const int32_t index = self->fClientCert;
    if (!klass->fClientCertProc || index < 0 || index >= klass->fClientCount)
        return nullptr;
    unsigned char* der = nullptr;
    const int length = i2d_X509(static_cast<X509*>(klass->fClientCerts[index]), &der);
    constexpr int32_t kClientChain = 2;
    TCertList* chain = length > 0 ? CertList_New(kClientChain) : nullptr;
    if (chain && TCertList_AddDER(chain, der, length, 0) != TOVA_E_OK) {
        TCertList_Delete(chain);
        chain = nullptr;
    }
    OPENSSL_free(der);
    return chain;
}

uint32_t Read24(const uint8_t* at) { return uint32_t(at[0]) << 16 | uint32_t(at[1]) << 8 | at[2]; }

// Presents the chain of the Certificate message: its first certificate with
// the key store's key of it, the rest as its chain. False when a certificate
// does not read or the store holds no key for the first.
bool PresentMessage(TSSL* self, const TSSLWriteBuf& buffer)
{
    const uint8_t* message = buffer.fBytes + TOVA_SSL3_REC_HEADER_SIZE;
    constexpr int32_t kHead = 7;  // type, message length, list length
    if (buffer.fLen < kHead || int32_t(Read24(message + 4)) != buffer.fLen - kHead)
        return false;
    const TSSLClass* klass = self->fClass;
    for (int32_t at = kHead; at < buffer.fLen;) {
        if (buffer.fLen - at < 3)
            return false;
        const int32_t length = int32_t(Read24(message + at));
        at += 3;
        if (length > buffer.fLen - at)
            return false;
        const unsigned char* der = message + at;
        X509* cert = d2i_X509(nullptr, &der, length);
        if (!cert)
            return false;
        bool ok;
        if (at == kHead + 3) {
            int32_t slot = 0;
            while (slot < klass->fClientCount && X509_cmp(cert, static_cast<X509*>(klass->fClientCerts[slot])) != 0)
                ++slot;
            ok = slot < klass->fClientCount && SSL_use_certificate(self->fSSL, cert) == 1 &&
                 SSL_use_PrivateKey(self->fSSL, static_cast<EVP_PKEY*>(klass->fClientKeys[slot])) == 1;
        } else {
            ok = SSL_add1_chain_cert(self->fSSL, cert) == 1;
        }
        X509_free(cert);
        if (!ok)
            return false;
        at += length;
    }
    return true;
}

// A server asks for a client certificate and the class's state procedure
// builds the message: what it holds is presented, its alert ends the handshake.
int StateCallback(SSL* ssl, void*)
{
    TSSL* self = static_cast<TSSL*>(SSL_get_ex_data(ssl, gExIndex));
    if (!self || !self->fClass->fStateProc)
        return 1;
    if (!HostHasChosen(self))
        return -1;
    TSSLClass* klass = self->fClass;
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    auto* handshake = static_cast<TSSLHandshake*>(tova_std_memory_zeroalloc(int32_t(sizeof(TSSLHandshake))));
    if (!handshake)
        return 0;
    handshake->fClass = klass;
    handshake->fConnection = self;
    handshake->fState = TOVA_SSL3_ST_CLIENT_CERT;
    handshake->fFlag = TOVA_SSL_HS_CERT_SENDABLE;
    // A server of an anonymous suite shows no certificate.
    if (SSL_get0_peer_certificate(ssl))
        handshake->fFlag |= TOVA_SSL_HS_CERT_REQUESTED;
    const int version = SSL_version(ssl);
    handshake->fMajor = uint8_t(version >> 8);
    handshake->fMinor = uint8_t(version & 0xff);
    handshake->fWriteBuf.fCurLen = TOVA_SSL3_REC_HEADER_SIZE;
    handshake->fClientCerts = ChosenChain(self);
    const int32_t result = klass->fStateProc(handshake);
    bool ok = handshake->fAlert == 0;
    if (ok && handshake->fState == TOVA_SSL3_ST_CLIENT_CERT_SEND) {
        self->fStateBuilt = true;
        ok = PresentMessage(self, handshake->fWriteBuf);
    } else if (ok && result < 0) {
        ok = false;  // the procedure could not build the message
    }
    self->fStateAlert = handshake->fAlert;
    TCertList_Delete(handshake->fClientCerts);
    tova_std_memory_free(handshake);
    ERR_clear_error();
    return ok ? 1 : 0;
}

// A server asks for a client certificate: the host chooses among the key
// store's, now or later (the handshake is suspended until it has).
int ClientCertCallback(SSL* ssl, X509** out_cert, EVP_PKEY** out_key)
{
    TSSL* self = static_cast<TSSL*>(SSL_get_ex_data(ssl, gExIndex));
    TSSLClass* klass = self ? self->fClass : nullptr;
    // What the state procedure built has been presented already.
    if (!klass || !klass->fClientCertProc || klass->fClientCount == 0 || self->fStateBuilt)
        return 0;
    if (!HostHasChosen(self))
        return -1;
    const int32_t index = self->fClientCert;
    if (index < 0 || index >= klass->fClientCount)
        return 0;
    X509* cert = static_cast<X509*>(klass->fClientCerts[index]);
    EVP_PKEY* key = static_cast<EVP_PKEY*>(klass->fClientKeys[index]);
    if (X509_up_ref(cert) != 1)
        return 0;
    if (EVP_PKEY_up_ref(key) != 1) {
        X509_free(cert);
        return 0;
    }
    *out_cert = cert;
    *out_key = key;
    return 1;
}

// What a failed TLS call means for the caller.
int32_t Failure(TSSL* self, int result)
{
    const int error = SSL_get_error(self->fSSL, result);
    switch (error) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
    case SSL_ERROR_WANT_X509_LOOKUP:
    case SSL_ERROR_WANT_ASYNC:
        return TOVA_E_IOSLEEP;
    case SSL_ERROR_ZERO_RETURN:
        self->fStateFlags |= TOVA_SSL_STATE_CLOSE_NOTIFY_RECEIVED;
        return TOVA_E_SSL_CLOSED;
    default:
        break;
    }
    if (self->fSocketState == kSocketReadError)
        return TOVA_E_SSL_SOCKET_READ;
    if (self->fSocketState == kSocketWriteError)
        return TOVA_E_SSL_SOCKET_WRITE;
    const unsigned long reason = ERR_GET_REASON(ERR_peek_error());
    if (self->fSocketState == kSocketEnd || reason == SSL_R_UNEXPECTED_EOF_WHILE_READING)
        return TOVA_E_SSL_CLOSED;
    if (reason == SSL_R_TLSV1_ALERT_PROTOCOL_VERSION || reason == SSL_R_UNSUPPORTED_PROTOCOL)
        return TOVA_E_SSL_HELLO_REFUSED;
    return error == SSL_ERROR_SSL ? TOVA_E_SSL_PROTOCOL : TOVA_E_SSL_CLOSED;
}

int32_t Fail(TSSL* self, int32_t code)
{
    self->fPhase = kPhaseFailed;
    self->fFailure = code;
    return code;
}

// ---- Sessions kept for resumption --------------------------------------------------------
TSSLKeptSession* FindKept(TSSLClass* klass, const char* host, int32_t port, uint32_t tls_flags)
{
    for (TSSLKeptSession& kept : klass->fKeptSessions)
        if (kept.fSession && kept.fPort == port && kept.fTLSFlags == tls_flags && std::strcmp(kept.fHost, host) == 0)
            return &kept;
    return nullptr;
}

void Forget(TSSLKeptSession* kept)
{
    SSL_SESSION_free(static_cast<SSL_SESSION*>(kept->fSession));
    kept->fSession = nullptr;
}

// A resumed handshake skips the chain, so only a session whose chain
// verified with nothing against it is kept: one the host accepted against
// its chain, or that carried the host's choice of client certificate,
// would be taken again without asking.
void KeepSession(TSSL* self)
{
    if (!self->fNewSession || self->fPhase != kPhaseDone || self->fVerification != 0 || self->fClientCert >= 0)
        return;
    TSSLClass* klass = self->fClass;
    TSSLKeptSession* kept = FindKept(klass, self->fHost, self->fPort, self->fTLSFlags);
    if (!kept) {
        kept = &klass->fKeptSessions[klass->fNextKept];
        klass->fNextKept = (klass->fNextKept + 1) % kSSL_KeptSessions;
        kept->fPort = self->fPort;
        kept->fTLSFlags = self->fTLSFlags;
        std::memcpy(kept->fHost, self->fHost, sizeof(kept->fHost));
    }
    if (kept->fSession)
        Forget(kept);
    kept->fSession = self->fNewSession;
    self->fNewSession = nullptr;
}

// The library's word of a session the server gave: at the end of the
// handshake, or after it in a ticket. The reference becomes the connection's.
int NewSessionCallback(SSL* ssl, SSL_SESSION* session)
{
    TSSL* self = static_cast<TSSL*>(SSL_get_ex_data(ssl, gExIndex));
    if (!self)
        return 0;
    SSL_SESSION_free(self->fNewSession);
    self->fNewSession = session;
    KeepSession(self);
    return 1;
}

// ---- The debug procedures ---------------------------------------------------------------
void TellSession(TSSL* self, int32_t type, uint32_t verification = 0)
{
    const TSSLDebugSessionProc proc = self->fClass->fSessionProc;
    if (!proc)
        return;
    TSSLSessionEvent event{type, self->fHost, self->fPort, 0, 0, 0, verification};
    if (type == 2) {
        const int version = SSL_version(self->fSSL);
        event.fMajor = uint16_t(version >> 8);
        event.fMinor = uint16_t(version & 0xFF);
    } else if (type == 5) {
        const SSL_SESSION* session = SSL_get_session(self->fSSL);
        event.fResumable = session && SSL_SESSION_is_resumable(session) ? 1 : 0;
    }
    proc(&event);
}

void TellState(TSSL* self, int32_t state)
{
    const TSSLDebugSocketProc proc = self->fClass->fSocketProc;
    if (!proc || state < 0 || state == self->fToldState)
        return;
    self->fToldState = state;
    const TSSLSocketEvent event{2, self->fHost, self->fPort, state};
    proc(&event);
}

// The host's number of a client handshake step, -1 for one it has none for.
int32_t StateNumber(OSSL_HANDSHAKE_STATE state)
{
    switch (state) {
    case TLS_ST_BEFORE: return 1;
    case TLS_ST_CW_CLNT_HELLO: return 3;
    case TLS_ST_CR_SRVR_HELLO: return 6;
    case TLS_ST_CR_CERT: return 8;
    case TLS_ST_CR_KEY_EXCH: return 10;
    case TLS_ST_CR_CERT_REQ: return 12;
    case TLS_ST_CR_SRVR_DONE: return 14;
    case TLS_ST_CW_CERT: return 17;
    case TLS_ST_CW_KEY_EXCH: return 20;
    case TLS_ST_CW_CERT_VRFY: return 23;
    case TLS_ST_CW_CHANGE: return 24;
    case TLS_ST_CW_FINISHED: return 26;
    case TLS_ST_CR_CHANGE: return 27;
    case TLS_ST_CR_FINISHED: return 28;
    default: return -1;
    }
}

void InfoCallback(const SSL* ssl, int where, int value)
{
    TSSL* self = static_cast<TSSL*>(SSL_get_ex_data(ssl, gExIndex));
    if (!self)
        return;
    if (where & SSL_CB_ALERT) {
        if (const TSSLDebugAlertProc proc = self->fClass->fAlertProc) {
            const int version = SSL_version(ssl);
            const TSSLAlertEvent event{self->fHost, self->fPort, uint16_t(version >> 8), uint16_t(version & 0xFF),
                                       (where & SSL_CB_WRITE) ? 1 : 0, (value >> 8) & 0xFF, value & 0xFF};
            proc(&event);
        }
        return;
    }
    // Messages after the first handshake (session tickets) are no new session.
    if (self->fToldHandshake)
        return;
    if (where & SSL_CB_HANDSHAKE_START)
        TellSession(self, 0);
    if (where & SSL_CB_LOOP)
        TellState(self, StateNumber(SSL_get_state(ssl)));
    if (where & SSL_CB_HANDSHAKE_DONE) {
        self->fToldHandshake = true;
        TellState(self, 52);  // handshake done
        TellSession(self, 2);
        TellSession(self, 5);
    }
}

// The handshake is done: the chain decides, or the host does.
int32_t Judge(TSSL* self)
{
    TSSLClass* klass = self->fClass;
    if (klass->fNotifyProc)
        klass->fNotifyProc(self, klass->fNotifyUser);
    if (klass->fServerCheckProc) {
        // A chain that cannot be copied is not one the check could pass.
        TCertList* list = TSSL_MakeServerCertList(self);
        const uint32_t bits = list ? klass->fServerCheckProc(list) : uint32_t(TOVA_CERT_VERIFY_FAILED);
        TCertList_Delete(list);
        self->fDepthBits[0] |= bits;  // the leading certificate's, as the host is shown it
        self->fVerification |= bits;
    }
    TellSession(self, 7, self->fVerification);
    if (self->fVerification == 0) {
        self->fPhase = kPhaseDone;
        KeepSession(self);
        return TOVA_E_OK;
    }
    if (!klass->fConfirmProc)
        return Fail(self, TOVA_E_SSL_CERT_REFUSED);
    self->fPhase = kPhaseConfirm;
    const int32_t answer = klass->fConfirmProc(self, self->fVerification, 0, klass->fConfirmUser);
    if (answer == TOVA_E_WOULDBLOCK || answer == TOVA_E_IOSLEEP)
        return TOVA_E_IOSLEEP;  // answered later through TSSL_ServerCertConfirm
    TSSL_ServerCertConfirm(self, 0, answer);
    return self->fPhase == kPhaseDone ? int32_t(TOVA_E_OK) : self->fFailure;
}

bool Idle(const TSSL* self) { return self->fPhase == kPhaseDone; }

}  // namespace

int32_t SSL_Timeout(TSSLClass* klass)
{
    for (const TSSL* c = klass->fConnections; c; c = c->fNext)
        if (c->fSSL && SSL_pending(c->fSSL) > 0)
            return 0;
    return INT32_MAX;
}

TSSL* SSL_New(TSSLClass* klass, uint32_t tls_flags, const char* host, int32_t port)
{
    if (!klass->fContext || !host || std::strlen(host) >= size_t(kSSL_HostCapacity) || !EnsureStatics())
        return nullptr;
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    auto* self = static_cast<TSSL*>(tova_std_memory_zeroalloc(int32_t(sizeof(TSSL))));
    if (!self)
        return nullptr;
    self->fClass = klass;
    self->fSocket = -1;
    self->fTLSFlags = tls_flags;
    self->fPort = port;
    std::memcpy(self->fHost, host, std::strlen(host) + 1);
    self->fClientCert = -1;
    self->fToldState = -1;
    // The connections find themselves through the ex index this makes sure of.
    SSL_CTX_set_client_cert_cb(static_cast<SSL_CTX*>(klass->fContext), ClientCertCallback);
    SSL_CTX_sess_set_new_cb(static_cast<SSL_CTX*>(klass->fContext), NewSessionCallback);
    self->fSSL = SSL_new(static_cast<SSL_CTX*>(klass->fContext));
    bool ok = self->fSSL && SSL_set_ex_data(self->fSSL, gExIndex, self) == 1;
    if (TSSLKeptSession* kept = ok ? FindKept(klass, host, port, tls_flags) : nullptr) {
        if (!SSL_SESSION_is_resumable(static_cast<SSL_SESSION*>(kept->fSession)) ||
            SSL_set_session(self->fSSL, static_cast<SSL_SESSION*>(kept->fSession)) != 1)
            Forget(kept);
        ERR_clear_error();
    }
    // A key the host keeps may have to wait for it in the middle of the handshake.
    for (int32_t i = 0; ok && i < klass->fClientCount; ++i)
        if (klass->fHostKeyLengths[i] > 0)
            SSL_set_mode(self->fSSL, SSL_MODE_ASYNC);
    if (ok) {
        SSL_set_info_callback(self->fSSL, InfoCallback);
        SSL_set_verify(self->fSSL, SSL_VERIFY_PEER, VerifyCallback);
        SSL_set_cert_cb(self->fSSL, StateCallback, nullptr);
        // A chain of L certificates: the leaf, L - 2 authorities and the root.
        if (klass->fCertChainLimit > 0)
            SSL_set_verify_depth(self->fSSL, klass->fCertChainLimit > 2 ? klass->fCertChainLimit - 2 : 0);
        if (klass->fCertChainSize > 0)
            SSL_set_max_cert_list(self->fSSL, long(klass->fCertChainSize));
        if (klass->fTimeProc)
            X509_VERIFY_PARAM_set_time(SSL_get0_param(self->fSSL), time_t(klass->fTimeProc(klass->fTimeUser)));
    }
    if (ok) {
        X509_VERIFY_PARAM* param = SSL_get0_param(self->fSSL);
        // The older handsets check every certificate by its names themselves.
        const bool own_check = (klass->fFlag & TOVA_SSL_CLASS_OLDER_NAMES) != 0;
        if (own_check || X509_VERIFY_PARAM_set1_ip_asc(param, host) != 1) {
            ERR_clear_error();
            // A name: asked for by SNI and checked against the certificate.
            char name[kSSL_HostCapacity];
            const size_t length = NameLength(host);
            std::memcpy(name, host, length);
            name[length] = 0;
            ok = SSL_set_tlsext_host_name(self->fSSL, name) == 1 && (own_check || SSL_set1_host(self->fSSL, name) == 1);
        }
    }
    if (!ok) {
        if (self->fSSL)
            SSL_free(self->fSSL);
        tova_std_memory_free(self);
        ERR_clear_error();
        return nullptr;
    }
    self->fNext = klass->fConnections;
    klass->fConnections = self;
    if (const TSSLDebugSocketProc proc = klass->fSocketProc) {
        const TSSLSocketEvent event{0, self->fHost, self->fPort, 0};
        proc(&event);
    }
    return self;
}

void TSSL_SetFd(TSSL* self, int32_t socket)
{
    self->fSocket = socket;
    BIO* bio = BIO_new(gPeerMethod);
    if (!bio)
        return;  // the handshake then fails with a protocol error
    BIO_set_data(bio, self);
    BIO_set_init(bio, 1);
    SSL_set_bio(self->fSSL, bio, bio);
}

void TSSL_Delete(TSSL* self)
{
    if (!self)
        return;
    TOVA_ASSERT(self->fPhase != kPhaseConfirm);
    for (TSSL** at = &self->fClass->fConnections; *at; at = &(*at)->fNext) {
        if (*at == self) {
            *at = self->fNext;
            break;
        }
    }
    SSL_free(self->fSSL);
    SSL_SESSION_free(self->fNewSession);
    tova_std_memory_free(self);
}

void SSL_ForgetKeptSessions(TSSLClass* klass)
{
    for (TSSLKeptSession& kept : klass->fKeptSessions)
        if (kept.fSession)
            Forget(&kept);
}

int32_t TSSL_ConnectProgress(TSSL* self)
{
    switch (self->fPhase) {
    case kPhaseDone:
        return TOVA_E_OK;
    case kPhaseFailed:
        return self->fFailure;
    case kPhaseConfirm:
        return TOVA_E_IOSLEEP;
    default:
        break;
    }
    ERR_clear_error();
    const int result = Signing(self, [&] { return SSL_connect(self->fSSL); });
    if (result == 1)
        return Judge(self);
    const int32_t code = Failure(self, result);
    return code == TOVA_E_IOSLEEP ? code : Fail(self, code);
}

void TSSL_ServerCertConfirm(TSSL* self, int32_t, int32_t answer)
{
    if (self->fPhase != kPhaseConfirm)
        return;
    if (answer != 0)
        self->fPhase = kPhaseDone;
    else
        Fail(self, TOVA_E_SSL_CERT_REFUSED);
}

void TSSL_ClientCertSelect(TSSL* self, int32_t index)
{
    self->fClientCert = index < 0 ? -1 : index;
    self->fClientAsk = 2;
}

int32_t SSL_AddClientIdentity(TSSLClass* klass, const uint8_t* cert_der, int32_t cert_length, const uint8_t* key_der,
                              int32_t key_length)
{
    if (!cert_der || cert_length <= 0 || !key_der || key_length <= 0)
        return TOVA_E_INVAL;
    if (klass->fClientCount >= kSSL_ClientIdentities)
        return TOVA_E_NOMEM;
    const unsigned char* at = cert_der;
    X509* cert = d2i_X509(nullptr, &at, cert_length);
    at = key_der;
    EVP_PKEY* key = cert ? d2i_AutoPrivateKey(nullptr, &at, key_length) : nullptr;
    // A key that is not the certificate's would only fail the handshake later.
    if (!key || X509_check_private_key(cert, key) != 1) {
        EVP_PKEY_free(key);
        X509_free(cert);
        ERR_clear_error();
        return TOVA_E_INVAL;
    }
    klass->fClientCerts[klass->fClientCount] = cert;
    klass->fClientKeys[klass->fClientCount] = key;
    ++klass->fClientCount;
    return TOVA_E_OK;
}

int32_t SSL_AddHostKeyIdentity(TSSLClass* klass, const uint8_t* cert_der, int32_t cert_length, intptr_t key,
                               int32_t key_length)
{
    if (!cert_der || cert_length <= 0 || key_length <= 0)
        return TOVA_E_INVAL;
    if (klass->fClientCount >= kSSL_ClientIdentities)
        return TOVA_E_NOMEM;
    if (!EnsureHostKeyMethod())
        return TOVA_E_NOMEM;
    const unsigned char* at = cert_der;
    X509* cert = d2i_X509(nullptr, &at, cert_length);
    EVP_PKEY* pub = cert ? X509_get0_pubkey(cert) : nullptr;
    const RSA* pub_rsa = pub ? EVP_PKEY_get0_RSA(pub) : nullptr;
    if (!pub_rsa) {
        X509_free(cert);
        ERR_clear_error();
        return TOVA_E_INVAL;
    }
    RSA* rsa = RSAPublicKey_dup(pub_rsa);
    EVP_PKEY* made = EVP_PKEY_new();
    bool ok = rsa && made && RSA_set_method(rsa, gHostKeyMethod) == 1;
    if (ok) {
        // The record's finish gives the identity back.
        TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
        auto* identity = static_cast<HostKey*>(tova_std_memory_alloc(int32_t(sizeof(HostKey))));
        ok = identity != nullptr;
        if (identity) {
            identity->fClass = klass;
            identity->fSlot = klass->fClientCount;
            if (RSA_set_ex_data(rsa, gHostKeyIndex, identity) != 1) {
                tova_std_memory_free(identity);
                ok = false;
            }
        }
    }
    if (ok && EVP_PKEY_assign_RSA(made, rsa) == 1) {
        rsa = nullptr;  // the key holds it now
    } else {
        ok = false;
    }
    if (!ok) {
        EVP_PKEY_free(made);
        RSA_free(rsa);
        X509_free(cert);
        ERR_clear_error();
        return TOVA_E_NOMEM;
    }
    const int32_t slot = klass->fClientCount++;
    klass->fClientCerts[slot] = cert;
    klass->fClientKeys[slot] = made;
    klass->fHostKeys[slot] = key;
    klass->fHostKeyLengths[slot] = key_length;
    return TOVA_E_OK;
}

void TSSL_PrivateKeyEncrypt(TSSL* self, const uint8_t* data, int32_t length, int32_t error)
{
    if (!self || self->fSignState != kSign_Awaited)
        return;
    if (error != 0 || !data || length <= 0 || length > kSSL_SignatureCapacity) {
        self->fSignState = kSign_Failed;
        return;
    }
    std::memcpy(self->fSignature, data, size_t(length));
    self->fSignatureLength = length;
    self->fSignState = kSign_Done;
}

tova_bool TSSL_IsAwaitingSignature(const TSSL* self)
{
    return self && self->fSignState == kSign_Awaited ? tova_true : tova_false;
}

void SSL_ClearClientIdentities(TSSLClass* klass)
{
    for (int32_t i = 0; i < klass->fClientCount; ++i) {
        X509_free(static_cast<X509*>(klass->fClientCerts[i]));
        EVP_PKEY_free(static_cast<EVP_PKEY*>(klass->fClientKeys[i]));
        klass->fClientCerts[i] = nullptr;
        klass->fClientKeys[i] = nullptr;
        klass->fHostKeys[i] = 0;
        klass->fHostKeyLengths[i] = 0;
    }
    klass->fClientCount = 0;
}

TClientCertList* TSSL_MakeClientCertList(const TSSL* self)
{
    const TSSLClass* klass = self ? self->fClass : nullptr;
    if (!klass || klass->fClientCount == 0)
        return nullptr;
    // Each identity the class keeps is a chain of its one certificate.
    constexpr int32_t kClientChain = 2;
    TClientCertList* list = ClientCertList_New();
    for (int32_t i = 0; list && i < klass->fClientCount; ++i) {
        unsigned char* der = nullptr;
        const int length = i2d_X509(static_cast<X509*>(klass->fClientCerts[i]), &der);
        TCertList* chain = length > 0 ? CertList_New(kClientChain) : nullptr;
        int32_t added = chain ? TCertList_AddDER(chain, der, length, 0) : TOVA_E_NOMEM;
        OPENSSL_free(der);
        if (added == TOVA_E_OK)
            added = TClientCertList_Add(list, 0, chain);
        else
            TCertList_Delete(chain);
        if (added != TOVA_E_OK) {
            TClientCertList_Delete(list);
            list = nullptr;
        }
    }
    return list;
}

int32_t TSSL_ClientCertChoice(const TSSL* self) { return self->fClientCert; }

int32_t TSSL_HandshakeAlert(const TSSL* self) { return self->fStateAlert; }

int32_t SSL_StandardClientState(TSSLHandshake*) { return TOVA_E_OK; }

void TSSLHandshake_Alert(TSSLHandshake* handshake, int32_t alert, int32_t error)
{
    if (handshake->fAlert == 0) {
        handshake->fAlert = alert;
        handshake->fAlertError = error;
    }
}

void TSSLHandshake_Log(TSSLHandshake* handshake, const char* text)
{
    if (handshake->fClass && handshake->fClass->fFormatProc)
        (void)handshake->fClass->fFormatProc("%s", text ? text : "");
}

tova_bool TSSL_IsAwaitingConfirm(const TSSL* self) { return self->fPhase == kPhaseConfirm; }

tova_bool TSSL_IsAwaitingHost(const TSSL* self)
{
    return self && (self->fPhase == kPhaseConfirm || self->fClientAsk == 1 || self->fSignState == kSign_Awaited)
               ? tova_true
               : tova_false;
}

namespace {

// Drives the handshake first when it is not finished, then moves the bytes.
template <typename Transfer>
int32_t AfterHandshake(TSSL* self, int32_t length, Transfer transfer)
{
    if (!Idle(self)) {
        const int32_t progress = TSSL_ConnectProgress(self);
        if (progress != TOVA_E_OK)
            return progress;
    }
    if (length <= 0)
        return 0;
    ERR_clear_error();
    const int n = Signing(self, transfer);
    return n > 0 ? n : Failure(self, n);
}

}  // namespace

int32_t TSSL_Read(TSSL* self, void* buffer, int32_t length)
{
    return AfterHandshake(self, length, [&] { return SSL_read(self->fSSL, buffer, length); });
}

int32_t TSSL_Write(TSSL* self, const void* bytes, int32_t length)
{
    if (bytes == nullptr && length == 0) {
        if (Idle(self) && !(self->fStateFlags & TOVA_SSL_STATE_CLOSE_NOTIFY_SENT)) {
            ERR_clear_error();
            (void)SSL_shutdown(self->fSSL);
            self->fStateFlags |= TOVA_SSL_STATE_CLOSE_NOTIFY_SENT;
        }
        return 0;
    }
    return AfterHandshake(self, length, [&] { return SSL_write(self->fSSL, bytes, length); });
}

int32_t TSSL_CheckClosed(TSSL* self)
{
    if (!Idle(self) ||
        (self->fStateFlags & (TOVA_SSL_STATE_CLOSE_NOTIFY_RECEIVED | TOVA_SSL_STATE_CLOSE_NOTIFY_SENT)))
        return TOVA_E_EOF;
    char byte;
    ERR_clear_error();
    const int n = SSL_peek(self->fSSL, &byte, 1);
    if (n > 0)
        return TOVA_E_GENERIC;  // bytes nobody asked for
    const int32_t code = Failure(self, n);
    // The start of a record the peer did not finish is bytes nobody asked
    // for as well: a connection reused with it would fail its next read.
    if (code == TOVA_E_IOSLEEP)
        return SSL_has_pending(self->fSSL) ? int32_t(TOVA_E_GENERIC) : code;
    return code == TOVA_E_SSL_CLOSED || code == TOVA_E_SSL_PROTOCOL ? int32_t(TOVA_E_EOF) : int32_t(TOVA_E_GENERIC);
}

int32_t TSSL_IsAlive(TSSL* connection)
{
    // An exported query: whatever handle an outside caller hands in.
    TOVA_ASSERT(connection);
    if (!connection) return 0;
    const int32_t probe = TSSL_ProbeIdle(connection);
    return probe == TOVA_E_OK || probe == TOVA_E_WOULDBLOCK || probe == TOVA_E_IOSLEEP ? 1 : 0;
}

uint32_t TSSL_StateFlags(const TSSL* self) { return self->fStateFlags; }

uint32_t TSSL_VerificationResult(const TSSL* self) { return self->fPhase == kPhaseStart ? 0 : self->fVerification; }

const char* TSSL_Host(const TSSL* self) { return self->fHost; }

int32_t TSSL_Port(const TSSL* self) { return self->fPort; }

tova_bool TSSL_Version(const TSSL* self, uint16_t* out_major, uint16_t* out_minor)
{
    TOVA_ASSERT(Idle(self));
    if (!Idle(self))
        return tova_false;
    const int version = SSL_version(self->fSSL);
    *out_major = uint16_t(version >> 8);
    *out_minor = uint16_t(version & 0xFF);
    return tova_true;
}

tova_bool TSSL_CipherSuite(const TSSL* self, int32_t* out_suite)
{
    TOVA_ASSERT(Idle(self));
    const SSL_CIPHER* cipher = Idle(self) ? SSL_get_current_cipher(self->fSSL) : nullptr;
    if (!cipher)
        return tova_false;
    *out_suite = int32_t(SSL_CIPHER_get_protocol_id(cipher));
    return tova_true;
}

TCertList* TSSL_MakeServerCertList(const TSSL* self)
{
    STACK_OF(X509)* chain = SSL_get_peer_cert_chain(self->fSSL);
    if (!chain)
        return nullptr;
    TCertList* list = CertList_New(1);
    if (!list)
        return nullptr;
    const int count = sk_X509_num(chain);
    for (int i = 0; i < count && i < kCertList_Capacity; ++i) {
        unsigned char* der = nullptr;
        const int length = i2d_X509(sk_X509_value(chain, i), &der);
        const int32_t added = length > 0 ? TCertList_AddDER(list, der, length, self->fDepthBits[i]) : TOVA_E_NOMEM;
        OPENSSL_free(der);
        if (added != TOVA_E_OK) {
            TCertList_Delete(list);
            return nullptr;
        }
    }
    return list;
}
