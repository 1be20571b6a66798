// The stored record of a resumable download: what was fetched, from where and
// how the server's copy looked, kept as a download descriptor so that it
// outlives the browser.
#pragma once

#include "package/brek/tova_bk2downloader.h"
#include "tova/libxml/ddf/tova_ddfreader.h"

// Parameters of a downloaded object: three parallel arrays of strings, any of
// which may be nil (empty). The record owns the arrays and the strings. Not
// the package layer's TObjectParams table: one binary holds both records.
struct TObjectParamLists {
    int32_t fCount;
    TString* fNames;
    TString* fValues;
    TString* fTypes;
};
void TObjectParamLists_Clear(TObjectParamLists* self);
// Room for `count` empty entries; TOVA_E_NOMEM with the list left empty.
int32_t TObjectParamLists_Make(TObjectParamLists* self, int32_t count);
int32_t TObjectParamLists_Copy(const TObjectParamLists* source, TObjectParamLists* target);
void TObjectParamLists_Release(TObjectParamLists* self);

struct TRangeRecord {
    TObjectParamLists fParams;
    TRangeInfo fRangeInfo;
};

void TRangeRecord_Initialize(TRangeRecord* self);
void TRangeRecord_Finalize(TRangeRecord* self);
int32_t TRangeRecord_SetOffset(TRangeRecord* self, int32_t offset);
int32_t TRangeRecord_SetURL(TRangeRecord* self, const char* text, int32_t length);
// With a buffer of a non-zero size the text is copied into it (it must hold
// the whole text); otherwise only its length is told.
int32_t TRangeRecord_Write(const TRangeRecord* self, char* buffer, int32_t size, int32_t* out_length);
int32_t TRangeRecord_Read(TRangeRecord* self, const char* text, int32_t length);

int32_t TRangeRecord_WriteHeader(TDDFTree* descriptor, const TRangeInfo* info, const char* name, int32_t length);
int32_t TRangeRecord_WriteParams(TDDFTree* descriptor, const TObjectParamLists* list);
int32_t TRangeRecord_Serialize(TDDFTree* descriptor, char* buffer, int32_t size, int32_t* out_length);
// Writing steps 2 and 3, and reading steps 2 to 4, over the caller's
// descriptor, which may hold more than the record.
int32_t TRangeRecord_WriteDescriptor(TDDFTree* descriptor, const TRangeInfo* info, const TObjectParamLists* list,
                                     const char* name, int32_t length);
// The whole text of a record over a descriptor of its own: the range and
// its parameters under the name, then what `more` adds (nil: nothing), as
// TRangeRecord_Write copies or measures it.
using TRangeRecordWriteMoreProc = int32_t (*)(TDDFTree* descriptor, const void* user);
int32_t TRangeRecord_WriteText(const TRangeInfo* info, const TObjectParamLists* list, const char* name, int32_t length,
                               TRangeRecordWriteMoreProc more, const void* user, char* buffer, int32_t size,
                               int32_t* out_length);
// The reverse: a record's text read over a descriptor of its own, then
// `more` (nil: nothing) reads what else the descriptor holds.
using TRangeRecordReadMoreProc = int32_t (*)(TDDFTree* descriptor, void* user);
int32_t TRangeRecord_ReadText(const char* text, int32_t length, TRangeInfo* out_info, TObjectParamLists* out_list,
                              TRangeRecordReadMoreProc more, void* user);
int32_t TRangeRecord_ReadDescriptor(TDDFTree* descriptor, const char* text, int32_t length, TRangeInfo* out_info,
                                    TObjectParamLists* out_list);
int32_t TRangeRecord_ReadHeader(TDDFTree* descriptor, TRangeInfo* out_info);
int32_t TRangeRecord_ReadParams(TDDFTree* descriptor, TObjectParamLists* out_list);
