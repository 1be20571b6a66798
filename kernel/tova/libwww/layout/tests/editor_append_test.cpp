// Layout tree building: containers and contexts of items, box kinds, root and body boxes, insertion points
// with their anonymous table objects.
#include <climits>
#include <vector>

#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_mutation.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// Checks how the layout tree builder finds containers, contexts and insertion points, on small
// trees put together by hand. A test usually starts from the body element and body block that
// MakePage leaves in the fixture, adds elements, boxes and bindings, and then queries the editor.
// Elements and boxes are separate items joined by a binding, so a query may walk up the elements,
// cross to a box and go on through the box tree. The insertion tests work in two steps: a point
// function returns a parent and the sibling to insert before, generating or splitting anonymous
// boxes as needed, and the test then appends its box there. Several tests repeat a query after
// changing a binding, because the editor remembers walks and a stale answer would put content in
// the wrong box.
constexpr uint32_t kAnon = TOVA_EDITOR_COMMONVARIANT_ANONYMOUS;

// Adds short tree accessors to the page fixture. They all work on fEditor, so the handles passed
// in must come from the editor's current tree and not from one that has been finalized since.
class EditorAppendTest : public EditorPageTest {
protected:
    int32_t Type(tova_pix pix) { return TPageEditor_ItemTypeID(&fEditor, pix); }
    bool Anon(tova_pix pix) { return TPageEditor_ItemVariantFlag(&fEditor, pix) & kAnon; }
    tova_pix Parent(tova_pix pix) { return TTree_Parent(&fEditor.fTree, pix); }
    tova_pix First(tova_pix pix) { return TTree_FirstChild(&fEditor.fTree, pix); }
    int32_t CountOf(tova_pix parent)
    {
        int32_t n = 0;
        // Follows the sibling links from the first child until the nil handle, which counts as
        // false. Direct children alone are counted, so a generated table counts as one however
        // many boxes it holds.
        for (tova_pix c = First(parent); c; c = TTree_Next(&fEditor.fTree, c)) ++n;
        return n;
    }
    // The page MakePage makes with a table element in its body: the element,
    // its wrapper block and its table box.
    struct BodyTable {
        tova_pix fElement = tova_pix_nil, fWrapper = tova_pix_nil, fTable = tova_pix_nil;
    };
    BodyTable TableInBody()
    {
        MakePage();
        BodyTable t;
        // The element is bound to the wrapper, not to the table box inside it. Code that starts
        // from the element has to step from the wrapper to the table itself.
        t.fElement = BlockElement(fBody, fBodyBlock, &t.fWrapper, TOVA_EDITOR_BOX_DISPLAY_TABLE);
        t.fTable = TPageEditor_NewTable(&fEditor, t.fWrapper, tova_pix_nil, 0);
        return t;
    }
    // Appends a box for the point: a row, a cell or a block with its element bound.
    tova_pix AppendBox(tova_pix parent, tova_pix before, int32_t type)
    {
        switch (type) {
        case TOVA_EDITOR_TYPEID_TROW: return TPageEditor_NewTableRow(&fEditor, parent, before, 0);
        case TOVA_EDITOR_TYPEID_TCELL: return TPageEditor_NewTableCell(&fEditor, parent, before, 0);
        // Any type other than a row or a cell ends up here and becomes a plain block.
        default: return TPageEditor_NewBlock(&fEditor, parent, before, 0x10);
        }
    }
};

// ---- Containers, contexts, offsets -------------------------------------------------------------

TEST_F(EditorAppendTest, ContainerOfATableWrapperIsItsTable)
{
    const BodyTable t = TableInBody();
    // This element gets no box, which the second half of the test depends on.
    const tova_pix row_element = Element(t.fElement);
    tova_pix found_inline = tova_pix_nil;
    EXPECT_EQ(TPageEditor_FindContainerBlock(&fEditor, t.fElement, &found_inline), t.fTable);
    // The two results come from different boxes: the container is the table, while the inline is
    // the one kept by the wrapper block.
    EXPECT_EQ(found_inline, Get<TEditorBlock>(t.fWrapper).fInline);
    // An element without a box ends the walk.
    EXPECT_EQ(TPageEditor_FindContainerBlock(&fEditor, row_element, &found_inline), tova_pix_nil);
    // The out value still held the wrapper's inline from the call before, so this also shows that
    // a failed walk clears it.
    EXPECT_EQ(found_inline, tova_pix_nil);
}

// Nests two inlines in step with their elements and checks that the walk reports both the block
// that contains them and the inline nearest to the starting element.
TEST_F(EditorAppendTest, InlineInsertionPointIsTheInnermostInline)
{
    MakePage();
    const tova_pix span = Element(fBody);
    const tova_pix outer = TPageEditor_NewInline(&fEditor, tova_pix_nil, tova_pix_nil);
    TPageEditor_BindElementInline(&fEditor, span, TOVA_EDITOR_BIND_INLINE, outer);
    const tova_pix em = Element(span);
    // The inline chain has to mirror the element chain, so the inner inline names the outer one as
    // its parent.
    const tova_pix inner = TPageEditor_NewInline(&fEditor, outer, tova_pix_nil);
    TPageEditor_BindElementInline(&fEditor, em, TOVA_EDITOR_BIND_INLINE, inner);
    tova_pix found = tova_pix_nil;
    EXPECT_EQ(TPageEditor_FindContainerBlock(&fEditor, em, &found), fBodyBlock);
    EXPECT_EQ(found, inner);
    EXPECT_EQ(TPageEditor_FindContainerBlock(&fEditor, fBody, &found), fBodyBlock);
    // With no inline element in between, the insertion inline is the root inline of the body's own
    // block.
    EXPECT_EQ(found, Get<TEditorBlock>(fBodyBlock).fInline);
    EXPECT_EQ(TPageEditor_BlockElementAncestor(&fEditor, em), fBody);
    // The opposite direction of the lookup: from a block back to the element it belongs to.
    EXPECT_EQ(TPageEditor_EnclosingElementOfBlock(&fEditor, fBodyBlock), fBody);
}

TEST_F(EditorAppendTest, TheBlockElementAboveFollowsBoxesBoundAfterItWasFound)
{
    // body > span > em > b, each inline: the block element above b is the
    // body, while the span is no block itself.
    MakePage();
    const tova_pix span = Element(fBody), em = Element(span), b = Element(em);
    const tova_pix span_inline = TPageEditor_NewInline(&fEditor, tova_pix_nil, tova_pix_nil);
    TPageEditor_BindElementInline(&fEditor, span, TOVA_EDITOR_BIND_INLINE, span_inline);
    const tova_pix em_inline = TPageEditor_NewInline(&fEditor, span_inline, tova_pix_nil);
    TPageEditor_BindElementInline(&fEditor, em, TOVA_EDITOR_BIND_INLINE, em_inline);
    TPageEditor_BindElementInline(&fEditor, b, TOVA_EDITOR_BIND_INLINE,
                                  TPageEditor_NewInline(&fEditor, em_inline, tova_pix_nil));
    // This first query gives the editor a chance to remember the body as the answer for b. The
    // bindings changed below must then make it give up that answer.
    EXPECT_EQ(TPageEditor_BlockElementAncestor(&fEditor, b), fBody);
    const tova_pix span_block = TPageEditor_NewBlock(&fEditor, fBodyBlock, tova_pix_nil, 0x10);
    // Only the span's binding changes; em and b keep theirs. An answer remembered for b therefore
    // has to be dropped because of a change two elements above it.
    TPageEditor_BindElementBlock(&fEditor, span, TOVA_EDITOR_BIND_BLOCK, span_block, TEditorItem_NewInline(&fEditor));
    EXPECT_EQ(TPageEditor_BlockElementAncestor(&fEditor, b), span);
    // Binding the span back to its old inline must undo the effect too, so the body becomes the
    // nearest block element again.
    TPageEditor_BindElementInline(&fEditor, span, TOVA_EDITOR_BIND_INLINE, span_inline);
    EXPECT_EQ(TPageEditor_BlockElementAncestor(&fEditor, b), fBody);
}

TEST_F(EditorAppendTest, ContainerWalksFollowElementsBoundAfterTheyWereWalked)
{
    // body > span > em > b, each inline; a walk from b goes up the run to the body's block.
    MakePage();
    tova_pix element = fBody, parent_inline = tova_pix_nil;
    tova_pix run[3];
    // Each round nests one element and one inline deeper. The first round makes the span under the
    // body with no parent inline, the second the em in the span's inline, and the third b in the
    // em's inline.
    for (tova_pix& at : run) {
        at = element = Element(element);
        parent_inline = TPageEditor_NewInline(&fEditor, parent_inline, tova_pix_nil);
        TPageEditor_BindElementInline(&fEditor, at, TOVA_EDITOR_BIND_INLINE, parent_inline);
    }
    const tova_pix b = run[2], b_inline = Get<TEditorElement>(b).fBox;
    tova_pix found = tova_pix_nil;
    EXPECT_EQ(TPageEditor_FindContainerBlock(&fEditor, b, &found), fBodyBlock);
    EXPECT_EQ(found, b_inline);
    // Starting halfway up gives the same block but the em's own inline, so what was learned from b
    // must not supply b's inline here.
    EXPECT_EQ(TPageEditor_FindContainerBlock(&fEditor, run[1], &found), fBodyBlock);
    EXPECT_EQ(found, Get<TEditorElement>(run[1]).fBox);

    // The span bound again to a block of its own: the run now stops there.
    const tova_pix span_block = TPageEditor_NewBlock(&fEditor, fBodyBlock, tova_pix_nil, 0x10);
    TPageEditor_BindElementBlock(&fEditor, run[0], TOVA_EDITOR_BIND_BLOCK, span_block, TEditorItem_NewInline(&fEditor));
    // The block changes from the body's to the span's, while the inline stays b's own, since
    // nothing below the span was bound again.
    EXPECT_EQ(TPageEditor_FindContainerBlock(&fEditor, b, &found), span_block);
    EXPECT_EQ(found, b_inline);

    // An element walked while it had no box, bound later: the walk goes on through it.
    const tova_pix late = Element(fBody);
    const tova_pix child = Element(late);
    const tova_pix late_inline = TPageEditor_NewInline(&fEditor, tova_pix_nil, tova_pix_nil);
    TPageEditor_BindElementInline(&fEditor, child, TOVA_EDITOR_BIND_INLINE,
                                  TPageEditor_NewInline(&fEditor, late_inline, tova_pix_nil));
    // The child has an inline, but its parent element has no box yet, so the walk finds no
    // container. This failure must not be remembered as final.
    EXPECT_EQ(TPageEditor_FindContainerBlock(&fEditor, child, &found), tova_pix_nil);
    TPageEditor_BindElementInline(&fEditor, late, TOVA_EDITOR_BIND_INLINE, late_inline);
    // The same query succeeds once the parent is bound, although the child itself was not touched
    // in between.
    EXPECT_EQ(TPageEditor_FindContainerBlock(&fEditor, child, &found), fBodyBlock);
    EXPECT_EQ(found, Get<TEditorElement>(child).fBox);
}

TEST_F(EditorAppendTest, WalksAreLearnedAlsoWhenThePageFilledTheTank)
{
    // A page that fills the tank must still keep what the walks learn, or
    // each of thousands of nested inlines walks the whole chain above it.
    MakePage();
    // The chain starts at the body block's root inline rather than at nil, so the walks below
    // climb from the inlines all the way to an inline that belongs to a block.
    tova_pix element = fBody, parent_inline = Get<TEditorBlock>(fBodyBlock).fInline;
    tova_pix run[3], inlines[3];
    for (int i = 0; i < 3; ++i) {
        run[i] = element = Element(element);
        inlines[i] = parent_inline = TPageEditor_NewInline(&fEditor, parent_inline, tova_pix_nil);
        TPageEditor_BindElementInline(&fEditor, run[i], TOVA_EDITOR_BIND_INLINE, parent_inline);
    }
    std::vector<void*> taken;
    // Takes blocks of 4096 bytes until none is left, then 2048, and so on down to 8. Halving the
    // size fills the gaps the larger blocks could not use, so the walks below run with the
    // allocator exhausted.
    for (int32_t size = 4096; size >= 8; size /= 2)
        while (void* p = tova_std_memory_alloc(size)) taken.push_back(p);
    // The chain hangs from the block's root inline, which hangs from no item.
    EXPECT_EQ(TPageEditor_BlockAboveInline(&fEditor, inlines[2]), tova_pix_nil);
    tova_pix found = tova_pix_nil;
    EXPECT_EQ(TPageEditor_FindContainerBlock(&fEditor, run[2], &found), fBodyBlock);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TPixSlot* block = TPixTable_Find(&fEditor.fInlineBlocks, inlines[i]);
        ASSERT_NE(block, nullptr);
        // Finding no block is an answer as well and has to be stored. An entry holding nil tells a
        // later walk to stop, whereas a missing entry would make it climb the chain again.
        EXPECT_EQ(tova_pix(block->fA), tova_pix_nil);
        // Each of the three elements must have its own entry, not just the one the walk started
        // from, so that a walk from any of them is short.
        EXPECT_NE(TPixTable_Find(&fEditor.fContainerRuns, run[i]), nullptr);
    }
    // The memory goes back before the fixture is torn down, as later work uses the same allocator.
    for (void* p : taken) tova_std_memory_free(p);
}

TEST_F(EditorAppendTest, ContainerWalksForgetARunWhoseElementLostItsBox)
{
    // body > span > em, both inline and open in a paragraph of the body.
    MakePage();
    const tova_pix paragraph = TPageEditor_NewParagraph(&fEditor, fBodyBlock, tova_pix_nil);
    // Makes what an inline element has in the tree: the inline itself, its binding to the element,
    // and an open inline item in the paragraph that marks where its content starts. The inline's
    // fContent points to that item, so both sides have to be set up together.
    auto bind_inline = [&](tova_pix element, tova_pix parent_inline, tova_pix in_paragraph) {
        const tova_pix made = TPageEditor_NewInline(&fEditor, parent_inline, tova_pix_nil);
        TPageEditor_BindElementInline(&fEditor, element, TOVA_EDITOR_BIND_INLINE, made);
        const tova_pix open = TPageEditor_NewOpenInline(&fEditor, in_paragraph, tova_pix_nil, made);
        Change<TEditorInline>(made, [&](TEditorInline* i) { i->fContent = open; });
        return made;
    };
    const tova_pix span = Element(fBody);
    const tova_pix span_inline = bind_inline(span, tova_pix_nil, paragraph);
    const tova_pix em = Element(span);
    (void)bind_inline(em, span_inline, paragraph);
    tova_pix found = tova_pix_nil;
    // Walks the run once while both elements are inline, so there is something to forget when
    // their boxes are removed.
    ASSERT_EQ(TPageEditor_FindContainerBlock(&fEditor, em, &found), fBodyBlock);

    // Both taken down and made again, the span now a block: the em's content goes into the span's block.
    TPageEditor_RemoveElementBox(&fEditor, em);
    TPageEditor_RemoveElementBox(&fEditor, span);
    const tova_pix span_block = TPageEditor_NewBlock(&fEditor, fBodyBlock, tova_pix_nil, 0x10);
    // This is the root inline of the span's new block. The em's new inline hangs from it, as the
    // span no longer has an inline of its own.
    const tova_pix span_content = TEditorItem_NewInline(&fEditor);
    TPageEditor_BindElementBlock(&fEditor, span, TOVA_EDITOR_BIND_BLOCK, span_block, span_content);
    (void)bind_inline(em, span_content, TPageEditor_NewParagraph(&fEditor, span_block, tova_pix_nil));
    // The body block would be the answer from before the removal. Getting it here would place the
    // em's content outside the span's block.
    EXPECT_EQ(TPageEditor_FindContainerBlock(&fEditor, em, &found), span_block);
}

// Tells apart three things an item can be asked for: the context it belongs to, the nearest
// context that stacks, and the box that contains it. The tree is extended step by step, so each
// part relies on the flags set before it.
TEST_F(EditorAppendTest, ContextsOfItemsAndTheirStackingContexts)
{
    MakePage();
    const tova_pix root_context = fEditor.fContextRoot;
    const tova_pix paragraph = TPageEditor_NewParagraph(&fEditor, fBodyBlock, tova_pix_nil);
    // With no positioned box around it, the paragraph has the root context in both roles.
    EXPECT_EQ(TPageEditor_ContextOfItem(&fEditor, paragraph), root_context);
    EXPECT_EQ(TPageEditor_StackingContextOf(&fEditor, paragraph), root_context);

    // An absolutely positioned box inside a relatively positioned block: the
    // nearer containing item is the absolute float base's first child.
    Change<TEditorBlock>(fBodyBlock, [](TEditorBlock* b) { b->fBlockFlag |= TOVA_EDITOR_BLOCK_RELATIVE; });
    const tova_pix abs_context = TPageEditor_NewContext(&fEditor, root_context, 0, TOVA_EDITOR_ZKIND_AUTO, fBody, tova_true);
    const tova_pix abs_base = TPageEditor_NewFloatBase(&fEditor, abs_context, TOVA_EDITOR_FLOATBASE_ISABSOLUTE);
    (void)abs_base;
    // Float bases under contexts live beside the context tree: put one under
    // the body block as tree building does, naming its context.
    const tova_pix positioned = TPageEditor_NewBlockFloatBase(&fEditor, fBodyBlock, tova_pix_nil, TOVA_EDITOR_FLOATBASE_ISABSOLUTE);
    Change<TEditorFloatBase>(positioned, [&](TEditorFloatBase* f) { f->fContext = abs_context; });
    const tova_pix inside = TPageEditor_NewBlock(&fEditor, positioned, tova_pix_nil, 0x18);
    const tova_pix inner_paragraph = TPageEditor_NewParagraph(&fEditor, inside, tova_pix_nil);
    tova_pix containing = tova_pix_nil;
    EXPECT_EQ(TPageEditor_ParagraphStackingContext(&fEditor, inner_paragraph, &containing), root_context);
    // The walk stops at the block inside the float base and does not go on to the body block,
    // although that is marked relative and lies further up.
    EXPECT_EQ(containing, inside);
    // The context is the one the float base names, while the stacking context on the next line
    // lies one level further out.
    EXPECT_EQ(TPageEditor_ContextOfItem(&fEditor, inner_paragraph), abs_context);
    EXPECT_EQ(TPageEditor_StackingContextOf(&fEditor, inner_paragraph), root_context);  // auto is no stacking context
    tova_pix body_containing = tova_pix_nil;
    TPageEditor_ParagraphStackingContext(&fEditor, paragraph, &body_containing);
    EXPECT_EQ(body_containing, fBodyBlock);  // the relative block itself

    // A block with a block context of its own.
    const tova_pix block_context =
        TPageEditor_NewBlockContext(&fEditor, root_context, 2, 0, fBody, tova_true, fBodyBlock);
    // The block has to carry this flag in addition to the context made for it, as the two lookups
    // below start from the block.
    Change<TEditorBlock>(fBodyBlock, [](TEditorBlock* b) { b->fBlockFlag |= TOVA_EDITOR_BLOCK_HASCONTEXT; });
    EXPECT_EQ(TPageEditor_BlockContextOf(&fEditor, fBodyBlock), block_context);
    // The same paragraph belonged to the root context at the start of the test. The body block's
    // new context now lies nearer and takes over.
    EXPECT_EQ(TPageEditor_ContextOfItem(&fEditor, paragraph), block_context);
    // Starts at a value that neither check below expects, so the 0 has to be written by the call.
    int32_t skip = -1;
    EXPECT_EQ(TPageEditor_ElementContext(&fEditor, fBody, TOVA_EDITOR_BIND_BLOCK, &skip), block_context);
    EXPECT_EQ(skip, 0);
    EXPECT_EQ(TPageEditor_ElementContext(&fEditor, fBody, TOVA_EDITOR_BIND_TROW, &skip), tova_pix_nil);
    EXPECT_EQ(TPageEditor_ElementContext(&fEditor, fBody, TOVA_EDITOR_BIND_IMAGE, &skip), tova_pix_nil);
    // Separates two ways of having no context: the value read here is the one left after the image
    // lookup, which sets skip to 1 where the block lookup left 0.
    EXPECT_EQ(skip, 1);
}

// Puts a plain inline between two relative ones, to show that the sum passes through it, and that
// it begins at the inline asked about and leaves out those nested inside.
TEST_F(EditorAppendTest, OffsetsOfNestedRelativeInlinesAddUp)
{
    MakePage();
    const tova_pix outer = TPageEditor_NewRelativeInline(&fEditor, tova_pix_nil, tova_pix_nil);
    const tova_pix plain = TPageEditor_NewInline(&fEditor, outer, tova_pix_nil);
    const tova_pix inner = TPageEditor_NewRelativeInline(&fEditor, plain, tova_pix_nil);
    auto offset = [&](tova_pix item, int32_t dx, int32_t dy) {
        TEditorInlineStyle style;
        // Copying from a nil field fills the struct with a starting style of the inline kind, so
        // just the two offsets need setting before it is stored.
        TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &style, TOVA_EDITOR_STYLEEX_INLINE);
        style.fOffsetX = dx;
        style.fOffsetY = dy;
        tova_pix field = tova_pix_nil;
        ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &style));
        // The stored style is referred to by a handle that is written straight into the inline.
        // The test therefore owns that reference and releases it at the end.
        Change<TEditorInline>(item, [&](TEditorInline* i) { i->fInlineStyle = field; });
    };
    offset(outer, 5, -3);
    offset(inner, 2, 10);
    int32_t dx = 0, dy = 0;
    TPageEditor_InlineOffsets(&fEditor, inner, &dx, &dy);
    // The outer inline gives 5 and -3, the plain one nothing and the inner one 2 and 10, so x is 5
    // + 2 = 7 and y is -3 + 10 = 7.
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, 7);
    TRect rect = {1, 1, 4, 4};
    TPageEditor_OffsetByInlines(&fEditor, plain, &rect);
    // From the plain inline only the outer offset counts: 1 + 5 = 6 here and 1 - 3 = -2 for y.
    EXPECT_EQ(rect.fX, 6);
    EXPECT_EQ(rect.fY, -2);
    for (tova_pix item : {outer, inner})
        Change<TEditorInline>(item, [&](TEditorInline* i) { TPageEditorStyleEx_Release(&fEditor.fStyleEx, &i->fInlineStyle); });
}

// Offsets near the largest length a style gives, nested deeper than 32 bits
// hold their sum: the inline stands at the edge of what a position holds, on
// the side its offsets push it to, instead of wrapping round to the other.
TEST_F(EditorAppendTest, OffsetsOfDeeplyNestedRelativeInlinesStopAtTheLargestLength)
{
    MakePage();
    std::vector<tova_pix> inlines;
    for (int32_t depth = 0; depth < 17; ++depth) {
        // Each inline is the child of the one made before it, so the last one adds up all 17
        // offsets.
        const tova_pix item =
            TPageEditor_NewRelativeInline(&fEditor, inlines.empty() ? tova_pix_nil : inlines.back(), tova_pix_nil);
        ASSERT_NE(item, tova_pix_nil);
        TEditorInlineStyle style;
        TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &style, TOVA_EDITOR_STYLEEX_INLINE);
        style.fOffsetX = TOVA_CSS_LARGEST_NUMBER;
        style.fOffsetY = -TOVA_CSS_LARGEST_NUMBER;
        tova_pix field = tova_pix_nil;
        ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &style));
        Change<TEditorInline>(item, [&](TEditorInline* i) { i->fInlineStyle = field; });
        inlines.push_back(item);
    }
    int32_t dx = 0, dy = 0;
    TPageEditor_InlineOffsets(&fEditor, inlines.back(), &dx, &dy);
    EXPECT_EQ(dx, INT_MAX);
    // The lower limit is -INT_MAX and not INT_MIN, which keeps the two edges equally far from zero
    // and lets either be negated without overflow.
    EXPECT_EQ(dy, -INT_MAX);
    // And from any origin: a position moved by them stays at the edge.
    int32_t x = 100, y = -100;
    TPageEditor_MoveByInlines(&fEditor, inlines.back(), &x, &y);
    // The plain sums would be 100 + INT_MAX and -100 - INT_MAX, both outside 32 bits, so the move
    // has to clamp as well as the summing.
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(INT_MAX, -INT_MAX));
    for (tova_pix item : inlines)
        Change<TEditorInline>(item, [&](TEditorInline* i) { TPageEditorStyleEx_Release(&fEditor.fStyleEx, &i->fInlineStyle); });
}

// ---- Box kinds, root and body ----------------------------------------------------------------------

TEST_F(EditorAppendTest, BoxKindsComeFromTheFixedUpStyle)
{
    struct Case {
        const char* name;
        int32_t display, floating, position, overflow;
        int32_t kind;
    };
    // The kind follows from the properties together, not from display alone. A plain inline gives
    // 0, but the floated and the fixed inline both contain 0x10, the type these tests pass for a
    // block, because CSS turns such boxes into blocks. With display none the float makes no
    // difference. The relative table's 0x64 has the bit 0x04, which the relative row's 0xC0 lacks.
    const Case cases[] = {
        {"inline + fixed + right", TOVA_STYLE_ENUM_INLINE, TOVA_STYLE_ENUM_RIGHT, TOVA_STYLE_ENUM_FIXED,
         TOVA_STYLE_ENUM_VISIBLE, 0x1C},
        {"none + left float", TOVA_STYLE_ENUM_NONE, TOVA_STYLE_ENUM_LEFT, TOVA_STYLE_ENUM_STATIC,
         TOVA_STYLE_ENUM_VISIBLE, 0x40},
        {"left float", TOVA_STYLE_ENUM_INLINE, TOVA_STYLE_ENUM_LEFT, TOVA_STYLE_ENUM_STATIC, TOVA_STYLE_ENUM_VISIBLE,
         0x11},
        {"relative table", TOVA_STYLE_ENUM_TABLE, TOVA_STYLE_ENUM_NONE, TOVA_STYLE_ENUM_RELATIVE,
         TOVA_STYLE_ENUM_VISIBLE, 0x64},
        {"relative row", TOVA_STYLE_ENUM_TABLE_ROW, TOVA_STYLE_ENUM_NONE, TOVA_STYLE_ENUM_RELATIVE,
         TOVA_STYLE_ENUM_VISIBLE, 0xC0},
        {"hidden overflow", TOVA_STYLE_ENUM_BLOCK, TOVA_STYLE_ENUM_NONE, TOVA_STYLE_ENUM_STATIC,
         TOVA_STYLE_ENUM_HIDDEN, 0x120},
        {"absolute marquee", TOVA_STYLE_ENUM_WAP_MARQUEE, TOVA_STYLE_ENUM_NONE, TOVA_STYLE_ENUM_ABSOLUTE,
         TOVA_STYLE_ENUM_VISIBLE, 0x108},
        {"inline", TOVA_STYLE_ENUM_INLINE, TOVA_STYLE_ENUM_NONE, TOVA_STYLE_ENUM_STATIC, TOVA_STYLE_ENUM_VISIBLE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TElementStyleRef style = Style({{TOVA_STYLE_NAME_DISPLAY, c.display},
                                              {TOVA_STYLE_NAME_FLOAT, c.floating},
                                              {TOVA_STYLE_NAME_POSITION, c.position},
                                              {TOVA_STYLE_NAME_OVERFLOW, c.overflow}});
        // No page is made here. An element item with its style is enough, because the kind is
        // worked out before any box exists.
        const tova_pix element = Element(TTree_Root(&fEditor.fTree), style);
        EXPECT_EQ(TPageEditor_ElementBoxKind(&fEditor, element), c.kind);
    }
}

// Builds the root structure from nothing and then calls again with the same body handle. The
// second call has to find every item from the first, since a second root or body box would lay out
// the page twice.
TEST_F(EditorAppendTest, RootAndBodyBoxesAreMadeOnceAndRestyled)
{
    tova_pix body = tova_pix_nil;
    // Passing no style for either element is allowed, and the boxes are still made.
    ASSERT_TRUE(TPageEditor_AppendBodyElement(&fEditor, nullptr, nullptr, &body));
    const tova_pix html = fEditor.fElementRoot;
    const tova_pix root_block = Get<TEditorElement>(html).fBox;
    EXPECT_EQ(Get<TEditorBlock>(root_block).fBlockType, 0x50);
    EXPECT_EQ(Get<TEditorBlock>(root_block).fBlockFlag & 0x4100000u, 0x4100000u);
    EXPECT_STREQ(TPageEditor_ItemLabel(&fEditor, root_block), "ROOT");
    EXPECT_EQ(Get<TEditorElement>(html).fBindType, TOVA_EDITOR_BIND_ROOT);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_ROOTBOXCREATED);
    EXPECT_TRUE(fLayout.fHasCanvasBackground);
    EXPECT_TRUE(Get<TEditorBlock>(root_block).fBlockFlag & TOVA_EDITOR_BLOCK_CANVAS_BACKGROUND);
    const tova_pix context = fEditor.fContextRoot;
    const tova_pix base = Get<TEditorContext>(context).fFloatBase;
    EXPECT_EQ(Get<TEditorFloatBase>(base).fFlag, uint32_t(TOVA_EDITOR_FLOATBASE_ISNORMALFLOW));
    // Gives the order of the chain from the top: the root context, its normal-flow float base, the
    // root block, and then the body's box.
    EXPECT_EQ(Parent(root_block), base);
    // A body of any display but none gets a block of its box kind at the end of the root block.
    const tova_pix body_box = Get<TEditorElement>(body).fBox;
    ASSERT_NE(body_box, tova_pix_nil);
    EXPECT_EQ(Parent(body), html);
    EXPECT_EQ(Parent(body_box), root_block);
    // Without a style the body's kind is 0, the same as a plain inline in the table of kinds, yet
    // it still gets a block.
    EXPECT_EQ(Get<TEditorBlock>(body_box).fBlockType, 0);
    EXPECT_STREQ(TPageEditor_ItemLabel(&fEditor, body_box), "BODY");
    EXPECT_TRUE(Get<TEditorBlock>(body_box).fBlockFlag & TOVA_EDITOR_BLOCK_ROOTORBODY);
    EXPECT_EQ(Get<TEditorElement>(body).fBindType, TOVA_EDITOR_BIND_BLOCK);

    // The second call reuses the root structure and only restyles.
    const TElementStyleRef block = Style({{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}});
    ASSERT_TRUE(TPageEditor_AppendBodyElement(&fEditor, nullptr, &block, &body));
    EXPECT_EQ(fEditor.fContextRoot, context);
    EXPECT_EQ(Get<TEditorElement>(html).fBox, root_block);
    // The display changes from the default to block, but the box stays the same item, so handles
    // held to it remain valid.
    EXPECT_EQ(Get<TEditorElement>(body).fBox, body_box);
    EXPECT_EQ(Get<TEditorElement>(body).fDeclaredStyle, block);
    // One child under the root block and one under the float base show that nothing was appended a
    // second time.
    EXPECT_EQ(CountOf(root_block), 1);
    EXPECT_EQ(CountOf(base), 1);
}

TEST_F(EditorAppendTest, TableBodyGetsAWrapperAndHiddenRootLeavesTheBodyWithoutBox)
{
    const TElementStyleRef table = Style({{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE}});
    tova_pix body = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_AppendBodyElement(&fEditor, nullptr, &table, &body));
    // As with any table element, the body's box is the wrapper, and the table box is found as the
    // wrapper's last child.
    const tova_pix wrapper = Get<TEditorElement>(body).fBox;
    EXPECT_EQ(Get<TEditorBlock>(wrapper).fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK, 0x60);
    EXPECT_EQ(Type(TTree_LastChild(&fEditor.fTree, wrapper)), TOVA_EDITOR_TYPEID_TABLE);
    EXPECT_EQ(Get<TEditorElement>(body).fBindType, TOVA_EDITOR_BIND_TABLE);

    // The styles held by elements are released while the tree still exists, because finalizing the
    // editor takes the elements away.
    ReleaseElementStyles();
    TPageEditor_Finalize(&fEditor);
    ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
    const TElementStyleRef none = Style({{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_NONE}});
    // The old handle belonged to the finalized tree. It has to be nil again so that the call makes
    // a new body instead of looking for the old one.
    body = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_AppendBodyElement(&fEditor, &none, &table, &body));
    EXPECT_NE(body, tova_pix_nil);
    // A root with display none suppresses the body's box even though the body's own style asks for
    // a table, while the body element is made all the same.
    EXPECT_EQ(Get<TEditorElement>(body).fBox, tova_pix_nil);
    EXPECT_NE(Get<TEditorElement>(fEditor.fElementRoot).fBox, tova_pix_nil);  // the page still has a root block
}

// Repeats the call with the failure moved one allocation further each time, until the call
// finishes before the failure is reached.
TEST_F(EditorAppendTest, RootStructureWithoutMemoryFails)
{
    int runs = 0;
    for (int n = 1; n < 40; ++n) {
        tova_pix body = tova_pix_nil;
        bool delivered = false;
        const tova_bool made = RunFailingAt(
            n, [&] { return TPageEditor_AppendBodyElement(&fEditor, nullptr, nullptr, &body); }, &delivered);
        // The failure was not delivered, so the call needed fewer than n allocations and must have
        // succeeded. That ends the search.
        if (!delivered) {
            EXPECT_TRUE(made);
            break;
        }
        ++runs;
        EXPECT_FALSE(made);
        // After a failure the tree may be half built. Finalizing has to cope with that, and the
        // next round needs a fresh editor so that its allocations start from the same state.
        TPageEditor_Finalize(&fEditor);
        ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
    }
    // At least four different allocations must have failed, otherwise the loop would have proved
    // very little.
    EXPECT_GT(runs, 3);
}

// ---- Insertion points --------------------------------------------------------------------------------

TEST_F(EditorAppendTest, TwoRowsInABlockShareOneAnonymousTableAndBody)
{
    MakePage();
    tova_pix rows[2];
    for (tova_pix& row : rows) {
        const tova_pix element = Element(fBody);
        tova_pix parent = tova_pix_nil, before = tova_pix_nil;
        // No reference item is given, so the row goes at the end. The first call has to generate
        // the wrapper, table and table body, and the second has to find them as the last thing in
        // the block.
        ASSERT_EQ(TPageEditor_RowInsertPoint(&fEditor, element, nullptr, &parent, &before), TOVA_E_OK);
        EXPECT_EQ(Type(parent), TOVA_EDITOR_TYPEID_TBODY);
        EXPECT_TRUE(Anon(parent));
        // The row must be in the tree before the next query, as that query looks at what already
        // stands at the end of the block.
        row = AppendBox(parent, before, TOVA_EDITOR_TYPEID_TROW);
    }
    EXPECT_EQ(Parent(rows[0]), Parent(rows[1]));
    const tova_pix table = Parent(Parent(rows[0]));
    EXPECT_EQ(Type(table), TOVA_EDITOR_TYPEID_TABLE);
    EXPECT_TRUE(Anon(table));
    // Going up from a row: table body, table, wrapper, body block.
    EXPECT_EQ(Parent(Parent(table)), fBodyBlock);
    EXPECT_EQ(CountOf(fBodyBlock), 1);

    // Text after the table goes into a new paragraph after its wrapper, and more text into the same one.
    tova_pix paragraphs[2];
    for (tova_pix& p : paragraphs) {
        tova_pix inline_item = tova_pix_nil, before = tova_pix_nil;
        // The first call cannot reuse anything, since a table wrapper stands last in the block,
        // and makes a paragraph. The text appended to it then lets the second call find that
        // paragraph.
        ASSERT_TRUE(TPageEditor_InlineInsertPoint(&fEditor, Element(fBody), nullptr, &p, &inline_item, nullptr, &before));
        EXPECT_EQ(inline_item, Get<TEditorBlock>(fBodyBlock).fInline);
        (void)TPageEditor_NewText(&fEditor, p, before, inline_item, 0, 1);
    }
    EXPECT_EQ(paragraphs[0], paragraphs[1]);
    EXPECT_EQ(Parent(paragraphs[0]), fBodyBlock);
    EXPECT_EQ(CountOf(fBodyBlock), 2);
}

TEST_F(EditorAppendTest, CellInsertsUseTheRowOrSplitAnAnonymousCell)
{
    MakePage();
    // Two blocks inside one anonymous cell of an anonymous row.
    tova_pix row_parent = tova_pix_nil, before = tova_pix_nil;
    ASSERT_EQ(TPageEditor_RowInsertPoint(&fEditor, Element(fBody), nullptr, &row_parent, &before), TOVA_E_OK);
    const tova_pix row = TPageEditor_NewTableRow(&fEditor, row_parent, before, kAnon);
    tova_pix content = tova_pix_nil;
    // Also returns the block inside the cell that takes the content. It lies two levels below the
    // cell, which is why the split is checked through First(First(half)).
    const tova_pix cell = TPageEditor_NewAnonymousTableCell(&fEditor, row, tova_pix_nil, &content);
    const tova_pix first = TPageEditor_NewBlock(&fEditor, content, tova_pix_nil, 0x10);
    const tova_pix second = TPageEditor_NewBlock(&fEditor, content, tova_pix_nil, 0x10);

    // A reference names the container first and then the item to insert before. Here that is the
    // second block, in the middle of the cell's content.
    const TPageEditorInsertRef ref = {fBodyBlock, second};
    tova_pix parent = tova_pix_nil;
    ASSERT_EQ(TPageEditor_CellInsertPoint(&fEditor, Element(fBody), &ref, &parent, &before), TOVA_E_OK);
    EXPECT_EQ(parent, row);
    // The original cell keeps the reference item and everything after it. What stood in front
    // moves into a new cell placed before it, so the original cell is the right sibling to insert
    // before.
    EXPECT_EQ(before, cell);
    ASSERT_EQ(CountOf(row), 2);
    const tova_pix half = First(row);
    EXPECT_TRUE(Anon(half));
    EXPECT_EQ(Parent(first), First(First(half)));  // the first block moved into the new cell
    EXPECT_EQ(Parent(second), content);
    const tova_pix new_cell = AppendBox(parent, before, TOVA_EDITOR_TYPEID_TCELL);
    EXPECT_EQ(TTree_Next(&fEditor.fTree, new_cell), cell);

    // Before a cell of the row the row is used as it is.
    const TPageEditorInsertRef at_cell = {fBodyBlock, cell};
    ASSERT_EQ(TPageEditor_CellInsertPoint(&fEditor, Element(fBody), &at_cell, &parent, &before), TOVA_E_OK);
    EXPECT_EQ(parent, row);
    EXPECT_EQ(before, cell);
    // The row now holds the split-off half, the new cell and the original cell, and this query
    // added none.
    EXPECT_EQ(CountOf(row), 3);

    // A first child needs no split: the insertion goes before the wrapper.
    const TPageEditorInsertRef at_first = {fBodyBlock, second};
    ASSERT_EQ(TPageEditor_CellInsertPoint(&fEditor, Element(fBody), &at_first, &parent, &before), TOVA_E_OK);
    EXPECT_EQ(before, cell);
    EXPECT_EQ(CountOf(row), 3);
}

TEST_F(EditorAppendTest, ABlockInsideAnAnonymousTableSplitsItsWrappers)
{
    MakePage();
    tova_pix parent = tova_pix_nil, before = tova_pix_nil;
    tova_pix rows[2];
    for (tova_pix& row : rows) {
        ASSERT_EQ(TPageEditor_RowInsertPoint(&fEditor, Element(fBody), nullptr, &parent, &before), TOVA_E_OK);
        row = AppendBox(parent, before, TOVA_EDITOR_TYPEID_TROW);
    }
    // Kept to show later which of the two wrappers is the original.
    const tova_pix wrapper = Parent(Parent(Parent(rows[0])));
    const TPageEditorInsertRef ref = {fBodyBlock, rows[1]};
    // A block cannot stand between two rows, so the table body, the table and the wrapper are each
    // split at the second row. The parts holding the first row become a new wrapper in front.
    ASSERT_EQ(TPageEditor_BlockInsertPoint(&fEditor, Element(fBody), &ref, &parent, &before), TOVA_E_OK);
    EXPECT_EQ(parent, fBodyBlock);
    EXPECT_EQ(before, wrapper);
    ASSERT_EQ(CountOf(fBodyBlock), 2);  // two table boxes now, one row in each
    const tova_pix first_wrapper = First(fBodyBlock);
    EXPECT_NE(first_wrapper, wrapper);
    EXPECT_EQ(Parent(Parent(Parent(rows[0]))), first_wrapper);
    EXPECT_EQ(Parent(Parent(Parent(rows[1]))), wrapper);
    const tova_pix block = AppendBox(parent, before, TOVA_EDITOR_TYPEID_BLOCK);
    // The block ends up between the two tables, which keeps the document order of row, block, row.
    EXPECT_EQ(TTree_Next(&fEditor.fTree, block), wrapper);
}

TEST_F(EditorAppendTest, AColumnInsideABodyGetsATableAndAColumnGroup)
{
    const BodyTable t = TableInBody();
    const tova_pix group_element = Element(t.fElement);
    const tova_pix body = TPageEditor_NewTableBody(&fEditor, t.fTable, tova_pix_nil, 0);
    // The table body is bound by writing the element's fields directly. Both the box and the bind
    // type are set, so that the walk sees a row group.
    Change<TEditorElement>(group_element, [&](TEditorElement* e) {
        e->fBox = body;
        e->fBindType = TOVA_EDITOR_BIND_TROWGROUP;
    });
    tova_pix parent = tova_pix_nil, before = tova_pix_nil;
    ASSERT_EQ(TPageEditor_ColumnInsertPoint(&fEditor, Element(group_element), nullptr, &parent, &before), TOVA_E_OK);
    EXPECT_EQ(Type(parent), TOVA_EDITOR_TYPEID_TCOLGROUP);
    EXPECT_TRUE(Anon(parent));
    const tova_pix inner_table = Parent(parent);
    EXPECT_TRUE(Anon(inner_table));
    // Table, cell, row: generated inside the body.
    const tova_pix cell = Parent(Parent(Parent(Parent(inner_table))));
    EXPECT_EQ(Type(cell), TOVA_EDITOR_TYPEID_TCELL);
    EXPECT_EQ(Parent(Parent(cell)), body);
}

TEST_F(EditorAppendTest, UnsupportedContainersChangeNothing)
{
    const BodyTable t = TableInBody();
    const tova_pix column_element = Element(t.fElement);
    const tova_pix group = TPageEditor_NewColumnGroup(&fEditor, TTree_LastChild(&fEditor.fTree, t.fWrapper), tova_pix_nil, nullptr, 0);
    Change<TEditorElement>(column_element, [&](TEditorElement* e) { e->fBox = group; });
    // Counted before the call, so that any box generated and left behind would show in the total.
    const int32_t items = fEditor.fTree.fBag.fItems;
    tova_pix parent = tova_pix_nil, before = tova_pix_nil;
    EXPECT_EQ(TPageEditor_RowInsertPoint(&fEditor, Element(column_element), nullptr, &parent, &before),
              TOVA_E_NOTSUPPORTED);
    EXPECT_EQ(parent, tova_pix_nil);
    EXPECT_EQ(fEditor.fTree.fBag.fItems, items + 1);  // only the element item made for the call
}

TEST_F(EditorAppendTest, ParagraphSplitMovesTheItemsAfterThePoint)
{
    MakePage();
    const tova_pix paragraph = TPageEditor_NewParagraph(&fEditor, fBodyBlock, tova_pix_nil);
    const tova_pix a = TPageEditor_NewText(&fEditor, paragraph, tova_pix_nil, tova_pix_nil, 0, 1);
    const tova_pix b = TPageEditor_NewText(&fEditor, paragraph, tova_pix_nil, tova_pix_nil, 1, 1);
    const tova_pix c = TPageEditor_NewText(&fEditor, paragraph, tova_pix_nil, tova_pix_nil, 2, 1);
    const TPageEditorInsertRef ref = {fBodyBlock, b};
    tova_pix parent = tova_pix_nil, before = tova_pix_nil;
    // Here the original paragraph keeps the front part, and the items from the point on move to a
    // new paragraph. The table and cell splits do the reverse and leave the original with the back
    // part, so callers must use the returned sibling rather than assume which half is new.
    ASSERT_EQ(TPageEditor_BlockInsertPoint(&fEditor, Element(fBody), &ref, &parent, &before), TOVA_E_OK);
    EXPECT_EQ(parent, fBodyBlock);
    ASSERT_EQ(Type(before), TOVA_EDITOR_TYPEID_PARAGRAPH);
    EXPECT_NE(before, paragraph);
    EXPECT_EQ(Parent(a), paragraph);
    EXPECT_EQ(Parent(b), before);
    EXPECT_EQ(Parent(c), before);
    // The moved texts keep their order, with the reference item first.
    EXPECT_EQ(First(before), b);
}

}  // namespace
