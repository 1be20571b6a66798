// Line wrapping: lines of text beside floats, exact fits, forced breaks, images, time budgets and
// resumption, width measurement, the Japanese rules at a line's end.
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_floatband.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_wrap.h"

namespace {

class EditorWrapTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        fSource = {[](void* user) { return static_cast<EditorWrapTest*>(user)->fText.c_str(); }, [](void*) {},
                   [](void*, tova_pix, const char*, int32_t length) { return 10 * length; },
                   [](void*, tova_pix) { return 12; }, this, TOVA_CHARSET_SHIFT_JIS};
        TPageEditor_SetTextSource(&fEditor, &fSource);
        const tova_pix context =
            TPageEditor_NewContext(&fEditor, tova_pix_nil, 0, TOVA_EDITOR_ZKIND_INDEX, tova_pix_nil, tova_true);
        fBase = TPageEditor_NewFloatBase(&fEditor, context, TOVA_EDITOR_FLOATBASE_ISNORMALFLOW);
        fBlock = TPageEditor_NewBlock(&fEditor, fBase, tova_pix_nil, 0x10);
        fInline = TEditorItem_NewInline(&fEditor);
        Change<TEditorBlock>(fBlock, [&](TEditorBlock* b) {
            b->fX = b->fY = 0;
            b->fInline = fInline;
        });
        fParagraph = TPageEditor_NewParagraph(&fEditor, fBlock, tova_pix_nil);
        Change<TEditorParagraph>(fParagraph, [](TEditorParagraph* p) { p->fX = p->fY = 0; });
    }
    // A fresh editor and paragraph for the next row of a table.
    void Restart()
    {
        TearDown();
        fText.clear();
        SetUp();
    }
    // The block's box style given the text alignment.
    void AlignBlock(int32_t align)
    {
        TEditorBlockBoxStyle box;
        tova_pix field = Get<TEditorBlock>(fBlock).fBoxStyle;
        TPageEditor_CopyStyleEx(&fEditor, field, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        box.fTextAlign = align;
        ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &box));
        Change<TEditorBlock>(fBlock, [&](TEditorBlock* b) { b->fBoxStyle = field; });
    }
    void SetWidth(int32_t width)
    {
        Change<TEditorParagraph>(fParagraph, [&](TEditorParagraph* p) { p->fWidth = width; });
    }
    tova_pix AddText(const std::string& text)
    {
        const int32_t start = int32_t(fText.size());
        fText += text;
        return TPageEditor_NewText(&fEditor, fParagraph, tova_pix_nil, fInline, start, int32_t(text.size()));
    }
    // The inline's style record, changed by `edit`.
    template <typename Edit>
    void StyleInline(tova_pix inline_item, Edit edit)
    {
        TEditorInlineStyle style;
        TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &style, TOVA_EDITOR_STYLEEX_INLINE);
        edit(&style);
        tova_pix field = tova_pix_nil;
        ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &style));
        Change<TEditorInline>(inline_item, [&](TEditorInline* i) { i->fInlineStyle = field; });
    }
    // A span in the block's inline, its style changed by `edit`.
    template <typename Edit>
    tova_pix StyledSpan(Edit edit)
    {
        const tova_pix span = TPageEditor_NewInline(&fEditor, fInline, tova_pix_nil);
        StyleInline(span, edit);
        return span;
    }
    // The span's open mark, its text and its close mark at the paragraph's end.
    void AddSpan(tova_pix span, const std::string& text, tova_pix* out_open, tova_pix* out_close)
    {
        *out_open = TPageEditor_NewOpenInline(&fEditor, fParagraph, tova_pix_nil, span);
        const tova_pix open = *out_open;
        Change<TEditorInline>(span, [&](TEditorInline* i) { i->fContent = open; });
        const int32_t start = int32_t(fText.size());
        fText += text;
        ASSERT_NE(TPageEditor_NewText(&fEditor, fParagraph, tova_pix_nil, span, start, int32_t(text.size())), tova_pix_nil);
        *out_close = TPageEditor_NewCloseInline(&fEditor, fParagraph, tova_pix_nil, span);
    }
    // The block's first line indented by `indent` pixels; false when its style could not be stored.
    bool IndentBlock(int32_t indent)
    {
        TEditorBlockBoxStyle box;
        tova_pix field = tova_pix_nil;
        TPageEditor_CopyStyleEx(&fEditor, field, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        box.fTextIndent = indent;
        if (!TPageEditor_StoreStyleEx(&fEditor, &field, &box)) return false;
        Change<TEditorBlock>(fBlock, [&](TEditorBlock* b) { b->fBoxStyle = field; });
        return true;
    }
    void Close()
    {
        Change<TEditorParagraph>(fParagraph, [](TEditorParagraph* p) { p->fParaFlag |= TOVA_EDITOR_PARA_CLOSED; });
    }
    struct Line {
        int32_t fY, fWidth, fHeight;
        std::string fText;
        int32_t fX;
        tova_pix fFirst, fLast;
    };
    // The lines with the text of their fragments.
    std::vector<Line> Lines()
    {
        std::vector<Line> out;
        const tova_pix root = Get<TEditorParagraph>(fParagraph).fLineRoot;
        for (tova_pix l = TTree_FirstChild(&fEditor.fTree, root); l; l = TTree_Next(&fEditor.fTree, l)) {
            const TEditorLineRecord r = Get<TEditorLine>(l).fLine;
            std::string text;
            for (tova_pix i = r.fFirst; i; i = TPageEditor_NextFlowItem(&fEditor, i)) {
                if (TPageEditor_ItemTypeID(&fEditor, i) == TOVA_EDITOR_TYPEID_TEXTFRAGMENT) {
                    const TEditorTextFragment f = Get<TEditorTextFragment>(i);
                    text += fText.substr(size_t(f.fStart), size_t(f.fLength));
                }
                if (i == r.fLast) break;
            }
            out.push_back({r.fY, r.fWidth, r.fHeight, text, r.fX, r.fFirst, r.fLast});
        }
        return out;
    }
    std::string Texts()
    {
        std::string out;
        for (const Line& l : Lines()) out += (out.empty() ? "" : "|") + l.fText;
        return out;
    }
    // A paragraph 100 px wide of `text`, beside a left float 60 px wide and 20 high.
    void TextBesideALeftFloat(const char* text)
    {
        const TRect floated{0, 0, 60, 20};
        ASSERT_TRUE(TPageEditor_AddFloat(&fEditor, fBase, &floated, TOVA_EDITOR_FLOAT_SIDE_LEFT));
        SetWidth(100);
        AddText(text);
        Close();
    }
    TPageEditorWrapRequest Wrap(int32_t budget = -1)
    {
        TPageEditorWrapRequest request{0, 0, budget, tova_false};
        EXPECT_TRUE(TPageEditor_WrapParagraph(&fEditor, fParagraph, &request));
        return request;
    }

    std::string fText;
    TPageEditorTextSource fSource{};
    tova_pix fBase = tova_pix_nil, fBlock = tova_pix_nil, fInline = tova_pix_nil, fParagraph = tova_pix_nil;
};

TEST_F(EditorWrapTest, TwoWordsMeasureTheWiderWordAndTheWholeText)
{
    AddText("ab cdef");
    int32_t minimum = 0, maximum = 0;
    ASSERT_TRUE(TPageEditor_MeasureParagraphWidths(&fEditor, fParagraph, nullptr, &minimum, &maximum, nullptr));
    EXPECT_EQ(minimum, 40);
    EXPECT_EQ(maximum, 70);
    // Measuring changes no fragment.
    EXPECT_EQ(Lines().size(), 0u);
}

// With breaks between any two characters a paragraph may become as narrow as
// its tallest text (12 px here) unless its longest run is narrower; its lines
// laid end to end give its total width.
TEST_F(EditorWrapTest, AParagraphMeasuresItsSmallestWidthAndItsLinesEndToEnd)
{
    struct Row {
        const char* fName;
        std::vector<std::string> fLines;  // joined by forced breaks
        int32_t fSmallest, fMinimum, fMaximum, fSum;
    } const rows[] = {
        {"one line", {"ab cdef"}, 12, 40, 70, 70},
        {"two lines", {"ab cdef", "ghi"}, 12, 40, 70, 100},
        {"a run narrower than its text is high", {"a"}, 10, 10, 10, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Restart();
        for (size_t i = 0; i < row.fLines.size(); ++i) {
            if (i) {
                ASSERT_NE(TPageEditor_NewLineBreak(&fEditor, fParagraph, tova_pix_nil, fInline, TOVA_STYLE_ENUM_NONE),
                          tova_pix_nil);
            }
            AddText(row.fLines[i]);
        }
        int32_t smallest = -1, minimum = -1, maximum = -1, sum = -1;
        ASSERT_TRUE(TPageEditor_MeasureParagraphWidths(&fEditor, fParagraph, &smallest, &minimum, &maximum, &sum));
        EXPECT_EQ(smallest, row.fSmallest);
        EXPECT_EQ(minimum, row.fMinimum);
        EXPECT_EQ(maximum, row.fMaximum);
        EXPECT_EQ(sum, row.fSum);
    }
}

// A line that ends in a space before a forced break: the newest handsets
// measure it without the space, the older with it.
TEST_F(EditorWrapTest, TheOlderHandsetsMeasureALineWithItsTrailingSpace)
{
    for (const auto& [rules, widest, sum] :
         {std::tuple{0u, 30, 50}, {uint32_t(TOVA_EDITOR_OLDER_MEASURE_TRAILING), 40, 60}}) {
        SCOPED_TRACE(rules);
        Restart();
        fClass.fOlderLineRules = rules;
        AddText("abc ");
        ASSERT_NE(TPageEditor_NewLineBreak(&fEditor, fParagraph, tova_pix_nil, fInline, TOVA_STYLE_ENUM_NONE), tova_pix_nil);
        AddText("de");
        Close();
        int32_t minimum = -1, maximum = -1, total = -1;
        ASSERT_TRUE(TPageEditor_MeasureParagraphWidths(&fEditor, fParagraph, nullptr, &minimum, &maximum, &total));
        EXPECT_EQ(maximum, widest);
        EXPECT_EQ(total, sum);
        fClass.fOlderLineRules = 0;
    }
}

TEST_F(EditorWrapTest, LetterAndWordSpacingWidenTheTextTheyAreMeasuredAndWrappedBy)
{
    // 10 px characters; "ab cdef" with letter-spacing after each character and
    // word-spacing after the space.
    struct Row {
        const char* fName;
        int32_t fLetter, fWord;
        int32_t fMinimum, fMaximum;
        int32_t fWidth;           // of the paragraph
        const char* fLines;
    } const rows[] = {
        {"none", 0, 0, 40, 70, 70, "ab cdef"},
        {"letters", 2, 0, 48, 84, 84, "ab cdef"},
        {"words", 0, 5, 40, 75, 75, "ab cdef"},
        {"both, one short of the line", 2, 5, 48, 89, 88, "ab|cdef"},
        {"negative letters", -1, 0, 36, 63, 63, "ab cdef"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Restart();
        StyleInline(fInline, [&](TEditorInlineStyle* s) {
            s->fLetterSpacing = row.fLetter;
            s->fWordSpacing = row.fWord;
        });
        const tova_pix text = AddText("ab cdef");
        Close();
        int32_t minimum = 0, maximum = 0;
        ASSERT_TRUE(TPageEditor_MeasureParagraphWidths(&fEditor, fParagraph, nullptr, &minimum, &maximum, nullptr));
        EXPECT_EQ(std::make_pair(minimum, maximum), std::make_pair(row.fMinimum, row.fMaximum));
        SetWidth(row.fWidth);
        Wrap();
        EXPECT_EQ(Texts(), row.fLines);
        const tova_pix second = TTree_Next(&fEditor.fTree, TTree_FirstChild(&fEditor.fTree, text));
        if (std::string(row.fLines).find('|') == std::string::npos) {
            // One fragment: its width is the line's whole measure.
            EXPECT_EQ(Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, text)).fWidth, row.fMaximum);
            EXPECT_EQ(Lines()[0].fWidth, row.fMaximum);
        } else {
            ASSERT_NE(second, tova_pix_nil);
            EXPECT_EQ(Get<TEditorTextFragment>(second).fWord, 0);
            EXPECT_EQ(Get<TEditorTextFragment>(second).fWidth, row.fMinimum);
            EXPECT_EQ(Lines()[0].fWidth, row.fMinimum / 2) << "the trailing space and its spacing are trimmed";
        }
    }
}

// An indent and spacings near the largest lengths put a line's words far to
// either side: a fragment's width, from where it starts to where the line
// ends, stops at the largest width instead of wrapping round to nothing.
TEST_F(EditorWrapTest, AFragmentFromFarLeftToTheLinesEndHasTheLargestWidth)
{
    ASSERT_TRUE(IndentBlock(-INT_MAX));
    StyleInline(fInline, [](TEditorInlineStyle* s) { s->fWordSpacing = INT_MAX / 2; });
    const tova_pix text = AddText("a b c d e");
    Close();
    SetWidth(100);
    Wrap();
    // The spaces bring the pen back from the far left: the line ends after "c".
    EXPECT_EQ(Texts(), "a b c|d|e");
    const TEditorTextFragment first = Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, text));
    EXPECT_EQ(first.fWord, -INT_MAX);
    EXPECT_EQ(first.fWidth, INT_MAX);
}

TEST_F(EditorWrapTest, LinesBreakAtSpacesAndAnExactFitEndsTheLine)
{
    struct Row {
        const char* fName;
        int32_t fWidth;
        std::string fText, fLines;
        int32_t fFirstWidth;
    } rows[] = {
        {"an exact fit at a space", 50, "abcd efg", "abcd|efg", 40},
        {"words fill the line", 70, "ab cd ef gh", "ab cd|ef gh", 50},
        {"an overlong word keeps its own line", 30, "abcdef gh", "abcdef|gh", 60},
        {"spaces collapse to one space's width", 100, "ab   cd", "ab   cd", 50},
        {"a newline in the text ends the line", 100, "ab\ncd", "ab|cd", 20},
        {"a trailing space is no part of the line", 100, "ab ", "ab", 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        TPageEditor_UnwrapParagraph(&fEditor, fParagraph);
        for (tova_pix c; (c = TTree_FirstChild(&fEditor.fTree, fParagraph));) TTree_Remove(&fEditor.fTree, c);
        fText.clear();
        SetWidth(r.fWidth);
        AddText(r.fText);
        Close();
        Wrap();
        EXPECT_EQ(Texts(), r.fLines);
        EXPECT_EQ(Lines()[0].fWidth, r.fFirstWidth);
    }
}

// A line break met where a full line has just ended on its own makes no empty
// line; one that ends a line of its own, or one on a new line, does.
TEST_F(EditorWrapTest, ALineBreakRightAfterAWrapMakesNoEmptyLine)
{
    struct Row {
        const char* fBefore;
        int32_t fBreaks;
        const char* fLines;
    } const rows[] = {
        {"aa ", 1, "aa|cc"},     // the line ended at the space, just before the break
        {"aa bb ", 1, "aa|bb|cc"},  // so does the second line
        {"aa ", 2, "aa||cc"},    // only the first of two breaks is taken by the wrap
        {"a", 2, "a||cc"},
    };
    for (const Row& row : rows) {
        // Whole, and a line per call: the lines made before tell how the last of them ended.
        for (int32_t budget : {-1, 0}) {
            SCOPED_TRACE(std::string(row.fBefore) + " budget " + std::to_string(budget));
            Restart();
            SetWidth(25);
            AddText(row.fBefore);
            for (int32_t i = 0; i < row.fBreaks; ++i)
                ASSERT_NE(TPageEditor_NewLineBreak(&fEditor, fParagraph, tova_pix_nil, fInline, TOVA_STYLE_ENUM_NONE),
                          tova_pix_nil);
            AddText("cc");
            Close();
            for (int calls = 0; calls < 10 && Wrap(budget).fSuspended; ++calls) {
            }
            EXPECT_EQ(Texts(), row.fLines);
        }
    }
}

// A soft hyphen (a break-point text) takes no room inside a line; a line may end
// after it, and there it shows its hyphen.
TEST_F(EditorWrapTest, ASoftHyphenShowsOnlyWhereItsLineEnds)
{
    struct Row {
        int32_t fWidth;
        const char* fLines;
        int32_t fFirstWidth, fHyphenWidth;
    } const rows[] = {
        {100, "automatic", 90, 0},
        {60, "auto-|matic", 40, 10},
        {50, "auto-|matic", 40, 10},  // the hyphen just fits: the line ends at the soft hyphen all the same
        {30, "auto-|matic", 50, 10},  // an overlong word keeps its hyphen on its line
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fLines);
        Restart();
        SetWidth(row.fWidth);
        AddText("auto");
        const int32_t start = int32_t(fText.size());
        fText += "-";
        const tova_pix shy = TPageEditor_NewTextVariant2(&fEditor, fParagraph, tova_pix_nil, fInline, start, 1);
        ASSERT_NE(shy, tova_pix_nil);
        AddText("matic");
        Close();
        Wrap();
        EXPECT_EQ(Texts(), row.fLines);
        EXPECT_EQ(Lines()[0].fWidth, row.fFirstWidth);
        EXPECT_EQ(Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, shy)).fWidth, row.fHyphenWidth);
    }
}

// A character cut off at the end of a text (a lead byte with no trail byte)
// cannot be measured: the line breaks before it and the next line goes on
// after it, so neither wrapping nor measuring stands still on it.
TEST_F(EditorWrapTest, ACharacterCutOffAtATextsEndIsSteppedOver)
{
    struct Row {
        const char* fName;
        std::string fFirst;
        const char* fLines;
        int32_t fMinimum, fMaximum;
    } const rows[] = {
        {"after a word", "ab\x82", "ab|cd ef", 20, 50},
        {"after a space", "ab \x82", "ab|cd ef", 20, 50},
        {"alone", "\x82", "cd ef", 20, 50},
        {"after the second word", "ab cd\x82", "ab cd|cd ef", 20, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Restart();
        SetWidth(100);
        AddText(row.fFirst);
        AddText("cd ef");
        Close();
        int32_t minimum = 0, maximum = 0;
        ASSERT_TRUE(TPageEditor_MeasureParagraphWidths(&fEditor, fParagraph, nullptr, &minimum, &maximum, nullptr));
        EXPECT_EQ(std::make_pair(minimum, maximum), std::make_pair(row.fMinimum, row.fMaximum));
        // One line a call: a wrap that stood still would never end.
        bool suspended = true;
        for (int32_t call = 0; call < 10 && suspended; ++call) suspended = Wrap(0).fSuspended;
        EXPECT_FALSE(suspended);
        EXPECT_EQ(Texts(), row.fLines);
    }
}

// The words before a character cut off at a text's end are drawn in the
// width they take: a page that ends in half a character still shows them,
// on the line they fit.
TEST_F(EditorWrapTest, TheWordsBeforeACutOffCharacterKeepTheirWidth)
{
    struct Row {
        const char* fName;
        std::vector<std::string> fTexts;
        const char* fLines;
        std::vector<int32_t> fWidths;
    } const rows[] = {
        {"one word", {"ab\x82"}, "ab", {20}},
        {"two words that fit", {"ab cd\x82"}, "ab cd", {50}},
        {"a word that no longer fits", {"abcdefgh ij\x82"}, "abcdefgh|ij", {80, 20}},
        {"a word wider than the line", {"abcdefghijkl\x82"}, "abcdefghijkl", {120}},
        {"text after it", {"ab\x82", "cd ef"}, "ab|cd ef", {20, 50}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Restart();
        SetWidth(100);
        for (const std::string& text : row.fTexts)
            AddText(text);
        Close();
        bool suspended = true;
        for (int32_t call = 0; call < 10 && suspended; ++call) suspended = Wrap(0).fSuspended;
        EXPECT_FALSE(suspended);
        EXPECT_EQ(Texts(), row.fLines);
        std::vector<int32_t> widths;
        for (const Line& line : Lines())
            widths.push_back(line.fWidth);
        EXPECT_EQ(widths, row.fWidths);
    }
}

// The layout steps by the core's character length: a malformed lead byte is
// one byte (never 0, which would stall the line's scan), and only a
// character cut off at the text's end gives 0.
TEST(EditorCharacterLength, MalformedBytesAreOneByteAndACutOffCharacterNone)
{
    // Per charset, bytes and their length: cut off, invalid trail, overlong or lone trail, whole.
    const std::pair<int32_t, std::vector<std::pair<std::string, int32_t>>> sets[] = {
        {TOVA_CHARSET_UTF_8, {{"\xE3\x81", 0}, {"\xE3\x41\x42", 1}, {"\xE0\x80\x80", 1}, {"\x80", 1}, {"\xE3\x81\x82", 3}}},
        {TOVA_CHARSET_SHIFT_JIS, {{"\x82", 0}, {"\x82\x20", 1}, {"\xB1", 1}, {"\x82\xA0", 2}}},
    };
    for (const auto& [charset, cases] : sets) {
        for (const auto& [bytes, length] : cases)
            EXPECT_EQ(TPageEditor_CharacterLength(charset, reinterpret_cast<const uint8_t*>(bytes.data()),
                                                  int32_t(bytes.size())),
                      length)
                << charset << " " << bytes.size();
    }
}

// A paragraph standing near the largest distance left of a float: the room
// beside the float stops at the largest width instead of wrapping round.
TEST_F(EditorWrapTest, AParagraphFarFromAFloatKeepsItsWords)
{
    TextBesideALeftFloat("ab cd");
    Change<TEditorParagraph>(fParagraph, [](TEditorParagraph* p) { p->fX = -INT32_MAX; });
    Wrap();
    EXPECT_EQ(Texts(), "ab cd");
}

// A float on a line near the bottom of the largest page, with margins near
// the largest length: its spot stays inside the range instead of wrapping round.
TEST_F(EditorWrapTest, AFloatSpotNearTheLargestPositionStaysInRange)
{
    const tova_pix context = TPageEditor_NewContext(&fEditor, tova_pix_nil, 0, 0, tova_pix_nil, tova_true);
    const tova_pix floated_base = TPageEditor_NewFloatBase(&fEditor, context, TOVA_EDITOR_FLOATBASE_ISABSOLUTE);
    const tova_pix floated = TPageEditor_NewBlock(&fEditor, floated_base, tova_pix_nil, 0x10);
    ASSERT_NE(floated, tova_pix_nil);
    Change<TEditorBlock>(floated, [](TEditorBlock* b) {
        b->fWidth = b->fHeight = INT32_MAX;
        for (int32_t side = 0; side < 4; ++side) b->fMargin[side] = INT32_MAX;
    });
    SetWidth(100);
    Change<TEditorParagraph>(fParagraph, [](TEditorParagraph* p) { p->fY = INT32_MAX; });
    TRect spot{};
    int32_t side = 0;
    ASSERT_TRUE(TPageEditor_FloatSpot(&fEditor, fParagraph, floated_base, INT32_MAX, &spot, &side));
    EXPECT_EQ(spot.fY, INT32_MAX);
    EXPECT_EQ(spot.fWidth, INT32_MAX);
    EXPECT_EQ(spot.fHeight, INT32_MAX);
}

// A paragraph near the bottom of the largest page whose second line holds a
// word wider than the line: the look for room below floats keeps to the range.
TEST_F(EditorWrapTest, AnOverlongWordNearTheLargestPositionKeepsToTheRange)
{
    TextBesideALeftFloat("aa bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    Change<TEditorParagraph>(fParagraph, [](TEditorParagraph* p) { p->fY = INT32_MAX; });
    Wrap();
    std::string words = Texts();
    for (char& c : words)
        if (c == '|') c = ' ';
    EXPECT_EQ(words, "aa bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
}

TEST_F(EditorWrapTest, ALineBesideAFloatMovesDownWhenItDoesNotFit)
{
    TextBesideALeftFloat("abcdefgh ij");
    Wrap();
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].fText, "abcdefgh");
    EXPECT_EQ(lines[0].fY, 20);  // below the float, where the word fits
    EXPECT_EQ(lines[1].fY, 32);
    EXPECT_EQ(Get<TEditorParagraph>(fParagraph).fHeight, 44);
}

TEST_F(EditorWrapTest, ATimeBudgetOfNothingStillMakesALinePerCall)
{
    SetWidth(25);
    AddText("aa bb cc");
    Close();
    for (size_t expected = 1; expected <= 3; ++expected) {
        SCOPED_TRACE(expected);
        const TPageEditorWrapRequest request = Wrap(0);
        EXPECT_EQ(Lines().size(), expected);
        EXPECT_EQ(bool(request.fSuspended), expected < 3);
    }
    EXPECT_EQ(Texts(), "aa|bb|cc");
    EXPECT_TRUE(Get<TEditorParagraph>(fParagraph).fParaFlag & TOVA_EDITOR_PARA_WRAPPED);
}

// A paragraph of automatic width, wrapped a line per call under a budget, makes the
// lines a whole wrap makes and ends as wide as the widest of them.
TEST_F(EditorWrapTest, AnAutomaticWidthParagraphWrappedALineAtATimeKeepsItsWidth)
{
    struct Row {
        const char* fFirst;
        const char* fSecond;
        const char* fLines;
        int32_t fWidth;
    } const rows[] = {
        {"aa", "bb cc dd", "aa|bb cc dd", 80},
        {"aaa aaa", "bb", "aaa aaa|bb", 70},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fLines);
        for (int32_t budget : {-1, 0}) {
            SCOPED_TRACE(budget);
            Restart();
            SetWidth(-1);
            AddText(row.fFirst);
            ASSERT_NE(TPageEditor_NewLineBreak(&fEditor, fParagraph, tova_pix_nil, fInline, TOVA_STYLE_ENUM_NONE),
                      tova_pix_nil);
            AddText(row.fSecond);
            Close();
            for (int calls = 0; calls < 10 && Wrap(budget).fSuspended; ++calls) {
            }
            EXPECT_EQ(Texts(), row.fLines);
            EXPECT_EQ(Get<TEditorParagraph>(fParagraph).fWidth, row.fWidth);
        }
    }
}

TEST_F(EditorWrapTest, AnOpenParagraphResumesAtItsLastLine)
{
    SetWidth(25);
    AddText("aa bb");
    TPageEditorWrapRequest request = Wrap(1000);
    EXPECT_TRUE(request.fSuspended);
    EXPECT_EQ(Texts(), "aa");  // the last line waits for more content
    AddText(" cc");
    Close();
    request = Wrap(1000);
    EXPECT_FALSE(request.fSuspended);
    EXPECT_EQ(Texts(), "aa|bb|cc");
}

// A page whose making stopped short is cut where it got: its open paragraph
// is closed, so its last line, which waited for more, is made.
TEST_F(EditorWrapTest, ACutPageClosesItsOpenParagraphsAndTheirLastLinesAreMade)
{
    SetWidth(25);
    AddText("aa bb");
    EXPECT_TRUE(Wrap(1000).fSuspended);
    EXPECT_EQ(Texts(), "aa");
    // The open last line is where the wrap goes on, in this paragraph only.
    const tova_pix resume = TPageEditor_WrapResumeItem(&fEditor, fParagraph);
    ASSERT_NE(resume, tova_pix_nil);
    EXPECT_EQ(fText.substr(size_t(Get<TEditorTextFragment>(resume).fStart)), "bb");
    EXPECT_EQ(TPageEditor_WrapResumeItem(&fEditor, fBlock), tova_pix_nil);
    fEditor.fContextRoot = TTree_Parent(&fEditor.fTree, fBase);  // the page's context, as the page layout makes it
    TPageEditor_CutPage(&fEditor);
    EXPECT_TRUE(Get<TEditorParagraph>(fParagraph).fParaFlag & TOVA_EDITOR_PARA_CLOSED);
    EXPECT_FALSE(Wrap(1000).fSuspended);
    EXPECT_EQ(Texts(), "aa|bb");
}

TEST_F(EditorWrapTest, AnImageTallerThanTheTextGrowsItsLine)
{
    SetWidth(200);
    AddText("ab ");
    const tova_pix image_inline = TEditorItem_NewInline(&fEditor);
    StyleInline(image_inline, [](TEditorInlineStyle* s) {
        s->fAtomicWidth = 40;
        s->fAtomicHeight = 30;
    });
    const tova_pix image = TPageEditor_NewImageItem(&fEditor, fParagraph, tova_pix_nil, image_inline, tova_pix_nil);
    Close();
    Wrap();
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].fHeight, 30);
    EXPECT_EQ(lines[0].fWidth, 70);
    EXPECT_EQ(Get<TEditorReplaced>(image).fRect.fX, 30);
}

// A picture after opening punctuation is glued to it, as the next word's
// first character would be: a line never ends with the bracket and leaves
// its picture for the next line, nor does a table cell measure them apart.
TEST_F(EditorWrapTest, APictureKeepsToTheOpeningBracketBeforeIt)
{
    struct Row {
        const char* text;
        int32_t width;
        size_t lines;
        int32_t minimum, x;
        bool line_break = false;  // one follows the picture
    };
    const Row rows[] = {
        {"(", 45, 1, 50, 10},          // ASCII opening parenthesis, 10 px
        {"\x81\x75", 45, 1, 60, 20},   // ideographic opening corner bracket, 20 px
        {"a", 45, 2, 40, 0},           // a letter breaks before the picture
        {"\x82\xA0", 45, 2, 40, 0},    // so does a hiragana
        {"x (", 70, 1, 50, 30},        // an exact fit stays on the line
        {"x (", 69, 2, 50, 10},        // else both go down from the space
        {"x (", 69, 2, 50, 10, true},  // also before a line break
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.text << " " << row.width);
        Restart();
        SetWidth(row.width);
        AddText(row.text);
        const tova_pix image_inline = TEditorItem_NewInline(&fEditor);
        StyleInline(image_inline, [](TEditorInlineStyle* s) {
            s->fAtomicWidth = 40;
            s->fAtomicHeight = 20;
        });
        const tova_pix image = TPageEditor_NewImageItem(&fEditor, fParagraph, tova_pix_nil, image_inline, tova_pix_nil);
        const tova_pix br = row.line_break
                                ? TPageEditor_NewLineBreak(&fEditor, fParagraph, tova_pix_nil, fInline, TOVA_STYLE_ENUM_NONE)
                                : tova_pix_nil;
        Close();
        int32_t minimum = 0;
        ASSERT_TRUE(TPageEditor_MeasureParagraphWidths(&fEditor, fParagraph, nullptr, &minimum, nullptr, nullptr));
        EXPECT_EQ(minimum, row.minimum);
        Wrap();
        const std::vector<Line> lines = Lines();
        ASSERT_EQ(lines.size(), row.lines);
        EXPECT_EQ(lines.back().fLast, row.line_break ? br : image);
        EXPECT_EQ(Get<TEditorReplaced>(image).fRect.fX, row.x);
    }
}

TEST_F(EditorWrapTest, AnImageStandsOnTheLineByItsVerticalAlignment)
{
    // Text of ascent 9 and descent 3 in its page font beside an image.
    struct Row {
        int32_t align, length, height;
        int32_t line_height, image_y, text_y;
    };
    const Row rows[] = {
        {TOVA_STYLE_ENUM_BASELINE, 0, 30, 33, 0, 21},     // the image's bottom on the baseline
        {TOVA_STYLE_ENUM_BASELINE, 0, 6, 12, 3, 0},
        {TOVA_STYLE_ENUM_TOP, 0, 30, 30, 0, 0},           // the line grows, the text keeps its place
        {TOVA_STYLE_ENUM_BOTTOM, 0, 6, 12, 6, 0},
        {TOVA_STYLE_ENUM_MIDDLE, 0, 30, 30, 0, 9},
        {TOVA_STYLE_ENUM_TEXT_TOP, 0, 30, 30, 0, 0},
        {TOVA_STYLE_ENUM_TEXT_BOTTOM, 0, 30, 30, 0, 18},
        {TOVA_STYLE_ENUM_ANON, 5, 6, 14, 0, 2},           // raised by a length
    };
    for (const Row& row : rows) {
        // A fresh paragraph per row.
        Restart();
        SetWidth(200);
        StyleInline(fInline, [](TEditorInlineStyle* s) {
            s->fPageFont = tova_pix(1);  // stands for a depot font: only the metrics are read
            s->fAscent = 9;
            s->fDescent = 3;
        });
        const tova_pix text = AddText("ab ");
        const tova_pix image_inline = TPageEditor_NewInline(&fEditor, fInline, tova_pix_nil);
        StyleInline(image_inline, [&](TEditorInlineStyle* s) {
            s->fAtomicWidth = 40;
            s->fAtomicHeight = row.height;
            s->fLineHeight = s->fAscent = row.height;  // as its size step gives them
            s->fVerticalAlign = row.align;
            s->fVerticalAlignLength = row.length;
            TPageEditor_ReplacedVerticalAlign(&fEditor, image_inline, fInline, s);
        });
        const tova_pix image = TPageEditor_NewImageItem(&fEditor, fParagraph, tova_pix_nil, image_inline, tova_pix_nil);
        Close();
        Wrap();
        const std::vector<Line> lines = Lines();
        ASSERT_EQ(lines.size(), 1u) << row.align;
        EXPECT_EQ(lines[0].fHeight, row.line_height) << row.align << " " << row.height;
        EXPECT_EQ(Get<TEditorReplaced>(image).fRect.fY, row.image_y) << row.align << " " << row.height;
        const tova_pix fragment = TTree_FirstChild(&fEditor.fTree, text);
        EXPECT_EQ(Get<TEditorTextFragment>(fragment).fLineY, row.text_y) << row.align << " " << row.height;
    }
}

TEST_F(EditorWrapTest, AnInlineOverThreeLinesMarksWhereItsBackgroundGoesOn)
{
    SetWidth(25);
    const tova_pix span = TPageEditor_NewInline(&fEditor, fInline, tova_pix_nil);
    tova_pix open = tova_pix_nil, close = tova_pix_nil;
    AddSpan(span, "bb cc dd", &open, &close);
    Close();
    Wrap();
    EXPECT_EQ(Texts(), "bb|cc|dd");
    // The first item of each line: the open mark, a background mark, a close background mark.
    std::vector<int32_t> firsts;
    const tova_pix root = Get<TEditorParagraph>(fParagraph).fLineRoot;
    for (tova_pix l = TTree_FirstChild(&fEditor.fTree, root); l; l = TTree_Next(&fEditor.fTree, l))
        firsts.push_back(TPageEditor_ItemTypeID(&fEditor, Get<TEditorLine>(l).fLine.fFirst));
    EXPECT_EQ(firsts, (std::vector<int32_t>{TOVA_EDITOR_TYPEID_OPENINLINE, TOVA_EDITOR_TYPEID_LINEBGMARK,
                                            TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK}));
    EXPECT_EQ(Get<TEditorOpenInline>(open).fBackgroundEnd, 20);  // to the first line's end
    EXPECT_EQ(Get<TEditorCloseInline>(close).fBackgroundStart, 0);
    // Unwrapping takes the marks away again.
    TPageEditor_UnwrapParagraph(&fEditor, fParagraph);
    int32_t marks = 0;
    TPageEditor_WalkDown(&fEditor, fParagraph, [&](tova_pix pix) {
        const int32_t id = TPageEditor_ItemTypeID(&fEditor, pix);
        if (id == TOVA_EDITOR_TYPEID_LINEBGMARK || id == TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK) ++marks;
        return 0;
    });
    EXPECT_EQ(marks, 0);
}

TEST_F(EditorWrapTest, AnInlineBackgroundCoversItsTextOnEachLine)
{
    // Lines of 12 px text; each piece of the box is given as its top and height.
    struct Row {
        const char* fName;
        bool fStandards;
        int32_t fPaddingTop, fPaddingBottom;
        int32_t fTop, fHeight;  // of the piece on the first line
    } const rows[] = {
        {"quirks, no edges: the content's span", false, 0, 0, 0, 12},
        {"standards, no edges: the font's box", true, 0, 0, 0, 12},
        {"paddings reach above and below the text", false, 3, 1, -3, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Restart();
        if (row.fStandards) fEditor.fEditorFlag |= TOVA_EDITOR_LAYOUTMODE_B;
        SetWidth(25);
        const tova_pix span = StyledSpan([&](TEditorInlineStyle* s) {
            s->fPadding[TOVA_EDITOR_SIDE_TOP] = row.fPaddingTop;
            s->fPadding[TOVA_EDITOR_SIDE_BOTTOM] = row.fPaddingBottom;
        });
        tova_pix open = tova_pix_nil, close = tova_pix_nil;
        AddSpan(span, "bb cc dd", &open, &close);
        Close();
        Wrap();
        ASSERT_EQ(Texts(), "bb|cc|dd");
        const tova_pix root = Get<TEditorParagraph>(fParagraph).fLineRoot;
        const tova_pix middle = Get<TEditorLine>(TTree_Next(&fEditor.fTree, TTree_FirstChild(&fEditor.fTree, root))).fLine.fFirst;
        ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, middle), TOVA_EDITOR_TYPEID_LINEBGMARK);
        const TRect first = Get<TEditorOpenInline>(open).fRect, last = Get<TEditorCloseInline>(close).fRect;
        const TEditorLineBGMark between = Get<TEditorLineBGMark>(middle);
        EXPECT_EQ(std::make_pair(first.fY, first.fHeight), std::make_pair(row.fTop, row.fHeight));
        EXPECT_EQ(std::make_pair(between.fWords[1], between.fWords[2]), std::make_pair(row.fTop + 12, row.fHeight));
        EXPECT_EQ(std::make_pair(last.fY, last.fHeight), std::make_pair(row.fTop + 24, row.fHeight));
    }
}

TEST_F(EditorWrapTest, InlineBoxEdgesTakeTheirRoomOnTheLine)
{
    SetWidth(200);
    AddText("a ");
    const tova_pix span = TPageEditor_NewInline(&fEditor, fInline, tova_pix_nil);
    StyleInline(span, [](TEditorInlineStyle* s) {
        s->fMargin[TOVA_EDITOR_SIDE_LEFT] = 4;
        s->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] = 2;
        s->fPadding[TOVA_EDITOR_SIDE_RIGHT] = 4;
    });
    tova_pix open = tova_pix_nil, close = tova_pix_nil;
    AddSpan(span, "bb", &open, &close);
    AddText(" c");
    Close();
    Wrap();
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].fWidth, 10 + 10 + 6 + 20 + 4 + 10 + 10);
    EXPECT_EQ(Get<TEditorOpenInline>(open).fRect.fX, 20);
    EXPECT_EQ(Get<TEditorCloseInline>(close).fRect.fX, 46);
}

// A negative margin pulls what follows its edge back over what stands
// before it, as the inline's background (drawn from the margin) is.
TEST_F(EditorWrapTest, ANegativeInlineMarginPullsTheTextAfterItsEdgeBack)
{
    struct Row {
        int32_t left, right;
        int32_t span_x, after_x, width;
    };
    const Row rows[] = {
        {-20, 0, 0, 20, 40},
        {0, -20, 20, 20, 40},
        {-5, -5, 15, 30, 50},
        {4, 0, 24, 44, 64},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.left << " " << row.right);
        Restart();
        SetWidth(200);
        AddText("a ");
        const tova_pix span = StyledSpan([&](TEditorInlineStyle* s) {
            s->fMargin[TOVA_EDITOR_SIDE_LEFT] = row.left;
            s->fMargin[TOVA_EDITOR_SIDE_RIGHT] = row.right;
        });
        tova_pix open = tova_pix_nil, close = tova_pix_nil;
        AddSpan(span, "bb", &open, &close);
        const tova_pix after = AddText(" c");
        Close();
        Wrap();
        const std::vector<Line> lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].fWidth, row.width);
        EXPECT_EQ(Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, TTree_Next(&fEditor.fTree, open))).fWord,
                  row.span_x);
        EXPECT_EQ(Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, after)).fWord, row.after_x);
    }
}

TEST_F(EditorWrapTest, AnOverlongWordBreaksAnywhereOnlyWhenLinesMustFit)
{
    SetWidth(30);
    AddText("abcdefgh ij");
    Close();
    Wrap();
    EXPECT_EQ(Texts(), "abcdefgh|ij");  // it overflows on a line of its own
    fPane.fOptionWords[0] |= TOVA_EDITOR_WRAP_FITTOWIDTH;
    Wrap();
    EXPECT_EQ(Texts(), "abc|def|gh|ij");
}

TEST_F(EditorWrapTest, ALineBreakThatClearsMovesTheNextLineBelowTheFloats)
{
    const TRect floated{0, 0, 20, 50};
    ASSERT_TRUE(TPageEditor_AddFloat(&fEditor, fBase, &floated, TOVA_EDITOR_FLOAT_SIDE_LEFT));
    SetWidth(100);
    AddText("ab");
    const tova_pix br = TPageEditor_NewLineBreak(&fEditor, fParagraph, tova_pix_nil, fInline, TOVA_STYLE_ENUM_LEFT);
    ASSERT_NE(br, tova_pix_nil);
    AddText("cd");
    Close();
    Wrap();
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].fY, 0);
    EXPECT_EQ(lines[1].fY, 50);
}

TEST_F(EditorWrapTest, LinesAlignByTheBlocksTextAlign)
{
    SetWidth(100);
    const tova_pix text = AddText("ab");
    Close();
    struct Row {
        int32_t fAlign, fX;
    } rows[] = {{TOVA_STYLE_ENUM_LEFT, 0}, {TOVA_STYLE_ENUM_CENTER, 40}, {TOVA_STYLE_ENUM_X_RIGHT, 80}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fAlign);
        AlignBlock(r.fAlign);
        Wrap();
        const TEditorLineRecord line = Get<TEditorLine>(TTree_FirstChild(&fEditor.fTree, Get<TEditorParagraph>(fParagraph).fLineRoot)).fLine;
        EXPECT_EQ(line.fX, r.fX);
        EXPECT_EQ(Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, text)).fWord, r.fX);
    }
}

// A line that negative margins make narrower than nothing still ends at the
// right edge when it aligns right, as its text then stands.
TEST_F(EditorWrapTest, ALineNarrowerThanNothingAlignsByItsOwnWidth)
{
    SetWidth(100);
    const tova_pix span = StyledSpan([](TEditorInlineStyle* s) { s->fMargin[TOVA_EDITOR_SIDE_LEFT] = -30; });
    tova_pix open = tova_pix_nil, close = tova_pix_nil;
    AddSpan(span, "ab", &open, &close);
    Close();
    const tova_pix text = TTree_Next(&fEditor.fTree, open);
    struct Row {
        int32_t fAlign, fX;
    } rows[] = {{TOVA_STYLE_ENUM_LEFT, -30}, {TOVA_STYLE_ENUM_CENTER, 25}, {TOVA_STYLE_ENUM_RIGHT, 80}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fAlign);
        AlignBlock(r.fAlign);
        Wrap();
        EXPECT_EQ(Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, text)).fWord, r.fX);
    }
}

// Under screen-fit lines a paragraph of the root context wider than the
// view wraps within a screen's width, at its left, middle or right by its
// text-align; other paragraphs keep their whole width.
TEST_F(EditorWrapTest, ScreenFitLinesWrapAParagraphWiderThanTheViewWithinTheScreen)
{
    struct Row {
        const char* fName;
        int32_t fAlign;
        uint32_t fOptions;
        bool fRootContext;
        const char* fTexts;
        int32_t fX;  // of the first line
    } rows[] = {
        {"left", TOVA_STYLE_ENUM_LEFT, TOVA_PANE_OPT1_SCREEN_FIT, true, "aa bb cc|dd", 0},
        {"centred on the paragraph", TOVA_STYLE_ENUM_CENTER, TOVA_PANE_OPT1_SCREEN_FIT, true, "aa bb cc|dd", 110},
        {"at its right", TOVA_STYLE_ENUM_X_RIGHT, TOVA_PANE_OPT1_SCREEN_FIT, true, "aa bb cc|dd", 220},
        {"without the option", TOVA_STYLE_ENUM_LEFT, 0, true, "aa bb cc dd", 0},
        {"outside the root context", TOVA_STYLE_ENUM_LEFT, TOVA_PANE_OPT1_SCREEN_FIT, false, "aa bb cc dd", 0},
    };
    TPageLayout layout{};
    layout.fViewWidth = 100;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        Restart();
        fEditor.fPageLayout = &layout;
        fPane.fOptionWords[1] = r.fOptions;
        fEditor.fContextRoot = r.fRootContext ? TTree_Parent(&fEditor.fTree, fBase) : tova_pix_nil;
        TEditorBlockBoxStyle box;
        tova_pix field = tova_pix_nil;
        TPageEditor_CopyStyleEx(&fEditor, field, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        box.fTextAlign = r.fAlign;
        ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &box));
        Change<TEditorBlock>(fBlock, [&](TEditorBlock* b) { b->fBoxStyle = field; });
        SetWidth(300);
        AddText("aa bb cc dd");
        Close();
        Wrap();
        EXPECT_EQ(Texts(), r.fTexts);
        ASSERT_FALSE(Lines().empty());
        EXPECT_EQ(Lines()[0].fX, r.fX);
        fEditor.fContextRoot = tova_pix_nil;
        fEditor.fPageLayout = nullptr;
    }
    fPane.fOptionWords[1] = 0;
}

// A word too long for a screen-fit line already a whole screen wide stays
// where it is: below the float the line would be no wider.
TEST_F(EditorWrapTest, AnOverlongWordOnAWholeScreenLineStaysBesideAFloat)
{
    TPageLayout layout{};
    layout.fViewWidth = 100;
    fEditor.fPageLayout = &layout;
    fPane.fOptionWords[1] = TOVA_PANE_OPT1_SCREEN_FIT;
    fEditor.fContextRoot = TTree_Parent(&fEditor.fTree, fBase);
    const TRect floated{200, 0, 100, 20};
    ASSERT_TRUE(TPageEditor_AddFloat(&fEditor, fBase, &floated, TOVA_EDITOR_FLOAT_SIDE_LEFT + 1));  // a right float
    SetWidth(300);
    AddText("aaaaaaaaaaaa");
    Close();
    Wrap();
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].fY, 0);
    fEditor.fContextRoot = tova_pix_nil;
    fEditor.fPageLayout = nullptr;
    fPane.fOptionWords[1] = 0;
}

TEST_F(EditorWrapTest, TheFirstLineOfABlockStartsAtItsTextIndent)
{
    // Words of 20 px in lines of 50: "aa bb" fits a line, but not beside an indent of 20.
    struct Row {
        const char* fName;
        int32_t fIndent;
        bool fNoNegative, fSecondParagraph;
        std::string fLines;
        int32_t fFirstX;
    } const rows[] = {
        {"an indent pushes a word down", 20, false, false, "aa|bb cc", 20},
        {"a negative indent", -10, false, false, "aa bb|cc", -10},
        {"a negative indent the pane counts as 0", -10, true, false, "aa bb|cc", 0},
        {"a paragraph after another in its block", 20, false, true, "aa bb|cc", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Restart();
        fPane.fOptionWords[1] = row.fNoNegative ? uint32_t(TOVA_EDITOR_WRAP_NONEGATIVEINDENT) : 0u;
        ASSERT_TRUE(IndentBlock(row.fIndent));
        if (row.fSecondParagraph) {
            const tova_pix before = TPageEditor_NewParagraph(&fEditor, fBlock, fParagraph);
            ASSERT_NE(before, tova_pix_nil);
        }
        SetWidth(50);
        AddText("aa bb cc");
        Close();
        Wrap();
        EXPECT_EQ(Texts(), row.fLines);
        EXPECT_EQ(Lines()[0].fX, row.fFirstX);
    }
}

// An indent widens the widest a paragraph may be; a negative one narrows it,
// but never below its longest word, so that a table cell of the text is never
// asked to be wider at its narrowest than at its widest.
TEST_F(EditorWrapTest, ANegativeIndentMeasuresNoParagraphNarrowerThanItsLongestWord)
{
    struct Row {
        int32_t fIndent, fMinimum, fMaximum;
    } const rows[] = {
        {20, 40, 90}, {0, 40, 70}, {-30, 40, 40}, {-48, 40, 40}, {INT32_MIN, 40, 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fIndent);
        Restart();
        ASSERT_TRUE(IndentBlock(row.fIndent));
        AddText("ab cdef");
        Close();
        int32_t minimum = -1, maximum = -1;
        ASSERT_TRUE(TPageEditor_MeasureParagraphWidths(&fEditor, fParagraph, nullptr, &minimum, &maximum, nullptr));
        EXPECT_EQ(std::make_pair(minimum, maximum), std::make_pair(row.fMinimum, row.fMaximum));
    }
}

// An indent near the largest length a page may give: the pen stops at the
// largest width instead of wrapping round, and every word is still on a line.
TEST_F(EditorWrapTest, AnIndentNearTheLargestLengthKeepsEveryWord)
{
    struct Row {
        int32_t fIndent, fFirstX, fRight;
    } const rows[] = {
        {INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MAX - 10, INT32_MAX - 10, INT32_MAX},
        {INT32_MIN, -INT32_MAX, 10},  // the line stands off to the left at the most negative x
    };
    for (const Row& row : rows) {
        const int32_t indent = row.fIndent;
        SCOPED_TRACE(indent);
        Restart();
        ASSERT_TRUE(IndentBlock(indent));
        SetWidth(50);
        AddText("aa bb cc");
        Close();
        // The paragraph stands inside its block: its lines' reach adds its x.
        Change<TEditorParagraph>(fParagraph, [](TEditorParagraph* p) { p->fX = 10; });
        const TPageEditorWrapRequest request = Wrap();
        std::string words = Texts();
        for (char& c : words)
            if (c == '|') c = ' ';
        EXPECT_EQ(words, "aa bb cc");
        EXPECT_EQ(Lines()[0].fX, row.fFirstX);
        EXPECT_EQ(request.fRight, row.fRight);
    }
}

// A paragraph below a top padding near the largest length, formatted in its
// block: the reach of its lines is reckoned without wrapping round.
TEST_F(EditorWrapTest, AParagraphBelowAHugePaddingIsFormatted)
{
    TEditorBlockBoxStyle box;
    tova_pix field = tova_pix_nil;
    TPageEditor_CopyStyleEx(&fEditor, field, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    box.fPadding[TOVA_EDITOR_SIDE_TOP] = INT32_MAX;
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &box));
    Change<TEditorBlock>(fBlock, [&](TEditorBlock* b) { b->fBoxStyle = field; });
    SetWidth(50);
    AddText("aa bb cc");
    Close();
    ASSERT_TRUE(TPageEditor_FormatSubtreeNow(&fEditor, fBase));
    std::string words = Texts();
    for (char& c : words)
        if (c == '|') c = ' ';
    EXPECT_EQ(words, "aa bb cc");
    EXPECT_GE(Get<TEditorParagraph>(fParagraph).fHeight, 0);
}

TEST_F(EditorWrapTest, TextInANowrapInlineKeepsTogetherWhileTheRestWraps)
{
    SetWidth(50);
    AddText("aa ");
    const tova_pix span = TPageEditor_NewInline(&fEditor, fInline, tova_pix_nil);
    StyleInline(span, [](TEditorInlineStyle* s) { s->fWhiteSpace = TOVA_STYLE_ENUM_NOWRAP; });
    tova_pix open = tova_pix_nil, close = tova_pix_nil;
    AddSpan(span, "bb cc dd", &open, &close);
    AddText(" ee ff");
    Close();
    Wrap();
    EXPECT_EQ(Texts(), "aa|bb cc dd|ee ff");
}

// Measured, a nowrap run is one unbreakable piece; the older handsets
// measure by the block's white-space alone and break inside the run, though
// they lay it out unbroken.
TEST_F(EditorWrapTest, TheOlderHandsetsMeasureANowrapRunByItsBlocksWhiteSpace)
{
    for (const auto& [rules, narrowest] : {std::pair{0u, 80}, {uint32_t(TOVA_EDITOR_OLDER_MEASURE_BLOCK_NOWRAP), 20}}) {
        SCOPED_TRACE(rules);
        Restart();
        fClass.fOlderLineRules = rules;
        SetWidth(50);
        AddText("aa ");
        const tova_pix span = StyledSpan([](TEditorInlineStyle* s) { s->fWhiteSpace = TOVA_STYLE_ENUM_NOWRAP; });
        tova_pix open = tova_pix_nil, close = tova_pix_nil;
        AddSpan(span, "bb cc dd", &open, &close);
        AddText(" ee ff");
        Close();
        int32_t minimum = -1, maximum = -1;
        ASSERT_TRUE(TPageEditor_MeasureParagraphWidths(&fEditor, fParagraph, nullptr, &minimum, &maximum, nullptr));
        EXPECT_EQ(std::make_pair(minimum, maximum), std::make_pair(narrowest, 170));
        Wrap();
        EXPECT_EQ(Texts(), "aa|bb cc dd|ee ff");
    }
    fClass.fOlderLineRules = 0;
}

// A space that ends a nowrap run and its line trails the line: it counts in
// neither the narrowest nor the widest width.
TEST_F(EditorWrapTest, ANowrapRunsClosingSpaceCountsInNeitherMeasure)
{
    const struct {
        const char* name;
        const char* span;
        const char* after;
        int32_t minimum, maximum;
    } rows[] = {
        {"space at the run's end, nothing after", "x y z ", "", 50, 50},
        {"space at the run's end, a word after", "x y z ", "ab", 80, 80},
        {"space at the run's end, a line break after", "x y z ", "<br>", 50, 50},
        {"no space", "x y z", "", 50, 50},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Restart();
        const tova_pix span = TPageEditor_NewInline(&fEditor, fInline, tova_pix_nil);
        StyleInline(span, [](TEditorInlineStyle* s) { s->fWhiteSpace = TOVA_STYLE_ENUM_NOWRAP; });
        tova_pix open = tova_pix_nil, close = tova_pix_nil;
        AddSpan(span, row.span, &open, &close);
        if (std::string(row.after) == "<br>")
            ASSERT_NE(TPageEditor_NewLineBreak(&fEditor, fParagraph, tova_pix_nil, fInline, TOVA_STYLE_ENUM_NONE),
                      tova_pix_nil);
        else if (*row.after)
            AddText(row.after);
        Close();
        int32_t minimum = 0, maximum = 0;
        ASSERT_TRUE(TPageEditor_MeasureParagraphWidths(&fEditor, fParagraph, nullptr, &minimum, &maximum, nullptr));
        EXPECT_EQ(minimum, row.minimum);
        EXPECT_EQ(maximum, row.maximum);
    }
    // A space that letter-spacing makes narrower than nothing gives no width back.
    Restart();
    StyleInline(fInline, [](TEditorInlineStyle* s) { s->fLetterSpacing = -15; });
    AddText("ab ");
    Close();
    int32_t minimum = -1, maximum = -1;
    ASSERT_TRUE(TPageEditor_MeasureParagraphWidths(&fEditor, fParagraph, nullptr, &minimum, &maximum, nullptr));
    EXPECT_EQ(std::make_pair(minimum, maximum), std::make_pair(0, 0));
}

TEST_F(EditorWrapTest, ListMarkersStandOutsideOrTakeTheirRoomInside)
{
    SetWidth(100);
    const tova_pix marker_inline = TPageEditor_NewInline(&fEditor, fInline, tova_pix_nil);
    const tova_pix marker = TPageEditor_NewMarker(&fEditor, fParagraph, tova_pix_nil, marker_inline, 3, tova_pix_nil);
    Change<TEditorMarker>(marker, [](TEditorMarker* m) { m->fListStyleType = TOVA_STYLE_ENUM_DECIMAL; });
    AddText("ab");
    Close();
    // "3." left of the content, the marker gap apart; the gap setting is held within 0 to 10.
    for (const auto& [gap, x] : {std::pair{0, -20}, {4, -24}, {50, -30}, {-3, -20}}) {
        fEditor.fMarkerGap = gap;
        Wrap();
        EXPECT_EQ(Get<TEditorMarker>(marker).fRect.fX, x) << gap;
    }
    EXPECT_EQ(Get<TEditorMarker>(marker).fRect.fWidth, 20);
    EXPECT_EQ(Lines()[0].fWidth, 20);
    // A page magnified twice widens the gap with it.
    fEditor.fMarkerGap = 4;
    fPane.fPage.fMagFlags = 0x1;
    fPane.fPage.fMagFactor[0] = 512;
    Wrap();
    EXPECT_EQ(Get<TEditorMarker>(marker).fRect.fX, -28);
    fPane.fPage.fMagFlags = 0;  // a factor the page does not use
    Wrap();
    EXPECT_EQ(Get<TEditorMarker>(marker).fRect.fX, -24);
    Change<TEditorMarker>(marker, [](TEditorMarker* m) { m->fWord |= 1u; });  // inside
    Wrap();
    EXPECT_EQ(Get<TEditorMarker>(marker).fRect.fX, 0);
    EXPECT_EQ(Lines()[0].fWidth, 40);
}

// A bullet is as big as the browser's glyph of it; without a glyph procedure
// it is a square half the text's height.
TEST_F(EditorWrapTest, ABulletMarkerIsTheSizeOfTheBrowsersGlyph)
{
    SetWidth(100);
    const tova_pix marker_inline = TPageEditor_NewInline(&fEditor, fInline, tova_pix_nil);
    const tova_pix marker = TPageEditor_NewMarker(&fEditor, fParagraph, tova_pix_nil, marker_inline, 1, tova_pix_nil);
    AddText("ab");
    Close();
    Wrap();
    EXPECT_EQ(Get<TEditorMarker>(marker).fRect.fWidth, 6);
    EXPECT_EQ(Get<TEditorMarker>(marker).fRect.fHeight, 6);
    auto browser = std::make_unique<TBrowser>();
    auto window = std::make_unique<TBrowserWindow>();
    window->fBrowser = browser.get();
    browser->fMarkerGlyphProc = [](TBrowser*, void*, int32_t type, int32_t* width, int32_t* height,
                                   int32_t* baseline) -> tova_bool {
        *width = type == TOVA_STYLE_ENUM_SQUARE ? 5 : 7;
        *height = 9;
        *baseline = 8;
        return tova_true;
    };
    fPane.fWindow = window.get();
    for (const auto& [type, width] : {std::pair{TOVA_STYLE_ENUM_DISC, 7}, {TOVA_STYLE_ENUM_SQUARE, 5}}) {
        SCOPED_TRACE(type);
        Change<TEditorMarker>(marker, [&](TEditorMarker* m) { m->fListStyleType = type; });
        Wrap();
        EXPECT_EQ(Get<TEditorMarker>(marker).fRect.fWidth, width);
        EXPECT_EQ(Get<TEditorMarker>(marker).fRect.fHeight, 9);
    }
    fPane.fWindow = nullptr;
}

// A bullet 12 wide: outside it hangs the whole gap left of the text, in
// every build; inside, the older handsets keep the gap after it too.
TEST_F(EditorWrapTest, AnInsideMarkerOfTheOlderHandsetsKeepsTheGapAfterIt)
{
    SetWidth(100);
    const tova_pix marker_inline = TPageEditor_NewInline(&fEditor, fInline, tova_pix_nil);
    const tova_pix marker = TPageEditor_NewMarker(&fEditor, fParagraph, tova_pix_nil, marker_inline, 1, tova_pix_nil);
    const tova_pix text = AddText("ab");
    Close();
    auto browser = std::make_unique<TBrowser>();
    auto window = std::make_unique<TBrowserWindow>();
    window->fBrowser = browser.get();
    browser->fMarkerGlyphProc = [](TBrowser*, void*, int32_t, int32_t* width, int32_t* height,
                                   int32_t* baseline) -> tova_bool {
        *width = 12;
        *height = 9;
        *baseline = 8;
        return tova_true;
    };
    fPane.fWindow = window.get();
    struct Row {
        const char* fName;
        uint32_t fRules;
        bool fInside;
        int32_t fGap;
        int32_t fMarkerX, fTextX, fLeft;
    } rows[] = {
        {"outside, gap 6", 0, false, 6, -18, 0, -18},
        {"outside, gap 6, older", TOVA_EDITOR_OLDER_MARKER_GAP, false, 6, -18, 0, -18},
        {"outside, gap 25 held at 10", TOVA_EDITOR_OLDER_MARKER_GAP, false, 25, -22, 0, -22},
        {"outside, gap -3 held at 0", TOVA_EDITOR_OLDER_MARKER_GAP, false, -3, -12, 0, -12},
        {"inside, gap 6", 0, true, 6, 0, 12, 0},
        {"inside, gap 6, older", TOVA_EDITOR_OLDER_MARKER_GAP, true, 6, 0, 18, 0},
        {"inside, gap 25, older", TOVA_EDITOR_OLDER_MARKER_GAP, true, 25, 0, 22, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fClass.fOlderLineRules = row.fRules;
        fEditor.fMarkerGap = row.fGap;
        Change<TEditorMarker>(marker, [&](TEditorMarker* m) {
            m->fWord = uint16_t(row.fInside ? m->fWord | 1u : m->fWord & ~1u);
        });
        const TPageEditorWrapRequest request = Wrap();
        EXPECT_EQ(Get<TEditorMarker>(marker).fRect.fX, row.fMarkerX);
        EXPECT_EQ(Get<TEditorMarker>(marker).fRect.fWidth, 12);
        EXPECT_EQ(Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, text)).fWord, row.fTextX);
        EXPECT_EQ(request.fLeft, row.fLeft);
    }
    // Measured, the inside marker with its gap is the narrowest the paragraph gets.
    fClass.fOlderLineRules = TOVA_EDITOR_OLDER_MARKER_GAP;
    fEditor.fMarkerGap = 6;
    int32_t minimum = 0, maximum = 0;
    ASSERT_TRUE(TPageEditor_MeasureParagraphWidths(&fEditor, fParagraph, nullptr, &minimum, &maximum, nullptr));
    EXPECT_EQ(std::make_pair(minimum, maximum), std::make_pair(20, 38));
    // A marker that shows nothing takes no gap either.
    Change<TEditorMarker>(marker, [](TEditorMarker* m) { m->fListStyleType = TOVA_STYLE_ENUM_NONE; });
    Wrap();
    EXPECT_EQ(Get<TEditorMarker>(marker).fRect.fWidth, 0);
    EXPECT_EQ(Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, text)).fWord, 0);
    fClass.fOlderLineRules = 0;
    fPane.fWindow = nullptr;
}

// Centring 100 pixels of text in 240 moves it by 70; the older handsets know
// only center and right, not the additional centring values.
TEST_F(EditorWrapTest, OnlyCenterAndRightMoveALineOfTheOlderHandsets)
{
    SetWidth(240);
    const tova_pix text = AddText("0123456789");
    Close();
    struct Row {
        int32_t fAlign;
        int32_t fMaster, fOlder;
    } rows[] = {
        {TOVA_STYLE_ENUM_LEFT, 0, 0},          {TOVA_STYLE_ENUM_CENTER, 70, 70},  {TOVA_STYLE_ENUM_RIGHT, 140, 140},
        {TOVA_STYLE_ENUM_X_CENTER, 70, 0},     {TOVA_STYLE_ENUM_X_RIGHT, 140, 0},
    };
    for (const Row& r : rows) {
        for (const uint32_t rules : {0u, uint32_t(TOVA_EDITOR_OLDER_ALIGN)}) {
            SCOPED_TRACE(testing::Message() << r.fAlign << (rules ? " older" : " master"));
            fClass.fOlderLineRules = rules;
            AlignBlock(r.fAlign);
            Wrap();
            EXPECT_EQ(Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, text)).fWord,
                      rules ? r.fOlder : r.fMaster);
        }
    }
    // A line wider than its room stays where it starts.
    fClass.fOlderLineRules = TOVA_EDITOR_OLDER_ALIGN;
    EXPECT_EQ(TPageEditor_AlignLineShift(&fEditor, TOVA_STYLE_ENUM_CENTER, 240 - 250), 0);
    EXPECT_EQ(TPageEditor_AlignLineShift(&fEditor, TOVA_STYLE_ENUM_CENTER, 240 - 100), 70);
    fClass.fOlderLineRules = 0;
}

TEST_F(EditorWrapTest, SpacesDroppedAtATextsHeadAreNotDrawn)
{
    // Each text is 10 px a byte; `fXs` is each fragment's x on its line, so a kept space shows as 10.
    struct Row {
        const char* fName;
        int32_t fWhiteSpace, fWidth;
        std::vector<std::string> fTexts;
        std::string fLines;
        std::vector<int32_t> fXs;
    } const rows[] = {
        {"spaces at the block's first line", TOVA_STYLE_ENUM_NORMAL, 100, {"  ab cd"}, "ab cd", {0}},
        {"spaces after a wrap", TOVA_STYLE_ENUM_NORMAL, 30, {"ab   cd"}, "ab|cd", {0, 0}},
        {"a text after a text's last space", TOVA_STYLE_ENUM_NORMAL, 100, {"ab ", " cd"}, "ab cd", {0, 30}},
        {"a text of nothing but spaces at the head", TOVA_STYLE_ENUM_NORMAL, 100, {"  ", "ab"}, "ab", {0, 0}},
        {"pre keeps its spaces", TOVA_STYLE_ENUM_PRE, 100, {"  ab"}, "  ab", {0}},
        {"nowrap still drops them", TOVA_STYLE_ENUM_NOWRAP, 30, {" ab cd"}, "ab cd", {0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Restart();
        StyleInline(fInline, [&](TEditorInlineStyle* s) { s->fWhiteSpace = row.fWhiteSpace; });
        SetWidth(row.fWidth);
        for (const std::string& text : row.fTexts) AddText(text);
        Close();
        Wrap();
        EXPECT_EQ(Texts(), row.fLines);
        std::vector<int32_t> xs;
        for (const Line& l : Lines()) {
            for (tova_pix i = l.fFirst; i; i = TPageEditor_NextFlowItem(&fEditor, i)) {
                if (TPageEditor_ItemTypeID(&fEditor, i) == TOVA_EDITOR_TYPEID_TEXTFRAGMENT)
                    xs.push_back(Get<TEditorTextFragment>(i).fWord);
                if (i == l.fLast) break;
            }
        }
        EXPECT_EQ(xs, row.fXs);
    }
}

TEST_F(EditorWrapTest, AFlowOfNothingButSpacesMakesNoLine)
{
    struct Row {
        const char* fName;
        bool fSpan, fBreak;
        std::string fText;
        size_t fLines;
        int32_t fHeight;
        bool fBlankTail;
    } const rows[] = {
        {"spaces alone", false, false, "   ", 0, 0, true},
        {"a span of spaces", true, false, " ", 0, 0, true},
        {"text before spaces", false, false, "ab  ", 1, 12, false},
        {"a line break alone", false, true, "", 1, 12, false},
        {"spaces after a line break", false, true, " ", 1, 12, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        // Each row starts on a fresh editor; the fixture's own set-up made the first.
        Restart();
        SetWidth(100);
        if (row.fBreak) {
            ASSERT_NE(TPageEditor_NewLineBreak(&fEditor, fParagraph, tova_pix_nil, fInline, TOVA_STYLE_ENUM_NONE),
                      tova_pix_nil);
        }
        if (row.fSpan) {
            const tova_pix span = TPageEditor_NewInline(&fEditor, fInline, tova_pix_nil);
            tova_pix open = tova_pix_nil, close = tova_pix_nil;
            AddSpan(span, row.fText, &open, &close);
        } else if (!row.fText.empty()) {
            AddText(row.fText);
        }
        Close();
        Wrap();
        EXPECT_EQ(Lines().size(), row.fLines);
        const TEditorParagraph p = Get<TEditorParagraph>(fParagraph);
        EXPECT_EQ(p.fHeight, row.fHeight);
        EXPECT_EQ((p.fParaFlag & TOVA_EDITOR_PARA_BLANK_TAIL) != 0, row.fBlankTail);
        EXPECT_EQ(TPageEditor_IsParagraphEmpty(&fEditor, fParagraph) != 0, row.fLines == 0);
    }
}

TEST_F(EditorWrapTest, LinesAreAsHighAsTheLineHeightWithTheTextInTheMiddle)
{
    // The test font: 12 px from the top of its glyphs to the baseline, nothing below.
    struct Row {
        int32_t fLineHeight;
        int32_t fHeight, fTextY;
    } const rows[] = {{-1, 12, 0}, {30, 30, 9}, {31, 31, 9}, {8, 8, -2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fLineHeight);
        Restart();
        StyleInline(fInline, [&](TEditorInlineStyle* s) { s->fLineHeight = row.fLineHeight; });
        SetWidth(30);
        const tova_pix text = AddText("aa bb");
        ASSERT_NE(TPageEditor_NewLineBreak(&fEditor, fParagraph, tova_pix_nil, fInline, TOVA_STYLE_ENUM_NONE),
                  tova_pix_nil);
        ASSERT_NE(TPageEditor_NewLineBreak(&fEditor, fParagraph, tova_pix_nil, fInline, TOVA_STYLE_ENUM_NONE),
                  tova_pix_nil);
        Close();
        Wrap();
        // Two lines of text, then one that holds the second break alone.
        const std::vector<Line> lines = Lines();
        ASSERT_EQ(lines.size(), 3u);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].fY, int32_t(i) * row.fHeight);
            EXPECT_EQ(lines[i].fHeight, row.fHeight);
        }
        EXPECT_EQ(Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, text)).fLineY, row.fTextY);
        EXPECT_EQ(Get<TEditorTextFragment>(TTree_LastChild(&fEditor.fTree, text)).fLineY, row.fHeight + row.fTextY);
    }
}

// The records of inlines whose font stands 12 px above the baseline, as the
// text source measures its text.
void TwelvePixelFont(TEditorInlineStyle* s)
{
    s->fPageFont = tova_pix(1);  // stands for a depot font: only the metrics are read
    s->fAscent = 12;
    s->fDescent = 0;
}

TEST_F(EditorWrapTest, AnInlineStandsAboveOrBelowTheBaselineByItsVerticalAlignment)
{
    // Text of 12 px above the baseline, in the root inline and in a span of the same font.
    struct Row {
        int32_t fAlign, fLength;
        int32_t fHeight, fRootY, fSpanY;
    } const rows[] = {
        {TOVA_STYLE_ENUM_BASELINE, 0, 12, 0, 0},  {TOVA_STYLE_ENUM_SUPER, 0, 17, 5, 0},
        {TOVA_STYLE_ENUM_SUB, 0, 19, 0, 7},       {TOVA_STYLE_ENUM_MIDDLE, 0, 15, 0, 3},
        {TOVA_STYLE_ENUM_TEXT_TOP, 0, 12, 0, 0},  {TOVA_STYLE_ENUM_ANON, 4, 16, 4, 0},
        {TOVA_STYLE_ENUM_ANON, -3, 15, 0, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.fAlign << " " << row.fLength);
        Restart();
        SetWidth(200);
        const tova_pix root_text = AddText("x");
        StyleInline(fInline, TwelvePixelFont);
        const tova_pix span = TPageEditor_NewInline(&fEditor, fInline, tova_pix_nil);
        StyleInline(span, [&](TEditorInlineStyle* s) {
            TwelvePixelFont(s);
            s->fVerticalAlign = row.fAlign;
            s->fVerticalAlignLength = row.fLength;
            TPageEditor_ReplacedVerticalAlign(&fEditor, span, fInline, s);
        });
        tova_pix open = tova_pix_nil, close = tova_pix_nil;
        AddSpan(span, "2", &open, &close);
        Close();
        Wrap();
        const std::vector<Line> lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].fHeight, row.fHeight);
        EXPECT_EQ(Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, root_text)).fLineY, row.fRootY);
        const tova_pix span_text = TTree_Next(&fEditor.fTree, open);
        EXPECT_EQ(Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, span_text)).fLineY, row.fSpanY);
    }
}

// A vertical-align length near the largest: the baseline's offset stops at
// the largest distance instead of wrapping round to the other side.
TEST_F(EditorWrapTest, AHugeVerticalAlignLengthStopsAtTheLargestOffset)
{
    // The parent's own baseline stands off the root's by as much again, the other way.
    const struct {
        int32_t fLength, fParentOffset;
    } rows[] = {{INT32_MAX, -5}, {-INT32_MAX, 5}};
    for (const auto& row : rows) {
        const int32_t length = row.fLength;
        SCOPED_TRACE(length);
        Restart();
        StyleInline(fInline, [&](TEditorInlineStyle* p) {
            TwelvePixelFont(p);
            p->fBaselineOffset = row.fParentOffset;
        });
        const tova_pix span = TPageEditor_NewInline(&fEditor, fInline, tova_pix_nil);
        TEditorInlineStyle s{};
        TwelvePixelFont(&s);
        s.fVerticalAlign = TOVA_STYLE_ENUM_ANON;
        s.fVerticalAlignLength = length;
        TPageEditor_ReplacedVerticalAlign(&fEditor, span, fInline, &s);
        EXPECT_EQ(s.fBaselineOffset, length > 0 ? -INT32_MAX : INT32_MAX);
    }
}

TEST_F(EditorWrapTest, NestedInlinesAddTheirVerticalAlignmentsUpTheChain)
{
    // Three spans one inside the other, each with a letter, in the font of the
    // row above: super raises a letter 5 px above its parent's, sub lowers it 7.
    auto shift = [](int32_t align) { return align == TOVA_STYLE_ENUM_SUPER ? -5 : align == TOVA_STYLE_ENUM_SUB ? 7 : 0; };
    const int32_t rows[][3] = {
        {TOVA_STYLE_ENUM_SUPER, TOVA_STYLE_ENUM_SUPER, TOVA_STYLE_ENUM_SUPER},
        {TOVA_STYLE_ENUM_SUPER, TOVA_STYLE_ENUM_SUB, TOVA_STYLE_ENUM_SUPER},
        {TOVA_STYLE_ENUM_SUB, TOVA_STYLE_ENUM_BASELINE, TOVA_STYLE_ENUM_SUPER},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row[0] << " " << row[1] << " " << row[2]);
        Restart();
        SetWidth(200);
        tova_pix texts[4] = {AddText("x")};
        StyleInline(fInline, TwelvePixelFont);
        tova_pix parent = fInline;
        tova_pix spans[3];
        for (int32_t level = 0; level < 3; ++level) {
            spans[level] = TPageEditor_NewInline(&fEditor, parent, tova_pix_nil);
            StyleInline(spans[level], [&](TEditorInlineStyle* st) {
                TwelvePixelFont(st);
                st->fVerticalAlign = row[level];
                TPageEditor_ReplacedVerticalAlign(&fEditor, spans[level], parent, st);
            });
            const tova_pix open = TPageEditor_NewOpenInline(&fEditor, fParagraph, tova_pix_nil, spans[level]);
            Change<TEditorInline>(spans[level], [&](TEditorInline* i) { i->fContent = open; });
            const int32_t start = int32_t(fText.size());
            fText += char('a' + level);
            texts[level + 1] = TPageEditor_NewText(&fEditor, fParagraph, tova_pix_nil, spans[level], start, 1);
            parent = spans[level];
        }
        for (int32_t level = 2; level >= 0; --level)
            ASSERT_NE(TPageEditor_NewCloseInline(&fEditor, fParagraph, tova_pix_nil, spans[level]), tova_pix_nil);
        Close();
        Wrap();
        ASSERT_EQ(Lines().size(), 1u);
        auto y = [&](int32_t level) { return Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, texts[level])).fLineY; };
        for (int32_t level = 1; level <= 3; ++level) EXPECT_EQ(y(level) - y(level - 1), shift(row[level - 1])) << level;
    }
}

TEST_F(EditorWrapTest, ATopOrBottomAlignedInlineStandsAgainstTheLineBoxsEdge)
{
    // Root text of 12 px in a line-height of 30 (its glyphs 9 px down), beside a
    // span of 12 px text that may hold an image 40 px high.
    struct Row {
        const char* fName;
        int32_t fAlign;
        int32_t fImage;  // height of an image in the span, 0 none
        int32_t fLineHeight, fRootY, fSpanY, fImageY;
    } const rows[] = {
        {"baseline: on the root's baseline", TOVA_STYLE_ENUM_BASELINE, 0, 30, 9, 9, 0},
        {"top: at the line's top", TOVA_STYLE_ENUM_TOP, 0, 30, 9, 0, 0},
        {"bottom: at the line's bottom", TOVA_STYLE_ENUM_BOTTOM, 0, 30, 9, 18, 0},
        {"top with a taller image: the line grows below the root", TOVA_STYLE_ENUM_TOP, 40, 40, 9, 28, 0},
        {"bottom with a taller image", TOVA_STYLE_ENUM_BOTTOM, 40, 40, 9, 28, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Restart();
        SetWidth(200);
        StyleInline(fInline, [](TEditorInlineStyle* s) { s->fLineHeight = 30; });
        const tova_pix root_text = AddText("x ");
        const tova_pix span = TPageEditor_NewInline(&fEditor, fInline, tova_pix_nil);
        StyleInline(span, [&](TEditorInlineStyle* s) { s->fVerticalAlign = row.fAlign; });
        tova_pix open = tova_pix_nil, close = tova_pix_nil;
        AddSpan(span, "y", &open, &close);
        tova_pix image = tova_pix_nil;
        if (row.fImage) {
            const tova_pix image_inline = TPageEditor_NewInline(&fEditor, span, tova_pix_nil);
            StyleInline(image_inline, [&](TEditorInlineStyle* s) {
                s->fAtomicWidth = 10;
                s->fAtomicHeight = row.fImage;
            });
            image = TPageEditor_NewImageItem(&fEditor, fParagraph, close, image_inline, tova_pix_nil);
        }
        Close();
        Wrap();
        const std::vector<Line> lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].fHeight, row.fLineHeight);
        EXPECT_EQ(Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, root_text)).fLineY, row.fRootY);
        const tova_pix span_text = TTree_Next(&fEditor.fTree, open);
        EXPECT_EQ(Get<TEditorTextFragment>(TTree_FirstChild(&fEditor.fTree, span_text)).fLineY, row.fSpanY);
        EXPECT_EQ(Get<TEditorOpenInline>(open).fRect.fY, row.fSpanY) << "the span's box goes with its text";
        if (image) {
            EXPECT_EQ(Get<TEditorReplaced>(image).fRect.fY, row.fImageY);
        }
    }
}

TEST_F(EditorWrapTest, GlyphsTallerThanTheLineHeightHangOutOfTheirLinesOrGrowThemUnderTheInkOption)
{
    // Glyphs of ascent 9 and descent 3 in a line-height of 6: 3 px past each edge.
    struct Row {
        const char* fName;
        bool fInkOption;
        int32_t fLineHeight, fSecondTextY;
        int32_t fAbove, fBelow;  // the paragraph's largest line hangs
        int32_t fTop, fBottom;   // the request's extents
    } const rows[] = {
        {"lines keep their line-height, glyphs hang out", false, 6, 3, 3, 3, 7, 25},
        {"the ink option grows the lines to the glyphs", true, 12, 12, 0, 0, 10, 34},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Restart();
        fPane.fOptionWords[4] = row.fInkOption ? uint32_t(TOVA_EDITOR_WRAP_INKEXTENTS) : 0u;
        Change<TEditorParagraph>(fParagraph, [](TEditorParagraph* p) { p->fY = 10; });
        SetWidth(20);
        StyleInline(fInline, [](TEditorInlineStyle* s) {
            s->fPageFont = tova_pix(1);  // stands for a depot font: only the metrics are read
            s->fAscent = 9;
            s->fDescent = 3;
            s->fLineHeight = 6;
        });
        const tova_pix text = AddText("ab cd");
        Close();
        const TPageEditorWrapRequest request = Wrap();
        const std::vector<Line> lines = Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].fY, row.fLineHeight);
        EXPECT_EQ(lines[1].fHeight, row.fLineHeight);
        const tova_pix second = TTree_Next(&fEditor.fTree, TTree_FirstChild(&fEditor.fTree, text));
        EXPECT_EQ(Get<TEditorTextFragment>(second).fLineY, row.fSecondTextY);
        const tova_pix hangs = Get<TEditorParagraph>(fParagraph).fOverhang;
        const TPageEditorParaInfoEx info = hangs ? Get<TPageEditorParaInfoEx>(hangs) : TPageEditorParaInfoEx{};
        EXPECT_EQ(std::make_pair(info.fMaxLineUnderhangHeight, info.fMaxLineOverhangHeight),
                  std::make_pair(row.fAbove, row.fBelow));
        EXPECT_EQ(std::make_pair(request.fTop, request.fBottom), std::make_pair(row.fTop, row.fBottom));
        // Wrapping again from the start keeps no hang of the lines it took apart.
        StyleInline(fInline, [](TEditorInlineStyle* s) { s->fLineHeight = 12; });
        Wrap();
        const TPageEditorParaInfoEx again = hangs ? Get<TPageEditorParaInfoEx>(hangs) : TPageEditorParaInfoEx{};
        EXPECT_EQ(again.fMaxLineUnderhangHeight + again.fMaxLineOverhangHeight, 0);
    }
}

TEST_F(EditorWrapTest, UnderNowrapTheLineOverflows)
{
    StyleInline(fInline, [](TEditorInlineStyle* s) {
        s->fWhiteSpace = TOVA_STYLE_ENUM_NOWRAP;
    });
    SetWidth(30);
    AddText("aa bb cc");
    Close();
    Wrap();
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].fWidth, 80);
}

// A nowrap run is as wide as the line it makes: the space that ends it is
// no more in its width than in the line's (a cell measured wider than its
// widest line was laid out a space too wide).
TEST_F(EditorWrapTest, UnderNowrapATextEndingInASpaceMeasuresAsWideAsItsLine)
{
    for (const char* text : {"aa bb ", "aa bb  ", "aa bb"}) {
        SCOPED_TRACE(text);
        Restart();
        StyleInline(fInline, [](TEditorInlineStyle* s) { s->fWhiteSpace = TOVA_STYLE_ENUM_NOWRAP; });
        AddText(text);
        Close();
        int32_t minimum = 0, maximum = 0;
        ASSERT_TRUE(TPageEditor_MeasureParagraphWidths(&fEditor, fParagraph, nullptr, &minimum, &maximum, nullptr));
        EXPECT_EQ(maximum, 50);
        EXPECT_EQ(minimum, 50);
    }
}

TEST_F(EditorWrapTest, NoLineBeginsWithAFullStop)
{
    // Hiragana a, i and the ideographic full stop, 20 px each: the stop does
    // not fit, may not begin a line, so "i" goes down with it.
    SetWidth(50);
    AddText("\x82\xA0\x82\xA2\x81\x42");
    Close();
    Wrap();
    EXPECT_EQ(Texts(), "\x82\xA0|\x82\xA2\x81\x42");
}

}  // namespace
