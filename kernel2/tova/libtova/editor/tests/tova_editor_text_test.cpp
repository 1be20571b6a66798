/*
 * Checks the in-page search and the selected text against small layout trees built by hand. A
 * fixture holds one byte buffer, and every piece of text appended to it becomes a text item naming
 * a span of that buffer. Search tests point a request straight at the buffer and need only the
 * document's character set. Selection tests must first copy the finished buffer into the
 * document's text handle, since the selected text is read from there. Expected offsets therefore
 * count bytes from the start of the whole buffer, not of a paragraph.
 */
#include <string>
#include <vector>

#include "tova/libtova/editor/tova_editor_text.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"

using namespace tova2;

namespace {

// Type words of the items (the index of each type's record).
const uint32_t kParagraph = TOVA_EDITOR_ITEM_PARAGRAPH;
const uint32_t kText = TOVA_EDITOR_ITEM_TEXT;
const uint32_t kBreak = TOVA_EDITOR_ITEM_LINE_BREAK;
const uint32_t kOther = 3;

class EditorTextTest : public Tova2MemoryTest {
protected:
    // The root is made before the editor gets its document, whose text handle stays nil until
    // Store runs. Both selection ends start at -1, which stands for no selection.
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TTree_Init(&fEditor.fTree));
        TTree_SetRoot(&fEditor.fTree, Item(tova_pix_nil, kOther));
        fEditor.fDocument = &fDocument;
        fEditor.fSelectAnchor = -1;
        fEditor.fSelectFocus = -1;
    }
    void TearDown() override
    {
        // Store is optional, so the handle may still be nil here. Text and tree pages go back
        // before the base class ends, in the reverse order of SetUp.
        if (fDocument.fText) tova2::tova_std_vhandle_free(fDocument.fText);
        TSpecArray_Release(&fEditor.fTree.fBag.fNode);
        Tova2MemoryTest::TearDown();
    }

    // A nil parent leaves the item unchained, which is how the root is made. Passing nil as the
    // sibling to chain before puts the item last, so children keep the order of the calls.
    tova_pix Item(tova_pix parent, uint32_t type, int32_t start = 0, int32_t length = 0)
    {
        const tova_pix pix = TTree_AddZeroNode(&fEditor.fTree, sizeof(TEditorTextItem));
        auto* item = static_cast<TEditorTextItem*>(TTree_LockItem(&fEditor.fTree, pix));
        *item = TEditorTextItem{{type, {0, 0}}, tova_pix_nil, start, length};
        TTree_UnlockItem(&fEditor.fTree, pix);
        if (parent) TTree_ChainChildBefore(&fEditor.fTree, parent, tova_pix_nil, pix);
        return pix;
    }
    // A paragraph with a text item for each piece, appended to the buffer.
    tova_pix Paragraph(const std::vector<std::string>& pieces)
    {
        const tova_pix paragraph = Item(fEditor.fTree.fRootPix, kParagraph);
        for (const std::string& piece : pieces) {
            // The offset is the buffer's size before the piece is added, so spans adjoin. The
            // pieces "xxab", "", "c" and "dyy" get offset and length 0+4, 4+0, 4+1 and 5+3.
            fItems.push_back(Item(paragraph, kText, int32_t(fBuffer.size()), int32_t(piece.size())));
            fBuffer += piece;
        }
        return paragraph;
    }
    void Break(tova_pix paragraph) { Item(paragraph, kBreak); }
    void Store(int32_t set)
    {
        fDocument.fCharSet = set;
        // One byte more than the text, for the closing zero that c_str supplies to the copy.
        fDocument.fText = tova2::tova_std_vhandle_alloc(int32_t(fBuffer.size()) + 1);
        ASSERT_TRUE(fDocument.fText);
        tova_mem_copy(tova2::tova_std_vhandle_lock(fDocument.fText), fBuffer.c_str(), int32_t(fBuffer.size()) + 1);
        tova2::tova_std_vhandle_unlock(fDocument.fText);
    }
    // The request borrows fBuffer and fPattern. Appending to the buffer or making another request
    // may leave an earlier one with stale pointers, so build the paragraphs first and use one
    // request at a time.
    TEditorFindRequest Request(const std::string& pattern, int32_t flags, int32_t start = 0)
    {
        fPattern = pattern;
        return TEditorFindRequest{fBuffer.c_str(), start, fPattern.data(), int32_t(fPattern.size()), flags, -1, -1,
                                  tova_pix_nil};
    }
    std::string Selected(int32_t anchor, int32_t focus, const char* separator, int32_t limit)
    {
        fEditor.fSelectAnchor = anchor;
        fEditor.fSelectFocus = focus;
        const TString string = EditorText_SelectedText(&fEditor, separator, limit);
        // A nil handle becomes a visible marker, so tests can tell it from an empty string. A real
        // string belongs to the caller and is freed here after its bytes are copied.
        if (!string) return "(nil)";
        std::string text(static_cast<const char*>(tova2::tova_std_vhandle_lock(string)));
        tova2::tova_std_vhandle_unlock(string);
        tova2::tova_std_vhandle_free(string);
        return text;
    }

    TPageEditor fEditor{};
    TEditorDocument fDocument{tova_vhandle_nil, TOVA_CHARSET_US_ASCII};
    std::string fBuffer;
    std::string fPattern;
    std::vector<tova_pix> fItems;
};

TEST_F(EditorTextTest, AMatchRunsOverTextItemsAndBeginsInTheFirst)
{
    // The match takes "ab" at 2 to 4, passes over the empty item, then takes "c" at 4 and "d" at
    // 5, so it ends at 6. The item reported is the one it begins in.
    const tova_pix paragraph = Paragraph({"xxab", "", "c", "dyy"});
    TEditorFindRequest request = Request("abcd", 0);
    EXPECT_EQ(EditorText_FindInParagraph(&fEditor, paragraph, &request), 2);
    EXPECT_EQ(request.fMatchStart, 2);
    EXPECT_EQ(request.fMatchEnd, 6);
    EXPECT_EQ(request.fMatchItem, fItems[0]);

    // All of "abcdyy" matches, but the paragraph ends before the "z", so the trial fails instead
    // of reading on.
    request = Request("abcdyyz", 0);
    EXPECT_EQ(EditorText_FindInParagraph(&fEditor, paragraph, &request), -1);
}

TEST_F(EditorTextTest, FindsByCharactersCaseAndWholeWords)
{
    struct Case {
        std::vector<std::string> pieces;
        int32_t set;
        std::string pattern;
        int32_t flags, start, found;
    };
    // In the flags, 2 ignores case and 4 asks for whole words. In "ababac" the trial at 0 fails on
    // its fourth character, yet the match at 2 inside it must still be found. "catenate" from
    // offset 3 is refused because the "n" before the start is seen. ".cat", "cat." and the pattern
    // ending in a double-byte character switch the whole-word rule off.
    const Case cases[] = {
        {{"ababac"}, TOVA_CHARSET_US_ASCII, "abac", 0, 0, 2},
        {{"aab", "aaab"}, TOVA_CHARSET_US_ASCII, "aaab", 0, 0, 3},
        {{"abcabc"}, TOVA_CHARSET_US_ASCII, "abc", 0, 1, 3},
        {{"abcabc"}, TOVA_CHARSET_US_ASCII, "abc", 0, 3, 3},
        {{"concatenate"}, TOVA_CHARSET_US_ASCII, "cat", 4, 0, -1},
        {{"concatenate"}, TOVA_CHARSET_US_ASCII, "cat", 0, 0, 3},
        {{"a cat"}, TOVA_CHARSET_US_ASCII, "cat", 4, 0, 2},
        {{"cats cat"}, TOVA_CHARSET_US_ASCII, "cat", 4, 0, 5},
        {{"concatenate"}, TOVA_CHARSET_US_ASCII, "catenate", 4, 3, -1},
        {{"x.catz"}, TOVA_CHARSET_US_ASCII, ".cat", 4, 0, 1},
        {{"xcat.y"}, TOVA_CHARSET_US_ASCII, "cat.", 4, 0, 1},
        {{"xa\x82\x60"}, TOVA_CHARSET_SHIFT_JIS, "a\x82\x60", 4, 0, 1},
        {{"xABc"}, TOVA_CHARSET_US_ASCII, "abC", 2, 0, 1},
        {{"xABc"}, TOVA_CHARSET_US_ASCII, "abC", 0, 0, -1},
        // Shift_JIS: full-width A (82 60) against full-width a (82 81).
        {{"\x82\x60"}, TOVA_CHARSET_SHIFT_JIS, "\x82\x81", 2, 0, -1},
        {{"a\x82\x60"}, TOVA_CHARSET_SHIFT_JIS, "\x82\x60", 2, 0, 1},
        // The 5C inside 83 5C is no backslash; the one after it is.
        {{"\x83\x5C", "\x5C"}, TOVA_CHARSET_SHIFT_JIS, "\x5C", 0, 0, 2},
        // A byte that begins no character is one of its own.
        {{"\x80" "a"}, TOVA_CHARSET_SHIFT_JIS, "a", 0, 0, 1},
        // A trail byte that reads as a letter is no word character.
        {{"\x83\x41" "cat"}, TOVA_CHARSET_SHIFT_JIS, "cat", 4, 0, 2},
    };
    for (const Case& c : cases) {
        // Emptying the buffer makes each case's offsets start at 0 again.
        fBuffer.clear();
        fItems.clear();
        const tova_pix paragraph = Paragraph(c.pieces);
        fDocument.fCharSet = c.set;
        TEditorFindRequest request = Request(c.pattern, c.flags, c.start);
        EXPECT_EQ(EditorText_FindInParagraph(&fEditor, paragraph, &request), c.found)
            << c.pieces[0] << " / " << c.pattern << " flags " << c.flags;
        TTree_Remove(&fEditor.fTree, paragraph);
    }
}

TEST_F(EditorTextTest, NothingIsFoundWithoutADocumentOrPattern)
{
    const tova_pix paragraph = Paragraph({"abc"});
    TEditorFindRequest request = Request("", 0);
    EXPECT_EQ(EditorText_FindInParagraph(&fEditor, paragraph, &request), -1);
    // This pattern would match at 0, so the -1 below comes from the missing document alone.
    request = Request("a", 0);
    fEditor.fDocument = nullptr;
    EXPECT_EQ(EditorText_FindInParagraph(&fEditor, paragraph, &request), -1);
}

TEST_F(EditorTextTest, SelectedTextJoinsParagraphsAndBreaksWithTheSeparator)
{
    // The buffer becomes "onetwothreefour", with items at 0, 3, 6 and 11.
    Paragraph({"one", "two"});
    const tova_pix second = Paragraph({"three"});
    Break(second);
    Paragraph({"four"});
    Store(TOVA_CHARSET_US_ASCII);
    // one two | three <br> | four
    EXPECT_EQ(Selected(4, 2, "\r\n", -1), "et");
    // Offset 8 lies inside "three", yet the break behind it still writes a separator, because part
    // of the text item before it was selected.
    EXPECT_EQ(Selected(4, 8, "\r\n", -1), "wo\r\nth\r\n");
    // The line break writes one, the paragraph's end another.
    EXPECT_EQ(Selected(0, 15, "|", -1), "onetwo|three||four");
    // The selection ends at 11, where "four" begins. The last separator comes from the break; the
    // end of the second paragraph writes none, as no selected text follows.
    EXPECT_EQ(Selected(11, 2, "\r\n", -1), "etwo\r\nthree\r\n");
    // The break makes the string "three|", six bytes, and the cut to 5 takes the separator off
    // again.
    EXPECT_EQ(Selected(6, 15, "|", 5), "three");
    // Nothing selected in the first paragraph: no separator leads.
    EXPECT_EQ(Selected(11, 15, "|", -1), "four");
}

TEST_F(EditorTextTest, SelectedTextStopsBeforeACharacterTheLimitWouldCut)
{
    Paragraph({"a\x82\xA0" "b"});
    Store(TOVA_CHARSET_SHIFT_JIS);
    // The second character would end at byte 3, past the limit of 2, so it is dropped whole. A
    // limit of 0 gives an empty string, not nil.
    EXPECT_EQ(Selected(0, 4, "", 2), "a");
    EXPECT_EQ(Selected(0, 4, "", 3), "a\x82\xA0");
    EXPECT_EQ(Selected(0, 4, "", 0), "");
}

TEST_F(EditorTextTest, NoSelectedTextWithoutSelectionOrDocument)
{
    Paragraph({"abc"});
    Store(TOVA_CHARSET_US_ASCII);
    EXPECT_EQ(Selected(-1, 2, "", -1), "(nil)");
    EXPECT_EQ(Selected(2, 2, "", -1), "(nil)");
    // Only the editor's pointer is cleared; TearDown still frees the text through the fixture's
    // own record.
    fEditor.fDocument = nullptr;
    EXPECT_EQ(Selected(0, 2, "", -1), "(nil)");
}

TEST_F(EditorTextTest, AnItemSpanIsThePartAtOrAfterTheStart)
{
    struct Case {
        uint32_t type;
        int32_t item_start, item_length, start, span_start, span_length;
    };
    const Case cases[] = {
        {kText, 4, 6, 0, 4, 6},  {kText, 4, 6, 7, 7, 3}, {kText, 4, 6, 10, 0, 0},
        {kText, 4, 0, 0, 0, 0},  {kBreak, 4, 6, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TEditorTextItem item{{c.type, {0, 0}}, tova_pix_nil, c.item_start, c.item_length};
        // Values no span can have, so the zeros expected below prove that the call wrote them.
        int32_t start = -1;
        int32_t length = -1;
        EditorText_ItemSpan(&item, c.start, &start, &length);
        EXPECT_EQ(start, c.span_start);
        EXPECT_EQ(length, c.span_length);
    }
}

}  // namespace
