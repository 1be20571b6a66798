// The walks and steps both cache levels share. Each level's entry record begins
// with the common entry and its hold count (fSticky); a held entry is never
// purged nor marked.
#pragma once

#include "tova/libinet/content/tova_contentloadcore.h"
#include "tova/libinet/http/tova_httpcache_base.h"

#include <cstring>

// The least recently used entry that no request holds, or nil.
template <class Entry>
THTTPCacheItem* THTTPCacheBase_UnstickyLRU(THTTPCacheBase* level, Entry* (*entry_of)(THTTPCacheItem*))
{
    for (THTTPCacheItem* item = level->fTail; item; item = item->fPrev)
        if (entry_of(item)->fSticky == 0) {
            THTTPCacheBase_Log(level, &entry_of(item)->fBase.fKey, "[%s] \tGetUnstickyLRU", level->fName);
            return item;
        }
    THTTPCacheBase_Log(level, nullptr, "[%s] \tNotFound", level->fName);
    return nullptr;
}

// Purges one entry at a time while `over` holds; 0 when only held entries are left.
template <class Over, class PurgeOne>
int32_t THTTPCacheBase_PurgeWhile(Over over, PurgeOne purge_one)
{
    while (over())
        if (!purge_one())
            return 0;
    return 1;
}

// Purges down to the level's entry limit (none when it is negative).
template <class PurgeOne>
int32_t THTTPCacheBase_PurgeByEntries(THTTPCacheBase* level, PurgeOne purge_one)
{
    THTTPCacheBase_Log(level, nullptr, "[%s] PurgeByEntries", level->fName);
    if (level->fLimitEntries < 0)
        return 1;
    return THTTPCacheBase_PurgeWhile([level] { return level->fCount > level->fLimitEntries; }, purge_one);
}

// Hands each unheld copy whose expiry time has passed to `mark` (every timed copy when
// the time is not known): such a copy is kept but revalidated before use. `core_of`
// gives an entry's cache values.
template <class Entry, class CoreOf, class Mark>
int32_t THTTPCacheBase_MarkExpired(
    THTTPCacheBase* level, Entry* (*entry_of)(THTTPCacheItem*), CoreOf core_of, Mark mark)
{
    THTTPCacheBase_Log(level, nullptr, "[%s] PurgeByExpires", level->fName);
    if (!level->fHead)
        return 1;
    TTime now{};
    const bool known = THTTPCacheBase_Now(level, &now) != 0;
    for (THTTPCacheItem* item = level->fHead; item; item = item->fNext) {
        Entry* e = entry_of(item);
        auto& core = core_of(e);
        if (e->fSticky || core.fExpiresType != TOVA_CONTENT_EXPIRE_TIME)
            continue;
        if (!known || tova_time_compare(&core.fExpires, &now, TOVA_TIME_LT))
            mark(core);
    }
    return 1;
}

// Steps an entry's hold count by `delta` (1 or -1); an entry is held at most once, so a
// step that would leave 0..1 is refused (false) and the count stays.
inline bool THTTPCacheEntry_StepHold(int32_t* sticky, int32_t delta)
{
    TOVA_ASSERT_MSG(delta == 1 || delta == -1, "TOVA_ABS(in_stick) == 1");
    const int32_t next = *sticky + delta;
    TOVA_ASSERT_MSG(next == 0 || next == 1, "sticky == 0 || sticky == 1");
    if (next < 0 || next > 1)
        return false;
    *sticky = next;
    return true;
}

// Removes every entry (`all`) or every unheld one through `remove`, which also drops
// the entry's hold; whether any was removed.
template <class Entry, class Remove>
bool THTTPCacheBase_RemoveEach(THTTPCacheBase* level, Entry* (*entry_of)(THTTPCacheItem*), bool all, Remove remove)
{
    bool removed = false;
    for (THTTPCacheItem* item = level->fHead; item;) {
        THTTPCacheItem* next = item->fNext;
        if (all || entry_of(item)->fSticky == 0) {
            remove(item);
            removed = true;
        }
        item = next;
    }
    return removed;
}

// What a new entry takes of a level and what its held entries already take.
struct THTTPCacheRoom {
    int32_t fTotal;
    int32_t fContent;
    int32_t fHeldTotal;
    int32_t fHeldContent;
};

// Adds an entry when the unheld part of the level can take it, purging the least
// recently used entries first to make room, then keeps the level to its entry limit;
// whether `insert` added it.
template <class Level>
tova_bool THTTPCacheBase_WriteInRoom(Level* level, const THTTPCacheKey* key, TContentCoreSpec* spec,
    const THTTPCacheRoom& room, bool (*insert)(Level*, const THTTPCacheKey*, TContentCoreSpec*),
    int32_t (*purge_by_size)(Level*, int32_t, int32_t), int32_t (*purge_by_entries)(Level*))
{
    THTTPCacheBase* base = &level->fBase;
    bool added = false;
    if (base->fLimitTotalSize - room.fHeldTotal < room.fTotal ||
        base->fLimitContentSize - room.fHeldContent < room.fContent) {
        THTTPCacheBase_Log(base, nullptr, "[%s] \tNo space in cache, dispose it", base->fName);
    } else {
        THTTPCacheBase_Log(base, nullptr, "[%s] \tpurge LRU entry to make enough space", base->fName);
        purge_by_size(level, base->fLimitTotalSize - room.fTotal, base->fLimitContentSize - room.fContent);
        added = insert(level, key, spec);
    }
    purge_by_entries(level);
    return added ? tova_true : tova_false;
}

// A level record cleared, with its common part set up for entries of `Entry`.
template <class Entry, class Level>
bool THTTPCacheBase_InitializeLevel(
    Level* level, const char* name, int32_t limit_entries, int32_t limit_total, int32_t limit_content)
{
    memset(static_cast<void*>(level), 0, sizeof(*level));
    if (!THTTPCacheBase_Initialize(&level->fBase, int32_t(sizeof(Entry)), limit_entries, limit_total, limit_content))
        return false;
    level->fBase.fName = name;
    return true;
}
