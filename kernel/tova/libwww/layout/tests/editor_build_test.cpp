// Layout tree building: boxes by box type, floats, positioned boxes, generated content, end tags,
// table boxes, list markers and their texts (and a lent marker going home), inline edges.
#include <string>
#include <vector>

#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_mutation.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

using Styles = std::initializer_list<std::pair<int32_t, int32_t>>;

// The helpers build boxes into the body of a ready page and read the items back out of the layout
// tree. Append and Text hand out the element or text node item; Box leads from an element to the
// item that lays it out, and the tree helpers walk on from there. Which item that is depends on
// the display: a block, an inline, or the inner block of a marquee, scroll box or table cell.
class EditorBuildTest : public EditorPageTest {
protected:
    // The open and close marks of a closed inline whose font is 10 up and 3
    // down, its style edited further by `edit`.
    template <typename Edit>
    void Marks(Edit edit, tova_pix* out_open, tova_pix* out_close)
    {
        // No display is written, so the element becomes an inline. Its style has to be in place
        // before the marks' edges are computed, and the close mark can be read from the open one
        // only after the element is closed.
        const tova_pix span = Append({});
        const tova_pix inline_item = Box(span);
        TEditorInlineStyle style;
        TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &style, TOVA_EDITOR_STYLEEX_INLINE);
        style.fAscent = 10;
        style.fDescent = 3;
        edit(&style);
        // The stored style comes back as a pix through this variable. The inline must then be
        // pointed at it, or the edits would never reach its marks.
        tova_pix field = tova_pix_nil;
        // A fatal assertion leaves only this helper and not the test that called it, so callers
        // wrap the call in ASSERT_NO_FATAL_FAILURE before they use the two marks.
        ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &style));
        Change<TEditorInline>(inline_item, [&](TEditorInline* i) { i->fInlineStyle = field; });
        ASSERT_TRUE(TPageEditor_CloseElementBox(&fEditor, nullptr, span));
        *out_open = Get<TEditorInline>(inline_item).fContent;
        *out_close = Get<TEditorOpenInline>(*out_open).fCloseInline;
    }
    void SetUp() override
    {
        // The base fixture has to set up the editor before a page can be made in it.
        EditorPageTest::SetUp();
        MakePage();
    }
    // A nil pix gives -1 instead of reading an item, so a check on the type of something that was
    // not built fails with a plain mismatch.
    int32_t Type(tova_pix pix) { return pix ? TPageEditor_ItemTypeID(&fEditor, pix) : -1; }
    tova_pix Parent(tova_pix pix) { return TTree_Parent(&fEditor.fTree, pix); }
    tova_pix First(tova_pix pix) { return TTree_FirstChild(&fEditor.fTree, pix); }
    tova_pix Last(tova_pix pix) { return TTree_LastChild(&fEditor.fTree, pix); }
    tova_pix Next(tova_pix pix) { return TTree_Next(&fEditor.fTree, pix); }
    // Nil for an element that has no box, for example under display none.
    tova_pix Box(tova_pix element) { return Get<TEditorElement>(element).fBox; }
    int32_t Bind(tova_pix element) { return Get<TEditorElement>(element).fBindType; }
    int32_t TableWord(tova_pix table, int32_t n)
    {
        // The word accessors take a pointer to the item, so they read from a local copy; CellWord
        // does the same for cells.
        const TEditorTable t = Get<TEditorTable>(table);
        return TEditorTable_Word(&t, n);
    }
    int32_t CellWord(tova_pix cell, int32_t n)
    {
        const TEditorTCell c = Get<TEditorTCell>(cell);
        return TEditorTCell_Word(&c, n);
    }

    // Appends an element of the given styles under `parent` (the body by default).
    tova_pix Append(Styles styles, tova_pix parent = tova_pix_nil, const TPageEditorBoxParams* params = nullptr)
    {
        // The function returns a value, which rules out a fatal assertion here. A failed append is
        // recorded and the element comes back as whatever the call left in it, nil at the start.
        const TElementStyleRef style = Style(styles);
        tova_pix element = tova_pix_nil;
        EXPECT_TRUE(TPageEditor_AppendElementBoxEx(&fEditor, parent ? parent : fBody, nullptr, tova_pix_nil, &style,
                                                   &element, params));
        return element;
    }
    // A list item in the body whose marker shows `number`.
    tova_pix ListItem(int32_t number)
    {
        // The box parameters only point at the list item's parameters, so both stay on this stack
        // frame until the append has returned.
        TPageEditorListItemParams start{};
        start.fStartNumber = number;
        TPageEditorBoxParams params{};
        params.fListItem = &start;
        return Append({{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_LIST_ITEM}}, tova_pix_nil, &params);
    }
    tova_pix Text(tova_pix parent, int32_t start = 0, int32_t length = 3)
    {
        tova_pix node = tova_pix_nil;
        EXPECT_TRUE(TPageEditor_AppendTextNodeBox(&fEditor, parent, nullptr, start, length, &node));
        return node;
    }
    // The text's box lies directly in its paragraph, also when the text belongs to an inline, so
    // one step up is enough.
    tova_pix ParagraphOfText(tova_pix text_node) { return Parent(Get<TEditorTextNode>(text_node).fBox); }
};

constexpr int32_t kDisplay = TOVA_STYLE_NAME_DISPLAY;
constexpr int32_t kFloat = TOVA_STYLE_NAME_FLOAT;
constexpr int32_t kPosition = TOVA_STYLE_NAME_POSITION;

// ---- Boxes by box type ----------------------------------------------------------------------------

TEST_F(EditorBuildTest, ALeftFloatMakesItsMarkContextFloatBaseAndBlock)
{
    // The text goes in first so that the body has an open paragraph; the float then puts its mark
    // into that paragraph instead of needing a new one.
    const tova_pix text = Text(fBody);
    const tova_pix paragraph = ParagraphOfText(text);
    ASSERT_EQ(Type(paragraph), TOVA_EDITOR_TYPEID_PARAGRAPH);
    const tova_pix floated = Append({{kDisplay, TOVA_STYLE_ENUM_BLOCK}, {kFloat, TOVA_STYLE_ENUM_LEFT}});
    EXPECT_EQ(Bind(floated), TOVA_EDITOR_BIND_FLOATBLOCK);

    const tova_pix block = Box(floated);
    EXPECT_EQ(Get<TEditorBlock>(block).fBlockType, 0x11);
    EXPECT_TRUE(Get<TEditorBlock>(block).fBlockFlag & TOVA_EDITOR_BLOCK_BFCROOT);
    const tova_pix base = Parent(block);
    ASSERT_EQ(Type(base), TOVA_EDITOR_TYPEID_FLOATBASE);
    // The float base ties the float together. It is the parent of the block, stands before the
    // paragraph and names both the mark inside the paragraph and the float context. Mark and
    // context name the base in return, so code that moves or drops one of them has to keep the
    // links right in both directions.
    const TEditorFloatBase fb = Get<TEditorFloatBase>(base);
    EXPECT_EQ(fb.fFlag & TOVA_EDITOR_FLOATBASE_KINDMASK, TOVA_EDITOR_FLOATBASE_ISFLOAT);
    EXPECT_EQ(Next(base), paragraph);  // just before the paragraph
    EXPECT_EQ(fb.fCoordRelativeTo, paragraph);
    ASSERT_EQ(Type(fb.fMark), TOVA_EDITOR_TYPEID_FLOATMARK);
    EXPECT_EQ(Parent(fb.fMark), paragraph);
    EXPECT_EQ(Get<TEditorFloatMark>(fb.fMark).fFloatBase, base);
    EXPECT_EQ(Get<TEditorFloatMark>(fb.fMark).fSide, 2);
    ASSERT_EQ(Type(fb.fContext), TOVA_EDITOR_TYPEID_FLOATCONTEXT);
    EXPECT_EQ(Get<TEditorFloatContext>(fb.fContext).fFloatBase, base);
    // The context does not lie beside its base in the body: it hangs under the editor's context
    // root and is reached through the base.
    EXPECT_EQ(Parent(fb.fContext), fEditor.fContextRoot);
    EXPECT_TRUE(Get<TEditorParagraph>(paragraph).fParaFlag & TOVA_EDITOR_PARA_HOLDS_FLOATS);
}

TEST_F(EditorBuildTest, PositionedBoxesMakeTheirContexts)
{
    const tova_pix relative = Append({{kDisplay, TOVA_STYLE_ENUM_BLOCK}, {kPosition, TOVA_STYLE_ENUM_RELATIVE}});
    const tova_pix relative_block = Box(relative);
    // The mask and the expected value are the same two bits, so the check fails if either is
    // missing.
    EXPECT_EQ(Get<TEditorBlock>(relative_block).fBlockFlag & (TOVA_EDITOR_BLOCK_HASCONTEXT | TOVA_EDITOR_BLOCK_RELATIVE),
              uint32_t(TOVA_EDITOR_BLOCK_HASCONTEXT | TOVA_EDITOR_BLOCK_RELATIVE));
    EXPECT_EQ(TPageEditor_BlockContextOf(&fEditor, relative_block) != tova_pix_nil, true);

    // Read after the relative box is made, so that the step of one below counts the absolute box's
    // context alone.
    const int32_t dirty = fEditor.fDirtyContexts;
    const tova_pix absolute = Append({{kDisplay, TOVA_STYLE_ENUM_BLOCK}, {kPosition, TOVA_STYLE_ENUM_ABSOLUTE}}, relative);
    EXPECT_EQ(Bind(absolute), TOVA_EDITOR_BIND_POSITIONEDBLOCK);
    EXPECT_EQ(Get<TEditorBlock>(Box(absolute)).fBlockType, 0x18);
    const tova_pix base = Parent(Box(absolute));
    const TEditorFloatBase fb = Get<TEditorFloatBase>(base);
    EXPECT_EQ(fb.fFlag & TOVA_EDITOR_FLOATBASE_KINDMASK, TOVA_EDITOR_FLOATBASE_ISABSOLUTE);
    // The absolute box is a child of the relative one, so that block becomes its containing block
    // and the origin of its coordinates.
    EXPECT_EQ(fb.fCoordRelativeTo, relative_block);
    ASSERT_EQ(Type(fb.fContext), TOVA_EDITOR_TYPEID_CONTEXT);
    EXPECT_TRUE(Get<TEditorContext>(fb.fContext).fFormatCtx.fFlag & TOVA_EDITOR_FORMATCTX_APPENDED);
    // A new context is flagged as appended and counted as waiting to be formatted. Removing the
    // box before that happens has to take the count back.
    EXPECT_EQ(fEditor.fDirtyContexts, dirty + 1);
    // The delayed mark leads the containing block and names the new context.
    const tova_pix delayed = First(relative_block);
    ASSERT_EQ(Type(delayed), TOVA_EDITOR_TYPEID_DELAYEDFORMATMARK);
    EXPECT_EQ(Get<TEditorDelayedFormatMark>(delayed).fContext, fb.fContext);
    EXPECT_TRUE(Get<TEditorBlock>(relative_block).fBlockFlag & TOVA_EDITOR_BLOCK_CONTAIN_ABSOLUTE);
    // This closes the chain: the float base names the absolute mark, the absolute mark names the
    // delayed mark in the containing block, and the delayed mark names the context that the base
    // holds too.
    EXPECT_EQ(Get<TEditorAbsoluteMark>(fb.fMark).fDelayedFormatMark, delayed);

    // A fixed box: no delayed mark, one more fixed layer.
    const tova_pix fixed = Append({{kDisplay, TOVA_STYLE_ENUM_BLOCK}, {kPosition, TOVA_STYLE_ENUM_FIXED}});
    const TEditorFloatBase fixed_base = Get<TEditorFloatBase>(Parent(Box(fixed)));
    EXPECT_EQ(fixed_base.fFlag & TOVA_EDITOR_FLOATBASE_KINDMASK, TOVA_EDITOR_FLOATBASE_HASFIXEDPOS);
    // A fixed box has no containing block to measure from, so the origin is nil and there is no
    // block to put a delayed mark in. It is counted in the layout's fixed layers instead.
    EXPECT_EQ(fixed_base.fCoordRelativeTo, tova_pix_nil);
    EXPECT_EQ(Get<TEditorAbsoluteMark>(fixed_base.fMark).fDelayedFormatMark, tova_pix_nil);
    EXPECT_EQ(fLayout.fFixedPosLayers, 1);
}

// A positioned box taken out gives back what it counted: the wait of a
// context not yet formatted, and a fixed box its layer, the view it leaves
// drawn again whole.
TEST_F(EditorBuildTest, RemovedPositionedBoxesGiveBackTheirCounts)
{
    const int32_t dirty = fEditor.fDirtyContexts;
    const tova_pix absolute = Append({{kDisplay, TOVA_STYLE_ENUM_BLOCK}, {kPosition, TOVA_STYLE_ENUM_ABSOLUTE}});
    const tova_pix fixed = Append({{kDisplay, TOVA_STYLE_ENUM_BLOCK}, {kPosition, TOVA_STYLE_ENUM_FIXED}});
    const tova_pix floated = Append({{kDisplay, TOVA_STYLE_ENUM_BLOCK}, {kFloat, TOVA_STYLE_ENUM_LEFT}});
    ASSERT_EQ(fLayout.fFixedPosLayers, 1);
    // The absolute and the fixed box each add one waiting context. The float adds none, so three
    // boxes make a step of two.
    ASSERT_EQ(fEditor.fDirtyContexts, dirty + 2);

    // The rows build on each other, each giving the counts left after its own removal and those
    // before it. The float changes nothing, the absolute box gives back one waiting context, and
    // the fixed box gives back the last one together with its layer. Only the fixed box asks for a
    // full redraw.
    const struct {
        tova_pix fElement;
        int32_t fDirty;
        int32_t fFixedLayers;
        bool fRedraw;
    } steps[] = {
        {floated, dirty + 2, 1, false},
        {absolute, dirty + 1, 1, false},
        {fixed, dirty, 0, true},
    };
    for (const auto& s : steps) {
        // Cleared before each removal, so that a redraw seen afterwards was asked for by this step
        // and not by an earlier one.
        fLayout.fFlags &= ~uint32_t(TOVA_LAYOUT_FULL_REDRAW);
        TPageEditor_ReopenElementBox(&fEditor, s.fElement);
        TPageEditor_RemoveElementBox(&fEditor, s.fElement);
        EXPECT_EQ(Box(s.fElement), tova_pix_nil);
        EXPECT_EQ(fEditor.fDirtyContexts, s.fDirty);
        EXPECT_EQ(fLayout.fFixedPosLayers, s.fFixedLayers);
        EXPECT_EQ((fLayout.fFlags & TOVA_LAYOUT_FULL_REDRAW) != 0, s.fRedraw);
    }
    // All three boxes had their marks in one paragraph of the body. It may go only with the last
    // mark, and an empty paragraph left behind would show here.
    EXPECT_EQ(First(fBodyBlock), tova_pix_nil) << "the marks' paragraph went";
}

TEST_F(EditorBuildTest, BoxLessElementsAndTheirChildrenGetElementItemsOnly)
{
    const tova_pix hidden = Append({{kDisplay, TOVA_STYLE_ENUM_NONE}});
    EXPECT_EQ(Box(hidden), tova_pix_nil);
    // The computed style is kept even without a box; only the box is left out.
    EXPECT_NE(Get<TEditorElement>(hidden).fComputedStyle, 0u);
    // The child asks for a block of its own, but its parent has no box to put it in. It still
    // takes its place under the parent as an element item, and so does the text below.
    const tova_pix child = Append({{kDisplay, TOVA_STYLE_ENUM_BLOCK}}, hidden);
    EXPECT_EQ(Parent(child), hidden);
    EXPECT_EQ(Box(child), tova_pix_nil);
    const tova_pix text = Text(hidden);
    EXPECT_EQ(Get<TEditorTextNode>(text).fBox, tova_pix_nil);

    // An image with display none: an element item and no box.
    const TElementStyleRef none = Style({{kDisplay, TOVA_STYLE_ENUM_NONE}});
    tova_pix image = tova_pix_nil;
    // Replaced elements come in through another call than the plain ones, so display none is
    // checked on that path as well.
    EXPECT_TRUE(TPageEditor_AppendReplacedBox(&fEditor, fBody, nullptr, &none, tova_pix_nil, &image));
    EXPECT_EQ(Box(image), tova_pix_nil);
}

TEST_F(EditorBuildTest, InlinesOpenAndCloseAndBlocksCloseTheirParagraph)
{
    const tova_pix span = Append({});
    const tova_pix inline_item = Box(span);
    ASSERT_EQ(Type(inline_item), TOVA_EDITOR_TYPEID_INLINE);
    EXPECT_EQ(Bind(span), TOVA_EDITOR_BIND_INLINE);
    // While the inline is open its content is the open mark alone. The text that follows goes into
    // the same paragraph and names the inline it belongs to, and the close mark comes last when
    // the element is closed.
    const tova_pix open = Get<TEditorInline>(inline_item).fContent;
    ASSERT_EQ(Type(open), TOVA_EDITOR_TYPEID_OPENINLINE);
    const tova_pix text = Text(span);
    EXPECT_EQ(Get<TEditorText>(Get<TEditorTextNode>(text).fBox).fInline, inline_item);
    ASSERT_TRUE(TPageEditor_CloseElementBox(&fEditor, nullptr, span));
    const tova_pix paragraph = Parent(open);
    const tova_pix close = Last(paragraph);
    ASSERT_EQ(Type(close), TOVA_EDITOR_TYPEID_CLOSEINLINE);
    // The open mark names its close mark, so the end of the inline can be found without walking
    // over the content between them.
    EXPECT_EQ(Get<TEditorOpenInline>(open).fCloseInline, close);

    // A block element's open paragraph is closed at its end tag.
    const tova_pix div = Append({{kDisplay, TOVA_STYLE_ENUM_BLOCK}});
    Text(div);
    const tova_pix inner = Last(Box(div));
    ASSERT_EQ(Type(inner), TOVA_EDITOR_TYPEID_PARAGRAPH);
    // Checked before the end tag, so that the flag found afterwards is known to come from closing
    // the element.
    EXPECT_FALSE(Get<TEditorParagraph>(inner).fParaFlag & TOVA_EDITOR_PARA_CLOSED);
    ASSERT_TRUE(TPageEditor_CloseElementBox(&fEditor, nullptr, div));
    EXPECT_TRUE(Get<TEditorParagraph>(inner).fParaFlag & TOVA_EDITOR_PARA_CLOSED);
    // The block closed the body's paragraph before it too.
    EXPECT_TRUE(Get<TEditorParagraph>(paragraph).fParaFlag & TOVA_EDITOR_PARA_CLOSED);

    // A line break lies in the paragraph with clear "none".
    const TElementStyleRef plain = Style({});
    tova_pix br = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_AppendLineBreak(&fEditor, fBody, nullptr, &plain, &br));
    EXPECT_EQ(Bind(br), TOVA_EDITOR_BIND_LINEBREAK);
    ASSERT_EQ(Type(Box(br)), TOVA_EDITOR_TYPEID_LINEBREAK);
    EXPECT_EQ(Get<TEditorLineBreak>(Box(br)).fClear, TOVA_STYLE_ENUM_NONE);
}

TEST_F(EditorBuildTest, GeneratedBlockContentInsideAnInlineIsInline)
{
    const tova_pix span = Append({});
    // The same block style serves both calls below, so the different boxes they give come from the
    // parent alone: an inline in the first, the body's block in the second.
    const TElementStyleRef block = Style({{kDisplay, TOVA_STYLE_ENUM_BLOCK}});
    tova_pix before = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_AppendGeneratedBox(&fEditor, span, nullptr, &block, 8, &before));
    EXPECT_EQ(Type(Box(before)), TOVA_EDITOR_TYPEID_INLINE);
    EXPECT_EQ(TPageEditor_ItemVariantFlag(&fEditor, before), uint32_t(TOVA_EDITOR_ELEMVARIANT_BEFORE));
    // Under a block it stays a block.
    tova_pix after = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_AppendGeneratedBox(&fEditor, fBody, nullptr, &block, 7, &after));
    EXPECT_EQ(Type(Box(after)), TOVA_EDITOR_TYPEID_BLOCK);
}

TEST_F(EditorBuildTest, InlineBlocksImagesMarqueesAndScrollBoxes)
{
    // A copy of the counts of live items by type, taken before the first box is built. The
    // editor's own array keeps changing, and the end of the test compares against this state.
    const std::vector<uint32_t> counts(fEditor.fItemCounts, fEditor.fItemCounts + TOVA_EDITOR_ITEM_COUNTS);
    const tova_pix inline_block = Append({{kDisplay, TOVA_STYLE_ENUM_INLINE_BLOCK}});
    EXPECT_EQ(Bind(inline_block), TOVA_EDITOR_BIND_INLINEBLOCK);
    // An inline block lies under a float base as a float does, and only the kind bits tell them
    // apart. Its place in the line is held by a mark, which is the content of an inline; mark and
    // inline name each other.
    const tova_pix base = Parent(Box(inline_block));
    EXPECT_EQ(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_KINDMASK, TOVA_EDITOR_FLOATBASE_ISINLINEBLOCK);
    const tova_pix mark = Get<TEditorFloatBase>(base).fMark;
    ASSERT_EQ(Type(mark), TOVA_EDITOR_TYPEID_INLINEBLOCKMARK);
    EXPECT_EQ(Get<TEditorInline>(Get<TEditorInlineBlockMark>(mark).fInline).fContent, mark);

    const TElementStyleRef plain = Style({});
    tova_pix image = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_AppendReplacedBox(&fEditor, fBody, nullptr, &plain, tova_pix_nil, &image));
    EXPECT_EQ(Bind(image), TOVA_EDITOR_BIND_IMAGE);
    // The element's box is the inline, not the image: the image item is the inline's content and
    // has to be fetched through it.
    EXPECT_EQ(Type(Get<TEditorInline>(Box(image)).fContent), TOVA_EDITOR_TYPEID_IMAGE);
    const TElementStyleRef block = Style({{kDisplay, TOVA_STYLE_ENUM_BLOCK}});
    tova_pix block_image = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_AppendReplacedBox(&fEditor, fBody, nullptr, &block, tova_pix_nil, &block_image));
    EXPECT_EQ(Bind(block_image), 10);
    // A block image gets a paragraph to itself. It is closed at once, so content that follows
    // cannot join the image's line.
    const tova_pix image_paragraph = Parent(Get<TEditorInline>(Box(block_image)).fContent);
    EXPECT_TRUE(Get<TEditorParagraph>(image_paragraph).fParaFlag & TOVA_EDITOR_PARA_CLOSED);

    const TElementStyleRef marquee_style = Style({{kDisplay, TOVA_STYLE_ENUM_WAP_MARQUEE}});
    tova_pix marquee = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_AppendMarqueeBox(&fEditor, fBody, nullptr, 1, &marquee_style, nullptr, &marquee));
    EXPECT_EQ(Bind(marquee), TOVA_EDITOR_BIND_MARQUEE);
    const tova_pix inner = Box(marquee);  // bound again, to the inner block
    EXPECT_EQ(Get<TEditorBlock>(inner).fBlockType, TOVA_EDITOR_BOX_DISPLAY_MARQUEE_INNER);
    // From the inner block two steps up lead to the marquee item, so the element is bound well
    // below the item that stands for it among its siblings.
    EXPECT_EQ(Type(Parent(Parent(inner))), TOVA_EDITOR_TYPEID_MARQUEE);

    const tova_pix scroll = Append({{kDisplay, TOVA_STYLE_ENUM_SCROLL}});
    EXPECT_EQ(Bind(scroll), TOVA_EDITOR_BIND_SCROLL);
    EXPECT_EQ(Get<TEditorBlock>(Box(scroll)).fBlockType, TOVA_EDITOR_BOX_DISPLAY_SCROLL_INNER);
    // The whole flag word is compared here, without the kind mask, so a stray extra bit fails as
    // well.
    EXPECT_EQ(Get<TEditorFloatBase>(Parent(Box(scroll))).fFlag,
              uint32_t(TOVA_EDITOR_FLOATBASE_ISSCROLL | TOVA_EDITOR_FLOATBASE_ISNORMALFLOW));

    // Taken out again, each takes every item its box made along: only the
    // element items stay.
    for (const tova_pix element : {inline_block, image, block_image, marquee, scroll}) {
        TPageEditor_ReopenElementBox(&fEditor, element);
        TPageEditor_RemoveElementBox(&fEditor, element);
        EXPECT_EQ(Box(element), tova_pix_nil);
    }
    EXPECT_EQ(First(fBodyBlock), tova_pix_nil);
    // Element items are left out of the comparison because the five elements stay in the tree
    // without their boxes. For the other types a mark, base, context or paragraph left behind
    // shows up as a count that is one too high, and the message names its type.
    for (int32_t type = 0; type < TOVA_EDITOR_ITEM_COUNTS; ++type)
        EXPECT_TRUE(type == TOVA_EDITOR_TYPEID_ELEMENT || fEditor.fItemCounts[type] == counts[size_t(type)])
            << "items of type " << type << ": " << fEditor.fItemCounts[type] << " for " << counts[size_t(type)];
}

// A display:block image keeps its margins in its own style (its block has
// none: they count once); auto side margins share what its room leaves.
TEST_F(EditorBuildTest, ABlockImagesAutoMarginsShareTheRoomItsBlockGivesIt)
{
    constexpr int32_t kLeftMargin = TOVA_STYLE_NAME_MARGIN_LEFT, kRightMargin = TOVA_STYLE_NAME_MARGIN_RIGHT;
    // The room of 240 less the image's 100 leaves 140. Two auto margins get 70 each; one auto
    // margin beside a fixed 10 gets 130. For an inline image auto margins count as 0 even when
    // there is room left.
    const struct {
        int32_t fDisplay, fLeft, fRight;  // -1: auto
        int32_t fItemLeft, fItemRight;    // in a room of 240 for a 100 px image
    } rows[] = {
        {TOVA_STYLE_ENUM_BLOCK, 20, 0, 20, 0},
        {TOVA_STYLE_ENUM_BLOCK, -1, -1, 70, 70},
        {TOVA_STYLE_ENUM_BLOCK, -1, 10, 130, 10},
        {TOVA_STYLE_ENUM_BLOCK, 10, -1, 10, 130},
        {TOVA_STYLE_ENUM_INLINE, -1, -1, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.fDisplay) + " " + std::to_string(row.fLeft) + " " + std::to_string(row.fRight));
        TElementStyleRef style = Written([&](TStyleWriter* w) {
            TStyleWriter_SetEnum(w, kDisplay, 0, row.fDisplay);
            for (const auto& side : {std::make_pair(kLeftMargin, row.fLeft), std::make_pair(kRightMargin, row.fRight)}) {
                // The table's -1 is not a length: it is written as the keyword auto, while other
                // values go in as px.
                if (side.second < 0) TStyleWriter_SetEnum(w, side.first, 0, TOVA_STYLE_ENUM_AUTO);
                else TStyleWriter_SetInteger(w, side.first, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, side.second);
            }
        });
        tova_pix element = tova_pix_nil;
        ASSERT_TRUE(TPageEditor_AppendReplacedBox(&fEditor, fBody, nullptr, &style, tova_pix_nil, &element));
        const tova_pix inline_item = Box(element);
        const tova_pix image = Get<TEditorInline>(inline_item).fContent;
        ASSERT_EQ(Type(image), TOVA_EDITOR_TYPEID_IMAGE);
        if (row.fDisplay == TOVA_STYLE_ENUM_BLOCK) {
            const tova_pix block = Parent(Parent(image));
            ASSERT_EQ(Type(block), TOVA_EDITOR_TYPEID_BLOCK);
            // The image's own style holds the margin. If the block around it carried the 20 as
            // well, the image would be moved in twice.
            EXPECT_EQ(Get<TEditorBlock>(block).fMargin[TOVA_EDITOR_SIDE_LEFT], 0);
        }
        // Measuring comes first and is given no room, so there is nothing for auto margins to
        // share. Applying the size then passes the room of 240 and writes the final margins into
        // the same style.
        for (const bool measuring : {true, false}) {
            ASSERT_TRUE(measuring ? TPageEditor_MeasureObjectSize(&fEditor, image, 100, 50, tova_true)
                                  : TPageEditor_ApplyReplacedSize(&fEditor, image, 100, 50, tova_true, 240));
            // The style is held only between locate and unlocate, so the numbers are copied out
            // and the style given back before the checks run.
            const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(&fEditor, inline_item);
            const int32_t left = s->fMargin[TOVA_EDITOR_SIDE_LEFT], right = s->fMargin[TOVA_EDITOR_SIDE_RIGHT];
            const int32_t width = s->fAtomicWidth;
            TPageEditor_UnlocateInlineStyle(&fEditor, inline_item);
            EXPECT_EQ(width, 100);
            // Measured, an auto margin takes no room.
            EXPECT_EQ(left, measuring && row.fLeft < 0 ? 0 : row.fItemLeft) << measuring;
            EXPECT_EQ(right, measuring && row.fRight < 0 ? 0 : row.fItemRight) << measuring;
        }
    }
}

TEST_F(EditorBuildTest, AFailedAppendReportsOutOfMemory)
{
    // What a failed append made stays in the tree until the page goes, so
    // each run appends a fresh element and only the answers are checked.
    const TElementStyleRef floated = Style({{kDisplay, TOVA_STYLE_ENUM_BLOCK}, {kFloat, TOVA_STYLE_ENUM_RIGHT}});
    // This gives the body its paragraph beforehand, so the failures in the loop fall on the items
    // of the float itself.
    Text(fBody);
    tova_pix element = tova_pix_nil;
    int failures = 0;
    // Each round lets a later step of the append fail. The loop ends with the first round in which
    // no failure was delivered, which means that n has passed the last step that could fail and
    // the append had to succeed.
    for (int n = 1; n < 200; ++n) {
        SCOPED_TRACE(n);
        // Reset each round, so that the checks after the loop look at the element of the round
        // that succeeded and not at one left by a failed append.
        element = tova_pix_nil;
        bool delivered = false;
        const tova_bool done = RunFailingAt(
            n, [&] { return TPageEditor_AppendElementBox(&fEditor, fBody, nullptr, tova_pix_nil, &floated, &element); },
            &delivered);
        if (!delivered) {
            EXPECT_TRUE(done);
            break;
        }
        ++failures;
        EXPECT_FALSE(done);
    }
    // Guards the loop itself: if no failures were delivered it would stop in the first round and
    // prove nothing.
    EXPECT_GT(failures, 3);
    EXPECT_EQ(Bind(element), TOVA_EDITOR_BIND_FLOATBLOCK);
    EXPECT_EQ(Get<TEditorBlock>(Box(element)).fBlockType, 0x12);
}

// ---- Tables ----------------------------------------------------------------------------------------

TEST_F(EditorBuildTest, RowGroupsSetTheTableFlagsAndCellsTheirSpans)
{
    // These words are passed through to the table item unchanged; 7 and 9 differ so that swapping
    // them would show.
    const TPageEditorTableParams words{{7, 9}};
    TPageEditorBoxParams table_params{};
    table_params.fTable = &words;
    const tova_pix table_element = Append({{kDisplay, TOVA_STYLE_ENUM_TABLE}}, tova_pix_nil, &table_params);
    EXPECT_EQ(Bind(table_element), TOVA_EDITOR_BIND_TABLE);
    // The element is bound to a wrapper block, and the table item is the last child of that
    // wrapper.
    const tova_pix table = Last(Box(table_element));
    ASSERT_EQ(Type(table), TOVA_EDITOR_TYPEID_TABLE);
    EXPECT_EQ(TableWord(table, TOVA_EDITOR_TABLE_PARAM1), 7);
    EXPECT_EQ(TableWord(table, TOVA_EDITOR_TABLE_PARAM2), 9);

    // The order of the rows matters because the flags gather in one table word. The body group
    // leaves it at 0, the header sets 0x8, and the footer adds 0x10 to that, which gives 0x18.
    struct Row {
        const char* fName;
        int32_t fDisplay, fKind, fFlag;
    } rows[] = {
        {"body", TOVA_STYLE_ENUM_TABLE_ROW_GROUP, 1, 0},
        {"header", TOVA_STYLE_ENUM_TABLE_HEADER_GROUP, 0, 0x8},
        {"footer", TOVA_STYLE_ENUM_TABLE_FOOTER_GROUP, 2, 0x18},
    };
    tova_pix body = tova_pix_nil;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        const tova_pix group = Append({{kDisplay, r.fDisplay}}, table_element);
        EXPECT_EQ(Bind(group), TOVA_EDITOR_BIND_TROWGROUP);
        EXPECT_EQ(Get<TEditorTBody>(Box(group)).fGroupKind, r.fKind);
        EXPECT_EQ(TableWord(table, TOVA_EDITOR_TABLE_FLAGWORD), r.fFlag);
        // The first group, the body, is kept as the parent of the row below.
        if (!body) body = group;
    }

    const tova_pix row = Append({{kDisplay, TOVA_STYLE_ENUM_TABLE_ROW}}, body);
    EXPECT_EQ(Bind(row), TOVA_EDITOR_BIND_TROW);
    const tova_pix plain_cell = Append({{kDisplay, TOVA_STYLE_ENUM_TABLE_CELL}}, row);
    EXPECT_EQ(Bind(plain_cell), TOVA_EDITOR_BIND_TCELL);
    // A cell's content block lies in a float base, and the base lies in the cell item. The spans
    // are on the cell item, so it takes two steps up from the element's box to reach them.
    const tova_pix cell = Parent(Parent(Box(plain_cell)));
    ASSERT_EQ(Type(cell), TOVA_EDITOR_TYPEID_TCELL);
    EXPECT_EQ(Get<TEditorFloatBase>(Parent(Box(plain_cell))).fFlag, 0x26u);
    // Without cell parameters both spans are 1, never 0.
    EXPECT_EQ(CellWord(cell, TOVA_EDITOR_TCELL_ROWSPAN), 1);
    EXPECT_EQ(CellWord(cell, TOVA_EDITOR_TCELL_COLSPAN), 1);
    EXPECT_EQ(CellWord(cell, TOVA_EDITOR_TCELL_FLAGWORD) & 1, 0);

    // The first two numbers are the row span and the column span; the last one ends up in the
    // lowest bit of the cell's flag word, which is clear for the plain cell.
    const TPageEditorCellParams spans{2, 3, 1};
    TPageEditorBoxParams cell_params{};
    cell_params.fCell = &spans;
    const tova_pix wide = Append({{kDisplay, TOVA_STYLE_ENUM_TABLE_CELL}}, row, &cell_params);
    const TEditorTCell wide_cell = Get<TEditorTCell>(Parent(Parent(Box(wide))));
    EXPECT_EQ(TEditorTCell_Word(&wide_cell, TOVA_EDITOR_TCELL_ROWSPAN), 2);
    EXPECT_EQ(TEditorTCell_Word(&wide_cell, TOVA_EDITOR_TCELL_COLSPAN), 3);
    EXPECT_EQ(TEditorTCell_Word(&wide_cell, TOVA_EDITOR_TCELL_FLAGWORD) & 1, 1);

    // A caption whose first word is 0 goes through the table-part insertion point.
    const TPageEditorCaptionParams zero{0};
    TPageEditorBoxParams caption_params{};
    caption_params.fCaption = &zero;
    const tova_pix caption = Append({{kDisplay, TOVA_STYLE_ENUM_TABLE_CAPTION}}, table_element, &caption_params);
    EXPECT_EQ(Bind(caption), TOVA_EDITOR_BIND_TCAPTION);
    // As with a cell, the caption's block lies in a float base inside the caption item, so the
    // table is the third step up.
    EXPECT_EQ(Parent(Parent(Parent(Box(caption)))), table);
    EXPECT_EQ(Get<TEditorFloatBase>(Parent(Box(caption))).fFlag, 0x27u);

    // Columns: their children get no boxes.
    const tova_pix group = Append({{kDisplay, TOVA_STYLE_ENUM_TABLE_COLUMN_GROUP}}, table_element);
    EXPECT_EQ(Bind(group), TOVA_EDITOR_BIND_TCOLGROUP);
    EXPECT_EQ(Get<TEditorColumn>(Box(group)).fColumn.fElement, group);
    const tova_pix column = Append({{kDisplay, TOVA_STYLE_ENUM_TABLE_COLUMN}}, group);
    EXPECT_EQ(Bind(column), TOVA_EDITOR_BIND_TCOL);
    // The column's box is nested in the box of its group, as the elements are.
    EXPECT_EQ(Parent(Box(column)), Box(group));
    // The block style would give a box anywhere else in the body; under a column only the element
    // item is made.
    EXPECT_EQ(Box(Append({{kDisplay, TOVA_STYLE_ENUM_BLOCK}}, column)), tova_pix_nil);
}

TEST_F(EditorBuildTest, ARowInABlockGetsAnonymousTableObjectsAndAFloatedTableItsWrapper)
{
    // The row stands straight in the body, so the row group and the table it needs are made around
    // it. No element stands for them, and the anonymous flag marks them as such.
    const tova_pix row = Append({{kDisplay, TOVA_STYLE_ENUM_TABLE_ROW}});
    EXPECT_EQ(Bind(row), TOVA_EDITOR_BIND_TROW);
    const tova_pix body = Parent(Box(row));
    const tova_pix table = Parent(body);
    EXPECT_EQ(Type(body), TOVA_EDITOR_TYPEID_TBODY);
    EXPECT_EQ(Type(table), TOVA_EDITOR_TYPEID_TABLE);
    EXPECT_TRUE(TPageEditor_ItemVariantFlag(&fEditor, body) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS);
    EXPECT_TRUE(TPageEditor_ItemVariantFlag(&fEditor, table) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS);

    const tova_pix floated = Append({{kDisplay, TOVA_STYLE_ENUM_TABLE}, {kFloat, TOVA_STYLE_ENUM_LEFT}});
    EXPECT_EQ(Bind(floated), TOVA_EDITOR_BIND_FLOATTABLE);
    const tova_pix wrapper = Box(floated);
    EXPECT_EQ(Get<TEditorBlock>(wrapper).fBlockType, TOVA_EDITOR_BOX_DISPLAY_TABLE);
    EXPECT_EQ(Type(Last(wrapper)), TOVA_EDITOR_TYPEID_TABLE);
    const tova_pix outer = Parent(wrapper);
    // A floated table has two blocks. The outer one is the float's own, with the same type as the
    // left float block above, and lies in the float base. The inner one wraps the table, and that
    // is the one the element is bound to.
    EXPECT_EQ(Get<TEditorBlock>(outer).fBlockType, 0x11);
    EXPECT_EQ(Type(Parent(outer)), TOVA_EDITOR_TYPEID_FLOATBASE);
}

// ---- List markers ----------------------------------------------------------------------------------

TEST_F(EditorBuildTest, MarkerNumbersInEachStyle)
{
    // Letters count without a zero digit: 26 is z, 27 is aa, 52 = 1 * 26 + 26 is az, 53 = 2 * 26 +
    // 1 is BA, 702 = 26 * 26 + 26 is zz, and 703 starts three letters. Numbers below 1 have no
    // letters and leave only the dot. Roman text goes up to 399; 400 falls back to digits and 0
    // leaves the dot. The leading zero is for a single digit that is not negative, so -3 stays as
    // it is.
    struct Row {
        int32_t fType, fNumber;
        const char* fText;
    } rows[] = {
        {TOVA_STYLE_ENUM_LOWER_ALPHA, 1, "a."},      {TOVA_STYLE_ENUM_LOWER_ALPHA, 26, "z."},
        {TOVA_STYLE_ENUM_LOWER_ALPHA, 27, "aa."},    {TOVA_STYLE_ENUM_LOWER_LATIN, 52, "az."},
        {TOVA_STYLE_ENUM_UPPER_ALPHA, 53, "BA."},    {TOVA_STYLE_ENUM_LOWER_ALPHA, 702, "zz."},
        {TOVA_STYLE_ENUM_UPPER_LATIN, 703, "AAA."},  {TOVA_STYLE_ENUM_LOWER_ALPHA, 0, "."},
        {TOVA_STYLE_ENUM_LOWER_ALPHA, -4, "."},      {TOVA_STYLE_ENUM_LOWER_ROMAN, 399, "cccxcix."},
        {TOVA_STYLE_ENUM_LOWER_ROMAN, 388, "ccclxxxviii."}, {TOVA_STYLE_ENUM_UPPER_ROMAN, 14, "XIV."},
        {TOVA_STYLE_ENUM_LOWER_ROMAN, 400, "400."},  {TOVA_STYLE_ENUM_LOWER_ROMAN, 0, "."},
        {TOVA_STYLE_ENUM_DECIMAL_LEADING_ZERO, 7, "07."}, {TOVA_STYLE_ENUM_DECIMAL_LEADING_ZERO, 10, "10."},
        {TOVA_STYLE_ENUM_DECIMAL_LEADING_ZERO, -3, "-3."}, {TOVA_STYLE_ENUM_DECIMAL, -12, "-12."},
        {TOVA_STYLE_ENUM_DISC, 5, "5."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fText);
        char text[TOVA_EDITOR_MARKER_TEXT_SIZE];
        int32_t length = 0;
        TPageEditor_MarkerText(&fEditor, r.fType, r.fNumber, TOVA_STYLE_ENUM_LTR, text, &length);
        // The string is built from the returned length, so the check does not rely on a terminator
        // in the buffer.
        EXPECT_EQ(std::string(text, size_t(length)), r.fText);
    }
    char text[TOVA_EDITOR_MARKER_TEXT_SIZE];
    int32_t length = 0;
    TPageEditor_MarkerText(&fEditor, TOVA_STYLE_ENUM_LOWER_ALPHA, 3, TOVA_STYLE_ENUM_RTL, text, &length);
    // In right-to-left text the dot goes before the letter in the buffer.
    EXPECT_EQ(std::string(text, size_t(length)), ".c");
    // With no buffer the call only counts: ccclxxxviii has 3 + 1 + 3 + 1 + 3 = 11 characters. A
    // buffer for roman markers has to hold these and the dot.
    EXPECT_EQ(TPageEditor_LowerRomanText(nullptr, 388), 11);  // the longest roman text
}

TEST_F(EditorBuildTest, AListItemCarriesItsMarkerWithItsNumber)
{
    const tova_pix item = ListItem(4);
    const tova_pix block = Box(item);
    EXPECT_EQ(Get<TEditorBlock>(block).fBlockFlag & (TOVA_EDITOR_BLOCK_LISTITEM | TOVA_EDITOR_BLOCK_HAS_MARKER),
              uint32_t(TOVA_EDITOR_BLOCK_LISTITEM | TOVA_EDITOR_BLOCK_HAS_MARKER));
    tova_pix marker_inline = tova_pix_nil;
    // The marker is returned and its inline comes back through the pointer. Both are needed,
    // because the inline is what names the list item's element.
    const tova_pix marker = TPageEditor_ListItemMarker(&fEditor, block, &marker_inline);
    ASSERT_EQ(Type(marker), TOVA_EDITOR_TYPEID_MARKER);
    EXPECT_EQ(Get<TEditorMarker>(marker).fOrdinal, 4);
    // The item was given no list style, so the disc is the default. The ordinal is kept all the
    // same, ready for a style that shows numbers.
    EXPECT_EQ(Get<TEditorMarker>(marker).fListStyleType, TOVA_STYLE_ENUM_DISC);
    EXPECT_EQ(Get<TEditorInline>(marker_inline).fElement, item);
    // Content comes after the marker in the same paragraph.
    const tova_pix text = Text(item);
    EXPECT_EQ(ParagraphOfText(text), Parent(marker));

    // The answer tells whether anything changed: the same number gives false, a new one true, and
    // an element without a marker false again.
    EXPECT_FALSE(TPageEditor_SetMarkerOrdinal(&fEditor, item, 4));
    EXPECT_TRUE(TPageEditor_SetMarkerOrdinal(&fEditor, item, 5));
    EXPECT_EQ(Get<TEditorMarker>(marker).fOrdinal, 5);
    EXPECT_FALSE(TPageEditor_SetMarkerOrdinal(&fEditor, fBody, 1));  // no marker
}

// A marker lent to the first paragraph of a block inside its list item goes
// home when that paragraph goes: it stands first where its mark stood, and
// the list item's box then comes down with it.
TEST_F(EditorBuildTest, ALentMarkerGoesHomeWhenItsParagraphEmpties)
{
    const tova_pix item = ListItem(1);
    tova_pix marker_inline = tova_pix_nil;
    const tova_pix marker = TPageEditor_ListItemMarker(&fEditor, Box(item), &marker_inline);
    ASSERT_EQ(Type(marker), TOVA_EDITOR_TYPEID_MARKER);
    // The paragraph the marker was built in, noted before the marker moves, since afterwards only
    // the mark shows where it belongs.
    const tova_pix home = Parent(marker);
    const tova_pix inner = Append({{kDisplay, TOVA_STYLE_ENUM_BLOCK}}, item);
    const tova_pix text = Text(inner);
    const tova_pix lent = ParagraphOfText(text);
    // Lent as a layout lends it: a mark at home, the marker first in the inner paragraph.
    const tova_pix mark = TEditorItem_NewMarkerMark(&fEditor, uint32_t(marker));
    ASSERT_NE(mark, tova_pix_nil);
    // The mark goes in while the marker is still at home, because the marker is the sibling it is
    // placed before. Only then is the marker put first in the inner paragraph; the other way round
    // the position at home would be lost.
    TTree_ChainChildBefore(&fEditor.fTree, home, marker, mark);
    TTree_ChainChildBefore(&fEditor.fTree, lent, First(lent), marker);
    // A loan needs both links: the marker names its mark, so it can find the way home, and the
    // inline's content names the mark, so the list item keeps pointing into its own paragraph.
    TPageEditor_EditAs<TEditorMarker>(&fEditor, marker, [&](TEditorMarker* m) { m->fMark = mark; });
    TPageEditor_EditAs<TEditorInline>(&fEditor, marker_inline, [&](TEditorInline* i) { i->fContent = mark; });
    // While the marker is lent the lookup gives the mark that stands in for it; after the return
    // it gives the marker again.
    EXPECT_EQ(TPageEditor_ListItemMarker(&fEditor, Box(item), nullptr), mark);

    // The text goes: its paragraph holds only the lent marker and counts as empty.
    TPageEditor_RemoveTextBox(&fEditor, text);
    // Going home undoes each part of the loan: the marker takes the mark's place, the mark is
    // removed, the marker's link is cleared and the inline's content names the marker again.
    // Without the move the marker would go down with the emptied paragraph.
    EXPECT_EQ(Parent(marker), home);
    EXPECT_EQ(First(home), marker);
    EXPECT_EQ(Next(marker), tova_pix_nil) << "the mark went";
    EXPECT_EQ(Get<TEditorMarker>(marker).fMark, tova_pix_nil);
    EXPECT_EQ(Get<TEditorInline>(marker_inline).fContent, marker);
    EXPECT_EQ(First(Box(inner)), tova_pix_nil) << "the emptied paragraph went";
    EXPECT_EQ(TPageEditor_ListItemMarker(&fEditor, Box(item), nullptr), marker);

    // Taken down children first, the list item leaves no box behind.
    TPageEditor_RemoveElementBox(&fEditor, inner);
    TPageEditor_ReopenElementBox(&fEditor, item);
    TPageEditor_RemoveElementBox(&fEditor, item);
    EXPECT_EQ(Box(item), tova_pix_nil);
    EXPECT_EQ(First(fBodyBlock), tova_pix_nil);
}

// ---- Inline edges ----------------------------------------------------------------------------------

TEST_F(EditorBuildTest, InlineEdgesCountTheFontOnlyWithAnEdge)
{
    tova_pix open = tova_pix_nil, close = tova_pix_nil;
    // The left side gets a margin of 4 and a border of 2, the right side only a margin of 1, so
    // the open mark has a border to draw and the close mark has none.
    ASSERT_NO_FATAL_FAILURE(Marks([](TEditorInlineStyle* style) {
        style->fMargin[TOVA_EDITOR_SIDE_LEFT] = 4;
        style->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] = 2;
        style->fMargin[TOVA_EDITOR_SIDE_RIGHT] = 1;
    }, &open, &close));
    TPageEditor_SetOpenInlineEdges(&fEditor, open);
    TPageEditor_SetCloseInlineEdges(&fEditor, close);
    // The width is margin plus border, 4 + 2 = 6, and the height is the font's, 10 + 3 = 13. The
    // close mark is 1 wide from its margin, but a margin alone does not bring in the font, so its
    // height is 0.
    EXPECT_EQ(Get<TEditorOpenInline>(open).fRect.fWidth, 6);
    EXPECT_EQ(Get<TEditorOpenInline>(open).fRect.fHeight, 13);
    EXPECT_EQ(Get<TEditorCloseInline>(close).fRect.fWidth, 1);
    EXPECT_EQ(Get<TEditorCloseInline>(close).fRect.fHeight, 0);
    // Layout mode B always counts the font.
    TPageEditor_SetLayoutModeB(&fEditor, tova_true);
    // The edges are not kept up to date by the mode switch here: they are computed again, and the
    // same mark goes from 0 to 13.
    TPageEditor_SetCloseInlineEdges(&fEditor, close);
    EXPECT_EQ(Get<TEditorCloseInline>(close).fRect.fHeight, 13);
}

TEST_F(EditorBuildTest, TheOlderHandsetsInlineEdgesAlwaysCountTheFont)
{
    tova_pix open = tova_pix_nil, close = tova_pix_nil;
    // The style is left with no edits beyond the font of 10 and 3, so a height seen here can come
    // only from the font.
    ASSERT_NO_FATAL_FAILURE(Marks([](TEditorInlineStyle*) {}, &open, &close));
    for (const bool older : {true, false}) {
        // The flag is looked at on each call, so the same marks serve both passes. The pass with
        // the flag runs first, and the second has to write 0 over the 13 it left.
        fClass.fOlderBoxes = older ? uint32_t(TOVA_EDITORCLASS_BOXES_APPEND) : 0u;
        TPageEditor_SetOpenInlineEdges(&fEditor, open);
        TPageEditor_SetCloseInlineEdges(&fEditor, close);
        // The width stays 0 in both passes: the flag brings in the font's height but no room along
        // the line.
        EXPECT_EQ(Get<TEditorOpenInline>(open).fRect.fWidth, 0);
        EXPECT_EQ(Get<TEditorOpenInline>(open).fRect.fHeight, older ? 13 : 0);
        EXPECT_EQ(Get<TEditorCloseInline>(close).fRect.fHeight, older ? 13 : 0);
    }
}

}  // namespace
