// Stand-ins of the style-sheet parser's settings that the layout reads.
#include "tova/libwww/layout/tova_layout_neighbours.h"

#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_page_layout_neighbours.h"
#include "tova/libwww/layout/tova_editor_item.h"

#include <cstring>

namespace tova2 {

int32_t TCSSParser_MarqueeSpeed(const TCSSParser*, int32_t which)
{
    static const int32_t kSpeeds[3] = {3, 6, 12};
    return which >= 0 && which < 3 ? kSpeeds[which] : kSpeeds[TOVA_MARQUEE_SPEED_NORMAL];
}

namespace {

constexpr int32_t kFontItems = 64;
TPageFontItem gFonts[kFontItems];
int32_t gFontCount = 0;

int32_t StepPixels(int32_t step)
{
    static const int32_t kSteps[] = {9, 10, 13, 16, 18, 24, 32};  // -8 to -2
    if (step < -8)
        step = -8;
    if (step > -2)
        step = -2;
    return kSteps[step + 8];
}

bool SameRequest(const TPageFontItem& item, uint32_t family, const TElementFontStyle* request)
{
    return item.fFamily == family && item.fRequest.fFontSize == request->fFontSize &&
           item.fRequest.fStyle == request->fStyle && item.fRequest.fWeight == request->fWeight;
}

}  // namespace

uint32_t TPageDepot_FindFont(TPageDepot*, uint32_t family, const TElementFontStyle* request, int32_t)
{
    for (int32_t i = 0; i < gFontCount; ++i)
        if (SameRequest(gFonts[i], family, request))
            return uint32_t(i + 1);
    if (gFontCount == kFontItems)
        return 0;
    TPageFontItem& item = gFonts[gFontCount];
    item = TPageFontItem{};
    item.fFamily = family;
    item.fRequest = *request;
    item.fSizeWord = request->fFontSize;
    int32_t px = request->fFontSize < 0 ? StepPixels(request->fFontSize) : request->fFontSize;
    if (px == 0)
        px = 1;
    item.fMetrics[0] = px * 4 / 5;
    item.fMetrics[1] = px - item.fMetrics[0];
    item.fMetrics[2] = px;
    item.fMetrics[3] = px / 2;
    item.fWeight = request->fWeight;
    return uint32_t(++gFontCount);
}

tova_bool TPageDepot_FontItem(TPageDepot*, uint32_t font, TPageFontItem* out_item)
{
    if (font == 0 || font > uint32_t(gFontCount))
        return tova_false;
    *out_item = gFonts[font - 1];
    return tova_true;
}

int32_t TPageDepot_NewBackgroundImage(TPageDepot*, uint32_t url, tova_pix, uint32_t* out_image)
{
    *out_image = url;
    return 0;
}

// The view's document width starts as its canvas width.
int32_t TPageLayout_LayoutWidth(const TPageLayout* layout) { return layout ? layout->fDocWidth : 0; }

int32_t TPageEditor_VisibilityHook(TPageEditor*, const TElementStyleView* view)
{
    return TElementStyle_Visibility(view);
}

int32_t TPageEditor_PositionHook(TPageEditor*, const TElementStyleView* view)
{
    return TElementStyle_Position(view);
}

void TPageLayout_SetBackground(TPageLayout* layout, tova_pix in_ex_style, uint32_t in_color)
{
    if (!layout)
        return;
    layout->fCanvasStyle = in_ex_style;
    layout->fCanvasColor = in_color;
}

void TPageDepot_SetImageItem(TPageDepot*, uint32_t, tova_pix) {}

tova_bool TPageEditor_ApplyBlockInlineStyle(TPageEditor*, tova_pix, tova_pix) { return tova_true; }

tova_bool TPageEditor_ApplyInlineElementStyle(TPageEditor*, tova_pix) { return tova_true; }

tova_bool TPageEditor_ApplyInlineImageStyle(TPageEditor*, tova_pix, tova_pix) { return tova_true; }

tova_bool TPageEditor_ApplyInlineBlockStyle(TPageEditor*, tova_pix) { return tova_true; }

tova_bool TPageEditor_ApplyMarkerStyle(TPageEditor*, tova_pix, tova_pix) { return tova_true; }

void TPageEditor_OffsetToFloatBase(TPageEditor* editor, tova_pix in_pix, int32_t* out_x, int32_t* out_y)
{
    *out_x = *out_y = 0;
    for (tova_pix p = in_pix; p != tova_pix_nil; p = TTree_Parent(&editor->fTree, p)) {
        int32_t x = 0, y = 0;
        switch (TPageEditor_ItemTypeID(editor, p)) {
        case TOVA_EDITOR_TYPEID_FLOATBASE: return;
        case TOVA_EDITOR_TYPEID_BLOCK: {
            TEditorBlockItem r;
            std::memcpy(&r, TTree_LockItem(&editor->fTree, p), sizeof(r));
            TTree_UnlockItem(&editor->fTree, p);
            x = r.fX;
            y = r.fY;
            break;
        }
        case TOVA_EDITOR_TYPEID_PARAGRAPH: {
            TEditorParagraphItem r;
            std::memcpy(&r, TTree_LockItem(&editor->fTree, p), sizeof(r));
            TTree_UnlockItem(&editor->fTree, p);
            x = r.fX;
            y = r.fY;
            break;
        }
        default: break;
        }
        *out_x += x;
        *out_y += y;
    }
}

int32_t TPageEditor_TableOuterBottom(TPageEditor* editor, tova_pix in_table)
{
    int32_t y;
    std::memcpy(&y, &static_cast<const TEditorTableItem*>(TTree_LockItem(&editor->fTree, in_table))->fY, sizeof(y));
    TTree_UnlockItem(&editor->fTree, in_table);
    return y;
}

tova_bool TPageEditor_ApplyTableStyle(TPageEditor*, tova_pix) { return tova_true; }
tova_bool TPageEditor_ApplyCaptionStyle(TPageEditor*, tova_pix) { return tova_true; }
tova_bool TPageEditor_ApplyCellStyle(TPageEditor*, tova_pix) { return tova_true; }
tova_bool TPageEditor_ApplyColGroupStyle(TPageEditor*, tova_pix) { return tova_true; }
tova_bool TPageEditor_ApplyColStyle(TPageEditor*, tova_pix) { return tova_true; }

int32_t TPageDepot_FindImage(TPageDepot*, uint32_t url, uint32_t* out_image)
{
    *out_image = url;
    return 0;
}

uint32_t TPageEditor_PrefFlags(TPageEditor*) { return 0; }

tova_bool TPageEditor_ApplyMarqueeStyle(TPageEditor*, tova_pix) { return tova_true; }

uint32_t TPageEditor_ElementFocusTarget(TPageEditor* editor, tova_pix in_element, const TEditorFocusInfo*)
{
    auto* r = static_cast<TEditorElementItem*>(TTree_LockItem(&editor->fTree, in_element));
    uint32_t target = uint32_t(r->fEventTarget);
    TTree_UnlockItem(&editor->fTree, in_element);
    if (target != 0 || !editor->fPageDepot)
        return target;
    target = TPageDepot_NewEventTarget(editor->fPageDepot, in_element, 0, 0);
    r = static_cast<TEditorElementItem*>(TTree_LockItem(&editor->fTree, in_element));
    r->fEventTarget = int32_t(target);
    TTree_UnlockItem(&editor->fTree, in_element);
    return target;
}

}  // namespace tova2
