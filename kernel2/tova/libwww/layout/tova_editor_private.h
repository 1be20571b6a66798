// Copying item records in and out of the layout tree: the tree's items lie
// on 4-byte bounds and may move while anything allocates, so a record is
// read into a local or edited in a local copy while pinned, never kept.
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

// Edited in a local copy: records that hold pointers (the frames') need an
// alignment the tree's items do not give.
template <typename Record, typename Edit>
void EditItem(TPageEditor* self, tova_pix pix, Edit edit)
{
    void* item = TTree_LockItem(&self->fTree, pix);
    Record record;
    std::memcpy(&record, item, sizeof(Record));
    edit(&record);
    std::memcpy(item, &record, sizeof(Record));
    TTree_UnlockItem(&self->fTree, pix);
}

// True for an item (not nil) of the type.
inline bool IsType(TPageEditor* self, tova_pix pix, uint32_t id)
{
    return pix != tova_pix_nil && TPageEditor_ItemTypeID(self, pix) == id;
}

// The computed style of an element, opened for reading while `read` runs.
template <typename Read>
auto ReadComputedStyle(TPageEditor* self, tova_pix in_element, Read read)
{
    tova_pix style = ReadItem<TEditorElementItem>(self, in_element).fComputedStyle;
    TElementStyleView view;
    TElementStyle_OpenView(&view, &style, self->fElementStyles);
    const auto result = read(&view);
    TElementStyle_CloseView(&view);
    return result;
}

// The item after `in_pix` in document order within the subtree of
// `in_top`; nil after its last item.
inline tova_pix NextInSubtree(TTree* tree, tova_pix in_pix, tova_pix in_top)
{
    tova_pix next = TTree_FirstChild(tree, in_pix);
    for (tova_pix p = in_pix; next == tova_pix_nil && p != in_top && p != tova_pix_nil; p = TTree_Parent(tree, p))
        next = TTree_Next(tree, p);
    return next;
}

}  // namespace tova2
