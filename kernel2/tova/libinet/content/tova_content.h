// Content requests, contents and stream contents.
//
// A request is a plain record its caller owns (moved by copying and clearing
// the source); it keeps its own references until cleared. A content is one
// user's handle on a shared load with the user's own fragment, referer, MIME
// type and decoded image; a stream content reads the load's body as it
// arrives and may drop what it has read.
#pragma once

#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libinet/content/tova_content_record.h"
#include "tova/libinet/content/tova_content_reader.h"
#include "tova/libinet/content/tova_content_request.h"
#include "tova/libtova/util/tova_content_imageinfo.h"

namespace tova2 {

struct TMultiContent;

// ---- Contents -----------------------------------------------------------------------------

// The hub has no image hook.
inline constexpr int32_t TOVA_CONTENT_E_NO_IMAGE_HOOK = -11;

// The record is tova_content_record.h's.
int32_t TContent_OpenForRequest(TContentHub* hub, TContentRequest* request, TContent** out_content);
[[nodiscard]] TContent* Content_Create(TContentHub* hub, const TContentRequest* request);
void TContent_Reset(TContent* content);
void TContent_AttachSpec(TContent* content, TContentSpec* spec);
[[nodiscard]] TContent* TContent_Duplicate(const TContent* content);
void TContent_Release(TContent* content);

// What is kept of a content that is let go: its load (one reference more)
// and its own MIME type; the oldest handsets keep nothing else, the others
// also its option flags and a copy of its fragment.
struct TContentReference {
    TContentSpec* fSpec;
    int32_t fMIMEType;  // -1: none of its own
    uint32_t fFlags;    // 0 in the oldest build
    TString fFragment;  // nil none, and always in the oldest build
};
// 0, or TOVA_E_NOMEM with nothing held.
int32_t TContent_NewReference(const TContent* content, TContentReference** out_record);
void TContent_ReleaseReference(TContentReference* record);
int32_t Content_CreateForWriting(TContentHub* hub, TURLString url, int32_t mime_type, int32_t charset,
                                 uint32_t flags, TContent** out_content);
// The browser's form of the above: the content the engine fills itself, of
// charset not decided; nil without memory.
[[nodiscard]] TContent* Content_NewForURL(TContentHub* hub, TURLString url, int32_t mime_type, uint32_t flags);
tova_bool TContent_AppendData(TContent* content, const char* bytes, int32_t length);
// 0 when the text cannot be written (no memory).
tova_bool TContent_WriteText(TContent* content, const char* text, int32_t length);
void TContent_FinishWrite(TContent* content);
// The progress bits of the load (1 for a done content).
int32_t TContent_Progress(TContent* content, int32_t* out_sleep);

tova_bool TContent_StoreFragment(TContent* content, TString fragment, int32_t charset);
tova_bool TContent_StoreFragmentSS(TContent* content, const char* bytes, int32_t length, int32_t charset);
TString TContent_FragmentText(const TContent* content);
[[nodiscard]] TString TContent_UnescapedFragment(const TContent* content);
int32_t TContent_FragmentCharSetID(const TContent* content);
[[nodiscard]] TURLString TContent_MakeURLWithFragment(const TContent* content, int32_t* out_charset);

void TContent_StoreContentType(TContent* content, int32_t type, tova_bool content_only);
void TContent_SetFlagBits(TContent* content, uint32_t bits, tova_bool clear);
// The content keeps a reference of its own.
void TContent_SetMultiContent(TContent* content, TMultiContent* multi);
void TContent_StoreCacheMode(TContent* content, uint32_t mode);
void TContent_StoreReferer(TContent* content, TURLString referer);
TURLString TContent_Referer(const TContent* content);

tova_bool TContent_HasImageType(const TContent* content);
int32_t TContent_ImageInfo(TContent* content, tova_handle* out_image, TContentImageInfo* out_info);
tova_bool TContent_HasImageInfo(const TContent* content);
int32_t TContent_ImageFormat(const TContent* content);
intptr_t TContent_ImageInfoValue(const TContent* content, int32_t which);
int32_t TContent_ExpectedLength(const TContent* content);
[[nodiscard]] TString TContent_TextString(const TContent* content);

uint32_t TContent_By(const TContent* content);
void TContent_DoNotCache(TContent* content);
int32_t TContent_ErrorCode(const TContent* content);
int32_t TContent_HeaderCharSet(const TContent* content);
TString TContent_HTTPHeader(const TContent* content);
tova_bool TContent_IsAbort(const TContent* content);
tova_bool TContent_IsError(const TContent* content);
tova_bool TContent_IsComplete(const TContent* content);
tova_bool TContent_IsHTTPS(const TContent* content);
tova_bool TContent_IsSecure(const TContent* content);
int32_t TContent_MakeFileName(const TContent* content, TString* out_name);
int32_t TContent_MakeDispositionFileName(const TContent* content, TString* out_name);
int32_t TContent_StatusCode(const TContent* content);
void TContent_Time(const TContent* content, TTimeStamp* out_time);
TURLString TContent_URL(const TContent* content);
tova_bool TContent_CheckDone(const TContent* content);
void TContent_Abort(TContent* content);
int32_t TContent_ContentType(const TContent* content);
int32_t TContent_ContentLength(const TContent* content);
int32_t TContent_CurrentLength(const TContent* content);
tova_vhandle TContent_Content(const TContent* content);

// ---- Stream contents ----------------------------------------------------------------------

struct TStreamContent {
    TContentSpec* fSpec;
    uint32_t fBy;
    TURLString fReferer;
    int32_t fOwnType;
};

int32_t StreamContent_Create(TContentHub* hub, const TContent* content, TStreamContent** out_stream);
// A stream over the content's load, in the content's hub; 0 or TOVA_E_NOMEM.
int32_t StreamContent_FromContent(const TContent* content, TStreamContent** out_stream);
void TStreamContent_Release(TStreamContent* stream);
tova_bool TStreamContent_CheckDone(const TStreamContent* stream);
tova_vhandle TStreamContent_Content(const TStreamContent* stream);
int32_t TStreamContent_ContentLength(const TStreamContent* stream);
int32_t TStreamContent_CurrentLength(const TStreamContent* stream);
void TStreamContent_DoNotCache(TStreamContent* stream);
int32_t TStreamContent_ErrorCode(const TStreamContent* stream);
TString TStreamContent_HTTPHeader(const TStreamContent* stream);
int32_t TStreamContent_HeaderCharSet(const TStreamContent* stream);
tova_bool TStreamContent_IsAbort(const TStreamContent* stream);
tova_bool TStreamContent_IsError(const TStreamContent* stream);
tova_bool TStreamContent_IsComplete(const TStreamContent* stream);
tova_bool TStreamContent_IsHTTPS(const TStreamContent* stream);
tova_bool TStreamContent_IsSecure(const TStreamContent* stream);
int32_t TStreamContent_MakeFileName(const TStreamContent* stream, TString* out_name);
int32_t TStreamContent_MakeDispositionFileName(const TStreamContent* stream, TString* out_name);
int32_t TStreamContent_StatusCode(const TStreamContent* stream);
void TStreamContent_Time(const TStreamContent* stream, TTimeStamp* out_time);
TURLString TStreamContent_URL(const TStreamContent* stream);
int32_t TStreamContent_ContentType(const TStreamContent* stream);
const char* TStreamContent_LockData(TStreamContent* stream);
void TStreamContent_UnlockData(TStreamContent* stream);
void TStreamContent_Abort(TStreamContent* stream);
int32_t TStreamContent_AvailLength(const TStreamContent* stream);
void TStreamContent_SetWindowSize(TStreamContent* stream, int32_t size);
int32_t TStreamContent_Consume(TStreamContent* stream, int32_t count);

}  // namespace tova2
