// What the drawing and the point-query files share: reading records out of
// the tree, places kept inside 32 bits, and the parts of a block both read.
#pragma once

#include <climits>
#include <cstring>

#include "tova/libwww/layout/tova_editor_draw.h"

namespace tova2 {

// A copy of an item's record: the display may call back into the kernel, so
// no item stays pinned across a display call.
template <typename Record>
Record TEditorDraw_Read(TPageEditor* self, tova_pix pix)
{
    Record record{};
    if (const void* data = pix ? TTree_LockItem(&self->fTree, pix) : nullptr) {
        std::memcpy(&record, data, sizeof record);
        TTree_UnlockItem(&self->fTree, pix);
    }
    return record;
}

// A place plus an offset, held inside 32 bits so that a box laid out far
// off stays far off instead of wrapping round into the view.
inline int32_t TEditorDraw_Place(int32_t at, int32_t offset)
{
    const int64_t place = int64_t(at) + offset;
    return place > INT_MAX ? INT_MAX : place < -INT_MAX ? -INT_MAX : int32_t(place);
}

// A block's extended and box styles, relative offsets and overflow extents.
struct TEditorDrawBlockParts {
    TEditorBlockExStyle fEx;
    TEditorBlockBoxStyle fBox;
    int32_t fRelX, fRelY;  // 0 unless the block is relatively positioned
    bool fHasInfoEx;
    TEditorBlockInfoEx fInfoEx;
};

TEditorBlockItem TEditorDraw_ReadBlock(TPageEditor* self, tova_pix pix);
void TEditorDraw_BlockParts(TPageEditor* self, const TEditorBlockItem& block, TEditorDrawBlockParts* out);
TRect TEditorDraw_BorderBox(const TEditorBlockItem& block, int32_t origin_x, int32_t origin_y);
void TEditorDraw_GrowByOverflow(const TEditorDrawBlockParts& parts, TRect* inout_rect);
bool TEditorDraw_Meets(const TRect& a, const TRect& b);
// The view place of a float base's origin: its page position less the scroll.
void TEditorDraw_Origin(TPageEditor* self, tova_pix in_float_base, int32_t* out_x, int32_t* out_y);
bool TEditorDraw_SelectImageMode(const TPageEditor* self);
bool TEditorDraw_PaneFocused(const TPageEditor* self);
void TEditorDraw_ParagraphOverflow(TPageEditor* self, tova_pix in_paragraph, int32_t* out_top, int32_t* out_bottom);
// What a walk over a float base does after an item: go on into it, go past
// its subtree, or end.
enum class TEditorWalkStep { kInto, kSkip, kEnd };

// Walks a float base's subtree in tree order, calling visit(pix, type,
// entering) on entering and on leaving each item but the base itself; an
// item skipped on entering is not reported on leaving. True when the
// visitor ended the walk.
template <typename Visit>
bool TEditorDraw_WalkFloatBase(TPageEditor* self, tova_pix in_pix, Visit visit)
{
    TTree* tree = &self->fTree;
    TTreeTraverse walk{in_pix, TOVA_DOWN, 0};
    tova_pix skipped = tova_pix_nil;
    while (!(walk.fVisited && walk.fPix == in_pix && walk.fDirection == TOVA_UP)) {
        tova_pix pix = tova_pix_nil;
        int32_t direction = TOVA_DOWN;
        TTreeTraverse_Next(&walk, tree, &pix, &direction);
        if (!pix)
            break;
        if (pix == in_pix)
            continue;
        if (direction == TOVA_UP && pix == skipped) {
            skipped = tova_pix_nil;
            continue;
        }
        const bool entering = direction == TOVA_DOWN;
        const TEditorWalkStep step = visit(pix, TPageEditor_ItemTypeID(self, pix), entering);
        if (step == TEditorWalkStep::kEnd)
            return true;
        if (step == TEditorWalkStep::kSkip && entering) {
            TTreeTraverse_SkipSubtree(&walk);
            skipped = pix;
        }
    }
    return false;
}

// Calls `test` for the context's float bases in the reverse of the paint
// order until it answers true; that answer is the walk's.
template <typename Test>
bool TEditorDraw_ContextsBackwards(TPageEditor* self, tova_pix in_pix, Test& test)
{
    TTree* tree = &self->fTree;
    tova_pix child = TTree_LastChild(tree, in_pix);
    for (; child; child = TTree_Prev(tree, child)) {
        const uint32_t type = TPageEditor_ItemTypeID(self, child);
        if (type == TOVA_EDITOR_TYPEID_FLOATBASE) {
            child = TTree_Prev(tree, child);
            break;
        }
        if (type != TOVA_EDITOR_TYPEID_CONTEXT)
            continue;
        if (TEditorDraw_Read<TEditorContextItem>(self, child).fZOrder < 0)
            break;
        if (TEditorDraw_ContextsBackwards(self, child, test))
            return true;
    }
    const tova_pix base = TEditorDraw_Read<TEditorContextItem>(self, in_pix).fFloatBase;
    if (base && test(base))
        return true;
    for (; child; child = TTree_Prev(tree, child))
        if (TPageEditor_ItemTypeID(self, child) == TOVA_EDITOR_TYPEID_CONTEXT && TEditorDraw_ContextsBackwards(self, child, test))
            return true;
    return false;
}

// The offset a container adds to the origin of what it holds: a nested
// float base of the normal flow, a table, a caption, a cell. False for
// other items; *out_elsewhere true for a floating or positioned float base,
// which is walked through its own context.
bool TEditorDraw_ContainerOffset(TPageEditor* self, tova_pix pix, uint32_t type, int32_t* out_dx, int32_t* out_dy,
                                 bool* out_elsewhere);

// Fills the outer rectangle, tiles its image and, when they differ, draws
// the border between outer and inner.
void TEditorDraw_PaintBox(TPageEditor* self, TEditorDrawCookie* cookie, const TRect& outer, const TRect& inner,
                          const TEditorStyleExBackground& back);

}  // namespace tova2
