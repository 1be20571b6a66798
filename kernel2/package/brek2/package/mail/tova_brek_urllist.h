// The image walk of a received HTML mail: the markup is read once through,
// each image's source address goes into the mail URL list, and the first
// absolute base element of the markup becomes the list's base.
#pragma once

#include "package/brek2/package/tova_geturllist.h"

namespace tova2 {

// As TURLList_AddURL: with a base the list's base is set, else the URL added.
using TURLListAddProc = int32_t (*)(TMailURLList* list, const char* base, int32_t base_length, const char* url,
                                    int32_t url_length);

struct TURLListWalker {
    const char* fBytes;
    int32_t fLength;
    const char* fElement;    // "img"
    const char* fAttribute;  // "src"
    TURLListAddProc fAdd;
    TMailURLList* fList;
    int32_t fCount;  // URLs added
    tova_bool fBaseFound;
};

// 0 for no text or a length below 1; else 1 with the new base, 0 without memory.
int32_t TURLList_SetBase(TMailURLList* list, const char* text, int32_t length);
// Releases the base and every slot, marked or not, and zero-fills the list.
void TURLList_Release(TMailURLList* list);
// A nil add procedure means TURLList_AddURL.
TURLListWalker* TURLList_WalkInit(TURLListWalker* walker, const char* bytes, int32_t length, const char* element,
                                  const char* attribute, TURLListAddProc add, TMailURLList* list);
// 1 when the markup was read to its end, else 0.
int32_t TURLList_Walk(TURLListWalker* walker);
void TURLList_WalkClear(TURLListWalker* walker);

}  // namespace tova2
