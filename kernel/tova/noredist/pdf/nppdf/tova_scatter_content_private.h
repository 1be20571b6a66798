// What the store and its request side share, beside the public operations.
#pragma once

#include "tova/noredist/pdf/nppdf/tova_scatter_content.h"

inline void* iTScatterContent_PixWord(tova_pix pix) { return reinterpret_cast<void*>(static_cast<uintptr_t>(pix)); }
inline tova_pix iTScatterContent_WordPix(void* word) { return static_cast<tova_pix>(reinterpret_cast<uintptr_t>(word)); }

// Sent and not yet handled or aborted.
inline bool iTScatterRequest_IsOpen(uint32_t flag)
{
    return (flag & (TOVA_SCTREQ_FLAG_OPENED | TOVA_SCTREQ_FLAG_DONE)) == TOVA_SCTREQ_FLAG_OPENED;
}

// A block's tree item. The glue keeps the record's address between calls and
// reads it in place, so the record lives in fixed memory for the block's life;
// tree items are 4-byte aligned and this one is only ever copied.
struct iTScatterBlockSlot {
    TScatterBlock* fRecord;
    tova_handle fBuffer;
};

// Saved stores write their numbers big-endian.
inline void iTScatterContent_PutWord(uint8_t* at, int32_t value)
{
    const uint32_t v = uint32_t(value);
    at[0] = uint8_t(v >> 24);
    at[1] = uint8_t(v >> 16);
    at[2] = uint8_t(v >> 8);
    at[3] = uint8_t(v);
}

inline int32_t iTScatterContent_GetWord(const uint8_t* at)
{
    return int32_t((uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]));
}

// Shared by the store and its request side.
TScatterBlockItem iTScatterContent_ReadBlock(TScatterContent* self, tova_pix pix);
TScatterBlock* iTScatterContent_BlockRecord(TScatterContent* self, tova_pix pix);
// A request's wanted range.
TScatterRange iTScatterContent_ReadWanted(TScatterContent* self, tova_pix pix);
TScatterRequest iTScatterContent_ReadRequest(TScatterContent* self, tova_pix pix);
void iTScatterContent_InsertBlock(TScatterContent* self, tova_pix pix, const TScatterRange& range);
tova_pix iTScatterContent_NewBlockItem(TScatterContent* self, const TScatterRange& range, int32_t flag);
tova_pix iTScatterContent_NewWantedItem(TScatterContent* self, const TScatterRange& range);
void iTScatterContent_RemoveBlock(TScatterContent* self, tova_pix pix);
void iTScatterContent_RemoveRequest(TScatterContent* self, tova_pix request);
// The open whole-body request, or nil.
tova_pix iTScatterContent_OpenWholeBodyRequest(TScatterContent* self);
void iTScatterContent_AbortRequest(TScatterContent* self, tova_pix request);
void iTScatterContent_CloseRequest(TScatterContent* self, tova_pix request);
int32_t iTScatterContent_WriteNoRangeData(TScatterContent* self, tova_pix request, tova_bool stop);

// The "Range:" value of a request's wanted ranges; false without memory.
tova_bool iTScatterContent_MakeRangeHeader(TScatterContent* self, tova_pix request, char** out_value);
int32_t iTScatterContent_ParseContentRange(const char* text, int32_t length, int32_t* out_first, int32_t* out_last,
                                           int32_t* out_total);
