// The BREK05-1st build's SSL session cache: a fixed in-memory cache of a few
// sessions that connections bind to. A new connection loads its host's
// resumable session; a full handshake that ends saves its session; a
// session a server did not take back or that ended in a fatal alert stops
// being resumable. Nothing is written anywhere.
#pragma once

#include "tova/libssl/ssl/tova_ssl.h"

namespace tova2::brek051 {

inline constexpr int32_t TOVA_SSL_SESSION_ENTRIES = 2;
inline constexpr int32_t TOVA_SSL_SESSION_LIFETIME = 3600000;  // ms

enum : uint32_t { TOVA_SSL_SESSION_FLAG_RESUMABLE = 0x1 };
enum : int32_t {
    TOVA_SSL_SESSION_EVENT_NEW = 0,
    TOVA_SSL_SESSION_EVENT_REMOVED = 1,
    TOVA_SSL_SESSION_EVENT_VERSION = 2,
    TOVA_SSL_SESSION_EVENT_SUITE = 3,
    TOVA_SSL_SESSION_EVENT_USES = 4,
    TOVA_SSL_SESSION_EVENT_RESUMABLE = 5,
    TOVA_SSL_SESSION_EVENT_COUNTS = 6,
    TOVA_SSL_SESSION_EVENT_VERIFIED = 7,
};

struct TSSLSessionEntry {
    uint32_t fFlags;
    int32_t fUses;
    uint32_t fResumableTime;  // tick count when it last became resumable
    int32_t fPort;
    char* fHost;  // NUL-ended copy
    // Version, session id, cipher suite and keys; fAccepted is the
    // verification result of the session (no chain in stored form: fCertList unused).
    TSSLSessionRecord fRecord;
    TCertList* fServerChain;
    int32_t fLoads;
    int32_t fReuses;
};

struct TSSLSessionCache {
    TSSLSessionEntry* fEntries[TOVA_SSL_SESSION_ENTRIES];  // most recently found first
    int32_t fCount;
    int32_t fMax;
    int32_t fLifetime;  // negative: nothing becomes resumable
    TSSLMutex fMutex;  // fLock nil: none
    TSSLLibrary* fLibrary;  // its debug-log and session-monitor procedures
};

void TSSLSessionCache_Initialize(TSSLSessionCache* cache, TSSLLibrary* library);
// Removes every entry.
void TSSLSessionCache_Finalize(TSSLSessionCache* cache);
// Removes every entry no connection uses; those in use stay, no longer
// resumable, until a new session needs their place. 0.
int32_t TSSLSessionCache_Clear(TSSLSessionCache* cache);
TSSLSessionEntry* TSSLSessionCache_Find(TSSLSessionCache* cache, const char* host, int32_t port);
TSSLSessionEntry* TSSLSessionCache_NewSession(TSSLSessionCache* cache, const char* host, int32_t port);
tova_bool TSSLSessionCache_Load(TSSLSessionCache* cache, TSSL* ssl);
tova_bool TSSLSessionCache_Save(TSSLSessionCache* cache, TSSL* ssl);
void TSSLSessionCache_SetResumable(TSSLSessionCache* cache, TSSLSessionEntry* entry, tova_bool on);
int32_t TSSLSessionCache_AddUse(TSSLSessionCache* cache, TSSLSessionEntry* entry, int32_t delta);
void TSSLSessionCache_CountLoad(TSSLSessionCache* cache, TSSLSessionEntry* entry);
void TSSLSessionCache_CountReuse(TSSLSessionCache* cache, TSSLSessionEntry* entry);
void TSSLSessionCache_Notify(TSSLSessionCache* cache, TSSLSessionEntry* entry, int32_t event);

// Sets the library up with the caller's cache of this build in place of the
// session store, and with its time-outs; connections made before stay
// unbound. SSL_Finalize empties the cache.
void SSL_UseSessionCache(TSSLLibrary* library, TSSLSessionCache* cache);

}  // namespace tova2::brek051
