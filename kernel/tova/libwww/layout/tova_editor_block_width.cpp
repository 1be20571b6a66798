// Block width information: what the table width computation reads of one box, chosen by block type and box code.
#include <climits>

#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

using editorsteps::TypeOf;
using editorsteps::Parent;
using editorsteps::Max;

// The width computations, each reading one kind of box.
enum class WidthKind : uint8_t {
    kNone,           // a broken invariant: nothing is filled
    kGeneral,        // the box as its own style gives it
    kContentSized,   // a float or inline block: its style, and the widths of its content
    kTable,          // the block of an inline or floated table, or an element's table wrapper: its table's widths
    kRoot,           // the root block: the general one, as wide as the page layout's content
};

WidthKind WidthKindOf(int32_t type, int32_t code, uint32_t block_flag, bool anonymous)
{
    switch (type) {
    // Positioned boxes, captions, cells, the inner blocks of marquees and
    // scroll boxes, and blocks in the flow with any box code.
    case 16: case 24: case 28: case 128: case 240: case 256: case 264: case 268: case 272: case 288: case 304:
        return WidthKind::kGeneral;
    case 17: case 18:
        if (block_flag & TOVA_EDITOR_BLOCK_REPEATBOX) return WidthKind::kGeneral;
        if (code == TOVA_EDITOR_BIND_FLOATBLOCK) return WidthKind::kContentSized;
        if (code == TOVA_EDITOR_BIND_FLOATTABLE) return WidthKind::kTable;
        return WidthKind::kNone;
    case 32: return code == TOVA_EDITOR_BIND_INLINETABLE ? WidthKind::kTable : WidthKind::kContentSized;
    case 96: return anonymous ? WidthKind::kGeneral : WidthKind::kTable;
    case 80: return WidthKind::kRoot;
    default: return WidthKind::kNone;
    }
}

// The first table below a box, through its wrapper.
tova_pix TableIn(TPageEditor* e, tova_pix block)
{
    for (tova_pix c = TTree_FirstChild(&e->fTree, block); c; c = TTree_Next(&e->fTree, c)) {
        if (TypeOf(e, c) == TOVA_EDITOR_TYPEID_TABLE) return c;
        if (TypeOf(e, c) == TOVA_EDITOR_TYPEID_BLOCK)
            for (tova_pix t = TTree_FirstChild(&e->fTree, c); t; t = TTree_Next(&e->fTree, t))
                if (TypeOf(e, t) == TOVA_EDITOR_TYPEID_TABLE) return t;
    }
    return tova_pix_nil;
}

}  // namespace

tova_bool TPageEditor_BlockWidthInfo(TPageEditor* editor, tova_pix context, tova_pix item,
                                     TPageEditorBlockWidths* out_widths, TPageEditorBlockBoxInfo* out_info)
{
    (void)context;  // every box of the tree is read the same in any context
    if (TypeOf(editor, item) != TOVA_EDITOR_TYPEID_BLOCK) return tova_false;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(editor, item);
    const bool anonymous = (TPageEditor_ItemVariantFlag(editor, item) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS) != 0;
    const int32_t code = b.fElement ? TPageEditor_ElementBindType(editor, b.fElement) : TOVA_EDITOR_BIND_NONE;
    const WidthKind kind = WidthKindOf(b.fBlockType, code, b.fBlockFlag, anonymous);
    TOVA_ASSERT_MSG(kind != WidthKind::kNone && kind != WidthKind::kRoot, "the width of a block of an unexpected kind");
    if (kind == WidthKind::kNone) return tova_false;

    TPageEditorBlockBoxInfo info{};
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, item);
    for (int32_t side = 0; side < 4; ++side) {
        info.fMargin[side] = b.fMargin[side];
        info.fBorderWidth[side] = box->fBorderWidth[side];
        info.fPadding[side] = box->fPadding[side];
    }
    TPageEditorBlockWidths widths{-1, box->fMinWidth, box->fMaxWidth, 0, 0};
    TPageEditor_UnlocateBlockBoxStyle(editor, item);
    info.fLink = tova_pix_nil;
    info.fBorderBox = (b.fBlockFlag & TOVA_EDITOR_BLOCK_BORDERBOX) ? tova_true : tova_false;
    // A width in pixels counts; a percentage needs the room the table is still choosing.
    widths.fWidth = TPageEditor_StyledBlockWidth(editor, item);
    switch (kind) {
    case WidthKind::kContentSized: {
        const tova_pix base = Parent(editor, item);
        if (TypeOf(editor, base) == TOVA_EDITOR_TYPEID_FLOATBASE)
            (void)TPageEditor_FloatWidths(editor, base, &widths.fContentMin, &widths.fContentMax);
        break;
    }
    case WidthKind::kTable:
        if (const tova_pix table = TableIn(editor, item))
            if (!TPageEditor_TableWidths(editor, table, &widths.fContentMin, &widths.fContentMax)) return tova_false;
        break;
    case WidthKind::kRoot:
        if (editor->fPageLayout) widths.fWidth = Max(editor->fPageLayout->fContentWidth, 0);
        break;
    case WidthKind::kGeneral:
    case WidthKind::kNone: break;
    }
    widths.fContentMax = Max(widths.fContentMax, widths.fContentMin);
    if (out_widths) *out_widths = widths;
    if (out_info) *out_info = info;
    return tova_true;
}
