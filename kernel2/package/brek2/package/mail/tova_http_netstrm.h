// The HTTP net stream: the request the protocol writes into the write
// stream goes out on an HTTP stream of the package's HTTP stream class, and
// the response (head and body) comes back into the read stream.
#pragma once

#include "package/brek2/package/mail/tova_netstream.h"
#include "tova/libinet/url/tova_url_string.h"

namespace tova2 {

namespace http {
struct THTTPStream;
}

struct THTTPNetStreamRecord {
    TNetStreamRecord fBase;
    http::THTTPStream* fHTTP;
    int32_t fBodyLength;  // announced by the request head
    int32_t fBodyLengthCopy;
    TURLString fURL;
    int32_t fMethod;
    int32_t fVersion;
    int32_t fOptions[3];  // no cache, pipeline, secure-connection flags
    tova_bool fDeliverHeader;
    int32_t fHeadDelivered;
    int32_t fBodyCount;  // sent or received
    int32_t fLocalWrite;
    int32_t fLocalRead;
};

// The class of the HTTP net stream over the given HTTP stream class.
void THTTPNetStream_InitClass(TNetStreamClass* cls, http::HTTPStream* http_class);

// The version and the first two options of the requests made from the
// write stream, and the deliver-header switch.
void THTTPNetStream_SetRequestSettings(TNetStream stream, int32_t version, int32_t option1, int32_t option2,
                                       tova_bool deliver_header);
// TOVA_E_OK (the stream keeps its own reference); TOVA_MAIL_E_BUSY.
int32_t THTTPNetStream_SetURL(TNetStream stream, TURLString url);
TURLString THTTPNetStream_URL(TNetStream stream);
int32_t THTTPNetStream_StatusCode(TNetStream stream);
tova_bool THTTPNetStream_IsHeaderReceived(TNetStream stream);
// 1 and the value (cut to *inout_length bytes; *inout_length becomes the
// whole value's length) of the first response head line starting with the
// name; 0 without one.
tova_bool THTTPNetStream_GetHeader(TNetStream stream, const char* name, char* buffer, int32_t* inout_length);
int32_t THTTPNetStream_CreateRequest(TNetStream stream, int32_t method, TURLString url, const char* extra,
                                     TURLString referer, int32_t version, int32_t option1, int32_t option2,
                                     int32_t option3);
int32_t THTTPNetStream_SendRequest(TNetStream stream);
int32_t THTTPNetStream_StartReceiveOnly(TNetStream stream);

}  // namespace tova2
