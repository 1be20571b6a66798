// Content reader: inserted text in front, then the body through a raw content input.
#include "tova/libinet/content/tova_content_reader.h"

#include <cstring>

#include "tova/libwww/netdoc/tova_sniffer.h"

namespace {

// Serves a parser's reads from two sources in turn: a block of inserted text, then the content's
// body through a raw input. TContentReader_Open wires up the consumer and the close and insert
// procedures that the later calls go through. For each read, a ReadTarget on the stack carries the
// caller's buffer to CopyOut, which advances it, and the room left over tells how much was
// delivered. TContentReader_LockAhead instead shows body bytes in place without moving the read
// position, and a successful call must be paired with TContentReader_UnlockAhead.
struct ReadTarget {
    char* fBuffer;
    int32_t fRoom;
};

// The raw input's consumer: copies what fits into the caller's buffer.
int32_t CopyOut(TContent*, const char* data, int32_t* io_length, int32_t, int32_t, tova_bool, void* user)
{
    auto* target = static_cast<ReadTarget*>(user);
    // Cutting the length reports how much was taken: with 10 bytes offered and room for 4, it
    // becomes 4.
    if (*io_length > target->fRoom)
        *io_length = target->fRoom;
    if (*io_length > 0)
        memcpy(target->fBuffer, data, size_t(*io_length));
    target->fBuffer += *io_length;
    target->fRoom -= *io_length;
    return 0;
}

void CloseReader(TContentReader* reader)
{
    String_Release(&reader->fInserted);
    reader->fInsertedOff = 0;
    reader->fInsertedLength = 0;
    TContentInput_Tidy(&reader->fInput);
}

// The new text goes in front of what is still unread.
tova_bool InsertText(TContentReader* reader, const char* text, int32_t length)
{
    if (length <= 0)
        return tova_true;
    const int32_t unread = reader->fInsertedLength - reader->fInsertedOff;
    // Compared by subtraction because unread + length could itself overflow.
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
        // The offsets are still unchanged here, so the unread text stays readable after a failure.
        return tova_false;
    }
    TovaLocked<char, tova_vhandle> buffer(reader->fInserted);
    // Must come before the copy, which could overwrite unread bytes. With 6 bytes held, 2 read and
    // 3 inserted, bytes 2..5 move to 3..6 and the new text takes 0..2. The ranges may overlap,
    // hence memmove.
    memmove(buffer.get() + length, buffer.get() + reader->fInsertedOff, size_t(unread));
    memcpy(buffer.get(), text, size_t(length));
    reader->fInsertedOff = 0;
    reader->fInsertedLength = size;
    return tova_true;
}

}  // namespace

tova_bool TContentReader_Open(TContentReader* reader, TContent* content, int32_t offset, int32_t,
                              TCharSetState* charset_state, TContentSniffer* sniffer)
{
    // After a failed open the procedure pointers stay nil, so closing does nothing and inserting
    // returns true.
    memset(reader, 0, sizeof(*reader));
    if (content == nullptr)
        return tova_false;
    TContentInput_InitRaw(&reader->fInput, content, CopyOut, nullptr);
    reader->fInput.fReadPosition = offset > 0 ? offset : 0;
    reader->fContent = content;
    reader->fCharSetState = charset_state;
    reader->fSniffer = sniffer;
    reader->fClose = CloseReader;
    reader->fInsert = InsertText;
    if (sniffer) {
        TContentSniffer_CheckContentType(sniffer);
        // A negative value means the content forces no character set.
        if (content->fCharSet >= 0)
            TContentSniffer_SetExplicitCharSet(sniffer, content->fCharSet);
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
        TovaLocked<const char, tova_vhandle> text(reader->fInserted);
        memcpy(buffer, text.get() + reader->fInsertedOff, size_t(n));
        reader->fInsertedOff += n;
        written = n;
    }
    if (reader->fContent && written < max) {
        ReadTarget target{buffer + written, max - written};
        reader->fInput.fConsumerData = &target;
        // The reader pulls: only the bytes that are there, never the end-of-input call.
        if (TContent_CurrentLength(reader->fContent) > reader->fInput.fReadPosition)
            (void)reader->fInput.fFeedProc(&reader->fInput);
        // The target lives on this stack frame, so the input must not keep its address after the
        // read.
        reader->fInput.fConsumerData = nullptr;
        // The room began at max less the inserted bytes, so this counts both sources: with max 10,
        // 4 inserted and 5 from the body, 1 is left and 9 is returned.
        written = max - target.fRoom;
    }
    return written;
}

const char* TContentReader_LockAhead(TContentReader* reader, int32_t from, int32_t* out_length)
{
    *out_length = 0;
    if (!reader->fContent || reader->fInput.fConsumer != CopyOut ||
        (reader->fInserted && reader->fInsertedOff < reader->fInsertedLength))
        return nullptr;
    // The returned pointer and length then start at the read position: asked from 100 with 150
    // already read and 400 present, the length is 250.
    if (from < reader->fInput.fReadPosition)
        from = reader->fInput.fReadPosition;
    const int32_t current = TContent_CurrentLength(reader->fContent);
    const tova_vhandle body = TContent_Content(reader->fContent);
    if (current <= from || !body)
        return nullptr;
    const auto* data = static_cast<const char*>(tova_std_vhandle_lock(body));
    if (!data)
        return nullptr;
    *out_length = current - from;
    return data + from;
}

// The body handle is fetched anew, so the content must still hold the block that was locked. Call
// this only after a non-nil result from TContentReader_LockAhead.
void TContentReader_UnlockAhead(TContentReader* reader) { tova_std_vhandle_unlock(TContent_Content(reader->fContent)); }
