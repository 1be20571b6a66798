// Page depot: the image part of image inclusions, the page images that show
// them, their decoding and animation, and their load and error events.
//
// An image inclusion is loaded once per URL; every place of the page that
// shows it is a page image (a child item of the inclusion). The depot's
// progress drives each inclusion through its states with three steps: the
// header step finds the decoder and reads the natural and decode sizes, the
// decode step feeds the decoder under the class's limits two frames ahead of
// the animation, and the animation step shows frames at their delays and
// releases the ones behind. Each step answers the delay until it wants to run
// again (0 soon, INT_MAX not before something else happens).
#pragma once

#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/layout/tova_editor_pixtable.h"

enum : int32_t {
    TOVA_IMAGEINC_NONE = 0,      // finished, failed or never started
    TOVA_IMAGEINC_NEEDOPEN = 1,  // not requested: fetched on demand
    TOVA_IMAGEINC_OPEN = 2,      // requested, decoder to be found
    TOVA_IMAGEINC_HEADER = 3,    // natural size to be read
    TOVA_IMAGEINC_READY = 4,     // decoder to be started
    TOVA_IMAGEINC_DECODING = 5,
};

// Flags of an image inclusion (fFlag of its image part).
enum : uint32_t {
    TOVA_IMAGEINC_SIZEKNOWN = 0x1,
    TOVA_IMAGEINC_ENDED = 0x2,
    TOVA_IMAGEINC_FAILED = 0x4,
    TOVA_IMAGEINC_NOSOURCE = 0x8,
    TOVA_IMAGEINC_LAIDOUT = 0x10,
    TOVA_IMAGEINC_WAITDISPLAY = 0x20,
    TOVA_IMAGEINC_HASFRAME = 0x40,
    TOVA_IMAGEINC_NOTSELECTABLE = 0x80,
    TOVA_IMAGEINC_DECODEERROR = 0x100,
    TOVA_IMAGEINC_FRAMESDETERMINED = 0x200,
    TOVA_IMAGEINC_LOADRECORDED = 0x400,
    TOVA_IMAGEINC_LOADSENT = 0x800,
    TOVA_IMAGEINC_ERRORRECORDED = 0x1000,
    TOVA_IMAGEINC_ERRORSENT = 0x2000,
    TOVA_IMAGEINC_PAUSED = 0x4000,
    TOVA_IMAGEINC_DECODESIZEKNOWN = 0x8000,
    TOVA_IMAGEINC_NATURALDECODE = 0x10000,
    TOVA_IMAGEINC_PRUNE = 0x20000,
    TOVA_IMAGEINC_HELD = 0x40000,
    TOVA_IMAGEINC_ANIMEDECODER = 0x80000,
    TOVA_IMAGEINC_REREADHEADER = 0x100000,
    TOVA_IMAGEINC_ANIMEWAITDISPLAY = 0x200000,
    TOVA_IMAGEINC_EVENTBITS = 0x3C00,
};

// Kinds and flags of a page image.
enum : int32_t {
    TOVA_PAGEIMAGE_INLINE = 0,
    TOVA_PAGEIMAGE_BACKGROUND = 1,
    TOVA_PAGEIMAGE_LISTSTYLE = 2,
};
enum : uint32_t {
    TOVA_PAGEIMAGE_IMAGEINPUT = 0x1,
    TOVA_PAGEIMAGE_COPYFAILED = 0x2,
    TOVA_PAGEIMAGE_DROPPED = 0x4,
    TOVA_PAGEIMAGE_FIXEDBG = 0x8,
    TOVA_PAGEIMAGE_RELAYOUT = 0x10,
    // Its element heard the last load or error its inclusion sent.
    TOVA_PAGEIMAGE_HEARD = 0x20,
};

// A place of the page that shows an image inclusion (a child item of it).
struct TOVA_DEPOT_RECORD TPageImage {
    int32_t fKind;
    uint32_t fPageImageFlag;
    TWWWImage fCopy;       // the scaled copy or pre-tiled tile, nil none
    TFixedString fAltText;  // empty: none
    uintptr_t fElement;    // the layout element (inline), box (background), 0 (marker)
    int32_t fSize[2];
    uintptr_t fKey;         // the document-tree element of an inline image
    tova_pix fPageInput;    // image buttons
};

// Class image values (fImageValues of the class record), by index.
enum : int32_t {
    TOVA_DEPOTCLASS_IMAGE_MAXDELAY = 0,
    TOVA_DEPOTCLASS_IMAGE_MINDELAY = 1,
    TOVA_DEPOTCLASS_IMAGE_MAXWIDTH = 2,
    TOVA_DEPOTCLASS_IMAGE_MAXHEIGHT = 3,
    TOVA_DEPOTCLASS_IMAGE_HEADERPIXELS = 4,
    TOVA_DEPOTCLASS_IMAGE_DECODEPIXELS = 5,
    TOVA_DEPOTCLASS_IMAGE_MAXDECODERS = 6,
};
// Class option: animations wait until they are displayed.
inline constexpr uint32_t TOVA_DEPOTCLASS_ANIME_ON_DISPLAY = 0x1000;
// The decode-remaining mode of a depot (its page has loaded).
inline constexpr uint32_t TOVA_DEPOT_DECODE_REMAINING = 0x20000000;

// Event types of images.
enum : int32_t { TOVA_IMAGEEVENT_LOAD = 12, TOVA_IMAGEEVENT_ERROR = 15 };

// ---- Inclusions ---------------------------------------------------------------------------------
// Gives an inclusion its image part in the state; 0 when that cannot be made.
int32_t TPageDepot_InitImageInclusion(TPageDepot* depot, tova_pix inclusion, uint32_t flags, int32_t state);
int32_t TPageDepot_ImageLoadState(TPageDepot* depot, tova_pix inclusion);
void TPageDepot_SetImageLoadState(TPageDepot* depot, tova_pix inclusion, int32_t state);
uint32_t TPageDepot_ImageFlags(TPageDepot* depot, tova_pix inclusion);
// Loaded: its decoding has ended (finished, failed or never started).
tova_bool TPageDepot_ImageInclusionLoaded(TPageDepot* depot, tova_pix inclusion);
// Copies the image part out (fImage.fImage stays the inclusion's).
TPageInclusionImagePart TPageDepot_ImagePart(TPageDepot* depot, tova_pix inclusion);
// Frees the page images' copies and the decoding, and untypes the inclusion.
// With keep, 0; otherwise, with remove entries, the page images go too and the
// answer is whether the inclusion holds no content (the caller then removes
// it), else 1.
int32_t TPageDepot_TidyImageInclusion(TPageDepot* depot, tova_pix inclusion, int32_t keep, int32_t remove_entries);

// ---- Page images --------------------------------------------------------------------------------
// An inline page image of the inclusion for the key (one already there is
// used again); nil without memory.
tova_pix TPageDepot_AddPageImage(TPageDepot* depot, tova_pix inclusion, uintptr_t element, uintptr_t key,
                                 tova_bool image_button);
void TPageDepot_RemovePageImage(TPageDepot* depot, tova_pix page_image);
TPageImage TPageDepot_ReadPageImage(TPageDepot* depot, tova_pix page_image);
// The layout element that shows the page image (0: none, while it is not laid out).
void TPageDepot_SetPageImageElement(TPageDepot* depot, tova_pix page_image, uintptr_t element);
// An element given a new source leaves its page image: kept, as the boxes
// that still show it draw it until they are made again, with no element and
// as if it had heard nothing, so that the same source found again hears its
// picture's load or error as any new source does.
void TPageDepot_LeavePageImage(TPageDepot* depot, tova_pix page_image);

// ---- Image entries ------------------------------------------------------------------------------
// What finds an element's page image (kind 0) or a plug-in's embed (kind 1)
// again: the entry's kind, the element key and the page image or embed.
enum : int32_t { TOVA_PAGEIMAGEENTRY_IMAGE = 0, TOVA_PAGEIMAGEENTRY_PLUGIN = 1 };
struct TPageImageEntry {
    int32_t fKind;
    uintptr_t fKey;
    tova_pix fItem;
};
// How an entry is looked for: a kind-0 entry of the page image, a kind-1
// entry of the embed, any entry of the element key, a kind-1 entry whose
// embed's instance is the key.
enum : int32_t {
    TOVA_PAGEIMAGEENTRY_FIND_IMAGE = 0,
    TOVA_PAGEIMAGEENTRY_FIND_PLUGIN = 1,
    TOVA_PAGEIMAGEENTRY_FIND_KEY = 2,
    TOVA_PAGEIMAGEENTRY_FIND_INSTANCE = 3,
};
// What of a kind-0 entry is asked for: its page image, the layout element
// that stands for the image's item, the element recorded in the page image,
// and that element's event target.
enum : int32_t {
    TOVA_PAGEIMAGEENTRY_GET_IMAGE = 0,
    TOVA_PAGEIMAGEENTRY_GET_LAYOUTITEM = 1,
    TOVA_PAGEIMAGEENTRY_GET_ELEMENT = 2,
    TOVA_PAGEIMAGEENTRY_GET_EVENTTARGET = 3,
};
// A new entry chained last; nil without memory.
tova_pix TPageDepot_NewImageEntry(TPageDepot* depot, int32_t kind, uintptr_t key, tova_pix item);
TPageImageEntry TPageDepot_ReadImageEntry(TPageDepot* depot, tova_pix entry);
// The first entry that matches the key as `how` asks; nil when none. An
// element key's entry is found without a walk unless another key folds to
// the same tally key.
tova_pix TPageDepot_FindImageEntry(TPageDepot* depot, uintptr_t key, int32_t how);
// The depot's current image entry is cleared when it is the page image's.
void TPageDepot_ForgetImageEntry(TPageDepot* depot, tova_pix page_image);
// What `which` asks of a kind-0 entry; 0 for another kind or a missing link.
uintptr_t TPageDepot_ImageEntryGet(TPageDepot* depot, tova_pix entry, int32_t which);
// Removes the entry, clearing the current image entry when it is this one.
void TPageDepot_RemoveImageEntry(TPageDepot* depot, tova_pix entry);
// The item that stands for a page image in the layout: its layout element.
uintptr_t TPageDepot_ImageLayoutItem(TPageDepot* depot, tova_pix page_image);

// ---- Sizes ------------------------------------------------------------------------------------
void TPageDepot_DefaultImageLimits(TPageDepot* depot, int32_t* out_width, int32_t* out_height);
void TPageDepot_LayoutImageLimits(TPageDepot* depot, int32_t* out_width, int32_t* out_height);
void TPageDepot_ScaleImageSize(TPageDepot* depot, int32_t* io_width, int32_t* io_height);
// After the view changed: when a started depot's layout limits grew beyond
// the old ones, every image finds its decode size again.
void TPageDepot_ImageLimitsChanged(TPageDepot* depot, int32_t old_width, int32_t old_height);
// The decode size: a poll code (0 more data, 1 known, 3 failure).
int32_t TPageDepot_ImageDecodeSize(TPageDepot* depot, tova_pix inclusion, int32_t* out_width, int32_t* out_height);

// ---- Steps ------------------------------------------------------------------------------------
int32_t TPageDepot_ImageHeaderStep(TPageDepot* depot, tova_pix inclusion);
int32_t TPageDepot_ImageDecodeStep(TPageDepot* depot, tova_pix inclusion, tova_bool* out_progressed);
int32_t TPageDepot_ImageAnimationStep(TPageDepot* depot, tova_pix inclusion);
// The three steps of every image inclusion; the smallest delay.
// The decoding passes of the page's images within the class's budget, then
// every image's animation step; the shortest delay.
int32_t TPageDepot_StepImages(TPageDepot* depot);
// The same right after a walk of the step list that asked the pictures
// waiting for their contents' first bytes (the inclusion step), nothing
// between having fed a content: they are not asked again. A picture whose
// wait ended only then would still be opening, and no decoding pass takes
// it before the next inclusion step.
int32_t TPageDepot_StepImagesAsked(TPageDepot* depot, tova_bool waits_asked);
// The header step of an image inclusion still reading its size; its delay.
int32_t TPageDepot_StepImageHeader(TPageDepot* depot, tova_pix inclusion);

tova_bool TPageDepot_ResetImageDecode(TPageDepot* depot, tova_pix inclusion, tova_bool drop_all);
tova_bool TPageDepot_RestartImageDecode(TPageDepot* depot, tova_pix inclusion);
// Every animated image of the page starts again from its first frame; how many.
int32_t TPageDepot_RestartAnimations(TPageDepot* depot);
void TPageDepot_FailImageInclusion(TPageDepot* depot, tova_pix inclusion);

// ---- Events -----------------------------------------------------------------------------------
void TPageDepot_SendImageEvent(TPageDepot* depot, tova_pix inclusion, int32_t type);
// The page maker has finished the document: image events may go, and those
// recorded before go now.
void TPageDepot_SendPendingImageEvents(TPageDepot* depot);
void TPageDepot_SendPageImageEvent(TPageDepot* depot, tova_pix page_image, int32_t type);
// The elements that took a page image after its inclusion's load or error
// had gone (a picture given a new source, one laid out again) hear it now.
void TPageDepot_SendOwedImageEvents(TPageDepot* depot);

// The element's image gets a new source: its page image moves to the page
// image of the new inclusion, which takes its alternative text and image
// button input; the old one is dropped and its inclusion marked for pruning.
// A load or error already sent for the new inclusion is sent to it again.
// The new page image, nil without memory (the old one then stays).
tova_pix TPageDepot_MovePageImage(TPageDepot* depot, tova_pix old_page_image, tova_pix inclusion, uintptr_t element,
                                  uintptr_t key);
// A line has placed an inline image of the inclusion: the first time, its
// animation may start from now.
void TPageDepot_MarkImageLaidOut(TPageDepot* depot, tova_pix page_image);

// ---- Requests -----------------------------------------------------------------------------------
enum : uint32_t {
    TOVA_DEPOT_REQIMG_SHARE = 0x1,
    TOVA_DEPOT_REQIMG_NO_SHARE = 0x2,
    TOVA_DEPOT_REQIMG_FORCE = 0x4,  // even where that kind of image is turned off
    TOVA_DEPOT_REQIMG_RESOLVED = 0x8,
    TOVA_DEPOT_REQIMG_BACKGROUND = 0x10,
    TOVA_DEPOT_REQIMG_LISTSTYLE = 0x20,
};
enum : int32_t { TOVA_DEPOT_STOCK_NOSOURCE = 0, TOVA_DEPOT_STOCK_EMPTY = 1, TOVA_DEPOT_STOCK_NOTLOADED = 2 };
// The three stock inclusions that never load (no source, empty source, not
// loaded), made as the page starts; false without memory.
tova_bool TPageDepot_NewStockImageInclusions(TPageDepot* depot);
// The image inclusion of a URL (nil: no URL; an empty one: empty source):
// 0, TOVA_E_NOMEM or TOVA_E_INVAL.
int32_t TPageDepot_RequestImage(TPageDepot* depot, TURLString url, int32_t url_charset, uint32_t flags,
                                tova_pix* out_inclusion);
// An image inclusion without a request: failed (flags with
// TOVA_IMAGEINC_FAILED), requested (with a content) or not yet requested.
tova_pix TPageDepot_NewImageInclusion(TPageDepot* depot, TURLString url, TContent* content, uint32_t flags);
// The depot's stock inclusion of the kind, made when first asked for.
tova_pix TPageDepot_StockImageInclusion(TPageDepot* depot, int32_t kind);
// A page image counts as done for the page's load when it has no content,
// its content or its decoding has ended, it failed, or its size is known.
tova_bool TPageDepot_ImageDone(TPageDepot* depot, tova_pix inclusion);
tova_bool TPageDepot_CanSelectImage(TPageDepot* depot, tova_pix inclusion);
// The data of a picked image inclusion, through the class's procedure (none:
// a copy of the inclusion's content): a content the caller deletes, nil when
// it has none or memory runs out.
TContent* TPageDepot_ImageData(TPageDepot* depot, tova_pix inclusion);
// The inline page image that an element shows, found by its document element
// (else by its layout element); nil when the element shows none.
tova_pix TPageDepot_ElementPageImage(TPageDepot* depot, uintptr_t outline_element, uintptr_t layout_element);
// The inline page images by the elements they stand for, learnt in one walk
// of the inclusions for a caller that asks for many at once (each question
// of TPageDepot_ElementPageImage walks them all). Zeroed, it knows nothing.
struct TPageImageIndex {
    TPixTable fByKey;      // document element -> its first page image
    TPixTable fByElement;  // layout element -> its first page image
    tova_bool fLearnt;     // false: the tank had no room or two elements share a low half, questions walk
};
void TPageDepot_LearnPageImages(TPageDepot* depot, TPageImageIndex* index);
// As TPageDepot_ElementPageImage, from what the index learnt.
tova_pix TPageDepot_IndexedPageImage(TPageDepot* depot, TPageImageIndex* index, uintptr_t outline_element,
                                     uintptr_t layout_element);
void TPageDepot_ForgetPageImages(TPageImageIndex* index);

// ---- The page's images as a whole ---------------------------------------------------------------
// The page has loaded: images that wait for display decode now; how many.
int32_t TPageDepot_DecodeRemainingImages(TPageDepot* depot);
// Removes the page images dropped by source changes; an inclusion left with
// none is recycled when it has content (held, to decode again when asked),
// else removed.
void TPageDepot_PruneImages(TPageDepot* depot);
// The depot flag that a dropped page image sets for the next prune.
inline constexpr uint32_t TOVA_DEPOT_PRUNE_IMAGES = TOVA_DEPOT_RESIZE_IMAGES;

// ---- Images and the view ----------------------------------------------------------------------
// Where the page image lies (pane coordinates): 0 and an empty rectangle
// when its element has no box.
tova_bool TPageDepot_ImageEntryRect(TPageDepot* depot, tova_pix page_image, TRect* out_rect);
// Outside: no rectangle to test against is given, or the page image has no
// place or its place does not meet the rectangle.
tova_bool TPageDepot_PageImageOutside(TPageDepot* depot, tova_pix page_image, const TRect* rect);
// Whether some page image of the inclusion meets the rectangle.
tova_bool TPageDepot_ImageMeetsRect(TPageDepot* depot, tova_pix inclusion, const TRect* rect);
// Page images outside the rectangle lose their copies; an inclusion none of
// whose page images is inside gives back its decoded frames (decoded again
// when it comes back). Whether a decoder was deleted.
tova_bool TPageDepot_DropImageOutOfRect(TPageDepot* depot, tova_pix inclusion, const TRect* rect,
                                        tova_bool animations_only);
tova_bool TPageDepot_DropImagesOutOfRect(TPageDepot* depot, const TRect* rect, tova_bool animations_only);

// Held while the depot decodes or draws a picture: the browser's image-use
// guard is 1, so a memory shortage inside the work frees no picture under it.
struct TPageDepotImageUse {
    explicit TPageDepotImageUse(TPageDepot* depot);
    ~TPageDepotImageUse();
    TPageDepotImageUse(const TPageDepotImageUse&) = delete;
    TPageDepotImageUse& operator=(const TPageDepotImageUse&) = delete;
    TBrowser* fBrowser;
    int32_t fPrevious;
};

// Refresh modes: whole boxes; drop the scaled copies.
enum : uint32_t { TOVA_IMAGEREFRESH_WHOLE = 0x1, TOVA_IMAGEREFRESH_DROPCOPIES = 0x2 };
// Has the pane redraw what changed of the inclusion's page images (nil: all
// of them): whole boxes, or only the rows its current frame changed.
void TPageDepot_RefreshImageEntries(TPageDepot* depot, tova_pix inclusion, tova_pix page_image, uint32_t mode);

// The image inclusion of a URL text of the page resolved against the base
// (length -1: no URL; a text of blanks: an empty one); nil on failure.
tova_pix TPageDepot_RequestImageText(TPageDepot* depot, TURLString base, const char* text, int32_t length,
                                     uint32_t flags);
// An img element (or image button) gets a new source: its page image moves
// under the image of the new URL (TPageDepot_MovePageImage). The page image
// in and out; 0, TOVA_E_NOMEM or TOVA_E_INVAL.
int32_t TPageDepot_RebindPageImage(TPageDepot* depot, uintptr_t element, uintptr_t key, const char* text,
                                   int32_t length, tova_pix* io_page_image);

// ---- Late sizes and deferred loading ------------------------------------------------------------
// Relayout modes: the page's own size of the box no longer holds; lay the box
// out again even where its size seems settled.
enum : int32_t { TOVA_RELAYOUT_DROP_PAGE_SIZE = 0x1, TOVA_RELAYOUT_FORCE = 0x2 };
// The page image's box is formatted again from its line (its picture size
// came after the box was laid out); whether the layout marked anything.
tova_bool TPageDepot_RelayoutImageEntry(TPageDepot* depot, tova_pix page_image, int32_t mode);
// Every inline page image of the inclusion; counted in fDecodeCount when
// anything was marked.
tova_bool TPageDepot_RelayoutImageEntries(TPageDepot* depot, tova_pix inclusion);
// Drawing or the view reached a page image that was not requested while the
// page was made (a request margin of 0 or more): it is requested now;
// whether it was.
tova_bool TPageDepot_RequestImageOnDisplay(TPageDepot* depot, tova_pix page_image);
// The not-requested image of the page image is fetched: the page image (and,
// with all, every page image of the same URL not yet requested; else those
// with an element) moves under the inclusion that loads it. That inclusion,
// or nil when nothing was requested.
tova_pix TPageDepot_RequestDeferredImage(TPageDepot* depot, tova_pix page_image, tova_bool all);
// The load-image command: as RequestDeferredImage, and the pane's images in
// view are shown again. 1 when something was requested.
int32_t TPageDepot_LoadDeferredImage(TPageDepot* depot, tova_pix page_image, tova_bool all);
// Page images of the inclusion (every image inclusion) that lie in the
// rectangle are requested on display.
void TPageDepot_RequestImagesInRect(TPageDepot* depot, tova_pix inclusion, const TRect* rect);
void TPageDepot_RequestAllImagesInRect(TPageDepot* depot, const TRect* rect);
