#include "tova/libwww/layout/tova_editor_dynamic.h"

#include "tova/libwww/layout/tova_editor_draw_private.h"

namespace tova2 {

namespace {

constexpr uint8_t kNoTuple = 159;

// The inline whose decoration word stands for the element, or nil.
tova_pix DecorInline(TPageEditor* self, tova_pix in_element)
{
    if (TPageEditor_ItemTypeID(self, in_element) != TOVA_EDITOR_TYPEID_ELEMENT)
        return tova_pix_nil;
    const tova_pix box = TEditorDraw_Read<TEditorElementItem>(self, in_element).fBox;
    if (!box)
        return tova_pix_nil;
    switch (TPageEditor_ItemTypeID(self, box)) {
    case TOVA_EDITOR_TYPEID_INLINE: return box;
    case TOVA_EDITOR_TYPEID_BLOCK: return TEditorDraw_ReadBlock(self, box).fInline;
    default: return tova_pix_nil;
    }
}

}  // namespace

tova_bool TPageEditor_ReadStyle(TPageEditor* self, tova_pix in_element, TStyleTuple* inout_buffer)
{
    if (TPageEditor_ItemTypeID(self, in_element) == TOVA_EDITOR_TYPEID_ELEMENT) {
        TElementStyle_FetchTuple(TEditorDraw_Read<TEditorElementItem>(self, in_element).fComputedStyle,
                                 self->fElementStyles, inout_buffer);
    } else {
        tovaDebugPrintfPeer("TPageEditor_ReadStyle: Not an editor-element.\n");
        inout_buffer->fEnum = kNoTuple;
    }
    return inout_buffer->fEnum != kNoTuple;
}

uint32_t TPageEditor_DecorFlags(TPageEditor* self, tova_pix in_element, uint32_t in_bits, tova_bool in_set)
{
    const tova_pix inline_pix = DecorInline(self, in_element);
    if (!inline_pix)
        return 0;
    auto* item = static_cast<TEditorInlineItem*>(TTree_LockItem(&self->fTree, inline_pix));
    uint32_t word = uint32_t(item->fDisplayStyle[2]);
    word = in_set ? word | in_bits : word & ~in_bits;
    item->fDisplayStyle[2] = int32_t(word);
    TTree_UnlockItem(&self->fTree, inline_pix);
    return word;
}

void TPageEditor_KeepBlinkDone(TPageEditor* self, tova_pix in_element, uint32_t in_before)
{
    constexpr uint32_t both = TOVA_EDITOR_DECOR_BLINK | TOVA_EDITOR_DECOR_BLINK_DONE;
    if ((in_before & both) != both)
        return;
    const uint32_t after = TPageEditor_DecorFlags(self, in_element, 0, 1);
    if ((after & both) == TOVA_EDITOR_DECOR_BLINK)
        (void)TPageEditor_DecorFlags(self, in_element, TOVA_EDITOR_DECOR_BLINK_DONE, 1);
}

void TPageEditor_SetBlinkDone(TPageEditor* self, tova_pix in_root, uint32_t in_flags)
{
    TTree* tree = &self->fTree;
    const tova_bool set = (in_flags & TOVA_EDITOR_DECOR_BLINK_DONE) != 0;
    TTreeTraverse walk{in_root, TOVA_DOWN, 0};
    while (!(walk.fVisited && walk.fPix == in_root && walk.fDirection == TOVA_UP)) {
        tova_pix pix = tova_pix_nil;
        int32_t direction = TOVA_DOWN;
        TTreeTraverse_Next(&walk, tree, &pix, &direction);
        if (!pix)
            break;
        if (direction == TOVA_DOWN)
            (void)TPageEditor_DecorFlags(self, pix, TOVA_EDITOR_DECOR_BLINK_DONE, set);
    }
}

}  // namespace tova2
