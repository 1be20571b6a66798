/*
 * Keeps a bounded list of SSL sessions by host and port, the most recently used first. The public
 * operations check their arguments, take the mutex through Locked, and leave the work to helpers
 * that expect it to be held. Store and Load first bring their entry to index 0 and then work on
 * that slot. Certificate lists are copied on the way in and on the way out, so the cache and its
 * callers each free their own. TSSLSessionCache_DB wraps a cache as a table of procedures, the
 * form in which TSSLSessionDB_Register installs a store.
 */
#include "tova/libssl/proto/tova_ssl_session.h"

#include "tova/libtova/memory/tova_memory.h"

#include <cstring>

namespace tova2 {

namespace {

// Holds the cache's mutex for the length of a scope, early returns included. A cache without a
// mutex runs unlocked.
class Locked {
public:
    explicit Locked(TSSLSessionCache* cache) : fMutex(cache->fMutex)
    {
        if (fMutex.fLock)
            fMutex.fLock(fMutex.fValue);
    }
    ~Locked()
    {
        if (fMutex.fUnlock)
            fMutex.fUnlock(fMutex.fValue);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    // A copy, so the unlock goes to the same mutex as the lock even if the cache is given another
    // one in between.
    TSSLSessionMutex fMutex;
};

// Callers fetch the pointer anew after the table may have been resized, and pair each call with
// Unlock.
TSSLSessionEntry* Lock(TSSLSessionCache* cache)
{
    return static_cast<TSSLSessionEntry*>(tova_std_vhandle_lock(cache->fEntries));
}
void Unlock(TSSLSessionCache* cache) { tova_std_vhandle_unlock(cache->fEntries); }

tova_handle CopyBytes(const void* bytes, int32_t length)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    // An empty input still gets one byte, so a nil result means that memory ran out and nothing
    // else.
    tova_handle h = tova_std_handle_alloc(length > 0 ? length : 1);
    if (h && length > 0) {
        std::memcpy(tova_std_handle_lock(h), bytes, size_t(length));
        tova_std_handle_unlock(h);
    }
    return h;
}

tova_handle CopyHandle(tova_handle from, int32_t length)
{
    // No list is not an error. Callers therefore test the source handle as well before they take
    // nil for a failed copy.
    if (!from)
        return tova_handle_nil;
    const void* bytes = tova_std_handle_lock(from);
    const tova_handle copy = CopyBytes(bytes, length);
    tova_std_handle_unlock(from);
    return copy;
}

// The procedure runs while the table is locked and, from Store or Load, while the mutex is held.
// The entry it gets is a place in the table, good for the duration of the call.
void Event(TSSLSessionCache* cache, int32_t kind, const TSSLSessionEntry* entry, intptr_t a, intptr_t b)
{
    if (cache->fEventProc)
        cache->fEventProc(kind, entry, a, b);
}

// Frees what the entry owns but doesn't clear the fields; RemoveAt closes the gap over the slot
// right afterwards.
void FreeEntry(TSSLSessionEntry* entry)
{
    if (entry->fHostName)
        tova_std_handle_free(entry->fHostName);
    if (entry->fRecord.fCertList)
        tova_std_handle_free(entry->fRecord.fCertList);
}

// The entry's index, or -1.
int32_t IndexOf(TSSLSessionCache* cache, const TSSLSessionKey* key)
{
    TSSLSessionEntry* entries = Lock(cache);
    int32_t found = -1;
    for (int32_t i = 0; i < cache->fCount && found < 0; ++i) {
        // The port is compared first, which spares locking the name of an entry that can't match.
        // Names are compared exactly, case included.
        if (entries[i].fPort != key->fPort)
            continue;
        if (std::strcmp(static_cast<const char*>(tova_std_handle_lock(entries[i].fHostName)), key->fHostName) == 0)
            found = i;
        tova_std_handle_unlock(entries[i].fHostName);
    }
    Unlock(cache);
    return found;
}

// The entry of the key moved to the front: index 0, or -1.
int32_t Find(TSSLSessionCache* cache, const TSSLSessionKey* key)
{
    tovaDebugPrintfPeer("TSSLSessionCache_Find() : Name = %s, Port = %d", key->fHostName, int(key->fPort));
    const int32_t i = IndexOf(cache, key);
    // Covers both a miss (-1) and an entry that is in front already (0).
    if (i <= 0)
        return i;
    tovaDebugPrintfPeer("TSSLSessionCache_Find() : move first this session");
    TSSLSessionEntry* entries = Lock(cache);
    const TSSLSessionEntry moved = entries[i];
    // With i = 2 and the order c, b, a, the first two entries shift to 1 and 2, and a is then
    // written to 0. The copy in moved is needed because the shift overwrites its old place.
    std::memmove(entries + 1, entries, size_t(i) * sizeof(TSSLSessionEntry));
    entries[0] = moved;
    Unlock(cache);
    return 0;
}

void RemoveAt(TSSLSessionCache* cache, int32_t index)
{
    TSSLSessionEntry* entries = Lock(cache);
    // Sent before the entry is freed, so the procedure can still read the host name.
    Event(cache, TOVA_SSL_SESSION_EVENT_REMOVED, &entries[index], 0, 0);
    FreeEntry(&entries[index]);
    // Closes the gap: with 3 entries and index 0, two move down; for the last index nothing moves.
    std::memmove(entries + index, entries + index + 1, size_t(cache->fCount - index - 1) * sizeof(TSSLSessionEntry));
    Unlock(cache);
    --cache->fCount;
}

// A new entry at the front: index 0, or -1.
int32_t NewEntry(TSSLSessionCache* cache, const TSSLSessionKey* key)
{
    // A full cache gives up its last entry, the least recently used. With no entry to give up, as
    // with a limit of 0, there is no room and the call fails.
    if (cache->fCount >= cache->fMaxEntries) {
        if (cache->fCount == 0) {
            tovaDebugPrintfPeer("TSSLSessionCache_NewSession() : no more space");
            return -1;
        }
        RemoveAt(cache, cache->fCount - 1);
    }
    // Worked out after the eviction, so a full cache needs no more memory than before. The table
    // grows here when the limit was raised beyond the default.
    const int32_t needed = (cache->fCount + 1) * int32_t(sizeof(TSSLSessionEntry));
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
        if (tova_std_vhandle_size(cache->fEntries) < needed && !tova_std_vhandle_realloc(cache->fEntries, needed))
            return -1;
    }
    // Prepared outside the table, so a failed copy of the name leaves no half-made entry behind.
    TSSLSessionEntry entry{};
    // The NUL is copied too, since IndexOf compares the stored name with strcmp.
    entry.fHostName = CopyBytes(key->fHostName, int32_t(std::strlen(key->fHostName)) + 1);
    if (!entry.fHostName)
        return -1;
    entry.fPort = key->fPort;
    TSSLSessionEntry* entries = Lock(cache);
    std::memmove(entries + 1, entries, size_t(cache->fCount) * sizeof(TSSLSessionEntry));
    entries[0] = entry;
    // The record is still empty at this point; Store fills it in afterwards and then sends the
    // events about its contents.
    Event(cache, TOVA_SSL_SESSION_EVENT_NEW, &entries[0], reinterpret_cast<intptr_t>(key->fHostName), key->fPort);
    Unlock(cache);
    ++cache->fCount;
    tovaDebugPrintfPeer("TSSLSessionCache_NewSession() : Name = %s, Port = %d", key->fHostName, int(key->fPort));
    return 0;
}

bool Usable(TSSLSessionCache* cache, const TSSLSessionKey* key)
{
    TOVA_ASSERT(cache->fInitialized);
    return cache->fInitialized && key && key->fHostName;
}

// These adapters give the cache's functions the shape a TSSLSessionDB expects. The user value is
// the cache that TSSLSessionCache_DB put there.
int32_t StoreProc(void* user, const TSSLSessionKey* key, const TSSLSessionRecord* record)
{
    return TSSLSessionCache_Store(static_cast<TSSLSessionCache*>(user), key, record);
}
int32_t LoadProc(void* user, const TSSLSessionKey* key, TSSLSessionRecord* out_record)
{
    return TSSLSessionCache_Load(static_cast<TSSLSessionCache*>(user), key, out_record);
}
void ForgetProc(void* user, const TSSLSessionKey* key) { TSSLSessionCache_Forget(static_cast<TSSLSessionCache*>(user), key); }
int32_t ClearProc(void* user) { return TSSLSessionCache_Clear(static_cast<TSSLSessionCache*>(user)); }
void FinalizeProc(void* user) { TSSLSessionCache_Finalize(static_cast<TSSLSessionCache*>(user)); }

}  // namespace

// Resets the whole record without freeing what it held, so it is meant for a new or finalized
// cache. A mutex or event procedure has to be set after this call, or it is lost.
tova_bool TSSLSessionCache_Initialize(TSSLSessionCache* cache, void* ssl_class)
{
    *cache = TSSLSessionCache{};
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
        cache->fEntries = tova_std_vhandle_alloc(TOVA_SSL_SESSION_CACHE_DEFAULT * int32_t(sizeof(TSSLSessionEntry)));
    }
    if (!cache->fEntries)
        return tova_false;
    cache->fMaxEntries = TOVA_SSL_SESSION_CACHE_DEFAULT;
    cache->fClass = ssl_class;
    cache->fInitialized = tova_true;
    return tova_true;
}

void TSSLSessionCache_SetMutex(TSSLSessionCache* cache, const TSSLSessionMutex* mutex)
{
    cache->fMutex = mutex ? *mutex : TSSLSessionMutex{};
}

void TSSLSessionCache_SetEventProc(TSSLSessionCache* cache, TSSLSessionEventProc proc) { cache->fEventProc = proc; }

void TSSLSessionCache_SetSize(TSSLSessionCache* cache, int32_t count)
{
    if (!cache->fInitialized)
        return;
    Locked locked(cache);
    // Changes just the limit. Entries already held stay, and the limit is next looked at when
    // NewEntry adds a key.
    cache->fMaxEntries = count;
}

int32_t TSSLSessionCache_Store(TSSLSessionCache* cache, const TSSLSessionKey* key, const TSSLSessionRecord* record)
{
    if (!Usable(cache, key) || !record)
        return TOVA_E_GENERIC;
    Locked locked(cache);
    // Copied before the table is touched, so running out of memory here leaves the cache as it
    // was.
    const tova_handle list = CopyHandle(record->fCertList, record->fCertListSize);
    if (record->fCertList && !list)
        return TOVA_E_NOMEM;
    // Either way the entry is at index 0 afterwards: Find moves a known key there, and NewEntry
    // puts a new one there.
    if (Find(cache, key) < 0 && NewEntry(cache, key) < 0) {
        if (list)
            tova_std_handle_free(list);
        return TOVA_E_NOMEM;
    }
    TSSLSessionEntry* entries = Lock(cache);
    // A reused entry still owns its former list; in a new one the handle is nil. The entry's
    // counters are not reset.
    if (entries[0].fRecord.fCertList)
        tova_std_handle_free(entries[0].fRecord.fCertList);
    entries[0].fRecord = *record;
    // The assignment above also copied the caller's handle. Without this line the cache and the
    // caller would both free the same list.
    entries[0].fRecord.fCertList = list;
    Event(cache, TOVA_SSL_SESSION_EVENT_VERSION, &entries[0], record->fMajorVersion, record->fMinorVersion);
    Event(cache, TOVA_SSL_SESSION_EVENT_SUITE, &entries[0], record->fCipherSuite, 0);
    Event(cache, TOVA_SSL_SESSION_EVENT_ACCEPTED, &entries[0], intptr_t(record->fAccepted), 0);
    Unlock(cache);
    return TOVA_E_OK;
}

int32_t TSSLSessionCache_Load(TSSLSessionCache* cache, const TSSLSessionKey* key, TSSLSessionRecord* out_record)
{
    if (!Usable(cache, key) || !out_record)
        return TOVA_E_GENERIC;
    Locked locked(cache);
    if (Find(cache, key) < 0)
        return TOVA_E_NOTFOUND;
    TSSLSessionEntry* entries = Lock(cache);
    // Counted as soon as the key is found, even if copying the list fails below.
    ++entries[0].fLookups;
    Event(cache, TOVA_SSL_SESSION_EVENT_COUNTS, &entries[0], entries[0].fLookups, entries[0].fReuses);
    // Taken out so that the table is unlocked before the list is copied. The mutex is still held,
    // so the entry can't be removed meanwhile and its list stays alive.
    const TSSLSessionRecord record = entries[0].fRecord;
    Unlock(cache);
    const tova_handle list = CopyHandle(record.fCertList, record.fCertListSize);
    if (record.fCertList && !list)
        return TOVA_E_NOMEM;
    *out_record = record;
    // Replaces the cache's handle with the copy, which the caller has to free. On failure the
    // output record is left untouched.
    out_record->fCertList = list;
    return TOVA_E_OK;
}

void TSSLSessionCache_Forget(TSSLSessionCache* cache, const TSSLSessionKey* key)
{
    if (!Usable(cache, key))
        return;
    Locked locked(cache);
    const int32_t i = IndexOf(cache, key);
    if (i >= 0)
        RemoveAt(cache, i);
}

int32_t TSSLSessionCache_Clear(TSSLSessionCache* cache)
{
    if (!cache->fInitialized)
        return TOVA_E_OK;
    Locked locked(cache);
    // Taken from the end, so no entries have to be shifted. Each removal sends its own event.
    while (cache->fCount > 0)
        RemoveAt(cache, cache->fCount - 1);
    return TOVA_E_OK;
}

// Clearing has to come first, because TSSLSessionCache_Clear does nothing once fInitialized is
// false and the entries' handles would be lost with the table. The mutex is taken inside that call
// and not here, which avoids locking it twice. A second call returns at once.
void TSSLSessionCache_Finalize(TSSLSessionCache* cache)
{
    if (!cache->fInitialized)
        return;
    (void)TSSLSessionCache_Clear(cache);
    cache->fInitialized = tova_false;
    tova_std_vhandle_free(cache->fEntries);
    cache->fEntries = tova_vhandle_nil;
}

void TSSLSessionCache_CountReuse(TSSLSessionCache* cache, const TSSLSessionKey* key)
{
    if (!Usable(cache, key))
        return;
    Locked locked(cache);
    // Looks the entry up without moving it to the front, so counting a reuse doesn't change what
    // is evicted next.
    const int32_t i = IndexOf(cache, key);
    if (i < 0)
        return;
    TSSLSessionEntry* entry = &Lock(cache)[i];
    ++entry->fReuses;
    Event(cache, TOVA_SSL_SESSION_EVENT_COUNTS, entry, entry->fLookups, entry->fReuses);
    Unlock(cache);
}

// The table points at the cache and doesn't own its memory, so the cache has to outlive any
// registration of the table.
TSSLSessionDB TSSLSessionCache_DB(TSSLSessionCache* cache)
{
    return TSSLSessionDB{cache, StoreProc, LoadProc, ForgetProc, ClearProc, FinalizeProc};
}

int32_t TSSLSessionDB_Register(TSSLSessionDB* registered, const TSSLSessionDB* table)
{
    // Checked before anything changes, so a refused table leaves the registered one in place. A
    // finalizer is optional.
    if (table && (!table->fStore || !table->fLoad || !table->fForget || !table->fClear))
        return TOVA_E_INVAL;
    const TSSLSessionDB previous = *registered;
    *registered = table ? *table : TSSLSessionDB{};
    // Runs after the new table is in place, with the user value saved from the old one.
    if (previous.fFinalize)
        previous.fFinalize(previous.fUser);
    return TOVA_E_OK;
}

int32_t TSSLSessionDB_Clear(const TSSLSessionDB* registered)
{
    // With no store registered there is nothing to clear, which counts as success.
    return registered->fClear ? registered->fClear(registered->fUser) : 0;
}

}  // namespace tova2
