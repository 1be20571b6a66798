// Copying item records in and out of the layout tree: the tree's items lie
// on 4-byte bounds and may move while anything allocates, so a record is
// read into a local or edited while pinned, never kept (item records hold
// 32-bit words only).
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"

#include <cstring>

namespace tova2 {

template <typename Record>
Record ReadItem(TPageEditor* self, tova_pix pix)
{
    Record record;
    std::memcpy(&record, TTree_LockItem(&self->fTree, pix), sizeof(Record));
    TTree_UnlockItem(&self->fTree, pix);
    return record;
}

template <typename Record, typename Edit>
void EditItem(TPageEditor* self, tova_pix pix, Edit edit)
{
    auto* record = static_cast<Record*>(TTree_LockItem(&self->fTree, pix));
    edit(record);
    TTree_UnlockItem(&self->fTree, pix);
}

}  // namespace tova2
