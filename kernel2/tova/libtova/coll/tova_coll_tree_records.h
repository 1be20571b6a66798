// Records kept in the items of a tree as the children of one root item, in
// the order they were added (registries of schemes, types and the like).
//
// Tree items are only 4-byte aligned, so a record that holds pointers is
// copied in and out whole, never read in place.
#pragma once

#include "tova/libtova/coll/tova_coll_tree.h"

namespace tova2 {

// A new unlinked root item; nil when memory runs out.
inline tova_pix TTreeRecords_NewRoot(TTree* tree) { return TTree_AddZeroNode(tree, 4); }

// Removes the root with every record under it and clears *io_root.
inline void TTreeRecords_Remove(TTree* tree, tova_pix* io_root)
{
    if (tree && *io_root)
        TTree_Remove(tree, *io_root);
    *io_root = tova_pix_nil;
}

template <typename T>
T TTreeRecords_Read(TTree* tree, tova_pix pix)
{
    T record;
    TVarBag_CopyOut(&tree->fBag, pix, 0, int32_t(sizeof(T)), &record);
    return record;
}

// The record's new item as the root's last child; nil when memory runs out.
template <typename T>
tova_pix TTreeRecords_Append(TTree* tree, tova_pix root, const T& record)
{
    const tova_pix pix = TTree_AddZeroNode(tree, int32_t(sizeof(T)));
    if (!pix)
        return tova_pix_nil;
    TVarBag_CopyIn(&tree->fBag, pix, 0, int32_t(sizeof(T)), &record);
    TTree_ChainChildBefore(tree, root, tova_pix_nil, pix);
    return pix;
}

}  // namespace tova2
