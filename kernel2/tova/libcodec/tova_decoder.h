// Image decoders of the second-line kernel: the class record every decoder
// is driven through, the image settings, and the decoded image TWWWImage, a
// relocatable handle holding its frames' pixel maps.
//
// Decoders are incremental and never wait: each progress call is handed the
// whole content received so far, takes what is new and answers with result bits.
#pragma once

#include "tova/libcodec/tova_wwwpixmap.h"

namespace tova2 {

// ---- Progress result bits ------------------------------------------------------------
enum : int32_t {
    TOVA_DECODER_ENDED = 1,     // with TOVA_DECODER_NEEDDATA: failed
    TOVA_DECODER_NEEDDATA = 2,  // alone: more data is needed
    TOVA_DECODER_FRAME = 4,     // a frame was completed by this call
    TOVA_DECODER_FAILED = 3,
};

// Answers of get size.
enum : int32_t {
    TOVA_DECODER_SIZE_MOREDATA = 0,
    TOVA_DECODER_SIZE_KNOWN = 1,
    TOVA_DECODER_SIZE_NOTMINE = 3,
};

struct TImageDecoderClass;

using TImageDecoderGetSizeProc = int32_t (*)(const uint8_t* in_data, int32_t in_avail, int32_t in_total,
                                             int32_t in_req_width, int32_t in_req_height, int32_t* out_width,
                                             int32_t* out_height);
using TImageDecoderNewProc = tova_handle (*)(const TImageDecoderClass* in_class);
using TImageDecoderDeleteProc = void (*)(tova_handle decoder);
using TImageDecoderProgressProc = int32_t (*)(tova_handle decoder, tova_handle image, const uint8_t* in_data,
                                              int32_t in_avail, int32_t in_total, int32_t in_width,
                                              int32_t in_height);
using TImageDecoderSetClipRectProc = int32_t (*)(tova_handle decoder, const TRect* rect);
using TImageDecoderTidyFrameProc = void (*)(tova_handle decoder, tova_handle image, int32_t in_frame);

// Filled by a decoder's initialiser and kept by the caller. Only the GIF
// record uses the two words after the procedures.
struct TImageDecoderClass {
    TImageDecoderGetSizeProc fGetSizeProc;
    TImageDecoderNewProc fNewProc;
    TImageDecoderDeleteProc fDeleteProc;
    TImageDecoderProgressProc fProgressProc;
    TImageDecoderSetClipRectProc fSetClipRectProc;
    TImageDecoderTidyFrameProc fTidyFrameProc;
    int32_t fDelayUnit;     // milliseconds per delay tick of the file
    int32_t fDefaultDelay;  // milliseconds of a frame that states none
};

int32_t ImageDecoder_GetSize(const TImageDecoderClass* in_class, const uint8_t* in_data, int32_t in_avail,
                             int32_t in_total, int32_t in_req_width, int32_t in_req_height, int32_t* out_width,
                             int32_t* out_height);
tova_handle ImageDecoder_New(const TImageDecoderClass* in_class);
void TImageDecoder_Delete(tova_handle decoder);
int32_t TImageDecoder_Progress(tova_handle decoder, tova_handle image, const uint8_t* in_data, int32_t in_avail,
                               int32_t in_total, int32_t in_width, int32_t in_height);
int32_t TImageDecoder_SetClipRect(tova_handle decoder, const TRect* rect);
void TImageDecoder_TidyFrame(tova_handle decoder, tova_handle image, int32_t in_frame);

// ---- Image settings ------------------------------------------------------------------
enum : int32_t {
    TOVA_WWWIMAGE_SOURCE_KINDS = 7,  // 0 BMP/JPEG, 1 PNG, 3 opaque full-screen GIF frame, 4 other GIF frame
};

struct TWWWImageSettings {
    int32_t fDecodedType[TOVA_WWWIMAGE_SOURCE_KINDS];
    int32_t fNativeType[TOVA_WWWPIXMAP_TYPES];
    int32_t fMaxLoops;  // -1: no bound
    TWWWPixelMapOptions* fPixelMapOptions;
};

void WWWImage_Initialize(TWWWImageSettings* settings, TWWWPixelMapOptions* options);
void WWWImage_Finalize(TWWWImageSettings* settings);
void WWWImage_SetNativePixelMapType(TWWWImageSettings* settings, int32_t in_org_type, int32_t in_native_type);

// ---- Decoded images ------------------------------------------------------------------
// The record a TWWWImage handle holds. Frames 1 to n-1 are pixel map records
// in one resizable block.
struct TWWWImage {
    TWWWImageSettings* fSettings;
    int32_t fFlag;
    int32_t fFrames;
    int32_t fLoops;  // -1 undecided, -2 still, 0 for ever, n plays in all
    int32_t fWidth;
    int32_t fHeight;
    int32_t fCurrentFrame;
    uint32_t fNextFrameExpire;
    int32_t fUserWord;
    TWWWPixelMap fFirstFrame;
    tova_vhandle fMoreFrames;
};

tova_handle WWWImage_New(TWWWImageSettings* settings);
void TWWWImage_Delete(tova_handle image);
void TWWWImage_Reset(tova_handle image);
TWWWImage* TWWWImage_Lock(tova_handle image);
void TWWWImage_Unlock(tova_handle image);
int32_t TWWWImage_Flag(tova_handle image);
int32_t TWWWImage_Frames(tova_handle image);
int32_t TWWWImage_Loops(tova_handle image);
int32_t TWWWImage_Width(tova_handle image);
int32_t TWWWImage_Height(tova_handle image);
uint32_t TWWWImage_NextFrameExpire(tova_handle image);
[[nodiscard]] tova_bool TWWWImage_AppendFirstFrame(tova_handle image, int32_t in_kind, int32_t in_width,
                                                   int32_t in_height);
[[nodiscard]] tova_bool TWWWImage_AppendFirstFrameOfType(tova_handle image, int32_t in_type, int32_t in_width,
                                                         int32_t in_height);
[[nodiscard]] tova_bool TWWWImage_AppendFrame(tova_handle image, int32_t in_kind, int32_t in_frame);
// Leaves the image (and the frame block) locked until TWWWImage_UnlockPixelMap.
TWWWPixelMap* TWWWImage_LockPixelMap(tova_handle image, int32_t in_frame);
void TWWWImage_UnlockPixelMap(tova_handle image, int32_t in_frame);
void TWWWImage_TidyFrame(tova_handle image, int32_t in_frame);
void TWWWImage_CopyFrame(tova_handle image, int32_t in_from, int32_t in_to);
int32_t TWWWImage_DecodedFrames(tova_handle image);
[[nodiscard]] tova_bool TWWWImage_Optimize(tova_handle image);
tova_handle TWWWImage_NewTiled(tova_handle image, int32_t in_width, int32_t in_height);

// ---- The decoders' initialisers --------------------------------------------------------
void BMPDecoder_Initialize(TImageDecoderClass* out_class);
void BMPDecoder_Finalize(TImageDecoderClass* io_class);
void GIFDecoder_Initialize(TImageDecoderClass* out_class);
void GIFDecoder_Finalize(TImageDecoderClass* io_class);
void LIBPNGDecoder_Initialize(TImageDecoderClass* out_class);
void LIBPNGDecoder_Finalize(TImageDecoderClass* io_class);
void IJGJPEGDecoder_Initialize(TImageDecoderClass* out_class);
void IJGJPEGDecoder_Finalize(TImageDecoderClass* io_class);
// How a build's JPEG glue differs from the master's: the size probe reads
// the header through the library, and the downscaling divisor is the
// largest whose rounded-up output still meets the request. Set once when a
// kernel starts (0: the master's marker scan and divisor).
enum : uint32_t {
    TOVA_JPEG_RULE_HEADER_PROBE = 1,
    TOVA_JPEG_RULE_SCALE_ROUND_UP = 2,
};
void IJGJPEGDecoder_SetRules(uint32_t rules);

}  // namespace tova2
