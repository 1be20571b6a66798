#include "tova/libwww/layout/tova_editor_format.h"

#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_layout.h"

#include <climits>

namespace tova2 {

namespace {

constexpr uint32_t kKindMask = 0xF;

// The x and y an item of the type adds to its children's coordinates.
bool ItemOffset(TPageEditor* self, tova_pix pix, int32_t* x, int32_t* y)
{
    switch (TPageEditor_ItemTypeID(self, pix)) {
    case TOVA_EDITOR_TYPEID_BLOCK: {
        const auto r = ReadItem<TEditorBlockItem>(self, pix);
        *x = r.fX;
        *y = r.fY;
        return true;
    }
    case TOVA_EDITOR_TYPEID_TABLE: {
        const auto r = ReadItem<TEditorTableItem>(self, pix);
        *x = r.fX;
        *y = r.fY;
        return true;
    }
    case TOVA_EDITOR_TYPEID_TCAPTION: {
        const auto r = ReadItem<TEditorCaptionItem>(self, pix);
        *x = r.fX;
        *y = r.fY;
        return true;
    }
    case TOVA_EDITOR_TYPEID_PARAGRAPH: {
        const auto r = ReadItem<TEditorParagraphItem>(self, pix);
        *x = r.fX;
        *y = r.fY;
        return true;
    }
    case TOVA_EDITOR_TYPEID_TCELL: {
        const auto r = ReadItem<TEditorCellItem>(self, pix);
        *x = r.fX;
        *y = r.fY;
        return true;
    }
    case TOVA_EDITOR_TYPEID_FLOATBASE: {
        const auto r = ReadItem<TEditorFloatBaseItem>(self, pix);
        *x = r.fX;
        *y = r.fY;
        return true;
    }
    case TOVA_EDITOR_TYPEID_CONTEXT: {
        const auto r = ReadItem<TEditorContextItem>(self, pix);
        *x = r.fX;
        *y = r.fY;
        return true;
    }
    default:
        *x = *y = 0;
        return false;
    }
}

void Add(int32_t* inout_x, int32_t* inout_y, int32_t x, int32_t y)
{
    if (inout_x)
        *inout_x += x;
    if (inout_y)
        *inout_y += y;
}

// The page walk from an item upward, for both axes or one (a nil pointer
// leaves its axis out).
tova_bool PageWalk(TPageEditor* self, tova_pix pix, int32_t* inout_x, int32_t* inout_y)
{
    TTree* tree = &self->fTree;
    while (pix != tova_pix_nil) {
        const uint32_t type = TPageEditor_ItemTypeID(self, pix);
        int32_t x = 0;
        int32_t y = 0;
        (void)ItemOffset(self, pix, &x, &y);
        if (type == TOVA_EDITOR_TYPEID_CONTEXT) {
            Add(inout_x, inout_y, x, y);
            return 0;
        }
        if (type == TOVA_EDITOR_TYPEID_FLOATBASE) {
            Add(inout_x, inout_y, x, y);
            const auto fb = ReadItem<TEditorFloatBaseItem>(self, pix);
            const bool fixed = (fb.fFlag & kKindMask) == TOVA_EDITOR_FLOATBASE_HASFIXEDPOS;
            if (fixed) {
                TOVA_ASSERT_MSG(fb.fCoordRelativeTo == tova_pix_nil,
                                "TOVA_IF_THEN(TOVA_EDITOR_FLOATBASE_HASFIXEDPOS(&item->uFloatBase), "
                                "item->uFloatBase.fCoordRelativeTo == tova_pix_nil)");
                if (fb.fCoordRelativeTo == tova_pix_nil) {
                    const TPageLayout* layout = self->fPageLayout;
                    if (layout)
                        Add(inout_x, inout_y, layout->fScrollX, layout->fScrollY);
                    return 1;
                }
            }
            if (fb.fCoordRelativeTo != tova_pix_nil) {
                const tova_pix to_x = fb.fCoordRelativeToX != tova_pix_nil ? fb.fCoordRelativeToX : fb.fCoordRelativeTo;
                const tova_pix to_y = fb.fCoordRelativeToY != tova_pix_nil ? fb.fCoordRelativeToY : fb.fCoordRelativeTo;
                if (to_x == to_y) {
                    pix = to_x;
                    continue;
                }
                tova_bool result = 0;
                if (inout_x)
                    result |= PageWalk(self, to_x, inout_x, nullptr);
                if (inout_y)
                    result |= PageWalk(self, to_y, nullptr, inout_y);
                return result;
            }
            pix = TTree_Parent(tree, pix);
            continue;
        }
        Add(inout_x, inout_y, x, y);
        if (type == TOVA_EDITOR_TYPEID_BLOCK &&
            (ReadItem<TEditorBlockItem>(self, pix).fBlockFlag & TOVA_EDITOR_BLOCK_RELATIVE)) {
            TEditorBlockExStyle ex;
            TPageEditor_CopyStyleEx(self, ReadItem<TEditorBlockItem>(self, pix).fExStyle, &ex,
                                    TOVA_EDITOR_STYLEEX_BLOCKEX);
            Add(inout_x, inout_y, ex.fOffsetLeft, ex.fOffsetTop);
        }
        pix = TTree_Parent(tree, pix);
    }
    return 0;
}

}  // namespace

void TPageEditor_OffsetToFloatBase(TPageEditor* self, tova_pix in_pix, int32_t* inout_x, int32_t* inout_y)
{
    for (tova_pix p = in_pix; p != tova_pix_nil; p = TTree_Parent(&self->fTree, p)) {
        if (TPageEditor_ItemTypeID(self, p) == TOVA_EDITOR_TYPEID_FLOATBASE)
            return;
        int32_t x = 0;
        int32_t y = 0;
        if (ItemOffset(self, p, &x, &y))
            Add(inout_x, inout_y, x, y);
    }
}

tova_bool TPageEditor_ItemPagePosition(TPageEditor* self, tova_pix in_pix, int32_t* inout_x, int32_t* inout_y)
{
    TOVA_ASSERT_MSG(inout_x && inout_y, "inout_x && inout_y");
    return PageWalk(self, in_pix, inout_x, inout_y);
}

tova_bool TPageEditor_ItemPageAxisPosition(TPageEditor* self, tova_pix in_pix, int32_t* inout_x, int32_t* inout_y)
{
    TOVA_ASSERT_MSG((inout_x && !inout_y) || (!inout_x && inout_y), "inout_x && !inout_y || !inout_x && inout_y");
    return PageWalk(self, in_pix, inout_x, inout_y);
}

tova_pix TPageEditor_TopFloatBase(TPageEditor* self)
{
    if (self->fTopItem == tova_pix_nil)
        return tova_pix_nil;
    return ReadItem<TEditorContextItem>(self, self->fTopItem).fFloatBase;
}

}  // namespace tova2
