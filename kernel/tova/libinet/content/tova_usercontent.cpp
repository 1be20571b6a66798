// User contents: items made complete on the spot, opened by URL or as the root.
#include "tova/libinet/content/tova_usercontent.h"

#include <cstring>

#include "tova/libinet/content/tova_content.h"

namespace {

// The cast holds only while fBase is the first member of TUserContentClass, because fClass points
// at the embedded base class record.
TUserContentClass* ClassOf(TMultiContent* self) { return reinterpret_cast<TUserContentClass*>(self->fClass); }

tova_bool ItemInit(TMultiContent*, void* item_data)
{
    TMultiContentItem_SetSpec(item_data, nullptr);
    return tova_true;
}

void Tidy(TMultiContent* self) { TMultiContent_Tidy(self); }

// With a request the item is looked up by the request's URL; without one the root item is taken,
// or the first item if no root was set. On failure *out_spec is left untouched, so callers must go
// by the result code.
int32_t Open(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec)
{
    auto* self = reinterpret_cast<TUserContent*>(multi);
    tova_pix item;
    if (request) {
        TOVA_ASSERT_MSG(request->fURL, "url != tova_nil");
        item = TMultiContent_FindItemByURL(multi, tova_pix_nil, request->fURL, tova_false);
    } else {
        item = self->fRootItem ? self->fRootItem : TMultiContent_NthItem(multi, 0);
    }
    TContentSpec* spec = TMultiContent_ItemSpec(multi, item);
    if (spec == nullptr)
        return TOVA_E_NOTFOUND;
    // The item keeps its own reference. This one belongs to the caller, so the spec outlives a
    // later replacement of the item.
    TContentSpec_AddRef(spec);
    *out_spec = spec;
    return TOVA_E_OK;
}

}  // namespace

TContentSpec* TUserContent_NewPieceSpec(TUserContent* self, const char* url, int32_t url_length, int32_t type,
                                        const void* bytes, int32_t count)
{
    // Nothing here touches the item lists: the caller receives a free-standing spec with one
    // reference and must either store it in an item or unref it.
    TContentClass* klass = self->fBase.fClass->fContentClass;
    TContentSpec* spec = ContentSpec_New(klass, nullptr);
    if (spec == nullptr)
        return nullptr;
    // A null url makes url_length irrelevant, so callers may pass any length along with it.
    const TURLString fixed = FixedString_NewSS(url ? url : "", url ? url_length : 0);
    if (!fixed) {
        TContentSpec_Unref(spec, tova_false);
        return nullptr;
    }
    // The string now belongs to the spec, which is why the failure path below unrefs the spec and
    // does not delete the string separately.
    TContentSpec_SetURL(spec, fixed);
    if (!TContentSpec_WriteWhole(spec, bytes, count)) {
        TContentSpec_Unref(spec, tova_false);
        return nullptr;
    }
    spec->fCoreSpec->fContentType = type;
    // Type and completeness are marked after the body has been written, so a spec whose write
    // failed never carries these flags.
    spec->fFlag |= TOVA_CONTENTSPEC_FLAG_TYPE | TOVA_CONTENTSPEC_FLAG_COMPLETE;
    spec->fProgressStage = 7;
    return spec;
}

void UserContent_Initialize(TUserContentClass* klass, TContentClass* content_class, TTree* tree,
                            TContentChannelClass* channel_class)
{
    // The base is initialised first, so the kind, procedures and item size set below are the ones
    // that stay. A kind built on this one overrides them in the same way after calling this
    // function.
    MultiContentClass_Initialize(&klass->fBase, content_class, tree, channel_class);
    klass->fBase.fType = TOVA_MULTICONTENT_USER;
    klass->fBase.fOpenProc = Open;
    klass->fBase.fTidyProc = Tidy;
    klass->fItemSize = int32_t(sizeof(TMultiContentItem));
    klass->fItemInitProc = ItemInit;
}

void UserContent_Finalize(TUserContentClass* klass) { MultiContentClass_Finalize(&klass->fBase); }

TUserContent* UserContent_New(TUserContentClass* klass)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
    auto* self = static_cast<TUserContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TUserContent))));
    if (self == nullptr)
        return nullptr;
    if (!TUserContent_Initialize(self, klass)) {
        tova_std_memory_free(self);
        return nullptr;
    }
    return self;
}

tova_bool TUserContent_Initialize(TUserContent* self, TUserContentClass* klass)
{
    // The record may be embedded in a larger one, so the field is set here instead of relying on
    // zeroed memory.
    self->fRootItem = tova_pix_nil;
    return TMultiContent_Initialize(&self->fBase, &klass->fBase);
}

void TUserContent_Close(TUserContent* self) { TMultiContent_Delete(&self->fBase); }

tova_pix TUserContent_AddDataX(TUserContent* self, const char* url, int32_t url_length, int32_t type,
                               const void* bytes, int32_t count, tova_pix replace)
{
    TUserContentClass* klass = ClassOf(&self->fBase);
    TTree* tree = klass->fBase.fTree;
    // The piece is built in a scratch item outside both lists, so that a
    // failure leaves the lists as they were.
    const tova_pix scratch = TTree_NewZeroItem(tree, klass->fItemSize);
    if (scratch == tova_pix_nil)
        return scratch;
    bool ok;
    {
        void* data = TTree_LockItem(tree, scratch);
        ok = klass->fItemInitProc(&self->fBase, data) != 0;
        TTree_UnlockItem(tree, scratch);
    }
    // A negative count is treated as an empty body. If the item init failed, no spec is built and
    // both cases end in the same cleanup.
    TContentSpec* spec = ok ? TUserContent_NewPieceSpec(self, url, url_length, type, bytes, count < 0 ? 0 : count) : nullptr;
    if (spec == nullptr) {
        TTree_Remove(tree, scratch);
        return tova_pix_nil;
    }
    char item_data[64];
    const int32_t size = klass->fItemSize < int32_t(sizeof(item_data)) ? klass->fItemSize : int32_t(sizeof(item_data));
    {
        void* data = TTree_LockItem(tree, scratch);
        TMultiContentItem_SetSpec(data, spec);
        // The byte copy carries the spec pointer together with its single reference. Removing the
        // scratch item next therefore needs no unref, and exactly one of the paths below has to
        // take the reference over.
        memcpy(item_data, data, size_t(size));
        TTree_UnlockItem(tree, scratch);
    }
    TTree_Remove(tree, scratch);
    if (replace) {
        TContentSpec* old = TMultiContent_ItemSpec(&self->fBase, replace);
        // The old spec loses the item's reference just before its record is overwritten. Contents
        // opened earlier hold references of their own.
        if (old)
            TContentSpec_Unref(old, tova_false);
        void* data = TTree_LockItem(tree, replace);
        memcpy(data, item_data, size_t(size));
        TTree_UnlockItem(tree, replace);
        // Replacing reuses the item, so its handle and its place in the list stay valid. With
        // items A, B, C, replacing B returns B's handle and the list still has three items.
        return replace;
    }
    const tova_pix item = TMultiContent_AddItem(&self->fBase, item_data, size, tova_false);
    // No item took the reference over, so it is given back here.
    if (item == tova_pix_nil)
        TContentSpec_Unref(spec, tova_false);
    return item;
}

TURLString TUserContent_GetURL(TUserContent* self, tova_pix item)
{
    if (item == tova_pix_nil)
        return tova_handle_nil;
    TContentSpec* spec = TMultiContent_ItemSpec(&self->fBase, item);
    TOVA_ASSERT_MSG(spec, "item->fBase.fContentSpec != tova_nil");
    // The result is a new string that the caller has to delete, not the spec's own one.
    return spec && spec->fURL ? FixedString_NewFS(spec->fURL) : tova_handle_nil;
}

tova_pix TUserContent_FindItemByURL(TUserContent* self, const char* url, int32_t url_length)
{
    const TURLString fixed = FixedString_NewSS(url, url_length);
    if (!fixed)
        return tova_pix_nil;
    const tova_pix item = TMultiContent_FindItemByURL(&self->fBase, tova_pix_nil, fixed, tova_false);
    // The string was needed for the search alone. The item found does not refer to it.
    TFixedString_Delete(fixed);
    return item;
}

int32_t TUserContent_GetSetContentType(TUserContent* self, tova_pix item, int32_t type, tova_bool set)
{
    TContentSpec* spec = TMultiContent_ItemSpec(&self->fBase, item);
    if (spec == nullptr)
        return -1;
    // The type sits in the core spec, and the value returned is read back after the write, so a
    // set call returns the new type. An item without a spec yields -1 in both modes.
    if (set)
        spec->fCoreSpec->fContentType = type;
    return spec->fCoreSpec->fContentType;
}

int32_t TUserContent_OpenContentX(TUserContent* self, const char* url, int32_t url_length, tova_pix item,
                                  TContent** out_content)
{
    *out_content = nullptr;
    // A non-null url takes precedence: item is overwritten by the search result, even when that is
    // nil.
    if (url)
        item = TUserContent_FindItemByURL(self, url, url_length);
    if (item == tova_pix_nil)
        return TOVA_E_NOTFOUND;
    return TMultiContent_OpenContent(&self->fBase, nullptr, item, out_content);
}
