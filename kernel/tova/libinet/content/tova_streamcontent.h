// Stream contents and content inputs: two ways of reading a content while it
// loads. A stream content consumes the body from its front (and so makes the
// load uncacheable), a window bounding how far the writer runs ahead; while
// other contents share the load it only reads on, so that each of them keeps
// the whole body, and drops nothing until it is alone on the load again; a
// content input feeds the body to a consumer procedure as it arrives, raw or
// converted into the engine's text charset, with byte-order marks skipped,
// pushed-back text and restarts after a charset change.
#pragma once

#include "tova/libinet/content/tova_content.h"

struct TContentSniffer;

struct TStreamContent {
    TContentSpec* fContentSpec;
    uint32_t fRequestFlag;
    TURLString fReferer;
    int32_t fURLCharSet;
    int32_t fRequestedType;
    TMultiContent* fMultiContent;
    int32_t fPosition;      // the bytes this stream consumed, counted from the start of the data
    int16_t fAloneCount;    // the load's owner count at which no one but this stream reads its body
    int32_t fWindowSize;    // the window asked for, lent to the load only while the stream is alone
};

int32_t TContent_NewStreamContent(TContentClass* klass, TContent* content, TStreamContent** out_stream);
void TStreamContent_Delete(TStreamContent* self);
tova_bool TStreamContent_CheckDone(const TStreamContent* self);
tova_vhandle TStreamContent_Content(const TStreamContent* self);
int32_t TStreamContent_ContentLength(const TStreamContent* self);
int32_t TStreamContent_CurrentLength(const TStreamContent* self);
// The whole entity's announced length, -1 unknown.
int32_t TStreamContent_EntityLength(const TStreamContent* self);
int32_t TStreamContent_ErrorCode(const TStreamContent* self);
int32_t TStreamContent_StatusCode(const TStreamContent* self);
TString TStreamContent_HTTPHeader(const TStreamContent* self);
int32_t TStreamContent_HeaderCharSet(const TStreamContent* self);
tova_bool TStreamContent_IsAbort(const TStreamContent* self);
tova_bool TStreamContent_IsError(const TStreamContent* self);
tova_bool TStreamContent_IsComplete(const TStreamContent* self);
tova_bool TStreamContent_IsHTTPS(const TStreamContent* self);
TCertList* TStreamContent_CertList(const TStreamContent* self);
inline tova_bool TStreamContent_IsSecure(const TStreamContent* self)
{
    return TStreamContent_CertList(self) ? tova_true : tova_false;
}
int32_t TStreamContent_MakeDispositionFileName(const TStreamContent* self, TString* out_string);
int32_t TStreamContent_MakeFileName(const TStreamContent* self, TString* out_string);
void TStreamContent_Time(const TStreamContent* self, TTime* out_time);
TURLString TStreamContent_URL(const TStreamContent* self);
TURLString TStreamContent_Referer(TStreamContent* self);
void TStreamContent_DoNotCache(TStreamContent* self);
// -2 while the spec's type is not settled.
int32_t TStreamContent_ContentType(const TStreamContent* self);
int32_t TStreamContent_AvailLength(const TStreamContent* self);
int32_t TStreamContent_Consume(TStreamContent* self, int32_t count);
void TStreamContent_SetWindowSize(TStreamContent* self, int32_t size);
// The first unconsumed byte; nil without a body.
const char* TStreamContent_LockData(const TStreamContent* self);
void TStreamContent_UnlockData(const TStreamContent* self);
void TStreamContent_Abort(TStreamContent* self);

// ---- Content inputs ----------------------------------------------------------------------
struct TContentInput;

// Consumer result bits.
enum : int32_t {
    TOVA_CONTENTINPUT_DONE = 1,
    TOVA_CONTENTINPUT_ERROR = 2,
    TOVA_CONTENTINPUT_RESTART = 4,
};

// (content, data, in: bytes available / out: bytes taken, position, charset, last, consumer data).
using TContentInputConsumer = int32_t (*)(TContent* content, const char* data, int32_t* io_length, int32_t position,
                                          int32_t charset, tova_bool last, void* consumer_data);
using TContentInputFeedProc = int32_t (*)(TContentInput* self);
using TContentInputTidyProc = void (*)(TContentInput* self);
using TContentInputPushBackProc = tova_bool (*)(TContentInput* self, const char* data, int32_t length);
using TContentInputRestartProc = tova_bool (*)(TContentInput* self, int32_t length);

struct TContentInput {
    uint32_t fStatus;
    TContent* fContent;
    int32_t fReadPosition;
    TContentInputFeedProc fFeedProc;
    TContentInputTidyProc fTidyProc;
    TContentInputConsumer fConsumer;
    TContentInputPushBackProc fPushBackProc;
    TContentInputRestartProc fRestartProc;
    void* fConsumerData;
    TCharSetState* fCharSetState;
    TContentSniffer* fSniffer;
    tova_vhandle fTextBuf;
    int32_t fTextBufLength;
    int32_t fConvSrcLength;
    int32_t fWrittenLength;
};

tova_bool TContentInput_Initialize(TContentInput* self, TContent* content, TContentInputFeedProc feed,
                                   TContentInputTidyProc tidy, TContentInputConsumer consumer,
                                   TContentInputPushBackProc push_back, TContentInputRestartProc restart,
                                   void* consumer_data);
void TContentInput_InitRaw(TContentInput* self, TContent* content, TContentInputConsumer consumer,
                           void* consumer_data);
// The charset state's target is the archetype of its language set; a nil
// sniffer means the state's charset is already the source charset.
tova_bool TContentInput_InitConverting(TContentInput* self, TContent* content, TContentInputConsumer consumer,
                                       void* consumer_data, TCharSetState* charset_state, TContentSniffer* sniffer);
void TContentInput_SetConsumer(TContentInput* self, TContentInputConsumer consumer, void* consumer_data);
int32_t TContentInput_CheckDone(TContentInput* self);
void TContentInput_Tidy(TContentInput* self);
tova_bool TContentInput_PushBack(TContentInput* self, const char* data, int32_t length);
tova_bool TContentInput_Restart(TContentInput* self, int32_t length);
