// HTTP channel (least form): cache decision, one stream per exchange,
// validators, redirects, credentials, and the result kept in the cache.
#include "tova/libinet/http/tova_httpchannel.h"

#include <climits>
#include <cstring>

#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_contentspec.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

enum : uint32_t {
    kModeReload = 0x200,
    kModeDefault = 0x400,
    kModePreferCache = 0x500,
    kModeCacheOnly = 0x600,
    kModeNeverCached = 0x700,
    kModeRevalidate = 0x900,
};
// Flags of a cached copy (core spec and its information): confirmed by a
// 304 or 206, marked expired by the cache.
enum : uint32_t { kInfoValidated = 0x20, kInfoExpired = 0x80 };
enum : int32_t { kIfRange = 0, kRange = 1, kIfNoneMatch = 2, kIfModifiedSince = 3 };
constexpr int32_t kHeaderTokens[4] = {22, 26, 21, 20};

uint32_t CacheMode(const THTTPChannel* c) { return c->fRequestFlag & 0x0F00; }

THTTPCacheKey KeyOf(const THTTPChannel* c)
{
    return THTTPCacheKey{c->fURL, c->fMethod, c->fSpec->fPostData, c->fSpec->fRequestID};
}

void Log(const THTTPChannel* c, const char* text)
{
    if (c->fClass->fLogProc)
        c->fClass->fLogProc("%s", text);
}

// Counts a stream answer that is not a success or a wait; a time-out also
// by the phase the stream stands in.
void CountStreamResult(THTTPChannel* c, int32_t r)
{
    if (r == TOVA_E_OK || r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP)
        return;
    THTTPChannelStatistics& counts = c->fClass->fStatistics;
    ++counts.fStreamErrors[r <= -1 && r >= -6 ? -r : 0];
    if (r != TOVA_E_HTTP_REQTIMEDOUT && r != TOVA_E_HTTP_RSPTIMEDOUT)
        return;
    const int32_t state = c->fStream ? THTTPStream_GetState(c->fStream) : 0;
    if (state <= TOVA_HTTP_STREAM_ST_REQ_SENT) {
        Log(c, "TIMEOUT SENDING REQUEST");
        ++counts.fTimeouts[TOVA_HTTPCHANNEL_TIMEOUT_SENDING];
    } else if (state <= TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVED) {
        Log(c, "TIMEOUT RECEIVING RESPONSE HEADER");
        ++counts.fTimeouts[TOVA_HTTPCHANNEL_TIMEOUT_HEADER];
    } else {
        Log(c, "TIMEOUT RECEIVING RESPONSE ENTITY");
        ++counts.fTimeouts[TOVA_HTTPCHANNEL_TIMEOUT_ENTITY];
    }
}

void Fail(THTTPChannel* c, int32_t code)
{
    TContentSpec_SetErrorCode(c->fSpec, code);
    if (c->fWriting) {
        TContentSpec_EndWrite(c->fSpec);
        c->fWriting = tova_false;
    }
    c->fResult = TOVA_CONTENT_SIGDONE | TOVA_CONTENT_SIGERROR;
}

void CloseStream(THTTPChannel* c)
{
    if (c->fStream)
        THTTPStream_Delete(c->fStream);
    c->fStream = nullptr;
}

void Unbind(THTTPChannel* c)
{
    if (c->fValidating) {
        THTTPCacheKey key = KeyOf(c);
        THTTPCache_Stick(&c->fClass->fCache, &key, -1, tova_false);
    }
    c->fValidating = tova_false;
    c->fCacheType = 0;
    for (TString& v : c->fValidators)
        HTTPStream_ReleaseTS(&v);
}

// Gives the channel's content record the cached copy (realizing a copy of a level);
// true when it did. A copy the channel holds stuck is unstuck on the way.
bool TakeCopy(THTTPChannel* c, int32_t type, bool stuck, int32_t* out_type)
{
    THTTPCache* cache = &c->fClass->fCache;
    THTTPCacheKey key = KeyOf(c);
    int32_t found_type = type;
    THTTPCacheItem* item = THTTPCache_Find(cache, tova_false, &key, &found_type);
    if (!item)
        return false;
    if (found_type == TOVA_HTTP_CACHE_TYPE_MEMORY) {
        if (stuck)
            THTTPCache_Stick(cache, &key, -1, tova_false);
        THTTPCache_ShareContent(cache, item, c->fSpec, tova_false);
    } else {
        if (!stuck && !THTTPCache_Stick(cache, &key, +1, tova_false))
            return false;
        THTTPCacheItem* used = nullptr;
        if (THTTPCache_Realize(cache, &key, &used, c->fSpec, tova_false) != TOVA_E_OK)
            return false;
        THTTPCache_Use(cache, used, -1);
    }
    c->fValidating = tova_false;
    *out_type = found_type;
    return true;
}

// Hands the cached copy to the channel's content record; true when it was used.
bool UseCached(THTTPChannel* c, int32_t type, bool stuck)
{
    int32_t found_type = 0;
    if (!TakeCopy(c, type, stuck, &found_type))
        return false;
    TContentCoreSpec* core = c->fSpec->fCoreSpec;
    int32_t status = -1;
    if (core && core->fHeader)
        status = tova_inet_parse_status_line(core->fHeader, nullptr, nullptr, nullptr, nullptr);
    c->fStatusCode = status;
    TContentSpec_SetStatusCode(c->fSpec, status);
    TContentSpec_SetCacheType(c->fSpec, found_type);
    TContentSpec_SetProgressStage(c->fSpec, 7);
    c->fResult = TOVA_CONTENT_SIGDONE;
    return true;
}

// Validators from the copy's information: a byte range for a partial copy,
// else its entity tag and date; true when the copy is stuck for them.
bool SetValidators(THTTPChannel* c, int32_t type, THTTPCacheItem* item)
{
    THTTPCache* cache = &c->fClass->fCache;
    TContentCoreSpecInfo info;
    TContentCoreSpecInfo_Initialize(&info);
    THTTPCache_GetInfo(cache, type, item, &info);
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
    bool any = false;
    if (info.fFlag & TOVA_CORESPEC_FLAG_PARTIAL) {
        TString validator = info.fETag ? info.fETag : info.fLastModified;
        if (validator)
            c->fValidators[kIfRange] = String_NewTS(validator);
        c->fValidators[kRange] = String_NewCS("bytes=");
        if (c->fValidators[kRange]) {
            TStringCookie cookie;
            TStringCookie_Open(c->fValidators[kRange], &cookie);
            const bool whole = TStringCookie_AppendInt(c->fValidators[kRange], &cookie, info.fContentLength) &&
                               TStringCookie_AppendChar(c->fValidators[kRange], &cookie, '-');
            TStringCookie_Close(c->fValidators[kRange], &cookie);
            // "bytes=" without its offset would ask for the wrong part.
            if (!whole)
                HTTPStream_ReleaseTS(&c->fValidators[kRange]);
        }
        any = true;
    } else {
        if (info.fETag)
            c->fValidators[kIfNoneMatch] = String_NewTS(info.fETag);
        if (info.fLastModified)
            c->fValidators[kIfModifiedSince] = String_NewTS(info.fLastModified);
        any = info.fETag || info.fLastModified;
    }
    if (!any)
        return false;
    THTTPCacheKey key = KeyOf(c);
    if (!THTTPCache_Stick(cache, &key, +1, tova_false)) {
        for (TString& v : c->fValidators)
            HTTPStream_ReleaseTS(&v);
        return false;
    }
    c->fValidating = tova_true;
    c->fCacheType = type;
    return true;
}

// Whether a 206 answers the range asked for the bound partial copy: the
// same entity (by the validator sent) and bytes from the copy's end on.
bool RangeContinuesCopy(THTTPChannel* c)
{
    THTTPCache* cache = &c->fClass->fCache;
    THTTPCacheKey key = KeyOf(c);
    int32_t type = c->fCacheType;
    THTTPCacheItem* item = THTTPCache_Find(cache, tova_false, &key, &type);
    if (!item)
        return false;
    TContentCoreSpecInfo info;
    TContentCoreSpecInfo_Initialize(&info);
    THTTPCache_GetInfo(cache, type, item, &info);
    TString header = THTTPStream_GetResponseHeader(c->fStream);
    TString validator = info.fETag ? info.fETag : info.fLastModified;
    if (!header || !validator)
        return false;  // a copy kept without validators cannot be matched to the answer
    TovaLocked<const char, TString> head(header);
    const TTextSlice head_slice{head.get(), THTTPStream_GetResponseHeaderLength(c->fStream)};
    TovaLocked<const char, TString> text(validator);
    const TTextSlice validator_slice{text.get(), TString_Length(validator)};
    const TTextSlice* etag = info.fETag ? &validator_slice : nullptr;
    const TTextSlice* last_modified = info.fETag ? nullptr : &validator_slice;
    return tova_inet_check_206_headers(&head_slice, etag, last_modified, info.fContentLength, -1, info.fEntityLength,
               THTTPStream_GetContentLength(c->fStream)) == TOVA_E_OK;
}

// The cache decision when the channel opens: the class's check, then the
// copy used, or revalidated with its validators; a copy that cannot be used
// leaves the load to the network.
void CheckCache(THTTPChannel* c)
{
    THTTPChannelClass* klass = c->fClass;
    const uint32_t mode = CacheMode(c);
    uint32_t bits = mode == kModeCacheOnly ? TOVA_HTTPCHANNEL_CHECK_ALIAS : 0u;
    if (c->fRequestFlag & TOVA_CONTENT_BY_HISTORY)
        bits |= TOVA_HTTPCHANNEL_CHECK_HISTORY | TOVA_HTTPCHANNEL_CHECK_ALIAS;
    for (;;) {
        int32_t type = 0;
        const int32_t answer = HTTPChannel_CheckCache(&klass->fBase, c->fURL, c->fMethod, c->fSpec->fPostData,
            c->fSpec->fRequestID, mode, bits, &type);
        if (answer == TOVA_HTTPCHANNEL_CACHE_NONE) {
            // Cache only, and no copy: no stream is opened.
            Log(c, "CACHE NONE ERROR");
            TContentSpec_SetCacheType(c->fSpec, 1);
            Fail(c, TOVA_E_HTTP_CACHE_NONE);
            return;
        }
        if (answer < 0) {
            Fail(c, answer);
            return;
        }
        if (answer == TOVA_HTTPCHANNEL_CACHE_USE) {
            Log(c, "GET CONTENT FROM CACHE");
            if (UseCached(c, type, false))
                return;
            bits |= TOVA_HTTPCHANNEL_CHECK_SKIP;
            continue;
        }
        if (answer == TOVA_HTTPCHANNEL_CACHE_REVALIDATE) {
            THTTPCacheKey key = KeyOf(c);
            THTTPCacheItem* item = nullptr;
            int32_t found_type = 2;
            if (klass->fCacheProcs.fFind(klass, &key, (bits & TOVA_HTTPCHANNEL_CHECK_ALIAS) ? tova_true : tova_false,
                    &found_type, &item))
                SetValidators(c, found_type, item);
        }
        return;
    }
}

int32_t OpenStream(THTTPChannel* c)
{
    THTTPChannelClass* klass = c->fClass;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
    c->fStream = HTTPStream_New(&klass->fStreamClass);
    if (!c->fStream)
        return TOVA_E_NOMEM;
    TContentSpec_SetProgressStage(c->fSpec, 1);
    const uint32_t mode = CacheMode(c);
    const int32_t cache_control = mode == kModeReload ? 2 : mode == kModeRevalidate ? 1 : 0;
    const int32_t method = c->fMethod == TOVA_CONTENT_METHOD_POST ? TOVA_HTTP_METHOD_POST : TOVA_HTTP_METHOD_GET;
    int32_t r = THTTPStream_CreateRequest(c->fStream, method, c->fURL, tova_vhandle_nil, tova_handle_nil,
        klass->fVersion, cache_control, tova_false, klass->fSSLFlags);
    for (int32_t i = 0; r == TOVA_E_OK && i < 4; ++i)
        if (c->fValidators[i] && !THTTPStream_AddHeaderTS(c->fStream, kHeaderTokens[i], c->fValidators[i]))
            r = TOVA_E_NOMEM;
    if (r == TOVA_E_OK && method == TOVA_HTTP_METHOD_POST && c->fSpec->fPostData)
        r = THTTPStream_SetPostData(c->fStream, c->fSpec->fPostData);
    if (r != TOVA_E_OK)
        CloseStream(c);
    return r;
}

// The Location of a redirect as an absolute http or https URL, or nil.
TFixedString RedirectTarget(THTTPChannel* c)
{
    int32_t offset = 0, length = 0;
    if (!THTTPStream_GetHeaderSSWithOffset(c->fStream, TOVA_HPHDR_LOCATION, 0, &offset, &length) || length <= 0)
        return tova_handle_nil;
    TString header = THTTPStream_GetResponseHeader(c->fStream);
    TFixedString url = tova_handle_nil;
    int32_t scheme = -1;
    {
        TovaLocked<const char, TString> text(header);
        URLString_MakeAbsoluteURL(c->fURL, text.get() + offset, length, c->fClass->fBase.fURLSchemeInfo, &url, &scheme);
    }
    // A server may send the load on only to http and https: never to a
    // local file or any other scheme.
    if (url && scheme != TOVA_URLSCHEME_HTTP && scheme != TOVA_URLSCHEME_HTTPS) {
        TFixedString_Delete(url);
        url = tova_handle_nil;
    }
    return url;
}

// A 401 or 407 with a challenge the credentials procedure answered: true
// when the request is to go out again.
bool AnswerChallenge(THTTPChannel* c, int32_t status)
{
    THTTPChannelClass* klass = c->fClass;
    const int32_t target = status == 407 ? TOVA_HTTP_AUTH_TARGET_PROXY : TOVA_HTTP_AUTH_TARGET_SERVER;
    if (!klass->fCredentialsProc || !TContentSpec_AddAuthTry(c->fSpec, target))
        return false;
    int32_t offset = 0, length = 0;
    const int32_t token = status == 407 ? 35 : 39;  // Proxy-Authenticate, WWW-Authenticate
    if (!THTTPStream_GetHeaderSSWithOffset(c->fStream, token, 0, &offset, &length))
        return false;
    char challenge[1024], realm[256];
    int32_t scheme;
    {
        TovaLocked<const char, TString> text(THTTPStream_GetResponseHeader(c->fStream));
        const char* rest = nullptr;
        int32_t rest_length = 0;
        scheme = THTTPAuth_ParseScheme(text.get() + offset, length, &rest, &rest_length);
        const char* r = nullptr;
        int32_t r_length = 0;
        if (scheme < 0 || rest_length >= int32_t(sizeof(challenge)) ||
            !THTTPAuth_FindParam(rest, rest_length, "realm=", &r, &r_length) || r_length >= int32_t(sizeof(realm)))
            return false;
        memcpy(challenge, rest, size_t(rest_length));
        challenge[rest_length] = 0;
        memcpy(realm, r, size_t(r_length));
        realm[r_length] = 0;
    }
    return klass->fCredentialsProc(c, target, scheme, challenge, realm, c->fURL, klass->fCredentialsUser) == 0;
}

// The response header: what the channel does with the answer.
void HandleHeader(THTTPChannel* c)
{
    const int32_t status = THTTPStream_GetStatusCode(c->fStream);
    c->fStatusCode = status;
    if (status == 304 && c->fValidating) {
        CloseStream(c);
        if (UseCached(c, c->fCacheType, true))
            c->fSpec->fCoreSpec->fFlag |= kInfoValidated;  // the server confirmed the copy
        else
            Fail(c, TOVA_E_HTTP_CACHE_NONE);
        Unbind(c);
        return;
    }
    if (status == 301 || status == 302 || status == 303 || status == 307) {
        TFixedString target = RedirectTarget(c);
        if (!target) {
            Fail(c, TOVA_E_HTTP_REDIRECT_FORMAT);
            return;
        }
        CloseStream(c);
        if (!TContentSpec_AddRedirect(c->fSpec)) {
            TFixedString_Delete(target);
            Fail(c, TOVA_HTTPCHANNEL_E_REDIRECT_LIMIT);
            return;
        }
        // 301 to 303 go on with a GET; 307 repeats the method and its body.
        if (status != 307 && c->fMethod == TOVA_CONTENT_METHOD_POST) {
            TContentSpec_SetMethod(c->fSpec, TOVA_CONTENT_METHOD_GET);
            TContentSpec_SetPostData(c->fSpec, nullptr);
        }
        TContentSpec_SetRedirectURL(c->fSpec, target);
        ++c->fClass->fStatistics.fRedirect;
        c->fResult = TOVA_CONTENT_SIGREOPEN | TOVA_CONTENT_SIGERROR;
        return;
    }
    if ((status == 401 || status == 407) && AnswerChallenge(c, status)) {
        CloseStream(c);  // the next progress sends the request again, with credentials
        ++c->fClass->fStatistics.fAuthRetry;
        return;
    }
    if (status == 206 && c->fValidating) {
        if (!RangeContinuesCopy(c)) {
            // Appended, another entity's bytes or another range would corrupt
            // the content: the copy is dropped and the next load takes it whole.
            THTTPCacheKey key = KeyOf(c);
            Unbind(c);
            THTTPCache_Delete(&c->fClass->fCache, &key);
            CloseStream(c);
            Fail(c, TOVA_E_HTTP_CACHE_NONE);
            return;
        }
        // The rest of a partial copy: its bytes come after the copy's.
        int32_t type = 0;
        for (TString& v : c->fValidators)
            HTTPStream_ReleaseTS(&v);
        if (!TakeCopy(c, c->fCacheType, true, &type) || !(c->fSpec->fCoreSpec->fFlag & TOVA_CORESPEC_FLAG_PARTIAL)) {
            Fail(c, TOVA_E_HTTP_CACHE_NONE);
            return;
        }
        c->fSpec->fCoreSpec->fFlag |= kInfoValidated;
        c->fCacheType = 0;
        c->fStatusCode = 200;
        TContentSpec_SetStatusCode(c->fSpec, 200);
        TContentSpec_BeginWrite(c->fSpec, THTTPStream_GetContentLength(c->fStream));
        c->fWriting = tova_true;
        c->fResuming = tova_true;
        return;
    }
    // A fresh body: its header and cache values go into the core spec.
    TContentCoreSpec* core = c->fSpec->fCoreSpec;
    TString header = THTTPStream_GetResponseHeader(c->fStream);
    TString copy = header ? String_NewTS(header) : tova_vhandle_nil;
    if (header && !copy) {
        Fail(c, TOVA_E_NOMEM);
        return;
    }
    TContentCoreSpec_SetHeader(core, copy);
    TContentCoreSpecInfo info;
    TContentCoreSpecInfo_Initialize(&info);
    TTime now{};
    tova_time_now(&now);
    if (copy && TContentCoreSpecInfo_ParseHeaderTS(&info, copy, &now, -1, 0) == TOVA_E_OK)
        TContentCoreSpec_ApplyInfo(core, &info);
    TContentCoreSpecInfo_Tidy(&info);
    TContentSpec_SetStatusCode(c->fSpec, status);
    const int32_t type = TContentSpec_HeaderContentType(c->fSpec);
    if (type >= 0) {
        TContentCoreSpec_SetContentType(core, type);
        TContentSpec_SetFlag(c->fSpec, TOVA_CONTENTSPEC_FLAG_TYPE, tova_true);
    }
    Unbind(c);
    TContentSpec_BeginWrite(c->fSpec, THTTPStream_GetContentLength(c->fStream));
    c->fWriting = tova_true;
}

// The loaded content is kept: in use now, in the memory level when its use ends.
void KeepInCache(THTTPChannel* c)
{
    if (c->fStatusCode != 200 || CacheMode(c) == kModeNeverCached ||
        (c->fSpec->fCoreSpec->fFlag & TOVA_CORESPEC_FLAG_NOSTORE))
        return;
    if (c->fNoCache)
        return;
    THTTPCache* cache = &c->fClass->fCache;
    THTTPCacheItem* item = THTTPCache_Write(cache, c->fSpec);
    if (!item)
        return;
    // Asked to keep it: a complete copy goes to the file level too.
    if (c->fPersist && !(c->fSpec->fCoreSpec->fFlag & TOVA_CORESPEC_FLAG_PARTIAL))
        THTTPCache_MakePersistent(cache, item);
    THTTPCache_Use(cache, item, -1);
}

// A body cut short by the connection, from a server that takes byte ranges
// and names the version: what came is kept as a partial copy, so that a later
// load asks only for the rest.
void KeepPartial(THTTPChannel* c, int32_t result)
{
    if (result != TOVA_E_HTTP_TCP_READ || c->fStatusCode != 200 || c->fResuming)
        return;
    int32_t offset = 0, length = 0;
    THTTPStream* s = c->fStream;
    const bool ranges = THTTPStream_GetHeaderSSWithOffset(s, 31, 0, &offset, &length);
    bool bytes = false;
    if (ranges) {
        TovaLocked<const char, TString> text(THTTPStream_GetResponseHeader(s));
        bytes = tova_ss_istreq_cs(text.get() + offset, length, "bytes") != 0;
    }
    TContentCoreSpec* core = c->fSpec->fCoreSpec;
    if (!bytes || !(core->fETag || core->fLastModified) || (THTTPStream_GetFlags(s) & TOVA_HTTP_STREAM_CODED))
        return;
    core->fFlag |= TOVA_CORESPEC_FLAG_PARTIAL;
    ++c->fClass->fStatistics.fPartialContents;
    TContentSpec_EndWrite(c->fSpec);
    c->fWriting = tova_false;
    KeepInCache(c);
}

int32_t Transfer(THTTPChannel* c)
{
    if (!c->fStream) {
        const int32_t r = OpenStream(c);
        if (r != TOVA_E_OK) {
            Fail(c, r);
            return c->fResult;
        }
    }
    THTTPStream* s = c->fStream;
    if (THTTPStream_GetState(s) < TOVA_HTTP_STREAM_ST_RSP_HEADER_WAITING) {
        const int32_t r = THTTPStream_SendRequest(s, nullptr);
        CountStreamResult(c, r);
        if (r != TOVA_E_OK) {
            if (r != TOVA_E_WOULDBLOCK && r != TOVA_E_IOSLEEP)
                Fail(c, r);
            return c->fResult;
        }
    }
    if (!c->fWriting) {
        const int32_t r = THTTPStream_ReceiveResponse(s, nullptr, 0, nullptr, nullptr);
        CountStreamResult(c, r);
        if (THTTPStream_IsHeaderReceived(s)) {
            HandleHeader(c);
            return c->fResult;
        }
        if (r != TOVA_E_WOULDBLOCK && r != TOVA_E_IOSLEEP && r != TOVA_E_OK)
            Fail(c, r);
        return c->fResult;
    }
    int32_t room = 0;
    void* buffer = TContentSpec_GetWriteBuffer(c->fSpec, c->fClass->fReadSize, &room);
    int32_t got = 0;
    const int32_t r = buffer ? THTTPStream_ReceiveResponse(s, buffer, room, &got, nullptr) : int32_t(TOVA_E_NOMEM);
    if (buffer)
        CountStreamResult(c, r);
    TContentSpec_CommitWrite(c->fSpec, got);
    if (r == TOVA_E_OK) {
        TContentSpec_EndWrite(c->fSpec);
        c->fWriting = tova_false;
        if (c->fResuming)
            c->fSpec->fCoreSpec->fFlag &= ~uint32_t(TOVA_CORESPEC_FLAG_PARTIAL);
        KeepInCache(c);
        CloseStream(c);
        c->fResult = TOVA_CONTENT_SIGDONE;
    } else if (r != TOVA_E_WOULDBLOCK && r != TOVA_E_IOSLEEP) {
        KeepPartial(c, r);
        Fail(c, r);
    }
    return c->fResult;
}

void* ChannelOpen(TContentChannelClass* base, TContentSpec* spec, uint32_t flags)
{
    auto* klass = reinterpret_cast<THTTPChannelClass*>(base);
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
    auto* c = static_cast<THTTPChannel*>(tova_std_memory_zeroalloc(int32_t(sizeof(THTTPChannel))));
    if (!c)
        return nullptr;
    c->fClass = klass;
    c->fSpec = spec;
    c->fRequestFlag = flags;
    c->fMethod = spec->fMethod;
    c->fStatusCode = -1;
    c->fURL = FixedString_NewFS(spec->fURL);
    if (!c->fURL) {
        tova_std_memory_free(c);
        return nullptr;
    }
    ++klass->fStatistics.fChannel;
    CheckCache(c);
    if (c->fResult == 0)
        TContentSpec_SetAttrFlag(spec, TOVA_CONTENTSPEC_ATTR_NETWORK, tova_true);
    return c;
}

void ChannelClose(void* instance, TContentSpec*)
{
    auto* c = static_cast<THTTPChannel*>(instance);
    CloseStream(c);
    Unbind(c);
    if (c->fWriting)
        TContentSpec_EndWrite(c->fSpec);
    TFixedString_Delete(c->fURL);
    tova_std_memory_free(c);
}

int32_t ChannelProgress(void* instance, TContentSpec*, int32_t* out_sleep)
{
    auto* c = static_cast<THTTPChannel*>(instance);
    *out_sleep = 0;
    if (c->fResult == 0)
        Transfer(c);
    if (c->fResult & (TOVA_CONTENT_SIGDONE | TOVA_CONTENT_SIGERROR))
        CloseStream(c);
    return c->fResult;
}

void ChannelCacheHint(void* instance, tova_bool keep)
{
    auto* c = static_cast<THTTPChannel*>(instance);
    if (keep)
        c->fPersist = tova_true;
    else
        c->fNoCache = tova_true;
}

void ChannelAbort(void* instance, TContentSpec*)
{
    auto* c = static_cast<THTTPChannel*>(instance);
    CloseStream(c);
    if (c->fWriting) {
        TContentSpec_EndWrite(c->fSpec);
        c->fWriting = tova_false;
    }
}

}  // namespace

tova_bool HTTPChannel_CacheFind(THTTPChannelClass* klass, THTTPCacheKey* key, tova_bool alias, int32_t* io_type,
                                THTTPCacheItem** out_item)
{
    *out_item = nullptr;
    if ((*io_type & 0xFFFF) != 2)
        return tova_false;
    *out_item = THTTPCache_Find(&klass->fCache, alias, key, io_type);
    return *out_item ? tova_true : tova_false;
}

tova_bool HTTPChannel_CacheGetInfo(THTTPChannelClass* klass, int32_t type, THTTPCacheItem* item,
                                   TContentCoreSpecInfo* out_info)
{
    THTTPCache_GetInfo(&klass->fCache, type, item, out_info);
    return tova_true;
}

// The HTTP cache's information shares the copy's texts: nothing to release.
void HTTPChannel_CacheReleaseInfo(THTTPChannelClass*, int32_t, THTTPCacheItem*, TContentCoreSpecInfo*) {}

int32_t HTTPChannel_WakeTime(THTTPChannelClass*) { return 0x7FFFFFFF; }

int32_t HTTPChannel_CheckCache(TContentChannelClass* base, TURLString url, int32_t method, TPostData* post,
                               int32_t request_id, uint32_t cache_mode, uint32_t bits, int32_t* out_type)
{
    auto* klass = reinterpret_cast<THTTPChannelClass*>(base);
    *out_type = 0;
    if (cache_mode == kModeReload || cache_mode == kModeNeverCached)
        return TOVA_HTTPCHANNEL_CACHE_LOAD;
    if (cache_mode != kModePreferCache && cache_mode != kModeCacheOnly &&
        !(klass->fFlags & TOVA_HTTPCHANNEL_FLAG_HTTPS_CACHE) && TURLString_IsHTTPS(url))
        return TOVA_HTTPCHANNEL_CACHE_LOAD;
    const bool history = (bits & TOVA_HTTPCHANNEL_CHECK_HISTORY) != 0;
    int32_t type = 2;
    THTTPCacheItem* item = nullptr;
    TContentCoreSpecInfo info;
    TContentCoreSpecInfo_Initialize(&info);
    bool found = false;
    if (!(bits & TOVA_HTTPCHANNEL_CHECK_SKIP)) {
        THTTPCacheKey key{url, method, post, request_id};
        found = klass->fCacheProcs.fFind(klass, &key, (bits & TOVA_HTTPCHANNEL_CHECK_ALIAS) ? tova_true : tova_false,
            &type, &item);
        if (found && !klass->fCacheProcs.fGetInfo(klass, type, item, &info))
            return TOVA_E_NOMEM;
    }
    // A copy the server asked not to reuse unasked serves only moves in the
    // history and cache-only loads.
    const bool dropped = found && !history && cache_mode != kModeCacheOnly && (info.fFlag & TOVA_CORESPEC_FLAG_NOCACHE);
    if (found && dropped)
        klass->fCacheProcs.fReleaseInfo(klass, type, item, &info);
    if (!found || dropped)
        return cache_mode == kModeCacheOnly ? TOVA_HTTPCHANNEL_CACHE_NONE : TOVA_HTTPCHANNEL_CACHE_LOAD;
    ++klass->fStatistics.fCacheHits;
    int32_t answer;
    if (cache_mode == kModeCacheOnly) {
        answer = TOVA_HTTPCHANNEL_CACHE_USE;
    } else if (info.fFlag & TOVA_CORESPEC_FLAG_PARTIAL) {
        answer = TOVA_HTTPCHANNEL_CACHE_REVALIDATE;
    } else if (!history && info.fExpiresType == TOVA_CONTENT_EXPIRE_MUST_REVALIDATE) {
        answer = TOVA_HTTPCHANNEL_CACHE_REVALIDATE;
    } else if (cache_mode == kModePreferCache) {
        answer = TOVA_HTTPCHANNEL_CACHE_USE;
    } else if (cache_mode == kModeDefault && (info.fFlag & kInfoValidated)) {
        answer = TOVA_HTTPCHANNEL_CACHE_USE;
    } else if (cache_mode == kModeRevalidate || (info.fFlag & kInfoExpired) ||
               info.fExpiresType != TOVA_CONTENT_EXPIRE_TIME) {
        answer = TOVA_HTTPCHANNEL_CACHE_REVALIDATE;
    } else {
        TTime now{};
        answer = tova_time_now(&now) && tova_time_compare(&now, &info.fExpires, TOVA_TIME_LE)
                     ? TOVA_HTTPCHANNEL_CACHE_USE
                     : TOVA_HTTPCHANNEL_CACHE_REVALIDATE;
    }
    if (answer == TOVA_HTTPCHANNEL_CACHE_REVALIDATE && method == TOVA_CONTENT_METHOD_POST)
        answer = TOVA_HTTPCHANNEL_CACHE_LOAD;
    if (answer != TOVA_HTTPCHANNEL_CACHE_LOAD)
        *out_type = type;
    klass->fCacheProcs.fReleaseInfo(klass, type, item, &info);
    return answer;
}

void HTTPChannel_SyncCache(TContentChannelClass* base)
{
    THTTPCache_SyncL2CacheInfo(&reinterpret_cast<THTTPChannelClass*>(base)->fCache);
}

tova_bool HTTPChannel_Initialize(THTTPChannelClass* klass, const TMIMEInfo* mime, const URLSchemeInfo* schemes)
{
    memset(klass, 0, sizeof(*klass));
    TContentChannelClass_Initialize(&klass->fBase, mime, schemes);
    klass->fBase.fOpen = ChannelOpen;
    klass->fBase.fClose = ChannelClose;
    klass->fBase.fProgress = ChannelProgress;
    klass->fBase.fAbort = ChannelAbort;
    klass->fBase.fCacheHint = ChannelCacheHint;
    klass->fBase.fCheckCache = HTTPChannel_CheckCache;
    klass->fBase.fIdle = HTTPChannel_SyncCache;
    klass->fFlags = TOVA_HTTPCHANNEL_FLAG_PIPELINE | TOVA_HTTPCHANNEL_FLAG_WHOLE_READS;
    klass->fCacheProcs = {HTTPChannel_CacheFind, HTTPChannel_CacheGetInfo, HTTPChannel_CacheReleaseInfo,
        HTTPChannel_WakeTime};
    klass->fReadSize = 16384;
    klass->fVersion = TOVA_HTTP_VERSION_1_1;
    klass->fSSLFlags = 6;
    if (!THTTPCache_Initialize(&klass->fCache))
        return tova_false;
    // The file level's first place; the browser moves it to its preferences'.
    if (THTTPL2Cache_ChangeDir(&klass->fCache.fL2, "cache", 5) != TOVA_E_OK ||
        !HTTPStream_Initialize(&klass->fStreamClass)) {
        THTTPCache_Finalize(&klass->fCache);
        return tova_false;
    }
    return tova_true;
}

void HTTPChannel_Finalize(THTTPChannelClass* klass)
{
    THTTPCache_Finalize(&klass->fCache);
    HTTPStream_Finalize(&klass->fStreamClass);
    TContentChannelClass_Finalize(&klass->fBase);
}

void HTTPChannel_SetLogProc(THTTPChannelClass* klass, THTTPChannelLogProc proc) { klass->fLogProc = proc; }

void HTTPChannel_DumpStatistics(THTTPChannelClass* klass)
{
    const THTTPChannelStatistics& counts = klass->fStatistics;
    tovaDebugPrintfPeer("\n**** HTTP CHANNEL STATISTIC begin ****");
    tovaDebugPrintfPeer("Channel         = %d", counts.fChannel);
    tovaDebugPrintfPeer("Cache Hits      = %d", counts.fCacheHits);
    tovaDebugPrintfPeer("Redirect        = %d", counts.fRedirect);
    tovaDebugPrintfPeer("AuthRetry       = %d", counts.fAuthRetry);
    tovaDebugPrintfPeer("Stream Errors");
    for (int32_t i = 0; i < 7; ++i)
        if (counts.fStreamErrors[i] != 0)
            tovaDebugPrintfPeer("\tcode %2d          = %d", -i, counts.fStreamErrors[i]);
    tovaDebugPrintfPeer("Timeout Abort");
    tovaDebugPrintfPeer("\tSending          = %d", counts.fTimeouts[TOVA_HTTPCHANNEL_TIMEOUT_SENDING]);
    tovaDebugPrintfPeer("\tReceiving Header = %d", counts.fTimeouts[TOVA_HTTPCHANNEL_TIMEOUT_HEADER]);
    tovaDebugPrintfPeer("\tReceiving Entity = %d", counts.fTimeouts[TOVA_HTTPCHANNEL_TIMEOUT_ENTITY]);
    tovaDebugPrintfPeer("PartialContents = %d", counts.fPartialContents);
    tovaDebugPrintfPeer("**** HTTP CHANNEL STATISTIC end ****");
}

void HTTPChannel_SetCredentialsProc(THTTPChannelClass* klass, THTTPChannelCredentialsProc proc, void* user)
{
    klass->fCredentialsProc = proc;
    klass->fCredentialsUser = user;
}

tova_bool THTTPChannel_SetUserPass(THTTPChannel* channel, int32_t scheme, int32_t target, const char* challenge,
                                   const char* realm, const char* user, const char* password)
{
    HTTPStreamClass* streams = &channel->fClass->fStreamClass;
    TFixedString proxy_host = tova_handle_nil;
    int32_t proxy_port = 0;
    if (target == TOVA_HTTP_AUTH_TARGET_PROXY) {
        proxy_host = streams->fProxyHost;
        proxy_port = channel->fStream ? channel->fStream->fConnectPort : streams->fProxyPort;
    }
    return HTTPStream_SetUserPassX(streams, scheme, target == TOVA_HTTP_AUTH_TARGET_PROXY ? tova_true : tova_false,
        challenge, realm, user, password, channel->fURL, proxy_host, proxy_port);
}
