// Pane selection: the page's selected part written as HTML, for the host's copy.
#include "tova/libwww/browser/tova_browser_panequery.h"

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/netdoc/tova_outline_write.h"

namespace {

// The document item a selection end stands in: for a text of the page the
// document's text item that holds its start, else (or when none does) the
// document element of the layout element whose box it is (or of that text).
tova_pix DocumentItemOf(TPageEditor* editor, TPageOutline* outline, tova_pix item)
{
    // A selection end gives a box, so the layout tree is searched from its root for the text node
    // or element that owns this box. The callback answers 1 on the match.
    const tova_pix owner = TPageEditor_WalkDown(editor, editor->fElementRoot, [editor, item](tova_pix pix) {
        const int32_t type = TPageEditor_ItemTypeID(editor, pix);
        const tova_pix box = type == TOVA_EDITOR_TYPEID_TEXTNODE ? TPageEditor_Read(editor, pix, &TEditorTextNode::fBox)
                             : type == TOVA_EDITOR_TYPEID_ELEMENT ? TPageEditor_Read(editor, pix, &TEditorElement::fBox)
                                                                  : tova_pix_nil;
        return box == item ? 1 : 0;
    });
    tova_pix container = tova_pix_nil;
    // Starts at the owner itself and climbs past text nodes, and past elements without a document
    // node, to the nearest element that has one.
    for (tova_pix at = owner; at && !container; at = TTree_Parent(&editor->fTree, at))
        if (TPageEditor_ItemTypeID(editor, at) == TOVA_EDITOR_TYPEID_ELEMENT)
            container = TPageEditor_Read(editor, at, &TEditorElement::fDocNode);
    // Only a text box can be narrowed down to a text item; for anything else the container is
    // already the answer, or nil when none was found.
    if (!container || TPageEditor_ItemTypeID(editor, item) != TOVA_EDITOR_TYPEID_TEXT)
        return container;
    const int32_t start = TPageEditor_CopyOf<TEditorText>(editor, item).fStart;
    TTree* tree = &outline->fTree;
    // A walk in document order kept inside the container: children first, then the next sibling,
    // then the nearest ancestor's next sibling.
    for (tova_pix at = TTree_FirstChild(tree, container); at;) {
        int32_t offset = 0, length = 0;
        // The range is half open: a text at offset 100 with length 20 holds start 119 but not 120,
        // so neighbouring texts never both claim a start.
        if (TPageOutline_ItemTypeID(outline, at) == TOVA_OUTLINE_TYPEID_TEXT &&
            TPageOutline_TextRange(outline, at, &offset, &length) && start >= offset && start < offset + length)
            return at;
        if (tova_pix child = TTree_FirstChild(tree, at)) {
            at = child;
            continue;
        }
        // Climbs until an item has a next sibling. Stopping at the container keeps the container's
        // own siblings out of the search.
        while (at && at != container && !TTree_Next(tree, at))
            at = TTree_Parent(tree, at);
        at = at && at != container ? TTree_Next(tree, at) : tova_pix_nil;
    }
    return container;
}

}  // namespace

int32_t TBrowserPane_SelectionHTML(TBrowserPane* pane, TString* out)
{
    *out = tova_vhandle_nil;
    constexpr uint32_t kMade = TOVA_PANE_STARTED | TOVA_PANE_PAGEMAKER_DONE;
    TPageOutline* outline = TBrowserPane_Outline(pane);
    TBrowserPageParts* parts = pane ? TBrowserPane_PageParts(pane) : nullptr;
    // Both bits of kMade are required, hence the comparison with the mask instead of a test for
    // nonzero. The parts are tested first, so the flags are not read through a null pane.
    if (!parts || !outline || (pane->fPage.fFlags & kMade) != kMade)
        return -1;
    TPageEditor* editor = &parts->fLayout.fEditor;
    const TPageEditorSelectionEnd& anchor = editor->fSelection[0];
    const TPageEditorSelectionEnd& focus = editor->fSelection[1];
    // The selection is empty only if the item and both offsets agree; two ends in one item with
    // different offsets still go on.
    if (!anchor.fItem || !focus.fItem ||
        (anchor.fItem == focus.fItem && anchor.fOffsets[0] == focus.fOffsets[0] &&
         anchor.fOffsets[1] == focus.fOffsets[1]))
        return -5;
    // The ends name layout nodes; their boxes lead to the document's nodes.
    TEditorDrawPos anchor_box{}, focus_box{};
    TPageEditor_SelectionBoxPos(editor, &anchor, &anchor_box);
    TPageEditor_SelectionBoxPos(editor, &focus, &focus_box);
    tova_pix first = DocumentItemOf(editor, outline, anchor_box.fPix);
    tova_pix last = DocumentItemOf(editor, outline, focus_box.fPix);
    if (!first || !last)
        return -5;
    const int32_t order = TTree_CompareOrder(&outline->fTree, first, TOVA_DOWN, last, TOVA_DOWN);
    TOVA_ASSERT_MSG(order != TOVA_TREE_ORDER_NONE, "selection ends of one tree");
    if (order == TOVA_TREE_ORDER_NONE)
        return -5;
    // Anchor and focus follow the user's selecting, not the document. If the anchor's item comes
    // after the focus's, they are exchanged, as the writer takes the first and the last.
    if (order == TOVA_TREE_ORDER_SECOND) {
        const tova_pix swap = first;
        first = last;
        last = swap;
    }
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    // The writer is given document items without the offsets inside them; two ends within one text
    // item arrive as the same item twice. Its result code is passed on as it is.
    return TPageOutline_WriteHTML(outline, first, last, TOVA_OUTLINEWRITE_OUTER, out);
}
