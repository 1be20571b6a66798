// Marquee styles: the wap-marquee-* parameters of a MARQUEE item and the
// height of a vertical marquee.
#include "tova/libwww/layout/tova_editor_style_marquee.h"

#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"

namespace {

int32_t TypeOf(TPageEditor* e, tova_pix pix) { return pix ? TPageEditor_ItemTypeID(e, pix) : -1; }
tova_pix Parent(TPageEditor* e, tova_pix pix) { return pix ? TTree_Parent(&e->fTree, pix) : tova_pix_nil; }

// The MARQUEE that holds a marquee's inner block, or the one its outer block holds.
tova_pix MarqueeOfInner(TPageEditor* e, tova_pix inner)
{
    const tova_pix item = Parent(e, Parent(e, inner));
    return TypeOf(e, item) == TOVA_EDITOR_TYPEID_MARQUEE ? item : tova_pix_nil;
}

tova_pix MarqueeOfOuter(TPageEditor* e, tova_pix outer)
{
    for (tova_pix c = outer ? TTree_FirstChild(&e->fTree, outer) : tova_pix_nil; c; c = TTree_Next(&e->fTree, c))
        if (TypeOf(e, c) == TOVA_EDITOR_TYPEID_MARQUEE) return c;
    return tova_pix_nil;
}

}  // namespace

tova_bool TPageEditor_ApplyMarqueeStyle(TPageEditor* editor, tova_pix element)
{
    // The element is bound to the block around the MARQUEE while its content
    // is made, then to the inner block.
    const tova_pix box = TPageEditor_ElementBoxPix(editor, element);
    tova_pix marquee = MarqueeOfInner(editor, box);
    if (!marquee) marquee = MarqueeOfOuter(editor, box);
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!marquee || !store) return tova_true;
    const TElementStyleRef computed = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    const int32_t style = TStyleReader_MarqueeStyle(&reader);
    const int32_t dir = TStyleReader_MarqueeDirection(&reader);
    const int32_t loop = TStyleReader_MarqueeLoop(&reader);
    const int32_t speed = TStyleReader_MarqueeSpeed(&reader);
    const int32_t display = TStyleReader_Display(&reader);
    TStyleReader_Close(&reader);
    TPageEditor_EditAs<TEditorMarquee>(editor, marquee, [&](TEditorMarquee* m) {
        m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_STYLE] = style;
        m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_DIR] = dir;
        m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_LOOP] = loop;
        m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_SPEED] = speed;
        m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_DISPLAY] = display;
    });
    return tova_true;
}

tova_bool TPageEditor_MarqueeIsVertical(TPageEditor* editor, tova_pix marquee)
{
    if (TypeOf(editor, marquee) != TOVA_EDITOR_TYPEID_MARQUEE) return tova_false;
    const int32_t dir = TPageEditor_Read(editor, marquee, &TEditorMarquee::fMarquee).fWords[TOVA_EDITOR_MARQUEE_DIR];
    return dir == TOVA_STYLE_ENUM_MARQUEE_UP || dir == TOVA_STYLE_ENUM_MARQUEE_DOWN ? tova_true : tova_false;
}

void TPageEditor_ApplyMarqueeHeight(TPageEditor* editor, tova_pix outer_block)
{
    if (!TPageEditor_MarqueeIsVertical(editor, MarqueeOfOuter(editor, outer_block))) return;
    TEditorBlockBoxStyle box;
    tova_pix field = TPageEditor_Read(editor, outer_block, &TEditorBlock::fBoxStyle);
    TPageEditor_CopyStyleEx(editor, field, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    if (box.fHeight >= 0) return;
    int32_t height = TOVA_EDITOR_VERTICAL_MARQUEE_HEIGHT;
    if (height > box.fMaxHeight) height = box.fMaxHeight;
    if (height < box.fMinHeight) height = box.fMinHeight;
    box.fHeight = height;
    // Without room for the record the marquee keeps the height of its content.
    if (TPageEditor_StoreStyleEx(editor, &field, &box))
        TPageEditor_EditAs<TEditorBlock>(editor, outer_block, [&](TEditorBlock* b) { b->fBoxStyle = field; });
}
