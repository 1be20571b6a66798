// The work-memory pool: sized in one pass, allocated once, carved in a second
// pass into blocks on a free list sorted by size; fixed-item lists; helpers.
#include "sound/tonelib5zq/zap_pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/sys/hex.h"

namespace {

// Blocks keep the handset's 8-byte header; sizes are rounded to 8 rather
// than 4 so that every block is aligned for the pointers that records carry.
constexpr uint32_t kHeaderBytes = 8;
constexpr uint32_t kAlign = 8;
static_assert(kHeaderBytes == sizeof(uint32_t) * 2);

struct Header {
    uint32_t next;  // offset of the next free block from the base, plus 1; 0: none
    // Usable bytes behind the header, already rounded. It survives while the block is taken,
    // because ZapPool_Return sorts the block back in by it.
    uint32_t size;
};

ZapPool pool;

// Rounds up to a multiple of kAlign, which must be a power of two: 13 becomes 16, 16 stays 16.
uint32_t Round(uint32_t size) { return (size + kAlign - 1) & ~(kAlign - 1); }

Header* HeaderAt(uint32_t offset) { return reinterpret_cast<Header*>(pool.base + offset); }
uint32_t OffsetOf(const Header* header) { return uint32_t(reinterpret_cast<const uint8_t*>(header) - pool.base); }
Header* HeaderOf(void* block) { return reinterpret_cast<Header*>(static_cast<uint8_t*>(block) - kHeaderBytes); }
Header* FirstFree() { return pool.freeList ? reinterpret_cast<Header*>(pool.freeList) : nullptr; }
Header* NextOf(const Header* header) { return header->next ? HeaderAt(header->next - 1) : nullptr; }

// Keeps the list in ascending size, which lets ZapPool_Take stop at the first fit. A block goes in
// front of others of its size, so the last one returned is reused first.
void Insert(Header* block)
{
    Header* previous = nullptr;
    Header* at = FirstFree();
    while (at && at->size < block->size) {
        previous = at;
        at = NextOf(at);
    }
    // The plus 1 keeps the block at offset 0 apart from the end-of-list mark.
    block->next = at ? OffsetOf(at) + 1 : 0;
    if (previous)
        previous->next = OffsetOf(block) + 1;
    else
        pool.freeList = reinterpret_cast<ZapPoolBlock*>(block);
}

}  // namespace

ZapPool& Zap_Pool() { return pool; }

// Also sets mode back to 0, so a new sizing pass can follow. The memory itself is not freed here,
// and systemTotal carries over.
void ZapPool_Reset()
{
    const uint32_t total = pool.systemTotal;
    pool = ZapPool{};
    pool.systemTotal = total;
}

void ZapPool_Release()
{
    std::free(pool.base);
    ZapPool_Reset();
}

// Both passes must make the same requests. For size 20 and count 3, sizing adds 3 * (24 + 8) = 96
// bytes to needed; carving then cuts three blocks of 32 bytes from that room.
int32_t ZapPool_Reserve(uint32_t size, uint32_t count)
{
    const uint32_t length = Round(size) + kHeaderBytes;
    if (pool.mode == 0) {
        pool.needed += count * length;
        return 0;
    }
    if (pool.mode != 1)
        return pool.mode - 1;
    // A request that exceeds the sized total adds no block and still returns 0; the shortage shows
    // later as a null from ZapPool_Take.
    if (!pool.carve || pool.used + count * length > pool.needed)
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        auto* header = reinterpret_cast<Header*>(pool.carve);
        header->next = 0;
        header->size = Round(size);
        pool.carve += length;
        pool.used += length;
        Insert(header);
    }
    return 0;
}

int32_t ZapPool_Allocate(bool fresh)
{
    if (fresh) {
        pool.base = static_cast<uint8_t*>(Zap_SystemAllocate(pool.needed));
        pool.carve = pool.base;
        pool.mode = 1;
        return pool.base ? 1 : 0;
    }
    // Carving the same memory again rebuilds every header, so blocks handed out earlier must no
    // longer be in use.
    pool.carve = pool.base;
    pool.used = 0;
    pool.freeList = nullptr;
    pool.mode = 1;
    return pool.base ? 1 : 0;
}

// The first block that is large enough is also the smallest one that fits. It is handed out whole,
// never split, and null means that no free block is large enough.
void* ZapPool_Take(uint32_t size)
{
    Header* previous = nullptr;
    for (Header* at = FirstFree(); at; previous = at, at = NextOf(at)) {
        if (at->size < size)
            continue;
        if (previous)
            previous->next = at->next;
        else
            pool.freeList = reinterpret_cast<ZapPoolBlock*>(NextOf(at));
        at->next = 0;
        uint8_t* bytes = reinterpret_cast<uint8_t*>(at) + kHeaderBytes;
        const uint32_t room = uint32_t(pool.base + pool.needed - bytes);
        // Only the requested bytes are cleared; the rest of a larger block keeps its old contents.
        std::memset(bytes, 0, size < room ? size : room);
        return bytes;
    }
    return nullptr;
}

void ZapPool_Return(void* block)
{
    if (!block)
        return;
    Insert(HeaderOf(block));
}

void* Zap_SystemAllocate(uint32_t size)
{
    size = Round(size);
    if (size == 0)
        return nullptr;
    void* block = std::calloc(1, size);
    if (block)
        pool.systemTotal += size;
    return block;
}

// The items lie directly behind the list structure, so the caller's memory must hold both. With a
// null list only the rounded item size is returned, which helps to work out that memory.
uint32_t ZapFixedList_Init(ZapFixedList* list, uint32_t itemSize, uint32_t count)
{
    const uint32_t rounded = Round(itemSize);
    if (!list)
        return rounded;
    *list = ZapFixedList{};
    list->given = count;
    list->itemSize = rounded;
    ZapFixedList_Add(*list, list + 1, itemSize, count);
    list->first = list->head;
    return rounded;
}

void ZapFixedList_Add(ZapFixedList& list, void* memory, uint32_t itemSize, uint32_t count)
{
    const uint32_t stride = Round(itemSize) + uint32_t(sizeof(ZapFixedItem));
    auto* bytes = static_cast<uint8_t*>(memory);
    for (uint32_t i = 0; i < count; ++i)
        ZapFixedList_Push(list, reinterpret_cast<ZapFixedItem*>(bytes + i * stride) + 1);
}

void* ZapFixedList_Pop(ZapFixedList& list)
{
    ZapFixedItem* item = list.head;
    if (!item)
        return nullptr;
    list.head = item->link;
    item->link = nullptr;
    --list.count;
    return item + 1;
}

// Takes the address that ZapFixedList_Pop gave out and steps back to the link in front of it.
// Pushing an item that is already free would tie the list into a loop.
void ZapFixedList_Push(ZapFixedList& list, void* bytes)
{
    ZapFixedItem* item = static_cast<ZapFixedItem*>(bytes) - 1;
    item->link = list.head;
    list.head = item;
    ++list.count;
}

void Zap_ZeroFill(void* buffer, uint32_t length)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    const uint32_t words = length / 4;
    std::memset(bytes, 0, words * 4);
    for (uint32_t i = words * 4; i < length; ++i)
        bytes[i] = 0;
}

uint32_t Zap_TextLength(const char* text)
{
    uint32_t length = 0;
    while (text && text[length])
        ++length;
    return length;
}

// A character that is no digit counts as 0.
int32_t Zap_HexDigit(char c) { return std::max(plat::HexDigitValue(c), 0); }

// Computes value * factor / 65536 in 32-bit steps by splitting value into halves, and carries the
// lost fraction in remainder. With factor 0x8000 and value 3, the first call gives 1 and leaves
// 0x8000; the second gives 2, so the sum is exact.
int32_t Zap_Multiply16(int32_t value, int32_t factor, int32_t* remainder)
{
    if (factor == 0x10000)
        return value;
    const uint32_t v = uint32_t(value);
    const uint32_t f = uint32_t(factor);
    const uint32_t r = remainder ? uint32_t(*remainder) : 0;
    const uint32_t result = f * (v >> 16) + ((f * (v & 0xFFFF) + r) >> 16);
    if (remainder)
        *remainder = int32_t((r + v * f) & 0xFFFF);
    return int32_t(result);
}

int32_t Zap_BitCount(uint32_t value) { return __builtin_popcount(value); }
