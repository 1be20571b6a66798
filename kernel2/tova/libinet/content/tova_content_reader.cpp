// Content readers: the state a consumer of a content's body keeps while the
// body arrives, and the text reader that converts it for the parsers.
#include <cstring>

#include "tova/libinet/content/tova_content_textreader.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

void TContentReader_Init(TContentReader* reader, TContent* content, TContentReaderProgressProc progress,
                         TContentReaderFinalizeProc finalize, TContentReaderDataProc data, void* argument)
{
    *reader = TContentReader{0, content, 0, progress, finalize, data, argument};
}

void TContentReader_SetCallback(TContentReader* reader, TContentReaderDataProc data, void* argument)
{
    reader->fData = data;
    reader->fArgument = argument;
}

uint32_t TContentReader_Status(TContentReader* reader)
{
    constexpr uint32_t kEnded = TOVA_READER_DONE | TOVA_READER_FAILED;
    if (!reader->fContent)
        return TOVA_READER_DONE;
    if (reader->fState & TOVA_READER_DONE)
        return reader->fState & kEnded;
    const TContentSpec* spec = reader->fContent->fSpec;
    if ((spec->fFlags & TOVA_SPEC_HAS_DATA) && reader->fProgress)
        return reader->fProgress(reader);
    if (TContent_CheckDone(reader->fContent))
        reader->fState |= spec->fFlags & kEnded;
    return reader->fState & kEnded;
}

void TContentReader_Finalize(TContentReader* reader)
{
    if (reader->fFinalize)
        reader->fFinalize(reader);
    reader->fContent = nullptr;
    reader->fState = 0;
}

}  // namespace tova2

// ---- The text reader ------------------------------------------------------------------------

namespace tova2 {

namespace {

constexpr uint32_t kFailedState = TOVA_READER_DONE | TOVA_READER_FAILED;

TContentTextReader* TextReaderOf(TContentReader* reader) { return reinterpret_cast<TContentTextReader*>(reader); }

void DropText(TContentTextReader* reader)
{
    if (reader->fText)
        tova_std_memory_free(reader->fText);
    reader->fText = nullptr;
    reader->fTextLength = reader->fTextRoom = 0;
}

uint32_t Fail(TContentTextReader* reader)
{
    reader->fReader.fState = kFailedState;
    return kFailedState;
}

tova_bool GrowText(TContentTextReader* reader, int32_t room)
{
    if (reader->fText && reader->fTextRoom >= room)
        return tova_true;
    auto* text = static_cast<char*>(reader->fText ? tova_std_memory_realloc(reader->fText, room)
                                                  : tova_std_memory_alloc(room));
    if (!text)
        return tova_false;
    reader->fText = text;
    reader->fTextRoom = room;
    return tova_true;
}

// Converts what arrived since the last call onto the end of the text.
tova_bool ConvertArrived(TContentTextReader* reader)
{
    TContent* content = reader->fReader.fContent;
    TContentCoreSpec* core = content->fSpec->fCore;
    const char* bytes;
    int32_t length;
    if (!TContentCoreSpec_LockBody(core, &bytes, &length))
        return tova_true;
    // Converting allocates nothing; the text grows first, with the body unlocked.
    int32_t fresh = length - reader->fConverted;
    int32_t needed = fresh > 0 ? TCharSetContext_ToArchetype(reader->fConverter, nullptr,
                                                             bytes + reader->fConverted, &fresh)
                               : 0;
    TContentCoreSpec_UnlockBody(core);
    if (needed <= 0)
        return tova_true;
    if (!GrowText(reader, reader->fTextLength + needed))
        return tova_false;
    TContentCoreSpec_LockBody(core, &bytes, &length);
    fresh = length - reader->fConverted;
    int32_t written = TCharSetContext_ToArchetype(reader->fConverter, reader->fText + reader->fTextLength,
                                                  bytes + reader->fConverted, &fresh);
    TContentCoreSpec_UnlockBody(core);
    reader->fTextLength += written;
    reader->fConverted += fresh;
    return tova_true;
}

uint32_t TextProgress(TContentReader* base) { return TContentTextReader_Progress(TextReaderOf(base)); }
void TextFinalize(TContentReader* base) { DropText(TextReaderOf(base)); }

}  // namespace

void TContentTextReader_Init(TContentTextReader* reader, TContent* content, TContentReaderDataProc data,
                             void* argument, TCharSetContext* converter, TContentGuess* guess)
{
    *reader = TContentTextReader{};
    TContentReader_Init(&reader->fReader, content, TextProgress, TextFinalize, data, argument);
    reader->fConverter = converter;
    reader->fGuess = guess;
}

uint32_t TContentTextReader_Progress(TContentTextReader* reader)
{
    TContentReader* base = &reader->fReader;
    TContent* content = base->fContent;
    if (reader->fConverter->fCurrent == TOVA_CHARSET_NONE && reader->fGuess) {
        int32_t answer = TContentGuess_Progress(reader->fGuess);
        if (answer != TOVA_GUESS_FINISHED)
            return uint32_t(answer);
        TContentGuess_SetConverter(reader->fGuess, reader->fConverter);
    }
    if (!reader->fText && !GrowText(reader, TContent_CurrentLength(content) > 0 ? TContent_CurrentLength(content) : 1))
        return Fail(reader);
    if (!ConvertArrived(reader))
        return Fail(reader);
    tova_bool ended = TContent_CheckDone(content) && reader->fConverted >= TContent_CurrentLength(content);
    if (ended && !TContentSpec_IsWriteOpen(content->fSpec) && TContent_ContentLength(content) != reader->fConverted)
        tovaDebugPrintfPeer("%d characters are skipped\n", TContent_ContentLength(content) - reader->fConverted);
    if (reader->fTextLength > 0 || ended) {
        int32_t taken = reader->fTextLength;
        uint32_t answer = base->fData(content, reader->fText, &taken, base->fPosition,
                                      CharSetInfo_LangSetDefault(reader->fConverter), ended, base->fArgument);
        if (answer & TOVA_READER_RESTART) {
            DropText(reader);
            reader->fConverted = 0;
            base->fPosition = 0;
            return base->fState & kFailedState;
        }
        base->fState |= answer & kFailedState;
        if (reader->fTextLength > 0) {
            if (taken < 1)
                taken = 1;
            if (taken > reader->fTextLength)
                taken = reader->fTextLength;
            std::memmove(reader->fText, reader->fText + taken, size_t(reader->fTextLength - taken));
            reader->fTextLength -= taken;
            base->fPosition += taken;
        }
        if (answer & TOVA_READER_DONE)
            DropText(reader);
    }
    return base->fState & kFailedState;
}

void TContentTextReader_Finalize(TContentTextReader* reader) { TContentReader_Finalize(&reader->fReader); }

}  // namespace tova2
