// Melody engine: the kinds table, pools of pre-allocated instances, the
// open and close protocol, message delivery and the engine start.
#include <cstdlib>
#include <cstring>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/zap_pool.h"

// Runs the engine's components out of one arena that Engine_Start allocates and splits into a pool
// per row of the kinds table. Component_Open claims a slot of a pool and links it under a parent;
// Component_Close and Component_CloseDone give the slot back, while its memory stays in place
// until Engine_Stop. Behaviour specific to a kind comes through its KindDescriptor, whose
// callbacks get the instance's data block. The static `engine` holds pools, arena and global
// index, so Component_Find answers null until the pools are built.
const SoundComponentKind SoundComponentKinds[kEngineKinds] = {
    {1, nullptr, 0, 1, 10, 0},         {2, "DH_PLAY", 0, -1, 50, 0},     {3, "DH_MIDI", 2, 4, 50, 20},
    {4, "DH_PCMPLAY", 2, 4, 5, 0},     {5, "DH_PCM", 4, 4, 10, 0},       {6, "DH_DLS", 3, 4, 5, 0},
    {7, nullptr, 0, 1, 5, 0},          {9, nullptr, 0, 1, 10, 0},        {8, "D3DA", 2, 8, 50, 0},
    {11, nullptr, 0, 1, 20, 0},        {12, nullptr, 0, 1, 5, 0},        {13, "DSYNC", 3, 28, 5, 0},
    {14, nullptr, 2, 1, 0, 0},         {15, "DDELAY", 3, 16, 5, 0},      {16, "DREALTIMEPORT", 0, 1, 10, 0},
    {17, nullptr, 0, 1, 10, 0},        {19, nullptr, 0, 1, 10, 0},       {18, nullptr, 0, 1, 10, 0},
};

namespace {

constexpr uint32_t kHeaderBytes = 60;
constexpr uint32_t kPoolRecordBytes = 64 + 20;
constexpr uint8_t kNoKind = 255;
// Each of these kinds has one instance in the table, so Component_Find(kind, 0) reaches it.
// Engine_OpenRoots and UnsubscribeFromRoots both go over this list.
constexpr int32_t kRootKinds[] = {12, 1, 16, 11, 17, 19, 18, 9};

// The stores are parallel arrays in the arena: instance i owns data block i, the records from i *
// records and the lists from i * listCount. Kind 0 marks an entry not yet claimed.
struct KindPool {
    uint8_t kind;
    int32_t count;
    uint8_t eventMap[64];
    int32_t listCount;
    int32_t records;
    ComponentInstance* instances;
    NotificationRecord* recordStore;
    NotificationList* listStore;
    uint8_t* dataStore;
    uint32_t dataStride;
};

struct Engine {
    bool started;
    int32_t players;
    uint8_t* arena;
    uint32_t arenaSize;
    uint32_t arenaUsed;
    KindPool pools[kEngineKinds];
    GlobalIndexEntry globalIndex[kEngineGlobalInstances];
    int32_t globalCount;
    uint16_t handleCounter;
};

Engine engine;

// Instance data holds pointers: sizes round to 8 where the handset rounded
// to 4.
uint32_t RoundData(uint32_t n) { return (n + 7) & ~7u; }

// Hands out the next piece of the arena, rounded up to 8 bytes (60 becomes 64), or null when it
// would not fit. Single blocks cannot be returned, and nothing is cleared here.
void* ArenaTake(uint32_t size)
{
    size = RoundData(size);
    if (engine.arenaUsed + size > engine.arenaSize)
        return nullptr;
    void* block = engine.arena + engine.arenaUsed;
    engine.arenaUsed += size;
    return block;
}

int32_t InstancesOf(const SoundComponentKind& kind) { return kind.instances < 0 ? engine.players : kind.instances; }

KindPool* PoolOf(int32_t kind)
{
    for (KindPool& pool : engine.pools)
        if (pool.kind == kind && pool.instances)
            return &pool;
    return nullptr;
}

const SoundComponentKind* KindOf(int32_t kind)
{
    for (const SoundComponentKind& k : SoundComponentKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// Writes 32 pairs of event and list number, with kEventUnsupported for events the kind does not
// name. List 0 is a zero byte, so a NUL cannot end `pairs`: two spaces do, and without them the
// loop would run past the string. Null `pairs` gives no events and no lists.
void BuildEventMap(uint8_t* map, const char* pairs, int32_t& listCount)
{
    for (int i = 0; i < 32; ++i) {
        map[2 * i] = uint8_t(i);
        map[2 * i + 1] = kEventUnsupported;
    }
    listCount = 0;
    for (const char* p = pairs; p && !(p[0] == ' ' && p[1] == ' '); p += 2) {
        const uint8_t event = uint8_t(p[0]);
        const uint8_t list = uint8_t(p[1]);
        if (event < 32) {
            map[2 * event + 1] = list;
            // List numbers count from 0: a pair of 5 and 2 sends event 5 to list 2 and raises
            // listCount to 3.
            if (list + 1 > listCount)
                listCount = list + 1;
        }
    }
}

// The event map, and the lists and records an instance of the kind needs:
// the kind's own counts (descriptor slot 4) where it gives them, though
// never fewer lists than its map names.
void KindListNeeds(const SoundComponentKind& kind, const KindDescriptor* d, uint8_t* map, int32_t& lists,
                   int32_t& records)
{
    BuildEventMap(map, d->eventMap, lists);
    records = kind.notificationRecords;
    if (!d->listCount)
        return;
    int32_t ownLists = 0;
    int32_t ownRecords = records;
    d->listCount(&ownLists, &ownRecords);
    if (ownLists > lists)
        lists = ownLists;
    records = ownRecords;
}

// Frees the slot and empties its notification area, but neither calls `close` nor touches the data
// block; Engine_Reset runs `initialise` after it for that.
void ResetInstance(KindPool& pool, int32_t i)
{
    ComponentInstance& instance = pool.instances[i];
    instance.state = kComponentFree;
    instance.busy = 0;
    instance.parent = nullptr;
    instance.firstChild = nullptr;
    instance.nextSibling = nullptr;
    Notify_ResetArea(instance.notifications, pool.recordStore + i * pool.records, pool.records);
}

// Carves the stores of one kind from the arena and sets up its instances. Global indexes run on
// from pool to pool in table order: with 4 players, kind 1 has index 0, kind 2 has 1 to 4 and kind
// 3 starts at 5. On failure the blocks already taken stay taken.
bool Pool_CreateKind(const SoundComponentKind& kind, int32_t& globalBase)
{
    KindPool* pool = nullptr;
    for (KindPool& candidate : engine.pools)
        if (candidate.kind == kind.kind || candidate.kind == 0) {
            pool = &candidate;
            break;
        }
    if (!pool)
        return false;
    // The descriptor is read without a test, so every row of the kinds table needs one.
    const KindDescriptor* descriptor = Engine_Descriptor(kind.kind);
    pool->kind = kind.kind;
    pool->count = InstancesOf(kind);
    KindListNeeds(kind, descriptor, pool->eventMap, pool->listCount, pool->records);
    if (globalBase + pool->count > kEngineGlobalInstances)
        return false;
    pool->dataStride = RoundData(descriptor->dataSize);
    pool->instances = static_cast<ComponentInstance*>(ArenaTake(uint32_t(pool->count) * sizeof(ComponentInstance)));
    pool->dataStore = static_cast<uint8_t*>(ArenaTake(uint32_t(pool->count) * (pool->dataStride ? pool->dataStride : 8)));
    pool->recordStore = static_cast<NotificationRecord*>(
        ArenaTake(uint32_t(pool->count * pool->records) * sizeof(NotificationRecord) + 8));
    pool->listStore = static_cast<NotificationList*>(
        ArenaTake(uint32_t(pool->count * (pool->listCount ? pool->listCount : 1)) * sizeof(NotificationList)));
    if (!pool->instances || !pool->dataStore || !pool->recordStore || !pool->listStore)
        return false;
    for (int32_t i = 0; i < pool->count; ++i) {
        ComponentInstance& instance = pool->instances[i];
        instance = ComponentInstance{};
        instance.kind = kind.kind;
        instance.globalIndex = uint16_t(globalBase + i);
        instance.descriptor = descriptor;
        instance.data = pool->dataStore + i * pool->dataStride;
        instance.tag = &engine.globalIndex[globalBase + i];
        Notify_InitArea(instance.notifications, pool->recordStore + i * pool->records, pool->records,
                        pool->listStore + i * pool->listCount, pool->listCount, pool->eventMap);
        // Comes last, when data, tag and notification area are in place; DelayInitialise keeps the
        // instance pointer it gets here.
        if (descriptor->initialise)
            descriptor->initialise(instance.data, &instance);
    }
    globalBase += pool->count;
    return true;
}

bool Engine_CreatePools()
{
    int32_t base = 0;
    for (const SoundComponentKind& kind : SoundComponentKinds)
        if (!Pool_CreateKind(kind, base))
            return false;
    engine.globalCount = base;
    return true;
}

void ClearGlobalIndex()
{
    for (GlobalIndexEntry& entry : engine.globalIndex)
        entry = GlobalIndexEntry{nullptr, nullptr, kNoKind};
}

// Adds at the tail, so siblings stay in the order they were opened. Walking by the address of the
// link treats an empty list and the last sibling alike.
void AppendChild(ComponentInstance* parent, ComponentInstance* child)
{
    child->nextSibling = nullptr;
    if (!parent)
        return;
    ComponentInstance** at = Component_Children(parent);
    while (*at)
        at = &(*at)->nextSibling;
    *at = child;
}

void RemoveChild(ComponentInstance* parent, ComponentInstance* child)
{
    if (!parent)
        return;
    for (ComponentInstance** at = Component_Children(parent); *at; at = &(*at)->nextSibling)
        if (*at == child) {
            *at = child->nextSibling;
            child->nextSibling = nullptr;
            return;
        }
}

void UnsubscribeFromRoots(ComponentInstance* instance)
{
    for (int32_t kind : kRootKinds)
        if (ComponentInstance* root = Component_Find(kind, 0))
            Component_UnsubscribeAll(root, instance);
}

void ResetLists(ComponentInstance* instance)
{
    KindPool* pool = PoolOf(instance->kind);
    if (!pool)
        return;
    // Pointer subtraction gives the slot number, which holds only for an instance inside this
    // pool's array.
    const int32_t i = int32_t(instance - pool->instances);
    Notify_ResetArea(instance->notifications, pool->recordStore + i * pool->records, pool->records);
}

// Fired records are gone: the handler subscribes again before it serves, so
// it is there for the next interrupt.
void EngineInterrupt(void*, intptr_t);

// Has to follow a reset of kind 12's notification area, which would drop the record;
// Engine_OpenRoots therefore calls it last.
void SubscribeInterrupt()
{
    ComponentInstance* device = Component_Find(12, 0);
    SubscriptionPayload payload{device, 0, -1, kEventInterrupt, 1, EngineInterrupt};
    Component_Subscribe(device, payload);
}

void EngineInterrupt(void*, intptr_t)
{
    SubscribeInterrupt();
    EngineServices_Interrupt();
}

}  // namespace

const SoundComponentKind* Component_KindRow(int32_t kind) { return KindOf(kind); }

// Adds up what Pool_CreateKind will take, with the same KindListNeeds and the same minimum of 8
// data bytes and one list, so the two have to change together.
uint32_t Engine_EstimateMemory(int32_t players)
{
    uint32_t total = kEngineKinds * kPoolRecordBytes;
    for (const SoundComponentKind& kind : SoundComponentKinds) {
        const KindDescriptor* d = Engine_Descriptor(kind.kind);
        const uint32_t count = uint32_t(kind.instances < 0 ? players : kind.instances);
        int32_t lists = 0;
        int32_t records = 0;
        uint8_t map[64];
        KindListNeeds(kind, d, map, lists, records);
        const uint32_t extra = uint32_t(records) * uint32_t(sizeof(NotificationRecord)) +
                               uint32_t(lists ? lists : 1) * uint32_t(sizeof(NotificationList));
        total += count * (RoundData(d->dataSize ? d->dataSize : 8) + extra + kHeaderBytes + uint32_t(sizeof(ComponentInstance)));
        // Covers the rounding of the four blocks per kind, up to 7 bytes each, and the 8 bytes
        // added to the record store.
        total += count * 8 + 64;
        if (d->arenaData)
            total += d->arenaData(players);
        if (d->arenaExtra)
            total += d->arenaExtra(players);
    }
    return total;
}

int32_t Engine_Start(int32_t players, int32_t)
{
    // A second start ignores the argument and keeps the first player count, for which the arena
    // was sized. The pools are laid out again from its beginning, and instances open until then
    // are dropped without their `close`.
    if (engine.started) {
        engine.arenaUsed = 0;
        for (KindPool& pool : engine.pools)
            pool = KindPool{};
        if (!Engine_CreatePools())
            return 0;
        Engine_Reset();
        return 1;
    }
    engine.players = players;
    const uint32_t need = Engine_EstimateMemory(players);
    engine.arena = static_cast<uint8_t*>(Zap_SystemAllocate(need + 8));
    if (!engine.arena)
        return 0;
    engine.arenaSize = need + 8;
    engine.arenaUsed = 0;
    ClearGlobalIndex();
    for (KindPool& pool : engine.pools)
        pool = KindPool{};
    if (!Engine_CreatePools()) {
        Engine_Stop();
        return 0;
    }
    engine.started = true;
    Engine_OpenRoots();
    return 1;
}

void Engine_Stop()
{
    // The arena came from the system allocator of the memory service.
    std::free(engine.arena);
    // Clears pools and index together with the arena they point into, so lookups answer null and
    // the next start allocates anew. No `close` is called, and instance pointers given out before
    // are dead.
    engine = Engine{};
}

bool Engine_Started() { return engine.started; }

int32_t Engine_OpenRoots()
{
    for (int32_t kind : kRootKinds) {
        ComponentInstance* instance = nullptr;
        if (!Component_Open(nullptr, kind, nullptr, &instance))
            return 0;
    }
    SubscribeInterrupt();
    return 1;
}

// Forces every slot back to free without calling `close`, initialises the data again and reopens
// the roots, which also renews the interrupt subscription.
void Engine_Reset()
{
    ClearGlobalIndex();
    for (KindPool& pool : engine.pools) {
        if (!pool.instances)
            continue;
        for (int32_t i = 0; i < pool.count; ++i) {
            ResetInstance(pool, i);
            // The low byte is a running counter here, not the slot; Component_Open replaces the
            // number with kind * 256 + index.
            pool.instances[i].handle = uint16_t(pool.kind * 256 + (engine.handleCounter++ & 0xFF));
            if (pool.instances[i].descriptor->initialise)
                pool.instances[i].descriptor->initialise(pool.instances[i].data, &pool.instances[i]);
        }
    }
    Engine_OpenRoots();
}

// Answers 1 and sets `out` only on success; 0 means an unknown kind, no usable slot or a refusal
// by the kind's `open`.
int32_t Component_Open(ComponentInstance* parent, int32_t kind, void* argument, ComponentInstance** out)
{
    const SoundComponentKind* k = KindOf(kind);
    KindPool* pool = PoolOf(kind);
    if (!k || !pool)
        return 0;
    // The caller may name an instance one level higher: opening kind 15, whose parent kind is 3,
    // under a kind 2 instance hangs it below the first kind 3 child there. Without such a child
    // the given parent is kept.
    if (parent && parent->kind != k->parentKind)
        for (ComponentInstance* child = *Component_Children(parent); child; child = child->nextSibling)
            if (child->kind == k->parentKind) {
                parent = child;
                break;
            }
    ComponentInstance* instance = nullptr;
    int32_t index = 0;
    // The lowest usable slot wins. A closed slot counts, because a listener to kEventClosed may
    // open an instance while Component_CloseDone is still firing; a closing one does not, as its
    // close has not ended.
    for (; index < pool->count; ++index)
        if (pool->instances[index].state == kComponentFree || pool->instances[index].state == kComponentClosed) {
            instance = &pool->instances[index];
            break;
        }
    if (!instance)
        return 0;
    instance->parent = parent;
    instance->busy = 0;
    instance->handle = uint16_t(kind * 256 + index);
    // Component_CloseDone clears the old subscriptions and records only after firing, so a slot
    // taken in between is cleared here, before its new owner subscribes.
    if (instance->state == kComponentClosed) {
        UnsubscribeFromRoots(instance);
        ResetLists(instance);
        instance->state = kComponentFree;
    }
    const KindDescriptor* d = instance->descriptor;
    *Component_Children(instance) = nullptr;
    // Parent and handle are set before the callbacks run: DelaySetHandle wipes the data, and
    // DelayOpen then finds its MIDI handler through the parent.
    if (d->setHandle)
        d->setHandle(instance->handle, instance->data);
    if (d->open && !d->open(instance->data, argument)) {
        // The slot is still free and not yet in a child list or the index, so only the parent has
        // to be undone.
        instance->parent = nullptr;
        return 0;
    }
    instance->state = kComponentOpen;
    AppendChild(parent, instance);
    *instance->tag = GlobalIndexEntry{parent, instance, uint8_t(kind)};
    if (out)
        *out = instance;
    return 1;
}

// The closing state is set first, so a second close during the callback is refused. If the kind's
// `close` answers other than 1, the slot stays in kComponentClosing until Component_CloseDone is
// called; the 1 returned here says that the close has begun, not that it has ended.
int32_t Component_Close(ComponentInstance* instance)
{
    if (!instance || instance->state != kComponentOpen)
        return 0;
    instance->state = kComponentClosing;
    const KindDescriptor* d = instance->descriptor;
    if (!d->close || d->close(instance->data) == 1)
        Component_CloseDone(instance);
    return 1;
}

// Leaves the index and the parent's list before firing kEventClosed, so a listener sees the tree
// without this instance. Children are not closed here.
void Component_CloseDone(ComponentInstance* instance)
{
    if (!instance)
        return;
    instance->state = kComponentClosed;
    *instance->tag = GlobalIndexEntry{nullptr, nullptr, kNoKind};
    RemoveChild(instance->parent, instance);
    Component_Fire(instance, kEventClosed, -2);
    // When a listener has taken the slot again, the cleanup would wipe the new instance's
    // subscriptions; Component_Open has already done it by then.
    if (instance->state == kComponentClosed) {
        UnsubscribeFromRoots(instance);
        instance->state = kComponentFree;
        ResetLists(instance);
    }
}

// Answers the slot in whatever state it is; Component_FindOpen adds the test for an open one.
ComponentInstance* Component_Find(int32_t kind, int32_t n)
{
    KindPool* pool = PoolOf(kind);
    return pool && n >= 0 && n < pool->count ? &pool->instances[n] : nullptr;
}

ComponentInstance* Component_FindOpen(int32_t kind, int32_t n)
{
    ComponentInstance* instance = Component_Find(kind, n);
    return instance && instance->state == kComponentOpen ? instance : nullptr;
}

// The handle splits into kind and slot: 0x0302 is slot 2 of kind 3. The number belongs to the
// slot, so an instance opened there later carries the same one.
ComponentInstance* Component_ByHandle(uint16_t handle)
{
    ComponentInstance* instance = Component_Find(handle >> 8, handle & 0xFF);
    return instance && instance->handle == handle && instance->state == kComponentOpen ? instance : nullptr;
}

uint16_t Component_Handle(const ComponentInstance* instance) { return instance ? instance->handle : 0; }

void* Component_DataOfKind(int32_t kind)
{
    ComponentInstance* instance = Component_Find(kind, 0);
    return instance ? instance->data : nullptr;
}

int32_t Component_InstanceCount(int32_t kind)
{
    KindPool* pool = PoolOf(kind);
    return pool ? pool->count : 0;
}

const GlobalIndexEntry& Component_GlobalEntry(int32_t index) { return engine.globalIndex[index]; }

// Numbers from 256 on go to the kind's handler, which sees only the low byte: 4096 and 5120 both
// arrive as index 0. A null instance, a missing callback and an unknown number all give 0.
int32_t Component_SendMessage(ComponentInstance* instance, int32_t id, void* payload)
{
    if (!instance)
        return 0;
    const KindDescriptor* d = instance->descriptor;
    if (id >= 0 && id <= 2)
        return d->methods[id] ? d->methods[id](instance->data, payload) : 0;
    if (id == 3)
        return payload ? Component_Subscribe(instance, *static_cast<SubscriptionPayload*>(payload)) : 0;
    if (id == 4)
        return payload ? Component_Unsubscribe(instance, *static_cast<const SubscriptionPayload*>(payload)) : 0;
    if (id >= 19 && id <= 21)
        return EngineConfig_Query(id, payload);
    if (id >= 256)
        return d->handler ? d->handler(instance->data, id & 0xFF, payload) : 0;
    return 0;
}

// With a subtree, parents come before their children and the test is a nonzero handle, not the
// open state. Without one, the open instances of all pools are told.
void Component_NotifyTree(ComponentInstance* subtree, int32_t code, int32_t value)
{
    if (subtree) {
        if (subtree->handle && subtree->descriptor->notify)
            subtree->descriptor->notify(subtree->data, code, value);
        for (ComponentInstance* child = *Component_Children(subtree); child; child = child->nextSibling)
            Component_NotifyTree(child, code, value);
        return;
    }
    for (KindPool& pool : engine.pools)
        for (int32_t i = 0; i < pool.count; ++i) {
            ComponentInstance& instance = pool.instances[i];
            if (instance.state == kComponentOpen && instance.descriptor->notify)
                instance.descriptor->notify(instance.data, code, value);
        }
}

// Without an instance the event goes to every slot of the kinds that list it, open or not, and the
// result is that of the last slot alone.
int32_t Component_FireEvent(int32_t event, ComponentInstance* instance, int32_t count)
{
    if (instance)
        return Component_Fire(instance, event, count);
    int32_t result = 0;
    for (KindPool& pool : engine.pools) {
        if (!pool.instances || event < 0 || event > 31 || pool.eventMap[2 * event + 1] == kEventUnsupported)
            continue;
        for (int32_t i = 0; i < pool.count; ++i)
            result = Component_Fire(&pool.instances[i], event, count);
    }
    return result;
}

// The list head can live in the kind's own data. Code that read firstChild directly would miss the
// children of such a kind.
ComponentInstance** Component_Children(ComponentInstance* instance)
{
    const KindDescriptor* d = instance->descriptor;
    ComponentInstance** head = d && d->childList ? d->childList(instance->data) : nullptr;
    return head ? head : &instance->firstChild;
}

// Slots 15 to 25 are methods[0] to methods[10], so slot 16 is the method that message 1 reaches.
int32_t Component_CallMethod(ComponentInstance* instance, int32_t slot, void* payload)
{
    if (!instance || !instance->descriptor || slot < 15 || slot > 25)
        return 0;
    const ComponentMethod method = instance->descriptor->methods[slot - 15];
    return method ? method(instance->data, payload) : 0;
}

// Asks only the first child whose kind has a `busy` callback, and leaves the answer in that child,
// where Component_MarkTree reads it.
int32_t Component_ChildBusy(ComponentInstance* instance)
{
    for (ComponentInstance* child = instance ? *Component_Children(instance) : nullptr; child; child = child->nextSibling)
        if (child->descriptor->busy) {
            child->busy = uint8_t(child->descriptor->busy(child->data) ? 1 : 0);
            return child->busy;
        }
    return 0;
}

// A busy instance ends the walk: neither it nor anything below it is marked.
void Component_MarkTree(ComponentInstance* instance)
{
    if (!instance || instance->busy)
        return;
    if (instance->descriptor->mark)
        instance->descriptor->mark(instance->data);
    else
        instance->busy = 0;
    for (ComponentInstance* child = *Component_Children(instance); child; child = child->nextSibling)
        Component_MarkTree(child);
}
