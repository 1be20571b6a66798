// Stand-in of the browser core's viewer-content accessors, until the viewer
// contents are built: a content is made a viewer content by attaching a list
// of items to it, each with its own content, MIME type id, character set and
// flags. The accessors are those the viewer-content parser reads.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libwww/browser/tova_content_standin.h"

namespace tova2 {

struct TViewerContentItem {
    TContent* fContent;  // held by the item
    int32_t fMIMEType;
    int32_t fCharSet;  // -1 none
    uint32_t fFlags;
};

inline constexpr int32_t TOVA_VIEWERCONTENT_STANDIN_ITEMS = 8;
struct TViewerContent {
    TContent* fContent;
    int32_t fCount;
    TViewerContentItem fItems[TOVA_VIEWERCONTENT_STANDIN_ITEMS];
};

// The content reads as the viewer content until detached (nil detaches).
void TViewerContent_Attach(TContent* content, TViewerContent* viewer);
// The flags after setting and clearing bits.
uint32_t TViewerContent_SetGetClearFlag(TContent* content, int32_t item, uint32_t set, uint32_t clear);
// With -1 the value is read; otherwise it is set and the old one returned.
int32_t TViewerContent_GetSetMIMEType(TContent* content, int32_t item, int32_t type, int32_t unused);
int32_t TViewerContent_GetSetCharSet(TContent* content, int32_t item, int32_t charset, int32_t unused);
// The index of the n-th item, -1 when there is none.
int32_t TViewerContent_ItemIndex(TContent* content, int32_t n);
// 0 with the item's content (a reference the caller releases), else an error.
int32_t TViewerContent_ItemContent(TContent* content, int32_t item, TContent** out_content);

}  // namespace tova2
