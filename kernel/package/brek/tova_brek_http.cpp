// The operator's HTTP profile: tunnel answers, URL splitting, counted lengths.
#include "package/brek/tova_brek_http.h"

#include <cstring>
#include <strings.h>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libinet/http/tova_stream_pool.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libssl/tova_ssl_hooks.h"

namespace {

constexpr int32_t kHeaderDate = 2;
constexpr int32_t kTimeHTTP = TOVA_TIME_YEAR_CORRECT_DYNAMIC | TOVA_TIME_ASSUME_UTC;

constexpr uint32_t kVerifiedPath = 0x4;
constexpr uint32_t kVerifiedExpired = 0x8;
constexpr uint32_t kVerifiedRoot = 0x10000000;

constexpr int32_t kRequestHeaders[] = {15, 18, 20, 21, 29, 23, 26, 47, 51, 30, 27};
constexpr int32_t kResponseHeaders[] = {0, 1, 2, 3, 5, 34, 39, 31, 50, 33, 47, 51, 53, 52, 45, 40};
constexpr int32_t kAcceptEncoding = 13;
constexpr int32_t kContentEncoding = 44;
constexpr int32_t kExpires = 52;
constexpr int32_t kProfileTimeouts[3] = {60000, 120000, 120000};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool Contains(const char* text, int32_t length, const char* word)
{
    const int32_t n = int32_t(strlen(word));
    for (int32_t i = 0; i + n <= length; ++i)
        if (strncasecmp(text + i, word, size_t(n)) == 0)
            return true;
    return false;
}

bool HasPrefix(const char* text, int32_t length, const char* prefix)
{
    const int32_t n = int32_t(strlen(prefix));
    return length >= n && strncasecmp(text, prefix, size_t(n)) == 0;
}

}  // namespace

int32_t TBrekHTTP_ParseConnectAnswer(const char* text, int32_t length, TTime* out_time)
{
    if (!text || length <= 0)
        return 0;
    int32_t end = 0;
    while (end < length && text[end] != '\r' && text[end] != '\n')
        ++end;
    // A line must follow the status line.
    int32_t next = end;
    if (next < length && text[next] == '\r')
        ++next;
    if (next < length && text[next] == '\n')
        ++next;
    if (next >= length || next == end)
        return 0;
    int32_t at = 0;
    while (at < end && !IsBlank(text[at]))
        ++at;
    while (at < end && IsBlank(text[at]))
        ++at;
    if (!HasPrefix(text + at, end - at, "200") || !Contains(text + at, end - at, "Connection Established"))
        return 0;
    TInetHeaderScan scan{{text, length}, {}, {}};
    if (!tova_inet_find_http_headerX(&scan, nullptr, kHeaderDate))
        return 0;
    return tova_time_parse(scan.fValue.s, scan.fValue.len, kTimeHTTP, out_time) ? 1 : 0;
}

int32_t TBrekHTTP_ParseURL(const char* text, int32_t length, TURLStringParts* out_parts)
{
    if (!text)
        return 0;
    while (length > 0 && (IsBlank(*text) || *text == '\r' || *text == '\n')) {
        ++text;
        --length;
    }
    if (!HasPrefix(text, length, "http:") && !HasPrefix(text, length, "https:") && !HasPrefix(text, length, "file:"))
        return 0;
    URLString_Parse(text, length, out_parts);
    return 1;
}

namespace {

// The HTTP stream serving the content: only an HTTP channel serves the http
// and https schemes. None when no stream serves it now.
THTTPStream* StreamOf(const TContent* content)
{
    const TContentSpec* spec = content ? content->fContentSpec : nullptr;
    if (!spec || !spec->fURL || !spec->fChannel)
        return nullptr;
    const TURLStringText url(spec->fURL);
    if (!HasPrefix(url.Text(), url.Length(), "http:") && !HasPrefix(url.Text(), url.Length(), "https:"))
        return nullptr;
    return static_cast<const THTTPChannel*>(spec->fChannel)->fStream;
}

}  // namespace

int32_t TBrekHTTP_EntityLength(const TContent* content)
{
    // The stream counts the response once its header announced a length.
    const THTTPStream* stream = StreamOf(content);
    return stream && stream->fResponseLen >= 0 ? stream->fResponseLen : -1;
}

void TBrekHTTP_EndKeepAlive(THTTPStream* stream)
{
    if (!stream)
        return;
    stream->fKeepAliveMax = 0;
    stream->fFlags &= ~uint32_t(TOVA_HTTP_STREAM_PIPELINE | TOVA_HTTP_STREAM_KEEPALIVE);
    if (stream->fDesc >= 0)
        THTTPStreamPool_SetKeepAlive(&stream->fClass->fPool, stream->fDesc, tova_false, 0, 0);
}

void TBrekHTTP_SuspendContentTimer(TContent* content, int32_t suspend)
{
    THTTPStream* stream = StreamOf(content);
    if (!stream)
        return;
    if (suspend)
        THTTPStream_SuspendTimer(stream);
    else
        THTTPStream_ResumeTimer(stream);
}

int32_t TBrekHTTP_ClientCertStatus(const TClientCertList* list, int32_t index)
{
    if (!list || index < 0 || index >= TClientCertList_Length(list))
        return TOVA_E_INVAL;
    const uint32_t results = TClientCertList_VerificationResults(list, index);
    const TCertList* path = TClientCertList_CertPath(list, index);
    const int32_t length = path ? TCertList_Length(path) : 0;
    if (results & ~(kVerifiedPath | kVerifiedExpired | kVerifiedRoot))
        return 6;
    if ((results & kVerifiedRoot) && length > 0 && (TCertList_VerificationResult(path, 0) & kVerifiedRoot))
        return 1;
    if (results & kVerifiedExpired)
        return 4;
    if (!(results & kVerifiedPath))
        return (results & kVerifiedRoot) ? 2 : 0;
    // The first certificate is the client's own; the others are its issuers.
    for (int32_t i = length - 1; i >= 1; --i)
        if (TCertList_VerificationResult(path, i) & kVerifiedPath)
            return 4;
    return 3;
}

namespace {

// Both profiles' header sets; the second differs in three headers.
void InstallHeaders(HTTPStreamClass* klass, bool second)
{
    if (const TString none = String_NewSS(nullptr, 0)) {
        (void)HTTPStream_SetDefaultHeaders(klass, none);
        tova_std_vhandle_free(none);
    }
    THTTPHeaderMask request, response;
    HTTPStream_InitHeaderMask(&request, tova_false);
    HTTPStream_InitHeaderMask(&response, tova_false);
    for (const int32_t id : kRequestHeaders)
        HTTPStream_SetHeaderMaskBit(&request, id, tova_true);
    HTTPStream_SetHeaderMaskBit(&request, kAcceptEncoding, second);
    for (const int32_t id : kResponseHeaders)
        HTTPStream_SetHeaderMaskBit(&response, id, tova_true);
    HTTPStream_SetHeaderMaskBit(&response, kContentEncoding, second);
    if (second)
        HTTPStream_SetHeaderMaskBit(&response, kExpires, tova_false);
    HTTPStream_SetHeaderMasks(klass, &request, &response);
}

}  // namespace

void TBrekHTTP_InstallProfile(HTTPStreamClass* klass)
{
    InstallHeaders(klass, false);
    for (int32_t i = 0; i < 3; ++i)
        klass->fTimeout[i] = kProfileTimeouts[i];
}

void TBrekHTTP_InstallProfileEx(HTTPStreamClass* klass) { InstallHeaders(klass, true); }

int32_t TBrekHTTP_CompletePostHeaders(THTTPStream* stream)
{
    if (!stream)
        return -1;
    if (THTTPStream_GetState(stream) != TOVA_HTTP_STREAM_ST_REQ_CREATED)
        return TOVA_E_INVAL;
    if (stream->fMethod != TOVA_HTTP_METHOD_GET && stream->fMethod != TOVA_HTTP_METHOD_POST)
        return TOVA_E_OK;
    const int32_t closed = THTTPStream_CloseRequestHead(stream);
    return closed == TOVA_E_NOMEM ? -1 : closed;
}
