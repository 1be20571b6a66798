// Operator browser package: the records it stores for the viewers and the
// attachment list of the mail box and the card viewer.
#include <cstdlib>
#include <cstring>

#include "generation.h"
#include "package/brek/tova_browser_brek.h"
#include "tova/libtova/clib/tova_clib_memory.h"

// ---- Parameter writer -----------------------------------------------------------------------

namespace {

void Put(TBrekParamWriter* writer, const void* bytes, int32_t length)
{
    if (writer->fOut && writer->fLength >= 0 && writer->fLength + length <= writer->fCapacity)
        std::memcpy(writer->fOut + writer->fLength, bytes, size_t(length));
    else if (writer->fOut)
        writer->fCapacity = -1;  // from now on nothing more is written
    writer->fLength += length;
}

}  // namespace

int32_t TBrekParam_BlockPadding(int32_t length)
{
    // The older handsets' records put each block's next value right after its bytes.
    if (Kernel_Generation().fParamBlocksUnpadded)
        return 0;
    return (4 - (length & 3)) & 3;
}

void TBrekParamWriter_Begin(TBrekParamWriter* writer, uint8_t* out, int32_t capacity)
{
    *writer = TBrekParamWriter{out, out ? capacity : 0, 0};
}

void TBrekParamWriter_Int(TBrekParamWriter* writer, int32_t value)
{
    uint8_t bytes[4];
    tova_put_le32(bytes, uint32_t(value));
    Put(writer, bytes, 4);
}

void TBrekParamWriter_Flag(TBrekParamWriter* writer, uint8_t flag) { Put(writer, &flag, 1); }

void TBrekParamWriter_Text(TBrekParamWriter* writer, const char* text, int32_t length)
{
    if (!text || length < 0)
        length = 0;
    TBrekParamWriter_Int(writer, length);
    if (length > 0)
        Put(writer, text, length);
    static constexpr uint8_t kZeros[4] = {};
    if (const int32_t padding = TBrekParam_BlockPadding(length))
        Put(writer, kZeros, padding);
}

void TBrekParamWriter_List(TBrekParamWriter* writer, const char* const* texts, int32_t count)
{
    if (!texts || count < 0)
        count = 0;
    TBrekParamWriter_Int(writer, count);
    for (int32_t i = 0; i < count; ++i)
        TBrekParamWriter_Text(writer, texts[i], texts[i] ? int32_t(std::strlen(texts[i])) : 0);
}

tova_bool TBrekParamWriter_Fits(const TBrekParamWriter* writer)
{
    return !writer->fOut || writer->fCapacity >= writer->fLength ? tova_true : tova_false;
}

// ---- Parameter reader -----------------------------------------------------------------------

void TBrekParamReader_Begin(TBrekParamReader* reader, const uint8_t* data, int32_t length, int32_t at)
{
    *reader = TBrekParamReader{data, data && length > 0 ? length : 0, at < 0 ? 0 : at};
}

int32_t TBrekParamReader_Int(TBrekParamReader* reader, int32_t* out)
{
    if (reader->fLength - reader->fAt < 4)
        return kBrekParam_Short;
    *out = int32_t(tova_get_le32(reader->fData + reader->fAt));
    reader->fAt += 4;
    return 0;
}

int32_t TBrekParamReader_Flag(TBrekParamReader* reader, uint8_t* out)
{
    if (reader->fLength - reader->fAt < 1)
        return kBrekParam_Short;
    *out = reader->fData[reader->fAt++];
    return 0;
}

int32_t TBrekParamReader_Text(TBrekParamReader* reader, const char** out_text, int32_t* out_length)
{
    const int32_t start = reader->fAt;
    int32_t length = 0;
    if (TBrekParamReader_Int(reader, &length) != 0 || length < 0 ||
        length > reader->fLength - reader->fAt - TBrekParam_BlockPadding(length)) {
        reader->fAt = start;
        return kBrekParam_Short;
    }
    *out_text = reinterpret_cast<const char*>(reader->fData + reader->fAt);
    *out_length = length;
    reader->fAt += length + TBrekParam_BlockPadding(length);
    return 0;
}

int32_t TBrekParamReader_ListCount(TBrekParamReader* reader, int32_t* out_count)
{
    const int32_t start = reader->fAt;
    int32_t count = 0;
    // Every text takes its length word at least: a count beyond that is no list.
    if (TBrekParamReader_Int(reader, &count) != 0 || count < 0 || count > (reader->fLength - reader->fAt) / 4) {
        reader->fAt = start;
        return kBrekParam_Short;
    }
    *out_count = count;
    return 0;
}

// ---- Attachment list ------------------------------------------------------------------------

void TAttachmentList_Initialize(TAttachmentList* list) { *list = TAttachmentList{nullptr, 0, 0}; }

tova_bool TAttachmentList_Add(TAttachmentList* list, const TAttachment* attachment)
{
    if (!list || !attachment)
        return tova_false;
    if (list->fCount == list->fCapacity) {
        const int32_t capacity = list->fCapacity ? list->fCapacity * 2 : 4;
        auto* items = static_cast<TAttachment*>(std::realloc(list->fItems, sizeof(TAttachment) * size_t(capacity)));
        if (!items)
            return tova_false;
        list->fItems = items;
        list->fCapacity = capacity;
    }
    list->fItems[list->fCount++] = *attachment;
    return tova_true;
}

void TAttachmentList_RemoveAll(TAttachmentList* list)
{
    if (!list)
        return;
    std::free(list->fItems);
    TAttachmentList_Initialize(list);
}
