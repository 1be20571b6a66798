// The depot's images: how a page asks for an image, how requests of one URL
// share one download and one decoded image, how the image is decoded step by
// step as its content arrives and at which size, and how decoded frames are
// animated and released again when the image is not seen.
//
// An image is an image inclusion of the depot; each use of it on the page is
// a page image item chained under the inclusion. Both live in the depot's
// tree and are copied in and out while they are read or written.
#pragma once

#include "tova/libwww/browser/tova_page_depot.h"

namespace tova2 {

// ---- Bits of the inclusion's fFlag -------------------------------------------------------------
enum : uint32_t {
    TOVA_IMAGEINC_SIZEKNOWN = 0x1,
    TOVA_IMAGEINC_ANIMEDONE = 0x2,
    TOVA_IMAGEINC_ERROR = 0x4,
    TOVA_IMAGEINC_NOSOURCE = 0x8,
    TOVA_IMAGEINC_USED = 0x10,
    TOVA_IMAGEINC_RELEASED = 0x20,
    TOVA_IMAGEINC_HASFRAME = 0x40,
    TOVA_IMAGEINC_NOSELECT = 0x80,
    TOVA_IMAGEINC_TRUNCATED = 0x100,
    TOVA_IMAGEINC_FRAMESDETERMINED = 0x200,
    TOVA_IMAGEINC_LOADNOTICE = 0x400,
    TOVA_IMAGEINC_LOADNOTICESENT = 0x800,
    TOVA_IMAGEINC_ERRORNOTICE = 0x1000,
    TOVA_IMAGEINC_ERRORNOTICESENT = 0x2000,
    TOVA_IMAGEINC_RETRY = 0x4000,
    TOVA_IMAGEINC_DECODESIZED = 0x8000,
    TOVA_IMAGEINC_BACKGROUND = 0x10000,
    TOVA_IMAGEINC_UNDRAWABLE = 0x10C,
};

enum : int32_t {
    TOVA_IMAGEINC_STATE_DONE = 0,
    TOVA_IMAGEINC_STATE_DEFERRED = 1,
    TOVA_IMAGEINC_STATE_WAITTYPE = 2,
    TOVA_IMAGEINC_STATE_HEADER = 3,
    TOVA_IMAGEINC_STATE_START = 4,
    TOVA_IMAGEINC_STATE_DECODE = 5,
};

// Request flags of TPageDepot_RequestImage.
enum : uint32_t {
    TOVA_DEPOT_REQIMG_SHARE = 0x1,
    TOVA_DEPOT_REQIMG_NO_SHARE = 0x2,
    TOVA_DEPOT_REQIMG_FORCE = 0x4,  // load even when images are off or loaded on demand
};

// Depot flags this module reads.
enum : uint32_t {
    TOVA_DEPOT_IMAGE_OWN_URL = 0x40,
    TOVA_DEPOT_NOTICES = 0x80,  // load and error notices are delivered          // an image may load the page's own URL
    TOVA_DEPOT_ANIMATIONS_STOPPED = 0x20000,  // no animation steps, no further frames
};

// Notices to the uses of an image.
enum : int32_t {
    TOVA_IMAGENOTICE_REDRAW = 1,
    TOVA_IMAGENOTICE_LOAD = 2,
    TOVA_IMAGENOTICE_ERROR = 4,
};

// The standing inclusions of every depot (fImageInclusions).
enum : int32_t {
    TOVA_DEPOT_IMAGE_NOSOURCE = 0,
    TOVA_DEPOT_IMAGE_EMPTYSOURCE = 1,
    TOVA_DEPOT_IMAGE_DEFERRED = 2,
};

// The image inclusion's own fields; they follow the inclusion's base and
// the sharing words every image inclusion holds.
struct TPageImageInclusion {
    uint32_t fFlag;
    int32_t fState;
    const TImageDecoderClass* fDecoderClass;  // nil until the type is known
    tova_handle fDecoder;                     // nil when none runs
    int32_t fWidth, fHeight;                  // the decode size; -1 until known
    int32_t fImageWidth, fImageHeight;        // the natural size; -1 until known
    tova_handle fImage;                       // TWWWImage
    uint32_t fNextTick;
    int32_t fPendingFrames;
    int32_t fMaxPendingFrames;
    int32_t fFreeFrame;  // -1 before the first frame
    int32_t fLoopsDone;
};
inline constexpr int32_t TOVA_IMAGEINC_FIELDS_OFFSET = int32_t(sizeof(TPageInclusion) + sizeof(TPageImageFields));
inline constexpr int32_t TOVA_IMAGEINC_RECORD_SIZE =
    TOVA_IMAGEINC_FIELDS_OFFSET + int32_t(sizeof(TPageImageInclusion));

enum : int32_t {
    TOVA_PAGEIMAGE_NORMAL = 0,
    TOVA_PAGEIMAGE_BACKGROUND = 1,
    TOVA_PAGEIMAGE_MARKER = 2,
};
inline constexpr uint32_t TOVA_PAGEIMAGE_SCALE_FAILED = 0x1;

// One use of an image: a child item of its inclusion.
struct TPageImage {
    int32_t fPageImageType;
    uint32_t fPageImageFlag;
    tova_handle fScaledImage;  // nil none
    TFixedString fAltText;     // nil none
    tova_pix fEditorItem;      // nil for the page background
    intptr_t fOwner;           // the page record the maker gave (normal images)
    int32_t fLayoutWidth, fLayoutHeight;
};

void TPageDepotImageLimits_Initialize(TPageDepotImageLimits* limits);

// ---- Records -----------------------------------------------------------------------------------
tova_bool TPageImageInclusion_Read(TPageDepot* depot, tova_pix inclusion, TPageImageInclusion* out);
void TPageImageInclusion_Write(TPageDepot* depot, tova_pix inclusion, const TPageImageInclusion* record);
tova_bool TPageImage_Read(TPageDepot* depot, tova_pix page_image, TPageImage* out);
void TPageImage_Write(TPageDepot* depot, tova_pix page_image, const TPageImage* record);

// Removes what the image inclusion owns unless the rebuilt page keeps it; true to remove it.
tova_bool TPageDepot_DropImageInclusion(TPageDepot* depot, tova_pix handle, TPageInclusion* incl, int32_t flag,
                                        tova_bool keep);

// ---- Standing inclusions -------------------------------------------------------------------------
tova_bool TPageDepot_NewStandingImages(TPageDepot* depot);
void TPageDepot_TidyStandingImages(TPageDepot* depot);

// ---- Requests ---------------------------------------------------------------------------------------
// 0 with the inclusion in *out, -6 without memory, -8 for other failures.
int32_t TPageDepot_RequestImage(TPageDepot* depot, TFixedString url, int32_t url_charset, uint32_t flags,
                                tova_pix* out_inclusion);
tova_pix TPageDepot_FindImageInclusion(TPageDepot* depot, TFixedString url, tova_bool loaded, tova_bool deferred);
tova_pix TPageDepot_NewImageInclusion(TPageDepot* depot, TFixedString url, int32_t url_charset, uint32_t flags);
void TPageImageInclusion_Initialize(TPageDepot* depot, TPageImageInclusion* record, uint32_t flags);
tova_pix TPageDepot_NewPageImage(TPageDepot* depot, tova_pix inclusion, tova_pix editor_item, intptr_t owner);
int32_t TPageDepot_NewBackgroundImage(TPageDepot* depot, TFixedString url, tova_pix editor_item,
                                      tova_pix* out_page_image);
tova_pix TPageDepot_NewMarkerImage(TPageDepot* depot, TFixedString url);
tova_bool TPageImage_SetAltText(TPageDepot* depot, tova_pix page_image, const char* text, int32_t length);
tova_bool TPageDepot_StartImage(TPageDepot* depot, tova_pix page_image, tova_bool all);
tova_bool TPageDepot_LoadImage(TPageDepot* depot, tova_pix page_image, tova_bool all);

// ---- Steps and queries ---------------------------------------------------------------------------
int32_t TPageImageInclusion_Step(TPageDepot* depot, tova_pix inclusion);
int32_t TPageImageInclusion_Animate(TPageDepot* depot, tova_pix inclusion);
// TPageImageInclusion_IsSettled and TPageDepot_RequestImageText are the page maker's still.
tova_bool TPageImageInclusion_IsSettled(TPageDepot* depot, tova_pix inclusion);
tova_bool TPageImage_IsSettled(TPageDepot* depot, tova_pix page_image);
tova_bool TPageImage_BoxSize(TPageDepot* depot, tova_pix page_image, int32_t* out_width, int32_t* out_height,
                             tova_bool ignore_image);
void TPageImageInclusion_Fail(TPageDepot* depot, tova_pix inclusion, TPageImageInclusion* record);
// 1 with the size, 0 for more data, 3 when it cannot be met.
int32_t TPageImageInclusion_DecodeSize(TPageDepot* depot, tova_pix inclusion, TPageImageInclusion* record);
void TPageDepot_MagnifyImageSize(TPageDepot* depot, int32_t* width, int32_t* height);
void TPageDepot_LimitImageSize(TPageDepot* depot, int32_t* width, int32_t* height, int32_t width_unit,
                               int32_t height_unit);
void TPageDepot_ImageDecodeLimits(TPageDepot* depot, int32_t* out_width, int32_t* out_height);
void TPageImageInclusion_Tidy(TPageDepot* depot, tova_pix inclusion, tova_bool keep_alt, tova_bool remove_uses);

// ---- Memory -------------------------------------------------------------------------------------------
tova_bool TPageImageInclusion_Release(TPageDepot* depot, tova_pix inclusion, tova_bool animation_release);
tova_bool TPageImageInclusion_Restart(TPageDepot* depot, tova_pix inclusion);
void TPageImage_MarkShown(TPageDepot* depot, tova_pix page_image);
// True when the page image's drawn area (view coordinates) does not meet `rect`.
tova_bool TPageImage_IsOutside(TPageDepot* depot, tova_pix page_image, const TRect* rect);
// True when the inclusion was released (all its uses lie outside `rect`).
tova_bool TPageImageInclusion_ReleaseIfHidden(TPageDepot* depot, tova_pix inclusion, const TRect* rect,
                                              tova_bool animations_only, tova_bool* out_stopped);
// True when a running decoder was stopped.
tova_bool TPageDepot_ReleaseHiddenImages(TPageDepot* depot, const TRect* rect, tova_bool animations_only);
void TPageImageInclusion_NotifyUses(TPageDepot* depot, tova_pix inclusion, tova_pix page_image, int32_t notices);
void TPageDepot_DeliverImageNotices(TPageDepot* depot);

}  // namespace tova2
