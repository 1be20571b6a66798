// Content readers: the state a consumer of a content's body keeps while the
// body arrives, embedded in its owner; the browser's parsers keep one too.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TContent;

inline constexpr uint32_t TOVA_READER_DONE = 0x1;
inline constexpr uint32_t TOVA_READER_FAILED = 0x2;

struct TContentReader;
// Moves the reader on while its load has data: its state bits 1 and 2.
using TContentReaderProgressProc = uint32_t (*)(TContentReader* reader);
using TContentReaderFinalizeProc = void (*)(TContentReader* reader);
// Hands (length) bytes at the position to the consumer; its answer bits.
using TContentReaderDataProc = uint32_t (*)(TContentReader* reader, const char* bytes, int32_t* io_length,
                                            int32_t position, tova_bool end, void* argument);

// Embedded in its owner.
struct TContentReader {
    uint32_t fState;
    TContent* fContent;  // nil: none
    int32_t fPosition;
    TContentReaderProgressProc fProgress;
    TContentReaderFinalizeProc fFinalize;
    TContentReaderDataProc fData;
    void* fArgument;
};

void TContentReader_Init(TContentReader* reader, TContent* content, TContentReaderProgressProc progress,
                         TContentReaderFinalizeProc finalize, TContentReaderDataProc data, void* argument);
void TContentReader_SetCallback(TContentReader* reader, TContentReaderDataProc data, void* argument);
uint32_t TContentReader_Status(TContentReader* reader);
void TContentReader_Finalize(TContentReader* reader);

}  // namespace tova2
