// Position requests: the record a "pos:" link or a measured position fills,
// and the forms in which the position goes to a server.
#pragma once

#include <cstdint>

#include "tova/libinet/tova_urlscheme.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_string.h"

struct TPostData;

struct TPosRequest {
    TString fLatitude;  // nil: absent
    TString fLongitude;
    TString fDatum;     // "geo"
    TString fAccuracy;  // "x-acc"
    TString fAltitude;
    TURLString fTargetURL;  // where the position is sent
    TURLString fOperatorURL;  // "opurl" of a pos: link
    TString fAddress;
    TString fTitle;
    int32_t fTargetCharset;
    int32_t fSourceCharset;
    tova_bool fPosLink;  // filled from a pos: link
};

// The parameter names of pos: links, in this order.
enum : int32_t {
    kPosKey_Lat = 0,
    kPosKey_Lon = 1,
    kPosKey_Geo = 2,
    kPosKey_Acc = 3,
    kPosKey_Alt = 4,
    kPosKey_OpURL = 5,
    kPosKey_Address = 6,
    kPosKey_Title = 7,
    kPosKey_Count = 8,
};
extern const char* const PosURLKeys[kPosKey_Count];

// A measured latitude or longitude and altitude.
struct TPosAngle {
    tova_bool fSouthOrWest;
    int32_t fDegrees;
    int32_t fMinutes;
    int32_t fSeconds;
    int32_t fThousandths;
};
struct TPosAltitude {
    tova_bool fBelowZero;
    int32_t fMetres;
    int32_t fThousandths;
};

// What a pos: link gave: a place with its datum, an address, or neither.
enum : int32_t { kPosLink_Neither = 0, kPosLink_Address = 4, kPosLink_Position = 11 };

int32_t PosRequest_Init(TPosRequest* request);
void PosRequest_Clear(TPosRequest* request);
void PosRequest_SetCharsets(TPosRequest* request, int32_t target, int32_t source);
// A measured position: 0, -8 for a value out of range, a missing angle or
// a record filled before, -6 with the record unchanged.
int32_t PosRequest_SetFix(TPosRequest* request, const TPosAngle* latitude, const TPosAngle* longitude,
                          const TPosAltitude* altitude, const char* datum, int32_t datumLength, int32_t accuracy);
// BREK07-2nd: the texts go into the record one by one; an accuracy other
// than 0 to 3 answers -8 after them, and they stay (a second fix is then
// refused); -6 frees all five.
int32_t PosRequest_SetFix_BREK07(TPosRequest* request, const TPosAngle* latitude, const TPosAngle* longitude,
                                 const TPosAltitude* altitude, const char* datum, int32_t datumLength,
                                 int32_t accuracy);
int32_t PosRequest_SetTargetURL(TPosRequest* request, const char* text, int32_t length);
// Reads a pos: link's query: 0, -8 or -6; `*out_result` is one of kPosLink_*.
int32_t PosRequest_ParsePosURL(TPosRequest* request, const char* text, int32_t length, int32_t* out_result);
// The position as form fields in the encoding (TOVA_CONTENT_POST_*); the
// BREK07-2nd build decodes each value's escapes first, here and in the
// parameter list.
int32_t PosRequest_MakePostData(const TPosRequest* request, TPostData** out_data, int32_t encoding);
// The target URL with the position as its query.
int32_t PosRequest_MakeURL(const TPosRequest* request, const URLSchemeInfo* registry, TURLString* out_url);
// BREK07-2nd: only an http or https target (else -8), rebuilt from scheme,
// host, port and path, its own query kept before the position, its
// fragment after; -6 for any failure after those checks.
int32_t PosRequest_MakeURL_BREK07(const TPosRequest* request, TURLString* out_url);
// The fields present as names and values, with a flag word each (0), as
// the host's parameter arrays take them. The record owns the arrays.
struct TPosParams {
    int32_t fCount;
    TString* fNames;
    TString* fValues;
    int32_t* fFlags;
};
int32_t PosRequest_MakeParams(const TPosRequest* request, TPosParams* out_params);
void PosParams_Release(TPosParams* params);
