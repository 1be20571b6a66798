// Multipart-MIME contents: the parts of a complete multipart or message
// content, each opened as a content of its own.
//
// This is the least form the browser's multipart handler asks for: the
// container reads a complete body at once (a message's own header block
// first when the content came without response headers, as a saved page
// file does), notes where each part's headers and body lie, and opens a
// part as a written content of the part's type under its Content-Location
// (the container's URL without one). Base64 and quoted-printable bodies are
// decoded; other transfer encodings are passed on as they are. The container
// holds no reference: the content must outlive it.
#pragma once

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"

inline constexpr int32_t kMultipartMIME_MaxParts = 32;

struct TMultipartMIMEPart {
    int32_t fHeader;  // offset of the part's header block in the body
    int32_t fHeaderLength;
    int32_t fBody;  // offset of its body
    int32_t fBodyLength;
    int32_t fType;     // MIME id, TOVA_MIMEID_UNKNOWN when not registered
    int32_t fCharset;  // -1 none
};

inline constexpr int32_t kMultipartMIME_ParamCapacity = 256;

struct TMultipartMIME {
    const TMIMEInfo* fMIME;
    TContent* fContent;  // not referenced
    int32_t fCount;
    int32_t fRoot;  // index of the root part
    TMultipartMIMEPart fParts[kMultipartMIME_MaxParts];
    // The start and type parameters of a multipart/related type, copied
    // (empty when not given; a longer one is cut and names no part).
    char fStart[kMultipartMIME_ParamCapacity];
    char fType[kMultipartMIME_ParamCapacity];
};

// A container over the complete content; TOVA_E_NOMEM, or TOVA_E_INVAL for a
// content whose body holds no part.
int32_t TMultipartMIME_New(const TMIMEInfo* mime, TContent* content, TMultipartMIME** out_container);
void TMultipartMIME_Delete(TMultipartMIME* self);

// The Content-Type the container was read by (the response header's, else
// the message's own), its span in `out_value`; false without one. The span
// points into the locked text the caller gives.
tova_bool TMultipartMIME_ContentTypeOf(const char* header, int32_t header_length, TTextSlice* out_value);

// Opening parts: the root (the first, or the one the start parameter names),
// the first of a MIME type, or the one whose Content-ID (angle brackets
// optional) or Content-Location is the identifier. TOVA_E_NOTFOUND when no
// part matches, TOVA_E_NOMEM without memory; the content carries the flags.
int32_t TMultipartMIME_OpenRootPart(TMultipartMIME* self, uint32_t flags, TContent** out_content);
int32_t TMultipartMIME_OpenPartOfType(TMultipartMIME* self, int32_t type, uint32_t flags, TContent** out_content);
int32_t TMultipartMIME_OpenPartByID(TMultipartMIME* self, const char* id, int32_t length, uint32_t flags,
                                    TContent** out_content);
// A request for a part: the part whose location is the request's URL (a
// "cid:" URL: whose Content-ID), TOVA_E_NOTFOUND when none is.
int32_t TMultipartMIME_OpenRequestPart(TMultipartMIME* self, TContentRequest* request, TContent** out_content);
// The same, else the content module's own open.
int32_t TMultipartMIME_OpenRequest(TMultipartMIME* self, TContentRequest* request, TContent** out_content);
