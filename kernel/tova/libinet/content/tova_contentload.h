// Content specs: the shared description of one load (URL, method, referer,
// POST data, channel, status, error and redirect state) over its core spec,
// with owner and abort counting and the write protocol of its body; and the
// credential records that requests and specs carry.
//
// Owners abort by counting: the load stops only once every owner asked, and
// letting go counts as an abort unless the owner already counted one.
#pragma once

#include "tova/libinet/content/tova_contentloadcore.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/tova_urlstring.h"

struct TContentClass;
struct TContentChannelClass;
struct TContentRequest;

// Status bits in the low byte of fFlag.
enum : uint32_t {
    TOVA_CONTENTSPEC_FLAG_COMPLETE = 0x1,
    TOVA_CONTENTSPEC_FLAG_ERROR = 0x2,
    TOVA_CONTENTSPEC_FLAG_ABORT = 0x4,
    TOVA_CONTENTSPEC_FLAG_DATA = 0x8,
    TOVA_CONTENTSPEC_FLAG_TYPE = 0x10,
    TOVA_CONTENTSPEC_FLAG_GUESSMODE = 0x60,
    TOVA_CONTENTSPEC_FLAG_WRITEOPEN = 0x80,
    // The names the markup code reads the same bits by.
    TOVA_CONTENTSPEC_EXAMINE_WHILE_LOADING = TOVA_CONTENTSPEC_FLAG_DATA,
    TOVA_CONTENTSPEC_WRITING = TOVA_CONTENTSPEC_FLAG_WRITEOPEN,
};

// Attribute bits in fAttrFlag.
enum : uint32_t {
    TOVA_CONTENTSPEC_ATTR_NETWORK = 0x1,
    TOVA_CONTENTSPEC_ATTR_HIGHPRIORITY = 0x10,
    TOVA_CONTENTSPEC_ATTR_SHARABLE = 0x40,
    TOVA_CONTENTSPEC_ATTR_REDIRECT = 0x80,
    TOVA_CONTENTSPEC_ATTR_NOEMPTYCHECK = 0x100,
    TOVA_CONTENTSPEC_ATTR_XHR = 0x200,
    TOVA_CONTENTSPEC_ATTR_PARKED = 0x400,  // on the class's parked chain of load records
};

// Load error codes of the content layer.
enum : int32_t {
    TOVA_CONTENT_E_EMPTYSTATUS = -599,
    TOVA_CONTENT_E_TOOLARGE = -600,
};

enum : int32_t { TOVA_HTTP_AUTH_TARGET_SERVER = 0, TOVA_HTTP_AUTH_TARGET_PROXY = 1 };

enum : uint32_t {
    TOVA_CREDENTIAL_ANSWERED = 0x1,
    TOVA_CREDENTIAL_KEEP_USER = 0x2,
    TOVA_CREDENTIAL_KEEP_PASSWORD = 0x4,
};

struct TCredentialRecord {
    uint32_t fFlag;
    int32_t fScheme;
    int32_t fTarget;
    TString fChallenge;
    TString fRealm;
    TString fUser;
    TString fPassword;
    TFixedString fProxyHost;
    int32_t fProxyPort;
};

TCredentialRecord* CredentialRecord_New(int32_t scheme, int32_t target);
void TCredentialRecord_Delete(TCredentialRecord* self);
void TCredentialRecord_SetFlag(TCredentialRecord* self, uint32_t bits, tova_bool set);
tova_bool TCredentialRecord_SetChallenge(TCredentialRecord* self, const char* text, int32_t length);
tova_bool TCredentialRecord_SetRealm(TCredentialRecord* self, const char* text, int32_t length);
tova_bool TCredentialRecord_SetUser(TCredentialRecord* self, const char* text, int32_t length, tova_bool keep);
tova_bool TCredentialRecord_SetPassword(TCredentialRecord* self, const char* text, int32_t length, tova_bool keep);
void TCredentialRecord_SetHost(TCredentialRecord* self, TFixedString host, int32_t port);

struct TContentSpec {
    TContentClass* fClass;
    tova_pix fPix;            // its item in the class's spec list, nil while not listed
    uint32_t fFlag;
    int16_t fRefCount;
    int16_t fAbortCount;
    int16_t fRedirectCount;
    int8_t fServerAuthTries;
    int8_t fProxyAuthTries;
    TURLString fSOPURL;
    int32_t fMethod;
    TURLString fURL;
    TURLString fReferer;
    TPostData* fPostData;
    TURLString fRedirectURL;
    TURLString fInitialURL;
    TString fHeaders;
    TContentChannelClass* fChannelClass;
    void* fChannel;
    int32_t fCacheType;
    uint32_t fAttrFlag;
    int32_t fSendTotal;
    int32_t fSentBytes;
    int32_t fProgressStage;
    int32_t fStatusCode;
    int32_t fErrorCode;
    TContentCoreSpec* fCoreSpec;
    int32_t fWindowSize;
    int32_t fConsumedLength;
    TCredentialRecord* fServerAuth;
    TCredentialRecord* fProxyAuth;
    int32_t fRequestID;
    uint32_t fCountedIn;  // the count of a window's progress figures that last took it in
    const void* fRequester;  // of the request that made this load record; compared, never followed
};

TContentSpec* ContentSpec_New(TContentClass* klass, TContentRequest* request);
TContentSpec* ContentSpec_NewFailed(TContentClass* klass, TContentRequest* request);
int32_t TContentSpec_AddRef(TContentSpec* self);
void TContentSpec_Abort(TContentSpec* self);
// An owner lets go; `aborted` when it already counted its abort. The
// remaining count (0: the spec is gone).
int32_t TContentSpec_Unref(TContentSpec* self, tova_bool aborted);
void TContentSpec_Fail(TContentSpec* self);

int32_t TContentSpec_OpenChannel(TContentSpec* self, int32_t scheme_id);
void TContentSpec_CloseChannel(TContentSpec* self);
int32_t TContentSpec_ProgressChannel(TContentSpec* self, int32_t* out_sleep);
void TContentSpec_DoNotCache(TContentSpec* self);
void TContentSpec_Persist(TContentSpec* self);

// The write protocol: begin, then pairs of get-buffer and commit (a commit
// follows every get-buffer, also a nil one), then end.
void TContentSpec_BeginWrite(TContentSpec* self, int32_t length);
void* TContentSpec_GetWriteBuffer(TContentSpec* self, int32_t reserve, int32_t* out_size);
void TContentSpec_CommitWrite(TContentSpec* self, int32_t count);
void TContentSpec_EndWrite(TContentSpec* self);
// A whole body in one write: begin with its length, copy, end. False, with
// nothing written, where no buffer holds it.
[[nodiscard]] tova_bool TContentSpec_WriteWhole(TContentSpec* self, const void* bytes, int32_t count);

void TContentSpec_SetFlag(TContentSpec* self, uint32_t bits, tova_bool set);
void TContentSpec_SetAttrFlag(TContentSpec* self, uint32_t bits, tova_bool set);
void TContentSpec_SetCacheMode(TContentSpec* self, uint32_t flag_word);
void TContentSpec_SetErrorCode(TContentSpec* self, int32_t code);
inline void TContentSpec_SetStatusCode(TContentSpec* self, int32_t code) { self->fStatusCode = code; }
inline void TContentSpec_SetCacheType(TContentSpec* self, int32_t type) { self->fCacheType = type; }
inline void TContentSpec_SetProgressStage(TContentSpec* self, int32_t stage) { self->fProgressStage = stage; }
inline void TContentSpec_SetMethod(TContentSpec* self, int32_t method) { self->fMethod = method; }
inline void TContentSpec_SetWindowSize(TContentSpec* self, int32_t size) { self->fWindowSize = size; }
void TContentSpec_SetSendProgress(TContentSpec* self, int32_t total, int32_t sent);
void TContentSpec_SetPostData(TContentSpec* self, TPostData* data);
// The spec takes the caller's reference to the URL.
void TContentSpec_SetURL(TContentSpec* self, TURLString url);
void TContentSpec_ReplaceURL(TContentSpec* self, TURLString url);
void TContentSpec_SetRedirectURL(TContentSpec* self, TURLString url);
void TContentSpec_SetCoreSpec(TContentSpec* self, TContentCoreSpec* core);
void TContentSpec_SetHighPriority(TContentSpec* self, tova_bool on);
void TContentSpec_ClearAuth(TContentSpec* self);
tova_bool TContentSpec_AddRedirect(TContentSpec* self);
tova_bool TContentSpec_AddAuthTry(TContentSpec* self, int32_t target);
void TContentSpec_SetCoreSpecInfo(TContentSpec* self, TContentCoreSpecInfo* info);

inline tova_bool TContentSpec_IsWriteOpen(const TContentSpec* self)
{
    return (self->fFlag & TOVA_CONTENTSPEC_FLAG_WRITEOPEN) ? tova_true : tova_false;
}
inline tova_bool TContentSpec_IsSharable(const TContentSpec* self)
{
    return (self->fAttrFlag & TOVA_CONTENTSPEC_ATTR_SHARABLE) ? tova_true : tova_false;
}
inline void* TContentSpec_ContentChannel(const TContentSpec* self) { return self->fChannel; }
inline TContentCoreSpec* TContentSpec_CoreSpec(const TContentSpec* self) { return self->fCoreSpec; }
// The bytes the body block holds: a stream's reader takes what it consumed
// out of the front.
inline int32_t TContentSpec_HeldLength(const TContentSpec* self)
{
    return self->fCoreSpec->fCurrentLength - self->fConsumedLength;
}
inline TURLString TContentSpec_URL(const TContentSpec* self) { return self->fURL; }

TURLString TContentSpec_Referer(TContentSpec* self);
// With a name (a final ':' ignored) or, for a nil name, a header id.
tova_bool TContentSpec_FindHTTPHeader(const TContentSpec* self, const char* name, int32_t length_or_id,
                                      int32_t* out_offset, int32_t* out_length);
int32_t TContentSpec_HeaderContentType(const TContentSpec* self);
int32_t TContentSpec_HeaderCharSet(const TContentSpec* self);
// Mode bits: 4 the Content-Disposition header, 1 fURL, 2 fInitialURL, 8 a
// MIME type (in *out_type) instead of a string.
enum : uint32_t {
    TOVA_SPECFILENAME_URL = 1,
    TOVA_SPECFILENAME_INITIALURL = 2,
    TOVA_SPECFILENAME_DISPOSITION = 4,
    TOVA_SPECFILENAME_TYPE = 8,
};
int32_t TContentSpec_MakeFileName(const TContentSpec* self, TString* out_string, int32_t* out_type, uint32_t mode);
int32_t TContentSpec_FileNameContentType(const TContentSpec* self);
void TContentSpec_SniffType(TContentSpec* self);

// The names the markup code uses for the same questions.
inline int32_t TContentSpec_HeaderType(const TContentSpec* self) { return TContentSpec_HeaderContentType(self); }
