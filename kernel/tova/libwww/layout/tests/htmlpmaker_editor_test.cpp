// HTML page maker into the layout editor: parsed pages become element items
// with their boxes, list markers with their numbers, the body box with the
// canvas marks, links with their event targets; an element that scripts
// reached first keeps its item, and text the page does not show gets none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_css_lookup.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/layout/tests/editor_document_support.h"
#include "tova/libwww/layout/tests/htmlpmaker_editor_support.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/layout/tests/htmlpmaker_target_probe.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

namespace {

// Feeds small pages to the page maker and checks the layout tree, boxes, styles, event targets and
// depot records that come out. The usual path is Make or MakeStyled, an answer of 1 for a finished
// page, then LayoutOf(Nth(tag)) to reach an element's item and from there its box, style or
// target. The plain fixture makes pages without style callbacks; the link colour fixture further
// down matches sheets through the depot's dictionary, so Sheet is called before the page is made.
// SeenOnly is the visited check that some cases install, true for a single 13-byte URL.
tova_bool SeenOnly(THTMLPageMaker*, TFixedString url) { return TFixedString_IsEqualSS(url, "http://h/seen", 13); }

TEST_F(HTMLPageMakerEditorTest, ElementsBecomeElementItemsWithBoxesUnderTheBody)
{
    ASSERT_EQ(Make("<head><title>T</title></head><body><div>a<p>b<br>c</p></div><span>d</span></body>"), 1);
    // Head and title leave no element item, br is an item without children inside p, and the
    // leading ? is the root item, which has no document node of its own.
    EXPECT_EQ(Elements(TTree_Root(&fEditor.fTree)), "?(body(div(p(br)),span))");
    EXPECT_EQ(Texts(), std::vector<std::string>({"a", "b", "c", "d"}));
    // Every laid-out element knows its item, and every box-making element has its box.
    for (const char* tag : {"body", "div", "p", "span"}) {
        SCOPED_TRACE(tag);
        // The tie is checked in both directions: LayoutOf goes from the document node to the item,
        // and fDocNode has to lead back to the same node.
        const tova_pix layout = LayoutOf(Nth(tag));
        ASSERT_NE(layout, tova_pix_nil);
        EXPECT_EQ(Get<TEditorElement>(layout).fDocNode, Nth(tag));
        EXPECT_NE(TPageEditor_ElementBoxPix(&fEditor, layout), tova_pix_nil);
    }
    // A paragraph's block is marked as a text block.
    const tova_pix p_box = TPageEditor_ElementBoxPix(&fEditor, LayoutOf(Nth("p")));
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, p_box), TOVA_EDITOR_TYPEID_BLOCK);
    EXPECT_TRUE(Get<TEditorBlock>(p_box).fBlockFlag & TOVA_EDITOR_BLOCK_TEXTBLOCK);
    // The div also holds text directly, the a before the paragraph, and still its block lacks the
    // mark, so holding text is not what sets it.
    EXPECT_FALSE(Get<TEditorBlock>(TPageEditor_ElementBoxPix(&fEditor, LayoutOf(Nth("div")))).fBlockFlag &
                 TOVA_EDITOR_BLOCK_TEXTBLOCK);
    // The text items are kept in the document's text items.
    const tova_pix first_text = TTree_FirstChild(&Outline()->fTree, Nth("div"));
    // The first child of the div in the document is the text a, so a text node is asked here and
    // not an element; a nonzero word 0 shows that the maker recorded something for it.
    EXPECT_NE(THTMLPageMaker_ElementWord(&fMaker, first_text, 0), 0u);
}

// Frontiers held and never let go still reach the document's end: the ends
// of the root let them go, so that the page is made as a whole.
TEST_F(HTMLPageMakerEditorTest, HeldFrontiersAreLetGoAtTheDocumentsEnd)
{
    Parse("<body><p>a</p><p>b</p></body>");
    // MakeParsed cannot be used here: it zeroes the maker and runs it in one go, while the holds
    // must be set after the maker is initialized and before its first step.
    fMaker = THTMLPageMaker{};
    fMaker.fEditor = &fEditor;
    ASSERT_TRUE(TPageMaker_Initialize(&fMaker.fBase, &fClass.fBase, fPage.Doc(), fPage.Pane()));
    THTMLPageMaker_HoldScanFrontier(&fMaker, tova_true);
    THTMLPageMaker_HoldStyleFrontier(&fMaker, tova_true);
    const int32_t answer = ProgressPageMaker(&fMaker.fBase);
    EXPECT_EQ(answer, 1);
    // Both hold counts must be back at 0 although nothing in the test released them. If one stayed
    // up, the answer would not be 1 or the second paragraph would be missing from the texts.
    EXPECT_EQ(fMaker.fPrimaryState.fScanHold, 0);
    EXPECT_EQ(fMaker.fPrimaryState.fStyleHold, 0);
    EXPECT_EQ(Texts(), std::vector<std::string>({"a", "b"}));
}

// The done step takes the editor's frames-changed mark and lets the frame
// layout finish a frameset page of its own pane, which formats the page whole
// (a view scrolled past the empty canvas comes back), but not one nested in a
// frameset, nor a page that is no frameset. Later steps of the done page
// finish nothing again.
TEST_F(HTMLPageMakerEditorTest, TheDoneStepFinishesTheFramesOfAFramesetPageOnce)
{
    // fNested puts the frameset-nest flag on the pane before the page is made. fFinished tells
    // whether the frame layout is expected to complete the page, which shows in the scroll
    // position.
    struct Row {
        const char* fName;
        const char* fHTML;
        bool fNested;
        bool fFinished;
    } const rows[] = {
        {"a frameset page", "<frameset cols='50%,50%'><frame src=a.html><frame src=b.html></frameset>", false, true},
        {"a frameset nested in a frameset", "<frameset rows='1,1'><frame src=a.html><frame src=b.html></frameset>",
         true, false},
        {"an inline frame", "<body><p>a<iframe src=a.html></iframe></p></body>", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        // Each row gets a fresh editor, depot and page. SetUp follows directly, so the fixture is
        // up again when the test framework runs its own TearDown after the last row.
        TearDown();
        SetUp();
        StartLayout(&fLayout);
        Parse(row.fHTML);
        TBrowserPane* pane = fPage.Pane();
        // The flag is set or cleared outright, so the row decides it whatever the pane held
        // before. The cast keeps the complement within the 32 bits of the flag word.
        pane->fPage.fFlags = row.fNested ? pane->fPage.fFlags | TOVA_PANE_FRAMESET_NEST
                                         : pane->fPage.fFlags & ~uint32_t(TOVA_PANE_FRAMESET_NEST);
        // The maker is set up by hand, because the frames-changed mark and the scroll position
        // have to be planted between its initialization and its first step.
        fMaker = THTMLPageMaker{};
        fMaker.fEditor = &fEditor;
        ASSERT_TRUE(TPageMaker_Initialize(&fMaker.fBase, &fClass.fBase, fPage.Doc(), fPage.Pane()));
        fEditor.fEditorFlag |= TOVA_EDITOR_FRAMESCHANGED;
        // A position of 500 lies past the empty canvas. Formatting the whole page brings it back
        // to 0, so the scroll position tells whether the format ran: 0 in the first row, still 500
        // in the other two.
        fLayout.fScrollY = 500;
        const int32_t answer = ProgressPageMaker(&fMaker.fBase);
        ASSERT_EQ(answer, 1);
        // The mark is taken in all three rows, also where no frames are finished, so it cannot
        // serve as the sign that a format ran.
        EXPECT_FALSE(fEditor.fEditorFlag & TOVA_EDITOR_FRAMESCHANGED);
        EXPECT_EQ(fLayout.fScrollY, row.fFinished ? 0 : 500);
        // Mark and scroll position are planted a second time. A done page still answers 1, but it
        // must leave both as they are; a step that finished the frames again would clear the mark
        // and pull the view back.
        fEditor.fEditorFlag |= TOVA_EDITOR_FRAMESCHANGED;
        fLayout.fScrollY = 500;
        EXPECT_EQ(TPageMaker_Progress(&fMaker.fBase), 1);
        EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FRAMESCHANGED) << "the done page is not finished again";
        EXPECT_EQ(fLayout.fScrollY, 500);
        pane->fPage.fFlags &= ~uint32_t(TOVA_PANE_FRAMESET_NEST);
    }
}

TEST_F(HTMLPageMakerEditorTest, AMadePageFormatsIntoLinesOnTheCanvas)
{
    // The layout is started before the page is made, so the view's width is known by the time the
    // text is broken into lines.
    StartLayout(&fLayout);
    ASSERT_EQ(Make("<p>The quick brown fox jumps over the lazy dog and runs far away</p><ul><li>one<li>two</ul>"), 1);
    // The maker sets the finished flag at the end of the page, before any explicit format; the
    // flag checked at the end belongs to the format that follows.
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_PAGEFINISHED);
    ASSERT_TRUE(FormatWithFixedText());
    // The sentence has 61 bytes, 488 px at 8 px each, and needs at least two lines on 240 px. Two
    // list items add one line each, which gives the least count of 4.
    const int32_t lines = LineCount();
    // The paragraph wraps on the 240 px view; each list item has its line.
    EXPECT_GE(lines, 4);
    // Four lines of 10 px each make the least canvas height of 40.
    EXPECT_GE(fLayout.fCanvasHeight, 40);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
}

// While the page is made its view is formatted at most once a second, not
// once the view is filled unless the pane forces it, and a frameset page only
// when the pane asks for it.
TEST_F(HTMLPageMakerEditorTest, TheInterimFormatRunsWhenDueAndTheViewIsNotFilledOrForced)
{
    StartLayout(&fLayout);
    // The page is finished first and the interim format is then called directly, so that the state
    // planted for each row alone decides whether it runs.
    ASSERT_EQ(Make("<p>one</p><p>two</p>"), 1);
    // The test clock stands still once it is set, so the time that the format stores can be
    // compared exactly with now + 1000.
    TovaTestClock::Set(0);
    const uint32_t now = tovaGetTickCountPeer();
    struct Row {
        const char* fName;
        int32_t fSinceLast;  // ms since the earliest time of the next format
        int32_t fViewHeight;
        int32_t fCanvasHeight;
        bool fForce, fFrameset, fFramesetOption;
        bool fRuns;
    } const rows[] = {
        {"due", 1, 160, 100, false, false, false, true},
        {"not yet due", 0, 160, 100, false, false, false, false},
        {"a view of no height", 1, 0, 100, false, false, false, false},
        {"the view is filled", 1, 160, 400, false, false, false, false},
        {"filled but forced", 1, 160, 400, true, false, false, true},
        {"a frameset page", 1, 160, 100, false, true, false, false},
        {"a frameset page the pane formats", 1, 160, 100, false, true, true, true},
    };
    TBrowserPane* pane = fPage.Pane();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        // Despite its name the field holds the earliest time of the next format. One ms before now
        // is due, while now itself is not yet due. The arithmetic is unsigned, so with a tick
        // count of 0 one ms earlier is 0xFFFFFFFF and still counts as past.
        fMaker.fLastFormatTime = now - uint32_t(row.fSinceLast);
        // With the scroll position at 0 the view is filled when the canvas reaches its height: 100
        // under 160 still leaves room, 400 does not. A height of 0 stops the format too.
        fLayout.fViewHeight = row.fViewHeight;
        fLayout.fCanvasHeight = row.fCanvasHeight;
        fLayout.fScrollY = 0;
        fLayout.fFlags |= TOVA_LAYOUT_VIEW_CURRENT;
        // Whole words are assigned instead of single bits, so nothing that an earlier row or the
        // making of the page left behind can take part in the choice.
        pane->fPage.fFlags2 = row.fForce ? uint32_t(TOVA_PANE_FLAGS2_FORMAT_FORCE) : 0u;
        pane->fPage.fOptions = row.fFramesetOption ? TOVA_PANE_OPTION_FRAMESET_INTERIM : 0u;
        fMaker.fFlag = row.fFrameset ? uint32_t(TOVA_HTMLPMAKER_FRAMESET) : 0u;
        // The answer is 1 whether a format ran or not, so the stored time is what tells them
        // apart: it moves to now + 1000 after a run and keeps the planted value otherwise.
        EXPECT_EQ(THTMLPageMaker_InterimFormat(&fMaker), 1);
        EXPECT_EQ(fMaker.fLastFormatTime, row.fRuns ? now + 1000 : now - uint32_t(row.fSinceLast));
        // A format uses the force up.
        EXPECT_EQ((pane->fPage.fFlags2 & TOVA_PANE_FLAGS2_FORMAT_FORCE) != 0, row.fForce && !row.fRuns);
    }
    // The words that the rows overwrote go back to 0, so that tearing down the pane and the maker
    // does not meet a planted force, option or frameset flag.
    pane->fPage.fFlags2 = 0;
    pane->fPage.fOptions = 0;
    fMaker.fFlag = 0;
}

// A wbr lets a line end inside a word; a rule is a box of its own that
// nothing after it goes into.
TEST_F(HTMLPageMakerEditorTest, AWordBreakLetsALineEndInsideAWordAndARuleHoldsNothing)
{
    // fLines is the number of lines after the format and fElements the nesting of the element
    // items. The first two rows have the same sixteen letters and differ in the wbr alone.
    struct Row {
        const char* fHTML;
        int32_t fLines;
        const char* fElements;
    } const rows[] = {
        {"<p>abcdefgh<wbr>ijklmnop</p>", 2, "?(body(p(wbr)))"},
        {"<p>abcdefghijklmnop</p>", 1, "?(body(p))"},
        {"<p>ab</p><hr>cd<hr>ef", 3, "?(body(p,hr,hr))"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fHTML);
        TearDown();
        SetUp();
        // At 8 px a byte the sixteen letters need 128 px and do not fit, while the eight letters
        // on either side of the wbr need 64. Without the wbr the word has no place to break and
        // overruns on one line.
        StartLayout(&fLayout, 100);
        ASSERT_EQ(Make(std::string("<body style='margin:0'>") + row.fHTML), 1);
        // In the last row both rules stand beside the paragraph and have nothing inside. The texts
        // cd and ef are no elements and so do not show here; with ab they give the three lines,
        // and the rules add none.
        EXPECT_EQ(Elements(TTree_Root(&fEditor.fTree)), row.fElements);
        // Sixteen bytes do not fit on 100 px.
        ASSERT_TRUE(FormatWithFixedText());
        EXPECT_EQ(LineCount(), row.fLines);
    }
}

// The white space the source puts after a tag collapses away at a line's start:
// each line's first text stands at its block's left edge, as much as pre keeps.
TEST_F(HTMLPageMakerEditorTest, EachLinesFirstTextStartsAtTheBlocksLeftEdge)
{
    StartLayout(&fLayout);
    ASSERT_EQ(Make("<body style='margin:0'><div>\nDiv text</div><p>\nP text</p><div>Line<br>\n  Lead</div>"
                   "<pre>  Pre</pre>"),
              1);
    // The format locks and unlocks the content through the text source by itself, so it is run
    // before the test takes its own lock for reading the fragments.
    ASSERT_TRUE(FormatWithFixedText());
    // Each line's first fragment with its x on the line.
    std::vector<std::string> firsts;
    const char* base = TPageOutline_LockContent(Outline());
    TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(&fEditor, pix) != TOVA_EDITOR_TYPEID_PARAGRAPH) return 0;
        // Lines do not hang under the paragraph itself but under its separate line root, so the
        // walk picks out paragraphs and goes through their lines here.
        for (tova_pix l = TTree_FirstChild(&fEditor.fTree, Get<TEditorParagraph>(pix).fLineRoot); l;
             l = TTree_Next(&fEditor.fTree, l)) {
            const TEditorLineRecord r = Get<TEditorLine>(l).fLine;
            // A line records its first and last item, and the items between are reached in flow
            // order. Openings of inlines and the like may come first, so the loop goes on until a
            // text fragment turns up.
            for (tova_pix i = r.fFirst; i; i = TPageEditor_NextFlowItem(&fEditor, i)) {
                if (TPageEditor_ItemTypeID(&fEditor, i) == TOVA_EDITOR_TYPEID_TEXTFRAGMENT) {
                    const TEditorTextFragment f = Get<TEditorTextFragment>(i);
                    firsts.push_back(std::string(base + f.fStart, size_t(f.fLength)) + "@" + std::to_string(f.fWord));
                    break;
                }
                // The end is tested after the item has been looked at, so that the last item is
                // examined too. Without the test the loop would run on into the next line and
                // report that line's text for this one.
                if (i == r.fLast) break;
            }
        }
        return 0;
    });
    TPageOutline_UnlockContent(Outline());
    // Line breaks after a tag, and the two spaces before Lead, are not part of the fragments. In
    // the pre the two spaces stay in the text, and the fragment still begins at 0.
    const std::vector<std::string> expected = {"Div text@0", "P text@0", "Line@0", "Lead@0", "  Pre@0"};
    EXPECT_EQ(firsts, expected);
}

TEST_F(HTMLPageMakerEditorTest, TablePartsGetTheTableItemsOfTheirDisplay)
{
    ASSERT_EQ(Make("<table><caption>c</caption><tr><td>a<td>b</table>"), 1);
    std::vector<int32_t> types;
    TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
        const int32_t id = TPageEditor_ItemTypeID(&fEditor, pix);
        // The comparison relies on the type numbers of the table items lying between those of the
        // table and the cell, the caption, body and row included.
        if (id >= TOVA_EDITOR_TYPEID_TABLE && id <= TOVA_EDITOR_TYPEID_TCELL)
            types.push_back(id);
        return 0;
    });
    // The source has no tbody tag, yet a body item stands between the table and its row. The cells
    // come last, in source order, because the walk goes down before it goes on.
    EXPECT_EQ(types, std::vector<int32_t>({TOVA_EDITOR_TYPEID_TABLE, TOVA_EDITOR_TYPEID_TCAPTION,
                                           TOVA_EDITOR_TYPEID_TBODY, TOVA_EDITOR_TYPEID_TROW,
                                           TOVA_EDITOR_TYPEID_TCELL, TOVA_EDITOR_TYPEID_TCELL}));
    EXPECT_EQ(Texts(), std::vector<std::string>({"c", "a", "b"}));
}

TEST_F(HTMLPageMakerEditorTest, TablePartsTakeTheirAttributesAndCellsWhatTheyHold)
{
    // The cells are counted in document order: 0 is the wide one, 1 holds a single space, 2 has
    // the nested table and 3 is the cell inside that table.
    ASSERT_EQ(Make("<!DOCTYPE html><body><table border frame=hsides><tr><td colspan=2 rowspan=0>wide</td></tr>"
                   "<tr><td> </td><td nowrap width=80><table><tr><td>x</td></tr></table></td></tr></table></body>"),
              1);
    const tova_pix table_box = TPageEditor_ElementBoxPix(&fEditor, LayoutOf(Nth("table")));
    // The element's own box is a wrapper and the table item is its last child. The type is checked
    // before the item is read as a table.
    const tova_pix table = TTree_LastChild(&fEditor.fTree, table_box);
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, table), TOVA_EDITOR_TYPEID_TABLE);
    const TEditorTable t = Get<TEditorTable>(table);
    EXPECT_EQ(TEditorTable_Word(&t, TOVA_EDITOR_TABLE_PARAM1), 40);
    EXPECT_EQ(TEditorTable_Word(&t, TOVA_EDITOR_TABLE_PARAM2), 6);
    auto cell_word = [&](int32_t nth, int32_t n) {
        const tova_pix box = TPageEditor_ElementBoxPix(&fEditor, LayoutOf(Nth("td", nth)));
        // The box of a td lies two levels below its cell item, so two steps up reach the item with
        // the spans and flags. A change in that nesting would make every check below read some
        // other item.
        const TEditorTCell c = Get<TEditorTCell>(TTree_Parent(&fEditor.fTree, TTree_Parent(&fEditor.fTree, box)));
        return TEditorTCell_Word(&c, n);
    };
    // A page with a doctype keeps a span of 0.
    EXPECT_EQ(cell_word(0, TOVA_EDITOR_TCELL_COLSPAN), 2);
    EXPECT_EQ(cell_word(0, TOVA_EDITOR_TCELL_ROWSPAN), 0);
    // The mask 0x780 picks out the bits about the cell's content. The cell with a word has 0x100
    // and the one with a mere space has 0x80, so white space does not count as text.
    EXPECT_EQ(cell_word(0, TOVA_EDITOR_TCELL_FLAGWORD) & 0x780, 0x100);
    EXPECT_EQ(cell_word(1, TOVA_EDITOR_TCELL_FLAGWORD) & 0x780, 0x80);
    // A nested table counts as text only with the cell analysis on (table display mode 2).
    EXPECT_EQ(cell_word(2, TOVA_EDITOR_TCELL_FLAGWORD) & 0x781, 0x1);
}

TEST_F(HTMLPageMakerEditorTest, WithTheCellAnalysisOnCellsTellTheirImagesAndWhetherTheyAreLarge)
{
    // A started depot with its class asks for the images as they are seen.
    TPageDepotClass images{};
    // The depot has to look started, with a class and a root for inclusions, before the page is
    // made, since the images are asked for while the maker goes over them.
    fDepot.fClass = &images;
    fDepot.fInclusionRoot = TTree_NewZeroItem(&fDepot.fTree, 4);
    ASSERT_NE(fDepot.fInclusionRoot, tova_pix_nil);
    fDepot.fFlag |= TOVA_DEPOT_STARTED;
    Parse("<body><table><tr><td><img src=a.png width=10 height=10></td><td><img src=b.png></td>"
          "<td><img src=c.png width=10 height=40></td><td><img src=d.png width=20 height=40></td></tr></table></body>");
    // The option lies in the pane and is read while the table is made, so it is set between
    // parsing and making.
    fPage.Pane()->fOptionWords[TOVA_PANE_TABLE_OPTION_WORD] = 2;
    ASSERT_EQ(MakeParsed(), 1);
    auto flags = [&](int32_t nth) {
        const tova_pix box = TPageEditor_ElementBoxPix(&fEditor, LayoutOf(Nth("td", nth)));
        const TEditorTCell c = Get<TEditorTCell>(TTree_Parent(&fEditor.fTree, TTree_Parent(&fEditor.fTree, box)));
        return TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_FLAGWORD) & 0x780;
    };
    // The bit 0x200 stands in all four cells, as each has an image. The bit 0x400 marks the large
    // ones: 20 by 40 has it and 10 by 40 has not, so a single long side is not enough. An image
    // without a size counts as large.
    EXPECT_EQ(flags(0), 0x200);          // 10 by 10
    EXPECT_EQ(flags(1), 0x200 | 0x400);  // no size given
    EXPECT_EQ(flags(2), 0x200);          // one side small
    EXPECT_EQ(flags(3), 0x200 | 0x400);
    // The inclusions are tidied while the depot still has its class. The class is a local
    // variable, and the fixture is torn down after it is gone, so the depot's pointer is cleared
    // before the test returns.
    TPageDepot_TidyInclusions(&fDepot, 0);
    fDepot.fClass = nullptr;
}

TEST_F(HTMLPageMakerEditorTest, InTableDisplayModeOneATablesCellsRunTogetherAsInlinesOfItsBlock)
{
    Parse("<body><table border><caption>c</caption><colgroup><col width=20></colgroup>"
          "<tr><td>a</td><th>b</th></tr></table></body>");
    // Mode 1 has to be chosen before the maker meets the table, for it decides which items are
    // made at all.
    fPage.Pane()->fOptionWords[TOVA_PANE_TABLE_OPTION_WORD] = 1;
    ASSERT_EQ(MakeParsed(), 1);
    int32_t table_items = 0;
    TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
        const int32_t id = TPageEditor_ItemTypeID(&fEditor, pix);
        // The range reaches up to the column group here, wider than in the tests with real tables,
        // so that a leftover column item would be counted as well.
        table_items += id >= TOVA_EDITOR_TYPEID_TABLE && id <= TOVA_EDITOR_TYPEID_TCOLGROUP ? 1 : 0;
        return 0;
    });
    EXPECT_EQ(table_items, 0);
    // Columns have nothing to show without a table grid, so in this mode they get no layout item
    // at all, not merely an item without a box.
    EXPECT_EQ(LayoutOf(Nth("col")), tova_pix_nil);
    EXPECT_EQ(LayoutOf(Nth("colgroup")), tova_pix_nil);
    const tova_pix table_box = TPageEditor_ElementBoxPix(&fEditor, LayoutOf(Nth("table")));
    // The table's own box is the block in this mode, not a wrapper with a table item as its last
    // child.
    EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, table_box), TOVA_EDITOR_TYPEID_BLOCK);
    EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, TPageEditor_ElementBoxPix(&fEditor, LayoutOf(Nth("caption")))),
              TOVA_EDITOR_TYPEID_BLOCK);
    // The cells are inlines of one paragraph of the table's block.
    const tova_pix a = TPageEditor_ElementBoxPix(&fEditor, LayoutOf(Nth("td")));
    const tova_pix b = TPageEditor_ElementBoxPix(&fEditor, LayoutOf(Nth("th")));
    // Both cells are inlines, the header cell like the plain one, and their texts still follow the
    // caption in source order.
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, a), TOVA_EDITOR_TYPEID_INLINE);
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, b), TOVA_EDITOR_TYPEID_INLINE);
    EXPECT_EQ(Texts(), std::vector<std::string>({"c", "a", "b"}));
}

TEST_F(HTMLPageMakerEditorTest, TitleScriptAndTextAfterTheBodyGetNoTextItems)
{
    ASSERT_EQ(Make("<html><head><title>T</title></head><body>x<script>s</script>y<title>t2</title>z</body></html>"),
              1);
    // Neither the script's s nor the title inside the body gives a text item, but the text around
    // them goes on. The three letters stay three items, since each is cut off from the next by an
    // element.
    EXPECT_EQ(Texts(), std::vector<std::string>({"x", "y", "z"}));
}

TEST_F(HTMLPageMakerEditorTest, ListMarkersCountFromTheListsStartAndTheItemsValues)
{
    ASSERT_EQ(Make("<ol start=5><li>a<li value=10>b<li>c<li value=-3>d</ol><ul><li>u</ul>"), 1);
    // The list starts at 5, b takes its value 10 and c goes on with 11. The value -3 is not read,
    // so d simply counts on to 12. The marker of the unordered list carries a number too, and its
    // count begins anew at 1.
    EXPECT_EQ(MarkerNumbers(), std::vector<int32_t>({5, 10, 11, 12, 1}));
}

TEST_F(HTMLPageMakerEditorTest, TheBodyBoxShowsWhatTheCanvasTookFromTheBody)
{
    ASSERT_EQ(Make("<body bgcolor=red>x"), 1);
    const tova_pix body_box = TPageEditor_ElementBoxPix(&fEditor, LayoutOf(Nth("body")));
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, body_box), TOVA_EDITOR_TYPEID_BLOCK);
    // The mask 0x1800 isolates the two bits that tell what the canvas took from the body, so other
    // flags of the block do not disturb the comparison.
    EXPECT_EQ(Get<TEditorBlock>(body_box).fBlockFlag & 0x1800u, TOVA_BODYBOX_BACKGROUND_FROM_BODY);
    // The canvas (the root element's style) has the body's background.
    TElementStyleRef root = Get<TEditorElement>(fEditor.fElementRoot).fDeclaredStyle;
    TStyleReader reader;
    TStyleReader_Open(&reader, &root, &fDepot.fElementStyle);
    EXPECT_EQ(TStyleReader_BackgroundColor(&reader), 0xFF0000u);
    TStyleReader_Close(&reader);
    EXPECT_EQ(fLayout.fCanvasColor, 0xFF0000u);
    // The body's box paints the background it gave away no more.
    EXPECT_TRUE(Get<TEditorBlock>(body_box).fBlockFlag & TOVA_EDITOR_BLOCK_BACKGROUND_ON_CANVAS);
}


// Attributes a later body tag brings to a laid-out body restyle it and the
// canvas in place: its background moves to the canvas, its text colour changes.
TEST_F(HTMLPageMakerEditorTest, LateBodyAttributesRestyleTheLaidOutBodyAndTheCanvas)
{
    ASSERT_EQ(Make("<body text=#000001>x"), 1);
    const tova_pix body = Nth("body");
    const tova_pix body_box = TPageEditor_ElementBoxPix(&fEditor, LayoutOf(body));
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, body_box), TOVA_EDITOR_TYPEID_BLOCK);
    // The style references are fetched from the items at each call, because restyling may put new
    // ones there. The first number is the canvas background and the second the body's text colour.
    auto colours = [&]() {
        TElementStyleRef root = Get<TEditorElement>(fEditor.fElementRoot).fDeclaredStyle;
        TElementStyleRef computed = Get<TEditorElement>(LayoutOf(body)).fComputedStyle;
        TStyleReader canvas, text;
        TStyleReader_Open(&canvas, &root, &fDepot.fElementStyle);
        TStyleReader_Open(&text, &computed, &fDepot.fElementStyle);
        const std::vector<uint32_t> out = {TStyleReader_BackgroundColor(&canvas), TStyleReader_Color(&text)};
        TStyleReader_Close(&text);
        TStyleReader_Close(&canvas);
        return out;
    };
    // Just the text colour is checked at this point, since the body has no background of its own
    // yet and the canvas colour would say nothing about it.
    ASSERT_EQ(colours()[1], 0x000001u);
    // Names and values are passed with their byte lengths: 7 for bgcolor, 4 for text and 7 for
    // each colour with its # sign. An answer of 0 means that the attribute was set.
    ASSERT_EQ(TNetDoc_SetAttribute(fPage.Doc(), body, nullptr, 0, nullptr, 0, "bgcolor", 7, "#ff0000", 7, 0), 0);
    ASSERT_EQ(TNetDoc_SetAttribute(fPage.Doc(), body, nullptr, 0, nullptr, 0, "text", 4, "#00ff00", 7, 0), 0);
    // Setting the attributes changes the document alone. The layout follows with this call, which
    // takes the maker that made the page, so that maker must still be up.
    ASSERT_TRUE(THTMLPageMaker_RestyleBody(&fMaker));
    EXPECT_EQ(colours(), (std::vector<uint32_t>{0xFF0000u, 0x00FF00u}));
    // The box index was taken before the restyling and is used again here, which shows that the
    // body kept its box and had its flags changed in place.
    EXPECT_EQ(Get<TEditorBlock>(body_box).fBlockFlag & 0x1800u, TOVA_BODYBOX_BACKGROUND_FROM_BODY);
}

TEST_F(HTMLPageMakerEditorTest, AnElementThatScriptsReachedFirstKeepsItsLayoutItem)
{
    Parse("<div id=a>x</div>");
    const tova_pix div = Nth("div");
    // This is the state a script leaves behind when it touches an element ahead of the layout: a
    // bare item and a target, with no box yet.
    const tova_pix early = TPageEditor_NewStyleExItem(&fEditor, div);
    ASSERT_NE(early, tova_pix_nil);
    const tova_pix target = TPageEditor_ElementEventTarget(&fEditor, early, div);
    ASSERT_NE(target, tova_pix_nil);
    // The document node has to carry the early item before the maker runs, since the maker finds
    // an existing item through it. The record may be touched between lock and unlock alone.
    auto* data = static_cast<TOutlineItem*>(TTree_LockItem(&Outline()->fTree, div));
    data->uElement.fEditorElement = early;
    TTree_UnlockItem(&Outline()->fTree, div);

    ASSERT_EQ(MakeParsed(), 1);
    // The item is the same and has a box now, and its target was not replaced. The element string
    // shows a single div, so no second item was made beside the early one.
    EXPECT_EQ(LayoutOf(div), early);
    EXPECT_NE(TPageEditor_ElementBoxPix(&fEditor, early), tova_pix_nil);
    EXPECT_EQ(Get<TEditorElement>(early).fEventTarget, target);
    EXPECT_EQ(Elements(TTree_Root(&fEditor.fTree)), "?(body(div))");
}

// A target that a script made before the element was laid out learns what
// box the element got: its focus ring goes round a block, or by its line.
TEST_F(HTMLPageMakerEditorTest, AnEarlyEventTargetLearnsTheBoxItsElementGot)
{
    // Two bits are compared together: one says that there is a box, the other that the box is a
    // block. A span gets an inline box and so has just the first.
    constexpr uint32_t kBoxBits = TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_BLOCKBOX;
    const struct {
        const char* fTag;
        uint32_t fBits;
    } rows[] = {{"div", kBoxBits}, {"span", TOVA_EVENTTARGET_HASBOX}};
    Parse("<div>x</div><span>y</span>");
    tova_pix targets[2] = {};
    // Both early items are made before the one run of the maker, because a run goes over the whole
    // page and would lay out the span along with the div.
    for (int32_t i = 0; i < 2; ++i) {
        const tova_pix node = Nth(rows[i].fTag);
        const tova_pix early = TPageEditor_NewStyleExItem(&fEditor, node);
        ASSERT_NE(early, tova_pix_nil);
        targets[i] = TPageEditor_ElementEventTarget(&fEditor, early, node);
        ASSERT_NE(targets[i], tova_pix_nil);
        // Without this check a target that had the bits from the start would pass, and nothing
        // would be shown about what making the page adds.
        ASSERT_EQ(ProbeEventTarget(&fDepot, targets[i]).fFlag & kBoxBits, 0u) << "no box yet";
        auto* data = static_cast<TOutlineItem*>(TTree_LockItem(&Outline()->fTree, node));
        data->uElement.fEditorElement = early;
        TTree_UnlockItem(&Outline()->fTree, node);
    }
    ASSERT_EQ(MakeParsed(), 1);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(ProbeEventTarget(&fDepot, targets[i]).fFlag & kBoxBits, rows[i].fBits) << rows[i].fTag;
}

TEST_F(HTMLPageMakerEditorTest, LinksGetEventTargetsWithTheirVisitedState)
{
    // The visited check belongs to the class and not to the maker, so it survives the zeroing of
    // the maker in MakeParsed. It compares whole URLs, so the base element is needed for the short
    // href to match.
    fClass.fLinkVisited = SeenOnly;
    Parse("<base href='http://h/'><a href=new tabindex=3 accesskey=' k '>n</a><a href=seen accesskey=kk>s</a>"
          "<a name=plain>p</a><a href=back tabindex=-2>b</a>");
    ASSERT_EQ(MakeParsed(), 1);
    // Of the four anchors one has tabindex 3, one has -2 and two have none. Zero and negative
    // numbers do not add to the count. The anchor with -2 is there for this check and has no row
    // below.
    EXPECT_EQ(fDepot.fPositiveTabIndexes, 1) << "only the positive tab index counts";
    struct Row {
        int32_t fNth;
        uint32_t fTargetFlags;  // of 0x401 | 0x800
        uint16_t fMarks;
        int32_t fTabIndex;
        int32_t fAccessKey;
    };
    // An unvisited link has 0x401 on its target and the mark 0x10 on its item, a visited one 0x801
    // and 0x20. The key ' k ' loses its spaces, while kk has two characters and gives none. The
    // named anchor has a target as well, but without any link in it.
    const Row rows[] = {{0, 0x401u, 0x10, 3, 'k'},
                        {1, 0x801u, 0x20, 0, 0},
                        {2, 0, 0, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fNth);
        const tova_pix layout = LayoutOf(Nth("a", row.fNth));
        ASSERT_NE(layout, tova_pix_nil);
        const tova_pix target = Get<TEditorElement>(layout).fEventTarget;
        ASSERT_NE(target, tova_pix_nil);
        const TargetProbe probe = ProbeEventTarget(&fDepot, target);
        EXPECT_EQ(probe.fFlag & 0xC01u, row.fTargetFlags);
        EXPECT_EQ(Get<TEditorElement>(layout).fElementFlag & 0x30, row.fMarks);
        EXPECT_EQ(probe.fTabIndex, row.fTabIndex);
        EXPECT_EQ(probe.fAccessKey, row.fAccessKey);
        EXPECT_EQ(probe.fHasLink, row.fTargetFlags != 0);
    }
}

TEST_F(HTMLPageMakerEditorTest, WhatFollowsALinkOrStyleElementWaitsUntilItsSheetIsRead)
{
    // The callback is a plain function pointer and cannot capture, so its state is static. Statics
    // outlive a run, so both are reset before use.
    static bool sReady;
    static std::vector<tova_pix> sAsked;
    sReady = false;
    sAsked.clear();
    THTMLStyleOps ops{};
    // An answer of 0 lets the maker pass the style element, and TOVA_E_WOULDBLOCK stops it there.
    // Each question is noted, so the test can tell which element was asked about.
    ops.fElementSheetReady = [](void*, tova_pix element) -> int32_t {
        sAsked.push_back(element);
        return sReady ? 0 : TOVA_E_WOULDBLOCK;
    };
    Parse("<body><p>a</p><style>p { }</style><p>b</p></body>");
    EXPECT_EQ(MakeParsed(&ops), TOVA_PAGEMAKER_WAITING) << "still waiting, for the sheet alone";
    // What stands before the style element is laid out although the page waits. What follows it
    // has no item until the sheet is there.
    EXPECT_NE(LayoutOf(Nth("p", 0)), tova_pix_nil);
    EXPECT_EQ(LayoutOf(Nth("p", 1)), tova_pix_nil) << "laid out before its sheet was read";
    sReady = true;
    // The same maker goes on from where it stopped; initializing it again would begin the page
    // anew. The callbacks are used once more, so ops must still be alive.
    const int32_t answer = ProgressPageMaker(&fMaker.fBase);
    EXPECT_EQ(answer, 1);
    EXPECT_NE(LayoutOf(Nth("p", 1)), tova_pix_nil);
    ASSERT_FALSE(sAsked.empty());
    EXPECT_EQ(sAsked.back(), Nth("style"));
    // A pane that takes the page's styles as they come does not wait.
    sReady = false;
    // With this option on the pane the page is finished in one run, even though the callback would
    // still answer that the sheet is not ready.
    fPage.Pane()->fPage.fOptions |= 0x200;
    Parse("<body><p>a</p><style>p { }</style><p>b</p></body>");
    EXPECT_EQ(MakeParsed(&ops), 1);
    EXPECT_NE(LayoutOf(Nth("p", 1)), tova_pix_nil);
}

TEST_F(HTMLPageMakerEditorTest, ALabelBindsItsControlByNameOrTheNextOneInside)
{
    ASSERT_EQ(Make("<label for=f>a<input></label><label>b<input><input></label>"), 1);
    // What each label's listener binds: the named one no control, the other the first control inside.
    const uintptr_t bound[] = {0, uintptr_t(LayoutOf(Nth("input", 1)))};
    // An unbound label reads as 0 as well, so a missing item for the input has to be ruled out, or
    // the comparison below could hold for the wrong reason.
    ASSERT_NE(bound[1], 0u);
    for (int32_t nth : {0, 1}) {
        SCOPED_TRACE(nth);
        const tova_pix target = Get<TEditorElement>(LayoutOf(Nth("label", nth))).fEventTarget;
        ASSERT_NE(target, tova_pix_nil);
        EXPECT_TRUE(ProbeEventTarget(&fDepot, target).fHasLabel);
        EXPECT_EQ(ProbeEventTarget(&fDepot, target).fLabelControl, bound[nth]);
    }
}

// A button takes the host's system colours where the depot has them (the
// built-in ones are the button's look without them).
TEST_F(HTMLPageMakerEditorTest, AButtonsColoursAreTheDepotsSystemColours)
{
    // The colours not named here are 0. The indexes of the three that are set must agree with the
    // positions the maker uses for system colours.
    uint32_t host[TOVA_STYLE_SYSTEM_COLORS] = {};
    host[4] = 0x102030;  // ButtonFace
    host[7] = 0x405060;  // ButtonText
    host[9] = 0x708090;  // GrayText
    fDepot.fSystemColors = host;
    ASSERT_EQ(Make("<button>a</button><button disabled>b</button>"), 1);
    // The depot borrows the local array while the page is made. The pointer is cleared straight
    // after, which also shows that the styles carry the colours themselves, for they are read
    // later.
    fDepot.fSystemColors = nullptr;
    auto colour = [&](int32_t nth, int32_t name) {
        TElementStyleRef ref = Get<TEditorElement>(LayoutOf(Nth("button", nth))).fDeclaredStyle;
        TStyleReader reader;
        TStyleReader_Open(&reader, &ref, fMaker.fStore);
        // The outputs begin at -1, a number that is none of the expected colours, so an output
        // left untouched would not pass for one of them.
        int32_t kind = -1, value = -1, unit = -1;
        (void)TStyleReader_GetValue(&reader, name, &kind, &value, &unit);
        TStyleReader_Close(&reader);
        return uint32_t(value);
    };
    EXPECT_EQ(colour(0, TOVA_STYLE_NAME_BACKGROUND_COLOR), 0x102030u);
    EXPECT_EQ(colour(0, TOVA_STYLE_NAME_COLOR), 0x405060u);
    // The disabled button takes its text colour from entry 9, where the enabled one uses entry 7.
    EXPECT_EQ(colour(1, TOVA_STYLE_NAME_COLOR), 0x708090u);
    // Buttons leave form records in the depot, so these are tidied before TearDown takes the
    // depot's tree away.
    TPageDepot_TidyForms(&fDepot);
}

// The page's own sheets and the body's link colours in the depot's dictionary,
// matched and applied as the page maker asks for them.
class HTMLPageMakerLinkColourTest : public HTMLPageMakerSheetsTest {
protected:
    void SetUp() override
    {
        HTMLPageMakerSheetsTest::SetUp();
        // The list follows the order of the fields in THTMLStyleOps, and the null entries are
        // callbacks that these tests do without. The user pointer is then set to the depot, so
        // Match cannot get the fixture from it and goes through sCurrent.
        fStyles = THTMLStyleOps{this,       nullptr, nullptr, HTMLPageMaker_DepotApplyByLevel, Match, nullptr,
                                tova_false, HTMLPageMaker_DepotUsesState};
        fStyles.fUser = &fDepot;
    }
    static tova_bool Match(void* user, tova_pix element, uint32_t* out_match);
    // Matching happens inside MakeParsed, so the current fixture has to be noted before that call.
    // It stays noted afterwards for tests that restyle the page later.
    int32_t MakeStyled(const std::string& html)
    {
        Parse(html);
        sCurrent = this;
        return MakeParsed(&fStyles);
    }
    // Reads the computed style, so a colour inherited from a parent is seen as well as one set on
    // the element. The element must have a layout item.
    uint32_t ColorOf(tova_pix element)
    {
        TElementStyleRef ref = Get<TEditorElement>(LayoutOf(element)).fComputedStyle;
        TStyleReader reader;
        TStyleReader_Open(&reader, &ref, &fDepot.fElementStyle);
        const uint32_t color = TStyleReader_Color(&reader);
        TStyleReader_Close(&reader);
        return color;
    }
    static HTMLPageMakerLinkColourTest* sCurrent;
    THTMLStyleOps fStyles{};
};

HTMLPageMakerLinkColourTest* HTMLPageMakerLinkColourTest::sCurrent = nullptr;

// Looks the element up in the dictionary that the fixture's parser fills. The match is handed out
// on success alone; a failed lookup answers false and leaves the caller's value untouched.
tova_bool HTMLPageMakerLinkColourTest::Match(void*, tova_pix element, uint32_t* out_match)
{
    tova_pix result = 0;
    if (!TCSSLookup_LookUpElement(&sCurrent->fParser, sCurrent->Outline(), tova_handle_nil, element, 0, &result))
        return tova_false;
    *out_match = result;
    return tova_true;
}

// The page's text colour is the body's own, else the root element's.
TEST_F(HTMLPageMakerLinkColourTest, TheRootTextColourIsTheBodysElseTheRootElements)
{
    // The sheet is read once and serves all rows. The third row says inherit outright and the
    // second says nothing, and both must end at the root element's colour.
    Sheet("html { color: #000002 } .inherits { color: inherit }");
    struct Row {
        const char* page;
        uint32_t colour;
    } const rows[] = {
        {"<body text=#000001>x", 0x000001},
        {"<body>x", 0x000002},
        {"<body class=inherits>x", 0x000002},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        // The items' style references are released before the editor that holds them is finalized.
        // The new editor gives each row an empty layout tree, while dictionary and depot go on
        // with the sheet.
        ReleaseElementStyles();
        TPageEditor_Finalize(&fEditor);
        ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
        ASSERT_EQ(MakeStyled(row.page), 1);
        // The mask takes the lower 24 bits, the colour itself, so the top byte may hold something
        // else without failing the row.
        EXPECT_EQ(fMaker.fPrimaryState.fRootTextColor & 0xFFFFFFu, row.colour);
    }
}

TEST_F(HTMLPageMakerLinkColourTest, TheBodysLinkColoursAreRulesOfThePageThatItsOwnSheetsOverride)
{
    fClass.fLinkVisited = SeenOnly;
    ASSERT_EQ(MakeStyled("<base href='http://h/'><body link=#112233 vlink=#445566 text=#010101>"
                         "<a href=new>n</a><a href=seen>s</a><a name=x>x</a>"),
              1);
    // Anchor 0 is unvisited and takes the link colour, and anchor 1 is the one that SeenOnly knows
    // and takes the vlink colour.
    EXPECT_EQ(ColorOf(Nth("a", 0)), 0x112233u);
    EXPECT_EQ(ColorOf(Nth("a", 1)), 0x445566u);
    // An anchor that is no link takes the text colour.
    EXPECT_EQ(ColorOf(Nth("a", 2)), 0x010101u);

    // The page's own rule of the same weight wins over the body's.
    Sheet("a:link { color: #00ff00 }");
    ReleaseElementStyles();
    TPageEditor_Finalize(&fEditor);
    ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
    ASSERT_EQ(MakeStyled("<base href='http://h/'><body link=#112233><a href=new>n</a>"), 1);
    EXPECT_EQ(ColorOf(Nth("a", 0)), 0x00FF00u);
}

// A link laid out already takes the page's rules as its built-in look; an
// anchor that is no link takes none.
TEST_F(HTMLPageMakerLinkColourTest, ALaidOutLinksDefaultStyleIsThePagesRules)
{
    Sheet("a { color: #123456 }");
    // The page is finished before the default style is asked for, because the question here is
    // what a link gives when its item already exists.
    ASSERT_EQ(MakeStyled("<a href=http://h/1>p</a><a name=x>x</a>"), 1);
    for (const int32_t nth : {0, 1}) {
        SCOPED_TRACE(nth);
        const tova_pix a = Nth("a", nth);
        TElementStyleRef parent = Get<TEditorElement>(TTree_Parent(&fEditor.fTree, LayoutOf(a))).fComputedStyle;
        TElementStyleRef ref = 0;
        TStyleWriter writer;
        // The style is written anew from an empty reference, with the parent item's computed style
        // to inherit from. The writer is opened with the default origin, and what it writes is
        // expected to carry that origin.
        ASSERT_TRUE(TStyleWriter_Begin(&writer, fMaker.fStore, &ref, &parent, TOVA_STYLE_ORIGIN_DEFAULT));
        EXPECT_TRUE(HTMLPageMaker_ApplyDefaultStyle(&fMaker, a, &writer));
        ASSERT_TRUE(TStyleWriter_End(&writer));
        TStyleReader reader;
        TStyleReader_Open(&reader, &ref, fMaker.fStore);
        const TStyleTuple* tuple = TStyleReader_FindTuple(&reader, TOVA_STYLE_NAME_COLOR);
        // The rule a { } matches both anchors, yet the one without href must have no colour tuple
        // at all. The answer of the call is true in both cases and does not tell them apart.
        EXPECT_EQ(tuple != nullptr, nth == 0);
        if (tuple && nth == 0) {
            // The colour is that of the page's sheet, but its origin is the default one and not
            // the author's, so it ranks as the link's built-in look.
            EXPECT_EQ(tuple->fFlag & TOVA_STYLE_ORIGINMASK, TOVA_STYLE_ORIGIN_DEFAULT);
            EXPECT_EQ(TStyleReader_Color(&reader), 0x123456u);
        }
        TStyleReader_Close(&reader);
        // The writer left a reference in ref that no layout item holds, so the test lets it go
        // itself.
        TElementStyleRef_Release(&ref, fMaker.fStore);
    }
}

TEST_F(HTMLPageMakerLinkColourTest, ALinkHearsThePointerWhenItsRulesUseHoverOrActive)
{
    Sheet(".h:hover { color: red } .a:active { color: blue }");
    ASSERT_EQ(MakeStyled("<a href=http://h/1>p</a><a class=h href=http://h/2>h</a><a class=a href=http://h/3>a</a>"), 1);
    // Every link accepts 0x600. A rule with :hover adds 0xA000, which makes 0xA600, and one with
    // :active adds 0x4000, which makes 0x4600. The first link matches neither rule and must not
    // get the extra events.
    const uint32_t rows[] = {0x600u, 0x600u | 0xA000u, 0x600u | 0x4000u};
    for (int32_t nth = 0; nth < 3; ++nth) {
        SCOPED_TRACE(nth);
        const tova_pix target = Get<TEditorElement>(LayoutOf(Nth("a", nth))).fEventTarget;
        ASSERT_NE(target, tova_pix_nil);
        EXPECT_EQ(ProbeEventTarget(&fDepot, target).fAccepted, rows[nth]);
    }
}

TEST_F(HTMLPageMakerLinkColourTest, TheBaseFontColourOfTheHeadColoursTheBody)
{
    ASSERT_EQ(MakeStyled("<head><basefont color=red></head><body><p>x"), 1);
    // The paragraph has no colour of its own, so the red it shows has come down from the body.
    EXPECT_EQ(ColorOf(Nth("p")), 0xFF0000u);
}

TEST_F(HTMLPageMakerLinkColourTest, ContentBeforeAndAfterAnElementComesFromItsPseudoElementRules)
{
    // The rules cover three cases: generated content, a pseudo-element without content, and one on
    // an image. The last two must not give any text.
    Sheet("p:before { content: \"A\" } p:after { content: \"Z\" } div:after { color: red } img:before { content: \"I\" }");
    ASSERT_EQ(MakeStyled("<p>m</p><div>d<img></div>"), 1);
    EXPECT_EQ(Texts(), std::vector<std::string>({"A", "m", "Z", "d"}));
    struct Row {
        const char* fTag;
        uint16_t fMarks;
    } const rows[] = {{"p", TOVA_EDITOR_ELEM_FLAG_HAS_BEFORE | TOVA_EDITOR_ELEM_FLAG_HAS_AFTER}, {"div", 0}};
    // The div matches an :after rule as well, but that rule has no content, so the div must not
    // carry a mark for a child it does not have.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fTag);
        EXPECT_EQ(Get<TEditorElement>(LayoutOf(Nth(row.fTag))).fElementFlag & TOVA_EDITOR_ELEM_FLAG_HAS_GENCHILD,
                  row.fMarks);
    }
}

TEST_F(HTMLPageMakerLinkColourTest, DefaultsAndPageStylesReachTheLayoutItemsBoxesAndFonts)
{
    Sheet("div { background-color: #00ff00; border: 2px solid #0000ff } .f { float: left; background-color: #ff0000 }");
    ASSERT_EQ(MakeStyled("<h1>h</h1><div>d</div><div class=f>f</div>"
                         "<p>a<span style='font-size:200%'>b</span><b>c</b>"),
              1);
    // A block's own background and borders are in its extended style, which drawing reads.
    auto block_ex = [&](tova_pix element) {
        const tova_pix box = TPageEditor_ElementBoxPix(&fEditor, LayoutOf(element));
        TEditorBlockExStyle ex;
        TPageEditor_CopyStyleEx(&fEditor, Get<TEditorBlock>(box).fExStyle, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
        return ex;
    };
    const TEditorBlockExStyle ex = block_ex(Nth("div"));
    // Index 0 stands for one of the four sides, which is enough here, as the shorthand sets all
    // sides alike. The second div matches both rules, and the class rule wins over the one for the
    // tag.
    EXPECT_EQ(ex.fBack.fColor, 0x00FF00u);
    EXPECT_EQ(ex.fBack.fBorderColor[0], 0x0000FFu);
    EXPECT_EQ(ex.fBack.fBorderStyle[0], TOVA_STYLE_ENUM_SOLID);
    EXPECT_EQ(block_ex(Nth("div", 1)).fBack.fColor, 0xFF0000u) << "a float's block has its own";
    // The reader hands out the family and the size in other units as well, but the tests below
    // need the key alone.
    auto font = [&](tova_pix element) {
        TElementStyleRef ref = Get<TEditorElement>(LayoutOf(element)).fComputedStyle;
        TStyleReader reader;
        TStyleReader_Open(&reader, &ref, &fDepot.fElementStyle);
        TFixedString family = tova_handle_nil;
        TStyleFontKey key{};
        int32_t milli = 0;
        TStyleReader_Font(&reader, &family, &key, &milli);
        TStyleReader_Close(&reader);
        return key;
    };
    constexpr uint8_t kWeight700 = 6, kWeight400 = 3;  // the font key's weight: hundreds less one
    EXPECT_EQ(font(Nth("h1")).fWeight, kWeight700);
    EXPECT_EQ(font(Nth("b")).fWeight, kWeight700);
    EXPECT_EQ(font(Nth("p")).fWeight, kWeight400);
    // A percentage of a paragraph sized by the page's size step -5 (14 px in the
    // editor's own table) is twice those pixels, not twice the step.
    EXPECT_EQ(font(Nth("span")).fSize, 28);
}

// The built-in look of an element gives way to the page's sheets: its
// keyword values keep the tuple types of the page's own values.
TEST_F(HTMLPageMakerLinkColourTest, ThePagesSheetsReplaceTheBuiltInKeywordsOfElements)
{
    Sheet("input { font-family: serif } col { background-color: #ff0000 }");
    ASSERT_EQ(MakeStyled("<table><col><tr><td>x</td></tr></table><form><input name=a></form>"), 1);
    struct Row {
        const char* fTag;
        int32_t fName;
        int32_t fType;
    } const rows[] = {
        {"input", TOVA_STYLE_NAME_FONT_FAMILY, TOVA_STYLE_TUPLE_STRING},
        {"col", TOVA_STYLE_NAME_BACKGROUND_COLOR, TOVA_STYLE_TUPLE_COLOR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fTag);
        TElementStyleRef ref = Get<TEditorElement>(LayoutOf(Nth(row.fTag))).fDeclaredStyle;
        TStyleReader reader;
        TStyleReader_Open(&reader, &ref, fMaker.fStore);
        const TStyleTuple* tuple = TStyleReader_FindTuple(&reader, row.fName);
        ASSERT_NE(tuple, nullptr);
        EXPECT_EQ(tuple->fType, row.fType);
        // A built-in keyword would show here as its own enum value. TOVA_STYLE_ENUM_ANON together
        // with the string or colour type shows that the tuple now holds the sheet's value, and the
        // author origin shows where it came from.
        EXPECT_EQ(tuple->fEnum, TOVA_STYLE_ENUM_ANON) << "the sheet's value, not the built-in keyword";
        EXPECT_EQ(tuple->fFlag & TOVA_STYLE_ORIGINMASK, TOVA_STYLE_ORIGIN_AUTHOR);
        TStyleReader_Close(&reader);
    }
    // The input left a form record in the depot, which is tidied while the depot's tree is still
    // up.
    TPageDepot_TidyForms(&fDepot);
}

// Every property of the page's sheets can be written over what any element's
// built-in look and its attributes wrote first: a value that could not be
// (a tuple of another size) fails a check.
TEST_F(HTMLPageMakerLinkColourTest, EveryPropertyOfThePagesSheetsReachesEveryElement)
{
    // One rule with a universal selector names each property by its id, so a property added to the
    // table later is covered without a change here. The value inherit is one that every property
    // takes.
    std::string sheet = "* {";
    for (int32_t id = 0; id < TOVA_CSS_PROPERTY_COUNT; ++id)
        sheet += std::string(" ") + CSSToken_PropertyName(CSSToken_PropertyById(id)) + ": inherit;";
    Sheet(sheet + " }");
    // The elements that would end the body or make a frameset page stay out.
    const std::vector<std::string> skipped = {"html", "head", "body", "frameset", "frame", "noframes",
                                              "plaintext", "script", "style", "title", "xmp"};
    // Each element gets the same long list, whether the attributes mean something on it or not, so
    // that as many built-in and attribute values as possible are written before the sheet's.
    const char* attributes = " align=center valign=top width=10 height=10 bgcolor=red color=red text=red face=a"
                             " size=2 border=1 background=b.png clear=all nowrap hspace=1 vspace=1"
                             " cellpadding=1 cellspacing=1 type=a start=2 value=1 dir=rtl";
    std::string page = "<body>";
    // Token numbers may have gaps, so those without a name are passed over. The name comes with a
    // length and is copied by it. The loop takes in the last tag, TOVA_HTML_TAG_XMP, which the
    // list above then leaves out.
    for (int32_t token = 0; token <= TOVA_HTML_TAG_XMP; ++token) {
        const char* name = nullptr;
        int32_t length = 0;
        if (!HTMLElement_TokenName(token, &name, &length)) continue;
        const std::string tag(name, size_t(length));
        if (std::find(skipped.begin(), skipped.end(), tag) != skipped.end()) continue;
        page += "<" + tag + attributes + ">x</" + tag + ">";
    }
    // There is no comparison after this, because the checks that could fail lie inside the style
    // writing itself; getting to the end of the page is the result.
    ASSERT_EQ(MakeStyled(page), 1);
    TPageDepot_TidyForms(&fDepot);
}

// The built-in borders of rules, field sets and inline frames give way to a
// border shorthand of the page's sheets, the parts it leaves out included.
TEST_F(HTMLPageMakerLinkColourTest, ABorderShorthandReplacesTheBuiltInBordersOfElements)
{
    // Class top names a width alone, long spells out the three parts of one side, and none and
    // zero use the shorthand for all four sides.
    Sheet(".top { border-top: 1px } .none { border: none } .zero { border: 0 }"
          " .long { border-top-width: thick; border-top-style: dotted; border-top-color: red }");
    const char* const tags[] = {"hr", "fieldset", "iframe"};
    const char* const classes[] = {"top", "long", "none", "zero"};
    // The elements are written tag by tag with the classes in fixed order, so number c of a tag is
    // the one with class c. That order is what the lookup below counts on.
    std::string page;
    for (const char* tag : tags)
        for (const char* cls : classes)
            page += std::string("<") + tag + " class=" + cls + "></" + tag + ">";
    ASSERT_EQ(MakeStyled(page), 1);
    for (int32_t t = 0; t < 3; ++t) {
        for (int32_t c = 0; c < 4; ++c) {
            SCOPED_TRACE(std::string(tags[t]) + "." + classes[c]);
            TElementStyleRef ref = Get<TEditorElement>(LayoutOf(Nth(tags[t], c))).fDeclaredStyle;
            TStyleReader reader;
            TStyleReader_Open(&reader, &ref, fMaker.fStore);
            // The classes top and long touch the top side alone, so one side is checked for them
            // and four for the others. That makes 3 checks for each of the first two and 12 for
            // each of the last two.
            const int32_t sides = c < 2 ? 1 : 4;
            for (int32_t side = 0; side < sides; ++side) {
                for (const int32_t first : {TOVA_STYLE_NAME_BORDER_TOP_WIDTH, TOVA_STYLE_NAME_BORDER_TOP_STYLE,
                                            TOVA_STYLE_NAME_BORDER_TOP_COLOR}) {
                    // The names of the four sides follow one another for width, style and colour
                    // alike, so adding the side to the top's name reaches the others.
                    const int32_t name = first + side;
                    SCOPED_TRACE(name);
                    const TStyleTuple* tuple = TStyleReader_FindTuple(&reader, name);
                    ASSERT_NE(tuple, nullptr);
                    // For class top the style and colour were never written out in the sheet, and
                    // still they must have the author's origin: the shorthand resets what it
                    // leaves out.
                    EXPECT_EQ(tuple->fFlag & TOVA_STYLE_ORIGINMASK, TOVA_STYLE_ORIGIN_AUTHOR);
                }
            }
            TStyleReader_Close(&reader);
        }
    }
}

TEST_F(HTMLPageMakerLinkColourTest, WithABackgroundOfItsOwnOnHtmlTheBodysBoxKeepsTheBodys)
{
    Sheet("html { background-color: #0000ff }");
    ASSERT_EQ(MakeStyled("<body bgcolor=#00ff00>x"), 1);
    const tova_pix body_box = TPageEditor_ElementBoxPix(&fEditor, LayoutOf(Nth("body")));
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, body_box), TOVA_EDITOR_TYPEID_BLOCK);
    // Neither bit is set, since the canvas took its background from html. The body's green stays
    // on its own box, and the layout's canvas colour is the blue of the sheet.
    EXPECT_EQ(Get<TEditorBlock>(body_box).fBlockFlag & 0x1800u, 0u);
    TEditorBlockExStyle ex;
    TPageEditor_CopyStyleEx(&fEditor, Get<TEditorBlock>(body_box).fExStyle, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
    EXPECT_EQ(ex.fBack.fColor, 0x00FF00u);
    EXPECT_EQ(fLayout.fCanvasColor, 0x0000FFu);
}

// The page's text colour and the colour behind it, as drawing reads them,
// reach the text that stands in the body itself as well as its elements'.
TEST_F(HTMLPageMakerLinkColourTest, TheBodysTextColourReachesTheTextBesideItsElements)
{
    struct Row {
        const char* fName;
        const char* fSheet;
        const char* fPage;
    } const rows[] = {
        {"attributes", "", "<body bgcolor=#000080 text=#ffff00>x<p>y</p>z"},
        {"sheet", "body { color: #ffff00; background-color: #000080 }", "<body>x<p>y</p>z"},
    };
    // The rows run in this order: each adds its sheet to the dictionary.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Sheet(row.fSheet);
        ReleaseElementStyles();
        TPageEditor_Finalize(&fEditor);
        ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
        ASSERT_EQ(MakeStyled(row.fPage), 1);
        std::vector<std::string> seen;
        const char* base = TPageOutline_LockContent(Outline());
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(&fEditor, pix) != TOVA_EDITOR_TYPEID_TEXT) return 0;
            const TEditorText text = Get<TEditorText>(pix);
            const TEditorInline inline_item = Get<TEditorInline>(text.fInline);
            // White stands in when an inline has no box style. It differs from the expected
            // backdrop, so an inline that lacks the style shows up as a failure.
            uint32_t backdrop = 0xFFFFFFu;
            if (inline_item.fInlineBoxStyle) {
                TEditorInlineBoxStyle box;
                TPageEditor_CopyStyleEx(&fEditor, inline_item.fInlineBoxStyle, &box, TOVA_EDITOR_STYLEEX_INLINEBOX);
                backdrop = box.fBackdropColor;
            }
            char line[64];
            // The content has no end mark after a text, so the length is given with the format.
            // Colours print as six hex digits, as in x FFFF00 on 000080.
            std::snprintf(line, sizeof(line), "%.*s %06X on %06X", int(text.fLength), base + text.fStart,
                          unsigned(inline_item.fTextColor), unsigned(backdrop));
            seen.emplace_back(line);
            return 0;
        });
        TPageOutline_UnlockContent(Outline());
        // The letters x and z stand in the body itself and y in the paragraph, so the row covers
        // text on both sides of an element as well as inside it.
        EXPECT_EQ(seen, std::vector<std::string>({"x FFFF00 on 000080", "y FFFF00 on 000080", "z FFFF00 on 000080"}));
    }
}

// Sheets read again into a reset dictionary restyle the laid-out page in
// place: the same layout items take the new colours. A new display needs the
// page made again, and then nothing is replaced.
TEST_F(HTMLPageMakerLinkColourTest, SheetsReadAgainRestyleTheLaidOutPageInPlace)
{
    Sheet("p { color: #ff0000 } em { color: #000001 }");
    ASSERT_EQ(MakeStyled("<base href='http://h/'><body link=#112233><p>a <em>b</em></p><p class=k>c</p><a href=n>n</a>"),
              1);
    ASSERT_EQ(ColorOf(Nth("a")), 0x112233u);
    // The item numbers are kept from the first making. After each restyling the same elements must
    // still lead to them, which shows that the items stayed and just their styles changed.
    const tova_pix p = LayoutOf(Nth("p", 1)), em = LayoutOf(Nth("em"));
    ASSERT_EQ(ColorOf(Nth("p", 1)), 0xFF0000u);
    struct Case {
        const char* fSheet;
        int32_t fAnswer;
        uint32_t fP1, fEm;
    } const cases[] = {
        {"p { color: #0000ff } .k { color: #00ff00 }", 0, 0x00FF00u, 0x0000FFu},  // em inherits now
        {".k { color: #00ff00; display: inline }", 1, 0x00FF00u, 0x0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fSheet);
        // The restart empties the dictionary, so the rules of the sheet before are gone and the
        // new sheet stands alone. Without it the two would add up.
        ASSERT_TRUE(TCSSParser_Restart(&fParser));
        Sheet(c.fSheet);
        EXPECT_EQ(THTMLPageMaker_RestyleInPlace(&fMaker), c.fAnswer);
        EXPECT_EQ(LayoutOf(Nth("p", 1)), p);
        EXPECT_EQ(LayoutOf(Nth("em")), em);
        EXPECT_EQ(ColorOf(Nth("p", 1)), c.fP1);
        EXPECT_EQ(ColorOf(Nth("em")), c.fEm);
        EXPECT_EQ(ColorOf(Nth("a")), 0x112233u) << "the body's link colour is read again";
    }
}

TEST_F(HTMLPageMakerLinkColourTest, AStyleAttributesURLsAreRelativeToTheDocumentsBase)
{
    // The depot reads style attributes with the parser of its style selection, so the fixture's
    // parser is put there before any style is queried. No page is made here.
    fDepot.fStyleSelection.fParser = &fParser;
    Parse("<div style='background-image:url(i.png)'>x</div>");
    const TURLString base = FixedString_NewCS("http://h/dir/page.html");
    tova_pix result = tova_pix_nil;
    // The base is passed with the query, and the attribute's i.png has to be resolved against the
    // directory of that base, not against the page's own address.
    ASSERT_TRUE(TPageDepot_QueryStyles(&fDepot, Outline(), base, Nth("div"), &result));
    ASSERT_NE(result, tova_pix_nil);
    TElementStyleRef ref = 0;
    const TElementStyleRef none = 0;
    TStyleWriter w;
    ASSERT_TRUE(TStyleWriter_Begin(&w, &fDepot.fElementStyle, &ref, &none, TOVA_STYLE_ORIGIN_AUTHOR));
    TCSSLookup lookup;
    ASSERT_TRUE(TPageDepot_LookupStyles(&fDepot, result, 0, &lookup));
    int32_t declarations = 0;
    // Each step leaves a declaration located, which is let go again before the next step. The
    // lookup itself is ended before the same result is applied to the writer.
    while (TCSSLookup_NextDeclaration(&lookup, tova_false, -1)) {
        ++declarations;
        TCSSLookup_UnlocateDeclaration(&lookup);
    }
    TPageDepot_EndLookupStyles(&fDepot, &lookup);
    EXPECT_GT(declarations, 0);
    TPageDepot_ApplyPageStyles(&fDepot, &w, result, -1);
    ASSERT_TRUE(TStyleWriter_End(&w));
    TStyleReader reader;
    TStyleReader_Open(&reader, &ref, &fDepot.fElementStyle);
    const TFixedString image = TStyleReader_BackgroundImage(&reader);
    TStyleReader_Close(&reader);
    // The image string is tested while the style reference is still held, and the reference is
    // released after the comparison. The last line then gives back the count on the base string.
    ASSERT_TRUE(image);
    EXPECT_TRUE(TFixedString_IsEqualSS(image, "http://h/dir/i.png", 18));
    TElementStyleRef_Release(&ref, &fDepot.fElementStyle);
    TFixedString_AddRefCount(base, -1);
}

TEST_F(HTMLPageMakerEditorTest, TheBodysMarginsAreThePageLayoutsOrItsOwnAttributes)
{
    struct Row {
        const char* fName;
        int32_t fLayoutWidth, fLayoutHeight;
        const char* fPage;
        bool fFound;
        int32_t fLeft, fTop;
    } const rows[] = {
        {"the layout's margins", 10, 15, "<body>x", true, 10, 15},
        {"attributes win", 10, 15, "<body marginwidth=3 marginheight=4>x", true, 3, 4},
        {"unset without a browser: none", -1, -1, "<body>x", false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        ReleaseElementStyles();
        TPageEditor_Finalize(&fEditor);
        ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
        // The page layout's margins are set before the page is made, since the maker turns them
        // into the body's declared style. A value of -1 means that none is set.
        fLayout.fBodyMarginWidth = row.fLayoutWidth;
        fLayout.fBodyMarginHeight = row.fLayoutHeight;
        ASSERT_EQ(Make(row.fPage), 1);
        TElementStyleRef ref = Get<TEditorElement>(LayoutOf(Nth("body"))).fDeclaredStyle;
        TStyleReader reader;
        TStyleReader_Open(&reader, &ref, &fDepot.fElementStyle);
        int32_t e = 0, left = 0, top = 0, unit = 0;
        // The answer tells whether the margin is declared at all, which a mere value of 0 could
        // not. In the last row nothing is declared, so left and top are not compared.
        const bool found = TStyleReader_GetValue(&reader, TOVA_STYLE_NAME_MARGIN_LEFT, &e, &left, &unit) != 0;
        EXPECT_EQ(found, row.fFound);
        (void)TStyleReader_GetValue(&reader, TOVA_STYLE_NAME_MARGIN_TOP, &e, &top, &unit);
        TStyleReader_Close(&reader);
        if (row.fFound) {
            EXPECT_EQ(left, row.fLeft);
            EXPECT_EQ(top, row.fTop);
        }
    }
}

TEST_F(HTMLPageMakerEditorTest, ThePagesSheetsBecomeThePageDepotsPageStylesInPageOrder)
{
    // The depot needs its roots for page styles and loose styles before the page's sheets are
    // bound to it.
    fDepot.fPageStyleRoot = TTree_NewZeroItem(&fDepot.fTree, 1);
    fDepot.fLooseStyleRoot = TTree_NewZeroItem(&fDepot.fTree, 1);
    ASSERT_NE(fDepot.fLooseStyleRoot, tova_pix_nil);
    // The binding has to be in place before parsing, since the sheets are handed to the depot as
    // their elements are read. It is taken off right after, so it does not outlast the test.
    TPageStyleSheets_BindDepot(fPage.StyleSheets(), &fDepot);
    Parse("<link rel=stylesheet href=a.css media=print title=T><style media=handheld>p{}</style>"
          "<link rel='alternate stylesheet' href=b.css title=U><link rel=icon href=i.png>");
    TPageStyleSheets_BindDepot(fPage.StyleSheets(), nullptr);
    // Locks the string and copies its text; the matching unlock is left to the caller, who does it
    // for the URL and the title once the entry is built. A string that is null is not locked and
    // prints as a dash.
    auto text = [](TFixedString s) {
        return s ? std::string(static_cast<const char*>(tova_std_handle_lock(s)) + TOVA_FIXEDSTRING_TEXT,
                               size_t(TFixedString_Length(s)))
                 : std::string("-");
    };
    std::vector<std::string> styles;
    for (tova_pix at = TTree_FirstChild(&fDepot.fTree, fDepot.fPageStyleRoot); at;
         at = TTree_Next(&fDepot.fTree, at)) {
        const TPageStyle style = TPageDepot_ReadPageStyle(&fDepot, at);
        // The mask keeps source, alternate and complete bits, so other flags cannot disturb the
        // expected texts.
        std::string entry = std::to_string(style.fPageStyleFlag & (TOVA_PAGESTYLE_SRC_MASK | TOVA_PAGESTYLE_ALTERNATE |
                                                                  TOVA_PAGESTYLE_COMPLETE));
        entry += " " + (style.fElement ? TagOf(Outline(), style.fElement) : std::string("?"));
        entry += " " + text(style.fURL) + " " + text(style.fTitle) + " @" + std::to_string(style.fMedia);
        if (style.fURL)
            tova_std_handle_unlock(style.fURL);
        if (style.fTitle)
            tova_std_handle_unlock(style.fTitle);
        styles.push_back(entry);
    }
    // The alternate sheet has 65, the 1 of the plain link plus 64. The style element has neither
    // URL nor title and so shows two dashes. The icon link leaves no entry.
    EXPECT_EQ(styles, std::vector<std::string>({"1 link http://h/a.css T @32", "256 style - - @16",
                                                "65 link http://h/b.css U @1"}));
    // The first style at or after a node in the document, as an inserted sheet finds its place.
    const tova_pix first = TTree_FirstChild(&fDepot.fTree, fDepot.fPageStyleRoot);
    const tova_pix second = TTree_Next(&fDepot.fTree, first);
    // The search counts the node itself, so a link finds its own style. The icon is link number 2
    // and stands after the last sheet, so nothing is found for it.
    EXPECT_EQ(TPageDepot_FindStyleAfter(&fDepot, Outline(), Nth("link", 0)), first);
    EXPECT_EQ(TPageDepot_FindStyleAfter(&fDepot, Outline(), Nth("style")), second);
    EXPECT_EQ(TPageDepot_FindStyleAfter(&fDepot, Outline(), Nth("link", 2)), tova_pix_nil);
}

// What a plug-in is told: the element's attributes in order, then the param
// elements that are its own behind a "PARAM" separator; an object's data is
// its source, under the name src.
TEST_F(HTMLPageMakerEditorTest, PluginParametersListTheAttributesThenTheOwnParamElements)
{
    ASSERT_EQ(Make("<body><object data=m.swf type=application/x-test classid=clsid:1 hidden>"
                   "<param name=a value='1&amp;2'><param value=nameless><div><param name=b></div>"
                   "<object><param name=inner value=x></object></object>"
                   "<embed src=s.swf HIDDEN=True width=10><embed src=t.swf hidden=no>"
                   "<applet code=A.class><param name=p value=v></applet></body>"),
              1);
    struct Row {
        const char* fTag;
        int32_t fNth;
        THTMLParamsRecipe fRecipe;
        std::string fEntries;
        std::string fSource, fType, fClassID;
        bool fHidden, fHasParams;
    } const rows[] = {
        {"object", 0, {"src", nullptr, true, true, true},
         "src=m.swf type=application/x-test classid=clsid:1 hidden= PARAM= a=1&2 b=",
         "m.swf", "application/x-test", "clsid:1", true, true},
        {"embed", 0, {"src", nullptr, false, false, false}, "src=s.swf hidden=True width=10", "s.swf", "", "", true,
         false},
        {"embed", 1, {"src", nullptr, false, false, false}, "src=t.swf hidden=no", "t.swf", "", "", false, false},
        {"applet", 0, {"src", "application/x-java", false, true, false}, "code=A.class PARAM= p=v", "",
         "application/x-java", "", false, true},
    };
    // Source, type and class id come as a pointer with a length, and a null pointer stands for a
    // part that the element does not have.
    auto text = [](const char* at, int32_t length) { return at ? std::string(at, size_t(length)) : std::string(); };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fTag) + std::to_string(row.fNth));
        TPluginParams params;
        ASSERT_TRUE(THTMLPageMaker_BuildParams(&fMaker, Nth(row.fTag, row.fNth), &row.fRecipe, &params));
        std::string entries;
        for (int32_t i = 0; i < params.fCount; ++i)
            entries += (i ? " " : "") + std::string(params.fNames[i]) + "=" + params.fValues[i];
        EXPECT_EQ(entries, row.fEntries);
        EXPECT_EQ(text(params.fSource, params.fSourceLength), row.fSource);
        EXPECT_EQ(text(params.fType, params.fTypeLength), row.fType);
        EXPECT_EQ(text(params.fClassID, params.fClassIDLength), row.fClassID);
        EXPECT_EQ(params.fHidden != 0, row.fHidden);
        EXPECT_EQ(params.fHasParamElements != 0, row.fHasParams);
        // Each row builds into its own structure, so what was built is freed before the next row
        // begins.
        THTMLPageMaker_FreeParams(&params);
    }
    // Without memory nothing is left to free.
    const THTMLParamsRecipe object = rows[0].fRecipe;
    TPluginParams params;
    // The first function builds, the second looks at what a failed build left, and the third frees
    // a finished one. A null fText after a failure means that the caller has nothing to free in
    // that case.
    TovaFailEachAllocation([&] { return THTMLPageMaker_BuildParams(&fMaker, Nth("object"), &object, &params) != 0; },
                           [&] { EXPECT_EQ(params.fText, nullptr); },
                           [&] { THTMLPageMaker_FreeParams(&params); });
    THTMLPageMaker_FreeParams(&params);
}

TEST(HTMLPageMakerAccessKeyTest, OneSingleByteCharacterIsAKey)
{
    struct Row {
        const char* fText;
        int32_t fKey;
    } const rows[] = {{"a", 'a'}, {" 5 ", '5'}, {"ab", 0}, {"\xC3\xA9", 0}, {"", 0}, {"  ", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fText);
        EXPECT_EQ(THTMLPageMaker_ParseAccessKey(nullptr, row.fText, int32_t(strlen(row.fText))), row.fKey);
    }
}

}  // namespace

// A relatively positioned table is drawn moved by its offsets, as any
// relatively positioned block is: its wrapper carries them.
TEST_F(HTMLPageMakerLinkColourTest, ARelativelyPositionedTableIsMovedByItsOffsets)
{
    Sheet(".a { position: relative; left: 50px; top: 30px } .b { position: relative; right: 20px; bottom: 10px }"
          ".c { position: relative; left: 10% } .d { left: 50px; top: 30px }");
    ASSERT_EQ(MakeStyled("<table class=a><tr><td>a</td></tr></table><table class=b><tr><td>b</td></tr></table>"
                         "<table class=c><tr><td>c</td></tr></table><table class=d><tr><td>d</td></tr></table>"),
              1);
    // The layout is started after the page is made here, and the format that follows works out the
    // offsets, as the percentage needs the width of the view.
    StartLayout(&fLayout);
    ASSERT_TRUE(FormatWithFixedText());
    // An offset from the right or the bottom moves the other way, so 20 and 10 become -20 and -10.
    // Ten percent of the 240 px view is 24. The last table has offsets but no position, so it does
    // not move.
    const int32_t offsets[][2] = {{50, 30}, {-20, -10}, {24, 0}, {0, 0}};
    for (int32_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const tova_pix wrapper = TPageEditor_ElementBoxPix(&fEditor, LayoutOf(Nth("table", n)));
        ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, TTree_LastChild(&fEditor.fTree, wrapper)), TOVA_EDITOR_TYPEID_TABLE);
        // The style is read between locate and unlocate, and both numbers are copied first, so the
        // checks do not touch it after it has been let go.
        const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(&fEditor, wrapper);
        const int32_t x = box->fOffsetX, y = box->fOffsetY;
        TPageEditor_UnlocateBlockBoxStyle(&fEditor, wrapper);
        EXPECT_EQ(x, offsets[n][0]);
        EXPECT_EQ(y, offsets[n][1]);
    }
}

namespace {

// The name becomes a part of the test's name, so it has to be unique in the list and made of
// letters and digits. The sheet gives the columns a display and columns is the markup put into the
// table.
struct ColumnBoxCase {
    const char* name;
    const char* sheet;
    const char* columns;
};

class ColumnBoxTest : public HTMLPageMakerLinkColourTest, public testing::WithParamInterface<ColumnBoxCase> {};

// A column or column group that a style makes a box is closed at its end like
// any other box: its paragraphs are closed and its inlines end where it ends,
// so that the next column does not open inside it.
TEST_P(ColumnBoxTest, ClosesAtItsEnd)
{
    const ColumnBoxCase& c = GetParam();
    Sheet(c.sheet);
    ASSERT_EQ(MakeStyled(std::string("<body><table>") + c.columns + "<tr><td>a</td></tr></table>b</body>"), 1);
    int32_t open_paragraphs = 0, opens = 0, closes = 0, depth = 0, deepest = 0;
    // The walk covers the table's box alone, so the text b after the table and its paragraph,
    // which may still be open, do not enter the counts.
    TPageEditor_WalkDown(&fEditor, TPageEditor_ElementBoxPix(&fEditor, LayoutOf(Nth("table"))), [&](tova_pix pix) {
        switch (TPageEditor_ItemTypeID(&fEditor, pix)) {
        case TOVA_EDITOR_TYPEID_PARAGRAPH:
            open_paragraphs += Get<TEditorParagraph>(pix).fParaFlag & TOVA_EDITOR_PARA_CLOSED ? 0 : 1;
            break;
        case TOVA_EDITOR_TYPEID_OPENINLINE:
            ++opens;
            // The depth goes up before it is compared, so one open inline counts as 1. Two inline
            // columns side by side reach 1 each; if the first were not closed, the second would
            // reach 2.
            deepest = std::max(deepest, ++depth);
            break;
        case TOVA_EDITOR_TYPEID_CLOSEINLINE:
            ++closes;
            --depth;
            break;
        default: break;
        }
        return 0;
    });
    EXPECT_EQ(open_paragraphs, 0);
    EXPECT_EQ(closes, opens);
    EXPECT_LE(deepest, 1);
    // Both the cell's text and the text behind the table are still there, in their order, whatever
    // box the columns became.
    EXPECT_EQ(Texts(), std::vector<std::string>({"a", "b"}));
}

INSTANTIATE_TEST_SUITE_P(
    Columns, ColumnBoxTest,
    testing::Values(
        ColumnBoxCase{"GroupAsListItem", "colgroup { display: list-item }", "<colgroup><col></colgroup>"},
        ColumnBoxCase{"GroupAsBlock", "colgroup { display: block }", "<colgroup span=2></colgroup>"},
        ColumnBoxCase{"InlinesInABlockGroup", "colgroup { display: block } col { display: inline }",
                      "<colgroup><col><col></colgroup>"},
        ColumnBoxCase{"InlinesInAListItem", "colgroup { display: list-item } col { display: inline }",
                      "<colgroup><col><col></colgroup>"},
        ColumnBoxCase{"Blocks", "colgroup { display: block } col { display: block }",
                      "<colgroup><col><col></colgroup>"}),
    [](const testing::TestParamInfo<ColumnBoxCase>& param) { return std::string(param.param.name); });

// An inline frame shown without a frame of its own (inline frames off, or a
// page without frame records) is a box like any other: its end closes it,
// so that what follows it stands outside, and no paragraph of its stays open.
TEST_F(HTMLPageMakerLinkColourTest, AnInlineFrameWithoutItsFrameIsClosedAtItsEnd)
{
    const struct {
        const char* name;
        const char* sheet;
    } rows[] = {
        {"inline", "iframe { border: 2px solid }"},
        {"block", "iframe { display: block }"},
        {"list item", "iframe { display: list-item }"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        // SetUp gives the row an empty dictionary, so the sheet has to be read after it, and the
        // display of one row does not reach the next.
        SetUp();
        Sheet(row.sheet);
        ASSERT_EQ(MakeStyled("<body><p>a<iframe src=f.html>fb</iframe>b<span>c</span></p></body>"), 1);
        const tova_pix frame = LayoutOf(Nth("iframe"));
        // An item without a box would make the counts below hold with nothing shown, so the box is
        // asked for first.
        ASSERT_TRUE(TPageEditor_ElementBoxPix(&fEditor, frame)) << "shown as a box";
        int32_t open_paragraphs = 0, opens = 0, closes = 0;
        // The whole tree is walked and not the frame alone, because a frame left open would show
        // in what follows it. The span after it adds an opening and a closing of its own.
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            switch (TPageEditor_ItemTypeID(&fEditor, pix)) {
            case TOVA_EDITOR_TYPEID_PARAGRAPH:
                open_paragraphs += Get<TEditorParagraph>(pix).fParaFlag & TOVA_EDITOR_PARA_CLOSED ? 0 : 1;
                break;
            case TOVA_EDITOR_TYPEID_OPENINLINE: ++opens; break;
            case TOVA_EDITOR_TYPEID_CLOSEINLINE: ++closes; break;
            default: break;
            }
            return 0;
        });
        EXPECT_EQ(open_paragraphs, 0);
        EXPECT_EQ(closes, opens);
    }
}

// The name serves as the end of the test's name, and numbers lists the expected markers in tree
// order, one for each li.
struct ListNumbersCase {
    const char* name;
    const char* html;
    std::vector<int32_t> numbers;
};

class ListNumbersTest : public HTMLPageMakerEditorTest, public testing::WithParamInterface<ListNumbersCase> {};

// Numbers at their limits: a start beyond 32 bits is the largest, a sign
// other than + reads nothing, and the number after the largest is 0.
TEST_P(ListNumbersTest, AtTheirLimits)
{
    ASSERT_EQ(Make(GetParam().html), 1);
    EXPECT_EQ(MarkerNumbers(), GetParam().numbers);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListNumbersTest,
    testing::Values(ListNumbersCase{"PlusSign", "<ol start=+3><li>a<li value=+9>b</ol>", {3, 9}},
                    ListNumbersCase{"MinusSign", "<ol start=-3><li>a<li value=-9>b</ol>", {1, 2}},
                    ListNumbersCase{"Huge", "<ol start=99999999999><li>a<li>b<li>c</ol>", {2147483647, 0, 1}},
                    ListNumbersCase{"Zero", "<ol start=0><li>a<li value=0>b<li>c</ol>", {0, 0, 1}},
                    ListNumbersCase{"NoDigits", "<ol start=x4><li>a<li value=' 7'>b</ol>", {1, 7}},
                    ListNumbersCase{"StartOnlyOnOl", "<ul start=5><li>a</ul><menu start=5><li>b</menu>", {1, 1}},
                    ListNumbersCase{"NestedInATable", "<ol start=4><li>a<table><tr><td><li>b</table></ol>", {4, 5}}),
    [](const testing::TestParamInfo<ListNumbersCase>& param) { return std::string(param.param.name); });

}  // namespace
