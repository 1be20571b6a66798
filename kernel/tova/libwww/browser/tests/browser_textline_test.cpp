// Text positions read from the lines at a point, and the item search's
// cases that the flow of text alone does not show: a float over text, a
// point in a table cell beside its content and a cell not placed yet.
#include <string>
#include <vector>

#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

constexpr int32_t kCharWidth = 7;  // every byte of the test fonts

class BrowserTextLineTest : public BrowserWithDrawnPageTest {
protected:
    // The bytes of the text item a position stands in, "<not text>" for another item.
    std::string TextOf(tova_pix item)
    {
        if (!item) return "<none>";
        if (TPageEditor_ItemTypeID(Editor(), item) != TOVA_EDITOR_TYPEID_TEXT) return "<not text>";
        const TEditorText t = TPageEditor_CopyOf<TEditorText>(Editor(), item);
        const TPageEditorTextSource* source = Editor()->fTextSource;
        const char* store = source->fLockText(source->fUser);
        std::string out(store + t.fStart, size_t(t.fLength));
        source->fUnlockText(source->fUser);
        return out;
    }
    int32_t OffsetInText(const TPageEditorSelectionEnd& at)
    {
        return at.fOffsets[1] - TPageEditor_CopyOf<TEditorText>(Editor(), at.fItem).fStart;
    }
    std::vector<tova_pix> ItemsOfType(int32_t type)
    {
        std::vector<tova_pix> out;
        (void)TPageEditor_WalkDown(Editor(), Editor()->fContextRoot, [&](tova_pix item) {
            if (TPageEditor_ItemTypeID(Editor(), item) == type) out.push_back(item);
            return 0;
        });
        return out;
    }
};

// Where a point gives its position from: the item under it, else its own
// line, else the line beside it, else what lies above it. Each row gives
// the page's text from its start to the position.
TEST_F(BrowserTextLineTest, APointTakesItsPositionFromTheLineItLiesIn)
{
    struct Row {
        const char* fName;
        const char* fHtml;
        const char* fWord;    // a drawn text the point is placed by
        int32_t fDx, fDy;     // from the word's top left
        const char* fBefore;  // the text from the page's start to the position
    } rows[] = {
        {"over a character: the boundary beside it", "<body style='margin:0'><p>abc def</p></body>", "abc def",
         kCharWidth + 5, 2, "ab"},
        {"left of the line, in its band: the line's start",
         "<body style='margin:0'><p>top</p><p style='margin-left:30px'>abc</p></body>", "abc", -20, 2, "top"},
        {"in its line right of the text: the line's end", "<body style='margin:0'><p>abc</p><p>next</p></body>", "abc",
         150, 2, "abc"},
        {"in the gap between two paragraphs: the end of the one above",
         "<body style='margin:0'><p style='margin:0 0 30px'>upper</p><p style='margin:0'>lower</p></body>", "upper", 3,
         20, "upper"},
        {"hidden text is passed over: the end of the text before it",
         "<body style='margin:0'><p>seen<span style='visibility:hidden'>hidden</span></p></body>", "seen",
         4 * kCharWidth + 10, 2, "seen"},
        {"below everything: the end of the last text", "<body style='margin:0'><p>one</p><p>two</p></body>", "two", 0,
         200, "one\ntwo"},
        {"over a float's own text: the boundary in it, not the text beside the float",
         "<body style='margin:0'><div style='float:left;width:70px'>floated</div><p style='margin:0'>beside</p></body>",
         "floated", 2 * kCharWidth + 5, 2, "flo"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        ASSERT_TRUE(Load(row.fHtml));
        DrawView();
        const TRect word = DrawnText(row.fWord);
        ASSERT_GE(word.fY, 0) << row.fWord << " is drawn";
        TPageEditorSelectionEnd start{}, at{};
        TPageEditor_PositionAt(Editor(), 0, 0, &start);
        TPageEditor_PositionAt(Editor(), word.fX + row.fDx, word.fY + row.fDy, &at);
        ASSERT_NE(at.fItem, tova_pix_nil);
        TPageEditor_SetSelection(Editor(), &start, &at, tova_false);
        EXPECT_EQ(TakeStringText(TPageEditor_SelectionText(Editor(), "\n", -1)), row.fBefore);
    }
}

// An image gives its own position; a selection dragged from it starts at
// the text that follows it.
TEST_F(BrowserTextLineTest, AnImageIsAPositionOfItsOwn)
{
    ASSERT_TRUE(Load("<body style='margin:0'><p>ab<img width=40 height=30 alt=''>cd</p></body>"));
    DrawView();
    const std::vector<tova_pix> images = ItemsOfType(TOVA_EDITOR_TYPEID_IMAGE);
    ASSERT_EQ(images.size(), 1u);
    TRect box{};
    const TRect ab = DrawnText("ab");
    const tova_pix found = TPageEditor_FindItemAt(Editor(), ab.fX + 2 * kCharWidth + 20, ab.fY, &box);
    ASSERT_EQ(found, images[0]);
    TPageEditorSelectionEnd at{};
    TPageEditor_PositionAt(Editor(), box.fX + box.fWidth / 2, box.fY + box.fHeight / 2, &at);
    EXPECT_EQ(at.fItem, images[0]);
    EXPECT_EQ(at.fOffsets[1], 0);
    TPageEditor_BeginSelectionAt(Editor(), box.fX + box.fWidth / 2, box.fY + box.fHeight / 2);
    const TRect cd = DrawnText("cd");
    TPageEditor_ExtendSelectionTo(Editor(), cd.fX + cd.fWidth - 1, cd.fY + 2);
    EXPECT_EQ(TakeStringText(TPageEditor_SelectionText(Editor(), "\n", -1)), "cd");
}

// A picture is hit in its content only: its margin, border and padding
// are no hit on it, and the item search finds the picture's content box.
TEST_F(BrowserTextLineTest, APictureIsFoundInItsContentNotInItsMarginBorderOrPadding)
{
    ASSERT_TRUE(Load("<body style='margin:0'><p>ab<img width=40 height=30 alt='' "
                     "style='margin:6px;border:4px solid black;padding:3px'>cd</p></body>"));
    DrawView();
    const std::vector<tova_pix> images = ItemsOfType(TOVA_EDITOR_TYPEID_IMAGE);
    ASSERT_EQ(images.size(), 1u);
    const TRect ab = DrawnText("ab");
    // The content box: right of "ab" by the margin, the border and the padding.
    const int32_t left = ab.fX + 2 * kCharWidth + 6 + 4 + 3;
    // The picture stands on the text's baseline, its content some rows above the text's bottom.
    TRect content{};
    for (int32_t up = ab.fY + ab.fHeight; up > ab.fY - 60 && !content.fWidth; --up)
        if (TPageEditor_FindItemAt(Editor(), left + 20, up, &content) != images[0])
            content = TRect{};
    ASSERT_GT(content.fWidth, 0) << "the picture is found above its baseline";
    EXPECT_EQ(content.fX, left);
    EXPECT_EQ(content.fWidth, 40);
    EXPECT_EQ(content.fHeight, 30);
    const int32_t y = content.fY + 15;
    struct Row {
        const char* name;
        int32_t x;
        bool onPicture;
    } rows[] = {
        {"the content's first column", left, true},  {"the content's last column", left + 39, true},
        {"the padding", left - 2, false},             {"the border", left - 5, false},
        {"the margin", left - 9, false},              {"right of the content", left + 40, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TPageEditor_FindItemAt(Editor(), row.x, y, nullptr) == images[0], row.onPicture);
    }
}

// Where a float lies over text, the text is found first: floats are
// searched after their context's flow. An inline block is searched before it.
TEST_F(BrowserTextLineTest, TextUnderAFloatIsFoundBeforeTheFloatButNotUnderAnInlineBlock)
{
    struct Row {
        const char* fName;
        const char* fCover;
        const char* fExpected;
    } rows[] = {
        {"a float pulled up over the text", "<div style='float:left;margin-top:-12px;width:100px;height:40px'>FL</div>",
         "under the float"},
        {"an inline block pulled up over the text",
         "<span style='display:inline-block;margin-top:-12px;width:100px;height:40px'>IB</span>", "IB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        ASSERT_TRUE(Load(std::string("<body style='margin:0'><p style='margin:0'>under the float</p>") + row.fCover +
                         "</body>"));
        DrawView();
        const TRect text = DrawnText("under the float");
        ASSERT_GE(text.fY, 0);
        // Right of the cover's own text, over the paragraph's.
        EXPECT_EQ(ElementTextAt(text.fX + 5 * kCharWidth, text.fY + 4), row.fExpected);
        EXPECT_EQ(ElementTextAt(text.fX + 5 * kCharWidth, text.fY + 20), row.fCover[1] == 'd' ? "FL" : "IB")
            << "below the text, the cover itself";
    }
}

// A point in a cell of a tall row, above or below its short content, is the
// cell's; a cell its table has not placed yet holds nothing to find.
TEST_F(BrowserTextLineTest, ACellIsFoundBesideItsContentButNotBeforeItIsPlaced)
{
    ASSERT_TRUE(Load("<body style='margin:0'><table cellspacing=0 cellpadding=0><tr><td>short</td>"
                     "<td>tall<br>tall<br>tall</td></tr></table><p>after</p></body>"));
    DrawView();
    const TRect text = DrawnText("short");
    ASSERT_GT(text.fY, 4) << "the short content stands in the middle of its row";
    TRect box{};
    const tova_pix above = TPageEditor_FindItemAt(Editor(), text.fX + 2, text.fY - 4, &box);
    ASSERT_EQ(TPageEditor_ItemTypeID(Editor(), above), TOVA_EDITOR_TYPEID_BLOCK);
    EXPECT_EQ(ElementTextAt(text.fX + 2, text.fY - 4), "short");
    EXPECT_EQ(box.fY, text.fY) << "the rectangle is the content block's";
    EXPECT_EQ(ElementTextAt(text.fX + 2, text.fY + text.fHeight + 4), "short");

    const std::vector<tova_pix> cells = ItemsOfType(TOVA_EDITOR_TYPEID_TCELL);
    ASSERT_EQ(cells.size(), 2u);
    const int32_t flags = TPageEditor_CellWord(Editor(), cells[0], TOVA_EDITOR_TCELL_FLAGWORD);
    TPageEditor_SetCellWord(Editor(), cells[0], TOVA_EDITOR_TCELL_FLAGWORD,
                            int32_t(uint32_t(flags) & ~uint32_t(TOVA_EDITOR_TCELL_FLAG_PLACED)));
    EXPECT_NE(ElementTextAt(text.fX + 2, text.fY + 2), "short");
    TPageEditorSelectionEnd at{};
    TPageEditor_PositionAt(Editor(), text.fX + 2, text.fY + 2, &at);
    EXPECT_NE(TextOf(at.fItem), "short");
    EXPECT_EQ(ElementTextAt(DrawnText("tall").fX + 2, DrawnText("tall").fY + 2), "talltalltall")
        << "the placed cell beside it is still found";
}

// A hit on a block's edge or a replaced item gives its element, before it
// at 0 and after it otherwise, which leads back to the same box; positions
// compare in document order.
TEST_F(BrowserTextLineTest, AHitOnABlockOrPictureGivesItsElementsPosition)
{
    ASSERT_TRUE(Load("<body style='margin:0'><div>one</div><div>two<img width=20 height=20 alt=''>three</div></body>"));
    DrawView();
    std::vector<tova_pix> blocks;
    for (tova_pix b : ItemsOfType(TOVA_EDITOR_TYPEID_BLOCK)) {
        const tova_pix element = TPageEditor_Read(Editor(), b, &TEditorBlock::fElement);
        if (element && TakeStringText(TPageEditor_ElementText(Editor(), element)) == "one") blocks.push_back(b);
        if (element && TakeStringText(TPageEditor_ElementText(Editor(), element)) == "twothree") blocks.push_back(b);
    }
    ASSERT_EQ(blocks.size(), 2u);
    const std::vector<tova_pix> images = ItemsOfType(TOVA_EDITOR_TYPEID_IMAGE);
    ASSERT_EQ(images.size(), 1u);
    struct Row {
        const char* fName;
        tova_pix fItem;
        int32_t fOffset;
        int32_t fDirection;
    } rows[] = {
        {"before the first block", blocks[0], 0, TOVA_DOWN},
        {"after the first block", blocks[0], 1, TOVA_UP},
        {"a picture", images[0], 0, TOVA_DOWN},
        {"after the last block", blocks[1], 1, TOVA_UP},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const TPageEditorSelectionEnd hit{row.fItem, {TOVA_DOWN, row.fOffset}};
        TPageEditorSelectionEnd at{};
        TPageEditor_PosFromHit(Editor(), &hit, &at);
        ASSERT_EQ(TPageEditor_ItemTypeID(Editor(), at.fItem), TOVA_EDITOR_TYPEID_ELEMENT);
        EXPECT_EQ(at.fOffsets[0], row.fDirection);
        EXPECT_EQ(at.fOffsets[1], 0);
        tova_pix box = tova_pix_nil;
        int32_t offset = -1;
        TPageEditor_PosToBox(Editor(), &at, &box, &offset);
        EXPECT_EQ(box, row.fItem);
        EXPECT_EQ(offset, row.fOffset);
    }
    TPageEditorSelectionEnd one{}, three{};
    const TPageEditorSelectionEnd first_hit{blocks[0], {TOVA_DOWN, 0}}, last_hit{blocks[1], {TOVA_DOWN, 1}};
    TPageEditor_PosFromHit(Editor(), &first_hit, &one);
    TPageEditor_PosFromHit(Editor(), &last_hit, &three);
    EXPECT_EQ(TPageEditor_ComparePos(Editor(), &one, &three), 0);
    EXPECT_EQ(TPageEditor_ComparePos(Editor(), &three, &one), 1);
    EXPECT_EQ(TPageEditor_ComparePos(Editor(), &one, &one), 0);
}

}  // namespace
