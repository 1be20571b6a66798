// Session records and the session store interface through which a
// connection finds a cached session for its host and port; the built-in
// store, a small cache kept in most-recently-used order.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// The record shared with every store: 116 bytes of 32-bit words.
// An SSL 2.0 session's keys, in place of the later versions' master secret.
struct TSSLSession2Keys {
    uint8_t fMasterKey[32];
    int32_t fMasterKeyLength;
    uint8_t fKeyArg[16];
    int32_t fKeyArgLength;
};

struct TSSLSessionRecord {
    int32_t fMajorVersion;  // 2 or 3
    int32_t fMinorVersion;  // 0, or 1 for TLS 1.0
    uint8_t fSessionId[32];
    int32_t fSessionIdLength;  // 0..32
    int32_t fCipherSuite;
    tova_handle fCertList;  // the server's list in its stored form
    int32_t fCertListSize;
    uint32_t fAccepted;  // problem bits the user accepted
    union {
        uint8_t fMasterSecret[48];
        TSSLSession2Keys fSSL2;
    };
};
static_assert(sizeof(TSSLSessionRecord) == 116);

struct TSSLSessionKey {
    const char* fHostName;
    int32_t fPort;
};

struct TSSLSessionDB {
    void* fUser;
    int32_t (*fStore)(void* user, const TSSLSessionKey* key, const TSSLSessionRecord* record);
    // 0 found, -5 not found, -6 no memory.
    int32_t (*fLoad)(void* user, const TSSLSessionKey* key, TSSLSessionRecord* out_record);
    void (*fForget)(void* user, const TSSLSessionKey* key);
    int32_t (*fClear)(void* user);
    void (*fFinalize)(void* user);
};

// The cache's optional mutex.
struct TSSLSessionMutex {
    void (*fLock)(void* value);
    void (*fUnlock)(void* value);
    void* fValue;
};

// The SSL class's session-event debug procedure: {kind, entry, value, value}.
using TSSLSessionEventProc = void (*)(int32_t kind, const void* entry, intptr_t a, intptr_t b);
enum : int32_t {
    TOVA_SSL_SESSION_EVENT_NEW = 0,       // host name, port
    TOVA_SSL_SESSION_EVENT_REMOVED = 1,
    TOVA_SSL_SESSION_EVENT_VERSION = 2,   // major, minor
    TOVA_SSL_SESSION_EVENT_SUITE = 3,
    TOVA_SSL_SESSION_EVENT_COUNTS = 6,    // lookups, reuses
    TOVA_SSL_SESSION_EVENT_ACCEPTED = 7,
};

struct TSSLSessionEntry {
    tova_handle fHostName;  // NUL-ended copy
    int32_t fPort;
    TSSLSessionRecord fRecord;  // its list handle is the entry's
    int32_t fLookups;
    int32_t fReuses;
};

struct TSSLSessionCache {
    tova_bool fInitialized;
    int32_t fMaxEntries;  // default 2
    int32_t fCount;
    TSSLSessionMutex fMutex;
    void* fClass;
    tova_vhandle fEntries;  // TSSLSessionEntry[], most recently used first
    TSSLSessionEventProc fEventProc;  // nil: none
};

inline constexpr int32_t TOVA_SSL_SESSION_CACHE_DEFAULT = 2;

tova_bool TSSLSessionCache_Initialize(TSSLSessionCache* cache, void* ssl_class);
void TSSLSessionCache_SetMutex(TSSLSessionCache* cache, const TSSLSessionMutex* mutex);
void TSSLSessionCache_SetEventProc(TSSLSessionCache* cache, TSSLSessionEventProc proc);
void TSSLSessionCache_SetSize(TSSLSessionCache* cache, int32_t count);
int32_t TSSLSessionCache_Store(TSSLSessionCache* cache, const TSSLSessionKey* key, const TSSLSessionRecord* record);
int32_t TSSLSessionCache_Load(TSSLSessionCache* cache, const TSSLSessionKey* key, TSSLSessionRecord* out_record);
void TSSLSessionCache_Forget(TSSLSessionCache* cache, const TSSLSessionKey* key);
int32_t TSSLSessionCache_Clear(TSSLSessionCache* cache);
void TSSLSessionCache_Finalize(TSSLSessionCache* cache);
// A server accepted the key's session again.
void TSSLSessionCache_CountReuse(TSSLSessionCache* cache, const TSSLSessionKey* key);
// The six words that register the cache as a store.
TSSLSessionDB TSSLSessionCache_DB(TSSLSessionCache* cache);

// What SSL_RegisterSessionDB does to the class's copy of the table: -8 for
// a table without its store, load, forget or clear procedure (nothing
// changes); else the words copied (zeroes for none) and the previous store
// finalized. 0.
int32_t TSSLSessionDB_Register(TSSLSessionDB* registered, const TSSLSessionDB* table);
// The store's clear procedure's result, 0 without a store.
int32_t TSSLSessionDB_Clear(const TSSLSessionDB* registered);

}  // namespace tova2
