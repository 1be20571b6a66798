// Moving a document between its sparse store and a file: the serialised form
// of a store, written and read back in pieces of whatever room there is.
#pragma once

#include "tova/noredist/pdf/nppdf/tova_scatter_content.h"

enum : uint32_t {
    TOVA_SCTSER_FLAG_BARE = 0x1,  // only the blocks' bytes, back to back
};

struct TScatterSerializer {
    TScatterContent* fStore;
    int32_t fStep;
    uint32_t fFlag;
    tova_pix fBlockPix;
    int32_t fStringDone;  // text bytes of the current string written; -1 before its length word
    int32_t fDataDone;    // bytes of the current block written
    int32_t fCurrentLength;
    int32_t fWrittenLength;
};

struct TScatterDeserializer {
    TScatterContent* fStore;
    int32_t fStep;
    tova_pix fBlockPix;
    TString fString;  // the string being filled, nil between strings
    int32_t fStringLength;
    int32_t fStringDone;
    int32_t fDataDone;
};

void TScatterSerializer_Initialize(TScatterSerializer* self, TScatterContent* store, uint32_t flags);
// 0 finished, -2 the room is used up (call again with fresh room), -1 a block
// yielded no data. The buffer address and room move past what was written.
int32_t TScatterSerializer_Write(TScatterSerializer* self, uint8_t** io_buffer, int32_t* io_room);
int32_t TScatterSerializer_Progress(const TScatterSerializer* self);

void TScatterDeserializer_Initialize(TScatterDeserializer* self, TScatterContent* store);
// Consumes what it can: -2 once the data is used up (a word that is not whole
// yet stays unread), -6 no memory, -1 a block yielded no data.
int32_t TScatterDeserializer_Read(TScatterDeserializer* self, const uint8_t** io_data, int32_t* io_length);
// Drops a half-read string or block.
void TScatterDeserializer_Finalize(TScatterDeserializer* self);
