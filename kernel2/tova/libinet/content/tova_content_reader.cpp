// Content readers: the state a consumer of a content's body keeps while the
// body arrives.
#include "tova/libinet/content/tova_content_reader.h"

#include "tova/libinet/content/tova_content.h"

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
