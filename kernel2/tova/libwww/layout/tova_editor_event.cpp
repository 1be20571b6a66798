// The layout's side of page events and focus targets. Records are copied
// out of the tree: events may run scripts that change it.
#include "tova/libwww/layout/tova_editor_event.h"

#include <climits>

#include "tova/libwww/layout/tova_editor_draw_private.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_layout.h"

namespace tova2 {

namespace {

tova_pix InlineElement(TPageEditor* self, tova_pix in_inline)
{
    return in_inline ? TEditorDraw_Read<TEditorInlineItem>(self, in_inline).fElement : tova_pix_nil;
}

bool IsReplaced(uint32_t type)
{
    return type == TOVA_EDITOR_TYPEID_IMAGE || type == TOVA_EDITOR_TYPEID_INPUT || type == TOVA_EDITOR_TYPEID_EMBED ||
           type == TOVA_EDITOR_TYPEID_IFRAME;
}

// The replaced words every replaced item begins with.
TEditorReplacedWords ReplacedWords(TPageEditor* self, tova_pix in_item)
{
    return TEditorDraw_Read<TEditorIFrameItem>(self, in_item).fReplaced;
}

int32_t ClampScroll(int32_t at, int32_t delta, int32_t page, int32_t view)
{
    const int64_t last = int64_t(page) - view;
    int64_t place = int64_t(at) + delta;
    if (place > last)
        place = last;
    if (place < 0)
        place = 0;
    return int32_t(place);
}

}  // namespace

tova_pix TPageEditor_HitTargetElement(TPageEditor* self, tova_pix in_hit, int32_t, int32_t, tova_bool)
{
    TTree* tree = &self->fTree;
    switch (TPageEditor_ItemTypeID(self, in_hit)) {
    case TOVA_EDITOR_TYPEID_IFRAME:
    case TOVA_EDITOR_TYPEID_INPUT:
    case TOVA_EDITOR_TYPEID_EMBED:
    case TOVA_EDITOR_TYPEID_IMAGE:
        return InlineElement(self, ReplacedWords(self, in_hit).fInline);
    case TOVA_EDITOR_TYPEID_BLOCK:
        return TEditorDraw_ReadBlock(self, in_hit).fElement;
    case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: {
        const tova_pix parent = TTree_Parent(tree, in_hit);
        TOVA_ASSERT_MSG(parent != tova_pix_nil, "parent_pix != tova_pix_nil");
        if (!parent)
            return tova_pix_nil;
        return InlineElement(self, TEditorDraw_Read<TEditorTextItem>(self, parent).fInline);
    }
    case TOVA_EDITOR_TYPEID_MARQUEE:
        return TEditorDraw_ReadBlock(self, TTree_Parent(tree, in_hit)).fElement;
    default:
        TOVA_ASSERT_MSG(false, "tova_false");
        return tova_pix_nil;
    }
}

void TPageEditor_ResetBounds(TEditorBoundsCollector* self, uint32_t in_mode)
{
    TOVA_ASSERT_MSG(in_mode != 0, "self->fFlag != TOVA_FLAG_NONE");
    self->fFlag = in_mode;
    self->fFirstX = INT_MIN;
    self->fMinTop = INT_MAX;
    TRect_SetXYWH(&self->fRect, 0, 0, 0, 0);
}

void TPageEditor_ImageFocusRect(TPageEditor* self, tova_pix in_image, int32_t in_width, TRect* inout_rect,
                                TRect* out_outline)
{
    TEditorInlineStyle style{};
    TPageEditor_CopyStyleEx(self, TEditorDraw_Read<TEditorInlineItem>(self, ReplacedWords(self, in_image).fInline).fStyle,
                            &style, TOVA_EDITOR_STYLEEX_INLINE);
    const int32_t* b = style.fBorderWidth;
    TRect_InsetEdges(inout_rect, b[0], b[1], b[2], b[3]);
    if (in_width > 0) {
        const int32_t dx = inout_rect->fWidth / 2 < in_width ? inout_rect->fWidth / 2 : in_width;
        const int32_t dy = inout_rect->fHeight / 2 < in_width ? inout_rect->fHeight / 2 : in_width;
        TRect_Inset(inout_rect, dx, dy);
    }
    if (out_outline) {
        *out_outline = *inout_rect;
        TRect_Inset(out_outline, -in_width, -in_width);
    }
}

tova_bool TPageEditor_IsRectInScrolledView(TPageEditor* self, const TRect* in_rect, int32_t dx, int32_t dy)
{
    const TPageLayout* layout = self->fPageLayout;
    if (!layout)
        return 0;
    const int32_t width = TPageLayout_VisibleWidth(layout);
    const int32_t height = TPageLayout_VisibleHeight(layout);
    const TRect view{ClampScroll(layout->fScrollX, dx, layout->fDocWidth, width),
                     ClampScroll(layout->fScrollY, dy, layout->fDocHeight, height), width, height};
    return TEditorDraw_Meets(view, *in_rect);
}

tova_bool TPageEditor_ObjectBounds(TPageEditor* self, tova_pix in_item, TRect* out_rect)
{
    const uint32_t type = TPageEditor_ItemTypeID(self, in_item);
    TOVA_ASSERT_MSG(IsReplaced(type),
                    "item->uObject.fType->fID == TOVA_EDITOR_TYPEID_IMAGE || item->uObject.fType->fID == "
                    "TOVA_EDITOR_TYPEID_INPUT || item->uObject.fType->fID == TOVA_EDITOR_TYPEID_EMBED || "
                    "item->uObject.fType->fID == TOVA_EDITOR_TYPEID_IFRAME");
    TRect_SetXYWH(out_rect, 0, 0, 0, 0);
    if (!IsReplaced(type))
        return 0;
    const TEditorReplacedWords words = ReplacedWords(self, in_item);
    if (words.fRect[1] == INT_MIN)
        return 0;
    TRect_SetXYWH(out_rect, words.fRect[0], words.fRect[1], words.fRect[2], words.fRect[3]);
    (void)TPageEditor_ItemPagePosition(self, TTree_Parent(&self->fTree, in_item), &out_rect->fX, &out_rect->fY);
    return 1;
}

tova_bool TPageEditor_IsObjectInRect(TPageEditor* self, tova_pix in_inline, const TRect* in_rect)
{
    const auto inline_item = TEditorDraw_Read<TEditorInlineItem>(self, in_inline);
    const tova_pix object = inline_item.fParaItem;
    if (!object || !IsReplaced(TPageEditor_ItemTypeID(self, object)))
        return 0;
    TEditorInlineBoxStyle box{};
    box.fVisibility = TOVA_STYLE_ENUM_VISIBLE;
    if (inline_item.fBoxStyle)
        TPageEditor_CopyStyleEx(self, inline_item.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_INLINEBOX);
    if (box.fVisibility != TOVA_STYLE_ENUM_VISIBLE)
        return 0;
    const TEditorReplacedWords words = ReplacedWords(self, object);
    if (words.fRect[1] == INT_MIN)
        return 0;
    TRect content{words.fRect[0] + words.fEdgeLeft, words.fRect[1] + words.fEdgeTop, words.fContentWidth,
                  words.fContentHeight};
    (void)TPageEditor_ItemPagePosition(self, TTree_Parent(&self->fTree, object), &content.fX, &content.fY);
    return TEditorDraw_Meets(content, *in_rect);
}

}  // namespace tova2
