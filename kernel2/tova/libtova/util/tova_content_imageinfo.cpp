// Image information records of contents.
#include "tova/libtova/util/tova_content_imageinfo.h"

namespace tova2 {

// Creates, empties and frees the image record and its one-word key. New allocates a record and
// passes it to Initialize, and Delete runs Tidy before it frees the block.
int32_t TContentImageInfo_Initialize(TContentImageInfo* info)
{
    info->fKind = TOVA_IMAGEINFO_UNFILLED;
    info->fName = tova_handle_nil;
    info->fData = tova_handle_nil;
    info->fValues[0] = 0;
    info->fValues[1] = 0;
    return 1;
}

void TContentImageInfo_Tidy(TContentImageInfo* info)
{
    if (info->fData)
        tova_std_handle_free(info->fData);
    // The name is reference counted, so only this record's hold on it is released. The fields keep
    // their old values, so a second Tidy without Initialize would release them twice.
    if (info->fName)
        TFixedString_ChangeRefCount(info->fName, -1);
}

TContentImageInfo* TContentImageInfo_New()
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
    auto* info = static_cast<TContentImageInfo*>(tova_std_memory_alloc(sizeof(TContentImageInfo)));
    if (info)
        TContentImageInfo_Initialize(info);
    return info;
}

void TContentImageInfo_Delete(TContentImageInfo* info)
{
    TContentImageInfo_Tidy(info);
    tova_std_memory_free(info);
}

TContentImageKey* TContentImageKey_New()
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
    return static_cast<TContentImageKey*>(tova_std_memory_alloc(sizeof(TContentImageKey)));
}

void TContentImageKey_Delete(TContentImageKey* key) { tova_std_memory_free(key); }

}  // namespace tova2
