// Content requests: what a user of the network fills in to ask for a content
// (URL and fragment, method, referer, POST data, extra header lines, the flag
// word with cache mode and by-flags, options and the source content).
//
// A request is the caller's plain record: initialised in place, opened, then
// tidied once. Opening moves its POST data, header lines and credentials into
// the new spec.
#pragma once

#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/tova_urlstring.h"

struct TContent;
struct TContentClass;

enum : int32_t {
    TOVA_CONTENT_METHOD_GET = 1,
    TOVA_CONTENT_METHOD_POST = 3,
};

// Fields of the flag word.
enum : uint32_t {
    TOVA_CONTENT_FLAG_REQUESTBITS = 0xFF,
    TOVA_CONTENT_FLAG_FORM = 0x1,  // the request sends a form
    TOVA_CONTENT_CACHEMODE_MASK = 0xF00,
    TOVA_CONTENT_CACHEMODE_SOURCE = 0x100,
    TOVA_CONTENT_CACHEMODE_BYPASS = 0x200,
    TOVA_CONTENT_CACHEMODE_DEFAULT = 0x400,
    TOVA_CONTENT_CACHEMODE_PREFERCACHE = 0x500,  // a history move's: a kept copy is taken as it is
    TOVA_CONTENT_CACHEMODE_CACHEONLY = 0x600,
    TOVA_CONTENT_CACHEMODE_BYPASS2 = 0x700,
    TOVA_CONTENT_CACHEMODE_REVALIDATE = 0x900,  // the request asks the server again (max-age=0)
    TOVA_CONTENT_BY_MASK = 0xFFF000,
    TOVA_CONTENT_BY_INCLUSION = 0x1000,
    // Asked for as a window's location (by the host, the user or a history
    // entry), not by a page.
    TOVA_CONTENT_BY_LOCATION = 0x2000,
    TOVA_CONTENT_BY_HISTORY = 0xC000,
    TOVA_CONTENT_BY_HISTORY_BACK = 0x4000,
    TOVA_CONTENT_BY_HISTORY_FORWARD = 0x8000,  // also the reload of the current entry
    TOVA_CONTENT_BY_RELOAD = 0x10000,  // the page shown asked for again: never the same document
    TOVA_CONTENT_BY_MULTICONTENT_ROOT = 0x20000,
    TOVA_CONTENT_BY_PROGRAM = 0x40000,
    TOVA_CONTENT_BY_NOSHARE = 0x100000,
    TOVA_CONTENT_FLAG_CLASSOPT2 = 0x2000000,
    TOVA_CONTENT_FLAG_CLASSOPT1 = 0x4000000,
};

// Option bits.
enum : uint32_t {
    TOVA_CONTENTREQUEST_OPT_COMPARE = 1,
    TOVA_CONTENTREQUEST_OPT_LOCAL = 2,
    TOVA_CONTENTREQUEST_OPT_NOSHARE = 4,
    TOVA_CONTENTREQUEST_OPT_XHR = 8,
};

struct TContentRequest {
    TContentClass* fClass;
    int32_t fMethod;
    uint32_t fFlag;
    TURLString fURL;
    TString fFragment;
    int32_t fURLCharSet;
    int32_t fFragmentCharSet;
    int32_t fScheme;
    int32_t fParts[9][2];  // offset and length of each part of the URL text
    TURLString fReferer;
    TPostData* fPostData;
    TString fHeaders;
    uint32_t fOption;
    TContent* fSrcContent;
    TCredentialRecord* fServerAuth;
    TCredentialRecord* fProxyAuth;
    TURLString fSOPURL;
    int32_t fRequestID;
    // Who asked for the content (the browser puts its pane's window here):
    // an identity that observers compare with what they know, never follow.
    const void* fRequester;
};

int32_t TContentRequest_InitWithURL(TContentRequest* self, TContentClass* klass, uint32_t flags, int32_t method,
                                    TURLString referer, TURLString url, int32_t url_charset, TContent* source);
int32_t TContentRequest_InitWithRelativeURL(TContentRequest* self, TContentClass* klass, uint32_t flags,
                                            int32_t method, TURLString referer, TURLString base, const char* text,
                                            int32_t length, int32_t charset, TContent* source);
int32_t TContentRequest_InitFromContent(TContentRequest* self, uint32_t flags, TContent* content);
tova_bool TContentRequest_SetQuery(TContentRequest* self, TString text, tova_bool keep);
tova_bool TContentRequest_SetFragment(TContentRequest* self, const char* text, int32_t length, int32_t charset);
tova_bool TContentRequest_AttachPostData(TContentRequest* self, TPostData* data);
tova_bool TContentRequest_SetPostData(TContentRequest* self, int32_t encoding, const char* bytes, int32_t length);
void TContentRequest_SetServerAuth(TContentRequest* self, TCredentialRecord* record);
void TContentRequest_SetProxyAuth(TContentRequest* self, TCredentialRecord* record);
// With a negative name length `index` is a header id and the name is that
// header's; otherwise `name` is the text of the name. A value or name holding
// CR or LF is refused (false): it would start a header line of its own.
tova_bool TContentRequest_AddHTTPHeaderX(TContentRequest* self, const char* name, int32_t index, int32_t name_length,
                                         const char* value, int32_t value_length);
void TContentRequest_Move(TContentRequest* destination, TContentRequest* source);
tova_bool TContentRequest_IsEqual(const TContentRequest* a, const TContentRequest* b, uint32_t mask);
TURLString TContentRequest_Referer(TContentRequest* self);
int32_t TContentRequest_MakeDisplayString(const TContentRequest* self, int32_t target_charset, tova_bool idn,
                                          TString* out_string);
tova_bool TContentRequest_IsNetworkConnectionRequired(const TContentRequest* self);
// Whether the request reads a local file for a page that did not come from
// one (none asked: `unasked` answers). A page from the network may not read
// the user's files, whatever it loads them as.
tova_bool TContentRequest_ReadsFileForOtherPage(const TContentRequest* self, const URLSchemeInfo* registry,
                                                tova_bool unasked);
void TContentRequest_Tidy(TContentRequest* self);

inline TURLString TContentRequest_URL(const TContentRequest* self) { return self->fURL; }
inline int32_t TContentRequest_Method(const TContentRequest* self) { return self->fMethod; }
inline TPostData* TContentRequest_PostData(const TContentRequest* self) { return self->fPostData; }
inline uint32_t TContentRequest_By(const TContentRequest* self) { return self->fFlag & TOVA_CONTENT_BY_MASK; }
