// Secure connections: the SSL class record with its debug and host
// procedures, and the certificate list with its serialised form.
#pragma once

#include "tova/libtova/tova_base.h"

// The events a connection reports to the class's debug procedures. The
// state numbers are those of the handshake steps the TLS library shows
// (sending the hello, receiving the server's messages, ...), mapped onto the
// nearest of the 54 numbers the host names; steps without one (the SSL 2.0
// handshake, TLS 1.3's encrypted extensions) are not reported.
struct TSSLSocketEvent {
    int32_t fType;  // 0 new socket, 2 state change
    const char* fHost;
    int32_t fPort;
    int32_t fState;  // 0 to 53
};
struct TSSLSessionEvent {
    int32_t fType;  // 0 new session, 2 version, 5 resumable, 7 verification result
    const char* fHost;
    int32_t fPort;
    uint16_t fMajor;
    uint16_t fMinor;
    int32_t fResumable;
    uint32_t fVerifyResult;
};
struct TSSLAlertEvent {
    const char* fHost;
    int32_t fPort;
    uint16_t fMajor;
    uint16_t fMinor;
    int32_t fSent;
    int32_t fLevel;  // 1 warning, 2 fatal
    int32_t fDescription;
};

// The host's formatter: a format and its values, as the C library's; the
// formatted length. The library's own texts are handed as "%s" values.
using TSSLDebugFormatProc = int32_t (*)(const char* format, ...);
using TSSLDebugSocketProc = void (*)(const TSSLSocketEvent* event);
using TSSLDebugSessionProc = void (*)(const TSSLSessionEvent* event);
using TSSLDebugAlertProc = void (*)(const TSSLAlertEvent* event);

struct TSSL;
struct TCertList;

// The host confirms a server certificate whose verification bits are not 0:
// 1 accept, 0 refuse, TOVA_E_WOULDBLOCK or TOVA_E_IOSLEEP answer later
// through TSSL_ServerCertConfirm.
using TSSLServerCertConfirmProc = int32_t (*)(TSSL* ssl, uint32_t verification, int32_t value, void* user);
using TSSLClientCertSelectProc = int32_t (*)(TSSL* ssl, int32_t value, void* user);
// The host signs with a client key it keeps: the key's reference and length
// as it gave them, and the block to transform with the private key (as long
// as the key's modulus, padding included). Non-zero: the result comes through
// TSSL_PrivateKeyEncrypt (also from within the call); 0: it cannot.
using TSSLPrivateKeyEncryptProc = int32_t (*)(TSSL* ssl, intptr_t key, int32_t key_length, const uint8_t* data,
                                             int32_t length, void* user);
using TSSLNotifyProc = void (*)(TSSL* ssl, void* user);
// A check of the system's own on the server's chain once the handshake is
// done: the verification bits it adds (0 when it has no objection).
using TSSLServerCertCheckProc = uint32_t (*)(TCertList* list);
struct TSSLHandshake;
// The client's part of a handshake step the library hands over (the
// Certificate message a server asked for): a result of the step, -2 when the
// message was built and waits to be sent.
using TSSLStateProc = int32_t (*)(TSSLHandshake* handshake);
// The current time in seconds since 1970-01-01 UTC, by which certificates
// are judged valid.
using TSSLCurrentTimeProc = int64_t (*)(void* context);

// The order in which the client offers its cipher suites, as the library's
// suite numbers: the first list for the older protocol, the second for TLS.
inline constexpr int32_t kSSL_CipherPrefCapacity = 6;
struct TSSLCipherSuitePref {
    int32_t fCount1;
    int32_t fCount2;
    int32_t fSuites1[kSSL_CipherPrefCapacity];
    int32_t fSuites2[kSSL_CipherPrefCapacity];
};
inline constexpr int32_t kSSL_TimeLimits = 5;
inline constexpr int32_t kSSL_HostCapacity = 256;  // the longest name SNI carries, and its end

// A session kept for resumption: the TLS library's record and what a
// connection must ask for to resume it.
struct TSSLKeptSession {
    void* fSession;  // nil: the entry is free
    int32_t fPort;
    uint32_t fTLSFlags;
    char fHost[kSSL_HostCapacity];
};
inline constexpr int32_t kSSL_KeptSessions = 8;

// A zero-filled record is a valid class that has not been initialised; the
// browser holds it by value.
struct TSSLClass {
    TSSLDebugFormatProc fFormatProc;
    TSSLDebugSocketProc fSocketProc;
    TSSLDebugSessionProc fSessionProc;
    TSSLDebugAlertProc fAlertProc;
    int32_t fLock;                  // taken by the setters (0 free)
    void* fContext;                 // the TLS library's client context, nil before SSL_Initialize
    uint32_t fFlag;
    const TCertList* fCertStore;    // the registered roots, or nil
    const void* fSessionDB;
    TSSLServerCertConfirmProc fConfirmProc;
    void* fConfirmUser;
    TSSLClientCertSelectProc fClientCertProc;
    void* fClientCertUser;
    TSSLPrivateKeyEncryptProc fPrivateKeyProc;
    void* fPrivateKeyUser;
    TSSLNotifyProc fNotifyProc;
    void* fNotifyUser;
    TSSL* fConnections;             // every live connection, for SSL_Timeout
    // The key store: the client certificates a handshake may present, each
    // with its private key (the TLS library's records), as the host added them.
    int32_t fClientCount;
    void* fClientCerts[4];
    void* fClientKeys[4];
    // A key the host keeps: its reference and length (length 0: the key is in the store).
    intptr_t fHostKeys[4];
    int32_t fHostKeyLengths[4];
    TSSLServerCertCheckProc fServerCheckProc;  // nil: the chain's verification alone
    TSSLStateProc fStateProc;                  // nil: the library builds the client's messages
    TSSLCurrentTimeProc fTimeProc;             // nil: the system's clock
    void* fTimeUser;
    int32_t fTimeLimits[kSSL_TimeLimits];
    TSSLCipherSuitePref fCipherPref;
    int32_t fCertChainLimit;                   // certificates of a server's chain, 0 the library's own
    int32_t fCertChainSize;                    // bytes of a server's chain, 0 the library's own
    // The session cache: one session per host, port and protocol flags, the
    // oldest entry giving way to a new host.
    TSSLKeptSession fKeptSessions[kSSL_KeptSessions];
    int32_t fNextKept;
};
inline constexpr int32_t kSSL_ClientIdentities = 4;

// Lets every kept session go: the next handshakes are full ones.
void SSL_ForgetKeptSessions(TSSLClass* klass);

void TSSLClass_Lock(TSSLClass* ssl);
void TSSLClass_Unlock(TSSLClass* ssl);

void SSL_SetDebugProc(TSSLClass* ssl, TSSLDebugFormatProc format, TSSLDebugSocketProc socket,
                      TSSLDebugSessionProc session, TSSLDebugAlertProc alert);

// A built-in certificate as the glue hands it over.
struct TCertDescriptor {
    int32_t fReserved1;
    int32_t fReserved2;
    int32_t fType;  // 7: root certificate
    const char* fName;
    const uint8_t* fDer;
    int32_t fDerLength;
    int32_t fReserved3;
    int32_t fReserved4;
};

inline constexpr int32_t kCertList_Capacity = 16;

// Class flag of the BREK08-2nd handsets: a server certificate is checked
// for the host by its subject's common names alone, without wildcards
// (TCert_CheckServerNameOlder), in place of the TLS library's check.
inline constexpr uint32_t TOVA_SSL_CLASS_OLDER_NAMES = 0x10000000;

// Verification result bits of a certificate (OR-ed over a chain).
enum : uint32_t {
    TOVA_CERT_VERIFY_UNTRUSTED = 0x1,  // no trusted root vouches for it (self-signed, unknown issuer)
    TOVA_CERT_VERIFY_TIME = 0x2,       // expired or not yet valid
    TOVA_CERT_VERIFY_HOST = 0x4,       // not issued for the host connected to
    TOVA_CERT_VERIFY_FAILED = 0x40000, // any other failure (signature, format, purpose)
};

// A list keeps the descriptors it was given (the built-in roots are static
// data); the certificates it copies itself (a server's chain, imported
// lists) it owns and frees with the list.
struct TCertList {
    int32_t fCount;
    const TCertDescriptor* fCerts[kCertList_Capacity];
    uint32_t fVerification[kCertList_Capacity];
    uint8_t fOwned[kCertList_Capacity];
    int32_t fType;
    uint8_t fFlags[kCertList_Capacity];  // 1: a certificate the list's owner vouches for (imported as trusted)
};

void TCertList_Initialize(TCertList* list);
// 0 when imported, TOVA_E_NOMEM when the list is full, TOVA_E_INVAL for a
// descriptor without bytes.
int32_t TCertList_ImportCert(TCertList* list, const TCertDescriptor* cert, int32_t trusted);
// Copies DER bytes in as a certificate of the list's own, with its verification bits.
int32_t TCertList_AddDER(TCertList* list, const uint8_t* der, int32_t length, uint32_t verification);
int32_t TCertList_Length(const TCertList* list);
uint32_t TCertList_VerificationResult(const TCertList* list, int32_t index);
// The flag byte of a certificate (0 outside the list).
uint8_t TCertList_Flag(const TCertList* list, int32_t index);
void TCertList_SetFlag(TCertList* list, int32_t index, uint8_t flag);
// A new empty list in tank memory (nil when memory runs out); kind 1 is a
// server chain. TCertList_Delete frees it and the certificates it owns (nil is ignored).
TCertList* CertList_New(int32_t kind);
void TCertList_Delete(TCertList* list);
// Empties a list held in place, freeing the certificates it owns.
void TCertList_Clear(TCertList* list);
// A new list holding copies of the certificates; nil when memory runs out.
TCertList* TCertList_Clone(const TCertList* list);
// The client chains a connection may present, each with the verification
// results of the whole chain; the list owns every chain it holds.
inline constexpr int32_t kClientCertList_Capacity = 8;
struct TClientCertItem {
    uint32_t fResults;
    TCertList* fChain;
};
struct TClientCertList {
    int32_t fCount;
    TClientCertItem fItems[kClientCertList_Capacity];
};
// A new empty list in tank memory, nil when memory runs out.
TClientCertList* ClientCertList_New();
// Takes the chain over (also when it fails, which then deletes it): 0, or
// TOVA_E_NOMEM when the list is full, TOVA_E_INVAL without a chain.
int32_t TClientCertList_Add(TClientCertList* list, uint32_t results, TCertList* chain);
int32_t TClientCertList_Length(const TClientCertList* list);
uint32_t TClientCertList_VerificationResults(const TClientCertList* list, int32_t index);
// The chain of an item, nil outside the list.
const TCertList* TClientCertList_CertPath(const TClientCertList* list, int32_t index);
// A new list holding copies of every chain; nil when memory runs out.
TClientCertList* TClientCertList_Clone(const TClientCertList* list);
// Frees the list and its chains (nil is ignored).
void TClientCertList_Delete(TClientCertList* list);

// The bytes of the serialised form: a 4-byte count, then per certificate a
// 12-byte head (DER length, verification bits, flags) and the DER bytes;
// 0 for none or an empty list.
int32_t TCertList_SerializedSize(const TCertList* list);
inline int32_t TCertList_ExportSize(const TCertList* list) { return TCertList_SerializedSize(list); }
// A new handle holding the serialised form, nil for an empty list or no memory.
tova_handle TCertList_Export(const TCertList* list);
// True when every certificate of the serialised form was added.
tova_bool TCertList_ImportAll(TCertList* list, tova_handle serialised);
inline tova_handle TCertList_Serialize(const TCertList* list) { return TCertList_Export(list); }
inline tova_bool TCertList_Deserialize(TCertList* list, tova_handle serialised)
{
    return TCertList_ImportAll(list, serialised);
}
