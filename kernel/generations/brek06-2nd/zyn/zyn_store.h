// The pattern-scan library's shared store: the named region, its pool, the
// store-wide heap budget, the locks and the per-process error word.
//
// Every attached process maps the same region; what lives in it is reached
// through pool handles (offsets from the pool's start), never addresses,
// since each process maps the region elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sys/ipc.h"

// Platform error words (top byte 1), shared with the store files.
enum : uint32_t {
    kZynErrorSemaphoreCreate = 0x0100271B,
    kZynErrorSemaphoreOpen = 0x0100271C,
    kZynErrorSemaphoreWait = 0x0100271D,
    kZynErrorRegionMissing = 0x0100271E,
    kZynErrorRegionCreate = 0x0100271F,
    kZynErrorRegionMap = 0x01002720,
    kZynErrorNoMemory = 0x01002721,
    kZynErrorNullArgument = 0x01002722,
};

// A pool handle: the offset of a block's data from the pool's start, valid
// in every attached process. 0 is none.
using ZynHandle = uint32_t;

// Store layout.
inline constexpr uint32_t kZynStoreHeadSize = 1032;     // the pool starts here
inline constexpr uint32_t kZynStoreSizeOffset = 0;      // R
inline constexpr uint32_t kZynStoreBudgetOffset = 4;    // bytes held by ZynAlloc
inline constexpr uint32_t kZynStoreSystemOffset = 8;    // ZynSystemRecord
inline constexpr uint32_t kZynPoolSizeDifference = 251904;  // "AL_MEMSIZE" minus this is the data size
inline constexpr uint32_t kZynAllocBudget = 252928;

// Pool layout (offsets from the pool's start).
inline constexpr uint32_t kZynPoolDataSizeOffset = 0;
inline constexpr uint32_t kZynPoolFreeBytesOffset = 4;
inline constexpr uint32_t kZynPoolDataOffsetOffset = 8;
inline constexpr uint32_t kZynPoolCapacityOffset = 12;
inline constexpr uint32_t kZynPoolTableOffset = 16;

struct ZynStoreSettings {
    int64_t dataSize;      // may come out negative: such a pool is refused
    uint32_t capacity;     // entries of the free-extent table
    char semaphoreName[128];
    char regionName[128];
};

// The store's directory of shared objects, at store offset 8: pool handles
// (the lock handle is the creator's own).
struct ZynSystemRecord {
    uint32_t storeLock;
    uint32_t signatureDatabase;
    uint32_t signatureIndex;
    uint32_t moduleImage;
    uint32_t configuration;
};
static_assert(sizeof(ZynSystemRecord) == 20);

// The process's view of the store: one record, reset by create and attach.
struct ZynGlobal {
    uint32_t size;                 // 300, as the record names itself
    plat::SharedMemory region;     // the store's mapping
    uint8_t* store;                // its address in this process
    uint8_t* pool;                 // store + 1032
    plat::NamedSemaphore poolLock;
    uint32_t lastError;
    bool trace;                    // socket start-up traces; nothing turns it on
    ZynStoreSettings settings;
};

[[nodiscard]] ZynGlobal& ZynGlobals();

void ZynSetError(uint32_t code);
[[nodiscard]] uint32_t ZynGetError();

// The settings from "AL_MEMSIZE", "AL_MEMBLOCKS", "AL_SEMID" and "AL_SHMID".
void ZynStoreReadSettings(ZynStoreSettings* settings);

// Creates, maps, zeroes and formats the region and creates the pool lock.
[[nodiscard]] int ZynStoreCreate();
// Opens and maps the region that a creator made, and its pool lock.
[[nodiscard]] int ZynStoreAttach();
void ZynStoreDetach();
// The store's directory, or null when no store is mapped.
[[nodiscard]] ZynSystemRecord* ZynStoreSystem();

// The pool over memory already mapped: formats `poolBytes` bytes at `pool`
// with a free-extent table of `capacity` entries. -1 when the data area
// would be empty or the capacity is 0.
[[nodiscard]] int ZynPoolFormat(uint8_t* pool, int64_t poolBytes, uint32_t capacity);
// Takes and gives back blocks of a formatted pool, without the lock.
[[nodiscard]] ZynHandle ZynPoolTake(uint8_t* pool, uint32_t size);
[[nodiscard]] int ZynPoolGive(uint8_t* pool, ZynHandle handle);

// The store's pool, under the pool lock.
[[nodiscard]] ZynHandle ZynPoolAlloc(uint32_t size);
int ZynPoolFree(ZynHandle handle);
[[nodiscard]] void* ZynPoolPointer(ZynHandle handle);
// The bytes a block holds for its user (at least what was asked for).
[[nodiscard]] uint32_t ZynPoolBlockBytes(ZynHandle handle);

// The process heap within the store-wide budget of 252,928 bytes.
[[nodiscard]] void* ZynAlloc(uint32_t size);
void ZynFree(void* address);

// Named semaphores of the library ("shmsem").
struct ZynSemaphore;
[[nodiscard]] ZynSemaphore* ZynSemaphoreCreate(const char* name);
[[nodiscard]] ZynSemaphore* ZynSemaphoreOpen(const char* name);
void ZynSemaphoreClose(ZynSemaphore* semaphore);
[[nodiscard]] int ZynSemaphoreWait(ZynSemaphore* semaphore);
int ZynSemaphoreRelease(ZynSemaphore* semaphore);
