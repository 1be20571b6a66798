// HTML tree builder: the trees of parsed strings: implied table parts, tables
// in cells, paragraphs, forms, anchors, framesets and their flattening,
// select and unknown elements.
#include <gtest/gtest.h>

#include <string>

#include "htmlparse_support.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class HTMLBuilderTest : public HTMLParseTest {
protected:
    // Tens of thousands of items: compacting before each would take the run's time.
    bool ParseDeep(const std::string& html)
    {
        HTMLParseOptions options;
        options.fCharSet = TOVA_CHARSET_UTF_8;
        tova_std_memory_debug_set_compact_every_alloc(tova_false);
        const bool parsed = fPage.Parse(html, options);
        tova_std_memory_debug_set_compact_every_alloc(TovaCompactEveryAllocRequested() ? tova_true : tova_false);
        return parsed;
    }
};

TEST_F(HTMLBuilderTest, BodyContent)
{
    ExpectBodies({
        {"text in a table gets a caption", "<table>t</table>", "table(_x_caption(\"t\"))"},
        {"text in a tbody gets a row", "<table><tbody>t</table>", "table(tbody(_x_tr(\"t\")))"},
        {"text in a row gets a cell", "<table><tr>t</table>", "table(tbody(tr(_x_td(\"t\"))))"},
        {"a cell in a table gets tbody and tr", "<table><td>c</table>", "table(tbody(tr(td(\"c\"))))"},
        {"cells and rows close their siblings", "<table><tr><td>a<td>b<tr><td>c</table>",
         "table(tbody(tr(td(\"a\"),td(\"b\")),tr(td(\"c\"))))"},
        {"a table in an implied cell ends the outer one", "<table><tr>t<table><td>i</table></table>",
         "table(tbody(tr(_x_td(\"t\")))),table(tbody(tr(td(\"i\"))))"},
        {"a table in a real cell nests", "<table><td><table><td>i</table>o</table>",
         "table(tbody(tr(td(table(tbody(tr(td(\"i\")))),\"o\"))))"},
        {"cells outside tables are ignored", "<td>a</td><tr>b</tr><caption>c</caption>", "\"abc\""},
        {"a second form start tag is ignored", "<form>a<form>b</form>c", "form(\"ab\",_end-form),\"c\""},
        {"a form end in a row leaves a marker there", "<table><tr><form><td>x</td></form><td>y</table>",
         "table(tbody(tr(_x_td(form),td(\"x\"),_end-form,td(\"y\"))))"},
        {"and closes nothing", "<form><table><tr><td>x</td></form><td>y</table>z",
         "form(table(tbody(tr(td(\"x\"),_end-form,td(\"y\")))),\"z\")"},
        {"an a closes an open a", "<a>1<a>2", "a(\"1\"),a(\"2\")"},
        {"unless a block lies between", "<a>1<div><a>2</div>", "a(\"1\",div(a(\"2\")))"},
        {"a p end tag without p is ignored", "x</p>y", "\"xy\""},
        {"blocks close the current p", "<p>a<div>b</div>", "p(\"a\"),div(\"b\")"},
        {"an unknown end tag closes any unknown element", "<foo>a<bar>b</baz>c", "foo(\"a\",bar(\"b\"),\"c\")"},
        {"select keeps options only", "<select><b>x</b><option>1<option>2</select>",
         "select(option(\"1\"),option(\"2\"))"},
        {"list items close their siblings", "<ul><li>a<li>b</ul>", "ul(li(\"a\"),li(\"b\"))"},
        {"q gets quotation marks", "<q>x</q>", "q(\"\\\"x\\\"\")"},
        {"image is stored as img", "<image src=a>", "img"},
    });
}

TEST_F(HTMLBuilderTest, ATableClosesAnOpenParagraphOnlyInStandardsMode)
{
    const std::string strict = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">";
    EXPECT_EQ(Tree(strict + "<p>a<table><td>b</table>"), Body("p(\"a\"),table(tbody(tr(td(\"b\"))))"));
    EXPECT_EQ(Tree("<p>a<table><td>b</table>"), Body("p(\"a\",table(tbody(tr(td(\"b\")))))"));
}

// An element of an unknown name between the current node and the element a
// tag closes is closed with it: the table's end tag ends the table, and what
// follows it is no longer taken into the cell.
TEST_F(HTMLBuilderTest, AnOpenUnknownElementDoesNotHideTheElementATagCloses)
{
    ExpectBodies({
        {"table", "<table><tr><td><foo>x</table>y", "table(tbody(tr(td(foo(\"x\"))))),\"y\""},
        {"applet", "<applet><foo></applet>y", "applet(foo),\"y\""},
        {"map", "<map><foo><map>x", "map(foo),map(\"x\")"},
        {"a table nested in the unknown element's cell", "<table><tr><td><foo><table><td>z</table>y</table>w",
         "table(tbody(tr(td(foo(table(tbody(tr(td(\"z\")))),\"y\"))))),\"w\""},
    });
}

TEST_F(HTMLBuilderTest, HeadElementsAndImpliedElements)
{
    EXPECT_EQ(Tree("<title>t</title><meta name=a>x"), "html(head(title(\"t\"),meta),body(\"x\"))");
    EXPECT_EQ(Tree("  <html lang=ja> <body bgcolor=red>x<body text=blue>", {}, true),
              "html[lang=ja](head,body[bgcolor=red,text=blue](\"x\"))");
}

// A UTF-8 file saved with a byte-order mark: the mark is no text, so the head
// stays a head and no empty line opens the page.
TEST_F(HTMLBuilderTest, AByteOrderMarkAtTheStartOfAUTF8PageIsNoText)
{
    const std::string page = "<html><head><title>t</title></head><body>x</body></html>";
    EXPECT_EQ(Tree("\xEF\xBB\xBF" + page), "html(head(title(\"t\")),body(\"x\"))");
    for (size_t piece : {0, 1, 2}) {
        SCOPED_TRACE(piece);
        HTMLParseOptions options;
        options.fPiece = piece;
        EXPECT_EQ(Tree("\xEF\xBB\xBF<title>t</title>x", options), "html(head(title(\"t\")),body(\"x\"))");
    }
}

TEST_F(HTMLBuilderTest, AFramesetReplacesABodyWithoutVisibleContent)
{
    EXPECT_EQ(Tree("<frameset rows=\"*,*\"><frame src=a><frame src=b></frameset><p>never"),
              "html(head,frameset(frame,frame))");
    EXPECT_EQ(fPage.Pane()->fFrameMode, 2);
    EXPECT_NE(fPage.Doc()->fOutline.fFlag & TOVA_OUTLINE_FRAMESET, 0u);
    // A body implied by an invisible element becomes the frameset.
    EXPECT_EQ(Tree("<span></span><frameset><frame src=a></frameset>"), "html(head,frameset(span,frame))");
    EXPECT_EQ(Tree("text<frameset><frame src=a></frameset>"), Body("\"text\""));
    EXPECT_EQ(fPage.Pane()->fFrameMode, 1);
}

TEST_F(HTMLBuilderTest, FlattenedFramesetsBecomeTablesOfLinks)
{
    const std::string frames = "<frameset cols=\"50%,50%\"><frame name=a src=1><frame name=b src=2>"
                               "<frame src=3><frame name=\"\" src=4></frameset>";
    struct Row {
        const char* fName;
        uint32_t fOptions;
        const char* fBody;
    };
    const Row rows[] = {
        {"two columns of two", TOVA_BROWSER_FRAMES_FLATTEN | TOVA_BROWSER_FRAMES_BY_COLS,
         "table(tbody(tr(td(a(\"a\")),td(a(\"b\"))),tr(td(a(\"3\")),td(a(\"4\")))))"},
        {"a row for each frame", TOVA_BROWSER_FRAMES_FLATTEN,
         "table(tbody(tr,tr(td(a(\"a\"))),tr(td(a(\"b\"))),tr(td(a(\"3\"))),tr(td(a(\"4\")))))"},
        {"inline frames", TOVA_BROWSER_FRAMES_FLATTEN | TOVA_BROWSER_FRAMES_INLINE | TOVA_BROWSER_FRAMES_BY_COLS,
         "table(tbody(tr(td(iframe),td(iframe)),tr(td(iframe),td(iframe))))"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        HTMLParseOptions options;
        options.fFrameOptions = row.fOptions;
        EXPECT_EQ(Tree(frames, options), Body(row.fBody));
    }
    // A frameset inside another is a table in a cell of the outer one, and
    // the outer one's frames after it keep their cells.
    const std::string nested = "<frameset rows=\"*,*\"><frameset cols=\"*,*\"><frame name=a src=1><frame name=b src=2>"
                               "</frameset><frame name=c src=3></frameset>";
    const Row nested_rows[] = {
        {"nested, by columns", TOVA_BROWSER_FRAMES_FLATTEN | TOVA_BROWSER_FRAMES_BY_COLS,
         "table(tbody(tr(td(table(tbody(tr(td(a(\"a\")),td(a(\"b\"))))))),tr(td(a(\"c\")))))"},
        {"nested, a row for each", TOVA_BROWSER_FRAMES_FLATTEN,
         "table(tbody(tr,tr(td(table(tbody(tr,tr(td(a(\"a\"))),tr(td(a(\"b\"))))))),tr(td(a(\"c\")))))"},
    };
    for (const Row& row : nested_rows) {
        SCOPED_TRACE(row.fName);
        HTMLParseOptions options;
        options.fFrameOptions = row.fOptions;
        EXPECT_EQ(Tree(nested + "<p>after", options), Body(row.fBody + std::string(",p(\"after\")")));
    }
    // The flattening attributes go after the frame's own, which win.
    HTMLParseOptions options;
    options.fFrameOptions = TOVA_BROWSER_FRAMES_FLATTEN;
    EXPECT_EQ(Tree("<frameset border=7><frame name=a src=x.html></frameset>", options, true),
              Body("table[border=7,width=100%,frame=void,rules=all,cellspacing=0](tbody(tr,tr(td[style=background-color: "
                   "#ccf0ff; border-width: 1; border-color: white;](a[name=a,src=x.html,href=x.html](\"a\")))))"));
}

}  // namespace

namespace {

TEST_F(HTMLBuilderTest, AnImageOrObjectContentMakesADocumentOfItsOwn)
{
    HTMLParseOptions options;
    options.fObjectDocument = true;
    options.fType = 15;  // image/jpeg
    EXPECT_EQ(Tree("\xFF\xD8\xFF", options, true), Body("img[src=http://h/page.html]"));
    options.fType = TOVA_MIMEID_PDF;
    EXPECT_EQ(Tree("%PDF-1.4", options, true),
              "html(head,body[scroll=no,marginwidth=0,marginheight=0](object[width=100%,height=100%,"
              "type=application/pdf,data=http://h/page.html]))");
}

TEST_F(HTMLBuilderTest, EveryFailedAllocationLeavesNothingBehind)
{
    const std::string html = "<title>t</title><style>p{}</style><p id=a class=\"b c\">x &amp; y<table><tr>z<td>"
                             "<form><input name=q></form></table><script>w()</script><frameset></frameset>";
    HTMLParseOptions options;
    options.fCharSet = TOVA_CHARSET_UTF_8;
    fPage.Clear();
    const int failures = TovaFailEachAllocation(
        [&] {
            const bool parsed = fPage.Parse(html, options);
            fPage.Clear();
            return parsed;
        },
        [] {}, [] {});
    EXPECT_GT(failures, 20);
}


// The counts of open tables and pre elements are 16-bit: markup nested deeper
// than they count leaves the elements after it as they would be without it.
TEST_F(HTMLBuilderTest, NestingDeeperThanTheCountsLeavesLaterElementsAsUsual)
{
    struct Row {
        const char* fOpen;
        const char* fClose;
        const char* fAfter;
        const char* fTree;
    };
    const Row rows[] = {
        {"<pre>", "</pre>", "<pre>a  b</pre>", "pre(\"a  b\")"},
        {"<table><td>", "</td></table>", "<table>t</table>", "table(_x_caption(\"t\"))"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fOpen);
        std::string html;
        for (int i = 0; i < 33000; ++i)
            html += row.fOpen;
        for (int i = 0; i < 33000; ++i)
            html += row.fClose;
        html += row.fAfter;
        ASSERT_TRUE(ParseDeep(html));
        TPageOutline* outline = &fPage.Doc()->fOutline;
        const tova_pix last = TTree_LastChild(&outline->fTree, TPageOutline_BodyElement(outline));
        EXPECT_EQ(fPage.DumpItem(last, false), row.fTree);
    }
}

// A search up the open elements for one that is not open ends at once: tags
// that look for an element in vain under markup nested 100,000 deep are read
// in a moment (each used to walk the whole chain), and the element opened
// afterwards is found as before.
TEST_F(HTMLBuilderTest, TagsThatFindNothingUnderDeepNestingAreReadToTheEnd)
{
    struct Row {
        const char* fStray;
        const char* fAfter;
        const char* fInnermost;  // the children of the innermost div
    };
    const Row rows[] = {
        {"</b>", "<b>x</b>y", "b(\"x\"),\"y\""},
        {"</p>", "<p>x</p>y", "p(\"x\"),\"y\""},
        {"</li>", "<li>x</li>y", "li(\"x\"),\"y\""},
        {"<legend>", "<fieldset><legend>x<legend>y</fieldset>", "fieldset(legend(\"x\"),legend(\"y\"))"},
    };
    constexpr int kDepth = 100000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fStray);
        std::string html;
        for (int i = 0; i < kDepth; ++i)
            html += "<div>";
        for (int i = 0; i < kDepth; ++i)
            html += row.fStray;
        html += row.fAfter;
        ASSERT_TRUE(ParseDeep(html));
        TPageOutline* outline = &fPage.Doc()->fOutline;
        tova_pix innermost = TPageOutline_BodyElement(outline);
        for (tova_pix at = innermost; TPageOutline_HTMLToken(outline, at = TTree_FirstChild(&outline->fTree, at)) ==
                                      TOVA_HTML_TAG_DIV;)
            innermost = at;
        EXPECT_EQ(fPage.DumpItem(innermost, false), std::string("div(") + row.fInnermost + ")");
    }
}

// A text keeps its spaces when the nearer of its open pre and table is the
// pre, and loses them when it is the table.
TEST_F(HTMLBuilderTest, TextKeepsSpacesUnderTheNearerPre)
{
    ExpectBodies({
        {"pre alone", "<pre><b>a  b</b></pre>", "pre(b(\"a  b\"))"},
        {"table in a pre", "<pre><table><td><b>a  b</b></table></pre>",
         "pre(table(tbody(tr(td(b(\"a b\"))))))"},
        {"pre in a table", "<table><td><pre><b>a  b</b></pre></table>",
         "table(tbody(tr(td(pre(b(\"a  b\"))))))"},
        {"table closed in a pre", "<pre><table><td>x</table><b>a  b</b></pre>",
         "pre(table(tbody(tr(td(\"x\")))),b(\"a  b\"))"},
    });
}

// Texts under a pre keep their spaces however deeply the pre holds them:
// thousands of texts under a pre and 100,000 divs are read in a moment (each
// text used to look for its pre up the whole chain). The texts are as many as
// the outline's items allow beside the divs.
TEST_F(HTMLBuilderTest, TextsDeepUnderAPreAreReadToTheEnd)
{
    constexpr int kDepth = 100000;
    constexpr int kTexts = 15000;
    std::string html = "<pre>";
    for (int i = 0; i < kDepth; ++i)
        html += "<div>";
    for (int i = 0; i < kTexts; ++i)
        html += "a  b<br>";
    html += "c  d";
    ASSERT_TRUE(ParseDeep(html));
    TPageOutline* outline = &fPage.Doc()->fOutline;
    tova_pix innermost = TTree_FirstChild(&outline->fTree, TPageOutline_BodyElement(outline));
    ASSERT_EQ(TPageOutline_HTMLToken(outline, innermost), TOVA_HTML_TAG_PRE);
    for (tova_pix at = innermost; TPageOutline_HTMLToken(outline, at = TTree_FirstChild(&outline->fTree, at)) ==
                                  TOVA_HTML_TAG_DIV;)
        innermost = at;
    EXPECT_EQ(fPage.DumpItem(TTree_FirstChild(&outline->fTree, innermost), false), "\"a  b\"");
    EXPECT_EQ(fPage.DumpItem(TTree_LastChild(&outline->fTree, innermost), false), "\"c  d\"");
}

}  // namespace
