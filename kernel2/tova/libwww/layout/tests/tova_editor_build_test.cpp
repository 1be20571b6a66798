// Building the layout tree: context order, inserts, paragraphs, box types,
// the page's first items, element boxes, list markers and table order.
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/util/tova_www_neighbours.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_page_depot_items.h"
#include "tova/libwww/browser/tova_page_layout_neighbours.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tova2;

namespace {

// Builds page layout trees through the TPageEditor_ calls and then reads the raw tree items back
// to check parents, order, flags and cross links. The fixture wires one editor to a style store, a
// zeroed pane and a page depot, and its helpers make styles and copy records out of the trees. An
// element record points through fBox to its layout item, and that item is reached again from above
// through parents and children, so most checks follow both ways and compare ids. Styles are owned
// by the fixture and must outlive the editor that uses them.
class EditorBuildTest : public Tova2MemoryTest {
protected:
    // The order counts: the style store exists before the editor is given it, and fElementStyles
    // and fNetDoc are assigned after TPageEditor_Setup, which fills in the editor from the pane,
    // but before TPageEditor_Init. The depot is bound last because it is reached through the
    // editor.
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TElementStyleStore_Initialize(&fStyles, nullptr, nullptr));
        fPane = std::make_unique<TBrowserPane>();
        // Clearing the whole object also wipes what its constructor set, so any pane value a test
        // depends on has to be written after this line. The window pointer stays null here, and
        // EditorSetupTest covers a pane that has one.
        std::memset(static_cast<void*>(fPane.get()), 0, sizeof(TBrowserPane));
        fPane->fSettings.fMag = TOVA_MAG_ONE;
        fPane->fSettings.fTextMag = TOVA_MAG_ONE;
        fPane->fPageLayout.fCanvasWidth = 240;
        TPageEditor_Setup(&fEditor, nullptr, fPane.get());
        fEditor.fElementStyles = &fStyles;
        fEditor.fNetDoc = &fNetDoc;
        ASSERT_TRUE(TPageEditor_Init(&fEditor));
        TPageDepotClass_Initialize(&fDepotClass, 128, 0, 0);
        TPageDepot_Bind(fEditor.fPageDepot, &fDepotClass, fPane.get());
        ASSERT_TRUE(TPageDepot_Setup(fEditor.fPageDepot, tova_false));
    }
    // Takes things down from the user to the used: the depot while the editor still leads to it,
    // then the editor, which gives back its shares of the styles, then the fixture's own shares,
    // and the store last. Finalizing the store any earlier would leave the releases without a
    // store to work on.
    void TearDown() override
    {
        TPageDepot_Tidy(fEditor.fPageDepot, tova_false);
        TPageDepotClass_Finalize(&fDepotClass);
        TPageEditor_Tidy(&fEditor);
        TPageEditor_FreeItemStats(&fEditor);
        // Style() left one share for each entry. The loop variable is a reference because the
        // release call takes the address of the id.
        for (tova_pix& ref : fRefs)
            TElementStyle_Release(&ref, &fStyles);
        TElementStyleStore_Finalize(&fStyles);
        Tova2MemoryTest::TearDown();
    }

    // The items under a root of the page's depot.
    std::vector<tova_pix> DepotChildren(tova_pix root)
    {
        std::vector<tova_pix> children;
        // Same walk as Children(), but over the depot's own tree. An id from the editor's tree
        // means nothing here, and the other way round.
        TTree* tree = &fEditor.fPageDepot->fTree;
        for (tova_pix pix = TTree_FirstChild(tree, root); pix; pix = TTree_Next(tree, pix))
            children.push_back(pix);
        return children;
    }
    // Runs one edit on a new style: the id goes in by address, body sets the values between begin
    // and end, and the id is handed out after the edit has ended. It is also kept in fRefs, so
    // callers must not release it themselves.
    tova_pix Style(const std::function<void(TElementStyleEdit*)>& body)
    {
        tova_pix ref = 0;
        TElementStyleEdit edit{};
        EXPECT_TRUE(TElementStyle_BeginEdit(&edit, &fStyles, &ref, tova_pix_nil));
        body(&edit);
        EXPECT_TRUE(TElementStyle_EndEdit(&edit));
        fRefs.push_back(ref);
        return ref;
    }
    // Makes a style from name and value pairs, for properties that hold a single enum. Properties
    // made of combined bits, such as text decoration, go through Style() and TElementStyle_SetBits
    // instead.
    tova_pix Enums(std::initializer_list<std::pair<int32_t, int32_t>> values)
    {
        return Style([&](TElementStyleEdit* edit) {
            for (auto [name, value] : values)
                TElementStyle_SetEnum(edit, name, 0, value);
        });
    }
    tova_pix Display(int32_t display) { return Enums({{TOVA_STYLE_NAME_DISPLAY, display}}); }

    // Copies the record between lock and unlock, so the result is a snapshot: a build or close
    // call made later does not show in it and the item has to be read again. The caller must pick
    // the record type that fits the item and pass a real id, as neither is checked here.
    template <typename Record>
    Record Read(tova_pix pix)
    {
        Record record;
        std::memcpy(&record, TTree_LockItem(&fEditor.fTree, pix), sizeof(Record));
        TTree_UnlockItem(&fEditor.fTree, pix);
        return record;
    }
    // Writes to the item in place, since changing what Read() returns would change just the copy.
    // Bits are added and none are cleared.
    void EditParagraphFlag(tova_pix para, uint32_t flag)
    {
        auto* r = static_cast<TEditorParagraphItem*>(TTree_LockItem(&fEditor.fTree, para));
        r->fParaFlag |= flag;
        TTree_UnlockItem(&fEditor.fTree, para);
    }
    uint32_t Type(tova_pix pix) { return TPageEditor_ItemTypeID(&fEditor, pix); }
    // Gives the children in tree order and relies on the nil id being zero to end the loop. An
    // item without children gives an empty vector.
    std::vector<tova_pix> Children(tova_pix parent)
    {
        std::vector<tova_pix> out;
        for (tova_pix c = TTree_FirstChild(&fEditor.fTree, parent); c; c = TTree_Next(&fEditor.fTree, c))
            out.push_back(c);
        return out;
    }
    // Lets a test compare the shape of a subtree when the ids of the items are not known, such as
    // a line break added on closing.
    std::vector<uint32_t> ChildTypes(tova_pix parent)
    {
        std::vector<uint32_t> out;
        for (tova_pix c : Children(parent))
            out.push_back(Type(c));
        return out;
    }
    // Works for elements alone. Text nodes keep their box in a different record, so tests read
    // TEditorTextNodeItem for those.
    tova_pix Box(tova_pix element) { return Read<TEditorElementItem>(element).fBox; }
    // Appends the page's body and returns its element, not its block; Box() gives the block. A nil
    // style stands for display block, so a test that wants another display must pass a style of
    // its own.
    tova_pix Body(tova_pix body_style = tova_pix_nil)
    {
        return TPageEditor_AppendBody(&fEditor, tova_pix_nil, body_style ? body_style : Display(TOVA_STYLE_ENUM_BLOCK));
    }

    TPageDepotClass fDepotClass{};
    TElementStyleStore fStyles{};
    TPageEditor fEditor{};
    TNetDoc fNetDoc{};
    // The editor keeps a pointer into this pane's fPageLayout, so the pane has to live until the
    // editor has been tidied.
    std::unique_ptr<TBrowserPane> fPane;
    // Styles made by the running test, one share apiece, given back in TearDown.
    std::vector<tova_pix> fRefs;
};

// Without the ready editor of the other fixture, so that a test can call TPageEditor_Setup itself
// on a pane that has a window.
class EditorSetupTest : public Tova2MemoryTest {};

TEST_F(EditorSetupTest, TheEditorDrawsThroughItsPanesDisplay)
{
    TBrowserWindow window{};
    const TAWSDisplayProcs procs{};
    window.fAWSDisplay = &procs;
    auto pane = std::make_unique<TBrowserPane>();
    std::memset(static_cast<void*>(pane.get()), 0, sizeof(TBrowserPane));
    pane->fWindow = &window;
    pane->fPaneHandle = 0x1234;
    // Not cleared beforehand, so the values compared below have to come from Setup. The pane's
    // handle and window procs are copied, while the page layout is taken by address.
    TPageEditor editor;
    TPageEditor_Setup(&editor, nullptr, pane.get());
    EXPECT_EQ(editor.fDisplay, 0x1234u);
    EXPECT_EQ(editor.fDisplayProcs, &procs);
    EXPECT_EQ(editor.fPageLayout, &pane->fPageLayout);
    // TPageEditor_Init was never called here, so there is no page to tidy and the item stats are
    // what is left to free.
    TPageEditor_FreeItemStats(&editor);
}

TEST_F(EditorBuildTest, ContextsOrderByZOrderAroundTheFloatBase)
{
    const tova_pix top = TPageEditor_AppendContext(&fEditor, tova_pix_nil, 0, 0);
    const tova_pix base = TPageEditor_AppendFloatBase(&fEditor, top);
    EXPECT_EQ(Read<TEditorContextItem>(top).fFloatBase, base);
    EXPECT_EQ(Read<TEditorFloatBaseItem>(base).fContext, top);
    // Neither the top context nor this one, appended as a float, may raise the flag that says the
    // page has contexts. It is removed again so that the ordering below starts from the float base
    // alone; with a z of 0 it landed after the base, hence the last child.
    TPageEditor_AppendContext(&fEditor, top, 0, 1);
    EXPECT_FALSE(fEditor.fEditorFlag & TOVA_EDITOR_FLAG_HAS_CONTEXT);
    TTree_Remove(&fEditor.fTree, TTree_LastChild(&fEditor.fTree, top));
    // The z values arrive as 2, -1, 0, 1, -3, 1, which covers both signs, zero, a float and a tie.
    struct Made {
        int32_t z, is_float;
        tova_pix pix;
    } made[] = {{2, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {-3, 0, 0}, {1, 0, 0}};
    for (Made& m : made)
        m.pix = TPageEditor_AppendContext(&fEditor, top, m.z, m.is_float);
    // Read by z this is -3, -1, the float base, 0, 1, 1, 2. Negative contexts go before the base,
    // zero and above go after it, and of the two with z 1 the one appended first (made[3]) stays
    // first.
    const std::vector<tova_pix> expected = {made[4].pix, made[1].pix, base,       made[2].pix,
                                            made[3].pix, made[5].pix, made[0].pix};
    EXPECT_EQ(Children(top), expected);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FLAG_HAS_CONTEXT);
}

TEST_F(EditorBuildTest, ABlockAfterAnOpenParagraphClosesItAndOneBeforeDoesNot)
{
    // Made without a parent, so it is not part of the page and the test removes it by hand at the
    // end.
    const tova_pix block = TPageEditor_CreateBlockItem(&fEditor, 0x10);
    const tova_pix para = TPageEditor_AppendParagraph(&fEditor, block, tova_pix_nil);
    // The third argument names the sibling to insert before, and nil means at the end. A block put
    // before the paragraph leaves the paragraph last and open, while one put behind it ends its
    // text and must close it.
    TPageEditor_AppendBlock(&fEditor, block, para, 0x10);
    EXPECT_FALSE(Read<TEditorParagraphItem>(para).fParaFlag & TOVA_EDITOR_PARA_CLOSED);
    TPageEditor_AppendBlock(&fEditor, block, tova_pix_nil, 0x10);
    EXPECT_TRUE(Read<TEditorParagraphItem>(para).fParaFlag & TOVA_EDITOR_PARA_CLOSED);
    EXPECT_EQ(ChildTypes(block),
              (std::vector<uint32_t>{TOVA_EDITOR_TYPEID_BLOCK, TOVA_EDITOR_TYPEID_PARAGRAPH, TOVA_EDITOR_TYPEID_BLOCK}));
    TTree_Remove(&fEditor.fTree, block);
}

// TPageEditor_ParagraphForAppend finds the place for inline content. With a block as the last
// child there is no open paragraph, so the first call adds one, and the second must return that
// same paragraph instead of adding another.
TEST_F(EditorBuildTest, InlineContentAfterABlockGetsOneNewParagraph)
{
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    const tova_pix block = Box(body);
    TPageEditor_AppendBlock(&fEditor, block, tova_pix_nil, 0x10);
    tova_pix para = 0, inline_pix = 0, again = 0, inline_again = 0;
    ASSERT_TRUE(TPageEditor_ParagraphForAppend(&fEditor, body, &para, &inline_pix));
    EXPECT_EQ(TTree_LastChild(&fEditor.fTree, block), para);
    // Content placed straight in the block belongs to the block's own inline, so that is the
    // inline handed back with the paragraph.
    EXPECT_EQ(inline_pix, Read<TEditorBlockItem>(block).fInline);
    // Sets the lowest flag bit by hand so that the next call has something to clear: asking for
    // the paragraph again must reset the bit even though nothing new is made.
    EditParagraphFlag(para, 1);
    ASSERT_TRUE(TPageEditor_ParagraphForAppend(&fEditor, body, &again, &inline_again));
    EXPECT_EQ(again, para);
    EXPECT_EQ(Read<TEditorParagraphItem>(para).fParaFlag & 1u, 0u);
}

TEST_F(EditorBuildTest, BoxTypesComeFromDisplayFloatAndPosition)
{
    // The rows show which property wins. A left float turns an inline into 0x11, an absolute
    // position beats a right float (0x18), and display none beats a fixed position (0x20). Inline
    // with fixed gives 0x1C, and a table cell gives 0. These are box types of elements; the block
    // built further down for a fixed element with no display set holds 0x18, so the two numbers
    // cannot be swapped freely.
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> style;
        uint32_t box_type;
    } cases[] = {
        {{{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE}, {TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT}}, 0x11},
        {{{TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_ABSOLUTE}, {TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_RIGHT}}, 0x18},
        {{{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_NONE}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_FIXED}}, 0x20},
        {{{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_FIXED}}, 0x1C},
        {{{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_LIST_ITEM}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}},
         0x34},
        {{{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_WAP_MARQUEE}}, 0xA0},
        {{{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_CELL}}, 0x00},
    };
    for (const Case& c : cases) {
        const tova_pix style = Style([&](TElementStyleEdit* edit) {
            for (auto [name, value] : c.style)
                TElementStyle_SetEnum(edit, name, 0, value);
        });
        // Appends a bare element instead of going through a builder, so no block is made for it
        // and the type has to be worked out from the element's style.
        const tova_pix element =
            TPageEditor_AppendElement(&fEditor, fEditor.fTree.fRootPix, tova_pix_nil, tova_pix_nil, style);
        EXPECT_EQ(TPageEditor_ElementBoxType(&fEditor, element), c.box_type) << c.box_type;
    }
}

// Appending the body makes two elements: the page's root element, kept in fElementRoot, and the
// body that is returned. The root element is itself a child of the tree's root item, so
// fElementRoot and fRootPix are different ids.
TEST_F(EditorBuildTest, TheBodyHangsUnderTheRootBlockOfThePage)
{
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    const tova_pix root = fEditor.fElementRoot;
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, root), fEditor.fTree.fRootPix);
    EXPECT_EQ(fEditor.fFirstAppendedElement, root);
    const tova_pix root_block = Box(root);
    EXPECT_EQ(Read<TEditorBlockItem>(root_block).fBlockType, 0x40u);
    // Copied into a local because TEditorItem_Name is given the address of the header and the name
    // is read through it.
    const auto root_record = Read<TEditorBlockItem>(root_block);
    EXPECT_STREQ(TEditorItem_Name(&root_record.fHeader), "ROOT");
    // The two steps up go from the root block to its float base and from there to the context,
    // which is the page's top item.
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, TTree_Parent(&fEditor.fTree, root_block)), fEditor.fTopItem);
    const tova_pix body_block = Box(body);
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, body_block), root_block);
    const auto body_record = Read<TEditorBlockItem>(body_block);
    EXPECT_STREQ(TEditorItem_Name(&body_record.fHeader), "BODY");
    EXPECT_EQ(Read<TEditorElementItem>(body).fBindType, TOVA_EDITOR_BIND_BLOCK);
    // A block carries an inline of its own that points back to the element, so text placed
    // directly in the block can be traced to the body.
    EXPECT_EQ(Read<TEditorInlineItem>(Read<TEditorBlockItem>(body_block).fInline).fElement, body);
}

// Hiding the body must reach its whole content: the elements and text nodes are still made,
// because the document needs them, but none of them gets a box. The paragraph element asks for
// display block and still ends up without a box or a computed style.
TEST_F(EditorBuildTest, ABodyShownAsNoneHasNoBoxAndNorHasItsContent)
{
    const tova_pix body = Body(Display(TOVA_STYLE_ENUM_NONE));
    ASSERT_NE(body, tova_pix_nil);
    EXPECT_EQ(Box(body), tova_pix_nil);
    const tova_pix p = TPageEditor_BuildElement(&fEditor, body, nullptr, Display(TOVA_STYLE_ENUM_BLOCK));
    const tova_pix text = TPageEditor_BuildText(&fEditor, p, 0, 0, 5);
    ASSERT_NE(text, tova_pix_nil);
    EXPECT_EQ(Box(p), tova_pix_nil);
    EXPECT_EQ(Read<TEditorElementItem>(p).fComputedStyle, tova_pix_nil);
    EXPECT_EQ(Read<TEditorTextNodeItem>(text).fBox, tova_pix_nil);
    // Starts as a value other than nil, so the check below shows that the call wrote nil and did
    // not merely leave the variable alone.
    tova_pix line_break = 1;
    const tova_pix br = TPageEditor_BuildLineBreak(&fEditor, p, TOVA_STYLE_ENUM_NONE, &line_break);
    ASSERT_NE(br, tova_pix_nil);
    EXPECT_EQ(line_break, tova_pix_nil);
    EXPECT_EQ(Read<TEditorElementItem>(br).fBindType, TOVA_EDITOR_BIND_NONE);
    // Ten entries because the marquee takes that many. The table is given the same array, though
    // other tests pass it three.
    const int32_t params[10] = {};
    const tova_pix marquee = TPageEditor_BuildMarquee(&fEditor, p, nullptr, tova_pix_nil, params);
    const tova_pix table = TPageEditor_BuildTable(&fEditor, p, tova_pix_nil, params);
    const tova_pix cols = TPageEditor_BuildColumnGroup(&fEditor, table, tova_pix_nil, nullptr);
    ASSERT_TRUE(marquee && table && cols);
    EXPECT_EQ(Box(marquee), tova_pix_nil);
    EXPECT_EQ(Box(table), tova_pix_nil);
    EXPECT_EQ(Box(cols), tova_pix_nil);
    // Closing works on an element without a box too, so a caller can pair build and close without
    // looking at the display.
    EXPECT_TRUE(TPageEditor_CloseElement(&fEditor, p));
    // Looks from the layout side: the root block is empty, so nothing was linked into the tree
    // while the elements reported no box.
    EXPECT_EQ(ChildTypes(Box(fEditor.fElementRoot)), std::vector<uint32_t>{});
}

// The body's block ends up as a closed paragraph, the div's block and an open paragraph. Building
// the div closes the first paragraph, so the second text cannot join it and gets a new one behind
// the div, which keeps the layout in document order.
TEST_F(EditorBuildTest, TextAfterABlockChildGoesIntoAParagraphAfterIt)
{
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    // The argument after the parent picks the variant checked at the end of the test, and the next
    // one is the offset: 0 here and 3 for the second text.
    const tova_pix first = TPageEditor_BuildText(&fEditor, body, 1, 0, 3);
    const tova_pix div = TPageEditor_BuildElement(&fEditor, body, nullptr, Display(TOVA_STYLE_ENUM_BLOCK));
    ASSERT_TRUE(TPageEditor_CloseElement(&fEditor, div));
    const tova_pix second = TPageEditor_BuildText(&fEditor, body, 0, 3, 4);
    const std::vector<tova_pix> children = Children(Box(body));
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(Type(children[0]), TOVA_EDITOR_TYPEID_PARAGRAPH);
    EXPECT_TRUE(Read<TEditorParagraphItem>(children[0]).fParaFlag & TOVA_EDITOR_PARA_CLOSED);
    EXPECT_EQ(children[1], Box(div));
    EXPECT_FALSE(Read<TEditorParagraphItem>(children[2]).fParaFlag & TOVA_EDITOR_PARA_CLOSED);
    const tova_pix text = Read<TEditorTextNodeItem>(second).fBox;
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, text), children[2]);
    EXPECT_EQ(Read<TEditorTextItem>(text).fOffset, 3);
    EXPECT_EQ(Type(TTree_FirstChild(&fEditor.fTree, text)), TOVA_EDITOR_TYPEID_TEXTFRAGMENT);
    const tova_pix first_text = Read<TEditorTextNodeItem>(first).fBox;
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, first_text), children[0]);
    // The variant is not a field of the text item. It is found through the item's type, so texts
    // with flag 1 and flag 0 have different types in their headers.
    EXPECT_EQ(TEditorItem_TypeRecord(Read<TEditorTextItem>(first_text).fHeader.fType)->fVariantFlag, 1u);
    EXPECT_EQ(TEditorItem_TypeRecord(Read<TEditorTextItem>(text).fHeader.fType)->fVariantFlag, 0u);
}

TEST_F(EditorBuildTest, FloatsAndPositionedBoxesGetTheirOwnFloatBases)
{
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    // Has both a left float and an absolute position. The position wins, so it is expected as a
    // positioned box of type 0x18 and not as a float.
    const tova_pix floated = TPageEditor_BuildElement(
        &fEditor, body, nullptr,
        Enums({{TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_ABSOLUTE}}));
    // This one floats to the right, which is why 0x12 and a float side of 3 are expected for it
    // below.
    const tova_pix left = TPageEditor_BuildElement(&fEditor, body, nullptr,
                                                   Enums({{TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_RIGHT}}));
    const tova_pix fixed = TPageEditor_BuildElement(&fEditor, body, nullptr,
                                                    Enums({{TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_FIXED}}));
    ASSERT_TRUE(floated && left && fixed);
    struct Case {
        tova_pix element;
        int32_t bind;
        uint32_t block_type, base_kind;
    } cases[] = {
        {floated, TOVA_EDITOR_BIND_POSITIONED, 0x18, TOVA_EDITOR_FLOATBASE_ABSOLUTE},
        {left, TOVA_EDITOR_BIND_FLOAT, 0x12, TOVA_EDITOR_FLOATBASE_FLOAT},
        {fixed, TOVA_EDITOR_BIND_POSITIONED, 0x18, TOVA_EDITOR_FLOATBASE_FIXED},
    };
    // All three boxes leave their marks in one shared paragraph. Their float bases are placed in
    // front of it in the body's block, so the paragraph is still the last child.
    const tova_pix para = TTree_LastChild(&fEditor.fTree, Box(body));
    for (const Case& c : cases) {
        EXPECT_EQ(Read<TEditorElementItem>(c.element).fBindType, c.bind);
        const tova_pix block = Box(c.element);
        EXPECT_EQ(Read<TEditorBlockItem>(block).fBlockType, c.block_type);
        const tova_pix base = TTree_Parent(&fEditor.fTree, block);
        const auto record = Read<TEditorFloatBaseItem>(base);
        EXPECT_EQ(record.fFlag, c.base_kind);
        EXPECT_EQ(TTree_Parent(&fEditor.fTree, base), Box(body));
        // The mark in the paragraph remembers where the box stood in the text, while the box
        // itself hangs under the float base outside the paragraph.
        EXPECT_EQ(TTree_Parent(&fEditor.fTree, record.fFloatMark), para);
        // The base's tree parent is the body's block, not its context, so the two are tied
        // together by fields alone and both directions have to be kept in step.
        EXPECT_EQ(Read<TEditorContextItem>(record.fContext).fFloatBase, base);
    }
    // The absolute box is placed against the page's root block; the fixed
    // one against nothing, and the view learns it has fixed boxes.
    EXPECT_EQ(Read<TEditorFloatBaseItem>(TTree_Parent(&fEditor.fTree, Box(floated))).fCoordRelativeTo,
              Box(fEditor.fElementRoot));
    EXPECT_TRUE(Read<TEditorBlockItem>(Box(fEditor.fElementRoot)).fBlockFlag & TOVA_EDITOR_BLOCK_CONTAIN_ABSOLUTE);
    EXPECT_EQ(Read<TEditorFloatBaseItem>(TTree_Parent(&fEditor.fTree, Box(fixed))).fCoordRelativeTo, tova_pix_nil);
    EXPECT_TRUE(fPane->fPageLayout.fFlag & TOVA_LAYOUT_FIXED_BACKGROUND);
    // A float is measured from the paragraph that holds its mark, unlike the absolute box, which
    // is measured from a containing block.
    const auto right_base = Read<TEditorFloatBaseItem>(TTree_Parent(&fEditor.fTree, Box(left)));
    EXPECT_EQ(right_base.fCoordRelativeTo, para);
    EXPECT_EQ(Read<TEditorFloatMarkItem>(right_base.fFloatMark).fFloatSide, 3);
}

TEST_F(EditorBuildTest, ListMarkersAreTextsWithAFullStop)
{
    // Letters count without a zero: 26 is z, 27 is AA and 28 is ab, and an ordinal of 0 leaves
    // nothing but the full stop. Roman 388 is CCC, LXXX and VIII, while 400 is written in digits.
    // A leading zero is put before 5 and 9 but not before 10. A disc comes out as a plain number
    // when it is asked for as text.
    struct Case {
        int32_t type, ordinal;
        const char* text;
    } cases[] = {
        {TOVA_STYLE_ENUM_LOWER_ROMAN, 4, "iv."},    {TOVA_STYLE_ENUM_LOWER_ROMAN, 400, "400."},
        {TOVA_STYLE_ENUM_LOWER_ROMAN, 0, "."},      {TOVA_STYLE_ENUM_UPPER_ROMAN, 388, "CCCLXXXVIII."},
        {TOVA_STYLE_ENUM_UPPER_ALPHA, 27, "AA."},   {TOVA_STYLE_ENUM_LOWER_LATIN, 26, "z."},
        {TOVA_STYLE_ENUM_LOWER_ALPHA, 28, "ab."},   {TOVA_STYLE_ENUM_LOWER_ALPHA, 0, "."},
        {TOVA_STYLE_ENUM_DECIMAL_LEADING_ZERO, 5, "05."}, {TOVA_STYLE_ENUM_DECIMAL_LEADING_ZERO, 12, "12."},
        {TOVA_STYLE_ENUM_DECIMAL_LEADING_ZERO, 9, "09."}, {TOVA_STYLE_ENUM_DECIMAL_LEADING_ZERO, 10, "10."},
        {TOVA_STYLE_ENUM_LOWER_ROMAN, 1, "i."},     {TOVA_STYLE_ENUM_LOWER_ALPHA, 1, "a."},
        {TOVA_STYLE_ENUM_DECIMAL, -3, "-3."},       {TOVA_STYLE_ENUM_DISC, 3, "3."},
    };
    for (const Case& c : cases) {
        // The longest row, CCCLXXXVIII with its stop, takes 12 characters, so 16 leaves room for a
        // terminator as well.
        char buffer[16];
        // A length that was never written would become a huge size_t below and make std::string
        // throw, so it cannot pass unnoticed.
        int32_t length = -1;
        TPageEditor_FormatListMarker(&fEditor, c.type, c.ordinal, buffer, &length);
        EXPECT_EQ(std::string(buffer, size_t(length)), c.text);
    }
}

TEST_F(EditorBuildTest, ListItemsGetTheirMarkerAndAnEmptyOneALine)
{
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    const tova_pix item = TPageEditor_BuildListElement(
        &fEditor, body, Enums({{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_LIST_ITEM},
                               {TOVA_STYLE_NAME_LIST_STYLE_TYPE, TOVA_STYLE_ENUM_UPPER_ROMAN}}), 7);
    // With list style type none the item still gets its first paragraph, but no marker in it, so
    // the paragraph starts out empty.
    const tova_pix plain = TPageEditor_BuildListElement(
        &fEditor, body, Enums({{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_LIST_ITEM},
                               {TOVA_STYLE_NAME_LIST_STYLE_TYPE, TOVA_STYLE_ENUM_NONE}}), 8);
    ASSERT_TRUE(item && plain);
    EXPECT_EQ(Read<TEditorElementItem>(item).fBindType, TOVA_EDITOR_BIND_LISTITEM);
    const tova_pix para = TTree_FirstChild(&fEditor.fTree, Box(item));
    const tova_pix marker = TTree_FirstChild(&fEditor.fTree, para);
    ASSERT_EQ(Type(marker), TOVA_EDITOR_TYPEID_SYMBOLMARKER);
    const auto record = Read<TEditorSymbolMarkerItem>(marker);
    EXPECT_EQ(record.fListStyleType, TOVA_STYLE_ENUM_UPPER_ROMAN);
    // The style sets no list position, so outside is the value used when none is given.
    EXPECT_EQ(record.fListStylePosition, TOVA_STYLE_ENUM_OUTSIDE);
    EXPECT_EQ(record.fMarkerValue, 7);
    // The marker has an inline of its own, linked both ways: the inline names the list item as its
    // element and the marker as its paragraph item.
    EXPECT_EQ(Read<TEditorInlineItem>(record.fInline).fElement, item);
    EXPECT_EQ(Read<TEditorInlineItem>(record.fInline).fParaItem, marker);
    EXPECT_EQ(TTree_FirstChild(&fEditor.fTree, TTree_FirstChild(&fEditor.fTree, Box(plain))), tova_pix_nil);

    // Closing an item that holds nothing but its marker adds a line break, which gives the marker
    // a line to stand on. The item without a marker is left empty by the same call.
    ASSERT_TRUE(TPageEditor_CloseElement(&fEditor, item));
    EXPECT_EQ(ChildTypes(para),
              (std::vector<uint32_t>{TOVA_EDITOR_TYPEID_SYMBOLMARKER, TOVA_EDITOR_TYPEID_LINEBREAK}));
    ASSERT_TRUE(TPageEditor_CloseElement(&fEditor, plain));
    EXPECT_EQ(ChildTypes(TTree_FirstChild(&fEditor.fTree, Box(plain))), std::vector<uint32_t>{});
}

TEST_F(EditorBuildTest, InlinesOpenAndCloseInTheirParagraph)
{
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    const tova_pix span = TPageEditor_BuildElement(&fEditor, body, nullptr, Display(TOVA_STYLE_ENUM_INLINE));
    ASSERT_NE(span, tova_pix_nil);
    const tova_pix inline_pix = Box(span);
    EXPECT_EQ(Read<TEditorElementItem>(span).fBindType, TOVA_EDITOR_BIND_INLINE);
    // Inlines form a tree of their own below the block's inline. The paragraph does not hold the
    // span's inline item; it holds an open mark and a close mark that refer to it.
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, inline_pix), Read<TEditorBlockItem>(Box(body)).fInline);
    tova_pix line_break = 0;
    const tova_pix br = TPageEditor_BuildLineBreak(&fEditor, span, TOVA_STYLE_ENUM_LEFT, &line_break);
    ASSERT_TRUE(TPageEditor_CloseElement(&fEditor, span));
    const tova_pix para = TTree_FirstChild(&fEditor.fTree, Box(body));
    EXPECT_EQ(ChildTypes(para), (std::vector<uint32_t>{TOVA_EDITOR_TYPEID_OPENINLINE, TOVA_EDITOR_TYPEID_LINEBREAK,
                                                       TOVA_EDITOR_TYPEID_CLOSEINLINE}));
    // The inline leads to its open mark, and the open mark leads to the close mark. The close mark
    // is added by TPageEditor_CloseElement, so this has to be read after the span was closed.
    const tova_pix open = Read<TEditorInlineItem>(inline_pix).fParaItem;
    EXPECT_EQ(Read<TEditorOpenInlineItem>(open).fCloseInline, TTree_LastChild(&fEditor.fTree, para));
    // The kind given to the build call, here left, is stored in the break item and not in the br
    // element.
    EXPECT_EQ(Read<TEditorLineBreakItem>(line_break).fBreakKind, TOVA_STYLE_ENUM_LEFT);
    EXPECT_EQ(Read<TEditorElementItem>(br).fBindType, TOVA_EDITOR_BIND_LINEBREAK);
    EXPECT_EQ(Box(br), inline_pix);
    // The inline stays its own element's: clicks on the text after the
    // break still reach the span.
    EXPECT_EQ(Read<TEditorInlineItem>(inline_pix).fElement, span);
}

TEST_F(EditorBuildTest, CaptionsMoveBeforeRowGroupsThatKeepTheirOrder)
{
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    const int32_t params[3] = {1, 2, 3};
    const tova_pix table = TPageEditor_BuildTable(&fEditor, body, Display(TOVA_STYLE_ENUM_TABLE), params);
    ASSERT_NE(table, tova_pix_nil);
    EXPECT_EQ(Read<TEditorElementItem>(table).fBindType, TOVA_EDITOR_BIND_TABLE);
    EXPECT_EQ(Read<TEditorBlockItem>(Box(table)).fBlockType, 0x60u);
    // The group with kind 5 is built first and must still end up last, behind the two of kind 3,
    // which keep the order they were built in.
    const tova_pix foot = TPageEditor_BuildRowGroup(&fEditor, table, tova_pix_nil, 5);
    const tova_pix body1 = TPageEditor_BuildRowGroup(&fEditor, table, tova_pix_nil, 3);
    const tova_pix body2 = TPageEditor_BuildRowGroup(&fEditor, table, tova_pix_nil, 3);
    // Built under the second row group and not under the table element. The caption must find its
    // way up to the table and become the table item's first child.
    const tova_pix caption = TPageEditor_BuildCaption(&fEditor, body2, tova_pix_nil);
    const tova_pix cols = TPageEditor_BuildColumnGroup(&fEditor, table, tova_pix_nil, nullptr);
    const tova_pix row = TPageEditor_BuildRow(&fEditor, body1, tova_pix_nil);
    // Row span, column span and a style flag, in that order. They are different enough to show a
    // swap.
    const int32_t cell_params[3] = {2, 3, 1};
    const tova_pix cell = TPageEditor_BuildCell(&fEditor, row, tova_pix_nil, cell_params);
    ASSERT_TRUE(foot && body1 && body2 && caption && cols && row && cell);
    // Box() of a table element is the wrapper block of type 0x60. The table item proper, which
    // holds the caption, columns and row groups, is the wrapper's first child.
    const tova_pix table_item = TTree_FirstChild(&fEditor.fTree, Box(table));
    // The caption's block lies two levels below the table item's child, so its grandparent is
    // compared. Columns and row groups have the child itself as their box.
    const std::vector<tova_pix> expected = {TTree_Parent(&fEditor.fTree, TTree_Parent(&fEditor.fTree, Box(caption))),
                                            Box(cols), Box(body1), Box(body2), Box(foot)};
    EXPECT_EQ(Children(table_item), expected);
    EXPECT_EQ(Read<TEditorTableItem>(table_item).fRules, 3);
    // A cell's content block sits in a float base, and that in the cell item, so the cell item is
    // two steps up from Box() and the row is one more.
    const tova_pix tcell = TTree_Parent(&fEditor.fTree, TTree_Parent(&fEditor.fTree, Box(cell)));
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, tcell), Box(row));
    const auto cell_item = Read<TEditorCellItem>(tcell);
    EXPECT_EQ(cell_item.fRowSpan, 2);
    EXPECT_EQ(cell_item.fColSpan, 3);
    EXPECT_EQ(cell_item.fStyleFlag & 1, 1);
    EXPECT_EQ(Read<TEditorBlockItem>(Box(cell)).fBlockType, 0x70u);
    EXPECT_EQ(TPageEditor_FindAncestorByType(&fEditor, Box(cell), TOVA_EDITOR_TYPEID_TABLE), table_item);
    // The search starts at the parent, so the table item does not find itself. The result would be
    // an enclosing table, and there is none here.
    EXPECT_EQ(TPageEditor_FindAncestorByType(&fEditor, table_item, TOVA_EDITOR_TYPEID_TABLE), tova_pix_nil);

    // A floated table sits in a float block of its own, bound to its wrapper.
    const tova_pix floated =
        TPageEditor_BuildTable(&fEditor, body, Enums({{TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_RIGHT}}), params);
    ASSERT_NE(floated, tova_pix_nil);
    EXPECT_EQ(Read<TEditorElementItem>(floated).fBindType, TOVA_EDITOR_BIND_FLOATTABLE);
    const tova_pix wrapper = Box(floated);
    EXPECT_EQ(Read<TEditorBlockItem>(wrapper).fBlockType, 0x60u);
    const auto outer = Read<TEditorBlockItem>(TTree_Parent(&fEditor.fTree, wrapper));
    EXPECT_EQ(outer.fBlockType, 0x12u);
    // The style gives no width, so the outer float block has -1 together with the auto width flag.
    // Code that reads the width has to look at the flag first.
    EXPECT_EQ(outer.fContentWidth, -1);
    EXPECT_TRUE(outer.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH);
}

TEST_F(EditorBuildTest, BlinkingElementsAreRegisteredWithTheDepot)
{
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    // Decoration bits are combined in one property. The two styles share bit 1 and differ in bit 8
    // alone, so bit 8 must be what puts the element on the depot's blink list. The underlined one
    // is built first so that the count can be seen to stay at 0.
    const tova_pix blink = Style([](TElementStyleEdit* edit) {
        TElementStyle_SetBits(edit, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_ENUM_ANON, 8 | 1);
    });
    const tova_pix underline = Style([](TElementStyleEdit* edit) {
        TElementStyle_SetBits(edit, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_ENUM_ANON, 1);
    });
    ASSERT_NE(TPageEditor_BuildElement(&fEditor, body, nullptr, underline), tova_pix_nil);
    EXPECT_EQ(DepotChildren(fEditor.fPageDepot->fBlinkRoot).size(), 0u);
    ASSERT_NE(TPageEditor_BuildElement(&fEditor, body, nullptr, blink), tova_pix_nil);
    EXPECT_EQ(DepotChildren(fEditor.fPageDepot->fBlinkRoot).size(), 1u);
}

TEST_F(EditorBuildTest, APageThatRunsOutOfMemoryLeavesNothingBehind)
{
    // Each round below starts with its own Init, so the page made by SetUp has to be gone first.
    TPageEditor_Tidy(&fEditor);
    // The styles are made outside the repeated part: their allocations are not among those made to
    // fail, and the ids stay good from round to round.
    const tova_pix block = Display(TOVA_STYLE_ENUM_BLOCK);
    const tova_pix item = Display(TOVA_STYLE_ENUM_LIST_ITEM);
    const tova_pix floated = Enums({{TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_RIGHT}});
    const int32_t params[3] = {0, 0, 0};
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      bool ok = TPageEditor_Init(&fEditor);
                      // A failed Init is left without a Tidy, so it has to clean up after itself.
                      if (!ok)
                          return false;
                      const tova_pix body = TPageEditor_AppendBody(&fEditor, tova_pix_nil, block);
                      ok = body != tova_pix_nil;
                      // Goes on only while everything before it worked, so no builder is called
                      // with a nil parent. The same guard stands before the table.
                      const tova_pix li = ok ? TPageEditor_BuildListElement(&fEditor, body, item, 1) : 0;
                      ok = ok && li && TPageEditor_BuildText(&fEditor, li, 0, 0, 2) &&
                           TPageEditor_CloseElement(&fEditor, li);
                      ok = ok && TPageEditor_BuildElement(&fEditor, body, nullptr, floated);
                      const tova_pix table = ok ? TPageEditor_BuildTable(&fEditor, body, block, params) : 0;
                      ok = ok && table && TPageEditor_BuildCaption(&fEditor, table, tova_pix_nil);
                      ok = ok && TPageEditor_BuildImage(&fEditor, body, floated, 9) &&
                           TPageEditor_BuildInlineBlock(&fEditor, body, tova_pix_nil);
                      // Runs whether or not the building got through, since a half built page must
                      // be taken apart as completely as a whole one.
                      TPageEditor_Tidy(&fEditor);
                      return ok;
                  },
                  [&] {}),
              10);
    // TearDown tidies the editor once more and expects to find it initialised.
    ASSERT_TRUE(TPageEditor_Init(&fEditor));
}

TEST_F(EditorBuildTest, ImagesSitInlineOrInABlockOfTheirOwn)
{
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    const tova_pix in_line = TPageEditor_BuildImage(&fEditor, body, Display(TOVA_STYLE_ENUM_INLINE), 41);
    const tova_pix in_block = TPageEditor_BuildImage(&fEditor, body, Display(TOVA_STYLE_ENUM_BLOCK), 42);
    const tova_pix floated =
        TPageEditor_BuildImage(&fEditor, body, Enums({{TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT}}), 43);
    // A hidden image gets an element but no box, so it is checked apart from the rows below, which
    // go through the box.
    const tova_pix hidden = TPageEditor_BuildImage(&fEditor, body, Display(TOVA_STYLE_ENUM_NONE), 44);
    ASSERT_TRUE(in_line && in_block && floated && hidden);
    EXPECT_EQ(Box(hidden), tova_pix_nil);
    struct Case {
        tova_pix element;
        int32_t bind;
        uint32_t page_image;
        bool own_block;
    } cases[] = {
        {in_line, TOVA_EDITOR_BIND_IMAGE, 41, false},
        {in_block, TOVA_EDITOR_BIND_BLOCKIMAGE, 42, true},
        {floated, TOVA_EDITOR_BIND_FLOATIMAGE, 43, true},
    };
    // Goes from the element to its inline, from there to the image item, and then up to the
    // paragraph and the block. Block and floated images also have an inline as their box, so their
    // own block is found through the parents and not through Box().
    for (const Case& c : cases) {
        EXPECT_EQ(Read<TEditorElementItem>(c.element).fBindType, c.bind);
        const tova_pix inline_pix = Box(c.element);
        ASSERT_EQ(Type(inline_pix), TOVA_EDITOR_TYPEID_INLINE);
        const tova_pix image = Read<TEditorInlineItem>(inline_pix).fParaItem;
        ASSERT_EQ(Type(image), TOVA_EDITOR_TYPEID_IMAGE);
        EXPECT_EQ(Read<TEditorImageItem>(image).fPageImage, c.page_image);
        const tova_pix para = TTree_Parent(&fEditor.fTree, image);
        const tova_pix block = TTree_Parent(&fEditor.fTree, para);
        // Checks both directions: the inline image must be in the body's own block, and the other
        // two must not be.
        EXPECT_EQ(block == Box(body), !c.own_block);
        if (c.own_block) {
            // The paragraph in an image's own block is closed, so text that follows cannot slip in
            // beside the image.
            EXPECT_TRUE(Read<TEditorParagraphItem>(para).fParaFlag & TOVA_EDITOR_PARA_CLOSED);
            EXPECT_EQ(Read<TEditorBlockItem>(block).fElement, c.element);
        }
    }
}

// The control's block is kept out of the paragraph, in a float base just before it, and a mark in
// the paragraph holds its place in the line. The base leads to the mark and the mark leads back to
// the base, so neither can be replaced alone.
TEST_F(EditorBuildTest, AnInlineBlockFloatsBesideItsMarkInTheParagraph)
{
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    const tova_pix control = TPageEditor_BuildInlineBlock(&fEditor, body, Display(TOVA_STYLE_ENUM_INLINE));
    ASSERT_NE(control, tova_pix_nil);
    EXPECT_EQ(Read<TEditorElementItem>(control).fBindType, TOVA_EDITOR_BIND_INLINEBLOCK);
    const tova_pix block = Box(control);
    const auto record = Read<TEditorBlockItem>(block);
    EXPECT_EQ(record.fBlockType, 0xC0u);
    EXPECT_TRUE(record.fBlockFlag & TOVA_EDITOR_BLOCK_INLINEBLOCK);
    const tova_pix base = TTree_Parent(&fEditor.fTree, block);
    const auto base_record = Read<TEditorFloatBaseItem>(base);
    EXPECT_EQ(base_record.fFlag, TOVA_EDITOR_FLOATBASE_INLINEBLOCK);
    const tova_pix para = TTree_Next(&fEditor.fTree, base);
    EXPECT_EQ(base_record.fCoordRelativeTo, para);
    const auto mark = Read<TEditorInlineBlockMarkItem>(base_record.fFloatMark);
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, base_record.fFloatMark), para);
    // The mark stores its links as plain words, so they are picked by index and turned into ids.
    EXPECT_EQ(tova_pix(mark.fWords[TOVA_EDITOR_MARK_FLOATBASE_WORD]), base);
    const tova_pix mark_inline = tova_pix(mark.fWords[TOVA_EDITOR_MARK_INLINE_WORD]);
    EXPECT_EQ(Read<TEditorInlineItem>(mark_inline).fElement, control);
    EXPECT_EQ(Read<TEditorInlineItem>(mark_inline).fParaItem, base_record.fFloatMark);
    EXPECT_TRUE(Read<TEditorContextItem>(base_record.fContext).fFloat);
}

TEST_F(EditorBuildTest, AMarqueeMovesItsInnerBlockAndTheTargetsInIt)
{
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    const tova_pix style = Display(TOVA_STYLE_ENUM_WAP_MARQUEE);
    // Without focus info a marquee is laid out as an ordinary block.
    const tova_pix still = TPageEditor_BuildElement(&fEditor, body, nullptr, style);
    ASSERT_NE(still, tova_pix_nil);
    EXPECT_EQ(Read<TEditorElementItem>(still).fBindType, TOVA_EDITOR_BIND_BLOCK);
    EXPECT_EQ(Read<TEditorBlockItem>(Box(still)).fBlockType, 0x10u);

    // Word 6 is 16 and not 6, because 6 is the value a marquee gets when built from its style, as
    // seen further down. The two ways of building can so be told apart.
    const int32_t params[10] = {0, 1, 2, 3, 4, 5, 16, 7, 8, 9};
    const tova_pix direct = TPageEditor_BuildMarquee(&fEditor, body, nullptr, style, params);
    ASSERT_NE(direct, tova_pix_nil);
    const auto direct_words =
        Read<TEditorMarqueeItem>(TTree_Parent(&fEditor.fTree, TTree_Parent(&fEditor.fTree, Box(direct))));
    EXPECT_EQ(direct_words.fWords[6], 16);
    EXPECT_EQ(direct_words.fWords[9], 9);

    // The pointer merely has to be non-null to select the marquee. What lies behind it is the test
    // object, so this case rests on the build not reading through it.
    const auto* focus = reinterpret_cast<const TEditorFocusInfo*>(this);
    const tova_pix moving = TPageEditor_BuildElement(&fEditor, body, focus, style);
    ASSERT_NE(moving, tova_pix_nil);
    EXPECT_EQ(Read<TEditorElementItem>(moving).fBindType, TOVA_EDITOR_BIND_MARQUEE);
    // The box is the inner, moving block (0xB0). Going up there is a float base, the marquee item
    // and then the outer block (0xA0), which stands in the body.
    const tova_pix inner = Box(moving);
    EXPECT_EQ(Read<TEditorBlockItem>(inner).fBlockType, 0xB0u);
    const tova_pix marquee = TTree_Parent(&fEditor.fTree, TTree_Parent(&fEditor.fTree, inner));
    ASSERT_EQ(Type(marquee), TOVA_EDITOR_TYPEID_MARQUEE);
    const auto words = Read<TEditorMarqueeItem>(marquee);
    // Word 0 is filled in by the build with the id of a list root in the depot. The list is read
    // through it at the end of the test.
    EXPECT_NE(words.fWords[0], 0);
    EXPECT_EQ(words.fWords[6], 6);
    const tova_pix outer = TTree_Parent(&fEditor.fTree, marquee);
    EXPECT_EQ(Read<TEditorBlockItem>(outer).fBlockType, 0xA0u);
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, outer), Box(body));

    // Two inlines are built, but a focus target is asked for on one of them alone, so the second
    // must not turn up in the marquee's list.
    const tova_pix link = TPageEditor_BuildElement(&fEditor, moving, nullptr, Display(TOVA_STYLE_ENUM_INLINE));
    const tova_pix plain = TPageEditor_BuildElement(&fEditor, moving, nullptr, Display(TOVA_STYLE_ENUM_INLINE));
    ASSERT_TRUE(link && plain);
    const uint32_t target = TPageEditor_ElementFocusTarget(&fEditor, link, nullptr);
    EXPECT_EQ(TPageDepot_ReadEventTarget(fEditor.fPageDepot, target).fEventTargetFlag,
              uint32_t(TOVA_EVENTTARGET_NO_BOX | TOVA_EVENTTARGET_WHOLE_TREE))
        << "an inline with its mark in the paragraph is measured as a whole";
    EXPECT_EQ(TPageEditor_ElementFocusTarget(&fEditor, link, nullptr), target) << "made once";
    const uint32_t moving_target = TPageEditor_ElementFocusTarget(&fEditor, moving, nullptr);
    EXPECT_EQ(TPageDepot_ReadEventTarget(fEditor.fPageDepot, moving_target).fEventTargetFlag,
              uint32_t(TOVA_EVENTTARGET_NO_BOX | TOVA_EVENTTARGET_WHOLE_TREE))
        << "a marquee is measured as a whole";
    // Closing comes after the targets were made, and the list is read after closing.
    ASSERT_TRUE(TPageEditor_CloseElement(&fEditor, moving));
    std::vector<uint32_t> targets;
    for (const tova_pix pix : DepotChildren(tova_pix(words.fWords[0]))) {
        tova_pix held = tova_pix_nil;
        ASSERT_TRUE(DepotItem_Read(fEditor.fPageDepot, pix, &held));
        targets.push_back(held);
    }
    // The marquee's own target comes first although the link's was made earlier. The element
    // without a target has no entry.
    const std::vector<uint32_t> expected = {uint32_t(Read<TEditorElementItem>(moving).fEventTarget), target};
    EXPECT_EQ(targets, expected);
}

// A frame page has no root block and no float base: the box of the root element is the frameset
// item, and that is the page's top item. The border width shows that the caller's record was
// copied into it.
TEST_F(EditorBuildTest, AFramePageHasAFramesetForItsTopItem)
{
    TEditorFrameSetItem params{};
    params.fBorderWidth = 77;
    const tova_pix root = TPageEditor_BuildFramesetRoot(&fEditor, &params);
    ASSERT_NE(root, tova_pix_nil);
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, root), fEditor.fTree.fRootPix);
    EXPECT_EQ(Box(root), fEditor.fTopItem);
    EXPECT_EQ(Type(fEditor.fTopItem), TOVA_EDITOR_TYPEID_FRAMESET);
    EXPECT_EQ(Read<TEditorFrameSetItem>(fEditor.fTopItem).fBorderWidth, 77);
}

TEST_F(EditorBuildTest, InsertsUnderTheWrongParentAreReported)
{
    const tova_pix table = TPageEditor_CreateTableItem(&fEditor);
    const tova_pix block = TPageEditor_CreateBlockItem(&fEditor, 0x10);
    // Each row inserts under a parent of the wrong type and names a piece of the assertion text
    // that must be reported, which mostly is the type that was wanted.
    struct Case {
        std::function<tova_pix()> insert;
        const char* expression;
    } cases[] = {
        {[&] { return TPageEditor_AppendBlock(&fEditor, table, tova_pix_nil, 0x10); }, "TOVA_EDITOR_TYPEID_FLOATBASE"},
        {[&] { return TPageEditor_AppendFloatBase(&fEditor, block); }, "TOVA_EDITOR_TYPEID_CONTEXT"},
        {[&] { return TPageEditor_AppendParagraph(&fEditor, table, tova_pix_nil); }, "in_parent_block"},
        {[&] { return TPageEditor_AppendRow(&fEditor, table, tova_pix_nil); }, "TOVA_EDITOR_TYPEID_TBODY"},
        {[&] { return TPageEditor_AppendOpenInline(&fEditor, block, tova_pix_nil, tova_pix_nil); },
         "TOVA_EDITOR_TYPEID_PARAGRAPH"},
        {[&] { return TPageEditor_AppendTextNode(&fEditor, block, tova_pix_nil); }, "TOVA_EDITOR_TYPEID_ELEMENT"},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so an assertion seen in one row cannot satisfy the next.
        TovaExpectAsserts asserts;
        // The insert goes on: the item is made and linked all the same.
        EXPECT_NE(c.insert(), tova_pix_nil) << c.expression;
        EXPECT_TRUE(asserts.Saw(c.expression)) << c.expression;
    }
    // The counterpart: a block in a block and a row group in a table are proper inserts and must
    // raise nothing.
    TovaExpectAsserts quiet;
    EXPECT_NE(TPageEditor_AppendBlock(&fEditor, block, tova_pix_nil, 0x10), tova_pix_nil);
    EXPECT_NE(TPageEditor_AppendTBody(&fEditor, table, tova_pix_nil), tova_pix_nil);
    EXPECT_EQ(quiet.Count(), 0u);
    TTree_Remove(&fEditor.fTree, table);
    TTree_Remove(&fEditor.fTree, block);
}

TEST_F(EditorBuildTest, TidyingThePageGivesBackItsElementStyles)
{
    const tova_pix block = Display(TOVA_STYLE_ENUM_BLOCK);
    // Reads the share count straight from the style's record, holding the lock just long enough to
    // copy it.
    auto shares = [&] {
        const int32_t count = static_cast<const TElementStyle*>(TVarBag_LockItem(&fStyles.fBag, block))->fRefCount;
        TVarBag_UnlockItem(&fStyles.fBag, block);
        return count;
    };
    const tova_pix body = TPageEditor_AppendBody(&fEditor, tova_pix_nil, block);
    ASSERT_NE(body, tova_pix_nil);
    const tova_pix div = TPageEditor_BuildElement(&fEditor, body, nullptr, block);
    ASSERT_NE(TPageEditor_BuildElement(&fEditor, div, nullptr, Display(TOVA_STYLE_ENUM_INLINE)), tova_pix_nil);
    ASSERT_NE(TPageEditor_BuildElement(&fEditor, body, nullptr, block), tova_pix_nil);
    // One share is the fixture's, and the body, the div and the last element hold one each, which
    // makes 4. The inline inside the div uses another style and does not count. After the tidy the
    // fixture's share alone remains.
    EXPECT_EQ(shares(), 4);
    TPageEditor_Tidy(&fEditor);
    EXPECT_EQ(shares(), 1);
    ASSERT_TRUE(TPageEditor_Init(&fEditor));
}

TEST_F(EditorBuildTest, ABodyIsMadeWholeOrNotAtAll)
{
    const tova_pix block = Display(TOVA_STYLE_ENUM_BLOCK);
    TPageEditor_Tidy(&fEditor);
    // Lives outside the repeated part so that the check after a failed round can see it. If Init
    // fails, the value from before stands, which is nil from here or from an earlier failed round.
    tova_pix body = tova_pix_nil;
    Tova2FailEachAllocation(
        [&] {
            if (!TPageEditor_Init(&fEditor))
                return false;
            // The call makes several items, and a failure at any of them must give nil, not a body
            // that lacks a part. The page is tidied before the check, so the id is merely compared
            // and no longer used to read.
            body = TPageEditor_AppendBody(&fEditor, tova_pix_nil, block);
            TPageEditor_Tidy(&fEditor);
            return body != tova_pix_nil;
        },
        [&] { EXPECT_EQ(body, tova_pix_nil); }, [&] { ADD_FAILURE() << "a failed allocation went unnoticed"; });
    ASSERT_TRUE(TPageEditor_Init(&fEditor));
}

TEST_F(EditorBuildTest, EachBuilderGivesTheBoxItPromises)
{
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    using Builder = tova_pix (*)(TPageEditor*, tova_pix, tova_pix);
    // Fits TPageEditor_BuildElement, which takes one argument more, to the common signature. It
    // captures nothing, since otherwise it could not become a plain function pointer.
    const Builder styled = [](TPageEditor* e, tova_pix parent, tova_pix style) {
        return TPageEditor_BuildElement(e, parent, nullptr, style);
    };
    // The builders heed the style to different degrees. The block and inline builders override the
    // display they are given. The block level one drops an absolute position but follows a left
    // float (0x11) and display none. The general one follows the style, and a relative position
    // shows as a flag on the block, while an inline has no block to carry it.
    struct Case {
        Builder build;
        std::vector<std::pair<int32_t, int32_t>> style;
        int32_t bind;
        uint32_t block_type;  // 0: the box is an INLINE, or none without a bind
        uint32_t flags;
    } cases[] = {
        {TPageEditor_BuildBlockElement, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE}}, 2, 0x10, 0},
        {TPageEditor_BuildInlineElement, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}}, 7, 0, 0},
        {TPageEditor_BuildBlockLevelElement, {{TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_ABSOLUTE}}, 2, 0x10, 0x4},
        {TPageEditor_BuildBlockLevelElement, {{TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT}}, 4, 0x11, 0x4},
        {TPageEditor_BuildBlockLevelElement, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_NONE}}, 0, 0, 0},
        {styled, {{TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_RIGHT}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}},
         4, 0x12, TOVA_EDITOR_BLOCK_RELATIVE},
        {styled, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}},
         2, 0x10, TOVA_EDITOR_BLOCK_RELATIVE},
        {styled, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}},
         7, 0, 0},
    };
    int32_t row = 0;
    for (const Case& c : cases) {
        const tova_pix style = Style([&](TElementStyleEdit* edit) {
            for (auto [name, value] : c.style)
                TElementStyle_SetEnum(edit, name, 0, value);
        });
        const tova_pix element = c.build(&fEditor, body, style);
        ASSERT_NE(element, tova_pix_nil) << row;
        EXPECT_EQ(Read<TEditorElementItem>(element).fBindType, c.bind) << row;
        const tova_pix box = Box(element);
        if (c.block_type != 0) {
            ASSERT_EQ(Type(box), TOVA_EDITOR_TYPEID_BLOCK) << row;
            EXPECT_EQ(Read<TEditorBlockItem>(box).fBlockType, c.block_type) << row;
            // Compares the whole flag word and not a single bit, so an extra flag fails the row
            // too.
            EXPECT_EQ(Read<TEditorBlockItem>(box).fBlockFlag, c.flags) << row;
        } else if (c.bind != 0) {
            EXPECT_EQ(Type(box), TOVA_EDITOR_TYPEID_INLINE) << row;
        } else {
            EXPECT_EQ(box, tova_pix_nil) << row;
        }
        ++row;
    }
}

}  // namespace
