// Pay-per-view header values: the block, parsing, echoing and the stored resume record.
#include "package/brek/tova_ppvxhdrvals.h"

#include <cstring>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_slice.h"

namespace {

// Save hands this over with its length less the terminator, 17 characters. Load passes no name, so
// a stored text is not picked out by it there.
constexpr char kRecordName[] = "PPVRange_Downlord";

}  // namespace

const char* TPPVXHdr_Name(int32_t index) { return BREKUtil_PPVHeaderName(index); }

int32_t TPPVXHdr_Index(const char* name, int32_t length) { return BREKUtil_PPVHeaderIndex(name, length); }

// With every length 0 each slot counts as absent, so a zeroed block echoes no header and stores no
// item.
void TPPVXHdrVals_Initialize(TBK2PPVXHdrVals* self) { memset(self, 0, sizeof *self); }

void TPPVXHdrVals_Finalize(TBK2PPVXHdrVals*) {}

// The slots hold offsets into the block's own buffer, not pointers, so a plain byte copy stays
// valid on its own. The two blocks must not overlap.
void TPPVXHdrVals_Copy(TBK2PPVXHdrVals* destination, const TBK2PPVXHdrVals* source)
{
    memcpy(destination, source, sizeof *destination);
}

// The list points into the header text, so it may be used only while that text is held and
// unchanged. A null header reads as empty. For "X-ETRESULT: OK" after a status line, slot 0
// becomes "OK" with length 2 and the result is true.
void TPPVXHdrVals_Parse(const char* header, int32_t length, TPPVXHdrList* out_list, tova_bool* out_result)
{
    *out_list = TPPVXHdrList{};
    TInetHeaderScan scan{{header, header ? length : 0}, {}, {}};
    while (scan.fRest.len > 0) {
        // The loop goes round again after a refused line, so it relies on the scan having moved
        // past that line.
        if (!tova_inet_next_header_field(&scan)) {
            // A line that is no field (the status line) is passed over; an
            // empty line ends the header.
            if (scan.fRest.len <= 0 || *scan.fRest.s == '\r' || *scan.fRest.s == '\n')
                break;
            continue;
        }
        const int32_t index = TPPVXHdr_Index(scan.fName.s, scan.fName.len);
        // Names outside the nine give a negative index and are dropped. A header that comes twice
        // keeps its later value.
        if (index >= 0) {
            out_list->fValue[index] = scan.fValue.s;
            out_list->fLength[index] = scan.fValue.len;
        }
    }
    // An absent result header leaves length 0 here, which cannot match the two characters, so the
    // answer counts as not OK.
    if (out_result)
        *out_result = tova_ss_istreq_ss(out_list->fValue[0], out_list->fLength[0], "OK", 2);
}

tova_bool TPPVXHdrVals_Set(TBK2PPVXHdrVals* self, int32_t index, const char* value, int32_t length)
{
    return BREKUtil_PPVValues_Set(self, index, value, length);
}

// Stops at the first slot refused. The slots before it stay set, so after false the block is
// partly filled and should not be taken for the whole list.
tova_bool TPPVXHdrVals_SetAll(TBK2PPVXHdrVals* self, const TPPVXHdrList* list)
{
    for (int32_t i = 0; i < TOVA_BK2PPVXHDR_COUNT; ++i)
        if (!TPPVXHdrVals_Set(self, i, list->fValue[i], list->fLength[i]))
            return false;
    return true;
}

tova_bool TPPVXHdrVals_Get(const TBK2PPVXHdrVals* self, int32_t index, const char** out_value, int32_t* out_length)
{
    return BREKUtil_PPVValues_Get(self, index, out_value, out_length);
}

// Each present value becomes one "name: value" line in index order, without the empty line that
// ends a header. An empty block adds nothing and is a success. After false the text may already
// hold some of the lines.
tova_bool TPPVXHdrVals_AppendHeaders(const TBK2PPVXHdrVals* self, TString text, TStringCookie* cookie)
{
    for (int32_t i = 0; i < TOVA_BK2PPVXHDR_COUNT; ++i) {
        const char* value = nullptr;
        int32_t length = 0;
        (void)TPPVXHdrVals_Get(self, i, &value, &length);
        // The result of the get is ignored, so the length preset to 0 is what marks a slot that
        // gave nothing.
        if (length <= 0)
            continue;
        if (!TStringCookie_AppendSS(text, cookie, TPPVXHdr_Name(i), int32_t(strlen(TPPVXHdr_Name(i)))) ||
            !TStringCookie_AppendSS(text, cookie, ": ", 2) || !TStringCookie_AppendSS(text, cookie, value, length) ||
            !TStringCookie_AppendSS(text, cookie, "\r\n", 2))
            return false;
    }
    return true;
}

int32_t TPPVXHdrVals_Replace(TBK2PPVXHdrVals* self, int32_t index, const char* value, int32_t length)
{
    // The helper's code is returned untranslated, so its two error numbers must equal the ones
    // callers compare with.
    static_assert(kBREKPPV_BadValue == TOVA_E_INVAL && kBREKPPV_NoRoom == TOVA_E_NOMEM);
    return BREKUtil_PPVValues_Replace(self, index, value, length);
}

// ---- The resume record ----

void TPPVResumeInfo_Initialize(TPPVResumeInfo* self)
{
    // Clearing forgets what was there without releasing it, so a record in use goes through
    // Finalize first.
    TObjectParamLists_Clear(&self->fParams);
    TRangeInfo_Clear(&self->fRangeInfo);
    TPPVXHdrVals_Initialize(&self->fValues);
}

void TPPVResumeInfo_Finalize(TPPVResumeInfo* self)
{
    TObjectParamLists_Release(&self->fParams);
    TRangeInfo_Finalize(&self->fRangeInfo);
    // The values own no memory. Zeroing them leaves no old value behind to be echoed or saved.
    TPPVXHdrVals_Initialize(&self->fValues);
}

namespace {

// Items are numbered 1 to n in slot order: the reader drops the items after
// a gap, and the load goes by the names.
int32_t AddValues(TDDFTree* descriptor, const void* user)
{
    const auto* values = static_cast<const TBK2PPVXHdrVals*>(user);
    int32_t result = TOVA_E_OK;
    int32_t number = 0;
    for (int32_t i = 0; i < TOVA_BK2PPVXHDR_COUNT && result == TOVA_E_OK; ++i) {
        const char* value = nullptr;
        int32_t length = 0;
        (void)TPPVXHdrVals_Get(values, i, &value, &length);
        if (length <= 0)
            continue;
        // The number goes up for present values only. With slots 0, 1 and 4 filled the items are
        // numbered 1, 2 and 3, and the name alone tells that the third belongs to slot 4.
        const TDDFParam item{++number, TPPVXHdr_Name(i), int32_t(strlen(TPPVXHdr_Name(i))), value, length, nullptr, 0};
        tova_pix made = tova_pix_nil;
        result = TDDFTree_AddXHeaderRecord(descriptor, &item, &made);
    }
    return result;
}

}  // namespace

// The range and the parameters go to the common record writer, which gets AddValues and the value
// block to add the pay-per-view items.
int32_t TPPVResumeInfo_Save(const TPPVResumeInfo* self, char* buffer, int32_t size, int32_t* out_length)
{
    return TRangeRecord_WriteText(&self->fRangeInfo, &self->fParams, kRecordName, int32_t(sizeof kRecordName - 1),
                                  AddValues, &self->fValues, buffer, size, out_length);
}

namespace {

int32_t ReadValues(TDDFTree* descriptor, void* user)
{
    auto* values = static_cast<TBK2PPVXHdrVals*>(user);
    int32_t result = TOVA_E_OK;
    // This is the highest number, not a count of items, so a number without an item is passed over
    // below.
    const int32_t count = TDDFTree_HighestXHeaderNumber(descriptor);
    for (int32_t n = 1; n <= count && result == TOVA_E_OK; ++n) {
        const tova_pix item = TDDFTree_FindXHeaderRecord(descriptor, n);
        if (!item)
            continue;
        TString name = TDDFTree_ElementText(descriptor, TDDFTree_FindChildElement(descriptor, item,
                                                                                 TOVA_PDEELEM_PARAMNAME));
        TString value = TDDFTree_ElementText(descriptor, TDDFTree_FindChildElement(descriptor, item,
                                                                                  TOVA_PDEELEM_VALUE));
        // A missing text is taken as lack of memory and ends the loop. The one that was made is
        // still freed below.
        if (!name || !value) {
            result = TOVA_E_NOMEM;
        } else {
            // Both locks end with this block, before the handles they hold are freed.
            TovaLocked<const char, TString> name_text(name);
            TovaLocked<const char, TString> value_text(value);
            const int32_t index = TPPVXHdr_Index(name_text.get(), TString_Length(name));
            // An unknown name, or a value that no longer fits, is passed over;
            // so is one with a line break, which echoed would add header lines.
            const int32_t value_length = TString_Length(value);
            const bool breaks = memchr(value_text.get(), '\r', size_t(value_length)) ||
                                memchr(value_text.get(), '\n', size_t(value_length));
            if (index >= 0 && !breaks)
                (void)TPPVXHdrVals_Set(values, index, value_text.get(), TString_Length(value));
        }
        if (name)
            tova_std_vhandle_free(name);
        if (value)
            tova_std_vhandle_free(value);
    }
    return result;
}

}  // namespace

int32_t TPPVResumeInfo_Load(TPPVResumeInfo* self, const char* text, int32_t length)
{
    // The old contents are released first, so the record must have been initialized before, and
    // they are gone even when the reading then fails.
    TPPVResumeInfo_Finalize(self);
    TPPVResumeInfo_Initialize(self);
    return TRangeRecord_ReadText(text, length, &self->fRangeInfo, &self->fParams, ReadValues, &self->fValues);
}

int32_t TPPVResumeInfo_SetRangeValue(TPPVResumeInfo* self, int32_t value)
{
    return TRangeInfo_SetOffset(&self->fRangeInfo, value);
}

int32_t TPPVResumeInfo_ContentTypeId(const TMIMEInfo* mime, const TPPVResumeInfo* self, int32_t* out_id)
{
    *out_id = -1;
    // The record keeps the type's name, not its number, so the number is looked up in the registry
    // given. The return value is the same without a type; callers must look at the id, which is
    // then -1.
    if (self->fRangeInfo.fType) {
        TovaLocked<const char, TString> text(self->fRangeInfo.fType);
        *out_id = MIMEInfo_IDFindByX(mime, text.get(), TString_Length(self->fRangeInfo.fType), TOVA_MIMEFIND_NAME);
    }
    return TOVA_E_OK;
}
