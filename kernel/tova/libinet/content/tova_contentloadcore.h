// Content core specs: the payload of one loaded resource (receive time,
// response header, body and lengths, MIME type, validators, expiry, server
// certificates, cache flags), shared by reference between specs and caches;
// and the plain record of its cache-relevant values read from a header.
#pragma once

#include "tova/libssl/tova_ssl_hooks.h"
#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libtova/string/tova_string.h"

enum : uint32_t {
    TOVA_CORESPEC_FLAG_NOCACHE = 0x2,
    TOVA_CORESPEC_FLAG_NOSTORE = 0x4,
    TOVA_CORESPEC_FLAG_PERSIST_PENDING = 0x8,
    TOVA_CORESPEC_FLAG_PARTIAL = 0x10,
};

enum : int32_t {
    TOVA_CONTENT_EXPIRE_NONE = 0,
    TOVA_CONTENT_EXPIRE_TIME = 1,
    TOVA_CONTENT_EXPIRE_MUST_REVALIDATE = 2,
};

// Content class options that reading a header heeds.
enum : uint32_t {
    TOVA_CNTCLS_USE_DATE_AS_VALIDATOR = 0x4,
    TOVA_CNTCLS_USE_CURDATE_AS_VALIDATOR = 0x8,
    TOVA_CNTCLS_HEURISTIC_EXPIRES = 0x10,
};

// The largest body reserved up front for an announced length.
inline constexpr int32_t TOVA_CORESPEC_MAX_INITIAL_BODY = 204800;

struct TContentCoreSpec {
    uint32_t fFlag;
    int32_t fRefCount;
    TTime fTime;
    tova_vhandle fContent;  // the body, nil before the first reservation
    TString fHeader;
    int32_t fCurrentLength;
    int32_t fContentLength;  // -1 unknown
    int32_t fEntityLength;   // -1 unknown
    int32_t fContentType;    // -2 not yet known, -1 unknown type
    TString fETag;
    TString fLastModified;
    TTime fExpires;
    int32_t fExpiresType;
    TCertList* fServerCertList;
    int32_t fServerCertListSize;
};

struct TContentCoreSpecInfo {
    uint32_t fFlag;
    TTime fTime;
    int32_t fContentLength;
    int32_t fEntityLength;
    int32_t fContentType;
    TString fETag;
    TString fLastModified;
    TTime fExpires;
    int32_t fExpiresType;
};

TContentCoreSpec* ContentCoreSpec_New();
TContentCoreSpec* TContentCoreSpec_AddRef(TContentCoreSpec* self);
void TContentCoreSpec_Unref(TContentCoreSpec* self);

void TContentCoreSpec_Time(const TContentCoreSpec* self, TTime* out_time);
void TContentCoreSpec_SetTime(TContentCoreSpec* self, const TTime* time);
void TContentCoreSpec_Expires(const TContentCoreSpec* self, int32_t* out_kind, TTime* out_time);
void TContentCoreSpec_SetExpires(TContentCoreSpec* self, int32_t kind, const TTime* time);
void TContentCoreSpec_SetFlag(TContentCoreSpec* self, uint32_t bits, tova_bool set);
inline void TContentCoreSpec_SetCurrentLength(TContentCoreSpec* self, int32_t n) { self->fCurrentLength = n; }
inline void TContentCoreSpec_SetContentLength(TContentCoreSpec* self, int32_t n) { self->fContentLength = n; }
inline void TContentCoreSpec_SetEntityLength(TContentCoreSpec* self, int32_t n) { self->fEntityLength = n; }
inline void TContentCoreSpec_SetContentType(TContentCoreSpec* self, int32_t type) { self->fContentType = type; }
// These take ownership and free the previous value.
void TContentCoreSpec_SetHeader(TContentCoreSpec* self, TString header);
void TContentCoreSpec_SetContent(TContentCoreSpec* self, tova_vhandle body);
void TContentCoreSpec_SetETag(TContentCoreSpec* self, TString etag);
void TContentCoreSpec_SetLastModified(TContentCoreSpec* self, TString last_modified);
void TContentCoreSpec_SetCertList(TContentCoreSpec* self, TCertList* list);

// Starts a body of the announced length (-1 unknown), or continues a partial one.
void TContentCoreSpec_BeginContent(TContentCoreSpec* self, int32_t length);
// Makes the body of a core spec that has none: at least `reserve` bytes, or
// the entity length up to TOVA_CORESPEC_MAX_INITIAL_BODY. Locked; nil and 0
// when memory runs out.
void* TContentCoreSpec_ReserveContent(TContentCoreSpec* self, int32_t reserve, int32_t* out_size);
// Ends the body: the content length becomes the bytes received and the body
// is sized to `window` (when larger than what it holds), to 1 byte when empty,
// else to what it holds (`consumed` bytes were taken out by a stream reader).
void TContentCoreSpec_EndContent(TContentCoreSpec* self, int32_t window, int32_t consumed);
// The locked body and the bytes received, or nil and 0 without a body.
void* TContentCoreSpec_LockContent(TContentCoreSpec* self, void** out_buf, int32_t* out_len);
void TContentCoreSpec_UnlockContent(TContentCoreSpec* self);
// The info refers to the core spec's own validators: never tidy it.
void TContentCoreSpec_GetInfo(const TContentCoreSpec* self, TContentCoreSpecInfo* info);

void TContentCoreSpecInfo_Initialize(TContentCoreSpecInfo* info);
void TContentCoreSpecInfo_Tidy(TContentCoreSpecInfo* info);
// Reads an HTTP response header; `now` may be the zero time, a negative
// default max-age is none. TOVA_E_OK or TOVA_E_NOMEM (the info tidied).
int32_t TContentCoreSpecInfo_ParseHeader(TContentCoreSpecInfo* info, const char* header, int32_t length,
                                         const TTime* now, int32_t default_max_age, uint32_t class_options);
int32_t TContentCoreSpecInfo_ParseHeaderTS(TContentCoreSpecInfo* info, TString header, const TTime* now,
                                           int32_t default_max_age, uint32_t class_options);
// Moves the info's flags, lengths, time, expiry and validators into the core
// spec (the info's validators become empty).
void TContentCoreSpec_ApplyInfo(TContentCoreSpec* self, TContentCoreSpecInfo* info);
