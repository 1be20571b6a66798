// Snippet cards: the item list and its item and value-list forms.
#include "package/brekutil/brekutil_clipa.h"

#include <cstring>

namespace {

void FreeText(const TClipaItemList* list, TClipaText* text)
{
    if (text->fText)
        list->fProcs->fFree(text->fText);
    *text = TClipaText{};
}

bool CopyText(const TClipaItemList* list, const void* bytes, int32_t length, TClipaText* out)
{
    char* copy = ClipaProcs_CopyText(list->fProcs, bytes, length);
    if (!copy)
        return false;
    *out = TClipaText{copy, length};
    return true;
}

void FreeWritten(const TClipaItemList* list, TClipaValueList** slot)
{
    if (!*slot)
        return;
    for (TClipaValueNode* node = (*slot)->fFirst; node;) {
        TClipaValueNode* next = node->fNext;
        if (node->fText)
            list->fProcs->fFree(node->fText);
        list->fProcs->fFree(node);
        node = next;
    }
    list->fProcs->fFree(*slot);
    *slot = nullptr;
}

void FreeRead(const TClipaItemList* list, TClipaValueArray** slot)
{
    if (!*slot)
        return;
    for (int32_t i = 0; i < (*slot)->fCount; ++i)
        FreeText(list, &(*slot)->fValues[i]);
    list->fProcs->fFree(*slot);
    *slot = nullptr;
}

// Writes into `out` when given, counting every byte.
struct TWriter {
    uint8_t* fOut;
    int32_t fLength = 0;
    void Byte(int32_t value)
    {
        if (fOut)
            fOut[fLength] = uint8_t(value);
        ++fLength;
    }
    bool Text(const char* text, int32_t length)
    {
        if (length < 0 || length > 0xFFFF)
            return false;
        Byte(length & 0xFF);
        Byte(length >> 8);
        if (fOut && length > 0)
            std::memcpy(fOut + fLength, text, size_t(length));
        fLength += length;
        return true;
    }
};

struct TReader {
    const uint8_t* fData;
    int32_t fLength;
    int32_t fAt = 0;
    bool Length(int32_t* out)
    {
        if (fAt + 2 > fLength)
            return false;
        *out = int32_t(fData[fAt]) | (int32_t(fData[fAt + 1]) << 8);
        fAt += 2;
        return true;
    }
    bool Bytes(int32_t n, const uint8_t** out)
    {
        if (fAt + n > fLength)
            return false;
        *out = fData + fAt;
        fAt += n;
        return true;
    }
};

bool BadIndex(const TClipaItemList* list, int32_t index) { return !list || index < 0 || index >= list->fCount; }

}  // namespace

TClipaItemList* ClipaItemList_New(TClipaProcs* procs)
{
    auto* list = static_cast<TClipaItemList*>(ClipaProcs_AllocateZeroed(procs, int32_t(sizeof(TClipaItemList))));
    if (!list)
        return nullptr;
    list->fProcs = procs;
    return list;
}

void ClipaItemList_Delete(TClipaItemList* list)
{
    if (!list)
        return;
    for (int32_t i = 0; i < kClipaItemList_Capacity; ++i) {
        FreeText(list, &list->fItems[i]);
        FreeText(list, &list->fSeconds[i]);
        FreeWritten(list, &list->fWritten[i]);
        FreeRead(list, &list->fRead[i]);
    }
    list->fProcs->fFree(list);
}

int32_t ClipaItemList_Add(TClipaItemList* list, const char* text, int32_t length, const char* second,
                          int32_t secondLength)
{
    if (!list || !text || length <= 0)
        return kClipa_BadArgument;
    if (list->fCount >= kClipaItemList_Capacity)
        return kClipa_ListFull;
    TClipaText item, other{};
    if (!CopyText(list, text, length, &item))
        return kClipa_NoMemory;
    if (second && secondLength > 0 && !CopyText(list, second, secondLength, &other)) {
        FreeText(list, &item);
        return kClipa_NoMemory;
    }
    list->fItems[list->fCount] = item;
    list->fSeconds[list->fCount] = other;
    ++list->fCount;
    return 0;
}

int32_t ClipaItemList_AppendValue(TClipaItemList* list, int32_t index, const char* text, int32_t length)
{
    if (!list || index < 0 || index >= kClipaItemList_Capacity || !text || length < 0)
        return kClipa_BadArgument;
    TClipaValueList*& slot = list->fWritten[index];
    if (!slot) {
        slot = static_cast<TClipaValueList*>(list->fProcs->fAllocate(int32_t(sizeof(TClipaValueList))));
        if (!slot)
            return kClipa_NoMemory;
        *slot = TClipaValueList{};
    }
    auto* node = static_cast<TClipaValueNode*>(list->fProcs->fAllocate(int32_t(sizeof(TClipaValueNode))));
    TClipaText copy;
    if (!node || !CopyText(list, text, length, &copy)) {
        if (node)
            list->fProcs->fFree(node);
        return kClipa_NoMemory;
    }
    *node = TClipaValueNode{copy.fText, copy.fLength, nullptr};
    if (slot->fLast)
        slot->fLast->fNext = node;
    else
        slot->fFirst = node;
    slot->fLast = node;
    ++slot->fCount;
    return 0;
}

int32_t ClipaItemList_Count(const TClipaItemList* list) { return list ? list->fCount : kClipa_BadArgument; }

int32_t ClipaItemList_GetItem(const TClipaItemList* list, int32_t index, TClipaText* result)
{
    if (BadIndex(list, index) || !result)
        return kClipa_BadArgument;
    *result = list->fItems[index];
    return 0;
}

int32_t ClipaItemList_GetSecond(const TClipaItemList* list, int32_t index, TClipaText* result)
{
    if (BadIndex(list, index) || !result)
        return kClipa_BadArgument;
    *result = list->fSeconds[index];
    return 0;
}

void ClipaItemList_SetKind(TClipaItemList* list, int32_t kind)
{
    if (list)
        list->fKind = kind;
}

int32_t ClipaItemList_GetKind(const TClipaItemList* list) { return list && list->fKind > 0 ? list->fKind : -1; }

void ClipaItemList_SetListKind(TClipaItemList* list, int32_t kind)
{
    if (list)
        list->fListKind = kind;
}

int32_t ClipaItemList_GetListKind(const TClipaItemList* list)
{
    return list && list->fListKind >= 0 ? list->fListKind : -1;
}

int32_t ClipaItemList_ReadValueCount(const TClipaItemList* list, int32_t index)
{
    if (BadIndex(list, index))
        return kClipa_BadArgument;
    return list->fRead[index] ? list->fRead[index]->fCount : 0;
}

int32_t ClipaItemList_ReadValueArray(const TClipaItemList* list, int32_t index, const TClipaText** result)
{
    if (!list || index < 0 || index >= kClipaItemList_Capacity || !result)
        return kClipa_BadArgument;
    if (list->fRead[index])
        *result = list->fRead[index]->fValues;
    return 0;
}

int32_t ClipaItemList_WriteItems(const TClipaItemList* list, uint8_t* output, int32_t* length)
{
    if (!list || !length)
        return kClipa_BadArgument;
    if (list->fKind < 0 || list->fKind > 255 || list->fCount < 1 || list->fCount > kClipaItemList_Capacity)
        return kClipa_Format;
    TWriter out{output};
    out.Byte(list->fKind);
    out.Byte(list->fCount);
    for (int32_t i = 0; i < list->fCount; ++i) {
        if (!out.Text(list->fItems[i].fText, list->fItems[i].fLength))
            return kClipa_Format;
        const bool second = list->fKind == 2;
        if (!out.Text(second ? list->fSeconds[i].fText : nullptr, second ? list->fSeconds[i].fLength : 0))
            return kClipa_Format;
    }
    *length = out.fLength;
    return 0;
}

int32_t ClipaItemList_WriteValues(const TClipaItemList* list, uint8_t* output, int32_t* length)
{
    if (!list || !length)
        return kClipa_BadArgument;
    if (list->fListKind < 0 || list->fListKind > 255)
        return kClipa_Format;
    TWriter out{output};
    out.Byte(list->fListKind);
    if (list->fListKind == 1 || list->fListKind == 2) {
        if (list->fCount < 1 || list->fCount > kClipaItemList_Capacity)
            return kClipa_Format;
        out.Byte(list->fCount);
        for (int32_t i = 0; i < list->fCount; ++i) {
            if (!out.Text(list->fItems[i].fText, list->fItems[i].fLength))
                return kClipa_Format;
            const TClipaValueList* values = list->fWritten[i];
            const int32_t count = values ? values->fCount : 0;
            if (count > 0xFFFF)
                return kClipa_Format;
            out.Byte(count & 0xFF);
            out.Byte(count >> 8);
            for (const TClipaValueNode* node = values ? values->fFirst : nullptr; node; node = node->fNext) {
                if (!out.Text(node->fText, node->fLength))
                    return kClipa_Format;
            }
        }
    }
    *length = out.fLength;
    return 0;
}

int32_t ClipaItemList_ReadItems(TClipaItemList* list, const uint8_t* data, int32_t length)
{
    if (!list || !data || length < 0)
        return kClipa_BadArgument;
    if (length < 2)
        return kClipa_Format;
    const int32_t count = data[1];
    if (count == 0 || count > kClipaItemList_Capacity)
        return kClipa_Format;
    list->fKind = data[0];
    TReader in{data, length, 2};
    for (int32_t i = 0; i < count; ++i) {
        int32_t n = 0;
        const uint8_t* bytes = nullptr;
        if (!in.Length(&n) || n == 0 || !in.Bytes(n, &bytes))
            return kClipa_Format;
        if (list->fCount >= kClipaItemList_Capacity)
            return kClipa_ListFull;
        TClipaText item;
        if (!CopyText(list, bytes, n, &item))
            return kClipa_NoMemory;
        const int32_t slot = list->fCount++;
        list->fItems[slot] = item;
        if (!in.Length(&n) || !in.Bytes(n, &bytes))
            return kClipa_Format;
        if (list->fKind == 2 && n != 0 && !CopyText(list, bytes, n, &list->fSeconds[slot]))
            return kClipa_NoMemory;
    }
    return 0;
}

int32_t ClipaItemList_ReadValues(TClipaItemList* list, const uint8_t* data, int32_t length)
{
    if (!list || !data || length < 0)
        return kClipa_BadArgument;
    if (length == 0)
        return kClipa_Format;
    list->fListKind = data[0];
    if (list->fListKind != 1 && list->fListKind != 2)
        return 0;
    if (length < 2 || data[1] == 0 || data[1] > kClipaItemList_Capacity)
        return kClipa_Format;
    const int32_t count = data[1];
    TReader in{data, length, 2};
    for (int32_t i = 0; i < count; ++i) {
        int32_t n = 0, values = 0;
        const uint8_t* bytes = nullptr;
        if (!in.Length(&n) || n == 0 || !in.Bytes(n, &bytes) || !in.Length(&values))
            return kClipa_Format;
        FreeRead(list, &list->fRead[i]);
        const int32_t size = int32_t(sizeof(TClipaValueArray) + sizeof(TClipaText) * size_t(values > 0 ? values : 1));
        auto* array = static_cast<TClipaValueArray*>(ClipaProcs_AllocateZeroed(list->fProcs, size));
        if (!array)
            return kClipa_NoMemory;
        list->fRead[i] = array;
        for (int32_t v = 0; v < values; ++v) {
            if (!in.Length(&n) || !in.Bytes(n, &bytes))
                return kClipa_Format;
            if (!CopyText(list, bytes, n, &array->fValues[v]))
                return kClipa_NoMemory;
            array->fCount = v + 1;
        }
    }
    return 0;
}
