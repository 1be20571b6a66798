// GIF decoder: GIF87a/89a content, as it arrives, into composited frames.
#pragma once

#include "tova/libcodec/tova_decoder.h"

struct TGIFDecoderClass {
    TImageDecoderClass fBase;
    int32_t fDelayUnit;     // ms per unit of the graphic control delay
    int32_t fDefaultDelay;  // ms when the delay is 0 or missing
};

void GIFDecoder_Initialize(TGIFDecoderClass* in_class);
void GIFDecoder_Finalize(TGIFDecoderClass* in_class);
