// HTTP net stream: the kind of net stream that carries the operator's mail
// requests over the HTTP stream library.
//
// The protocol writes a whole request (request line, header lines, blank
// line, body) into the write stream; this kind turns the head it finds there
// into the request head of an HTTP stream, streams the body after it and
// copies the answer, header block first, into the read stream.
#pragma once

#include "package/brek/package/mail/tova_netstream.h"
#include "tova/libinet/http/tova_httpstream.h"

enum : int32_t {
    THTTPNETSTREAM_WRITE_FIND_HEAD = 1,
    THTTPNETSTREAM_WRITE_LENGTH = 2,
    THTTPNETSTREAM_WRITE_CREATE = 3,
    THTTPNETSTREAM_WRITE_SEND = 4,
};
enum : int32_t {
    THTTPNETSTREAM_READ_BEGIN = 1,
    THTTPNETSTREAM_READ_HEADER = 2,
    THTTPNETSTREAM_READ_ROOM = 3,
    THTTPNETSTREAM_READ_BODY = 4,
};

struct THTTPNetStreamRecord {
    TNetStreamRecord fBase;
    THTTPStream* fHTTP;
    int32_t fContentLength;
    int32_t fRequestLength;
    TFixedString fURL;
    int32_t fMethod;
    int32_t fVersion;
    int32_t fCacheMode;
    int32_t fPipelining;
    int32_t fHeaderPass;
    int32_t fRequestOption;
    int32_t fHeaderOffset;
    int32_t fTransferred;
    int32_t fLocalWriteState;
    int32_t fLocalReadState;
};

// The class's kind data is the HTTP stream class new connections come from.
int32_t THTTPNetStreamClass_Initialize(TNetStreamClass* klass);
void THTTPNetStreamClass_Finalize(TNetStreamClass* klass);

int32_t THTTPNetStream_SetURL(TNetStream self, TFixedString url);
int32_t THTTPNetStream_SetMethod(TNetStream self, int32_t value);
int32_t THTTPNetStream_SetVersion(TNetStream self, int32_t value);
int32_t THTTPNetStream_SetCacheMode(TNetStream self, int32_t value);
int32_t THTTPNetStream_SetPipelining(TNetStream self, int32_t value);
int32_t THTTPNetStream_SetRequestOption(TNetStream self, int32_t value);

TFixedString THTTPNetStream_URL(TNetStream self);
tova_bool THTTPNetStream_IsHeaderReceived(TNetStream self);
int32_t THTTPNetStream_StatusCode(TNetStream self);
int32_t THTTPNetStream_ContentLength(TNetStream self);
// Transfer figures for the session's progress report.
void THTTPNetStream_Transfer(TNetStream self, int32_t* out_done, int32_t* out_request, int32_t* out_response);
// 1 with at most the capacity copied and the full length stored; 0 (length
// -1, an empty buffer) without such a header.
tova_bool THTTPNetStream_GetHeaderValue(TNetStream self, int32_t header_id, char* buffer, int32_t* inout_length);
tova_bool THTTPNetStream_FindHeaderValue(TNetStream self, const char* name, char* buffer, int32_t* inout_length);

int32_t THTTPNetStream_CreateRequest(TNetStream self, int32_t method, TFixedString url, TString extra_headers,
                                     int32_t version, int32_t cache_mode, int32_t pipelining, int32_t option);
int32_t THTTPNetStream_SendRequest(TNetStream self);
int32_t THTTPNetStream_SkipWrite(TNetStream self);

// The write and read sides of a progress step, for the kind's progress hook.
int32_t THTTPNetStream_WriteProgress(THTTPNetStreamRecord* stream, int32_t* out_wait);
int32_t THTTPNetStream_ReadProgress(THTTPNetStreamRecord* stream, int32_t* out_wait);
