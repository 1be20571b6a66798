// Layout tree: taking a laid-out page's boxes down (see the header).
#include "tova/libwww/layout/tova_editor_takedown.h"

#include <cstring>

#include "tova/libwww/depot/tova_depot_image_draw.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_mutation.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// The element bits that speak of a box or of generated children; the
// cursor and the link marks stay with the element.
constexpr uint16_t kBoxBits = 0x40 | 0x80 | 0x0F;

// What a freed element item held outside the tree: its event target and its two styles.
void ReleaseElement(TPageEditor* editor, tova_pix element)
{
    // Its item may come back as another element's.
    TPageEditor_ForgetBlockElements(editor);
    TEditorElement record = TPageEditor_CopyOf<TEditorElement>(editor, element);
    if (record.fEventTarget && editor->fPageDepot)
        TPageDepot_RemoveEventTarget(editor->fPageDepot, record.fEventTarget);
    if (TElementStyleStore* store = TPageEditor_StyleStore(editor)) {
        auto* el = TPageEditor_LockAs<TEditorElement>(editor, element);
        el->fEventTarget = tova_pix_nil;
        TElementStyleRef_Release(&el->fDeclaredStyle, store);
        TElementStyleRef_Release(&el->fComputedStyle, store);
        TPageEditor_Unlock(editor, element);
    }
}

void FreeSubtree(TPageEditor* editor, tova_pix top);

// Items that hang beside the tree on a box (a block's root inline, a
// paragraph's line root, a float base's float root, the overhang records)
// go with the box.
void FreeAside(TPageEditor* editor, tova_pix item)
{
    if (item != tova_pix_nil && !TTree_IsChained(&editor->fTree, item) && item != TTree_Root(&editor->fTree))
        FreeSubtree(editor, item);
}

// The overhang records carry no item header: they are counted under their own index.
void FreeRecord(TPageEditor* editor, tova_pix record)
{
    if (record == tova_pix_nil || TTree_IsChained(&editor->fTree, record))
        return;
    if (editor->fItemCounts && editor->fItemCounts[TOVA_EDITOR_STATS_BLOCKINFOEX] > 0)
        --editor->fItemCounts[TOVA_EDITOR_STATS_BLOCKINFOEX];
    TTree_Remove(&editor->fTree, record);
}

void Tidy(TTree*, tova_pix item, void* user)
{
    auto* e = static_cast<TPageEditor*>(user);
    TPageEditor_UncountItem(e, item);
    switch (TPageEditor_ItemTypeID(e, item)) {
    case TOVA_EDITOR_TYPEID_ELEMENT:
        ReleaseElement(e, item);
        break;
    case TOVA_EDITOR_TYPEID_BLOCK: {
        const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, item);
        FreeAside(e, b.fInline);
        FreeRecord(e, b.fOverhang);
        break;
    }
    case TOVA_EDITOR_TYPEID_PARAGRAPH: {
        const TEditorParagraph p = TPageEditor_CopyOf<TEditorParagraph>(e, item);
        FreeAside(e, p.fLineRoot);
        FreeRecord(e, p.fOverhang);
        break;
    }
    case TOVA_EDITOR_TYPEID_TABLE: {
        // Its grid's record and its overhangs hang beside it.
        const tova_pix info = TPageEditor_TableInfoOf(e, item);
        if (info != tova_pix_nil)
            TPageEditor_FreeTableInfo(e, info);
        if (info != tova_pix_nil && !TTree_IsChained(&e->fTree, info))
            TTree_Remove(&e->fTree, info);
        FreeRecord(e, tova_pix(uint32_t(TPageEditor_TableWord(e, item, TOVA_EDITOR_TABLE_OVERHANG))));
        break;
    }
    case TOVA_EDITOR_TYPEID_FLOATBASE:
        FreeAside(e, TPageEditor_Read(e, item, &TEditorFloatBase::fFloatRoot));
        break;
    default:
        break;
    }
}

// Every item of the subtree gives back what it holds as the subtree goes.
void FreeSubtree(TPageEditor* editor, tova_pix top) { TTree_TidyRemove(&editor->fTree, top, Tidy, editor); }

}  // namespace

void TPageEditor_FreeItem(TPageEditor* editor, tova_pix item)
{
    if (item != tova_pix_nil)
        FreeSubtree(editor, item);
}

void TPageEditor_KeepElementItem(TPageEditor* editor, tova_pix element)
{
    if (element == tova_pix_nil || TPageEditor_ItemTypeID(editor, element) != TOVA_EDITOR_TYPEID_ELEMENT)
        return;
    if (TTree_IsChained(&editor->fTree, element))
        TTree_Unchain(&editor->fTree, element);
    TPageEditor_EditAs<TEditorElement>(editor, element, [](TEditorElement* el) {
        el->fBox = tova_pix_nil;
        el->fBindType = 0;
        el->fElementFlag = uint16_t(el->fElementFlag & ~kBoxBits);
    });
}

void TPageEditor_TakeDownLayout(TPageEditor* editor, const tova_pix* kept, int32_t count)
{
    TTree* tree = &editor->fTree;
    const tova_pix root = TTree_Root(tree);
    if (root == tova_pix_nil)
        return;
    TPageEditor_ForgetContainerRuns(editor);
    // What a kept item still has under it is not the document's: text
    // nodes and generated content are made again with their parent.
    for (int32_t i = 0; i < count; ++i)
        while (const tova_pix child = TTree_FirstChild(tree, kept[i]))
            FreeSubtree(editor, child);
    while (const tova_pix child = TTree_FirstChild(tree, root))
        FreeSubtree(editor, child);
    // The context tree stands on its own beside the element tree.
    if (editor->fContextRoot && !TTree_IsChained(tree, editor->fContextRoot))
        FreeSubtree(editor, editor->fContextRoot);
    editor->fContextRoot = tova_pix_nil;
    editor->fElementRoot = tova_pix_nil;
    editor->fPlaceBefore = tova_pix_nil;
    // The boxes that showed backgrounds are gone: their pictures are asked
    // for again as the new boxes are styled, and a fixed one no longer makes
    // every scroll redraw the whole view.
    if (editor->fPageDepot)
        TPageDepot_RemoveAllBackgroundImages(editor->fPageDepot);
    editor->fPointerElement = tova_pix_nil;
    editor->fPointerPress = 0;
    editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_DRAGGED);
    editor->fAnchorElement = tova_pix_nil;
    editor->fActiveScroll = tova_pix_nil;
    editor->fScrollDrag = editor->fScrollDragGrab = 0;
    editor->fSelection[0] = TPageEditorSelectionEnd{tova_pix_nil, {0, 0}};
    editor->fSelection[1] = TPageEditorSelectionEnd{tova_pix_nil, {0, 0}};
    editor->fFormattingContext = tova_pix_nil;
    editor->fAppendMark = {};
    editor->fContextDropMark = {};
    editor->fDirtyContexts = 0;
    editor->fFormatCtx = TPageEditorFormatCtx{};
    editor->fFormatCtx.fDirtyFromY = INT_MAX;
    editor->fFitWidth = -1;
    editor->fRewrap = {};
    editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_CONTEXTINSERTED | TOVA_EDITOR_PAGEFINISHED |
                                     TOVA_EDITOR_FORMATAPPENDEDDONE | TOVA_EDITOR_FORMAT_BLOCKED |
                                     TOVA_EDITOR_TOPTABLE_WIDTHPASS | TOVA_EDITOR_ROOTBOXCREATED |
                                     TOVA_EDITOR_BLOCKINSERTED | TOVA_EDITOR_FORMAT_FAILED);
    if (editor->fItemCounts) {
        memset(editor->fItemCounts, 0, TOVA_EDITOR_ITEM_COUNTS * sizeof(uint32_t));
        editor->fItemCounts[TOVA_EDITOR_TYPEID_ROOT] = 1;
        editor->fItemCounts[TOVA_EDITOR_TYPEID_ELEMENT] = uint32_t(count);
    }
    // Once the new boxes are formatted the view is drawn again and the focus
    // targets, timers and marquees take their new places.
    if (TPageLayout* layout = editor->fPageLayout) {
        layout->fFixedPosLayers = 0;
        layout->fFlags &= ~uint32_t(TOVA_LAYOUT_VIEW_CURRENT | TOVA_LAYOUT_TIMERS_BOUND);
    }
}

void TPageEditor_RemoveElementItem(TPageEditor* editor, tova_pix element)
{
    TTree* tree = &editor->fTree;
    if (element == tova_pix_nil || TPageEditor_ItemTypeID(editor, element) != TOVA_EDITOR_TYPEID_ELEMENT ||
        TTree_IsChained(tree, element) || TTree_Root(tree) == element ||
        TPageEditor_Read(editor, element, &TEditorElement::fBox) != tova_pix_nil)
        return;
    TPageEditor_ForgetElement(editor, element);
    // Its blinking text and marquee are kept by the document element they
    // were made for; their timers would reach this item after it went.
    if (editor->fPageDepot) {
        const tova_pix doc = TPageEditor_Read(editor, element, &TEditorElement::fDocNode);
        TPageDepot_ForgetElement(editor->fPageDepot, uintptr_t(doc ? doc : element));
    }
    FreeSubtree(editor, element);
}
