// Viewer contents: the user contents the operator's viewers fill with a
// message, its parts and attachments. Each item keeps a flag word of the
// viewers' own beside its content record; a root document item outside both
// lists is
// what a request without URL opens, and up to four items are text items
// with their character sets.
#pragma once

#include "tova/libinet/content/tova_usercontent.h"

struct TViewerContentClass;

using TViewerContentURLMatchProc = tova_bool (*)(TViewerContentClass* klass, TURLString url, const char* text,
                                                 int32_t length);

struct TViewerContentClass {
    TUserContentClass fBase;
    TViewerContentURLMatchProc fURLTextMatch;
};

struct TViewerItem {
    TMultiContentItem fContentSpec;
    uint32_t fFlag;
};

inline constexpr int32_t TOVA_VIEWERCONTENT_MAX_TEXT_ITEMS = 4;
// The MIME type id of the root document item.
inline constexpr int32_t TOVA_VIEWERCONTENT_ROOT_TYPE = 108;

struct TViewerTextItem {
    tova_pix fItem;
    int32_t fCharSet;
};

struct TViewerContent {
    TUserContent fBase;
    tova_pix fRootDocItem;
    TURLString fRootDocURL;
    int32_t fRootDocURLCharSet;
    int32_t fTextDataItemCount;
    TViewerTextItem fTextItems[TOVA_VIEWERCONTENT_MAX_TEXT_ITEMS];
};

// Operations of TViewerContent_SetGetClearFlag.
enum : int32_t { TOVA_VIEWERFLAG_SET = 0, TOVA_VIEWERFLAG_GET = 1, TOVA_VIEWERFLAG_CLEAR = 2 };

void ViewerContentClass_Initialize(TViewerContentClass* klass, TContentClass* content_class, TTree* tree,
                                   TContentChannelClass* channel_class);
void ViewerContentClass_Finalize(TViewerContentClass* klass);

TViewerContent* ViewerContent_New(TViewerContentClass* klass);
tova_bool TViewerContent_Initialize(TViewerContent* self, TViewerContent* handle, TViewerContentClass* klass);
void TViewerContent_Tidy(TViewerContent* self);
// Drops the caller's reference.
inline void TViewerContent_Close(TViewerContent* self) { TUserContent_Close(&self->fBase); }

int32_t TViewerContent_AddData(TViewerContent* self, const char* url, int32_t url_length, int32_t type,
                               const void* bytes, int32_t count, uint32_t flags);
int32_t TViewerContent_AddContent(TViewerContent* self, TContent* content);
int32_t TViewerContent_GetIndex(TViewerContent* self, const char* url, int32_t url_length);
TURLString TViewerContent_GetURL(TViewerContent* self, int32_t index);
// The request and response record of an item, the content's own; nil for an index it has not.
const TContentSpec* TViewerContent_ItemSpec(TViewerContent* self, int32_t index);
uint32_t TViewerContent_SetGetClearFlag(TViewerContent* self, int32_t index, uint32_t bits, int32_t operation);
void TViewerContent_SetFontSize(TViewerContent* self, int32_t index, int32_t size);
int32_t TViewerContent_GetSetMIMEType(TViewerContent* self, int32_t index, int32_t type, tova_bool set);
void* TViewerContent_LockUnlockDataByIndex(TViewerContent* self, int32_t index, int32_t* out_length,
                                           int32_t* out_type, uint32_t* out_flags, tova_bool lock);
void* TViewerContent_LockUnlockDataByURL(TViewerContent* self, const char* url, int32_t url_length,
                                         int32_t* out_length, int32_t* out_type, uint32_t* out_flags,
                                         tova_bool lock);
int32_t TViewerContent_OpenItem(TViewerContent* self, int32_t index, TContent** out_content);

tova_bool TViewerContent_SetRootDocURL(TViewerContent* self, TURLString url);
inline TURLString TViewerContent_RootDocURL(const TViewerContent* self) { return self->fRootDocURL; }
inline void TViewerContent_SetRootDocURLCharSet(TViewerContent* self, int32_t charset)
{
    self->fRootDocURLCharSet = charset;
}
inline int32_t TViewerContent_RootDocURLCharSet(const TViewerContent* self) { return self->fRootDocURLCharSet; }

tova_bool TViewerContent_AppendTextItem(TViewerContent* self, int32_t index, int32_t charset);
void TViewerContent_ClearTextItem(TViewerContent* self);
inline int32_t TViewerContent_TextDataItems(const TViewerContent* self) { return self->fTextDataItemCount; }
int32_t TViewerContent_TextItemIndex(TViewerContent* self, int32_t number);
int32_t TViewerContent_GetSetCharSet(TViewerContent* self, int32_t index, int32_t charset, tova_bool set);
