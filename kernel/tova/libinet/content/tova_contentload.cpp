// Content specs: life and owner counting, the channel calls, the write
// protocol, setters and the header and file-name queries; credential records.
#include "tova/libinet/content/tova_contentload.h"

#include <cstring>

#include "tova/libinet/content/tova_content_refs.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/util/tova_inet_util.h"

namespace {

// Ends the load for every owner; nothing when it is already complete.
void AbortLoad(TContentSpec* self)
{
    if (self->fFlag & TOVA_CONTENTSPEC_FLAG_COMPLETE)
        return;
    TOVA_ASSERT(self->fRefCount == self->fAbortCount);
    self->fFlag |= TOVA_CONTENTSPEC_FLAG_COMPLETE | TOVA_CONTENTSPEC_FLAG_ABORT;
    if (self->fChannel && self->fChannelClass)
        self->fChannelClass->fAbort(self->fChannel, self);
    if (TContentSpec_IsWriteOpen(self)) {
        // A channel closes its writing when it aborts; the program may drop a
        // content it writes itself at any time.
        TOVA_ASSERT(!self->fChannel || !TContentSpec_IsWriteOpen(self));
        TContentSpec_EndWrite(self);
    }
}

}  // namespace

// ---- Credential records --------------------------------------------------------------------
TCredentialRecord* CredentialRecord_New(int32_t scheme, int32_t target)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCREDENTIALTEMP);
    auto* self = static_cast<TCredentialRecord*>(tova_std_memory_zeroalloc(int32_t(sizeof(TCredentialRecord))));
    if (self) {
        self->fScheme = scheme;
        self->fTarget = target;
    }
    return self;
}

void TCredentialRecord_Delete(TCredentialRecord* self)
{
    if (self == nullptr)
        return;
    ContentRefs_Release(&self->fChallenge);
    ContentRefs_Release(&self->fRealm);
    ContentRefs_Release(&self->fUser);
    ContentRefs_Release(&self->fPassword);
    ContentRefs_Release(&self->fProxyHost);
    tova_std_memory_free(self);
}

void TCredentialRecord_SetFlag(TCredentialRecord* self, uint32_t bits, tova_bool set)
{
    self->fFlag = set ? (self->fFlag | bits) : (self->fFlag & ~bits);
}

tova_bool TCredentialRecord_SetChallenge(TCredentialRecord* self, const char* text, int32_t length)
{
    return ContentRefs_SetText(&self->fChallenge, text, length, text && length > 0);
}

tova_bool TCredentialRecord_SetRealm(TCredentialRecord* self, const char* text, int32_t length)
{
    return ContentRefs_SetText(&self->fRealm, text, length, text && length >= 0);
}

tova_bool TCredentialRecord_SetUser(TCredentialRecord* self, const char* text, int32_t length, tova_bool keep)
{
    if (!ContentRefs_SetText(&self->fUser, text, length, text && length >= 0))
        return tova_false;
    TCredentialRecord_SetFlag(self, TOVA_CREDENTIAL_KEEP_USER, keep);
    return tova_true;
}

tova_bool TCredentialRecord_SetPassword(TCredentialRecord* self, const char* text, int32_t length, tova_bool keep)
{
    if (!ContentRefs_SetText(&self->fPassword, text, length, text && length >= 0))
        return tova_false;
    TCredentialRecord_SetFlag(self, TOVA_CREDENTIAL_KEEP_PASSWORD, keep);
    return tova_true;
}

void TCredentialRecord_SetHost(TCredentialRecord* self, TFixedString host, int32_t port)
{
    TOVA_ASSERT_MSG(host, "in_host != tova_nil");
    if (!host)
        return;
    const TFixedString kept = FixedString_NewFS(host);
    ContentRefs_Release(&self->fProxyHost);
    self->fProxyHost = kept;
    self->fProxyPort = port;
}

// ---- Life ----------------------------------------------------------------------------------
TContentSpec* ContentSpec_New(TContentClass* klass, TContentRequest* request)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTSPEC);
    auto* self = static_cast<TContentSpec*>(tova_std_memory_zeroalloc(int32_t(sizeof(TContentSpec))));
    TContentCoreSpec* core = self ? ContentCoreSpec_New() : nullptr;
    if (core == nullptr) {
        if (self)
            tova_std_memory_free(self);
        return nullptr;
    }
    self->fClass = klass;
    self->fRefCount = 1;
    self->fMethod = TOVA_CONTENT_METHOD_GET;
    self->fWindowSize = -1;
    self->fProgressStage = -1;
    self->fStatusCode = -1;
    self->fRequestID = -1;
    self->fCoreSpec = core;
    if (request) {
        self->fFlag = request->fFlag & ~uint32_t(0x1F);
        self->fMethod = request->fMethod;
        TOVA_ASSERT_MSG(request->fURL, "TContentRequest_URL(in_req) != tova_nil");
        self->fURL = ContentRefs_Ref(request->fURL);
        self->fReferer = ContentRefs_Ref(request->fReferer);
        self->fPostData = request->fPostData;
        self->fHeaders = request->fHeaders;
        self->fServerAuth = request->fServerAuth;
        self->fProxyAuth = request->fProxyAuth;
        request->fPostData = nullptr;
        request->fHeaders = tova_vhandle_nil;
        request->fServerAuth = nullptr;
        request->fProxyAuth = nullptr;
        if (request->fOption & TOVA_CONTENTREQUEST_OPT_XHR) {
            self->fAttrFlag |= TOVA_CONTENTSPEC_ATTR_XHR;
            self->fSOPURL = ContentRefs_Ref(request->fSOPURL);
        }
        self->fRequestID = request->fRequestID;
        self->fRequester = request->fRequester;
    } else if (klass && klass->fRequestIDProc) {
        self->fRequestID = klass->fRequestIDProc(klass->fRequestIDData);
    }
    return self;
}

TContentSpec* ContentSpec_NewFailed(TContentClass* klass, TContentRequest* request)
{
    TContentSpec* self = ContentSpec_New(klass, request);
    if (self == nullptr)
        return nullptr;
    self->fFlag |= TOVA_CONTENTSPEC_FLAG_COMPLETE | TOVA_CONTENTSPEC_FLAG_ERROR;
    self->fErrorCode = TOVA_E_GENERIC;
    self->fProgressStage = 7;
    self->fCoreSpec->fCurrentLength = 0;
    self->fCoreSpec->fContentLength = -1;
    self->fCoreSpec->fEntityLength = -1;
    self->fCoreSpec->fContentType = -1;
    return self;
}

int32_t TContentSpec_AddRef(TContentSpec* self) { return ++self->fRefCount; }

void TContentSpec_Abort(TContentSpec* self)
{
    TOVA_ASSERT(self->fAbortCount >= 0 && self->fAbortCount <= self->fRefCount);
    ++self->fAbortCount;
    if (self->fAbortCount >= self->fRefCount) {
        self->fAbortCount = self->fRefCount;
        AbortLoad(self);
    }
}

int32_t TContentSpec_Unref(TContentSpec* self, tova_bool aborted)
{
    if (!aborted)
        TContentSpec_Abort(self);
    if (self->fRefCount > 1) {
        --self->fRefCount;
        --self->fAbortCount;
        return self->fRefCount;
    }
    TOVA_ASSERT(self->fRefCount == 1 && self->fAbortCount == 1);
    AbortLoad(self);
    // A persist deferred to a quiet cycle would find the load gone: the
    // channel gets its hint now, and the class stops waiting for it.
    TContentCoreSpec* core = self->fCoreSpec;
    if (self->fPix && self->fClass && (core->fFlag & TOVA_CORESPEC_FLAG_PERSIST_PENDING)) {
        core->fFlag &= ~uint32_t(TOVA_CORESPEC_FLAG_PERSIST_PENDING);
        if (self->fClass->fPersistPending > 0)
            --self->fClass->fPersistPending;
        TContentSpec_Persist(self);
    }
    if (self->fPix && self->fClass)
        TContentSpecList_Remove(&self->fClass->fContentSpecList, self);
    TContentSpec_CloseChannel(self);
    ContentRefs_Release(&self->fSOPURL);
    ContentRefs_Release(&self->fURL);
    ContentRefs_Release(&self->fReferer);
    TPostData_Delete(self->fPostData);
    ContentRefs_Release(&self->fRedirectURL);
    ContentRefs_Release(&self->fInitialURL);
    ContentRefs_Release(&self->fHeaders);
    TContentCoreSpec_Unref(self->fCoreSpec);
    TCredentialRecord_Delete(self->fServerAuth);
    TCredentialRecord_Delete(self->fProxyAuth);
    tova_std_memory_free(self);
    return 0;
}

void TContentSpec_Fail(TContentSpec* self)
{
    if (self->fFlag & TOVA_CONTENTSPEC_FLAG_COMPLETE)
        return;
    self->fAbortCount = self->fRefCount;
    AbortLoad(self);
}

// ---- Channel calls -------------------------------------------------------------------------
void TContentSpec_CloseChannel(TContentSpec* self)
{
    if (self->fChannel && self->fChannelClass)
        self->fChannelClass->fClose(self->fChannel, self);
    self->fChannel = nullptr;
}

int32_t TContentSpec_ProgressChannel(TContentSpec* self, int32_t* out_sleep)
{
    int32_t result = TOVA_CONTENT_SIGDONE;
    if (self->fChannel && self->fChannelClass)
        result = self->fChannelClass->fProgress(self->fChannel, self, out_sleep);
    if (result & TOVA_CONTENT_SIGDONE) {
        self->fFlag |= TOVA_CONTENTSPEC_FLAG_COMPLETE;
        if (result & TOVA_CONTENT_SIGERROR)
            self->fFlag |= TOVA_CONTENTSPEC_FLAG_ERROR;
    }
    return result;
}

void TContentSpec_DoNotCache(TContentSpec* self)
{
    if (self->fChannel && self->fChannelClass)
        self->fChannelClass->fCacheHint(self->fChannel, tova_false);
}

void TContentSpec_Persist(TContentSpec* self)
{
    if (self->fChannel && self->fChannelClass)
        self->fChannelClass->fCacheHint(self->fChannel, tova_true);
}

// ---- The write protocol --------------------------------------------------------------------
void TContentSpec_BeginWrite(TContentSpec* self, int32_t length)
{
    TOVA_ASSERT(!TContentSpec_IsWriteOpen(self));
    if (TContentSpec_IsWriteOpen(self))
        return;
    TContentCoreSpec_BeginContent(self->fCoreSpec, length);
    self->fFlag |= TOVA_CONTENTSPEC_FLAG_WRITEOPEN;
}

void* TContentSpec_GetWriteBuffer(TContentSpec* self, int32_t reserve, int32_t* out_size)
{
    *out_size = 0;
    TOVA_ASSERT(TContentSpec_IsWriteOpen(self));
    TContentCoreSpec* core = self->fCoreSpec;
    const int32_t limit = self->fWindowSize < 0 && self->fClass && self->fClass->fStoreLimit > 0
                              ? self->fClass->fStoreLimit
                              : INT32_MAX;
    if (!core->fContent) {
        void* first = TContentCoreSpec_ReserveContent(core, reserve < 0 ? 0 : reserve, out_size);
        if (*out_size > limit)
            *out_size = limit;
        return first;
    }
    const int32_t held = TContentSpec_HeldLength(self);
    int32_t size = tova_std_vhandle_size(core->fContent);
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTSPEC_FCONTENT);
    if (self->fWindowSize < 0) {
        if (held >= limit) {
            // As if the tank were full: the channel ends the load with the
            // memory error, and what came stays to be shown.
            tova_std_vhandle_lock(core->fContent);  // the commit that follows unlocks it
            return nullptr;
        }
        if (reserve > limit - held)
            reserve = limit - held;
        const int32_t need = held + reserve;
        if (size < need) {
            // Grow by half again at least, so that small writes stay linear.
            int32_t want = size <= limit - size / 2 ? size + size / 2 : limit;
            if (want < need)
                want = need;
            if (!tova_std_vhandle_realloc(core->fContent, want) && !tova_std_vhandle_realloc(core->fContent, need)) {
                tova_std_vhandle_lock(core->fContent);  // the commit that follows unlocks it
                return nullptr;
            }
            size = tova_std_vhandle_size(core->fContent);
        }
        if (size > limit)
            size = limit;
    } else if (self->fWindowSize > 0 && held < self->fWindowSize) {
        if (size != self->fWindowSize) {
            if (!tova_std_vhandle_realloc(core->fContent, self->fWindowSize)) {
                tova_std_vhandle_lock(core->fContent);
                return nullptr;
            }
            size = self->fWindowSize;
        }
    } else {
        size = held;  // the window is full: wait until a reader consumes
    }
    auto* body = static_cast<char*>(tova_std_vhandle_lock(core->fContent));
    *out_size = size - held;
    return body + held;
}

void TContentSpec_CommitWrite(TContentSpec* self, int32_t count)
{
    TContentCoreSpec* core = self->fCoreSpec;
    if (core->fContent)
        tova_std_vhandle_unlock(core->fContent);
    if (count > 0) {
        core->fCurrentLength += count;
        self->fFlag |= TOVA_CONTENTSPEC_FLAG_DATA;
    }
}

void TContentSpec_EndWrite(TContentSpec* self)
{
    TOVA_ASSERT(TContentSpec_IsWriteOpen(self));
    TContentCoreSpec_EndContent(self->fCoreSpec, self->fWindowSize, self->fConsumedLength);
    if (self->fCoreSpec->fContent)
        self->fFlag |= TOVA_CONTENTSPEC_FLAG_DATA;
    self->fFlag &= ~uint32_t(TOVA_CONTENTSPEC_FLAG_WRITEOPEN);
}

tova_bool TContentSpec_WriteWhole(TContentSpec* self, const void* bytes, int32_t count)
{
    TContentSpec_BeginWrite(self, count);
    int32_t room = 0;
    void* buffer = TContentSpec_GetWriteBuffer(self, count, &room);
    const bool copied = buffer && room >= count;
    if (copied && count > 0)
        memcpy(buffer, bytes, size_t(count));
    TContentSpec_CommitWrite(self, copied ? count : 0);
    TContentSpec_EndWrite(self);
    return copied ? tova_true : tova_false;
}

// ---- Setters -------------------------------------------------------------------------------
void TContentSpec_SetFlag(TContentSpec* self, uint32_t bits, tova_bool set)
{
    self->fFlag = set ? (self->fFlag | bits) : (self->fFlag & ~bits);
}

void TContentSpec_SetAttrFlag(TContentSpec* self, uint32_t bits, tova_bool set)
{
    self->fAttrFlag = set ? (self->fAttrFlag | bits) : (self->fAttrFlag & ~bits);
}

void TContentSpec_SetCacheMode(TContentSpec* self, uint32_t flag_word)
{
    self->fFlag = (self->fFlag & ~TOVA_CONTENT_CACHEMODE_MASK) | (flag_word & TOVA_CONTENT_CACHEMODE_MASK);
}

void TContentSpec_SetErrorCode(TContentSpec* self, int32_t code)
{
    self->fErrorCode = code;
    if (code != 0)
        self->fFlag |= TOVA_CONTENTSPEC_FLAG_ERROR;
}

void TContentSpec_SetSendProgress(TContentSpec* self, int32_t total, int32_t sent)
{
    self->fSendTotal = total;
    self->fSentBytes = sent;
}

void TContentSpec_SetPostData(TContentSpec* self, TPostData* data)
{
    if (self->fPostData != data)
        TPostData_Delete(self->fPostData);
    self->fPostData = data;
}

void TContentSpec_SetURL(TContentSpec* self, TURLString url)
{
    TOVA_ASSERT(!TContentSpec_IsSharable(self));
    ContentRefs_Release(&self->fURL);
    self->fURL = url;
}

void TContentSpec_ReplaceURL(TContentSpec* self, TURLString url)
{
    TOVA_ASSERT_MSG(self->fPix == tova_pix_nil, "iself->fPix == tova_pix_nil");
    TOVA_ASSERT_MSG(self->fURL, "iself->fURL != tova_nil");
    if (self->fInitialURL == tova_handle_nil)
        self->fInitialURL = self->fURL;
    else
        ContentRefs_Release(&self->fURL);
    self->fURL = url;
    if (self->fInitialURL == url)
        ContentRefs_Release(&self->fInitialURL);
}

void TContentSpec_SetRedirectURL(TContentSpec* self, TURLString url)
{
    TOVA_ASSERT_MSG(self->fRedirectURL == tova_handle_nil, "iself->fRedirectURL == tova_nil");
    ContentRefs_Release(&self->fRedirectURL);
    self->fRedirectURL = url;
    self->fAttrFlag |= TOVA_CONTENTSPEC_ATTR_REDIRECT;
}

void TContentSpec_SetCoreSpec(TContentSpec* self, TContentCoreSpec* core)
{
    TContentCoreSpec_Unref(self->fCoreSpec);
    self->fCoreSpec = core;
    if (core->fContent)
        self->fFlag |= TOVA_CONTENTSPEC_FLAG_DATA;
    if (core->fContentType != -2)
        self->fFlag |= TOVA_CONTENTSPEC_FLAG_TYPE;
}

void TContentSpec_SetHighPriority(TContentSpec* self, tova_bool on)
{
    const bool is_on = (self->fAttrFlag & TOVA_CONTENTSPEC_ATTR_HIGHPRIORITY) != 0;
    if (is_on == (on != 0))
        return;
    TContentSpec_SetAttrFlag(self, TOVA_CONTENTSPEC_ATTR_HIGHPRIORITY, on);
    if (self->fClass == nullptr || self->fPix == tova_pix_nil)
        return;
    int32_t& count = self->fClass->fContentSpecList.fHighPriorityItems;
    count += on ? 1 : -1;
    TOVA_ASSERT_MSG(count >= 0, "iself->fClass->fContentSpecList.fHighPriorityItems >= 0");
}

void TContentSpec_ClearAuth(TContentSpec* self)
{
    TCredentialRecord_Delete(self->fServerAuth);
    TCredentialRecord_Delete(self->fProxyAuth);
    self->fServerAuth = nullptr;
    self->fProxyAuth = nullptr;
}

tova_bool TContentSpec_AddRedirect(TContentSpec* self)
{
    ++self->fRedirectCount;
    const int32_t limit = self->fClass ? self->fClass->fRedirectLimit : TOVA_CONTENT_REDIRECT_LIMIT;
    return (limit < 0 || self->fRedirectCount <= limit) ? tova_true : tova_false;
}

tova_bool TContentSpec_AddAuthTry(TContentSpec* self, int32_t target)
{
    int32_t limit;
    int32_t count;
    if (target == TOVA_HTTP_AUTH_TARGET_SERVER) {
        count = ++self->fServerAuthTries;
        limit = self->fClass ? self->fClass->fServerAuthLimit : -1;
    } else {
        TOVA_ASSERT_MSG(target == TOVA_HTTP_AUTH_TARGET_PROXY, "in_target == TOVA_HTTP_AUTH_TARGET_PROXY");
        count = ++self->fProxyAuthTries;
        limit = self->fClass ? self->fClass->fProxyAuthLimit : -1;
    }
    // No limit set is no licence for a server that rejects every answer to
    // keep the load asking forever: it gets as many tries as redirects get.
    if (limit <= 0)
        limit = TOVA_CONTENT_REDIRECT_LIMIT;
    return count <= limit ? tova_true : tova_false;
}

void TContentSpec_SetCoreSpecInfo(TContentSpec* self, TContentCoreSpecInfo* info)
{
    TContentCoreSpec_ApplyInfo(self->fCoreSpec, info);
}

// ---- Queries -------------------------------------------------------------------------------
TURLString TContentSpec_Referer(TContentSpec* self)
{
    if (self->fClass == nullptr || self->fClass->fRefererProc == nullptr)
        return tova_handle_nil;
    return self->fClass->fRefererProc(self->fClass, self->fURL, self->fReferer, self->fFlag & TOVA_CONTENT_BY_MASK);
}

tova_bool TContentSpec_FindHTTPHeader(const TContentSpec* self, const char* name, int32_t length_or_id,
                                      int32_t* out_offset, int32_t* out_length)
{
    const TString header = self->fCoreSpec ? self->fCoreSpec->fHeader : tova_vhandle_nil;
    if (!header)
        return tova_false;
    TovaLocked<const char, TString> text(header);
    TInetHeaderScan scan{TTextSlice{text.get(), TString_Length(header)}, {}, {}};
    if (!tova_inet_find_http_headerX(&scan, name, length_or_id))
        return tova_false;
    if (out_offset)
        *out_offset = int32_t(scan.fValue.s - text.get());
    if (out_length)
        *out_length = scan.fValue.len;
    return tova_true;
}

namespace {

// Parses the Content-Type header value: 1 with the type and charset (-1 each when absent).
void HeaderContentType(const TContentSpec* self, int32_t* out_type, int32_t* out_charset)
{
    TOVA_ASSERT_MSG(self->fCoreSpec, "iself->fCoreSpec != tova_nil");
    *out_type = -1;
    *out_charset = -1;
    int32_t offset, length;
    if (!TContentSpec_FindHTTPHeader(self, nullptr, TOVA_HPHDR_CONTENT_TYPE, &offset, &length))
        return;
    TovaLocked<const char, TString> text(self->fCoreSpec->fHeader);
    const TMIMEInfo* mime = self->fClass ? self->fClass->fMIMEInfo : nullptr;
    if (!MIMEInfo_ParseContentType(mime, text.get() + offset, length, out_type, out_charset)) {
        *out_type = -1;
        *out_charset = -1;
    }
}

// The text after the last "/" of the URL's path; false when the path has none.
bool NameFromURL(const TContentSpec* self, const char** out_name, int32_t* out_length, TURLStringText* text)
{
    TURLStringParts parts;
    int32_t id;
    uint32_t properties;
    const char* host;
    int32_t port;
    URLSchemeInfo_ParseURL(self->fClass ? self->fClass->fURLSchemeInfo : nullptr, text->Text(), text->Length(),
                           &parts, &id, &properties, &host, &port);
    const TURLRange path = parts.fPart[TOVA_URLPART_PATH];
    for (int32_t i = path.fLength - 1; i >= 0; --i) {
        if (path.fText[i] == '/') {
            *out_name = path.fText + i + 1;
            *out_length = path.fLength - i - 1;
            return true;
        }
    }
    return false;
}

int32_t NameResult(const TContentSpec* self, const char* name, int32_t length, TString* out_string,
                   int32_t* out_type, uint32_t mode)
{
    if (mode & TOVA_SPECFILENAME_TYPE) {
        int32_t dot = -1;
        for (int32_t i = length - 1; i >= 0; --i)
            if (name[i] == '.') {
                dot = i;
                break;
            }
        const TMIMEInfo* mime = self->fClass ? self->fClass->fMIMEInfo : nullptr;
        *out_type = dot < 0 ? -1
                            : MIMEInfo_IDFindByX(mime, name + dot + 1, length - dot - 1, TOVA_MIMEFIND_EXTENSION);
        return TOVA_E_OK;
    }
    *out_string = String_NewSS(name, length);
    return *out_string ? TOVA_E_OK : TOVA_E_NOMEM;
}

}  // namespace

int32_t TContentSpec_HeaderContentType(const TContentSpec* self)
{
    int32_t type, charset;
    HeaderContentType(self, &type, &charset);
    return type;
}

int32_t TContentSpec_HeaderCharSet(const TContentSpec* self)
{
    int32_t type, charset;
    HeaderContentType(self, &type, &charset);
    return charset;
}

int32_t TContentSpec_MakeFileName(const TContentSpec* self, TString* out_string, int32_t* out_type, uint32_t mode)
{
    if (out_string)
        *out_string = tova_vhandle_nil;
    if (out_type)
        *out_type = -1;
    if (mode & TOVA_SPECFILENAME_DISPOSITION) {
        int32_t offset, length;
        if (TContentSpec_FindHTTPHeader(self, "Content-Disposition", 19, &offset, &length)) {
            TovaLocked<const char, TString> text(self->fCoreSpec->fHeader);
            TTextSlice span{text.get() + offset, length};
            if (tova_inet_parse_disposition(&span, nullptr) && span.len > 0)
                return NameResult(self, span.s, span.len, out_string, out_type, mode);
        }
    }
    if (!(mode & (TOVA_SPECFILENAME_URL | TOVA_SPECFILENAME_INITIALURL)))
        return TOVA_E_NOTFOUND;
    const TURLString first = (mode & TOVA_SPECFILENAME_URL) ? self->fURL : self->fInitialURL;
    const TURLString tries[2] = {first, self->fInitialURL};
    for (TURLString url : tries) {
        if (!url)
            continue;
        TURLStringText text(url);
        const char* name;
        int32_t length;
        if (NameFromURL(self, &name, &length, &text))
            return NameResult(self, name, length, out_string, out_type, mode);
        if (!(mode & TOVA_SPECFILENAME_INITIALURL) || url == self->fInitialURL)
            break;
    }
    return TOVA_E_NOTFOUND;
}

int32_t TContentSpec_FileNameContentType(const TContentSpec* self)
{
    int32_t type = -1;
    if (self == nullptr)
        return -1;
    if (TContentSpec_MakeFileName(self, nullptr, &type,
                                  TOVA_SPECFILENAME_DISPOSITION | TOVA_SPECFILENAME_URL | TOVA_SPECFILENAME_TYPE) !=
        TOVA_E_OK)
        return -1;
    return type;
}

void TContentSpec_SniffType(TContentSpec* self)
{
    if (self->fFlag & TOVA_CONTENTSPEC_FLAG_TYPE)
        return;
    TContentClass* klass = self->fClass;
    if (klass && klass->fSniffer && klass->fSnifferContent) {
        TContent* scratch = klass->fSnifferContent;
        TContent_ResetForSniffing(scratch, self);
        klass->fSniffer->fSniff(klass->fSniffer, scratch);
        TContent_ResetForSniffing(scratch, nullptr);
        // What has come whole and told nothing stays of no type, as an
        // unsniffed one does, rather than being sniffed at every step.
        if (!(self->fFlag & TOVA_CONTENTSPEC_FLAG_TYPE) && (self->fFlag & TOVA_CONTENTSPEC_FLAG_COMPLETE)) {
            self->fCoreSpec->fContentType = -1;
            self->fFlag |= TOVA_CONTENTSPEC_FLAG_TYPE;
        }
        return;
    }
    TContentCoreSpec* core = self->fCoreSpec;
    const bool complete = (self->fFlag & TOVA_CONTENTSPEC_FLAG_COMPLETE) != 0;
    if (core->fContent) {
        // A type announced in a header of the content's own (a local file's,
        // by its name; a part's) is where the guess starts: the data then
        // only corrects what its bytes plainly contradict.
        const int32_t declared = core->fHeader ? TContentSpec_HeaderContentType(self) : -1;
        int32_t guess;
        {
            TovaLocked<const char, tova_vhandle> body(core->fContent);
            guess = MIMEInfo_GuessID(body.get(), TContentSpec_HeldLength(self), self->fFlag, declared);
        }
        if (guess >= 0 || complete) {
            core->fContentType = guess < 0 ? -1 : guess;
            self->fFlag |= TOVA_CONTENTSPEC_FLAG_TYPE;
        }
    } else if (complete) {
        core->fContentType = -1;
        self->fFlag |= TOVA_CONTENTSPEC_FLAG_TYPE;
    }
}
