// Building the layout tree: set-up and release, searches, typed inserts,
// element binding, box types and the page's first items.
#include "tova/libwww/layout/tova_editor.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_page_depot_timer.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_inline.h"
#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"

#include <climits>

namespace tova2 {

namespace {

// Shared text, so that the check in TPageEditor_AppendText and the one behind IntoParagraph report
// the same wording.
constexpr const char* kIsParagraph = "TPageEditor_ItemTypeID(self, in_para_pix) == TOVA_EDITOR_TYPEID_PARAGRAPH";

// The file and line it reports are those of this helper, whichever caller failed, so the
// expression text is what tells one broken precondition from another.
void Check(bool holds, const char* expression)
{
    if (!holds)
        tovaDebugAssertFailPeer(expression, __FILE__, __LINE__, nullptr, nullptr);
}

// Links a made item (when there is one) before `before`, nil: as last child.
tova_pix Link(TPageEditor* self, tova_pix parent, tova_pix before, tova_pix pix)
{
    // A nil from a failed create call passes straight through and the tree stays as it was, so
    // callers can nest the create call in the argument and test just the result.
    if (pix != tova_pix_nil)
        TTree_ChainChildBefore(&self->fTree, parent, before, pix);
    return pix;
}

// Shared by TPageEditor_Init and TPageEditor_Tidy: it drops item numbers that belong to an earlier
// tree. The editor flags, fFirstAppendedElement and fSelectAnchor are not touched here; Init sets
// those itself.
void ClearEditorState(TPageEditor* self)
{
    self->fTopItem = tova_pix_nil;
    self->fElementRoot = tova_pix_nil;
    self->fMouseDownItem = tova_pix_nil;
    self->fHoverElement = tova_pix_nil;
    self->fAppendedFormatTrav.fPix = tova_pix_nil;
    self->fReserved = tova_pix_nil;
    self->fNextPixInParagraph = tova_pix_nil;
    // INT_MAX is the largest value the field can hold, so no y coordinate lies beyond the limit
    // until a caller lowers it.
    self->fFormatLimitY = INT_MAX;
}

// The counters may be missing, because TPageEditor_Setup accepts a failed allocation.
void ClearStats(TPageEditor* self)
{
    if (self->fItemStats)
        for (int32_t i = 0; i < TOVA_EDITOR_TYPE_COUNT; ++i)
            self->fItemStats[i] = 0;
}

}  // namespace

// ---- Set-up and release ---------------------------------------------------------------
void TPageEditor_Setup(TPageEditor* self, void* in_pref, TBrowserPane* in_pane)
{
    // Overwrites the whole struct without releasing anything, so it is meant for raw storage: a
    // tree or counter array the editor already owned would be lost. It makes no items; those start
    // with TPageEditor_Init.
    std::memset(static_cast<void*>(self), 0, sizeof(*self));
    self->fPref = in_pref;
    self->fPane = in_pane;
    // Without a pane the display, page layout and depot pointers stay null from the memset above.
    // TPageEditor_MoveBackgroundToCanvas tests fPageLayout for this reason.
    if (in_pane) {
        self->fDisplay = in_pane->fPaneHandle;
        self->fDisplayProcs = in_pane->fWindow ? in_pane->fWindow->fAWSDisplay : nullptr;
        self->fPageLayout = &in_pane->fPageLayout;
        self->fPageDepot = &in_pane->fPageDepot;
    }
    // Set by name after the memset, so the start state does not depend on nil being all zero bits.
    self->fTopItem = tova_pix_nil;
    self->fElementRoot = tova_pix_nil;
    self->fFormatLimitY = INT_MAX;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEEDITOR);
    // Without counters the editor still works; the dump then prints nothing.
    self->fItemStats = static_cast<int32_t*>(tova_std_memory_zeroalloc(TOVA_EDITOR_TYPE_COUNT * 4));
}

// Kept apart from TPageEditor_Tidy because the counters come from TPageEditor_Setup and last
// through a Tidy followed by a new Init. Clearing the pointer makes a second call do nothing and
// lets ClearStats skip the array.
void TPageEditor_FreeItemStats(TPageEditor* self)
{
    if (self->fItemStats)
        tova_std_memory_free(self->fItemStats);
    self->fItemStats = nullptr;
}

// Needs TPageEditor_Setup first, since ClearStats reads fItemStats. It brings up the tree, then
// the style store, then the root item, and each failure releases what the earlier steps made
// before returning false.
tova_bool TPageEditor_Init(TPageEditor* self)
{
    self->fTopItem = tova_pix_nil;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEEDITOR);
        if (!TTree_Init(&self->fTree))
            return tova_false;
    }
    if (!TPageEditor_InitStyleExStore(self)) {
        // At this point the tree's memory is all there is to give back; when the root item fails
        // below, the style store has to go as well.
        TMemNode_Done(&self->fTree.fBag.fNode);
        return tova_false;
    }
    const tova_pix root = TPageEditor_CreateRootItem(self);
    if (root == tova_pix_nil) {
        TMemNode_Done(&self->fTree.fBag.fNode);
        TPageEditor_TidyStyleExStore(self);
        return tova_false;
    }
    // The root is created as a loose item and becomes the tree's root here. TPageEditor_Tidy looks
    // at fRootPix to decide whether there are elements to walk.
    TTree_SetRoot(&self->fTree, root);
    self->fEditorFlag = 0;
    self->fFirstAppendedElement = tova_pix_nil;
    self->fSelectAnchor = -1;
    ClearEditorState(self);
    // Runs after the root item is made, so anything counted during that step is wiped too and
    // counting starts from zero.
    ClearStats(self);
    return tova_true;
}

namespace {

// The element styles the ELEMENT items hold shares of live in the depot's
// store, which outlives the page.
void ReleaseElementStyles(TPageEditor* self)
{
    if (!self->fElementStyles)
        return;
    const tova_pix root = self->fTree.fRootPix;
    tova_pix pix = root;
    while (pix != tova_pix_nil) {
        if (TPageEditor_ItemTypeID(self, pix) == TOVA_EDITOR_TYPEID_ELEMENT) {
            tova_pix own = tova_pix_nil;
            tova_pix computed = tova_pix_nil;
            // Both style numbers are copied out and set to nil inside the edit, before the shares
            // are released, so the item does not go on naming a share it has given back.
            EditItem<TEditorElementItem>(self, pix, [&](TEditorElementItem* r) {
                own = r->fStyle;
                computed = r->fComputedStyle;
                r->fStyle = r->fComputedStyle = tova_pix_nil;
            });
            TElementStyle_Release(&own, self->fElementStyles);
            TElementStyle_Release(&computed, self->fElementStyles);
        }
        pix = NextInSubtree(&self->fTree, pix, root);
    }
}

}  // namespace

// The order matters: the element styles are found by walking the tree, so they are released while
// its items can still be read. The items themselves are not removed one by one; their memory goes
// with the bag's node. Resetting fRootPix afterwards makes a second call skip the walk. The
// counters in fItemStats stay.
void TPageEditor_Tidy(TPageEditor* self)
{
    if (self->fTree.fRootPix != tova_pix_nil)
        ReleaseElementStyles(self);
    TPageEditor_TidyStyleExStore(self);
    TMemNode_Done(&self->fTree.fBag.fNode);
    self->fTree.fRootPix = tova_pix_nil;
    ClearEditorState(self);
}

// ---- Searches -------------------------------------------------------------------------
tova_pix TPageEditor_FindAncestorByType(TPageEditor* self, tova_pix in_pix, uint32_t in_type_id)
{
    // The walk starts at the parent, so an item that itself has the wanted type is not its own
    // answer. Reaching the top without a match gives nil.
    for (tova_pix p = TTree_Parent(&self->fTree, in_pix); p != tova_pix_nil; p = TTree_Parent(&self->fTree, p))
        if (TPageEditor_ItemTypeID(self, p) == in_type_id)
            return p;
    return tova_pix_nil;
}

// Climbs to the nearest FLOATBASE that names a context. TPageEditor_AppendFloatBase fills fContext
// when the parent is a CONTEXT; a base under a table cell, for example, is passed over and the
// walk continues up to the base around the table.
tova_pix TPageEditor_EnclosingContext(TPageEditor* self, tova_pix in_pix)
{
    for (tova_pix p = TTree_Parent(&self->fTree, in_pix); p != tova_pix_nil; p = TTree_Parent(&self->fTree, p))
        if (TPageEditor_ItemTypeID(self, p) == TOVA_EDITOR_TYPEID_FLOATBASE) {
            const tova_pix context = ReadItem<TEditorFloatBaseItem>(self, p).fContext;
            if (context != tova_pix_nil)
                return context;
        }
    return tova_pix_nil;
}

// Finds what a paragraph's positioned content is placed against. The return value is the stacking
// context, and *out_container receives a relative BLOCK met on the way up or, failing that, the
// context's own FLOATBASE. The container can be set even when the returned context is nil.
tova_pix TPageEditor_FindPositioningContext(TPageEditor* self, tova_pix in_pix, tova_pix* out_container)
{
    Check(TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_PARAGRAPH,
          "TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_PARAGRAPH");
    tova_pix relative = tova_pix_nil;
    tova_pix context = tova_pix_nil;
    // Stops as soon as a FLOATBASE supplies a context; a base whose fContext is nil leaves the
    // loop running.
    for (tova_pix p = TTree_Parent(&self->fTree, in_pix); p != tova_pix_nil && context == tova_pix_nil;
         p = TTree_Parent(&self->fTree, p)) {
        const uint32_t id = TPageEditor_ItemTypeID(self, p);
        if (id == TOVA_EDITOR_TYPEID_BLOCK && (ReadItem<TEditorBlockItem>(self, p).fBlockFlag & TOVA_EDITOR_BLOCK_RELATIVE))
            relative = p;
        else if (id == TOVA_EDITOR_TYPEID_FLOATBASE)
            context = ReadItem<TEditorFloatBaseItem>(self, p).fContext;
    }
    // A float's context does not serve for positioning, so the search moves to the context around
    // it. Reading the parent as a context item relies on contexts being linked under contexts,
    // which TPageEditor_AppendContext asserts.
    while (context != tova_pix_nil && ReadItem<TEditorContextItem>(self, context).fFloat)
        context = TTree_Parent(&self->fTree, context);
    if (context != tova_pix_nil && relative == tova_pix_nil)
        relative = ReadItem<TEditorContextItem>(self, context).fFloatBase;
    *out_container = relative;
    return context;
}

namespace {

constexpr const char* kIsElement = "TPageEditor_ItemTypeID(self, in_element_pix) == TOVA_EDITOR_TYPEID_ELEMENT";

// Tells block elements from inline ones by the box they were bound to, not by their style, so the
// answer depends on TPageEditor_BindBlock or TPageEditor_BindInline having run for the element.
bool BoxIsBlock(TPageEditor* self, tova_pix element)
{
    Check(TPageEditor_ItemTypeID(self, element) == TOVA_EDITOR_TYPEID_ELEMENT, kIsElement);
    return IsType(self, ReadItem<TEditorElementItem>(self, element).fBox, TOVA_EDITOR_TYPEID_BLOCK);
}

}  // namespace

// Skips ancestors bound to inlines. With P bound to a BLOCK and A and B bound to inlines inside
// it, asking for B passes A and returns P. The loop ends at the first ancestor that is not an
// ELEMENT, so the page's root element gets nil.
tova_pix TPageEditor_ParentBlockElement(TPageEditor* self, tova_pix in_element_pix)
{
    Check(TPageEditor_ItemTypeID(self, in_element_pix) == TOVA_EDITOR_TYPEID_ELEMENT, kIsElement);
    for (tova_pix p = TTree_Parent(&self->fTree, in_element_pix); IsType(self, p, TOVA_EDITOR_TYPEID_ELEMENT);
         p = TTree_Parent(&self->fTree, p))
        if (BoxIsBlock(self, p))
            return p;
    return tova_pix_nil;
}

// Differs from TPageEditor_ParentBlockElement in that the element itself counts when its box is a
// BLOCK.
tova_pix TPageEditor_BlockElement(TPageEditor* self, tova_pix in_element_pix)
{
    if (BoxIsBlock(self, in_element_pix))
        return in_element_pix;
    return TPageEditor_ParentBlockElement(self, in_element_pix);
}

// Returns the parent when nothing but FLOATBASE items stands before in_pix, and nil when content
// precedes it. For children FLOATBASE, X the answer for X is the parent; for PARAGRAPH, X it is
// nil.
tova_pix TPageEditor_LeadingParent(TPageEditor* self, tova_pix in_pix)
{
    for (tova_pix p = TTree_Prev(&self->fTree, in_pix); p != tova_pix_nil; p = TTree_Prev(&self->fTree, p)) {
        const uint32_t type = TPageEditor_ItemTypeID(self, p);
        if (type == TOVA_EDITOR_TYPEID_BLOCK || type == TOVA_EDITOR_TYPEID_PARAGRAPH ||
            type == TOVA_EDITOR_TYPEID_ABSOLUTEMARK)
            return tova_pix_nil;
        // Any other kind of sibling is unexpected here: it is reported, and the scan then treats
        // it like a FLOATBASE.
        Check(type == TOVA_EDITOR_TYPEID_FLOATBASE, "type == TOVA_EDITOR_TYPEID_FLOATBASE");
    }
    return TTree_Parent(&self->fTree, in_pix);
}

// ---- Typed inserts --------------------------------------------------------------------
namespace {

// Where a new context goes among the children of `parent`: the sibling it
// is linked after (nil: as first child), or through *out_before the one it
// is linked before (nil: as last child).
struct ContextPlace {
    // Decides how a nil fSibling is read: with true it means the end of the child list, with false
    // the start.
    bool fBefore;
    tova_pix fSibling;
};

// Keeps the children of a context in one order: negative z orders ascending, the FLOATBASE, float
// contexts, then the remaining contexts ascending from 0. Equal z orders stay in the order they
// were added. With children -2, base, float, 0, 1, a new -1 goes before the base, a new float
// after the existing float, and a new 0 between 0 and 1.
ContextPlace PlaceContext(TPageEditor* self, tova_pix parent, int32_t z_order, int32_t is_float)
{
    auto read = [&](tova_pix child, bool* is_base, TEditorContextItem* ctx) {
        const uint32_t id = TPageEditor_ItemTypeID(self, child);
        Check(id == TOVA_EDITOR_TYPEID_CONTEXT || id == TOVA_EDITOR_TYPEID_FLOATBASE,
              "ctx->fType->fID == TOVA_EDITOR_TYPEID_CONTEXT || ctx->fType->fID == TOVA_EDITOR_TYPEID_FLOATBASE");
        *is_base = id != TOVA_EDITOR_TYPEID_CONTEXT;
        // For a FLOATBASE ctx keeps whatever the previous child left in it, so the callers must
        // test is_base before they look at ctx.
        if (!*is_base)
            *ctx = ReadItem<TEditorContextItem>(self, child);
    };
    bool is_base = false;
    TEditorContextItem ctx{};
    if (z_order < 0) {
        tova_pix child = TTree_FirstChild(&self->fTree, parent);
        for (; child != tova_pix_nil; child = TTree_Next(&self->fTree, child)) {
            read(child, &is_base, &ctx);
            // The comparison is strict, so a new context passes those with the same negative z
            // order and lands after them.
            if (is_base || ctx.fZOrder > z_order)
                break;
        }
        return {true, child};
    }
    // Scanned from the end, so contexts appended in rising z order find their place at the first
    // child looked at.
    tova_pix child = TTree_LastChild(&self->fTree, parent);
    for (; child != tova_pix_nil; child = TTree_Prev(&self->fTree, child)) {
        read(child, &is_base, &ctx);
        if (is_base || ctx.fFloat)
            break;
        // A new float passes the non-float contexts of z order 0 and up, which belong after it,
        // and would stop at a negative one. A non-float stops at the first z order not above its
        // own.
        if (is_float ? ctx.fZOrder < 0 : ctx.fZOrder <= z_order)
            break;
    }
    return {false, child};
}

}  // namespace

// With a nil parent the context stays loose, linked nowhere; the page's topmost context is made
// this way and kept through fTopItem.
tova_pix TPageEditor_AppendContext(TPageEditor* self, tova_pix in_parent_ctx, int32_t in_z_order, int32_t in_float)
{
    TOVA_IF_THEN(in_parent_ctx, TPageEditor_ItemTypeID(self, in_parent_ctx) == TOVA_EDITOR_TYPEID_CONTEXT);
    // PlaceContext puts floats in a band of their own and does not compare their z order, so a
    // float has to come with 0.
    TOVA_IF_THEN(in_float, in_z_order == 0);
    const tova_pix pix = TPageEditor_CreateContextItem(self, in_z_order, in_float);
    if (pix == tova_pix_nil || in_parent_ctx == tova_pix_nil)
        return pix;
    const ContextPlace place = PlaceContext(self, in_parent_ctx, in_z_order, in_float);
    if (place.fBefore)
        TTree_ChainChildBefore(&self->fTree, in_parent_ctx, place.fSibling, pix);
    else
        TTree_ChainChildAfter(&self->fTree, in_parent_ctx, place.fSibling, pix);
    // Floats do not set the flag, nor does the topmost context, which has already returned above.
    if (!in_float)
        self->fEditorFlag |= TOVA_EDITOR_FLAG_HAS_CONTEXT;
    return pix;
}

namespace {

// FLOATROOT with its first FLOATBAND, then the FLOATBASE that owns them.
tova_pix NewFloatBase(TPageEditor* self)
{
    const tova_pix root = TPageEditor_CreateFloatRootItem(self);
    if (root == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix band = TPageEditor_CreateFloatBandItem(self);
    if (band == tova_pix_nil)
        return tova_pix_nil;
    TTree_ChainChildBefore(&self->fTree, root, tova_pix_nil, band);
    // The base is handed the number of the root, which is why root and band are made first. The
    // result is still loose; the caller links it.
    return TPageEditor_CreateFloatBaseItem(self, root);
}

}  // namespace

// For a CONTEXT parent the base and the context also record each other.
// TPageEditor_EnclosingContext and TPageEditor_FindPositioningContext read those links, so they
// have to change together. For a cell, caption or marquee no context is recorded.
tova_pix TPageEditor_AppendFloatBase(TPageEditor* self, tova_pix in_parent_pix)
{
    const uint32_t id = TPageEditor_ItemTypeID(self, in_parent_pix);
    Check(id == TOVA_EDITOR_TYPEID_CONTEXT || id == TOVA_EDITOR_TYPEID_TCELL || id == TOVA_EDITOR_TYPEID_TCAPTION ||
              id == TOVA_EDITOR_TYPEID_MARQUEE,
          "TPageEditor_ItemTypeID(self, in_parent_pix) == TOVA_EDITOR_TYPEID_CONTEXT || ... TCELL || ... TCAPTION || "
          "... MARQUEE");
    const tova_pix base = Link(self, in_parent_pix, tova_pix_nil, NewFloatBase(self));
    if (base != tova_pix_nil && id == TOVA_EDITOR_TYPEID_CONTEXT) {
        EditItem<TEditorFloatBaseItem>(self, base, [&](TEditorFloatBaseItem* r) { r->fContext = in_parent_pix; });
        EditItem<TEditorContextItem>(self, in_parent_pix, [&](TEditorContextItem* r) { r->fFloatBase = base; });
    }
    return base;
}

// The form for a base inside a BLOCK, at a chosen place among its children. It records no context,
// so searches for the enclosing context are not ended by anything this call writes.
tova_pix TPageEditor_InsertFloatBase(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before)
{
    Check(TPageEditor_ItemTypeID(self, in_parent_pix) == TOVA_EDITOR_TYPEID_BLOCK,
          "TPageEditor_ItemTypeID(self, in_parent_pix) == TOVA_EDITOR_TYPEID_BLOCK");
    return Link(self, in_parent_pix, in_before, NewFloatBase(self));
}

// Besides linking the block, an append at the end closes the paragraph just before it. A later
// append after the new block starts a fresh paragraph, see TPageEditor_ParagraphForAppend.
tova_pix TPageEditor_AppendBlock(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before, uint32_t in_box_type)
{
    const uint32_t id = TPageEditor_ItemTypeID(self, in_parent_pix);
    Check(id == TOVA_EDITOR_TYPEID_FLOATBASE || id == TOVA_EDITOR_TYPEID_BLOCK || id == TOVA_EDITOR_TYPEID_TCELL,
          "TPageEditor_ItemTypeID(self, in_parent_pix) == TOVA_EDITOR_TYPEID_FLOATBASE || ... BLOCK || ... TCELL");
    const tova_pix pix = Link(self, in_parent_pix, in_before, TPageEditor_CreateBlockItem(self, in_box_type));
    // An insert before a given sibling leaves the paragraph flags alone; just an append at the end
    // finishes the preceding run of text.
    if (pix == tova_pix_nil || in_before != tova_pix_nil)
        return pix;
    const tova_pix prev = TTree_Prev(&self->fTree, pix);
    if (IsType(self, prev, TOVA_EDITOR_TYPEID_PARAGRAPH))
        EditItem<TEditorParagraphItem>(self, prev, [](TEditorParagraphItem* para) {
            // A paragraph gets here while it is the last child, so it is expected to be still
            // open. After this call the new block is the last child, and the next append looks at
            // that block instead.
            TOVA_ASSERT(!(para->fParaFlag & TOVA_EDITOR_PARA_CLOSED));
            para->fParaFlag |= TOVA_EDITOR_PARA_CLOSED;
        });
    return pix;
}

namespace {

// The item arrives already made, because arguments are evaluated before the call, so the create
// call has run by the time the parent's type is checked. A nil item is passed back by Link.
tova_pix Insert(TPageEditor* self, tova_pix parent, tova_pix before, uint32_t parent_id, const char* check,
                tova_pix made)
{
    Check(TPageEditor_ItemTypeID(self, parent) == parent_id, check);
    return Link(self, parent, before, made);
}

}  // namespace

// This insert and the six after it fix the nesting of tables: a BLOCK holds a TABLE; a TABLE holds
// captions, TBODY items and TCOLGROUP items; a TBODY holds TROW items, a TROW cells and a
// TCOLGROUP columns. A nil in_before appends at the end in each of them.
tova_pix TPageEditor_AppendTable(TPageEditor* self, tova_pix in_parent_block, tova_pix in_before)
{
    return Insert(self, in_parent_block, in_before, TOVA_EDITOR_TYPEID_BLOCK,
                  "TPageEditor_ItemTypeID(self, in_parent_block) == TOVA_EDITOR_TYPEID_BLOCK",
                  TPageEditor_CreateTableItem(self));
}

tova_pix TPageEditor_AppendCaption(TPageEditor* self, tova_pix in_table, tova_pix in_before)
{
    return Insert(self, in_table, in_before, TOVA_EDITOR_TYPEID_TABLE,
                  "TPageEditor_ItemTypeID(self, in_table_pix) == TOVA_EDITOR_TYPEID_TABLE",
                  TPageEditor_CreateCaptionItem(self));
}

tova_pix TPageEditor_AppendTBody(TPageEditor* self, tova_pix in_table, tova_pix in_before)
{
    return Insert(self, in_table, in_before, TOVA_EDITOR_TYPEID_TABLE,
                  "TPageEditor_ItemTypeID(self, in_table_pix) == TOVA_EDITOR_TYPEID_TABLE",
                  TPageEditor_CreateBodyItem(self));
}

tova_pix TPageEditor_AppendRow(TPageEditor* self, tova_pix in_tbody, tova_pix in_before)
{
    return Insert(self, in_tbody, in_before, TOVA_EDITOR_TYPEID_TBODY,
                  "TPageEditor_ItemTypeID(self, in_tbody_pix) == TOVA_EDITOR_TYPEID_TBODY",
                  TPageEditor_CreateRowItem(self));
}

// The cell comes back without content; TPageEditor_AppendFloatBase and TPageEditor_AppendBlock
// both accept a TCELL as parent.
tova_pix TPageEditor_AppendCell(TPageEditor* self, tova_pix in_row, tova_pix in_before)
{
    return Insert(self, in_row, in_before, TOVA_EDITOR_TYPEID_TROW,
                  "TPageEditor_ItemTypeID(self, in_row_pix) == TOVA_EDITOR_TYPEID_TROW",
                  TPageEditor_CreateCellItem(self));
}

tova_pix TPageEditor_AppendColGroup(TPageEditor* self, tova_pix in_table, tova_pix in_before,
                                    const TEditorColGroupItem* in_template)
{
    return Insert(self, in_table, in_before, TOVA_EDITOR_TYPEID_TABLE,
                  "TPageEditor_ItemTypeID(self, in_table_pix) == TOVA_EDITOR_TYPEID_TABLE",
                  TPageEditor_CreateColGroupItem(self, in_template));
}

tova_pix TPageEditor_AppendCol(TPageEditor* self, tova_pix in_colgroup, tova_pix in_before,
                               const TEditorColItem* in_template)
{
    return Insert(self, in_colgroup, in_before, TOVA_EDITOR_TYPEID_TCOLGROUP,
                  "TPageEditor_ItemTypeID(self, in_colgroup_pix) == TOVA_EDITOR_TYPEID_TCOLGROUP",
                  TPageEditor_CreateColItem(self, in_template));
}

// The line root is made first because the paragraph takes its number on creation. If it fails, no
// paragraph is made and the block's children are unchanged.
tova_pix TPageEditor_AppendParagraph(TPageEditor* self, tova_pix in_parent_block, tova_pix in_before)
{
    Check(TPageEditor_ItemTypeID(self, in_parent_block) == TOVA_EDITOR_TYPEID_BLOCK,
          "TPageEditor_ItemTypeID(self, in_parent_block) == TOVA_EDITOR_TYPEID_BLOCK");
    const tova_pix line_root = TPageEditor_CreateLineRootItem(self);
    if (line_root == tova_pix_nil)
        return tova_pix_nil;
    return Link(self, in_parent_block, in_before, TPageEditor_CreateParagraphItem(self, line_root));
}

// Without a parent the new inline stands alone as the top of its own inline tree, and in_before is
// ignored. TPageEditor_AppendRootElement makes the root block's inline this way.
tova_pix TPageEditor_NewChildInline(TPageEditor* self, tova_pix in_parent_inline, tova_pix in_before)
{
    TOVA_IF_THEN(in_parent_inline, TPageEditor_ItemTypeID(self, in_parent_inline) == TOVA_EDITOR_TYPEID_INLINE);
    const tova_pix pix = TPageEditor_CreateInlineItem(self);
    if (in_parent_inline == tova_pix_nil)
        return pix;
    return Link(self, in_parent_inline, in_before, pix);
}

namespace {

tova_pix IntoParagraph(TPageEditor* self, tova_pix para, tova_pix before, tova_pix made)
{
    return Insert(self, para, before, TOVA_EDITOR_TYPEID_PARAGRAPH, kIsParagraph, made);
}

}  // namespace

// Makes the text item with one fragment child that covers the same offset and length, so a run
// starts out in one piece. For offset 10 and length 5 both items carry 10 and 5.
tova_pix TPageEditor_AppendText(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before, int32_t in_variant,
                                tova_pix in_inline, int32_t in_offset, int32_t in_length)
{
    Check(TPageEditor_ItemTypeID(self, in_para_pix) == TOVA_EDITOR_TYPEID_PARAGRAPH, kIsParagraph);
    const tova_pix fragment = TPageEditor_CreateFragmentItem(self, in_offset, in_length);
    if (fragment == tova_pix_nil)
        return tova_pix_nil;
    // Variants 1 and 2 have create calls of their own; any other value falls to the plain text
    // item.
    tova_pix text;
    if (in_variant == 1)
        text = TPageEditor_CreateTextItem1(self, in_inline, in_offset, in_length);
    else if (in_variant == 2)
        text = TPageEditor_CreateTextItem2(self, in_inline, in_offset, in_length);
    else
        text = TPageEditor_CreateTextItem(self, in_inline, in_offset, in_length);
    // The fragment has no parent yet, so nothing else would take it away. Its counters are given
    // back first, while its number still names an item.
    if (text == tova_pix_nil) {
        TPageEditor_ReleaseItemStats(self, fragment);
        TTree_Remove(&self->fTree, fragment);
        return tova_pix_nil;
    }
    // The fragment is hung under the text before the text enters the paragraph, so a text item is
    // not linked there without its fragment.
    TTree_ChainChildBefore(&self->fTree, text, tova_pix_nil, fragment);
    return Link(self, in_para_pix, in_before, text);
}

tova_pix TPageEditor_AppendLineBreak(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before, tova_pix in_inline,
                                     int32_t in_kind)
{
    return IntoParagraph(self, in_para_pix, in_before, TPageEditor_CreateLineBreakItem(self, in_inline, in_kind));
}

tova_pix TPageEditor_AppendOpenInline(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before, tova_pix in_inline)
{
    return IntoParagraph(self, in_para_pix, in_before, TPageEditor_CreateOpenInlineItem(self, in_inline));
}

// Also completes the pair: the OPENINLINE found through the inline's fParaItem is told the number
// of its closing item. The opening item must therefore be appended first, or there is nothing to
// pair with.
tova_pix TPageEditor_AppendCloseInline(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before,
                                       tova_pix in_inline)
{
    const tova_pix pix =
        IntoParagraph(self, in_para_pix, in_before, TPageEditor_CreateCloseInlineItem(self, in_inline));
    if (pix == tova_pix_nil)
        return pix;
    const tova_pix open = ReadItem<TEditorInlineItem>(self, in_inline).fParaItem;
    // fParaItem may be nil or name an item of another type; the closing item is then linked
    // without a partner.
    if (IsType(self, open, TOVA_EDITOR_TYPEID_OPENINLINE))
        EditItem<TEditorOpenInlineItem>(self, open, [&](TEditorOpenInlineItem* r) { r->fCloseInline = pix; });
    return pix;
}

tova_pix TPageEditor_AppendInlineBlockMark(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before)
{
    return IntoParagraph(self, in_para_pix, in_before, TPageEditor_CreateInlineBlockMarkItem(self));
}

tova_pix TPageEditor_AppendSymbolMarker(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before,
                                        tova_pix in_inline, int32_t in_type, int32_t in_position, int32_t in_value)
{
    return IntoParagraph(self, in_para_pix, in_before,
                         TPageEditor_CreateSymbolMarkerItem(self, in_inline, in_type, in_position, in_value));
}

tova_pix TPageEditor_AppendImageMarker(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before,
                                       tova_pix in_inline, int32_t in_type, int32_t in_position, int32_t in_value,
                                       uint32_t in_page_image)
{
    return IntoParagraph(
        self, in_para_pix, in_before,
        TPageEditor_CreateImageMarkerItem(self, in_inline, in_type, in_position, in_value, in_page_image));
}

tova_pix TPageEditor_AppendImage(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before, tova_pix in_inline,
                                 uint32_t in_page_image)
{
    return IntoParagraph(self, in_para_pix, in_before, TPageEditor_CreateImageItem(self, in_inline, in_page_image));
}

namespace {

// Keeps track of content added to the element tree. The first item appended is remembered and
// later ones do not replace it until the field is reset; with A, B and C added in turn it stays at
// A. Despite the field's name it can be a text node. A failed append changes neither field nor
// flag.
tova_pix Appended(TPageEditor* self, tova_pix pix)
{
    if (pix == tova_pix_nil)
        return pix;
    if (self->fFirstAppendedElement == tova_pix_nil)
        self->fFirstAppendedElement = pix;
    self->fEditorFlag |= TOVA_EDITOR_FLAG_APPENDED;
    return pix;
}

}  // namespace

// ROOT is accepted as parent for the page's root element; further elements hang under an ELEMENT.
tova_pix TPageEditor_AppendElement(TPageEditor* self, tova_pix in_parent_element_pix, tova_pix in_before,
                                   tova_pix in_style, tova_pix in_computed_style)
{
    TOVA_ASSERT(TPageEditor_ItemTypeID(self, in_parent_element_pix) == TOVA_EDITOR_TYPEID_ROOT ||
                TPageEditor_ItemTypeID(self, in_parent_element_pix) == TOVA_EDITOR_TYPEID_ELEMENT);
    return Appended(self, Link(self, in_parent_element_pix, in_before,
                               TPageEditor_CreateElementItem(self, in_style, in_computed_style)));
}

tova_pix TPageEditor_AppendTextNode(TPageEditor* self, tova_pix in_parent_element_pix, tova_pix in_before)
{
    TOVA_ASSERT(TPageEditor_ItemTypeID(self, in_parent_element_pix) == TOVA_EDITOR_TYPEID_ELEMENT);
    return Appended(self, Link(self, in_parent_element_pix, in_before, TPageEditor_CreateTextNodeItem(self)));
}

// Unlike the paragraph inserts, this one and the two below do not check the parent's type, so the
// caller must choose a parent that may hold the item.
tova_pix TPageEditor_AppendFloatMark(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before,
                                     int32_t in_float_side)
{
    return Link(self, in_parent_pix, in_before, TPageEditor_CreateFloatMarkItem(self, in_float_side));
}

tova_pix TPageEditor_AppendAbsoluteMark(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before)
{
    return Link(self, in_parent_pix, in_before, TPageEditor_CreateAbsoluteMarkItem(self));
}

tova_pix TPageEditor_AppendMarquee(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before,
                                   const TEditorMarqueeItem* in_template)
{
    return Link(self, in_parent_pix, in_before, TPageEditor_CreateMarqueeItem(self, in_template));
}

// ---- Binding and placement ------------------------------------------------------------
void TPageEditor_BindBlock(TPageEditor* self, tova_pix in_element, int32_t in_bind_type, tova_pix in_block,
                           tova_pix in_inline)
{
    Check(TPageEditor_ItemTypeID(self, in_element) == TOVA_EDITOR_TYPEID_ELEMENT,
          "element->fType->fID == TOVA_EDITOR_TYPEID_ELEMENT");
    Check(TPageEditor_ItemTypeID(self, in_block) == TOVA_EDITOR_TYPEID_BLOCK,
          "block->fType->fID == TOVA_EDITOR_TYPEID_BLOCK");
    Check(TPageEditor_ItemTypeID(self, in_inline) == TOVA_EDITOR_TYPEID_INLINE,
          "inline_item->fType->fID == TOVA_EDITOR_TYPEID_INLINE");
    // Ties the three items together: the element names its box, the block names the element and
    // its inline, and the inline names the element. Other code walks these links in both
    // directions, so binding just one side would break it.
    EditItem<TEditorElementItem>(self, in_element, [&](TEditorElementItem* r) {
        r->fBindType = in_bind_type;
        r->fBox = in_block;
    });
    EditItem<TEditorBlockItem>(self, in_block, [&](TEditorBlockItem* r) {
        r->fElement = in_element;
        r->fInline = in_inline;
    });
    EditItem<TEditorInlineItem>(self, in_inline, [&](TEditorInlineItem* r) { r->fElement = in_element; });
}

// The inline itself becomes the element's box, so TPageEditor_ParentBlockElement passes over this
// element and its text goes into a paragraph of an outer block.
void TPageEditor_BindInline(TPageEditor* self, tova_pix in_element, int32_t in_bind_type, tova_pix in_inline)
{
    EditItem<TEditorElementItem>(self, in_element, [&](TEditorElementItem* r) {
        r->fBindType = in_bind_type;
        r->fBox = in_inline;
    });
    EditItem<TEditorInlineItem>(self, in_inline, [&](TEditorInlineItem* r) { r->fElement = in_element; });
}

// Finds the open end of an element's content: the paragraph to append to and the inline the new
// content belongs to. It returns false when no block holds the element or a paragraph cannot be
// made; *out_inline may already be set by then, so callers should go by the result.
tova_bool TPageEditor_ParagraphForAppend(TPageEditor* self, tova_pix in_element, tova_pix* out_para,
                                         tova_pix* out_inline)
{
    *out_para = tova_pix_nil;
    *out_inline = tova_pix_nil;
    const tova_pix box = ReadItem<TEditorElementItem>(self, in_element).fBox;
    tova_pix container = tova_pix_nil;
    // The type count is not the id of any type, so an element without a box takes the last branch
    // instead of having a nil item read.
    const uint32_t box_id = box != tova_pix_nil ? TPageEditor_ItemTypeID(self, box) : TOVA_EDITOR_TYPE_COUNT;
    if (box_id == TOVA_EDITOR_TYPEID_BLOCK) {
        container = box;
        *out_inline = ReadItem<TEditorBlockItem>(self, box).fInline;
    } else if (box_id == TOVA_EDITOR_TYPEID_INLINE) {
        // An inline element has no paragraphs of its own. For B inside P, the paragraph comes from
        // P's block while the inline handed out is B's.
        const tova_pix block_element = TPageEditor_ParentBlockElement(self, in_element);
        if (block_element != tova_pix_nil)
            container = ReadItem<TEditorElementItem>(self, block_element).fBox;
        *out_inline = box;
    } else {
        TOVA_ASSERT(tova_false);
    }
    if (container == tova_pix_nil)
        return tova_false;
    tova_pix para_pix = TTree_LastChild(&self->fTree, container);
    TOVA_ASSERT(para_pix == tova_pix_nil || TPageEditor_ItemTypeID(self, para_pix) == TOVA_EDITOR_TYPEID_BLOCK ||
                TPageEditor_ItemTypeID(self, para_pix) == TOVA_EDITOR_TYPEID_PARAGRAPH);
    // The last paragraph is reused when nothing follows it. If the block is empty or ends in a
    // BLOCK, a new paragraph is started: text, a nested block, then more text gives two paragraphs
    // around the block.
    if (!IsType(self, para_pix, TOVA_EDITOR_TYPEID_PARAGRAPH)) {
        para_pix = TPageEditor_AppendParagraph(self, container, tova_pix_nil);
        if (para_pix == tova_pix_nil)
            return tova_false;
    }
    EditItem<TEditorParagraphItem>(self, para_pix, [](TEditorParagraphItem* r) { r->fParaFlag &= ~uint32_t(1); });
    *out_para = para_pix;
    return tova_true;
}

// Builds the box type from a base value for the display kind plus at most one float and one
// position amount. An inline element with float left and position relative is first turned into a
// block and gives 0x10 + TOVA_EDITOR_BOX_FLOAT_LEFT + TOVA_EDITOR_BOX_POS_RELATIVE.
uint32_t TPageEditor_ElementBoxType(TPageEditor* self, tova_pix in_element)
{
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> uint32_t {
        int32_t display = TElementStyle_Display(view);
        // Display none ends the matter: float and position add nothing, so callers can compare the
        // result with 0x20 exactly.
        if (display == TOVA_STYLE_ENUM_NONE)
            return 0x20;
        int32_t floating = TElementStyle_Float(view);
        const int32_t position = TPageEditor_PositionHook(self, view);
        // Absolute and fixed positions cancel the float and force a block, so a list item with
        // position absolute starts from 0x10, not 0x30. This has to come before the float test
        // below, which would otherwise see the cancelled float.
        if (position == TOVA_STYLE_ENUM_ABSOLUTE || position == TOVA_STYLE_ENUM_FIXED) {
            floating = TOVA_STYLE_ENUM_NONE;
            display = TOVA_STYLE_ENUM_BLOCK;
        }
        if (floating != TOVA_STYLE_ENUM_NONE)
            display = TOVA_STYLE_ENUM_BLOCK;
        uint32_t type;
        switch (display) {
        case TOVA_STYLE_ENUM_BLOCK: type = 0x10; break;
        case TOVA_STYLE_ENUM_LIST_ITEM: type = 0x30; break;
        case TOVA_STYLE_ENUM_WAP_MARQUEE: type = 0xA0; break;
        // Every display value without a case of its own ends up here, with the same base value as
        // inline.
        default: type = 0x00; break;
        }
        if (floating == TOVA_STYLE_ENUM_LEFT)
            type += TOVA_EDITOR_BOX_FLOAT_LEFT;
        else if (floating == TOVA_STYLE_ENUM_RIGHT)
            type += TOVA_EDITOR_BOX_FLOAT_RIGHT;
        if (position == TOVA_STYLE_ENUM_ABSOLUTE)
            type += TOVA_EDITOR_BOX_POS_ABSOLUTE;
        else if (position == TOVA_STYLE_ENUM_FIXED)
            type += TOVA_EDITOR_BOX_POS_FIXED;
        else if (position == TOVA_STYLE_ENUM_RELATIVE)
            type += TOVA_EDITOR_BOX_POS_RELATIVE;
        return type;
    });
}

// True means there is nothing left to do: either the element does not blink or the depot has taken
// it. False is left for a blink item that could not be made, which callers treat as a failed
// build.
tova_bool TPageEditor_RegisterBlink(TPageEditor* self, tova_pix in_element)
{
    constexpr uint32_t kBlink = 8;
    // The decoration is tested as a bit mask, so blink is found when it is combined with other
    // decorations.
    const bool blinks = ReadComputedStyle(
        self, in_element, [](const TElementStyleView* view) { return (TElementStyle_TextDecoration(view) & kBlink) != 0; });
    return !blinks || TPageDepot_NewBlinkItem(self->fPageDepot, in_element) != tova_pix_nil;
}

// Hands the block's background to the page layout, then clears it on the block so that it is not
// kept in both places. The layout gets the copy before any field is cleared; the other way round
// it would receive an empty background.
void TPageEditor_MoveBackgroundToCanvas(TPageEditor* self, tova_pix in_block)
{
    const tova_pix own = ReadItem<TEditorBlockItem>(self, in_block).fExStyle;
    TEditorBlockExStyle ex;
    TPageEditor_CopyStyleEx(self, own, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
    if (self->fPageLayout)
        TPageLayout_SetBackground(self->fPageLayout, ex.fBack.fBackgroundColor, &ex);
    ex.fBack.fBackgroundColor = 0xFF000000;
    // A block without an extended style has nothing to rewrite, though the page layout has been
    // given its background above.
    if (own == tova_pix_nil)
        return;
    // The image's link to an item is set to nil while its number is still at hand; the next step
    // erases that number from the style.
    if (ex.fBack.fBackgroundImage != 0)
        TPageDepot_SetImageItem(self->fPageDepot, ex.fBack.fBackgroundImage, tova_pix_nil);
    ex.fBack.fBackgroundImage = 0;
    // Storing works on a copy of the reference and may change it, so the result is written back
    // into the block.
    tova_pix ref = own;
    TPageEditor_StoreStyleEx(self, &ref, &ex);
    EditItem<TEditorBlockItem>(self, in_block, [&](TEditorBlockItem* r) { r->fExStyle = ref; });
}

// Builds the least a page needs: context and FLOATBASE, the root element, then its block and
// inline. Any failure returns nil and leaves the items made so far, with fTopItem and perhaps
// fElementRoot set; their memory goes when TPageEditor_Tidy releases the bag.
tova_pix TPageEditor_AppendRootElement(TPageEditor* self, tova_pix in_root_style)
{
    const tova_pix context = TPageEditor_AppendContext(self, tova_pix_nil, 0, 0);
    if (context == tova_pix_nil)
        return tova_pix_nil;
    self->fTopItem = context;
    const tova_pix base = TPageEditor_AppendFloatBase(self, context);
    if (base == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix element =
        TPageEditor_AppendElement(self, self->fTree.fRootPix, tova_pix_nil, in_root_style, tova_pix_nil);
    if (element == tova_pix_nil)
        return tova_pix_nil;
    self->fElementRoot = element;
    // The element was made with a nil computed style, so its style is prepared before anything is
    // applied to a box.
    if (!TPageEditor_PrepareElementStyle(self, element))
        return tova_pix_nil;
    const tova_pix block = TPageEditor_AppendBlock(self, base, tova_pix_nil, 0x40);
    if (block == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix inline_pix = TPageEditor_NewChildInline(self, tova_pix_nil, tova_pix_nil);
    if (inline_pix == tova_pix_nil)
        return tova_pix_nil;
    // Binding comes before the style calls below, because TPageEditor_ApplyRootBlockStyle is given
    // the element alone and not the block.
    TPageEditor_BindBlock(self, element, 1, block, inline_pix);
    TPageEditor_SetItemName(self, block, "ROOT");
    if (!TPageEditor_ApplyRootBlockStyle(self, element) ||
        !TPageEditor_ApplyBlockInlineStyle(self, element, inline_pix))
        return tova_pix_nil;
    TPageEditor_PlaceAtMargins(self, block);
    // Comes after the root block's style has been applied, since it takes the background from the
    // style the block holds by then.
    TPageEditor_MoveBackgroundToCanvas(self, block);
    return element;
}

// Builds the root element and then the body under it. The body is returned even when it has no
// box, so nil means that a step failed and not that the body is hidden.
tova_pix TPageEditor_AppendBody(TPageEditor* self, tova_pix in_root_style, tova_pix in_body_style)
{
    const tova_pix root = TPageEditor_AppendRootElement(self, in_root_style);
    if (root == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix body = TPageEditor_AppendElement(self, root, tova_pix_nil, in_body_style, tova_pix_nil);
    if (body == tova_pix_nil || !TPageEditor_PrepareElementStyle(self, body))
        return tova_pix_nil;
    // A body with display none gets no box, and its fBox must not be read for a name in that case.
    if (TPageEditor_ElementBoxType(self, body) != 0x20) {
        if (!TPageEditor_AppendElementBox(self, body, nullptr, 1))
            return tova_pix_nil;
        TPageEditor_SetItemName(self, ReadItem<TEditorElementItem>(self, body).fBox, "BODY");
    }
    return TPageEditor_RegisterBlink(self, root) ? body : tova_pix_nil;
}

}  // namespace tova2
