// Movie metadata tree: set-up and tear-down.
#include "tova/libtova/custom/tova_flmetadata.h"

#include "tova/libtova/clib/tova_clib_memory.h"

const TFLMetadataNodeKind TFLMetadata_RootKind = {TOVA_FLMETADATA_ROOT, 0};
const TFLMetadataNodeKind TFLMetadata_ElementKind = {TOVA_FLMETADATA_ELEMENT, 0};
const TFLMetadataNodeKind TFLMetadata_TextKind = {TOVA_FLMETADATA_TEXT, 0};

void TFLMetadataItem_Get(const void* data, TFLMetadataItem* out_item)
{
    tova_memset(out_item, 0, sizeof(*out_item));
    tova_memcpy(&out_item->fKind, data, sizeof(out_item->fKind));
    if (out_item->fKind != nullptr && out_item->fKind->fKind != TOVA_FLMETADATA_ROOT)
        tova_memcpy(reinterpret_cast<uint8_t*>(out_item) + sizeof(out_item->fKind),
                    static_cast<const uint8_t*>(data) + sizeof(out_item->fKind),
                    sizeof(*out_item) - sizeof(out_item->fKind));
}

void TFLMetadataItem_Set(void* data, const TFLMetadataItem* item)
{
    bool root = item->fKind == nullptr || item->fKind->fKind == TOVA_FLMETADATA_ROOT;
    tova_memcpy(data, item, root ? TOVA_FLMETADATA_ROOT_SIZE : TOVA_FLMETADATA_ITEM_SIZE);
}

int32_t TFLMetadataParams_NewTree(TFLMetadataParams* self)
{
    tova_memset(self, 0, sizeof(*self));
    return TFLMetadataParams_BuildTree(self) ? 0 : -1;
}

tova_bool TFLMetadataParams_BuildTree(TFLMetadataParams* self)
{
    if (!TTree_Initialize(&self->fTree))
        return tova_false;
    self->fRootPix = TFLMetadataParams_NewRoot(self);
    if (!self->fRootPix) {
        TVarBag_Finalize(&self->fTree.fBag);
        return tova_false;
    }
    return tova_true;
}

tova_pix TFLMetadataParams_NewRoot(TFLMetadataParams* self)
{
    tova_pix root = TTree_NewItem(&self->fTree, TOVA_FLMETADATA_ROOT_SIZE);
    if (!root)
        return tova_pix_nil;
    void* data = TTree_LockItem(&self->fTree, root);
    TFLMetadataItem item{&TFLMetadata_RootKind, nullptr, tova_vhandle_nil};
    TFLMetadataItem_Set(data, &item);
    TTree_UnlockItem(&self->fTree, root);
    return root;
}

void TFLMetadataParams_FreeTree(TFLMetadataParams* self)
{
    if (self->fRootPix)
        TFLMetadataParams_DestroyTree(self);
}

void TFLMetadataParams_DestroyTree(TFLMetadataParams* self)
{
    TFLMetadataParams_FreeTexts(self, self->fRootPix);
    TVarBag_Finalize(&self->fTree.fBag);
    tova_memset(&self->fTree, 0, sizeof(self->fTree));
    self->fRootPix = tova_pix_nil;
}

tova_bool TFLMetadataParams_FreeTexts(TFLMetadataParams* self, tova_pix start)
{
    if (!start)
        return tova_true;
    TTreeTraverse traverse;
    TTreeTraverse_Initialize(&traverse, start, TOVA_DOWN);
    tova_bool done;
    while (!(done = TTreeTraverse_IsDone(&traverse, start, TOVA_UP))) {
        tova_pix item = tova_pix_nil;
        int32_t direction = TOVA_DOWN;
        TTreeTraverse_Next(&traverse, &self->fTree, &item, &direction);
        if (!item)
            break;
        if (direction != TOVA_DOWN)
            continue;
        auto* holder = static_cast<uint8_t*>(TVarBag_Locate(&self->fTree.fBag, item));
        if (holder == nullptr)
            break;
        TFLMetadataItem data;
        TFLMetadataItem_Get(holder + self->fTree.fBag.fHeaderSize, &data);
        if (data.fKind != nullptr && data.fKind->fKind == TOVA_FLMETADATA_TEXT && data.fText)
            tova_std_vhandle_free(data.fText);
        TVarBag_Unlocate(&self->fTree.fBag, item);
    }
    return done;
}
