// The stored record of a resumable download, written as and read from a descriptor.
#include "package/brek/tova_rangerecord.h"

#include <cstring>
#include <initializer_list>

#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

constexpr char kRecordName[] = "Range_Downlord";

struct Bytes {
    explicit Bytes(TString s) : fString(s), fLocked(s)
    {
        fLength = s ? TString_Length(s) : 0;
    }
    const char* Text() const { return fString ? fLocked.get() : ""; }
    TString fString;
    TovaLocked<const char, TString> fLocked;
    int32_t fLength;
};

int32_t AddText(TDDFTree* tree, tova_pix parent, int32_t element, TString text)
{
    const Bytes bytes(text);
    return TDDFTree_AddTextElement(tree, parent, element, bytes.Text(), bytes.fLength);
}

// Numbers as they stand: an unknown size (-1) and the checksum made of it
// are written too, which the number rules of new elements would refuse.
int32_t AddDecimal(TDDFTree* tree, tova_pix parent, int32_t element, int32_t value)
{
    char digits[12];
    return TDDFTree_AddTextElement(tree, parent, element, digits, tova_format_int(digits, value));
}

int32_t CountWriter(void* counter, const void*, int32_t length, int32_t* out_written)
{
    *static_cast<int32_t*>(counter) += length;
    *out_written = length;
    return TOVA_E_OK;
}

struct Buffer {
    char* fBase;
    int32_t fSize;
    int32_t fUsed;
};

int32_t BufferWriter(void* user, const void* data, int32_t length, int32_t* out_written)
{
    auto* b = static_cast<Buffer*>(user);
    *out_written = 0;
    if (length > b->fSize - b->fUsed)
        return TOVA_E_GENERIC;
    memcpy(b->fBase + b->fUsed, data, size_t(length));
    b->fUsed += length;
    *out_written = length;
    return TOVA_E_OK;
}

bool SchemeIs(const TURLRange& scheme, const char* name)
{
    return tova_ss_istreq_ss(scheme.fText, scheme.fLength, name, int32_t(strlen(name)));
}

bool MoveText(TString* from, TString* to)
{
    *to = *from;
    *from = tova_vhandle_nil;
    return true;
}

}  // namespace

// ---- Object parameters ----

void TObjectParamLists_Clear(TObjectParamLists* self) { *self = TObjectParamLists{}; }

int32_t TObjectParamLists_Make(TObjectParamLists* self, int32_t count)
{
    TObjectParamLists_Clear(self);
    if (count <= 0)
        return TOVA_E_OK;
    const int32_t bytes = count * int32_t(sizeof(TString));
    for (TString** array : {&self->fNames, &self->fValues, &self->fTypes}) {
        *array = static_cast<TString*>(tova_std_memory_alloc(bytes));
        if (!*array) {
            TObjectParamLists_Release(self);
            return TOVA_E_NOMEM;
        }
        memset(*array, 0, size_t(bytes));
    }
    self->fCount = count;
    return TOVA_E_OK;
}

int32_t TObjectParamLists_Copy(const TObjectParamLists* source, TObjectParamLists* target)
{
    if (TObjectParamLists_Make(target, source->fCount) != TOVA_E_OK)
        return TOVA_E_NOMEM;
    for (int32_t i = 0; i < source->fCount; ++i) {
        const TString from[] = {source->fNames[i], source->fValues[i], source->fTypes[i]};
        TString* to[] = {&target->fNames[i], &target->fValues[i], &target->fTypes[i]};
        for (int32_t k = 0; k < 3; ++k) {
            if (from[k] && !(*to[k] = String_NewTS(from[k]))) {
                TObjectParamLists_Release(target);
                return TOVA_E_NOMEM;
            }
        }
    }
    return TOVA_E_OK;
}

void TObjectParamLists_Release(TObjectParamLists* self)
{
    for (TString* array : {self->fNames, self->fValues, self->fTypes}) {
        if (!array)
            continue;
        for (int32_t i = 0; i < self->fCount; ++i)
            if (array[i])
                tova_std_vhandle_free(array[i]);
        tova_std_memory_free(array);
    }
    TObjectParamLists_Clear(self);
}

// ---- The record ----

void TRangeRecord_Initialize(TRangeRecord* self)
{
    TObjectParamLists_Clear(&self->fParams);
    TRangeInfo_Clear(&self->fRangeInfo);
}

void TRangeRecord_Finalize(TRangeRecord* self)
{
    TObjectParamLists_Release(&self->fParams);
    TRangeInfo_Finalize(&self->fRangeInfo);
}

int32_t TRangeRecord_SetOffset(TRangeRecord* self, int32_t offset)
{
    return TRangeInfo_SetOffset(&self->fRangeInfo, offset);
}

int32_t TRangeRecord_SetURL(TRangeRecord* self, const char* text, int32_t length)
{
    TURLRange scheme{};
    if (!text || length <= 0 || URLString_SplitScheme(text, length, &scheme) != TOVA_E_OK ||
        !(SchemeIs(scheme, "ext:") || SchemeIs(scheme, "http:") || SchemeIs(scheme, "https:")))
        return TOVA_E_INVAL;
    const TURLString url = FixedString_NewSS(text, length);
    if (!url)
        return TOVA_E_NOMEM;
    if (self->fRangeInfo.fURL)
        TFixedString_Delete(self->fRangeInfo.fURL);
    self->fRangeInfo.fURL = url;
    return TOVA_E_OK;
}

int32_t TRangeRecord_WriteHeader(TDDFTree* descriptor, const TRangeInfo* info, const char* name, int32_t length)
{
    if (!info->fType || !info->fURL)
        return TOVA_E_INVAL;
    const tova_pix media = TDDFTree_MediaElement(descriptor);
    if (!media)
        return TOVA_E_NOMEM;
    TURLStringText url(info->fURL);
    // An address cannot lose a byte in writing as the other texts may: it
    // would name another object and fail its checksum when read back.
    for (int32_t i = 0; i < url.Length(); ++i)
        if (TDDF_WriterDropsByte(url.Text()[i]))
            return TOVA_E_INVAL;
    const int32_t checksum = TDDF_Checksum(name, length, url.Text(), url.Length(), info->fSize);
    int32_t result = TDDFTree_AddTextElement(descriptor, media, TOVA_PDEELEM_NAME, name, length);
    if (result == TOVA_E_OK)
        result = AddText(descriptor, media, TOVA_PDEELEM_TYPE, info->fType);
    if (result == TOVA_E_OK)
        result = AddDecimal(descriptor, media, TOVA_PDEELEM_SIZE, info->fSize);
    if (result == TOVA_E_OK)
        result = TDDFTree_AddTextElement(descriptor, media, TOVA_PDEELEM_OBJECTURI, url.Text(), url.Length());
    const tova_pix extension = result == TOVA_E_OK ? TDDFTree_ExtensionElement(descriptor) : tova_pix_nil;
    if (result == TOVA_E_OK && !extension)
        result = TOVA_E_NOMEM;
    if (result == TOVA_E_OK)
        result = AddDecimal(descriptor, extension, TOVA_PDEELEM_CHECKSUM, checksum);
    if (result == TOVA_E_OK && info->fLastModified)
        result = AddText(descriptor, extension, TOVA_PDEELEM_LASTMODIFIED, info->fLastModified);
    if (result == TOVA_E_OK)
        result = AddDecimal(descriptor, extension, TOVA_PDEELEM_OFFSET, info->fOffset);
    const struct {
        int32_t fElement;
        TString fText;
    } optional[] = {{TOVA_PDEELEM_DATE, info->fDate},
                    {TOVA_PDEELEM_RESPONSEMIMETYPE, info->fResponseMIMEType},
                    {TOVA_PDEELEM_IF_UNMODIFIED_SINCE, info->fIfUnmodifiedSince}};
    for (const auto& field : optional)
        if (result == TOVA_E_OK && field.fText)
            result = AddText(descriptor, extension, field.fElement, field.fText);
    return result;
}

int32_t TRangeRecord_WriteParams(TDDFTree* descriptor, const TObjectParamLists* list)
{
    for (int32_t i = 0; i < list->fCount; ++i) {
        const Bytes name(list->fNames[i]), value(list->fValues[i]), type(list->fTypes[i]);
        const TDDFParam param{i + 1,       name.Text(), name.fLength, value.Text(), value.fLength,
                              type.Text(), type.fLength};
        tova_pix made = tova_pix_nil;
        const int32_t result = TDDFTree_AddParamRecord(descriptor, &param, &made);
        if (result != TOVA_E_OK)
            return result;
    }
    return TOVA_E_OK;
}

int32_t TRangeRecord_Serialize(TDDFTree* descriptor, char* buffer, int32_t size, int32_t* out_length)
{
    *out_length = 0;
    int32_t length = 0;
    int32_t result = TDDFTree_Write(descriptor, CountWriter, &length);
    if (result == TOVA_E_OK && buffer && size != 0) {
        // Nothing is written past the buffer: a text that does not fit is refused whole.
        if (length > size)
            return TOVA_E_GENERIC;
        Buffer b{buffer, size, 0};
        result = TDDFTree_Write(descriptor, BufferWriter, &b);
    }
    if (result != TOVA_E_OK)
        return result == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_GENERIC;
    *out_length = length;
    return TOVA_E_OK;
}

int32_t TRangeRecord_WriteText(const TRangeInfo* info, const TObjectParamLists* list, const char* name, int32_t length,
                               TRangeRecordWriteMoreProc more, const void* user, char* buffer, int32_t size,
                               int32_t* out_length)
{
    *out_length = 0;
    TDDFTree descriptor;
    if (!TDDFTree_Initialize(&descriptor))
        return TOVA_E_NOMEM;
    int32_t result = TRangeRecord_WriteDescriptor(&descriptor, info, list, name, length);
    if (result == TOVA_E_OK && more)
        result = more(&descriptor, user);
    if (result == TOVA_E_OK)
        result = TRangeRecord_Serialize(&descriptor, buffer, size, out_length);
    TDDFTree_Finalize(&descriptor);
    return result;
}

int32_t TRangeRecord_Write(const TRangeRecord* self, char* buffer, int32_t size, int32_t* out_length)
{
    return TRangeRecord_WriteText(&self->fRangeInfo, &self->fParams, kRecordName, int32_t(sizeof kRecordName - 1),
                                  nullptr, nullptr, buffer, size, out_length);
}

int32_t TRangeRecord_ReadHeader(TDDFTree* descriptor, TRangeInfo* out_info)
{
    TDDFRecord record;
    const int32_t extracted = TDDFTree_ExtractRecord(descriptor, &record);
    if (extracted == TOVA_E_NOMEM)
        return TOVA_E_NOMEM;
    if (extracted != TOVA_E_OK)
        return TOVA_E_NOTFOUND;
    // The writer never stores an offset below 0 or past the entity's end;
    // one read back would start the next request at no byte of it. Nor a
    // size below -1, its unknown size: the rest reckoned from one wraps.
    if (record.fOffset < 0 || record.fSize < -1 || (record.fSize > 0 && record.fOffset > record.fSize)) {
        TDDFRecord_Tidy(&record);
        return TOVA_E_INVAL;
    }
    TRangeInfo_Finalize(out_info);
    out_info->fURL = FixedString_NewTS(record.fObjectURI);
    if (!out_info->fURL) {
        TDDFRecord_Tidy(&record);
        return TOVA_E_NOMEM;
    }
    out_info->fSize = record.fSize;
    out_info->fOffset = record.fOffset;
    MoveText(&record.fType, &out_info->fType);
    MoveText(&record.fLastModified, &out_info->fLastModified);
    MoveText(&record.fDate, &out_info->fDate);
    MoveText(&record.fResponseMIMEType, &out_info->fResponseMIMEType);
    MoveText(&record.fIfUnmodifiedSince, &out_info->fIfUnmodifiedSince);
    TDDFRecord_Tidy(&record);
    return TOVA_E_OK;
}

int32_t TRangeRecord_ReadParams(TDDFTree* descriptor, TObjectParamLists* out_list)
{
    TObjectParamLists_Release(out_list);
    if (TObjectParamLists_Make(out_list, TDDFTree_HighestParamNumber(descriptor)) != TOVA_E_OK)
        return TOVA_E_NOMEM;
    for (int32_t n = 1; n <= out_list->fCount; ++n) {
        const tova_pix record = TDDFTree_FindParamRecord(descriptor, n);
        if (!record)
            return TOVA_E_NOMEM;
        const struct {
            int32_t fElement;
            TString* fOut;
        } fields[] = {{TOVA_PDEELEM_PARAMNAME, &out_list->fNames[n - 1]},
                      {TOVA_PDEELEM_VALUE, &out_list->fValues[n - 1]},
                      {TOVA_PDEELEM_VALUETYPE, &out_list->fTypes[n - 1]}};
        for (const auto& field : fields) {
            const tova_pix element = TDDFTree_FindChildElement(descriptor, record, field.fElement);
            if (element && !(*field.fOut = TDDFTree_ElementText(descriptor, element)))
                return TOVA_E_NOMEM;
        }
    }
    return TOVA_E_OK;
}

int32_t TRangeRecord_ReadDescriptor(TDDFTree* descriptor, const char* text, int32_t length, TRangeInfo* out_info,
                                    TObjectParamLists* out_list)
{
    // A stored record may name an ext: object, which SetURL allows.
    int32_t result = TDDFTree_ReadDescriptor(descriptor, text, length, true);
    if (result == -1)
        result = TOVA_E_INVAL;
    if (result == TOVA_E_OK)
        result = TRangeRecord_ReadHeader(descriptor, out_info);
    if (result == TOVA_E_OK)
        result = TRangeRecord_ReadParams(descriptor, out_list);
    return result;
}

int32_t TRangeRecord_WriteDescriptor(TDDFTree* descriptor, const TRangeInfo* info, const TObjectParamLists* list,
                                     const char* name, int32_t length)
{
    const int32_t result = TRangeRecord_WriteHeader(descriptor, info, name, length);
    return result == TOVA_E_OK ? TRangeRecord_WriteParams(descriptor, list) : result;
}

int32_t TRangeRecord_ReadText(const char* text, int32_t length, TRangeInfo* out_info, TObjectParamLists* out_list,
                              TRangeRecordReadMoreProc more, void* user)
{
    TDDFTree descriptor;
    if (!TDDFTree_Initialize(&descriptor))
        return TOVA_E_NOMEM;
    int32_t result = TRangeRecord_ReadDescriptor(&descriptor, text, length, out_info, out_list);
    if (result == TOVA_E_OK && more)
        result = more(&descriptor, user);
    TDDFTree_Finalize(&descriptor);
    return result;
}

int32_t TRangeRecord_Read(TRangeRecord* self, const char* text, int32_t length)
{
    TRangeRecord_Finalize(self);
    TRangeRecord_Initialize(self);
    return TRangeRecord_ReadText(text, length, &self->fRangeInfo, &self->fParams, nullptr, nullptr);
}
