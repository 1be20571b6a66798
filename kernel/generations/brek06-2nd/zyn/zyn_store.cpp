// The pattern-scan library's shared store, pool, budgeted heap and locks.
#include "zyn_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "zyn_bytes.h"
#include "zyn_text.h"

namespace {

constexpr uint32_t kGlobalRecordSize = 300;
constexpr int64_t kDefaultDataSize = 153600;
constexpr uint32_t kDefaultCapacity = 1500;
constexpr uint32_t kBlockSizeMask = 0xFFFFFF;
// A region the library makes stays well below what a 32-bit size field says.
constexpr int64_t kLargestRegion = 0x7FFFFFFF;

// A ZynAlloc block keeps its size in front of the data; the prefix is as
// wide as the strictest alignment so that the data may hold any record.
constexpr size_t kAllocPrefix = alignof(std::max_align_t);

ZynGlobal gGlobal{};

uint32_t Load(const uint8_t* base, uint32_t offset) { return ZynGet32(base + offset); }
void Save(uint8_t* base, uint32_t offset, uint32_t value) { ZynPut32(base + offset, value); }

void ResetGlobals()
{
    ZynGlobal& g = gGlobal;
    g.region.close();
    g.poolLock.close();
    g.size = kGlobalRecordSize;
    g.store = nullptr;
    g.pool = nullptr;
    g.lastError = 0;
    g.settings = {};
}

int64_t StoreSize(const ZynStoreSettings& s)
{
    return s.dataSize + 8 * static_cast<int64_t>(s.capacity) + 24 + kZynStoreHeadSize;
}

// The socket library of the platform needs no start here; the traces stay.
void SocketStartup()
{
    if (gGlobal.trace)
        std::fputs("[riziv] Library initialization succeeded\n", stderr);
}

void SocketCleanup()
{
    if (gGlobal.trace)
        std::fputs("[riziv] Library cleanup done\n", stderr);
}

uint8_t HeaderCheckByte(uint32_t size)
{
    const uint32_t sum = (size & 0xFF) + (size >> 8 & 0xFF) + (size >> 16 & 0xFF);
    return static_cast<uint8_t>(255 - sum);
}

bool TakePoolLock()
{
    if (!gGlobal.poolLock.wait()) {
        ZynSetError(kZynErrorSemaphoreWait);
        return false;
    }
    return true;
}

}  // namespace

ZynGlobal& ZynGlobals() { return gGlobal; }

void ZynSetError(uint32_t code) { gGlobal.lastError = code; }

uint32_t ZynGetError() { return gGlobal.lastError; }

void ZynStoreReadSettings(ZynStoreSettings* settings)
{
    const char* memSize = std::getenv("AL_MEMSIZE");
    settings->dataSize = memSize ? static_cast<int64_t>(ZynTextToSigned(memSize)) - kZynPoolSizeDifference
                                 : kDefaultDataSize;
    const char* blocks = std::getenv("AL_MEMBLOCKS");
    settings->capacity = blocks ? static_cast<uint32_t>(ZynTextToSigned(blocks)) : kDefaultCapacity;
    const char* semId = std::getenv("AL_SEMID");
    ZynTextCopy(settings->semaphoreName, semId ? semId : "ZynShmSemaphore", sizeof settings->semaphoreName);
    const char* shmId = std::getenv("AL_SHMID");
    ZynTextCopy(settings->regionName, shmId ? shmId : "ZynShmObject", sizeof settings->regionName);
}

int ZynStoreCreate()
{
    ResetGlobals();
    ZynGlobal& g = gGlobal;
    ZynStoreReadSettings(&g.settings);
    const int64_t size = StoreSize(g.settings);
    if (size <= kZynStoreHeadSize || size > kLargestRegion || !g.region.create(g.settings.regionName, size)) {
        ZynSetError(kZynErrorRegionCreate);
        g.region.close();
        return -1;
    }
    if (g.region.size() < static_cast<size_t>(size)) {
        ZynSetError(kZynErrorRegionMap);
        g.region.close();
        return -1;
    }
    g.store = static_cast<uint8_t*>(g.region.data());
    std::memset(g.store, 0, static_cast<size_t>(size));
    Save(g.store, kZynStoreSizeOffset, static_cast<uint32_t>(size));
    g.pool = g.store + kZynStoreHeadSize;
    if (ZynPoolFormat(g.pool, size - kZynStoreHeadSize, g.settings.capacity) != 0) {
        // A pool with no data area has no room for anything.
        ResetGlobals();
        ZynSetError(kZynErrorNoMemory);
        return -1;
    }
    bool locked = g.poolLock.create(g.settings.semaphoreName, 1);
    // The system's semaphores outlive their holders, where the region ends
    // with its last handle: a lock found beside a new region was left by a
    // store that is gone, perhaps with its count taken, and is made anew.
    if (locked && g.poolLock.alreadyExisted() && !g.region.alreadyExisted()) {
        g.poolLock.close();
        plat::NamedSemaphore::Unlink(g.settings.semaphoreName);
        locked = g.poolLock.create(g.settings.semaphoreName, 1);
    }
    if (!locked) {
        ResetGlobals();
        ZynSetError(kZynErrorSemaphoreCreate);
        return -1;
    }
    return 0;
}

int ZynStoreAttach()
{
    SocketStartup();
    ResetGlobals();
    ZynGlobal& g = gGlobal;
    ZynStoreReadSettings(&g.settings);
    if (!g.region.open(g.settings.regionName)) {
        ResetGlobals();
        ZynSetError(kZynErrorRegionMissing);
        SocketCleanup();
        return -1;
    }
    // The mapping covers the whole region; the size it records must lie
    // inside it, or the pool would reach past the mapping.
    const auto* bytes = static_cast<uint8_t*>(g.region.data());
    const uint32_t size = g.region.size() >= kZynStoreHeadSize ? Load(bytes, kZynStoreSizeOffset) : 0;
    if (size <= kZynStoreHeadSize || size > g.region.size()) {
        ResetGlobals();
        ZynSetError(kZynErrorRegionMap);
        SocketCleanup();
        return -1;
    }
    if (!g.poolLock.open(g.settings.semaphoreName)) {
        ResetGlobals();
        ZynSetError(kZynErrorSemaphoreOpen);
        SocketCleanup();
        return -1;
    }
    g.store = static_cast<uint8_t*>(g.region.data());
    g.pool = g.store + kZynStoreHeadSize;
    return 0;
}

void ZynStoreDetach()
{
    ZynGlobal& g = gGlobal;
    g.region.close();
    g.poolLock.close();
    g.store = nullptr;
    g.pool = nullptr;
    SocketCleanup();
}

ZynSystemRecord* ZynStoreSystem()
{
    return gGlobal.store ? reinterpret_cast<ZynSystemRecord*>(gGlobal.store + kZynStoreSystemOffset) : nullptr;
}

// ---- pool ---------------------------------------------------------------

int ZynPoolFormat(uint8_t* pool, int64_t poolBytes, uint32_t capacity)
{
    const int64_t dataOffset = 8 * static_cast<int64_t>(capacity) + 24;
    if (capacity == 0 || poolBytes <= dataOffset || poolBytes > kLargestRegion)
        return -1;
    const auto dataSize = static_cast<uint32_t>(poolBytes - dataOffset);
    Save(pool, kZynPoolDataSizeOffset, dataSize);
    Save(pool, kZynPoolFreeBytesOffset, dataSize);
    Save(pool, kZynPoolDataOffsetOffset, static_cast<uint32_t>(dataOffset));
    Save(pool, kZynPoolCapacityOffset, capacity);
    Save(pool, kZynPoolTableOffset, dataSize);
    Save(pool, kZynPoolTableOffset + 4, static_cast<uint32_t>(dataOffset));
    Save(pool, kZynPoolTableOffset + 8, 0);
    return 0;
}

ZynHandle ZynPoolTake(uint8_t* pool, uint32_t size)
{
    // A header and at least `size` bytes, in whole words.
    const uint64_t block = (static_cast<uint64_t>(size) + 8) & ~uint64_t{3};
    if (block > kBlockSizeMask)
        return 0;
    const uint32_t capacity = Load(pool, kZynPoolCapacityOffset);
    for (uint32_t i = 0; i < capacity; ++i) {
        uint8_t* entry = pool + kZynPoolTableOffset + 8 * i;
        const uint32_t extent = ZynGet32(entry);
        if (extent == 0)
            break;
        if (extent < block)
            continue;
        const uint32_t offset = ZynGet32(entry + 4);
        if (extent == block) {
            // The entry is used up: the later ones, terminator included, move down.
            uint32_t last = i;
            while (last + 1 < capacity && ZynGet32(pool + kZynPoolTableOffset + 8 * (last + 1)) != 0)
                ++last;
            std::memmove(entry, entry + 8, 8 * (last - i));
            ZynPut32(pool + kZynPoolTableOffset + 8 * last, 0);
        } else {
            ZynPut32(entry, extent - static_cast<uint32_t>(block));
            ZynPut32(entry + 4, offset + static_cast<uint32_t>(block));
        }
        const auto blockSize = static_cast<uint32_t>(block);
        ZynPut32(pool + offset, blockSize | static_cast<uint32_t>(HeaderCheckByte(blockSize)) << 24);
        Save(pool, kZynPoolFreeBytesOffset, Load(pool, kZynPoolFreeBytesOffset) - blockSize);
        return offset + 4;
    }
    return 0;
}

int ZynPoolGive(uint8_t* pool, ZynHandle handle)
{
    const uint32_t dataOffset = Load(pool, kZynPoolDataOffsetOffset);
    const uint32_t dataEnd = dataOffset + Load(pool, kZynPoolDataSizeOffset);
    if (handle % 4 != 0 || handle < dataOffset + 4 || handle > dataEnd)
        return -1;
    const uint32_t start = handle - 4;
    const uint8_t* head = pool + start;
    if (static_cast<uint8_t>(head[0] + head[1] + head[2] + head[3]) != 255)
        return -1;
    const uint32_t size = ZynGet32(head) & kBlockSizeMask;
    // A header that sums right but names a block outside the data area was
    // not written by the pool.
    if (size < 8 || size > dataEnd - start)
        return -1;

    const uint32_t capacity = Load(pool, kZynPoolCapacityOffset);
    uint8_t* table = pool + kZynPoolTableOffset;
    uint32_t count = 0;
    while (count < capacity && ZynGet32(table + 8 * count) != 0)
        ++count;
    uint32_t next = 0;  // the first entry after the extent
    while (next < count && ZynGet32(table + 8 * next + 4) < start)
        ++next;
    const bool joinsBefore = next > 0 && ZynGet32(table + 8 * (next - 1) + 4) + ZynGet32(table + 8 * (next - 1)) == start;
    const bool joinsAfter = next < count && start + size == ZynGet32(table + 8 * next + 4);
    if (joinsBefore && joinsAfter) {
        uint8_t* before = table + 8 * (next - 1);
        ZynPut32(before, ZynGet32(before) + size + ZynGet32(table + 8 * next));
        std::memmove(table + 8 * next, table + 8 * (next + 1), 8 * (count - next - 1));
        ZynPut32(table + 8 * (count - 1), 0);
    } else if (joinsBefore) {
        uint8_t* before = table + 8 * (next - 1);
        ZynPut32(before, ZynGet32(before) + size);
    } else if (joinsAfter) {
        uint8_t* after = table + 8 * next;
        ZynPut32(after, ZynGet32(after) + size);
        ZynPut32(after + 4, start);
    } else {
        if (count == capacity)
            return -1;
        std::memmove(table + 8 * (next + 1), table + 8 * next, 8 * (count - next));
        ZynPut32(table + 8 * next, size);
        ZynPut32(table + 8 * next + 4, start);
        // The table has room for its terminator after `capacity` entries.
        ZynPut32(table + 8 * (count + 1), 0);
    }
    ZynPut32(pool + start, 0);
    Save(pool, kZynPoolFreeBytesOffset, Load(pool, kZynPoolFreeBytesOffset) + size);
    return 0;
}

ZynHandle ZynPoolAlloc(uint32_t size)
{
    if (!gGlobal.pool) {
        ZynSetError(kZynErrorNullArgument);
        return 0;
    }
    if (!TakePoolLock())
        return 0;
    const ZynHandle handle = ZynPoolTake(gGlobal.pool, size);
    gGlobal.poolLock.release();
    if (handle == 0)
        ZynSetError(kZynErrorNoMemory);
    return handle;
}

int ZynPoolFree(ZynHandle handle)
{
    if (!gGlobal.pool || handle == 0) {
        ZynSetError(kZynErrorNullArgument);
        return -1;
    }
    if (!TakePoolLock())
        return -1;
    const int result = ZynPoolGive(gGlobal.pool, handle);
    gGlobal.poolLock.release();
    return result;
}

void* ZynPoolPointer(ZynHandle handle)
{
    return handle != 0 && gGlobal.pool ? gGlobal.pool + handle : nullptr;
}

uint32_t ZynPoolBlockBytes(ZynHandle handle)
{
    if (handle < 4 || !gGlobal.pool)
        return 0;
    const uint32_t size = ZynGet32(gGlobal.pool + handle - 4) & kBlockSizeMask;
    return size > 4 ? size - 4 : 0;
}

// ---- budgeted heap ------------------------------------------------------

void* ZynAlloc(uint32_t size)
{
    ZynGlobal& g = gGlobal;
    if (!g.store) {
        ZynSetError(kZynErrorNoMemory);
        return nullptr;
    }
    if (!TakePoolLock())
        return nullptr;
    const uint32_t held = Load(g.store, kZynStoreBudgetOffset);
    void* block = nullptr;
    if (static_cast<uint64_t>(held) + size <= kZynAllocBudget)
        block = std::malloc(kAllocPrefix + size);
    if (block) {
        std::memcpy(block, &size, sizeof size);
        Save(g.store, kZynStoreBudgetOffset, held + size);
    }
    g.poolLock.release();
    if (!block) {
        ZynSetError(kZynErrorNoMemory);
        return nullptr;
    }
    return static_cast<uint8_t*>(block) + kAllocPrefix;
}

void ZynFree(void* address)
{
    if (!address)
        return;
    uint8_t* block = static_cast<uint8_t*>(address) - kAllocPrefix;
    uint32_t size = 0;
    std::memcpy(&size, block, sizeof size);
    ZynGlobal& g = gGlobal;
    if (g.store && TakePoolLock()) {
        const uint32_t held = Load(g.store, kZynStoreBudgetOffset);
        Save(g.store, kZynStoreBudgetOffset, held >= size ? held - size : 0);
        g.poolLock.release();
    }
    std::free(block);
}

// ---- semaphores ---------------------------------------------------------

struct ZynSemaphore {
    plat::NamedSemaphore semaphore;
};

ZynSemaphore* ZynSemaphoreCreate(const char* name)
{
    auto* made = new (std::nothrow) ZynSemaphore;
    if (!made || !name || !made->semaphore.create(name, 0)) {
        delete made;
        ZynSetError(kZynErrorSemaphoreCreate);
        return nullptr;
    }
    return made;
}

ZynSemaphore* ZynSemaphoreOpen(const char* name)
{
    auto* opened = new (std::nothrow) ZynSemaphore;
    if (!opened || !name || !opened->semaphore.open(name)) {
        delete opened;
        ZynSetError(kZynErrorSemaphoreOpen);
        return nullptr;
    }
    return opened;
}

void ZynSemaphoreClose(ZynSemaphore* semaphore) { delete semaphore; }

int ZynSemaphoreWait(ZynSemaphore* semaphore)
{
    if (!semaphore || !semaphore->semaphore.wait()) {
        ZynSetError(kZynErrorSemaphoreWait);
        return -1;
    }
    return 0;
}

int ZynSemaphoreRelease(ZynSemaphore* semaphore)
{
    if (!semaphore || !semaphore->semaphore.release()) {
        ZynSetError(kZynErrorNullArgument);
        return -1;
    }
    return 0;
}
