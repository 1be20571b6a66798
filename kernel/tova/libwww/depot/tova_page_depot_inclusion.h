// Page depot: page inclusions, the sub-resources of a page shared by URL, and
// the virus check of the page's URLs and of its style sheets and scripts.
//
// An inclusion is requested once per URL and type and can be shared by a
// second request, as it is or as a clone of its content. Inclusions that hold
// a content survive a reload (the depot is tidied keeping them), untyped, so
// that the next page finds what this one loaded.
#pragma once

#include "tova/libwww/depot/tova_page_depot.h"

struct TContentRequest;
struct TContent;
struct TStreamContent;
struct TVirusChecker;

enum : int16_t {
    TOVA_PAGEINCL_UNTYPED = -1,
    TOVA_PAGEINCL_TYPE_IMAGE = 0,
    TOVA_PAGEINCL_TYPE_NPSTREAM = 1,
    TOVA_PAGEINCL_TYPE_STYLE = 2,
    TOVA_PAGEINCL_TYPE_SCRIPT = 3,
    TOVA_PAGEINCL_TYPE_OBJECT = 4,
    TOVA_PAGEINCL_TYPE_CALLBACK = 5,
    TOVA_PAGEINCL_TYPES = 7,  // 6 has no record
};

enum : uint32_t {
    TOVA_PAGEINCL_FLAG_DONE = 0x1,
    TOVA_PAGEINCL_FLAG_NOT_COUNTED = 0x4,
    TOVA_PAGEINCL_FLAG_QUEUED = 0x8,
    TOVA_PAGEINCL_FLAG_WAIT_SHARE = 0x10,
    TOVA_PAGEINCL_FLAG_DROP = 0x20,
    TOVA_PAGEINCL_FLAG_RELEASED = 0x40,
    TOVA_PAGEINCL_FLAG_STEPPING = 0x80,  // on the depot's step list
    TOVA_PAGEINCL_FLAG_WAITING = 0x100,  // ... waiting there for its content's first bytes
    TOVA_PAGEINCL_FLAG_NOT_LOADING = 0x200,  // passed by the question whether sub-resources load
    TOVA_PAGEINCL_FLAG_COUNTED_RUN = 0x400,  // taken into the progress figures' run (TPageDepotCountedRun)
};

enum : uint32_t {
    TOVA_PAGEINCL_VIRUS_LEVEL = 0x0F,
    TOVA_PAGEINCL_VIRUS_ANSWERED = 0x10,
    TOVA_PAGEINCL_POSTED_DETECTVIRUS = 0x20,
    TOVA_PAGEINCL_VIRUS_TAKEN = 0x40,
    TOVA_PAGEINCL_VIRUS_CHECK_ENDED = 0x80,
    TOVA_PAGEINCL_VIRUS_CHECK_STARTED = 0x100,
    TOVA_PAGEINCL_VIRUS_FOUND = 0x200,
};

// The request flags a page's own fetches carry: its pictures, its objects' data.
enum : uint32_t {
    TOVA_DEPOT_IMAGE_REQUEST_FLAGS = 0x120,
    TOVA_DEPOT_OBJECT_REQUEST_FLAGS = 0x160,
};

enum : int32_t {
    TOVA_DEPOT_REQINCL_SHARE_ALL = 0,
    TOVA_DEPOT_REQINCL_SHARE_CONT = 1,
    TOVA_DEPOT_REQINCL_SHARE_NONE = 2,
};

// Abort mask bits by inclusion type.
enum : uint32_t {
    TOVA_PAGEINCL_MASK_IMAGE = 0x1,
    TOVA_PAGEINCL_MASK_NPSTREAM = 0x2,
    TOVA_PAGEINCL_MASK_STYLE = 0x4,
    TOVA_PAGEINCL_MASK_SCRIPT = 0x8,
    TOVA_PAGEINCL_MASK_CALLBACK = 0x10,
    TOVA_PAGEINCL_MASK_OBJECT = 0x20,
};

#define TOVA_DEPOT_RECORD __attribute__((packed, aligned(4)))

// The base record of every type.
struct TOVA_DEPOT_RECORD TPageInclusion {
    int16_t fAllocKind;  // the type the item was made for: it fixes the item's size
    int16_t fInclusionType;
    TFixedString fURL;   // interned: URLs compare as handles; an empty string when there was none
    TContent* fContent;
    uint32_t fInclusionFlag;
    uint32_t fVirusFlag;
    uint32_t fRequestFlag;  // of the last request, for one made again after a virus notice
    TVirusChecker* fDataChecker;
    int32_t fExpectedType;  // MIME type id the requester expects, -1 any
    int32_t fCheckedLength;  // how far the data check has read the content
};

// The image part of an image inclusion (and the size of an object's record).
struct TOVA_DEPOT_RECORD TPageInclusionImagePart {
    uint32_t fFlag;
    int32_t fState;
    TImageDecoderClass* fDecoderClass;
    TImageDecoder fDecoder;
    int32_t fWidth;
    int32_t fHeight;
    int32_t fNaturalWidth;
    int32_t fNaturalHeight;
    TWWWImage fImage;
    int32_t fNextFrameTime;
    int32_t fFramesAhead;
    int32_t fFramesWanted;
    int32_t fAnimationFrame;
    int32_t fPartNumber;
};
struct TOVA_DEPOT_RECORD TPageInclusionImage {
    TPageInclusion fBase;
    TPageInclusionImagePart fImage;
};

// The plug-in host's stream part of a plug-in stream inclusion.
struct TOVA_DEPOT_RECORD TPageInclusion_NPStream {
    TPageInclusion fBase;
    // Driven by the plug-in host's TNSPlugin_StreamStep.
    uint32_t fFlags;
    int32_t fState;
    uint16_t fStreamType;
    tova_pix fNPInstancePix;
    void* fNPStream;  // the NPStream handed to the plug-in, owned while it is delivered
    int32_t fDelivered;
    void* fNotifyData;
    tova_pix fTmpFile;
    // Read from in place of the content by an instance in stream-content mode, nil else.
    TStreamContent* fStreamContent;
    tova_pix fPageEmbedPix;
};

using TPageInclusionReleaseProc = void (*)(uintptr_t argument);
struct TOVA_DEPOT_RECORD TPageInclusionCallback {
    TPageInclusion fBase;
    uintptr_t fArgument;
    TPageInclusionReleaseProc fRelease;  // called with the argument when the inclusion is untyped
};

// The record size of a type (0 for a type that has none).
int32_t TPageDepot_InclusionRecordSize(int32_t type);

// Match procedure of TPageDepot_FindInclusion: 1 takes the inclusion.
using TPageInclusionMatchProc = int32_t (*)(TPageDepot* depot, tova_pix pix, TPageInclusion* inclusion, void* user);
struct TPageInclusionMatch {
    int32_t fKind;
    TFixedString fURL;
    int32_t fValue;
    TContent* fContent;
};

tova_pix TPageDepot_FindInclusion(TPageDepot* depot, tova_pix start, TPageInclusionMatchProc match, void* user);
tova_pix TPageDepot_MatchInclusion(TPageDepot* depot, tova_pix start, TPageInclusionMatch* match);
tova_pix TPageDepot_FindInclusionByURL(TPageDepot* depot, int32_t type, TFixedString url, tova_bool loose);
int32_t TPageDepot_NewInclusion(TPageDepot* depot, int32_t type, int32_t expected_type, TFixedString url,
                                TContent* content, uint32_t flags, tova_pix* out_pix);
int32_t TPageDepot_InclusionType(TPageDepot* depot, tova_pix pix);
int32_t TPageDepot_SetInclusionType(TPageDepot* depot, tova_pix pix, int32_t type);
int32_t TPageDepot_RequestInclusion(TPageDepot* depot, TContentRequest* request, int32_t type, int32_t expected_type,
                                    int32_t share_mode, tova_pix* out_pix);
int32_t TPageDepot_StartInclusionRequest(TPageDepot* depot, TContentRequest* request, int32_t type,
                                         int32_t expected_type, tova_pix pix);
int32_t TPageDepot_OpenInclusion(TPageDepot* depot, void* glue, tova_pix pix, uint32_t request_flags);
// The inclusion's delivered content goes as a clone to those waiting to share
// it (1, or 0 when a clone could not be made); without a content they stop
// waiting (1).
int32_t TPageDepot_ShareInclusionContent(TPageDepot* depot, tova_pix pix);
int32_t TPageDepot_IsInclusionReady(TPageDepot* depot, tova_pix pix);
TContent* TPageDepot_InclusionContent(TPageDepot* depot, tova_pix pix);
// An inclusion without a content takes a clone of the pane's current one
// (its page's own URL needs no second fetch); false when it has none and
// none could be made.
tova_bool TPageDepot_TakePaneContentClone(TPageDepot* depot, tova_pix pix);
// The window's progress record as the inclusions fill it.
struct TPageWindowProgress {
    uint32_t fFlag;  // 0x4 complete
    TFixedString fLoadingURLs[16];
    int32_t fLoadingCount;
};
void TPageDepot_CheckWindowProgress(TPageDepot* depot, TPageWindowProgress* progress);
int32_t TPageDepot_AllInclusionsLoaded(TPageDepot* depot);
// Whether a picture or a plug-in's stream that was asked for is still on its
// way; a picture left to be fetched when it comes into view is not, nor an
// animation whose data has all come.
tova_bool TPageDepot_SubresourcesLoading(TPageDepot* depot);
void TPageDepot_ReleaseInclusionContent(TPageDepot* depot, tova_pix pix);
void TPageDepot_TidyInclusionPix(TPageDepot* depot, tova_pix pix);
void TPageDepot_TidyInclusions(TPageDepot* depot, int32_t keep);
void TPageDepot_UntypeInclusion(TPageDepot* depot, tova_pix pix);
uint32_t TPageDepot_InclusionTypeInMask(int32_t type, uint32_t mask);
int32_t TPageDepot_RequestStyleOrScript(TPageDepot* depot, TFixedString url, int32_t mime_type, tova_pix* out_pix);
int32_t TPageDepot_RequestScript(TPageDepot* depot, TFixedString url, tova_pix* out_pix);
int32_t TPageDepot_RequestObjectData(TPageDepot* depot, TFixedString base_url, const char* text, int32_t length,
                                     tova_pix* out_pix);
// Marks and drops the script inclusions that no script uses.
void TPageDepot_DropIdleScriptInclusions(TPageDepot* depot);

int32_t TPageDepot_CheckRequestURL(TPageDepot* depot, TContentRequest* request);
void TPageDepot_CheckInclusionData(TPageDepot* depot, tova_pix pix);
int32_t TPageDepot_PostVirusNotices(TPageDepot* depot);
int32_t TPageDepot_NotifyVirusCheckResult(TPageDepot* depot, TFixedString url, int32_t code);
int32_t TPageDepot_FinishPageVirusCheck(TPageDepot* depot);

// The record of the inclusion, locked by the caller, was written: it joins the
// step list unless it is on it.
void TPageDepot_WakeInclusion(TPageDepot* depot, tova_pix pix, TPageInclusion* locked);
// Room for one more inclusion on the step list: false when the tank has none.
tova_bool TPageDepot_ReserveStepList(TPageDepot* depot);
// Whether the content the entry waits for has bytes or has ended: the
// inclusion then no longer waits.
tova_bool TPageDepot_WaitEnded(TPageDepot* depot, int32_t entry);
// Calls visit(pix) for each inclusion of the step list (every inclusion when
// the list was lost), those that join meanwhile included. Not asking the
// waiting ones leaves them waiting: for a walk right after one that asked,
// with nothing between that feeds a content.
template <typename Visit>
void TPageDepot_EachSteppingInclusion(TPageDepot* depot, Visit visit, bool ask_waiting = true)
{
    if (depot->fStepList.fLost) {
        for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix; pix = TTree_Next(&depot->fTree, pix))
            visit(pix);
        return;
    }
    for (int32_t i = 0; i < depot->fStepList.fCount; ++i) {
        const TPageDepotStepEntry entry = depot->fStepList.fItems[i];
        if (entry.fPix && (!entry.fWaitingFor || (ask_waiting && TPageDepot_WaitEnded(depot, i)))) visit(entry.fPix);
    }
}
// Inclusions the steps find settled leave the step list: nothing but a write
// of their record can give their steps work again. Pictures whose content has
// brought nothing yet wait on their entries.
void TPageDepot_PruneStepList(TPageDepot* depot);
// Empties the step list and gives its memory back (the bag goes).
void TPageDepot_FreeStepList(TPageDepot* depot);

// The inclusions' part of the progress step: finished contents leave the
// window's progress, then each type runs its step; the smallest delay.
int32_t TPageDepot_StepInclusions(TPageDepot* depot, int32_t quick);
