// Stand-in of the viewer-content accessors (see the header).
#include "tova/libwww/netdoc/tova_viewercontent_standin.h"

namespace tova2 {

namespace {

constexpr int32_t kAttached = 4;
TViewerContent* gAttached[kAttached];

TViewerContent* Find(TContent* content)
{
    for (TViewerContent* viewer : gAttached)
        if (viewer && viewer->fContent == content)
            return viewer;
    return nullptr;
}

TViewerContentItem* Item(TContent* content, int32_t item)
{
    TViewerContent* viewer = Find(content);
    return viewer && item >= 0 && item < viewer->fCount ? &viewer->fItems[item] : nullptr;
}

}  // namespace

void TViewerContent_Attach(TContent* content, TViewerContent* viewer)
{
    for (TViewerContent*& slot : gAttached)
        if (slot && slot->fContent == content)
            slot = nullptr;
    if (!viewer)
        return;
    viewer->fContent = content;
    for (TViewerContent*& slot : gAttached)
        if (!slot) {
            slot = viewer;
            return;
        }
}

uint32_t TViewerContent_SetGetClearFlag(TContent* content, int32_t item, uint32_t set, uint32_t clear)
{
    TViewerContentItem* entry = Item(content, item);
    if (!entry)
        return 0;
    entry->fFlags = (entry->fFlags | set) & ~clear;
    return entry->fFlags;
}

int32_t TViewerContent_GetSetMIMEType(TContent* content, int32_t item, int32_t type, int32_t)
{
    TViewerContentItem* entry = Item(content, item);
    if (!entry)
        return -1;
    const int32_t old = entry->fMIMEType;
    if (type != -1)
        entry->fMIMEType = type;
    return old;
}

int32_t TViewerContent_GetSetCharSet(TContent* content, int32_t item, int32_t charset, int32_t)
{
    TViewerContentItem* entry = Item(content, item);
    if (!entry)
        return -1;
    const int32_t old = entry->fCharSet;
    if (charset != -1)
        entry->fCharSet = charset;
    return old;
}

int32_t TViewerContent_ItemIndex(TContent* content, int32_t n)
{
    return Item(content, n) ? n : -1;
}

int32_t TViewerContent_ItemContent(TContent* content, int32_t item, TContent** out_content)
{
    *out_content = nullptr;
    TViewerContentItem* entry = Item(content, item);
    if (!entry || !entry->fContent)
        return TOVA_E_INVAL;
    // A content of the caller's own over the item's load: what it changes of
    // its content (its own type) stays off the item.
    *out_content = TContent_Duplicate(entry->fContent);
    return *out_content ? TOVA_E_OK : TOVA_E_NOMEM;
}

}  // namespace tova2
