// LZW code decoder of the GIF decoder: variable-width codes read from data sub-blocks.
#pragma once

#include "tova/libtova/tova_base.h"

#include <cstdint>

enum : int32_t {
    TOVA_LZW_CODES = 4096,
    TOVA_LZW_MAX_BITS = 12,
    TOVA_LZW_BLOCK_BYTES = 256,  // a sub-block with its length byte
};

// Lives inside its user's relocatable record. The current sub-block is copied
// in, because the content it came from may move before the next call.
struct TLZWState {
    int16_t fPrefix[TOVA_LZW_CODES];  // -1 for a root code
    uint16_t fSuffix[TOVA_LZW_CODES];
    int32_t fNextCode;
    uint8_t fBlock[TOVA_LZW_BLOCK_BYTES];
    int32_t fBlockPos;  // 1 = first data byte
    int32_t fBlockEnd;  // length byte plus one
    int32_t fMinCodeSize;
    int32_t fCodeWidth;
    int32_t fCodeMask;
    uint32_t fBitBuffer;
    int32_t fBitCount;
    int32_t fClearCode;
    int32_t fEndCode;
    int32_t fPrevCode;
    int32_t fOutCount;
};

enum : int32_t {
    TOVA_LZW_CODE = 0,      // one code's bytes are in the buffer
    TOVA_LZW_END = 1,       // the end code
    TOVA_LZW_CORRUPT = -1,
    TOVA_LZW_NEEDDATA = -2,
};

int32_t LZWDecoder_StateSize();
[[nodiscard]] tova_bool LZWDecoder_Initialize(TLZWState* state, int32_t in_min_code_size);
// Decodes one code. On TOVA_LZW_CODE the buffer (TOVA_LZW_CODES bytes) holds
// its string last byte first and *out_count its length. *io_head moves past
// every sub-block taken; it never passes in_tail.
int32_t LZWDecoder_Decode(TLZWState* state, const uint8_t** io_head, const uint8_t* in_tail, uint8_t* out_buffer,
                          int32_t* out_count, tova_bool in_all_data);
