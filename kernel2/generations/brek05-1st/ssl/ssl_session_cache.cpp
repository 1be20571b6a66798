// The BREK05-1st build's SSL session cache.
#include "generations/brek05-1st/ssl/ssl_session_cache.h"

#include "tova/libssl/ssl/tova_ssl_internal.h"
#include "tova/libtova/memory/tova_memory.h"

#include <cstring>

namespace tova2::brek051 {
namespace {

// Keeps a short array of sessions, most recently found first, and binds connections to them
// through ssl->fSessionEntry. Load copies a resumable session into a connection and Save copies a
// connection's session back; both add a use, which the refused and release procedures take away
// again, and an entry in use is neither evicted nor cleared. The entry points that search or
// reshape the array hold the cache's mutex through Locked. SetResumable, AddUse, the counters and
// Notify take no lock themselves, because they are called from code that already holds it.
class Locked {
public:
    explicit Locked(TSSLSessionCache* cache) : fCache(cache)
    {
        if (fCache->fMutex.fLock)
            fCache->fMutex.fLock(fCache->fMutex.fValue);
    }
    ~Locked()
    {
        // Tests fLock, not fUnlock, so that it mirrors the constructor: a mutex that sets fLock
        // must set fUnlock too, and must not be changed while a Locked exists.
        if (fCache->fMutex.fLock)
            fCache->fMutex.fUnlock(fCache->fMutex.fValue);
    }
    // A copy would unlock the mutex a second time.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    TSSLSessionCache* fCache;
};

void Log(TSSLSessionCache* cache, const char* text)
{
    if (cache->fLibrary)
        iTSSL_Log(cache->fLibrary, "%s", text);
}

// Expects the lock to be held and index to be below fCount. It ignores fUses, so callers that must
// spare bound entries check that first.
void RemoveAt(TSSLSessionCache* cache, int32_t index)
{
    TSSLSessionEntry* entry = cache->fEntries[index];
    // Told first, while the entry is still whole; after this function the pointer the event
    // procedure received is dead.
    TSSLSessionCache_Notify(cache, entry, TOVA_SSL_SESSION_EVENT_REMOVED);
    // Closes the gap and keeps the order of the rest: with two entries and index 0, entry 1 moves
    // to 0 and slot 1 becomes null.
    for (int32_t i = index; i + 1 < cache->fCount; ++i)
        cache->fEntries[i] = cache->fEntries[i + 1];
    cache->fEntries[--cache->fCount] = nullptr;
    TCertList_Delete(entry->fServerChain);
    tova_std_memory_free(entry->fHost);
    std::memset(entry, 0, sizeof *entry);  // keys do not outlive their entry
    tova_std_memory_free(entry);
}

// Maps the stored version to the flag a connection must have enabled: 3.0 gives SSL3, 3.1 gives
// TLS1, 2.x gives SSL2. An unknown major version gives 0, which no connection's flags can match,
// so Load refuses it.
uint32_t ProtocolBit(const TSSLSessionEntry* entry)
{
    const TSSLSessionRecord& r = entry->fRecord;
    if (r.fMajorVersion == 3)
        return r.fMinorVersion != 0 ? uint32_t(TOVA_SSL_FLAG_TLS1) : uint32_t(TOVA_SSL_FLAG_SSL3);
    return r.fMajorVersion == 2 ? uint32_t(TOVA_SSL_FLAG_SSL2) : 0u;
}

TSSLSessionEntry* Bound(TSSL* ssl) { return static_cast<TSSLSessionEntry*>(ssl->fSessionEntry); }

}  // namespace

// Overwrites the whole structure without freeing anything, so the cache must hold no entries. It
// also leaves the mutex unset; a caller that wants locking fills fMutex afterwards.
void TSSLSessionCache_Initialize(TSSLSessionCache* cache, TSSLLibrary* library)
{
    *cache = TSSLSessionCache{};
    // fMax must not exceed the length of fEntries, since NewEntry relies on it alone to stay
    // inside the array.
    cache->fMax = TOVA_SSL_SESSION_ENTRIES;
    cache->fLifetime = TOVA_SSL_SESSION_LIFETIME;
    cache->fLibrary = library;
}

void TSSLSessionCache_Finalize(TSSLSessionCache* cache)
{
    Locked locked(cache);
    // Takes entries from the end, so nothing has to be shifted, and removes them whatever their
    // use count.
    while (cache->fCount > 0)
        RemoveAt(cache, cache->fCount - 1);
}

int32_t TSSLSessionCache_Clear(TSSLSessionCache* cache)
{
    Locked locked(cache);
    // Runs backwards because RemoveAt shifts later entries down; going forwards, the entry that
    // moved into the freed index would be skipped.
    for (int32_t i = cache->fCount - 1; i >= 0; --i) {
        if (cache->fEntries[i]->fUses <= 0)
            RemoveAt(cache, i);
        else if (cache->fEntries[i]->fFlags & TOVA_SSL_SESSION_FLAG_RESUMABLE)
            TSSLSessionCache_SetResumable(cache, cache->fEntries[i], tova_false);
    }
    return TOVA_E_OK;
}

// Does nothing without a library, an event procedure or an entry. The procedure runs in the middle
// of cache operations, often with the lock held, and the meaning of its last two arguments depends
// on the event.
void TSSLSessionCache_Notify(TSSLSessionCache* cache, TSSLSessionEntry* entry, int32_t event)
{
    TSSLSessionEventProc proc = cache->fLibrary ? cache->fLibrary->fSessionEventProc : nullptr;
    if (!proc || !entry)
        return;
    switch (event) {
    case TOVA_SSL_SESSION_EVENT_NEW:
        proc(event, entry, reinterpret_cast<intptr_t>(entry->fHost), entry->fPort);
        break;
    case TOVA_SSL_SESSION_EVENT_REMOVED:
        proc(event, entry, 0, 0);
        break;
    case TOVA_SSL_SESSION_EVENT_VERSION:
        // Packs the version into one number: 3.1 becomes 0x30001.
        proc(event, entry, intptr_t(uint32_t(entry->fRecord.fMajorVersion) << 16 | uint32_t(entry->fRecord.fMinorVersion)),
             0);
        break;
    case TOVA_SSL_SESSION_EVENT_SUITE:
        proc(event, entry, entry->fRecord.fCipherSuite, 0);
        break;
    case TOVA_SSL_SESSION_EVENT_USES:
        proc(event, entry, entry->fUses, 0);
        break;
    case TOVA_SSL_SESSION_EVENT_RESUMABLE:
        proc(event, entry, entry->fFlags & TOVA_SSL_SESSION_FLAG_RESUMABLE, 0);
        break;
    case TOVA_SSL_SESSION_EVENT_COUNTS:
        proc(event, entry, entry->fLoads, entry->fReuses);
        break;
    case TOVA_SSL_SESSION_EVENT_VERIFIED:
        proc(event, entry, intptr_t(entry->fRecord.fAccepted), 0);
        break;
    default:
        break;
    }
}

namespace {

TSSLSessionEntry* FindEntry(TSSLSessionCache* cache, const char* host, int32_t port)
{
    for (int32_t i = 0; i < cache->fCount; ++i) {
        TSSLSessionEntry* entry = cache->fEntries[i];
        // A null host is looked up as the empty string, matching how NewEntry stores it. The
        // comparison is exact, so letter case matters.
        if (entry->fPort != port || std::strcmp(entry->fHost, host ? host : "") != 0)
            continue;
        // Shifts the entries before the match down by one and puts it first. Found at index 1, it
        // swaps places with entry 0; found at 0, nothing moves.
        for (int32_t k = i; k > 0; --k)
            cache->fEntries[k] = cache->fEntries[k - 1];
        cache->fEntries[0] = entry;
        if (cache->fLibrary) {
            iTSSL_Log(cache->fLibrary, "TSSLSessionCache_Find() : move first this session");
            iTSSL_Log(cache->fLibrary, "TSSLSessionCache_Find() : Name = %s, Port = %d", entry->fHost, int(port));
        }
        return entry;
    }
    return nullptr;
}

// Adds an entry at the front without looking for an existing one, so callers that want one entry
// per host and port search first. The new entry has no uses and is not resumable.
TSSLSessionEntry* NewEntry(TSSLSessionCache* cache, const char* host, int32_t port)
{
    if (cache->fCount >= cache->fMax) {
        int32_t unused = -1;
        // Searches from the end, so the entry found longest ago goes first. If every entry is
        // bound to a connection, nothing is evicted and the caller gets null.
        for (int32_t i = cache->fCount - 1; i >= 0 && unused < 0; --i)
            if (cache->fEntries[i]->fUses <= 0)
                unused = i;
        if (unused < 0) {
            Log(cache, "TSSLSessionCache_NewSession() : no more space");
            return nullptr;
        }
        RemoveAt(cache, unused);
    }
    const size_t length = host ? std::strlen(host) : 0;
    auto* entry = static_cast<TSSLSessionEntry*>(tova_std_memory_zeroalloc(int32_t(sizeof(TSSLSessionEntry))));
    char* copy = static_cast<char*>(tova_std_memory_zeroalloc(int32_t(length + 1)));
    // One of the two may have been allocated, so both are given back.
    if (!entry || !copy) {
        tova_std_memory_free(entry);
        tova_std_memory_free(copy);
        return nullptr;
    }
    std::memcpy(copy, host ? host : "", length);
    entry->fHost = copy;
    entry->fPort = port;
    // There is room for the shift: fCount is below fMax here, either from the start or because
    // RemoveAt lowered it.
    for (int32_t k = cache->fCount; k > 0; --k)
        cache->fEntries[k] = cache->fEntries[k - 1];
    cache->fEntries[0] = entry;
    ++cache->fCount;
    TSSLSessionCache_Notify(cache, entry, TOVA_SSL_SESSION_EVENT_NEW);
    return entry;
}

}  // namespace

TSSLSessionEntry* TSSLSessionCache_Find(TSSLSessionCache* cache, const char* host, int32_t port)
{
    // The returned entry carries no use of its own. Until AddUse raises its count, a Clear or a
    // NewSession on a full cache may free it.
    Locked locked(cache);
    return FindEntry(cache, host, port);
}

TSSLSessionEntry* TSSLSessionCache_NewSession(TSSLSessionCache* cache, const char* host, int32_t port)
{
    Locked locked(cache);
    return NewEntry(cache, host, port);
}

void TSSLSessionCache_SetResumable(TSSLSessionCache* cache, TSSLSessionEntry* entry, tova_bool on)
{
    if (!entry)
        return;
    if (on) {
        entry->fFlags |= TOVA_SSL_SESSION_FLAG_RESUMABLE;
        // Restarts the lifetime that Load measures.
        entry->fResumableTime = tovaGetTickCountPeer();
    } else {
        entry->fFlags &= ~TOVA_SSL_SESSION_FLAG_RESUMABLE;
    }
    TSSLSessionCache_Notify(cache, entry, TOVA_SSL_SESSION_EVENT_RESUMABLE);
}

int32_t TSSLSessionCache_AddUse(TSSLSessionCache* cache, TSSLSessionEntry* entry, int32_t delta)
{
    if (!entry)
        return 0;
    // Each +1 from Load or Save is matched by one -1 in Unbind.
    entry->fUses += delta;
    TSSLSessionCache_Notify(cache, entry, TOVA_SSL_SESSION_EVENT_USES);
    return entry->fUses;
}

void TSSLSessionCache_CountLoad(TSSLSessionCache* cache, TSSLSessionEntry* entry)
{
    if (!entry)
        return;
    ++entry->fLoads;
    TSSLSessionCache_Notify(cache, entry, TOVA_SSL_SESSION_EVENT_COUNTS);
}

void TSSLSessionCache_CountReuse(TSSLSessionCache* cache, TSSLSessionEntry* entry)
{
    if (!entry)
        return;
    ++entry->fReuses;
    TSSLSessionCache_Notify(cache, entry, TOVA_SSL_SESSION_EVENT_COUNTS);
}

tova_bool TSSLSessionCache_Load(TSSLSessionCache* cache, TSSL* ssl)
{
    Locked locked(cache);
    // Clears the binding first, so that each refusal below leaves the connection unbound.
    ssl->fSessionEntry = nullptr;
    TSSLSessionEntry* entry = FindEntry(cache, ssl->fHostName, ssl->fPort);
    if (!entry || !(entry->fFlags & TOVA_SSL_SESSION_FLAG_RESUMABLE))
        return tova_false;
    // An age of exactly 3600000 ms still loads; one more millisecond ends the session, and
    // switching the flag off spares later loads the check.
    if (tovaGetTickCountPeer() - entry->fResumableTime > uint32_t(cache->fLifetime)) {
        TSSLSessionCache_SetResumable(cache, entry, tova_false);
        return tova_false;
    }
    const uint32_t bit = ProtocolBit(entry);
    // The connection must allow the session's protocol version, and the id must have 1 to 32
    // bytes, 32 being the longest SSL allows.
    if (!(ssl->fFlag & bit) || entry->fRecord.fSessionIdLength <= 0 || entry->fRecord.fSessionIdLength > 32)
        return tova_false;
    // What the handshake shows of the server comes from the session.
    TCertList* chain = nullptr;
    // Cloned before the connection is changed, so a failed copy leaves its session data and chain
    // as they were.
    if (entry->fServerChain && !(chain = TCertList_Clone(entry->fServerChain)))
        return tova_false;
    Log(cache, "TSSLSessionCache_Load() : load session data to ssl socket");
    iTSSL_SessionFromRecord(ssl, &entry->fRecord, bit, tova_true);
    // The connection owns its list, so the old one is deleted even when the session has no chain
    // to put in its place.
    TCertList_Delete(ssl->fServerCertList);
    ssl->fServerCertList = chain;
    ssl->fAcceptedProblems = entry->fRecord.fAccepted;
    // The use keeps the entry in the cache while fSessionEntry points at it.
    TSSLSessionCache_AddUse(cache, entry, 1);
    TSSLSessionCache_CountLoad(cache, entry);
    ssl->fSessionEntry = entry;
    return tova_true;
}

tova_bool TSSLSessionCache_Save(TSSLSessionCache* cache, TSSL* ssl)
{
    Locked locked(cache);
    TSSLSessionEntry* entry = Bound(ssl);
    // A connection that loaded or saved before writes to its own entry and adds no second use.
    // Otherwise an entry of the same host and port is reused before a new one is made.
    if (!entry) {
        entry = FindEntry(cache, ssl->fHostName, ssl->fPort);
        if (!entry)
            entry = NewEntry(cache, ssl->fHostName, ssl->fPort);
        if (!entry) {
            Log(cache, "TSSLSessionCache_Save() : fail to save session");
            return tova_false;
        }
        TSSLSessionCache_AddUse(cache, entry, 1);
        ssl->fSessionEntry = entry;
    }
    // The server's chain goes with the session; without a copy of it the
    // session is not kept.
    TCertList* chain = nullptr;
    if (ssl->fServerCertList && !(chain = TCertList_Clone(ssl->fServerCertList))) {
        Log(cache, "TSSLSessionCache_Save() : fail to save session");
        // The entry keeps its old record but is no longer offered. The binding and its use stay
        // until the connection is released.
        TSSLSessionCache_SetResumable(cache, entry, tova_false);
        return tova_false;
    }
    Log(cache, "TSSLSessionCache_Save() : save session");
    // Without a session id there is nothing to resume by, so the entry is kept but not offered.
    // The flag is set directly because the events follow together once the record is filled.
    if (ssl->fSessionIdLength != 0 && cache->fLifetime >= 0) {
        entry->fFlags |= TOVA_SSL_SESSION_FLAG_RESUMABLE;
        entry->fResumableTime = tovaGetTickCountPeer();
    } else {
        entry->fFlags &= ~TOVA_SSL_SESSION_FLAG_RESUMABLE;
    }
    iTSSL_SessionToRecord(ssl, &entry->fRecord);
    TCertList_Delete(entry->fServerChain);
    entry->fServerChain = chain;
    for (int32_t event : {TOVA_SSL_SESSION_EVENT_VERSION, TOVA_SSL_SESSION_EVENT_SUITE, TOVA_SSL_SESSION_EVENT_USES,
                          TOVA_SSL_SESSION_EVENT_RESUMABLE, TOVA_SSL_SESSION_EVENT_VERIFIED})
        TSSLSessionCache_Notify(cache, entry, event);
    return tova_true;
}

// ---- What the master's connection asks -----------------------------------------------------
namespace {

TSSLSessionCache* CacheOf(void* cache) { return static_cast<TSSLSessionCache*>(cache); }

tova_bool ProcLoad(void* cache, TSSL* ssl) { return TSSLSessionCache_Load(CacheOf(cache), ssl); }
tova_bool ProcSave(void* cache, TSSL* ssl) { return TSSLSessionCache_Save(CacheOf(cache), ssl); }

void Unbind(TSSLSessionCache* cache, TSSL* ssl)
{
    // A second call finds no binding and changes nothing, so a use is never taken away twice.
    if (TSSLSessionEntry* entry = Bound(ssl)) {
        TSSLSessionCache_AddUse(cache, entry, -1);
        ssl->fSessionEntry = nullptr;
    }
}

void ProcRefused(void* cache, TSSL* ssl)
{
    Locked locked(CacheOf(cache));
    // Must come before Unbind, which clears the pointer Bound reads. Once unbound, a later Save
    // looks the entry up again.
    TSSLSessionCache_SetResumable(CacheOf(cache), Bound(ssl), tova_false);
    Unbind(CacheOf(cache), ssl);
}

void ProcReused(void* cache, TSSL* ssl)
{
    Locked locked(CacheOf(cache));
    TSSLSessionCache_CountReuse(CacheOf(cache), Bound(ssl));
}

void ProcForget(void* cache, TSSL* ssl)
{
    Locked locked(CacheOf(cache));
    // Tested first so that an entry already off raises no second event. The binding stays, unlike
    // in ProcRefused.
    if (TSSLSessionEntry* entry = Bound(ssl); entry && (entry->fFlags & TOVA_SSL_SESSION_FLAG_RESUMABLE))
        TSSLSessionCache_SetResumable(CacheOf(cache), entry, tova_false);
}

void ProcRelease(void* cache, TSSL* ssl)
{
    Locked locked(CacheOf(cache));
    Unbind(CacheOf(cache), ssl);
}

void ProcFinalize(void* cache) { TSSLSessionCache_Finalize(CacheOf(cache)); }
int32_t ProcClear(void* cache) { return TSSLSessionCache_Clear(CacheOf(cache)); }

// Filled by position, so the order must follow the members of TSSLSessionCacheProcs.
const TSSLSessionCacheProcs kCacheProcs = {ProcLoad,   ProcSave,    ProcRefused, ProcReused,
                                           ProcForget, ProcRelease, ProcFinalize, ProcClear};

}  // namespace

void SSL_UseSessionCache(TSSLLibrary* library, TSSLSessionCache* cache)
{
    TSSLSessionCache_Initialize(cache, library);
    library->fOwnCacheProcs = &kCacheProcs;
    library->fOwnCache = cache;
    library->fTimeoutAfterLimit = tova_true;
}

}  // namespace tova2::brek051
