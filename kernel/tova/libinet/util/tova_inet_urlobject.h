// URL objects: a URL string with its parts, its scheme and the flags it was made with.
//
// The parts are kept as offsets into the URL's text, because that text lives
// in a block of the tank that may move whenever memory is allocated.
#pragma once

#include "tova/libinet/tova_urlscheme.h"
#include "tova/libinet/tova_urlstring.h"

enum : uint32_t {
    TOVA_URLOBJECT_FLAGS_PAGE = 448,  // what the host layer makes page URLs with
    TOVA_URLOBJECT_SECURE = 16,       // made for a secure page
};

struct TURLObject {
    TURLString fURL;  // a reference of its own, or nil
    const URLSchemeInfo* fContext;
    uint32_t fFlags;
    int32_t fSchemeID;  // -1 when the scheme is not registered
    int32_t fPartOffset[TOVA_URLPART_COUNT];
    int32_t fPartLength[TOVA_URLPART_COUNT];
};

// An empty object: no URL, no parts.
void TURLObject_Initialize(TURLObject* object);
// Drops the URL reference and empties the object.
void TURLObject_Finalize(TURLObject* object);
// The object takes a new reference to `url` and splits it; TOVA_E_NOMEM with
// the object unchanged when the reference cannot be made.
int32_t TURLObject_SetURL(TURLObject* object, const URLSchemeInfo* context, TURLString url, uint32_t flags);
// The part as a range of the locked text `text` of the object's URL.
TURLRange TURLObject_Part(const TURLObject* object, const char* text, int32_t part);

// A new object (fixed memory) over the URL; 0, or TOVA_E_NOMEM with nothing made.
int32_t URLString_NewFromURL(TURLString url, const URLSchemeInfo* context, TURLObject** out_object);
// The same over URL text, which is interned as it is.
int32_t URLString_NewFromText(const URLSchemeInfo* context, const char* text, int32_t length, uint32_t flags,
                              TURLObject** out_object);
void TURLObject_Delete(TURLObject* object);

// The absolute URL of `text` against `base` as a new URL string: 0, or an
// error of the builder with nothing made. `flags` is passed on unread.
int32_t URLString_ResolveURL(TURLString base, const char* text, int32_t length, const URLSchemeInfo* context,
                             TURLString* out_url, uint32_t flags);
