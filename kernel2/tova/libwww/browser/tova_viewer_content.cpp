// Viewer contents (see tova_viewer_content.h).
#include "tova/libwww/browser/tova_viewer_content.h"

#include <cstring>
#include <utility>

#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

TViewerContent* ViewerOf(TMultiContent* multi) { return reinterpret_cast<TViewerContent*>(multi); }
TMultiContent* MultiOf(TViewerContent* self) { return &self->fBase.fBase; }
const TViewerContentClass* ClassOf(TViewerContent* self)
{
    return reinterpret_cast<const TViewerContentClass*>(MultiOf(self)->fClass);
}

TViewerContentItem ReadItem(TViewerContent* self, tova_pix item)
{
    TViewerContentItem record{};
    TTree* tree = MultiOf(self)->fClass->fTree;
    std::memcpy(&record, TTree_LockItem(tree, item), sizeof record);
    TTree_UnlockItem(tree, item);
    return record;
}

void WriteItem(TViewerContent* self, tova_pix item, const TViewerContentItem& record)
{
    TTree* tree = MultiOf(self)->fClass->fTree;
    std::memcpy(TTree_LockItem(tree, item), &record, sizeof record);
    TTree_UnlockItem(tree, item);
}

// A fresh item over the load: the viewers' flag bits start clear.
TViewerContentItem TViewerContent_ItemInit(TContentSpec* spec) { return TViewerContentItem{spec, 0}; }

tova_pix ItemAt(TViewerContent* self, int32_t index)
{
    return index >= 0 ? TMultiContent_ItemAt(MultiOf(self), index) : tova_pix_nil;
}

// The request URL when set, else the final one.
TURLString SpecURL(const TContentSpec* spec) { return spec->fStartURL ? spec->fStartURL : spec->fURL; }

struct FindArgument {
    TViewerContent* fSelf;
    const char* fText;
    int32_t fLength;
};

tova_bool URLEquals(TMultiContent*, tova_pix item, void* argument)
{
    const auto* find = static_cast<const FindArgument*>(argument);
    const TContentSpec* spec = ReadItem(find->fSelf, item).fSpec;
    const TURLString url = spec ? SpecURL(spec) : tova_handle_nil;
    TOVA_ASSERT_MSG(url != tova_handle_nil, "url != tova_nil");
    return url && ClassOf(find->fSelf)->fCompareURL(url, find->fText, find->fLength, 63);
}

tova_pix FindItemOfURL(TViewerContent* self, TURLString url)
{
    const TURLStringText text(url);
    return TViewerContent_FindItem(self, text.Text(), text.Length());
}

TViewerTextItem* TextItemOf(TViewerContent* self, tova_pix item)
{
    for (int32_t i = 0; item && i < self->fTextItemCount; ++i)
        if (self->fTextItems[i].fItem == item)
            return &self->fTextItems[i];
    return nullptr;
}

void DropTextItems(TViewerContent* self, tova_pix item)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < self->fTextItemCount; ++i)
        if (self->fTextItems[i].fItem != item)
            self->fTextItems[kept++] = self->fTextItems[i];
    self->fTextItemCount = kept;
}

void ViewerReleaseItem(TMultiContent* multi, tova_pix item)
{
    TViewerContent* self = ViewerOf(multi);
    if (self->fBase.fRootItem == item)
        self->fBase.fRootItem = tova_pix_nil;
    // A text item never names a data item that is gone.
    DropTextItems(self, item);
}

}  // namespace

void TViewerContentClass_Initialize(TViewerContentClass* cls, TContentHub* hub, TTree* tree,
                                    TMultiContentChannel* channel)
{
    *cls = TViewerContentClass{};
    UserContent_Initialize(&cls->fBase, hub, tree, channel);
    cls->fBase.fKind = TOVA_MULTICONTENT_KIND_VIEWER;
    cls->fBase.fWord = int32_t(sizeof(TViewerContentItem));
    cls->fBase.fOpen = TViewerContent_LookupForRequest;
    cls->fBase.fFinalize = TViewerContent_Finalize;
    cls->fBase.fReleaseItem = ViewerReleaseItem;
    cls->fBase.fClearSlot = ViewerReleaseItem;
    cls->fCompareURL = TURLString_CompareSS;
}

TViewerContent* ViewerContent_New(TViewerContentClass* cls)
{
    auto* self = static_cast<TViewerContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TViewerContent))));
    if (self && !TViewerContent_Init(self, cls)) {
        tova_std_memory_free(self);
        return nullptr;
    }
    return self;
}

tova_bool TViewerContent_Init(TViewerContent* self, TViewerContentClass* cls)
{
    if (!TMultiContent_Init(MultiOf(self), &cls->fBase))
        return tova_false;
    self->fBase.fRootItem = tova_pix_nil;
    self->fRootURL = tova_handle_nil;
    self->fRootCharSet = -1;
    self->fTextItemCount = 0;
    const tova_pix root = TUserContent_AddDataX(&self->fBase, "", 0, TOVA_VIEWERCONTENT_ROOT_MIME, nullptr, 0,
                                                tova_pix_nil);
    if (!root) {
        MultiOf(self)->fRefCount = 0;
        TMultiContent_Finalize(MultiOf(self));
        return tova_false;
    }
    TUserContent_SetRootItem(&self->fBase, root);
    return tova_true;
}

void TViewerContent_Finalize(TMultiContent* multi)
{
    TViewerContent* self = ViewerOf(multi);
    if (const tova_pix root = self->fBase.fRootItem)
        TMultiContent_DeleteItem(multi, root);
    if (self->fRootURL)
        TFixedString_Delete(self->fRootURL);
    self->fRootURL = tova_handle_nil;
    self->fTextItemCount = 0;
    TMultiContent_Finalize(multi);
}

int32_t TViewerContent_LookupForRequest(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec)
{
    *out_spec = nullptr;
    TViewerContent* self = ViewerOf(multi);
    tova_pix item = tova_pix_nil;
    if (request) {
        TOVA_ASSERT_MSG(request->fURL != tova_handle_nil, "request->fURL != tova_nil");
        if (request->fURL)
            item = FindItemOfURL(self, request->fURL);
    } else {
        item = self->fBase.fRootItem;
    }
    TContentSpec* spec = item ? ReadItem(self, item).fSpec : nullptr;
    if (!spec)
        return TOVA_E_NOTFOUND;
    TContentSpec_ChangeRefCount(spec, 1, tova_false);
    *out_spec = spec;
    return TOVA_E_OK;
}

tova_pix TViewerContent_FindItem(TViewerContent* self, const char* url, int32_t length)
{
    FindArgument argument{self, url, length};
    return TMultiContent_VisitItems(MultiOf(self), tova_pix_nil, URLEquals, &argument, tova_false);
}

tova_bool TViewerContent_SetRootDocURL(TViewerContent* self, TURLString url)
{
    const TURLString kept = url ? FixedString_NewFS(url) : tova_handle_nil;
    if (self->fRootURL)
        TFixedString_Delete(self->fRootURL);
    self->fRootURL = kept;
    if (const tova_pix root = self->fBase.fRootItem) {
        TContentSpec* spec = ReadItem(self, root).fSpec;
        TOVA_ASSERT_MSG(spec != nullptr, "item->fContentSpec");
        if (spec && url)
            TContentSpec_StoreURL(spec, url);
    }
    return tova_true;
}

void TViewerContent_SetRootDocURLCharSet(TViewerContent* self, int32_t charset) { self->fRootCharSet = charset; }

TURLString TViewerContent_RootDocURL(const TViewerContent* self) { return self->fRootURL; }

int32_t TViewerContent_RootDocURLCharSet(const TViewerContent* self) { return self->fRootCharSet; }

int32_t TViewerContent_TextDataItems(const TViewerContent* self) { return self->fTextItemCount; }

int32_t TViewerContent_AddData(TViewerContent* self, const char* url, int32_t url_length, int32_t mime_type,
                               const char* data, int32_t data_length, uint32_t flags)
{
    const tova_pix found = TViewerContent_FindItem(self, url, url_length);
    const tova_pix item = TUserContent_AddDataX(&self->fBase, url, url_length, mime_type, data, data_length, found);
    if (!item)
        return -1;
    TViewerContentItem record = ReadItem(self, item);
    record.fFlags = flags;
    WriteItem(self, item, record);
    return TMultiContent_ItemIndex(MultiOf(self), item);
}

int32_t TViewerContent_AddContent(TViewerContent* self, const TContent* content)
{
    if (!content || !content->fSpec || !TContent_CheckDone(content))
        return -1;
    TContentSpec* spec = content->fSpec;
    const TURLString url = SpecURL(spec);
    TOVA_ASSERT_MSG(url != tova_handle_nil, "url != tova_nil");
    if (!url)
        return -1;
    const TViewerContentItem record = TViewerContent_ItemInit(spec);
    tova_pix item = FindItemOfURL(self, url);
    if (item) {
        const TViewerContentItem old = ReadItem(self, item);
        TContentSpec_ChangeRefCount(spec, 1, tova_false);
        WriteItem(self, item, record);
        if (old.fSpec)
            TContentSpec_ChangeRefCount(old.fSpec, -1, tova_false);
    } else {
        item = TMultiContent_AddItem(MultiOf(self), &record, int32_t(sizeof record), tova_false);
        if (!item)
            return -1;
        TContentSpec_ChangeRefCount(spec, 1, tova_false);
    }
    return TMultiContent_ItemIndex(MultiOf(self), item);
}

TURLString TViewerContent_GetURL(TViewerContent* self, int32_t index)
{
    const tova_pix item = ItemAt(self, index);
    const TContentSpec* spec = item ? ReadItem(self, item).fSpec : nullptr;
    const TURLString url = spec ? SpecURL(spec) : tova_handle_nil;
    return url ? FixedString_NewFS(url) : tova_handle_nil;
}

int32_t TViewerContent_GetIndex(TViewerContent* self, const char* url, int32_t length)
{
    if (!url || length < 1)
        return -1;
    const tova_pix item = TViewerContent_FindItem(self, url, length);
    return item ? TMultiContent_ItemIndex(MultiOf(self), item) : -1;
}

tova_bool TViewerContent_AppendTextItem(TViewerContent* self, int32_t index, int32_t charset)
{
    const tova_pix item = ItemAt(self, index);
    if (!item || self->fTextItemCount >= TOVA_VIEWERCONTENT_TEXT_ITEMS)
        return tova_false;
    self->fTextItems[self->fTextItemCount++] = TViewerTextItem{item, charset};
    return tova_true;
}

void TViewerContent_ClearTextItem(TViewerContent* self) { self->fTextItemCount = 0; }

int32_t TViewerContent_GetSetCharSet(TViewerContent* self, int32_t index, int32_t charset, tova_bool set)
{
    TViewerTextItem* text = TextItemOf(self, ItemAt(self, index));
    if (!text)
        return -1;
    if (set)
        text->fCharSet = charset;
    return text->fCharSet;
}

int32_t TViewerContent_TextItemDataIndex(TViewerContent* self, int32_t n)
{
    if (n < 0 || n >= self->fTextItemCount)
        return -1;
    return TMultiContent_ItemIndex(MultiOf(self), self->fTextItems[n].fItem);
}

uint32_t TViewerContent_SetGetClearFlag(TViewerContent* self, int32_t index, uint32_t bits, int32_t operation)
{
    const tova_pix item = ItemAt(self, index);
    if (!item)
        return 0;
    TViewerContentItem record = ReadItem(self, item);
    if (operation == TOVA_VIEWERCONTENT_FLAG_SET)
        record.fFlags |= bits;
    else if (operation == TOVA_VIEWERCONTENT_FLAG_CLEAR)
        record.fFlags &= ~bits;
    WriteItem(self, item, record);
    return record.fFlags;
}

void TViewerContent_SetFontSize(TViewerContent* self, int32_t index, int32_t size)
{
    if (size < 1 || size > 7)
        return;
    TViewerContent_SetGetClearFlag(self, index, TOVA_VIEWERCONTENT_FONT_SIZE_MASK, TOVA_VIEWERCONTENT_FLAG_CLEAR);
    TViewerContent_SetGetClearFlag(self, index, uint32_t(size) << TOVA_VIEWERCONTENT_FONT_SIZE_SHIFT,
                                   TOVA_VIEWERCONTENT_FLAG_SET);
}

int32_t TViewerContent_GetSetMIMEType(TViewerContent* self, int32_t index, int32_t type, tova_bool set)
{
    const tova_pix item = ItemAt(self, index);
    return item ? TUserContent_GetSetContentType(&self->fBase, item, type, set) : -1;
}

const char* TViewerContent_LockUnlockDataByIndex(TViewerContent* self, int32_t index, TURLString* out_url,
                                                 int32_t* out_type, uint32_t* out_flags, tova_bool lock,
                                                 int32_t* out_length)
{
    if (out_length)
        *out_length = 0;
    const tova_pix item = ItemAt(self, index);
    if (!item)
        return nullptr;
    const TViewerContentItem record = ReadItem(self, item);
    if (!record.fSpec)
        return nullptr;
    if (out_url)
        *out_url = SpecURL(record.fSpec);
    if (out_type)
        *out_type = record.fSpec->fCore->fMIMEType;
    if (out_flags)
        *out_flags = record.fFlags;
    TContentCoreSpec* core = record.fSpec->fCore;
    if (!core->fBody)
        return nullptr;
    if (!lock) {
        TContentCoreSpec_UnlockBody(core);
        return nullptr;
    }
    const char* bytes = nullptr;
    int32_t length = 0;
    TContentCoreSpec_LockBody(core, &bytes, &length);
    if (out_length)
        *out_length = length;
    return bytes;
}

const char* TViewerContent_LockUnlockDataByURL(TViewerContent* self, const char* url, int32_t length,
                                               TURLString* out_url, int32_t* out_type, uint32_t* out_flags,
                                               tova_bool lock, int32_t* out_length)
{
    const int32_t index = TViewerContent_GetIndex(self, url, length);
    if (index < 0) {
        if (out_length)
            *out_length = 0;
        return nullptr;
    }
    return TViewerContent_LockUnlockDataByIndex(self, index, out_url, out_type, out_flags, lock, out_length);
}

int32_t TViewerContent_OpenItem(TViewerContent* self, int32_t index, TContent** out_content)
{
    *out_content = nullptr;
    const tova_pix item = ItemAt(self, index);
    if (!item)
        return TOVA_E_NOTFOUND;
    return TUserContent_OpenContentX(&self->fBase, nullptr, 0, item, out_content);
}

}  // namespace tova2
