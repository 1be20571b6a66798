// Tables and frames made by the page maker: the structural attributes that
// reach the layout's table boxes and frame records, and the marks an ending
// cell gets.
#include "tova/libwww/layout/tova_pmaker_html_table.h"

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/layout/tests/pmaker/tova_pmaker_page_fixture.h"

namespace tova2 {
namespace {

// The depot reads handler texts from the pane's document.
TPageOutline* gHandlerOutline = nullptr;
// Serves the outline's whole text with its length, since the text is not taken to be terminated.
// gHandlerOutline has to be set before the procs that hold this function are installed, as it is
// not checked here.
const char* HandlerText(TBrowserPane*, int32_t* out_length)
{
    *out_length = gHandlerOutline->fUsed;
    const char* text = TPageOutline_LockText(gHandlerOutline);
    TPageOutline_UnlockText(gHandlerOutline);
    return text;
}

// Looks at tables and frames from two sides. Ready() stops before boxes are made, for tests that
// call an attribute reader directly, while after a full Make() the tests find the layout's items
// with Item() and copy them with Read().
class PageMakerTableTest : public PageMakerTest {
protected:
    void TearDown() override
    {
        // The installed procs read the outline of this fixture's page. They have to be taken out
        // before the base class tears the page down, and a later test must not find them
        // installed.
        gTova2DepotDocument = nullptr;
        PageMakerTest::TearDown();
    }
    // The n-th layout item of the type in document order.
    tova_pix Item(uint32_t type, int32_t n = 0)
    {
        TTree* tree = &fPage.fEditor.fTree;
        const tova_pix top = fPage.fEditor.fTopItem;
        for (tova_pix pix = top; pix;) {
            // n goes down just when the type matches, because the right side of && is not
            // evaluated otherwise. With n = 1 the first match lowers it to 0 and the second one is
            // returned.
            if (TPageEditor_ItemTypeID(&fPage.fEditor, pix) == type && n-- == 0) return pix;
            tova_pix next = TTree_FirstChild(tree, pix);
            // Without a child the walk climbs until an ancestor has a next sibling. It stops at
            // the top item, so the top's own siblings are not visited, and next stays nil there,
            // which ends the search.
            for (tova_pix p = pix; !next && p && p != top; p = TTree_Parent(tree, p)) next = TTree_Next(tree, p);
            pix = next;
        }
        return tova_pix_nil;
    }
    // Record has to be the type the item really has, since its full size is copied without a
    // check. A nil item is reported and gives a zeroed record, so the test goes on without locking
    // nothing.
    template <typename Record>
    Record Read(tova_pix pix)
    {
        Record r{};
        EXPECT_NE(pix, tova_pix_nil);
        if (!pix) return r;
        std::memcpy(&r, TTree_LockItem(&fPage.fEditor.fTree, pix), sizeof r);
        TTree_UnlockItem(&fPage.fEditor.fTree, pix);
        return r;
    }
    // Starts from a new page, so it can be called for each row of a table of cases.
    bool Ready(const std::string& html)
    {
        return Fresh() && fPage.Parse(html) && fPage.Start();
    }
    // Frame records keep names and addresses as an offset and a length in the page's outline text,
    // not as strings. The length has to be given, as nothing ends the piece within that text.
    std::string TextAt(int32_t offset, int32_t length)
    {
        const char* bytes = TPageOutline_LockText(&fPage.fOutline);
        std::string out(bytes + offset, size_t(length));
        TPageOutline_UnlockText(&fPage.fOutline);
        return out;
    }
    // The marks are on the cell's box and not on its element item, so there is one step more than
    // for an element. Other block flags are masked off, which lets the tests compare for equality.
    uint32_t CellFlags(int32_t n)
    {
        const tova_pix box = THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("td", n));
        return Read<TEditorBlockItem>(TPageEditor_ElementBoxPix(&fPage.fEditor, box)).fBlockFlag &
               (TOVA_PMAKER_CELL_EMPTY | TOVA_PMAKER_CELL_TEXT | TOVA_PMAKER_CELL_LARGE_IMAGE);
    }
};

// Border, frame and rules are read in order: a later one does not undo an
// earlier frame or rules.
TEST_F(PageMakerTableTest, TableAttributesGiveTheDrawnSidesAndRules)
{
    // The sides add up as bits: above is 8, rhs 16, below 32 and lhs 64, so hsides is 40, vsides
    // 80 and box 120. For the rules rows is 2, cols is 4 and all is 6. A border other than 0
    // stands for 120 and 6 where frame or rules say nothing, and a bare or empty border counts as
    // one.
    struct Case {
        const char* fAttributes;
        int32_t fAlign, fFrame, fRules;
    } cases[] = {
        {"", TOVA_STYLE_ENUM_NONE, 0, 0},
        {"border=1", TOVA_STYLE_ENUM_NONE, 120, 6},
        {"border", TOVA_STYLE_ENUM_NONE, 120, 6},
        {"border=0 frame=box", TOVA_STYLE_ENUM_NONE, 120, 0},
        {"border='' rules=rows", TOVA_STYLE_ENUM_NONE, 120, 2},
        {"frame=lhs border=2", TOVA_STYLE_ENUM_NONE, 64, 6},
        {"rules=cols border=0", TOVA_STYLE_ENUM_NONE, 0, 4},
        {"frame=ABOVE rules=Groups", TOVA_STYLE_ENUM_NONE, 8, 1},
        {"frame=below rules=all", TOVA_STYLE_ENUM_NONE, 32, 6},
        {"frame=hsides", TOVA_STYLE_ENUM_NONE, 40, 0},
        {"frame=rhs", TOVA_STYLE_ENUM_NONE, 16, 0},
        {"frame=vsides", TOVA_STYLE_ENUM_NONE, 80, 0},
        {"frame=border", TOVA_STYLE_ENUM_NONE, 120, 0},
        {"frame=void border=3", TOVA_STYLE_ENUM_NONE, 0, 6},
        {"rules=none border=3", TOVA_STYLE_ENUM_NONE, 120, 0},
        {"align=CENTER", TOVA_STYLE_ENUM_CENTER, 0, 0},
        {"align=left", TOVA_STYLE_ENUM_NONE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fAttributes);
        ASSERT_TRUE(Ready(std::string("<body><table ") + c.fAttributes + "><tr><td>x</table>"));
        THTMLTableAttributes a;
        THTMLPageMaker_ReadTableAttributes(&fPage.fMaker, fPage.Element("table"), &a);
        EXPECT_EQ(a.fAlign, c.fAlign);
        EXPECT_EQ(a.fFrame, c.fFrame);
        EXPECT_EQ(a.fRules, c.fRules);
    }
}

// A whole table reaches the layout's table, caption, rows, cells and columns.
TEST_F(PageMakerTableTest, ATableReachesTheLayoutsTableBoxes)
{
    // The foot stands before the body in the markup, as HTML allows, so the checks below also show
    // that the layout sorts the row groups.
    ASSERT_EQ(fPage.Make("<body><table border=1 align=center><caption>c</caption>"
                         "<colgroup width=2* span=0><col width=3*><col><col width=40></colgroup>"
                         "<thead><tr><th rowspan=0 colspan=0>h</th></tr></thead>"
                         "<tfoot><tr><td>f</td></tr></tfoot>"
                         "<tbody><tr><td rowspan=3 colspan=2 nowrap>a</td><td></td></tr></tbody></table>"),
              TOVA_PAGEMAKER_DONE);
    const auto table = Read<TEditorTableItem>(Item(TOVA_EDITOR_TYPEID_TABLE));
    EXPECT_EQ(table.fAlign, TOVA_STYLE_ENUM_CENTER);
    EXPECT_EQ(table.fFrame, 120);
    EXPECT_EQ(table.fRules, 6);
    EXPECT_NE(Item(TOVA_EDITOR_TYPEID_TCAPTION), tova_pix_nil);
    const auto group = Read<TEditorColGroupItem>(Item(TOVA_EDITOR_TYPEID_TCOLGROUP));
    // The group passes its span of 0 on as it is, while the columns below come out with 1.
    EXPECT_EQ(group.fSpan, 0);
    EXPECT_EQ(group.fRelative, 2);
    // The first column has its own 3*, the second takes the 2* of its group, and the third has a
    // fixed width of 40 and so no relative one, which is written as -1.
    const int32_t relative[] = {3, 2, -1};
    for (int32_t i = 0; i < 3; ++i) {
        const auto col = Read<TEditorColItem>(Item(TOVA_EDITOR_TYPEID_TCOL, i));
        EXPECT_EQ(col.fSpan, 1) << i;
        EXPECT_EQ(col.fRelative, relative[i]) << i;
    }
    const int32_t kinds[] = {2, 3, 4};  // the layout keeps head, bodies, foot
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Read<TEditorBodyItem>(Item(TOVA_EDITOR_TYPEID_TBODY, i)).fRowGroupKind, kinds[i]) << i;
    EXPECT_NE(Item(TOVA_EDITOR_TYPEID_TROW, 2), tova_pix_nil);
    const auto th = Read<TEditorCellItem>(Item(TOVA_EDITOR_TYPEID_TCELL, 0));
    EXPECT_EQ(th.fRowSpan, 1);
    EXPECT_EQ(th.fColSpan, 1);
    // Cells are counted in the layout's order. The foot's cell comes last there, so number 1 is
    // the body's first cell although the foot is written before it.
    const auto spanned = Read<TEditorCellItem>(Item(TOVA_EDITOR_TYPEID_TCELL, 1));
    EXPECT_EQ(spanned.fRowSpan, 3);
    EXPECT_EQ(spanned.fColSpan, 2);
    EXPECT_NE(spanned.fStyleFlag & TOVA_EDITOR_CELL_NOWRAP, 0);
    EXPECT_EQ(Read<TEditorCellItem>(Item(TOVA_EDITOR_TYPEID_TCELL, 2)).fStyleFlag & TOVA_EDITOR_CELL_NOWRAP, 0);
}

// Spans below 1 are 1; a page cannot ask for a grid beyond 1000 columns
// and 65534 rows.
TEST_F(PageMakerTableTest, CellSpansStayWithinTheirBounds)
{
    // A span that cannot be read counts as 1. The last row has more digits than 32 bits can hold
    // and must end at the limit of 1000 and not wrap round to a small or negative number.
    struct Case {
        const char* fAttributes;
        int32_t fRowSpan, fColSpan, fNoWrap;
    } cases[] = {
        {"", 1, 1, 0},
        {"rowspan=0 colspan=0", 1, 1, 0},
        {"rowspan=3 colspan=x nowrap", 3, 1, 1},
        {"rowspan=70000 colspan=5000", 65534, 1000, 0},
        {"colspan=99999999999", 1, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fAttributes);
        ASSERT_TRUE(Ready(std::string("<body><table><tr><td ") + c.fAttributes + ">x</table>"));
        THTMLCellAttributes a;
        THTMLPageMaker_ReadCellAttributes(&fPage.fMaker, fPage.Element("td"), &a);
        EXPECT_EQ(a.fRowSpan, c.fRowSpan);
        EXPECT_EQ(a.fColSpan, c.fColSpan);
        EXPECT_EQ(a.fNoWrap, c.fNoWrap);
    }
    ASSERT_TRUE(Fresh());
    // Goes through the whole page maker and layout: a grid built for the number as written would
    // need two thousand million columns.
    EXPECT_EQ(fPage.Make("<body><table><tr><td colspan=2000000000>x</table>"), TOVA_PAGEMAKER_DONE);
}

TEST_F(PageMakerTableTest, ColumnsTakeTheirGroupsRelativeWidthOnlyWithoutOneOfTheirOwn)
{
    // A width attribute on the column shuts out the group's, even when it is no relative one, as
    // with 40, or cannot be read, as with x; both give -1. A lone * counts as 1*, and a blank
    // before the number is skipped.
    struct Case {
        const char* fGroup;
        const char* fColumn;
        int32_t fSpan, fRelative;
    } cases[] = {
        {"width=2*", "width=3*", 1, 3}, {"width=2*", "", 1, 2},          {"width=2*", "width=40", 1, -1},
        {"width=*", "span=4", 4, 1},    {"width=20%", "", 1, -1},        {"", "width=' 5*'", 1, 5},
        {"", "span=x", 1, -1},          {"width=2*", "width=x", 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fGroup) + " / " + c.fColumn);
        ASSERT_TRUE(Ready(std::string("<body><table><colgroup ") + c.fGroup + "><col " + c.fColumn +
                          "></colgroup><tr><td>x</table>"));
        THTMLColumnAttributes a;
        THTMLPageMaker_ReadColumnAttributes(&fPage.fMaker, fPage.Element("col"), &a);
        EXPECT_EQ(a.fSpan, c.fSpan);
        EXPECT_EQ(a.fRelative, c.fRelative);
    }
}

// A cell that ends is marked empty, or as holding text.
TEST_F(PageMakerTableTest, AnEndingCellIsMarkedForWhatItHolds)
{
    ASSERT_EQ(fPage.Make("<body><table><tr><td></td><td> \n\t</td><td>x</td><td><b></b></td><td>&nbsp;</td>"
                         "<td><table><tr><td>in</td></tr></table></td></tr></table>"),
              TOVA_PAGEMAKER_DONE);
    // White space alone leaves a cell empty. A cell with an empty inline, a no-break space or a
    // nested table is neither empty nor text and gets no mark. The nested table's own cell would
    // be number 6 and is not compared.
    const uint32_t expected[] = {TOVA_PMAKER_CELL_EMPTY, TOVA_PMAKER_CELL_EMPTY, TOVA_PMAKER_CELL_TEXT, 0, 0, 0};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(CellFlags(i), expected[i]) << i;
}

// In the compact browsing mode a nested table counts as text and an image
// of no or large size as a large image.
TEST_F(PageMakerTableTest, InTheCompactModeTablesAreTextAndUnsizedImagesLarge)
{
    ASSERT_TRUE(Fresh());
    // The mode has to be set after Fresh(), which would reset it, and before Make(), during which
    // the cells end and are marked.
    fPage.fMaker.fTableMode = 2;
    ASSERT_EQ(fPage.Make("<body><table><tr><td><table><tr><td></td></tr></table></td>"
                         "<td><img src=a.gif></td><td><img src=a.gif width=5 height=40></td>"
                         "<td><img src=a.gif width=10 height=10></td><td><img src=a.gif width=50% height=40></td>"
                         "<td><b>x</b></td></tr></table>"),
              TOVA_PAGEMAKER_DONE);
    // Cells are numbered by their start tags, so the outer cell is 0 and the empty one nested in
    // it is 1. The image of 5 by 40 is not large while that of 10 by 10 is, so a narrow side rules
    // an image out however long the other one is. A width in percent gives no size to compare and
    // counts as large.
    const uint32_t expected[] = {TOVA_PMAKER_CELL_TEXT,        TOVA_PMAKER_CELL_EMPTY, TOVA_PMAKER_CELL_LARGE_IMAGE,
                                 0,                            TOVA_PMAKER_CELL_LARGE_IMAGE, TOVA_PMAKER_CELL_LARGE_IMAGE,
                                 TOVA_PMAKER_CELL_TEXT};
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(CellFlags(i), expected[i]) << i;
}

// In this mode the table and its caption become plain blocks and the cells become inlines, so the
// text of a row runs on in one line. The missing table and cell items matter as much as the blocks
// found in the text.
TEST_F(PageMakerTableTest, AFlatTableIsLaidOutAsBlocksAndInlines)
{
    ASSERT_TRUE(Fresh());
    fPage.fMaker.fTableMode = 1;
    ASSERT_EQ(fPage.Make("<body><table><caption>c</caption><tr><td>a</td><td>b</td></tr></table>"),
              TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(Item(TOVA_EDITOR_TYPEID_TABLE), tova_pix_nil);
    EXPECT_EQ(Item(TOVA_EDITOR_TYPEID_TCELL), tova_pix_nil);
    const std::string layout = fPage.Layout();
    EXPECT_NE(layout.find("BLOCK[table](BLOCK[caption]"), std::string::npos) << layout;
    EXPECT_NE(layout.find("OPENINLINE 'a' CLOSEINLINE"), std::string::npos) << layout;
}

// Frame sets: the root one becomes the page's top item; nested ones and
// frames inherit border, colour and frameborder.
TEST_F(PageMakerTableTest, FrameSetsAndFramesReachTheFrameRecords)
{
    // Static because the global keeps its address beyond this block. Just the reader of handler
    // texts is filled, which the onload attribute below needs.
    static const TDepotDocumentProcs kDocument = {nullptr, nullptr, nullptr, nullptr, HandlerText, nullptr};
    gHandlerOutline = &fPage.fOutline;
    gTova2DepotDocument = &kDocument;
    ASSERT_EQ(fPage.Make("<html><frameset rows='50%,*' border=3 bordercolor=red onload='go()'>"
                         "<frameset cols=1,2 border=9 frameborder=no><frame name=' left ' src=' l.html ' "
                         "marginwidth=4 scrolling=no noresize></frameset>"
                         "<frame src=r.html bordercolor=blue frameborder=0></frameset></html>"),
              TOVA_PAGEMAKER_DONE);
    EXPECT_NE(fPage.fMaker.fFlags & TOVA_PAGEMAKER_FLAG_FRAMESET, 0u);
    const tova_pix root = Item(TOVA_EDITOR_TYPEID_FRAMESET);
    // The frame set takes the place that the layout's root has in an ordinary page, so Item()
    // starts its walk at it.
    EXPECT_EQ(fPage.fEditor.fTopItem, root);
    const auto outer = Read<TEditorFrameSetItem>(root);
    EXPECT_EQ(outer.fBrowserPane, fPage.fPane.get()) << "the root divides the layout's own pane";
    EXPECT_EQ(TextAt(outer.fRowsOffset, outer.fRowsLength),
              "50%,*");
    // An attribute that is not there is told by a length of 0; the offset says nothing then.
    EXPECT_EQ(outer.fColsLength, 0);
    EXPECT_EQ(outer.fBorderWidth, 3);
    EXPECT_EQ(outer.fBorderColor, 0xFF0000u);
    EXPECT_EQ(outer.fFrameBorder, 1);
    const auto inner = Read<TEditorFrameSetItem>(Item(TOVA_EDITOR_TYPEID_FRAMESET, 1));
    EXPECT_EQ(inner.fBrowserPane, nullptr);
    EXPECT_EQ(inner.fBorderWidth, 3);  // its own border is not read
    // The colour is handed down from the outer set, and on to the frame inside this one, which has
    // none of its own. The frameborder of 0 is this set's own and goes down in the same way.
    EXPECT_EQ(inner.fBorderColor, 0xFF0000u);
    EXPECT_EQ(inner.fFrameBorder, 0);
    EXPECT_EQ(TextAt(inner.fColsOffset, inner.fColsLength), "1,2");

    const auto left = Read<TEditorFrameItem>(Item(TOVA_EDITOR_TYPEID_FRAME));
    const TEditorFrameInfo& a = left.fFrame;
    // Blanks around the name and the address are left out by moving the offset and shortening the
    // length, so the outline's text itself is unchanged.
    EXPECT_EQ(TextAt(a.fNameOffset, a.fNameLength), "left");
    EXPECT_EQ(TextAt(a.fSrcOffset, a.fSrcLength), "l.html");
    EXPECT_EQ(a.fMarginWidth, 4);
    // Minus one tells a margin that was not given from one given as 0.
    EXPECT_EQ(a.fMarginHeight, -1);
    EXPECT_EQ(a.fScrolling, WWWUtil_YesNo("no", 2));
    EXPECT_EQ(left.fBorderColor, 0xFF0000u);
    EXPECT_EQ(left.fFrameBorder, 0);
    EXPECT_EQ(left.fNoResize, 1);
    const auto right = Read<TEditorFrameItem>(Item(TOVA_EDITOR_TYPEID_FRAME, 1));
    // The second frame gives its own colour and frameborder, and these win over what the outer set
    // would hand down.
    EXPECT_EQ(right.fBorderColor, 0x0000FFu);
    EXPECT_EQ(right.fFrameBorder, 0);
    EXPECT_EQ(right.fNoResize, 0);

    // The page's load handler is on the target of the frame page's root.
    const auto element = Read<TEditorElementItem>(THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("frameset")));
    ASSERT_NE(element.fEventTarget, 0);
    const tova_pix listener = TPageDepot_FirstListenerOfType(fPage.fEditor.fPageDepot, tova_pix(element.fEventTarget),
                                                             tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT);
    ASSERT_NE(listener, tova_pix_nil);
    EXPECT_EQ(TPageDepot_ReadListener(fPage.fEditor.fPageDepot, listener).fAccepted, 512u);
}

TEST_F(PageMakerTableTest, AFrameSetWithoutBorderTakesOneByItsFrameborder)
{
    // Without a readable border the frameborder decides: no and 0 give 2, anything else gives 6,
    // also when border=x cannot be read. A border of 0 is a value like any other and is kept.
    struct Case {
        const char* fAttributes;
        int32_t fBorder;
    } cases[] = {{"", 6}, {"frameborder=no", 2}, {"frameborder=0", 2}, {"frameborder=yes border=x", 6}, {"border=0", 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        ASSERT_EQ(fPage.Make(std::string("<html><frameset ") + c.fAttributes + "><frame src=a></frameset>"),
                  TOVA_PAGEMAKER_DONE);
        EXPECT_EQ(Read<TEditorFrameSetItem>(Item(TOVA_EDITOR_TYPEID_FRAMESET)).fBorderWidth, c.fBorder)
            << c.fAttributes;
    }
}

// An inline frame shares the frame record with the frames of a set, so name, address and margins
// follow the same rules, but it stands in the body and has an event target of its own.
TEST_F(PageMakerTableTest, AnInlineFrameGetsItsRecordAndTarget)
{
    ASSERT_EQ(fPage.Make("<body><iframe name=f src=' i.html ' marginheight=7 scrolling=yes></iframe>"),
              TOVA_PAGEMAKER_DONE);
    const auto frame = Read<TEditorIFrameItem>(Item(TOVA_EDITOR_TYPEID_IFRAME));
    const TEditorFrameInfo& a = frame.fFrame;
    EXPECT_EQ(TextAt(a.fNameOffset, a.fNameLength), "f");
    EXPECT_EQ(TextAt(a.fSrcOffset, a.fSrcLength), "i.html");
    EXPECT_EQ(a.fMarginHeight, 7);
    // The expected value comes from the same helper for yes and no as in the test of frame sets,
    // so the test does not fix the numbers it uses.
    EXPECT_EQ(a.fScrolling, WWWUtil_YesNo("yes", 3));
    const auto element = Read<TEditorElementItem>(THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("iframe")));
    ASSERT_NE(element.fEventTarget, 0);
    const TDepotEventTarget target =
        TPageDepot_ReadEventTarget(fPage.fEditor.fPageDepot, tova_pix(element.fEventTarget));
    // The fixture's panes cannot make a sub-pane: the frame is no frame target.
    EXPECT_EQ(target.fEventTargetFlag & 0x200u, 0u);
    EXPECT_EQ(frame.fSubPane, nullptr);
}

// Cells outside a table and frames outside a frame set make no table or
// frame boxes; their text stays in the page.
TEST_F(PageMakerTableTest, CellsAndFramesOutOfPlaceMakeNoBoxes)
{
    ASSERT_EQ(fPage.Make("<body><td>cell</td><tr><td>c2</td><frame src=a>t"), TOVA_PAGEMAKER_DONE);
    // Compared in full, so that a stray box for the row, a cell or the frame would show. The three
    // texts end up side by side in one paragraph.
    EXPECT_EQ(fPage.Layout(), "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](PARAGRAPH('cell' 'c2' 't')))))");
    EXPECT_EQ(fPage.fMaker.fFlags & TOVA_PAGEMAKER_FLAG_FRAMESET, 0u);
}

TEST_F(PageMakerTableTest, OutOfMemoryWhileMakingTablesAndFramesLeavesNothingBehind)
{
    // Tables with an inline frame and frame sets take different ways through the page maker, so
    // each document is run through the failures by itself. The outer frame set is left open, which
    // also covers the closing at the end of the document.
    for (const char* html : {"<body><table border frame=box><caption>c</caption><colgroup><col width=2*>"
                             "</colgroup><tr><td rowspan=2>a<td></table><iframe src=x></iframe>",
                             "<html><frameset rows=1,2><frameset><frame src=a></frameset>"
                             "<frame name=b></frameset>"}) {
        const int32_t failures = Tova2FailEachAllocation(
            [&] {
                Page page;
                const bool made = page.Open() && page.Make(html) == TOVA_PAGEMAKER_DONE;
                // The page is closed whether or not it was made, so what a failed allocation left
                // half built is given back within the same run.
                page.Close();
                return made;
            },
            [] {}, [] {});
        EXPECT_GT(failures, 10) << html;
    }
}

}  // namespace
}  // namespace tova2
