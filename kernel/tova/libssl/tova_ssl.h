// Secure connections over the TLS library: the SSL class's set-up, roots and
// host procedures, and TLS client connections on the host's non-blocking TCP
// peers whose handshake, reads and writes go on in steps without blocking.
//
// A handshake whose server certificate does not verify (untrusted, expired,
// another host) waits for the host's confirmation; without a confirmation
// procedure it is refused. Plaintext the TLS library holds is reported by
// SSL_Timeout, because no socket event will announce it.
#pragma once

#include "tova/libssl/tova_ssl_hooks.h"

// Result codes of the connections.
enum : int32_t {
    TOVA_E_SSL_SOCKET_READ = -101,
    TOVA_E_SSL_SOCKET_WRITE = -102,
    TOVA_E_SSL_CLOSED = -110,
    TOVA_E_SSL_HELLO_REFUSED = -112,
    TOVA_E_SSL_PROTOCOL = -120,
    TOVA_E_SSL_CERT_REFUSED = -121,
};

// Connection state flags.
enum : uint32_t {
    TOVA_SSL_STATE_CLOSE_NOTIFY_RECEIVED = 0x10000,
    TOVA_SSL_STATE_CLOSE_NOTIFY_SENT = 0x20000,
};

// 1, or 0 when the TLS library cannot make its context. The system's trust
// store and the registered roots verify servers.
tova_bool SSL_Initialize(TSSLClass* klass, uint32_t seed);
void SSL_Finalize(TSSLClass* klass);
// 0 while a connection holds plaintext not yet read, else INT32_MAX.
int32_t SSL_Timeout(TSSLClass* klass);
void SSL_SetFlag(TSSLClass* klass, uint32_t flags, tova_bool on);
// Adds the list's certificates to the roots; 0, or TOVA_E_NOMEM.
int32_t SSL_RegisterCertStore(TSSLClass* klass, const TCertList* roots);
// A table of session-store procedures (find, store, remove first); -8 when
// one of those three is missing. The TLS library keeps the sessions itself.
int32_t SSL_RegisterSessionDB(TSSLClass* klass, void* const* procedures, int32_t count);
void SSL_SetServerCertConfirmProc(TSSLClass* klass, TSSLServerCertConfirmProc proc, void* user);
void SSL_SetClientCertSelectProc(TSSLClass* klass, TSSLClientCertSelectProc proc, void* user);
void SSL_SetPrivateKeyEncryptProc(TSSLClass* klass, TSSLPrivateKeyEncryptProc proc, void* user);
void SSL_SetNotifyProc(TSSLClass* klass, TSSLNotifyProc proc, void* user);
// The check every later handshake's chain also passes; the one it replaces.
TSSLServerCertCheckProc SSL_SetServerCertCheckProc(TSSLClass* klass, TSSLServerCertCheckProc proc);
// Forgets the sessions kept for resumption: the next handshakes are full ones.
void SSL_ClearSessionCache(TSSLClass* klass);
// Limits 0 to 4 in milliseconds (-1 none), kept for the class's owner.
void SSL_SetTimeLimit(TSSLClass* klass, int32_t index, int32_t milliseconds);
int32_t SSL_TimeLimit(const TSSLClass* klass, int32_t index);
// Kept as given (counts above the lists' capacity taken as the capacity).
void SSL_SetCipherSuitePref(TSSLClass* klass, const TSSLCipherSuitePref* pref);
// The most certificates, and the most bytes, of a server's chain that later
// handshakes accept; a longer chain does not verify, a larger one fails.
void SSL_SetCertChainLimitLen(TSSLClass* klass, int32_t certificates);
void SSL_SetCertChainLimitSize(TSSLClass* klass, int32_t bytes);
// The clock later handshakes judge certificates by (nil: the system's).
void SSL_SetCurrentTimeProc(TSSLClass* klass, TSSLCurrentTimeProc proc, void* context);

// ---- The client's state procedure --------------------------------------------------------
// When a server asks for a client certificate, a state procedure of the
// class builds the Certificate message itself from the certificates the
// host chose: the handshake then sends the chain the message holds (its
// first certificate with its key of the key store), none for an empty list,
// or fails with the alert the procedure raised.
inline constexpr int32_t TOVA_SSL3_REC_HEADER_SIZE = 5;
inline constexpr int32_t kSSL_HandshakeBufferCapacity = TOVA_SSL3_REC_HEADER_SIZE + 0x4000;
enum : int32_t {
    TOVA_SSL3_ST_CLIENT_CERT = 16,       // the client's Certificate message to build
    TOVA_SSL3_ST_CLIENT_CERT_SEND = 17,  // built, to be sent
};
// Flags of the handshake record.
enum : uint32_t {
    TOVA_SSL_HS_CERT_REQUESTED = 0x1000,  // a server that showed its certificate asked for one
    TOVA_SSL_HS_CERT_SENDABLE = 0x4000,   // a certificate may go out
    TOVA_SSL_HS_CERT_BUILT = 0x400000,    // a Certificate message was built
};
struct TSSLWriteBuf {
    uint8_t fBytes[kSSL_HandshakeBufferCapacity];
    int32_t fLen;     // the message's bytes past the record header
    int32_t fOfs;
    int32_t fCurLen;  // the bytes in use, the record header's included
};
struct TSSLHandshake {
    TSSLClass* fClass;
    TSSL* fConnection;
    uint32_t fFlag;
    uint8_t fMajor;
    uint8_t fMinor;
    int32_t fState;
    int32_t fReason;
    TSSLWriteBuf fWriteBuf;
    TCertList* fClientCerts;  // the chain chosen by the host, nil none
    int32_t fAlert;           // the alert raised, 0 none
    int32_t fAlertError;
};
// The alert the state procedure ended the connection's handshake with, 0 none.
int32_t TSSL_HandshakeAlert(const TSSL* self);
// The procedure in place of the library's own (nil: the library's); the one it replaces.
TSSLStateProc SSL_SetClientStateProc(TSSLClass* klass, TSSLStateProc proc);
// The library's own handling of a step: 0, the library builds the message.
int32_t SSL_StandardClientState(TSSLHandshake* handshake);
// Ends the handshake with the alert (its number of the protocol standard).
void TSSLHandshake_Alert(TSSLHandshake* handshake, int32_t alert, int32_t error);
// A line to the class's debug log (nothing without one).
void TSSLHandshake_Log(TSSLHandshake* handshake, const char* text);
// Adds the certificates of a PEM file or of every file of a folder to the
// roots (the test servers' own certificates); 0 or TOVA_E_NOTFOUND.
int32_t SSL_AddTrustPaths(TSSLClass* klass, const char* file, const char* folder);

// Adds to the list a copy of each certificate of the system's trust store
// whose subject holds every "FIELD=value" part of one of the patterns (parts
// parted by "|"), in pattern order, as a root of the list's own. The number
// of patterns found.
int32_t SSL_AddSystemRoots(TCertList* list, const char* const* patterns, int32_t count);

// A new client connection for the host (verified against it, sent as SNI)
// and port; nil without memory or before SSL_Initialize.
TSSL* SSL_New(TSSLClass* klass, uint32_t tls_flags, const char* host, int32_t port);
void TSSL_SetFd(TSSL* self, int32_t socket);
void TSSL_Delete(TSSL* self);
// 0 finished; -3 under way (also while the host's confirmation is awaited);
// -6, -110, -101, -102, -112, -120 or -121 when it failed.
int32_t TSSL_ConnectProgress(TSSL* self);
// The host's answer to a confirmation asked for: non-zero accepts.
void TSSL_ServerCertConfirm(TSSL* self, int32_t value, int32_t answer);
// Adds a client certificate with its private key (DER; the key PKCS#8 or
// the algorithm's own form) to the key store. 0; TOVA_E_INVAL when either
// cannot be read or the key is not the certificate's; TOVA_E_NOMEM when the
// store is full. The key stays in memory only: nothing writes it out.
int32_t SSL_AddClientIdentity(TSSLClass* klass, const uint8_t* cert_der, int32_t cert_length, const uint8_t* key_der,
                              int32_t key_length);
// Adds a client certificate (DER, an RSA key) whose private key the host
// keeps: a handshake that presents it has the host sign through the class's
// private-key procedure with the reference and length given here. 0;
// TOVA_E_INVAL for a certificate that cannot be read, a key that is not RSA
// or a length not above 0; TOVA_E_NOMEM when the store is full.
int32_t SSL_AddHostKeyIdentity(TSSLClass* klass, const uint8_t* cert_der, int32_t cert_length, intptr_t key,
                               int32_t key_length);
void SSL_ClearClientIdentities(TSSLClass* klass);
// The host's signature for the block it was asked to sign (error 0), or its
// failure (error non-zero, which fails the handshake). Taken only while the
// connection waits for it.
void TSSL_PrivateKeyEncrypt(TSSL* self, const uint8_t* data, int32_t length, int32_t error);
// True while the handshake waits for the host's signature.
tova_bool TSSL_IsAwaitingSignature(const TSSL* self);
// The key store's certificates, each a chain of one, in store order (the
// indexes the host chooses by), owned by the caller; nil when empty or
// without memory.
TClientCertList* TSSL_MakeClientCertList(const TSSL* self);
// The host's choice among the client certificates offered (an index, -1
// none). When a server asks for a certificate the handshake asks the class's
// select procedure; while its answer is awaited the handshake waits, then
// presents the chosen certificate (none: the handshake goes on without one).
void TSSL_ClientCertSelect(TSSL* self, int32_t index);
int32_t TSSL_ClientCertChoice(const TSSL* self);
// True while the handshake waits for the host's confirmation.
tova_bool TSSL_IsAwaitingConfirm(const TSSL* self);
// True while the handshake waits for any answer of the host (the server's
// certificate confirmed, a client certificate chosen, a signature made).
tova_bool TSSL_IsAwaitingHost(const TSSL* self);
int32_t TSSL_Read(TSSL* self, void* buffer, int32_t length);
// With no bytes (nil, 0): the close-notify, once the handshake is done.
int32_t TSSL_Write(TSSL* self, const void* bytes, int32_t length);
// -9 closed (not idle, a close-notify either way, the peer gone, an ending
// alert), -3 nothing arrived, -1 bytes arrived or an error.
int32_t TSSL_CheckClosed(TSSL* self);
inline int32_t TSSL_ProbeIdle(TSSL* self) { return TSSL_CheckClosed(self); }
// 1 while an idle connection is still usable (its handshake done, no close
// notify either way, nothing waiting from the peer), else 0. A waiting byte
// that begins no alert is taken off the transport: after a 0 for it the
// connection's record stream is no longer whole.
int32_t TSSL_IsAlive(TSSL* connection);
uint32_t TSSL_StateFlags(const TSSL* self);
// The verification bits of the server's chain (0 before the handshake ended).
uint32_t TSSL_VerificationResult(const TSSL* self);
// The host name or address and the port the connection was made for.
const char* TSSL_Host(const TSSL* self);
int32_t TSSL_Port(const TSSL* self);
// Major 3 and minor 1 (TLS 1.0) to 4 (TLS 1.3); false while not idle.
tova_bool TSSL_Version(const TSSL* self, uint16_t* out_major, uint16_t* out_minor);
// The two-byte registry number of the suite; false while not idle.
tova_bool TSSL_CipherSuite(const TSSL* self, int32_t* out_suite);
// The server's chain with each certificate's verification bits, owned by the caller.
TCertList* TSSL_MakeServerCertList(const TSSL* self);
