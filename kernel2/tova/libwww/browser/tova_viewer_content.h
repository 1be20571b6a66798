// Viewer contents: user contents the kernel assembles itself (a message's
// or document's parts unpacked by the operator viewers) with a root document
// and a short list of text items that the viewer document shows in order.
// Each data item is a load of the user content followed by a flag word whose
// bits 8-10 hold a font size; the other bits are the viewers' own.
#pragma once

#include "tova/libinet/content/tova_multicontent.h"

namespace tova2 {

inline constexpr int32_t TOVA_MULTICONTENT_KIND_VIEWER = 2;
// The type of the empty root document made with every viewer content.
inline constexpr int32_t TOVA_VIEWERCONTENT_ROOT_MIME = 50;
inline constexpr int32_t TOVA_VIEWERCONTENT_TEXT_ITEMS = 4;
inline constexpr uint32_t TOVA_VIEWERCONTENT_FONT_SIZE_MASK = 0x700;
inline constexpr int32_t TOVA_VIEWERCONTENT_FONT_SIZE_SHIFT = 8;

// TViewerContent_SetGetClearFlag's operations.
inline constexpr int32_t TOVA_VIEWERCONTENT_FLAG_SET = 0;
inline constexpr int32_t TOVA_VIEWERCONTENT_FLAG_READ = 1;
inline constexpr int32_t TOVA_VIEWERCONTENT_FLAG_CLEAR = 2;

// A data item (copied in and out: tree items are 4-byte aligned).
struct TViewerContentItem {
    TContentSpec* fSpec;
    uint32_t fFlags;
};
static_assert(sizeof(TViewerContentItem) <= TOVA_USERCONTENT_ITEM_MAX);

struct TViewerTextItem {
    tova_pix fItem;
    int32_t fCharSet;
};

struct TViewerContentClass {
    TMultiContentClass fBase;
    tova_bool (*fCompareURL)(TURLString url, const char* text, int32_t length, uint32_t mask);
};

struct TViewerContent {
    TUserContent fBase;  // its root item is the root document item
    TURLString fRootURL;  // nil none
    int32_t fRootCharSet;  // -1 none
    int32_t fTextItemCount;
    TViewerTextItem fTextItems[TOVA_VIEWERCONTENT_TEXT_ITEMS];
};

void TViewerContentClass_Initialize(TViewerContentClass* cls, TContentHub* hub, TTree* tree,
                                    TMultiContentChannel* channel);

// One reference (TUserContent_Close releases it); nil without memory.
[[nodiscard]] TViewerContent* ViewerContent_New(TViewerContentClass* cls);
tova_bool TViewerContent_Init(TViewerContent* self, TViewerContentClass* cls);
void TViewerContent_Finalize(TMultiContent* multi);
// The class's open: the item of the request's URL, without a request the
// root document item; TOVA_E_NOTFOUND (-5) when there is none.
int32_t TViewerContent_LookupForRequest(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec);

// The first data item whose URL equals the text; nil none.
tova_pix TViewerContent_FindItem(TViewerContent* self, const char* url, int32_t length);

tova_bool TViewerContent_SetRootDocURL(TViewerContent* self, TURLString url);
void TViewerContent_SetRootDocURLCharSet(TViewerContent* self, int32_t charset);
TURLString TViewerContent_RootDocURL(const TViewerContent* self);
int32_t TViewerContent_RootDocURLCharSet(const TViewerContent* self);
// The text-item count.
int32_t TViewerContent_TextDataItems(const TViewerContent* self);

// The item's index (an item of the same URL is replaced in its place); -1 on failure.
int32_t TViewerContent_AddData(TViewerContent* self, const char* url, int32_t url_length, int32_t mime_type,
                               const char* data, int32_t data_length, uint32_t flags);
// Only a done content with a URL; -1 otherwise or without memory.
int32_t TViewerContent_AddContent(TViewerContent* self, const TContent* content);

// A new reference; nil without item.
[[nodiscard]] TURLString TViewerContent_GetURL(TViewerContent* self, int32_t index);
int32_t TViewerContent_GetIndex(TViewerContent* self, const char* url, int32_t length);

// 0 when the index names no data item or the list is full.
tova_bool TViewerContent_AppendTextItem(TViewerContent* self, int32_t index, int32_t charset);
void TViewerContent_ClearTextItem(TViewerContent* self);
// The text item's character set after setting it when asked; -1 when the
// data item is not a text item.
int32_t TViewerContent_GetSetCharSet(TViewerContent* self, int32_t index, int32_t charset, tova_bool set);
int32_t TViewerContent_TextItemDataIndex(TViewerContent* self, int32_t n);

// The flag word after the operation; 0 without item.
uint32_t TViewerContent_SetGetClearFlag(TViewerContent* self, int32_t index, uint32_t bits, int32_t operation);
// Sizes outside 1-7 change nothing.
void TViewerContent_SetFontSize(TViewerContent* self, int32_t index, int32_t size);
// -1 without item.
int32_t TViewerContent_GetSetMIMEType(TViewerContent* self, int32_t index, int32_t type, tova_bool set);

// The item's URL (the item's own, no new reference), MIME type and flag word
// through the out arguments given; with lock 1 the item's bytes locked (the
// length in *out_length when given), with lock 0 they are unlocked and nil
// returned; nil without item or bytes.
const char* TViewerContent_LockUnlockDataByIndex(TViewerContent* self, int32_t index, TURLString* out_url,
                                                 int32_t* out_type, uint32_t* out_flags, tova_bool lock,
                                                 int32_t* out_length = nullptr);
// nil when the URL is not an item, else as by index.
const char* TViewerContent_LockUnlockDataByURL(TViewerContent* self, const char* url, int32_t length,
                                               TURLString* out_url, int32_t* out_type, uint32_t* out_flags,
                                               tova_bool lock, int32_t* out_length = nullptr);

// A content of the data item (one reference); TOVA_E_NOTFOUND without item.
int32_t TViewerContent_OpenItem(TViewerContent* self, int32_t index, TContent** out_content);

}  // namespace tova2
