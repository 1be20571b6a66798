// The operator downloader: transfers outside the browser's panes, each held
// in a download container that reports its progress to listeners, with the
// range record of a partial transfer.
#pragma once

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_streamcontent.h"
#include "tova/libtova/coll/tova_coll_tree.h"

struct TBrowser;
struct TBK2DLCont;

// What a caller keeps of a partial transfer between attempts; the strings
// and the URL reference belong to the record.
struct TRangeInfo {
    TURLString fURL;
    TString fLastModified;
    TString fType;
    TString fResponseMIMEType;
    int32_t fSize;  // 0 or less: unknown
    int32_t fOffset;
    TString fDate;
    TString fIfUnmodifiedSince;
};

void TRangeInfo_Clear(TRangeInfo* self);
void TRangeInfo_Finalize(TRangeInfo* self);
[[nodiscard]] int32_t TRangeInfo_Copy(const TRangeInfo* source, TRangeInfo* target);
int32_t TRangeInfo_SetOffset(TRangeInfo* self, int32_t offset);
int32_t TRangeInfo_SetSize(TRangeInfo* self, int32_t size);
int32_t TRangeInfo_FromHeader(TRangeInfo* self, const char* header, int32_t length);
int32_t TRangeInfo_FromStreamContent(TRangeInfo* self, TStreamContent* stream);
int32_t TRangeInfo_FromContent(TRangeInfo* self, TContent* content);
// "bytes=offset-[size-1]"; nil when memory runs out.
[[nodiscard]] TString TRangeInfo_MakeRangeValue(const TRangeInfo* self);

// What the caller already did to a request.
enum : uint32_t {
    TOVA_RANGEINFO_REQUEST_INITIALIZED = 0x1,
    TOVA_RANGEINFO_REQUEST_RANGE = 0x2,
    TOVA_RANGEINFO_REQUEST_VALIDATOR = 0x4,
};
int32_t TRangeInfo_AddRequestHeaders(const TRangeInfo* self, TContentRequest* request, TContentClass* klass,
                                     uint32_t flags);

enum : int32_t {
    TOVA_BK2DL_EVENT_OPENED = 1,
    TOVA_BK2DL_EVENT_HEADER = 2,
    TOVA_BK2DL_EVENT_DATA = 3,
    TOVA_BK2DL_EVENT_PROGRESS = 4,
    TOVA_BK2DL_EVENT_ABORTED = 5,
    TOVA_BK2DL_EVENT_FAILED = 6,
    TOVA_BK2DL_EVENT_COMPLETED = 7,
    TOVA_BK2DL_EVENT_CLOSED = 8,
    TOVA_BK2DL_EVENT_WINDOW_STARTED = 9,
    TOVA_BK2DL_EVENT_WINDOW_DONE = 10,
};

using TBK2DLEventProc = void (*)(void* user, TBK2DLCont* container, int32_t event, void* object);

// Two listeners are the same when both members are.
struct TBK2DLListener {
    void* fUser;
    TBK2DLEventProc fProc;
};

struct TBK2DLRequest {
    TContentRequest fRequest;
    TBK2DLListener fListener;
};

struct TBK2Downloader {
    TBrowser* fBrowser;
    TContentClass* fContentClass;  // the browser's, through which requests open
    uint32_t fFlags;
    tova_pix fContainerRoot;
    tova_pix fWindowRoot;
    TTree fTree;
    uint32_t fSerial;  // the opening number of the last container made
};

enum : uint32_t {
    TOVA_BK2DLCONT_FLAG_OPENED = 0x1,
    TOVA_BK2DLCONT_FLAG_HEADER_AVAIL = 0x2,
    TOVA_BK2DLCONT_FLAG_DATA_AVAIL = 0x4,
    TOVA_BK2DLCONT_FLAG_DONE = 0x8,
    TOVA_BK2DLCONT_MASK_PROGRESS = 0xF,
    TOVA_BK2DLCONT_FLAG_RANGE = 0x10,
    TOVA_BK2DLCONT_FLAG_STREAM = 0x20,
    TOVA_BK2DLCONT_FLAG_RESUMED = 0x40,
};

struct TBK2DLCont {
    TContent* fContent;
    TStreamContent* fStreamContent;
    TBK2Downloader* fDownloader;
    TRangeInfo* fRangeInfo;
    tova_pix fNode;
    int32_t fReceived;
    uint32_t fFlags;
    uint32_t fSerial;
};

// The browser may be nil for a downloader over a content class of its own.
[[nodiscard]] tova_bool TBK2Downloader_Initialize(TBK2Downloader* self, TBrowser* browser);
void TBK2Downloader_Finalize(TBK2Downloader* self);
int32_t TBK2Downloader_Open(TBK2Downloader* self, TBK2DLRequest* request, const TRangeInfo* range,
                            TBK2DLCont** out_container);
int32_t TBK2Downloader_Progress(TBK2Downloader* self);
int32_t TBK2Downloader_CountContainers(TBK2Downloader* self, const TBK2DLListener* listener);
TBK2DLCont* TBK2Downloader_NthContainer(TBK2Downloader* self, const TBK2DLListener* listener, int32_t n);
void TBK2Downloader_StopContainers(TBK2Downloader* self, const TBK2DLListener* listener);
void TBK2Downloader_DeleteContainers(TBK2Downloader* self, const TBK2DLListener* listener);

int32_t TBK2DLRequest_InitWithURL(TBK2DLRequest* self, TBK2Downloader* downloader, TURLString url,
                                  const TBK2DLListener* listener);
int32_t TBK2DLRequest_InitByMove(TBK2DLRequest* self, TContentRequest* source, const TBK2DLListener* listener);
int32_t TBK2DLRequest_InitFromContainer(TBK2DLRequest* self, TBK2DLCont* container, const TBK2DLListener* listener);
void TBK2DLRequest_Tidy(TBK2DLRequest* self);

TContent* TBK2DLCont_Content(const TBK2DLCont* self);
TStreamContent* TBK2DLCont_StreamContent(const TBK2DLCont* self);
int32_t TBK2DLCont_ContentType(const TBK2DLCont* self);
int32_t TBK2DLCont_ContentLength(const TBK2DLCont* self);
// The response as the content or stream content has it.
TString TBK2DLCont_HTTPHeader(const TBK2DLCont* self);
int32_t TBK2DLCont_StatusCode(const TBK2DLCont* self);
int32_t TBK2DLCont_ErrorCode(const TBK2DLCont* self);
tova_bool TBK2DLCont_IsError(const TBK2DLCont* self);
TContentSpec* TBK2DLCont_ContentSpec(const TBK2DLCont* self);
// The body's announced length; the bytes received when none was announced.
int32_t TBK2DLCont_ExpectedLength(const TBK2DLCont* self);
tova_bool TBK2DLCont_IsStream(const TBK2DLCont* self);
tova_bool TBK2DLCont_IsResumed(const TBK2DLCont* self);
tova_bool TBK2DLCont_HasRangeInfo(const TBK2DLCont* self);
tova_bool TBK2DLCont_IsDone(const TBK2DLCont* self);
int32_t TBK2DLCont_MakeStream(TBK2DLCont* self);
tova_bool TBK2DLCont_SetWindowSize(TBK2DLCont* self, int32_t size);
int32_t TBK2DLCont_Consume(TBK2DLCont* self, int32_t count);
int32_t TBK2DLCont_AvailLength(const TBK2DLCont* self);
const char* TBK2DLCont_LockData(TBK2DLCont* self);
void TBK2DLCont_UnlockData(TBK2DLCont* self);
int32_t TBK2DLCont_RangeOffset(const TBK2DLCont* self, int32_t* out_offset);
int32_t TBK2DLCont_RangeRemaining(const TBK2DLCont* self, int32_t* out_remaining);
int32_t TBK2DLCont_SetRange(TBK2DLCont* self, int32_t first, int32_t last);
int32_t TBK2DLCont_SetRangeType(TBK2DLCont* self, const char* text, int32_t length);
int32_t TBK2DLCont_SetRangeValidator(TBK2DLCont* self, const char* text, int32_t length);
void TBK2DLCont_RewindHeader(TBK2DLCont* self);
int32_t TBK2DLCont_HasContentRange(const char* header, int32_t length);
int32_t TBK2DLCont_GetRangeInfo(TBK2DLCont* self, TRangeInfo* out_info);
int32_t TBK2DLCont_CheckPartial(TBK2DLCont* self, const char* header, int32_t length, tova_bool final);
// The same two over a header string; an empty header has no range.
int32_t TBK2DLCont_CheckPartialHeader(TBK2DLCont* self, TString header, tova_bool final);
bool TBK2DLCont_HeaderHasContentRange(TString header);
int32_t TBK2DLCont_Stop(TBK2DLCont* self);
// A further listener, heard after those there; -6 without memory.
int32_t TBK2DLCont_AddListener(TBK2DLCont* self, const TBK2DLListener* listener);
void TBK2DLCont_RemoveListener(TBK2DLCont* self, const TBK2DLListener* listener);
// An event of something the container shows (the download window's 9 and 10).
void TBK2DLCont_Report(TBK2DLCont* self, int32_t event, void* object);
void TBK2DLCont_Delete(TBK2DLCont* self);
