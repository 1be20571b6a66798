// PNG decoder over libpng's progressive reader, into ARGB32 (or palette-index) frames.
#pragma once

#include "tova/libcodec/tova_decoder.h"

void LIBPNGDecoder_Initialize(TImageDecoderClass* in_class);
void LIBPNGDecoder_Finalize(TImageDecoderClass* in_class);
// Entries are ARGB32 words; nil entries drop the user palette.
void LIBPNGDecoder_SetUserPalette(TImageDecoder self, const uint32_t* in_entries, int32_t in_count);
void LIBPNGDecoder_SkipSignature(TImageDecoder self);
void LIBPNGDecoder_SetPaletteIndexMode(TImageDecoder self);
