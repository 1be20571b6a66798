// User contents: the multi-content kind whose parts the program supplies
// itself (the viewers' texts, images and attachments), each a complete spec
// under a URL, served from memory to the page opened within it.
#pragma once

#include "tova/libinet/content/tova_multicontent.h"

struct TUserContentClass {
    TMultiContentClass fBase;
    int32_t fItemSize;
    tova_bool (*fItemInitProc)(TMultiContent* self, void* item_data);
};

struct TUserContent {
    TMultiContent fBase;
    tova_pix fRootItem;  // what a request without URL opens; nil: the first item
};

void UserContent_Initialize(TUserContentClass* klass, TContentClass* content_class, TTree* tree,
                            TContentChannelClass* channel_class);
void UserContent_Finalize(TUserContentClass* klass);
TUserContent* UserContent_New(TUserContentClass* klass);
// For kinds whose record begins with a user content.
tova_bool TUserContent_Initialize(TUserContent* self, TUserContentClass* klass);
// A complete content record holding a copy of the bytes; nil when memory ran out.
TContentSpec* TUserContent_NewPieceSpec(TUserContent* self, const char* url, int32_t url_length, int32_t type,
                                        const void* bytes, int32_t count);
void TUserContent_Close(TUserContent* self);
// The item (the replaced one, or a new last item), or nil when memory ran out.
tova_pix TUserContent_AddDataX(TUserContent* self, const char* url, int32_t url_length, int32_t type,
                               const void* bytes, int32_t count, tova_pix replace);
inline int32_t TUserContent_ListLength(const TUserContent* self) { return self->fBase.fItemListLength; }
inline void TUserContent_SetRootItem(TUserContent* self, tova_pix item) { self->fRootItem = item; }
TURLString TUserContent_GetURL(TUserContent* self, tova_pix item);
tova_pix TUserContent_FindItemByURL(TUserContent* self, const char* url, int32_t url_length);
int32_t TUserContent_GetSetContentType(TUserContent* self, tova_pix item, int32_t type, tova_bool set);
int32_t TUserContent_OpenContentX(TUserContent* self, const char* url, int32_t url_length, tova_pix item,
                                  TContent** out_content);
