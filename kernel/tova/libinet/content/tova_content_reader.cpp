// Content reader: body delivery with inserted text in front.
#include "tova/libinet/content/tova_content_reader.h"

#include <cstring>

#include "tova/libwww/netdoc/tova_sniffer.h"

namespace {

void CloseReader(TContentReader* reader)
{
    if (reader->fInserted)
        tova_std_vhandle_free(reader->fInserted);
    reader->fInserted = tova_vhandle_nil;
    reader->fInsertedOff = 0;
    reader->fInsertedLength = 0;
}

// The new text goes in front of what is still unread.
tova_bool InsertText(TContentReader* reader, const char* text, int32_t length)
{
    if (length <= 0)
        return tova_true;
    const int32_t unread = reader->fInsertedLength - reader->fInsertedOff;
    if (length > INT32_MAX - unread)
        return tova_false;
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
    const int32_t size = unread + length;
    if (!reader->fInserted) {
        reader->fInserted = tova_std_vhandle_alloc(size);
        if (!reader->fInserted)
            return tova_false;
    } else if (size > tova_std_vhandle_size(reader->fInserted) &&
               !tova_std_vhandle_realloc(reader->fInserted, size)) {
        return tova_false;
    }
    auto* buffer = static_cast<char*>(tova_std_vhandle_lock(reader->fInserted));
    memmove(buffer + length, buffer + reader->fInsertedOff, size_t(unread));
    memcpy(buffer, text, size_t(length));
    tova_std_vhandle_unlock(reader->fInserted);
    reader->fInsertedOff = 0;
    reader->fInsertedLength = size;
    return tova_true;
}

}  // namespace

tova_bool TContentReader_Open(TContentReader* reader, TContent* content, int32_t offset, int32_t,
                              TCharSetState* charset_state, TContentSniffer* sniffer)
{
    memset(reader, 0, sizeof(*reader));
    if (content == nullptr)
        return tova_false;
    reader->fContent = content;
    reader->fCharSetState = charset_state;
    reader->fSniffer = sniffer;
    reader->fClose = CloseReader;
    reader->fInsert = InsertText;
    reader->fReadOff = offset > 0 ? offset : 0;
    if (sniffer) {
        TContentSniffer_CheckContentType(sniffer);
        if (content->fRequestedCharSet >= 0)
            TContentSniffer_SetExplicitCharSet(sniffer, content->fRequestedCharSet);
    }
    return tova_true;
}

void TContentReader_Close(TContentReader* reader)
{
    if (reader->fClose)
        reader->fClose(reader);
}

tova_bool TContentReader_Insert(TContentReader* reader, const char* text, int32_t length)
{
    return reader->fInsert ? reader->fInsert(reader, text, length) : tova_true;
}

int32_t TContentReader_Read(TContentReader* reader, char* buffer, int32_t max)
{
    int32_t written = 0;
    if (reader->fInserted && reader->fInsertedOff < reader->fInsertedLength && max > 0) {
        int32_t n = reader->fInsertedLength - reader->fInsertedOff;
        if (n > max)
            n = max;
        const auto* text = static_cast<const char*>(tova_std_vhandle_lock(reader->fInserted));
        memcpy(buffer, text + reader->fInsertedOff, size_t(n));
        tova_std_vhandle_unlock(reader->fInserted);
        reader->fInsertedOff += n;
        written = n;
    }
    if (reader->fContent && written < max) {
        int32_t n = TContent_CurrentLength(reader->fContent) - reader->fReadOff;
        if (n > max - written)
            n = max - written;
        if (n > 0) {
            const tova_vhandle body = TContent_Content(reader->fContent);
            const auto* data = static_cast<const char*>(tova_std_vhandle_lock(body));
            memcpy(buffer + written, data + reader->fReadOff, size_t(n));
            tova_std_vhandle_unlock(body);
            reader->fReadOff += n;
            written += n;
        }
    }
    return written;
}
