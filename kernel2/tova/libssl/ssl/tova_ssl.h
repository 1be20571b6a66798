// The SSL class and its client connections (SSL 2.0, SSL 3.0, TLS 1.0 over
// one TCP socket each): the class record that holds every setting, the
// session store, the certificate stores and the list of open connections;
// the connection record, a state machine that never blocks; the cipher-suite
// tables, key derivations and both record layers under it.
#pragma once

#include "tova/libcrypt/tova_crypt_digest.h"
#include "tova/libcrypt/tova_crypt_random.h"
#include "tova/libcrypt/tova_crypt_rsa.h"
#include "tova/libcrypt/tova_crypt_sym.h"
#include "tova/libssl/cert/tova_cert.h"
#include "tova/libssl/cert/tova_cert_db.h"
#include "tova/libssl/proto/tova_ssl_session.h"
#include "tova/libtova/tova_base.h"
#include "tova/libtova/util/tova_time.h"

namespace tova2 {

// ---- Results ------------------------------------------------------------------------------
enum : int32_t {
    TOVA_E_SSL_REGISTER = -8,
    TOVA_E_SSL_TCP_READ = -101,
    TOVA_E_SSL_TCP_WRITE = -102,
    TOVA_E_SSL_BAD_MAC = -103,
    TOVA_E_SSL_TOO_LONG = -104,
    TOVA_E_SSL_MALFORMED = -105,
    TOVA_E_SSL_CHANGE_CIPHER = -106,
    TOVA_E_SSL_RSA = -107,
    TOVA_E_SSL_NO_CIPHER = -108,
    TOVA_E_SSL_ALERT = -109,
    TOVA_E_SSL_EOF = -110,
    TOVA_E_SSL_NO_VERSION = -111,
    TOVA_E_SSL_TLS_INTOLERANT = -112,
};

// ---- Option bits (class word; each connection has its own copy) ---------------------------
enum : uint32_t {
    TOVA_SSL_FLAG_SSL2 = 0x1,
    TOVA_SSL_FLAG_SSL3 = 0x2,
    TOVA_SSL_FLAG_TLS1 = 0x4,
    TOVA_SSL_FLAG_VERSIONS = 0x7,
    TOVA_SSL_FLAG_TEMP_RSA = 0x10,
    TOVA_SSL_FLAG_CLIENT_CERT_SSL2 = 0x40,
    TOVA_SSL_FLAG_CLIENT_CERT_SSL3 = 0x80,
    TOVA_SSL_FLAG_CLIENT_CERT_TLS1 = 0x100,
    TOVA_SSL_FLAG_RENEGOTIATE = 0x200,
    TOVA_SSL_FLAG_KEEP_ACCEPTED = 0x400,
    TOVA_SSL_FLAG_EMPTY_RECORD = 0x800,
    TOVA_SSL_FLAG_RESUMING = 0x10000000,
    TOVA_SSL_FLAG_SEPARATE_BUFFERS = 0x20000000,
    TOVA_SSL_FLAG_DEFAULT = 0x7F7,
};

// ---- State bits (fStateFlag) ---------------------------------------------------------------
enum : uint32_t {
    TOVA_SSL_ST_FLAG_SERVER_ACCEPTED = 0x1000,
    TOVA_SSL_ST_FLAG_TEMP_RSA = 0x2000,
    TOVA_SSL_ST_FLAG_CERT_REQUESTED = 0x4000,
    TOVA_SSL_ST_FLAG_CLOSE_RECEIVED = 0x10000,
    TOVA_SSL_ST_FLAG_CLOSE_SENT = 0x20000,
    TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG = 0x40000,
    TOVA_SSL_ST_FLAG_DB_OPEN = 0x80000,
    TOVA_SSL_ST_FLAG_EMPTY_DUE = 0x100000,
    TOVA_SSL_ST_FLAG_PENDING = 0x200000,
    TOVA_SSL_ST_FLAG_CLIENT_CERT_SENT = 0x400000,
    TOVA_SSL_ST_FLAG_RENEGOTIATION = 0x800000,
};

// ---- States --------------------------------------------------------------------------------
enum : int32_t {
    TOVA_SSL_ST_NOT_INITIALIZED = 0,
    TOVA_SSL_ST_INITIALIZED = 1,
    TOVA_SSL3_ST_CLIENT_HELLO_PACK = 2,
    TOVA_SSL3_ST_CLIENT_HELLO_SEND = 3,
    TOVA_SSL3_ST_V2CLIENT_HELLO_PACK = 4,
    TOVA_SSL3_ST_V2CLIENT_HELLO_SEND = 5,
    TOVA_SSL3_ST_SERVER_HELLO_RECV = 6,
    TOVA_SSL3_ST_ALERT_PACK = 30,
    TOVA_SSL3_ST_ALERT_SEND = 31,
    TOVA_SSL2_ST_CLIENT_HELLO_PACK = 32,
    TOVA_SSL2_ST_SERVER_HELLO_RECV = 34,
    TOVA_SSL2_ST_ALERT_PACK = 50,
    TOVA_SSL2_ST_ALERT_SEND = 51,
    TOVA_SSL_ST_DONE = 52,
    TOVA_SSL_ST_DORMANT = 53,
    TOVA_SSL_STATES = 54,
};
// The state's name as the logs write it.
const char* TSSL_StateName(int32_t state);

// ---- Buffers --------------------------------------------------------------------------------
enum : int32_t {
    TOVA_SSL_RWST_NOTHING = 0,
    TOVA_SSL_RWST_READ_START = 1,
    TOVA_SSL_RWST_READ_HEADER = 2,
    TOVA_SSL_RWST_READ_BODY = 3,
    TOVA_SSL_RWST_READ_DONE = 5,
    TOVA_SSL_RWST_WRITE_START = 6,
    TOVA_SSL_RWST_WRITE_SEALED = 7,
    TOVA_SSL_RWST_WRITE_SENDING = 8,
    TOVA_SSL_RWST_WRITE_DONE = 9,
};
inline constexpr int32_t TOVA_SSL3_REC_HEADER_SIZE = 5;
inline constexpr int32_t TOVA_SSL3_MAX_BODY = 16660;
inline constexpr int32_t TOVA_SSL_BUFFER_SIZE = TOVA_SSL3_MAX_BODY + TOVA_SSL3_REC_HEADER_SIZE;  // 16665
inline constexpr int32_t TOVA_SSL3_MAX_FRAGMENT = 0x4000;

struct TSSLBuf {
    int32_t fState;
    tova_vhandle fStorage;
    uint8_t* fPtr;  // the storage while an operation holds it locked
    int32_t fCurLen;
    int32_t fOffset;
    int32_t fLength;
    int32_t fTaken;  // writing: the caller's bytes the record carries
};

// ---- Cipher suites --------------------------------------------------------------------------
inline constexpr int32_t TOVA_SSL_CIPHER_SUITES = 18;
inline constexpr int32_t TOVA_SSL_BULK_CIPHERS = 10;
enum : uint32_t { TOVA_SSL_CIPHER_KIND_STREAM = 0x1, TOVA_SSL_CIPHER_KIND_EXPORT = 0x2 };

struct TSSLBulkCipher {
    const char* fName;
    uint32_t fKind;
    uint32_t fAlgorithm;  // the symmetric layer's word
    int32_t fSecretKeyLength;
    int32_t fKeyLength;
    int32_t fKeyBits;
    int32_t fIVLength;
    int32_t fBlockSize;
};
struct TSSLMACAlgorithm {
    int32_t fDigest;  // TOVA_CRYPT_MD_ALGO_*
    int32_t fLength;
    int32_t fPadLength;  // SSL 3.0's pad1 and pad2
};
struct TSSLCipherSuite {
    const char* fName;
    int32_t fKeyExchange;     // 1 RSA, 0 none
    int32_t fAuthentication;  // 1 RSA, 0 none
    int32_t fBulk;            // row of the bulk-cipher table
    int32_t fMAC;             // row of the MAC table
    uint8_t fCode[3];
};
const TSSLCipherSuite* TSSLCipherSuite_Get(int32_t index);
const TSSLBulkCipher* TSSLCipherSuite_Bulk(int32_t index);
const TSSLMACAlgorithm* TSSLCipherSuite_MAC(int32_t index);

// The class's preferences, 76 bytes of little-endian words.
inline constexpr int32_t TOVA_SSL2_PREF_MAX = 6;
inline constexpr int32_t TOVA_SSL3_PREF_MAX = 11;
struct TSSLCipherSuitePref {
    int32_t fSSL2Count;
    int32_t fSSL3Count;
    int32_t fSSL2[TOVA_SSL2_PREF_MAX];
    int32_t fSSL3[TOVA_SSL3_PREF_MAX];
};
static_assert(sizeof(TSSLCipherSuitePref) == 76);
void TSSLCipherSuitePref_Default(TSSLCipherSuitePref* pref);
// The hello's cipher lists: SSL 2.0 cipher kinds (3 bytes each), then the SSL
// 3.0/TLS suites with `width` bytes each (2 in a ClientHello, 3 in an SSL
// 2.0-form hello). The bytes written; `out` must hold them.
int32_t TSSLCipherSuitePref_EncodeSSL2(const TSSLCipherSuitePref* pref, uint8_t* out);
int32_t TSSLCipherSuitePref_EncodeSSL3(const TSSLCipherSuitePref* pref, int32_t width, uint8_t* out);
// The suite index of a server's choice among the preferences, -1 for a code not offered.
int32_t TSSLCipherSuitePref_FindSSL2(const TSSLCipherSuitePref* pref, const uint8_t code[3]);
int32_t TSSLCipherSuitePref_FindSSL3(const TSSLCipherSuitePref* pref, const uint8_t code[2]);

// ---- Cipher states --------------------------------------------------------------
struct TSSLCipherSpec {
    int32_t fCompression;
    int32_t fSuite;
    int32_t fMACSecretLength;
    uint8_t fMACSecret[20];
    int32_t fIVLength;
    uint8_t fIV[16];
    int32_t fKeyLength;
    uint8_t fKey[32];
};
enum : int32_t {
    TOVA_SSL_MAC_NONE = 0,
    TOVA_SSL_MAC_SSL2 = 2,
    TOVA_SSL_MAC_SSL3 = 3,
    TOVA_SSL_MAC_TLS1 = 4,
};
// One direction's symmetric context and MAC context.
struct TSSLCipherState {
    int32_t fActive;  // a cipher was set up
    int32_t fSuite;
    int32_t fBlockSize;  // 1 for stream ciphers
    TCryptSym fSym;
    int32_t fMACKind;
    int32_t fMACLength;
    int32_t fPadLength;
    uint8_t fSecret[32];  // SSL 2.0: the key the MAC begins with
    int32_t fSecretLength;
    TMD fInner;  // SSL 3.0: fed with secret and pad1
    TMD fOuter;  // SSL 3.0: fed with secret and pad2
    THMAC fHMAC;  // TLS 1.0
};

// ---- The connection and the class ---------------------------------------------------------
struct TSSL;
struct TSSLLibrary;
using TSSLHandleStateProc = int32_t (*)(TSSL* self);
using TSSLAlertProc = int32_t (*)(TSSL* self, int32_t description, int32_t result);
using TSSLServerCertCheckProc = uint32_t (*)(TCertList* list, void* user);
using TSSLServerCertConfirmProc = int32_t (*)(TSSL* ssl, uint32_t problems, TCertList* list, void* user);
using TSSLClientCertSelectProc = int32_t (*)(TSSL* ssl, TClientCertList* candidates, void* user);
using TSSLPrivateKeyEncryptProc = int32_t (*)(TSSL* ssl, intptr_t key, int32_t key_length, const uint8_t* data,
                                              int32_t length, void* user);
using TSSLCurrentTimeProc = int32_t (*)(TTimeStamp* out_time, void* user);
using TSSLConnectionDeleteProc = void (*)(TSSL* ssl, void* user);
using TSSLSocketReadProc = int32_t (*)(int32_t socket, void* buffer, int32_t size);
using TSSLSocketWriteProc = int32_t (*)(int32_t socket, const void* data, int32_t length);
using TSSLLogProc = void (*)(const char* format, ...);
// {kind, socket, value, value}
using TSSLConnectionEventProc = void (*)(int32_t kind, int32_t socket, intptr_t a, intptr_t b);
using TSSLAlertEventProc = void (*)(int32_t socket, const char* host, int32_t port, int32_t version,
                                    int32_t direction, int32_t level, int32_t description);

struct TSSLMutex {
    void (*fLock)(void* value);
    void (*fUnlock)(void* value);
    void* fValue;
};

enum : int32_t {
    TOVA_SSL_PROC_SERVER_CERT_CHECK = 0,
    TOVA_SSL_PROC_SERVER_CERT_CONFIRM = 1,
    TOVA_SSL_PROC_CLIENT_CERT_SELECT = 2,
    TOVA_SSL_PROC_PRIVATE_KEY_ENCRYPT = 3,
    TOVA_SSL_PROC_CURRENT_TIME = 4,
    TOVA_SSL_PROC_CONNECTION_DELETE = 5,
    TOVA_SSL_PROCS = 6,
};
enum : int32_t { TOVA_SSL_TIMER_EVENT_NOTHING = -1, TOVA_SSL_TIMER_EVENTS = 5 };
inline constexpr int32_t TOVA_SSL_TIME_LIMIT_DEFAULT = 20000;

struct TSSLProcs {
    TSSLServerCertCheckProc fServerCertCheck;
    TSSLServerCertConfirmProc fServerCertConfirm;
    TSSLClientCertSelectProc fClientCertSelect;
    TSSLPrivateKeyEncryptProc fPrivateKeyEncrypt;
    TSSLCurrentTimeProc fCurrentTime;
    TSSLConnectionDeleteProc fConnectionDelete;
};

// A build's own session cache in place of the session store; each
// procedure gets the cache and the connection.
struct TSSLSessionCacheProcs {
    tova_bool (*fLoad)(void* cache, TSSL* ssl);   // a new connection
    tova_bool (*fSave)(void* cache, TSSL* ssl);   // a full handshake ended
    void (*fRefused)(void* cache, TSSL* ssl);     // the server did not take the session back
    void (*fReused)(void* cache, TSSL* ssl);      // the server took it back
    void (*fForget)(void* cache, TSSL* ssl);      // the session must not be resumed
    void (*fRelease)(void* cache, TSSL* ssl);     // the connection goes
    void (*fFinalize)(void* cache);               // SSL_Finalize, once no connection is left
    int32_t (*fClear)(void* cache);               // SSL_ClearSessionCache
};

// A build's own certificate database in place of the store manager; each
// procedure gets the database.
struct TSSLCertDBProcs {
    // A shared use for a handshake, the exclusive one for editing: false when not to be had now.
    tova_bool (*fBeginUse)(void* db, tova_bool exclusive);
    void (*fEndUse)(void* db);
    // The list SSL_OpenCertDB hands out; it stays with the database.
    TCertList* (*fEditList)(void* db);
    // The received chain verified and completed with its root: the result bits.
    uint32_t (*fCompleteChain)(void* db, TCertList* chain, const TCertCheck* check);
    TClientCertList* (*fMakeClientCertList)(void* db);
    // The private key stored with entry 0 of a client chain: true with the
    // key and whether it is held here (else the host signs), kept until fReleaseKey.
    tova_bool (*fFindKey)(void* db, TCertList* chain, const uint8_t** out_key, int32_t* out_length,
                          tova_bool* out_local, void** out_hold);
    void (*fReleaseKey)(void* db, void* hold);
    void (*fFinalize)(void* db);  // SSL_Finalize, once no connection is left
};

struct TSSLLibrary {
    TSSLSessionDB fSessionDB;
    TCertBaseView fCertView;
    TCryptRandom fRandom;
    TRomCertStore fRomStore;
    TRamCertStore fRamStore;
    TCertBase fCertBase;
    TSSLSessionCache fSessionCache;
    TSSL* fFirst;
    TSSL* fLast;
    uint32_t fFlag;
    uint32_t fCertCheckFlag;
    int32_t fCertLimitLen;
    int32_t fCertNameLimitLen;
    int32_t fCertChainLimitLen;
    int32_t fTimeLimit[TOVA_SSL_TIMER_EVENTS];
    TSSLCipherSuitePref fPref;
    TSSLProcs fProcs;
    void* fUser[TOVA_SSL_PROCS];
    TSSLSocketReadProc fSocketRead;
    TSSLSocketWriteProc fSocketWrite;
    TSSLHandleStateProc fHandleStateProc;
    TSSLMutex fMutex;  // fLock nil: none
    TSSLLogProc fLogProc;
    TSSLConnectionEventProc fConnectionEventProc;
    TSSLSessionEventProc fSessionEventProc;
    TSSLAlertEventProc fAlertEventProc;
    // The BREK05-1st build's ways; nil and false keep the master's.
    const TSSLSessionCacheProcs* fOwnCacheProcs;
    void* fOwnCache;
    tova_bool fTimeoutAfterLimit;  // a handshake times out only once its limit is passed
    const TSSLCertDBProcs* fOwnCertDBProcs;
    void* fOwnCertDB;
};

struct TSSLVersion {
    uint16_t fMajor;
    uint16_t fMinor;
};
struct TSSLAlertRecord {
    int32_t fDirection;  // 0 received, 1 sent
    int32_t fLevel;
    int32_t fDescription;  // -1: none
};

struct TSSL {
    TSSLLibrary* fClass;
    TSSLHandleStateProc fHandleStateProc;
    TSSL* fSelf;
    TSSL* fNext;
    uint32_t fFlag;
    int32_t fState;
    uint32_t fStateFlag;
    TCertBaseView fCertView;
    int32_t fSocket;
    int32_t fTimerEvent;
    uint32_t fTimerStart;
    char* fHostName;  // a NUL-ended copy of its own
    int32_t fPort;
    TSSLBuf fReadBuf;
    TSSLBuf fWriteBuf;
    uint64_t fReadSequence;
    uint64_t fWriteSequence;
    TMD fHandshakeMD5;
    TMD fHandshakeSHA1;
    TSSLVersion fVersion;
    int32_t fSessionIdLength;
    uint8_t fSessionId[32];
    int32_t fClientRandomLength;
    uint8_t fClientRandom[32];
    int32_t fServerRandomLength;
    uint8_t fServerRandom[32];
    uint8_t fMasterSecret[48];
    TSSLCipherSpec fReadSpec;
    TSSLCipherSpec fWriteSpec;
    TSSLCipherSpec fPendingReadSpec;
    TSSLCipherSpec fPendingWriteSpec;
    tova_handle fWriteCipher;  // TSSLCipherState
    tova_handle fReadCipher;
    TRSAPublicKey fTempRSAKey;
    tova_handle fCANames;
    TCertList* fServerCertList;
    TCertList* fClientCertList;
    TClientCertList* fClientCandidates;
    uint32_t fAcceptedProblems;
    uint32_t fProblems;
    TSSLAlertProc fAlertProc;
    TSSLAlertRecord fAlert;
    int32_t fPendingResult;
    int32_t fAlertState;
    TSSLProcs fProcs;  // the connection-deleted slot is unused here
    void* fUser[TOVA_SSL_PROCS];
    uint8_t fPreMasterSecret[48];
    int32_t fMasterKeyLength;
    uint8_t fMasterKey[32];
    int32_t fCertChallengeLength;
    uint8_t fCertChallenge[32];
    void* fSessionEntry;  // the entry of a build's own cache it is bound to, or none
};

// ---- SSL class ------------------------------------------------------------------------------
// 1, or 0 after undoing what was made.
tova_bool SSL_Initialize(TSSLLibrary* klass, uint32_t seed);
void SSL_Finalize(TSSLLibrary* klass);
void SSL_SetFlag(TSSLLibrary* klass, uint32_t bits, tova_bool on);
void SSL_SetTimeLimit(TSSLLibrary* klass, int32_t index, int32_t milliseconds);
int32_t SSL_GetTimeLimit(TSSLLibrary* klass, int32_t index);
void SSL_SetCipherSuitePref(TSSLLibrary* klass, const TSSLCipherSuitePref* pref);
void SSL_GetCipherSuitePref(TSSLLibrary* klass, TSSLCipherSuitePref* out_pref);
void SSL_SetCertChainLimitLen(TSSLLibrary* klass, int32_t count);
int32_t SSL_GetCertChainLimitLen(TSSLLibrary* klass);
void SSL_SetCertLimitLen(TSSLLibrary* klass, int32_t bytes);
int32_t SSL_GetCertLimitLen(TSSLLibrary* klass);
void SSL_SetCertNameLimitLen(TSSLLibrary* klass, int32_t length);
int32_t SSL_GetCertNameLimitLen(TSSLLibrary* klass);
uint32_t SSL_GetCertCheckFlags(TSSLLibrary* klass);
void SSL_SetSessionCacheSize(TSSLLibrary* klass, int32_t count);
int32_t SSL_RegisterSessionDB(TSSLLibrary* klass, const TSSLSessionDB* table);
int32_t SSL_ClearSessionCache(TSSLLibrary* klass);
void SSL_SetHandleStateProc(TSSLLibrary* klass, TSSLHandleStateProc proc);
void SSL_SetServerCertConfirmProc(TSSLLibrary* klass, TSSLServerCertConfirmProc proc, void* user);
void SSL_SetClientCertSelectProc(TSSLLibrary* klass, TSSLClientCertSelectProc proc, void* user);
void SSL_SetPrivateKeyEncryptProc(TSSLLibrary* klass, TSSLPrivateKeyEncryptProc proc, void* user);
void SSL_SetServerCertCheckProc(TSSLLibrary* klass, TSSLServerCertCheckProc proc, void* user);
void SSL_SetDefaultTimeProc(TSSLLibrary* klass, TSSLCurrentTimeProc proc, void* user);
void SSL_SetConnectionDeleteProc(TSSLLibrary* klass, TSSLConnectionDeleteProc proc, void* user);
void SSL_SetMutex(TSSLLibrary* klass, const TSSLMutex* mutex, const TSSLMutex* cache_mutex);
void SSL_SetDebugProc(TSSLLibrary* klass, TSSLLogProc log, TSSLConnectionEventProc connection,
                      TSSLSessionEventProc session, TSSLAlertEventProc alert);
// The socket peers (the host layer's TCP read and write by default).
void SSL_SetSocketProcs(TSSLLibrary* klass, TSSLSocketReadProc read, TSSLSocketWriteProc write);
int32_t SSL_RegisterCertStore(TSSLLibrary* klass, TCertStore* store);
int32_t SSL_OpenCertDB(TSSLLibrary* klass, TCertList** out_list);
int32_t SSL_CloseCertDB(TSSLLibrary* klass, TCertList* list);
int32_t SSL_Timeout(TSSLLibrary* klass);
// Null without memory or when the session store fails.
TSSL* SSL_New(TSSLLibrary* klass, uint32_t flags, const char* host, int32_t port);
void SSL_DeleteInstances(TSSLLibrary* klass);

// ---- Connections ---------------------------------------------------------------------------
void TSSL_Delete(TSSL* self);
void TSSL_SetFd(TSSL* self, int32_t socket);
void TSSL_SetNext(TSSL* self, TSSL* next);
int32_t TSSL_State(TSSL* self);
uint32_t TSSL_Flag(TSSL* self);
uint32_t TSSL_StateFlag(TSSL* self);
int32_t TSSL_Alert(TSSL* self, int32_t out_alert[3]);
tova_bool TSSL_Version(TSSL* self, uint16_t out_version[2]);
tova_bool TSSL_CipherSuite(TSSL* self, int32_t* out_index);
void TSSL_SetServerCertConfirmProc(TSSL* self, TSSLServerCertConfirmProc proc, void* user);
void TSSL_SetClientCertSelectProc(TSSL* self, TSSLClientCertSelectProc proc, void* user);
void TSSL_SetPrivateKeyEncryptProc(TSSL* self, TSSLPrivateKeyEncryptProc proc, void* user);
void TSSL_SetCurrentTimeProc(TSSL* self, TSSLCurrentTimeProc proc, void* user);
int32_t TSSL_ConnectProgress(TSSL* self);
int32_t TSSL_Connect(TSSL* self);
int32_t TSSL_HandleState(TSSL* self);
void TSSL_ServerCertConfirm(TSSL* self, uint32_t problems, int32_t accepted);
void TSSL_ClientCertSelect(TSSL* self, int32_t index);
void TSSL_PrivateKeyEncrypt(TSSL* self, const uint8_t* data, int32_t length, int32_t error);
TCertList* TSSL_MakeServerCertList(TSSL* self);
int32_t TSSL_Timeout(TSSL* self);

// Application data.
int32_t TSSL_Write(TSSL* self, const void* data, int32_t length);
int32_t TSSL_Read(TSSL* self, void* buffer, int32_t length);
int32_t TSSL_IsAlive(TSSL* self);

}  // namespace tova2
