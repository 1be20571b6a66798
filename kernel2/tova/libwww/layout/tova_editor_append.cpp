// Building the layout tree while the page is parsed: elements and their
// boxes, text, line breaks, list markers, tables and element ends.
#include "tova/libwww/layout/tova_editor_append.h"

#include "kernel/tova/libtova/util/ordinal/tova_ordinal_text.h"
#include "tova/libtova/string/tova_clib_format.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_page_depot_timer.h"
#include "tova/libwww/browser/tova_page_layout_neighbours.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_inline.h"
#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_editor_table_style.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"


namespace tova2 {

namespace {

constexpr uint32_t kBoxNone = 0x20;
constexpr uint32_t kBlockFlow = 0x10;
constexpr uint32_t kBlockPositioned = 0x18;
constexpr uint32_t kBlockTableWrapper = 0x60;
constexpr uint32_t kBlockCaption = 0x80;
constexpr uint32_t kBlockCell = 0x70;
constexpr int32_t kFloatSideLeft = 2;
constexpr int32_t kFloatSideRight = 3;

tova_pix BoxOf(TPageEditor* self, tova_pix element)
{
    return ReadItem<TEditorElementItem>(self, element).fBox;
}

// A parent without a box lies inside an element shown as none (the ROOT
// item has no box either: the document element has its own operations).
bool HasBox(TPageEditor* self, tova_pix parent)
{
    return IsType(self, parent, TOVA_EDITOR_TYPEID_ELEMENT) && BoxOf(self, parent) != tova_pix_nil;
}

void SetBlockFlag(TPageEditor* self, tova_pix block, uint32_t flag)
{
    EditItem<TEditorBlockItem>(self, block, [&](TEditorBlockItem* r) { r->fBlockFlag |= flag; });
}

void CloseParagraph(TPageEditor* self, tova_pix para_pix)
{
    EditItem<TEditorParagraphItem>(self, para_pix, [](TEditorParagraphItem* para) {
        TOVA_ASSERT(!(para->fParaFlag & TOVA_EDITOR_PARA_CLOSED));
        para->fParaFlag |= TOVA_EDITOR_PARA_CLOSED;
    });
}

void CloseLastParagraph(TPageEditor* self, tova_pix box)
{
    const tova_pix last = TTree_LastChild(&self->fTree, box);
    if (IsType(self, last, TOVA_EDITOR_TYPEID_PARAGRAPH))
        CloseParagraph(self, last);
}

// A block's own inline with its style, then the binding and the blink
// registration every block builder ends with.
tova_pix FinishBlock(TPageEditor* self, tova_pix element, tova_pix block, int32_t bind_type)
{
    const tova_pix inline_pix = TPageEditor_NewChildInline(self, tova_pix_nil, tova_pix_nil);
    if (inline_pix == tova_pix_nil)
        return tova_pix_nil;
    TPageEditor_BindBlock(self, element, bind_type, block, inline_pix);
    if (!TPageEditor_ApplyBlockInlineStyle(self, element, inline_pix) || !TPageEditor_RegisterBlink(self, element))
        return tova_pix_nil;
    return block;
}

tova_pix ParentParagraph(TPageEditor* self, tova_pix element, tova_pix* out_inline)
{
    tova_pix para = tova_pix_nil;
    if (!TPageEditor_ParagraphForAppend(self, TTree_Parent(&self->fTree, element), &para, out_inline))
        return tova_pix_nil;
    return para;
}

}  // namespace

// ---- Block builders -------------------------------------------------------------------
tova_pix TPageEditor_AppendFlowBlock(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                     int32_t in_bind_type)
{
    const tova_pix block_element = TPageEditor_BlockElement(self, TTree_Parent(&self->fTree, in_element));
    if (block_element == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix block = TPageEditor_AppendBlock(self, BoxOf(self, block_element), tova_pix_nil, kBlockFlow);
    if (block == tova_pix_nil)
        return tova_pix_nil;
    if ((in_box_type & TOVA_EDITOR_BOX_POSMASK) == TOVA_EDITOR_BOX_POS_RELATIVE)
        SetBlockFlag(self, block, TOVA_EDITOR_BLOCK_RELATIVE);
    return FinishBlock(self, in_element, block, in_bind_type);
}

tova_pix TPageEditor_AppendFloatBlock(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                      int32_t in_bind_type)
{
    TOVA_ASSERT((in_box_type & TOVA_EDITOR_BOX_FLOATMASK) != TOVA_EDITOR_BOX_FLOAT_NONE);
    const int32_t side =
        (in_box_type & TOVA_EDITOR_BOX_FLOATMASK) == TOVA_EDITOR_BOX_FLOAT_LEFT ? kFloatSideLeft : kFloatSideRight;
    tova_pix inline_pix = tova_pix_nil;
    const tova_pix para = ParentParagraph(self, in_element, &inline_pix);
    if (para == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix mark = TPageEditor_AppendFloatMark(self, para, tova_pix_nil, side);
    if (mark == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix context = TPageEditor_AppendContext(self, TPageEditor_EnclosingContext(self, para), 0, 1);
    if (context == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix base = TPageEditor_InsertFloatBase(self, TTree_Parent(&self->fTree, para), para);
    if (base == tova_pix_nil)
        return tova_pix_nil;
    EditItem<TEditorContextItem>(self, context, [&](TEditorContextItem* r) { r->fFloatBase = base; });
    EditItem<TEditorFloatBaseItem>(self, base, [&](TEditorFloatBaseItem* r) {
        r->fFlag = TOVA_EDITOR_FLOATBASE_FLOAT;
        r->fContext = context;
        r->fFloatMark = mark;
        r->fCoordRelativeTo = para;
    });
    EditItem<TEditorFloatMarkItem>(self, mark, [&](TEditorFloatMarkItem* r) { r->fFloatBase = base; });
    const tova_pix block = TPageEditor_AppendBlock(self, base, tova_pix_nil,
                                                   kBlockFlow | (in_box_type & TOVA_EDITOR_BOX_FLOATMASK));
    if (block == tova_pix_nil || FinishBlock(self, in_element, block, in_bind_type) == tova_pix_nil)
        return tova_pix_nil;
    if ((in_box_type & TOVA_EDITOR_BOX_POSMASK) == TOVA_EDITOR_BOX_POS_RELATIVE)
        SetBlockFlag(self, block, TOVA_EDITOR_BLOCK_RELATIVE);
    return block;
}

tova_pix TPageEditor_AppendPositionedBlock(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                           int32_t in_bind_type)
{
    tova_pix inline_pix = tova_pix_nil;
    const tova_pix para = ParentParagraph(self, in_element, &inline_pix);
    if (para == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix mark = TPageEditor_AppendAbsoluteMark(self, para, tova_pix_nil);
    if (mark == tova_pix_nil)
        return tova_pix_nil;
    tova_pix containing = tova_pix_nil;
    const tova_pix parent_context = TPageEditor_FindPositioningContext(self, para, &containing);
    const int32_t z_order =
        ReadComputedStyle(self, in_element, [](const TElementStyleView* view) { return TElementStyle_ZIndex(view); });
    const tova_pix context = TPageEditor_AppendContext(self, parent_context, z_order, 0);
    if (context == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix base = TPageEditor_InsertFloatBase(self, TTree_Parent(&self->fTree, para), para);
    if (base == tova_pix_nil)
        return tova_pix_nil;
    EditItem<TEditorContextItem>(self, context, [&](TEditorContextItem* r) { r->fFloatBase = base; });
    EditItem<TEditorAbsoluteMarkItem>(self, mark, [&](TEditorAbsoluteMarkItem* r) { r->fBlock = base; });
    uint32_t kind = TOVA_EDITOR_FLOATBASE_FIXED;
    tova_pix relative_to = tova_pix_nil;
    if (in_box_type == kBlockPositioned) {
        kind = TOVA_EDITOR_FLOATBASE_ABSOLUTE;
        relative_to = containing;
        if (IsType(self, relative_to, TOVA_EDITOR_TYPEID_FLOATBASE))
            relative_to = TTree_FirstChild(&self->fTree, relative_to);
        if (IsType(self, relative_to, TOVA_EDITOR_TYPEID_BLOCK))
            SetBlockFlag(self, relative_to, TOVA_EDITOR_BLOCK_CONTAIN_ABSOLUTE);
    } else {
        TOVA_ASSERT(in_box_type == TOVA_EDITOR_BOX_BLOCK_FIXED);
        if (self->fPageLayout)
            self->fPageLayout->fFlag |= TOVA_LAYOUT_FIXED_BACKGROUND;
    }
    EditItem<TEditorFloatBaseItem>(self, base, [&](TEditorFloatBaseItem* r) {
        r->fFlag = kind;
        r->fContext = context;
        r->fFloatMark = mark;
        r->fCoordRelativeTo = relative_to;
    });
    const tova_pix block = TPageEditor_AppendBlock(self, base, tova_pix_nil, kBlockPositioned);
    if (block == tova_pix_nil)
        return tova_pix_nil;
    return FinishBlock(self, in_element, block, in_bind_type);
}

namespace {

tova_bool InlineBox(TPageEditor* self, tova_pix element)
{
    tova_pix parent_inline = tova_pix_nil;
    const tova_pix para = ParentParagraph(self, element, &parent_inline);
    if (para == tova_pix_nil)
        return tova_false;
    const tova_pix inline_pix = TPageEditor_NewChildInline(self, parent_inline, tova_pix_nil);
    if (inline_pix == tova_pix_nil)
        return tova_false;
    TPageEditor_BindInline(self, element, TOVA_EDITOR_BIND_INLINE, inline_pix);
    if (!TPageEditor_RegisterBlink(self, element))
        return tova_false;
    const tova_pix open = TPageEditor_AppendOpenInline(self, para, tova_pix_nil, inline_pix);
    if (open == tova_pix_nil)
        return tova_false;
    EditItem<TEditorInlineItem>(self, inline_pix, [&](TEditorInlineItem* r) { r->fParaItem = open; });
    return TPageEditor_ApplyInlineStyle(self, element);
}

tova_bool ListItem(TPageEditor* self, tova_pix element, uint32_t box_type, int32_t ordinal)
{
    const tova_pix block = TPageEditor_AppendFlowBlock(self, element, box_type, TOVA_EDITOR_BIND_LISTITEM);
    if (block == tova_pix_nil || !TPageEditor_ApplyBlockStyle(self, element))
        return tova_false;
    tova_pix para = tova_pix_nil;
    tova_pix block_inline = tova_pix_nil;
    if (!TPageEditor_ParagraphForAppend(self, element, &para, &block_inline))
        return tova_false;
    const tova_pix marker_inline = TPageEditor_NewChildInline(self, block_inline, tova_pix_nil);
    if (marker_inline == tova_pix_nil)
        return tova_false;
    struct Look {
        int32_t fType;
        int32_t fPosition;
        uint32_t fImage;
    };
    const Look look = ReadComputedStyle(self, element, [](const TElementStyleView* view) {
        return Look{TElementStyle_ListStyleType(view), TElementStyle_ListStylePosition(view),
                    TElementStyle_ListStyleImage(view)};
    });
    if (look.fType == TOVA_STYLE_ENUM_NONE && look.fImage == 0)
        return tova_true;
    tova_pix marker;
    if (look.fImage != 0) {
        uint32_t image = 0;
        if (TPageDepot_FindImage(self->fPageDepot, look.fImage, &image) < 0)
            return tova_false;
        marker = TPageEditor_AppendImageMarker(self, para, tova_pix_nil, marker_inline, look.fType, look.fPosition,
                                               ordinal, image);
        if (marker != tova_pix_nil)
            TPageDepot_SetImageItem(self->fPageDepot, image, marker);
    } else {
        marker = TPageEditor_AppendSymbolMarker(self, para, tova_pix_nil, marker_inline, look.fType, look.fPosition,
                                                ordinal);
    }
    if (marker == tova_pix_nil)
        return tova_false;
    EditItem<TEditorInlineItem>(self, marker_inline, [&](TEditorInlineItem* r) {
        r->fElement = element;
        r->fParaItem = marker;
    });
    return TPageEditor_ApplyMarkerStyle(self, element, marker_inline);
}

tova_pix MarqueeBlocks(TPageEditor* self, tova_pix element, const TEditorFocusInfo* focus, const int32_t params[10]);

}  // namespace

tova_bool TPageEditor_AppendElementBox(TPageEditor* self, tova_pix in_element, const TEditorFocusInfo* in_focus,
                                       int32_t in_ordinal)
{
    const uint32_t box_type = TPageEditor_ElementBoxType(self, in_element);
    tova_pix block = tova_pix_nil;
    switch (box_type) {
    case 0x00:
    case 0x04: return InlineBox(self, in_element);
    case 0x11:
    case 0x12:
    case 0x15:
    case 0x16:
        block = TPageEditor_AppendFloatBlock(self, in_element, box_type, TOVA_EDITOR_BIND_FLOAT);
        if (block == tova_pix_nil || !TPageEditor_ApplyBlockStyle(self, in_element))
            return tova_false;
        TPageEditor_PlaceAtMargins(self, block);
        return tova_true;
    case 0x18:
    case 0x1C:
        block = TPageEditor_AppendPositionedBlock(self, in_element, box_type, TOVA_EDITOR_BIND_POSITIONED);
        if (block == tova_pix_nil || !TPageEditor_ApplyPositionedBlockStyle(self, in_element))
            return tova_false;
        TPageEditor_PlaceAtMargins(self, block);
        return tova_true;
    case kBoxNone: return tova_true;
    case 0x30:
    case 0x34: return ListItem(self, in_element, box_type, in_ordinal);
    case 0xA0:
        // Marquees move only where the page maker gave them focus info;
        // without it the element is an ordinary block.
        if (in_focus) {
            const int32_t params[10] = {0, 0, 0, 0, 0, 0, 6, 0, 0, 0};
            return MarqueeBlocks(self, in_element, in_focus, params) != tova_pix_nil;
        }
        [[fallthrough]];
    case 0x10:
    case 0x14:
        block = TPageEditor_AppendFlowBlock(self, in_element, box_type, TOVA_EDITOR_BIND_BLOCK);
        return block != tova_pix_nil && TPageEditor_ApplyBlockStyle(self, in_element);
    default: TOVA_ASSERT(tova_false); return tova_true;
    }
}

// ---- Elements -------------------------------------------------------------------------
namespace {

// The ELEMENT item with its computed style, or nil; *out_box_type its box
// type (none when the parent has no box, and nothing more is to be built).
tova_pix StyledElement(TPageEditor* self, tova_pix parent, tova_pix style, uint32_t* out_box_type)
{
    *out_box_type = kBoxNone;
    const tova_pix element = TPageEditor_AppendElement(self, parent, tova_pix_nil, style, tova_pix_nil);
    if (element == tova_pix_nil || !HasBox(self, parent))
        return element;
    if (!TPageEditor_PrepareElementStyle(self, element))
        return tova_pix_nil;
    *out_box_type = TPageEditor_ElementBoxType(self, element);
    return element;
}

}  // namespace

tova_pix TPageEditor_BuildStyledElement(TPageEditor* self, tova_pix in_parent, const TEditorFocusInfo* in_focus,
                                        tova_pix in_style, int32_t in_ordinal)
{
    uint32_t box_type;
    const tova_pix element = StyledElement(self, in_parent, in_style, &box_type);
    if (element == tova_pix_nil || !HasBox(self, in_parent))
        return element;
    return TPageEditor_AppendElementBox(self, element, in_focus, in_ordinal) ? element : tova_pix_nil;
}

tova_pix TPageEditor_BuildElement(TPageEditor* self, tova_pix in_parent, const TEditorFocusInfo* in_focus,
                                  tova_pix in_style)
{
    return TPageEditor_BuildStyledElement(self, in_parent, in_focus, in_style, 1);
}

tova_pix TPageEditor_BuildListElement(TPageEditor* self, tova_pix in_parent, tova_pix in_style, int32_t in_ordinal)
{
    return TPageEditor_BuildStyledElement(self, in_parent, nullptr, in_style, in_ordinal);
}


tova_pix TPageEditor_BuildBlockElement(TPageEditor* self, tova_pix in_parent, tova_pix in_style)
{
    uint32_t box_type;
    const tova_pix element = StyledElement(self, in_parent, in_style, &box_type);
    if (element == tova_pix_nil || !HasBox(self, in_parent))
        return element;
    if (TPageEditor_AppendFlowBlock(self, element, kBlockFlow, TOVA_EDITOR_BIND_BLOCK) == tova_pix_nil ||
        !TPageEditor_ApplyBlockStyle(self, element))
        return tova_pix_nil;
    return element;
}

tova_pix TPageEditor_BuildInlineElement(TPageEditor* self, tova_pix in_parent, tova_pix in_style)
{
    uint32_t box_type;
    const tova_pix element = StyledElement(self, in_parent, in_style, &box_type);
    if (element == tova_pix_nil || !HasBox(self, in_parent))
        return element;
    return InlineBox(self, element) ? element : tova_pix_nil;
}

tova_pix TPageEditor_BuildBlockLevelElement(TPageEditor* self, tova_pix in_parent, tova_pix in_style)
{
    uint32_t box_type;
    const tova_pix element = StyledElement(self, in_parent, in_style, &box_type);
    if (element == tova_pix_nil || box_type == kBoxNone)
        return element;
    const bool floats = (box_type & TOVA_EDITOR_BOX_FLOATMASK) != TOVA_EDITOR_BOX_FLOAT_NONE;
    const tova_pix block =
        floats ? TPageEditor_AppendFloatBlock(self, element, box_type, TOVA_EDITOR_BIND_FLOAT)
               : TPageEditor_AppendFlowBlock(self, element, box_type & ~TOVA_EDITOR_BOX_POSMASK, TOVA_EDITOR_BIND_BLOCK);
    if (block == tova_pix_nil)
        return tova_pix_nil;
    SetBlockFlag(self, block, TOVA_EDITOR_BLOCK_WIDTH_BESIDE_FLOATS);
    if (!TPageEditor_ApplyBlockStyle(self, element))
        return tova_pix_nil;
    if (floats)
        TPageEditor_PlaceAtMargins(self, block);
    return element;
}

// ---- Images and inline blocks ---------------------------------------------------------
namespace {

// The IMAGE item in a new inline under `parent_inline`, the element bound
// to that inline.
tova_pix ImageInInline(TPageEditor* self, tova_pix element, int32_t bind_type, tova_pix para,
                       tova_pix parent_inline, uint32_t page_image)
{
    const tova_pix inline_pix = TPageEditor_NewChildInline(self, parent_inline, tova_pix_nil);
    if (inline_pix == tova_pix_nil)
        return tova_pix_nil;
    TPageEditor_BindInline(self, element, bind_type, inline_pix);
    const tova_pix image = TPageEditor_AppendImage(self, para, tova_pix_nil, inline_pix, page_image);
    if (image == tova_pix_nil)
        return tova_pix_nil;
    EditItem<TEditorInlineItem>(self, inline_pix, [&](TEditorInlineItem* r) { r->fParaItem = image; });
    TPageDepot_SetImageItem(self->fPageDepot, page_image, image);
    return inline_pix;
}

}  // namespace

tova_pix TPageEditor_BuildImage(TPageEditor* self, tova_pix in_parent, tova_pix in_style, uint32_t in_page_image)
{
    uint32_t box_type;
    const tova_pix element = StyledElement(self, in_parent, in_style, &box_type);
    if (element == tova_pix_nil || box_type == kBoxNone)
        return element;
    tova_pix block = tova_pix_nil;
    int32_t bind_type;
    switch (box_type) {
    case 0x00:
    case 0x04: {
        tova_pix parent_inline = tova_pix_nil;
        const tova_pix para = ParentParagraph(self, element, &parent_inline);
        const tova_pix inline_pix =
            para ? ImageInInline(self, element, TOVA_EDITOR_BIND_IMAGE, para, parent_inline, in_page_image) : 0;
        if (inline_pix == tova_pix_nil || !TPageEditor_ApplyInlineImageStyle(self, element, inline_pix))
            return tova_pix_nil;
        return element;
    }
    case 0x10:
    case 0x14:
        bind_type = TOVA_EDITOR_BIND_BLOCKIMAGE;
        block = TPageEditor_AppendFlowBlock(self, element, box_type, bind_type);
        break;
    case 0x11:
    case 0x12:
    case 0x15:
    case 0x16:
        bind_type = TOVA_EDITOR_BIND_FLOATIMAGE;
        block = TPageEditor_AppendFloatBlock(self, element, box_type, bind_type);
        break;
    case 0x18:
    case 0x1C:
        bind_type = TOVA_EDITOR_BIND_POSITIONEDIMAGE;
        block = TPageEditor_AppendPositionedBlock(self, element, box_type, bind_type);
        break;
    default: TOVA_ASSERT(tova_false); return element;
    }
    if (block == tova_pix_nil)
        return tova_pix_nil;
    tova_pix para = tova_pix_nil;
    tova_pix block_inline = tova_pix_nil;
    if (!TPageEditor_ParagraphForAppend(self, element, &para, &block_inline))
        return tova_pix_nil;
    const tova_pix inline_pix = ImageInInline(self, element, bind_type, para, block_inline, in_page_image);
    if (inline_pix == tova_pix_nil)
        return tova_pix_nil;
    CloseParagraph(self, para);
    if (!TPageEditor_ApplyReplacedBlockStyle(self, element) ||
        !TPageEditor_ApplyInlineImageStyle(self, element, inline_pix))
        return tova_pix_nil;
    TPageEditor_PlaceAtMargins(self, block);
    return element;
}

namespace {

constexpr uint32_t kBlockInline = 0xC0;

tova_pix InlineBlock(TPageEditor* self, tova_pix element)
{
    tova_pix parent_inline = tova_pix_nil;
    const tova_pix para = ParentParagraph(self, element, &parent_inline);
    if (para == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix inline_pix = TPageEditor_NewChildInline(self, parent_inline, tova_pix_nil);
    const tova_pix mark = inline_pix ? TPageEditor_AppendInlineBlockMark(self, para, tova_pix_nil) : tova_pix_nil;
    if (mark == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix context = TPageEditor_AppendContext(self, TPageEditor_EnclosingContext(self, para), 0, 1);
    const tova_pix base =
        context ? TPageEditor_InsertFloatBase(self, TTree_Parent(&self->fTree, para), para) : tova_pix_nil;
    if (base == tova_pix_nil)
        return tova_pix_nil;
    EditItem<TEditorContextItem>(self, context, [&](TEditorContextItem* r) { r->fFloatBase = base; });
    EditItem<TEditorFloatBaseItem>(self, base, [&](TEditorFloatBaseItem* r) {
        r->fFlag = TOVA_EDITOR_FLOATBASE_INLINEBLOCK;
        r->fContext = context;
        r->fFloatMark = mark;
        r->fCoordRelativeTo = para;
    });
    EditItem<TEditorInlineBlockMarkItem>(self, mark, [&](TEditorInlineBlockMarkItem* r) {
        r->fWords[TOVA_EDITOR_MARK_INLINE_WORD] = int32_t(inline_pix);
        r->fWords[TOVA_EDITOR_MARK_FLOATBASE_WORD] = int32_t(base);
    });
    EditItem<TEditorInlineItem>(self, inline_pix, [&](TEditorInlineItem* r) {
        r->fElement = element;
        r->fParaItem = mark;
    });
    const tova_pix block = TPageEditor_AppendBlock(self, base, tova_pix_nil, kBlockInline);
    if (block == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix block_inline = TPageEditor_NewChildInline(self, tova_pix_nil, tova_pix_nil);
    if (block_inline == tova_pix_nil)
        return tova_pix_nil;
    TPageEditor_BindBlock(self, element, TOVA_EDITOR_BIND_INLINEBLOCK, block, block_inline);
    if (!TPageEditor_ApplyBlockInlineStyle(self, element, block_inline) || !TPageEditor_ApplyBlockStyle(self, element) ||
        !TPageEditor_ApplyInlineBlockStyle(self, element) || !TPageEditor_RegisterBlink(self, element))
        return tova_pix_nil;
    return block;
}

}  // namespace

tova_pix TPageEditor_BuildInlineBlock(TPageEditor* self, tova_pix in_parent, tova_pix in_style)
{
    uint32_t box_type;
    const tova_pix element = StyledElement(self, in_parent, in_style, &box_type);
    if (element == tova_pix_nil || box_type == kBoxNone)
        return element;
    tova_pix block;
    switch (box_type) {
    case 0x11:
    case 0x12:
    case 0x15:
    case 0x16:
        block = TPageEditor_AppendFloatBlock(self, element, box_type, TOVA_EDITOR_BIND_FLOAT);
        if (block && !TPageEditor_ApplyBlockStyle(self, element))
            block = tova_pix_nil;
        break;
    case 0x18:
    case 0x1C:
        block = TPageEditor_AppendPositionedBlock(self, element, box_type, TOVA_EDITOR_BIND_POSITIONED);
        if (block && !TPageEditor_ApplyPositionedBlockStyle(self, element))
            block = tova_pix_nil;
        break;
    default: block = InlineBlock(self, element); break;
    }
    if (block == tova_pix_nil)
        return tova_pix_nil;
    TPageEditor_PlaceAtMargins(self, block);
    SetBlockFlag(self, block, TOVA_EDITOR_BLOCK_INLINEBLOCK);
    return element;
}

// ---- Marquees -------------------------------------------------------------------------
namespace {

constexpr uint32_t kBlockMarquee = 0xA0;
constexpr uint32_t kBlockMarqueeBody = 0xB0;

tova_pix MarqueeBlocks(TPageEditor* self, tova_pix element, const TEditorFocusInfo* focus, const int32_t params[10])
{
    const tova_pix block_element = TPageEditor_BlockElement(self, TTree_Parent(&self->fTree, element));
    if (block_element == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix outer = TPageEditor_AppendBlock(self, BoxOf(self, block_element), tova_pix_nil, kBlockMarquee);
    const tova_pix outer_inline = outer ? TPageEditor_NewChildInline(self, tova_pix_nil, tova_pix_nil) : 0;
    if (outer_inline == tova_pix_nil)
        return tova_pix_nil;
    TPageEditor_BindBlock(self, element, TOVA_EDITOR_BIND_MARQUEE, outer, outer_inline);
    TEditorMarqueeItem words{};
    for (int32_t i = 0; i < 10; ++i)
        words.fWords[i] = params[i];
    const tova_pix marquee = TPageEditor_AppendMarquee(self, outer, tova_pix_nil, &words);
    const tova_pix base = marquee ? TPageEditor_AppendFloatBase(self, marquee) : tova_pix_nil;
    const tova_pix inner = base ? TPageEditor_AppendBlock(self, base, tova_pix_nil, kBlockMarqueeBody) : 0;
    const tova_pix inner_inline = inner ? TPageEditor_NewChildInline(self, tova_pix_nil, tova_pix_nil) : 0;
    if (inner_inline == tova_pix_nil)
        return tova_pix_nil;
    TPageEditor_BindBlock(self, element, TOVA_EDITOR_BIND_MARQUEE, inner, inner_inline);
    if (!TPageEditor_ApplyMarqueeStyle(self, element) ||
        !TPageEditor_ApplyBlockInlineStyle(self, element, inner_inline))
        return tova_pix_nil;
    TPageEditor_PlaceAtMargins(self, inner);
    const tova_pix record = TPageDepot_NewMarqueeTimer(self->fPageDepot, element);
    const tova_pix entry = record ? TPageDepot_NewMarqueeItem(self->fPageDepot, record) : 0;
    if (entry == 0)
        return tova_pix_nil;
    EditItem<TEditorMarqueeItem>(self, marquee, [&](TEditorMarqueeItem* r) { r->fWords[0] = int32_t(entry); });
    const uint32_t target = TPageEditor_ElementFocusTarget(self, element, focus);
    const tova_pix listener = target ? TPageDepot_NewMarqueeListener(self->fPageDepot, entry) : 0;
    if (listener == 0)
        return tova_pix_nil;
    TPageDepot_ChainEventTarget(self->fPageDepot, target, listener);
    return TPageEditor_RegisterBlink(self, element) ? inner : tova_pix_nil;
}

// Every element of the marquee's subtree that takes events moves with it.
tova_bool RegisterMarqueeTargets(TPageEditor* self, tova_pix element, tova_pix box)
{
    const tova_pix marquee = TTree_Parent(&self->fTree, TTree_Parent(&self->fTree, box));
    if (!IsType(self, marquee, TOVA_EDITOR_TYPEID_MARQUEE))
        return tova_true;
    const uint32_t entry = uint32_t(ReadItem<TEditorMarqueeItem>(self, marquee).fWords[0]);
    tova_pix pix = element;
    while (pix != tova_pix_nil) {
        if (TPageEditor_ItemTypeID(self, pix) == TOVA_EDITOR_TYPEID_ELEMENT) {
            const int32_t target = ReadItem<TEditorElementItem>(self, pix).fEventTarget;
            if (target != 0 && !TPageDepot_AddMarqueeTarget(self->fPageDepot, entry, uint32_t(target)))
                return tova_false;
        }
        pix = NextInSubtree(&self->fTree, pix, element);
    }
    return tova_true;
}

}  // namespace

tova_pix TPageEditor_BuildMarquee(TPageEditor* self, tova_pix in_parent, const TEditorFocusInfo* in_focus,
                                  tova_pix in_style, const int32_t in_params[10])
{
    uint32_t box_type;
    const tova_pix element = StyledElement(self, in_parent, in_style, &box_type);
    if (element == tova_pix_nil || box_type == kBoxNone)
        return element;
    return MarqueeBlocks(self, element, in_focus, in_params) ? element : tova_pix_nil;
}

// ---- Tables ---------------------------------------------------------------------------
namespace {

tova_pix TableOf(TPageEditor* self, tova_pix table_element)
{
    const tova_pix table_pix = TTree_FirstChild(&self->fTree, BoxOf(self, table_element));
    TOVA_ASSERT(TPageEditor_ItemTypeID(self, table_pix) == TOVA_EDITOR_TYPEID_TABLE);
    return table_pix;
}

int32_t OrderKey(TPageEditor* self, tova_pix child)
{
    switch (TPageEditor_ItemTypeID(self, child)) {
    case TOVA_EDITOR_TYPEID_TCAPTION: return ReadItem<TEditorCaptionItem>(self, child).fWord;
    case TOVA_EDITOR_TYPEID_TBODY: return ReadItem<TEditorBodyItem>(self, child).fRowGroupKind;
    case TOVA_EDITOR_TYPEID_TCOLGROUP: return ReadItem<TEditorColGroupItem>(self, child).fOrderKey;
    default: return 0;
    }
}

// Moves the table's new last child back past every sibling with a greater
// key: equal keys keep their document order.
void ReorderTableChild(TPageEditor* self, tova_pix in_table_pix, tova_pix in_group_pix)
{
    TOVA_ASSERT(TTree_LastChild(&self->fTree, in_table_pix) == in_group_pix);
    const int32_t key = OrderKey(self, in_group_pix);
    tova_pix after = TTree_Prev(&self->fTree, in_group_pix);
    while (after != tova_pix_nil && OrderKey(self, after) > key)
        after = TTree_Prev(&self->fTree, after);
    if (after == TTree_Prev(&self->fTree, in_group_pix))
        return;
    TTree_Unchain(&self->fTree, in_group_pix);
    TTree_ChainChildAfter(&self->fTree, in_table_pix, after, in_group_pix);
}

void BindDirect(TPageEditor* self, tova_pix element, int32_t bind_type, tova_pix box)
{
    EditItem<TEditorElementItem>(self, element, [&](TEditorElementItem* r) {
        r->fBindType = bind_type;
        r->fBox = box;
    });
}

// The wrapper BLOCK with its inline and TABLE item in `container`.
tova_pix TableWrapper(TPageEditor* self, tova_pix element, tova_pix container, int32_t bind_type,
                      const int32_t params[3])
{
    const tova_pix wrapper = TPageEditor_AppendBlock(self, container, tova_pix_nil, kBlockTableWrapper);
    if (wrapper == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix inline_pix = TPageEditor_NewChildInline(self, tova_pix_nil, tova_pix_nil);
    if (inline_pix == tova_pix_nil)
        return tova_pix_nil;
    TPageEditor_BindBlock(self, element, bind_type, wrapper, inline_pix);
    if (!TPageEditor_ApplyBlockInlineStyle(self, element, inline_pix))
        return tova_pix_nil;
    const tova_pix table = TPageEditor_AppendTable(self, wrapper, tova_pix_nil);
    if (table == tova_pix_nil)
        return tova_pix_nil;
    EditItem<TEditorTableItem>(self, table, [&](TEditorTableItem* r) {
        r->fAlign = params[0];
        r->fFrame = params[1];
        r->fRules = params[2];
    });
    return wrapper;
}

}  // namespace

tova_pix TPageEditor_BuildTable(TPageEditor* self, tova_pix in_parent, tova_pix in_style,
                                const int32_t in_table_params[3])
{
    uint32_t box_type;
    const tova_pix element = StyledElement(self, in_parent, in_style, &box_type);
    if (element == tova_pix_nil || box_type == kBoxNone)
        return element;
    switch (box_type) {
    case 0x00:
    case 0x04:
    case 0x10:
    case 0x14: {
        const tova_pix block_element = TPageEditor_BlockElement(self, in_parent);
        const tova_pix wrapper =
            TableWrapper(self, element, BoxOf(self, block_element), TOVA_EDITOR_BIND_TABLE, in_table_params);
        if (wrapper == tova_pix_nil)
            return tova_pix_nil;
        if ((box_type & TOVA_EDITOR_BOX_POSMASK) == TOVA_EDITOR_BOX_POS_RELATIVE)
            SetBlockFlag(self, wrapper, TOVA_EDITOR_BLOCK_RELATIVE);
        if (!TPageEditor_ApplyTableStyle(self, element) || !TPageEditor_RegisterBlink(self, element))
            return tova_pix_nil;
        return element;
    }
    case 0x11:
    case 0x12:
    case 0x15:
    case 0x16:
    case 0x18:
    case 0x1C: {
        const bool floats = (box_type & TOVA_EDITOR_BOX_FLOATMASK) != TOVA_EDITOR_BOX_FLOAT_NONE;
        const int32_t bind = floats ? TOVA_EDITOR_BIND_FLOATTABLE : TOVA_EDITOR_BIND_POSITIONEDTABLE;
        const tova_pix outer = floats ? TPageEditor_AppendFloatBlock(self, element, box_type, bind)
                                      : TPageEditor_AppendPositionedBlock(self, element, box_type, bind);
        if (outer == tova_pix_nil || TableWrapper(self, element, outer, bind, in_table_params) == tova_pix_nil)
            return tova_pix_nil;
        EditItem<TEditorBlockItem>(self, outer, [](TEditorBlockItem* r) {
            r->fContentWidth = -1;
            r->fBlockFlag |= TOVA_EDITOR_BLOCK_AUTOWIDTH;
            r->fMarginTop = r->fMarginRight = r->fMarginBottom = r->fMarginLeft = 0;
        });
        TPageEditor_PlaceAtMargins(self, outer);
        return TPageEditor_ApplyTableStyle(self, element) ? element : tova_pix_nil;
    }
    default: TOVA_ASSERT(tova_false); return element;
    }
}

tova_pix TPageEditor_BuildCaption(TPageEditor* self, tova_pix in_parent, tova_pix in_style)
{
    tova_pix table_element = in_parent;
    const uint32_t parent_box = HasBox(self, in_parent) ? TPageEditor_ItemTypeID(self, BoxOf(self, in_parent))
                                                        : uint32_t(TOVA_EDITOR_TYPE_COUNT);
    if (parent_box == TOVA_EDITOR_TYPEID_TBODY)
        table_element = TTree_Parent(&self->fTree, in_parent);
    else if (parent_box == TOVA_EDITOR_TYPEID_TROW)
        table_element = TTree_Parent(&self->fTree, TTree_Parent(&self->fTree, in_parent));
    uint32_t box_type;
    const tova_pix element = StyledElement(self, in_parent, in_style, &box_type);
    if (element == tova_pix_nil || box_type == kBoxNone)
        return element;
    TOVA_ASSERT_MSG(table_element != tova_pix_nil, "in_parent_element_pix");
    const tova_pix table = TableOf(self, table_element);
    const tova_pix caption = TPageEditor_AppendCaption(self, table, tova_pix_nil);
    if (caption == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix base = TPageEditor_AppendFloatBase(self, caption);
    const tova_pix block = base ? TPageEditor_AppendBlock(self, base, tova_pix_nil, kBlockCaption) : tova_pix_nil;
    const tova_pix inline_pix = block ? TPageEditor_NewChildInline(self, tova_pix_nil, tova_pix_nil) : tova_pix_nil;
    if (inline_pix == tova_pix_nil)
        return tova_pix_nil;
    TPageEditor_BindBlock(self, element, TOVA_EDITOR_BIND_TCAPTION, block, inline_pix);
    if (!TPageEditor_ApplyCaptionStyle(self, element) ||
        !TPageEditor_ApplyBlockInlineStyle(self, element, inline_pix))
        return tova_pix_nil;
    ReorderTableChild(self, table, caption);
    return TPageEditor_RegisterBlink(self, element) ? element : tova_pix_nil;
}

tova_pix TPageEditor_BuildRowGroup(TPageEditor* self, tova_pix in_table_element, tova_pix in_style,
                                   int32_t in_order_key)
{
    uint32_t box_type;
    const tova_pix element = StyledElement(self, in_table_element, in_style, &box_type);
    if (element == tova_pix_nil || box_type == kBoxNone)
        return element;
    const tova_pix table = TableOf(self, in_table_element);
    const tova_pix tbody = TPageEditor_AppendTBody(self, table, tova_pix_nil);
    if (tbody == tova_pix_nil)
        return tova_pix_nil;
    BindDirect(self, element, TOVA_EDITOR_BIND_TBODY, tbody);
    EditItem<TEditorBodyItem>(self, tbody, [&](TEditorBodyItem* r) { r->fRowGroupKind = in_order_key; });
    ReorderTableChild(self, table, tbody);
    return TPageEditor_RegisterBlink(self, element) ? element : tova_pix_nil;
}

tova_pix TPageEditor_BuildRow(TPageEditor* self, tova_pix in_row_group_element, tova_pix in_style)
{
    uint32_t box_type;
    const tova_pix element = StyledElement(self, in_row_group_element, in_style, &box_type);
    if (element == tova_pix_nil || box_type == kBoxNone)
        return element;
    const tova_pix tbody_pix = BoxOf(self, in_row_group_element);
    TOVA_ASSERT(TPageEditor_ItemTypeID(self, tbody_pix) == TOVA_EDITOR_TYPEID_TBODY);
    const tova_pix row = TPageEditor_AppendRow(self, tbody_pix, tova_pix_nil);
    if (row == tova_pix_nil)
        return tova_pix_nil;
    BindDirect(self, element, TOVA_EDITOR_BIND_TROW, row);
    return TPageEditor_RegisterBlink(self, element) ? element : tova_pix_nil;
}

tova_pix TPageEditor_BuildCell(TPageEditor* self, tova_pix in_row_element, tova_pix in_style,
                               const int32_t in_cell_params[3])
{
    uint32_t box_type;
    const tova_pix element = StyledElement(self, in_row_element, in_style, &box_type);
    if (element == tova_pix_nil || box_type == kBoxNone)
        return element;
    const tova_pix trow_pix = BoxOf(self, in_row_element);
    TOVA_ASSERT(TPageEditor_ItemTypeID(self, trow_pix) == TOVA_EDITOR_TYPEID_TROW);
    const tova_pix cell = TPageEditor_AppendCell(self, trow_pix, tova_pix_nil);
    const tova_pix base = cell ? TPageEditor_AppendFloatBase(self, cell) : tova_pix_nil;
    const tova_pix block = base ? TPageEditor_AppendBlock(self, base, tova_pix_nil, kBlockCell) : tova_pix_nil;
    const tova_pix inline_pix = block ? TPageEditor_NewChildInline(self, tova_pix_nil, tova_pix_nil) : tova_pix_nil;
    if (inline_pix == tova_pix_nil)
        return tova_pix_nil;
    TPageEditor_BindBlock(self, element, TOVA_EDITOR_BIND_TCELL, block, inline_pix);
    if (!TPageEditor_ApplyCellStyle(self, element) || !TPageEditor_ApplyBlockInlineStyle(self, element, inline_pix))
        return tova_pix_nil;
    EditItem<TEditorCellItem>(self, cell, [&](TEditorCellItem* r) {
        r->fRowSpan = in_cell_params[0];
        r->fColSpan = in_cell_params[1];
        if (in_cell_params[2])
            r->fStyleFlag |= TOVA_EDITOR_CELL_NOWRAP;
    });
    return TPageEditor_RegisterBlink(self, element) ? element : tova_pix_nil;
}

tova_pix TPageEditor_BuildColumnGroup(TPageEditor* self, tova_pix in_table_element, tova_pix in_style,
                                      const TEditorColGroupItem* in_params)
{
    uint32_t box_type;
    const tova_pix element = StyledElement(self, in_table_element, in_style, &box_type);
    if (element == tova_pix_nil || box_type == kBoxNone)
        return element;
    const tova_pix table = TableOf(self, in_table_element);
    const tova_pix group = TPageEditor_AppendColGroup(self, table, tova_pix_nil, in_params);
    if (group == tova_pix_nil)
        return tova_pix_nil;
    BindDirect(self, element, TOVA_EDITOR_BIND_TCOLGROUP, group);
    if (!TPageEditor_ApplyColumnGroupStyle(self, element))
        return tova_pix_nil;
    ReorderTableChild(self, table, group);
    return element;
}

tova_pix TPageEditor_BuildColumn(TPageEditor* self, tova_pix in_column_group_element, tova_pix in_style,
                                 const TEditorColItem* in_params)
{
    uint32_t box_type;
    const tova_pix element = StyledElement(self, in_column_group_element, in_style, &box_type);
    if (element == tova_pix_nil || box_type == kBoxNone)
        return element;
    const tova_pix tcols_pix = BoxOf(self, in_column_group_element);
    TOVA_ASSERT(TPageEditor_ItemTypeID(self, tcols_pix) == TOVA_EDITOR_TYPEID_TCOLGROUP);
    const tova_pix column = TPageEditor_AppendCol(self, tcols_pix, tova_pix_nil, in_params);
    if (column == tova_pix_nil)
        return tova_pix_nil;
    BindDirect(self, element, TOVA_EDITOR_BIND_TCOL, column);
    return TPageEditor_ApplyColumnStyle(self, element) ? element : tova_pix_nil;
}

// ---- Frame pages ----------------------------------------------------------------------
tova_pix TPageEditor_BuildFramesetRoot(TPageEditor* self, const TEditorFrameSetItem* in_params)
{
    const tova_pix element =
        TPageEditor_AppendElement(self, self->fTree.fRootPix, tova_pix_nil, tova_pix_nil, tova_pix_nil);
    if (element == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix frameset = TPageEditor_CreateFrameSetItem(self, in_params);
    if (frameset == tova_pix_nil)
        return tova_pix_nil;
    self->fTopItem = frameset;
    EditItem<TEditorElementItem>(self, element, [&](TEditorElementItem* r) { r->fBox = frameset; });
    return element;
}

// ---- Text and line breaks -------------------------------------------------------------
tova_pix TPageEditor_BuildText(TPageEditor* self, tova_pix in_parent, int32_t in_variant, int32_t in_offset,
                               int32_t in_length)
{
    const tova_pix node = TPageEditor_AppendTextNode(self, in_parent, tova_pix_nil);
    if (node == tova_pix_nil || !HasBox(self, in_parent))
        return node;
    tova_pix para = tova_pix_nil;
    tova_pix inline_pix = tova_pix_nil;
    if (!TPageEditor_ParagraphForAppend(self, in_parent, &para, &inline_pix))
        return tova_pix_nil;
    const tova_pix text =
        TPageEditor_AppendText(self, para, tova_pix_nil, in_variant, inline_pix, in_offset, in_length);
    if (text == tova_pix_nil)
        return tova_pix_nil;
    EditItem<TEditorTextNodeItem>(self, node, [&](TEditorTextNodeItem* r) { r->fBox = text; });
    return node;
}

tova_pix TPageEditor_BuildLineBreak(TPageEditor* self, tova_pix in_parent, int32_t in_clear, tova_pix* out_line_break)
{
    if (out_line_break)
        *out_line_break = tova_pix_nil;
    const tova_pix element = TPageEditor_AppendElement(self, in_parent, tova_pix_nil, tova_pix_nil, tova_pix_nil);
    if (element == tova_pix_nil || !HasBox(self, in_parent))
        return element;
    tova_pix para = tova_pix_nil;
    tova_pix inline_pix = tova_pix_nil;
    if (!TPageEditor_ParagraphForAppend(self, in_parent, &para, &inline_pix))
        return tova_pix_nil;
    const tova_pix line_break = TPageEditor_AppendLineBreak(self, para, tova_pix_nil, inline_pix, in_clear);
    if (line_break == tova_pix_nil)
        return tova_pix_nil;
    if (out_line_break)
        *out_line_break = line_break;
    // The break shows in the inline it sits in; that inline stays its own
    // element's, whose style it carries.
    EditItem<TEditorElementItem>(self, element, [&](TEditorElementItem* r) {
        r->fBindType = TOVA_EDITOR_BIND_LINEBREAK;
        r->fBox = inline_pix;
    });
    return element;
}

// ---- Element ends ---------------------------------------------------------------------
namespace {

// The block's only child is a paragraph that holds nothing but its outside
// list marker.
bool OnlyAMarker(TPageEditor* self, tova_pix block)
{
    const tova_pix para = TTree_FirstChild(&self->fTree, block);
    return IsType(self, para, TOVA_EDITOR_TYPEID_PARAGRAPH) && TTree_Next(&self->fTree, para) == tova_pix_nil &&
           TPageEditor_IsMarkerOnlyParagraph(self, para);
}

// The close marker's width is the inline's right edge; both markers are as
// high as the inline's borders, paddings and font.
void SetCloseEdges(TPageEditor* self, tova_pix inline_pix, tova_pix close)
{
    const tova_pix style_ref = ReadItem<TEditorInlineItem>(self, inline_pix).fStyle;
    TEditorInlineStyle style;
    TPageEditor_CopyStyleEx(self, style_ref, &style, TOVA_EDITOR_STYLEEX_INLINE);
    const int32_t width =
        style.fMargin[TOVA_STYLE_RIGHT] + style.fBorderWidth[TOVA_STYLE_RIGHT] + style.fPadding[TOVA_STYLE_RIGHT];
    const int32_t height = style.fBorderWidth[TOVA_STYLE_TOP] + style.fBorderWidth[TOVA_STYLE_BOTTOM] +
                           style.fPadding[TOVA_STYLE_TOP] + style.fPadding[TOVA_STYLE_BOTTOM] + style.fAscent +
                           style.fDescent;
    EditItem<TEditorCloseInlineItem>(self, close, [&](TEditorCloseInlineItem* r) {
        r->fRect[2] = width;
        r->fRect[3] = height;
    });
}

}  // namespace

tova_bool TPageEditor_CloseElement(TPageEditor* self, tova_pix in_element)
{
    const TEditorElementItem element = ReadItem<TEditorElementItem>(self, in_element);
    const tova_pix box = element.fBox;
    if (box == tova_pix_nil)
        return tova_true;
    const uint32_t id = TPageEditor_ItemTypeID(self, box);
    if (id == TOVA_EDITOR_TYPEID_INLINE) {
        if (element.fBindType == TOVA_EDITOR_BIND_LINEBREAK)
            return tova_true;
        tova_pix para = tova_pix_nil;
        tova_pix parent_inline = tova_pix_nil;
        if (!TPageEditor_ParagraphForAppend(self, TTree_Parent(&self->fTree, in_element), &para, &parent_inline))
            return tova_false;
        const tova_pix close = TPageEditor_AppendCloseInline(self, para, tova_pix_nil, box);
        if (close == tova_pix_nil)
            return tova_false;
        SetCloseEdges(self, box, close);
        return tova_true;
    }
    CloseLastParagraph(self, box);
    if (id == TOVA_EDITOR_TYPEID_BLOCK && element.fBindType == TOVA_EDITOR_BIND_MARQUEE)
        return RegisterMarqueeTargets(self, in_element, box);
    if (id == TOVA_EDITOR_TYPEID_BLOCK && element.fBindType == TOVA_EDITOR_BIND_LISTITEM &&
        OnlyAMarker(self, box))
        return TPageEditor_BuildLineBreak(self, in_element, TOVA_STYLE_ENUM_NONE, nullptr) != tova_pix_nil;
    return tova_true;
}

// ---- List markers ---------------------------------------------------------------------
void TPageEditor_FormatListMarker(TPageEditor*, int32_t in_list_style_type, int32_t in_ordinal, char* out_buffer,
                                  int32_t* out_length)
{
    int32_t length;
    switch (in_list_style_type) {
    case TOVA_STYLE_ENUM_DECIMAL_LEADING_ZERO:
        length = 0;
        if (in_ordinal >= 0 && in_ordinal <= 9)
            out_buffer[length++] = '0';
        length += tova_format_dec(out_buffer + length, in_ordinal);
        break;
    case TOVA_STYLE_ENUM_LOWER_ALPHA:
    case TOVA_STYLE_ENUM_LOWER_LATIN: length = tova_format_lower_alpha(out_buffer, in_ordinal); break;
    case TOVA_STYLE_ENUM_UPPER_ALPHA:
    case TOVA_STYLE_ENUM_UPPER_LATIN: length = tova_format_upper_alpha(out_buffer, in_ordinal); break;
    case TOVA_STYLE_ENUM_LOWER_ROMAN: length = tova_format_lower_roman(out_buffer, in_ordinal); break;
    case TOVA_STYLE_ENUM_UPPER_ROMAN: length = tova_format_upper_roman(out_buffer, in_ordinal); break;
    default: length = tova_format_dec(out_buffer, in_ordinal); break;
    }
    out_buffer[length++] = '.';
    *out_length = length;
}

tova_pix TPageEditor_AppendOwnBlock(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                    int32_t in_bind_type)
{
    if (in_box_type & TOVA_EDITOR_BOX_FLOATMASK)
        return TPageEditor_AppendFloatBlock(self, in_element, in_box_type, in_bind_type);
    if ((in_box_type & TOVA_EDITOR_BOX_POSMASK) >= TOVA_EDITOR_BOX_POS_ABSOLUTE)
        return TPageEditor_AppendPositionedBlock(self, in_element, in_box_type, in_bind_type);
    return TPageEditor_AppendFlowBlock(self, in_element, in_box_type, in_bind_type);
}

tova_pix TPageEditor_NewBoundInline(TPageEditor* self, tova_pix in_holder, tova_pix in_element, int32_t in_bind_type,
                                    tova_pix* out_para)
{
    tova_pix parent_inline = tova_pix_nil;
    *out_para = tova_pix_nil;
    if (!TPageEditor_ParagraphForAppend(self, in_holder, out_para, &parent_inline))
        return tova_pix_nil;
    const tova_pix inline_pix = TPageEditor_NewChildInline(self, parent_inline, tova_pix_nil);
    if (inline_pix != tova_pix_nil)
        TPageEditor_BindInline(self, in_element, in_bind_type, inline_pix);
    return inline_pix;
}

}  // namespace tova2
