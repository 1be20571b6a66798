// The depot's items as the depot's own code copies them in and out.
#pragma once

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_page_depot.h"

namespace tova2 {

struct TPageDepotSlotChunk {
    uint8_t fKinds[TOVA_DEPOT_SLOTS_PER_CHUNK];
    intptr_t fValues[TOVA_DEPOT_SLOTS_PER_CHUNK];
};

// The browser of the depot's pane; none for a depot without one.
inline TBrowser* DepotBrowser(const TPageDepot* depot)
{
    return depot->fPane && depot->fPane->fClass ? depot->fPane->fClass->fBrowser : nullptr;
}

// The first sizeof(T) bytes of the item; 0 when it cannot be located.
template <typename T>
tova_bool DepotItem_Read(TPageDepot* depot, tova_pix pix, T* out)
{
    const void* data = pix ? TTree_LockItem(&depot->fTree, pix) : nullptr;
    if (!data)
        return tova_false;
    tova_mem_copy(out, data, int32_t(sizeof(T)));
    TTree_UnlockItem(&depot->fTree, pix);
    return tova_true;
}

template <typename T>
void DepotItem_Write(TPageDepot* depot, tova_pix pix, const T* record)
{
    void* data = pix ? TTree_LockItem(&depot->fTree, pix) : nullptr;
    if (!data)
        return;
    tova_mem_copy(data, record, int32_t(sizeof(T)));
    TTree_UnlockItem(&depot->fTree, pix);
}

// The kind's own fields after an inclusion's base.
template <typename T>
tova_bool DepotItem_ReadFields(TPageDepot* depot, tova_pix pix, T* out)
{
    const auto* data = pix ? static_cast<const uint8_t*>(TTree_LockItem(&depot->fTree, pix)) : nullptr;
    if (!data)
        return tova_false;
    tova_mem_copy(out, data + sizeof(TPageInclusion), int32_t(sizeof(T)));
    TTree_UnlockItem(&depot->fTree, pix);
    return tova_true;
}

template <typename T>
void DepotItem_WriteFields(TPageDepot* depot, tova_pix pix, const T* fields)
{
    auto* data = pix ? static_cast<uint8_t*>(TTree_LockItem(&depot->fTree, pix)) : nullptr;
    if (!data)
        return;
    tova_mem_copy(data + sizeof(TPageInclusion), fields, int32_t(sizeof(T)));
    TTree_UnlockItem(&depot->fTree, pix);
}

// A new item of `size` bytes (at least the record's) holding the record,
// chained last under the root; none without memory.
template <typename T>
tova_pix DepotItem_Append(TPageDepot* depot, tova_pix root, const T* record, int32_t size = int32_t(sizeof(T)))
{
    if (!root)
        return tova_pix_nil;
    const tova_pix pix = TTree_AddZeroNode(&depot->fTree, size);
    if (!pix)
        return tova_pix_nil;
    DepotItem_Write(depot, pix, record);
    TTree_ChainChildBefore(&depot->fTree, root, tova_pix_nil, pix);
    return pix;
}

// A name or URL of a style text without its white space around it and
// without a pair of equal quotes (single or double) around the rest.
inline void DepotText_StripQuoted(const char** io_text, int32_t* io_length)
{
    tova_ss_strip(io_text, io_length);
    const char* text = *io_text;
    const int32_t n = *io_length;
    if (n >= 2 && (text[0] == '"' || text[0] == '\'') && text[n - 1] == text[0]) {
        ++*io_text;
        *io_length = n - 2;
    }
}

}  // namespace tova2
