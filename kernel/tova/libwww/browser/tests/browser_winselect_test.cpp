// Text selection and in-page search on a laid-out page, through the window's
// and pane's public operations: select all, by a rectangle, the text with a
// byte limit, search forwards, backwards and on, clearing, and none arguments.
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_winselect.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

constexpr int32_t kUTF8 = 106;
constexpr int32_t kCharWidth = 7;  // every byte of the test fonts

// A page and the copy of its select-all.
struct PageText {
    const char* html;
    std::string text;
};

class BrowserWinSelectTest : public BrowserWithShownPageTest {
protected:
    // The selected text (in the page's own set unless one is asked), "<none>" for none.
    std::string Selected(int32_t charset = -1, int32_t limit = -1)
    {
        const TString text = TBrowser_WindowMakeSelectedTextStringWithLimit(&fBrowser, fWindow, charset, limit);
        return TakeStringText(text, "<none>");
    }
    // The copy of a select-all of the page, "<load failed>" when it does not load.
    std::string SelectedAllOf(const char* html)
    {
        if (!Load(html) || TBrowser_WindowSelectAllText(&fBrowser, fWindow) != 1) return "<load failed>";
        return Selected();
    }
    // The view rectangle of the first placed fragment of the text that holds `word`.
    TRect FragmentOf(const std::string& word)
    {
        TPageEditor* editor = Editor();
        TRect found{};
        const char* store = editor->fTextSource->fLockText(editor->fTextSource->fUser);
        (void)TPageEditor_WalkDown(editor, editor->fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(editor, pix) != TOVA_EDITOR_TYPEID_TEXTFRAGMENT) return 0;
            const TEditorTextFragment f = TPageEditor_CopyOf<TEditorTextFragment>(editor, pix);
            if (std::string(store + f.fStart, size_t(f.fLength)).find(word) == std::string::npos) return 0;
            int32_t x = 0, y = 0;
            (void)TPageEditor_LineItemOrigin(editor, TTree_Parent(&editor->fTree, pix), &x, &y);
            const TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
            found = TRect{x + f.fWord - layout->fScrollX, y + f.fLineY - layout->fScrollY, f.fWidth, 12};
            return 1;
        });
        editor->fTextSource->fUnlockText(editor->fTextSource->fUser);
        return found;
    }

};

const char kPage[] =
    "<html><body><p>Hello <b>wor</b>ld\n  again</p><p>Second<br>line</p>"
    "<table><tr><td>A</td><td>B</td></tr><tr><td>C</td></tr></table></body></html>";

// Select all gives the page's text with its paragraphs, line breaks and table
// rows on lines of their own and cells side by side; clearing empties it.
TEST_F(BrowserWinSelectTest, SelectAllGivesThePagesTextAndClearingEmptiesIt)
{
    ASSERT_TRUE(Load(kPage));
    EXPECT_EQ(TBrowser_WindowIsTextSelected(&fBrowser, fWindow), 0);
    EXPECT_EQ(Selected(), "<none>");
    fWakeUps = 0;
    EXPECT_EQ(TBrowser_WindowSelectAllText(&fBrowser, fWindow), 1);
    EXPECT_EQ(fWakeUps, 1);
    EXPECT_EQ(TBrowser_WindowIsTextSelected(&fBrowser, fWindow), 1);
    EXPECT_EQ(Selected(), "Hello world again\nSecond\nline\nA B\nC");
    EXPECT_EQ(Selected(TOVA_CHARSET_UTF_8), "Hello world again\nSecond\nline\nA B\nC") << "ASCII converts as it stands";
    TovaFailEachAllocation([&] { return Selected() != "<none>"; }, [] {});

    EXPECT_EQ(TBrowser_WindowClearTextSelection(&fBrowser, fWindow), 1);
    EXPECT_EQ(fWakeUps, 2);
    EXPECT_EQ(TBrowser_WindowIsTextSelected(&fBrowser, fWindow), 0);
    EXPECT_EQ(Selected(), "<none>");

    // A selection whose ends meet holds nothing.
    TPageEditor* editor = Editor();
    editor->fSelection[1] = editor->fSelection[0] = TPageEditorSelectionEnd{tova_pix_nil, {TOVA_DOWN, 0}};
    ASSERT_EQ(TBrowser_WindowSelectAllText(&fBrowser, fWindow), 1);
    editor->fSelection[1] = editor->fSelection[0];
    EXPECT_EQ(TBrowser_WindowIsTextSelected(&fBrowser, fWindow), 0);
    EXPECT_EQ(Selected(), "<none>");
}

// The copy of a select-all holds the text of boxes laid out apart from the
// flow (positioned or floated) where the document has it, between the texts
// around it; what a selection between two texts holds follows the document too.
TEST_F(BrowserWinSelectTest, TheCopyOfASelectAllHoldsTheTextOfBoxesOutOfTheFlowInDocumentOrder)
{
    const struct {
        const char* fBody;
        const char* fText;
    } rows[] = {
        {"<p>before</p><div style=\"position:absolute;top:50px\">apart</div><p>after</p>", "before\napart\nafter"},
        {"before<div style=\"position:absolute\">apart</div>after", "before\napart\nafter"},
        {"<div style=\"position:absolute\">only</div>", "only"},
        {"<p>one</p><div style=\"position:fixed;top:0\">fixed <b>bold</b></div><p>two</p>", "one\nfixed bold\ntwo"},
        {"<p>before<span style=\"float:left\">apart</span>after</p>", "before\napart\nafter"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fBody);
        ASSERT_TRUE(Load(std::string("<html><body>") + row.fBody + "</body></html>"));
        ASSERT_EQ(TBrowser_WindowSelectAllText(&fBrowser, fWindow), 1);
        EXPECT_EQ(Selected(), row.fText);
    }
}

// A rectangle of the view selects from the character under its left edge in
// the first text it meets to the one under its right edge in the last.
TEST_F(BrowserWinSelectTest, ARectangleSelectsTheCharactersItMeets)
{
    ASSERT_TRUE(Load(kPage));
    const TRect hello = FragmentOf("Hello"), second = FragmentOf("Second"), line = FragmentOf("line");
    ASSERT_GT(hello.fWidth, 0);
    ASSERT_GT(second.fY, hello.fY);
    const int32_t c = kCharWidth;
    struct Row {
        const char* name;
        TRect rect;
        const char* text;
    } rows[] = {
        {"inside one word", {hello.fX + 1 * c + 2, hello.fY + 2, 2 * c, 2}, "ell"},
        {"a right edge on a character's first column takes it", {hello.fX, hello.fY + 2, c + 1, 2}, "He"},
        {"a whole line", {0, hello.fY, 240, 1}, "Hello world again"},
        {"the rest of a line, in two texts", {hello.fX + 6 * c, hello.fY + 2, 240, second.fY - hello.fY}, "world again"},
        {"down into the next line", {0, hello.fY + 2, hello.fX + 2 * c, second.fY - hello.fY},
         "Hello world again\nSe"},
        {"over a line break", {line.fX + c, second.fY, 2 * c, line.fY - second.fY + 1}, "econd\nlin"},
        {"nothing but margin", {0, 0, 2, 2}, "<none>"},
        {"to the page's end, as far as a size can say", {hello.fX - 1, hello.fY + 2, INT_MAX, INT_MAX},
         "Hello world again\nSecond\nline\nA B\nC"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TBrowser_WindowSelectTextByRect(&fBrowser, fWindow, &row.rect), 1);
        EXPECT_EQ(Selected(), row.text);
    }
    EXPECT_EQ(TBrowser_PaneSelectTextByRect(&fBrowser, fRoot, &rows[0].rect), 1);
    EXPECT_EQ(Selected(), "ell");
}

// A byte limit ends the text on the last whole character within it, in the
// page's own set and in the set asked for.
TEST_F(BrowserWinSelectTest, ALimitCutsTheTextAtACharacterBoundary)
{
    // "A" and three kanji in Shift_JIS, two bytes each (three in UTF-8).
    ASSERT_TRUE(Load("<p>A\x93\xfa\x96\x7b\x8c\xea</p>"));
    ASSERT_EQ(TBrowser_WindowSelectAllText(&fBrowser, fWindow), 1);
    const std::string sjis = "A\x93\xfa\x96\x7b\x8c\xea", utf8 = "A\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";
    struct Row {
        int32_t charset, limit;
        std::string text;
    } rows[] = {
        {-1, -1, sjis}, {-1, 7, sjis}, {-1, 4, sjis.substr(0, 3)}, {-1, 2, "A"}, {-1, 0, ""},
        {TOVA_CHARSET_UTF_8, -1, utf8}, {TOVA_CHARSET_UTF_8, 6, utf8.substr(0, 4)}, {TOVA_CHARSET_UTF_8, 7, utf8.substr(0, 7)},
        {TOVA_CHARSET_UTF_8, 3, "A"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.charset) + " limit " + std::to_string(row.limit));
        EXPECT_EQ(Selected(row.charset, row.limit), row.text);
    }
}

// A copy that runs out of memory part way gives nothing, not the part it
// had: the user would paste a cut text believing it whole.
TEST_F(BrowserWinSelectTest, ACopyThatRunsOutOfMemoryGivesNothingRatherThanPartOfTheText)
{
    std::string page = "<p>";
    for (int i = 0; i < 200; ++i) page += "<b>word" + std::to_string(i) + "</b> and <i>more</i><br>";
    ASSERT_TRUE(Load(page + "</p>"));
    TPageEditor_SelectAll(Editor(), tova_false);
    const std::string whole = TakeStringText(TPageEditor_SelectionText(Editor(), "\n", -1), "<none>");
    ASSERT_GT(whole.size(), 2000u);
    // The tank filled but for room where the copy can start and not end.
    void* room = tova_std_memory_alloc(1200);
    ASSERT_NE(room, nullptr);
    std::vector<void*> filler;
    for (int32_t size = 1 << 16; size >= 8; size /= 2)
        while (void* block = tova_std_memory_alloc(size)) filler.push_back(block);
    tova_std_memory_free(room);
    const TString copy = TPageEditor_SelectionText(Editor(), "\n", -1);
    for (void* block : filler) tova_std_memory_free(block);
    const std::string got = TakeStringText(copy, "<none>");
    if (got != "<none>") {
        EXPECT_EQ(got, whole);
    }
}

// A line of selected text starts at its first character: the spaces that
// open it are dropped, unless its white-space is kept as it stands.
TEST_F(BrowserWinSelectTest, SelectedLinesDropTheSpacesThatOpenThem)
{
    const PageText rows[] = {
        {"<p>a<br> b</p>", "a\nb"},
        {"<p>a<br>  <b> b</b></p>", "a\nb"},
        {"<p>a <b>b</b></p>", "a b"},
        {"<pre>a\n  b</pre>", "a\n  b"},
        {"<pre>a<br>  b</pre>", "a\n  b"},
        {"<p>a</p><pre>  b</pre>", "a\n  b"},
    };
    for (const auto& row : rows) EXPECT_EQ(SelectedAllOf(row.html), row.text) << row.html;
}

// Each line break the text crosses is a line of the copy, so that the empty
// lines of two breaks in a row stay; a break that ends a paragraph is the
// paragraph's one line end.
TEST_F(BrowserWinSelectTest, EachLineBreakCrossedIsALineOfTheCopy)
{
    const PageText rows[] = {
        {"<p>one<br><br>three</p>", "one\n\nthree"},
        {"<p>a<br><br><br>b</p>", "a\n\n\nb"},
        {"<p>a<br><b><br>b</b></p>", "a\n\nb"},
        {"<p>a<br></p><p>b</p>", "a\nb"},
        {"<p>a<br><br></p><p>b</p>", "a\n\nb"},
        {"<p>a</p><br><p>b</p>", "a\nb"},
        {"<br><br>x", "x"},
    };
    for (const auto& row : rows) EXPECT_EQ(SelectedAllOf(row.html), row.text) << row.html;
}

// The caller's separator stands between lines whatever its length; cells of
// a row keep their one space.
TEST_F(BrowserWinSelectTest, TheSeparatorIsTheCallersOwn)
{
    ASSERT_TRUE(Load("<p>a<br> b</p><table><tr><td>c</td><td>d</td></tr></table>"));
    TPageEditor_SelectAll(Editor(), tova_false);
    for (const auto& [separator, text] : {std::pair{"<br>", "a<br>b<br>c d"}, std::pair{"", "abc d"}}) {
        SCOPED_TRACE(separator);
        const TString got = TPageEditor_SelectionText(Editor(), separator, -1);
        ASSERT_TRUE(got);
        std::string out(static_cast<const char*>(tova_std_vhandle_lock(got)), size_t(TString_Length(got)));
        tova_std_vhandle_unlock(got);
        tova_std_vhandle_free(got);
        EXPECT_EQ(out, text);
    }
}

// Searches in order, each from the selection the one before left: forwards
// on from the match, backwards to the one before it, with case, whole words
// and wrapping; a word split over two inline elements is found, one split
// over two paragraphs is not.
TEST_F(BrowserWinSelectTest, ASearchSelectsWhatItFindsAndTheNextGoesOn)
{
    ASSERT_TRUE(Load("<p>one cat, two <i>ca</i>ts, three CAT</p><p>scat</p><p>con</p><p>cat</p>"));
    constexpr uint32_t kBack = TOVA_EDITOR_FIND_BACKWARDS, kCase = TOVA_EDITOR_FIND_IGNORECASE,
                       kWord = TOVA_EDITOR_FIND_WHOLEWORD, kWrap = TOVA_EDITOR_FIND_WRAP,
                       kTop = TOVA_EDITOR_FIND_FROMSTART;
    struct Row {
        const char* pattern;
        uint32_t flags;
        int32_t found;
        const char* selected;  // the text around the selection after the search, the selection in []
    } rows[] = {
        {"cat", 0, 1, "one [cat], two"},
        {"cat", 0, 1, "two [cat]s, three"},  // across the italic part: "ca" + "ts"
        {"cat", 0, 1, "s[cat]"},              // the capital one is passed over
        {"cat", 0, 1, "[cat]"},               // in the last paragraph
        {"cat", 0, 0, "[cat]"},               // nothing after it: the selection stays
        {"cat", kWrap, 1, "one [cat], two"},  // wrapped round to the first
        {"cat", kCase, 1, "two [cat]s, three"},
        {"cat", kCase, 1, "three [CAT]"},
        {"cat", kBack, 1, "two [cat]s, three"},
        {"cat", kBack, 1, "one [cat], two"},
        {"cat", kBack, 0, "one [cat], two"},
        {"cat", kBack | kWrap, 1, "[cat]"},  // wrapped round to the last
        {"cat", kWord | kTop, 1, "one [cat], two"},
        {"cat", kWord, 1, "[cat]"},  // "cats" and "scat" are no whole words
        {"tc", kTop, 0, "[cat]"},    // never across paragraphs ("scat" / "con")
        {"three CAT", kTop, 1, "three CAT]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " flags " + std::to_string(row.flags) + " -> " + row.selected);
        fWakeUps = 0;
        EXPECT_EQ(TBrowser_WindowSearchText(&fBrowser, fWindow, row.pattern, -1, -1, row.flags), row.found);
        EXPECT_EQ(fWakeUps, row.found);
        const std::string expected = row.selected;
        const size_t open = expected.find('['), close = expected.find(']');
        EXPECT_EQ(Selected(), expected.substr(open == std::string::npos ? 0 : open + 1,
                                              close - (open == std::string::npos ? 0 : open + 1)));
    }
}

// A pattern in another set is found in the page's own; matches begin on
// characters, never on the second byte of one ("\x95\x5c" holds a backslash
// byte); ignoring case folds letters of any width, but characters apart from
// case stay apart (hiragana and katakana).
TEST_F(BrowserWinSelectTest, ASearchMatchesCharactersNotBytes)
{
    // Shift_JIS: A, two kanji, a backslash, a full-width A, a hiragana a.
    ASSERT_TRUE(Load("<p>A\x95\x5c\x93\xfa\\ \x82\x60 \x82\xa0</p>"));
    constexpr uint32_t kTop = TOVA_EDITOR_FIND_FROMSTART, kCase = TOVA_EDITOR_FIND_IGNORECASE;
    struct Row {
        const char* name;
        std::string pattern;
        int32_t charset;
        uint32_t flags;
        int32_t found;
        std::string selected;
    } rows[] = {
        {"UTF-8 pattern", "\xe6\x97\xa5", TOVA_CHARSET_UTF_8, 0, 1, "\x93\xfa"},
        {"the backslash", "\\", -1, kTop, 1, "\\"},
        {"no second one in a kanji", "\\", -1, 0, 0, "\\"},
        {"half a character", "\x95", -1, kTop, 0, "\\"},
        {"ASCII either case", "a", -1, kTop | kCase, 1, "A"},
        {"full-width either case", "\x82\x81", -1, kTop | kCase, 1, "\x82\x60"},
        {"full-width with case", "\x82\x81", -1, kTop, 0, "\x82\x60"},
        {"katakana for hiragana", "\x83\x41", -1, kTop | kCase, 0, "\x82\x60"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TBrowser_WindowSearchText(&fBrowser, fWindow, row.pattern.c_str(), int32_t(row.pattern.size()),
                                            row.charset, row.flags),
                  row.found);
        EXPECT_EQ(Selected(), row.selected);
    }
}

// A match outside the view is scrolled into it, and a pane search makes the
// pane the one the window's text operations use.
// A whole-word search that goes on after the selected character reads that
// character whole: a Shift_JIS one's second byte may be an ASCII letter's
// code (katakana a is 0x83 0x41), yet it is no letter before the word; an
// ASCII letter is one, in the same text or at the end of the one before.
TEST_F(BrowserWinSelectTest, AWholeWordSearchAfterTheSelectionReadsTheCharacterBeforeIt)
{
    const struct {
        const char* fBody;
        const char* fSelect;  // the first match of this is selected first
        const char* fFound;   // what the whole-word search for "cat" selects, case ignored
    } rows[] = {
        {"<p>\x83\x41" "cat dog</p>", "\x83\x41", "cat"},
        {"<p>xcat CAT</p>", "x", "CAT"},
        {"<p>ab<b>cat</b> CAT</p>", "b", "CAT"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fBody);
        ASSERT_TRUE(Load(row.fBody));
        ASSERT_EQ(TBrowser_WindowSearchText(&fBrowser, fWindow, row.fSelect, -1, -1, 0), 1);
        EXPECT_EQ(Selected(), row.fSelect);
        EXPECT_EQ(TBrowser_WindowSearchText(&fBrowser, fWindow, "cat", -1, -1,
                                            TOVA_EDITOR_FIND_WHOLEWORD | TOVA_EDITOR_FIND_IGNORECASE),
                  1);
        EXPECT_EQ(Selected(), row.fFound);
    }
}

TEST_F(BrowserWinSelectTest, ASearchBringsTheMatchIntoView)
{
    std::string html = "<html><body>";
    for (int32_t i = 0; i < 80; ++i) html += "<p>line</p>";
    ASSERT_TRUE(Load(html + "<p>needle</p></body></html>"));
    const TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_GT(layout->fCanvasHeight, 2 * layout->fViewHeight);
    ASSERT_EQ(layout->fScrollY, 0);
    EXPECT_EQ(TBrowser_PaneSearchText(&fBrowser, fRoot, "needle", 6, -1, 0), 1);
    EXPECT_EQ(fWindow->fTextPane, fRoot);
    EXPECT_GT(layout->fScrollY, 0);
    EXPECT_EQ(fRoot->fScrollY, layout->fScrollY) << "the pane's own word follows";
    const TRect shown = FragmentOf("needle");
    EXPECT_GE(shown.fY, 0);
    EXPECT_LE(shown.fY + shown.fHeight, layout->fViewHeight);
    EXPECT_EQ(Selected(), "needle");
    const int32_t y = layout->fScrollY;
    EXPECT_EQ(TBrowser_WindowSearchText(&fBrowser, fWindow, "needle", -1, -1, TOVA_EDITOR_FIND_WRAP), 1);
    EXPECT_EQ(layout->fScrollY, y) << "a match in view stays where it is";
    EXPECT_EQ(TBrowser_WindowSearchText(&fBrowser, fWindow, "line", -1, -1, TOVA_EDITOR_FIND_FROMSTART), 1);
    EXPECT_EQ(layout->fScrollY, 0);
}

// The older handsets put the match's start at the middle of the view, on
// both axes, when the match does not show whole.
TEST_F(BrowserWinSelectTest, TheOlderHandsetsPutAMatchsStartAtTheMiddleOfTheView)
{
    std::string html = "<html><body>";
    for (int32_t i = 0; i < 80; ++i) html += "<p>line</p>";
    html += "<p>needle</p>";
    // Lines after it too: the view is not held at the page's end.
    for (int32_t i = 0; i < 80; ++i) html += "<p>line</p>";
    html += "</body></html>";
    for (const bool older : {true, false}) {
        SCOPED_TRACE(older ? "older" : "master");
        fBrowser.fPageClasses->fEditorClass.fOlderBoxes = older ? uint32_t(TOVA_EDITORCLASS_BOXES_DRAW) : 0u;
        ASSERT_TRUE(Load(html));
        const TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
        EXPECT_EQ(TBrowser_PaneSearchText(&fBrowser, fRoot, "needle", 6, -1, 0), 1);
        const TRect shown = FragmentOf("needle");
        const int32_t page_y = shown.fY + layout->fScrollY;
        // The master centres the whole match, 12 high.
        EXPECT_EQ(layout->fScrollY, page_y - layout->fViewHeight / 2 + (older ? 0 : 6));
        EXPECT_EQ(layout->fScrollX, 0);
    }
    fBrowser.fPageClasses->fEditorClass.fOlderBoxes = 0;
}

// A match far along a line wider than the view (pre text) is brought into
// the view, not the line's start; one at its start leaves the view where it is.
TEST_F(BrowserWinSelectTest, AMatchFarAlongAWideLineIsBroughtIntoView)
{
    // The match runs on from a bold part: its end lies in another text.
    const std::string line = std::string(300, 'a') + " needle " + std::string(300, 'b');
    ASSERT_TRUE(Load("<html><body><pre>" + std::string(300, 'a') + " <b>nee</b>dle " + std::string(300, 'b') +
                     "</pre></body></html>"));
    const TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_GT(layout->fCanvasWidth, 2 * layout->fViewWidth);
    struct Row {
        const char* pattern;
        size_t at;  // in the line
        bool scrolls;
    } rows[] = {{"needle", line.find("needle"), true},
                {"aaa", 0, false},
                {"needle bbb", line.find("needle"), true},
                {"aaa nee", line.find("aaa nee"), true}};  // from far along the line's first text
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        TBrowser_PaneScrollTo(&fBrowser, fRoot, 0, 0);
        ASSERT_EQ(layout->fScrollX, 0);
        const int32_t line_x = FragmentOf("aaa").fX;
        ASSERT_EQ(TBrowser_PaneSearchText(&fBrowser, fRoot, row.pattern, -1, -1, TOVA_EDITOR_FIND_FROMSTART), 1);
        EXPECT_EQ(layout->fScrollX != 0, row.scrolls);
        const int32_t left = line_x + int32_t(row.at) * kCharWidth - layout->fScrollX;
        EXPECT_GE(left, 0);
        EXPECT_LE(left + int32_t(std::strlen(row.pattern)) * kCharWidth, layout->fViewWidth);
    }
}

// A match in a frame below the root's view: the frame shows it already, the
// root scrolls until the frame's part holding it shows.
std::map<uintptr_t, std::pair<int32_t, int32_t>> gPlaces;  // where each plate lies in its parent
tova_bool PlaceInParent(void* target, void*, int32_t kind, int32_t* outX, int32_t* outY)
{
    const auto found = gPlaces.find(reinterpret_cast<uintptr_t>(target));
    if (kind != kPanePosition_Parent || found == gPlaces.end()) return tova_false;
    *outX = found->second.first;
    *outY = found->second.second;
    return tova_true;
}

TEST_F(BrowserWinSelectTest, AMatchInAFrameBringsTheFrameIntoTheRootsView)
{
    std::string html = "<html><body>";
    for (int32_t i = 0; i < 80; ++i) html += "<p>line</p>";
    ASSERT_TRUE(Load(html + "</body></html>"));
    TBrowserPane* frame = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    ASSERT_NE(frame, nullptr);
    fRoot->fPlate = tova_handle{40};
    frame->fPlate = tova_handle{41};
    gPlaces = {{41, {0, 900}}};
    fDisplay.fWords[kAWSSlot_GetRelativePosition] = reinterpret_cast<void*>(PlaceInParent);
    ASSERT_TRUE(LoadPageText(frame, "<p>a needle</p>"));
    for (int32_t i = 0; i < 200 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
    }
    ASSERT_TRUE(TBrowserPane_PageLayout(frame) && TBrowserPane_PageLayout(frame)->fEditor.fContextRoot);
    // The frame's host area, 240 x 100.
    const TRect frameView{0, 0, 240, 100};
    TBrowserPane_SetViewRect(frame, &frameView);
    TPageLayout_SetHostSize(TBrowserPane_PageLayout(frame), 240, 100);
    ASSERT_EQ(fRoot->fScrollY, 0);

    EXPECT_EQ(TBrowser_PaneSearchText(&fBrowser, frame, "needle", -1, -1, 0), 1);
    EXPECT_EQ(frame->fScrollY, 0) << "the frame shows the match already";
    EXPECT_GT(fRoot->fScrollY, 900 - 320) << "the root brings the frame's part into view";
    EXPECT_LE(fRoot->fScrollY, 900);
    EXPECT_EQ(Selected(), "needle") << "the frame is the window's text pane now";
    fRoot->fPlate = frame->fPlate = tova_handle_nil;
}

// None for a window, pane, rectangle or pattern, or a pane without a page,
// does nothing, answers 0 or none and does not wake the host.
TEST_F(BrowserWinSelectTest, NoneArgumentsDoNothing)
{
    const TRect rect{0, 0, 240, 320};
    auto calls = [&](TBrowserWindow* window, TBrowserPane* pane, const TRect* area, const char* pattern) {
        std::vector<int32_t> results = {
            TBrowser_WindowClearTextSelection(&fBrowser, window),
            TBrowser_WindowIsTextSelected(&fBrowser, window),
            TBrowser_WindowSelectAllText(&fBrowser, window),
            TBrowser_WindowSelectTextByRect(&fBrowser, window, area),
            TBrowser_PaneSelectTextByRect(&fBrowser, pane, area),
            TBrowser_WindowSearchText(&fBrowser, window, pattern, -1, -1, 0),
            TBrowser_PaneSearchText(&fBrowser, pane, pattern, -1, -1, 0),
        };
        const TString text = TBrowser_WindowMakeSelectedTextString(&fBrowser, window, -1);
        results.push_back(text ? 1 : 0);
        if (text) tova_std_vhandle_free(text);
        return results;
    };
    const std::vector<int32_t> nothing(8, 0);
    EXPECT_EQ(calls(fWindow, fRoot, &rect, "x"), nothing) << "no page yet";
    ASSERT_TRUE(Load("<p>x</p>"));
    fWakeUps = 0;
    EXPECT_EQ(calls(nullptr, nullptr, &rect, "x"), nothing) << "no window or pane";
    // With a page only the calls without a rectangle or a pattern refuse:
    // clear (wakes), nothing selected then, select all (wakes), the text.
    const std::vector<int32_t> ran = {1, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(calls(fWindow, fRoot, nullptr, nullptr), ran);
    EXPECT_EQ(fWakeUps, 2);
    EXPECT_EQ(TBrowser_WindowSearchText(&fBrowser, fWindow, "", -1, -1, 0), 0) << "an empty pattern";
    EXPECT_EQ(TBrowser_WindowSearchText(&fBrowser, fWindow, "y", -1, -1, TOVA_EDITOR_FIND_WRAP), 0);
    EXPECT_EQ(fWakeUps, 2) << "nothing found: no wake";
}

// The matcher falls back within a match that runs across inline parts, and
// a backwards search finds the last of overlapping matches.
TEST_F(BrowserWinSelectTest, ASearchFallsBackAcrossPartsAndFindsOverlappingMatches)
{
    ASSERT_TRUE(Load("<p>a<i>a</i>ab x aaaa</p>"));
    TPageEditor* editor = Editor();
    ASSERT_TRUE(TPageEditor_Find(editor, "aab", -1, -1, TOVA_EDITOR_FIND_FROMSTART));
    EXPECT_EQ(Selected(), "aab");
    EXPECT_NE(editor->fSelection[0].fItem, editor->fSelection[1].fItem) << "from the italic part on";
    ASSERT_TRUE(TPageEditor_Find(editor, "aaa", -1, -1, TOVA_EDITOR_FIND_BACKWARDS | TOVA_EDITOR_FIND_TOEND));
    ASSERT_EQ(editor->fSelection[0].fItem, editor->fSelection[1].fItem);
    tova_pix text = tova_pix_nil;
    int32_t offset = 0;
    TPageEditor_PosToBox(editor, &editor->fSelection[0], &text, &offset);
    ASSERT_EQ(TPageEditor_ItemTypeID(editor, text), TOVA_EDITOR_TYPEID_TEXT);
    const int32_t start = TPageEditor_CopyOf<TEditorText>(editor, text).fStart;
    const int32_t length = TPageEditor_CopyOf<TEditorText>(editor, text).fLength;
    // " x aaaa": the later of the two matches in "aaaa" ends at the text's end.
    EXPECT_EQ(editor->fSelection[1].fOffsets[1], start + length);
    EXPECT_EQ(editor->fSelection[0].fOffsets[1], start + length - 3);
    // Forwards again from there: the overlapping match before it is not found after it.
    EXPECT_FALSE(TPageEditor_Find(editor, "aaa", -1, -1, 0));
}

// Positions of document nodes (an element before or after it, a text node
// at an offset) stand for their boxes when a selection is set or compared.
// Ends that are text boxes, not document nodes (a page laid out without
// them), select the text between them in page order, either way round.
TEST_F(BrowserWinSelectTest, TextBoxEndsSelectTheTextBetweenThem)
{
    ASSERT_TRUE(Load("<p>ab</p><p>cd</p><p>ef</p>"));
    TPageEditor* editor = Editor();
    std::vector<tova_pix> texts;
    (void)TPageEditor_WalkDown(editor, editor->fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_TEXT) texts.push_back(pix);
        return 0;
    });
    ASSERT_EQ(texts.size(), 3u);
    auto inside = [&](tova_pix text) {
        return TPageEditorSelectionEnd{text, {TOVA_DOWN, TPageEditor_CopyOf<TEditorText>(editor, text).fStart + 1}};
    };
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "focus first" : "anchor first");
        editor->fSelection[reversed ? 1 : 0] = inside(texts[0]);
        editor->fSelection[reversed ? 0 : 1] = inside(texts[1]);
        EXPECT_EQ(Selected(), "b\nc");
    }
}

TEST_F(BrowserWinSelectTest, ElementAndTextNodePositionsSelectTheirBoxes)
{
    ASSERT_TRUE(Load("<p>ab<b>cd</b>ef</p><p>gh</p>"));
    TPageEditor* editor = Editor();
    tova_pix cd = tova_pix_nil;
    const char* store = editor->fTextSource->fLockText(editor->fTextSource->fUser);
    (void)TPageEditor_WalkDown(editor, editor->fElementRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(editor, pix) != TOVA_EDITOR_TYPEID_TEXTNODE) return 0;
        const tova_pix box = TPageEditor_CopyOf<TEditorTextNode>(editor, pix).fBox;
        if (!box) return 0;
        const TEditorText t = TPageEditor_CopyOf<TEditorText>(editor, box);
        if (std::string(store + t.fStart, size_t(t.fLength)) != "cd") return 0;
        cd = pix;
        return 1;
    });
    editor->fTextSource->fUnlockText(editor->fTextSource->fUser);
    ASSERT_NE(cd, tova_pix_nil);
    const tova_pix cd_text = TPageEditor_CopyOf<TEditorTextNode>(editor, cd).fBox;
    const int32_t at = TPageEditor_CopyOf<TEditorText>(editor, cd_text).fStart;
    const tova_pix b = TTree_Parent(&editor->fTree, cd);
    const tova_pix p = TTree_Parent(&editor->fTree, b);
    ASSERT_EQ(TPageEditor_ItemTypeID(editor, b), TOVA_EDITOR_TYPEID_ELEMENT);
    const TPageEditorSelectionEnd before_b{b, {TOVA_DOWN, 0}}, after_b{b, {0, 0}};
    const TPageEditorSelectionEnd before_p{p, {TOVA_DOWN, 0}}, after_p{p, {0, 0}};
    const TPageEditorSelectionEnd in_cd{cd, {TOVA_DOWN, at + 1}}, cd_end{cd, {TOVA_DOWN, at + 2}};

    tova_pix box = tova_pix_nil;
    int32_t offset = -1;
    TPageEditor_PosToBox(editor, &in_cd, &box, &offset);
    EXPECT_EQ(box, cd_text);
    EXPECT_EQ(offset, at + 1);
    TPageEditor_PosToBox(editor, &after_p, &box, &offset);
    EXPECT_EQ(TPageEditor_ItemTypeID(editor, box), TOVA_EDITOR_TYPEID_BLOCK);
    EXPECT_EQ(offset, 1);
    TPageEditor_PosToBox(editor, &before_b, &box, &offset);
    EXPECT_EQ(TPageEditor_ItemTypeID(editor, box), TOVA_EDITOR_TYPEID_OPENINLINE);
    EXPECT_EQ(offset, 0);
    TPageEditor_PosToBox(editor, &after_b, &box, &offset);
    EXPECT_EQ(TPageEditor_ItemTypeID(editor, box), TOVA_EDITOR_TYPEID_CLOSEINLINE);
    EXPECT_EQ(offset, 1);

    struct Row {
        const char* name;
        TPageEditorSelectionEnd anchor, focus;
        const char* selected;
    } rows[] = {
        {"text node to after its element", in_cd, after_b, "d"},
        {"the element whole", before_b, after_b, "cd"},
        {"the paragraph whole", before_p, after_p, "abcdef"},
        {"from before the element to in its text", before_b, in_cd, "c"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TPageEditor_SetSelection(editor, &row.anchor, &row.focus, tova_false);
        EXPECT_EQ(Selected(), row.selected);
    }
    EXPECT_EQ(TPageEditor_ComparePos(editor, &before_b, &in_cd), 0);
    EXPECT_EQ(TPageEditor_ComparePos(editor, &in_cd, &before_b), 1);
    EXPECT_EQ(TPageEditor_ComparePos(editor, &after_b, &cd_end), 1) << "after the element is after all its text";
    EXPECT_EQ(TPageEditor_ComparePos(editor, &cd_end, &after_b), 0);
    EXPECT_EQ(TPageEditor_ComparePos(editor, &after_p, &after_b), 1);
}

}  // namespace

// A search runs on through the texts of a paragraph whatever their number:
// hundreds of links under one paragraph, a match through a dozen inline
// parts, found twice in a row, and texts whose boxes stand apart from the
// flow (a float, a positioned box) between the parts of a line.
TEST_F(BrowserWinSelectTest, ASearchRunsThroughManyTextsOfAParagraph)
{
    std::string links = "<p>";
    for (int i = 0; i < 300; ++i) links += "<a href=\"l" + std::to_string(i) + ".html\">link " + std::to_string(i) + "</a> ";
    links += "<b>ta</b>il</p>";
    std::string parts;
    for (int i = 0; i < 6; ++i) parts += "<b>a</b><i>b</i>";
    const std::string twice = "<p>x" + parts + " " + parts + "</p>";
    constexpr uint32_t kTop = TOVA_EDITOR_FIND_FROMSTART, kBack = TOVA_EDITOR_FIND_BACKWARDS | TOVA_EDITOR_FIND_TOEND;
    struct Row {
        const char* name;
        std::string page;
        const char* pattern;
        uint32_t flags;
        int32_t found;
        const char* selected;
    } rows[] = {
        {"through a link, a space and a bold part", links, "k 299 tail", kTop, 1, "k 299 tail"},
        {"the last link backwards", links, "link 29", kBack, 1, "link 29"},
        {"a dozen parts", twice, "abababababab", kTop, 1, "abababababab"},
        {"a dozen parts again", twice, "abababababab", 0, 1, "abababababab"},
        {"a dozen parts the third time", twice, "abababababab", 0, 0, "abababababab"},
        {"past a float", "<p>ab<span style=\"float:right\">cd</span>ef</p>", "ef", kTop, 1, "ef"},
        {"past a positioned box", "<p>ab<span style=\"position:absolute;top:90px\">cd</span>ef</p>", "ef", kTop, 1, "ef"},
        {"into a float", "<p>ab<span style=\"float:right\">cd</span>ef</p>", "bc", kTop, 0, "<none>"},
    };
    std::string loaded;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.page != loaded) {
            ASSERT_TRUE(Load(row.page));
            loaded = row.page;
        }
        EXPECT_EQ(TBrowser_WindowSearchText(&fBrowser, fWindow, row.pattern, -1, -1, row.flags), row.found);
        EXPECT_EQ(Selected(), row.selected);
    }
}
