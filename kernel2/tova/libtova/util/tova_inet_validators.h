// Second-line header utilities: the cache validators of a response, and
// Base64 into strings.
#pragma once

#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/util/tova_time.h"

namespace tova2 {

// The validator fields of a content record: what a cache keeps to decide
// whether a stored content is still fresh. The strings are the record's.
struct TContentValidators {
    TString fETag;
    TString fLastModified;
    TTimeStamp fExpires;  // zero: none
    tova_bool fNoCache;
    tova_bool fNoStore;
    tova_bool fMustRevalidate;
};

// Frees the strings and clears the fields.
void TContentValidators_Release(TContentValidators* validators);

// Fills the validators from a response header (Date, ETag, Last-Modified,
// Expires, Pragma, Cache-Control). The request time (zero: none) anchors the
// expiry; default_max_age (seconds, -1 none) applies without Expires.
// 0, or TOVA_E_NOMEM with the validators released.
int32_t tova_inet_read_validators(TString header, const TTimeStamp* request_time, int32_t default_max_age,
                                  TContentValidators* validators);

// The Base64 text of the bytes (no line breaks), or nil.
TString String_NewBase64(const void* bytes, int32_t count);
// Inserts the Base64 text of the bytes, or of a string's text (the edited
// string's own included), at the editor's offset; false when the string
// cannot grow.
tova_bool TStringEditor_InsertBase64(TString string, TStringEditor* editor, const void* bytes, int32_t count);
tova_bool TStringEditor_InsertBase64TS(TString string, TStringEditor* editor, TString source);

}  // namespace tova2
