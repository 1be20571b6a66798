// BMP decoder: uncompressed bottom-up Windows bitmaps into one RGB32 frame.
#pragma once

#include "tova/libcodec/tova_decoder.h"

void BMPDecoder_Initialize(TImageDecoderClass* in_class);
void BMPDecoder_Finalize(TImageDecoderClass* in_class);
