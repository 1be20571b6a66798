// The HTML page maker over documents read by the HTML parser: the passes,
// their marks and holds, the layout tree it builds, the element styles.
#include "tova/libwww/browser/tests/content_bytes_test_support.h"
#include "tova/libwww/layout/tova_pmaker_html.h"

#include "tova/libwww/layout/tests/pmaker/tova_pmaker_page_fixture.h"

#include "tova/libwww/browser/tova_depot_image.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"
#include "tova/libwww/layout/tova_editor_form_neighbours.h"
#include "tova/libwww/layout/tova_pmaker_html_embed.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libwww/layout/tova_editor_inline_neighbours.h"
#include "tova/libwww/nsplugin/tests/tova_nsplugin_test_support.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"

namespace tova2 {
namespace {

// Runs the HTML page maker over short documents and compares what comes out: the layout tree as
// text, the logged requests, the style tuples of an element, and the depot's anchors, listeners
// and map areas. A document is parsed into the outline, the load pass requests what it names, the
// prepare pass decides how objects are shown, and the layout pass builds the boxes in the editor's
// tree. Tests either let Make() carry a page to its result or call Parse(), Start() and
// TPageMaker_Progress() themselves to look between steps. Settings on the maker, its class or the
// pane are put in place before the step that reads them, and table tests ask for a Fresh() page
// per case. Global logs, switches and document procedures are shared between tests, so a test that
// changes one has to allow for the next.
TEST_F(PageMakerTest, ASmallDocumentBecomesItsLayoutTree)
{
    // The LI elements have no end tags. The second LI start ends the first item, and the UL end
    // tag ends the second, so the expected tree has two sibling blocks rather than one inside the
    // other.
    EXPECT_EQ(fPage.Make("<html><head><title>T</title></head><body><p>Hello <b>you</b></p><ul><li>one<li>two</ul>"
                         "</body></html>"),
              TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(fPage.Layout(),
              "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[p](PARAGRAPH('Hello ' OPENINLINE 'you' CLOSEINLINE)) "
              "BLOCK[ul](BLOCK[li](PARAGRAPH(SYMBOLMARKER1 'one')) BLOCK[li](PARAGRAPH(SYMBOLMARKER2 'two')))))))");
    EXPECT_EQ(gTova2PageMakerAfterLoads, 1);
    EXPECT_TRUE(fPage.fMaker.fFlags & TOVA_PAGEMAKER_FLAG_STOPPED);
    // A further step on a finished page answers DONE again and does not repeat the work that
    // follows loading: the count is 1 before this call and still 1 after it.
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(gTova2PageMakerAfterLoads, 1);
}

// What each element's rule makes of it, seen in the layout tree: texts
// before BODY and inside TITLE and SCRIPT give no text; lists number their
// items from their start, a value, or 1; a BR breaks the line.
TEST_F(PageMakerTest, ElementRulesShapeTheLayoutTree)
{
    // The list cases show the counter. With start=3 the first item is 3, value=7 sets the second
    // to 7 and the third goes on to 8. A start of 0 or one that is not a number counts from 1, as
    // does an LI outside a list. A marquee without a scroll amount shows 6, and its content gets a
    // FLOATBASE of its own inside an extra BLOCK.
    struct Case {
        const char* fBody;
        const char* fLayout;
    } cases[] = {
        {"<title>T</title><script>x=1</script>", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body])))"},
        {"a<br>b", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](PARAGRAPH('a' LINEBREAK 'b')))))"},
        {"<ol start=0><li>x<li>y</ol>", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[ol](BLOCK[li](PARAGRAPH(SYMBOLMARKER1 'x')) BLOCK[li](PARAGRAPH(SYMBOLMARKER2 'y')))))))"},
        {"<ol start=3><li>x<li value=7>y<li>z</ol>", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[ol](BLOCK[li](PARAGRAPH(SYMBOLMARKER3 'x')) BLOCK[li](PARAGRAPH(SYMBOLMARKER7 'y')) BLOCK[li](PARAGRAPH(SYMBOLMARKER8 'z')))))))"},
        {"<ol start=x><li>x</ol>", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[ol](BLOCK[li](PARAGRAPH(SYMBOLMARKER1 'x')))))))"},
        {"<li>free", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[li](PARAGRAPH(SYMBOLMARKER1 'free'))))))"},
        {"<div>a<script>hidden</script>b</div>", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[div](PARAGRAPH('a' 'b'))))))"},
        {"<h1>T</h1><hr>", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[h1](PARAGRAPH('T')) BLOCK[hr]))))"},
        {"<marquee>m</marquee>", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK(MARQUEE6(FLOATBASE(BLOCK[marquee](PARAGRAPH('m')))))))))"},
        {"<marquee scrollamount=12>m</marquee>",
         "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK(MARQUEE12(FLOATBASE(BLOCK[marquee](PARAGRAPH('m')))))))))"},
        {"a<title>t</title>b", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](PARAGRAPH('a' 'b')))))"},
        {"<img src=a.gif>t", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](PARAGRAPH(IMAGE 't')))))"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        // HEAD and BODY are written out, so the case's markup begins inside an open BODY. That is
        // why a TITLE or SCRIPT standing there is a test of the element's own rule: its text is
        // dropped, and the texts on both sides stay two runs, 'a' 'b', in one paragraph.
        EXPECT_EQ(fPage.Make(std::string("<html><head>") + "</head><body>" + c.fBody + "</body></html>"),
                  TOVA_PAGEMAKER_DONE)
            << c.fBody;
        EXPECT_EQ(fPage.Layout(), c.fLayout) << c.fBody;
    }
}

// The clear value from the style comes first: with LEFT in the style, an attribute of "all"
// changes nothing. The attribute counts when the style says NONE. It is compared without regard to
// case, "all" and "both" mean the same, and a value that is not known, such as "yes", gives NONE
// just as a missing attribute does.
TEST_F(PageMakerTest, ABreakClearsWhatItsStyleOrItsAttributeSays)
{
    struct Case {
        int32_t fStyle;
        const char* fAttr;  // nil: none
        int32_t fClear;
    } cases[] = {
        {TOVA_STYLE_ENUM_NONE, "ALL", TOVA_STYLE_ENUM_BOTH},    {TOVA_STYLE_ENUM_NONE, "both", TOVA_STYLE_ENUM_BOTH},
        {TOVA_STYLE_ENUM_NONE, "Left", TOVA_STYLE_ENUM_LEFT},   {TOVA_STYLE_ENUM_NONE, "right", TOVA_STYLE_ENUM_RIGHT},
        {TOVA_STYLE_ENUM_NONE, "yes", TOVA_STYLE_ENUM_NONE},    {TOVA_STYLE_ENUM_NONE, nullptr, TOVA_STYLE_ENUM_NONE},
        {TOVA_STYLE_ENUM_LEFT, "all", TOVA_STYLE_ENUM_LEFT},
    };
    // Whether the attribute exists is passed as a flag of its own, next to the text and its
    // length. The case without an attribute therefore passes an empty text, length 0 and false,
    // not a nil pointer.
    for (const Case& c : cases)
        EXPECT_EQ(THTMLPageMaker_BreakClear(c.fStyle, c.fAttr ? c.fAttr : "", c.fAttr ? int32_t(std::strlen(c.fAttr)) : 0,
                                            c.fAttr != nullptr),
                  c.fClear)
            << (c.fAttr ? c.fAttr : "none");
}

// Nothing is parsed here, so the outline has no tree to work on. While the network document has no
// end flag, a step answers MORE however often it is called. Once FINISHED is set, one more step
// still answers MORE but stops the maker, and the step after that answers DONE. The work that
// follows a load is not run for such a page.
TEST_F(PageMakerTest, ATreeThatNeverBecomesReadyStopsWhenTheDocumentEnds)
{
    fPage.fNetDoc.fFlag = 0;
    ASSERT_TRUE(fPage.Start());
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_MORE);
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_MORE);
    fPage.fNetDoc.fFlag = TOVA_NETDOC_FINISHED;
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_MORE);
    // The whole flag word is compared, not one bit, so this also says that FAILED is not set: a
    // document that ended without a tree counts as stopped, not as failed.
    EXPECT_EQ(fPage.fMaker.fFlags, uint32_t(TOVA_PAGEMAKER_FLAG_STOPPED));
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(gTova2PageMakerAfterLoads, 0);
}

// FAILED alone does not end the page, and a step then still answers MORE. Only when FINISHED
// stands beside it does the unfinished step become an ERROR. The error is reported once, and the
// next step answers DONE. Compare the test before, where FINISHED without FAILED leads to DONE
// with no error.
TEST_F(PageMakerTest, AStepLeftUnfinishedByADocumentWithBothEndFlagsFails)
{
    fPage.fNetDoc.fFlag = TOVA_NETDOC_FAILED | TOVA_NETDOC_FINISHED;
    ASSERT_TRUE(fPage.Start());
    fPage.fNetDoc.fFlag = TOVA_NETDOC_FAILED;
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_MORE);
    fPage.fNetDoc.fFlag = TOVA_NETDOC_FAILED | TOVA_NETDOC_FINISHED;
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_ERROR);
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_DONE);
}

// A document still arriving: the passes go as far as the parser has built,
// and a hold keeps the next pass behind even though the earlier one runs on.
TEST_F(PageMakerTest, HoldsKeepTheLaterPassesBehind)
{
    // The second P is left open and its text is the last thing in the input, so the parser cannot
    // yet close that text. The expected layout therefore has a block for the second P with nothing
    // in it, while 'one' is already set.
    const std::string html = "<html><head></head><body><p>one</p><p>two";
    struct Case {
        // The passes run load, prepare, layout, and a pass goes no further than the mark of the
        // one before. Holding load leaves both marks nil. Holding prepare leaves the load mark set
        // and the prepare mark nil. In both cases the layout pass has nothing released to it, and
        // the layout is empty.
        bool fHoldLoad, fHoldPrepare;
        bool fLoadMark, fPrepareMark;
        const char* fLayout;
    } cases[] = {
        {false, false, true, true, "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[p](PARAGRAPH('one')) BLOCK[p]))))"},
        {true, false, false, false, ""},
        {false, true, true, false, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        // Without an end flag the document counts as still arriving, so the step has to answer
        // MORE and the maker must not stop, even in the case where no pass is held.
        fPage.fNetDoc.fFlag = 0;
        ASSERT_TRUE(fPage.Parse(html, false));
        ASSERT_TRUE(fPage.Start());
        if (c.fHoldLoad) THTMLPageMaker_HoldLoad(&fPage.fMaker, tova_true);
        if (c.fHoldPrepare) THTMLPageMaker_HoldPrepare(&fPage.fMaker, tova_true);
        EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_MORE);
        EXPECT_EQ(fPage.fMaker.fLoadMark.fPix != tova_pix_nil, c.fLoadMark);
        EXPECT_EQ(fPage.fMaker.fPrepareMark.fPix != tova_pix_nil, c.fPrepareMark);
        // The load cursor has moved in the held cases too. A hold on the load pass does not stop
        // its walk, it only keeps the mark from being set, and it is the mark that the next pass
        // follows.
        EXPECT_TRUE(fPage.fMaker.fLoadCursor.fVisited);
        EXPECT_EQ(fPage.Layout(), c.fLayout) << c.fHoldLoad << c.fHoldPrepare;
        EXPECT_FALSE(fPage.fMaker.fFlags & TOVA_PAGEMAKER_FLAG_STOPPED);
    }
    // The last case left the maker with one prepare hold and no load hold. The first release
    // brings the prepare count to 0 and the second leaves it there, so a release too many cannot
    // drive the count below zero and upset a later hold.
    THTMLPageMaker_HoldPrepare(&fPage.fMaker, tova_false);
    EXPECT_EQ(fPage.fMaker.fPrepareHold, 0);
    THTMLPageMaker_HoldPrepare(&fPage.fMaker, tova_false);
    EXPECT_EQ(fPage.fMaker.fPrepareHold, 0);
    // Holds are counted, not switched: two taken and one given back leave 1, so the pass stays
    // held until each holder has released it.
    THTMLPageMaker_HoldLoad(&fPage.fMaker, tova_true);
    THTMLPageMaker_HoldLoad(&fPage.fMaker, tova_true);
    THTMLPageMaker_HoldLoad(&fPage.fMaker, tova_false);
    EXPECT_EQ(fPage.fMaker.fLoadHold, 1);
}

// Stopping before the first step wins over a document that is ready to be laid out. The step
// answers DONE at once, no layout tree is built, and the work that follows a load is not run.
TEST_F(PageMakerTest, AStoppedPageMakerIsDoneAtOnce)
{
    ASSERT_TRUE(fPage.Parse("<p>text"));
    ASSERT_TRUE(fPage.Start());
    TPageMaker_Stop(&fPage.fMaker);
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(fPage.Layout(), "");
    EXPECT_EQ(gTova2PageMakerAfterLoads, 0);
}

// An outline item grows by the words its element type needs, four bytes a word, rounded up to
// eight. For BODY with 3 words that is 12, rounded to 16, so an item of 40 bytes becomes 56. One
// word and two words both add 8, and P and LI add nothing.
TEST_F(PageMakerTest, ElementItemsKeepTheWordsTheirElementNeeds)
{
    struct Case {
        const char* fName;
        int32_t fWords;
    } cases[] = {{"applet", 1}, {"bgsound", 1}, {"dir", 1}, {"form", 1}, {"img", 1}, {"menu", 1}, {"ol", 1},
                 {"ul", 1},     {"body", 3},    {"frameset", 3}, {"button", 2}, {"input", 2}, {"object", 2},
                 {"optgroup", 2}, {"option", 2}, {"select", 2}, {"textarea", 2}, {"p", 0}, {"li", 0}};
    for (const Case& c : cases) {
        TAttrName name{};
        ASSERT_TRUE(TAttrName_InitKnown(&name, cTova_LangHTML,
                                        &HTMLElementInfo_Find(c.fName, int32_t(std::strlen(c.fName)))->fToken));
        // The words, padded so that the next item stays aligned for the
        // pointers the outline reads in place.
        const int32_t padded = (4 * c.fWords + 7) / 8 * 8;
        EXPECT_EQ(THTMLPageMaker_ItemSize(TOVA_OUTLINE_TYPEID_ELEMENT, &name, 40), 40 + padded) << c.fName;
        // The type of the item decides before the name does: a text item keeps its 16 bytes even
        // when it is given the name of an element that needs words.
        EXPECT_EQ(THTMLPageMaker_ItemSize(TOVA_OUTLINE_TYPEID_TEXT, &name, 16), 16) << c.fName;
        TAttrName_Tidy(&name);
    }
    // This name has the letters "ul" but belongs to the anonymous language, so it is not the HTML
    // element and gets no words. The lookup goes by the known token, not by the spelling.
    TAttrName text{};
    ASSERT_TRUE(TAttrName_InitText(&text, cTova_LangAnonymous, "ul", 2));
    EXPECT_EQ(THTMLPageMaker_ItemSize(TOVA_OUTLINE_TYPEID_ELEMENT, &text, 40), 40);
    TAttrName_Tidy(&text);
    // An element item without a name is allowed too and keeps its size unchanged.
    EXPECT_EQ(THTMLPageMaker_ItemSize(TOVA_OUTLINE_TYPEID_ELEMENT, nullptr, 40), 40);
}

// Both switch functions hand back the pointer they were given, and the bit itself sits in the
// class that TBrowser_HTMLPageMakerClass() returns without being told a browser. It is therefore
// shared state. The test turns the bit on first and off last, so the class is left with the switch
// off.
TEST_F(PageMakerTest, TheBackgroundSoundSwitchIsABitOfTheHTMLClass)
{
    int browser = 0;
    EXPECT_EQ(TBrowser_HTMLEnableBGSound(&browser), &browser);
    EXPECT_TRUE(TBrowser_HTMLPageMakerClass()->fFlags & TOVA_PAGEMAKER_CLASS_BGSOUND);
    EXPECT_EQ(TBrowser_HTMLDisableBGSound(&browser), &browser);
    EXPECT_FALSE(TBrowser_HTMLPageMakerClass()->fFlags & TOVA_PAGEMAKER_CLASS_BGSOUND);
    EXPECT_EQ(TBrowser_HTMLPageMakerClass()->fMakerType, TOVA_PAGEMAKER_HTML_TYPE);
}

// A nil pointer selects the built-in layout values, of which three are sampled. A caller's array
// replaces them index by index: with 100 + i in it, entry 0 reads 100 and entry 20 reads 120
// instead of the default 30. After initialising, the three procedures checked here are nil, so a
// caller that wants one has to set it after THTMLPageMaker_InitClass, not before.
TEST_F(PageMakerTest, TheClassTakesTheCallersLayoutValuesOrTheDefaults)
{
    THTMLPageMakerClass cls;
    THTMLPageMaker_InitClass(&cls, nullptr);
    EXPECT_EQ(cls.fLayoutValues[20], 30);
    EXPECT_EQ(cls.fLayoutValues[4], 19);
    EXPECT_EQ(cls.fLayoutValues[6], 0);
    int32_t values[TOVA_PAGEMAKER_LAYOUT_VALUES];
    for (int32_t i = 0; i < TOVA_PAGEMAKER_LAYOUT_VALUES; ++i)
        values[i] = 100 + i;
    THTMLPageMaker_InitClass(&cls, values);
    EXPECT_EQ(cls.fLayoutValues[0], 100);
    EXPECT_EQ(cls.fLayoutValues[20], 120);
    EXPECT_EQ(cls.fFinishProc, nullptr);
    EXPECT_EQ(cls.fLinkFilterProc, nullptr);
    EXPECT_EQ(cls.fDocumentDoneProc, nullptr);
}

TEST_F(PageMakerTest, OutOfMemoryFailsThePageAndLeavesNothingBehind)
{
    int32_t failures = 0;
    // The body below is run with allocations refused and answers whether the page was made in
    // spite of that. The markup is chosen to pass through many allocating places: a title,
    // colours, alignment, a numbered list, an anchor name, table borders and a font family.
    failures = Tova2FailEachAllocation(
        [&] {
            // The page is local to the run instead of the fixture's fPage, because each run must
            // begin with nothing allocated and end, after Close(), with nothing kept.
            Page page;
            const bool made = page.Open() && page.Make("<html><head><title>t</title></head><body bgcolor=red>"
                                                       "<h2 align=center>x</h2><ol><li>a<br id=b></ol>"
                                                       "<table border=2><tr><td width=5 nowrap>c</table>"
                                                       "<tt>mono</tt></body></html>") == TOVA_PAGEMAKER_DONE;
            // A refusal can come before the maker has been set up, and then there is no class and
            // no meaningful flag to read. When there is a class, a page that was not made must
            // carry the FAILED flag.
            if (!made && page.fMaker.fClass) {
                EXPECT_NE(page.fMaker.fFlags & TOVA_PAGEMAKER_FLAG_FAILED, 0u);
            }
            page.Close();
            return made;
        },
        [] {}, [] {});
    EXPECT_GT(failures, 20);  // the making of the page itself met refused allocations
}

// The default styles and presentational attributes as they reach the
// element's style: one property of one element per case.
TEST_F(PageMakerTest, DefaultStylesAndAttributesReachTheElementStyle)
{
    // The kind says which member of the style tuple holds the answer: the enum, the integer with
    // its unit, the colour, or the handle. kAbsent means that the element must have no tuple at
    // all for the property, which is not the same as a tuple with value 0.
    enum Kind { kEnum, kInt, kColor, kHandle, kAbsent };
    struct Case {
        // The FONT cases show the clamping. Size 9 gives the same -1 as size 7, and size 0 the
        // same -8 as size 1. A signed size counts from 3, so +2 means size 5 and gives -3, while
        // -1 means size 2 and gives -6. A size that is not a number leaves no font size tuple
        // behind.
        const char* fBody;
        const char* fElement;
        // Some properties depend on two attributes at once. NOWRAP on a TD with width=50 leaves no
        // white-space tuple, while the same NOWRAP with width=50% gives the nowrap value. With
        // frame=vsides the left border is 1 wide and outset, and the top border is 0 wide with
        // style NONE.
        int32_t fProperty;
        Kind fKind;
        // For kHandle and kAbsent the value is not looked at, and the cases write 0 there.
        int32_t fValue;    // enum, integer value or colour
        // The default of 0 lets a case leave the unit out. The cases with a percentage name it,
        // since 50 and 50% have the same integer and differ in the unit alone.
        int32_t fUnit = 0; // of an integer
    } cases[] = {
        {"<font size=+2>x</font>", "font", TOVA_STYLE_NAME_FONT_SIZE, kInt, -3},
        {"<font size=7>x</font>", "font", TOVA_STYLE_NAME_FONT_SIZE, kInt, -1},
        {"<font size=9>x</font>", "font", TOVA_STYLE_NAME_FONT_SIZE, kInt, -1},
        {"<font size=1>x</font>", "font", TOVA_STYLE_NAME_FONT_SIZE, kInt, -8},
        {"<font size=0>x</font>", "font", TOVA_STYLE_NAME_FONT_SIZE, kInt, -8},
        {"<font size=-1>x</font>", "font", TOVA_STYLE_NAME_FONT_SIZE, kInt, -6},
        {"<font size=big>x</font>", "font", TOVA_STYLE_NAME_FONT_SIZE, kAbsent, 0},
        {"<font color=red>x</font>", "font", TOVA_STYLE_NAME_COLOR, kColor, 0xFF0000},
        {"<table><tr><td width=50 nowrap>x</table>", "td", TOVA_STYLE_NAME_WHITE_SPACE, kAbsent, 0},
        {"<table><tr><td width=50% nowrap>x</table>", "td", TOVA_STYLE_NAME_WHITE_SPACE, kEnum,
         TOVA_STYLE_ENUM_NOWRAP},
        {"<table><tr><td width=50% nowrap>x</table>", "td", TOVA_STYLE_NAME_WIDTH, kInt, 50,
         TOVA_STYLE_UNIT_PERCENT},
        {"<table cellpadding=4><tr><td>x</table>", "td", TOVA_STYLE_NAME_PADDING_LEFT, kInt, 4},
        {"<table><tr><td>x</table>", "td", TOVA_STYLE_NAME_PADDING_LEFT, kInt, 1},
        {"<table><tr><td>x</table>", "td", TOVA_STYLE_NAME_EMPTY_CELLS, kEnum, TOVA_STYLE_ENUM_HIDE},
        {"<table><tr><th>x</table>", "th", TOVA_STYLE_NAME_TEXT_ALIGN, kEnum, TOVA_STYLE_ENUM_CENTER},
        {"<table><tr align=right><th>x</table>", "th", TOVA_STYLE_NAME_TEXT_ALIGN, kEnum, TOVA_STYLE_ENUM_RIGHT},
        {"<table><tr valign=middle><td align=middle>x</table>", "td", TOVA_STYLE_NAME_TEXT_ALIGN, kEnum,
         TOVA_STYLE_ENUM_CENTER},
        {"<table frame=vsides><tr><td>x</table>", "table", TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, kInt, 1},
        {"<table frame=vsides><tr><td>x</table>", "table", TOVA_STYLE_NAME_BORDER_LEFT_STYLE, kEnum,
         TOVA_STYLE_ENUM_OUTSET},
        {"<table frame=vsides><tr><td>x</table>", "table", TOVA_STYLE_NAME_BORDER_TOP_WIDTH, kInt, 0},
        {"<table frame=vsides><tr><td>x</table>", "table", TOVA_STYLE_NAME_BORDER_TOP_STYLE, kEnum,
         TOVA_STYLE_ENUM_NONE},
        {"<table border=3 frame=above><tr><td>x</table>", "table", TOVA_STYLE_NAME_BORDER_TOP_WIDTH, kInt, 3},
        {"<table border=3 frame=above><tr><td>x</table>", "table", TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH, kInt, 0},
        {"<table border><tr><td>x</table>", "table", TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH, kInt, 1},
        {"<table align=left width=0><tr><td>x</table>", "table", TOVA_STYLE_NAME_FLOAT, kEnum, TOVA_STYLE_ENUM_LEFT},
        {"<table align=left width=0><tr><td>x</table>", "table", TOVA_STYLE_NAME_WIDTH, kAbsent, 0},
        {"<table><tr><td>x</table>", "table", TOVA_STYLE_NAME_TEXT_ALIGN, kEnum, TOVA_STYLE_ENUM_LEFT},
        {"<ul type=square><li type=a>x</ul>", "li", TOVA_STYLE_NAME_LIST_STYLE_TYPE, kEnum,
         TOVA_STYLE_ENUM_LOWER_ALPHA},
        {"<ul><li type=B>x</ul>", "li", TOVA_STYLE_NAME_LIST_STYLE_TYPE, kAbsent, 0},
        {"<ul type=square><li>x</ul>", "ul", TOVA_STYLE_NAME_LIST_STYLE_TYPE, kEnum, TOVA_STYLE_ENUM_SQUARE},
        {"<ul><li>x<ul><li>y</ul></ul>", "ul", TOVA_STYLE_NAME_LIST_STYLE_TYPE, kEnum, TOVA_STYLE_ENUM_DISC},
        {"<ul><li>x<ul><li>y</ul></ul>", "ul", TOVA_STYLE_NAME_MARGIN_LEFT, kInt, 30},
        {"<ol><li>x</ol>", "ol", TOVA_STYLE_NAME_LIST_STYLE_TYPE, kEnum, TOVA_STYLE_ENUM_DECIMAL},
        {"<ol><li>x</ol>", "ol", TOVA_STYLE_NAME_MARGIN_TOP, kInt, 19},
        {"<li>x", "li", TOVA_STYLE_NAME_LIST_STYLE_POSITION, kEnum, TOVA_STYLE_ENUM_INSIDE},
        {"<dl><dd>x</dl>", "dd", TOVA_STYLE_NAME_MARGIN_LEFT, kInt, 30},
        {"<img src=a align=bottom>", "img", TOVA_STYLE_NAME_VERTICAL_ALIGN, kEnum, TOVA_STYLE_ENUM_BASELINE},
        {"<img src=a align=absmiddle>", "img", TOVA_STYLE_NAME_VERTICAL_ALIGN, kEnum, TOVA_STYLE_ENUM_MIDDLE},
        {"<img src=a align=center>", "img", TOVA_STYLE_NAME_VERTICAL_ALIGN, kEnum, TOVA_STYLE_ENUM_MIDDLE},
        {"<img src=a align=right>", "img", TOVA_STYLE_NAME_FLOAT, kEnum, TOVA_STYLE_ENUM_RIGHT},
        {"<img src=a border=2>", "img", TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH, kInt, 2},
        {"<img src=a hspace=4>", "img", TOVA_STYLE_NAME_MARGIN_LEFT, kInt, 4},
        {"<img src=a width=40%>", "img", TOVA_STYLE_NAME_WIDTH, kInt, 40, TOVA_STYLE_UNIT_PERCENT},
        {"<input align=left>", "input", TOVA_STYLE_NAME_MARGIN_RIGHT, kInt, 3},
        {"<input type=image vspace=2>", "input", TOVA_STYLE_NAME_MARGIN_TOP, kInt, 2},
        {"<iframe align=right></iframe>", "iframe", TOVA_STYLE_NAME_MARGIN_LEFT, kInt, 3},
        {"<iframe frameborder=no></iframe>", "iframe", TOVA_STYLE_NAME_BORDER_TOP_WIDTH, kAbsent, 0},
        {"<iframe></iframe>", "iframe", TOVA_STYLE_NAME_BORDER_TOP_STYLE, kEnum, TOVA_STYLE_ENUM_INSET},
        {"<iframe></iframe>", "iframe", TOVA_STYLE_NAME_WIDTH, kInt, 300},
        {"<hr align=left>", "hr", TOVA_STYLE_NAME_MARGIN_RIGHT, kEnum, TOVA_STYLE_ENUM_AUTO},
        {"<hr align=left>", "hr", TOVA_STYLE_NAME_MARGIN_LEFT, kAbsent, 0},
        {"<hr>", "hr", TOVA_STYLE_NAME_MARGIN_LEFT, kEnum, TOVA_STYLE_ENUM_AUTO},
        {"<hr noshade>", "hr", TOVA_STYLE_NAME_BORDER_TOP_STYLE, kEnum, TOVA_STYLE_ENUM_SOLID},
        {"<hr color=blue>", "hr", TOVA_STYLE_NAME_BACKGROUND_COLOR, kColor, 0x0000FF},
        {"<hr>", "hr", TOVA_STYLE_NAME_WIDTH, kInt, 100, TOVA_STYLE_UNIT_PERCENT},
        {"<h3 align=right>x</h3>", "h3", TOVA_STYLE_NAME_TEXT_ALIGN, kEnum, TOVA_STYLE_ENUM_RIGHT},
        {"<h3>x</h3>", "h3", TOVA_STYLE_NAME_FONT_SIZE, kInt, -4},
        {"<h6>x</h6>", "h6", TOVA_STYLE_NAME_FONT_SIZE, kInt, -8},
        {"<h1>x</h1>", "h1", TOVA_STYLE_NAME_FONT_WEIGHT, kEnum, TOVA_STYLE_ENUM_700},
        {"<h1>x</h1>", "h1", TOVA_STYLE_NAME_MARGIN_TOP, kInt, 19},
        {"<h2>x</h2>", "h2", TOVA_STYLE_NAME_MARGIN_BOTTOM, kInt, 19},
        {"<h4>x</h4>", "h4", TOVA_STYLE_NAME_MARGIN_TOP, kInt, 19},
        {"<h5>x</h5>", "h5", TOVA_STYLE_NAME_MARGIN_BOTTOM, kInt, 19},
        {"<h6>x</h6>", "h6", TOVA_STYLE_NAME_MARGIN_TOP, kInt, 19},
        {"<h6>x</h6>", "h6", TOVA_STYLE_NAME_MARGIN_BOTTOM, kInt, 19},
        {"<h3>x</h3>", "h3", TOVA_STYLE_NAME_MARGIN_BOTTOM, kInt, 19},
        {"<p align=center>x</p>", "p", TOVA_STYLE_NAME_TEXT_ALIGN, kEnum, TOVA_STYLE_ENUM_CENTER},
        {"<p>x</p>", "p", TOVA_STYLE_NAME_MARGIN_TOP, kInt, 19},
        {"<em>x</em>", "em", TOVA_STYLE_NAME_FONT_STYLE, kEnum, TOVA_STYLE_ENUM_ITALIC},
        {"<center>x</center>", "center", TOVA_STYLE_NAME_TEXT_ALIGN, kEnum, TOVA_STYLE_ENUM_CENTER},
        {"<pre>x</pre>", "pre", TOVA_STYLE_NAME_WHITE_SPACE, kEnum, TOVA_STYLE_ENUM_PRE},
        {"<small>x</small>", "small", TOVA_STYLE_NAME_FONT_SIZE, kEnum, TOVA_STYLE_ENUM_SMALLER},
        {"<sup>x</sup>", "sup", TOVA_STYLE_NAME_VERTICAL_ALIGN, kEnum, TOVA_STYLE_ENUM_SUPER},
        {"<marquee behavior=slide>x</marquee>", "marquee", TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, kInt, 1},
        {"<marquee direction=up>x</marquee>", "marquee", TOVA_STYLE_NAME_WAP_MARQUEE_DIR, kEnum, TOVA_STYLE_ENUM_UP},
        {"<marquee loop=0>x</marquee>", "marquee", TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, kEnum, TOVA_STYLE_ENUM_INFINITE},
        {"<marquee scrolldelay=9>x</marquee>", "marquee", TOVA_STYLE_NAME_WAP_MARQUEE_SPEED, kInt, 9},
        {"<embed src=a hspace=5>", "embed", TOVA_STYLE_NAME_MARGIN_RIGHT, kInt, 5},
        {"<embed src=a>", "embed", TOVA_STYLE_NAME_HEIGHT, kInt, 200},
        {"<select><option>x</select>", "option", TOVA_STYLE_NAME_DISPLAY, kEnum, TOVA_STYLE_ENUM_NONE},
        {"<noframes>x</noframes>", "noframes", TOVA_STYLE_NAME_DISPLAY, kEnum, TOVA_STYLE_ENUM_NONE},
        {"<tt>x</tt>", "tt", TOVA_STYLE_NAME_FONT_FAMILY, kHandle, 0},
        {"<blockquote>x</blockquote>", "blockquote", TOVA_STYLE_NAME_DISPLAY, kEnum, TOVA_STYLE_ENUM_BLOCK},
        {"<ol><li>x</ol>", "ol", TOVA_STYLE_NAME_MARGIN_BOTTOM, kInt, 19},
        {"<table><tr valign=top><td>x</table>", "tr", TOVA_STYLE_NAME_VERTICAL_ALIGN, kEnum, TOVA_STYLE_ENUM_TOP},
        {"<table><tr valign=texttop><td>x</table>", "tr", TOVA_STYLE_NAME_VERTICAL_ALIGN, kEnum,
         TOVA_STYLE_ENUM_INHERIT},
        {"<table><tbody valign=bottom><tr><td>x</table>", "tbody", TOVA_STYLE_NAME_VERTICAL_ALIGN, kEnum,
         TOVA_STYLE_ENUM_BOTTOM},
        {"<marquee loop=1>x</marquee>", "marquee", TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, kInt, 1},
        {"<table background=t.gif><tr><td>x</table>", "table", TOVA_STYLE_NAME_BACKGROUND_IMAGE, kHandle, 0},
        {"<table background=''><tr><td>x</table>", "table", TOVA_STYLE_NAME_BACKGROUND_IMAGE, kAbsent, 0},
        {"<table><tr background=r.gif><td>x</table>", "tr", TOVA_STYLE_NAME_BACKGROUND_IMAGE, kHandle, 0},
        {"<table><tr><td background=c.gif>x</table>", "td", TOVA_STYLE_NAME_BACKGROUND_IMAGE, kHandle, 0},
        {"<iframe frameborder=yes></iframe>", "iframe", TOVA_STYLE_NAME_BORDER_TOP_WIDTH, kInt, 1},
        {"<iframe frameborder=0></iframe>", "iframe", TOVA_STYLE_NAME_BORDER_TOP_WIDTH, kAbsent, 0},
        {"<table><tr><td height=0>x</table>", "td", TOVA_STYLE_NAME_HEIGHT, kEnum, TOVA_STYLE_ENUM_INHERIT},
        {"<table><tr><td height=1>x</table>", "td", TOVA_STYLE_NAME_HEIGHT, kInt, 1},
        {"<table width=1><tr><td>x</table>", "table", TOVA_STYLE_NAME_WIDTH, kInt, 1},
        {"<table><colgroup width=40><col></colgroup><tr><td>x</table>", "col", TOVA_STYLE_NAME_WIDTH, kInt, 40},
        {"<table><colgroup width=40><col width=10*></colgroup><tr><td>x</table>", "col", TOVA_STYLE_NAME_WIDTH, kInt,
         10},
        {"<table><colgroup width=40 align=right><col></colgroup><tr><td>x</table>", "colgroup",
         TOVA_STYLE_NAME_TEXT_ALIGN, kAbsent, 0},
        {"<table><tr><td>x</table>", "td", TOVA_STYLE_NAME_BORDER_LEFT_COLOR, kColor, 0xC0C0C0},
        {"<table><tr><td>x</table>", "td", TOVA_STYLE_NAME_BORDER_TOP_STYLE, kAbsent, 0},
        {"<table bordercolor=green><tr bordercolor=blue><td>x</table>", "td", TOVA_STYLE_NAME_BORDER_TOP_COLOR,
         kColor, 0x0000FF},
        {"<table bordercolor=green><tr><td>x</table>", "td", TOVA_STYLE_NAME_BORDER_TOP_COLOR, kColor, 0x008000},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        // This goes the whole way: the document is parsed, the styles are applied, and the tuples
        // of the first element with the given name come back keyed by property.
        const auto tuples = StyleOf(std::string("<html><body>") + c.fBody + "</body></html>", c.fElement);
        {
            // Both steps answer 1 when memory does not run out.
            tova_pix ref = tova_pix_nil;
            // The edit is scratch space for calling the two style steps directly. It is opened on
            // a nil style reference and aborted after the calls, so nothing written here reaches
            // the tuples read above.
            TElementStyleEdit edit{};
            ASSERT_TRUE(TElementStyle_BeginEdit(&edit, &fPage.fStyles, &ref, tova_pix_nil));
            const THTMLElementData data{&fPage.fOutline, fPage.Element(c.fElement)};
            EXPECT_EQ(THTMLStyle_DefaultStyle(&fPage.fMaker, &data, nullptr, &edit), 1) << c.fBody;
            EXPECT_EQ(THTMLStyle_PresentationalStyle(&fPage.fMaker, &data, nullptr, &edit), 1) << c.fBody;
            TElementStyle_AbortEdit(&edit);
        }
        const auto found = tuples.find(c.fProperty);
        const std::string what = std::string(c.fBody) + " " + std::to_string(c.fProperty);
        // The absent cases end here, because the comparisons below all read through the iterator,
        // which for them is the end of the map.
        if (c.fKind == kAbsent) {
            EXPECT_EQ(found, tuples.end()) << what;
            continue;
        }
        ASSERT_NE(found, tuples.end()) << what;
        const TStyleTuple& t = found->second;
        switch (c.fKind) {
        case kEnum: EXPECT_EQ(t.fEnum, c.fValue) << what; break;
        case kInt:
            EXPECT_EQ(t.uObject.fInteger, c.fValue) << what;
            // The unit of an integer is in the low three bits of the tuple's flag word. The other
            // bits are masked off, so they may differ without failing a case.
            EXPECT_EQ(t.fFlag & 0x7, c.fUnit) << what;
            break;
        case kColor: EXPECT_EQ(t.uObject.fColor, uint32_t(c.fValue)) << what; break;
        // For a handle the case can only ask that there is one. Its number depends on what else
        // has been allocated, so it is not compared.
        default: EXPECT_NE(t.uObject.fHandle, 0u) << what; break;
        }
    }
}

// The cascade: defaults, the sheets' rules, then the attributes, then the
// author's rules; the list indentation only where nothing set a margin.
TEST_F(PageMakerTest, AuthorRulesComeAfterTheAttributesAndKeepTheirMargins)
{
    // Each of the three rules meets a different rival. The UL margin of 5 replaces the default
    // indentation of 30, the P alignment replaces the one from its align attribute, and the DIV
    // colour has no rival and must simply arrive.
    fPage.Sheet("ul { margin-left: 5px } p { text-align: right } div { color: #010203 }");
    auto ul = StyleOf("<ul><li>x</ul><p align=center>y</p><div>z</div>", "ul");
    EXPECT_EQ(ul[TOVA_STYLE_NAME_MARGIN_LEFT].uObject.fInteger, 5);
    auto p = Style(fPage.Element("p"));
    EXPECT_EQ(p[TOVA_STYLE_NAME_TEXT_ALIGN].fEnum, TOVA_STYLE_ENUM_RIGHT);
    auto div = Style(fPage.Element("div"));
    EXPECT_EQ(div[TOVA_STYLE_NAME_COLOR].uObject.fColor, 0x010203u);
}

TEST_F(PageMakerTest, StyleAttributeURLsResolveAgainstTheDocumentsBase)
{
    // The base is on another host and directory than the page's own URL, which the other tests
    // show to be under site.example/dir. The resolved address can then only have come from the
    // base.
    fPage.fNetDoc.fBaseURL = FixedString_NewCS("http://base.example/b/");
    auto p = StyleOf("<p style=\"background-image: url(i.png)\">x</p>", "p");
    // This stops the test if the tuple is missing. The map's subscript would otherwise create an
    // empty tuple, and the string comparison would work on a nil handle.
    ASSERT_EQ(p.count(TOVA_STYLE_NAME_BACKGROUND_IMAGE), 1u);
    const TURLString url{p[TOVA_STYLE_NAME_BACKGROUND_IMAGE].uObject.fHandle};
    EXPECT_TRUE(TFixedString_EqualsSS(url, "http://base.example/b/i.png", 27));
    EXPECT_EQ(fPage.fEditor.fPageDepot->fNetDoc, &fPage.fNetDoc);
    // The depot lets go of the document with the page maker.
    TPageMaker_Finalize(&fPage.fMaker, 0);
    EXPECT_EQ(fPage.fEditor.fPageDepot->fNetDoc, nullptr);
    // The test made this string, so it deletes it. That has to wait until the maker has been
    // finalized and the depot has dropped its pointer to the document. The field is then set to
    // nil so that nothing later uses the deleted handle.
    TFixedString_Delete(fPage.fNetDoc.fBaseURL);
    fPage.fNetDoc.fBaseURL = tova_handle_nil;
}

// The direction moves the default indentation, it does not copy it: there must be no left margin
// tuple at all, and the right margin has the 30 that the left would have had. A table's default
// alignment turns as well, from left to right.
TEST_F(PageMakerTest, ListIndentsGoToTheRightInRightToLeftText)
{
    // The direction is set before StyleOf() makes the page, since the default styles read it while
    // the elements are being styled.
    fPage.fMaker.fRightToLeft = tova_true;
    auto ul = StyleOf("<ul><li>x</ul><table><tr><td>y</table>", "ul");
    EXPECT_EQ(ul.count(TOVA_STYLE_NAME_MARGIN_LEFT), 0u);
    ASSERT_EQ(ul.count(TOVA_STYLE_NAME_MARGIN_RIGHT), 1u);
    EXPECT_EQ(ul[TOVA_STYLE_NAME_MARGIN_RIGHT].uObject.fInteger, 30);
    auto table = Style(fPage.Element("table"));
    EXPECT_EQ(table[TOVA_STYLE_NAME_TEXT_ALIGN].fEnum, TOVA_STYLE_ENUM_RIGHT);
}

// DD takes its margin from the class's layout values, here 12. The OL keeps its left margin of 30
// although its values are 0 in this array, so that number does not come from the array. The OL's
// top margin does, and becomes 0 where the default values give 19.
TEST_F(PageMakerTest, ADefinitionsMarginIsTheLayoutValueAndAListsIsThirty)
{
    int32_t values[TOVA_PAGEMAKER_LAYOUT_VALUES] = {};
    // The layout values are a run of the style words, so an index into the array is the word's
    // number less the number of the first value word. Indexing with the word itself would miss the
    // entry.
    values[TOVA_PAGEMAKER_WORD_DD_MARGIN - TOVA_PAGEMAKER_WORD_FIRST_VALUE] = 12;
    // Initialising the class a second time replaces its layout values. It is done before the page
    // is made, because the styles are worked out from the class during the making.
    THTMLPageMaker_InitClass(&fPage.fClass, values);
    auto dd = StyleOf("<dl><dd>x</dl><ol><li>y</ol>", "dd");
    EXPECT_EQ(dd[TOVA_STYLE_NAME_MARGIN_LEFT].uObject.fInteger, 12);
    auto ol = Style(fPage.Element("ol"));
    EXPECT_EQ(ol[TOVA_STYLE_NAME_MARGIN_LEFT].uObject.fInteger, 30);
    EXPECT_EQ(ol[TOVA_STYLE_NAME_MARGIN_TOP].uObject.fInteger, 0);  // the list margin words are 0 here
}

// An id that has no procedure answers 1, which means carry on, not failure. The ids tried are one
// below the table, the first past its end, one further, and 1, which is inside the table but has a
// nil entry.
TEST_F(PageMakerTest, ElementsOutsideTheTableGetNoStyleOfTheirOwn)
{
    ASSERT_TRUE(fPage.Parse("<p>x"));
    ASSERT_TRUE(fPage.Start());
    TElementStyleEdit edit{};
    tova_pix ref = tova_pix_nil;
    ASSERT_TRUE(TElementStyle_BeginEdit(&edit, &fPage.fStyles, &ref, tova_pix_nil));
    int32_t calls = 0;
    // Only entry 0 is written, and the remaining entries are nil because the rest of a partly
    // initialised array is zeroed. The one procedure answers 0, so its answer cannot be mistaken
    // for the 1 that the dispatcher gives by itself.
    const TPageMakerStyleProc table[TOVA_HTML_ELEMENT_COUNT] = {
        [](THTMLPageMaker*, const THTMLElementData*, const THTMLElementMake*, TElementStyleEdit*) { return 0; }};
    const THTMLElementData data{&fPage.fOutline, fPage.Element("p")};
    for (int32_t id : {-1, TOVA_HTML_ELEMENT_COUNT, TOVA_HTML_ELEMENT_COUNT + 1, 1}) {
        EXPECT_EQ(THTMLStyle_Dispatch(table, id, &fPage.fMaker, &data, nullptr, &edit), 1) << id;
        ++calls;
    }
    // Id 0 is the lowest valid one. The 0 coming back shows that the procedure was really called
    // and that its answer is passed on unchanged.
    EXPECT_EQ(THTMLStyle_Dispatch(table, 0, &fPage.fMaker, &data, nullptr, &edit), 0);
    TElementStyle_AbortEdit(&edit);
    EXPECT_EQ(calls, 4);
}

// The requests the load pass makes for a page's images and style sheets,
// each resolved against the page's URL with its request flags.
TEST_F(PageMakerTest, SubResourcesAreRequestedAsTheLoadPassMeetsThem)
{
    struct Case {
        // A style sheet link is followed when its rel is "stylesheet" in any case of letters, it
        // has an href, its type is missing or text/css, and its media list is missing or includes
        // the screen. So media=print is left alone, while 'print, screen' is requested. An
        // alternate style sheet is not loaded.
        const char* fHead;
        const char* fBody;
        std::vector<std::string> fRequests;  // type:flags:URL, a style sheet's type:URL
    } cases[] = {
        {"", "<img src=a.gif><img src=' /b.png'>", {"0:1056:http://site.example/dir/a.gif", "0:1056:http://site.example/b.png"}},
        {"<link rel=stylesheet href=s.css>", "", {"2:http://site.example/dir/s.css"}},
        {"<link rel=STYLESHEET href=s.css type=text/css>", "", {"2:http://site.example/dir/s.css"}},
        {"<link rel='alternate stylesheet' href=s.css>", "", {}},
        {"<link rel=stylesheet href=s.css type=text/plain>", "", {}},
        {"<link rel=icon href=s.css>", "", {}},
        {"<link rel=stylesheet>", "", {}},
        {"", "<form><input type=image src=go.gif><input type=text src=no.gif></form>",
         {"0:1056:http://site.example/dir/go.gif"}},
        {"<link rel=stylesheet href=p.css media=print><link rel=stylesheet href=h.css media='print, screen'>", "",
         {"2:http://site.example/dir/h.css"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        // The log is global and would otherwise still hold the requests of the case before, so it
        // is emptied before the page is made.
        gTova2PageMakerRequests = TPageMakerRequestLog{};
        EXPECT_EQ(fPage.Make(std::string("<html><head>") + c.fHead + "</head><body>" + c.fBody + "</body></html>"),
                  TOVA_PAGEMAKER_DONE)
            << c.fHead << c.fBody;
        std::vector<std::string> made;
        // Requests from the log are listed first and the style sheets of the depot after them. The
        // result is therefore not one common order across both kinds, which does not matter here
        // because no case has both.
        for (int32_t i = 0; i < gTova2PageMakerRequests.fCount; ++i)
            made.push_back(std::to_string(gTova2PageMakerRequests.fTypes[i]) + ":" +
                           std::to_string(gTova2PageMakerRequests.fFlags[i]) + ":" + gTova2PageMakerRequests.fURLs[i]);
        // The style sheets are the depot's own inclusions (its request flags are its own).
        TPageDepot* depot = fPage.fEditor.fPageDepot;
        for (tova_pix at = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); at;
             at = TTree_Next(&depot->fTree, at)) {
            TPageInclusion incl{};
            ASSERT_TRUE(TPageDepot_ReadInclusion(depot, at, &incl));
            // The images are children of the same root as the style sheets. They are passed over
            // here because the log above has already counted them.
            if (incl.fRequestedType != TOVA_PAGEINCL_TYPE_STYLESHEET)
                continue;
            char url[128] = {};
            tova_format_fixed_string(url, incl.fURL);
            // An inclusion record alone would show that the link was noticed. Its content shows
            // that a load was really begun for it.
            ASSERT_NE(incl.fContent, nullptr);
            made.push_back(std::string("2:") + url);
        }
        EXPECT_EQ(made, c.fRequests) << c.fHead << c.fBody;
    }
}

// The first image has width and height, so the layout passes it although images have not settled.
// The second lacks a height and holds the layout back at that point: 'one' is laid out, but
// neither the second image nor 'two' after it.
TEST_F(PageMakerTest, AnImageWithoutBothSizesHoldsTheLayoutUntilItsSizeIsKnown)
{
    gTova2PageMakerImagesSettled = tova_false;
    ASSERT_TRUE(fPage.Parse("<html><body><img src=a.gif width=5 height=6>one<img src=b.gif width=5>two</body></html>"));
    ASSERT_TRUE(fPage.Start());
    // Several steps are taken to show that waiting is a stable state. The page does not give up on
    // the image or go around it after a few tries.
    for (int32_t step = 0; step < 4; ++step)
        EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_MORE);
    EXPECT_EQ(fPage.Layout(), "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](PARAGRAPH(IMAGE 'one')))))");
    gTova2PageMakerImagesSettled = tova_true;
    int32_t result = TOVA_PAGEMAKER_MORE;
    // The loop ends at the first answer other than MORE and is bounded, so a page that went on
    // waiting would fail the check below instead of running forever.
    for (int32_t step = 0; step < 4 && result == TOVA_PAGEMAKER_MORE; ++step)
        result = TPageMaker_Progress(&fPage.fMaker);
    EXPECT_EQ(result, TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(fPage.Layout(),
              "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](PARAGRAPH(IMAGE 'one' IMAGE 'two')))))");
}

// With the switch off the BGSOUND element still stands in the outline, but its object word stays 0
// because nothing was requested for it. With the switch on the word is set. The rest of the page
// is made either way.
TEST_F(PageMakerTest, ABackgroundSoundIsRequestedOnlyWhileTheSwitchIsOn)
{
    for (bool on : {false, true}) {
        ASSERT_TRUE(Fresh());
        if (on) fPage.fClass.fFlags |= TOVA_PAGEMAKER_CLASS_BGSOUND;
        EXPECT_EQ(fPage.Make("<html><body><bgsound src=s.mid><p>x</body></html>"), TOVA_PAGEMAKER_DONE);
        const tova_pix sound = fPage.Element("bgsound");
        ASSERT_NE(sound, tova_pix_nil);
        EXPECT_EQ(THTMLPageMaker_ElementWord(&fPage.fMaker, sound, TOVA_PMAKER_WORD_OBJECT) != 0, on);
        // Looking up the sound must answer nil, and not fail, for an element that is not a
        // BGSOUND, for a missing page maker and for a nil element. These hold with the switch on
        // as well as off.
        EXPECT_EQ(TBrowser_PaneGetBGSoundContent(nullptr, &fPage.fMaker, fPage.Element("p")), nullptr);
        EXPECT_EQ(TBrowser_PaneGetBGSoundContent(nullptr, nullptr, sound), nullptr);
        EXPECT_EQ(TBrowser_PaneGetBGSoundContent(nullptr, &fPage.fMaker, tova_pix_nil), nullptr);
    }
}

TEST_F(PageMakerTest, AnObjectOfAnUnknownTypeBecomesAnInlineFrameUnlessThePaneSaysNo)
{
    // The object word records how the element is shown. In this table 49 is the inline frame, 51
    // the image, and 0 means that the object is not shown and its content is laid out as the
    // fallback. Pane flag 0x40 turns the two frame cases from 49 into 0.
    struct Case {
        const char* fObject;
        uint32_t fPaneFlag;
        int32_t fWord;
    } cases[] = {
        {"<object type=application/x-nothing data=a>fallback</object>", 0, 49},
        {"<object type=application/x-nothing data=a>fallback</object>", 0x40, 0},
        {"<object type=image/gif data=a.gif>fallback</object>", 0, 51},
        // Without a type the data's decides: the loads here give HTML
        // (the browser's opener until the network answers), shown framed.
        {"<object data=a.gif>fallback</object>", 0, 49},
        {"<object data=a.gif>fallback</object>", 0x40, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        fPage.fPane->fPaneFlag = c.fPaneFlag;
        EXPECT_EQ(fPage.Make(std::string("<html><body>") + c.fObject + "</body></html>"), TOVA_PAGEMAKER_DONE)
            << c.fObject;
        EXPECT_EQ(THTMLPageMaker_ElementWord(&fPage.fMaker, fPage.Element("object"), TOVA_PMAKER_WORD_OBJECT), c.fWord)
            << c.fObject;
        const bool fallback = fPage.Layout().find("'fallback'") != std::string::npos;
        EXPECT_EQ(fPage.Layout().find("IMAGE") != std::string::npos, c.fWord == 51) << c.fObject;
        // The fallback text has to appear exactly when the word is 0. If it appeared beside a
        // shown object the content would be there twice, and if it were missing with word 0 the
        // reader would see nothing.
        EXPECT_EQ(fallback, c.fWord == 0) << c.fObject << " " << fPage.Layout();
        // While an object is shown, these flags make the passes skip its content. Both must be
        // clear again once the page is done, otherwise whatever follows the object would be
        // skipped too.
        EXPECT_FALSE(fPage.fMaker.fFlags & (TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_LAYOUT |
                                            TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_PREPARE));
    }
}

// The lookup answers two separate things: whether the attribute exists, and where its value lies
// in the outline's text. An attribute written without a value is found with length 0, so a caller
// must not take length 0 to mean that it is missing.
TEST_F(PageMakerTest, AnElementsAttributeIsFoundInTheTreesText)
{
    ASSERT_TRUE(fPage.Parse("<html><body><p id=first title>x</p></body></html>"));
    ASSERT_TRUE(fPage.Start());
    const tova_pix p = fPage.Element("p");
    int32_t offset = 0, length = 0;
    ASSERT_TRUE(THTMLPageMaker_ElementAttr(&fPage.fMaker, p, 53, &offset, &length));
    const char* text = TPageOutline_LockText(&fPage.fOutline);
    // The position is an offset into the outline's text, and the pointer it is added to belongs to
    // the lock. The string is therefore copied out before the unlock that follows.
    EXPECT_EQ(std::string(text + offset, size_t(length)), "first");
    TPageOutline_UnlockText(&fPage.fOutline);
    EXPECT_TRUE(THTMLPageMaker_ElementAttr(&fPage.fMaker, p, 120, &offset, &length));
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(THTMLPageMaker_ElementAttr(&fPage.fMaker, p, 111, &offset, &length));
    // The first child of the P is its text. A node that is not an element has no attributes, and
    // the lookup answers false for it.
    EXPECT_FALSE(THTMLPageMaker_ElementAttr(&fPage.fMaker, TTree_FirstChild(&fPage.fOutline.fTree, p), 53, &offset,
                                            &length));
}

// The search goes down through ordinary elements, so the PARAM inside the P is found, but it does
// not enter a nested OBJECT. Of the three PARAM elements in document order, numbers 0 and 2 belong
// to the outer object, and number 1 to the inner one.
TEST_F(PageMakerTest, AnObjectsParametersAreItsOwnInDocumentOrder)
{
    ASSERT_TRUE(fPage.Parse("<html><body><object id=o><param name=a><object><param name=inner></object>"
                            "<p><param name=b></p></object></body></html>"));
    TOutlineNodeList* params = THTMLPageMaker_ObjectParams(&fPage.fOutline, fPage.Element("object"));
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->fCount, 2);
    EXPECT_EQ(TOutlineNodeList_NthNode(params, 0), fPage.Element("param", 0));
    EXPECT_EQ(TOutlineNodeList_NthNode(params, 1), fPage.Element("param", 2));
    // The caller owns the list and deletes it. For the root, which is no object with parameters,
    // the answer is nil, so there is nothing to delete.
    TOutlineNodeList_Delete(params);
    EXPECT_EQ(THTMLPageMaker_ObjectParams(&fPage.fOutline, fPage.fOutline.fTree.fRootPix), nullptr);
}

TEST_F(PageMakerTest, ARestartMakesTheSameLayoutTreeAgain)
{
    ASSERT_EQ(fPage.Make("<html><body><p>one<ol><li>a<li>b</ol></body></html>"), TOVA_PAGEMAKER_DONE);
    const std::string first = fPage.Layout();
    int32_t finished = 0;
    // The procedure is a lambda without captures, so that it can be stored in the class as a plain
    // function. It cannot see the local variable, and the static pointer is its way to it.
    static int32_t* sFinished = &finished;
    fPage.fClass.fFinishProc = [](THTMLPageMaker*, int32_t mode) { *sFinished = mode; };
    // A restart ends the page with finish mode 2, keeps the maker's class, and empties the layout
    // tree. The outline is left as it was, which is why the tree can be made again without
    // parsing.
    ASSERT_TRUE(TPageMaker_Restart(&fPage.fMaker));
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(fPage.fMaker.fClass, &fPage.fClass);
    EXPECT_EQ(fPage.Layout(), "");
    // One step is enough here because the document is already complete and parsed. The passes can
    // run to the end in a single call.
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(fPage.Layout(), first);
}

// A link is underlined; one the class's link filter refuses is plain text.
TEST_F(PageMakerTest, TheLinkFilterDecidesWhetherAnAnchorIsALink)
{
    for (bool refuse : {false, true}) {
        ASSERT_TRUE(Fresh());
        if (refuse)
            fPage.fClass.fLinkFilterProc = [](THTMLPageMaker*, tova_pix, void*, TURLString) -> tova_bool {
                return tova_false;
            };
        EXPECT_EQ(fPage.Make("<html><body><a href=x.html>go</a><a name=n>here</a></body></html>"),
                  TOVA_PAGEMAKER_DONE);
        // Anchor 0 has an href, and anchor 1 has only a name. The second must stay without an
        // underline whether or not a filter is set, so it guards against styling every A element
        // as a link.
        for (int32_t n = 0; n < 2; ++n) {
            TEditorElementItem box;
            const tova_pix pix = THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("a", n));
            ASSERT_NE(pix, tova_pix_nil);
            // The item is copied out while the tree is locked, because the address belongs to the
            // lock. The later calls work on the copy.
            std::memcpy(&box, TTree_LockItem(&fPage.fEditor.fTree, pix), sizeof box);
            TTree_UnlockItem(&fPage.fEditor.fTree, pix);
            TElementStyleView view;
            TElementStyle_OpenView(&view, &box.fStyle, &fPage.fStyles);
            const TStyleTuple* decoration = TElementStyle_FindTuple(&view, TOVA_STYLE_NAME_TEXT_DECORATION);
            // The tuple may be missing, or present without the underline bit, and both count as
            // not underlined. It is read before the view is closed, since it points into what the
            // view has open.
            const bool underlined = decoration && (decoration->uObject.fBits & TOVA_STYLE_TEXTDECOR_UNDERLINE);
            TElementStyle_CloseView(&view);
            EXPECT_EQ(underlined, n == 0 && !refuse) << refuse << n;
        }
        // The link state is kept while an anchor is open. It must be back to 0 at the end, for a
        // refused link too, or later content would be taken as part of a link.
        EXPECT_EQ(fPage.fMaker.fLinkState, 0);
    }
}

TEST_F(PageMakerTest, NamedElementsBecomeTheDepotsAnchors)
{
    // The elements are chosen for their rules: an A is found by its name, a DIV, a BR and an INPUT
    // by their id. The name on a P makes no anchor, and the name on an INPUT that also has an id
    // is not found.
    ASSERT_EQ(fPage.Make("<html><body><a name=top>t</a><div id=d>x</div><p name=no>y</p>a<br id=b>"
                         "<input id=i name=not></body></html>"),
              TOVA_PAGEMAKER_DONE);
    TPageDepot* depot = fPage.fEditor.fPageDepot;
    struct Case {
        const char* fName;
        // The kind is a set of bits. 38 is 0x20 together with 6, and 22 is 0x10 together with 6.
        // So the BR's anchor is found with 38 and with 0x20 alone, and the INPUT's with 22 and
        // with 0x10 alone. Asking for "d" with kind 1 finds nothing.
        uint32_t fKind;
        bool fFound;
    } cases[] = {{"top", 6, true}, {"d", 6, true}, {"no", 6, false}, {"b", 38, true}, {"i", 22, true},
                 {"not", 22, false}, {"not", 6, false}, {"d", 1, false},
                 {"b", 0x20, true}, {"i", 0x10, true}};
    for (const Case& c : cases)
        EXPECT_EQ(TPageDepot_FindAnchor(depot, c.fName, int32_t(std::strlen(c.fName)), c.fKind) != tova_pix_nil,
                  c.fFound)
            << c.fName;
}

// The name of the META and the words in its content are compared without regard to case.
// "nofollow" may stand anywhere in the comma-separated list, and "none" includes it. The same word
// in a META of another name, such as author, has no effect.
TEST_F(PageMakerTest, ARobotsMetaWithNofollowMarksTheDepot)
{
    struct Case {
        const char* fMeta;
        int32_t fNoFollow;
    } cases[] = {{"<meta name=robots content='index,nofollow'>", 1}, {"<meta name=ROBOTS content=NONE>", 1},
                 {"<meta name=robots content=index>", 0}, {"<meta name=author content=none>", 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        // The recorder is global, so it is cleared for each case. Otherwise the cases that expect
        // 0 would still read the 1 of an earlier one.
        gTova2PageMakerNoFollow = 0;
        EXPECT_EQ(fPage.Make(std::string("<html><head>") + c.fMeta + "</head><body>x</body></html>"),
                  TOVA_PAGEMAKER_DONE);
        EXPECT_EQ(gTova2PageMakerNoFollow, c.fNoFollow) << c.fMeta;
    }
}

// A prepare procedure that must wait has its element entered again at the
// next step; one that fails fails the page.
TEST_F(PageMakerTest, APrepareStepWaitsOrFailsAsItsProcedureSays)
{
    // The answers and the call count are static because the procedure below is a lambda without
    // captures and can reach nothing of the test's own locals. They are set again for each case.
    static int32_t sAnswers[8];
    static int32_t sCalls;
    struct Case {
        // Two waits give MORE twice and DONE at the third step. A failure and a lack of memory
        // both give ERROR, the first followed by DONE. An answer of -3 is none of these and lets
        // the page go on.
        std::vector<int32_t> fAnswers;  // of the procedure, call by call (then 0)
        std::vector<int32_t> fResults;  // of the progress steps
    } cases[] = {
        {{TOVA_PAGEMAKER_PASS_WAIT, TOVA_PAGEMAKER_PASS_WAIT}, {TOVA_PAGEMAKER_MORE, TOVA_PAGEMAKER_MORE, TOVA_PAGEMAKER_DONE}},
        {{TOVA_PAGEMAKER_PASS_FAIL}, {TOVA_PAGEMAKER_ERROR, TOVA_PAGEMAKER_DONE}},
        {{TOVA_PAGEMAKER_PASS_NOMEM}, {TOVA_PAGEMAKER_ERROR}},
        {{-3}, {TOVA_PAGEMAKER_DONE}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        sCalls = 0;
        for (int32_t i = 0; i < 8; ++i)
            sAnswers[i] = i < int32_t(c.fAnswers.size()) ? c.fAnswers[size_t(i)] : 0;
        fPage.fClass.fPreparePass.fElementEnter = [](THTMLPageMaker* maker, tova_pix item, void*) {
            // Other elements get 0 without using up an answer, so the call count is the number of
            // times the P alone was entered.
            if (TOutlineItem_GetHTMLElementInfo(maker->fOutline, item)->fToken.fID != TOVA_TOKEN_HTEL_p) return 0;
            return sCalls < 8 ? sAnswers[sCalls++] : 0;
        };
        ASSERT_TRUE(fPage.Parse("<html><body><p>one</p></body></html>"));
        ASSERT_TRUE(fPage.Start());
        for (int32_t expected : c.fResults)
            EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), expected) << c.fAnswers[0];
        const bool failed = c.fResults[0] == TOVA_PAGEMAKER_ERROR;
        EXPECT_EQ((fPage.fMaker.fFlags & TOVA_PAGEMAKER_FLAG_FAILED) != 0, failed);
        // A failed page is not compared, since how far its layout got is no part of the rule. A
        // page that waited must end with the same tree as one that did not: waiting may not lose
        // or repeat the element.
        if (!failed) {
            EXPECT_EQ(fPage.Layout(), "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[p](PARAGRAPH('one'))))))");
        }
        // A waiting element is entered again until it answers otherwise.
        const bool waits = c.fAnswers[0] == TOVA_PAGEMAKER_PASS_WAIT;
        // With two waiting answers the P is entered three times, the third time to be let through.
        // In the other cases it is entered once, so a failure is not tried again and a normal
        // answer does not bring the element back.
        EXPECT_EQ(sCalls, waits ? int32_t(c.fAnswers.size()) + 1 : 1);
    }
}

// The page grows with the document: each step lays out what the parser
// has built since the one before.
TEST_F(PageMakerTest, APageGrowsWithItsDocument)
{
    const std::string html = "<html><head></head><body><p>one</p><p>two</p><p>three</p></body></html>";
    fPage.fNetDoc.fFlag = 0;
    // The first part ends just before the second paragraph, after the end tag of the first. The
    // text 'one' is therefore complete when the first step is taken.
    const size_t first = html.find("<p>two");
    // The text is kept in the page object, and the pointers handed to the content refer to that
    // copy, so it has to stay unchanged until the parser is done.
    fPage.fHTML = html;
    ASSERT_TRUE(fPage.NewContent());
    ASSERT_TRUE(content_bytes_test::Receive(fPage.fContent, fPage.fHTML.data(), int32_t(first)));
    ASSERT_TRUE(TTextHTMLParser_Begin(&fPage.fParser, &fPage.fParserClass, &fPage.fDoc, fPage.fContent, tova_false));
    (void)TTextHTMLParser_Resume(&fPage.fParser);
    ASSERT_TRUE(fPage.Start());
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_MORE);
    const std::string part = fPage.Layout();
    EXPECT_NE(part.find("'one'"), std::string::npos) << part;
    EXPECT_EQ(part.find("'two'"), std::string::npos) << part;
    // This passes the whole text again, not just the remainder. The content takes it as everything
    // received so far, and the single 'one' in the final layout shows that the beginning is not
    // parsed twice.
    ASSERT_TRUE(content_bytes_test::Receive(fPage.fContent, fPage.fHTML));
    // The content is marked as done only after its last bytes are in. After that the parser is
    // resumed until it no longer asks to continue. The limit of 100 calls keeps a parser that does
    // not end from hanging the test.
    TContentSpec_ChangeFlag(fPage.fContent->fSpec, TOVA_SPEC_DONE, tova_true);
    for (int32_t call = 0; call < 100; ++call)
        if (TTextHTMLParser_Resume(&fPage.fParser) != TOVA_HTML_CONTINUE_MORE) break;
    // The network document is marked finished after the parser has built the whole tree. The next
    // step can then go to the end of the page and answer DONE at once.
    fPage.fNetDoc.fFlag = TOVA_NETDOC_FINISHED;
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(fPage.Layout(), "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[p](PARAGRAPH('one')) "
                              "BLOCK[p](PARAGRAPH('two')) BLOCK[p](PARAGRAPH('three'))))))");
}

// With a nil network document there are no end flags to read, so the steps answer MORE until
// fDocumentEnded is set by hand. As nothing was parsed, the end then gives ERROR. The earlier test
// with a network document that finished without a tree answers MORE and then DONE instead.
TEST_F(PageMakerTest, WithoutNetworkDocumentTheCallerSaysWhenTheDocumentEnded)
{
    ASSERT_TRUE(TPageMaker_Initialize(&fPage.fMaker, &fPage.fClass, nullptr, &fPage.fOutline, fPage.fPane.get(),
                                      &fPage.fEditor));
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_MORE);
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_MORE);
    EXPECT_FALSE(fPage.fMaker.fFlags & TOVA_PAGEMAKER_FLAG_STOPPED);
    fPage.fMaker.fDocumentEnded = tova_true;
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_ERROR);
}

// In table mode 0 both COL and COLGROUP have boxes, and in mode 1 neither has one. The page itself
// is made in both modes, so code that asks for a column's box must be ready for nil.
TEST_F(PageMakerTest, ColumnsGetNoBoxesInAFlatTable)
{
    for (int32_t mode : {0, 1}) {
        ASSERT_TRUE(Fresh());
        fPage.fMaker.fTableMode = mode;
        EXPECT_EQ(fPage.Make("<html><body><table><colgroup><col></colgroup><tr><td>x</table></body></html>"),
                  TOVA_PAGEMAKER_DONE);
        for (const char* name : {"col", "colgroup"})
            EXPECT_EQ(THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element(name)) != tova_pix_nil, mode == 0)
                << name << mode;
    }
}

// The value is trimmed and compared without regard to case, as " NO " shows. "auto" sets 0x08,
// "yes" 0x10 and "no" both bits, 0x18. Without the attribute no bit is set.
TEST_F(PageMakerTest, TheBodysScrollAttributeSetsTheScrollMode)
{
    struct Case {
        const char* fValue;
        uint32_t fMode;
    } cases[] = {{"yes", 0x10}, {" NO ", 0x18}, {"auto", 0x08}, {nullptr, 0x00}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        // Bit 0x1 is set beforehand and expected to be there afterwards: the scroll mode may
        // change its own bits but not the rest of the flag word.
        fPage.fPane->fPageLayout.fFlag = 0x1;
        // The editor is pointed at the pane's own layout record, so that what the page maker
        // writes through the editor can be read from the pane below.
        fPage.fEditor.fPageLayout = &fPage.fPane->fPageLayout;
        const std::string body = c.fValue ? std::string("<body scroll='") + c.fValue + "'>" : "<body>";
        EXPECT_EQ(fPage.Make("<html>" + body + "x</body></html>"), TOVA_PAGEMAKER_DONE);
        EXPECT_EQ(fPage.fPane->fPageLayout.fFlag, 0x1 | c.fMode) << (c.fValue ? c.fValue : "none");
    }
}

// The canvas takes BODY's background: HTML gets BODY's colour and image
// and BODY becomes transparent; without any, the canvas is white.
TEST_F(PageMakerTest, TheBodysBackgroundMovesToTheCanvas)
{
    struct Case {
        const char* fBody;
        uint32_t fRoot;
        // The marker 0xFF000000 lies outside the 24-bit colours used here, so a missing tuple
        // cannot be confused with black. In the case with "inherit" BODY keeps a colour tuple,
        // white like the canvas, instead of giving it up.
        uint32_t fBodyColour;  // 0xFF000000: none
        bool fRootImage;
    } cases[] = {
        {"<body>", 0xFFFFFF, 0xFF000000, false},
        {"<body bgcolor=red>", 0xFF0000, 0xFF000000, false},
        {"<body style='background-color: inherit'>", 0xFFFFFF, 0xFFFFFF, false},
        {"<body style='background-color: #00ff00'>", 0x00FF00, 0xFF000000, false},
        {"<body background=b.gif>", 0xFFFFFF, 0xFF000000, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        EXPECT_EQ(fPage.Make(std::string("<html>") + c.fBody + "x</body></html>"), TOVA_PAGEMAKER_DONE) << c.fBody;
        // This reads an element's style reference out of its item, under the tree's lock. It
        // returns the reference by value, and the callers keep it in a variable because opening a
        // view needs its address.
        auto style = [&](tova_pix element) {
            TEditorElementItem item;
            std::memcpy(&item, TTree_LockItem(&fPage.fEditor.fTree, element), sizeof item);
            TTree_UnlockItem(&fPage.fEditor.fTree, element);
            return item.fStyle;
        };
        tova_pix root = style(fPage.fEditor.fElementRoot);
        tova_pix body = style(THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("body")));
        TElementStyleView view;
        TElementStyle_OpenView(&view, &root, &fPage.fStyles);
        const TStyleTuple* colour = TElementStyle_FindTuple(&view, TOVA_STYLE_NAME_BACKGROUND_COLOR);
        EXPECT_EQ(colour ? colour->uObject.fColor : 0xFF000000u, c.fRoot) << c.fBody;
        const TStyleTuple* image = TElementStyle_FindTuple(&view, TOVA_STYLE_NAME_BACKGROUND_IMAGE);
        EXPECT_EQ(image && image->uObject.fHandle, c.fRootImage) << c.fBody;
        // The one view is used for both elements, so it is closed for the root before it is opened
        // for BODY. The tuples found through it are not to be used after that.
        TElementStyle_CloseView(&view);
        TElementStyle_OpenView(&view, &body, &fPage.fStyles);
        colour = TElementStyle_FindTuple(&view, TOVA_STYLE_NAME_BACKGROUND_COLOR);
        EXPECT_EQ(colour ? colour->uObject.fColor : 0xFF000000u, c.fBodyColour) << c.fBody;
        image = TElementStyle_FindTuple(&view, TOVA_STYLE_NAME_BACKGROUND_IMAGE);
        // BODY must not have an image in any of the cases, including the one that sets it: an
        // image left on BODY as well would be painted twice, over the canvas and over the box.
        EXPECT_FALSE(image && image->uObject.fHandle) << c.fBody;
        TElementStyle_CloseView(&view);
    }
}

// The depot reads handler texts from the pane's document through the
// document procedures its owner installs.
TPageOutline* gScriptOutline = nullptr;
// Gives the outline's whole text with its used length. gScriptOutline is read without a check, so
// a test has to set it before it installs this procedure.
const char* ScriptText(TBrowserPane*, int32_t* out_length)
{
    *out_length = gScriptOutline->fUsed;
    const char* text = TPageOutline_LockText(gScriptOutline);
    TPageOutline_UnlockText(gScriptOutline);
    return text;
}

TEST_F(PageMakerTest, EventAttributesBecomeScriptListenersOfTheBoxesTargets)
{
    static const TDepotDocumentProcs kDocument = {nullptr, nullptr, nullptr, nullptr, ScriptText, nullptr};
    // The outline is named before the procedures are installed, because the depot may ask for the
    // text as soon as the page is being made.
    gScriptOutline = &fPage.fOutline;
    gTova2DepotDocument = &kDocument;
    EXPECT_EQ(fPage.Make("<html><body onload=l() onclick=c()><div onclick=a() onsubmit=s()>x</div>"
                         "<form onsubmit=s() onmouseover=m()><p>y</form><p>z</body></html>"),
              TOVA_PAGEMAKER_DONE);
    TPageDepot* depot = fPage.fEditor.fPageDepot;
    // Two steps lead from an element to its listeners: the box's item holds the event target, and
    // the target holds the listeners. A box that needed no target has nil here.
    auto target_of = [&](tova_pix element) {
        TEditorElementItem item;
        std::memcpy(&item, TTree_LockItem(&fPage.fEditor.fTree, element), sizeof item);
        TTree_UnlockItem(&fPage.fEditor.fTree, element);
        return tova_pix(item.fEventTarget);
    };
    auto has = [&](tova_pix target, uint32_t mask) {
        return target && TPageDepot_FindListenerByMask(depot, target, TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT, mask);
    };
    // The DIV's onclick gives a listener with mask 0x8. Its onsubmit is dropped, since no listener
    // with 0x8000 is found, while the same attribute on the FORM below does give one.
    const tova_pix div = target_of(THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("div")));
    EXPECT_TRUE(has(div, 0x8));
    EXPECT_FALSE(has(div, 0x8000));
    const tova_pix form = target_of(THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("form")));
    EXPECT_TRUE(has(form, 0x8000));
    EXPECT_TRUE(has(form, 0x40));
    // BODY's handlers are looked for on the target of the root element, not on BODY's own box. The
    // load handler has mask 0x200 and the click handler the same 0x8 as on the DIV.
    const tova_pix root = target_of(fPage.fEditor.fElementRoot);
    EXPECT_TRUE(has(root, 0x200));
    EXPECT_TRUE(has(root, 0x8));
    // The second P has no handlers and must have no target either. Targets are made when something
    // needs them, not for each box.
    EXPECT_EQ(target_of(THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("p", 1))), tova_pix_nil);
    // The procedures are a global pointer. It is set back to nil so that a later test does not
    // read its handler texts from this test's outline.
    gTova2DepotDocument = nullptr;
}

// Links, labels and image maps reach the boxes' focus targets as the
// depot's listeners.
TEST_F(PageMakerTest, LinksLabelsAndMapsBecomeListenersOfTheBoxesTargets)
{
    // The rule matches only links of class h, so the first link has no hover rule and the second
    // has one. The difference shows in the states their listeners observe.
    fPage.Sheet("a.h:hover { color: red }");
    EXPECT_EQ(fPage.Make("<html><body><a href=x.html target=win tabindex=3>x</a><a class=h href=y.html>y</a>"
                         "<label for=f>l</label><label>m</label><img src=i.gif usemap='#m'>"
                         "<a href=s.cgi><img src=j.gif ismap></a></body></html>"),
              TOVA_PAGEMAKER_DONE);
    TPageDepot* depot = fPage.fEditor.fPageDepot;
    auto target_of = [&](const char* name, int32_t n) {
        // The index counts elements of the same name in document order. A missing box gives a nil
        // target, and the lookup below turns that into a nil listener, so a case fails at its
        // check and not inside the depot.
        const tova_pix box = THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element(name, n));
        if (!box) return tova_pix_nil;
        TEditorElementItem item;
        std::memcpy(&item, TTree_LockItem(&fPage.fEditor.fTree, box), sizeof item);
        TTree_UnlockItem(&fPage.fEditor.fTree, box);
        return tova_pix(item.fEventTarget);
    };
    auto first = [&](tova_pix target, uint16_t type) {
        return target ? TPageDepot_FirstListenerOfType(depot, target, tova_pix_nil, type) : tova_pix_nil;
    };
    const tova_pix a = target_of("a", 0);
    // The link's listener carries two strings: the resolved address in the first value and the
    // name of the target window in the second. The tab index is not there but on the event target
    // itself.
    const tova_pix link = first(a, TOVA_PAGEEVENT_LISTENER_TYPE_SRC);
    ASSERT_NE(link, tova_pix_nil);
    const TDepotListener record = TPageDepot_ReadListener(depot, link);
    EXPECT_TRUE(TFixedString_EqualsSS(TFixedString{uint32_t(record.fValue2)}, "win", 3));
    EXPECT_TRUE(TFixedString_EqualsSS(TFixedString{uint32_t(record.fValue1)}, "http://site.example/dir/x.html", 30));
    const TDepotEventTarget target = TPageDepot_ReadEventTarget(depot, a);
    EXPECT_EQ(target.fTabIndex, 3);
    EXPECT_TRUE(target.fEventTargetFlag & TOVA_EVENTTARGET_LINK);
    // Both links observe 0x60000. The second adds 0x140 because a hover rule can apply to it,
    // which makes 0x60140. A link without such a rule is not restyled when the pointer passes over
    // it.
    const tova_pix restyle = first(a, TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE);
    ASSERT_NE(restyle, tova_pix_nil);
    EXPECT_EQ(TPageDepot_ReadListener(depot, restyle).fAccepted, 0x60000u);
    const tova_pix hover = first(target_of("a", 1), TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE);
    ASSERT_NE(hover, tova_pix_nil);
    EXPECT_EQ(TPageDepot_ReadListener(depot, hover).fAccepted, 0x60140u);
    EXPECT_NE(first(target_of("label", 0), TOVA_PAGEEVENT_LISTENER_TYPE_LABEL), tova_pix_nil);
    // A LABEL without a "for" attribute gets its label listener just as one with it does.
    EXPECT_NE(first(target_of("label", 1), TOVA_PAGEEVENT_LISTENER_TYPE_LABEL), tova_pix_nil);
    // The first image names a map and gets the map listener and no server-side one. The second has
    // ISMAP inside a link and gets the server-side listener.
    EXPECT_NE(first(target_of("img", 0), TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP), tova_pix_nil);
    EXPECT_NE(first(target_of("img", 1), TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP), tova_pix_nil);
    EXPECT_EQ(first(target_of("img", 0), TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP), tova_pix_nil);
}

}  // namespace
}  // namespace tova2

namespace tova2 {
namespace {

// An anchor's and a label's one-character access key goes to their focus
// targets; a longer value gives none.
TEST_F(PageMakerTest, AnchorsAndLabelsTakeTheirOneCharacterAccessKey)
{
    // A key of two characters, "78", gives -1, the same as no key, and does not use its first
    // character. An A without an href is no link, so no focus target is set and the recorded
    // values stay 0. That 0 is different from the -1 of a target without a key.
    struct Case {
        const char* fBody;
        bool fTarget;  // the focus of a target was set
        int32_t fKey;  // -1 none
        int32_t fTab;
    } cases[] = {
        {"<a href=x.html accesskey=7 tabindex=2>x</a>", true, '7', 2},
        {"<a href=x.html accesskey=78>x</a>", true, -1, 0},
        {"<label accesskey=k>l</label>", true, 'k', 0},
        {"<a accesskey=7>no link</a>", false, 0, 0},
        {"<a href=x.html>x</a>", true, -1, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        // The recorded focus state is shared, so it is cleared per case. Without this the A
        // without an href would show the target of the case before it.
        TFormNeighbours_StandInReset();
        EXPECT_EQ(fPage.Make(std::string("<html><body>") + c.fBody + "</body></html>"), TOVA_PAGEMAKER_DONE);
        const TFormNeighboursState* state = TFormNeighbours_StandIn();
        EXPECT_EQ(state->fTarget != 0, c.fTarget) << c.fBody;
        EXPECT_EQ(state->fAccessKey, c.fKey) << c.fBody;
        EXPECT_EQ(state->fTabIndex, c.fTab) << c.fBody;
    }
}

// A P laid out as a block keeps its own margins: its block carries the flag
// the margin collapsing reads.
TEST_F(PageMakerTest, AParagraphsBlockKeepsItsOwnMargins)
{
    EXPECT_EQ(fPage.Make("<html><body><p>x</p><div>y</div><p style='display:inline'>z</p></body></html>"),
              TOVA_PAGEMAKER_DONE);
    // The flag is two items away: the element's item names its box, and the box's item holds the
    // block flags. Each item is copied out under a lock of its own, and the type is checked before
    // the box is read as a block.
    auto block_flag = [&](const char* name) -> int64_t {
        const tova_pix box = THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element(name));
        TEditorElementItem item;
        std::memcpy(&item, TTree_LockItem(&fPage.fEditor.fTree, box), sizeof item);
        TTree_UnlockItem(&fPage.fEditor.fTree, box);
        if (!item.fBox || TPageEditor_ItemTypeID(&fPage.fEditor, item.fBox) != TOVA_EDITOR_TYPEID_BLOCK) return -1;
        TEditorBlockItem block;
        std::memcpy(&block, TTree_LockItem(&fPage.fEditor.fTree, item.fBox), sizeof block);
        TTree_UnlockItem(&fPage.fEditor.fTree, item.fBox);
        return block.fBlockFlag;
    };
    EXPECT_TRUE(block_flag("p") & 0x1000);
    EXPECT_FALSE(block_flag("div") & 0x1000);
    // The P made inline by its style is checked for nothing more than having an element item,
    // since the margin flag belongs to a block.
    const tova_pix inline_p = THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("p", 1));
    EXPECT_NE(inline_p, tova_pix_nil);
}

// An image's non-empty alt text goes to its use of the image in the depot.
TEST_F(PageMakerTest, AnImagesAltTextGoesToItsUseOfTheImage)
{
    EXPECT_EQ(fPage.Make("<html><body><img src=a.gif alt='A cat'><img src=b.gif alt=''><img src=c.gif></body></html>"),
              TOVA_PAGEMAKER_DONE);
    TPageDepot* depot = fPage.fEditor.fPageDepot;
    // The element's object word holds the image's inclusion in the depot, and the children of that
    // are the uses of the image. The use wanted is the one whose editor item is this element's
    // box, because several elements can share an inclusion.
    auto alt_of = [&](int32_t n) -> std::string {
        const tova_pix img = fPage.Element("img", n);
        const tova_pix inclusion = tova_pix(THTMLPageMaker_ElementWord(&fPage.fMaker, img, TOVA_PMAKER_WORD_OBJECT));
        const tova_pix box = THTMLPageMaker_ElementBox(&fPage.fMaker, img);
        for (tova_pix use = TTree_FirstChild(&depot->fTree, inclusion); use; use = TTree_Next(&depot->fTree, use)) {
            TPageImage image;
            if (!TPageImage_Read(depot, use, &image) || image.fEditorItem != box) continue;
            // A use without alt text and no use at all give different answers. The images with an
            // empty or missing alt must give "(no use)", so no use is recorded for their sake.
            if (!image.fAltText) return "(none)";
            char text[64] = {};
            tova_format_fixed_string(text, image.fAltText);
            return text;
        }
        return "(no use)";
    };
    EXPECT_EQ(alt_of(0), "A cat");
    EXPECT_EQ(alt_of(1), "(no use)");
    EXPECT_EQ(alt_of(2), "(no use)");
}

// A MAP becomes a map target of its name (or id) whose areas are its AREA
// elements, or its A elements when any of them has a shape or coordinates;
// a second map of the same name adds nothing.
TEST_F(PageMakerTest, AMapBecomesAMapTargetWithItsAreas)
{
    struct Case {
        // A shape or coordinates on an A make the A elements the areas, and the AREA elements of
        // that map are then ignored. In the case with id=n the result is the A's 1:1:0:9 and
        // nothing of the AREA's 1,1,2,2. Without a shape the area gets shape 1, the same as rect.
        const char* fBody;
        // An empty name counts as none and the id is taken instead, so the last map is found as
        // "k". A nil name in a case stands for a map with neither, which is not entered at all.
        const char* fName;
        std::vector<std::string> fAreas;  // shape:href:nohref:first coordinate
    } cases[] = {
        {"<map name=m><area shape=circle coords='5,6,7' href=a.html><area nohref coords='1,2,3,4'></map>", "m",
         {"2:1:0:5", "1:0:1:1"}},
        {"<map id=n><a shape=rect coords='9,9,20,20' href=a.html>a</a><area href=b.html coords='1,1,2,2'></map>", "n",
         {"1:1:0:9"}},
        {"<map name=m><area coords='1,2,3,4' href=a.html></map><map name=m><area coords='5,5,6,6'></map>", "m",
         {"1:1:0:1"}},
        {"<map><area coords='1,2,3,4'></map>", nullptr, {}},
        {"<map name='' id=k><a coords='3,3,4,4' href=a.html>a</a><area coords='1,1,2,2'></map>", "k", {"1:1:0:3"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        EXPECT_EQ(fPage.Make(std::string("<html><body>") + c.fBody + "</body></html>"), TOVA_PAGEMAKER_DONE);
        TPageDepot* depot = fPage.fEditor.fPageDepot;
        const tova_pix map =
            c.fName ? TPageDepot_FindAnchor(depot, c.fName, int32_t(std::strlen(c.fName)), TOVA_DEPOT_ANCHOR_MAP)
                    : tova_pix_nil;
        if (!c.fName) {
            // The empty name is tried as well, to show that the map was left out and not entered
            // under an empty name.
            EXPECT_EQ(TPageDepot_FindAnchor(depot, "", 0, TOVA_DEPOT_ANCHOR_MAP), tova_pix_nil);
            continue;
        }
        ASSERT_NE(map, tova_pix_nil) << c.fBody;
        std::vector<std::string> areas;
        // The children are read in the tree's order, which must be the document's order, since the
        // expected list is compared position by position.
        for (tova_pix at = TTree_FirstChild(&depot->fTree, map); at; at = TTree_Next(&depot->fTree, at)) {
            const TDepotMapArea area = TPageDepot_ReadMapArea(depot, at);
            EXPECT_NE(area.fAreaItem, tova_pix_nil);
            areas.push_back(std::to_string(area.fShape) + ":" + std::to_string(area.fHasHref) + ":" +
                            std::to_string(area.fHasNoHref) + ":" + std::to_string(area.fCoords[0]));
        }
        EXPECT_EQ(areas, c.fAreas) << c.fBody;
    }
}

}  // namespace
}  // namespace tova2

namespace tova2 {
namespace {

// The parameter block as a list "name=value" ("name" alone for a nil value).
std::vector<std::string> BlockEntries(const TNSPluginEmbedParams& p)
{
    std::vector<std::string> out;
    // A nil value and an empty one look different in the list. HIDDEN without a value gives
    // "hidden=", while the separator, whose value is nil, gives "PARAM" alone.
    for (int32_t i = 0; i < p.fCount; ++i)
        out.push_back(std::string(p.fNames[i]) + (p.fValues[i] ? std::string("=") + p.fValues[i] : ""));
    return out;
}

// An element's parameter block holds its attributes by name, an object's
// the separator and its named PARAM elements too (not those of an object
// inside it), with "data" named "src".
TEST_F(PageMakerTest, AnEmbedsParameterBlockHoldsItsAttributesAndParams)
{
    // For an object the attributes come first, then the separator, then its PARAMs. A PARAM
    // without a name is dropped, one without a value gets an empty value, and the separator is
    // there even when no PARAM follows it. HIDDEN is true without a value and with TRUE, and false
    // with "no".
    struct Case {
        const char* fBody;
        const char* fElement;
        bool fParams;
        std::vector<std::string> fEntries;
        const char* fSource;  // nil none
        const char* fType;
        bool fHidden;
    } cases[] = {
        {"<embed src=a.swf type=application/x-flash loop=false hidden>", "embed", false,
         {"src=a.swf", "type=application/x-flash", "loop=false", "hidden="}, "a.swf", "application/x-flash", true},
        {"<embed src=b.mid hidden=TRUE>", "embed", false, {"src=b.mid", "hidden=TRUE"}, "b.mid", nullptr, true},
        {"<embed hidden=no>", "embed", false, {"hidden=no"}, nullptr, nullptr, false},
        {"<object data=m.swf type=x/y><param name=q value=1><param value=2><param name=e>"
         "<object><param name=inner value=3></object></object>",
         "object", true, {"src=m.swf", "type=x/y", "PARAM", "q=1", "e="}, "m.swf", "x/y", false},
        {"<object data=m.swf><param value=2></object>", "object", true, {"src=m.swf", "PARAM"}, "m.swf", nullptr,
         false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        ASSERT_TRUE(fPage.Parse(std::string("<html><body>") + c.fBody + "</body></html>"));
        ASSERT_TRUE(fPage.Start());
        TNSPluginEmbedParams p;
        ASSERT_TRUE(THTMLPageMaker_BuildEmbedParams(&fPage.fMaker, fPage.Element(c.fElement), c.fParams, &p));
        EXPECT_EQ(BlockEntries(p), c.fEntries) << c.fBody;
        // The pointers may be nil, so both sides are turned into text first. This compares
        // contents and not addresses, and gives a readable word where there is no value.
        EXPECT_EQ(p.fSource ? std::string(p.fSource) : "(none)", c.fSource ? c.fSource : "(none)") << c.fBody;
        EXPECT_EQ(p.fType ? std::string(p.fType) : "(none)", c.fType ? c.fType : "(none)") << c.fBody;
        EXPECT_EQ(p.fHidden != 0, c.fHidden) << c.fBody;
        // The names, values, source and type are read before this call, because the block they
        // belong to is released here.
        THTMLPageMaker_FreeEmbedParams(&p);
    }
}

// Setting bit 0x10 turns plug-ins off. The EMBED then has no embed box in the layout but still has
// its element box, so later code can find the element in both cases.
TEST_F(PageMakerTest, AnEmbedGetsAnEmbedBoxUnlessPluginsAreOff)
{
    for (bool off : {false, true}) {
        ASSERT_TRUE(Fresh());
        fPage.fMaker.fPaneSettings = off ? 0x10 : 0;
        EXPECT_EQ(fPage.Make("<html><body>a<embed src=a.swf>b</body></html>"), TOVA_PAGEMAKER_DONE);
        EXPECT_EQ(fPage.Layout().find("EMBED") != std::string::npos, !off) << fPage.Layout();
        EXPECT_NE(THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("embed")), tova_pix_nil);
    }
}

// A plug-in with a window of its own takes the focus when it is shown, its
// element is "tabbable" and the depot's class allows it; a depot that keeps
// new targets out of the focus chains marks it so.
TEST_F(PageMakerTest, AFocusablePluginsTargetTakesTheFocus)
{
    // The first case is the one in which all conditions hold, and the last four take away one
    // each: a hidden plug-in, no window, no "tabbable", and a depot class that does not allow it.
    // The second adds the unchained depot, whose target has the further bit 0x20000.
    struct Case {
        const char* fEmbed;
        bool fWindow, fHidden, fClassAllows, fUnchained;
        uint32_t fFlags;  // 0: no target made
    } cases[] = {
        {"<embed src=a tabbable>", true, false, true, false, 0x10005},
        {"<embed src=a tabbable>", true, false, true, true, 0x30005},
        {"<embed src=a tabbable>", true, true, true, false, 0},
        {"<embed src=a tabbable>", false, false, true, false, 0},
        {"<embed src=a>", true, false, true, false, 0},
        {"<embed src=a tabbable>", true, false, false, false, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        if (c.fClassAllows) fPage.fDepotClass.fFlag |= 0x8;
        EXPECT_EQ(fPage.Make(std::string("<html><body>") + c.fEmbed + "</body></html>"), TOVA_PAGEMAKER_DONE);
        TPageDepot* depot = fPage.fEditor.fPageDepot;
        // This is set after the page has been made, so of the targets here it concerns the one
        // that the direct call below creates.
        if (c.fUnchained) depot->fFlag |= TOVA_DEPOT_TARGETS_UNCHAINED;
        const tova_pix element = fPage.Element("embed");
        const tova_pix box = THTMLPageMaker_ElementBox(&fPage.fMaker, element);
        // The parameters are filled in by hand, since no plug-in runs here. The two members set
        // are the ones the cases vary, a window and the hidden state, and the rest is zero.
        TNSPluginEmbedParams p{};
        p.fWindow = c.fWindow ? 1 : 0;
        p.fHidden = c.fHidden ? tova_true : tova_false;
        // The call answers true also when it makes no target. False is left for failure, and not
        // being focusable is not one.
        ASSERT_TRUE(THTMLPageMaker_PluginFocus(&fPage.fMaker, element, box, &p));
        TEditorElementItem item;
        std::memcpy(&item, TTree_LockItem(&fPage.fEditor.fTree, box), sizeof item);
        TTree_UnlockItem(&fPage.fEditor.fTree, box);
        if (!c.fFlags) {
            EXPECT_EQ(item.fEventTarget, 0) << c.fEmbed;
            continue;
        }
        ASSERT_NE(item.fEventTarget, 0);
        const TDepotEventTarget target = TPageDepot_ReadEventTarget(depot, tova_pix(item.fEventTarget));
        EXPECT_EQ(target.fEventTargetFlag & 0x30005, c.fFlags);
        // A target that takes the focus also gets a listener for the state, with the same 0x60000
        // that a link without a hover rule has.
        const tova_pix focus = TPageDepot_FirstListenerOfType(depot, tova_pix(item.fEventTarget), tova_pix_nil,
                                                              TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE);
        ASSERT_NE(focus, tova_pix_nil);
        EXPECT_EQ(TPageDepot_ReadListener(depot, focus).fAccepted, 0x60000u);
    }
}

}  // namespace
}  // namespace tova2

namespace tova2 {
namespace {

// The requests the page made so far, "type:flags:URL" in order.
std::vector<std::string> Requests()
{
    std::vector<std::string> made;
    for (int32_t i = 0; i < gTova2PageMakerRequests.fCount; ++i)
        made.push_back(std::to_string(gTova2PageMakerRequests.fTypes[i]) + ":" +
                       std::to_string(gTova2PageMakerRequests.fFlags[i]) + ":" + gTova2PageMakerRequests.fURLs[i]);
    return made;
}

// An LI's list-style image of its matched rules is requested, and the
// layout waits for it while its size is not known.
TEST_F(PageMakerTest, AListItemsStyleImageIsRequestedAndWaitedFor)
{
    // The image counts when it comes from a rule that matched the LI itself. A rule on the UL
    // causes no request, although list-style-image is an inherited property. The values "inherit"
    // and "none" name no address and cause none either.
    struct Case {
        const char* fSheet;
        std::vector<std::string> fRequests;
    } cases[] = {
        {"li { list-style-image: url(m.gif) }", {"0:1056:http://site.example/dir/m.gif"}},
        {"li { list-style-image: inherit }", {}},
        {"li { list-style-image: none }", {}},
        {"ul { list-style-image: url(u.gif) }", {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        fPage.Sheet(c.fSheet);
        EXPECT_EQ(fPage.Make("<html><body><ul><li>one</ul></body></html>"), TOVA_PAGEMAKER_DONE) << c.fSheet;
        EXPECT_EQ(Requests(), c.fRequests) << c.fSheet;
    }
    ASSERT_TRUE(Fresh());
    fPage.Sheet("li { list-style-image: url(m.gif) }");
    // From here on the image is requested but its size stays unknown, so the marker for 'one'
    // cannot be measured. The layout must stop before the item and take up the rest, including
    // 'two', once images settle.
    gTova2PageMakerImagesSettled = tova_false;
    ASSERT_TRUE(fPage.Parse("<html><body><ul><li>one</ul>two</body></html>"));
    ASSERT_TRUE(fPage.Start());
    for (int32_t step = 0; step < 4; ++step)
        EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_MORE);
    EXPECT_EQ(fPage.Layout().find("'one'"), std::string::npos) << fPage.Layout();
    gTova2PageMakerImagesSettled = tova_true;
    int32_t result = TOVA_PAGEMAKER_MORE;
    for (int32_t step = 0; step < 4 && result == TOVA_PAGEMAKER_MORE; ++step)
        result = TPageMaker_Progress(&fPage.fMaker);
    EXPECT_EQ(result, TOVA_PAGEMAKER_DONE);
    EXPECT_NE(fPage.Layout().find("'two'"), std::string::npos);
}

// The EMBED's source goes to the plug-in host as the load pass meets it.
TEST_F(PageMakerTest, AnEmbedsSourceIsLoadedByThePluginHost)
{
    // The address ' a.swf' loses its leading space before it is resolved. The second EMBED has a
    // type but no source, so it adds no request, and the list has a single entry.
    EXPECT_EQ(fPage.Make("<html><body><embed src=' a.swf'><embed type=x/y></body></html>"), TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"1:0:http://site.example/dir/a.swf"}));
    EXPECT_NE(TPageDepot_EmbedStreamInclusion(fPage.fEditor.fPageDepot, fPage.Element("embed")), tova_pix_nil);
}

// The number is an arbitrary handle other than 0, which is enough for the plug-in code to take the
// window as made. There is no real window, and so releasing it has nothing to do.
intptr_t PluginWindow(intptr_t, intptr_t, int32_t, int32_t, tova_pix, TNSPluginEmbedExchange*) { return 0x77; }
void ReleasePluginWindow(intptr_t) {}
const TNSPluginEmbedProcs kPluginWindows{PluginWindow, nullptr, nullptr, ReleasePluginWindow, nullptr};

// A plug-in registry with one class of the types given, the pane's while
// the object lives.
struct PluginHost {
    // The registry is set up and its class registered before it becomes the pane's. A page that
    // looks for plug-ins therefore finds a registry that is ready.
    PluginHost(TBrowser* browser, TBrowserPane* pane, const char* types) : fPane(pane)
    {
        EXPECT_TRUE(TNSPlugin_Initialize(&fRegistry, browser));
        const TNSPlugin_Class cls = nsplugin_test::FakeClass("test", types, "tst|swf", "Test|Flash",
                                                             nsplugin_test::QuietFuncs(nullptr),
                                                             nsplugin_test::QuietInit, nsplugin_test::QuietFin);
        EXPECT_TRUE(TNSPlugin_RegisterClass(&fRegistry, &cls));
        TNSPlugin_SetEmbedProcs(&kPluginWindows);
        TNSPlugin_SetStartRequestProc(nsplugin_test::ConfirmStart);
        TBrowserPane_StandInSetPluginRegistry(&fRegistry);
    }
    // The pane's plug-ins are stopped first, while the registry is still in place, and the
    // registry is taken away from the pane before it is finalized. The window procedures go last,
    // so that they are still there while finalizing ends what is left.
    ~PluginHost()
    {
        TNSPlugin_AbortPane(&fRegistry, fPane, 0);
        TBrowserPane_StandInSetPluginRegistry(nullptr);
        TNSPlugin_SetStartRequestProc(nullptr);
        TNSPlugin_Finalize(&fRegistry);
        TNSPlugin_SetEmbedProcs(nullptr);
    }
    // Not owned. The pane must outlive this object, because the destructor still uses it.
    TBrowserPane* fPane;
    // The pane is given the address of this member, so the object has to stay where it was made
    // for as long as the registry is installed.
    TNSPlugin fRegistry{};
};

// An APPLET is shown by a plug-in only when a class takes
// "application/x-java" and plug-ins are on; its PARAMs reach the embed.
TEST_F(PageMakerTest, AnAppletIsShownByAPluginOnlyWhenOneTakesJava)
{
    // The same class is tried with plug-ins on and off, then a class of another type, then no
    // registry at all. Only the first shows the applet, with object word 1. The other three leave
    // the word at 0 and lay out the fallback text.
    struct Case {
        const char* fTypes;  // nil: no registry
        uint32_t fPaneSettings;
        int32_t fWord;
    } cases[] = {
        {"application/x-java", 0, 1},
        {"application/x-java", 0x10, 0},
        {"application/x-other", 0, 0},
        {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        {
            // The host is optional because one case has no registry. It lives in a block of its
            // own, so it is destroyed before the next Fresh() and does not hold on to the pane of
            // a page that has been replaced.
            std::unique_ptr<PluginHost> host;
            if (c.fTypes) host = std::make_unique<PluginHost>(fPage.fBrowser.get(), fPage.fPane.get(), c.fTypes);
            fPage.fMaker.fPaneSettings = c.fPaneSettings;
            EXPECT_EQ(fPage.Make("<html><body><applet code=A.class><param name=p value=1>fallback</applet>"
                                 "</body></html>"),
                      TOVA_PAGEMAKER_DONE);
            const tova_pix applet = fPage.Element("applet");
            EXPECT_EQ(THTMLPageMaker_ElementWord(&fPage.fMaker, applet, TOVA_PMAKER_WORD_OBJECT), c.fWord)
                << (c.fTypes ? c.fTypes : "none");
            const std::string layout = fPage.Layout();
            EXPECT_EQ(layout.find("'fallback'") == std::string::npos, c.fWord == 1) << layout;
            EXPECT_EQ(layout.find("EMBED") != std::string::npos, c.fWord == 1) << layout;
            // The block's type finds the plug-in: the embed has its instance.
            bool instance = false;
            // This walks the layout tree without recursion: first to the first child, otherwise to
            // the next sibling, and otherwise up until an ancestor has one. Climbing past the top
            // makes the position nil, which ends both loops.
            for (tova_pix at = fPage.fEditor.fTopItem; at;) {
                if (TPageEditor_ItemTypeID(&fPage.fEditor, at) == TOVA_EDITOR_TYPEID_EMBED) {
                    TEditorEmbedItem embed;
                    std::memcpy(&embed, TTree_LockItem(&fPage.fEditor.fTree, at), sizeof embed);
                    TTree_UnlockItem(&fPage.fEditor.fTree, at);
                    instance = embed.fPageEmbed != 0;
                }
                tova_pix next = TTree_FirstChild(&fPage.fEditor.fTree, at);
                while (!next && at) {
                    next = TTree_Next(&fPage.fEditor.fTree, at);
                    if (!next) at = TTree_Parent(&fPage.fEditor.fTree, at);
                }
                at = next;
            }
            EXPECT_EQ(instance, c.fWord == 1) << layout;
            // The flag follows the registered type, not the outcome. It is expected with plug-ins
            // off too, as long as a class takes "application/x-java", although the applet is then
            // not shown.
            EXPECT_EQ((fPage.fEditor.fPageDepot->fFlag & TOVA_DEPOT_USES_NSP_STREAM) != 0,
                      c.fTypes && std::strcmp(c.fTypes, "application/x-java") == 0);
            EXPECT_FALSE(fPage.fMaker.fFlags & (TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_LAYOUT |
                                                TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_PREPARE));
        }
    }
}

// An OBJECT of a type a plug-in takes is shown as an embed once its data
// stream has content, and by its fallback while the stream has none.
TEST_F(PageMakerTest, AnObjectOfAPluginsTypeIsShownAsAnEmbed)
{
    // Both runs have the same markup and the same plug-in, and differ in whether the stream has
    // content. That alone decides between word 32 with an embed box and word 0 with the fallback
    // text.
    for (bool content : {false, true}) {
        ASSERT_TRUE(Fresh());
        {
            PluginHost host(fPage.fBrowser.get(), fPage.fPane.get(), "application/x-shockwave-flash");
            ASSERT_TRUE(fPage.Parse("<html><body><object type=application/x-shockwave-flash data=m.swf>"
                                    "<param name=q value=1>fallback</object></body></html>"));
            ASSERT_TRUE(fPage.Start());
            TPageDepot* depot = fPage.fEditor.fPageDepot;
            const tova_pix object = fPage.Element("object");
            // The stand-in's stream is made by the first prepare step; its content then arrives.
            ASSERT_EQ(TNSPlugin_LoadEmbedSource(depot, fPage.fMaker.fContentURL, "m.swf", 5, -1, object), TOVA_E_OK);
            const tova_pix stream = TPageDepot_EmbedStreamInclusion(depot, object);
            ASSERT_NE(stream, tova_pix_nil);
            TContent* data = content ? TContent_New() : nullptr;
            TPageInclusion record;
            // The record is read, changed and written back as a whole. Reading it first keeps the
            // members that this test does not set.
            ASSERT_TRUE(TPageDepot_ReadInclusion(depot, stream, &record));
            record.fContent = data;
            record.fFlag |= TOVA_PAGEINCL_FLAG_END_COUNTED;  // its progress is not the page's
            TPageDepot_WriteInclusion(depot, stream, &record);
            int32_t result = TOVA_PAGEMAKER_MORE;
            // Several steps are allowed, because the page may have to wait on the object before it
            // can decide. The bound keeps a page that went on waiting from hanging the test.
            for (int32_t step = 0; step < 8 && result == TOVA_PAGEMAKER_MORE; ++step)
                result = TPageMaker_Progress(&fPage.fMaker);
            EXPECT_EQ(result, TOVA_PAGEMAKER_DONE);
            EXPECT_EQ(THTMLPageMaker_ElementWord(&fPage.fMaker, object, TOVA_PMAKER_WORD_OBJECT), content ? 32 : 0);
            const std::string layout = fPage.Layout();
            EXPECT_EQ(layout.find("EMBED") != std::string::npos, content) << layout;
            EXPECT_EQ(layout.find("'fallback'") != std::string::npos, !content) << layout;
        }
    }
}

// A wrapper page shows the pane's own content: an image of its type is an
// image inclusion over a copy of it, anything else goes to the plug-in host.
TEST_F(PageMakerTest, AWrapperPageShowsThePanesOwnContent)
{
    // A wrapper page with an EMBED makes one request to the plug-in host, and both depot flags
    // checked below are set. With plug-ins turned off in the second part the same markup requests
    // nothing.
    fPage.fMaker.fWrapperDocument = tova_true;
    EXPECT_EQ(fPage.Make("<html><body><embed src=http://site.example/a.swf></body></html>"), TOVA_PAGEMAKER_DONE);
    TPageDepot* depot = fPage.fEditor.fPageDepot;
    EXPECT_TRUE(depot->fFlag & 0x40);
    EXPECT_TRUE(depot->fFlag & TOVA_DEPOT_USES_NSP_STREAM);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"1:0:http://site.example/a.swf"}));
    ASSERT_TRUE(Fresh());
    fPage.fMaker.fWrapperDocument = tova_true;
    fPage.fMaker.fPaneSettings = 0x10;
    EXPECT_EQ(fPage.Make("<html><body><embed src=http://site.example/a.swf></body></html>"), TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(Requests(), std::vector<std::string>{});
    for (bool consumed : {false, true}) {
        ASSERT_TRUE(Fresh());
        fPage.fMaker.fWrapperDocument = tova_true;
        TContent* own = TContent_New();
        ASSERT_NE(own, nullptr);
        // The type belongs to the pane's content and not to the address. It is what makes the
        // image path apply, so it is set before the page is made.
        own->fOwnType = MIMEInfo_BuiltinByName("image/gif", 9);
        fPage.fPane->fContent = own;
        // With bit 0x1 set in the pane's flags the content counts as used up. The image inclusion
        // is still made, but without content, and nothing is fetched in its place.
        if (consumed) fPage.fPane->fPaneFlag |= 0x1;
        EXPECT_EQ(fPage.Make("<html><body><img src=http://site.example/a.gif></body></html>"), TOVA_PAGEMAKER_DONE);
        const tova_pix image =
            tova_pix(THTMLPageMaker_ElementWord(&fPage.fMaker, fPage.Element("img"), TOVA_PMAKER_WORD_OBJECT));
        TPageInclusion record{};
        ASSERT_TRUE(TPageDepot_ReadInclusion(fPage.fEditor.fPageDepot, image, &record));
        EXPECT_EQ(record.fInclusionType, TOVA_PAGEINCL_TYPE_IMAGE);
        EXPECT_EQ(record.fContent != nullptr, !consumed);
        // The inclusion must hold a content of its own and not the pane's object, since the two
        // have separate lives. With a consumed content this holds as well, as the record then has
        // nil.
        EXPECT_NE(record.fContent, own);
        EXPECT_TRUE(fPage.fEditor.fPageDepot->fFlag & 0x40);
        EXPECT_EQ(Requests(), std::vector<std::string>{}) << "nothing is loaded again";
        EXPECT_NE(fPage.Layout().find("IMAGE"), std::string::npos);
        // The pane lets go of the content before the test releases it, so that taking the page
        // down afterwards does not reach a content that is gone.
        fPage.fPane->fContent = nullptr;
        TContent_Release(own);
    }
}

}  // namespace
}  // namespace tova2

namespace tova2 {
namespace {

// An OBJECT shown as an image shows its fallback when the image has no
// content to show.
TEST_F(PageMakerTest, AnObjectWhoseImageFailsShowsItsFallback)
{
    // The prepare pass first takes the object for an image because of its type. When the image
    // turns out to have nothing to show, the word goes from 51 back to 0 and the content is laid
    // out after all.
    for (bool fail : {false, true}) {
        ASSERT_TRUE(Fresh());
        gTova2PageMakerImagesFail = fail ? tova_true : tova_false;
        EXPECT_EQ(fPage.Make("<html><body><object type=image/gif data=a.gif>fallback</object></body></html>"),
                  TOVA_PAGEMAKER_DONE);
        EXPECT_EQ(THTMLPageMaker_ElementWord(&fPage.fMaker, fPage.Element("object"), TOVA_PMAKER_WORD_OBJECT),
                  fail ? 0 : 51);
        EXPECT_EQ(fPage.Layout().find("'fallback'") != std::string::npos, fail) << fPage.Layout();
    }
}

}  // namespace
}  // namespace tova2

namespace tova2 {
namespace {

// A BODY start tag met again gives BODY new attributes after its box was
// made: the document's end styles the canvas and BODY again and registers
// the handlers the root's target has not got yet.
TEST_F(PageMakerTest, ARepeatedBodyRestylesTheCanvasAtTheDocumentsEnd)
{
    static const TDepotDocumentProcs kDocument = {nullptr, nullptr, nullptr, nullptr, ScriptText, nullptr};
    gScriptOutline = &fPage.fOutline;
    gTova2DepotDocument = &kDocument;
    // The first BODY is laid out before the second arrives.
    const std::string html =
        "<html><body onclick=a()><p>x</p><p>z</p><body bgcolor=red onclick=b() onkeyup=k() onload=l()>y</body></html>";
    fPage.fNetDoc.fFlag = 0;
    fPage.fHTML = html;
    ASSERT_TRUE(fPage.NewContent());
    // The first part ends before the second P, so it has the first BODY tag with its click handler
    // and one complete paragraph. That is enough for BODY's box and the root's target to be made
    // before the second tag is seen.
    ASSERT_TRUE(content_bytes_test::Receive(fPage.fContent, fPage.fHTML.data(), int32_t(html.find("<p>z"))));
    ASSERT_TRUE(TTextHTMLParser_Begin(&fPage.fParser, &fPage.fParserClass, &fPage.fDoc, fPage.fContent, tova_false));
    (void)TTextHTMLParser_Resume(&fPage.fParser);
    ASSERT_TRUE(fPage.Start());
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_MORE);
    // The test depends on this: if 'x' were not yet laid out, the second BODY would be met before
    // the box existed, and restyling at the end would not be exercised.
    ASSERT_NE(fPage.Layout().find("'x'"), std::string::npos);
    ASSERT_TRUE(content_bytes_test::Receive(fPage.fContent, fPage.fHTML));
    TContentSpec_ChangeFlag(fPage.fContent->fSpec, TOVA_SPEC_DONE, tova_true);
    for (int32_t call = 0; call < 100; ++call)
        if (TTextHTMLParser_Resume(&fPage.fParser) != TOVA_HTML_CONTINUE_MORE) break;
    fPage.fNetDoc.fFlag = TOVA_NETDOC_FINISHED;
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_DONE);
    // The parser merges the attributes of the repeated tag into the BODY it already has and notes
    // that with this flag. The restyling at the document's end depends on it.
    ASSERT_TRUE(fPage.fOutline.fFlag & TOVA_OUTLINE_BODY_MERGED);
    TEditorElementItem root;
    std::memcpy(&root, TTree_LockItem(&fPage.fEditor.fTree, fPage.fEditor.fElementRoot), sizeof root);
    TTree_UnlockItem(&fPage.fEditor.fTree, fPage.fEditor.fElementRoot);
    TElementStyleView view;
    TElementStyle_OpenView(&view, &root.fStyle, &fPage.fStyles);
    const TStyleTuple* colour = TElementStyle_FindTuple(&view, TOVA_STYLE_NAME_BACKGROUND_COLOR);
    EXPECT_EQ(colour ? colour->uObject.fColor : 0xFF000000u, 0xFF0000u);
    TElementStyle_CloseView(&view);
    TPageDepot* depot = fPage.fEditor.fPageDepot;
    const tova_pix target = tova_pix(root.fEventTarget);
    ASSERT_NE(target, tova_pix_nil);
    // Both BODY tags have an onclick, and the root's target got the first one early. Counting,
    // rather than looking for one, shows that registering the handlers again at the end does not
    // add a second.
    int32_t clicks = 0;
    for (tova_pix l = TTree_FirstChild(&depot->fTree, target); l; l = TTree_Next(&depot->fTree, l)) {
        const TDepotListener record = TPageDepot_ReadListener(depot, l);
        if (record.fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT && (record.fAccepted & 0x8)) ++clicks;
    }
    EXPECT_EQ(clicks, 1) << "the click handler the root had stays the only one";
    // These two handlers came with the second tag alone, onkeyup with mask 0x2000000 and onload
    // with 0x200, so they can only have been registered by the pass at the document's end.
    EXPECT_TRUE(TPageDepot_FindListenerByMask(depot, target, TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT, 0x2000000));
    EXPECT_TRUE(TPageDepot_FindListenerByMask(depot, target, TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT, 0x200));
    gTova2DepotDocument = nullptr;
}

}  // namespace
}  // namespace tova2

namespace tova2 {
namespace {

// Running out of memory while a page's embeds get their parameter blocks
// fails the page and leaves nothing behind.
TEST_F(PageMakerTest, OutOfMemoryWithEmbedsLeavesNothingBehind)
{
    // This run covers two makers of parameter blocks: the page itself, which builds one for its
    // EMBED, and the direct call for the OBJECT further down. A run counts as a success only when
    // both worked, so refusals are met in each of them.
    const int32_t failures = Tova2FailEachAllocation(
        [&] {
            Page page;
            const bool made =
                page.Open() && page.Make("<html><body><embed src=a.swf loop=no tabbable>"
                                         "<object data=b.swf><param name=n value=v></object></body></html>") ==
                                   TOVA_PAGEMAKER_DONE;
            if (page.fMaker.fClass && !made) {
                EXPECT_NE(page.fMaker.fFlags & TOVA_PAGEMAKER_FLAG_FAILED, 0u);
            }
            // (A parser that ran out of memory may have left the EMBED out of the tree.)
            if (made && page.Element("embed")) {
                EXPECT_NE(page.Layout().find("EMBED"), std::string::npos) << "a made page has its embed";
            }
            TNSPluginEmbedParams params{};
            // The object is looked up only on a page that was made. A failed page gives nil, and
            // the block is then not tried.
            const tova_pix object = made ? page.Element("object") : tova_pix_nil;
            const bool block = object && THTMLPageMaker_BuildEmbedParams(&page.fMaker, object, tova_true, &params);
            // A block is released only if building it succeeded. A build that failed part way has
            // to clean up after itself, or the run would leave memory behind.
            if (block) THTMLPageMaker_FreeEmbedParams(&params);
            page.Close();
            return made && block;
        },
        [] {}, [] {});
    EXPECT_GT(failures, 5);
}

}  // namespace
}  // namespace tova2

namespace tova2 {
namespace {

// The browser's wrapper page of a plug-in content, read by the wrapper
// parser: its OBJECT shows the pane's own content by the plug-in, with
// nothing loaded again.
TEST_F(PageMakerTest, AWrapperPageOfAPluginContentShowsItAsAnEmbed)
{
    // The host is made before the document is parsed and stays until the end of the test, so a
    // plug-in for the type is registered throughout the page's making.
    PluginHost host(fPage.fBrowser.get(), fPage.fPane.get(), "application/x-shockwave-flash");
    // From here on the parser's begin and resume steps are called through the class, because they
    // are the wrapper's and no longer those of the HTML parser.
    MediaWrapperParser_SetupClass(&fPage.fParserClass);
    fPage.fMaker.fWrapperDocument = tova_true;
    ASSERT_TRUE(fPage.NewContent());
    fPage.fContent->fOwnType = MIMEInfo_BuiltinByName("application/x-shockwave-flash", 29);
    const TFixedString address = FixedString_NewCS("http://site.example/m.swf");
    ASSERT_TRUE(address);
    TContentSpec_StoreURL(fPage.fContent->fSpec, address);
    // The spec has been given the address, so the test deletes its own handle to the string right
    // away and does not use it again.
    TFixedString_Delete(address);
    // The same content is what the parser reads and what the pane shows. No bytes are received for
    // it: the wrapper's tree is made from its type and address, and marking it done is enough to
    // let the parser finish.
    fPage.fPane->fContent = fPage.fContent;
    TContentSpec_ChangeFlag(fPage.fContent->fSpec, TOVA_SPEC_DONE, tova_true);
    ASSERT_TRUE(fPage.fParserClass.fBegin(&fPage.fParser, &fPage.fParserClass, &fPage.fDoc, fPage.fContent, tova_false));
    for (int32_t call = 0; call < 100; ++call)
        if (fPage.fParserClass.fResume(&fPage.fParser) != TOVA_HTML_CONTINUE_MORE) break;
    // The wrapper parser must have written an OBJECT into the outline. Without it the page would
    // be made empty, and the checks below would say nothing about the plug-in.
    ASSERT_NE(fPage.Element("object"), tova_pix_nil);
    ASSERT_TRUE(fPage.Start());
    int32_t result = TOVA_PAGEMAKER_MORE;
    for (int32_t step = 0; step < 8 && result == TOVA_PAGEMAKER_MORE; ++step)
        result = TPageMaker_Progress(&fPage.fMaker);
    EXPECT_EQ(result, TOVA_PAGEMAKER_DONE);
    // The request goes to the plug-in host with flag 1, where an ordinary EMBED's source has 0.
    // There is exactly one, so the pane's content is not fetched a second time.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"1:1:http://site.example/m.swf"}))
        << "one stream over a copy of the pane's content";
    EXPECT_EQ(THTMLPageMaker_ElementWord(&fPage.fMaker, fPage.Element("object"), TOVA_PMAKER_WORD_OBJECT), 32);
    EXPECT_NE(fPage.Layout().find("EMBED"), std::string::npos) << fPage.Layout();
    // The content belongs to the page object, which still refers to it. The pane's pointer is
    // cleared so that the two do not both let go of it; unlike the image test above, nothing is
    // released here.
    fPage.fPane->fContent = nullptr;
}

}  // namespace
}  // namespace tova2
