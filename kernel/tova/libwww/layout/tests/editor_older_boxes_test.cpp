// Layout styles of the older handsets' boxes: whole percentages, the margins
// a block's width leaves, min and max widths that clamp without solving the
// margins again, and relative offsets from left and top alone; beside the
// master's answers for the same styles.
#include <climits>
#include <optional>

#include "tova/libwww/layout/tests/editor_document_support.h"
#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"

namespace {

// A length of a style: pixels, a percentage in thousandths, or auto.
struct Len {
    // kUnset comes first and is the default, so an empty pair of braces in a row means that the
    // property is absent from the style, which is not the same as 0.
    enum Kind { kUnset, kPx, kPercent, kAuto } fKind = kUnset;
    // Pixels for kPx and thousandths of a percent for kPercent. The other kinds do not use it.
    int32_t fValue = 0;
};
Len Px(int32_t v) { return {Len::kPx, v}; }
// 50 percent is written as 50000, and 33.3 percent as 33300.
Len Pc(int32_t thousandths) { return {Len::kPercent, thousandths}; }
Len Auto() { return {Len::kAuto, 0}; }

// Puts one length into the style being written. Rows can pass all their properties through here,
// since an unset one leaves the style without that property.
void Write(TStyleWriter* w, int32_t name, Len v)
{
    switch (v.fKind) {
    case Len::kUnset: break;
    case Len::kPx: TStyleWriter_SetInteger(w, name, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, v.fValue); break;
    case Len::kPercent: TStyleWriter_SetFloat(w, name, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, v.fValue); break;
    case Len::kAuto: TStyleWriter_SetEnum(w, name, 0, TOVA_STYLE_ENUM_AUTO); break;
    }
}

// Each test sets the way of solving and the width of the body block, then calls Applied, which
// makes a block in the body and solves its width at once. Older and ParentWidth must therefore
// come before Applied, since changing them later does not touch a block already solved.
class EditorOlderBoxesTest : public EditorPageTest {
protected:
    void SetUp() override
    {
        EditorPageTest::SetUp();
        MakePage();
    }
    void TearDown() override
    {
        // The element styles are released while the editor still exists, before the base class
        // takes it down.
        ReleaseElementStyles();
        EditorTest::TearDown();
    }
    // Assigns the whole word, so the block rules are the only older rules switched on, and false
    // clears them all.
    void Older(bool on) { fClass.fOlderBoxes = on ? uint32_t(TOVA_EDITORCLASS_BOXES_BLOCKS) : 0u; }
    void ParentWidth(int32_t width)
    {
        // This is the width that percentages and auto widths of the child blocks are worked out
        // from. With 241 here, half is 120.5.
        Change<TEditorBlock>(fBodyBlock, [&](TEditorBlock* b) { b->fSpecifiedWidth = width; });
    }
    // A block in the body whose style `write` gives, its width applied.
    template <typename Styles>
    tova_pix Applied(Styles write, uint32_t block_flag = 0)
    {
        tova_pix block = tova_pix_nil;
        const tova_pix element = BlockElement(fBody, fBodyBlock, &block);
        // The computed style must be on the element before the width is applied, because the
        // lengths are read from it.
        SetComputedStyle(element, Written([&](TStyleWriter* w) {
                             TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
                             write(w);
                         }));
        // Added to the flags the block already has, and before the width is applied: the relative
        // offsets are worked out in that same call.
        Change<TEditorBlock>(block, [&](TEditorBlock* b) { b->fBlockFlag |= block_flag; });
        EXPECT_TRUE(TPageEditor_ApplyBlockWidth(&fEditor, element, block));
        return block;
    }
    TEditorBlockBoxStyle BoxOf(tova_pix block)
    {
        TEditorBlockBoxStyle box;
        // Takes a copy, so a block without a record reads as the defaults, and a test can edit the
        // result without touching a record that other blocks may share.
        TPageEditor_CopyStyleEx(&fEditor, Get<TEditorBlock>(block).fBoxStyle, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        return box;
    }
};

struct WidthRow {
    const char* fName;
    int32_t fParent;
    // A length left empty in a row is not written to the style at all.
    Len fWidth, fLeft, fRight, fMaxWidth;
    int32_t fPadding;  // each side
    // Left margin, width, right margin: the older handsets', the master's.
    int32_t fOlder[3], fMaster[3];
};

TEST_F(EditorOlderBoxesTest, AWidthAndItsMarginsAreSolvedAsTheOlderHandsetsDo)
{
    // Half of 241 is 120.5: the older way rounds to 121 and leaves 120 on the right, the master
    // cuts to 120 and leaves 121. 33.7 percent of 240 is 79 when taken as 33, and 80 otherwise.
    // Two auto margins share 241 - 100 - 10 = 131 as 65 and 66, the odd pixel going right. In the
    // last row auto gives 240, clamped to 100; only the master then solves the margins again, (240
    // - 100) / 2 = 70.
    const WidthRow rows[] = {
        {"half of an odd width rounds up", 241, Pc(50000), {}, {}, {}, 0, {0, 121, 120}, {0, 120, 121}},
        {"33.3 percent acts as 33", 240, Pc(33300), {}, {}, {}, 0, {0, 79, 161}, {0, 79, 161}},
        {"33.7 percent acts as 33", 240, Pc(33700), {}, {}, {}, 0, {0, 79, 161}, {0, 80, 160}},
        {"two auto margins share the rest", 241, Px(100), Auto(), Auto(), {}, 5, {65, 100, 66}, {65, 100, 66}},
        {"an auto left margin takes the rest", 240, Px(100), Auto(), Px(10), {}, 0, {130, 100, 10}, {130, 100, 10}},
        {"an auto width with auto margins fills", 240, Auto(), Auto(), Auto(), {}, 5, {0, 230, 0}, {0, 230, 0}},
        {"max-width leaves the margins at 0", 240, Auto(), Auto(), Auto(), Px(100), 0, {0, 100, 0}, {70, 100, 70}},
    };
    for (const WidthRow& row : rows) {
        SCOPED_TRACE(row.fName);
        ParentWidth(row.fParent);
        // Both ways run on the same row, each with a new block, so no solved margin carries over
        // from one to the other.
        for (const bool older : {true, false}) {
            Older(older);
            const tova_pix block = Applied([&](TStyleWriter* w) {
                Write(w, TOVA_STYLE_NAME_WIDTH, row.fWidth);
                Write(w, TOVA_STYLE_NAME_MARGIN_LEFT, row.fLeft);
                Write(w, TOVA_STYLE_NAME_MARGIN_RIGHT, row.fRight);
                Write(w, TOVA_STYLE_NAME_MAX_WIDTH, row.fMaxWidth);
                Write(w, TOVA_STYLE_NAME_PADDING_LEFT, Px(row.fPadding));
                Write(w, TOVA_STYLE_NAME_PADDING_RIGHT, Px(row.fPadding));
            });
            const TEditorBlock b = Get<TEditorBlock>(block);
            const int32_t* want = older ? row.fOlder : row.fMaster;
            EXPECT_EQ(b.fMargin[TOVA_EDITOR_SIDE_LEFT], want[0]) << (older ? "older" : "master");
            EXPECT_EQ(b.fSpecifiedWidth, want[1]) << (older ? "older" : "master");
            EXPECT_EQ(b.fMargin[TOVA_EDITOR_SIDE_RIGHT], want[2]) << (older ? "older" : "master");
        }
    }
}

// The parent's centring moves the block for the master only: (240 - 100) / 2 = 70. The older way
// leaves the margin at 0.
TEST_F(EditorOlderBoxesTest, AFixedWidthInACentredParentKeepsToTheLeft)
{
    ParentWidth(240);
    // The body's record may be shared, so it is not edited in place. A copy is changed and stored,
    // and the resulting pix is written back to the block.
    TEditorBlockBoxStyle body = BoxOf(fBodyBlock);
    body.fTextAlign = TOVA_STYLE_ENUM_X_CENTER;
    tova_pix field = Get<TEditorBlock>(fBodyBlock).fBoxStyle;
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &body));
    // Storing can move the field to another record, and only the local variable knows it. Without
    // this line the body would still point at its former record.
    Change<TEditorBlock>(fBodyBlock, [&](TEditorBlock* b) { b->fBoxStyle = field; });
    for (const bool older : {true, false}) {
        Older(older);
        const tova_pix block = Applied([](TStyleWriter* w) { Write(w, TOVA_STYLE_NAME_WIDTH, Px(100)); });
        EXPECT_EQ(Get<TEditorBlock>(block).fMargin[TOVA_EDITOR_SIDE_LEFT], older ? 0 : 70);
    }
}

// The master turns right 10 into -10 and bottom 7 into -7, while the older way ignores both and
// stays at 0. For left 5 percent under a width of 200 the master gives 10; the older way takes the
// number 5 as pixels.
TEST_F(EditorOlderBoxesTest, RelativeOffsetsComeFromLeftAndTopAlone)
{
    ParentWidth(200);
    struct Row {
        const char* fName;
        Len fLeft, fRight, fTop, fBottom;
        int32_t fOlder[2], fMaster[2];
    } const rows[] = {
        {"right alone", {}, Px(10), {}, {}, {0, 0}, {-10, 0}},
        {"bottom alone", {}, {}, {}, Px(7), {0, 0}, {0, -7}},
        {"a percentage is taken as pixels", Pc(5000), {}, Px(3), {}, {5, 3}, {10, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        for (const bool older : {true, false}) {
            Older(older);
            const tova_pix block = Applied(
                [&](TStyleWriter* w) {
                    Write(w, TOVA_STYLE_NAME_LEFT, row.fLeft);
                    Write(w, TOVA_STYLE_NAME_RIGHT, row.fRight);
                    Write(w, TOVA_STYLE_NAME_TOP, row.fTop);
                    Write(w, TOVA_STYLE_NAME_BOTTOM, row.fBottom);
                },
                TOVA_EDITOR_BLOCK_RELATIVE);
            // Blocks must carry the relative flag passed above for these offsets to be filled in.
            const TEditorBlockBoxStyle box = BoxOf(block);
            const int32_t* want = older ? row.fOlder : row.fMaster;
            EXPECT_EQ(box.fOffsetX, want[0]) << (older ? "older" : "master");
            EXPECT_EQ(box.fOffsetY, want[1]) << (older ? "older" : "master");
        }
    }
}

// 50.9 percent counts as 50 in the older way, so 240 gives 120. The master uses the fraction:
// 122.16, cut to 122.
TEST_F(EditorOlderBoxesTest, APercentageTextIndentIsAWholePercent)
{
    ParentWidth(240);
    for (const bool older : {true, false}) {
        Older(older);
        const tova_pix block = Applied([](TStyleWriter* w) { Write(w, TOVA_STYLE_NAME_TEXT_INDENT, Pc(50900)); });
        EXPECT_EQ(BoxOf(block).fTextIndent, older ? 120 : 122);
    }
}

TEST(EditorOlderBlockWidth, SolvedWidthsAndWhetherTheyAreAutomatic)
{
    // An auto value is marked by the third field. The -1 beside it is the number that a width left
    // unsolved also returns.
    const TPageEditorBoxValue auto_value{-1, TOVA_STYLE_UNIT_PX, 1, 0, 0};
    struct Row {
        const char* fName;
        TPageEditorBoxValue fWidth;
        // True for a parent that shrinks to fit. Such a parent has no width yet to take a share
        // of, so percentages and auto both come back as -1 and count as automatic, while pixels
        // stay as they are.
        tova_bool fParentAuto;
        int32_t fWidthOut;
        tova_bool fAutoOut;
    } const rows[] = {
        {"a percentage under a shrink-to-fit parent", {80000, TOVA_STYLE_UNIT_PERCENT, 0, 0, 0}, tova_true, -1, tova_true},
        {"auto under a shrink-to-fit parent", auto_value, tova_true, -1, tova_true},
        {"pixels under a shrink-to-fit parent stay", {90, TOVA_STYLE_UNIT_PX, 0, 0, 0}, tova_true, 90, tova_false},
        {"half of 241", {50000, TOVA_STYLE_UNIT_PERCENT, 0, 0, 0}, tova_false, 121, tova_false},
        {"auto fills 241", auto_value, tova_false, 241, tova_true},
        {"pixels", {90, TOVA_STYLE_UNIT_PX, 0, 0, 0}, tova_false, 90, tova_false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TPageEditorBoxDesc desc{};
        desc.fSlot[TOVA_EDITOR_BOXDESC_WIDTH] = row.fWidth;
        // The left margin is auto in every row, so that the check under a shrink-to-fit parent has
        // something to turn into 0.
        desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + TOVA_EDITOR_SIDE_LEFT] = auto_value;
        // Starts as the opposite of the expected answer, so a call that never writes it fails the
        // check below.
        tova_bool automatic = row.fAutoOut ? tova_false : tova_true;
        // The parent is 200 wide when it shrinks to fit and 241 otherwise. 80 percent of 200 would
        // be 160, so the -1 expected there shows that the width passed in is not used.
        EXPECT_EQ(TPageEditor_SolveBlockWidth(row.fParentAuto ? 200 : 241, row.fParentAuto, 0, INT_MAX, &desc, &automatic),
                  row.fWidthOut);
        EXPECT_EQ(automatic, row.fAutoOut);
        // Under a shrink-to-fit parent an auto margin is 0.
        if (row.fParentAuto) {
            // Both the value and the auto mark are cleared, so later steps see a plain margin of
            // 0.
            EXPECT_EQ(desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + TOVA_EDITOR_SIDE_LEFT].fValue, 0);
            EXPECT_FALSE(desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + TOVA_EDITOR_SIDE_LEFT].fAuto);
        }
    }
}

TEST(EditorOlderBlockWidth, APercentageKeepsItsWholePercent)
{
    // Cuts toward zero to a multiple of 1000 and does not round: 99999 gives 99000, and -33700
    // gives -33000 rather than -34000.
    EXPECT_EQ(TPageEditor_WholePercent(33700), 33000);
    EXPECT_EQ(TPageEditor_WholePercent(99999), 99000);
    EXPECT_EQ(TPageEditor_WholePercent(-33700), -33000);
}

TEST(EditorOlderBlockWidth, ScalingRoundsHalvesAwayFromZeroAndHoldsWithin32Bits)
{
    // 120.5 becomes 121 and its negative becomes -121, while 79.2 becomes 79. Twice INT_MAX does
    // not fit in 32 bits and is held at INT_MAX instead of wrapping.
    EXPECT_EQ(TPageEditor_ScalePercent(241, 50, 100), 121);
    EXPECT_EQ(TPageEditor_ScalePercent(-241, 50, 100), -121);
    EXPECT_EQ(TPageEditor_ScalePercent(240, 33, 100), 79);
    EXPECT_EQ(TPageEditor_ScalePercent(INT_MAX, 200, 100), INT_MAX);
}

// Whole pages of tables, laid out and formatted.
class EditorOlderTablesTest : public EditorDocumentTest {
protected:
    void SetUp() override
    {
        EditorDocumentTest::SetUp();
        StartLayout(&fLayout);
        // The box that a table can stand beside. It takes 40 of the 240 pixels, which leaves 200.
        fOwnLengths["aside"] = {{TOVA_STYLE_NAME_WIDTH, 40}};
    }
    // The width of the page's table, the older handsets' way or the master's.
    int32_t TableWidth(bool older, const std::string& body)
    {
        // Set before the page is laid out, because the table's width is settled during that run.
        // Only the table rules are switched on.
        fClass.fOlderBoxes = older ? uint32_t(TOVA_EDITORCLASS_BOXES_TABLES) : 0u;
        LayFormatted("<html><body>" + body + "</body></html>");
        // The walk ends at the first item for which the callback returns 1, and that item is the
        // result.
        const tova_pix table = TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_TABLE ? 1 : 0;
        });
        EXPECT_NE(table, tova_pix_nil);
        // Read before the fixture is taken down, since the pix means nothing in the next editor.
        const int32_t width = table ? TPageEditor_TableWord(&fEditor, table, TOVA_EDITOR_TABLE_WIDTH) : -1;
        // The next page in an editor of its own.
        TearDown();
        // Callers set the table's styles once and then measure twice, so those maps must keep
        // their entries through this restart.
        SetUp();
        return width;
    }
        // The height the page's table asks for (-1 none).
    int32_t TableHeight(bool older, const std::string& body)
    {
        fClass.fOlderBoxes = older ? uint32_t(TOVA_EDITORCLASS_BOXES_TABLES) : 0u;
        LayFormatted("<html><body>" + body + "</body></html>");
        const tova_pix table = TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_TABLE ? 1 : 0;
        });
        // -1 is a real answer here, for a table that asks for no height, so a missing table gives
        // -2.
        const int32_t height = table ? TPageEditor_TableWord(&fEditor, table, TOVA_EDITOR_TABLE_SPECHEIGHT) : -2;
        TearDown();
        SetUp();
        return height;
    }
    // A table of one cell whose words fill any width.
    static std::string Table()
    {
        return "<table><tr><td>words enough to fill every pixel of the row they stand in, and more</td></tr></table>";
    }
};

TEST_F(EditorOlderTablesTest, TableWidthsTakeTheirRoomAsTheOlderHandsetsDo)
{
    // Beside the float an auto table gets 200 - 10 - 10 = 180 either way. Half is 120 of the whole
    // 240 in the older way but 100 of the remaining 200 for the master. 50.9 percent gives 120 as
    // a whole percent and 122 with its fraction. A width of 300 under a max-width of 100 stays 300
    // in the older way and becomes 100 for the master.
    struct Row {
        const char* fName;
        DocumentStyles fLengths, fPercents;
        bool fBesideFloat;
        int32_t fOlder, fMaster;
    } const rows[] = {
        {"an auto width beside a float fills the room less its margins",
         {{TOVA_STYLE_NAME_MARGIN_LEFT, 10}, {TOVA_STYLE_NAME_MARGIN_RIGHT, 10}}, {}, true, 180, 180},
        {"half of the block", {}, {{TOVA_STYLE_NAME_WIDTH, 50000}}, false, 120, 120},
        {"a percentage beside a float is of the whole block", {}, {{TOVA_STYLE_NAME_WIDTH, 50000}}, true, 120, 100},
        {"a percentage is whole", {}, {{TOVA_STYLE_NAME_WIDTH, 50900}}, false, 120, 122},
        {"max-width does not hold a table", {{TOVA_STYLE_NAME_WIDTH, 300}, {TOVA_STYLE_NAME_MAX_WIDTH, 100}}, {}, false, 300,
         100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        // Replaces the table's whole style, so no length from the row before is left over.
        fOwnLengths["table"] = row.fLengths;
        fOwnPercents["table"] = row.fPercents;
        const std::string body = (row.fBesideFloat ? "<aside>f</aside>" : "") + Table();
        EXPECT_EQ(TableWidth(true, body), row.fOlder);
        EXPECT_EQ(TableWidth(false, body), row.fMaster);
    }
}

TEST_F(EditorOlderTablesTest, MinAndMaxHeightsDoNotHoldATable)
{
    // The master clamps 300 down to 100 and raises 30 to 50, while the older way keeps the height
    // as written. A min-height alone does not make a height for either, so both report -1.
    struct Row {
        const char* fName;
        DocumentStyles fLengths;
        int32_t fOlder, fMaster;
    } const rows[] = {
        {"max-height", {{TOVA_STYLE_NAME_HEIGHT, 300}, {TOVA_STYLE_NAME_MAX_HEIGHT, 100}}, 300, 100},
        {"min-height", {{TOVA_STYLE_NAME_HEIGHT, 30}, {TOVA_STYLE_NAME_MIN_HEIGHT, 50}}, 30, 50},
        {"min-height without a height", {{TOVA_STYLE_NAME_MIN_HEIGHT, 50}}, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fOwnLengths["table"] = row.fLengths;
        EXPECT_EQ(TableHeight(true, Table()), row.fOlder);
        EXPECT_EQ(TableHeight(false, Table()), row.fMaster);
    }
}

TEST_F(EditorOlderTablesTest, AVerticalMarqueeWithoutAHeightIsAsHighAsItsContent)
{
    fOwnSheet["marquee"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_WAP_MARQUEE},
                            {TOVA_STYLE_NAME_WAP_MARQUEE_DIR, TOVA_STYLE_ENUM_MARQUEE_UP}};
    for (const bool older : {true, false}) {
        SCOPED_TRACE(older ? "older" : "master");
        // The block rules matter here, not the table rules that the rest of this fixture switches
        // on.
        fClass.fOlderBoxes = older ? uint32_t(TOVA_EDITORCLASS_BOXES_BLOCKS) : 0u;
        // A fatal failure inside the helper would only end the helper. This wrapper stops the test
        // as well.
        ASSERT_NO_FATAL_FAILURE(LayFormatted("<html><body><marquee>up</marquee></body></html>"));
        // The type word holds more than the display kind, so it is masked before it is compared.
        const tova_pix outer = TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_BLOCK &&
                           (Get<TEditorBlock>(pix).fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK) == TOVA_EDITOR_BOX_DISPLAY_MARQUEE
                       ? 1
                       : 0;
        });
        ASSERT_NE(outer, tova_pix_nil);
        // The older height of 10 is that of the single line of content. The master uses a fixed
        // height whatever the content.
        EXPECT_EQ(Get<TEditorBlock>(outer).fHeight, older ? 10 : TOVA_EDITOR_VERTICAL_MARQUEE_HEIGHT);
        TearDown();
        SetUp();
    }
}

// Table parts appended the older handsets' way or the master's.
class EditorOlderTablePartsTest : public EditorDocumentTest {
protected:
    void SetUp() override
    {
        EditorDocumentTest::SetUp();
        StartLayout(&fLayout);
        fOwnSheet["tfoot"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_FOOTER_GROUP}};
        fOwnSheet["caption"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_CAPTION}};
        // These two ordinary tags act as a cell and a row group, so a page can place such parts
        // outside a table without using table tags.
        fOwnSheet["em"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_CELL}};
        fOwnSheet["strong"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_ROW_GROUP}};
        fOwnSheet["colgroup"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_COLUMN_GROUP}};
    }
    tova_pix First(int32_t type)
    {
        return TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot,
                                    [&](tova_pix pix) { return TPageEditor_ItemTypeID(&fEditor, pix) == type ? 1 : 0; });
    }
    // The parts under the page's first table: C a caption, G a column group, H, B and F head,
    // body and foot row groups with their count of rows.
    std::string Parts(bool older, const std::string& body)
    {
        // Set before the page is laid, because a part gets its place in the tree when it is
        // appended. No formatting is needed to read the order.
        fClass.fOlderBoxes = older ? uint32_t(TOVA_EDITORCLASS_BOXES_APPEND) : 0u;
        Lay("<html><body>" + body + "</body></html>");
        std::string out;
        const tova_pix table = First(TOVA_EDITOR_TYPEID_TABLE);
        // Goes through the children in tree order, which is what the test is about. Without a
        // table the loop does not run and the string stays empty.
        for (tova_pix c = table ? TTree_FirstChild(&fEditor.fTree, table) : tova_pix_nil; c; c = TTree_Next(&fEditor.fTree, c)) {
            if (TPageEditor_ItemTypeID(&fEditor, c) == TOVA_EDITOR_TYPEID_TCAPTION) {
                out += "C";
                continue;
            }
            if (TPageEditor_ItemTypeID(&fEditor, c) == TOVA_EDITOR_TYPEID_TCOLGROUP) {
                out += "G";
                continue;
            }
            // Children of other types are left out of the string.
            if (TPageEditor_ItemTypeID(&fEditor, c) != TOVA_EDITOR_TYPEID_TBODY) continue;
            int32_t rows = 0;
            for (tova_pix r = TTree_FirstChild(&fEditor.fTree, c); r; r = TTree_Next(&fEditor.fTree, r)) ++rows;
            // The group kind is the index into the three letters: 0 head, 1 body, 2 foot.
            out += "HBF"[Get<TEditorTBody>(c).fGroupKind];
            out += std::to_string(rows);
        }
        return out;
    }
    // Kept apart from Parts so that a test can still search the page just laid with First before
    // it is thrown away.
    void NextPage()
    {
        TearDown();
        SetUp();
    }
};

TEST_F(EditorOlderTablePartsTest, PartsUnderATableStandInKeyOrderAndPartsOfOneKeyInSourceOrder)
{
    // In source order this is foot, body of one row, caption, head, column group, body of two
    // rows, caption, and the master keeps it as F1B1CH1GB2C. The older way sorts by kind into
    // captions, column group, head, bodies and foot. Equal kinds keep their source order, which
    // the row counts show: B1 comes before B2.
    const std::string parts = "<tfoot><tr><td>f</td></tr></tfoot><tbody><tr><td>a</td></tr></tbody>"
                              "<caption>one</caption><thead><tr><td>h</td></tr></thead><colgroup></colgroup>"
                              "<tbody><tr><td>b</td></tr><tr><td>c</td></tr></tbody><caption>two</caption>";
    struct Row {
        const char* fName;
        std::string fPage;
        const char *fOlder, *fMaster;
    } const rows[] = {
        {"a table in the flow", "<table>" + parts + "</table>", "CCGH1B1B2F1", "F1B1CH1GB2C"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(Parts(true, row.fPage), row.fOlder);
        NextPage();
        EXPECT_EQ(Parts(false, row.fPage), row.fMaster);
        NextPage();
    }
}

TEST_F(EditorOlderTablePartsTest, APartOutsideItsParentPartGetsNoBox)
{
    struct Row {
        const char* fName;
        const char* fPage;
        int32_t fType;
    } const rows[] = {
        {"a cell outside a row", "<div><em>loose</em></div>", TOVA_EDITOR_TYPEID_TCELL},
        {"a row group outside a table", "<div><strong><tr><td>loose</td></tr></strong></div>", TOVA_EDITOR_TYPEID_TBODY},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        // Called only to lay the page. The string is not needed, as the checks below search the
        // tree.
        Parts(true, row.fPage);
        EXPECT_EQ(First(row.fType), tova_pix_nil);
        // The older way does not wrap a loose part in a table either. The content simply gets no
        // table items.
        EXPECT_EQ(First(TOVA_EDITOR_TYPEID_TABLE), tova_pix_nil);
        NextPage();
        Parts(false, row.fPage);
        EXPECT_NE(First(row.fType), tova_pix_nil);
        NextPage();
    }
}

}  // namespace
