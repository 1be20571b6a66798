// The GIF decoder's LZW decompressor: variable-width codes read from data
// sub-blocks, one code's pixels per call, resumable at any byte.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

enum : int32_t {
    TOVA_LZW_CODES = 4096,  // table entries, clear and end codes included; also the stack's bytes
    TOVA_LZW_MAX_CODE_SIZE = 12,
};

// Answers of LZWDecoder_Decode.
enum : int32_t {
    TOVA_LZW_PIXELS = 0,    // one code's pixels are on the stack
    TOVA_LZW_END = 1,       // the end code
    TOVA_LZW_BAD = -1,      // a bad code, or the data ended inside the image data
    TOVA_LZW_MOREDATA = -2,
};

// Lives inside its user's relocatable object: it holds no address. The
// current sub-block's unread bytes are the `fBlockLeft` bytes just before the
// data position, which is already past the sub-block.
struct TLZWDecoder {
    int16_t fPrefix[TOVA_LZW_CODES];  // -1: a root
    uint16_t fSuffix[TOVA_LZW_CODES];
    int32_t fNextCode;
    int32_t fBlockLeft;
    int32_t fRootSize;
    int32_t fCodeSize;
    int32_t fCodeMask;
    uint32_t fBitBuffer;
    int32_t fBitCount;
    int32_t fClearCode;
    int32_t fEndCode;
    int32_t fPrevCode;  // -1 after a clear
    int32_t fPixels;    // pixels the last call produced
};

// 0 when the root size exceeds 11: the tables hold 4096 codes in all.
[[nodiscard]] tova_bool LZWDecoder_Initialize(TLZWDecoder* state, int32_t in_root_size);
// Decodes one code into out_stack (TOVA_LZW_CODES bytes), last pixel first,
// with *out_count its pixels. *io_pos moves over every sub-block taken and
// never past in_end.
int32_t LZWDecoder_Decode(TLZWDecoder* state, const uint8_t** io_pos, const uint8_t* in_end, uint8_t* out_stack,
                          int32_t* out_count, tova_bool in_all_data);

}  // namespace tova2
