// Second-line host layer: the growing texts the card and mail pages are
// built in, and the whole-file reads of their files, in kernel memory.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TPageText {
    char* fText;  // NUL-terminated, kernel memory
    int32_t fLength;
    int32_t fCapacity;
    tova_bool fFailed;  // an append ran out of memory: the text is cut
};
tova_bool PageText_Append(TPageText* text, const char* bytes, int32_t length);
tova_bool PageText_AppendCS(TPageText* text, const char* bytes);
void PageText_Free(TPageText* text);

// A copy of bytes in kernel memory, NUL-terminated; none without memory.
char* PageText_Copy(const char* bytes, int32_t length);
// A whole file in kernel memory (NUL-terminated), or none when it cannot
// be opened or read, or is larger than the limit.
char* PageText_ReadFile(const char* path, int32_t limit, int32_t* length);

}  // namespace tova2
