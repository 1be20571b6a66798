// JPEG decoder over libjpeg in suspending mode, with DCT scaling and buffered-image display.
#pragma once

#include "tova/libcodec/tova_decoder.h"

struct TIJGJPEGDecoderClass {
    TImageDecoderClass fBase;
    int32_t fPixelType;        // RGB32, RGB16 or ARGB16
    int32_t fFastDCT;          // 1: fast integer IDCT, else the accurate one
    int32_t fFancyUpsampling;  // non-zero: fancy chroma upsampling
};

void IJGJPEGDecoder_Initialize(TIJGJPEGDecoderClass* in_class);
void IJGJPEGDecoder_Finalize(TIJGJPEGDecoderClass* in_class);
void IJGJPEGDecoder_SetFastDCT(TIJGJPEGDecoderClass* in_class, int32_t in_value);
void IJGJPEGDecoder_SetFancyUpsampling(TIJGJPEGDecoderClass* in_class, int32_t in_value);
// The scale denominator (1, 2, 4 or 8) for a requested size; negative sides do not limit.
int32_t IJGJPEGDecoder_ScaleDenominator(int32_t in_req_w, int32_t in_req_h, int32_t in_w, int32_t in_h);
