// Pay-per-view header values: the nine operator response headers of a
// charge-confirmation page, kept in a fixed block, echoed as request headers
// and stored with a download that can be resumed.
#pragma once

#include "package/brek/ppv/brek_ppv_values.h"
#include "package/brek/tova_rangerecord.h"

inline constexpr int32_t TOVA_BK2PPVXHDR_COUNT = kBREKPPV_HeaderCount;
inline constexpr int32_t TOVA_BK2PPVXHDRVALS_BUFLEN = kBREKPPV_BufferLength;

enum : int32_t {
    TOVA_BK2PPVXHDR_ETRESULT = 0,
    TOVA_BK2PPVXHDR_ETCID = 1,
    TOVA_BK2PPVXHDR_ETPID = 2,
    TOVA_BK2PPVXHDR_ETDATE = 3,
    TOVA_BK2PPVXHDR_ETCRYPT = 4,
    TOVA_BK2PPVXHDR_ETLD = 5,
    TOVA_BK2PPVXHDR_ETPTH = 6,
    TOVA_BK2PPVXHDR_ETRETRY = 7,
    TOVA_BK2PPVXHDR_ETKIND = 8,
};

// The header's name by index, and the index of a name (case ignored), -1 for none.
const char* TPPVXHdr_Name(int32_t index);
int32_t TPPVXHdr_Index(const char* name, int32_t length);

// Each slot an offset into the buffer and a length; values unterminated.
using TBK2PPVXHdrVals = TBREKPPVValues;

// Spans into a response header text, by index; length 0 when absent.
struct TPPVXHdrList {
    const char* fValue[TOVA_BK2PPVXHDR_COUNT];
    int32_t fLength[TOVA_BK2PPVXHDR_COUNT];
};

void TPPVXHdrVals_Initialize(TBK2PPVXHdrVals* self);
void TPPVXHdrVals_Finalize(TBK2PPVXHdrVals* self);
void TPPVXHdrVals_Copy(TBK2PPVXHdrVals* destination, const TBK2PPVXHdrVals* source);
void TPPVXHdrVals_Parse(const char* header, int32_t length, TPPVXHdrList* out_list, tova_bool* out_result);
tova_bool TPPVXHdrVals_Set(TBK2PPVXHdrVals* self, int32_t index, const char* value, int32_t length);
tova_bool TPPVXHdrVals_SetAll(TBK2PPVXHdrVals* self, const TPPVXHdrList* list);
tova_bool TPPVXHdrVals_Get(const TBK2PPVXHdrVals* self, int32_t index, const char** out_value, int32_t* out_length);
tova_bool TPPVXHdrVals_AppendHeaders(const TBK2PPVXHdrVals* self, TString text, TStringCookie* cookie);
// The value replaced with the later values moved to follow it directly:
// TOVA_E_OK, TOVA_E_INVAL for a bad index or value, TOVA_E_NOMEM when it
// does not fit.
int32_t TPPVXHdrVals_Replace(TBK2PPVXHdrVals* self, int32_t index, const char* value, int32_t length);

struct TPPVResumeInfo {
    TObjectParamLists fParams;
    TRangeInfo fRangeInfo;
    TBK2PPVXHdrVals fValues;
};

void TPPVResumeInfo_Initialize(TPPVResumeInfo* self);
void TPPVResumeInfo_Finalize(TPPVResumeInfo* self);
int32_t TPPVResumeInfo_Save(const TPPVResumeInfo* self, char* buffer, int32_t size, int32_t* out_length);
int32_t TPPVResumeInfo_Load(TPPVResumeInfo* self, const char* text, int32_t length);
int32_t TPPVResumeInfo_SetRangeValue(TPPVResumeInfo* self, int32_t value);
int32_t TPPVResumeInfo_ContentTypeId(const TMIMEInfo* mime, const TPPVResumeInfo* self, int32_t* out_id);
