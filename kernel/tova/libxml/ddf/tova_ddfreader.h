// Download descriptors as the operator downloaders use them: the reader that
// turns outside text into a checked tree, the records read from a tree and
// the operations that build one to be written back.
#pragma once

#include "tova/libxml/ddf/tova_ddftree.h"

// What the downloaders keep of a descriptor; the strings belong to the record.
struct TDDFRecord {
    TString fName;
    TString fObjectURI;
    int32_t fSize;
    TString fType;
    tova_bool fComplete;
    int32_t fChecksum;
    int32_t fLastPage;
    int32_t fOffset;
    TString fLastModified;  // nil for each of these when absent
    TString fETag;
    TString fDate;
    TString fResponseMIMEType;
    TString fIfUnmodifiedSince;
};
void TDDFRecord_Tidy(TDDFRecord* self);

enum : int32_t {
    TOVA_DDF_ORIGIN_CENTER = 0,
    TOVA_DDF_ORIGIN_LEFTTOP = 1,
    TOVA_DDF_ORIGIN_RIGHTTOP = 2,
    TOVA_DDF_ORIGIN_LEFTBOTTOM = 3,
    TOVA_DDF_ORIGIN_RIGHTBOTTOM = 4,
};

struct TDDFBookmark {
    int32_t fNumber;
    TString fTitle;  // nil when absent; belongs to the record
    int32_t fPage;
    int32_t fX;
    int32_t fY;
    int32_t fRate;
    int32_t fRotation;
    int32_t fOrigin;
};
void TDDFBookmark_Tidy(TDDFBookmark* self);

// An object-parameter or extra-header record to add; the texts are borrowed,
// nil for one left out. Extra headers have no value type.
struct TDDFParam {
    int32_t fNumber;
    const char* fParamName;
    int32_t fParamNameLength;
    const char* fValue;
    int32_t fValueLength;
    const char* fValueType;
    int32_t fValueTypeLength;
};

// The descriptor text read into the tree, which is emptied first: TOVA_E_OK;
// -1 when the descriptor is invalid; -2 when the XML reader stopped at its
// time limit; TOVA_E_NOMEM. The object URI may use the ext: scheme only when
// `allow_ext` is set. On failure the tree holds what was read and must still
// be finalized.
int32_t TDDFTree_ReadDescriptor(TDDFTree* self, const char* text, int32_t length, tova_bool allow_ext);

// TOVA_E_OK with the record (tidy it); -1 without a media element;
// TOVA_E_NOTFOUND when a required element is missing or does not read;
// TOVA_E_NOMEM.
int32_t TDDFTree_ExtractRecord(TDDFTree* self, TDDFRecord* out_record);
// The bookmark with the highest number (tidy it), or TOVA_E_NOTFOUND;
// TOVA_E_NOMEM when its title cannot be copied.
int32_t TDDFTree_LatestBookmark(TDDFTree* self, TDDFBookmark* out_bookmark);
// The highest number of a record that reads, 0 for none.
int32_t TDDFTree_HighestParamNumber(TDDFTree* self);
int32_t TDDFTree_HighestXHeaderNumber(TDDFTree* self);
// The record element of that number, nil for none.
tova_pix TDDFTree_FindParamRecord(TDDFTree* self, int32_t number);
tova_pix TDDFTree_FindXHeaderRecord(TDDFTree* self, int32_t number);

// A new element holding the text as the parent's last child: TOVA_E_OK;
// TOVA_E_INVAL when the text breaks the element's value rule; TOVA_E_NOMEM.
int32_t TDDFTree_AddTextElement(TDDFTree* self, tova_pix parent, int32_t element, const char* text, int32_t length);
// The same with a number written in decimal, refused (TOVA_E_INVAL) also
// when it is out of the element's range.
int32_t TDDFTree_AddNumberElement(TDDFTree* self, tova_pix parent, int32_t element, int32_t value);
// The media element's object-parameter and extra-header lists, each made as
// its last child when missing; nil when memory runs out.
tova_pix TDDFTree_ParamList(TDDFTree* self);
tova_pix TDDFTree_XHeaderList(TDDFTree* self);
// A new record at the end of its list: TOVA_E_OK with the element, or the
// error with nothing of the record left in the tree.
int32_t TDDFTree_AddParamRecord(TDDFTree* self, const TDDFParam* record, tova_pix* out_element);
int32_t TDDFTree_AddXHeaderRecord(TDDFTree* self, const TDDFParam* record, tova_pix* out_element);
