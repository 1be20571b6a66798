// The text reader: a content's body handed to a parser as text in the
// engine's charset, converted as it arrives, after the content guess has
// decided the source charset.
#pragma once

#include "tova/libinet/content/tova_content_guess.h"

namespace tova2 {

struct TContentTextReader {
    TContentReader fReader;  // first: the text reader is a reader
    TCharSetContext* fConverter;
    TContentGuess* fGuess;  // nil: the converter's charset stands
    char* fText;            // what is converted and not yet taken, nil before the first bytes
    int32_t fTextLength;
    int32_t fTextRoom;
    int32_t fConverted;  // source bytes converted
};

void TContentTextReader_Init(TContentTextReader* reader, TContent* content, TContentReaderDataProc data,
                             void* argument, TCharSetContext* converter, TContentGuess* guess);
// The state bits 1 (done) and 2 (failed), or the guess's answer while it runs.
uint32_t TContentTextReader_Progress(TContentTextReader* reader);
void TContentTextReader_Finalize(TContentTextReader* reader);

}  // namespace tova2
