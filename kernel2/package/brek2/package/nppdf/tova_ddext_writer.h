// The writer pipeline's generator, formatter and sinks for extension trees.
#pragma once

#include "tova_ddext.h"
#include "tova_pdf_writer.h"

namespace tova2 {

enum : int32_t {
    TOVA_DDEXT_ITEM_OPEN = 0,
    TOVA_DDEXT_ITEM_CLOSE = 1,
    TOVA_DDEXT_ITEM_TEXT = 2,
};

struct TDDExtWriterItem {
    int32_t fType;
    const char* fData;
    int32_t fLength;
};

struct TDDExtWriterGenerator : TWriterGenerator {
    TDDExtTree* fTree;
    tova_pix fPix;        // where the walk stands, nil before the first step
    int32_t fDirection;   // of the last step: 1 entering, 0 leaving
    bool fEnded;
    TString fLockedText;  // while a text item is locked
    TDDExtWriterItem fItem;
};

struct TDDExtWriterFormatter : TWriterFormatter {
    int32_t fExtra;  // -1 at first
};

tova_bool TDDExtWriter_InitGenerator(TDDExtWriterGenerator* gen, void* user, TDDExtTree* tree);
// 0 with the next item, -9 at the end of the walk (no item).
int32_t TDDExtWriter_Generate(::TWriterGenerator* gen);
void* TDDExtWriter_LockItem(::TWriterGenerator* gen, tova_bool lock);
tova_bool TDDExtWriter_InitFormatClass(TWriterFormatClass* cls);
tova_bool TDDExtWriter_InitFormatter(TDDExtWriterFormatter* fmt, const TWriterFormatClass* cls);
// -9 for no item; 0, -6 when the buffer cannot grow, -1 for an unknown item.
int32_t TDDExtWriter_Format(::TWriterFormatter* fmt, void* item, ::TWriterBuffer* wb);
// The user value is the file handle; a negative write is an error.
int32_t TDDExtWriter_FileSink(void* user, const void* bytes, int32_t length, int32_t* out_written);
// The user value is an int32_t counter that the length is added to.
int32_t TDDExtWriter_CountSink(void* user, const void* bytes, int32_t length, int32_t* out_written);

}  // namespace tova2
