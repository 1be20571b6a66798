// The work-memory pool of the command layer and engine, fixed-item lists
// and the small helpers shared by the library's code.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZapPoolBlock {
    ZapPoolBlock* next;
    uint32_t size;
};

struct ZapPool {
    uint32_t used;
    uint32_t needed;
    uint8_t* base;
    ZapPoolBlock* freeList;
    uint8_t* carve;
    int32_t mode;  // 0 sizing, 1 carving, other: unusable
    uint32_t systemTotal;
};

struct ZapFixedItem {
    ZapFixedItem* link;
};

struct ZapFixedList {
    ZapFixedItem* first;
    uint32_t given;
    uint32_t itemSize;
    uint32_t count;
    ZapFixedItem* head;
};

// The process-wide pool.
ZapPool& Zap_Pool();
void ZapPool_Reset();
// Gives the pool's block back to the system (library detach).
void ZapPool_Release();
int32_t ZapPool_Reserve(uint32_t size, uint32_t count);
int32_t ZapPool_Allocate(bool fresh);
void* ZapPool_Take(uint32_t size);
void ZapPool_Return(void* block);
void* Zap_SystemAllocate(uint32_t size);

uint32_t ZapFixedList_Init(ZapFixedList* list, uint32_t itemSize, uint32_t count);
void ZapFixedList_Add(ZapFixedList& list, void* memory, uint32_t itemSize, uint32_t count);
void* ZapFixedList_Pop(ZapFixedList& list);
void ZapFixedList_Push(ZapFixedList& list, void* item);

void Zap_ZeroFill(void* buffer, uint32_t length);
uint32_t Zap_TextLength(const char* text);
int32_t Zap_HexDigit(char c);
int32_t Zap_Multiply16(int32_t value, int32_t factor, int32_t* remainder);
int32_t Zap_BitCount(uint32_t value);
