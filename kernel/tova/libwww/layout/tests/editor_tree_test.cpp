// Layout editor: dirty marking, paint order of contexts, insertion primitives, ancestor queries and the end of the page.
#include <string>

#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// Small item trees are built with the editor's creation calls, then read back as copies and
// checked for links, order, flags and counters. Most tests call MakeRoot first: it builds root
// context, float base and block, each the parent of the next, and the handles below are nil until
// it has run. From there a test adds contexts, blocks, paragraphs, tables or text and looks at
// what each call changed in its neighbours. Dirty marking depends on the editor's shared
// fEditorFlag and fDirtyContexts, so the order of creation calls and flag writes matters.
class EditorTreeTest : public EditorTest {
protected:
    // The root context with its float base and a block in it.
    void MakeRoot()
    {
        fRootContext = TPageEditor_NewContext(&fEditor, tova_pix_nil, 0, TOVA_EDITOR_ZKIND_INDEX, tova_pix_nil, tova_true);
        // A failed ASSERT returns from this helper only; the calling test goes on, with the later
        // handles still nil.
        ASSERT_NE(fRootContext, tova_pix_nil);
        // The test names the root to the editor itself, before anything is hung below it.
        fEditor.fContextRoot = fRootContext;
        fBase = TPageEditor_NewFloatBase(&fEditor, fRootContext, TOVA_EDITOR_FLOATBASE_ISNORMALFLOW);
        ASSERT_NE(fBase, tova_pix_nil);
        fBlock = TPageEditor_NewBlock(&fEditor, fBase, tova_pix_nil, 0x50);
        ASSERT_NE(fBlock, tova_pix_nil);
    }
    // Reads a copy of the record, so the answer is a snapshot: call it again after each change.
    uint32_t ContextFlag(tova_pix context) { return Get<TEditorContext>(context).fFormatCtx.fFlag; }

    // Direct children only, in link order. Under a context the list holds its float base as well
    // as its child contexts. The loop relies on the nil handle being zero.
    std::vector<tova_pix> Children(tova_pix parent)
    {
        std::vector<tova_pix> out;
        for (tova_pix c = TTree_FirstChild(&fEditor.fTree, parent); c; c = TTree_Next(&fEditor.fTree, c))
            out.push_back(c);
        return out;
    }
    // The sort key of a context's child. A float base has no z-index, so it answers 99999, a
    // marker that shows its place in a list of z values. Other items are read as
    // TEditorContextHead, so pass only contexts and float bases.
    int32_t ZOf(tova_pix item)
    {
        return TPageEditor_ItemTypeID(&fEditor, item) == TOVA_EDITOR_TYPEID_FLOATBASE
                   ? 99999
                   : Get<TEditorContextHead>(item).fZIndex;
    }

    tova_pix fRootContext = tova_pix_nil, fBase = tova_pix_nil, fBlock = tova_pix_nil;
};

TEST_F(EditorTreeTest, TwoAppendsUnderOneContextCountItOnce)
{
    MakeRoot();
    EXPECT_EQ(fEditor.fDirtyContexts, 0);
    // An append uses up the flag, so each pass has to set it again. The second append finds the
    // root context already marked and must not raise the counter.
    for (int32_t i = 0; i < 2; ++i) {
        fEditor.fEditorFlag |= TOVA_EDITOR_MARKDIRTYONAPPEND;
        ASSERT_NE(TPageEditor_NewParagraph(&fEditor, fBlock, tova_pix_nil), tova_pix_nil);
        EXPECT_FALSE(fEditor.fEditorFlag & TOVA_EDITOR_MARKDIRTYONAPPEND);
    }
    // The counter counts marked contexts, not appends: two paragraphs under one context give 1.
    EXPECT_EQ(fEditor.fDirtyContexts, 1);
    EXPECT_TRUE(ContextFlag(fRootContext) & TOVA_EDITOR_FORMATCTX_APPENDED);
    // Without the flag nothing is marked.
    (void)TPageEditor_NewParagraph(&fEditor, fBlock, tova_pix_nil);
    EXPECT_EQ(fEditor.fDirtyContexts, 1);
}

TEST_F(EditorTreeTest, AfterABlockWasInsertedMarkingWalksToTheNearestContext)
{
    MakeRoot();
    // A block inside a float base of a float context inside the root context.
    const tova_pix inner =
        TPageEditor_NewContext(&fEditor, fRootContext, 0, TOVA_EDITOR_ZKIND_AUTO, tova_pix_nil, tova_true);
    // The 0x380 bits are set here so that the test can see the walk clear them further down.
    const tova_pix inner_base = TPageEditor_NewFloatBase(&fEditor, inner, TOVA_EDITOR_FLOATBASE_ISABSOLUTE | 0x380);
    const tova_pix block = TPageEditor_NewBlock(&fEditor, inner_base, tova_pix_nil, 0x18);
    const tova_pix table = TPageEditor_NewTable(&fEditor, block, tova_pix_nil, 0);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_CONTEXTINSERTED);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_BLOCKINSERTED);
    // The table becomes the one its context names as top table, so the walk up from the new row
    // meets it on the way to the context.
    Change<TEditorContext>(inner, [&](TEditorContext* c) { c->fFormatCtx.fTopTablePix = table; });
    // Made before the flag is set, so the row below is the append that triggers the marking.
    const tova_pix body = TPageEditor_NewTableBody(&fEditor, table, tova_pix_nil, 0);
    fEditor.fEditorFlag |= TOVA_EDITOR_MARKDIRTYONAPPEND;
    (void)TPageEditor_NewTableRow(&fEditor, body, tova_pix_nil, 0);
    // The walk starts above the parent: the table below it, the float base, then the context.
    EXPECT_EQ(ContextFlag(inner) & 0x18u, 0x18u);
    // The walk ends at the nearest context; the root stays unmarked although it contains the inner
    // one.
    EXPECT_EQ(ContextFlag(fRootContext), 0u);
    EXPECT_EQ(Get<TEditorFloatBase>(inner_base).fFlag & 0x380u, 0u);
    EXPECT_EQ(fEditor.fDirtyContexts, 1);
}

TEST_F(EditorTreeTest, ContextsStayInPaintingOrder)
{
    MakeRoot();
    // By default there is no element, so z-index and kind alone decide the place.
    auto add = [&](int32_t z, int32_t kind, tova_pix element = tova_pix_nil, tova_bool append = tova_true) {
        return TPageEditor_NewContext(&fEditor, fRootContext, z, kind, element, append);
    };
    // The z values come out of order on purpose: 1, 5, 3, -2, -7 must be sorted by insertion, not
    // by the order of the calls.
    add(1, 0);
    add(5, 0);
    const tova_pix three = add(3, 0);
    add(-2, 0);
    add(-7, 0);
    // Both contexts have z = 0, and the positioned one is added first, so the float can only come
    // ahead of it through its kind.
    const tova_pix positioned = add(0, TOVA_EDITOR_ZKIND_AUTO);
    const tova_pix floated = add(0, TOVA_EDITOR_ZKIND_FLOAT);
    std::vector<int32_t> order;
    for (tova_pix c : Children(fRootContext)) order.push_back(ZOf(c));
    // Negative contexts lie before the float base (99999), those from zero up after it. Seven
    // contexts and the base make eight entries.
    EXPECT_EQ(order, (std::vector<int32_t>{-7, -2, 99999, 0, 0, 1, 3, 5}));
    const std::vector<tova_pix> children = Children(fRootContext);
    // The z list cannot tell the two zeros apart, so the handles are compared. Indexes 0 and 1 are
    // the negatives and 2 is the float base, which leaves 3 and 4 for z = 0.
    EXPECT_EQ(children[3], floated);  // an unpositioned float goes before positioned z = 0 contexts
    EXPECT_EQ(children[4], positioned);
    EXPECT_EQ(children[6], three);
}

TEST_F(EditorTreeTest, EqualZIndexesFollowDocumentOrderUnlessAppended)
{
    MakeRoot();
    const tova_pix html = Element(TTree_Root(&fEditor.fTree));
    // Siblings made in this order, so `first` precedes `second` in the document.
    const tova_pix first = Element(html), second = Element(html);
    const tova_pix later = TPageEditor_NewContext(&fEditor, fRootContext, 3, 0, second, tova_true);
    // Created after `later` but with append off: its element comes earlier in the document, so it
    // must be linked before its equal.
    const tova_pix earlier = TPageEditor_NewContext(&fEditor, fRootContext, 3, 0, first, tova_false);
    std::vector<tova_pix> children = Children(fRootContext);
    // The float base and the two contexts; the base is at index 0 because no z is negative yet.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[1], earlier);
    EXPECT_EQ(children[2], later);
    // Appended: after all its equals, whatever its element.
    const tova_pix last = TPageEditor_NewContext(&fEditor, fRootContext, 3, 0, first, tova_true);
    // It has the same element as `earlier`, yet it ends up last, so the append argument overrides
    // document order.
    EXPECT_EQ(Children(fRootContext).back(), last);
    // Negative: document order among equals too.
    const tova_pix neg_later = TPageEditor_NewContext(&fEditor, fRootContext, -1, 0, second, tova_true);
    const tova_pix neg_earlier = TPageEditor_NewContext(&fEditor, fRootContext, -1, 0, first, tova_false);
    children = Children(fRootContext);
    // The negatives now fill the front, ahead of the float base that was at index 0 before.
    EXPECT_EQ(children[0], neg_earlier);
    EXPECT_EQ(children[1], neg_later);
}

TEST_F(EditorTreeTest, ABlockClosesTheParagraphBeforeIt)
{
    MakeRoot();
    const tova_pix open = TPageEditor_NewParagraph(&fEditor, fBlock, tova_pix_nil);
    // The nil sibling means append, which makes the open paragraph the block's previous sibling.
    const tova_pix block = TPageEditor_NewBlock(&fEditor, fBlock, tova_pix_nil, 0x10);
    EXPECT_TRUE(Get<TEditorParagraph>(open).fParaFlag & TOVA_EDITOR_PARA_CLOSED);
    // A block linked before a paragraph leaves that paragraph open.
    const tova_pix later = TPageEditor_NewParagraph(&fEditor, fBlock, tova_pix_nil);
    (void)TPageEditor_NewBlock(&fEditor, fBlock, later, 0x10);
    EXPECT_FALSE(Get<TEditorParagraph>(later).fParaFlag & TOVA_EDITOR_PARA_CLOSED);
    // Closing only sets a flag on the paragraph: it stays where it was, directly before the block.
    EXPECT_EQ(TTree_Prev(&fEditor.fTree, block), open);
    // A paragraph linked before a block is closed at once; before another paragraph it stays open.
    const tova_pix before_block = TPageEditor_NewParagraph(&fEditor, fBlock, block);
    EXPECT_TRUE(Get<TEditorParagraph>(before_block).fParaFlag & TOVA_EDITOR_PARA_CLOSED);
    const tova_pix before_paragraph = TPageEditor_NewParagraph(&fEditor, fBlock, later);
    EXPECT_FALSE(Get<TEditorParagraph>(before_paragraph).fParaFlag & TOVA_EDITOR_PARA_CLOSED);
    // Appending after a paragraph already closed breaks the model.
    TovaExpectAsserts asserts;
    // `later` is still the last child of fBlock, so the next appended block comes right after it.
    // The flag is set by hand to reach the state the assert watches for.
    Change<TEditorParagraph>(later, [](TEditorParagraph* p) { p->fParaFlag |= TOVA_EDITOR_PARA_CLOSED; });
    (void)TPageEditor_NewBlock(&fEditor, fBlock, tova_pix_nil, 0x10);
    EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(EditorTreeTest, PrimitivesLinkWhatTheyMake)
{
    MakeRoot();
    const tova_pix paragraph = TPageEditor_NewParagraph(&fEditor, fBlock, tova_pix_nil);
    EXPECT_EQ(TPageEditor_ItemVariantFlag(&fEditor, paragraph), uint32_t(TOVA_EDITOR_COMMONVARIANT_ANONYMOUS));
    // The line root hangs outside the tree; the paragraph reaches it through fLineRoot, so a walk
    // over tree links does not meet it.
    const tova_pix lines = Get<TEditorParagraph>(paragraph).fLineRoot;
    EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, lines), TOVA_EDITOR_TYPEID_LINEROOT);
    EXPECT_FALSE(TTree_IsChained(&fEditor.fTree, lines));

    const tova_pix outer = TPageEditor_NewInline(&fEditor, tova_pix_nil, tova_pix_nil);
    EXPECT_FALSE(TTree_IsChained(&fEditor.fTree, outer));
    // A recognisable value put on the parent, which the nested inline must take over when it is
    // created.
    Change<TEditorInline>(outer, [](TEditorInline* i) { i->fInlineContext = 77; });
    const tova_pix inner = TPageEditor_NewInline(&fEditor, outer, tova_pix_nil);
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, inner), outer);
    EXPECT_EQ(Get<TEditorInline>(inner).fInlineContext, 77u);

    const tova_pix open = TPageEditor_NewOpenInline(&fEditor, paragraph, tova_pix_nil, inner);
    // The inline has to name its open item before the close item is made: NewCloseInline is given
    // `inner`, not `open`, and yet `open` must end up naming the close item.
    Change<TEditorInline>(inner, [&](TEditorInline* i) { i->fContent = open; });
    const tova_pix text = TPageEditor_NewTextVariant1(&fEditor, paragraph, tova_pix_nil, inner, 10, 5);
    const tova_pix close = TPageEditor_NewCloseInline(&fEditor, paragraph, tova_pix_nil, inner);
    EXPECT_EQ(Get<TEditorOpenInline>(open).fCloseInline, close);
    const tova_pix fragment = TTree_FirstChild(&fEditor.fTree, text);
    ASSERT_NE(fragment, tova_pix_nil);
    EXPECT_EQ(Get<TEditorTextFragment>(fragment).fStart, 10);

    // Unplaced fragments report INT_MIN; the marked text becomes plain.
    int32_t y = INT_MAX;
    TPageEditor_SetTextRange(&fEditor, text, 12, 7, 2, &y);
    EXPECT_EQ(y, INT_MIN);
    EXPECT_EQ(TPageEditor_ItemVariantFlag(&fEditor, text), 0u);
    // The range is changed in place: the same fragment handle now starts at 12 instead of 10.
    EXPECT_EQ(Get<TEditorTextFragment>(fragment).fStart, 12);
    // A line position written by hand stands for a placed fragment, so the next call has a real y
    // to report.
    Change<TEditorTextFragment>(fragment, [](TEditorTextFragment* f) { f->fLineY = 40; });
    // The previous call left INT_MIN here, so it is reset before the second answer.
    y = INT_MAX;
    TPageEditor_SetTextRange(&fEditor, text, 12, 7, 0, &y);
    EXPECT_EQ(y, 40);

    tova_pix table = tova_pix_nil;
    // Returns the wrapper block and gives the table through the last argument.
    const tova_pix wrapper = TPageEditor_NewAnonymousTableBox(&fEditor, fBlock, tova_pix_nil, &table);
    ASSERT_NE(table, tova_pix_nil);
    EXPECT_EQ(Get<TEditorBlock>(wrapper).fBlockType, 96);
    EXPECT_NE(Get<TEditorBlock>(wrapper).fInline, tova_pix_nil);
    const TEditorTable t = Get<TEditorTable>(table);
    EXPECT_EQ(TEditorTable_Word(&t, TOVA_EDITOR_TABLE_SHRINK), 1);
    EXPECT_EQ(TEditorTable_Word(&t, TOVA_EDITOR_TABLE_SPECHEIGHT), -1);
    EXPECT_EQ(TEditorTable_Word(&t, TOVA_EDITOR_TABLE_COLLAPSE), TOVA_STYLE_ENUM_SEPARATE);
    EXPECT_EQ(TEditorTable_Word(&t, TOVA_EDITOR_TABLE_VISIBILITY), TOVA_STYLE_ENUM_VISIBLE);
    EXPECT_EQ(TEditorTable_Word(&t, TOVA_EDITOR_TABLE_OVERHANG), 0);
    // The wrapper is a block appended to fBlock, so it closes the paragraph before it as a plain
    // block would.
    EXPECT_TRUE(Get<TEditorParagraph>(paragraph).fParaFlag & TOVA_EDITOR_PARA_CLOSED);

    const tova_pix body = TPageEditor_NewTableBody(&fEditor, table, tova_pix_nil, TOVA_EDITOR_COMMONVARIANT_ANONYMOUS);
    const tova_pix row = TPageEditor_NewTableRow(&fEditor, body, tova_pix_nil, TOVA_EDITOR_COMMONVARIANT_ANONYMOUS);
    tova_pix content = tova_pix_nil;
    // One call makes three levels: the cell, a float base in it, and a content block in that. The
    // return value is the cell, `content` the innermost block.
    const tova_pix cell = TPageEditor_NewAnonymousTableCell(&fEditor, row, tova_pix_nil, &content);
    const TEditorTCell c = Get<TEditorTCell>(cell);
    // A new cell carries -1 for column and row, since 0 would be a real index.
    EXPECT_EQ(TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_COLUMN), -1);
    EXPECT_EQ(TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_ROW), -1);
    const tova_pix cell_base = TTree_FirstChild(&fEditor.fTree, cell);
    // Compared whole, not masked: 0x20, 0x04 and 0x02 must be set and no other bit.
    EXPECT_EQ(Get<TEditorFloatBase>(cell_base).fFlag, 0x26u);
    EXPECT_EQ(TPageEditor_ItemVariantFlag(&fEditor, cell_base), uint32_t(TOVA_EDITOR_COMMONVARIANT_ANONYMOUS));
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, content), cell_base);
    EXPECT_EQ(Get<TEditorBlock>(content).fBlockType, 240);
    EXPECT_TRUE(Get<TEditorBlock>(content).fBlockFlag & TOVA_EDITOR_BLOCK_BFCROOT);
    // The float base of a context and the context name each other.
    EXPECT_EQ(Get<TEditorFloatBase>(fBase).fContext, fRootContext);
    EXPECT_EQ(Get<TEditorContext>(fRootContext).fFloatBase, fBase);
    const tova_pix band = TTree_FirstChild(&fEditor.fTree, Get<TEditorFloatBase>(fBase).fFloatRoot);
    EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, band), TOVA_EDITOR_TYPEID_FLOATBAND);
}

TEST_F(EditorTreeTest, TextWithoutMemoryLeavesNoFragmentBehind)
{
    MakeRoot();
    const tova_pix paragraph = TPageEditor_NewParagraph(&fEditor, fBlock, tova_pix_nil);
    // Taken once the paragraph exists, so the comparison covers only what the text calls add.
    const int32_t items = fEditor.fTree.fBag.fItems;
    const uint32_t fragments = fEditor.fItemCounts[TOVA_EDITOR_TYPEID_TEXTFRAGMENT];
    TovaFailAllocationAt(0);
    // Let the fragment be made and the text fail: fail the allocation after the fragment's.
    for (int n = 1; n <= 6; ++n) {
        bool delivered = false;
        // The failure is switched off again when this returns, so the checks that follow run with
        // allocation working.
        const tova_pix text = RunFailingAt(
            n, [&] { return TPageEditor_NewText(&fEditor, paragraph, tova_pix_nil, tova_pix_nil, 0, 3); }, &delivered);
        // Success means attempt n lay beyond the allocations the call needs, so every failing
        // point has been tried. This comes before the next check because such a run delivers no
        // failure.
        if (text) break;
        // A nil text must come from the injected failure and not from some other cause.
        ASSERT_TRUE(delivered);
        // When the fragment was made and the text then failed, the fragment must have been given
        // back, which returns its count to the starting value.
        EXPECT_EQ(fEditor.fItemCounts[TOVA_EDITOR_TYPEID_TEXTFRAGMENT], fragments);
        EXPECT_LE(fEditor.fTree.fBag.fItems, items);
    }
}

// The layout's files walk with these steps without checking for nil first,
// and hold wide sums to the 32-bit range with the clamp.
TEST_F(EditorTreeTest, TheSharedTreeStepsAnswerNilForNilAndTheClampHoldsTheRange)
{
    MakeRoot();
    // A second block beside fBlock, so that the next and previous steps have somewhere to go.
    const tova_pix second = TPageEditor_NewBlock(&fEditor, fBase, tova_pix_nil, 0x50);
    EXPECT_EQ(editorsteps::TypeOf(&fEditor, tova_pix_nil), -1);
    EXPECT_EQ(editorsteps::TypeOf(&fEditor, fBlock), TOVA_EDITOR_TYPEID_BLOCK);
    // The four steps share one signature, so each can be a row: start item, expected item, and a
    // name printed on failure.
    struct Step {
        const char* fName;
        tova_pix (*fStep)(TPageEditor*, tova_pix);
        tova_pix fFrom, fTo;
    } const steps[] = {
        {"parent", editorsteps::Parent, fBlock, fBase},      {"parent of nil", editorsteps::Parent, tova_pix_nil, tova_pix_nil},
        {"first", editorsteps::First, fBase, fBlock},         {"first of nil", editorsteps::First, tova_pix_nil, tova_pix_nil},
        {"next", editorsteps::Next, fBlock, second},          {"next of nil", editorsteps::Next, tova_pix_nil, tova_pix_nil},
        {"previous", editorsteps::Prev, second, fBlock},      {"previous of nil", editorsteps::Prev, tova_pix_nil, tova_pix_nil},
    };
    for (const Step& s : steps)
        EXPECT_EQ(s.fStep(&fEditor, s.fFrom), s.fTo) << s.fName;
    // The input is 64 bits wide because the cases lie one past each end: 2147483648 is held to
    // 2147483647 and -2147483649 to -2147483648. The limits themselves and -7 pass unchanged.
    struct Bound {
        int64_t fWide;
        int32_t fHeld;
    } const bounds[] = {
        {int64_t(INT_MAX) + 1, INT_MAX}, {INT_MAX, INT_MAX}, {-7, -7}, {INT_MIN, INT_MIN}, {int64_t(INT_MIN) - 1, INT_MIN},
    };
    for (const Bound& b : bounds)
        EXPECT_EQ(editorsteps::Clamp(b.fWide), b.fHeld) << b.fWide;
}

TEST_F(EditorTreeTest, AncestorQueries)
{
    MakeRoot();
    const tova_pix inner = TPageEditor_NewBlock(&fEditor, fBlock, tova_pix_nil, 0x10);
    // `inner` is a block itself, but this query starts at the parent; the SelfOr form starts at
    // the item.
    EXPECT_EQ(TPageEditor_AncestorOfType(&fEditor, inner, TOVA_EDITOR_TYPEID_BLOCK), fBlock);
    EXPECT_EQ(TPageEditor_SelfOrAncestorOfType(&fEditor, inner, TOVA_EDITOR_TYPEID_BLOCK), inner);
    EXPECT_EQ(TPageEditor_AncestorOfType(&fEditor, inner, TOVA_EDITOR_TYPEID_CONTEXT), fRootContext);
    // Nothing lies above the root context, so the search runs out and answers nil.
    EXPECT_EQ(TPageEditor_AncestorOfType(&fEditor, fRootContext, TOVA_EDITOR_TYPEID_CONTEXT), tova_pix_nil);
    EXPECT_EQ(TPageEditor_SelfOrAncestorOfType(&fEditor, tova_pix_nil, TOVA_EDITOR_TYPEID_BLOCK), tova_pix_nil);
    // An item counts as its own ancestor here, unlike in AncestorOfType. The supposed ancestor is
    // the first item argument.
    EXPECT_TRUE(TPageEditor_IsAncestorOf(&fEditor, inner, inner));
    EXPECT_TRUE(TPageEditor_IsAncestorOf(&fEditor, fRootContext, inner));
    EXPECT_FALSE(TPageEditor_IsAncestorOf(&fEditor, inner, fBlock));

    const tova_pix html = Element(TTree_Root(&fEditor.fTree));
    fEditor.fElementRoot = html;
    // Made without a parent or a box, so it is not below the element root.
    const tova_pix unplaced = TEditorItem_NewElement(&fEditor, nullptr, nullptr);
    // An element under the root counts as laid out even with no box bound to it.
    EXPECT_TRUE(TPageEditor_IsElementLaidOut(&fEditor, Element(html)));
    EXPECT_FALSE(TPageEditor_IsElementLaidOut(&fEditor, unplaced));
    TPageEditor_BindElementBlock(&fEditor, unplaced, TOVA_EDITOR_BIND_BLOCK, inner, tova_pix_nil);
    // Binding the box is enough: the element still has no parent in the tree.
    EXPECT_TRUE(TPageEditor_IsElementLaidOut(&fEditor, unplaced));
}

TEST_F(EditorTreeTest, EmptyPageIsFormattedAtOnceAndOpenParagraphsAreReported)
{
    TPageLayout layout{};
    fEditor.fPageLayout = &layout;
    // Nothing has been built yet, so no formatting pass is pending and both flags are set within
    // this call.
    TPageEditor_FinishPage(&fEditor);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_PAGEFINISHED);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);

    MakeRoot();
    // Drops the flags of the first finish, so the checks below see only what the second one sets.
    fEditor.fEditorFlag = 0;
    fEditor.fDirtyContexts = 1;  // something appended waits for the formatting pass
    const tova_pix body = Element(TTree_Root(&fEditor.fTree));
    TPageEditor_SetItemLabel(&fEditor, body, "BODY");
    // Ties the label to the block whose last paragraph is open, so the report can name the
    // element.
    TPageEditor_BindElementBlock(&fEditor, body, TOVA_EDITOR_BIND_BLOCK, fBlock, tova_pix_nil);
    (void)TPageEditor_NewParagraph(&fEditor, fBlock, tova_pix_nil);
    // Emptied first, so the label found below comes from this finish.
    TovaClearDebugText();
    TovaExpectAsserts asserts;
    TPageEditor_FinishPage(&fEditor);
    EXPECT_FALSE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_NE(TovaDebugText().find("******* [BODY] *******"), std::string::npos);

    // A marquee may end the page with its paragraph open.
    Change<TEditorElement>(body, [](TEditorElement* e) { e->fBindType = TOVA_EDITOR_BIND_MARQUEE; });
    // The count still holds the assert of the previous finish.
    asserts.Clear();
    TPageEditor_FinishPage(&fEditor);
    EXPECT_EQ(asserts.Count(), 0u);
}

}  // namespace
