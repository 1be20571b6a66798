// Image decoder framework: decoder classes, incremental decoders and the decoded image.
//
// A decoder is fed the whole content received so far on every call (same
// start, growing length) and keeps its position as an offset, because the
// content may move between calls. Decoders and images are relocatable tank
// blocks: each call locks what it touches and unlocks before returning.
#pragma once

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_base.h"

#include <cstdint>

// ---- Progress codes ------------------------------------------------------------------
enum : int32_t {
    TOVA_POLL_CONTINUE = 0,
    TOVA_POLL_DONE = 1,
    TOVA_POLL_ERROR = 2,
    TOVA_POLL_WAIT = 4,
    TOVA_POLL_FRAME = 8,
};

// ---- Size codes ------------------------------------------------------------------------
enum : int32_t {
    TOVA_IMAGESIZE_NEEDDATA = 0,
    TOVA_IMAGESIZE_KNOWN = 1,
    TOVA_IMAGESIZE_BAD = 3,
};

// The window of new bytes GIF and PNG decode per call.
inline constexpr int32_t TOVA_DECODER_WINDOW = 4096;

struct TImageDecoderClass;
struct TWWWImageModule;
using TImageDecoder = tova_handle;  // its block starts with the class pointer
using TWWWImage = tova_handle;

using TImageDecoderGetSizeProc = int32_t (*)(const uint8_t* in_data, int32_t in_avail, int32_t in_total,
                                             int32_t in_max_w, int32_t in_max_h, int32_t* out_w, int32_t* out_h);
using TImageDecoderNewProc = TImageDecoder (*)(TImageDecoderClass* in_class);
using TImageDecoderDeleteProc = void (*)(TImageDecoder self);
using TImageDecoderProgressProc = int32_t (*)(TImageDecoder self, TWWWImage in_image, const uint8_t* in_data,
                                              int32_t in_avail, int32_t in_total, int32_t in_out_w,
                                              int32_t in_out_h);
using TImageDecoderSetClipRectProc = int32_t (*)(TImageDecoder self, const TRect* in_rect);
using TImageDecoderTidyFrameProc = void (*)(TImageDecoder self, TWWWImage in_image, int32_t in_frame);

// The six slots; a format's own words follow in its own record (which starts
// with this one).
struct TImageDecoderClass {
    TImageDecoderGetSizeProc fGetSizeProc;
    TImageDecoderNewProc fNewProc;
    TImageDecoderDeleteProc fDeleteProc;
    TImageDecoderProgressProc fProgressProc;
    TImageDecoderSetClipRectProc fSetClipRectProc;
    TImageDecoderTidyFrameProc fTidyFrameProc;
};

// ---- Decoded-image module ------------------------------------------------------------
struct TWWWImageModule {
    int32_t fNativePixelMapType[TOVA_WWWPIXMAP_TYPES];
    int32_t fMaxLoops;
    TWWWPixelMapModule* fPixelMapModule;
};

// ---- Decoded image -------------------------------------------------------------------
// A page holds one for each of its pictures: with the tank's handle header
// it fits a 128-byte fragment (120 bytes at most on a 64-bit build).
struct TWWWImageRecord {
    TWWWImageModule* fModule;
    int32_t fFrames;
    int32_t fLoops;  // -1 undetermined, -2 still image, 0 endless, n plays
    int32_t fWidth;
    int32_t fHeight;
    int32_t fCurrentFrame;
    int32_t fNextFrameExpire;
    int32_t fLoopsDone;
    tova_vhandle fMoreFrames;  // records of frames 1.. one after the other
    TWWWPixelMap fFirstFrame;
};

// ---- Colour kinds --------------------------------------------------------------------
enum : int32_t {
    TOVA_IMAGEKIND_RGB32 = 0,
    TOVA_IMAGEKIND_ARGB32 = 1,
    TOVA_IMAGEKIND_ARGB16 = 2,
    TOVA_IMAGEKIND_GIF_OPAQUE = 3,
    TOVA_IMAGEKIND_GIF_TRANSPARENT = 4,
    TOVA_IMAGEKIND_ARGB32_OTHER = 5,
    TOVA_IMAGEKIND_CLUTINDEX = 6,
};

// ---- Framework -----------------------------------------------------------------------
int32_t ImageDecoder_GetSize(TImageDecoderClass* in_class, const uint8_t* in_data, int32_t in_avail,
                             int32_t in_total, int32_t in_max_w, int32_t in_max_h, int32_t* out_w, int32_t* out_h);
TImageDecoder ImageDecoder_New(TImageDecoderClass* in_class);
int32_t TImageDecoder_Progress(TImageDecoder self, TWWWImage in_image, const uint8_t* in_data, int32_t in_avail,
                               int32_t in_total, int32_t in_out_w, int32_t in_out_h);
void TImageDecoder_Delete(TImageDecoder self);
int32_t TImageDecoder_SetClipRect(TImageDecoder self, const TRect* in_rect);
void TImageDecoder_TidyFrame(TImageDecoder self, TWWWImage in_image, int32_t in_frame);
void ImageDecoder_FitSize(int32_t* io_w, int32_t* io_h, int32_t in_max_w, int32_t in_max_h);
// Adds rows [in_top, in_bottom) to a frame's update band: the band becomes the
// least run of rows holding both, cut to the frame, so that a consumer which
// repaints the band never misses a written row nor reads past the map.
void ImageDecoder_AddUpdateRows(TWWWPixelMap* io_frame, int32_t in_top, int32_t in_bottom);

// ---- Module --------------------------------------------------------------------------
void WWWImage_Initialize(TWWWImageModule* module, TWWWPixelMapModule* in_pixmap_module);
void WWWImage_Finalize(TWWWImageModule* module);
void WWWImage_SetNativePixelMapType(TWWWImageModule* module, int32_t in_org_type, int32_t in_native_type);
int32_t WWWImage_PixelMapTypeOfKind(int32_t in_kind);

// ---- Decoded image -------------------------------------------------------------------
TWWWImage WWWImage_New(TWWWImageModule* module);
void TWWWImage_Delete(TWWWImage self);
TWWWImageRecord* TWWWImage_Lock(TWWWImage self);
void TWWWImage_Unlock(TWWWImage self);
int32_t TWWWImage_Frames(TWWWImage self);
int32_t TWWWImage_Loops(TWWWImage self);
int32_t TWWWImage_NextFrameExpire(TWWWImage self);
int32_t TWWWImage_Width(TWWWImage self);
int32_t TWWWImage_Height(TWWWImage self);
[[nodiscard]] tova_bool TWWWImage_AppendFirstFrame(TWWWImage self, int32_t in_type, int32_t in_w, int32_t in_h);
[[nodiscard]] tova_bool TWWWImage_AppendFirstFrameOfKind(TWWWImage self, int32_t in_kind, int32_t in_w,
                                                         int32_t in_h);
[[nodiscard]] tova_bool TWWWImage_AppendFrame(TWWWImage self, int32_t in_type, int32_t in_frame);
[[nodiscard]] tova_bool TWWWImage_AppendFrameOfKind(TWWWImage self, int32_t in_kind, int32_t in_frame);
TWWWPixelMap* TWWWImage_LockPixelMap(TWWWImage self, int32_t in_frame);
void TWWWImage_UnlockPixelMap(TWWWImage self, int32_t in_frame);
void TWWWImage_CopyFrame(TWWWImage self, int32_t in_from, int32_t in_to);
void TWWWImage_TidyFrame(TWWWImage self, int32_t in_frame);
[[nodiscard]] tova_bool TWWWImage_Optimize(TWWWImage self);
int32_t TWWWImage_DecodedFrames(TWWWImage self);
TWWWImage TWWWImage_NewTiled(TWWWImage self, int32_t in_w, int32_t in_h);
void TWWWImage_Reset(TWWWImage self);
