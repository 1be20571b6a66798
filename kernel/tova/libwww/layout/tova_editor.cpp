// Layout editor: the layout class defaults, the display fix-up and the editor's life per page.
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_event.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"

// ---- Layout class record ----------------------------------------------------------------------

void TPageEditor_InitClass(TPageEditorClass* klass)
{
    // Every field not named below starts as zero, so the optional procedures are nil and
    // fOlderBoxes and fOlderLineRules select no older rule. Anything stored in the record
    // beforehand is wiped, so the owner, the style procedures and the front end's hooks have to be
    // set after this call.
    memset(klass, 0, sizeof(*klass));
    klass->fFixDisplay = TPageEditor_FixDisplay;
    klass->fVisibilityOf = TPageEditor_VisibilityOf;
    klass->fEditorMaxStayTimeFG = 100;
    klass->fEditorMaxStayTimeBG = 100;
    klass->fMarqueeDefault = 6;
    klass->fReplacedWidth = 300;
    klass->fReplacedHeight = 150;
    klass->fOperatorSizes[0] = 192;
    klass->fOperatorSizes[1] = 192;
    klass->fImageGridPercent = 70;
    // The class holds only pointers to these records, one for each kind, so the editors of all
    // panes share them.
    for (int32_t kind = 0; kind < TOVA_EDITOR_STYLEEX_KINDS; ++kind)
        klass->fDefaultStyleEx[kind] = TPageEditor_DefaultStyleEx(kind);
    klass->fEventTargetOf = TPageEditor_EventTargetOf;
    klass->fResetFormatContexts = TPageEditor_ResetFormatContexts;
}

namespace {

// A pane whose style hook object is present but empty: the handset then keeps
// positions static and everything visible where the layout options ask for it.
tova_bool HookIsEmpty(const TPageEditor* editor, uint32_t option)
{
    const TBrowserPane* pane = editor ? editor->fPane : nullptr;
    // The option bit is tested first: without it the hook state is not asked for and the style's
    // own values stand.
    return (TBrowserPane_LayoutOptions(pane) & option) && TBrowserPane_StyleHookState(pane) == 1;
}

// Table parts: the keywords strictly between "table" and "text".
bool IsTablePart(int32_t display) { return display > TOVA_STYLE_ENUM_TABLE && display < TOVA_STYLE_ENUM_TEXT; }

}  // namespace

// Works in place on the computed values. The order is: drop the position if the hook asks for it,
// turn positioned and floated boxes into block-level ones, then test the resulting display for a
// relative table part.
void TPageEditor_FixDisplay(TPageEditor* editor, int32_t* io_display, int32_t* io_position, int32_t* io_float,
                            int32_t overflow)
{
    // An element with display none makes no box, so its position and float stay as they came in.
    if (*io_display == TOVA_STYLE_ENUM_NONE) return;
    // This has to come before the position is tested. An absolute box made static here is then
    // treated as in flow: its float is kept, and a block with hidden overflow can still become
    // SCROLL.
    if (HookIsEmpty(editor, 0x20)) *io_position = TOVA_STYLE_ENUM_STATIC;

    const int32_t display = *io_display;
    if (*io_position == TOVA_STYLE_ENUM_ABSOLUTE || *io_position == TOVA_STYLE_ENUM_FIXED) {
        // An absolute or fixed box becomes block-level and loses its float. For example, inline
        // with absolute and float left ends as block, absolute and float none, while a list item
        // keeps its display and loses only the float.
        if (display == TOVA_STYLE_ENUM_INLINE_TABLE)
            *io_display = TOVA_STYLE_ENUM_TABLE;
        else if (display != TOVA_STYLE_ENUM_LIST_ITEM && display != TOVA_STYLE_ENUM_TABLE &&
                 display != TOVA_STYLE_ENUM_WAP_MARQUEE)
            *io_display = TOVA_STYLE_ENUM_BLOCK;
        *io_float = TOVA_STYLE_ENUM_NONE;
    } else if (*io_float != TOVA_STYLE_ENUM_NONE) {
        // A floated inline table becomes a table and a floated inline a block. Since this branch
        // comes before the overflow test, a floated block with hidden overflow stays BLOCK and
        // does not become SCROLL.
        if (display == TOVA_STYLE_ENUM_INLINE_TABLE)
            *io_display = TOVA_STYLE_ENUM_TABLE;
        else if (display != TOVA_STYLE_ENUM_LIST_ITEM && display != TOVA_STYLE_ENUM_TABLE)
            *io_display = TOVA_STYLE_ENUM_BLOCK;
    } else if (display == TOVA_STYLE_ENUM_BLOCK && overflow != TOVA_STYLE_ENUM_VISIBLE) {
        *io_display = TOVA_STYLE_ENUM_SCROLL;
    }

    // Reads the display as changed above, not the incoming one. A relative table cell in flow
    // becomes static, but the same cell with float left is already a block here and stays
    // relative.
    if (*io_position == TOVA_STYLE_ENUM_RELATIVE && IsTablePart(*io_display)) *io_position = TOVA_STYLE_ENUM_STATIC;
}

int32_t TPageEditor_VisibilityOf(TPageEditor* editor, tova_pix item, const TStyleReader* reader)
{
    // The hook's answer covers only item types with both low variant bits clear. Every other item,
    // and one without a type record, falls through to the style's own visibility.
    if (HookIsEmpty(editor, 0x40)) {
        const TEditorItemType* type = TPageEditor_ItemType(editor, item);
        if (type && (type->fVariantFlag & 3u) == 0) return TOVA_STYLE_ENUM_VISIBLE;
    }
    return TStyleReader_Visibility(reader);
}

// ---- Life cycle ---------------------------------------------------------------------------------

namespace {

// The words that a new page starts without (the editor flags and selection excepted).
void ResetPageState(TPageEditor* editor)
{
    // Shared by TPageEditor_Initialize and TPageEditor_Finalize, so that no pix of the old tree
    // outlives it in these fields.
    editor->fContextRoot = tova_pix_nil;
    editor->fElementRoot = tova_pix_nil;
    editor->fPlaceBefore = tova_pix_nil;
    editor->fPointerElement = tova_pix_nil;
    editor->fPointerPress = 0;
    editor->fDragSelecting = 0;
    // Only the drag bit goes. The other editor flags last until TPageEditor_Initialize sets the
    // whole word to zero.
    editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_DRAGGED);
    editor->fAnchorElement = tova_pix_nil;
    editor->fActiveScroll = tova_pix_nil;
    editor->fScrollDrag = editor->fScrollDragGrab = 0;
    editor->fFocusedPlugin = {};
    TPageEditor_ClearCursorPageInput(editor);
    editor->fFormattingContext = tova_pix_nil;
    // A nil fPix makes the mark unknown to TPageEditor_MarkAppendDirty, whose first climb on the
    // new page then goes all the way to the context.
    editor->fAppendMark = {};
    editor->fContextDropMark = {};
    editor->fDirtyContexts = 0;
    editor->fFormatCtx.fWalk = TTreeTraverse{tova_pix_nil, 0, 0};
    editor->fFormatCtx.fNextPixInParagraph = tova_pix_nil;
    editor->fFormatCtx.fDirtyFromY = INT_MAX;
    editor->fFitWidth = -1;
    // The switch and the threshold outlive the page; only the pending bit and the ratio start
    // again. With the switch on, the new page waits for its own first wide picture.
    editor->fImageFit.fFlag = editor->fImageFit.fOn ? 0x1u : 0u;
    editor->fImageFit.fRatio[0] = editor->fImageFit.fRatio[1] = -1;
}

}  // namespace

void TPageEditor_Construct(TPageEditor* editor, const TPageEditorClass* klass, TBrowserPane* pane)
{
    // Clears the tree and the style records too, but does not set them up: TPageEditor_Initialize
    // does that for each page.
    memset(editor, 0, sizeof(*editor));
    editor->fClass = klass;
    editor->fPane = pane;
    editor->fPageLayout = TBrowserPane_PageLayout(pane);
    editor->fPageDepot = TBrowserPane_PageDepot(pane);
    editor->fPaneWord = pane;
    editor->fBrowserWord = TBrowserPane_Browser(pane);
    editor->fContextRoot = tova_pix_nil;
    editor->fElementRoot = tova_pix_nil;
    editor->fPlaceBefore = tova_pix_nil;
    editor->fFormatCtx.fDirtyFromY = INT_MAX;
    // Set once per pane and not per page, so a gap changed later holds for the pages that follow.
    editor->fMarkerGap = TOVA_EDITOR_MARKER_GAP_DEFAULT;
    // The counters serve the item dump only: without them nothing is counted.
    TovaMemoryFromScope editor_from(TOVA_MEMFROM_TPAGEEDITOR);
    TovaMemoryFromScope debug_from(TOVA_MEMFROM_DEBUG);
    // A failed allocation is no error here, since TPageEditor_Initialize and TPageEditor_Destruct
    // both test the pointer.
    editor->fItemCounts =
        static_cast<uint32_t*>(tova_std_memory_zeroalloc(TOVA_EDITOR_ITEM_COUNTS * int32_t(sizeof(uint32_t))));
}

tova_bool TPageEditor_Initialize(TPageEditor* editor)
{
    // Set before the root item is made, which happens ahead of ResetPageState.
    editor->fContextRoot = tova_pix_nil;
    editor->fSliceOutOfTime = tova_false;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEEDITOR);
        if (!TTree_Initialize(&editor->fTree)) return tova_false;
        // The tree is already set up at this point, so a failure has to take down both before
        // returning.
        if (!TPageEditorStyleEx_Initialize(&editor->fStyleEx)) {
            TPageEditorStyleEx_Finalize(&editor->fStyleEx);
            TTree_Finalize(&editor->fTree);
            return tova_false;
        }
    }
    // Cleared before the root item is made, so that nothing counted for this page's items is lost.
    if (editor->fItemCounts) memset(editor->fItemCounts, 0, TOVA_EDITOR_ITEM_COUNTS * sizeof(uint32_t));
    const tova_pix root = TEditorItem_NewRoot(editor);
    if (!root) {
        TTree_Finalize(&editor->fTree);
        TPageEditorStyleEx_Finalize(&editor->fStyleEx);
        return tova_false;
    }
    TTree_SetRoot(&editor->fTree, root);
    // The whole word is cleared here, so the class's full-relayout bit can only be added further
    // down.
    editor->fEditorFlag = 0;
    editor->fStyleFlag = 0;
    editor->fSelection[0].fItem = tova_pix_nil;
    editor->fSelection[1].fItem = tova_pix_nil;
    ResetPageState(editor);
    if (editor->fClass && (editor->fClass->fFlags & TOVA_EDITORCLASS_FLAG_FULL_RELAYOUT))
        editor->fEditorFlag |= TOVA_EDITOR_FULL_RELAYOUT;
    return tova_true;
}

// Ends one page but leaves what TPageEditor_Construct set, so TPageEditor_Initialize can start the
// next page on the same editor.
void TPageEditor_Finalize(TPageEditor* editor)
{
    // These three calls need the tree and fContextRoot, so they come before the tree is finalized
    // and before ResetPageState sets the root to nil.
    TPageEditor_ForgetContainerRuns(editor);
    TPageEditor_ResetContextStates(editor, editor->fContextRoot);
    // A table laid out only part of the way still holds its grid.
    TPageEditor_FreeTableInfos(editor, editor->fContextRoot);
    TTree_Finalize(&editor->fTree);
    TPageEditorStyleEx_Finalize(&editor->fStyleEx);
    ResetPageState(editor);
}

// Frees only the counters; the tree and style records belong to TPageEditor_Finalize, which has to
// run first. The pointer is set to nil, so a second call does nothing.
void TPageEditor_Destruct(TPageEditor* editor)
{
    if (editor->fItemCounts) tova_std_memory_free(editor->fItemCounts);
    editor->fItemCounts = nullptr;
}

// ---- Queries ----------------------------------------------------------------------------------

tova_pix TPageEditor_AncestorOfType(TPageEditor* editor, tova_pix pix, int32_t type)
{
    // Starting at the parent leaves the item itself out, and a nil item gives nil without touching
    // the tree.
    for (tova_pix p = pix ? TTree_Parent(&editor->fTree, pix) : tova_pix_nil; p; p = TTree_Parent(&editor->fTree, p))
        if (TPageEditor_ItemTypeID(editor, p) == type) return p;
    return tova_pix_nil;
}

tova_pix TPageEditor_SelfOrAncestorOfType(TPageEditor* editor, tova_pix pix, int32_t type)
{
    if (!pix) return tova_pix_nil;
    return TPageEditor_ItemTypeID(editor, pix) == type ? pix : TPageEditor_AncestorOfType(editor, pix, type);
}

tova_bool TPageEditor_IsAncestorOf(TPageEditor* editor, tova_pix ancestor, tova_pix pix)
{
    if (!ancestor) return tova_false;
    // The walk starts at the item itself, so an item counts as its own ancestor. A nil item ends
    // the loop at once and gives false.
    for (tova_pix p = pix; p; p = TTree_Parent(&editor->fTree, p))
        if (p == ancestor) return tova_true;
    return tova_false;
}

tova_bool TPageEditor_IsElementLaidOut(TPageEditor* editor, tova_pix element)
{
    // An element with a bind type counts as laid out wherever it stands; one without has to be the
    // element root or lie below it.
    if (TPageEditor_ElementBindType(editor, element) != TOVA_EDITOR_BIND_NONE) return tova_true;
    return TPageEditor_IsAncestorOf(editor, editor->fElementRoot, element);
}

// ---- Dirty marking and the end of the page ----------------------------------------------------------

namespace {

// Sets a context's appended flag, counting it once while it is set; an
// append inside the box whose width pass runs (a table or a float base,
// `in_top_table`) is flagged too, so that the pass measures again.
void MarkContextAppended(TPageEditor* editor, tova_pix context, bool in_top_table)
{
    auto* c = TPageEditor_LockAs<TEditorContext>(editor, context);
    uint32_t flag = c->fFormatCtx.fFlag;
    // fDirtyContexts counts contexts, not appends: three appends to one context raise it by 1.
    // TPageEditor_FinishPage relies on the count to tell whether formatting is still owed.
    if (!(flag & TOVA_EDITOR_FORMATCTX_APPENDED)) {
        flag |= TOVA_EDITOR_FORMATCTX_APPENDED;
        ++editor->fDirtyContexts;
    }
    // Added even when the context was already flagged, because an earlier append may have been
    // outside the top table.
    if (in_top_table) flag |= TOVA_EDITOR_FORMATCTX_APPENDED_IN_TOPTABLE;
    c->fFormatCtx.fFlag = flag;
    TPageEditor_Unlock(editor, context);
}

}  // namespace

void TPageEditor_MarkAppendDirty(TPageEditor* editor, tova_pix pix)
{
    TOVA_ASSERT_MSG(!editor->fFormattingContext, "contexts marked dirty while a formatting pass runs");
    // The content under a marquee may have grown since its width was found.
    TPixTable_Clear(&editor->fNestMeasures);
    TTree* tree = &editor->fTree;
    // Once contexts or blocks have been inserted, the nearest context has to be found by climbing;
    // until then the root context is taken directly.
    if (editor->fEditorFlag & (TOVA_EDITOR_CONTEXTINSERTED | TOVA_EDITOR_BLOCKINSERTED)) {
        const auto& mark = editor->fAppendMark;
        // The remembered climb holds only while no formatting has begun, which may have cached
        // layouts again, and no item has been detached, which may have changed the path.
        const bool known = mark.fPix && mark.fFormats == editor->fFormatsBegun && mark.fDetaches == tree->fDetaches;
        tova_pix context = tova_pix_nil;
        bool at_mark = false;
        for (tova_pix p = pix ? TTree_Parent(tree, pix) : tova_pix_nil; p; p = TTree_Parent(tree, p)) {
            // Above the mark the cached layouts are already dropped and the context is known. A
            // second append under the same parent therefore stops at its first step, however deep
            // the nest is.
            if (known && p == mark.fPix) {
                context = mark.fContext;
                at_mark = true;
                break;
            }
            const int32_t id = TPageEditor_ItemTypeID(editor, p);
            if (id == TOVA_EDITOR_TYPEID_CONTEXT) {
                context = p;
                break;
            }
            // A float base between the item and its context contains the new content, so its
            // cached layout no longer fits. The climb goes on, as outer float bases are affected
            // too.
            if (id == TOVA_EDITOR_TYPEID_FLOATBASE) {
                TPageEditor_LockAs<TEditorFloatBase>(editor, p)->fFlag &= ~uint32_t(TOVA_EDITOR_FLOATBASE_CACHED_LAYOUT);
                TPageEditor_Unlock(editor, p);
            }
        }
        TOVA_ASSERT_MSG(context, "an item is linked where no context formats it");
        if (context) {
            const tova_pix top = TPageEditor_Read(editor, context, &TEditorContext::fFormatCtx).fTopTablePix;
            // Whether the top table is the item or lies above it: below the
            // mark only the path to it is climbed again.
            const tova_pix stop = at_mark && top == mark.fTop ? mark.fPix : context;
            // The mark's answer is reused only if the context still has the same top table;
            // otherwise the path is climbed again up to the context.
            bool in_top = at_mark && top == mark.fTop && mark.fInTop;
            for (tova_pix p = pix; top && !in_top && p && p != stop; p = TTree_Parent(tree, p))
                if (p == top) in_top = true;
            MarkContextAppended(editor, context, in_top);
            // Everything above the item's parent is done now.
            const tova_pix parent = pix ? TTree_Parent(tree, pix) : tova_pix_nil;
            // The mark is about the parent, not the item. If the item is itself the top table,
            // in_top is true for it, but its parent lies above the table and is recorded as false.
            const bool parent_in_top = in_top && pix != top;
            // Moving the mark to the parent lets the next sibling, or an item below it, end its
            // climb here.
            editor->fAppendMark = {parent, context, top, parent_in_top, editor->fFormatsBegun, tree->fDetaches};
        }
    } else if (editor->fContextRoot) {
        const tova_pix context = editor->fContextRoot;
        const tova_pix top = TPageEditor_Read(editor, context, &TEditorContext::fFormatCtx).fTopTablePix;
        bool in_top = false;
        for (tova_pix p = pix; top && p && p != context; p = TTree_Parent(tree, p))
            if (p == top) in_top = true;
        MarkContextAppended(editor, context, in_top);
    }
    // The request is cleared on every path, even when no context was found to mark.
    editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_MARKDIRTYONAPPEND);
}

namespace {

// Each paragraph that is not closed, with the element of its block; only
// captions and marquees may end a page with their paragraph open.
template <typename Visit>
void EachOpenParagraph(TPageEditor* editor, Visit visit)
{
    if (!editor->fContextRoot) return;
    TPageEditor_WalkDown(editor, editor->fContextRoot, [editor, &visit](tova_pix pix) {
        if (TPageEditor_ItemTypeID(editor, pix) != TOVA_EDITOR_TYPEID_PARAGRAPH) return 0;
        if (TPageEditor_Read(editor, pix, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_CLOSED) return 0;
        const tova_pix element = TPageEditor_EnclosingElementOfBlock(editor, pix);
        // A paragraph without an enclosing element counts as unbound, so it is visited with a nil
        // element.
        const int32_t bind = element ? TPageEditor_ElementBindType(editor, element) : TOVA_EDITOR_BIND_NONE;
        if (bind == TOVA_EDITOR_BIND_TCAPTION || bind == TOVA_EDITOR_BIND_MARQUEE ||
            bind == TOVA_EDITOR_BIND_POSITIONEDMARQUEE)
            return 0;
        visit(pix, element);
        return 0;
    });
}

}  // namespace

void TPageEditor_FinishPage(TPageEditor* editor)
{
    editor->fEditorFlag |= TOVA_EDITOR_PAGEFINISHED;
    // A walk cut off by its time slice goes on in a later pass, which reports
    // the page formatted once it has caught up; said now, the view would be
    // finished (and drawn for the last time) before the rest of the page is.
    if (!TPageEditor_IsFormatPending(editor) && editor->fDirtyContexts <= 0) TPageEditor_SetFormatAppendedDone(editor);

    const TBrowserWindow* window = editor->fPane ? editor->fPane->fWindow : nullptr;
    // TPageLayout_KeepPosition comes last in the test, so it is called only when the window state
    // allows it and there is a page layout.
    if (!(window && (window->fState & 0x1)) && editor->fPageLayout &&
        TPageLayout_KeepPosition(editor->fPageLayout, tova_true)) {
        if (editor->fPageDepot) TPageDepot_UpdateAfterFormat(editor->fPageDepot);
        TPageLayout_UpdateScrollbarsV(editor->fPageLayout, tova_false);
        TPageLayout_UpdateScrollbarsH(editor->fPageLayout, tova_false);
        (void)TPageEditor_DrawAfresh(editor);
        TPageLayout_RefreshVisible(editor->fPageLayout);
    }

    // Runs whether or not the view was updated above. It only reports open paragraphs; closing
    // them is left to TPageEditor_CutPage.
    EachOpenParagraph(editor, [editor](tova_pix, tova_pix element) {
        tovaDebugPrintfPeer("******* [%s] *******\n", element ? TPageEditor_ItemLabel(editor, element) : "");
        TOVA_ASSERT_MSG(false, "a paragraph is still open at the end of the page");
    });
}

void TPageEditor_CutPage(TPageEditor* editor)
{
    EachOpenParagraph(editor, [editor](tova_pix paragraph, tova_pix) {
        // The context is marked as for an append, with the climb starting at the paragraph's
        // parent. That leaves it counted in fDirtyContexts, so closing the paragraph does not
        // leave its last text out of the next formatting.
        TPageEditor_MarkAppendDirty(editor, paragraph);
        TPageEditor_EditAs<TEditorParagraph>(editor, paragraph,
                                             [](TEditorParagraph* p) { p->fParaFlag |= TOVA_EDITOR_PARA_CLOSED; });
    });
}

void TPageEditor_SetLayoutModeA(TPageEditor* editor, tova_bool on)
{
    // Only the bit changes: no context is marked dirty here, so the switch alone starts no new
    // layout. Modes A and B are separate bits and can both be on.
    editor->fEditorFlag = on ? editor->fEditorFlag | TOVA_EDITOR_LAYOUTMODE_A : editor->fEditorFlag & ~TOVA_EDITOR_LAYOUTMODE_A;
}

void TPageEditor_SetLayoutModeB(TPageEditor* editor, tova_bool on)
{
    editor->fEditorFlag = on ? editor->fEditorFlag | TOVA_EDITOR_LAYOUTMODE_B : editor->fEditorFlag & ~TOVA_EDITOR_LAYOUTMODE_B;
}

void* TPageEditor_CopyStyleEx(TPageEditor* editor, tova_pix record, void* buffer, int32_t kind)
{
    return TPageEditorStyleEx_Copy(&editor->fStyleEx, record, buffer, kind);
}

tova_bool TPageEditor_StoreStyleEx(TPageEditor* editor, tova_pix* io_field, const void* buffer)
{
    // The memory is accounted to the editor, as it is for the style records' own set-up in
    // TPageEditor_Initialize.
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEEDITOR);
    return TPageEditorStyleEx_Store(&editor->fStyleEx, io_field, buffer);
}

TElementStyleStore* TPageEditor_StyleStore(TPageEditor* editor)
{
    // The store is a member of the depot, so the pointer is borrowed and must not be freed or kept
    // longer than the depot. A nil editor also gives nil.
    return editor && editor->fPageDepot ? &editor->fPageDepot->fElementStyle : nullptr;
}
